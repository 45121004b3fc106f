// A student's REST calls: the request the server receives, token renewal on
// 401 (once per rejected token, and not forever when it fails), time-outs
// and retries, answers that need no request (cache, local credentials, the
// default user's files), TLS errors, calls that wait for another call, and
// cancelling a page's calls.
#include "CourseTestSupport.h"

#include "jovTools/values/jovDataHolder.h"
#include "online/course/RestCall.h"
#include "online/course/Student.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace coursetest;
using namespace onlinetest;
using vornik::RestCall;
using vornik::Student;

namespace {

class CourseCallsTest : public CourseTest
{
protected:
    void SetUp() override
    {
        CourseTest::SetUp();
        ASSERT_TRUE(loginBob(page));
        bob = Student::getPrimaryStudent();
        course->clearRequests();
    }

    // Scripts answers by path on top of the users.
    void answers(const QJsonObject &byPath, const QJsonObject &more = {})
    {
        QJsonObject script = usersScript();
        script.insert("answers", byPath);
        for (auto it = more.begin(); it != more.end(); ++it)
            script.insert(it.key(), it.value());
        course->script(script);
        course->clearRequests();
    }

    // Sends a call of the page and returns its answer.
    RecordingPage::Answer call(const char *verb, const char *path, QJsonObject arguments = {}, const char *body = "")
    {
        const std::string id = "c" + std::to_string(++mCallbacks);
        arguments.insert("callbackId", QString::fromStdString(id));
        send(Student::getPrimaryStudent(), pageCall(page, verb, path, arguments, body));
        EXPECT_TRUE(pumpUntil([&] { return page.answerFor(id) != nullptr; })) << path;
        const RecordingPage::Answer *answer = page.answerFor(id);
        return answer ? *answer : RecordingPage::Answer();
    }

    RecordingPage page;
    Student *bob = nullptr;

private:
    int mCallbacks = 0;
};

QJsonObject courseAnswerJson(const RecordingPage::Answer &answer)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer.response)).object();
}

TEST_F(CourseCallsTest, CallsGoToTheServerWithTheirHeaders)
{
    struct Case
    {
        const char *verb;
        const char *method;
        const char *body;
        const char *contentType;
    };
    const std::vector<Case> cases = {
        {"GET", "GET", "", ""},
        {"post", "POST", "{\"a\": 1}", "application/json"},
        {"put", "PUT", "plain words", "text/plain"},
        {"delete", "DELETE", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.verb);
        course->clearRequests();
        QJsonObject arguments;
        if (*c.contentType)
            arguments.insert("contentType", c.contentType);
        const RecordingPage::Answer answer = call(c.verb, "/restservices/notes/1", arguments, c.body);
        EXPECT_EQ(200, answer.status);
        const QJsonObject echoed = courseAnswerJson(answer);
        EXPECT_EQ(c.method, echoed.value("method").toString().toStdString());
        EXPECT_EQ(c.body, echoed.value("body").toString().toStdString());
        EXPECT_EQ("server", answer.property("source"));
        EXPECT_EQ("/restservices/notes/1", answer.property("path"));
        EXPECT_FALSE(answer.property("restId").empty());
        EXPECT_FALSE(answer.property("timestamp").empty());

        const std::vector<ServerRequest> requests = course->requests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("application/json", requests[0].header("Accept"));
        EXPECT_EQ("application/json", requests[0].header("Type"));
        EXPECT_EQ("SC", requests[0].header("X-Folivant"));
        EXPECT_EQ("Bearer tok-1-bob", requests[0].header("Authorization"));
        if (*c.contentType) {
            EXPECT_EQ(c.contentType, requests[0].header("Content-Type"));
        }
    }

    // Without authentication (the anonymous user) no Authorization goes out.
    course->clearRequests();
    RecordingPage::Answer open;
    {
        RestCall *anonymous = pageCall(page, "get", "/restservices/open", {{"callbackId", "anon"}, {"noAuth", true}});
        Student::anonymousStudent()->makeRestCall(anonymous);
        ASSERT_TRUE(page.waitFor(page.answers.size() + 1));
        open = *page.answerFor("anon");
    }
    EXPECT_EQ(401, open.status); // the server wants a token here; no renewal for such a call
    ASSERT_EQ(1u, course->requests().size());
    EXPECT_EQ("", course->requests()[0].header("Authorization"));
    EXPECT_EQ(0, course->count("POST", "/restservices/authorize/"));

    // An unknown verb, and a path that would leave the server, send nothing.
    course->clearRequests();
    const RecordingPage::Answer patch = call("PATCH", "/restservices/notes/1");
    EXPECT_EQ(405, patch.status);
    EXPECT_EQ("Unknown verb: patch", patch.error);
    const RecordingPage::Answer away = call("get", "@elsewhere.invalid/restservices/x");
    EXPECT_EQ(405, away.status);
    EXPECT_EQ("Invalid REST path: @elsewhere.invalid/restservices/x", away.error);
    EXPECT_TRUE(course->requests().empty());

    // Context macros are replaced in the path before anything else.
    jovTools::jovDataHolder::setDataHolderValue("COURSE_ID", "bio101", "ContextMacroGroup");
    EXPECT_EQ("/restservices/courses/bio101", call("get", "/restservices/courses/COURSE_ID").property("path"));
}

