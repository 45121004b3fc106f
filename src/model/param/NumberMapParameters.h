#pragma once
// Parameters that give one number to each of several species
// (SpeciesNumberMapParameter) or model sites (SiteNumberMapParameter). A map
// may be free, keep every number within bounds, or be scaled to a fixed total
// each time it is set (bounds win over a total). Names read from a model file
// that the model does not know yet wait with their numbers until the pass
// after loading. The maps never own the objects.

#include "model/param/ModelReferences.h"
#include "model/param/ParameterBase.h"

#include "jovTools/values/jovValue.h"

#include <map>

namespace ZylModel {

class ModelSite;
class Species;
class VisibleModel;

template <class Object>
class NumberMapParameter : public jovTools::jovValue, public ParameterBase, public ModelReferences
{
public:
    using ObjectMap = std::map<Object *, float>;
    using NameMap = std::map<jovTools::jovString, float>;

    NumberMapParameter(const jovTools::jovString &name, VisibleModel *model);

    // The cheap reads for rules: the map itself, or one object's number
    // (the fallback when the object has none).
    const ObjectMap &getMap() const { return mValue; }
    float getNumber(Object *object, float fallback = 0.0f) const
    {
        const auto it = mValue.find(object);
        return it == mValue.end() ? fallback : it->second;
    }
    const ObjectMap &getDefault() const { return mDefault; }
    bool isBounded() const { return mHasBounds; }
    float getMin() const { return mMin; }
    float getMax() const { return mMax; }
    bool hasSum() const { return mHasSum; }
    float getSum() const { return mSum; }

    bool setMap(const ObjectMap &map) { return store(map, true); }
    // Stored as given (the correction applies when it is restored).
    bool setDefault(const ObjectMap &map)
    {
        mDefault = map;
        return true;
    }
    // Bounded: the smaller and larger number become the bounds, no total, the
    // value is not corrected now. Otherwise a total when hasSum is set, and
    // the value is scaled to it at once (a broadcast set).
    void setBounds(bool bounded, float min, float max, bool hasSum, float sum);
    // The map as a set would store it.
    ObjectMap getGoodValue(const ObjectMap &map) const;

    void setTempValueStrings(const NameMap &names) { mTemp = names; }
    const NameMap &getTempValueStrings() const { return mTemp; }
    void setDefaultTempValueStrings(const NameMap &names) { mDefaultTemp = names; }
    const NameMap &getDefaultTempValueStrings() const { return mDefaultTemp; }

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    int compareTo(jovTools::jovValue *other) override;
    jovTools::jovString getNativeType() override;
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void setBoundsFromXML(jovTools::jovXMLElement *element) override;
    void setValueFromTemp(jovTools::jovValueManager *manager) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

    void resolvePendingNames(VisibleModel *model, std::vector<jovTools::jovString> *errors) override;

protected:
    // The value drops the object's entry through a set (so a total is kept);
    // the default drops it silently.
    void forgetObject(Object *object);

private:
    bool store(const ObjectMap &map, bool push);
    // The known names of the map; true when every name was known.
    bool resolve(VisibleModel *model, const NameMap &names, ObjectMap &out) const;
    // The pending names the model knows, with their numbers; each unknown one
    // reported with the message when errors are collected.
    ObjectMap known(VisibleModel *model, const NameMap &names, const char *message,
                    std::vector<jovTools::jovString> *errors) const;
    NameMap readEntries(jovTools::jovXMLElement *element, const jovTools::jovString &childName) const;

    ObjectMap mValue;
    NameMap mTemp;
    ObjectMap mDefault;
    NameMap mDefaultTemp;
    VisibleModel *mModel;
    float mMin = 0.0f;
    float mMax = 0.0f;
    bool mHasSum = false;
    float mSum = 0.0f;
};

class SpeciesNumberMapParameter : public NumberMapParameter<Species>
{
public:
    using NumberMapParameter::NumberMapParameter;
    void forgetSpecies(Species *species) override { forgetObject(species); }
};

class SiteNumberMapParameter : public NumberMapParameter<ModelSite>
{
public:
    using NumberMapParameter::NumberMapParameter;
    void forgetSite(ModelSite *site) override { forgetObject(site); }
};

extern template class NumberMapParameter<Species>;
extern template class NumberMapParameter<ModelSite>;

} // namespace ZylModel
