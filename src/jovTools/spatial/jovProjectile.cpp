/*
 * Holds the motion state of a point body, advances it in time and predicts when it touches a
 * circle. translate updates location and velocity together, while updateVelocity changes only the
 * velocity, so using both for the same step would apply the acceleration twice. The collide
 * overloads and particleWillCollide do nothing here and serve as defaults for derived bodies.
 */
#include "jovTools/spatial/jovProjectile.h"

#include <algorithm>
#include <cmath>

namespace jovTools {

namespace {
const double kProjectileTolerance = 1e-7;
}

jovProjectile::jovProjectile(const jovPosition &location, float mass, bool moving)
    : location(location.x, location.y), velocity(0.0f, 0.0f), acceleration(0.0f, 0.0f), mass(mass), moving(moving)
{
}

jovProjectile::~jovProjectile() = default;

bool jovProjectile::setLocation(const jovPosition &p)
{
    location.x = p.x;
    location.y = p.y;
    return true;
}

bool jovProjectile::setVelocity(const jovPosition &v)
{
    velocity.x = v.x;
    velocity.y = v.y;
    return true;
}

bool jovProjectile::setAcceleration(const jovPosition &a)
{
    acceleration.x = a.x;
    acceleration.y = a.y;
    return true;
}

bool jovProjectile::setMass(float m)
{
    // The negated test refuses NaN as well as zero and negative masses, leaving the old mass in
    // place.
    if (!(m > 0.0f))
        return false;
    mass = m;
    return true;
}

bool jovProjectile::setMoving(bool value)
{
    moving = value;
    return true;
}

void jovProjectile::updateVelocity(float dt)
{
    velocity.x += acceleration.x * dt;
    velocity.y += acceleration.y * dt;
}

void jovProjectile::collide(jovProjectile *)
{
}

void jovProjectile::collide(jovPosition &, float)
{
}

void jovProjectile::translate(float dt)
{
    // The location advances by the average of the old and new velocities, which is exact for
    // constant acceleration, so the old velocity must survive until the location is updated. With
    // velocity 2, acceleration 4 and dt 0.5, the new velocity is 4 and the move is 3 * 0.5 = 1.5.
    const float vx = velocity.x + acceleration.x * dt;
    const float vy = velocity.y + acceleration.y * dt;
    location.x += (velocity.x + vx) * 0.5f * dt;
    location.y += (velocity.y + vy) * 0.5f * dt;
    velocity.x = vx;
    velocity.y = vy;
}

// Finds the point of the path nearest to the centre, then steps back by half the chord to the
// entry point. For a path along y = x from (0, 0) to (10, 10), centre (6, 4) and radius 2, the
// foot is (5, 5) and h2 is 4 - 2 = 2. With velocity (1, 1), t = (7.07 - 1.41) / 1.41 = 4, when the
// body is at (4, 4).
bool jovProjectile::willHit(const jovPosition &center, float radius, const jovPosition &start,
                            const jovPosition &end, double slope, double intercept, double &t)
{
    const double cx = center.x, cy = center.y;
    // The foot of the perpendicular from the centre onto the path line.
    const double inv = 1.0 / slope;
    const double ix = (cy + cx * inv - intercept) / (slope + inv);
    const double iy = (cy + cx * inv) - inv * ix;

    const double d2 = (cx - ix) * (cx - ix) + (cy - iy) * (cy - iy);
    const double r2 = double(radius) * double(radius);
    // A path that merely grazes the circle, with d2 equal to r2, counts as no contact; a NaN
    // distance is turned away here too.
    if (!(r2 > d2)) {
        t = kNoContactTime;
        return false;
    }
    // The squared half-chord of the path inside the circle.
    const double h2 = r2 - d2;

    const float fx = float(ix), fy = float(iy);
    const bool footOnPath = std::min(start.x, end.x) <= fx && fx <= std::max(start.x, end.x) &&
                            std::min(start.y, end.y) <= fy && fy <= std::max(start.y, end.y);
    if (!footOnPath) {
        // The path ends before the foot: it counts only when its end lies
        // inside the chord.
        const double dE = (end.x - ix) * (end.x - ix) + (end.y - iy) * (end.y - iy);
        if (!(h2 > dE || std::fabs(dE - h2) < kProjectileTolerance)) {
            t = kNoContactTime;
            return false;
        }
    }

    const double toFoot = std::sqrt((start.x - ix) * (start.x - ix) + (start.y - iy) * (start.y - iy));
    const double speed = std::sqrt(double(velocity.x) * velocity.x + double(velocity.y) * velocity.y);
    t = (toFoot - std::sqrt(h2)) / speed;
    return true;
}

ObjectCollideType jovProjectile::particleWillCollide(const jovPosition &, const jovPosition &, double, double,
                                                     double &, jovPosition &)
{
    return COLLIDE_NONE;
}

} // namespace jovTools
