#pragma once
// A circular body with a bounding rectangle. Its location starts at (0, 0)
// and is not derived from the circle.

#include "jovTools/spatial/jovCircle.h"
#include "jovTools/spatial/jovProjectile.h"
#include "jovTools/spatial/jovRect.h"

namespace jovTools {

class jovMovingCircle : public jovProjectile, public jovCircle
{
public:
    jovMovingCircle(const jovPosition &center, float radius, float mass, bool moving, const jovRect &bounds);
    ~jovMovingCircle() override;

    int getObjectType() override { return MOVING_CIRCLE; }
    virtual jovRect getBoundRect() { return boundRect; }

    jovRect boundRect;
};

} // namespace jovTools
