#include "jovTools/files/jovZipUtils.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"


#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstddef>
#include <cstdio>
#include <map>
#include <vector>

#include <functional>

namespace jovTools {

namespace {

const qint64 kChunk = 64 * 1024;

// Unix file type bits kept in the high half of an entry's external attributes.
const quint32 kTypeMask = 0170000;
const quint32 kTypeLink = 0120000;
const quint32 kTypeFolder = 0040000;

struct Entry
{
    QString name;     // as stored in the archive
    QString relative; // cleaned path under the destination; empty for the folder itself
    bool folder = false;
    qint64 size = 0;  // declared unpacked size
};

// The entry's path under the destination, or false when the entry would
// land anywhere else: an absolute or drive path, a ".." step, a NUL byte.
bool cleanRelativePath(const QString &stored, QString *relative)
{
    QString name = stored;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.contains(QChar(0)) || name.startsWith(QLatin1Char('/'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return false;
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return false;
        parts << part;
    }
    *relative = parts.join(QLatin1Char('/'));
    return true;
}

// True when some existing step of destination/relative (the destination
// itself excluded) is a link, so that writing there could leave the folder.
bool passesThroughLink(const QString &destination, const QString &relative)
{
    QString path = destination;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink())
            return true;
        if (!info.exists())
            return false;
    }
    return false;
}

QString zipErrorText(const QString &what, const QString &path, int code)
{
    QString text = what + QLatin1String(": ") + path;
    if (code != 0)
        text += QStringLiteral(" (zip error %1)").arg(code);
    return text;
}

bool listEntries(QuaZip &archive, std::vector<Entry> *entries, QString *error)
{
    for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!archive.getCurrentFileInfo(&info)) {
            *error = zipErrorText(QStringLiteral("Unable to read an entry of the zip archive"),
                                  archive.getZipName(), archive.getZipError());
            return false;
        }
        Entry entry;
        entry.name = info.name;
        entry.size = qint64(info.uncompressedSize);
        entry.folder = info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'))
            || ((info.externalAttr >> 16) & kTypeMask) == kTypeFolder;
        if (((info.externalAttr >> 16) & kTypeMask) == kTypeLink || info.isSymbolicLink()) {
            *error = QStringLiteral("Refused zip entry that is a link: ") + info.name;
            return false;
        }
        if (!cleanRelativePath(info.name, &entry.relative) || (!entry.folder && entry.relative.isEmpty())) {
            *error = QStringLiteral("Refused zip entry outside the destination folder: ") + info.name;
            return false;
        }
        entries->push_back(entry);
    }
    const int code = archive.getZipError();
    if (code != UNZ_OK && code != UNZ_END_OF_LIST_OF_FILE) {
        *error = zipErrorText(QStringLiteral("Unable to list the zip archive"), archive.getZipName(), code);
        return false;
    }
    return true;
}

// Copies a device to another in chunks. On a failed read or write it stores
// the text the caller gives for that side and answers false.
bool copyInChunks(QIODevice &source, QIODevice &target, const std::function<QString()> &readError,
                  const std::function<QString()> &writeError, QString *error)
{
    QByteArray chunk;
    do {
        chunk = source.read(kChunk);
        if (chunk.isEmpty() && !source.atEnd()) {
            *error = readError();
            return false;
        }
        if (target.write(chunk) != chunk.size()) {
            *error = writeError();
            return false;
        }
    } while (!chunk.isEmpty());
    return true;
}

// Extracts the current entry into the open target; `path` names the entry's
// place in messages.
bool extractFile(QuaZip &archive, QFile &target, const QString &path, QString *error)
{
    QuaZipFile source(&archive);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = zipErrorText(QStringLiteral("Unable to read zip entry"), path, source.getZipError());
        return false;
    }
    if (!copyInChunks(
            source, target,
            [&]() { return zipErrorText(QStringLiteral("Unable to read zip entry"), path, source.getZipError()); },
            [&]() { return QStringLiteral("Unable to write file: ") + path; }, error))
        return false;
    source.close();
    if (source.getZipError() != UNZ_OK) {
        *error = zipErrorText(QStringLiteral("Damaged zip entry"), path, source.getZipError());
        return false;
    }
    if (!target.flush()) {
        *error = QStringLiteral("Unable to write file: ") + path;
        return false;
    }
    return true;
}

