/*
 * Holds a list of renderers, maps between data values and client pixels, and tells the renderers
 * when to compute their plot values again. The visible range is stored in the two scrollers, so
 * zooming and scrolling change it there and then recalculate the renderers, which can read it back
 * through getPlotBounds. Configuration therefore makes the scrollers before applying bounds, and
 * does both before adding renderers. Steps and playback pass through the same list, after which
 * the merged data range can serve the separate rescale renderer. Drawing ends with a note placed
 * where the traced data leave room.
 */
#include "jovTools/ui/graph/jovGraph.h"

#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/graph/jovAxisRenderers.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/graph/jovDataSetRenderer.h"
#include "jovTools/ui/graph/jovFunctionRenderer.h"
#include "jovTools/ui/graph/jovGraphRenderer.h"
#include "jovTools/ui/graph/jovRescaleRenderer.h"
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"
#include "jovTools/ui/graph/jovVectorFieldRenderer.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace jovTools {

using elementreading::firstChild;

namespace {

// A point this far outside the range, as a share of it, still counts as inside.
constexpr float kGraphInsideSlack = 0.001f;
// The nearest click distance is reset to this before the renderers recalculate for a new click
// point.
constexpr float kGraphFarAway = 10000000.0f;

float graphChildFloat(const jovXMLElement *element, const char *name, float otherwise)
{
    const jovXMLElement *child = firstChild(element, name);
    return child ? float(child->getFloatValue(false)) : otherwise;
}

// A missing part becomes -1. For the logarithm base that means a linear axis, so giving only X
// makes only the x axis logarithmic.
jovPosition graphReadPair(const jovXMLElement *element)
{
    return jovPosition(graphChildFloat(element, "X", -1.0f), graphChildFloat(element, "Y", -1.0f));
}

// log_b(v), worked out in double and kept as a float.
float graphLogOf(float value, float base)
{
    // The ratio of two logarithms works for any usable base: 8 with base 2 gives 0.903 / 0.301 =
    // 3.
    return float(std::log10(double(value)) / std::log10(double(base)));
}

// A logarithmic axis needs a base other than 0 and 1 (negative: linear) and
// a visible range above 0; any other axis maps linearly.
bool graphIsLogAxis(float base, float minimum, float maximum)
{
    return base >= 0.0f && base != 0.0f && base != 1.0f && minimum > 0.0f && maximum > 0.0f;
}

// -1 below the range, +1 above it, 0 inside (with the slack).
int graphSideOf(float fraction)
{
    if (fraction < -kGraphInsideSlack)
        return -1;
    if (fraction > 1.0f + kGraphInsideSlack)
        return 1;
    return 0;
}

// The share of the span; a span of 0 puts its own value at 0 and others outside.
float graphShareOf(float offset, float span)
{
    if (span != 0.0f)
        return offset / span;
    if (offset == 0.0f)
        return 0.0f;
    // Both results lie well past the slack, so graphSideOf reports such a value as below or above.
    return offset < 0.0f ? -1.0f : 2.0f;
}

// The share of the visible range for a value on an axis, logarithmic or linear.
float graphAxisFraction(float value, float minimum, float maximum, float base)
{
    // With base 10 and a range of 1 to 100, the value 10 gives (1 - 0) / (2 - 0) = 0.5. A value of
    // 0 or less has no logarithm and takes the linear share instead, which is negative on a rising
    // range.
    if (graphIsLogAxis(base, minimum, maximum) && value > 0.0f) {
        const float low = graphLogOf(minimum, base);
        return graphShareOf(graphLogOf(value, base) - low, graphLogOf(maximum, base) - low);
    }
    return graphShareOf(value - minimum, maximum - minimum);
}

} // namespace

// ---------------------------------------------------------------------------
// borders and the info panel

jovBorders::jovBorders(jovXMLElement *element)
{
    // Without an element the members keep their default widths.
    if (!element)
        return;
    // In this form the rectangle's four numbers are border widths, not coordinates: its minimum x
    // is the width on the left and its maximum x the width on the right. The other form may leave
    // out sides, which then keep their values.
    if (firstChild(element, "MinX")) {
        const jovRect rect(element, false);
        left = rect.minPoint.x;
        right = rect.maxPoint.x;
        top = rect.minPoint.y;
        bottom = rect.maxPoint.y;
        return;
    }
    left = graphChildFloat(element, "Left", left);
    right = graphChildFloat(element, "Right", right);
    top = graphChildFloat(element, "Top", top);
    bottom = graphChildFloat(element, "Bottom", bottom);
}

void jovInfoPanel::showInfoPanel(jovPosition point, jovDataPacket &packet)
{
    // The panel is moved before the packet is examined; a refused packet leaves its visibility as
    // it was.
    setInfoPanelPosition(point);
    if (configureInfoPanel(packet))
        setInfoPanelVisible(true);
}

// ---------------------------------------------------------------------------
// construction and configuration

jovGraph::jovGraph(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element)
    : jovView(parent, tool, true), jovDataHolder(jovString(), jovString(), false)
{
    addViewableType("jovGraph");
    // The graph's own events reach only the listeners subscribed to it.
    setDefaultTarget(BROADCAST_SUBSCRIBERS);
    mPlaybackTimer.connectToListener(this, "PlaybackStepTimerExpired");
    // During construction a virtual call runs this class's version, so renderers that only a
    // derived createRenderer can make are not made by this call.
    jovGraph::configureWithXML(element);
    for (const char *option : {"Copy View", "Print", "Export Data to Clipboard", "Enlarged View"})
        addContextMenuOption(option, nullptr);
}

jovGraph::~jovGraph()
{
    // Stopped first, so no playback step runs while the members below are taken apart.
    mPlaybackTimer.stop();
    delete mRescaleRenderer;
    mRescaleRenderer = nullptr;
    delete mXScroller;
    mXScroller = nullptr;
    delete mYScroller;
    mYScroller = nullptr;
    mXmlCopy.reset();
    // This also broadcasts that the point is gone, so it belongs here in the body, where the base
    // classes are still whole.
    clearClickPoint();
    mClickOwner = nullptr;
    // Deletes no renderer: the list holds the same pointers that were handed to addRenderer.
    mRenderers.clear();
}

