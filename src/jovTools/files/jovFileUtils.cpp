/*
 * Checks, lists, copies, moves and deletes files and folders, mostly through Qt, with POSIX calls
 * where the owner and mode of a folder count. Folder creation, removal, renaming and copying first
 * ask pagefiles::writeScope() and, when it is set, leave the work to the pagefiles functions
 * instead of Qt. copyDirectory checks how source and destination lie to each other before
 * copyTree, which may delete the destination, starts its recursion. Copies and moves also pass on
 * to pagefiles which files a page could have written.
 */
#include "jovTools/files/jovFileUtils.h"

#include "jovTools/files/jovPageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jovTools {

namespace {

QString toPath(const jovString &path)
{
    return QString::fromUtf8(path.toCString()); // ends at the first zero byte
}

// An empty list gives one empty item, not none. getDirContents counts on this: its loop over the
// endings must run once for a name to be kept. Items are not trimmed, so "a, b" gives "a" and "
// b".
std::vector<jovString> splitList(const jovString &list)
{
    std::vector<jovString> items;
    for (const QByteArray &item : list.toByteArray().split(','))
        items.emplace_back(item);
    return items;
}

// Neither QDir::Hidden nor QDir::System is set, so dot files, dangling links and special files
// such as sockets are left out, and copyTree passes over them without counting a failure.
QFileInfoList listEntries(const QString &folder, QDir::Filters filters)
{
    return QDir(folder).entryInfoList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// True when `inner` is `outer` or lies below it.
bool isSameOrInside(const QString &inner, const QString &outer)
{
    const QString a = QFileInfo(inner).canonicalFilePath();
    const QString b = QFileInfo(outer).canonicalFilePath();
    // A path that does not exist has no canonical form, so it counts as not inside.
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The added slash keeps "/data/ab" from passing as part of "/data/a"; the root already ends in
    // one.
    return a == b || a.startsWith(b.endsWith('/') ? b : b + '/');
}

// Path of `path` as it would be once created: the nearest existing ancestor
// resolved, the rest appended.
QString resolvedPath(const QString &path)
{
    QString rest;
    QString probe = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Moves one name at a time from the end of the path to the front of the rest. For "/a/b/c"
    // with only "/a" present, the rest grows from "/c" to "/b/c" and the probe stops at "/a".
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const int slash = probe.lastIndexOf('/');
        rest = probe.mid(slash) + rest;
        probe = slash > 0 ? probe.left(slash) : (slash == 0 && probe != "/" ? QStringLiteral("/") : QString());
    }
    const QString base = probe.isEmpty() ? QString() : QFileInfo(probe).canonicalFilePath();
    // The rest begins with a slash of its own, so a root base is dropped; otherwise "/x" would
    // come out as "//x".
    return base == "/" ? rest : base + rest;
}

// Copies the file to a new one; in a page's write (pagefiles::writeScope)
// the copy is made without following links and never runs. A copy that
// fails leaves no part of the file behind.
bool copyFileTo(const QString &from, const QString &to)
{
    if (!pagefiles::writeScope())
        return QFile::copy(from, to); // written beside the target, then renamed
    QFile source;
    QFile target;
    if (!pagefiles::openForReading(&source, from)
        || !pagefiles::openForWriting(&target, to, QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The target is new (made here), so removing it takes nothing else.
    bool copied = true;
    // An empty chunk before the end of the source means a read error and fails the copy. An empty
    // source never enters the loop and still gives an empty copy.
    while (copied && !source.atEnd()) {
        const QByteArray chunk = source.read(64 * 1024);
        copied = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    // Writes are buffered, so a full disk may show only at the flush or the close. Both are
    // checked before the copy counts as complete.
    copied = copied && target.flush();
    target.close();
    copied = copied && target.error() == QFileDevice::NoError;
    if (!copied)
        pagefiles::removePath(to, false);
    return copied;
}

// The copy of a file a page could have written is the page's, wherever it
// lands (pagefiles::noteMadeFile).
bool copyFile(const QString &from, const QString &to)
{
    // The source is judged before the copy, but the result is recorded only once the copy has
    // succeeded, so a failed one leaves no note.
    const bool fromPage = pagefiles::pageCouldHaveWritten(jovString(from), pagefiles::writeRoom());
    if (!copyFileTo(from, to))
        return false;
    pagefiles::noteMadeFile(jovString(to), fromPage);
    return true;
}

// Copies one folder level and calls itself for sub-folders. An entry that fails makes the result
// false but does not stop the others, so false can mean a partly filled destination.
bool copyTree(const QString &source, const QString &destination, bool overwrite)
{
    if (!QFileInfo(source).isDir())
        return false;
    // exists() follows links and reports a dangling one as missing, hence the separate link test.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        if (!overwrite)
            return false;
        // A link to a folder must be removed as a link; removing it recursively as a folder could
        // delete the contents of the folder it points to.
        QFileInfo info(destination);
        if (pagefiles::writeScope())
            pagefiles::removePath(destination, true);
        else if (info.isDir() && !info.isSymLink())
            QDir(destination).removeRecursively();
        else
            QFile::remove(destination);
    }
    if (!pagefiles::makeFolders(destination))
        return false;

    bool all = true;
    for (const QFileInfo &entry : listEntries(source, QDir::Dirs | QDir::Files)) {
        const QString from = source + '/' + entry.fileName();
        const QString to = destination + '/' + entry.fileName();
        if (entry.isDir()) {
            // The caller's choice was settled at the top level, so sub-folders pass true:
            // something already at that name is replaced and does not fail the subtree.
            if (!copyTree(from, to, true))
                all = false;
        } else if (!copyFile(from, to)) {
            all = false;
        }
    }
    return all;
}

} // namespace

bool jovFileUtils::fileExists(jovString path)
{
    return QFileInfo::exists(toPath(path));
}

QString jovFileUtils::withoutFileUrl(const jovString &path)
{
    QString text = path.toQString();
    if (text.startsWith(QLatin1String("file://")))
        text = text.mid(7);
    return text;
}

jovString jovFileUtils::realPath(jovString path)
{
    const QString given = toPath(path);
    if (given.isEmpty())
        return jovString();
    QString current = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    QStringList missing;
    // A link counts as existing even when it leads nowhere: its target decides.
    while (!QFileInfo::exists(current) && !QFileInfo(current).isSymLink()) {
        const int slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return jovString();
        // Names are collected from the end, so each goes to the front of the list to keep path
        // order. With only "/tmp" present, "/tmp/x/y" collects "y", then "x", and ends as the
        // resolved "/tmp" plus "/x/y".
        missing.prepend(current.mid(slash + 1));
        current = slash == 0 ? QStringLiteral("/") : current.left(slash);
        if (current == QLatin1String("/") && !QFileInfo::exists(current))
            return jovString();
    }
    QString resolved = QFileInfo(current).canonicalFilePath();
    // Reached with an empty result when the walk stopped at a link whose target is missing.
    if (resolved.isEmpty())
        return jovString();
    for (const QString &part : missing)
        resolved += (resolved.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
    return jovString(resolved);
}

bool jovFileUtils::isOwnPrivateFolder(jovString path)
{
    const QByteArray local = QFile::encodeName(toPath(path));
    struct stat info;
    if (local.isEmpty() || ::lstat(local.constData(), &info) != 0)
        return false;
    // Any group or other bit disqualifies the folder: mode 0700 passes, 0750 leaves 0050 after the
    // mask and fails. lstat describes a link itself, so a link fails the folder test.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool jovFileUtils::createOwnPrivateFolder(jovString path)
{
    const QByteArray local = QFile::encodeName(toPath(path));
    if (local.isEmpty())
        return false;
    // Made with its mode at once: never open to others, not even for a moment.
    if (::mkdir(local.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    // Judged and closed through the folder itself, never through a link put
    // in its place.
    const int folder = ::open(local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW and O_DIRECTORY make the open fail for a link or a plain file, which mkdir
    // reported only as EEXIST.
    if (folder < 0)
        return false;
    struct stat info;
    bool own = ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    // The owner was checked first, so only the user's own folder is changed. A folder of mode 0755
    // is set to 0700; one without group or other bits keeps its mode.
    if (own && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        own = ::fchmod(folder, S_IRWXU) == 0;
    ::close(folder);
    return own;
}

bool jovFileUtils::openPrivateFile(QFileDevice &file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The file is already empty here and nothing has been written yet, so the content never exists
    // under a wider mode.
    if (file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    // Cancelling makes a later commit() fail, so the file that was to be replaced keeps its old
    // content.
    if (auto *copy = qobject_cast<QSaveFile *>(&file))
        copy->cancelWriting(); // it has no close of its own to call
    else
        file.close();
    return false;
}

bool jovFileUtils::isDir(jovString path)
{
    return QFileInfo(toPath(path)).isDir();
}

bool jovFileUtils::createDir(jovString path)
{
    const QString p = toPath(path);
    if (p.isEmpty())
        return false;
    // A page's folders are made without following links.
    if (pagefiles::writeScope())
        return pagefiles::makeFolders(p);
    if (QFileInfo::exists(p))
        return true;
    return QDir().mkpath(p);
}

bool jovFileUtils::remove(jovString path)
{
    const QString p = toPath(path);
    const QFileInfo info(p);
    if (p.isEmpty())
        return false;
    if (pagefiles::writeScope())
        return pagefiles::removePath(p, true);
    // The link test has to come before exists() and isDir(), which both follow links: a dangling
    // link would seem to be missing, and a link to a folder would be handled as that folder.
    if (info.isSymLink())
        return QFile::remove(p); // the link, never what it points to
    if (!info.exists())
        return false;
    if (info.isDir())
        return removeDirectory(path);
    return QFile::remove(p);
}

bool jovFileUtils::removeDirectory(jovString path)
{
    const QString p = toPath(path);
    if (p.isEmpty())
        return false;
    if (pagefiles::writeScope())
        return pagefiles::removePath(p, true);
    const QFileInfo info(p);
    if (info.isSymLink())
        return QFile::remove(p);
    // Unlike remove, a missing folder counts as success here, because the wanted state is already
    // reached; a plain file is refused and left in place.
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false;
    return QDir(p).removeRecursively();
}

bool jovFileUtils::rename(jovString from, jovString to)
{
    const QString f = toPath(from);
    const QString t = toPath(to);
    // The extra link test catches a dangling link at the target, which exists() reports as free.
    if (f.isEmpty() || t.isEmpty() || QFileInfo::exists(t) || QFileInfo(t).isSymLink())
        return false;
    // What a page could have written stays the page's at its new place.
    const pagefiles::MovedFiles marks{jovString(f)};
    bool moved = false;
    if (pagefiles::writeScope())
        moved = pagefiles::movePath(f, t);
    else if (QFileInfo(f).isDir() && !QFileInfo(f).isSymLink())
        moved = QDir().rename(f, t);
    else
        moved = QFile::rename(f, t);
    // The marks were taken before the move, while the files were still at their old path, and are
    // carried over only when the move succeeded.
    if (moved)
        marks.arrivedAt(jovString(t));
    return moved;
}

bool jovFileUtils::copyDirectory(jovString source, jovString destination, bool overwrite)
{
    const QString src = toPath(source);
    const QString dst = toPath(destination);
    if (src.isEmpty() || dst.isEmpty() || !QFileInfo(src).isDir())
        return false;
    const QString srcReal = QFileInfo(src).canonicalFilePath();
    const QString dstReal = resolvedPath(dst);
    // These tests must pass before copyTree runs, since overwriting deletes the destination first.
    // Copying "/d/a" to "/d/a/b" is caught by the prefix test, and "/d/a/b" to "/d/a" by
    // isSameOrInside. The slash in the prefix still allows "/d/ab" beside "/d/a".
    if (dstReal == srcReal || dstReal.startsWith(srcReal + '/') || isSameOrInside(src, dst))
        return false;
    return copyTree(src, dst, overwrite);
}

bool jovFileUtils::canWriteToDir(jovString folder)
{
    const QString probe = toPath(folder) + QStringLiteral("/testwrite.file");
    if (QFileInfo(probe).isSymLink())
        QFile::remove(probe); // never write through a link to some other file
    bool written = false;
    {
        QFile file(probe);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The byte may only sit in Qt's buffer after write(), so success also depends on the
            // error state after close().
            written = file.write("t", 1) == 1;
            file.close();
            written = written && file.error() == QFileDevice::NoError;
        }
    }
    // Runs whether or not the write worked, so a file that was created but could not be filled
    // does not stay behind. A file of this name that was there before is lost as well.
    QFile::remove(probe);
    return written;
}

jovString jovFileUtils::tempDirectory()
{
    return jovString(QDir::tempPath());
}

jovString jovFileUtils::homeDirectory()
{
    return jovString(QDir::homePath());
}

std::vector<jovString> jovFileUtils::getDirContents(jovString folder, bool dirs, bool files, jovString endings)
{
    std::vector<jovString> names;
    const QString p = toPath(folder);
    if (p.isEmpty() || !QFileInfo(p).isDir() || (!dirs && !files))
        return names;
    QDir::Filters filters;
    if (dirs)
        filters |= QDir::Dirs;
    if (files)
        filters |= QDir::Files;
    const std::vector<jovString> wanted = splitList(endings);
    for (const QFileInfo &entry : listEntries(p, filters)) {
        const jovString name(entry.fileName().toUtf8());
        for (const jovString &ending : wanted) {
            if (name.EndsWith(ending)) {
                names.push_back(name);
                // One match is enough; without the break "a.tar.gz" would be listed twice for the
                // endings ".gz,.tar.gz".
                break;
            }
        }
    }
    return names;
}

bool jovFileUtils::containsFilesAndDirs(jovString folder, bool files, bool dirs)
{
    // getDirContents takes the folder flag before the file flag, the reverse of the order here.
    // Hidden entries are not listed, so a folder that holds nothing else counts as empty.
    return !getDirContents(folder, dirs, files, jovString()).empty();
}

bool jovFileUtils::locateFile(jovString name, jovString folders, jovString subFolders, jovString *found)
{
    // splitList would give one empty item for an empty list and so a path like "folder//name"; an
    // empty vector selects the plain "folder/name" form instead.
    const std::vector<jovString> subs = subFolders.IsEmpty() ? std::vector<jovString>() : splitList(subFolders);
    for (const jovString &folder : splitList(folders)) {
        std::vector<jovString> candidates;
        if (subs.empty())
            candidates.push_back(folder + "/" + name);
        // When sub-folders are given, the folder itself is not searched. Folders "a,b" with
        // sub-folders "x,y" are tried as a/x, a/y, b/x and b/y.
        for (const jovString &sub : subs)
            candidates.push_back(folder + "/" + sub + "/" + name);
        for (const jovString &candidate : candidates) {
            // fileExists also accepts a folder of that name. When nothing matches, the found
            // string keeps its old value.
            if (fileExists(candidate)) {
                if (found)
                    *found = candidate;
                return true;
            }
        }
    }
    return false;
}

std::vector<jovString> jovFileUtils::getAllFilesPathsFromCommaSeparatedDirAndFilePaths(jovString list)
{
    std::vector<jovString> paths;
    for (const jovString &item : splitList(list)) {
        const QString p = toPath(item);
        if (!p.isEmpty() && QFileInfo(p).isDir()) {
            // Only the folder's direct files are taken, without descending further. "a.txt,docs"
            // with b.txt and c.txt in docs gives a.txt, docs/b.txt and docs/c.txt.
            for (const QFileInfo &entry : listEntries(p, QDir::Files))
                paths.push_back(item + "/" + jovString(entry.fileName().toUtf8()));
        } else {
            // Items that are not folders pass through unchecked, so the result can hold paths that
            // do not exist, and an empty list gives one empty path.
            paths.push_back(item);
        }
    }
    return paths;
}

} // namespace jovTools
