/*
 * Plots the active set's x and y series as dots, joined lines and optional fills, and adds a click
 * read-out, a linear fit, playback and a tone that follows y. Recalculation turns the series into
 * a list of entries in client pixels, each visible, hidden or an edge point where a line leaves
 * the plot; drawing, tracing and the read-out then work from that list alone. When only the tail
 * of the data is new, the earlier entries are kept. The fit is a separate renderer fed from here,
 * and the tone methods share flags that tell a requested tone from a sounding one.
 */
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"

#include "jovTools/calc/jovPolynomialFunction.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/graph/jovFunctionRenderer.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovMidiPlayer.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace jovTools {

using elementreading::firstChild;

namespace {

constexpr int kScatterMidiVelocity = 127;
constexpr int kScatterPitchBendCentre = 64;

// An empty result means that no such fill is drawn, which a default colour could not express.
std::optional<jovColor> scatterOptionalColor(const jovXMLElement *element, const char *name)
{
    jovColor color;
    if (jovColor::read(firstChild(element, name), &color))
        return color;
    return std::nullopt;
}

jovColor scatterColorOr(const jovXMLElement *element, const char *name, const jovColor &otherwise)
{
    jovColor color = otherwise;
    jovColor::read(firstChild(element, name), &color);
    return color;
}

int scatterIntOr(const jovXMLElement *element, const char *name, int otherwise)
{
    // The fallback stands in only for an absent element, so a written 0 counts: a point radius of
    // 0, for instance, turns the dots off.
    const jovXMLElement *child = firstChild(element, name);
    return child ? int(child->getIntValue(false)) : otherwise;
}

// Every "<tag>N]" replaced by the value with N significant figures, N read
// after the first occurrence of the tag.
void scatterReplaceFigureTags(jovString &text, const char *tag, float value)
{
    const int at = text.Find(jovString(tag));
    if (at < 0)
        return;
    const jovString rest = text.Sub(at + int(strlen(tag)));
    const jovString figuresText = rest.BeforeFirst(']');
    // Text that is not a number counts as 0 figures, but the replacement below still searches for
    // it as written, so the whole tag goes either way.
    const int figures = figuresText.IsNumber() ? int(figuresText.ToLong()) : 0;
    text.Replace(jovString(tag) + figuresText + "]", jovSigFig(value, figures));
}

// Two entries are joined unless one of them is hidden or both are edge points.
bool scatterEntriesJoined(JovGraphPointVisibility a, JovGraphPointVisibility b)
{
    // For the entries visible, edge, hidden, edge, visible this joins the first two and the last
    // two, so the line stops at the plot's border and starts again there.
    return (a == POINT_VISIBLE && b != POINT_HIDDEN) || (a != POINT_HIDDEN && b == POINT_VISIBLE);
}

QPoint scatterTruncatedPoint(const jovPosition &p)
{
    return QPoint(int(p.x), int(p.y));
}

} // namespace

jovScatterGraphRenderer::jovScatterGraphRenderer(jovGraph *graph, jovXMLElement *element)
    : jovDataSetRenderer(graph, nullptr), jovInfoBoxRenderer(nullptr), Listener(nullptr)
{
    // Needed for a null element, with which configureWithXML returns before it sets this colour.
    mLastPointColor = getColor();
    jovScatterGraphRenderer::configureWithXML(element);
    // Runs after the configuration and adds an empty set only when there is no collection yet.
    jovScatterGraphRenderer::initDataSets();
    addRendererType(RENDERER_SCATTER);
    for (const char *event : {"SimulationStarted", "SimulationStopped", "StartMidi", "StopMidi"})
        registerAsListener(event, "ALL_MODELS");
}

jovScatterGraphRenderer::~jovScatterGraphRenderer() = default;

void jovScatterGraphRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovDataSetRenderer::configureWithXML(element);
    jovInfoBoxRenderer::configureWithXML(element);

    // Unlike the instrument further down, most keys here fall back to their default when absent,
    // so configuring a second time drops earlier settings instead of keeping them.
    const jovXMLElement *connect = firstChild(element, "Scatter.ConnectPoints");
    mConnectPoints = !connect || connect->getBoolValue(false);
    const jovXMLElement *image = firstChild(element, "Scatter.PointImage");
    mPointImage = image ? image->getValue(false) : jovString();
    mPointRadius = scatterIntOr(element, "Scatter.PointRadius", 1);
    // Asked for after the base has been configured, so that the fallback is the colour then in
    // force.
    mLastPointColor = scatterColorOr(element, "Scatter.LastPointColor", getColor());
    mFitColor = scatterColorOr(element, "LinearFit.Color", jovColor(0.0f, 0.0f, 0.0f, 1.0f));
    mFitThickness = scatterIntOr(element, "LinearFit.Thickness", 1);
    const jovXMLElement *fitMin = firstChild(element, "LinearFit.MinX");
    // Left empty, the fit has no limit of its own on this side and makeLinearFit measures from the
    // plot's bounds.
    mFitMinX = fitMin ? std::optional<float>(float(fitMin->getFloatValue(false))) : std::nullopt;
    const jovXMLElement *fitMax = firstChild(element, "LinearFit.MaxX");
    mFitMaxX = fitMax ? std::optional<float>(float(fitMax->getFloatValue(false))) : std::nullopt;
    mGreaterThanColor = scatterOptionalColor(element, "GreaterThanColor");
    mLessThanColor = scatterOptionalColor(element, "LessThanColor");
    // Must be read before the instrument, as sendMidi addresses the program change to this
    // channel.
    mMidiChannel = scatterIntOr(element, "MidiChannel", 1);
    // A negative instrument silences the tone altogether: startMidi, stopMidi and adjustMidiTone
    // all return early then.
    if (const jovXMLElement *instrument = firstChild(element, "MidiInstrument")) {
        mMidiInstrument = int(instrument->getIntValue(false));
        sendMidi(kMidiProgramChange, mMidiInstrument, 0);
    }
    mMidiNote = scatterIntOr(element, "MidiNote", 64);
    mPlaybackColor = scatterColorOr(element, "PlaybackColor", jovColor(0.8f, 0.0f, 0.0f, 1.0f));
}

void jovScatterGraphRenderer::initDataSets()
{
    if (!getDataSetCollections().empty())
        return;
    auto *collection = new jovFloatDataSetGroup();
    addDataSetCollection(collection);
    auto *set = new jovFloatDataSet();
    set->getFloatVector(1, true);
    // A set that is refused still belongs to this method and has to be deleted here.
    if (!addDataSet(set, jovString()))
        delete set;
    setActiveDataSetCollectionIndex(0);
}

void jovScatterGraphRenderer::updateDataSets(int) {}

// ---------------------------------------------------------------------------
// plotting

jovPosition jovScatterGraphRenderer::getYBoundsIntercept(jovPosition p1, jovPosition p2, float edgeY)
{
    // A vertical segment has no finite slope; it meets the edge at its own x.
    if (p2.x == p1.x)
        return jovPosition(p1.x, edgeY);
    // A level segment never crosses the edge at a single point, so its middle is used, which also
    // avoids dividing by a zero slope.
    if (p2.y == p1.y)
        return jovPosition((p1.x + p2.x) / 2.0f, p1.y);
    // Solves y = m x + c for the edge. From (10, 50) to (20, -50) with the edge at 0, m is -10 and
    // c is 150, which gives (15, 0).
    const float m = (p2.y - p1.y) / (p2.x - p1.x);
    const float c = p2.y - p2.x * m;
    return jovPosition((edgeY - c) / m, edgeY);
}

namespace {

bool sameRect(const jovRect &a, const jovRect &b)
{
    return a.minPoint == b.minPoint && a.maxPoint == b.maxPoint;
}

} // namespace

