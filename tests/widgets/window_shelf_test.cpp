// Windows and shelves: style bits to Qt flags and saved elements, size
// limits, panes, centring, the close handling (once per showing, also on a
// deactivation that hides), and shelves of item buttons: layout in the three
// orientations, labels, repeated and destroyed targets, radio shelves,
// templates and action targets.
#include "view_host_test_support.h"

#include "jovTools/ui/jovShelf.h"
#include "jovTools/ui/jovWindow.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

using jovTools::jovRect;
using jovTools::jovShelf;
using jovTools::jovShelfItem;
using jovTools::jovWindow;
using viewhosttest::ActionLog;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovString;
using viewtest::str;

namespace {

// The wrapping element is freed when this returns, so the tests use the window after its
// description is gone. The window gets no parent, and the unique_ptr owns it unless a test
// releases it.
std::unique_ptr<jovWindow> describedWindow(jovGraphicsTool *tool, int style, const std::string &children)
{
    auto element = viewtest::xml("<Window>" + children + "</Window>");
    return std::make_unique<jovWindow>(nullptr, tool, style, element.get());
}

// The style elements a window saves, in order.
std::string savedStyle(jovWindow *window)
{
    // The window writes into a local element, and no image store is passed because only the style
    // children matter here.
    jovTools::jovXMLElement saved(jovString("jovWindow"));
    window->saveViewableSubclassData(&saved, nullptr);
    std::string names;
    // The result follows the order of this list, not the order in which the window wrote its
    // elements, so an expected string must name them in this order, such as
    // "CloseButton,Floating".
    for (const char *name :
         {"Modal", "Frameless", "CloseButton", "MinimizeButton", "MaximizeButton", "IndependentWindow", "Tool",
          "Floating"}) {
        // A missing child means the style is off and adds nothing, so a window without styles
        // gives an empty string. A child holding something other than "true" fails the test but is
        // still listed.
        if (jovTools::jovXMLElement *child = saved.getFirstChild(name)) {
            EXPECT_EQ(str(child->getValue(false)), "true");
            names += std::string(names.empty() ? "" : ",") + name;
        }
    }
    return names;
}

// The order is left, right, top, bottom, not position and size, with fractions cut off.
// "60,100,10,50" is a 40 x 40 rectangle whose corner is at (60, 10).
std::string edgesOf(const jovRect &r)
{
    return std::to_string(int(r.minPoint.x)) + "," + std::to_string(int(r.maxPoint.x)) + ","
           + std::to_string(int(r.minPoint.y)) + "," + std::to_string(int(r.maxPoint.y));
}

// A null item or an item without a button gives "none", so a failed placement shows up as a text
// mismatch instead of a crash.
std::string itemEdges(jovShelfItem *item)
{
    return item && item->getButton() ? edgesOf(item->getButton()->getRect()) : "none";
}

// A shelf of the size with a 40 x 40 item template "t" (and others the
// children add).
struct ShelfLab
{
    // The three images share one size, and item buttons take it: every rectangle expected from
    // template "t" is 40 wide and 40 high.
    ShelfLab()
    {
        lab.add("up.png", 40, 40, Qt::blue);
        lab.add("down.png", 40, 40, Qt::darkBlue);
        lab.add("hot.png", 40, 40, Qt::cyan);
    }
    // The children follow the built-in template, so a test can add an orientation, padding or more
    // templates. The shelf is given the address of the lab's tool, so declare it after the lab and
    // let it go first.
    std::unique_ptr<jovShelf> shelf(const char *id, int width, int height, const std::string &children)
    {
        auto element = viewtest::xml(std::string("<Shelf><ViewId>") + id
                                     + "</ViewId><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>"
                                     + std::to_string(width) + "</Width><Height>" + std::to_string(height)
                                     + "</Height></ScreenRect><ItemTemplate><Id>t</Id><UpImage>up.png</UpImage>"
                                       "<DownImage>down.png</DownImage><HotImage>hot.png</HotImage></ItemTemplate>"
                                     + children + "</Shelf>");
        return std::make_unique<jovShelf>(nullptr, &tool, element.get());
    }

