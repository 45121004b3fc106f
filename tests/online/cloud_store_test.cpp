// The cloud store client against the test server's store: one shared
// authentication, its failures, objects with every encoding and awkward
// names, the checks of a fetched object, the events of a put, deleting,
// copying, counting, listing, CDN addresses, renewing a refused token, and
// secrets that never reach the console.
#include "CloudTestSupport.h"

#include "online/cloud/RackspaceTask.h"
#include "online/cloud/RackspaceWorker.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/files/jovStringOutputStream.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace onlinetest;
using vornik::RackspaceConfig;
using vornik::RackspaceTask;
using jovTools::jovCrypto;

namespace {

// Gives each test its own cloud environment. When that is not ready, the assertion in SetUp keeps
// the test body from running.
class CloudStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<CloudEnvironment>();
        ASSERT_TRUE(env->ready());
    }
    void TearDown() override { env.reset(); }

    QString storage(const QString &path = QString()) const { return env->server().url("/v1/AUTH_test" + path); }
    // Counts token requests since the log was last cleared, so a test clears the log before the
    // step it measures.
    int identityRequests() const { return env->requests("POST", "^/v2\\.0/tokens$").size(); }

    std::unique_ptr<CloudEnvironment> env;
};

// The first task asks the identity service once and fills a shared record; later tasks read that
// record.
TEST_F(CloudStore, OneAuthenticationServesEveryTask)
{
    RackspaceTask first;
    ASSERT_TRUE(first.isAuthenticated());
    EXPECT_EQ(first.config().account, "AUTH_test");
    EXPECT_EQ(first.config().storageUrl.toQString(), storage());
    EXPECT_EQ(first.config().cdnUrl.toQString(), env->server().url("/cdn"));
    EXPECT_FALSE(first.token().IsEmpty());

    const QJsonArray identity = env->requests("POST", "^/v2\\.0/tokens$");
    ASSERT_EQ(identity.size(), 1);
    const QJsonObject headers = identity[0].toObject()["headers"].toObject();
    EXPECT_EQ(headers["Host"].toString(), QString("127.0.0.1:%1").arg(env->server().port()));
    EXPECT_EQ(headers["Accept"].toString(), "application/json");
    EXPECT_EQ(headers["Content-Type"].toString(), "application/json");

    // With the log emptied, both a new task and an explicit authenticate() must succeed without
    // one request, which shows that they are served from the shared record.
    env->clearRequests();
    RackspaceTask second;
    EXPECT_TRUE(second.isAuthenticated());
    EXPECT_EQ(second.token(), first.token());
    EXPECT_EQ(second.authenticate(), 200);
    EXPECT_EQ(env->requests().size(), 0);
}

