/*
 * Keeps a downloaded copy of a module folder in step with an XML manifest. LoadUpdateInfo fills a
 * static map with the manifest's entries; update() compares a module's entry with the local copies
 * and then keeps the downloaded copy, replaces it with the base copy, or starts a download. The
 * inherited downloader reports back through the onDownload methods, and a finished archive is
 * checked against the manifest before it replaces the old folder. Each run ends in finish(), whose
 * signal carries the path and error text and also schedules the object's deletion. The manifest
 * must be loaded before update(), or the local copy is kept as it is.
 */
#include "online/update/ModuleUpdater.h"

#include "app/runtime/VornikApp.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovZipUtils.h"
#include "jovTools/text/jovTimestamp.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>
#include <memory>

using jovTools::jovFileUtils;
using jovTools::jovProperty;
using jovTools::jovString;

namespace vornik {

// Shared by all updaters and not guarded by a lock. LoadUpdateInfo replaces its contents and
// update() reads them, so both belong on the same thread.
std::map<jovString, ModuleUpdateInfo> ModuleUpdater::sUpdateInfoMap;
// Stands for "present, but without a usable version", while the empty MissingModule stands for "no
// such folder". Callers tell the two apart with IsEmpty().
const jovString ModuleUpdater::NoVersion("0.0.0");
const jovString ModuleUpdater::MissingModule;

namespace {


// A module is one folder of the labs folder: its name never leads anywhere else.
bool isPlainFolderName(const jovString &name)
{
    // The name is joined to a parent path that is later removed, renamed and written to, so
    // separators, "." and ".." must not get through. An empty name would point at the parent
    // folder itself.
    return !name.IsEmpty() && name != "." && name != ".." && name.Find('/') < 0 && name.Find('\\') < 0
           && !name.toByteArray().contains('\0');
}

// The manifest decides what code is installed, so it comes only over TLS,
// or from this machine itself.
bool isAllowedManifestAddress(const jovString &address)
{
    // Text that strict parsing rejects leaves the URL empty, so its scheme matches neither case
    // and the address is refused.
    const QUrl url(address.toQString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    // QHostAddress parses only numeric addresses. Any other host name gives a null address, which
    // is not loopback, so "localhost" is compared by name.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool isSha256Text(const jovString &text)
{
    // Anchored, so the whole text must be exactly 64 hex digits; 63 digits or a trailing blank
    // fail. Both letter cases pass, which is why comparisons lower-case the value first.
    static const QRegularExpression hex(QRegularExpression::anchoredPattern("[0-9a-fA-F]{64}"));
    return hex.match(text.toQString()).hasMatch();
}

bool readSize(const jovString &text, qint64 *size)
{
    // At most 18 digits, which always fit into a qint64, so the conversion below cannot overflow.
    // Signs, blanks and empty text fail, and then *size is left untouched.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern("[0-9]{1,18}"));
    if (!digits.match(text.toQString()).hasMatch())
        return false;
    *size = text.toByteArray().toLongLong();
    return true;
}

// A missing child and an empty one both give empty text, so the checks made later treat them
// alike.
jovString childText(jovTools::jovXMLElement *element, const char *name)
{
    jovTools::jovXMLElement *child = element->getFirstChild(name);
    if (!child)
        return jovString();
    jovString value = child->getValue();
    value.TrimSurroundingWhitespace();
    return value;
}

// The hex SHA-256 of a file; empty when it cannot be read.
jovString sha256OfFile(const jovString &path)
{
    QFile file(path.toQString());
    if (!file.open(QIODevice::ReadOnly))
        return jovString();
    // addData reads the open file to its end and returns false when that fails, so a partly read
    // file never yields a checksum.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return jovString();
    return jovString(hash.result().toHex());
}

} // namespace

// ---------------------------------------------------------------------------
// versions and locations

bool ModuleUpdater::isValidVersion(const jovString &version)
{
    // Exactly three groups of digits: "1.4.2" passes, "1.4" and "-1" do not. The manifest's
    // special version "-1" therefore needs its own test in update().
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern("[0-9]+\\.[0-9]+\\.[0-9]+"));
    return pattern.match(version.toQString()).hasMatch();
}

// Returns 1 when the first version is newer or the only one given, 2 when they are equal, 3 when
// the second is newer or the only one given, and 4 when both are empty.
int ModuleUpdater::compareVersions(const jovString &first, const jovString &second)
{
    if (first.IsEmpty() && second.IsEmpty())
        return 4;
    if (first.IsEmpty())
        return 3;
    if (second.IsEmpty())
        return 1;

    // Parts are compared as numbers, not as text: "1.10.0" against "1.9.3" gives 1 because 10 is
    // greater than 9. A part that is missing or not a number counts as 0, so "1.2" equals "1.2.0".
    const QStringList a = first.toQString().split('.');
    const QStringList b = second.toQString().split('.');
    const int count = qMax(a.size(), b.size());
    for (int i = 0; i < count; ++i) {
        const int x = i < a.size() ? a.at(i).trimmed().toInt() : 0;
        const int y = i < b.size() ? b.at(i).trimmed().toInt() : 0;
        if (x > y)
            return 1;
        if (x < y)
            return 3;
    }
    return 2;
}

// Gives MissingModule when there is no such folder, the text of the version.xml root element when
// it is well formed, and NoVersion otherwise. A folder whose file says "1.4" is thus present with
// version 0.0.0.
jovString ModuleUpdater::getCurrentVersion(const jovString &folder)
{
    if (folder.IsEmpty() || !jovFileUtils::isDir(folder))
        return MissingModule;
    jovString version = NoVersion;
    const jovString file = folder + "/version.xml";
    if (jovFileUtils::fileExists(file)) {
        std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromFile(file));
        if (root) {
            jovString text = root->getValue();
            text.TrimSurroundingWhitespace();
            if (isValidVersion(text))
                version = text;
        }
    }
    return version;
}

bool ModuleUpdater::labAvailableLocally(const jovString &module, bool downloaded, jovString *path,
                                        jovString *version)
{
    // An empty module name means the current lab. Downloaded copies lie directly in the download
    // folder, base copies under "labs" in the base folder.
    const jovString name = module.IsEmpty() ? getCurrentLab() : module;
    jovString folder;
    if (isPlainFolderName(name)) {
        const jovString parent = downloaded ? VornikApp::getDownloadModuleDir(false) : VornikApp::getBaseDir();
        if (!parent.IsEmpty())
            folder = downloaded ? parent + "/" + name : parent + "/labs/" + name;
    }
    // The path is handed out even when nothing exists there, since update() needs the place where
    // a copy is to go. It is empty only when the name is not a plain folder name or the parent
    // folder is unknown.
    const jovString found = getCurrentVersion(folder);
    if (path)
        *path = folder;
    if (version)
        *version = found;
    return !found.IsEmpty();
}

long long ModuleUpdater::maxUnpackedBytes()
{
    // The setting is in megabytes: 500 gives 500 * 1024 * 1024 = 524288000 bytes. Zero, negative
    // and non-numeric values fall back to the default.
    const jovString text = jovTools::programkeys::text("runtime.update.max.unpacked.mb");
    bool ok = false;
    const long long megabytes = text.toByteArray().trimmed().toLongLong(&ok);
    // A value that is no size counts as unset.
    return (ok && megabytes > 0
                ? megabytes
                : jovTools::programkeys::defaultOf("runtime.update.max.unpacked.mb").toByteArray().toLongLong())
           * 1024 * 1024;
}

int ModuleUpdater::updateDeadlineMillis()
{
    const jovString text = jovTools::programkeys::text("runtime.update.timeout.secs");
    bool ok = false;
    double seconds = text.toByteArray().trimmed().toDouble(&ok);
    // Written as a negated comparison so that NaN, for which every comparison is false, also falls
    // back to the default.
    if (!ok || !(seconds > 0.0))
        seconds = jovTools::programkeys::defaultOf("runtime.update.timeout.secs").ToDouble();
    const double millis = seconds * 1000.0;
    // The result stays between 1 and the largest int. A setting of 0.0005 seconds is 0.5 ms, which
    // int() cuts to 0 and qMax raises to 1.
    return millis > 2147483647.0 ? 2147483647 : qMax(1, int(millis));
}

// ---------------------------------------------------------------------------
// the manifest

bool ModuleUpdater::LoadUpdateInfo()
{
    const jovString address = jovTools::programkeys::text("runtime.update.url");
    // Without an address the map is left alone, and the result tells whether entries from before
    // are there.
    if (address.IsEmpty())
        return !sUpdateInfoMap.empty();

    // Cleared before anything can fail, so entries of an earlier manifest never outlive a failed
    // load. The request below waits up to 3000 ms in a nested event loop; an update started during
    // that wait finds the map empty and keeps its local copy.
    sUpdateInfoMap.clear();
    if (!isAllowedManifestAddress(address)) {
        std::printf("Module update manifest refused, not an https address: %s\n", address.toCString());
        std::fflush(stdout);
        return false;
    }

    jovString text;
    const int status =
        jovTools::jovNetUtils()->synchronousHttpRequest(jovTools::RT_GET, address, 3000, "Accept=text/xml",
                                                        jovString(), &text);
    if (!jovTools::httpSuccess(status))
        return false;
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromString(text, false, false));
    if (!root)
        return false;
    // Entries are stored unchecked: update() judges the version, and the checksum and size are
    // examined only when a download is due. When a name occurs twice, the later entry wins.
    for (jovTools::jovXMLElement *module : root->getChildren("module")) {
        ModuleUpdateInfo info;
        info.name = module->getAttributeValue("name");
        info.version = childText(module, "version");
        info.url = childText(module, "url");
        info.sha256 = childText(module, "sha256").ToLower();
        info.size = childText(module, "size");
        sUpdateInfoMap[info.name] = info;
    }
    return !sUpdateInfoMap.empty();
}

