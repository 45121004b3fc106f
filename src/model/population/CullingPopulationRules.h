#pragma once
// Population rules that kill individuals of their species at a site: down to
// a maximum ("Cull Population at Random"), a proportion ("Cull Proportion at
// Random"), a number ("Kill Random Individuals"), at a rate per head
// ("Random Death Rate"), with a probability linear in a quantitative trait
// ("Death Rate by Quantitative Trait") or selectively by a trait, as a
// predator would ("Selective Culling"). The last three can add their deaths
// to a site trait. Registered by registerCullingPopulationRules().

#include "model/population/PopulationRule.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IntParameter;
class SiteTraitParameter;
class SpeciesTraitParameter;

class CullRandomPopRule : public PopulationRule
{
public:
    CullRandomPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                      SpeciesImp *species);
    ~CullRandomPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mMax;
};

class CullRandomProportionPopRule : public PopulationRule
{
public:
    CullRandomProportionPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                VisibleModel *model, SpeciesImp *species);
    ~CullRandomProportionPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mProportion;
};

class KillRandomPopRule : public PopulationRule
{
public:
    KillRandomPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                      SpeciesImp *species);
    ~KillRandomPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mNumber;
};

class RandomDeathRatePopRule : public PopulationRule
{
public:
    RandomDeathRatePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species);
    ~RandomDeathRatePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mRate;
    IntParameter *mPer;
    FloatParameter *mTimestep;
    SiteTraitParameter *mDeathCount;
    FloatParameter *mVariance;
};

class DeathRateByQuantTraitPopRule : public PopulationRule
{
public:
    DeathRateByQuantTraitPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, SpeciesImp *species);
    ~DeathRateByQuantTraitPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mTrait;
    FloatParameter *mSlope;
    FloatParameter *mIntercept;
    BoolParameter *mUseRange;
    FloatParameter *mMin;
    FloatParameter *mMax;
    SiteTraitParameter *mDeathCount;
};

// Draws individuals at random and takes each with a probability growing
// with its place in the trait's range, until the target share is culled or
// 1000 attempts per remaining individual are spent.
class SelectiveCullingPopRule : public PopulationRule
{
public:
    SelectiveCullingPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~SelectiveCullingPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mTrait;
    FloatParameter *mFraction;
    FloatParameter *mSelectivity;
    FloatParameter *mMinEat;
    FloatParameter *mMaxEat;
    BoolParameter *mInvert;
    SiteTraitParameter *mDeathCount;
};

void registerCullingPopulationRules();

} // namespace ZylModel
