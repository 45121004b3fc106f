/*
 * Keeps individuals in a grid of cells so that searches by cell, block, rectangle, circle or path
 * read only the cells they touch. A point is turned into a cell index, and adding, moving or
 * removing updates both that cell and the individual's own position. Entries carry a kind, a small
 * number standing for the species, so most searches need not read the individuals. Cells hold
 * three entries themselves and borrow a pooled buffer beyond that. Removal finds the cell from the
 * stored position, so position and cell have to agree. resetGrid sets the dimensions and drops all
 * contents and remembered kinds.
 */
#include "model/organism/IndividualGrid.h"

#include "model/core/ZylModelException.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovRect;

namespace {

// Species are compared by pointer, so only the same object matches. An empty list matches nothing.
bool matchesSpecies(Species *own, const std::vector<Species *> &species)
{
    for (Species *entry : species) {
        if (entry == own)
            return true;
    }
    return false;
}

// The slow test, which reads the individual. KindTest::takes uses it for entries whose kind does
// not name one species.
bool matches(IndividualImp *individual, const std::vector<Species *> &species)
{
    return matchesSpecies(individual->getSpeciesImp(), species);
}

// The inverse of a power of two whose inverse is a power of two too (both
// exact), else 0.
float exactInverse(float size)
{
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative sizes.
    if (!(size > 0.0f) || !std::isfinite(size))
        return 0.0f;
    const float inverse = 1.0f / size;
    int exponent = 0;
    // frexp gives a fraction of exactly 0.5 only for a power of two. Size 4 has the inverse 0.25,
    // both pass and 0.25 is returned; size 3 has the fraction 0.75 and gives 0. A tiny size whose
    // inverse overflows to infinity gives 0 too.
    if (!std::isfinite(inverse) || std::frexp(size, &exponent) != 0.5f || std::frexp(inverse, &exponent) != 0.5f)
        return 0.0f;
    return inverse;
}

} // namespace

// Spill buffers are raw memory held by plain pointers, so they have to be freed by hand. The
// individuals themselves are not deleted.
IndividualGrid::~IndividualGrid()
{
    releaseSpills();
}

// The count tells which form a cell has: kSpilled means the entries are in the spill buffer, any
// other value is the number of inline entries. The index is not checked here.
CellMembers IndividualGrid::membersAt(size_t index) const
{
    const Cell &cell = mCells[index];
    if (cell.count != kSpilled)
        return CellMembers(cell.members, cell.count);
    return CellMembers(cell.spill.data, cell.spill.size);
}

namespace {

// Gives the place in mBuffers for buffers of this capacity. Capacities grow by doubling, so each
// gets its own place: 16 gives 1, 32 gives 2, 64 gives 3.
size_t capacityClass(uint32_t capacity)
{
    size_t index = 0;
    for (uint32_t c = capacity / 8; c > 1; c /= 2)
        ++index;
    return index;
}

} // namespace

// The returned buffer has room for capacity members and as many kinds, with contents left unset.
// It must go back through giveBuffer with the same capacity, which decides the pool.
inline IndividualImp **IndividualGrid::takeBuffer(uint32_t capacity)
{
    // Buffers of the first capacity (cells going between kInline and
    // kInline + 1 members) wait in a chain threaded through their first slot.
    if (capacity == kFirstCapacity) {
        IndividualImp **data = mSpareFirst;
        if (data) {
            // The first slot of a waiting buffer holds the address of the next one, so this
            // unlinks the head of the chain. The bytes are copied because the slot's type is a
            // member pointer, not a buffer pointer.
            std::memcpy(&mSpareFirst, data, sizeof mSpareFirst);
            return data;
        }
        // One block serves both arrays: each entry takes a member pointer and a two-byte kind, so
        // with 8-byte pointers a capacity of 16 takes 160 bytes.
        return static_cast<IndividualImp **>(
            ::operator new(size_t(capacity) * (sizeof(IndividualImp *) + sizeof(uint16_t))));
    }
    return takeWiderBuffer(capacity);
}

// Reuses the buffer of this capacity given back last, or allocates one when none is waiting.
IndividualImp **IndividualGrid::takeWiderBuffer(uint32_t capacity)
{
    const size_t index = capacityClass(capacity);
    if (index < mBuffers.size() && !mBuffers[index].free.empty()) {
        IndividualImp **data = mBuffers[index].free.back();
        mBuffers[index].free.pop_back();
        return data;
    }
    // Room to keep the buffer is made first, so giving it back never fails.
    if (mBuffers.size() <= index)
        mBuffers.resize(index + 1);
    // made counts the buffers allocated for this capacity since the pools were last emptied. Even
    // if all of them come back, the free list has room.
    BufferPool &pool = mBuffers[index];
    pool.free.reserve(pool.made + 1);
    auto *data = static_cast<IndividualImp **>(
        ::operator new(size_t(capacity) * (sizeof(IndividualImp *) + sizeof(uint16_t))));
    // Counted only after the allocation succeeded, so a failed one leaves the tally right.
    ++pool.made;
    return data;
}

// The caller must have copied out what it needs: for the first capacity the first slot is
// overwritten with the chain link at once.
inline void IndividualGrid::giveBuffer(IndividualImp **data, uint32_t capacity)
{
    if (capacity == kFirstCapacity) {
        std::memcpy(data, &mSpareFirst, sizeof mSpareFirst);
        mSpareFirst = data;
        return;
    }
    mBuffers[capacityClass(capacity)].free.push_back(data);
}

// A plain walk over the listed species. A kind is the species' position in mKinds, and kNoKind
// means it has not been listed.
uint16_t IndividualGrid::listedKind(Species *species) const
{
    const size_t count = mKinds.size();
    for (size_t i = 0; i < count; ++i) {
        if (mKinds[i] == species)
            return uint16_t(i);
    }
    return kNoKind;
}

// Unlike listedKind, this adds a species it does not find, so it is meant for filing. Searches use
// listedKind and leave the list as it is.
uint16_t IndividualGrid::kindOf(Species *species)
{
    const uint16_t listed = listedKind(species);
    if (listed != kNoKind)
        return listed;
    // With the list full, all further species share kUnlistedKind. The flag tells searches that
    // kinds alone no longer decide every entry.
    if (mKinds.size() >= kMostKinds) {
        mUnlistedKinds = true;
        return kUnlistedKind;
    }
    // Added at the end only, so kinds already stored in cells keep their meaning until resetGrid
    // clears the list.
    mKinds.push_back(species);
    return uint16_t(mKinds.size() - 1);
}

