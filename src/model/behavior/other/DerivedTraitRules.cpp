/*
 * Four rules that overwrite one numeric trait of an individual with a value worked out from
 * another trait, a site trait, a population count or a distance. The first two turn a function
 * name into a DerivedFunction, remembered between runs, and compute with derivedValue; the other
 * two do their own arithmetic or measuring. All results go through setDerivedTrait, which refuses
 * infinities and NaN. Each doRule returns true, also when an input is missing and the trait is
 * left as it was.
 */
#include "model/behavior/other/DerivedTraitRules.h"

#include "model/behavior/BehaviorKind.h"
#include "model/behavior/BehaviorSupport.h"
#include "model/core/ModelSite.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"

#include <cmath>
#include <cstring>

namespace ZylModel {

using jovTools::jovString;

namespace {

// The functions a derived value may be computed with; the name is matched
// exactly once per use, against a short fixed table.
enum class DerivedFunction {
    // Numbering starts at 0 and must stay non-negative: cachedDerivedFunction stores these as int
    // and takes a negative number to mean that nothing has been looked up yet.
    Linear,
    Add,
    Subtract,
    AddFraction,
    SubtractFraction,
    AddFractionPos,
    SubtractFractionPos,
    AddProportion,
    SubtractProportion,
    Divide,
    Equal,
    // The answer for names outside the table and for names barred to population counts;
    // derivedValue then returns the dependent trait's present value.
    Unchanged
};

DerivedFunction derivedFunctionNamed(const jovString &name, bool fromPopulation)
{
    struct Entry
    {
        const char *name;
        DerivedFunction function;
        // Whether the name may be used when the independent value is a population count. The three
        // entries marked false give Unchanged there, although the name itself is known.
        bool forPopulation;
    };
    static const Entry table[] = {
        {"Linear", DerivedFunction::Linear, true},
        {"Add", DerivedFunction::Add, true},
        {"Subtract", DerivedFunction::Subtract, true},
        {"AddFraction", DerivedFunction::AddFraction, true},
        {"SubtractFraction", DerivedFunction::SubtractFraction, false},
        {"AddFractionPos", DerivedFunction::AddFractionPos, false},
        {"SubtractFractionPos", DerivedFunction::SubtractFractionPos, false},
        {"AddProportion", DerivedFunction::AddProportion, true},
        {"SubtractProportion", DerivedFunction::SubtractProportion, true},
        {"Divide", DerivedFunction::Divide, true},
        {"Equal", DerivedFunction::Equal, true},
    };
    for (const Entry &entry : table)
        if (name == entry.name)
            return (entry.forPopulation || !fromPopulation) ? entry.function : DerivedFunction::Unchanged;
    return DerivedFunction::Unchanged;
}

// a minus a truncated toward zero.
float fractionOf(float a)
{
    // The sign is kept: 2.75 gives 0.75 and -2.75 gives -0.75.
    return a - std::trunc(a);
}

// The fractional part for the "Pos" forms: one minus the fraction of |x|
// for a negative x.
float positiveFractionOf(float x)
{
    // For -2.25 this is 1 - 0.25 = 0.75, where fractionOf alone would give -0.25. A whole negative
    // number such as -2 gives 1.
    return x >= 0.0f ? fractionOf(x) : 1.0f - fractionOf(-x);
}

// x is the independent value and d the dependent trait's present value. Linear and Equal ignore d,
// so running them again with the same inputs gives the same result; forms such as Add build on d
// and accumulate from run to run. Only Linear uses p2.
float derivedValue(DerivedFunction function, float x, float d, float p1, float p2)
{
    switch (function) {
    case DerivedFunction::Linear:
        return x * p1 + p2;
    case DerivedFunction::Add:
        return d + x;
    case DerivedFunction::Subtract:
        return d - x;
    case DerivedFunction::AddFraction:
        return d + fractionOf(x);
    case DerivedFunction::SubtractFraction:
        return d - fractionOf(x);
    case DerivedFunction::AddFractionPos:
        return d + positiveFractionOf(x);
    case DerivedFunction::SubtractFractionPos:
        return d - positiveFractionOf(x);
    case DerivedFunction::AddProportion:
        // Only the fractional part of p1 counts: with d = 10, x = 8 and p1 = 1.25 the result is 10
        // + 8 * 0.25 = 12, and a whole p1 changes nothing.
        return d + x * fractionOf(p1);
    case DerivedFunction::SubtractProportion:
        return d - x * fractionOf(p1);
    case DerivedFunction::Divide:
        // The dependent value is divided by the independent one, not the reverse. An x of zero,
        // such as an empty population, keeps d.
        return x != 0.0f ? d / x : d;
    case DerivedFunction::Equal:
        return x;
    case DerivedFunction::Unchanged:
        break;
    }
    return d;
}

// Writes the value unless it is not a finite number.
void setDerivedTrait(IndividualImp *self, Trait *trait, float value)
{
    // An overflow to infinity or a NaN leaves the old value standing. The null test matters to
    // SetTraitRatioBehRule, which passes its dependent trait unchecked.
    if (trait && std::isfinite(value))
        self->setQuantTraitValue(trait, value);
}

// The function of the name, looked up only when the name differs from the
// one seen last.
DerivedFunction cachedDerivedFunction(const jovString &name, bool fromPopulation, jovString &lastWord, int &lastKind)
{
    // The remembered pair does not record fromPopulation, so one pair must serve callers that pass
    // the same flag. Shared between both rules, it could hand "SubtractFraction" to the population
    // rule, which is meant to get Unchanged.
    if (lastKind < 0 || !(name == lastWord)) {
        lastWord = name;
        lastKind = int(derivedFunctionNamed(name, fromPopulation));
    }
    return DerivedFunction(lastKind);
}

// A trait, when set, takes precedence over the constant, which lets "Parameter1" differ between
// individuals. The caller must have checked self.
float firstParameterOf(IndividualImp *self, SpeciesTraitParameter *trait, FloatParameter *constant)
{
    if (Trait *named = trait->getTrait())
        return self->getQuantTraitValue(named);
    return constant->getFloat();
}

} // namespace

// ---- Set Trait From Other Trait ----

SetTraitFromOtherTraitBehRule::SetTraitFromOtherTraitBehRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

SetTraitFromOtherTraitBehRule::~SetTraitFromOtherTraitBehRule()
{
    delete mDependent;
    delete mIndependent;
    delete mSiteTrait;
    delete mSiteTraitName;
    delete mFunction;
    delete mParameter1;
    delete mParameter2;
    delete mParameter1Trait;
}

void SetTraitFromOtherTraitBehRule::initParameters()
{
    mDependent = addSpeciesTraitParameter("Dependent trait");
    mIndependent = addSpeciesTraitParameter("Independent trait");
    mSiteTrait = addSiteTraitParameter("Independent site trait");
    mSiteTraitName = addStringParameter("Independent site trait name", jovString());
    mFunction = addStringParameter("Function", "function");
    mParameter1 = addFloatParameter("Parameter1", false, 0.0f, 0.0f, 0.0f);
    mParameter2 = addFloatParameter("Parameter2", false, 0.0f, 0.0f, 0.0f);
    mParameter1Trait = addSpeciesTraitParameter("Parameter1 trait");
}

bool SetTraitFromOtherTraitBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    Trait *dependent = mDependent->getTrait();
    if (!self || !dependent)
        return true;
    float x = 0.0f;
    // A separate flag is needed because 0 is a valid independent value and cannot mark a missing
    // one.
    bool found = false;
    // Sources are tried in a fixed order: the individual's own trait, then the trait on the site
    // its parameter names, then a trait looked up by name. The first one available wins.
    if (Trait *independent = mIndependent->getTrait()) {
        x = self->getQuantTraitValue(independent);
        found = true;
    } else if (Trait *siteTrait = mSiteTrait->getTrait()) {
        // A site trait without a site falls through to the name.
        ModelSite *named = mSiteTrait->getSite();
        if (SimulationSite *running = named ? named->getSimulationSite() : nullptr) {
            x = running->getQuantTraitValue(siteTrait);
            found = true;
        }
    }
    if (!found) {
        if (!site)
            return true;
        // The name is looked up on the site the rule is running at, not on the one named by
        // "Independent site trait"; with no such site the trait is left alone.
        x = site->getQuantTraitValue(mSiteTraitName->getString());
    }
    // Read before the write below. If both parameters name the same trait, x and d are equal, so
    // Add doubles it and Subtract gives 0.
    const float d = self->getQuantTraitValue(dependent);
    const DerivedFunction function = cachedDerivedFunction(mFunction->getString(), false, mFunctionWord, mFunctionKind);
    const float p1 = firstParameterOf(self, mParameter1Trait, mParameter1);
    setDerivedTrait(self, dependent, derivedValue(function, x, d, p1, mParameter2->getFloat()));
    return true;
}

