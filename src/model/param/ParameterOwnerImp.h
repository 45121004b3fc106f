#pragma once
// The base of every engine object that exposes typed, named settings: rules
// and timers, information getters, trait filters and initializers,
// statistics and the sampler. A derived class declares its parameters once
// through the add*Parameter family and keeps the returned pointers as members
// (it deletes them; the owner's lists own nothing). From then on the owner
// finds them by name, reads and writes their "Parameter" elements, turns the
// names read from a model file into the model's objects once the file is
// read, and lets go of sites, species and traits the model deletes. Owners
// nest: the parameters of sub-owners take part in lookup, resolution and
// removal.

#include "model/core/ModelTypes.h"
#include "model/core/ZylModelGlobals.h"
#include "model/param/ParameterElement.h"

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovValue;
class jovXMLElement;
}

namespace ZylModel {

class BoolParameter;
class CompareTypeParameter;
class DoubleVectorParameter;
class EnvironmentParameter;
class FloatParameter;
class IntParameter;
class ModelSite;
class SiteNumberMapParameter;
class SiteParameter;
class SiteTraitParameter;
class Species;
class SpeciesNumberMapParameter;
class SpeciesParameter;
class SpeciesTraitParameter;
class SpeciesTraitVectorParameter;
class SpeciesVectorParameter;
class StringParameter;
class StringVectorParameter;
class Trait;
class VisibleModel;

class ParameterOwnerImp
{
public:
    ParameterOwnerImp(const jovTools::jovString &name, VisibleModel *model);
    virtual ~ParameterOwnerImp();

    ParameterOwnerImp(const ParameterOwnerImp &) = delete;
    ParameterOwnerImp &operator=(const ParameterOwnerImp &) = delete;

    // The display name given at construction; the owner itself never reads it.
    const jovTools::jovString &getName() const { return mOwnerName; }
    VisibleModel *getModel() const { return mModel; }

    // Own parameters only, in the order of declaration.
    std::vector<jovTools::jovValue *> getParameters() const { return mParameters; }
    // The same list itself, without a copy. It only grows, at its end (and
    // may move while it grows).
    const std::vector<jovTools::jovValue *> &ownParameters() const { return mParameters; }
    // The first own parameter of that name ignoring case, else the first hit
    // among the sub-owners in order; null when none.
    jovTools::jovValue *getParameter(const jovTools::jovString &name) const;

    void addSubParameterOwner(ParameterOwnerImp *owner);
    int getNumSubParameterOwners() const { return int(mSubOwners.size()); }
    // Null outside the list.
    ParameterOwnerImp *getSubParameterOwner(int index) const;
    virtual std::vector<ParameterOwnerImp *> getSubParameterOwners();

    // Declaring. Each returns null and adds nothing when the name (in any
    // mix of case) is already used here or by a sub-owner.
    BoolParameter *addBoolParameter(const jovTools::jovString &name, bool defaultValue);
    IntParameter *addIntParameter(const jovTools::jovString &name, bool bounded, int min, int max, int defaultValue);
    FloatParameter *addFloatParameter(const jovTools::jovString &name, bool bounded, float min, float max,
                                      float defaultValue);
    CompareTypeParameter *addCompareTypeParameter(const jovTools::jovString &name, CompareType defaultValue);
    StringParameter *addStringParameter(const jovTools::jovString &name, bool bounded,
                                        const std::vector<jovTools::jovString> *possibleValues,
                                        const jovTools::jovString &defaultValue);
    // An unrestricted text.
    StringParameter *addStringParameter(const jovTools::jovString &name, const jovTools::jovString &defaultValue)
    {
        return addStringParameter(name, false, nullptr, defaultValue);
    }
    // A text parameter of a kind the owner made itself (one that watches
    // how it is set); deleted when the name is taken.
    StringParameter *declareStringParameter(StringParameter *made);
    StringVectorParameter *addStringVectorParameter(const jovTools::jovString &name);
    SpeciesParameter *addSpeciesParameter(const jovTools::jovString &name);
    SiteParameter *addSiteParameter(const jovTools::jovString &name);
    EnvironmentParameter *addEnvironmentParameter(const jovTools::jovString &name);
    SpeciesVectorParameter *addSpeciesVectorParameter(const jovTools::jovString &name);
    SpeciesNumberMapParameter *addSpeciesNumberMapParameter(const jovTools::jovString &name, bool bounded, float min,
                                                            float max, bool fixedSum, float sum);
    SiteNumberMapParameter *addSiteNumberMapParameter(const jovTools::jovString &name, bool bounded, float min,
                                                      float max, bool fixedSum, float sum);
    SiteTraitParameter *addSiteTraitParameter(const jovTools::jovString &name);
    SpeciesTraitParameter *addSpeciesTraitParameter(const jovTools::jovString &name);
    SpeciesTraitVectorParameter *addSpeciesTraitVectorParameter(const jovTools::jovString &name);
    // Note the order: bounds first, the count last.
    DoubleVectorParameter *addDoubleVectorParameter(const jovTools::jovString &name, bool bounded, double min,
                                                    double max, int count);

