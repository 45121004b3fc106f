#pragma once
// A scroll bar that speaks in the units of what it scrolls. It keeps a float
// value range (the data range of a graph axis, 0..the content size of a
// scroll area), shows a visible sub-range of it, and drives a native scroll
// bar whose own scale is fixed at 0..1000:
//   - the page step ps of the native bar carries the visible width: the bar
//     shows a document 1000 + ps long of which ps is visible, so the visible
//     fraction is v = ps / (1000 + ps) (1 while the bar is disabled);
//   - the native value n gives the value min + (n / 1000) * (W - W * v),
//     W being the width of the value range.
// The user's moves, presses and releases reach one delegate. A scroller is
// also a viewable (a child of a view) and a data holder whose value is the
// scroller's value.
// Main thread only.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"

#include <QPointer>
#include <QScrollBar>

#include <memory>

class QScrollBar;

namespace jovTools {

class jovQtEventBroadcaster;
class jovScroller;

// A plain pair of floats.
struct ScrollRange
{
    ScrollRange() = default;
    ScrollRange(float minimum, float maximum) : minimum(minimum), maximum(maximum) {}
    float width() const { return maximum - minimum; }

    float minimum = 0.0f;
    float maximum = 0.0f;
};

// Told what the user does with a scroller. Not deleted through this interface.
class jovScrollerDelegate
{
public:
    virtual void onScrollerMoved(jovScroller *scroller) = 0;
    virtual void onScrollerPressed(jovScroller *scroller) = 0;
    virtual void onScrollerReleased(jovScroller *scroller) = 0;

protected:
    ~jovScrollerDelegate() = default;
};

class jovScroller : public jovViewable, public jovDataHolder
{
public:
    // The native bar becomes a child of the parent's widget. With an element
    // the scroller configures itself from it (and becomes a data holder under
    // its ViewId); it is shown at the end.
    jovScroller(jovViewable *parent, jovXMLElement *element, bool horizontal);
    ~jovScroller() override;

    // The viewable's XML, the data-holder registration under the ViewId in
    // the empty group, then "Orientation" (else "Axis"), "BarColor",
    // "MinValue", "MaxValue", "InitialValue", "VisibleRange" and
    // "NumberOfValues". Nothing for null.
    void configureWithXML(jovXMLElement *element) override;
    // The native bar's "moved", "pressed" and "released" go to the delegate.
    void listen(ListenerEvent event, void *source) override;
    // The value (not the fraction) to five significant figures.
    jovString getSpeakableText(bool *ready) override;
    void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) override;
    // "View": scrollers are not saved.
    jovString getViewableSaveType() override;
    // The value to five significant figures: the form setData reads.
    jovString getData() override;
    // Moves to the value written as a number.
    void setData(jovString data) override;

    void setDelegate(jovScrollerDelegate *delegate) { mDelegate = delegate; }
    jovScrollerDelegate *getDelegate() const { return mDelegate; }

    // The window role of the native bar's palette in all groups.
    void setScrollColor(const jovColor &color);
    // Sets the value range only: the native bar keeps its value and page
    // step, which now mean values of the new range.
    void setScrollRange(const ScrollRange &range);
    ScrollRange getScrollRange() const { return mRange; }
    // Shows the sub-range, widening the value range to hold it.
    void setScrollVisibleRange(const ScrollRange &range);
    // (value, value + visible width).
    ScrollRange getScrollVisibleRange() const;
    // Sets the visible width; a width at or above the range's disables the bar.
    void setScrollPageStep(float width);
    // With the flag the argument is a fraction 0..1 of the native scale,
    // otherwise a value of the range.
    void setScrollValue(float value, bool fraction);
    float getScrollValue(bool fraction) const;
    // Enables the native bar with the range 0..1000, or disables it with 0..0.
    void setScrollEnabled(bool enabled);
    // The native bar's preferred width and height.
    jovPosition getSizeHint() const;
    void setHorizontal(bool horizontal);
    bool isHorizontal() const;

    QScrollBar *getNativeScrollBar() const { return mBar; }

    // The native value of the last "moved" passed on by any scroller; one
    // value shared by all of them (-1 at first).
    static int sLastVal;

private:
    // The visible width as a fraction of the value range.
    double visibleFraction() const;

    jovScrollerDelegate *mDelegate = nullptr;
    ScrollRange mRange{0.0f, 1.0f};
    QPointer<QScrollBar> mBar;
    std::unique_ptr<jovQtEventBroadcaster> mPressedBroadcaster;
    std::unique_ptr<jovQtEventBroadcaster> mMovedBroadcaster;
    std::unique_ptr<jovQtEventBroadcaster> mReleasedBroadcaster;
};

} // namespace jovTools
