// Drawn lines: adding points with and without straightening, hit tests and
// drawing through a tool.
#include "geometry_test_support.h"

#include "jovTools/spatial/jovLine.h"

#include <limits>

using jovTools::jovColor;
using jovTools::jovLine;
using jovTools::jovPosition;

namespace {

// Returns a copy, so a result taken earlier does not follow later changes to the line.
std::vector<jovPosition> pointsOf(const jovLine &line)
{
    return line.points;
}

TEST(LineTest, StraighteningKeepsTheLargerChange)
{
    struct Case
    {
        jovPosition next;
        jovPosition expected;
    };
    // Each second point is measured from (0, 0). For (10, 3) the change in x is larger, so y falls
    // back to 0. Sizes are compared without their sign: (2, -9) becomes (0, -9).
    const std::vector<Case> cases = {
        {{10, 3}, {10, 0}}, {{3, 10}, {0, 10}}, {{5, 5}, {0, 5}}, // equal changes run vertically
        {{-10, 3}, {-10, 0}}, {{2, -9}, {0, -9}},
    };
    for (const Case &c : cases) {
        jovLine line(jovColor(), 1);
        line.add(0, 0, true); // the first point is taken as it is
        line.add(c.next, true);
        EXPECT_EQ(pointsOf(line), (std::vector<jovPosition>{{0, 0}, c.expected}));
    }
    jovLine plain(jovColor(), 1);
    plain.add(0, 0, false);
    plain.add(10, 3, false);
    EXPECT_EQ(pointsOf(plain), (std::vector<jovPosition>{{0, 0}, {10, 3}}));
}

TEST(LineTest, NoBounceIgnoresTheLastTwoPoints)
{
    jovLine line(jovColor(), 1);
    line.addNoBounce(jovPosition(0, 0), false);
    // With a single point stored there is only the last one to compare with, and the repeat is
    // still dropped.
    line.addNoBounce(jovPosition(0, 0), false);
    EXPECT_EQ(line.getPointCount(), 1);
    line.addNoBounce(jovPosition(1, 0), false);
    line.addNoBounce(jovPosition(0, 0), false); // the point before the last
    line.addNoBounce(jovPosition(1, 0), false); // the last
    EXPECT_EQ(pointsOf(line), (std::vector<jovPosition>{{0, 0}, {1, 0}}));
    line.addNoBounce(jovPosition(2, 1), false);
    // The last two points are now (1, 0) and (2, 1), so (0, 0) is accepted a second time and
    // becomes the fourth point.
    line.addNoBounce(jovPosition(0, 0), false); // no longer among the last two
    EXPECT_EQ(line.getPointCount(), 4);
    // straightening applies after the test
    line.addNoBounce(jovPosition(9, 1), true);
    // Measured from the last point (0, 0), the change is 9 in x and 1 in y, so y returns to 0.
    EXPECT_EQ(line.points.back(), jovPosition(9, 0));
}

TEST(LineTest, ReplaceLastPointStraightensFromTheNewLast)
{
    jovLine line(jovColor(), 1);
    line.replaceLastPoint(jovPosition(4, 4), true); // empty: simply added
    EXPECT_EQ(pointsOf(line), (std::vector<jovPosition>{{4, 4}}));
    line.add(10, 5, false);
    line.add(20, 30, false);
    // The old last point goes before straightening. From (10, 5) the changes are 2 and 4, so x is
    // held and the result is (10, 9); measured from the dropped (20, 30) it would have been (20,
    // 9).
    line.replaceLastPoint(jovPosition(12, 9), true); // measured from (10, 5)
    EXPECT_EQ(pointsOf(line), (std::vector<jovPosition>{{4, 4}, {10, 5}, {10, 9}}));
}

TEST(LineTest, GetPointAndMove)
{
    jovLine line(jovColor(), 1);
    line.add(1, 2, false);
    line.add(3, 4, false);
    jovPosition out(-9, -9);
    EXPECT_FALSE(line.getPoint(-1, &out));
    // With two points the valid indexes are 0 and 1. A refused index must leave the output as it
    // was, which the preset (-9, -9) shows.
    EXPECT_FALSE(line.getPoint(2, &out));
    EXPECT_EQ(out, jovPosition(-9, -9));
    EXPECT_TRUE(line.getPoint(1, &out));
    EXPECT_EQ(out, jovPosition(3, 4));
    // The output pointer is optional, so a null one turns the call into a plain index check.
    EXPECT_TRUE(line.getPoint(0, nullptr));

    line.movePos(10, -1);
    EXPECT_EQ(pointsOf(line), (std::vector<jovPosition>{{11, 1}, {13, 3}}));
}

// Colour, width and points are carried over by the copy, but the selection is not.
TEST(LineTest, CopyStartsUnselected)
{
    jovLine line(jovColor(1, 0, 0, 0.5f), 3);
    line.add(1, 1, false);
    line.setSelected(true);
    const jovLine copy(line);
    EXPECT_FALSE(copy.getSelected());
    EXPECT_EQ(copy.color, jovColor(1, 0, 0, 0.5f));
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(pointsOf(copy), pointsOf(line));
    EXPECT_FALSE(jovLine(jovColor(), 1).getSelected());
}

TEST(LineTest, HitTestWithATolerance)
{
    struct Case
    {
        jovPosition a, b, p;
        bool on;
    };
    // With a tolerance of 4, a point 3 away matches and one 5 away does not. Both conditions
    // matter: (105, 0) lies on the endless line but past the box that ends at 104, while (50, 10)
    // is inside the box of the diagonal but about 28 away from it. The vertical segment covers the
    // case where a slope would divide by zero.
    const std::vector<Case> cases = {
        {{0, 0}, {100, 0}, {50, 3}, true},
        {{0, 0}, {100, 0}, {50, -3}, true},
        {{0, 0}, {100, 0}, {50, 5}, false},
        {{0, 0}, {100, 0}, {50, -5}, false},
        {{0, 0}, {100, 0}, {103, 0}, true}, // inside the widened box and on the line
        {{0, 0}, {100, 0}, {105, 0}, false},
        {{0, 0}, {100, 100}, {50, 10}, false},
        {{0, 0}, {100, 100}, {10, 50}, false},
        {{0, 0}, {100, 100}, {51, 49}, true},
        {{0, 100}, {0, 0}, {2, 50}, true},
        {{5, 5}, {5, 5}, {5, 5}, false}, // a segment of no length never matches
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p.toString(false).toCString());
        jovLine line(jovColor(), 1);
        line.add(c.a, false);
        line.add(c.b, false);
        EXPECT_EQ(line.isPtOnLine(c.p, 4), c.on);
    }
    jovLine single(jovColor(), 1);
    single.add(0, 0, false);
    // One point forms no segment, so even a hit exactly on it fails.
    EXPECT_FALSE(single.isPtOnLine(jovPosition(0, 0), 4));