// Adds at the end without looking for an earlier entry of the same individual. The count is also
// below kInline only for a cell that is not spilled, so one test covers both questions.
inline void IndividualGrid::append(size_t index, IndividualImp *individual, uint16_t kind)
{
    Cell &cell = mCells[index];
    const unsigned count = cell.count;
    if (count < kInline) {
        cell.members[count] = individual;
        cell.kinds[count] = kind;
        cell.count = uint16_t(count + 1);
        return;
    }
    appendBeyondInline(cell, individual, kind);
}

// Handles the two cases append leaves: a cell already spilled, and a cell whose three inline slots
// are full.
void IndividualGrid::appendBeyondInline(Cell &cell, IndividualImp *individual, uint16_t kind)
{
    if (cell.count == kSpilled) {
        SpillBuffer &spill = cell.spill;
        if (spill.size == spill.capacity) {
            // A full buffer is replaced by one of twice the capacity, so repeated adding copies
            // each entry only a few times on average. Taking the new buffer comes first: if that
            // throws, the cell still has its old one.
            SpillBuffer wider = {takeBuffer(2 * spill.capacity), spill.size, 2 * spill.capacity};
            std::copy(spill.data, spill.data + spill.size, wider.data);
            std::copy(spillKinds(spill), spillKinds(spill) + spill.size, spillKinds(wider));
            giveBuffer(spill.data, spill.capacity);
            spill = wider;
        }
        spill.data[spill.size] = individual;
        spillKinds(spill)[spill.size] = kind;
        ++spill.size;
        return;
    }
    // A full cell moves to a spill buffer.
    SpillBuffer spill = {takeBuffer(kFirstCapacity), kInline + 1, kFirstCapacity};
    // The inline entries are copied out before the cell is switched to its spilled form. The new
    // entry then becomes the fourth, which is why the size starts at kInline + 1.
    std::copy(cell.members, cell.members + kInline, spill.data);
    std::copy(cell.kinds, cell.kinds + kInline, spillKinds(spill));
    spill.data[kInline] = individual;
    spillKinds(spill)[kInline] = kind;
    cell.spill = spill;
    // Set last, because from here on readers take the entries from the spill buffer.
    cell.count = kSpilled;
}

// Removes every entry of the individual from the cell and returns its kind, or kNoKind if it was
// not there. The others keep their order, so searches go on finding them in the order they were
// filed.
[[gnu::always_inline]] inline uint16_t IndividualGrid::takeOut(size_t index, IndividualImp *individual)
{
    Cell &cell = mCells[index];
    const unsigned count = cell.count;
    if (count == kSpilled)
        return takeOutSpilled(cell, individual);
    // The count is read once: the kinds share its type, so a store to them
    // would otherwise make the loop read it again.
    uint16_t taken = kNoKind;
    // kept is where the next surviving entry goes. Taking B out of A, B, C writes A to slot 0 and
    // C to slot 1, and leaves a count of 2; slot 2 still holds the old C, which the count hides.
    unsigned kept = 0;
    for (unsigned i = 0; i < count; ++i) {
        IndividualImp *const member = cell.members[i];
        const uint16_t kind = cell.kinds[i];
        if (member == individual) {
            taken = kind;
            continue;
        }
        cell.members[kept] = member;
        cell.kinds[kept] = kind;
        ++kept;
    }
    cell.count = uint16_t(kept);
    return taken;
}

// Same contract as takeOut, for a cell with a spill buffer. A cell that shrinks to three entries
// or fewer returns to the inline form here.
uint16_t IndividualGrid::takeOutSpilled(Cell &cell, IndividualImp *individual)
{
    uint16_t taken = kNoKind;
    SpillBuffer &spill = cell.spill;
    IndividualImp **members = spill.data;
    const size_t count = spill.size;
    // The kinds are read only from the first entry of the individual on.
    const size_t first = size_t(std::find(members, members + count, individual) - members);
    // Not in this cell, so nothing has changed and kNoKind is returned.
    if (first == count)
        return taken;
    uint16_t *kinds = spillKinds(spill);
    const size_t kept = closeUpOver(members, kinds, uint32_t(first), uint32_t(count), individual, taken);
    // Five entries less one leave 4 and stay in the buffer; four less one leave 3, which fit in
    // the cell.
    if (kept > kInline) {
        spill.size = uint32_t(kept);
        return taken;
    }
    // Few enough to live in the cell again.
    const SpillBuffer old = spill;
    for (size_t i = 0; i < kept; ++i) {
        // From here the buffer is reached through members, kinds and old, since the cell is being
        // rewritten in its inline form.
        cell.members[i] = members[i];
        cell.kinds[i] = kinds[i];
    }
    cell.count = uint16_t(kept);
    // Given back only after the entries were copied, because giveBuffer may overwrite the first
    // slot.
    giveBuffer(old.data, old.capacity);
    return taken;
}

// Frees the buffers in use by cells, then those waiting in the pools, then the chain of
// first-capacity ones. Spilled cells lose their entries; inline cells are left untouched, so
// callers wanting an empty grid must clear those themselves.
void IndividualGrid::releaseSpills()
{
    for (Cell &cell : mCells) {
        if (cell.count == kSpilled) {
            ::operator delete(cell.spill.data);
            // Without this the cell would still be marked as spilled and point to freed memory.
            cell.count = 0;
        }
    }
    for (BufferPool &pool : mBuffers) {
        for (IndividualImp **data : pool.free)
            ::operator delete(data);
    }
    // This also drops the made tallies, which is right because no buffer of any capacity is left.
    mBuffers.clear();
    mBuffers.shrink_to_fit();
    while (IndividualImp **data = mSpareFirst) {
        // The link to the next buffer lies inside this one, so it is read before the buffer is
        // deleted.
        std::memcpy(&mSpareFirst, data, sizeof mSpareFirst);
        ::operator delete(data);
    }
}

