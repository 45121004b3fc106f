// Walls, circles, projectiles and the moving shapes.
#include "geometry_test_support.h"

#include "jovTools/spatial/jovCircle.h"
#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingLine.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovProjectile.h"

#include <cmath>

using jovTools::jovCircle;
using jovTools::jovMovingCircle;
using jovTools::jovMovingLine;
using jovTools::jovMovingRect;
using jovTools::jovPosition;
using jovTools::jovProjectile;
using jovTools::jovRect;
using jovTools::jovString;
using geometrytest::expectRect;

namespace {

// Bounds far outside the coordinates used with them, so that clamping does not interfere with
// tests of collisions, contact and timing.
const jovRect kWide(-1000, 1000, -1000, 1000, false);

// Builds a wall that moves, does not rotate and has mass 1 unless told otherwise, so a test spells
// out just the property it is about.
jovMovingLine line(jovPosition a, jovPosition b, float mass = 1, bool moving = true, bool rotates = false,
                   const jovRect &bounds = kWide)
{
    return jovMovingLine(a, b, mass, moving, rotates, bounds);
}

// ---------------------------------------------------------------------------
// Walls and circles

TEST(WallTest, OrientationAndLength)
{
    struct Case
    {
        jovPosition a, b;
        // The codes are 0 for horizontal, 1 for vertical, 2 when y rises with x, 3 when y falls as
        // x rises, and 4 when no comparison holds, as with NaN.
        int orientation;
        float length;
    };
    const float nan = std::nanf("");
    // A wall of zero length satisfies both the horizontal and the vertical condition; code 1 means
    // equal x is tested before equal y. Swapping the ends leaves the code alone, as the first two
    // rows show.
    const std::vector<Case> cases = {
        {{0, 0}, {10, 0}, 0, 10},
        {{10, 0}, {0, 0}, 0, 10},
        {{5, 0}, {5, 10}, 1, 10},
        {{5, 10}, {5, -2}, 1, 12},
        {{0, 0}, {10, 10}, 2, std::sqrt(200.0f)},
        {{0, 10}, {10, 0}, 3, std::sqrt(200.0f)},
        {{3, 3}, {3, 3}, 1, 0}, // zero length counts as vertical
        {{0, nan}, {1, 2}, 4, nan},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a.toString(false).toCString() + std::string(" - ") + c.b.toString(false).toCString());
        const jovMovingLine l = line(c.a, c.b);
        EXPECT_EQ(l.getLineOrientation(), c.orientation);
        // The stored code must agree with the computed one right after construction, since other
        // tests here read the field directly.
        EXPECT_EQ(l.orientation, c.orientation);
        // NaN compares unequal to itself, so that row needs its own check.
        if (std::isnan(c.length))
            EXPECT_TRUE(std::isnan(l.getLength()));
        else
            EXPECT_FLOAT_EQ(l.getLength(), c.length);
    }
    EXPECT_EQ(line({0, 0}, {1, 0}).getSpatialObjectType(), 2);
}

TEST(WallTest, XmlRepresentation)
{
    jovMovingLine l = line({1, 2}, {3.5f, 2});
    std::unique_ptr<jovTools::jovXMLElement> xml(l.makeXMLRepresentation());
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->getName(), jovString("Line"));
    const auto children = xml->getAllChildren();
    ASSERT_EQ(children.size(), 2u);
    // Both children carry the same name, so their order alone tells the start point from the end
    // point.
    EXPECT_EQ(children[0]->getName(), jovString("EndPoint"));
    EXPECT_EQ(children[1]->getName(), jovString("EndPoint"));
    EXPECT_EQ(jovPosition(children[0]), jovPosition(1, 2));
    EXPECT_EQ(jovPosition(children[1]), jovPosition(3.5f, 2));
}