TEST_F(CourseCallsTest, ARejectedTokenIsRenewedOnceForAllItsCalls)
{
    // The new token takes a moment, so that both rejections arrive first.
    answers({}, {{"authorize_delay_ms", 150}});
    course->revokeTokens();
    send(bob, pageCall(page, "get", "/restservices/a", {{"callbackId", "a"}}));
    send(bob, pageCall(page, "get", "/restservices/b", {{"callbackId", "b"}}));
    ASSERT_TRUE(page.waitFor(3));
    EXPECT_EQ(200, page.answerFor("a")->status);
    EXPECT_EQ(200, page.answerFor("b")->status);
    EXPECT_EQ(1, course->count("POST", "/restservices/authorize/"));
    EXPECT_EQ(2, course->count("GET", "/restservices/a"));
    EXPECT_EQ(2, course->count("GET", "/restservices/b"));
    EXPECT_EQ("tok-2-bob", str(bob->token));

    // A renewal that fails answers the waiting calls as they were, and later
    // calls are not held back: they authenticate afresh (here from the
    // credentials file the login wrote).
    answers({}, {{"authorize", 500}});
    course->revokeTokens();
    send(bob, pageCall(page, "get", "/restservices/a", {{"callbackId", "a2"}}));
    send(bob, pageCall(page, "get", "/restservices/b", {{"callbackId", "b2"}}));
    ASSERT_TRUE(page.waitFor(5));
    EXPECT_EQ(-1, page.answerFor("a2")->status);
    EXPECT_EQ(-1, page.answerFor("b2")->status);
    EXPECT_TRUE(bob->refreshingToken.IsEmpty());
    EXPECT_TRUE(bob->parkedCalls.isEmpty());
    const RecordingPage::Answer later = call("get", "/restservices/c");
    EXPECT_EQ(0, later.status);
    EXPECT_EQ(Student::localCredentialsMarker(), str(bob->token));

    // Without the file the later call is refused at once.
    QFile::remove(saveDir() + "/bob.cred");
    bob->removeAuthentication();
    const RecordingPage::Answer refused = call("get", "/restservices/c");
    EXPECT_EQ(500, refused.status);
    EXPECT_EQ("Primary user not authenticated: bob", refused.error);
}

