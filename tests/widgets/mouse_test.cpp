// The mouse mode with its arguments, the cursors views show per mode, and
// children kept at positions relative to their view's size.
#include "viewable_test_support.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/ui/jovClickDragger.h"
#include "jovTools/ui/jovResizeChild.h"
#include "jovTools/values/jovDataHolder.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QWidget>

using jovTools::jovDataHolder;
using jovTools::jovMouse;
using jovTools::jovPosition;
using jovTools::jovResizeChild;
using jovTools::jovString;
using jovTools::jovViewable;
using viewtest::TestViewable;
using viewtest::xml;

namespace {

// Checks the mouse mode as one process-wide value and what views do with it. A test sets the mode
// through jovMouse; the mode tests read it back or broadcast MouseModeChanged, on which registered
// views choose a cursor. Image cursors reach their pictures through the shared jovViewable
// services, which a test can replace. The fixture puts the mode and the services back after each
// test. The ResizeChildTest cases need no fixture: they change a view's rectangle, or destroy one
// side first, and check the children's positions and links.
class MouseModeTest : public ::testing::Test
{
protected:
    // Both values are static and would leak into the next test. The findImage replacement also
    // captures locals of its test by reference, so it must not stay installed once that test has
    // returned.
    void TearDown() override
    {
        jovMouse::setMode("select");
        jovViewable::services() = jovTools::jovViewableServices();
    }

    // Sets the mode as the command does and tells the views.
    static void switchMode(const char *mode)
    {
        jovMouse::setMode(mode);
        // The message carries no mode name, so the mode has to be stored before this goes out.
        // Views hear it only if they registered with the same two strings.
        jovTools::Broadcaster::Broadcast("MouseModeChanged", "ALL_MODELS");
    }
};

// The arguments are what follows the last colon: "pencil:red:2" gives mode "pencil:red" and
// arguments "2". A trailing colon gives empty arguments, a leading one an empty mode.
TEST_F(MouseModeTest, TheModeSplitsAtTheLastColonAndLeavesItsHistoryInDataHolders)
{
    struct Case
    {
        const char *full, *mode, *args;
    };
    const std::vector<Case> cases = {
        {"pencil", "pencil", ""},
        {"pencil:red:2", "pencil:red", "2"},
        {"tree:", "tree", ""},
        {":x", "", "x"},
    };
    // Gives the first case a known predecessor, whatever mode was set earlier.
    jovMouse::setMode("select");
    jovString previous = "select";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.full);
        jovMouse::setMode(c.full);
        EXPECT_EQ(jovMouse::getFullMode(), c.full);
        EXPECT_EQ(jovMouse::getMode(), c.mode);
        EXPECT_EQ(jovMouse::getModeArgs(), c.args);
        EXPECT_EQ(jovDataHolder::getDataHolderValue("MouseMode", ""), c.full);
        EXPECT_EQ(jovDataHolder::getDataHolderValue("previous_mousemode", ""), previous);
        // The history holds the full text, arguments included: after "pencil:red:2" the case
        // "tree:" expects exactly that as the previous mode.
        previous = c.full;
    }
}

TEST_F(MouseModeTest, TheWindowSystemSuppliesThePointerPosition)
{
    // Without a source the position is (-1, -1), which stands for no known pointer.
    jovMouse::setPositionSource(nullptr);
    EXPECT_EQ(jovMouse::getPosition(), jovPosition(-1, -1));
    jovMouse::setPositionSource([] { return jovPosition(QCursor::pos()); });
    EXPECT_EQ(jovMouse::getPosition(), jovPosition(QCursor::pos()));
    // The source is static too and TearDown does not reset it, so the test clears it itself.
    jovMouse::setPositionSource(nullptr);
}

