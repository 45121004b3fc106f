/*
 * Lets the user place, drag and delete data points in a graph. A press in the add mode picks a
 * set, snaps the position and makes a marker, or sets a bar's value; later drags and the release
 * go to the active marker. For scatter sets the markers are the source of the data: the renderer's
 * vectors are rebuilt from them, so onDataPointsUpdated has to follow an addition or removal.
 * Markers hold view coordinates, while snap steps and data are in graph coordinates. Removal only
 * queues a marker for deletion, since it can run inside that marker's own mouse handler.
 */
#include "ui/graph/InteractiveGraph.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// The graph wants the mouse mode to start with this text, while a marker accepts it anywhere in
// the mode. A set id may follow after a dash, as in "add_data_point-prey".
const char *const kAddMode = "add_data_point";

// The nearest multiple of the step; a step of 0 or less leaves the value.
float snapped(float value, float step)
{
    if (step <= 0.0f)
        return value;
    // With a step of 0.5, 7.3 is 14.6 steps, which rounds to 15 and gives 7.5. Halves go away from
    // zero: -0.25 becomes -0.5.
    return float(std::round(double(value) / double(step)) * double(step));
}

QImage *circleImage(int radius, const jovColor &color)
{
    // A radius of 3 gives a 6 by 6 image; a radius of 0 still gives one pixel, because an image
    // with no size could not be painted on.
    const int side = std::max(1, 2 * radius);
    auto *image = new QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels, so without this fill the corners around the
    // circle would show random content.
    image->fill(Qt::transparent);
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor fill = QColor::fromRgbF(double(color.red), double(color.green), double(color.blue),
                                         double(color.alpha));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return image;
}

} // namespace

// ---------------------------------------------------------------------------
// the point marker

DataPointSmartImage::DataPointSmartImage(InteractiveGraph *graph, const jovString &setId, int radius,
                                         const jovColor &color, const jovColor &activeColor)
    : jovTools::jovSmartImage(graph, jovTools::jovSmartImage::getUniqueId(), false), mGraph(graph), mSetId(setId)
{
    // The order of the two images is fixed: setActiveDataPoint shows index 0 for a normal point
    // and index 1 for the active one.
    addImage(jovString(), jovString(), circleImage(radius, color));
    addImage(jovString(), jovString(), circleImage(radius, activeColor));
}

void DataPointSmartImage::onMouseDown(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    p = mGraph->snapClientPt(p);
    const jovString mode = jovTools::jovMouse::getFullMode();
    // In the add mode a press with shift deletes the point, and in the mode "trash" a press does
    // so without shift. Set id and graph are copied first, so the update after the removal does
    // not depend on the marker.
    if ((mode.Find(jovString(kAddMode)) >= 0 && shift) || mode == "trash") {
        const jovString setId = mSetId;
        InteractiveGraph *graph = mGraph;
        graph->removeDataPoint(this);
        graph->onDataPointsUpdated(setId);
        return;
    }
    // The graph forwards later drags and the release to its active point, so the press has to make
    // this marker the active one.
    mGraph->setActiveDataPoint(this);
    jovTools::jovSmartImage::onMouseDown(p, shift, control, view);
}

void DataPointSmartImage::onMouseDrag(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    // Snapping comes before the base class handles the drag, so it works with grid positions. The
    // data is rebuilt on each drag event, which lets the plot follow the marker before it is
    // released.
    p = mGraph->snapClientPt(p);
    jovTools::jovSmartImage::onMouseDrag(p, shift, control, view);
    mGraph->onDataPointsUpdated(mSetId);
}

void DataPointSmartImage::onMouseUp(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    p = mGraph->snapClientPt(p);
    jovTools::jovSmartImage::onMouseUp(p, shift, control, view);
    if (mGraph->insideSnapPlot(p))
        return;
    // Dropped outside the plot: the point goes (kept alive until the graph
    // deletes its removed points, as this runs inside the marker).
    InteractiveGraph *graph = mGraph;
    const jovString setId = mSetId;
    graph->removeDataPoint(this);
    setImageText(0, jovString());
    graph->setActiveDataPoint(nullptr);
    graph->onDataPointsUpdated(setId);
}

