/*
 * Reads and changes the cells of an environment on a running site. Point arguments are first
 * turned into a row and column by the current grid; writes then go through setCell, which touches
 * the initial grid only when alsoInitial is set. The discrete layer translates between codes and
 * state names through its environment, and measures areas, extents and edges on current values
 * alone. The quantitative layer here only fills its grids and snapshots them. Both grids of a
 * layer are built from the same arguments, and the whole-grid copies depend on that equal shape.
 */
#include "model/site/EnvironmentLayer.h"

#include "model/site/EnvironmentImp.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <algorithm>

namespace ZylModel {

// Virtual in the base, so deleting a layer through a GridEnvLayer pointer also frees the grids of
// the derived layer.
GridEnvLayer::~GridEnvLayer() = default;

// ---- DiscreteGridEnvLayer ---------------------------------------------------

DiscreteGridEnvLayer::DiscreteGridEnvLayer(float originY, float originX, int rows, int cols, float cellSize,
                                           DiscreteEnvironmentImp *environment)
    : mEnvironment(environment), mCurrent(originY, originX, rows, cols, cellSize),
      mInitial(originY, originX, rows, cols, cellSize)
{
    // The Grid constructor stores only the shape, so without initData there would be no cells for
    // at() to index. The cells start at zero.
    mCurrent.initData();
    mInitial.initData();
}

// The environment is held by plain pointer and is not deleted here; it must outlive the calls that
// look up state names.
DiscreteGridEnvLayer::~DiscreteGridEnvLayer() = default;

void DiscreteGridEnvLayer::populateGrid(short code, bool alsoInitial)
{
    mCurrent.fill(code);
    if (alsoInitial)
        mInitial.fill(code);
}

void DiscreteGridEnvLayer::setInitialFromCurrent()
{
    // The count comes from the source grid, so the target must already have as many cells.
    std::copy(mCurrent.data(), mCurrent.data() + mCurrent.cellCount(), mInitial.data());
}

void DiscreteGridEnvLayer::resetToInitial()
{
    std::copy(mInitial.data(), mInitial.data() + mInitial.cellCount(), mCurrent.data());
}

void DiscreteGridEnvLayer::getRowColFromCoord(float y, float x, int &row, int &col) const
{
    // Points past the far edge land in the last row or column, but a point a cell or more before
    // the origin gives a negative index, which the caller has to handle.
    row = mCurrent.rowOf(y);
    col = mCurrent.colOf(x);
}

short DiscreteGridEnvLayer::getValueAtPoint(float x, float y) const
{
    return mCurrent.at(mCurrent.rowOf(y), mCurrent.colOf(x));
}

jovTools::jovString DiscreteGridEnvLayer::getStringValueAtPoint(float x, float y) const
{
    // A layer may have no environment; its codes then have no names and the result is an empty
    // string.
    return mEnvironment ? mEnvironment->getState(getValueAtPoint(x, y)) : jovTools::jovString();
}

jovTools::jovString DiscreteGridEnvLayer::getStringValueAtRowCol(int row, int col) const
{
    return mEnvironment ? mEnvironment->getState(getValueAtRowCol(row, col)) : jovTools::jovString();
}

void DiscreteGridEnvLayer::setValueAtPoint(float x, float y, short code, bool alsoInitial)
{
    setCell(mCurrent.rowOf(y), mCurrent.colOf(x), code, alsoInitial);
}

void DiscreteGridEnvLayer::setValueAtRowCol(int row, int col, short code, bool alsoInitial)
{
    setCell(row, col, code, alsoInitial);
}

void DiscreteGridEnvLayer::setValueForRect(const jovTools::jovRect &rect, short code, bool alsoInitial)
{
    const float cell = mCurrent.getCellSize();
    const float oy = mCurrent.getOriginY();
    const float ox = mCurrent.getOriginX();
    const int rows = mCurrent.getRows();
    const int cols = mCurrent.getCols();
    // First cell of the range. With 10 cells of size 1 from 0, a minimum of 10 is capped to index
    // 9, whose far edge is 10, so it moves on to 10. That is past the last cell and leaves the
    // range empty instead of painting the last cell.
    auto low = [cell](float v, float origin, int count) {
        int index = int(std::min(float(count - 1), (v - origin) / cell));
        if (float(index) * cell + origin + cell == v)
            ++index;
        return std::max(index, 0);
    };
    // Last cell of the range. A maximum of 3 gives index 3, which starts exactly at 3, so it steps
    // back to 2; 3.5 keeps index 3. A maximum on the origin gives -1, an empty range.
    auto high = [cell](float v, float origin, int count) {
        int index = int(std::min(float(count - 1), (v - origin) / cell));
        if (float(index) * cell + origin == v)
            --index;
        return std::min(index, count - 1);
    };
    const int rowLow = low(rect.minPoint.y, oy, rows);
    const int rowHigh = high(rect.maxPoint.y, oy, rows);
    const int colLow = low(rect.minPoint.x, ox, cols);
    const int colHigh = high(rect.maxPoint.x, ox, cols);
    // Also catches a rectangle of no width on a cell boundary: from 3 to 3 gives low 3 and high 2.
    if (rowLow > rowHigh || colLow > colHigh)
        return;
    for (int row = rowLow; row <= rowHigh; ++row)
        for (int col = colLow; col <= colHigh; ++col)
            setCell(row, col, code, alsoInitial);
}

void DiscreteGridEnvLayer::setValueForCircle(const jovTools::jovPosition &center, float radius, short code,
                                             bool alsoInitial)
{
    const float cell = mCurrent.getCellSize();
    const float oy = mCurrent.getOriginY();
    const float ox = mCurrent.getOriginX();
    const int rows = mCurrent.getRows();
    const int cols = mCurrent.getCols();
    // The four bounds only narrow the search to the circle's bounding box, clipped to the grid;
    // the distance test below decides.
    const int rowLow = std::max(0, int(std::min(float(rows - 1), (center.y - radius - oy) / cell)));
    const int rowHigh = std::min(rows - 1, int(std::min(float(rows - 1), (center.y + radius - oy) / cell)));
    const int colLow = std::max(0, int(std::min(float(cols - 1), (center.x - radius - ox) / cell)));
    const int colHigh = std::min(cols - 1, int(std::min(float(cols - 1), (center.x + radius - ox) / cell)));
    if (rowLow > rowHigh || colLow > colHigh)
        return;
    const float r2 = radius * radius;
    for (int row = rowLow; row <= rowHigh; ++row) {
        const float dy = oy + float(row) * cell - center.y;
        for (int col = colLow; col <= colHigh; ++col) {
            const float dx = ox + float(col) * cell - center.x;
            // Compares squares to avoid a root, and a corner exactly on the circle counts. With
            // cells of size 1, radius 1 and the centre on the corner of cell (5, 5), that cell and
            // its four side neighbours are set; the diagonal ones have 2 > 1.
            if (dx * dx + dy * dy <= r2)
                setCell(row, col, code, alsoInitial);
        }
    }
}

float DiscreteGridEnvLayer::getAreaOfValue(const jovTools::jovString &name) const
{
    // Without an environment the code searched for is -1.
    const short code = mEnvironment ? mEnvironment->getReverseState(name) : short(-1);
    const long count = long(std::count(mCurrent.data(), mCurrent.data() + mCurrent.cellCount(), code));
    const float cell = mCurrent.getCellSize();
    // Twelve cells of size 0.5 give 12 x 0.25 = 3.
    return float(count) * cell * cell;
}

// Measures a cross through the point's cell, not the whole patch: matching cells off its row and
// column are not seen. The counts start at 1 for the cell itself, so two matches to the right and
// one to the left at cell size 2 give a width of 8.
void DiscreteGridEnvLayer::getExtentOfContiguousArea(float x, float y, float &width, float &height) const
{
    const int row = mCurrent.rowOf(y);
    const int col = mCurrent.colOf(x);
    const short value = mCurrent.at(row, col);
    int across = 1;
    for (int c = col + 1; c < mCurrent.getCols() && mCurrent.at(row, c) == value; ++c)
        ++across;
    for (int c = col - 1; c >= 0 && mCurrent.at(row, c) == value; --c)
        ++across;
    int along = 1;
    for (int r = row + 1; r < mCurrent.getRows() && mCurrent.at(r, col) == value; ++r)
        ++along;
    for (int r = row - 1; r >= 0 && mCurrent.at(r, col) == value; --r)
        ++along;
    width = mCurrent.getCellSize() * float(across);
    height = mCurrent.getCellSize() * float(along);
}

float DiscreteGridEnvLayer::getLengthOfEdge(float x, float y, jovTools::jovPosition &end1,
                                            jovTools::jovPosition &end2) const
{
    // Set first, so that the returns of 0 below leave both ends at (0, 0).
    end1 = jovTools::jovPosition(0.0f, 0.0f);
    end2 = jovTools::jovPosition(0.0f, 0.0f);
    const int rows = mCurrent.getRows();
    const int cols = mCurrent.getCols();
    const int row = mCurrent.rowOf(y);
    const int col = mCurrent.colOf(x);
    // Must come before the lambda is used, since at() does not check its indices. A grid without
    // rows or columns is caught too, as its cap of -1 makes the index negative.
    if (row < 0 || col < 0 || row >= rows || col >= cols)
        return 0.0f;
    const short edge = mEnvironment ? mEnvironment->getReverseState("Edge") : short(-1);
    if (edge < 0)
        return 0.0f;
    auto isEdge = [&](int r, int c) { return mCurrent.at(r, c) == edge; };

    // Starts at the point's own cell, while the search to the left starts beside it, so an edge
    // cell under the point is found once, at distance 0. The value 4 * cols lies outside the grid
    // and means nothing was found.
    int right = 4 * cols;
    for (int c = col; c < cols; ++c)
        if (isEdge(row, c)) {
            right = c;
            break;
        }
    int left = -4 * cols;
    for (int c = col - 1; c >= 0; --c)
        if (isEdge(row, c)) {
            left = c;
            break;
        }
    int down = 4 * rows;
    for (int r = row; r < rows; ++r)
        if (isEdge(r, col)) {
            down = r;
            break;
        }
    int up = -4 * rows;
    for (int r = row - 1; r >= 0; --r)
        if (isEdge(r, col)) {
            up = r;
            break;
        }
    const bool foundH = right < cols || left >= 0;
    const bool foundV = down < rows || up >= 0;
    if (!foundH && !foundV)
        return 0.0f;

    // Distances in cells to the nearest edge cell each way; on a tie, down and right win.
    const int dUp = row - up;
    const int dDown = down - row;
    int vDist = std::min(dUp, dDown);
    const int vRow = dUp < dDown ? up : down;
    const int dLeft = col - left;
    const int dRight = right - col;
    int hDist = std::min(dLeft, dRight);
    const int hCol = dLeft < dRight ? left : right;
    // Both are 0 exactly when the point's own cell is an edge. The nearer of the previous edge
    // cells in its column and row then picks the run's direction: with one directly before it in
    // the column and none in the row, the gap of 1 is the smaller, so the run is measured along
    // the column.
    if (vDist == 0 && hDist == 0) {
        if ((down - up) < (right - left)) {
            vDist = 1;
            hDist = 0;
        } else {
            vDist = 0;
            hDist = 1;
        }
    }
    // Substitute distances of a direction without an edge cell may compare
    // smaller than a real one; the run is always measured where a cell was found.
    bool sideways = hDist < vDist;
    // With 20 rows and 2 columns, a point in column 1 has a substitute distance of 8 - 1 = 7, less
    // than a real edge 10 rows away. At least one direction has a find here, so the two
    // corrections cannot undo each other.
    if (sideways && !foundH)
        sideways = false;
    if (!sideways && !foundV)
        sideways = true;

    const float cell = mCurrent.getCellSize();
    // The nearest edge cell lies in the point's row, so the run is followed across it, up and down
    // that cell's column.
    if (sideways) {
        int low = row;
        int high = row;
        while (high + 1 < rows && isEdge(high + 1, hCol))
            ++high;
        while (low - 1 >= 0 && isEdge(low - 1, hCol))
            --low;
        const int length = isEdge(row, hCol) ? high - low + 1 : 0;
        end1 = jovTools::jovPosition(getXFromCol(hCol), getYFromRow(low));
        // One past the last cell, so the ends span the full run: rows 3 to 6 at size 0.5 from
        // origin 0 reach from 1.5 to 3.5, and the result is 0.5 x 4 x 10 = 20.
        end2 = jovTools::jovPosition(getXFromCol(hCol), getYFromRow(high + 1));
        return cell * float(length) * 10.0f;
    }
    // The same with the axes swapped: the edge cell lies in the point's column and the run is
    // followed along its row.
    int low = col;
    int high = col;
    while (high + 1 < cols && isEdge(vRow, high + 1))
        ++high;
    while (low - 1 >= 0 && isEdge(vRow, low - 1))
        --low;
    const int length = isEdge(vRow, col) ? high - low + 1 : 0;
    end1 = jovTools::jovPosition(getXFromCol(low), getYFromRow(vRow));
    end2 = jovTools::jovPosition(getXFromCol(high + 1), getYFromRow(vRow));
    return cell * float(length) * 10.0f;
}

void DiscreteGridEnvLayer::getRowColVecOfValue(const jovTools::jovString &name, std::vector<RowCol> &out) const
{
    const short code = mEnvironment ? mEnvironment->getReverseState(name) : short(-1);
    // Leaves out as it was; earlier entries are not cleared in any case.
    if (code < 0)
        return;
    for (int row = 0; row < mCurrent.getRows(); ++row)
        for (int col = 0; col < mCurrent.getCols(); ++col)
            if (mCurrent.at(row, col) == code)
                out.push_back(RowCol{row, col});
}

// ---- QuantGridEnvLayer ------------------------------------------------------

QuantGridEnvLayer::QuantGridEnvLayer(float originY, float originX, int rows, int cols, float cellSize,
                                     QuantEnvironmentImp *environment)
    : mEnvironment(environment), mCurrent(originY, originX, rows, cols, cellSize),
      mInitial(originY, originX, rows, cols, cellSize)
{
    // As in the discrete layer, the cells exist only from here on.
    mCurrent.initData();
    mInitial.initData();
}

QuantGridEnvLayer::~QuantGridEnvLayer() = default;

void QuantGridEnvLayer::populateGrid(float value, bool alsoInitial)
{
    // Without alsoInitial the two grids differ from here until a later call brings them together.
    mCurrent.fill(value);
    if (alsoInitial)
        mInitial.fill(value);
}

void QuantGridEnvLayer::setInitialFromCurrent()
{
    // Overwrites the starting values with the present ones; the earlier starting values are lost.
    std::copy(mCurrent.data(), mCurrent.data() + mCurrent.cellCount(), mInitial.data());
}

} // namespace ZylModel
