#include "app/lab/ExperimentLoader.h"

#include "VisibleModel.h"
#include "action/ActionManager.h"
#include "action/Script.h"
#include "action/jovComboAction.h"
#include "data/DoStepper.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabServices.h"
#include "app/models/ModelManager.h"
#include "app/lab/Scene.h"
#include "data/StatOwner.h"
#include "Model.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <cstdio>
#include <memory>

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

bool ExperimentLoader::sLoadInProgress = false;
bool ExperimentLoader::sStartupLoaded = false;
std::vector<jovString> ExperimentLoader::sLoadedInterfaceFiles;

namespace {

void printLine(const jovString &text)
{
    std::fputs((text + "\n").toCString(), stdout);
    std::fflush(stdout);
}

bool devMode()
{
    return jovTools::jovProperty::getPropertyValueAsBool("dev.mode");
}

// In development mode, one line naming a part of the lab's description that
// nothing in the program reads yet.
void noteUnread(const std::vector<jovXMLElement *> &roots, const char *elementName)
{
    if (!devMode())
        return;
    for (jovXMLElement *root : roots) {
        if (root && root->getFirstChild(elementName)) {
            printLine(jovString("Lab loading: \"") + elementName + "\" skipped, nothing reads it yet");
            return;
        }
    }
}

void noteUnread(const char *what)
{
    if (devMode())
        printLine(jovString("Lab loading: ") + what + " skipped, nothing builds it yet");
}

// The part after the last "/", or the whole text without one.
jovString lastComponent(const jovString &path)
{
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
    if (path.IsEmpty() || !jovTools::jovFileUtils::fileExists(path))
        return nullptr;
    return jovXMLElement::readFromFile(path);
}

bool startsTrue(const jovString &text)
{
    const char c = text.GetChar(0);
    return c == 'T' || c == 't';
}

// The flag stays set only for the span of the sequence, also when a step throws.
struct LoadFlag
{
    LoadFlag() { ExperimentLoader::sLoadInProgress = true; }
    ~LoadFlag() { clear(); }
    void clear() { ExperimentLoader::sLoadInProgress = false; }
};

} // namespace

ExperimentLoader::ExperimentLoader() : jovTools::Broadcaster(jovTools::BROADCAST_ALL) {}

ExperimentLoader::~ExperimentLoader()
{
    clearInterfaceEls();
}

ZylModel::VisibleModel *ExperimentLoader::getModelForAction(Action *, ZylModel::VisibleModel *model)
{
    return model;
}

void ExperimentLoader::clearInterfaceEls()
{
    std::vector<jovXMLElement *> elements;
    elements.swap(mInterfaceEls);
    for (jovXMLElement *element : elements)
        delete element;
}

// ---------------------------------------------------------------------------
// collecting the interface roots

std::vector<jovXMLElement *> ExperimentLoader::createInterfaceElements(const jovString &labPath,
                                                                       const jovString &experiment)
{
    std::vector<jovXMLElement *> roots;
    sLoadedInterfaceFiles.clear();
    const jovString experimentPath = labPath + "/" + experiment;
    auto add = [&roots](const jovString &path) {
        if (jovXMLElement *root = readRoot(path)) {
            roots.push_back(root);
            sLoadedInterfaceFiles.push_back(path);
        }
    };

    jovString listPath;
    if (jovTools::jovFileUtils::locateFile("interface_files.xml", experimentPath + "," + labPath, jovString(),
                                           &listPath)) {
        std::unique_ptr<jovXMLElement> list(jovXMLElement::readFromFile(listPath));
        if (!list) {
            jovTools::jovPrompt::alert(jovString("Error loading file: ") + listPath, jovString());
        } else {
            for (jovXMLElement *entry : list->getChildren(jovString("InterfaceFile"))) {
                jovString value = entry->getValue();
                const jovString marker("LAB_NAME/");
                const int at = value.Find(marker);
                if (at >= 0)
                    value = value.Sub(at + marker.Length());
                value.Replace(jovString("EXP_NAME"), experiment);
                add(labPath + "/" + value);
            }
        }
    }

    if (roots.empty()) {
        add(LabHost::get()->getBaseDir() + "/config/interface.xml");
        // A lab path without a folder has no module folder to look in.
        const jovString labsFolder = beforeLastSlash(labPath);
        if (!labsFolder.IsEmpty())
            add(labsFolder + "/interface.xml");
        add(labPath + "/interface.xml");
        add(experimentPath + "/interface.xml");
    }
    return roots;
}

