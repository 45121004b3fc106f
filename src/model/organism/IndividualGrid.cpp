#include "model/organism/IndividualGrid.h"

#include "model/core/ZylModelException.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <new>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovRect;

namespace {

bool matchesSpecies(Species *own, const std::vector<Species *> &species)
{
    for (Species *entry : species) {
        if (entry == own)
            return true;
    }
    return false;
}

bool matches(IndividualImp *individual, const std::vector<Species *> &species)
{
    return matchesSpecies(individual->getSpeciesImp(), species);
}

} // namespace

IndividualGrid::~IndividualGrid() = default;

void IndividualGrid::refreshHead(size_t index)
{
    const std::vector<IndividualImp *> &list = mCells[index];
    CellHead &head = mHeads[index];
    mCounts[index] = (unsigned char)(std::min<size_t>(list.size(), 255));
    const size_t shown = std::min<size_t>(list.size(), kHeadEntries);
    for (size_t i = 0; i < shown; ++i) {
        head.members[i] = list[i];
        head.kinds[i] = list[i]->getSpeciesImp();
    }
}

int IndividualGrid::axisIndex(float value, float origin, float cellSize, int count)
{
    const float cells = (value - origin) / cellSize;
    const float last = float(count - 1);
    // A NaN compares false and lands in the last cell, as a far point does.
    if (!(cells < last))
        return count - 1;
    if (cells <= -1.0f)
        return -1;
    return int(cells); // truncation toward zero: (-1, 0) gives 0
}

bool IndividualGrid::cellOf(const jovPosition &position, int &row, int &column) const
{
    if (mCells.empty())
        return false;
    row = rowOf(position.y);
    column = columnOf(position.x);
    return row >= 0 && column >= 0;
}

bool IndividualGrid::hasCell(const jovPosition &position) const
{
    int row = 0;
    int column = 0;
    return cellOf(position, row, column);
}

const std::vector<IndividualImp *> *IndividualGrid::cell(int row, int column) const
{
    if (row < 0 || column < 0 || row >= mRows || column >= mColumns || mCells.empty())
        return nullptr;
    return &mCells[size_t(row) * size_t(mColumns) + size_t(column)];
}

bool IndividualGrid::clipRange(int &firstRow, int &lastRow, int &firstColumn, int &lastColumn) const
{
    if (mCells.empty())
        return false;
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    lastRow = std::min(lastRow, mRows - 1);
    lastColumn = std::min(lastColumn, mColumns - 1);
    return firstRow <= lastRow && firstColumn <= lastColumn;
}

bool IndividualGrid::boxRange(float minX, float minY, float maxX, float maxY, int &firstRow, int &lastRow,
                              int &firstColumn, int &lastColumn) const
{
    firstColumn = columnOf(minX);
    firstRow = rowOf(minY);
    lastColumn = columnOf(maxX);
    lastRow = rowOf(maxY);
    return clipRange(firstRow, lastRow, firstColumn, lastColumn);
}

bool IndividualGrid::clearAll()
{
    for (auto &list : mCells)
        list.clear();
    std::fill(mCounts.begin(), mCounts.end(), (unsigned char)0);
    return true;
}

void IndividualGrid::resetGrid(float originY, float originX, int rows, int columns, float cellSize)
{
    try {
        clearAll();
        mCells.clear();
        mCells.shrink_to_fit();
        mHeads.clear();
        mHeads.shrink_to_fit();
        mCounts.clear();
        mCounts.shrink_to_fit();
        mOriginY = originY;
        mOriginX = originX;
        mCellSize = cellSize;
        if (rows < 1 || columns < 1) {
            mRows = 0;
            mColumns = 0;
            return;
        }
        mRows = rows;
        mColumns = columns;
        mCells.resize(size_t(rows) * size_t(columns));
        mHeads.resize(mCells.size());
        mCounts.resize(mCells.size());
    } catch (const ZylModelException &) {
        throw;
    } catch (const std::bad_alloc &) {
        mRows = mColumns = 0;
        mCells.clear();
        mHeads.clear();
        mCounts.clear();
        throw ZylModelException("Error allocating memory");
    } catch (...) {
        mRows = mColumns = 0;
        mCells.clear();
        mHeads.clear();
        mCounts.clear();
        throw ZylModelException("Error resetting model");
    }
}

bool IndividualGrid::addIndividual(IndividualImp *individual, const jovPosition &position)
{
    int row = 0;
    int column = 0;
    if (!individual || !cellOf(position, row, column))
        return false;
    const size_t index = size_t(row) * size_t(mColumns) + size_t(column);
    std::vector<IndividualImp *> &list = mCells[index];
    list.push_back(individual);
    const size_t before = list.size() - 1;
    if (before < kHeadEntries) {
        mHeads[index].members[before] = individual;
        mHeads[index].kinds[before] = individual->getSpeciesImp();
    }
    mCounts[index] = (unsigned char)(std::min<size_t>(list.size(), 255));
    individual->setPosition(position);
    return true;
}

