/*
 * Finds the individuals of one or several species that lie in a circle, a rectangle, a block of
 * grid cells or a band along a path. Two base classes hold the search flow and call the virtual
 * queryArea, for which each concrete kind supplies its parameters and one site query. The
 * single-species base adds trait and environment filters, and shortcuts that read the grid
 * directly for blocks of cells. Its around searches leave their answer in the shared mFound and
 * mChosen, so a walk made here calls startHolding and clears both first. Settings read ahead are
 * stamped with the model's change count and used only while it stands.
 */
#include "model/rule/InfoGetterAreas.h"

#include "model/rule/AreaSearchAround.h"
#include "model/rule/AreaWalkAround.h"
#include "model/rule/BlockCountAround.h"
#include "model/rule/IndividualTest.h"
#include "model/rule/InfoGetterKind.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualGridCount.h"
#include "model/organism/IndividualGridSteps.h"
#include "model/organism/IndividualImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SiteCellSearch.h"

#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;

namespace {

// An empty list and a null first entry both come out as null, so callers need only one check.
const jovPosition *firstAreaReference(const ReferencePositions &positions)
{
    return positions.empty() ? nullptr : positions.front();
}

} // namespace

// ---- the two bases ----

AreaSingleSpecIndivGetter::AreaSingleSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                     VisibleModel *model)
    : SingleSpecIndividualGetter(name, nickname, model), mOneSpecies(1, nullptr), mAroundList(1, &mAroundPoint)
{
    trackAnswerHolding();
}

// Takes the first route that fits: the one-cell walk, the grid's own block walk, the area query
// straight into found, or the query into mCandidates followed by the filter chain. Each route
// appends to found, and without a species or a site nothing is added.
void AreaSingleSpecIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                  const ReferencePositions &positions, Individual *focal)
{
    Species *species = mSpecies->getSpecies();
    if (!species || !site)
        return;
    // mBlockCells is null for kinds whose area is not a block of cells. An environment parameter
    // can exist with no environment selected, so both the pointer and its value are tested.
    if (mBlockCells && mBlockCells->getInt() == 1 && !(mEnvironment && mEnvironment->getEnvironment())) {
        // A block of one cell: walked here, filtered in the same pass (with
        // an environment filter the chained search answers).
        const jovPosition *p = firstAreaReference(positions);
        if (!p)
            return;
        // A refusal falls through to the routes below, which append to the same list. That works
        // only because searchOneCell refuses before it has added anyone.
        if (searchOneCell(site, p->x, p->y, species, found, focal))
            return;
    }
    // The queries take a list of species, so this one-element member is refilled instead of a
    // vector being built for every search.
    mOneSpecies[0] = species;
    if (getNumTraitFilters() == 0 && !(mEnvironment && mEnvironment->getEnvironment())) {
        if (mBlockCells) {
            // A block of grid cells (the query of this kind): the grid
            // leaves the focal individual out as it walks.
            const jovPosition *p = firstAreaReference(positions);
            if (p)
                site->getSpeciesInGridRectExcept(*p, mBlockCells->getInt(), found, species, focal);
            // The block route ends here even without a reference position, with found unchanged,
            // just as when queryArea returns false.
            return;
        }
        // Nothing to filter: the area's individuals go straight to found.
        const size_t start = found.size();
        if (!queryArea(site, positions, mOneSpecies, found))
            return;
        // Only what this call appended is scanned; earlier entries belong to the caller. If found
        // held 3 entries and the query added 4, the focal individual is looked for at indexes 3 to
        // 6 only.
        if (focal)
            found.erase(std::remove(found.begin() + std::ptrdiff_t(start), found.end(), focal), found.end());
        return;
    }
    // queryArea appends, so candidates left from the previous search must go first. The list is a
    // member so that its storage is reused.
    mCandidates.clear();
    if (!queryArea(site, positions, mOneSpecies, mCandidates))
        return;
    // The area query keeps only individuals of the species.
    standardFilterChain(mCandidates, found, site, focal, species);
}

