#pragma once
// Behaviour rule functions that kill the focal individual or write a trait:
// death with a probability, death by a trait threshold, setting a trait of
// the focal individual, and setting a trait of a list of neighbours.

#include "model/function/BehaviorRuleMF.h"

namespace ZylModel {

class ProbabilisticDeathRuleMF : public BehaviorRuleMF
{
public:
    explicit ProbabilisticDeathRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mProbability, mForSurvival;
};

class TraitThresholdDeathRuleMF : public BehaviorRuleMF
{
public:
    explicit TraitThresholdDeathRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mTrait, mThreshold, mCompareType;
};

class SetQuantTraitRuleMF : public BehaviorRuleMF
{
public:
    explicit SetQuantTraitRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mValue, mTrait;
};

class SetDiscreteTraitRuleMF : public BehaviorRuleMF
{
public:
    explicit SetDiscreteTraitRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mValue, mTrait;
};

// Sets the trait of each listed individual of the trait's species with the
// probability (one draw per such individual, in list order).
class SetNeighborTraitRuleMF : public BehaviorRuleMF
{
public:
    explicit SetNeighborTraitRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mTrait, mDiscreteValue, mQuantValue, mProbability, mNeighbors;
};

} // namespace ZylModel
