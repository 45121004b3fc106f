// The main window: which element becomes its main panel, how it sizes and
// places itself from the panel, what a second lab keeps, the status bar,
// the magnifier reached through its seam, and its share of a lab load.
#include "LabWindowTestSupport.h"

#include "app/lab/LabParts.h"
#include "ui/shell/InterfacePanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

using namespace labwindowtest;
using vornik::MainFrame;

namespace {

// Builds the text of one panel element holding one button. The name serves as the tag, so the same
// helper makes an InterfacePanel or a MainPanel, and extra lands directly under the panel, between
// its rectangle and the button.
std::string panelWithButton(const char *name, const char *viewId, const char *buttonId, int w, int h,
                            const std::string &extra = std::string())
{
    std::string text = std::string("<") + name + ">";
    // A null viewId leaves the panel without an id of its own, which is how the tests see that a
    // MainPanel element is given one.
    if (viewId)
        text += std::string("<ViewId>") + viewId + "</ViewId>";
    text += screenRect(0, 0, w, h) + extra + "<Button><ViewId>" + buttonId + "</ViewId>" + screenRect(5, 5, 40, 20)
            + "</Button></" + name + ">";
    return text;
}

// Passed as extra, this makes the panel a laid-out one. Its presence decides whether the window
// may grow or is pinned to the panel's size.
const char *kChildLayout = "<Layout><ChildLayout><Direction>down</Direction></ChildLayout></Layout>";

// Each half is rounded down by itself, which can differ by a pixel from halving the difference: on
// a 1920 wide screen a width of 351 gives 960 - 175 = 785, while (1920 - 351) / 2 gives 784.
QPoint centredCorner(int w, int h)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QPoint(screen.width() / 2 - w / 2, screen.height() / 2 - h / 2);
}

TEST(MainFrameTest, TheLastMainPanelCandidateWinsAndTheOthersAreBuiltInIt)
{
    LabWindowScope window;
    // The first root holds a candidate by ViewId plus two elements beside it; the second root
    // holds a candidate by tag name.
    auto first = xml("<Interface>" + panelWithButton("InterfacePanel", "MainPanel", "early", 200, 100)
                     + "<Button><ViewId>top</ViewId>" + screenRect(0, 0, 30, 30) + "</Button><FrameTitle>t</FrameTitle></Interface>");
    auto second = xml("<Interface>" + panelWithButton("MainPanel", nullptr, "late", 300, 200) + "</Interface>");

    std::vector<jovXMLElement *> others;
    // The search also writes to the XML: the winner receives a ViewId child. The load further down
    // therefore works on elements this call has already changed.
    jovXMLElement *found = MainFrame::getMainPanelElement({first.get(), second.get()}, &others);
    ASSERT_EQ(found, second->getFirstChild("MainPanel"));
    EXPECT_EQ(str(found->getChildValue("ViewId")), "MainPanel") << "a MainPanel gets the ViewId";
    std::vector<std::string> otherNames;
    for (jovXMLElement *other : others)
        otherNames.push_back(str(other->getName()));
    // The leftovers keep document order, and the losing candidate is not among them, so nothing
    // later builds it by way of this list.
    EXPECT_EQ(otherNames, (std::vector<std::string>{"Button", "FrameTitle"}));
    // An empty list of roots yields null, and the list for the other elements may be null too.
    EXPECT_EQ(MainFrame::getMainPanelElement({}, nullptr), nullptr);

    MainFrame *frame = MainFrame::getMainFrame();
    jovViewable *panel = frame->loadInterfaceObjects({first.get(), second.get()});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel, frame->getMainPanel());
    EXPECT_EQ(frame->centralWidget(), frame->getMainPanel());
    EXPECT_EQ(jovViewable::getViewableForId("MainPanel"), panel);
    EXPECT_NE(jovViewable::getViewableForId("late"), nullptr);
    EXPECT_EQ(jovViewable::getViewableForId("early"), nullptr) << "the earlier candidate is built by nobody";
    ASSERT_NE(jovViewable::getViewableForId("top"), nullptr);
    // The button stood beside the losing candidate in the first root, yet its parent is the panel
    // from the second root.
    EXPECT_EQ(jovViewable::getViewableForId("top")->getViewableParent(), panel);
    EXPECT_EQ(jovViewable::getViewableForId("MainWindow"), frame);
}

