#pragma once
// A species' behaviour rule, run for one individual at one running site. A
// rule may own sub-rules: the chain runs the rule and then its sub-rules in
// order and stops at the first that answers false (typically because the
// individual died or was eaten); the false reaches the caller. A rule
// without a name of its own is a plain container.
//
// Rules are made by name from the table factory(), which each rule family
// fills from registerBehaviorRules() at start-up; loadBehaviorRule reads a
// "BehaviorRule" element with everything nested in it. A nested rule sees
// the getters and functions of the rules around it; on an id clash the
// enclosing rule's definition wins.

#include "model/core/Factory.h"
#include "model/core/ZylModelException.h"
#include "model/rule/RuleBase.h"

#include <typeinfo>
#include <vector>

namespace ZylModel {

class Individual;
class IndividualImp;
class SimulationSite;
class SimulationSiteImp;
class SpeciesImp;

class BehaviorRule : public RuleBaseOld
{
public:
    // Makers get the rule's kind name, its nickname, the model and the species.
    using Maker = Factory<BehaviorRule, const jovTools::jovString &, const jovTools::jovString &, VisibleModel *,
                          SpeciesImp *>;

    BehaviorRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                 SpeciesImp *species);
    // A nameless container of no model and no species.
    BehaviorRule();
    ~BehaviorRule() override;

    SpeciesImp *getSpecies() const { return mSpecies; }

    // The rule's own action; true lets the chain go on. The base does nothing.
    virtual bool doRule(Individual *individual, SimulationSite *site);
    // The rule and then its sub-rules while each answers true.
    virtual bool doRules(Individual *individual, SimulationSite *site);

    // A species' rule run for one individual in a step: the chain, then
    // (outside initialisation) the reset of every getter it reaches.
    bool behaveFor(Individual *individual, SimulationSite *site, bool init)
    {
        const bool result = doRules(individual, site);
        if (!init)
            resetGetters();
        return result;
    }
    // Own getters, then each sub-rule's, depth first (a condition's
    // comparisons before its own). The walk is done once into a flat plan of
    // the getters it reaches, rebuilt when any rule's getters, sub-rules or
    // comparisons have changed since; getters that keep no answer (the value
    // kinds) are left out. A kind changes what its reset reaches through
    // addToResetPlan, never here, so a rule resets the same getters whether
    // it is reset itself or as part of an enclosing rule.
    void resetGetters() final
    {
        // Most rules of a step reach no getter that can hold an answer.
        if (mResetPlanGeneration != resetPlanGeneration() || !mResetPlan.empty())
            runResetPlan();
    }

    // Whether a step call resets this rule's plan, as last built, through
    // the plan's holding log (RuleStepCall).
    bool resetsThroughHoldingLog() const
    {
        return mHoldingLogGeneration != 0 && mHoldingLogGeneration == mResetPlanGeneration;
    }

    // Appends the sub-rule (owned from then on) and files it as a sub-owner.
    void addSubrule(BehaviorRule *rule);
    int getNumSubrules() const { return int(mSubrules.size()); }
    // Null outside the list.
    BehaviorRule *getSubrule(int index) const;

    // "BehaviorRule", filled by completeXMLRepresentation.
    jovTools::jovXMLElement *makeXMLRepresentation() override;
    // The common parts under "RuleName", then each sub-rule in order.
    virtual void completeXMLRepresentation(jovTools::jovXMLElement *element);

    // The table rule families register their kinds into (exact names).
    static Maker &factory();
    // A new rule of the kind named, or null with "Behavior Rule '<name>' is
    // not a known rule." added to the errors.
    static BehaviorRule *makeBehaviorRule(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                          VisibleModel *model, SpeciesImp *species,
                                          std::vector<jovTools::jovString> *errors);
    // The rule a "BehaviorRule" element describes, with its nested rules, or
    // null when its name is unknown (nothing nested is read then). The scope
    // is read, never changed: nothing a nested rule defines reaches its caller.
    static BehaviorRule *loadBehaviorRule(jovTools::jovXMLElement *element,
                                          const std::vector<InfoGetter *> &scopeGetters,
                                          const RuleFunctionMap &scopeFunctions, VisibleModel *model, SpeciesImp *species,
                                          std::vector<TempLinkedParamValue> &pendingLinks,
                                          std::vector<jovTools::jovString> *errors);

protected:
    // What a site step's walk of a plain container's chain (RuleStepCall)
    // calls in place of doRule when it has found the individual to be
    // exactly of the engine's own class (IndividualImp) and the site exactly
    // the engine's own running site (SimulationSiteImp), neither null: a
    // function answering as doRule answers for them, without its class
    // checks. The walk finds the two classes once (neither can change while
    // it runs); anything else that doRule reads, the function reads for
    // itself, since a rule run before it may have changed the model. Null
    // (the base's answer): the walk calls doRule. A class giving one gives
    // it for itself only (ownClassStepOf), never to a class derived from it,
    // which may do its own doRule.
    using OwnClassStep = bool (*)(BehaviorRule *, Individual *, SimulationSite *);
    virtual OwnClassStep ownClassStep() const;
    template <class Rule>
    static OwnClassStep ownClassStepOf(const Rule *rule, OwnClassStep step)
    {
        return &typeid(*rule) == &typeid(Rule) ? step : nullptr;
    }
    // An own-class step that is the rule's own doRule, made where the rule's
    // doRule is defined: told that the walk found the two classes, the
    // compiler drops doRule's own tests of them.
    template <class Rule, class Own = IndividualImp, class OwnSite = SimulationSiteImp>
#if defined(__GNUC__)
    [[gnu::flatten]]
#endif
    static bool ownClassDoRule(BehaviorRule *rule, Individual *individual, SimulationSite *site)
    {
#if defined(__GNUC__)
        if (!individual || !site || !isExactly<Own>(individual) || !isExactly<OwnSite>(site))
            __builtin_unreachable();
#endif
        return static_cast<Rule *>(rule)->Rule::doRule(individual, site);
    }
    // Whether the object's class is exactly Known. A template, so that the
    // object's class (only declared here) is looked at where the caller's
    // doRule is defined and the class is complete.
    template <class Known, class Object>
    static bool isExactly(const Object *object)
    {
        return &typeid(*object) == &typeid(Known);
    }

