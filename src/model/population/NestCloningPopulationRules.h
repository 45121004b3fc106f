#pragma once
// Two more cloning rules over the species' living individuals at the site
// (only those present when a run starts are parents): "Clone All and
// Increment/Decrement Trait" spreads each parent's clones apart by a buffer
// distance and may step a trait of each clone up or down by 1; "Clone in
// Nest" puts each parent's clones on its nest (a position trait or the first
// of an individual-list trait) and gives them their natal nest, life stage
// and natal habitat. Registered by registerNestCloningPopulationRules().

#include "model/population/CloningPopulationRules.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class EnvironmentParameter;
class SpeciesTraitParameter;
class StringParameter;

// The trait step needs a quantitative trait of the rule's species; without
// one the clones are made and left as they are.
class CloneAllTraitIncDecPopRule : public CloneAllPopRule
{
public:
    CloneAllTraitIncDecPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~CloneAllTraitIncDecPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    void spreadPositions(const jovTools::jovPosition &centre, int k, SimulationSiteImp *site);

    SpeciesTraitParameter *mTrait;
    FloatParameter *mProbability;
    BoolParameter *mStepTrait;
    FloatParameter *mBuffer;
    std::vector<Individual *> mStartParents;
    std::vector<jovTools::jovPosition> mPlaces;
};

// A parent without a nest (an empty list, or an unset position) makes no
// clone but may still die.
class CloneInNestPopRule : public PopulationRule
{
public:
    CloneInNestPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                       VisibleModel *model, SpeciesImp *species);
    ~CloneInNestPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mCount;
    BoolParameter *mParentDies;
    BoolParameter *mCopyValues;
    SpeciesTraitParameter *mNest;
    SpeciesTraitParameter *mStage;
    StringParameter *mOffspringStage;
    SpeciesTraitParameter *mNatalNest;
    SpeciesTraitParameter *mNatalHabitat;
    EnvironmentParameter *mHabitatEnvironment;
    std::vector<Individual *> mStartParents;
    std::vector<jovTools::jovPosition> mPlaces;
};

void registerNestCloningPopulationRules();

} // namespace ZylModel
