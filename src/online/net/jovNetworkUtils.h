#pragma once
// The program's one HTTP client: an access manager that applies the proxy
// properties, sends requests of a RequestType with headers written as one
// text ("Name=value;Name=value"), runs blocking requests in a nested event
// loop with a time-out, keeps the text of TLS errors per reply, and probes
// whether the network can be reached by a method chosen through properties.
//
// The process-wide instance (jovNetUtils()) belongs to the main thread, like
// every access manager; it is released when the program quits. Code that
// runs on other threads (the cloud workers) uses forCurrentThread(): a client
// of the thread's own with the proxy and probe settings the main thread shared.

#include "jovTools/events/Listener.h"
#include "jovTools/text/jovString.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QSslError>
#include <QStringList>

#include <functional>
#include <map>

class QNetworkReply;

namespace jovTools {

// What sendRequest sends; any other value sends nothing, like RT_NONE.
enum RequestType {
    RT_GET = 0,
    RT_POST = 1,
    RT_PUT = 2,
    RT_DELETE = 3, // with the body when one is given
    RT_NONE = 4,
    RT_HEAD = 5
};

// True for the statuses 200 to 299.
bool httpSuccess(int code);
// What has arrived of the resource a reply carries, read off the reply.
// While the reply answers with an HTTP status that is not a success, what
// arrives is the server's text about the error: it is read off and dropped.
QByteArray readResourceData(QNetworkReply *reply);
// The length a reply announces for its resource; -1 when it announces none,
// or answers with an HTTP status that is not a success (the length of the
// error's text is no concern).
qint64 announcedResourceLength(const QNetworkReply *reply);

// One network probe as a probe string "method,target,time-out" reads.
struct NetworkProbe
{
    jovString method; // lower-cased
    jovString target; // as written, port included
    jovString host;   // the target before its last ":"
    int port = 80;    // after the last ":"; 80 when none
    int timeoutMs = 1000;

    static NetworkProbe parse(const jovString &probeString);
};

class jovNetworkUtils : public QNetworkAccessManager, public Listener
{
    Q_OBJECT
public:
    // Listens for "ProxySettingsChanged" and applies the proxy properties.
    jovNetworkUtils();
    ~jovNetworkUtils() override;

    // The process-wide instance, made on first use.
    static jovNetworkUtils *init();
    // Destroys the process-wide instance; the next use makes a new one.
    static void release();

    // ---- threads ----
    // The client of the calling thread. On the main thread (the application
    // object's, or any thread while there is none) it is the process-wide
    // instance. On another thread it is a client of that thread's own, made
    // on its first use and released when the thread ends, since an access
    // manager may only be used by its own thread. Such a client reads no
    // properties: it takes the proxy and probe settings that the main thread
    // shared last (before each request and probe), and it does not listen
    // for "ProxySettingsChanged".
    static jovNetworkUtils *forCurrentThread();
    // Shares the proxy and probe settings of the properties with the clients
    // of other threads. Only the main thread reads properties: elsewhere this
    // does nothing. A proxy update made on the main thread shares them too.
    static void shareSettingsWithThreads();
    static bool onMainThread();

    // ---- proxy ----
    // The proxy of the properties for the manager, or as the application-wide
    // proxy when the manager is null: an HTTP proxy when "proxy.enabled" is
    // set and "proxy.host" is not empty (with credentials only when both user
    // and password are given), else explicitly no proxy.
    static void updateProxySettings(QNetworkAccessManager *manager);
    // Applies the properties application-wide and tells every instance
    // ("ProxySettingsChanged").
    static void refreshProxySettings();
    void listen(ListenerEvent event, void *source) override;

