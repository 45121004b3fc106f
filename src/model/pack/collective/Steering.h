#pragma once
// The steering mechanics the animal-group rules share: a velocity built from
// a heading and a speed, pushes that turn and speed it, the field of view, the
// limit on a turn per step, the edge bounce and the wrapping of headings.
// Angles are radians from the +x axis; the half and full turn are the
// engine's (ZylModelGlobals).

#include "jovTools/spatial/jovPosition.h"

namespace ZylModel {

class IndividualImp;
class SimulationSiteImp;

namespace steering {

// Heading of (dx, dy) in (-half turn, half turn]; +quarter turn for (0, 0).
float angleOf(float dx, float dy);

// The velocity (speed cos h, speed sin h), computed in double precision.
void velocityOf(float heading, float speed, float &vx, float &vy);

// vx += k cos(direction), vy += k sin(direction), in double precision.
void push(float &vx, float &vy, double k, double direction);

// Whether the angle lies within halfWidth of the heading, either way round.
bool inFieldOfView(float heading, float angle, float halfWidth);

// A turn from oldHeading to newHeading larger than maxTurn (the short way
// round) is cut to maxTurn, the result wrapped once into [-half, half] turn
// and the velocity set to speed along it; otherwise newHeading, v unchanged.
float limitHeadingChange(float oldHeading, float newHeading, float maxTurn, float speed, float &vx, float &vy);

// Into [0, full turn): once by a full turn when that suffices, otherwise by
// the remainder, so no heading leaves the range however large the turn.
float wrapPositive(float heading);

// Into [-half, half] turn, likewise.
float wrapSigned(float heading);

// Moves the individual to target after the site's edge rule; answers whether
// the edge rule changed the target (target is then the corrected point). A
// target the site's grid does not hold (an edge rule that leaves points
// outside) or that is not a finite number leaves the individual in place.
bool moveWithEdges(IndividualImp *individual, SimulationSiteImp *site, jovTools::jovPosition &target);

// After an edge changed the target from unbounced to handled: negates the
// crossing components of the velocity and answers its new heading.
float bounce(const jovTools::jovPosition &unbounced, const jovTools::jovPosition &handled, float &vx, float &vy);

bool finite(float value);

} // namespace steering
} // namespace ZylModel
