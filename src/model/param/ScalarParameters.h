#pragma once
// The scalar parameter kinds: int (counts, timesteps, sizes), float (rates,
// probabilities, distances), bool (switches) and compare type (the comparison
// a rule applies). Each is a typed value and a broadcaster; a set stores the
// value (brought within bounds), pushes it to linked parameters unless the
// word is "native-no-link", and announces "paramValueChanged".
//
// Rules read their parameters at every use; the inline getters below are the
// cheap way to do that (a member read, no type word).

#include "model/core/ZylModelGlobals.h"
#include "model/param/ParameterBase.h"

#include "jovTools/values/jovBoolValue.h"
#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovIntValue.h"

namespace ZylModel {

class IntParameter : public jovTools::jovIntValue, public ParameterBase
{
public:
    IntParameter(const jovTools::jovString &name, int defaultValue);

    int getInt() const { return mValue; }
    int getDefault() const { return mDefault; }
    bool isBounded() const { return mHasBounds; }
    int getMin() const { return mMin; }
    int getMax() const { return mMax; }

    // True when the stored value is the number given (false when bounds changed it).
    bool setInt(int value) { return store(value, true); }
    // Bounds in force only while bounded; max below min turns them off. The
    // current value is brought within them without a set or a broadcast.
    void setBounds(bool bounded, const int *min, const int *max);
    void setDefault(int value) { mDefault = value; }

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void setBoundsFromXML(jovTools::jovXMLElement *element) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

private:
    int clamp(int value) const;
    // Brings the number within bounds, stores it, pushes it when asked and
    // announces the change; true when stored unchanged.
    bool store(int read, bool push);

    int mMin = 0;
    int mMax = 0;
    int mDefault;
};

class FloatParameter : public jovTools::jovFloatValue, public ParameterBase
{
public:
    FloatParameter(const jovTools::jovString &name, float defaultValue);

    float getFloat() const { return mValue; }
    float getDefault() const { return mDefault; }
    bool isBounded() const { return mHasBounds; }
    float getMin() const { return mMin; }
    float getMax() const { return mMax; }

    // True when the stored value is within 1e-7 of the number given.
    bool setFloat(float value) { return store(value, true); }
    // Min above max turns the bounds off; otherwise value and default are
    // brought within them (no set, no broadcast).
    void setBounds(bool bounded, const float *min, const float *max);
    // Brought within the bounds while bounded.
    void setDefault(float value);

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void setBoundsFromXML(jovTools::jovXMLElement *element) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

private:
    float clamp(float value) const;
    bool store(float read, bool push);

    float mMin = 0.0f;
    float mMax = 0.0f;
    float mDefault = 0.0f;
};

class BoolParameter : public jovTools::jovBoolValue, public ParameterBase
{
public:
    BoolParameter(const jovTools::jovString &name, bool defaultValue);

    bool getBool() const { return mValue; }
    bool getDefault() const { return mDefault; }
    bool setBool(bool value) { return setValue(&value, JOV_TYPE_WORD("bool")); }

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

private:
    bool mDefault;
};

class CompareTypeParameter : public jovTools::jovValue, public ParameterBase
{
public:
    explicit CompareTypeParameter(const jovTools::jovString &name);

    // The stored number; values outside the enumeration are kept as they are.
    CompareType getCompareType() const { return CompareType(mValue); }
    CompareType getDefault() const { return CompareType(mDefault); }
    bool setCompareType(CompareType value)
    {
        int number = int(value);
        return setValue(&number, JOV_TYPE_WORD("compare type"));
    }
    void setDefault(CompareType value) { mDefault = int(value); }

    // The word of a comparison number; false for numbers without one.
    static bool wordForCompareType(int value, jovTools::jovString &out);

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    int compareTo(jovTools::jovValue *other) override;
    jovTools::jovString getNativeType() override { return "compare type"; }
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

private:
    int mValue = EqualTo;
    int mDefault = EqualTo;
};

} // namespace ZylModel
