#pragma once
// Death rules that decide from the individual's traits, the site's traits,
// the environment state under the individual, or the individuals nearby.
// They share the bookkeeping of DeathRule. A rule whose getter or survival
// function is unbound is reported when it loads and does nothing when it
// runs; so does a rule whose trait is unset.

#include "model/behavior/DeathRules.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace jovTools {
class jovFunction;
class jovValue;
} // namespace jovTools

namespace ZylModel {

class EnvironmentParameter;
class IndividualGetter;
class SiteTraitParameter;
class SpeciesParameter;
class StringVectorParameter;

// "Probabilistic Death by Discrete Trait": an individual whose state of
// "Discrete trait" is one of "Allowed trait states" dies by chance.
class ChanceDeathDiscreteTraitBehRule : public DeathRule
{
public:
    ChanceDeathDiscreteTraitBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                    VisibleModel *model, SpeciesImp *species);
    ~ChanceDeathDiscreteTraitBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mProbability = nullptr;
    SpeciesTraitParameter *mTrait = nullptr;
    StringVectorParameter *mStates = nullptr;
};

// "Probabilistic Death by Quantitative Trait": dies with chance
// value x "Slope" + "Intercept", optionally only within a range of values.
class ChanceDeathQuantTraitBehRule : public DeathRule
{
public:
    ChanceDeathQuantTraitBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, SpeciesImp *species);
    ~ChanceDeathQuantTraitBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mSlope = nullptr;
    FloatParameter *mIntercept = nullptr;
    BoolParameter *mUseRange = nullptr;
    FloatParameter *mMin = nullptr;
    FloatParameter *mMax = nullptr;
};

// "Trait Threshold Death": dies when its value of "Death trait" is at or
// above "Trait value" ("Above Max?" set) or at or below it.
class TraitThresholdDeathBehRule : public DeathRule
{
public:
    TraitThresholdDeathBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~TraitThresholdDeathBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

protected:
    // True when the individual is past the threshold; false without a
    // quantitative trait.
    bool pastThreshold(IndividualImp *individual) const;
    OwnClassStep ownClassStep() const override;

private:
    // Every case, through the individual's own read and the trait's type.
    [[gnu::cold, gnu::noinline]] bool doRuleInGeneral(Individual *individual, SimulationSite *site);

private:
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mValue = nullptr;
    BoolParameter *mAbove = nullptr;
};

// "Trait Threshold Probabilistic Death": past the threshold it dies when a
// draw is below "Probability of death".
class TraitThresholdProbDeathBehRule : public TraitThresholdDeathBehRule
{
public:
    TraitThresholdProbDeathBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                   VisibleModel *model, SpeciesImp *species);
    ~TraitThresholdProbDeathBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mProbability = nullptr;
};

// "Site Trait Dependent Death": the chance of death is the straight line
// through (A, chance A) and (B, chance B) at the site's trait value; a dying
// individual may leave a new individual of "Species" in its place.
class SiteTraitDepDeathBehRule : public DeathRule
{
public:
    SiteTraitDepDeathBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~SiteTraitDepDeathBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SiteTraitParameter *mTrait = nullptr;
    StringParameter *mTraitName = nullptr;
    FloatParameter *mValueA = nullptr;
    FloatParameter *mChanceA = nullptr;
    FloatParameter *mValueB = nullptr;
    FloatParameter *mChanceB = nullptr;
    SpeciesParameter *mReplacement = nullptr;
};

// "Chance Death in Discrete Environment": dies by chance when the state of
// "Environment" under it is one of "Death states".
class ChanceDeathInDiscreteEnvBehRule : public DeathRule
{
public:
    ChanceDeathInDiscreteEnvBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                    VisibleModel *model, SpeciesImp *species);
    ~ChanceDeathInDiscreteEnvBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mProbability = nullptr;
    EnvironmentParameter *mEnvironment = nullptr;
    StringVectorParameter *mStates = nullptr;
};

// "Environment Dependent Trait Death": on a death state, selection towards
// the nearest of "Optimal values", then crowding by neighbours (found by the
// "Neighbor getter") that are nearer to that optimum.
class EnvDependTraitDeathBehRule : public DeathRule
{
public:
    EnvDependTraitDeathBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~EnvDependTraitDeathBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    void checkBindings(std::vector<jovTools::jovString> *errors) override;

    // The nearest optimum to x (the first on ties) and its distance d; d is
    // 1e37 without optima.
    static void nearestOptimum(const std::vector<double> &optima, float x, double &optimum, float &d);

private:
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mStrength = nullptr;
    DoubleVectorParameter *mOptima = nullptr;
    EnvironmentParameter *mEnvironment = nullptr;
    StringVectorParameter *mStates = nullptr;
    FloatParameter *mScale = nullptr;
    IndividualGetter *mNeighbors = nullptr;
    // The individual's position as the one reference position.
    jovTools::jovPosition mReference;
    std::vector<jovTools::jovPosition *> mReferences;
};

// "Proximity to Individual Death Chance": the nearer the individual the
// "Killer getter" finds, the likelier the death, within the death zone.
class ProximityToIndivDeathBehRule : public DeathRule
{
public:
    ProximityToIndivDeathBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, SpeciesImp *species);
    ~ProximityToIndivDeathBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    void checkBindings(std::vector<jovTools::jovString> *errors) override;

private:
    FloatParameter *mMaximum = nullptr;
    FloatParameter *mRadius = nullptr;
    FloatParameter *mFactor = nullptr;
    SpeciesTraitParameter *mTrait = nullptr;
    IndividualGetter *mKiller = nullptr;
    // The individual's position as the one reference position.
    jovTools::jovPosition mReference;
    std::vector<jovTools::jovPosition *> mReferences;
};

// "Survival Function": survives the step with the chance the "Survival
// function" gives for x (a site trait, a trait or "Constant").
class SurvivalFunctionDeathBehRule : public DeathRule
{
public:
    SurvivalFunctionDeathBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, SpeciesImp *species);
    ~SurvivalFunctionDeathBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

    void setFunction(const jovTools::jovString &useName, jovTools::jovFunction *function,
                     std::vector<jovTools::jovString> *errors) override;
    void checkBindings(std::vector<jovTools::jovString> *errors) override;

private:
    SiteTraitParameter *mSiteTrait = nullptr;
    StringParameter *mSiteTraitName = nullptr;
    SpeciesTraitParameter *mTrait = nullptr;
    FloatParameter *mConstant = nullptr;
    jovTools::jovFunction *mSurvival = nullptr;
    jovTools::jovValue *mXRole = nullptr;
};

// Adds these death rule kinds to BehaviorRule::factory().
void registerTraitDeathRules();

} // namespace ZylModel
