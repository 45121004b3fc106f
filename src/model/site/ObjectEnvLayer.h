#pragma once
// The object layers of an environment on one running site: shaped objects by
// id (ids ordered by their bytes, so "10" comes before "2"), fresh ids, the
// object a moving point hits first, and the announcement of deleted objects
// ("SpatialObjectDeleted" with "ObjectId").

#include "model/core/ZylModelGlobals.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/events/Broadcaster.h"

#include <map>
#include <vector>

namespace jovTools {
class jovProjectile;
class jovRect;
}

namespace ZylModel {

class DiscreteEnvironmentImp;
class QuantEnvironmentImp;
class VisibleModel;

class ObjectEnvLayer : public jovTools::Broadcaster
{
public:
    ObjectEnvLayer();
    ~ObjectEnvLayer() override;

    virtual std::vector<SpatialObject *> getSpatialObjects() = 0;
    virtual SpatialObject *getSpatialObject(const jovTools::jovString &id) = 0;
    // False when the id is taken (the layer then does not take the object).
    virtual bool addSpatialObject(SpatialObject *object) = 0;
    // False when no object has that id. With deleteAndAnnounce the deletion
    // is broadcast for the model (held by its collector during a step) and the
    // object destroyed; otherwise the caller owns it again.
    virtual bool removeSpatialObject(SpatialObject *object, bool deleteAndAnnounce, VisibleModel *model) = 0;
    virtual void removeAllObjects() = 0;
    // Whether this very object is held here (compared by address only, so a
    // pointer to an object already deleted may be asked about).
    virtual bool holdsObject(const SpatialObject *object) const = 0;
    // The smallest free number from 1 to 32766 as text; empty when all are taken.
    virtual jovTools::jovString getUniqueObjectId();
    virtual std::vector<jovTools::jovProjectile *> getProjectiles() = 0;

    // The shape a point of that radius moving from `from` towards `to` hits
    // first within maxTime; null when none. time gets 100000 when nothing hits.
    jovTools::jovProjectile *findSoonestCollider(const jovTools::jovPosition &from, const jovTools::jovPosition &to,
                                                 float radius, float maxTime, float &time,
                                                 jovTools::jovPosition &hitPoint, int &collideType);

protected:
    void announceDeletion(const jovTools::jovString &id, VisibleModel *model);
};

// The map of objects by id both kinds share.
template <class Object>
class ObjectEnvLayerOf : public ObjectEnvLayer
{
public:
    ~ObjectEnvLayerOf() override { removeAllObjects(); }

    std::vector<SpatialObject *> getSpatialObjects() override
    {
        std::vector<SpatialObject *> out;
        out.reserve(mObjects.size());
        for (auto &entry : mObjects)
            out.push_back(entry.second);
        return out;
    }
    SpatialObject *getSpatialObject(const jovTools::jovString &id) override
    {
        const auto it = mObjects.find(id);
        return it == mObjects.end() ? nullptr : it->second;
    }
    bool addSpatialObject(SpatialObject *object) override
    {
        auto *typed = dynamic_cast<Object *>(object);
        if (!typed || mObjects.count(typed->getId()))
            return false;
        mObjects.emplace(typed->getId(), typed);
        return true;
    }
    bool removeSpatialObject(SpatialObject *object, bool deleteAndAnnounce, VisibleModel *model) override
    {
        if (!object)
            return false;
        const auto it = mObjects.find(object->getId());
        if (it == mObjects.end())
            return false;
        Object *held = it->second;
        mObjects.erase(it);
        if (deleteAndAnnounce) {
            announceDeletion(held->getId(), model);
            delete held;
        }
        return true;
    }
    bool holdsObject(const SpatialObject *object) const override
    {
        for (const auto &entry : mObjects)
            if (entry.second == object)
                return true;
        return false;
    }
    void removeAllObjects() override
    {
        for (auto &entry : mObjects)
            delete entry.second;
        mObjects.clear();
    }
    std::vector<jovTools::jovProjectile *> getProjectiles() override
    {
        std::vector<jovTools::jovProjectile *> out;
        out.reserve(mObjects.size());
        for (auto &entry : mObjects)
            out.push_back(entry.second->getShape());
        return out;
    }

protected:
    std::map<jovTools::jovString, Object *> mObjects;
};

class DiscreteObjectEnvLayer : public ObjectEnvLayerOf<DiscreteSpatialObject>
{
public:
    explicit DiscreteObjectEnvLayer(DiscreteEnvironmentImp *environment);
    ~DiscreteObjectEnvLayer() override;

    DiscreteEnvironmentImp *getEnvironment() const { return mEnvironment; }
    // A wall carrying one of the environment's states under a free id;
    // false otherwise. Nothing is announced.
    bool addMovingLine(const jovTools::jovString &id, const jovTools::jovString &value,
                       const jovTools::jovPosition &end1, const jovTools::jovPosition &end2, float mass, bool rotates,
                       bool translates, const jovTools::jovRect &bounds);
    // The objects whose value is exactly the name, in id order.
    std::vector<SpatialObject *> getSpatialObjectsOfValue(const jovTools::jovString &value);

private:
    DiscreteEnvironmentImp *mEnvironment;
};

class QuantObjectEnvLayer : public ObjectEnvLayerOf<QuantSpatialObject>
{
public:
    explicit QuantObjectEnvLayer(QuantEnvironmentImp *environment);
    ~QuantObjectEnvLayer() override;

    QuantEnvironmentImp *getEnvironment() const { return mEnvironment; }
    // The objects whose value compares true against the given one, in id order.
    std::vector<SpatialObject *> getSpatialObjectsOfValue(float value, CompareType compare);

private:
    QuantEnvironmentImp *mEnvironment;
};

} // namespace ZylModel
