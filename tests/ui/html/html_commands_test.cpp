// The HTML performer's commands with page views that record instead of
// showing: instruction pages, pages in views and windows, the system
// browser, window reuse, centring and deletion, inline HTML, scripts,
// printing and PDF requests (with the page refusals), the shared zoom, and
// the commands without a window system.
#include "HtmlTestSupport.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "app/lab/LabParts.h"
#include "app/runtime/AppServices.h"
#include "jovTools/ui/jovClipboard.h"
#include "ui/html/HtmlPanes.h"
#include "ui/html/HtmlViewWebEngine.h"
#include "ui/html/WebInspector.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using vornik::ActionManager;
using vornik::ActionOrigin;
using vornik::HtmlView;
using vornik::HtmlWindow;

namespace htmltest {

// What the system browser is handed.
class UrlRecorder : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // QDesktopServices calls the handler slot by its name, which is why this class needs Q_OBJECT
    // and the moc file included at the end. toString gives the readable form, so a space in an
    // address is recorded as a space and not as %20.
    void open(const QUrl &url) { urls.push_back(url.toString().toStdString()); }

public:
    std::vector<std::string> urls;
};

namespace {

// The tests send action texts through perform and read the outcome from the recording views, the
// windows and the alerts. A result of 0 stands for an accepted command and 1 for a refused one.
// Accepted does not mean that something happened: calljavascript for an unknown view also gives 0.
class HtmlCommandsTest : public PageFixture
{
protected:
    // The origin decides which limits apply. Commands run as the program's own unless a test
    // passes ActionOrigin::Page, as the printing test does.
    int perform(const std::string &text, ActionOrigin origin = ActionOrigin::Program)
    {
        return ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, origin);
    }
    // Null stands both for an unknown window and for a window whose view is not a recording one,
    // so a window must have been opened under the name before the result is used.
    FakePageView *windowView(const char *name)
    {
        HtmlWindow *window = HtmlWindow::getHtmlWindow(name);
        return window ? dynamic_cast<FakePageView *>(window->getHtmlView()) : nullptr;
    }
    // Rectangles are compared as text with the fractions cut off. jovRect takes min x, max x, min
    // y, max y, so jovRect(10, 410, 20, 320) reads "10,20 400x300".
    static std::string rectText(const jovRect &r)
    {
        return std::to_string(int(r.minPoint.x)) + "," + std::to_string(int(r.minPoint.y)) + " "
               + std::to_string(int(r.width())) + "x" + std::to_string(int(r.height()));
    }
    // The expected place comes from centredRect itself, so the tests hold on any screen size;
    // centredRect is checked against fixed numbers in the test of centred windows.
    jovRect screenCentred(int width, int height)
    {
        return HtmlWindow::centredRect(jovTools::jovGraphicsTool::getScreenCenter(), width, height);
    }
};

TEST_F(HtmlCommandsTest, InstructionPagesGoToTheNamedViewElseTheInstructionsView)
{
    const QString intro = addPage("instructions/Intro.html");
    const QString other = addPage("instructions/Intro.html", base + "/labs/other");
    PlainViewable plain("plain");
    // Neither the named view nor an "instructions" view exists yet, so there is nowhere to go and
    // the command is refused.
    EXPECT_EQ(perform("action=loadinstructionpage*view=nosuch*page=Intro"), 1);

    FakePageView *instructions = makeView("instructions");
    FakePageView *side = makeView("side");
    // Shown first, so that the isHidden check at the end can hold only through the visible=False
    // of the command.
    side->show();
    EXPECT_EQ(perform("action=loadinstructionpage*view=nosuch*page=Intro"), 0);
    EXPECT_EQ(perform("action=loadinstructionpage*viewid=side*page=Intro*lab=other*visible=False"), 0);
    // The name belongs to a viewable that shows no HTML. That is refused and does not fall back to
    // the instructions view, whose list of loads stays at one entry.
    EXPECT_EQ(perform("action=loadinstructionpage*view=plain*page=Intro"), 1);
    EXPECT_EQ(instructions->loads, std::vector<std::string>{fileUrl(intro).toStdString()});
    EXPECT_EQ(side->loads, std::vector<std::string>{fileUrl(other).toStdString()});
    EXPECT_TRUE(side->isHidden());
    EXPECT_FALSE(instructions->isHidden());
}

