// The placers that put immigrants inside the objects of an environment's
// object layer.

#include "model/core/Environment.h"
#include "model/immigration/ImmRuleParts.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

// Draws inside a circle's bounding rectangle stop after this many misses.
const int kPlacerMaxCircleDraws = 10000;

// Points on the edges count as inside. A rectangle whose minimum lies above its maximum on either
// axis holds no point at all.
bool objectPlacerInRect(const jovTools::jovRect &rect, const jovPosition &p)
{
    return rect.minPoint.x <= p.x && p.x <= rect.maxPoint.x && rect.minPoint.y <= p.y && p.y <= rect.maxPoint.y;
}

// Compares squared distances, so no square root is needed, and a point on the circumference counts
// as inside: with radius 5, offsets 3 and 4 give 25 <= 25.
bool objectPlacerInCircle(const jovPosition &center, float radius, const jovPosition &p)
{
    const float dx = p.x - center.x;
    const float dy = p.y - center.y;
    return dx * dx + dy * dy <= radius * radius;
}

// The object layer of the placer's environment on the site, or null.
ObjectEnvLayer *placerObjectLayer(EnvironmentParameter *parameter, SimulationSiteImp *site)
{
    // An unset environment and one with another kind of layer both end as null, which the placers
    // answer by refusing the try instead of raising an error.
    Environment *environment = parameter->getObject();
    if (!environment || environment->getLayerType() != ObjectLayer)
        return nullptr;
    return site->getObjEnvLayer(environment);
}

} // namespace

// Draws one point over the whole site and accepts it when at least one object holds it. Small
// objects therefore cost many refused tries, and each of those uses up one of the rule's attempts.
// Where objects overlap, the shared area is not favoured, since one hit is enough.
class RandomInObjectPlacer : public ImmRulePlacer
{
public:
    RandomInObjectPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRulePlacer(name, nickname, model)
    {
        mEnvironment = addEnvironmentParameter("Environment");
    }
    ~RandomInObjectPlacer() override { delete mEnvironment; }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        ObjectEnvLayer *layer = placerObjectLayer(mEnvironment, site);
        if (!layer)
            return false;
        // The caller's position is overwritten before it is tested, so it means something only
        // when the answer is true.
        site->getRandomPosition(position);
        for (SpatialObject *object : layer->getSpatialObjects()) {
            // A null object or one without a shape is passed over, and the objects after it can
            // still accept the point.
            jovTools::jovProjectile *shape = object ? object->getShape() : nullptr;
            if (!shape)
                continue;
            // The reported type is what makes the static_cast below valid. A shape of a third type
            // never accepts a point.
            if (shape->getObjectType() == jovTools::jovProjectile::MOVING_RECT) {
                if (objectPlacerInRect(*static_cast<jovTools::jovMovingRect *>(shape), position))
                    return true;
            } else if (shape->getObjectType() == jovTools::jovProjectile::MOVING_CIRCLE) {
                auto *circle = static_cast<jovTools::jovMovingCircle *>(shape);
                if (objectPlacerInCircle(circle->center, circle->radius, position))
                    return true;
            }
        }
        return false;
    }

private:
    EnvironmentParameter *mEnvironment;
};

// Looks at the first object of the layer alone and draws inside its bounds instead of over the
// site, so one call seldom fails for want of a lucky point.
class RandomInFirstObjectPlacer : public ImmRulePlacer
{
public:
    RandomInFirstObjectPlacer(const jovString &name, const jovString &nickname, VisibleModel *model)
        : ImmRulePlacer(name, nickname, model)
    {
        mEnvironment = addEnvironmentParameter("Environment");
        mBuffer = addFloatParameter("Buffer", true, 0.0f, 1.0f, 0.0f);
    }
    ~RandomInFirstObjectPlacer() override
    {
        delete mEnvironment;
        delete mBuffer;
    }
    bool getValidPosition(jovPosition &position, SimulationSiteImp *site) override
    {
        ObjectEnvLayer *layer = placerObjectLayer(mEnvironment, site);
        if (!layer)
            return false;
        const std::vector<SpatialObject *> objects = layer->getSpatialObjects();
        jovTools::jovProjectile *shape = (objects.empty() || !objects.front()) ? nullptr : objects.front()->getShape();
        if (!shape)
            return false;
        if (shape->getObjectType() == jovTools::jovProjectile::MOVING_CIRCLE) {
            auto *circle = static_cast<jovTools::jovMovingCircle *>(shape);
            // The buffer is a fraction of the radius, not a distance: 0.2 on a radius of 10 leaves
            // 8. At 1 only the centre itself is left, so nearly every call runs out of draws.
            const float radius = (1.0f - mBuffer->getFloat()) * circle->radius;
            const jovTools::jovRect box = circle->getBoundRect();
            // A placement circle the box barely meets (or misses) would keep
            // the draws going for ever: after enough misses the answer is no.
            for (int draw = 0; draw < kPlacerMaxCircleDraws; ++draw) {
                // The box is that of the full circle, not of the reduced one. If it fits the
                // circle closely, about 79% of draws hit with no buffer, but only about 20% with a
                // buffer of 0.5.
                position.x = RuleSupport::randomFloat(box.minPoint.x, box.maxPoint.x);
                position.y = RuleSupport::randomFloat(box.minPoint.y, box.maxPoint.y);
                if (objectPlacerInCircle(circle->center, radius, position))
                    return true;
            }
            return false;
        }
        if (shape->getObjectType() == jovTools::jovProjectile::MOVING_RECT) {
            auto *rect = static_cast<jovTools::jovMovingRect *>(shape);
            position.x = RuleSupport::randomFloat(rect->minPoint.x, rect->maxPoint.x);
            position.y = RuleSupport::randomFloat(rect->minPoint.y, rect->maxPoint.y);
            return true;
        }
        return false;
    }

private:
    EnvironmentParameter *mEnvironment;
    FloatParameter *mBuffer;
};

// Adds to the table passed in, which registerImmigrationRules() takes from ImmRulePlacer::kinds().
// The names are matched against the PlacerName of model files, so a changed spelling would leave
// existing files without their placer.
void registerObjectPlacers(ImmRulePlacer::KindTable &placers)
{
    placers.add("Random In Object Placement",
                [](const jovString &kind, const jovString &nickname, VisibleModel *model) -> ImmRulePlacer * {
                    return new RandomInObjectPlacer(kind, nickname, model);
                });
    placers.add("Random In First Object Placement",
                [](const jovString &kind, const jovString &nickname, VisibleModel *model) -> ImmRulePlacer * {
                    return new RandomInFirstObjectPlacer(kind, nickname, model);
                });
}

} // namespace ZylModel
