#pragma once
// Internal to the statistics' sources: the rectangles and circles among the
// objects of an environment at a running site, gathered once per
// calculation, with the test whether a point lies in any of them and the
// sum of their areas. Lines and plain projectiles contain nothing.

#include "model/core/Individual.h"
#include "model/core/SimulationSite.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"
#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {
namespace statsupport {

class ObjectShapes
{
public:
    // False when the site or environment is missing or the environment has
    // no objects there.
    bool gather(SimulationSite *site, Environment *environment)
    {
        mShapes.clear();
        if (!site || !environment)
            return false;
        const std::vector<SpatialObject *> objects = site->getEnvSpatialObjects(environment);
        for (SpatialObject *object : objects) {
            jovTools::jovProjectile *shape = object ? object->getShape() : nullptr;
            if (!shape)
                continue;
            if (shape->getObjectType() == jovTools::jovProjectile::MOVING_RECT) {
                if (auto *rect = dynamic_cast<jovTools::jovMovingRect *>(shape))
                    mShapes.push_back({rect, nullptr});
            } else if (shape->getObjectType() == jovTools::jovProjectile::MOVING_CIRCLE) {
                if (auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(shape))
                    mShapes.push_back({nullptr, circle});
            }
        }
        return !objects.empty();
    }

    bool contains(const jovTools::jovPosition &point) const
    {
        for (const Shape &shape : mShapes)
            if (shape.rect ? shape.rect->contains(point) : shape.circle->contains(point))
                return true;
        return false;
    }

    // Single precision, in layer order.
    float area() const
    {
        float sum = 0.0f;
        for (const Shape &shape : mShapes)
            sum += shape.rect ? shape.rect->getArea() : shape.circle->getArea();
        return sum;
    }

private:
    // One of the two is set, in layer order.
    struct Shape
    {
        const jovTools::jovMovingRect *rect;
        const jovTools::jovMovingCircle *circle;
    };
    std::vector<Shape> mShapes;
};

// Appends to out the individuals of in that stand inside one of the
// environment's objects at the site; nothing when there are no objects.
inline void keepIndividualsInObjects(const std::vector<Individual *> &in, SimulationSite *site,
                                     Environment *environment, std::vector<Individual *> &out)
{
    ObjectShapes shapes;
    if (!shapes.gather(site, environment))
        return;
    for (Individual *individual : in)
        if (shapes.contains(individual->getPosition()))
            out.push_back(individual);
}

} // namespace statsupport
} // namespace ZylModel