// Turns a point into a cell index, or -1 for no cell. Exact must agree with what resetGrid stored
// in mAxisScale: the inverse size to multiply by when true, the size itself to divide by when
// false.
template <bool Exact>
[[gnu::always_inline]] inline std::ptrdiff_t IndividualGrid::cellIndexInRange(float x, float y) const
{
    int row;
    int column;
#if defined(__SSE2__)
    // axisIndexInRange on both axes in one register (column, row): the same
    // operations on each lane, so the same values bit for bit; min and max
    // take their second operand on a NaN as the scalar selections do.
    const __m128 point = _mm_unpacklo_ps(_mm_set_ss(x), _mm_set_ss(y));
    // _mm_load_ps needs 16-byte alignment, so the three axis arrays must stay aligned. Lane 0 is x
    // and column, lane 1 is y and row; the upper two lanes are computed but not read.
    const __m128 offset = _mm_sub_ps(point, _mm_load_ps(mAxisOrigin));
    const __m128 cells = Exact ? _mm_mul_ps(offset, _mm_load_ps(mAxisScale))
                               : _mm_div_ps(offset, _mm_load_ps(mAxisScale));
    // Points past the far edge are cut to the last row or column. With origin 0, size 2 and last
    // column 9, x = 50 gives 25 and then 9, while x = 7 gives 3.5 and later truncates to 3.
    const __m128 below = _mm_min_ps(cells, _mm_load_ps(mAxisLast));
    // Raising to -1 first keeps far negative values inside the range of an int. The conversion
    // truncates toward zero: with origin 0 and size 2, x = -3 gives -1.5, raised to -1 and so no
    // cell, while x = -1 gives -0.5 and column 0.
    const __m128i indices = _mm_cvttps_epi32(_mm_max_ps(below, _mm_set1_ps(-1.0f)));
    column = _mm_cvtsi128_si32(indices);
    // A shift by four bytes brings the second lane, the row, down to where it can be read.
    row = _mm_cvtsi128_si32(_mm_srli_si128(indices, 4));
#else
    row = axisIndexInRange<Exact>(y, mOriginY, mCellSize, mInverseSize, mLastRow);
    column = axisIndexInRange<Exact>(x, mOriginX, mCellSize, mInverseSize, mLastColumn);
#endif
    // The sign bit survives the or, so this one test is true when either index is negative.
    if ((row | column) < 0)
        return -1;
    return std::ptrdiff_t(indexOf(row, column));
}

// Picks the lookup that resetGrid chose for this grid. Callers need to test only for a negative
// result.
[[gnu::always_inline]] inline std::ptrdiff_t IndividualGrid::cellIndexAt(float x, float y) const
{
    // The usual cell size (a power of two) is tested first.
    if (__builtin_expect(mLookup == Lookup::Exact, 1))
        return cellIndexInRange<true>(x, y);
    if (mLookup == Lookup::Division)
        return cellIndexInRange<false>(x, y);
    // Grids with more rows or columns than kExactCount use rowOf and columnOf in place of the
    // clamped float lookup.
    if (mLookup == Lookup::General) {
        const int row = rowOf(y);
        const int column = columnOf(x);
        if ((row | column) < 0)
            return -1;
        return std::ptrdiff_t(indexOf(row, column));
    }
    // Lookup::NoCells ends here, so a grid without cells never reaches mCells.
    return -1;
}

bool IndividualGrid::cellOf(const jovPosition &position, int &row, int &column) const
{
    return cellAt(position.x, position.y, row, column);
}

bool IndividualGrid::hasCell(const jovPosition &position) const
{
    int row = 0;
    int column = 0;
    return cellOf(position, row, column);
}

CellMembers IndividualGrid::cell(int row, int column) const
{
    // A row or column outside the grid gives an empty result, not an error.
    if (row < 0 || column < 0 || row >= mRows || column >= mColumns || mCells.empty())
        return CellMembers();
    return membersAt(indexOf(row, column));
}

// Turns a box in coordinates into a range of cells and cuts it to the grid. On false the callers
// return without reading the range.
bool IndividualGrid::boxRange(float minX, float minY, float maxX, float maxY, int &firstRow, int &lastRow,
                              int &firstColumn, int &lastColumn) const
{
    firstColumn = columnOf(minX);
    firstRow = rowOf(minY);
    lastColumn = columnOf(maxX);
    lastRow = rowOf(maxY);
    return clipRange(firstRow, lastRow, firstColumn, lastColumn);
}

// Empties the cells but keeps the dimensions, the lookup and the listed kinds, so the grid can be
// filled again at once. The positions stored in the individuals are not changed.
bool IndividualGrid::clearAll()
{
    // This has to come before the counts are zeroed: the kSpilled count is the only sign that a
    // cell owns a buffer.
    releaseSpills();
    for (Cell &cell : mCells)
        cell.count = 0;
    return true;
}