// ---------------------------------------------------------------------------
// one update

ModuleUpdater::ModuleUpdater(const jovString &module)
    : jovTools::jovDownloader(nullptr, true), mModule(module), mForPage(jovTools::pageaccess::inPageScope())
{
    // Either signal releases the object. Repeated deleteLater calls are harmless in Qt, so both
    // may fire for one update.
    connect(this, &jovTools::jovDownloader::finished, this, &QObject::deleteLater);
    connect(this, &ModuleUpdater::updateFinished, this, &QObject::deleteLater);

    // Done here as well as in update(), so that the paths can be read before the update starts.
    locateCopies();

    const jovString folder = VornikApp::getDownloadModuleDir(true);
    if (!folder.IsEmpty() && (module.IsEmpty() || isPlainFolderName(module))) {
        mLogPath = folder + "/" + module + "_update.log";
        // log() only appends, so the old file is removed first and the log covers this update
        // alone. With no download folder or a name that is not plain, mLogPath stays empty and
        // log() does nothing.
        QFile::remove(mLogPath.toQString());
        log(jovString("UTC timestamp: ") + jovTools::jovTimestamp::currentTimestamp(true).text + "\n\n");
        // The log of a page's update names what the page asked for; the
        // lab's, made anew, is the lab's.
        jovTools::pagefiles::noteMadeFile(mLogPath, mForPage);
    }
}