// Opens a new, hidden file of a name not taken yet in the folder; `name`
// gets its path.
bool openTemporaryFile(const QString &folder, QFile &file, QString *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = QStringLiteral("%1/.unzip-%2.tmp")
                    .arg(folder)
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (pagefiles::openForWriting(&file, *name, QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (QFileInfo::exists(*name) || QFileInfo(*name).isSymLink())
            continue; // taken: try another name
        return false;
    }
    return false;
}

// Puts the file in the place of `to` in one step, replacing a file there.
bool moveIntoPlace(const QString &from, const QString &to)
{
    // A page's unpacking moves nothing through a link (pagefiles).
    if (pagefiles::writeScope())
        return pagefiles::movePath(from, to);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
#ifdef Q_OS_WIN
    // Renaming does not replace a file here: take the old one away first.
    return QFileInfo(to).isFile() && QFile::remove(to) && QFile::rename(from, to);
#else
    return false;
#endif
}

// The files and folders one unzip has made so far, so that a failed unzip
// can take them away again and leave the destination as it was.
struct Extraction
{
    struct Pending
    {
        QString temporary;
        QString final;
    };
    std::vector<Pending> files;
    std::vector<QString> folders; // outermost first

    bool makeFolder(const QString &path)
    {
        QStringList missing;
        QString step = QDir::cleanPath(path);
        while (!QFileInfo::exists(step)) {
            missing.prepend(step);
            const QString parent = QFileInfo(step).absolutePath();
            if (parent == step)
                break;
            step = parent;
        }
        if (!pagefiles::makeFolders(path))
            return false;
        for (const QString &folder : missing)
            folders.push_back(folder);
        return true;
    }

    void undo()
    {
        for (const Pending &file : files)
            pagefiles::removePath(file.temporary, false);
        files.clear();
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            pagefiles::removePath(*it, false); // only when empty
        folders.clear();
    }
};

// An archive without entries is only an end record; the zip library refuses
// to open it, but it is a valid archive that unpacks to nothing.
bool isEmptyArchive(const QString &archivePath, QFile *opened)
{
    QFile named(archivePath);
    QFile &file = opened ? *opened : named;
    if (file.size() < 22 || file.size() > 22 + 0xffff || (!opened && !file.open(QIODevice::ReadOnly)))
        return false;
    if (opened && !file.seek(0))
        return false;
    const QByteArray bytes = file.readAll();
    if (opened)
        file.seek(0);
    const uchar *b = reinterpret_cast<const uchar *>(bytes.constData());
    const int entries = b[10] | (b[11] << 8);
    const int commentLength = b[20] | (b[21] << 8);
    return bytes.startsWith(QByteArray("PK\x05\x06", 4)) && entries == 0 && bytes.size() == 22 + commentLength;
}

// Writes every file entry under a temporary name beside its place; only when
// all of them are complete and undamaged do they move into place, so a
// damaged archive leaves the files already in the destination untouched.
bool extractEntries(QuaZip &archive, const QString &archivePath, const QString &destination,
                    const std::vector<Entry> &entries, bool fromPage, Extraction &made, QString *error)
{
    size_t index = 0;
    for (bool more = archive.goToFirstFile(); more && index < entries.size();
         more = archive.goToNextFile(), ++index) {
        const Entry &entry = entries[index];
        const QString path = entry.relative.isEmpty() ? destination : destination + QLatin1Char('/') + entry.relative;
        if (entry.folder) {
            if (!made.makeFolder(path)) {
                *error = QStringLiteral("Unable to create folder: ") + path;
                return false;
            }
            continue;
        }
        const QString parent = QFileInfo(path).absolutePath();
        if (!made.makeFolder(parent)) {
            *error = QStringLiteral("Unable to create folder: ") + parent;
            return false;
        }
        QFile target;
        QString temporary;
        if (QFileInfo(path).isDir() || !openTemporaryFile(parent, target, &temporary)) {
            *error = QStringLiteral("Unable to write file: ") + path;
            return false;
        }
        made.files.push_back({temporary, path});
        if (!extractFile(archive, target, path, error))
            return false;
        // A replaced file keeps its permissions; what a page unpacks never runs.
        if (pagefiles::writeScope()) {
            const QFileInfo old(path);
            if (old.isFile() && !old.isSymLink())
                target.setPermissions(QFile::permissions(path)
                                      & ~(QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
                                          | QFileDevice::ExeOther));
            target.close();
        } else {
            target.close();
            if (QFileInfo(path).isFile())
                target.setPermissions(QFile::permissions(path));
        }
    }
    if (index != entries.size()) {
        *error = zipErrorText(QStringLiteral("Unable to read the zip archive"), archivePath, archive.getZipError());
        return false;
    }

    for (const Extraction::Pending &file : made.files) {
        if (QFileInfo(file.final).isDir()) {
            *error = QStringLiteral("Unable to write file: ") + file.final;
            return false;
        }
    }
    for (size_t i = 0; i < made.files.size(); ++i) {
        if (!moveIntoPlace(made.files[i].temporary, made.files[i].final)) {
            *error = QStringLiteral("Unable to write file: ") + made.files[i].final;
            made.files.erase(made.files.begin(), made.files.begin() + std::ptrdiff_t(i));
            return false;
        }
    }
    // What a page's archive holds is the page's wherever it is unpacked; what
    // the program's own archive holds is the program's.
    for (const Extraction::Pending &file : made.files)
        pagefiles::noteMadeFile(jovString(file.final), fromPage);
    made.files.clear();
    made.folders.clear();
    return true;
}

// While a page reads (pagefiles::readScope), the archive is opened once,
// judged on the file that was opened, and read from that open file.
bool openArchiveForPage(QuaZip &archive, const QString &archivePath, QFile &device, QString *error)
{
    if (!pagefiles::readScope())
        return true;
    if (archivePath.isEmpty() || !pagefiles::openForReading(&device, archivePath)) {
        *error = zipErrorText(QStringLiteral("Unable to open zip archive"), archivePath, 0);
        return false;
    }
    archive.setIoDevice(&device);
    return true;
}

std::vector<jovZipEntry> publicEntries(const std::vector<Entry> &found)
{
    std::vector<jovZipEntry> entries;
    for (const Entry &entry : found)
        entries.push_back({jovString(entry.name), jovString(entry.relative), entry.folder, entry.size});
    return entries;
}

bool extractArchive(const QString &archivePath, const QString &folder, const jovZipUtils::Approval &approve,
                    QString *error)
{
    QFile device; // outlives the archive, which closes it
    QuaZip archive(archivePath);
    if (!openArchiveForPage(archive, archivePath, device, error))
        return false;
    const bool fromPage =
        !archivePath.isEmpty() && pagefiles::pageCouldHaveWritten(jovString(archivePath), pagefiles::writeRoom());
    QFile *opened = device.isOpen() ? &device : nullptr;
    if (!archivePath.isEmpty() && isEmptyArchive(archivePath, opened)) {
        if (folder.isEmpty() || !pagefiles::makeFolders(folder)) {
            *error = QStringLiteral("Unable to create folder: ") + folder;
            return false;
        }
        return true;
    }
    if (archivePath.isEmpty() || !archive.open(QuaZip::mdUnzip)) {
        *error = zipErrorText(QStringLiteral("Unable to open zip archive"), archivePath, archive.getZipError());
        return false;
    }
    // Every entry is checked before anything is written, so a refused archive
    // leaves the destination as it was.
    std::vector<Entry> entries;
    if (!listEntries(archive, &entries, error))
        return false;
    if (approve && !approve(publicEntries(entries))) {
        *error = QStringLiteral("Unzip refused: ") + archivePath;
        return false;
    }
    Extraction made;
    if (folder.isEmpty() || !made.makeFolder(folder)) {
        *error = QStringLiteral("Unable to create folder: ") + folder;
        return false;
    }
    const QString destination = QDir(folder).absolutePath();
    for (const Entry &entry : entries) {
        if (passesThroughLink(destination, entry.relative)) {
            *error = QStringLiteral("Refused zip entry that passes through a link: ") + entry.name;
            made.undo();
            return false;
        }
    }
    if (!extractEntries(archive, archivePath, destination, entries, fromPage, made, error)) {
        made.undo();
        return false;
    }
    return true;
}

// `pagesFile` is set when the file is one a page could have written: the
// archive is then the page's.
bool addFile(QuaZip &archive, const QString &path, const QString &name, bool *pagesFile, QString *error)
{
    if (!*pagesFile && pagefiles::pageCouldHaveWritten(jovString(path), pagefiles::writeRoom()))
        *pagesFile = true;
    QFile source;
    if (!pagefiles::openForReading(&source, path)) {
        *error = QStringLiteral("Unable to read file: ") + path;
        return false;
    }
    QuaZipFile target(&archive);
    if (!target.open(QIODevice::WriteOnly, QuaZipNewInfo(name, path), nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION)) {
        *error = zipErrorText(QStringLiteral("Unable to add to zip archive"), path, target.getZipError());
        return false;
    }
    if (!copyInChunks(
            source, target, [&]() { return QStringLiteral("Unable to read file: ") + path; },
            [&]() { return zipErrorText(QStringLiteral("Unable to add to zip archive"), path, target.getZipError()); },
            error))
        return false;
    target.close();
    if (target.getZipError() != ZIP_OK) {
        *error = zipErrorText(QStringLiteral("Unable to add to zip archive"), path, target.getZipError());
        return false;
    }
    return true;
}

bool addFolderEntry(QuaZip &archive, const QString &path, const QString &name, QString *error)
{
    QuaZipFile target(&archive);
    if (!target.open(QIODevice::WriteOnly, QuaZipNewInfo(name + QLatin1Char('/'), path), nullptr, 0, 0, 0)) {
        *error = zipErrorText(QStringLiteral("Unable to add to zip archive"), path, target.getZipError());
        return false;
    }
    target.close();
    return target.getZipError() == ZIP_OK;
}

// Adds the folder's files and sub-folders (hidden ones too) with names
// relative to the top folder. Links to folders are not followed, so a link
// loop cannot make the archive endless; the archive never holds itself.
bool addFolder(QuaZip &archive, const QString &folder, const QString &prefix, const QString &archiveFile,
               bool *pagesFile, QString *error)
{
    const QFileInfoList items = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &item : items) {
        const QString name = prefix.isEmpty() ? item.fileName() : prefix + QLatin1Char('/') + item.fileName();
        if (item.isDir()) {
            if (item.isSymLink())
                continue;
            if (!addFolderEntry(archive, item.absoluteFilePath(), name, error)
                || !addFolder(archive, item.absoluteFilePath(), name, archiveFile, pagesFile, error))
                return false;
        } else if (item.isFile()) {
            if (item.canonicalFilePath() == archiveFile)
                continue;
            if (!addFile(archive, item.absoluteFilePath(), name, pagesFile, error))
                return false;
        }
    }
    return true;
}

