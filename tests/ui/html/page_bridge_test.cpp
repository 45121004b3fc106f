// The page bridge without the web engine: dispatch of clientService, the
// reply scripts it gives the page view, the page gate, actions and event
// functions, and the value and lab services. A recording page view shows a
// local page of the lab "pond" unless a case says otherwise.

#include "HtmlTestSupport.h"
#include "jovTools/files/jovPageFiles.h"
#include "LabControlsScope.h"
#include "ProgramKeysCheck.h"
#include "TestSupport.h"

#include "../../action/ActionTestSupport.h"
#include "app/lab/Scene.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/values/jovProperty.h"
#include "app/runtime/VornikApp.h"
#include "online/cloud/CloudServices.h"
#include "online/course/CourseServices.h"
#include "online/course/Student.h"
#include "online/net/NetworkServices.h"
#include "ui/html/HtmlQtBridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace htmltest;
using jovTools::jovDataHolder;
using vornik::HtmlQtBridge;

namespace {

// The initialiser makes the call while the program's statics are set up, which is before a test of
// this file runs. The bool gives the call a place at namespace scope and is not read here.
const bool kProgramKeysChecked = testsupport::checkProgramKeysAtEnd();

// A reply script taken apart.
struct Reply
{
    // Decoded like the text, so an id holding quotes or backslashes compares equal to what the
    // caller passed in.
    std::string id;
    std::string verb;
    QString text;       // the first argument as the page receives it
    QJsonObject props;  // the second argument (empty with one argument)
    // 1 or 2 once a script was taken apart. It stays 0, with an empty verb, when parse() found no
    // reply in the script, so later comparisons fail as well.
    int args = 0;
};

// Undoes a single-quoted string literal of the reply script.
QString literal(const QString &inner)
{
    // JSON knows no escape for a single quote, so \' is turned back into ' before the JSON parser
    // sees the text: it\'s becomes it's. A backslash followed by a quote is written \\\' in the
    // script, becomes \\' here and is read by JSON as \'.
    QString json = inner;
    json.replace(QStringLiteral("\\'"), QStringLiteral("'"));
    // The text is wrapped as the only element of an array because a JSON document is parsed here
    // from an array or object, not from a bare string. If the escapes are invalid the document is
    // no array, the expectation fails and the result is an empty string.
    const QJsonDocument doc = QJsonDocument::fromJson(("[\"" + json + "\"]").toUtf8());
    EXPECT_TRUE(doc.isArray()) << inner.toStdString();
    return doc.array().at(0).toString();
}

// Matches the whole script against the one form a reply may have and then decodes its parts. The
// anchors at both ends make it fail on anything before or after the single resolve or reject call,
// so a text that broke out of its literal would be noticed here.
Reply parse(const std::string &script)
{
    // Group 1 is the id, 2 the verb, 3 the first argument and 4 the optional properties object.
    // Inside a literal a backslash always takes the next character with it, so only an unescaped
    // quote ends it. The dot option and the optional white space after the brace admit an object
    // spread over several lines.
    static const QRegularExpression form(
        QStringLiteral("^vornik\\.clientBridge\\.queue\\['((?:[^'\\\\]|\\\\.)*)'\\]\\.(resolve|reject)\\("
                       "'((?:[^'\\\\]|\\\\.)*)'(?:,(\\{.*\\})\\s*)?\\);$"),
        QRegularExpression::DotMatchesEverythingOption);
    Reply reply;
    const QRegularExpressionMatch match = form.match(QString::fromStdString(script));
    EXPECT_TRUE(match.hasMatch()) << script;
    // EXPECT_TRUE reports the failure but does not leave the function, so the empty reply is
    // returned by hand before the captures are read.
    if (!match.hasMatch())
        return reply;
    reply.id = literal(match.captured(1)).toStdString();
    reply.verb = match.captured(2).toStdString();
    reply.text = literal(match.captured(3));
    // A group that took no part in the match is captured as an empty string, which marks the form
    // with one argument. The next line then parses that empty string and gives an empty object.
    reply.args = match.captured(4).isEmpty() ? 1 : 2;
    reply.props = QJsonDocument::fromJson(match.captured(4).toUtf8()).object();
    return reply;
}

// Text that is no JSON object gives an empty object, not a failure. A wrong reply therefore shows
// up as an empty string or a 0 in the comparison that reads a value from it.
QJsonObject json(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A page view that counts the reloads of its speakable text.
class SpeakingView : public FakePageView
{
public:
    // The view has nullptr where makeView() would give a registered one, so a test holds it itself
    // and hands it to call() as the target.
    SpeakingView() : FakePageView(nullptr) {}
    void loadSpeakableText() override { ++speakableLoads; }
    int speakableLoads = 0;
};

// The helpers build on each other: call() runs a service and returns the new scripts, ask() adds a
// callback id and parses the single reply, and rejected() checks the verb and decodes the error
// object. The services work on program-wide state such as data holders, settings and students, so
// a test also checks that state directly and resets what it changed.
class PageBridgeTest : public PageFixture
{
protected:
    // The base fixture is set up first and torn down last, so the view and the page it shows live
    // within its lifetime. The page lies in the lab's folder, which is what lets the bridge answer
    // it.
    void SetUp() override
    {
        PageFixture::SetUp();
        view = makeView("page");
        view->goToUrl(jovString(fileUrl(addPage("html/page.html"))));
    }

    // Students, the scene table and this property are shared by the whole process and would carry
    // over into the next test. The property is set to "true" by the test of the reply literals,
    // which leaves the reset to this method.
    void TearDown() override
    {
        vornik::Student::releaseAll();
        vornik::Scene::sSectionSceneInfoVects.clear();
        jovTools::jovProperty::setPropertyValue("deferred.callback.single.arg", "");
        PageFixture::TearDown();
    }

    // Calls the service; the scripts the page received from it.
    std::vector<std::string> call(const QString &method, const QString &path, const QString &args,
                                  const QString &body = QString(), FakePageView *target = nullptr)
    {
        FakePageView *page = target ? target : view;
        // The view's list keeps growing during a test, so the size before the call marks where
        // this call's scripts begin. With two scripts recorded and one added, only the third is
        // returned.
        const size_t before = page->scripts.size();
        // The scripts are collected as soon as this returns, so just the replies given during the
        // call are seen. A service that answered later would look like one that gave no reply.
        page->getBridge()->clientService(method, path, args, body);
        return std::vector<std::string>(page->scripts.begin() + long(before), page->scripts.end());
    }

    // Calls with callback id "7" and expects exactly one reply.
    Reply ask(const QString &method, const QString &path, QJsonObject args, const QString &body = QString())
    {
        // The arguments are a copy, so the caller's object stays as it was, and an id already in
        // it is replaced. The id has to be a string, because a numeric one gets no reply.
        args.insert(QStringLiteral("callbackId"), QStringLiteral("7"));
        const auto scripts = call(method, path, QJsonDocument(args).toJson(QJsonDocument::Compact), body);
        EXPECT_EQ(scripts.size(), 1u) << path.toStdString();
        // Without a script the count above has already failed. The empty reply avoids calling
        // back() on an empty vector and lets the test go on to its other checks.
        return scripts.empty() ? Reply() : parse(scripts.back());
    }

    // The rejection's error object.
    QJsonObject rejected(const Reply &reply)
    {
        // Meant for rejections that carry the error object. A rejection whose text is a plain
        // response or an action's text decodes to an empty object, so those tests look at the
        // reply's text instead.
        EXPECT_EQ(reply.verb, "reject");
        return json(reply.text);
    }

    FakePageView *view = nullptr;
};

} // namespace

TEST_F(PageBridgeTest, UnknownPathsAreRejectedWithTheErrorObjectAndProperties)
{
    // Uses call() to see the raw script and an id other than the one ask() sends, which proves
    // that the queue entry is addressed by the caller's own id.
    const auto scripts = call("GET", "/nosuch", R"({"callbackId":"17"})");
    ASSERT_EQ(scripts.size(), 1u);
    // rfind with position 0 can match only at the start of the string, so a result of 0 means
    // "begins with". The same idiom is used throughout these tests.
    EXPECT_EQ(scripts[0].rfind("vornik.clientBridge.queue['17'].reject(", 0), 0u) << scripts[0];
    const Reply reply = parse(scripts[0]);
    const QJsonObject error = json(reply.text);
    EXPECT_EQ(error.value("code").toInt(), 400);
    EXPECT_EQ(error.value("error").toString(), "Undefined client service: /nosuch");
    EXPECT_EQ(reply.props.value("path").toString(), "/nosuch");
    // Comparing with a JSON false also proves that the property is there. Reading it with toBool()
    // would give false for an absent key too.
    EXPECT_EQ(reply.props.value("showResponseInAlert"), QJsonValue(false));
    const QString stamp = reply.props.value("timestamp").toString();
    // The time is in whole seconds and ends in Z: 2026-01-02T03:04:05Z matches, the same time with
    // milliseconds or an offset does not.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(stamp).hasMatch())
        << stamp.toStdString();

    // Paths that only begin like a service are no service; "/restservices"
    // without its slash is none either.
    for (const char *path : {"/loginx", "/restservices", "/RestServicesX/users", "/downloadmodules"})
        EXPECT_EQ(rejected(ask("get", path, {})).value("error").toString(),
                  QString("Undefined client service: ") + path);
}

TEST_F(PageBridgeTest, ArgumentsThatAreNoObjectAreIgnoredAndNumericIdsGetNoReply)
{
    // None of these texts yields a callback id: an empty object, an array, an empty string,
    // something that is not JSON, and a bare string. Each call must come back without a script and
    // without stopping the test.
    for (const char *args : {"{}", "[1,2]", "", "no json", R"("text")"})
        EXPECT_TRUE(call("post", "/dataholdervalue", args).empty()) << args;

    // The service runs, the page is not answered.
    EXPECT_TRUE(call("post", "/dataholdervalue", R"({"callbackId":5,"dataholder":"x","value":"1"})").empty());
    // The holder proves that the service ran. The missing reply comes from the id being the number
    // 5, since the same request with a string id is answered.
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("x", "")), "1");
    // No id at all: the same.
    EXPECT_TRUE(call("post", "/dataholdervalue", R"({"dataholder":"x","value":"2"})").empty());
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("x", "")), "2");
}

