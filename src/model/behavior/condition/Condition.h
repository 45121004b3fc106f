#pragma once
// The behaviour rule "Condition": a switch over rules. Each "Case" of its
// element holds a "Comparison" and a "BehaviorRule"; for each individual the
// rule of the first case whose comparison holds runs, and its answer is the
// condition's. Later cases are not asked. When no comparison holds the
// condition answers true and runs nothing.
//
// The case rules are the condition's sub-rules, the i-th comparison going
// with the i-th sub-rule. The comparisons and case rules see the getters of
// the enclosing rules and of the condition itself, and the functions the
// condition received from its enclosing rule.

#include "model/behavior/SlotStep.h"
#include "model/behavior/condition/CaseChoice.h"
#include "model/rule/BehaviorRule.h"

#include <vector>

namespace ZylModel {

class Comparison;
class FloatParameter;
class IndividualImp;
class SpeciesQuantTraitValueGetter;
class TraitOwnerImp;

class Condition : public BehaviorRule
{
public:
    Condition(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
              SpeciesImp *species);
    ~Condition() override;

    bool doRules(Individual *individual, SimulationSite *site) override;
    // "RuleName", "Nickname", the own getters, then one "Case" per comparison.
    void completeXMLRepresentation(jovTools::jovXMLElement *element) override;

    int getNumComparisons() const { return int(mComparisons.size()); }
    Comparison *getComparison(int index) const;

    // The turns of the engine's own individuals of one species made in the
    // caller while the joined growing case (see mJoint) holds for them at
    // the engine's present change count: ownTurnsHold tells. ownRun
    // (ConditionOwnTurn.h) reads the joint's parts once for a run of such
    // turns in which the caller calls nothing; its turn() (the caller has
    // checked the individual's class and species) makes a turn up to the
    // nested case and answers kMade when the turn is made (doRules would
    // answer true), kRunNested when the nested case is to run now
    // (runOwnNested, whose answer is the turn's), kNotMet with nothing
    // changed when doRules must make the turn (a state not met before, slots
    // elsewhere).
    bool ownTurnsHold(unsigned generation, const TraitOwnerImp *species) const
    {
        return mJoint.heldAt == generation && mJoint.inRoom &&
               (mJoint.numberKind != SlotStep::AddNumber || mJoint.speciesOwner == species);
    }
    // What a joined turn made: kMade (the answer is true), kRunNested (the
    // nested case's rule runs now), or before anything changed kNotMet (the
    // usual way compares the state and keeps the joint) or kLeave
    // (leaveJoint).
    static constexpr int kMade = 1;
    static constexpr int kRunNested = 2;
    static constexpr int kNotMet = -1;
    static constexpr int kLeave = -2;
    class OwnRun;
    inline OwnRun ownRun() const;
    // The nested case's rule for the individual of a turn that answered
    // kRunNested, as doRules would run it there.
    bool runOwnNested(Individual *individual, SimulationSite *site);
    // Whether ownTurnsHold can ever answer true: a condition of one case.
    bool mayTakeOwnTurns() const { return mOnlyComparison != nullptr; }

protected:
    // A reset reaches the comparisons' own getters, then the rule's and the
    // case rules'.
    void addToResetPlan(GetterResetPlan &plan) override;
    // Reads the "Case" children.
    void loadRuleParts(jovTools::jovXMLElement *element, const std::vector<InfoGetter *> &scopeGetters,
                       const RuleFunctionMap &receivedFunctions, std::vector<TempLinkedParamValue> &pendingLinks,
                       std::vector<jovTools::jovString> *errors) override;

private:
    // Runs the rule of the first case whose comparison holds (any number of
    // cases); true when none holds.
    bool runFirstHoldingCase(Individual *individual, SimulationSite *site);
    // runFirstHoldingCase asking each comparison in turn.
    bool runFirstAsked(Individual *individual, SimulationSite *site);
    // Makes mChoice afresh at the engine's present change count.
    void planCaseChoice();
    // Runs the chosen case's rule as mChoice says.
    inline bool runChosenCase(const CaseChoice::Case &chosen, Individual *individual, SimulationSite *site);
    // doRules when the one comparison's answer is not at hand, or with
    // other than one case.
    bool askAndRun(Individual *individual, SimulationSite *site);
    // Runs the rule of the one case. When it is a plain container (exactly
    // the base rule: no action of its own, the base chain), its sub-rules
    // run from mCaseSteps in order while each answers true, as its own
    // doRules would; any other rule is the one step, its doRules.
    // The usual case is made without a frame: two steps, the first a slot
    // step that applies, the second a slot step or a condition; anything
    // else goes to runOnlyCaseWalk (before any step ran) or to
    // runCaseStepsFrom (after the first).
    bool runOnlyCase(Individual *individual, SimulationSite *site);
    bool runOnlyCaseWalk(Individual *individual, SimulationSite *site);
    // runOnlyCase for the engine's own individual (its class checked): the
    // steps that carry a slot step made in place one after the other, the
    // class checked once; from the first that is not one, or does not apply
    // to the individual, the walk goes on through runCaseStepsFrom.
    bool runOwnCase(IndividualImp *self, SimulationSite *site);
    // The general walk of runOnlyCase over the first count steps.
    bool runCaseSteps(Individual *individual, SimulationSite *site, size_t count);
    // The walk of the steps from first on, with the count there is now.
    bool runCaseStepsFrom(Individual *individual, SimulationSite *site, size_t first);
    // Lets each block search this condition defines (its own getters, and
    // those its comparisons define) answer its count alone at the engine's
    // present change count when nothing holding it asks anything but the
    // count: the engine's count and number readers are in use, and among
    // the comparisons and rules that can hold it (those of this condition
    // and of every rule under it; the search is seen nowhere else) each
    // comparison naming it asks it only as the count of its count pair and
    // no rule is bound to it. Made once per change count.
    void allowCountsAlone();
    // Whether the getter is asked as a count only, or not at all, by the
    // comparisons and bindings of the rule and of every rule under it.
    static bool countedOnlyUnder(BehaviorRule *rule, const InfoGetter *getter);
    // Fills mCaseSteps afresh at the engine's present change count, which
    // moves with the rule trees (sub-rules are added only through
    // addSubrule), the parameters and the traits.
    void rebuildCaseSteps();

