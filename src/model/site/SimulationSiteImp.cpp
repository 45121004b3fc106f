/*
 * Runs one site's population: it makes individuals, files them, moves them, takes them off and
 * frees them, and it holds the site's environment layers and answers spatial queries. A living
 * individual is known to three indexes that must agree: its species' list, the spatial grid and
 * the acting order. Births end in fileWith and single removals in takeOffSite, which keep the
 * three in step. Removed individuals wait in a dead pool and stay readable until clearDeadPool
 * frees them. List nodes are recycled through a spare list, so births after deaths need no
 * allocation.
 */
#include "model/site/SimulationSiteImp.h"

#include "model/core/Prefetch.h"
#include "model/core/VisibleModel.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/KeptListNodes.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SiteCellSearch.h"
#include "model/site/SiteSteps.h"

#include <atomic>
#include <cmath>
#include <typeinfo>

namespace ZylModel {

namespace {

// Stands for "no position". The value is finite, so it compares equal to itself, and a position
// can be tested against it with a plain comparison.
const jovTools::jovPosition kNoPosition(1e37f, 1e37f);

// The species an individual is filed under: the engine's own individual
// answers it without a call.
inline Species *filingSpecies(IndividualImp *individual)
{
    // Only the exact type takes the short way; a derived individual such as a gamete goes through
    // the virtual call. The individual must not be null, since typeid on a null object throws.
    return &typeid(*individual) == &typeid(IndividualImp) ? individual->getSpeciesImp() : individual->getSpecies();
}

// Runs f, turning anything but the engine's own exception into "Simulation error".
template <class F>
auto guarded(F &&f) -> decltype(f())
{
    // The return type follows f, so the same wrapper serves steps that return nothing, a flag or a
    // vector.
    try {
        return f();
    } catch (const ZylModelException &) {
        // Rethrown as it is, so a more precise message from deeper down reaches the caller. This
        // handler has to stand before the catch-all, which would otherwise replace the message.
        throw;
    } catch (...) {
        throw ZylModelException("Simulation error");
    }
}

} // namespace

// The edge rule is built from mBounds, so the class must declare mBounds before mEdges: members
// are initialised in declaration order, whatever the order written here.
SimulationSiteImp::SimulationSiteImp(ModelSiteImp *site, int rows, int cols, EdgeType edge, float cellSize)
    : TraitValueOwnerImp(site), mModelSite(site), mName(site->getName()), mBounds(site->getLandscapeBounds()),
      mGrid(new IndividualGrid()), mEdges(mBounds, edge)
{
    // The grid starts at the lowest corner of the landscape, y before x because rows run along y.
    // Cell lookups in this class subtract the same corner.
    mGrid->resetGrid(mBounds.minPoint.y, mBounds.minPoint.x, rows, cols, cellSize);
}

SimulationSiteImp::~SimulationSiteImp()
{
    // The lists' nodes serve the next site (or are freed now, before the
    // individuals go, as the lists' clearing did).
    for (auto &entry : mSpeciesLists)
        mSpareNodes.splice(mSpareNodes.end(), entry.second);
    // Must come before deleteAllIndividuals, which clears mSpareNodes and would free the nodes
    // instead of passing them on.
    KeptListNodes::keep(mSpareNodes);
    // Finds the individuals through the acting order, so the lists emptied above lose nobody. It
    // only pools them; the memory goes in clearDeadPool at the end.
    deleteAllIndividuals();
    mSpeciesLists.clear();
    for (auto &entry : mGridLayers)
        delete entry.second;
    for (auto &entry : mObjectLayers)
        delete entry.second;
    mGridLayers.clear();
    mObjectLayers.clear();
    clearDeadPool();
}

jovTools::jovString SimulationSiteImp::getTraitValueAsString(const jovTools::jovString &traitName, int)
{
    // The caller's number of figures is ignored: a site's values are given with 3.
    return TraitValueOwnerImp::getTraitValueAsString(traitName, 3);
}

bool SimulationSiteImp::setName(const jovTools::jovString &name)
{
    // An empty name is refused and the old one kept. Only the site's own copy changes here;
    // whoever files sites by name has to refile this one.
    if (name.IsEmpty())
        return false;
    mName = name;
    return true;
}

ModelSite *SimulationSiteImp::getModelSite()
{
    return mModelSite;
}

IndividualImp *SimulationSiteImp::asImp(Individual *individual) const
{
    // Unchecked cast: every individual handed to a site must be an IndividualImp or derived from
    // it. Null stays null.
    return static_cast<IndividualImp *>(individual);
}

// ---- species and individuals -------------------------------------------------

bool SimulationSiteImp::addSpecies(Species *species)
{
    // False for null or for a species listed already, whose members stay. Calling this before the
    // first birth is not required, since fileWith makes a missing list itself.
    if (!species || mSpeciesLists.count(species))
        return false;
    mSpeciesLists.emplace(species, std::list<Individual *>());
    return true;
}

// Null means the species was never listed here, which differs from an empty list. The pointer
// leads to the live list, so births and deaths change it while a caller walks it.
std::list<Individual *> *SimulationSiteImp::getIndividuals(Species *species)
{
    const auto it = mSpeciesLists.find(species);
    return it == mSpeciesLists.end() ? nullptr : &it->second;
}

int SimulationSiteImp::getPopSize(Species *species)
{
    const auto it = mSpeciesLists.find(species);
    return it == mSpeciesLists.end() ? 0 : int(it->second.size());
}

bool SimulationSiteImp::isEmpty()
{
    // A listed species without members does not count, so a site whose individuals have all been
    // removed is empty although its lists remain.
    for (const auto &entry : mSpeciesLists)
        if (!entry.second.empty())
            return false;
    return true;
}

bool SimulationSiteImp::isEmpty(Species *species)
{
    return getPopSize(species) == 0;
}

void SimulationSiteImp::getAllIndividualsRandomOrder(std::list<Individual *> &out)
{
    out.clear();
    // Randomising acts on the site's own acting order, not on a copy, so calling this also changes
    // the order later index lookups see. Entries that answer null are left out of the result.
    const uint64_t count = mActionArray.randomize();
    for (uint64_t i = 0; i < count; ++i)
        if (IndividualImp *individual = mActionArray.getIndividual(i))
            out.push_back(individual);
}

uint64_t SimulationSiteImp::randomizeArray()
{
    return mActionArray.randomize();
}

// The caller owns the result until it is filed, which is why createIndividual puts it in a
// unique_ptr at once.
IndividualImp *SimulationSiteImp::newIndividual(SpeciesImp *species, bool asGamete)
{
    if (asGamete)
        return new Gamete(species);
    return new IndividualImp(species);
}

// The individual is owned by made from the first moment, so an exception during set-up deletes it.
// Set-up runs before filing: while the species works on it, no index of the site knows the
// individual.
__attribute__((always_inline)) inline IndividualImp *
SimulationSiteImp::setUpNewIndividual(SpeciesImp *species, GenderType gender, std::unique_ptr<IndividualImp> &made)
{
    made.reset(new IndividualImp(species));
    IndividualImp *individual = made.get();
    species->setupNewIndividual(individual, gender, this);
    if (!individual)
        throw ZylModelException("Simulation error");
    return individual;
}

Individual *SimulationSiteImp::createIndividual(Species *species, jovTools::jovPosition &position, bool asGamete)
{
    return createIndividual(species, position, GenderType(2), asGamete);
}

// Null species throws. In both branches a unique_ptr holds the individual until filing has
// succeeded, so a failed set-up or a position without a cell deletes it; release comes last
// because from then on the site is responsible for it.
Individual *SimulationSiteImp::createIndividual(Species *species, jovTools::jovPosition &position, GenderType gender,
                                                bool asGamete)
{
    auto *speciesImp = static_cast<SpeciesImp *>(species);
    if (!speciesImp)
        throw ZylModelException("Simulation error");
    if (asGamete) {
        std::unique_ptr<IndividualImp> made(newIndividual(speciesImp, true));
        IndividualImp *individual = made.get();
        speciesImp->setupNewGamete(individual, gender, this);
        registerIndividual(individual, position);
        return made.release();
    }
    // An individual (the usual case, every immigrant): made, set up and
    // filed without the calls between.
    std::unique_ptr<IndividualImp> made;
    registerAt(setUpNewIndividual(speciesImp, gender, made), position.x, position.y);
    return made.release();
}

// Files an individual made elsewhere, such as a gamete or zygote from the species. When it throws,
// the individual is not deleted here and stays with the caller.
void SimulationSiteImp::registerIndividual(IndividualImp *individual, const jovTools::jovPosition &position)
{
    if (!individual)
        throw ZylModelException("Simulation error");
    registerAt(individual, position.x, position.y);
}

// One out-of-line filing for every caller that has to ask the individual
// its species; births, which know it, take the filing in place.
__attribute__((noinline)) void SimulationSiteImp::registerAt(IndividualImp *individual, float x, float y)
{
    fileAt(individual, filingSpecies(individual), x, y);
}

// Files the individual in its species' list, the grid (by fileInGrid, which
// answers false for a position without a cell) and the acting order.
template <class FileInGrid>
__attribute__((always_inline)) inline void SimulationSiteImp::fileWith(IndividualImp *individual, Species *species,
                                                                       float x, float y, FileInGrid &&fileInGrid)
{
    // A position the grid has no cell for (one cell or more before its
    // origin) is refused before anything is filed, so no index holds an
    // individual the others lack.
    IndividualGrid &grid = *mGrid;
    // The two species filed last are tried before the table. The extra null test keeps a null
    // species from matching an unused slot, whose list pointer leads nowhere.
    std::list<Individual *> *list;
    if (species == mFiledSpecies[0] && species) {
        list = mFiledList[0];
    } else if (species == mFiledSpecies[1] && species) {
        list = mFiledList[1];
    } else {
        auto listIt = mSpeciesLists.find(species);
        if (listIt == mSpeciesLists.end()) {
            // Tested before the table entry is made, so a refused position does not leave behind
            // an empty list for a species new to the site.
            if (!grid.hasCell(jovTools::jovPosition(x, y)))
                throw ZylModelException("Simulation error");
            listIt = mSpeciesLists.emplace(species, std::list<Individual *>()).first;
        }
        // Table entries stay while the site lives, so their lists can be kept.
        list = &listIt->second;
        // The newest lookup goes to slot 0 and pushes the older one to slot 1. After A and then B
        // the slots hold B and A, so births alternating between the two need no lookup; a third
        // species C leaves C and B.
        mFiledSpecies[1] = mFiledSpecies[0];
        mFiledList[1] = mFiledList[0];
        mFiledSpecies[0] = species;
        mFiledList[0] = list;
    }
    // The species list's node is at hand before the individual is filed
    // anywhere, so the acting order never holds an individual the list
    // lacks (whether the acting order holds it is what tells this site
    // that the individual's list place is its own). A node left by an
    // earlier removal is reused, so a birth after a death allocates no list
    // node; nodes left by sites gone before are taken when none is spare.
    std::list<Individual *> &members = *list;
    if (mSpareNodes.empty() && !KeptListNodes::takeAll(mSpareNodes)) {
        // None left (a run's set-up files many in a row): the node is made
        // at the list's end and, should filing fail, goes to the spares,
        // leaving the list as it was.
        members.push_back(individual);
        // A list iterator stays valid while other nodes come and go and even when its node is
        // spliced to another list, so it can be kept as the individual's place.
        const auto place = std::prev(members.end());
        try {
            if (!fileInGrid(grid))
                throw ZylModelException("Simulation error");
            mActionArray.addIndividual(individual);
        } catch (...) {
            *place = nullptr;
            // Splicing cannot fail, so the list is restored even when the first failure was lack
            // of memory. The cleared node is as good as any other spare, since its value is
            // overwritten on reuse.
            mSpareNodes.splice(mSpareNodes.end(), members, place);
            throw;
        }
        // This place lets takeOffSite unlink the individual directly instead of searching the
        // whole list.
        individual->setSpeciesListPlace(place);
        return;
    }
    // Filing in the grid finds the cell once; a position without one
    // changes nothing there and is refused here.
    if (!fileInGrid(grid))
        throw ZylModelException("Simulation error");
    // The last step that can fail. The splice and assignments after it do not allocate, so once
    // the acting order holds the individual, the list gets it too.
    mActionArray.addIndividual(individual);
    // Takes the last spare, the one a removal left most recently.
    members.splice(members.end(), mSpareNodes, std::prev(mSpareNodes.end()));
    // A spare still carries the pointer of the individual it last belonged to, so the value must
    // be replaced before anyone walks the list.
    members.back() = individual;
    individual->setSpeciesListPlace(std::prev(members.end()));
}

// The caller names the species and vouches for it; nothing here checks it against the individual.
// The grid works out the cell from x and y and answers false when there is none.
__attribute__((always_inline)) inline void SimulationSiteImp::fileAt(IndividualImp *individual, Species *species,
                                                                     float x, float y)
{
    fileWith(individual, species, x, y, [individual, x, y](IndividualGrid &grid) {
        return grid.addIndividualAt(individual, x, y);
    });
}

// For callers that already know the cell, which spares the grid the search. Row and column must be
// the cell that position falls in, because later searches by position would otherwise look
// elsewhere.
IndividualImp *SimulationSiteImp::createImmigrant(SpeciesImp *species, const jovTools::jovPosition &position, int row,
                                                  int column)
{
    if (!species)
        throw ZylModelException("Simulation error");
    std::unique_ptr<IndividualImp> made;
    IndividualImp *individual = setUpNewIndividual(species, EitherGender, made);
    const float x = position.x;
    const float y = position.y;
    // The filing step always answers true, so a position is refused only where fileWith tests it
    // for a species without a list yet.
    fileWith(individual, filingSpecies(individual), x, y, [individual, row, column, x, y](IndividualGrid &grid) {
        grid.addIndividualInCell(individual, row, column, x, y);
        return true;
    });
    return made.release();
}

std::vector<IndividualImp *> SimulationSiteImp::createClones(IndividualImp *parent, int count,
                                                             const std::vector<jovTools::jovPosition> &positions,
                                                             bool flag)
{
    std::vector<IndividualImp *> made;
    createClones(parent, count, positions, flag, made);
    return made;
}

// The result is cleared first, so it is empty when nothing can be made. Positions are used in
// order and a "no position" is skipped without a replacement: count 5 with 3 positions, one of
// them "no position", gives 2 clones. If a later clone fails, the earlier ones stay filed and
// remain in made.
void SimulationSiteImp::createClones(IndividualImp *parent, int count,
                                     const std::vector<jovTools::jovPosition> &positions, bool flag,
                                     std::vector<IndividualImp *> &made)
{
    made.clear();
    if (count <= 0 || !parent || parent->isGamete())
        return;
    guarded([&] {
        auto *species = static_cast<SpeciesImp *>(parent->getSpecies());
        for (int j = 0; j < count && size_t(j) < positions.size(); ++j) {
            const jovTools::jovPosition &at = positions[size_t(j)];
            if (!isNoPosition(at))
                made.push_back(cloneOf(parent, species, at.x, at.y, flag));
        }
    });
}

// Null when there is no parent, no position or the parent is a gamete. Unlike createClones it is
// not guarded, so exceptions from copying or filing reach the caller unchanged.
IndividualImp *SimulationSiteImp::createClone(IndividualImp *parent, float x, float y, bool flag)
{
    if (!parent || isNoPosition(x, y))
        return nullptr;
    // The engine's own individual is no gamete and answers its species
    // without a call.
    if (&typeid(*parent) == &typeid(IndividualImp))
        return cloneOf(parent, parent->getSpeciesImp(), x, y, flag);
    if (parent->isGamete())
        return nullptr;
    return cloneOf(parent, static_cast<SpeciesImp *>(parent->getSpecies()), x, y, flag);
}

// Expects a parent that is present and no gamete; both callers have checked. The child belongs to
// the unique_ptr until it is filed, so a failed copy or a refused position deletes it.
inline IndividualImp *SimulationSiteImp::cloneOf(IndividualImp *parent, SpeciesImp *species, float x, float y,
                                                 bool flag)
{
    std::unique_ptr<IndividualImp> child(new IndividualImp(species));
    species->copyIndividual(parent, child.get(), true, flag, this);
    // The engine's own individual, made of this species just now.
    fileAt(child.get(), species, x, y);
    return child.release();
}

// The child is made by the first parent's species. A missing or gamete parent gives an empty
// result, and positions are used up as in createClones: one per child, with "no position" skipped,
// so fewer than count may be born.
std::vector<IndividualImp *> SimulationSiteImp::createOffspring(IndividualImp *first, IndividualImp *second,
                                                                int count,
                                                                const std::vector<jovTools::jovPosition> &positions)
{
    std::vector<IndividualImp *> made;
    if (count < 1 || !first || !second || first->isGamete() || second->isGamete())
        return made;
    return guarded([&] {
        auto *species = static_cast<SpeciesImp *>(first->getSpecies());
        for (int j = 0; j < count && size_t(j) < positions.size(); ++j) {
            if (isNoPosition(positions[size_t(j)]))
                continue;
            std::unique_ptr<IndividualImp> child(new IndividualImp(species));
            IndividualImp *target = child.get();
            // Genes and traits are set before filing, so queries on the site never meet a
            // half-made child.
            species->setupSexualOffspring(first, second, target, this);
            registerIndividual(target, positions[size_t(j)]);
            made.push_back(child.release());
        }
        return made;
    });
}

std::vector<Individual *> SimulationSiteImp::crossIndividuals(Individual *first, Individual *second)
{
    if (!first)
        return {};
    auto *species = static_cast<SpeciesImp *>(first->getSpecies());
    // The litter size comes from the species' limits. With 2 and 6 it is 2 plus a draw over a span
    // of 4; with limits that are negative or the wrong way round, such as 5 and 3, it stays at 10.
    const int low = species->getMinOffspring();
    const int high = species->getMaxOffspring();
    int count = 10;
    // This test also guards the cast: only when high is at least low can the difference be turned
    // into an unsigned number without wrapping round.
    if (!(high < low || low < 0 || high < 0))
        count = low + int(Draws::randomInt(unsigned(high - low)));
    return crossIndividuals(first, second, count);
}

std::vector<Individual *> SimulationSiteImp::crossIndividuals(Individual *first, Individual *second, int count)
{
    std::vector<jovTools::jovPosition> positions;
    // The positions are drawn before the parents are checked, so random numbers are used up even
    // when no offspring results. A count of 0 or less draws none and gives no offspring.
    getRandomPositions(positions, count);
    const std::vector<IndividualImp *> made = createOffspring(asImp(first), asImp(second), count, positions);
    return std::vector<Individual *>(made.begin(), made.end());
}

std::vector<Individual *> SimulationSiteImp::makeGametes(Individual *individual, int count)
{
    if (!individual)
        return {};
    auto *species = static_cast<SpeciesImp *>(individual->getSpecies());
    std::vector<Individual *> gametes = species->makeGametes(individual, count);
    // The species only makes the gametes; each is filed here at a random place anywhere on the
    // site, not near its parent.
    for (Individual *gamete : gametes) {
        jovTools::jovPosition p;
        getRandomPosition(p);
        registerIndividual(asImp(gamete), p);
    }
    return gametes;
}

Individual *SimulationSiteImp::makeSpecificGamete(Individual *individual, std::map<Locus *, int> loci,
                                                  std::map<Chromosome *, int> chromosomes)
{
    if (!individual)
        return nullptr;
    auto *species = static_cast<SpeciesImp *>(individual->getSpecies());
    Individual *gamete = species->makeSpecificGamete(individual, loci, chromosomes, false);
    // A null answer is passed on without drawing a position.
    if (gamete) {
        jovTools::jovPosition p;
        getRandomPosition(p);
        registerIndividual(asImp(gamete), p);
    }
    return gamete;
}

Individual *SimulationSiteImp::fuseGametes(Individual *first, Individual *second)
{
    if (!first || !second)
        return nullptr;
    auto *species = static_cast<SpeciesImp *>(first->getSpecies());
    IndividualImp *zygote = species->fuseGametes(first, second, false, this);
    // The zygote gets a random place on the site, whatever the positions of the two gametes. Null
    // is returned as it is.
    if (zygote) {
        jovTools::jovPosition p;
        getRandomPosition(p);
        registerIndividual(zygote, p);
    }
    return zygote;
}

bool SimulationSiteImp::recalculateIndivGeneticTrait(Individual *individual, Trait *trait)
{
    // True also covers the cases with nothing to work out: a missing individual or trait, or a
    // trait whose start value is not of type 2.
    if (!individual || !trait || trait->getInitType() != 2)
        return true;
    IndividualImp *imp = asImp(individual);
    imp->initializeTraitValue(trait, imp, this);
    if (!imp->isAlive()) {
        deleteIndividual(imp);
        return false;
    }
    return true;
}

// ---- removing ------------------------------------------------------------------

inline std::list<Individual *> *SimulationSiteImp::listHolding(IndividualImp *individual)
{
    // Listed here exactly while this site's acting order holds it.
    if (mActionArray.getIndividual(individual->getIndivArrayIndex()) != individual)
        return nullptr;
    // The few species that die on a site are found among the shortcuts; a
    // list, once made, stays in its table entry while the site lives.
    Species *species = individual->getSpeciesImp();
    // The slots fill in the order species are first looked up and are not replaced here. Once they
    // are full, further species go through the table each time.
    for (unsigned i = 0; i < mListShortcutCount; ++i) {
        if (mListShortcuts[i].species == species)
            return mListShortcuts[i].list;
    }
    const auto listIt = mSpeciesLists.find(species);
    if (listIt == mSpeciesLists.end())
        return nullptr;
    if (mListShortcutCount < kListShortcuts)
        mListShortcuts[mListShortcutCount++] = {species, &listIt->second};
    return &listIt->second;
}

namespace {

// Asks for the links of a species list node (the node's start: its value
// may lie on the next cache line).
inline void prefetchListNode(std::list<Individual *>::iterator place)
{
#if defined(__GLIBCXX__)
    // libstdc++ keeps the node pointer in its iterator, so the links can be asked for without
    // reading the node. A prefetch is only a hint: leaving it out costs time but changes no
    // result.
    prefetchLine(place._M_node);
#else
    // The standard interface gives only the address of the value, which lies in the same node.
    prefetchLine(&*place);
#endif
}

// Asks for the links of the nodes before and after the one at place, in
// the list holding it.
inline void prefetchListNeighbours(std::list<Individual *> &list, std::list<Individual *>::iterator place)
{
#if defined(__GLIBCXX__)
    (void)list;
    // No test for the ends is needed: the list is circular, so the first and last nodes have the
    // list's own header as neighbour.
    prefetchLine(place._M_node->_M_prev);
    prefetchLine(place._M_node->_M_next);
#else
    // Here the ends must be tested, because the end iterator must not be dereferenced.
    if (place != list.begin())
        prefetchLine(&*std::prev(place));
    if (std::next(place) != list.end())
        prefetchLine(&*std::next(place));
#endif
}

} // namespace

// Unlinks the individual from all three indexes but leaves its alive flag and memory alone; the
// callers decide about those. The list has to be found first, since listHolding relies on the
// acting order still holding the individual.
inline void SimulationSiteImp::takeOffSite(IndividualImp *individual)
{
    // The node of the species list and its two neighbours lie anywhere on
    // the heap: the node is fetched while the grid lets go, the neighbours
    // while the acting order does (whose entry listHolding has just read).
    std::list<Individual *> *members = listHolding(individual);
    if (members) {
        const auto place = individual->speciesListPlace();
        prefetchListNode(place);
        mGrid->removeIndividual(individual);
        prefetchListNeighbours(*members, place);
        mActionArray.removeIndividual(individual);
        // The node goes to the back of the spares, where filing takes them
        // from: the next individual filed takes the one just left, still in
        // the cache (and the spare it lands beside is the last one left).
        mSpareNodes.splice(mSpareNodes.end(), *members, place);
        return;
    }
    // This site does not list the individual, so its stored list place may belong to another
    // site's list. No node is touched; only the grid and the acting order are asked to let go.
    mGrid->removeIndividual(individual);
    mActionArray.removeIndividual(individual);
}

// Only queues the individual for clearDeadPool. Duplicates are not looked for, so an individual
// must be pooled once.
void SimulationSiteImp::pool(IndividualImp *individual)
{
    mDeadPool.push_back(individual);
}

void SimulationSiteImp::deleteIndividual(Individual *individual)
{
    deleteIndividual(asImp(individual));
}

// Makes a living individual dead. The alive flag turns a second call into a no-op, so it is pooled
// once. The pointer stays readable until clearDeadPool, which lets code still holding it in the
// same step ask isAlive.
void SimulationSiteImp::deleteIndividual(IndividualImp *individual)
{
    if (!individual || !individual->isAlive())
        return;
    guarded([&] {
        // Taking it off comes first: if that throws, the individual is neither marked dead nor
        // pooled.
        takeOffSite(individual);
        individual->setAlive(false);
        mDeadPool.push_back(individual);
    });
}

// For an individual whose alive flag was cleared elsewhere, which deleteIndividual would pass
// over. The flag cannot show whether it was pooled before, so call this once per individual.
void SimulationSiteImp::discardDead(IndividualImp *individual)
{
    if (!individual || individual->isAlive())
        return;
    removeIndividualFromSite(individual);
    pool(individual);
}

// The individual stays alive and is not pooled, so the caller holds it afterwards and can file it
// on another site.
void SimulationSiteImp::removeIndividualFromSite(IndividualImp *individual)
{
    if (!individual)
        return;
    guarded([&] { takeOffSite(individual); });
}

void SimulationSiteImp::deleteAllIndividuals(Species *species)
{
    if (!species)
        return;
    const auto listIt = mSpeciesLists.find(species);
    if (listIt == mSpeciesLists.end())
        return;
    std::list<Individual *> members;
    // The members move to a local list, so the walk does not depend on the table's list while
    // individuals are taken apart. The emptied list stays in its table entry, which keeps the
    // stored list pointers valid.
    members.swap(listIt->second);
    for (Individual *member : members) {
        IndividualImp *individual = asImp(member);
        mGrid->removeIndividual(individual);
        mActionArray.removeIndividual(individual);
        pool(individual);
        individual->setAlive(false);
    }
}

void SimulationSiteImp::deleteAllIndividuals()
{
    // The grid is emptied in one go instead of individual by individual, which is why each
    // position is set by hand further down.
    mGrid->clearAll();
    // Emptied but not erased: the filing and removal shortcuts point at these lists.
    for (auto &entry : mSpeciesLists)
        entry.second.clear();
    mSpareNodes.clear();
    const size_t entries = mActionArray.getEntryCount();
    // With the grid and lists empty, the acting order is the last record of who lived here, so the
    // individuals are collected before it is reset. Its entry count includes empty slots, hence
    // the null test.
    std::vector<IndividualImp *> members;
    members.reserve(entries);
    for (size_t i = 0; i < entries; ++i)
        if (IndividualImp *individual = mActionArray.getIndividual(i))
            members.push_back(individual);
    mActionArray.reset();
    for (IndividualImp *individual : members) {
        // Marks the individual as being nowhere, as its old coordinates no longer belong to a cell
        // that holds it.
        individual->setPosition(kNoPosition);
        pool(individual);
        individual->setAlive(false);
    }
}

void SimulationSiteImp::deleteIndividualsInRect(const jovTools::jovRect &rect, Species *species,
                                                VisibleModel *model)
{
    // A named species takes precedence; otherwise the model's species are used. With neither, the
    // filter goes to the grid empty.
    std::vector<Species *> filter;
    if (species)
        filter.push_back(species);
    else if (model)
        filter = model->getAllSpecies();
    // Collected first and deleted afterwards, because each deletion changes the grid cells the
    // search walks.
    std::vector<Individual *> found;
    mGrid->getIndividualsInRect(rect, found, filter);
    for (Individual *individual : found)
        deleteIndividual(individual);
}

namespace {
// One counter for all sites of the program, atomic so that sites on different threads can raise
// it.
std::atomic<uint64_t> sIndividualsFreedMark{0};
} // namespace

// Code that keeps pointers to individuals can compare two readings: a changed mark means some site
// has emptied a dead pool in between, and kept pointers may dangle. Relaxed order is enough for
// the number itself but does not order any other memory.
uint64_t SimulationSiteImp::individualsFreedMark()
{
    return sIndividualsFreedMark.load(std::memory_order_relaxed);
}

void SimulationSiteImp::clearDeadPool()
{
    // Returning here also leaves the freed mark as it was, so kept pointers are not distrusted for
    // nothing.
    if (mDeadPool.empty())
        return;
    // Taken out first: an individual told of a death while destroyed may
    // pool another one, which then waits for the next call.
    std::vector<IndividualImp *> dead;
    dead.swap(mDeadPool);
    // Raised once for each pool emptied, not for each individual.
    sIndividualsFreedMark.fetch_add(1, std::memory_order_relaxed);
    IndividualImp::deleteDead(dead.data(), dead.size());
    // The emptied pool keeps its room for the next step's dead.
    if (mDeadPool.empty()) {
        // Only done when nothing was pooled during the deletes. Swapping over a pool that had
        // gained entries would lose them.
        dead.clear();
        mDeadPool.swap(dead);
    }
}

// ---- moving ------------------------------------------------------------------

void SimulationSiteImp::moveIndividual(IndividualImp *individual, const jovTools::jovPosition &position)
{
    // Refused before the individual leaves its cell, so it stays filed.
    if (!individual)
        throw ZylModelException("Simulation error");
    // Only the grid changes: the species list and the acting order do not depend on position. The
    // site's bounds are not tested here, only whether the grid has a cell; relocateIndividual
    // tests the bounds first.
    if (!guarded([&] { return mGrid->moveIndividualIfPlaced(individual, position); }))
        throw ZylModelException("Simulation error");
}

bool SimulationSiteImp::relocateIndividual(Individual *individual, jovTools::jovPosition &position)
{
    if (!individual || !mBounds.contains(position))
        return false;
    // Callers of this method get false instead of an exception, whatever went wrong, and the
    // individual keeps its old cell when the grid refuses the new one.
    try {
        moveIndividual(asImp(individual), position);
    } catch (...) {
        return false;
    }
    return true;
}

void SimulationSiteImp::enableImmigration(Species *species, bool enable)
{
    // The setting lives on the species, not on this site, so it holds wherever that species is
    // used.
    if (species)
        species->setImmigrate(enable);
}

// ---- spatial queries -------------------------------------------------------------

void SimulationSiteImp::getIndividualsInRect(const jovTools::jovRect &rect, std::vector<Individual *> &found,
                                             const std::vector<Species *> &species)
{
    mGrid->getIndividualsInRect(rect, found, species);
}

void SimulationSiteImp::getIndividualsInCircle(const jovTools::jovPosition &center, float radius,
                                               std::vector<Individual *> &found,
                                               const std::vector<Species *> &species)
{
    mGrid->getIndividualsInCircle(center, radius, found, species);
}

void SimulationSiteImp::getIndividualsAlongTrajectory(const jovTools::jovPosition &from,
                                                      const jovTools::jovPosition &to, float width,
                                                      std::vector<Individual *> &found,
                                                      const std::vector<Species *> &species)
{
    mGrid->getIndividualsAlongTrajectory(from, to, width, found, species);
}

void SimulationSiteImp::getIndividualsOnGridSquare(const jovTools::jovPosition &position,
                                                   std::vector<Individual *> &found,
                                                   const std::vector<Species *> &species)
{
    const int rows = mGrid->getGridRowCount();
    const int cols = mGrid->getGridColCount();
    const float cell = mGrid->getGridCellSize();
    // The cap puts the far edge into the last row: with 5 rows of size 10 from 0, y 50 gives 5 and
    // becomes 4. It is applied before the conversion, so a huge coordinate cannot overflow the
    // int. The cast cuts towards zero: y -5 still counts as row 0, while y -10 gives -1 and is
    // refused below.
    const int row = int(std::min(float(rows - 1), (position.y - mBounds.minPoint.y) / cell));
    const int col = int(std::min(float(cols - 1), (position.x - mBounds.minPoint.x) / cell));
    if (row < 0 || col < 0)
        return;
    mGrid->getIndividualsInGridSquare(row, col, found, species);
}

namespace {

// Calls the walk for each part of the block of cells within n - 1 of (row,
// col) that the edge rule leaves: one part, or up to four when the block
// wraps around an edge.
template <typename Walk>
inline void forEachBlockPart(const SiteEdges &edges, int row, int col, int n, int rows, int cols, Walk &&walk)
{
    // A block that wraps round an edge falls into two ranges on that axis, so two per axis are
    // enough and a corner gives 2 times 2 parts.
    IndexRange rowRanges[2];
    IndexRange colRanges[2];
    // With row 0 and n 2 the block covers rows -1 to 1. On a wraparound site of 10 rows that means
    // row 9 and rows 0 to 1; with other edges the part outside is dropped.
    const int rowCount = edges.blockRanges(row - n + 1, row + n - 1, rows, rowRanges);
    const int colCount = edges.blockRanges(col - n + 1, col + n - 1, cols, colRanges);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c)
            walk(rowRanges[r], colRanges[c]);
}

} // namespace