TEST_F(HtmlCommandsTest, PagesOpenWindowsThatAreReusedAndCentredAgainOnlyForNewSizes)
{
    const QString intro = addPage("html/intro.html");
    // The fraction of a size is dropped: h=300.9 opens a window 300 high, which is why h=300
    // further down counts as the same size.
    EXPECT_EQ(perform("action=loadhtmlpage*page=intro*viewid=help*w=400*h=300.9"), 0);
    HtmlWindow *window = HtmlWindow::getHtmlWindow("help");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(jovTools::jovViewable::getViewableForId("help"), window);
    EXPECT_EQ(rectText(window->getRect()), rectText(screenCentred(400, 300)));
    EXPECT_TRUE(window->isViewableVisible());
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(windowView("help")->loads, std::vector<std::string>{fileUrl(intro).toStdString()});
    EXPECT_EQ(rectText(windowView("help")->getRect()), "0,0 400x300");

    // The same size: reused where the student put it.
    window->setRect(jovRect(10.0f, 410.0f, 20.0f, 320.0f));
    EXPECT_EQ(perform("action=loadhtmlpage*page=intro*viewid=help*w=400*h=300"), 0);
    EXPECT_EQ(HtmlWindow::getHtmlWindow("help"), window);
    EXPECT_EQ(rectText(window->getRect()), "10,20 400x300");
    EXPECT_EQ(windowView("help")->loads.size(), 2u);
    // With reload=false a page that the view already shows is not loaded again, so the count stays
    // at two.
    EXPECT_EQ(perform("action=loadhtmlpage*page=intro*viewid=help*w=400*h=300*reload=false"), 0);
    EXPECT_EQ(windowView("help")->loads.size(), 2u);

    // Another size, or a hidden window: centred again at that size.
    EXPECT_EQ(perform("action=loadhtmlpage*page=intro*viewid=help*w=500*h=200"), 0);
    EXPECT_EQ(rectText(window->getRect()), rectText(screenCentred(500, 200)));
    EXPECT_EQ(rectText(windowView("help")->getRect()), "0,0 500x200");
    // The window is moved away from the centre before it is hidden. Otherwise the check after the
    // next command could not tell a window centred again from one left where it was.
    window->setRect(jovRect(10.0f, 510.0f, 20.0f, 220.0f));
    EXPECT_EQ(perform("action=loadhtmlpage*page=intro*viewid=help*w=500*h=200*visible=false"), 0);
    EXPECT_FALSE(window->isViewableVisible());
    EXPECT_EQ(perform("action=loadhtmlpage*page=intro*viewid=help*w=500*h=200"), 0);
    EXPECT_EQ(rectText(window->getRect()), rectText(screenCentred(500, 200)));
    EXPECT_TRUE(window->isViewableVisible());
    // Size changes and hiding went through the one "help" window; no second one was made on the
    // way.
    EXPECT_EQ(HtmlWindow::sHtmlWinVect.size(), 1u);

    EXPECT_EQ(perform("action=loadhtmlpage*page=intro*viewid=tip*w=200*h=100*frameless=True*resizable=yes"), 0);
    HtmlWindow *tip = HtmlWindow::getHtmlWindow("tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(tip->isResizable());
    // A resizable window gets a maximum far above its own size, while the "help" window, opened
    // without resizable, has its current size of 500x200 as its maximum.
    EXPECT_EQ(tip->maximumSize(), QSize(9999, 9999));
    EXPECT_EQ(window->maximumSize(), QSize(500, 200));
}

TEST_F(HtmlCommandsTest, WindowsAreCentredFoundByNameAndDeletedByName)
{
    // Half the size is taken in whole numbers, so an odd size loses a pixel: 401 gives 200 to each
    // side and 301 gives 150. Around (500, 400) that is a corner at (300, 250) and a size of
    // 400x300.
    EXPECT_EQ(rectText(HtmlWindow::centredRect(jovPosition(500.0f, 400.0f), 401, 301)), "300,250 400x300");

    // Only a centre of -1 in both coordinates stands for the middle of the screen. Here just x is
    // -1 and it is taken as a real place: -1 - 100 = -101 and 100 - 50 = 50.
    auto *first = new HtmlWindow(nullptr, "twin", jovPosition(200.0f, 100.0f), jovPosition(-1.0f, 100.0f), false,
                                 false);
    auto *second = new HtmlWindow(nullptr, "twin", jovPosition(200.0f, 100.0f), jovPosition(-1.0f, -1.0f), false,
                                  false);
    EXPECT_EQ(rectText(first->getRect()), "-101,50 200x100");
    EXPECT_EQ(rectText(second->getRect()), rectText(screenCentred(200, 100)));
    // When two windows share a name the lookup gives the one made first, and it minds upper and
    // lower case.
    EXPECT_EQ(HtmlWindow::getHtmlWindow("twin"), first);
    EXPECT_EQ(HtmlWindow::getHtmlWindow("Twin"), nullptr);
    // They are floating windows of the lab.
    EXPECT_EQ(vornik::FloatingWindow::floatingWindows(), (std::vector<vornik::FloatingWindow *>{first, second}));
    // The second name taken is told.
    EXPECT_EQ(prompt.alerts, std::vector<std::string>{" / Warning: duplicate ViewId: twin"});

    // One command removes both windows of that name, which is why the same command is refused the
    // second time.
    EXPECT_EQ(perform("action=deletehtmlwindow*viewid=twin"), 0);
    EXPECT_EQ(HtmlWindow::getHtmlWindow("twin"), nullptr);
    EXPECT_EQ(jovTools::jovViewable::getViewableForId("twin"), nullptr);
    EXPECT_EQ(perform("action=deletehtmlwindow*viewid=twin"), 1);
    // The names are gone at once, but objects handed to deleteLater wait for an event loop that
    // does not run here. Sending the DeferredDelete events carries those deletions out before the
    // window lists are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(HtmlWindow::sHtmlWinVect.empty());
    EXPECT_TRUE(vornik::FloatingWindow::floatingWindows().empty());

    // Every floating window goes when a lab loads.
    new HtmlWindow(nullptr, "a", jovPosition(200.0f, 100.0f), jovPosition(-1.0f, -1.0f), false, false);
    // Unlike the command above, the broadcast must empty the list before it returns; no deferred
    // deletions are run between it and the checks.
    jovTools::Broadcaster::Broadcast("DeleteFloatingWindows", "ALL_MODELS");
    EXPECT_TRUE(HtmlWindow::sHtmlWinVect.empty());
    EXPECT_EQ(jovTools::jovViewable::getViewableForId("a"), nullptr);
}

TEST_F(HtmlCommandsTest, SymbolicPagesAndPagesForOtherViews)
{
    const QString intro = addPage("html/intro.html");
    // A page written between dollar signs is a tag looked up in this map: $start$ leads to
    // intro.html in the lab's html folder.
    HtmlView::sTagPageMap["start"] = "intro.html";
    FakePageView *side = makeView("side");
    PlainViewable plain("plain");

    EXPECT_EQ(perform("action=loadhtmlpage*page=$start$*viewid=side"), 0);
    // The tag leads to the page the view already shows, so reload=no leaves the list of loads at
    // one entry.
    EXPECT_EQ(perform("action=loadhtmlpage*page=$start$*viewid=side*reload=no"), 0);
    EXPECT_EQ(side->loads, std::vector<std::string>{fileUrl(intro).toStdString()});
    EXPECT_TRUE(prompt.alerts.empty());

    // Told by the command, then by the page view that tries the tag again.
    EXPECT_EQ(perform("action=loadhtmlpage*page=$none$*viewid=side"), 0);
    EXPECT_EQ(prompt.alerts, (std::vector<std::string>{"Alert / Unable to find html file for symbolic tag: none",
                                                        " / Unable to find html file for symbolic tag: none"}));
    // The file the tag's name gives is not there: the view is sent to its
    // address, where the program's page stands in for it.
    EXPECT_EQ(side->loads.back(), fileUrl(labPath() + "/html/$none$.html").toStdString());

    // The id is taken by a viewable without HTML, so the command is refused and no window is
    // opened beside it.
    EXPECT_EQ(perform("action=loadhtmlpage*page=intro*viewid=plain"), 1);
    EXPECT_TRUE(HtmlWindow::sHtmlWinVect.empty());
}

TEST_F(HtmlCommandsTest, WebPagesWithoutAViewGoToTheSystemBrowser)
{
    // URL handlers hold for the whole program and point at this local object, so both are unset
    // before it goes out of scope. The checks wait until after that.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    QDesktopServices::setUrlHandler("http", &recorder, "open");
    // Three ways to an address: a page in the default html folder, whose name gets no ".html"
    // added, a page in the folder given, and a full address that is passed on as it stands.
    EXPECT_EQ(perform("action=loadhtmlpage*lab=WEB*page=news*viewid=nosuch"), 0);
    EXPECT_EQ(perform("action=loadhtmlpage*lab=EXT*page=news.html*folder=docs"), 0);
    EXPECT_EQ(perform("action=loadhtmlpage*lab=WEB*page=http://example.org/a b"), 0);
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("http");
    EXPECT_EQ(recorder.urls, (std::vector<std::string>{fileUrl(labPath() + "/html/news").toStdString(),
                                                       fileUrl(labPath() + "/docs/news.html").toStdString(),
                                                       "http://example.org/a b"}));
    EXPECT_TRUE(HtmlWindow::sHtmlWinVect.empty());
}

TEST_F(HtmlCommandsTest, InlineHtmlScriptsAndZoom)
{
    FakePageView *side = makeView("side");
    PlainViewable plain("plain");
    EXPECT_EQ(perform("action=sethtml*htmlview=side*html=<p>x</p>*baseurl=file:///l/"), 0);
    EXPECT_EQ(perform("action=sethtml*htmlview=plain*html=<p>x</p>"), 1);
    EXPECT_EQ(perform("action=sethtml*htmlview=nosuch*html=<p>x</p>"), 1);
    EXPECT_EQ(side->htmlSet, std::vector<std::string>{"<p>x</p> @ file:///l/"});

    // A script for an unknown view, or for one without HTML, is dropped but still answered with 0,
    // whereas sethtml refuses both with 1.
    EXPECT_EQ(perform("action=calljavascript*htmlview=side*javascript=go(1)"), 0);
    EXPECT_EQ(perform("action=calljavascript*htmlview=nosuch*javascript=go(2)"), 0);
    EXPECT_EQ(perform("action=calljavascript*htmlview=plain*javascript=go(3)"), 0);
    EXPECT_EQ(side->scripts, std::vector<std::string>{"go(1)"});

    // Counts the broadcasts only; the zoom itself is read from the static sHtmlZoom.
    struct ZoomListener : jovTools::Listener
    {
        void listen(ListenerEvent, void *) override { ++heard; }
        int heard = 0;
    } zoom;
    zoom.registerAsListener("HtmlZoomChanged", "ALL_MODELS");
    EXPECT_EQ(perform("action=scalehtml*scale=1.5"), 0);
    // 1.5 can be held exactly as a float, so comparing with == is sound here.
    EXPECT_EQ(HtmlView::sHtmlZoom, 1.5f);
    EXPECT_EQ(perform("action=scalehtmltext*scale=1.5"), 0);
    EXPECT_EQ(zoom.heard, 2);
    // The zoom is static and outlives this test. It is put back to 1, the value that the test
    // without a window system compares with.
    vornik::HtmlViewWebEngine::scaleHtml(1.0f);
}

TEST_F(HtmlCommandsTest, PrintingAndPdfFilesWithThePagesLimits)
{
    FakePageView *side = makeView("side");
    PlainViewable plain("plain");
    // One path lies in the user's folder, where a page may write, and the other elsewhere under
    // the test's root, where only the program may.
    const std::string inside = (user + "/out.pdf").toStdString();
    const std::string outside = (mRoot.path() + "/elsewhere/out.pdf").toStdString();

    EXPECT_EQ(perform("action=printhtml*view=plain*pdfpath=" + inside), 1);
    EXPECT_EQ(perform("action=printhtml*view=nosuch"), 1);
    // Without a pdfpath the page goes to the printer and counts in prints; with one it is recorded
    // in pdfs.
    EXPECT_EQ(perform("action=printhtml*view=side"), 0);
    EXPECT_EQ(side->prints, 1);
    EXPECT_EQ(perform("action=printhtml*view=side*pdfpath=" + outside), 0);
    EXPECT_EQ(perform("action=printhtml*view=side*pdfmargins=1*pdfpath=" + inside, ActionOrigin::Page), 0);
    EXPECT_EQ(perform("action=printhtml*view=side*pdfpath=" + outside, ActionOrigin::Page), 1);
    // The refused page request left no entry. The margin after the path is 0.5 when the command
    // names none and 1 with pdfmargins=1.
    EXPECT_EQ(side->pdfs, (std::vector<std::string>{outside + " 0.500000", inside + " 1.000000"}));

    // A file's page is printed through a window of its own; a page may not
    // write outside its folders.
    EXPECT_EQ(perform("action=printhtmlfile*htmlfilepath=/x/p.html*outputfile=" + outside, ActionOrigin::Page), 1);
    EXPECT_TRUE(HtmlWindow::sHtmlWinVect.empty());
    // Page views without an engine page: nothing to print.
    EXPECT_EQ(perform("action=printhtmlfile*htmlfilepath=/x/p.html*outputfile=" + inside), 1);
    // The command gives 1 although its window was made and the file loaded: the recording view has
    // no engine page that could be printed. The window can therefore still be examined here.
    ASSERT_NE(windowView("PrintHtml"), nullptr);
    EXPECT_EQ(windowView("PrintHtml")->loads, std::vector<std::string>{"file:///x/p.html"});
    EXPECT_TRUE(HtmlWindow::getHtmlWindow("PrintHtml")->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(rectText(HtmlWindow::getHtmlWindow("PrintHtml")->getRect()), rectText(screenCentred(1000, 800)));
}

TEST_F(HtmlCommandsTest, NothingIsCarriedOutWithoutAWindowSystem)
{
    // The view is made while there still is a window system, so the commands that name it fail for
    // want of one and not for want of a view.
    FakePageView *side = makeView("side");
    jovGlobals::gHasGui = false;
    for (const char *text : {"action=loadinstructionpage*view=side*page=a", "action=loadhtmlpage*viewid=w*page=a",
                             "action=sethtml*htmlview=side*html=x", "action=deletehtmlwindow*viewid=w",
                             "action=scalehtml*scale=2", "action=scalehtmltext*scale=2",
                             "action=printhtmlfile*htmlfilepath=/x.html", "action=printhtml*view=side",
                             "action=calljavascript*htmlview=side*javascript=x", "action=openwebinspector"}) {
        // The handlers are called directly, so the 1 is the handler's own answer and not one that
        // PerformAction might give before reaching it.
        std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(text));
        const vornik::Command *command = vornik::Commands::find(action->getName());
        ASSERT_NE(command, nullptr) << text;
        EXPECT_EQ(command->handler(action.get()), 1) << text;
    }
    EXPECT_TRUE(side->loads.empty() && side->htmlSet.empty() && side->scripts.empty() && side->prints == 0);
    EXPECT_TRUE(HtmlWindow::sHtmlWinVect.empty());
    EXPECT_EQ(HtmlView::sHtmlZoom, 1.0f);
}

TEST_F(HtmlCommandsTest, EachLabLoadReadsTheLabsPageTags)
{
    vornik::installHtmlPanes();
    writeFile(labPath() + "/tag-filename_map.xml",
              "<Tag-FilenameMap><TagFile><Tag>quiz</Tag><File>q3.html</File></TagFile></Tag-FilenameMap>");
    // An entry from an earlier lab. It must be gone after the load, which shows that the map is
    // replaced and not added to.
    HtmlView::sTagPageMap["old"] = "old.html";
    std::vector<vornik::LabPart> parts;
    for (const vornik::LabPart &part : vornik::LabParts::list()) {
        if (part.name == "page tags")
            parts.push_back(part);
    }
    // Stops here unless the part was installed exactly once, since parts[0] is used below.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].order, vornik::laborder::PageTags);
    EXPECT_TRUE(parts[0].windowOnly);
    vornik::LabContext lab;
    lab.module = "pond";
    lab.moduleFolder = jovString(labPath());
    parts[0].load(lab);
    EXPECT_EQ(HtmlView::sTagPageMap, (std::map<jovString, jovString>{{"quiz", "q3.html"}}));
    EXPECT_TRUE(bool(vornik::appServices().configureWebSettings));

    // What installHtmlPanes set up is held outside the fixture, so the lab part, the settings hook
    // and the clipboard's web view command are taken back for the tests that follow.
    vornik::LabParts::remove("page tags");
    vornik::appServices().configureWebSettings = nullptr;
    jovTools::jovClipboard::setWebViewCommand(nullptr);
}

TEST_F(HtmlCommandsTest, TheInspectorWindowFitsTheScreen)
{
    // The window is at most 1024x768 and is centred: (1920 - 1024) / 2 = 448 and (1080 - 768) / 2
    // = 156. On a smaller screen it takes the screen's size and starts at 0.
    EXPECT_EQ(vornik::WebInspector::geometryForScreen(QSize(1920, 1080)), QRect(448, 156, 1024, 768));
    EXPECT_EQ(vornik::WebInspector::geometryForScreen(QSize(800, 600)), QRect(0, 0, 800, 600));
    // Width and height are limited separately, and an odd remainder is rounded down: (1027 - 1024)
    // / 2 gives 1, while the height is cut to the screen's 700.
    EXPECT_EQ(vornik::WebInspector::geometryForScreen(QSize(1027, 700)), QRect(1, 0, 1024, 700));
    EXPECT_STREQ(vornik::WebInspector::frontPageAddress(), "http://127.0.0.1:9797");
}

} // namespace
} // namespace htmltest

#include "html_commands_test.moc"
