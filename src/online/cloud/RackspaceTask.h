#pragma once
// The client of the cloud object store: it obtains a token and the account's
// storage and CDN addresses from the store's identity service, then stores,
// fetches, deletes, copies, counts and lists the objects of containers. Every
// operation is one blocking request (through the calling thread's network
// client) answered with a result code:
//
//   200  success (each operation says which statuses count as its success)
//   204  getContainerObjectCount succeeded (the status as it came)
//   383  getObject: the body matched its ETag but could not be decoded
//        (an empty object fails this way)
//   400  a container or object name that cannot be addressed ("", "." or
//        ".."); nothing was sent
//   409  TLS failed
//   482  authentication failed while the network probe finds the network
//   485  getCdnUrlForContainer: no listing, or no entry with an http address
//   486  getObject: the body does not match its ETag, with the network up
//   0    no network (the probe said so) or no status came (time-out)
//   any other: the HTTP status as received
//
// The identity service's host, the user name and the API key are settings a
// deployment fills: "cloud.identity.host", "cloud.identity.user" and
// "cloud.identity.key" come only from the application settings, never from
// properties, which labs and pages can set. Without all three no identity
// request is made. Tokens and keys are never written anywhere.
//
// One authentication serves the whole process: its result is kept in a
// shared record (under a lock), so later tasks send no identity request. A
// request answered 401 (an expired or revoked token) empties that record,
// authenticates once more and is repeated once.
//
// Container and object names and query values are percent-encoded; the "/"
// inside an object name stays unless the name holds a "." or ".." step, whose
// slashes are encoded too, so every name reaches the store as written.

#include "jovTools/files/jovCrypto.h"
#include "jovTools/text/jovString.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QNetworkReply;

namespace jovTools {
class jovNetworkUtils;
class jovOutputStream;
}

namespace vornik {

using jovTools::jovString;

// The result of an authentication.
struct RackspaceConfig
{
    jovString token;
    // The last path segment of the storage address.
    jovString account;
    // The public address of the object storage.
    jovString storageUrl;
    // The public address of the CDN management.
    jovString cdnUrl;

    // Token, storage and CDN addresses are all known (the account is not
    // examined).
    bool isAuthenticated() const;
};

// Where and as whom the identity request is made.
struct CloudStoreAccount
{
    jovString identityHost; // host, optionally ":" port
    jovString userName;
    jovString apiKey;

    bool isComplete() const;
    // On the main thread: read from the settings, and remembered for the
    // tasks of other threads. Elsewhere: what the main thread read last.
    static CloudStoreAccount current();
};

class RackspaceTask : public QObject
{
    Q_OBJECT
public:
    using Encoding = jovTools::jovCrypto::TransmissionEncoding;
    using HeaderMap = std::map<jovString, jovString>;

    // Authenticates at once (the result is not kept).
    explicit RackspaceTask(QObject *parent = nullptr);
    ~RackspaceTask() override;

    // 200 when this task, or the shared record, is authenticated or the
    // identity service accepted the account; else 482 with the network up,
    // 0 without. A negative time-out means the request time-out.
    int authenticate(int timeoutMs = -1);
    bool isAuthenticated() const { return mConfig.isAuthenticated(); }
    const RackspaceConfig &config() const { return mConfig; }
    const jovString &token() const { return mConfig.token; }

