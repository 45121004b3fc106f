#pragma once
// Area searches: every individual of the searched species in a circle or a
// square around the reference position, in a fixed rectangle of the site, in
// a block of grid cells, or in a band along the path between two reference
// positions. Found keeps the order of the site's grid query, minus those the
// filters remove; the focal individual is never found.

#include "model/rule/InfoGetterClasses.h"

#include <cstdint>

namespace jovTools {
class jovRect;
}

namespace ZylModel {

struct GridCellEntries;

// The area of a single-species search: the site query into the getter's
// candidate list; false when the search stops with nothing found.
class AreaSingleSpecIndivGetter : public SingleSpecIndividualGetter
{
public:
    AreaSingleSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                              VisibleModel *model);
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

    // retrieveOneIndividual with the point (x, y) as the one reference position:
    // the same answer, found list, cache and draws. A kind searching a block
    // of one grid cell (and not overriding getAllIndividuals) walks the cell
    // here without a position list; otherwise, and whenever the one-pass walk
    // cannot answer, the search goes through getAllIndividuals.
    Individual *retrieveOneAround(SimulationSiteImp *site, float x, float y, Individual *focal)
    {
        return mCached ? mChosen : retrieveAroundWalked(site, x, y, focal);
    }
    // retrieveOneAround made in the caller (model/rule/AreaWalkAround.h):
    // the planned walk of a cell the grid finds at once runs in place,
    // anything else goes through retrieveAroundWalked.
    inline Individual *retrieveOneAroundHere(SimulationSiteImp *site, float x, float y, Individual *focal);

    // How many individuals the search finds around the focal individual's
    // position with it left out: foundIndividuals(site, {its position},
    // focal).size(), with the same found list, chosen individual and draw.
    // A block of several grid cells without filters (this base's own search,
    // the kind not overriding it) is walked by the site at once; anything
    // else goes through foundIndividuals. The focal individual is not null.
    //
    // While the count alone is allowed (allowCountOnly), such a block on a
    // site whose edges do not wrap is only counted: the same draw among
    // those found is taken (so every later draw is the one it would be),
    // but no list is made and nobody is chosen. The count is then held
    // until the next reset, and the getter is left uncached: any other
    // question makes the search afresh.
    int countAround(SimulationSiteImp *site, Individual *focal)
    {
        if (mCached)
            return int(mFound.size());
        if (mChosen == heldCountMark())
            return mHeldCount;
        return countAroundSearched(site, focal);
    }
    // countAround made in the caller (model/rule/BlockCountAround.h).
    inline int countAroundHere(SimulationSiteImp *site, Individual *focal);
    // Whether countAround walks the block of the getter's own search (the
    // kind is one whose search getAllIndividuals of this base makes).
    static AreaSingleSpecIndivGetter *blockCounter(InfoGetter *getter);
    // Allows countAround to answer with the count alone while the engine's
    // change count is generation. Called by the owner of the getter once it
    // has found that everything holding the getter at that count only asks
    // countAround (see Condition); a move of the count withdraws it. The
    // settings the count reads are taken now (they hold while the count
    // stands); a search the count alone cannot make is not allowed.
    void allowCountOnly(unsigned generation);

protected:
    virtual bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions,
                           const std::vector<Species *> &species, std::vector<Individual *> &candidates) = 0;

    // Set by a kind whose area is the block of grid cells this parameter
    // sizes around the first reference position: a block of one cell is
    // searched and filtered in one pass over the cell.
    IntParameter *mBlockCells = nullptr;

