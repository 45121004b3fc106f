#pragma once
// A shaped object of an object layer: an owned body (a moving line, rectangle
// or circle) with an id unique within its layer and the value it carries, a
// state name (discrete) or a number (quantitative).

#include "jovTools/text/jovString.h"

#include <list>

namespace jovTools {
class jovProjectile;
}

namespace ZylModel {

class SpatialObject
{
public:
    // Takes ownership of the shape.
    SpatialObject(jovTools::jovProjectile *shape, const jovTools::jovString &id);
    virtual ~SpatialObject();

    SpatialObject(const SpatialObject &) = delete;
    SpatialObject &operator=(const SpatialObject &) = delete;

    jovTools::jovProjectile *getShape() const { return mShape; }
    const jovTools::jovString &getId() const { return mId; }

private:
    jovTools::jovProjectile *mShape;
    jovTools::jovString mId;
};

class DiscreteSpatialObject : public SpatialObject
{
public:
    DiscreteSpatialObject(const jovTools::jovString &value, jovTools::jovProjectile *shape,
                          const jovTools::jovString &id);
    ~DiscreteSpatialObject() override;

    const jovTools::jovString &getValue() const { return mValue; }
    void setValue(const jovTools::jovString &value) { mValue = value; }
    // Not owned.
    std::list<DiscreteSpatialObject *> &relatedObjects() { return mRelated; }

private:
    jovTools::jovString mValue;
    std::list<DiscreteSpatialObject *> mRelated;
};

class QuantSpatialObject : public SpatialObject
{
public:
    QuantSpatialObject(float value, jovTools::jovProjectile *shape, const jovTools::jovString &id);
    ~QuantSpatialObject() override;

    float getValue() const { return mValue; }
    void setValue(float value) { mValue = value; }
    // Not owned.
    std::list<QuantSpatialObject *> &relatedObjects() { return mRelated; }

private:
    float mValue;
    std::list<QuantSpatialObject *> mRelated;
};

} // namespace ZylModel
