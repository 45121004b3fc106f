#pragma once
// A species' behaviour rule as a site step runs it for one individual: what
// BehaviorRule::behaveFor(individual, site, false) does, with the lookups
// done once per step instead of at every turn. The function the rule's
// doRules reaches is called directly (for a plain container, the base's
// doRules with sub-rules, the chain's walk); the reset is skipped while it is
// known to reach no getter, and otherwise runs over the rule's reset plan
// as last taken, both for as long as no rule's getters, sub-rules or
// comparisons change (RuleBaseOld::resetPlanGeneration). The chain of a
// plain container is walked here (for the engine's own individual and site
// through the rules' own-class steps), and a plan of one or two individual
// getters with the base's reset is run without virtual calls. A longer plan
// that a holding log can serve resets through the log the getters that took
// an answer in the turn, however many the plan lists. Without a
// rule it runs nothing and answers true.

#include "model/rule/BehaviorRule.h"
#include "model/rule/InfoGetter.h"

namespace ZylModel {

class RuleStepCall
{
public:
    explicit RuleStepCall(BehaviorRule *rule);

    BehaviorRule *rule() const { return mRule; }
    // Whether finishTurn does nothing at the reset generation: the rule's
    // reset reaches no getter. It changes only with the generation.
    bool quietAt(unsigned generation) const { return mQuietGeneration == generation; }

#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    bool run(Individual *individual, SimulationSite *site)
    {
        bool result;
        if (mStepsGeneration == BehaviorRule::resetPlanGeneration()) {
            result = mWalk(mSteps, mStepCount, individual, site);
        } else {
            result = mEntry(mRule, individual, site);
        }
        finishTurn();
        return result;
    }

    // What run does after the rule's doRules, for a caller that has made
    // that doRules itself (a rule that is not a plain container).
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    void finishTurn()
    {
        const unsigned generation = BehaviorRule::resetPlanGeneration();
        // A plain plan is never empty, so it is never quiet: asked first,
        // as the turns of most species that reset anything have one.
        if (mPlainGeneration == generation) {
            mPlainResets[0]->resetIfHoldingAsBase();
            if (mPlainResets[1])
                mPlainResets[1]->resetIfHoldingAsBase();
        } else if (mQuietGeneration != generation) {
            if (mLogGeneration == generation) {
                // The getters of the plan that took an answer in the turn.
                mLog->resetHolding();
            } else if (mResetsGeneration == generation) {
                if (mResetsIfHoldingOnly) {
                    // The usual plan: every getter reset only when it holds
                    // an answer, with no flag to read per entry.
                    for (const GetterReset *reset = mResets; reset != mResetsEnd; ++reset)
                        reset->getter->resetIfHolding();
                } else {
                    for (const GetterReset *reset = mResets; reset != mResetsEnd; ++reset) {
                        if (reset->always)
                            reset->getter->resetGetter();
                        else
                            reset->getter->resetIfHolding();
                    }
                }
            } else {
                this->reset();
            }
        }
    }

private:
    using ChainWalk = bool (*)(const BehaviorRule::ChainStep *, size_t, Individual *, SimulationSite *);
    // The chain's walk in a frame of its own: its steps are calls, and the
    // caller's loop keeps its values where the calls leave them. The
    // ByClasses walks are for a chain with own-class steps: they find the
    // classes of the individual and the site once and, for the engine's own,
    // take those steps. A chain of up to six steps is walked by a walk made
    // for its length (the count it is given is that length).
    static bool walkChain(const BehaviorRule::ChainStep *steps, size_t count, Individual *individual,
                          SimulationSite *site);
    static bool walkChainByClasses(const BehaviorRule::ChainStep *steps, size_t count, Individual *individual,
                                   SimulationSite *site);
    template <size_t Count>
    static bool walkFixed(const BehaviorRule::ChainStep *steps, size_t, Individual *individual, SimulationSite *site);
    template <size_t Count>
    static bool walkFixedByClasses(const BehaviorRule::ChainStep *steps, size_t, Individual *individual,
                                   SimulationSite *site);
    // The walk for a chain of the length, with or without own-class steps.
    static ChainWalk walkFor(size_t count, bool byClasses);
    // Runs the rule's reset, then takes its plan again.
    void reset();
    // Takes the rule's plan as built now.
    void takePlan();
    // Takes the rule's chain of sub-rules to walk in place, when the rule is
    // a plain container whose chain is current (the walk goes through the
    // rule's entry once any rule has changed since).
    void takeSteps();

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
    // No entry of the plan is reset always.
    bool mResetsIfHoldingOnly = false;
    // The plan as one or two individual getters reset in place, valid at
    // this generation (0: never).
    unsigned mPlainGeneration = 0;
    IndividualGetter *mPlainResets[2] = {nullptr, nullptr};
    // The rule's holding log, run instead of the plan at this generation
    // (0: never) when the plan is longer than a plain one and can be bound.
    unsigned mLogGeneration = 0;
    HoldingLog *mLog = nullptr;
    // The chain of a plain container, walked here at the generation it was
    // taken at (0: never); mChainRoot when the rule is such a container.
    bool mChainRoot = false;
    unsigned mStepsGeneration = 0;
    size_t mStepCount = 0;
    const BehaviorRule::ChainStep *mSteps = nullptr;
    // The walk the steps take (walkChainByClasses when some step has an
    // own-class step).
    ChainWalk mWalk = &walkChain;
};

} // namespace ZylModel
