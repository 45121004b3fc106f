#pragma once
// A wall that is also a body: it slides perpendicular to itself inside its
// bounding rectangle, exchanges velocity elastically with what hits it,
// predicts when a moving particle touches it, and may be pierced by evenly
// spaced channels. Only horizontal and vertical lines take part in motion,
// contact and channels; a slanted line keeps its ends where they are.

#include "jovTools/spatial/jovProjectile.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/spatial/jovWall.h"

namespace jovTools {

class jovMovingLine : public jovProjectile, public jovWall
{
public:
    // A wall from a to b whose location is its midpoint; the bounds are stored ordered.
    jovMovingLine(const jovPosition &a, const jovPosition &b, float mass, bool moving, bool rotates,
                  const jovRect &bounds);
    ~jovMovingLine() override;

    int getObjectType() override { return MOVING_LINE; }

    // Only the velocity component perpendicular to the wall changes. A line
    // that rotates takes part in no exchange.
    void collide(jovProjectile *other) override;
    void collide(jovPosition &otherVelocity, float otherMass) override;
    // Moves as a projectile, then keeps inside the bounds; stopped at an edge
    // the line loses its velocity.
    void translate(float dt) override;
    ObjectCollideType particleWillCollide(const jovPosition &p, const jovPosition &v, double radius, double dt,
                                          double &t, jovPosition &hit) override;

    // Moves the line across its axis to p (clamped into the bounds); false
    // when it had to be clamped.
    virtual bool moveToPosition(const jovPosition &p);
    // The time at which the line reaches the coordinate target along its
    // axis of motion at its current velocity (1e37 for a slanted line).
    virtual double calculateTimeToMove(double target);
    // Whether p lies in one of the wall's channels: openFraction of the wall
    // is open, in channels of channelWidth, evenly spaced with half a solid
    // gap at each end.
    virtual bool movesThroughPermeableLine(jovPosition p, float openFraction, float channelWidth);
    virtual jovRect getBoundRect() { return boundRect; }

    int orientation;
    bool rotates;
    jovRect boundRect;
    jovPosition previousLocation;

private:
    bool exchangeComponent(float &lineComponent, float &otherComponent, float otherMass) const;
};

} // namespace jovTools
