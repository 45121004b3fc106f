#pragma once
// Behaviour rule functions that move the focal individual one straight step:
// at random, toward or away from a target individual or position, or along a
// heading kept in a trait. The base supplies the step length, the
// environment's restrictions on a step, and the distance and heading records.
// A step off an absorbing edge removes the individual (the rule then answers
// false).

#include "model/function/BehaviorRuleMF.h"

namespace jovTools {
class jovPosition;
}

namespace ZylModel {

class IndividualImp;

class MoveRuleMF : public BehaviorRuleMF
{
public:
    MoveRuleMF(const jovTools::jovString &name, VisibleModel *model);

    float getSpeed(Individual *individual);
    // Whether the environment allows the step (object boundaries, grid states).
    bool checkPos(const jovTools::jovPosition &from, const jovTools::jovPosition &to, SimulationSiteImp *site);
    void recordDistance(const jovTools::jovPosition &from, const jovTools::jovPosition &to, Individual *individual);
    void recordHeading(const jovTools::jovPosition &from, const jovTools::jovPosition &to, Individual *individual);

protected:
    // Moves to q when the environment allows it and records distance and
    // heading; true when it moved.
    bool stepTo(IndividualImp *individual, SimulationSiteImp *site, const jovTools::jovPosition &from,
                const jovTools::jovPosition &to);
    // A random step of length s; false when it fell off an absorbing edge
    // (the individual is then removed).
    bool randomStep(IndividualImp *individual, SimulationSiteImp *site, const jovTools::jovPosition &from, float s);
    // Steps 2 to 5 of a targeted move; false when the individual was removed.
    bool moveForTarget(IndividualImp *individual, SimulationSiteImp *site, bool hasTarget,
                       const jovTools::jovPosition &target, bool toward, bool random);
    // A quantitative trait of the individual's species, or null.
    Trait *fittingQuantTrait(Role &role, Individual *individual);

    Role mSpeed, mSpeedTrait, mHeadingTrait, mEnvironment, mEnvironmentStates, mRestrictedStates,
        mRestrictedProbabilities, mStayIn, mStayOut, mDistanceTrait;
};

class RandomMoveRuleMF : public MoveRuleMF
{
public:
    explicit RandomMoveRuleMF(VisibleModel *model);
    bool doBehavior() override;
};

class TargetMoveRuleMF : public MoveRuleMF
{
public:
    explicit TargetMoveRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mToward, mRandom, mTarget;
};

class TargetPositionMoveRuleMF : public MoveRuleMF
{
public:
    explicit TargetPositionMoveRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mToward, mRandom, mHasTarget, mTargetX, mTargetY, mTargetEnvironment, mTargetValue, mCompareWord,
        mPositionTrait;
};

class PathMoveRuleMF : public MoveRuleMF
{
public:
    explicit PathMoveRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mAttractive, mAttractiveTurn, mAttractiveSpeed, mRepulsive, mRepulsiveTurn, mRepulsiveSpeed, mRandomTurn,
        mRandomTurnProbability, mMaximumTurn;
};

} // namespace ZylModel
