/*
 * Changes the number of individuals at a site through three rules with one pattern: the
 * constructor adds named parameters, and doPopRule reads them and acts on the list of individuals
 * it is handed. Two rules first settle how many births or deaths are due, place births through
 * growthAdd and leave deaths to killAtRandom; the third decides death for each individual
 * separately. The arithmetic of the tutorial and butterfly rules sits in static methods that touch
 * no member state. registerGrowthPopulationRules hands the three kinds to the rule factory by
 * name.
 */
#include "model/population/GrowthPopulationRules.h"

#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/ScalarParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/PopulationChanges.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/text/jovNumerics.h"

#include <algorithm>
#include <cmath>

namespace ZylModel {

using jovTools::jovString;

namespace {

// Births at random places: clones of listed parents when cloning (none
// without parents), else new individuals.
void growthAdd(const RuleBaseOld &rule, std::vector<jovTools::jovPosition> &positions, long long n, bool cloning,
               bool copyValues, const std::vector<Individual *> &parents, SpeciesImp *species,
               SimulationSiteImp *site)
{
    // Checked before any position is drawn, because a clone needs a listed parent to copy.
    if (n <= 0 || (cloning && parents.empty()))
        return;
    // The vector belongs to the calling rule and is reused between calls. When no positions can be
    // supplied, nobody is added.
    if (!PopulationChanges::randomPositions(rule, positions, n, species, site))
        return;
    if (cloning)
        PopulationChanges::addClones(positions, parents, copyValues, site);
    else
        PopulationChanges::addNew(positions, species, site);
}

// A null trait counts as not quantitative, so callers can pass the result of getTrait() without a
// check of their own.
bool growthIsQuantitative(Trait *trait)
{
    return trait && trait->getTraitType() == QuantTraitType;
}

} // namespace

// ---- Population Wiggle --------------------------------------------------------------

PopulationWigglePopRule::PopulationWigglePopRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mMean = addFloatParameter("Mean", false, 0.0f, 0.0f, 0.0f);
    mVariance = addFloatParameter("Variance", false, 0.0f, 0.0f, 0.0f);
    mCloning = addBoolParameter("Use cloning", false);
    // Matters only together with cloning: growthAdd ignores it when it makes new individuals.
    mCopyValues = addBoolParameter("Copy parent trait values", false);
    mMinimum = addIntParameter("Minimum population size", true, 0, 32767, 0);
}

// The rule owns the parameters its constructor added, so a parameter added there needs a matching
// delete here.
PopulationWigglePopRule::~PopulationWigglePopRule()
{
    delete mMean;
    delete mVariance;
    delete mCloning;
    delete mCopyValues;
    delete mMinimum;
}

// A single draw decides the direction: above 0 adds individuals, below 0 removes them, and exactly
// 0 changes nothing.
void PopulationWigglePopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    const long long listed = static_cast<long long>(individuals.size());
    const long long minimum = mMinimum->getInt();
    // Leaving here also keeps listed - minimum from going negative in the cap on deaths below.
    if (listed < minimum)
        return;
    // The "Variance" value serves as the standard deviation.
    const float x = ::jovRandom::randomNormal(mMean->getFloat(), mVariance->getFloat());
    if (x > 0.0f) {
        growthAdd(*this, mPositions, RuleSupport::probabilisticInt(x), mCloning->getBool(), mCopyValues->getBool(),
                  individuals, getSpecies(), site);
    } else if (x < 0.0f) {
        // Only deaths are capped. With 50 listed, a minimum of 45 and 8 deaths drawn, k is min(5,
        // 8) = 5.
        const long long k = std::min<long long>(listed - minimum, RuleSupport::probabilisticInt(-x));
        PopulationChanges::killAtRandom(individuals, k, site);
    }
}

// ---- Population Growth Tutorial -----------------------------------------------------

PopGrowthTutorialPopRule::PopGrowthTutorialPopRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mSizeTrait = addSiteTraitParameter("Population size site trait");
    mInitialCount = addFloatParameter("Initial count", true, 0.0f, 1e37f, 100.0f);
    mBirthRate = addFloatParameter("Birth rate", true, 0.0f, 1e37f, 0.0f);
    mDeathRate = addFloatParameter("Death rate", true, 0.0f, 1e37f, 0.0f);
    mLimited = addBoolParameter("Is population limited?", false);
    // The capacity and the relative birth rate count only while the limited flag is set; changes()
    // does not read them otherwise.
    mCapacity = addFloatParameter("Carrying capacity", true, 0.0f, 1e37f, 100.0f);
    mBirthAtCapacity = addFloatParameter("Relative birth rate at K", true, 0.0f, 1.0f, 0.5f);
    mWiggle = addFloatParameter("Relative population wiggle", true, 0.0f, 1.0f, 0.0f);
    mCloning = addBoolParameter("Use cloning", false);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
}

