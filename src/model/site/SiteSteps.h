#pragma once
// The random step of a running site, inline for the movement rules that make
// one step per individual and turn.

#include "model/organism/Draws.h"
#include "model/organism/Trait.h"
#include "model/site/SimulationSiteImp.h"

#include <cmath>

namespace ZylModel {

// The heading of a random step from one uniform draw: the draw times 2 times
// pi, in double, rounded to float. Doubling is exact, so the product with 2 pi
// taken at once is the very same number, with one multiplication fewer
// between the draw and the step's sine and cosine.
[[gnu::always_inline]] inline float randomHeading(float uniform)
{
    return float(double(uniform) * (2.0 * 3.1415926538));
}

[[gnu::always_inline]] inline void SimulationSiteImp::randomStepOffset(float distance, float &dx, float &dy) const
{
    const float angle = randomHeading(Draws::random01());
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
