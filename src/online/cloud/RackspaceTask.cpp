/*
 * Stores, fetches, lists, copies and deletes objects in a cloud object store over HTTPS. An
 * operation first calls authenticate(), then checks its names, builds an encoded path and goes
 * through send() or the split start and finish of a get. Both routes end in finishSent(), which
 * renews a refused token and repeats the request once. Tasks keep their own copy of the token and
 * addresses, and share a record behind a mutex so that one login serves many tasks and threads.
 * Results are status numbers: 200 is the usual success, and several failures turn into 0 when
 * there is no network.
 */
#include "online/cloud/RackspaceTask.h"

#include "online/net/jovNetworkUtils.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace vornik {

using jovTools::jovNetworkUtils;

namespace {

// Member names of the identity service's request and reply.
const char *const kCredentialsMember = "RAX-KSKEY:apiKeyCredentials";
const char *const kDefaultRegionMember = "RAX-AUTH:defaultRegion";
const char *const kStorageService = "cloudFiles";
const char *const kCdnService = "cloudFilesCDN";

// Nothing sent: a name that no address can carry.
const int kUnaddressable = 400;

// Atomic because tasks on several threads read it without taking the record's lock.
QAtomicInt sRequestTimeoutMs(3000);

// The lock guards both other fields. The account is kept here so that worker threads can log in
// without reading the application settings themselves.
struct SharedAuthentication
{
    QMutex lock;
    RackspaceConfig config;
    CloudStoreAccount account; // as the main thread read it last
};

SharedAuthentication &shared()
{
    // Never destroyed: worker threads may still use it while the program ends.
    static SharedAuthentication *record = new SharedAuthentication;
    return *record;
}

// The client belongs to the calling thread, so a request has to be finished on the thread that
// sent it.
jovTools::jovNetworkUtils *client()
{
    return jovNetworkUtils::forCurrentThread();
}

// An empty object name would leave a path that means the container, and "." or ".." would be read
// as a step of the address. The operations check this before they build a path.
bool addressable(const jovString &name)
{
    return !name.IsEmpty() && name != "." && name != "..";
}

// Looks at whole steps only: "a/../b" has one, "a..b" does not.
bool hasDotStep(const jovString &name)
{
    for (const QByteArray &step : name.toByteArray().split('/')) {
        if (step == "." || step == "..")
            return true;
    }
    return false;
}

// A container name for a path: every reserved character encoded.
jovString encodedContainer(const jovString &name)
{
    return jovString(name.toByteArray().toPercentEncoding());
}

// An object name for a path: its "/" kept, unless a "." or ".." step would
// be taken as a step of the address.
jovString encodedObject(const jovString &name)
{
    // Percent encoding leaves dots as they are, so the slashes around a dot step are encoded
    // instead. "a b/c" becomes "a%20b/c", while "a/../b" becomes "a%2F..%2Fb" and stays a single
    // step.
    return jovString(name.toByteArray().toPercentEncoding(hasDotStep(name) ? QByteArray() : QByteArray("/")));
}

// Encodes "&" and "=" as well, so a value such as "a&b" becomes "a%26b" and cannot start another
// query parameter.
jovString encodedQueryValue(const jovString &value)
{
    return jovString(value.toByteArray().toPercentEncoding());
}

jovString objectPath(const jovString &container, const jovString &object)
{
    return jovString("/") + encodedContainer(container) + "/" + encodedObject(object);
}

// Walks down nested objects by name. A step that is missing or not an object yields an undefined
// value rather than an error, and text() turns that into an empty string, so callers test only the
// end result.
QJsonValue member(const QJsonValue &value, std::initializer_list<const char *> path)
{
    QJsonValue current = value;
    for (const char *name : path)
        current = current.toObject().value(QLatin1String(name));
    return current;
}

jovString text(const QJsonValue &value)
{
    return jovString(value.toString());
}

// A page's task, its names chosen by the page: what the event's listeners do
// with them is the page's doing, also when it is delivered later.
void broadcast(const jovString &name, const ListenerEventArgs &args, bool forPage)
{
    jovTools::pageaccess::runAsPageWhen(forPage,
                                        [&] { jovTools::Broadcaster::Broadcast(name, "ALL_MODELS", args); });
}

// Events are delivered on the main thread, where the listeners live.
void broadcastFromAnyThread(const char *name, const ListenerEventArgs &args, bool forPage)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue on, so the event is delivered
    // at once on the calling thread.
    if (!app || jovNetworkUtils::onMainThread()) {
        broadcast(name, args, forPage);
        return;
    }
    // The name and arguments are copied into the queued call, because it runs after this function
    // has returned.
    const jovString event(name);
    QMetaObject::invokeMethod(
        app, [event, args, forPage] { broadcast(event, args, forPage); }, Qt::QueuedConnection);
}

} // namespace