ModuleUpdater::~ModuleUpdater()
{
    // Deletion is deferred until after finish(), so this comes after the lines that update() and
    // the download handlers write.
    log("... update finished\n");
}

void ModuleUpdater::announce(const char *event, const std::map<jovString, jovString> &args)
{
    // A page's update, its module named by the page: what the event's
    // listeners do with it is the page's doing, however late it comes.
    jovTools::pageaccess::runAsPageWhen(mForPage,
                                        [&] { jovTools::Broadcaster::Broadcast(event, "ALL_MODELS", args); });
}

void ModuleUpdater::log(const jovString &text)
{
    if (mLogPath.IsEmpty())
        return;
    // Opened and closed for each text, so what has been logged so far is in the file even if the
    // program stops midway.
    QFile file(mLogPath.toQString());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text.toByteArray());
}

void ModuleUpdater::locateCopies()
{
    labAvailableLocally(mModule, true, &mDownloadedPath, &mDownloadedVersion);
    labAvailableLocally(mModule, false, &mBasePath, &mBaseVersion);
}

jovString ModuleUpdater::moduleArgument() const
{
    // The folder name taken from the path rather than mModule, which may be empty for the current
    // lab. It is also the top folder an archive must hold.
    return mDownloadedPath.AfterLast('/', false);
}

