/*
 * Holds the behaviour shared by environment rules, the table that creates them by name, and the
 * timestep gate used by rules that act once. makeEnvironmentRule looks a name up in kinds(), so
 * the table has to be filled before rules are requested. A timed run enters doRule(site,
 * timestep), and TimestepEnvironmentRule passes it on to doRule(site) when the step matches. The
 * base versions of both overloads throw, so a concrete kind must override the one it is run
 * through.
 */
#include "model/siterule/EnvironmentRule.h"

#include "model/core/EngineAlert.h"
#include "model/core/Environment.h"
#include "model/core/SimulationSite.h"
#include "model/core/ZylModelException.h"
#include "model/param/ScalarParameters.h"
#include "model/population/RuleSupport.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;

EnvironmentRule::EnvironmentRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                 Environment *environment)
    : RuleBaseOld(ruleName, nickname, model), mEnvironment(environment)
{
}

EnvironmentRule::~EnvironmentRule()
{
    // The getters are deleted here and the list is then emptied, so the base destructor finds no
    // dangling pointers in it.
    for (InfoGetter *getter : getOwnInfoGetters())
        delete getter;
    clearInfoGetterList();
}

bool EnvironmentRule::doRule(SimulationSite *, unsigned int)
{
    throw ZylModelException("Illegal call of base class method");
}

bool EnvironmentRule::doRule(SimulationSite *)
{
    throw ZylModelException("Illegal call of base class method");
}

jovTools::jovXMLElement *EnvironmentRule::makeXMLRepresentation()
{
    auto *element = new jovTools::jovXMLElement("EnvironmentRule");
    addRuleXMLElements(element, "RuleName");
    return element;
}

EnvironmentRule::KindTable &EnvironmentRule::kinds()
{
    // Built on the first call, so code that registers kinds during start-up cannot reach the table
    // before it exists.
    static KindTable table;
    return table;
}

EnvironmentRule *EnvironmentRule::makeEnvironmentRule(const jovString &ruleName, const jovString &nickname,
                                                      VisibleModel *model, Environment *environment)
{
    if (EnvironmentRule *rule = kinds().make(ruleName, nickname, model, environment))
        return rule;
    // A rule may be requested without an environment; the alert then shows an empty name instead
    // of dereferencing null.
    const jovString envName = environment ? environment->getName() : jovString();
    engineAlert(jovString(), "Environment Rule '" + RuleSupport::literal(ruleName) + "' for environment '" +
                                 RuleSupport::literal(envName) + "' is not a known rule.");
    return nullptr;
}

TimestepEnvironmentRule::TimestepEnvironmentRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, Environment *environment)
    : EnvironmentRule(ruleName, nickname, model, environment)
{
    mTimestep = addIntParameter("Timestep", true, 0, 32767, 0);
}

TimestepEnvironmentRule::~TimestepEnvironmentRule()
{
    delete mTimestep;
}

bool TimestepEnvironmentRule::doRule(SimulationSite *site, unsigned int)
{
    // The site's own timestep decides, not the one handed in.
    if (!site || site->getTimestep() != unsigned(mTimestep->getInt()))
        return false;
    // This virtual call reaches the derived kind's one-argument override. With "Timestep" 5, a
    // site at step 5 runs it, while steps 4 and 6 return false above.
    return doRule(site);
}

} // namespace ZylModel
