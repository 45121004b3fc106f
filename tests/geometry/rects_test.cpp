// Rectangles: construction from text, numbers, XML and native rectangles;
// containment, overlap, centres, fitting, line crossings and the XML form.
#include "geometry_test_support.h"

#include "jovTools/spatial/jovRect.h"

#include <QRect>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using geometrytest::element;
using geometrytest::expectRect;

namespace {

// An unset rectangle sits at the origin with no size, unlike an unset position, which is (-1, -1).
TEST(RectTest, DefaultIsAllZero)
{
    const jovRect r;
    expectRect(r, 0, 0, 0, 0);
    EXPECT_EQ(jovRect().getSpatialObjectType(), 1);
}

TEST(RectTest, ReadsFourIntegersFromText)
{
    struct Case
    {
        const char *text;
        // True asks the constructor to swap the two bounds of an axis when they come in reversed;
        // false stores them as given.
        bool order;
        float minX, maxX, minY, maxY;
    };
    // The words are minX, minY, maxX, maxY, so "10,20,0,5" means x from 10 to 0 and y from 20 to
    // 5; ordering turns that into 0 to 10 and 5 to 20. A word count other than four gives the zero
    // rectangle.
    const std::vector<Case> cases = {
        {"10,20,0,5", true, 0, 10, 5, 20},
        {"10,20,0,5", false, 10, 0, 20, 5},
        {"1,2,3", true, 0, 0, 0, 0},
        {"1,2,3,4,", true, 0, 0, 0, 0}, // five words, the last empty
        {"1.9,2,3,4", false, 1, 3, 2, 4}, // each word is truncated
        {" -1.9 , 2 ,3,4", false, -1, 3, 2, 4},
        {"x,2,3,4", false, 0, 3, 2, 4}, // a word that is no number reads as 0
        {"", false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        expectRect(jovRect(jovString(c.text), c.order), c.minX, c.maxX, c.minY, c.maxY);
    }
}

// The numeric form groups its arguments by axis, while the text form and the two-corner form group
// them by corner. Mixing these up swaps maxX with minY without a compile error.
TEST(RectTest, NumericConstructorsTakeBothXBoundsFirst)
{
    expectRect(jovRect(1, 2, 3, 4, false), 1, 2, 3, 4);
    expectRect(jovRect(5, 1, 7, 3, true), 1, 5, 3, 7);
    expectRect(jovRect(5, 1, 7, 3, false), 5, 1, 7, 3);
    // The corners (4, 1) and (2, 3) are reversed in x alone, so ordering changes x to 2 to 4 and
    // leaves y at 1 to 3.
    expectRect(jovRect(jovPosition(4, 1), jovPosition(2, 3), true), 2, 4, 1, 3);
    expectRect(jovRect(jovPosition(4, 1), jovPosition(2, 3), false), 4, 2, 1, 3);
    const jovRect unordered(9, 1, 8, 2, false);
    expectRect(jovRect(unordered, true), 1, 9, 2, 8);
    // A plain copy keeps reversed bounds; ordering happens just when the flag asks for it, as on
    // the line above.
    expectRect(jovRect(unordered), 9, 1, 8, 2);
}

TEST(RectTest, ReadsXmlWithWidthAndHeightBeforeMaxima)
{
    struct Case
    {
        const char *label;
        geometrytest::ChildList children;
        bool order;
        float minX, maxX, minY, maxY;
    };
    // A width or height with text replaces the maximum: 10 + 5 = 15, and MaxX = 100 is ignored. A
    // negative width is added first and ordered afterwards, so 10 - 4 = 6 gives 6 to 10. A missing
    // bound is 0 here, not the -1 used by positions.
    const std::vector<Case> cases = {
        {"width wins", {{"MinX", "10"}, {"Width", "5"}, {"MaxX", "100"}}, false, 10, 15, 0, 0},
        {"maxima", {{"MinX", "1"}, {"MinY", "2"}, {"MaxX", "3.5"}, {"MaxY", "4"}}, false, 1, 3.5f, 2, 4},
        {"height", {{"MinY", "-2"}, {"Height", "6"}, {"MaxY", "1"}}, false, 0, 0, -2, 4},
        {"empty width falls back", {{"MinX", "1"}, {"Width", ""}, {"MaxX", "7"}}, false, 1, 7, 0, 0},
        {"no children", {}, false, 0, 0, 0, 0},
        {"ordered", {{"MinX", "10"}, {"MaxX", "2"}}, true, 2, 10, 0, 0},
        {"negative width ordered", {{"MinX", "10"}, {"Width", "-4"}}, true, 6, 10, 0, 0},
        {"text that is no number", {{"MinX", "abc"}, {"MaxX", "5"}}, false, 0, 5, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto xml = element("Rect", c.children);
        expectRect(jovRect(xml.get(), c.order), c.minX, c.maxX, c.minY, c.maxY);
    }
    expectRect(jovRect(static_cast<jovTools::jovXMLElement *>(nullptr), true), 0, 0, 0, 0);
}

TEST(RectTest, NativeRectanglesSpanTheirFullWidth)
{
    // In Qt, right() is x + width - 1, so it would be 9 here. The rectangle has to take its
    // maximum from the width, and toNativeRect has to take the 1 off again, or sizes would change
    // on a round trip.
    const jovRect r(QRect(0, 0, 10, 10));
    expectRect(r, 0, 10, 0, 10);
    EXPECT_EQ(r.toNativeRect(), QRect(0, 0, 10, 10));

    const jovRect shifted(QRect(-5, 3, 4, 2));
    expectRect(shifted, -5, -1, 3, 5);
    EXPECT_EQ(shifted.toNativeRect(), QRect(-5, 3, 4, 2));

    // fractions are truncated toward zero
    EXPECT_EQ(jovRect(0.9f, 10.9f, -0.5f, 4.5f, false).toNativeRect(), QRect(QPoint(0, 0), QPoint(9, 3)));
}

TEST(RectTest, CheckBoundsSwapsEachAxisOnItsOwn)
{
    jovRect r(5, 1, 2, 8, false);
    // The x bounds 5 and 1 are swapped while 2 and 8 stay. Handling both axes together would
    // wrongly reverse y.
    r.checkBounds();
    expectRect(r, 1, 5, 2, 8);
}

TEST(RectTest, ContainsPointsWithEdges)
{
    const jovRect r(0, 10, 0, 5, false);
    struct Case
    {
        jovPosition p;
        bool inside;
    };
    // Edges and corners belong to the rectangle, so the comparisons must include equality; 10.001
    // is already outside.
    const std::vector<Case> cases = {
        {{5, 2}, true},  {{10, 5}, true},   {{0, 0}, true}, {{10.001f, 5}, false},
        {{-0.001f, 2}, false}, {{5, 5.5f}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p.toString(false).toCString());
        EXPECT_EQ(r.contains(c.p), c.inside);
    }
}

TEST(RectTest, ContainsRectanglesReportingEachAxis)
{
    const jovRect outer(0, 10, 0, 10, false);
    struct Case
    {
        jovRect inner;
        bool fitsX, fitsY;
    };
    const std::vector<Case> cases = {
        {jovRect(2, 8, 2, 8, false), true, true},
        {jovRect(0, 10, 0, 10, false), true, true},
        {jovRect(-1, 8, 2, 8, false), false, true},
        {jovRect(2, 8, 2, 11, false), true, false},
        {jovRect(-5, 20, -5, 20, false), false, false},
    };
    for (const Case &c : cases) {
        // The flags start as the opposite of what is expected, so an axis that is left unwritten
        // fails the check, even when the other axis has already decided the result.
        bool fx = !c.fitsX, fy = !c.fitsY;
        EXPECT_EQ(outer.contains(c.inner, &fx, &fy), c.fitsX && c.fitsY);
        EXPECT_EQ(fx, c.fitsX);
        EXPECT_EQ(fy, c.fitsY);
        // The flags are optional, and passing null for both must not change the answer.
        EXPECT_EQ(outer.contains(c.inner, nullptr, nullptr), c.fitsX && c.fitsY);
    }
}

TEST(RectTest, TouchingRectanglesDoNotOverlap)
{
    const jovRect a(0, 10, 0, 10, false);
    struct Case
    {
        jovRect b;
        bool overlaps;
    };
    // Sharing an edge is not overlap, although contains counts edges as inside, so the comparisons
    // here are strict. The row from -5 to 15 surrounds the first rectangle, which has no corner of
    // the other one inside it; testing corners in one direction would miss it.
    const std::vector<Case> cases = {
        {jovRect(10, 20, 0, 10, false), false},
        {jovRect(0, 10, 10, 20, false), false},
        {jovRect(-10, 0, 0, 10, false), false},
        {jovRect(9.5f, 20, 9.5f, 20, false), true},
        {jovRect(2, 3, 2, 3, false), true},
        {jovRect(-5, 15, -5, 15, false), true},
        {jovRect(11, 20, 0, 10, false), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(a.overlaps(c.b), c.overlaps);
        // Overlap must not depend on which rectangle is asked.
        EXPECT_EQ(c.b.overlaps(a), c.overlaps);
    }
}

TEST(RectTest, IntegerAndFloatCentres)
{
    struct Case
    {
        jovRect r;
        float cx, cy;
    };
    // center() works in whole units and raises an odd size to the next even one before halving: 0
    // to 5 gives 6 / 2 = 3, and 1 to 4.9 has size 3, then 4, so 1 + 2 = 3. In C++ -5 % 2 is -1 and
    // -5 / 2 is -2, which is why a negative width is not raised.
    const std::vector<Case> cases = {
        {jovRect(0, 5, 0, 5, false), 3, 3},
        {jovRect(0, 4, 0, 4, false), 2, 2},
        {jovRect(1, 4.9f, 1, 4.9f, false), 3, 3},
        {jovRect(10, 13, -7, -2, false), 12, -4}, // width 3 -> 4, height 5 -> 6: -7 + 3 = -4
        {jovRect(5, 0, 0, 0, false), 3, 0},      // negative width: -5 stays odd-negative, -2 + 5 = 3
    };
    for (const Case &c : cases) {
        const jovPosition center = c.r.center();
        EXPECT_FLOAT_EQ(center.x, c.cx);
        EXPECT_FLOAT_EQ(center.y, c.cy);
    }
    // centerF() is the plain average, (1 + 4) / 2 = 2.5 and (2 + 7) / 2 = 4.5, without the
    // rounding of center().
    EXPECT_EQ(jovRect(1, 4, 2, 7, false).centerF(), jovPosition(2.5f, 4.5f));
}

TEST(RectTest, FitWithinShiftsByWholeUnits)
{
    struct Case
    {
        const char *label;
        jovRect r, outer;
        bool fitX, fitY;
        float minX, maxX, minY, maxY;
    };
    // The rectangle is moved, not resized. When it is larger than the outer one, the upper side is
    // met first: 0 to 200 moves by -100, then by +105 to bring the lower side to 5, ending at 5 to
    // 205. Shifts lose their fraction, so a gap of 0.5 moves nothing.
    const std::vector<Case> cases = {
        {"below", jovRect(0, 10, 0, 1, false), jovRect(5, 100, 0, 1, false), true, true, 5, 15, 0, 1},
        {"above", jovRect(95, 110, 0, 1, false), jovRect(0, 100, 0, 1, false), true, true, 85, 100, 0, 1},
        {"larger: lower side wins", jovRect(0, 200, 0, 1, false), jovRect(5, 100, 0, 1, false), true, true, 5, 205,
         0, 1},
        {"y only", jovRect(0, 10, -5, 5, false), jovRect(5, 100, 0, 100, false), false, true, 0, 10, 0, 10},
        {"x only", jovRect(0, 10, -5, 5, false), jovRect(5, 100, 0, 100, false), true, false, 5, 15, -5, 5},
        {"under one unit stays", jovRect(0, 10, 0, 1, false), jovRect(0.5f, 100, 0, 1, false), true, true, 0, 10, 0,
         1},
        {"inside already", jovRect(20, 30, 0, 1, false), jovRect(0, 100, 0, 1, false), true, true, 20, 30, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        jovRect r = c.r;
        jovRect outer = c.outer;
        r.fitWithin(outer, c.fitX, c.fitY);
        expectRect(r, c.minX, c.maxX, c.minY, c.maxY);
    }
}

TEST(RectTest, LineThroughTheRectangleMeetsTheNearestSide)
{
    const jovRect r(0, 10, 0, 10, false);
    struct Case
    {
        const char *label;
        jovPosition p, dir;
        bool hits;
        jovPosition at;
    };
    // The line runs both ways from the point, and the side facing the point is reported. In the
    // steep row, x = 10 is reached at y = 30 - 0.5 * 10 = 25, outside the side, while y = 10 is
    // reached at x = 10.5 - 2 = 8.5, on the top.
    const std::vector<Case> cases = {
        {"horizontal from the right", {20, 5}, {1, 0}, true, {10, 5}},
        {"horizontal from the left", {-20, 5}, {-3, 0}, true, {0, 5}},  // the sign of dir is ignored
        {"vertical from above", {5, 20}, {0, 1}, true, {5, 10}},
        {"vertical from below", {4, -20}, {0, -2}, true, {4, 0}},
        {"diagonal", {20, 20}, {1, 1}, true, {10, 10}},
        {"steep misses the side, meets the top", {10.5f, 30}, {1, 10}, true, {8.5f, 10}},
        {"horizontal outside", {20, 50}, {1, 0}, false, {}},
        {"vertical outside", {50, 20}, {0, 1}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        jovPosition hit(-99, -99);
        EXPECT_EQ(r.intersectsLine(c.p, c.dir, &hit), c.hits);
        if (c.hits) {
            EXPECT_FLOAT_EQ(hit.x, c.at.x);
            EXPECT_FLOAT_EQ(hit.y, c.at.y);
        }
        // The hit point is optional; null asks just whether the line meets the rectangle.
        EXPECT_EQ(r.intersectsLine(c.p, c.dir, nullptr), c.hits);
    }
    jovPosition untouched(-99, -99);
    // A direction of (0, 0) defines no line, so the answer is false and the hit point stays
    // unwritten.
    EXPECT_FALSE(r.intersectsLine(jovPosition(20, 5), jovPosition(0, 0), &untouched));
    EXPECT_EQ(untouched, jovPosition(-99, -99));
}

TEST(RectTest, DerivedRectangles)
{
    const jovRect r(0, 10, 2, 6, false);
    expectRect(r.addPad(3), -3, 13, -1, 9);
    // The bounds cross: x becomes 6 to 4 and y becomes 8 to 0, and ordering turns them into 4 to 6
    // and 0 to 8.
    expectRect(r.addPad(-6), 4, 6, 0, 8); // shrunk past itself: ordered again
    expectRect(r + jovPosition(5, -2), 5, 15, 0, 4);
    expectRect(r.getUnion(jovRect(-4, 3, 5, 9, false)), -4, 10, 2, 9);

    const jovPosition rel = jovRect(0, 10, 0, 20, false).getRelativePosition(jovPosition(5, 5));
    // The result is a fraction of the size, measured from the minimum corner: 5 / 10 and 5 / 20.
    EXPECT_FLOAT_EQ(rel.x, 0.5f);
    EXPECT_FLOAT_EQ(rel.y, 0.25f);

    jovRect moved(0, 10, 2, 6, false);
    jovPosition corner(100, 200);
    // False places the minimum corner on the point and true places the centre there. The size of
    // 10 by 4 survives both moves, giving -5 to 5 and -2 to 2 around the origin.
    moved.moveTo(corner, false);
    expectRect(moved, 100, 110, 200, 204);
    jovPosition center(0, 0);
    moved.moveTo(center, true);
    expectRect(moved, -5, 5, -2, 2);

    jovRect assigned;
    assigned = r;
    expectRect(assigned, 0, 10, 2, 6);
}

TEST(RectTest, AreaFollowsTheCornerOrder)
{
    EXPECT_FLOAT_EQ(jovRect(0, 10, 2, 6, false).getArea(), 40.0f);
    EXPECT_TRUE(jovRect(0, 10, 2, 6, false).hasPositiveArea());
    // The area is signed: (0 - 10) * (6 - 2) = -40. Reversed bounds therefore fail
    // hasPositiveArea, as a height of zero does.
    EXPECT_FLOAT_EQ(jovRect(10, 0, 2, 6, false).getArea(), -40.0f);
    EXPECT_FALSE(jovRect(10, 0, 2, 6, false).hasPositiveArea());
    EXPECT_FALSE(jovRect(0, 10, 2, 2, false).hasPositiveArea());
}

TEST(RectTest, XmlRepresentationIsNotTheReadForm)
{
    jovRect r(1.5f, 4, -2, 3, false);
    std::unique_ptr<jovTools::jovXMLElement> xml(r.makeXMLRepresentation());
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->getName(), jovString("Rectangle"));
    const auto children = xml->getAllChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getName(), jovString("MinPoint"));
    EXPECT_EQ(children[1]->getName(), jovString("MaxPoint"));
    EXPECT_EQ(jovPosition(children[0]), jovPosition(1.5f, -2));
    EXPECT_EQ(jovPosition(children[1]), jovPosition(4, 3));
    EXPECT_EQ(children[0]->getChildValue("X"), jovString("1.5"));
    // Reading looks for MinX, MaxX and the like directly under the element, but writing nests them
    // in MinPoint and MaxPoint. Nothing is found, so the result is the zero rectangle.
    expectRect(jovRect(xml.get(), false), 0, 0, 0, 0);
}

} // namespace
