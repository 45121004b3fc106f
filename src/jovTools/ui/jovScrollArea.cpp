/*
 * Scrolls a target by moving it inside a viewport. Size changes run through layoutScrollArea,
 * which places the two scrollers and the viewport and then has updateScrollers set the scrollers
 * from the target's rectangle. In the other direction a moved scroller calls onScrollerMoved,
 * which shifts the target by the scroller's value. Both directions use the target's own units, so
 * the scroller range has to run over the target's size.
 */
#include "jovTools/ui/jovScrollArea.h"

#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QWidget>

namespace jovTools {

using elementreading::firstChild;

jovScrollArea::jovScrollArea(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element, jovViewable *target)
    : jovView(parent, tool, false)
{
    addViewableType("jovScrollArea");
    // The scrollers and the viewport are made before the configuration and the target are applied:
    // configureWithXML copies the background to the viewport, and setTarget does nothing without
    // one.
    mXScroller = new jovScroller(this, nullptr, true);
    mYScroller = new jovScroller(this, nullptr, false);
    mXScroller->setDelegate(this);
    mYScroller->setDelegate(this);
    mViewport = new jovView(this, tool, true);
    jovScrollArea::configureWithXML(element);
    setTarget(target);
}

jovScrollArea::~jovScrollArea()
{
    // The target is not the area's: it only stops being scrolled.
    mTarget = nullptr;
    delete mXScroller;
    mXScroller = nullptr;
    delete mYScroller;
    mYScroller = nullptr;
    delete mViewport;
    mViewport = nullptr;
}

void jovScrollArea::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovView::configureWithXML(element);
    // A transparent area has a transparent viewport.
    if (getBackgroundRenderer() && mViewport && mViewport->getBackgroundRenderer()) {
        mViewport->getBackgroundRenderer()->opaque = getBackgroundRenderer()->opaque;
        mViewport->getBackgroundRenderer()->backgroundColor = getBackgroundRenderer()->backgroundColor;
    }
    if (jovXMLElement *fill = firstChild(element, "FillViewport"))
        mFillViewport = fill->getBoolValue(false);
    else
        mFillViewport = true;
}

void jovScrollArea::setRect(jovRect rect)
{
    rect.checkBounds();
    jovView::setRect(rect);
    layoutScrollArea();
}

void jovScrollArea::setTarget(jovViewable *target)
{
    if (!target || !mViewport)
        return;
    target->setViewableParent(mViewport);
    if (QWidget *widget = target->getWidget()) {
        if (widget->parentWidget() != mViewport)
            widget->setParent(mViewport);
        // QWidget::setParent hides a widget, so it has to be shown again.
        widget->show();
    }
    mTarget = target;

    jovRect rect = target->getRect();
    // The target only grows, each direction by itself: 100 x 400 in a viewport of 300 x 200
    // becomes 300 x 400.
    if (mFillViewport) {
        const jovRect viewport = mViewport->getClientRect();
        if (viewport.width() > rect.width())
            rect.maxPoint.x = rect.minPoint.x + viewport.width();
        if (viewport.height() > rect.height())
            rect.maxPoint.y = rect.minPoint.y + viewport.height();
        target->setRect(rect);
    }
    // Read back after the growth. moveTo is given the centre, which is (150, 200) for a target of
    // 300 x 400.
    rect = target->getRect();
    // Its top-left corner at the viewport's origin.
    target->moveTo(jovPosition(rect.width() / 2.0f, rect.height() / 2.0f), false);
    updateScrollers();
}

void jovScrollArea::layoutScrollArea()
{
    // A call that arrives while the parts are being placed returns here, so their setRect cannot
    // start a nested layout.
    if (mLayingOut || !mXScroller || !mYScroller || !mViewport)
        return;
    mLayingOut = true;
    const jovRect client = getClientRect();
    const float areaWidth = client.width();
    const float areaHeight = client.height();
    // The strip depends on whether the scroller is enabled, not on whether it is shown, so
    // updateScrollers can show or hide one without a new layout. With both hints at 15, an area of
    // 400 x 300 leaves the viewport 385 x 285.
    const float h = mXEnabled ? float(int(mXScroller->getSizeHint().y)) : 0.0f;
    const float w = mYEnabled ? float(int(mYScroller->getSizeHint().x)) : 0.0f;
    mXScroller->setRect(jovRect(0.0f, areaWidth - w, areaHeight - h, areaHeight));
    mYScroller->setRect(jovRect(areaWidth - w, areaWidth, 0.0f, areaHeight - h));
    mViewport->setRect(jovRect(0.0f, areaWidth - w, 0.0f, areaHeight - h));
    mLayingOut = false;
    updateScrollers();
}

