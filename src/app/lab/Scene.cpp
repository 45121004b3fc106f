/*
 * Loads scenes, scene templates and the master scene list, and moves the application from scene to
 * scene. Scenes live in a map by id; the master list, cut into sections by experiment, decides
 * what next, previous, first and last mean. goToScene() ties these together: it resolves a target
 * to an entry, runs leave actions, loads another experiment if needed, configures the actors,
 * writes the navigation data holders and runs enter actions. Actions may replace the loaded
 * scenes, so after running them a scene is looked up again by id instead of being kept by pointer.
 */
#include "app/lab/Scene.h"

#include "action/ActionManager.h"
#include "app/lab/LabHost.h"
#include "app/lab/SceneServices.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Actor.h"
#include "jovTools/events/ActorConfig.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <functional>

using jovTools::ActorConfig;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

// Owns its scenes: loadScenes() creates them and clearScenes() deletes them.
std::map<jovString, Scene *> Scene::sSceneMap;
// The outer index is an entry's sectionIndex and the inner one its pageIndex. A section is added
// together with its first entry, so loading leaves no empty section.
std::vector<std::vector<SceneInfo>> Scene::sSectionSceneInfoVects;
// A copy of the entry last entered, or the default value before that and after clearScenes().
SceneInfo Scene::sCurrentSceneInfo;
// Both maps are keyed by experiment name. clearScenes() leaves them alone; they have their own
// clear functions.
std::map<jovString, std::vector<KeptAction>> Scene::sEnterSectionActionsMap;
std::map<jovString, std::vector<KeptAction>> Scene::sLeaveSectionActionsMap;

namespace {

const char *const kSceneGroup = "scene";

void message(const jovString &text)
{
    jovTools::jovPrompt::alert(text, jovString());
}

// The present flag lets a caller tell a missing child from an empty one, as both give an empty
// text.
jovString firstChildText(const jovXMLElement *element, const char *name, bool *present = nullptr)
{
    jovXMLElement *child = element->getFirstChild(name);
    if (present)
        *present = child != nullptr;
    return child ? child->getValue() : jovString();
}

// Performs a list of action strings with no model. The list is a copy: an
// action may load another experiment, which replaces the lists it came from.
void performAll(const std::vector<KeptAction> actions)
{
    for (const KeptAction &action : actions)
        ActionManager::PerformKept(action);
}

// The same for actions with the places they are written in.
void performAll(const std::vector<std::pair<KeptAction, jovString>> &actions)
{
    for (const auto &action : actions)
        ActionManager::PerformKept(action.first, nullptr, action.second);
}

bool onChain(const std::vector<const Scene *> &chain, const Scene *scene)
{
    return std::find(chain.begin(), chain.end(), scene) != chain.end();
}

const std::vector<SceneInfo> *section(int index)
{
    // Out-of-range indexes are expected: goToScene() asks for the section before the first or
    // after the last, and the default entry that results means there is none.
    if (index < 0 || index >= int(Scene::sSectionSceneInfoVects.size()))
        return nullptr;
    const std::vector<SceneInfo> &entries = Scene::sSectionSceneInfoVects[size_t(index)];
    return entries.empty() ? nullptr : &entries;
}

SceneInfo firstOf(int index)
{
    const std::vector<SceneInfo> *entries = section(index);
    return entries ? entries->front() : SceneInfo();
}

SceneInfo lastOf(int index)
{
    const std::vector<SceneInfo> *entries = section(index);
    return entries ? entries->back() : SceneInfo();
}

// Position of an entry among the kept entries of the master list, counting
// through the sections; -1 when the list does not hold it.
int masterPositionOf(const SceneInfo &entry)
{
    if (!entry.isFound())
        return -1;
    int position = 0;
    for (const std::vector<SceneInfo> &entries : Scene::sSectionSceneInfoVects) {
        for (const SceneInfo &candidate : entries) {
            // Compared by masterIndex and not by id, because the list may name one scene twice. If
            // list elements 0, 2 and 3 were kept and 1 was skipped, the entry with masterIndex 2
            // has position 1.
            if (candidate.masterIndex == entry.masterIndex)
                return position;
            ++position;
        }
    }
    return -1;
}

// The entry next to the given one in the master list (step -1 or +1); the
// default value when there is none.
SceneInfo neighbourOf(const SceneInfo &entry, int step)
{
    const int position = masterPositionOf(entry);
    if (position < 0)
        return SceneInfo();
    // Counts on across section borders, so the scene after the last page of a section is the first
    // page of the next. A step past either end gives the default value.
    return Scene::getSceneInfoForMasterIndex(position + step);
}

} // namespace

