// Page views on the real web engine: command links in the main frame and in
// frames, refused in pages served over HTTP; the web channel with the page
// bridge, inline HTML and scripts; the shared zoom; A4 PDF files; HTML
// windows; speech of page texts; copying from a page; the inspector window.
// The views are shared by the cases: every view costs an engine page.
#include "WebTestSupport.h"
#include "action/ApplicationActions.h"
#include "jovTools/values/jovPageAccess.h"
#include "app/runtime/QuitReleases.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovSpeech.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovProperty.h"
#include "ui/controls/ActionTextEdits.h"
#include "ui/html/HtmlQtBridge.h"
#include "ui/html/HtmlWindow.h"
#include "ui/html/WebInspector.h"
#include "ui/shell/MainFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QWebEngineView>
#include "ProgramKeysCheck.h"

using jovTools::jovString;
using vornik::ActionManager;
using vornik::HtmlView;
using vornik::HtmlViewWebEngine;
using vornik::HtmlWindow;


// The run fails when the program read a key its table does not declare.
static const bool kProgramKeysChecked = testsupport::checkProgramKeysAtEnd();
namespace webtest {
namespace {

const char *const kLinksPage = "<html><body>\n"
                               "<a id='run' href='vornik?action=runsimulation'>run</a>\n"
                               "<a id='upper' href='Vornik?action=runsimulation'>upper</a>\n"
                               "<iframe srcdoc=\"<a id='f' href='vornik/?action=runsimulation*from=frame'>f</a>\">"
                               "</iframe>\n"
                               "</body></html>\n";

const char *const kTextPage = "<html><head><style>"
                              "body { margin: 0 } "
                              "#block { background: black; height: 120px; -webkit-print-color-adjust: exact }"
                              "</style></head><body><div id='block'></div><p id='words'>Duckweed doubles.</p>"
                              "</body></html>\n";

// Records what it is asked to say; ready at once.
class SayingEngine : public jovTools::jovSpeechEngine
{
public:
    void say(const QString &text) override { said.push_back(text.toStdString()); }
    void stop() override {}
    void pause() override {}
    void resume() override {}
    QStringList voiceNames() const override { return {"test"}; }
    QString currentVoiceName() const override { return "test"; }
    void selectVoice(int) override {}
    std::vector<std::string> said;
};

class WebPageViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        env = new WebEnvironment();
        writeFile(env->labPath() + "/instructions/links.html", kLinksPage);
        writeFile(env->labPath() + "/html/intro.html", kTextPage);
        writeFile(env->labPath() + "/html/second.html", kTextPage);
        instructions = makeView("<InstructionsView><ViewId>instructions</ViewId></InstructionsView>");
        side = makeView("<HtmlView><ViewId>side</ViewId></HtmlView>");
        fixed = makeView("<HtmlView><ViewId>fixed</ViewId><FixedHtmlZoom>true</FixedHtmlZoom></HtmlView>");
    }
    static void TearDownTestSuite()
    {
        for (HtmlViewWebEngine *view : {instructions, side, fixed})
            delete view;
        for (HtmlWindow *window : std::vector<HtmlWindow *>(HtmlWindow::sHtmlWinVect))
            window->dispose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vornik::MainFrame::release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete env;
        env = nullptr;
    }

    static HtmlViewWebEngine *makeView(const char *description) { return makePageView(description, 600, 400); }
    static int perform(const std::string &text)
    {
        return ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, vornik::ActionOrigin::Program);
    }
    static bool load(HtmlViewWebEngine *view, const QString &url)
    {
        return loadAndWait(view->page(), [view, url] { view->goToUrl(jovString(url)); });
    }
    static QString fileUrl(const QString &path) { return "file://" + path; }
    // The page's words selected in the side view, which has the focus; the
    // clipboard emptied.
    static void selectWordsInSide()
    {
        side->activateWindow();
        side->setFocus();
        runScript(side->page(), "window.getSelection().selectAllChildren(document.getElementById('words'))");
        ASSERT_TRUE(
            waitFor([] { return QApplication::focusWidget() && side->isAncestorOf(QApplication::focusWidget()); }));
        QApplication::clipboard()->clear();
    }

    static WebEnvironment *env;
    static HtmlViewWebEngine *instructions;
    static HtmlViewWebEngine *side;
    static HtmlViewWebEngine *fixed;
};

WebEnvironment *WebPageViewTest::env = nullptr;
HtmlViewWebEngine *WebPageViewTest::instructions = nullptr;
HtmlViewWebEngine *WebPageViewTest::side = nullptr;
HtmlViewWebEngine *WebPageViewTest::fixed = nullptr;

