#include "model/rule/BehaviorRule.h"

#include "model/behavior/BehaviorRegistration.h"
#include "model/behavior/condition/Condition.h"
#include "model/behavior/other/NestFireRules.h"
#include "model/behavior/other/OtherRules.h"
#include "model/rule/InfoGetter.h"
#include "model/rule/RuleStepCall.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXMLNesting.h"

#include <algorithm>
#include <utility>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

BehaviorRule::BehaviorRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                           SpeciesImp *species)
    : RuleBaseOld(ruleName, nickname, model), mSpecies(species)
{
}

BehaviorRule::BehaviorRule() : BehaviorRule(jovString(), jovString(), nullptr, nullptr) {}

BehaviorRule::~BehaviorRule()
{
    // Unbound first, so the getters deleted below need not leave the log.
    mHoldingLog.release();
    for (BehaviorRule *rule : mSubrules)
        delete rule;
    mSubrules.clear();
    for (InfoGetter *getter : getOwnInfoGetters())
        delete getter;
    clearInfoGetterList();
}

bool BehaviorRule::doRule(Individual *, SimulationSite *)
{
    return true;
}

BehaviorRule::OwnClassStep BehaviorRule::ownClassStep() const
{
    return nullptr;
}

bool BehaviorRule::doRules(Individual *individual, SimulationSite *site)
{
    // Most rules of a chain have no sub-rules: straight on to the rule's own
    // action, without the chain's frame.
    if (mSubrules.empty())
        return doRule(individual, site);
    return doRuleChain(individual, site);
}

namespace {

#if defined(__GNUC__) && !defined(__clang__)
// The function a virtual call of the rule would reach, taken once so the
// chain calls it without the lookup (a GNU C++ extension).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
using ChainWalkFunction = bool (*)(BehaviorRule *, Individual *, SimulationSite *);
ChainWalkFunction boundDoRules(BehaviorRule *rule)
{
    return reinterpret_cast<ChainWalkFunction>(rule->*(&BehaviorRule::doRules));
}
ChainWalkFunction boundDoRule(BehaviorRule *rule)
{
    return reinterpret_cast<ChainWalkFunction>(rule->*(&BehaviorRule::doRule));
}
#pragma GCC diagnostic pop

// A nameless container: what the base's doRules and doRule are.
BehaviorRule *plainChainRule()
{
    static BehaviorRule *const rule = new BehaviorRule();
    return rule;
}
#define ZYL_BOUND_RULE_CALLS 1
#else
bool chainCallDoRules(BehaviorRule *rule, Individual *individual, SimulationSite *site)
{
    return rule->doRules(individual, site);
}
#endif

} // namespace

void BehaviorRule::rebuildChain()
{
    const unsigned generation = resetPlanGeneration();
    // Rebuilt in place: addSubrule keeps the room, so the steps allocate
    // nothing (a run of looks keeps its rules' list in its first rule).
    mChain.clear();
#ifdef ZYL_BOUND_RULE_CALLS
    BehaviorRule *plain = plainChainRule();
    const ChainWalkFunction plainDoRules = boundDoRules(plain);
    mChainRunsOwnRule = boundDoRule(this) != boundDoRule(plain);
    std::vector<FindUnoccupiedNestBehRule *> looks;
    for (size_t i = 0; i < mSubrules.size(); ++i) {
        BehaviorRule *rule = mSubrules[i];
        // Two or more nest looks in a row run as one step.
        looks.clear();
        for (size_t j = i; j < mSubrules.size(); ++j) {
            FindUnoccupiedNestBehRule *look = FindUnoccupiedNestBehRule::lookOnly(mSubrules[j]);
            if (!look)
                break;
            looks.push_back(look);
        }
        if (looks.size() >= 2) {
            looks.front()->setLookRun(looks);
            mChain.push_back({rule, &FindUnoccupiedNestBehRule::lookInTurn, &FindUnoccupiedNestBehRule::lookInTurn});
            i += looks.size() - 1;
            continue;
        }
        const ChainWalkFunction walk = boundDoRules(rule);
        // The base's doRules of a rule without sub-rules is its doRule. A
        // site step's walk takes the own-class steps (takeSteps).
        if (walk == plainDoRules && rule->mSubrules.empty()) {
            const ChainWalkFunction run = boundDoRule(rule);
            mChain.push_back({rule, run, run});
        } else {
            mChain.push_back({rule, walk, walk});
        }
    }
#else
    mChainRunsOwnRule = true;
    for (BehaviorRule *rule : mSubrules)
        mChain.push_back({rule, &chainCallDoRules, &chainCallDoRules});
#endif
    mChainGeneration = generation;
}

bool BehaviorRule::doRuleChain(Individual *individual, SimulationSite *site)
{
    return walkChain(this, individual, site);
}

