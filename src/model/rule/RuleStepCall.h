#pragma once
// A species' behaviour rule as a site step runs it for one individual: what
// BehaviorRule::behaveFor(individual, site, false) does, with the lookups
// done once per step instead of at every turn. The function the rule's
// doRules reaches is called directly (for a plain container, the base's
// doRules with sub-rules, the chain's walk); the reset is skipped while it is
// known to reach no getter, and otherwise runs over the rule's reset plan
// as last taken, both for as long as no rule's getters, sub-rules or
// comparisons change (RuleBaseOld::resetPlanGeneration). Without a rule it
// runs nothing and answers true.

#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"

namespace ZylModel {

class RuleStepCall
{
public:
    explicit RuleStepCall(BehaviorRule *rule);

    BehaviorRule *rule() const { return mRule; }

#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    bool run(Individual *individual, SimulationSite *site)
    {
        const bool result = mEntry(mRule, individual, site);
        const unsigned generation = BehaviorRule::resetPlanGeneration();
        if (mQuietGeneration != generation) {
            if (mResetsGeneration == generation) {
                for (const GetterReset *reset = mResets; reset != mResetsEnd; ++reset) {
                    if (reset->always)
                        reset->getter->resetGetter();
                    else
                        reset->getter->resetIfHolding();
                }
            } else {
                this->reset();
            }
        }
        return result;
    }

private:
    // Runs the rule's reset, then takes its plan again.
    void reset();
    // Takes the rule's plan as built now.
    void takePlan();

    BehaviorRule *mRule;
    // What the rule's doRules reaches.
    bool (*mEntry)(BehaviorRule *, Individual *, SimulationSite *);
    // The generation at which the rule's reset was last found to reach no
    // getter; 0 (never a generation) when it reaches some.
    unsigned mQuietGeneration = 0;
    // The rule's reset plan and the generation it was taken at.
    unsigned mResetsGeneration = 0;
    const GetterReset *mResets = nullptr;
    const GetterReset *mResetsEnd = nullptr;
};

} // namespace ZylModel
