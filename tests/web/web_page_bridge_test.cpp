// The page bridge end to end: a page of the lab loads the web channel and the
// shared page-side queue (labs/sharedassets/js/clientBridge.js), calls
// clientService and keeps what its promises delivered, which the test reads
// back with runJavaScript. A page served from elsewhere gets nothing.
#include "WebTestSupport.h"
#include "LabControlsScope.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovProperty.h"
#include "online/course/CourseCommands.h"
#include "online/course/Student.h"
#include "ui/html/HtmlQtBridge.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using jovTools::jovString;
using vornik::HtmlViewWebEngine;

namespace webtest {
namespace {

// Loads the channel and the queue; window.done collects what each promise
// delivered, by a name the test chooses.
const char *const kBridgePage =
    "<html><head><meta charset='utf-8'>"
    "<script src='qrc:///qtwebchannel/qwebchannel.js'></script>"
    "<script src='../../sharedassets/js/clientBridge.js'></script>"
    "<script>"
    "window.done = {};"
    "function ask(name, method, path, args, body) {"
    "  vornik.clientBridge.call(method, path, args, body).then("
    "    function (text) { window.done[name] = {ok: true, text: text}; },"
    "    function (text) { window.done[name] = {ok: false, text: text}; });"
    "}"
    "function heard(event) { window.heardEvent = JSON.stringify(event); }"
    "</script></head><body>bridge</body></html>";

class WebPageBridgeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        env = new WebEnvironment();
        writeFile(env->labPath() + "/html/bridge.html", kBridgePage);
        QFile script(QStringLiteral(VORNIK_SOURCE_DIR "/labs/sharedassets/js/clientBridge.js"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        writeFile(env->base + "/labs/sharedassets/js/clientBridge.js", script.readAll());
        view = makePageView("<HtmlView><ViewId>bridgepage</ViewId></HtmlView>", 400, 300);
    }
    static void TearDownTestSuite()
    {
        delete view;
        view = nullptr;
        delete env;
        env = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(loadBridgePage()); }

    static bool loadBridgePage()
    {
        const QString url = "file://" + env->labPath() + "/html/bridge.html";
        return loadAndWait(view->page(), [url] { view->goToUrl(jovString(url)); });
    }

    // Starts the call in the page and waits for its promise; {ok, text}.
    static QJsonObject ask(const QString &method, const QString &path, const QJsonObject &args,
                           const QString &body = QString())
    {
        static int counter = 0;
        const QString name = QString("c%1").arg(++counter);
        const QString script = QString("ask(%1, %2, %3, %4, %5)")
                                   .arg(quoted(name), quoted(method), quoted(path),
                                        QString(QJsonDocument(args).toJson(QJsonDocument::Compact)), quoted(body));
        runScript(view->page(), script);
        QString answer;
        waitFor([&] {
            answer = runScript(view->page(), QString("JSON.stringify(window.done[%1] || null)").arg(quoted(name)));
            return answer != "null";
        });
        return QJsonDocument::fromJson(answer.toUtf8()).object();
    }
    static QString quoted(const QString &text)
    {
        const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2));
    }

    static WebEnvironment *env;
    static HtmlViewWebEngine *view;
};

WebEnvironment *WebPageBridgeTest::env = nullptr;
HtmlViewWebEngine *WebPageBridgeTest::view = nullptr;

} // namespace

TEST_F(WebPageBridgeTest, PromisesReceiveTheTextsExactly)
{
    const QString tricky = QString::fromUtf8("it's a \\ back\\slash, a \"quote\", </script> and \xc3\xa9\\");
    QJsonObject answer = ask("get", "/echo", {{"string", tricky}});
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(answer.value("text").toString().toUtf8()).object().value("echoString").toString(),
              "you said: " + tricky);

    jovTools::jovDataHolder::setDataHolderValue("count", tricky + "\nnext line", "Lab");
    answer = ask("GET", "/DataHolderValue", {{"dataholder", "count"}, {"group", "Lab"}});
    EXPECT_EQ(answer.value("text").toString(), tricky + "next line");

    answer = ask("get", "/nosuch", {});
    EXPECT_FALSE(answer.value("ok").toBool());
    const QJsonObject error = QJsonDocument::fromJson(answer.value("text").toString().toUtf8()).object();
    EXPECT_EQ(error.value("code").toInt(), 400);
    EXPECT_EQ(error.value("error").toString(), "Undefined client service: /nosuch");

    answer = ask("post", "/performaction", {{"action", "action=setdh*dh=fromPage*value=1"}});
    EXPECT_TRUE(answer.value("ok").toBool());
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("fromPage", "")), "1");
    answer = ask("post", "/performaction", {{"action", "action=runprocess*cmd=touch " + env->rootPath() + "/ran"}});
    EXPECT_FALSE(answer.value("ok").toBool());
    EXPECT_FALSE(QFile::exists(env->rootPath() + "/ran"));
}

