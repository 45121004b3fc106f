#pragma once
// A grid of arrows over a graph's plot: the x and y components of the arrow
// at a point come from two curve functions of that point's data
// coordinates (a phase-plane plot, for example). The grid may be limited to
// include regions and may leave out exclude regions, both in data
// coordinates. The arrows are computed again whenever either function's
// values change and whenever the graph recalculates its renderers; model
// steps do not touch them.
//
// The grid is kept as one collection of four data sets: x components, y
// components, and the x and y client positions of the arrow bases, with one
// series per grid column.

#include "jovTools/calc/jovFunctionResponder.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/graph/jovDataSetRenderer.h"

#include <vector>

namespace jovTools {

class jovFunction;

class jovVectorFieldRenderer : public jovDataSetRenderer, public jovFunctionResponder
{
public:
    // Configured from the element (may be null), then the first grid.
    jovVectorFieldRenderer(jovGraph *graph, jovXMLElement *element);
    // Deletes both functions.
    ~jovVectorFieldRenderer() override;

    // The data set renderer's keys, then "Function1", "Function2" (a missing
    // one is alerted), "ArrowAmplitude", "GridXPoints", "GridYPoints" and
    // every "IncludeRegion" and "ExcludeRegion". Nothing for null.
    void configureWithXML(jovXMLElement *element) override;
    // Rebuilds the grid (only with both functions and a positive step).
    void recalculatePlotValues() override;
    void draw() override;
    // The arrows.
    void traceData(QPainter &painter) override;
    void onStep(int) override {}
    void updateDataSets(int) override {}
    void initDataSets() override {}
    std::vector<jovString> getClipboardData() override { return {}; }
    bool doPlayback(int) override { return true; }
    void onFunctionValuesChanged(jovFunction *function) override;

    jovFunction *getFunction1() const { return mFunction1; }
    jovFunction *getFunction2() const { return mFunction2; }
    jovPosition getGridStep() const { return mGridStep; }
    jovPosition getGridStart() const { return mGridStart; }
    float getArrowScale() const { return mArrowScale; }
    float getArrowLength() const { return mArrowLength; }
    float getArrowAmplitude() const { return mArrowAmplitude; }
    const std::vector<jovRect> &getIncludeRegions() const { return mIncludeRegions; }
    const std::vector<jovRect> &getExcludeRegions() const { return mExcludeRegions; }

    // An arrow as it is drawn: its base and its tip in client pixels.
    struct Arrow
    {
        jovPosition base;
        jovPosition tip;
    };
    // Every arrow of the current grid, column by column.
    std::vector<Arrow> arrows();

private:
    // Arrows in a grid larger than this are not computed (a step far below
    // a pixel would otherwise make a huge grid).
    static constexpr int kMaxGridPoints = 1000000;

    int mGridXPoints = -1;
    int mGridYPoints = -1;
    jovFunction *mFunction1 = nullptr;
    jovFunction *mFunction2 = nullptr;
    jovPosition mGridStep{-1.0f, -1.0f};
    jovPosition mGridStart{-1.0f, -1.0f};
    float mArrowScale = 1e-7f;
    float mArrowAmplitude = 1.0f;
    float mArrowLength = 0.0f;
    std::vector<jovRect> mIncludeRegions;
    std::vector<jovRect> mExcludeRegions;
};

} // namespace jovTools
