// Students: login against the course server (token request, user id),
// the table and its lookups, the local credentials file and the offline
// login it allows, the default user, token lifetimes, and logging out a
// student that still has work under way.
#include "CourseTestSupport.h"

#include "jovTools/values/jovProperty.h"
#include "online/course/RestCall.h"
#include "online/course/Student.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace coursetest;
using namespace onlinetest;
using vornik::RestCall;
using vornik::Student;

namespace {

// An address on which nothing answers: the server is "stopped".
QString stoppedServerAddress()
{
    // Port 0 lets the system pick a free port. The listener closes when the function returns, so a
    // connection to that port is then refused.
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost, 0);
    return QString("https://127.0.0.1:%1").arg(listener.serverPort());
}

// Lets a test switch between a reachable and an unreachable server by changing a property, and
// wraps a login into one call that returns its answer.
class CourseLoginTest : public CourseTest
{
protected:
    // The test server itself keeps running; only the configured address changes, which is why
    // startServer() can simply point back to it.
    void stopServer() { setProperty("server.environment.list", serverListFor(stoppedServerAddress())); }
    void startServer() { setProperty("server.environment.list", serverListFor(course->address())); }

    // Logs a name in and returns its answer.
    RecordingPage::Answer login(const char *name, const char *password)
    {
        // The page lives only for this call, so the answer is returned by value. If none arrives,
        // the failure is reported and an empty answer returned, as front() on an empty vector is
        // undefined.
        RecordingPage page;
        Student::login(name, password, &page, "cb");
        EXPECT_TRUE(page.waitFor(1)) << name;
        return page.answers.empty() ? RecordingPage::Answer() : page.answers.front();
    }
};

// Follows one login through its two requests, first the token and then the user id, and then looks
// the new student up in the table.
TEST_F(CourseLoginTest, ALoginGetsATokenAndTheUserIdFromTheServer)
{
    RecordingPage page;
    // The capital letter is deliberate: the token request below carries "bob", while the path of
    // the id request keeps "Bob" as typed.
    Student::login("Bob", "pw", &page, "cb1");
    ASSERT_TRUE(page.waitFor(1));
    const RecordingPage::Answer &answer = page.answers.front();
    EXPECT_EQ(200, answer.status);
    EXPECT_EQ("{\"name\": \"bob\", \"id\": 42, \"source\": \"server\"}", answer.response);
    EXPECT_EQ("cb1", answer.callbackId);
    EXPECT_EQ("/restservices/users/ids/Bob", answer.property("path"));
    EXPECT_EQ("server", answer.property("source"));

    const std::vector<ServerRequest> requests = course->requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/restservices/authorize/", requests[0].target);
    // Basic authentication is the Base64 form of name:password, here of "bob:pw".
    EXPECT_EQ("Basic " + QByteArray("bob:pw").toBase64().toStdString(), requests[0].header("Authorization"));
    EXPECT_EQ("application/json", requests[0].header("Accept"));
    EXPECT_EQ("application/json", requests[0].header("Content-Type"));
    EXPECT_EQ("GET", requests[1].method);
    EXPECT_EQ("/restservices/users/ids/Bob", requests[1].target);
    EXPECT_EQ("application/json", requests[1].header("Accept"));
    EXPECT_EQ("application/json", requests[1].header("Type"));
    EXPECT_EQ("SC", requests[1].header("X-Folivant"));
    // The token from the first answer authorizes the second request, so the order of the two is
    // fixed.
    EXPECT_EQ("Bearer tok-1-bob", requests[1].header("Authorization"));

    // The table: stored lower-case, found by name in any case, logged out
    // only by the stored name.
    Student *bob = Student::getStudentWithName("BOB");
    ASSERT_NE(nullptr, bob);
    EXPECT_EQ("bob", str(bob->name));
    EXPECT_EQ("42", str(bob->userId));
    EXPECT_EQ(bob, Student::getPrimaryStudent());
    // primary_user_name, and primary_user_id below, are keywords that stand for the first student,
    // not names or ids to search for.
    EXPECT_EQ(bob, Student::getStudentWithName("primary_user_name"));
    EXPECT_EQ(bob, Student::getStudentWithId("42"));
    EXPECT_EQ(bob, Student::getStudentWithId("primary_user_id"));
    EXPECT_EQ(nullptr, Student::getStudentWithId("43"));
    EXPECT_FALSE(Student::logout("Bob"));
    EXPECT_TRUE(Student::logout("bob"));
    EXPECT_EQ(nullptr, Student::getPrimaryStudent());
    // With the table already empty there is nobody to log out, so even all_users gives false.
    EXPECT_FALSE(Student::logout("all_users"));
}