// Once a renewal fails, nothing of the old authentication may be used again except the account
// name. The table then goes through the ways an authentication can fail.
TEST_F(CloudStore, FailedAuthenticationEmptiesTheSharedRecordButKeepsTheAccount)
{
    {
        RackspaceTask task;
        ASSERT_TRUE(task.isAuthenticated());
    }
    // A token refused while the account has changed: the one new attempt
    // fails, and the record keeps only the account.
    ASSERT_TRUE(env->setup(QJsonObject{{"revoke", true}, {"key", "changed"}}));
    env->clearRequests();
    {
        // The shared record is still filled, so making the task costs no identity request. Its
        // token is then refused, the single renewal uses the outdated key, and 482 comes back.
        RackspaceTask task;
        int count = -1;
        EXPECT_EQ(task.getContainerObjectCount("box", count), 482);
        EXPECT_EQ(identityRequests(), 1);
    }
    // Restores the key, so that each row below fails for its own reason and not for this one.
    ASSERT_TRUE(env->setup(QJsonObject{{"key", env->key()}}));

    // status is what authenticate() and an operation both return: 482 with a network, 0 without
    // one. identityRequests counts the requests of a single attempt.
    struct Case
    {
        const char *name;
        QJsonObject setup;
        bool networkUp;
        bool withKey;
        bool keyAsProperty;
        int status;
        int identityRequests;
    };
    // The rows run in order and later ones set back what earlier ones changed: the third returns
    // to one storage endpoint, the fifth to the region TEST. The 503 of the last row is set for
    // three times, one for each attempt made in the loop.
    const Case cases[] = {
        {"two storage endpoints in the region", {{"storage_endpoints", 2}}, true, true, false, 482, 1},
        {"two storage endpoints, no network", {{"storage_endpoints", 2}}, false, true, false, 0, 1},
        {"no CDN endpoint in the region", {{"storage_endpoints", 1}, {"cdn_endpoints", 0}}, true, true, false, 482, 1},
        {"no storage endpoint in the region", {{"cdn_endpoints", 1}, {"region", "NORTH"}, {"storage_endpoints", 0}},
         true, true, false, 482, 1},
        {"no key", {{"region", "TEST"}, {"storage_endpoints", 1}}, true, false, false, 482, 0},
        {"no key, no network", {}, false, false, false, 0, 0},
        {"the key among the properties only", {}, true, false, true, 482, 0},
        {"the identity service unavailable",
         {{"faults", QJsonArray{QJsonObject{{"target", "tokens"}, {"status", 503}, {"times", 3}}}}},
         true, true, false, 482, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(env->setup(c.setup));
        env->setNetworkUp(c.networkUp);
        env->setAccount(QString("127.0.0.1:%1").arg(env->server().port()), env->user(),
                        c.withKey ? env->key() : QString());
        // A key that is only a property must count as no key at all: this row expects 482 with no
        // identity request.
        if (c.keyAsProperty)
            jovTools::jovProperty::setPropertyValue("cloud.identity.key", jovString(env->key()));
        env->clearRequests();

        RackspaceTask task;
        EXPECT_FALSE(task.isAuthenticated());
        EXPECT_EQ(task.authenticate(), c.status);
        // Every operation tries again and answers the same.
        std::vector<jovString> names{"stale"};
        // The list starts with a stale name, so an empty one afterwards shows that a failure
        // clears it.
        EXPECT_EQ(task.getMatchingObjects("box", "ALL", names), c.status);
        EXPECT_TRUE(names.empty());
        // The attempts are the constructor, authenticate() and the listing. A row with one request
        // per attempt must therefore show three, and a row without a key none.
        EXPECT_EQ(identityRequests(), 3 * c.identityRequests);
        // Without a token the store itself must not be asked.
        EXPECT_EQ(env->requests("", "^/v1/").size(), 0);

        // The account was learned by the successful task at the start of the test and has to
        // survive every failing row.
        const RackspaceConfig shared = RackspaceTask::sharedConfig();
        EXPECT_TRUE(shared.token.IsEmpty());
        EXPECT_TRUE(shared.storageUrl.IsEmpty());
        EXPECT_TRUE(shared.cdnUrl.IsEmpty());
        EXPECT_EQ(shared.account, "AUTH_test");
        // Emptied so that the key does not carry over into the next row.
        jovTools::jovProperty::setPropertyValue("cloud.identity.key", "");
    }

    // With everything right again, the next task is authenticated.
    ASSERT_TRUE(env->setup(QJsonObject{{"region", "TEST"}, {"storage_endpoints", 1}, {"cdn_endpoints", 1}}));
    env->setNetworkUp(true);
    env->setAccount(QString("127.0.0.1:%1").arg(env->server().port()), env->user(), env->key());
    RackspaceTask task;
    EXPECT_TRUE(task.isAuthenticated());
}

// Account data must come from the stored settings. Properties with the same names can be set by
// others, so on their own they must have no effect.
TEST_F(CloudStore, TheKeyComesFromTheStoredSettings)
{
    // As the program starts: the repository's properties, then the user's
    // enciphered settings, which load only what the properties declare.
    auto loadProperties = [] {
        std::unique_ptr<jovTools::jovXMLElement> root(
            jovTools::jovXMLElement::createFromFile(VORNIK_SOURCE_DIR "/labs/jovProps.xml", false, false));
        // A failed assertion leaves only the lambda: the failure is recorded, but the test goes
        // on.
        ASSERT_TRUE(root);
        jovTools::jovProperty::loadProperties(root.get());
    };
    jovTools::jovDataHolder::clearAllDataHolders();
    loadProperties();
    jovTools::ApplicationSettings::setValue("cloud.identity.key", jovString(env->key()));
    // The file is read back raw to show that the key is not in it as plain text.
    const QByteArray stored = readFile(jovTools::ApplicationSettings::getApplicationSettingsFilePath().toQString());
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(env->key().toUtf8()));

    // Forgets the key held in memory, so that from here it can come only from the file. The
    // declarations must be loaded again before the settings.
    jovTools::jovDataHolder::clearAllDataHolders();
    loadProperties();
    jovTools::ApplicationSettings::loadApplicationSettings();
    env->setNetworkUp(true);
    const jovString host(QString("127.0.0.1:%1").arg(env->server().port()));

    // A lab or a page sets properties: they never name the identity host or
    // the user, so the key goes nowhere they choose.
    jovTools::jovProperty::setPropertyValue("cloud.identity.host", host);
    jovTools::jovProperty::setPropertyValue("cloud.identity.user", jovString(env->user()));
    env->clearRequests();
    {
        // The property has just been set, yet the account in use still shows no host, and the task
        // below sends no identity request.
        EXPECT_EQ(str(vornik::CloudStoreAccount::current().identityHost), "");
        RackspaceTask task;
        EXPECT_FALSE(task.isAuthenticated());
        EXPECT_EQ(identityRequests(), 0);
    }

    // The same two values, now given as settings, complete the account, and one identity request
    // is enough.
    jovTools::ApplicationSettings::setValue("cloud.identity.host", host);
    jovTools::ApplicationSettings::setValue("cloud.identity.user", jovString(env->user()));
    EXPECT_EQ(str(vornik::CloudStoreAccount::current().apiKey), env->key().toStdString());
    RackspaceTask task;
    EXPECT_TRUE(task.isAuthenticated());
    EXPECT_EQ(identityRequests(), 1);
}