// ---------------------------------------------------------------------------
// the graph

InteractiveGraph::InteractiveGraph(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                   jovXMLElement *element)
    : Graph(parent, tool, nullptr)
{
    // Graph was built with a null element, so its configuration has not run yet; this call runs it
    // once, through the override, when the members of this class exist.
    InteractiveGraph::configureWithXML(element);
}

// removeDataPoint erases from the set's own vector, so the inner loop walks a copy; iterating the
// original would use invalid iterators. The markers are only queued there, and the last call
// deletes them along with those still queued from earlier removals.
InteractiveGraph::~InteractiveGraph()
{
    mActivePoint = nullptr;
    for (auto &entry : mSets) {
        for (DataPointSmartImage *point : std::vector<DataPointSmartImage *>(entry.second.points))
            removeDataPoint(point);
    }
    deleteRemovedDataPoints();
}

void InteractiveGraph::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    Graph::configureWithXML(element);
    using jovTools::elementreading::firstChild;
    if (const jovXMLElement *type = firstChild(element, "DefaultRendererType"))
        mDefaultRendererType = type->getValue(false);
    const std::vector<jovXMLElement *> rendererElements = element->getChildren(
        std::vector<jovString>{"InteractiveScatterGraphRenderer", "InteractiveBarGraphRenderer"});
    // Read before the renderers because it is the limit for each set that has no "MaxPoints" of
    // its own. A negative limit means no limit, and 0 allows no points.
    if (const jovXMLElement *limit = firstChild(element, "MaxPoints"))
        mMaxPoints = int(limit->getIntValue(false));
    jovColor activeColor(0.8f, 0.0f, 0.0f, 1.0f);
    jovColor::read(firstChild(element, "ActivePointColor"), &activeColor);

    for (jovXMLElement *rendererElement : rendererElements) {
        // The set id is required: an element without one makes no set.
        const jovXMLElement *idElement = firstChild(rendererElement, "Id");
        if (!idElement)
            continue;
        const bool bars = rendererElement->getName() == "InteractiveBarGraphRenderer";
        jovTools::jovDataSetRenderer *renderer = nullptr;
        if (bars)
            renderer = new jovTools::jovBarRenderer(this, rendererElement);
        else
            renderer = new jovTools::jovScatterGraphRenderer(this, rendererElement);
        renderer->addRendererType(jovTools::RENDERER_INTERACTIVE);
        InteractiveDataPointSet set;
        set.pointColor = renderer->getColor();
        set.pointRadius = renderer->getPointRadius();
        set.activeColor = activeColor;
        const jovXMLElement *setLimit = firstChild(rendererElement, "MaxPoints");
        set.maxPoints = setLimit ? int(setLimit->getIntValue(false)) : mMaxPoints;
        set.renderer = renderer;
        addGraphRenderer(renderer);
        // Ids are stored in lower case because the id taken from the mouse mode is lowered too;
        // exactSet compares without changing case, so its callers must pass the stored form.
        mSets[idElement->getValue(false).ToLower()] = set;
    }
    // Without renderer elements the graph gets a single set under the empty id, the one setData
    // fills. The default type counts as bars when it contains "bar" in any case, so "BarChart"
    // gives a bar renderer and other texts a scatter renderer.
    if (rendererElements.empty()) {
        jovTools::jovDataSetRenderer *renderer = nullptr;
        if (mDefaultRendererType.ToLower().Find(jovString("bar")) >= 0)
            renderer = new jovTools::jovBarRenderer(this, nullptr);
        else
            renderer = new jovTools::jovScatterGraphRenderer(this, nullptr);
        // The renderer's own dots get radius 1 and the markers radius 3, so a marker covers the
        // dot drawn at its value.
        renderer->setPointRadius(1);
        renderer->setColor(jovColor(0.0f, 0.0f, 0.0f, 1.0f));
        InteractiveDataPointSet set;
        set.pointColor = jovColor(0.0f, 0.0f, 0.0f, 1.0f);
        set.pointRadius = 3;
        set.activeColor = activeColor;
        set.maxPoints = mMaxPoints;
        set.renderer = renderer;
        addGraphRenderer(renderer);
        mSets[jovString()] = set;
    }
    if (const jovXMLElement *snap = firstChild(element, "SnapX"))
        mSnapX = float(snap->getFloatValue(false));
    if (const jovXMLElement *snap = firstChild(element, "SnapY"))
        mSnapY = float(snap->getFloatValue(false));
    // Only the first letter counts, in either case: "True" and "t" turn the warnings on, "yes" and
    // "1" turn them off. Without the element the setting stays as it was.
    if (const jovXMLElement *warnings = firstChild(element, "ShowWarnings"))
        mShowWarnings = warnings->getValue(false).ToLower().GetChar(0) == 't';
    if (const jovXMLElement *radius = firstChild(element, "InteractiveClickRadius"))
        mClickRadius = float(radius->getFloatValue(false));
}