void jovGraph::configureWithXML(jovXMLElement *element)
{
    // A null element leaves a new graph without scrollers, which is why the geometry methods test
    // for them.
    if (!element)
        return;
    // The copy is needed later: configureScrollerRects reads the scroller offsets from it again at
    // each resize, when the caller's element may be gone.
    mXmlCopy.reset(element->cloneElement());
    jovView::configureWithXML(element);
    // The group's own id and switch; its members keep theirs.
    const jovXMLElement *idElement = firstChild(element, "RendererId");
    if (!idElement)
        idElement = firstChild(element, "Id");
    if (idElement && !idElement->getValue(false).IsEmpty())
        setRendererId(idElement->getValue(false));
    const jovXMLElement *enabled = firstChild(element, "Enabled");
    // Only a text starting with f, in either case, switches the graph off; "0" or "no" leaves it
    // on.
    jovViewRenderer::setEnabled(!enabled || enabled->getValue(false).ToLower().GetChar(0) != 'f');
    if (!getViewId().IsEmpty())
        registerDataHolder(getViewId(), jovString());

    if (jovXMLElement *borders = firstChild(element, "PlotBorders"))
        setPlotBorders(jovBorders(borders));

    // Configuring again replaces both scrollers. They have to exist before "PlotBounds" is
    // applied, since they store the visible range.
    delete mXScroller;
    delete mYScroller;
    mXScroller = new jovScroller(this, nullptr, true);
    mXScroller->setDelegate(this);
    mYScroller = new jovScroller(this, nullptr, false);
    mYScroller->setDelegate(this);
    configureScrollerRects();
    // These switches last for a graph without "PlotBounds"; with it, resetBounds decides the
    // visibility of both scrollers again.
    const jovXMLElement *showX = firstChild(element, "ShowXScroller");
    mXScroller->showViewable(showX && showX->getBoolValue(false));
    const jovXMLElement *showY = firstChild(element, "ShowYScroller");
    mYScroller->showViewable(showY && showY->getBoolValue(false));

    if (jovXMLElement *bounds = firstChild(element, "PlotBounds")) {
        // Kept apart from the scrollers' ranges, so that resetBounds can return to it after
        // zooming or scrolling.
        mConfiguredBounds = jovRect(bounds, true);
        resetBounds();
        recalculateAllGraphRenderers();
    }
    if (const jovXMLElement *scale = firstChild(element, "DisplayScale"))
        mDisplayScale = graphReadPair(scale);
    // Read before the renderers are made, because adding one computes its plot values at once and
    // those may depend on the base through getMapping.
    if (const jovXMLElement *base = firstChild(element, "LogScaleBase"))
        mLogBase = graphReadPair(base);

    // The order of this loop becomes the order of mRenderers, and so the order of steps, second
    // drawing and clipboard columns.
    for (jovXMLElement *child : element->getChildren(jovString("Renderer$"), false, true)) {
        const jovXMLElement *typeElement = firstChild(child, "Type");
        const jovString type = typeElement ? typeElement->getValue(false).ToLower() : jovString();
        // Null means either an unknown type or the rescale renderer, which has been stored
        // already; neither joins the list.
        jovGraphRenderer *renderer = makeRendererForType(type, child);
        if (!renderer)
            continue;
        addGraphRenderer(renderer);
        if (jovXMLElement *panel = firstChild(child, "InfoPanel"))
            renderer->setInfoPanel(createInfoPanel(panel));
    }
    // Also reset to 10 when the element does not name a speed.
    mStepsPerSecond = graphChildFloat(element, "PlaybackStepsPerSecond", 10.0f);
}

jovGraphRenderer *jovGraph::makeRendererForType(const jovString &type, jovXMLElement *element)
{
    if (type == "axes")
        return new jovAxisRenderer(this, element);
    if (type == "title")
        return new jovTitleRenderer(this, element);
    if (type == "axislabel") {
        // The text is kept as the graph's output label for that axis too; a later label for the
        // same axis replaces it.
        auto *label = new jovAxisLabelRenderer(this, element);
        (label->isXAxis() ? mXOutputLabel : mYOutputLabel) = label->getText();
        return label;
    }
    if (type == "tickmarks")
        return new jovTickMarkRenderer(this, element);
    if (type == "line")
        return new jovLineRenderer(this, element);
    if (type == "function")
        return new jovFunctionRenderer(this, element);
    if (type == "vectorfield")
        return new jovVectorFieldRenderer(this, element);
    if (type == "bar")
        return new jovBarRenderer(this, element);
    if (type == "bar-stat")
        return new jovStatBarGraphRenderer(this, element, getStatLoader());
    // Returning null keeps it out of mRenderers, so it is neither stepped nor counted in the data
    // range. It is drawn explicitly once the ranges have been calculated.
    if (type == "rescale") {
        // Kept apart from the drawing renderers.
        setRescaleRenderer(new jovRescaleRenderer(this, element));
        return nullptr;
    }
    // Action renderers perform through the application's action system: the
    // lab graph makes them ("action" reaches createRenderer).
    return createRenderer(type, element);
}

// The fallback makes nothing, and configureWithXML then passes over the element.
jovGraphRenderer *jovGraph::createRenderer(jovString, jovXMLElement *)
{
    return nullptr;
}

jovInfoPanel *jovGraph::createInfoPanel(jovXMLElement *)
{
    return nullptr;
}

// A "bar-stat" renderer receives this null unless a derived class supplies a loader.
jovStatLoader *jovGraph::getStatLoader()
{
    return nullptr;
}