// Rebuilds the entries from the active set, or only their tail when the cache shows that nothing
// but the end of the series can differ. Afterwards the tone and a shown fit are brought up to date
// with the new data.
void jovScatterGraphRenderer::recalculatePlotValues()
{
    jovGraph *graph = getGraph();
    if (!isEnabled() || !graph)
        return;
    // The old state is set aside and the cache marked invalid before the early return below, so a
    // run without a set leaves nothing for a later run to build on.
    const PlotCache previous = mPlotCache;
    mPlotCache.valid = false;

    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    jovFloatDataSet *set = collection && !collection->empty() ? collection->getActiveDataSet() : nullptr;
    if (!set) {
        mPlottedPoints.clear();
        mPointVisibility.clear();
        mFirstEntryOfPoint.clear();
        // No entry is left to refer to, and renderClickPoint draws nothing for a negative index.
        mNearestIndex = -1;
        mNearestDataIndex = -1;
        return;
    }
    jovFloatData *xSeries = set->getFloatVector(0, true);
    jovFloatData *ySeries = set->getFloatVector(1, true);
    const std::vector<float> &xs = xSeries->getDataValues();
    const std::vector<float> &ys = ySeries->getDataValues();
    const int n = int(xs.size());

    // Collects everything the entries depend on besides the values themselves: the mapping, the
    // value limits and the rewrite stamps of both series. Something new that influences
    // plotPointsFrom must be added here and to the comparison below, or stale entries would be
    // kept.
    PlotCache now;
    now.valid = true;
    const jovGraphMapping mapping = graph->getMapping();
    now.bounds = mapping.bounds;
    now.plot = mapping.plot;
    now.logBase = mapping.logBase;
    now.xMin = getXMin();
    now.xMax = getXMax();
    now.yMin = getYMin();
    now.yMax = getYMax();
    now.xStamp = xSeries->getRewriteStamp();
    now.yStamp = ySeries->getRewriteStamp();
    now.xCount = n;
    now.yCount = int(ys.size());
    const jovPosition *click = mTakesClickPoint ? graph->getClickPoint() : nullptr;

    // Points before the last one mapped with both values at hand are kept;
    // that one is mapped again, as a replaced last value changes it.
    int first = 0;
    // The counts are not compared, as a longer series with unchanged stamps is taken as the old
    // one with values appended.
    if (previous.valid && !click && sameRect(previous.bounds, now.bounds) && sameRect(previous.plot, now.plot)
        && previous.logBase == now.logBase && previous.xMin == now.xMin && previous.xMax == now.xMax
        && previous.yMin == now.yMin && previous.yMax == now.yMax && previous.xStamp == now.xStamp
        && previous.yStamp == now.yStamp) {
        // With 100 x and 99 y values before, this gives 98: points 98 and 99 are mapped again, the
        // latter because it was plotted with 0 for its missing y. The checks below fall back to a
        // full run when the series has become shorter.
        const int kept = std::min(previous.xCount, previous.yCount) - 1;
        if (kept > 0 && kept <= n && kept <= int(mFirstEntryOfPoint.size()))
            first = kept;
    }
    if (first > 0) {
        // The entry count from before this point was plotted, so the cut also removes an edge
        // entry inserted ahead of it. The last remaining entry is then the right one for the next
        // crossing test.
        const size_t entries = size_t(mFirstEntryOfPoint[size_t(first)]);
        mPlottedPoints.resize(entries);
        mPointVisibility.resize(entries);
        mFirstEntryOfPoint.resize(size_t(first));
    } else {
        mPlottedPoints.clear();
        mPointVisibility.clear();
        mFirstEntryOfPoint.clear();
        // A full run numbers the entries anew, so an index from before could name a different
        // point. A partial run leaves the kept entries in place and the indices with them.
        mNearestIndex = -1;
        mNearestDataIndex = -1;
    }
    plotPointsFrom(first, xs, ys);
    // A click point makes every point a candidate: not cached.
    mPlotCache = now;
    mPlotCache.valid = !click;

    const int lastStep = getLastStep();
    // Only a sounding note is bent, to the y value of the last step; a missing y counts as 0.
    if (n > 0 && mMidiPlaying && lastStep >= 0 && lastStep < n)
        adjustMidiTone(lastStep < int(ys.size()) ? ys[size_t(lastStep)] : 0.0f);
    // Fits again on every recalculation for as long as mFitShown holds, so the line follows the
    // data.
    if (mFitRenderer && mFitShown)
        makeLinearFit(true);
    graph->updateViewable();
}

// Appends the entries of the points from first onwards to those already there. The caller must
// have cut all three lists back to that point, since the first new point is checked against the
// last kept entry for a crossing.
void jovScatterGraphRenderer::plotPointsFrom(int first, const std::vector<float> &xs, const std::vector<float> &ys)
{
    jovGraph *graph = getGraph();
    const jovGraphMapping mapping = graph->getMapping();
    const float top = mapping.plot.minPoint.y;
    const float bottom = mapping.plot.maxPoint.y;
    const int n = int(xs.size());
    mPlottedPoints.reserve(size_t(n));
    mPointVisibility.reserve(size_t(n));
    mFirstEntryOfPoint.reserve(size_t(n));

    const std::optional<float> xMin = getXMin();
    const std::optional<float> xMax = getXMax();
    const std::optional<float> yMin = getYMin();
    const std::optional<float> yMax = getYMax();
    const jovPosition *click = mTakesClickPoint ? graph->getClickPoint() : nullptr;

    for (int i = first; i < n; ++i) {
        // Noted before a point can be skipped, so the list has one slot for each point and can be
        // indexed by series position. A skipped point shares its number with the one after it.
        mFirstEntryOfPoint.push_back(int(mPlottedPoints.size()));
        const float x = xs[size_t(i)];
        const float y = i < int(ys.size()) ? ys[size_t(i)] : 0.0f;
        // A point outside the value limits leaves no entry at all, so its neighbours become
        // adjacent and are joined directly.
        if ((xMin && *xMin > x) || (xMax && x > *xMax) || (yMin && *yMin > y) || (yMax && y > *yMax))
            continue;
        jovPosition mapped;
        int xSide = 0;
        int ySide = 0;
        mapping.toClient(x, y, mapped, &xSide, &ySide);
        // Points beside the plot are dropped as well, whereas those above or below stay as hidden
        // entries, because the crossing with the border is worked out from them.
        if (xSide != 0)
            continue;

        bool nearest = false;
        if (click) {
            const float distance = mapped.getDistanceTo(*click);
            // The distance is kept in the graph, so a renderer takes over the click only with a
            // strictly nearer point; on a tie the earlier owner stays.
            if (distance < graph->getNearestClickDistance()) {
                graph->setNearestClickDistance(distance);
                graph->setClickOwner(this);
                nearest = true;
            }
        }

        const JovGraphPointVisibility visibility = ySide != 0 ? POINT_HIDDEN : POINT_VISIBLE;
        if (!mPointVisibility.empty()) {
            const JovGraphPointVisibility last = mPointVisibility.back();
            if ((last == POINT_VISIBLE && visibility == POINT_HIDDEN)
                || (last == POINT_HIDDEN && visibility == POINT_VISIBLE)) {
                // This reference is last read while the argument of push_back is being built. It
                // must not be used after that call, which may move the vector's storage.
                const jovPosition &previous = mPlottedPoints.back();
                // Client y grows downwards. When the line comes back into view, the hidden point's
                // side follows from comparing heights: with a plot from 20 to 220, a hidden point
                // at (10, 260) and a visible one at (20, 200), the bottom is chosen and the edge
                // entry lands at about (16.7, 220).
                const bool atBottom = ySide == 1 || (visibility == POINT_VISIBLE && previous.y > mapped.y);
                mPlottedPoints.push_back(getYBoundsIntercept(previous, mapped, atBottom ? bottom : top));
                mPointVisibility.push_back(POINT_EDGE);
            }
        }
        // The read-out shows this point's own entry, not an edge point added
        // before it, and the info panel gets its index in the series.
        if (nearest) {
            mNearestIndex = int(mPlottedPoints.size());
            mNearestDataIndex = i;
        }
        mPlottedPoints.push_back(mapped);
        mPointVisibility.push_back(visibility);
    }
}