// The type is compared exactly, not with dynamic_cast, because a class derived from this kind
// could override the search and then must not be counted by the base's walk. The null test comes
// first because typeid of a dereferenced null pointer throws.
AreaSingleSpecIndivGetter *AreaSingleSpecIndivGetter::blockCounter(InfoGetter *getter)
{
    // The kinds of a block of grid cells that keep this base's search.
    if (getter && typeid(*getter) == typeid(FloatRectSingleSpecIndivGetter2))
        return static_cast<AreaSingleSpecIndivGetter *>(getter);
    return nullptr;
}

// Permission to count alone needs no explicit withdrawal: once the change count moves,
// mCountOnlyAt no longer matches and the list route answers. A null site also takes that route.
int AreaSingleSpecIndivGetter::countAroundSearched(SimulationSiteImp *site, Individual *focal)
{
    if (mCountOnlyAt == modelChangeGeneration() && site && site->getEdgeType() != WraparoundEdge) [[likely]]
        return countAlone(*site, focal);
    return countAroundByList(site, focal);
}

// Leaves a full answer in mFound and mChosen, not just a number, so later questions can be served
// from the held list. Filters, a block of at most one cell, or a missing site or species go
// through foundIndividuals instead.
int AreaSingleSpecIndivGetter::countAroundByList(SimulationSiteImp *site, Individual *focal)
{
    // Comparing the addresses of the type_info objects is a quick exact-type test. A mismatch
    // costs no more than a call, since the other branch gets the position through getPosition.
    if (&typeid(*focal) == &typeid(IndividualImp)) {
        // getPosition of the engine's own individual, read in place.
        const auto *own = static_cast<const IndividualImp *>(focal);
        mAroundPoint.x = own->positionX();
        mAroundPoint.y = own->positionY();
    } else {
        mAroundPoint = focal->getPosition();
    }
    Species *species = mSpecies->getSpecies();
    // A kind without a block parameter counts as 0 cells here, which sends it to foundIndividuals
    // in the test below.
    const int cells = mBlockCells ? mBlockCells->getInt() : 0;
    if (!site || !species || cells <= 1 || getNumTraitFilters() != 0 ||
        (mEnvironment && mEnvironment->getEnvironment()))
        return int(foundIndividuals(site, mAroundList, focal).size());
    // What ensureSearched does with getAllIndividuals' walk of the block.
    startHolding();
    // The grid walk appends and the size of this list is the result, so anything left in it would
    // be counted again.
    mFound.clear();
    mChosen = nullptr;
    if (site->getEdgeType() != WraparoundEdge) {
        // What the site's block search does when no edge wraps: the block
        // around the centre cell, which the grid cuts at the edges.
        int row = 0;
        int col = 0;
        // With 3 cells and the centre at row 10, column 4, the walk covers rows 8 to 12 and
        // columns 2 to 6, a block of 5 by 5. If no centre cell is found, mFound stays empty and
        // the count is 0.
        if (siteBlockCenter(*site, mAroundPoint, row, col))
            site->grid().getSpeciesInGridRectExcept(row - cells + 1, row + cells - 1, col - cells + 1, col + cells - 1,
                                                    mFound, species, focal);
    } else {
        site->getSpeciesInGridRectExcept(mAroundPoint, cells, mFound, species, focal);
    }
    // Needed although only the size is returned: it sets mChosen and takes the same draw as an
    // ordinary search. Without it the random draws that follow would shift.
    chooseAmongFound();
    return int(mFound.size());
}