TEST_F(PageBridgeTest, MethodAndPathMatchInAnyCase)
{
    jovDataHolder::setDataHolderValue("count", "12", "Lab");
    // The reply's path property keeps the spelling the page used, although the lookup ignores
    // case. A page can therefore match the reply to its own request.
    const Reply reply = ask("GET", "/DataHolderValue", {{"dataholder", "count"}, {"group", "Lab"}});
    EXPECT_EQ(reply.verb, "resolve");
    EXPECT_EQ(reply.text, "12");
    EXPECT_EQ(reply.props.value("path").toString(), "/DataHolderValue");

    // A second name for the expression service, here also without the leading slash. The service
    // name in the answer shows that it reaches the same code as /expressionevaluator.
    const Reply expression = ask("get", "evaluateexpression", {{"exp", "NUM[2+3]"}});
    EXPECT_EQ(expression.verb, "resolve");
    EXPECT_EQ(json(expression.text).value("service").toString(), "ExpressionEvaluator");
}

TEST_F(PageBridgeTest, OnlyLocalModuleContentIsServed)
{
    // Three addresses that are not module content: a web page, a local file outside the module
    // folders, and no address at all.
    for (const char *page : {"http://127.0.0.1:9/page.html", "file:///tmp/elsewhere.html", ""}) {
        view->goToUrl(page);
        EXPECT_TRUE(call("post", "/dataholdervalue", R"({"callbackId":"1","dataholder":"y","value":"1"})").empty())
            << page;
        // Actions pass the same gate as the value services. It writes 2 where the call before
        // writes 1, so if the check of the holder fails, its value tells which of the two got
        // through.
        EXPECT_TRUE(call("get", "/performaction", R"({"callbackId":"1","action":"action=setdh*dh=y*value=2"})")
                        .empty());
        // Silence alone would not show that nothing ran, because a service can run without
        // replying. The holder has to be untouched as well.
        EXPECT_EQ(str(jovDataHolder::getDataHolderValue("y", "")), "") << page;
    }
    // A downloaded module's page is local content too.
    view->goToUrl(jovString(fileUrl(user + "/labs/other/index.html")));
    EXPECT_EQ(call("post", "/dataholdervalue", R"({"callbackId":"1","dataholder":"y","value":"3"})").size(), 1u);
}

TEST_F(PageBridgeTest, RepliesAreStringLiteralsThePageReceivesExactly)
{
    // Used further down to send replies through handleCallback(), which consults the property for
    // the number of arguments. The cases before that build the script directly with replyScript().
    HtmlQtBridge *bridge = view->getBridge();
    struct Case
    {
        const char *text;
        const char *received;
    };
    // Line breaks are dropped from the text, so "one\ntwo\r\nthree" arrives as "onetwothree". In
    // all other rows the page receives exactly the text that was sent, including a closing script
    // tag, a backslash at the end and a text that tries to close the literal and the call.
    const Case cases[] = {
        {"one\ntwo\r\nthree", "onetwothree"},
        {"it's", "it's"},
        {"ends in a backslash\\", "ends in a backslash\\"},
        {"\\'); alert(1); ('", "\\'); alert(1); ('"},
        {"{\"a\":\"say \\\"hi\\\"\"}", "{\"a\":\"say \\\"hi\\\"\"}"},
        {"</script><script>x()</script>", "</script><script>x()</script>"},
        {"tab\tand \xc3\xa9", "tab\tand \xc3\xa9"},
    };
    // parse() accepts a script only as one whole call, so a text that ended its literal early
    // would fail there already. The properties are compared too, to show that the first argument
    // did not disturb the second.
    for (const Case &c : cases) {
        QVariantMap props{{"path", "/echo"}};
        const Reply reply = parse(str(HtmlQtBridge::replyScript("7", true, c.text, props)));
        EXPECT_EQ(reply.text.toStdString(), c.received);
        EXPECT_EQ(reply.props.value("path").toString(), "/echo");
    }
    // An id that tries to leave its literal stays a text.
    QVariantMap props;
    // The quote and bracket in this id would end the queue lookup if they were put in unescaped.
    // Getting the id back unchanged shows that it stayed inside its literal.
    EXPECT_EQ(parse(str(HtmlQtBridge::replyScript("a'];evil();['", false, "x", props))).id, "a'];evil();['");

    // One argument when the property says so.
    jovTools::jovProperty::setPropertyValue("deferred.callback.single.arg", "true");
    // The properties are still passed in, so a reply with a single argument is the doing of the
    // property set above and not of an empty map.
    QVariantMap single{{"path", "/x"}};
    bridge->handleCallback(200, "ok", "", "3", single);
    bridge->handleCallback(404, "", "missing", "4", single);
    // A fatal check, because the next lines index the list from its end and would read outside it
    // with fewer than two scripts.
    ASSERT_GE(view->scripts.size(), 2u);
    EXPECT_EQ(parse(view->scripts[view->scripts.size() - 2]).args, 1);
    // The error object is itself sent as a string, so its quotes appear escaped inside the
    // single-quoted literal. With no response text the code and the message form the object, and
    // no properties follow.
    EXPECT_EQ(view->scripts.back(),
              R"(vornik.clientBridge.queue['4'].reject('{\"code\":404,\"error\":\"missing\"}');)");
}

TEST_F(PageBridgeTest, RejectionsCarryTheResponseOrTheErrorObject)
{
    HtmlQtBridge *bridge = view->getBridge();
    QVariantMap props{{"path", "/restservices/x"}, {"timestamp", "2026-01-02T03:04:05Z"}};
    // The last two arguments are the network error's number and text. With them given, the page
    // gets the error object and the response "busy page" is left out. The number arrives as the
    // string "5", while the status code stays a number.
    bridge->handleCallback(503, "busy page", "Service \"down\"", "1", props, 5, "Host \"gone\"");
    Reply reply = parse(view->scripts.back());
    EXPECT_EQ(reply.verb, "reject");
    EXPECT_EQ(reply.text.toStdString(),
              R"({"code":503,"error":"Service \"down\"","qtCode":"5","qtError":"Host \"gone\""})");
    // The caller's timestamp is passed on as it was given and not replaced by the time of the
    // reply.
    EXPECT_EQ(reply.props.value("timestamp").toString(), "2026-01-02T03:04:05Z");

    // Without a network error, a response text that is not empty goes to the page as it is, and
    // the error message is not used. With an empty response the error object takes its place, as
    // the 404 in the test before shows.
    bridge->handleCallback(404, "not here", "ignored", "2", props);
    reply = parse(view->scripts.back());
    EXPECT_EQ(reply.verb, "reject");
    EXPECT_EQ(reply.text, "not here");

    // Another success code than 200 resolves the call as well.
    bridge->handleCallback(201, "made", "", "3", props);
    EXPECT_EQ(parse(view->scripts.back()).verb, "resolve");

    // An empty id means that nobody waits for the answer, so no script is made. The same count
    // then serves for the late reply below.
    const size_t count = view->scripts.size();
    bridge->handleCallback(200, "nobody waits", "", "", props);
    EXPECT_EQ(view->scripts.size(), count);
    // A late reply after the view went on to a page from elsewhere is dropped.
    view->goToUrl("http://127.0.0.1:9/other.html");
    // The gate is asked again when the reply is delivered, not just when the request came in. The
    // view's address at that moment decides, so id "8" gets no script.
    bridge->handleCallback(200, "late", "", "8", props);
    EXPECT_EQ(view->scripts.size(), count);
    // Back to the lab's page, since the next request would otherwise get no answer at all.
    view->goToUrl(jovString(fileUrl(labPath() + "/html/page.html")));

    // Debugging: the script is also shown in an alert.
    ask("get", "/echo", {{"string", "hi"}, {"showResponseInAlert", true}});
    ASSERT_EQ(prompt.alerts.size(), 1u);
    EXPECT_EQ(prompt.alerts[0].rfind(" / Sending to html view:\n\nvornik.clientBridge.queue['7'].resolve(", 0), 0u);
}

// A text a page hands over that the action manager refuses is named with the
// page it came from.
TEST_F(PageBridgeTest, ARefusedTextNamesThePageItCameFrom)
{
    // Only one capture of stderr can be open at a time, so each test that starts one has to fetch
    // it before it ends, even if it does not read the text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("post", "/performaction", {{"action", "action=setdh*dh=Twice*message=a*message=b"}}).verb, "reject");
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Action refused: the argument \"message\" is given twice with different values from the page \""
                         + fileUrl(labPath() + "/html/page.html").toStdString() + "\"\n"),
              std::string::npos)
        << lines;
    // The contradiction is found before the action runs, so its holder stays empty although the
    // holder's name was given only once.
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("Twice", "")), "");
}