TEST_F(WebPageViewTest, CommandLinksOfLocalPagesArePerformedAndOthersRefused)
{
    const QString links = env->labPath() + "/instructions/links.html";
    ASSERT_TRUE(load(instructions, fileUrl(links)));
    runScript(instructions->page(), "document.getElementById('run').click()");
    ASSERT_TRUE(waitFor([] { return env->performed.size() == 1; }));
    runScript(instructions->page(), "document.querySelector('iframe').contentDocument.getElementById('f').click()");
    ASSERT_TRUE(waitFor([] { return env->performed.size() == 2; }));
    EXPECT_EQ(env->performed, (std::vector<std::string>{
                                  "action=runsimulation*_htmlview=instructions*replacechars=true",
                                  "action=runsimulation*from=frame*_htmlview=instructions*replacechars=true"}));
    EXPECT_EQ(env->pageOrigin, (std::vector<bool>{true, true}));
    // The page stays.
    EXPECT_EQ(str(instructions->getCurrentUrl()), fileUrl(links).toStdString());

    // The same page served over HTTP: its command links do nothing.
    QProcess server;
    server.setWorkingDirectory(env->base + "/labs");
    server.start("python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1"});
    ASSERT_TRUE(server.waitForStarted(5000));
    QString port;
    ASSERT_TRUE(waitFor([&] {
        const QRegularExpressionMatch match =
            QRegularExpression("port (\\d+)").match(QString::fromUtf8(server.peek(4096)));
        port = match.captured(1);
        return !port.isEmpty();
    }));
    ASSERT_TRUE(load(side, "http://127.0.0.1:" + port + "/pond/instructions/links.html"));
    runScript(side->page(), "document.getElementById('run').click()");
    runScript(side->page(), "document.querySelector('iframe').contentDocument.getElementById('f').click()");
    // A later link of a local page comes through; the remote ones never did.
    runScript(instructions->page(), "document.getElementById('run').click()");
    ASSERT_TRUE(waitFor([] { return env->performed.size() == 3; }));
    pump(200);
    EXPECT_EQ(env->performed.size(), 3u);
    EXPECT_EQ(str(side->getCurrentUrl()), ("http://127.0.0.1:" + port + "/pond/instructions/links.html").toStdString());

    // A frame served over HTTP inside a local page: its command link is its
    // server's, and does nothing either. The frame tells the page before it
    // follows the link.
    writeFile(env->labPath() + "/instructions/framed.html",
              "<html><body><script>parent.postMessage('framed', '*');"
              "location.href = 'vornik?action=runsimulation*from=remote';</script></body></html>");
    writeFile(env->labPath() + "/instructions/host.html",
              ("<html><body><script>addEventListener('message', function (e) { document.title = e.data; });"
               "</script><iframe src='http://127.0.0.1:" + port + "/pond/instructions/framed.html'></iframe>"
               "</body></html>").toUtf8());
    ASSERT_TRUE(load(side, fileUrl(env->labPath() + "/instructions/host.html")));
    ASSERT_TRUE(waitFor([] { return side->title() == "framed"; })) << side->title().toStdString();
    pump(300);
    EXPECT_EQ(env->performed.size(), 3u);
    server.kill();
    server.waitForFinished(2000);

    // A link that only looks like a command is followed as a page.
    ASSERT_TRUE(loadAndWait(instructions->page(),
                            [] { runScript(instructions->page(), "document.getElementById('upper').click()"); }));
    EXPECT_EQ(str(instructions->getCurrentUrl()),
              fileUrl(env->labPath() + "/instructions/Vornik?action=runsimulation").toStdString());
    EXPECT_EQ(env->performed.size(), 3u);
}

TEST_F(WebPageViewTest, PagesFindTheBridgeRunScriptsAndTakeInlineHtml)
{
    const std::string page = "<html><head><script src='qrc:///qtwebchannel/qwebchannel.js'></script></head><body>"
                             "<a id='run' href='vornik?action=runsimulation'>run</a><script>"
                             "new QWebChannel(qt.webChannelTransport, function (channel) {"
                             " document.title = Object.keys(channel.objects).join(); });</script></body></html>";
    const std::string local = fileUrl(env->labPath() + "/html/").toStdString();
    ASSERT_TRUE(loadAndWait(side->page(), [&] {
        EXPECT_EQ(perform("action=sethtml*htmlview=side*baseurl=" + local + "*html=" + page), 0);
    }));
    EXPECT_TRUE(waitFor([] { return side->title() == "jovHtmlObject"; })) << side->title().toStdString();
    EXPECT_EQ(str(side->getCurrentUrl()), local);

    EXPECT_EQ(perform("action=calljavascript*htmlview=side*javascript=document.title = 'called'"), 0);
    EXPECT_TRUE(waitFor([] { return side->title() == "called"; }));

    // HTML set with a local base is local content: its links are performed.
    const size_t before = env->performed.size();
    runScript(side->page(), "document.getElementById('run').click()");
    ASSERT_TRUE(waitFor([&] { return env->performed.size() == before + 1; }));
    EXPECT_EQ(env->performed.back(), "action=runsimulation*_htmlview=side*replacechars=true");

    // The same HTML with a remote base is not.
    ASSERT_TRUE(loadAndWait(side->page(), [&] {
        EXPECT_EQ(perform("action=sethtml*htmlview=side*baseurl=http://127.0.0.1:9/*html=" + page), 0);
    }));
    runScript(side->page(), "document.getElementById('run').click()");
    pump(300);
    EXPECT_EQ(env->performed.size(), before + 1);
}

