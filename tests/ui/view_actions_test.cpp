// The view and window commands performed as action strings against views of
// a shown panel: placement, visibility, windows, drawers, the overlap report,
// backgrounds, labels, smart images, the mouse mode, the pen colour, and
// copying and printing views.
#include "LabWindowTestSupport.h"

#include "FolderHost.h"
#include "action/ActionManager.h"
#include "jovTools/files/jovPageFiles.h"

#include "action/Action.h"
#include "action/Commands.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/ui/jovWidgetToolkit.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"
#include "ui/shell/Drawer.h"
#include "ui/shell/FloatingWindow.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/LabWindowsConnection.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

namespace viewactionstest {

using namespace labwindowtest;
using jovTools::jovColor;
using jovTools::jovRect;
using vornik::Drawer;
using vornik::FloatingWindow;

namespace {

// Parses the text into an action, stamps it with the origin, and calls the handler registered
// under its name directly, so the return value is the handler's own. In these tests 0 means the
// command was carried out or quietly did nothing, and 1 means it was refused or its target was not
// found. A name without a handler fails the test and gives -1, which none of the expected results
// use.
int perform(const std::string &text, vornik::ActionOrigin origin = vornik::ActionOrigin::Program)
{
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
    action->setOrigin(origin);
    const vornik::Command *command = vornik::Commands::find(action->getName());
    EXPECT_TRUE(command && command->handler) << text;
    return command && command->handler ? command->handler(action.get()) : -1;
}

template <class T> T *viewAs(const char *id)
{
    // Gives null both for an unknown id and for a view of another type, so callers whose test
    // depends on the type check the result first.
    return dynamic_cast<T *>(jovViewable::getViewableForId(id));
}

// Writes a rectangle as left, right, top, bottom, not as x, y, width, height. A 100 x 40 view at
// (50, 50) reads "50,150,50,90". Fractions are cut off, not rounded.
std::string rectText(const jovRect &r)
{
    return std::to_string(int(r.minPoint.x)) + "," + std::to_string(int(r.maxPoint.x)) + ","
           + std::to_string(int(r.minPoint.y)) + "," + std::to_string(int(r.maxPoint.y));
}

// Two decimals let float components be compared as text, so 0.6f, which is not exactly 0.6, still
// reads "0.60". Alpha comes last.
std::string colourText(const jovColor &c)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f,%.2f,%.2f,%.2f", c.red, c.green, c.blue, c.alpha);
    return text;
}

// Alerts and yes/no questions recorded; questions answered with `answer`.
struct Prompts : AlertLog
{
    // The reply goes out through the pointer; the return value is true whichever reply is given.
    // Title and text are joined with "|" so that a test can compare both at once.
    bool askYesNo(const jovString &title, const jovString &text, bool, bool *yes) override
    {
        questions.push_back(str(title) + "|" + str(text));
        *yes = answer;
        return true;
    }
    std::vector<std::string> questions;
    // False means "No", so a test that leaves this alone sees the quit question declined.
    bool answer = false;
};

// Records each event of one name from construction on, so it must be created before the action
// whose event a test wants to see.
struct HeardEvents : jovTools::Listener
{
    explicit HeardEvents(const char *name) { registerAsListener(name, "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override
    {
        // Both lists grow by one for each event, so the same index in them belongs to the same
        // event.
        heard.push_back(str(event.getEventId()));
        args.push_back(event.getArgs());
    }
    std::vector<std::string> heard;
    std::vector<ListenerEventArgs> args;
};

// A shown panel "Panel" of 400 x 300 holding the view "V" (100 x 40 at
// (50, 50), red), the view "Other", an empty tab view "Tabs" and a drawer
// "D"; a floating window "W" of the main window.
struct ViewsLab
{
    // The lab windows and the widget toolkit are installed before any view is built from XML. The
    // views are not kept as members; tests reach them by id.
    ViewsLab()
    {
        vornik::installLabWindows();
        jovTools::jovWidgetToolkit::install();
        // The rectangles given to screenRect are x, y, width, height. V covers 50..150 across and
        // Other 200..300 in the same rows, so they start apart; the overlap test relies on that
        // gap.
        auto element = xml(
            "<InterfacePanel><ViewId>Panel</ViewId>" + screenRect(0, 0, 400, 300)
            + "<InterfacePanel><ViewId>V</ViewId>" + screenRect(50, 50, 100, 40)
            + "<BackgroundColor><R>1</R><G>0</G><B>0</B></BackgroundColor></InterfacePanel>"
              "<InterfacePanel><ViewId>Other</ViewId>"
            + screenRect(200, 50, 100, 40)
            + "</InterfacePanel><TabView><ViewId>Tabs</ViewId>" + screenRect(0, 200, 100, 50)
            + "<ShowAddButton>false</ShowAddButton></TabView>"
              "<Drawer><ViewId>D</ViewId><Height>100</Height><Duration>10</Duration></Drawer></InterfacePanel>");
        panel = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), element.get());
        panel->show();
        auto floating = xml("<FloatingWindow><ViewId>W</ViewId>" + screenRect(20, 20, 200, 150)
                            + "<Visible>false</Visible></FloatingWindow>");
        // No pointer is kept here: the window is found again by its id "W", and the destructor
        // removes it through DeleteFloatingWindows. It starts hidden, which the first toggle in
        // the show test depends on.
        new FloatingWindow(vornik::MainFrame::getMainFrame(), window.tool(), floating.get());
        // Lets the events queued by showing the panel run before a test looks at geometry or
        // visibility.
        QCoreApplication::processEvents();
    }
    // Mouse mode, copy-print mode and the view extensions are shared by the whole process, so they
    // are put back here or the next test would inherit them. The views go before the deferred
    // deletes are run, so that deletions they queue are carried out while the main window still
    // exists.
    ~ViewsLab()
    {
        jovTools::jovMouse::setMode("");
        jovTools::jovView::setCopyPrintMode(false);
        panel.reset();
        FloatingWindow::DeleteFloatingWindows();
        runDeferredDeletes();
        // The print test stores a hook that refers to one of its local variables; replacing the
        // extensions keeps that hook from outliving the test.
        jovTools::jovView::extensions() = jovTools::jovViewExtensions();
    }
    // Declared before the panel because the panel is built with its tool. Members are destroyed in
    // reverse order, so the window also outlives the panel.
    LabWindowScope window;
    std::unique_ptr<vornik::InterfacePanel> panel;
};

} // namespace

