// The landscape's geometry: which part of the shown site the view holds (the
// focus, the draw scale and the view rectangle worked out from both), the
// conversions between model and view coordinates, zooming through the draw
// scales, panning and resizing.
#include "ui/landscape/Landscape.h"

#include "model/core/ModelSite.h"
#include "ui/landscape/LandscapeSiteConfig.h"

#include <algorithm>

using jovTools::jovPosition;
using jovTools::jovRect;

namespace vornik {

// Maps the view rectangle linearly onto the widget and flips y, because model y grows upwards and
// view y downwards. With a 200 by 100 view showing x 0 to 50 and y 0 to 25, the model point (10,
// 20) lands at x = 200 * 10 / 50 = 40 and y = 100 * (1 - 20 / 25) = 20.
jovPosition Landscape::convertToClient(const jovPosition &modelPoint) const
{
    const float w = float(width());
    const float h = float(height());
    const float spanX = mViewRect.maxPoint.x - mViewRect.minPoint.x;
    const float spanY = mViewRect.maxPoint.y - mViewRect.minPoint.y;
    // Before a view rectangle has been worked out its span can be zero; the origin is returned
    // instead of dividing by it.
    if (spanX == 0.0f || spanY == 0.0f)
        return jovPosition(0.0f, 0.0f);
    return jovPosition(w * (modelPoint.x - mViewRect.minPoint.x) / spanX,
                       h * (1.0f - (modelPoint.y - mViewRect.minPoint.y) / spanY));
}

jovRect Landscape::convertToClient(const jovRect &modelRect) const
{
    // The flip gives the model's minimum corner the larger view y, so the two corners arrive here
    // with their y values in reverse order.
    return jovRect(convertToClient(modelRect.minPoint), convertToClient(modelRect.maxPoint), true);
}

// The inverse of convertToClient: in the same 200 by 100 view, (40, 20) gives x = 50 * 40 / 200 =
// 10 and y = 25 * (1 - 20 / 100) = 20. A view without area returns the lower left corner of the
// view rectangle.
jovPosition Landscape::convertToModel(const jovPosition &viewPoint) const
{
    const float w = float(width());
    const float h = float(height());
    if (w <= 0.0f || h <= 0.0f)
        return mViewRect.minPoint;
    return jovPosition(mViewRect.minPoint.x + (mViewRect.maxPoint.x - mViewRect.minPoint.x) * viewPoint.x / w,
                       mViewRect.minPoint.y + (mViewRect.maxPoint.y - mViewRect.minPoint.y) * (1.0f - viewPoint.y / h));
}

jovRect Landscape::convertToModel(const jovRect &viewRect) const
{
    return jovRect(convertToModel(viewRect.minPoint), convertToModel(viewRect.maxPoint), true);
}

// Returns model units per pixel for the current scale index and stores it in the configuration. 0
// means there is no configuration; callers treat anything not above 0 as "leave the view as it
// is".
float Landscape::calculateDrawScale()
{
    if (!mCurrentConfig)
        return 0.0f;
    DrawScale &entry = mDrawScales[mCurrentConfig->currentScaleIndex];
    entry.index = mCurrentConfig->currentScaleIndex;
    const jovRect bounds = getSiteBounds();
    const float w = float(width());
    const float h = float(height());
    const float bw = bounds.width();
    const float bh = bounds.height();
    // A view or a site without area keeps the scale worked out last.
    if (w <= 0.0f || h <= 0.0f || bw <= 0.0f || bh <= 0.0f)
        return mCurrentConfig->currentDrawScale;
    // A scale given in units per pixel is turned once into a visible share of the site, and -1
    // marks it as done. Scale 0.25 with a 200 by 100 view on a 100 by 100 site gives max(0.5,
    // 0.25) = 0.5.
    if (entry.scale > 0.0f) {
        entry.visibility = std::max(entry.scale * w / bw, entry.scale * h / bh);
        entry.scale = -1.0f;
    }
    // The smaller result keeps the visible share on both axes within the entry's value. Share 0.5
    // gives min(0.25, 0.5) = 0.25 for that view; widened to 400 pixels it gives 0.125, so a resize
    // changes the scale and not the share shown.
    const float s = std::min(entry.visibility * bw / w, entry.visibility * bh / h);
    mCurrentConfig->currentDrawScale = s;
    return s;
}

// Works out where the focus may lie so that the view does not reach past the site. A site from 0
// to 100 seen through 200 pixels at 0.25 has a half width of 25, so the focus may run from 25 to
// 75.
void Landscape::calculateFocusBounds()
{
    if (!mCurrentConfig)
        return;
    const float s = calculateDrawScale();
    if (s <= 0.0f)
        return;
    const jovRect bounds = getSiteBounds();
    const double halfW = double(width()) * double(s) / 2.0;
    const double halfH = double(height()) * double(s) / 2.0;
    float minX = float(double(bounds.minPoint.x) + halfW);
    float maxX = float(double(bounds.maxPoint.x) - halfW);
    // The view is wider than the site, so the limits have crossed; both become the middle. A half
    // width of 60 on 0 to 100 gives 60 and 40, hence 50 for both, which centres the site.
    if (minX > maxX)
        minX = maxX = (minX + maxX) / 2.0f;
    float minY = float(double(bounds.minPoint.y) + halfH);
    float maxY = float(double(bounds.maxPoint.y) - halfH);
    if (minY > maxY)
        minY = maxY = (minY + maxY) / 2.0f;
    mFocusBounds = jovRect(minX, maxX, minY, maxY);
}

// Needs mFocusBounds for the present scale and size, so calculateFocusBounds must run first after
// either has changed. Panning changes neither and calls this alone.
void Landscape::calculateView()
{
    if (!mCurrentConfig)
        return;
    const float s = calculateDrawScale();
    // Without area the previous view rectangle stays.
    if (s <= 0.0f || width() <= 0 || height() <= 0)
        return;
    // A reference: the clamped focus is written back to the configuration, so the next drag starts
    // from the position really shown.
    jovPosition &focus = mCurrentConfig->focus;
    focus.x = std::min(std::max(focus.x, mFocusBounds.minPoint.x), mFocusBounds.maxPoint.x);
    focus.y = std::min(std::max(focus.y, mFocusBounds.minPoint.y), mFocusBounds.maxPoint.y);
    const double halfW = double(width()) * double(s) / 2.0;
    const double halfH = double(height()) * double(s) / 2.0;
    mViewRect = jovRect(float(double(focus.x) - halfW), float(double(focus.x) + halfW), float(double(focus.y) - halfH),
                        float(double(focus.y) + halfH), true);
    createEnvLayerImage();
    // The edge mark goes away with each new view rectangle, whether from zooming, panning or
    // resizing.
    clearEdgePoints();
}

void Landscape::setDrawScale(char index, const jovPosition *point, Qt::AnchorPoint horizontal,
                             Qt::AnchorPoint vertical)
{
    // The index must pass allowsDrawScale before it is stored, because calculateDrawScale uses it
    // to look up mDrawScales. A refused index changes nothing.
    if (!mCurrentConfig || !mCurrentConfig->allowsDrawScale(index))
        return;
    mCurrentConfig->currentScaleIndex = index;
    if (point) {
        const float s = calculateDrawScale();
        const float halfW = float(width()) * s / 2.0f;
        const float halfH = float(height()) * s / 2.0f;
        jovPosition focus(point->x, point->y);
        // The point is to sit at the named edge, so the focus, which is the centre, moves half a
        // view away from it. With 200 pixels at 0.25, a left anchor at x 30 puts the focus at 55
        // and the view from 30 to 80.
        if (horizontal == Qt::AnchorLeft)
            focus.x += halfW;
        else if (horizontal == Qt::AnchorRight)
            focus.x -= halfW;
        // The signs are opposite to the horizontal ones in effect: the top edge has the larger
        // model y, so the centre lies below it.
        if (vertical == Qt::AnchorTop)
            focus.y -= halfH;
        else if (vertical == Qt::AnchorBottom)
            focus.y += halfH;
        mCurrentConfig->focus = focus;
    }
    // The order matters: the bounds depend on the new scale, the view clamps the focus to those
    // bounds, and the refreshes need the finished view rectangle.
    calculateFocusBounds();
    calculateView();
    refreshIndividuals();
    refreshEnvironmentSpatialObjects();
    redrawEnvLayerImage();
    updateViewable();
}

void Landscape::zoom(int step, const jovPosition *point, Qt::AnchorPoint horizontal, Qt::AnchorPoint vertical)
{
    if (!mCurrentConfig)
        return;
    // The step is added to the index, and setDrawScale ignores a sum that the configuration does
    // not allow, so zooming stops at the ends.
    setDrawScale(char(int(mCurrentConfig->currentScaleIndex) + step), point, horizontal, vertical);
}

jovPosition Landscape::getCurrentFocus() const
{
    return mCurrentConfig ? mCurrentConfig->focus : jovPosition(-1.0f, -1.0f);
}

int Landscape::getCurrentDrawScaleIndex() const
{
    return mCurrentConfig ? int(mCurrentConfig->currentScaleIndex) : 0;
}

void Landscape::setRect(jovRect rect)
{
    rect.checkBounds();
    jovView::setRect(rect);
}

void Landscape::onResize()
{
    jovView::onResize();
    if (!mCurrentConfig)
        return;
    // Scale and focus limits both depend on the widget's size, so they are worked out again before
    // the view and all that is placed in it.
    calculateFocusBounds();
    calculateView();
    redrawEnvLayerImage();
    refreshEnvironmentSpatialObjects();
    refreshIndividuals();
    updateViewable();
}

void Landscape::onStartClickDrag()
{
    resetClickDragCounters();
}

// Pans by a pixel step: the content follows the pointer, so the focus moves the other way. At
// scale 0.25 a step of 40 to the right lowers focus.x by 10; y has the opposite sign because of
// the flip.
void Landscape::onClickDrag(int, int, int dx, int dy)
{
    if (!mCurrentConfig)
        return;
    const float s = mCurrentConfig->currentDrawScale;
    const jovPosition candidate(mCurrentConfig->focus.x - float(dx) * s, mCurrentConfig->focus.y + float(dy) * s);
    // The axes are judged apart, so a view stopped at the left edge can still slide up and down. A
    // step that would leave the bounds is dropped for that axis, not shortened to fit.
    const bool takeX = candidate.x >= mFocusBounds.minPoint.x && candidate.x <= mFocusBounds.maxPoint.x;
    const bool takeY = candidate.y >= mFocusBounds.minPoint.y && candidate.y <= mFocusBounds.maxPoint.y;
    if (!takeX && !takeY)
        return;
    if (takeX)
        mCurrentConfig->focus.x = candidate.x;
    if (takeY)
        mCurrentConfig->focus.y = candidate.y;
    calculateView();
    refreshIndividuals();
    refreshEnvironmentSpatialObjects();
    updateViewable();
}

void Landscape::onEndClickDrag() {}

} // namespace vornik