    viewhosttest::PictureLab lab;
    jovGraphicsTool tool;
    ActionLog log;
};

// A target that counts its activations.
class CountingTarget : public jovTools::jovShelfItemTarget
{
public:
    // The counter is optional and belongs to the caller. It must outlive the target, because the
    // destructor writes through the pointer.
    explicit CountingTarget(int *destroyed = nullptr) : mDestroyed(destroyed) {}
    ~CountingTarget() override
    {
        if (mDestroyed)
            ++*mDestroyed;
    }
    bool activateShelfItemTarget() override
    {
        ++activations;
        return true;
    }
    int activations = 0;

private:
    int *mDestroyed;
};

// Each row starts from style bits, adds child elements and checks two results: the flags Qt ends
// up with and the style elements the window saves.
TEST(Window, StyleBitsBecomeQtFlagsAndSavedElements)
{
    jovGraphicsTool tool;
    struct Case {
        int style;
        const char *children;
        bool closeButton;
        bool frameless;
        bool minimize;
        Qt::WindowModality modality;
        // This can differ from the flag columns: a frameless window with a close button saves both
        // names but has no close button hint, and a minimize button without a close button is
        // saved without its hint.
        const char *saved;
    };
    // The rows show how the inputs combine. Style 10 is 8 + 2, close button and floating, and a
    // false CloseButton does not take the 8 away. An empty Modal element counts as true, while a
    // false one leaves bit 1 as it was. Tool replaces Floating in the saved names, and a false
    // MainWindowSibling keeps IndependentWindow from being set.
    const Case cases[] = {
        // Elements only add bits.
        {10, "<CloseButton>false</CloseButton>", true, false, false, Qt::NonModal, "CloseButton,Floating"},
        {0, "<Frameless/><CloseButton/>", false, true, false, Qt::NonModal, "Frameless,CloseButton"},
        {0, "<MinimizeButton/>", false, false, false, Qt::NonModal, "MinimizeButton"},
        {8, "<MinimizeButton>true</MinimizeButton>", true, false, true, Qt::NonModal, "CloseButton,MinimizeButton"},
        {2, "<Tool/><Floating/>", false, false, false, Qt::NonModal, "Tool"},
        {0, "<Modal/>", false, false, false, Qt::WindowModal, "Modal"},
        {0, "<Modal>false</Modal>", false, false, false, Qt::NonModal, ""},
        {1, "<Modal>false</Modal>", false, false, false, Qt::WindowModal, "Modal"},
        {0, "<MainWindowSibling>false</MainWindowSibling><IndependentWindow>true</IndependentWindow>", false,
         false, false, Qt::NonModal, ""},
        {0, "<IndependentWindow>true</IndependentWindow>", false, false, false, Qt::NonModal, "IndependentWindow"},
    };
    // The children text is streamed into each check because it identifies the failing row.
    for (const Case &c : cases) {
        auto window = describedWindow(&tool, c.style, c.children);
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(window->isWindow()) << c.children;
        // The window type is a value within a masked field, and Qt::Tool shares bits with other
        // types, so the whole field is compared instead of testing a single flag.
        EXPECT_EQ((flags & Qt::WindowType_Mask), Qt::Tool) << c.children;
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.closeButton) << c.children;
        EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), c.frameless) << c.children;
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimize) << c.children;
        EXPECT_EQ(window->windowModality(), c.modality) << c.children;
        EXPECT_EQ(savedStyle(window.get()), c.saved) << c.children;
        EXPECT_EQ(str(window->getViewableSaveType()), "jovWindow");
    }

    // Unlike an empty Modal element, an empty HideOnDeactivate does not switch the option on; it
    // needs the text "true".
    EXPECT_FALSE(describedWindow(&tool, 0, "<HideOnDeactivate/>")->getHideOnDeactivate());
    EXPECT_TRUE(describedWindow(&tool, 0, "<HideOnDeactivate>true</HideOnDeactivate>")->getHideOnDeactivate());
    // Hidden until shown.
    EXPECT_FALSE(describedWindow(&tool, 8, "")->isVisible());
}