// Drops everything and builds an empty grid of the given size. The origin is passed y first, then
// x, as are rows before columns. With rows or columns below 1 the grid is left without cells and
// every lookup answers -1.
void IndividualGrid::resetGrid(float originY, float originX, int rows, int columns, float cellSize)
{
    // NaN is unequal to every value, itself included, so no point can compare equal to these until
    // they are set again.
    mLandedX = mLandedY = __builtin_nanf("");
    auto freeAll = [this] {
        // Runs while mCells is still filled, as the buffers in use are reached only through the
        // cells.
        releaseSpills();
        mRows = mColumns = 0;
        mLastRow = mLastColumn = -1.0f;
        mCells.clear();
        mCells.shrink_to_fit();
        mKinds.clear();
        // The remembered kinds are positions in mKinds. Once that list is cleared the same numbers
        // may go to other species, so each memory of them is dropped with it.
        mSearchSpecies[0] = mSearchSpecies[1] = nullptr;
        mMatchSpecies.clear();
        mMatchKindCount = kNoMatchTable;
        mAddedSpecies[0] = mAddedSpecies[1] = nullptr;
        mUnlistedKinds = false;
        // Stays in force until the new cells and axis values are complete, so an early return or a
        // failed allocation leaves a consistent empty grid.
        mLookup = Lookup::NoCells;
    };
    try {
        freeAll();
        mOriginY = originY;
        mOriginX = originX;
        mCellSize = cellSize;
        mInverseSize = exactInverse(cellSize);
        if (rows < 1 || columns < 1)
            return;
        Cell empty = {};
        // The factors are widened before multiplying: 70000 rows by 70000 columns would overflow
        // an int.
        mCells.assign(size_t(rows) * size_t(columns), empty);
        // Set after the allocation, so the dimensions never promise cells that were not made.
        mRows = rows;
        mColumns = columns;
        mLastRow = float(rows - 1);
        mLastColumn = float(columns - 1);
        const bool exact = mInverseSize != 0.0f;
        // One array serves both lookups: size 2 stores 0.5 to multiply by, size 3 stores 3 to
        // divide by.
        const float scale = exact ? mInverseSize : mCellSize;
        // Loaded four lanes at a time; the lookups read the first two.
        const float axes[3][4] = {{originX, originY, originX, originY},
                                  {scale, scale, scale, scale},
                                  {mLastColumn, mLastRow, mLastColumn, mLastRow}};
        std::copy(axes[0], axes[0] + 4, mAxisOrigin);
        std::copy(axes[1], axes[1] + 4, mAxisScale);
        std::copy(axes[2], axes[2] + 4, mAxisLast);
        if (rows > kExactCount || columns > kExactCount)
            mLookup = Lookup::General;
        else
            mLookup = exact ? Lookup::Exact : Lookup::Division;
    } catch (const ZylModelException &) {
        throw;
    } catch (const std::bad_alloc &) {
        // The allocation may have failed after some fields were set, so everything is brought back
        // to the empty state before the error is passed on in the model's own type.
        freeAll();
        throw ZylModelException("Error allocating memory");
    } catch (...) {
        freeAll();
        throw ZylModelException("Error resetting model");
    }
}

bool IndividualGrid::addIndividual(IndividualImp *individual, const jovPosition &position)
{
    if (!individual)
        return false;
    return addIndividualAt(individual, position.x, position.y);
}

// Files the individual in the cell of the given index and places it at the point.
[[gnu::always_inline]] inline void IndividualGrid::fileInCell(size_t index, IndividualImp *individual, float x, float y)
{
    // The kinds of the two species last filed are kept (births of two
    // species often take turns).
    Species *species = individual->getSpeciesImp();
    uint16_t kind;
    // The test on species keeps a null one from matching an unused slot, which holds null as well.
    if (species == mAddedSpecies[0] && species) {
        kind = mAddedKind[0];
    } else if (species == mAddedSpecies[1] && species) {
        kind = mAddedKind[1];
    } else {
        kind = kindOf(species);
        // kUnlistedKind is not remembered, so the two slots hold only species with a kind of their
        // own.
        if (kind != kUnlistedKind && species) {
            // The newer species moves to the second slot and the oldest is forgotten.
            mAddedSpecies[1] = mAddedSpecies[0];
            mAddedKind[1] = mAddedKind[0];
            mAddedSpecies[0] = species;
            mAddedKind[0] = kind;
        }
    }
    // Filed before the position is set: if a buffer cannot be allocated, the exception leaves the
    // individual's position as it was.
    append(index, individual, kind);
    if (&typeid(*individual) == &typeid(IndividualImp))
        individual->placeAt(x, y);
    else
        individual->setPosition(jovPosition(x, y));
}

// Expects a non-null individual; addIndividual makes that check. On false neither the grid nor the
// individual has changed. An individual already filed gets a second entry, so a change of place
// goes through the move methods.
bool IndividualGrid::addIndividualAt(IndividualImp *individual, float x, float y)
{
    const std::ptrdiff_t index = cellIndexAt(x, y);
    if (index < 0)
        return false;
    fileInCell(size_t(index), individual, x, y);
    return true;
}

// Nothing is checked: row and column must lie in the grid, and the point must map to that same
// cell, or a later removal would look in another one.
void IndividualGrid::addIndividualInCell(IndividualImp *individual, int row, int column, float x, float y)
{
    // What addIndividualAt does once it has the cell.
    fileInCell(indexOf(row, column), individual, x, y);
}

// The cell is worked out from the individual's present position, so the entry is found only if
// that position still maps to the cell it was filed in. The position is set to NoTraitValue even
// when no entry was found.
void IndividualGrid::removeIndividual(IndividualImp *individual)
{
    if (!individual)
        return;
    const std::ptrdiff_t index = cellIndexAt(individual->positionX(), individual->positionY());
    if (index >= 0)
        takeOut(size_t(index), individual);
    if (&typeid(*individual) == &typeid(IndividualImp))
        individual->placeAt(NoTraitValue, NoTraitValue);
    else
        individual->setPosition(jovPosition(NoTraitValue, NoTraitValue));
}

namespace {

// Kept out of the move so that the move itself makes no position value.
__attribute__((noinline)) void setThroughSetter(IndividualImp *individual, float x, float y)
{
    individual->setPosition(jovPosition(x, y));
}

} // namespace

// Exact and General select the lookup at compile time, so both points are looked up without
// testing the mode again. With onlyIfPlaced, a target without a cell returns false and leaves
// everything as it was; otherwise the individual is taken out of the grid.
template <bool Exact, bool General>
[[gnu::always_inline]] inline bool IndividualGrid::moveAs(IndividualImp *individual, float x, float y, bool onlyIfPlaced)
{
    // A removal followed by filing, with the kind of the removed entry kept.
    // Both cells are worked out before any cell changes; a negative index
    // means no cell.
    std::ptrdiff_t to;
    std::ptrdiff_t from;
    if (General) {
        to = cellIndexAt(x, y);
        if (to < 0 && onlyIfPlaced)
            return false;
        // Read before any position is written, since the old position is the only way to the old
        // cell.
        from = cellIndexAt(individual->positionX(), individual->positionY());
    } else {
        to = cellIndexInRange<Exact>(x, y);
        if (to < 0 && onlyIfPlaced)
            return false;
        from = cellIndexInRange<Exact>(individual->positionX(), individual->positionY());
    }
    const bool placed = to >= 0;
    if (placed)
        __builtin_prefetch(&mCells[size_t(to)], 1); // read alongside the old cell
    uint16_t kind = kNoKind;
    // When both points share a cell the entry is still taken out and added again, so it moves to
    // the end of that cell.
    if (from >= 0)
        kind = takeOut(size_t(from), individual);
    if (!placed) {
        setThroughSetter(individual, NoTraitValue, NoTraitValue);
        return false;
    }
    // The individual was not filed before, so its kind is looked up now. Usually the kind comes
    // along with the removed entry and the species is not read.
    if (kind == kNoKind)
        kind = kindOf(individual->getSpeciesImp());
    append(size_t(to), individual, kind);
    // The engine's own individual (told by its type record) is set without
    // a virtual call and without making a position value.
    if (&typeid(*individual) == &typeid(IndividualImp))
        individual->placeAt(x, y);
    else
        setThroughSetter(individual, x, y);
    return true;
}