TEST_F(WebPageBridgeTest, OneArgumentWhenThePropertySaysSo)
{
    // The entry's functions count the arguments they are given (negative for
    // a rejection).
    const auto count = [](const char *path) {
        runScript(view->page(), QString("window.argc = 0; vornik.clientBridge.bridge().then(function (o) {"
                                        " vornik.clientBridge.queue['s1'] = {"
                                        "  resolve: function () { window.argc = arguments.length; },"
                                        "  reject: function () { window.argc = -arguments.length; } };"
                                        " o.clientService('get', '%1', JSON.stringify({callbackId: 's1', string: 'x'}));"
                                        "})")
                                    .arg(path));
        QString argc;
        waitFor([&] {
            argc = runScript(view->page(), "String(window.argc)");
            return argc != "0";
        });
        return argc.toInt();
    };
    EXPECT_EQ(count("/echo"), 2);
    EXPECT_EQ(count("/nosuch"), -2);
    jovTools::jovProperty::setPropertyValue("deferred.callback.single.arg", "true");
    EXPECT_EQ(count("/echo"), 1);
    EXPECT_EQ(count("/nosuch"), -1);
    jovTools::jovProperty::setPropertyValue("deferred.callback.single.arg", "");
}

TEST_F(WebPageBridgeTest, EventFunctionsAndPagesFromElsewhere)
{
    runScript(view->page(), "vornik.clientBridge.send('get', '/registerjavascriptlistener',"
                            " {event: 'PondGrowing', callbackFunction: 'heard'})");
    // The registration has arrived once a later call is answered.
    ask("get", "/echo", {{"string", "x"}});
    ListenerEventArgs args;
    args["days"] = "7";
    jovTools::Broadcaster::Broadcast("PondGrowing", "ALL_MODELS", args);
    QString heard;
    EXPECT_TRUE(waitFor([&] {
        heard = runScript(view->page(), "window.heardEvent || ''");
        return !heard.isEmpty();
    }));
    EXPECT_EQ(QJsonDocument::fromJson(heard.toUtf8()).object().value("args").toObject().value("days").toString(), "7");

    // The channel does not let a page delete the bridge.
    vornik::HtmlQtBridge *bridge = view->getBridge();
    runScript(view->page(), "vornik.clientBridge.bridge().then(function (o) { o.deleteLater(); })");
    pump(200);
    EXPECT_TRUE(vornik::HtmlQtBridge::isBridgeActive(bridge));
    EXPECT_TRUE(ask("get", "/echo", {{"string", "still here"}}).value("ok").toBool());

    // The same page with a remote base address: calls run nothing.
    QFile page(env->labPath() + "/html/bridge.html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    QFile queue(env->base + "/labs/sharedassets/js/clientBridge.js");
    ASSERT_TRUE(queue.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll())
                             .replace("<script src='../../sharedassets/js/clientBridge.js'></script>",
                                      "<script>" + QString::fromUtf8(queue.readAll()) + "</script>");
    ASSERT_TRUE(loadAndWait(view->page(), [&] { view->setHtml(jovString(html), "http://127.0.0.1:9/"); }));
    ASSERT_EQ(runScript(view->page(), "typeof vornik.clientBridge.call"), "function");
    runScript(view->page(), "ask('remote', 'post', '/dataholdervalue', {dataholder: 'remote', value: '1'})");
    pump(300);
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("remote", "")), "");
    EXPECT_EQ(runScript(view->page(), "JSON.stringify((window.done || {}).remote || null)"), "null");
}