// Returning early leaves mCountOnlyAt as it was, so a search that does not qualify gains no
// permission for this generation and countAround keeps building the list.
void AreaSingleSpecIndivGetter::allowCountOnly(unsigned generation)
{
    // The searches countAroundSearched walks itself: a block of several
    // cells of one species, without filters.
    Species *species = mSpecies->getSpecies();
    const int cells = mBlockCells ? mBlockCells->getInt() : 0;
    // The upper limit protects the narrowing below: 32768 cells give a reach of 32767, the largest
    // value an int16_t holds. One cell is excluded because the count covers only blocks of several
    // cells.
    if (!species || cells <= 1 || cells > 32768 || getNumTraitFilters() != 0 ||
        (mEnvironment && mEnvironment->getEnvironment()))
        return;
    // A grid distance of 3 gives a reach of 2: the centre cell and two more on each side, 5 cells
    // across.
    mCountReach = int16_t(cells - 1);
    mCountOnlyAt = generation;
}

// Starts from no species and AroundWalk::None, so every early return leaves a valid plan. None
// with a null species sends a search to the list route, while None with a species set still lets
// retrieveAroundSearched try searchOneCell.
void AreaSingleSpecIndivGetter::planAround()
{
    // The count is taken before the settings are read, so a change made in
    // between shows at the next search.
    mAroundGeneration = modelChangeGeneration();
    mAroundSpecies = nullptr;
    mAroundWalk = AroundWalk::None;
    mAroundStateTrait = nullptr;
    mAroundStates = nullptr;
    // The held texts were judged against the old plan's states. Kept under a new plan, they could
    // let the wrong individuals pass.
    mAroundPassing.release();
    mAroundFailing.release();
    if (!mBlockCells || mBlockCells->getInt() != 1 || (mEnvironment && mEnvironment->getEnvironment()))
        return;
    mAroundSpecies = mSpecies->getSpecies();
    if (!mAroundSpecies)
        return;
    // What searchOneCell makes of the filters, when that holds while the
    // count stands (the tests are kept) and is no test or one state test.
    if (getNumTraitFilters() == 0) {
        mAroundWalk = AroundWalk::Plain;
        return;
    }
    // A negative answer, or tests that are not kept, leaves the walk at None with mAroundSpecies
    // set, so the filters are worked out again at each search by searchOneCell.
    const int answer = keptEachTests(mAroundSpecies);
    if (!eachTestsKept() || answer < 0)
        return;
    if (answer == 0) {
        mAroundWalk = AroundWalk::Nobody;
    } else if (mEachCount == 0) {
        // Filters exist, but they leave nothing to test on the single individual, so every member
        // of the species is taken.
        mAroundWalk = AroundWalk::Plain;
    } else if (mEachCount == 1 && mEachTests[0].kind == IndividualTest::StateIn && mEachTests[0].states) {
        // Only a single state test has a short walk; any other kind of test, or several together,
        // stays at None. mAroundStates borrows the list of the kept test, so it must not be used
        // after the plan has gone stale.
        mAroundWalk = AroundWalk::State;
        mAroundStateTrait = mEachTests[0].trait;
        mAroundStates = mEachTests[0].states;
    }
}