void jovGraph::addGraphRenderer(jovGraphRenderer *renderer)
{
    if (!renderer)
        return;
    addRenderer(renderer);
    // A renderer added twice is listed once, so it does not get each step twice; its plot values
    // are computed again either way.
    if (std::find(mRenderers.begin(), mRenderers.end(), renderer) == mRenderers.end())
        mRenderers.push_back(renderer);
    renderer->recalculatePlotValues();
}

jovGraphRenderer *jovGraph::getRendererById(const jovString &id) const
{
    // The first match in list order wins; nothing here enforces distinct ids.
    for (jovGraphRenderer *renderer : mRenderers) {
        if (renderer->getRendererId() == id)
            return renderer;
    }
    return nullptr;
}

void jovGraph::recalculateAllGraphRenderers()
{
    // Works on a copy, because a renderer that adds another while recalculating would invalidate
    // the iteration over mRenderers. The added one is not visited here, but addGraphRenderer has
    // already computed its values.
    const std::vector<jovGraphRenderer *> renderers = mRenderers;
    for (jovGraphRenderer *renderer : renderers)
        renderer->recalculatePlotValues();
}

void jovGraph::setRescaleRenderer(jovGraphRenderer *renderer)
{
    // Setting the same renderer again must not delete it. Otherwise the graph owns the one it is
    // given, and null just removes the old one.
    if (renderer == mRescaleRenderer)
        return;
    delete mRescaleRenderer;
    mRescaleRenderer = renderer;
}

// ---------------------------------------------------------------------------
// geometry

jovRect jovGraph::getPlotRect()
{
    // A client from 0 to 400 with borders of 50 on the left and 10 on the right gives a plot from
    // 50 to 390.
    const jovRect client = getClientRect();
    return jovRect(client.minPoint.x + mBorders.left, client.maxPoint.x - mBorders.right,
                   client.minPoint.y + mBorders.top, client.maxPoint.y - mBorders.bottom);
}

void jovGraph::setPlotBorders(jovBorders borders)
{
    mBorders = borders;
    recalculateAllGraphRenderers();
}

void jovGraph::setPlotRect(jovRect rect)
{
    // The reverse of getPlotRect: the rectangle is stored as distances from the client's edges, so
    // after a resize the plot keeps its borders rather than its size.
    const jovRect client = getClientRect();
    mBorders = jovBorders(rect.minPoint.x - client.minPoint.x, client.maxPoint.x - rect.maxPoint.x,
                          rect.minPoint.y - client.minPoint.y, client.maxPoint.y - rect.maxPoint.y);
    recalculateAllGraphRenderers();
}

jovRect jovGraph::getPlotBounds() const
{
    // An axis without a scroller keeps the values of a default rectangle.
    jovRect bounds;
    if (mXScroller) {
        const ScrollRange x = mXScroller->getScrollVisibleRange();
        bounds.minPoint.x = x.minimum;
        bounds.maxPoint.x = x.maximum;
    }
    if (mYScroller) {
        const ScrollRange y = mYScroller->getScrollVisibleRange();
        bounds.minPoint.y = y.minimum;
        bounds.maxPoint.y = y.maximum;
    }
    return bounds;
}

jovRect jovGraph::getPlotBoundsLimits() const
{
    // The whole range that can be scrolled over, where getPlotBounds gives just the part in view.
    jovRect limits;
    if (mXScroller) {
        const ScrollRange x = mXScroller->getScrollRange();
        limits.minPoint.x = x.minimum;
        limits.maxPoint.x = x.maximum;
    }
    if (mYScroller) {
        const ScrollRange y = mYScroller->getScrollRange();
        limits.minPoint.y = y.minimum;
        limits.maxPoint.y = y.maximum;
    }
    return limits;
}

void jovGraph::setPlotBounds(jovRect bounds)
{
    if (mXScroller && mYScroller) {
        mXScroller->setScrollVisibleRange(ScrollRange(bounds.minPoint.x, bounds.maxPoint.x));
        // The x scroller appears only when there is something to scroll to: a range of 0 to 10
        // with 2 to 5 in view compares 10 with 3 and shows it. The visible range has to be set
        // before this comparison.
        mXScroller->showViewable(mXScroller->getScrollRange().width()
                                 > mXScroller->getScrollVisibleRange().width());
        mYScroller->setScrollVisibleRange(ScrollRange(bounds.minPoint.y, bounds.maxPoint.y));
        mYScroller->showViewable(false);
    }
    recalculateAllGraphRenderers();
    updateViewable();
}

void jovGraph::resetBounds()
{
    setPlotBounds(mConfiguredBounds);
    if (mXScroller && mYScroller) {
        // The scrollable range is replaced between two calls of setPlotBounds; the second applies
        // the visible range again with the new limits in place and makes the final decision on the
        // x scroller.
        mXScroller->setScrollRange(ScrollRange(mConfiguredBounds.minPoint.x, mConfiguredBounds.maxPoint.x));
        mYScroller->setScrollRange(ScrollRange(mConfiguredBounds.minPoint.y, mConfiguredBounds.maxPoint.y));
        mXScroller->showViewable(false);
        mYScroller->showViewable(false);
    }
    setPlotBounds(mConfiguredBounds);
}