const char *const RackspaceTask::kEventName = "RackspaceEvent";

// The account name is not required here. Clearing these three fields is therefore enough to mark a
// record as not logged in while its account stays known.
bool RackspaceConfig::isAuthenticated() const
{
    return !token.IsEmpty() && !storageUrl.IsEmpty() && !cdnUrl.IsEmpty();
}

bool CloudStoreAccount::isComplete() const
{
    return !identityHost.IsEmpty() && !userName.IsEmpty() && !apiKey.IsEmpty();
}

// On the main thread this reads the settings afresh and updates the shared copy. Other threads get
// that copy, which is empty until the main thread has been here once; an incomplete account makes
// authenticate() fail without sending a request.
CloudStoreAccount CloudStoreAccount::current()
{
    SharedAuthentication &record = shared();
    if (!jovNetworkUtils::onMainThread()) {
        QMutexLocker lock(&record.lock);
        return record.account;
    }
    CloudStoreAccount account;
    // Only the application settings: a lab's or a page's properties never
    // name the account, nor the host its key is sent to.
    account.identityHost = jovTools::programkeys::setting("cloud.identity.host");
    account.userName = jovTools::programkeys::setting("cloud.identity.user");
    account.apiKey = jovTools::programkeys::setting("cloud.identity.key");
    // Taken only after the settings are read, so worker threads wait no longer than the copy
    // takes.
    QMutexLocker lock(&record.lock);
    record.account = account;
    return account;
}

// ---------------------------------------------------------------------------

RackspaceTask::RackspaceTask(QObject *parent) : QObject(parent), mForPage(jovTools::pageaccess::inPageScope())
{
    // The result is dropped because the operations authenticate again and report it themselves.
    // With an empty shared record and a complete account, constructing a task sends the login
    // request and waits for it.
    authenticate(-1);
}

RackspaceTask::~RackspaceTask() = default;

RackspaceConfig RackspaceTask::sharedConfig()
{
    QMutexLocker lock(&shared().lock);
    return shared().config;
}

// Also clears the account name, which the failure paths below may keep. Tasks that already hold
// their own copy go on using it until the store answers 401.
void RackspaceTask::forgetSharedAuthentication()
{
    QMutexLocker lock(&shared().lock);
    shared().config = RackspaceConfig();
}

// Returns the previous timeout, so a caller can put it back afterwards.
int RackspaceTask::setRequestTimeout(int milliseconds)
{
    return sRequestTimeoutMs.fetchAndStoreRelaxed(milliseconds);
}

int RackspaceTask::requestTimeout()
{
    return sRequestTimeoutMs.loadRelaxed();
}

// Tells a refusal from a lost connection: the given status stands if the network is available,
// otherwise the result is 0.
int RackspaceTask::refusedOrOffline(int status)
{
    return client()->isNetworkAvailable() ? status : 0;
}