// An online login writes the file; the student is then logged out and the server made unreachable,
// so that a second login can succeed through the file alone.
TEST_F(CourseLoginTest, TheCredentialsFileLetsTheSameUserInWithoutTheServer)
{
    ASSERT_EQ(200, login("bob", "pw").status);
    const QString credentials = saveDir() + "/bob.cred";
    const QByteArray file = readFile(credentials);
    ASSERT_FALSE(file.isEmpty());
    // A salted verifier and the id: neither the password nor the token.
    EXPECT_FALSE(file.contains("pw\"")) << file.toStdString();
    EXPECT_FALSE(file.contains("tok-")) << file.toStdString();
    // The id is stored because the offline login must still answer with "id": 42.
    EXPECT_TRUE(file.contains("\"id\":\"42\"")) << file.toStdString();
    // Masked because Qt also reports the current user's own bits, which would spoil a plain
    // comparison. Owner read and write must be set, group and other read must not.
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
              QFile::permissions(credentials) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // Without this the login would find bob still in the table and never need the file.
    Student::logout("all_users");
    stopServer();
    RecordingPage::Answer offline = login("bob", "pw");
    EXPECT_EQ(200, offline.status);
    EXPECT_EQ("{\"name\": \"bob\", \"id\": 42, \"source\": \"cache\"}", offline.response);
    Student *bob = Student::getStudentWithName("bob");
    ASSERT_NE(nullptr, bob);
    // No token was fetched, so the student carries a marker in its place that tells the local
    // login apart.
    EXPECT_EQ(Student::localCredentialsMarker(), str(bob->token));
    EXPECT_EQ(24, int(std::string(Student::localCredentialsMarker()).size()));

    // A wrong password, or a file of another form, counts as no file.
    Student::logout("all_users");
    RecordingPage::Answer wrong = login("bob", "wrong");
    // The file doesn't match, so the login turns to the server, and status 0 means that no HTTP
    // answer came from there.
    EXPECT_EQ(0, wrong.status);
    EXPECT_EQ("Unable to authenticate user: bob", wrong.error);
    EXPECT_EQ(nullptr, Student::getPrimaryStudent());
    writeFile(saveDir() + "/carol.cred", "fwLmZCwwOS0xICkxIzwxKjgsOj46Mjk0");
    // No login of carol came before and the server can't be reached, so this file is the one thing
    // that could have let her in.
    EXPECT_EQ(0, login("carol", "anything").status);
}

// The file depends on how many students are in the table: bob logs in alone and gets one, alice
// comes second and gets none.
TEST_F(CourseLoginTest, WithTwoStudentsNoCredentialsFileIsWritten)
{
    ASSERT_EQ(200, login("bob", "pw").status);
    RecordingPage::Answer alice = login("alice", "secret");
    EXPECT_EQ("{\"name\": \"alice\", \"id\": 7, \"source\": \"server\"}", alice.response);
    EXPECT_TRUE(QFileInfo::exists(saveDir() + "/bob.cred"));
    EXPECT_FALSE(QFileInfo::exists(saveDir() + "/alice.cred"));
    ASSERT_EQ(2u, Student::students().size());
    EXPECT_EQ("bob", str(Student::getPrimaryStudent()->name));

    // A second login of a logged-in name reuses the student and its password.
    course->clearRequests();
    // The name is matched without regard to case, and the password given here isn't checked
    // against anything new: no token request goes out.
    RecordingPage::Answer again = login("ALICE", "not used");
    EXPECT_EQ(200, again.status);
    EXPECT_EQ(2u, Student::students().size());
    EXPECT_EQ(0, course->count("POST", "/restservices/authorize/"));

    EXPECT_TRUE(Student::logout("all_except_primary"));
    ASSERT_EQ(1u, Student::students().size());
    // With only the primary student left there is nothing to remove, yet the result is still true,
    // unlike all_users on an empty table.
    EXPECT_TRUE(Student::logout("all_except_primary"));
    EXPECT_EQ(1u, Student::students().size());
}

// Goes through the logins that fail, each with its own status and with the table left empty, and
// ends with the mode that asks no server at all.
TEST_F(CourseLoginTest, LoginsThatNeedNoServerOrFindNone)
{
    // No server and no credentials.
    setProperty("server.environment.list", "");
    RecordingPage::Answer noServer = login("bob", "pw");
    // No request was made, so 480 is the program's own status and not one from a server; the path
    // is "/Login" for the same reason.
    EXPECT_EQ(480, noServer.status);
    EXPECT_EQ("Unable to authenticate user: bob", noServer.error);
    EXPECT_EQ("/Login", noServer.property("path"));
    EXPECT_TRUE(Student::students().empty());
    // With an empty table the keywords must give null instead of reaching for a first student.
    EXPECT_EQ(nullptr, Student::getStudentWithId("primary_user_id"));
    EXPECT_EQ(nullptr, Student::getStudentWithName("primary_user_name"));

    // A refused password.
    startServer();
    RecordingPage::Answer refused = login("bob", "nope");
    // The server's own status is passed on, while the error text stays the same for all causes.
    EXPECT_EQ(401, refused.status);
    EXPECT_EQ("Unable to authenticate user: bob", refused.error);
    EXPECT_TRUE(Student::students().empty());

    // A server whose certificate nobody trusts.
    setProperty("server.environment.list", serverListFor(untrustedServer().url(QString())));
    RecordingPage::Answer untrusted = login("bob", "pw");
    // The connection fails before any HTTP exchange, so this status too comes from the program.
    EXPECT_EQ(409, untrusted.status);
    EXPECT_EQ("Unable to authenticate user: bob", untrusted.error);
    EXPECT_TRUE(Student::students().empty());

    // Default-user mode: every login is the one default student, no request.
    course->clearRequests();
    setProperty("default.user", "true");
    // Two different names, to show that both end up as the same single student.
    for (const char *name : {"bob", "alice"}) {
        RecordingPage::Answer answer = login(name, "x");
        EXPECT_EQ(200, answer.status);
        EXPECT_EQ("{\"name\": \"default\", \"id\": 0, \"source\": \"default\"}", answer.response);
        EXPECT_EQ("default", answer.property("source"));
        EXPECT_EQ("/Login", answer.property("path"));
    }
    ASSERT_EQ(1u, Student::students().size());
    EXPECT_TRUE(Student::getPrimaryStudent()->isDefaultUser());
    EXPECT_TRUE(course->requests().empty());
}