// Each name is used with each encoding, and the server's own view of its objects is compared, not
// just what the client reads back.
TEST_F(CloudStore, ObjectsKeepTheirNamesAndEncodings)
{
    const jovString data("h\xc3\xa9llo w\xc3\xb6rld & more");
    struct Encoding
    {
        jovCrypto::TransmissionEncoding kind;
        QString stored;
    };
    // The second member is the text the server should hold, which is the encoded form and not the
    // original data.
    const Encoding encodings[] = {
        {jovCrypto::TE_NONE, QString::fromUtf8("h\xc3\xa9llo w\xc3\xb6rld & more")},
        {jovCrypto::TE_BASE64, QString::fromLatin1(data.toByteArray().toBase64())},
        {jovCrypto::TE_URL, QString::fromLatin1(data.toByteArray().toPercentEncoding())},
    };
    // Each of these would go astray if put into an address as it is: the question mark would begin
    // a query naming the bulk delete, the dots would climb out of the container, and %41 would
    // turn into the letter A.
    const char *names[] = {"plain.txt", "dir/sub/file.txt", "a b?bulk-delete#x", "../up", "up/../../x",
                           "%41&b=c", "\xc3\xbcn\xc3\xaf"};

    RackspaceTask task;
    ASSERT_TRUE(task.isAuthenticated());
    for (const Encoding &encoding : encodings) {
        for (const char *name : names) {
            SCOPED_TRACE(std::string(name) + " encoding " + std::to_string(encoding.kind));
            const jovString object(name);
            EXPECT_EQ(task.putObject("box one", object, data, encoding.kind), 200);
            EXPECT_EQ(env->objects()["box one"].toObject()[QString::fromUtf8(name)].toString(), encoding.stored);
            jovString back;
            EXPECT_EQ(task.getObject("box one", object, back, encoding.kind), 200);
            EXPECT_EQ(back, data);
        }
    }
    // No name reached another object or container.
    EXPECT_EQ(env->objects().keys(), QStringList{"box one"});
    // The encodings overwrite one another under the same names, so 21 puts leave 7 objects.
    EXPECT_EQ(env->objects()["box one"].toObject().size(), int(sizeof(names) / sizeof(names[0])));

    // An empty object is stored, and fetching it fails its decoding.
    EXPECT_EQ(task.putObject("box one", "empty", "", jovCrypto::TE_BASE64), 200);
    EXPECT_TRUE(env->objects()["box one"].toObject().contains("empty"));
    jovString kept("kept");
    // The failed fetch returns 383 and leaves the caller's text as it was.
    EXPECT_EQ(task.getObject("box one", "empty", kept, jovCrypto::TE_NONE), 383);
    EXPECT_EQ(kept, "kept");

    // Names no address can carry are not sent.
    env->clearRequests();
    // An empty name or a dot segment would change which resource the address means. Such names get
    // 400 before anything is sent, as an object and as a container alike.
    for (const char *name : {"", ".", ".."}) {
        EXPECT_EQ(task.putObject("box one", name, data), 400) << name;
        EXPECT_EQ(task.deleteObject("box one", name), 400) << name;
        EXPECT_EQ(task.putObject(name, "x", data), 400) << name;
    }
    EXPECT_EQ(env->requests().size(), 0);
}

