/*
 * Holds the stateless geometry behind the group rules: callers pass headings and velocities in,
 * and results come back by value or through references. Trigonometry runs in double precision and
 * is rounded to float only on return. For edges the calls have an order: keep a copy of the
 * target, call moveWithEdges, and if it answers true pass both points to bounce.
 */
#include "model/pack/collective/Steering.h"

#include "model/core/ZylModelGlobals.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/site/SimulationSiteImp.h"

#include <cmath>

namespace ZylModel {
namespace steering {

namespace {
constexpr double kSteerHalfTurn = ZylModelGlobals::HALF_TURN;
constexpr double kSteerFullTurn = ZylModelGlobals::FULL_TURN;
} // namespace

bool finite(float value)
{
    return std::isfinite(value);
}

float angleOf(float dx, float dy)
{
    return ZylModelGlobals::getAngleWithXAxis(dx, dy);
}

void velocityOf(float heading, float speed, float &vx, float &vy)
{
    vx = float(double(speed) * std::cos(double(heading)));
    vy = float(double(speed) * std::sin(double(heading)));
}

void push(float &vx, float &vy, double k, double direction)
{
    vx = float(double(vx) + k * std::cos(direction));
    vy = float(double(vy) + k * std::sin(direction));
}

bool inFieldOfView(float heading, float angle, float halfWidth)
{
    double h = heading;
    double a = angle;
    if (h < 0.0)
        h += kSteerFullTurn;
    if (a < 0.0)
        a += kSteerFullTurn;
    double d = std::fabs(h - a);
    if (d > kSteerHalfTurn)
        d = kSteerFullTurn - d;
    return d <= double(halfWidth);
}

float limitHeadingChange(float oldHeading, float newHeading, float maxTurn, float speed, float &vx, float &vy)
{
    const float d = oldHeading > newHeading ? oldHeading - newHeading : newHeading - oldHeading;
    // The second test lets a small turn across the zero direction through. From 0.1 to 6.2 with
    // maxTurn 0.5 the gap is 6.1, more than 6.283 - 0.5, so the new heading is accepted.
    if (!(d > maxTurn && kSteerFullTurn - double(maxTurn) > double(d)))
        return newHeading;
    // When the plain difference is the long way round, the sign is reversed: from 0.5 to 6.0 with
    // maxTurn 0.5 the result is 0.0, not 1.0.
    const bool shortWay = double(d) < kSteerHalfTurn;
    float turn;
    if (newHeading < oldHeading)
        turn = shortWay ? -maxTurn : maxTurn;
    else
        turn = shortWay ? maxTurn : -maxTurn;
    const float result = ZylModelGlobals::correctAngle(oldHeading + turn);
    velocityOf(result, speed, vx, vy);
    return result;
}

float wrapPositive(float heading)
{
    double h = heading;
    if (h < 0.0)
        h += kSteerFullTurn;
    else if (h > kSteerFullTurn)
        h -= kSteerFullTurn;
    if (h < 0.0 || h > kSteerFullTurn) {
        h = std::fmod(h, kSteerFullTurn);
        if (h < 0.0)
            h += kSteerFullTurn;
    }
    return float(h);
}

float wrapSigned(float heading)
{
    double h = ZylModelGlobals::correctAngle(heading);
    if (h < -kSteerHalfTurn || h > kSteerHalfTurn) {
        h = std::fmod(h, kSteerFullTurn);
        if (h > kSteerHalfTurn)
            h -= kSteerFullTurn;
        else if (h < -kSteerHalfTurn)
            h += kSteerFullTurn;
    }
    return float(h);
}

bool moveWithEdges(IndividualImp *individual, SimulationSiteImp *site, jovTools::jovPosition &target)
{
    if (!finite(target.x) || !finite(target.y))
        return false;
    const jovTools::jovPosition unbounced = target;
    site->handleEdge(target);
    if (site->grid().hasCell(target))
        site->moveIndividual(individual, target);
    // Reports the change of target, not the move: it can be true although the grid lacked the
    // corrected point and the individual stayed.
    return !(target == unbounced);
}

float bounce(const jovTools::jovPosition &unbounced, const jovTools::jovPosition &handled, float &vx, float &vy)
{
    // The tolerance ignores rounding differences. In a corner both components flip and the
    // direction is reversed.
    if (std::fabs(double(handled.x) - double(unbounced.x)) > 1e-7)
        vx = -vx;
    if (std::fabs(double(handled.y) - double(unbounced.y)) > 1e-7)
        vy = -vy;
    return angleOf(vx, vy);
}

} // namespace steering
} // namespace ZylModel
