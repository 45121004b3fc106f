#include "model/behavior/condition/Condition.h"

#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/ComparisonValue.h"
#include "model/behavior/condition/ConditionOwnTurn.h"
#include "model/behavior/other/EnergyTraitRules.h"
#include "model/behavior/other/TraitSetterRules.h"
#include "model/param/ChangeGeneration.h"
#include "model/rule/BlockCountAround.h"
#include "model/rule/InfoGetter.h"
#include "model/rule/InfoGetterAreas.h"

#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXMLNesting.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

Condition::Condition(const jovString &ruleName, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
}

Condition::~Condition()
{
    for (Comparison *comparison : mComparisons)
        delete comparison;
}

Comparison *Condition::getComparison(int index) const
{
    return index >= 0 && index < int(mComparisons.size()) ? mComparisons[size_t(index)] : nullptr;
}

void Condition::loadRuleParts(jovXMLElement *element, const std::vector<InfoGetter *> &scopeGetters,
                              const RuleFunctionMap &receivedFunctions,
                              std::vector<TempLinkedParamValue> &pendingLinks, std::vector<jovString> *errors)
{
    auto report = [errors](const char *text) {
        if (errors)
            errors->push_back(text);
    };
    if (getNumSubrules() > 0)
        report("Extra subrules are defined within a Condition rule. This will mess up the condition");

    const unsigned long refusedBefore = jovTools::jovXMLNesting::refusals();
    for (jovXMLElement *caseElement : element->getChildren("Case")) {
        jovXMLElement *comparisonElement = caseElement->getFirstChild("Comparison");
        jovXMLElement *ruleElement = caseElement->getFirstChild("BehaviorRule");
        if (!comparisonElement || !ruleElement) {
            report("One of the Case statements is missing either a comparison or a rule");
            continue;
        }
        Comparison *comparison =
            Comparison::loadComparison(comparisonElement, getModel(), pendingLinks, errors, scopeGetters);
        BehaviorRule *rule = BehaviorRule::loadBehaviorRule(ruleElement, scopeGetters, receivedFunctions, getModel(),
                                                            getSpecies(), pendingLinks, errors);
        if (comparison && rule) {
            mComparisons.push_back(comparison);
            resetPlansChanged();
            // Names in the comparison's own getters resolve and let go with ours.
            addSubParameterOwner(comparison);
            addSubrule(rule);
            mCaseRules.push_back(getSubrule(int(mCaseRules.size())));
            mOnlyComparison = mComparisons.size() == 1 ? mComparisons.front() : nullptr;
        } else {
            delete comparison;
            delete rule;
            // Rules nested too deeply refuse the whole tree; the loader said so.
            if (jovTools::jovXMLNesting::refusals() != refusedBefore)
                return;
            report("One of the Case statements was not able to make either a comparison or a rule");
        }
    }
}

[[gnu::always_inline]] inline bool Condition::jointHolds() const
{
    return mJoint.heldAt == modelChangeGeneration();
}

[[gnu::always_inline]] inline bool Condition::runHere(Individual *individual, SimulationSite *site)
{
    if (jointHolds())
        return runJoined(individual, site);
    return runOther(individual, site);
}

[[gnu::noinline]] bool Condition::runOther(Individual *individual, SimulationSite *site)
{
    if (mJoint.generation != modelChangeGeneration())
        return joinAndRun(individual, site);
    return runUnjoined(individual, site);
}

[[gnu::always_inline]] inline bool Condition::runUnjoined(Individual *individual, SimulationSite *site)
{
    // The usual condition of one case, its answer at hand: nothing but loads
    // and compares before the case runs, so no frame is needed here.
    if (Comparison *only = mOnlyComparison) {
        const int quick = only->quickValue(individual);
        if (quick == 0)
            return true;
        if (quick > 0)
            return runOnlyCase(individual, site);
        return askAndRun(individual, site);
    }
    // Several cases (or none): the first that holds.
    return runFirstHoldingCase(individual, site);
}

bool Condition::doRules(Individual *individual, SimulationSite *site)
{
    if (jointHolds())
        return joinedHere(individual, site);
    return runOther(individual, site);
}

[[gnu::always_inline]] inline bool Condition::slotStepDone(const SlotStep &step, Individual *individual,
                                                          bool numbersOnly)
{
    if (!individual || &typeid(*individual) != &typeid(IndividualImp))
        return false;
    return slotStepDoneFor(step, static_cast<IndividualImp *>(individual), numbersOnly);
}

