#include "jovTools/files/jovPageFiles.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovFolderWalk.h"
#include "jovTools/files/jovSaveFile.h"
#include "jovTools/values/jovPageAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include <dirent.h>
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

namespace {

// Opens what lies at the path for a page (flags as asked; links followed)
// after the name is judged, then judges what was opened by the place the
// system gives its descriptor. `fits` (may be null) turns away what was
// opened before that judgement: a kind the caller does not take. The
// descriptor, or -1 when the path cannot be opened, does not fit or is
// refused (`why` then says why; it stays empty otherwise).
int openJudged(const QString &path, const Folders &folders, int flags, bool (*fits)(const struct stat &),
               jovString *why)
{
    if (const char *refusal = readRefusal(jovString(path), folders)) {
        if (why)
            *why = refusal;
        return -1;
    }
    if (const BeforeOpen &hook = beforeOpen())
        hook(path);

    const QByteArray local = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const int descriptor = ::open(local.constData(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || (fits && !fits(opened))) {
        ::close(descriptor);
        return -1;
    }
    // What was opened is judged, wherever the name led meanwhile.
    const QString place = openedPath(descriptor, local, opened);
    const char *refusal =
        place.isEmpty() ? "the file changed while it was opened" : resolvedRefusal(place, folders, false);
    if (refusal) {
        ::close(descriptor);
        if (why)
            *why = refusal;
        return -1;
    }
    return descriptor;
}

bool isPlainFile(const struct stat &info)
{
    return S_ISREG(info.st_mode);
}

bool isFolder(const struct stat &info)
{
    return S_ISDIR(info.st_mode);
}

// Hands the descriptor of a plain file opened without waiting (O_NONBLOCK)
// to the file, reads from it waiting again; closed when that fails.
bool adoptPlainFile(QFile *file, int descriptor, QIODevice::OpenMode mode)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    if (!file->open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

} // namespace

bool openForRead(const jovString &pathIn, const Folders &folders, QFile *file, jovString *why,
                 QIODevice::OpenMode mode)
{
    if (why)
        *why = jovString();
    const QString path = jovFileUtils::withoutFileUrl(pathIn);
    if (path.isEmpty() || !file)
        return false;
    // A pipe does not hold the open up.
    const int descriptor = openJudged(path, folders, O_RDONLY | O_NOCTTY | O_NONBLOCK, &isPlainFile, why);
    return descriptor >= 0 && adoptPlainFile(file, descriptor, mode);
}

bool existsForPage(const jovString &pathIn, const Folders &folders, bool *folder)
{
    if (folder)
        *folder = false;
    const QString path = jovFileUtils::withoutFileUrl(pathIn);
    if (path.isEmpty())
        return false;
    // Opened only to be named: nothing is read and no device is woken.
    const int descriptor = openJudged(path, folders, O_PATH, nullptr, nullptr);
    if (descriptor < 0)
        return false;
    struct stat opened {};
    const bool known = ::fstat(descriptor, &opened) == 0;
    ::close(descriptor);
    if (folder)
        *folder = known && S_ISDIR(opened.st_mode);
    return known;
}

bool listFolder(const jovString &pathIn, const Folders &folders, std::vector<FolderEntry> *entries)
{
    if (entries)
        entries->clear();
    const QString path = jovFileUtils::withoutFileUrl(pathIn);
    if (path.isEmpty() || !entries)
        return false;
    const int descriptor = openJudged(path, folders, O_RDONLY | O_DIRECTORY | O_NOCTTY, &isFolder, nullptr);
    if (descriptor < 0)
        return false;
    DIR *folder = ::fdopendir(descriptor);
    if (!folder) {
        ::close(descriptor);
        return false;
    }
    // The folder that was judged is listed, by its descriptor.
    while (const struct dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(folder), entry->d_name, &info, 0) != 0)
            continue;
        if (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))
            entries->push_back({QFile::decodeName(name), S_ISDIR(info.st_mode)});
    }
    ::closedir(folder);
    std::sort(entries->begin(), entries->end(), [](const FolderEntry &a, const FolderEntry &b) {
        const int byCase = a.name.compare(b.name, Qt::CaseInsensitive);
        return byCase != 0 ? byCase < 0 : a.name < b.name;
    });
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

