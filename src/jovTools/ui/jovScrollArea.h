#pragma once
// A view that shows part of a larger viewable, its target, through a
// viewport, and moves the target with a horizontal scroller along its bottom
// and a vertical one along its right edge. The viewport is a plain child view
// and the target its child, so the viewport clips it; scrolling moves the
// target (its left and top are the negated scroller values).
//
// A scroller is shown only while the target is larger than the viewport in
// its direction (or, for the vertical one, when it is always shown); a
// scroller turned off gives its strip to the viewport.
//
// The description, besides the view's:
//   FillViewport   absent: true; present: true when it begins with T or t.
//                  A target smaller than the viewport grows to fill it.
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/ui/jovScroller.h"
#include "jovTools/ui/jovView.h"

#include <QScrollBar>

namespace jovTools {

class jovScrollArea : public jovView, public jovScrollerDelegate
{
public:
    // The area (not shown yet by itself), its two scrollers and its viewport;
    // then the element's configuration and the target (either may be null).
    jovScrollArea(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element, jovViewable *target);
    ~jovScrollArea() override;

    void configureWithXML(jovXMLElement *element) override;
    // The view's rectangle (normalised), then the layout.
    void setRect(jovRect rect) override;

    // The target goes into the viewport at its origin (grown to the
    // viewport with fill viewport); null changes nothing.
    void setTarget(jovViewable *target);
    jovViewable *getTarget() const { return mTarget; }
    // Places the scrollers and the viewport, then updates the scrollers.
    void layoutScrollArea();
    void enableXScroller(bool enable);
    void enableYScroller(bool enable);
    // Takes effect at the next updateScrollers.
    void setAlwaysShowVerticalScroller(bool show) { mAlwaysShowY = show; }
    virtual void setTransparentBackground(bool transparent);
    // Shows, hides, enables and sets the scrollers from the target's and
    // the viewport's sizes.
    void updateScrollers();
    // Each scroller's value (a fraction 0..1 with the flag), -1 for one
    // that is hidden.
    jovPosition getScrollerValues(bool fraction);
    void onXScrollMoved(int value);
    void onYScrollMoved(int value);

    void onScrollerMoved(jovScroller *scroller) override;
    void onScrollerPressed(jovScroller *scroller) override;
    void onScrollerReleased(jovScroller *scroller) override;
    // Lays the area out again; false.
    virtual bool onResized(QWidget *widget);
    void onResize() override;

    jovView *getViewport() const { return mViewport; }
    jovScroller *getXScroller() const { return mXScroller; }
    jovScroller *getYScroller() const { return mYScroller; }
    bool getFillViewport() const { return mFillViewport; }

private:
    jovView *mViewport = nullptr;
    jovScroller *mXScroller = nullptr;
    jovScroller *mYScroller = nullptr;
    bool mXEnabled = true;
    bool mYEnabled = true;
    bool mAlwaysShowX = false;
    bool mAlwaysShowY = false;
    jovViewable *mTarget = nullptr;
    bool mFillViewport = true;
    bool mLayingOut = false;
};

} // namespace jovTools