TEST(ViewActionsTest, MoveViewableAlignsThePointAndKeepsInsideTheParentOnRequest)
{
    ViewsLab lab;
    jovViewable *view = jovViewable::getViewableForId("V");
    struct Case
    {
        const char *arguments;
        const char *rect;
    };
    // V is 100 x 40 throughout. Without alignments the point is the centre: 200,150 gives 150..250
    // and 130..170. With right and bottom it is the lower right corner, giving 100..200 and
    // 110..150. At 395,295 the centred view would span 345..445 and 275..315; keepinparent shifts
    // it back by 45 and 15 to end at the panel's 400 and 300. In the last row refx without a
    // reference view changes nothing.
    const Case cases[] = {
        {"x=200*y=150*halign=right*valign=bottom", "100,200,110,150"},
        {"x=200*y=150", "150,250,130,170"},
        {"x=200*y=150*halign=Left*valign=Top", "200,300,150,190"},
        {"x=395*y=295*keepinparent=true", "300,400,260,300"},
        {"x=395*y=295", "345,445,275,315"},
        {"x=200*y=150*refx=10", "150,250,130,170"},
    };
    // The rows move the same view one after another, yet each result depends on its own arguments
    // and not on where the previous row left the view.
    for (const Case &c : cases) {
        EXPECT_EQ(perform(std::string("action=moveviewable*viewable=V*") + c.arguments), 0) << c.arguments;
        EXPECT_EQ(rectText(view->getRect()), c.rect) << c.arguments;
    }
    EXPECT_EQ(perform("action=moveviewable*viewable=Nobody*x=1*y=1"), 1);

    // setviewrect: "w" wins over "maxx"; an alias is read when its first name is empty.
    // (A panel does not shrink below its described size.)
    EXPECT_EQ(perform("action=setviewrect*view=V*minx=10*w=150*maxx=50*miny=5*ymax=65"), 0);
    // 10 + 150 gives the right edge 160, and maxx=50 is ignored.
    EXPECT_EQ(rectText(view->getRect()), "10,160,5,65");
    // Moving one edge leaves the other three where they are, so the width shrinks from 150 to 140
    // instead of the view sliding along.
    EXPECT_EQ(perform("action=setviewrect*view=V*xmin=20"), 0);
    EXPECT_EQ(rectText(view->getRect()), "20,160,5,65");
    EXPECT_EQ(perform("action=setviewrect*view=V"), 0);
    EXPECT_EQ(rectText(view->getRect()), "20,160,5,65");
    // Unlike moveviewable, this command reports 0 for an unknown view.
    EXPECT_EQ(perform("action=setviewrect*view=Nobody*w=5"), 0);

    // raiseview puts the view in front of its siblings.
    EXPECT_EQ(perform("action=raiseview*view=V"), 0);
    // Qt keeps sibling widgets in stacking order in the parent's child list, so the last child is
    // the one in front.
    EXPECT_EQ(lab.panel->children().last(), view->getWidget());
}

