// The page bridge's course services against the tests' own course server and
// cloud store on 127.0.0.1: logins and logouts (and the offline default
// user), server calls and their cancelling, parked and failed calls, web
// storage of a logged-in user, question files of the default user, module
// downloads and the installed modules. The page is a recording page view
// that shows a local page of the lab "pond".

#include "StorageTestSupport.h"

#include "HtmlTestSupport.h"

#include "action/Action.h"
#include "action/ApplicationActions.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"
#include "online/course/RestCall.h"
#include "online/course/Student.h"
#include "online/course/WebStorage.h"
#include "online/update/ModuleUpdater.h"
#include "ui/html/HtmlQtBridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoreApplication>

#include <gtest/gtest.h>

using htmltest::FakePageView;
using jovTools::jovString;
using onlinetest::CloudEnvironment;
using onlinetest::pumpFor;
using onlinetest::pumpUntil;
using vornik::Student;

// Named, not anonymous: this file shares a unity batch with the other
// page tests.
namespace pagecoursetest {

// A reply script taken apart.
struct Reply
{
    // "resolve" or "reject", the function that the script calls on the queued callback.
    std::string verb;
    QString text;
    // The object passed as the second argument, with details such as path, restId and source;
    // empty when the script passes none.
    QJsonObject props;
    // Goes through QVariant so that numbers read as text too; a missing property gives an empty
    // string.
    std::string prop(const char *name) const { return props.value(QLatin1String(name)).toVariant().toString().toStdString(); }
    // Gives an empty object when the text is no JSON object. Replies that hold an array are
    // therefore parsed from text by the tests themselves.
    QJsonObject json() const { return QJsonDocument::fromJson(text.toUtf8()).object(); }
};

// Turns the inside of a single-quoted script string into its plain text by reading it as JSON.
// JSON has no escape \' so that one is undone first: it\'s becomes ["it's"] and is read as it's.
// The array is there because the parser expects an array or object around the string.
QString literal(const QString &inner)
{
    QString json = inner;
    json.replace(QStringLiteral("\\'"), QStringLiteral("'"));
    return QJsonDocument::fromJson(("[\"" + json + "\"]").toUtf8()).array().at(0).toString();
}

// The reply under the callback id among the scripts; verb empty when none.
Reply replyFor(const std::vector<std::string> &scripts, const std::string &id)
{
    // The groups are the callback id, the verb, the text and the optional properties. The quoted
    // parts accept a backslash with any character after it, so an escaped quote does not end them.
    // The dot must match line breaks because the properties may be spread over several lines.
    static const QRegularExpression form(
        QStringLiteral("^vornik\\.clientBridge\\.queue\\['((?:[^'\\\\]|\\\\.)*)'\\]\\.(resolve|reject)\\("
                       "'((?:[^'\\\\]|\\\\.)*)'(?:,(\\{.*\\})\\s*)?\\);$"),
        QRegularExpression::DotMatchesEverythingOption);
    Reply reply;
    // The loop goes on after a match, so the last reply under an id wins. A doubled reply is not
    // noticed here; repliesFor is there to count them.
    for (const std::string &script : scripts) {
        const QRegularExpressionMatch match = form.match(QString::fromStdString(script));
        if (!match.hasMatch() || literal(match.captured(1)).toStdString() != id)
            continue;
        reply.verb = match.captured(2).toStdString();
        reply.text = literal(match.captured(3));
        reply.props = QJsonDocument::fromJson(match.captured(4).toUtf8()).object();
    }
    return reply;
}

int repliesFor(const std::vector<std::string> &scripts, const std::string &id)
{
    // The id is put in without escaping, so this works only for ids free of quotes and
    // backslashes, such as "c1" or "p1".
    const std::string head = "vornik.clientBridge.queue['" + id + "']";
    int count = 0;
    for (const std::string &script : scripts)
        count += script.rfind(head, 0) == 0 ? 1 : 0;
    return count;
}

// Starts the application against the test server and gives each test a page view whose bridge
// takes the service calls. Replies come back as scripts run in the view, so send passes a call in,
// and ask and askAtOnce pick the answer out of the view's scripts by callback id.
class PageCourseTest : public storagetest::CloudAppTest
{
protected:
    void SetUp() override
    {
        // A quit of an application object made by an earlier test of this
        // program makes every new event loop return at once; the
        // application's own loop, run and quit once, clears it.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        // One test server is both the course server and the cloud store.
        cloud = std::make_unique<CloudEnvironment>();
        ASSERT_TRUE(cloud->ready());
        course = std::make_unique<coursetest::CourseServer>(cloud->server());
        course->reset();
        course->script(users());
        // Has to be set before startApp so that the application starts with this server list. The
        // container named here makes the same address the cloud store.
        baseProperties = {{"server.environment.list", "[{\"id\":\"test\",\"url\":\"" + course->address().toStdString()
                                                           + "\",\"container\":\"webstore\"}]"}};
        startApp();
        // Call ids start from 1 in each test, and requests made during the start are forgotten, so
        // the tests count only what they cause themselves.
        vornik::RestCall::sIdCounter = 1;
        course->clearRequests();
        view = makeView();
    }

