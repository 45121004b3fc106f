// The HTTP client: statuses, header text, the bodies and lengths of each
// request type, blocking requests with their time-out, TLS failures, and the
// proxy settings applied to every request.
#include "OnlineTestSupport.h"

#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovProperty.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace onlinetest;
using jovTools::jovNetworkUtils;
using jovTools::jovProperty;

namespace {

// Tests that share one client and the process-wide settings. The state is reset before and after
// each test because properties and the application proxy belong to the process, so a proxy set by
// one test would otherwise steer the requests of the next.
class NetworkClient : public ::testing::Test
{
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override { resetProcessState(); }

    // The request as the server's echo saw it.
    QJsonObject echoOf(int type, const QString &url, const jovString &headers, const jovString &body)
    {
        // Uses EXPECT because gtest's ASSERT macros need a function returning void. After a
        // failure the code carries on: text that is not JSON parses to an empty object, and the
        // caller's lookups then give empty strings.
        jovString text;
        const int status = net.synchronousHttpRequest(type, jovString(url), 3000, headers, body, &text);
        EXPECT_EQ(status, 200) << str(text);
        return QJsonDocument::fromJson(text.toByteArray()).object();
    }

    // gtest builds a new fixture for each test, so signal connections made on this client end with
    // the test that made them.
    jovNetworkUtils net;
};

TEST(NetworkStatus, SuccessIsExactlyTheTwoHundreds)
{
    // Pairs sit on both sides of each limit: 199 and 200, 299 and 300. The client itself also
    // returns 0 when no answer came and 409 for a rejected certificate, so both must count as
    // failures.
    const std::pair<int, bool> cases[] = {{0, false},  {199, false}, {200, true},  {204, true},
                                          {299, true}, {300, false}, {404, false}, {409, false}};
    for (const auto &c : cases)
        EXPECT_EQ(jovTools::httpSuccess(c.first), c.second) << c.first;
}

TEST_F(NetworkClient, HeaderTextAndBodiesReachTheServerAsWritten)
{
    // Stops here if Qt finds no usable TLS library, so that this cause is reported instead of a
    // row of failed requests.
    ASSERT_TRUE(QSslSocket::supportsSsl());
    TestServer &server = trustedServer();
    ASSERT_TRUE(server.isRunning());
    const QString echo = server.url("/echo");

    // Pieces without "=" are skipped; a value keeps every "=" after the first.
    QJsonObject seen = echoOf(jovTools::RT_GET, echo, "A=1;bad;B=x=y", "");
    // The header text splits at ";" into "A=1", "bad" and "B=x=y". The first gives A the value
    // "1", the last splits at its first "=" and gives B the value "x=y".
    QJsonObject headers = seen["headers"].toObject();
    EXPECT_EQ(seen["method"].toString(), "GET");
    EXPECT_EQ(headers["A"].toString(), "1");
    EXPECT_EQ(headers["B"].toString(), "x=y");
    EXPECT_FALSE(headers.contains("bad"));
    // A GET carries no length at all, unlike an empty POST or PUT, which must announce "0".
    EXPECT_FALSE(headers.contains("Content-Length"));

    struct Case
    {
        int type;
        const char *body;
        const char *method;
        // Kept as text because the echo returns header values as JSON strings.
        const char *contentLength; // nullptr: no such header
    };
    // The length counts UTF-8 bytes, not characters: "h\xc3\xa9llo" is five characters but six
    // bytes. An empty body still gives POST and PUT a length of 0, while DELETE gets the header
    // only when it has a body.
    const Case cases[] = {
        {jovTools::RT_POST, "", "POST", "0"},
        {jovTools::RT_PUT, "", "PUT", "0"},
        {jovTools::RT_POST, "hello", "POST", "5"},
        {jovTools::RT_PUT, "h\xc3\xa9llo", "PUT", "6"},
        {jovTools::RT_DELETE, "", "DELETE", nullptr},
        {jovTools::RT_DELETE, "gone=1", "DELETE", "6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " body \"" + c.body + "\"");
        seen = echoOf(c.type, echo, "", c.body);
        headers = seen["headers"].toObject();
        EXPECT_EQ(seen["method"].toString(), c.method);
        EXPECT_EQ(seen["body"].toString().toUtf8(), QByteArray(c.body));
        // Absence needs its own check, since a missing JSON key also reads as an empty string and
        // would look like an empty header.
        if (c.contentLength)
            EXPECT_EQ(headers["Content-Length"].toString(), c.contentLength);
        else
            EXPECT_FALSE(headers.contains("Content-Length"));
    }

    // HEAD reaches the server without a body; the status comes back.
    jovString text;
    // The answer to HEAD has no body, so the text stays empty even for 404, whereas a GET with an
    // error status fills it.
    EXPECT_EQ(net.synchronousHttpRequest(jovTools::RT_HEAD, jovString(server.url("/files/none")), 3000, "", "", &text),
              404);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(NetworkClient, BlockingRequestsReportStatusBodyAndAskedHeaders)
{
    TestServer &server = trustedServer();
    const QString file = server.serve("hello.txt", "hello world");

    jovString text;
    // The keys name the response headers the caller wants; the call fills in the values. The
    // "stale" entries prove that both are overwritten, and that a header missing from the answer
    // becomes empty.
    std::map<jovString, jovString> headers{{"Content-Type", "stale"}, {"X-Missing", "stale"}};
    EXPECT_EQ(net.synchronousHttpRequest(jovTools::RT_GET, jovString(file), 3000, "", "", &text, &headers), 200);
    EXPECT_EQ(str(text), "hello world");
    EXPECT_EQ(str(headers["Content-Type"]), "application/octet-stream");
    EXPECT_EQ(str(headers["X-Missing"]), "");

    // Qt reports these statuses as reply errors, yet the caller must still get the real code and
    // the body the server sent with it.
    for (int code : {401, 404, 503}) {
        EXPECT_EQ(net.synchronousHttpRequest(jovTools::RT_GET, jovString(server.url(QString("/status/%1").arg(code))),
                                             3000, "", "", &text),
                  code);
        EXPECT_EQ(str(text), "status " + std::to_string(code));
    }

    // Nothing listens here any more: no status at all.
    QTcpServer listener;
    // Port 0 lets the system pick a free port. It must be read before close(), after which
    // serverPort() returns 0.
    listener.listen(QHostAddress::LocalHost, 0);
    const int closedPort = listener.serverPort();
    listener.close();
    EXPECT_EQ(net.synchronousHttpRequest(jovTools::RT_GET,
                                         jovString(QString("http://127.0.0.1:%1/x").arg(closedPort)), 3000, "", ""),
              0);
}

TEST_F(NetworkClient, TimeOutsReturnZeroAndAbandonTheRequest)
{
    TestServer &server = trustedServer();

    // Type 4 (and any unknown type) sends nothing and waits the whole time-out.
    for (int type : {int(jovTools::RT_NONE), 17}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(net.synchronousHttpRequest(type, jovString(server.url("/echo")), 200, "", ""), 0);
        // The lower limit proves that the call waited instead of returning at once, with 5 ms of
        // slack for a timer that fires early. The upper limit is wide to allow for slow machines.
        EXPECT_GE(clock.elapsed(), 195);
        EXPECT_LT(clock.elapsed(), 1500);
    }

    // A server that says nothing for a while: 0 after the time-out, and the
    // request is aborted before the caller hears 0, so no late answer comes.
    std::vector<QNetworkReply::NetworkError> ended;
    // Connected after the loop above, so only the next request is recorded. The lambda writes to a
    // local vector, so no request on this client may finish after the test body ends.
    QObject::connect(&net, &QNetworkAccessManager::finished,
                     [&ended](QNetworkReply *reply) { ended.push_back(reply->error()); });
    QElapsedTimer clock;
    clock.start();
    jovString text("old");
    EXPECT_EQ(net.synchronousHttpRequest(jovTools::RT_GET, jovString(server.url("/hang/1500")), 200, "", "", &text),
              0);
    // One second lies between the 200 ms time-out and the server's 1500 ms delay, so passing means
    // the time-out ended the call, not the answer.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(text.IsEmpty());
    // Exactly one entry shows that the reply finished inside the call, as nothing runs the event
    // loop afterwards. The size is asserted first because the next line reads element 0.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], QNetworkReply::OperationCanceledError);
}

TEST_F(NetworkClient, UntrustedCertificateGives409AndItsRecordIsTakenOnce)
{
    TestServer &server = untrustedServer();
    ASSERT_TRUE(server.isRunning());
    const QString file = server.serve("secret.txt", "secret");

    jovString text("old");
    // The client produces this 409 itself: the handshake fails before any HTTP status can arrive.
    // The old text is cleared too.
    EXPECT_EQ(net.synchronousHttpRequest(jovTools::RT_GET, jovString(file), 3000, "", "", &text), 409);
    EXPECT_TRUE(text.IsEmpty());

    // This call returns without waiting, so the test must run the event loop until the reply
    // finishes, and it must delete the reply itself.
    QNetworkReply *reply = net.sendRequest(jovTools::RT_GET, jovString(file), 3000, "", "");
    ASSERT_NE(reply, nullptr);
    ASSERT_TRUE(pumpUntil([reply] { return reply->isFinished(); }));
    // The first call hands over the error text and removes the record, so the same question asked
    // again gives an empty text.
    EXPECT_FALSE(net.getSslErrors(reply).IsEmpty());
    EXPECT_TRUE(net.getSslErrors(reply).IsEmpty());
    delete reply;

    // The trusted server answers the same client normally.
    EXPECT_EQ(net.synchronousHttpRequest(jovTools::RT_GET, jovString(trustedServer().serve("open.txt", "open")), 3000,
                                         "", "", &text),
              200);
    EXPECT_EQ(str(text), "open");
}

TEST(NetworkProxy, PropertiesGiveTheProxy)
{
    struct Case
    {
        const char *what;
        std::map<std::string, std::string> properties;
        QNetworkProxy::ProxyType type;
        const char *host;
        int port;
        const char *user;
        const char *password;
    };
    // The switch accepts "true", "yes" and "T". Without a host the proxy stays off even when
    // enabled, and a user without a password is dropped, so "kim" alone leaves both fields empty.
    const Case cases[] = {
        {"disabled", {{"proxy.host", "proxy.lan"}, {"proxy.port", "3128"}}, QNetworkProxy::NoProxy, "", 0, "", ""},
        {"enabled without host", {{"proxy.enabled", "true"}, {"proxy.port", "3128"}}, QNetworkProxy::NoProxy, "", 0,
         "", ""},
        {"enabled", {{"proxy.enabled", "true"}, {"proxy.host", "proxy.lan"}, {"proxy.port", "3128"}},
         QNetworkProxy::HttpProxy, "proxy.lan", 3128, "", ""},
        {"user without password",
         {{"proxy.enabled", "yes"}, {"proxy.host", "proxy.lan"}, {"proxy.port", "8080"}, {"proxy.user", "kim"}},
         QNetworkProxy::HttpProxy, "proxy.lan", 8080, "", ""},
        {"user and password",
         {{"proxy.enabled", "T"},
          {"proxy.host", "proxy.lan"},
          {"proxy.port", "8080"},
          {"proxy.user", "kim"},
          {"proxy.password", "pw"}},
         QNetworkProxy::HttpProxy, "proxy.lan", 8080, "kim", "pw"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous row's properties; otherwise a row that leaves one out, such as the
        // host, would inherit it.
        resetProcessState();
        for (const auto &p : c.properties)
            jovProperty::setPropertyValue(jovString(p.first.c_str()), jovString(p.second.c_str()));
        QNetworkAccessManager manager;
        // Starts from a different proxy, so the rows expecting NoProxy prove that the old one is
        // removed and not just left alone.
        manager.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, "stale", 1));
        jovNetworkUtils::updateProxySettings(&manager);
        const QNetworkProxy proxy = manager.proxy();
        EXPECT_EQ(proxy.type(), c.type);
        // Host and port are compared only for an HTTP proxy; in the other rows those columns are
        // not read.
        if (c.type == QNetworkProxy::HttpProxy) {
            EXPECT_EQ(proxy.hostName(), c.host);
            EXPECT_EQ(proxy.port(), c.port);
        }
        EXPECT_EQ(proxy.user(), c.user);
        EXPECT_EQ(proxy.password(), c.password);
    }
    // This test does not use the fixture, so it must clear the last row's properties itself.
    resetProcessState();
}

TEST_F(NetworkClient, ProxyChangesReachEveryClientAndEveryRequest)
{
    TestServer &proxy = plainServer();
    ASSERT_TRUE(proxy.isRunning());
    jovNetworkUtils *shared = jovTools::jovNetUtils();

    jovProperty::setPropertyValue("proxy.enabled", "true");
    jovProperty::setPropertyValue("proxy.host", "127.0.0.1");
    jovProperty::setPropertyValue("proxy.port", jovString::stringFromInt(proxy.port()));
    // Called once all three properties are set, so the clients take over a complete address.
    jovNetworkUtils::refreshProxySettings();

    // Both clients existed before the refresh, so it must reach live objects and not only those
    // created later.
    for (QNetworkAccessManager *manager : {static_cast<QNetworkAccessManager *>(shared),
                                           static_cast<QNetworkAccessManager *>(&net)}) {
        EXPECT_EQ(manager->proxy().type(), QNetworkProxy::HttpProxy);
        EXPECT_EQ(manager->proxy().port(), proxy.port());
    }
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::HttpProxy);

    // A request for any host goes to the proxy, which sees the whole address.
    proxy.clearRequestLog();
    jovString text;
    // The ".invalid" domain never resolves, so a 200 can only come from the proxy. Plain http
    // matters as well: for https, Qt would ask the proxy for a tunnel and the full address would
    // not appear in the request line.
    EXPECT_EQ(shared->synchronousHttpRequest(jovTools::RT_PUT, "http://lab-server.invalid/data?x=1", 3000, "", "up",
                                             &text),
              200);
    const QJsonObject seen = QJsonDocument::fromJson(text.toByteArray()).object();
    EXPECT_EQ(seen["target"].toString(), "http://lab-server.invalid/data?x=1");
    EXPECT_EQ(seen["body"].toString(), "up");

    // Host and port stay set, so the switch alone must take both clients and the application back
    // to no proxy.
    jovProperty::setPropertyValue("proxy.enabled", "false");
    jovNetworkUtils::refreshProxySettings();
    EXPECT_EQ(shared->proxy().type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(net.proxy().type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
}

} // namespace