bool jovScatterGraphRenderer::getDataRange(GraphAxis axis, float *minimum, float *maximum)
{
    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    if (!collection || collection->empty())
        return false;
    jovFloatDataSet *set = collection->getActiveDataSet();
    jovFloatData *series = set ? set->getFloatVector(axis == GRAPH_X_AXIS ? 0 : 1, false) : nullptr;
    // A set without the series still reports a range, 0 to 0, and true; only a missing or empty
    // collection gives false.
    if (minimum)
        *minimum = series ? series->getMinValue() : 0.0f;
    if (maximum)
        *maximum = series ? series->getMaxValue() : 0.0f;
    return true;
}

// ---------------------------------------------------------------------------
// drawing

void jovScatterGraphRenderer::drawDot(jovGraphicsTool *tool, const jovPosition &point)
{
    // An image takes precedence over the radius, and without one a radius of 0 draws nothing.
    if (!mPointImage.IsEmpty())
        tool->drawImage(point, mPointImage, getGraph(), true, 0.0f);
    else if (mPointRadius > 0)
        tool->fillCircle(point, mPointRadius);
}

void jovScatterGraphRenderer::draw()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    if (!tool || !tool->isActive())
        return;
    tool->setForeground(getColor());
    tool->setThickness(float(getThickness()));
    // Fills need a polygon for each segment, laid down before that segment's line and dot. Without
    // fills the lines can be gathered into polylines and the dots stamped from one picture.
    if (mConnectPoints && (mLessThanColor || mGreaterThanColor))
        drawEntryByEntry(tool);
    else
        drawJoined(tool);
    // The read-out belongs to the one renderer that owns the click, and goes into the second
    // drawing pass.
    setSecondDraw(shown && getGraph()->getClickOwner() == this);
    // A negative start means that there is no playback line; doPlayback sets it so when there are
    // no data.
    if (mPlaybackLineStart.x >= 0.0f) {
        tool->setForeground(mPlaybackColor);
        tool->drawLine(mPlaybackLineStart, mPlaybackLineEnd);
    }
}

void jovScatterGraphRenderer::drawEntryByEntry(jovGraphicsTool *tool)
{
    const jovRect plot = getGraph()->getPlotRect();
    const float top = plot.minPoint.y;
    const float bottom = plot.maxPoint.y;
    // Hidden entries lie beyond the plot; clamping flattens their side of a fill onto the border.
    // With a plot from 20 to 220, a y of 260 becomes 220.
    auto clamp = [top, bottom](float y) { return std::clamp(y, top, bottom); };
    const size_t count = mPlottedPoints.size();
    for (size_t j = 0; j < count; ++j) {
        const jovPosition &p = mPlottedPoints[j];
        if (mConnectPoints && j + 1 < count) {
            const jovPosition &q = mPlottedPoints[j + 1];
            if (mLessThanColor) {
                const jovColor previous = tool->setForeground(*mLessThanColor);
                // Begins one pixel to the right of the entry, beside the column where the previous
                // segment's polygon ended.
                tool->drawPoly({jovPosition(p.x + 1.0f, clamp(p.y)), jovPosition(q.x, clamp(q.y)),
                                jovPosition(q.x, bottom - 1.0f), jovPosition(p.x + 1.0f, bottom - 1.0f)},
                               true);
                tool->setForeground(previous);
            }
            if (mGreaterThanColor) {
                const jovColor previous = tool->setForeground(*mGreaterThanColor);
                tool->drawPoly({jovPosition(p.x + 1.0f, clamp(p.y)), jovPosition(q.x, clamp(q.y)),
                                jovPosition(q.x, top), jovPosition(p.x + 1.0f, top)},
                               true);
                tool->setForeground(previous);
            }
            if (scatterEntriesJoined(mPointVisibility[j], mPointVisibility[j + 1])) {
                const int previous = tool->setThickness(float(getThickness()));
                tool->drawLine(p, q);
                tool->setThickness(float(previous));
            }
        }
        // Only the last entry gets this colour, and its dot shows only if that entry is visible.
        // The renderer's colour is set again after each dot, so the next line is not affected.
        if (j + 1 == count)
            tool->setForeground(mLastPointColor);
        if (mPointVisibility[j] == POINT_VISIBLE)
            drawDot(tool, p);
        tool->setForeground(getColor());
    }
}