TEST(Window, SetRectKeepsSizeLimitsAndThePaneFillsTheWindow)
{
    jovGraphicsTool tool;
    auto expanding = describedWindow(&tool, 8, "<Layout><SizePolicy>ExpandH</SizePolicy></Layout>");
    EXPECT_TRUE(expanding->isExpanding());
    // The size before setRect matters: for a window that does not expand it becomes the maximum,
    // as the second half of this test shows.
    expanding->resize(400, 300);
    // The arguments are left, right, top and bottom, so the size is 310 - 10 = 300 by 220 - 20 =
    // 200. That becomes the minimum, while an expanding window gets 9999 as its maximum both ways.
    expanding->setRect(jovRect(10.0f, 310.0f, 20.0f, 220.0f));
    EXPECT_EQ(expanding->minimumSize(), QSize(300, 200));
    EXPECT_EQ(expanding->maximumSize(), QSize(9999, 9999));
    EXPECT_EQ(expanding->size(), QSize(300, 200));

    auto fixed = describedWindow(&tool, 8, "");
    EXPECT_FALSE(fixed->isExpanding());
    fixed->resize(400, 300);
    fixed->setRect(jovRect(10.0f, 310.0f, 20.0f, 220.0f));
    EXPECT_EQ(fixed->minimumSize(), QSize(300, 200));
    // The maximum stays at the 400 x 300 the window had before the call, although the window
    // itself shrinks to 300 x 200.
    EXPECT_EQ(fixed->maximumSize(), QSize(400, 300));
    EXPECT_EQ(fixed->size(), QSize(300, 200));

    // QPointer turns null when its object is destroyed, which lets the test see the first pane go
    // without touching freed memory.
    QPointer<jovTools::jovWindowPane> first = fixed->addWindowPane();
    ASSERT_TRUE(first);
    jovTools::jovWindowPane *pane = fixed->addWindowPane();
    EXPECT_FALSE(first) << "a second pane replaces and deletes the first";
    EXPECT_EQ(fixed->getWindowPane(), pane);
    // 350 x 250 lies within the 400 x 300 maximum, so the window can take the size and the pane
    // must follow it at once, without the window being shown.
    fixed->setRect(jovRect(0.0f, 350.0f, 0.0f, 250.0f));
    EXPECT_EQ(pane->geometry(), QRect(0, 0, 350, 250));
    EXPECT_EQ(pane->getWindow(), fixed.get());
}

TEST(Window, CentresOnTheScreenOrOnItsParent)
{
    jovGraphicsTool tool;
    auto window = describedWindow(&tool, 8, "");
    window->resize(200, 100);
    window->centerWindowOnParent();
    const jovPosition centre = jovGraphicsTool::getScreenCenter();
    // Half of 200 x 100 is taken from the screen centre, which is cut to whole pixels first.
    EXPECT_EQ(window->geometry(), QRect(int(centre.x) - 100, int(centre.y) - 50, 200, 100));

    auto parent = viewhosttest::makeView(&tool, 400, 300);
    parent->setGeometry(100, 50, 400, 300);
    // Declared after its parent, the child is destroyed before it.
    jovWindow child(parent.get(), &tool, 8, nullptr);
    child.resize(200, 100);
    // Qt's right and bottom edges are inclusive, so the middle of 100 and 499 is 299.5, cut to
    // 299. Taking off half the child's size gives 299 - 100 = 199 and 199 - 50 = 149.
    child.centerWindowOnParent();
    // The centre of (100, 50)..(499, 349) is (299, 199).
    EXPECT_EQ(child.geometry(), QRect(199, 149, 200, 100));
}

TEST(Window, EachCloseRunsTheCloseHandlingOnceAndReenablesTheShelfItem)
{
    ShelfLab lab;
    // The shelf must exist before the window, which looks up "dock" by id while it is being built.
    // It must also be destroyed after the window: a shelf destroys the targets on it, and the
    // window here is still owned by its unique_ptr.
    auto shelf = lab.shelf("dock", 200, 60, "<Orientation>horizontal</Orientation>"
                                            "<ItemTemplate><Id>once</Id><UpImage>up.png</UpImage><DownImage>down.png"
                                            "</DownImage><HotImage>hot.png</HotImage><DisableButtonWhenActive>true"
                                            "</DisableButtonWhenActive></ItemTemplate>");
    auto window = describedWindow(&lab.tool, 8,
                                  "<TargetShelf>dock</TargetShelf><ShelfTemplate>once</ShelfTemplate>"
                                  "<ShelfLabel>Notes</ShelfLabel><CloseAction>closed</CloseAction>"
                                  "<HideOnDeactivate>true</HideOnDeactivate>");
    jovShelfItem *item = window->getShelfItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(str(item->getLabel()), "Notes");

    // The item brings the window and stays disabled until it closes.
    viewhosttest::click(item->getButton(), QPoint(20, 20));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(item->getButton()->isButtonEnabled());
    // Taking the log empties it, so the next check sees only the actions that closing causes.
    lab.log.take();

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(lab.log.take(), std::vector<std::string>{"closed"});
    EXPECT_TRUE(item->getButton()->isButtonEnabled());
    // Hiding is one of the ways a showing ends, but this showing has already ended, so the close
    // action must not run a second time.
    window->hide();
    EXPECT_TRUE(lab.log.take().empty()) << "a hidden window does not close again";

    // Showing the window again starts a new showing, which makes the close handling due once more.
    viewhosttest::click(item->getButton(), QPoint(20, 20));
    EXPECT_FALSE(item->getButton()->isButtonEnabled());
    lab.log.take();
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers the event before it returns, so the results can be checked directly.
    // Because the window hides on deactivation, this goes through the same close handling: one
    // action, and the item enabled again.
    QApplication::sendEvent(window.get(), &deactivate);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(lab.log.take(), std::vector<std::string>{"closed"});
    EXPECT_TRUE(item->getButton()->isButtonEnabled());
}