// A body whose checksum differs from its ETag is rejected like any failed request, and the
// caller's text changes only on 200.
TEST_F(CloudStore, AFetchedObjectMustMatchItsChecksum)
{
    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"doc", "contents"}}));
    struct Case
    {
        const char *name;
        QJsonObject fault;
        const char *object;
        bool networkUp;
        int status;
    };
    // The same failure gives its own status with a network and 0 without one. The last row fetches
    // the object the faults were aimed at, so it passes only if those faults have been used up.
    const Case cases[] = {
        {"wrong ETag", {{"target", "/box/doc$"}, {"etag", "wrong"}}, "doc", true, 486},
        {"wrong ETag, no network", {{"target", "/box/doc$"}, {"etag", "wrong"}}, "doc", false, 0},
        {"missing object", {}, "missing", true, 404},
        {"missing object, no network", {}, "missing", false, 0},
        {"store unavailable", {{"target", "/box/doc$"}, {"status", 503}}, "doc", true, 503},
        {"whole", {}, "doc", true, 200},
    };
    RackspaceTask task;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.fault.isEmpty()) {
            ASSERT_TRUE(env->addFault(c.fault));
        }
        env->setNetworkUp(c.networkUp);
        jovString data("before");
        RackspaceTask::HeaderMap headers;
        EXPECT_EQ(task.getObject("box", c.object, data, jovCrypto::TE_NONE, nullptr, &headers), c.status);
        EXPECT_EQ(data, c.status == 200 ? "contents" : "before");
        // Expected in every row: the headers are handed over for failed fetches too.
        EXPECT_TRUE(headers.count("ETag"));
    }
}

// A put announces its outcome. When it fails with the network up, the event comes twice; with the
// network down it comes once.
TEST_F(CloudStore, APutIsAnnouncedAndAFailureTwice)
{
    struct Case
    {
        const char *name;
        int fault; // 0: none
        bool networkUp;
        int status;
        size_t events;
        const char *success;
    };
    const Case cases[] = {
        {"stored", 0, true, 200, 1, "true"},
        {"refused", 503, true, 503, 2, "false"},
        {"refused, no network", 503, false, 0, 1, "false"},
    };
    RackspaceTask task;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault) {
            ASSERT_TRUE(env->addFault(QJsonObject{{"method", "PUT"}, {"status", c.fault}}));
        }
        env->setNetworkUp(c.networkUp);
        // Made anew for each row, so the count covers only this put.
        EventRecorder events({RackspaceTask::kEventName});
        EXPECT_EQ(task.putObject("box", "dir/note", "text"), c.status);
        const auto seen = events.named(RackspaceTask::kEventName);
        ASSERT_EQ(seen.size(), c.events);
        // Both events of a refused put must carry the same arguments, including the full address
        // and "false".
        for (const auto &event : seen) {
            EXPECT_EQ(event.args.at("event"), "put");
            EXPECT_EQ(event.args.at("container"), "box");
            EXPECT_EQ(event.args.at("object"), "dir/note");
            EXPECT_EQ(event.args.at("url"), storage("/box/dir/note").toStdString());
            EXPECT_EQ(event.args.at("success"), c.success);
        }
    }
}

