// Edge rules of a running site and the cell ranges of block queries.

#include "model/site/SiteEdges.h"

#include <gtest/gtest.h>

namespace site_edges_test {

using ZylModel::EdgeType;
using ZylModel::IndexRange;
using ZylModel::SiteEdges;

namespace {

// One row of the edge table: a start x, the x expected after correction, and the expected return
// value, which is false just for a position that an absorbing edge has taken.
struct EdgeCase
{
    EdgeType type;
    float x;
    float expectedX;
    bool expectedResult;
};

} // namespace

TEST(SiteEdges, BringsPositionsBackUnderEachEdgeType)
{
    const jovTools::jovRect bounds(0.0f, 100.0f, 0.0f, 50.0f);
    // Bounds are 0 to 100. Reflecting mirrors the overshoot, so 104 is 4 too far and becomes 96.
    // Wraparound shifts by the width, so -3 becomes 97 and 100 becomes 0. Sticky puts the position
    // 0.1 inside the edge. Absorbing clamps and returns false, yet exactly 100 still counts as
    // inside. A type value of 4 leaves the position alone and returns true.
    const EdgeCase cases[] = {
        {ZylModel::ReflectingEdge, -3.0f, 3.0f, true},    {ZylModel::ReflectingEdge, 104.0f, 96.0f, true},
        {ZylModel::ReflectingEdge, 100.0f, 100.0f, true}, {ZylModel::WraparoundEdge, -3.0f, 97.0f, true},
        {ZylModel::WraparoundEdge, 100.0f, 0.0f, true},   {ZylModel::StickyEdge, -3.0f, 0.1f, true},
        {ZylModel::StickyEdge, 100.0f, 99.9f, true},      {ZylModel::AbsorbingEdge, -3.0f, 0.0f, false},
        {ZylModel::AbsorbingEdge, 100.0f, 100.0f, true},  {ZylModel::AbsorbingEdge, 101.0f, 100.0f, false},
        {EdgeType(4), -3.0f, -3.0f, true},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << int(c.type) << " x " << c.x);
        SiteEdges edges(bounds, c.type);
        // The y of 25 lies well inside 0 to 50, so a correction in x must leave it unchanged.
        jovTools::jovPosition p(c.x, 25.0f);
        EXPECT_EQ(edges.handleEdge(p), c.expectedResult);
        EXPECT_NEAR(p.x, c.expectedX, 1e-4);
        EXPECT_FLOAT_EQ(p.y, 25.0f);
    }
}

TEST(SiteEdges, CorrectsBothAxesAndReportsAnAbsorbedY)
{
    SiteEdges edges(jovTools::jovRect(0.0f, 100.0f, 0.0f, 50.0f), ZylModel::AbsorbingEdge);
    jovTools::jovPosition p(50.0f, 60.0f);
    EXPECT_FALSE(edges.handleEdge(p));
    EXPECT_FLOAT_EQ(p.y, 50.0f);
    // The type can change on an existing object, and the next call follows it: -1 + 100 = 99 in x
    // and -2 + 50 = 48 in y.
    edges.setEdgeType(ZylModel::WraparoundEdge);
    jovTools::jovPosition q(-1.0f, -2.0f);
    EXPECT_TRUE(edges.handleEdge(q));
    EXPECT_FLOAT_EQ(q.x, 99.0f);
    EXPECT_FLOAT_EQ(q.y, 48.0f);
}

TEST(SiteEdges, IndexCorrection)
{
    SiteEdges closed(jovTools::jovRect(), ZylModel::ReflectingEdge);
    SiteEdges wrap(jovTools::jovRect(), ZylModel::WraparoundEdge);
    // With a count of 5 the valid indices are 0 to 4. A closed edge clamps to them, while
    // wraparound maps -1 to 4, 5 to 0 and 6 to 1.
    const int inputs[] = {-1, 0, 4, 5, 6};
    const int closedOut[] = {0, 0, 4, 4, 4};
    const int wrapOut[] = {4, 0, 4, 0, 1};
    for (int i = 0; i < 5; ++i) {
        int a = inputs[i];
        int b = inputs[i];
        closed.handleEdgeIndex(a, 5);
        wrap.handleEdgeIndex(b, 5);
        EXPECT_EQ(a, closedOut[i]) << inputs[i];
        EXPECT_EQ(b, wrapOut[i]) << inputs[i];
    }
}

TEST(SiteEdges, BlockAcrossAWrappingEdgeSplitsIntoTwoRanges)
{
    struct Case
    {
        EdgeType type;
        int first, last, count;
        int ranges;
        IndexRange a, b;
    };
    // Of 10 cells, a wrapped block from -1 to 1 gives 9..9 and then 0..1. A block from -3 to 7
    // spans 11 cells, more than exist, so it becomes the single range 0..9 and visits no cell
    // twice. A block whose last index is below its first gives no range.
    const Case cases[] = {
        {ZylModel::ReflectingEdge, -1, 1, 10, 1, {0, 1}, {}},
        {ZylModel::ReflectingEdge, 8, 10, 10, 1, {8, 9}, {}},
        {ZylModel::WraparoundEdge, 3, 5, 10, 1, {3, 5}, {}},
        {ZylModel::WraparoundEdge, -1, 1, 10, 2, {9, 9}, {0, 1}},
        {ZylModel::WraparoundEdge, 8, 10, 10, 2, {8, 9}, {0, 0}},
        {ZylModel::WraparoundEdge, -3, 7, 10, 1, {0, 9}, {}},
        {ZylModel::WraparoundEdge, 2, 1, 10, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " [" << c.first << "," << c.last << "]");
        SiteEdges edges(jovTools::jovRect(), c.type);
        IndexRange out[2];
        // Entries of out are compared just up to the returned number of ranges, so a wrong number
        // ends the test before they are read.
        ASSERT_EQ(edges.blockRanges(c.first, c.last, c.count, out), c.ranges);
        if (c.ranges >= 1) {
            EXPECT_EQ(out[0].first, c.a.first);
            EXPECT_EQ(out[0].last, c.a.last);
        }
        if (c.ranges == 2) {
            EXPECT_EQ(out[1].first, c.b.first);
            EXPECT_EQ(out[1].last, c.b.last);
        }
    }
}

} // namespace site_edges_test