void jovScatterGraphRenderer::drawJoined(jovGraphicsTool *tool)
{
    const size_t count = mPlottedPoints.size();
    // The end of this method uses count - 1, which would wrap around for an empty list.
    if (count == 0)
        return;
    QPainter *painter = tool->getPainter();
    if (mConnectPoints) {
        // Each run of joined segments is one polyline through the same
        // whole-pixel points the single lines would take.
        QPolygon run;
        auto flush = [&run, painter]() {
            if (run.size() >= 2)
                painter->drawPolyline(run);
            run.clear();
        };
        for (size_t j = 0; j + 1 < count; ++j) {
            // For visible, visible, edge, hidden, edge, visible, visible this builds two
            // polylines, entries 0 to 2 and 4 to 6. Each pair that is not joined ends the current
            // run.
            if (scatterEntriesJoined(mPointVisibility[j], mPointVisibility[j + 1])) {
                if (run.isEmpty())
                    run << scatterTruncatedPoint(mPlottedPoints[j]);
                run << scatterTruncatedPoint(mPlottedPoints[j + 1]);
            } else {
                flush();
            }
        }
        flush();
    }
    if (mPointImage.IsEmpty() && mPointRadius > 0) {
        // Every dot of the renderer's colour is the same picture: it is made
        // once and put down at each point, centred on the point's pixel.
        const int side = 2 * mPointRadius + 3;
        QImage dot(side, side, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::transparent);
        {
            QPainter dotPainter(&dot);
            const qreal centre = qreal(side) / 2.0;
            const qreal radius = qreal(mPointRadius);
            QPainterPath circle;
            circle.addEllipse(QRectF(centre - radius, centre - radius, 2.0 * radius, 2.0 * radius));
            // The colour is taken from the painter's brush without its alpha, so the dots come out
            // opaque.
            dotPainter.fillPath(circle, QColor(painter->brush().color().rgb()));
        }
        const int offset = side / 2;
        // Stops short of the last entry, whose dot is drawn at the end in its own colour.
        for (size_t j = 0; j + 1 < count; ++j) {
            if (mPointVisibility[j] != POINT_VISIBLE)
                continue;
            const jovPosition &p = mPlottedPoints[j];
            // Rounds down instead of cutting towards zero, which differs for negative coordinates:
            // -0.5 belongs to pixel -1, not 0.
            painter->drawImage(QPoint(int(std::floor(p.x)) - offset, int(std::floor(p.y)) - offset), dot);
        }
    } else {
        for (size_t j = 0; j + 1 < count; ++j) {
            if (mPointVisibility[j] == POINT_VISIBLE)
                drawDot(tool, mPlottedPoints[j]);
        }
    }
    tool->setForeground(mLastPointColor);
    if (mPointVisibility[count - 1] == POINT_VISIBLE)
        drawDot(tool, mPlottedPoints[count - 1]);
    tool->setForeground(getColor());
}

// Repeats the plotted shapes with the given painter: the fills, the joined lines, an ellipse for
// each visible dot and then the fit. It follows the same joining rule as draw() and has to change
// along with it.
void jovScatterGraphRenderer::traceData(QPainter &painter)
{
    const size_t count = mPlottedPoints.size();
    QPen pen = painter.pen();
    pen.setWidthF(std::max(1.0, qreal(getThickness())));
    painter.setPen(pen);
    const jovRect plot = getGraph()->getPlotRect();
    for (size_t j = 0; mConnectPoints && j + 1 < count; ++j) {
        const jovPosition &p = mPlottedPoints[j];
        const jovPosition &q = mPlottedPoints[j + 1];
        // A fill runs from the line to the plot's bottom or top.
        for (const bool below : {true, false}) {
            if (below ? !mLessThanColor : !mGreaterThanColor)
                continue;
            const float edge = below ? plot.maxPoint.y : plot.minPoint.y;
            painter.drawPolygon(QPolygonF(QVector<QPointF>{QPointF(p.x, p.y), QPointF(q.x, q.y), QPointF(q.x, edge),
                                                           QPointF(p.x, edge)}));
        }
        if (scatterEntriesJoined(mPointVisibility[j], mPointVisibility[j + 1]))
            painter.drawLine(QPointF(p.x, p.y), QPointF(q.x, q.y));
    }
    // Holds the full width and height of a dot, replaced by the image's size when there is one.
    // Half of it plus one pixel is the ellipse's radius, so a point radius of 4 is traced with 5.
    jovPosition dot(2.0f * float(mPointRadius), 2.0f * float(mPointRadius));
    if (!mPointImage.IsEmpty() && getRenderDrawTool())
        dot = getRenderDrawTool()->getImageSize(mPointImage);
    for (size_t j = 0; j < count; ++j) {
        if (mPointVisibility[j] == POINT_VISIBLE)
            painter.drawEllipse(QPointF(mPlottedPoints[j].x, mPlottedPoints[j].y), qreal(dot.x) / 2.0 + 1.0,
                                qreal(dot.y) / 2.0 + 1.0);
    }
    if (mFitRenderer && mFitRenderer->isEnabled())
        mFitRenderer->traceData(painter);
}

