/*
 * Lets one running copy hold a lock file and later copies reach it over a local socket. acquire
 * must have succeeded before listenForLaterStarts opens the socket. In the exchange, the later
 * start sends one request line; the holder answers it, runs its callback and ends the connection.
 */
#include "app/runtime/SingleInstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace vornik {

namespace {

// What a later start sends, and what the holder answers.
const char kShowRequest[] = "show\n";
const char kShowAnswer[] = "shown\n";

QString defaultFolder()
{
    // This location does not depend on the application name set in Qt, so the lock is found at the
    // same path whatever name is set at the time.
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
    // Does not wait. LockFailedError means another holder has the file; other errors, such as a
    // folder that cannot be written, say nothing about a second instance.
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
    // The socket goes before the lock. Once the lock is free a new holder may open its own socket
    // at the same path, which a later close here could remove.
    if (mServer) {
        mServer->close();
        mServer.reset();
    }
    if (mLock) {
        mLock->unlock();
        mLock.reset();
    }
}

QString SingleInstanceGuard::socketPath() const
{
    QString path = mPath;
    // Swaps the ending: "dir/key.lock" gives "dir/key.socket".
    path.chop(int(qstrlen(".lock")));
    return path + ".socket";
}

bool SingleInstanceGuard::listenForLaterStarts(std::function<void()> onAsked)
{
    if (!isHeld())
        return false;
    if (mServer)
        mServer->close();
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a holder that has gone: this guard holds the lock now.
    QLocalServer::removeServer(socketPath());
    if (!server->listen(socketPath()))
        return false;
    QLocalServer *listening = server.get();
    QObject::connect(listening, &QLocalServer::newConnection, listening, [listening, onAsked] {
        while (QLocalSocket *socket = listening->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, onAsked] {
                // Only the one request is understood; anything else ends the talk.
                const QByteArray request(kShowRequest);
                const QByteArray arrived = socket->peek(request.size());
                // peek leaves the bytes in place, so a request that arrives in pieces is tested
                // whole each time: "sh" waits for more, while "sx" falls through and the
                // connection is closed.
                if (arrived.size() < request.size() && request.startsWith(arrived))
                    return; // the rest is on its way
                if (socket->read(request.size()) == request) {
                    socket->write(kShowAnswer);
                    // Sent before the callback runs, so the asker, which waits only for a limited
                    // time, is not held up by it.
                    socket->flush();
                    if (onAsked)
                        onAsked();
                }
                socket->disconnectFromServer();
            });
        }
    });
    mServer = std::move(server);
    return true;
}

bool SingleInstanceGuard::askHolderToShowItself(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // The answer may also come in pieces. The loop ends when it is complete, or when a wait runs
    // out or the connection closes, and then the test below fails.
    while (answer.size() < int(qstrlen(kShowAnswer)) && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.startsWith(kShowAnswer);
}

} // namespace vornik