// ---------------------------------------------------------------------------
// loading

void ExperimentLoader::splash(const jovString &step)
{
    LabHost::get()->showSplashScreen(step.IsEmpty() ? mSplashText : mSplashText + "\n" + step);
}

bool ExperimentLoader::loadLabAtPath(jovString labPath, jovString experiment, bool askReload)
{
    LabHost *host = LabHost::get();
    LabServices &services = labServices();
    const bool hasWindow = services.hasMainWindow ? services.hasMainWindow() : jovGlobals::gHasGui;

    jovString moduleName = lastComponent(labPath);
    if (moduleName.IsEmpty())
        moduleName = host->getCurrentLab();

    if (labPath.Find('/') < 0) {
        const jovString downloaded = host->getDownloadedModulePath(moduleName);
        labPath = downloaded.IsEmpty() ? host->getBaseDir() + "/labs/" + moduleName : downloaded;
    }

    if (experiment.IsEmpty()) {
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

    const bool warn = jovTools::jovProperty::getPropertyValueAsBool("reload.exp.warning") || askReload;
    if (warn && moduleName == host->getCurrentLab() && experiment == host->getCurrentExperiment() && hasWindow
        && !(jovTools::jovProperty::getPropertyValue("startup.lab") == moduleName)) {
        if (!jovTools::jovPrompt::askYesNoQuestion("Reload?", "Reload experiment?", true))
            return false;
    }

    mSplashText = jovString("Loading Module: ") + moduleName + "/" + experiment;
    splash(jovString());

    clearInterfaceEls();
    mInterfaceEls = createInterfaceElements(labPath, experiment);
    if (mInterfaceEls.empty()) {
        host->hideSplashScreen();
        const jovString text("Unable to load experiment - no interface files found.");
        if (hasWindow)
            jovTools::jovPrompt::alert("Alert", text);
        else
            printLine(text);
        return false;
    }

    runLoadSequence(moduleName, experiment, labPath, hasWindow);

    if (jovTools::jovProperty::getPropertyValue("startup.lab") == moduleName)
        sStartupLoaded = true;
    return true;
}

void ExperimentLoader::runLoadSequence(const jovString &moduleName, const jovString &experiment,
                                       const jovString &labPath, bool hasWindow)
{
    LabHost *host = LabHost::get();
    LabServices &services = labServices();
    const std::vector<jovXMLElement *> &roots = mInterfaceEls;
    const jovString experimentPath = labPath + "/" + experiment;
    const ListenerEventArgs loadArgs{{"Experiment", experiment}, {"Lab", moduleName}, {"Module", moduleName}};

    jovTools::Broadcaster::Broadcast("AboutToLoadExperiment", "ALL_MODELS", loadArgs,
                                     jovTools::BROADCAST_DEFAULT_TARGET);

    splash("Initializing Properties");
    host->initProps();
    jovTools::jovXMLDocument::clearXMLDocuments();

    LoadFlag loading;
    host->setCurLab(moduleName);
    host->setCurExp(experiment);
    host->setCurrentLabPath(labPath);

    for (size_t i = 0; i < roots.size(); ++i) {
        const jovString file = i < sLoadedInterfaceFiles.size() ? sLoadedInterfaceFiles[i] : jovString();
        std::printf("Loading properties from: %s\n", file.toCString());
        std::fflush(stdout);
        jovTools::jovProperty::loadProperties(roots[i]->getFirstChild("jovProperties"));
    }

    splash("Loading Scenes");
    Scene::clearScenes();
    Scene::loadMasterSceneList(labPath + "/scene_list.xml");
    bool anySceneFile = false;
    for (jovXMLElement *root : roots) {
        if (loadScenes(root, experimentPath))
            anySceneFile = true;
    }
    if (!anySceneFile)
        loadScenes(nullptr, experimentPath);

    if (hasWindow && services.showMainWindow)
        services.showMainWindow(false);

    {
        jovTools::Broadcaster announcer(jovTools::BROADCAST_ALL);
        announcer.broadcast("ImagesCleared", "ALL_MODELS");
    }

    splash("Loading Models");
    if (ModelManager *registry = ModelManager::instance()) {
        registry->deleteModel("ALL_MODELS");
        if (!registry->loadModels(roots, experimentPath))
            loadModel(moduleName, experiment, roots);
    } else {
        noteUnread(roots, "Model");
    }

    splash("Loading Statistics");
    if (StatOwner *owner = host->getStatOwner()) {
        owner->clearStats();
        for (jovXMLElement *root : roots)
            owner->loadStats(root);
    } else {
        noteUnread(roots, "Stat");
    }

    if (hasWindow) {
        if (services.resetDrawTool)
            services.resetDrawTool(roots);
        else
            noteUnread(roots, "Font");
        if (services.clearFocusView)
            services.clearFocusView();
        host->showWaitCursor(true);

        jovString title = jovTools::jovProperty::getPropertyValue("app.name");
        if (title.IsEmpty()) {
            for (jovXMLElement *root : roots) {
                if (jovXMLElement *frameTitle = root->getFirstChild("FrameTitle"))
                    title = frameTitle->getValue();
            }
        }
        printLine(title);
        if (services.setWindowTitle)
            services.setWindowTitle(title);

        splash("Loading Access Menus");
        if (services.clearAccessMenus)
            services.clearAccessMenus();
        if (services.addAccessMenu) {
            for (jovXMLElement *root : roots) {
                for (jovXMLElement *item : root->getChildren(jovString("AccessMenuItem"))) {
                    jovXMLElement *text = item->getFirstChild("Text");
                    if (text && !text->getValue().IsEmpty())
                        services.addAccessMenu(text->getValue(), item);
                }
            }
        } else {
            noteUnread(roots, "AccessMenuItem");
        }

        splash("Loading Menus");
        if (services.clearMenus)
            services.clearMenus();
        const bool custom = services.loadCustomMenus && services.loadCustomMenus(roots);
        if (!services.loadCustomMenus)
            noteUnread(roots, "CustomMenu");
        if (!custom && services.initDefaultMenus)
            services.initDefaultMenus();
    }

    if (ModelManager *registry = ModelManager::instance()) {
        for (const auto &entry : registry->getModelMap())
            host->stopModel(entry.second);
    }

    for (jovXMLElement *root : roots) {
        if (jovXMLElement *timer = root->getFirstChild("Timer"))
            host->configureTimerValues(timer);
    }

    if (hasWindow) {
        splash("Loading Module Images");
        for (jovXMLElement *root : roots)
            loadLabImages(root->getFirstChild("LabImages"), experimentPath);
        splash("Loading Sounds");
        loadLabSounds(roots, experimentPath);
        splash("Loading Info Window Configuration");
        if (services.clearInfoWindows)
            services.clearInfoWindows();
        if (services.loadInfoConfigs) {
            for (jovXMLElement *root : roots)
                services.loadInfoConfigs(root->getChildren(jovString("InfoWindow")));
        } else {
            noteUnread(roots, "InfoWindow");
        }
        if (services.setCurrentInfoConfig)
            services.setCurrentInfoConfig("default");
    }

    splash("Loading Combo Actions");
    loadComboActions();

    splash("Loading DAZ Combo");
    {
        const jovString shared = host->getBaseDir() + "/labs/common/DazCombo.xml";
        std::unique_ptr<jovXMLElement> element(
            jovTools::jovFileUtils::fileExists(shared) ? jovXMLElement::createFromFile(shared) : nullptr);
        if (element)
            jovTools::jovComboAction::loadComboActions(element.get());
    }

    if (hasWindow) {
        if (services.loadPageTags)
            services.loadPageTags(labPath, true);
        if (services.clearSelectedLandscape)
            services.clearSelectedLandscape();
        if (services.setAllowTransplantLastIndivDefault) {
            bool allow = false;
            for (jovXMLElement *root : roots) {
                if (jovXMLElement *child = root->getFirstChild("AllowTransplantLastIndiv"))
                    allow = startsTrue(child->getValue());
            }
            services.setAllowTransplantLastIndivDefault(allow);
        } else {
            noteUnread(roots, "AllowTransplantLastIndiv");
        }

        splash("Configuring Draw Tool");
        if (services.clearDrawToolTraitCodes)
            services.clearDrawToolTraitCodes();
        if (services.configureDrawTool) {
            for (jovXMLElement *root : roots)
                services.configureDrawTool(root);
        }
        if (services.clearDefaultDrawScales)
            services.clearDefaultDrawScales();
        if (services.loadDefaultDrawScales) {
            for (jovXMLElement *root : roots)
                services.loadDefaultDrawScales(root->getFirstChild("DrawScales"));
        } else {
            noteUnread(roots, "DrawScales");
        }

        if (services.resetViewRegistry)
            services.resetViewRegistry();
        if (services.deleteFloatingWindows)
            services.deleteFloatingWindows();
        if (services.loadBreedingTemplates) {
            for (jovXMLElement *root : roots)
                services.loadBreedingTemplates(root);
        }
        DoStepper::DisableAllDoSteppers();
        if (services.clearPanelGroups)
            services.clearPanelGroups();
        if (services.clearAudioGraphs)
            services.clearAudioGraphs();
        if (services.clearKeystrokes)
            services.clearKeystrokes();
        if (services.loadKeystrokes) {
            for (jovXMLElement *root : roots)
                services.loadKeystrokes(root);
        }

        splash("Loading Interface Objects");
        if (services.loadInterfaceObjects)
            services.loadInterfaceObjects(roots);
        else
            noteUnread("the lab's views");
        if (services.configureAudibleMenu)
            services.configureAudibleMenu();
        ActionManager::PerformAction("action=statusmessage*message=", nullptr);
    }

    if (services.clearTableFormatters)
        services.clearTableFormatters();
    if (services.loadTableFormatters) {
        for (jovXMLElement *root : roots)
            services.loadTableFormatters(root);
    } else {
        noteUnread(roots, "DataFormatter");
    }

    if (services.clearEventLog)
        services.clearEventLog(jovString());
    ActionManager::ClearTimestepActionsInAllQueues();
    ActionManager::RetireInactiveQueues();

    Scene::clearEnterSectionActions(experiment);
    Scene::clearLeaveSectionActions(experiment);
    splash("Performing Scene Actions");
    for (jovXMLElement *root : roots) {
        const bool sceneBased = jovTools::jovProperty::getPropertyValueAsBool("scene.based");
        std::vector<jovString> immediate;
        for (jovXMLElement *child : root->getAllChildren()) {
            const jovString name = child->getName();
            const bool plainAction = name == "jovAction" || name == "Action";
            if (name == "EnterSectionAction" || (sceneBased && plainAction))
                Scene::addEnterSectionAction(child->getValue(), experiment);
            else if (name == "LeaveSectionAction")
                Scene::addLeaveSectionAction(child->getValue(), experiment);
            else if (plainAction)
                immediate.push_back(child->getValue());
        }
        for (const jovString &action : immediate)
            ActionManager::PerformAction(action, nullptr);
    }

    if (hasWindow && services.showMainWindow)
        services.showMainWindow(true);

    splash("Updating Steppers");
    ActionManager::PerformAction("action=updatedosteppers", nullptr);

    loading.clear();
    if (services.createAccessMenuController)
        services.createAccessMenuController();

    splash("Broadcasting Experiment Loaded");
    jovTools::Broadcaster::Broadcast("ExperimentLoaded", "ALL_MODELS", loadArgs, jovTools::BROADCAST_DEFAULT_TARGET);

    splash("Module Load Finished");
    host->showWaitCursor(false);
    host->hideSplashScreen();
}

void ExperimentLoader::loadComboActions()
{
    jovTools::jovComboAction::ageCombos();
    jovTools::jovComboAction::deleteComboActions(-1);
    for (jovXMLElement *root : mInterfaceEls) {
        jovTools::jovComboAction::loadComboActions(root);
        Script::loadScripts(root);
    }
}

// ---------------------------------------------------------------------------
// lab resources

bool ExperimentLoader::loadScenes(jovXMLElement *root, const jovString &experimentPath)
{
    const jovString labPath = beforeLastSlash(experimentPath);
    const jovString labsFolder = beforeLastSlash(labPath);
    const jovString moduleName = labPath.Find('/') < 0 ? jovString() : lastComponent(labPath);
    const jovString experiment = experimentPath.Find('/') < 0 ? jovString() : lastComponent(experimentPath);

    std::vector<jovString> paths;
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
        path.Replace(jovString("LAB_NAME"), moduleName);
        path.Replace(jovString("EXP_NAME"), experiment);
        path = jovTools::jovDataHolder::replaceDataTagsWithData(path);
        if (Scene::loadScenes(path))
            counted = true;
    }
    return counted;
}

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
    for (const jovString &candidate : {named, experimentPath + "/model.xml", labPath + "/model.xml"}) {
        if (!candidate.IsEmpty() && jovTools::jovFileUtils::fileExists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.IsEmpty()) {
        const jovString name = model->getModelName();
        registry->addModel(name, model.release(), true);
        return;
    }

    std::vector<jovString> errors;
    if (model->loadModel(path, &errors)) {
        registry->deleteModel("ALL_MODELS");
        const jovString name = model->getModelName();
        registry->addModel(name, model.release(), true);
    } else {
        errors.push_back(jovString("Unable to load model at path: ") + path);
    }
    if (!errors.empty())
        jovTools::jovPrompt::alert("Error", jovString("Error(s) loading model:\n") + jovString(errors));
}

