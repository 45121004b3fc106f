/*
 * Implements four parameter kinds that hold a number, a switch or a comparison and exchange it
 * through untyped pointers tagged with a type word. getValue and setValue classify the word,
 * refuse a null pointer or a word the kind does not accept, and cast the pointer to match. A set
 * writes mValue first, then pushes it to linked values, then announces the change; the push hands
 * over the address of mValue, so the new value must already be there. Int and float sets pass
 * through clamp and store, while the other two kinds write directly. Values read from XML take the
 * same route, so loading also pushes and announces.
 */
#include "model/param/ScalarParameters.h"

#include "model/param/ChangeGeneration.h"

#include "model/param/ParameterSupport.h"
#include "model/param/TypeWords.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/values/jovValueHelpers.h"
#include "jovTools/xml/jovXMLElement.h"

#include <cmath>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

using namespace paramsupport;

// ---- IntParameter ----

IntParameter::IntParameter(const jovString &name, int defaultValue)
    : jovTools::jovIntValue(name, defaultValue), mDefault(defaultValue)
{
}

int IntParameter::clamp(int value) const
{
    // With bounds 0 to 10 in force, 12 becomes 10 and -3 becomes 0; without bounds the number
    // passes through untouched.
    return clampToBounds(mHasBounds, mMin, mMax, value);
}

void IntParameter::setBounds(bool bounded, const int *min, const int *max)
{
    modelChanged();
    // mValue is moved directly, not through store, so linked values and listeners hear nothing of
    // it. A minimum of 5 with a maximum of 3 makes takeBounds return false, and the value stays as
    // it was. mDefault is not touched; restoreToDefaultValue clamps it when it is used.
    if (takeBounds(mHasBounds, bounded, min, max, mMin, mMax))
        mValue = clamp(mValue);
}

bool IntParameter::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::Float, TypeWord::Int, TypeWord::String}, type))
        return false;
    // The word alone decides how data is cast, so the caller must pass storage of the matching
    // type. Every accepted word other than an exact float or string, the native words included,
    // writes an int.
    if (word.exact == TypeWord::Float)
        *static_cast<float *>(data) = float(mValue);
    else if (word.exact == TypeWord::String)
        // Exact digits: a whole number needs no rounding through a float.
        *static_cast<jovString *>(data) = jovString::stringFromInt(mValue);
    else
        *static_cast<int *>(data) = mValue;
    return true;
}

bool IntParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::Float, TypeWord::Int, TypeWord::String}, type))
        return false;
    int read;
    // Text is read as a long and then saturated, so a number too large for int ends at the int
    // limit before the parameter's own bounds apply.
    if (word.exact == TypeWord::String)
        read = longToInt(static_cast<jovString *>(data)->ToLong());
    else if (word.exact == TypeWord::Float)
        read = jovTools::valuehelpers::truncateToInt(*static_cast<float *>(data));
    else
        read = *static_cast<int *>(data);
    // False has two meanings for the caller: the pointer or word was refused and nothing changed,
    // or the number was stored after bounds altered it.
    return store(read, word.exact != TypeWord::NativeNoLink);
}

bool IntParameter::store(int read, bool push)
{
    // With bounds 0 to 10, a read of 12 stores 10, pushes 10, announces and returns false. The
    // announcement is made even when the new number equals the old one, and it comes after the
    // push, so linked values have been handed the number by then.
    mValue = clamp(read);
    if (push)
        setLinkedValues();
    announceChange();
    return mValue == read;
}

void IntParameter::restoreToDefaultValue()
{
    // setValue takes a non-const pointer, so a local copy keeps mDefault out of its reach. Going
    // through the virtual setValue also applies the bounds, the push and the announcement, and
    // respects an override in a derived kind.
    int value = mDefault;
    setValue(&value, JOV_TYPE_WORD("int"));
}

void IntParameter::setLinkedValues()
{
    // The base call receives a pointer to the member itself, so mValue must be final before this
    // runs.
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void IntParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *)
{
    // The set a number of "int" makes, without the type word (a kind made
    // from this one sets its own way).
    readValueAndDefaultInto<int>(
        *this, element, [](jovXMLElement *e) { return longToInt(elementLong(e)); }, [this] { return mValue; },
        [this](int value) { mDefault = value; },
        [this](int value) {
            // Only an object of exactly this class takes the shortcut. A derived kind may override
            // setValue, and calling store directly would bypass that override. For the exact class
            // both routes agree, since the word "int" also stores with a push.
            if (typeid(*this) == typeid(IntParameter))
                store(value, true);
            else
                setValue(&value, JOV_TYPE_WORD("int"));
        });
}

void IntParameter::setBoundsFromXML(jovXMLElement *element)
{
    // Left uninitialised on purpose of use: readBounds fills both or returns false, and they are
    // read only after it returns true.
    int min, max;
    if (readBounds(element, [](jovXMLElement *e) { return longToInt(elementLong(e)); }, min, max))
        setBounds(true, &min, &max);
}