bool openPlainFileForReading(QFile *file, const QString &path, QIODevice::OpenMode mode)
{
    if (readScope())
        return openForReading(file, path, mode);
    const QByteArray local = QFile::encodeName(path);
    const int descriptor = ::open(local.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return false;
    }
    return adoptPlainFile(file, descriptor, mode);
}

void setBeforeOpen(BeforeOpen hook)
{
    beforeOpen() = std::move(hook);
}

// --- what pages write ---

namespace {

const char *const kOutsideSave = "a page may change files only inside the save folder";
const char *const kKeptFolder = "a page may not change the lab module folders";
const char *const kSecretWrite = "a page may not change the program's secret files";
const char *const kThroughLink = "a page's change follows no link below the save folder";
const char *const kNoPlainFile = "a page writes only plain files";

const mode_t kRunning = S_IXUSR | S_IXGRP | S_IXOTH | S_ISUID | S_ISGID | S_ISVTX;

thread_local WriteScope *tWriteScope = nullptr;

std::function<WriteRoom()> &roomSource()
{
    static std::function<WriteRoom()> source;
    return source;
}

// The path made absolute and cleaned of "." and ".." steps as written: no
// link is resolved.
QString asWritten(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether the path lies strictly below the folder; `rest` gets the steps
// below it.
bool liesBelow(const QString &path, const QString &folder, QString *rest = nullptr)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.length() == prefix.length())
        return false;
    if (rest)
        *rest = path.mid(prefix.length());
    return true;
}

// The save folder as the program names it (or as it resolves) that the
// cleaned path lies below, and the steps below it.
bool belowSaveFolder(const QString &target, const jovString &saveFolder, QString *root, QString *rest)
{
    const QString named = asWritten(saveFolder.toQString());
    if (liesBelow(target, named, rest)) {
        *root = named;
        return true;
    }
    const QString resolved = jovFileUtils::realPath(saveFolder).toQString();
    if (liesBelow(target, resolved, rest)) {
        *root = resolved;
        return true;
    }
    return false;
}