void ExperimentLoader::loadLabImages(jovXMLElement *labImages, const jovString &)
{
    if (!labImages)
        return;
    LabServices &services = labServices();
    if (!services.loadLabImage) {
        noteUnread({labImages}, "Image");
        return;
    }
    for (jovXMLElement *image : labImages->getChildren(jovString("Image"))) {
        jovXMLElement *name = image->getFirstChild("Name");
        jovXMLElement *file = image->getFirstChild("File");
        if (!name || !file)
            continue;
        services.loadLabImage(file->getValue(), name->getValue());
    }
}

void ExperimentLoader::loadLabSounds(const std::vector<jovXMLElement *> &roots, const jovString &experimentPath)
{
    LabHost *host = LabHost::get();
    if (!host->hasSoundManager())
        return;
    LabServices &services = labServices();
    if (services.clearSounds)
        services.clearSounds();
    if (services.addSoundDir) {
        services.addSoundDir(host->getBaseDir() + "/labs/common/sounds");
        services.addSoundDir(host->getCurrentLabPath() + "/sounds");
        services.addSoundDir(experimentPath + "/sounds");
    }
    if (services.configureSounds) {
        for (jovXMLElement *root : roots)
            services.configureSounds(root->getFirstChild("LabSounds"));
    } else {
        noteUnread(roots, "LabSounds");
    }
}

} // namespace vornik