void ModuleUpdater::finish(const jovString &path, const jovString &error)
{
    // The constructor ties this signal to deleteLater, so the object lives on only until control
    // returns to the event loop. Callers do nothing more after this call.
    Q_EMIT updateFinished(path, error);
}

// Every path through here either calls finish(), directly or through onDownloadError, or starts a
// download whose handlers call it. The caller may thus get its answer before update() returns.
void ModuleUpdater::update(bool downloadIfDifferent, bool seedFromBase)
{
    // 1. The default user always runs the base copy.
    if (VornikApp::inDefaultUserMode()) {
        finish(mBasePath, jovString());
        return;
    }

    // 2. Say what is happening.
    jovString message = jovString("Updating Module: ") + mModule;
    const jovString manifestName = jovTools::programkeys::text("runtime.update.url").AfterLast('/');
    if (!manifestName.IsEmpty())
        message += jovString("\nManifest: ") + manifestName;
    if (VornikApp::app)
        VornikApp::app->showSplashScreen(message);
    log(message);

    // 3-4. Find both copies; seed the download folder from the base copy when
    // it holds no valid copy.
    locateCopies();
    // getCurrentVersion returns either nothing or a well-formed version. A folder without a usable
    // version.xml therefore counts as valid with 0.0.0 and is not seeded.
    const bool downloadedValid = !mDownloadedVersion.IsEmpty() && isValidVersion(mDownloadedVersion);
    if (!downloadedValid && seedFromBase && !mBaseVersion.IsEmpty() && !mDownloadedPath.IsEmpty()) {
        jovFileUtils::copyDirectory(mBasePath, mDownloadedPath, true);
        // Looks again, because the version read before the copy was empty and the next step would
        // end the update with an error.
        labAvailableLocally(mModule, true, &mDownloadedPath, &mDownloadedVersion);
    }

    // 5-6.
    if (mDownloadedVersion.IsEmpty()) {
        log("\tUnable to find local versioned module.\n");
        finish(mDownloadedPath, "Module doesn't exist");
        return;
    }
    log(jovString("\tLocal version: ") + mDownloadedVersion + "\n");
    log(jovString("\tLocal path: ") + mDownloadedPath + "\n");

    // 7.
    if (sUpdateInfoMap.empty()) {
        log("\tNo update manifest found.\n");
        finish(mDownloadedPath, jovString());
        return;
    }

    // 8-9. The manifest's word on this module.
    mEntry = ModuleUpdateInfo();
    // A module that the manifest does not list, or lists with a malformed version, keeps 0.0.0.
    // Steps 10 and 11 both pass over that value, so the local copy stays.
    mEntry.version = NoVersion;
    const auto it = sUpdateInfoMap.find(mModule);
    if (it != sUpdateInfoMap.end() && (isValidVersion(it->second.version) || it->second.version == "-1"))
        mEntry = it->second;
    const jovString &remoteVersion = mEntry.version;
    // The manifest's version comes first, so 1 means it is newer than the local one. With 1.3.0 in
    // the manifest and 1.4.0 here the result is 3, and step 11 downloads only if
    // downloadIfDifferent is set.
    const int comparison = compareVersions(remoteVersion, mDownloadedVersion);

    // 10. Back to the base copy.
    const bool baseAvailable = !mBaseVersion.IsEmpty();
    // Either the manifest orders the base copy with "-1", or it names the very version the base
    // copy has, which saves a download. Example: manifest 1.2.0, base 1.2.0, downloaded 1.3.0.
    if (remoteVersion == "-1"
        || (remoteVersion != NoVersion && remoteVersion != mDownloadedVersion && remoteVersion == mBaseVersion
            && baseAvailable)) {
        if (baseAvailable) {
            log(jovString("\tCopying fallback version: ") + mBaseVersion + "\n");
            // Removed first, so that files the base copy lacks do not stay behind in the folder.
            jovFileUtils::removeDirectory(mDownloadedPath);
            jovFileUtils::copyDirectory(mBasePath, mDownloadedPath, true);
            finish(mDownloadedPath, jovString());
        } else {
            const jovString error("Remote version is -1 but no fallback module available.");
            log(jovString("\t") + error + "\n");
            finish(mDownloadedPath, error);
        }
        return;
    }

    // 11. Download a different version.
    if (!mEntry.url.IsEmpty() && remoteVersion != NoVersion
        && (comparison == 1 || (comparison != 2 && downloadIfDifferent))) {
        qint64 size = 0;
        // Checked before any transfer, since an archive without a checksum and a size would be
        // refused after the download anyway.
        if (!isSha256Text(mEntry.sha256)) {
            onDownloadError(jovString("The update manifest gives no sha256 checksum for ") + mModule);
            return;
        }
        if (!readSize(mEntry.size, &size)) {
            onDownloadError(jovString("The update manifest gives no size for ") + mModule);
            return;
        }
        log("\tStarting download...\n");
        // The archive goes beside the module's folder, not into it: for a folder "labs/optics" and
        // a URL ending in "optics.zip" it becomes "labs/optics.zip". It is unpacked into that same
        // parent.
        mArchivePath = mDownloadedPath.BeforeLast('/') + "/" + mEntry.url.AfterLast('/');
        // Nothing but the manifest's size reaches the disk, and the lab that
        // waits for the update waits a bounded time.
        setExpectedSize(size);
        setDeadline(updateDeadlineMillis());
        startHttpDownload(mEntry.url, mArchivePath);
        return;
    }

    // 12.
    finish(mDownloadedPath, jovString());
}

