#pragma once
// The draw of one random point in a rectangle, inline for the rules that ask
// a Random in Rect Search for a point at every turn.

#include "model/organism/Draws.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/InfoGetterPositions.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"

#include <atomic>
#include <new>
#include <typeinfo>

namespace ZylModel {

namespace rectpoint {

inline float clipToRange(float value, float least, float greatest)
{
    return value < least ? least : (value > greatest ? greatest : value);
}

// The draws of a point: each pair is Draws::random01Pair, the program's
// generator held once per pair.
struct SinglePairs
{
    void pair(float &first, float &second) { Draws::random01Pair(first, second); }
    void release() {}
};

// The draws of the points of several searches made one after the other in
// one frame: the program's generator is held from the first pair until
// release() (or the end of the hold) instead of once per pair, and a
// scripted source is asked draw by draw. Each pair is what
// Draws::random01Pair would give in its place. While the generator is held
// its thread must draw through the hold alone (any other draw would wait for
// ever): the holder calls release() before anything that may draw another
// way; the next pair takes the generator again.
class HeldPairs
{
public:
    HeldPairs() = default;
    ~HeldPairs() { release(); }
    HeldPairs(const HeldPairs &) = delete;
    HeldPairs &operator=(const HeldPairs &) = delete;

    void pair(float &first, float &second)
    {
        if (!mHeld) [[unlikely]] {
            if (const Draws::UniformSource source = Draws::detail::sSource.load(std::memory_order_relaxed)) {
                first = source();
                second = source();
                return;
            }
            new (mRunSpace) jovUniformRun();
            mHeld = true;
        }
        // Both draws on the state in locals, given back once.
        jovUniformRun &held = run();
        int64_t seed = held.seed();
        int64_t last = held.last();
        int64_t *const table = held.table();
        first = jovUniformRun::draw(seed, last, table);
        second = jovUniformRun::draw(seed, last, table);
        held.restore(seed, last);
    }
    void release()
    {
        if (mHeld) {
            run().~jovUniformRun();
            mHeld = false;
        }
    }

private:
    jovUniformRun &run() { return *std::launder(reinterpret_cast<jovUniformRun *>(mRunSpace)); }

    bool mHeld = false;
    alignas(jovUniformRun) unsigned char mRunSpace[sizeof(jovUniformRun)];
};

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

template <bool Reference, class Pairs>
[[gnu::always_inline]] inline const std::vector<jovTools::jovPosition> &
RandomInRectPosGetter::drawOnePoint(SimulationSiteImp *site, float refX, float refY, Pairs &pairs)
{
    // As chosenPositions with one point found: that point is the chosen
    // one, no draw among found. The list of all found is read by
    // chosenPositions alone, after emptying it, so it is left empty here.
    startHolding();
    mAllPositions.clear();
    float minX;
    float maxX;
    float minY;
    float maxY;
    drawRect(site, minX, maxX, minY, maxY);
    bool placed = false;
    float x = 0.0f;
    float y = 0.0f;
    // A rectangle shrunk to the reference point itself has no other point;
    // any other gets up to kMaxRedraws draws until one is not on it.
    if (!(Reference && minX == maxX && minY == maxY && minX == refX && minY == refY)) [[likely]] {
        int attempt = 0;
        do {
            // The two draws of a point, x first, as the general search takes them.
            float across;
            float down;
            pairs.pair(across, down);
            x = minX + across * (maxX - minX);
            y = minY + down * (maxY - minY);
            placed = !Reference || x != refX || y != refY;
        } while (!placed && ++attempt < kMaxRedraws);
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

template <class Pairs>
[[gnu::always_inline]] inline const std::vector<jovTools::jovPosition> &
RandomInRectPosGetter::chosenPointAt(SimulationSiteImp *site, float x, float y, Pairs &pairs)
{
    if (mCached)
        return mChosenPositions;
    if (mNumber->getInt() != 1 || !site) [[unlikely]] {
        pairs.release();
        return chosenPositionsAt(site, x, y);
    }
    return drawOnePoint<true>(site, x, y, pairs);
}

[[gnu::always_inline]] inline const std::vector<jovTools::jovPosition> &
RandomInRectPosGetter::chosenPointAt(SimulationSiteImp *site, float x, float y)
{
    rectpoint::SinglePairs pairs;
    return chosenPointAt(site, x, y, pairs);
}

} // namespace ZylModel
