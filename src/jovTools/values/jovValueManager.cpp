#include "jovTools/values/jovValueManager.h"

#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

jovValueManager::FunctionMaker jovValueManager::sFunctionMaker = nullptr;

void jovValueManager::setFunctionMaker(FunctionMaker maker)
{
    sFunctionMaker = maker;
}

jovValueManager::FunctionMaker jovValueManager::getFunctionMaker()
{
    return sFunctionMaker;
}

void jovValueManager::forgetValue(jovValue *) {}

jovValue *jovValueManager::createValueFromXML(jovXMLElement *element)
{
    if (!element)
        return nullptr;
    // A function takes precedence; the typed value is then not made at all,
    // so no discarded value is left registered with this manager.
    if (jovXMLElement *function = element->getFirstChild("Function"))
        return sFunctionMaker ? sFunctionMaker(function, this) : nullptr;

    jovXMLElement *valueElement = element->getFirstChild("jovValue");
    if (!valueElement)
        return nullptr;
    jovXMLElement *type = valueElement->getFirstChild("Type");
    if (!type)
        return nullptr;
    jovValue *value = jovValue::makeValue(type->getValue(false));
    if (value)
        value->configureWithXML(valueElement, this);
    return value;
}

} // namespace jovTools
