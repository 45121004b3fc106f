/*
 * Moves one number of an individual or a site each time doRule is called, by adding, limiting or
 * scaling it. A rule finds its trait, reads the present value, works out the new one and stores it
 * within the trait's range. Two rules also have a short path that writes straight into the value's
 * slot and hands every unusual case to a general path; both paths must give the same result, so a
 * change to one belongs in the other. The constant change also keeps a resolved plan that holds
 * only while the engine's change count stands still. Only the cost rule removes individuals.
 */
#include "model/behavior/other/EnergyTraitRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/behavior/SlotStep.h"
#include "model/core/SimulationSite.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"

#include <cctype>

namespace ZylModel {

using jovTools::jovString;

namespace {

// The engine's own individual behind the interface; null for anything else.
IndividualImp *engineIndividual(Individual *individual)
{
    return behaviorIndividual(individual);
}

// The species' energy trait, or null.
Trait *energyTraitOf(IndividualImp *individual)
{
    // An individual may have no species, and a species no energy trait; the callers treat both
    // alike and leave the energy untouched.
    SpeciesImp *species = individual->getSpeciesImp();
    return species ? species->getEnergyTrait() : nullptr;
}

} // namespace

// ---- Cost of Living ----

CostOfLivingBehRule::CostOfLivingBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                         SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

CostOfLivingBehRule::~CostOfLivingBehRule()
{
    // The rule owns the parameters made in initParameters, so a parameter added there needs its
    // delete here. The other rules of this file follow the same pattern.
    delete mCost;
    delete mDieAtZero;
}

void CostOfLivingBehRule::initParameters()
{
    mCost = addFloatParameter("Cost of living per timestep", false, 0.0f, 0.0f, 0.0f);
    mDieAtZero = addBoolParameter("Die at 0?", false);
}

bool CostOfLivingBehRule::doRule(Individual *individual, SimulationSite *site)
{
    // The usual case in place: the engine's own individual whose energy
    // slot the trait's hint finds is read and written through that one slot,
    // bounded as the setter bounds it. Nothing here can throw, so the guard
    // is left to the rare death and to the general path.
    Trait *trait;
    // The call fills in trait, which may be read only when a slot comes back.
    if (TraitValue *held = behaviorEnergySlot(individual, trait)) {
        // Copied before the store, which overwrites the slot, because the death test needs the old
        // number. Energy 1 with cost 2 is stored as -1, or as the nearest allowed value, and the
        // individual lives on; if the stored value is 0 or less, the next call goes on to
        // dieOfCost.
        const float energy = held->quant();
        TraitValueOwnerImp::storeQuantInPlace(held, trait, energy - mCost->getFloat());
        // Written as a negation so that an energy that is not a number counts as alive, just as it
        // does in doRuleInGeneral.
        if (!(energy <= 0.0f))
            return true;
        return dieOfCost(individual, site);
    }
    return doRuleInGeneral(individual, site);
}

BehaviorRule::OwnClassStep CostOfLivingBehRule::ownClassStep() const
{
    return ownClassStepOf(this, &ownClassDoRule<CostOfLivingBehRule>);
}

bool CostOfLivingBehRule::dieOfCost(Individual *individual, SimulationSite *site)
{
    // The cost is already stored by now, so without the option or without a site the individual
    // simply lives on with the lower energy.
    if (!mDieAtZero->getBool() || !site)
        return true;
    return guardRule([&] {
        site->deleteIndividual(individual);
        return false;
    });
}

bool CostOfLivingBehRule::doRuleInGeneral(Individual *individual, SimulationSite *site)
{
    return guardRule([&] {
        IndividualImp *self = engineIndividual(individual);
        if (!self)
            return true;
        // Any number above 0 would do: it keeps an individual without an energy trait from passing
        // the death test. A trait that is not carried reads as 1e37 and fails that test too.
        float energy = 1.0f;
        if (Trait *trait = energyTraitOf(self)) {
            energy = self->getQuantTraitValue(trait);
            self->setQuantTraitValue(trait, energy - mCost->getFloat());
        }
        // The energy before this step's cost decides.
        if (energy <= 0.0f && mDieAtZero->getBool() && site) {
            // After this the individual must not be used again, and the answer false tells the
            // caller so.
            site->deleteIndividual(individual);
            return false;
        }
        return true;
    });
}

// ---- Boost Energy ----

BoostEnergyBehRule::BoostEnergyBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                       SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

BoostEnergyBehRule::~BoostEnergyBehRule()
{
    delete mAmount;
}

void BoostEnergyBehRule::initParameters()
{
    mAmount = addFloatParameter("Energy increase amount", false, 0.0f, 0.0f, 0.0f);
}

bool BoostEnergyBehRule::doRule(Individual *individual, SimulationSite *)
{
    return guardRule([&] {
        IndividualImp *self = engineIndividual(individual);
        if (!self)
            return true;
        // The setter bounds the sum: with an upper bound of 100, energy 95 and an amount of 10 end
        // at 100. Without an energy trait nothing happens.
        if (Trait *trait = energyTraitOf(self))
            self->setQuantTraitValue(trait, self->getQuantTraitValue(trait) + mAmount->getFloat());
        return true;
    });
}

// ---- Constant Trait Change ----

ConstantTraitChangeBehRule::ConstantTraitChangeBehRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

ConstantTraitChangeBehRule::~ConstantTraitChangeBehRule()
{
    delete mTrait;
    delete mConstant;
    delete mVariance;
}

void ConstantTraitChangeBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait");
    mConstant = addFloatParameter("Constant", false, 0.0f, 0.0f, 0.0f);
    mVariance = addFloatParameter("Variance", false, 0.0f, 0.0f, 0.0f);
}

