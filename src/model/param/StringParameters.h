#pragma once
// Text parameters: one text (StringParameter) or an ordered list of texts
// (StringVectorParameter), either of which may be restricted to a list of
// possible values; a restricted parameter accepts only texts equal to one of
// them (case-sensitive). A set stores, pushes to linked parameters unless the
// word is "native-no-link", and announces "paramValueChanged".

#include "model/param/ParameterBase.h"

#include "jovTools/values/jovStringValue.h"
#include "jovTools/values/jovStringVectorValue.h"

#include <vector>

namespace ZylModel {

class StringParameter : public jovTools::jovStringValue, public ParameterBase
{
public:
    StringParameter(const jovTools::jovString &name, const jovTools::jovString &defaultValue);

    // The cheap read for rules: the stored text, no type word.
    const jovTools::jovString &getString() const { return mValue; }
    const jovTools::jovString &getDefault() const { return mDefault; }
    bool isRestricted() const { return mHasBounds; }
    const std::vector<jovTools::jovString> &getPossibleValues() const { return mPossible; }

    // Unrestricted every text passes; restricted, only a possible value.
    bool checkPotentialValue(const jovTools::jovString &text) const;
    bool setString(const jovTools::jovString &text);
    // False (default unchanged) for a text that does not pass.
    bool setDefault(const jovTools::jovString &text);
    // Restricted with possible values: a value or default that does not pass
    // becomes the first of them. Restricted without any: nothing passes and the
    // value becomes "MODEL ERROR" (the default stays). No set, no broadcast.
    void setBounds(bool restricted, const std::vector<jovTools::jovString> *possible);

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void setBoundsFromXML(jovTools::jovXMLElement *element) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

private:
    std::vector<jovTools::jovString> mPossible;
    jovTools::jovString mDefault;
};

class StringVectorParameter : public jovTools::jovStringVectorValue, public ParameterBase
{
public:
    StringVectorParameter(const jovTools::jovString &name, const std::vector<jovTools::jovString> &defaultValue);

    const std::vector<jovTools::jovString> &getStrings() const { return mValue; }
    const std::vector<jovTools::jovString> &getDefault() const { return mDefault; }
    bool isRestricted() const { return mHasBounds; }
    const std::vector<jovTools::jovString> &getPossibleValues() const { return mPossible; }

    bool checkPotentialValue(const jovTools::jovString &text) const;
    // Keeps the entries that pass, in order; true when every entry passed.
    bool setStrings(const std::vector<jovTools::jovString> &texts);
    bool setDefault(const std::vector<jovTools::jovString> &texts);
    // Restricted with possible values: entries that do not pass leave the value
    // and the default. Restricted without any: the value empties (the default
    // stays). No set, no broadcast.
    void setBounds(bool restricted, const std::vector<jovTools::jovString> *possible);

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void setBoundsFromXML(jovTools::jovXMLElement *element) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

private:
    std::vector<jovTools::jovString> passing(const std::vector<jovTools::jovString> &texts, bool &all) const;
    bool store(const std::vector<jovTools::jovString> &texts, bool push);

    std::vector<jovTools::jovString> mPossible;
    std::vector<jovTools::jovString> mDefault;
};

} // namespace ZylModel
