#pragma once
// The lab graph on which the student plots data by hand. In the mouse mode
// "add_data_point" (or "add_data_point-<set>") a press on the plot adds a
// point to a point set, or sets the bar under the pointer; points are
// dragged, snapped to a grid, deleted (dragged out of the plot, or pressed
// with Shift in the add mode or in the mode "trash") and cleared. Every
// change is written into the data of the renderer that draws the set, so the
// graph's drawing and its data-holder value show the points placed.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/ui/graph/jovDataSetRenderer.h"
#include "jovTools/ui/jovSmartImage.h"
#include "ui/graph/Graph.h"

#include <map>
#include <vector>

namespace vornik {

class InteractiveGraph;

// A point marker: a circle of radius r, frame 0 in the point colour, frame 1
// (while active) in the active colour.
class DataPointSmartImage : public jovTools::jovSmartImage
{
public:
    DataPointSmartImage(InteractiveGraph *graph, const jovTools::jovString &setId, int radius,
                        const jovTools::jovColor &color, const jovTools::jovColor &activeColor);

    // Shift in the add mode, or the mode "trash", deletes the point;
    // otherwise it becomes the active point and is dragged.
    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    // Released outside the plot, the point is deleted.
    void onMouseUp(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    // Moves snapped; the set's renderer follows.
    void onMouseDrag(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;

    const jovTools::jovString &getSetId() const { return mSetId; }

private:
    InteractiveGraph *mGraph;
    jovTools::jovString mSetId;
};

struct InteractiveDataPointSet
{
    // Sorted by x after every update (scatter sets only).
    std::vector<DataPointSmartImage *> points;
    jovTools::jovColor pointColor{0.0f, 0.0f, 0.0f, 1.0f};
    jovTools::jovColor activeColor{0.8f, 0.0f, 0.0f, 1.0f};
    int pointRadius = 3;
    // Negative: no limit.
    int maxPoints = -1;
    // Owned by the graph as one of its renderers.
    jovTools::jovDataSetRenderer *renderer = nullptr;
};

class InteractiveGraph : public Graph
{
    Q_OBJECT

public:
    InteractiveGraph(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    // Every point is removed, then deleted.
    ~InteractiveGraph() override;

    // The lab graph's keys, then "DefaultRendererType", the point sets (one
    // per "InteractiveScatterGraphRenderer" or "InteractiveBarGraphRenderer",
    // each with its "Id"; one default set with the empty id without them),
    // "MaxPoints", "ActivePointColor", "SnapX", "SnapY", "ShowWarnings" and
    // "InteractiveClickRadius".
    void configureWithXML(jovTools::jovXMLElement *element) override;
    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseUp(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseDrag(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    // Points keep their data coordinates when the axes change.
    void setPlotBounds(jovTools::jovRect bounds) override;
    // "x,y,x,y,..." in graph units replaces the points of the default set.
    void setData(jovTools::jovString data) override;

    // A point (scatter set) or a bar value (bar set) at the client position,
    // in the set of exactly this id; false for an unknown or full set, or a
    // bar press outside the plot bounds.
    bool addDataPoint(jovTools::jovPosition p, const jovTools::jovString &setId);
    // Takes the marker out of its set and the view; kept until deleted.
    bool removeDataPoint(DataPointSmartImage *point);
    // False for an unknown id.
    bool clearDataPointSet(const jovTools::jovString &setId);
    // The renderer data of the set, or of every set for "all"; a redraw.
    void onDataPointsUpdated(const jovTools::jovString &setId);
    void setActiveDataPoint(DataPointSmartImage *point);
    DataPointSmartImage *getActiveDataPoint() const { return mActivePoint; }
    // The nearest point in graph units; negative limits mean none. Null
    // when a snap step is 0 or less.
    DataPointSmartImage *getClosestDataPoint(jovTools::jovPosition p, float maxDx, float maxDy);
    // The first set, in id order, whose id begins with the text; the text
    // becomes the set's id.
    InteractiveDataPointSet *getDataPointSetForId(jovTools::jovString &setId);
    jovTools::jovPosition snapClientPt(jovTools::jovPosition p);
    void deleteRemovedDataPoints();
    // The plot rectangle widened by the snap steps.
    bool insideSnapPlot(const jovTools::jovPosition &p);

    const std::map<jovTools::jovString, InteractiveDataPointSet> &getDataPointSets() const { return mSets; }
    float getSnapX() const { return mSnapX; }
    float getSnapY() const { return mSnapY; }
    float getClickRadius() const { return mClickRadius; }
    bool getShowWarnings() const { return mShowWarnings; }

private:
    InteractiveDataPointSet *exactSet(const jovTools::jovString &setId);
    jovTools::jovPosition toGraph(jovTools::jovPosition client);
    jovTools::jovPosition toClient(jovTools::jovPosition graphPoint);

    std::map<jovTools::jovString, InteractiveDataPointSet> mSets;
    DataPointSmartImage *mActivePoint = nullptr;
    std::vector<DataPointSmartImage *> mRemoved;
    int mMaxPoints = -1;
    float mSnapX = 0.01f;
    float mSnapY = 0.01f;
    float mClickRadius = 5.0f;
    bool mShowWarnings = false;
    jovTools::jovString mDefaultRendererType{"scatter"};
};

} // namespace vornik