void jovScatterGraphRenderer::secondDraw()
{
    renderClickPoint(getRenderDrawTool());
}

void jovScatterGraphRenderer::renderClickPoint(jovGraphicsTool *tool)
{
    // The index may be left from an earlier click, so it is checked against the current list
    // before use.
    if (!tool || mNearestIndex < 0 || mNearestIndex >= int(mPlottedPoints.size()))
        return;
    jovGraph *graph = getGraph();
    jovPosition point = mPlottedPoints[size_t(mNearestIndex)];
    jovPosition data;
    // The values shown are mapped back from the entry's client position and not read from the
    // series.
    graph->getGraphPointForClientPoint(point, data, nullptr, nullptr);

    // A panel replaces the text box: it gets the index in the series, which differs from the entry
    // index once points were skipped or edge entries added, and only the dot is drawn here.
    if (jovInfoPanel *panel = getInfoPanel()) {
        jovDataPacket packet;
        packet.addData(mNearestDataIndex, "dataIndex");
        panel->showInfoPanel(point, packet);
        tool->setForeground(dotColor);
        tool->fillCircle(point, dotRadius);
        return;
    }

    const float xScale = graph->getDisplayScale(GRAPH_X_AXIS);
    const float yScale = graph->getDisplayScale(GRAPH_Y_AXIS);
    // A display scale of 0 or less leaves the value as it is.
    const float x = xScale > 0.0f ? data.x * xScale : data.x;
    const float y = yScale > 0.0f ? data.y * yScale : data.y;
    const jovString hidden("HIDE_LABEL");
    jovString text;
    if (!label.IsEmpty()) {
        if (label == hidden)
            return;
        text = label;
        // The bracketed tags must go first, since "X_VAL" is also the beginning of "X_VALUE[".
        // Replaced the other way round, "X_VALUE[3]" would turn into the number followed by
        // "UE[3]".
        scatterReplaceFigureTags(text, "X_VALUE[", x);
        scatterReplaceFigureTags(text, "Y_VALUE[", y);
        text.Replace("X_VAL", jovSigFig(x, xSigFigs));
        text.Replace("Y_VAL", jovSigFig(y, ySigFigs));
        text = jovDataHolder::replaceDataTagsWithData(text);
    } else {
        const bool showX = xLabel != hidden;
        const bool showY = yLabel != hidden;
        if (!showX && !showY)
            return;
        // With the default labels and four figures, 12.3456 and 7.891 give "x: 12.35, y: 7.891";
        // the comma appears only when both parts do.
        if (showX)
            text = xLabel + ": " + jovSigFig(x, xSigFigs);
        if (showY) {
            if (showX)
                text += ", ";
            text += yLabel + ": " + jovSigFig(y, ySigFigs);
        }
    }
    renderInfoBox(graph, point, text);
}

void jovScatterGraphRenderer::setEnabled(bool enabled)
{
    // The base comes first, so that isEnabled() already gives the new state; a sounding note would
    // otherwise outlast the disabled renderer.
    jovViewRenderer::setEnabled(enabled);
    if (!enabled)
        stopMidi();
    if (mFitRenderer)
        mFitRenderer->setEnabled(mFitShown);
}

// ---------------------------------------------------------------------------
// exports and playback

std::vector<jovString> jovScatterGraphRenderer::getClipboardData()
{
    std::vector<jovString> lines;
    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    if (!collection || collection->empty())
        return lines;
    lines.push_back(getXOutputLabel() + "\t" + getYOutputLabel());
    // Exports the collection's first set, whichever set is active. The x series decides the number
    // of rows, and a missing y series gives 0 in each.
    jovFloatDataSet *first = collection->front();
    jovFloatData *xSeries = first->getFloatVector(0, false);
    jovFloatData *ySeries = first->getFloatVector(1, false);
    const int n = xSeries ? xSeries->getCount() : 0;
    for (int i = 0; i < n; ++i) {
        const float y = ySeries ? ySeries->getValue(i) : 0.0f;
        lines.push_back(jovSigFig(xSeries->getValue(i), getXOutputSigFigs()) + "\t"
                        + jovSigFig(y, getYOutputSigFigs()));
    }
    return lines;
}