// A local page reads its own lab's files, the shared labs folder's and what
// it saved, whatever their mode, but none of the program's secret files
// there, whatever theirs, and nothing outside those folders: the user's own
// files elsewhere under the home folder (kept to the user or not), another
// year's settings, another server's sign-in, nor what a link in the save
// folder leads to out there. Its request for such a file fails as a missing
// file's would. (The engine opens the files itself and follows links: a
// request is judged by its path as written, so a file link, a folder link or
// a ".." step that leads from outside into those folders gives nothing. A
// link inside them gives what it leads to when that lies inside them too,
// also a folder link to the shared labs folder, but never a link out of them
// nor one in a folder another account may change.) In development mode a
// refused page is named as a missing one is.
TEST_F(WebPageViewTest, LocalPagesFetchOnlyTheFilesPagesRead)
{
    const QString user = env->user;
    jovTools::pageaccess::addSecretFiles("web test settings", [user] { return jovString(user); },
                                         "folivant.settings*");
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions shared = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString home = env->rootPath() + "/home";
    const QString secret = env->user + "/folivant.settings";
    const QString note = env->user + "/notes/note.txt";
    const QString data = env->labPath() + "/html/data.txt";
    const QString common = env->base + "/labs/common/common.txt";
    const QString dot = env->user + "/pictures/dot.png";
    const QString labDot = env->labPath() + "/images/dot.png";
    const QString page = env->labPath() + "/html/reader.html";
    const QString privateKey = home + "/.ssh/id_rsa";
    const QString sharedFile = home + "/shared.txt";
    const QString otherYear = home + "/Vornik 2023/folivant.settings";
    const QString otherServer = home + "/Vornik/other-server/me.cred";
    const QString otherLab = env->base + "/labs/marsh/data.txt";
    const QString link = env->user + "/notes/link.txt";
    ASSERT_TRUE(writeFile(secret, "s3cret"));
    ASSERT_TRUE(writeFile(note, "mine"));
    ASSERT_TRUE(writeFile(data, "open"));
    ASSERT_TRUE(writeFile(common, "common"));
    for (const QString &file : {privateKey, sharedFile, otherYear, otherServer, otherLab})
        ASSERT_TRUE(writeFile(file, "not the page's"));
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(privateKey, link));
    // Links outside the folders that lead into the save folder: to the note,
    // to its folder and to the save folder itself; and two inside it, to the
    // note and to a secret file.
    const QString noteLink = home + "/note-link.txt";
    const QString notesLink = home + "/notes-link";
    const QString saveLink = home + "/save-link";
    const QString innerLink = env->user + "/notes/same-note.txt";
    const QString secretLink = env->user + "/notes/settings.txt";
    for (const auto &made : std::vector<std::pair<QString, QString>>{
             {note, noteLink}, {env->user + "/notes", notesLink}, {env->user, saveLink}, {note, innerLink},
             {"../folivant.settings", secretLink}}) {
        QFile::remove(made.second);
        ASSERT_TRUE(QFile::link(made.first, made.second));
    }
    // Links inside the lab: to a page and a picture beside them, a folder of
    // pictures shared between labs, and a link to a file outside; and a link
    // in a folder that others may write.
    const QString notes = env->labPath() + "/pages/Notes.html";
    const QString notesLinked = env->labPath() + "/pages/Notes2.html";
    const QString snail = env->labPath() + "/images/snail.png";
    const QString snailLinked = env->labPath() + "/images/snail_link.png";
    const QString shell = env->base + "/labs/common/img/shell.png";
    const QString sharedImages = env->labPath() + "/html/img";
    const QString outsideLinked = env->labPath() + "/html/outside.txt";
    const QString outsidePicture = env->labPath() + "/html/outside.png";
    const QString openFolder = env->labPath() + "/open";
    const QString openLinked = openFolder + "/data-link.txt";
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    for (const QString &file : {dot, labDot, snail, shell, home + "/picture.png"}) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(picture.save(file));
    }
    ASSERT_TRUE(writeFile(notes, "<html><body>Pond notes</body></html>"));
    ASSERT_TRUE(writeFile(env->base + "/labs/common/img/caption.txt", "shared caption"));
    QDir().mkpath(openFolder);
    ASSERT_TRUE(QFile::setPermissions(openFolder, QFileDevice::Permissions(0x7777)));
    for (const auto &made : std::vector<std::pair<QString, QString>>{{"Notes.html", notesLinked},
                                                                     {"snail.png", snailLinked},
                                                                     {"../../common/img", sharedImages},
                                                                     {sharedFile, outsideLinked},
                                                                     {home + "/picture.png", outsidePicture},
                                                                     {data, openLinked}}) {
        QFile::remove(made.second);
        ASSERT_TRUE(QFile::link(made.first, made.second)) << made.second.toStdString();
    }
    ASSERT_TRUE(writeFile(page, ("<html><body><img id='dot' src='" + fileUrl(dot) + "'><img id='lab' src='"
                                 + fileUrl(labDot) + "'><img id='snail' src='" + fileUrl(snailLinked)
                                 + "'><img id='shell' src='" + fileUrl(sharedImages + "/shell.png")
                                 + "'><img id='outside' src='" + fileUrl(outsidePicture) + "'></body></html>")
                                    .toUtf8()));
    // Saved by the page where new files are kept to their owner (umask 077).
    for (const QString &file : {note, dot, privateKey})
        ASSERT_TRUE(QFile::setPermissions(file, ownerOnly));
    for (const QString &file : {secret, data, page, sharedFile, otherYear, otherServer})
        ASSERT_TRUE(QFile::setPermissions(file, shared));

    const std::vector<std::pair<QString, std::string>> reads = {
        {data, "read:open"},         {note, "read:mine"},      {common, "read:common"},
        {secret, "failed"},          {privateKey, "failed"},   {sharedFile, "failed"},
        {otherYear, "failed"},       {otherServer, "failed"},  {otherLab, "failed"},
        {link, "failed"},            {env->user + "/../home/shared.txt", "failed"},
        {noteLink, "failed"},        {notesLink + "/note.txt", "failed"},
        {env->user + "/../home/save-link/notes/note.txt", "failed"},
        {innerLink, "read:mine"},    {env->user + "/notes/../notes/./note.txt", "read:mine"},
        {notesLinked, "read:<html><body>Pond notes</body></html>"},
        {sharedImages + "/caption.txt", "read:shared caption"},
        {outsideLinked, "failed"},   {openLinked, "failed"},   {secretLink, "failed"},
    };
    QString list;
    for (size_t i = 0; i < reads.size(); ++i)
        list += QString("['%1', '%2'],").arg(i).arg(fileUrl(reads[i].first));
    ASSERT_TRUE(load(side, fileUrl(page)));
    runScript(side->page(), "window.got = {}; [" + list
                                + "].forEach(function (p) {"
                                  " var x = new XMLHttpRequest();"
                                  " x.onload = function () { window.got[p[0]] = 'read:' + x.responseText; };"
                                  " x.onerror = function () { window.got[p[0]] = 'failed'; };"
                                  " x.open('GET', p[1]); x.send(); });");
    ASSERT_TRUE(waitFor([&reads] {
        return runScript(side->page(), "Object.keys(window.got).length") == QString::number(reads.size());
    }));
    for (size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(runScript(side->page(), QString("window.got['%1']").arg(i)).toStdString(), reads[i].second)
            << reads[i].first.toStdString();
    for (const char *id : {"dot", "lab", "snail", "shell"})
        EXPECT_TRUE(waitFor([id] {
            return runScript(side->page(), QString("document.getElementById('%1').naturalWidth").arg(id)) == "4";
        })) << id;
    EXPECT_TRUE(
        waitFor([] { return runScript(side->page(), "document.getElementById('outside').complete") == "true"; }));
    EXPECT_EQ(runScript(side->page(), "document.getElementById('outside').naturalWidth").toStdString(), "0");

    // A lab button opens the linked page: the target's content.
    ASSERT_TRUE(loadAndWait(side->page(), [] {
        EXPECT_EQ(ActionManager::PerformAction("action=loadhtmlpage*viewid=side*folder=pages*page=Notes2", nullptr,
                                               false, vornik::ActionOrigin::Program),
                  0);
    }));
    EXPECT_EQ(runScript(side->page(), "document.body ? document.body.innerText : ''").trimmed().toStdString(),
              "Pond notes");

    // Opened as a page of its own, it shows nothing of the file either.
    for (const QString &file : {secret, privateKey}) {
        load(side, fileUrl(file));
        EXPECT_EQ(runScript(side->page(), "document.body ? document.body.innerText : ''").toStdString().find("s3cret"),
                  std::string::npos);
        EXPECT_EQ(runScript(side->page(), "document.body ? document.body.innerText : ''").toStdString().find("page's"),
                  std::string::npos);
    }

    // In development mode a page refused, as one missing, is named to the
    // author; outside it only standard error and the action log say so.
    struct AlertRecorder : jovTools::jovPromptSink
    {
        bool showAlert(const jovString &title, const jovString &message) override
        {
            alerts.push_back(str(title) + str(message));
            return true;
        }
        bool askYesNo(const jovString &, const jovString &, bool, bool *) override { return false; }
        std::vector<std::string> alerts;
    } recorder;
    jovTools::jovPromptSink *const previousSink = jovTools::jovPrompt::sink();
    jovTools::jovPrompt::setSink(&recorder);
    const QString away = env->labPath() + "/pages/Away.html";
    QFile::remove(away);
    ASSERT_TRUE(writeFile(home + "/away.html", "<html><body>away</body></html>"));
    ASSERT_TRUE(QFile::link(home + "/away.html", away));
    auto open = [](const char *name) {
        EXPECT_EQ(ActionManager::PerformAction(jovString("action=loadhtmlpage*viewid=side*folder=pages*page=") + name,
                                               nullptr, false, vornik::ActionOrigin::Program),
                  0);
    };
    for (const bool development : {false, true}) {
        jovTools::jovProperty::setPropertyValue("dev.mode", development ? "true" : "false");
        recorder.alerts.clear();
        for (const char *name : {"Missing", "Away"})
            open(name);
        if (!development) {
            pump(300);
            EXPECT_TRUE(recorder.alerts.empty()) << recorder.alerts.front();
            continue;
        }
        EXPECT_TRUE(waitFor([&recorder] { return recorder.alerts.size() >= 2; }));
        ASSERT_EQ(recorder.alerts.size(), 2u);
        EXPECT_EQ(recorder.alerts[0], "Page file not found: " + (env->labPath() + "/pages/Missing.html").toStdString());
        EXPECT_EQ(recorder.alerts[1].rfind("Page file refused: " + fileUrl(away).toStdString() + ": ", 0), 0u)
            << recorder.alerts[1];
    }
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
    jovTools::jovPrompt::setSink(previousSink);
    EXPECT_NE(runScript(side->page(), "document.body ? document.body.innerText : ''").toStdString(), "away");
    jovTools::pageaccess::removeSecretFiles("web test settings");
}

