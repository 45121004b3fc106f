// Model files and run files: loading and saving a model file, loading and
// saving a run file, and keeping runs in the model under a name. A page reads
// them only where pages read files (inside the running lab's module folders,
// the shared labs folder and the save folder; what the model reads while it
// loads too, each file judged on the file opened), and writes them only where
// pages write files (inside the save folder, never a lab's files, which the
// lab loader reads).
// A model read from where a page writes files is the page's whoever loads it
// (VisibleModel::isFromPage), and so is one a page loads from anywhere but
// the running lab's module folders; a model file of those folders is the
// lab's whoever loads it. A run file carries no rules nor file names. A
// model or run file saved from a page's model, or from one a page's text was
// written into (VisibleModel::holdsPageText), is the page's wherever it is
// saved.
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "action/PageFiles.h"
#include "app/models/ModelCommandSupport.h"
#include "app/models/ModelCommandViews.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/spatial/jovXMLSaver.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"

#include <memory>
#include <vector>

namespace vornik {
namespace modelcommands {

namespace {

jovString labPath()
{
    return VornikApp::app ? VornikApp::app->getCurrentLabPath() : jovString();
}

// A file chosen in a dialog that shows the message and starts in the folder,
// else where the student's files are (the folder of the file chosen last,
// else the save folder); empty when cancelled.
jovString askForFile(const jovString &message, const jovString &filter, bool save,
                     const jovString &folder = jovString())
{
    const jovString path = ModelCommandViews::instance()->askForFile(
        message, jovTools::jovPrompt::fileDialogFolder(folder), filter, save);
    jovTools::jovPrompt::noteChosenFile(path);
    return path;
}

// Whether a page may name the path: one it reads as pages read files, one it
// writes as pages write files. Any other origin may name any path.
bool pathAllowed(Action *action, const jovString &path, bool writes = false)
{
    if (action->getOrigin() != ActionOrigin::Page)
        return true;
    return writes ? appactions::pageMayWrite(action, path) : appactions::pageMayReadFile(action, path);
}

// Whether the model file's model is the page's: a file a page could have
// written, whoever loads it, or one a page loads from outside the running
// lab's module folders. The lab's own model file stays the lab's when a page
// loads it: its rules write where the lab wrote them to.
bool modelFileIsPages(Action *action, const jovString &path)
{
    if (appactions::pageCouldHaveWritten(path))
        return true;
    if (action->getOrigin() != ActionOrigin::Page)
        return false;
    ActionHost *host = ActionManager::host();
    return !host || !appactions::pathInsideFolders(path, host->getRunningModuleFolders());
}

// A model or run file saved from a model that may hold a page's text (a
// page's model, or one a page's text was written into:
// VisibleModel::holdsPageText) is the page's wherever it lands, so that the
// model read back from it is the page's again; saved from the lab's own
// model, it is the lab's.
void noteSavedFile(const jovString &path, const ZylModel::VisibleModel *model)
{
    jovTools::pagefiles::noteMadeFile(path, model->holdsPageText());
}

int loadModelXML(Action *action)
{
    const jovString message = arg(action, "message");
    jovString path = arg(action, "path");
    const jovString lab = labPath();
    if (path.IsEmpty())
        path = askForFile(message, "*.xml", false, lab);
    else if (path.GetChar(0) != '/' && path.Find(':') < 0)
        path = lab + "/" + path;
    ZylModel::VisibleModel *model = modelFor(action);
    if (!model)
        return 1;
    if (path.IsEmpty())
        return 0;
    if (!pathAllowed(action, path))
        return 1;

    auto *engineModel = dynamic_cast<ZylModel::Model *>(model);
    std::unique_ptr<ZylModel::Model> loaded(new ZylModel::Model());
    loaded->setExpDir(engineModel ? engineModel->getExpDir() : lab);
    std::vector<jovString> errors;
    bool read = false;
    {
        // The model file and what it names (a run file, trait files).
        appactions::PageReads reads(action);
        read = loaded->loadModel(path, &errors);
        if (!reads.passed())
            return 1;
    }
    if (!read) {
        for (const jovString &error : errors)
            jovTools::jovPrompt::alert("Error", error);
        return 0;
    }
    loaded->setFromPage(modelFileIsPages(action, path));
    // The new model takes the place of the named one under the same id. The
    // old model is stopped and kept alive by the registry until it releases
    // its deleted models, so nothing that still holds it meets a dangling
    // model.
    VornikApp *app = VornikApp::app;
    ModelManager *registry = ModelManager::instance();
    if (!registry)
        return 0;
    const jovString id = registry->getIdForModel(model);
    if (id.IsEmpty())
        return 0;
    if (app)
        app->stopSimulation(model);
    const bool wasDefault = registry->getDefaultModel() == model;
    registry->addModel(id, loaded.release(), wasDefault);
    ActionManager::PerformAction("action=updatedosteppers", nullptr, false, ActionOrigin::Program);
    return 0;
}

int saveModelXML(Action *action)
{
    const jovString message = arg(action, "message");
    jovString path = arg(action, "path");
    if (path.IsEmpty())
        path = askForFile(message, "*.xml", true);
    ZylModel::VisibleModel *model = modelFor(action);
    if (!model)
        return 1;
    if (path.IsEmpty())
        return 0;
    if (!pathAllowed(action, path, true))
        return 1;
    auto *saver = dynamic_cast<jovTools::jovXMLSaver *>(model);
    std::unique_ptr<jovTools::jovXMLElement> element(saver ? saver->makeXMLRepresentation() : nullptr);
    // A save that failed (a full disk) leaves the old file and says so.
    appactions::PageWrites writes(action);
    if (element && element->writeToFile(path, jovString()) && writes.passed()) {
        noteSavedFile(path, model);
        return 0;
    }
    jovTools::jovPrompt::alert("Error", "The model could not be saved to " + path);
    return 1;
}

int loadSimFile(Action *action)
{
    jovString path = arg(action, "simfile");
    if (path.IsEmpty())
        path = askForFile("Select sim data file", jovString(), false);
    ZylModel::VisibleModel *model = modelFor(action);
    if (!model || path.IsEmpty())
        return 1;
    if (!pathAllowed(action, path))
        return 1;
    std::vector<jovString> errors;
    bool replaced = false;
    bool passed = true;
    {
        appactions::PageReads reads(action);
        replaced = model->loadSimulationData(path, &errors);
        passed = reads.passed();
    }
    // The views let go of what they show of the run (graphs clear their
    // data, trees forget their nodes) only when it was replaced: a file
    // that does not read leaves the run, and what shows it, as it was.
    if (replaced)
        send(action, "SimulationLoaded");
    send(action, "IndividualListChanged");
    const bool loaded = replaced && passed;
    if (loaded) {
        ActionManager::PerformAction("action=updatedosteppers", nullptr, false, ActionOrigin::Program);
        return 0;
    }
    jovTools::jovPrompt::alert("Error", jovString("Error(s) loading model:\n") + jovString(errors));
    return 1;
}

int saveSimFile(Action *action)
{
    const jovString savePath = arg(action, "savepath");
    ZylModel::VisibleModel *model = modelFor(action);
    jovString path;
    if (!savePath.IsEmpty())
        path = labPath().BeforeLast('/', true) + savePath;
    else
        path = askForFile("Specify save file", jovString(), true);
    if (!model || path.IsEmpty())
        return 1;
    if (!pathAllowed(action, path, true))
        return 1;
    ZylModel::VisibleSimulationData *data = model->getVisibleSimulationData();
    appactions::PageWrites writes(action);
    if (data && data->saveSimulationData(path) && writes.passed()) {
        noteSavedFile(path, model);
        return 0;
    }
    // The file saved before, if any, is as it was.
    jovTools::jovPrompt::alert("Error", "The run could not be saved to " + path);
    return 1;
}

// "tomodel": yes when empty, else only "true" in any letter case.
bool toModel(Action *action)
{
    const jovString text = arg(action, "tomodel");
    return text.IsEmpty() || text.ToLower() == "true";
}

int storeSimData(Action *action)
{
    const jovString name = arg(action, "name");
    const bool store = toModel(action);
    ZylModel::VisibleModel *model = modelFor(action);
    if (!model)
        return 1;
    if (!store)
        return 0;
    std::vector<jovString> errors;
    const bool kept = model->storeSimulationData(name, &errors);
    if (!errors.empty())
        jovTools::jovPrompt::alert("Error", jovString("Error(s) storing data:\n") + jovString(errors));
    return kept ? 0 : 1;
}

int restoreSimData(Action *action)
{
    const jovString name = arg(action, "name");
    const bool restore = toModel(action);
    ZylModel::VisibleModel *model = modelFor(action);
    if (!model)
        return 1;
    if (!restore)
        return 0;
    send(action, "SimulationLoaded");
    std::vector<jovString> errors;
    const bool restored = model->loadStoredSimulationData(name, &errors);
    send(action, "IndividualListChanged");
    if (restored)
        ActionManager::PerformAction("action=updatedosteppers", nullptr, false, ActionOrigin::Program);
    if (!errors.empty())
        jovTools::jovPrompt::alert("Error", jovString("Error(s) loading data:\n") + jovString(errors));
    return restored ? 0 : 1;
}

} // namespace

void registerFileCommands()
{
    Commands::add({
        {"loadmodelxml", &loadModelXML},
        {"savemodelxml", &saveModelXML},
        {"loadsimfile", &loadSimFile},
        {"savesimfile", &saveSimFile},
        {"storesimdata", &storeSimData},
        {"restoresimdata", &restoreSimData},
    });
}

} // namespace modelcommands
} // namespace vornik
