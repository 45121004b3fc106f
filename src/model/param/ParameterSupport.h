#pragma once
// Small helpers the parameter kinds share in their sources: accepting a type
// word by its interned class, the pending-name test, the link child and
// lookups of model objects by name.

#include "model/param/TypeWords.h"

#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"

#include <initializer_list>

namespace jovTools {
class jovValueManager;
}

namespace ZylModel {

class VisibleModel;

namespace paramsupport {

// Whether the value answers to a word: the native words always (every
// parameter has a name), the kind's own words by their class, any other word
// through the value's own list.
inline bool accepts(jovTools::jovValue &value, const TypeWordClass &word, std::initializer_list<TypeWord> own,
                    const jovTools::jovString &text)
{
    if (word.caseless == TypeWord::Native || word.caseless == TypeWord::NativeNoLink)
        return true;
    for (TypeWord w : own) {
        if (w == word.caseless)
            return true;
    }
    return word.caseless == TypeWord::Other && value.isType(text);
}

inline bool hasChildElements(const jovTools::jovXMLElement *element)
{
    return element->getFirstChild("") != nullptr; // any child, without copying the list
}

// The link child every kind writes after its value when it is linked.
inline void addLinkElement(jovTools::jovValue &value, jovTools::jovXMLElement *element)
{
    if (!value.getLinkedValues().empty())
        element->addElement(new jovTools::jovXMLElement("LinkParameterName", value.getId()));
}

// The mark for "no name pending".
extern const char *const kModelError;
// The same mark, made once (values set to it share its bytes).
const jovTools::jovString &modelErrorText();

// The type word of a kind, made once per kind.
template <class Kind>
const jovTools::jovString &kindWord()
{
    static const jovTools::jovString word(Kind::text());
    return word;
}

// A name still to be looked up: neither the mark nor empty.
bool isPending(const jovTools::jovString &name);

// The model behind a value manager; null when the manager is not a model.
VisibleModel *modelOf(jovTools::jovValueManager *manager);

// The model behind the manager, or the fallback when the manager is none.
inline VisibleModel *modelOr(jovTools::jovValueManager *manager, VisibleModel *fallback)
{
    VisibleModel *model = modelOf(manager);
    return model ? model : fallback;
}

// The texts of every direct child of that name, in document order.
std::vector<jovTools::jovString> childTexts(const jovTools::jovXMLElement *element, const jovTools::jovString &name);
// The same for a name written in the code (no text made for it).
std::vector<jovTools::jovString> childTexts(const jovTools::jovXMLElement *element, const char *name);

// The text of the first direct child of that name; empty when none.
jovTools::jovString childText(const jovTools::jovXMLElement *element, const jovTools::jovString &name);
// The same for a name written in the code (no text made for it).
jovTools::jovString childText(const jovTools::jovXMLElement *element, const char *name);

// The number of an element's text, as getFloatValue(false) and
// getIntValue(false) read it (plain decimals take the text's quick reading).
double elementNumber(const jovTools::jovXMLElement *element);
long elementLong(const jovTools::jovXMLElement *element);

// Adds the message when the caller collects errors.
void report(std::vector<jovTools::jovString> *errors, const jovTools::jovString &message);

// "<What> '<name>' not found when loading parameter '<parameter>": the
// message of a member-pair kind for a name the model does not know.
jovTools::jovString notFoundLoading(const char *what, const jovTools::jovString &name,
                                   const jovTools::jovString &parameter);

// A number saturated into the int range.
int longToInt(long value);

// The number brought within [min, max] while bounded; unchanged otherwise.
template <class T>
inline T clampToBounds(bool bounded, T min, T max, T value)
{
    if (!bounded)
        return value;
    if (value <= min)
        return min;
    if (value >= max)
        return max;
    return value;
}

// Takes in the bounds of a number kind: a null end keeps its old number, max
// below min turns the bounds off. True when bounds are in force afterwards
// (the caller then brings its numbers within them).
template <class T>
inline bool takeBounds(bool &hasBounds, bool bounded, const T *min, const T *max, T &storedMin, T &storedMax)
{
    hasBounds = bounded;
    if (!bounded)
        return false;
    if (min)
        storedMin = *min;
    if (max)
        storedMax = *max;
    if (storedMax < storedMin) {
        hasBounds = false;
        return false;
    }
    return true;
}

// Reads "ParameterMinValue" and "ParameterMaxValue" through read; false (and
// nothing read) unless the element has both.
template <class T, class Read>
bool readBounds(const jovTools::jovXMLElement *element, Read read, T &min, T &max)
{
    if (!element)
        return false;
    // Most elements have no bounds: the second is looked for only after the first.
    jovTools::jovXMLElement *minElement = element->getFirstChild("ParameterMinValue");
    if (!minElement)
        return false;
    jovTools::jovXMLElement *maxElement = element->getFirstChild("ParameterMaxValue");
    if (!maxElement)
        return false;
    min = read(minElement);
    max = read(maxElement);
    return true;
}

// The start every kind's reading from XML shares. An element holding only
// text is set as the value through "string", then storeDefault() makes the
// result the default. True only when there are child elements left to read.
template <class StoreDefault>
bool readPlainText(jovTools::jovValue &value, jovTools::jovXMLElement *element, StoreDefault storeDefault)
{
    if (!element)
        return false;
    if (hasChildElements(element))
        return true;
    jovTools::jovString text = element->getValue(false);
    value.setValue(&text, JOV_TYPE_WORD("string"));
    storeDefault();
    return false;
}

// How a single-valued kind reads itself: plain text, or "ParameterValue" read
// through read and set under word, with "DefaultValue" as its default (the
// value when absent). Without a "ParameterValue" the value and default stay.
// current() is the stored value; storeDefault(T) sets the default.
// set(T) stores the number read as a set under word would.
template <class T, class Read, class Current, class StoreDefault, class Set>
void readValueAndDefaultInto(jovTools::jovValue &value, jovTools::jovXMLElement *element, Read read, Current current,
                             StoreDefault storeDefault, Set set)
{
    if (!readPlainText(value, element, [&] { storeDefault(current()); }))
        return;
    jovTools::jovXMLElement *valueElement = element->getFirstChild("ParameterValue");
    if (!valueElement)
        return;
    T read0 = read(valueElement);
    set(read0);
    jovTools::jovXMLElement *defaultElement = element->getFirstChild("DefaultValue");
    storeDefault(defaultElement ? T(read(defaultElement)) : read0);
}

template <class T, class Read, class Current, class StoreDefault>
void readValueAndDefault(jovTools::jovValue &value, jovTools::jovXMLElement *element, const jovTools::jovString &word,
                         Read read, Current current, StoreDefault storeDefault)
{
    readValueAndDefaultInto<T>(value, element, read, current, storeDefault,
                               [&value, &word](T number) { value.setValue(&number, word); });
}

} // namespace paramsupport
} // namespace ZylModel