// The number n counts the cell itself: 1 is the cell alone, 3 a block of 5 by 5. The parts of a
// wrapped block all add to the same vector, which is not cleared here.
void SimulationSiteImp::getIndividualsInGridRect(const jovTools::jovPosition &position, int n,
                                                 std::vector<Individual *> &found,
                                                 const std::vector<Species *> &species)
{
    if (n < 1)
        return;
    const int rows = mGrid->rowCount();
    const int cols = mGrid->columnCount();
    int row = 0;
    int col = 0;
    // A position that yields no cell to search from leaves found as it was.
    if (!gridSearchCell(position, rows, cols, row, col))
        return;
    if (n == 1) {
        // The reference cell alone, which every edge rule keeps as it is.
        mGrid->getIndividualsInGridRect(row, row, col, col, found, species);
        return;
    }
    forEachBlockPart(mEdges, row, col, n, rows, cols, [&](const IndexRange &r, const IndexRange &c) {
        mGrid->getIndividualsInGridRect(r.first, r.last, c.first, c.last, found, species);
    });
}

// Searches the same block as getIndividualsInGridRect, but for one species and without the
// individual named by skip, usually the one that is asking.
void SimulationSiteImp::getSpeciesInGridRectExcept(const jovTools::jovPosition &position, int n,
                                                   std::vector<Individual *> &found, Species *species,
                                                   const Individual *skip)
{
    if (n < 1)
        return;
    const int rows = mGrid->rowCount();
    const int cols = mGrid->columnCount();
    int row = 0;
    int col = 0;
    if (!gridSearchCell(position, rows, cols, row, col))
        return;
    // Without wraparound the block is always a single part, so the raw limits can go to the grid,
    // even negative ones such as -1 to 1 for row 0 and n 2.
    if (mEdges.getEdgeType() != WraparoundEdge) {
        // The block cut at the edges, which the grid does itself.
        mGrid->getSpeciesInGridRectExcept(row - n + 1, row + n - 1, col - n + 1, col + n - 1, found, species, skip);
        return;
    }
    forEachBlockPart(mEdges, row, col, n, rows, cols, [&](const IndexRange &r, const IndexRange &c) {
        mGrid->getSpeciesInGridRectExcept(r.first, r.last, c.first, c.last, found, species, skip);
    });
}

