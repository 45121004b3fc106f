/*
 * Sends HTTP requests through Qt's access manager, with or without waiting for the answer, and
 * probes whether the network can be reached. One shared instance reads proxy and probe settings
 * from the program keys; another thread gets a client of its own through forCurrentThread, which
 * takes its settings from a locked copy written by the main thread. A synchronous request is a
 * plain request followed by a timed wait, after which the reply is read and released. The waits
 * run nested event loops, so other events of the thread are handled meanwhile and callers must
 * cope with being re-entered.
 */
#include "online/net/jovNetworkUtils.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSysInfo>
#include <QTcpSocket>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <mutex>

namespace jovTools {

namespace {

// The public host that the default probe strings reach.
const char *const kProbeHost = "www.google.com";

// Read and changed under sInstanceLock; init after release makes a new instance.
jovNetworkUtils *sInstance = nullptr;
QMutex sInstanceLock;

// The settings the main thread shares with the clients of other threads.
struct SharedSettings
{
    // Held for the whole copy on both sides, so a client cannot pair the proxy of one generation
    // with the probe strings of another.
    QMutex lock;
    quint64 generation = 0; // 0: nothing shared yet
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
    bool proxyEnabled = false;
    bool devMode = false;
    jovString probeDefault;
    jovString probeProxy;
    jovString probe14911;
    bool proxyBugConditions = false;
};

SharedSettings &sharedSettings()
{
    // Not deleted at exit, so a thread that is still running then can go on locking it.
    static SharedSettings *settings = new SharedSettings;
    return *settings;
}

// A switched-on proxy without a host counts as no proxy, and user and password are set only when
// both are present.
QNetworkProxy proxyFromProperties()
{
    const bool enabled = jovTools::programkeys::flag("proxy.enabled");
    const jovString host = jovTools::programkeys::text("proxy.host");

    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (enabled && !host.IsEmpty()) {
        const int port = jovTools::programkeys::whole("proxy.port");
        proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host.toQString(), quint16(port));
        const jovString user = jovTools::programkeys::text("proxy.user");
        const jovString password = jovTools::programkeys::text("proxy.password");
        if (!user.IsEmpty() && !password.IsEmpty()) {
            proxy.setUser(user.toQString());
            proxy.setPassword(password.toQString());
        }
    }
    return proxy;
}

jovString probeStringOrDefault(const char *property, const char *defaultMethod)
{
    const jovString text = jovTools::programkeys::text(property);
    if (!text.IsEmpty())
        return text;
    return jovString(defaultMethod) + "," + kProbeHost + ",1000";
}

// A whole number read from the text (blanks around it ignored); 0 when the
// text is no number.
int wholeNumber(const jovString &text)
{
    bool ok = false;
    const int value = text.toQString().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Waits for the condition's signal or the time-out in a nested event loop.
// The loop quits on any of the given (sender, signal) pairs.
class TimedWait
{
public:
    explicit TimedWait(int timeoutMs) : mTimeoutMs(timeoutMs < 0 ? 0 : timeoutMs)
    {
        mTimer.setSingleShot(true);
        // Qt's default coarse timer may be off by 5 percent.
        mTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&mTimer, &QTimer::timeout, &mLoop, [this] {
            // Only the timer sets this and nothing resets it, so one TimedWait serves one run.
            mTimedOut = true;
            mLoop.quit();
        });
    }

    template <class Sender, class Signal> void quitOn(Sender *sender, Signal signal)
    {
        // A signal that comes before the loop runs is lost, since quitting an idle loop has no
        // effect. The `done` test of run covers that gap: without it, a state already reached
        // would be waited for until the time-out.
        QObject::connect(sender, signal, &mLoop, &QEventLoop::quit);
    }

    // Runs the loop unless `done` already holds; true when the time ran out.
    bool run(const std::function<bool()> &done = {})
    {
        mTimer.start(mTimeoutMs);
        if (!done || !done())
            mLoop.exec(QEventLoop::AllEvents);
        mTimer.stop();
        return mTimedOut;
    }

private:
    int mTimeoutMs;
    bool mTimedOut = false;
    QTimer mTimer;
    QEventLoop mLoop;
};

// False when the program does not start or does not end in time; the output is then left as it
// was. The exit code is not looked at, so callers judge the text. This blocks the thread without
// handling its events.
bool runCommand(const QString &program, const QStringList &arguments, int timeoutMs, QByteArray *output)
{
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Collects the killed process, so that none is running when the QProcess is destroyed.
        process.waitForFinished(1000);
        return false;
    }
    *output = process.readAllStandardOutput();
    return true;
}

} // namespace