    // any segment of a longer line counts
    jovLine bent(jovColor(), 1);
    bent.add(0, 0, false);
    bent.add(10, 0, false);
    bent.add(10, 10, false);
    // (11, 7) is 7 away from the first segment but only 1 from the second, so the search must go
    // past the first. (5, 5) is 5 away from both.
    EXPECT_TRUE(bent.isPtOnLine(jovPosition(11, 7), 2));
    EXPECT_FALSE(bent.isPtOnLine(jovPosition(5, 5), 2));
}

// Records what a line asks of the drawing tool.
struct FakeTool
{
    // The -1 values are ones the tested lines never use, so a matching value afterwards proves
    // that the line set it.
    jovColor foreground{-1, -1, -1, -1};
    float thickness = -1;
    std::vector<std::pair<jovPosition, jovPosition>> lines;

    // After the swap the parameter holds the previous colour, so the caller gets back what it
    // replaced. The thickness setter works the same way.
    jovColor setForeground(jovColor c)
    {
        std::swap(foreground, c);
        return c;
    }
    float setThickness(float t)
    {
        std::swap(thickness, t);
        return t;
    }
    void drawLine(jovPosition a, jovPosition b) { lines.emplace_back(a, b); }
};

TEST(LineTest, DrawsEachSegmentWithColourAndWidth)
{
    jovLine line(jovColor(0.2f, 0.4f, 0.6f, 1), 1);
    line.add(0, 0, false);
    line.add(10, 0, false);
    line.add(10, 10, false);

    FakeTool tool;
    line.draw(&tool);
    // The tool still holds the line's colour and width once drawing has ended.
    EXPECT_EQ(tool.foreground, jovColor(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(tool.thickness, 1.0f);
    // ASSERT stops the test here on a wrong count, before the indexing below could run past the
    // end.
    ASSERT_EQ(tool.lines.size(), 2u);
    EXPECT_EQ(tool.lines[0].first, jovPosition(0, 0));
    EXPECT_EQ(tool.lines[0].second, jovPosition(10, 0));
    EXPECT_EQ(tool.lines[1].second, jovPosition(10, 10));

    line.setSelected(true);
    // A fresh tool keeps the thickness of the first drawing out of this check. Selected, the line
    // of width 1 is drawn at 3.
    FakeTool selectedTool;
    line.draw(&selectedTool);
    EXPECT_EQ(selectedTool.thickness, 3.0f);

    jovLine lone(jovColor(), 1);
    lone.add(1, 1, false);
    FakeTool untouched;
    lone.draw(&untouched);
    EXPECT_TRUE(untouched.lines.empty());
    // A null tool must be harmless for a line with nothing to draw. The cast is needed because a
    // bare nullptr gives no tool type to deduce.
    lone.draw(static_cast<FakeTool *>(nullptr));
}

} // namespace
