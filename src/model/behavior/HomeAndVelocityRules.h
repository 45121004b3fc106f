#pragma once
// A forager that darts out of its home area after food and flies back, and
// individuals that move by a velocity held in their "Velocity" trait,
// optionally colliding (as discs of their "Radius" and "Mass") with the
// walls of an object environment and with one another. Every one answers
// true; one without its getters, environment or traits does nothing.

#include "model/rule/BehaviorRule.h"

#include "jovTools/spatial/jovPosition.h"

namespace jovTools {
class jovProjectile;
}

namespace ZylModel {

class BoolParameter;
class EnvironmentParameter;
class FloatParameter;
class IndividualGetter;
class IndividualImp;
class IntParameter;
class PositionGetter;
class SimulationSiteImp;
class SpeciesNumberMapParameter;
class SpeciesTraitParameter;
class StringVectorParameter;
class Trait;

// "Dart From Home Environment": chases what the "Food getter" finds while
// hungry, for at most "Maximum chase time" steps, then rests as long while
// it heads back toward what the "Home environment getter" finds; at home it
// flies straight and turns at random where a step would leave home.
class DartFromHomeEnvRule : public BehaviorRule
{
public:
    DartFromHomeEnvRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    ~DartFromHomeEnvRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

private:
    IndividualGetter *mFoodGetter = nullptr;
    PositionGetter *mHomeGetter = nullptr;
    FloatParameter *mSpeed = nullptr;
    SpeciesTraitParameter *mHeadingTrait = nullptr;
    EnvironmentParameter *mEnvironment = nullptr;
    StringVectorParameter *mHomeStates = nullptr;
    SpeciesTraitParameter *mChaseTrait = nullptr;
    IntParameter *mMaxChase = nullptr;
    SpeciesTraitParameter *mHungerTrait = nullptr;
    FloatParameter *mHungerThreshold = nullptr;
};

// "Velocity Movement": moves by the velocity once per step; an edge that
// changes the step reverses the crossing component (not a sticky edge).
class VelocityMoveBehRule : public BehaviorRule
{
public:
    using BehaviorRule::BehaviorRule;
    bool doRule(Individual *individual, SimulationSite *site) override;
    // Moves by velocity x dt; false when the species has no velocity.
    bool translate(IndividualImp *individual, SimulationSiteImp *site, float dt);

protected:
    // The species' motion traits, looked up by name once per species.
    void resolveMotionTraits(IndividualImp *individual);
    jovTools::jovPosition velocityOf(IndividualImp *individual) const;

    SpeciesImp *mMotionSpecies = nullptr;
    Trait *mVelocity = nullptr;
    Trait *mRadius = nullptr;
    Trait *mMass = nullptr;
};

// "Collision Movement": moves through one step of time, resolving in time
// order the contacts with walls (passing permeable ones or channels) and
// with the discs its "Neighbor getter" finds (elastic collisions).
class CollisionMoveBehRule : public VelocityMoveBehRule
{
public:
    CollisionMoveBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                         VisibleModel *model, SpeciesImp *species);
    ~CollisionMoveBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void setInfoGetter(const jovTools::jovString &useName, InfoGetter *getter,
                       std::vector<jovTools::jovString> *errors) override;
    InfoGetterUseNameVecHolder *getInfoGetters() override;

    // Time of contact of the individual's disc, moving from start to end in
    // the time left, with a disc at centre of radius; false when none.
    bool willHit(IndividualImp *individual, const jovTools::jovPosition &centre, float radius,
                 const jovTools::jovPosition &start, const jovTools::jovPosition &end, double &time) const;
    // The elastic collision of two discs; both velocities change.
    void collideIndividuals(IndividualImp *a, IndividualImp *b);
    // Reflection off a wall's end point.
    void collideWithCorner(IndividualImp *individual, const jovTools::jovPosition &corner);

private:
    double moveThroughStep(IndividualImp *individual, SimulationSiteImp *site);
    jovTools::jovProjectile *findSoonestBarrier(IndividualImp *individual, SimulationSiteImp *site, double timeLeft,
                                                double &time, int &kind, jovTools::jovPosition &contact);
    IndividualImp *findSoonestIndiv(IndividualImp *individual, SimulationSiteImp *site, double timeLeft,
                                    double &time);
    bool movesThroughBarrier(IndividualImp *individual, jovTools::jovProjectile *object,
                             const jovTools::jovPosition &contact, SimulationSiteImp *site);
    bool movesThroughPermeableBarrier(IndividualImp *individual, jovTools::jovProjectile *object,
                                      const jovTools::jovPosition &contact);
    bool movesThroughChannel(IndividualImp *individual, jovTools::jovProjectile *object,
                             const jovTools::jovPosition &contact, SimulationSiteImp *site);
    double preciseSpeed(IndividualImp *individual) const;

    IndividualGetter *mNeighborGetter = nullptr;
    EnvironmentParameter *mCollisionEnvironment = nullptr;
    SpeciesNumberMapParameter *mPermeabilities = nullptr;
    SpeciesNumberMapParameter *mChannelWidths = nullptr;
    BoolParameter *mFindChannels = nullptr;
    EnvironmentParameter *mChannelEnvironment = nullptr;
    FloatParameter *mRandomizeChance = nullptr;
};

// Adds these movement rule kinds to BehaviorRule::factory().
void registerHomeAndVelocityRules();

} // namespace ZylModel