TEST(CircleTest, ContainsOverlapsAndArea)
{
    // The boundary is included: 9 + 16 = 25 equals the squared radius, while y = 4.01 gives just
    // over 25.08.
    const jovCircle c(jovPosition(0, 0), 5);
    EXPECT_TRUE(c.contains(jovPosition(3, 4))); // on the boundary
    EXPECT_TRUE(c.contains(jovPosition(0, 0)));
    EXPECT_FALSE(c.contains(jovPosition(3, 4.01f)));
    EXPECT_EQ(jovCircle(0, 0, 1).getSpatialObjectType(), 3);

    // The centres are 2 apart and the radii add up to 2. The comparison is strict, so touching is
    // no overlap until the second argument widens the reach to 2.1. At distance 3 a reach of 2.5
    // is still too short.
    const jovCircle a(0, 0, 1), b(2, 0, 1);
    EXPECT_FALSE(a.overlaps(b, 0));   // touching
    EXPECT_TRUE(a.overlaps(b, 0.1f));
    EXPECT_FALSE(a.overlaps(jovCircle(0, 3, 1), 0.5f));
    EXPECT_TRUE(a.overlaps(jovCircle(0.5f, 0, 0.1f), 0));

    EXPECT_EQ(jovCircle(0, 0, 1).getArea(), 3.1415927f);
    EXPECT_FLOAT_EQ(jovCircle(0, 0, 10).getArea(), 314.15927f);
}

TEST(CircleTest, XmlRepresentation)
{
    jovCircle c(jovPosition(1, -2), 2.5f);
    std::unique_ptr<jovTools::jovXMLElement> xml(c.makeXMLRepresentation());
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->getName(), jovString("Circle"));
    const auto children = xml->getAllChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->getName(), jovString("Center"));
    EXPECT_EQ(jovPosition(children[0]), jovPosition(1, -2));
    // The radius is written inside the Circle element. A circular region reads its radius from
    // beside that element, so this form cannot be placed in a region as it is.
    EXPECT_EQ(children[1]->getName(), jovString("Radius"));
    EXPECT_EQ(children[1]->getValue(false), jovString("2.5"));
}

// ---------------------------------------------------------------------------
// Projectiles

TEST(ProjectileTest, KinematicsAndMass)
{
    jovProjectile p(jovPosition(1, 1), 2, true);
    EXPECT_EQ(p.getVelocity(), jovPosition(0, 0));
    EXPECT_EQ(p.getAcceleration(), jovPosition(0, 0));
    EXPECT_EQ(p.getObjectType(), 4);
    EXPECT_EQ(p.getRotation(), 0.0f);

    EXPECT_TRUE(p.setVelocity(jovPosition(1, 0)));
    EXPECT_TRUE(p.setAcceleration(jovPosition(2, 0)));
    // The displacement uses the velocity from before the step: 1 * 1 + 0.5 * 2 * 1 * 1 = 2. The
    // velocity then grows by 2 * 1 to 3. Updating the velocity first would move the body by 4.
    p.translate(1);
    EXPECT_EQ(p.getLocation(), jovPosition(3, 1)); // moved by 2
    EXPECT_EQ(p.getVelocity(), jovPosition(3, 0));

    // This advances the velocity alone by acceleration times time: 3 + 2 * 0.5 = 4.
    p.updateVelocity(0.5f);
    EXPECT_EQ(p.getVelocity(), jovPosition(4, 0));

    // A rejected mass leaves the old one in place. NaN fails every ordered comparison, so the
    // check has to accept on mass > 0; rejecting on mass <= 0 would let NaN through.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        EXPECT_FALSE(p.setMass(bad));
        EXPECT_EQ(p.getMass(), 2.0f);
    }
    EXPECT_TRUE(p.setMass(0.25f));
    EXPECT_EQ(p.getMass(), 0.25f);
    // The velocity exchange tests below use this to build a line of mass -1, which setMass would
    // refuse.
    EXPECT_EQ(jovProjectile(jovPosition(0, 0), -3, false).getMass(), -3.0f); // the constructor keeps any value

    EXPECT_TRUE(p.setMoving(false));
    EXPECT_FALSE(p.getMoving());
    EXPECT_TRUE(p.setLocation(jovPosition(-5, 6)));
    EXPECT_EQ(p.getLocation(), jovPosition(-5, 6));
}

