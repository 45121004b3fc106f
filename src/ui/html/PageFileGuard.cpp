#include "ui/html/PageFileGuard.h"

#include "action/PageFiles.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/text/jovString.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"
#include "ui/html/PageFileServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <algorithm>
#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace vornik {

namespace {

using jovTools::jovString;

const char *const kOutsideRefusal =
    "a page reads files only inside the lab's module folders, the shared labs folder and the save folder";
const char *const kLinkRefusal = "the links on a page's file address changed while it was judged";
const char *const kLinkOutsideRefusal = "a link on a page's file address leads outside the folders pages read";
const char *const kLinkTurnableRefusal =
    "a link on a page's file address, or a folder on its way, is one another account can change";
const char *const kLinkLoopRefusal = "the links on a page's file address lead round in a loop";
const char *const kMissingRefusal = "a page's file address names nothing that is there";
const char *const kKindRefusal = "a page reads only plain files and folders";

bool isSameOrBelow(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + '/');
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + '/' + name;
}

// Why a step of the path below the folder may not be opened: it is not there,
// or it is a link (the engine would follow it); null when none.
const char *stepRefusal(const QString &path, const QString &folder)
{
    QString step = folder;
    const QStringList names = path.mid(folder.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        step = joined(step, name);
        struct stat info {};
        if (::lstat(QFile::encodeName(step).constData(), &info) != 0)
            return kMissingRefusal;
        if (S_ISLNK(info.st_mode))
            return kLinkRefusal;
    }
    return nullptr;
}

bool ownOrSystem(const struct stat &info)
{
    return info.st_uid == ::geteuid() || info.st_uid == 0;
}

// Whether no other account can change the entry of the folder that was
// stepped through: a link or a folder is the user's (or the system's), and
// the folder holding it is too, writable by nobody else (by its group only
// when that is the user's own group); a folder others may write keeps an
// entry steady only with its sticky bit, for an entry of the user's (or the
// system's).
bool steadyEntry(const struct stat &holder, const struct stat &entry)
{
    if (!ownOrSystem(holder))
        return false;
    if ((S_ISLNK(entry.st_mode) || S_ISDIR(entry.st_mode)) && !ownOrSystem(entry))
        return false;
    const bool othersWrite =
        (holder.st_mode & S_IWOTH) || ((holder.st_mode & S_IWGRP) && holder.st_gid != ::getegid());
    return !othersWrite || ((holder.st_mode & S_ISVTX) && ownOrSystem(entry));
}

// Follows the names from the folder (which holds no link) as the system
// would, each link met read and its target taken in its place, into the
// place they lead to now; every entry stepped through must be steady
// (steadyEntry). Null when they lead somewhere, else why not.
const char *followLinks(QString current, QStringList names, QString *target)
{
    int links = 0;
    while (!names.isEmpty()) {
        const QString name = names.takeFirst();
        if (name.isEmpty() || name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            // The folder holds no link, so its parent is the one by name.
            const int slash = current.lastIndexOf(QLatin1Char('/'));
            current = slash <= 0 ? QStringLiteral("/") : current.left(slash);
            continue;
        }
        const QString step = joined(current, name);
        struct stat holder {};
        struct stat entry {};
        if (::lstat(QFile::encodeName(current).constData(), &holder) != 0
            || ::lstat(QFile::encodeName(step).constData(), &entry) != 0)
            return kMissingRefusal;
        if (!steadyEntry(holder, entry))
            return kLinkTurnableRefusal;
        if (S_ISLNK(entry.st_mode)) {
            if (++links > 40)
                return kLinkLoopRefusal;
            char buffer[PATH_MAX + 1];
            const ssize_t length = ::readlink(QFile::encodeName(step).constData(), buffer, sizeof buffer - 1);
            if (length <= 0)
                return kMissingRefusal;
            const QString leads = QFile::decodeName(QByteArray(buffer, int(length)));
            if (leads.startsWith(QLatin1Char('/')))
                current = QStringLiteral("/");
            names = leads.split(QLatin1Char('/'), Qt::SkipEmptyParts) + names;
            continue;
        }
        if (!names.isEmpty() && !S_ISDIR(entry.st_mode))
            return kMissingRefusal;
        current = step;
    }
    *target = current;
    return nullptr;
}

// Why what lies at the path (which holds no link below its folder) is no
// page file: anything but a plain file or a folder, which a read could wait
// on for ever (a pipe) or wake (a device); null when it is one.
const char *kindRefusal(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return kMissingRefusal;
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ? nullptr : kKindRefusal;
}

