#include "jovTools/files/jovSaveFile.h"

#include "jovTools/files/jovFolderWalk.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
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

void removeLeftoverSaveTemporaries(int folder, const QByteArray &name)
{
    std::vector<QByteArray> names;
    folderwalk::listNames(folder, &names);
    for (const QByteArray &candidate : names) {
        if (!isSaveTemporaryOf(candidate, name))
            continue;
        struct stat info {};
        if (::fstatat(folder, candidate.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
            && info.st_uid == ::geteuid())
            ::unlinkat(folder, candidate.constData(), 0);
    }
}

int createSaveTemporary(int folder, const QByteArray &name, mode_t mode, QByteArray *temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = saveTemporaryPrefix(name)
                                     + QByteArray::number(QRandomGenerator::global()->generate(), 16) + kTemporaryEnd;
        const int descriptor = ::openat(folder, candidate.constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (descriptor >= 0) {
            *temporary = candidate;
            return descriptor;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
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
    if ((replaces && ::fchmod(descriptor, old.st_mode & 0777) != 0)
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
    mFolder = -1;
    mTemporary.clear();
}

} // namespace jovTools