// A page's action is answered as what happened to it: one that ran, or
// that waits to run (queued, timed for its model, held while the queues
// are paused), resolves the page's call with its text, and runs; one that
// failed, or was refused, rejects it.
TEST_F(PageBridgeTest, AnActionThatWaitsToRunIsAnsweredAsAccepted)
{
    // The model "pond", whose timestep the test sets, the default model of
    // a host that keeps the fixture's folders.
    actiontest::FakeModel pond("pond");
    actiontest::FakeHost pondHost;
    // The folders and the running modules come from the fixture's host, so the view's page still
    // counts as the lab's own page while this host is in place.
    pondHost.baseDir = host.baseDir;
    pondHost.saveDir = host.saveDir;
    pondHost.runningModules = host.runningModules;
    pondHost.models["pond"] = &pond;
    pondHost.defaultModel = &pond;
    vornik::ActionManager::setHost(&pondHost);
    // The queue is handed over to the manager and is later retired through the model's address,
    // which is its key. Timed and queued actions need it to have somewhere to wait.
    vornik::ActionManager::AddActionQueue(new vornik::ActionQueue(&pond, &pond));
    const struct
    {
        const char *text;
        const char *verb;
        const char *runs; // the value the action sets once the model reached timestep 3
    } cases[] = {
        {"action=setdh*dh=AaActed*value=now", "resolve", "now"},
        {"action=setdh*dh=AaActed*value=queued*queue=true", "resolve", "queued"},
        {"action=setdh*dh=AaActed*value=timed*model=pond*timestep=3", "resolve", "timed"},
        {"action=setdh*dh=AaActed*value=soon*timestep=+2", "resolve", "soon"},
        {"action=setdh*dh=AaActed*value=unmet*conditions=1 > 2", "reject", ""},
        {"action=runprocess*cmd=true", "reject", ""},
        {"action=nosuchaction*value=x", "reject", ""},
    };
    testing::internal::CaptureStderr();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for every row, so a value can only come from that row's action.
        jovDataHolder::setDataHolderValue("AaActed", "", "");
        // At timestep 0 neither timed row is due. The one for timestep 3 and the one for +2, which
        // falls on step 2, must therefore be answered while they still wait; raising the timestep
        // to 3 before the flush makes both due.
        pond.run.timestep = 0;
        const Reply reply = ask("post", "/performaction", {{"action", c.text}});
        EXPECT_EQ(reply.verb, c.verb);
        // The text of the action comes back with either verb, so a page can tell which of its
        // actions the answer is about.
        EXPECT_EQ(reply.text.toStdString(), c.text);
        pond.run.timestep = 3;
        // Runs what became due with the new timestep. For rows that already ran it changes
        // nothing, and for rejected rows it shows that nothing was left in a queue.
        vornik::ActionManager::FlushAllQueues();
        EXPECT_EQ(str(jovDataHolder::getDataHolderValue("AaActed", "")), c.runs);
    }
    // Held while all queues are paused: accepted, and run once they go on.
    vornik::ActionManager::PauseAllQueues();
    EXPECT_EQ(ask("post", "/performaction", {{"action", "action=setdh*dh=AaActed*value=paused"}}).verb, "resolve");
    // The last row left the holder empty, so an empty value here means that the action is still
    // being held although the page's call has been resolved.
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("AaActed", "")), "");
    vornik::ActionManager::UnpauseAllQueues();
    vornik::ActionManager::FlushAllQueues();
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("AaActed", "")), "paused");
    testing::internal::GetCapturedStderr();

    // The queue is retired and cleared away while its model still exists, and then the fixture's
    // host is put back. A fatal assertion added further up would skip these lines and leave the
    // manager with addresses of destroyed locals.
    vornik::ActionManager::RetireQueueWithKey(&pond);
    vornik::ActionManager::RetireInactiveQueues();
    vornik::ActionManager::setHost(&host);
}

TEST_F(PageBridgeTest, PagesPerformOnlyWhatPagesMay)
{
    // Counts the calls that reach the command. Staying at 0 shows that a refusal comes before the
    // command is called, not as a failure reported by it.
    int started = 0;
    // Takes the place of the real command, so no process is started even if the check fails. The
    // function refers to a local counter, so it has to be removed before the test ends.
    vornik::Commands::add({{"runprocess", [&started](vornik::Action *) {
                                ++started;
                                return 0;
                            }}});
    testing::internal::CaptureStderr();

    // An action that pages may use goes first, to show that the rejections below are about the
    // actions and not about the page.
    Reply reply = ask("post", "/performaction", {{"action", "action=setdh*dh=x*value=1"}});
    EXPECT_EQ(reply.verb, "resolve");
    EXPECT_EQ(reply.text, "action=setdh*dh=x*value=1");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("x", "")), "1");

    // An unknown name, two commands that pages may not use and a text without an action are all
    // answered with the text itself, not with an error object.
    for (const char *text : {"action=nosuchaction*x=1", "action=runprocess*cmd=touch /tmp/x",
                             "action=deletemodule*module=pond", "not an action at all"}) {
        reply = ask("post", "/performaction", {{"action", text}});
        EXPECT_EQ(reply.verb, "reject") << text;
        EXPECT_EQ(reply.text.toStdString(), text);
    }
    // No action text: the error object.
    EXPECT_EQ(rejected(ask("post", "/performaction", {})).value("code").toInt(), 385);
    EXPECT_EQ(started, 0);
    // The refused deletemodule named this very lab, so its folder has to be there still.
    EXPECT_TRUE(QDir(labPath()).exists());
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Action refused (page): runprocess"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Action refused (page): deletemodule"), std::string::npos) << lines;
    vornik::Commands::remove("runprocess");
}

// What a page leaves behind never runs with the lab's rights: a script it
// wrote into the save folder under the id of a lab's combo action (one a
// button runs, one a scene runs on entry) takes neither's place, and an
// action it adds to a lab's button is refused as the page's when the
// student clicks. The click and the scene run what the lab wrote.
TEST_F(PageBridgeTest, WhatAPageLeavesBehindNeverRunsWithTheLabsRights)
{
    // Each start is recorded with its command and its origin, so the test sees whose rights it ran
    // with and not merely that it ran.
    std::vector<std::pair<std::string, vornik::ActionOrigin>> started;
    vornik::Commands::add({{"runprocess", [&started](vornik::Action *action) {
                                started.emplace_back(str(action->getArgumentValue("cmd", true)), action->getOrigin());
                                return 0;
                            }}});
    // The lab's own definitions of the two ids. They are in place before the page acts, so the
    // page's scripts below meet ids that are already taken.
    testsupport::LabControlsScope controls(
        "<Lab><ComboAction><Id>GrowPond</Id><Action>action=runprocess*cmd=lab-grow</Action></ComboAction>"
        "<Script><Id>AnnounceScene</Id><Action>action=runprocess*cmd=lab-announce</Action></Script></Lab>");
    vornik::Button *restart = controls.addButton("RestartButton", "action=comboaction*id=GrowPond");

    testing::internal::CaptureStderr();
    for (const char *id : {"GrowPond", "AnnounceScene"}) {
        const QString file = user + "/" + id + ".xml";
        // The test writes the file itself. What matters is that it lies in the save folder, where
        // a page can write, and reuses an id of the lab.
        writeFile(file, QByteArray("<Script><Id>") + id + "</Id><Action>action=runprocess*cmd=page</Action></Script>");
        EXPECT_EQ(ask("post", "/performaction", {{"action", "action=runscriptfromfile*noalerts=true*file=" + file}}).verb,
                  "reject")
            << id;
    }
    // The inner action is written with # between its parts, because a * would end the argument of
    // the outer action. With clearprevious=false the lab's action stays on the button beside the
    // new one, so a click sets off both.
    EXPECT_EQ(ask("post", "/performaction",
                  {{"action", "action=addbuttonaction*actionbutton=RestartButton*clearprevious=false"
                              "*addaction=action=runprocess#cmd=page-armed"}})
                  .verb,
              "resolve");
    // Adding the action resolves but starts nothing. Its rights are judged at the click, not when
    // it is added.
    EXPECT_TRUE(started.empty());

    // The student clicks Restart; a scene is entered.
    restart->simulateButtonPush(true, true, false, false);
    // Stands for the scene's entry: the program performs the lab's script by its id. Had the
    // page's file replaced that script, the record would show "page" here.
    vornik::ActionManager::PerformAction("action=comboaction*id=AnnounceScene", nullptr, false, vornik::ActionOrigin::Program);
    const std::string lines = testing::internal::GetCapturedStderr();
    // The comparison is exact, so there must be two starts, in this order and both with the
    // program's origin. The added "page-armed" is absent because it was refused before it reached
    // the command.
    const std::vector<std::pair<std::string, vornik::ActionOrigin>> labOnly = {
        {"lab-grow", vornik::ActionOrigin::Program}, {"lab-announce", vornik::ActionOrigin::Program}};
    EXPECT_EQ(started, labOnly);
    EXPECT_NE(lines.find("Action refused (page): runscriptfromfile: a page may not replace the lab's combo action "
                         "GrowPond"),
              std::string::npos)
        << lines;
    // This line comes from the click. The page never asked for runprocess directly in this test,
    // only as the action it added to the button.
    EXPECT_NE(lines.find("Action refused (page): runprocess"), std::string::npos) << lines;
    vornik::Commands::remove("runprocess");
}

