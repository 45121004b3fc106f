// The page files a view reads, on the real web engine: the bytes served are
// those of the file the program opened and judged, whatever the name becomes
// afterwards; lab folders of another account or a shared group keep their
// pages; a pipe among the page files is refused at once and later loads go
// on; a view sent to a page it may not show, or to a missing page, shows the
// program's own page, the same for every such page; a page file cut short
// while it is served is a failed read; development mode names the files a
// page's load refused or missed in one alert.
#include "WebTestSupport.h"

#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"
#include "ui/html/PageFileServer.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using jovTools::jovString;
using vornik::HtmlViewWebEngine;

namespace webtest {
namespace {

// Records the alerts instead of showing them.
struct AlertRecorder : jovTools::jovPromptSink
{
    AlertRecorder() : previous(jovTools::jovPrompt::sink()) { jovTools::jovPrompt::setSink(this); }
    ~AlertRecorder() override { jovTools::jovPrompt::setSink(previous); }
    bool showAlert(const jovString &title, const jovString &message) override
    {
        alerts.push_back(str(title) + str(message));
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *) override { return false; }
    jovTools::jovPromptSink *previous;
    std::vector<std::string> alerts;
};

class WebPageFileGuardTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        env = new WebEnvironment();
        view = makePageView("<HtmlView><ViewId>guarded</ViewId></HtmlView>", 500, 300);
    }
    static void TearDownTestSuite()
    {
        delete view;
        view = nullptr;
        delete env;
        env = nullptr;
    }
    void TearDown() override
    {
        vornik::setBeforePageFileServed(nullptr);
        jovTools::jovProperty::setPropertyValue("dev.mode", "false");
    }

    static QString fileUrl(const QString &path) { return "file://" + path; }
    static bool load(const QString &url)
    {
        return loadAndWait(view->page(), [url] { view->goToUrl(jovString(url)); });
    }
    static std::string bodyText(HtmlViewWebEngine *on = view)
    {
        return runScript(on->page(), "document.body ? document.body.innerText : ''").trimmed().toStdString();
    }
    // The program's page in a view: its words, and whether it offers the way back.
    static std::string shownPage(HtmlViewWebEngine *on = view)
    {
        return runScript(on->page(), "(function () { var p = document.querySelector('p');"
                                     " var back = document.getElementById('back');"
                                     " return (p ? p.innerText : '') + ' | '"
                                     " + (back && !back.hidden ? 'back' : 'no way back'); })()")
            .toStdString();
    }
    static std::string notShown(const QString &address, bool back)
    {
        return ("The page " + QUrl(address, QUrl::TolerantMode).toString() + " cannot be shown. | "
                + (back ? "back" : "no way back"))
            .toStdString();
    }
    // What the page's request for the address answers: "read:" and the
    // text, or "failed".
    static std::string pageReads(const QString &url)
    {
        runScript(view->page(), "window.got = undefined; var x = new XMLHttpRequest();"
                                " x.onload = function () { window.got = 'read:' + x.responseText; };"
                                " x.onerror = function () { window.got = 'failed'; };"
                                " x.open('GET', '" + url + "'); x.send();");
        QString got;
        waitFor([&got] {
            got = runScript(view->page(), "window.got === undefined ? '' : window.got");
            return !got.isEmpty();
        });
        return got.toStdString();
    }

    static WebEnvironment *env;
    static HtmlViewWebEngine *view;
};

WebEnvironment *WebPageFileGuardTest::env = nullptr;
HtmlViewWebEngine *WebPageFileGuardTest::view = nullptr;