TEST(ViewActionsTest, ShowViewShowsTogglesAndClosesViewsAndWindows)
{
    ViewsLab lab;
    auto *window = viewAs<FloatingWindow>("W");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    // "switch" reverses the current state; the window was hidden, so it opens.
    EXPECT_EQ(perform("action=showview*view=W*visible=switch"), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(perform("action=showview*view=W*visible=no"), 0);
    EXPECT_FALSE(window->isVisible()) << "closed";

    QWidget *view = widgetOf("V");
    EXPECT_EQ(perform("action=showview*view=V*visible="), 0);
    EXPECT_FALSE(view->isVisible()) << "empty hides";
    // The word is matched without regard to case.
    EXPECT_EQ(perform("action=showview*view=V*visible=Switch"), 0);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(perform("action=showview*view=Nobody*visible=true"), 1);

    // closewindow needs a window; hidefloatingwindows hides them all.
    EXPECT_EQ(perform("action=closewindow*window=V"), 1);
    EXPECT_EQ(perform("action=showview*view=W*visible=true"), 0);
    EXPECT_EQ(perform("action=hidefloatingwindows"), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(perform("action=showview*view=W*visible=true"), 0);
    EXPECT_EQ(perform("action=closewindow*window=W"), 0);
    EXPECT_FALSE(window->isVisible());
}

// The tests of closeactivewindow depend on which window is active, so each half sets it explicitly
// before performing the action.
TEST(ViewActionsTest, WindowsOpenAtTheCentreAndClosingTheActiveWindowMayAskToQuit)
{
    ViewsLab lab;
    Prompts prompts;
    jovTools::jovProperty::setPropertyValue("app.name", "Pond Lab");
    vornik::MainFrame *frame = vornik::MainFrame::getMainFrame();
    // Fixes the expected centre: 100 + 600/2 = 400 across and 100 + 400/2 = 300 down.
    frame->setGeometry(100, 100, 600, 400);
    auto *window = viewAs<FloatingWindow>("W");

    EXPECT_EQ(perform("action=openwindowatcenter*window=W"), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getRect().center(), jovTools::jovPosition(400.0f, 300.0f)) << "the main window's centre";
    // Centring moves the window but keeps its described size.
    EXPECT_EQ(window->size(), QSize(200, 150));
    // "winid" is accepted as another name for "window", and visible=false hides the window through
    // the same command.
    EXPECT_EQ(perform("action=openwindowatcenter*winid=W*visible=false"), 0);
    EXPECT_FALSE(window->isVisible());
    // V exists but is no floating window, so the lookup fails just as for an unknown id, and an
    // alert with an empty title is raised.
    EXPECT_EQ(perform("action=openwindowatcenter*winid=V"), 1);
    ASSERT_EQ(prompts.alerts.size(), 1u);
    EXPECT_EQ(prompts.alerts[0], "|Unable to find window with ID: V");

    // A floating window active: closed without a question.
    EXPECT_EQ(perform("action=showview*view=W*visible=true"), 0);
    // closeactivewindow takes its target from the application's active window, not from an
    // argument.
    QApplication::setActiveWindow(window);
    EXPECT_EQ(perform("action=closeactivewindow"), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(prompts.questions.empty());

    // The main window active: the question, and "No" keeps everything.
    frame->show();
    QApplication::setActiveWindow(frame);
    // forceclose=true does not skip the question for the main window. The recorded reply is "No",
    // so the command gives 1.
    EXPECT_EQ(perform("action=closeactivewindow*forceclose=true"), 1);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], "Quit?|Closing the main window will quit Pond Lab.  Do you want to quit?");
    EXPECT_TRUE(frame->isVisible());
    // Properties are shared between tests, so the name set above is cleared.
    jovTools::jovProperty::setPropertyValue("app.name", "");

    // maximizeview acts on the main window: "t..." maximises, anything else restores.
    EXPECT_EQ(perform("action=maximizeview*maximized=True*view=W"), 0);
    // The view=W argument has no influence: the main window is the one maximised.
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(perform("action=maximizeview*maximized=no"), 0);
    EXPECT_FALSE(frame->isMaximized());
}

TEST(ViewActionsTest, DrawersOpenCloseToggleAndTakeANewPlace)
{
    ViewsLab lab;
    auto *drawer = viewAs<Drawer>("D");
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(perform("action=showdrawer*drawer=D*visible=yes"), 0);
    EXPECT_TRUE(drawer->isOpen());
    EXPECT_EQ(perform("action=showdrawer*drawer=D*visible=false"), 0);
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_EQ(perform("action=showdrawer*drawer=D*visible=toggle"), 0);
    EXPECT_TRUE(drawer->isOpen());
    // "toggle" and "switch" are two words for the same reversal.
    EXPECT_EQ(perform("action=showdrawer*drawer=D*visible=switch"), 0);
    EXPECT_FALSE(drawer->isOpen()) << "toggled twice: as before";
    // An id of the wrong type and an empty id are both refused with 1.
    EXPECT_EQ(perform("action=showdrawer*drawer=V*visible=yes"), 1);
    EXPECT_EQ(perform("action=showdrawer*drawer="), 1);

    // Open, moved at once without closefirst.
    EXPECT_EQ(perform("action=showdrawer*drawer=D"), 0);
    // The drawer was shut by the last switch, and showdrawer without a visible argument opened it.
    // The steps below need it open, so the test stops here otherwise.
    ASSERT_TRUE(drawer->isOpen());
    EXPECT_EQ(perform("action=setdrawerrect*drawer=D*left=10*right=210*top=20*bottom=120"), 0);
    EXPECT_EQ(rectText(drawer->getSlideRect()), "10,210,20,120");
    EXPECT_TRUE(drawer->isOpen());
    // The edges 10..210 and 20..120 become a position and a size of 200 x 100. The widget itself
    // has already moved, not just the stored rectangle.
    EXPECT_EQ(drawer->geometry(), QRect(10, 20, 200, 100));
    // With closefirst: it slides shut and keeps the new place for next time.
    EXPECT_EQ(perform("action=setdrawerrect*drawer=D*xmin=30*minx=99*closefirst=true*maxy=1.5"), 0);
    EXPECT_FALSE(drawer->isOpen());
    // xmin=30 is used ahead of minx=99, the right and top edges keep 210 and 20, and maxy=1.5
    // turns into 0.
    EXPECT_EQ(rectText(drawer->getSlideRect()), "30,210,20,0") << "a fraction reads as 0";
    EXPECT_EQ(perform("action=setdrawerrect*drawer=Nobody*left=1"), 1);
}

TEST(ViewActionsTest, TheOverlapReportIsForDevelopmentModeOnly)
{
    ViewsLab lab;
    Prompts prompts;
    // A marker value: if it is still there after the refused call, the command stopped before
    // writing its report.
    jovTools::jovDataHolder::setDataHolderValue("OverlapViews", "before");
    EXPECT_EQ(perform("action=findoverlappingviews*interfacepanel=Panel"), 1);
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("OverlapViews")), "before");
    EXPECT_TRUE(prompts.alerts.empty());

    jovTools::jovProperty::setPropertyValue("dev.mode", "true");
    EXPECT_EQ(perform("action=findoverlappingviews*interfacepanel=Panel*recurse=false"), 0);
    // An empty report replaces the marker when nothing overlaps, while the alert carries the
    // message.
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("OverlapViews")), "");
    ASSERT_EQ(prompts.alerts.size(), 1u);
    EXPECT_EQ(prompts.alerts[0], "Overlap Views|No overlaps detected");

    // Other now covers 100..200 and V 50..150 in the same rows, so they share the strip 100..150.
    EXPECT_EQ(perform("action=setviewrect*view=Other*minx=100*w=100"), 0);
    // "view" is accepted in place of "interfacepanel".
    EXPECT_EQ(perform("action=findoverlappingviews*view=Panel*recurse=false"), 0);
    const std::string report = str(jovTools::jovDataHolder::getDataHolderValue("OverlapViews"));
    // Searching backwards from position 0 can match only at the start, so this checks the report's
    // prefix.
    EXPECT_EQ(report.rfind("OVERLAP: ", 0), 0u) << report;
    EXPECT_NE(report.find("V"), std::string::npos);
    EXPECT_EQ(report.back(), '\n');

    EXPECT_EQ(perform("action=findoverlappingviews*interfacepanel=Nobody"), 1);
    EXPECT_EQ(prompts.alerts.back(), "|Unable to find interface panel with ID: Nobody");
}