    void TearDown() override
    {
        // The page views go before the base class takes the application down. The macro group is
        // held outside the fixture, so a macro set by one test would otherwise fill paths in the
        // next.
        views.clear();
        jovTools::jovDataHolder::clearDataHolderGroup("ContextMacroGroup");
        CloudAppTest::TearDown();
    }

    static QJsonObject users()
    {
        return QJsonObject{{"users", QJsonObject{{"bob", QJsonObject{{"password", "pw"}, {"id", 42}}},
                                                 {"alice", QJsonObject{{"password", "secret"}, {"id", 7}}}}}};
    }

    // Scripts answers by path on top of the users.
    void answers(const QJsonObject &byPath) const
    {
        // The users are part of each script because some tests log in only after setting their
        // answers. The request log is cleared last, so counts begin after this call.
        QJsonObject script = users();
        script.insert("answers", byPath);
        course->script(script);
        course->clearRequests();
    }

    // A recording page view showing a local page of the lab "pond".
    FakePageView *makeView()
    {
        const QString page = app->baseLabs() + "/pond/page.html";
        htmltest::writeFile(page, "<html><body>page</body></html>");
        // The vector holds pointers, so a view stays at its address when further views are added
        // and the plain pointer returned here remains good until TearDown.
        views.push_back(std::make_unique<FakePageView>(nullptr));
        views.back()->goToUrl(jovString(("file://" + page).toUtf8().constData()));
        return views.back().get();
    }

    void send(const char *method, const char *path, QJsonObject args, const std::string &id,
              FakePageView *page = nullptr, const char *body = "")
    {
        // args is a copy, so the caller's object does not get the callback id. Without a page the
        // call comes from the fixture's own view.
        args.insert("callbackId", QString::fromStdString(id));
        (page ? page : view)
            ->getBridge()
            ->clientService(method, path, QJsonDocument(args).toJson(QJsonDocument::Compact), body);
    }

    // Sends and waits for the one reply under a fresh callback id.
    Reply ask(const char *method, const char *path, QJsonObject args = {}, const char *body = "")
    {
        // The scripts of a view pile up over a whole test. A fresh id keeps an earlier reply from
        // being taken for this one.
        const std::string id = "c" + std::to_string(++mCallbacks);
        send(method, path, args, id, nullptr, body);
        // These are EXPECTs and not ASSERTs, since a function that returns a value cannot use
        // ASSERT. After a timeout the caller gets a reply with an empty verb.
        EXPECT_TRUE(pumpUntil([&] { return repliesFor(view->scripts, id) > 0; }, 10000)) << path;
        EXPECT_EQ(1, repliesFor(view->scripts, id)) << path;
        return replyFor(view->scripts, id);
    }

    // Sends and expects the reply at once, before the event loop runs.
    Reply askAtOnce(const char *method, const char *path, QJsonObject args = {}, const char *body = "")
    {
        const std::string id = "c" + std::to_string(++mCallbacks);
        send(method, path, args, id, nullptr, body);
        // No events are run in between, so a reply counts only if the bridge gave it within
        // clientService. This separates services answered locally from those that wait for a
        // server.
        EXPECT_EQ(1, repliesFor(view->scripts, id)) << path;
        return replyFor(view->scripts, id);
    }

    bool loginBob()
    {
        const Reply reply = ask("get", "/login", {{"user", "bob"}, {"pass", "pw"}});
        return reply.verb == "resolve";
    }