[[gnu::always_inline]] inline bool Condition::slotStepDoneFor(const SlotStep &step, IndividualImp *self,
                                                             bool numbersOnly)
{
    switch (step.kind) {
    case SlotStep::Nothing:
        return true;
    case SlotStep::AddNumber: {
        if (step.species != static_cast<const Species *>(self->getSpeciesImp()))
            return false;
        TraitValue *held = self->slotAtIndex(step.slot, step.trait, QuantTraitType);
        if (!held)
            return false;
        IndividualImp::storeQuantInPlace(held, step.trait, held->quant() + step.number);
        return true;
    }
    case SlotStep::SetNumber: {
        TraitValue *held = self->slotAtIndex(step.slot, step.trait, QuantTraitType);
        if (!held)
            return false;
        IndividualImp::storeQuantInPlace(held, step.trait, step.number);
        return true;
    }
    case SlotStep::SetState: {
        if (numbersOnly)
            return false;
        TraitValue *held = self->slotAtIndex(step.slot, step.trait, DiscreteTraitType);
        if (!held)
            return false;
        held->setState(*step.state);
        return true;
    }
    default:
        return false;
    }
}

[[gnu::always_inline]] inline bool Condition::runStep(const CaseStep &step, Individual *individual,
                                                      SimulationSite *site)
{
    if (step.condition)
        return step.condition->runHere(individual, site);
    if (step.slot.kind != SlotStep::None) {
        if (slotStepDone(step.slot, individual, false))
            return true;
        // The engine's own individual keeps the trait's slot elsewhere:
        // resolved again next time (the rule's call finds it now).
        if (individual && &typeid(*individual) == &typeid(IndividualImp))
            mCaseStepsGeneration = 0;
    }
    return step.run(step.rule, individual, site);
}

