#pragma once
// Immigration rules of the cell-mechanics pack, each putting a structured
// group of individuals on the site when the rule's timer and filters let it
// run (the timer is asked once, by the base): a straight or arc-shaped strand
// of linked subunits, a motor-protein dimer (a dimer, two motors and a head,
// neck and tail per motor, linked both ways), one new individual beside each
// individual a getter finds, and new individuals by chance at listed points
// where a getter finds nobody.

#include "model/immigration/ImmigrationRule.h"

#include "jovTools/spatial/jovPosition.h"

namespace ZylModel {

class BoolParameter;
class DoubleVectorParameter;
class FloatParameter;
class IndividualGetter;
class SimulationSiteImp;
class SpeciesTraitParameter;
class StringParameter;

class CreateLinkedStrandImmRule : public ImmigrationRule
{
public:
    CreateLinkedStrandImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~CreateLinkedStrandImmRule() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

    // Past this many subunits a strand's count is not worked out further: it
    // is above the bound every rule shares and refused whole.
    static constexpr long MaxSubunits = 1000001;

private:
    void createStrand(SimulationSiteImp *site);

    SpeciesTraitParameter *mPlusTrait = nullptr;
    SpeciesTraitParameter *mMinusTrait = nullptr;
    FloatParameter *mMinusX = nullptr;
    FloatParameter *mMinusY = nullptr;
    FloatParameter *mPlusX = nullptr;
    FloatParameter *mPlusY = nullptr;
    SpeciesTraitParameter *mOrientationTrait = nullptr;
    BoolParameter *mFixEnds = nullptr;
    SpeciesTraitParameter *mMoveStateTrait = nullptr;
    StringParameter *mFixedState = nullptr;
    BoolParameter *mCurve = nullptr;
    FloatParameter *mArcRadius = nullptr;
};

class CreateMotorDimerImmRule : public ImmigrationRule
{
public:
    CreateMotorDimerImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~CreateMotorDimerImmRule() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    void createDimer(SimulationSiteImp *site);

    SpeciesTraitParameter *mMotorATrait = nullptr;
    SpeciesTraitParameter *mMotorBTrait = nullptr;
    SpeciesTraitParameter *mHeadTrait = nullptr;
    SpeciesTraitParameter *mNeckTrait = nullptr;
    SpeciesTraitParameter *mTailTrait = nullptr;
    SpeciesTraitParameter *mHeadMotorTrait = nullptr;
    SpeciesTraitParameter *mNeckMotorTrait = nullptr;
    SpeciesTraitParameter *mTailMotorTrait = nullptr;
    FloatParameter *mHeadAX = nullptr;
    FloatParameter *mHeadAY = nullptr;
    FloatParameter *mHeadBX = nullptr;
    FloatParameter *mHeadBY = nullptr;
    FloatParameter *mHeadOrientation = nullptr;
};

class SpawnNearbyImmRule : public ImmigrationRule
{
public:
    SpawnNearbyImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                       SpeciesImp *species);
    ~SpawnNearbyImmRule() override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    FloatParameter *mDistance = nullptr;
    FloatParameter *mAngle = nullptr;
    BoolParameter *mSetOrientation = nullptr;
    InfoGetter *mLocationGetter = nullptr;
    // The anchors of one run, kept so the run allocates nothing once warm.
    std::vector<Individual *> mAnchors;
};

class RepeatedNucleationImmRule : public ImmigrationRule
{
public:
    RepeatedNucleationImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~RepeatedNucleationImmRule() override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    DoubleVectorParameter *mXs = nullptr;
    DoubleVectorParameter *mYs = nullptr;
    FloatParameter *mProbability = nullptr;
    IndividualGetter *mNeighborGetter = nullptr;
};

// Files the four names in ImmigrationRule::kinds().
void registerCellImmigrationRules();

} // namespace ZylModel
