// Positions: construction from text, XML and native points, arithmetic,
// angles, snapping, clamping, text and XML forms, cloning.
#include "geometry_test_support.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <QPoint>

#include <cmath>
#include <limits>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using geometrytest::element;

namespace {

// An unset position is (-1, -1) rather than the origin. The XML test below depends on this,
// because a coordinate without a child element keeps the value.
TEST(PositionTest, DefaultIsMinusOneMinusOne)
{
    const jovPosition p;
    EXPECT_EQ(p.x, -1.0f);
    EXPECT_EQ(p.y, -1.0f);
    EXPECT_EQ(jovPosition().getSpatialObjectType(), 0);
}

TEST(PositionTest, ReadsCommaSeparatedText)
{
    struct Case
    {
        const char *text;
        float x, y;
    };
    // The text is split at the first comma and the two halves are converted separately. A half
    // that is not wholly a number gives 0, so "1,2,3" leaves "2,3" as the y text and y becomes 0,
    // not 2.
    const std::vector<Case> cases = {
        {"3.5,4", 3.5f, 4.0f},
        {"7", 0.0f, 0.0f}, // no comma: both parts empty
        {",2", 0.0f, 2.0f},
        {"2,", 2.0f, 0.0f},
        {"a,b", 0.0f, 0.0f},
        {"-1.25,1e2", -1.25f, 100.0f},
        {"1,2,3", 1.0f, 0.0f}, // everything after the first comma is the y text
        {"", 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const jovPosition p{jovString(c.text)};
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
}

TEST(PositionTest, ReadsXmlAndNativePoints)
{
    // Y is listed before X, so a reader that took the children by place instead of by name would
    // swap the coordinates and fail here.
    auto full = element("Position", {{"Y", "-2.5"}, {"X", "7.25"}});
    const jovPosition fromXml(full.get());
    EXPECT_FLOAT_EQ(fromXml.x, 7.25f);
    EXPECT_FLOAT_EQ(fromXml.y, -2.5f);

    // a missing child leaves that coordinate at its default
    auto onlyX = element("Position", {{"X", "3"}});
    const jovPosition partial(onlyX.get());
    EXPECT_FLOAT_EQ(partial.x, 3.0f);
    EXPECT_FLOAT_EQ(partial.y, -1.0f);
    // A null element acts like one without children: both coordinates keep their default of -1.
    // The cast names the XML constructor for overload resolution.
    const jovPosition none(static_cast<jovTools::jovXMLElement *>(nullptr));
    EXPECT_EQ(none, jovPosition());

    const jovPosition native(QPoint(-4, 9));
    EXPECT_EQ(native, jovPosition(-4.0f, 9.0f));
}

TEST(PositionTest, WritesTextAsIntegersOrSixDigits)
{
    struct Case
    {
        float x, y;
        bool asInts;
        const char *expected;
    };
    // The integer form cuts toward zero, so -0.5 gives "0" with no minus sign, NaN gives 0 and
    // 1e20 stops at the largest 32-bit int. The other form keeps six significant digits and drops
    // trailing zeros: 123456789 becomes 1.23457e+08.
    const std::vector<Case> cases = {
        {2.9f, -2.9f, true, "2,-2"},
        {0.1f, 1000000.0f, false, "0.1,1e+06"},
        {1.5f, -3.0f, false, "1.5,-3"},
        {123456789.0f, 0.00001f, false, "1.23457e+08,1e-05"},
        {-0.5f, 0.99f, true, "0,0"},
        {std::numeric_limits<float>::quiet_NaN(), 1e20f, true, "0,2147483647"}, // no undefined casts
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(jovPosition(c.x, c.y).toString(c.asInts), jovString(c.expected));
    }
    // Both conversions truncate toward zero. Rounding down would give -3 here and -8 on the next
    // line.
    EXPECT_EQ(jovPosition(2.9f, -2.9f).toNativePoint(), QPoint(2, -2));
    EXPECT_EQ(jovPosition(-7.99f, 7.99f).toQPoint(), QPoint(-7, 7));
}

TEST(PositionTest, Arithmetic)
{
    const jovPosition a(1.0f, 2.0f), b(4.0f, 6.0f);
    EXPECT_EQ(a + b, jovPosition(5.0f, 8.0f));
    EXPECT_EQ(b - a, jovPosition(3.0f, 4.0f));
    EXPECT_EQ(a * 2.5f, jovPosition(2.5f, 5.0f));
    EXPECT_EQ(a.getMidpointBetween(b), jovPosition(2.5f, 4.0f));
    // The differences are 3 and 4, so the distance is 5 and its square 25.
    EXPECT_FLOAT_EQ(a.getDistanceTo(b), 5.0f);
    EXPECT_FLOAT_EQ(a.getSquareDistanceTo(b), 25.0f);
    // The arguments must stay double throughout. 1.1 squeezed through a float becomes about
    // 1.1000000238, which moves the result far outside the few units in the last place that
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(a.getPreciseSquareDistanceTo(1.1, 2.0), (1.0 - 1.1) * (1.0 - 1.1));

    EXPECT_TRUE(a == jovPosition(1.0f, 2.0f));
    EXPECT_TRUE(a != b);
    const jovPosition nan(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    // The same object is on both sides, so equality has to compare the coordinates as floats; a
    // shortcut on identity would return true for NaN.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);

    jovPosition c;
    c = b;
    EXPECT_EQ(c, b);
}

TEST(PositionTest, LinesThroughPointsAndPerpendiculars)
{
    double slope = 0, intercept = 0;
    // The slope is (5 - 1) / (2 - 0) = 2, and the intercept is 1 - 2 * 0 = 1.
    jovPosition(0.0f, 1.0f).getLineThrough(jovPosition(2.0f, 5.0f), slope, intercept);
    EXPECT_DOUBLE_EQ(slope, 2.0);
    EXPECT_DOUBLE_EQ(intercept, 1.0);
    jovPosition(3.0f, 1.0f).getLineThrough(jovPosition(3.0f, 5.0f), slope, intercept);
    // Both points have x = 3, so the run is 0 and the slope is infinite. The intercept is not
    // checked for a vertical line.
    EXPECT_TRUE(std::isinf(slope));

    double pm, pb, ix, iy, d2;
    // The given line is y = x. Its perpendicular through (0, 2) is y = -x + 2, they meet where x =
    // -x + 2, at (1, 1), and the squared distance back to (0, 2) is 1 + 1 = 2.
    jovPosition(0.0f, 2.0f).getPerpLineInterPtAndDist(1.0, 0.0, pm, pb, ix, iy, d2);
    EXPECT_DOUBLE_EQ(pm, -1.0);
    EXPECT_DOUBLE_EQ(pb, 2.0);
    EXPECT_DOUBLE_EQ(ix, 1.0);
    EXPECT_DOUBLE_EQ(iy, 1.0);
    EXPECT_DOUBLE_EQ(d2, 2.0);
}

TEST(PositionTest, SquareDistanceToSegments)
{
    struct Case
    {
        jovPosition p, a, b;
        float expected;
    };
    // Expected values are squared distances. From (0, 10) to the diagonal the nearest point is (5,
    // 5), giving 25 + 25 = 50. The last row has a squared length of 0, which must not be used as a
    // divisor; (4, 7) to (1, 3) gives 9 + 16 = 25.
    const std::vector<Case> cases = {
        {{5, 5}, {0, 0}, {10, 0}, 25.0f},
        {{-3, 4}, {0, 0}, {10, 0}, 25.0f},  // beyond a: the nearer end
        {{13, 4}, {0, 0}, {10, 0}, 25.0f},  // beyond b
        {{5, 0}, {0, 0}, {10, 0}, 0.0f},
        {{0, 10}, {0, 0}, {10, 10}, 50.0f},
        {{10, 0}, {10, 10}, {0, 0}, 50.0f}, // direction of the segment does not matter
        {{4, 7}, {1, 3}, {1, 3}, 25.0f},    // a segment of no length is a point
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p.toString(false).toCString());
        EXPECT_FLOAT_EQ(c.p.getSquareDistanceToLineSegment(c.a, c.b), c.expected);
    }
}

TEST(PositionTest, AngleWithTheXAxis)
{
    struct Case
    {
        float x, y;
        double expected;
    };
    // The results differ from atan2 in two places: the origin gives -pi/2, and (-1, 0) gives 0
    // instead of pi. In the last row a plain atan(3 / 1e-8) would fall about 3.3e-9 short of pi/2,
    // outside the tolerance, so an x that small has to count as zero.
    const std::vector<Case> cases = {
        {0, 5, 1.5707963269},    {0, 0, -1.5707963269},   {0, -5, -1.5707963269},
        {-1, 1, 2.3561944904},   {-1, -1, -2.3561944904}, {-1, 0, 0.0}, // the negative x axis gives 0
        {1, 1, 0.7853981634},    {1, -1, -0.7853981634},  {2, 0, 0.0},
        {1e-8f, 3, 1.5707963269},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(jovPosition(c.x, c.y).toString(false).toCString());
        // The tolerance is tight enough to notice the constants used: pi/2 is 1.57079632679...,
        // about 1.05e-10 away from the expected 1.5707963269.
        EXPECT_NEAR(jovPosition(c.x, c.y).getAngleWithXAxis(), c.expected, 1e-10);
    }
}

TEST(PositionTest, Normalize)
{
    jovPosition zero(0.0f, 0.0f);
    // A zero vector has no direction. It is reported with false and left as it was, where a
    // division by its length would produce NaN.
    EXPECT_FALSE(zero.normalize());
    EXPECT_EQ(zero, jovPosition(0.0f, 0.0f));

    jovPosition p(3.0f, 4.0f);
    EXPECT_TRUE(p.normalize());
    EXPECT_FLOAT_EQ(p.x, 0.6f);
    EXPECT_FLOAT_EQ(p.y, 0.8f);

    jovPosition q(0.0f, -2.0f);
    EXPECT_TRUE(q.normalize());
    EXPECT_EQ(q, jovPosition(0.0f, -1.0f));
}

TEST(PositionTest, SnapToTheNearerGridLine)
{
    struct Case
    {
        float x, y, stepX, stepY, ex, ey;
    };
    // The coordinate becomes round(value / step) * step, with halves going away from zero: -6 / 4
    // = -1.5 rounds to -2 and gives -8. A step of zero or below leaves its axis untouched.
    const std::vector<Case> cases = {
        {14, 3, 10, 0, 10, 3},   // y left alone
        {15, 3, 10, 0, 20, 3},   // halfway goes away from zero
        {-15, 3, 10, 0, -20, 3},
        {-14, 3, 10, 0, -10, 3},
        {16, -6, 10, 4, 20, -8},
        {0.7f, 7, 0.5f, -1, 0.5f, 7},
        {3, 3, -2, 0, 3, 3},
        {1e30f, 5, 1, 0, 1e30f, 5}, // beyond any countable grid line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(jovPosition(c.x, c.y).toString(false).toCString());
        jovPosition p(c.x, c.y);
        p.snap(c.stepX, c.stepY);
        EXPECT_FLOAT_EQ(p.x, c.ex);
        EXPECT_FLOAT_EQ(p.y, c.ey);
    }
}

TEST(PositionTest, FitWithinRectClampsEachAxis)
{
    const jovRect box(0.0f, 10.0f, 0.0f, 20.0f, false);
    struct Case
    {
        jovPosition p, expected;
    };
    const std::vector<Case> cases = {
        {{5, 5}, {5, 5}}, {{-3, 25}, {0, 20}}, {{12, -1}, {10, 0}}, {{10, 20}, {10, 20}},
    };
    for (const Case &c : cases) {
        jovPosition p = c.p;
        p.fitWithinRect(box);
        EXPECT_EQ(p, c.expected);
    }
    // for an unordered rectangle the lower bound wins
    jovPosition p(5.0f, 5.0f);
    // Here x = 5 is below the minimum of 8 and above the maximum of 2. Getting 8 means the lower
    // bound is applied last; the opposite order would end at 2.
    p.fitWithinRect(jovRect(8.0f, 2.0f, 0.0f, 10.0f, false));
    EXPECT_FLOAT_EQ(p.x, 8.0f);
}

TEST(PositionTest, CloneFunctionMakesAnIndependentCopy)
{
    jovPosition original(2.0f, 3.0f);
    jovTools::jovCloneableObject *asCloneable = &original;
    ASSERT_NE(asCloneable->cloneFunction, nullptr);
    // The clone belongs to the caller and is destroyed through its base type. The function
    // receives the object itself because it is called through a plain function pointer, not as a
    // member.
    std::unique_ptr<jovTools::jovCloneableObject> copy(asCloneable->cloneFunction(asCloneable));
    auto *position = dynamic_cast<jovPosition *>(copy.get());
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(*position, original);
    original.x = 9.0f;
    EXPECT_FLOAT_EQ(position->x, 2.0f);
    // copies made any way carry the clone function
    EXPECT_EQ(jovPosition(original).cloneFunction, asCloneable->cloneFunction);
    EXPECT_EQ(jovPosition(jovString("1,2")).cloneFunction, asCloneable->cloneFunction);
}

TEST(PositionTest, XmlRepresentation)
{
    // XML uses the six-digit text form. Both values survive the trip because six digits are enough
    // for them; 123456789 would come back as 123457000.
    jovPosition p(0.1f, -2000000.0f);
    std::unique_ptr<jovTools::jovXMLElement> xml(p.makeXMLRepresentation());
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->getName(), jovString("Position"));
    const auto children = xml->getAllChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getName(), jovString("X"));
    EXPECT_EQ(children[0]->getValue(false), jovString("0.1"));
    EXPECT_EQ(children[1]->getName(), jovString("Y"));
    EXPECT_EQ(children[1]->getValue(false), jovString("-2e+06"));
    // and it reads back
    EXPECT_EQ(jovPosition(xml.get()), p);
}

} // namespace
