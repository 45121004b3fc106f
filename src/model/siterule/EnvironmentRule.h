#pragma once
// A rule that sets up or changes the environment layers of a running site.
// Least form: the name, nickname, parameters, the two runs (which only kinds
// implement) and the table of kinds by name; the environment rule family
// proper fills the table and replaces this file.

#include "model/core/Factory.h"
#include "model/param/ParameterOwnerImp.h"

namespace jovTools {
class jovXMLElement;
}

namespace ZylModel {

class Environment;
class SimulationSite;
class VisibleModel;

class EnvironmentRule : public ParameterOwnerImp
{
public:
    // Kinds by rule name: (nickname, model, environment) -> new rule.
    using KindTable = Factory<EnvironmentRule, const jovTools::jovString &, VisibleModel *, Environment *>;

    EnvironmentRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model);
    ~EnvironmentRule() override;

    const jovTools::jovString &getRuleName() const { return mRuleName; }
    const jovTools::jovString &getNickname() const { return getName(); }

    // A step of the site; throws "Illegal call of base class method" here.
    virtual bool doRule(SimulationSite *site, unsigned int timestep);
    // The set-up of the site; throws "Illegal call of base class method" here.
    virtual bool doRule(SimulationSite *site);

    // A new "EnvironmentRule" element: "RuleName", "Nickname", parameters.
    virtual jovTools::jovXMLElement *makeXMLRepresentation();

    static KindTable &kinds();
    // The rule of that kind; for an unknown name an alert names the rule and
    // the environment, and the result is null.
    static EnvironmentRule *makeEnvironmentRule(const jovTools::jovString &ruleName,
                                                const jovTools::jovString &nickname, VisibleModel *model,
                                                Environment *environment);

private:
    jovTools::jovString mRuleName;
};

} // namespace ZylModel