// Only 2xx counts: 204 is a success, 302 and 304 are not.
bool httpSuccess(int code)
{
    return code >= 200 && code <= 299;
}

namespace {

// A null reply or one without an HTTP status is no HTTP error, so its data passes through
// readResourceData.
bool answeredWithHttpError(const QNetworkReply *reply)
{
    const QVariant status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    return status.isValid() && !httpSuccess(status.toInt());
}

} // namespace

QByteArray readResourceData(QNetworkReply *reply)
{
    // Read before the status is looked at: the body of an error reply is taken out of the buffer
    // and dropped, so callers never take an error page for the resource.
    const QByteArray data = reply->readAll();
    return answeredWithHttpError(reply) ? QByteArray() : data;
}

// The length of an error reply describes its error page, so it counts as unannounced. The
// downloader thus reports the HTTP error and not a wrong size.
qint64 announcedResourceLength(const QNetworkReply *reply)
{
    if (answeredWithHttpError(reply))
        return -1;
    const QVariant header = reply->header(QNetworkRequest::ContentLengthHeader);
    return header.isValid() ? header.toLongLong() : -1;
}

NetworkProbe NetworkProbe::parse(const jovString &probeString)
{
    const QList<QByteArray> fields = probeString.toByteArray().split(',');
    NetworkProbe probe;
    probe.method = jovString(fields.value(0)).ToLower();
    probe.target = jovString(fields.value(1));
    const jovString timeoutText(fields.value(2));

    const int colon = probe.target.FindLast(':');
    probe.host = colon < 0 ? probe.target : probe.target.Left(colon);
    const jovString portText = colon < 0 ? jovString() : probe.target.Sub(colon + 1);
    probe.port = portText.IsEmpty() ? 80 : wholeNumber(portText);
    probe.timeoutMs = timeoutText.IsEmpty() ? 1000 : wholeNumber(timeoutText);
    return probe;
}

// ---------------------------------------------------------------------------
// life

jovNetworkUtils::jovNetworkUtils()
    : QNetworkAccessManager(nullptr), Listener(nullptr)
{
    // Later changes arrive through listen; the next call applies the current proxy at once. On the
    // main thread it also shares the settings, which gives the thread clients their first copy.
    registerAsListener("ProxySettingsChanged", "ALL_MODELS");
    updateProxySettings(this);
}

jovNetworkUtils::jovNetworkUtils(ThreadClient)
    : QNetworkAccessManager(nullptr), Listener(nullptr), mThreadClient(true)
{
    // Registers no listener and reads no program keys: this client lives on another thread and
    // depends on the shared copy alone.
    takeSharedSettings();
}

jovNetworkUtils::~jovNetworkUtils()
{
    // The access manager deletes the replies still running only after this
    // body, when this object is a jovNetworkUtils no more: none of them may
    // call back into it then.
    const QList<QNetworkReply *> replies = findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        disconnect(reply, nullptr, this, nullptr);
}

jovNetworkUtils *jovNetworkUtils::init()
{
    // Held while the constructor runs. The mutex is not recursive, so nothing the constructor
    // calls may come back to init or jovNetUtils, or the thread would wait for itself.
    QMutexLocker lock(&sInstanceLock);
    if (!sInstance)
        sInstance = new jovNetworkUtils();
    return sInstance;
}

