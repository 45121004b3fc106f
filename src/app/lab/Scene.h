#pragma once
// Scenes, sections and the master scene list of the current module.
//
// A scene names the settings that actors take while it is shown, the actions
// run when it is entered or left, and templates whose settings and actions it
// inherits (a template is never entered itself). The master scene list orders
// every scene of the module; runs of consecutive entries of one experiment
// form sections. Going to a scene runs the leave actions, loads another
// experiment when the new scene belongs to one, configures the actors of the
// new scene, publishes the navigation data holders (group "scene") and
// broadcasts "AboutToEnterScene" and "SceneEntered".
//
// Everything here runs on the main thread; the state is process-wide.

#include "app/lab/SceneInfo.h"
#include "jovTools/events/KeptAction.h"
#include "jovTools/text/jovString.h"

#include <map>
#include <utility>
#include <vector>

namespace jovTools {
class ActorConfig;
class jovXMLElement;
} // namespace jovTools

namespace vornik {

class Scene
{
public:
    Scene(const jovTools::jovString &id, bool isTemplate);
    ~Scene();

    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    const jovTools::jovString &getId() const { return mId; }
    bool isTemplate() const { return mTemplate; }
    const std::map<jovTools::jovString, jovTools::ActorConfig *> &getActorConfigs() const { return mActorConfigs; }
    const std::vector<jovTools::jovString> &getTemplateIds() const { return mTemplateIds; }
    // The lab's scenes files give them: they are performed as the program's.
    const std::vector<KeptAction> &getEnterSceneActions() const { return mEnterActions; }
    const std::vector<KeptAction> &getLeaveSceneActions() const { return mLeaveActions; }
    // The scenes file it was read from; empty when not known.
    const jovTools::jovString &getSourceFile() const { return mSourceFile; }
    // How messages name where its actions are written: ' in scene "Intro" of
    // .../scenes.xml' (' in scene template ...' for a template).
    jovTools::jovString getPlace() const;

    // ---- reading ----

    // False for an empty path, a path naming nothing, or a file that does
    // not read; otherwise reads the file's first root.
    static bool loadScenes(const jovTools::jovString &path);
    // Reads the "Scene" and then the "SceneTemplate" children of a scenes
    // file (whose path, when given, its scenes keep). False for null;
    // otherwise true when the registry holds any scene.
    static bool loadScenes(jovTools::jovXMLElement *root, const jovTools::jovString &file = jovTools::jovString());
    // Deletes every scene, forgets the current scene and empties the actor
    // registry. The master list and the section actions stay.
    static void clearScenes();
    // Reads "scene_list.xml"; false (and an empty list) when it does not read.
    static bool loadMasterSceneList(const jovTools::jovString &path);

    // ---- lookups ----

    static Scene *getScene(const jovTools::jovString &id);
    // The first entry of the id, in section order; the default value when none.
    static SceneInfo getSceneInfoForId(const jovTools::jovString &id);
    // The entry at master position n; the default value when out of range.
    static SceneInfo getSceneInfoForMasterIndex(int n);
    // The section of the current scene, else the first section of the current
    // experiment; -1 when neither exists.
    static int getCurrentSectionIndex();

    // ---- configuration along the template chain ----

    // Merges into config the configurations of the actor along the scene's
    // template chain, templates first.
    static void getSceneConfig(const jovTools::jovString &actorId, Scene *scene, jovTools::ActorConfig *config);
    // Adds the ids of every actor configured in the scene or its templates.
    void getAllSceneActors(std::map<jovTools::jovString, bool> *actors) const;

    // ---- actions ----

    // The templates' actions first (recursively), then the scene's own; each
    // performed with no model, and with the place of the scene that holds it.
    void performEnterSceneActions() const;
    void performLeaveSceneActions() const;

    // ---- navigation ----

    // A scene id or one of the navigation words ("NEXT_SCENE",
    // "FIRST_SCENE_IN_SECTION", ...); true when a scene was entered.
    static bool goToScene(const jovTools::jovString &target);

    // ---- section actions, per experiment ----

    static void clearEnterSectionActions(const jovTools::jovString &experiment);
    static void clearLeaveSectionActions(const jovTools::jovString &experiment);
    // The lab's interface description gives them: they are performed as the program's.
    static void addEnterSectionAction(const jovTools::jovString &action, const jovTools::jovString &experiment);
    static void addLeaveSectionAction(const jovTools::jovString &action, const jovTools::jovString &experiment);

    // ---- process-wide state ----

    static std::map<jovTools::jovString, Scene *> sSceneMap;                   // owning
    static std::vector<std::vector<SceneInfo>> sSectionSceneInfoVects;         // the master list
    static SceneInfo sCurrentSceneInfo;
    static std::map<jovTools::jovString, std::vector<KeptAction>> sEnterSectionActionsMap;
    static std::map<jovTools::jovString, std::vector<KeptAction>> sLeaveSectionActionsMap;

private:
    enum class Moment { Enter, Leave };

    // The action strings of the scene and its templates, in the order they
    // run, each with the place of the scene that holds it.
    void collectActions(Moment moment, std::vector<std::pair<KeptAction, jovTools::jovString>> &out,
                        std::vector<const Scene *> &chain) const;
    void collectActors(std::map<jovTools::jovString, bool> *actors, std::vector<const Scene *> &chain) const;
    static void collectConfig(const jovTools::jovString &actorId, Scene *scene, jovTools::ActorConfig *config,
                              std::vector<const Scene *> &chain);
    // Drops template references that lead back into their own chain, with a message.
    static void breakTemplateLoops();
    static void writeNavigationDataHolders(const SceneInfo &entry, const jovTools::jovString &oldId);

    jovTools::jovString mId;
    bool mTemplate;
    std::map<jovTools::jovString, jovTools::ActorConfig *> mActorConfigs;
    std::vector<jovTools::jovString> mTemplateIds;
    std::vector<KeptAction> mEnterActions;
    std::vector<KeptAction> mLeaveActions;
    jovTools::jovString mSourceFile;
};

} // namespace vornik
