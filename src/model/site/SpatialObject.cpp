/*
 * Builds and destroys shaped objects: the base class frees the shape it owns, while the discrete
 * and quantitative kinds add a value and a list of pointers to related objects, which are dropped
 * but not deleted.
 */
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovProjectile.h"

namespace ZylModel {

SpatialObject::SpatialObject(jovTools::jovProjectile *shape, const jovTools::jovString &id) : mShape(shape), mId(id)
{
}

SpatialObject::~SpatialObject()
{
    // A null shape is fine here.
    delete mShape;
}

DiscreteSpatialObject::DiscreteSpatialObject(const jovTools::jovString &value, jovTools::jovProjectile *shape,
                                             const jovTools::jovString &id)
    : SpatialObject(shape, id), mValue(value)
{
}

DiscreteSpatialObject::~DiscreteSpatialObject()
{
    mRelated.clear();
}

QuantSpatialObject::QuantSpatialObject(float value, jovTools::jovProjectile *shape, const jovTools::jovString &id)
    : SpatialObject(shape, id), mValue(value)
{
}

QuantSpatialObject::~QuantSpatialObject()
{
    mRelated.clear();
}

} // namespace ZylModel
