#pragma once
// "Add Genotype Time X" adds individuals of one genotype at one chosen
// timestep (half of them male when the species has sexes); "Set Velocity
// From Speed" gives every individual of the species a random direction of
// motion at a given speed, stored in a position trait. Registered by
// registerGenotypeMotionPopulationRules().

#include "model/population/PopulationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class FloatParameter;
class IntParameter;
class SpeciesTraitParameter;
class StringParameter;

// Nothing is added for an unknown locus or an empty allele name.
class AddGenotypeTimeXPopRule : public PopulationRule
{
public:
    AddGenotypeTimeXPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~AddGenotypeTimeXPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    IntParameter *mTimestep;
    IntParameter *mCount;
    StringParameter *mLocus;
    StringParameter *mAllele1;
    StringParameter *mAllele2;
    std::vector<jovTools::jovPosition> mPositions;
};

class SetVelocityFromSpeedPopRule : public PopulationRule
{
public:
    SetVelocityFromSpeedPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                VisibleModel *model, SpeciesImp *species);
    ~SetVelocityFromSpeedPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    FloatParameter *mSpeed;
    SpeciesTraitParameter *mVelocity;
};

void registerGenotypeMotionPopulationRules();

} // namespace ZylModel