// Copies all that the short path of doRule needs, so that path reads no parameter. It runs only
// when the change count has moved or a slot was missed, and is kept out of line so that doRule
// stays small.
[[gnu::noinline]] void ConstantTraitChangeBehRule::resolvePlan()
{
    Trait *trait = mTrait->getTrait();
    // The class must match exactly, since a derived trait class could behave differently. The
    // variance test has to agree with the ones in planSlotStep and changeThroughSetter, or the
    // paths would differ on when to draw.
    const bool plain = trait && &typeid(*trait) == &typeid(QuantTraitImp) && !(double(mVariance->getFloat()) > 1e-7);
    // A null trait here sends every call to changeThroughSetter until the plan is resolved again.
    mPlanTrait = plain ? trait : nullptr;
    mPlanSpecies = mTrait->getSpecies();
    mPlanSlot = plain ? trait->slotHint() : 0;
    mPlanConstant = mConstant->getFloat();
    // The plan holds copies, so a change to the trait, constant or variance must move this count;
    // otherwise doRule would go on with the old numbers.
    mPlanGeneration = modelChangeGeneration();
}

void ConstantTraitChangeBehRule::planSlotStep(SlotStep &step)
{
    // Reset first, so that the early return below leaves a default step and nothing from an
    // earlier plan.
    step = SlotStep();
    Trait *trait = mTrait->getTrait();
    const Species *species = mTrait->getSpecies();
    // A missing species or trait, another trait class or a draw: the rule's call.
    if (!species || !trait || &typeid(*trait) != &typeid(QuantTraitImp) || double(mVariance->getFloat()) > 1e-7)
        return;
    step.kind = SlotStep::AddNumber;
    step.trait = trait;
    step.species = species;
    step.slot = trait->slotHint();
    // The number is a copy too, so the step is good only as long as the parameters stay as they
    // are.
    step.number = mConstant->getFloat();
}

