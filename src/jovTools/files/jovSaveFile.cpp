#include "jovTools/files/jovSaveFile.h"

#include "jovTools/files/jovFolderWalk.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jovTools {

namespace {

const QByteArray kTemporaryWord("vornik-save-");
const QByteArray kTemporaryEnd(".tmp");

// Synced to the disk before it takes the target's name. A file system that
// cannot sync (EINVAL, EROFS) is no failure of the save.
bool syncDescriptor(int descriptor)
{
    return descriptor < 0 || ::fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS;
}

} // namespace

bool commitSaveFile(QSaveFile &file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    if (!syncDescriptor(file.handle())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray saveTemporaryPrefix(const QByteArray &name)
{
    return "." + name.left(64) + "." + kTemporaryWord;
}

bool isSaveTemporaryOf(const QByteArray &candidate, const QByteArray &name)
{
    const QByteArray prefix = saveTemporaryPrefix(name);
    if (!candidate.startsWith(prefix) || !candidate.endsWith(kTemporaryEnd))
        return false;
    const QByteArray number = candidate.mid(prefix.size(), candidate.size() - prefix.size() - kTemporaryEnd.size());
    return !number.isEmpty() && number.size() <= 8
           && std::all_of(number.begin(), number.end(),
                          [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

// Whether the name has the shape of a temporary the program makes for some
// file: "." + a name + "." + the program's word + a number + ".tmp".
bool isSomeSaveTemporary(const char *name, size_t length)
{
    const QByteArray candidate = QByteArray::fromRawData(name, int(length));
    if (length < 2 || name[0] != '.' || !candidate.endsWith(kTemporaryEnd))
        return false;
    const int word = candidate.lastIndexOf("." + kTemporaryWord);
    if (word < 1)
        return false;
    return isSaveTemporaryOf(candidate, candidate.mid(1, word - 1));
}

// Removes the temporary from the open folder when it is a leftover: a plain
// file of this user, never a link, that no save holds (a save holds its
// temporary locked until its rename, see createSaveTemporary). False when it
// is still there.
bool removeIfLeftover(int folder, const QByteArray &candidate)
{
    struct stat info {};
    if (::fstatat(folder, candidate.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    const int descriptor =
        ::openat(folder, candidate.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return errno == ENOENT;
    struct stat opened {};
    struct stat now {};
    bool removed = false;
    // Only when no save holds it locked, and it is still the very file.
    if (::fstat(descriptor, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino
        && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
        && ::fstatat(folder, candidate.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev
        && now.st_ino == opened.st_ino)
        removed = ::unlinkat(folder, candidate.constData(), 0) == 0;
    ::close(descriptor);
    return removed;
}

// The folders saves went to, each listed once for the program's temporaries
// in it and then watched for the names made and removed there
// (inotify), so that a save learns what came since without reading its whole
// folder again: a save's cost does not grow with the files beside it. A
// folder that cannot be watched is listed at each save.
class Leftovers
{
public:
    static Leftovers &instance()
    {
        static Leftovers *leftovers = new Leftovers();
        return *leftovers;
    }

    void sweep(int folder, const QByteArray &name)
    {
        const std::lock_guard<std::mutex> guard(mMutex);
        std::set<QByteArray> *known = watched(folder);
        if (!known) {
            std::vector<QByteArray> names;
            folderwalk::listNames(folder, &names);
            for (const QByteArray &candidate : names) {
                if (isSaveTemporaryOf(candidate, name))
                    removeIfLeftover(folder, candidate);
            }
            return;
        }
        const QByteArray prefix = saveTemporaryPrefix(name);
        for (auto it = known->lower_bound(prefix); it != known->end() && it->startsWith(prefix);) {
            if (isSaveTemporaryOf(*it, name) && removeIfLeftover(folder, *it))
                it = known->erase(it);
            else
                ++it;
        }
    }

private:
    // At most this many folders are watched; the one longest unused makes
    // room for a new one.
    static constexpr size_t kWatchedFolders = 64;

    struct Folder
    {
        std::pair<dev_t, ino_t> inode;
        std::set<QByteArray> temporaries; // of the program's shape, for any file
        quint64 used = 0;
    };

    // The temporaries known in the open folder, up to date; null when it
    // cannot be watched.
    std::set<QByteArray> *watched(int folder)
    {
        if (!started())
            return nullptr;
        takeEvents();
        struct stat info {};
        if (::fstat(folder, &info) != 0)
            return nullptr;
        const std::pair<dev_t, ino_t> inode(info.st_dev, info.st_ino);
        const auto known = mByInode.find(inode);
        if (known != mByInode.end()) {
            Folder &found = mFolders[known->second];
            found.used = ++mUses;
            return &found.temporaries;
        }
        if (mFolders.size() >= kWatchedFolders) {
            auto oldest = mFolders.begin();
            for (auto it = mFolders.begin(); it != mFolders.end(); ++it) {
                if (it->second.used < oldest->second.used)
                    oldest = it;
            }
            ::inotify_rm_watch(mNotify, oldest->first);
            forget(oldest->first);
        }
        // Watched first, then listed: nothing made in between is missed.
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(folder);
        const int watch = ::inotify_add_watch(mNotify, path.constData(),
                                              IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR);
        if (watch < 0)
            return nullptr;
        std::vector<QByteArray> names;
        if (!folderwalk::listNames(folder, &names)) {
            ::inotify_rm_watch(mNotify, watch);
            return nullptr;
        }
        forget(watch);
        Folder &made = mFolders[watch];
        made.inode = inode;
        made.used = ++mUses;
        for (const QByteArray &candidate : names) {
            if (isSomeSaveTemporary(candidate.constData(), size_t(candidate.size())))
                made.temporaries.insert(candidate);
        }
        mByInode[inode] = watch;
        return &made.temporaries;
    }

    // Whether the watch is there for this process (a child made by fork
    // starts its own).
    bool started()
    {
        const pid_t self = ::getpid();
        if (mNotify >= 0 && mOwner == self)
            return true;
        if (mNotify >= 0)
            ::close(mNotify);
        mFolders.clear();
        mByInode.clear();
        mOwner = self;
        mNotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return mNotify >= 0;
    }

    void forget(int watch)
    {
        const auto it = mFolders.find(watch);
        if (it == mFolders.end())
            return;
        mByInode.erase(it->second.inode);
        mFolders.erase(it);
    }

    // Takes in the names made and removed in the watched folders since the
    // last save.
    void takeEvents()
    {
        alignas(struct inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t got = ::read(mNotify, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    // Events were lost: every folder is listed again.
                    for (const auto &folder : mFolders)
                        ::inotify_rm_watch(mNotify, folder.first);
                    mFolders.clear();
                    mByInode.clear();
                    continue;
                }
                if (event->mask & IN_IGNORED) {
                    forget(event->wd); // the folder is gone
                    continue;
                }
                const auto folder = mFolders.find(event->wd);
                if (folder == mFolders.end() || event->len == 0)
                    continue;
                const size_t length = std::strlen(event->name);
                if (!isSomeSaveTemporary(event->name, length))
                    continue;
                const QByteArray name(event->name, int(length));
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    folder->second.temporaries.insert(name);
                else
                    folder->second.temporaries.erase(name);
            }
        }
    }

    std::mutex mMutex;
    int mNotify = -1;
    pid_t mOwner = 0;
    quint64 mUses = 0;
    std::map<int, Folder> mFolders; // by watch
    std::map<std::pair<dev_t, ino_t>, int> mByInode;
};

} // namespace

void removeLeftoverSaveTemporaries(int folder, const QByteArray &name)
{
    Leftovers::instance().sweep(folder, name);
}

int createSaveTemporary(int folder, const QByteArray &name, mode_t mode, QByteArray *temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = saveTemporaryPrefix(name)
                                     + QByteArray::number(QRandomGenerator::global()->generate(), 16) + kTemporaryEnd;
        const int descriptor = ::openat(folder, candidate.constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (descriptor < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // Held locked until it is renamed or removed, so that no other save's
        // sweep takes it for a leftover. A sweep that took the lock first
        // removed it: then another is made.
        int locked;
        while ((locked = ::flock(descriptor, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat made {};
        struct stat named {};
        if (locked != 0
            || (::fstat(descriptor, &made) == 0
                && ::fstatat(folder, candidate.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
                && made.st_dev == named.st_dev && made.st_ino == named.st_ino)) {
            *temporary = candidate;
            return descriptor;
        }
        ::close(descriptor);
    }
    return -1;
}

bool writeWholly(int descriptor, const QByteArray &bytes, qint64 at)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = at < 0 ? ::write(descriptor, data, size_t(left))
                                       : ::pwrite(descriptor, data, size_t(left), off_t(at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
        if (at >= 0)
            at += written;
    }
    return true;
}

// ---------------------------------------------------------------------------

SaveFile::SaveFile(const QString &path) : mTarget(path) {}

SaveFile::~SaveFile()
{
    discard();
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || mFolder >= 0 || mTarget.isEmpty())
        return false;
    if (!(mode & WriteOnly) || (mode & (ReadOnly | Append | NewOnly | ExistingOnly))) {
        setErrorString(QStringLiteral("A file saved whole is opened for writing only"));
        return false;
    }
    // The file a link leads to is the one replaced.
    QFileInfo existing(mTarget);
    if (existing.isSymLink()) {
        int depth = 128;
        while (--depth && existing.isSymLink())
            existing.setFile(existing.symLinkTarget());
        if (depth == 0)
            return false;
    }
    if (existing.isDir() || (existing.exists() && !existing.isWritable()))
        return false;
    const QByteArray folderPath = QFile::encodeName(existing.absolutePath());
    mName = QFile::encodeName(existing.fileName());
    if (mName.isEmpty())
        return false;
    mFolder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
#ifdef O_PATH
    // A folder that may be written but not read still takes the save; its
    // leftovers cannot be listed then, and stay.
    if (mFolder < 0 && errno == EACCES)
        mFolder = ::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
    if (mFolder < 0)
        return false;
    struct stat old {};
    const bool replaces = ::fstatat(mFolder, mName.constData(), &old, 0) == 0;
    removeLeftoverSaveTemporaries(mFolder, mName);
    // Closed to others until it has the old file's permissions.
    const int descriptor = createSaveTemporary(mFolder, mName, replaces ? 0600 : 0666, &mTemporary);
    if (descriptor < 0) {
        discard();
        return false;
    }
    // A second descriptor holds the temporary's lock until it is renamed.
    mHold = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (mHold < 0 || (replaces && ::fchmod(descriptor, old.st_mode & 0777) != 0)
        || !QFile::open(descriptor, mode & (WriteOnly | Text | Unbuffered), AutoCloseHandle)) {
        ::close(descriptor);
        discard();
        return false;
    }
    return true;
}

void SaveFile::close()
{
    discard();
}

void SaveFile::cancelWriting()
{
    discard();
}

bool SaveFile::commit()
{
    if (!isOpen() || mFolder < 0)
        return false;
    bool done = flush() && error() == NoError && syncDescriptor(handle());
    QFile::close();
    done = done && error() == NoError
           && ::renameat(mFolder, mTemporary.constData(), mFolder, mName.constData()) == 0;
    if (done)
        mTemporary.clear();
    discard();
    return done;
}

void SaveFile::discard()
{
    if (isOpen())
        QFile::close();
    if (mFolder >= 0) {
        if (!mTemporary.isEmpty())
            ::unlinkat(mFolder, mTemporary.constData(), 0);
        ::close(mFolder);
    }
    if (mHold >= 0)
        ::close(mHold);
    mFolder = -1;
    mHold = -1;
    mTemporary.clear();
}

} // namespace jovTools
