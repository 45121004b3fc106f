/*
 * Implements the single-text and text-list parameters, which share one test for whether a text is
 * allowed. Sets that arrive as typed data, from XML or from the default end in the same sequence:
 * filter, store, push to linked parameters, announce. The two differ on a text that does not pass:
 * the single parameter refuses the set and keeps its old value, while the list drops the failing
 * entries, stores the rest and returns false. Bounds act on the value and default already held, as
 * well as on later sets.
 */
#include "model/param/StringParameters.h"

#include "model/param/ChangeGeneration.h"

#include "model/param/ParameterSupport.h"

#include "jovTools/values/jovValueHelpers.h"

#include <algorithm>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace paramsupport;

namespace {

// An unrestricted parameter passes every text without looking at the list. With the restriction on
// and an empty list, nothing passes.
bool passes(bool restricted, const std::vector<jovString> &possible, const jovString &text)
{
    if (!restricted)
        return true;
    return std::find(possible.begin(), possible.end(), text) != possible.end();
}

} // namespace

// ---- StringParameter ----

StringParameter::StringParameter(const jovString &name, const jovString &defaultValue)
    : jovTools::jovStringValue(name, defaultValue), mDefault(defaultValue)
{
}

bool StringParameter::checkPotentialValue(const jovString &text) const
{
    return passes(mHasBounds, mPossible, text);
}

bool StringParameter::setString(const jovString &text)
{
    // setValue takes a pointer to non-const data, so the const text is copied first. Going through
    // setValue gives this call the same bounds check, push and announcement as a typed set.
    jovString copy = text;
    return setValue(&copy, JOV_TYPE_WORD("string"));
}

bool StringParameter::setDefault(const jovString &text)
{
    if (!checkPotentialValue(text))
        return false;
    mDefault = text;
    return true;
}

void StringParameter::setBounds(bool restricted, const std::vector<jovString> *possible)
{
    // Signals the model change for every call, even one that leaves the value and default as they
    // were.
    modelChanged();
    mHasBounds = restricted;
    mPossible.clear();
    if (!restricted)
        return;
    if (!possible || possible->empty()) {
        mValue = kModelError;
        return;
    }
    mPossible = *possible;
    // The value and the default are tested separately. With possible texts "red" and "green", a
    // value "blue" becomes "red" while a default "green" stays.
    if (!checkPotentialValue(mValue))
        mValue = mPossible.front();
    if (!checkPotentialValue(mDefault))
        mDefault = mPossible.front();
}

bool StringParameter::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::String}, type))
        return false;
    *static_cast<jovString *>(data) = mValue;
    return true;
}

// Refuses without side effects: on null data, a word that is not accepted or a text outside the
// bounds, the value stays, and nothing is pushed or announced.
bool StringParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::String}, type))
        return false;
    const jovString &text = *static_cast<const jovString *>(data);
    if (!checkPotentialValue(text))
        return false;
    mValue = text;
    // The push hands over the address of mValue, so it has to follow the assignment. The
    // native-no-link word stores and announces but leaves linked parameters alone.
    if (word.exact != TypeWord::NativeNoLink)
        setLinkedValues();
    announceChange();
    return true;
}

void StringParameter::restoreToDefaultValue()
{
    // The default passes through the ordinary set and its check. When restricted with no possible
    // values even the default is refused, and the current value stays.
    jovString value = mDefault;
    setValue(&value, JOV_TYPE_WORD("string"));
}

void StringParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void StringParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *)
{
    // A false result ends the read here. The callback given to readPlainText makes the value held
    // at that moment the default.
    if (!readPlainText(*this, element, [this] { setDefault(mValue); }))
        return;
    jovXMLElement *valueElement = element->getFirstChild("ParameterValue");
    if (!valueElement)
        return; // nothing to read: the declared value and default stay
    jovString text = valueElement->getValue(false);
    setValue(&text, JOV_TYPE_WORD("string"));
    jovXMLElement *defaultElement = element->getFirstChild("DefaultValue");
    // A DefaultValue that is present and passes wins. Otherwise the value text is tried as the
    // default, and if that fails the bounds too, the old default remains.
    if (defaultElement && setDefault(defaultElement->getValue(false)))
        return;
    setDefault(text);
}

void StringParameter::setBoundsFromXML(jovXMLElement *element)
{
    const std::vector<jovString> possible = childTexts(element, "PossibleParameterValue");
    // An element that lists no possible values leaves the bounds alone; passing the empty list on
    // would restrict the parameter to nothing.
    if (!possible.empty())
        setBounds(true, &possible);
}

