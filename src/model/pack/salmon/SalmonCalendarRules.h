#pragma once
// Behaviour rules of the salmon life cycle that follow the individual's
// traits and the calendar:
// - "Calc Realized Trait Vals": for every phenotypic trait of the species'
//   salmon parameter set, Z = A + R plus, per plastic response, the response
//   slope (its A + R) times the current value of its site variable ("Linear")
//   or that value held within Parameter1 .. Parameter2 ("Truncated_Linear").
//   A response whose site variable is unset or has no value adds nothing.
// - "Migrate At Time": on the "Migrate from" site, when the global timestep
//   within the year is the individual's "Realized Trait" (to the nearest
//   whole step), the individual dies with "Probability of death" or is queued
//   to move to "Migrate to" and takes "Migrate stage trait value".
// - "Change Stage At Time": at "Timestep" of every year an individual in
//   "From stage" goes to "To stage", its age reset when asked. Without a
//   stage trait it answers false, which ends the species' chain.
// A year of fewer than one timestep never comes round (reported at load);
// other unset sites, traits or parameter sets make the rules do nothing.

#include "model/rule/BehaviorRule.h"

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IntParameter;
class SiteParameter;
class SpeciesTraitParameter;
class StringParameter;

class CalcRealizedTraitValsBehRule : public BehaviorRule
{
public:
    CalcRealizedTraitValsBehRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, SpeciesImp *species);
    ~CalcRealizedTraitValsBehRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
};

class MigrateAtTimeRule : public BehaviorRule
{
public:
    MigrateAtTimeRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                      SpeciesImp *species);
    ~MigrateAtTimeRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void checkBindings(std::vector<jovTools::jovString> *errors) override;

private:
    SpeciesTraitParameter *mRealizedTrait = nullptr;
    SiteParameter *mFrom = nullptr;
    SiteParameter *mTo = nullptr;
    IntParameter *mTimestepsPerYear = nullptr;
    FloatParameter *mDeathProbability = nullptr;
    SpeciesTraitParameter *mStageTrait = nullptr;
    StringParameter *mStageValue = nullptr;
};

class ChangeStageAtTimeRule : public BehaviorRule
{
public:
    ChangeStageAtTimeRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    ~ChangeStageAtTimeRule() override;
    bool doRule(Individual *individual, SimulationSite *site) override;
    void checkBindings(std::vector<jovTools::jovString> *errors) override;

private:
    SpeciesTraitParameter *mStageTrait = nullptr;
    StringParameter *mFromStage = nullptr;
    StringParameter *mToStage = nullptr;
    IntParameter *mTimestep = nullptr;
    IntParameter *mTimestepsPerYear = nullptr;
    BoolParameter *mResetAge = nullptr;
};

// Adds the three kinds to the behaviour rule table.
void registerSalmonCalendarRules();

} // namespace ZylModel
