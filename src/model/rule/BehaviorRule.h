#pragma once
// A species' behaviour rule, run for one individual at one running site.
// Least form: what trait definitions need of their initialising rule (run it,
// destroy it); the rule framework proper replaces it.

namespace ZylModel {

class Individual;
class SimulationSite;

class BehaviorRule
{
public:
    virtual ~BehaviorRule() = default;
    // Runs the rule once; false stops the chain it belongs to.
    virtual bool doRule(Individual *individual, SimulationSite *site) = 0;
    // The rule and then its sub-rules while each answers true; the least
    // form has no sub-rules.
    virtual bool doRules(Individual *individual, SimulationSite *site) { return doRule(individual, site); }
    // Clears the cached answers of the rule's information getters.
    virtual void resetGetters() {}
};

} // namespace ZylModel
