#pragma once
// The running state of one model site: its individuals in three synchronised
// indexes (the individual grid for space, the action array for the order of
// acting, one list per species), the dead pool that keeps individuals removed
// during a step valid until the next step begins, the site's own timestep and
// trait values, the environment layers with their change records, the edge
// rule and the random and directed positions.

#include "model/core/SimulationSite.h"
#include "model/organism/TraitValueOwnerImp.h"
#include "model/site/ActionArray.h"
#include "model/site/SiteEdges.h"

#include "jovTools/spatial/jovRect.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace jovTools {
class jovStreamable;
}

namespace ZylModel {

class DiscreteEnvironmentImp;
class DiscreteGridEnvLayer;
struct GridCellEntries;
class DiscreteObjectEnvLayer;
class GridEnvLayer;
class IndividualGrid;
class IndividualImp;
class ModelSiteImp;
class ObjectEnvLayer;
class QuantEnvironmentImp;
class QuantGridEnvLayer;
class SpeciesImp;

using ActionArray = ActionArrayOf<IndividualImp>;

class SimulationSiteImp : public SimulationSite, public TraitValueOwnerImp
{
public:
    SimulationSiteImp(ModelSiteImp *site, int rows, int cols, EdgeType edge, float cellSize);
    // Deletes every individual (through the dead pool) and every layer.
    ~SimulationSiteImp() override;

    SimulationSiteImp(const SimulationSiteImp &) = delete;
    SimulationSiteImp &operator=(const SimulationSiteImp &) = delete;

