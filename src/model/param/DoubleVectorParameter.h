#pragma once
// A list of double-precision numbers with optional common bounds: every number
// of the list is held within the same [lower, upper] while bounds are on.

#include "model/param/ParameterBase.h"

#include "jovTools/values/jovValue.h"

#include <vector>

namespace ZylModel {

class DoubleVectorParameter : public jovTools::jovValue, public ParameterBase
{
public:
    // Empty value and default, no bounds.
    explicit DoubleVectorParameter(const jovTools::jovString &name);
    // count numbers, each equal to lower, in value and default; bounds only
    // when bounded.
    DoubleVectorParameter(const jovTools::jovString &name, int count, bool bounded, double lower, double upper);

    // The cheap reads for rules.
    const std::vector<double> &getNumbers() const { return mValue; }
    int size() const { return int(mValue.size()); }
    // The number at the index; the fallback outside the list.
    double getNumber(int index, double fallback = 0.0) const
    {
        return index >= 0 && index < int(mValue.size()) ? mValue[size_t(index)] : fallback;
    }
    const std::vector<double> &getDefault() const { return mDefault; }
    bool isBounded() const { return mHasBounds; }
    double getLower() const { return mLower; }
    double getUpper() const { return mUpper; }

    // False when some number had to be clamped (it is stored clamped).
    bool setNumbers(const std::vector<double> &numbers) { return store(numbers, true); }
    bool setDefault(const std::vector<double> &numbers);
    // Lower above upper turns the bounds off and clamps nothing; otherwise the
    // value and the default are clamped. No set, no broadcast.
    void setBounds(bool bounded, const double *lower, const double *upper);

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    int compareTo(jovTools::jovValue *other) override;
    jovTools::jovString getNativeType() override { return "double vector"; }
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void setBoundsFromXML(jovTools::jovXMLElement *element) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

private:
    double clamp(double value) const;
    bool store(const std::vector<double> &numbers, bool push);
    std::vector<double> readNumbers(jovTools::jovXMLElement *element, const jovTools::jovString &childName) const;

    std::vector<double> mValue;
    double mLower = 0.0;
    double mUpper = 0.0;
    std::vector<double> mDefault;
};

} // namespace ZylModel