TEST_F(WebPageViewTest, TheSharedZoomSkipsViewsWithAFixedZoom)
{
    ASSERT_TRUE(load(side, fileUrl(env->labPath() + "/html/intro.html")));
    ASSERT_TRUE(load(fixed, fileUrl(env->labPath() + "/html/intro.html")));
    EventRecorder zoomEvents;
    zoomEvents.registerAsListener("HtmlZoomChanged", "ALL_MODELS");

    EXPECT_EQ(perform("action=scalehtml*scale=1.5"), 0);
    EXPECT_DOUBLE_EQ(side->page()->zoomFactor(), 1.5);
    EXPECT_DOUBLE_EQ(fixed->page()->zoomFactor(), 1.0);
    ASSERT_TRUE(load(fixed, fileUrl(env->labPath() + "/html/second.html")));
    ASSERT_TRUE(load(side, fileUrl(env->labPath() + "/html/second.html")));
    EXPECT_DOUBLE_EQ(fixed->page()->zoomFactor(), 1.0);
    EXPECT_DOUBLE_EQ(side->page()->zoomFactor(), 1.5);

    EXPECT_EQ(perform("action=scalehtmltext*scale=1.5"), 0);
    EXPECT_EQ(zoomEvents.events.size(), 2u);
    HtmlViewWebEngine::scaleHtml(1.0f);
    EXPECT_DOUBLE_EQ(side->page()->zoomFactor(), 1.0);
}

