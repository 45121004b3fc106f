#pragma once
// One series of float values, each with an error value (for error bars), with
// a running minimum, maximum and sum. A typed value answering to "floatdata"
// (the data pointer is a jovFloatData) and "float vector" (a vector of float).

#include "jovTools/values/jovValue.h"

#include <cstdint>
#include <vector>

namespace jovTools {

class jovFloatData : public jovValue
{
public:
    jovFloatData();
    ~jovFloatData() override = default;

    // Typed-value access. Reading "floatdata" copies the values only into the
    // series pointed to; writing "floatdata" copies values and error values
    // (minimum, maximum and sum are left as they were).
    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    // 1 equal (values within 1e-5), 2 this first, 4 this after, 16 not comparable.
    int compareTo(jovValue *other) override;

    void clearData();
    void addDataValue(float value, float error);
    void replaceLastDataValue(float value, float error);
    void recalculateMinMax();
    // Clears the series and adds each value with the error of the same index
    // (0 where the errors are shorter). Either vector may be this series' own.
    void setData(const std::vector<float> &newValues, const std::vector<float> &newErrors);
    // Appends (0, 0) pairs up to the index, then overwrites that entry; the
    // minimum, maximum and sum are not updated. A negative index is ignored.
    void setValue(float value, int index, float error);

    // 0 for an index out of range.
    float getValue(int index) const;
    float getErrorValue(int index) const;
    int getCount() const { return int(values.size()); }
    float getMinValue() const { return minValue; }
    float getMaxValue() const { return maxValue; }
    float getSum() const { return sum; }
    // Code that edits values through these references calls markRewritten.
    std::vector<float> &getDataValues() { return values; }
    std::vector<float> &getErrorValues() { return errorValues; }

    // A number that changes whenever values already held may have changed,
    // except the last one: clearing, setting the whole series, writing at an
    // index before the last. Appending and replacing the last value keep it.
    // It is unique across all series ever made, so work cached for one series
    // is never taken for another that lives at the same address later.
    std::uint64_t getRewriteStamp() const { return mRewriteStamp; }
    void markRewritten();

private:
    std::vector<float> values;
    std::vector<float> errorValues;
    float minValue = 0;
    float maxValue = 0;
    float sum = 0;
    std::uint64_t mRewriteStamp = 0;
};

} // namespace jovTools