// ---- Set Trait from Population Density ----

SetTraitFromPopulationBehRule::SetTraitFromPopulationBehRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

SetTraitFromPopulationBehRule::~SetTraitFromPopulationBehRule()
{
    delete mDependent;
    delete mSpecies;
    delete mFunction;
    delete mParameter1;
    delete mParameter2;
    delete mParameter1Trait;
}

void SetTraitFromPopulationBehRule::initParameters()
{
    mDependent = addSpeciesTraitParameter("Dependent trait");
    mSpecies = addSpeciesParameter("Species for independent variable");
    mFunction = addStringParameter("Function", "function");
    mParameter1 = addFloatParameter("Parameter1", false, 0.0f, 0.0f, 0.0f);
    mParameter2 = addFloatParameter("Parameter2", false, 0.0f, 0.0f, 0.0f);
    mParameter1Trait = addSpeciesTraitParameter("Parameter1 trait");
}

bool SetTraitFromPopulationBehRule::doRule(Individual *individual, SimulationSite *site)
{
    IndividualImp *self = behaviorIndividual(individual);
    SimulationSiteImp *running = behaviorSite(site);
    Trait *dependent = mDependent->getTrait();
    Species *counted = mSpecies->getSpecies();
    if (!self || !running || !dependent || !counted)
        return true;
    const float d = self->getQuantTraitValue(dependent);
    // The living individuals of the species at this site, counted by the
    // site itself.
    const float x = float(running->getPopSize(counted));
    // x is the plain head count, not divided by any area: 40 individuals under Linear with 0.5 and
    // 2 give 22. Being whole, it has no fractional part, so AddFraction leaves the trait's value
    // as it is.
    const DerivedFunction function = cachedDerivedFunction(mFunction->getString(), true, mFunctionWord, mFunctionKind);
    const float p1 = firstParameterOf(self, mParameter1Trait, mParameter1);
    setDerivedTrait(self, dependent, derivedValue(function, x, d, p1, mParameter2->getFloat()));
    return true;
}