// The first dark column and row of the first page, rendered at 72 dots per inch.
QPoint firstDarkPixel(const QString &pdf)
{
    const QString prefix = QFileInfo(pdf).absolutePath() + "/page";
    if (QProcess::execute("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, prefix}) != 0)
        return QPoint(-1, -1);
    const QImage image(prefix + ".png");
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 64)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

TEST_F(WebPageViewTest, PdfFilesAreA4WithHalfInchMarginsUnlessAsked)
{
    ASSERT_TRUE(load(side, fileUrl(env->labPath() + "/html/intro.html")));
    EventRecorder saved;
    saved.registerAsListener("PdfFileSaved", "ALL_MODELS");
    const QString pdf = env->user + "/page.pdf";
    EXPECT_EQ(perform("action=printhtml*view=side*pdfpath=" + pdf.toStdString()), 0);
    ASSERT_TRUE(waitFor([&] { return saved.events.size() == 1; }));

    ListenerEventArgs args = saved.events[0];
    EXPECT_EQ(str(args["Path"]), pdf.toStdString());
    EXPECT_EQ(str(args["ViewId"]), "side");
    EXPECT_EQ(args["TotalMillis"].ToLong(), args["RenderMillis"].ToLong() + args["WriteMillis"].ToLong());
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(10000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression("Page size:\\s+59[45]\\.\\d+ x 84[12]\\.\\d+ pts \\(A4\\)"))) << text.toStdString();
    // The black block begins half an inch (36 points) from the left and top.
    const QPoint corner = firstDarkPixel(pdf);
    EXPECT_NEAR(corner.x(), 36, 1);
    EXPECT_NEAR(corner.y(), 36, 1);

    // A file's page through the printing window, with margins of one inch.
    const QString filePdf = env->user + "/file.pdf";
    EXPECT_EQ(perform("action=printhtmlfile*pdfmargins=1*htmlfilepath=" + (env->labPath() + "/html/intro.html").toStdString()
                      + "*outputfile=" + filePdf.toStdString()),
              0);
    ASSERT_TRUE(waitFor([&] { return saved.events.size() == 2; }));
    EXPECT_EQ(str(saved.events[1]["Path"]), filePdf.toStdString());
    const QPoint fileCorner = firstDarkPixel(filePdf);
    EXPECT_NEAR(fileCorner.x(), 72, 1);
    EXPECT_NEAR(fileCorner.y(), 72, 1);
    ASSERT_NE(HtmlWindow::getHtmlWindow("PrintHtml"), nullptr);
    EXPECT_EQ(perform("action=deletehtmlwindow*viewid=PrintHtml"), 0);

    // What a page shows is the page's: its file is a page's file, also where
    // the lab saves it outside the save folder.
    const QString labPdf = env->labPath() + "/printed.pdf";
    EXPECT_EQ(perform("action=printhtml*view=side*pdfpath=" + labPdf.toStdString()), 0);
    ASSERT_TRUE(waitFor([&] { return saved.events.size() == 3; }));
    EXPECT_TRUE(vornik::appactions::pageCouldHaveWritten(jovString(labPdf)));
}

// The file is written later, when rendered; a page's file stays the page's
// then: the actions a lab's listener performs for it, with its path put in,
// act as the page's; the lab's own file's as the lab's.
TEST_F(WebPageViewTest, ThePdfFileSavedEventOfAPagesFileActsAsThePages)
{
    ASSERT_TRUE(load(side, fileUrl(env->labPath() + "/html/intro.html")));
    std::unique_ptr<jovTools::jovXMLElement> description(jovTools::jovXMLElement::createFromString(
        "<Listener><ListenerEvent><EventName>PdfFileSaved</EventName>"
        "<Action>action=runsimulation*file=VALUE_FOR_KEY(Path)</Action></ListenerEvent></Listener>",
        false, false));
    struct LabListener : jovTools::Listener
    {
        explicit LabListener(jovTools::jovXMLElement *element) : jovTools::Listener(element) {}
        void listen(ListenerEvent, void *) override {}
    } labListener(description.get());
    const struct {
        vornik::ActionOrigin origin;
        const char *file;
        bool asPage;
    } cases[] = {{vornik::ActionOrigin::Page, "/pages.pdf", true}, {vornik::ActionOrigin::Program, "/labs.pdf", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        env->performed.clear();
        env->pageOrigin.clear();
        const QString pdf = env->user + c.file;
        EXPECT_EQ(ActionManager::PerformAction(jovString(("action=printhtml*view=side*pdfpath=" + pdf).toUtf8().constData()),
                                               nullptr, false, c.origin),
                  0);
        ASSERT_TRUE(waitFor([] { return env->performed.size() == 1; }));
        EXPECT_NE(env->performed[0].find(pdf.toStdString()), std::string::npos) << env->performed[0];
        EXPECT_EQ(env->pageOrigin, std::vector<bool>{c.asPage});
    }
}

TEST_F(WebPageViewTest, PrintingOpensTheDialogOnTheNextTurnAndACancelPrintsNothing)
{
    ASSERT_TRUE(load(side, fileUrl(env->labPath() + "/html/intro.html")));
    std::vector<QPrinter::PrinterMode> asked;
    jovTools::jovView::extensions().runPrintDialog = [&asked](QPrinter *printer) {
        asked.push_back(printer->resolution() > 300 ? QPrinter::HighResolution : QPrinter::ScreenResolution);
        return false;
    };
    EXPECT_EQ(perform("action=printhtml*view=side"), 0);
    EXPECT_TRUE(side->printViewable());
    // Not from inside the action: on a later turn of the event loop.
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(waitFor([&asked] { return asked.size() == 2; }));
    EXPECT_EQ(asked[0], QPrinter::HighResolution);
    pump(100);
    EXPECT_EQ(asked.size(), 2u);
    jovTools::jovView::extensions().runPrintDialog = nullptr;
}

TEST_F(WebPageViewTest, HtmlWindowsShowPagesOfTheLab)
{
    EXPECT_EQ(perform("action=loadhtmlpage*page=intro*viewid=help*w=420*h=300"), 0);
    HtmlWindow *window = HtmlWindow::getHtmlWindow("help");
    ASSERT_NE(window, nullptr);
    auto *view = dynamic_cast<HtmlViewWebEngine *>(window->getHtmlView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([view] { return view->getCurrentUrl() == fileUrl(env->labPath() + "/html/intro.html"); }));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 420, 300));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(perform("action=deletehtmlwindow*viewid=help"), 0);
    EXPECT_EQ(perform("action=deletehtmlwindow*viewid=help"), 1);
}