// ---------------------------------------------------------------------------
// a scene

Scene::Scene(const jovString &id, bool isTemplate) : mId(id), mTemplate(isTemplate) {}

// The actor configurations were allocated by loadScenes() and belong to the scene.
Scene::~Scene()
{
    for (auto &entry : mActorConfigs)
        delete entry.second;
}

// ---------------------------------------------------------------------------
// reading

bool Scene::loadScenes(const jovString &path)
{
    if (path.IsEmpty() || !jovTools::jovFileUtils::fileExists(path))
        return false;
    jovTools::jovXMLDocument document;
    if (!document.loadDocument(path, true, jovString()))
        return false;
    // The path goes along so that each scene can later name its source file when one of its
    // actions has to be located.
    return loadScenes(document.getFirstNonCommentElement(), path);
}

bool Scene::loadScenes(jovXMLElement *root, const jovString &file)
{
    if (!root)
        return false;
    std::vector<jovXMLElement *> elements = root->getChildren(jovString("Scene"));
    const std::vector<jovXMLElement *> templates = root->getChildren(jovString("SceneTemplate"));
    // Templates are appended after the scenes, so when a scene and a template share an id the
    // scene is kept and the template is reported as the duplicate.
    elements.insert(elements.end(), templates.begin(), templates.end());

    for (jovXMLElement *element : elements) {
        const jovString id = firstChildText(element, "Id");
        if (id.IsEmpty()) {
            message("Error: scene with undefined ID - scene not loaded");
            continue;
        }
        // The map is not emptied here, so ids from files loaded earlier count too, and the first
        // definition stays.
        if (sSceneMap.count(id)) {
            message(jovString("Error: multiple scenes with same ID:") + id + ".  Duplicate scenes not loaded:");
            continue;
        }
        // The element's name decides whether this is a template; goToScene() refuses to enter one.
        auto *scene = new Scene(id, element->getName().ToLower().Contains("template"));
        scene->mSourceFile = file;
        sSceneMap[id] = scene;
        for (jovXMLElement *child : element->getChildren(jovString("Template")))
            scene->mTemplateIds.push_back(child->getValue());
        for (jovXMLElement *actor : element->getChildren(jovString("Actor"))) {
            const jovString actorId = firstChildText(actor, "Id");
            if (actorId.IsEmpty()) {
                message(jovString("Error: undefined actor ID for scene: ") + id + ".  Actor config not loaded.");
                // A bad actor entry costs only that actor's configuration; the scene and its other
                // actors are still loaded.
                continue;
            }
            if (scene->mActorConfigs.count(actorId)) {
                message(jovString("Error: multiple definitions for actor ID: ") + actorId + " for scene: " + id
                        + ".  Actor config not loaded.");
                continue;
            }
            scene->mActorConfigs[actorId] = new ActorConfig(actor);
        }
        for (jovXMLElement *child : element->getChildren(jovString("EnterSceneAction")))
            scene->mEnterActions.emplace_back(child->getValue(), ActionOrigin::Program);
        for (jovXMLElement *child : element->getChildren(jovString("LeaveSceneAction")))
            scene->mLeaveActions.emplace_back(child->getValue(), ActionOrigin::Program);
    }
    // Run over the whole map once the file's scenes are in, since a reference may point to a scene
    // defined later or in another file.
    breakTemplateLoops();
    // True when any scene is loaded, including those from earlier calls, so it does not prove that
    // this file added one.
    return !sSceneMap.empty();
}