private:
    // countAround when nothing is cached: countAlone when allowed on a site
    // whose edges do not wrap, else countAroundByList.
    int countAroundSearched(SimulationSiteImp *site, Individual *focal);
    [[gnu::noinline]] int countAroundByList(SimulationSiteImp *site, Individual *focal);
    // countAround by the count alone, as allowed (see allowCountOnly).
    inline int countAlone(SimulationSiteImp &site, Individual *focal);
    // What mChosen holds while a count alone is held: never an individual
    // (the getter's own address), and cleared by every reset as a chosen
    // individual is.
    Individual *heldCountMark() { return reinterpret_cast<Individual *>(this); }
    // The one-cell search in one pass; false when it cannot answer (the
    // search through queryArea and the filter chain answers then).
    inline bool searchOneCell(SimulationSiteImp *site, float x, float y, Species *species,
                              std::vector<Individual *> &found, Individual *focal);
    // retrieveOneAround when nothing is cached.
    Individual *retrieveAroundWalked(SimulationSiteImp *site, float x, float y, Individual *focal);
    // retrieveOneAround through getAllIndividuals.
    Individual *retrieveAroundByList(SimulationSiteImp *site, float x, float y, Individual *focal);
    // retrieveOneAround by searchOneCell, or by the list when it cannot
    // answer: every case the short walk leaves.
    [[gnu::noinline]] Individual *retrieveAroundSearched(SimulationSiteImp *site, float x, float y,
                                                       Individual *focal);
    // The short walk of a cell of more than kAroundRoom entries, into
    // mFound as searchOneCell walks it.
    [[gnu::noinline]] void takeWideCell(IndividualImp *const *members, const uint16_t *kinds, size_t count,
                                        uint16_t kind, Individual *focal);
    // The short walk's found individuals into mFound.
    [[gnu::noinline]] void takeFound(Individual *const *individuals, size_t count);
    // Whether a state text held by neither mAroundPassing nor
    // mAroundFailing passes the state test of the plan; it is held then as
    // the one or the other.
    [[gnu::noinline]] bool judgeNewState(const jovTools::jovString &state);
    // The settings retrieveOneAround reads before walking the cell, read
    // again whenever the engine's change count moved: the species searched
    // when the walk of one cell may answer (a block of one cell, a species
    // chosen, no environment filter), else null; and whether the short walk
    // answers.
    void planAround();

    // What the short walk of retrieveOneAround does under the plan: nothing
    // (retrieveAroundSearched answers), find nobody (the filters let nobody
    // pass), take every member of the species, or those whose state is
    // one of the plan's states.
    enum class AroundWalk : unsigned char { None, Nobody, Plain, State };
    static constexpr size_t kAroundRoom = 16;
    // The members of a cell of at most kAroundRoom entries that the
    // planned walk (Plain or State) takes, into room, in the cell's order;
    // how many.
    inline size_t takeFromCell(const GridCellEntries &cell, AroundWalk walk, Individual *focal, Individual **room);
    // takeFromCell without a call: a member whose state is not at its
    // trait's hint, or is in a text neither held as passing nor as failing,
    // stops the walk with kAroundRoom + 1 (the cell is walked again by
    // takeFromCell then; nothing is held before).
    inline size_t takeHeldFromCell(const GridCellEntries &cell, AroundWalk walk, Individual *focal,
                                   Individual **room);
    // The end of the short walk (mFound empty): room's individuals found,
    // one chosen.
    inline void chooseAmongTaken(Individual *const *room, size_t taken);

    unsigned mAroundGeneration = 0;
    // The change count the count alone is allowed at (0: never).
    unsigned mCountOnlyAt = 0;
    Species *mAroundSpecies = nullptr;
    AroundWalk mAroundWalk = AroundWalk::None;
    // How many cells the counted block reaches beyond the centre cell (the
    // grid distance, at most 32767, less one), taken with mCountOnlyAt.
    int16_t mCountReach = 0;
    // The count held while mChosen is heldCountMark().
    int mHeldCount = 0;
    // The state test of AroundWalk::State.
    Trait *mAroundStateTrait = nullptr;
    const std::vector<jovTools::jovString> *mAroundStates = nullptr;
    // Under AroundWalk::State: a state text last found to pass the test
    // and one last found to fail it (forgotten with the plan).
    HeldStateText mAroundPassing;
    HeldStateText mAroundFailing;

    std::vector<Species *> mOneSpecies;
    // The reference position of retrieveOneAround when it asks the general
    // search, and the list pointing at it.
    jovTools::jovPosition mAroundPoint;
    ReferencePositions mAroundList;
};