void IntParameter::addXMLElements(jovXMLElement *element)
{
    if (!element)
        return;
    // Only the current value is written here, not the default or the bounds. When setValueFromXML
    // reads an element without a "DefaultValue", it makes the value the default too.
    element->addElement(new jovXMLElement("ParameterValue", jovString::stringFromInt(mValue)));
    addLinkElement(*this, element);
}

// ---- FloatParameter ----

FloatParameter::FloatParameter(const jovString &name, float defaultValue)
    : jovTools::jovFloatValue(name, defaultValue)
{
    // Runs after the member initialisers, so mMin, mMax and mDefault already hold their starting
    // values when setDefault calls clamp.
    setDefault(defaultValue);
}

float FloatParameter::clamp(float value) const
{
    return clampToBounds(mHasBounds, mMin, mMax, value);
}

void FloatParameter::setBounds(bool bounded, const float *min, const float *max)
{
    modelChanged();
    // When bounds are refused or switched off, value and default both stay as they are, even if
    // the stored ends have changed.
    if (!takeBounds(mHasBounds, bounded, min, max, mMin, mMax))
        return;
    mValue = clamp(mValue);
    // The default is brought inside as well, unlike in IntParameter: with new bounds 0 to 1, a
    // default of 2.5 becomes 1. Neither move is pushed or announced.
    mDefault = clamp(mDefault);
}

void FloatParameter::setDefault(float value)
{
    const float clamped = clamp(value);
    // An overshoot below 1e-7 is kept as given rather than snapped to the bound. With a maximum of
    // 0.5, a default of 2 differs by 1.5 and becomes 0.5, while the next float above 0.5 differs
    // by about 6e-8 and is kept.
    mDefault = std::fabs(double(value - clamped)) < 1e-7 ? value : clamped;
}

bool FloatParameter::getValue(void *data, jovString type, int precision)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::Float, TypeWord::Int, TypeWord::String}, type))
        return false;
    if (word.exact == TypeWord::Int)
        *static_cast<int *>(data) = jovTools::valuehelpers::truncateToInt(mValue);
    else if (word.exact == TypeWord::String)
        *static_cast<jovString *>(data) = jovSigFig(mValue, precision);
    else
        *static_cast<float *>(data) = mValue;
    return true;
}

bool FloatParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::Float, TypeWord::Int, TypeWord::String}, type))
        return false;
    float read;
    // Text is parsed as a double and narrowed to float before the bounds are applied.
    if (word.exact == TypeWord::String)
        read = float(static_cast<jovString *>(data)->ToDouble());
    else if (word.exact == TypeWord::Int)
        read = float(*static_cast<int *>(data));
    else
        read = *static_cast<float *>(data);
    return store(read, word.exact != TypeWord::NativeNoLink);
}

bool FloatParameter::store(float read, bool push)
{
    mValue = clamp(read);
    if (push)
        setLinkedValues();
    announceChange();
    // The tolerance stands in for the exact test of the int kind. With bounds 0 to 1, a read of
    // 1.5 stores 1, differs by 0.5 and returns false. A NaN also returns false, because
    // comparisons with NaN fail.
    return std::fabs(double(mValue - read)) < 1e-7;
}

void FloatParameter::restoreToDefaultValue()
{
    float value = mDefault;
    setValue(&value, JOV_TYPE_WORD("float"));
}

void FloatParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void FloatParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *)
{
    // The set a number of "float" makes, without the type word (a kind made
    // from this one sets its own way).
    readValueAndDefaultInto<float>(
        *this, element, [](jovXMLElement *e) { return float(elementNumber(e)); }, [this] { return mValue; },
        [this](float value) { setDefault(value); },
        [this](float value) {
            // Same split as in IntParameter: store directly for this exact class, the virtual
            // setValue for derived kinds that may override it.
            if (typeid(*this) == typeid(FloatParameter))
                store(value, true);
            else
                setValue(&value, JOV_TYPE_WORD("float"));
        });
}

void FloatParameter::setBoundsFromXML(jovXMLElement *element)
{
    float min, max;
    if (readBounds(element, [](jovXMLElement *e) { return float(elementNumber(e)); }, min, max))
        setBounds(true, &min, &max);
}

void FloatParameter::addXMLElements(jovXMLElement *element)
{
    if (!element)
        return;
    // Written by stringFromFloat, not by the precision-dependent formatting that getValue uses, as
    // no precision is supplied here.
    element->addElement(new jovXMLElement("ParameterValue", jovString::stringFromFloat(mValue)));
    addLinkElement(*this, element);
}

// ---- BoolParameter ----

BoolParameter::BoolParameter(const jovString &name, bool defaultValue)
    : jovTools::jovBoolValue(name, defaultValue), mDefault(defaultValue)
{
}

bool BoolParameter::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::Bool, TypeWord::String}, type))
        return false;
    if (word.exact == TypeWord::String)
        *static_cast<jovString *>(data) = mValue ? "true" : "false";
    else
        *static_cast<bool *>(data) = mValue;
    return true;
}

