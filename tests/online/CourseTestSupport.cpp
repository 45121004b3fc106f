/*
 * Supports tests that run the application against a scripted course server. The fixture resets the
 * process state, scripts the server's users, empties its request log and only then starts the
 * application with properties leading to that server. Answers to calls are collected by a
 * recording page, which tests wait on by pumping the event loop. What the application really sent
 * is read back from the server's log. Students are released before the application is destroyed,
 * both on a restart and at the end.
 */
#include "CourseTestSupport.h"

#include "jovTools/values/jovProperty.h"
#include "online/course/CourseServices.h"
#include "online/course/RestCall.h"
#include "online/course/Student.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace coursetest {

using namespace onlinetest;

void RecordingPage::handleCallback(int status, const jovString &response, const jovString &error,
                                   const jovString &callbackId, QMap<QString, QVariant> &properties, int qtCode,
                                   const jovString &qtError)
{
    answers.push_back({status, str(response), str(error), str(callbackId), properties, qtCode, str(qtError)});
}

// The count is a total since the page was made, not a number of further answers. To wait for one
// more, pass the current size plus one, as loginBob does.
bool RecordingPage::waitFor(size_t count, int timeoutMs)
{
    return pumpUntil([this, count] { return answers.size() >= count; }, timeoutMs);
}

// Gives the earliest answer with that id, or null. The pointer refers to the stored element, not
// to a copy.
const RecordingPage::Answer *RecordingPage::answerFor(const std::string &callbackId) const
{
    for (const Answer &answer : answers) {
        if (answer.callbackId == callbackId)
            return &answer;
    }
    return nullptr;
}

// HTTP header names ignore case, so "accept" finds "Accept". A missing header and an empty one
// both give an empty string.
std::string ServerRequest::header(const char *name) const
{
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return it.value().toString().toStdString();
    }
    return std::string();
}

namespace {

// A request to the test server past any proxy; the status.
int courseControl(const QString &url, const QByteArray &verb, const QByteArray &body)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Waiting is needed only while the reply is open; a finished one would leave the loop running
    // until the 5 second timer.
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->abort();
    // The reply belongs to the local manager, so it is deleted here, before the manager goes out
    // of scope. A request that got no answer returns status 0.
    delete reply;
    return status;
}

} // namespace

// A refused script is recorded as a failure by EXPECT_EQ, but the test carries on.
void CourseServer::script(const QJsonObject &script) const
{
    EXPECT_EQ(200, courseControl(mServer.url("/course"), "PUT", QJsonDocument(script).toJson()));
}

void CourseServer::reset() const
{
    EXPECT_EQ(200, courseControl(mServer.url("/course"), "DELETE", QByteArray()));
}

void CourseServer::revokeTokens() const
{
    EXPECT_EQ(200, courseControl(mServer.url("/course/revoke"), "POST", QByteArray()));
}

std::vector<ServerRequest> CourseServer::requests() const
{
    std::vector<ServerRequest> found;
    for (const QJsonValue &value : QJsonDocument::fromJson(mServer.requestLog()).array()) {
        const QJsonObject entry = value.toObject();
        const std::string target = entry.value("target").toString().toStdString();
        // rfind with position 0 is a prefix test. It keeps the application's REST calls and drops
        // others, such as the control requests to /course.
        if (target.rfind("/restservices/", 0) != 0)
            continue;
        found.push_back({entry.value("method").toString().toStdString(), target, entry.value("headers").toObject()});
    }
    return found;
}

// Fetches the log anew on each call. The target is matched by prefix, so "/restservices/a" also
// counts "/restservices/ab" and targets with a query string.
int CourseServer::count(const std::string &method, const std::string &targetPrefix) const
{
    int n = 0;
    for (const ServerRequest &request : requests()) {
        if (request.method == method && request.target.rfind(targetPrefix, 0) == 0)
            ++n;
    }
    return n;
}

// The address goes into the JSON unescaped, so it must not contain quotes or backslashes. "h:1"
// becomes [{"id":"test","url":"h:1"}].
std::string serverListFor(const QString &address)
{
    return "[{\"id\":\"test\",\"url\":\"" + address.toStdString() + "\"}]";
}

// ---------------------------------------------------------------------------
// the fixture

void CourseTest::SetUp()
{
    resetProcessState();
    // Restarting the counter keeps call ids independent of the tests that ran before in this
    // process.
    vornik::RestCall::sIdCounter = 1;
    tls = &trustedServer();
    // A failure here leaves SetUp without a course server or application. TearDown still runs, and
    // resetting the empty app pointer does nothing.
    ASSERT_TRUE(tls->isRunning());
    course = std::make_unique<CourseServer>(*tls);
    course->reset();
    course->script(usersScript());
    // Done after the reset and the script, so that a test starts counting from an empty log.
    course->clearRequests();
    baseProperties = {
        {"server.environment.list", serverListFor(course->address())},
        {"network.check.default", QString("tcp,127.0.0.1:%1,500").arg(tls->port()).toStdString()},
    };
    startApp();
}

void CourseTest::TearDown()
{
    vornik::Student::releaseAll();
    app.reset();
    resetProcessState();
}

// Also serves to restart within a test, with extra properties for the new run.
void CourseTest::startApp(std::map<std::string, std::string> properties)
{
    vornik::Student::releaseAll();
    // The old application must be gone before the new one is built; the assignment below alone
    // would construct the new one first.
    app.reset();
    vornik::installCourseServices();
    // insert leaves existing keys alone, so a value passed by the caller wins over the base one.
    // Passing "network.check.default", for instance, replaces the probe but keeps the server list.
    for (const auto &entry : baseProperties)
        properties.insert(entry);
    app = std::make_unique<AppUnderTest>(properties);
}

// Changes the value directly and leaves baseProperties as it was, so startApp does not apply it
// again.
void CourseTest::setProperty(const char *key, const std::string &value)
{
    jovTools::jovProperty::setPropertyValue(key, jovString(value.c_str()));
}

QJsonObject CourseTest::usersScript() const
{
    return QJsonObject{{"users", QJsonObject{{"bob", QJsonObject{{"password", "pw"}, {"id", 42}}},
                                             {"alice", QJsonObject{{"password", "secret"}, {"id", 7}}}}}};
}

// Waits for one answer beyond those already there and judges the newest. Any answer counts, so no
// other call should be pending on this page.
bool CourseTest::loginBob(RecordingPage &page)
{
    const size_t before = page.answers.size();
    vornik::Student::login("bob", "pw", &page, "login");
    return page.waitFor(before + 1) && page.answers.back().status == 200;
}

vornik::RestCall *CourseTest::pageCall(RecordingPage &page, const char *method, const char *path,
                                       const QJsonObject &arguments, const char *body)
{
    return vornik::RestCall::fromPageRequest(&page, method, path, arguments, body);
}

void CourseTest::send(vornik::Student *student, vornik::RestCall *call)
{
    // A fatal assertion returns from this helper alone: the call is not sent, yet the calling test
    // continues.
    ASSERT_NE(nullptr, student);
    student->makeRestCall(call);
}

QString CourseTest::saveDir() const
{
    return vornik::VornikApp::getSaveDir().toQString();
}

} // namespace coursetest