void jovNetworkUtils::release()
{
    jovNetworkUtils *instance = nullptr;
    {
        // The lock covers only the swap; a destructor that led back to init would otherwise block
        // on it. A second release deletes null, which does nothing.
        QMutexLocker lock(&sInstanceLock);
        instance = sInstance;
        sInstance = nullptr;
    }
    delete instance;
}

jovNetworkUtils *jovNetUtils()
{
    return jovNetworkUtils::init();
}

// ---------------------------------------------------------------------------
// proxy

void jovNetworkUtils::updateProxySettings(QNetworkAccessManager *manager)
{
    // A manager gets a proxy of its own; null sets the application-wide default, which applies
    // where no own proxy is set.
    const QNetworkProxy proxy = proxyFromProperties();
    if (manager)
        manager->setProxy(proxy);
    else
        QNetworkProxy::setApplicationProxy(proxy);
    shareSettingsWithThreads();
}

void jovNetworkUtils::refreshProxySettings()
{
    // The client has its own proxy, which overrides the application's, so it does not notice this
    // change. The broadcast makes it update itself through listen.
    updateProxySettings(nullptr);
    Broadcaster::Broadcast("ProxySettingsChanged", "ALL_MODELS");
}

void jovNetworkUtils::listen(ListenerEvent event, void *)
{
    // Updates without broadcasting again, so the event cannot go round in circles.
    if (event.isEvent("ProxySettingsChanged"))
        updateProxySettings(this);
}

// ---------------------------------------------------------------------------
// threads

bool jovNetworkUtils::onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Before the application object exists there is no thread to compare with, and the caller
    // counts as the main thread.
    return !app || QThread::currentThread() == app->thread();
}

jovNetworkUtils *jovNetworkUtils::forCurrentThread()
{
    // An access manager may be used only in the thread it lives in, hence a separate client for
    // each worker thread. The pointer must not be handed to another thread or kept beyond the end
    // of its own.
    if (onMainThread())
        return init();
    // Deleted by the thread itself when it ends.
    static QThreadStorage<jovNetworkUtils *> clients;
    if (!clients.hasLocalData())
        clients.setLocalData(new jovNetworkUtils(ThreadClient{}));
    return clients.localData();
}

void jovNetworkUtils::shareSettingsWithThreads()
{
    // The program keys are read below, which is left to the main thread; a call from elsewhere
    // leaves the shared copy unchanged.
    if (!onMainThread())
        return;
    static std::once_flag proxyBugChecked;
    static bool proxyBugConditions = false;
    // The check may start several external commands, each with up to a second to finish, so its
    // result is kept for later shares.
    std::call_once(proxyBugChecked, [] { proxyBugConditions = foundProxyBugConditions_14911(); });

    const QNetworkProxy proxy = proxyFromProperties();
    const bool proxyEnabled = jovTools::programkeys::flag("proxy.enabled");
    const bool devMode = jovTools::programkeys::flag("dev.mode");
    const jovString probeDefault = probeStringOrDefault("network.check.default", "tcp");
    const jovString probeProxy = probeStringOrDefault("network.check.proxy", "ping");
    const jovString probe14911 = probeStringOrDefault("network.check.14911", "ping");

    SharedSettings &shared = sharedSettings();
    // Taken only after the values have been read, so other threads wait just for the assignments.
    QMutexLocker lock(&shared.lock);
    shared.proxy = proxy;
    shared.proxyEnabled = proxyEnabled;
    shared.devMode = devMode;
    shared.probeDefault = probeDefault;
    shared.probeProxy = probeProxy;
    shared.probe14911 = probe14911;
    shared.proxyBugConditions = proxyBugConditions;
    ++shared.generation;
}

