#pragma once
// The spatial index of a running site: a rectangle of rows x columns square
// cells over the site, each cell listing the individuals whose position falls
// in it, in the order they were filed. It files, removes and moves
// individuals (setting their positions) and answers rectangle, cell-block,
// cell, circle and band queries filtered by a list of species. It owns its
// cells, never the individuals.
//
// A position maps to the cell column min(columns - 1, (x - origin x) / cell
// size) truncated toward zero, and likewise for rows: points beyond the far
// edges fall into the last row or column, points less than one cell before
// the origin into the first. A point one cell or more before the origin has
// no cell: filing it is refused (the individual is left untouched), and
// every row and column range is clipped to the grid before a cell is read.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jovTools {
class jovPosition;
class jovRect;
}

namespace ZylModel {

class Individual;
class IndividualImp;
class Species;

// The individuals filed in one cell, in filing order: a view valid until the
// grid next changes.
class CellMembers
{
public:
    CellMembers() = default;
    CellMembers(IndividualImp *const *first, size_t count) : mFirst(first), mCount(count) {}
    IndividualImp *const *begin() const { return mFirst; }
    IndividualImp *const *end() const { return mFirst + mCount; }
    size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    IndividualImp *operator[](size_t i) const { return mFirst[i]; }

private:
    IndividualImp *const *mFirst = nullptr;
    size_t mCount = 0;
};
// One cell's entries for a search of one species that walks them itself:
// members[i] is of the species exactly when kinds[i] == kind; filing order.
// A view valid until the grid next changes.
struct GridCellEntries
{
    IndividualImp *const *members = nullptr;
    const uint16_t *kinds = nullptr;
    size_t count = 0;
    uint16_t kind = 0;
};

class IndividualGrid
{
public:
    IndividualGrid() = default;
    // Frees the cells; the individuals are untouched.
    virtual ~IndividualGrid();

    IndividualGrid(const IndividualGrid &) = delete;
    IndividualGrid &operator=(const IndividualGrid &) = delete;

    virtual float getGridCellSize() { return mCellSize; }
    float getOriginX() const { return mOriginX; }
    float getOriginY() const { return mOriginY; }
    virtual int getGridRowCount() { return mRows; }
    virtual int getGridColCount() { return mColumns; }
    // The same three, read without a virtual call.
    int rowCount() const { return mRows; }
    int columnCount() const { return mColumns; }
    float cellSize() const { return mCellSize; }
    // The inverse of the cell size when multiplying by it gives what
    // dividing by the size gives, bit for bit (a power of two), else 0.
    float exactInverseCellSize() const { return mInverseSize; }

    // Individuals found are appended to found; nothing in it is removed. An
    // empty species vector finds nobody.
    // Inside the rectangle, edges included.
    virtual void getIndividualsInRect(const jovTools::jovRect &rect, std::vector<Individual *> &found,
                                      const std::vector<Species *> &species);
    // Every individual of the cells from the first to the last row and
    // column, both ends included, row by row.
    virtual void getIndividualsInGridRect(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                          std::vector<Individual *> &found, const std::vector<Species *> &species);
    // getIndividualsInGridRect for one species with every entry of skip
    // left out, the others in the same order, written straight into found.
    void getSpeciesInGridRectExcept(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                    std::vector<Individual *> &found, Species *species, const Individual *skip);
    // How many entries getSpeciesInGridRectExcept would append for the
    // same block, species and skip, counted without a list. Defined in
    // organism/IndividualGridCount.h.
    inline size_t countSpeciesInGridRectExcept(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                               Species *species, const Individual *skip);
    // getIndividualsInGridRect of one cell with every entry of skip left
    // out, the others in the same order.
    void getSpeciesInCellExcept(int row, int column, std::vector<Individual *> &found,
                                const std::vector<Species *> &species, const Individual *skip);
    virtual void getIndividualsInGridSquare(int row, int column, std::vector<Individual *> &found,
                                            const std::vector<Species *> &species);
    // The entries of one cell for a search of the species (see
    // GridCellEntries): none outside the grid or for a species never filed.
    // False when kinds cannot tell the species (some entries are of species
    // beyond the kind table); getIndividualsInGridRect answers then.
    inline bool cellOfSpecies(int row, int column, Species *species, GridCellEntries &entries);
    // Every entry of one cell, for a search that tells the species of each
    // entry itself by kindSpecies (kind left 0): none outside the grid.
    // False when some entries of the grid are of species beyond the kind
    // table; getSpeciesInCellExcept answers then.
    inline bool cellEntries(int row, int column, GridCellEntries &entries) const;
    // cellEntries for the cell of that index (row * columns + column; none
    // beyond the cells).
    inline bool cellEntriesAt(size_t index, GridCellEntries &entries) const;
    // The species of the kind of an entry that cellEntries gave.
    Species *kindSpecies(uint16_t kind) const { return mKinds[kind]; }
    // Strictly closer than the radius.
    virtual void getIndividualsInCircle(const jovTools::jovPosition &center, float radius,
                                        std::vector<Individual *> &found, const std::vector<Species *> &species);
    // Strictly closer than the width to the segment.
    virtual void getIndividualsAlongTrajectory(const jovTools::jovPosition &from, const jovTools::jovPosition &to,
                                               float width, std::vector<Individual *> &found,
                                               const std::vector<Species *> &species);

