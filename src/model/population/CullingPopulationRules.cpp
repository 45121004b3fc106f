/*
 * Removes individuals of a species from a site by several different measures. Each doPopRule turns
 * its parameters into a number of deaths or into a probability per individual, and the deaths
 * themselves go through the site's deleteIndividual. The count-based rules share two helpers that
 * take the victims out of the caller's vector as well, while the trait-based rules first make sure
 * that their trait is quantitative. Rules with a death count parameter finish by adding their
 * total to a site trait. The registration function at the end enters a creator for each rule in
 * the PopulationRule factory.
 */
#include "model/population/CullingPopulationRules.h"

#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitBase.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Kills k individuals drawn at random from the list, each removed from it
// first, so nobody is drawn twice. Never more than the list holds.
int cullKillAtRandom(std::vector<Individual *> &list, long long k, SimulationSiteImp *site)
{
    int killed = 0;
    while (k > 0 && !list.empty()) {
        // The draw is used as an index, so the list must not be empty here. The loop condition
        // checks that on every pass, since the list shrinks by one each time.
        const unsigned int i = RuleSupport::randomInt(static_cast<unsigned int>(list.size()));
        Individual *victim = list[i];
        // Taken out before the site deletes it, so the list holds no pointer to a deleted
        // individual. The erase keeps the others in their order.
        list.erase(list.begin() + i);
        site->deleteIndividual(victim);
        ++killed;
        --k;
    }
    return killed;
}

// Deletes everyone in the list without a random draw, then empties it so that no pointer to a
// deleted individual stays behind. The count is taken first because clear() would reset it to 0.
int cullKillAll(std::vector<Individual *> &list, SimulationSiteImp *site)
{
    const int n = static_cast<int>(list.size());
    for (Individual *one : list)
        site->deleteIndividual(one);
    list.clear();
    return n;
}

// Adds the deaths to the named site's quantitative trait, when one is named.
void cullAddDeathCount(SiteTraitParameter *parameter, int count)
{
    // The total goes to the site the parameter names, which need not be the one where the deaths
    // happened. Without a site, a trait or a running simulation, or with a trait that is not
    // quantitative, the count is dropped silently.
    ModelSite *named = parameter->getSite();
    Trait *trait = parameter->getTrait();
    if (!named || !trait || trait->getTraitType() != QuantTraitType)
        return;
    SimulationSite *simulation = named->getSimulationSite();
    if (!simulation)
        return;
    simulation->setQuantTraitValue(trait->getName(), simulation->getQuantTraitValue(trait) + float(count));
}

// Returns the parameter's trait when the parameter also names a species and the trait is
// quantitative, otherwise null. The callers stop on null before anyone is killed, and the cast in
// SelectiveCullingPopRule rests on this type check.
Trait *cullQuantTrait(SpeciesTraitParameter *parameter)
{
    Trait *trait = parameter->getTrait();
    if (!parameter->getSpecies() || !trait || trait->getTraitType() != QuantTraitType)
        return nullptr;
    return trait;
}

} // namespace

// ---- Cull Population at Random ------------------------------------------------------

CullRandomPopRule::CullRandomPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    // The rule keeps the pointer and deletes the parameter in its destructor; the other rules here
    // handle their parameters in the same way.
    mMax = addFloatParameter("Max population size", false, 0.0f, 1e37f, 100.0f);
}

CullRandomPopRule::~CullRandomPopRule()
{
    delete mMax;
}

// Kills just the surplus: with 130 individuals and a maximum of 100, 30 random ones go and 100
// stay.
void CullRandomPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    guardPopRule([&] {
        const int max = RuleSupport::probabilisticInt(mMax->getFloat());
        // The size is compared as a signed number. A population at or below the maximum is left
        // alone, so the difference passed on below is positive.
        if (max < 0 || static_cast<long long>(individuals.size()) <= max)
            return;
        cullKillAtRandom(individuals, static_cast<long long>(individuals.size()) - max, site);
    });
}

// ---- Cull Proportion at Random ------------------------------------------------------

CullRandomProportionPopRule::CullRandomProportionPopRule(const jovString &ruleName, const jovString &nickname,
                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mProportion = addFloatParameter("Cull proportion", true, 0.0f, 1.0f, 0.0f);
}

CullRandomProportionPopRule::~CullRandomProportionPopRule()
{
    delete mProportion;
}

void CullRandomProportionPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    guardPopRule([&] {
        // The product is usually not whole: 10 individuals at a proportion of 0.25 give 2.5, and
        // probabilisticInt makes an integer of it. A result of 0 kills nobody, because the loop in
        // cullKillAtRandom does not start.
        const int n = RuleSupport::probabilisticInt(float(individuals.size()) * mProportion->getFloat());
        cullKillAtRandom(individuals, n, site);
    });
}

// ---- Kill Random Individuals --------------------------------------------------------