// Called before each request and probe of a thread client: a changed proxy takes effect at the
// next one, with no signal crossing threads. Equal generation numbers mean that nothing has
// changed, and the copy is skipped. In a new client mProbeStringsRead is false, which forces the
// first copy whatever the number.
void jovNetworkUtils::takeSharedSettings()
{
    SharedSettings &shared = sharedSettings();
    QMutexLocker lock(&shared.lock);
    if (shared.generation == mSharedGeneration && mProbeStringsRead)
        return;
    mSharedGeneration = shared.generation;
    setProxy(shared.proxy);
    mSharedProxyEnabled = shared.proxyEnabled;
    mSharedDevMode = shared.devMode;
    // Until the main thread shares its settings, the defaults hold.
    mProbeDefault = shared.generation ? shared.probeDefault : jovString("tcp,") + kProbeHost + ",1000";
    mProbeProxy = shared.generation ? shared.probeProxy : jovString("ping,") + kProbeHost + ",1000";
    mProbe14911 = shared.generation ? shared.probe14911 : jovString("ping,") + kProbeHost + ",1000";
    mProxyBugConditions = shared.proxyBugConditions;
    mProbeStringsRead = true;
}

// ---------------------------------------------------------------------------
// requests

QNetworkReply *jovNetworkUtils::sendRequest(int type, const jovString &url, int, const jovString &headers,
                                            const jovString &body, bool pipelined)
{
    if (mThreadClient)
        takeSharedSettings();
    // Each byte of the URL becomes one character, so text beyond ASCII has to arrive
    // percent-encoded.
    QNetworkRequest request(QUrl(QString::fromLatin1(url.toByteArray()), QUrl::TolerantMode));
    if (!headers.IsEmpty()) {
        // "Accept=text/xml;X-A=b=c" sets Accept to "text/xml" and X-A to "b=c": only the first
        // equals sign separates. A value therefore cannot contain a semicolon, and a piece without
        // an equals sign is skipped.
        for (const QByteArray &piece : headers.toByteArray().split(';')) {
            const int equals = piece.indexOf('=');
            if (equals < 0)
                continue;
            request.setRawHeader(piece.left(equals), piece.mid(equals + 1));
        }
    }

    const QByteArray &data = body.toByteArray();
    const QByteArray length = QByteArray::number(data.size());
    QNetworkReply *reply = nullptr;
    switch (type) {
    case RT_GET:
        if (pipelined)
            request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
        reply = get(request);
        break;
    case RT_POST:
        request.setRawHeader("Content-Length", length);
        reply = post(request, data);
        break;
    case RT_PUT:
        request.setRawHeader("Content-Length", length);
        reply = put(request, data);
        break;
    case RT_DELETE:
        // deleteResource takes no body, so a DELETE with data goes out as a custom request.
        if (data.isEmpty()) {
            reply = deleteResource(request);
        } else {
            request.setRawHeader("Content-Length", length);
            reply = sendCustomRequest(request, "DELETE", data);
        }
        break;
    case RT_HEAD:
        reply = head(request);
        break;
    default:
        // Nothing is sent for an unknown type. Callers must expect null; finishRequest turns it
        // into 0.
        return nullptr;
    }

    // This line runs for each request, but the signal belongs to the manager: without the unique
    // connection, onSslErrors would run once more for each earlier request.
    connect(this, &QNetworkAccessManager::sslErrors, this, &jovNetworkUtils::onSslErrors, Qt::UniqueConnection);
    // A record must not outlive its reply: a later reply at the same address
    // would inherit it.
    connect(reply, &QObject::destroyed, this, &jovNetworkUtils::forgetSslErrors);
    return reply;
}

// The time-out governs only the wait in finishRequest; sendRequest accepts it without using it.
int jovNetworkUtils::synchronousHttpRequest(int type, const jovString &url, int timeoutMs, const jovString &headers,
                                            const jovString &body, jovString *replyText,
                                            std::map<jovString, jovString> *responseHeaders)
{
    return finishRequest(sendRequest(type, url, timeoutMs, headers, body), timeoutMs, replyText, responseHeaders);
}