// The program's secrets (the cloud store's key, the course secrets, the REST
// log key, the proxy password) never reach a page by any path, and a page
// cannot change them, nor where and as whom the program signs in (the
// servers, the proxy, the cloud identity) or which folders it uses. The
// program itself keeps them; a lab's own keys, whatever their names, stay
// its pages' to read and write.
TEST_F(PageBridgeTest, PagesNeitherSeeNorSetSecrets)
{
    using jovTools::ApplicationSettings;
    using jovTools::jovProperty;
    vornik::installNetworkServices();
    vornik::installCloudStore();
    vornik::installCourseServices();
    // Each secret's value contains the word SECRET in capitals, so one search finds any of them in
    // a reply. The lab's own SecretWord does not match, since the search heeds case and its value
    // is different anyway.
    ApplicationSettings::setValue("cloud.identity.key", "K-SECRET");
    ApplicationSettings::setValue("course.data.secret", "D-SECRET");
    ApplicationSettings::setValue("restservice.log.key", "L-SECRET");
    ApplicationSettings::setValue("cloud.identity.host", "identity.example");
    ApplicationSettings::setValue("page.colour", "green");
    jovProperty::setPropertyValue("proxy.password", "P-SECRET");
    // The list and the id "live" belong together: the program finds the address of its server by
    // looking up the entry with that id. Further down rest.server must still give this entry's
    // address.
    const std::string servers = R"([{"id":"live","url":"https://course.example"}])";
    jovProperty::setPropertyValue("server.environment.list", jovString(servers.c_str()));
    ApplicationSettings::setValue("server.id", "live");
    // Holds a tag instead of a value. Reading this ordinary holder would reveal the key if the tag
    // were expanded for the page.
    jovDataHolder::setDataHolderValue("Indirect", "$$_appsettings::cloud.identity.key_$$", "");
    // A lab's own keys.
    jovDataHolder::setDataHolderValue("SecretWord", "open sesame", "");
    jovDataHolder::setDataHolderValue("TokensLeft", "3", "");
    ApplicationSettings::setValue("PasswordHint", "a fish");
    testing::internal::CaptureStderr();

    struct Read
    {
        const char *method;
        const char *path;
        QJsonObject args;
    };
    // The same secrets by different routes: by group or without one, under another group, in other
    // capitals, with a .mac suffix, through another holder's tag, by whole group, in an
    // expression, and through actions that would copy a value or test it.
    const std::vector<Read> reads = {
        {"get", "/applicationsettings", {{"keys", "cloud.identity.key,course.data.secret,restservice.log.key"}}},
        {"get", "/dataholdervalue", {{"dataholder", "cloud.identity.key"}, {"group", "appsettings"}}},
        {"get", "/dataholdervalue", {{"dataholder", "cloud.identity.key"}}},
        {"get", "/dataholdervalue", {{"dataholder", "Cloud.Identity.Key"}, {"group", "properties"}}},
        {"get", "/dataholdervalue", {{"dataholder", "proxy.password"}}},
        {"get", "/dataholdervalue", {{"dataholder", "Proxy.Password.mac"}, {"group", "properties"}}},
        {"get", "/dataholdervalue", {{"dataholder", "Indirect"}}},
        {"get", "/dataholdervalues", {{"dataholders", "restservice.log.key"}, {"group", "appsettings"}}},
        {"get", "/dataholdergroupvalues", {{"dataholdergroups", "appsettings,properties"}}},
        {"get", "/expressionevaluator", {{"exp", "$$_appsettings::course.data.secret_$$"}}},
        {"post", "/performaction", {{"action", "action=setdh*dh=Leak*value=$$_::cloud.identity.key_$$"}}},
        {"post", "/performaction",
         {{"action", "action=setdh*dh=Probe*value=hit*reqdataholdervalue=cloud.identity.key,~K"}}},
    };
    for (const Read &read : reads) {
        const Reply reply = ask(read.method, read.path, read.args);
        // The verb is left open, because a route may either refuse or answer with something empty.
        // What counts is that the reply does not contain the value.
        EXPECT_FALSE(reply.text.contains("SECRET")) << read.path << ": " << reply.text.toStdString();
    }
    // These two actions leave their result in a holder instead of the reply. Leak would hold a
    // copy of the key, and Probe would be set if the condition on the key were judged true, which
    // would tell the page something about its value.
    EXPECT_EQ(ask("get", "/dataholdervalue", {{"dataholder", "Leak"}}).text, "");
    EXPECT_EQ(ask("get", "/dataholdervalue", {{"dataholder", "Probe"}}).text, "");
    // What is no secret still reads as before: a lab's own keys, the servers
    // and the folders.
    const QJsonObject settings =
        json(ask("get", "/dataholdergroupvalues", {{"dataholdergroups", "appsettings"}}).text).value("dataholders").toObject();
    EXPECT_EQ(settings.value("cloud.identity.host").toString(), "identity.example");
    EXPECT_EQ(settings.value("page.colour").toString(), "green");
    EXPECT_EQ(settings.value("PasswordHint").toString(), "a fish");
    // The secret is left out of the group altogether, so the page does not get its key with an
    // empty value either.
    EXPECT_FALSE(settings.contains("cloud.identity.key"));
    // The folder is given without a group and can be read, although the writes below show that a
    // page cannot change it.
    const QJsonObject lab = json(ask("get", "/dataholdervalues", {{"dataholders", "SecretWord,TokensLeft,DownloadDir"}}).text)
                                .value("dataholders")
                                .toObject();
    EXPECT_EQ(lab.value("SecretWord").toString(), "open sesame");
    EXPECT_EQ(lab.value("TokensLeft").toString(), "3");
    EXPECT_EQ(lab.value("DownloadDir").toString().toStdString(), user.toStdString());
    EXPECT_EQ(ask("get", "/dataholdervalue", {{"dataholder", "server.environment.list"}}).text.toStdString(), servers);

    struct Write
    {
        const char *method;
        const char *path;
        QJsonObject args;
    };
    // Covers the setting, holder and action routes to the same kinds of keys. The row with
    // page.colour and cloud.identity.user, and the one with TokensLeft and DownloadDir, show that
    // one forbidden key is enough to have a request for several rejected.
    const std::vector<Write> writes = {
        {"post", "/applicationsettings", {{"keys", "cloud.identity.host"}, {"values", "evil.example"}}},
        {"post", "/dataholdervalue", {{"dataholder", "cloud.identity.key"}, {"group", "appsettings"}, {"value", "x"}}},
        {"put", "/dataholdervalues",
         {{"dataholders", "page.colour,cloud.identity.user"}, {"values", "red,evil"}, {"group", "appsettings"}}},
        {"post", "/performaction", {{"action", "action=setproperty*property=cloud.identity.host*value=evil.example"}}},
        {"post", "/performaction", {{"action", "action=setapplicationsetting*setting=cloud.identity.key*value=x"}}},
        {"post", "/performaction", {{"action", "action=setdh*dh=course.data.secret*group=appsettings*value=x"}}},
        {"post", "/performaction", {{"action", "action=setproperty*idvalue=proxy.password:x"}}},
        {"post", "/performaction", {{"action", "action=opencalculator"}}},
        // The servers, the proxy and the folders.
        {"post", "/dataholdervalue", {{"dataholder", "server.environment.list"}, {"group", "appsettings"}, {"value", "[]"}}},
        {"post", "/dataholdervalue", {{"dataholder", "Server.Id.mac"}, {"group", "properties"}, {"value", "x"}}},
        {"post", "/applicationsettings", {{"keys", "runtime.update.url"}, {"values", "https://evil.example/m.xml"}}},
        {"put", "/dataholdervalues", {{"dataholders", "TokensLeft,DownloadDir"}, {"values", "9,/tmp/evil"}}},
        {"post", "/dataholdervalue", {{"dataholder", "BaseDir"}, {"value", "/tmp/evil"}}},
        {"post", "/performaction", {{"action", "action=setapplicationsetting*setting=server.environment.list*value=[]"}}},
        {"post", "/performaction", {{"action", "action=setproperty*property=proxy.host*value=evil.example"}}},
        {"post", "/performaction", {{"action", "action=setdh*dh=CurrentLabPath*value=/tmp/evil"}}},
    };
    for (const Write &write : writes)
        EXPECT_EQ(ask(write.method, write.path, write.args).verb, "reject") << write.path;
    // Actions that put their result in a holder the page names.
    EXPECT_EQ(ask("post", "/performaction", {{"action", "action=regexp*regexp=(evil)*string=/tmp/evil*capturedh=DownloadDir"}}).verb,
              "resolve");
    EXPECT_EQ(ask("post", "/performaction", {{"action", "action=dataholdermath*dataholder=FileUrlPrefix*add=1"}}).verb,
              "resolve");
    // A lab's own keys are its pages' to write.
    EXPECT_EQ(ask("post", "/dataholdervalue", {{"dataholder", "TokensLeft"}, {"value", "2"}}).verb, "resolve");
    EXPECT_EQ(ask("post", "/performaction", {{"action", "action=setdh*dh=SecretWord*value=closed"}}).verb, "resolve");
    EXPECT_EQ(ask("post", "/applicationsettings", {{"keys", "PasswordHint"}, {"values", "a bird"}}).verb, "resolve");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("TokensLeft", "")), "2");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("SecretWord", "")), "closed");
    EXPECT_EQ(str(ApplicationSettings::getValue("PasswordHint")), "a bird");
    // Clearing the settings from a page keeps what a page may not write.
    EXPECT_EQ(ask("delete", "/applicationsettings", {}).verb, "resolve");
    EXPECT_EQ(ask("post", "/performaction", {{"action", "action=clearapplicationsettings"}}).verb, "resolve");

    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Page read refused: cloud.identity.key"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Page write refused: cloud.identity.host"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Page write refused: DownloadDir"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Action refused (page): setproperty"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Action refused (page): opencalculator"), std::string::npos) << lines;

    // Read outside any page request, as the program reads them, so these values show the stored
    // state and not what a page would be given.
    EXPECT_EQ(str(ApplicationSettings::getValue("cloud.identity.key")), "K-SECRET");
    EXPECT_EQ(str(ApplicationSettings::getValue("course.data.secret")), "D-SECRET");
    EXPECT_EQ(str(ApplicationSettings::getValue("restservice.log.key")), "L-SECRET");
    EXPECT_EQ(str(ApplicationSettings::getValue("cloud.identity.host")), "identity.example");
    EXPECT_EQ(str(ApplicationSettings::getValue("cloud.identity.user")), "");
    EXPECT_EQ(str(ApplicationSettings::getValue("page.colour")), "");
    EXPECT_EQ(str(ApplicationSettings::getValue("PasswordHint")), "");
    EXPECT_EQ(str(jovProperty::getPropertyValue("proxy.password")), "P-SECRET");
    EXPECT_EQ(str(jovProperty::getPropertyValue("proxy.host")), "");
    EXPECT_EQ(str(jovProperty::getPropertyValue("server.environment.list")), servers);
    EXPECT_EQ(str(ApplicationSettings::getValue("server.id")), "live");
    // The test never sets this property. It follows from server.id and the server list, so the old
    // address proves that neither was changed.
    EXPECT_EQ(str(jovProperty::getPropertyValue("rest.server")), "https://course.example");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("runtime.update.url", "appsettings")), "");
    // The .mac form is checked in both spellings, because the refused write used capitals and an
    // entry could have been stored under either.
    for (const char *id : {"Server.Id.mac", "server.id.mac"})
        EXPECT_FALSE(jovDataHolder::exists(id, "properties")) << id;
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("DownloadDir", "")), user.toStdString());
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("BaseDir", "")), base.toStdString());
    // Adding 1 to the prefix was accepted as an action, yet the holder still has the text it had
    // before.
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("FileUrlPrefix", "")), "file://");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("CurrentLabPath", "")), "");

    // A page told of a changed setting learns which, not a secret's value.
    call("get", "/registerjavascriptlistener",
         R"({"event":"ApplicationSettingChanged","callbackFunction":"settingChanged"})");
    ApplicationSettings::setValue("restservice.log.key", "L2-SECRET");
    ApplicationSettings::setValue("page.colour", "blue");
    // All scripts of the view are joined, including the earlier replies, so the search for a
    // secret covers everything the page was sent in this test. An ordinary setting is reported
    // with its value, a secret one by its name alone.
    std::string told;
    for (const std::string &script : view->scripts)
        told += script;
    EXPECT_NE(told.find("restservice.log.key"), std::string::npos) << told;
    EXPECT_NE(told.find("blue"), std::string::npos) << told;
    EXPECT_EQ(told.find("SECRET"), std::string::npos) << told;
    // Settings and properties outlive the test, and the fixture's own TearDown resets neither of
    // these.
    ApplicationSettings::clear();
    jovProperty::setPropertyValue("proxy.password", "");
}

