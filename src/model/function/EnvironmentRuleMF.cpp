#include "model/function/EnvironmentRuleMF.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

EnvironmentRuleMF::~EnvironmentRuleMF() = default;

EnvironmentRuleMF::KindTable &EnvironmentRuleMF::kinds()
{
    static KindTable table;
    return table;
}

EnvironmentRuleMF *EnvironmentRuleMF::loadEnvironmentRule(jovTools::jovXMLElement *element, VisibleModel *model)
{
    if (!element)
        return nullptr;
    jovTools::jovXMLElement *type = element->getFirstChild("Type");
    if (!type)
        return nullptr;
    return kinds().make(type->getValue(false), element, model);
}

} // namespace ZylModel