// Looks only at the position's own cell, so no edge rule is involved.
void SimulationSiteImp::getSpeciesInCellExcept(const jovTools::jovPosition &position, std::vector<Individual *> &found,
                                               const std::vector<Species *> &species, const Individual *skip)
{
    int row = 0;
    int col = 0;
    if (!gridSearchCell(position, mGrid->rowCount(), mGrid->columnCount(), row, col))
        return;
    mGrid->getSpeciesInCellExcept(row, col, found, species, skip);
}

// ---- edges and positions -------------------------------------------------------

void SimulationSiteImp::handleEdgeRow(int &row) const
{
    // The index is changed in place by the same rule that serves columns, here with the number of
    // rows.
    mEdges.handleEdgeIndex(row, mGrid->getGridRowCount());
}

void SimulationSiteImp::handleEdgeCol(int &col) const
{
    mEdges.handleEdgeIndex(col, mGrid->getGridColCount());
}

void SimulationSiteImp::getRandomPosition(jovTools::jovPosition &position) const
{
    // Two draws for each position, x before y. Swapping them would change every later result of a
    // run repeated with the same random sequence. With x from 10 to 30, a draw of 0.25 gives 15.
    position.x = mBounds.minPoint.x + Draws::random01() * (mBounds.maxPoint.x - mBounds.minPoint.x);
    position.y = mBounds.minPoint.y + Draws::random01() * (mBounds.maxPoint.y - mBounds.minPoint.y);
}

