#pragma once
// Population rules of life cycles whose stage is a discrete trait: the
// three-phase generation cycle of an exercise on viral evolution ("HIV
// Exercise 1 Rule") and the stage rules ("Stage Change", "Zygotes To
// Juveniles", "Juveniles To Adults", "Move Zygotes Out of Womb").
// Registered by registerLifeCyclePopulationRules().

#include "model/population/PopulationRule.h"

#include <list>
#include <vector>

namespace ZylModel {

class FloatParameter;
class IntParameter;
class SiteParameter;
class SpeciesTraitParameter;
class StringParameter;

// Phases by the site's timestep within a cycle of "Generation time" steps:
// juveniles mature one per step, then one adult per step replicates (the
// copy possibly mutated), then one adult per step dies, all at the cycle's
// end. A generation time of 0 does nothing.
class HIVExercise1PopRule : public PopulationRule
{
public:
    HIVExercise1PopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                        VisibleModel *model, SpeciesImp *species);
    ~HIVExercise1PopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    void collect(std::list<Individual *> &all, Trait *stage, const jovTools::jovString &state);

    IntParameter *mGeneration;
    SpeciesTraitParameter *mStage;
    StringParameter *mJuvenile;
    StringParameter *mAdult;
    FloatParameter *mProbability;
    StringParameter *mSequenceName;
    std::vector<Individual *> mMembers;
    std::vector<jovTools::jovPosition> mPosition;
    std::vector<char> mBases;
};

class StageChangePopRule : public PopulationRule
{
public:
    StageChangePopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                       VisibleModel *model, SpeciesImp *species);
    ~StageChangePopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mStage;
    StringParameter *mFrom;
    StringParameter *mTo;
    std::vector<Individual *> mMembers;
};

// Zygotes become juveniles; juvenile immigrants of chosen genotypes at a
// locus join them.
class ZygotesToJuvenilesPopRule : public PopulationRule
{
public:
    ZygotesToJuvenilesPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~ZygotesToJuvenilesPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mStage;
    StringParameter *mZygote;
    StringParameter *mJuvenile;
    StringParameter *mLocusName;
    IntParameter *mLowCount;
    IntParameter *mMixedCount;
    IntParameter *mHighCount;
    std::vector<Individual *> mMembers;
    std::vector<jovTools::jovPosition> mPositions;
};

// Juveniles sorted into three groups by a survival trait; of each group the
// rounded share of its rate become adults, chosen at random, the rest die.
class JuvenilesToAdultsPopRule : public PopulationRule
{
public:
    JuvenilesToAdultsPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                             VisibleModel *model, SpeciesImp *species);
    ~JuvenilesToAdultsPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mStage;
    StringParameter *mJuvenile;
    StringParameter *mAdult;
    SpeciesTraitParameter *mSurvival;
    StringParameter *mValues[3];
    FloatParameter *mRates[3];
    std::vector<Individual *> mGroups[3];
};

// Zygotes old enough move to random places of a destination site.
class MoveZygotesOutOfWombPopRule : public PopulationRule
{
public:
    MoveZygotesOutOfWombPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                VisibleModel *model, SpeciesImp *species);
    ~MoveZygotesOutOfWombPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SiteParameter *mDestination;
    IntParameter *mAge;
    SpeciesTraitParameter *mStage;
    StringParameter *mZygote;
    std::vector<Individual *> mMovers;
};

void registerLifeCyclePopulationRules();

} // namespace ZylModel