// The descriptor of a folder one step below another, the step never a link.
int openStep(int folder, const QByteArray &step)
{
    return ::openat(folder, step.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

bool isLinkAt(int folder, const QByteArray &name)
{
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// The folder a page's change is made in, opened step by step from the save
// folder, and the name of what is changed there.
struct Place
{
    int folder = -1;
    QByteArray name;

    Place() = default;
    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;
    ~Place()
    {
        if (folder >= 0)
            ::close(folder);
    }
};

const char *judged(const jovString &path, const WriteRoom &room, bool wholeTree, bool folder);

// Judges the path (a refusal is added to the scope; a folder made is no
// secret file) and opens the folder it lies in without following a link,
// making the missing folders on the way with `make`. False when refused, or
// when a folder on the way is missing.
bool openPlace(WriteScope *scope, const QString &path, bool wholeTree, bool make, Place *place, bool madeFolder = false)
{
    const jovString asked(path);
    if (const char *refusal = judged(asked, scope->room(), wholeTree, madeFolder)) {
        scope->addRefusal(asked, refusal);
        return false;
    }
    if (const BeforeOpen &hook = beforeOpen())
        hook(path);
    QString root;
    QString rest;
    if (!belowSaveFolder(asWritten(path), scope->room().saveFolder, &root, &rest))
        return false;
    const QStringList steps = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (steps.isEmpty())
        return false;
    // The save folder itself is the program's: its name is followed.
    int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (folder < 0)
        return false;
    for (int i = 0; i + 1 < steps.size(); ++i) {
        const QByteArray step = QFile::encodeName(steps[i]);
        int next = openStep(folder, step);
        if (next < 0 && errno == ENOENT && make && (::mkdirat(folder, step.constData(), 0777) == 0 || errno == EEXIST))
            next = openStep(folder, step);
        const bool link = next < 0 && isLinkAt(folder, step);
        ::close(folder);
        if (next < 0) {
            if (link)
                scope->addRefusal(asked, kThroughLink);
            return false;
        }
        folder = next;
    }
    place->folder = folder;
    place->name = QFile::encodeName(steps.last());
    return true;
}

// Takes the execute and set-id bits off the open file (owner only with
// `ownerOnly`): what a page writes never runs.
bool keepFromRunning(int descriptor, bool ownerOnly)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return false;
    mode_t mode = info.st_mode & 07777 & ~kRunning;
    if (ownerOnly)
        mode &= S_IRUSR | S_IWUSR;
    return mode == (info.st_mode & 07777) || ::fchmod(descriptor, mode) == 0;
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Removes the folder below the open one and everything in it, never
// following a link: a link is removed itself. The tree is walked from
// descriptors (folderwalk), a bounded number of them open at once. False when
// anything in it stays.
bool removeTreeAt(int parent, const QByteArray &name)
{
    const int folder = openStep(parent, name);
    if (folder < 0)
        return false;
    bool all = true;
    folderwalk::Visitor visitor;
    visitor.entry = [&all](const folderwalk::Entry &entry) {
        if (!S_ISDIR(entry.info.st_mode) && ::unlinkat(entry.folder, entry.name.constData(), 0) != 0 && errno != ENOENT)
            all = false;
        return folderwalk::Step::Go;
    };
    visitor.leave = [&all](const folderwalk::Entry &entry) {
        if (::unlinkat(entry.folder, entry.name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            all = false;
    };
    const bool whole = folderwalk::walkBelow(folder, visitor) == folderwalk::Walk::Whole;
    ::close(folder);
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 && whole && all;
}

} // namespace

void setWriteRoom(std::function<WriteRoom()> source)
{
    roomSource() = std::move(source);
}

WriteRoom writeRoom()
{
    return roomSource() ? roomSource()() : WriteRoom();
}

namespace {

const char *judged(const jovString &path, const WriteRoom &room, bool wholeTree, bool folder)
{
    const QString target = asWritten(path.toQString());
    QString root;
    QString rest;
    if (target.isEmpty() || room.saveFolder.IsEmpty() || !belowSaveFolder(target, room.saveFolder, &root, &rest))
        return kOutsideSave;
    // Where the change lands: no link below the save folder is followed.
    const QString saveFolder = jovFileUtils::realPath(room.saveFolder).toQString();
    const QString landing =
        saveFolder.isEmpty() ? QString() : saveFolder + (saveFolder.endsWith(QLatin1Char('/')) ? "" : "/") + rest;
    std::vector<QString> places{target};
    if (!landing.isEmpty() && landing != target)
        places.push_back(landing);
    for (const jovString &kept : room.keptFolders) {
        if (kept.IsEmpty())
            continue;
        for (const QString &folder : {asWritten(kept.toQString()), jovFileUtils::realPath(kept).toQString()}) {
            for (const QString &place : places) {
                if (!folder.isEmpty() && (place == folder || liesBelow(place, folder) || liesBelow(folder, place)))
                    return kKeptFolder;
            }
        }
    }
    for (const QString &place : places) {
        const jovString named(place);
        if (!folder && (wholeTree ? pageaccess::holdsSecretFile(named) : pageaccess::isSecretFile(named)))
            return kSecretWrite;
    }
    return nullptr;
}

} // namespace

const char *writeRefusal(const jovString &path, const WriteRoom &room, bool wholeTree)
{
    return judged(path, room, wholeTree, false);
}

namespace {

ChosenFiles &chosenFiles()
{
    static ChosenFiles judge;
    return judge;
}

// Where the file the name opens lies (links followed, nothing read: no
// device is woken); when nothing opens there, the name as it resolves.
QString placeOpened(const QString &path)
{
    const QByteArray local = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const int descriptor = ::open(local.constData(), O_PATH | O_CLOEXEC);
    if (descriptor >= 0) {
        struct stat opened {};
        QString place;
        if (::fstat(descriptor, &opened) == 0)
            place = openedPath(descriptor, local, opened);
        ::close(descriptor);
        if (!place.isEmpty())
            return place;
    }
    return jovFileUtils::realPath(jovString(path)).toQString();
}

} // namespace

void setPageChosenFiles(ChosenFiles judge)
{
    chosenFiles() = std::move(judge);
}

namespace {

// The files written from a page's text, as they resolve, and where the list
// is kept. The list file is a log of entries, only ever added to at its end:
// see setPageTextFileList for its form.
struct PageTextFiles
{
    std::mutex lock;
    std::function<jovString()> place;
    QString readFrom;
    bool read = false;
    // The list at its place could not be taken whole: every file counts as
    // one a page could have written, and the list is left as it is.
    bool refused = false;
    QString problem;
    std::set<QString> files;
    qint64 entries = 0; // entries the list file holds, added and taken off
    // An entry could not be added (a full disk): told once, not for every
    // file after it.
    bool appendFailureTold = false;
};

PageTextFiles &pageTextFiles()
{
    static PageTextFiles *list = new PageTextFiles();
    return *list;
}

QString listPlace(PageTextFiles &list)
{
    return list.place ? list.place().toQString() : QString();
}

// A path as an entry writes it: "%", the control bytes and DEL as "%" and two
// hexadecimal digits, every other byte as it is.
QByteArray encodedEntry(char sign, const QString &path)
{
    static const char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = path.toUtf8();
    QByteArray entry;
    entry.reserve(bytes.size() + 2);
    entry += sign;
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b == '%' || b < 0x20 || b == 0x7f) {
            entry += '%';
            entry += digits[b >> 4];
            entry += digits[b & 0xf];
        } else {
            entry += c;
        }
    }
    entry += '\n';
    return entry;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The path of an entry's encoded text; false when a "%" is not followed by
// two hexadecimal digits.
bool decodedPath(const QByteArray &text, QString *path)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0)
            return false;
        bytes += char(high * 16 + low);
        i += 2;
    }
    *path = QString::fromUtf8(bytes);
    return true;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What is told of a list refused at its place, and why.
QString refusedProblem(const QString &place, const QString &why)
{
    return QStringLiteral("The list of files written from a page's text, %1, is refused: %2. It is kept as it is, "
                          "and until it can be read every file counts as one a page could have written.")
        .arg(place, why);
}

// Takes in the bytes of the list; false, with `why` set, when they are not a
// whole list.
bool parseList(const QByteArray &bytes, std::set<QString> *files, qint64 *entries, QString *why)
{
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        *why = QStringLiteral("its last entry is cut short");
        return false;
    }
    // Lines of the earlier form: a path as it is, one a line, so that a
    // path holding a newline went over several lines. A line that continues
    // one of those is taken as part of it, and the part before counts too.
    QString earlier;
    bool afterEarlier = false;
    int from = 0;
    int number = 0;
    while (from < bytes.size()) {
        const int end = bytes.indexOf('\n', from);
        const QByteArray line = bytes.mid(from, end - from);
        from = end + 1;
        ++number;
        ++*entries;
        if (line.startsWith('+') || line.startsWith('-')) {
            QString path;
            if (!decodedPath(line.mid(1), &path) || path.isEmpty()) {
                *why = QStringLiteral("its entry %1 is not a path").arg(number);
                return false;
            }
            if (line.startsWith('+'))
                files->insert(path);
            else
                files->erase(path);
            afterEarlier = false;
        } else if (line.startsWith('/')) {
            earlier = QString::fromUtf8(line);
            files->insert(earlier);
            afterEarlier = true;
        } else if (afterEarlier) {
            earlier += QLatin1Char('\n') + QString::fromUtf8(line);
            files->insert(earlier);
        } else {
            *why = QStringLiteral("its entry %1 is of no known form").arg(number);
            return false;
        }
    }
    return true;
}

// Reads the list from its place when it was not read from there yet; the
// problem to tell when it was refused just now. Under the list's lock.
QString readListOnce(PageTextFiles &list)
{
    const QString place = listPlace(list);
    if (list.read && place == list.readFrom)
        return QString();
    list.read = true;
    list.readFrom = place;
    list.refused = false;
    list.problem.clear();
    list.files.clear();
    list.entries = 0;
    if (place.isEmpty())
        return QString();
    // The program's own file, read plainly (never as a page's read), never
    // through a link and never waiting on a pipe or device.
    QString why;
    const int descriptor = ::open(QFile::encodeName(place).constData(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT)
            return QString();
        why = error == ELOOP ? QStringLiteral("it is a link")
                             : QStringLiteral("it cannot be read (%1)").arg(systemError(error));
    } else {
        struct stat info {};
        QByteArray bytes;
        if (::fstat(descriptor, &info) != 0) {
            why = QStringLiteral("it cannot be read (%1)").arg(systemError(errno));
        } else if (!S_ISREG(info.st_mode)) {
            why = QStringLiteral("it is not a plain file");
        } else {
            char buffer[64 * 1024];
            for (;;) {
                const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
                if (got > 0) {
                    bytes.append(buffer, int(got));
                } else if (got == 0) {
                    break;
                } else if (errno != EINTR) {
                    why = QStringLiteral("it cannot be read (%1)").arg(systemError(errno));
                    break;
                }
            }
        }
        ::close(descriptor);
        if (why.isEmpty())
            parseList(bytes, &list.files, &list.entries, &why);
    }
    if (why.isEmpty())
        return QString();
    list.refused = true;
    list.files.clear();
    list.entries = 0;
    list.problem = refusedProblem(place, why);
    return list.problem;
}

// Tells a problem of the list (when there is one), once the lock is let go:
// on standard error at once, and in an alert shown from the event loop of the
// program's main thread, never from inside the read or write that found it.
void tellProblem(const QString &problem)
{
    if (problem.isEmpty())
        return;
    std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
    std::fflush(stderr);
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [problem] { jovPrompt::alert("Page files list refused", jovString(problem)); },
            Qt::QueuedConnection);
}

