// The behaviour-rule and environment-rule function kinds that model files name.

#include "model/function/BehaviorRuleMF.h"
#include "model/function/EnvironmentRuleMF.h"
#include "model/function/PatchRulesMF.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

namespace {

template <class Kind>
EnvironmentRuleMF *makeEnvironmentKind(jovTools::jovXMLElement *element, VisibleModel *model)
{
    auto *rule = new Kind(model);
    if (element)
        rule->configureWithXML(element);
    return rule;
}

} // namespace

void registerBehaviorRuleFunctions()
{
}

void registerEnvironmentRuleFunctions()
{
    EnvironmentRuleMF::KindTable &table = EnvironmentRuleMF::kinds();
    table.add("Create Round Patch", &makeEnvironmentKind<CreateRoundPatchEnvRuleMF>);
    table.add("Create Multiple Round Patches", &makeEnvironmentKind<CreateMultipleRoundPatchesEnvRuleMF>);
    table.add("Create Ring of Round Patches", &makeEnvironmentKind<CreateRingOfRoundPatchesEnvRuleMF>);
    table.add("Create Rectangle Patch", &makeEnvironmentKind<CreateRectanglePatchEnvRuleMF>);
}

} // namespace ZylModel