bool jovScatterGraphRenderer::doPlayback(int step)
{
    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    jovFloatDataSet *set = collection ? collection->getActiveDataSet() : nullptr;
    jovFloatData *xSeries = set ? set->getFloatVector(0, false) : nullptr;
    const int n = xSeries ? xSeries->getCount() : 0;
    // Without data the tone ends, and the negative start makes draw() leave out the playback line.
    if (!set || n <= 0) {
        stopMidi();
        mPlaybackLineStart = jovPosition(-1.0f, -1.0f);
        return false;
    }
    jovGraph *graph = getGraph();
    // A step beyond the data is pulled back to the last index, and the graph is told as well. This
    // comes before isPlaying() is asked, so the tone follows the graph's state after that call.
    if (step >= n) {
        step = n - 1;
        graph->playback(n - 1, false);
    }
    if (graph->isPlaying())
        startMidi();
    else
        stopMidi();
    // Steps count one ahead of the values, so step 1 reads the first value; step 0 is held at that
    // value too.
    const int index = std::max(0, step - 1);
    jovFloatData *ySeries = set->getFloatVector(1, false);
    jovPosition data(xSeries->getValue(index), ySeries ? ySeries->getValue(index) : 0.0f);
    adjustMidiTone(data.y);
    jovPosition client;
    graph->getClientPointForGraphPoint(data, client, nullptr, nullptr);
    const jovRect plot = graph->getPlotRect();
    mPlaybackLineStart = jovPosition(client.x, plot.minPoint.y);
    mPlaybackLineEnd = jovPosition(client.x, plot.maxPoint.y);
    return true;
}

void jovScatterGraphRenderer::listen(ListenerEvent event, void *)
{
    // Repeated start events do no harm, as startMidi returns while a note is sounding.
    if (event.isEvent("SimulationStarted") || event.isEvent("StartMidi"))
        startMidi();
    else if (event.isEvent("SimulationStopped") || event.isEvent("StopMidi"))
        stopMidi();
    else if (event.isEvent("SimulationLoaded"))
        clearDataSets(true);
}

// ---------------------------------------------------------------------------
// the linear fit

void jovScatterGraphRenderer::clearLinearFit()
{
    if (!mFitRenderer)
        return;
    // Lowering the flag keeps recalculatePlotValues from fitting again. The renderer itself stays
    // and is reused by the next makeLinearFit.
    mFitShown = false;
    mFitRenderer->setEnabled(false);
}

