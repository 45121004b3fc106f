/*
 * Nodes of a function graph that each turn their inputs into one float or string result. A
 * constructor chooses the kind of result and ties each role's text to a Role member; evaluate()
 * reads its inputs through those members and stores what it worked out. Nodes that look up a
 * trait, a site value or an environment store only after their inputs pass the checks. The
 * returned true therefore does not tell whether a result was stored in this run.
 */
#include "model/function/ArithmeticMF.h"

#include "model/core/Environment.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/organism/Trait.h"

#include "jovTools/spatial/jovPosition.h"

#include <cmath>
#include <list>

namespace ZylModel {

using jovTools::jovString;

namespace {

// The trait of the pair fits the individual: same species, trait of the type.
bool traitFits(Individual *individual, Species *species, Trait *trait, int type)
{
    // The null tests come first because the later terms dereference individual and trait. Species
    // are compared as pointers, so an equally named species that is another object does not fit.
    return individual && species && trait && individual->getSpecies() == species && trait->getTraitType() == type;
}

SimulationSite *runningSiteOfRole(ModelSite *site)
{
    return site ? site->getSimulationSite() : nullptr;
}

} // namespace

AddMF::AddMF(VisibleModel *model) : ModelFunction("add", "add", model)
{
    makeFloatResult();
    defineFloatRole("addend 1", mAddend1, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("addend 2", mAddend2, false, false, 0.0f, 0.0f, 0.0f);
}

bool AddMF::evaluate()
{
    const float a = readFloat(mAddend1);
    const float b = readFloat(mAddend2);
    setFloatResult(a + b);
    return true;
}

SubtractMF::SubtractMF(VisibleModel *model) : ModelFunction("subtract", "subtract", model)
{
    makeFloatResult();
    defineFloatRole("minuend", mMinuend, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("subtrahend", mSubtrahend, false, false, 0.0f, 0.0f, 0.0f);
}

bool SubtractMF::evaluate()
{
    const float a = readFloat(mMinuend);
    const float b = readFloat(mSubtrahend);
    setFloatResult(a - b);
    return true;
}

MultiplyMF::MultiplyMF(VisibleModel *model) : ModelFunction("multiply", "multiply", model)
{
    makeFloatResult();
    defineFloatRole("factor 1", mFactor1, false, false, 0.0f, 0.0f, 0.0f);
    defineFloatRole("factor 2", mFactor2, false, false, 0.0f, 0.0f, 0.0f);
    defineBoolRole("divide by factor 2?", mDivide, false, false);
}

bool MultiplyMF::evaluate()
{
    const float a = readFloat(mFactor1);
    const float b = readFloat(mFactor2);
    // The divisor is tested by magnitude, so 6 and -2 give -3. With 0 or 5e-8 the stored result is
    // 0 instead of an infinite or huge quotient, and a NaN divisor also gives 0, because a
    // comparison with NaN is false.
    if (readBool(mDivide))
        setFloatResult(std::fabs(double(b)) > 1e-7 ? a / b : 0.0f);
    else
        setFloatResult(a * b);
    return true;
}

IndivQuantTrait::IndivQuantTrait(VisibleModel *model)
    : ModelFunction("indiv quant trait value", "indiv quant trait value", model)
{
    makeFloatResult();
    // BehaviorRuleMF shares its values under the exact names "focal individual" and "focal site",
    // so the focal roles here must keep that wording to be matched.
    defineIndividualRole("focal individual", mIndividual, true);
    defineSpeciesTraitRole("trait", mTrait, false);
}

bool IndivQuantTrait::evaluate()
{
    Individual *individual = readIndividual(mIndividual);
    // Both start as null so that traitFits() rejects the pair if the read leaves them unset.
    Species *species = nullptr;
    Trait *trait = nullptr;
    readSpeciesTrait(mTrait, species, trait);
    // A trait of another species or of the discrete type is treated like a missing input: nothing
    // is stored and the earlier value stays.
    if (traitFits(individual, species, trait, QuantTraitType))
        setFloatResult(individual->getQuantTraitValue(trait));
    return true;
}

SiteQuantTrait::SiteQuantTrait(VisibleModel *model)
    : ModelFunction("site quant trait value", "site quant trait value", model)
{
    makeFloatResult();
    defineSiteRole("focal site", mSite, true);
    defineStringRole("trait name", mTraitName, false, false, nullptr, jovString());
}

bool SiteQuantTrait::evaluate()
{
    SimulationSite *site = runningSiteOfRole(readSite(mSite));
    // A reference is enough while only one string is read; a second readString() may reuse the
    // same scratch text, which is why CompareStrings takes copies.
    const jovString &name = readString(mTraitName);
    if (site && !name.IsEmpty())
        setFloatResult(site->getQuantTraitValue(name));
    return true;
}

SiteTimestep::SiteTimestep(VisibleModel *model) : ModelFunction("site timestep", "site timestep", model)
{
    makeFloatResult();
    defineSiteRole("focal site", mSite, true);
}

bool SiteTimestep::evaluate()
{
    // The conversion is exact for whole timesteps up to 16,777,216 (2 to the 24th); above that,
    // neighbouring timesteps can become the same float.
    if (SimulationSite *site = runningSiteOfRole(readSite(mSite)))
        setFloatResult(float(site->getTimestep()));
    return true;
}

PopInSiteMF::PopInSiteMF(VisibleModel *model) : ModelFunction("pop size in site", "pop size in site", model)
{
    makeFloatResult();
    defineSiteRole("focal site", mSite, true);
    defineSpeciesRole("focal species", mSpecies, true);
}

bool PopInSiteMF::evaluate()
{
    SimulationSite *site = runningSiteOfRole(readSite(mSite));
    Species *species = readSpecies(mSpecies);
    if (site && species) {
        // A species without a list at this site stores 0, while a missing site or species stores
        // nothing: after a count of 12, the first gives 0 and the second leaves 12.
        std::list<Individual *> *individuals = site->getIndividuals(species);
        setFloatResult(individuals ? float(individuals->size()) : 0.0f);
    }
    return true;
}

NumIndivsMF::NumIndivsMF(VisibleModel *model) : ModelFunction("number of individuals", "number of individuals", model)
{
    makeFloatResult();
    defineIndividualVectorRole("individuals", mIndividuals, false);
}

bool NumIndivsMF::evaluate()
{
    // Counts entries, not distinct individuals: one listed twice adds 2. An empty vector stores 0
    // rather than keeping the earlier count.
    setFloatResult(float(readIndividuals(mIndividuals).size()));
    return true;
}

DistanceBetweenIndividuals::DistanceBetweenIndividuals(VisibleModel *model)
    : ModelFunction("distance between individuals", "distance between individuals", model)
{
    makeFloatResult();
    defineIndividualRole("focal individual", mIndividual, true);
    defineIndividualRole("other individual", mOther, false);
    defineFloatRole("return value if no other", mFallback, false, false, 0.0f, 0.0f, 1e37f);
}

bool DistanceBetweenIndividuals::evaluate()
{
    Individual *individual = readIndividual(mIndividual);
    Individual *other = readIndividual(mOther);
    // A result is stored on either path, so an earlier distance cannot linger once the other
    // individual is gone. The fallback is read only when it is needed.
    if (individual && other)
        setFloatResult(individual->getPosition().getDistanceTo(other->getPosition()));
    else
        setFloatResult(readFloat(mFallback));
    return true;
}

IndivDiscreteTrait::IndivDiscreteTrait(VisibleModel *model)
    : ModelFunction("indiv discrete trait value", "indiv discrete trait value", model)
{
    makeStringResult();
    defineIndividualRole("focal individual", mIndividual, true);
    defineSpeciesTraitRole("trait", mTrait, false);
}

bool IndivDiscreteTrait::evaluate()
{
    Individual *individual = readIndividual(mIndividual);
    Species *species = nullptr;
    Trait *trait = nullptr;
    readSpeciesTrait(mTrait, species, trait);
    // Mirror of the test in IndivQuantTrait: here a quantitative trait fails it and leaves the
    // string unchanged.
    if (traitFits(individual, species, trait, DiscreteTraitType))
        setStringResult(individual->getDiscreteTraitValue(trait));
    return true;
}

SiteDiscreteTrait::SiteDiscreteTrait(VisibleModel *model)
    : ModelFunction("site discrete trait value", "site discrete trait value", model)
{
    makeStringResult();
    defineSiteRole("focal site", mSite, true);
    defineStringRole("trait name", mTraitName, false, false, nullptr, jovString());
}

bool SiteDiscreteTrait::evaluate()
{
    SimulationSite *site = runningSiteOfRole(readSite(mSite));
    const jovString &name = readString(mTraitName);
    if (site && !name.IsEmpty())
        setStringResult(site->getDiscreteTraitValue(name));
    return true;
}

DiscreteEnvAtIndivLocation::DiscreteEnvAtIndivLocation(VisibleModel *model)
    : ModelFunction("discrete environment at individual's location", "discrete environment at individual's location",
                    model)
{
    makeStringResult();
    defineIndividualRole("focal individual", mIndividual, true);
    defineSiteRole("focal site", mSite, true);
    defineEnvironmentRole("environment", mEnvironment, false);
}

bool DiscreteEnvAtIndivLocation::evaluate()
{
    Individual *individual = readIndividual(mIndividual);
    SimulationSite *site = runningSiteOfRole(readSite(mSite));
    Environment *environment = readEnvironment(mEnvironment);
    // The null tests must precede getEnvVariableType(), which is called through the pointer.
    if (!individual || !site || !environment || environment->getEnvVariableType() != DiscreteVariable)
        return true;
    // The variable type is only a value the environment reports; the cast checks the object's real
    // class before it is used as a DiscreteEnvironment.
    auto *discrete = dynamic_cast<DiscreteEnvironment *>(environment);
    if (!discrete)
        return true;
    const jovTools::jovPosition position = individual->getPosition();
    setStringResult(site->getDiscreteEnvironmentValueAtPoint(discrete, position.x, position.y));
    return true;
}

IndivSpecies::IndivSpecies(VisibleModel *model) : ModelFunction("individual's species", "individual's species", model)
{
    makeStringResult();
    defineIndividualRole("focal individual", mIndividual, true);
}

bool IndivSpecies::evaluate()
{
    Individual *individual = readIndividual(mIndividual);
    if (individual && individual->getSpecies())
        setStringResult(individual->getSpecies()->getName());
    return true;
}

} // namespace ZylModel