// A tag a page plants in a value is expanded again when the lab's own
// actions read that value later, outside the page's scope; a secret never
// becomes text through a tag, so the planted tag gives nothing there either,
// while a tag of an ordinary setting still reads as it always did.
TEST_F(PageBridgeTest, ATagAPagePlantsCarriesNoSecretOutThroughTheLabsActions)
{
    using jovTools::ApplicationSettings;
    vornik::installCloudStore();
    ApplicationSettings::setValue("cloud.identity.key", "K-SECRET");
    ApplicationSettings::setValue("page.colour", "green");
    // The third column is what the lab's copy must hold. The first three rows name the same key
    // with its group, without it and in other capitals. The last row shows that expansion as such
    // still works, so the empty results are not due to tags being ignored.
    const struct
    {
        const char *holder;
        const char *tag;
        const char *copied;
    } rows[] = {
        {"Planted", "$$_appsettings::cloud.identity.key_$$", ""},
        {"PlantedBare", "$$_cloud.identity.key_$$", ""},
        {"PlantedCase", "$$_AppSettings::Cloud.Identity.Key_$$", ""},
        {"Colour", "$$_appsettings::page.colour_$$", "green"},
    };
    testing::internal::CaptureStderr();
    for (const auto &row : rows) {
        // Storing the tag is not refused, since it is just text at this point. What matters is
        // what it turns into when it is read later.
        EXPECT_EQ(ask("post", "/dataholdervalue", {{"dataholder", row.holder}, {"value", row.tag}}).verb, "resolve")
            << row.holder;
        // The lab's button copies what the page left behind into a holder of its own.
        vornik::ActionManager::PerformAction(
            jovString("action=setdh*dh=Copy") + row.holder + "*value=$$_" + row.holder + "_$$", nullptr, false, vornik::ActionOrigin::Program);
        EXPECT_EQ(str(jovDataHolder::getDataHolderValue(jovString("Copy") + row.holder, "")), row.copied)
            << row.holder;
        // The page reads the copy as well, so a value that reached it by way of the lab's action
        // would be noticed here too.
        EXPECT_FALSE(ask("get", "/dataholdervalue", {{"dataholder", QString("Copy") + row.holder}})
                         .text.contains("SECRET"))
            << row.holder;
    }
    testing::internal::GetCapturedStderr();
    // The program itself still reads its key.
    EXPECT_EQ(str(ApplicationSettings::getValue("cloud.identity.key")), "K-SECRET");
    ApplicationSettings::clear();
}

// Nor does a page set what decides how the program runs and starts
// (development mode, the start lab, the default user, the programs it
// starts) by any service of the bridge, so the next start, which reads the
// deployment's properties and then the settings file, is as the deployment
// says. A lab's own settings and the course context macros stay the pages'.
TEST_F(PageBridgeTest, PagesSetNothingThatDecidesHowTheProgramRunsOrStarts)
{
    using jovTools::ApplicationSettings;
    using jovTools::jovProperty;
    namespace programkeys = jovTools::programkeys;
    // Making a property enters it among the program's properties, so the pointers are not needed
    // here. This runs twice, once for the first start and once for the simulated next one.
    const auto deployment = [] {
        new jovProperty("dev.mode", "false");
        new jovProperty("startup.lab", "duckweed_pond");
        new jovProperty("page.colour", "green");
    };
    deployment();
    // Besides plain requests there are a .mac name in capitals sent with PATCH, and lists in which
    // a harmless key stands beside a protected one. The last three rows try the same keys by way
    // of actions.
    const struct
    {
        const char *method;
        const char *path;
        QJsonObject args;
    } writes[] = {
        {"post", "/applicationsettings", {{"keys", "dev.mode"}, {"values", "true"}}},
        {"put", "/applicationsettings", {{"keys", "page.colour,startup.lab"}, {"values", "red,elsewhere"}}},
        {"post", "/dataholdervalue", {{"dataholder", "dev.mode"}, {"group", "appsettings"}, {"value", "true"}}},
        {"PATCH", "/dataholdervalue", {{"dataholder", "Dev.Mode.mac"}, {"group", "properties"}, {"value", "true"}}},
        {"put", "/dataholdervalues",
         {{"dataholders", "startup.lab,default.user"}, {"values", "elsewhere,false"}, {"group", "appsettings"}}},
        {"post", "/dataholdervalue", {{"dataholder", "CalculatorProgram"}, {"group", "properties"}, {"value", "/tmp/x"}}},
        {"post", "/performaction", {{"action", "action=setapplicationsetting*setting=dev.mode*value=true"}}},
        {"post", "/performaction", {{"action", "action=setproperty*property=CalculatorProgram*value=/tmp/x"}}},
        {"post", "/performaction", {{"action", "action=setdh*dh=startup.lab*group=appsettings*value=elsewhere"}}},
    };
    testing::internal::CaptureStderr();
    for (const auto &write : writes)
        EXPECT_EQ(ask(write.method, write.path, write.args).verb, "reject") << write.path;
    // Context macros: no reply either way.
    call("post", "/setcontextmacro", R"({"name":"dev.mode","value":"true"})");
    call("post", "/setcontextmacro", R"({"name":"CURRENT_COURSE","value":"bio101"})");
    // The page's own setting is accepted. It is also what proves at the next start that the
    // settings file was written and read.
    EXPECT_EQ(ask("post", "/applicationsettings", {{"keys", "page.colour"}, {"values", "red"}}).verb, "resolve");
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Page write refused: dev.mode"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Page write refused: CalculatorProgram"), std::string::npos) << lines;
    EXPECT_FALSE(jovDataHolder::exists("dev.mode", "ContextMacroGroup"));
    EXPECT_EQ(str(programkeys::holder("CURRENT_COURSE", "ContextMacroGroup")), "bio101");
    EXPECT_FALSE(programkeys::flag("dev.mode"));
    EXPECT_EQ(str(programkeys::text("CalculatorProgram")), "galculator");

    // The next start.
    jovDataHolder::clearDataHolderGroup("appsettings");
    jovDataHolder::clearDataHolderGroup("properties");
    // The properties are made before the file is loaded, and the order matters: page.colour is
    // "green" here and "red" in the file, and the later one has to win. A protected key in the
    // file would win in the same way, so it must never get there.
    deployment();
    ASSERT_TRUE(ApplicationSettings::loadApplicationSettings());
    // Neither the deployment nor the file gives development mode, and the start lab is the
    // deployment's one, not the "elsewhere" a page asked for.
    EXPECT_FALSE(programkeys::flag("dev.mode"));
    EXPECT_EQ(str(programkeys::text("startup.lab")), "duckweed_pond");
    EXPECT_EQ(str(programkeys::text("CalculatorProgram")), "galculator");
    EXPECT_EQ(str(ApplicationSettings::getValue("page.colour")), "red");
    ApplicationSettings::clear();
    jovDataHolder::clearDataHolderGroup("properties");
}