// Tries the task's own copy, then the shared record, and only then sends a login request. A
// negative timeout means the shared one. Returns 200, or on failure 482, or 0 when offline.
int RackspaceTask::authenticate(int timeoutMs)
{
    if (mConfig.isAuthenticated())
        return 200;
    SharedAuthentication &record = shared();
    {
        QMutexLocker lock(&record.lock);
        if (record.config.isAuthenticated()) {
            mConfig = record.config;
            return 200;
        }
    }

    // The lock is not held while the request waits: a thread that finds the
    // record empty meanwhile sends its own request.
    const CloudStoreAccount account = CloudStoreAccount::current();
    // Filled aside, so a reply that turns out incomplete does not overwrite the token or addresses
    // of the shared record.
    RackspaceConfig parsed;
    bool accountFound = false;
    if (account.isComplete()) {
        QJsonObject credentials;
        credentials.insert("username", account.userName.toQString());
        credentials.insert("apiKey", account.apiKey.toQString());
        QJsonObject auth;
        auth.insert(kCredentialsMember, credentials);
        QJsonObject request;
        request.insert("auth", auth);
        const jovString body(QJsonDocument(request).toJson(QJsonDocument::Indented));
        const jovString headers =
            jovString("Host=") + account.identityHost + ";Accept=application/json;Content-Type=application/json";

        jovString reply;
        const int status = client()->synchronousHttpRequest(
            jovTools::RT_POST, jovString("https://") + account.identityHost + "/v2.0/tokens",
            timeoutMs < 0 ? requestTimeout() : timeoutMs, headers, body, &reply);

        if (jovTools::httpSuccess(status)) {
            const QJsonValue root = QJsonDocument::fromJson(reply.toByteArray()).object();
            parsed.token = text(member(root, {"access", "token", "id"}));
            // Counts the parts needed for a usable login: the token, a storage address and a CDN
            // address.
            int found = parsed.token.IsEmpty() ? 0 : 1;
            // Services may list endpoints for several regions; only those in the user's default
            // region are taken.
            const jovString region = text(member(root, {"access", "user", kDefaultRegionMember}));
            const QJsonArray catalogue = member(root, {"access", "serviceCatalog"}).toArray();
            for (const bool storage : {true, false}) {
                for (const QJsonValue &entry : catalogue) {
                    if (text(entry.toObject().value("name")) != (storage ? kStorageService : kCdnService))
                        continue;
                    for (const QJsonValue &endpoint : entry.toObject().value("endpoints").toArray()) {
                        if (text(endpoint.toObject().value("region")) != region)
                            continue;
                        const jovString url = text(endpoint.toObject().value("publicURL"));
                        if (storage) {
                            parsed.storageUrl = url;
                            // The account is the last step of the storage address: one ending in
                            // "/v1/acct" gives "acct". The CDN requests need it to build their
                            // path.
                            parsed.account = url.AfterLast('/', true);
                            accountFound = true;
                        } else {
                            parsed.cdnUrl = url;
                        }
                        ++found;
                    }
                }
            }
            // A token and one storage endpoint without a CDN endpoint for the region stop at 2,
            // and such a reply is not stored as a login.
            if (found == 3) {
                QMutexLocker lock(&record.lock);
                record.config = parsed;
                mConfig = parsed;
                return 200;
            }
        }
    }

    {
        QMutexLocker lock(&record.lock);
        // Another thread may have succeeded meanwhile; its record stays.
        if (!record.config.isAuthenticated()) {
            record.config.token = jovString();
            record.config.storageUrl = jovString();
            record.config.cdnUrl = jovString();
            // The account name is worth keeping even though the login as a whole failed.
            if (accountFound)
                record.config.account = parsed.account;
        }
    }
    return refusedOrOffline(482);
}

// The address comes as a function of the configuration, not as finished text, because a renewed
// login may bring another storage address and the repeat must use that one. Extra headers are
// joined directly to the token header, so they are either empty or begin with ";".
int RackspaceTask::send(int type, const std::function<jovString(const RackspaceConfig &)> &url,
                         const jovString &headers, const jovString &body, jovString *reply,
                         HeaderMap *responseHeaders)
{
    const jovString token = mConfig.token;
    QNetworkReply *sent = client()->sendRequest(type, url(mConfig), requestTimeout(),
                                                jovString("X-Auth-Token=") + token + headers, body);
    return finishSent(sent, token, type, url, headers, body, reply, responseHeaders);
}

