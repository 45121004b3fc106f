#include "jovTools/events/Actor.h"

namespace vornik {

std::map<jovTools::jovString, Actor *> Actor::sActorMap;

Actor::Actor() = default;

Actor::~Actor()
{
    // An actor may be entered under an earlier id as well as its current one.
    for (auto it = sActorMap.begin(); it != sActorMap.end();) {
        if (it->second == this)
            it = sActorMap.erase(it);
        else
            ++it;
    }
}

void Actor::registerActor(const jovTools::jovString &id)
{
    if (id.IsEmpty())
        return;
    mId = id;
    sActorMap.emplace(id, this);
}

void Actor::unregisterActor(const jovTools::jovString &id)
{
    sActorMap.erase(id);
}

Actor *Actor::getActorWithId(const jovTools::jovString &id)
{
    if (id.IsEmpty())
        return nullptr;
    auto it = sActorMap.find(id);
    return it == sActorMap.end() ? nullptr : it->second;
}

} // namespace vornik
