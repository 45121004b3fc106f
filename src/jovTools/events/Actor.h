#pragma once
// A participant of scenes, known by an id: every on-screen element derives
// from it, and entering a scene hands each actor the scene's settings for it.
// Actors register themselves under their ids in a process-wide registry that
// does not own them; an actor leaves the registry when it is destroyed.
// (It lives in the utility layer so that the view toolkit can derive from it.)

#include "jovTools/text/jovString.h"

#include <map>

namespace jovTools {
class ActorConfig;
}

namespace vornik {

class Actor
{
public:
    Actor();
    virtual ~Actor();

    Actor(const Actor &) = delete;
    Actor &operator=(const Actor &) = delete;

    // Applies the settings of a scene to the actor.
    virtual void configureForScene(jovTools::ActorConfig *config, jovTools::jovString sceneId) = 0;

    // Takes the id; enters the actor under it unless another actor holds it
    // (the first keeps it). An empty id does nothing.
    void registerActor(const jovTools::jovString &id);
    // Removes the entry of the id, whichever actor it names.
    static void unregisterActor(const jovTools::jovString &id);
    // The registered actor; null for an empty or unknown id.
    static Actor *getActorWithId(const jovTools::jovString &id);

    const jovTools::jovString &getActorId() const { return mId; }

    // Actor id -> actor, not owning.
    static std::map<jovTools::jovString, Actor *> sActorMap;

private:
    jovTools::jovString mId;
};

} // namespace vornik