jovPosition InteractiveGraph::toGraph(jovPosition client)
{
    jovPosition graphPoint;
    getGraphPointForClientPoint(client, graphPoint, nullptr, nullptr);
    return graphPoint;
}

jovPosition InteractiveGraph::toClient(jovPosition graphPoint)
{
    jovPosition client;
    getClientPointForGraphPoint(graphPoint, client, nullptr, nullptr);
    return client;
}

// The steps are in graph units, so the point is converted, rounded on each axis and converted
// back. An axis whose step is 0 or less is not rounded.
jovPosition InteractiveGraph::snapClientPt(jovPosition p)
{
    jovPosition graphPoint = toGraph(p);
    graphPoint.x = snapped(graphPoint.x, mSnapX);
    graphPoint.y = snapped(graphPoint.y, mSnapY);
    return toClient(graphPoint);
}

bool InteractiveGraph::insideSnapPlot(const jovPosition &p)
{
    const jovRect plot = getPlotRect();
    return p.x >= plot.minPoint.x - mSnapX && p.x <= plot.maxPoint.x + mSnapX && p.y >= plot.minPoint.y - mSnapY
           && p.y <= plot.maxPoint.y + mSnapY;
}

InteractiveDataPointSet *InteractiveGraph::exactSet(const jovString &setId)
{
    auto it = mSets.find(setId);
    return it == mSets.end() ? nullptr : &it->second;
}

// Matches by prefix and writes the full id back into the argument: "pre" finds a set "predators"
// and becomes "predators". An empty id takes the first set. Callers need the rewritten id, since
// addDataPoint and onDataPointsUpdated look for the exact one. With no match the result is null
// and the argument is unchanged.
InteractiveDataPointSet *InteractiveGraph::getDataPointSetForId(jovString &setId)
{
    for (auto &entry : mSets) {
        if (entry.first.Find(setId) == 0 || setId.IsEmpty()) {
            setId = entry.first;
            return &entry.second;
        }
    }
    return nullptr;
}

// Searches the markers of all sets, measuring in graph units. A negative maxDx or maxDy switches
// that limit off; otherwise the distance on that axis must be strictly below it. At equal
// distances the first one found wins. Unless both snap steps are positive there is no search and
// the result is null.
DataPointSmartImage *InteractiveGraph::getClosestDataPoint(jovPosition p, float maxDx, float maxDy)
{
    if (mSnapX <= 0.0f || mSnapY <= 0.0f || mSets.empty())
        return nullptr;
    const jovPosition target = toGraph(p);
    DataPointSmartImage *best = nullptr;
    float bestDistance = 0.0f;
    for (auto &entry : mSets) {
        for (DataPointSmartImage *point : entry.second.points) {
            const jovPosition at = toGraph(point->getPosition());
            const float dx = std::fabs(at.x - target.x);
            const float dy = std::fabs(at.y - target.y);
            if ((maxDx >= 0.0f && !(dx < maxDx)) || (maxDy >= 0.0f && !(dy < maxDy)))
                continue;
            const float distance = std::sqrt(dx * dx + dy * dy);
            if (!best || distance < bestDistance) {
                best = point;
                bestDistance = distance;
            }
        }
    }
    return best;
}

