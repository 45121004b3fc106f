// Scroll areas: which scroller shows for which target size, filling the
// viewport, the scroller values, scrolling the target, and a scroller turned
// off giving its strip to the viewport.
#include "view_host_test_support.h"

#include "jovTools/ui/jovScrollArea.h"

using jovTools::jovRect;
using jovTools::jovScrollArea;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovView;

namespace {

// Builds an area of 300 by 200 at the origin, with the given elements added to its description.
// The tool must outlive the area.
std::unique_ptr<jovScrollArea> scrollArea(jovGraphicsTool *tool, const std::string &children)
{
    auto element = viewtest::xml("<ScrollArea><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>300</Width>"
                                 "<Height>200</Height></ScreenRect>"
                                 + children + "</ScrollArea>");
    return std::make_unique<jovScrollArea>(nullptr, tool, element.get(), nullptr);
}

// The target is created inside the viewport, and its rectangle is given as minimum and maximum x,
// then minimum and maximum y.
jovView *targetOf(jovScrollArea *area, int width, int height)
{
    auto *target = new jovView(area->getViewport(), nullptr, true);
    target->setRect(jovRect(0.0f, float(width), 0.0f, float(height)));
    return target;
}

TEST(ScrollArea, TheHorizontalScrollerShowsOnlyForAWiderTarget)
{
    jovGraphicsTool tool;
    // With filling off, targets keep the size they are given, so the sizes below decide alone
    // which scroller shows.
    auto area = scrollArea(&tool, "<FillViewport>false</FillViewport>");
    EXPECT_FALSE(area->getFillViewport());
    area->updateScrollers();
    EXPECT_TRUE(area->getXScroller()->getWidget()->isHidden()) << "no target, no scroller";
    EXPECT_TRUE(area->getYScroller()->getWidget()->isHidden());
    // A value of -1 marks an axis whose scroller is not showing, which sets it apart from 0, a
    // shown scroller at its start.
    EXPECT_EQ(area->getScrollerValues(false).x, -1.0f);
    EXPECT_EQ(area->getScrollerValues(false).y, -1.0f);

    const int vw = area->getViewport()->width();
    const int vh = area->getViewport()->height();
    ASSERT_GT(vw, 200);
    ASSERT_LT(vw, 300) << "the vertical scroller's strip is kept";

    // Exactly as wide as the viewport still fits; one pixel more, below, brings the scroller up.
    area->setTarget(targetOf(area.get(), vw, vh / 2));
    EXPECT_TRUE(area->getXScroller()->getWidget()->isHidden());
    EXPECT_TRUE(area->getYScroller()->getWidget()->isHidden());
    EXPECT_EQ(area->getScrollerValues(true).x, -1.0f);

    auto *wider = targetOf(area.get(), vw + 1, vh / 2);
    area->setTarget(wider);
    EXPECT_FALSE(area->getXScroller()->getWidget()->isHidden());
    EXPECT_TRUE(area->getXScroller()->getWidget()->isEnabled());
    EXPECT_EQ(area->getXScroller()->getScrollRange().minimum, 0.0f);
    // The range spans the whole target width, not just the one pixel that overflows.
    EXPECT_EQ(area->getXScroller()->getScrollRange().maximum, float(vw + 1));
    EXPECT_EQ(area->getScrollerValues(false).x, 0.0f);
    EXPECT_EQ(area->getScrollerValues(false).y, -1.0f);

    // Scrolling moves the target, keeping its size.
    area->onXScrollMoved(1);
    EXPECT_EQ(wider->geometry(), QRect(-1, 0, vw + 1, vh / 2));
    // The value is applied negated and as it is, even though this target is shorter than the
    // viewport and its vertical scroller is hidden. The x offset stays.
    area->onYScrollMoved(7);
    EXPECT_EQ(wider->geometry(), QRect(-1, -7, vw + 1, vh / 2));

    // Always shown and short: visible but disabled, its range untouched.
    area->setAlwaysShowVerticalScroller(true);
    const float before = area->getYScroller()->getScrollRange().maximum;
    area->updateScrollers();
    EXPECT_FALSE(area->getYScroller()->getWidget()->isHidden());
    EXPECT_FALSE(area->getYScroller()->getWidget()->isEnabled());
    EXPECT_EQ(area->getYScroller()->getScrollRange().maximum, before);
}

TEST(ScrollArea, FillViewportGrowsASmallTargetToTheViewport)
{
    jovGraphicsTool tool;
    for (bool fill : {true, false}) {
        // Leaving the element out keeps the default, which fills; the text "yes" turns filling
        // off.
        auto area = scrollArea(&tool, fill ? "" : "<FillViewport>yes</FillViewport>");
        // With both strips given up, the viewport is the full 300 by 200 and the filled size can
        // be checked exactly.
        area->enableXScroller(false);
        area->enableYScroller(false);
        EXPECT_EQ(area->getViewport()->geometry(), QRect(0, 0, 300, 200));
        EXPECT_EQ(area->getXScroller()->getWidget()->height(), 0) << "its strip went to the viewport";
        jovView *target = targetOf(area.get(), 100, 50);
        // Placed off the origin on purpose: setting the target moves it back to 0, 0 whether or
        // not it fills.
        target->move(40, 30);
        area->setTarget(target);
        EXPECT_EQ(target->geometry(), fill ? QRect(0, 0, 300, 200) : QRect(0, 0, 100, 50)) << fill;
        EXPECT_EQ(area->getTarget(), target);
    }

    jovScrollArea plain(nullptr, &tool, nullptr, nullptr);
    EXPECT_TRUE(plain.getFillViewport());
}

TEST(ScrollArea, ATallTargetGetsTheVerticalScroller)
{
    jovGraphicsTool tool;
    auto area = scrollArea(&tool, "");
    // Frees the horizontal strip, so the viewport is 200 high. The vertical strip stays, which is
    // why the width is read from the viewport.
    area->enableXScroller(false);
    const int vw = area->getViewport()->width();
    jovView *target = targetOf(area.get(), 50, 500);
    area->setTarget(target);
    // Each axis fills separately: the width grows from 50 to the viewport's, while the height of
    // 500 already exceeds 200 and is kept.
    EXPECT_EQ(target->geometry(), QRect(0, 0, vw, 500));
    EXPECT_FALSE(area->getYScroller()->getWidget()->isHidden());
    EXPECT_TRUE(area->getYScroller()->getWidget()->isEnabled());
    EXPECT_EQ(area->getYScroller()->getScrollRange().maximum, 500.0f);
    const jovTools::ScrollRange visible = area->getYScroller()->getScrollVisibleRange();
    EXPECT_NEAR(visible.minimum, 0.0f, 0.01f);
    // The wide tolerance allows for the bar's whole-number steps: 200 visible of 500 gives a page
    // step of 1000 * 200 / 300, cut to 666, which reads back as 666 / 1666 * 500, about 199.88.
    EXPECT_NEAR(visible.maximum, 200.0f, 0.5f);
}

} // namespace