    // ---- trait values (forwarded to the value holder) ----
    TraitOwnerImp *getTraitOwner() override { return TraitValueOwnerImp::getTraitOwner(); }
    // Always 3 significant figures.
    jovTools::jovString getTraitValueAsString(const jovTools::jovString &traitName, int significantFigures) override;
    float getQuantTraitValue(Trait *trait) override { return TraitValueOwnerImp::getQuantTraitValue(trait); }
    float getQuantTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getQuantTraitValue(name);
    }
    jovTools::jovString getDiscreteTraitValue(Trait *trait) override
    {
        return TraitValueOwnerImp::getDiscreteTraitValue(trait);
    }
    jovTools::jovString getDiscreteTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getDiscreteTraitValue(name);
    }
    std::list<Individual *> getIndividualTraitValue(Trait *trait) override
    {
        return TraitValueOwnerImp::getIndividualTraitValue(trait);
    }
    std::list<Individual *> getIndividualTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getIndividualTraitValue(name);
    }
    jovTools::jovPosition getPositionTraitValue(Trait *trait) override
    {
        return TraitValueOwnerImp::getPositionTraitValue(trait);
    }
    jovTools::jovPosition getPositionTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getPositionTraitValue(name);
    }
    std::list<float> getQuantListTraitValue(Trait *trait) override
    {
        return TraitValueOwnerImp::getQuantListTraitValue(trait);
    }
    std::list<float> getQuantListTraitValue(const jovTools::jovString &name) override
    {
        return TraitValueOwnerImp::getQuantListTraitValue(name);
    }
    bool setQuantTraitValue(const jovTools::jovString &name, float value) override
    {
        return TraitValueOwnerImp::setQuantTraitValue(name, value);
    }
    bool setDiscreteTraitValue(const jovTools::jovString &name, const jovTools::jovString &value) override
    {
        return TraitValueOwnerImp::setDiscreteTraitValue(name, value);
    }
    bool setQuantTraitValue(Trait *trait, float value) override
    {
        return TraitValueOwnerImp::setQuantTraitValue(trait, value);
    }
    bool setDiscreteTraitValue(Trait *trait, const jovTools::jovString &value) override
    {
        return TraitValueOwnerImp::setDiscreteTraitValue(trait, value);
    }
    using TraitValueOwnerImp::initializeTraitValues;
    // Every site trait value initialised with no individual and no site.
    void initializeTraitValues() { TraitValueOwnerImp::initializeTraitValues(nullptr, nullptr); }

    // ---- identity and timestep ----
    jovTools::jovString getName() override { return mName; }
    bool setName(const jovTools::jovString &name);
    unsigned int getTimestep() override { return mTimestep; }
    void setTimestep(unsigned int timestep) { mTimestep = timestep; }
    void incrementTimestep() { ++mTimestep; }
    jovTools::jovRect getLandscapeBounds() override { return mBounds; }
    // The same bounds in place, for callers on the step's path.
    const jovTools::jovRect &landscapeBounds() const { return mBounds; }
    // The cell a block search centres on (the grid's rows and columns
    // given); false for a position a cell or more before the lower corner.
    // Defined in site/SiteCellSearch.h.
    inline bool gridSearchCell(const jovTools::jovPosition &position, int rows, int cols, int &row, int &col) const;
    float getLanscapeArea() const { return mBounds.getArea(); }
    ModelSite *getModelSite() override;
    ModelSiteImp *getModelSiteImp() const { return mModelSite; }

    // ---- species and individuals ----
    // False when the species has a list here already.
    bool addSpecies(Species *species);
    std::list<Individual *> *getIndividuals(Species *species) override;
    int getPopSize(Species *species);
    bool isEmpty() override;
    bool isEmpty(Species *species) override;
    void getAllIndividualsRandomOrder(std::list<Individual *> &out) override;
    // Shuffles the acting order; the number of entries to visit.
    uint64_t randomizeArray();
    // Null for a hole or beyond the entries.
    IndividualImp *getIndividualAtArrayIndex(uint64_t index) const { return mActionArray.getIndividual(index); }
    // The acting order itself, for the step's walk over it.
    const ActionArray &getActionArray() const { return mActionArray; }

    Individual *createIndividual(Species *species, jovTools::jovPosition &position, bool asGamete) override;
    Individual *createIndividual(Species *species, jovTools::jovPosition &position, GenderType gender,
                                 bool asGamete) override;
    // Files the individual in the grid at the position, the acting order and
    // its species' list. A position outside the grid is refused with
    // "Simulation error" and nothing is filed.
    void registerIndividual(IndividualImp *individual, const jovTools::jovPosition &position);
    // createIndividual(species, position, EitherGender, false) for a
    // position whose grid cell (row, column) grid().cellOf has just given:
    // an immigrant, made, set up and filed with its cell known.
    IndividualImp *createImmigrant(SpeciesImp *species, const jovTools::jovPosition &position, int row, int column);

    // The "no position" mark, (1e37, 1e37): what a place drawn past an
    // absorbing edge gives. The births below make nobody there, so every
    // reproduction and cloning rule, whichever way it drew its places, leaves
    // out offspring that left the site.
    static bool isNoPosition(float x, float y) { return x >= 1e37f || y >= 1e37f; }
    static bool isNoPosition(const jovTools::jovPosition &p) { return isNoPosition(p.x, p.y); }

    // Clones of the parent at the first count positions, in order (none at
    // a no-position mark); the clones made.
    std::vector<IndividualImp *> createClones(IndividualImp *parent, int count,
                                              const std::vector<jovTools::jovPosition> &positions, bool flag);
    // The same clones into made (cleared first), so a caller that keeps its
    // list makes no list per call.
    void createClones(IndividualImp *parent, int count, const std::vector<jovTools::jovPosition> &positions,
                      bool flag, std::vector<IndividualImp *> &made);
    // One clone of the parent filed at the position (x, y), as createClones
    // makes each (null for a null parent, a gamete or the no-position mark);
    // a failure leaves as thrown, with nothing filed and the clone gone.
    IndividualImp *createClone(IndividualImp *parent, float x, float y, bool flag);
    // Offspring of the two at the first count positions (none at a
    // no-position mark); the offspring made.
    std::vector<IndividualImp *> createOffspring(IndividualImp *first, IndividualImp *second, int count,
                                                 const std::vector<jovTools::jovPosition> &positions);
    std::vector<Individual *> crossIndividuals(Individual *first, Individual *second) override;
    std::vector<Individual *> crossIndividuals(Individual *first, Individual *second, int count) override;
    std::vector<Individual *> makeGametes(Individual *individual, int count) override;
    Individual *makeSpecificGamete(Individual *individual, std::map<Locus *, int> loci,
                                   std::map<Chromosome *, int> chromosomes) override;
    Individual *fuseGametes(Individual *first, Individual *second) override;
    bool recalculateIndivGeneticTrait(Individual *individual, Trait *trait) override;

    // Takes a live individual off the site, marks it dead and pools it.
    void deleteIndividual(Individual *individual) override;
    void deleteIndividual(IndividualImp *individual);
    // Off the grid, the acting order and its species' list; stays alive.
    void removeIndividualFromSite(IndividualImp *individual);
    void deleteAllIndividuals(Species *species) override;
    void deleteAllIndividuals();
    void deleteIndividualsInRect(const jovTools::jovRect &rect, Species *species, VisibleModel *model) override;
    // An individual marked dead without leaving the site (a rule that set
    // it dead itself): taken off the site and pooled. Nothing for the living.
    void discardDead(IndividualImp *individual);
    // Destroys the individuals removed since the last call.
    void clearDeadPool();
    size_t deadPoolSize() const { return mDeadPool.size(); }
    // Changes (process-wide) whenever a site frees individuals: a rule that
    // keeps pointers to individuals between calls trusts them only while this
    // is what it was when it took them.
    static uint64_t individualsFreedMark();

    // No edge rule is applied here.
    void moveIndividual(IndividualImp *individual, const jovTools::jovPosition &position);
    // False (and no move) for a position outside the bounds.
    bool relocateIndividual(Individual *individual, jovTools::jovPosition &position) override;
    void enableImmigration(Species *species, bool enable) override;

    // ---- spatial queries (appending individuals of the listed species) ----
    void getIndividualsInRect(const jovTools::jovRect &rect, std::vector<Individual *> &found,
                              const std::vector<Species *> &species);
    void getIndividualsInCircle(const jovTools::jovPosition &center, float radius, std::vector<Individual *> &found,
                                const std::vector<Species *> &species);
    void getIndividualsAlongTrajectory(const jovTools::jovPosition &from, const jovTools::jovPosition &to,
                                       float width, std::vector<Individual *> &found,
                                       const std::vector<Species *> &species);
    void getIndividualsOnGridSquare(const jovTools::jovPosition &position, std::vector<Individual *> &found,
                                    const std::vector<Species *> &species);
    // The (2n - 1) x (2n - 1) cells around the position's cell; a block
    // across a wrapping edge is gathered from both sides, each cell once.
    void getIndividualsInGridRect(const jovTools::jovPosition &position, int n, std::vector<Individual *> &found,
                                  const std::vector<Species *> &species);
    // The same block for one species with every entry of skip left out,
    // the others in the same order.
    void getSpeciesInGridRectExcept(const jovTools::jovPosition &position, int n, std::vector<Individual *> &found,
                                    Species *species, const Individual *skip);
    // getIndividualsInGridRect(position, 1, ...) with every entry of skip
    // left out, the others in the same order.
    void getSpeciesInCellExcept(const jovTools::jovPosition &position, std::vector<Individual *> &found,
                                const std::vector<Species *> &species, const Individual *skip);
    // The entries of the position's cell for a search of one species, as
    // IndividualGrid::cellOfSpecies gives them (none for a position a cell
    // or more before the lower corner): the cell getIndividualsInGridRect
    // searches for n = 1. False when the grid cannot answer so. Defined in
    // site/SiteCellSearch.h.
    inline bool gridCellOfSpecies(const jovTools::jovPosition &position, Species *species,
                                  GridCellEntries &entries);

    // ---- edges and positions ----
    void setEdgeType(EdgeType type) { mEdges.setEdgeType(type); }
    EdgeType getEdgeType() const { return mEdges.getEdgeType(); }
    bool handleEdge(jovTools::jovPosition &position) const { return mEdges.handleEdge(position); }
    // The same for a point given by its coordinates.
    bool handleEdgePoint(float &x, float &y) const { return mEdges.handlePoint(x, y); }
    // The edge rule, which holds the site's bounds.
    const SiteEdges &edges() const { return mEdges; }
    void handleEdgeRow(int &row) const;
    void handleEdgeCol(int &col) const;
    void getRandomPosition(jovTools::jovPosition &position) const;
    void getRandomPositions(std::vector<jovTools::jovPosition> &positions, int count) const;
    // (1e37, 1e37) when an absorbing edge was crossed.
    jovTools::jovPosition getRandomPositionAround(const jovTools::jovPosition &center, float distance) const;
    jovTools::jovPosition getRandomPositionAround(const jovTools::jovPosition &center, float first,
                                                  float second) const;
    // The first of these for a point given by its coordinates, which it
    // replaces with the step's end; false when that is (1e37, 1e37).
    // Defined in site/SiteSteps.h.
    inline bool randomPointAround(float &x, float &y, float distance) const;
    // The offset of such a step (one draw), the edge not yet applied:
    // randomPointAround adds it to the point. Defined in site/SiteSteps.h.
    inline void randomStepOffset(float distance, float &dx, float &dy) const;
    jovTools::jovPosition getDirectionalPositionToward(const jovTools::jovPosition &from,
                                                       const jovTools::jovPosition &target, float distance) const;
    jovTools::jovPosition getDirectionalPositionAway(const jovTools::jovPosition &from,
                                                     const jovTools::jovPosition &other, float distance) const;

    // ---- environment layers ----
    bool createGridEnvironmentLayer(Environment *environment, float cellSize, int rows, int cols);
    bool createObjectEnvironmentLayer(Environment *environment);
    // Throws "Error implementing environment" when there is none.
    GridEnvLayer *getGridEnvLayer(Environment *environment);
    ObjectEnvLayer *getObjEnvLayer(Environment *environment);
    // The object layer holding this very object (by address), or null.
    ObjectEnvLayer *getObjEnvLayerHolding(const SpatialObject *object) const;
    GridSpatialInfo getEnvironmentGridSpatialInfo(Environment *environment) override;
    jovTools::jovString getDiscreteEnvironmentValueAtPoint(DiscreteEnvironment *environment, float x,
                                                           float y) override;
    jovTools::jovString getDiscreteEnvironmentValueAtRowCol(DiscreteEnvironment *environment, int row,
                                                            int column) override;
    float getDiscreteEnvironmentArea(DiscreteEnvironment *environment, const jovTools::jovString &state) override;
    void getExtentOfContiguousArea(DiscreteEnvironment *environment, float x, float y, float &width, float &height,
                                   jovTools::jovString &state) override;
    float getLengthOfEdge(DiscreteEnvironment *environment, float x, float y, jovTools::jovPosition &end1,
                          jovTools::jovPosition &end2) override;
    std::vector<SpatialObject *> getEnvSpatialObjects(Environment *environment) override;
    SpatialObject *getEnvSpatialObject(Environment *environment, const jovTools::jovString &id) override;

    void populateEnvGrid(DiscreteEnvironment *environment, short state, bool alsoInitial);
    void setEnvValueAtRowCol(DiscreteEnvironment *environment, int row, int col, short state, bool alsoInitial);
    void setEnvValueAtPoint(DiscreteEnvironment *environment, float x, float y, short state, bool alsoInitial);
    void setEnvValueForRect(DiscreteEnvironment *environment, const jovTools::jovRect &rect, short state,
                            bool alsoInitial);
    void setEnvValueForCircle(DiscreteEnvironment *environment, const jovTools::jovPosition &center, float radius,
                              short state, bool alsoInitial);
    void setInitialFromCurrentEnv(DiscreteEnvironment *environment);
    void setInitialFromCurrentEnv(QuantEnvironment *environment);
    void addEnvWall(DiscreteEnvironment *environment, const jovTools::jovString &id,
                    const jovTools::jovString &state, const jovTools::jovPosition &end1,
                    const jovTools::jovPosition &end2, float mass, bool moving, bool rotating,
                    const jovTools::jovRect &bounds);

    bool environmentHasChangedSinceLastStep(Environment *environment) override;
    unsigned int getTimestepOfLastEnvChange(Environment *environment) override;

    // ---- reset ----
    // No individuals, timestep 0, discrete grids back to their initial
    // states, object layers emptied, trait values initialised again.
    void reset();

    IndividualGrid &grid() { return *mGrid; }

    // ---- stored runs (SimulationSiteRunData.cpp) ----
    // Writes the site block: timestep, individuals by species, grids, object
    // layer names, trait values, end mark.
    void saveData(jovTools::jovStreamable *stream);
    // Reads a site block into this site; false on damage or on records that
    // do not fit the site (the stream is then not read on).
    bool loadData(jovTools::jovStreamable *stream, VisibleModel *model);
    // The individual loaded under the stored number, or null.
    IndividualImp *getLoadedIndividual(uint64_t number) const;
    // Ends a load: forgets the stored numbers.
    void finishedLoadingData();