// Takes the reply over and releases it, so the caller must not touch it afterwards. The result is
// the HTTP status, 0 when none arrived, or 409 after TLS errors. If the time runs out after the
// headers came, the status is returned with the part of the body received so far.
int jovNetworkUtils::finishRequest(QNetworkReply *reply, int timeoutMs, jovString *replyText,
                                   std::map<jovString, jovString> *responseHeaders)
{
    jovString scratch;
    jovString *text = replyText ? replyText : &scratch;
    *text = jovString();

    {
        // The block ends the wait, and with it the connections to its loop, before the reply is
        // read and abandoned.
        TimedWait wait(timeoutMs);
        if (reply)
            wait.quitOn(reply, &QNetworkReply::finished);
        wait.run([reply] { return reply && reply->isFinished(); });
    }
    if (!reply)
        return 0;

    int result = 0;
    const jovString tlsErrors = getSslErrors(reply);
    if (!tlsErrors.IsEmpty()) {
        *text = jovString();
        // TLS errors win over the reply's own status, and the text stays empty. A server may
        // answer 409 as well, so the number alone does not tell the two apart.
        result = 409;
    } else {
        result = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        *text = jovString(reply->readAll());
        if (responseHeaders) {
            // The keys are the caller's wish list: a header named there is filled in, with empty
            // text if the reply lacks it, and other headers are ignored.
            for (auto &entry : *responseHeaders)
                entry.second = jovString(reply->rawHeader(entry.first.toByteArray()));
        }
    }

    // The caller has its answer: a request still running is abandoned now,
    // so that nothing of it arrives later.
    abandonRequest(reply);
    return result;
}

void jovNetworkUtils::abandonRequest(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Cut first, so that the signals of the abort no longer reach this client. That also cuts the
    // link from destroyed to forgetSslErrors, which is why the record is removed by hand below.
    disconnect(reply, nullptr, this, nullptr);
    if (!reply->isFinished())
        reply->abort();
    forgetSslErrors(reply);
    // Released now rather than deferred: a thread that sends one request
    // after another from the same slot never returns to its event loop, so
    // deferred releases would pile up until the thread ends.
    if (reply->isFinished())
        delete reply;
    else
        reply->deleteLater();
}

// Only records the errors. They are not waived, so Qt fails the connection and finishRequest finds
// the text. A further report for the same reply replaces the earlier one.
void jovNetworkUtils::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &error : errors)
        texts << error.errorString();
    QMutexLocker lock(&mSslErrorsLock);
    mSslErrors[reply] = jovString(texts.join(", "));
}

jovString jovNetworkUtils::getSslErrors(QNetworkReply *reply)
{
    QMutexLocker lock(&mSslErrorsLock);
    auto it = mSslErrors.find(reply);
    if (it == mSslErrors.end())
        return jovString();
    const jovString text = it->second;
    // Reading uses the record up: a second call for the same reply gives empty text.
    mSslErrors.erase(it);
    return text;
}

void jovNetworkUtils::forgetSslErrors(QObject *reply)
{
    QMutexLocker lock(&mSslErrorsLock);
    // When destroyed is emitted, the reply is no more than a QObject, so the pointer serves only
    // as a key and is not followed. An unknown key is ignored.
    mSslErrors.erase(reply);
}

// ---------------------------------------------------------------------------
// network probe