// The same for a list of species; applyEnvironment says whether the
// environment filter runs (it does for the circle only).
class AreaMultiSpecIndivGetter : public MultiSpecIndividualGetter
{
public:
    AreaMultiSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                             VisibleModel *model, bool applyEnvironment);
    void getAllIndividuals(SimulationSiteImp *site, std::vector<Individual *> &found,
                           const ReferencePositions &positions, Individual *focal) override;

    // foundIndividuals(site, {(x, y)}, focal) of a getter that cellReader
    // gives: the same found list, chosen individual, draw and cache. The
    // search of one grid cell (a block of one cell, no environment filter)
    // reads the cell in place; any other search goes through
    // foundIndividuals. Defined in model/rule/AreaCellOccupants.h.
    inline const std::vector<Individual *> &foundInCellAt(SimulationSiteImp *site, float x, float y,
                                                         Individual *focal);
    // The same search without holding an answer, for a rule whose own
    // getter this is, where nothing else reads the answer: take(member)
    // for each individual foundInCellAt would find, in its order, and the
    // same draw among several. False, with nothing taken, when the cell is
    // not read in place or an answer is held; foundInCellAt answers then.
    // Defined in model/rule/AreaCellOccupants.h.
    template <class Take>
    inline bool takeInCellAt(SimulationSiteImp *site, float x, float y, Individual *focal, Take &&take);
    // The getter as a search of several species when its search is
    // getAllIndividuals of this base (its kind is the engine's block search
    // of several species); null otherwise.
    static AreaMultiSpecIndivGetter *cellReader(InfoGetter *getter);

protected:
    virtual bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions,
                           const std::vector<Species *> &species, std::vector<Individual *> &candidates) = 0;

    // Set by a kind whose area is the block of grid cells this parameter
    // sizes around the first reference position: a block of one cell is
    // read straight from the grid.
    IntParameter *mBlockCells = nullptr;

private:
    // getAllIndividuals beyond the one-cell read: the area query, the
    // environment filter, the focal individual left out.
    [[gnu::noinline]] void searchArea(SimulationSiteImp *site, std::vector<Individual *> &found,
                                      const ReferencePositions &positions, Individual *focal,
                                      const std::vector<Species *> &species);

    // The cell read of foundInCellAt and takeInCellAt: take(member) for
    // each member of the species in the cell of (x, y), focal left out, in
    // filing order; the count taken, or -1 (nothing taken) when the cell
    // is not read in place.
    template <class Take>
    inline long readCellAt(SimulationSiteImp *site, float x, float y, Individual *focal, Take &&take);
    // foundInCellAt through foundIndividuals.
    [[gnu::noinline]] const std::vector<Individual *> &foundAtListed(SimulationSiteImp *site, float x, float y,
                                                                    Individual *focal);

    bool mApplyEnvironment;
    std::vector<Individual *> mAreaCandidates;
    // The reference position of foundInCellAt when it asks foundIndividuals,
    // and the list pointing at it.
    jovTools::jovPosition mAtPoint;
    ReferencePositions mAtList;
};

// "Circular Individual Search (Single Species)": strictly closer than
// "Search distance".
class CircularSingleSpecIndivGetter : public AreaSingleSpecIndivGetter
{
public:
    CircularSingleSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                  VisibleModel *model);
    ~CircularSingleSpecIndivGetter() override;

protected:
    bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions, const std::vector<Species *> &species,
                   std::vector<Individual *> &candidates) override;

private:
    FloatParameter *mDistance = nullptr;
};

// "Circular Individual Search (Multiple Species)", with the environment
// filter.
class CircularMultiSpecIndivGetter : public AreaMultiSpecIndivGetter
{
public:
    CircularMultiSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                 VisibleModel *model);
    ~CircularMultiSpecIndivGetter() override;

protected:
    bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions, const std::vector<Species *> &species,
                   std::vector<Individual *> &candidates) override;

private:
    FloatParameter *mDistance = nullptr;
};

// The four corner values of the fixed rectangle, corners in either order.
struct FixedRectCorners
{
    void declare(ParameterOwnerImp &owner);
    void release();
    // The rectangle with its corners in order.
    jovTools::jovRect rect() const;