TEST(Shelf, HorizontalShelvesPutTheNewestItemFirst)
{
    ShelfLab lab;
    auto shelf = lab.shelf("h", 200, 60, "<Orientation>Horizontal</Orientation>");
    EXPECT_EQ(jovShelf::getShelfWithId("h"), shelf.get());
    EXPECT_EQ(shelf->getOrientation(), jovShelf::Horizontal);
    EXPECT_EQ(shelf->getItemPadding(), 10);

    // A target that is placed belongs to the shelf from then on, so the test does not delete it.
    auto *first = new CountingTarget;
    jovShelfItem *a = jovShelf::putTargetOnShelf("h", first, "A", "t");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(itemEdges(a), "10,50,10,50");
    auto *second = new CountingTarget;
    jovShelfItem *b = jovShelf::putTargetOnShelf("h", second, "B", "t");
    EXPECT_EQ(itemEdges(b), "10,50,10,50");
    // The newer item takes the first place and pushes this one along by item width plus padding:
    // 10 + 40 + 10 = 60.
    EXPECT_EQ(itemEdges(a), "60,100,10,50");

    // Beyond the right edge without a scroll area: placed all the same.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(jovShelf::putTargetOnShelf("h", new CountingTarget, "more", "t"), nullptr);
    // Three more items make this the fifth, at 10 + 4 * 50 = 210, past the shelf width of 200.
    EXPECT_EQ(itemEdges(a), "210,250,10,50");

    // An unknown shelf gives nothing, also for a target already on a shelf.
    EXPECT_EQ(jovShelf::putTargetOnShelf("nowhere", second, "B", "t"), nullptr);
    // Putting a target on its shelf again gives back the item it already has.
    EXPECT_EQ(jovShelf::putTargetOnShelf("h", second, "B", "t"), b);
    // A target that was refused stays with the caller, which has to delete it.
    auto *stray = new CountingTarget;
    EXPECT_EQ(jovShelf::putTargetOnShelf("nowhere", stray, "C", "t"), nullptr);
    delete stray;
}

TEST(Shelf, VerticalShelvesStackDownwardNewestOnTop)
{
    ShelfLab lab;
    // Orientation names are matched without regard to case; these tests use "horizontal",
    // "Horizontal" and "VERTICAL".
    auto shelf = lab.shelf("v", 60, 200, "<Orientation>VERTICAL</Orientation><ItemPad>5</ItemPad>");
    jovShelfItem *a = jovShelf::putTargetOnShelf("v", new CountingTarget, "A", "t");
    EXPECT_EQ(itemEdges(a), "5,45,5,45");
    jovShelfItem *b = jovShelf::putTargetOnShelf("v", new CountingTarget, "B", "t");
    EXPECT_EQ(itemEdges(b), "5,45,5,45");
    // With a padding of 5 the older item moves down to 5 + 40 + 5 = 50.
    EXPECT_EQ(itemEdges(a), "5,45,50,90");
}

