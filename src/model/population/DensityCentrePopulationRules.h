#pragma once
// "Constant Population Density in Environment" holds the individuals that
// stand on cells of chosen states of a discrete environment at a density
// over the area of those states; "Center of Mass Adjustment" shifts every
// individual of the species so that their mean position falls on the centre
// of the site, along x, y or both. Registered by
// registerDensityCentrePopulationRules().

#include "model/population/PopulationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class EnvironmentParameter;
class FloatParameter;
class StringVectorParameter;

// Individuals on other cells neither count nor are culled. New individuals
// (or clones of those in the habitat; new ones when it holds nobody) go only
// on allowed cells; places are drawn a bounded number of times.
class ConstantPopDensityRule : public PopulationRule
{
public:
    ConstantPopDensityRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species);
    ~ConstantPopDensityRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

    // Draws allowed per wanted place before the rule gives up on the rest.
    static constexpr long long DrawsPerPlace = 10000;

private:
    FloatParameter *mDensity;
    BoolParameter *mCloning;
    BoolParameter *mCopyValues;
    EnvironmentParameter *mEnvironment;
    StringVectorParameter *mStates;
    std::vector<short> mCodes;
    std::vector<Individual *> mHabitat;
    std::vector<jovTools::jovPosition> mPositions;
};

// The mean is taken over the species' whole list at the site; each moved
// position passes the site's edge rule.
class CenterOfMassPopRule : public PopulationRule
{
public:
    CenterOfMassPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    ~CenterOfMassPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    BoolParameter *mAdjustX;
    BoolParameter *mAdjustY;
    std::vector<Individual *> mMoving;
};

void registerDensityCentrePopulationRules();

} // namespace ZylModel