    std::unique_ptr<coursetest::CourseServer> course;
    std::vector<std::unique_ptr<FakePageView>> views;
    // Belongs to views and is gone once TearDown has cleared them.
    FakePageView *view = nullptr;

private:
    int mCallbacks = 0;
};

TEST_F(PageCourseTest, LoginsAndLogouts)
{
    const Reply bob = ask("get", "/login", {{"user", "bob"}, {"pass", "pw"}});
    EXPECT_EQ("resolve", bob.verb);
    EXPECT_EQ((QJsonObject{{"name", "bob"}, {"id", 42}, {"source", "server"}}), bob.json());
    // A login takes two calls, first the authorization and then the lookup of the user's id. The
    // reply carries the details of the second one.
    EXPECT_EQ("/restservices/users/ids/bob", bob.prop("path"));
    EXPECT_EQ("server", bob.prop("source"));
    EXPECT_FALSE(bob.prop("restId").empty());
    const std::vector<coursetest::ServerRequest> requests = course->requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST /restservices/authorize/", requests[0].method + " " + requests[0].target);
    EXPECT_EQ("GET /restservices/users/ids/bob", requests[1].method + " " + requests[1].target);

    // A second user is added; without "addUser" everyone is logged out first.
    EXPECT_EQ("resolve", ask("get", "/login", {{"user", "alice"}, {"pass", "secret"}, {"addUser", true}}).verb);
    // With addUser the earlier user stays and remains the primary one. The same login without it
    // leaves alice alone and makes her primary.
    EXPECT_EQ(2u, Student::students().size());
    EXPECT_EQ("bob", onlinetest::str(Student::getPrimaryStudent()->name));
    EXPECT_EQ("resolve", ask("get", "/login", {{"user", "alice"}, {"pass", "secret"}}).verb);
    ASSERT_EQ(1u, Student::students().size());
    EXPECT_EQ("alice", onlinetest::str(Student::getPrimaryStudent()->name));

    // A refused password.
    const Reply refused = ask("get", "/login", {{"user", "bob"}, {"pass", "wrong"}});
    EXPECT_EQ("reject", refused.verb);
    EXPECT_EQ("Unable to authenticate user: bob", refused.json().value("error").toString().toStdString());
    // A refused login never gets as far as the id lookup, so its path is that of the login service
    // and not of a server call.
    EXPECT_EQ("/Login", refused.prop("path"));

    // No password reaches the page, whatever the answer.
    for (const std::string &script : view->scripts) {
        EXPECT_EQ(std::string::npos, script.find("secret")) << script;
        EXPECT_EQ(std::string::npos, script.find("wrong")) << script;
    }

    // Logging out answers 200, with or without anybody logged in.
    for (int i = 0; i < 2; ++i) {
        const Reply out = askAtOnce("get", "/logout");
        EXPECT_EQ("resolve", out.verb);
        EXPECT_EQ("", out.text.toStdString());
        EXPECT_TRUE(Student::students().empty());
    }
}

// A page cannot move the course server: whichever way it sets the server
// list, the next login still goes to the deployment's server and nothing
// (above all no user name and password) reaches the page's, nor is the
// page's list stored for later starts.
TEST_F(PageCourseTest, APageCannotMoveTheCourseServer)
{
    // Stands for a server of the page's own; its request log must stay empty throughout.
    onlinetest::TestServer pageServer(onlinetest::TestServer::Trusted);
    ASSERT_TRUE(pageServer.isRunning());
    const QString list = "[{\"id\":\"test\",\"url\":\"" + pageServer.url(QString())
                         + "\",\"runtimeupdateurl\":\"" + pageServer.url("/files/manifest.xml") + "\"}]";
    // In an action the list's brackets and quotes are written as literal text.
    const QString literal = vornik::Action::encodeLiteralText(jovString(list.toUtf8().constData())).toQString();
    // Four ways for a page to set the same property: as a data holder value, through the settings
    // service, and by two different actions.
    const struct
    {
        const char *path;
        QJsonObject args;
    } attempts[] = {
        {"/dataholdervalue", {{"dataholder", "server.environment.list"}, {"group", "appsettings"}, {"value", list}}},
        {"/applicationsettings", {{"keys", "server.environment.list"}, {"values", "\"" + list + "\""}}},
        {"/performaction", {{"action", "action=setapplicationsetting*setting=server.environment.list*value=" + literal}}},
        {"/performaction", {{"action", "action=setproperty*property=server.environment.list*value=" + literal}}},
    };
    for (const auto &attempt : attempts) {
        // Two of the attempts share a path, so the start of the action text is added to tell them
        // apart when a check fails.
        SCOPED_TRACE(attempt.args.value("action").toString().left(60).toStdString() + attempt.path);
        course->clearRequests();
        EXPECT_EQ("reject", askAtOnce("post", attempt.path, attempt.args).verb);
        EXPECT_TRUE(loginBob());
        // The two requests are the authorization and the id lookup, so the whole login reached the
        // deployment's server. Together with the empty log of the other server this shows that
        // nothing was sent twice.
        EXPECT_EQ(2u, course->requests().size());
        EXPECT_EQ("[]", pageServer.requestLog().trimmed().toStdString());
        // Logs out so that the next attempt begins with nobody logged in.
        askAtOnce("get", "/logout");
    }
    EXPECT_EQ(course->address().toStdString(), onlinetest::str(jovTools::jovProperty::getPropertyValue("rest.server")));

    // Nor is the page's list kept for the next start.
    using jovTools::jovDataHolder;
    EXPECT_EQ(nullptr, jovDataHolder::getDataHolder("server.environment.list", "appsettings", false));
    jovTools::ApplicationSettings::setValue("page.colour", "green"); // the settings file is written
    // The settings in memory are dropped and read again from the file just written, as at a new
    // start. The lookup below therefore tells what the file holds and not what was left in memory.
    jovDataHolder::clearDataHolderGroup("appsettings");
    jovTools::ApplicationSettings::loadApplicationSettings();
    EXPECT_EQ(nullptr, jovDataHolder::getDataHolder("server.environment.list", "appsettings", false));
}

TEST_F(PageCourseTest, TheDefaultUserIsLoggedInAtOnce)
{
    setProperty("default.user", "true");
    for (const bool addUser : {false, true}) {
        // With default.user set, the name and password sent are ignored and the answer is the same
        // whether addUser is given or not.
        const Reply reply = askAtOnce("get", "/login", {{"user", "bob"}, {"pass", "pw"}, {"addUser", addUser}});
        EXPECT_EQ("resolve", reply.verb);
        EXPECT_EQ((QJsonObject{{"name", "default"}, {"id", 0}, {"source", "default"}}), reply.json());
        EXPECT_EQ("/Login", reply.prop("path"));
        EXPECT_EQ("default", reply.prop("source"));
    }
    // The second login asked to add a user, yet there is still just one: the default user is not
    // doubled.
    ASSERT_EQ(1u, Student::students().size());
    EXPECT_TRUE(Student::getPrimaryStudent()->isDefaultUser());
    EXPECT_TRUE(course->requests().empty());
}

TEST_F(PageCourseTest, ServerCalls)
{
    // The delays keep calls in flight long enough to be cancelled or waited for. The body of
    // "open" is a JSON string, so the reply text is compared with its quotes.
    answers({{"/restservices/open", QJsonArray{QJsonObject{{"status", 200}, {"body", "\"open\""}}}},
             {"/restservices/slow", QJsonArray{QJsonObject{{"delay_ms", 300}}}},
             {"/restservices/fails", QJsonArray{QJsonObject{{"status", 500}, {"delay_ms", 200}}}}});

    // Nobody logged in: refused, unless the call needs no authentication.
    const Reply noUser = askAtOnce("get", "/restservices/open");
    EXPECT_EQ("reject", noUser.verb);
    EXPECT_EQ((QJsonObject{{"code", 481}, {"error", "No user"}}), noUser.json());
    // The refusal comes from the bridge itself; the request did not reach the server.
    EXPECT_EQ(0, course->count("GET", "/restservices/open"));
    const Reply open = ask("get", "/restservices/open", {{"noAuth", true}});
    EXPECT_EQ("resolve", open.verb);
    EXPECT_EQ("\"open\"", open.text.toStdString());
    EXPECT_EQ(1, course->count("GET", "/restservices/open"));

    // Context macros fill the path; the answer says which call it was.
    ASSERT_TRUE(loginBob());
    // Drops the login's two requests from the log before the macro call is counted.
    course->clearRequests();
    view->getBridge()->clientService("post", "/setcontextmacro", "{\"name\":\"_COURSE_\",\"value\":\"42\"}");
    // The verb may be written in upper case too. The server has no scripted answer for this path,
    // so only the request and the reply's properties are checked, not the verb of the reply.
    const Reply filled = ask("GET", "/restservices/courses/_COURSE_/x");
    EXPECT_EQ(1, course->count("GET", "/restservices/courses/42/x"));
    for (const char *name : {"path", "timestamp", "restId", "source"})
        EXPECT_FALSE(filled.prop(name).empty()) << name;
    EXPECT_EQ("server", filled.prop("source"));

    // CANCEL aborts this page's calls in flight, each answered once as a
    // failure; the other page's call goes on; the cancelling call itself
    // gets no reply.
    FakePageView *other = makeView();
    // All four calls are sent without running the event loop, so the three slow ones are still
    // open when CANCEL comes. Its path plays no part: it ends the calls of the view it is sent
    // from.
    send("get", "/restservices/slow", {}, "p1");
    send("post", "/restservices/slow", {}, "p2");
    send("get", "/restservices/slow", {}, "o1", other);
    send("CANCEL", "/restservices/anything", {}, "cancel");
    for (const char *id : {"p1", "p2"}) {
        EXPECT_EQ(1, repliesFor(view->scripts, id)) << id;
        EXPECT_EQ("reject", replyFor(view->scripts, id).verb) << id;
    }
    EXPECT_EQ(0, repliesFor(other->scripts, "o1"));
    // The other page's call takes the same 300 ms as the cancelled ones, so by the time it is
    // answered a late second answer to p1 or p2 would be due as well.
    ASSERT_TRUE(pumpUntil([&] { return repliesFor(other->scripts, "o1") > 0; }, 5000));
    EXPECT_EQ("resolve", replyFor(other->scripts, "o1").verb);
    // Some extra time for a stray reply to arrive before the counts are checked.
    pumpFor(100);
    EXPECT_EQ(0, repliesFor(view->scripts, "cancel"));
    EXPECT_EQ(1, repliesFor(view->scripts, "p1"));
    EXPECT_EQ(1, repliesFor(view->scripts, "p2"));

    // A call parked behind a call that then fails is never answered.
    send("get", "/restservices/fails", {{"noRetry", true}}, "first");
    Student *bob = Student::getPrimaryStudent();
    QString awaited;
    // A parked call waits for the id of the server call, which the page's callback id does not
    // give. The id is looked up among the student's open replies by the callback.
    for (const auto &entry : bob->replies) {
        if (entry.second && entry.second->callback == "first")
            awaited = entry.second->id.toQString();
    }
    // Without an id the next call would not be waiting for the first one, and the checks below
    // would prove nothing.
    ASSERT_FALSE(awaited.isEmpty());
    send("get", "/restservices/open", {{"executeOnCallback", awaited}}, "parked");
    ASSERT_TRUE(pumpUntil([&] { return repliesFor(view->scripts, "first") > 0; }, 5000));
    EXPECT_EQ("reject", replyFor(view->scripts, "first").verb);
    pumpFor(100);
    EXPECT_EQ(0, repliesFor(view->scripts, "parked"));
    // The failure also takes the parked call off the list; it does not stay behind waiting.
    EXPECT_TRUE(bob->conditionalCalls.empty());

    // "/clearconditionalrestcalls" drops parked calls without a word.
    send("get", "/restservices/open", {{"executeOnCallback", "no such call"}}, "dropped");
    EXPECT_EQ(1u, bob->conditionalCalls.size());
    send("get", "/clearconditionalrestcalls", {}, "clear");
    EXPECT_TRUE(bob->conditionalCalls.empty());
    EXPECT_EQ(0, repliesFor(view->scripts, "dropped"));
    EXPECT_EQ(0, repliesFor(view->scripts, "clear"));
}

// A service path is cleaned and must stay below the REST root: one whose
// "." and ".." steps (also escaped ones) leave it sends nothing, with the
// student's token or without, nor does one with an escaped slash or
// backslash beside a ".." step, which a server that decodes them first would
// take as steps; cleaned, one that stays below is sent, and a query is no
// part of the path.
TEST_F(PageCourseTest, ACallStaysBelowTheRestRoot)
{
    // Two answers, one for each of the two calls at the end that are let through.
    answers({{"/restservices/b", QJsonArray{QJsonObject{{"status", 200}, {"body", "\"b\""}},
                                            QJsonObject{{"status", 200}, {"body", "\"b\""}}}}});
    ASSERT_TRUE(loginBob());
    // Worked through, /restservices/a/../../b goes into a, up to the root and up once more, ending
    // at /b. In the first path the slashes left over after the step would name another host.
    // %2e%2E reads as "..", and the root is recognised in capitals too.
    const char *const leaving[] = {"/restservices/..//127.0.0.1:18871/b", "/restservices/../b",
                                   "/restservices/a/../../b", "/restservices/%2e%2E/b", "/RESTSERVICES/./../b",
                                   "/restservices/..%2Fb", "/restservices/a%2f..%2f..%2fb", "/restservices/..%5Cb",
                                   "/restservices/a%5c%2E%2e%5C..%5cb", "/restservices/%2F../b"};
    for (const char *path : leaving) {
        for (const bool noAuth : {false, true}) {
            SCOPED_TRACE(std::string(path) + (noAuth ? " without a token" : ""));
            cloud->server().clearRequestLog();
            const Reply reply = ask("get", path, {{"noAuth", noAuth}});
            EXPECT_EQ("reject", reply.verb);
            // The error quotes the path as the page sent it, not in its cleaned form.
            EXPECT_EQ((QJsonObject{{"code", 405}, {"error", QString("Invalid REST path: ") + path}}), reply.json());
            // The server's own log is read here, so a request to any path at all would show, not
            // only one below the REST root.
            EXPECT_EQ("[]", cloud->server().requestLog().trimmed().toStdString());
        }
    }
    course->clearRequests();
    EXPECT_EQ("\"b\"", ask("get", "/restservices/a/../b").text.toStdString());
    EXPECT_EQ(1u, course->requests().size());
    // The cleaned path is what goes out: a/../b reaches the server as b.
    EXPECT_EQ(1, course->count("GET", "/restservices/b"));
    EXPECT_EQ("\"b\"", ask("get", "/restservices/b?next=..%2F..%5Cx").text.toStdString());
    // The escaped steps behind the question mark are sent unchanged and do not cause a refusal.
    EXPECT_EQ(1, course->count("GET", "/restservices/b?next=..%2F..%5Cx"));
}

TEST_F(PageCourseTest, FailedCallsAreListedDeletedAndSentAgain)
{
    ASSERT_TRUE(loginBob());
    answers({{"/restservices/mail", QJsonArray{QJsonObject{{"status", 500}}}},
             {"/restservices/users/ids/x", QJsonArray{QJsonObject{{"status", 500}}, QJsonObject{{"status", 200}}}},
             {"/restservices/foo", QJsonArray{QJsonObject{{"status", 500}}}}});
    // All three calls fail for good at the first 500 because of noRetry. They differ in verb, path
    // and body, so that the filters and the listing below have something to tell apart.
    const std::string mail = ask("post", "/restservices/mail", {{"noRetry", true}}, "{\"to\": 1}").prop("restId");
    const std::string user = ask("post", "/restservices/users/ids/x", {{"noRetry", true}}, "plain").prop("restId");
    const std::string foo = ask("put", "/restservices/foo", {{"noRetry", true}}).prop("restId");

    // The filter ignores case, since the calls were sent as "post". The put call is left out, and
    // the other two come in the order in which they were sent.
    const Reply posts = askAtOnce("get", "/failedrestrequests", {{"verbFilter", "POST"}, {"showResponseInAlert", false}});
    EXPECT_EQ("resolve", posts.verb);
    const QJsonArray listed = QJsonDocument::fromJson(posts.text.toUtf8()).array();
    ASSERT_EQ(2, listed.size());
    EXPECT_EQ(mail, listed[0].toObject().value("restId").toString().toStdString());
    EXPECT_EQ(user, listed[1].toObject().value("restId").toString().toStdString());
    const QJsonObject first = listed[0].toObject();
    EXPECT_EQ("/restservices/mail", first.value("path").toString().toStdString());
    EXPECT_EQ("post", first.value("verb").toString().toStdString());
    // The status is listed as text, not as a number.
    EXPECT_EQ("500", first.value("status").toString().toStdString());
    EXPECT_EQ((QJsonObject{{"to", 1}}), first.value("body").toObject());
    EXPECT_TRUE(first.value("timestamp").toString().endsWith("Z"));
    // The body "plain" is not JSON, so the entry has no body at all, while {"to": 1} is listed as
    // an object.
    EXPECT_FALSE(listed[1].toObject().contains("body"));
    // keys() returns the names sorted. There is no restId and no source because this reply comes
    // from the bridge and not from a server call.
    EXPECT_EQ((QStringList{"path", "timestamp"}), posts.props.keys());
    EXPECT_EQ("/FailedRestRequests", posts.prop("path"));

    // The path filter matches a part of the path, here the middle of /restservices/users/ids/x.
    const Reply byPath = askAtOnce("get", "/failedrestrequests", {{"pathFilter", "users/ids"}});
    const QJsonArray matched = QJsonDocument::fromJson(byPath.text.toUtf8()).array();
    ASSERT_EQ(1, matched.size());
    EXPECT_EQ(user, matched[0].toObject().value("restId").toString().toStdString());

    // Deleting two ids answers nothing.
    send("delete", "/failedrestrequests", {{"restId", QString::fromStdString(mail + "," + foo)}}, "del");
    EXPECT_EQ(0, repliesFor(view->scripts, "del"));
    const QJsonArray left =
        QJsonDocument::fromJson(askAtOnce("get", "/failedrestrequests").text.toUtf8()).array();
    ASSERT_EQ(1, left.size());
    EXPECT_EQ(user, left[0].toObject().value("restId").toString().toStdString());

    // Sent again: answered like any call; an unknown id at once with code 0.
    const Reply again = ask("put", "/resubmitrestrequest", {{"restId", QString::fromStdString(user)}});
    EXPECT_EQ("resolve", again.verb);
    EXPECT_EQ(user, again.prop("restId"));
    const Reply unknown = askAtOnce("put", "/resubmitrestrequest", {{"restId", "nope"}});
    EXPECT_EQ("reject", unknown.verb);
    EXPECT_EQ((QJsonObject{{"code", 0}, {"error", "No REST call with ID: nope"}}), unknown.json());
}

TEST_F(PageCourseTest, WebStorageOfTheLoggedInUser)
{
    // Without a primary user.
    EXPECT_EQ((QJsonObject{{"code", 400}, {"error", "No primary user"}}),
              askAtOnce("get", "/clearwebstorage", {{"module", "pond"}, {"local", true}}).json());

    ASSERT_TRUE(loginBob());
    vornik::WebStorage *storage = Student::getPrimaryStudent()->getWebStorageObject();
    ASSERT_NE(nullptr, storage);
    const QString pondFile = storage->getWebStoragePath("pond", true).toQString();
    ASSERT_FALSE(pondFile.isEmpty());

    EXPECT_EQ("resolve", askAtOnce("post", "/webstoragevalue", {{"key", "k"}, {"value", "v1"}, {"module", "pond"}}).verb);
    // The value is read back before any events have run, so it does not depend on the file, which
    // is only waited for on the next line.
    EXPECT_EQ("v1", askAtOnce("get", "/webstoragevalue", {{"key", "k"}, {"module", "pond"}}).text.toStdString());
    EXPECT_TRUE(pumpUntil([&] { return QFileInfo::exists(pondFile); }, 5000));

    // Keys and values are matched by position in their comma lists: a gets 1 and b gets 2.
    EXPECT_EQ("resolve", askAtOnce("put", "/webstoragevalues",
                                   {{"keys", "a,b"}, {"values", "1,2"}, {"module", "lake"}})
                             .verb);
    const QJsonObject lake =
        askAtOnce("get", "/webstoragevalues", {{"keys", "a,b"}, {"module", "lake"}}).json().value("webstoragevalues").toObject();
    EXPECT_EQ((QJsonObject{{"a", "1"}, {"b", "2"}}), lake);
    const QString lakeFile = storage->getWebStoragePath("lake", true).toQString();
    EXPECT_TRUE(pumpUntil([&] { return QFileInfo::exists(lakeFile); }, 5000));

    const QJsonObject both = askAtOnce("get", "/webstoragemodulevalues", {{"modules", "pond,lake"}})
                                 .json()
                                 .value("webstoragevalues")
                                 .toObject();
    // The values of both modules come back merged into one object, without saying which module a
    // key belongs to.
    EXPECT_EQ((QJsonObject{{"k", "v1"}, {"a", "1"}, {"b", "2"}}), both);

    // Clearing empties the values at once, while the file goes later and has to be waited for. The
    // other module's file must still be there afterwards.
    EXPECT_EQ("resolve", askAtOnce("get", "/clearwebstorage", {{"module", "pond"}, {"local", true}}).verb);
    EXPECT_EQ("", askAtOnce("get", "/webstoragevalue", {{"key", "k"}, {"module", "pond"}}).text.toStdString());
    EXPECT_TRUE(pumpUntil([&] { return !QFileInfo::exists(pondFile); }, 5000));
    EXPECT_TRUE(QFileInfo::exists(lakeFile));
}

TEST_F(PageCourseTest, QuestionFilesOfTheDefaultUser)
{
    setProperty("default.user", "true");
    askAtOnce("get", "/login", {{"user", "x"}});
    // The folder is made beforehand, so the 404 below is about the missing file and not about a
    // missing module.
    QDir().mkpath(app->baseLabs() + "/pond/json");
    const QString file = app->baseLabs() + "/pond/json/modules-pond-questions.json";

    const Reply missing = askAtOnce("get", "/modulequestions", {{"module", "pond"}});
    EXPECT_EQ((QJsonObject{{"code", 404}, {"error", "Unable to read from path: " + file}}), missing.json());
    EXPECT_EQ("resolve", askAtOnce("put", "/modulequestions", {{"module", "pond"}}, "[1]").verb);
    // The second write moves the first content aside: the file then holds [2] and the .bak file
    // [1].
    EXPECT_EQ("resolve", askAtOnce("put", "/modulequestions", {{"module", "pond"}}, "[2]").verb);
    EXPECT_EQ("[2]", askAtOnce("get", "/modulequestions", {{"module", "pond"}}).text.toStdString());
    EXPECT_EQ("[1]", onlinetest::readFile(file + ".bak").toStdString());
    // The copy kept aside of what a page wrote is the page's too.
    EXPECT_TRUE(vornik::appactions::pageCouldHaveWritten(jovTools::jovString(file + ".bak")));

    // The lab has no folder for this module, which gives the same code as a missing file but a
    // message of its own.
    const Reply elsewhere = askAtOnce("get", "/modulequestions", {{"module", "lake"}});
    EXPECT_EQ((QJsonObject{{"code", 404}, {"error", "Module unavailable locally: lake"}}), elsewhere.json());
}

TEST_F(PageCourseTest, ModuleDownloadsAndInstalledModules)
{
    // Before the download folder is made.
    const Reply none = askAtOnce("get", "/localmodules");
    // A missing download folder is a failure, but its text is still an empty list that a page can
    // parse.
    EXPECT_EQ("reject", none.verb);
    EXPECT_EQ("[]", none.text.toStdString());

    // The student is put in place directly, so no login is needed after the server list is
    // replaced below.
    addStudent("bob", "42");
    const QString manifestUrl = cloud->server().url("/files/manifest.xml");
    setProperty("server.environment.list", "[{\"id\":\"test\",\"container\":\"webstore\",\"runtimeupdateurl\":\""
                                               + manifestUrl.toStdString() + "\"}]");
    QTemporaryDir source;
    // The 200000 bytes give the module some content to pack. Checksum and size in the manifest are
    // computed from the finished archive, so they match what is served.
    onlinetest::makeModuleFolder(source.path(), "lake", "1.0.0", QByteArray(200000, 'x'));
    const QByteArray archive = onlinetest::zipOfFolder(source.path());
    const QString address = cloud->server().serve("lake.zip", archive);
    cloud->server().serve("manifest.xml", "<modules>\n<module name=\"lake\"><version>1.0.0</version><url>x</url><sha256>"
                                              + onlinetest::sha256Hex(archive).toUtf8() + "</sha256><size>"
                                              + QByteArray::number(archive.size()) + "</size></module>\n</modules>\n");
    // Drops the update information kept from before, so that the manifest just served is the one
    // that counts. The same is needed again when the manifest is replaced further down.
    vornik::ModuleUpdater::sUpdateInfoMap.clear();

    EXPECT_EQ((QJsonObject{{"code", 405}, {"error", "downloadFile not specified"}}),
              askAtOnce("get", "/downloadmodule", {{"downloadFile", ""}}).json());

    // The progress reaches the page function registered for it.
    view->getBridge()->clientService("get", "/registerjavascriptlistener",
                                     "{\"event\":\"downloadprogress\",\"callbackFunction\":\"showProgress\"}");
    send("get", "/downloadmodule", {{"downloadFile", address}}, "lake");
    // No events have run since the first download was started, so it is certainly still going on.
    // Just one download may run at a time, whatever the second one asks for.
    const Reply busy = askAtOnce("get", "/downloadmodule", {{"downloadFile", "other.zip"}});
    EXPECT_EQ((QJsonObject{{"code", 491}, {"error", "Download in progress for moduleother.zip"}}), busy.json());
    ASSERT_TRUE(pumpUntil([&] { return repliesFor(view->scripts, "lake") > 0; }, 10000));
    const Reply done = replyFor(view->scripts, "lake");
    EXPECT_EQ("resolve", done.verb) << done.text.toStdString();
    EXPECT_EQ(app->downloads() + "/lake", done.json().value("moduleDirectory").toString());
    // One single script has to carry the registered function, the percentage and the file name;
    // pieces spread over several scripts do not count.
    bool progress = false;
    for (const std::string &script : view->scripts)
        progress = progress || (script.find("showProgress") != std::string::npos
                                && script.find("percentDownloaded") != std::string::npos
                                && script.find("lake.zip") != std::string::npos);
    EXPECT_TRUE(progress);

    // The installed modules: the download folder's sub-folders.
    QDir().mkpath(app->downloads() + "/pond");
    htmltest::writeFile(app->downloads() + "/notes.txt", "x");
    const Reply listed = askAtOnce("get", "/localmodules");
    EXPECT_EQ("resolve", listed.verb);
    EXPECT_EQ((QJsonArray{"lake", "pond"}), QJsonDocument::fromJson(listed.text.toUtf8()).array());

    // Cancelling answers the running download 380 and nothing else.
    const QByteArray slow(4 * 1024 * 1024, 'z');
    cloud->server().serve("slow.zip", slow);
    cloud->server().serve("manifest.xml", "<modules>\n<module name=\"slow\"><version>1.0.0</version><url>x</url><sha256>"
                                              + onlinetest::sha256Hex(slow).toUtf8() + "</sha256><size>"
                                              + QByteArray::number(slow.size()) + "</size></module>\n</modules>\n");
    vornik::ModuleUpdater::sUpdateInfoMap.clear();
    // The cancelling call follows before any events run, so the download cannot have finished in
    // between, whatever the speed of the machine.
    send("get", "/downloadmodule", {{"downloadFile", cloud->server().url("/files/slow.zip")}}, "slow");
    send("get", "/cancelmoduledownload", {}, "cancel");
    ASSERT_TRUE(pumpUntil([&] { return repliesFor(view->scripts, "slow") > 0; }, 10000));
    EXPECT_EQ((QJsonObject{{"code", 380}, {"error", "Aborted download"}}), replyFor(view->scripts, "slow").json());
    EXPECT_EQ(0, repliesFor(view->scripts, "cancel"));
}

} // namespace pagecoursetest
