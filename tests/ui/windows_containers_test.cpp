// The lab's windows and containers: the loader rows, drawers sliding open and
// closed, floating windows hidden, raised and deleted together, blink
// windows, loupes of enlarged views, image views, and smart images following
// real engine statistics.
#include "LabWindowTestSupport.h"

#include "app/lab/SceneServices.h"
#include "app/models/ModelManager.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovLoupeView.h"
#include "jovTools/ui/jovScrollArea.h"
#include "jovTools/ui/jovShelf.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovStringValue.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "ui/shell/Drawer.h"
#include "ui/shell/FloatingLoupe.h"
#include "ui/shell/FloatingWindow.h"
#include "ui/shell/ImageView.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/LabWindowsConnection.h"
#include "ui/shell/StatConfiguredSmartImage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPropertyAnimation>
#include <QTemporaryDir>

using namespace labwindowtest;
using vornik::Drawer;
using vornik::FloatingWindow;

namespace {

// The lab window with its windows and containers installed, and everything
// put back afterwards.
class WindowsScope : public LabWindowScope
{
public:
    // Installing fills process-wide tables: loader rows, lab parts, the view extensions and the
    // scene services. The base class has already built the lab window when this body runs.
    WindowsScope() { vornik::installLabWindows(); }
    ~WindowsScope()
    {
        // DeleteFloatingWindows only schedules the deletions, so the deferred deletes have to be
        // run before the windows are really gone. Both happen in this body because the base class
        // takes the lab window down after it.
        FloatingWindow::DeleteFloatingWindows();
        runDeferredDeletes();
        // The view extensions and the scene services are shared by the whole process. Assigning
        // default-constructed ones drops the installed hooks, so a later test without this scope
        // doesn't find them.
        jovTools::jovView::extensions() = jovTools::jovViewExtensions();
        vornik::sceneServices() = vornik::SceneServices();
    }
    // A copy would run the teardown a second time on the same shared state, so copying is ruled
    // out.
    WindowsScope(const WindowsScope &) = delete;
    WindowsScope &operator=(const WindowsScope &) = delete;
};

// A shown top-level panel of the size, the parent of drawers.
std::unique_ptr<vornik::InterfacePanel> shownPanel(jovTools::jovGraphicsTool *tool, int width, int height)
{
    auto element = xml("<InterfacePanel>" + screenRect(0, 0, width, height) + "</InterfacePanel>");
    auto panel = std::make_unique<vornik::InterfacePanel>(nullptr, tool, element.get());
    // A Qt child counts as visible only while its ancestors are shown. The visibility checks on
    // drawers would fail in a panel that was not shown.
    panel->show();
    return panel;
}

Drawer *makeDrawer(jovViewable *parent, jovTools::jovGraphicsTool *tool, const std::string &children)
{
    auto element = xml("<Drawer>" + children + "</Drawer>");
    return new Drawer(parent, tool, element.get());
}

// Runs the event loop until the condition holds, which is what lets timer-driven animations
// advance inside a test. The condition is tried before any event is handled, so one that already
// holds returns true at once. False means that it still failed after the timeout.
bool runUntil(const std::function<bool()> &condition, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Each pass handles events for at most about 5 ms, so the condition and the timeout are
        // looked at again soon, even under a steady flow of events.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QString writePicture(const QTemporaryDir &dir, const char *name, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir.path() + "/" + name;
    // This has to be an EXPECT: the ASSERT macros return without a value, which does not compile
    // in a function that returns a path.
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(LabWindowsRows, TheLoaderMakesShelvesScrollableShelvesDrawersFloatingWindowsAndImageViews)
{
    WindowsScope scope;
    // The installation reaches four separate places, and each gets a check of its own here: the
    // loader rows, the lab parts, the two view extensions and the scene service for blink windows.
    for (const char *name : {"Shelf", "ScrollableShelf", "Drawer", "FloatingWindow", "ImageView"})
        EXPECT_TRUE(vornik::InterfaceLoader::isRegistered(name)) << name;
    EXPECT_TRUE(vornik::LabParts::has("floating windows"));
    EXPECT_TRUE(bool(jovTools::jovView::extensions().makeStatConfiguredSmartImage));
    EXPECT_TRUE(bool(jovTools::jovView::extensions().showEnlargedView));
    EXPECT_TRUE(bool(vornik::sceneServices().createBlinkWindow));

    auto panel = shownPanel(scope.tool(), 600, 400);
    vornik::InterfaceLoader loader(panel.get(), scope.tool());
    // One element yields two viewables: a scroll area, which the loader returns, and a shelf
    // inside its viewport. The shelf keeps the id S and the area takes S-scrollparent, so lookups
    // by the described id still find the shelf.
    auto scrollable = xml("<ScrollableShelf><ViewId>S</ViewId>" + screenRect(0, 0, 300, 80)
                          + "<Orientation>horizontal</Orientation></ScrollableShelf>");
    jovViewable *made = loader.loadViewable(scrollable.get());
    auto *area = dynamic_cast<jovTools::jovScrollArea *>(made);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(jovViewable::getViewableForId("S-scrollparent"), area);
    jovTools::jovShelf *shelf = jovTools::jovShelf::getShelfWithId("S");
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(jovViewable::getViewableForId("S"), shelf);
    EXPECT_EQ(area->getTarget(), shelf);
    EXPECT_EQ(shelf->getViewableParent(), area->getViewport());
    EXPECT_EQ(shelf->getParentScrollArea(), area);
    EXPECT_EQ(str(scrollable->getChildValue("ViewId")), "S") << "the description stays as it was";
    // A horizontal shelf scrolls sideways only.
    EXPECT_EQ(area->getYScroller()->getWidget()->width(), 0);

    auto floating = xml("<FloatingWindow><ViewId>Float</ViewId>" + screenRect(10, 10, 200, 100)
                        + "<Visible>true</Visible></FloatingWindow>");
    jovViewable *window = loader.loadViewable(floating.get());
    ASSERT_NE(window, nullptr);
    // The loader was given the panel as its parent, yet the window hangs under the main frame.
    // Floating windows therefore do not depend on the panel that was being loaded.
    EXPECT_EQ(window->getViewableParent(), vornik::MainFrame::getMainFrame()) << "always the main window's";
    EXPECT_TRUE(window->getWidget()->isVisible());
    EXPECT_EQ(str(window->getViewableSaveType()), "FloatingWindow");
    EXPECT_TRUE(window->isViewableType("InfoViewParent"));

    // Empty elements must load too, with defaults for everything. The temporary description lives
    // until the end of the full expression, so it outlasts the load.
    EXPECT_NE(dynamic_cast<Drawer *>(loader.loadViewable(xml("<Drawer/>").get())), nullptr);
    EXPECT_NE(dynamic_cast<jovTools::jovShelf *>(loader.loadViewable(xml("<Shelf/>").get())), nullptr);
}

TEST(LabWindowsRows, AScrollableShelfGrowsWithItsItemsAndScrolls)
{
    WindowsScope scope;
    QTemporaryDir dir;
    const std::string up = writePicture(dir, "up.png", 40, 40, Qt::blue).toStdString();
    auto panel = shownPanel(scope.tool(), 600, 400);
    vornik::InterfaceLoader loader(panel.get(), scope.tool());
    // The item template t uses one 40 by 40 picture for its up, down and hot states, so the state
    // of a button cannot alter the widths measured below.
    auto element = xml("<ScrollableShelf><ViewId>Tray</ViewId>" + screenRect(0, 0, 200, 80)
                       + "<Orientation>horizontal</Orientation><ItemTemplate><Id>t</Id><UpImage>" + up
                       + "</UpImage><DownImage>" + up + "</DownImage><HotImage>" + up
                       + "</HotImage></ItemTemplate></ScrollableShelf>");
    auto *area = dynamic_cast<jovTools::jovScrollArea *>(loader.loadViewable(element.get()));
    ASSERT_NE(area, nullptr);
    jovTools::jovShelf *shelf = jovTools::jovShelf::getShelfWithId("Tray");
    // The viewport width is kept as the reference: it is the least width the shelf may have, both
    // now while empty and after items are removed.
    const int viewportWidth = area->getViewport()->width();
    EXPECT_EQ(viewportWidth, 200);
    EXPECT_EQ(shelf->width(), viewportWidth) << "the shelf fills the viewport";

    std::vector<jovTools::jovShelfItem *> items;
    // Items are added through the shelf's id and the template's id, not through the shelf pointer.
    // The returned items are kept so that their targets can be deleted later.
    for (int i = 0; i < 5; ++i)
        items.push_back(jovTools::jovShelf::putTargetOnShelf(
            "Tray", new jovTools::jovShelfItemTargetAction({"a", vornik::ActionOrigin::View}, nullptr), "item", "t"));
    ASSERT_NE(items.back(), nullptr);
    // Five items reach 250: the shelf is as wide as they are, and scrolls.
    EXPECT_EQ(shelf->width(), 250);
    // The first item ends up at the far right, so later items go in to its left. QRect::right() is
    // the last pixel inside, one less than the edge, hence the added 1.
    EXPECT_EQ(items.front()->getButton()->geometry().right() + 1, 250);
    EXPECT_FALSE(area->getXScroller()->getWidget()->isHidden());
    // The range ends at the full content width of 250, not at the 50 pixels that lie beyond the
    // viewport.
    EXPECT_EQ(area->getXScroller()->getScrollRange().maximum, 250.0f);
    // The scroller's position is the shelf's negative offset. With 250 of content in a viewport of
    // 200, 50 is just enough to bring the right end into view.
    area->onXScrollMoved(50);
    EXPECT_EQ(shelf->geometry().left(), -50);

    // Fewer items: never narrower than the viewport.
    for (int i = 0; i < 4; ++i)
        delete items[size_t(i)]->getTarget();
    // Deleting a target takes its item off the shelf. Five items took 250, so the one left needs
    // far less than 200; the viewport width decides again and the scroller has nothing to do.
    EXPECT_EQ(shelf->width(), viewportWidth);
    EXPECT_TRUE(area->getXScroller()->getWidget()->isHidden());
}

TEST(Drawers, SlideUpOpenAndCloseFourTimesAsFarOverFourTimesTheDuration)
{
    WindowsScope scope;
    auto panel = shownPanel(scope.tool(), 800, 400);
    // No width is given, so the drawer spans the panel's 800. No direction is given either, and Up
    // is the default.
    Drawer *drawer = makeDrawer(panel.get(), scope.tool(), "<Height>100</Height><Duration>40</Duration>");
    EXPECT_FALSE(drawer->isVisible());
    EXPECT_EQ(drawer->getDirection(), Drawer::Up);
    QPropertyAnimation *animation = drawer->getAnimation();

    drawer->openDrawer(true);
    EXPECT_TRUE(drawer->isOpen());
    EXPECT_TRUE(drawer->isVisible());
    // The slide starts one pixel below the panel, at 400 + 1 = 401, and ends where the drawer's
    // lower edge meets the panel's: 400 - 100 = 300.
    EXPECT_EQ(animation->startValue().toRect(), QRect(0, 401, 800, 100));
    EXPECT_EQ(animation->endValue().toRect(), QRect(0, 300, 800, 100));
    EXPECT_EQ(animation->duration(), 40);
    // The geometry is only final once the animation has stopped, and that takes a running event
    // loop. Without this wait the next check would read a place somewhere along the slide.
    ASSERT_TRUE(runUntil([&] { return animation->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(drawer->geometry(), QRect(0, 300, 800, 100));

    // Opening an open drawer changes nothing.
    drawer->openDrawer(true);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(drawer->geometry(), QRect(0, 300, 800, 100));

    // A parent resize snaps the open drawer at once.
    panel->resize(800, 500);
    // The open place follows the new height, 500 - 100 = 400. No events are pumped between the
    // resize and the check, so the move cannot be an animated one.
    EXPECT_EQ(drawer->geometry(), QRect(0, 400, 800, 100));
    // Back to a height of 400, so that the closing slide below starts from 300 again.
    panel->resize(800, 400);

    drawer->closeDrawer();
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_EQ(animation->startValue().toRect(), QRect(0, 300, 800, 100));
    // Opening covers 401 - 300 = 101 pixels. Closing covers four times that, 404, and ends at 300
    // + 404 = 704. The time grows by the same factor, 4 * 40 = 160, so both directions run at the
    // same speed.
    EXPECT_EQ(animation->endValue().toRect(), QRect(0, 704, 800, 100));
    EXPECT_EQ(animation->duration(), 160);
    ASSERT_TRUE(runUntil([&] { return animation->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(drawer->geometry(), QRect(0, 704, 800, 100));

    // Closing a closed drawer changes nothing; a resize leaves it alone.
    drawer->closeDrawer();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    panel->resize(800, 300);
    // A closed place worked out afresh for a height of 300 would be 301. The drawer is still at
    // 704, so the resize did not touch it.
    EXPECT_EQ(drawer->geometry(), QRect(0, 704, 800, 100));
    // Hiding all drawers must not start a slide for one that is already closed.
    Drawer::hideAll();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
}

TEST(Drawers, DescriptionsGiveSizesDurationsAndDirections)
{
    WindowsScope scope;
    auto panel = shownPanel(scope.tool(), 800, 400);
    struct Case {
        std::string children;
        int width, height, duration;
        Drawer::Direction direction;
        const char *geometry; // closed x, closed y, open x, open y
    };
    // A negative size is a percentage of the panel: -25 gives 200 of 800, -50 gives 200 of 400. A
    // width of 0 reaches from the left position to the panel's edge, 800 - 50 = 750. Duration wins
    // over SlideDuration, and 250 stands in when neither is given. Directions are read in either
    // case, and an unknown one falls back to Up. Right and Down start a full drawer size before
    // the edge, at -300 and -80; Left and Up start one pixel past it, at 801 and 401.
    const Case cases[] = {
        {"<Width>-25</Width><Height>100</Height>", 200, 100, 250, Drawer::Up, "0,401,0,300"},
        {screenRect(50, 0, 0, 0) + "<Width>0</Width><Height>-50</Height>", 750, 200, 250, Drawer::Up,
         "50,401,50,200"},
        {"<Width>300</Width><SlideDuration>500</SlideDuration><Direction>Right</Direction>", 300, 400, 500,
         Drawer::Right, "-300,0,0,0"},
        {"<Width>300</Width><Duration>100</Duration><SlideDuration>500</SlideDuration><Direction>left</Direction>",
         300, 400, 100, Drawer::Left, "801,0,500,0"},
        {"<Height>80</Height><Direction>down</Direction>", 800, 80, 250, Drawer::Down, "0,-80,0,0"},
        {"<Height>80</Height><Direction>x</Direction>", 800, 80, 250, Drawer::Up, "0,401,0,320"},
    };
    for (const Case &c : cases) {
        Drawer *drawer = makeDrawer(panel.get(), scope.tool(), c.children);
        int closedX = 0, closedY = 0, openX = 0, openY = 0, w = 0, h = 0;
        // An ASSERT, because the values checked next are still the zeros from the line above if no
        // geometry could be worked out.
        ASSERT_TRUE(drawer->calcDrawerGeometry(closedX, closedY, openX, openY, w, h)) << c.children;
        EXPECT_EQ(w, c.width) << c.children;
        EXPECT_EQ(h, c.height) << c.children;
        EXPECT_EQ(drawer->getDuration(), c.duration) << c.children;
        EXPECT_EQ(drawer->getDirection(), c.direction) << c.children;
        EXPECT_EQ(std::to_string(closedX) + "," + std::to_string(closedY) + "," + std::to_string(openX) + ","
                      + std::to_string(openY),
                  c.geometry)
            << c.children;
        // Only the Right row has this duration. It shows that a duration read from SlideDuration
        // reaches the animation as well, and that closing, even straight after opening, takes four
        // times as long: 2000.
        if (c.duration == 500) {
            drawer->openDrawer(true);
            EXPECT_EQ(drawer->getAnimation()->duration(), 500);
            drawer->openDrawer(false);
            EXPECT_EQ(drawer->getAnimation()->duration(), 2000);
        }
        // The drawers share one panel, so each goes before the next is made. This also sets up the
        // check after the loop that a destroyed drawer leaves no dangling entry in the list of all
        // drawers.
        delete drawer;
    }
    EXPECT_TRUE(Drawer::allDrawers().empty());
}

TEST(Drawers, TheExpandingChildFillsTheSlideRectangleAndClicksOutsideUseTheCover)
{
    WindowsScope scope;
    auto panel = shownPanel(scope.tool(), 800, 400);
    std::vector<std::string> cover;
    // The hooks take the place of a real cover and write down the order of the calls.
    Drawer::coverHooks().show = [&](Drawer *) { cover.push_back("show"); };
    Drawer::coverHooks().hide = [&](Drawer *) { cover.push_back("hide"); };
    Drawer *drawer = makeDrawer(panel.get(), scope.tool(),
                                screenRect(0, 0, 300, 120)
                                    + "<CloseOnOutsideClick>true</CloseOnOutsideClick><ExpandingChild>Inner"
                                      "</ExpandingChild><InterfacePanel><ViewId>Inner</ViewId>"
                                    + screenRect(5, 5, 10, 10) + "</InterfacePanel>");
    // ExpandingChild names its child by ViewId, and the child is described in the same element.
    // The pointer is therefore only found if the name is looked up after the children are loaded.
    ASSERT_NE(drawer->getExpandingChild(), nullptr);
    // The rectangle takes its bounds as left, right, top, bottom, so this one is 250 wide and 90
    // high. The child gives up its own 10 by 10 at 5, 5 and fills it.
    drawer->setSlideRect(jovTools::jovRect(0.0f, 250.0f, 0.0f, 90.0f), false);
    EXPECT_EQ(widgetOf("Inner")->geometry(), QRect(0, 0, 250, 90));

    drawer->openDrawer(true);
    // A click on the cover closes the drawer by another way than openDrawer(false): the hide hook
    // is left out here, while the ordinary close further down calls it.
    drawer->onViewCoverClicked();
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_EQ(cover, (std::vector<std::string>{"show"})) << "the cover hid itself before telling the drawer";
    drawer->openDrawer(true);
    drawer->openDrawer(false);
    EXPECT_EQ(cover, (std::vector<std::string>{"show", "show", "hide"}));
    // The hooks are shared state and hold a reference to the local vector, so they are cleared
    // before the vector goes out of scope.
    Drawer::coverHooks() = vornik::DrawerCoverHooks();
}

TEST(FloatingWindows, HideRaiseFindAndDeleteTogether)
{
    WindowsScope scope;
    // The counts below cover every floating window in the process, so the test starts by emptying
    // the list.
    FloatingWindow::DeleteFloatingWindows();
    runDeferredDeletes();
    ASSERT_TRUE(FloatingWindow::floatingWindows().empty());

    vornik::MainFrame *frame = vornik::MainFrame::getMainFrame();
    // A QPointer turns null when its window is destroyed, which lets the test tell a scheduled
    // deletion from a finished one.
    std::vector<QPointer<FloatingWindow>> windows;
    for (int i = 0; i < 3; ++i) {
        // The windows start at 20, 270 and 520 and are 200 wide, so 50 pixels lie between
        // neighbours. The centre of the middle one belongs to that window alone.
        auto element = xml("<FloatingWindow>" + screenRect(20 + 250 * i, 20, 200, 150)
                           + "<Visible>true</Visible><Tool/></FloatingWindow>");
        windows.emplace_back(new FloatingWindow(frame, scope.tool(), element.get()));
    }
    ASSERT_EQ(FloatingWindow::floatingWindows().size(), 3u);
    EXPECT_EQ(windows[0]->getWindowStyle(), 8 | 64 | 2) << "the floating bit of the constructor stays";
    EXPECT_TRUE(windows[0]->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    EXPECT_EQ(FloatingWindow::GetFloatingWindowAt(jovTools::jovPosition(windows[1]->geometry().center())),
              windows[1].data());
    EXPECT_EQ(FloatingWindow::GetFloatingWindowAt(jovTools::jovPosition(-500.0f, -500.0f)), nullptr);

    FloatingWindow::HideFloatingWindows();
    // Hiding keeps the windows in the list, so they can still be raised or deleted together later.
    EXPECT_EQ(FloatingWindow::floatingWindows().size(), 3u);
    // Raising changes the stacking only. Windows that were hidden stay hidden, and a lookup by
    // position passes over them even at a point inside their rectangle.
    FloatingWindow::RaiseFloatingWindows();
    for (const auto &window : windows)
        EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(FloatingWindow::GetFloatingWindowAt(jovTools::jovPosition(windows[1]->geometry().center())), nullptr);

    FloatingWindow::DeleteFloatingWindows();
    for (const auto &window : windows)
        EXPECT_TRUE(window) << "deleted later, not at once";
    // The scheduled deletions happen here. Each window takes itself out of the list, which is
    // empty afterwards.
    runDeferredDeletes();
    for (const auto &window : windows)
        EXPECT_FALSE(window);
    EXPECT_TRUE(FloatingWindow::floatingWindows().empty());
}

TEST(BlinkWindows, EachRegistersItsIdAndAsksForItsDeletion)
{
    WindowsScope scope;
    // The actions are recorded as text. The blink windows are still alive after asking for their
    // deletion, so they can be examined and are then deleted by hand at the end.
    PerformedActions performed;
    // Reading the next number does not use it up: the first window made below gets exactly this
    // one. Other tests may have made blink windows before, so ids are counted from here and not
    // from a fixed number.
    const int first = vornik::BlinkWindow::nextBlinkNumber();
    std::vector<vornik::BlinkWindow *> blinks;
    for (int i = 0; i < 3; ++i)
        blinks.push_back(vornik::BlinkWindow::createBlinkWindow(vornik::MainFrame::getMainFrame()));
    for (int i = 0; i < 3; ++i) {
        const std::string id = "BlinkWindow=+++" + std::to_string(first + i);
        EXPECT_EQ(jovViewable::getViewableForId(id.c_str()), blinks[size_t(i)]);
        // The id contains an equals sign itself, so the value of view in the action text runs on
        // past a second one.
        EXPECT_EQ(performed.actions[size_t(i)], "action=deleteview*later=true*view=" + id);
        EXPECT_TRUE(blinks[size_t(i)]->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(blinks[size_t(i)]->size(), QSize(1, 1));
    }
    // One action for each window, with nothing else performed in between. The indexes used in the
    // loop rely on this.
    EXPECT_EQ(performed.actions.size(), 3u);

    // A scene change makes one through the scene services.
    vornik::sceneServices().createBlinkWindow();
    // The fourth window carries on the same numbering. The service call's result is not used, so
    // the window can only be reached by its id, which is also how it is deleted below.
    ASSERT_EQ(performed.actions.size(), 4u);
    EXPECT_EQ(performed.actions.back(), "action=deleteview*later=true*view=BlinkWindow=+++" + std::to_string(first + 3));
    for (vornik::BlinkWindow *blink : blinks)
        delete blink;
    delete jovViewable::getViewableForId(("BlinkWindow=+++" + std::to_string(first + 3)).c_str());
}

TEST(Loupes, TheEnlargedViewFitsTheScreenLessItsMarginAndIsCentred)
{
    WindowsScope scope;
    jovTools::jovGraphicsTool *labTool = scope.tool();
    // The loupe makes a second graphics tool. The shared pointer is pinned down first so that the
    // later checks can show that neither making nor deleting a loupe changes it.
    ASSERT_EQ(jovTools::jovGraphicsTool::sGraphicsTool, labTool);

    auto view = std::make_unique<jovTools::jovView>(nullptr, labTool, true);
    view->setRect(jovTools::jovRect(0.0f, 400.0f, 0.0f, 300.0f));
    QPointer<vornik::FloatingLoupe> loupe =
        vornik::FloatingLoupe::showEnlargedView(view.get(), jovTools::jovPosition(1440.0f, 900.0f));
    ASSERT_TRUE(loupe);
    // A margin of 40 leaves 1400 by 860 of the 1440 by 900 screen. The view could grow by 1400 /
    // 400 = 3.5 or by 860 / 300 = 2.87; the smaller factor wins, and 400 * 860 / 300 = 1146.67 is
    // cut to 1146.
    EXPECT_EQ(loupe->size(), QSize(1146, 860));
    EXPECT_EQ(loupe->getLoupeView()->getShownImage().size(), QSize(1146, 860));
    EXPECT_EQ(loupe->getLoupeView()->geometry(), QRect(0, 0, 1146, 860));
    // The size follows the screen size passed in, but the place follows the real screen's centre,
    // so the expected rectangle is built from that. Half of 1146 by 860 is 573 by 430.
    const jovTools::jovPosition centre = jovTools::jovGraphicsTool::getScreenCenter();
    EXPECT_EQ(loupe->geometry(), QRect(int(centre.x) - 573, int(centre.y) - 430, 1146, 860));
    EXPECT_TRUE(loupe->isVisible());
    EXPECT_EQ(loupe->getWindowStyle(), 72);
    // The loupe paints with a tool of its own; the lab's stays the shared one.
    EXPECT_NE(loupe->getDrawTool(), labTool);
    EXPECT_EQ(jovTools::jovGraphicsTool::sGraphicsTool, labTool);

    // A new rectangle scales the picture to the new client size.
    loupe->setRect(jovTools::jovRect(0.0f, 600.0f, 0.0f, 600.0f));
    // The picture keeps its proportions: at 600 wide it is 600 * 860 / 1146 = 450 high. The loupe
    // view itself still fills the whole 600 by 600 client area.
    EXPECT_EQ(loupe->getLoupeView()->getShownImage().size(), QSize(600, 450));
    EXPECT_EQ(loupe->getLoupeView()->geometry(), QRect(0, 0, 600, 600));

    auto big = std::make_unique<jovTools::jovView>(nullptr, labTool, true);
    big->setRect(jovTools::jovRect(0.0f, 2000.0f, 0.0f, 1000.0f));
    QPointer<vornik::FloatingLoupe> reduced =
        vornik::FloatingLoupe::showEnlargedView(big.get(), jovTools::jovPosition(1440.0f, 900.0f));
    ASSERT_TRUE(reduced);
    // The same rule also shrinks: 1400 / 2000 = 0.7 is smaller than 860 / 1000 = 0.86, which gives
    // 1400 by 700.
    EXPECT_EQ(reduced->size(), QSize(1400, 700));

    delete loupe.data();
    delete reduced.data();
    // Deleting the loupes must leave the lab's tool as the shared one, with its fonts still there
    // to be looked up.
    EXPECT_EQ(jovTools::jovGraphicsTool::sGraphicsTool, labTool);
    jovTools::jovFontConfig font;
    EXPECT_TRUE(jovTools::jovGraphicsTool::sGraphicsTool->getFontConfig("normal", &font));
}

TEST(Loupes, EnlargedViewInTheContextMenuOpensALoupe)
{
    WindowsScope scope;
    // The test counts floating windows, so any that are already open are removed first.
    FloatingWindow::DeleteFloatingWindows();
    runDeferredDeletes();
    auto element = xml("<View>" + screenRect(0, 0, 120, 80) + "<CanEnlarge>true</CanEnlarge></View>");
    jovTools::jovView view(nullptr, scope.tool(), true);
    view.configureWithXML(element.get());
    ASSERT_TRUE(view.hasContextMenuOption("Enlarged View"));
    // The test passes neither a screen size nor a loupe. Choosing the menu entry alone has to add
    // one floating window of the loupe kind, which is then left for the scope to delete.
    view.chooseContextMenuOption("Enlarged View");
    ASSERT_EQ(FloatingWindow::floatingWindows().size(), 1u);
    EXPECT_NE(dynamic_cast<vornik::FloatingLoupe *>(FloatingWindow::floatingWindows().front()), nullptr);
}

TEST(ImageViews, TakeTheImageSizeWhereTheDescriptionGivesNone)
{
    WindowsScope scope;
    QTemporaryDir dir;
    const QString picture = writePicture(dir, "pic.png", 320, 200, QColor(0, 160, 0));
    const std::string name = picture.toStdString();
    auto panel = shownPanel(scope.tool(), 600, 400);
    vornik::InterfaceLoader loader(panel.get(), scope.tool());

    auto whole = xml("<ImageView><ImageName>" + name + "</ImageName></ImageView>");
    auto *view = dynamic_cast<vornik::ImageView *>(loader.loadViewable(whole.get()));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->getImage(), nullptr);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 320, 200));
    // Loading writes into the caller's description: it gains an Image child that is set to fill
    // the view.
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(whole.get(), "Image:ImageFillsView")), "true");
    // Grabbing paints the widget off screen. The pixel at its centre shows that the picture is
    // really drawn and not just loaded.
    const QImage painted = view->grab().toImage();
    EXPECT_EQ(painted.pixelColor(160, 100), QColor(0, 160, 0));

    auto partial = xml("<ImageView><ImageName>" + name
                       + "</ImageName><ScreenRect><MinX>10</MinX><MinY>20</MinY><Width>100</Width></ScreenRect>"
                         "</ImageView>");
    view = dynamic_cast<vornik::ImageView *>(loader.loadViewable(partial.get()));
    ASSERT_NE(view, nullptr);
    // Each missing size is filled in separately: the width of 100 comes from the description, the
    // height of 200 from the image.
    EXPECT_EQ(view->geometry(), QRect(10, 20, 100, 200));

    // A file that cannot be found leaves a view without an image. The described rectangle still
    // holds, and no Image child is added to the description.
    auto missing = xml("<ImageView><ImageName>" + name + ".none</ImageName>" + screenRect(5, 5, 50, 40)
                       + "</ImageView>");
    view = dynamic_cast<vornik::ImageView *>(loader.loadViewable(missing.get()));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getImage(), nullptr);
    EXPECT_EQ(view->geometry(), QRect(5, 5, 50, 40));
    EXPECT_EQ(missing->getFirstChild("Image"), nullptr);
}

// A real model whose values the statistics read, and which can pretend to
// be in the middle of a step.
class ValueModel : public ZylModel::Model
{
public:
    // Answers for two ids with the model's own members and leaves all others to the engine. The
    // returned pointers point into the model, so they are good only as long as it lives.
    jovTools::jovValue *getValueForId(jovString id) override
    {
        if (id == jovString("level"))
            return &level;
        if (id == jovString("colour"))
            return &colour;
        return ZylModel::Model::getValueForId(id);
    }
    // Replaces the engine's answer with a flag that a test sets, so that no real step has to be
    // running.
    bool isProcessingStep() const override { return stepping; }

    jovTools::jovFloatValue level{0.0f};
    jovTools::jovStringValue colour{jovString("red")};
    bool stepping = false;
};

// Gives each test a model with two adjustable values, two pictures and a view to hold the images.
// A test describes an image through image() and stat(), changes a value with a setter, and then
// calls updateDoStepper on the image to have it applied.
class StatImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine is registered before the model is built and before any statistic is looked up
        // by its id.
        ZylModel::registerEngine();
        model = new ValueModel();
        models.addModel("pond", model, true);
        lowPath = writePicture(dir, "low.png", 10, 10, Qt::blue).toStdString();
        highPath = writePicture(dir, "high.png", 10, 10, Qt::red).toStdString();
        view = std::make_unique<jovTools::jovView>(nullptr, scope.tool(), true);
        view->setRect(jovTools::jovRect(0.0f, 300.0f, 0.0f, 300.0f));
    }

    // Each image knows both pictures, low and high; only the position and image infos differ
    // between tests. The new image is listed by the view that it is given.
    vornik::StatConfiguredSmartImage *image(const std::string &infos)
    {
        auto element = xml("<StatConfiguredSmartImage><Id>marker</Id><Image><Name>low</Name><File>" + lowPath
                           + "</File></Image><Image><Name>high</Name><File>" + highPath + "</File></Image>" + infos
                           + "</StatConfiguredSmartImage>");
        return new vornik::StatConfiguredSmartImage(view.get(), element.get());
    }
    static std::string stat(const char *parameter)
    {
        return std::string("<Stat><StatisticID>PARAMETER_VALUE</StatisticID><ParameterID>") + parameter
               + "</ParameterID></Stat>";
    }
    // The value goes in through an untyped pointer together with a type name. The two must agree:
    // a float with "float", and a jovString with "string" in the setter below.
    void setLevel(float value) { model->level.setValue(&value, "float"); }
    void setColour(const char *text)
    {
        jovString value(text);
        model->colour.setValue(&value, "string");
    }

    // Members are destroyed in reverse order: the view with its images goes first, then the
    // models, and the lab window last. Moving the scope further down would take the lab window
    // away while the others still exist.
    WindowsScope scope;
    AlertLog alerts;
    vornik::ModelManager models;
    ValueModel *model = nullptr;
    QTemporaryDir dir;
    std::string lowPath, highPath;
    std::unique_ptr<jovTools::jovView> view;
};

TEST_F(StatImageTest, NumericalPositionsMapOntoTheAxesAndValuesOutsideHideTheImage)
{
    // A range of 0 to 100 is spread over 10 to 210, so one unit of the statistic is two pixels.
    const std::string numeric = "<NumericalPosition><MinStatValue>0</MinStatValue><MaxStatValue>100</MaxStatValue>"
                                "<MinPosition>10</MinPosition><MaxPosition>210</MaxPosition></NumericalPosition>";
    vornik::StatConfiguredSmartImage *marker =
        image("<XPositionInfo>" + stat("level") + numeric + "</XPositionInfo><YPositionInfo>" + stat("level") + numeric
              + "</YPositionInfo>");
    EXPECT_EQ(marker->getModel(), model) << "the default model without a ModelId";
    EXPECT_TRUE(alerts.alerts.empty());
    ASSERT_NE(marker->getXInfo()->getStat(), nullptr);
    EXPECT_EQ(view->getSmartImages().size(), 1u);

    struct Case {
        float value;
        bool shown;
        float x, y;
    };
    // The vertical axis is turned over so that higher values sit higher up: level 25 gives x = 10
    // + 50 = 60 and y = 210 - 50 = 160. Both ends of the range count as inside. The order matters
    // for 101: it hides the image and leaves it where the 0 before it put it. The 50 after it
    // shows the image again.
    const Case cases[] = {{25.0f, true, 60.0f, 160.0f}, {100.0f, true, 210.0f, 10.0f}, {0.0f, true, 10.0f, 210.0f},
                          {101.0f, false, 10.0f, 210.0f}, {50.0f, true, 110.0f, 110.0f}};
    for (const Case &c : cases) {
        setLevel(c.value);
        marker->updateDoStepper();
        EXPECT_EQ(marker->isEnabled(), c.shown) << c.value;
        EXPECT_FLOAT_EQ(marker->getPosition().x, c.x) << c.value;
        EXPECT_FLOAT_EQ(marker->getPosition().y, c.y) << c.value;
    }

    // While the model steps nothing changes.
    model->stepping = true;
    // Outside the range, so reading it would hide the image. It stays enabled at 110, the place
    // that level 50 gave it.
    setLevel(101.0f);
    marker->updateDoStepper();
    EXPECT_TRUE(marker->isEnabled());
    EXPECT_FLOAT_EQ(marker->getPosition().x, 110.0f);
    model->stepping = false;
}

TEST_F(StatImageTest, FramesFollowRangesOrDiscreteValues)
{
    vornik::StatConfiguredSmartImage *ranged =
        image("<ImageInfo>" + stat("level")
              + "<NumericalImage><MinStatValue>0</MinStatValue><MaxStatValue>10</MaxStatValue><Image>low</Image>"
                "</NumericalImage><NumericalImage><MinStatValue>10</MinStatValue><MaxStatValue>20</MaxStatValue>"
                "<Image>high</Image></NumericalImage></ImageInfo>");
    const jovTools::jovPosition start = ranged->getPosition();
    // The two ranges share the value 10, and the entry that comes first wins, which gives low. 25
    // lies in neither range and hides the image; an empty name in the table stands for that.
    for (const auto &c : std::vector<std::pair<float, const char *>>{{15.0f, "high"}, {10.0f, "low"}, {25.0f, ""}}) {
        setLevel(c.first);
        ranged->updateDoStepper();
        EXPECT_EQ(ranged->isEnabled(), std::string(c.second) != "") << c.first;
        if (std::string(c.second) != "") {
            EXPECT_EQ(str(ranged->getCurrentImageName()), c.second) << c.first;
        }
    }
    EXPECT_FLOAT_EQ(ranged->getPosition().x, start.x) << "an image info never moves the image";
    EXPECT_FLOAT_EQ(ranged->getPosition().y, start.y);

    // Discrete entries beside numerical ones: only the discrete ones count.
    vornik::StatConfiguredSmartImage *discrete =
        image("<XPositionInfo>" + stat("colour")
              + "<DiscretePosition><Value>red</Value><Position>40</Position></DiscretePosition>"
                "<DiscretePosition><Value>blue</Value><Position>70</Position></DiscretePosition>"
                "<NumericalPosition><MinStatValue>0</MinStatValue><MaxStatValue>100</MaxStatValue>"
                "<MinPosition>0</MinPosition><MaxPosition>100</MaxPosition></NumericalPosition></XPositionInfo>"
                "<ImageInfo>"
              + stat("colour")
              + "<DiscreteImage><Value>red</Value><Image>high</Image></DiscreteImage>"
                "<DiscreteImage><Value>blue</Value><Image>low</Image></DiscreteImage></ImageInfo>");
    setColour("blue");
    discrete->updateDoStepper();
    EXPECT_TRUE(discrete->isEnabled());
    EXPECT_FLOAT_EQ(discrete->getPosition().x, 70.0f);
    EXPECT_EQ(str(discrete->getCurrentImageName()), "low");
    setColour("green");
    discrete->updateDoStepper();
    EXPECT_FALSE(discrete->isEnabled()) << "a value no entry names hides the image";
    // Hiding does not move the image: it keeps the 70 that blue gave it until a known value comes
    // along.
    EXPECT_FLOAT_EQ(discrete->getPosition().x, 70.0f);
    setColour("red");
    discrete->updateDoStepper();
    EXPECT_TRUE(discrete->isEnabled());
    EXPECT_FLOAT_EQ(discrete->getPosition().x, 40.0f);
    EXPECT_EQ(str(discrete->getCurrentImageName()), "high");
}

TEST_F(StatImageTest, BadDescriptionsAreReportedOnceAndIgnored)
{
    vornik::StatConfiguredSmartImage *marker =
        image("<XPositionInfo><Stat><StatisticID>NO_SUCH_STAT</StatisticID></Stat></XPositionInfo>"
              "<YPositionInfo>"
              + stat("level")
              + "<NumericalPosition><MinStatValue>0</MinStatValue><MaxStatValue>100</MaxStatValue>"
                "<MinPosition>10</MinPosition></NumericalPosition>"
                "<DiscretePosition><Value>1</Value></DiscretePosition></YPositionInfo>"
                "<ImageInfo><NumericalImage><MinStatValue>0</MinStatValue><MaxStatValue>10</MaxStatValue>"
                "<Image>low</Image></NumericalImage></ImageInfo>");
    // An ASSERT, because the checks below index into the list. All four alerts come from building
    // the image, before any update.
    ASSERT_EQ(alerts.alerts.size(), 4u);
    EXPECT_NE(alerts.alerts[0].find("Stat not found:NO_SUCH_STAT"), std::string::npos);
    // The discrete entries are read before the numerical ones, so this alert comes first although
    // the description has them the other way round.
    EXPECT_NE(alerts.alerts[1].find("<DiscretePosition> without <Position>"), std::string::npos);
    EXPECT_NE(alerts.alerts[2].find("<NumericalPosition> without <MaxPosition>"), std::string::npos);
    // The NumericalImage entry is complete, but without a statistic there is no value to compare
    // with it, so the whole info is dropped.
    EXPECT_NE(alerts.alerts[3].find("<ImageInfo> without <Stat>"), std::string::npos);
    EXPECT_EQ(marker->getXInfo()->getStat(), nullptr);

    // Nothing is configured, so nothing changes.
    const jovTools::jovPosition start = marker->getPosition();
    // 500 lies outside both described ranges. If either had been kept, the update would hide the
    // image.
    setLevel(500.0f);
    marker->updateDoStepper();
    EXPECT_TRUE(marker->isEnabled());
    EXPECT_FLOAT_EQ(marker->getPosition().x, start.x);
    EXPECT_FLOAT_EQ(marker->getPosition().y, start.y);
}

TEST_F(StatImageTest, ViewsMakeThemFromTheirDescriptions)
{
    // The position info has a statistic but no entries, and the image has no pictures. That is
    // enough for the view to make the image and list it.
    auto element = xml("<View>" + screenRect(0, 0, 100, 100) + "<StatConfiguredSmartImage><Id>fromView</Id>"
                       + "<XPositionInfo>" + stat("level") + "</XPositionInfo></StatConfiguredSmartImage></View>");
    jovTools::jovView host(nullptr, scope.tool(), true);
    host.configureWithXML(element.get());
    ASSERT_EQ(host.getSmartImages().size(), 1u);
    EXPECT_NE(dynamic_cast<vornik::StatConfiguredSmartImage *>(host.getSmartImages().front()), nullptr);
}

} // namespace