inline bool IndividualGrid::moveTo(IndividualImp *individual, const jovPosition &position, bool onlyIfPlaced)
{
    return moveToPoint(individual, position.x, position.y, onlyIfPlaced);
}

// Chooses the form of moveAs for this grid. The individual must not be null; the public move
// methods check that.
[[gnu::always_inline]] inline bool IndividualGrid::moveToPoint(IndividualImp *individual, float x, float y,
                                                                bool onlyIfPlaced)
{
    if (__builtin_expect(mLookup == Lookup::Exact, 1))
        return moveAs<true, false>(individual, x, y, onlyIfPlaced);
    if (mLookup == Lookup::Division)
        return moveAs<false, false>(individual, x, y, onlyIfPlaced);
    if (mLookup == Lookup::General)
        return moveAs<false, true>(individual, x, y, onlyIfPlaced);
    // No position has a cell: the individual is filed nowhere.
    if (onlyIfPlaced)
        return false;
    // With no cells there is nothing to take out, and only the position is marked as unset.
    individual->setPosition(jovPosition(NoTraitValue, NoTraitValue));
    return false;
}

bool IndividualGrid::moveIndividual(IndividualImp *individual, const jovPosition &position)
{
    if (!individual)
        return false;
    return moveTo(individual, position, false);
}

// Returns false and changes nothing when the target has no cell, where moveIndividual would take
// the individual out of the grid.
bool IndividualGrid::moveIndividualIfPlaced(IndividualImp *individual, const jovPosition &position)
{
    if (!individual)
        return false;
    return moveTo(individual, position, true);
}

bool IndividualGrid::moveIndividualIfPlaced(IndividualImp *individual, float x, float y)
{
    if (!individual)
        return false;
    return moveToPoint(individual, x, y, true);
}

// Prepares what takes needs to judge an entry by its kind. The result points to the caller's
// species list and to mKindMatch, so it is for use during one search and not for keeping.
IndividualGrid::KindTest IndividualGrid::kindTest(const std::vector<Species *> &species)
{
    KindTest test;
    test.species = &species;
    test.single = species.size() == 1;
    test.onlyKind = kNoKind;
    test.unlisted = mUnlistedKinds;
    if (test.single) {
        Species *only = species.front();
        // The two species last searched for are tried before the list of kinds is walked.
        test.onlyKind = only == mSearchSpecies[0]   ? mSearchKind[0]
                        : only == mSearchSpecies[1] ? mSearchKind[1]
                                                    : rememberSearchKind(only);
    } else if (mKinds.size() != mMatchKindCount || species != mMatchSpecies) {
        // The table is made again only when the species asked or the kinds
        // listed changed since the last search of several species (kinds
        // are only ever added until the grid is reset).
        // At least one entry: an empty slot of a cell holds kind 0.
        mKindMatch.assign(std::max<size_t>(mKinds.size(), 1), 0);
        // One byte per kind: with kinds A, B, C and a search for C and A the table is 1, 0, 1.
        for (size_t k = 0; k < mKinds.size(); ++k)
            mKindMatch[k] = matchesSpecies(mKinds[k], species) ? 1 : 0;
        mMatchSpecies = species;
        mMatchKindCount = mKinds.size();
    }
    test.match = mKindMatch.data();
    return test;
}

// Meant for lists of several species. For a single one kindTest works with onlyKind and does not
// fill the table.
[[gnu::always_inline]] inline const unsigned char *IndividualGrid::kindMatchFor(const std::vector<Species *> &species)
{
    // The table of the last search of several species when these are its
    // species (compared one by one: the lists are short) and no kind was
    // listed since; else kindTest makes it again.
    const size_t n = species.size();
    bool same = mKinds.size() == mMatchKindCount && n == mMatchSpecies.size();
    for (size_t i = 0; same && i < n; ++i)
        same = species[i] == mMatchSpecies[i];
    return same ? mKindMatch.data() : kindTest(species).match;
}

// Entries marked kUnlistedKind are settled first, by reading the individual: that mark is shared
// by several species and is no index into the match table.
inline bool IndividualGrid::KindTest::takes(IndividualImp *member, uint16_t kind) const
{
    if (unlisted && kind == kUnlistedKind)
        return matches(member, *species);
    return single ? kind == onlyKind : match[kind] != 0;
}

// Calls visit for each matching entry of a cell, in filing order. The entry pointers are taken
// once, so visit must not add to or remove from this cell.
template <class Visit>
void IndividualGrid::visitMatching(size_t index, const KindTest &test, Visit &&visit) const
{
    const Cell &cell = mCells[index];
    const bool spilled = cell.count == kSpilled;
    IndividualImp *const *members = spilled ? cell.spill.data : cell.members;
    const uint16_t *kinds = spilled ? spillKinds(cell.spill) : cell.kinds;
    const size_t count = spilled ? cell.spill.size : cell.count;
    for (size_t i = 0; i < count; ++i) {
        if (test.takes(members[i], kinds[i]))
            visit(members[i]);
    }
}

void IndividualGrid::getIndividualsInGridSquare(int row, int column, std::vector<Individual *> &found,
                                                const std::vector<Species *> &species)
{
    if (row < 0 || column < 0 || row >= mRows || column >= mColumns)
        return;
    getIndividualsInGridRect(row, row, column, column, found, species);
}

