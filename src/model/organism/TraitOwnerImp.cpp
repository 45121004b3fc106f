#include "model/organism/TraitOwnerImp.h"

#include "model/organism/Trait.h"

#include <algorithm>

namespace ZylModel {

TraitOwnerImp::TraitOwnerImp() = default;

TraitOwnerImp::~TraitOwnerImp()
{
    for (Trait *trait : mTraits)
        delete trait;
}

Trait *TraitOwnerImp::getTrait(const jovTools::jovString &name)
{
    for (Trait *trait : mTraits) {
        if (trait->getName() == name)
            return trait;
    }
    return nullptr;
}

std::vector<Trait *> TraitOwnerImp::getAllTraits()
{
    return mTraits;
}

int TraitOwnerImp::getNumberOfTraits()
{
    return int(mTraits.size());
}

bool TraitOwnerImp::isTraitEditable(const jovTools::jovString &)
{
    return true;
}

bool TraitOwnerImp::hasTrait(Trait *trait)
{
    return std::find(mTraits.begin(), mTraits.end(), trait) != mTraits.end();
}

} // namespace ZylModel