// Writes the list anew with one entry for each file, through a temporary
// beside it. Under the list's lock.
void compactList(PageTextFiles &list, const QString &place)
{
    QByteArray bytes;
    for (const QString &file : list.files)
        bytes += encodedEntry('+', file);
    const OwnWrites own;
    if (writeFile(place, bytes, true))
        list.entries = qint64(list.files.size());
}

// Adds the entry at the end of the list, whole or not at all; the problem to
// tell when it could not. Under the list's lock; never when it was refused.
QString appendEntry(PageTextFiles &list, const QByteArray &entry)
{
    const QString place = listPlace(list);
    if (place.isEmpty() || list.refused)
        return QString();
    const QByteArray name = QFile::encodeName(place);
    const int flags = O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int descriptor = ::open(name.constData(), flags, 0600);
    // Its folder is made only when it is missing, not for every entry.
    if (descriptor < 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(place).absolutePath());
        descriptor = ::open(name.constData(), flags, 0600);
    }
    QString why;
    if (descriptor < 0) {
        const int error = errno;
        why = error == ELOOP ? QStringLiteral("it is a link")
              : error == ENXIO ? QStringLiteral("it is not a plain file")
                               : QStringLiteral("it cannot be written (%1)").arg(systemError(error));
    } else {
        struct stat info {};
        char last = '\n';
        if (::fstat(descriptor, &info) != 0)
            why = QStringLiteral("it cannot be written (%1)").arg(systemError(errno));
        else if (!S_ISREG(info.st_mode))
            why = QStringLiteral("it is not a plain file");
        else if (info.st_size > 0 && (::pread(descriptor, &last, 1, info.st_size - 1) != 1 || last != '\n'))
            why = QStringLiteral("its last entry is cut short");
        if (why.isEmpty()) {
            const int status = ::fcntl(descriptor, F_GETFL);
            if (status != -1)
                ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK);
            if (writeAll(descriptor, entry)) {
                ++list.entries;
            } else {
                // Cut back to the old end: the list holds whole entries only.
                const int error = errno;
                while (::ftruncate(descriptor, info.st_size) != 0 && errno == EINTR) {
                }
                ::close(descriptor);
                if (list.appendFailureTold)
                    return QString();
                list.appendFailureTold = true;
                return QStringLiteral("The list of files written from a page's text, %1, could not be added to (%2).")
                    .arg(place, systemError(error));
            }
        }
        ::close(descriptor);
    }
    if (!why.isEmpty()) {
        // Found changed since it was read: left as it is from now on.
        list.refused = true;
        list.problem = refusedProblem(place, why);
        return list.problem;
    }
    // Taken-off entries pile up: the list is written anew once they are most
    // of it, so that its size stays in proportion to the files it names.
    if (list.entries > 2 * qint64(list.files.size()) + 1024)
        compactList(list, place);
    return QString();
}