TEST_F(WebPageViewTest, PageTextIsSpokenOnlyWhenAskedOrShownInAccessibleMode)
{
    SayingEngine *engine = nullptr;
    jovTools::jovSpeech::release();
    jovTools::jovSpeech::setEngineMaker([&engine] { return engine = new SayingEngine(); });
    jovTools::jovDataHolder::setDataHolderValue("accessible.enabled", "true", "properties");
    jovTools::jovDataHolder::setDataHolderValue("accessible.autospeak", "true", "properties");

    // Nothing loaded yet: the empty text is ready and spoken at once.
    std::unique_ptr<HtmlViewWebEngine> fresh(
        dynamic_cast<HtmlViewWebEngine *>(HtmlView::create(nullptr, nullptr, nullptr)));
    fresh->speakWhenReady();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->said, std::vector<std::string>{""});

    // A view that is no instruction view reads its text after each load; a
    // request while it loads is performed once the text is there.
    bool loaded = false;
    auto connection = QObject::connect(side, &QWebEngineView::loadFinished, [&loaded](bool) { loaded = true; });
    side->goToUrl(jovString(fileUrl(env->labPath() + "/html/intro.html")));
    bool ready = true;
    side->getSpeakableText(&ready);
    EXPECT_FALSE(ready);
    side->speakWhenReady();
    ASSERT_TRUE(waitFor([] { return !env->spoken.empty(); }));
    QObject::disconnect(connection);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(env->spoken, std::vector<std::string>{"action=speakviewtext*view=side"});
    EXPECT_EQ(str(side->getSpeakableText(&ready)), "Duckweed doubles.");
    EXPECT_TRUE(ready);

    // Instruction views read it when told; a hidden one does not speak it.
    std::unique_ptr<HtmlViewWebEngine> hidden(dynamic_cast<HtmlViewWebEngine *>(HtmlView::create(nullptr, nullptr, nullptr)));
    jovTools::jovViewable::registerViewable("hiddeninstructions", hidden.get(), false);
    ASSERT_TRUE(load(hidden.get(), fileUrl(env->labPath() + "/html/intro.html")));
    hidden->getSpeakableText(&ready);
    EXPECT_FALSE(ready);
    hidden->loadSpeakableText();
    ASSERT_TRUE(waitFor([&] { return str(hidden->getSpeakableText(&ready)) == "Duckweed doubles."; }));
    EXPECT_EQ(engine->said.size(), 1u);

    ASSERT_TRUE(load(instructions, fileUrl(env->labPath() + "/html/intro.html")));
    instructions->loadSpeakableText();
    ASSERT_TRUE(waitFor([&] { return engine->said.size() == 2; }));
    EXPECT_EQ(engine->said.back(), "Duckweed doubles.");

    jovTools::jovDataHolder::clearDataHolderGroup("properties");
    jovTools::jovSpeech::release();
    jovTools::jovSpeech::setEngineMaker(nullptr);
}