bool BehaviorRule::walkChain(BehaviorRule *rule, Individual *individual, SimulationSite *site)
{
    if (rule->mChainGeneration != resetPlanGeneration())
        rule->rebuildChain();
    if (rule->mChainRunsOwnRule && !rule->doRule(individual, site))
        return false;
    // The sub-rules there are when the walk starts.
    return walkSteps<&ChainStep::run>(rule->mChain.data(), rule->mChain.size(), individual, site);
}

namespace {

bool noStepRule(BehaviorRule *, Individual *, SimulationSite *)
{
    return true;
}

} // namespace

RuleStepCall::RuleStepCall(BehaviorRule *rule) : mRule(rule)
{
    if (!rule) {
        mEntry = &noStepRule;
        mQuietGeneration = BehaviorRule::resetPlanGeneration();
        return;
    }
#ifdef ZYL_BOUND_RULE_CALLS
    // The base's doRules of a rule with sub-rules is the chain's walk (a rule
    // never loses sub-rules); without, it is called, as sub-rules may come.
    const ChainWalkFunction walk = boundDoRules(rule);
    if (walk == boundDoRules(plainChainRule()) && !rule->mSubrules.empty()) {
        mEntry = &BehaviorRule::walkChain;
        mChainRoot = true;
    } else {
        mEntry = walk;
    }
#else
    mEntry = &chainCallDoRules;
#endif
    // Nothing is reset here: only whether a reset would reach any getter.
    const unsigned generation = BehaviorRule::resetPlanGeneration();
    if (rule->mResetPlanGeneration != generation)
        rule->rebuildResetPlan();
    takePlan();
    if (mChainRoot) {
        if (rule->mChainGeneration != generation)
            rule->rebuildChain();
        takeSteps();
    }
}

namespace {

// A plan this long is run through its holding log when it can: shorter
// ones are walked (each entry is a flag read, the log costs about as much
// per getter that takes an answer).
constexpr size_t kLoggedPlanFrom = 3;

} // namespace

void RuleStepCall::takePlan()
{
    const unsigned generation = mRule->mResetPlanGeneration;
    const GetterResetPlan &plan = mRule->mResetPlan;
    mQuietGeneration = plan.empty() ? generation : 0;
    mResets = plan.data();
    mResetsEnd = mResets + plan.size();
    mResetsIfHoldingOnly =
        std::none_of(plan.begin(), plan.end(), [](const GetterReset &reset) { return reset.always; });
    mResetsGeneration = generation;
    mPlainGeneration = 0;
    mLogGeneration = 0;
    if (plan.size() >= kLoggedPlanFrom) {
        if ((mLog = mRule->boundHoldingLog()))
            mLogGeneration = generation;
        return;
    }
    if (plan.empty())
        return;
    IndividualGetter *plain[2] = {nullptr, nullptr};
    for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].always || !(plain[i] = IndividualGetter::resetsAsBase(plan[i].getter)))
            return;
    }
    mPlainResets[0] = plain[0];
    mPlainResets[1] = plain[1];
    mPlainGeneration = generation;
}

void RuleStepCall::takeSteps()
{
    const unsigned generation = BehaviorRule::resetPlanGeneration();
    if (mRule->mChainGeneration != generation || mRule->mChainRunsOwnRule)
        return;
    // The own-class steps of the rules run by their doRule, written into the
    // chain as it stands at this generation (a rebuild writes run again).
    bool ownClassSteps = false;
#ifdef ZYL_BOUND_RULE_CALLS
    for (BehaviorRule::ChainStep &step : mRule->mChain) {
        if (step.run != boundDoRule(step.rule))
            continue;
        if (const BehaviorRule::OwnClassStep own = step.rule->ownClassStep()) {
            step.ownClassRun = own;
            ownClassSteps = true;
        }
    }
#endif
    mSteps = mRule->mChain.data();
    mStepCount = mRule->mChain.size();
    mWalk = walkFor(mStepCount, ownClassSteps);
    mStepsGeneration = generation;
}

#if defined(__GNUC__)
[[gnu::noinline]]
#endif
bool RuleStepCall::walkChain(const BehaviorRule::ChainStep *steps, size_t count, Individual *individual,
                             SimulationSite *site)
{
    return BehaviorRule::walkSteps<&BehaviorRule::ChainStep::run>(steps, count, individual, site);
}

namespace {

// Runs the steps in order through the entry named while each answers true.
template <class Step, class Entry, size_t... At>
[[gnu::always_inline]] inline bool walkEach(const Step *steps, Entry entry, Individual *individual,
                                            SimulationSite *site, std::index_sequence<At...>)
{
    return ((steps[At].*entry)(steps[At].rule, individual, site) && ...);
}

// Whether the individual and the site are exactly the engine's own classes,
// for which the own-class steps are made.
[[gnu::always_inline]] inline bool engineOwnClasses(Individual *individual, SimulationSite *site)
{
    return individual && site && &typeid(*individual) == &typeid(IndividualImp) &&
           &typeid(*site) == &typeid(SimulationSiteImp);
}

} // namespace