bool ConstantTraitChangeBehRule::doRule(Individual *individual, SimulationSite *)
{
    // The usual case straight: the engine's own individual and number trait
    // class, the trait's slot where it was found and nothing to draw. The
    // sum and the bounds are those of the general path below.
    if (mPlanGeneration != modelChangeGeneration())
        resolvePlan();
    // The null test must come before typeid, which throws on a null pointer dereferenced. The
    // exact class match is what makes the static_cast below valid.
    if (mPlanTrait && individual && &typeid(*individual) == &typeid(IndividualImp)) {
        auto *self = static_cast<IndividualImp *>(individual);
        // An individual of another species falls through to the setter path, which tests the
        // species again and leaves it unchanged.
        if (mPlanSpecies == static_cast<Species *>(self->getSpeciesImp())) {
            if (TraitValue *held = self->slotAtIndex(mPlanSlot, mPlanTrait, QuantTraitType)) {
                IndividualImp::storeQuantInPlace(held, mPlanTrait, held->quant() + mPlanConstant);
                return true;
            }
            // Found elsewhere by the general path: resolved again next time.
            mPlanGeneration = 0;
        }
    }
    // Reached without a plan, for another class or species, or after a missed slot. The general
    // path takes nothing from the plan and checks everything anew.
    return changeThroughSetter(individual);
}

[[gnu::noinline]] bool ConstantTraitChangeBehRule::changeThroughSetter(Individual *individual)
{
    return guardRule([&] {
        IndividualImp *self = engineIndividual(individual);
        Trait *trait = mTrait->getTrait();
        if (!self || !trait || mTrait->getSpecies() != static_cast<Species *>(self->getSpeciesImp()))
            return true;
        // The engine's own number trait class answers its type without the
        // call; any other class is asked.
        if (&typeid(*trait) != &typeid(QuantTraitImp) && trait->getTraitType() != QuantTraitType)
            return true;
        // With value 10, constant 2 and no variance the result is 12. With a variance of 0.5 the
        // change is drawn around 2, so the result mostly lies between 11 and 13.
        const float value = self->getQuantTraitValue(trait);
        const float constant = mConstant->getFloat();
        const float spread = mVariance->getFloat();
        // "Variance" is taken as the standard deviation of the draw.
        const float change = double(spread) > 1e-7 ? jovRandom::randomNormal(constant, spread) : constant;
        self->setQuantTraitValue(trait, value + change);
        return true;
    });
}

// ---- Change Site Trait Value ----

ChangeSiteTraitValueBehRule::ChangeSiteTraitValueBehRule(const jovString &ruleName, const jovString &nickname,
                                                         VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

ChangeSiteTraitValueBehRule::~ChangeSiteTraitValueBehRule()
{
    delete mTrait;
    delete mTraitName;
    delete mConstant;
}

void ChangeSiteTraitValueBehRule::initParameters()
{
    mTrait = addSiteTraitParameter("Trait");
    mTraitName = addStringParameter("Trait name", jovString());
    mConstant = addFloatParameter("Constant", false, 0.0f, 0.0f, 0.0f);
}

bool ChangeSiteTraitValueBehRule::doRule(Individual *, SimulationSite *site)
{
    return guardRule([&] {
        // The cast gives null for a null site as well as for a site of another class, and both end
        // without a change.
        auto *running = dynamic_cast<SimulationSiteImp *>(site);
        if (!running)
            return true;
        // The addition is made once for each call, not once for each site: 20 individuals handled
        // at one site with a constant of 0.5 raise its trait by 10, as far as its range allows.
        const float constant = mConstant->getFloat();
        // The current site's value; the site named with the trait is ignored.
        if (Trait *trait = mTrait->getTrait()) {
            running->addToQuantTraitValue(trait, constant);
        } else {
            const jovString &name = mTraitName->getString();
            // With neither a trait nor a name there is nothing to change, which is not treated as
            // an error.
            if (!name.IsEmpty())
                running->addToQuantTraitValue(name, constant);
        }
        return true;
    });
}

// ---- Limit Trait ----

LimitTraitBehRule::LimitTraitBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

LimitTraitBehRule::~LimitTraitBehRule()
{
    delete mTrait;
    delete mConstant;
    delete mMinimum;
    delete mMode;
}

void LimitTraitBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait");
    mConstant = addFloatParameter("Constant", false, 0.0f, 0.0f, 0.0f);
    mMinimum = addFloatParameter("Minimum", false, 0.0f, 0.0f, 0.0f);
    mMode = addStringParameter("Above or below?", "Above");
}