TEST(ProjectileTest, PlainProjectileNeitherCollidesNorReportsContact)
{
    jovProjectile p(jovPosition(0, 0), 1, true);
    p.setVelocity(jovPosition(1, 1));
    jovProjectile other(jovPosition(0, 0), 1, true);
    other.setVelocity(jovPosition(-1, 0));
    // The base class accepts both collide forms, with a body and with a particle's velocity and
    // mass, and does nothing in either. The velocities on both sides must come out unchanged.
    p.collide(&other);
    jovPosition v(5, 5);
    p.collide(v, 1);
    EXPECT_EQ(p.getVelocity(), jovPosition(1, 1));
    EXPECT_EQ(other.getVelocity(), jovPosition(-1, 0));
    EXPECT_EQ(v, jovPosition(5, 5));

    // The odd starting values show that a plain projectile writes neither output. A moving line
    // behaves differently: it may write the time and still report no contact.
    double t = -5;
    jovPosition hit(-7, -7);
    EXPECT_EQ(p.particleWillCollide(jovPosition(0, 0), jovPosition(1, 0), 1, 10, t, hit), jovTools::COLLIDE_NONE);
    EXPECT_EQ(t, -5);
    EXPECT_EQ(hit, jovPosition(-7, -7));
}

TEST(ProjectileTest, WillHitAPoint)
{
    struct Case
    {
        const char *label;
        jovPosition center;
        float radius;
        jovPosition end;
        bool hits;
        double t;
    };
    // a body at (0, 0) moving with velocity (1, 1) along y = x
    const std::vector<Case> cases = {
        {"passes within reach", {5, 6}, 1, {10, 10}, true, 5.0},
        {"passes out of reach", {5, 6}, 0.5f, {10, 10}, false, 1e37},
        {"ends inside the chord", {5, 6}, 1, {5, 5}, true, 5.0},
        {"ends before reaching it", {5, 6}, 1, {4, 4}, false, 1e37},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        jovProjectile body(jovPosition(0, 0), 1, true);
        body.setVelocity(jovPosition(1, 1));
        double t = -1;
        // After the start and end of the path come its slope and intercept, 1 and 0 for y = x.
        // They must describe the same line as the two points.
        EXPECT_EQ(body.willHit(c.center, c.radius, jovPosition(0, 0), c.end, 1.0, 0.0, t), c.hits);
        // The tolerance grows with the expected value, because neighbouring doubles near 1e37 are
        // much further apart than 1e-9.
        EXPECT_NEAR(t, c.t, 1e-9 * std::max(1.0, c.t));
    }
}

TEST(MovingShapesTest, ConstructionAndTypes)
{
    // The y bounds are reversed on purpose of the checks below: the line orders them when it
    // stores them, while the circle and the rectangle keep them as given.
    const jovRect bounds(0, 100, 50, 0, false);
    jovMovingLine l(jovPosition(5, 0), jovPosition(5, 10), 2, true, false, bounds);
    EXPECT_EQ(l.getObjectType(), 2);
    // A line's location is the midpoint of its ends, and the previous location starts out equal to
    // it.
    EXPECT_EQ(l.getLocation(), jovPosition(5, 5));
    EXPECT_EQ(l.previousLocation, jovPosition(5, 5));
    EXPECT_EQ(l.getVelocity(), jovPosition(0, 0));
    expectRect(l.getBoundRect(), 0, 100, 0, 50); // stored ordered

    jovMovingCircle circle(jovPosition(3, 4), 2, 1, true, bounds);
    EXPECT_EQ(circle.getObjectType(), 3);
    // The location inherited from the projectile starts at the origin and is separate from the
    // circle's centre. The moving rectangle below shows the same split between location and
    // bounds.
    EXPECT_EQ(circle.getLocation(), jovPosition(0, 0));
    EXPECT_EQ(circle.center, jovPosition(3, 4));
    expectRect(circle.getBoundRect(), 0, 100, 50, 0);

    jovMovingRect rect(10, 0, 5, 7, 1, false, bounds);
    EXPECT_EQ(rect.getObjectType(), 1);
    EXPECT_EQ(rect.getLocation(), jovPosition(0, 0));
    // The rectangle's own x bounds, given as 10 and 0, are ordered, although its bounding
    // rectangle further down is not.
    expectRect(rect, 0, 10, 5, 7);
    expectRect(rect.getBoundRect(), 0, 100, 50, 0);
}

// ---------------------------------------------------------------------------
// Moving lines: motion

