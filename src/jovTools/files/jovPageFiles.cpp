#include "jovTools/files/jovPageFiles.h"

#include "jovTools/files/jovFileUtils.h"
#include "jovTools/values/jovPageAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jovTools {
namespace pagefiles {

namespace {

const char *const kSecretRefusal = "a page may not read the program's secret files";
const char *const kOutsideRefusal =
    "a page reads files only inside the lab's module folders, the shared labs folder and the save folder";

thread_local ReadScope *tScope = nullptr;

BeforeOpen &beforeOpen()
{
    static BeforeOpen hook;
    return hook;
}

bool isSameOrBelow(const QString &path, QString folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return path.startsWith(folder);
}

// The judgement of a path whose links and steps are resolved already: it is
// not resolved again, so that no folder switched meanwhile moves it.
const char *resolvedRefusal(const QString &resolved, const Folders &folders, bool wholeTree)
{
    const jovString path(resolved);
    if (wholeTree ? pageaccess::holdsSecretFile(path) : pageaccess::isSecretFile(path))
        return kSecretRefusal;
    for (const jovString &folder : folders) {
        if (!folder.IsEmpty() && isSameOrBelow(resolved, jovFileUtils::realPath(folder).toQString()))
            return nullptr;
    }
    return kOutsideRefusal;
}

// Where the open descriptor leads, as the system names it; without that name,
// the name asked for, resolved now, when it leads to the very file that was
// opened. Empty when neither is known.
QString openedPath(int descriptor, const QByteArray &asked, const struct stat &opened)
{
    const QByteArray link = QByteArray("/proc/self/fd/") + QByteArray::number(descriptor);
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    if (length > 0 && buffer[0] == '/') {
        QString path = QFile::decodeName(QByteArray(buffer, int(length)));
        // A file removed since it was opened is still named by its place.
        const QLatin1String removed(" (deleted)");
        if (path.endsWith(removed) && ::access(QFile::encodeName(path).constData(), F_OK) != 0)
            path.chop(removed.size());
        return path;
    }
    char *real = ::realpath(asked.constData(), nullptr);
    if (!real)
        return QString();
    const QByteArray resolved(real);
    std::free(real);
    struct stat now {};
    if (::stat(resolved.constData(), &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino)
        return QString();
    return QFile::decodeName(resolved);
}

} // namespace

const char *readRefusal(const jovString &path, const Folders &folders, bool wholeTree)
{
    const QString given = jovFileUtils::withoutFileUrl(path);
    if (given.isEmpty())
        return kOutsideRefusal;
    const jovString written(given);
    // Named as written or as it resolves, a secret file is refused.
    if (wholeTree ? pageaccess::holdsSecretFile(written) : pageaccess::isSecretFile(written))
        return kSecretRefusal;
    const QString resolved = jovFileUtils::realPath(written).toQString();
    if (resolved.isEmpty())
        return kOutsideRefusal;
    return resolvedRefusal(resolved, folders, wholeTree);
}

bool openForRead(const jovString &pathIn, const Folders &folders, QFile *file, jovString *why,
                 QIODevice::OpenMode mode)
{
    if (why)
        *why = jovString();
    const QString path = jovFileUtils::withoutFileUrl(pathIn);
    if (path.isEmpty() || !file)
        return false;
    auto refuse = [why](const char *reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (const char *refusal = readRefusal(jovString(path), folders))
        return refuse(refusal);
    if (const BeforeOpen &hook = beforeOpen())
        hook(path);

    // Links are followed; a pipe does not hold the open up.
    const QByteArray local = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const int descriptor = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        return false;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);

    // The file that was opened is judged, wherever the name led meanwhile.
    const QString place = openedPath(descriptor, local, opened);
    const char *refusal =
        place.isEmpty() ? "the file changed while it was opened" : resolvedRefusal(place, folders, false);
    if (refusal) {
        ::close(descriptor);
        return refuse(refusal);
    }
    if (!file->open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

ReadScope::ReadScope(Folders folders)
    : mOuter(tScope), mPage(pageaccess::inPageScope()), mFolders(std::move(folders))
{
    tScope = this;
}

ReadScope::~ReadScope()
{
    tScope = mOuter;
}

ReadScope *readScope()
{
    return tScope && tScope->mPage == pageaccess::inPageScope() ? tScope : nullptr;
}

bool openForReading(QFile *file, const QString &path, QIODevice::OpenMode mode)
{
    ReadScope *scope = readScope();
    if (!scope) {
        file->setFileName(path);
        return file->open(mode);
    }
    jovString why;
    if (openForRead(jovString(path), scope->folders(), file, &why, mode))
        return true;
    if (!why.IsEmpty())
        scope->addRefusal(jovString(path), why);
    return false;
}

void setBeforeOpen(BeforeOpen hook)
{
    beforeOpen() = std::move(hook);
}

bool dropExecuteBits(const jovString &path)
{
    const QString resolved = jovFileUtils::realPath(jovString(jovFileUtils::withoutFileUrl(path))).toQString();
    if (resolved.isEmpty())
        return true;
    const QByteArray local = QFile::encodeName(resolved);
    const mode_t running = S_IXUSR | S_IXGRP | S_IXOTH | S_ISUID | S_ISGID | S_ISVTX;
    const int descriptor = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info {};
    if (descriptor < 0) {
        // A file its owner cannot read is changed by its name.
        if (::lstat(local.constData(), &info) != 0 || !S_ISREG(info.st_mode) || !(info.st_mode & running))
            return true;
        return ::chmod(local.constData(), info.st_mode & 07777 & ~running) == 0;
    }
    bool done = true;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & running))
        done = ::fchmod(descriptor, info.st_mode & 07777 & ~running) == 0;
    ::close(descriptor);
    return done;
}

} // namespace pagefiles
} // namespace jovTools