bool writeArchive(const QString &archivePath, const QString &target, bool ownerOnly, QString *error)
{
    // A private archive is opened here, kept to its owner before the archive
    // writes its first byte into it.
    // So is a page's archive (pagefiles::writeScope), made without following
    // links.
    const bool ownDevice = ownerOnly || pagefiles::writeScope();
    QFile privateFile;
    const bool opened =
        !ownDevice
        || (!archivePath.isEmpty()
            && pagefiles::openForWriting(&privateFile, archivePath, QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly));
    QuaZip archive(archivePath);
    if (ownDevice)
        archive.setIoDevice(&privateFile);
    archive.setUtf8Enabled(true);
    if (archivePath.isEmpty() || !opened || !archive.open(QuaZip::mdCreate)) {
        *error = zipErrorText(QStringLiteral("Unable to create zip archive"), archivePath, archive.getZipError());
        return false;
    }
    const QFileInfo info(target);
    bool added = false;
    bool pagesFile = false;
    if (target.isEmpty() || !info.exists()) {
        *error = QStringLiteral("Nothing to zip at: ") + target;
    } else if (jovFileUtils::isDir(jovString(target))) {
        const QString archiveFile = QFileInfo(archivePath).canonicalFilePath();
        added = addFolder(archive, info.absoluteFilePath(), QString(), archiveFile, &pagesFile, error);
    } else {
        added = addFile(archive, info.absoluteFilePath(), info.fileName(), &pagesFile, error);
    }
    archive.close();
    if (!added)
        return false;
    if (archive.getZipError() != ZIP_OK) {
        *error = zipErrorText(QStringLiteral("Unable to write zip archive"), archivePath, archive.getZipError());
        return false;
    }
    pagefiles::noteMadeFile(jovString(archivePath), pagesFile);
    return true;
}