TEST_F(CloudStore, DeletingCopyingAndCounting)
{
    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"dir/x y", "4"}, {"keep", "5"}}));
    RackspaceTask task;

    EXPECT_EQ(task.deleteObject("box", "a"), 200);
    EXPECT_EQ(task.deleteObject("box", "a"), 404);

    env->clearRequests();
    // The empty name is left out of the request, and the missing object does not turn the result
    // into a failure.
    EXPECT_EQ(task.deleteObjects("box", {"b", "dir/x y", "missing", ""}), 200);
    const QJsonArray bulk = env->requests("DELETE", "^/v1/AUTH_test\\?bulk-delete$");
    ASSERT_EQ(bulk.size(), 1);
    EXPECT_EQ(bulk[0].toObject()["headers"].toObject()["Content-Type"].toString(), "text/plain");
    // Only the length is compared. The three lines take 7, 15 and 13 bytes, 35 together; an
    // unencoded space would give 33.
    EXPECT_EQ(bulk[0].toObject()["length"].toInt(), int(QByteArray("/box/b\n/box/dir/x%20y\n/box/missing\n").size()));

    // Without a fourth argument the copy stays in the same container; the next call names another
    // one.
    EXPECT_EQ(task.copyObject("box", "c", "c copy"), 200);
    EXPECT_EQ(task.copyObject("box", "c", "c elsewhere", "other"), 200);
    EXPECT_EQ(task.copyObject("box", "gone", "never"), 404);
    const QJsonObject objects = env->objects();
    // Three of the five objects were deleted above and one copy was added. The copy of a missing
    // source must leave nothing behind.
    EXPECT_EQ(objects["box"].toObject().keys(), (QStringList{"c", "c copy", "keep"}));
    EXPECT_EQ(objects["other"].toObject()["c elsewhere"].toString(), "3");
    // A copy is a PUT on the new name with an empty body; the source travels in a header.
    const QJsonArray copies = env->requests("PUT", "^/v1/AUTH_test/box/c%20copy$");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].toObject()["headers"].toObject()["X-Copy-From"].toString(), "/box/c");
    EXPECT_EQ(copies[0].toObject()["headers"].toObject()["Content-Length"].toString(), "0");

    struct Case
    {
        const char *name;
        const char *container;
        int fault; // the status answered instead of the store's 204
        int status;
        int count;
    };
    // The three counted objects are those left by the steps above. Only a 204 is read as carrying
    // a count; a 200 is returned as it came, with the count 0.
    const Case cases[] = {
        {"counted", "box", 0, 204, 3},
        {"answered 200", "box", 200, 200, 0},
        {"missing container", "nothing", 0, 404, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault) {
            ASSERT_TRUE(env->addFault(QJsonObject{{"method", "HEAD"}, {"status", c.fault}}));
        }
        // Starts at -1 to show that the call writes 0 even when it finds no count.
        int count = -1;
        EXPECT_EQ(task.getContainerObjectCount(c.container, count), c.status);
        EXPECT_EQ(count, c.count);
    }
}