TEST(MainFrameTest, WithoutAMainPanelTheLabIsToldAndNothingIsBuilt)
{
    LabWindowScope window;
    AlertLog alerts;
    // The flag is global, so its old value is kept and put back right after the load; otherwise it
    // would leak into later tests.
    const bool hadGui = jovGlobals::gHasGui;
    jovGlobals::gHasGui = true;
    // An InterfacePanel counts as a candidate only with the right ViewId. LabPanel is not one, so
    // neither it nor the button beside it is built.
    auto root = xml("<Interface><InterfacePanel><ViewId>LabPanel</ViewId></InterfacePanel><Button><ViewId>b</ViewId>"
                    "</Button></Interface>");
    EXPECT_EQ(MainFrame::getMainFrame()->loadInterfaceObjects({root.get()}), nullptr);
    jovGlobals::gHasGui = hadGui;
    EXPECT_EQ(alerts.alerts, std::vector<std::string>{"|No MainPanel found."});
    EXPECT_EQ(jovViewable::getViewableForId("b"), nullptr);
    EXPECT_EQ(jovViewable::getViewableForId("LabPanel"), nullptr);
    EXPECT_EQ(MainFrame::getMainFrame()->getMainPanel(), nullptr);
    EXPECT_EQ(MainFrame::getMainFrame()->setMainPanel(nullptr), nullptr);
}

TEST(MainFrameTest, APanelWithoutAChildLayoutMakesAWindowOfExactlyItsSize)
{
    LabWindowScope window;
    auto root = xml("<I>" + panelWithButton("MainPanel", nullptr, "b", 420, 260) + "</I>");
    MainFrame *frame = MainFrame::getMainFrame();
    ASSERT_NE(frame->loadInterfaceObjects({root.get()}), nullptr);
    // Equal minimum and maximum sizes are what pin the window to the panel.
    EXPECT_EQ(frame->minimumSize(), QSize(420, 260));
    EXPECT_EQ(frame->maximumSize(), QSize(420, 260));
    EXPECT_EQ(frame->geometry(), QRect(centredCorner(420, 260), QSize(420, 260)));
    // The string reads left, right, top, bottom, with right and bottom being the position plus the
    // size.
    EXPECT_EQ(edges(frame->getMainPanel()), "0,420,0,260");

    // A second lab without a child layout: the new size at the same corner.
    const QPoint corner(30, 40);
    // Moving the window off the centre tells a kept corner apart from a second centring.
    frame->move(corner);
    auto next = xml("<I>" + panelWithButton("MainPanel", nullptr, "c", 350, 210) + "</I>");
    // A QPointer turns null when its object is destroyed, so it can show both that the old panel
    // outlives the load and that it goes afterwards.
    QPointer<vornik::MainInterfacePanel> old = frame->getMainPanel();
    // The first lab's minimum of 420 x 260 would hold the window above 350 x 210, so the load has
    // to replace the limits as well as the size.
    ASSERT_NE(frame->loadInterfaceObjects({next.get()}), nullptr);
    EXPECT_EQ(frame->geometry(), QRect(corner, QSize(350, 210)));
    EXPECT_EQ(frame->maximumSize(), QSize(350, 210));
    EXPECT_FALSE(old.isNull()) << "the old panel goes later";
    EXPECT_NE(frame->centralWidget(), old.data());
    runDeferredDeletes();
    EXPECT_TRUE(old.isNull());
}