    // The same for names written in the code: each text is made once per
    // thread and shared by every parameter declared under it.
    static jovTools::jovString sharedName(const char *name);
    BoolParameter *addBoolParameter(const char *name, bool defaultValue)
    {
        return addBoolParameter(sharedName(name), defaultValue);
    }
    IntParameter *addIntParameter(const char *name, bool bounded, int min, int max, int defaultValue)
    {
        return addIntParameter(sharedName(name), bounded, min, max, defaultValue);
    }
    FloatParameter *addFloatParameter(const char *name, bool bounded, float min, float max, float defaultValue)
    {
        return addFloatParameter(sharedName(name), bounded, min, max, defaultValue);
    }
    CompareTypeParameter *addCompareTypeParameter(const char *name, CompareType defaultValue)
    {
        return addCompareTypeParameter(sharedName(name), defaultValue);
    }
    StringParameter *addStringParameter(const char *name, bool bounded,
                                        const std::vector<jovTools::jovString> *possibleValues,
                                        const jovTools::jovString &defaultValue)
    {
        return addStringParameter(sharedName(name), bounded, possibleValues, defaultValue);
    }
    StringParameter *addStringParameter(const char *name, const jovTools::jovString &defaultValue)
    {
        return addStringParameter(sharedName(name), false, nullptr, defaultValue);
    }
    StringVectorParameter *addStringVectorParameter(const char *name)
    {
        return addStringVectorParameter(sharedName(name));
    }
    SpeciesParameter *addSpeciesParameter(const char *name) { return addSpeciesParameter(sharedName(name)); }
    SiteParameter *addSiteParameter(const char *name) { return addSiteParameter(sharedName(name)); }
    EnvironmentParameter *addEnvironmentParameter(const char *name)
    {
        return addEnvironmentParameter(sharedName(name));
    }
    SpeciesVectorParameter *addSpeciesVectorParameter(const char *name)
    {
        return addSpeciesVectorParameter(sharedName(name));
    }
    SpeciesNumberMapParameter *addSpeciesNumberMapParameter(const char *name, bool bounded, float min, float max,
                                                            bool fixedSum, float sum)
    {
        return addSpeciesNumberMapParameter(sharedName(name), bounded, min, max, fixedSum, sum);
    }
    SiteNumberMapParameter *addSiteNumberMapParameter(const char *name, bool bounded, float min, float max,
                                                      bool fixedSum, float sum)
    {
        return addSiteNumberMapParameter(sharedName(name), bounded, min, max, fixedSum, sum);
    }
    SiteTraitParameter *addSiteTraitParameter(const char *name) { return addSiteTraitParameter(sharedName(name)); }
    SpeciesTraitParameter *addSpeciesTraitParameter(const char *name)
    {
        return addSpeciesTraitParameter(sharedName(name));
    }
    SpeciesTraitVectorParameter *addSpeciesTraitVectorParameter(const char *name)
    {
        return addSpeciesTraitVectorParameter(sharedName(name));
    }
    DoubleVectorParameter *addDoubleVectorParameter(const char *name, bool bounded, double min, double max,
                                                    int count)
    {
        return addDoubleVectorParameter(sharedName(name), bounded, min, max, count);
    }

    // Reads every "Parameter" element into the parameter of its name; one
    // message per problem, goes on after a bad element; true when all loaded.
    virtual bool loadParameters(const std::vector<jovTools::jovXMLElement *> &elements,
                                std::vector<TempLinkedParamValue> &pendingLinks,
                                std::vector<jovTools::jovString> *errors);
    static bool loadParamValueXML(jovTools::jovXMLElement *element, jovTools::jovValue *parameter,
                                  VisibleModel *model, std::vector<TempLinkedParamValue> &pendingLinks,
                                  std::vector<jovTools::jovString> *errors);
    // One "Parameter" element per own parameter that has a value to write.
    void addParameterXMLElements(jovTools::jovXMLElement *parent);

    static bool linkParameters(jovTools::jovValue *first, jovTools::jovValue *second,
                               std::vector<jovTools::jovString> *errors);
    // Hands links collected in a private list to the model: every pending link
    // of the model with the same name takes their parameters.
    void addTempParameterLinksToModel(std::vector<TempLinkedParamValue> &links,
                                      std::vector<jovTools::jovString> *errors);
    // The same merge into any list of pending links.
    static void mergeTempParameterLinks(std::vector<TempLinkedParamValue> &into,
                                        const std::vector<TempLinkedParamValue> &links,
                                        std::vector<jovTools::jovString> *errors);

    // After the model file is read: names become the model's objects; one
    // message per name that cannot be found. Sub-owners follow.
    void setPtrParameterValues(std::vector<jovTools::jovString> *errors);

    // Called before the model deletes the object: values holding it are set
    // without it (broadcast), defaults let go of it. Sub-owners follow.
    virtual void removeSite(ModelSite *site);
    virtual void removeSpecies(Species *species);
    virtual void removeSpeciesTrait(Species *species, Trait *trait);
    virtual void removeSiteTrait(ModelSite *site, Trait *trait);
    // Called on every model reset; nothing here.
    virtual void reset();

    // Leaves the model's registry while the model is alive.
    void unregsiterFromModel();

private:
    // The own parameter of that name ignoring case (own names differ in more
    // than case, so there is at most one), or null.
    jovTools::jovValue *findOwn(const jovTools::jovString &name) const;
    jovTools::jovValue *findParameter(const jovTools::jovString &lowered,
                                      std::vector<const ParameterOwnerImp *> &visited) const;
    template <class Make>
    auto declare(const jovTools::jovString &name, Make make) -> decltype(make());
    template <class Visit>
    void forEachOwnReference(const Visit &visit);

    jovTools::jovString mOwnerName;
    std::vector<jovTools::jovValue *> mParameters;
    std::vector<ParameterOwnerImp *> mSubOwners;
    VisibleModel *mModel;
};

} // namespace ZylModel