void IndividualGrid::removeIndividual(IndividualImp *individual)
{
    if (!individual)
        return;
    int row = 0;
    int column = 0;
    if (cellOf(individual->positionRef(), row, column)) {
        const size_t index = size_t(row) * size_t(mColumns) + size_t(column);
        auto &list = mCells[index];
        list.erase(std::remove(list.begin(), list.end(), individual), list.end());
        refreshHead(index);
    }
    individual->setPosition(jovPosition(NoTraitValue, NoTraitValue));
}

bool IndividualGrid::moveIndividual(IndividualImp *individual, const jovPosition &position)
{
    removeIndividual(individual);
    return addIndividual(individual, position);
}

void IndividualGrid::getIndividualsInGridSquare(int row, int column, std::vector<Individual *> &found,
                                                const std::vector<Species *> &species)
{
    const std::vector<IndividualImp *> *list = cell(row, column);
    if (!list || species.empty())
        return;
    for (IndividualImp *individual : *list) {
        if (matches(individual, species))
            found.push_back(individual);
    }
}

void IndividualGrid::getIndividualsInGridRect(int firstRow, int lastRow, int firstColumn, int lastColumn,
                                              std::vector<Individual *> &found,
                                              const std::vector<Species *> &species)
{
    if (species.empty() || !clipRange(firstRow, lastRow, firstColumn, lastColumn))
        return;
    // Each entry is written to the scratch list and the end moves on only
    // over a match, so cells of mixed species cost no mispredicted branches.
    // Cells holding more than their head read the list and the individuals.
    const bool single = species.size() == 1;
    Species *const only = species.front();
    const int width = lastColumn - firstColumn + 1;
    size_t used = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const size_t base = size_t(row) * size_t(mColumns) + size_t(firstColumn);
        const CellHead *heads = mHeads.data() + base;
        const unsigned char *counts = mCounts.data() + base;
        for (int c = 0; c < width; ++c) {
            unsigned count = counts[c];
            if (count == 0)
                continue;
            const CellHead &head = heads[c];
            if (count > kHeadEntries)
                count = unsigned(mCells[base + size_t(c)].size());
            if (mBlockScratch.size() < used + count)
                mBlockScratch.resize(std::max<size_t>(used + count, 2 * mBlockScratch.size()));
            Individual **out = mBlockScratch.data() + used;
            if (count > kHeadEntries) {
                for (IndividualImp *individual : mCells[base + size_t(c)]) {
                    *out = individual;
                    out += matches(individual, species) ? 1 : 0;
                }
            } else if (single) {
                for (unsigned i = 0; i < count; ++i) {
                    *out = head.members[i];
                    out += head.kinds[i] == only ? 1 : 0;
                }
            } else {
                for (unsigned i = 0; i < count; ++i) {
                    *out = head.members[i];
                    out += matchesSpecies(head.kinds[i], species) ? 1 : 0;
                }
            }
            used = size_t(out - mBlockScratch.data());
        }
    }
    found.insert(found.end(), mBlockScratch.begin(), mBlockScratch.begin() + std::ptrdiff_t(used));
}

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
    auto border = [&](int row, int column) {
        for (IndividualImp *individual : cellAt(row, column)) {
            if (matches(individual, species) && rect.contains(individual->positionRef()))
                found.push_back(individual);
        }
    };
    for (int column = firstColumn; column <= lastColumn; ++column) {
        border(firstRow, column);
        if (lastRow != firstRow)
            border(lastRow, column);
    }
    for (int row = firstRow + 1; row < lastRow; ++row) {
        border(row, firstColumn);
        if (lastColumn != firstColumn)
            border(row, lastColumn);
    }
}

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
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            for (IndividualImp *individual : cellAt(row, column)) {
                if (matches(individual, species) &&
                    individual->positionRef().getSquareDistanceTo(center) < squareRadius)
                    found.push_back(individual);
            }
        }
    }
}

void IndividualGrid::getIndividualsAlongTrajectory(const jovPosition &from, const jovPosition &to, float width,
                                                   std::vector<Individual *> &found,
                                                   const std::vector<Species *> &species)
{
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    if (species.empty() ||
        !boxRange(std::min(from.x, to.x) - width, std::min(from.y, to.y) - width, std::max(from.x, to.x) + width,
                  std::max(from.y, to.y) + width, firstRow, lastRow, firstColumn, lastColumn))
        return;
    const float squareWidth = width * width;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            for (IndividualImp *individual : cellAt(row, column)) {
                if (matches(individual, species) &&
                    individual->positionRef().getSquareDistanceToLineSegment(from, to) < squareWidth)
                    found.push_back(individual);
            }
        }
    }
}

} // namespace ZylModel