// Refreshes the plan if needed, finds the cell, collects its members and chooses one of them.
// Whatever the plan or the cell lookup cannot serve goes to retrieveAroundSearched, before the
// held answer has been touched.
Individual *AreaSingleSpecIndivGetter::retrieveAroundWalked(SimulationSiteImp *site, float x, float y, Individual *focal)
{
    // The plan is renewed only when a search finds the change count moved, so changing a setting
    // costs nothing until the next search.
    if (mAroundGeneration != modelChangeGeneration())
        planAround();
    const AroundWalk walk = mAroundWalk;
    if (walk == AroundWalk::None || !site)
        return retrieveAroundSearched(site, x, y, focal);
    // searchOneCell under the plan, its members taken without a call. The
    // grid finds the cell of the point as its moves do: on the site's grid
    // (made with the site's bounds and cell size) that is the cell the
    // site's bounds give.
    GridCellEntries cell;
    // There are two chances to find the cell: the grid's own lookup by point, then the lookup
    // through the site's bounds. Only when both fail does the slower search take over.
    if (!site->grid().cellOfSpeciesAtPoint(x, y, mAroundSpecies, cell)) [[unlikely]] {
        GridCellEntries bySite;
        if (!gridCellOfSpeciesAt(*site, x, y, mAroundSpecies, bySite))
            return retrieveAroundSearched(site, x, y, focal);
        cell = bySite;
    }
    startHolding();
    mFound.clear();
    mChosen = nullptr;
    const size_t n = cell.count;
    // The local array below holds kAroundRoom, that is 16, members. A cell of 17 entries is
    // therefore written straight into mFound, even if few of them belong to the species.
    if (n > kAroundRoom) [[unlikely]] {
        // takeWideCell serves both Plain and State without being told which: it reads the kept
        // tests, of which there are none under Plain and one under State.
        if (walk != AroundWalk::Nobody)
            takeWideCell(cell.members, cell.kinds, n, cell.kind, focal);
        chooseAmongFound();
        return mChosen;
    }
    // Nobody can pass, so the cell is not read. The empty list still goes through
    // chooseAmongFound, as it does for any other search that finds no one.
    if (walk == AroundWalk::Nobody) {
        chooseAmongFound();
        return mChosen;
    }
    // At most 16 entries reach this point, so the array cannot overflow even if every one is
    // taken. chooseAmongTaken relies on mFound having been cleared above.
    Individual *room[kAroundRoom];
    chooseAmongTaken(room, takeFromCell(cell, walk, focal, room));
    return mChosen;
}

// Expects a current plan, because it takes the species from mAroundSpecies without checking the
// change count; retrieveAroundWalked has made sure of that. A null species means one-cell walking
// is ruled out, and the list route answers.
Individual *AreaSingleSpecIndivGetter::retrieveAroundSearched(SimulationSiteImp *site, float x, float y,
                                                              Individual *focal)
{
    if (site) {
        // What ensureSearched does, with the one-cell walk of
        // getAllIndividuals as the search.
        if (Species *species = mAroundSpecies) {
            startHolding();
            mFound.clear();
            mChosen = nullptr;
            if (searchOneCell(site, x, y, species, mFound, focal)) {
                chooseAmongFound();
                return mChosen;
            }
            // The walk found it cannot answer before it found anyone; the
            // general search starts afresh and meets the same.
        }
    }
    return retrieveAroundByList(site, x, y, focal);
}

// Appends in the order of the cell, which fixes who a later draw picks. mEachTests must be the
// tests kept under the current plan.
void AreaSingleSpecIndivGetter::takeWideCell(IndividualImp *const *members, const uint16_t *kinds, size_t count,
                                             uint16_t kind, Individual *focal)
{
    const int tests = mEachCount;
    for (size_t i = 0; i < count; ++i) {
        IndividualImp *member = members[i];
        // The two arrays run in parallel, so members of another kind are passed over without being
        // dereferenced. The filter tests come last, and only for those who could still be found.
        if (kinds[i] == kind && member != focal && (tests == 0 || passesTests(mEachTests, tests, member)))
            mFound.push_back(member);
    }
}

void AreaSingleSpecIndivGetter::takeFound(Individual *const *individuals, size_t count)
{
    mFound.insert(mFound.end(), individuals, individuals + count);
}

// Searches the plan's list of states once for a text not yet held, then remembers the verdict.
// Members sharing that state can then be judged without going through the list again. It may be
// called only under AroundWalk::State, where mAroundStates is not null.
bool AreaSingleSpecIndivGetter::judgeNewState(const jovString &state)
{
    if (stateIsOneOf(*mAroundStates, state)) {
        mAroundPassing.hold(state);
        return true;
    }
    mAroundFailing.hold(state);
    return false;
}

Individual *AreaSingleSpecIndivGetter::retrieveAroundByList(SimulationSiteImp *site, float x, float y,
                                                            Individual *focal)
{
    // mAroundList was built pointing at this member, so storing the coordinates is all it takes to
    // set the one reference position.
    mAroundPoint.x = x;
    mAroundPoint.y = y;
    return retrieveOneIndividual(site, mAroundList, focal);
}