    // Empties every cell list; true.
    virtual bool clearAll();
    // Empties and frees the cells and makes new empty ones; a count of rows
    // or columns below 1 leaves a grid without cells, which files nobody.
    // Throws "Error allocating memory" when the cells cannot be made and
    // "Error resetting model" on any other failure.
    virtual void resetGrid(float originY, float originX, int rows, int columns, float cellSize);
    // Files the individual in the cell of the position and sets its
    // position. False, and nothing changes, when the position has no cell.
    virtual bool addIndividual(IndividualImp *individual, const jovTools::jovPosition &position);
    // The same for a position given by its coordinates (the individual not
    // null), without the virtual call.
    bool addIndividualAt(IndividualImp *individual, float x, float y);
    // addIndividualAt for a point whose cell (row, column) cellOf has just
    // given (so it has one): the cell is not worked out again.
    void addIndividualInCell(IndividualImp *individual, int row, int column, float x, float y);
    // Removes the individual from the cell of its current position (when it
    // has one) and sets its position to (1e37, 1e37).
    virtual void removeIndividual(IndividualImp *individual);
    // Removal followed by filing at the new position; false when the new
    // position has no cell (the individual is then filed nowhere and
    // unplaced).
    virtual bool moveIndividual(IndividualImp *individual, const jovTools::jovPosition &position);
    // The same move when the new position has a cell; false, and nothing
    // changes, when it has none.
    bool moveIndividualIfPlaced(IndividualImp *individual, const jovTools::jovPosition &position);
    // The same for a position given by its coordinates.
    bool moveIndividualIfPlaced(IndividualImp *individual, float x, float y);
    // moveIndividualIfPlaced(individual, x, y) for an individual that is
    // exactly of the engine's own class (never null): a step between two
    // cells of a few entries each is made in place, anything else by the
    // general move. Defined in organism/IndividualGridSteps.h.
    inline bool stepIndividual(IndividualImp *individual, float x, float y);
    // Hints to the processor that the cell of the point and the cells
    // around it are about to be read and changed (a short step out of the
    // cell); reads and changes nothing, does nothing for a point without a
    // cell, on another lookup or on a grid of few cells (which stays in the
    // cache). Defined in organism/IndividualGridSteps.h.
    inline void prefetchCellAt(float x, float y) const;
    // cellOfSpecies for the cell of a point, found as the moves find it (on
    // a site's grid, the same cell the site's bounds and cell size give);
    // false, with nothing set, on a lookup other than the exact one, when
    // kinds cannot tell the species, or for a species not among the two
    // last asked (cellOfSpecies answers then). Defined in
    // organism/IndividualGridSteps.h.
    inline bool cellOfSpeciesAtPoint(float x, float y, Species *species, GridCellEntries &entries);
    // The row and column the exact lookup gives a point (cellIndexInRange's
    // operations), either negative for a point before the grid. Defined in
    // organism/IndividualGridSteps.h, for the exact lookup only.
    inline void exactCellOfPoint(float x, float y, int &row, int &column) const;