// Shared by send() and finishGetObject(). The token passed in must be the one the request was sent
// with, since it decides whether the shared record is out of date.
int RackspaceTask::finishSent(QNetworkReply *sent, const jovString &token, int type,
                              const std::function<jovString(const RackspaceConfig &)> &url,
                              const jovString &headers, const jovString &body, jovString *reply,
                              HeaderMap *responseHeaders)
{
    const int status = client()->finishRequest(sent, requestTimeout(), reply, responseHeaders);
    if (status != 401)
        return status;

    // The token was refused: forget it (unless another task, or an earlier
    // request of this one, has renewed it already), authenticate once more
    // and repeat the request once.
    {
        SharedAuthentication &record = shared();
        QMutexLocker lock(&record.lock);
        // If two tasks sent token A and the first has already renewed it to B, the second finds B
        // here and leaves it. Its authenticate() below then picks up B without another login.
        if (record.config.token == token) {
            record.config.token = jovString();
            record.config.storageUrl = jovString();
            record.config.cdnUrl = jovString();
        }
    }
    // Without this authenticate() would find the task's own copy filled and return 200 with the
    // refused token.
    mConfig = RackspaceConfig();
    const int renewed = authenticate(-1);
    if (renewed != 200)
        return renewed;
    // The address is worked out again from the new configuration. Whatever this repeat returns is
    // final, even another 401, so the renewal cannot loop.
    return client()->synchronousHttpRequest(type, url(mConfig), requestTimeout(),
                                            jovString("X-Auth-Token=") + mConfig.token + headers, body, reply,
                                            responseHeaders);
}

// ---------------------------------------------------------------------------
// objects

int RackspaceTask::putObject(const jovString &container, const jovString &object, const jovString &data,
                              Encoding encoding, HeaderMap *responseHeaders)
{
    const int auth = authenticate(-1);
    if (auth != 200)
        return auth;
    if (!addressable(container) || !addressable(object))
        return kUnaddressable;

    jovString in = data;
    jovString encoded;
    jovTools::jovCrypto::encode(in, encoded, encoding);
    const jovString path = objectPath(container, object);
    // The length is that of the encoded text, which is what travels, not that of the data passed
    // in.
    const jovString headers = jovString(";Content-Length=") + jovString::stringFromInt(encoded.Length())
                              + ";Content-Type=text/plain";
    const int status = send(
        jovTools::RT_PUT, [&path](const RackspaceConfig &c) { return c.storageUrl + path; }, headers, encoded,
        nullptr, responseHeaders);

    const bool success = jovTools::httpSuccess(status);
    // Listeners hear of a refused upload too, with "success" set to "false". The returns above,
    // for a failed login or an unusable name, come before any event.
    ListenerEventArgs args;
    args["event"] = "put";
    args["url"] = mConfig.storageUrl + path;
    args["container"] = container;
    args["object"] = object;
    args["success"] = success ? "true" : "false";
    broadcastFromAnyThread(kEventName, args, mForPage);
    if (success)
        return 200;
    if (!client()->isNetworkAvailable())
        return 0;
    broadcastFromAnyThread(kEventName, args, mForPage);
    return status;
}

// Runs both halves of a get back to back, without pipelining.
int RackspaceTask::getObject(const jovString &container, const jovString &object, jovString &data,
                              Encoding encoding, jovTools::jovOutputStream *, HeaderMap *responseHeaders)
{
    const std::unique_ptr<StartedGet> started = startGet(container, object, false);
    return finishGetObject(*started, data, encoding, responseHeaders);
}

// Sends the request and returns without waiting for the reply. The result has to go to
// finishGetObject() on the same thread, as the reply is finished through that thread's client.
std::unique_ptr<RackspaceTask::StartedGet> RackspaceTask::startGetObject(const jovString &container,
                                                                         const jovString &object)
{
    return startGet(container, object, true);
}

// Returns an object in each case, not null: a failure before sending is kept in its result, with
// sent left false, and finishGetObject() hands it on.
std::unique_ptr<RackspaceTask::StartedGet> RackspaceTask::startGet(const jovString &container,
                                                                   const jovString &object, bool pipelined)
{
    std::unique_ptr<StartedGet> started(new StartedGet);
    const int auth = authenticate(-1);
    if (auth != 200) {
        started->result = auth;
        return started;
    }
    if (!addressable(container) || !addressable(object)) {
        started->result = kUnaddressable;
        return started;
    }
    started->path = objectPath(container, object);
    // Kept with the get because another request of this task may renew mConfig before this one is
    // finished.
    started->token = mConfig.token;
    started->client = client();
    started->reply = started->client->sendRequest(jovTools::RT_GET, mConfig.storageUrl + started->path,
                                                  requestTimeout(), jovString("X-Auth-Token=") + started->token,
                                                  jovString(), pipelined);
    started->sent = true;
    return started;
}

