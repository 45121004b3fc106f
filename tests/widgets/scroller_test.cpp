// Scrollers: the native bar's 0..1000 scale against the float range they
// show, their description, their data-holder value, and what their delegate
// hears.
#include "viewable_test_support.h"

#include "jovTools/ui/jovScroller.h"
#include "jovTools/values/jovDataHolder.h"

#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using jovTools::jovScroller;
using jovTools::ScrollRange;

namespace {

class RecordingScrollerDelegate : public jovTools::jovScrollerDelegate
{
public:
    void onScrollerMoved(jovScroller *scroller) override { heard.push_back("moved " + value(scroller)); }
    void onScrollerPressed(jovScroller *scroller) override { heard.push_back("pressed " + value(scroller)); }
    void onScrollerReleased(jovScroller *scroller) override { heard.push_back("released " + value(scroller)); }

    std::vector<std::string> heard;

private:
    static std::string value(jovScroller *scroller)
    {
        return std::to_string(scroller->getNativeScrollBar()->value());
    }
};

class ScrollerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        jovScroller::sLastVal = -1;
        host.resize(300, 200);
    }
    void TearDown() override { jovTools::jovDataHolder::clearAllDataHolders(); }

    std::unique_ptr<jovScroller> make(const char *xml = nullptr, bool horizontal = true)
    {
        auto element = xml ? viewtest::xml(xml) : nullptr;
        return std::make_unique<jovScroller>(&parent, element.get(), horizontal);
    }

    QWidget host;
    viewtest::TestViewable parent{nullptr, &host};
};

TEST_F(ScrollerTest, VisibleRangesMapOntoTheNativeScale)
{
    struct Case
    {
        ScrollRange shown;
        int pageStep;      // -1: not checked
        int nativeValue;
        int nativeMaximum; // 0: disabled
        ScrollRange range;
        ScrollRange visible;
        float fraction;
    };
    const Case cases[] = {
        {{20, 40}, 250, 250, 1000, {0, 100}, {20, 40}, 0.25f},
        {{0, 100}, -1, 0, 0, {0, 100}, {0, 100}, 0.0f},
        {{-50, 50}, 2000, 0, 1000, {-50, 100}, {-50, 50}, 0.0f},
        // Native positions are truncated: 666 of 1666 visible, 999 of 1000.
        {{60, 100}, 666, 999, 1000, {0, 100}, {59.964f, 99.940f}, 0.999f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.shown.minimum) + ".." + std::to_string(c.shown.maximum));
        auto scroller = make();
        QScrollBar *bar = scroller->getNativeScrollBar();
        scroller->setScrollRange(ScrollRange(0, 100));
        scroller->setScrollVisibleRange(c.shown);
        if (c.pageStep >= 0) {
            EXPECT_EQ(bar->pageStep(), c.pageStep);
        }
        EXPECT_EQ(bar->value(), c.nativeValue);
        EXPECT_EQ(bar->maximum(), c.nativeMaximum);
        EXPECT_EQ(bar->isEnabled(), c.nativeMaximum > 0);
        EXPECT_FLOAT_EQ(scroller->getScrollRange().minimum, c.range.minimum);
        EXPECT_FLOAT_EQ(scroller->getScrollRange().maximum, c.range.maximum);
        EXPECT_NEAR(scroller->getScrollVisibleRange().minimum, c.visible.minimum, 0.01);
        EXPECT_NEAR(scroller->getScrollVisibleRange().maximum, c.visible.maximum, 0.01);
        EXPECT_NEAR(scroller->getScrollValue(false), c.visible.minimum, 0.01);
        EXPECT_FLOAT_EQ(scroller->getScrollValue(true), c.fraction);
    }

    // A new value range leaves the native bar as it is: its value and page
    // step now read in the new range.
    auto scroller = make();
    QScrollBar *bar = scroller->getNativeScrollBar();
    scroller->setScrollRange(ScrollRange(0, 100));
    scroller->setScrollVisibleRange(ScrollRange(20, 40));
    scroller->setScrollRange(ScrollRange(0, 200));
    EXPECT_EQ(bar->value(), 250);
    EXPECT_EQ(bar->pageStep(), 250);
    EXPECT_FLOAT_EQ(scroller->getScrollVisibleRange().minimum, 40);
    EXPECT_FLOAT_EQ(scroller->getScrollVisibleRange().maximum, 80);

    scroller->setScrollValue(0.5f, true);
    EXPECT_EQ(bar->value(), 500);
    // Values beyond the ends are held by the bar; a zero-width range shows
    // everything.
    scroller->setScrollValue(1000.0f, false);
    EXPECT_EQ(bar->value(), 1000);
    scroller->setScrollRange(ScrollRange(5, 5));
    scroller->setScrollVisibleRange(ScrollRange(5, 5));
    EXPECT_FLOAT_EQ(scroller->getScrollVisibleRange().minimum, 5);
    EXPECT_FLOAT_EQ(scroller->getScrollVisibleRange().maximum, 5);
    scroller->setScrollVisibleRange(ScrollRange(4, 6));
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_FLOAT_EQ(scroller->getScrollVisibleRange().minimum, 4);
    EXPECT_FLOAT_EQ(scroller->getScrollVisibleRange().maximum, 6);
}