    // Whether the position has a cell in this grid.
    bool hasCell(const jovTools::jovPosition &position) const;
    // The cell of a position; false when it has none.
    bool cellOf(const jovTools::jovPosition &position, int &row, int &column) const;
    // cellOf for a point given by its coordinates, worked out in place on
    // a grid whose axes take the branch-free lookup (row and column are
    // then only meaningful when it answers true).
    bool cellOfPoint(float x, float y, int &row, int &column) const
    {
        if (mLookup == Lookup::Exact) {
            row = axisIndexInRange<true>(y, mOriginY, mCellSize, mInverseSize, mLastRow);
            column = axisIndexInRange<true>(x, mOriginX, mCellSize, mInverseSize, mLastColumn);
            return (row | column) >= 0;
        }
        if (mLookup == Lookup::Division) {
            row = axisIndexInRange<false>(y, mOriginY, mCellSize, mInverseSize, mLastRow);
            column = axisIndexInRange<false>(x, mOriginX, mCellSize, mInverseSize, mLastColumn);
            return (row | column) >= 0;
        }
        return cellAt(x, y, row, column);
    }
    // The individuals filed in one cell (none outside the grid).
    CellMembers cell(int row, int column) const;

private:
    // Both moves; with onlyIfPlaced a position without a cell changes nothing.
    bool moveTo(IndividualImp *individual, const jovTools::jovPosition &position, bool onlyIfPlaced);
    // moveTo on a grid with cells, its cells found by axisIndexInRange
    // (told whether the cell size has an exact inverse) or, with General, by
    // axisIndex.
    template <bool Exact, bool General>
    bool moveAs(IndividualImp *individual, float x, float y, bool onlyIfPlaced);
    bool moveToPoint(IndividualImp *individual, float x, float y, bool onlyIfPlaced);
    // The index along one axis before clipping: -1 for a point one cell or
    // more before the origin (also for values that do not fit an int).
    // A cell size that is a power of two has an exact inverse (held in
    // mInverseSize, else 0): multiplying by it gives the quotient bit for bit.
    // last is float(count - 1).
    static int axisIndex(float value, float origin, float cellSize, float inverseSize, float last, int count)
    {
        return inverseSize != 0.0f ? axisIndexAs<true>(value, origin, cellSize, inverseSize, last, count)
                                   : axisIndexAs<false>(value, origin, cellSize, inverseSize, last, count);
    }
    // The same, told whether the inverse is exact (then nonzero).
    template <bool Exact>
    static int axisIndexAs(float value, float origin, float cellSize, float inverseSize, float last, int count)
    {
        const float cells = Exact ? (value - origin) * inverseSize : (value - origin) / cellSize;
        // A NaN compares false and lands in the last cell, as a far point does.
        if (!(cells < last))
            return count - 1;
        // Truncation toward zero: (-1, 0) gives 0, -1 and below give -1.
        return int(cells < -1.0f ? -1.0f : cells);
    }
    // axisIndex on an axis of at most kExactCount cells, where float(count
    // - 1) is exact: negative (though not always -1) exactly when axisIndex
    // gives -1, else the same, worked out without branches.
    static constexpr int kExactCount = 1 << 24;
    template <bool Exact>
    static int axisIndexInRange(float value, float origin, float cellSize, float inverseSize, float last)
    {
        const float cells = Exact ? (value - origin) * inverseSize : (value - origin) / cellSize;
        const float below = cells < last ? cells : last; // a NaN gives last
        return int(below > -1.0f ? below : -1.0f);
    }
    // Both axes of a point at once on a grid whose axes take
    // axisIndexInRange: the index of its cell, or -1 when it has none.
    template <bool Exact>
    std::ptrdiff_t cellIndexInRange(float x, float y) const;
    // The index of the cell of a point, -1 when it has none (or the grid no
    // cells); the lookup moves use.
    std::ptrdiff_t cellIndexAt(float x, float y) const;
    // How cellIndexAt finds cells, chosen when the grid is reset.
    enum class Lookup : unsigned char { NoCells, Exact, Division, General };
    int columnOf(float x) const { return axisIndex(x, mOriginX, mCellSize, mInverseSize, mLastColumn, mColumns); }
    int rowOf(float y) const { return axisIndex(y, mOriginY, mCellSize, mInverseSize, mLastRow, mRows); }
    // cellOf for a point given by its coordinates.
    bool cellAt(float x, float y, int &row, int &column) const
    {
        if (mCells.empty())
            return false;
        row = rowOf(y);
        column = columnOf(x);
        return (row | column) >= 0;
    }
    // First row and column raised to 0, last capped at the last one; false
    // when the range holds no cell.
    inline bool clipRange(int &firstRow, int &lastRow, int &firstColumn, int &lastColumn) const;
    // Cell range of a box given by its corners.
    bool boxRange(float minX, float minY, float maxX, float maxY, int &firstRow, int &lastRow, int &firstColumn,
                  int &lastColumn) const;