void InteractiveGraph::onMouseDown(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    const jovString mode = jovTools::jovMouse::getFullMode();
    if (mode.Find(jovString(kAddMode)) != 0) {
        Graph::onMouseDown(p, shift, control, view);
        return;
    }
    if (DataPointSmartImage *closest = getClosestDataPoint(p, -1.0f, -1.0f)) {
        // The nearest point was chosen in graph units, but the click radius is compared in view
        // coordinates. Both sides are cut to whole numbers, so with a radius of 5 a press 5.9 away
        // still hits.
        if (int(p.getDistanceTo(closest->getPosition())) <= int(mClickRadius)) {
            setActiveDataPoint(closest);
            return;
        }
    }
    jovString setId;
    // For "add_data_point-Prey" the rest is "-Prey" and the id becomes "prey". Without a dash the
    // id stays empty, which selects the first set.
    const jovString rest = mode.Sub(int(strlen(kAddMode)));
    const int dash = rest.Find(jovString("-"));
    if (dash >= 0)
        setId = rest.Sub(dash + 1).ToLower();
    InteractiveDataPointSet *set = getDataPointSetForId(setId);
    if (!set)
        return;
    jovPosition position = snapClientPt(p);
    // The bar is found from the coordinate along the bars, so only the value is snapped. With bars
    // 2 wide and a step of 5, a press at 7 would otherwise snap to 5 and land in bar 2, not bar 3.
    if (auto *bars = dynamic_cast<jovTools::jovBarRenderer *>(set->renderer)) {
        // Along the bars the press stays where it is.
        if (bars->isVertical())
            position.x = p.x;
        else
            position.y = p.y;
    }
    // After a successful addition only the basic view handling runs, so the press does not also
    // count as a press in the plot. A refused point falls back to the graph's normal handling.
    if (addDataPoint(position, setId)) {
        onDataPointsUpdated(setId);
        jovTools::jovView::onMouseDown(p, shift, control, view);
    } else {
        Graph::onMouseDown(p, shift, control, view);
    }
}

// A drag that began on a marker, or by adding one, moves that marker; bar sets have no markers, so
// their drags go to the graph.
void InteractiveGraph::onMouseDrag(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (mActivePoint)
        mActivePoint->onMouseDrag(p, shift, control, view);
    else
        Graph::onMouseDrag(p, shift, control, view);
}

// The marker's handler may remove the marker and clear mActivePoint, so the pointer is not used
// again after that call. The last line ends the drag in either case and gives a remaining marker
// its normal image back.
void InteractiveGraph::onMouseUp(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (mActivePoint) {
        mActivePoint->onMouseUp(p, shift, control, view);
        jovTools::jovView::onMouseUp(p, shift, control, view);
    } else {
        Graph::onMouseUp(p, shift, control, view);
    }
    setActiveDataPoint(nullptr);
}