    // Stores the data encoded. Broadcasts "RackspaceEvent" (event "put",
    // url, container, object, success); a failure with the network up is
    // broadcast twice. A task made while a page scope was open (a worker's
    // task is made with the worker) is a page's: its events are broadcast
    // in a page scope, on whichever thread and however late. 200, the failing status, or 0 without network.
    int putObject(const jovString &container, const jovString &object, const jovString &data,
                  Encoding encoding = jovTools::jovCrypto::TE_NONE, HeaderMap *responseHeaders = nullptr);
    // Fetches and decodes an object whose body matches its ETag (an MD5).
    // The caller's data is left as it was unless the result is 200. The
    // stream is not written to.
    int getObject(const jovString &container, const jovString &object, jovString &data,
                  Encoding encoding = jovTools::jovCrypto::TE_NONE, jovTools::jovOutputStream *stream = nullptr,
                  HeaderMap *responseHeaders = nullptr);
    // getObject in two halves, both called on the same thread: the request
    // goes out at the start, and the finish waits for its answer (from the
    // finish on, with the request time-out) and answers as getObject does,
    // so that a caller can have the next object on its way while it handles
    // the one before; a get started so may follow the one before on its
    // connection (HTTP pipelining). A started get that is never finished is
    // given up when it is released.
    class StartedGet;
    std::unique_ptr<StartedGet> startGetObject(const jovString &container, const jovString &object);
    int finishGetObject(StartedGet &started, jovString &data, Encoding encoding = jovTools::jovCrypto::TE_NONE,
                        HeaderMap *responseHeaders = nullptr);
    // The container's CDN address (beginning "http"): 200, else 485.
    int getCdnUrlForContainer(const jovString &container, jovString &cdnUrl);
    // 204 is answered as 200.
    int deleteObject(const jovString &container, const jovString &object);
    // Deletes the named objects with one request; the status as it came.
    int deleteObjects(const jovString &container, const std::vector<jovString> &objects);
    // Copies within the source container when the new container is empty;
    // any success is 200.
    int copyObject(const jovString &sourceContainer, const jovString &sourceObject, const jovString &newObject,
                   const jovString &newContainer = jovString());
    // The count is set only on 204; the status as it came.
    int getContainerObjectCount(const jovString &container, int &count);
    // The names of a container's objects that begin with the prefix ("ALL"
    // or "" for all), at most `limit` when above 0, after the marker when it
    // is not empty; a status above 299 as it came, anything else 200 with
    // what the reply listed (nothing, on a time-out).
    int getMatchingObjects(const jovString &container, const jovString &prefix, std::vector<jovString> &names,
                           int limit = 0, const jovString &marker = jovString());

    // The shared record of the process.
    static RackspaceConfig sharedConfig();
    // Forgets the shared record (a changed account; tests).
    static void forgetSharedAuthentication();
    // The longest wait of every request, 3000 ms unless changed; returns the
    // previous value. Tests shorten it.
    static int setRequestTimeout(int milliseconds);
    static int requestTimeout();

    // The name of the event a put broadcasts.
    static const char *const kEventName;

Q_SIGNALS:
    // Declared for listeners of the task's progress; the task emits nothing.
    void logMessage(QString msg, bool append);

private:
    // One request to the store with the token; a 401 is answered by one new
    // authentication and one repeat. `url` builds the address from the
    // configuration (it may change with the new authentication).
    int send(int type, const std::function<jovString(const RackspaceConfig &)> &url, const jovString &headers,
             const jovString &body, jovString *reply = nullptr, HeaderMap *responseHeaders = nullptr);
    std::unique_ptr<StartedGet> startGet(const jovString &container, const jovString &object, bool pipelined);
    // The rest of a send whose request went out with the token.
    int finishSent(QNetworkReply *sent, const jovString &token, int type,
                   const std::function<jovString(const RackspaceConfig &)> &url, const jovString &headers,
                   const jovString &body, jovString *reply, HeaderMap *responseHeaders);
    // 482 or 0 by the network probe.
    static int refusedOrOffline(int status);

    RackspaceConfig mConfig;
    // Made while a page scope was open.
    bool mForPage = false;
};

class RackspaceTask::StartedGet
{
public:
    ~StartedGet();
    StartedGet(const StartedGet &) = delete;
    StartedGet &operator=(const StartedGet &) = delete;

private:
    friend class RackspaceTask;
    StartedGet() = default;

    // The answer when nothing was sent.
    int result = 0;
    bool sent = false;
    jovString path;  // the object's part of the address
    jovString token; // sent with the request
    jovTools::jovNetworkUtils *client = nullptr;
    QNetworkReply *reply = nullptr;
};

} // namespace vornik