    // Each cell is one small record of a flat row-major array: up to
    // kInline members in filing order with the kind (a small number standing
    // for the species) of each or, once it holds more, its spill buffer: one
    // block of capacity members followed by capacity kinds. Half a cache line
    // per cell; filing, removal and block searches read no other individual.
    // Buffers of cells that thin out are kept for reuse, by capacity (a power
    // of two from kFirstCapacity).
    static constexpr unsigned kInline = 3;
    static constexpr uint16_t kSpilled = 0xFFFF;      // count of a cell kept in a spill buffer
    static constexpr uint16_t kUnlistedKind = 0xFFFF; // species beyond the kind table: read the individual
    static constexpr uint16_t kNoKind = 0xFFFE;       // matches no stored kind
    static constexpr size_t kMostKinds = 1024;        // species given a kind
    static constexpr uint32_t kFirstCapacity = 8;
    struct SpillBuffer
    {
        IndividualImp **data;
        uint32_t size;
        uint32_t capacity;
    };
    struct alignas(32) Cell
    {
        union {
            IndividualImp *members[kInline];
            SpillBuffer spill;
        };
        uint16_t kinds[kInline];
        uint16_t count; // members held inline, or kSpilled
    };
    static_assert(sizeof(void *) != 8 || sizeof(Cell) == 32, "a cell is half a cache line, never across two");
    // Closes up the entries from first on over every entry of the
    // individual (entry first is one), keeping the others' order; the kind
    // of its last entry goes into taken. Answers how many entries are left.
    [[gnu::always_inline]] static uint32_t closeUpOver(IndividualImp **members, uint16_t *kinds, uint32_t first,
                                                       uint32_t count, const IndividualImp *individual,
                                                       uint16_t &taken)
    {
        uint32_t kept = first;
        for (uint32_t i = first; i < count; ++i) {
            if (members[i] == individual) {
                taken = kinds[i];
                continue;
            }
            members[kept] = members[i];
            kinds[kept] = kinds[i];
            ++kept;
        }
        return kept;
    }
    static uint16_t *spillKinds(const SpillBuffer &spill)
    {
        return reinterpret_cast<uint16_t *>(spill.data + spill.capacity);
    }
    // The cell's entries, inline or spilled, into entries (kind left as is).
    static inline void takeCell(const Cell &cell, GridCellEntries &entries);
    // A buffer of the capacity, reused when one is free.
    IndividualImp **takeBuffer(uint32_t capacity);
    void giveBuffer(IndividualImp **data, uint32_t capacity);
    // takeBuffer beyond the first capacity.
    IndividualImp **takeWiderBuffer(uint32_t capacity);