void SimulationSiteImp::getRandomPositions(std::vector<jovTools::jovPosition> &positions, int count) const
{
    // Cleared before the count is looked at, so a count of 0 or less leaves an empty vector and
    // not the old positions.
    positions.clear();
    if (count <= 0)
        return;
    positions.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        jovTools::jovPosition p;
        getRandomPosition(p);
        positions.push_back(p);
    }
}

jovTools::jovPosition SimulationSiteImp::getRandomPositionAround(const jovTools::jovPosition &center,
                                                                 float distance) const
{
    float x = center.x;
    float y = center.y;
    // The centre goes in and the drawn point comes out in the same two variables. A failed draw
    // comes back as "no position", which callers have to test for.
    randomPointAround(x, y, distance);
    return jovTools::jovPosition(x, y);
}

// The two distances may come in either order: 5 and 2 with a draw of 0.5 give 3.5. The draw is
// even over distance and not over area, so points lie denser towards the inner circle.
jovTools::jovPosition SimulationSiteImp::getRandomPositionAround(const jovTools::jovPosition &center, float first,
                                                                 float second) const
{
    const float angle = randomHeading(Draws::random01());
    float distance = first;
    // Equal distances need no second draw, so such a call uses one random number instead of two.
    if (first != second) {
        const float low = std::min(first, second);
        const float high = std::max(first, second);
        distance = low + Draws::random01() * (high - low);
    }
    float x = center.x + std::cos(angle) * distance;
    float y = center.y + std::sin(angle) * distance;
    // The edge rule may change x and y, for example by wrapping them. When it refuses the point,
    // the caller gets "no position", which the cloning and offspring methods skip.
    if (!mEdges.handlePoint(x, y))
        return kNoPosition;
    return jovTools::jovPosition(x, y);
}

