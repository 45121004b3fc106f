/*
 * Gives tests a bounded wait on the Qt event loop, whole-file reading and writing, and a chain of
 * nested folders. The helpers share no state and assert nothing. Failure comes back as false or an
 * empty value, which the caller has to check.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

bool pumpUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

QString fixturePath(const QString &relative)
{
    return QStringLiteral(VORNIK_TEST_FIXTURES_DIR "/") + relative;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QString makeDeepFolder(const QString &top, int depth)
{
    if (!QDir().mkpath(top))
        return QString();
    int folder = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QString path = top;
    for (int level = 0; level < depth && folder >= 0; ++level) {
        ::mkdirat(folder, "d", 0755);
        // The result of mkdirat is not looked at: a "d" that already exists is accepted, and one
        // that could not be made shows here as a negative descriptor, which ends the loop. The
        // relative name keeps each call clear of the path length limit.
        const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
        path += QStringLiteral("/d");
    }
    if (folder < 0)
        return QString();
    ::close(folder);
    return path;
}

} // namespace testsupport