TEST(ViewActionsTest, DeleteViewDeletesAtOnceOrLater)
{
    ViewsLab lab;
    // A QPointer turns null when its widget is destroyed, so the deletion can be checked without
    // touching a dead pointer.
    QPointer<QWidget> other = widgetOf("Other");
    EXPECT_EQ(perform("action=deleteview*view=Other*later=true"), 0);
    // With later=true the widget survives the action itself and goes when the deferred deletes are
    // run.
    EXPECT_TRUE(other);
    runDeferredDeletes();
    EXPECT_FALSE(other);
    QPointer<QWidget> view = widgetOf("V");
    EXPECT_EQ(perform("action=deleteview*view=V"), 0);
    EXPECT_FALSE(view);
    // The id is released together with the widget, so a later lookup finds nothing.
    EXPECT_EQ(jovViewable::getViewableForId("V"), nullptr);
    EXPECT_EQ(perform("action=deleteview*view=W"), 0) << "a window is a view too";
    EXPECT_EQ(perform("action=deleteview*view=Nobody"), 1);
}

TEST(ViewActionsTest, BackgroundColoursComeFromTheTableOrTheComponents)
{
    ViewsLab lab;
    auto *view = viewAs<jovTools::jovView>("V");
    jovTools::jovBackgroundRenderer *background = view->getBackgroundRenderer();
    ASSERT_NE(background, nullptr);
    // Gives the renderer an id so the rows below can address it with renderer= instead of through
    // its view.
    background->setRendererId("bgV");
    struct Case
    {
        const char *arguments;
        int result;
        const char *colour;
    };
    // The rows run in order and share one renderer, so a refused row expects the colour left by
    // the row before. An empty colour name falls back to the components, where the missing b
    // counts as 0 and alpha is 1. When a view is named but not found, the command fails even
    // though the renderer given beside it exists.
    const Case cases[] = {
        {"view=V*color=Orange", 0, "1.00,0.60,0.00,1.00"},
        {"view=V*color=*r=0.2*g=0.4", 0, "0.20,0.40,0.00,1.00"},
        {"view=V*color=pink", 1, "0.20,0.40,0.00,1.00"},
        {"view=Nobody*renderer=bgV*color=blue", 1, "0.20,0.40,0.00,1.00"},
        {"renderer=bgV*color=brown", 0, "0.85,0.50,0.10,1.00"},
        {"renderer=Nobody*color=blue", 1, "0.85,0.50,0.10,1.00"},
        {"color=blue", 1, "0.85,0.50,0.10,1.00"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(perform(std::string("action=setbackgroundcolor*") + c.arguments), c.result) << c.arguments;
        EXPECT_EQ(colourText(background->backgroundColor), c.colour) << c.arguments;
    }
    EXPECT_EQ(perform("action=setbackgroundcolor*view=V*color=cyan"), 0);
    // The image has V's own size, so pixel (50, 20) lies in the middle of the background.
    QImage image(100, 40, QImage::Format_ARGB32);
    view->render(&image);
    EXPECT_EQ(qRed(image.pixel(50, 20)), 0) << "painted in the new colour";
    EXPECT_EQ(qGreen(image.pixel(50, 20)), 204);
    // Green 204 is 0.8 of 255. Blue lies near 0.9 of 255, which is 229.5 and may round either way,
    // hence the tolerance of 1.
    EXPECT_NEAR(qBlue(image.pixel(50, 20)), 230, 1);

    // Image items with their alignment codes, then cleared.
    EXPECT_EQ(perform("action=addviewimage*view=V*image=Lily*x=5*y=6*halign=Right*valign=bottom"), 0);
    EXPECT_EQ(perform("action=addviewimage*renderer=bgV*image=Reed*halign=l*valign=Top"), 0);
    // Without a view or a renderer there is nothing to add the image to, so no third item appears.
    EXPECT_EQ(perform("action=addviewimage*image=Reed"), 1);
    ASSERT_EQ(background->getItems().size(), 2u);
    // The codes are 1 for left, 2 for right, 3 for top and 4 for bottom. Capital letters are
    // accepted, and a single "l" is enough for left.
    EXPECT_EQ(background->getItems()[0]->hAlign, 2);
    EXPECT_EQ(background->getItems()[0]->vAlign, 4);
    EXPECT_EQ(str(background->getItems()[0]->text), "Lily");
    EXPECT_EQ(background->getItems()[1]->hAlign, 1);
    EXPECT_EQ(background->getItems()[1]->vAlign, 3);
    EXPECT_EQ(perform("action=clearviewimages*view=V"), 0);
    EXPECT_TRUE(background->getItems().empty());
    EXPECT_EQ(perform("action=clearviewimages*view=Nobody"), 1);
}

// The drawing tool reads a picture's file when it first draws it: a picture a
// page names is read at once, as pages read files, so a page shows (and
// copies back with "copyview") no picture of the user's own outside the
// folders pages read in, however it names it; the lab's own actions show
// what they name.
TEST(ViewActionsTest, APageShowsOnlyPicturesItMayRead)
{
    ViewsLab lab;
    QTemporaryDir dir;
    testsupport::FolderHost host;
    // Makes "save" a folder pages may read in, while "private" beside it stays outside.
    host.saveDir = jovString(dir.path() + "/save");
    // The host is a local object, so the pointer has to be cleared again at the end of the test.
    vornik::ActionManager::setHost(&host);
    QDir().mkpath(dir.path() + "/save");
    QDir().mkpath(dir.path() + "/private");
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const std::string own = dir.path().toStdString() + "/save/own.png";
    const std::string photo = dir.path().toStdString() + "/private/photo.png";
    const std::string flip = dir.path().toStdString() + "/save/flip.png";
    for (const std::string &file : {own, photo, flip})
        ASSERT_TRUE(picture.save(QString::fromStdString(file)));
    // Just before flip.png is opened, it is swapped for a link to the private photo. A decision
    // based on the path alone would still accept it, so this row checks that what is really opened
    // counts. The symlink test keeps the swap from being done twice.
    jovTools::pagefiles::setBeforeOpen([&flip, &photo](const QString &path) {
        if (path.toStdString() == flip && !QFileInfo(path).isSymLink()) {
            QFile::remove(path);
            QFile::link(QString::fromStdString(photo), path);
        }
    });
    auto *view = viewAs<jovTools::jovView>("V");
    jovTools::jovBackgroundRenderer *background = view->getBackgroundRenderer();
    // Besides the plain paths, the rows cover a path that leaves the save folder through "..", a
    // file that does not exist, the swapped file, and a picture named by another command,
    // createnote.
    const struct
    {
        std::string action;
        int result;
    } cases[] = {
        {"action=addviewimage*view=V*image=" + own, 0},
        {"action=addviewimage*view=V*image=" + photo, 1},
        {"action=addviewimage*view=V*image=" + dir.path().toStdString() + "/save/../private/photo.png", 1},
        {"action=addviewimage*view=V*image=" + dir.path().toStdString() + "/private/later.png", 1},
        {"action=addviewimage*view=V*image=" + flip, 1},
        {"action=createnote*parentview=V*resizecornerimage=" + photo, 1},
    };
    // Refusals are written to stderr, so it is captured while the rows run to check the wording
    // afterwards.
    testing::internal::CaptureStderr();
    for (const auto &c : cases)
        EXPECT_EQ(perform(c.action, vornik::ActionOrigin::Page), c.result) << c.action;
    const std::string lines = testing::internal::GetCapturedStderr();
    // The hook refers to local strings and must not remain installed after them.
    jovTools::pagefiles::setBeforeOpen(nullptr);
    EXPECT_NE(lines.find("Action refused (page): addviewimage: a page reads files only inside the lab's module "
                         "folders, the shared labs folder and the save folder: " + photo),
              std::string::npos)
        << lines;
    // Of the five addviewimage rows, just the picture inside the save folder became an item.
    ASSERT_EQ(background->getItems().size(), 1u);
    EXPECT_EQ(str(background->getItems()[0]->text), own);
    // A refused picture leaves no path behind in the tool, so it cannot be drawn later under the
    // same name.
    EXPECT_TRUE(lab.window.tool()->getImagePathForImage(jovString(photo.c_str())).IsEmpty());
    // createnote is refused as a whole: no note without its corner picture is left on the view.
    EXPECT_TRUE(view->getViewableChildren("NoteType").empty());

    // The lab's own action shows the picture it names.
    EXPECT_EQ(perform("action=addviewimage*view=V*image=" + photo, vornik::ActionOrigin::View), 0);
    // The same path a page was refused is accepted from a view's action, so the item count goes
    // from 1 to 2.
    EXPECT_EQ(background->getItems().size(), 2u);
    vornik::ActionManager::setHost(nullptr);
}

TEST(ViewActionsTest, PenColourAndMouseModeAreAnnounced)
{
    ViewsLab lab;
    HeardEvents pen("PenColorChanged");
    EXPECT_EQ(perform("action=setscribblecolor*color=gray"), 0);
    // The test stops here if no event came, since the lines below index the recorded arguments.
    ASSERT_EQ(pen.args.size(), 1u);
    for (const char *key : {"Red", "Green", "Blue"})
        EXPECT_EQ(str(pen.args[0][key]), "0.5") << key;
    EXPECT_EQ(perform("action=setscribblecolor*color=Brown"), 0);
    // The same brown as in the background colours: 0.85 red and 0.5 green.
    EXPECT_EQ(str(pen.args[1]["Red"]), "0.85");
    EXPECT_EQ(str(pen.args[1]["Green"]), "0.5");
    EXPECT_EQ(perform("action=setscribblecolor*color=mauve"), 1);
    // An unknown colour announces nothing, so the count stays at 2.
    EXPECT_EQ(pen.args.size(), 2u);

    HeardEvents mode("MouseModeChanged");
    EXPECT_EQ(perform("action=setmousemode*mode=CopyPrint"), 0);
    // The mode is stored in lower case, and the views' copy-print flag follows it.
    EXPECT_EQ(str(jovTools::jovMouse::getFullMode()), "copyprint");
    EXPECT_TRUE(jovTools::jovView::isCopyPrintMode());
    EXPECT_EQ(perform("action=selectmousemode*mode=select"), 0);
    EXPECT_FALSE(jovTools::jovView::isCopyPrintMode());
    // selectmousemode leaves the mode it replaced in this data holder.
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("previous_mousemode")), "copyprint");
    // One announcement for each of the two mode changes.
    EXPECT_EQ(mode.heard.size(), 2u);
}

