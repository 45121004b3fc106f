#pragma once
// Behaviour rule functions of reproduction and energy: cloning and sexual
// reproduction (offspring number and spread, age and energy thresholds, the
// parents' death, trait amounts passed to the offspring), eating listed food
// (with or without storing fat) and paying a cost of living.

#include "model/function/BehaviorRuleMF.h"

#include <vector>

namespace ZylModel {

class IndividualImp;

class ReproduceRuleMF : public BehaviorRuleMF
{
public:
    ReproduceRuleMF(const jovTools::jovString &name, VisibleModel *model);

    virtual bool checkEnergy(Individual *individual);
    virtual bool checkAge(Individual *individual);
    virtual void shareTraits(Individual *parent, Individual *mate, const std::vector<IndividualImp *> &offspring);

protected:
    // The acting individual when it is one the site runs and it is old and
    // fed enough to reproduce; null otherwise.
    IndividualImp *readyParent(SimulationSiteImp *site);
    // The number of offspring resolved at random, and one position around
    // the parent for each.
    std::vector<jovTools::jovPosition> offspringPositions(SimulationSiteImp *site, const jovTools::jovPosition &at);
    void zeroAges(Individual *parent, const std::vector<IndividualImp *> &offspring);

    Role mNumber, mDistance, mMinimumAge, mMinimumEnergy, mParentDies, mShareTraits, mShareFractions;
};

class CloneRuleMF : public ReproduceRuleMF
{
public:
    explicit CloneRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mCopyTraits;
};

class SexRuleMF : public ReproduceRuleMF
{
public:
    explicit SexRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mMate, mShareMates;
};

class EatFoodRuleMF : public BehaviorRuleMF
{
public:
    explicit EatFoodRuleMF(VisibleModel *model, const jovTools::jovString &name = "Eat Food");
    bool doBehavior() override;
    // The meal (null: nothing eaten): energy, records, the food removed.
    virtual void processFood(Individual *food);
    virtual void recordFoodEaten(SimulationSiteImp *site, float amount, Individual *eater, Individual *food);

protected:
    float energyValueOf(Individual *food);

    Role mFood, mMaximumDistance, mEnergyValues, mMaximumNumber, mFoodSpeciesTrait, mNumberEatenTrait;
};

// Also keeps a window of recent intakes in a list trait and their sum as fat.
class EatFoodStoreFatRuleMF : public EatFoodRuleMF
{
public:
    explicit EatFoodStoreFatRuleMF(VisibleModel *model);
    void processFood(Individual *food) override;

private:
    Role mConversion, mFatTrait, mIntakeTrait, mCumulative;
};

class CostOfLivingRuleMF : public BehaviorRuleMF
{
public:
    explicit CostOfLivingRuleMF(VisibleModel *model);
    bool doBehavior() override;

private:
    Role mCost, mDiesIfNone;
};

} // namespace ZylModel