    // How one step of the case runs its rule: the rule's doRules, or
    // straight its doRule when that is all its doRules would do.
    using CaseRun = bool (*)(BehaviorRule *, Individual *, SimulationSite *);
    struct CaseStep
    {
        BehaviorRule *rule;
        CaseRun run;
        // The rule when it is exactly a condition: its doRules is then
        // made here.
        Condition *condition;
        // What the rule does to the engine's own individual when it is one
        // of the trait-writing kinds that say so (made here then).
        SlotStep slot;
    };
    // What doRules does, made in the caller.
    inline bool runHere(Individual *individual, SimulationSite *site);
    // Whether mJoint holds at the engine's present change count.
    inline bool jointHolds() const;
    // runHere when mJoint does not hold: made first when it is stale.
    bool runOther(Individual *individual, SimulationSite *site);
    // runHere without the joined case.
    inline bool runUnjoined(Individual *individual, SimulationSite *site);
    bool runUnjoinedCall(Individual *individual, SimulationSite *site);
    // Makes mJoint afresh at the engine's present change count, then runs
    // as runHere does.
    bool joinAndRun(Individual *individual, SimulationSite *site);
    // The joined case (see mJoint); anything it does not cover goes to
    // leaveJoint before anything changed, which drops mJoint until it is
    // made again and runs the usual way.
    inline bool joinedHere(Individual *individual, SimulationSite *site);
    // joinedHere for the engine's own individual up to the nested case:
    // kMade, kRunNested, or before anything changed kNotMet or kLeave.
    inline int jointTurn(IndividualImp *self);
    // The joint's number step on the slot, the nested getter told the new
    // number; answers whether the nested comparison holds for it.
    struct Joint;
    static inline bool stepJointNumber(const Joint &joint, TraitValue *number, float constant);
    // The nested comparison's answer for the number now in the slot, the
    // nested getter told it.
    static inline bool nestedHoldsFor(const Joint &joint, float now, float constant);
    bool runJoined(Individual *individual, SimulationSite *site);
    bool leaveJoint(Individual *individual, SimulationSite *site);
    inline bool runStep(const CaseStep &step, Individual *individual, SimulationSite *site);
    // The step's slot step made for the individual: false, with nothing
    // changed, when it does not apply to it (the rule is called then), or
    // when it stores a state and numbersOnly is set.
    static inline bool slotStepDone(const SlotStep &step, Individual *individual, bool numbersOnly);
    // slotStepDone for the engine's own individual, its class checked.
    static inline bool slotStepDoneFor(const SlotStep &step, IndividualImp *self, bool numbersOnly);

    std::vector<Comparison *> mComparisons;
    // The sub-rule each comparison runs (getSubrule of its index, fixed once
    // the case is loaded: sub-rules are only ever appended).
    std::vector<BehaviorRule *> mCaseRules;
    // The comparison when there is exactly one case, else null.
    Comparison *mOnlyComparison = nullptr;
    std::vector<CaseStep> mCaseSteps;
    // How runFirstHoldingCase picks and runs a case (see CaseChoice.h).
    CaseChoice mChoice;
    // The generation mCaseSteps was built at; 0: never.
    unsigned mCaseStepsGeneration = 0;
    // The generation allowCountsAlone was made at; 0: never.
    unsigned mCountsAloneGeneration = 0;

    // The usual growing case made in one pass for the engine's own
    // individual, its class checked once: one case whose comparison is a
    // state against a text, whose case adds to or sets a trait's number
    // and then runs a condition of one case whose comparison is that same
    // number against a number. The number's slot is found once for the
    // store and the nested comparison. Good while the engine's change
    // count is generation (0: not made); made says whether the condition
    // has that shape.
    struct Joint
    {
        unsigned generation = 0;
        bool made = false;
        // The generation while made, else 0: the one check a turn makes.
        unsigned heldAt = 0;
        SlotStep::Kind numberKind = SlotStep::None;
        uint32_t stateSlot = 0;
        uint32_t numberSlot = 0;
        const Trait *stateTrait = nullptr;
        Trait *numberTrait = nullptr;
        // The number step's species as a trait list (null: none).
        const TraitOwnerImp *speciesOwner = nullptr;
        // Both slots lie in the room a holder has for its first slots.
        bool inRoom = false;
        // For a run of own turns: whether the step adds to a number without
        // bounds (stored as the sum itself), and the nested comparison's
        // answer for a number above its constant.
        bool plainAdd = false;
        bool nestsAbove = false;
        // The slots' places in the room as OwnRun::slotPlaces tells them.
        unsigned char places = 0;
        float number = 0.0f;
        // The nested comparison's parts: the answers of its type (never
        // "=I") by how the numbers stand, one bit each, and the rest below.
        unsigned char numberHolds = 0;
        // The number's slot as TraitValue::holds compares it.
        uintptr_t numberHolding = 0;
        Condition *nested = nullptr;
        SpeciesQuantTraitValueGetter *numberGetter = nullptr;
        FloatParameter *numberConstant = nullptr;
    };
    Joint mJoint;
};

// Adds "Condition" to BehaviorRule::factory(); called from
// registerBehaviorRules().
void registerConditionRule();

} // namespace ZylModel