// Looks the species up without adding it and keeps the answer for the next search, pushing out the
// older of the two.
uint16_t IndividualGrid::rememberSearchKind(Species *species)
{
    const uint16_t kind = listedKind(species);
    // Absence is not remembered, because filing an individual of this species later would give it
    // a kind.
    if (kind == kNoKind)
        return kNoKind;
    mSearchSpecies[1] = mSearchSpecies[0];
    mSearchKind[1] = mSearchKind[0];
    mSearchSpecies[0] = species;
    mSearchKind[0] = kind;
    return kind;
}

// Appends to found without clearing it. Two single-cell cases are answered directly; all else,
// including spilled cells with several species, goes to collectBlock.
void IndividualGrid::getIndividualsInGridRect(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                              std::vector<Individual *> &found,
                                              const std::vector<Species *> &species)
{
    if (firstRow == lastRow && firstColumn == lastColumn && species.size() == 1) {
        // One cell, one species: the common search of an individual's own
        // cell, told by kind alone without the block scratch.
        GridCellEntries entries;
        if (cellOfSpecies(firstRow, firstColumn, species.front(), entries)) {
            for (size_t i = 0; i < entries.count; ++i) {
                if (entries.kinds[i] == entries.kind)
                    found.push_back(entries.members[i]);
            }
            return;
        }
    }
    if (firstRow == lastRow && firstColumn == lastColumn && species.size() > 1 && !mUnlistedKinds &&
        firstRow >= 0 && firstColumn >= 0 && firstRow < mRows && firstColumn < mColumns && !mCells.empty()) {
        // One cell, several species (an occupancy check): its few entries
        // told by the kind table straight into found.
        const KindTest test = kindTest(species);
        const Cell &cell = mCells[indexOf(firstRow, firstColumn)];
        // A spilled cell falls through to the block search, which knows how to read its buffer.
        if (cell.count != kSpilled) {
            const unsigned count = cell.count;
            for (unsigned i = 0; i < count; ++i) {
                if (test.match[cell.kinds[i]])
                    found.push_back(cell.members[i]);
            }
            return;
        }
    }
    collectBlock(firstRow, lastRow, firstColumn, lastColumn, found, species);
}

// Several species in an inline cell are handled here, leaving out skip as the entries are read.
// Other cases use the ordinary search and cut skip afterwards.
void IndividualGrid::getSpeciesInCellExcept(int row, int column, std::vector<Individual *> &found,
                                            const std::vector<Species *> &species, const Individual *skip)
{
    if (species.size() > 1 && !mUnlistedKinds && row >= 0 && column >= 0 && row < mRows && column < mColumns &&
        !mCells.empty()) {
        const Cell &cell = mCells[indexOf(row, column)];
        if (cell.count != kSpilled) {
            const unsigned count = cell.count;
            // An empty cell is settled before the species are compared with those of the last
            // search.
            if (count == 0)
                return;
            const unsigned char *match = kindMatchFor(species);
            for (unsigned i = 0; i < count; ++i) {
                IndividualImp *member = cell.members[i];
                if (match[cell.kinds[i]] && member != skip)
                    found.push_back(member);
            }
            return;
        }
    }
    const size_t start = found.size();
    getIndividualsInGridRect(row, row, column, column, found, species);
    // Only what this call added is searched for skip, so earlier results in found stay even if
    // skip is among them.
    found.erase(std::remove(found.begin() + std::ptrdiff_t(start), found.end(), skip), found.end());
}

// Finds one species in a block, leaving out skip. When kinds suffice it tries the small-block walk
// first and the wide one if that declines.
void IndividualGrid::getSpeciesInGridRectExcept(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                                std::vector<Individual *> &found, Species *species,
                                                const Individual *skip)
{
    if (mUnlistedKinds || !species) [[unlikely]] {
        generalSearchExcept(firstRow, lastRow, firstColumn, lastColumn, found, species, skip);
        return;
    }
    if (!clipRange(firstRow, lastRow, firstColumn, lastColumn))
        return;
    const uint16_t kind = species == mSearchSpecies[0]   ? mSearchKind[0]
                          : species == mSearchSpecies[1] ? mSearchKind[1]
                                                         : rememberSearchKind(species);
    // Each species filed since the last reset has a kind here, as the case of unlisted species was
    // sent off above. Without one there can be no match.
    if (kind == kNoKind)
        return;
    const int width = lastColumn - firstColumn + 1;
    // A false result means a spilled cell was met and nothing was appended, so the wide walk can
    // start from the beginning without repeating entries.
    if (size_t(lastRow - firstRow + 1) * size_t(width) <= kShortBlockCells &&
        shortBlockExcept(firstRow, lastRow, firstColumn, width, found, kind, skip))
        return;
    wideBlockExcept(firstRow, lastRow, firstColumn, width, found, kind, skip);
}

// Collects the matches into a list of its own and counts them, so it costs as much as the search
// itself.
size_t IndividualGrid::countByGeneralSearch(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                            Species *species, const Individual *skip)
{
    std::vector<Individual *> found;
    getSpeciesInGridRectExcept(firstRow, lastRow, firstColumn, lastColumn, found, species, skip);
    return found.size();
}

void IndividualGrid::generalSearchExcept(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                         std::vector<Individual *> &found, Species *species, const Individual *skip)
{
    // Kinds cannot tell every entry: the general search, then the cut.
    const size_t start = found.size();
    // The list is a member so that its storage is reused from one search to the next.
    mOneSearchSpecies.assign(1, species);
    getIndividualsInGridRect(firstRow, lastRow, firstColumn, lastColumn, found, mOneSearchSpecies);
    found.erase(std::remove(found.begin() + std::ptrdiff_t(start), found.end(), skip), found.end());
}