TEST_F(PageBridgeTest, RegisteredFunctionsReceiveTheirEvents)
{
    // A registration is not answered even when it carries a usable callback id.
    EXPECT_TRUE(call("get", "/registerjavascriptlistener",
                     R"({"callbackId":"1","event":"PondGrowing","callbackFunction":"first"})")
                    .empty());
    // A second registration for the same event from the same view replaces the first. The
    // broadcast below must call "second" and never "first".
    EXPECT_TRUE(call("get", "/registerjavascriptlistener",
                     R"({"callbackId":"1","event":"PondGrowing","callbackFunction":"second"})")
                    .empty());
    FakePageView *other = makeView("other");
    other->goToUrl(jovString(fileUrl(addPage("html/other.html"))));
    // The request comes from the first page but names the other view, so the function is
    // registered for that view and its events go there.
    call("get", "/registerjavascriptlistener",
         R"({"event":"downloadprogress","callbackFunction":"progress","htmlView":"other"})");
    // An id that is no page view is ignored.
    PlainViewable plain("plain");
    call("get", "/registerjavascriptlistener", R"({"event":"x","callbackFunction":"f","htmlView":"plain"})");
    call("get", "/registerjavascriptlistener", R"({"event":"x","callbackFunction":"f","htmlView":"none"})");

    ListenerEventArgs args;
    args["days"] = "7";
    jovTools::Broadcaster::Broadcast("PondGrowing", "ALL_MODELS", args);
    ASSERT_FALSE(view->scripts.empty());
    const std::string &script = view->scripts.back();
    // The function's arguments begin on a line of their own and hold the event's values as JSON,
    // in which the days are the string "7".
    EXPECT_EQ(script.rfind("second(\n", 0), 0u) << script;
    EXPECT_NE(script.find("\"days\": \"7\""), std::string::npos) << script;
    for (const std::string &s : view->scripts)
        EXPECT_EQ(s.rfind("first(", 0), std::string::npos);

    jovTools::Broadcaster::Broadcast("downloadprogress", "ALL_MODELS", ListenerEventArgs());
    ASSERT_FALSE(other->scripts.empty());
    EXPECT_EQ(other->scripts.back().rfind("progress(\n", 0), 0u);

    // The function is a page's script: in whatever else the view shows
    // later, a page of the save folder or a web page, it is not run.
    for (const QString &elsewhere :
         {fileUrl(user + "/notes/saved.html"), QString("http://127.0.0.1:8000/course.html")}) {
        // The address is changed directly instead of through goToUrl(), so the registration stays
        // as it is and only the address differs when the event arrives. The view's address at that
        // moment decides whether the function is run.
        other->current = jovString(elsewhere);
        const size_t before = other->scripts.size();
        jovTools::Broadcaster::Broadcast("downloadprogress", "ALL_MODELS", ListenerEventArgs());
        EXPECT_EQ(other->scripts.size(), before) << elsewhere.toStdString();
    }
}

TEST_F(PageBridgeTest, LiveBridgesAndRepliesAfterThePageClosed)
{
    FakePageView *other = makeView("other");
    HtmlQtBridge *bridge = other->getBridge();
    EXPECT_TRUE(HtmlQtBridge::isBridgeActive(bridge));
    const auto active = HtmlQtBridge::getActiveBridges();
    // The list comes in the order of the pointers, and the test holds it to that.
    EXPECT_TRUE(std::is_sorted(active.begin(), active.end()));
    EXPECT_NE(std::find(active.begin(), active.end(), bridge), active.end());

    // Taken while the bridge exists, because the handle is what a late reply can still ask with
    // once the page is gone.
    const vornik::CoursePage::Handle handle = bridge->handle();
    // The view made last is the last in the list, so this destroys it together with its bridge.
    // From here on the bridge pointer may only be compared, not followed.
    views.pop_back(); // the page view closes
    EXPECT_FALSE(HtmlQtBridge::isBridgeActive(bridge));
    EXPECT_FALSE(vornik::CoursePage::isActive(handle));

    // A bridge without page view builds its replies and drops them.
    HtmlQtBridge orphan(nullptr);
    // There is no page whose address could be judged, and the service runs all the same, as the
    // holder on the next line shows.
    orphan.clientService("post", "/dataholdervalue", R"({"callbackId":"1","dataholder":"z","value":"4"})");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("z", "")), "4");
}

TEST_F(PageBridgeTest, DataHoldersAndSettingsAreReadAndWritten)
{
    jovDataHolder::setDataHolderValue("a", "1", "Lab");
    jovDataHolder::setDataHolderValue("b", "2", "Lab");
    Reply reply = ask("get", "/dataholdervalues", {{"dataholders", "a,b"}, {"group", "Lab"}});
    // Both sides are parsed before they are compared, so the order of the keys and the white space
    // do not matter.
    EXPECT_EQ(json(reply.text), json(R"({"dataholders":{"a":"1","b":"2"}})")) << reply.text.toStdString();

    EXPECT_EQ(rejected(ask("post", "/dataholdervalues", {{"dataholders", "c,d"}, {"values", "1,2,3"}}))
                  .value("error")
                  .toString(),
              "keys and values arrays sizes not equal");
    // The sizes are compared before anything is written, so with two keys and three values not
    // even the first pair is stored.
    EXPECT_FALSE(jovDataHolder::exists("c", ""));

    // The second value is "1\,5" in quotes. The escaped comma belongs to the value, so the list
    // splits into x and 1,5 and matches the two keys; split at every comma it would give three
    // values and be rejected.
    ask("put", "/dataholdervalues", {{"dataholders", "c,d"}, {"values", "x,\"1\\,5\""}, {"group", "G"}});
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("c", "G")), "x");
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("d", "G")), "1,5");
    EXPECT_EQ(rejected(ask("delete", "/dataholdervalues", {{"dataholders", "c"}})).value("error").toString(),
              "Unsupported method: delete");

    // PATCH is accepted as a write like post and put, while delete is not supported for holders.
    EXPECT_EQ(ask("PATCH", "/dataholdervalue", {{"dataholder", "p"}, {"value", "9"}, {"group", "G"}}).verb,
              "resolve");
    EXPECT_EQ(ask("get", "/dataholdervalue", {{"dataholder", "p"}, {"group", "G"}}).text, "9");
    EXPECT_EQ(rejected(ask("delete", "/dataholdervalue", {{"dataholder", "p"}})).value("error").toString(),
              "Unsupported method: delete");

    // The values of the named groups are merged into one flat object without the group names. A
    // JSON object gives its keys sorted, hence the fixed order.
    reply = ask("get", "/dataholdergroupvalues", {{"dataholdergroups", "Lab,G"}});
    EXPECT_EQ(json(reply.text).value("dataholders").toObject().keys(),
              QStringList({"a", "b", "c", "d", "p"}));
    // An empty list of groups means all groups, so the program's own BaseDir appears beside the
    // holders of Lab and G.
    reply = ask("get", "/dataholdergroupvalues", {{"dataholdergroups", ""}});
    const QJsonObject all = json(reply.text).value("dataholders").toObject();
    for (const char *id : {"a", "b", "c", "d", "p", "BaseDir"})
        EXPECT_TRUE(all.contains(id)) << id;
    EXPECT_EQ(rejected(ask("post", "/dataholdergroupvalues", {})).value("error").toString(),
              "Unsupported method: post");

    ask("post", "/applicationsettings", {{"keys", "s1,s2"}, {"values", "on,off"}});
    EXPECT_EQ(str(jovTools::ApplicationSettings::getValue("s1")), "on");
    reply = ask("get", "/applicationsettings", {{"keys", "s1,s2"}});
    EXPECT_EQ(json(reply.text), json(R"({"appsettings":{"s1":"on","s2":"off"}})"));
    // Unlike the data holder services this one knows delete, and without keys it clears the
    // settings.
    EXPECT_EQ(ask("delete", "/applicationsettings", {}).verb, "resolve");
    EXPECT_EQ(str(jovTools::ApplicationSettings::getValue("s1")), "");
    EXPECT_EQ(str(jovTools::ApplicationSettings::getValue("s2")), "");
}

// What a page sets can be stored and read back: a key or value holding a
// NUL, which no file of the program can hold, is refused with a clear answer
// and nothing of its request is kept. The settings file then reads back,
// with the program's own settings, and nothing is set aside as unreadable.
TEST_F(PageBridgeTest, WhatAPageSetsIsStoredAndReadsBack)
{
    using jovTools::ApplicationSettings;
    ApplicationSettings::setValue("course.data.secret", "D-SECRET");
    ApplicationSettings::setValue("page.colour", "green");
    // Built from a character because a C string literal would end at the NUL, and the requests
    // would lose exactly what they are about.
    const QString nul(QChar(0));
    // The NUL stands in a key or in a value, and also in the second of two pairs whose first is
    // fine. In that row page.colour must still be refused together with its neighbour.
    const struct {
        const char *path;
        QJsonObject args;
    } requests[] = {
        {"/applicationsettings", {{"keys", "x" + nul}, {"values", "1"}}},
        {"/applicationsettings", {{"keys", "dev.mode" + nul}, {"values", "true"}}},
        {"/applicationsettings", {{"keys", "page.colour,shade"}, {"values", "red,a" + nul + "b"}}},
        {"/dataholdervalue", {{"dataholder", "shade" + nul}, {"group", "appsettings"}, {"value", "1"}}},
        {"/dataholdervalue", {{"dataholder", "shade"}, {"group", "appsettings"}, {"value", "a" + nul}}},
        {"/dataholdervalues", {{"dataholders", "page.colour"}, {"group", "appsettings"}, {"values", nul}}},
    };
    for (const auto &request : requests) {
        SCOPED_TRACE(QJsonDocument(request.args).toJson(QJsonDocument::Compact).toStdString());
        const QJsonObject error = rejected(ask("post", request.path, request.args));
        EXPECT_EQ(error.value("code").toInt(), 400);
        EXPECT_EQ(error.value("error").toString(), "A key or value holds a NUL, which the program's files cannot hold");
    }
    // Two of the requests held a valid key page.colour with another value. That it is still
    // "green" shows that a refused request is dropped as a whole.
    EXPECT_EQ(str(ApplicationSettings::getValue("page.colour")), "green");
    EXPECT_FALSE(jovDataHolder::exists("shade", "appsettings"));
    ask("post", "/applicationsettings", {{"keys", "shade"}, {"values", "blue"}}); // the file is written

    // Empties the settings in memory, so that what is read below can only come from the file.
    jovDataHolder::clearDataHolderGroup("appsettings");
    // Reads the file directly first, so its own result tells whether it can be read. The usual
    // loading comes after that, and the folder is then searched for a file set aside as
    // unreadable.
    EXPECT_TRUE(jovDataHolder::loadFromXmlFile(ApplicationSettings::getApplicationSettingsFilePath(),
                                               ApplicationSettings::getSettingsKey(), false));
    EXPECT_EQ(str(ApplicationSettings::getValue("course.data.secret")), "D-SECRET");
    EXPECT_EQ(str(ApplicationSettings::getValue("page.colour")), "green");
    EXPECT_EQ(str(ApplicationSettings::getValue("shade")), "blue");
    EXPECT_TRUE(ApplicationSettings::loadApplicationSettings());
    const QDir folder = QFileInfo(ApplicationSettings::getApplicationSettingsFilePath().toQString()).absoluteDir();
    EXPECT_TRUE(folder.entryList({"*unreadable*"}).isEmpty());
    EXPECT_EQ(str(ApplicationSettings::getValue("course.data.secret")), "D-SECRET");
    ApplicationSettings::clear();
}