bool jovNetworkUtils::isNetworkAvailable()
{
    if (mThreadClient) {
        takeSharedSettings();
    } else if (!mProbeStringsRead) {
        // The client of the main thread reads these once and keeps them, while proxy.enabled and
        // dev.mode are asked at each probe.
        mProbeDefault = probeStringOrDefault("network.check.default", "tcp");
        mProbeProxy = probeStringOrDefault("network.check.proxy", "ping");
        mProbe14911 = probeStringOrDefault("network.check.14911", "ping");
        mProxyBugConditions = foundProxyBugConditions_14911();
        mProbeStringsRead = true;
    }

    const bool proxyEnabled =
        mThreadClient ? mSharedProxyEnabled : jovTools::programkeys::flag("proxy.enabled");
    const jovString &probeString = proxyEnabled ? mProbeProxy
                                   : mProxyBugConditions                                ? mProbe14911
                                                                                        : mProbeDefault;
    const NetworkProbe probe = NetworkProbe::parse(probeString);

    QElapsedTimer clock;
    clock.start();
    // Stays false for a method that none of the branches knows.
    bool available = false;
    if (probe.method == "tcp" || probe.method == "udp")
        available = isNetworkAvailable_socket(probe.method, probe.host, probe.port, probe.timeoutMs);
    else if (probe.method == "tcp_chilkat")
        available = isNetworkAvailable_chilkat_socket(probe.host, probe.port, probe.timeoutMs);
    else if (probe.method == "get")
        available = isNetworkAvailable_get(probe.host, probe.port, probe.timeoutMs);
    else if (probe.method == "ping")
        available = isNetworkAvailable_ping(probe.target, probe.timeoutMs);
    else if (probe.method == "qt") {
        // This method sends nothing and ignores the time-out: it takes Qt's own view of the
        // network.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        available = networkAccessible() == QNetworkAccessManager::Accessible;
        QT_WARNING_POP
    }

    if (mThreadClient ? mSharedDevMode : jovTools::programkeys::flag("dev.mode")) {
        const jovString line = jovString("Network check method: ") + probe.method + ", result: "
                               + (available ? "true" : "false") + ", time(ms): "
                               + jovString::stringFromLong(long(clock.elapsed()));
        std::printf("%s\n", line.toCString());
        // Shows the line at once even when the output goes to a pipe or a file, where it would be
        // buffered.
        std::fflush(stdout);
        // The data holders belong to the main thread.
        if (!mThreadClient)
            jovTools::programkeys::setHolder("LastNetworkCheck", line);
        else if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [line] { jovTools::programkeys::setHolder("LastNetworkCheck", line); },
                Qt::QueuedConnection);
    }
    return available;
}