template <size_t Count>
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
bool RuleStepCall::walkFixed(const BehaviorRule::ChainStep *steps, size_t, Individual *individual,
                             SimulationSite *site)
{
    return walkEach(steps, &BehaviorRule::ChainStep::run, individual, site, std::make_index_sequence<Count>());
}

template <size_t Count>
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
bool RuleStepCall::walkFixedByClasses(const BehaviorRule::ChainStep *steps, size_t, Individual *individual,
                                      SimulationSite *site)
{
    if (engineOwnClasses(individual, site)) [[likely]]
        return walkEach(steps, &BehaviorRule::ChainStep::ownClassRun, individual, site,
                        std::make_index_sequence<Count>());
    // walkFixed's walk, written out: calling it would give this walk a frame.
    return walkEach(steps, &BehaviorRule::ChainStep::run, individual, site, std::make_index_sequence<Count>());
}

RuleStepCall::ChainWalk RuleStepCall::walkFor(size_t count, bool byClasses)
{
    static const ChainWalk fixed[2][6] = {
        {&walkFixed<1>, &walkFixed<2>, &walkFixed<3>, &walkFixed<4>, &walkFixed<5>, &walkFixed<6>},
        {&walkFixedByClasses<1>, &walkFixedByClasses<2>, &walkFixedByClasses<3>, &walkFixedByClasses<4>,
         &walkFixedByClasses<5>, &walkFixedByClasses<6>}};
    if (count >= 1 && count <= 6)
        return fixed[byClasses ? 1 : 0][count - 1];
    return byClasses ? &walkChainByClasses : &walkChain;
}

#if defined(__GNUC__)
[[gnu::noinline]]
#endif
bool RuleStepCall::walkChainByClasses(const BehaviorRule::ChainStep *steps, size_t count, Individual *individual,
                                      SimulationSite *site)
{
    if (engineOwnClasses(individual, site)) [[likely]]
        return BehaviorRule::walkSteps<&BehaviorRule::ChainStep::ownClassRun>(steps, count, individual, site);
    return BehaviorRule::walkSteps<&BehaviorRule::ChainStep::run>(steps, count, individual, site);
}

void RuleStepCall::reset()
{
    if (!mRule) {
        mQuietGeneration = BehaviorRule::resetPlanGeneration();
        return;
    }
    mRule->runResetPlan();
    takePlan();
}
#undef ZYL_BOUND_RULE_CALLS

void BehaviorRule::rebuildResetPlan()
{
    const unsigned generation = resetPlanGeneration();
    // The getters of the old plan enter no log until the new one is bound.
    mHoldingLog.release();
    mHoldingLogGeneration = 0;
    // Rebuilt in place: once the list has room, a rebuild allocates nothing.
    mResetPlan.clear();
    addToResetPlan(mResetPlan);
    mResetPlanGeneration = generation;
}

void BehaviorRule::runResetPlan()
{
    if (mResetPlanGeneration != resetPlanGeneration())
        rebuildResetPlan();
    for (const GetterReset &reset : mResetPlan) {
        if (reset.always)
            reset.getter->resetGetter();
        else
            reset.getter->resetIfHolding();
    }
}

HoldingLog *BehaviorRule::boundHoldingLog()
{
    const unsigned generation = mResetPlanGeneration;
    if (generation == 0)
        return nullptr;
    if (mHoldingLogGeneration != generation) {
        if (mHoldingLogTried == generation)
            return nullptr;
        mHoldingLogTried = generation;
        if (!mHoldingLog.bind(mResetPlan))
            return nullptr;
        mHoldingLogGeneration = generation;
    }
    return &mHoldingLog;
}

void BehaviorRule::addToResetPlan(GetterResetPlan &plan)
{
    addOwnGettersToResetPlan(plan);
    for (BehaviorRule *rule : mSubrules)
        rule->addToResetPlan(plan);
}

void BehaviorRule::addSubrule(BehaviorRule *rule)
{
    if (!rule)
        return;
    mSubrules.push_back(rule);
    if (mChain.capacity() < mSubrules.size()) {
        std::vector<ChainStep> grown;
        grown.reserve(std::max<size_t>(mSubrules.size(), 2 * mChain.capacity()));
        grown.assign(mChain.begin(), mChain.end());
        if (mChain.capacity() > 0)
            mRetiredChains.push_back(std::move(mChain));
        mChain = std::move(grown);
    }
    addSubParameterOwner(rule);
    resetPlansChanged();
}

BehaviorRule *BehaviorRule::getSubrule(int index) const
{
    return index >= 0 && index < int(mSubrules.size()) ? mSubrules[size_t(index)] : nullptr;
}