TEST_F(PageBridgeTest, WebStorageNeedsAUserAndContextMacrosFillPaths)
{
    // Without a student there is nobody whose storage could be read. Both "key" and "keys" are
    // given, so one set of arguments serves all three services.
    for (const char *path : {"/webstoragevalue", "/webstoragevalues", "/webstoragemodulevalues"})
        EXPECT_EQ(rejected(ask("get", path, {{"key", "k"}, {"keys", "k"}})).value("error").toString(), "No user")
            << path;
    EXPECT_EQ(rejected(ask("post", "/clearwebstorage", {})).value("error").toString(), "No primary user");
    EXPECT_EQ(ask("get", "/dataholdervalue", {{"dataholder", "BaseDir"}}).text, base);

    // A user without web storage: reads are empty, writes store nothing.
    vornik::Student::addStudent(new vornik::Student("someone", "pw"));
    // The write resolves although nothing is kept, and the read after it gives an empty text, not
    // an error. Clearing is stricter and reports that there is no storage.
    EXPECT_EQ(ask("post", "/webstoragevalue", {{"key", "k"}, {"value", "v"}}).verb, "resolve");
    EXPECT_EQ(ask("get", "/webstoragevalue", {{"key", "k"}}).text, "");
    EXPECT_EQ(json(ask("get", "/webstoragevalues", {{"keys", "k"}}).text),
              json(R"({"webstoragevalues":{}})"));
    EXPECT_EQ(rejected(ask("post", "/clearwebstorage", {})).value("error").toString(),
              "Unable to obtain web storage object: ");

    EXPECT_TRUE(call("post", "/setcontextmacro", R"({"callbackId":"1","name":"_COURSE_","value":"42"})").empty());
    jovString path = "/restservices/courses/_COURSE_/x";
    // Replaces inside the string it is given: _COURSE_ becomes 42. The path therefore has to be
    // set anew before the second try below.
    HtmlQtBridge::replaceContextMacrosInString(path);
    EXPECT_EQ(str(path), "/restservices/courses/42/x");
    EXPECT_TRUE(call("post", "/clearcontextmacros", R"({"callbackId":"1"})").empty());
    path = "/restservices/courses/_COURSE_/x";
    HtmlQtBridge::replaceContextMacrosInString(path);
    // With the macros cleared the name stays in the path as it was written, without being emptied
    // and without an error.
    EXPECT_EQ(str(path), "/restservices/courses/_COURSE_/x");
}

TEST_F(PageBridgeTest, EchoExpressionsAndSceneData)
{
    // Encoding is turned on by the string "true": abc becomes YWJj. The JSON value true in the
    // next request does not count, and the text comes back plain.
    EXPECT_EQ(json(ask("get", "/echo", {{"string", "abc"}, {"base64", "true"}}).text).value("echoString").toString(),
              "you said: YWJj");
    EXPECT_EQ(json(ask("get", "/echo", {{"string", "abc"}, {"base64", true}}).text).value("echoString").toString(),
              "you said: abc");

    Reply reply = ask("get", "/expressionevaluator", {{"exp", "NUM[6*7]"}});
    // Only the beginning is compared, so the result may carry decimals after 42.
    EXPECT_TRUE(json(reply.text).value("result").toString().startsWith("42")) << reply.text.toStdString();
    reply = ask("get", "/expressionevaluator", {{"exp", ""}});
    EXPECT_EQ(reply.verb, "reject");
    EXPECT_EQ(json(reply.text).value("error").toString(), "Unable to evaluate expression");
    EXPECT_EQ(json(reply.text).value("service").toString(), "ExpressionEvaluator");

    EXPECT_EQ(rejected(ask("post", "/scenedata", {})).value("error").toString(),
              "Unsupported method: post for service: SceneData");
    // One inner list for each section. The numbers are the index over all scenes, the index of the
    // section and the index within the section: Growth is scene 2, in section 1, at page 0.
    vornik::Scene::sSectionSceneInfoVects = {{{"Intro", "Section_0", 0, 0, 0}, {"Sprouting", "Section_0", 1, 0, 1}},
                                             {{"Growth", "Section_1", 2, 1, 0}}};
    jovDataHolder::setDataHolderValue("visited", "yes", "scene");
    QJsonObject data = json(ask("get", "/scenedata", {}).text);
    // The holders of the "scene" group come along only on request, so they must be absent here
    // although one is set.
    EXPECT_FALSE(data.contains("dataholders"));
    const QJsonObject sprouting = data.value("scenes").toObject().value("Section_0").toObject().value("Sprouting").toObject();
    // Indexes are sent as strings, and this comparison would fail for the number 1.
    EXPECT_EQ(sprouting.value("masterIndex"), QJsonValue("1"));
    EXPECT_EQ(sprouting.value("pageIndex"), QJsonValue("1"));
    EXPECT_EQ(data.value("scenes").toObject().value("Section_1").toObject().value("Growth").toObject().value("sectionIndex"),
              QJsonValue("1"));
    data = json(ask("get", "/scenedata", {{"includeDataholders", "yes"}}).text);
    EXPECT_EQ(data.value("dataholders").toObject().value("visited").toString(), "yes");
}

TEST_F(PageBridgeTest, TextFilesStayInsideTheSaveFolderAwayFromTheLabsFiles)
{
    const QString inside = user + "/notes/n.txt";
    // Only writing is served under this path. A get is neither answered, although it has an id,
    // nor does it create the file.
    EXPECT_TRUE(call("get", "/textfile", QString(R"({"callbackId":"1","filepath":"%1","text":"x"})").arg(inside)).empty());
    EXPECT_FALSE(QFile::exists(inside));

    // The path may be given as a file address, and its prefix is removed before the path is
    // judged.
    EXPECT_EQ(ask("post", "/textfile", {{"filepath", "file://" + inside}, {"text", "hello"}}).verb, "resolve");
    QFile file(inside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "hello");
    // With no text argument the body of the request is written.
    EXPECT_EQ(ask("post", "/textfile", {{"filepath", user + "/notes/b.txt"}}, "from the body").verb, "resolve");
    EXPECT_TRUE(QFile::exists(user + "/notes/b.txt"));

    // Taken as written and written without following links: not through a
    // link outside the save folder that leads into it, nor one inside it
    // that leads out, nor a folder that turns into one after the judgement.
    const QString home = mRoot.path() + "/home";
    // A folder beside the save folder, outside what a page may write. Its file is the target that
    // three of the paths below reach through links, so its content shows whether a link was
    // followed.
    ASSERT_TRUE(writeFile(home + "/victim.txt", "victim"));
    ASSERT_TRUE(QFile::link(user + "/notes", mRoot.path() + "/into"));
    ASSERT_TRUE(QFile::link(home, user + "/out"));
    ASSERT_TRUE(QFile::link(home + "/victim.txt", user + "/victim-link"));
    QDir().mkpath(user + "/flip");
    // Called with the path just before a file is opened. On the first file below "flip" it
    // replaces that folder by a link to the outside folder, so the path changes after it was
    // judged. The test for an existing link keeps this from happening twice.
    jovTools::pagefiles::setBeforeOpen([this, home](const QString &path) {
        if (path.startsWith(user + "/flip/") && !QFileInfo(user + "/flip").isSymLink()) {
            QDir(user + "/flip").removeRecursively();
            QFile::link(home, user + "/flip");
        }
    });

    // Never a file the lab loader reads (a module folder: the base folder's
    // or a downloaded one) nor one of the program's secret files.
    jovTools::pageaccess::addSecretFiles("bridge test sign-ins", [this] { return jovString(user); }, "*.cred*");
    // Outside the save folder, reaching out of it with "..", relative, empty, inside a module
    // folder whether installed or downloaded, matching the secret pattern, or passing through a
    // link in some direction. All get the same code, and the message repeats the path as it was
    // given.
    for (const QString &path : {mRoot.path() + "/outside.txt", user + "/../escape.txt", QString("/tmp/x.txt"),
                                QString("relative.txt"), QString(), labPath() + "/interface_files.xml",
                                labPath() + "/out/b.txt", user + "/labs/marsh/extra.xml", user + "/me.cred",
                                mRoot.path() + "/into/in.txt", user + "/out/victim.txt", user + "/victim-link",
                                user + "/flip/victim.txt"}) {
        const QJsonObject error = rejected(ask("post", "/textfile", {{"filepath", path}, {"text", "x"}}));
        EXPECT_EQ(error.value("code").toInt(), 381);
        EXPECT_EQ(error.value("error").toString(), "Can't write to file: " + path);
    }
    jovTools::pageaccess::removeSecretFiles("bridge test sign-ins");
    jovTools::pagefiles::setBeforeOpen(nullptr);
    // The paths through "out", "victim-link" and "flip" would all have ended in this file.
    EXPECT_EQ(testsupport::readAll(home + "/victim.txt"), QByteArray("victim"));
    // Hidden entries are listed too, so a temporary file left behind in the outside folder would
    // be noticed.
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"victim.txt"});
    // This is where the path through the outer link "into" leads. The folder is one a page may
    // write, but the way there is not accepted.
    EXPECT_FALSE(QFile::exists(user + "/notes/in.txt"));
    EXPECT_FALSE(QFile::exists(mRoot.path() + "/outside.txt"));
    EXPECT_FALSE(QFile::exists(mRoot.path() + "/escape.txt"));
    EXPECT_FALSE(QFile::exists(labPath() + "/interface_files.xml"));
    EXPECT_FALSE(QFile::exists(user + "/labs/marsh"));
    EXPECT_FALSE(QFile::exists(user + "/me.cred"));
}