// A page file switched for a link to a file outside the folders pages read,
// once the program has opened and judged it and before the engine reads it:
// the page, and a page's read of a file, get the bytes of the file that was
// judged, never what the link leads to; in a lab folder of its own, one that
// others may write and one of a shared group. A lab folder of another
// account keeps its pages and pictures.
TEST_F(WebPageFileGuardTest, TheEngineReadsTheFileThatWasJudged)
{
    const QString secret = env->rootPath() + "/home/.ssh/id_rsa";
    ASSERT_TRUE(writeFile(secret, "PRIVATE KEY"));
    const bool root = ::geteuid() == 0;
    const struct
    {
        const char *label;
        QString folder;
        mode_t mode;
        bool otherOwner; // owned by another account and group (when the tests may give it one)
    } folders[] = {
        {"the lab's own folder", env->labPath() + "/html", 0755, false},
        {"a folder others may write", env->labPath() + "/open", 0777, false},
        {"a shared group's folder", env->labPath() + "/group", 02775, true},
        {"a teacher's folder", env->labPath() + "/teacher", 0755, true},
    };
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (const auto &f : folders) {
        QDir().mkpath(f.folder);
        ASSERT_TRUE(writeFile(f.folder + "/page.html", "<html><body>pond page<img id='p' src='dot.png'></body></html>"));
        ASSERT_TRUE(writeFile(f.folder + "/data.txt", "pond data"));
        ASSERT_TRUE(picture.save(f.folder + "/dot.png"));
        ASSERT_EQ(::chmod(QFile::encodeName(f.folder).constData(), f.mode), 0);
        if (f.otherOwner && root) {
            for (const QString &name : {QString(), QString("/page.html"), QString("/data.txt"), QString("/dot.png")})
                ASSERT_EQ(::chown(QFile::encodeName(f.folder + name).constData(), 65534, 65534), 0);
        }

        // Untouched, the pages, pictures and reads are there.
        ASSERT_TRUE(load(fileUrl(f.folder + "/page.html"))) << f.label;
        EXPECT_EQ(bodyText(), "pond page") << f.label;
        EXPECT_TRUE(waitFor([] { return runScript(view->page(), "document.getElementById('p').naturalWidth") == "4"; }))
            << f.label;
        EXPECT_EQ(pageReads("data.txt"), "read:pond data") << f.label;

        // Switched after the judgement, each file the engine reads.
        std::vector<std::string> switched;
        vornik::setBeforePageFileServed([&switched, &secret](const QString &path) {
            if (!path.endsWith("/data.txt") && !path.endsWith("/page.html"))
                return;
            const QString link = path + ".link";
            QFile::remove(link);
            if (!QFile::link(secret, link) || ::rename(QFile::encodeName(link).constData(), QFile::encodeName(path).constData()) != 0)
                return;
            switched.push_back(QFileInfo(path).fileName().toStdString());
        });
        EXPECT_EQ(pageReads(fileUrl(f.folder + "/data.txt")), "read:pond data") << f.label;
        ASSERT_TRUE(load(fileUrl(f.folder + "/page.html"))) << f.label;
        EXPECT_EQ(bodyText(), "pond page") << f.label;
        vornik::setBeforePageFileServed(nullptr);
        EXPECT_EQ(switched, (std::vector<std::string>{"data.txt", "page.html"})) << f.label;
        // Now links out of the folders, they give nothing.
        EXPECT_EQ(pageReads("data.txt"), "failed") << f.label;
    }
}