// ---------------------------------------------------------------------------
// the end of the download

bool ModuleUpdater::entryCanVerify(const ModuleUpdateInfo &entry)
{
    // The parsed size is dropped; only whether it can be read matters. These are the same two
    // tests that verifyArchive starts with.
    qint64 size = 0;
    return isSha256Text(entry.sha256) && readSize(entry.size, &size);
}

// Returns empty text when the archive is accepted, else the reason for refusal. The cheap size
// test comes before hashing, and the zip's listing is read only once the checksum matches.
jovString ModuleUpdater::verifyArchive(const jovString &archivePath, const ModuleUpdateInfo &entry,
                                       const jovString &moduleFolder)
{
    qint64 expectedSize = 0;
    if (!isSha256Text(entry.sha256) || !readSize(entry.size, &expectedSize))
        return jovString("The update manifest gives no sha256 checksum and size for ") + moduleFolder;
    const qint64 size = QFileInfo(archivePath.toQString()).size();
    if (size != expectedSize)
        return jovString("The archive's size (") + jovString::stringFromLong(long(size))
               + " bytes) is not the size in the update manifest (" + jovString::stringFromLong(long(expectedSize))
               + " bytes)";
    // An unreadable file gives an empty checksum, which never equals 64 digits, so it is refused
    // too.
    if (sha256OfFile(archivePath) != entry.sha256.ToLower())
        return jovString("The archive's sha256 checksum is not the one in the update manifest");

    // Other files have no entries to examine; the size and the checksum are all that is asked of
    // them.
    if (!archivePath.EndsWith(".zip"))
        return jovString();
    std::vector<jovTools::jovZipEntry> entries;
    jovString error;
    if (!jovTools::jovZipUtils::readEntries(archivePath, &entries, &error))
        return error;
    long long unpacked = 0;
    for (const jovTools::jovZipEntry &item : entries) {
        // The slash matters: for the folder "optics", "optics/a.js" passes but "optics2/a.js" does
        // not. An entry named just like the folder must be a folder itself. Without a folder name
        // every entry is refused.
        if (moduleFolder.IsEmpty()
            || (!(item.path == moduleFolder && item.folder) && !item.path.StartsWith(moduleFolder + "/")))
            return jovString("The archive holds an entry outside the folder \"") + moduleFolder + "/\": " + item.name;
        // Adds up the sizes listed in the archive, so the limit is applied before anything is
        // unpacked.
        unpacked += item.size;
    }
    const long long limit = maxUnpackedBytes();
    if (unpacked > limit)
        return jovString("The archive unpacks to ") + jovString::stringFromLong(long(unpacked))
               + " bytes, more than the " + jovString::stringFromLong(long(limit))
               + " allowed (runtime.update.max.unpacked.mb)";
    return jovString();
}

