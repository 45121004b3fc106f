#include "jovTools/files/jovPageFiles.h"

#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovFolderWalk.h"
#include "jovTools/files/jovPageTextFileList.h"
#include "jovTools/files/jovSaveFile.h"
#include "jovTools/values/jovPageAccess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

// The one list of the files written from a page's text.
PageTextFileList &pageTextFiles()
{
    static PageTextFileList *list = new PageTextFileList();
    return *list;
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

} // namespace

void setPageTextFileList(std::function<jovString()> place)
{
    pageTextFiles().setPlace(std::move(place));
}

void notePageTextFile(const jovString &path)
{
    pageTextFiles().change(writtenPlace(path), true);
}

void forgetPageTextFile(const jovString &path)
{
    pageTextFiles().change(writtenPlace(path), false);
}

void noteMadeFile(const jovString &path, bool fromPage)
{
    pageTextFiles().change(writtenPlace(path), fromPage);
}

MovedFiles::MovedFiles(const jovString &from)
{
    const QFileInfo info(jovFileUtils::withoutFileUrl(from));
    mFolder = info.isDir() && !info.isSymLink();
    mPage = pageCouldHaveWritten(from, writeRoom());
    if (!mFolder)
        return;
    for (const PageTextFileList::Below &below : pageTextFiles().listedBelow(writtenPlace(from)))
        mListedBelow.emplace_back(below.steps, below.beginning);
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
    for (const auto &below : mListedBelow) {
        const QString moved = place + QLatin1Char('/') + below.first;
        if (below.second)
            pageTextFiles().change(moved, true, true);
        else
            notePageTextFile(jovString(moved));
    }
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
    pageTextFiles().reread();
}

jovString pageTextFileListProblem()
{
    return pageTextFiles().problem();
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
    if (pageTextFiles().holds(place))
        return true;
    const ChosenFiles &chosen = chosenFiles();
    return chosen && chosen(place);
}

bool pageCouldHaveWrittenBelow(const jovString &folderIn, const WriteRoom &room, const std::vector<jovString> &leftOut)
{
    const QString folder = jovFileUtils::withoutFileUrl(folderIn);
    if (folder.isEmpty())
        return false;
    if (pageCouldHaveWritten(jovString(folder), room))
        return true;
    const QString place = placeOpened(folder);
    if (place.isEmpty() || !QFileInfo(place).isDir())
        return false;
    // The save folder below it: a read there may read what a page wrote.
    const QString saveFolder =
        room.saveFolder.IsEmpty() ? QString() : jovFileUtils::realPath(room.saveFolder).toQString();
    if (liesBelow(saveFolder, place))
        return true;
    std::vector<QString> leftOutPlaces;
    for (const jovString &file : leftOut)
        leftOutPlaces.push_back(writtenPlace(file));
    const QString prefix = place.endsWith(QLatin1Char('/')) ? place : place + QLatin1Char('/');
    const auto leftOutHere = [&leftOutPlaces](const QString &file) {
        return std::find(leftOutPlaces.begin(), leftOutPlaces.end(), file) != leftOutPlaces.end();
    };
    // Below the beginning of a page's files' paths, each file there is asked
    // of the list as the walk meets it: one the lab wrote whole since is not
    // the page's.
    bool inBeginning = false;
    for (const PageTextFileList::Below &below : pageTextFiles().listedBelow(place)) {
        inBeginning = inBeginning || below.beginning;
        if (below.beginning)
            continue;
        // A listed file that is gone holds nothing a read could take in.
        const QString listed = prefix + below.steps;
        struct stat info;
        if (!leftOutHere(listed) && ::lstat(QFile::encodeName(listed).constData(), &info) == 0)
            return true;
    }
    // A file pages choose, or a link to a file a page could have written; a
    // folder too large to walk is one the program cannot tell of.
    const int descriptor = ::open(QFile::encodeName(place).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    constexpr int kMostEntries = 100000;
    int entries = 0;
    bool found = false;
    const ChosenFiles &chosen = chosenFiles();
    folderwalk::Visitor visitor;
    visitor.entry = [&](const folderwalk::Entry &entry) {
        const QString path = prefix + QFile::decodeName(entry.path);
        if (++entries > kMostEntries)
            found = true;
        else if (S_ISLNK(entry.info.st_mode))
            found = pageCouldHaveWritten(jovString(path), room);
        else if (S_ISREG(entry.info.st_mode))
            found = (chosen && chosen(path))
                    || (inBeginning && !leftOutHere(path) && pageTextFiles().holds(path));
        return found ? folderwalk::Step::Stop : folderwalk::Step::Go;
    };
    folderwalk::walkBelow(descriptor, visitor);
    ::close(descriptor);
    return found;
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
                && writeWholly(descriptor, bytes) && ::fsync(descriptor) == 0;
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
    if (writeWholly(descriptor, bytes))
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