// Takes a position in view coordinates and an exact set id. A scatter set gets a new marker, a bar
// set gets one value changed. The renderer's scatter data is not touched here, so the caller has
// to call onDataPointsUpdated afterwards; this lets setData add many points with one rebuild.
bool InteractiveGraph::addDataPoint(jovPosition p, const jovString &setId)
{
    InteractiveDataPointSet *set = exactSet(setId);
    if (!set) {
        if (mShowWarnings)
            jovTools::jovPrompt::alert("Error", jovString("Unable to add new data point to interactive data set: ")
                                                    + setId);
        return false;
    }
    jovTools::jovDataSetRenderer *renderer = set->renderer;
    if (renderer->isRendererType(jovTools::RENDERER_SCATTER)) {
        // Checked before the marker is made: with a limit of 3 and three points placed, the fourth
        // is refused and nothing has to be undone.
        if (set->maxPoints >= 0 && int(set->points.size()) >= set->maxPoints) {
            if (mShowWarnings)
                jovTools::jovPrompt::alert("Point Limit Exceeded", jovString("Number of data points limited to ")
                                                                       + jovString::stringFromInt(set->maxPoints));
            return false;
        }
        auto *marker = new DataPointSmartImage(this, setId, set->pointRadius, set->pointColor, set->activeColor);
        marker->setPosition(p, false, false, false);
        marker->textPlacement = jovTools::jovSmartImage::TextAbove;
        marker->dragMode = jovTools::jovSmartImage::DragFree;
        marker->deletable = false;
        set->points.push_back(marker);
        // Picked up as a press on it would: active and dragged from here. (A
        // press in the mode "trash" would delete it at once; a point added
        // through the data-holder value in that mode is kept.)
        setSmartImageIndex(marker, -1);
        setActiveDataPoint(marker);
        marker->startUserDrag(p);
        return true;
    }
    if (renderer->isRendererType(jovTools::RENDERER_BAR)) {
        auto *bars = dynamic_cast<jovTools::jovBarRenderer *>(renderer);
        const jovPosition at = toGraph(p);
        const jovRect bounds = getPlotBounds();
        if (!bars || at.x < bounds.minPoint.x || at.x > bounds.maxPoint.x || at.y < bounds.minPoint.y
            || at.y > bounds.maxPoint.y)
            return false;
        const int n = bars->getStackCount();
        if (n <= 0)
            return false;
        int index = 0;
        float value = 0.0f;
        // The plot is divided evenly among the bars: with bounds from 0 to 10 and 5 bars each is 2
        // wide, so a press at 7 gives 3.5 and changes index 3, counted from 0. The other
        // coordinate becomes the value.
        if (bars->isVertical()) {
            index = int((at.x - bounds.minPoint.x) / ((bounds.maxPoint.x - bounds.minPoint.x) / float(n)));
            value = at.y;
        } else {
            index = int((at.y - bounds.minPoint.y) / ((bounds.maxPoint.y - bounds.minPoint.y) / float(n)));
            value = at.x;
        }
        // The first bar set's values exist before the first press sets one.
        if (jovTools::jovFloatDataSet *data = bars->getDataSet(0, true))
            data->getFloatVector(0, true);
        return bars->setBarValue(value, index, 0);
    }
    return true;
}

// Takes the marker out of its set and out of the view and queues it for deletion. The object stays
// valid until deleteRemovedDataPoints, which the marker's own handlers rely on. A second call for
// the same marker returns false, so it is not queued twice.
bool InteractiveGraph::removeDataPoint(DataPointSmartImage *point)
{
    if (!point)
        return false;
    InteractiveDataPointSet *set = exactSet(point->getSetId());
    if (!set)
        return false;
    auto it = std::find(set->points.begin(), set->points.end(), point);
    if (it == set->points.end())
        return false;
    set->points.erase(it);
    removeSmartImage(point);
    mRemoved.push_back(point);
    if (mActivePoint == point)
        mActivePoint = nullptr;
    return true;
}

// Must not be reached from a marker's own mouse handler, as the marker would be deleted while its
// code still runs. The queue is emptied by the swap before the first delete, so mRemoved holds no
// dangling pointers meanwhile.
void InteractiveGraph::deleteRemovedDataPoints()
{
    std::vector<DataPointSmartImage *> removed;
    removed.swap(mRemoved);
    for (DataPointSmartImage *point : removed)
        delete point;
}

bool InteractiveGraph::clearDataPointSet(const jovString &setId)
{
    InteractiveDataPointSet *set = exactSet(setId);
    if (!set)
        return false;
    // A copy again, as each removal shortens the set's vector.
    for (DataPointSmartImage *point : std::vector<DataPointSmartImage *>(set->points))
        removeDataPoint(point);
    deleteRemovedDataPoints();
    onDataPointsUpdated("all");
    return true;
}