// A function a page registers is the page's script: it runs only while the
// view it was registered on shows a page of the lab's module folders, and a
// view that loads another page forgets the functions registered on it. Every
// page here defines "heard", so a call would show wherever it ran: in a web
// page the lab's page sent its own view to, in a page of the save folder
// another view shows, or in the lab's next page.
TEST_F(WebPageBridgeTest, EventFunctionsRunOnlyInTheLabsPages)
{
    const QByteArray heardPage = "<html><head><script>function heard(event) {"
                                 " window.heardEvent = JSON.stringify(event); }</script></head>"
                                 "<body>heard</body></html>";
    const QString site = env->rootPath() + "/site";
    ASSERT_TRUE(writeFile(site + "/course.html", heardPage));
    ASSERT_TRUE(writeFile(env->user + "/notes/saved.html", heardPage));
    ASSERT_TRUE(writeFile(env->labPath() + "/html/next.html", heardPage));
    QProcess server;
    server.setWorkingDirectory(site);
    server.start("python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1"});
    ASSERT_TRUE(server.waitForStarted(5000));
    QString port;
    ASSERT_TRUE(waitFor([&] {
        port = QRegularExpression("port (\\d+)").match(QString::fromUtf8(server.peek(4096))).captured(1);
        return !port.isEmpty();
    }));
    const QString course = "http://127.0.0.1:" + port + "/course.html";

    std::unique_ptr<HtmlViewWebEngine> side(
        makePageView("<HtmlView><ViewId>listenerside</ViewId></HtmlView>", 300, 200));
    ASSERT_TRUE(side);

    // The view is loaded with the page first; then the bridge page registers
    // "heard" on it ("listenerside") or on its own view (no view named).
    const struct
    {
        const char *label;
        HtmlViewWebEngine *target;
        QString page;
        bool registerFirst;
        bool runs;
    } cases[] = {
        {"the lab's page, its own view", view, QString(), true, true},
        {"the lab's page on another view", side.get(), "file://" + env->labPath() + "/html/next.html", false, true},
        {"a page of the save folder on another view", side.get(), "file://" + env->user + "/notes/saved.html", false,
         false},
        {"its own view gone to a web page", view, course, true, false},
        {"its own view gone to the lab's next page", view, "file://" + env->labPath() + "/html/next.html", true,
         false},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(loadBridgePage()) << c.label;
        if (c.target != view) {
            ASSERT_TRUE(loadAndWait(c.target->page(), [&] { c.target->goToUrl(jovString(c.page)); })) << c.label;
        }
        const QString on = c.target == view ? QString() : QString(", htmlView: 'listenerside'");
        runScript(view->page(), "vornik.clientBridge.send('get', '/registerjavascriptlistener',"
                                " {event: 'PondGrowing', callbackFunction: 'heard'" + on + "})");
        // The registration has arrived once a later call is answered.
        ask("get", "/echo", {{"string", "x"}});
        if (c.target == view && !c.page.isEmpty()) {
            // The page sends its own view away, as a link would.
            ASSERT_TRUE(loadAndWait(view->page(), [&] {
                runScript(view->page(), "location.href = " + quoted(c.page));
            })) << c.label;
            ASSERT_EQ(str(view->getCurrentUrl()), c.page.toStdString()) << c.label;
        }
        ListenerEventArgs args;
        args["days"] = "7";
        jovTools::Broadcaster::Broadcast("PondGrowing", "ALL_MODELS", args);
        QString heard;
        const bool came = waitFor(
            [&] {
                heard = runScript(c.target->page(), "window.heardEvent || ''");
                return !heard.isEmpty();
            },
            c.runs ? 10000 : 500);
        EXPECT_EQ(came, c.runs) << c.label << ": " << heard.toStdString();
    }

    // A registration the page before sends after its view started loading
    // the lab's next page (one with the bridge and "heard") comes too late:
    // it is dropped, not kept for the next page.
    ASSERT_TRUE(loadBridgePage());
    const QString nextBridge = env->labPath() + "/html/next-bridge.html";
    ASSERT_TRUE(writeFile(nextBridge, kBridgePage));
    bool late = false;
    const QMetaObject::Connection lateSender = QObject::connect(view->page(), &QWebEnginePage::loadStarted, [&] {
        if (late)
            return;
        late = true;
        view->getBridge()->clientService("get", "/registerjavascriptlistener",
                                         R"({"event":"PondGrowing","callbackFunction":"heard"})");
    });
    ASSERT_TRUE(loadAndWait(view->page(), [&] { view->goToUrl(jovString("file://" + nextBridge)); }));
    QObject::disconnect(lateSender);
    ASSERT_TRUE(late);
    EXPECT_EQ(view->getBridge()->getJavascriptCallbackFunction("pondgrowing"), jovString());
    jovTools::Broadcaster::Broadcast("PondGrowing", "ALL_MODELS", ListenerEventArgs());
    EXPECT_FALSE(waitFor([&] { return !runScript(view->page(), "window.heardEvent || ''").isEmpty(); }, 500));

    // A lab page that registers its function as it loads, as the start lab's
    // pages do, keeps it.
    const QString listening = env->labPath() + "/html/listening.html";
    ASSERT_TRUE(writeFile(listening, QByteArray(kBridgePage).replace(
                                         "</body>", "<script>vornik.clientBridge.send('get',"
                                                    " '/registerjavascriptlistener', {event: 'PondGrowing',"
                                                    " callbackFunction: 'heard'});</script></body>")));
    ASSERT_TRUE(loadAndWait(view->page(), [&] { view->goToUrl(jovString("file://" + listening)); }));
    EXPECT_TRUE(waitFor([&] {
        jovTools::Broadcaster::Broadcast("PondGrowing", "ALL_MODELS", ListenerEventArgs());
        return !runScript(view->page(), "window.heardEvent || ''").isEmpty();
    }));
    server.kill();
    server.waitForFinished(2000);
}