bool jovNetworkUtils::isNetworkAvailable_socket(const jovString &protocol, const jovString &host, int port,
                                                int timeoutMs)
{
    std::unique_ptr<QAbstractSocket> socket;
    // A UDP socket counts as connected without any packet exchanged, so "udp" shows that the name
    // resolves, not that the host answers.
    if (protocol.ToLower() == "udp")
        socket = std::make_unique<QUdpSocket>();
    else
        socket = std::make_unique<QTcpSocket>();

    TimedWait wait(timeoutMs);
    // Only a connection ends this wait early; a refused one is answered when the time is up.
    // isNetworkAvailable_chilkat_socket also listens for errors and returns sooner.
    wait.quitOn(socket.get(), &QAbstractSocket::connected);
    socket->connectToHost(host.toQString(), quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    QAbstractSocket *raw = socket.get();
    wait.run([raw] { return raw->state() == QAbstractSocket::ConnectedState; });
    // Read before the abort, which sets the state back to unconnected.
    const QAbstractSocket::SocketState state = socket->state();
    socket->abort();
    return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::BoundState;
}

bool jovNetworkUtils::isNetworkAvailable_chilkat_socket(const jovString &host, int port, int timeoutMs)
{
    QTcpSocket socket;
    TimedWait wait(timeoutMs);
    wait.quitOn(&socket, &QAbstractSocket::connected);
    wait.quitOn(&socket, &QAbstractSocket::errorOccurred);
    socket.connectToHost(host.toQString(), quint16(port));
    wait.run([&socket] {
        // Unconnected after connectToHost means that the attempt has already failed, so there is
        // nothing to wait for.
        return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
    });
    if (socket.state() != QAbstractSocket::ConnectedState) {
        socket.abort();
        return false;
    }
    // Closes in an orderly way with up to 500 ms for it; the abort then drops what is left.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(500);
    socket.abort();
    return true;
}

bool jovNetworkUtils::isNetworkAvailable_get(const jovString &host, int, int timeoutMs)
{
    // The port is not used: the address is built from the host alone. What counts is a byte of
    // body, not the status, so a 404 page means available and an answer without a body does not.
    QNetworkReply *reply = get(QNetworkRequest(QUrl(QString("http://") + host.toQString())));
    bool available = false;
    {
        TimedWait wait(timeoutMs);
        wait.quitOn(reply, &QNetworkReply::readyRead);
        wait.run([reply] { return reply->bytesAvailable() > 0; });
        // Asked again, because the loop also ends at the time-out.
        available = reply->bytesAvailable() > 0;
    }
    // Released at once: an unfinished probe is abandoned.
    disconnect(reply, nullptr, this, nullptr);
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    return available;
}

bool jovNetworkUtils::isNetworkAvailable_ping(const jovString &target, int timeoutMs)
{
    QProcess process;
    TimedWait wait(timeoutMs);
    wait.quitOn(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    wait.quitOn(&process, &QProcess::errorOccurred);
    process.start("ping", {"-c", "1", target.toQString()}, QIODevice::ReadOnly);
    // If ping cannot be started, the process is not running and the wait ends early; its error is
    // then no longer UnknownError, and the result is false.
    const bool timedOut = wait.run([&process] { return process.state() == QProcess::NotRunning; });

    // Only a ping that ended by itself, in time and with exit code 0, found
    // the host.
    const bool available = !timedOut && process.state() == QProcess::NotRunning
                           && process.error() == QProcess::UnknownError
                           && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Disconnected before the kill, so that the end of the killed process signals nothing to the
    // loop.
    process.disconnect();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
    process.close();
    return available;
}

// ---------------------------------------------------------------------------
// proxy auto-discovery conditions

bool jovNetworkUtils::foundProxyBugConditions_14911()
{
    // Supplies this machine's system and the real command runner; the check takes them as
    // parameters and so works with any other values too.
    return foundProxyBugConditions(QSysInfo::productType(), QSysInfo::productVersion(), &runCommand);
}

// True when macOS 10.12 has at least one active network service with proxy auto-discovery switched
// on; isNetworkAvailable then uses the "network.check.14911" probe unless a proxy is enabled.
// Other systems return before any command is started, and a failed service listing counts as not
// found.
bool jovNetworkUtils::foundProxyBugConditions(const QString &productType, const QString &productVersion,
                                              const CommandRunner &runner)
{
    if (productType.toLower() != QLatin1String("macos") || productVersion != QLatin1String("10.12"))
        return false;

    QByteArray services;
    if (!runner("networksetup", {"-listnetworkserviceorder"}, 1000, &services))
        return false;

    bool found = false;
    for (const QString &line : QString::fromLocal8Bit(services).split('\n')) {
        if (!line.contains(QLatin1String("Hardware Port:")))
            continue;
        // From "(Hardware Port: Wi-Fi, Device: en0)" the text after the last blank is "en0)", cut
        // to "en0" at the bracket.
        QString device = line.mid(line.lastIndexOf(' ') + 1);
        if (device.contains(')'))
            device = device.left(device.indexOf(')'));
        // In the same line the text after the first ": " is "Wi-Fi, Device: en0)", cut to "Wi-Fi"
        // at the comma. The discovery query wants this name, ifconfig the device.
        QString portName = line.contains(QLatin1String(": ")) ? line.mid(line.indexOf(QLatin1String(": ")) + 2) : line;
        if (portName.contains(','))
            portName = portName.left(portName.indexOf(','));
        // A service without a device ends in "Device: )", which leaves an empty name that ifconfig
        // could not look up.
        if (device.isEmpty() || device == QLatin1String("awdl0"))
            continue;

        QByteArray interface;
        // Asked first, so that an inactive interface costs one command instead of two.
        if (!runner("ifconfig", {device}, 1000, &interface) || !interface.contains("status: active"))
            continue;
        QByteArray discovery;
        // The match is case-sensitive: an answer ending in "On" counts, one ending in "Off" does
        // not.
        if (runner("networksetup", {"-getproxyautodiscovery", portName}, 1000, &discovery)
            && discovery.contains("On"))
            found = true;
    }
    return found;
}

} // namespace jovTools