// Counts token requests to see whether the token from the login is used again by a later call.
TEST_F(CourseLoginTest, ATokenLastsAsLongAsTheServerSays)
{
    struct Case
    {
        const char *what;
        // A QJsonValue keeps the type as well as the number, so "3600" in quotes and 3600 are
        // different cases.
        QJsonValue expiresIn;
        int tokenRequests; // for the login and one call after it
    };
    // Read from text, the lifetime holds and one token serves the login and the call. As a JSON
    // number it counts as run out at once, and the same steps take three token requests.
    const std::vector<Case> cases = {
        {"a lifetime in text", "3600", 1},
        {"a lifetime as a JSON number expires at once", 3600, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the student of the case before, whose token would otherwise be used again.
        Student::logout("all_users");
        QJsonObject script = usersScript();
        script.insert("expires_in", c.expiresIn);
        course->script(script);
        // Must come before the login, whose token request is part of the count.
        course->clearRequests();
        RecordingPage page;
        ASSERT_TRUE(loginBob(page));
        send(Student::getPrimaryStudent(), pageCall(page, "get", "/restservices/notes", {{"callbackId", "n"}}));
        ASSERT_TRUE(page.waitFor(2));
        EXPECT_EQ(200, page.answerFor("n")->status);
        EXPECT_EQ(c.tokenRequests, course->count("POST", "/restservices/authorize/"));
    }
}

// A student can be logged out while a call is in flight, while one waits for its condition, or
// during its own login. None of these may reach the released student later.
TEST_F(CourseLoginTest, LoggingOutReleasesTheCallsOfTheStudent)
{
    RecordingPage page;
    ASSERT_TRUE(loginBob(page));
    Student *bob = Student::getPrimaryStudent();
    QJsonObject script = usersScript();
    script.insert("answers", QJsonObject{{"/restservices/slow", QJsonArray{QJsonObject{{"delay_ms", 1000}}}}});
    course->script(script);
    // Set after the first login. The time-out of 100 ms lies well below the server's 1000 ms, so a
    // timer left running would go off during the wait below.
    setProperty("rest.timeout.secs", "0.1");

    send(bob, pageCall(page, "get", "/restservices/slow", {{"callbackId", "inflight"}}));
    RestCall *waiting = pageCall(page, "get", "/restservices/after", {{"callbackId", "after"}});
    // A condition that isn't met keeps the call out of replies and in conditionalCalls, the second
    // place that logging out has to empty.
    waiting->condition = "no such call yet";
    send(bob, waiting);
    ASSERT_EQ(1u, bob->replies.size());
    ASSERT_EQ(1u, bob->conditionalCalls.size());

    EXPECT_TRUE(Student::logout("bob"));
    pumpFor(200); // past the response time-out of the released call
    EXPECT_EQ(1u, page.answers.size()); // the login's only

    // Logged out while its token request waits: the login fails, nothing
    // touches the released student.
    ASSERT_TRUE(loginBob(page));
    bob = Student::getPrimaryStudent();
    // Drops the token while keeping the student, so the next login must ask for a new one;
    // otherwise there would be no token request to interrupt.
    bob->removeAuthentication();
    // The token takes 200 ms and the logout comes after 50 ms, so the student disappears while the
    // login is still waiting.
    script.insert("authorize_delay_ms", 200);
    course->script(script);
    QTimer::singleShot(50, [] { Student::logout("all_users"); });
    Student::login("bob", "pw", &page, "relogin");
    // The page is shared, so its answers add up: two successful logins and then the failed one.
    ASSERT_TRUE(page.waitFor(3));
    EXPECT_EQ(481, page.answerFor("relogin")->status);
    EXPECT_EQ("Unable to authenticate user: bob", page.answerFor("relogin")->error);
    EXPECT_TRUE(Student::students().empty());
    pumpFor(100);
    // Still three after more time has passed: the login was answered once, with nothing following
    // from the late token.
    EXPECT_EQ(3u, page.answers.size());
}

} // namespace
