/*
 * Supplies places on a site: the reference position itself, cells of an environment grid whose
 * state is on a wanted list, and random points in a rectangle. Each getter appends its results to
 * the caller's list in getAllPositions, and appends nothing when its arguments rule out a search.
 * The grid search turns the reference position into a cell, walks square rings outward from it,
 * then filters the matching cells by distance. The rectangle getter also has a shorter path for a
 * single point.
 */
#include "model/rule/InfoGetterPositions.h"

#include "model/rule/InfoGetterKind.h"
#include "model/rule/RectPointDraw.h"
#include "model/core/Environment.h"
#include "model/core/ZylModelException.h"
#include "model/core/ZylModelGlobals.h"
#include "model/organism/Draws.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

// ---- self ----

void SelfPosGetter::getAllPositions(SimulationSiteImp *, std::vector<jovPosition> &found, jovPosition *position)
{
    if (position)
        found.push_back(*position);
}

// ---- nearest cell of a state ----

ClosestDiscreteEnvPosGetter::ClosestDiscreteEnvPosGetter(const jovString &name, const jovString &nickname,
                                                         VisibleModel *model)
    : PositionGetter(name, nickname, model)
{
    mDistance = addFloatParameter("Maximum search distance", false, 0.0f, 0.0f, 0.0f);
    mNumber = addIntParameter("Number of positions to find", true, 0, 32767, 1);
    mOrdered = addBoolParameter("Order positions", false);
    mEnvironment = addEnvironmentParameter("Environment");
    mStates = addStringVectorParameter("Environment states to search for");
}

ClosestDiscreteEnvPosGetter::~ClosestDiscreteEnvPosGetter()
{
    delete mDistance;
    delete mNumber;
    delete mOrdered;
    delete mEnvironment;
    delete mStates;
}