TEST_F(MouseModeTest, ViewsShowTheCursorOfTheModeAndOnlyWhenTheyHaveCursors)
{
    QWidget window;
    auto &widget = *new QWidget(&window); // a window keeps its set-cursor flag
    TestViewable view(nullptr, &widget);
    view.registerAsListener("MouseModeChanged", "ALL_MODELS");
    // Mode names are kept in lower case, and an entry with an unknown shape is dropped, so "tree"
    // counts as a mode without a cursor.
    auto element = xml("<V><Cursor><Mode>Pencil</Mode><Shape>Cross</Shape></Cursor>"
                       "<Cursor><Mode>pencil:fine</Mode><Shape>ibeam</Shape></Cursor>"
                       "<Cursor><Mode>tree</Mode><Shape>nosuchshape</Shape></Cursor></V>");
    view.configureWithXML(element.get());
    EXPECT_EQ(view.getCursorModes(), (std::vector<jovString>{"pencil", "pencil:fine"}));

    // This view has no cursors of its own, so the wait cursor set from outside has to survive
    // every mode change.
    QWidget untouchedWidget;
    untouchedWidget.setCursor(Qt::WaitCursor);
    TestViewable plain(nullptr, &untouchedWidget);
    plain.registerAsListener("MouseModeChanged", "ALL_MODELS");

    struct Case
    {
        const char *mode;
        bool set;
        Qt::CursorShape shape;
    };
    // The longer name wins: "pencil:fine" takes the I-beam although its mode part is just
    // "pencil", while "pencil:x" falls back to the cross. The two unset cases each follow a set
    // one, which proves that the old cursor is removed; the widget then reports the arrow.
    const std::vector<Case> cases = {
        {"pencil", true, Qt::CrossCursor},       {"pencil:x", true, Qt::CrossCursor},
        {"select", false, Qt::ArrowCursor},      {"pencil:fine", true, Qt::IBeamCursor},
        {"pencil:fine:3", true, Qt::IBeamCursor}, {"tree", false, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        switchMode(c.mode);
        EXPECT_EQ(widget.testAttribute(Qt::WA_SetCursor), c.set);
        EXPECT_EQ(widget.cursor().shape(), c.shape);
        EXPECT_EQ(untouchedWidget.cursor().shape(), Qt::WaitCursor);
    }
}

TEST_F(MouseModeTest, ImageCursorsComeFromTheDrawingToolsImages)
{
    int toolTag = 0;
    // Only an address to recognise in the recorded calls. There is no tool behind it, so nothing
    // may dereference it.
    auto *tool = reinterpret_cast<jovTools::jovGraphicsTool *>(&toolTag);
    std::vector<std::pair<jovTools::jovGraphicsTool *, std::string>> asked;
    jovViewable::services().findImage = [&](jovTools::jovGraphicsTool *from, const jovString &name, QImage *image) {
        asked.emplace_back(from, viewtest::str(name));
        if (name != "hand.png")
            return false;
        *image = QImage(16, 16, QImage::Format_ARGB32);
        image->fill(Qt::red);
        return true;
    };
    QWidget widget;
    TestViewable view(nullptr, &widget);
    EXPECT_TRUE(view.addShapeCursor("Grab", "OpenHand"));
    // A failed image lookup must not disturb the open hand stored just before under the same mode
    // in another case.
    EXPECT_FALSE(view.addImageCursor("grab", "missing.png", 0, 0, tool));
    EXPECT_EQ(view.getCursorForMode("grab")->shape(), Qt::OpenHandCursor); // kept
    auto element = xml("<V><Cursor><Mode>GRAB</Mode><Image><Name>hand.png</Name>"
                       "<HotSpot><X>3</X><Y>4</Y></HotSpot></Image></Cursor></V>");
    view.configureWithXML(element.get());
    const QCursor *cursor = view.getCursorForMode("grab");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor->hotSpot(), QPoint(3, 4));
    EXPECT_EQ(cursor->pixmap().size(), QSize(16, 16));
    // From XML the global tool (null) is asked.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(tool, std::string("missing.png")));
    EXPECT_EQ(asked[1].first, nullptr);
}