TEST(ViewActionsTest, SmartImagesStepThroughTheirFramesAndRunTheirTimers)
{
    ViewsLab lab;
    auto *view = viewAs<jovTools::jovView>("V");
    auto *image = new jovTools::jovSmartImage(view, jovString("S"), false);
    for (const char *frame : {"one", "two", "three"})
        image->addImage(frame, jovString(), new QImage(4, 4, QImage::Format_ARGB32));
    view->addSmartImage(image);
    ASSERT_EQ(image->getCurrentImageIndex(), 0);
    // The index wraps at both ends of the three frames: 0 - 1 gives 2 here, and 2 + 1 gives 0 in
    // the next step.
    EXPECT_EQ(perform("action=advancesmartimage*id=S*steps=-1"), 0);
    EXPECT_EQ(image->getCurrentImageIndex(), 2) << "back from the first: the last";
    EXPECT_EQ(perform("action=advancesmartimage*id=S*steps=1*toimage=two"), 0);
    // toimage=two would have given index 1.
    EXPECT_EQ(image->getCurrentImageIndex(), 0) << "steps win over toimage";
    EXPECT_EQ(perform("action=advancesmartimage*id=S*toimage=two"), 0);
    EXPECT_EQ(image->getCurrentImageIndex(), 1);
    // With neither steps nor toimage the image moves one frame forward, from 1 to 2.
    EXPECT_EQ(perform("action=advancesmartimage*id=S"), 0);
    EXPECT_EQ(image->getCurrentImageIndex(), 2);
    EXPECT_EQ(perform("action=advancesmartimage*id=Nobody"), 1);

    // The timer mode is case-sensitive, unlike the alignment and colour words: "Start" is refused
    // and no timer runs.
    EXPECT_EQ(perform("action=runsmartimagetimer*id=S*mode=Start*millis=40"), 1);
    EXPECT_FALSE(image->isTimerRunning());
    EXPECT_EQ(perform("action=runsmartimagetimer*id=S*mode=start*millis=40"), 0);
    EXPECT_TRUE(image->isTimerRunning());
    EXPECT_EQ(image->getTimerInterval(), 40);
    // An interval of 0 does not replace the earlier one, so the timer stays at 40.
    EXPECT_EQ(perform("action=runsmartimagetimer*id=S*mode=start*millis=0"), 0);
    EXPECT_EQ(image->getTimerInterval(), 40) << "kept";
    EXPECT_EQ(perform("action=runsmartimagetimer*id=S*mode=stop"), 0);
    EXPECT_FALSE(image->isTimerRunning());
    EXPECT_EQ(perform("action=runsmartimagetimer*id=Nobody*mode=stop"), 1);
}