AreaMultiSpecIndivGetter::AreaMultiSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                   VisibleModel *model, bool applyEnvironment)
    : MultiSpecIndividualGetter(name, nickname, model), mApplyEnvironment(applyEnvironment), mAtList(1, &mAtPoint)
{
    trackAnswerHolding();
}

// The exact type is required, as in blockCounter: a derived class with its own search gets null,
// and the caller must then use the general interface.
AreaMultiSpecIndivGetter *AreaMultiSpecIndivGetter::cellReader(InfoGetter *getter)
{
    return getter && typeid(*getter) == typeid(FloatRectMultiSpecIndivGetter2)
               ? static_cast<FloatRectMultiSpecIndivGetter2 *>(getter)
               : nullptr;
}

const std::vector<Individual *> &AreaMultiSpecIndivGetter::foundAtListed(SimulationSiteImp *site, float x, float y,
                                                                         Individual *focal)
{
    // mAtList already points at mAtPoint, so the list itself needs no change. The reference
    // returned is to a held list, not to a copy made for the caller.
    mAtPoint.x = x;
    mAtPoint.y = y;
    return foundIndividuals(site, mAtList, focal);
}

// Only a block of exactly one cell without the environment filter is read directly; a larger block
// goes through searchArea. Nothing is added when the species list is empty or the site is null.
void AreaMultiSpecIndivGetter::getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                                                 const ReferencePositions &positions, Individual *focal)
{
    const std::vector<Species *> &species = mSpeciesList->getSpeciesList();
    if (species.empty() || !site)
        return;
    if (mBlockCells && !mApplyEnvironment && mBlockCells->getInt() == 1) {
        // The reference point's cell (the query of this kind), the focal
        // individual left out as the cell is read.
        if (const jovPosition *p = firstAreaReference(positions))
            site->getSpeciesInCellExcept(*p, found, species, focal);
        return;
    }
    searchArea(site, found, positions, focal, species);
}

void AreaMultiSpecIndivGetter::searchArea(SimulationSiteImp *site, std::vector<Individual *> &found,
                                          const ReferencePositions &positions, Individual *focal,
                                          const std::vector<Species *> &species)
{
    // Marks where this call's results begin, so that removing the focal individual leaves the
    // caller's earlier entries alone.
    const size_t start = found.size();
    // With the environment filter the query needs a list of its own, since filterByEnvironment
    // reads one list and writes the survivors to another. Without it the query writes straight
    // into found.
    if (mApplyEnvironment) {
        mAreaCandidates.clear();
        if (!queryArea(site, positions, species, mAreaCandidates))
            return;
        filterByEnvironment(mAreaCandidates, found, site);
    } else if (!queryArea(site, positions, species, found)) {
        return;
    }
    // Done once after both branches, so the focal individual is left out whether or not the
    // environment filter ran.
    if (focal)
        found.erase(std::remove(found.begin() + std::ptrdiff_t(start), found.end(), focal), found.end());
}

// ---- circles ----

CircularSingleSpecIndivGetter::CircularSingleSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                             VisibleModel *model)
    : AreaSingleSpecIndivGetter(name, nickname, model)
{
    mDistance = addFloatParameter("Search distance", false, 0.0f, 0.0f, 0.0f);
}

// The getter owns the parameter that its constructor received from addFloatParameter, and deletes
// it here.
CircularSingleSpecIndivGetter::~CircularSingleSpecIndivGetter()
{
    delete mDistance;
}