namespace {

using conditionturn::orderingHolds;
using conditionturn::orderingOf;

// The answers of a number comparison of the type (never "=I") by ordering,
// one bit each, as numberHoldsUnrounded gives them.
unsigned char orderingAnswers(Comparison::Type type)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pairs[4][2] = {{nan, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    unsigned char answers = 0;
    for (const auto &pair : pairs)
        if (comparisonvalue::numberHoldsUnrounded(type, pair[0], pair[1]))
            answers = (unsigned char)(answers | 1u << orderingOf(pair[0], pair[1]));
    return answers;
}

} // namespace

[[gnu::noinline]] bool Condition::joinAndRun(Individual *individual, SimulationSite *site)
{
    const unsigned generation = modelChangeGeneration();
    if (mCountsAloneGeneration != generation)
        allowCountsAlone();
    mJoint = Joint();
    mJoint.generation = generation;
    Comparison *only = mOnlyComparison;
    const Trait *stateTrait = nullptr;
    uint32_t stateSlot = 0;
    if (!only || only->quickPlan(stateTrait, stateSlot) != 1)
        return runUnjoined(individual, site);
    if (mCaseStepsGeneration != generation)
        rebuildCaseSteps();
    if (mCaseSteps.size() != 2)
        return runUnjoined(individual, site);
    const SlotStep &first = mCaseSteps[0].slot;
    Condition *nested = mCaseSteps[1].condition;
    if ((first.kind != SlotStep::AddNumber && first.kind != SlotStep::SetNumber) || !first.trait || !nested ||
        nested == this || !nested->mOnlyComparison)
        return runUnjoined(individual, site);
    const Trait *numberTrait = nullptr;
    uint32_t numberSlot = 0;
    Comparison *nestedComparison = nested->mOnlyComparison;
    if (nestedComparison->quickPlan(numberTrait, numberSlot) != 2 || numberTrait != first.trait ||
        numberSlot != first.slot || nestedComparison->traitNumberType() == Comparison::EqualWhole)
        return runUnjoined(individual, site);
    mJoint.numberKind = first.kind;
    mJoint.stateSlot = stateSlot;
    mJoint.numberSlot = numberSlot;
    mJoint.stateTrait = stateTrait;
    mJoint.numberTrait = first.trait;
    // Compared with the individual's trait list as it is (a species' own).
    mJoint.speciesOwner = static_cast<const SpeciesImp *>(first.species);
    mJoint.inRoom = stateSlot < IndividualImp::roomSlots() && numberSlot < IndividualImp::roomSlots();
    mJoint.number = first.number;
    mJoint.nested = nested;
    mJoint.numberHolds = orderingAnswers(nestedComparison->traitNumberType());
    mJoint.numberHolding = TraitValue::holding(first.trait, QuantTraitType);
    // A trait's bounds are fixed while it lives.
    mJoint.plainAdd = first.kind == SlotStep::AddNumber && !static_cast<QuantTraitImp *>(first.trait)->getBounded();
    mJoint.nestsAbove = (mJoint.numberHolds >> 2) & 1u;
    mJoint.places = (unsigned char)(mJoint.inRoom ? stateSlot * OwnRun::kPlaces + numberSlot : OwnRun::kNoPlaces);
    mJoint.numberGetter = nestedComparison->traitNumberGetter();
    mJoint.numberConstant = nestedComparison->traitNumberConstant();
    mJoint.made = true;
    mJoint.heldAt = generation;
    return runJoined(individual, site);
}

[[gnu::noinline]] bool Condition::runJoined(Individual *individual, SimulationSite *site)
{
    return joinedHere(individual, site);
}

[[gnu::noinline]] bool Condition::runUnjoinedCall(Individual *individual, SimulationSite *site)
{
    return runUnjoined(individual, site);
}

[[gnu::always_inline]] inline bool Condition::joinedHere(Individual *individual, SimulationSite *site)
{
    // Another class takes the usual way, which resolves nothing anew for
    // it: the joint is kept.
    if (!individual || &typeid(*individual) != &typeid(IndividualImp))
        return runUnjoinedCall(individual, site);
    const int made = jointTurn(static_cast<IndividualImp *>(individual));
    if (made == kMade)
        return true;
    if (made == kRunNested)
        return mJoint.nested->runOnlyCase(individual, site);
    if (made == kNotMet)
        return runUnjoinedCall(individual, site);
    return leaveJoint(individual, site);
}

bool Condition::runOwnNested(Individual *individual, SimulationSite *site)
{
    Condition *nested = mJoint.nested;
    if (!individual || &typeid(*individual) != &typeid(IndividualImp))
        return nested->runOnlyCase(individual, site);
    return nested->runOwnCase(static_cast<IndividualImp *>(individual), site);
}

[[gnu::noinline]] bool Condition::leaveJoint(Individual *individual, SimulationSite *site)
{
    mJoint.generation = 0;
    mJoint.heldAt = 0;
    return runUnjoined(individual, site);
}

[[gnu::noinline]] bool Condition::askAndRun(Individual *individual, SimulationSite *site)
{
    Comparison *only = mOnlyComparison;
    if (!only)
        return runFirstHoldingCase(individual, site);
    const Trait *trait = nullptr;
    uint32_t slot = 0;
    // A state pair resolved only once its constant was first compared: the
    // joined case is made again next time.
    if (only->quickPlan(trait, slot) == 1 && !mJoint.made)
        mJoint.generation = 0;
    if (!only->valueFor(individual, site))
        return true;
    return runOnlyCase(individual, site);
}

namespace {

#if defined(__GNUC__) && !defined(__clang__)
// The function a virtual call of the rule would reach, taken once so a step
// calls it without the lookup (a GNU C++ extension).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
using BoundRun = bool (*)(BehaviorRule *, Individual *, SimulationSite *);
BoundRun boundDoRules(BehaviorRule *rule)
{
    return reinterpret_cast<BoundRun>(rule->*(&BehaviorRule::doRules));
}
BoundRun boundDoRule(BehaviorRule *rule)
{
    return reinterpret_cast<BoundRun>(rule->*(&BehaviorRule::doRule));
}
#pragma GCC diagnostic pop
#define ZYL_CONDITION_BOUND_CALLS 1
#else
bool stepDoRules(BehaviorRule *rule, Individual *individual, SimulationSite *site)
{
    return rule->doRules(individual, site);
}
#endif

// The rule when it is exactly this class (one address comparison).
Condition *exactCondition(BehaviorRule *rule)
{
    return &typeid(*rule) == &typeid(Condition) ? static_cast<Condition *>(rule) : nullptr;
}

// What the rule does to the engine's own individual when it is exactly one
// of the trait-writing kinds that describe it; None otherwise.
SlotStep slotStepOf(BehaviorRule *rule)
{
    SlotStep step;
    const std::type_info &kind = typeid(*rule);
    if (&kind == &typeid(ConstantTraitChangeBehRule))
        static_cast<ConstantTraitChangeBehRule *>(rule)->planSlotStep(step);
    else if (&kind == &typeid(SetDiscreteTraitToBehRule))
        static_cast<SetDiscreteTraitToBehRule *>(rule)->planSlotStep(step);
    else if (&kind == &typeid(SetQuantitativeTraitToBehRule))
        static_cast<SetQuantitativeTraitToBehRule *>(rule)->planSlotStep(step);
    return step;
}

} // namespace

[[gnu::noinline]] bool Condition::runOnlyCase(Individual *individual, SimulationSite *site)
{
    // Only loads, compares and calls in tail position: no frame (a state
    // is stored through a call, so it is left to the walk).
    if (mCaseStepsGeneration != modelChangeGeneration())
        return runOnlyCaseWalk(individual, site);
    const CaseStep *steps = mCaseSteps.data();
    if (mCaseSteps.size() != 2) {
        // One step that is a rule's call: the walk would make just that.
        if (mCaseSteps.size() == 1 && !steps[0].condition && steps[0].slot.kind == SlotStep::None)
            return steps[0].run(steps[0].rule, individual, site);
        return runOnlyCaseWalk(individual, site);
    }
    if (steps[0].slot.kind == SlotStep::None || !slotStepDone(steps[0].slot, individual, true))
        return runOnlyCaseWalk(individual, site);
    const CaseStep &next = steps[1];
    if (Condition *condition = next.condition)
        return condition->runHere(individual, site);
    if (next.slot.kind != SlotStep::None && slotStepDone(next.slot, individual, true))
        return true;
    return runCaseStepsFrom(individual, site, 1);
}

[[gnu::always_inline]] inline bool Condition::runOwnCase(IndividualImp *self, SimulationSite *site)
{
    if (mCaseStepsGeneration != modelChangeGeneration())
        rebuildCaseSteps();
    // Nothing is called while the steps are made in place: the steps and
    // their count stand as read. Each answers true.
    const CaseStep *steps = mCaseSteps.data();
    const size_t count = mCaseSteps.size();
    for (size_t i = 0; i < count; ++i) {
        const CaseStep &step = steps[i];
        // A step with a slot step is one of the setters, never a condition.
        if (step.slot.kind == SlotStep::None || !slotStepDoneFor(step.slot, self, false))
            return runCaseStepsFrom(self, site, i);
    }
    return true;
}

[[gnu::noinline]] bool Condition::runCaseStepsFrom(Individual *individual, SimulationSite *site, size_t first)
{
    const size_t count = mCaseSteps.size();
    if (first >= count)
        return true;
    for (size_t i = first; i + 1 < count; ++i) {
        if (!runStep(mCaseSteps[i], individual, site))
            return false;
    }
    return runStep(mCaseSteps[count - 1], individual, site);
}

[[gnu::noinline]] bool Condition::runOnlyCaseWalk(Individual *individual, SimulationSite *site)
{
    if (mCaseStepsGeneration != modelChangeGeneration())
        rebuildCaseSteps();
    // The steps there are when the case starts, read by index: a rule run on
    // the way may have them rebuilt. The last step's answer is the case's.
    const size_t count = mCaseSteps.size();
    if (count == 2) {
        if (!runStep(mCaseSteps[0], individual, site))
            return false;
        return runStep(mCaseSteps[1], individual, site);
    }
    return runCaseSteps(individual, site, count);
}

[[gnu::noinline]] bool Condition::runCaseSteps(Individual *individual, SimulationSite *site, size_t count)
{
    if (count == 0)
        return true;
    for (size_t i = 0; i + 1 < count; ++i) {
        if (!runStep(mCaseSteps[i], individual, site))
            return false;
    }
    return runStep(mCaseSteps[count - 1], individual, site);
}

[[gnu::noinline]] void Condition::rebuildCaseSteps()
{
    const unsigned generation = modelChangeGeneration();
    mCaseSteps.clear();
    BehaviorRule *rule = mCaseRules.empty() ? nullptr : mCaseRules.front();
#ifdef ZYL_CONDITION_BOUND_CALLS
    static BehaviorRule *const plain = new BehaviorRule();
    const BoundRun plainDoRules = boundDoRules(plain);
    auto add = [this, plainDoRules](BehaviorRule *step) {
        const BoundRun walk = boundDoRules(step);
        // The base's doRules of a rule without sub-rules is its doRule.
        // The base's doRules of a rule without sub-rules is its doRule: the
        // step is then made in place where the rule describes it.
        if (walk == plainDoRules && step->getNumSubrules() == 0)
            mCaseSteps.push_back({step, boundDoRule(step), exactCondition(step), slotStepOf(step)});
        else
            mCaseSteps.push_back({step, walk, exactCondition(step), SlotStep()});
    };
#else
    auto add = [this](BehaviorRule *step) {
        mCaseSteps.push_back({step, &stepDoRules, exactCondition(step), SlotStep()});
    };
#endif
    // One address comparison: any other rule (or this class known by another
    // type record) is run through its doRules.
    if (rule && &typeid(*rule) == &typeid(BehaviorRule)) {
        const int count = rule->getNumSubrules();
        for (int i = 0; i < count; ++i)
            add(rule->getSubrule(i));
    } else if (rule) {
        add(rule);
    }
    mCaseStepsGeneration = generation;
}
#undef ZYL_CONDITION_BOUND_CALLS

[[gnu::noinline]] bool Condition::runFirstHoldingCase(Individual *individual, SimulationSite *site)
{
    if (mChoice.generation != modelChangeGeneration()) [[unlikely]]
        planCaseChoice();
    AreaSingleSpecIndivGetter *counter = mChoice.counter;
    if (!counter || !individual || !engineReadersInUse(CountReader | NumberReader)) [[unlikely]]
        return runFirstAsked(individual, site);
    // What each comparison's valueFor answers: the count around the
    // individual against its constant. The first ask leaves the count held
    // or the list kept, so every later ask in the turn answers the same
    // without a search or a draw: it is asked once here.
    SimulationSiteImp *running = site && &typeid(*site) == &typeid(SimulationSiteImp)
                                     ? static_cast<SimulationSiteImp *>(site)
                                     : behaviorSite(site);
    const float found = float(counter->countAroundHere(running, individual));
    const CaseChoice::Case *cases = mChoice.cases.data();
    const size_t count = mChoice.cases.size();
    for (size_t i = 0; i < count; ++i)
        if (orderingHolds(cases[i].countHolds, found, cases[i].countConstant->getFloat()))
            return runChosenCase(cases[i], individual, site);
    return true;
}

[[gnu::noinline]] bool Condition::runFirstAsked(Individual *individual, SimulationSite *site)
{
    const size_t count = mChoice.cases.size();
    for (size_t i = 0; i < count; ++i) {
        if (mComparisons[i]->valueFor(individual, site))
            return runChosenCase(mChoice.cases[i], individual, site);
    }
    return true;
}

[[gnu::always_inline]] inline bool Condition::runChosenCase(const CaseChoice::Case &chosen, Individual *individual,
                                                            SimulationSite *site)
{
    BehaviorRule *rule = chosen.rule;
    if (!rule)
        return true;
    // A comparison that changed the model leaves the choice to be made
    // again; the rule is asked the usual way meanwhile.
    if (mChoice.generation != modelChangeGeneration()) [[unlikely]]
        return rule->doRules(individual, site);
    if (chosen.slot.kind != SlotStep::None) {
        if (slotStepDone(chosen.slot, individual, false))
            return true;
        // The engine's own individual keeps the trait's slot elsewhere:
        // resolved again next time (the rule's call finds it now).
        if (individual && &typeid(*individual) == &typeid(IndividualImp))
            mChoice.generation = 0;
    }
    return chosen.run(rule, individual, site);
}

void Condition::planCaseChoice()
{
    const unsigned generation = modelChangeGeneration();
    mChoice.cases.clear();
    mChoice.counter = nullptr;
#if defined(__GNUC__) && !defined(__clang__)
    static BehaviorRule *const plain = new BehaviorRule();
    const BoundRun plainDoRules = boundDoRules(plain);
#endif
    AreaSingleSpecIndivGetter *shared = nullptr;
    bool oneCount = !mComparisons.empty();
    for (size_t i = 0; i < mComparisons.size(); ++i) {
        CaseChoice::Case chosen;
        BehaviorRule *rule = i < mCaseRules.size() ? mCaseRules[i] : nullptr;
        chosen.rule = rule;
        if (rule) {
#if defined(__GNUC__) && !defined(__clang__)
            const BoundRun walk = boundDoRules(rule);
            if (walk != plainDoRules) {
                chosen.run = walk;
            } else if (rule->getNumSubrules() == 0) {
                // The base's doRules of a rule without sub-rules is its
                // doRule, made in place where the rule describes it.
                chosen.run = boundDoRule(rule);
                chosen.slot = slotStepOf(rule);
            } else {
                // The base's doRules of a rule with sub-rules is the chain.
                chosen.run = &BehaviorRule::walkChain;
            }
#else
            chosen.run = &stepDoRules;
#endif
        }
        Comparison *comparison = mComparisons[i];
        AreaSingleSpecIndivGetter *counter = comparison->countPairGetter();
        if (!counter || (shared && counter != shared))
            oneCount = false;
        shared = counter;
        if (counter) {
            chosen.countConstant = comparison->countPairConstant();
            chosen.countHolds = orderingAnswers(comparison->countPairType());
        }
        mChoice.cases.push_back(chosen);
    }
    mChoice.counter = oneCount ? shared : nullptr;
    mChoice.generation = generation;
}

void Condition::allowCountsAlone()
{
    const unsigned generation = modelChangeGeneration();
    mCountsAloneGeneration = generation;
    // Each count pair is asked through its search's countAround only while
    // these readers are the engine's own; installing others moves the count.
    if (!engineReadersInUse(CountReader | NumberReader))
        return;
    // A search the condition owns is in the scope of its comparisons and of
    // the rules under it only; one a comparison defines is held by that
    // comparison alone.
    for (InfoGetter *own : getOwnInfoGetters()) {
        AreaSingleSpecIndivGetter *counter = AreaSingleSpecIndivGetter::blockCounter(own);
        if (counter && countedOnlyUnder(this, counter))
            counter->allowCountOnly(generation);
    }
    for (Comparison *comparison : mComparisons) {
        AreaSingleSpecIndivGetter *counter = comparison->ownedCountGetter();
        if (counter && comparison->useOf(counter) == Comparison::GetterUse::CountOnly)
            counter->allowCountOnly(generation);
    }
}

bool Condition::countedOnlyUnder(BehaviorRule *rule, const InfoGetter *getter)
{
    // The bindings the rule's kind keeps (every role bound by
    // "UseInfoGetter"), as it writes them.
    std::unique_ptr<InfoGetterUseNameVecHolder> bound(rule->getInfoGetters());
    if (bound) {
        for (const InfoGetterWithUseName *pair : bound->pairs)
            if (pair && pair->getter == getter)
                return false;
    }
    if (auto *condition = dynamic_cast<Condition *>(rule)) {
        for (const Comparison *comparison : condition->mComparisons)
            if (comparison->useOf(getter) == Comparison::GetterUse::Other)
                return false;
    }
    const int count = rule->getNumSubrules();
    for (int i = 0; i < count; ++i) {
        BehaviorRule *sub = rule->getSubrule(i);
        if (sub && !countedOnlyUnder(sub, getter))
            return false;
    }
    return true;
}

void Condition::addToResetPlan(GetterResetPlan &plan)
{
    for (Comparison *comparison : mComparisons)
        comparison->addToResetPlan(plan, true);
    BehaviorRule::addToResetPlan(plan);
}

void Condition::completeXMLRepresentation(jovXMLElement *element)
{
    element->addElement(new jovXMLElement("RuleName", "Condition"));
    if (!getName().IsEmpty())
        element->addElement(new jovXMLElement("Nickname", getName()));
    for (InfoGetter *getter : getOwnInfoGetters())
        element->addElement(getter->makeXMLRepresentation());
    for (size_t i = 0; i < mComparisons.size(); ++i) {
        auto *caseElement = new jovXMLElement("Case");
        caseElement->addElement(mComparisons[i]->makeXMLRepresentation());
        if (BehaviorRule *rule = getSubrule(int(i)))
            caseElement->addElement(rule->makeXMLRepresentation());
        element->addElement(caseElement);
    }
}

void registerConditionRule()
{
    BehaviorRule::factory().add("Condition", [](const jovString &name, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species) {
        return new Condition(name, nickname, model, species);
    });
}

} // namespace ZylModel