// Where a file written at the path lies; the path made absolute and clean
// when nothing lies there.
QString writtenPlace(const jovString &path)
{
    const QString name = jovFileUtils::withoutFileUrl(path);
    if (name.isEmpty())
        return QString();
    const QString place = placeOpened(name);
    return place.isEmpty() ? QDir::cleanPath(QFileInfo(name).absoluteFilePath()) : place;
}

bool listHolds(const QString &place)
{
    if (place.isEmpty())
        return false;
    PageTextFiles &list = pageTextFiles();
    QString problem;
    bool holds = false;
    {
        const std::lock_guard<std::mutex> guard(list.lock);
        problem = readListOnce(list);
        // A file whose mark cannot be known is taken as a page's.
        holds = list.refused || list.files.count(place) != 0;
    }
    tellProblem(problem);
    return holds;
}

} // namespace

void setPageTextFileList(std::function<jovString()> place)
{
    PageTextFiles &list = pageTextFiles();
    const std::lock_guard<std::mutex> guard(list.lock);
    list.place = std::move(place);
    list.read = false;
}

namespace {

// Adds the file's place to the list, or takes it off, and adds that entry to
// the list file when it changed the list.
void changePageTextFiles(const jovString &path, bool listed)
{
    const QString place = writtenPlace(path);
    if (place.isEmpty())
        return;
    PageTextFiles &list = pageTextFiles();
    QString problem;
    {
        const std::lock_guard<std::mutex> guard(list.lock);
        problem = readListOnce(list);
        const bool changed = listed ? list.files.insert(place).second : list.files.erase(place) != 0;
        if (changed) {
            const QString appended = appendEntry(list, encodedEntry(listed ? '+' : '-', place));
            if (problem.isEmpty())
                problem = appended;
        }
    }
    tellProblem(problem);
}

} // namespace