// Rebuilds the data of the set with exactly this id, or of every set for "all". Bar sets hold
// their values in the renderer, so for them only the plot values are recalculated.
void InteractiveGraph::onDataPointsUpdated(const jovString &setId)
{
    const bool all = setId == "all";
    for (auto &entry : mSets) {
        if (!all && !(entry.first == setId))
            continue;
        InteractiveDataPointSet &set = entry.second;
        if (set.renderer->isRendererType(jovTools::RENDERER_SCATTER)) {
            jovTools::jovFloatDataSet *data = set.renderer->getDataSet(0, true);
            if (data) {
                jovTools::jovFloatData *xs = data->getFloatVector(0, true);
                jovTools::jovFloatData *ys = data->getFloatVector(1, true);
                xs->clearData();
                ys->clearData();
                // The markers themselves are reordered by horizontal position, so the values are
                // handed over from left to right even when one was dragged past another. The
                // stable sort keeps points with equal x in their previous order.
                std::stable_sort(set.points.begin(), set.points.end(),
                                 [](DataPointSmartImage *a, DataPointSmartImage *b) {
                                     return a->getPosition().x < b->getPosition().x;
                                 });
                for (DataPointSmartImage *point : set.points) {
                    const jovPosition at = point->getPosition();
                    // While a marker is dragged beyond the plot its value is left out of the data,
                    // though the marker stays in the set until it is released.
                    if (!insideSnapPlot(at))
                        continue;
                    const jovPosition value = toGraph(at);
                    xs->addDataValue(value.x, 0.0f);
                    ys->addDataValue(value.y, 0.0f);
                }
            }
        }
        set.renderer->recalculatePlotValues();
    }
    updateViewable();
}

// At most one point is active. The old one gets its normal image back before the new one is
// highlighted; null only clears. Passing the point that is already active leaves it highlighted.
void InteractiveGraph::setActiveDataPoint(DataPointSmartImage *point)
{
    if (mActivePoint)
        mActivePoint->advanceImageToIndex(0, false);
    mActivePoint = point;
    if (mActivePoint)
        mActivePoint->advanceImageToIndex(1, false);
}

// Markers store view positions, which would stand for other values under new bounds. Their graph
// values are therefore taken before the change and turned back into positions after it: a point at
// 5 moves from the middle of a 0 to 10 axis to a quarter of a 0 to 20 axis.
void InteractiveGraph::setPlotBounds(jovRect bounds)
{
    std::vector<std::pair<DataPointSmartImage *, jovPosition>> kept;
    for (auto &entry : mSets) {
        for (DataPointSmartImage *point : entry.second.points)
            kept.emplace_back(point, toGraph(point->getPosition()));
    }
    Graph::setPlotBounds(bounds);
    for (auto &point : kept)
        point.first->setPosition(toClient(point.second), false, false, false);
    updateViewable();
}

// Replaces the points of the set with the empty id by a comma-separated list of x and y in turn.
// Values are placed as given, without snapping. The data is rebuilt once, after the last point.
void InteractiveGraph::setData(jovString data)
{
    std::vector<float> numbers;
    for (const QByteArray &word : data.toByteArray().split(','))
        numbers.push_back(float(jovString(word.trimmed()).ToDouble()));
    // Splitting an empty text still yields one empty word, which would otherwise become a number
    // and so a point; an empty text is meant to leave the set empty.
    if (data.IsEmpty())
        numbers.clear();
    clearDataPointSet(jovString());
    for (size_t i = 0; i < numbers.size(); i += 2) {
        // A missing last y counts as 0: "1,2,3" gives the points (1, 2) and (3, 0).
        const jovPosition value(numbers[i], i + 1 < numbers.size() ? numbers[i + 1] : 0.0f);
        addDataPoint(toClient(value), jovString());
    }
    onDataPointsUpdated(jovString());
}

} // namespace vornik
