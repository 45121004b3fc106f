#pragma once
// Population rules that hold a population at a size: a fixed one ("Constant
// Population Size"), one a site trait holds ("Set Population Size by Site
// Trait") or one proportional to a habitat, the size of another
// species or the area of chosen environment states ("Habitat Dependent
// Population Size"). Too few are topped up with new individuals or clones at
// random places; too many are culled at random. Registered by
// registerSizingPopulationRules().

#include "model/population/PopulationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class EnvironmentParameter;
class FloatParameter;
class SpeciesParameter;
class SiteTraitParameter;
class StringParameter;
class StringVectorParameter;

class ConstantPopSizeRule : public PopulationRule
{
public:
    ConstantPopSizeRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    ~ConstantPopSizeRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mSize;
    BoolParameter *mCloning;
    BoolParameter *mCopyValues;
    StringParameter *mChangeTrait;
    std::vector<jovTools::jovPosition> mPositions;
};

class HabitatDependentPopSizeRule : public PopulationRule
{
public:
    HabitatDependentPopSizeRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                VisibleModel *model, SpeciesImp *species);
    ~HabitatDependentPopSizeRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mScaling;
    SpeciesParameter *mHabitatSpecies;
    EnvironmentParameter *mEnvironment;
    StringVectorParameter *mStates;
    BoolParameter *mCloning;
    BoolParameter *mCopyValues;
    std::vector<jovTools::jovPosition> mPositions;
};

// A listed population is brought to the number a site trait holds; an empty
// one is never grown. With a discrete environment, new individuals go only
// on cells in the listed states (none without states).
class SetPopulationSizeBySiteTraitPopRule : public PopulationRule
{
public:
    SetPopulationSizeBySiteTraitPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                        VisibleModel *model, SpeciesImp *species);
    ~SetPopulationSizeBySiteTraitPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SiteTraitParameter *mSizeTrait;
    BoolParameter *mCloning;
    BoolParameter *mCopyValues;
    EnvironmentParameter *mEnvironment;
    StringVectorParameter *mStates;
    std::vector<jovTools::jovPosition> mPositions;
};

void registerSizingPopulationRules();

} // namespace ZylModel