bool LimitTraitBehRule::doRule(Individual *individual, SimulationSite *)
{
    IndividualImp *self = engineIndividual(individual);
    Trait *trait = mTrait->getTrait();
    if (!self || !trait)
        return true;
    const float limit = mConstant->getFloat();
    const float value = self->getQuantTraitValue(trait);
    const jovString &mode = mMode->getString();
    // Only the first letter counts, so "range" and "R" mean the same. The cast to unsigned char is
    // needed because toupper is undefined for negative char values.
    const char first = mode.IsEmpty() ? '\0' : char(std::toupper(static_cast<unsigned char>(mode.GetChar(0))));
    if (first == 'A') {
        // The constant is the lower bound here: with 5, a value of 3 becomes 5 and 8 stays.
        if (limit > value)
            self->setQuantTraitValue(trait, limit);
    } else if (first == 'R') {
        // With a minimum of 2 and a constant of 8, 1 becomes 2, 9 becomes 8 and 5 stays. The
        // minimum has to be no greater than the constant for the two to form a range.
        const float minimum = mMinimum->getFloat();
        if (minimum > value)
            self->setQuantTraitValue(trait, minimum);
        else if (value > limit)
            self->setQuantTraitValue(trait, limit);
    } else if (value > limit) {
        // A trait that is not carried reads as 1e37 and can get this far, but the setter then
        // writes nothing.
        self->setQuantTraitValue(trait, limit);
    }
    return true;
}

// ---- Proportional Trait Change ----

ProportionalTraitChangeBehRule::ProportionalTraitChangeBehRule(const jovString &ruleName, const jovString &nickname,
                                                               VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

ProportionalTraitChangeBehRule::~ProportionalTraitChangeBehRule()
{
    delete mTrait;
    delete mChange;
    delete mSiteChange;
}

void ProportionalTraitChangeBehRule::initParameters()
{
    mTrait = addSpeciesTraitParameter("Trait");
    mChange = addFloatParameter("Proportional change", false, 0.0f, 0.0f, 0.0f);
    mSiteChange = addSiteNumberMapParameter("Site proportional change", false, 0.0f, 0.0f, false, 0.0f);
}

bool ProportionalTraitChangeBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = engineIndividual(individual);
    Trait *trait = mTrait->getTrait();
    if (!self || !trait)
        return true;
    float proportion = mChange->getFloat();
    // An empty map is skipped without a lookup. Otherwise the general proportion goes in as the
    // fallback for a site that has no entry.
    if (site && !mSiteChange->getMap().empty())
        proportion = mSiteChange->getNumber(site->getModelSite(), proportion);
    // A proportion of 0.1 turns 50 into 55, -0.2 turns it into 40, and -1 gives 0. The change
    // compounds over calls: a second one with 0.1 gives 60.5.
    self->setQuantTraitValue(trait, self->getQuantTraitValue(trait) * (proportion + 1.0f));
    return true;
}

void registerEnergyTraitRules()
{
    // A rule class added to this file needs a line here as well, or the factory will not know it
    // by name.
    addBehaviorKind<CostOfLivingBehRule>("Cost of Living");
    addBehaviorKind<BoostEnergyBehRule>("Boost Energy");
    addBehaviorKind<ConstantTraitChangeBehRule>("Constant Trait Change");
    addBehaviorKind<ChangeSiteTraitValueBehRule>("Change Site Trait Value");
    addBehaviorKind<LimitTraitBehRule>("Limit Trait");
    addBehaviorKind<ProportionalTraitChangeBehRule>("Proportional Trait Change");
}

} // namespace ZylModel