// A pipe among the lab's page files is refused at once, as a request, a
// picture and the view's page; the engine goes on to load the next page.
TEST_F(WebPageFileGuardTest, APipeAmongThePageFilesIsRefusedAndLaterLoadsGoOn)
{
    const QString instructions = env->labPath() + "/instructions";
    QDir().mkpath(instructions);
    const QString pipe = instructions + "/pipe.txt";
    const QString picturePipe = instructions + "/pipe.png";
    for (const QString &path : {pipe, picturePipe}) {
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    ASSERT_TRUE(writeFile(instructions + "/reader.html", "<html><body>reader<img id='p' src='pipe.png'></body></html>"));
    ASSERT_TRUE(writeFile(instructions + "/next.html", "<html><body>next page</body></html>"));

    ASSERT_TRUE(load(fileUrl(instructions + "/reader.html")));
    EXPECT_EQ(pageReads("pipe.txt"), "failed");
    EXPECT_TRUE(waitFor([] { return runScript(view->page(), "document.getElementById('p').complete") == "true"; }));
    ASSERT_TRUE(load(fileUrl(instructions + "/next.html")));
    EXPECT_EQ(bodyText(), "next page");
    // The folder itself is passed on: its plain files are named, its pipes not.
    const std::string listed = pageReads(fileUrl(instructions));
    EXPECT_NE(listed.find(">reader.html<"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("pipe"), std::string::npos) << listed;
    ASSERT_TRUE(load(fileUrl(pipe)));
    EXPECT_EQ(shownPage(), notShown(fileUrl(pipe), true));
    ASSERT_TRUE(load(fileUrl(instructions + "/next.html")));
    EXPECT_EQ(bodyText(), "next page");

    // Were one waiting on a pipe, it is let go.
    for (const QString &path : {pipe, picturePipe}) {
        const int end = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (end >= 0)
            ::close(end);
        QFile::remove(path);
    }
}

// A view sent to a page it may not show (through a link out of the folders,
// outside them, one of the program's secret files, a missing file) shows the
// program's page in its place: the same words for each but the page's name,
// shown as text, and the way back to where it was; a fresh view has no way
// back to offer.
TEST_F(WebPageFileGuardTest, AViewSentToAPageItMayNotShowShowsTheProgramsPage)
{
    const QString html = env->labPath() + "/html";
    const QString home = env->rootPath() + "/home";
    ASSERT_TRUE(writeFile(html + "/start.html", "<html><body>start page</body></html>"));
    ASSERT_TRUE(writeFile(home + "/away.html", "<html><body>away</body></html>"));
    const QString away = html + "/Away.html";
    QFile::remove(away);
    ASSERT_TRUE(QFile::link(home + "/away.html", away));
    const QString user = env->user;
    jovTools::pageaccess::addSecretFiles("guard test settings", [user] { return jovString(user); },
                                         "folivant.settings*");
    ASSERT_TRUE(writeFile(env->user + "/folivant.settings", "s3cret"));

    const QString pages[] = {away, home + "/away.html", env->user + "/folivant.settings",
                             html + "/missing <b>&amp; more</b>.html"};
    for (const QString &page : pages) {
        ASSERT_TRUE(load(fileUrl(html + "/start.html")));
        ASSERT_EQ(bodyText(), "start page");
        const QString address = fileUrl(page);
        ASSERT_TRUE(loadAndWait(view->page(), [&] {
            runScript(view->page(), "location.href = " + QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
        })) << page.toStdString();
        EXPECT_EQ(shownPage(), notShown(address, true));
        EXPECT_EQ(runScript(view->page(), "document.getElementsByTagName('b').length").toStdString(), "0");
        EXPECT_EQ(str(view->getCurrentUrl()), QUrl(address, QUrl::TolerantMode).toString().toStdString());
        ASSERT_TRUE(loadAndWait(view->page(), [] { runScript(view->page(), "document.querySelector('button').click()"); }));
        EXPECT_EQ(bodyText(), "start page") << page.toStdString();
    }

    std::unique_ptr<HtmlViewWebEngine> fresh(makePageView("<HtmlView><ViewId>fresh</ViewId></HtmlView>", 300, 200));
    ASSERT_TRUE(loadAndWait(fresh->page(), [&] { fresh->goToUrl(jovString(fileUrl(away))); }));
    EXPECT_EQ(shownPage(fresh.get()), notShown(fileUrl(away), false));
    jovTools::pageaccess::removeSecretFiles("guard test settings");
}

// A lab's view sent to a page whose file is not there shows the program's
// page, as for a refused page, with the way back to the student's page; a
// start page that names a missing file shows it too, with no way back. A
// page that is there loads, and a refused one shows the program's page as
// before.
TEST_F(WebPageFileGuardTest, AViewSentToAMissingPageShowsTheProgramsPage)
{
    const QString html = env->labPath() + "/html";
    const QString home = env->rootPath() + "/home";
    ASSERT_TRUE(writeFile(html + "/start.html", "<html><body>start page</body></html>"));
    ASSERT_TRUE(writeFile(html + "/there.html", "<html><body>there page</body></html>"));
    ASSERT_TRUE(writeFile(html + "/p.html", "<html><body>p page</body></html>"));
    ASSERT_TRUE(writeFile(home + "/away.html", "<html><body>away</body></html>"));
    const QString away = html + "/Away.html";
    QFile::remove(away);
    ASSERT_TRUE(QFile::link(home + "/away.html", away));

    const struct
    {
        const char *page;
        QString shown; // the page named on the program's page; empty: the page itself
    } cases[] = {
        {"nothere", fileUrl(html + "/nothere.html")},
        // The whole name is the file's: not p.html at its fragment.
        {"p.html#s2", fileUrl(html + "/p.html%23s2")},
        {"Away", fileUrl(away)},
        {"there", QString()},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(load(fileUrl(html + "/start.html")));
        ASSERT_EQ(bodyText(), "start page");
        ASSERT_TRUE(loadAndWait(view->page(), [&c] {
            EXPECT_EQ(vornik::ActionManager::PerformAction(
                          jovString("action=loadhtmlpage*viewid=guarded*folder=html*page=") + c.page, nullptr, false,
                          vornik::ActionOrigin::Program),
                      0);
        })) << c.page;
        if (c.shown.isEmpty()) {
            EXPECT_EQ(bodyText(), "there page");
            continue;
        }
        EXPECT_EQ(shownPage(), notShown(c.shown, true)) << c.page;
        EXPECT_EQ(str(view->getCurrentUrl()), QUrl(c.shown, QUrl::TolerantMode).toString().toStdString());
        ASSERT_TRUE(loadAndWait(view->page(), [] { runScript(view->page(), "document.querySelector('button').click()"); }));
        EXPECT_EQ(bodyText(), "start page") << c.page;
    }

    // A long name breaks at its "/" only, never inside a name of the path.
    const QString deep = "my_lab_notes/week_one_of_the_duckweed_pond/the_missing_page_of_the_week_two";
    ASSERT_TRUE(loadAndWait(view->page(), [&deep] {
        vornik::ActionManager::PerformAction(jovString("action=loadhtmlpage*viewid=guarded*folder=html*page=") + deep,
                                             nullptr, false, vornik::ActionOrigin::Program);
    }));
    EXPECT_EQ(shownPage(), notShown(fileUrl(html + "/" + deep + ".html"), true));
    // Each line's last and next first character where the name breaks.
    const QString breaks = runScript(view->page(), R"((function () {
        var out = [], top = null, last = '';
        var walker = document.createTreeWalker(document.querySelector('.page'), NodeFilter.SHOW_TEXT);
        for (var node = walker.nextNode(); node; node = walker.nextNode()) {
            for (var i = 0; i < node.data.length; ++i) {
                var range = document.createRange();
                range.setStart(node, i);
                range.setEnd(node, i + 1);
                var at = range.getBoundingClientRect().top;
                if (top !== null && at > top + 2)
                    out.push(last + node.data.charAt(i));
                top = at;
                last = node.data.charAt(i);
            }
        }
        return out.join(' ');
    })())");
    EXPECT_FALSE(breaks.isEmpty()) << "the name takes more than one line";
    for (const QString &at : breaks.split(' ', Qt::SkipEmptyParts))
        EXPECT_EQ(at.at(0), QLatin1Char('/')) << breaks.toStdString();

    std::unique_ptr<HtmlViewWebEngine> started(makePageView(
        "<InstructionsView><ViewId>started</ViewId><StartPage>gone</StartPage></InstructionsView>", 300, 200));
    const std::string expected = notShown(fileUrl(env->labPath() + "/instructions/gone.html"), false);
    EXPECT_TRUE(waitFor([&] { return shownPage(started.get()) == expected; })) << shownPage(started.get());
}

// A page file cut short once the program has opened it, before the engine
// has read it, is told to the engine as a failed read: a page's request for
// it fails and the view's page fails to load. Left whole, the same files
// read as they are.
TEST_F(WebPageFileGuardTest, APageFileCutShortWhileServedIsAFailedRead)
{
    const QString folder = env->labPath() + "/cut";
    const QByteArray data = QByteArray("pond data ").repeated(400);
    const QByteArray page = "<html><body>whole page " + QByteArray(4000, 'x') + "</body></html>";
    ASSERT_TRUE(writeFile(folder + "/start.html", "<html><body>start page</body></html>"));
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut short" : "whole");
        ASSERT_TRUE(writeFile(folder + "/data.txt", data));
        ASSERT_TRUE(writeFile(folder + "/page.html", page));
        ASSERT_TRUE(load(fileUrl(folder + "/start.html")));
        std::vector<std::string> cutShort;
        vornik::setBeforePageFileServed([&cutShort, cut](const QString &path) {
            if (cut && (path.endsWith("/data.txt") || path.endsWith("/page.html"))
                && ::truncate(QFile::encodeName(path).constData(), 100) == 0)
                cutShort.push_back(QFileInfo(path).fileName().toStdString());
        });
        EXPECT_EQ(pageReads(fileUrl(folder + "/data.txt")), cut ? "failed" : "read:" + data.toStdString());

        bool loaded = false;
        bool ok = false;
        auto connection = QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&](bool success) {
            loaded = true;
            ok = success;
        });
        view->goToUrl(jovString(fileUrl(folder + "/page.html")));
        EXPECT_TRUE(waitFor([&loaded] { return loaded; }));
        QObject::disconnect(connection);
        vornik::setBeforePageFileServed(nullptr);
        EXPECT_EQ(ok, !cut);
        EXPECT_EQ(bodyText().rfind("whole page", 0) == 0, !cut) << bodyText();
        const std::vector<std::string> expected = cut ? std::vector<std::string>{"data.txt", "page.html"}
                                                      : std::vector<std::string>();
        EXPECT_EQ(cutShort, expected);
    }
}