// The range must already be cut to the grid. Matches are appended behind what found holds.
void IndividualGrid::wideBlockExcept(int firstRow, int lastRow, int firstColumn, int width,
                                     std::vector<Individual *> &found, uint16_t kind, const Individual *skip) const
{
    // Room for every inline slot of the block is made at once; each entry
    // is written and the end moves on only over a match (no branch per
    // entry), the room left over is cut at the end.
    static_assert(kInline == 3, "the slots are walked one by one");
    size_t used = found.size();
    // A block of 4 rows by 10 columns makes 120 slots. The end can never pass the number of
    // entries read, so every write lands inside the room.
    found.resize(used + size_t(lastRow - firstRow + 1) * size_t(width) * kInline);
    for (int row = firstRow; row <= lastRow; ++row) {
        const Cell *cells = mCells.data() + indexOf(row, firstColumn);
        Individual **out = found.data() + used;
        for (int c = 0; c < width; ++c) {
            const Cell &cell = cells[c];
            const unsigned count = cell.count;
            if (count == kSpilled) [[unlikely]] {
                // The end is kept as an offset, because the resize below may move the storage and
                // leave out pointing to the old place.
                used = size_t(out - found.data());
                const SpillBuffer &spill = cell.spill;
                const size_t many = spill.size;
                const uint16_t *kinds = spillKinds(spill);
                // This cell's entries on top of the inline room already made.
                found.resize(found.size() + many);
                out = found.data() + used;
                for (size_t i = 0; i < many; ++i) {
                    *out = spill.data[i];
                    // The step is 1 only if both tests hold; otherwise the next entry overwrites
                    // this one.
                    out += unsigned(kinds[i] == kind) & unsigned(spill.data[i] != skip);
                }
                continue;
            }
            // Only the entries held: most cells of a search hold none or one.
            for (unsigned i = 0; i < count; ++i) {
                IndividualImp *member = cell.members[i];
                *out = member;
                out += unsigned(cell.kinds[i] == kind) & unsigned(member != skip);
            }
        }
        used = size_t(out - found.data());
    }
    // Cuts the unused slots, so found ends with the last match.
    found.resize(used);
}

// Works only for blocks of at most kShortBlockCells cells, which the caller checks, since the room
// below has a fixed size. found is touched only once the whole block has been walked.
[[gnu::always_inline]] inline bool IndividualGrid::shortBlockExcept(int firstRow, int lastRow, int firstColumn,
                                                                   int width, std::vector<Individual *> &found,
                                                                   uint16_t kind, const Individual *skip) const
{
    // Each entry is written to the room and the end moves on only over a
    // match; the block's few matches are then appended at once.
    Individual *room[kShortBlockCells * kInline];
    size_t taken = 0;
    // One cell's entries into the room; false for a spilled cell.
    auto walk = [&](const Cell &cell) {
        const unsigned count = cell.count;
        if (count == 0)
            return true;
        // The room counts on three entries per cell, and a spilled cell can hold any number.
        if (count == kSpilled) [[unlikely]]
            return false;
        // The inline slots one by one: most cells hold one entry.
        static_assert(kInline == 3, "the slots are walked one by one");
        auto slot = [&](unsigned i) {
            IndividualImp *member = cell.members[i];
            room[taken] = member;
            taken += unsigned(cell.kinds[i] == kind) & unsigned(member != skip);
        };
        slot(0);
        if (count > 1) {
            slot(1);
            if (count > 2)
                slot(2);
        }
        return true;
    };
    if (width == 3) {
        // The common block of three columns, walked without a column loop.
        for (int row = firstRow; row <= lastRow; ++row) {
            const Cell *cells = mCells.data() + indexOf(row, firstColumn);
            if (!walk(cells[0]) || !walk(cells[1]) || !walk(cells[2]))
                return false;
        }
    } else {
        for (int row = firstRow; row <= lastRow; ++row) {
            const Cell *cells = mCells.data() + indexOf(row, firstColumn);
            for (int c = 0; c < width; ++c)
                if (!walk(cells[c]))
                    return false;
        }
    }
    if (taken != 0)
        found.insert(found.end(), room, room + taken);
    return true;
}

// The general block search, for one or several species. It gathers matches in mBlockScratch, which
// keeps its size between searches, and appends them to found at the end.
void IndividualGrid::collectBlock(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                  std::vector<Individual *> &found, const std::vector<Species *> &species)
{
    if (species.empty() || !clipRange(firstRow, lastRow, firstColumn, lastColumn))
        return;
    // Matches are told by the kinds stored in the cells, so no individual is
    // read (unless its species is beyond the kind table). Each entry is
    // written to the scratch list and the end moves on only over a match, so
    // cells of mixed species cost no mispredicted branches.
    const KindTest test = kindTest(species);
    const bool single = test.single;
    const uint16_t onlyKind = test.onlyKind;
    const unsigned char *kindMatch = test.match;
    const bool unlisted = test.unlisted;
    auto takes = [&test](IndividualImp *member, uint16_t kind) { return test.takes(member, kind); };
    const int width = lastColumn - firstColumn + 1;
    // The most entries a row can give if none of its cells is spilled, such as 15 for five
    // columns.
    const size_t rowRoom = size_t(width) * kInline;
    size_t used = 0;
    if (single && !unlisted) {
        // The common search of one species: cells held inline are walked
        // without a test per cell beyond the spill mark.
        static_assert(kInline == 3, "the slots are walked one by one");
        for (int row = firstRow; row <= lastRow; ++row) {
            // Growing to at least twice the old size keeps the number of reallocations low in a
            // large block.
            if (mBlockScratch.size() < used + rowRoom)
                mBlockScratch.resize(std::max(used + rowRoom, 2 * mBlockScratch.size()));
            const Cell *cells = mCells.data() + indexOf(row, firstColumn);
            Individual **out = mBlockScratch.data() + used;
            for (int c = 0; c < width; ++c) {
                const Cell &cell = cells[c];
                const unsigned count = cell.count;
                if (count == kSpilled) [[unlikely]] {
                    used = size_t(out - mBlockScratch.data());
                    const SpillBuffer &spill = cell.spill;
                    const size_t many = spill.size;
                    const uint16_t *kinds = spillKinds(spill);
                    // Counts this cell's entries plus a whole row of inline slots, so the cells
                    // after it need no check of their own.
                    const size_t room = used + many + rowRoom;
                    if (mBlockScratch.size() < room)
                        mBlockScratch.resize(std::max(room, 2 * mBlockScratch.size()));
                    out = mBlockScratch.data() + used;
                    for (size_t i = 0; i < many; ++i) {
                        *out = spill.data[i];
                        out += kinds[i] == onlyKind ? 1 : 0;
                    }
                    continue;
                }
                // All three slots are copied whatever the count. With a count of 2 and all three
                // kinds matching, the third is written but 2 < 2 is false, so the end moves by two
                // only.
                out[0] = cell.members[0];
                out += unsigned(0 < count) & unsigned(cell.kinds[0] == onlyKind);
                out[0] = cell.members[1];
                out += unsigned(1 < count) & unsigned(cell.kinds[1] == onlyKind);
                out[0] = cell.members[2];
                out += unsigned(2 < count) & unsigned(cell.kinds[2] == onlyKind);
            }
            used = size_t(out - mBlockScratch.data());
        }
        found.insert(found.end(), mBlockScratch.begin(), mBlockScratch.begin() + std::ptrdiff_t(used));
        return;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        if (mBlockScratch.size() < used + rowRoom)
            mBlockScratch.resize(std::max(used + rowRoom, 2 * mBlockScratch.size()));
        const Cell *cells = mCells.data() + indexOf(row, firstColumn);
        for (int c = 0; c < width; ++c) {
            const Cell &cell = cells[c];
            const unsigned count = cell.count;
            if (count != kSpilled) {
                // Every slot of the cell is read, those past its count (left
                // from earlier members, or empty) never taken.
                Individual **out = mBlockScratch.data() + used;
                if (!unlisted) {
                    for (unsigned i = 0; i < kInline; ++i) {
                        *out = cell.members[i];
                        out += unsigned(i < count) & unsigned(kindMatch[cell.kinds[i]]);
                    }
                } else {
                    // This loop stops at the count because takes may read the individual itself,
                    // and a slot past the count can name one that has left the cell.
                    for (unsigned i = 0; i < count; ++i) {
                        *out = cell.members[i];
                        out += takes(cell.members[i], cell.kinds[i]) ? 1 : 0;
                    }
                }
                used = size_t(out - mBlockScratch.data());
                continue;
            }
            const SpillBuffer &spill = cell.spill;
            const size_t many = spill.size;
            const uint16_t *kinds = spillKinds(spill);
            // Room for this cell and the inline ones left in the row.
            const size_t room = used + many + rowRoom;
            if (mBlockScratch.size() < room)
                mBlockScratch.resize(std::max(room, 2 * mBlockScratch.size()));
            Individual **out = mBlockScratch.data() + used;
            for (size_t i = 0; i < many; ++i) {
                *out = spill.data[i];
                out += takes(spill.data[i], kinds[i]) ? 1 : 0;
            }
            used = size_t(out - mBlockScratch.data());
        }
    }
    found.insert(found.end(), mBlockScratch.begin(), mBlockScratch.begin() + std::ptrdiff_t(used));
}

