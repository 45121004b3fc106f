#pragma once
// The edge rule of a running site: how a position that leaves the site's
// rectangle is brought back (reflecting, absorbing, wraparound, sticky), how a
// row or column index of the individual grid is kept in range, and how a block
// of cells around a centre cell is cut into index ranges that lie inside the
// grid (a block that crosses a wrapping edge becomes two ranges per axis).

#include "model/core/ModelTypes.h"

#include "jovTools/spatial/jovRect.h"

namespace ZylModel {

// Both ends included.
struct IndexRange
{
    int first = 0;
    int last = -1;
};

class SiteEdges
{
public:
    SiteEdges() = default;
    SiteEdges(const jovTools::jovRect &bounds, EdgeType type) : mBounds(bounds), mType(type) {}

    void setBounds(const jovTools::jovRect &bounds) { mBounds = bounds; }
    void setEdgeType(EdgeType type) { mType = type; }
    EdgeType getEdgeType() const { return mType; }
    const jovTools::jovRect &getBounds() const { return mBounds; }

    // Corrects x, then y, once each. False only when an absorbing edge
    // clamped a coordinate.
    bool handleEdge(jovTools::jovPosition &position) const { return handlePoint(position.x, position.y); }
    // The same for a point given by its coordinates. The reflecting edge,
    // the usual one, is worked out in place.
    bool handlePoint(float &x, float &y) const
    {
        if (mType != ReflectingEdge)
            return handlePointOtherEdge(x, y);
        reflect(x, mBounds.minPoint.x, mBounds.maxPoint.x);
        reflect(y, mBounds.minPoint.y, mBounds.maxPoint.y);
        return true;
    }
    // A coordinate against [low, high] at a reflecting edge.
    static void reflect(float &v, float low, float high)
    {
        if (v < low)
            v = 2.0f * low - v;
        else if (v >= high)
            v = 2.0f * high - v;
    }
    // Wraparound: a negative index gets count added, then one of count or
    // more gets count subtracted. Other edges clamp into [0, count - 1].
    void handleEdgeIndex(int &index, int count) const;

    // The ranges of the block [first, last] along an axis of count cells:
    // clamped for a closed edge; for wraparound split at the edge it
    // crosses, the whole axis once when the block is as wide as the grid.
    // Returns the number of ranges written (0, 1 or 2).
    int blockRanges(int first, int last, int count, IndexRange out[2]) const;

private:
    bool handlePointOtherEdge(float &x, float &y) const;

    jovTools::jovRect mBounds;
    EdgeType mType = ReflectingEdge;
};

} // namespace ZylModel