void jovScrollArea::enableXScroller(bool enable)
{
    mXEnabled = enable;
    layoutScrollArea();
}

void jovScrollArea::enableYScroller(bool enable)
{
    mYEnabled = enable;
    layoutScrollArea();
}

void jovScrollArea::setTransparentBackground(bool transparent)
{
    setTransparent(transparent);
}

void jovScrollArea::updateScrollers()
{
    if (!mXScroller || !mYScroller || !mViewport)
        return;
    if (!mTarget) {
        mXScroller->showViewable(false);
        mYScroller->showViewable(false);
        return;
    }
    const jovRect target = mTarget->getRect();
    const jovRect viewport = mViewport->getClientRect();
    // Whole pixels are compared: a target of 300.6 in a viewport of 300.2 counts as fitting.
    const int tw = int(target.width());
    const int th = int(target.height());
    const int vw = int(viewport.width());
    const int vh = int(viewport.height());

    if (tw > vw || mAlwaysShowX) {
        mXScroller->setScrollEnabled(tw > vw);
        mXScroller->showViewable(true);
        if (tw > vw) {
            // The order matters: setScrollEnabled has opened the native range, and the value is
            // converted with the range and the page step set just before it. A target 500 wide
            // with its left edge at -100 gets the value 100.
            mXScroller->setScrollRange(ScrollRange(0.0f, float(tw)));
            mXScroller->setScrollPageStep(float(vw));
            mXScroller->setScrollValue(float(-int(target.minPoint.x)), false);
            mXScroller->showViewable(true);
        }
    } else {
        mXScroller->showViewable(false);
    }

    if (th > vh || mAlwaysShowY) {
        mYScroller->setScrollEnabled(th > vh);
        mYScroller->showViewable(true);
        if (th > vh) {
            // A target that starts below the viewport's top gives a negative value here, and
            // setScrollVisibleRange widens the range to hold it.
            const int top = -int(target.minPoint.y);
            mYScroller->setScrollRange(ScrollRange(0.0f, float(th)));
            mYScroller->setScrollVisibleRange(ScrollRange(float(top), float(top + vh)));
        }
    } else {
        mYScroller->showViewable(false);
    }
    updateViewable();
}

jovPosition jovScrollArea::getScrollerValues(bool fraction)
{
    auto valueOf = [fraction](jovScroller *scroller) {
        QWidget *bar = scroller ? scroller->getWidget() : nullptr;
        // isHidden asks about the bar itself, so a bar counts as present even while its parent is
        // not on screen yet.
        return bar && !bar->isHidden() ? scroller->getScrollValue(fraction) : -1.0f;
    };
    return jovPosition(valueOf(mXScroller), valueOf(mYScroller));
}

void jovScrollArea::onXScrollMoved(int value)
{
    if (!mTarget)
        return;
    jovRect rect = mTarget->getRect();
    const int width = int(rect.width());
    // Both edges move, which keeps the width: value 100 and width 500 give -100 to 400.
    rect.minPoint.x = float(-value);
    rect.maxPoint.x = float(width - value);
    mTarget->setRect(rect);
}

void jovScrollArea::onYScrollMoved(int value)
{
    if (!mTarget)
        return;
    jovRect rect = mTarget->getRect();
    const int height = int(rect.height());
    rect.minPoint.y = float(-value);
    rect.maxPoint.y = float(height - value);
    mTarget->setRect(rect);
}

void jovScrollArea::onScrollerMoved(jovScroller *scroller)
{
    if (!scroller)
        return;
    // Both scrollers share this delegate, so the pointer tells the direction. The value is cut to
    // whole pixels.
    if (scroller == mXScroller)
        onXScrollMoved(int(scroller->getScrollValue(false)));
    else if (scroller == mYScroller)
        onYScrollMoved(int(scroller->getScrollValue(false)));
}

void jovScrollArea::onScrollerPressed(jovScroller *) {}

void jovScrollArea::onScrollerReleased(jovScroller *) {}

bool jovScrollArea::onResized(QWidget *)
{
    layoutScrollArea();
    return false;
}

void jovScrollArea::onResize()
{
    onResized(this);
    jovView::onResize();
}

} // namespace jovTools
