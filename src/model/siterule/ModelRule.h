#pragma once
// A model-wide rule. Least form: an owned object the model runs once per step
// (or once at initialisation) and puts back to its start on a reset; the model
// rule base proper replaces it.

namespace jovTools {
class jovStreamable;
}

namespace ZylModel {

class SimulationData;

class ModelRule
{
public:
    virtual ~ModelRule() = default;
    // The rule's work for the run at its global timestep; nothing here.
    virtual void doRule(SimulationData *) {}
    // Back to the rule's start; nothing here.
    virtual void resetRule() {}
    // The rule's own part of a stored run, written and read back in the
    // same layout; most rules keep nothing (true, no bytes).
    virtual bool saveRuleData(jovTools::jovStreamable *) { return true; }
    virtual bool loadRuleData(jovTools::jovStreamable *) { return true; }
};

} // namespace ZylModel