TEST_F(ScrollerTest, DescriptionSetsOrientationRangesAndSteps)
{
    struct Case
    {
        const char *xml;
        bool constructedHorizontal;
        bool horizontal;
    };
    const Case orientations[] = {
        {"<S><Axis>X</Axis></S>", false, true},
        {"<S><Orientation>vertical</Orientation></S>", true, false},
        {"<S><Orientation>Horizontal</Orientation><Axis>Y</Axis></S>", false, true},
        {"<S><Axis>y</Axis></S>", true, false},
        {"<S/>", true, true},
        {"<S/>", false, false},
    };
    for (const Case &c : orientations) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(make(c.xml, c.constructedHorizontal)->isHorizontal(), c.horizontal);
    }

    // Only the range: the whole of it is shown and the bar is disabled.
    auto whole = make("<S><MinValue>10</MinValue><MaxValue>20</MaxValue></S>");
    EXPECT_FALSE(whole->getNativeScrollBar()->isEnabled());
    EXPECT_FLOAT_EQ(whole->getScrollVisibleRange().minimum, 10);
    EXPECT_FLOAT_EQ(whole->getScrollVisibleRange().maximum, 20);

    // A visible range centred on the default initial value, and one arrow
    // click moving by one tenth of the range.
    auto stepped = make("<S><MinValue>0</MinValue><MaxValue>100</MaxValue><VisibleRange>20</VisibleRange>"
                        "<NumberOfValues>10</NumberOfValues></S>");
    QScrollBar *bar = stepped->getNativeScrollBar();
    EXPECT_EQ(bar->singleStep(), 100);
    EXPECT_EQ(bar->pageStep(), 250);
    EXPECT_FLOAT_EQ(stepped->getScrollValue(false), 40);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_FLOAT_EQ(stepped->getScrollValue(false), 48);

    auto placed = make("<S><InitialValue>75</InitialValue><MaxValue>100</MaxValue><VisibleRange>10</VisibleRange>"
                       "<NumberOfValues>0</NumberOfValues>"
                       "<BarColor><R>1</R><G>0</G><B>0</B></BarColor></S>");
    EXPECT_EQ(placed->getNativeScrollBar()->singleStep(), 100);
    EXPECT_NEAR(placed->getScrollVisibleRange().minimum, 70, 0.1);
    EXPECT_NEAR(placed->getScrollVisibleRange().maximum, 80, 0.1);
    EXPECT_EQ(placed->getNativeScrollBar()->palette().color(QPalette::Inactive, QPalette::Window), QColor(Qt::red));

    // A scroller is a native view of its parent, shown, never saved.
    EXPECT_TRUE(placed->isViewableType("jovScroller"));
    EXPECT_TRUE(placed->isViewableType("NativeView"));
    EXPECT_EQ(placed->getViewableSaveType(), "View");
    EXPECT_EQ(placed->getNativeScrollBar()->parentWidget(), &host);
    EXPECT_EQ(placed->getViewableParent(), &parent);
    EXPECT_FALSE(placed->getNativeScrollBar()->isHidden());
}

TEST_F(ScrollerTest, DataHolderValueIsTheValueWithFiveSignificantFigures)
{
    jovTools::jovString spoken;
    jovTools::jovViewable::services().speak = [&spoken](const jovTools::jovString &text) { spoken = text; };

    auto scroller = make("<S><ViewId>speed</ViewId><MinValue>0</MinValue><MaxValue>100</MaxValue>"
                         "<VisibleRange>20</VisibleRange></S>");
    EXPECT_EQ(jovTools::jovViewable::getViewableForId("speed"), scroller.get());
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("speed"), "40.000");

    // Writing the holder moves the bar to that value, which reads back.
    jovTools::jovDataHolder::setDataHolderValue("speed", "12.3456789");
    EXPECT_EQ(scroller->getData(), "12.320");
    // Written back, the value it reads keeps the bar where it is.
    jovTools::jovDataHolder::setDataHolderValue("speed", scroller->getData());
    EXPECT_EQ(scroller->getNativeScrollBar()->value(), 154);
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("speed"), "12.320");

    EXPECT_TRUE(scroller->speak());
    EXPECT_EQ(spoken, "12.320");
    jovTools::jovViewable::services().speak = nullptr;

    // Scrollers made without a description are no data holders; a scroller
    // that goes leaves the registry.
    auto plain = make();
    EXPECT_TRUE(plain->getDataHolderId().IsEmpty());
    scroller.reset();
    EXPECT_FALSE(jovTools::jovDataHolder::exists("speed", ""));
}

TEST_F(ScrollerTest, DelegateHearsMovesPressesAndReleases)
{
    auto first = make();
    auto second = make();
    RecordingScrollerDelegate one;
    RecordingScrollerDelegate two;
    first->setDelegate(&one);
    second->setDelegate(&two);

    // Moves made by the program are heard like the user's.
    first->setScrollValue(0.3f, true);
    EXPECT_EQ(one.heard, (std::vector<std::string>{"moved 300"}));
    // The last native value passed on is shared by all scrollers: the second
    // scroller's move to the same value is not passed on.
    second->setScrollValue(0.3f, true);
    EXPECT_TRUE(two.heard.empty());
    second->setScrollValue(0.4f, true);
    EXPECT_EQ(two.heard, (std::vector<std::string>{"moved 400"}));

    QScrollBar *bar = first->getNativeScrollBar();
    bar->setSliderDown(true);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->setSliderDown(false);
    ASSERT_EQ(one.heard.size(), 4u);
    EXPECT_EQ(one.heard[1], "pressed 300");
    EXPECT_EQ(one.heard[2], "moved " + std::to_string(bar->value()));
    EXPECT_EQ(one.heard[3], "released " + std::to_string(bar->value()));

    // Disabling drops the native value to 0, which is a move too.
    first->setScrollPageStep(5.0f);
    EXPECT_EQ(one.heard.back(), "moved 0");

    // Without a delegate nothing is told.
    first->setDelegate(nullptr);
    first->setScrollValue(0.9f, true);
    EXPECT_EQ(one.heard.size(), 5u);
}

} // namespace
