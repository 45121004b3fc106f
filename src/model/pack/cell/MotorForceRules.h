#pragma once
// Forces inside motor proteins (as "Create Motor Dimer" builds them): each
// motor's tail, neck and head are held together by link springs, the neck
// collapses while the head carries ATP, the head's Brownian attenuation
// follows its state, heads bind to a filament lying along a horizontal line
// and are released again, and a bound head is held at its binding point. A
// "Marker" species, when the model has one, gets one marker per motor drawing
// the neck; the markers of a site's previous step are removed first, so there
// is never more than one per motor. The dimer rule ties the two motors'
// necks and tails together.

#include "model/core/IndividualListener.h"
#include "model/pack/cell/ElasticForceRules.h"

#include "jovTools/spatial/jovPosition.h"

#include <utility>

namespace ZylModel {

class IndividualImp;
class StringParameter;
class StringVectorParameter;

class CalculateMotorProteinElasticForcesPopRule : public CalculateElasticForcesPopRule, public IndividualListener
{
public:
    CalculateMotorProteinElasticForcesPopRule(const jovTools::jovString &ruleName,
                                              const jovTools::jovString &nickname, VisibleModel *model,
                                              SpeciesImp *species);
    ~CalculateMotorProteinElasticForcesPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

    // A kept marker that dies (removed by anyone, or with its site) is
    // forgotten.
    void IndividualHasDied(Individual *individual) override;
    // The markers this rule keeps on all sites.
    size_t markerCount() const { return mMarkers.size(); }

private:
    void setNeckRenderingTraits(const jovTools::jovPosition &headEnd, const jovTools::jovPosition &tailEnd,
                                SimulationSiteImp *site, Species *markerSpecies);
    void removeOldMarkers(SimulationSiteImp *site);

    SpeciesTraitParameter *mHeadTrait = nullptr;
    SpeciesTraitParameter *mNeckTrait = nullptr;
    SpeciesTraitParameter *mTailTrait = nullptr;
    SpeciesTraitParameter *mCockedStateTrait = nullptr;
    StringVectorParameter *mCockedStates = nullptr;
    StringVectorParameter *mRelaxedStates = nullptr;
    FloatParameter *mMotorSpring = nullptr;
    FloatParameter *mFixedPointSpring = nullptr;
    FloatParameter *mHeadNeckWatchSpring = nullptr;
    FloatParameter *mFixedPointWatchSpring = nullptr;
    StringParameter *mMotorOwnerTraitName = nullptr;
    BoolParameter *mRandomCockedAngle = nullptr;
    FloatParameter *mFilamentY = nullptr;
    SpeciesTraitParameter *mBindingTrait = nullptr;
    SpeciesTraitParameter *mHydrolysisTrait = nullptr;
    FloatParameter *mAdpPiToAdp = nullptr;
    SpeciesTraitParameter *mAttenuationTrait = nullptr;
    FloatParameter *mNonAdpUnbindRate = nullptr;
    FloatParameter *mTimestepFactor = nullptr;
    SpeciesTraitParameter *mNeckHeadPointTrait = nullptr;
    SpeciesTraitParameter *mNeckTailPointTrait = nullptr;
    SpeciesTraitParameter *mNeckOrientationTrait = nullptr;
    SpeciesTraitParameter *mNeckLengthTrait = nullptr;
    FloatParameter *mMinimumRenderingTimestep = nullptr;

    // The markers made and still alive, with the site they stand on.
    std::vector<std::pair<SimulationSiteImp *, IndividualImp *>> mMarkers;
    std::vector<IndividualImp *> mDropping;
};

class CalculateMotorDimerElasticForcesPopRule : public CalculateElasticForcesPopRule
{
public:
    CalculateMotorDimerElasticForcesPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                            VisibleModel *model, SpeciesImp *species);
    ~CalculateMotorDimerElasticForcesPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mMotorATrait = nullptr;
    SpeciesTraitParameter *mMotorBTrait = nullptr;
    SpeciesTraitParameter *mHeadTrait = nullptr;
    SpeciesTraitParameter *mNeckTrait = nullptr;
    SpeciesTraitParameter *mTailTrait = nullptr;
    FloatParameter *mDimerSpring = nullptr;
    FloatParameter *mNeckTorsionalSpring = nullptr;
    FloatParameter *mNeckAngle = nullptr;
    StringParameter *mMotorOwnerTraitName = nullptr;
    FloatParameter *mFilamentY = nullptr;
    SpeciesTraitParameter *mBindingTrait = nullptr;
};

} // namespace ZylModel
