#pragma once
// Population rules that steer how many of a species live at a site by draws:
// "Population Wiggle" adds or removes a normally distributed number,
// "Population Growth Tutorial" moves the population to a noisy target
// through births and deaths worked out from a birth rate (optionally limited
// by a carrying capacity), and "Butterfly Survival" kills each listed
// individual with a chance set by how far the site's temperature lies from
// the individual's optimum. Registered by registerGrowthPopulationRules().

#include "model/population/PopulationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IntParameter;
class SiteTraitParameter;
class SpeciesTraitParameter;

// Adds (new individuals or clones of listed ones) or removes a number drawn
// from a normal distribution, never taking the listed population below its
// minimum; a list below the minimum is left alone.
class PopulationWigglePopRule : public PopulationRule
{
public:
    PopulationWigglePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~PopulationWigglePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mMean;
    FloatParameter *mVariance;
    BoolParameter *mCloning;
    BoolParameter *mCopyValues;
    IntParameter *mMinimum;
    std::vector<jovTools::jovPosition> mPositions;
};

// The listed population moves to a target drawn around the size a site
// trait holds: births are placed first, then deaths are drawn from the
// list. A site trait that names nothing, holds no finite value, or (when
// limited) a carrying capacity of 0 leaves the population alone.
class PopGrowthTutorialPopRule : public PopulationRule
{
public:
    PopGrowthTutorialPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~PopGrowthTutorialPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

    // The births and deaths that move n listed individuals to the target t
    // around the expected size m; false when the numbers give no finite
    // counts (a carrying capacity of 0 when limited).
    struct Counts
    {
        long long births = 0;
        long long deaths = 0;
    };
    static bool changes(float n, float m, float t, float birthRate, float deathRate, bool limited, float capacity,
                        float relativeBirthAtCapacity, Counts &counts);

private:
    SiteTraitParameter *mSizeTrait;
    FloatParameter *mInitialCount;
    FloatParameter *mBirthRate;
    FloatParameter *mDeathRate;
    BoolParameter *mLimited;
    FloatParameter *mCapacity;
    FloatParameter *mBirthAtCapacity;
    FloatParameter *mWiggle;
    BoolParameter *mCloning;
    BoolParameter *mCopyValues;
    std::vector<jovTools::jovPosition> mPositions;
};

// Survival by the distance of the site's temperature from each individual's
// optimal temperature: a plateau of the maximum around the optimum, falling
// to 0 above it over one range, and below it over two ranges, first to the
// intermediate value and then to 0.
class ButterflySurvivalPopRule : public PopulationRule
{
public:
    ButterflySurvivalPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~ButterflySurvivalPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

    // The chance to survive temperature t with optimum o.
    static float survival(float t, float o, float maxSurvival, float midSurvival, float decreasingRange,
                          float increasingRange, float peakWidth);

private:
    SiteTraitParameter *mTemperature;
    SpeciesTraitParameter *mOptimum;
    FloatParameter *mMaxSurvival;
    FloatParameter *mMidSurvival;
    FloatParameter *mDecreasing;
    FloatParameter *mIncreasing;
    FloatParameter *mPeakWidth;
};

void registerGrowthPopulationRules();

} // namespace ZylModel