void Scene::breakTemplateLoops()
{
    // Depth-first over the template references: 1 on the current chain, 2 done.
    std::map<const Scene *, int> state;
    std::vector<const Scene *> chain;
    // Suppose A uses template B and B uses A. Visiting A marks it 1 and visits B, whose reference
    // finds A still at 1; the message shows A -> B -> A and the reference is dropped from B. The
    // reference from A to B stays.
    std::function<void(Scene *)> visit = [&](Scene *scene) {
        state[scene] = 1;
        chain.push_back(scene);
        std::vector<jovString> &ids = scene->mTemplateIds;
        for (size_t i = 0; i < ids.size();) {
            Scene *target = getScene(ids[i]);
            // An unknown id counts as done, so the reference is kept without a message. The
            // collecting functions skip it until a scene with that id is loaded.
            const int seen = target ? state[target] : 2;
            if (seen == 1) {
                jovString loop;
                for (auto it = std::find(chain.begin(), chain.end(), target); it != chain.end(); ++it)
                    loop += (*it)->getId() + " -> ";
                loop += target->getId();
                message(jovString("Error: scene template loop: ") + loop + ".  Template reference ignored.");
                ids.erase(ids.begin() + long(i));
                // The index stays put, because erasing has moved the next reference into this
                // position.
                continue;
            }
            if (seen == 0)
                visit(target);
            ++i;
        }
        chain.pop_back();
        // Done scenes are no longer on the chain, so a template shared by two scenes is not taken
        // for a loop and is not visited twice.
        state[scene] = 2;
    };
    for (auto &entry : sSceneMap) {
        if (state[entry.second] == 0)
            visit(entry.second);
    }
}

void Scene::clearScenes()
{
    std::map<jovString, Scene *> scenes;
    // The map is emptied before the first delete, so a lookup made during the deletions cannot
    // return a scene that is already gone.
    scenes.swap(sSceneMap);
    for (auto &entry : scenes)
        delete entry.second;
    // With the current entry reset, getCurrentSectionIndex() goes by the host's experiment, and
    // next and previous scene find nothing until a scene is entered.
    sCurrentSceneInfo = SceneInfo();
    Actor::sActorMap.clear();
}

bool Scene::loadMasterSceneList(const jovString &path)
{
    // Emptied before reading, so a missing or unreadable file leaves no list and goToScene()
    // returns false at once.
    sSectionSceneInfoVects.clear();
    jovXMLElement *root = jovTools::jovFileUtils::fileExists(path) ? jovXMLElement::readFromFile(path) : nullptr;
    if (!root)
        return false;
    jovString experiment;
    int sectionNumber = -1;
    int page = 0;
    int position = 0;
    for (jovXMLElement *entry : root->getChildren(jovString("Scene"))) {
        // Counts skipped elements as well, so masterIndex is the place in the file and may run
        // ahead of the position among the kept entries.
        const int masterIndex = position++;
        bool hasId = false;
        const jovString entryExperiment = firstChildText(entry, "Experiment");
        const jovString id = firstChildText(entry, "Id", &hasId);
        // An entry without experiment or id cannot be entered; its position still counts.
        if (entryExperiment.IsEmpty() || !hasId || id.IsEmpty())
            continue;
        // A section is a run of neighbouring entries with the same experiment. Experiments A, A,
        // B, A give three sections: the first with pages 0 and 1, then one for B and one for the
        // second A, each with page 0.
        if (!(entryExperiment == experiment) || sectionNumber < 0) {
            sSectionSceneInfoVects.emplace_back();
            ++sectionNumber;
            experiment = entryExperiment;
            page = 0;
        } else {
            ++page;
        }
        SceneInfo info;
        info.id = id;
        info.experiment = entryExperiment;
        info.masterIndex = masterIndex;
        info.sectionIndex = sectionNumber;
        info.pageIndex = page;
        sSectionSceneInfoVects.back().push_back(info);
    }
    delete root;
    return true;
}

// ---------------------------------------------------------------------------
// lookups

Scene *Scene::getScene(const jovString &id)
{
    if (id.IsEmpty())
        return nullptr;
    auto it = sSceneMap.find(id);
    return it == sSceneMap.end() ? nullptr : it->second;
}

SceneInfo Scene::getSceneInfoForId(const jovString &id)
{
    // The first entry in list order wins when an id is listed more than once.
    for (const std::vector<SceneInfo> &entries : sSectionSceneInfoVects) {
        for (const SceneInfo &entry : entries) {
            if (entry.id == id)
                return entry;
        }
    }
    return SceneInfo();
}

