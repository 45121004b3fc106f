#pragma once
// A scatter renderer fed by model statistics: each graph step it asks its
// statistics for their current values and appends one point per pair of
// statistics (positions 0 and 1 give the x and y series of data set 0,
// positions 2 and 3 those of data set 1, ...). A statistic of keyed float
// vectors ("x" and "y") replaces both series of its data set each step.
// Statistics of other return types are skipped.

#include "jovTools/ui/graph/jovScatterGraphRenderer.h"

#include <vector>

namespace jovTools {

class jovStat;
class jovStatLoader;

class jovStatScatterGraphRenderer : public jovScatterGraphRenderer
{
public:
    // The loader (not owned, may be null) makes the statistics of the
    // element's "Stat" children (else its "SimStat" children).
    jovStatScatterGraphRenderer(jovGraph *graph, jovXMLElement *element, jovStatLoader *loader);
    // Deletes its statistics, which leave their model.
    ~jovStatScatterGraphRenderer() override;

    void configureWithXML(jovXMLElement *element) override;
    // The data-set renderer's step, then a recalculation.
    void onStep(int step) override;
    // One value per statistic for the step (a repeated step replaces the
    // last point); nothing for a negative step.
    void updateDataSets(int step) override;

    // In document order; null where an element made no statistic.
    const std::vector<jovStat *> &getStatistics() const { return mStatistics; }

private:
    jovStatLoader *mLoader;
    std::vector<jovStat *> mStatistics;
};

} // namespace jovTools