    // ---- requests ----
    // Starts a request and returns its reply (owned by the caller), or null
    // when the type sends nothing. The time-out is not used here. A GET
    // marked `pipelined` may follow the request before it on the same
    // connection without waiting for its answer, once the server has shown
    // that it keeps connections open.
    QNetworkReply *sendRequest(int type, const jovString &url, int timeoutMs, const jovString &headers,
                               const jovString &body, bool pipelined = false);
    // Sends a request and waits for it at most timeoutMs in a nested event
    // loop. Returns the HTTP status, 409 when TLS failed (reply text empty),
    // 0 when no status came (nothing sent, no answer, time-out). The reply
    // text gets the body; each key of responseHeaders gets the value of that
    // response header. A request still running at the time-out is aborted.
    int synchronousHttpRequest(int type, const jovString &url, int timeoutMs, const jovString &headers,
                               const jovString &body, jovString *replyText = nullptr,
                               std::map<jovString, jovString> *responseHeaders = nullptr);
    // The waiting half of synchronousHttpRequest, for a reply that
    // sendRequest started earlier on this thread (null: nothing was sent):
    // waits for it at most timeoutMs from now, answers as
    // synchronousHttpRequest does and releases the reply.
    int finishRequest(QNetworkReply *reply, int timeoutMs, jovString *replyText = nullptr,
                      std::map<jovString, jovString> *responseHeaders = nullptr);
    // Gives up a reply that sendRequest started on this thread and that no
    // one will wait for: a request still running is aborted, and the reply
    // is released.
    void abandonRequest(QNetworkReply *reply);
    // The TLS error text recorded for the reply, removing the record; empty
    // when there is none.
    jovString getSslErrors(QNetworkReply *reply);

    // ---- network probe ----
    // Probes with the probe string of the properties ("network.check.proxy"
    // when the proxy is enabled, else "network.check.14911" when the proxy
    // auto-discovery conditions hold, else "network.check.default"); the
    // strings are read at this instance's first probe. In development mode
    // the line "Network check method: ..." is printed and kept in the data
    // holder "LastNetworkCheck".
    bool isNetworkAvailable();
    bool isNetworkAvailable_socket(const jovString &protocol, const jovString &host, int port, int timeoutMs);
    // A plain TCP connection with the time-out as its longest wait.
    bool isNetworkAvailable_chilkat_socket(const jovString &host, int port, int timeoutMs);
    // A GET of "http://" + host; the port is not used.
    bool isNetworkAvailable_get(const jovString &host, int port, int timeoutMs);
    // True when "ping -c 1 target" ends normally with exit code 0 in time.
    bool isNetworkAvailable_ping(const jovString &target, int timeoutMs);

    // ---- proxy auto-discovery conditions ----
    // Runs a program with arguments, waiting at most timeoutMs; false when it
    // did not finish in time, else true with its standard output.
    using CommandRunner =
        std::function<bool(const QString &program, const QStringList &arguments, int timeoutMs, QByteArray *output)>;
    // Whether this system is the one whose proxy auto-discovery hides the
    // network from the default probe; false on every other system.
    static bool foundProxyBugConditions_14911();
    // The same for a given system, with the commands run by the runner.
    static bool foundProxyBugConditions(const QString &productType, const QString &productVersion,
                                        const CommandRunner &runner);

public Q_SLOTS:
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

private:
    struct ThreadClient
    {
    };
    explicit jovNetworkUtils(ThreadClient);
    // A thread's client: takes the shared settings when they changed.
    void takeSharedSettings();

    void forgetSslErrors(QObject *reply);

    QMutex mSslErrorsLock;
    std::map<QObject *, jovString> mSslErrors;

    bool mProbeStringsRead = false;
    jovString mProbeDefault;
    jovString mProbeProxy;
    jovString mProbe14911;
    bool mProxyBugConditions = false;

    // A client of a thread other than the main thread, and the settings it
    // took from the main thread.
    bool mThreadClient = false;
    quint64 mSharedGeneration = 0;
    bool mSharedProxyEnabled = false;
    bool mSharedDevMode = false;
};

// The process-wide instance.
jovNetworkUtils *jovNetUtils();

} // namespace jovTools
