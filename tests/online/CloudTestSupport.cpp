/*
 * Gives a test its own account on the test server's cloud store and captures what the process
 * prints. The environment first clears the process-wide client state, then registers a random user
 * over HTTP and points the client's settings at the server. Its helpers talk to the server through
 * one blocking request function that runs a nested event loop. Teardown lets the workers end
 * before the shared state is cleared again. The output capture redirects the file descriptors and
 * the Qt message handler, both of which belong to the whole process.
 */
#include "CloudTestSupport.h"

#include "online/cloud/RackspaceTask.h"
#include "online/cloud/RackspaceWorker.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace onlinetest {

namespace {

// Id128 yields 32 hex digits without braces or dashes, so a prefix of it is still plain hex.
QString randomHex()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// Port 0 lets the system pick a free port. Closing the listener leaves a number that was free a
// moment ago, so a connection to it should be refused.
int closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 9;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

bool pumpWithDeletionsUntil(const std::function<bool()> &condition, int timeoutMs)
{
    // A running event loop, unlike processEvents, also carries out the
    // deletions asked for from other threads, in the order they were asked.
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // time-out of 0. After that it is polled about every 5 ms.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// When the server is not running the constructor stops early: ready() stays false and no account
// is set. Tests must therefore check ready() first.
CloudEnvironment::CloudEnvironment() : mServer(trustedServer())
{
    mManager.setProxy(QNetworkProxy::NoProxy);
    resetProcessState();
    vornik::RackspaceTask::forgetSharedAuthentication();
    vornik::RackspaceWorker::clearErrorList();
    // The returned value is kept so that the destructor can hand it back to the same setter.
    mTimeout = vornik::RackspaceTask::setRequestTimeout(3000);
    mClosedPort = closedPort();
    if (!mServer.isRunning())
        return;
    mUser = "user-" + randomHex().left(8);
    mKey = randomHex();
    mReady = setup(QJsonObject{{"reset", true}, {"user", mUser}, {"key", mKey}});
    setAccount(QString("127.0.0.1:%1").arg(mServer.port()), mUser, mKey);
    setNetworkUp(true);
    // Comes last so that the log a test reads does not begin with requests from the setup above.
    clearRequests();
}

// Blocks for up to 5 seconds while other events of this thread are still delivered. Without an
// HTTP answer the status attribute is empty and the result is 0, which callers comparing with 200
// treat as failure.
int CloudEnvironment::control(const QString &path, const QByteArray &method, const QByteArray &body,
                              QByteArray *answer) const
{
    QNetworkRequest request{QUrl(mServer.url(path))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = mManager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished will not signal again, and the loop would then sit until
    // the timer fires.
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answer)
        *answer = reply->readAll();
    // The body has to be read before this, since abort closes the reply. After a time-out it also
    // ends the transfer still running.
    reply->abort();
    delete reply;
    return status;
}

void CloudEnvironment::clearRequests() const
{
    control("/log", "DELETE", QByteArray());
}

// Workers go first, because one still running could record errors or use the shared authentication
// after they were cleared. The pump carries out their pending deletions; if some remain after its
// default 5 seconds, the cleanup goes on regardless.
CloudEnvironment::~CloudEnvironment()
{
    vornik::RackspaceWorker::waitForThreadsToFinish(10);
    pumpWithDeletionsUntil([] { return vornik::RackspaceWorker::existingWorkers() == 0; });
    vornik::RackspaceWorker::clearErrorList();
    vornik::RackspaceTask::forgetSharedAuthentication();
    vornik::RackspaceTask::setRequestTimeout(mTimeout);
    resetProcessState();
}

bool CloudEnvironment::setup(const QJsonObject &setup) const
{
    return control("/cloud/setup", "POST", QJsonDocument(setup).toJson(QJsonDocument::Compact)) == 200;
}

// Container "a" with {"x": "text"} is posted as {"containers": {"a": {"x": "text"}}}.
bool CloudEnvironment::addObjects(const QString &container, const QJsonObject &objects) const
{
    return setup(QJsonObject{{"containers", QJsonObject{{container, objects}}}});
}

bool CloudEnvironment::addFault(const QJsonObject &fault) const
{
    return setup(QJsonObject{{"faults", QJsonArray{fault}}});
}

// A failed request or a body that is not a JSON object gives an empty object, the same as an empty
// store.
QJsonObject CloudEnvironment::objects() const
{
    QByteArray body;
    control("/cloud/objects", "GET", QByteArray(), &body);
    return QJsonDocument::fromJson(body).object();
}

QJsonArray CloudEnvironment::requests() const
{
    QByteArray body;
    control("/log", "GET", QByteArray(), &body);
    return QJsonDocument::fromJson(body).array();
}

// The method is compared with case, and the pattern may match anywhere in the target, so anchor it
// with ^ to test a prefix. The order of the log is kept.
QJsonArray CloudEnvironment::requests(const QString &method, const QString &targetPattern) const
{
    const QRegularExpression pattern(targetPattern);
    QJsonArray found;
    for (const QJsonValue &entry : requests()) {
        const QJsonObject request = entry.toObject();
        if ((method.isEmpty() || request["method"].toString() == method)
            && pattern.match(request["target"].toString()).hasMatch())
            found.append(request);
    }
    return found;
}

// Both cases probe the local host; they differ in the port and in the last number, 2000 for up and
// 40 for down.
void CloudEnvironment::setNetworkUp(bool up) const
{
    const QString probe = up ? QString("tcp,127.0.0.1:%1,2000").arg(mServer.port())
                             : QString("tcp,127.0.0.1:%1,40").arg(mClosedPort);
    jovTools::jovProperty::setPropertyValue("network.check.default", jovString(probe));
    // The probe strings are read once per client.
    jovTools::jovNetworkUtils::release();
    jovTools::jovNetworkUtils::shareSettingsWithThreads();
}

void CloudEnvironment::setAccount(const QString &host, const QString &user, const QString &key) const
{
    jovTools::jovDataHolder::setDataHolderValue("cloud.identity.host", jovString(host), "appsettings");
    jovTools::jovDataHolder::setDataHolderValue("cloud.identity.user", jovString(user), "appsettings");
    jovTools::jovDataHolder::setDataHolderValue("cloud.identity.key", jovString(key), "appsettings");
}

// ---------------------------------------------------------------------------

namespace {

// Qt calls the message handler on whichever thread logs, so the buffer is touched under this lock.
QMutex sCapturedLock;
QByteArray sCapturedMessages;
QtMessageHandler sPreviousHandler = nullptr;

// Keeps the bare text, one message per line, without type or category. Nothing is passed on to the
// previous handler.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&sCapturedLock);
    sCapturedMessages += message.toUtf8() + '\n';
}

} // namespace

// Use one capture at a time: the descriptors, the message buffer and the remembered handler are
// shared by the process. Flushing first sends text buffered earlier to the real output, not into
// the capture file.
OutputCapture::OutputCapture()
{
    std::fflush(stdout);
    std::fflush(stderr);
    mPath = QDir::tempPath() + "/vornik-cloud-capture-" + randomHex() + ".txt";
    const int fd = ::open(QFile::encodeName(mPath).constData(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    // If the file cannot be opened, mSavedOut stays -1 and finish() skips the restore; Qt messages
    // are captured all the same.
    if (fd >= 0) {
        mSavedOut = ::dup(1);
        mSavedErr = ::dup(2);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::close(fd);
    }
    {
        QMutexLocker lock(&sCapturedLock);
        sCapturedMessages.clear();
    }
    sPreviousHandler = qInstallMessageHandler(&captureMessage);
}

OutputCapture::~OutputCapture()
{
    finish();
}

// The first call restores everything and stores the text; later calls, including the destructor's,
// return that text.
QByteArray OutputCapture::finish()
{
    if (mFinished)
        return mText;
    mFinished = true;
    qInstallMessageHandler(sPreviousHandler);
    // Must happen while the descriptors still point at the file, or buffered text would reach the
    // real output and be missing from the result.
    std::fflush(stdout);
    std::fflush(stderr);
    if (mSavedOut >= 0) {
        ::dup2(mSavedOut, 1);
        ::dup2(mSavedErr, 2);
        ::close(mSavedOut);
        ::close(mSavedErr);
    }
    QFile file(mPath);
    if (file.open(QIODevice::ReadOnly))
        mText = file.readAll();
    file.remove();
    QMutexLocker lock(&sCapturedLock);
    // Qt messages are appended after the file's text, so the result does not show how the two were
    // interleaved in time.
    mText += sCapturedMessages;
    return mText;
}

} // namespace onlinetest
