#include "model/siterule/EnvironmentRule.h"

#include "model/core/EngineAlert.h"
#include "model/core/Environment.h"
#include "model/core/ZylModelException.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

EnvironmentRule::EnvironmentRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model)
    : ParameterOwnerImp(nickname, model), mRuleName(ruleName)
{
}

EnvironmentRule::~EnvironmentRule() = default;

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
    element->addElement(new jovTools::jovXMLElement("RuleName", mRuleName));
    element->addElement(new jovTools::jovXMLElement("Nickname", getName()));
    addParameterXMLElements(element);
    return element;
}

EnvironmentRule::KindTable &EnvironmentRule::kinds()
{
    static KindTable table;
    return table;
}

EnvironmentRule *EnvironmentRule::makeEnvironmentRule(const jovTools::jovString &ruleName,
                                                      const jovTools::jovString &nickname, VisibleModel *model,
                                                      Environment *environment)
{
    EnvironmentRule *rule = kinds().make(ruleName, nickname, model, environment);
    if (!rule) {
        const jovTools::jovString envName = environment ? environment->getName() : jovTools::jovString();
        engineAlert(jovTools::jovString(), jovTools::jovString("Environment Rule '") + ruleName +
                                               "' for environment '" + envName + "' is not a known rule.");
    }
    return rule;
}

} // namespace ZylModel
