#pragma once
// What the behaviour rule kinds share: the engine's own individual and
// running site behind the interfaces a rule is run with, and the reference
// position list a rule hands its getters (held by the rule, so asking a
// getter allocates nothing once the list has its one slot).

#include "model/organism/IndividualImp.h"
#include "model/rule/InfoGetter.h"
#include "model/site/SimulationSiteImp.h"

#include <typeinfo>

namespace ZylModel {

// Null for anything but the engine's own individual. The exact class is
// recognised by its type alone; only other classes pay for the full cast.
inline IndividualImp *behaviorIndividual(Individual *individual)
{
    if (individual && typeid(*individual) == typeid(IndividualImp))
        return static_cast<IndividualImp *>(individual);
    return dynamic_cast<IndividualImp *>(individual);
}

// Null for anything but the engine's own running site.
inline SimulationSiteImp *behaviorSite(SimulationSite *site)
{
    if (site && typeid(*site) == typeid(SimulationSiteImp))
        return static_cast<SimulationSiteImp *>(site);
    return dynamic_cast<SimulationSiteImp *>(site);
}

// The focal individual's position as the one reference position.
class ReferencePoint
{
public:
    ReferencePoint() { mList.reserve(1); }
    const ReferencePositions &at(const jovTools::jovPosition &position)
    {
        mPosition = position;
        mList.assign(1, &mPosition);
        return mList;
    }

private:
    jovTools::jovPosition mPosition;
    ReferencePositions mList;
};

} // namespace ZylModel
