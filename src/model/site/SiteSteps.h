#pragma once
// The random step of a running site, inline for the movement rules that make
// one step per individual and turn.

#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/site/SimulationSiteImp.h"

#include <cmath>

namespace ZylModel {

[[gnu::always_inline]] inline void SimulationSiteImp::randomStepOffset(float distance, float &dx, float &dy) const
{
    const float angle = float(Draws::random01() * 2.0 * 3.1415926538);
    dx = std::cos(angle) * distance;
    dy = std::sin(angle) * distance;
}

[[gnu::always_inline]] inline bool SimulationSiteImp::randomPointAround(float &x, float &y, float distance) const
{
    float dx;
    float dy;
    randomStepOffset(distance, dx, dy);
    x = x + dx;
    y = y + dy;
    if (__builtin_expect(mEdges.handlePoint(x, y), 1))
        return true;
    // No position.
    x = NoTraitValue;
    y = NoTraitValue;
    return false;
}

} // namespace ZylModel
