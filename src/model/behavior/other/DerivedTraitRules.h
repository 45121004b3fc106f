#pragma once
// Behaviour rules that compute one quantitative trait of the individual from
// another value: a trait of the individual or a site value passed through a
// small named function, the number of individuals of a species at the site
// passed through the same functions, another trait divided by a ratio, and
// the distance to a reference individual or position. Each answers true.
// A result that is not a finite number is never written.

#include "model/rule/BehaviorRule.h"

namespace ZylModel {

class FloatParameter;
class SiteTraitParameter;
class SpeciesParameter;
class SpeciesTraitParameter;
class StringParameter;

// "Set Trait From Other Trait": x from "Independent trait", else the named
// site's "Independent site trait", else the current site's trait named
// "Independent site trait name"; p1 from "Parameter1 trait" when it names a
// trait, else "Parameter1".
class SetTraitFromOtherTraitBehRule : public BehaviorRule
{
public:
    SetTraitFromOtherTraitBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    ~SetTraitFromOtherTraitBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mDependent = nullptr;
    SpeciesTraitParameter *mIndependent = nullptr;
    SiteTraitParameter *mSiteTrait = nullptr;
    StringParameter *mSiteTraitName = nullptr;
    StringParameter *mFunction = nullptr;
    FloatParameter *mParameter1 = nullptr;
    FloatParameter *mParameter2 = nullptr;
    SpeciesTraitParameter *mParameter1Trait = nullptr;
    // The function named last, looked up again only when the name changes.
    jovTools::jovString mFunctionWord;
    int mFunctionKind = -1;
};

// "Set Trait from Population Density": x is the number of individuals of
// "Species for independent variable" at the current site.
class SetTraitFromPopulationBehRule : public BehaviorRule
{
public:
    SetTraitFromPopulationBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    ~SetTraitFromPopulationBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mDependent = nullptr;
    SpeciesParameter *mSpecies = nullptr;
    StringParameter *mFunction = nullptr;
    FloatParameter *mParameter1 = nullptr;
    FloatParameter *mParameter2 = nullptr;
    SpeciesTraitParameter *mParameter1Trait = nullptr;
    // The function named last, looked up again only when the name changes.
    jovTools::jovString mFunctionWord;
    int mFunctionKind = -1;
};

// "Set Trait Ratio": "Dependent trait" = "Reference trait" / "Ratio"; a
// ratio of 0 changes nothing.
class SetTraitRatioBehRule : public BehaviorRule
{
public:
    SetTraitRatioBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                         SpeciesImp *species);
    ~SetTraitRatioBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mReference = nullptr;
    SpeciesTraitParameter *mDependent = nullptr;
    FloatParameter *mRatio = nullptr;
};

// "Calculate Individual Distance": the distance from the individual to the
// first individual of an individual-list "Reference trait", or to the
// position held in a position "Reference trait", into "Distance trait".
class CalculateIndivDistanceBehRule : public BehaviorRule
{
public:
    CalculateIndivDistanceBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    ~CalculateIndivDistanceBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();
    SpeciesTraitParameter *mReference = nullptr;
    SpeciesTraitParameter *mDistance = nullptr;
};

// Adds the rules above to BehaviorRule::factory().
void registerDerivedTraitRules();

} // namespace ZylModel
