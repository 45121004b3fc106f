#pragma once
// Keeps a graph's visible ranges fitted to its data: an end grows when the
// data pass a threshold near it, shrinks when the data leave much of the
// range empty, and lands on a number of a few significant figures; a grown
// end lands where the graph's tick labels of the axis read the values their
// ticks stand at. It draws nothing; the graph keeps it apart from its
// drawing renderers and runs it after steps and data changes.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/graph/jovGraphRenderer.h"

namespace jovTools {

class jovRescaleRenderer : public jovGraphRenderer
{
public:
    // A search for a new end gives up after this many candidates, leaving
    // that end where it was.
    static constexpr int kMaxTries = 20000;
    // Once a grown end covers the data, this many further candidates are
    // tried for one at which the axis's tick labels read the values where
    // their ticks stand (a whole visible range further out at most); when
    // none does, the first end stays.
    static constexpr int kTidyTries = 100;

    jovRescaleRenderer(jovGraph *graph, jovXMLElement *element);
    ~jovRescaleRenderer() override;

    // The renderer's common keys, then "Rescale.GrowThresholds",
    // "Rescale.ShrinkThresholds", "Rescale.StretchValues" (rectangles of
    // fractions, corners as written), "Rescale.FixedSizes",
    // "Rescale.SigFigs" (points), "Rescale.RescaleMin" and
    // "Rescale.RescaleMax". An absent element keeps its field.
    void configureWithXML(jovXMLElement *element) override;
    // Rescales the x axis, then the y axis.
    void draw() override;
    void recalculatePlotValues() override {}
    void onStep(int) override {}
    void onReset() override {}

    // Fits the axis's visible range to the graph's data range; true when it
    // changed. A logarithmic axis or one without data stays. A range of no
    // width is taken from the data.
    bool rescale(GraphAxis axis);

    jovRect growThresholds{0.0f, 1.0f, 0.0f, 1.0f};
    jovRect shrinkThresholds{1.0f, 0.0f, 1.0f, 0.0f};
    jovRect stretchValues{0.2f, 0.2f, 0.2f, 0.2f};
    jovPosition fixedSizes{-1.0f, -1.0f};
    jovPosition sigFigs{2.0f, 2.0f};
    bool rescaleMin = true;
    bool rescaleMax = true;
};

} // namespace jovTools
