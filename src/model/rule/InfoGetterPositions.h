#pragma once
// Position getters: the individual's own place, the nearest grid cell of a
// wanted environment state, and a random point in a rectangle. They answer
// through PositionGetter::retrieveOnePosition, which keeps one of the
// positions found until the getter is reset.

#include "model/rule/InfoGetter.h"

#include <utility>
#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IntParameter;

// "Self Position": the reference position itself.
class SelfPosGetter : public PositionGetter
{
public:
    using PositionGetter::PositionGetter;
    void getAllPositions(SimulationSiteImp *site, std::vector<jovTools::jovPosition> &found,
                         jovTools::jovPosition *position) override;
};

// "Closest Position in Discrete Environment Search": the reference position
// when its own cell is in one of the states, else the low corner of the
// nearest cell in one of them within "Maximum search distance", found by a
// ring walk over the environment's grid.
class ClosestDiscreteEnvPosGetter : public PositionGetter
{
public:
    ClosestDiscreteEnvPosGetter(const jovTools::jovString &name, const jovTools::jovString &nickname,
                                VisibleModel *model);
    ~ClosestDiscreteEnvPosGetter() override;
    void getAllPositions(SimulationSiteImp *site, std::vector<jovTools::jovPosition> &found,
                         jovTools::jovPosition *position) override;

    int referenceRow() const { return mRefRow; }
    int referenceColumn() const { return mRefCol; }

private:
    FloatParameter *mDistance = nullptr;
    IntParameter *mNumber = nullptr;
    BoolParameter *mOrdered = nullptr;
    EnvironmentParameter *mEnvironment = nullptr;
    StringVectorParameter *mStates = nullptr;
    int mRefRow = 0;
    int mRefCol = 0;
    int mLowRow = 0;
    int mHighRow = -1;
    int mLowCol = 0;
    int mHighCol = -1;
    // Matching cells (row, column) in ring order, and the near ones chosen
    // when several positions are wanted.
    std::vector<std::pair<int, int>> mMatches;
    std::vector<std::pair<float, jovTools::jovPosition>> mNear;
};

// "Random in Rect Search": "Number of positions to find" random points in the
// rectangle clipped to the site, none on the reference position.
class RandomInRectPosGetter : public PositionGetter
{
public:
    RandomInRectPosGetter(const jovTools::jovString &name, const jovTools::jovString &nickname, VisibleModel *model);
    ~RandomInRectPosGetter() override;
    void getAllPositions(SimulationSiteImp *site, std::vector<jovTools::jovPosition> &found,
                         jovTools::jovPosition *position) override;
    // chosenPositions without the virtual search: when one point is asked
    // for, it is drawn straight into the chosen list (the same draws and the
    // same answer); any other number goes through chosenPositions.
    const std::vector<jovTools::jovPosition> &chosenPoint(SimulationSiteImp *site, jovTools::jovPosition *position);
    // The same inline for the reference position (x, y), for a rule that
    // asks at every turn. Defined in model/rule/RectPointDraw.h.
    inline const std::vector<jovTools::jovPosition> &chosenPointAt(SimulationSiteImp *site, float x, float y);
    // Whether chosenPointAt would draw its one point now (nothing held,
    // one point asked for, a site given): pointAround then draws it.
    bool drawsPointNow(const SimulationSiteImp *site) const;
    // The draws of that point around (refX, refY), the point into (x, y),
    // without holding it as the answer: for a rule whose own getter this
    // is, where nothing else reads the answer. False when no point was
    // found (chosenPointAt would answer an empty list). Defined in
    // model/rule/RectPointDraw.h.
    inline bool pointAround(SimulationSiteImp *site, float refX, float refY, float &x, float &y) const;

    // Draws of one point that may land on the reference position before
    // the search gives up on that point.
    static constexpr int kMaxRedraws = 1000;

private:
    // The rectangle clipped to the site's bounds.
    inline void drawRect(SimulationSiteImp *site, float &minX, float &maxX, float &minY, float &maxY) const;
    // chosenPoint's draw of its one point into the chosen list, around the
    // reference position (refX, refY) when there is one.
    template <bool Reference>
    inline const std::vector<jovTools::jovPosition> &drawOnePoint(SimulationSiteImp *site, float refX, float refY);
    // The draws of drawOnePoint, the point into (x, y); false when none
    // was placed.
    template <bool Reference>
    inline bool drawPoint(SimulationSiteImp *site, float refX, float refY, float &x, float &y) const;
    // chosenPositions around the reference position (x, y).
    [[gnu::noinline]] const std::vector<jovTools::jovPosition> &chosenPositionsAt(SimulationSiteImp *site, float x,
                                                                                  float y);

    IntParameter *mNumber = nullptr;
    FloatParameter *mMinX = nullptr;
    FloatParameter *mMaxX = nullptr;
    FloatParameter *mMinY = nullptr;
    FloatParameter *mMaxY = nullptr;
};

// Adds the position getter kinds to InfoGetter::factory().
void registerPositionGetters();

} // namespace ZylModel