void jovGraph::configureScrollerRects()
{
    // The offsets come from the stored element, so nothing is laid out before configuration.
    if (!mXmlCopy || !mXScroller || !mYScroller)
        return;
    const jovRect plot = getPlotRect();
    const jovRect client = getClientRect();
    // The x scroller's height serves as the thickness of both scrollers.
    const int thickness = int(mXScroller->getRect().height());

    float bottomEdge = client.maxPoint.y - 4.0f;
    if (const jovXMLElement *relative = firstChild(mXmlCopy.get(), "XScrollerRelativeOffset")) {
        // 0 puts the scroller right under the plot and 1 at the client's bottom edge. With the
        // client ending at 300, a border of 40 and a thickness of 12, 0 gives 300 - 28 = 272, so
        // its top lies at 260, where the plot ends; 1 gives 300.
        const float r = std::clamp(float(relative->getFloatValue(false)), 0.0f, 1.0f);
        bottomEdge = client.maxPoint.y - (1.0f - r) * (mBorders.bottom - float(thickness));
    } else if (const jovXMLElement *pixels = firstChild(mXmlCopy.get(), "XScrollerPixelOffset")) {
        // Pixels count downward from the place right under the plot; in the same example an offset
        // of 5 moves the bottom edge from 272 to 277.
        bottomEdge = client.maxPoint.y - (mBorders.bottom - float(thickness)) + float(pixels->getIntValue(false));
    }
    const int y = int(bottomEdge);
    mXScrollerRect = jovRect(plot.minPoint.x, plot.maxPoint.x, float(y - thickness), float(y));
    mXScroller->setRect(mXScrollerRect);

    float leftEdge = 4.0f;
    if (const jovXMLElement *relative = firstChild(mXmlCopy.get(), "YScrollerRelativeOffset")) {
        const float r = std::clamp(float(relative->getFloatValue(false)), 0.0f, 1.0f);
        // The mirror of the x case: 0 makes the scroller touch the plot's left side, 1 moves it to
        // the client's left edge.
        leftEdge = client.minPoint.x + (1.0f - r) * (mBorders.left - float(thickness));
    } else if (const jovXMLElement *pixels = firstChild(mXmlCopy.get(), "YScrollerPixelOffset")) {
        // Subtracted, so a larger offset moves the scroller to the left, away from the plot.
        leftEdge = client.minPoint.x + (mBorders.left - float(thickness)) - float(pixels->getIntValue(false));
    }
    const int x = int(leftEdge);
    mYScrollerRect = jovRect(float(x), float(x + thickness), plot.minPoint.y, plot.maxPoint.y);
    mYScroller->setRect(mYScrollerRect);
}

float jovGraph::getDisplayScale(GraphAxis axis) const
{
    return axis == GRAPH_X_AXIS ? mDisplayScale.x : mDisplayScale.y;
}

jovScroller *jovGraph::getScrollBar(GraphAxis axis) const
{
    return axis == GRAPH_X_AXIS ? mXScroller : mYScroller;
}

jovGraphMapping jovGraph::getMapping()
{
    // A snapshot for mapping many points without asking the scrollers each time. It goes stale as
    // soon as the bounds, borders, client rectangle or base change.
    jovGraphMapping mapping;
    mapping.bounds = getPlotBounds();
    mapping.plot = getPlotRect();
    mapping.logBase = mLogBase;
    return mapping;
}

bool jovGraphMapping::toClient(float x, float y, jovPosition &client, int *xFlag, int *yFlag) const
{
    // The client point is filled in for values outside the range as well, extrapolated past the
    // plot's edge, so a line can be continued toward it. The return value and the flags tell
    // whether it lies inside.
    const float fx = graphAxisFraction(x, bounds.minPoint.x, bounds.maxPoint.x, logBase.x);
    const float fy = graphAxisFraction(y, bounds.minPoint.y, bounds.maxPoint.y, logBase.y);
    const int xSide = graphSideOf(fx);
    // On the screen a value below the range lies below the plot.
    const int ySide = -graphSideOf(fy);
    // With a plot from 50 to 390, a fraction of 0.25 lands at 50 + 0.25 * 340 = 135. For y the
    // fraction is turned over, since screen y grows downward: in a plot from 20 to 220 it lands at
    // 20 + 200 * 0.75 = 170.
    client.x = plot.minPoint.x + fx * (plot.maxPoint.x - plot.minPoint.x);
    client.y = plot.minPoint.y + (plot.maxPoint.y - plot.minPoint.y) * (1.0f - fy);
    if (xFlag)
        *xFlag = xSide;
    if (yFlag)
        *yFlag = ySide;
    return xSide == 0 && ySide == 0;
}

bool jovGraph::getClientPointForGraphPoint(jovPosition &graphPoint, jovPosition &clientPoint, int *xFlag,
                                           int *yFlag)
{
    return getMapping().toClient(graphPoint.x, graphPoint.y, clientPoint, xFlag, yFlag);
}

bool jovGraph::getGraphPointForClientPoint(jovPosition &clientPoint, jovPosition &graphPoint, int *xFlag,
                                           int *yFlag)
{
    const jovRect bounds = getPlotBounds();
    const jovRect plot = getPlotRect();
    // Both shares are taken in pixels from the top left corner, so fy is 0 at the y maximum and
    // has to be turned over before it becomes a value.
    const float fx = graphShareOf(clientPoint.x - plot.minPoint.x, plot.maxPoint.x - plot.minPoint.x);
    const float fy = graphShareOf(clientPoint.y - plot.minPoint.y, plot.maxPoint.y - plot.minPoint.y);
    const int xSide = graphSideOf(fx);
    // Above the plot rectangle is above the y maximum.
    const int ySide = -graphSideOf(fy);
    // Interpolates between the logarithms on a logarithmic axis: with base 10 and a range of 1 to
    // 100, a share of 0.5 gives the exponent 1 and so the value 10. The power is taken as ten to
    // the exponent times log10 of the base, which covers other bases.
    auto valueAt = [](float share, float minimum, float maximum, float base) {
        if (!graphIsLogAxis(base, minimum, maximum))
            return minimum + share * (maximum - minimum);
        const float low = graphLogOf(minimum, base);
        const float high = graphLogOf(maximum, base);
        return float(std::pow(10.0, double(low + share * (high - low)) * std::log10(double(base))));
    };
    graphPoint.x = valueAt(fx, bounds.minPoint.x, bounds.maxPoint.x, mLogBase.x);
    graphPoint.y = valueAt(1.0f - fy, bounds.minPoint.y, bounds.maxPoint.y, mLogBase.y);
    if (xFlag)
        *xFlag = xSide;
    if (yFlag)
        *yFlag = ySide;
    return xSide == 0 && ySide == 0;
}

// ---------------------------------------------------------------------------
// data range