TEST(MainFrameTest, ASecondLabWithAChildLayoutKeepsTheWindowsPlaceAndSize)
{
    LabWindowScope window;
    MainFrame *frame = MainFrame::getMainFrame();
    auto first = xml("<I>" + panelWithButton("MainPanel", nullptr, "a", 400, 300, kChildLayout) + "</I>");
    ASSERT_NE(frame->loadInterfaceObjects({first.get()}), nullptr);
    EXPECT_EQ(frame->minimumSize(), QSize(400, 300));
    EXPECT_EQ(frame->maximumSize(), QSize(9999, 9999)) << "a laid-out panel lets the window grow";
    // The layout text above names no SizePolicy; the load adds Expand to the panel's XML.
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(first->getFirstChild("MainPanel"), "Layout:SizePolicy")),
              "Expand");

    // Larger than the second panel's 300 x 200, so the new minimum does not force a change of
    // size.
    const QRect chosen(25, 35, 640, 480);
    frame->setGeometry(chosen);
    auto second = xml("<I>" + panelWithButton("MainPanel", nullptr, "b", 300, 200, kChildLayout) + "</I>");
    ASSERT_NE(frame->loadInterfaceObjects({second.get()}), nullptr);
    EXPECT_EQ(frame->geometry(), chosen);
    EXPECT_EQ(frame->minimumSize(), QSize(300, 200));
    EXPECT_EQ(frame->getMainPanel()->size(), QSize(640, 480)) << "the new panel fills the window";
}