TEST(ViewActionsTest, LabelsArePlacedOnTheViewOrTheActiveTabPage)
{
    ViewsLab lab;
    auto *view = viewAs<jovTools::jovView>("V");
    // The tab view has no pages: the label goes on "V", at the centre of V's rectangle.
    EXPECT_EQ(perform("action=addlabel*view=V*tabview=Tabs*text=Snails*bgcolor=0,0,1"), 0);
    std::vector<jovViewable *> labels = view->getViewableChildren();
    // The number of labels is checked before the first one is used. An empty tab view does not
    // make the command fail.
    ASSERT_EQ(labels.size(), 1u);
    auto *label = dynamic_cast<jovTools::jovView *>(labels[0]);
    ASSERT_NE(label, nullptr);
    // At (100, 70), the centre of V's place in the panel, kept inside V: at its right and bottom edges.
    EXPECT_EQ(label->getRect().maxPoint.x, 100.0f);
    // V's centre is (100, 70) in the panel, but inside V the limits are 100 and 40, so the label
    // is pushed back until its edges meet them.
    EXPECT_EQ(label->getRect().maxPoint.y, 40.0f);
    // Naming a bgcolor makes the label opaque; the three numbers are red, green and blue, and
    // alpha becomes 1.
    EXPECT_FALSE(label->getTransparent());
    EXPECT_EQ(colourText(label->getBackgroundRenderer()->backgroundColor), "0.00,0.00,1.00,1.00");

    EXPECT_EQ(perform("action=addlabel*view=V*text=Here*x=20*y=10"), 0);
    ASSERT_EQ(view->getViewableChildren().size(), 2u);
    EXPECT_EQ(perform("action=addlabel*view=V*text="), 1);
    EXPECT_EQ(perform("action=addlabel*view=Nobody*text=x"), 1);
    // Neither refused call left a label behind.
    EXPECT_EQ(view->getViewableChildren().size(), 2u);
}