    // Adds what a reset of this rule reaches to the plan, in order: the own
    // getters, then each sub-rule's.
    virtual void addToResetPlan(GetterResetPlan &plan);

    // Called by the loader after the nested rules, before the parameters:
    // a rule that reads further children of its own (the cases of a
    // condition) does it here, in the scope of getters of this rule and the
    // functions received from the enclosing rule. Nothing here.
    virtual void loadRuleParts(jovTools::jovXMLElement *element, const std::vector<InfoGetter *> &scopeGetters,
                               const RuleFunctionMap &receivedFunctions,
                               std::vector<TempLinkedParamValue> &pendingLinks,
                               std::vector<jovTools::jovString> *errors);

    // Runs a rule body so that only the engine's exception leaves it: the
    // engine's exception passes with its message, anything else becomes
    // "Simulation error".
    template <class Body>
    static bool guardRule(Body &&body)
    {
        try {
            return body();
        } catch (const ZylModelException &failure) {
            throw ZylModelException(failure.message);
        } catch (...) {
            throw ZylModelException("Simulation error");
        }
    }

private:
    friend class RuleStepCall;
    // A condition runs a plain container's chain straight through walkChain.
    friend class Condition;

    // How the chain runs one sub-rule: its doRules, or straight its doRule
    // when that is all its doRules would do; and, for a site step's walk of
    // the engine's own individual and site (RuleStepCall), its own-class
    // step when it has one (else the same as run; the step call writes it).
    // A step takes a power of two in bytes, so a walk finds the count of
    // steps with a shift.
    using WalkStep = bool (*)(BehaviorRule *, Individual *, SimulationSite *);
    struct ChainStep
    {
        BehaviorRule *rule;
        WalkStep run;
        WalkStep ownClassRun;
        const void *unused = nullptr;
    };
    static_assert(sizeof(ChainStep) == 4 * sizeof(WalkStep), "a step is four pointers");

    // Runs the steps in order while each answers true, each through the
    // entry named; the count is fixed when the walk starts. Short chains are
    // walked unrolled.
    template <WalkStep ChainStep::*Entry>
#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    static bool walkSteps(const ChainStep *steps, size_t count, Individual *individual, SimulationSite *site)
    {
        const ChainStep *end = steps + count;
        switch (count) {
        default:
            for (; steps != end - 6; ++steps)
                if (!(steps->*Entry)(steps->rule, individual, site))
                    return false;
            [[fallthrough]];
        case 6:
            if (!(end[-6].*Entry)(end[-6].rule, individual, site))
                return false;
            [[fallthrough]];
        case 5:
            if (!(end[-5].*Entry)(end[-5].rule, individual, site))
                return false;
            [[fallthrough]];
        case 4:
            if (!(end[-4].*Entry)(end[-4].rule, individual, site))
                return false;
            [[fallthrough]];
        case 3:
            if (!(end[-3].*Entry)(end[-3].rule, individual, site))
                return false;
            [[fallthrough]];
        case 2:
            if (!(end[-2].*Entry)(end[-2].rule, individual, site))
                return false;
            [[fallthrough]];
        case 1:
            return (end[-1].*Entry)(end[-1].rule, individual, site);
        case 0:
            return true;
        }
    }
    // doRules of a rule with sub-rules.
    bool doRuleChain(Individual *individual, SimulationSite *site);
    // The same as a plain function, for a direct call.
    static bool walkChain(BehaviorRule *rule, Individual *individual, SimulationSite *site);
    // Works out afresh how the chain runs each sub-rule, at the current
    // generation (sub-rules are added only through addSubrule, which starts
    // a new one).
    void rebuildChain();
    // Builds the reset plan afresh, at the current generation.
    void rebuildResetPlan();
    // Rebuilds the plan when out of date, then resets what it lists.
    void runResetPlan();
    // The plan's holding log, bound to the plan as last built when its
    // shape allows (see HoldingLog); null when it does not. A plan is tried
    // once per build.
    HoldingLog *boundHoldingLog();

    SpeciesImp *mSpecies = nullptr;
    std::vector<BehaviorRule *> mSubrules;
    GetterResetPlan mResetPlan;
    // The generation the plan was built at (resetPlanGeneration); 0: never.
    unsigned mResetPlanGeneration = 0;
    // The getters of the plan that took an answer, for a step call's reset;
    // bound at the plan's generation mHoldingLogGeneration (0: unbound),
    // tried at mHoldingLogTried. Released when the plan is rebuilt.
    HoldingLog mHoldingLog;
    unsigned mHoldingLogGeneration = 0;
    unsigned mHoldingLogTried = 0;
    // One step per sub-rule, in order; rebuilt in place when the generation
    // changed. A walk reads the steps from where they were when it began:
    // when more sub-rules need more room, the old steps are kept here until
    // the rule goes, so a walk under way never reads freed memory.
    std::vector<ChainStep> mChain;
    std::vector<std::vector<ChainStep>> mRetiredChains;
    unsigned mChainGeneration = 0;
    // False for a rule whose own doRule is the base's (it does nothing).
    bool mChainRunsOwnRule = true;
};

// Fills BehaviorRule::factory(); called once from registerEngine().
void registerBehaviorRules();

} // namespace ZylModel
