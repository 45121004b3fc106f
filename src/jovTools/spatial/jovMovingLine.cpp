/*
 * Implements a wall that moves across its own axis, with the orientation found at construction
 * choosing which coordinate counts in each calculation. A time step goes through translate, which
 * lets the projectile base advance the location and then has moveToPosition clamp it and bring the
 * two end points along. Impacts go through the collide overloads, which share exchangeComponent
 * for the arithmetic. particleWillCollide only predicts a contact: it changes neither the wall nor
 * the particle's velocity, so applying the impact is a separate call.
 */
#include "jovTools/spatial/jovMovingLine.h"

#include "jovTools/spatial/jovSpatialMath.h"

#include <algorithm>
#include <cmath>

namespace jovTools {

namespace {
const double kMovingLineTolerance = 1e-7;
}

// The bases are built before the members, so the end points are in place when getLineOrientation
// runs and location is valid when previousLocation copies it. The orientation is stored here, and
// moveToPosition preserves it by giving both ends the same coordinate.
jovMovingLine::jovMovingLine(const jovPosition &a, const jovPosition &b, float mass, bool moving, bool rotates,
                             const jovRect &bounds)
    : jovProjectile(a.getMidpointBetween(b), mass, moving), jovWall(a, b), orientation(getLineOrientation()),
      rotates(rotates), boundRect(bounds, true), previousLocation(location)
{
}

jovMovingLine::~jovMovingLine() = default;

// Applies the one-dimensional elastic collision formulas, which conserve momentum and kinetic
// energy. With masses 1 (line) and 3 (other) and velocities 2 and -2, the line leaves at -1 - 3 =
// -4 and the other at -1 + 1 = 0; the momentum is -4 before and after.
bool jovMovingLine::exchangeComponent(float &lineComponent, float &otherComponent, float otherMass) const
{
    const float m1 = mass, m2 = otherMass;
    const float total = m1 + m2;
    // Without a positive total mass there is nothing to share; the velocities
    // are left as they are rather than turned into infinities.
    if (!(total > 0.0f))
        return false;
    // Both old velocities are saved first because the parameters are references, and the second
    // formula still needs the line's old value.
    const float u1 = lineComponent, u2 = otherComponent;
    lineComponent = (m1 - m2) * u1 / total + 2.0f * u2 * m2 / total;
    otherComponent = (m2 - m1) * u2 / total + 2.0f * u1 * m1 / total;
    return true;
}

void jovMovingLine::collide(jovProjectile *other)
{
    if (rotates || !other || (orientation != VERTICAL && orientation != HORIZONTAL))
        return;
    // The exchange works on local copies, with references picking the perpendicular component, so
    // neither body changes unless the exchange succeeds.
    jovPosition lineVelocity = getVelocity();
    jovPosition otherVelocity = other->getVelocity();
    float &lineComponent = orientation == VERTICAL ? lineVelocity.x : lineVelocity.y;
    float &otherComponent = orientation == VERTICAL ? otherVelocity.x : otherVelocity.y;
    if (!exchangeComponent(lineComponent, otherComponent, other->getMass()))
        return;
    setVelocity(lineVelocity);
    other->setVelocity(otherVelocity);
}

void jovMovingLine::collide(jovPosition &otherVelocity, float otherMass)
{
    if (rotates || (orientation != VERTICAL && orientation != HORIZONTAL))
        return;
    float &otherComponent = orientation == VERTICAL ? otherVelocity.x : otherVelocity.y;
    // A line that is not moving acts as a fixed wall: the other velocity is mirrored and the
    // masses play no part.
    if (!moving) {
        otherComponent = -otherComponent;
        return;
    }
    jovPosition lineVelocity = getVelocity();
    float &lineComponent = orientation == VERTICAL ? lineVelocity.x : lineVelocity.y;
    if (exchangeComponent(lineComponent, otherComponent, otherMass))
        setVelocity(lineVelocity);
}

void jovMovingLine::translate(float dt)
{
    // The old location must be saved before the base class advances it.
    previousLocation = location;
    jovProjectile::translate(dt);
    if (!moveToPosition(location)) {
        velocity.x = 0.0f;
        velocity.y = 0.0f;
    }
}

bool jovMovingLine::moveToPosition(const jovPosition &p)
{
    // p may be this line's own location: read it before anything moves.
    const float px = p.x, py = p.y;
    // The ends and the location take the same clamped coordinate, so the wall keeps its direction
    // and length. With x bounds 0 to 100, a px of 120 puts the line at 100 and returns false.
    if (orientation == VERTICAL) {
        const float c = std::max(boundRect.minPoint.x, std::min(boundRect.maxPoint.x, px));
        startPoint.x = endPoint.x = location.x = c;
        return std::fabs(double(c) - double(px)) <= kMovingLineTolerance;
    }
    if (orientation == HORIZONTAL) {
        const float c = std::max(boundRect.minPoint.y, std::min(boundRect.maxPoint.y, py));
        startPoint.y = endPoint.y = location.y = c;
        return std::fabs(double(c) - double(py)) <= kMovingLineTolerance;
    }
    return true;
}

// Acceleration is not considered, and the result is negative when the target lies behind the
// direction of motion.
double jovMovingLine::calculateTimeToMove(double target)
{
    if (orientation == VERTICAL)
        return double(float((target - double(location.x)) / double(velocity.x)));
    if (orientation == HORIZONTAL)
        return double(float((target - double(location.y)) / double(velocity.y)));
    return kNoContactTime;
}

ObjectCollideType jovMovingLine::particleWillCollide(const jovPosition &p, const jovPosition &v, double radius,
                                                     double dt, double &t, jovPosition &hit)
{
    if (orientation != VERTICAL && orientation != HORIZONTAL) {
        t = kNoContactTime;
        return COLLIDE_NONE;
    }
    // From here the geometry is expressed along and across the wall, so one set of formulas serves
    // both orientations. The wall is treated as standing still: its own velocity does not enter.
    const bool horizontal = orientation == HORIZONTAL;
    const double pAlong = horizontal ? p.x : p.y;
    const double pAcross = horizontal ? p.y : p.x;
    const double vAlong = horizontal ? v.x : v.y;
    const double vAcross = horizontal ? v.y : v.x;
    const double wall = horizontal ? location.y : location.x;
    const double endA = horizontal ? startPoint.x : startPoint.y;
    const double endB = horizontal ? endPoint.x : endPoint.y;
    const double extentStart = std::min(endA, endB);
    const double extentEnd = std::max(endA, endB);

    // The particle must approach the wall from the side it lies wholly on.
    bool approaches = true;
    // A particle moving parallel to the wall meets both conditions, and with a radius of 0 or more
    // it cannot lie wholly on both sides, so it is rejected. That also keeps a zero vAcross out of
    // the divisions below.
    if (vAcross > -kMovingLineTolerance)
        approaches = approaches && pAcross + radius < wall && std::fabs(pAcross + radius - wall) >= kMovingLineTolerance;
    if (vAcross < kMovingLineTolerance)
        approaches = approaches && pAcross - radius > wall && std::fabs(pAcross - radius - wall) >= kMovingLineTolerance;
    if (!approaches)
        return COLLIDE_NONE;

    // Face contact.
    const double tf = (wall - pAcross) / vAcross - radius / std::fabs(vAcross);
    if (tf > 0.0 || std::fabs(tf) < kMovingLineTolerance) {
        const double q = pAlong + vAlong * tf;
        const bool onFace = (q > extentStart || std::fabs(q - extentStart) < kMovingLineTolerance) &&
                            (q < extentEnd || std::fabs(q - extentEnd) < kMovingLineTolerance);
        if (onFace) {
            // The time is reported even when the contact falls beyond this step, in which case the
            // result is COLLIDE_NONE.
            t = tf;
            if (dt > tf) {
                hit.x = horizontal ? float(q) : float(wall);
                hit.y = horizontal ? float(wall) : float(q);
                return COLLIDE_FACE;
            }
            return COLLIDE_NONE;
        }
    }

    // End-point contact, along the particle's path during the step.
    jovProjectile particle(p, 1.0f, true);
    // A new projectile has zero velocity, and willHit divides by the speed, so the velocity must
    // be set before the end points are tested.
    particle.velocity = jovPosition(v.x, v.y);
    const float fdt = float(dt);
    const jovPosition e(p.x + v.x * fdt, p.y + v.y * fdt);
    const double slope = (double(e.y) - double(p.y)) / (double(e.x) - double(p.x));
    const double intercept = double(p.y) - double(p.x) * slope;
    // The start point is tested first, and a hit there returns without comparing its time with
    // that of the other end.
    if (particle.willHit(startPoint, float(radius), p, e, slope, intercept, t)) {
        hit = startPoint;
        return COLLIDE_ENDPOINT;
    }
    if (particle.willHit(endPoint, float(radius), p, e, slope, intercept, t)) {
        hit = endPoint;
        return COLLIDE_ENDPOINT;
    }
    t = kNoContactTime;
    return COLLIDE_NONE;
}

// Works only with p's coordinate along the wall, measured from its lower end. For length 100,
// openFraction 0.5 and channelWidth 10 there are n = 5 channels with gaps of (100 - 50) / 5 = 10,
// so the first channel runs from 5 to 15. At s = 12, r is 7 and p passes; at s = 18, r is 13 and p
// is blocked.
bool jovMovingLine::movesThroughPermeableLine(jovPosition p, float openFraction, float channelWidth)
{
    if (orientation != VERTICAL && orientation != HORIZONTAL)
        return false;
    const bool horizontal = orientation == HORIZONTAL;
    const float s = (horizontal ? p.x : p.y) -
                    std::min(horizontal ? startPoint.x : startPoint.y, horizontal ? endPoint.x : endPoint.y);
    const float length = getLength();
    const int n = truncToInt(openFraction * length / channelWidth);
    // No channel (or channels of no width): nothing passes.
    if (n <= 0 || !(channelWidth > 0.0f))
        return false;
    const float gap = (length - float(n) * channelWidth) / float(n);
    if (double(gap) * 0.5 > double(s))
        return false;
    const float d = s - gap * 0.5f;
    const float period = gap + channelWidth;
    // k counts the whole channel-and-gap periods before p, so r is the offset from the start of
    // the nearest channel at or below it.
    const int k = truncToInt(d / period);
    const float r = d - float(k) * period;
    return channelWidth >= r;
}

} // namespace jovTools