jovXMLElement *BehaviorRule::makeXMLRepresentation()
{
    auto *element = new jovXMLElement("BehaviorRule");
    completeXMLRepresentation(element);
    return element;
}

void BehaviorRule::completeXMLRepresentation(jovXMLElement *element)
{
    addRuleXMLElements(element, "RuleName");
    for (BehaviorRule *rule : mSubrules)
        element->addElement(rule->makeXMLRepresentation());
}

void BehaviorRule::loadRuleParts(jovXMLElement *, const std::vector<InfoGetter *> &, const RuleFunctionMap &,
                                 std::vector<TempLinkedParamValue> &, std::vector<jovString> *)
{
}

BehaviorRule::Maker &BehaviorRule::factory()
{
    static Maker table(true);
    return table;
}

BehaviorRule *BehaviorRule::makeBehaviorRule(const jovString &name, const jovString &nickname, VisibleModel *model,
                                             SpeciesImp *species, std::vector<jovString> *errors)
{
    BehaviorRule *rule = factory().make(name, name, nickname, model, species);
    if (!rule && errors)
        errors->push_back("Behavior Rule '" + name + "' is not a known rule.");
    return rule;
}

BehaviorRule *BehaviorRule::loadBehaviorRule(jovXMLElement *element, const std::vector<InfoGetter *> &scopeGetters,
                                             const RuleFunctionMap &scopeFunctions, VisibleModel *model,
                                             SpeciesImp *species,
                                             std::vector<TempLinkedParamValue> &pendingLinks,
                                             std::vector<jovString> *errors)
{
    if (!element)
        return nullptr;
    // One level per rule read: a file cannot decide how deep these calls go.
    // Past the bound the whole tree is refused, not read in part.
    const jovTools::jovXMLNesting level;
    if (!level.entered()) {
        if (errors)
            errors->push_back("The behavior rules of species '" + (species ? species->getName() : jovString()) +
                              "' are nested more than " + jovString::stringFromInt(jovTools::jovXMLNesting::kMaxDepth) +
                              " levels deep; they are not loaded.");
        return nullptr;
    }
    const unsigned long refusedBefore = jovTools::jovXMLNesting::refusals();
    jovXMLElement *nameElement = element->getFirstChild("RuleName");
    const jovString ruleName = nameElement ? nameElement->getValue(false) : jovString();
    jovXMLElement *nickElement = element->getFirstChild("Nickname");
    const jovString nickname = nickElement ? nickElement->getValue(false) : ruleName;

    BehaviorRule *rule = nullptr;
    if (nameElement) {
        // A rule of a species' file says whose it is, wherever it is nested.
        rule = makeBehaviorRule(ruleName, nickname, model, species, species ? nullptr : errors);
        if (!rule) {
            if (species && errors)
                errors->push_back("Behavior Rule '" + ruleName + "' for species '" + species->getName() +
                                  "' is not a known rule.");
            return nullptr;
        }
    } else {
        rule = new BehaviorRule(jovString(), nickname, model, species);
    }
    rule->loadRule(element, model, pendingLinks, errors);

    // This rule's scope: getters from outside first, so an enclosing
    // definition is found before ours; functions from outside replace ours.
    const std::vector<InfoGetter *> &own = rule->getOwnInfoGetters();
    std::vector<InfoGetter *> getters;
    getters.reserve(scopeGetters.size() + own.size());
    getters.assign(scopeGetters.begin(), scopeGetters.end());
    getters.insert(getters.end(), own.begin(), own.end());
    RuleFunctionMap functions = rule->getFunctionsById();
    for (const auto &entry : scopeFunctions)
        functions[entry.first] = entry.second;

    for (jovXMLElement *child : element->getChildren("BehaviorRule")) {
        if (BehaviorRule *sub = loadBehaviorRule(child, getters, functions, model, species, pendingLinks, errors))
            rule->addSubrule(sub);
        if (jovTools::jovXMLNesting::refusals() != refusedBefore)
            break;
    }
    if (jovTools::jovXMLNesting::refusals() == refusedBefore)
        rule->loadRuleParts(element, getters, scopeFunctions, pendingLinks, errors);
    if (jovTools::jovXMLNesting::refusals() != refusedBefore) {
        delete rule;
        return nullptr;
    }
    rule->loadElementValues(element, &getters, &functions, pendingLinks, errors);
    // The plan's room is taken now, so the first reset of a run allocates
    // nothing.
    rule->rebuildResetPlan();
    return rule;
}

void registerBehaviorRules()
{
    // Each rule family adds its kinds to BehaviorRule::factory() here, one
    // call per family, as the families arrive.
    registerBehaviorKinds();
    registerOtherBehaviorRules();
    registerConditionRule();
}

} // namespace ZylModel