TEST(Shelf, ShelvesWithoutOrientationFillRowsFromTheBottomAndRefuseWhenFull)
{
    ShelfLab lab;
    auto shelf = lab.shelf("grid", 200, 110, "");
    std::vector<jovShelfItem *> items;
    // Each place takes 40 + 10 = 50 pixels, so 200 x 110 holds four columns and two rows, eight
    // items in all.
    for (int i = 0; i < 8; ++i) {
        items.push_back(jovShelf::putTargetOnShelf("grid", new CountingTarget, "x", "t"));
        ASSERT_NE(items.back(), nullptr) << i;
    }
    // Here the first item keeps its place and later ones fill in after it. The bottom row starts
    // at 110 - 50 = 60, and the fifth item opens the row above it at 10.
    EXPECT_EQ(itemEdges(items[0]), "10,50,60,100");
    EXPECT_EQ(itemEdges(items[1]), "60,100,60,100");
    EXPECT_EQ(itemEdges(items[3]), "160,200,60,100");
    EXPECT_EQ(itemEdges(items[4]), "10,50,10,50");
    EXPECT_EQ(itemEdges(items[7]), "160,200,10,50");

    int destroyed = 0;
    auto *ninth = new CountingTarget(&destroyed);
    EXPECT_EQ(jovShelf::putTargetOnShelf("grid", ninth, "x", "t"), nullptr);
    // A refused target must not be left pointing at an item, since the test still owns it and
    // deletes it next.
    EXPECT_EQ(ninth->getShelfItem(), nullptr);
    delete ninth;

    // No step to divide the shelf by: no place.
    auto flat = lab.shelf("flat", 200, 110, "<ItemPad>0</ItemPad>");
    jovRect rect;
    // A zero size and zero padding give a step of zero, and the search has to report failure
    // instead of dividing by it.
    EXPECT_FALSE(flat->findSpaceOnShelf(jovPosition(0.0f, 0.0f), rect, nullptr));
}

TEST(Shelf, LabelsShortenToTheButtonAndTheToolTipKeepsThemWhole)
{
    ShelfLab lab;
    auto shelf = lab.shelf("labels", 200, 60, "<Orientation>horizontal</Orientation>");
    const char *whole = "A label much wider than forty pixels";
    jovShelfItem *item = jovShelf::putTargetOnShelf("labels", new CountingTarget, whole, "t");
    ASSERT_NE(item, nullptr);
    const std::string shown = str(item->getShownLabel());
    // This has to stop the test: with fewer than three characters the unsigned subtraction below
    // would wrap and substr would throw.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LT(shown.size(), std::string(whole).size());
    EXPECT_EQ(item->getButton()->toolTip().toStdString(), whole);
    EXPECT_EQ(str(item->getLabel()), whole);

    jovShelfItem *shortOne = jovShelf::putTargetOnShelf("labels", new CountingTarget, "ok", "t");
    EXPECT_EQ(str(shortOne->getShownLabel()), "ok");
    // The label is painted in the strip along the bottom of the button.
    const QImage painted = viewhosttest::paint(shortOne->getButton());
    bool dark = false;
    for (int y = 20; y < 40 && !dark; ++y)
        for (int x = 0; x < 40 && !dark; ++x)
            dark = qGray(painted.pixel(x, y)) < 40;
    EXPECT_TRUE(dark);
}

TEST(Shelf, ATargetIsOnAShelfOnceAndItsDestructionClosesTheGap)
{
    ShelfLab lab;
    auto shelf = lab.shelf("dock", 200, 60, "<Orientation>horizontal</Orientation>");
    auto older = describedWindow(&lab.tool, 8, "<TargetShelf>dock</TargetShelf><ShelfTemplate>t</ShelfTemplate>");
    // The newer window is held by a plain pointer because the test deletes it by hand while it is
    // still on the shelf.
    auto *newer = new jovWindow(nullptr, &lab.tool, 8,
                                viewtest::xml("<W><TargetShelf>dock</TargetShelf><ShelfTemplate>t</ShelfTemplate></W>")
                                    .get());
    ASSERT_EQ(shelf->getItems().size(), 2u);
    jovShelfItem *olderItem = older->getShelfItem();
    EXPECT_EQ(itemEdges(olderItem), "60,100,10,50");

    olderItem->enableShelfItem(false);
    // The repeated call makes no second item, but it does enable the one that was disabled just
    // above.
    EXPECT_EQ(jovShelf::putTargetOnShelf("dock", older.get(), "again", "t"), olderItem);
    EXPECT_EQ(shelf->getItems().size(), 2u);
    EXPECT_TRUE(olderItem->getButton()->isButtonEnabled());

    // Deleting a target takes its item off the shelf, and the older one moves back from 60 to 10.
    delete newer;
    ASSERT_EQ(shelf->getItems().size(), 1u);
    EXPECT_EQ(itemEdges(olderItem), "10,50,10,50");

    // Destroying the button destroys the item and the target.
    int destroyed = 0;
    auto *target = new CountingTarget(&destroyed);
    jovShelfItem *item = jovShelf::putTargetOnShelf("dock", target, "gone", "t");
    ASSERT_NE(item, nullptr);
    // The item and target pointers dangle after this, so only the outside counter and the shelf's
    // own list are read.
    delete item->getButton();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(shelf->getItems().size(), 1u);

    // Destroying the shelf destroys what is on it.
    QPointer<jovWindow> watched(older.release());
    shelf.reset();
    EXPECT_FALSE(watched);
    EXPECT_EQ(jovShelf::getShelfWithId("dock"), nullptr);
}