void notePageTextFile(const jovString &path)
{
    changePageTextFiles(path, true);
}

void forgetPageTextFile(const jovString &path)
{
    changePageTextFiles(path, false);
}

void noteMadeFile(const jovString &path, bool fromPage)
{
    changePageTextFiles(path, fromPage);
}

MovedFiles::MovedFiles(const jovString &from)
{
    const QFileInfo info(jovFileUtils::withoutFileUrl(from));
    mFolder = info.isDir() && !info.isSymLink();
    mPage = pageCouldHaveWritten(from, writeRoom());
    if (!mFolder)
        return;
    const QString place = writtenPlace(from);
    if (place.isEmpty())
        return;
    const QString prefix = place.endsWith(QLatin1Char('/')) ? place : place + QLatin1Char('/');
    PageTextFiles &list = pageTextFiles();
    QString problem;
    {
        const std::lock_guard<std::mutex> guard(list.lock);
        problem = readListOnce(list);
        for (auto it = list.files.lower_bound(prefix); it != list.files.end() && it->startsWith(prefix); ++it)
            mListedBelow.push_back(it->mid(prefix.size()));
    }
    tellProblem(problem);
}

void MovedFiles::arrivedAt(const jovString &to) const
{
    if (!mFolder) {
        noteMadeFile(to, mPage);
        return;
    }
    const QString place = writtenPlace(to);
    if (place.isEmpty())
        return;
    for (const QString &below : mListedBelow)
        notePageTextFile(jovString(place + QLatin1Char('/') + below));
    if (!mPage)
        return;
    QDirIterator files(place, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!files.fileInfo().isSymLink())
            notePageTextFile(jovString(file));
    }
}