// Least-squares line through the first data set, shown by a function renderer that is created on
// first use. Fewer than two points leave an earlier fit as it was.
void jovScatterGraphRenderer::makeLinearFit(bool showStatistics)
{
    jovFloatDataSet *set = getDataSet(0, true);
    if (!set)
        return;
    jovFloatData *xSeries = set->getFloatVector(0, true);
    jovFloatData *ySeries = set->getFloatVector(1, true);
    const int n = xSeries->getCount();
    if (n < 2)
        return;
    jovGraph *graph = getGraph();
    if (!mFitRenderer) {
        mFitRenderer = jovFunctionRenderer::createPolyFunctionRenderer(graph);
        mFitRenderer->setRendererIdText(getRendererId() + "_linearfit");
        // Drawn by the graph's view; the graph's list (exports, playback,
        // click read-outs) leaves it out.
        graph->addRenderer(mFitRenderer);
    }
    // From here on each recalculation of the plot refits the line, until clearLinearFit lowers the
    // flag.
    mFitShown = true;
    mFitRenderer->setEnabled(true);
    if (mFitMinX)
        mFitRenderer->setIntervalMin(*mFitMinX);
    if (mFitMaxX)
        mFitRenderer->setIntervalMax(*mFitMaxX);
    mFitRenderer->setColor(mFitColor);
    mFitRenderer->setThickness(mFitThickness);
    mFitRenderer->setPointRadius(0);
    mFitRenderer->setConnectPoints(true);

    double sumX = 0.0, sumY = 0.0, sumXY = 0.0, sumXX = 0.0, sumYY = 0.0;
    for (int i = 0; i < n; ++i) {
        const float x = xSeries->getValue(i);
        const float y = ySeries->getValue(i);
        sumX += x;
        sumY += y;
        // Each product is cut to float before it enters the double sum, so the single terms carry
        // only float precision.
        sumXY += float(x * y);
        sumXX += float(x * x);
        sumYY += float(y * y);
    }
    // For (0, 1), (1, 3) and (2, 5), dx is 3 * 5 - 3 * 3 = 6, dy is 3 * 35 - 9 * 9 = 24 and p is 3
    // * 13 - 3 * 9 = 12. This gives slope 2, intercept 1 and an R2 of 144 / 144 = 1.
    const double dx = n * sumXX - sumX * sumX;
    const double dy = n * sumYY - sumY * sumY;
    // Both serve as divisors: dx vanishes when all x are equal, dy when all y are. A level row of
    // points therefore hides the fit instead of showing a flat line.
    if (std::fabs(dx) < 1e-7 || std::fabs(dy) < 1e-7) {
        clearLinearFit();
        graph->updateViewable();
        return;
    }
    const float p = float(n * sumXY - sumX * sumY);
    const float slope = float(p / dx);
    const float intercept = float((sumY - slope * sumX) / n);
    const float rSquared = float(double(p) * double(p) / (dy * dx));

    const jovString r2Text = jovSigFig(rSquared, 3);
    const jovString slopeText = jovSigFig(slope, 3);
    const jovString interceptText = jovSigFig(intercept, 3);
    // Publishes the texts rounded to three figures, while the drawn line uses the unrounded
    // values. Without statistics the label is set to an empty text, which replaces an earlier one.
    jovDataHolder::setDataHolderValue("linear_fit_rval", r2Text, jovString());
    jovDataHolder::setDataHolderValue("linear_fit_slope", slopeText, jovString());
    jovDataHolder::setDataHolderValue("linear_fit_intercept", interceptText, jovString());
    jovDataHolder::setDataHolderValue("linear_fit_samplesize", jovString::stringFromInt(n), jovString());
    jovDataHolder::setDataHolderValue(
        "linear_fit_label",
        showStatistics ? "R2: " + r2Text + "  s: " + slopeText + "  y0: " + interceptText : jovString(),
        jovString());

    const jovRect bounds = graph->getPlotBounds();
    const float low = mFitMinX ? *mFitMinX : bounds.minPoint.x;
    const float high = mFitMaxX ? *mFitMaxX : bounds.maxPoint.x;
    if (jovFunction *function = mFitRenderer->getFunction()) {
        if (jovValue *interval = function->getRoleValue("calc interval")) {
            // Five steps across the range are enough for a straight line; a range from 0 to 10
            // gives a step of 2.
            float step = (high - low) / 5.0f;
            interval->setValue(&step, "float");
        }
        // The coefficients start with the highest power, so the slope comes before the intercept.
        if (auto *polynomial = dynamic_cast<jovPolynomialFunction *>(function))
            polynomial->setCoefficients({slope, intercept});
    }
    // Has to follow the new step and coefficients, or the line would be plotted from the previous
    // fit.
    mFitRenderer->recalculatePlotValues();
    mFitRenderer->setEnabled(true);
    graph->updateViewable();
}

// ---------------------------------------------------------------------------
// the tone

void jovScatterGraphRenderer::sendMidi(int type, int data1, int data2)
{
    jovMidiPlayer::performMidiEvent(jovMidiEventType(type), data1, data2, -1, mMidiChannel);
}

void jovScatterGraphRenderer::startMidi()
{
    if (mMidiInstrument < 0 || mMidiPlaying || !isEnabled())
        return;
    // Notes the request before looking at the mute, so that followToneMute can start the note once
    // the graph is no longer muted.
    mMidiStarted = true;
    if (jovGraph *graph = getGraph(); graph && graph->isToneMuted())
        return;
    sendMidi(kMidiNoteOn, mMidiNote, kScatterMidiVelocity);
    mMidiPlaying = true;
}

void jovScatterGraphRenderer::stopMidi()
{
    // Withdraws the request even if no note sounds; otherwise a tone stopped while muted would
    // come back when the mute ends.
    mMidiStarted = false;
    if (mMidiInstrument < 0 || !mMidiPlaying)
        return;
    sendMidi(kMidiNoteOff, mMidiNote, kScatterMidiVelocity);
    mMidiPlaying = false;
}

void jovScatterGraphRenderer::followToneMute()
{
    jovGraph *graph = getGraph();
    const bool started = mMidiStarted;
    if (graph && graph->isToneMuted()) {
        stopMidi();
        // stopMidi has just cleared the request, so it is restored here: muting silences the note
        // but does not cancel it.
        mMidiStarted = started;
    } else if (started) {
        startMidi();
    }
}

void jovScatterGraphRenderer::adjustMidiTone(float y)
{
    if (mMidiInstrument < 0)
        return;
    const jovRect bounds = getGraph()->getPlotBounds();
    const float height = bounds.maxPoint.y - bounds.minPoint.y;
    int bend = kScatterPitchBendCentre;
    // A range of no height cannot be divided by and leaves the bend at its centre.
    if (height != 0.0f) {
        const float share = (y - bounds.minPoint.y) / height;
        // Spreads the visible y range over 0 to 127 with its middle at 64. For bounds 0 to 10, y 5
        // gives 64, 7.5 gives 96, and 10 would give 128 and is held at 127, as are values above
        // the plot.
        bend = int(std::clamp((share - 0.5f) * 128.0f + 64.0f, 0.0f, 127.0f));
    }
    sendMidi(kMidiPitchBend, 0, bend);
}

} // namespace jovTools