TEST(Shelf, RadioShelvesKeepTheLastClickedItemDown)
{
    ShelfLab lab;
    auto shelf = lab.shelf("radio", 200, 60, "<Orientation>horizontal</Orientation><RadioItems>true</RadioItems>");
    auto *targetA = new CountingTarget;
    auto *targetB = new CountingTarget;
    jovShelfItem *a = jovShelf::putTargetOnShelf("radio", targetA, "A", "t");
    jovShelfItem *b = jovShelf::putTargetOnShelf("radio", targetB, "B", "t");
    EXPECT_EQ(a->getButton()->getButtonType(), vornik::ButtonToggle);

    viewhosttest::click(a->getButton(), QPoint(20, 20));
    EXPECT_FALSE(a->getButton()->isUp());
    EXPECT_TRUE(b->getButton()->isUp());
    // Pressing one item raises the other, and raising does not activate its target: both counts
    // stay at one.
    viewhosttest::click(b->getButton(), QPoint(20, 20));
    EXPECT_TRUE(a->getButton()->isUp());
    EXPECT_FALSE(b->getButton()->isUp());
    EXPECT_EQ(targetA->activations, 1);
    EXPECT_EQ(targetB->activations, 1);
}

TEST(Shelf, TemplatesAndActionTargets)
{
    ShelfLab lab;
    viewtest::PromptScope prompts;
    auto shelf = lab.shelf("acts", 200, 60,
                           "<Orientation>horizontal</Orientation>"
                           "<ItemTemplate><Id>partial</Id><UpImage>up.png</UpImage><DownImage>down.png</DownImage>"
                           "</ItemTemplate>"
                           "<ItemTemplate><Id>tiny</Id><UpImage>missing.png</UpImage><DownImage>down.png</DownImage>"
                           "<HotImage>hot.png</HotImage></ItemTemplate>");
    EXPECT_EQ(shelf->getTemplate("partial"), nullptr) << "a template lacking HotImage is skipped";
    // A template whose image cannot be found is still kept; it fails only when an item is to be
    // made from it.
    ASSERT_NE(shelf->getTemplate("tiny"), nullptr);

    auto *orphan = new CountingTarget;
    // The failed call leaves the target with the test, which uses it again for the other template
    // and then deletes it.
    EXPECT_EQ(jovShelf::putTargetOnShelf("acts", orphan, "x", "partial"), nullptr);
    ASSERT_FALSE(prompts.prompt.alerts.empty());
    EXPECT_NE(prompts.prompt.alerts.back().find("No shelf item template found for ID: partial"), std::string::npos);
    const size_t alerts = prompts.prompt.alerts.size();
    EXPECT_EQ(jovShelf::putTargetOnShelf("acts", orphan, "x", "tiny"), nullptr);
    EXPECT_EQ(prompts.prompt.alerts.size(), alerts) << "an image that cannot be found is no alert";
    delete orphan;

    // This target runs an action instead of code of its own, and a click must hand the text to the
    // action log unchanged.
    auto *action =
        new jovTools::jovShelfItemTargetAction({"action=grow*amount=2", vornik::ActionOrigin::View}, nullptr);
    jovShelfItem *item = jovShelf::putTargetOnShelf("acts", action, "Grow", "t");
    ASSERT_NE(item, nullptr);
    lab.log.take();
    viewhosttest::click(item->getButton(), QPoint(20, 20));
    EXPECT_EQ(lab.log.take(), std::vector<std::string>{"action=grow*amount=2"});
}

} // namespace
