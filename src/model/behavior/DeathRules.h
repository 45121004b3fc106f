#pragma once
// Behaviour rules that may kill the individual they run for: by chance, by
// energy, by age, by the population's density, inside a rectangle, by age
// class and by a parasite load. A death counts itself in a site trait when
// one is named and takes the parasites the dying individual carries with it.
// A rule that kills answers false, so nothing later in the chain touches the
// dead individual.

#include "model/rule/BehaviorRule.h"

namespace ZylModel {

class BoolParameter;
class DoubleVectorParameter;
class FloatParameter;
class IndividualImp;
class IntParameter;
class SimulationSiteImp;
class SpeciesTraitParameter;
class SpeciesTraitVectorParameter;
class StringParameter;

class DeathRule : public BehaviorRule
{
public:
    DeathRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
              SpeciesImp *species);
    ~DeathRule() override;

    // The bookkeeping of a death, just before the individual is deleted:
    // the "Death count site trait" grows by 1, and the individuals held in
    // the dying individual's "Parasite traits" are deleted.
    void processDeath(IndividualImp *individual, SimulationSiteImp *site);

protected:
    // processDeath, then the individual leaves the site; false.
    bool dies(IndividualImp *individual, SimulationSiteImp *site);
    // Under the rule guard: dies when the site is the engine's running site
    // (false), else nothing (true). Out of line, so the short path of a rule
    // that decided a death needs no frame of its own.
    [[gnu::noinline]] bool diesAtSite(IndividualImp *individual, SimulationSite *site);

private:
    // Whether a death is counted nowhere and carries no parasites (nothing
    // for processDeath to do): worked out at one change count of the engine
    // (model/param/ChangeGeneration.h), so most deaths read no parameter.
    bool plainDeath();

    StringParameter *mDeathCountTrait = nullptr;
    SpeciesTraitVectorParameter *mParasiteTraits = nullptr;
    unsigned mPlainGeneration = 0;
    bool mPlainDeath = false;
};

// "Probabilistic Death": dies when a draw is at most "Probability of death".
class ChanceDeathBehRule : public DeathRule
{
public:
    ChanceDeathBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                       VisibleModel *model, SpeciesImp *species);
    ~ChanceDeathBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mProbability = nullptr;
};

// "Probabilistic Death and Regeneration": dies by chance, leaving "Number
// of offspring" clones at its position (their "Age" set to 0).
class DeathRegenerationBehRule : public DeathRule
{
public:
    DeathRegenerationBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~DeathRegenerationBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mProbability = nullptr;
    IntParameter *mOffspring = nullptr;
    BoolParameter *mCopyValues = nullptr;
};

// "Energy Death": dies when its energy is 0 or less.
class EnergyDeathBehRule : public DeathRule
{
public:
    using DeathRule::DeathRule;
    bool doRule(Individual *individual, SimulationSite *site) override;

protected:
    OwnClassStep ownClassStep() const override;

private:
    // Every case, through the individual's and the species' own calls.
    [[gnu::cold, gnu::noinline]] bool doRuleInGeneral(Individual *individual, SimulationSite *site);
};

// "Age Death": dies when older than "Maximum age".
class AgeDeathBehRule : public DeathRule
{
public:
    AgeDeathBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                    SpeciesImp *species);
    ~AgeDeathBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mMaximumAge = nullptr;
};

// "Density Dependent Death": above "Threshold density" the chance grows
// with the density up to "Maximum probability of death" at "Target density".
class DensityDepChanceDeathBehRule : public DeathRule
{
public:
    DensityDepChanceDeathBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, SpeciesImp *species);
    ~DensityDepChanceDeathBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

    // The chance of death at a density (before the threshold test).
    float deathProbability(float density) const;

private:
    FloatParameter *mMaximum = nullptr;
    FloatParameter *mTarget = nullptr;
    FloatParameter *mThreshold = nullptr;
};

// "Chance Death in Rect": dies by chance inside the rectangle, edges
// included.
class ChanceDeathInRectBehRule : public DeathRule
{
public:
    ChanceDeathInRectBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~ChanceDeathInRectBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mMinX = nullptr;
    FloatParameter *mMaxX = nullptr;
    FloatParameter *mMinY = nullptr;
    FloatParameter *mMaxY = nullptr;
    FloatParameter *mProbability = nullptr;
};

// "Age-Specific Death Chance": the chance of the individual's age class,
// divided by "Timestep factor".
class AgeSpecificDeathChanceBehRule : public DeathRule
{
public:
    AgeSpecificDeathChanceBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    ~AgeSpecificDeathChanceBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    DoubleVectorParameter *mProbabilities = nullptr;
    IntParameter *mClassSize = nullptr;
    FloatParameter *mTimestepFactor = nullptr;
};

// "Probabilistic Death by Parasite": the chance depends on whether the
// "Parasite trait" list is empty; the parasites die with their host.
class ChanceDeathParasiteBehRule : public DeathRule
{
public:
    ChanceDeathParasiteBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~ChanceDeathParasiteBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mParasiteTrait = nullptr;
    FloatParameter *mInfected = nullptr;
    FloatParameter *mUninfected = nullptr;
};

// Adds the death rule kinds to BehaviorRule::factory().
void registerDeathRules();

} // namespace ZylModel
