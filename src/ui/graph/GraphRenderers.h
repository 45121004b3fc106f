#pragma once
// Renderers the lab graph adds to the toolkit's: the action renderer, which
// draws nothing and performs a lab's action strings when its graph reaches
// given timesteps (in a run, again after a reset and rerun, and in playback).

#include "jovTools/text/jovString.h"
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

    const std::map<int, jovString> &getStepActions() const { return mStepActions; }

private:
    std::map<int, jovString> mStepActions;
};

} // namespace jovTools