void ClosestDiscreteEnvPosGetter::getAllPositions(SimulationSiteImp *site, std::vector<jovPosition> &found,
                                                  jovPosition *position)
{
    const float d = mDistance->getFloat();
    const int n = mNumber->getInt();
    // The negated comparison also turns away a NaN distance, for which a test of d <= 0 would be
    // false.
    if (!(d > 0.0f) || n <= 0 || !site || !position)
        return;
    Environment *environment = mEnvironment->getEnvironment();
    const std::vector<jovString> &states = mStates->getStrings();
    // Without an environment, or with a quantitative one, there is no state
    // to look for.
    if (!environment || environment->getEnvVariableType() != DiscreteVariable || states.empty())
        return;
    // A null layer stays null through the cast, so a site without a grid layer for this
    // environment and one with another kind of layer both end in the exception below.
    auto *layer = dynamic_cast<DiscreteGridEnvLayer *>(site->getGridEnvLayer(environment));
    if (!layer)
        throw ZylModelException("Error implementing environment");
    const jovPosition &p = *position;
    const int rows = layer->getGridRowCount();
    const int cols = layer->getGridColCount();
    // Row goes with y and column with x. The cell is kept for referenceRow and referenceColumn; a
    // search that returned earlier leaves the previous cell there.
    layer->getRowColFromCoord(p.y, p.x, mRefRow, mRefCol);
    if (!layer->currentGrid().inside(mRefRow, mRefCol))
        throw ZylModelException("Error implementing environment");

    // A cell's state text depends on its code alone: each code met is
    // looked up among the states once per search.
    signed char knownCodes[64];
    // An entry of -1 means not yet looked up, 0 not wanted, 1 wanted. The type is explicitly
    // signed because plain char may be unsigned, and the test for a negative entry would then
    // fail.
    std::fill(std::begin(knownCodes), std::end(knownCodes), static_cast<signed char>(-1));
    const auto allowedAt = [&](int row, int col) {
        const short code = layer->getValueAtRowCol(row, col);
        if (code < 0 || code >= 64)
            return ZylModelGlobals::stringInVector(layer->getStringValueAtRowCol(row, col), states);
        signed char &known = knownCodes[code];
        if (known < 0)
            known = ZylModelGlobals::stringInVector(layer->getStringValueAtRowCol(row, col), states) ? 1 : 0;
        return known == 1;
    };

    // The answer here is the exact reference position, not its cell's corner. With n above 1 it
    // counts as the first position and the walk goes on.
    if (allowedAt(mRefRow, mRefCol)) {
        found.push_back(p);
        if (n == 1)
            return;
    }

    layer->getRowColFromCoord(p.y - d, p.x - d, mLowRow, mLowCol);
    // The search box may reach past the grid. It is cut back to existing rows and columns because
    // the ring tests below read cells without checking them.
    mLowRow = std::max(mLowRow, 0);
    mLowCol = std::max(mLowCol, 0);
    layer->getRowColFromCoord(p.y + d, p.x + d, mHighRow, mHighCol);
    mHighRow = std::min(mHighRow, rows - 1);
    mHighCol = std::min(mHighCol, cols - 1);

    mMatches.clear();
    const auto test = [&](int row, int col) {
        if (allowedAt(row, col))
            mMatches.emplace_back(row, col);
    };
    // The rings end once they lie wholly outside the extent; the bound only
    // guards against an extent that never closes.
    const int maxRing = rows + cols + 2;
    // Ring k is the square outline k cells from the reference cell. With the reference in row 5
    // and the box in rows 3 to 7, ring 2 still touches rows 3 and 7, while ring 3 has its rows 2
    // and 8 outside; once its columns are outside too, the walk stops.
    for (int k = 1; k <= maxRing; ++k) {
        const int r0 = mRefRow - k;
        const int r1 = mRefRow + k;
        const int c0 = mRefCol - k;
        const int c1 = mRefCol + k;
        if (r0 < mLowRow && r1 > mHighRow && c0 < mLowCol && c1 > mHighCol)
            break;
        // Sides that pass the box are pulled back onto its edge, so a later ring can visit an edge
        // cell again. For a reference in column 0, ring 1 tests column 0 and meets the reference
        // cell itself.
        const int rs = std::max(r0, mLowRow);
        const int re = std::min(r1, mHighRow);
        const int cs = std::max(c0, mLowCol);
        const int ce = std::min(c1, mHighCol);
        if (cs <= ce) {
            for (int r = rs; r <= re; ++r) {
                test(r, cs);
                test(r, ce);
            }
        }
        if (rs <= re) {
            // The side columns above already covered the corners, so these two rows start and end
            // one cell in.
            for (int c = cs + 1; c <= ce - 1; ++c) {
                test(rs, c);
                test(re, c);
            }
        }
        if (int(mMatches.size()) >= n)
            break;
    }
    if (mMatches.empty())
        return;

    // Squared distances are compared, so no root is needed: a distance of 3 gives a limit of 9,
    // which keeps a corner offset by 2 and 2 (8) and drops one offset by 3 and 1 (10).
    const float limit = d * d;
    if (n == 1) {
        bool have = false;
        float best = 0.0f;
        jovPosition nearest;
        for (const auto &match : mMatches) {
            const jovPosition corner(layer->getXFromCol(match.second), layer->getYFromRow(match.first));
            const float s = corner.getSquareDistanceTo(p);
            if (s > limit)
                continue;
            if (!have || s < best) {
                have = true;
                best = s;
                nearest = corner;
            }
        }
        if (have)
            found.push_back(nearest);
        return;
    }

    // Several wanted: the distinct matching cells within the distance, in
    // ring order or nearest first, until n positions are found in all.
    mNear.clear();
    for (const auto &match : mMatches) {
        // The reference cell, listed again on a clipped edge, is answered
        // by the reference position itself.
        if (match.first == mRefRow && match.second == mRefCol)
            continue;
        const jovPosition corner(layer->getXFromCol(match.second), layer->getYFromRow(match.first));
        const float s = corner.getSquareDistanceTo(p);
        if (s > limit)
            continue;
        const bool seen = std::any_of(mNear.begin(), mNear.end(), [&corner](const auto &held) {
            return held.second.x == corner.x && held.second.y == corner.y;
        });
        if (!seen)
            mNear.emplace_back(s, corner);
    }
    // Sorting comes before the cut to n, so the nearest of the collected cells are kept; the
    // stable sort leaves equal distances in ring order.
    if (mOrdered->getBool())
        std::stable_sort(mNear.begin(), mNear.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &held : mNear) {
        if (int(found.size()) >= n)
            break;
        found.push_back(held.second);
    }
}

