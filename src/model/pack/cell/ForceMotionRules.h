#pragma once
// The rest of the force model: the ATP cycle of a dimer's two motor heads
// with their hand-over along the filament ("Hydrolyze Heads"), pushing
// overlapping neighbours apart ("Calculate Collisions"), random thermal
// force and torque ("Apply Brownian Forces"), and the one rule turning
// "Force" and "Torque" into motion through drag ("Velocity Move from Force
// and Torque"). A zero drag or timestep factor leaves out the term that
// would divide by it, so no trait ever holds an infinite or undefined number.

#include "model/behavior/MovementRules.h"
#include "model/population/PopulationRule.h"

namespace ZylModel {

class IndividualGetter;
class StringParameter;

class HydrolyzeHeadsBehRule : public BehaviorRule
{
public:
    HydrolyzeHeadsBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    ~HydrolyzeHeadsBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mMotorATrait = nullptr;
    SpeciesTraitParameter *mMotorBTrait = nullptr;
    SpeciesTraitParameter *mHeadTrait = nullptr;
    FloatParameter *mFilamentY = nullptr;
    SpeciesTraitParameter *mBindingTrait = nullptr;
    SpeciesTraitParameter *mHydrolysisTrait = nullptr;
    SpeciesTraitParameter *mStepsBoundTrait = nullptr;
    FloatParameter *mAdpToAtp = nullptr;
    FloatParameter *mAtpToAdpPi = nullptr;
    FloatParameter *mAdpPiToAdp = nullptr;
    FloatParameter *mTimestepFactor = nullptr;
    BoolParameter *mPolarMotion = nullptr;
};

class CalculateCollisionsBehRule : public BehaviorRule
{
public:
    CalculateCollisionsBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~CalculateCollisionsBehRule() override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    FloatParameter *mColliderRadius = nullptr;
    FloatParameter *mCollideeRadius = nullptr;
    FloatParameter *mCollideeOffset = nullptr;
    FloatParameter *mElasticity = nullptr;
    SpeciesTraitParameter *mOrientationTrait = nullptr;
    SpeciesTraitParameter *mClearanceTrait = nullptr;
    IndividualGetter *mNeighborGetter = nullptr;
};

class ApplyBrownianForcesPopRule : public PopulationRule
{
public:
    ApplyBrownianForcesPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~ApplyBrownianForcesPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

    // The thermal energy of the force model.
    static constexpr double ThermalEnergy = 4.12e-21;

private:
    SpeciesTraitParameter *mTranslationalDrag = nullptr;
    SpeciesTraitParameter *mRotationalDrag = nullptr;
    SpeciesTraitParameter *mAttenuation = nullptr;
    SpeciesTraitParameter *mOrientationTrait = nullptr;
    FloatParameter *mTimestepFactor = nullptr;
};

class VelocityMoveFromForceTorqueBehRule : public MoveBehRule
{
public:
    VelocityMoveFromForceTorqueBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                       VisibleModel *model, SpeciesImp *species);
    ~VelocityMoveFromForceTorqueBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    SpeciesTraitParameter *mTranslationalDrag = nullptr;
    SpeciesTraitParameter *mRotationalDrag = nullptr;
    SpeciesTraitParameter *mOrientationTrait = nullptr;
    SpeciesTraitParameter *mMoveStateTrait = nullptr;
    StringParameter *mFixedState = nullptr;
    FloatParameter *mTimestepFactor = nullptr;
};

} // namespace ZylModel
