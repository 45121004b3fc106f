#pragma once
// Steering rules of animal groups. Each moves an individual by a velocity
// built from its heading and speed traits, turned and sped by terms computed
// from the neighbours its "Neighbor getter" finds, and bounces it off the
// site's edges:
//   "Bird Movement"  up to seven switchable terms over the neighbours in view
//                    (avoid, personal space, cohesion, alignment, following a
//                    leader in a line, side walls, drift along x);
//   "Bird Flock"     personal space, cohesion and alignment over every
//                    neighbour found;
//   "QiX Flock"      zones by distance (repel, copy the heading, attract),
//                    each neighbour weighted by one over its distance, a
//                    share of the wanted turn per step and random noise.
// All answer true. A rule without its getter or its traits does nothing; a
// neighbour on the individual's own spot gives no direction and is left out
// of the terms that need one; nothing stores a value that is not a number.

#include "model/pack/collective/NeighborGetterRule.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IndividualGetter;
class IndividualImp;
class IntParameter;
class QuantTrait;
class SimulationSiteImp;
class SpeciesTraitParameter;
class Trait;

// The two bird rules: their heading and speed traits (the first parameters
// after the getter), the terms both steer by and the step that steers an
// individual holding both traits.
class BirdSteeringRule : public NeighborGetterRule
{
public:
    BirdSteeringRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                     SpeciesImp *species);
    ~BirdSteeringRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

protected:
    virtual void steer(IndividualImp *self, SimulationSiteImp *site, Trait *headingTrait, Trait *speedTrait) = 0;
    // The personal space, cohesion, turn limit and alignment terms, in this
    // order; each rule adds them where they stand among its parameters.
    void addFlockTerms();

    SpeciesTraitParameter *mHeadingTrait = nullptr;
    SpeciesTraitParameter *mSpeedTrait = nullptr;
    BoolParameter *mPersonalSpace = nullptr;
    FloatParameter *mPersonalDistance = nullptr;
    FloatParameter *mPersonalStrength = nullptr;
    BoolParameter *mTowardNeighbors = nullptr;
    FloatParameter *mTowardStrength = nullptr;
    BoolParameter *mLimitTurn = nullptr;
    FloatParameter *mMaxTurn = nullptr;
    BoolParameter *mAlign = nullptr;
    IntParameter *mAlignCount = nullptr;
    FloatParameter *mAlignStrength = nullptr;
};

class BirdMoveBehRule : public BirdSteeringRule
{
public:
    BirdMoveBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                    SpeciesImp *species);
    ~BirdMoveBehRule() override;

private:
    void initParameters();
    void steer(IndividualImp *self, SimulationSiteImp *site, Trait *headingTrait, Trait *speedTrait) override;
    // Term 5: may pick the leader; answers whether the bird should turn to it.
    bool formLineThing(float &vx, float &vy, IndividualImp *self, SimulationSiteImp *site, Trait *headingTrait,
                       Individual *&leader);

    BoolParameter *mAvoid = nullptr;
    IntParameter *mAvoidCount = nullptr;
    FloatParameter *mAvoidStrength = nullptr;
    BoolParameter *mFormLine = nullptr;
    FloatParameter *mLineStrength = nullptr;
    FloatParameter *mBehindDistance = nullptr;
    FloatParameter *mLineViewAngle = nullptr;
    BoolParameter *mMoveX = nullptr;
    FloatParameter *mMoveXStrength = nullptr;
    BoolParameter *mAvoidWalls = nullptr;
    FloatParameter *mWallStrength = nullptr;
    FloatParameter *mWallDistance = nullptr;
    FloatParameter *mViewAngle = nullptr;

    // The neighbours in view, refilled for each individual (kept capacity).
    std::vector<Individual *> mVisible;
};

class BirdFlockBehRule : public BirdSteeringRule
{
public:
    BirdFlockBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                     SpeciesImp *species);

private:
    void steer(IndividualImp *self, SimulationSiteImp *site, Trait *headingTrait, Trait *speedTrait) override;
};

class QiXFlockBehRule : public NeighborGetterRule
{
public:
    QiXFlockBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                    SpeciesImp *species);
    ~QiXFlockBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;

private:
    void initParameters();

    FloatParameter *mSpeed = nullptr;
    FloatParameter *mFlexibility = nullptr;
    FloatParameter *mViewAngle = nullptr;
    FloatParameter *mNoise = nullptr;
    FloatParameter *mRepelRange = nullptr;
    FloatParameter *mDirRange = nullptr;
    FloatParameter *mPosRange = nullptr;
    SpeciesTraitParameter *mHeadingTrait = nullptr;
};

} // namespace ZylModel
