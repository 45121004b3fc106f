#pragma once
// Immigration rules that place new individuals of the rule's species by a
// spatial pattern: at a density over the cells of a discrete environment that
// hold chosen states, on a regular lattice, as fires started at flammable
// individuals or on burnable ground, as fires consuming flammable individuals
// on burning cells, in a ring of round patches, and in the circles of an
// object environment with a number depending on the distance from a home
// point. Registered by registerSpatialImmRules().

#include "model/immigration/ImmigrationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class DiscreteGridEnvLayer;
class EnvironmentParameter;
class FloatParameter;
class Individual;
class IntParameter;
class SimulationSiteImp;
class SpeciesNumberMapParameter;
class SpeciesParameter;
class StringParameter;
class StringVectorParameter;
struct RowCol;

class EnvironmentDensityImmRule : public ImmigrationRule
{
public:
    EnvironmentDensityImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~EnvironmentDensityImmRule() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    IntParameter *mTimestep;
    FloatParameter *mDensity;
    EnvironmentParameter *mEnvironment;
    StringVectorParameter *mStates;
    std::vector<RowCol> mCells;
};

// A lattice from (Min X, Min Y) with the spacing, below the maxima; columns
// one after another, each from the lowest y up. A spacing of 0 places nobody.
class FixedSquareImmRule : public ImmigrationRule
{
public:
    FixedSquareImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                       SpeciesImp *species);
    ~FixedSquareImmRule() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    IntParameter *mTimestep;
    FloatParameter *mMinX;
    FloatParameter *mMaxX;
    FloatParameter *mMinY;
    FloatParameter *mMaxY;
    FloatParameter *mSpacing;
};

// What the two fire starters share: the number of fires, the co-created
// species and environment state, the rectangle and the burn environment.
class FireStarterBase : public ImmigrationRule
{
public:
    FireStarterBase(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                    SpeciesImp *species, bool withFlammabilities);
    ~FireStarterBase() override;

protected:
    // The whole number of fires, plus one when one draw (always made) is
    // below the fraction.
    int drawFireCount();
    // The burn environment when one is given: null in burn and true in
    // unsuitable when it is not a discrete grid environment.
    DiscreteGridEnvLayer *burnLayer(SimulationSiteImp *site, bool &unsuitable);
    bool burnable(DiscreteGridEnvLayer *layer, const jovTools::jovPosition &p) const;
    bool insideRect(const jovTools::jovPosition &p) const;
    // The fire individual, then the co-created one, at p; then the co-created
    // environment's cell.
    void startFire(SimulationSiteImp *site, jovTools::jovPosition p);

    FloatParameter *mFires;
    SpeciesNumberMapParameter *mFlammabilities = nullptr;
    SpeciesParameter *mCoSpecies;
    EnvironmentParameter *mCoEnvironment;
    StringParameter *mBurnedState;
    BoolParameter *mConstrain;
    FloatParameter *mMinX;
    FloatParameter *mMaxX;
    FloatParameter *mMinY;
    FloatParameter *mMaxY;
    EnvironmentParameter *mBurnEnvironment;
    StringVectorParameter *mBurnStates;
};

// Fires at flammable individuals of the site.
class FireStarterImmRule : public FireStarterBase
{
public:
    FireStarterImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                       SpeciesImp *species);
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    std::vector<Individual *> mCandidates;
};

// Fires on burnable ground.
class FireStarter2ImmRule : public FireStarterBase
{
public:
    FireStarter2ImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    void doImmRule(ModelSite *site, unsigned int timestep) override;
};

// Burning cells consume the flammable individuals standing on them.
class BurnDiscEnvImmRule : public ImmigrationRule
{
public:
    BurnDiscEnvImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                       SpeciesImp *species);
    ~BurnDiscEnvImmRule() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    SpeciesNumberMapParameter *mFlammabilities;
    SpeciesParameter *mCoSpecies;
    EnvironmentParameter *mBurnEnvironment;
    StringVectorParameter *mBurnStates;
    std::vector<RowCol> mCells;
    std::vector<Species *> mSpecies;
    std::vector<Individual *> mFound;
};

class RingOfRoundPatchesImmRule : public ImmigrationRule
{
public:
    RingOfRoundPatchesImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~RingOfRoundPatchesImmRule() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    IntParameter *mPatches;
    FloatParameter *mPerPatch;
    BoolParameter *mCenterX;
    BoolParameter *mCenterY;
    FloatParameter *mRingX;
    FloatParameter *mRingY;
    FloatParameter *mPatchArea;
    FloatParameter *mRingRadius;
};

class PikaForageImmRule : public ImmigrationRule
{
public:
    PikaForageImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                      SpeciesImp *species);
    ~PikaForageImmRule() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    EnvironmentParameter *mEnvironment;
    FloatParameter *mHomeX;
    FloatParameter *mHomeY;
    FloatParameter *mC0;
    FloatParameter *mC1;
    FloatParameter *mC2;
    FloatParameter *mWiggle;
};

void registerSpatialImmRules();

} // namespace ZylModel
