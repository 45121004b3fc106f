#include "jovTools/files/jovSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace jovTools {

bool commitSaveFile(QSaveFile &file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
#ifdef Q_OS_UNIX
    // On the disk before it takes the target's name. A file system that
    // cannot sync (EINVAL, EROFS) is no failure of the save.
    const int descriptor = file.handle();
    if (descriptor >= 0 && ::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
        file.cancelWriting();
        return false;
    }
#endif
    return file.commit();
}

namespace {

// Six letters as QSaveFile draws them, not a word a person would write.
bool isRandomCopyTail(const QString &tail)
{
    if (tail.size() != 6)
        return false;
    int upper = 0;
    for (const QChar c : tail) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            ++upper;
        else if (!(c.unicode() >= 'a' && c.unicode() <= 'z'))
            return false;
    }
    const bool oneCase = upper == 0 || upper == 6;
    const bool capitalized = upper == 1 && tail.at(0).isUpper();
    return !oneCase && !capitalized;
}

} // namespace

void removeLeftoverSaveCopies(const QString &path)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + QLatin1Char('.');
    if (target.fileName().isEmpty())
        return;
    const QDir folder = target.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix) || !isRandomCopyTail(name.mid(prefix.size())))
            continue;
        const QString copy = folder.filePath(name);
#ifdef Q_OS_UNIX
        struct stat info {};
        if (::lstat(QFile::encodeName(copy).constData(), &info) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
#else
        if (QFileInfo(copy).isSymLink())
            continue;
#endif
        QFile::remove(copy);
    }
}

} // namespace jovTools