// Finishes a started get once. Since sent is cleared first, a second call with the same object
// returns 0 and leaves the data alone.
int RackspaceTask::finishGetObject(StartedGet &started, jovString &data, Encoding encoding,
                                    HeaderMap *responseHeaders)
{
    if (!started.sent)
        return started.result;
    started.sent = false;
    started.result = 0;

    HeaderMap own;
    // A local map stands in when the caller wants no headers, because the ETag is needed below
    // either way.
    HeaderMap &headers = responseHeaders ? *responseHeaders : own;
    headers["ETag"] = jovString();
    const jovString path = started.path;
    QNetworkReply *sent = started.reply;
    // Cleared before finishing, so the destructor does not abandon a reply that has already been
    // dealt with.
    started.reply = nullptr;
    jovString reply;
    int status = finishSent(
        sent, started.token, jovTools::RT_GET, [&path](const RackspaceConfig &c) { return c.storageUrl + path; },
        jovString(), jovString(), &reply, &headers);

    if (jovTools::httpSuccess(status)) {
        // The checksum is taken over the reply as received, before decoding, and compared as
        // lower-case hex with the ETag. A missing or different ETag gives 486.
        const QByteArray md5 = QCryptographicHash::hash(reply.toByteArray(), QCryptographicHash::Md5).toHex();
        if (md5 == headers["ETag"].toByteArray()) {
            // Decoded into a separate string, so the caller's data keeps its old content when
            // decoding fails with 383.
            jovString decoded;
            if (!jovTools::jovCrypto::decode(reply, decoded, encoding))
                return 383;
            data = decoded;
            return 200;
        }
        status = 486;
    }
    return refusedOrOffline(status);
}

// Gives up a request that was started but never finished. After finishGetObject() the reply is
// null and nothing happens here.
RackspaceTask::StartedGet::~StartedGet()
{
    if (client && reply)
        client->abandonRequest(reply);
}

// Reads a JSON list from the CDN service and looks for the entry whose name equals the
// container's. Once the request has been sent, each failure is reported as 485, whatever the
// status was.
int RackspaceTask::getCdnUrlForContainer(const jovString &container, jovString &cdnUrl)
{
    const int auth = authenticate(-1);
    if (auth != 200)
        return auth;
    if (!addressable(container))
        return kUnaddressable;

    const jovString encoded = encodedContainer(container);
    jovString reply;
    const int status = send(
        jovTools::RT_GET,
        [&encoded](const RackspaceConfig &c) { return c.cdnUrl + "/v1/" + c.account + "/" + encoded + "?format=json"; },
        jovString(), jovString(), &reply);
    if (status != 200)
        return 485;

    for (const QJsonValue &entry : QJsonDocument::fromJson(reply.toByteArray()).array()) {
        const QJsonObject object = entry.toObject();
        if (text(object.value("name")) != container)
            continue;
        cdnUrl = text(object.value("cdn_uri"));
        // The address is accepted only if it begins with "http" in upper or lower case. The output
        // is written before this test, so it has meaning only when 200 is returned.
        if (cdnUrl.Left(4).ToLower() == "http")
            return 200;
    }
    return 485;
}

int RackspaceTask::deleteObject(const jovString &container, const jovString &object)
{
    const int auth = authenticate(-1);
    if (auth != 200)
        return auth;
    if (!addressable(container) || !addressable(object))
        return kUnaddressable;

    const jovString path = objectPath(container, object);
    const int status = send(
        jovTools::RT_DELETE, [&path](const RackspaceConfig &c) { return c.storageUrl + path; }, jovString(),
        jovString());
    // 204 is the store's answer to a completed delete and is turned into the usual 200. Other
    // statuses pass through, such as 404 for an object that is not there.
    return status == 204 ? 200 : status;
}

// Deletes many objects with one request whose body holds a line for each, such as "/c/a" and
// "/c/b". Names that cannot be addressed are left out without failing the call. The reply text is
// not read, so the status speaks for the request as a whole.
int RackspaceTask::deleteObjects(const jovString &container, const std::vector<jovString> &objects)
{
    const int auth = authenticate(-1);
    if (auth != 200)
        return auth;
    if (!addressable(container))
        return kUnaddressable;

    jovString body;
    for (const jovString &object : objects) {
        // A line without an object would stand for the container itself.
        if (addressable(object))
            body += objectPath(container, object) + "\n";
    }
    const jovString headers = jovString(";Content-Length=") + jovString::stringFromInt(body.Length())
                              + ";Content-Type=text/plain";
    // Sent to the storage address itself; the container appears only in the lines of the body.
    return send(
        jovTools::RT_DELETE, [](const RackspaceConfig &c) { return c.storageUrl + "?bulk-delete"; }, headers, body);
}