jovTools::jovPosition SimulationSiteImp::getDirectionalPositionToward(const jovTools::jovPosition &from,
                                                                      const jovTools::jovPosition &target,
                                                                      float distance) const
{
    const float d2 = from.getSquareDistanceTo(target);
    // Within reach the target itself is returned, so a step never overshoots. This also catches
    // two equal points, whose distance of 0 would be divided by below. Comparing squares saves the
    // root in this case.
    if (d2 <= distance * distance)
        return target;
    const float d = std::sqrt(d2);
    // Moves the given distance along the straight line: from (0, 0) towards (6, 8) with distance
    // 5, d is 10 and the result is (3, 4). The point lies between the two, and no edge rule is
    // applied to it.
    return jovTools::jovPosition(from.x + (target.x - from.x) * distance / d,
                                 from.y + (target.y - from.y) * distance / d);
}

jovTools::jovPosition SimulationSiteImp::getDirectionalPositionAway(const jovTools::jovPosition &from,
                                                                    const jovTools::jovPosition &other,
                                                                    float distance) const
{
    jovTools::jovPosition result;
    const float d = from.getDistanceTo(other);
    // Points this close give no usable direction and a division by almost 0, so a random heading
    // is taken instead.
    if (d < 0.0001f) {
        result = getRandomPositionAround(from, distance);
        // A failed draw stays "no position" rather than being clamped onto
        // the far corner by the edge rule.
        if (result == kNoPosition)
            return result;
    } else {
        // The other point is mirrored through from: at (3, 4), moving 5 away from (0, 0), d is 5
        // and the result is (6, 8).
        result = jovTools::jovPosition(from.x + (from.x - other.x) * distance / d,
                                       from.y + (from.y - other.y) * distance / d);
    }
    // Moving away can lead off the site, so the edge rule is applied last and changes the result
    // in place.
    handleEdge(result);
    return result;
}

