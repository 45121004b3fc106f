/*
 * Keeps a text value with its default and moves it to and from XML. Typed sets, XML reads and
 * restoring the default all go through setString, which stores the text before announcing the
 * change, so listeners already read the new one.
 */
#include "model/param/StringParameter.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

StringParameter::StringParameter(const jovString &name, const jovString &defaultValue)
    : jovTools::jovStringValue(name, defaultValue), mDefault(defaultValue)
{
}

bool StringParameter::setString(const jovString &value)
{
    mValue = value;
    announceChange();
    return true;
}

bool StringParameter::setValue(void *data, jovString type)
{
    // The word is checked before the cast, because the pointer itself carries no type.
    if (!data || !isType(type))
        return false;
    return setString(*static_cast<jovString *>(data));
}

void StringParameter::restoreToDefaultValue()
{
    setString(mDefault);
}

void StringParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *)
{
    // Without a ParameterValue child the old text stays and nothing is announced.
    if (jovXMLElement *value = element ? element->getFirstChild("ParameterValue") : nullptr)
        setString(value->getValue(false));
}

void StringParameter::addXMLElements(jovXMLElement *element)
{
    if (element)
        element->addElement(new jovXMLElement("ParameterValue", mValue));
}

} // namespace ZylModel
