#pragma once
// A text parameter. Least form: an unbounded text with its default, read from
// and written to the "ParameterValue" child of a "Parameter" element; the
// string parameter kinds proper replace it.

#include "model/param/ParameterBase.h"

#include "jovTools/util/jovStringValue.h"

namespace ZylModel {

class StringParameter : public jovTools::jovStringValue, public ParameterBase
{
public:
    StringParameter(const jovTools::jovString &name, const jovTools::jovString &defaultValue);

    const jovTools::jovString &getString() const { return mValue; }
    const jovTools::jovString &getDefault() const { return mDefault; }
    // Stores the text and announces the change.
    bool setString(const jovTools::jovString &value);

    bool setValue(void *data, jovTools::jovString type) override;
    void restoreToDefaultValue() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

private:
    jovTools::jovString mDefault;
};

} // namespace ZylModel