// ---- environment layers --------------------------------------------------------

bool SimulationSiteImp::createGridEnvironmentLayer(Environment *environment, float cellSize, int rows, int cols)
{
    // An environment gets at most one grid layer; a second request answers false and leaves the
    // existing layer alone.
    if (!environment || mGridLayers.count(environment))
        return false;
    const VariableType type = environment->getEnvVariableType();
    if (type == DiscreteVariable) {
        auto *discrete = static_cast<DiscreteEnvironmentImp *>(static_cast<DiscreteEnvironment *>(environment));
        // Filed before it is filled, because populateEnvGrid finds the layer through the table and
        // would otherwise do nothing.
        mGridLayers[environment] =
            new DiscreteGridEnvLayer(mBounds.minPoint.y, mBounds.minPoint.x, rows, cols, cellSize, discrete);
        populateEnvGrid(discrete, discrete->getReverseState(discrete->getDefaultState()), true);
    } else if (type == QuantitativeVariable) {
        auto *quant = static_cast<QuantEnvironmentImp *>(static_cast<QuantEnvironment *>(environment));
        auto *layer = new QuantGridEnvLayer(mBounds.minPoint.y, mBounds.minPoint.x, rows, cols, cellSize, quant);
        // Filled directly, so no change is recorded for it. The environment still counts as
        // changed, since environmentHasChangedSinceLastStep answers true when there is no record.
        layer->populateGrid(quant->getDefaultValue(), true);
        mGridLayers[environment] = layer;
    }
    return true;
}

