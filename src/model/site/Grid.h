#pragma once
// A rectangle of rows x columns square cells laid over a site, each holding
// one value of type T. Rows run along y from the origin's y, columns along x
// from the origin's x. The cells are one contiguous block, row by row.

#include <algorithm>
#include <vector>

namespace ZylModel {

template <class T>
class Grid
{
public:
    Grid() = default;
    Grid(float originY, float originX, int rows, int cols, float cellSize)
    {
        setShape(originY, originX, rows, cols, cellSize);
    }
    virtual ~Grid() = default;

    // Stores the shape and frees the cells; initData makes them again.
    void setShape(float originY, float originX, int rows, int cols, float cellSize)
    {
        deleteData();
        mOriginY = originY;
        mOriginX = originX;
        mRows = rows > 0 ? rows : 0;
        mCols = cols > 0 ? cols : 0;
        mCellSize = cellSize;
    }
    // Makes rows x cols cells (value-initialised).
    void initData() { mCells.assign(size_t(mRows) * size_t(mCols), T()); }
    void deleteData()
    {
        mCells.clear();
        mCells.shrink_to_fit();
    }
    bool hasData() const { return !mCells.empty(); }

    float getOriginY() const { return mOriginY; }
    float getOriginX() const { return mOriginX; }
    int getRows() const { return mRows; }
    int getCols() const { return mCols; }
    float getCellSize() const { return mCellSize; }

    T &at(int row, int col) { return mCells[size_t(row) * size_t(mCols) + size_t(col)]; }
    const T &at(int row, int col) const { return mCells[size_t(row) * size_t(mCols) + size_t(col)]; }
    T *data() { return mCells.data(); }
    const T *data() const { return mCells.data(); }
    size_t cellCount() const { return mCells.size(); }
    void fill(const T &value) { std::fill(mCells.begin(), mCells.end(), value); }

    // Column and row of a point: truncated toward zero after capping at the
    // last column or row, all in single precision. Points beyond the far
    // edges fall into the last column or row; a point one cell or more
    // before the origin gives a negative index.
    int colOf(float x) const { return int(std::min(float(mCols - 1), (x - mOriginX) / mCellSize)); }
    int rowOf(float y) const { return int(std::min(float(mRows - 1), (y - mOriginY) / mCellSize)); }
    bool inside(int row, int col) const { return row >= 0 && col >= 0 && row < mRows && col < mCols; }

private:
    std::vector<T> mCells;
    float mOriginY = 0.0f;
    float mOriginX = 0.0f;
    int mRows = 0;
    int mCols = 0;
    float mCellSize = 0.0f;
};

} // namespace ZylModel
