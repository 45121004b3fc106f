/*
 * Declares what rules and views can ask of a running site and do to it: read its environments,
 * walk its individuals, and create, cross, move or delete them. Individuals, species and
 * environments are passed as raw pointers, while larger answers come back by value or through
 * reference arguments. The site is linked to its definition, a ModelSite, through getModelSite.
 */
#pragma once
// A running site: its individuals, timestep, environment values and objects
// and site trait values during a run. Operations an implementer does not
// provide throw "Illegal call of interface method".

#include "model/core/ModelTypes.h"
#include "model/core/TraitValueOwner.h"
#include "model/core/ZylModelGlobals.h"

#include <list>
#include <map>
#include <vector>

namespace jovTools {
// A forward declaration is enough to declare a by-value return; code that calls getLandscapeBounds
// needs the full type.
class jovRect;
}

namespace ZylModel {

class Chromosome;
class DiscreteEnvironment;
class Environment;
class Locus;
class ModelSite;
class QuantEnvironment;
class SpatialObject;
class Species;
class VisibleModel;

// The methods are virtual but not pure, so a subclass that leaves one out still compiles and the
// gap shows only when it is called. Overriding one overload, such as one isEmpty, hides the others
// in that subclass unless a using-declaration brings them back.
class SimulationSite : public TraitValueOwner
{
public:
    ~SimulationSite() override;

    // Quantitative site values are written with 3 significant figures.
    jovTools::jovString getTraitValueAsString(const jovTools::jovString &traitName, int significantFigures) override;

    virtual jovTools::jovString getName();
    // Unsigned, as ModelTimer::checkTimer expects, while the run's getGlobalTimestep is a signed
    // int; in a mixed comparison a negative value turns into a very large one.
    virtual unsigned int getTimestep();
    virtual jovTools::jovRect getLandscapeBounds();
    virtual ModelSite *getModelSite();
    virtual bool environmentHasChangedSinceLastStep(Environment *environment);
    virtual unsigned int getTimestepOfLastEnvChange(Environment *environment);
    // A default GridSpatialInfo holds zeros, so loops over its rows do nothing, but dividing by
    // cellSize needs a check first.
    virtual GridSpatialInfo getEnvironmentGridSpatialInfo(Environment *environment);
    virtual jovTools::jovString getDiscreteEnvironmentValueAtRowCol(DiscreteEnvironment *environment, int row,
                                                                   int column);
    virtual jovTools::jovString getDiscreteEnvironmentValueAtPoint(DiscreteEnvironment *environment, float x, float y);
    virtual float getDiscreteEnvironmentArea(DiscreteEnvironment *environment, const jovTools::jovString &state);
    // The two extents and the state come back through the last three arguments, which must be
    // variables of the caller.
    virtual void getExtentOfContiguousArea(DiscreteEnvironment *environment, float x, float y, float &extentA,
                                           float &extentB, jovTools::jovString &state);
    virtual float getLengthOfEdge(DiscreteEnvironment *environment, float x, float y, jovTools::jovPosition &end1,
                                  jovTools::jovPosition &end2);
    virtual float getQuantEnvironmentValueAtRowCol(QuantEnvironment *environment, int row, int column);
    virtual float getQuantEnvironmentValueAtPoint(QuantEnvironment *environment, float x, float y);
    virtual std::vector<SpatialObject *> getEnvSpatialObjects(Environment *environment);
    virtual SpatialObject *getEnvSpatialObject(Environment *environment, const jovTools::jovString &id);
    // The site's own list; null when the species has no list here.
    virtual std::list<Individual *> *getIndividuals(Species *species);
    virtual void getAllIndividualsRandomOrder(std::list<Individual *> &out);
    virtual bool isEmpty();
    virtual bool isEmpty(Species *species);
    // The position is a non-const reference, so a temporary cannot be passed and an implementation
    // may change the caller's value.
    virtual Individual *createIndividual(Species *species, jovTools::jovPosition &position, bool asGamete);
    virtual Individual *createIndividual(Species *species, jovTools::jovPosition &position, GenderType gender,
                                         bool asGamete);
    // When walking the list from getIndividuals, step the iterator on before this call, since
    // erasing a std::list element invalidates iterators to it.
    virtual void deleteIndividual(Individual *individual);
    virtual void deleteAllIndividuals(Species *species);
    virtual void deleteIndividualsInRect(const jovTools::jovRect &rect, Species *species, VisibleModel *model);
    virtual void enableImmigration(Species *species, bool enable);
    virtual bool relocateIndividual(Individual *individual, jovTools::jovPosition &position);
    virtual bool recalculateIndivGeneticTrait(Individual *individual, Trait *trait);
    virtual std::vector<Individual *> crossIndividuals(Individual *first, Individual *second);
    virtual std::vector<Individual *> crossIndividuals(Individual *first, Individual *second, int count);
    virtual std::vector<Individual *> makeGametes(Individual *individual, int count);
    // Both maps are passed by value, so changes to them stay inside the call. Their pointer keys
    // sort by address, an order that can differ between runs.
    virtual Individual *makeSpecificGamete(Individual *individual, std::map<Locus *, int> loci,
                                           std::map<Chromosome *, int> chromosomes);
    virtual Individual *fuseGametes(Individual *first, Individual *second);
    virtual bool setQuantTraitValue(const jovTools::jovString &traitName, float value);
    virtual bool setDiscreteTraitValue(const jovTools::jovString &traitName, const jovTools::jovString &value);
};

} // namespace ZylModel