private:
    IndividualImp *asImp(Individual *individual) const;
    DiscreteGridEnvLayer *discreteLayer(Environment *environment) const;
    void recordChange(Environment *environment) { mLastChange[environment] = mTimestep; }
    // The species list of this site that holds the individual, or null.
    std::list<Individual *> *listHolding(IndividualImp *individual);
    // removeIndividualFromSite without the checks around it.
    void takeOffSite(IndividualImp *individual);
    void pool(IndividualImp *individual);
    IndividualImp *newIndividual(SpeciesImp *species, bool asGamete);
    // A new individual of the species, owned by made and set up by the
    // species; the one to file ("Simulation error" when the set-up leaves
    // none).
    IndividualImp *setUpNewIndividual(SpeciesImp *species, GenderType gender, std::unique_ptr<IndividualImp> &made);
    // createClone for a parent known to be no gamete, of that species.
    IndividualImp *cloneOf(IndividualImp *parent, SpeciesImp *species, float x, float y, bool flag);
    // registerIndividual for a position given by its coordinates.
    void registerAt(IndividualImp *individual, float x, float y);
    // registerAt for an individual whose species is already known (one this
    // site has just made of that species).
    void fileAt(IndividualImp *individual, Species *species, float x, float y);
    // fileAt with the filing in the grid made by fileInGrid(grid): false
    // when the position has no cell there.
    template <class FileInGrid>
    void fileWith(IndividualImp *individual, Species *species, float x, float y, FileInGrid &&fileInGrid);

    ModelSiteImp *mModelSite;
    jovTools::jovString mName;
    unsigned int mTimestep = 0;
    jovTools::jovRect mBounds;
    std::unique_ptr<IndividualGrid> mGrid;
    SiteEdges mEdges;
    ActionArray mActionArray;
    // Entries are never erased while the site lives: the shortcuts below
    // keep pointers to their lists.
    std::map<Species *, std::list<Individual *>> mSpeciesLists;
    // The lists of the first few species taken off the site, found without
    // the table.
    struct ListShortcut
    {
        Species *species;
        std::list<Individual *> *list;
    };
    static constexpr unsigned kListShortcuts = 4;
    ListShortcut mListShortcuts[kListShortcuts] = {};
    unsigned mListShortcutCount = 0;
    // The lists of the two species last filed (births of two species often
    // take turns), found without the table.
    Species *mFiledSpecies[2] = {nullptr, nullptr};
    std::list<Individual *> *mFiledList[2] = {nullptr, nullptr};
    // Nodes of species lists whose individuals left the site, kept for the
    // next ones filed (each individual records its own place in its list).
    std::list<Individual *> mSpareNodes;
    std::map<Environment *, GridEnvLayer *> mGridLayers;
    std::map<Environment *, ObjectEnvLayer *> mObjectLayers;
    std::map<Environment *, unsigned int> mLastChange;
    std::vector<IndividualImp *> mDeadPool;
    std::map<uint64_t, IndividualImp *> mLoadedIndividuals;
};

} // namespace ZylModel