// A page reads files only in the running lab's module folders, the shared
// labs folder and the save folder, through every action the bridge performs
// for it: not the user's own files elsewhere under the home folder (kept to
// the user or not), another year's settings or another server's sign-in, nor
// a name of its own that turns into a link to one of them after its check.
// What it saved and the lab's own files read back. What it writes over a
// program runs no more.
TEST_F(PageBridgeTest, APageReadsOnlyWherePagesReadFilesAndWritesNoPrograms)
{
    const QString home = mRoot.path() + "/home";
    const QString privateKey = home + "/.ssh/id_rsa";
    writeFile(privateKey, "PRIVATE KEY");
    // One file outside is readable by its owner alone, and shared.txt keeps ordinary permissions.
    // Both must be refused, since the folder decides and not the permissions.
    ASSERT_TRUE(QFile::setPermissions(privateKey, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    writeFile(home + "/shared.txt", "shared");
    writeFile(home + "/Vornik 2023/folivant.settings", "old settings");
    writeFile(home + "/Vornik/other-server/me.cred", "verifier");
    writeFile(user + "/notes/flip.txt", "plain");
    writeFile(user + "/notes/mine.txt", "mine");
    // The counterpart inside the save folder: readable by the owner alone, and still given to the
    // page.
    ASSERT_TRUE(QFile::setPermissions(user + "/notes/mine.txt", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    writeFile(labPath() + "/images/about.txt", "duckweed");
    writeFile(base + "/labs/common/shared.txt", "common");
    // Replaces the page's own file by a link to the key after the path was judged and before it is
    // opened. The path alone would pass, so the opening itself has to notice the link.
    jovTools::pagefiles::setBeforeOpen([this, privateKey](const QString &path) {
        if (path == user + "/notes/flip.txt" && !QFileInfo(path).isSymLink()) {
            QFile::remove(path);
            QFile::link(privateKey, path);
        }
    });
    const struct {
        QString file;
        const char *verb;
        const char *text;
    } cases[] = {
        {privateKey, "reject", ""},
        {"file://" + privateKey, "reject", ""},
        {home + "/shared.txt", "reject", ""},
        {home + "/Vornik 2023/folivant.settings", "reject", ""},
        {home + "/Vornik/other-server/me.cred", "reject", ""},
        {user + "/../home/shared.txt", "reject", ""},
        {user + "/notes/flip.txt", "reject", ""},
        {user + "/notes/mine.txt", "resolve", "mine"},
        {labPath() + "/images/about.txt", "resolve", "duckweed"},
        {base + "/labs/common/shared.txt", "resolve", "common"},
    };
    testing::internal::CaptureStderr();
    for (const auto &c : cases) {
        // A value the action has to change in either case: a successful read puts the file's text
        // there and a refused one leaves it empty. "before" still standing would mean that the
        // holder was not touched.
        jovDataHolder::setDataHolderValue("read", "before", "");
        const QString action = "action=textfile*readdh=read*path=" + c.file;
        EXPECT_EQ(ask("post", "/performaction", {{"action", action}}).verb, c.verb) << c.file.toStdString();
        EXPECT_EQ(str(jovDataHolder::getDataHolderValue("read", "")), std::string(c.text)) << c.file.toStdString();
    }
    const std::string lines = testing::internal::GetCapturedStderr();
    jovTools::pagefiles::setBeforeOpen(nullptr);
    // The path in the message is the one the page named, not the target of the link that replaced
    // it.
    EXPECT_NE(lines.find("Action refused (page): textfile: a page reads files only inside the lab's module folders, "
                         "the shared labs folder and the save folder: " + (user + "/notes/flip.txt").toStdString()),
              std::string::npos)
        << lines;

    // A program in the save folder that the page writes over, through the
    // bridge's text file and through an action, no longer runs.
    const QFileDevice::Permissions runs = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    for (const char *name : {"bridge", "action"}) {
        writeFile(user + "/bin/" + name, "#!/bin/sh\ntrue\n");
        ASSERT_TRUE(QFile::setPermissions(user + "/bin/" + name, runs));
    }
    EXPECT_EQ(ask("post", "/textfile", {{"filepath", user + "/bin/bridge"}, {"text", "#!/bin/sh\necho page"}}).verb,
              "resolve");
    EXPECT_EQ(ask("post", "/performaction",
                  {{"action", "action=textfile*path=" + user + "/bin/action*writetext=echo page"}})
                  .verb,
              "resolve");
    // Writing keeps the owner's right to read and removes every execute right, by the bridge's own
    // service as well as by the action.
    for (const char *name : {"bridge", "action"}) {
        const QFileDevice::Permissions now = QFile::permissions(user + "/bin/" + name);
        EXPECT_FALSE(now & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)) << name;
        EXPECT_TRUE(now & QFileDevice::ReadOwner) << name;
    }
}

TEST_F(PageBridgeTest, PageEventsReloadTheSpeakableText)
{
    // Not the fixture's view, because the reloads are counted in this class. It is passed to
    // call() as the target, so its own bridge gets the events.
    auto speaking = std::make_unique<SpeakingView>();
    speaking->goToUrl(jovString(fileUrl(addPage("html/s.html"))));
    for (const char *event : {"InstructionsPageRendered", "instructionspagerendered", "SomethingElse"})
        EXPECT_TRUE(call("post", "/weblayerevent", QString(R"({"callbackId":"1","event":"%1"})").arg(event),
                         QString(), speaking.get())
                        .empty());
    // The event's name is compared without regard to case, so two of the three events reload the
    // text and the third does nothing.
    EXPECT_EQ(speaking->speakableLoads, 2);
}

TEST_F(PageBridgeTest, ModuleQuestionsNeedTheDefaultUser)
{
    const QString questions = labPath() + "/json/modules-pond-questions.json";
    writeFile(questions, "[1]");
    // Without any student the request is refused with 401, although the file exists.
    EXPECT_EQ(rejected(ask("get", "/modulequestions", {{"module", "pond"}})).value("code").toInt(), 401);
    vornik::Student::addStudent(new vornik::Student("someone", "pw"));
    // Being signed in is not enough; the student has to be the default one. The file is read
    // afterwards to show that the refused put did not change it.
    EXPECT_EQ(rejected(ask("put", "/modulequestions", {{"module", "pond"}}, "[2]")).value("error").toString(),
              "No default user");
    QFile file(questions);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[1]");
    file.close();

    // The other student has to go first, so that the default user is the one signed in for the
    // requests below.
    vornik::Student::logout("all_users");
    vornik::Student::addStudent(new vornik::Student("default", ""));
    EXPECT_EQ(ask("get", "/modulequestions", {}).text, "[1]"); // the current lab
    // Before the new content is written the old one is kept beside it with the ending .bak, so the
    // backup holds [1] once the file holds [2].
    EXPECT_EQ(ask("put", "/modulequestions", {{"module", "pond"}}, "[2]").verb, "resolve");
    EXPECT_EQ(ask("get", "/modulequestions", {{"module", "pond"}}).text, "[2]");
    QFile backup(questions + ".bak");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), "[1]");

    // Names with a separator of either kind or with ".." get the same answer as a lab that is not
    // installed, so the reply does not tell a refused name from an unknown one.
    for (const char *module : {"../pond", "a/b", "a\\b", "..", "absent"})
        EXPECT_EQ(rejected(ask("get", "/modulequestions", {{"module", module}})).value("error").toString(),
                  QString("Module unavailable locally: ") + module);
    // The shared folders beside the labs are no lab, nor are "." and a
    // hidden folder there, which are folders but no installed lab: no
    // question file of theirs is written or read.
    for (const QString shared : {"common", "sharedassets", ".", ".stash"}) {
        SCOPED_TRACE(shared.toStdString());
        const QString sharedFile = base + "/labs/" + shared + "/json/modules-" + shared + "-questions.json";
        // The folder for the file is made beforehand, so a write could not fail merely for want of
        // it. The absent file then shows that the name was refused.
        QDir().mkpath(QFileInfo(sharedFile).absolutePath());
        for (const char *method : {"put", "post", "get"})
            EXPECT_EQ(rejected(ask(method, "/modulequestions", {{"module", shared}}, "[3]")).value("error").toString(),
                      "Module unavailable locally: " + shared);
        EXPECT_FALSE(QFileInfo::exists(sharedFile));
    }
    // An installed lab without a question file. The name is accepted this time, and the answer is
    // 404 for the file instead of the message about the module.
    QDir().mkpath(base + "/labs/quiet");
    const QJsonObject error = rejected(ask("get", "/modulequestions", {{"module", "quiet"}}));
    EXPECT_EQ(error.value("code").toInt(), 404);
    EXPECT_TRUE(error.value("error").toString().startsWith("Unable to read from path: "));
}