KillRandomPopRule::KillRandomPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                     SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mNumber = addFloatParameter("Number to kill", true, 0.0f, 1e37f, 0.0f);
}

KillRandomPopRule::~KillRandomPopRule()
{
    delete mNumber;
}

void KillRandomPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    guardPopRule([&] {
        const float x = mNumber->getFloat();
        // Below 1 the parameter acts as the probability of a single death: at 0.3 one individual
        // dies in about three runs out of ten. From 1 upwards it is a count and no such draw is
        // made. The negated comparison also returns for a NaN.
        long long count = 1;
        if (x >= 1.0f)
            count = RuleSupport::clampToInt(x);
        else if (!(RuleSupport::random01() < x))
            return;
        // When the count reaches the population size the outcome is certain, so everyone is
        // deleted without drawing.
        if (static_cast<long long>(individuals.size()) > count)
            cullKillAtRandom(individuals, count, site);
        else
            cullKillAll(individuals, site);
    });
}

// ---- Random Death Rate --------------------------------------------------------------

RandomDeathRatePopRule::RandomDeathRatePopRule(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mRate = addFloatParameter("Death rate", true, 0.0f, 1e37f, 0.0f);
    mPer = addIntParameter("Per number of individuals", true, 0, 32767, 1);
    mTimestep = addFloatParameter("Timestep factor", true, 0.0f, 1e37f, 1.0f);
    mDeathCount = addSiteTraitParameter("Death count site trait");
    mVariance = addFloatParameter("Death rate variance", true, 0.0f, 1e37f, 0.0f);
}

RandomDeathRatePopRule::~RandomDeathRatePopRule()
{
    delete mRate;
    delete mPer;
    delete mTimestep;
    delete mDeathCount;
    delete mVariance;
}

void RandomDeathRatePopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    float rate = mRate->getFloat();
    // A variance of practically zero skips the normal draw and leaves the rate exact. A draw can
    // come out negative; x is then negative too, and neither branch at the end kills anyone.
    if (mVariance->getFloat() > 1e-7f)
        rate = ::jovRandom::randomNormal(rate, mVariance->getFloat());
    // A timestep factor or a group size of 0 leaves no finite rate: nobody dies.
    const float timestep = mTimestep->getFloat();
    const int per = mPer->getInt();
    float x = 0.0f;
    // Expected deaths for this run: 250 individuals at a rate of 3, a timestep factor of 2 and
    // groups of 100 give 250 * 1.5 / 100 = 3.75.
    if (timestep > 0.0f && per > 0)
        x = float(individuals.size()) * (rate / timestep) / float(per);
    // Huge parameters can overflow the float. Positive infinity becomes a very large finite count,
    // which kills everyone below; negative infinity and NaN fail the comparison and become 0.
    if (!std::isfinite(x))
        x = x > 0.0f ? 1e37f : 0.0f;
    // The remainder is settled by chance, so that the mean over many runs matches x. When 3.75
    // gives a count of 3, the remaining 0.75 is the probability of a fourth death.
    long long count = RuleSupport::clampToInt(x);
    const float fraction = x - float(count);
    if (fraction > 0.0f && fraction > RuleSupport::random01())
        ++count;
    int killed = 0;
    if (count >= static_cast<long long>(individuals.size()))
        killed = cullKillAll(individuals, site);
    else if (count >= 1)
        killed = cullKillAtRandom(individuals, count, site);
    // Uses the number really killed, which can be smaller than the count asked for.
    cullAddDeathCount(mDeathCount, killed);
}

// ---- Death Rate by Quantitative Trait -----------------------------------------------

DeathRateByQuantTraitPopRule::DeathRateByQuantTraitPopRule(const jovString &ruleName, const jovString &nickname,
                                                           VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mSlope = addFloatParameter("Slope", false, 0.0f, 0.0f, 0.0f);
    mIntercept = addFloatParameter("Intercept", false, 0.0f, 0.0f, 0.0f);
    mUseRange = addBoolParameter("Use range", false);
    mMin = addFloatParameter("Min trait value", false, 0.0f, 0.0f, 0.0f);
    mMax = addFloatParameter("Max trait value", false, 0.0f, 0.0f, 0.0f);
    mDeathCount = addSiteTraitParameter("Death count site trait");
}

DeathRateByQuantTraitPopRule::~DeathRateByQuantTraitPopRule()
{
    delete mTrait;
    delete mSlope;
    delete mIntercept;
    delete mUseRange;
    delete mMin;
    delete mMax;
    delete mDeathCount;
}

void DeathRateByQuantTraitPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    Trait *trait = cullQuantTrait(mTrait);
    if (!trait)
        return;
    const bool useRange = mUseRange->getBool();
    const float low = mMin->getFloat();
    const float high = mMax->getFloat();
    int killed = 0;
    for (Individual *one : individuals) {
        const float v = one->getQuantTraitValue(trait);
        // Both limits belong to the range: a value equal to the minimum or maximum still faces the
        // draw, while one outside it spares the individual.
        if (useRange && (v < low || v > high))
            continue;
        // The line is not clamped. A slope of 0.1 and an intercept of 0.05 give a value of 3 a
        // death probability of 0.35; for draws between 0 and 1, a result above 1 means certain
        // death and a negative one none.
        const float p = v * mSlope->getFloat() + mIntercept->getFloat();
        if (RuleSupport::random01() <= p) {
            site->deleteIndividual(one);
            ++killed;
        }
    }
    cullAddDeathCount(mDeathCount, killed);
}

// ---- Selective Culling --------------------------------------------------------------

SelectiveCullingPopRule::SelectiveCullingPopRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mFraction = addFloatParameter("Fraction to cull", true, 0.0f, 1.0f, 0.5f);
    mSelectivity = addFloatParameter("Predator selectivity", false, 0.0f, 0.0f, 0.0f);
    mMinEat = addFloatParameter("Minimum eat probability", true, 0.0f, 1.0f, 0.0f);
    mMaxEat = addFloatParameter("Maximum eat probability", true, 0.0f, 1.0f, 1.0f);
    mInvert = addBoolParameter("Invert", false);
    mDeathCount = addSiteTraitParameter("Death count site trait");
}

SelectiveCullingPopRule::~SelectiveCullingPopRule()
{
    delete mTrait;
    delete mFraction;
    delete mSelectivity;
    delete mMinEat;
    delete mMaxEat;
    delete mInvert;
    delete mDeathCount;
}

void SelectiveCullingPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    Trait *trait = cullQuantTrait(mTrait);
    if (!trait)
        return;
    QuantTraitImp *quant = static_cast<QuantTraitImp *>(trait);
    // The target is fixed from the size before the first death, so 40 individuals at 0.5 give 20
    // however the list shrinks later.
    const int target = RuleSupport::clampToInt(double(individuals.size()) * double(mFraction->getFloat()));
    if (target <= 0)
        return;
    int culled = 0;
    long long attempts = 0;
    // A rejected individual stays in the list and can be drawn again, so low probabilities might
    // keep the loop running without end. The attempt limit stops it; it shrinks with the list, and
    // 10 individuals who are never taken allow 10000 attempts.
    while (!individuals.empty() && attempts < 1000LL * static_cast<long long>(individuals.size()) &&
           culled < target) {
        const unsigned int i = RuleSupport::randomInt(static_cast<unsigned int>(individuals.size()));
        Individual *one = individuals[i];
        const float lo = quant->getMinPossibleValue();
        const float hi = quant->getMaxPossibleValue();
        const float v = one->getQuantTraitValue(trait);
        float base = 0.0f;
        // The position within the trait's possible range, or its mirror image when inverted: in a
        // range of 0 to 10 a value of 8 gives 0.8, inverted 0.2. A range of zero width would
        // divide by zero, so base stays 0.
        if (lo != hi)
            base = mInvert->getBool() ? (hi - v) / (hi - lo) : (v - lo) / (hi - lo);
        // Selectivity is the exponent: 0.8 becomes 0.64 at 2, and at 0 everyone gets 1, so the
        // trait no longer matters.
        double p = std::pow(double(base), double(mSelectivity->getFloat()));
        // The argument order matters. A value outside the range can make base negative and pow
        // return NaN; the comparison inside std::max is then false and the minimum is returned.
        p = std::max(double(mMinEat->getFloat()), p);
        // Applied last, so the maximum wins should the minimum be set above it.
        p = std::min(double(mMaxEat->getFloat()), p);
        if (p >= double(RuleSupport::random01())) {
            individuals.erase(individuals.begin() + i);
            site->deleteIndividual(one);
            ++culled;
        }
        ++attempts;
    }
    cullAddDeathCount(mDeathCount, culled);
}

// ---- registration -------------------------------------------------------------------

namespace {

// Ties a display name to a rule class. The lambda captures nothing; the class is fixed by the
// template argument, and the name arrives again as kind, which becomes the rule name.
template <class Rule>
void addCullingPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Until this has run, the factory has none of these creators. The texts are the keys under which
// the rules are found, so changing one breaks lookups by the old name.
void registerCullingPopulationRules()
{
    addCullingPopKind<CullRandomPopRule>("Cull Population at Random");
    addCullingPopKind<CullRandomProportionPopRule>("Cull Proportion at Random");
    addCullingPopKind<KillRandomPopRule>("Kill Random Individuals");
    addCullingPopKind<RandomDeathRatePopRule>("Random Death Rate");
    addCullingPopKind<DeathRateByQuantTraitPopRule>("Death Rate by Quantitative Trait");
    addCullingPopKind<SelectiveCullingPopRule>("Selective Culling");
}

} // namespace ZylModel
