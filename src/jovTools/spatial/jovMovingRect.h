#pragma once
// A rectangular body (built ordered) with a bounding rectangle. Its location
// starts at (0, 0) and is not derived from the rectangle.

#include "jovTools/spatial/jovProjectile.h"
#include "jovTools/spatial/jovRect.h"

namespace jovTools {

class jovMovingRect : public jovProjectile, public jovRect
{
public:
    // Note the order: both x bounds first.
    jovMovingRect(float minX, float maxX, float minY, float maxY, float mass, bool moving, const jovRect &bounds);
    ~jovMovingRect() override;

    int getObjectType() override { return MOVING_RECT; }
    virtual jovRect getBoundRect() { return boundRect; }

    jovRect boundRect;
};

} // namespace jovTools
