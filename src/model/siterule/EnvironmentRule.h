#pragma once
// A rule that sets up or changes one environment's layer on a running site.
// An environment keeps, per site, initialisation rules (doRule(site), once
// when the model initialises its environments) and simulation rules
// (doRule(site, timestep), every step of the site). Kinds are made by exact
// name from kinds(), which the environment rule families fill at start-up.
//
// Most kinds act once, in the step whose timestep equals their "Timestep"
// parameter: they derive from TimestepEnvironmentRule.

#include "model/core/Factory.h"
#include "model/rule/RuleBase.h"

namespace ZylModel {

class Environment;
class IntParameter;
class SimulationSite;
class VisibleModel;

class EnvironmentRule : public RuleBaseOld
{
public:
    // Kinds by rule name: (nickname, model, environment) -> new rule.
    using KindTable = Factory<EnvironmentRule, const jovTools::jovString &, VisibleModel *, Environment *>;

    EnvironmentRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                    Environment *environment = nullptr);
    ~EnvironmentRule() override;

    Environment *getEnvironment() const { return mEnvironment; }
    const jovTools::jovString &getNickname() const { return getName(); }

    // A step of the site; throws "Illegal call of base class method" here.
    virtual bool doRule(SimulationSite *site, unsigned int timestep);
    // The rule's work on the site (the set-up run, and what a timed run
    // does); throws "Illegal call of base class method" here.
    virtual bool doRule(SimulationSite *site);

    // "EnvironmentRule": the common parts under "RuleName".
    jovTools::jovXMLElement *makeXMLRepresentation() override;

    static KindTable &kinds();
    // The rule of that kind; for an unknown name an alert names the rule and
    // the environment, and the result is null.
    static EnvironmentRule *makeEnvironmentRule(const jovTools::jovString &ruleName,
                                                const jovTools::jovString &nickname, VisibleModel *model,
                                                Environment *environment);

private:
    Environment *mEnvironment;
};

// An environment rule with the int parameter "Timestep" (0 .. 32767, default
// 0): as a simulation rule it acts only in the step of the site whose own
// timestep equals it; as an initialisation rule it acts at once.
class TimestepEnvironmentRule : public EnvironmentRule
{
public:
    TimestepEnvironmentRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, Environment *environment);
    ~TimestepEnvironmentRule() override;

    bool doRule(SimulationSite *site, unsigned int timestep) override;
    using EnvironmentRule::doRule;

private:
    IntParameter *mTimestep;
};

} // namespace ZylModel