jovString ModuleUpdater::checkArchive() const
{
    return verifyArchive(mArchivePath, mEntry, moduleArgument());
}

void ModuleUpdater::onDownloadComplete()
{
    log("\tDownload complete.\n");

    // Nothing is unpacked or kept unless it is the archive the manifest names.
    const jovString refusal = checkArchive();
    // The refused archive is deleted while the module's folder is still untouched, so the old copy
    // remains usable.
    if (!refusal.IsEmpty()) {
        QFile::remove(mArchivePath.toQString());
        onDownloadError(refusal);
        return;
    }

    if (mArchivePath.Right(4) == ".zip") {
        // The old folder is set aside, not deleted, so that it can be put back when unpacking
        // fails. An old backup has to go first to free the name.
        const jovString backup = mDownloadedPath + ".bak";
        if (jovFileUtils::fileExists(backup))
            jovFileUtils::removeDirectory(backup); // left by an update that never finished
        if (jovFileUtils::fileExists(mDownloadedPath) && jovFileUtils::rename(mDownloadedPath, backup))
            log(jovString("\tMoving ") + mDownloadedPath + " to " + backup + "\n");

        bool unzipped = false;
        if (QFileInfo(mArchivePath.toQString()).size() > 0) {
            const jovString target = mArchivePath.BeforeLast('/');
            log(jovString("\tUnzipping ") + mArchivePath + " to " + target + "\n");
            // The archive must bring the module's folder back.
            unzipped = jovTools::jovZipUtils::unzip(mArchivePath, target) && jovFileUtils::isDir(mDownloadedPath);
        }
        // Removed whether or not unpacking worked; the archive is of no further use, and a new
        // update downloads it again.
        QFile::remove(mArchivePath.toQString());
        log(jovString("\tRemoving ") + mArchivePath + "\n");

        if (!unzipped) {
            // The rename succeeds only if a backup was made. Without an earlier copy there is
            // nothing to restore, and only the error is reported.
            if (jovFileUtils::rename(backup, mDownloadedPath))
                log(jovString("\tUnzip error.  Restoring ") + backup + " to " + mDownloadedPath + "\n");
            onDownloadError(jovString("\tUnable to unzip ") + mArchivePath + "\n");
            return;
        }
        // The backup is dropped only now, when the new folder is known to be in place.
        if (jovFileUtils::fileExists(backup) && jovFileUtils::removeDirectory(backup))
            log(jovString("\tRemoving ") + backup + "\n");
    }

    // Listeners hear of the success before finish() runs the completion callback and schedules
    // deletion.
    announce("ModuleUpdateSuccess", {{"module", moduleArgument()}});
    log("\tUpdate complete\n\n");
    finish(mDownloadedPath, jovString());
}

// Also called directly by update() and onDownloadComplete for their own refusals, so all these
// failures are logged, announced and finished alike. The path is still passed on beside the error.
void ModuleUpdater::onDownloadError(jovString error)
{
    log(jovString("\tDownload error: ") + error + "\n");
    announce("ModuleUpdateError", {{"module", moduleArgument()}, {"error", error}});
    finish(mDownloadedPath, error);
}

void ModuleUpdater::onDownloadAborted()
{
    log("\tDownload aborted\n");
    announce("ModuleUpdateAborted", {{"module", moduleArgument()}});
    finish(mDownloadedPath, "Aborted");
}

void ModuleUpdater::onDownloadProgress(long long received, long long total)
{
    // Despite the key "percent" the value is a fraction: 512 of 2048 bytes gives 0.25. An unknown
    // or zero total gives 0 instead of a division by zero.
    const float fraction = total > 0 ? float(double(received) / double(total)) : 0.0f;
    announce("ModuleUpdateProgress", {{"module", moduleArgument()}, {"percent", jovTools::sff(fraction)}});
    Q_EMIT updateProgress(received, total);
}

} // namespace vornik
