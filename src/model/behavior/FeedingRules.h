#pragma once
// Eating rules in which the meal depends on more than finding a prey:
// chance set by a quantitative trait ("Probabilistic Eat By Trait", "...2"),
// a search the rule makes and owns itself ("Eat Prey No IG", "Browse Prey
// No IG"), a sliding record of recent intake summed into a fat store ("Eat
// Prey and Store Fat"), carbon and nutrients passed from prey to eater and
// site ("Eat Multi Nutrient Prey"), a nutrient taken from a prey that lives
// on ("Partially Eat Prey", "Blue Jay Eat") and a fixed uptake that leaves
// the prey untouched ("Browse Prey"). Every one lets the chain go on; one
// without its food getter, search or traits does nothing.

#include "model/behavior/ConsumptionRules.h"

namespace ZylModel {

class EnvironmentParameter;
class IndividualGetter;
class SpeciesParameter;
class StringVectorParameter;

// Chance of eating the prey found: its scaled trait value raised to
// "Predator selectivity", kept between the minimum and maximum chance.
class ProbEatByTraitBehRule1 : public EatPreyBehRule
{
public:
    ProbEatByTraitBehRule1(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species);
    ~ProbEatByTraitBehRule1() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mSelectTrait = nullptr;
    FloatParameter *mSelectivity = nullptr;
    FloatParameter *mMinProbability = nullptr;
    FloatParameter *mMaxProbability = nullptr;
    BoolParameter *mInvert = nullptr;
};

// Chance of eating: the scaled value of the eater's own trait (a trait of
// its species) or else of the prey's.
class ProbEatByTraitBehRule2 : public EatPreyBehRule
{
public:
    ProbEatByTraitBehRule2(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species);
    ~ProbEatByTraitBehRule2() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mSelectTrait = nullptr;
    BoolParameter *mInvert = nullptr;
};

// Searches for the closest individual of "Species to search for" within
// "Maximum prey distance" with a search of its own, reset after every use.
class EatPreyNoIGBehRule : public EatPreyBehRule
{
public:
    EatPreyNoIGBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                       VisibleModel *model, SpeciesImp *species);
    ~EatPreyNoIGBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    // The rule needs no food getter.
    void checkBindings(std::vector<jovTools::jovString> *errors) override;

private:
    SpeciesParameter *mSearchSpecies = nullptr;
    IndividualGetter *mOwnGetter = nullptr;
    SpeciesParameter *mGetterSpecies = nullptr;
    FloatParameter *mGetterDistance = nullptr;
};

// Eats like "Eat Prey" (one prey), then appends this step's intake, scaled
// by "Fat factor" over "Energy spent per step", to the intake window (a
// quantitative-list trait, kept to its list size) and stores the window's
// sum as the fat store.
class EatPreyStoreFatBehRule : public EatPreyBehRule
{
public:
    EatPreyStoreFatBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species);
    ~EatPreyStoreFatBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mFatTrait = nullptr;
    SpeciesTraitParameter *mIntakeTrait = nullptr;
    FloatParameter *mEnergySpent = nullptr;
    FloatParameter *mFatFactor = nullptr;
};

// Eats a whole prey and takes its carbon and up to three nutrients (traits
// named by the parameters), the nutrients capped by the eater's carbon to
// nutrient ratios; what the eater does not take of each nutrient goes into
// the site, spread over "Site volume trait".
class EatMultiNutrientPreyBehRule : public BehaviorRule
{
public:
    EatMultiNutrientPreyBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                VisibleModel *model, SpeciesImp *species);
    ~EatMultiNutrientPreyBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    void checkBindings(std::vector<jovTools::jovString> *errors) override;

    // Lowers the present nutrients so that none exceeds what the growth the
    // scarcest one allows can use; the carbon amount is left as it is.
    void limitGrowth(bool has1, bool has2, bool has3, float &carbon, float &n1, float &n2, float &n3) const;

private:
    IndividualGetter *mFoodGetter = nullptr;
    FloatParameter *mDistance = nullptr;
    FloatParameter *mEfficiency = nullptr;
    SpeciesTraitParameter *mRecordSpeciesTrait = nullptr;
    StringParameter *mCarbonName = nullptr;
    StringParameter *mNutrientNames[3] = {nullptr, nullptr, nullptr};
    FloatParameter *mRatios[3] = {nullptr, nullptr, nullptr};
    SiteTraitParameter *mVolumeTrait = nullptr;
};

// Takes "Amount nutrient to take" (at most what the prey holds) of a
// nutrient trait of the prey into the eater's nutrient trait; the prey
// lives on. The amount taken is counted in "Number eaten trait".
class PartiallyEatPreyBehRule : public EatPreyBehRule
{
public:
    PartiallyEatPreyBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~PartiallyEatPreyBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

protected:
    // Finds the prey within reach and moves the nutrient; the amount taken,
    // or a negative number when nothing was eaten.
    float takeNutrient(IndividualImp *eater, SimulationSiteImp *site, Individual *&prey, bool recordSpecies);

    SpeciesTraitParameter *mPreyNutrientTrait = nullptr;
    SpeciesTraitParameter *mEaterNutrientTrait = nullptr;
    FloatParameter *mEfficiency = nullptr;
    FloatParameter *mAmount = nullptr;
};

// Partial eating that counts the amount taken into one of three site traits,
// chosen by the state of "Environment" under the prey.
class BlueJayEatBehRule : public PartiallyEatPreyBehRule
{
public:
    BlueJayEatBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                      VisibleModel *model, SpeciesImp *species);
    ~BlueJayEatBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SiteTraitParameter *mCountTraits[3] = {nullptr, nullptr, nullptr};
    EnvironmentParameter *mEnvironment = nullptr;
    StringVectorParameter *mStates = nullptr;
};

// Adds "Uptake rate" to the eater's nutrient trait for a prey within reach,
// counting it; the prey is left as it is.
class BrowsePreyBehRule : public EatPreyBehRule
{
public:
    BrowsePreyBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                      VisibleModel *model, SpeciesImp *species);
    ~BrowsePreyBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mEaterNutrientTrait = nullptr;
    FloatParameter *mUptake = nullptr;
};

// Browsing with a search of its own for the closest individual of "Species
// to search for" within "Maximum prey distance"; nothing is counted.
class BrowsePreyNoIGBehRule : public BehaviorRule
{
public:
    BrowsePreyNoIGBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    ~BrowsePreyNoIGBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mEaterNutrientTrait = nullptr;
    FloatParameter *mUptake = nullptr;
    FloatParameter *mDistance = nullptr;
    SpeciesParameter *mSearchSpecies = nullptr;
    IndividualGetter *mOwnGetter = nullptr;
    SpeciesParameter *mGetterSpecies = nullptr;
    FloatParameter *mGetterDistance = nullptr;
};

// Adds these eating rule kinds to BehaviorRule::factory().
void registerFeedingRules();

} // namespace ZylModel