// ---- Set Trait Ratio ----

SetTraitRatioBehRule::SetTraitRatioBehRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

SetTraitRatioBehRule::~SetTraitRatioBehRule()
{
    delete mReference;
    delete mDependent;
    delete mRatio;
}

void SetTraitRatioBehRule::initParameters()
{
    mReference = addSpeciesTraitParameter("Reference trait");
    mDependent = addSpeciesTraitParameter("Dependent trait");
    mRatio = addFloatParameter("Ratio", false, 0.0f, 0.0f, 1.0f);
}

bool SetTraitRatioBehRule::doRule(Individual *individual, SimulationSite *)
{
    IndividualImp *self = behaviorIndividual(individual);
    Trait *reference = mReference->getTrait();
    const float ratio = mRatio->getFloat();
    // A zero ratio stops here, before the division.
    if (!self || !reference || ratio == 0.0f)
        return true;
    // The reference is divided by the ratio, so 6 with a ratio of 1.5 sets the dependent trait to
    // 4.
    setDerivedTrait(self, mDependent->getTrait(), self->getQuantTraitValue(reference) / ratio);
    return true;
}

// ---- Calculate Individual Distance ----

CalculateIndivDistanceBehRule::CalculateIndivDistanceBehRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : BehaviorRule(ruleName, nickname, model, species)
{
    initParameters();
}

CalculateIndivDistanceBehRule::~CalculateIndivDistanceBehRule()
{
    delete mReference;
    delete mDistance;
}

void CalculateIndivDistanceBehRule::initParameters()
{
    mReference = addSpeciesTraitParameter("Reference trait");
    mDistance = addSpeciesTraitParameter("Distance trait");
}

bool CalculateIndivDistanceBehRule::doRule(Individual *individual, SimulationSite *)
{
    IndividualImp *self = behaviorIndividual(individual);
    Trait *reference = mReference->getTrait();
    Trait *distance = mDistance->getTrait();
    // The distance is written as a quantitative value, so a trait of another type is turned away
    // before anything is measured.
    if (!self || !reference || !distance || distance->getTraitType() != QuantTraitType)
        return true;
    jovTools::jovPosition target;
    // The reference may hold individuals or a position; each case that goes on sets target, and
    // other trait types leave the distance untouched.
    switch (reference->getTraitType()) {
    case IndividualTraitType: {
        const std::list<Individual *> listed = self->getIndividualTraitValue(reference);
        // Only the first listed individual is measured to. With an empty list or a null first
        // entry the trait keeps its last distance; it is not reset.
        if (listed.empty() || !listed.front())
            return true;
        target = listed.front()->getPosition();
        break;
    }
    case PositionTraitType:
        target = self->getPositionTraitValue(reference);
        break;
    default:
        return true;
    }
    setDerivedTrait(self, distance, target.getDistanceTo(self->position()));
    return true;
}

void registerDerivedTraitRules()
{
    // Names are registered exactly as spelled, and the spelling is uneven: "From" is capitalised
    // in the first name and "from" is not in the second.
    addBehaviorKind<SetTraitFromOtherTraitBehRule>("Set Trait From Other Trait");
    addBehaviorKind<SetTraitFromPopulationBehRule>("Set Trait from Population Density");
    addBehaviorKind<SetTraitRatioBehRule>("Set Trait Ratio");
    addBehaviorKind<CalculateIndivDistanceBehRule>("Calculate Individual Distance");
}

} // namespace ZylModel