bool jovGraph::calcDataRange(GraphAxis axis)
{
    // Without renderers the earlier range and its flag stay as they are.
    if (mRenderers.empty())
        return false;
    // References pick the members of the chosen axis, so the loop below writes straight into the
    // stored range.
    bool &valid = axis == GRAPH_X_AXIS ? mXRangeValid : mYRangeValid;
    float &low = axis == GRAPH_X_AXIS ? mDataRange.minPoint.x : mDataRange.minPoint.y;
    float &high = axis == GRAPH_X_AXIS ? mDataRange.maxPoint.x : mDataRange.maxPoint.y;
    valid = false;
    for (jovGraphRenderer *renderer : mRenderers) {
        if (!renderer->isEnabled() || renderer->getExcludeFromRescale())
            continue;
        float minimum = 0.0f;
        float maximum = 0.0f;
        if (!renderer->getDataRange(axis, &minimum, &maximum))
            continue;
        // The first range replaces the stored one; merging with it would let old data or a 0 widen
        // the result. Ranges of 2 to 5 and -1 to 3 then give -1 to 5. If no renderer contributes,
        // the old numbers remain but are marked invalid.
        if (!valid) {
            low = minimum;
            high = maximum;
            valid = true;
        } else {
            low = std::min(low, minimum);
            high = std::max(high, maximum);
        }
    }
    return valid;
}

bool jovGraph::getDataRange(GraphAxis axis, float *minimum, float *maximum) const
{
    // The numbers are written even when the result is false, so a caller has to look at the result
    // before using them. Either pointer may be null.
    if (axis == GRAPH_X_AXIS) {
        if (minimum)
            *minimum = mDataRange.minPoint.x;
        if (maximum)
            *maximum = mDataRange.maxPoint.x;
        return mXRangeValid;
    }
    if (minimum)
        *minimum = mDataRange.minPoint.y;
    if (maximum)
        *maximum = mDataRange.maxPoint.y;
    return mYRangeValid;
}

void jovGraph::onDataSetRendererDataChanged()
{
    // Both ranges are brought up to date before the rescale renderer draws, since its drawing does
    // the rescaling.
    calcDataRange(GRAPH_X_AXIS);
    calcDataRange(GRAPH_Y_AXIS);
    if (mRescaleRenderer)
        mRescaleRenderer->draw();
    updateViewable();
}

// ---------------------------------------------------------------------------
// steps and playback

void jovGraph::onStep(int step)
{
    // A copy, so a renderer that changes the list during its step does not disturb the loop.
    const std::vector<jovGraphRenderer *> renderers = mRenderers;
    for (jovGraphRenderer *renderer : renderers)
        renderer->onStep(step);
    // The ranges are needed here only for rescaling, and only after the renderers have taken in
    // the step.
    if (mRescaleRenderer) {
        calcDataRange(GRAPH_X_AXIS);
        calcDataRange(GRAPH_Y_AXIS);
        // Its drawing rescales the x axis, then the y axis.
        mRescaleRenderer->draw();
    }
    updateViewable();
}

void jovGraph::playback(int step, bool play)
{
    // Stored for stopping too, so a call that stops playback also sets the step reached.
    mPlaybackStep = step;
    // The timer's period is 1000 divided by the speed: 10 steps a second give 100. A speed of 2000
    // would truncate to 0 and is raised to 1.
    if (play) {
        mPlaying = true;
        // A speed of 0 or less has no period: nothing is played.
        if (mStepsPerSecond > 0.0f)
            mPlaybackTimer.start(std::max(1, int(1000.0f / mStepsPerSecond)), false);
        else
            mPlaybackTimer.stop();
    } else {
        mPlaybackTimer.stop();
        mPlaying = false;
    }
}

void jovGraph::listen(ListenerEvent event, void *source)
{
    if (!event.isEvent("PlaybackStepTimerExpired")) {
        jovView::listen(event, source);
        return;
    }
    // With no renderers there is nothing left to play, so the timer does not go on running.
    if (mRenderers.empty()) {
        mPlaybackTimer.stop();
        return;
    }
    bool played = false;
    const std::vector<jovGraphRenderer *> renderers = mRenderers;
    for (jovGraphRenderer *renderer : renderers) {
        if (renderer->isRendererType(RENDERER_DATA_SET)) {
            // doPlayback stands before the "or" on purpose: with the operands swapped, the first
            // renderer that played would keep the later ones from being called.
            if (auto *dataSetRenderer = dynamic_cast<jovDataSetRenderer *>(renderer))
                played = dataSetRenderer->doPlayback(mPlaybackStep) || played;
        }
        // Action renderers get the same step, but do not keep playback going; that depends on the
        // data set renderers alone.
        if (renderer->isRendererType(RENDERER_ACTION))
            renderer->onStep(mPlaybackStep);
    }
    // The step advances only after a tick in which some data set renderer played, and the first
    // tick without one ends the timer.
    if (played)
        ++mPlaybackStep;
    else
        mPlaybackTimer.stop();
    updateViewable();
}

void jovGraph::setToneMuted(bool muted)
{
    if (mToneMuted == muted)
        return;
    // Set before the renderers are told, so one that asks the graph meets the new state.
    mToneMuted = muted;
    for (jovGraphRenderer *renderer : mRenderers) {
        if (auto *scatter = dynamic_cast<jovScatterGraphRenderer *>(renderer))
            scatter->followToneMute();
    }
}

// ---------------------------------------------------------------------------
// drawing and the mouse

void jovGraph::draw()
{
    jovView::draw();
    // The second pass needs a drawing tool; without one the note is left out as well.
    if (!getDrawTool())
        return;
    const std::vector<jovGraphRenderer *> renderers = mRenderers;
    for (jovGraphRenderer *renderer : renderers) {
        // A switched-off renderer keeps no read-out on the screen.
        if (renderer->getSecondDraw() && renderer->isEnabled())
            renderer->secondDraw();
    }
    // Drawn last, so the note lies over what the second pass has drawn.
    if (!mPlotNote.IsEmpty())
        drawPlotNote();
}