namespace {

// Shared by the single and multiple species circles, so both stop under the same conditions. False
// tells the base to end the search with nothing found.
bool circleAreaQuery(FloatParameter *distance, SimulationSiteImp *site, const ReferencePositions &positions,
                     const std::vector<Species *> &species, std::vector<Individual *> &candidates)
{
    const float d = distance->getFloat();
    const jovPosition *p = firstAreaReference(positions);
    // Written as a negated comparison so that a NaN distance is refused along with 0 and negative
    // ones; d <= 0 would let NaN through.
    if (!(d > 0.0f) || !p)
        return false;
    site->getIndividualsInCircle(*p, d, candidates, species);
    return true;
}

} // namespace

bool CircularSingleSpecIndivGetter::queryArea(SimulationSiteImp *site, const ReferencePositions &positions,
                                              const std::vector<Species *> &species,
                                              std::vector<Individual *> &candidates)
{
    return circleAreaQuery(mDistance, site, positions, species, candidates);
}

CircularMultiSpecIndivGetter::CircularMultiSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                           VisibleModel *model)
    : AreaMultiSpecIndivGetter(name, nickname, model, true)
{
    mDistance = addFloatParameter("Search distance", false, 0.0f, 0.0f, 0.0f);
}

CircularMultiSpecIndivGetter::~CircularMultiSpecIndivGetter()
{
    delete mDistance;
}

bool CircularMultiSpecIndivGetter::queryArea(SimulationSiteImp *site, const ReferencePositions &positions,
                                             const std::vector<Species *> &species,
                                             std::vector<Individual *> &candidates)
{
    return circleAreaQuery(mDistance, site, positions, species, candidates);
}

// ---- fixed rectangles ----

void FixedRectCorners::declare(ParameterOwnerImp &owner)
{
    lowerLeftX = owner.addFloatParameter("Lower left x value", false, 0.0f, 0.0f, 0.0f);
    lowerLeftY = owner.addFloatParameter("Lower left y value", false, 0.0f, 0.0f, 0.0f);
    upperRightX = owner.addFloatParameter("Upper right x value", false, 0.0f, 0.0f, 0.0f);
    upperRightY = owner.addFloatParameter("Upper right y value", false, 0.0f, 0.0f, 0.0f);
}

// The struct has no destructor, so the getter holding it must call this exactly once, from its own
// destructor. The pointers are not reset, and rect must not be called afterwards.
void FixedRectCorners::release()
{
    delete lowerLeftX;
    delete lowerLeftY;
    delete upperRightX;
    delete upperRightY;
}

// jovRect takes both x values before both y values. Corners entered as (8, 1) and (2, 5) are
// passed as 8, 2, 1, 5.
jovRect FixedRectCorners::rect() const
{
    return jovRect(lowerLeftX->getFloat(), upperRightX->getFloat(), lowerLeftY->getFloat(), upperRightY->getFloat(),
                   true);
}

FixedRectSingleSpecIndivGetter::FixedRectSingleSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                               VisibleModel *model)
    : AreaSingleSpecIndivGetter(name, nickname, model)
{
    mCorners.declare(*this);
}

FixedRectSingleSpecIndivGetter::~FixedRectSingleSpecIndivGetter()
{
    mCorners.release();
}

// The reference positions are ignored, so this search works even with an empty list of them.
bool FixedRectSingleSpecIndivGetter::queryArea(SimulationSiteImp *site, const ReferencePositions &,
                                               const std::vector<Species *> &species,
                                               std::vector<Individual *> &candidates)
{
    const jovRect area = mCorners.rect();
    // A rectangle without extent, for instance with both x values at 4, ends the search before the
    // site is asked.
    if (!area.hasPositiveArea())
        return false;
    site->getIndividualsInRect(area, candidates, species);
    return true;
}

FixedRectMultiSpecIndivGetter::FixedRectMultiSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                             VisibleModel *model)
    : AreaMultiSpecIndivGetter(name, nickname, model, false)
{
    mCorners.declare(*this);
}

FixedRectMultiSpecIndivGetter::~FixedRectMultiSpecIndivGetter()
{
    mCorners.release();
}

