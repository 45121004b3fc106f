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
    if (value < least)
        return least;
    if (value > greatest)
        return greatest;
    return value;
}

} // namespace rectpoint

[[gnu::always_inline]] inline bool RandomInRectPosGetter::drawRect(SimulationSiteImp *site,
                                                                  const jovTools::jovPosition *position, float &minX,
                                                                  float &maxX, float &minY, float &maxY) const
{
    // The site's bounds read in place (a copy only from a site of another
    // class, which may answer them otherwise).
    float leftX;
    float rightX;
    float lowY;
    float highY;
    if (typeid(*site) == typeid(SimulationSiteImp)) {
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
    // A rectangle shrunk to the reference point itself has no other point.
    return !(position && minX == maxX && minY == maxY && minX == position->x && minY == position->y);
}

[[gnu::always_inline]] inline const std::vector<jovTools::jovPosition> &
RandomInRectPosGetter::chosenPointInline(SimulationSiteImp *site, jovTools::jovPosition *position)
{
    if (mCached)
        return mChosenPositions;
    if (mNumber->getInt() != 1 || !site) [[unlikely]]
        return chosenPositions(site, position);
    // As chosenPositions with one point found: that point is the chosen
    // one, no draw among found. The list of all found is read by
    // chosenPositions alone, after emptying it, so it is left empty here.
    mHoldsNothing = false;
    mAllPositions.clear();
    float minX;
    float maxX;
    float minY;
    float maxY;
    bool placed = false;
    float x = 0.0f;
    float y = 0.0f;
    if (drawRect(site, position, minX, maxX, minY, maxY)) {
        for (int attempt = 0; attempt < kMaxRedraws && !placed; ++attempt) {
            // The two draws of a point, x first, as the general search takes them.
            float across;
            float down;
            Draws::random01Pair(across, down);
            x = minX + across * (maxX - minX);
            y = minY + down * (maxY - minY);
            placed = !position || x != position->x || y != position->y;
        }
    }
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

} // namespace ZylModel