TEST(MovingLineTest, MoveToPositionClampsIntoTheBounds)
{
    struct Case
    {
        const char *label;
        jovPosition a, b;
        jovPosition target;
        // True when the target was already within the bounds, edges included; false when it had to
        // be clamped.
        bool result;
        jovPosition location;
        float endAcross; // both ends' coordinate across the wall
    };
    const jovRect bounds(0, 100, 0, 50, false);
    // A wall moves just across itself: a vertical one takes x from the target and a horizontal one
    // takes y. The other coordinate is ignored, so y = 99 in the first row neither moves the wall
    // nor counts as out of bounds.
    const std::vector<Case> cases = {
        {"vertical inside", {5, 0}, {5, 10}, {40, 99}, true, {40, 5}, 40},
        {"vertical beyond", {5, 0}, {5, 10}, {120, 3}, false, {100, 5}, 100},
        {"vertical below", {5, 0}, {5, 10}, {-3, 3}, false, {0, 5}, 0},
        {"vertical on the edge", {5, 0}, {5, 10}, {100, 3}, true, {100, 5}, 100},
        {"horizontal inside", {0, 5}, {10, 5}, {70, 20}, true, {5, 20}, 20},
        {"horizontal beyond", {0, 5}, {10, 5}, {70, 60}, false, {5, 50}, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        jovMovingLine l(c.a, c.b, 1, true, false, bounds);
        EXPECT_EQ(l.moveToPosition(c.target), c.result);
        EXPECT_EQ(l.getLocation(), c.location);
        if (l.orientation == 1) {
            EXPECT_EQ(l.startPoint.x, c.endAcross);
            EXPECT_EQ(l.endPoint.x, c.endAcross);
            EXPECT_EQ(l.startPoint.y, c.a.y); // ends keep their extent
        } else {
            EXPECT_EQ(l.startPoint.y, c.endAcross);
            EXPECT_EQ(l.endPoint.y, c.endAcross);
        }
    }

    jovMovingLine slanted(jovPosition(0, 0), jovPosition(10, 10), 1, true, false, bounds);
    // A slanted line has no single axis to move along, so the call reports true and changes
    // nothing, even for a target far outside the bounds.
    EXPECT_TRUE(slanted.moveToPosition(jovPosition(500, 500)));
    EXPECT_EQ(slanted.getLocation(), jovPosition(5, 5));
    EXPECT_EQ(slanted.endPoint, jovPosition(10, 10));
}

TEST(MovingLineTest, TranslateStopsAtTheBounds)
{
    const jovRect bounds(0, 100, 0, 50, false);
    jovMovingLine l(jovPosition(90, 0), jovPosition(90, 10), 1, true, false, bounds);
    l.setVelocity(jovPosition(4, 1));
    // The location follows both velocity components, 90 + 4 * 2 = 98 and 5 + 1 * 2 = 7, while the
    // ends take over just the x movement. The previous location is saved before the move.
    l.translate(2);
    EXPECT_EQ(l.previousLocation, jovPosition(90, 5));
    EXPECT_EQ(l.getLocation(), jovPosition(98, 7));
    EXPECT_EQ(l.startPoint.x, 98.0f);
    EXPECT_EQ(l.getVelocity(), jovPosition(4, 1));

    // 98 + 8 = 106 is clamped to 100. The stop clears the whole velocity, including the component
    // along the wall.
    l.translate(2); // would reach 106
    EXPECT_EQ(l.previousLocation, jovPosition(98, 7));
    EXPECT_EQ(l.getLocation().x, 100.0f);
    EXPECT_EQ(l.endPoint.x, 100.0f);
    EXPECT_EQ(l.getVelocity(), jovPosition(0, 0));

    // a slanted line follows its velocity, its ends stay
    jovMovingLine slanted(jovPosition(0, 0), jovPosition(10, 10), 1, true, false, bounds);
    slanted.setVelocity(jovPosition(1, 0));
    slanted.translate(3);
    EXPECT_EQ(slanted.getLocation(), jovPosition(8, 5));
    EXPECT_EQ(slanted.startPoint, jovPosition(0, 0));
    EXPECT_EQ(slanted.getVelocity(), jovPosition(1, 0));
}

TEST(MovingLineTest, TimeToMoveAlongTheAxisOfMotion)
{
    jovMovingLine vertical = line({5, 0}, {5, 10});
    // A vertical wall uses just its x velocity: (15 - 5) / 2 = 5. The large y component would
    // spoil the result if it were mixed in. A target behind the wall gives a negative time, (0 -
    // 5) / 2 = -2.5.
    vertical.setVelocity(jovPosition(2, 100));
    EXPECT_DOUBLE_EQ(vertical.calculateTimeToMove(15), 5.0);
    EXPECT_DOUBLE_EQ(vertical.calculateTimeToMove(0), -2.5);
    // narrowed to float precision
    vertical.setVelocity(jovPosition(3, 0));
    // The exact comparison holds because the quotient is rounded to float and then widened again.
    // Returning the full double would fail here.
    EXPECT_EQ(vertical.calculateTimeToMove(5.1), double(float((5.1 - 5.0) / 3.0)));

    jovMovingLine horizontal = line({0, 4}, {10, 4});
    horizontal.setVelocity(jovPosition(100, -2));
    EXPECT_DOUBLE_EQ(horizontal.calculateTimeToMove(0), 2.0);
}

// ---------------------------------------------------------------------------
// Moving lines: velocity exchange

TEST(MovingLineTest, VelocityExchangeOnImpact)
{
    struct Case
    {
        const char *label;
        jovPosition a, b;
        float lineMass;
        bool moving, rotates;
        jovPosition lineVelocity;
        float otherMass;
        jovPosition otherVelocity;
        jovPosition expectedLine, expectedOther;
    };
    // The exchange is a one-dimensional elastic collision across the wall; the components along it
    // stay as they were. In the heavier row momentum is -4 before and 3 * (-2) + 1 * 2 = -4 after.
    // In the last row the masses add up to 0, so the exchange must be skipped before dividing by
    // the total.
    const std::vector<Case> cases = {
        {"equal masses swap x", {5, 0}, {5, 10}, 1, true, false, {2, 7}, 1, {-3, 4}, {-3, 7}, {2, 4}},
        {"equal masses swap y", {0, 5}, {10, 5}, 1, true, false, {7, 2}, 1, {4, -3}, {7, -3}, {4, 2}},
        // m1 = 3, m2 = 1, u1 = 0, u2 = -4: line -> 2*(-4)*1/4 = -2, particle -> (1-3)*(-4)/4 = 2
        {"heavier line", {5, 0}, {5, 10}, 3, true, false, {0, 0}, 1, {-4, 1}, {-2, 0}, {2, 1}},
        {"rotating line changes nothing", {5, 0}, {5, 10}, 1, true, true, {2, 0}, 1, {-3, 0}, {2, 0}, {-3, 0}},
        {"slanted line changes nothing", {0, 0}, {10, 10}, 1, true, false, {2, 0}, 1, {-3, 0}, {2, 0}, {-3, 0}},
        {"no positive total mass changes nothing", {5, 0}, {5, 10}, -1, true, false, {2, 0}, 1, {-3, 0}, {2, 0},
         {-3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // with another body
        {
            // The line is built anew for both forms of collide, because the first collision
            // changes its velocity.
            jovMovingLine l(c.a, c.b, c.lineMass, c.moving, c.rotates, kWide);
            l.setVelocity(c.lineVelocity);
            jovProjectile other(jovPosition(0, 0), c.otherMass, true);
            other.setVelocity(c.otherVelocity);
            l.collide(&other);
            EXPECT_EQ(l.getVelocity(), c.expectedLine);
            EXPECT_EQ(other.getVelocity(), c.expectedOther);
        }
        // with a particle given by velocity and mass
        {
            jovMovingLine l(c.a, c.b, c.lineMass, c.moving, c.rotates, kWide);
            l.setVelocity(c.lineVelocity);
            // The particle has no object of its own; its velocity is passed by reference and
            // overwritten with the result, hence the copy.
            jovPosition v = c.otherVelocity;
            l.collide(v, c.otherMass);
            EXPECT_EQ(l.getVelocity(), c.expectedLine);
            EXPECT_EQ(v, c.expectedOther);
        }
    }
}

TEST(MovingLineTest, StillLineReflectsParticlesButExchangesWithBodies)
{
    // For a particle a line that is not moving acts as a fixed wall: x flips from 3 to -3, y along
    // the wall stays 2, and the line gains no velocity.
    jovMovingLine still = line({5, 0}, {5, 10}, 1, false);
    jovPosition v(3, 2);
    still.collide(v, 1);
    EXPECT_EQ(v, jovPosition(-3, 2));
    EXPECT_EQ(still.getVelocity(), jovPosition(0, 0));

    // with a body the exchange happens whether or not the line is moving
    jovProjectile body(jovPosition(0, 0), 1, true);
    body.setVelocity(jovPosition(3, 2));
    still.collide(&body);
    // With equal masses the x velocities trade places, so the body gets the line's 0 and the line
    // gets 3, despite its moving flag being false. The y velocity of 2 stays with the body.
    EXPECT_EQ(body.getVelocity(), jovPosition(0, 2));
    EXPECT_EQ(still.getVelocity(), jovPosition(3, 0));
}

// ---------------------------------------------------------------------------
// Moving lines: contact prediction

struct ContactCase
{
    const char *label;
    jovPosition a, b;
    jovPosition p, v;
    double radius, dt;
    jovTools::ObjectCollideType result;
    // False when the time argument must keep its starting value. This cannot be derived from the
    // result, because some rows write a time and still return COLLIDE_NONE.
    bool writesT;
    double t;
    // True just in the rows that report a contact; otherwise the hit point must stay as the caller
    // left it.
    bool writesHit;
    jovPosition hit;
};

TEST(MovingLineTest, ParticleContactWithTheFaceOrAnEnd)
{
    // The particle starts at (13, 5) with velocity (-0.5, 1), and the end is (10, 10). Along the
    // path the end is sqrt(42.25 / 1.25) = sqrt(33.8) away and off it by a squared 34 - 33.8 =
    // 0.2, so the half chord is sqrt(1 - 0.2). Dividing by the speed sqrt(1.25) gives 4.4.
    const double endT = (std::sqrt(33.8) - std::sqrt(0.8)) / std::sqrt(1.25);
    // The face is met when the particle's edge arrives: (10 - 1 - 0) / 2 = 4.5, and from above (20
    // - 11) / 2 = 4.5. Sliding adds its own movement, 2 + 4.5 = 6.5. In the end row the face line
    // is reached at time 4 with x = 11, beyond the wall, so the end is tried next. With no meeting
    // at either, the time becomes 1e37.
    const std::vector<ContactCase> cases = {
        {"face within the step", {0, 10}, {10, 10}, {5, 0}, {0, 2}, 1, 10, jovTools::COLLIDE_FACE, true, 4.5, true,
         {5, 10}},
        {"face after the step", {0, 10}, {10, 10}, {5, 0}, {0, 2}, 1, 4, jovTools::COLLIDE_NONE, true, 4.5, false, {}},
        {"moving away", {0, 10}, {10, 10}, {5, 0}, {0, -2}, 1, 10, jovTools::COLLIDE_NONE, false, 0, false, {}},
        {"parallel to the wall", {0, 10}, {10, 10}, {5, 0}, {3, 0}, 1, 10, jovTools::COLLIDE_NONE, false, 0, false, {}},
        {"already touching", {0, 10}, {10, 10}, {5, 9}, {0, 2}, 1, 10, jovTools::COLLIDE_NONE, false, 0, false, {}},
        {"from the high side", {10, 10}, {0, 10}, {5, 20}, {0, -2}, 1, 10, jovTools::COLLIDE_FACE, true, 4.5, true,
         {5, 10}},
        {"vertical wall", {10, 0}, {10, 10}, {0, 5}, {2, 1}, 1, 10, jovTools::COLLIDE_FACE, true, 4.5, true,
         {10, 9.5f}},
        {"sliding along while it comes", {0, 10}, {10, 10}, {2, 0}, {1, 2}, 1, 10, jovTools::COLLIDE_FACE, true, 4.5,
         true, {6.5f, 10}},
        {"misses the face, meets an end", {0, 10}, {10, 10}, {13, 5}, {-0.5f, 1}, 1, 10, jovTools::COLLIDE_ENDPOINT,
         true, endT, true, {10, 10}},
        {"misses everything", {0, 10}, {10, 10}, {30, 5}, {-0.5f, 1}, 1, 10, jovTools::COLLIDE_NONE, true, 1e37, false,
         {}},
        // a path parallel to an axis has no finite line, so ends are never met
        {"beside the wall, straight up", {0, 10}, {10, 10}, {10.5f, 0}, {0, 2}, 1, 10, jovTools::COLLIDE_NONE, true,
         1e37, false, {}},
        {"slanted wall", {0, 0}, {10, 10}, {5, 0}, {0, 2}, 1, 10, jovTools::COLLIDE_NONE, true, 1e37, false, {}},
    };
    for (const ContactCase &c : cases) {
        SCOPED_TRACE(c.label);
        jovMovingLine l = line(c.a, c.b);
        // The starting values lie outside the expected results, so an output that should have
        // stayed untouched is noticed.
        double t = -123;
        jovPosition hit(-77, -77);
        EXPECT_EQ(l.particleWillCollide(c.p, c.v, c.radius, c.dt, t, hit), c.result);
        if (c.writesT)
            EXPECT_NEAR(t, c.t, 1e-9 * std::max(1.0, c.t));
        else
            EXPECT_EQ(t, -123);
        if (c.writesHit) {
            EXPECT_FLOAT_EQ(hit.x, c.hit.x);
            EXPECT_FLOAT_EQ(hit.y, c.hit.y);
        } else {
            EXPECT_EQ(hit, jovPosition(-77, -77));
        }
    }
}

TEST(MovingLineTest, ContactUsesTheWallsCurrentPlace)
{
    jovMovingLine l = line({0, 10}, {10, 10});
    // A horizontal wall takes just y from the target, so it now lies at y = 20. Contact comes at
    // (20 - 1 - 0) / 2 = 9.5; using the ends from construction would still give 4.5.
    l.moveToPosition(jovPosition(0, 20));
    double t = 0;
    jovPosition hit;
    EXPECT_EQ(l.particleWillCollide(jovPosition(5, 0), jovPosition(0, 2), 1, 20, t, hit), jovTools::COLLIDE_FACE);
    EXPECT_DOUBLE_EQ(t, 9.5);
    EXPECT_EQ(hit, jovPosition(5, 20));
}

// ---------------------------------------------------------------------------
// Channels

TEST(MovingLineTest, ChannelsThroughTheWall)
{
    struct Case
    {
        const char *label;
        jovPosition a, b;
        float along; // distance from the lower end along the wall
        float fraction, width;
        bool passes;
    };
    // length 10, half open, channels of width 1: n = 5, gap 1, period 2
    const std::vector<Case> cases = {
        {"first half gap", {0, 0}, {10, 0}, 0.4f, 0.5f, 1, false},
        {"first channel", {0, 0}, {10, 0}, 1.0f, 0.5f, 1, true},
        {"channel edge", {0, 0}, {10, 0}, 1.5f, 0.5f, 1, true},
        {"solid between", {0, 0}, {10, 0}, 1.6f, 0.5f, 1, false},
        {"second channel", {0, 0}, {10, 0}, 2.5f, 0.5f, 1, true},
        {"last channel", {0, 0}, {10, 0}, 9.0f, 0.5f, 1, true},
        {"ends reversed", {10, 0}, {0, 0}, 2.5f, 0.5f, 1, true},
        {"vertical wall", {3, 20}, {3, 30}, 2.5f, 0.5f, 1, true},
        {"vertical solid", {3, 20}, {3, 30}, 1.6f, 0.5f, 1, false},
        {"no channel fits", {0, 0}, {10, 0}, 5.0f, 0.05f, 1, false},
        {"channels of no width", {0, 0}, {10, 0}, 5.0f, 0.5f, 0, false},
        {"slanted wall", {0, 0}, {10, 10}, 1.0f, 0.5f, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        jovMovingLine l = line(c.a, c.b);
        jovPosition p;
        // The point is measured from the lower end, whichever end was given first, so the reversed
        // wall must open at the same places. A slanted wall also takes the second branch, where
        // the exact point does not matter because nothing passes.
        if (l.orientation == 1)
            p = jovPosition(c.a.x, std::min(c.a.y, c.b.y) + c.along);
        else
            p = jovPosition(std::min(c.a.x, c.b.x) + c.along, c.a.y);
        EXPECT_EQ(l.movesThroughPermeableLine(p, c.fraction, c.width), c.passes);
    }
}

} // namespace