void rereadPageTextFileList()
{
    PageTextFiles &list = pageTextFiles();
    const std::lock_guard<std::mutex> guard(list.lock);
    list.read = false;
    list.refused = false;
    list.appendFailureTold = false;
    list.problem.clear();
    list.files.clear();
}

jovString pageTextFileListProblem()
{
    PageTextFiles &list = pageTextFiles();
    QString problem;
    QString told;
    {
        const std::lock_guard<std::mutex> guard(list.lock);
        told = readListOnce(list);
        problem = list.problem;
    }
    tellProblem(told);
    return jovString(problem);
}

bool pageCouldHaveWritten(const jovString &pathIn, const WriteRoom &room)
{
    const QString path = jovFileUtils::withoutFileUrl(pathIn);
    if (path.isEmpty())
        return false;
    // Named where pages write, it is the page's whatever it leads to.
    if (!judged(jovString(path), room, false, false))
        return true;
    const QString place = placeOpened(path);
    if (place.isEmpty())
        return false;
    if (!judged(jovString(place), room, false, false))
        return true;
    if (listHolds(place))
        return true;
    const ChosenFiles &chosen = chosenFiles();
    return chosen && chosen(place);
}

WriteScope::WriteScope() : WriteScope(writeRoom()) {}

WriteScope::WriteScope(WriteRoom room)
    : mOuter(tWriteScope), mPage(pageaccess::inPageScope()), mRoom(std::move(room))
{
    tWriteScope = this;
}

WriteScope::~WriteScope()
{
    tWriteScope = mOuter;
}

WriteScope *writeScope()
{
    return tWriteScope && !tWriteScope->mOwn && tWriteScope->mPage == pageaccess::inPageScope() ? tWriteScope
                                                                                                 : nullptr;
}

OwnWrites::OwnWrites() : mNone(WriteRoom())
{
    mNone.mOwn = true;
}

OwnWrites::~OwnWrites() = default;

