#pragma once
// A point body with location, velocity, acceleration and mass. The moving
// shapes combine it with a wall, a circle or a rectangle.

#include "jovTools/spatial/jovPosition.h"

namespace jovTools {

// The kind of contact a particle makes with a body.
enum ObjectCollideType {
    COLLIDE_NONE = 0,     // no contact
    COLLIDE_FACE = 1,     // the particle meets the face of the wall
    COLLIDE_ENDPOINT = 2  // the particle meets one of the wall's end points
};

class jovProjectile
{
public:
    enum ObjectType { MOVING_RECT = 1, MOVING_LINE = 2, MOVING_CIRCLE = 3, PROJECTILE = 4 };

    // The time reported when there is no contact.
    static constexpr double kNoContactTime = 1e37;

    // Velocity and acceleration start at (0, 0); the mass is stored as given.
    jovProjectile(const jovPosition &location, float mass, bool moving);
    virtual ~jovProjectile();

    virtual int getObjectType() { return PROJECTILE; }
    virtual bool setLocation(const jovPosition &p);
    virtual bool setVelocity(const jovPosition &v);
    virtual bool setAcceleration(const jovPosition &a);
    virtual jovPosition getLocation() { return location; }
    // Rotation is not modelled.
    virtual float getRotation() { return 0.0f; }
    virtual jovPosition getVelocity() { return velocity; }
    virtual jovPosition getAcceleration() { return acceleration; }
    virtual float getMass() { return mass; }
    // Accepts only a mass greater than 0.
    virtual bool setMass(float m);
    virtual bool setMoving(bool value);
    virtual bool getMoving() { return moving; }
    // velocity += acceleration * dt
    virtual void updateVelocity(float dt);
    // Velocity exchanges on impact; a plain projectile exchanges nothing.
    virtual void collide(jovProjectile *other);
    virtual void collide(jovPosition &otherVelocity, float otherMass);
    // Advances location and velocity by dt under constant acceleration.
    virtual void translate(float dt);
    // Whether this body, moving from start to end along the line
    // y = slope * x + intercept, comes within radius of center; t receives the
    // time of the first contact at the body's current speed, or 1e37.
    // The body is taken to move at constant velocity.
    virtual bool willHit(const jovPosition &center, float radius, const jovPosition &start, const jovPosition &end,
                         double slope, double intercept, double &t);
    // When a particle at p with velocity v and the given radius touches this
    // body within dt; a plain projectile reports no contact and writes nothing.
    virtual ObjectCollideType particleWillCollide(const jovPosition &p, const jovPosition &v, double radius,
                                                  double dt, double &t, jovPosition &hit);

    jovPosition location;
    jovPosition velocity;
    jovPosition acceleration;
    float mass;
    bool moving;
};

} // namespace jovTools