// Laid-out panels whose children need more room than their rectangles give:
// each panel, and so the window, is at least as large as its children with
// their spacing and margins, and at the window's least size none of them lies
// over another or is squeezed below its own rectangle.
TEST(MainFrameTest, TheWindowIsAtLeastWhatItsLaidOutPanelsNeed)
{
    LabWindowScope window;
    auto view = [](const char *id, int w, int h, const char *policy) {
        return std::string("<InterfacePanel><ViewId>") + id + "</ViewId>" + screenRect(0, 0, w, h) + "<Layout><SizePolicy>"
               + policy + "</SizePolicy></Layout></InterfacePanel>";
    };
    // The margin of 3 lies outside the children, so a column whose children are 200 wide needs
    // 206, more than the rectangle it is given.
    auto column = [](const char *id, int w, int h, const std::string &children) {
        return std::string("<InterfacePanel><ViewId>") + id + "</ViewId>" + screenRect(0, 0, w, h)
               + "<Layout><SizePolicy>Expand</SizePolicy><ChildLayout><Direction>Down</Direction><Spacing>5</Spacing>"
                 "<Margin>3</Margin></ChildLayout></Layout>"
               + children + "</InterfacePanel>";
    };
    // A page column of 200 x 300 holding 150 + 120 + 100 + 40 of views, and a
    // square beside it over a row of 40.
    const std::string pages = column("Pages", 200, 300,
                                     view("Page", 200, 150, "Expand") + view("Table", 200, 120, "ExpandH")
                                         + view("Plot", 200, 100, "Expand") + view("Buttons", 200, 40, "Fixed"));
    const std::string pond =
        column("PondSide", 190, 300, view("Pond", 190, 190, "ExpandAspect") + view("Controls", 190, 40, "Fixed"));
    auto root = xml("<I><InterfacePanel><ViewId>MainPanel</ViewId>" + screenRect(0, 0, 400, 300)
                    + "<Layout><ChildLayout><Direction>Across</Direction><Spacing>10</Spacing></ChildLayout></Layout>"
                    + pages + pond + "</InterfacePanel></I>");
    MainFrame *frame = MainFrame::getMainFrame();
    ASSERT_NE(frame->loadInterfaceObjects({root.get()}), nullptr);
    // The views take 410, the three gaps 15 and the two margins 6, which makes 431 against the 300
    // of the column's rectangle.
    const int pagesHeight = 3 + 150 + 5 + 120 + 5 + 100 + 5 + 40 + 3;
    EXPECT_EQ(widgetOf("Pages")->minimumSize(), QSize(206, pagesHeight));
    const QSize least = frame->minimumSize();
    // The widths add up to 412. The height is that of the taller column, since the other needs
    // only 3 + 190 + 5 + 40 + 3 = 241. The outer layout names no margin, so none is added.
    EXPECT_EQ(least, QSize(206 + 10 + 196, pagesHeight)) << "the columns side by side";
    EXPECT_EQ(frame->size(), least) << "the window opens at its least size";
    EXPECT_EQ(frame->maximumSize(), QSize(9999, 9999));

    frame->show();
    // Asks for 312 x 331, below the minimum, so the size must come back as 412 x 431.
    frame->resize(least - QSize(100, 100));
    // Pending events are handled first so that the places read below are those after the layout
    // has settled.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->size(), least) << "no smaller";
    const char *const views[] = {"Page", "Table", "Plot", "Buttons", "Pond", "Controls"};
    // Runs parallel to the names above; entry i is the rectangle given to view i.
    const QSize own[] = {{200, 150}, {200, 120}, {200, 100}, {200, 40}, {190, 190}, {190, 40}};
    std::vector<QRect> places;
    for (size_t i = 0; i < std::size(views); ++i) {
        QWidget *widget = widgetOf(views[i]);
        ASSERT_NE(widget, nullptr) << views[i];
        // The views sit in different columns, so their positions are mapped to the frame before
        // they can be compared with each other.
        const QRect place(widget->mapTo(frame, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(frame->rect().contains(place)) << views[i] << " " << edges(widget, frame);
        EXPECT_GE(place.width(), own[i].width()) << views[i];
        EXPECT_GE(place.height(), own[i].height()) << views[i];
        // Comparing with the earlier places only still covers each pair once, 15 pairs for the six
        // views. Rectangles that merely touch do not intersect.
        for (size_t j = 0; j < places.size(); ++j)
            EXPECT_FALSE(place.intersects(places[j])) << views[i] << " lies over " << views[j];
        places.push_back(place);
    }
    QWidget *square = widgetOf("Pond");
    EXPECT_EQ(square->width(), square->height()) << "the square stays square";
}

TEST(MainFrameTest, AShownStatusBarAddsItsHeightToTheWindow)
{
    LabWindowScope window;
    // The property has to be set before initStatusBar, which shows or hides the bar according to
    // it.
    jovTools::jovProperty::setPropertyValue("mainframe.statusbar", "true");
    MainFrame *frame = MainFrame::getMainFrame();
    frame->initStatusBar();
    ASSERT_FALSE(frame->statusBar()->isHidden());
    EXPECT_EQ(frame->statusBar()->palette().color(QPalette::Window), QColor("darkgray"));
    const int bar = frame->statusBar()->sizeHint().height();
    // With a bar of no height the sums below would hold even if the bar were ignored.
    ASSERT_GT(bar, 0);
    auto root = xml("<I>" + panelWithButton("MainPanel", nullptr, "b", 300, 200) + "</I>");
    ASSERT_NE(frame->loadInterfaceObjects({root.get()}), nullptr);
    EXPECT_EQ(frame->minimumSize(), QSize(300, 200 + bar));
    EXPECT_EQ(frame->getMainPanel()->size(), QSize(300, 200)) << "the panel is not squeezed by the bar";

    frame->setStatusMessage("Grown", 0);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Grown");
    jovTools::jovProperty::setPropertyValue("mainframe.statusbar", "false");
    // The same call hides the bar again once the property has changed.
    frame->initStatusBar();
    EXPECT_TRUE(frame->statusBar()->isHidden());
}

// A magnifier that notes what is done to it.
class NotingLoupe : public vornik::MainFrameLoupe
{
public:
    // The log is borrowed: it belongs to the test, and the magnifier only appends to it.
    explicit NotingLoupe(std::vector<std::string> *log) : mLog(log) {}
    bool open() override
    {
        mLog->push_back("open");
        // The frame's toggle depends on this state: open leads to close, closed leads to open.
        mOpen = true;
        return true;
    }
    void close() override
    {
        mLog->push_back("close");
        mOpen = false;
    }
    // Leaves no note, so the expected log does not depend on how often the frame asks.
    bool isOpen() const override { return mOpen; }
    void refresh() override { mLog->push_back("refresh"); }

private:
    std::vector<std::string> *mLog;
    bool mOpen = false;
};

TEST(MainFrameTest, TheMagnifierAndAuthoringWindowsComeThroughTheirSeams)
{
    LabWindowScope window;
    MainFrame *frame = MainFrame::getMainFrame();
    // Until a maker is set, starting reports false and the calls after it must simply return.
    EXPECT_FALSE(frame->startLoupe(100, 2.0f)) << "no magnifier yet";
    frame->endLoupe();
    frame->updateLoupe();
    frame->prepareChapter();
    frame->editQuestions();

    std::vector<std::string> log;
    std::vector<int> sizes;
    // The maker hands ownership to the frame. It notes the size of each request, so a second
    // making would show up in the list.
    MainFrame::extensions().makeLoupe = [&](MainFrame *owner, int size, float) {
        EXPECT_EQ(owner, frame);
        sizes.push_back(size);
        return std::make_unique<NotingLoupe>(&log);
    };
    // Updating before the first start neither makes a magnifier nor refreshes one, which is why
    // the log begins with open.
    frame->updateLoupe();
    EXPECT_TRUE(frame->startLoupe(100, 2.0f));
    frame->updateLoupe();
    // The magnifier is open here, so this closes it; the next toggle reopens the same one, and its
    // size of 300 never reaches the maker.
    frame->toggleLoupe(300, 3.0f);
    frame->toggleLoupe(300, 3.0f);
    frame->endLoupe();
    EXPECT_EQ(sizes, std::vector<int>{100}) << "made once, with its first size";
    EXPECT_EQ(log, (std::vector<std::string>{"open", "refresh", "close", "open", "close"}));
}

TEST(MainFrameTest, ALabLoadHidesTitlesBuildsAndShowsTheWindow)
{
    LabWindowScope window;
    auto root = xml("<I>" + panelWithButton("MainPanel", nullptr, "b", 300, 200) + "</I>");
    vornik::LabContext lab;
    lab.roots = {root.get()};
    lab.windowTitle = "Duckweed Pond";
    lab.hasWindow = true;
    // The window is made visible first, so that the check for hiding in the loop can fail.
    MainFrame::Show(true);
    std::vector<std::string> ran;
    // An id left from before the load, to show that old entries are dropped while MainWindow is
    // found again at the end.
    jovViewable::registerViewable("stale", MainFrame::getMainFrame(), false);
    // Plays a lab load by hand, clearing and then loading each part in list order. Either function
    // may be empty.
    for (vornik::LabPart &part : vornik::LabParts::list()) {
        ran.push_back(str(part.name));
        if (part.clear)
            part.clear(lab);
        if (part.load)
            part.load(lab);
        // Checked straight after this part has run, because a later part shows the window again.
        if (part.name == "main window hidden") {
            EXPECT_FALSE(MainFrame::getMainFrame()->isVisible());
        }
    }
    // The order matters: "stale" has to be gone and "b" present at the end, so old ids must be
    // cleared before the new views register theirs.
    EXPECT_EQ(ran, (std::vector<std::string>{"main window hidden", "window title", "menus", "view registry", "views",
                                              "main window shown"}));
    MainFrame *frame = MainFrame::getMainFrame();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Duckweed Pond");
    EXPECT_EQ(jovViewable::getViewableForId("MainWindow"), frame);
    EXPECT_EQ(jovViewable::getViewableForId("stale"), nullptr);
    EXPECT_NE(jovViewable::getViewableForId("b"), nullptr);
    EXPECT_EQ(vornik::appServices().mainWindow(), frame);
}

} // namespace