void StringParameter::addXMLElements(jovXMLElement *element)
{
    if (!element)
        return;
    element->addElement(new jovXMLElement("ParameterValue", mValue));
    addLinkElement(*this, element);
}

// ---- StringVectorParameter ----

StringVectorParameter::StringVectorParameter(const jovString &name, const std::vector<jovString> &defaultValue)
    : jovTools::jovStringVectorValue(name, defaultValue), mDefault(defaultValue)
{
}

bool StringVectorParameter::checkPotentialValue(const jovString &text) const
{
    return passes(mHasBounds, mPossible, text);
}

// Builds a separate list, so the caller may assign the result to the very list it passed in. Order
// and duplicates are kept, and "all" is true for an empty input.
std::vector<jovString> StringVectorParameter::passing(const std::vector<jovString> &texts, bool &all) const
{
    std::vector<jovString> kept;
    kept.reserve(texts.size());
    all = true;
    for (const jovString &text : texts) {
        if (checkPotentialValue(text))
            kept.push_back(text);
        else
            all = false;
    }
    return kept;
}

bool StringVectorParameter::setStrings(const std::vector<jovString> &texts)
{
    return store(texts, true);
}

bool StringVectorParameter::setDefault(const std::vector<jovString> &texts)
{
    // A partly failing list still replaces the default: with "a" and "b" possible, the input a, x,
    // b leaves a, b and returns false.
    bool all;
    mDefault = passing(texts, all);
    return all;
}

void StringVectorParameter::setBounds(bool restricted, const std::vector<jovString> *possible)
{
    modelChanged();
    mHasBounds = restricted;
    mPossible.clear();
    if (!restricted)
        return;
    if (!possible || possible->empty()) {
        mValue.clear();
        return;
    }
    mPossible = *possible;
    bool all;
    mValue = passing(mValue, all);
    mDefault = passing(mDefault, all);
}

bool StringVectorParameter::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::StringVector, TypeWord::String}, type))
        return false;
    // The word decides what data points to: a text receives the entries joined by commas, any
    // other accepted word receives a copy of the list.
    if (word.caseless == TypeWord::String)
        *static_cast<jovString *>(data) = jovTools::valuehelpers::joinWithCommas(mValue);
    else
        *static_cast<std::vector<jovString> *>(data) = mValue;
    return true;
}

bool StringVectorParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::StringVector, TypeWord::String}, type))
        return false;
    // The layout of the data follows the word whatever its letter case: a text
    // is never read as a list.
    if (word.caseless == TypeWord::String)
        return store(jovTools::valuehelpers::splitAtCommas(*static_cast<const jovString *>(data)), true);
    // False here means that entries were dropped, not that the set was refused; the remaining
    // entries are already stored and announced.
    return store(*static_cast<const std::vector<jovString> *>(data), word.exact != TypeWord::NativeNoLink);
}

// Common end of setStrings and setValue. Linked parameters receive the filtered list, never the
// dropped entries, and the change is announced even when entries were dropped.
bool StringVectorParameter::store(const std::vector<jovString> &texts, bool push)
{
    bool all;
    mValue = passing(texts, all);
    if (push)
        setLinkedValues();
    announceChange();
    return all;
}

void StringVectorParameter::restoreToDefaultValue()
{
    std::vector<jovString> value = mDefault;
    setValue(&value, JOV_TYPE_WORD("string vector"));
}

void StringVectorParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void StringVectorParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *)
{
    if (!readPlainText(*this, element, [this] { setDefault(mValue); }))
        return;
    bool all;
    // Filtered before the set so that the same reduced list can serve as the default when the
    // element has no DefaultValue children.
    std::vector<jovString> values = passing(childTexts(element, "ParameterValue"), all);
    setValue(&values, JOV_TYPE_WORD("string vector"));
    const std::vector<jovString> defaults = childTexts(element, "DefaultValue");
    setDefault(defaults.empty() ? values : defaults);
}

void StringVectorParameter::setBoundsFromXML(jovXMLElement *element)
{
    const std::vector<jovString> possible = childTexts(element, "PossibleParameterValue");
    if (!possible.empty())
        setBounds(true, &possible);
}

void StringVectorParameter::addXMLElements(jovXMLElement *element)
{
    if (!element)
        return;
    // The current list: a value changed at run time survives a save.
    for (const jovString &text : mValue)
        element->addElement(new jovXMLElement("ParameterValue", text));
    addLinkElement(*this, element);
}

} // namespace ZylModel
