#pragma once
// Renderers the lab graph adds to the toolkit's: the action renderer, which
// draws nothing and performs a lab's action strings when its graph reaches
// given timesteps (in a run, again after a reset and rerun, and in playback),
// and the trait histogram, a statistic histogram of the graph's model whose
// statistics follow the site the student selects.

#include "jovTools/events/KeptAction.h"
#include "jovTools/events/Listener.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/graph/jovGraphRenderer.h"

#include <map>

namespace jovTools {

class ActionRenderer : public jovGraphRenderer
{
public:
    ActionRenderer(jovGraph *graph, jovXMLElement *element);

    void draw() override {}
    // The renderer's keys, then every "StepAction": its "Step" and its
    // "Action" (a later entry for a step replaces an earlier one; an entry
    // missing either child is skipped).
    void configureWithXML(jovXMLElement *element) override;
    void recalculatePlotValues() override {}
    // When enabled, performs the action of exactly this step for the
    // graph's model.
    void onStep(int step) override;
    // The actions stay.
    void onReset() override {}

    const std::map<int, vornik::KeptAction> &getStepActions() const { return mStepActions; }

private:
    std::map<int, vornik::KeptAction> mStepActions;
};

} // namespace jovTools

namespace vornik {

class Graph;

class TraitHistogramRenderer : public jovTools::jovStatHistogramRenderer, public jovTools::Listener
{
public:
    TraitHistogramRenderer(Graph *graph, jovTools::jovXMLElement *element);
    ~TraitHistogramRenderer() override;

    // The bar renderer's keys; then the statistics of the "Stat" children
    // (of the "SimStat" ones when there is no "Stat"), loaded by the graph's
    // model (none without a model); then it listens for "SiteSelected" of
    // that model.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // "SiteSelected" points every statistic at the named site (none for an
    // unknown name); every event then goes on to the graph, which recomputes
    // the histogram at once.
    void listen(ListenerEvent event, void *source) override;

    const std::vector<jovTools::jovStat *> &getStatistics() const { return mStats; }

private:
    Graph *mLabGraph;
};

} // namespace vornik