// The query parameters must come in a fixed order, limit, marker, prefix, and those without a
// value are left out.
TEST_F(CloudStore, ListingsAskInOneOrder)
{
    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"a1", ""}, {"a2", ""}, {"a&b", ""}, {"b1", ""}, {"ALLx", ""}}));
    struct Case
    {
        const char *prefix;
        int limit;
        const char *marker;
        const char *target;
        std::vector<std::string> names;
    };
    // "ALL" and an empty prefix both list everything; the object ALLx is there because sending ALL
    // as a prefix would return it alone. A marker is exclusive: after a1 with a limit of 1 comes
    // a2. The ampersand in a marker is encoded, or it would start another parameter.
    const Case cases[] = {
        {"ALL", 0, "", "/box", {"ALLx", "a&b", "a1", "a2", "b1"}},
        {"", 2, "", "/box?limit=2", {"ALLx", "a&b"}},
        {"a", 1, "a1", "/box?limit=1&marker=a1&prefix=a", {"a2"}},
        {"a", 0, "a&b", "/box?marker=a%26b&prefix=a", {"a1", "a2"}},
        {"b", 5, "", "/box?limit=5&prefix=b", {"b1"}},
    };
    RackspaceTask task;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        env->clearRequests();
        std::vector<jovString> names{"stale"};
        EXPECT_EQ(task.getMatchingObjects("box", c.prefix, names, c.limit, c.marker), 200);
        std::vector<std::string> got;
        for (const jovString &name : names)
            got.push_back(str(name));
        EXPECT_EQ(got, c.names);
        const QJsonArray seen = env->requests("GET", "^/v1/");
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].toObject()["target"].toString(), "/v1/AUTH_test" + QString(c.target));
        EXPECT_EQ(seen[0].toObject()["headers"].toObject()["Accept"].toString(), "application/json");
    }

    std::vector<jovString> names{"stale"};
    EXPECT_EQ(task.getMatchingObjects("nothing", "ALL", names), 404);
    EXPECT_TRUE(names.empty());

    // A listing that does not come in time lists nothing.
    RackspaceTask::setRequestTimeout(300);
    // The answer is held back for 1500 ms, well beyond the 300 ms just set as the timeout.
    ASSERT_TRUE(env->addFault(QJsonObject{{"method", "GET"}, {"target", "^/v1/AUTH_test/box"}, {"delay_ms", 1500}}));
    names = {"stale"};
    // The status is still 200, so the status alone does not tell a listing that timed out from an
    // empty container.
    EXPECT_EQ(task.getMatchingObjects("box", "ALL", names), 200);
    EXPECT_TRUE(names.empty());
}

// The scheme is compared without regard to case, the container name with regard to it.
TEST_F(CloudStore, TheCdnAddressIsTheFirstHttpEntryOfTheContainer)
{
    struct Case
    {
        const char *name;
        QJsonArray entries;
        int fault;
        int status;
        const char *address;
    };
    // In the third row the call fails with 485 and yet hands back the ftp address it found, so
    // callers must go by the status. When no entry names the container, or the listing is refused,
    // the address stays as it was.
    const Case cases[] = {
        {"http entry after another", {QJsonArray{"box", "ftp://cdn/box"}, QJsonArray{"box", "http://cdn/box"}}, 0, 200,
         "http://cdn/box"},
        {"capital scheme", {QJsonArray{"other", "http://cdn/other"}, QJsonArray{"box", "HTTPS://cdn/box"}}, 0, 200,
         "HTTPS://cdn/box"},
        {"no http entry", {QJsonArray{"box", "ftp://cdn/box"}}, 0, 485, "ftp://cdn/box"},
        {"other containers only", {QJsonArray{"Box", "http://cdn/Box"}}, 0, 485, "unchanged"},
        {"listing refused", {QJsonArray{"box", "http://cdn/box"}}, 503, 485, "unchanged"},
    };
    RackspaceTask task;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(env->setup(QJsonObject{{"cdn", c.entries}}));
        if (c.fault) {
            ASSERT_TRUE(env->addFault(QJsonObject{{"target", "^/cdn/"}, {"status", c.fault}}));
        }
        env->clearRequests();
        jovString address("unchanged");
        EXPECT_EQ(task.getCdnUrlForContainer("box", address), c.status);
        EXPECT_EQ(address, c.address);
        const QJsonArray seen = env->requests("GET", "^/cdn/");
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].toObject()["target"].toString(), "/cdn/v1/AUTH_test/box?format=json");
    }
}

