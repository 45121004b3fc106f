#pragma once
// The grid layers of an environment on one running site: square cells over
// the site's rectangle, each holding a state code (discrete) or a number
// (quantitative), in two grids of the same shape: the current values and the
// initial values a reset returns to.

#include "model/site/Grid.h"

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovPosition;
class jovRect;
}

namespace ZylModel {

class DiscreteEnvironmentImp;
class QuantEnvironmentImp;

// A cell address.
struct RowCol
{
    int row = 0;
    int col = 0;
};

class GridEnvLayer
{
public:
    virtual ~GridEnvLayer();
    virtual float getGridCellSize() = 0;
    virtual int getGridRowCount() = 0;
    virtual int getGridColCount() = 0;
};

class DiscreteGridEnvLayer : public GridEnvLayer
{
public:
    DiscreteGridEnvLayer(float originY, float originX, int rows, int cols, float cellSize,
                         DiscreteEnvironmentImp *environment);
    ~DiscreteGridEnvLayer() override;

    float getGridCellSize() override { return mCurrent.getCellSize(); }
    int getGridRowCount() override { return mCurrent.getRows(); }
    int getGridColCount() override { return mCurrent.getCols(); }
    DiscreteEnvironmentImp *getEnvironment() const { return mEnvironment; }

    void populateGrid(short code, bool alsoInitial);
    void setInitialFromCurrent();
    void resetToInitial();

    // Note the order: y first.
    void getRowColFromCoord(float y, float x, int &row, int &col) const;
    short getValueAtPoint(float x, float y) const;
    short getValueAtRowCol(int row, int col) const { return mCurrent.at(row, col); }
    short getInitialValueAtRowCol(int row, int col) const { return mInitial.at(row, col); }
    // The state name of the cell's code; empty for an unknown code.
    jovTools::jovString getStringValueAtPoint(float x, float y) const;
    jovTools::jovString getStringValueAtRowCol(int row, int col) const;

    void setValueAtPoint(float x, float y, short code, bool alsoInitial);
    void setValueAtRowCol(int row, int col, short code, bool alsoInitial);
    void setInitialValueAtRowCol(int row, int col, short code) { mInitial.at(row, col) = code; }
    // A maximum edge lying on a cell boundary excludes the cell beyond it.
    void setValueForRect(const jovTools::jovRect &rect, short code, bool alsoInitial);
    // A cell is in the circle when its lower-left corner is.
    void setValueForCircle(const jovTools::jovPosition &center, float radius, short code, bool alsoInitial);

    float getAreaOfValue(const jovTools::jovString &name) const;
    void getExtentOfContiguousArea(float x, float y, float &width, float &height) const;
    // The nearest straight run of cells in the state "Edge": its ends and
    // cellSize x run length x 10; 0 when there is none.
    float getLengthOfEdge(float x, float y, jovTools::jovPosition &end1, jovTools::jovPosition &end2) const;
    float getXFromCol(int col) const { return mCurrent.getOriginX() + float(col) * mCurrent.getCellSize(); }
    float getYFromRow(int row) const { return mCurrent.getOriginY() + float(row) * mCurrent.getCellSize(); }
    // Appends every current cell holding the state, row by row.
    void getRowColVecOfValue(const jovTools::jovString &name, std::vector<RowCol> &out) const;

    const Grid<short> &currentGrid() const { return mCurrent; }

private:
    void setCell(int row, int col, short code, bool alsoInitial)
    {
        mCurrent.at(row, col) = code;
        if (alsoInitial)
            mInitial.at(row, col) = code;
    }

    DiscreteEnvironmentImp *mEnvironment;
    Grid<short> mCurrent;
    Grid<short> mInitial;
};

class QuantGridEnvLayer : public GridEnvLayer
{
public:
    QuantGridEnvLayer(float originY, float originX, int rows, int cols, float cellSize,
                      QuantEnvironmentImp *environment);
    ~QuantGridEnvLayer() override;

    float getGridCellSize() override { return mCurrent.getCellSize(); }
    int getGridRowCount() override { return mCurrent.getRows(); }
    int getGridColCount() override { return mCurrent.getCols(); }
    QuantEnvironmentImp *getEnvironment() const { return mEnvironment; }

    void populateGrid(float value, bool alsoInitial);
    void setInitialFromCurrent();

    const Grid<float> &currentGrid() const { return mCurrent; }
    const Grid<float> &initialGrid() const { return mInitial; }

private:
    QuantEnvironmentImp *mEnvironment;
    Grid<float> mCurrent;
    Grid<float> mInitial;
};

} // namespace ZylModel
