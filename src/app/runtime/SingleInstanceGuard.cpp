#include "app/runtime/SingleInstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace vornik {

namespace {

QString defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

} // namespace

const char *SingleInstanceGuard::applicationKey()
{
    return "__vornik-app-instance-is-running__";
}

SingleInstanceGuard::SingleInstanceGuard(const QString &key, const QString &folder)
{
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    mPath = dir + "/" + key + ".lock";
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    if (isHeld())
        return Acquired;
    QDir().mkpath(QFileInfo(mPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(mPath);
    // Only a lock whose process has gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return lock->error() == QLockFile::LockFailedError ? HeldElsewhere : Unavailable;
    mLock = std::move(lock);
    return Acquired;
}

bool SingleInstanceGuard::isHeld() const
{
    return mLock && mLock->isLocked();
}

void SingleInstanceGuard::release()
{
    if (mLock) {
        mLock->unlock();
        mLock.reset();
    }
}

} // namespace vornik