namespace {

// Pixels kept between the plot note and the data.
constexpr int kNoteClearance = 3;
// The step of the search for a clear place.
constexpr int kNoteStep = 4;

// Which pixels of an image are traced, summed so that any rectangle's count
// comes at once. The image shows the client from the origin on.
class TracedPixels
{
public:
    TracedPixels(const QImage &traced, const QPoint &origin)
        : mOrigin(origin), mWidth(traced.width()), mHeight(traced.height()),
          mSums(size_t((mWidth + 1) * (mHeight + 1)), 0)
    {
        // sum(x, y) is the number of traced pixels in the columns before x and the rows before y.
        // Row 0 and column 0 stay 0, so rectangles at the image's edge need no special case. Each
        // entry is the one above it plus the count so far in this row.
        for (int y = 0; y < mHeight; ++y) {
            // Reading the line as QRgb needs a format of 32 bits per pixel, which placePlotNote
            // chooses for its image.
            const auto *row = reinterpret_cast<const QRgb *>(traced.constScanLine(y));
            int inRow = 0;
            for (int x = 0; x < mWidth; ++x) {
                // Any alpha above 0 counts, so faint edge pixels are kept clear of as well.
                inRow += qAlpha(row[x]) ? 1 : 0;
                sum(x + 1, y + 1) = sum(x + 1, y) + inRow;
            }
        }
    }
    // No pixel of the rectangle (cut to the image) is traced.
    bool clear(const QRect &rect) const
    {
        // Moved from client to image coordinates first. Parts outside the image count as clear.
        const QRect r = rect.translated(-mOrigin).intersected(QRect(0, 0, mWidth, mHeight));
        if (r.isEmpty())
            return true;
        // QRect's right and bottom are the last pixels inside; adding 1 gives the open ends that
        // the sums need.
        const int x0 = r.left(), y0 = r.top(), x1 = r.right() + 1, y1 = r.bottom() + 1;
        // For columns 2 to 4 and rows 1 to 2 this is sum(5, 3) - sum(2, 3) - sum(5, 1) + sum(2,
        // 1); the last term puts back the corner that was subtracted twice.
        return sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0) == 0;
    }

private:
    // Rows are mWidth + 1 entries long because of the extra column of zeros.
    int &sum(int x, int y) { return mSums[size_t(y * (mWidth + 1) + x)]; }
    int sum(int x, int y) const { return mSums[size_t(y * (mWidth + 1) + x)]; }
    QPoint mOrigin;
    int mWidth;
    int mHeight;
    // Has to stay declared after the width and height: members are initialized in order of
    // declaration, and its size is computed from both.
    std::vector<int> mSums;
};

// The note broken into lines at its blanks, each within the room (a word
// wider than the room stands alone).
std::vector<jovString> noteLines(jovGraphicsTool *tool, const jovString &note, float room)
{
    std::vector<jovString> lines;
    jovString line;
    for (const QString &word : note.toQString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const jovString tried = line.IsEmpty() ? jovString(word) : line + " " + jovString(word);
        // The test for an empty line lets a word that is too wide start its own line instead of
        // pushing an empty one before it.
        if (!line.IsEmpty() && tool->getTextSize(tried, "small").x > room) {
            lines.push_back(line);
            line = jovString(word);
        } else {
            line = tried;
        }
    }
    // Pushed without a test, so the result has at least one line, even for a note of blanks.
    lines.push_back(line);
    return lines;
}

// The note broken one way, with the size its lines take.
struct NoteLayout
{
    NoteLayout(jovGraphicsTool *tool, std::vector<jovString> broken) : lines(std::move(broken))
    {
        float width = 0.0f;
        float height = 0.0f;
        for (const jovString &line : lines) {
            // Measured in the same "small" font that drawPlotNote uses; a different one there
            // would make the reserved rectangle wrong.
            const jovPosition lineSize = tool->getTextSize(line, "small");
            width = std::max(width, lineSize.x);
            height += lineSize.y;
        }
        // Rounded up, so the whole-pixel size covers the full text.
        size = QSize(int(std::ceil(width)), int(std::ceil(height)));
    }
    std::vector<jovString> lines;
    QSize size;
};

} // namespace

