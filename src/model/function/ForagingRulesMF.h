#pragma once
// Behaviour rule functions of foraging trips: running means of net harvest
// and of the distance of visited objects kept in traits at the end of a trip,
// and the choice of an object (by its distance, or the nearest hiding place)
// recorded in the object, in model values and in traits.

#include "model/function/BehaviorRuleMF.h"

namespace ZylModel {

class AverageNetHarvestPerTripRuleMF : public BehaviorRuleMF
{
public:
    explicit AverageNetHarvestPerTripRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mHarvest, mDistance, mTrips, mAverage, mHarvestMultiplier, mDistanceMultiplier, mClear, mBenefit, mCost;
};

class AverageDistancePerTripRuleMF : public BehaviorRuleMF
{
public:
    explicit AverageDistancePerTripRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mAverage, mDeviation, mTrips, mVisited, mHomeX, mHomeY, mEnvironment;
};

class ChooseObjectByDistanceRuleMF : public BehaviorRuleMF
{
public:
    explicit ChooseObjectByDistanceRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mOptimal, mSureBuffer, mZone2Buffer, mZone2Probability, mEnvironment, mObjectValue, mXName, mYName,
        mMultiple, mChosenTrait, mIndicatedTrait, mIndicatedValue;
};

class ChooseHidingPlaceRuleMF : public BehaviorRuleMF
{
public:
    explicit ChooseHidingPlaceRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mPositionTrait, mStatusTrait, mHomeStatus, mOtherStatus, mPredator, mEnvironment, mHomeX, mHomeY, mUseEdge;
};

} // namespace ZylModel