// The store makes the copy itself: an empty PUT to the new name carries the source path in a
// header, so the object's data does not pass through here. An empty target container means the
// source's own.
int RackspaceTask::copyObject(const jovString &sourceContainer, const jovString &sourceObject,
                               const jovString &newObject, const jovString &newContainer)
{
    const int auth = authenticate(-1);
    if (auth != 200)
        return auth;
    const jovString target = newContainer.IsEmpty() ? sourceContainer : newContainer;
    if (!addressable(sourceContainer) || !addressable(sourceObject) || !addressable(target)
        || !addressable(newObject))
        return kUnaddressable;

    const jovString path = objectPath(target, newObject);
    const jovString headers = jovString(";X-Copy-From=") + objectPath(sourceContainer, sourceObject);
    const int status = send(
        jovTools::RT_PUT, [&path](const RackspaceConfig &c) { return c.storageUrl + path; }, headers, jovString());
    return jovTools::httpSuccess(status) ? 200 : status;
}

// ---------------------------------------------------------------------------
// containers

int RackspaceTask::getContainerObjectCount(const jovString &container, int &count)
{
    // Set before the first return, so a caller that ignores the status sees 0 rather than an old
    // count.
    count = 0;
    const int auth = authenticate(-1);
    if (auth != 200)
        return auth;
    if (!addressable(container))
        return kUnaddressable;

    const jovString path = jovString("/") + encodedContainer(container);
    HeaderMap headers;
    headers["X-Container-Object-Count"] = jovString();
    const int status = send(
        jovTools::RT_HEAD, [&path](const RackspaceConfig &c) { return c.storageUrl + path; },
        ";Accept=application/json", jovString(), nullptr, &headers);
    const jovString counted = headers["X-Container-Object-Count"];
    // The count is taken only from a 204 that carries the header. The status is passed on as it
    // came, so success here is 204 and not 200.
    if (status == 204 && !counted.IsEmpty())
        count = counted.toInt();
    return status;
}

// Fetches one page of names, replacing what the list held. The store lists names after the marker,
// so passing the last name received continues from there.
int RackspaceTask::getMatchingObjects(const jovString &container, const jovString &prefix,
                                       std::vector<jovString> &names, int limit, const jovString &marker)
{
    names.clear();
    const int auth = authenticate(-1);
    if (auth != 200)
        return auth;
    if (!addressable(container))
        return kUnaddressable;

    // "ALL" stands for no prefix, so it cannot be used to find names that begin with those
    // letters.
    const jovString wanted = prefix == "ALL" ? jovString() : prefix;
    jovString query;
    // Puts "?" before the first parameter and "&" before later ones. A limit of 10 with prefix
    // "a/" gives "?limit=10&prefix=a%2F".
    auto add = [&query](const char *name, const jovString &value) {
        query += jovString(query.IsEmpty() ? "?" : "&") + name + "=" + value;
    };
    if (limit > 0)
        add("limit", jovString::stringFromInt(limit));
    if (!marker.IsEmpty())
        add("marker", encodedQueryValue(marker));
    if (!wanted.IsEmpty())
        add("prefix", encodedQueryValue(wanted));
    const jovString path = jovString("/") + encodedContainer(container) + query;

    jovString reply;
    const int status = send(
        jovTools::RT_GET, [&path](const RackspaceConfig &c) { return c.storageUrl + path; },
        ";Accept=application/json", jovString(), &reply);
    if (status > 299)
        return status;

    for (const QJsonValue &entry : QJsonDocument::fromJson(reply.toByteArray()).array()) {
        const jovString name = text(entry.toObject().value("name"));
        // Checks the prefix again on the plain name, so an entry outside it is dropped even if the
        // reply contains it.
        if (wanted.IsEmpty() || name.StartsWith(wanted))
            names.push_back(name);
    }
    return 200;
}

} // namespace vornik