// The token is revoked at the server while the task still holds it, so the first request is bound
// to be refused.
TEST_F(CloudStore, ARefusedTokenIsRenewedOnceAndTheRequestRepeated)
{
    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"doc", "contents"}}));
    RackspaceTask task;
    const jovString oldToken = task.token();
    ASSERT_TRUE(env->setup(QJsonObject{{"revoke", true}}));
    env->clearRequests();

    jovString data;
    // Three requests are behind this call: the refused GET, one for a new token and the GET
    // repeated with it.
    EXPECT_EQ(task.getObject("box", "doc", data), 200);
    EXPECT_EQ(data, "contents");
    EXPECT_EQ(identityRequests(), 1);
    EXPECT_EQ(env->requests("GET", "/box/doc$").size(), 2);
    EXPECT_NE(task.token(), oldToken);
    // The new token must also reach the shared record, or the next task would start with the
    // revoked one.
    EXPECT_EQ(RackspaceTask::sharedConfig().token, task.token());

    // A task made afterwards takes the renewed token without asking the
    // identity service again.
    env->clearRequests();
    RackspaceTask other;
    EXPECT_EQ(other.token(), task.token());
    EXPECT_EQ(identityRequests(), 0);

    // A request refused whatever the token is repeated once, not more.
    ASSERT_TRUE(env->addFault(QJsonObject{{"target", "/box/doc$"}, {"status", 401}, {"times", 2}}));
    EXPECT_EQ(task.getObject("box", "doc", data), 401);
    // The log was last cleared before the other task was made, and that task sent no identity
    // request, so this one belongs to the fetch.
    EXPECT_EQ(identityRequests(), 1);
    EXPECT_EQ(env->requests("GET", "/box/doc$").size(), 2);
}

// Goes through a refused login, a put, a renewal, a failed fetch and a threaded download, then
// searches everything printed or logged for the key, the user and both tokens.
TEST_F(CloudStore, SecretsNeverReachTheConsoleOrALog)
{
    ASSERT_TRUE(env->addObjects("box", QJsonObject{{"m_2024_01_1", "one"}, {"m_2024_01_2", "two"}}));
    jovTools::jovProperty::setPropertyValue("dev.mode", "true");
    env->setNetworkUp(true);
    QTemporaryDir folder;
    jovString downloadLog;
    std::vector<jovString> tokens;

    OutputCapture capture;
    {
        // The wrong key contains the right one, so a leak from the refused attempt would be found
        // by the same search.
        env->setAccount(QString("127.0.0.1:%1").arg(env->server().port()), env->user(), "wrong" + env->key());
        RackspaceTask refused;
        env->setAccount(QString("127.0.0.1:%1").arg(env->server().port()), env->user(), env->key());
        RackspaceTask task;
        tokens.push_back(task.token());
        task.putObject("box", "note", "text");
        env->setup(QJsonObject{{"revoke", true}});
        jovString data;
        // The object does not exist, but the revoked token is noticed first and renewed; the token
        // stored next is therefore a second one to search for.
        task.getObject("box", "missing", data);
        tokens.push_back(task.token());
        task.getObject("box", "note", data);

        // The stream writes into downloadLog, which is declared outside this block so that it can
        // be examined after the worker has ended.
        auto *stream = new jovTools::jovStringOutputStream(&downloadLog, false);
        auto *worker = new vornik::RackspaceWorker();
        worker->configureForObjectDownload("box", "m", 1, "", jovString(folder.path()), "", "", stream, true);
        worker->startInNewThread();
        vornik::RackspaceWorker::waitForThreadsToFinish(10);
        // Gives the event loop a moment after the threads have ended, so that output still queued
        // falls within the capture.
        pumpFor(50);
    }
    // The capture ends before the checks, because a failing check prints the secret itself.
    const QByteArray output = capture.finish();

    // These two lines show that the log and the capture really hold output; otherwise the searches
    // below would pass on empty text.
    EXPECT_TRUE(downloadLog.Contains("All worker threads finished."));
    EXPECT_TRUE(output.contains("Network check method"));
    std::vector<QByteArray> secrets{env->key().toUtf8(), env->user().toUtf8()};
    for (const jovString &token : tokens) {
        // An empty token is contained in any text, so the search would report a leak that isn't
        // one.
        ASSERT_FALSE(token.IsEmpty());
        secrets.push_back(token.toByteArray());
    }
    for (const QByteArray &secret : secrets) {
        EXPECT_FALSE(output.contains(secret)) << secret.constData();
        EXPECT_FALSE(downloadLog.toByteArray().contains(secret)) << secret.constData();
    }
}

} // namespace