TEST_F(WebPageViewTest, CopyTakesTheSelectionOfThePageWithTheFocus)
{
    ASSERT_TRUE(load(side, fileUrl(env->labPath() + "/html/intro.html")));
    ASSERT_NO_FATAL_FAILURE(selectWordsInSide());
    EXPECT_TRUE(jovTools::jovClipboard::copy());
    EXPECT_TRUE(waitFor([] { return QApplication::clipboard()->text().contains("Duckweed doubles."); }));
}

// What a page's view copies is the page's on the clipboard, whether the
// page's command or the student's keys copy it, also when the copy comes
// once the focus is in the lab: a lab field the student pastes it into (from
// the field's menu) holds the page's text.
TEST_F(WebPageViewTest, WhatAPagesViewCopiesIsThePagesInALabField)
{
    ASSERT_TRUE(load(side, fileUrl(env->labPath() + "/html/intro.html")));
    jovTools::jovView window(nullptr, nullptr);
    window.resize(200, 40);
    std::unique_ptr<jovTools::jovXMLElement> fieldElement(
        jovTools::jovXMLElement::createFromString("<ActionTextEdit><ViewId>Pasted</ViewId></ActionTextEdit>", false,
                                                  false));
    vornik::ActionTextEdit field(&window, nullptr, fieldElement.get());
    field.setGeometry(0, 0, 180, 24);
    const struct {
        const char *how;
        std::function<void()> copy;
    } copies[] = {
        {"the page's copy", [] { EXPECT_TRUE(jovTools::jovClipboard::copy()); }},
        {"the student's keys in the page",
         [] {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
             QApplication::sendEvent(QApplication::focusWidget(), &press);
             QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier);
             QApplication::sendEvent(QApplication::focusWidget(), &release);
         }},
        {"the page's copy made with the focus in a lab field",
         [&] {
             window.show();
             QApplication::setActiveWindow(&window);
             field.setFocus();
             ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &field; }));
             side->page()->triggerAction(QWebEnginePage::Copy);
         }},
    };
    for (const auto &c : copies) {
        SCOPED_TRACE(c.how);
        field.setText(jovString());
        field.markWriter(false);
        ASSERT_NO_FATAL_FAILURE(selectWordsInSide());
        c.copy();
        ASSERT_TRUE(waitFor([] { return QApplication::clipboard()->text().contains("Duckweed doubles."); }));

        // As the field's own menu pastes.
        field.paste();
        EXPECT_EQ(str(field.getText()), "Duckweed doubles.");
        EXPECT_TRUE(field.writtenByPage());
    }
}

// A page's copy whose handler puts a text with a NUL on the clipboard (at
// its start, in its middle, at its end): another program that takes it over
// and offers only the piece after or before the NUL offers the page's text.
// Another program's own text is the student's.
TEST_F(WebPageViewTest, APagesCopyWithANulIsThePagesInThePieceAnotherProgramOffers)
{
    ASSERT_TRUE(load(side, fileUrl(env->labPath() + "/html/intro.html")));
    QPointer<QMimeData> outside;
    jovTools::jovClipboard::setOwnerCheck([&outside](QClipboard::Mode mode) {
        return !outside || QApplication::clipboard()->mimeData(mode) != outside.data();
    });
    const auto offer = [&outside](const QString &text) {
        auto *data = new QMimeData;
        data->setText(text);
        outside = data;
        QApplication::clipboard()->setMimeData(data);
        return jovTools::jovClipboard::holdsPageText(QApplication::clipboard()->mimeData());
    };
    const struct {
        const char *text; // as the page's script writes it
        const char *piece;
    } copies[] = {
        {"\\u0000$$_DownloadDir_$$ first", "$$_DownloadDir_$$ first"},
        {"junk\\u0000$$_DownloadDir_$$ middle", "$$_DownloadDir_$$ middle"},
        {"$$_DownloadDir_$$ before\\u0000junk", "$$_DownloadDir_$$ before"},
        {"$$_DownloadDir_$$ last\\u0000", "$$_DownloadDir_$$ last"},
    };
    for (const auto &copy : copies) {
        SCOPED_TRACE(copy.piece);
        runScript(side->page(), QStringLiteral("document.oncopy = function (e) { e.clipboardData.setData('text/plain', "
                                               "'%1'); e.preventDefault(); }")
                                    .arg(QString::fromLatin1(copy.text)));
        ASSERT_NO_FATAL_FAILURE(selectWordsInSide());
        EXPECT_TRUE(jovTools::jovClipboard::copy());
        const QString piece = QString::fromLatin1(copy.piece);
        ASSERT_TRUE(waitFor([&] { return QApplication::clipboard()->text().contains(piece.right(6)); }));
        EXPECT_TRUE(offer(piece));
        EXPECT_FALSE(offer("the student's own " + piece));
    }
    runScript(side->page(), "document.oncopy = null");
    jovTools::jovClipboard::setOwnerCheck(nullptr);
}