PopGrowthTutorialPopRule::~PopGrowthTutorialPopRule()
{
    delete mSizeTrait;
    delete mInitialCount;
    delete mBirthRate;
    delete mDeathRate;
    delete mLimited;
    delete mCapacity;
    delete mBirthAtCapacity;
    delete mWiggle;
    delete mCloning;
    delete mCopyValues;
}

// Births come from a rate applied to the mean of the old and new size, and deaths are then
// whatever closes the gap to the target. The death rate never sets the number of deaths; it only
// picks a branch in the unlimited case. The counts may already be filled when false is returned,
// so the caller must test the result before using them.
bool PopGrowthTutorialPopRule::changes(float n, float m, float t, float birthRate, float deathRate, bool limited,
                                       float capacity, float relativeBirthAtCapacity, Counts &counts)
{
    counts = Counts();
    if (limited) {
        // Written as a negation so that NaN is refused along with 0 and negative values, before
        // anything is divided by the capacity.
        if (!(capacity > 0.0f))
            return false;
        const float r = relativeBirthAtCapacity;
        // q is chosen so that the birth rate v falls from birthRate at n = 0 to r * birthRate at n
        // = capacity. With birthRate 0.5, r 0.5 and capacity 100, q is ln(26) / 100, about 0.0326;
        // at n = 100 the exponential is 26 and v = 0.5 - 25 / 100 = 0.25.
        const float q =
            float(std::log(double((birthRate - r * birthRate) * capacity + 1.0f)) / double(capacity));
        const double e = std::exp(double(q) * double(n));
        const float v = float(double(birthRate) - (e - 1.0) / double(capacity));
        // At least m - n births are needed to reach m, and this floor keeps the deaths computed
        // next from going negative.
        counts.births = RuleSupport::clampToInt(std::max((n + m) * 0.5f * v, m - n));
        // Taken before births are raised for t; otherwise the extra births would be cancelled by
        // equal extra deaths. With n = m = 100 and 25 births there are 25 deaths; t = 104 then
        // gives 29 births and 25 deaths, while t = 97 gives 25 births and 28 deaths.
        const float deaths = n + float(counts.births) - m;
        if (t > m)
            counts.births = RuleSupport::clampToInt((t - m) + float(counts.births));
        counts.deaths = RuleSupport::clampToInt(deaths);
        // A target below the expected size adds deaths, so that births
        // minus deaths is t - n in both directions.
        if (m > t)
            counts.deaths = RuleSupport::clampToInt(float(counts.deaths) + (m - t));
        // The exponential can overflow when n is far above the capacity, and v is then no usable
        // rate.
        return std::isfinite(v);
    }
    if (t > n && std::fabs(deathRate) < 1e-7f) {
        counts.births = RuleSupport::clampToInt(t - n);
        counts.deaths = 0;
    } else if (t > n) {
        // With n = 100, t = 110 and a birth rate of 0.2, births are 105 * 0.2 = 21 and deaths 21 +
        // 100 - 110 = 11. The floor of t - n again keeps deaths from going negative.
        counts.births = RuleSupport::clampToInt(std::max((n + t) * 0.5f * birthRate, t - n));
        counts.deaths = RuleSupport::clampToInt(float(counts.births) + n - t);
    } else {
        // No floor is needed when the target is not above n, since n - t only adds to the deaths.
        // With n = 100, t = 90 and a rate of 0.2, 19 births go with 29 deaths.
        counts.births = RuleSupport::clampToInt((n + t) * 0.5f * birthRate);
        counts.deaths = RuleSupport::clampToInt(float(counts.births) + n - t);
    }
    return true;
}

// Births come before deaths so that clones still have the whole list as parents; killing first
// could empty it.
void PopGrowthTutorialPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    ModelSite *named = mSizeTrait->getSite();
    Trait *trait = mSizeTrait->getTrait();
    if (!named || !growthIsQuantitative(trait))
        return;
    // The trait is read from the site the parameter names, which need not be the site the rule
    // runs at.
    SimulationSite *holder = named->getSimulationSite();
    if (!holder)
        return;
    const float m = holder->getQuantTraitValue(trait);
    // An unset (1e37) or broken expected size gives no target.
    if (!std::isfinite(m) || std::fabs(m) >= 1e37f)
        return;
    const float n = float(individuals.size());
    const float w = mWiggle->getFloat();
    // With m = 200 and a wiggle of 0.1 the target is drawn between 180 and 220, then rounded to a
    // whole number.
    const float t = float(jovRound(RuleSupport::randomFloat(m - w * m, m + w * m)));
    Counts counts;
    if (!changes(n, m, t, mBirthRate->getFloat(), mDeathRate->getFloat(), mLimited->getBool(),
                 mCapacity->getFloat(), mBirthAtCapacity->getFloat(), counts))
        return;
    growthAdd(*this, mPositions, counts.births, mCloning->getBool(), mCopyValues->getBool(), individuals, getSpecies(),
              site);
    // More deaths than listed individuals empties the list and stops there.
    PopulationChanges::killAtRandom(individuals, counts.deaths, site);
}