bool openForWriting(QFile *file, const QString &path, QIODevice::OpenMode mode, bool ownerOnly)
{
    WriteScope *scope = writeScope();
    if (!scope) {
        file->setFileName(path);
        return ownerOnly ? jovFileUtils::openPrivateFile(*file) : file->open(mode);
    }
    Place place;
    if (path.isEmpty() || !openPlace(scope, path, false, false, &place))
        return false;
    const bool append = mode & QIODevice::Append;
    const bool truncate = (mode & QIODevice::Truncate)
                          || (!(mode & QIODevice::ReadOnly) && !append && !(mode & QIODevice::NewOnly)
                              && !(mode & QIODevice::ExistingOnly));
    int flags = ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (!(mode & QIODevice::ExistingOnly))
        flags |= O_CREAT;
    if (mode & QIODevice::NewOnly)
        flags |= O_EXCL;
    if (append)
        flags |= O_APPEND;
    // Emptied only once it is known to be a plain file.
    const int descriptor = ::openat(place.folder, place.name.constData(), flags, ownerOnly ? 0600 : 0666);
    if (descriptor < 0) {
        if (isLinkAt(place.folder, place.name))
            scope->addRefusal(jovString(path), kThroughLink);
        return false;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        scope->addRefusal(jovString(path), kNoPlainFile);
        return false;
    }
    const int status = ::fcntl(descriptor, F_GETFL);
    if (!keepFromRunning(descriptor, ownerOnly) || (truncate && ::ftruncate(descriptor, 0) != 0)
        || (status != -1 && ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK) != 0)) {
        ::close(descriptor);
        return false;
    }
    const QIODevice::OpenMode kept = mode & (QIODevice::ReadWrite | QIODevice::Text | QIODevice::Unbuffered);
    if (!file->open(descriptor, kept, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    WriteScope *scope = writeScope();
    if (!scope) {
        SaveFile file(path);
        if (!(ownerOnly ? jovFileUtils::openPrivateFile(file) : file.open(QIODevice::WriteOnly)))
            return false;
        if (file.write(bytes) != bytes.size())
            return false;
        return file.commit();
    }
    Place place;
    if (path.isEmpty() || !openPlace(scope, path, false, false, &place))
        return false;
    struct stat old {};
    const bool replaces = ::fstatat(place.folder, place.name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replaces && !S_ISREG(old.st_mode)) {
        scope->addRefusal(jovString(path), S_ISLNK(old.st_mode) ? kThroughLink : kNoPlainFile);
        return false;
    }
    removeLeftoverSaveTemporaries(place.folder, place.name);
    QByteArray temporary;
    const int descriptor = createSaveTemporary(place.folder, place.name, ownerOnly ? 0600 : 0666, &temporary);
    if (descriptor < 0)
        return false;
    // A file replaced keeps its permissions, but never runs.
    bool done = (!replaces || ::fchmod(descriptor, old.st_mode & 07777) == 0) && keepFromRunning(descriptor, ownerOnly)
                && writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    done = done && ::renameat(place.folder, temporary.constData(), place.folder, place.name.constData()) == 0;
    if (!done)
        ::unlinkat(place.folder, temporary.constData(), 0);
    // Closed only now: the temporary stays locked until it is renamed.
    ::close(descriptor);
    return done;
}

bool appendFile(const QString &path, const QByteArray &bytes)
{
    QFile file;
    if (!openForWriting(&file, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const int descriptor = file.handle();
    struct stat before {};
    if (descriptor < 0 || ::fstat(descriptor, &before) != 0)
        return false;
    if (writeAll(descriptor, bytes))
        return true;
    // Cut back to the old end: the file holds its old text only.
    const int error = errno;
    while (::ftruncate(descriptor, before.st_size) != 0 && errno == EINTR) {
    }
    errno = error;
    return false;
}

bool makeFolders(const QString &path)
{
    WriteScope *scope = writeScope();
    if (!scope)
        return !path.isEmpty() && QDir().mkpath(path);
    // The save folder itself is the program's, there already.
    const QString target = asWritten(path);
    const jovString &saveFolder = scope->room().saveFolder;
    if (!target.isEmpty() && !saveFolder.IsEmpty()
        && (target == asWritten(saveFolder.toQString()) || target == jovFileUtils::realPath(saveFolder).toQString()))
        return QFileInfo(target).isDir();
    Place place;
    if (path.isEmpty() || !openPlace(scope, path, false, true, &place, true))
        return false;
    if (::mkdirat(place.folder, place.name.constData(), 0777) != 0 && errno != EEXIST)
        return false;
    const int made = openStep(place.folder, place.name);
    if (made < 0) {
        if (isLinkAt(place.folder, place.name))
            scope->addRefusal(jovString(path), kThroughLink);
        return false;
    }
    ::close(made);
    return true;
}

bool removePath(const QString &path, bool tree)
{
    WriteScope *scope = writeScope();
    if (!scope) {
        const QFileInfo info(path);
        if (path.isEmpty())
            return false;
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            return QFile::remove(path);
        if (!info.exists())
            return true;
        return tree ? QDir(path).removeRecursively() : QDir().rmdir(path);
    }
    Place place;
    if (path.isEmpty() || !openPlace(scope, path, tree, false, &place))
        return false;
    struct stat info {};
    if (::fstatat(place.folder, place.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(place.folder, place.name.constData(), 0) == 0;
    if (tree)
        return removeTreeAt(place.folder, place.name);
    return ::unlinkat(place.folder, place.name.constData(), AT_REMOVEDIR) == 0;
}

bool movePath(const QString &from, const QString &to)
{
    WriteScope *scope = writeScope();
    if (!scope)
        return !from.isEmpty() && !to.isEmpty()
               && ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    Place source;
    Place target;
    if (from.isEmpty() || to.isEmpty() || !openPlace(scope, from, true, false, &source)
        || !openPlace(scope, to, true, false, &target))
        return false;
    return ::renameat(source.folder, source.name.constData(), target.folder, target.name.constData()) == 0;
}

} // namespace pagefiles
} // namespace jovTools
