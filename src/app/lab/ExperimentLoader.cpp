/*
 * Loads a lab's experiment: finds its folder, reads its interface files into element trees and
 * runs an ordered sequence of steps that rebuild the program's state from them. loadLabAtPath
 * settles module and experiment, createInterfaceElements gathers the roots, and runLoadSequence
 * merges the built-in steps with the parts other subsystems registered in LabParts. The loader
 * owns the roots in mInterfaceEls until the next load or its own end; the steps get plain pointers
 * to them in a LabContext. The static list of loaded files runs parallel to the roots.
 */
#include "app/lab/ExperimentLoader.h"

#include "model/core/VisibleModel.h"
#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/Script.h"
#include "action/jovComboAction.h"
#include "data/DoStepper.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabParts.h"
#include "app/models/ModelManager.h"
#include "app/lab/Scene.h"
#include "data/StatOwner.h"
#include "model/core/Model.h"
#include "jovTools/base/jovContentProblem.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXMLFileError.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

bool ExperimentLoader::sLoadInProgress = false;
bool ExperimentLoader::sStartupLoaded = false;
// Entry i is the file that root i in mInterfaceEls was read from; steps use the shared index to
// name a root's source.
std::vector<jovString> ExperimentLoader::sLoadedInterfaceFiles;

namespace {

void printLoaderLine(const jovString &text)
{
    std::fputs((text + "\n").toCString(), stdout);
    // Flushed so that the line is out before the next step starts, also when the output goes to a
    // pipe or a file.
    std::fflush(stdout);
}

bool devMode()
{
    return jovTools::programkeys::flag("dev.mode");
}

// In development mode, one line naming a part of the lab's description that
// nothing in the program reads yet.
void noteUnread(const std::vector<jovXMLElement *> &roots, const char *elementName)
{
    if (!devMode())
        return;
    for (jovXMLElement *root : roots) {
        // One line is enough, so the search ends at the first root that has the element.
        if (root && root->getFirstChild(elementName)) {
            printLoaderLine(jovString("Lab loading: \"") + elementName + "\" skipped, nothing reads it yet");
            return;
        }
    }
}

void noteUnread(const char *what)
{
    if (devMode())
        printLoaderLine(jovString("Lab loading: ") + what + " skipped, nothing builds it yet");
}

// The part after the last "/", or the whole text without one.
jovString lastComponent(const jovString &path)
{
    // "labs/Cell" gives "Cell", while "labs/Cell/" gives empty text, which loadLabAtPath treats as
    // no module name.
    const int slash = path.FindLast('/');
    return slash < 0 ? path : path.Sub(slash + 1);
}

// The part before the last "/", or empty without one.
jovString beforeLastSlash(const jovString &path)
{
    const int slash = path.FindLast('/');
    return slash < 0 ? jovString() : path.Left(slash);
}

// A deep copy of the first root of the file that is not a comment; null when
// the file is missing or does not read.
jovXMLElement *readRoot(const jovString &path)
{
    // A missing file gives null without a message; callers that need the file report it
    // themselves. The tree returned belongs to the caller.
    if (path.IsEmpty() || !jovTools::jovFileUtils::fileExists(path))
        return nullptr;
    return jovXMLElement::readFromFile(path);
}

// A file of the lab's description that is missing or does not read: said in
// an alert and on the error stream, with the file and the error's place.
void reportUnreadableFile(const char *what, const jovString &path)
{
    jovTools::reportContentProblem(
        jovString(what) + jovTools::describeXMLFileError(path, jovTools::jovXMLDocument::lastLoadError()),
        jovTools::ContentAlert::Always);
}

// Whether a name is written out as it stands; one made as the action runs (from
// a data holder's tag, a combo action's argument or a logic block) is not.
bool isLiteralActionName(const jovString &name)
{
    if (name.IsEmpty())
        return false;
    // Goes byte by byte, so a letter outside ASCII also makes the name count as not literal, and
    // it is then left unchecked.
    for (const char c : name.toByteArray()) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Whether a combo action id is written out as it stands; one with a data
// holder's tag, a logic block or a combo action's argument is made as the
// action runs.
bool isLiteralComboId(const jovString &id)
{
    if (id.IsEmpty())
        return false;
    for (const char c : id.toByteArray()) {
        // Looser than the test for action names, since an id may hold spaces: "Show Graph" is
        // literal, "Show #x#" is not.
        if (c == '#' || c == '$' || c == '[' || c == ']' || c == '%')
            return false;
    }
    return true;
}

// The flag stays set only for the span of the sequence, also when a step throws.
struct LoadFlag
{
    LoadFlag() { ExperimentLoader::sLoadInProgress = true; }
    ~LoadFlag() { clear(); }
    // May be called more than once: runLoadSequence clears the flag early and the destructor then
    // does it again without effect.
    void clear() { ExperimentLoader::sLoadInProgress = false; }
};

} // namespace

ExperimentLoader::ExperimentLoader() : jovTools::Broadcaster(jovTools::BROADCAST_ALL) {}

ExperimentLoader::~ExperimentLoader()
{
    clearInterfaceEls();
}

// Hands back the model it was given; the action plays no part in the choice.
ZylModel::VisibleModel *ExperimentLoader::getModelForAction(Action *, ZylModel::VisibleModel *model)
{
    return model;
}

void ExperimentLoader::clearInterfaceEls()
{
    std::vector<jovXMLElement *> elements;
    // The member is emptied before the first delete, so it does not hold a pointer to a deleted
    // tree at any point.
    elements.swap(mInterfaceEls);
    for (jovXMLElement *element : elements)
        delete element;
}

// ---------------------------------------------------------------------------
// collecting the interface roots

std::vector<jovXMLElement *> ExperimentLoader::createInterfaceElements(const jovString &labPath,
                                                                       const jovString &experiment)
{
    // The trees returned belong to the caller. The file list and the incomplete mark start afresh
    // with them, so that they describe this load alone.
    std::vector<jovXMLElement *> roots;
    sLoadedInterfaceFiles.clear();
    mDescriptionIncomplete = false;
    const jovString experimentPath = labPath + "/" + experiment;
    // A listed file must be there; of the usual places, those that hold a
    // file. A file that is there must read; one that did not is named once.
    std::vector<jovString> unreadable;
    auto add = [this, &roots, &unreadable](const jovString &path, bool listed) {
        // A listed file that is missing goes on to the read, fails there and is reported; a usual
        // place without a file is passed over quietly.
        if (path.IsEmpty() || (!listed && !jovTools::jovFileUtils::fileExists(path)))
            return;
        if (std::find(unreadable.begin(), unreadable.end(), path) != unreadable.end())
            return;
        if (jovXMLElement *root = readRoot(path)) {
            // Root and file name are added together, which keeps the two lists at the same index.
            roots.push_back(root);
            sLoadedInterfaceFiles.push_back(path);
        } else {
            unreadable.push_back(path);
            mDescriptionIncomplete = true;
            reportUnreadableFile("Unable to load the lab's interface file: ", path);
        }
    };

    jovString listPath;
    if (jovTools::jovFileUtils::locateFile("interface_files.xml", experimentPath + "," + labPath, jovString(),
                                           &listPath)) {
        std::unique_ptr<jovXMLElement> list(jovXMLElement::readFromFile(listPath));
        if (!list) {
            mDescriptionIncomplete = true;
            reportUnreadableFile("Error loading file: ", listPath);
        } else {
            for (jovXMLElement *entry : list->getChildren(jovString("InterfaceFile"))) {
                jovString value = entry->getValue();
                const jovString marker("LAB_NAME/");
                const int at = value.Find(marker);
                // Everything up to and including the marker is dropped, and the rest is taken
                // below the lab's real folder. With lab path "/x/labs/Cell" and experiment
                // "Section_1", "labs/LAB_NAME/EXP_NAME/interface.xml" becomes
                // "/x/labs/Cell/Section_1/interface.xml".
                if (at >= 0)
                    value = value.Sub(at + marker.Length());
                value.Replace(jovString("EXP_NAME"), experiment);
                add(labPath + "/" + value, true);
            }
        }
    }

    // Also reached when a list was found but gave no root. The usual places run from the general
    // to the particular, and the order matters: where a step lets a later root win, the
    // experiment's own file has the last word.
    if (roots.empty()) {
        add(LabHost::get()->getBaseDir() + "/config/interface.xml", false);
        // A lab path without a folder has no module folder to look in.
        const jovString labsFolder = beforeLastSlash(labPath);
        if (!labsFolder.IsEmpty())
            add(labsFolder + "/interface.xml", false);
        add(labPath + "/interface.xml", false);
        add(experimentPath + "/interface.xml", false);
    }
    return roots;
}

// ---------------------------------------------------------------------------
// loading

void ExperimentLoader::splash(const jovString &step)
{
    LabHost::get()->showSplashScreen(step.IsEmpty() ? mSplashText : mSplashText + "\n" + step);
}

// Returns true once the load sequence has run, and false when no experiment is found, the user
// declines the reload or no interface file gives a root. The first two leave the roots of the lab
// loaded before in place; the third comes after they were deleted.
bool ExperimentLoader::loadLabAtPath(jovString labPath, jovString experiment, bool askReload)
{
    LabHost *host = LabHost::get();
    const bool hasWindow = host->hasMainWindow();
    mLabWindowBuilt = false;

    jovString moduleName = lastComponent(labPath);
    if (moduleName.IsEmpty())
        moduleName = host->getCurrentLab();

    // A bare module name is looked up, first among the downloaded modules and then under the base
    // folder: "Cell" becomes base + "/labs/Cell". A path with a slash is used as it stands.
    if (labPath.Find('/') < 0) {
        const jovString downloaded = host->getDownloadedModulePath(moduleName);
        labPath = downloaded.IsEmpty() ? host->getBaseDir() + "/labs/" + moduleName : downloaded;
    }

    if (experiment.IsEmpty()) {
        // Without a named experiment the first "Exp" of exps.xml is taken, and failing that the
        // first of the two section folders that exists.
        std::unique_ptr<jovXMLElement> list(readRoot(labPath + "/exps.xml"));
        if (list) {
            if (jovXMLElement *exp = list->getFirstChild("Exp"))
                experiment = exp->getValue();
        }
        if (experiment.IsEmpty()) {
            for (const char *candidate : {"Section_0", "Section_1"}) {
                if (jovTools::jovFileUtils::fileExists(labPath + "/" + candidate)) {
                    experiment = candidate;
                    break;
                }
            }
        }
    }
    if (experiment.IsEmpty())
        return false;

    const bool warn = jovTools::programkeys::flag("reload.exp.warning") || askReload;
    // The question comes up only for the experiment that is open already, with a window to ask in,
    // and not for the startup lab. In other cases the load goes ahead unasked, even when askReload
    // is set.
    if (warn && moduleName == host->getCurrentLab() && experiment == host->getCurrentExperiment() && hasWindow
        && !(jovTools::programkeys::text("startup.lab") == moduleName)) {
        if (!jovTools::jovPrompt::askYesNoQuestion("Reload?", "Reload experiment?", true))
            return false;
    }

    mSplashText = jovString("Loading Module: ") + moduleName + "/" + experiment;
    splash(jovString());

    // The old trees are deleted before the new ones are read, so from here on nothing may hold a
    // pointer into them.
    clearInterfaceEls();
    mInterfaceEls = createInterfaceElements(labPath, experiment);
    if (mInterfaceEls.empty()) {
        host->hideSplashScreen();
        const jovString text("Unable to load experiment - no interface files found.");
        if (hasWindow)
            jovTools::jovPrompt::alert("Alert", text);
        else
            printLoaderLine(text);
        return false;
    }

    runLoadSequence(moduleName, experiment, labPath, hasWindow);

    if (jovTools::programkeys::text("startup.lab") == moduleName)
        sStartupLoaded = true;
    return true;
}

namespace {

// A place in the sequence where a subsystem's part is expected: when none is
// registered under the name, development mode notes what the lab holds for it.
struct AwaitedPart
{
    // The order the missing part would have had, so that the note is printed at the point where
    // its work would be done.
    int order;
    const char *name;
    bool windowOnly;
    std::function<void(const LabContext &)> noteUnread;
};

// Keeps the pointer and not a copy of the text, so the name has to outlive the list; the calls
// below pass string literals.
std::function<void(const LabContext &)> noteElement(const char *elementName)
{
    return [elementName](const LabContext &lab) { noteUnread(lab.roots, elementName); };
}

const std::vector<AwaitedPart> &awaitedParts()
{
    // Each name has to match the one its part registers under, letter for letter. If "draw tool"
    // differed from the name in installDrawToolParts, the note would be printed although the part
    // runs.
    static const std::vector<AwaitedPart> parts = {
        {laborder::DrawTool, "draw tool", true, noteElement("Font")},
        {laborder::AccessMenus, "access menus", true, noteElement("AccessMenuItem")},
        {laborder::Menus, "menus", true, noteElement("CustomMenu")},
        {laborder::LabImages, "lab images", true,
         [](const LabContext &lab) {
             for (jovXMLElement *root : lab.roots) {
                 // The images stand one level below the root, so the "LabImages" element is passed
                 // on as a list of one root.
                 if (jovXMLElement *images = root->getFirstChild("LabImages"))
                     noteUnread({images}, "Image");
             }
         }},
        {laborder::Sounds, "sounds", true,
         [](const LabContext &lab) {
             if (lab.hasSoundManager)
                 noteUnread(lab.roots, "LabSounds");
         }},
        {laborder::InfoWindows, "info windows", true, noteElement("InfoWindow")},
        {laborder::TransplantDefault, "transplant default", true, noteElement("AllowTransplantLastIndiv")},
        {laborder::DrawScales, "draw scales", true, noteElement("DrawScales")},
        {laborder::Views, "views", true, [](const LabContext &) { noteUnread("the lab's views"); }},
        {laborder::TableFormatters, "table formatters", false,
         [](const LabContext &lab) {
             noteUnread(lab.roots, "OutputLog");
             noteUnread(lab.roots, "DataFormatter");
         }},
    };
    return parts;
}

} // namespace

// A step of the sequence: a part, or the note of a missing one.
struct LabLoadStep
{
    // Within a step, clear runs directly before load; either may be empty.
    int order;
    bool windowOnly;
    std::function<void(LabContext &)> clear;
    std::function<void(LabContext &)> load;
};

void ExperimentLoader::runLoadSequence(const jovString &moduleName, const jovString &experiment,
                                       const jovString &labPath, bool hasWindow)
{
    LabHost *host = LabHost::get();
    // "Lab" and "Module" carry the same name, so a listener may read either key.
    const ListenerEventArgs loadArgs{{"Experiment", experiment}, {"Lab", moduleName}, {"Module", moduleName}};

    // Sent while the host still names the old lab and before its models and scenes are cleared, so
    // listeners can still reach them.
    jovTools::Broadcaster::Broadcast("AboutToLoadExperiment", "ALL_MODELS", loadArgs,
                                     jovTools::BROADCAST_DEFAULT_TARGET);

    splash("Initializing Properties");
    host->initProps();
    jovTools::jovXMLDocument::clearXMLDocuments();

    // The flag goes up only after the broadcast above, whose listeners therefore do not see a load
    // in progress.
    LoadFlag loading;
    host->setCurLab(moduleName);
    host->setCurExp(experiment);
    // Has to be set before the steps run: loadModel takes the lab's folder from the host and not
    // from its arguments.
    host->setCurrentLabPath(labPath);

    LabContext lab;
    lab.module = moduleName;
    lab.moduleFolder = labPath;
    lab.experiment = experiment;
    // Copies the pointers, not the trees, which remain the property of mInterfaceEls.
    lab.roots = mInterfaceEls;
    lab.files = sLoadedInterfaceFiles;
    lab.descriptionIncomplete = mDescriptionIncomplete;
    lab.hasWindow = hasWindow;
    lab.hasSoundManager = host->hasSoundManager();

    std::vector<LabLoadStep> steps;
    for (LabLoadStep &step : builtInSteps())
        steps.push_back(std::move(step));
    for (LabPart &part : LabParts::list())
        steps.push_back({part.order, part.windowOnly, std::move(part.clear), std::move(part.load)});
    // A place in the sequence gets a note only when no part is registered under its name, so a
    // subsystem that registers its part silences the note.
    for (const AwaitedPart &awaited : awaitedParts()) {
        if (!LabParts::has(awaited.name)) {
            auto note = awaited.noteUnread;
            steps.push_back({awaited.order, awaited.windowOnly, {}, [note](LabContext &context) { note(context); }});
        }
    }
    // Stability matters for equal orders: built-in steps come first, then registered parts, then
    // notes, each group in the order it was added. A built-in step at a part's order minus one, as
    // for the menus, puts its splash text up before that part runs.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const LabLoadStep &a, const LabLoadStep &b) { return a.order < b.order; });

    // Each step clears and loads before the next one starts; there is no separate round of
    // clearing. While a step loads, whatever the later steps look after is therefore still as the
    // previous lab left it.
    for (LabLoadStep &step : steps) {
        if (step.windowOnly && !hasWindow)
            continue;
        if (step.clear)
            step.clear(lab);
        if (step.load)
            step.load(lab);
    }
    // Cleared by hand so that the check and the listeners of "ExperimentLoaded" run with the flag
    // down; the destructor covers the case of a step that throws.
    loading.clear();
    noteUnknownActionNames(lab);

    splash("Broadcasting Experiment Loaded");
    jovTools::Broadcaster::Broadcast("ExperimentLoaded", "ALL_MODELS", loadArgs, jovTools::BROADCAST_DEFAULT_TARGET);

    splash("Module Load Finished");
    // Undoes the wait cursor step; it is called without a window too, although that step is then
    // skipped.
    host->showWaitCursor(false);
    host->hideSplashScreen();
    // A step can turn this off by setting noMainPanel in the context.
    mLabWindowBuilt = !lab.noMainPanel;
}

// The runtime's own parts of the sequence; between them run the parts the
// other subsystems register.
std::vector<LabLoadStep> ExperimentLoader::builtInSteps()
{
    // The functions built here run after this method has returned, so they capture host and each
    // by value. They also hold this, so the loader has to outlive the sequence.
    LabHost *host = LabHost::get();
    auto each = [](LabContext &lab, const std::function<void(jovXMLElement *)> &use) {
        for (jovXMLElement *root : lab.roots)
            use(root);
    };
    // The place in this list does not decide when a step runs, except among steps of equal order;
    // the laborder number does.
    return {
        {laborder::Properties, false, {},
         [](LabContext &lab) {
             // The lab's own properties are the lab's, also when a page's
             // action has the lab load: they may name keys pages may not set.
             const jovTools::pageaccess::PageScope labScope(false);
             for (size_t i = 0; i < lab.roots.size(); ++i) {
                 // The index is checked against the file list, so a root without an entry gets an
                 // empty name and its properties are still loaded.
                 const jovString file = i < sLoadedInterfaceFiles.size() ? sLoadedInterfaceFiles[i] : jovString();
                 std::printf("Loading properties from: %s\n", file.toCString());
                 std::fflush(stdout);
                 jovTools::jovProperty::loadProperties(lab.roots[i]->getFirstChild("jovProperties"));
             }
         }},
        {laborder::Scenes, false,
         [this](LabContext &) {
             splash("Loading Scenes");
             Scene::clearScenes();
         },
         [this](LabContext &lab) {
             // The master list is read ahead of the scene files the roots name.
             Scene::loadMasterSceneList(lab.moduleFolder + "/scene_list.xml");
             bool anySceneFile = false;
             for (jovXMLElement *root : lab.roots) {
                 if (loadScenes(root, lab.experimentFolder()))
                     anySceneFile = true;
             }
             // The usual places are tried only when no root's "SceneFiles" gave a scene file that
             // counted.
             if (!anySceneFile)
                 loadScenes(nullptr, lab.experimentFolder());
         }},
        {laborder::ImagesCleared, false, {},
         [](LabContext &) {
             jovTools::Broadcaster announcer(jovTools::BROADCAST_ALL);
             announcer.broadcast("ImagesCleared", "ALL_MODELS");
         }},
        {laborder::Models, false,
         [this](LabContext &lab) {
             splash("Loading Models");
             // The old models go before new ones are read; without a registry there is nothing to
             // delete.
             if (ModelManager *registry = ModelManager::instance())
                 registry->deleteModel("ALL_MODELS");
         },
         [this](LabContext &lab) {
             if (ModelManager *registry = ModelManager::instance()) {
                 // The fallback is for a lab that lists no model file of its
                 // own: one it lists and that was refused is not read again.
                 bool triedFile = false;
                 if (!registry->loadModels(lab.roots, lab.experimentFolder(), &triedFile) && !triedFile)
                     loadModel(lab.module, lab.experiment, lab.roots);
             } else {
                 noteUnread(lab.roots, "Model");
             }
         }},
        {laborder::Statistics, false,
         [this, host](LabContext &lab) {
             splash("Loading Statistics");
             if (StatOwner *owner = host->getStatOwner())
                 owner->clearStats();
         },
         [host, each](LabContext &lab) {
             if (StatOwner *owner = host->getStatOwner())
                 each(lab, [owner](jovXMLElement *root) { owner->loadStats(root); });
             else
                 noteUnread(lab.roots, "Stat");
         }},
        {laborder::WaitCursor, true, {}, [host](LabContext &) { host->showWaitCursor(true); }},
        {laborder::WindowTitle, true, {},
         [](LabContext &lab) {
             jovString title = jovTools::programkeys::text("app.name");
             if (title.IsEmpty()) {
                 for (jovXMLElement *root : lab.roots) {
                     // There is no break, so the last root with a "FrameTitle" wins and an
                     // experiment's file overrides a general one. A title in "app.name" goes
                     // before them all.
                     if (jovXMLElement *frameTitle = root->getFirstChild("FrameTitle"))
                         title = frameTitle->getValue();
                 }
             }
             printLoaderLine(title);
             // Only kept in the context here, for the parts that run later.
             lab.windowTitle = title;
         }},
        {laborder::AccessMenus - 1, true, {}, [this](LabContext &) { splash("Loading Access Menus"); }},
        {laborder::Menus - 1, true, {}, [this](LabContext &) { splash("Loading Menus"); }},
        {laborder::ModelsStopped, false, {},
         [host](LabContext &) {
             if (ModelManager *registry = ModelManager::instance()) {
                 for (const auto &entry : registry->getModelMap())
                     host->stopModel(entry.second);
             }
         }},
        {laborder::Timers, false, {},
         [host, each](LabContext &lab) {
             each(lab, [host](jovXMLElement *root) {
                 // Takes the first "Timer" of each root, in root order, so the settings of a later
                 // file are applied after those of an earlier one.
                 if (jovXMLElement *timer = root->getFirstChild("Timer"))
                     host->configureTimerValues(timer);
             });
         }},
        {laborder::LabImages - 1, true, {}, [this](LabContext &) { splash("Loading Module Images"); }},
        {laborder::Sounds - 1, true, {}, [this](LabContext &) { splash("Loading Sounds"); }},
        {laborder::InfoWindows - 1, true, {},
         [this](LabContext &) { splash("Loading Info Window Configuration"); }},
        {laborder::ComboActions, false, {},
         [this](LabContext &) {
             splash("Loading Combo Actions");
             loadComboActions();
         }},
        {laborder::SharedComboActions, false, {},
         [this, host](LabContext &) {
             splash("Loading DAZ Combo");
             const jovString shared = host->getBaseDir() + "/labs/common/DazCombo.xml";
             // The shared file is optional: a missing one gives null and the step does nothing.
             // The tree is deleted when the step ends.
             std::unique_ptr<jovXMLElement> element(
                 jovTools::jovFileUtils::fileExists(shared) ? jovXMLElement::createFromFile(shared) : nullptr);
             if (element)
                 jovTools::jovComboAction::loadComboActions(element.get(), shared);
         }},
        {laborder::DrawToolTraits - 1, true, {}, [this](LabContext &) { splash("Configuring Draw Tool"); }},
        {laborder::DoSteppersDisabled, true, {}, [](LabContext &) { DoStepper::DisableAllDoSteppers(); }},
        {laborder::Views - 1, true, {}, [this](LabContext &) { splash("Loading Interface Objects"); }},
        {laborder::StatusMessageCleared, true, {},
         [](LabContext &) { ActionManager::PerformAction("action=statusmessage*message=", nullptr, false, ActionOrigin::Program); }},
        {laborder::Queues, false, {},
         [](LabContext &) {
             ActionManager::ClearTimestepActionsInAllQueues();
             ActionManager::RetireInactiveQueues();
         }},
        {laborder::SceneActions, false,
         [](LabContext &lab) {
             // Clears the lists of the experiment being loaded, so that loading it again does not
             // add the same section actions a second time.
             Scene::clearEnterSectionActions(lab.experiment);
             Scene::clearLeaveSectionActions(lab.experiment);
         },
         [this](LabContext &lab) {
             splash("Performing Scene Actions");
             for (jovXMLElement *root : lab.roots) {
                 const bool sceneBased = jovTools::programkeys::flag("scene.based");
                 // Plain actions are gathered first and performed after the root has been gone
                 // through, so the section actions of the same root are registered by then; those
                 // of later roots are not yet. In a scene-based lab plain actions join the
                 // enter-section actions and are not performed here.
                 std::vector<jovString> immediate;
                 for (jovXMLElement *child : root->getAllChildren()) {
                     const jovString name = child->getName();
                     const bool plainAction = name == "jovAction" || name == "Action";
                     if (name == "EnterSectionAction" || (sceneBased && plainAction))
                         Scene::addEnterSectionAction(child->getValue(), lab.experiment);
                     else if (name == "LeaveSectionAction")
                         Scene::addLeaveSectionAction(child->getValue(), lab.experiment);
                     else if (plainAction)
                         immediate.push_back(child->getValue());
                 }
                 for (const jovString &action : immediate)
                     ActionManager::PerformAction(action, nullptr, false, ActionOrigin::Program);
             }
         }},
        {laborder::Steppers, false, {},
         [this](LabContext &) {
             splash("Updating Steppers");
             ActionManager::PerformAction("action=updatedosteppers", nullptr, false, ActionOrigin::Program);
         }},
        {laborder::LoadFinished, false, {}, [](LabContext &) { sLoadInProgress = false; }},
    };
}

void ExperimentLoader::loadComboActions()
{
    // Has to come before the new combo actions are loaded: those of this load then keep age 0,
    // which is how noteUnknownActionNames tells them from older ones.
    jovTools::jovComboAction::ageCombos();
    jovTools::jovComboAction::deleteComboActions(-1);
    for (size_t i = 0; i < mInterfaceEls.size(); ++i) {
        // The file name goes along with each root, so that a message about a combo action or
        // script can say where it was written.
        const jovString file = i < sLoadedInterfaceFiles.size() ? sLoadedInterfaceFiles[i] : jovString();
        jovTools::jovComboAction::loadComboActions(mInterfaceEls[i], file);
        Script::loadScripts(mInterfaceEls[i], file);
    }
}

// Development mode only. Goes over the actions of the description, the combo actions with the
// scripts, and the scenes, and hands each literal name to the action manager, which judges whether
// it is known; no action is performed.
void ExperimentLoader::noteUnknownActionNames(const LabContext &lab) const
{
    ActionManager *manager = ActionManager::instance();
    if (!devMode() || !manager)
        return;
    // An action's name, and the combo action "comboaction" runs, as written
    // (arguments as stored). Combo actions are looked up now that the whole
    // lab has loaded: one defined by a later file or by a script is there.
    auto check = [manager](const Action::ArgumentMap &arguments, const jovString &place) {
        const auto name = arguments.find(jovString("action"));
        if (name == arguments.end() || !isLiteralActionName(name->second))
            return;
        manager->noteUnknownActionName(name->second, place);
        const auto id = arguments.find(jovString("id"));
        // For "comboaction" the name alone says little, so the id is checked as well, unless it is
        // put together at run time.
        if (name->second == "comboaction" && id != arguments.end() && isLiteralComboId(id->second))
            manager->noteUnknownComboId(id->second, place);
    };
    auto checkText = [&check](const jovString &text, const jovString &place) {
        // A text that gives no action is passed over; the action made for the check is deleted
        // right after it.
        std::unique_ptr<Action> action(Action::actionFromUrl(text));
        if (action)
            check(action->argumentMap(), place);
    };
    auto ofFile = [](const jovString &file) { return file.IsEmpty() ? jovString() : jovString(" of ") + file; };

    // The action strings of the description outside its combo actions and
    // scripts: each element whose name ends in "Action" and whose text is an
    // action, placed in the view of the nearest element with a ViewId, or in
    // the menu item it belongs to.
    for (size_t i = 0; i < lab.roots.size(); ++i) {
        const jovString file = i < lab.files.size() ? lab.files[i] : jovString();
        struct Pending
        {
            const jovXMLElement *element;
            jovString place; // ' in view "Grow"', ' in menu item "File > Quit"'; empty: the file's
            jovString menu;  // the name of the menu it stands in
        };
        // A stack of its own takes the place of recursion. Each entry carries the place and the
        // menu found above it, so an element without a view or menu item inherits those of its
        // parent.
        std::vector<Pending> pending{{lab.roots[i], jovString(), jovString()}};
        while (!pending.empty()) {
            // Copied out before pop_back(), which destroys the entry.
            const jovXMLElement *element = pending.back().element;
            jovString place = pending.back().place;
            jovString menu = pending.back().menu;
            pending.pop_back();
            const jovString name = element->getName();
            // The whole subtree is left out, as these actions are checked below from the loaded
            // combo actions and would otherwise be noted twice.
            if (name == "ComboAction" || name == "Script")
                continue;
            if (element->getFirstChild("ViewId")) {
                // Replaces the place inherited from above, so the innermost view or menu item is
                // the one named; a "ViewId" goes before a menu item's name.
                place = jovString(" in view \"") + element->getChildValue("ViewId") + "\"";
            } else if (name == "CustomMenu") {
                menu = element->getChildValue("Name");
            } else if (name == "MenuItem" || name == "WinMenuItem" || name == "MacMenuItem") {
                const jovString item = element->getChildValue("Name");
                place = jovString(" in menu item \"") + (menu.IsEmpty() ? item : menu + " > " + item) + "\"";
            }
            // An action in view "Grow" of file F is placed as ' in view "Grow" of F', and one
            // outside views and menu items as ' in F'.
            if (name.EndsWith("Action"))
                checkText(element->getValue(false), place.IsEmpty() ? (file.IsEmpty() ? jovString() : " in " + file)
                                                                    : place + ofFile(file));
            const std::vector<jovXMLElement *> children = element->getAllChildren();
            // Pushed in reverse, so that the first child is taken first and the notes follow the
            // order of the file.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back({*child, place, menu});
        }
    }

    // The combo actions and scripts this load made (a later load ages them).
    for (const jovTools::jovComboAction *combo : jovTools::jovComboAction::sAllComboActions) {
        // Older combo actions may still be in the list; their lab had its own check.
        if (combo->getAge() != 0)
            continue;
        const jovString place = jovString(combo->isScript() ? " in script \"" : " in combo action \"") + combo->getId()
                                + "\"" + ofFile(combo->getSourceFile());
        // In the order they are written: the last pushed is taken first.
        std::vector<const Action *> actions(combo->getTemplateActions().rbegin(), combo->getTemplateActions().rend());
        while (!actions.empty()) {
            const Action *action = actions.back();
            actions.pop_back();
            check(action->argumentMap(), place);
            // Puts the sub-actions on top of the stack, so they are checked right after their
            // parent and before its next sibling.
            actions.insert(actions.end(), action->getSubActions().rbegin(), action->getSubActions().rend());
        }
    }

    // The actions of the scenes (and scene templates) the lab's scenes files hold.
    for (const auto &entry : Scene::sSceneMap) {
        const Scene *scene = entry.second;
        for (const std::vector<KeptAction> *actions :
             {&scene->getEnterSceneActions(), &scene->getLeaveSceneActions()}) {
            for (const KeptAction &action : *actions)
                checkText(action.text(), scene->getPlace());
        }
    }
}

// ---------------------------------------------------------------------------
// lab resources

bool ExperimentLoader::loadScenes(jovXMLElement *root, const jovString &experimentPath)
{
    // The names are cut from the path alone: "/x/labs/Cell/Section_1" gives lab path
    // "/x/labs/Cell", labs folder "/x/labs", module "Cell" and experiment "Section_1".
    const jovString labPath = beforeLastSlash(experimentPath);
    const jovString labsFolder = beforeLastSlash(labPath);
    const jovString moduleName = labPath.Find('/') < 0 ? jovString() : lastComponent(labPath);
    const jovString experiment = experimentPath.Find('/') < 0 ? jovString() : lastComponent(experimentPath);

    std::vector<jovString> paths;
    // A null root asks for the three usual places. A root without "SceneFiles" gives no path, so
    // the result is false and the caller may fall back to those places.
    if (root) {
        if (jovXMLElement *files = root->getFirstChild("SceneFiles")) {
            for (jovXMLElement *path : files->getChildren(jovString("Path")))
                paths.push_back(path->getValue());
        }
    } else {
        paths = {labsFolder + "/scenes.xml", labPath + "/scenes.xml", experimentPath + "/scenes.xml"};
    }

    bool counted = false;
    for (jovString path : paths) {
        // The names go in before the data tags are filled in, so LAB_NAME may stand inside a tag;
        // one that only a tag's value brings in is left as it is.
        path.Replace(jovString("LAB_NAME"), moduleName);
        path.Replace(jovString("EXP_NAME"), experiment);
        path = jovTools::jovDataHolder::replaceDataTagsWithData(path);
        // Each path is loaded even after one has counted; the result only says whether at least
        // one did.
        if (Scene::loadScenes(path))
            counted = true;
    }
    return counted;
}

// The fallback for a lab that lists no model of its own: registers a single model, read from the
// first model file found. Does nothing without a registry.
void ExperimentLoader::loadModel(const jovString &, const jovString &experiment,
                                 const std::vector<jovXMLElement *> &roots)
{
    ModelManager *registry = ModelManager::instance();
    if (!registry)
        return;
    const jovString labPath = LabHost::get()->getCurrentLabPath();
    const jovString experimentPath = labPath + "/" + experiment;

    auto model = std::make_unique<ZylModel::Model>();
    model->setExpDir(experimentPath);

    jovString named;
    for (jovXMLElement *root : roots) {
        if (jovXMLElement *file = root->getFirstChild("ModelFile"))
            named = labPath + "/" + file->getValue();
    }
    jovString path;
    // Tried in this order, the first that exists is used. A named file that is missing is passed
    // over without a message, and the experiment's model.xml goes before the lab's.
    for (const jovString &candidate : {named, experimentPath + "/model.xml", labPath + "/model.xml"}) {
        if (!candidate.IsEmpty() && jovTools::jovFileUtils::fileExists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.IsEmpty()) {
        // The name is copied out first: after release() the pointer is null, and the order in
        // which a call's arguments are evaluated is not fixed. Without a model file, a model that
        // was not loaded from one is registered, so that the lab still has a model.
        const jovString name = model->getModelName();
        registry->addModel(name, model.release(), true);
        return;
    }

    std::vector<jovString> errors;
    if (model->loadModel(path, &errors)) {
        // The models present are deleted only after the new one has loaded. When the load fails
        // they stay, and the new model is deleted with its pointer.
        registry->deleteModel("ALL_MODELS");
        const jovString name = model->getModelName();
        registry->addModel(name, model.release(), true);
    } else {
        errors.push_back(jovString("Unable to load model at path: ") + path);
    }
    // Called after a successful load too, since loadModel may have left messages in the list.
    ModelManager::alertLoadMessages(path, errors);
}

} // namespace vornik
