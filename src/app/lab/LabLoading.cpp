/*
 * Wires the runtime's lab loading to the window program. A LabHost subclass forwards to the
 * application object when there is one and otherwise uses the base class's own values.
 * installLabLoading() installs that host, fills the application services with lambdas that call
 * the loader and Scene, and registers three lab parts: output logs, window title and main window.
 * The lambdas look up VornikApp::app when they run, not when they are registered, so registration
 * can come before the application object exists.
 */
#include "app/lab/LabLoading.h"

#include "app/runtime/AppServices.h"
#include "app/lab/ExperimentLoader.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabParts.h"
#include "app/lab/Scene.h"
#include "app/runtime/VornikApp.h"
#include "data/TableDataFormatter.h"
#include "jovTools/base/jovContentProblem.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/xml/jovXMLElement.h"

namespace vornik {

namespace {

using jovTools::jovString;

// The lab host of the window program: the one application object. Without it
// (before it is built, after it is gone) the default host answers.
class AppLabHost : public LabHost
{
public:
    jovString getCurrentLab() const override { return app() ? app()->getCurrentLab() : LabHost::getCurrentLab(); }
    jovString getCurrentExperiment() const override
    {
        return app() ? app()->getCurrentExperiment() : LabHost::getCurrentExperiment();
    }
    jovString getCurrentLabPath() const override
    {
        return app() ? app()->getCurrentLabPath() : LabHost::getCurrentLabPath();
    }
    void setCurLab(const jovString &lab) override
    {
        // The base copy is written as well, so the getters, which fall back to it without an
        // application object, still answer with the last value set. The other two setters do the
        // same.
        LabHost::setCurLab(lab);
        if (app())
            app()->setCurLab(lab);
    }
    void setCurExp(const jovString &experiment) override
    {
        LabHost::setCurExp(experiment);
        if (app())
            app()->setCurExp(experiment);
    }
    void setCurrentLabPath(const jovString &path) override
    {
        LabHost::setCurrentLabPath(path);
        if (app())
            app()->setCurrentLabPath(path);
    }
    jovString getBaseDir() const override { return app() ? VornikApp::getBaseDir() : LabHost::getBaseDir(); }
    jovString getDownloadedModulePath(const jovString &module) const override
    {
        jovString path;
        // When the service is installed it decides alone: it fills path and its result says
        // whether the path counts. The folder check below is only the fallback.
        if (appServices().labAvailableLocally)
            return appServices().labAvailableLocally(module, true, &path, nullptr) ? path : jovString();
        path = VornikApp::getDownloadModuleDir(false) + "/" + module;
        // With an empty module name the path would be the download folder itself plus a slash,
        // which may well exist, so the name is tested before the folder.
        return !module.IsEmpty() && jovTools::jovFileUtils::isDir(path) ? path : jovString();
    }
    void initProps() override
    {
        if (app())
            app()->initProps();
    }
    void showSplashScreen(const jovString &text) override
    {
        if (app())
            app()->showSplashScreen(text);
    }
    void hideSplashScreen() override
    {
        if (app())
            app()->hideSplashScreen();
    }
    void showWaitCursor(bool wait) override
    {
        if (app())
            VornikApp::showWaitCursor(wait);
    }
    StatOwner *getStatOwner() override { return app(); }
    void stopModel(ZylModel::VisibleModel *model) override
    {
        if (app()) {
            app()->stopSimulation(model);
            app()->setPauseStep(model, -1);
        }
    }
    void configureTimerValues(jovTools::jovXMLElement *timer) override
    {
        if (app())
            app()->configureTimerValues(timer);
    }
    // Needs both the application object and its sound manager, so a true answer means
    // getSoundManager() is not null at that moment.
    bool hasSoundManager() override { return app() && app()->getSoundManager(); }
    jovTools::jovSoundManager *getSoundManager() override { return app() ? app()->getSoundManager() : nullptr; }

private:
    static VornikApp *app() { return VornikApp::app; }
};

// The lab's output logs: those of the previous lab go, each root's
// "OutputLog" and "DataFormatter" elements make the new ones. A log that has
// data sources but no model to take its rows from is named, with its file.
void loadOutputLogs(LabContext &lab)
{
    // Index i also picks the file name, so a null root is skipped in place rather than removed
    // from the list.
    for (size_t i = 0; i < lab.roots.size(); ++i) {
        jovTools::jovXMLElement *root = lab.roots[i];
        if (!root)
            continue;
        const std::vector<TableDataFormatter *> logs = TableDataFormatter::loadTableDataFormatters(root);
        // Made in the order of the elements: the output logs, then the data formatters.
        std::vector<jovTools::jovXMLElement *> elements = root->getChildren("OutputLog");
        for (jovTools::jovXMLElement *element : root->getChildren("DataFormatter"))
            elements.push_back(element);
        const jovString file = i < lab.files.size() ? lab.files[i] : jovString();
        // Log k is taken to come from element k, which holds only while the loader makes one log
        // per element in this order. Both bounds are checked, so a difference in length cannot run
        // past either list.
        for (size_t k = 0; k < logs.size() && k < elements.size(); ++k) {
            // Only a log with a "DataSources" element and no model is reported; one without data
            // sources needs no model for its rows.
            if (logs[k]->getModel() || !elements[k]->getFirstChild("DataSources"))
                continue;
            const jovString model = ModelUser::modelIdOf(elements[k]);
            // For file "a.xml" and model id "m1" the text after the place reads: of a.xml: no
            // model "m1" to take its rows from. Without a model id it says that the lab has no
            // model.
            jovTools::reportContentProblem(
                jovTools::contentPlace(elements[k]->getName().toCString(), elements[k]->getChildValue("Id"))
                + (file.IsEmpty() ? jovString() : jovString(" of ") + file) + ": "
                + (model.IsEmpty() ? jovString("the lab has no model") : jovString("no model \"") + model + "\"")
                + " to take its rows from");
        }
    }
}

} // namespace

void installLabLoading()
{
    // Static because install() keeps only the pointer; the host has to outlive this call.
    static AppLabHost host;
    LabHost::install(&host);
    AppServices &services = appServices();
    services.loadLabAtPath = [](const jovString &modulePath, const jovString &experiment, bool reloadWarning) {
        ExperimentLoader loader;
        loader.loadLabAtPath(modulePath, experiment, reloadWarning);
        // The loader lives only for this call, so its result is read before it goes; the caller
        // learns whether the lab window was built.
        return loader.labWindowBuilt();
    };
    services.goToScene = [](const jovString &scene) { Scene::goToScene(scene); };
    services.startupModuleLoaded = [] { return ExperimentLoader::sStartupLoaded; };
    // Clearing ignores the context, since the logs belong to the process and not to the lab being
    // loaded.
    LabParts::add({laborder::TableFormatters, "table formatters", false,
                   [](LabContext &) { TableDataFormatter::clearTableDataFormatters(); }, &loadOutputLogs});

    // The application object's main window stands in for the lab window
    // shell: a loaded lab shows it at a usable size under the lab's title.
    LabParts::add({laborder::WindowTitleShown, "window title", true, {}, [](LabContext &lab) {
                       if (VornikApp::app)
                           VornikApp::app->setMainWindowTitle(lab.windowTitle);
                   }});
    LabParts::add({laborder::MainWindowShown, "main window shown", true, {}, [](LabContext &) {
                       if (VornikApp::app)
                           VornikApp::app->showLabWindow();
                   }});
}

} // namespace vornik