TEST_F(CourseCallsTest, TimedOutCallsAreSentAgainUpToTheAttemptsAllowed)
{
    // The server answers long after the client gave up; the time-out leaves a
    // loaded machine room to deliver each attempt before it is abandoned.
    answers({{"/restservices/slow", QJsonArray{QJsonObject{{"delay_ms", 3000}}}}});
    setProperty("rest.timeout.secs", "0.5");
    struct Case
    {
        const char *what;
        const char *maxAttempts; // null: absent
        bool noRetry;
        int sent;
    };
    const std::vector<Case> cases = {
        {"three attempts", "3", false, 3},
        {"attempts absent", nullptr, false, 1},
        {"the page asks for no retry", "3", true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setProperty("rest.max.attempts", c.maxAttempts ? c.maxAttempts : "");
        course->clearRequests();
        QJsonObject arguments;
        if (c.noRetry)
            arguments.insert("noRetry", true);
        const RecordingPage::Answer answer = call("get", "/restservices/slow", arguments);
        EXPECT_EQ(478, answer.status);
        EXPECT_EQ("No response from server.", answer.error);
        // An abandoned attempt may reach the server's log a moment later.
        pumpUntil([&] { return course->count("GET", "/restservices/slow") >= c.sent; }, 2000);
        EXPECT_EQ(c.sent, course->count("GET", "/restservices/slow"));
    }
}

TEST_F(CourseCallsTest, AnswersThatNeedNoRequest)
{
    // Nothing cached and only the cache asked.
    RecordingPage::Answer cacheOnly = call("get", "/restservices/notes", {{"cacheOnly", true}});
    EXPECT_EQ(-1, cacheOnly.status);
    EXPECT_TRUE(course->requests().empty());

    // A cached answer stands in when the server fails.
    EXPECT_EQ(200, call("get", "/restservices/notes", {{"cacheResponse", true}}).status);
    answers({{"/restservices/notes", QJsonArray{QJsonObject{{"status", 500}}}}});
    RecordingPage::Answer cached = call("get", "/restservices/notes", {{"refreshResponse", true}});
    EXPECT_EQ(200, cached.status);
    EXPECT_EQ("cache", cached.property("source"));
    EXPECT_EQ("GET", courseAnswerJson(cached).value("method").toString().toStdString());
    EXPECT_EQ(1, course->count("GET", "/restservices/notes"));
    answers({});
    RecordingPage::Answer fresh = call("get", "/restservices/notes", {{"refreshResponse", true}});
    EXPECT_EQ("server", fresh.property("source"));

    // The server refuses tokens: the credentials file of the login lets the
    // student in locally; with nothing cached that gives 0, or 503 when the
    // token request was answered 503.
    for (int refusal : {500, 503}) {
        SCOPED_TRACE(refusal);
        answers({}, {{"authorize", refusal}});
        bob->removeAuthentication();
        EXPECT_EQ(refusal == 503 ? 503 : 0, call("get", "/restservices/other").status);
        EXPECT_EQ(Student::localCredentialsMarker(), str(bob->token));
        EXPECT_EQ(0, course->count("GET", "/restservices/other"));
    }
}

TEST_F(CourseCallsTest, TheDefaultUserReadsTheLabsFiles)
{
    Student::logout("all_users");
    setProperty("default.user", "true");
    ASSERT_TRUE(loginBob(page));
    Student *user = Student::getPrimaryStudent();
    ASSERT_TRUE(user->isDefaultUser());
    const QString lab = app->base() + "/labs/pond";

    writeFile(lab + "/json/modules-pond.json", "{\"questions\": 3}");
    (*app)->setCurrentLabPath(jovString(lab));

    const RecordingPage::Answer found = call("get", "/restservices/modules/pond");
    EXPECT_EQ(200, found.status);
    EXPECT_EQ("{\"questions\": 3}", found.response);
    EXPECT_EQ("default", found.property("source"));
    EXPECT_EQ(404, call("get", "/restservices/modules/lake").status);
    EXPECT_EQ(404, call("get", "/restservices/../../secret").status);
    // A user-id call of the default user completes a login as the default user.
    const RecordingPage::Answer login = call("get", "/restservices/users/ids/bob");
    EXPECT_EQ(200, login.status);
    EXPECT_EQ("{\"name\": \"default\", \"id\": 0, \"source\": \"cache\"}", login.response);
    EXPECT_TRUE(course->requests().empty());
}

TEST_F(CourseCallsTest, AnUntrustedCertificateIsAnError)
{
    setProperty("server.environment.list", serverListFor(untrustedServer().url(QString())));
    bob->token = "tok-1-bob"; // still valid: no token request first
    const RecordingPage::Answer answer = call("get", "/restservices/notes");
    EXPECT_EQ(409, answer.status);
    EXPECT_FALSE(answer.error.empty());
    EXPECT_NE(std::string::npos, answer.error.find("certificate")) << answer.error;
}

TEST_F(CourseCallsTest, CallsThatWaitForAnotherCall)
{
    answers({{"/restservices/fails", QJsonArray{QJsonObject{{"status", 500}}}}});
    for (const char *first : {"/restservices/works", "/restservices/fails"}) {
        SCOPED_TRACE(first);
        page.answers.clear();
        RestCall *awaited = pageCall(page, "get", first, {{"callbackId", "first"}});
        RestCall *waiting = pageCall(page, "get", "/restservices/second", {{"callbackId", "second"}});
        waiting->condition = awaited->id;
        send(bob, waiting);
        send(bob, awaited);
        ASSERT_TRUE(page.waitFor(1));
        pumpUntil([&] { return page.answers.size() >= 2; }, 200);
        const bool succeeded = std::string(first) == "/restservices/works";
        EXPECT_EQ(succeeded, page.answerFor("second") != nullptr);
        EXPECT_TRUE(bob->conditionalCalls.empty());
    }

    RestCall *waiting = pageCall(page, "get", "/restservices/second", {{"callbackId", "never"}});
    waiting->condition = "unknown";
    send(bob, waiting);
    EXPECT_EQ(1u, bob->conditionalCalls.size());
    bob->clearConditionalRestCalls();
    EXPECT_TRUE(bob->conditionalCalls.empty());
    EXPECT_EQ(nullptr, page.answerFor("never"));
}

TEST_F(CourseCallsTest, CancellingStopsOnlyThatPagesCalls)
{
    answers({{"/restservices/slow", QJsonArray{QJsonObject{{"delay_ms", 200}}}}});
    setProperty("rest.max.attempts", "3");
    RecordingPage other;
    send(bob, pageCall(page, "get", "/restservices/slow", {{"callbackId", "p1"}}));
    send(bob, pageCall(page, "post", "/restservices/slow", {{"callbackId", "p2"}}));
    send(bob, pageCall(other, "get", "/restservices/slow", {{"callbackId", "o1"}}));
    ASSERT_EQ(3u, bob->replies.size());

    page.answers.clear();
    bob->cancelRestCalls(&page);
    ASSERT_EQ(2u, page.answers.size());
    for (const RecordingPage::Answer &answer : page.answers) {
        EXPECT_FALSE(answer.status >= 200 && answer.status < 300);
        EXPECT_EQ(5, answer.qtCode); // the operation was cancelled
    }
    EXPECT_TRUE(other.answers.empty());
    ASSERT_TRUE(other.waitFor(1));
    EXPECT_EQ(200, other.answers[0].status);
    pumpFor(100);
    EXPECT_EQ(2u, page.answers.size());

    // A page closed while its call runs is not answered.
    auto closing = std::make_unique<RecordingPage>();
    send(bob, pageCall(*closing, "get", "/restservices/slow", {{"callbackId", "gone"}}));
    closing.reset();
    ASSERT_TRUE(pumpUntil([&] { return bob->replies.empty(); }));
}

} // namespace