bool SimulationSiteImp::createObjectEnvironmentLayer(Environment *environment)
{
    // Grid and object layers are kept in separate tables, so one environment can have both.
    if (!environment || mObjectLayers.count(environment))
        return false;
    const VariableType type = environment->getEnvVariableType();
    if (type == DiscreteVariable)
        mObjectLayers[environment] = new DiscreteObjectEnvLayer(
            static_cast<DiscreteEnvironmentImp *>(static_cast<DiscreteEnvironment *>(environment)));
    else if (type == QuantitativeVariable)
        mObjectLayers[environment] = new QuantObjectEnvLayer(
            static_cast<QuantEnvironmentImp *>(static_cast<QuantEnvironment *>(environment)));
    return true;
}

GridEnvLayer *SimulationSiteImp::getGridEnvLayer(Environment *environment)
{
    const auto it = mGridLayers.find(environment);
    // A missing grid layer is an error here, whereas getObjEnvLayer answers null and leaves the
    // decision to its caller.
    if (it == mGridLayers.end())
        throw ZylModelException("Error implementing environment");
    return it->second;
}

ObjectEnvLayer *SimulationSiteImp::getObjEnvLayer(Environment *environment)
{
    const auto it = mObjectLayers.find(environment);
    return it == mObjectLayers.end() ? nullptr : it->second;
}

ObjectEnvLayer *SimulationSiteImp::getObjEnvLayerHolding(const SpatialObject *object) const
{
    if (!object)
        return nullptr;
    // Asks the layers one after another and returns the first that holds the object.
    for (const auto &entry : mObjectLayers)
        if (entry.second && entry.second->holdsObject(object))
            return entry.second;
    return nullptr;
}

DiscreteGridEnvLayer *SimulationSiteImp::discreteLayer(Environment *environment) const
{
    const auto it = mGridLayers.find(environment);
    // The type test is what makes the cast below valid. It runs only for an environment found in
    // the table, and null is never filed there, so a null environment ends at the first half.
    if (it == mGridLayers.end() || environment->getEnvVariableType() != DiscreteVariable)
        return nullptr;
    return static_cast<DiscreteGridEnvLayer *>(it->second);
}

GridSpatialInfo SimulationSiteImp::getEnvironmentGridSpatialInfo(Environment *environment)
{
    GridSpatialInfo info;
    const auto it = mGridLayers.find(environment);
    // Without a grid layer the caller gets the structure as it is constructed by default.
    if (it == mGridLayers.end())
        return info;
    info.rows = it->second->getGridRowCount();
    info.columns = it->second->getGridColCount();
    info.cellSize = it->second->getGridCellSize();
    return info;
}

jovTools::jovString SimulationSiteImp::getDiscreteEnvironmentValueAtPoint(DiscreteEnvironment *environment, float x,
                                                                          float y)
{
    DiscreteGridEnvLayer *layer = discreteLayer(environment);
    // A missing or non-discrete layer gives the text "MODEL ERROR" as the value, while a point
    // outside the grid throws. Callers have to handle both.
    if (!layer)
        return "MODEL ERROR";
    const int row = layer->currentGrid().rowOf(y);
    const int col = layer->currentGrid().colOf(x);
    if (!layer->currentGrid().inside(row, col))
        throw ZylModelException("Error implementing environment");
    return layer->getStringValueAtRowCol(row, col);
}

jovTools::jovString SimulationSiteImp::getDiscreteEnvironmentValueAtRowCol(DiscreteEnvironment *environment, int row,
                                                                           int column)
{
    DiscreteGridEnvLayer *layer = discreteLayer(environment);
    if (!layer)
        return "MODEL ERROR";
    if (!layer->currentGrid().inside(row, column))
        throw ZylModelException("Error implementing environment");
    return layer->getStringValueAtRowCol(row, column);
}

float SimulationSiteImp::getDiscreteEnvironmentArea(DiscreteEnvironment *environment,
                                                    const jovTools::jovString &state)
{
    DiscreteGridEnvLayer *layer = discreteLayer(environment);
    // 1e37 marks a missing layer, so it can be told apart from a state that covers an area of 0.
    return layer ? layer->getAreaOfValue(state) : 1e37f;
}

void SimulationSiteImp::getExtentOfContiguousArea(DiscreteEnvironment *environment, float x, float y, float &width,
                                                  float &height, jovTools::jovString &state)
{
    DiscreteGridEnvLayer *layer = discreteLayer(environment);
    // Without a layer the extent is 0 by 0 and state keeps whatever the caller put in.
    if (!layer) {
        width = 0.0f;
        height = 0.0f;
        return;
    }
    const int row = layer->currentGrid().rowOf(y);
    const int col = layer->currentGrid().colOf(x);
    // Tested before anything is written, so the caller's variables are unchanged when this throws.
    if (!layer->currentGrid().inside(row, col))
        throw ZylModelException("Error implementing environment");
    layer->getExtentOfContiguousArea(x, y, width, height);
    state = layer->getStringValueAtRowCol(row, col);
}