// Why a page may not be given the file its request names; null when it may.
// The path is judged as written: cleaned of its "." and ".." steps by their
// names, it lies inside one of the folders (named as the program names it, or
// where the folder's own links lead), is none of the program's secret files,
// and is a plain file or a folder. When no step of it below that folder is a
// link, it may be asked for as it is (the page scheme's server then opens it
// and judges what it opened). A path through links there is given only as
// the place they lead to now: with `redirect` (else it is refused), that
// place, which holds no link, lies inside the folders and is judged as such a
// path is, and no other account can change a link or folder on the way
// (steadyEntry), it goes to `redirect`, for the engine to ask for instead.
const char *requestRefusal(const QString &given, const jovTools::pagefiles::Folders &folders,
                           QString *redirect = nullptr)
{
    if (!given.startsWith(QLatin1Char('/')) || given.contains(QChar(0)))
        return kOutsideRefusal;
    const QString path = QDir::cleanPath(given);
    const char *refusal = kOutsideRefusal;
    for (const jovString &folder : folders) {
        if (folder.IsEmpty())
            continue;
        const QString named = QDir::cleanPath(QFileInfo(folder.toQString()).absoluteFilePath());
        const QString real = jovTools::jovFileUtils::realPath(folder).toQString();
        for (const QString &root : {named, real}) {
            if (!isSameOrBelow(path, root))
                continue;
            const char *step = stepRefusal(path, root);
            if (!step) {
                if (const char *read = jovTools::pagefiles::readRefusal(jovString(path), folders))
                    return read;
                return kindRefusal(path);
            }
            if (step == kLinkRefusal && redirect && !real.isEmpty()) {
                QString target;
                step = followLinks(real, path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts),
                                   &target);
                if (!step) {
                    const bool inside = std::any_of(folders.begin(), folders.end(), [&target](const jovString &f) {
                        return !f.IsEmpty() && isSameOrBelow(target, jovTools::jovFileUtils::realPath(f).toQString());
                    });
                    if (!inside)
                        step = kLinkOutsideRefusal;
                    else if (!(step = jovTools::pagefiles::readRefusal(jovString(path), folders))
                             && !(step = requestRefusal(target, folders))) {
                        *redirect = target;
                        return nullptr;
                    }
                }
            }
            refusal = step;
        }
    }
    return refusal;
}

class PageFileInterceptor;
PageFileInterceptor *sGuard = nullptr;

class PageFileInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    PageFileInterceptor(QObject *parent, PageFileServer *server) : QWebEngineUrlRequestInterceptor(parent), mServer(server)
    {
        sGuard = this;
        // The files a page's load has refused are named together: after the
        // load, or once no refusal has come for a moment.
        mNaming.setSingleShot(true);
        mNaming.setInterval(250);
        connect(&mNaming, &QTimer::timeout, this, [this] { nameRefused(); });
    }
    ~PageFileInterceptor() override
    {
        if (sGuard == this)
            sGuard = nullptr;
    }

    // Called on the main thread for every request of the profile's pages.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const bool pageAddress = isPageSchemeAddress(url);
        if (!url.isLocalFile() && !pageAddress)
            return;
        if (pageAddress && !isPageAddress(url)) {
            info.block(true);
            return;
        }
        // Asked for again after the guard sent it on as refused.
        if (pageAddress && mServer && mServer->refusedPages.contains(url.adjusted(QUrl::RemoveFragment)))
            return;
        // The engine asks for the address's path, whatever host it names.
        QString target;
        const char *refusal = requestRefusal(url.path(QUrl::FullyDecoded), appactions::pageReadFolders(), &target);
        if (!refusal) {
            // Asked for again by that place, the request is judged again.
            if (!target.isEmpty())
                info.redirect(pageAddressOf(target, url));
            else if (!pageAddress)
                info.redirect(engineAddress(url));
            return;
        }
        const jovString line = jovString(pageFileAddress(url).toString()) + ": " + refusal;
        jovTools::pageaccess::reportRefusal(jovString("Request refused (page): ") + line);
        // Named to the lab's author, missing files with refused ones; after
        // the engine has its answer, not inside its question.
        if (jovTools::programkeys::flag("dev.mode")) {
            mRefused.append(line.toQString());
            mNaming.start();
        }
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && mServer) {
            // The view itself shows the program's page in its place.
            const QUrl page = pageAddress ? url : engineAddress(url);
            mServer->refusedPages.insert(page.adjusted(QUrl::RemoveFragment));
            if (!pageAddress)
                info.redirect(page);
            return;
        }
        info.block(true);
    }

    // Soon, out of whatever call asks it.
    void nameRefusedSoon()
    {
        if (!mRefused.isEmpty())
            mNaming.start(0);
    }

private:
    void nameRefused()
    {
        if (mRefused.isEmpty())
            return;
        const QStringList lines = mRefused;
        mRefused.clear();
        mNaming.setInterval(250);
        const jovString text = lines.size() == 1 ? jovString("Page file refused: ") + jovString(lines.front())
                                                 : jovString("Page files refused:\n") + jovString(lines.join('\n'));
        jovTools::jovPrompt::alert(text, jovString());
    }

    QPointer<PageFileServer> mServer;
    QStringList mRefused;
    QTimer mNaming;
};

} // namespace

void guardPageFiles(QWebEngineProfile *profile)
{
    if (!profile || profile->findChild<QWebEngineUrlRequestInterceptor *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto *server = new PageFileServer(profile);
    profile->installUrlSchemeHandler(pageSchemeName(), server);
    profile->setUrlRequestInterceptor(new PageFileInterceptor(profile, server));
}

void namePageFileRefusals()
{
    if (sGuard)
        sGuard->nameRefusedSoon();
}

} // namespace vornik