// ---- Butterfly Survival -------------------------------------------------------------

ButterflySurvivalPopRule::ButterflySurvivalPopRule(const jovString &ruleName, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTemperature = addSiteTraitParameter("Temperature site trait");
    mOptimum = addSpeciesTraitParameter("Optimal temperature trait");
    mMaxSurvival = addFloatParameter("Maximum survival probability", true, 0.0f, 1.0f, 1.0f);
    mMidSurvival = addFloatParameter("Intermediate survival probability", true, 0.0f, 1.0f, 0.5f);
    mDecreasing = addFloatParameter("Decreasing temperature range", true, 0.0f, 1e37f, 3.0f);
    mIncreasing = addFloatParameter("Increasing temperature range", true, 0.0f, 1e37f, 3.0f);
    mPeakWidth = addFloatParameter("Peak width", true, 0.0f, 1e37f, 0.0f);
}

ButterflySurvivalPopRule::~ButterflySurvivalPopRule()
{
    delete mTemperature;
    delete mOptimum;
    delete mMaxSurvival;
    delete mMidSurvival;
    delete mDecreasing;
    delete mIncreasing;
    delete mPeakWidth;
}

// Works outward from the optimum, band by band. With o = 25, a peak width of 2, both ranges 3,
// maximum 1 and intermediate 0.5, t = 25 gives 1, t = 27.5 gives 0.5, t = 22.5 gives 0.75 and t =
// 19.5 gives 0.25.
float ButterflySurvivalPopRule::survival(float t, float o, float maxSurvival, float midSurvival,
                                         float decreasingRange, float increasingRange, float peakWidth)
{
    const float h = peakWidth * 0.5f;
    if (std::fabs(t - o) < h)
        return maxSurvival;
    const float hi = o + h;
    // A range of 0 makes this test fail, so the division is not reached; the two lower bands are
    // guarded the same way.
    if (hi < t && t < hi + increasingRange)
        return (1.0f - (t - hi) / increasingRange) * maxSurvival;
    const float lo = o - h;
    if (lo - decreasingRange < t && t < lo)
        return midSurvival + (maxSurvival - midSurvival) * (t - (lo - decreasingRange)) / decreasingRange;
    if (lo - 2.0f * decreasingRange < t && t <= lo - decreasingRange)
        return midSurvival * (t - (lo - 2.0f * decreasingRange)) / decreasingRange;
    return 0.0f;
}

void ButterflySurvivalPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    Trait *optimum = mOptimum->getTrait();
    Trait *temperature = mTemperature->getTrait();
    // The optimum must be a trait of this rule's species and the temperature a trait of this very
    // site; otherwise nobody is killed.
    if (mOptimum->getSpecies() != getSpecies() || !growthIsQuantitative(optimum) ||
        mTemperature->getSite() != site->getModelSite() || !growthIsQuantitative(temperature))
        return;
    const float t = site->getQuantTraitValue(temperature);
    for (Individual *one : individuals) {
        const float s = survival(t, one->getQuantTraitValue(optimum), mMaxSurvival->getFloat(),
                                 mMidSurvival->getFloat(), mDecreasing->getFloat(), mIncreasing->getFloat(),
                                 mPeakWidth->getFloat());
        // A survival of 0.75 means death when the draw is below 0.25. The loop walks the passed
        // list itself, so a deletion must not resize that list.
        if (1.0f - s > RuleSupport::random01())
            site->deleteIndividual(one);
    }
}

// ---- registration -------------------------------------------------------------------

namespace {

// The lambda captures nothing; the class to build is fixed by the template argument, so each kind
// gets its own creator.
template <class Rule>
void addGrowthPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Has to run before the factory is asked for one of these kinds, and the strings are the names
// they are registered under.
void registerGrowthPopulationRules()
{
    addGrowthPopKind<PopulationWigglePopRule>("Population Wiggle");
    addGrowthPopKind<PopGrowthTutorialPopRule>("Population Growth Tutorial");
    addGrowthPopKind<ButterflySurvivalPopRule>("Butterfly Survival");
}

} // namespace ZylModel
