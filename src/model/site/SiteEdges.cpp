/*
 * Brings points and cell indices that have left the site's rectangle or grid back inside, by the
 * current edge type. Points go through correct() one axis at a time; blockRanges() cuts a whole
 * block of cells at once, so a search need not correct each index. Reflection and wraparound shift
 * a value only once, so they bring it back only from up to one extent outside.
 */
#include "model/site/SiteEdges.h"

#include <algorithm>

namespace ZylModel {

namespace {

// One coordinate against [low, high]; false when an absorbing edge clamped it.
bool correct(float &v, float low, float high, EdgeType type)
{
    const float extent = high - low;
    switch (type) {
    case ReflectingEdge:
        SiteEdges::reflect(v, low, high);
        return true;
    case AbsorbingEdge:
        if (v < low) {
            v = low;
            return false;
        }
        if (v > high) {
            v = high;
            return false;
        }
        return true;
    case WraparoundEdge:
        // The upper test includes high itself: with [0, 100], 100 becomes 0 and 103 becomes 3.
        if (v < low)
            v = v + extent;
        else if (v >= high)
            v = v - extent;
        return true;
    case StickyEdge:
        // The point lands a thousandth of the extent inside the edge: with [0, 100], 105 becomes
        // 99.9 and -5 becomes 0.1.
        if (v < low)
            v = float(double(low) + 0.001 * double(extent));
        else if (v >= high)
            v = float(double(high) - 0.001 * double(extent));
        return true;
    }
    return true;
}

} // namespace

bool SiteEdges::handlePointOtherEdge(float &x, float &y) const
{
    // A value outside the four edge types leaves the point as it is and counts as success.
    if (int(mType) < 0 || int(mType) > 3)
        return true;
    // Both axes are corrected before the results are combined; a call inside the && would skip y
    // once x was clamped.
    const bool xOk = correct(x, mBounds.minPoint.x, mBounds.maxPoint.x, mType);
    const bool yOk = correct(y, mBounds.minPoint.y, mBounds.maxPoint.y, mType);
    return xOk && yOk;
}

void SiteEdges::handleEdgeIndex(int &index, int count) const
{
    if (mType == WraparoundEdge) {
        if (index < 0)
            index += count;
        if (index >= count)
            index -= count;
        return;
    }
    index = std::max(0, std::min(index, count - 1));
}

int SiteEdges::blockRanges(int first, int last, int count, IndexRange out[2]) const
{
    if (count <= 0 || last < first)
        return 0;
    if (mType != WraparoundEdge) {
        out[0] = IndexRange{std::max(first, 0), std::min(last, count - 1)};
        return out[0].first <= out[0].last ? 1 : 0;
    }
    // Without this case a block wider than the grid would visit some cells twice.
    if (last - first + 1 >= count) {
        out[0] = IndexRange{0, count - 1};
        return 1;
    }
    // Bring the first index into the grid; the block then runs past the far
    // edge at most once, as it is narrower than the grid.
    int start = first % count;
    // In C++ the remainder keeps the sign of first: -1 % 10 is -1, which becomes 9 here.
    if (start < 0)
        start += count;
    const int end = start + (last - first);
    if (end < count) {
        out[0] = IndexRange{start, end};
        return 1;
    }
    // With first -1, last 1 and count 10, start is 9 and end is 11, giving [9, 9] and [0, 1].
    out[0] = IndexRange{start, count - 1};
    out[1] = IndexRange{0, end - count};
    return 2;
}

} // namespace ZylModel
