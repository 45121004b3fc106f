#pragma once
// A model-wide rule. Least form: an owned object the model runs once per step
// (or once at initialisation) and puts back to its start on a reset; the model
// rule base proper replaces it.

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
};

} // namespace ZylModel
