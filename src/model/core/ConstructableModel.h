/*
 * Declares a layer of virtual operations over VisibleModel and adds no data members, so the state
 * behind these calls lives in the deriving class. None of the functions declared here is pure: a
 * class that leaves one out still builds, and the gap shows only when that function is called. A
 * false result is an implementer's quiet refusal, whereas an operation that is not provided raises
 * an exception, so a caller that tests only the bool does not cover both cases.
 */
#pragma once
// The model as loading and editing code sees it: settings, adding, renaming,
// reordering and removing sites, species, environments and model rules,
// on-demand events and setting an individual's traits. Operations a model does
// not provide throw "Illegal call of interface method".

#include "model/core/VisibleModel.h"

#include <vector>

namespace jovTools {
// A reference to jovRect is all this header uses, so the declaration is enough; code that builds
// the bounds for addSite has to include jovRect.h itself.
class jovRect;
}

namespace ZylModel {

class Individual;
class ModelRule;
class Sequence;
class SimulationSite;
class Trait;

class ConstructableModel : public VisibleModel
{
public:
    // Defined out of line in InterfaceImplementation.cpp, next to the default bodies.
    ~ConstructableModel() override;

    virtual bool loadModel(jovTools::jovXMLElement *element, const jovTools::jovString &path,
                           std::vector<jovTools::jovString> *errors);
    virtual bool loadModel(const jovTools::jovString &path, std::vector<jovTools::jovString> *errors);
    virtual bool getLastXMLLoadOk();
    // False and no change for the value 4.
    virtual bool setEdgeType(EdgeType type);
    virtual bool setIntegratorType(jovTools::IntegratorType type);
    virtual bool setSiteSimulationMode(SiteSimulationMode mode);
    virtual bool setResetMode(ResetMode mode);
    virtual bool setConstructingTree(bool constructing);
    virtual bool setTransplantToEmptySitesOnly(bool emptyOnly);
    virtual bool setModelNeedsReset(bool needed);
    virtual ModelRule *addModelRule(const jovTools::jovString &ruleName, int index, const jovTools::jovString &nickname);
    virtual bool changeModelRuleIndex(int from, int to);
    // The two overloads do not forward to each other. A class that overrides only one hides the
    // other for calls through its own type, and a call through this class still reaches the
    // throwing default.
    virtual void removeModelRule(const jovTools::jovString &ruleName);
    virtual void removeModelRule(int index);
    virtual jovTools::jovString getUniqueSiteName();
    virtual ModelSite *addSite(int index);
    // The bounds come by non-const reference, so a temporary rectangle does not bind: the caller
    // needs a named one.
    virtual ModelSite *addSite(const jovTools::jovString &name, jovTools::jovRect &bounds, bool cooler, int index);
    virtual bool changeSiteIndex(const jovTools::jovString &name, int to);
    virtual bool changeSiteIndex(int from, int to);
    virtual bool changeSiteName(const jovTools::jovString &oldName, const jovTools::jovString &newName);
    virtual bool removeSite(const jovTools::jovString &name, bool evenWithIndividuals);
    virtual bool setSelectedSite(const jovTools::jovString &name);
    virtual bool setSiteCanSimulate(const jovTools::jovString &name, bool canSimulate);
    virtual jovTools::jovString getUniqueSpeciesName();
    virtual Species *addSpecies(const jovTools::jovString &name, int index);
    virtual bool changeSpeciesIndex(const jovTools::jovString &name, int to);
    virtual bool changeSpeciesIndex(int from, int to);
    virtual bool changeSpeciesName(const jovTools::jovString &oldName, const jovTools::jovString &newName);
    virtual bool removeSpecies(const jovTools::jovString &name);
    virtual jovTools::jovString getUniqueEnvName();
    virtual bool changeEnvironmentIndex(const jovTools::jovString &name, int to);
    virtual bool changeEnvironmentIndex(int from, int to);
    virtual bool changeEnvironmentName(const jovTools::jovString &oldName, const jovTools::jovString &newName);
    virtual bool removeEnvironment(const jovTools::jovString &name);
    // A non-const reference again: the vector must be a named variable, and the signature lets an
    // implementer change it.
    virtual bool setSuccessionProbabilityVector(Species *species, std::vector<SpeciesProb> &probabilities);
    virtual bool doEvent(const jovTools::jovString &eventName, const jovTools::jovString &siteName,
                         const jovTools::jovString &speciesName, Individual *individual, bool flag);
    virtual void cleanUpAfterRemovingSpeciesTrait(Species *species, Trait *trait);
    virtual void cleanUpAfterRemovingSiteTrait(ModelSite *site, Trait *trait);
    virtual bool setIndivDiscreteTraitValue(SimulationSite *site, Individual *individual,
                                            const jovTools::jovString &traitName, const jovTools::jovString &value);
    virtual bool setIndivQuantTraitValue(SimulationSite *site, Individual *individual,
                                         const jovTools::jovString &traitName, float value);
    virtual bool setIndivSequence1(Individual *individual, Sequence *sequence, std::vector<char> &sequenceValue);
};

} // namespace ZylModel