TEST(ResizeChildTest, ARelativeChildFollowsEveryResize)
{
    QWidget widget;
    TestViewable view(nullptr, &widget);
    // The rectangle takes min x, max x, min y, max y, so half of 100 by 50 gives the (50, 25)
    // expected below.
    view.setRect(jovTools::jovRect(0, 100, 0, 50));
    jovResizeChild relative(&view), fixed(&view);
    auto relativeXml = xml("<C><RelativePosition><X>0.5</X><Y>0.5</Y></RelativePosition></C>");
    auto fixedXml = xml("<C><Position><X>7</X><Y>9</Y></Position></C>");
    relative.configureWithXML(relativeXml.get());
    fixed.configureWithXML(fixedXml.get());
    EXPECT_EQ(relative.getScreenPosition(), jovPosition(50, 25));
    EXPECT_EQ(relative.getRestorePosition(), nullptr);
    ASSERT_NE(fixed.getRestorePosition(), nullptr);
    EXPECT_EQ(*fixed.getRestorePosition(), jovPosition(7, 9));
    EXPECT_EQ(fixed.getRelativePosition(), nullptr);
    EXPECT_EQ(view.getResizeChildren().size(), 2u);

    for (const QSize size : {QSize(200, 80), QSize(31, 17), QSize(640, 480)}) {
        SCOPED_TRACE(size.width());
        view.setRect(jovTools::jovRect(0, float(size.width()), 0, float(size.height())));
        view.updateResizeChildren();
        // Places are not rounded: a 31 by 17 view puts the child at (15.5, 8.5).
        EXPECT_EQ(relative.getScreenPosition(), jovPosition(size.width() * 0.5f, size.height() * 0.5f));
        EXPECT_EQ(fixed.getScreenPosition(), jovPosition(7, 9));
    }

    // Moved: the relative place follows the new position.
    relative.setScreenPosition(jovPosition(160, 120));
    // The view is still 640 by 480 from the last loop turn: 160 / 640 and 120 / 480 both give
    // 0.25.
    EXPECT_EQ(*relative.getRelativePosition(), jovPosition(0.25f, 0.25f));
    // While the view has no area the relative place is kept.
    view.setRect(jovTools::jovRect(0, 0, 0, 480));
    relative.setScreenPosition(jovPosition(5, 5));
    EXPECT_EQ(*relative.getRelativePosition(), jovPosition(0.25f, 0.25f));
    view.setRect(jovTools::jovRect(0, 100, 0, 100));
    view.updateResizeChildren();
    EXPECT_EQ(relative.getScreenPosition(), jovPosition(25, 25));
}

// Either side may be destroyed first: a child takes itself off the view's list, and a view clears
// the pointer its children hold.
TEST(ResizeChildTest, ChildAndViewLetGoOfEachOther)
{
    auto *view = new TestViewable(nullptr, nullptr);
    {
        jovResizeChild shortLived(view);
        EXPECT_EQ(view->getResizeChildren().size(), 1u);
    }
    EXPECT_TRUE(view->getResizeChildren().empty());

    jovResizeChild outliving(view);
    delete view;
    EXPECT_EQ(outliving.getResizeView(), nullptr);
    // With the view gone this has to do nothing rather than follow the old pointer.
    outliving.updatePositionFromRelative();

    jovResizeChild viewless(nullptr);
    auto relativeXml = xml("<C><Position><X>1</X><Y>2</Y></Position><RelativePosition><X>0.5</X><Y>0.5</Y></RelativePosition></C>");
    viewless.configureWithXML(relativeXml.get());
    // With no view there is no size to scale by, so the absolute position stands even though a
    // relative one is given.
    EXPECT_EQ(viewless.getScreenPosition(), jovPosition(1, 2));

    jovTools::jovClickDragger dragger;
    EXPECT_EQ(dragger.getClickDragDelegate(), nullptr);
}

} // namespace