bool BoolParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::Bool, TypeWord::String}, type))
        return false;
    if (word.exact == TypeWord::String)
        mValue = static_cast<jovString *>(data)->ToBool();
    else
        mValue = *static_cast<unsigned char *>(data) != 0;
    if (word.exact != TypeWord::NativeNoLink)
        setLinkedValues();
    announceChange();
    // There are no bounds to alter a switch, so an accepted set always reports success.
    return true;
}

void BoolParameter::restoreToDefaultValue()
{
    bool value = mDefault;
    setValue(&value, JOV_TYPE_WORD("bool"));
}

void BoolParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void BoolParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *)
{
    // Each set here goes through the virtual setValue under the word "bool", so derived kinds need
    // no separate branch as in the int and float kinds.
    readValueAndDefault<bool>(
        *this, element, JOV_TYPE_WORD("bool"), [](jovXMLElement *e) { return e->getBoolValue(false); },
        [this] { return mValue; }, [this](bool value) { mDefault = value; });
}

void BoolParameter::addXMLElements(jovXMLElement *element)
{
    if (!element)
        return;
    element->addElement(new jovXMLElement("ParameterValue", mValue ? "true" : "false"));
    addLinkElement(*this, element);
}

// ---- CompareTypeParameter ----

CompareTypeParameter::CompareTypeParameter(const jovString &name) : jovTools::jovValue(name)
{
    // The base is the plain jovValue, not a typed one, so this kind registers its own words.
    addValueType(JOV_TYPE_WORD("compare type"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool CompareTypeParameter::wordForCompareType(int value, jovString &out)
{
    switch (value) {
    case GreaterThan:
        out = "greater than";
        return true;
    case LessThan:
        out = "less than";
        return true;
    case EqualTo:
        out = "equal to";
        return true;
    case GreaterThanOrEqualTo:
        out = "greater than or equal to";
        return true;
    case LessThanOrEqualTo:
        out = "less than or equal to";
        return true;
    case NotEqualTo:
        out = "not equal to";
        return true;
    default:
        // out is left untouched for a number without a word, so callers must test the result
        // before using the text.
        return false;
    }
}

bool CompareTypeParameter::getValue(void *data, jovString type, int)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::CompareType, TypeWord::String}, type))
        return false;
    // The number is handed out unchecked, even one outside the enumeration; only the text form
    // below can fail.
    if (word.exact != TypeWord::String) {
        *static_cast<int *>(data) = mValue;
        return true;
    }
    jovString text;
    if (wordForCompareType(mValue, text)) {
        *static_cast<jovString *>(data) = text;
        return true;
    }
    // The numbers without a comparison word of their own read as their number.
    if (mValue == RoundedEqualTo) {
        *static_cast<jovString *>(data) = "rounded equal to";
        return true;
    }
    if (mValue == 9 || mValue == 10) {
        *static_cast<jovString *>(data) = jovString::stringFromInt(mValue);
        return true;
    }
    // Any other number has no text form: the caller's string is left unchanged and the read fails.
    return false;
}

bool CompareTypeParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data || !accepts(*this, word, {TypeWord::CompareType, TypeWord::String}, type))
        return false;
    if (word.exact == TypeWord::String) {
        // Text is turned into a number and set again under the number word. Storing, pushing and
        // announcing therefore happen once, in that inner call, and this one returns its result.
        int number = int(ZylModelGlobals::getCompareTypeFromString(*static_cast<jovString *>(data)));
        return setValue(&number, JOV_TYPE_WORD("compare type"));
    }
    mValue = *static_cast<int *>(data);
    if (word.exact != TypeWord::NativeNoLink)
        setLinkedValues();
    announceChange();
    return true;
}

// Ordering follows the words, not the enumeration numbers, so it works against any value that can
// give itself as a string. A null or unreadable other value yields kNotComparable.
int CompareTypeParameter::compareTo(jovValue *other)
{
    jovString theirs;
    if (!other || !other->getValue(&theirs, "string", 4))
        return kNotComparable;
    jovString mine;
    // The result is not tested: if this number has no text form, mine stays empty and is compared
    // as empty text.
    getValue(&mine, "string", 4);
    if (mine == theirs)
        return kEqual;
    return mine < theirs ? kBefore : kAfter;
}

void CompareTypeParameter::restoreToDefaultValue()
{
    int value = mDefault;
    setValue(&value, JOV_TYPE_WORD("compare type"));
}

void CompareTypeParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

void CompareTypeParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *)
{
    // Value and default are both written as comparison words, so one reader converts either of
    // them to its number.
    readValueAndDefault<int>(
        *this, element, JOV_TYPE_WORD("compare type"),
        [](jovXMLElement *e) { return int(ZylModelGlobals::getCompareTypeFromString(e->getValue(false))); },
        [this] { return mValue; }, [this](int value) { mDefault = value; });
}

void CompareTypeParameter::addXMLElements(jovXMLElement *element)
{
    if (!element)
        return;
    jovString text;
    // The test comes before any child is added, so a number without a word adds neither a value
    // nor a link child to the element.
    if (!wordForCompareType(mValue, text))
        return;
    element->addElement(new jovXMLElement("ParameterValue", text));
    addLinkElement(*this, element);
}

} // namespace ZylModel
