#include "model/param/ParameterOwnerImp.h"

#include "model/param/ParameterElement.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameter.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovValue;

ParameterOwnerImp::ParameterOwnerImp(const jovString &name, VisibleModel *model) : mName(name), mModel(model) {}

ParameterOwnerImp::~ParameterOwnerImp() = default;

std::vector<ParameterOwnerImp *> ParameterOwnerImp::getSubParameterOwners()
{
    return {};
}

bool ParameterOwnerImp::loadParameters(const std::vector<jovTools::jovXMLElement *> &elements,
                                       std::vector<TempLinkedParamValue> &pendingLinks,
                                       std::vector<jovString> *errors)
{
    auto lookup = [this](const jovString &name) -> jovValue * {
        if (jovValue *own = getParameter(name))
            return own;
        for (ParameterOwnerImp *sub : getSubParameterOwners()) {
            if (jovValue *found = sub ? sub->getParameter(name) : nullptr)
                return found;
        }
        return nullptr;
    };
    return ParameterElement::loadParameters(elements, lookup, mModel, pendingLinks, errors);
}

void ParameterOwnerImp::reset() {}

jovValue *ParameterOwnerImp::getParameter(const jovString &name) const
{
    for (jovValue *parameter : mParameters) {
        if (parameter->getName() == name)
            return parameter;
    }
    return nullptr;
}

FloatParameter *ParameterOwnerImp::addFloatParameter(const jovString &name, bool bounded, float min, float max,
                                                     float defaultValue)
{
    if (getParameter(name))
        return nullptr;
    auto *parameter = new FloatParameter(name, defaultValue);
    parameter->setBounds(bounded, &min, &max);
    mParameters.push_back(parameter);
    return parameter;
}

StringParameter *ParameterOwnerImp::addStringParameter(const jovString &name, const jovString &defaultValue)
{
    if (getParameter(name))
        return nullptr;
    auto *parameter = new StringParameter(name, defaultValue);
    mParameters.push_back(parameter);
    return parameter;
}

void ParameterOwnerImp::addParameterXMLElements(jovTools::jovXMLElement *element)
{
    ParameterElement::addParameterXMLElements(element, mParameters);
}

} // namespace ZylModel