// A command link applies the field being typed in beside the page before its
// action runs, as a button click does, in development mode too. There the
// page can be clicked through the inspector's debugging port, which follows
// the link while the keyboard focus stays in the field, as a page's script
// that clicks the link does; a real click moves the focus to the page first,
// which applies the field once.
TEST_F(WebPageViewTest, ALinkFirstAppliesTheFieldBeingTypedIn)
{
    jovTools::jovProperty::setPropertyValue("dev.mode", "true");
    const auto previousPerform = jovTools::jovViewable::services().performAction;
    jovTools::jovViewable::services().performAction = [](const jovString &action, vornik::ActionQueueKey *) {
        return ActionManager::PerformAction(action, nullptr, false, vornik::ActionOrigin::Program);
    };

    // The lab's window: the page and a field bound by its lose-focus action.
    jovTools::jovView window(nullptr, nullptr);
    window.resize(620, 470);
    std::unique_ptr<jovTools::jovXMLElement> pageElement(
        jovTools::jovXMLElement::createFromString("<HtmlView><ViewId>beside</ViewId></HtmlView>", false, false));
    auto *page = dynamic_cast<HtmlViewWebEngine *>(HtmlView::create(&window, nullptr, pageElement.get()));
    ASSERT_NE(page, nullptr);
    page->setGeometry(0, 40, 600, 400);
    std::unique_ptr<jovTools::jovXMLElement> fieldElement(jovTools::jovXMLElement::createFromString(
        "<ActionTextEdit><ViewId>Breeding</ViewId><NumOnly>true</NumOnly>"
        "<LoseFocusAction>action=runsimulation*typed=CUR_TEDIT_VALUE</LoseFocusAction></ActionTextEdit>",
        false, false));
    vornik::ActionTextEdit field(&window, nullptr, fieldElement.get());
    field.setGeometry(0, 0, 60, 24);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(load(page, fileUrl(env->labPath() + "/instructions/links.html")));

    const std::string link = "action=runsimulation*_htmlview=beside*replacechars=true";
    auto typeIn = [&](const char *text) {
        field.setFocus();
        field.selectAll();
        for (const char *c = text; *c; ++c) {
            QKeyEvent key(QEvent::KeyPress, *c == '.' ? Qt::Key_Period : Qt::Key_0 + (*c - '0'), Qt::NoModifier,
                          QString(QChar::fromLatin1(*c)));
            QCoreApplication::sendEvent(&field, &key);
        }
        ASSERT_EQ(str(field.getText()), text);
        ASSERT_TRUE(field.hasFocus());
        env->performed.clear();
    };
    auto clickLink = [&](size_t performedAfter) {
        runScript(page->page(), "document.getElementById('run').click()");
        EXPECT_TRUE(waitFor([&] { return env->performed.size() == performedAfter; }));
        pump(100);
    };

    // The link is followed with the focus in the field.
    typeIn("0.7");
    clickLink(2);
    EXPECT_EQ(env->performed, (std::vector<std::string>{"action=runsimulation*typed=0.7", link}));
    EXPECT_FALSE(field.hasFocus());
    // Nothing is left to apply.
    env->performed.clear();
    clickLink(1);
    EXPECT_EQ(env->performed, std::vector<std::string>{link});

    // The press of a real click takes the focus to the page, which applies
    // the field; the link does not apply it again.
    typeIn("0.25");
    page->setFocus(Qt::MouseFocusReason);
    clickLink(2);
    EXPECT_EQ(env->performed, (std::vector<std::string>{"action=runsimulation*typed=0.25", link}));

    jovTools::jovViewable::services().performAction = previousPerform;
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
}

TEST_F(WebPageViewTest, OneInspectorWindowAtATime)
{
    EXPECT_EQ(perform("action=openwebinspector"), 0);
    vornik::WebInspector *first = vornik::WebInspector::current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(perform("action=openwebinspector"), 0);
    EXPECT_EQ(vornik::WebInspector::current(), first);
    EXPECT_EQ(first->windowTitle(), "Folivant Web Inspector");
    EXPECT_TRUE(first->isVisible());

    QPointer<vornik::WebInspector> closed(first);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(perform("action=openwebinspector"), 0);
    ASSERT_NE(vornik::WebInspector::current(), nullptr);
    delete vornik::WebInspector::current();
}

// The web engine releases its profile as the program ends, after the event
// loop: the quit release "web pages" deletes every page before, a page
// view's and any other web view's, and none comes back as the windows
// close or a page view is deleted afterwards.
TEST(WebPagesAtQuit, TheQuitReleaseDeletesEveryPage)
{
    WebEnvironment env;
    std::unique_ptr<jovTools::jovXMLElement> element(
        jovTools::jovXMLElement::createFromString("<HtmlView><ViewId>closing</ViewId></HtmlView>", false, false));
    auto *view = dynamic_cast<HtmlViewWebEngine *>(HtmlView::create(nullptr, nullptr, element.get()));
    ASSERT_NE(view, nullptr);
    view->show();
    QWidget holder;
    auto *plain = new QWebEngineView(&holder);
    holder.show();
    QPointer<QWebEnginePage> pageOfView(view->page());
    QPointer<QWebEnginePage> pageOfPlain(plain->page());

    std::function<void()> release;
    for (const vornik::QuitRelease &entry : vornik::QuitReleases::list()) {
        if (entry.name == "web pages")
            release = entry.release;
    }
    ASSERT_TRUE(release);
    release();
    EXPECT_TRUE(pageOfView.isNull());
    EXPECT_TRUE(pageOfPlain.isNull());
    // The windows close after the quit: no page comes back.
    holder.close();
    EXPECT_TRUE(holder.findChildren<QWebEnginePage *>().empty());
    delete view;
}

} // namespace
} // namespace webtest