// A real page writes a script with the id of the lab's GrowPond into the
// save folder, runs it, and arms the lab's Restart button; the student's
// click afterwards runs only what the lab wrote.
TEST_F(WebPageBridgeTest, APagesLeftoversNeverRunWithTheLabsRights)
{
    testsupport::LabControlsScope controls(
        "<Lab><ComboAction><Id>GrowPond</Id><Action>action=runsimulation*mode=grow</Action></ComboAction></Lab>");
    vornik::Button *restart = controls.addButton("RestartButton", "action=comboaction*id=GrowPond");
    const QString script = env->user + "/grow.xml";
    const QString touched = env->rootPath() + "/touched";
    ASSERT_TRUE(writeFile(script, ("<Script><Id>GrowPond</Id><Action>action=runprocess*cmd=touch " + touched
                                   + "-grow</Action></Script>")
                                      .toUtf8()));
    env->performed.clear();
    env->pageOrigin.clear();

    testing::internal::CaptureStderr();
    QJsonObject answer = ask("post", "/performaction",
                             {{"action", "action=runscriptfromfile*noalerts=true*file=" + script}});
    EXPECT_FALSE(answer.value("ok").toBool());
    answer = ask("post", "/performaction",
                 {{"action", "action=addbuttonaction*actionbutton=RestartButton*clearprevious=false"
                             "*addaction=action=runprocess#cmd=touch " + touched + "-armed"}});
    EXPECT_TRUE(answer.value("ok").toBool());

    restart->simulateButtonPush(true, true, false, false);
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(env->performed, std::vector<std::string>{"action=runsimulation*mode=grow"});
    EXPECT_EQ(env->pageOrigin, std::vector<bool>{false});
    EXPECT_FALSE(QFile::exists(touched + "-grow"));
    EXPECT_FALSE(QFile::exists(touched + "-armed"));
    EXPECT_NE(lines.find("Action refused (page): runprocess"), std::string::npos) << lines;
}

TEST_F(WebPageBridgeTest, CourseServicesAnswerThePromises)
{
    // The offline default user: logged in at once, without a server.
    jovTools::jovProperty::setPropertyValue("default.user", "true");
    QJsonObject answer = ask("get", "/login", {{"user", "bob"}, {"pass", "pw"}});
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(answer.value("text").toString().toUtf8()).object(),
              (QJsonObject{{"name", "default"}, {"id", 0}, {"source", "default"}}));
    EXPECT_TRUE(vornik::Student::getPrimaryStudent() != nullptr);

    // No module folder here: the page's promise is rejected with [].
    answer = ask("get", "/localmodules", {});
    EXPECT_FALSE(answer.value("ok").toBool());
    EXPECT_EQ(answer.value("text").toString(), "[]");

    answer = ask("get", "/logout", {});
    EXPECT_TRUE(answer.value("ok").toBool());
    EXPECT_TRUE(vornik::Student::students().empty());

    // Nobody logged in: a server call is rejected with the error object.
    answer = ask("get", "/restservices/users/ids/bob", {});
    EXPECT_FALSE(answer.value("ok").toBool());
    const QJsonObject error = QJsonDocument::fromJson(answer.value("text").toString().toUtf8()).object();
    EXPECT_EQ(error, (QJsonObject{{"code", 481}, {"error", "No user"}}));

    jovTools::jovProperty::setPropertyValue("default.user", "");
    vornik::Student::releaseAll();
}

TEST_F(WebPageBridgeTest, ACourseCallCancelledByViewIdFindsThatViewsPage)
{
    ASSERT_TRUE(vornik::coursePageOfView());
    EXPECT_EQ(vornik::coursePageOfView()("bridgepage"), static_cast<vornik::CoursePage *>(view->getBridge()));
    EXPECT_EQ(vornik::coursePageOfView()("nosuchview"), nullptr);
    EXPECT_EQ(vornik::coursePageOfView()(""), nullptr);
}

} // namespace webtest
