#pragma once
// Draws the curve of a curve function by sampling it along x and plotting
// the samples as a scatter renderer's connected points (or point images).
// The curve follows the plot's visible x range unless an interval is given,
// and is sampled again whenever the function's values change. The scatter
// renderer's linear fit draws its line with one of these holding a
// polynomial. A function curve does not widen the graph's data range unless
// its "ExcludeFromRescale" says so.

#include "jovTools/calc/jovFunctionResponder.h"
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"

#include <optional>

namespace jovTools {

class jovFunction;

class jovFunctionRenderer : public jovScatterGraphRenderer, public jovFunctionResponder
{
public:
    // Without a function; configured from the element (may be null) and
    // recalculated when one is given.
    jovFunctionRenderer(jovGraph *graph, jovXMLElement *element);
    // Deletes the function it holds.
    ~jovFunctionRenderer() override;

    // A renderer holding a new polynomial, made without XML; its owner sets
    // the coefficients and recalculates it.
    static jovFunctionRenderer *createPolyFunctionRenderer(jovGraph *graph);

    // The scatter renderer's keys, then "Function.ConnectPoints" (true),
    // "Function.PointImage" (none) and "Function.PointRadius" (1), written
    // also when absent; "Function" (made with the graph's model as value
    // manager) and the interval ends "Function.Interval.Min" and ".Max"
    // (an absent one is cleared). Nothing for null.
    void configureWithXML(jovXMLElement *element) override;

    // Samples the function from the interval's start to its end by the
    // function's "calc interval" (a negative one counts intervals; 0 samples
    // nothing and keeps the curve) into a new collection, then plots it.
    void recalculatePlotValues() override;
    // The curve does not change with the model's steps.
    void updateDataSets(int step) override;
    void listen(ListenerEvent event, void *source) override;
    void onFunctionValuesChanged(jovFunction *function) override;

    // Stops answering the old function (not deleted) and answers the new one.
    void setFunction(jovFunction *function);
    jovFunction *getFunction() const { return mFunction; }
    // Interval ends: absent, the plot's visible x range. No recalculation.
    void setIntervalMin(float value) { mIntervalMin = value; }
    void setIntervalMax(float value) { mIntervalMax = value; }
    std::optional<float> getIntervalMin() const { return mIntervalMin; }
    std::optional<float> getIntervalMax() const { return mIntervalMax; }
    // A new newest collection of one data set with two empty series.
    void initializeFunctionDataSet();

private:
    jovFunction *mFunction = nullptr;
    std::optional<float> mIntervalMin;
    std::optional<float> mIntervalMax;
};

} // namespace jovTools