bool FixedRectMultiSpecIndivGetter::queryArea(SimulationSiteImp *site, const ReferencePositions &,
                                              const std::vector<Species *> &species,
                                              std::vector<Individual *> &candidates)
{
    const jovRect area = mCorners.rect();
    if (!area.hasPositiveArea())
        return false;
    site->getIndividualsInRect(area, candidates, species);
    return true;
}

// ---- floating squares ----

namespace {

// Shared by both distance-based squares, with the same stops as the circle: a distance that is not
// above zero, or no reference position.
bool squareAreaQuery(FloatParameter *distance, SimulationSiteImp *site, const ReferencePositions &positions,
                     const std::vector<Species *> &species, std::vector<Individual *> &candidates)
{
    const float d = distance->getFloat();
    const jovPosition *p = firstAreaReference(positions);
    if (!(d > 0.0f) || !p)
        return false;
    // The distance is half the side. Around (10, 4) with a distance of 2.5, the square runs from
    // 7.5 to 12.5 in x and from 1.5 to 6.5 in y.
    site->getIndividualsInRect(jovRect(p->x - d, p->x + d, p->y - d, p->y + d), candidates, species);
    return true;
}

// Only a missing reference position stops this query; the number of cells is passed to the site as
// it stands, 0 included.
bool gridBlockAreaQuery(IntParameter *cells, SimulationSiteImp *site, const ReferencePositions &positions,
                        const std::vector<Species *> &species, std::vector<Individual *> &candidates)
{
    const jovPosition *p = firstAreaReference(positions);
    if (!p)
        return false;
    site->getIndividualsInGridRect(*p, cells->getInt(), candidates, species);
    return true;
}

} // namespace

FloatRectSingleSpecIndivGetter1::FloatRectSingleSpecIndivGetter1(const jovString &name, const jovString &nickname,
                                                                 VisibleModel *model)
    : AreaSingleSpecIndivGetter(name, nickname, model)
{
    mDistance = addFloatParameter("Search distance", false, 0.0f, 0.0f, 0.0f);
}

FloatRectSingleSpecIndivGetter1::~FloatRectSingleSpecIndivGetter1()
{
    delete mDistance;
}

bool FloatRectSingleSpecIndivGetter1::queryArea(SimulationSiteImp *site, const ReferencePositions &positions,
                                                const std::vector<Species *> &species,
                                                std::vector<Individual *> &candidates)
{
    return squareAreaQuery(mDistance, site, positions, species, candidates);
}

FloatRectMultiSpecIndivGetter1::FloatRectMultiSpecIndivGetter1(const jovString &name, const jovString &nickname,
                                                               VisibleModel *model)
    : AreaMultiSpecIndivGetter(name, nickname, model, false)
{
    mDistance = addFloatParameter("Search distance", false, 0.0f, 0.0f, 0.0f);
}

FloatRectMultiSpecIndivGetter1::~FloatRectMultiSpecIndivGetter1()
{
    delete mDistance;
}

bool FloatRectMultiSpecIndivGetter1::queryArea(SimulationSiteImp *site, const ReferencePositions &positions,
                                               const std::vector<Species *> &species,
                                               std::vector<Individual *> &candidates)
{
    return squareAreaQuery(mDistance, site, positions, species, candidates);
}

FloatRectSingleSpecIndivGetter2::FloatRectSingleSpecIndivGetter2(const jovString &name, const jovString &nickname,
                                                                 VisibleModel *model)
    : AreaSingleSpecIndivGetter(name, nickname, model)
{
    mGridDistance = addIntParameter("Grid search distance", true, 0, 32767, 0);
    // Sharing the pointer is what turns on the base's block shortcuts and lets planAround and
    // allowCountOnly work. The base only borrows it: the parameter is deleted once, through
    // mGridDistance.
    mBlockCells = mGridDistance;
}

FloatRectSingleSpecIndivGetter2::~FloatRectSingleSpecIndivGetter2()
{
    delete mGridDistance;
}

