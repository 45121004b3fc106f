#pragma once
// Parameters that hold objects of the running model rather than numbers:
// one environment, one model site, one species, an ordered list of species,
// one individual or a list of individuals. A model file names the objects;
// a name the model does not know yet waits as a pending name until the pass
// after loading. The parameters never own the objects.
//
// Rules read them at every use through the inline getters (a member read).

#include "model/core/IndividualListener.h"
#include "model/param/ModelReferences.h"
#include "model/param/ParameterBase.h"
#include "model/param/TypeWords.h"

#include "jovTools/values/jovValue.h"

#include <vector>

namespace ZylModel {

class Environment;
class Individual;
class ModelSite;
class Species;
class VisibleModel;

// One environment, site or species (Object), or none. The kinds below fix Object.
template <class Object>
class ObjectParameter : public jovTools::jovValue, public ParameterBase, public ModelReferences
{
public:
    ObjectParameter(const jovTools::jovString &name, VisibleModel *model);

    Object *getObject() const { return mValue; }
    Object *getDefault() const { return mDefault; }
    VisibleModel *getModel() const { return mModel; }

    bool setObject(Object *object) { return store(object, true); }
    // No broadcast.
    bool setDefault(Object *object)
    {
        mDefault = object;
        return true;
    }
    void setTempValueString(const jovTools::jovString &name) { mTemp = name; }
    const jovTools::jovString &getTempValueString() const { return mTemp; }
    void setDefaultTempValueString(const jovTools::jovString &name) { mDefaultTemp = name; }
    const jovTools::jovString &getDefaultTempValueString() const { return mDefaultTemp; }

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    int compareTo(jovTools::jovValue *other) override;
    jovTools::jovString getNativeType() override;
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void setValueFromTemp(jovTools::jovValueManager *manager) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

    void resolvePendingNames(VisibleModel *model, std::vector<jovTools::jovString> *errors) override;

protected:
    // The object is going away: the value lets go of it through a set, the
    // default silently.
    void forgetObject(Object *object);

private:
    bool store(Object *object, bool push);

    Object *mValue = nullptr;
    jovTools::jovString mTemp;
    Object *mDefault = nullptr;
    jovTools::jovString mDefaultTemp;
    VisibleModel *mModel;
};

class EnvironmentParameter : public ObjectParameter<Environment>
{
public:
    using ObjectParameter::ObjectParameter;
    Environment *getEnvironment() const { return getObject(); }
};

class SiteParameter : public ObjectParameter<ModelSite>
{
public:
    using ObjectParameter::ObjectParameter;
    ModelSite *getSite() const { return getObject(); }
    void forgetSite(ModelSite *site) override { forgetObject(site); }
};

class SpeciesParameter : public ObjectParameter<Species>
{
public:
    using ObjectParameter::ObjectParameter;
    Species *getSpecies() const { return getObject(); }
    void forgetSpecies(Species *species) override { forgetObject(species); }
};

extern template class ObjectParameter<Environment>;
extern template class ObjectParameter<ModelSite>;
extern template class ObjectParameter<Species>;

// An ordered list of species (the same species may appear twice; no entry is
// none). A list named in a model file is set only when every name is known.
class SpeciesVectorParameter : public jovTools::jovValue, public ParameterBase, public ModelReferences
{
public:
    SpeciesVectorParameter(const jovTools::jovString &name, VisibleModel *model);

    const std::vector<Species *> &getSpeciesList() const { return mValue; }
    const std::vector<Species *> &getDefault() const { return mDefault; }

    bool setSpeciesList(const std::vector<Species *> &list) { return store(list, true); }
    bool setDefault(const std::vector<Species *> &list);
    void setTempValueStrings(const std::vector<jovTools::jovString> &names) { mTemp = names; }
    const std::vector<jovTools::jovString> &getTempValueStrings() const { return mTemp; }
    const std::vector<jovTools::jovString> &getDefaultTempValueStrings() const { return mDefaultTemp; }

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    int compareTo(jovTools::jovValue *other) override;
    jovTools::jovString getNativeType() override { return "species vector"; }
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *element, jovTools::jovValueManager *manager) override;
    void setValueFromTemp(jovTools::jovValueManager *manager) override;
    void addXMLElements(jovTools::jovXMLElement *element) override;

    void resolvePendingNames(VisibleModel *model, std::vector<jovTools::jovString> *errors) override;
    // The value loses the first entry of the species; the default every entry.
    void forgetSpecies(Species *species) override;

private:
    bool store(const std::vector<Species *> &list, bool push);
    // Every name found, in order; false when any was missing.
    bool findAll(VisibleModel *model, const std::vector<jovTools::jovString> &names,
                 std::vector<Species *> &found) const;

    std::vector<Species *> mValue;
    std::vector<jovTools::jovString> mTemp;
    std::vector<Species *> mDefault;
    std::vector<jovTools::jovString> mDefaultTemp;
    VisibleModel *mModel;
};

// One individual chosen at run time (never read from or written to a file).
// It listens to the individual it holds and lets go of it when it dies, so it
// never keeps a pointer to an individual the model has deleted.
class IndividualParameter : public jovTools::jovValue, public ParameterBase, public IndividualListener
{
public:
    IndividualParameter(const jovTools::jovString &name, VisibleModel *model);
    ~IndividualParameter() override;

    Individual *getIndividual() const { return mValue; }
    bool setIndividual(Individual *individual) { return setValue(&individual, JOV_TYPE_WORD("individual")); }

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    int compareTo(jovTools::jovValue *other) override;
    jovTools::jovString getNativeType() override { return "individual"; }
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *, jovTools::jovValueManager *) override {}
    void addXMLElements(jovTools::jovXMLElement *) override {}

    void IndividualHasDied(Individual *individual) override;

private:
    Individual *mValue = nullptr;
    // The individual being reported dead: it is not asked to forget us.
    Individual *mDying = nullptr;
};

// An ordered list of individuals chosen at run time; it listens to each and
// drops an individual that dies.
class IndividualVectorParameter : public jovTools::jovValue, public ParameterBase, public IndividualListener
{
public:
    IndividualVectorParameter(const jovTools::jovString &name, VisibleModel *model);
    ~IndividualVectorParameter() override;

    const std::vector<Individual *> &getIndividuals() const { return mValue; }

    bool getValue(void *data, jovTools::jovString type, int precision) override;
    bool setValue(void *data, jovTools::jovString type) override;
    int compareTo(jovTools::jovValue *other) override;
    jovTools::jovString getNativeType() override { return "individual vector"; }
    void restoreToDefaultValue() override;
    void setLinkedValues() override;
    void setValueFromXML(jovTools::jovXMLElement *, jovTools::jovValueManager *) override {}
    void addXMLElements(jovTools::jovXMLElement *) override {}

    void IndividualHasDied(Individual *individual) override;

private:
    void finishSet(const std::vector<Individual *> &previous, bool push);

    std::vector<Individual *> mValue;
    Individual *mDying = nullptr;
};

} // namespace ZylModel
