#pragma once
// Population rules of life-history trade-offs ("Tradeoff Clone", "Double
// Tradeoff Clone") and rules writing traits from a lab's controls ("Set
// Slider Trait", "Set Trait From Distribution", "Set Proportion To Discrete
// Trait"). Registered by registerTraitSettingPopulationRules().

#include "model/population/PopulationRule.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IndividualImp;
class IntParameter;
class SpeciesTraitParameter;
class StringParameter;

// Shared by the trade-off rules: the clone schedule (a first timestep and a
// period; a period of 0 clones only at the first timestep) and cloning a
// parent around its place.
class TradeOffCloneBase : public PopulationRule
{
public:
    using PopulationRule::PopulationRule;

protected:
    void addScheduleParameters();
    bool onSchedule(SimulationSiteImp *site) const;
    void addCloneParameters();
    std::vector<IndividualImp *> cloneAround(IndividualImp *parent, int count, SimulationSiteImp *site);
    void deleteSharedParameters();

    IntParameter *mPeriod = nullptr;
    IntParameter *mFirst = nullptr;
    FloatParameter *mDistance = nullptr;
    BoolParameter *mCopyValues = nullptr;
    std::vector<jovTools::jovPosition> mPositions;
};

// Each mature individual's clutch grows along a line with its maturity age.
class TradeOffClonePopRule : public TradeOffCloneBase
{
public:
    TradeOffClonePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                         VisibleModel *model, SpeciesImp *species);
    ~TradeOffClonePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mMaturity;
    FloatParameter *mSlope;
    FloatParameter *mMinClutch;
};

// Maturity age, adult size and clutch size from two sliders; stages and
// reproductive energies written for parents, clones and juveniles.
class DoubleTradeOffClonePopRule : public TradeOffCloneBase
{
public:
    DoubleTradeOffClonePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~DoubleTradeOffClonePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    void setStage(IndividualImp *individual, bool adult);
    void setEnergy(IndividualImp *individual, float value);

    FloatParameter *mMaturitySlider;
    FloatParameter *mOffspringSlider;
    FloatParameter *mMinAge;
    FloatParameter *mMaxAge;
    FloatParameter *mMinSize;
    FloatParameter *mMaxSize;
    FloatParameter *mMinClutch;
    FloatParameter *mMaxClutch;
    SpeciesTraitParameter *mEnergy;
    SpeciesTraitParameter *mStage;
    StringParameter *mJuvenile;
    StringParameter *mAdult;
};

class SetSliderTraitPopRule : public PopulationRule
{
public:
    SetSliderTraitPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    ~SetSliderTraitPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mTrait;
    FloatParameter *mSlider;
    FloatParameter *mMin;
    FloatParameter *mMax;
};

class SetTraitFromDistributionPopRule : public PopulationRule
{
public:
    SetTraitFromDistributionPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                    VisibleModel *model, SpeciesImp *species);
    ~SetTraitFromDistributionPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mTrait;
    StringParameter *mType;
    FloatParameter *mFirst;
    FloatParameter *mSecond;
};

// One state of a discrete trait for a randomly sized share of the
// individuals; the share from "Mean proportion" or from the bound
// "Proportion function" of two site traits ("x", "y").
class SetProportionToDiscreteTraitPopRule : public PopulationRule
{
public:
    SetProportionToDiscreteTraitPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                        VisibleModel *model, SpeciesImp *species);
    ~SetProportionToDiscreteTraitPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    StringParameter *mSiteTrait1;
    StringParameter *mSiteTrait2;
    SpeciesTraitParameter *mTrait;
    StringParameter *mState;
    FloatParameter *mVariance;
    FloatParameter *mMean;
    std::vector<char> mMarks;
};

void registerTraitSettingPopulationRules();

} // namespace ZylModel
