/*
 * Keeps a series of values beside a matching list of errors. Appending updates minimum, maximum
 * and sum as it goes, so reading them costs no scan. Changes to values already held draw a new
 * stamp from one shared counter, which lets cached work notice them. Writes by index leave the
 * running figures alone: recalculateMinMax renews the two bounds, while the sum is rebuilt only by
 * clearing and adding again.
 */
#include "jovTools/stat/jovFloatData.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace jovTools {

namespace {

// The counter is atomic, so series made on different threads still get different stamps. The first
// stamp is 1.
std::uint64_t nextRewriteStamp()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

jovFloatData::jovFloatData() : mRewriteStamp(nextRewriteStamp())
{
    addValueType(jovString("floatdata"));
    addValueType(jovString("float vector"));
}

void jovFloatData::markRewritten()
{
    mRewriteStamp = nextRewriteStamp();
}

void jovFloatData::clearData()
{
    markRewritten();
    values.clear();
    errorValues.clear();
    minValue = 0;
    maxValue = 0;
    sum = 0;
}

void jovFloatData::addDataValue(float value, float error)
{
    // The first value must set both bounds: the 0 they hold while empty is not data, and a first
    // value of 5 would otherwise leave a minimum of 0.
    if (values.empty()) {
        minValue = value;
        maxValue = value;
    } else {
        if (value < minValue)
            minValue = value;
        if (value > maxValue)
            maxValue = value;
    }
    values.push_back(value);
    errorValues.push_back(error);
    sum += value;
}

// Takes off the last pair and lets addDataValue append the new one. For 1, 5, 9 with 9 replaced by
// 4, the sum goes 15, 6, 10; the maximum is still 9 after the append, so the scan runs and finds
// 5.
void jovFloatData::replaceLastDataValue(float value, float error)
{
    if (values.empty()) {
        addDataValue(value, error);
        return;
    }
    const float removed = values.back();
    values.pop_back();
    if (!errorValues.empty())
        errorValues.pop_back();
    sum -= removed;
    const float oldMin = minValue;
    const float oldMax = maxValue;
    addDataValue(value, error);
    // Only a bound held by the removed value and not reached again by the new
    // one needs the whole series scanned.
    if ((removed == oldMin && value > removed) || (removed == oldMax && value < removed))
        recalculateMinMax();
}

void jovFloatData::recalculateMinMax()
{
    // An empty range would make minmax_element return the end iterator, which must not be
    // dereferenced.
    if (values.empty()) {
        minValue = 0;
        maxValue = 0;
        return;
    }
    const auto range = std::minmax_element(values.begin(), values.end());
    minValue = *range.first;
    maxValue = *range.second;
}

void jovFloatData::setData(const std::vector<float> &newValues, const std::vector<float> &newErrors)
{
    // Copied first because clearData empties this series' own vectors, and a caller may pass those
    // in, as addConstant does with the errors.
    const std::vector<float> valueCopy = newValues;
    const std::vector<float> errorCopy = newErrors;
    clearData();
    for (size_t i = 0; i < valueCopy.size(); ++i)
        addDataValue(valueCopy[i], i < errorCopy.size() ? errorCopy[i] : 0.0f);
}

void jovFloatData::setValue(float value, int index, float error)
{
    if (index < 0)
        return;
    // With three values, index 1 rewrites settled data and takes a new stamp; index 2 or higher
    // touches only the last value or appends, so the stamp stays.
    if (index + 1 < int(values.size()))
        markRewritten();
    while (int(values.size()) <= index) {
        values.push_back(0);
        errorValues.push_back(0);
    }
    // The errors can be the shorter list, for instance after a "floatdata" read filled only the
    // values.
    if (int(errorValues.size()) <= index)
        errorValues.resize(size_t(index) + 1, 0.0f);
    values[size_t(index)] = value;
    errorValues[size_t(index)] = error;
}

float jovFloatData::getValue(int index) const
{
    return (index < 0 || index >= int(values.size())) ? 0.0f : values[size_t(index)];
}

float jovFloatData::getErrorValue(int index) const
{
    return (index < 0 || index >= int(errorValues.size())) ? 0.0f : errorValues[size_t(index)];
}

bool jovFloatData::getValue(void *data, jovString type, int)
{
    if (!isType(type))
        return false;
    if (data == nullptr)
        return false;
    if (type == "float vector")
        *static_cast<std::vector<float> *>(data) = values;
    else if (type == "floatdata") {
        auto *target = static_cast<jovFloatData *>(data);
        // Reading a series into itself changes nothing, so its stamp is kept.
        if (target != this) {
            target->markRewritten();
            target->values = values;
        }
    }
    return true;
}

bool jovFloatData::setValue(void *data, jovString type)
{
    if (!isType(type) || data == nullptr)
        return false;
    if (type == "float vector") {
        // Copied because the vector may be this series' own, which clearData is about to empty.
        const std::vector<float> given = *static_cast<std::vector<float> *>(data);
        clearData();
        for (float v : given)
            addDataValue(v, 0.0f);
        return true;
    }
    if (type == "floatdata") {
        const jovFloatData *other = static_cast<jovFloatData *>(data);
        if (other != this) {
            markRewritten();
            values = other->values;
            errorValues = other->errorValues;
        }
        return true;
    }
    return false;
}

int jovFloatData::compareTo(jovValue *other)
{
    if (other == nullptr || !other->isType(jovString("floatdata")))
        return kNotComparable;
    if (other == this)
        return kEqual;
    std::vector<float> theirs;
    if (!other->getValue(&theirs, jovString("float vector"), 4))
        return kNotComparable;
    // Length decides before content: a shorter series comes first whatever its values are.
    if (values.size() < theirs.size())
        return kBefore;
    if (values.size() > theirs.size())
        return kAfter;
    // The first pair at least 1e-5 apart decides, so 1, 2 comes before 1, 3.
    for (size_t i = 0; i < values.size(); ++i) {
        const float difference = std::fabs(values[i] - theirs[i]);
        if (double(difference) >= 1e-5)
            return values[i] < theirs[i] ? kBefore : kAfter;
    }
    return kEqual;
}

} // namespace jovTools
