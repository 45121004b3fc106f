/*
 * Answers questions about the shaped objects of one environment layer: which id is free, what a
 * moving point hits first, and which objects carry a value. The base class reaches the objects
 * only through its virtual accessors, while the two layer kinds walk the id map they inherit.
 * Lists returned here hold plain pointers to objects the map still owns, so they go stale once an
 * object is removed and destroyed.
 */
#include "model/site/ObjectEnvLayer.h"

#include "model/core/VisibleModel.h"
#include "model/site/EnvironmentImp.h"

#include "jovTools/spatial/jovMovingLine.h"
#include "jovTools/spatial/jovRect.h"

namespace ZylModel {

ObjectEnvLayer::ObjectEnvLayer() : jovTools::Broadcaster(jovTools::BROADCAST_ALL) {}

ObjectEnvLayer::~ObjectEnvLayer() = default;

jovTools::jovString ObjectEnvLayer::getUniqueObjectId()
{
    // Scans from 1 each time, so freed numbers come back: with "1" and "3" held the answer is "2".
    // Nothing is reserved, so the object must be added before the next id is asked for.
    for (int n = 1; n <= 32766; ++n) {
        const jovTools::jovString id = jovTools::jovString::stringFromInt(n);
        if (!getSpatialObject(id))
            return id;
    }
    return jovTools::jovString();
}

jovTools::jovProjectile *ObjectEnvLayer::findSoonestCollider(const jovTools::jovPosition &from,
                                                             const jovTools::jovPosition &to, float radius,
                                                             float maxTime, float &time,
                                                             jovTools::jovPosition &hitPoint, int &collideType)
{
    collideType = jovTools::COLLIDE_NONE;
    double best = 100000.0;
    jovTools::jovProjectile *hit = nullptr;
    // Starts from the caller's point, so hitPoint keeps its value when no shape is hit.
    jovTools::jovPosition bestPoint = hitPoint;
    for (jovTools::jovProjectile *shape : getProjectiles()) {
        if (!shape)
            continue;
        double t = 0.0;
        jovTools::jovPosition point;
        const jovTools::ObjectCollideType type = shape->particleWillCollide(from, to, radius, maxTime, t, point);
        // The strict comparison lets the first shape in list order win a tie.
        if (type != jovTools::COLLIDE_NONE && t < best) {
            hit = shape;
            collideType = int(type);
            best = t;
            bestPoint = point;
        }
    }
    time = float(best);
    hitPoint = bestPoint;
    // A hit at exactly maxTime or later gives null, although time, hitPoint and collideType still
    // describe it; only the returned pointer tells whether there was a hit in time.
    return double(maxTime) > best ? hit : nullptr;
}

void ObjectEnvLayer::announceDeletion(const jovTools::jovString &id, VisibleModel *model)
{
    collector = model;
    ListenerEventArgs args;
    args["ObjectId"] = id;
    broadcast("SpatialObjectDeleted", model ? model->getModelName() : jovTools::jovString("ALL_MODELS"), args);
}

// ---- DiscreteObjectEnvLayer -------------------------------------------------

DiscreteObjectEnvLayer::DiscreteObjectEnvLayer(DiscreteEnvironmentImp *environment) : mEnvironment(environment) {}

DiscreteObjectEnvLayer::~DiscreteObjectEnvLayer() = default;

bool DiscreteObjectEnvLayer::addMovingLine(const jovTools::jovString &id, const jovTools::jovString &value,
                                           const jovTools::jovPosition &end1, const jovTools::jovPosition &end2,
                                           float mass, bool rotates, bool translates, const jovTools::jovRect &bounds)
{
    // A negative state index means the environment does not know the value. All refusals come
    // before the line is allocated.
    if (!mEnvironment || mEnvironment->getReverseState(value) < 0 || mObjects.count(id))
        return false;
    auto *line = new jovTools::jovMovingLine(end1, end2, mass, translates, rotates, bounds);
    mObjects.emplace(id, new DiscreteSpatialObject(value, line, id));
    return true;
}

std::vector<SpatialObject *> DiscreteObjectEnvLayer::getSpatialObjectsOfValue(const jovTools::jovString &value)
{
    std::vector<SpatialObject *> out;
    for (auto &entry : mObjects)
        if (entry.second->getValue().IsSameAs(value, true))
            out.push_back(entry.second);
    return out;
}

// ---- QuantObjectEnvLayer ----------------------------------------------------

QuantObjectEnvLayer::QuantObjectEnvLayer(QuantEnvironmentImp *environment) : mEnvironment(environment) {}

QuantObjectEnvLayer::~QuantObjectEnvLayer() = default;

std::vector<SpatialObject *> QuantObjectEnvLayer::getSpatialObjectsOfValue(float value, CompareType compare)
{
    std::vector<SpatialObject *> out;
    for (auto &entry : mObjects)
        if (ZylModelGlobals::compareFloats(entry.second->getValue(), value, compare))
            out.push_back(entry.second);
    return out;
}

} // namespace ZylModel
