/*
 * Keeps a list of doubles and its default within optional common bounds, and converts the value to
 * and from float lists, comma-separated text and XML. Setting the value, also when it is restored
 * from the default, ends in store(), which clamps, replaces the list, pushes to linked values when
 * asked and then announces. The default and the bounds change without that path, and setBounds()
 * clamps both lists again by itself.
 */
#include "model/param/DoubleVectorParameter.h"

#include "model/param/ParameterSupport.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/values/jovValueHelpers.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace paramsupport;

namespace {
// A clamp that moves a number by less than this does not count as a change. Float 0.1 widens to
// about 0.1000000015, so against an upper bound of 0.1 it is still reported as stored unchanged.
const double kTolerance = 1e-7;
}

DoubleVectorParameter::DoubleVectorParameter(const jovString &name) : jovTools::jovValue(name)
{
    addValueType(JOV_TYPE_WORD("double vector"));
    addValueType(JOV_TYPE_WORD("float vector"));
    addValueType(JOV_TYPE_WORD("string"));
}

DoubleVectorParameter::DoubleVectorParameter(const jovString &name, int count, bool bounded, double lower,
                                             double upper)
    : DoubleVectorParameter(name)
{
    // Both lists are still empty here, so the clamping in setBounds() touches nothing; the fill
    // below writes lower directly, without a push or an announcement.
    if (bounded)
        setBounds(true, &lower, &upper);
    // Bounded by the caller's count: a negative count makes an empty list.
    const size_t n = count > 0 ? size_t(count) : 0;
    mValue.assign(n, lower);
    mDefault.assign(n, lower);
}

double DoubleVectorParameter::clamp(double value) const
{
    return clampToBounds(mHasBounds, mLower, mUpper, value);
}

void DoubleVectorParameter::setBounds(bool bounded, const double *lower, const double *upper)
{
    if (!takeBounds(mHasBounds, bounded, lower, upper, mLower, mUpper))
        return;
    // clamp() reads the bounds that takeBounds() has just written, so the loops must follow it.
    // With new bounds 0 to 1, {-1, 0.5, 3} becomes {0, 0.5, 1}.
    for (double &number : mValue)
        number = clamp(number);
    for (double &number : mDefault)
        number = clamp(number);
}

bool DoubleVectorParameter::setDefault(const std::vector<double> &numbers)
{
    bool unchanged = true;
    mDefault.clear();
    mDefault.reserve(numbers.size());
    for (double number : numbers) {
        const double clamped = clamp(number);
        // Within the tolerance the number is kept as given: with an upper bound of 1, 1.00000005
        // stays, while 1.5 becomes 1 and makes the result false. store() keeps the clamped number
        // in both cases.
        if (std::fabs(number - clamped) < kTolerance) {
            mDefault.push_back(number);
        } else {
            mDefault.push_back(clamped);
            unchanged = false;
        }
    }
    return unchanged;
}

bool DoubleVectorParameter::getValue(void *data, jovString type, int precision)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data ||
        !accepts(*this, word, {TypeWord::DoubleVector, TypeWord::FloatVector, TypeWord::String}, type))
        return false;
    // Text goes through float, so it can carry fewer digits than the stored doubles; an empty list
    // gives an empty text.
    if (word.caseless == TypeWord::String) {
        jovString text;
        for (size_t i = 0; i < mValue.size(); ++i) {
            if (i > 0)
                text += ",";
            text += jovSigFig(float(mValue[i]), precision);
        }
        *static_cast<jovString *>(data) = text;
    } else if (word.caseless == TypeWord::FloatVector) {
        auto *out = static_cast<std::vector<float> *>(data);
        out->clear();
        for (double number : mValue)
            out->push_back(float(number));
    } else {
        *static_cast<std::vector<double> *>(data) = mValue;
    }
    return true;
}