// Tries the corners with each layout, then a grid over the plot, and finally falls back to the
// space above it. The result has no lines when there is no note or no drawing tool.
jovGraph::PlotNotePlace jovGraph::placePlotNote()
{
    PlotNotePlace place;
    jovGraphicsTool *tool = getDrawTool();
    if (mPlotNote.IsEmpty() || !tool)
        return place;
    const jovRect plotRect = getPlotRect();
    const jovRect clientRect = getClientRect();
    const QRect plot(int(std::ceil(plotRect.minPoint.x)), int(std::ceil(plotRect.minPoint.y)),
                     int(plotRect.width()), int(plotRect.height()));
    // Inside the plot, off its edges (the axes).
    const QRect inner = plot.adjusted(4, 2, -4, -2);
    // The lower limit keeps a very narrow plot from giving no room, or a negative one, for
    // breaking the lines.
    const float room = std::max(float(inner.width()), 20.0f);

    // The ways of breaking the note: in the plot's width, then narrower,
    // each with more lines than the one before.
    std::vector<NoteLayout> layouts;
    // A room of 300 is tried at 300, 150, 100 and 75. A narrower try that gives no more lines than
    // the last layout kept is dropped.
    for (int parts = 1; parts <= 4; ++parts) {
        std::vector<jovString> lines = noteLines(tool, mPlotNote, room / float(parts));
        if (layouts.empty() || lines.size() > layouts.back().lines.size())
            layouts.emplace_back(tool, std::move(lines));
    }

    // What the renderers draw of the data, in the client's pixels: only
    // where a note and the room it keeps clear could lie.
    const QSize client(int(std::ceil(clientRect.maxPoint.x)), int(std::ceil(clientRect.maxPoint.y)));
    const QRect region = inner.adjusted(-kNoteClearance, -kNoteClearance, kNoteClearance, kNoteClearance)
                             .intersected(QRect(QPoint(0, 0), client));
    // At least one pixel each way: an empty region would give a null image, which a painter cannot
    // draw on.
    QImage traced(region.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    traced.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read. The shift lets the
        // renderers trace in client coordinates although the image covers just the region.
        QPainter painter(&traced);
        painter.translate(-region.topLeft());
        painter.setPen(QPen(Qt::white, 1.0));
        painter.setBrush(Qt::white);
        for (jovGraphRenderer *renderer : mRenderers) {
            if (renderer->isEnabled()) {
                // Saving and restoring keeps one renderer's pen, brush or transformation from
                // reaching the next.
                painter.save();
                renderer->traceData(painter);
                painter.restore();
            }
        }
    }
    const TracedPixels data(traced, region.topLeft());

    // The note itself must lie within the inner rectangle, and the data must also stay out of a
    // margin around it: a note of 40 by 12 needs 46 by 18 pixels without data.
    auto fits = [&](const QSize &size, const QPoint &at) {
        const QRect note(at, size);
        return inner.contains(note) && data.clear(note.adjusted(-kNoteClearance, -kNoteClearance, kNoteClearance,
                                                                kNoteClearance));
    };
    // Moves the lines out of the layout, so each caller returns right after it and does not use
    // the layout again.
    auto take = [&](NoteLayout &&layout, const QPoint &at) {
        place.rect = jovRect(jovPosition(float(at.x()), float(at.y())),
                             jovPosition(float(at.x() + layout.size.width()), float(at.y() + layout.size.height())));
        place.lines = std::move(layout.lines);
    };
    // A corner first, the top left before the others.
    for (NoteLayout &layout : layouts) {
        const QSize size = layout.size;
        // The 1 makes up for QRect's inclusive right edge: an inner rectangle from 0 to 99 and a
        // note 30 wide give 70, which fills pixels 70 to 99. A note too large gets a place that
        // fits then refuses.
        const int right = inner.right() + 1 - size.width();
        const int bottom = inner.bottom() + 1 - size.height();
        for (const QPoint &at : {inner.topLeft(), QPoint(right, inner.top()), QPoint(right, bottom),
                                 QPoint(inner.left(), bottom)}) {
            if (fits(size, at)) {
                take(std::move(layout), at);
                return place;
            }
        }
    }
    // Else the first clear place from the top.
    for (NoteLayout &layout : layouts) {
        const QSize size = layout.size;
        // One layout is tried over the whole grid before the next, so fewer lines are preferred to
        // a higher place.
        for (int y = inner.top(); y + size.height() <= inner.bottom() + 1; y += kNoteStep) {
            for (int x = inner.left(); x + size.width() <= inner.right() + 1; x += kNoteStep) {
                if (fits(size, QPoint(x, y))) {
                    take(std::move(layout), QPoint(x, y));
                    return place;
                }
            }
        }
    }
    // The data leave no clear place: just above the plot, in the client's
    // width, over what the border holds (from the client's top when the
    // border is lower than the note).
    NoteLayout above(tool, noteLines(tool, mPlotNote, std::max(clientRect.width() - 8.0f, 20.0f)));
    // Leaves one pixel between the note and the plot, unless the client's top stops it first.
    const int top = std::max(int(clientRect.minPoint.y), plot.top() - 1 - above.size.height());
    take(std::move(above), QPoint(int(clientRect.minPoint.x) + 4, top));
    // Tells drawPlotNote to put a background behind the text.
    place.clearOfData = false;
    return place;
}

void jovGraph::drawPlotNote()
{
    jovGraphicsTool *tool = getDrawTool();
    const PlotNotePlace place = placePlotNote();
    if (place.lines.empty())
        return;
    if (!place.clearOfData) {
        // The patch keeps the text readable over whatever was drawn there, and the tool's earlier
        // foreground is put back afterwards.
        const jovColor previous = tool->setForeground(jovColor(1.0f, 1.0f, 0.94f, 0.92f));
        const jovRect &r = place.rect;
        tool->fillRect(jovRect(r.minPoint.x - 3.0f, r.maxPoint.x + 3.0f, r.minPoint.y - 1.0f, r.maxPoint.y + 1.0f));
        tool->setForeground(previous);
    }
    const jovColor grey(0.35f, 0.35f, 0.35f, 1.0f);
    jovPosition at = place.rect.minPoint;
    for (const jovString &text : place.lines) {
        tool->drawText(text, at, "small", jovAlignLeft, jovAlignTop, false, &grey);
        // Advances by each line's own height, the same sum NoteLayout used for the rectangle.
        at.y += tool->getTextSize(text, "small").y;
    }
}

void jovGraph::setPlotNote(const jovString &note)
{
    // An unchanged note asks for no redraw, so setting it repeatedly costs little.
    if (note == mPlotNote)
        return;
    mPlotNote = note;
    updateViewable();
}

void jovGraph::setClickPoint(jovPosition point)
{
    if (mClickPoint)
        *mClickPoint = point;
    else
        mClickPoint = std::make_unique<jovPosition>(point);
}

void jovGraph::clearClickPoint()
{
    // Dropped before the broadcast, so listeners already find the graph without a point. The
    // broadcast goes out even if none was set.
    mClickPoint.reset();
    broadcast("clickpointcleared", "ALL_MODELS", ListenerEventArgs(), BROADCAST_DEFAULT_TARGET);
}

bool jovGraph::shouldHandleMouse(jovPosition &p)
{
    const jovRect client = getClientRect();
    // A client without width takes no mouse input, whatever the point.
    return client.width() > 0.0f && client.contains(p);
}