float SimulationSiteImp::getLengthOfEdge(DiscreteEnvironment *environment, float x, float y,
                                         jovTools::jovPosition &end1, jovTools::jovPosition &end2)
{
    DiscreteGridEnvLayer *layer = discreteLayer(environment);
    // Without a layer the length is 0 and the two end points are left untouched.
    return layer ? layer->getLengthOfEdge(x, y, end1, end2) : 0.0f;
}

std::vector<SpatialObject *> SimulationSiteImp::getEnvSpatialObjects(Environment *environment)
{
    ObjectEnvLayer *layer = getObjEnvLayer(environment);
    return layer ? layer->getSpatialObjects() : std::vector<SpatialObject *>();
}

SpatialObject *SimulationSiteImp::getEnvSpatialObject(Environment *environment, const jovTools::jovString &id)
{
    ObjectEnvLayer *layer = getObjEnvLayer(environment);
    return layer ? layer->getSpatialObject(id) : nullptr;
}

// With alsoInitial set, the state also becomes the one that reset brings back. An environment
// without a discrete grid layer is ignored.
void SimulationSiteImp::populateEnvGrid(DiscreteEnvironment *environment, short state, bool alsoInitial)
{
    if (DiscreteGridEnvLayer *layer = discreteLayer(environment)) {
        layer->populateGrid(state, alsoInitial);
        recordChange(environment);
    }
}

void SimulationSiteImp::setEnvValueAtRowCol(DiscreteEnvironment *environment, int row, int col, short state,
                                            bool alsoInitial)
{
    if (DiscreteGridEnvLayer *layer = discreteLayer(environment)) {
        // Writing outside the grid is ignored, whereas the reading methods throw for it.
        if (layer->currentGrid().inside(row, col))
            layer->setValueAtRowCol(row, col, state, alsoInitial);
        recordChange(environment);
    }
}

void SimulationSiteImp::setEnvValueAtPoint(DiscreteEnvironment *environment, float x, float y, short state,
                                           bool alsoInitial)
{
    if (DiscreteGridEnvLayer *layer = discreteLayer(environment)) {
        // The point is turned into a cell only for this test; the layer gets the original
        // coordinates.
        if (layer->currentGrid().inside(layer->currentGrid().rowOf(y), layer->currentGrid().colOf(x)))
            layer->setValueAtPoint(x, y, state, alsoInitial);
        recordChange(environment);
    }
}

void SimulationSiteImp::setEnvValueForRect(DiscreteEnvironment *environment, const jovTools::jovRect &rect,
                                           short state, bool alsoInitial)
{
    if (DiscreteGridEnvLayer *layer = discreteLayer(environment)) {
        layer->setValueForRect(rect, state, alsoInitial);
        recordChange(environment);
    }
}

void SimulationSiteImp::setEnvValueForCircle(DiscreteEnvironment *environment, const jovTools::jovPosition &center,
                                             float radius, short state, bool alsoInitial)
{
    if (DiscreteGridEnvLayer *layer = discreteLayer(environment)) {
        layer->setValueForCircle(center, radius, state, alsoInitial);
        recordChange(environment);
    }
}

void SimulationSiteImp::setInitialFromCurrentEnv(DiscreteEnvironment *environment)
{
    // Makes the present states the ones reset brings back. No change is recorded, because the
    // current values stay the same.
    if (DiscreteGridEnvLayer *layer = discreteLayer(environment))
        layer->setInitialFromCurrent();
}

void SimulationSiteImp::setInitialFromCurrentEnv(QuantEnvironment *environment)
{
    const auto it = mGridLayers.find(environment);
    // The type is asked only after the layer is found, and it must be quantitative for the cast to
    // hold.
    if (it != mGridLayers.end() && environment->getEnvVariableType() == QuantitativeVariable)
        static_cast<QuantGridEnvLayer *>(it->second)->setInitialFromCurrent();
}

void SimulationSiteImp::addEnvWall(DiscreteEnvironment *environment, const jovTools::jovString &id,
                                   const jovTools::jovString &state, const jovTools::jovPosition &end1,
                                   const jovTools::jovPosition &end2, float mass, bool moving, bool rotating,
                                   const jovTools::jovRect &bounds)
{
    // The checked cast gives null both for a missing layer and for one that is not discrete, and
    // then nothing happens. A change is recorded only when the layer accepts the wall.
    auto *layer = dynamic_cast<DiscreteObjectEnvLayer *>(getObjEnvLayer(environment));
    // The layer takes the rotating flag first.
    if (layer && layer->addMovingLine(id, state, end1, end2, mass, rotating, moving, bounds))
        recordChange(environment);
}

bool SimulationSiteImp::environmentHasChangedSinceLastStep(Environment *environment)
{
    const auto it = mLastChange.find(environment);
    // An environment without a record counts as changed, so code that skips work for unchanged
    // environments still does it the first time.
    if (it == mLastChange.end())
        return true;
    // A change in this step or the one before counts: at timestep 7, records of 6 and 7 answer
    // true and 5 answers false.
    return it->second == mTimestep || it->second == mTimestep - 1;
}

unsigned int SimulationSiteImp::getTimestepOfLastEnvChange(Environment *environment)
{
    const auto it = mLastChange.find(environment);
    // 0 can mean either a change at timestep 0 or no record at all.
    return it == mLastChange.end() ? 0u : it->second;
}

// ---- reset ---------------------------------------------------------------------

void SimulationSiteImp::reset()
{
    try {
        // The individuals are only pooled here; their memory is freed by the next clearDeadPool.
        deleteAllIndividuals();
        mTimestep = 0;
        for (auto &entry : mGridLayers)
            if (entry.first->getEnvVariableType() == DiscreteVariable) {
                static_cast<DiscreteGridEnvLayer *>(entry.second)->resetToInitial();
                // Recorded as changed at timestep 0, which matches the timestep just set, so the
                // environment counts as changed in the first steps after a reset.
                mLastChange[entry.first] = 0;
            }
        for (auto &entry : mObjectLayers)
            entry.second->removeAllObjects();
        // Comes last, so the site's trait values are worked out on a site without individuals or
        // objects and with timestep 0.
        initializeTraitValues();
    } catch (...) {
        // Unlike guarded, this replaces the engine's own exceptions too, so a caller sees one
        // message for every failed reset. Steps done before the failure are not undone.
        throw ZylModelException("Error resetting model");
    }
}

} // namespace ZylModel