bool DoubleVectorParameter::setValue(void *data, jovString type)
{
    const TypeWordClass word = classifyTypeWord(type);
    if (!data ||
        !accepts(*this, word, {TypeWord::DoubleVector, TypeWord::FloatVector, TypeWord::String}, type))
        return false;
    if (word.caseless == TypeWord::String) {
        std::vector<double> numbers;
        for (const jovString &item : jovTools::valuehelpers::splitAtCommas(*static_cast<const jovString *>(data)))
            numbers.push_back(item.ToDouble());
        return store(numbers, true);
    }
    // With the exact word NativeNoLink the set still clamps and announces but leaves linked values
    // alone; a set from text pushes regardless.
    if (word.caseless == TypeWord::FloatVector) {
        const auto &floats = *static_cast<const std::vector<float> *>(data);
        return store(std::vector<double>(floats.begin(), floats.end()), word.exact != TypeWord::NativeNoLink);
    }
    return store(*static_cast<const std::vector<double> *>(data), word.exact != TypeWord::NativeNoLink);
}

bool DoubleVectorParameter::store(const std::vector<double> &numbers, bool push)
{
    bool unchanged = true;
    // The separate list lets numbers refer to mValue itself, as in setNumbers(getNumbers()):
    // mValue is replaced only after the last read.
    std::vector<double> stored;
    stored.reserve(numbers.size());
    for (double number : numbers) {
        const double clamped = clamp(number);
        if (std::fabs(number - clamped) > kTolerance)
            unchanged = false;
        stored.push_back(clamped);
    }
    mValue.swap(stored);
    // The push hands out the address of mValue, so the new list has to be in place first.
    if (push)
        setLinkedValues();
    announceChange();
    return unchanged;
}

int DoubleVectorParameter::compareTo(jovValue *other)
{
    std::vector<double> theirs;
    if (!other || !other->getValue(&theirs, "double vector", 4))
        return kNotComparable;
    // Only the lengths decide the order: two numbers against three give kBefore, whatever the
    // numbers are.
    if (mValue.size() < theirs.size())
        return kBefore;
    if (mValue.size() > theirs.size())
        return kAfter;
    return kEqual;
}

void DoubleVectorParameter::restoreToDefaultValue()
{
    std::vector<double> numbers = mDefault;
    setValue(&numbers, JOV_TYPE_WORD("double vector"));
}

void DoubleVectorParameter::setLinkedValues()
{
    if (!getLinkedValues().empty())
        jovValue::setLinkedValues(&mValue);
}

std::vector<double> DoubleVectorParameter::readNumbers(jovXMLElement *element, const jovString &childName) const
{
    std::vector<double> numbers;
    for (jovXMLElement *child : element->getAllChildren()) {
        if (!child || child->getName() != childName)
            continue;
        const jovString text = child->getValue(false);
        // A child without text is left out, not read as 0, so three elements with one empty give
        // two numbers.
        if (text.IsEmpty())
            continue;
        numbers.push_back(clamp(text.ToDouble()));
    }
    return numbers;
}

void DoubleVectorParameter::setValueFromXML(jovXMLElement *element, jovTools::jovValueManager *)
{
    if (!readPlainText(*this, element, [this] { setDefault(mValue); }))
        return;
    std::vector<double> numbers = readNumbers(element, "ParameterValue");
    setValue(&numbers, JOV_TYPE_WORD("double vector"));
    if (element->getFirstChild("DefaultValue"))
        setDefault(readNumbers(element, "DefaultValue"));
    else
        setDefault(numbers);
}

void DoubleVectorParameter::setBoundsFromXML(jovXMLElement *element)
{
    double lower, upper;
    if (readBounds(element, [](jovXMLElement *e) { return double(e->getFloatValue(false)); }, lower, upper))
        setBounds(true, &lower, &upper);
}

void DoubleVectorParameter::addXMLElements(jovXMLElement *element)
{
    if (!element)
        return;
    // One element per number keeps the order of the list for readNumbers(). The default is not
    // written here.
    for (double number : mValue)
        element->addElement(new jovXMLElement("ParameterValue", jovString::stringFromFloat(float(number))));
    addLinkElement(*this, element);
}

} // namespace ZylModel