// ---- random point in a rectangle ----

RandomInRectPosGetter::RandomInRectPosGetter(const jovString &name, const jovString &nickname, VisibleModel *model)
    : PositionGetter(name, nickname, model)
{
    trackAnswerHolding();
    mNumber = addIntParameter("Number of positions to find", true, 0, 32767, 1);
    mMinX = addFloatParameter("Min X", false, 0.0f, 0.0f, 0.0f);
    mMaxX = addFloatParameter("Max X", false, 0.0f, 0.0f, 0.0f);
    mMinY = addFloatParameter("Min Y", false, 0.0f, 0.0f, 0.0f);
    mMaxY = addFloatParameter("Max Y", false, 0.0f, 0.0f, 0.0f);
}

RandomInRectPosGetter::~RandomInRectPosGetter()
{
    delete mNumber;
    delete mMinX;
    delete mMaxX;
    delete mMinY;
    delete mMaxY;
}

void RandomInRectPosGetter::getAllPositions(SimulationSiteImp *site, std::vector<jovPosition> &found,
                                            jovPosition *position)
{
    const int n = mNumber->getInt();
    if (n <= 0 || !site)
        return;
    float minX;
    float maxX;
    float minY;
    float maxY;
    drawRect(site, minX, maxX, minY, maxY);
    // A rectangle shrunk to the reference point itself has no other point.
    if (position && minX == maxX && minY == maxY && minX == position->x && minY == position->y)
        return;
    while (int(found.size()) < n) {
        bool placed = false;
        for (int attempt = 0; attempt < kMaxRedraws && !placed; ++attempt) {
            // x is drawn before y; swapping them would turn the same random numbers into other
            // points. With bounds 10 and 30, a draw of 0.25 gives 15.
            const float x = minX + Draws::random01() * (maxX - minX);
            const float y = minY + Draws::random01() * (maxY - minY);
            if (!position || x != position->x || y != position->y) {
                found.emplace_back(x, y);
                placed = true;
            }
        }
        // Every draw fell on the reference point: answer what was found.
        if (!placed)
            return;
    }
}

const std::vector<jovPosition> &RandomInRectPosGetter::chosenPoint(SimulationSiteImp *site, jovPosition *position)
{
    // A held answer comes first, so repeated calls draw nothing new until the getter is reset.
    if (mCached)
        return mChosenPositions;
    if (mNumber->getInt() != 1 || !site)
        return chosenPositions(site, position);
    return position ? drawOnePoint<true>(site, position->x, position->y) : drawOnePoint<false>(site, 0.0f, 0.0f);
}

const std::vector<jovPosition> &RandomInRectPosGetter::chosenPositionsAt(SimulationSiteImp *site, float x, float y)
{
    jovPosition at(x, y);
    return chosenPositions(site, &at);
}

// ---- kinds ----

void registerPositionGetters()
{
    // These names are the keys under which the factory makes each kind, so renaming one breaks
    // requests that use the old name.
    addInfoGetterKind<ClosestDiscreteEnvPosGetter>("Closest Position in Discrete Environment Search");
    addInfoGetterKind<SelfPosGetter>("Self Position");
    addInfoGetterKind<RandomInRectPosGetter>("Random in Rect Search");
}

} // namespace ZylModel