// Without filters the base walks the block on the grid itself, so this query serves mainly
// searches whose trait or environment filters need a candidate list.
bool FloatRectSingleSpecIndivGetter2::queryArea(SimulationSiteImp *site, const ReferencePositions &positions,
                                                const std::vector<Species *> &species,
                                                std::vector<Individual *> &candidates)
{
    return gridBlockAreaQuery(mGridDistance, site, positions, species, candidates);
}

FloatRectMultiSpecIndivGetter2::FloatRectMultiSpecIndivGetter2(const jovString &name, const jovString &nickname,
                                                               VisibleModel *model)
    : AreaMultiSpecIndivGetter(name, nickname, model, false)
{
    mGridDistance = addIntParameter("Grid search distance", true, 0, 32767, 0);
    // In the multiple species base this alias enables the direct read of a single cell; blocks of
    // any other size still arrive at queryArea.
    mBlockCells = mGridDistance;
}

FloatRectMultiSpecIndivGetter2::~FloatRectMultiSpecIndivGetter2()
{
    delete mGridDistance;
}

bool FloatRectMultiSpecIndivGetter2::queryArea(SimulationSiteImp *site, const ReferencePositions &positions,
                                               const std::vector<Species *> &species,
                                               std::vector<Individual *> &candidates)
{
    return gridBlockAreaQuery(mGridDistance, site, positions, species, candidates);
}

// ---- along a path ----

TrajectoryMultiSpecIndivGetter::TrajectoryMultiSpecIndivGetter(const jovString &name, const jovString &nickname,
                                                               VisibleModel *model)
    : AreaMultiSpecIndivGetter(name, nickname, model, false)
{
    mDistance = addFloatParameter("Search distance", false, 0.0f, 0.0f, 0.0f);
}

TrajectoryMultiSpecIndivGetter::~TrajectoryMultiSpecIndivGetter()
{
    delete mDistance;
}

bool TrajectoryMultiSpecIndivGetter::queryArea(SimulationSiteImp *site, const ReferencePositions &positions,
                                               const std::vector<Species *> &species,
                                               std::vector<Individual *> &candidates)
{
    const float d = mDistance->getFloat();
    // The size is checked before the entries are read, so a list with one position ends the search
    // instead of being read past its end. Positions after the second are ignored.
    if (!(d > 0.0f) || positions.size() < 2 || !positions[0] || !positions[1])
        return false;
    site->getIndividualsAlongTrajectory(*positions[0], *positions[1], d, candidates, species);
    return true;
}

// ---- kinds ----

void registerAreaGetters()
{
    addInfoGetterKind<CircularSingleSpecIndivGetter>("Circular Individual Search (Single Species)");
    addInfoGetterKind<CircularMultiSpecIndivGetter>("Circular Individual Search (Multiple Species)");
    addInfoGetterKind<FixedRectSingleSpecIndivGetter>("Fixed Rectangular Individual Search (Single Species)");
    addInfoGetterKind<FixedRectMultiSpecIndivGetter>("Fixed Rectangular Individual Search (Multiple Species)");
    // The two floating kinds differ in their measure: number 1 takes a distance in site
    // coordinates, number 2 a number of grid cells.
    addInfoGetterKind<FloatRectSingleSpecIndivGetter1>("Floating Rectangular Individual Search 1 (Single Species)");
    addInfoGetterKind<FloatRectMultiSpecIndivGetter1>("Floating Rectangular Individual Search 1 (Multiple Species)");
    addInfoGetterKind<FloatRectSingleSpecIndivGetter2>("Floating Rectangular Individual Search 2 (Single Species)");
    addInfoGetterKind<FloatRectMultiSpecIndivGetter2>("Floating Rectangular Individual Search 2 (Multiple Species)");
    addInfoGetterKind<TrajectoryMultiSpecIndivGetter>("Trajectory Individual Search (Multiple Species)");
}

} // namespace ZylModel
