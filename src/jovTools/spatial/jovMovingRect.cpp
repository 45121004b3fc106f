/*
 * Constructs a body that joins projectile state to a rectangle; the rectangle's corners are
 * ordered, while the bounds are kept as given.
 */
#include "jovTools/spatial/jovMovingRect.h"

namespace jovTools {

jovMovingRect::jovMovingRect(float minX, float maxX, float minY, float maxY, float mass, bool moving,
                             const jovRect &bounds)
    : jovProjectile(jovPosition(0.0f, 0.0f), mass, moving), jovRect(minX, maxX, minY, maxY, true), boundRect(bounds)
{
}

jovMovingRect::~jovMovingRect() = default;

} // namespace jovTools