    // Whether an entry is of the species of a search, told by its kind.
    struct KindTest
    {
        const std::vector<Species *> *species;
        const unsigned char *match; // per kind, for several species
        uint16_t onlyKind;          // for one species
        bool single;
        bool unlisted; // some entries hold kUnlistedKind
        bool takes(IndividualImp *member, uint16_t kind) const;
    };
    KindTest kindTest(const std::vector<Species *> &species);
    // kindTest(species).match for a search of several species.
    const unsigned char *kindMatchFor(const std::vector<Species *> &species);
    // getSpeciesInGridRectExcept over a clipped block of at most
    // kShortBlockCells cells, the species told by the kind: false, with
    // found untouched, when a cell of the block is spilled.
    static constexpr size_t kShortBlockCells = 25;
    bool shortBlockExcept(int firstRow, int lastRow, int firstColumn, int width, std::vector<Individual *> &found,
                          uint16_t kind, const Individual *skip) const;
    // The same over any clipped block, spilled cells too.
    [[gnu::noinline]] void wideBlockExcept(int firstRow, int lastRow, int firstColumn, int width,
                                           std::vector<Individual *> &found, uint16_t kind,
                                           const Individual *skip) const;
    // countSpeciesInGridRectExcept over a clipped block, the species told
    // by the kind.
    inline size_t countBlockExcept(int firstRow, int lastRow, int firstColumn, int width, uint16_t kind,
                                   const Individual *skip) const;
    // countSpeciesInGridRectExcept when kinds cannot tell the species: the
    // general search counted.
    [[gnu::noinline]] size_t countByGeneralSearch(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                                  Species *species, const Individual *skip);
    // getSpeciesInGridRectExcept when kinds cannot tell the species: the
    // general search, then the cut.
    [[gnu::noinline]] void generalSearchExcept(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                               std::vector<Individual *> &found, Species *species,
                                               const Individual *skip);
    // The block search beyond one cell of one species.
    void collectBlock(int firstRow, int lastRow, int firstColumn, int lastColumn, std::vector<Individual *> &found,
                      const std::vector<Species *> &species);
    // Calls visit(member) for each member of the cell that the test takes,
    // in filing order.
    template <class Visit>
    void visitMatching(size_t index, const KindTest &test, Visit &&visit) const;

    size_t indexOf(int row, int column) const { return size_t(row) * size_t(mColumns) + size_t(column); }
    CellMembers membersAt(size_t index) const;
    // The kind of a species, listing it when new.
    uint16_t kindOf(Species *species);
    void fileInCell(size_t index, IndividualImp *individual, float x, float y);
    // The kind of a species already listed, kNoKind when not.
    uint16_t listedKind(Species *species) const;
    // The listed kind of a species searched alone in one cell, kept as the
    // last asked; kNoKind (and nothing kept) when not listed.
    uint16_t rememberSearchKind(Species *species);
    // Appends one entry to the cell.
    void append(size_t index, IndividualImp *individual, uint16_t kind);
    // append to a cell that holds kInline entries or more.
    void appendBeyondInline(Cell &cell, IndividualImp *individual, uint16_t kind);
    // Takes every entry of the individual out of the cell; the kind of the
    // last taken, or kNoKind when it was not there.
    uint16_t takeOut(size_t index, IndividualImp *individual);
    // takeOut from a cell kept in a spill buffer.
    uint16_t takeOutSpilled(Cell &cell, IndividualImp *individual);
    // Frees every spill buffer, those of cells (which are left empty) and
    // those kept for reuse.
    void releaseSpills();

