/*
 * Constructs a body that joins projectile state to a circle, keeping the bounds as given without
 * ordering their corners.
 */
#include "jovTools/spatial/jovMovingCircle.h"

namespace jovTools {

jovMovingCircle::jovMovingCircle(const jovPosition &center, float radius, float mass, bool moving,
                                 const jovRect &bounds)
    : jovProjectile(jovPosition(0.0f, 0.0f), mass, moving), jovCircle(center, radius), boundRect(bounds)
{
}

jovMovingCircle::~jovMovingCircle() = default;

} // namespace jovTools