// In development mode the files a page's load refused, and those it missed,
// are named in one alert (not one alert each); outside it none.
TEST_F(WebPageFileGuardTest, DevelopmentModeNamesAPagesRefusedFilesOnce)
{
    const QString html = env->labPath() + "/html";
    const QString home = env->rootPath() + "/home";
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(home);
    QDir().mkpath(html);
    ASSERT_TRUE(picture.save(home + "/outside.png"));
    QString images;
    std::vector<QString> refused;
    for (const char *name : {"one", "two", "three"}) {
        const QString link = html + "/" + name + ".png";
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(home + "/outside.png", link));
        images += QString("<img src='%1.png'>").arg(name);
        refused.push_back(fileUrl(link));
    }
    ASSERT_TRUE(writeFile(html + "/start.html", "<html><body>start page</body></html>"));
    const QString pipe = html + "/pipe.png";
    QFile::remove(pipe);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    images += "<img src='pipe.png'>";
    refused.push_back(fileUrl(pipe));
    QFile::remove(html + "/gone.png");
    images += "<img src='gone.png'>";
    refused.push_back(fileUrl(html + "/gone.png"));
    ASSERT_TRUE(writeFile(html + "/pictures.html", ("<html><body>" + images + "</body></html>").toUtf8()));

    AlertRecorder recorder;
    for (const bool development : {false, true}) {
        jovTools::jovProperty::setPropertyValue("dev.mode", development ? "true" : "false");
        recorder.alerts.clear();
        ASSERT_TRUE(load(fileUrl(html + "/start.html")));
        ASSERT_TRUE(load(fileUrl(html + "/pictures.html")));
        EXPECT_TRUE(waitFor([] {
            return runScript(view->page(), "Array.prototype.every.call(document.images, function (i) {"
                                           " return i.complete; })") == "true";
        }));
        if (!development) {
            pump(600);
            EXPECT_TRUE(recorder.alerts.empty()) << recorder.alerts.front();
            continue;
        }
        EXPECT_TRUE(waitFor([&recorder] { return !recorder.alerts.empty(); }));
        pump(600);
        ASSERT_EQ(recorder.alerts.size(), 1u);
        EXPECT_EQ(recorder.alerts[0].rfind("Page files refused:\n", 0), 0u) << recorder.alerts[0];
        for (const QString &file : refused)
            EXPECT_NE(recorder.alerts[0].find(file.toStdString() + ": "), std::string::npos)
                << file.toStdString() << " in " << recorder.alerts[0];
    }
    QFile::remove(pipe);
}

} // namespace
} // namespace webtest