SceneInfo Scene::getSceneInfoForMasterIndex(int n)
{
    if (n < 0)
        return SceneInfo();
    for (const std::vector<SceneInfo> &entries : sSectionSceneInfoVects) {
        // Here n is a position among the kept entries, not a masterIndex. With sections of 2 and 3
        // entries, n = 3 passes the first section, becomes 1 and picks the second entry of the
        // second section.
        if (n < int(entries.size()))
            return entries[size_t(n)];
        n -= int(entries.size());
    }
    return SceneInfo();
}

int Scene::getCurrentSectionIndex()
{
    if (sCurrentSceneInfo.sectionIndex >= 0)
        return sCurrentSceneInfo.sectionIndex;
    // No scene is current yet, so the first section of the host's experiment stands in. This lets
    // relative targets such as NEXT_SECTION work right after an experiment is loaded.
    const jovString experiment = LabHost::get()->getCurrentExperiment();
    for (const std::vector<SceneInfo> &entries : sSectionSceneInfoVects) {
        for (const SceneInfo &entry : entries) {
            if (entry.experiment == experiment)
                return entry.sectionIndex;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// template chains

void Scene::getSceneConfig(const jovString &actorId, Scene *scene, ActorConfig *config)
{
    std::vector<const Scene *> chain;
    collectConfig(actorId, scene, config, chain);
}

void Scene::collectConfig(const jovString &actorId, Scene *scene, ActorConfig *config,
                          std::vector<const Scene *> &chain)
{
    // Also ends the recursion for a template id that names no scene, and for a scene already being
    // expanded above this one.
    if (!scene || !config || onChain(chain, scene))
        return;
    chain.push_back(scene);
    for (const jovString &templateId : scene->mTemplateIds)
        collectConfig(actorId, getScene(templateId), config, chain);
    // The chain holds only the path down to this scene, so a template reached by two separate
    // branches is combined both times.
    chain.pop_back();
    auto it = scene->mActorConfigs.find(actorId);
    if (it != scene->mActorConfigs.end())
        config->combineWithConfig(*it->second);
}

void Scene::getAllSceneActors(std::map<jovString, bool> *actors) const
{
    if (!actors)
        return;
    std::vector<const Scene *> chain;
    collectActors(actors, chain);
}

void Scene::collectActors(std::map<jovString, bool> *actors, std::vector<const Scene *> &chain) const
{
    if (onChain(chain, this))
        return;
    chain.push_back(this);
    // The map serves as a set: an actor already present from another scene is left as it is. Its
    // sorted keys also fix the order in which goToScene() configures the actors.
    for (const auto &entry : mActorConfigs)
        actors->emplace(entry.first, true);
    for (const jovString &templateId : mTemplateIds) {
        if (Scene *scene = getScene(templateId))
            scene->collectActors(actors, chain);
    }
    chain.pop_back();
}

jovString Scene::getPlace() const
{
    // Starts with a space so it can follow other text. Scene "intro" read from a.xml gives: in
    // scene "intro" of a.xml.
    jovString place = jovString(mTemplate ? " in scene template \"" : " in scene \"") + mId + "\"";
    if (!mSourceFile.IsEmpty())
        place += jovString(" of ") + mSourceFile;
    return place;
}

void Scene::collectActions(Moment moment, std::vector<std::pair<KeptAction, jovString>> &out,
                           std::vector<const Scene *> &chain) const
{
    if (onChain(chain, this))
        return;
    chain.push_back(this);
    // The templates' actions go in before the scene's own, so a scene can build on what its
    // templates have done. Each action carries the place of the scene or template that wrote it.
    for (const jovString &templateId : mTemplateIds) {
        if (Scene *scene = getScene(templateId))
            scene->collectActions(moment, out, chain);
    }
    chain.pop_back();
    const std::vector<KeptAction> &own = moment == Moment::Enter ? mEnterActions : mLeaveActions;
    const jovString place = getPlace();
    for (const KeptAction &action : own)
        out.emplace_back(action, place);
}

void Scene::performEnterSceneActions() const
{
    std::vector<std::pair<KeptAction, jovString>> actions;
    std::vector<const Scene *> chain;
    collectActions(Moment::Enter, actions, chain);
    // From here on this scene may be deleted by the actions it runs.
    performAll(actions);
}

void Scene::performLeaveSceneActions() const
{
    std::vector<std::pair<KeptAction, jovString>> actions;
    std::vector<const Scene *> chain;
    collectActions(Moment::Leave, actions, chain);
    // Works on the collected copies, so it does not read this scene again once the actions start.
    performAll(actions);
}

// ---------------------------------------------------------------------------
// section actions

void Scene::clearEnterSectionActions(const jovString &experiment)
{
    sEnterSectionActionsMap[experiment].clear();
}

void Scene::clearLeaveSectionActions(const jovString &experiment)
{
    sLeaveSectionActionsMap[experiment].clear();
}

void Scene::addEnterSectionAction(const jovString &action, const jovString &experiment)
{
    // Appended, so a section's actions run in the order they were added.
    sEnterSectionActionsMap[experiment].emplace_back(action, ActionOrigin::Program);
}

void Scene::addLeaveSectionAction(const jovString &action, const jovString &experiment)
{
    sLeaveSectionActionsMap[experiment].emplace_back(action, ActionOrigin::Program);
}

// ---------------------------------------------------------------------------
// navigation

bool Scene::goToScene(const jovString &target)
{
    if (sSectionSceneInfoVects.empty())
        return false;
    // Copied now, because loading another experiment may reset the current entry; the broadcast
    // and the data holders below still need the old id.
    const jovString oldId = sCurrentSceneInfo.id;
    const int s = getCurrentSectionIndex();
    if (s < 0)
        return false;
    const int n = int(sSectionSceneInfoVects.size());

    SceneInfo entry;
    // The fixed words are tested before ids, so a scene whose id equals one of them cannot be
    // reached by that id. Section targets lead to the first scene of the section unless they ask
    // for the last one.
    if (target == "PREVIOUS_SCENE")
        entry = neighbourOf(sCurrentSceneInfo, -1);
    else if (target == "NEXT_SCENE")
        entry = neighbourOf(sCurrentSceneInfo, +1);
    else if (target == "FIRST_SCENE_IN_MODULE" || target == "FIRST_SECTION_IN_MODULE")
        entry = firstOf(0);
    else if (target == "LAST_SCENE_IN_MODULE")
        entry = lastOf(n - 1);
    else if (target == "FIRST_SCENE" || target == "FIRST_SCENE_IN_SECTION")
        entry = firstOf(s);
    else if (target == "LAST_SCENE" || target == "LAST_SCENE_IN_SECTION")
        entry = lastOf(s);
    else if (target == "PREVIOUS_SECTION" || target == "FIRST_SCENE_IN_PREVIOUS_SECTION")
        entry = firstOf(s - 1);
    else if (target == "LAST_SCENE_IN_PREVIOUS_SECTION")
        entry = lastOf(s - 1);
    else if (target == "NEXT_SECTION" || target == "FIRST_SCENE_IN_NEXT_SECTION")
        entry = firstOf(s + 1);
    else if (target == "LAST_SCENE_IN_NEXT_SECTION")
        entry = lastOf(s + 1);
    else if (target == "LAST_SECTION_IN_MODULE")
        entry = firstOf(n - 1);
    else
        entry = getSceneInfoForId(target);
    // Reached with nothing changed yet: an unknown id, or PREVIOUS_SECTION in section 0, returns
    // false before any action has run.
    if (!entry.isFound())
        return false;

    LabHost *host = LabHost::get();
    const jovString currentExperiment = host->getCurrentExperiment();
    // Compared with the host's experiment and not with the current entry, so the first scene
    // entered in an already loaded experiment triggers no reload and no section actions.
    const bool experimentChanges = !(entry.experiment == currentExperiment);
    if (experimentChanges)
        performAll(sLeaveSectionActionsMap[currentExperiment]);

    // Looked up only now: the actions above may have replaced the scenes.
    if (Scene *oldScene = getScene(oldId))
        oldScene->performLeaveSceneActions();

    if (experimentChanges) {
        // The lab's own name of the experiment: its tags expand as the lab's,
        // and its ends are trimmed as the lab's text always was.
        const jovString experiment = jovTools::jovDataHolder::replaceDataTagsWithData(entry.experiment);
        // Must come before the new scene is looked up, as that scene may belong to the experiment
        // being loaded. The entry is a copy and stays valid if the load replaces the master list.
        ActionManager::PerformAction(ActionText("loadexperiment")
                                         .arg("lab", host->getCurrentLab())
                                         .argTrimmed("experiment", experiment)
                                         .words("*scene=NO_SCENE"),
                                     nullptr, false, ActionOrigin::Program);
    }

    Scene *newScene = getScene(entry.id);
    // Returning false here undoes nothing: the leave actions have run and another experiment may
    // have been loaded, but the entry has not been made current.
    if (!newScene || newScene->isTemplate())
        return false;
    const jovString newId = entry.id;

    // Sent before the current entry is replaced, so listeners are told while this function has not
    // yet made the new scene current.
    jovTools::Broadcaster::Broadcast("AboutToEnterScene", "ALL_MODELS", {{"Scene", newId}, {"OldScene", oldId}},
                                     jovTools::BROADCAST_DEFAULT_TARGET);
    sCurrentSceneInfo = entry;

    std::map<jovString, bool> actorIds;
    newScene->getAllSceneActors(&actorIds);
    for (const auto &actorEntry : actorIds) {
        Actor *actor = Actor::getActorWithId(actorEntry.first);
        // Looked up again for each actor, since configuring the one before may have replaced the
        // scenes. An id without an actor object is passed over.
        Scene *scene = getScene(newId);
        if (!actor || !scene)
            continue;
        // A fresh configuration for each actor keeps values gathered for one from reaching the
        // next.
        ActorConfig config;
        getSceneConfig(actorEntry.first, scene, &config);
        actor->configureForScene(&config, newId);
    }

    // Written before the enter actions, so those actions already read the new scene's values from
    // the data holders.
    writeNavigationDataHolders(entry, oldId);

    SceneServices &services = sceneServices();
    if (services.enterLoggedScene)
        services.enterLoggedScene(newId);

    if (experimentChanges)
        performAll(sEnterSectionActionsMap[entry.experiment]);

    // The section's enter actions come first and may have replaced the scenes, hence another
    // lookup by id.
    if (Scene *scene = getScene(newId))
        scene->performEnterSceneActions();

    // Announced after the enter actions, so listeners see the scene with those actions already
    // performed.
    jovTools::Broadcaster announcer(jovTools::BROADCAST_ALL);
    announcer.broadcast("SceneEntered", "ALL_MODELS", {{"Scene", newId}});

    if (services.createBlinkWindow)
        services.createBlinkWindow();
    return true;
}

void Scene::writeNavigationDataHolders(const SceneInfo &entry, const jovString &oldId)
{
    using jovTools::jovDataHolder;
    const int sections = int(sSectionSceneInfoVects.size());
    const int current = entry.sectionIndex;
    // Values go to the "scene" group unless a call names another, as FirstScene and LastScene do.
    // At the ends of the module, where there is no neighbour, the fields of a default SceneInfo
    // are written, so values from the previous scene do not linger.
    auto set = [](const char *id, const jovString &value, const char *group = kSceneGroup) {
        jovDataHolder::setDataHolderValue(id, value, group);
    };

    set("CurrentSection", entry.experiment);
    set("FirstSectionInModule", firstOf(0).experiment);
    set("LastSectionInModule", lastOf(sections - 1).experiment);
    set("LastVisitedScene", oldId);
    set("FirstSceneInModule", firstOf(0).id);
    set("LastSceneInModule", lastOf(sections - 1).id);
    set("FirstSceneInSection", firstOf(current).id);
    set("LastSceneInSection", lastOf(current).id);
    set("FirstScene", firstOf(current).id, "");
    set("LastScene", lastOf(current).id, "");
    set("PreviousScene", neighbourOf(entry, -1).id);
    set("NextScene", neighbourOf(entry, +1).id);
    set("CurrentScene", entry.id);
    set("LastVisitedScene", oldId);
    set("FirstSceneInPreviousSection", firstOf(current - 1).id);
    set("LastSceneInPreviousSection", lastOf(current - 1).id);
    set("PreviousSection", firstOf(current - 1).experiment);
    set("FirstSceneInNextSection", firstOf(current + 1).id);
    set("LastSceneInNextSection", lastOf(current + 1).id);
    set("NextSection", firstOf(current + 1).experiment);
}

} // namespace vornik