TEST(ViewActionsTest, ViewsAreCopiedToTheClipboardAndAFileAndPrintedToAPdf)
{
    ViewsLab lab;
    QTemporaryDir dir;
    // An image left from earlier could otherwise pass for the copy.
    QApplication::clipboard()->clear();
    const std::string file = dir.path().toStdString() + "/copy.png";
    EXPECT_EQ(perform("action=copyview*view=V*file=" + file), 0);
    QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), QSize(100, 40));
    // The middle of V, in the red its XML describes.
    EXPECT_EQ(copied.pixel(50, 20), qRgb(255, 0, 0));
    QImage saved(QString::fromStdString(file));
    EXPECT_EQ(saved.size(), QSize(100, 40));

    // From a page only inside the save folder.
    const std::string outside = dir.path().toStdString() + "/page.png";
    // The result is 0 although the file is not written, so the missing file is what shows the
    // refusal.
    EXPECT_EQ(perform("action=copyview*view=V*file=" + outside, vornik::ActionOrigin::Page), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(outside)));
    // An extension that names no format writes nothing; no view copies nothing.
    EXPECT_EQ(perform("action=copyview*view=V*file=" + dir.path().toStdString() + "/copy.nothing"), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/copy.nothing"));
    EXPECT_EQ(perform("action=copyview*view=Nobody"), 1);
    EXPECT_EQ(perform("action=copyview*view=W"), 0) << "a window is a view";

    const QString pdf = dir.path() + "/print.pdf";
    // Stands in for the print dialog: it directs the printer to a PDF file and returns true, as if
    // the user had accepted, so the test needs neither a user nor a printer.
    jovTools::jovView::extensions().runPrintDialog = [&pdf](QPrinter *printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    };
    EXPECT_EQ(perform("action=printview*view=V"), 0);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    // Unlike copyview, printing an unknown view gives 0.
    EXPECT_EQ(perform("action=printview*view=Nobody"), 0);

    // What a view's picture shows is not known: the lab's picture file and
    // the printed file are a page's files, outside the save folder too.
    for (const QString &made : {QString::fromStdString(file), pdf})
        EXPECT_TRUE(jovTools::pagefiles::pageCouldHaveWritten(jovString(made), jovTools::pagefiles::WriteRoom()))
            << made.toStdString();
}

} // namespace viewactionstest