// Cells on the edge of the range may lie partly outside the rectangle, so their members are tested
// by position; the cells within are taken whole.
void IndividualGrid::getIndividualsInRect(const jovRect &rect, std::vector<Individual *> &found,
                                          const std::vector<Species *> &species)
{
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    if (species.empty() ||
        !boxRange(rect.minPoint.x, rect.minPoint.y, rect.maxPoint.x, rect.maxPoint.y, firstRow, lastRow,
                  firstColumn, lastColumn))
        return;
    // Inner cells lie wholly inside the rectangle.
    if (lastRow - firstRow >= 2 && lastColumn - firstColumn >= 2)
        getIndividualsInGridRect(firstRow + 1, lastRow - 1, firstColumn + 1, lastColumn - 1, found, species);
    const KindTest test = kindTest(species);
    // Tests one edge cell: first by kind, then by position, so positions are read only for members
    // of the right species.
    auto border = [&](int row, int column) {
        visitMatching(indexOf(row, column), test, [&](IndividualImp *individual) {
            if (rect.contains(individual->position()))
                found.push_back(individual);
        });
    };
    // The first and last rows in full, corners included. A range of one row is visited once.
    for (int column = firstColumn; column <= lastColumn; ++column) {
        border(firstRow, column);
        if (lastRow != firstRow)
            border(lastRow, column);
    }
    // The two side columns between those rows. For rows 2 to 5 and columns 3 to 6 this visits rows
    // 3 and 4 at columns 3 and 6, so no cell is visited twice.
    for (int row = firstRow + 1; row < lastRow; ++row) {
        border(row, firstColumn);
        if (lastColumn != firstColumn)
            border(row, lastColumn);
    }
}

// The cells under the circle's bounding box are searched and each matching member is then
// measured. Results come row by row, not by distance.
void IndividualGrid::getIndividualsInCircle(const jovPosition &center, float radius,
                                            std::vector<Individual *> &found, const std::vector<Species *> &species)
{
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    if (species.empty() || !boxRange(center.x - radius, center.y - radius, center.x + radius, center.y + radius,
                                     firstRow, lastRow, firstColumn, lastColumn))
        return;
    const float squareRadius = radius * radius;
    const KindTest test = kindTest(species);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            visitMatching(indexOf(row, column), test, [&](IndividualImp *individual) {
                // Squared distances avoid a square root. The limit itself is left out: with radius
                // 5, a member 3 across and 4 up has 25, which is not below 25.
                if (individual->position().getSquareDistanceTo(center) < squareRadius)
                    found.push_back(individual);
            });
        }
    }
}

// Finds members closer than width to the line between the two points. width counts to each side,
// so the strip is twice as wide, and its ends are rounded because distance is taken to the
// segment.
void IndividualGrid::getIndividualsAlongTrajectory(const jovPosition &from, const jovPosition &to, float width,
                                                   std::vector<Individual *> &found,
                                                   const std::vector<Species *> &species)
{
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    // The ends may come in any order. From (10, 4) to (2, 8) with width 1, the box runs from 1 to
    // 11 in x and from 3 to 9 in y.
    if (species.empty() ||
        !boxRange(std::min(from.x, to.x) - width, std::min(from.y, to.y) - width, std::max(from.x, to.x) + width,
                  std::max(from.y, to.y) + width, firstRow, lastRow, firstColumn, lastColumn))
        return;
    const float squareWidth = width * width;
    const KindTest test = kindTest(species);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            visitMatching(indexOf(row, column), test, [&](IndividualImp *individual) {
                if (individual->position().getSquareDistanceToLineSegment(from, to) < squareWidth)
                    found.push_back(individual);
            });
        }
    }
}

} // namespace ZylModel