    struct BufferPool
    {
        std::vector<IndividualImp **> free; // room for every buffer made
        size_t made = 0;
    };
    std::vector<Cell> mCells;              // rows x columns, row-major
    std::vector<BufferPool> mBuffers;      // by capacity: 16, 32... (index 0 unused)
    IndividualImp **mSpareFirst = nullptr; // free buffers of kFirstCapacity, chained
    std::vector<Species *> mKinds;         // the species of each kind
    bool mUnlistedKinds = false;           // some entry holds kUnlistedKind
    std::vector<unsigned char> mKindMatch; // per kind, for the last multi-species search...
    std::vector<Species *> mMatchSpecies;  // ...of these species...
    static constexpr size_t kNoMatchTable = ~size_t(0);
    size_t mMatchKindCount = kNoMatchTable; // ...made when this many kinds were listed
    std::vector<Individual *> mBlockScratch; // entries of a block search
    std::vector<Species *> mOneSearchSpecies;  // the species of getSpeciesInGridRectExcept, as a list
    Species *mSearchSpecies[2] = {nullptr, nullptr}; // the last species searched alone in one cell...
    uint16_t mSearchKind[2] = {0, 0};                // ...and their kinds
    float mOriginY = 0.0f;
    float mOriginX = 0.0f;
    int mRows = 0;
    int mColumns = 0;
    float mCellSize = 0.0f;
    float mInverseSize = 0.0f;
    float mLastRow = -1.0f;    // float(mRows - 1)
    float mLastColumn = -1.0f; // float(mColumns - 1)
    Lookup mLookup = Lookup::NoCells;
    // The same values by axis (column, row, and again column, row) for
    // cellIndexInRange and exactCellOfPoint: origin, exact inverse or cell
    // size, last index.
    alignas(16) float mAxisOrigin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    alignas(16) float mAxisScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    alignas(16) float mAxisLast[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Species *mAddedSpecies[2] = {nullptr, nullptr}; // the last two species filed by addIndividual...
    uint16_t mAddedKind[2] = {0, 0};                // ...and their kinds
    // The point stepIndividual last filed a mover at, and that point's cell:
    // a rule after the step mostly asks for the cell where the mover landed,
    // and then has it at once instead of after working it out again. A cell
    // depends on nothing but the point and the grid's lines, so it holds
    // until resetGrid (which forgets it). A point that is not a number
    // equals nothing, so its cell is never taken from here.
    float mLandedX = __builtin_nanf("");
    float mLandedY = __builtin_nanf("");
    int mLandedRow = -1;
    int mLandedColumn = -1;
};

inline bool IndividualGrid::clipRange(int &firstRow, int &lastRow, int &firstColumn, int &lastColumn) const
{
    if (mCells.empty())
        return false;
    firstRow = firstRow < 0 ? 0 : firstRow;
    firstColumn = firstColumn < 0 ? 0 : firstColumn;
    lastRow = lastRow > mRows - 1 ? mRows - 1 : lastRow;
    lastColumn = lastColumn > mColumns - 1 ? mColumns - 1 : lastColumn;
    return firstRow <= lastRow && firstColumn <= lastColumn;
}

[[gnu::always_inline]] inline void IndividualGrid::takeCell(const Cell &cell, GridCellEntries &entries)
{
    const bool spilled = cell.count == kSpilled;
    entries.members = spilled ? cell.spill.data : cell.members;
    entries.kinds = spilled ? spillKinds(cell.spill) : cell.kinds;
    entries.count = spilled ? cell.spill.size : cell.count;
}

[[gnu::always_inline]] inline bool IndividualGrid::cellOfSpecies(int row, int column, Species *species, GridCellEntries &entries)
{
    if (mUnlistedKinds)
        return false;
    entries.count = 0;
    if (row < 0 || column < 0 || row >= mRows || column >= mColumns)
        return true;
    // The kinds of the two species last asked are kept (searches of two
    // species often take turns); a listed kind keeps its number until the
    // kinds are cleared.
    uint16_t onlyKind;
    if (species == mSearchSpecies[0]) {
        onlyKind = mSearchKind[0];
    } else if (species == mSearchSpecies[1]) {
        onlyKind = mSearchKind[1];
    } else {
        onlyKind = rememberSearchKind(species);
        if (onlyKind == kNoKind)
            return true;
    }
    takeCell(mCells[indexOf(row, column)], entries);
    entries.kind = onlyKind;
    return true;
}

[[gnu::always_inline]] inline bool IndividualGrid::cellEntries(int row, int column, GridCellEntries &entries) const
{
    // A cell outside the grid is read as one beyond the cells (none).
    const bool inside = row >= 0 && column >= 0 && row < mRows && column < mColumns;
    return cellEntriesAt(inside ? indexOf(row, column) : mCells.size(), entries);
}

[[gnu::always_inline]] inline bool IndividualGrid::cellEntriesAt(size_t index, GridCellEntries &entries) const
{
    if (mUnlistedKinds)
        return false;
    entries.count = 0;
    entries.kind = 0;
    if (index >= mCells.size())
        return true;
    takeCell(mCells[index], entries);
    return true;
}

} // namespace ZylModel
