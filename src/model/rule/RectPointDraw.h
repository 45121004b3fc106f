#pragma once
// The draw of one random point in a rectangle, inline for the rules that ask
// a Random in Rect Search for a point at every turn.

#include "model/organism/Draws.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/InfoGetterPositions.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"

#include <typeinfo>

namespace ZylModel {

namespace rectpoint {

inline float clipToRange(float value, float least, float greatest)
{
    return value < least ? least : (value > greatest ? greatest : value);
}

} // namespace rectpoint

[[gnu::always_inline]] inline void RandomInRectPosGetter::drawRect(SimulationSiteImp *site, float &minX,
                                                                  float &maxX, float &minY, float &maxY) const
{
    // The site's bounds read in place (a copy only from a site of another
    // class, which may answer them otherwise).
    float leftX;
    float rightX;
    float lowY;
    float highY;
    const std::type_info &kind = typeid(*site);
    if (&kind == &typeid(SimulationSiteImp) || kind == typeid(SimulationSiteImp)) {
        const jovTools::jovRect &bounds = site->landscapeBounds();
        leftX = bounds.minPoint.x;
        rightX = bounds.maxPoint.x;
        lowY = bounds.minPoint.y;
        highY = bounds.maxPoint.y;
    } else {
        const jovTools::jovRect bounds = site->getLandscapeBounds();
        leftX = bounds.minPoint.x;
        rightX = bounds.maxPoint.x;
        lowY = bounds.minPoint.y;
        highY = bounds.maxPoint.y;
    }
    minX = rectpoint::clipToRange(mMinX->getFloat(), leftX, rightX);
    maxX = rectpoint::clipToRange(mMaxX->getFloat(), leftX, rightX);
    minY = rectpoint::clipToRange(mMinY->getFloat(), lowY, highY);
    maxY = rectpoint::clipToRange(mMaxY->getFloat(), lowY, highY);
}

template <bool Reference>
[[gnu::always_inline]] inline bool RandomInRectPosGetter::drawPoint(SimulationSiteImp *site, float refX, float refY,
                                                                   float &x, float &y) const
{
    float minX;
    float maxX;
    float minY;
    float maxY;
    drawRect(site, minX, maxX, minY, maxY);
    bool placed = false;
    x = 0.0f;
    y = 0.0f;
    // A rectangle shrunk to the reference point itself has no other point.
    const bool degenerate = Reference && minX == maxX && minY == maxY;
    if (!degenerate || !(minX == refX && minY == refY)) [[likely]] {
        for (int attempt = 0; attempt < kMaxRedraws && !placed; ++attempt) {
            // The two draws of a point, x first, as the general search takes them.
            float across;
            float down;
            Draws::random01Pair(across, down);
            x = minX + across * (maxX - minX);
            y = minY + down * (maxY - minY);
            placed = !Reference || x != refX || y != refY;
        }
    }
    return placed;
}

template <bool Reference>
[[gnu::always_inline]] inline const std::vector<jovTools::jovPosition> &
RandomInRectPosGetter::drawOnePoint(SimulationSiteImp *site, float refX, float refY)
{
    // As chosenPositions with one point found: that point is the chosen
    // one, no draw among found. The list of all found is read by
    // chosenPositions alone, after emptying it, so it is left empty here.
    startHolding();
    mAllPositions.clear();
    float x;
    float y;
    const bool placed = drawPoint<Reference>(site, refX, refY, x, y);
    // The chosen list of the last search is usually the one point: it is
    // overwritten in place.
    if (!placed) [[unlikely]] {
        mChosenPositions.clear();
    } else if (mChosenPositions.size() == 1) {
        mChosenPositions.front().x = x;
        mChosenPositions.front().y = y;
    } else {
        mChosenPositions.clear();
        mChosenPositions.emplace_back(x, y);
    }
    mCached = true;
    return mChosenPositions;
}

[[gnu::always_inline]] inline const std::vector<jovTools::jovPosition> &
RandomInRectPosGetter::chosenPointAt(SimulationSiteImp *site, float x, float y)
{
    if (mCached)
        return mChosenPositions;
    if (mNumber->getInt() != 1 || !site) [[unlikely]]
        return chosenPositionsAt(site, x, y);
    return drawOnePoint<true>(site, x, y);
}

inline bool RandomInRectPosGetter::drawsPointNow(const SimulationSiteImp *site) const
{
    return !mCached && site && mNumber->getInt() == 1;
}

[[gnu::always_inline]] inline bool RandomInRectPosGetter::pointAround(SimulationSiteImp *site, float refX, float refY,
                                                                     float &x, float &y) const
{
    return drawPoint<true>(site, refX, refY, x, y);
}

} // namespace ZylModel