    FloatParameter *lowerLeftX = nullptr;
    FloatParameter *lowerLeftY = nullptr;
    FloatParameter *upperRightX = nullptr;
    FloatParameter *upperRightY = nullptr;
};

// "Fixed Rectangular Individual Search (Single Species)": inside the
// rectangle, edges included.
class FixedRectSingleSpecIndivGetter : public AreaSingleSpecIndivGetter
{
public:
    FixedRectSingleSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                   VisibleModel *model);
    ~FixedRectSingleSpecIndivGetter() override;

protected:
    bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions, const std::vector<Species *> &species,
                   std::vector<Individual *> &candidates) override;

private:
    FixedRectCorners mCorners;
};

// "Fixed Rectangular Individual Search (Multiple Species)".
class FixedRectMultiSpecIndivGetter : public AreaMultiSpecIndivGetter
{
public:
    FixedRectMultiSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                  VisibleModel *model);
    ~FixedRectMultiSpecIndivGetter() override;

protected:
    bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions, const std::vector<Species *> &species,
                   std::vector<Individual *> &candidates) override;

private:
    FixedRectCorners mCorners;
};

// "Floating Rectangular Individual Search 1 (Single Species)": the square
// of half-side "Search distance" around the reference position.
class FloatRectSingleSpecIndivGetter1 : public AreaSingleSpecIndivGetter
{
public:
    FloatRectSingleSpecIndivGetter1(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                    VisibleModel *model);
    ~FloatRectSingleSpecIndivGetter1() override;

protected:
    bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions, const std::vector<Species *> &species,
                   std::vector<Individual *> &candidates) override;

private:
    FloatParameter *mDistance = nullptr;
};

// "Floating Rectangular Individual Search 1 (Multiple Species)".
class FloatRectMultiSpecIndivGetter1 : public AreaMultiSpecIndivGetter
{
public:
    FloatRectMultiSpecIndivGetter1(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                   VisibleModel *model);
    ~FloatRectMultiSpecIndivGetter1() override;

protected:
    bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions, const std::vector<Species *> &species,
                   std::vector<Individual *> &candidates) override;

private:
    FloatParameter *mDistance = nullptr;
};

// "Floating Rectangular Individual Search 2 (Single Species)": the block of
// 2g - 1 by 2g - 1 grid cells around the reference cell ("Grid search
// distance" g), across edges as the site's edge rule says.
class FloatRectSingleSpecIndivGetter2 : public AreaSingleSpecIndivGetter
{
public:
    FloatRectSingleSpecIndivGetter2(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                    VisibleModel *model);
    ~FloatRectSingleSpecIndivGetter2() override;

protected:
    bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions, const std::vector<Species *> &species,
                   std::vector<Individual *> &candidates) override;

private:
    IntParameter *mGridDistance = nullptr;
};

// "Floating Rectangular Individual Search 2 (Multiple Species)".
class FloatRectMultiSpecIndivGetter2 : public AreaMultiSpecIndivGetter
{
public:
    FloatRectMultiSpecIndivGetter2(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                   VisibleModel *model);
    ~FloatRectMultiSpecIndivGetter2() override;

protected:
    bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions, const std::vector<Species *> &species,
                   std::vector<Individual *> &candidates) override;

private:
    IntParameter *mGridDistance = nullptr;
};

// "Trajectory Individual Search (Multiple Species)": strictly closer than
// "Search distance" to the segment between the first two reference
// positions.
class TrajectoryMultiSpecIndivGetter : public AreaMultiSpecIndivGetter
{
public:
    TrajectoryMultiSpecIndivGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                   VisibleModel *model);
    ~TrajectoryMultiSpecIndivGetter() override;

protected:
    bool queryArea(SimulationSiteImp *site, const ReferencePositions &positions, const std::vector<Species *> &species,
                   std::vector<Individual *> &candidates) override;

private:
    FloatParameter *mDistance = nullptr;
};

// Adds the area search kinds to InfoGetter::factory().
void registerAreaGetters();

} // namespace ZylModel