// The three reports of every attempt: the data holders, the printed line and
// the event for all models.
void report(const char *pathHolder, const jovString &path, const char *errorHolder, const QString &error,
            const char *line, const char *event, bool success)
{
    jovDataHolder::setDataHolderValue(jovString(pathHolder), path, jovString());
    jovDataHolder::setDataHolderValue(jovString(errorHolder), jovString(error), jovString());
    std::printf(line, path.toCString(), success ? "true" : "false");
    std::fflush(stdout);
    Broadcaster::Broadcast(jovString(event), jovString("ALL_MODELS"), ListenerEventArgs(), BROADCAST_ALL);
}

} // namespace

bool jovZipUtils::unzip(jovString archive, jovString folder, const Approval &approve)
{
    QString error;
    const bool ok = extractArchive(archive.toQString(), folder.toQString(), approve, &error);
    if (ok)
        error.clear();
    else if (error.isEmpty())
        error = QStringLiteral("Unable to unzip: ") + archive.toQString();
    report("UnzipFile", archive, "UnzipError", error, "Unzip attempted for file: %s  success: %s\n",
           "UnzipAttempted", ok);
    return ok;
}

bool jovZipUtils::readEntries(jovString archive, std::vector<jovZipEntry> *entries, jovString *error)
{
    entries->clear();
    const QString path = archive.toQString();
    QFile device; // outlives the archive, which closes it
    QuaZip zip(path);
    QString text;
    std::vector<Entry> found;
    if (!openArchiveForPage(zip, path, device, &text)) {
        if (error)
            *error = jovString(text);
        return false;
    }
    if (!path.isEmpty() && isEmptyArchive(path, device.isOpen() ? &device : nullptr))
        return true;
    if (path.isEmpty() || !zip.open(QuaZip::mdUnzip))
        text = zipErrorText(QStringLiteral("Unable to open zip archive"), path, zip.getZipError());
    else if (listEntries(zip, &found, &text)) {
        *entries = publicEntries(found);
        return true;
    }
    if (error)
        *error = jovString(text);
    return false;
}

bool jovZipUtils::zip(jovString archive, jovString target, bool ownerOnly)
{
    QString error;
    const bool ok = writeArchive(archive.toQString(), target.toQString(), ownerOnly, &error);
    if (ok)
        error.clear();
    else if (error.isEmpty())
        error = QStringLiteral("Unable to zip: ") + target.toQString();
    report("ZipTarget", target, "ZipError", error, "Zip attempted for file: %s  success: %s\n", "ZipAttempted",
           ok);
    return ok;
}

} // namespace jovTools