void jovGraph::onMouseDrag(jovPosition p, bool, bool, jovView *)
{
    // Dragging out of the plot clears the point rather than holding it at the edge.
    if (getPlotRect().contains(p))
        setClickPoint(p);
    else
        clearClickPoint();
    // Owner and distance are reset before the recalculation; otherwise results from the previous
    // position would still stand when the renderers look at the new point.
    mClickOwner = nullptr;
    mNearestClickDistance = kGraphFarAway;
    recalculateAllGraphRenderers();
    updateViewableNow();
}

void jovGraph::onMouseUp(jovPosition, bool, bool, jovView *)
{
    clearClickPoint();
    mClickOwner = nullptr;
    updateViewable();
}

void jovGraph::clearLinearFit()
{
    for (jovGraphRenderer *renderer : mRenderers) {
        if (!renderer->isRendererType(RENDERER_SCATTER))
            continue;
        if (auto *scatter = dynamic_cast<jovScatterGraphRenderer *>(renderer))
            scatter->clearLinearFit();
    }
    // The published values are blanked too, so whatever shows them does not keep the figures of
    // the removed fit.
    for (const char *holder :
         {"linear_fit_rval", "linear_fit_slope", "linear_fit_intercept", "linear_fit_samplesize", "linear_fit_label"})
        jovDataHolder::setDataHolderValue(holder, jovString(), jovString());
    updateViewable();
}

void jovGraph::onResize()
{
    jovView::onResize();
    // A resize can come before the scrollers exist. Their rectangles follow from the new client
    // size.
    if (mXScroller && mYScroller) {
        configureScrollerRects();
        recalculateAllGraphRenderers();
    }
    updateViewable();
}

// ---------------------------------------------------------------------------
// context menu and text exports

void jovGraph::onContextMenu(jovString option, jovViewable *source)
{
    hideContextButtons();
    // Handled completely here; other options go to the base view.
    if (option == "Export Data to Clipboard") {
        mMark.copy(getClipboardText());
        // The sound is an optional hook, so it is tested before it is called.
        if (extensions().playSound)
            extensions().playSound("Copy");
        return;
    }
    jovView::onContextMenu(option, source);
}

jovString jovGraph::getClipboardText()
{
    std::vector<std::vector<jovString>> columns;
    size_t rows = 0;
    for (jovGraphRenderer *renderer : mRenderers) {
        if (!renderer->isRendererType(RENDERER_DATA_SET))
            continue;
        if (auto *dataSetRenderer = dynamic_cast<jovDataSetRenderer *>(renderer)) {
            // Each data set renderer supplies one block of lines, and the longest block sets the
            // number of rows.
            columns.push_back(dataSetRenderer->getClipboardData());
            rows = std::max(rows, columns.back().size());
        }
    }
    QByteArray text;
    for (size_t row = 0; row < rows; ++row) {
        for (const std::vector<jovString> &lines : columns) {
            if (row < lines.size()) {
                text.append(lines[row].toByteArray());
                text.append('\t');
            } else {
                // Two blank cells stand in for a finished block, which keeps the blocks after it
                // in their columns when their lines hold two cells. With blocks of 3 and 1 lines,
                // the second is padded in rows 2 and 3.
                text.append(" \t \t");
            }
        }
        text.append('\r');
    }
    return jovString(text);
}

jovString jovGraph::getData()
{
    QByteArray text;
    for (jovGraphRenderer *renderer : mRenderers) {
        if (!renderer->isRendererType(RENDERER_DATA_SET))
            continue;
        auto *dataSetRenderer = dynamic_cast<jovDataSetRenderer *>(renderer);
        jovFloatDataSetGroup *collection = dataSetRenderer ? dataSetRenderer->getActiveDataSetCollection() : nullptr;
        if (!collection)
            continue;
        for (jovFloatDataSet *set : *collection) {
            for (jovFloatData *series : set->getAllFloatVectors()) {
                // The separator goes before a series instead of after it, so the text does not end
                // with a line break. Two series of two values give two lines with one comma each.
                if (!text.isEmpty())
                    text.append('\n');
                const std::vector<float> &values = series->getDataValues();
                for (size_t k = 0; k < values.size(); ++k) {
                    if (k > 0)
                        text.append(',');
                    text.append(jovSigFig(values[k], 6).toByteArray());
                }
            }
        }
    }
    return jovString(text);
}

// Given text is dropped; getData works in one direction only.
void jovGraph::setData(jovString) {}

// ---------------------------------------------------------------------------
// scrollers and the info panel

void jovGraph::onScrollerMoved(jovScroller *)
{
    // The scroller already holds its new visible range, which getPlotBounds hands to the renderers
    // during this call.
    recalculateAllGraphRenderers();
    updateViewableNow();
}

void jovGraph::onScrollerPressed(jovScroller *) {}

void jovGraph::onScrollerReleased(jovScroller *) {}

bool jovGraph::configureInfoPanel(jovDataPacket &packet)
{
    bool ok = false;
    const int index = packet.getIntData("dataIndex", &ok);
    // A packet without a usable index is refused, and showInfoPanel then does not show the panel.
    if (!ok || index == jovDataPacket::kBadInt)
        return false;
    const std::vector<jovViewRenderer *> renderers = getRenderers();
    for (jovViewRenderer *renderer : renderers) {
        if (!renderer->isRendererType(RENDERER_DATA_SET))
            continue;
        if (auto *dataSetRenderer = dynamic_cast<jovDataSetRenderer *>(renderer)) {
            // The index picks the collection to show, so it is set before the plot values are
            // computed from that collection.
            dataSetRenderer->setActiveDataSetCollectionIndex(index);
            dataSetRenderer->recalculatePlotValues();
        }
    }
    updateViewable();
    return true;
}

void jovGraph::setInfoPanelVisible(bool visible)
{
    showViewable(visible);
}

void jovGraph::setInfoPanelPosition(jovPosition &point)
{
    jovRect placement;
    // The point is cut to whole pixels, and the chosen rectangle comes back through placement.
    getSmartDragPlacement(int(point.x), int(point.y), placement, true, -1, -1, "rltb");
    setRect(placement);
}

} // namespace jovTools
