#pragma once
// Shared pieces of the lab-loading tests: an application stand-in that is the
// lab host, the model registry, the statistic owner and the action host at
// once (as the application object is), recorders for events and actions, and
// helpers that write small modules into a temporary folder.

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ActionPerformer.h"
#include "action/jovComboAction.h"
#include "app/lab/ExperimentLoader.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabParts.h"
#include "app/lab/SceneServices.h"
#include "app/models/ModelManager.h"
#include "app/lab/Scene.h"
#include "data/StatOwner.h"
#include "jovTools/events/Actor.h"
#include "jovTools/events/ActorConfig.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/VisibleModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace loadingtest {

using jovTools::jovString;

// One ordered record of everything the tests watch.
using Trace = std::vector<std::string>;

inline std::string str(const jovString &text)
{
    return std::string(text.toCString());
}

// The application object as lab loading sees it.
class TestApp : public vornik::LabHost,
                public vornik::ModelManager,
                public vornik::StatOwner,
                public vornik::ActionHost
{
public:
    // A null trace is allowed: note() then drops its lines.
    explicit TestApp(Trace *trace) : mTrace(trace) {}

    // lab host
    jovString getBaseDir() const override { return baseDir; }
    // The qualified name reaches the value kept in the LabHost base. Without it the method would
    // call itself endlessly.
    jovString getCurrentLabPath() const override { return vornik::LabHost::getCurrentLabPath(); }
    jovString getDownloadedModulePath(const jovString &module) const override
    {
        auto it = downloaded.find(str(module));
        // A module that is not in the map gives an empty path.
        return it == downloaded.end() ? jovString() : it->second;
    }
    void setCurLab(const jovString &lab) override
    {
        // The base and the holder are updated before the line is recorded. The line ends in "
        // held" if a load is in progress, so the trace shows whether the lab changed during or
        // outside loading.
        vornik::LabHost::setCurLab(lab);
        jovTools::programkeys::setHolder("CurrentLab", lab);
        note(std::string("setCurLab ") + str(lab) + (vornik::ExperimentLoader::sLoadInProgress ? " held" : ""));
    }
    void setCurExp(const jovString &experiment) override
    {
        vornik::LabHost::setCurExp(experiment);
        jovTools::programkeys::setHolder("CurrentExperiment", experiment);
    }
    void setCurrentLabPath(const jovString &path) override
    {
        vornik::LabHost::setCurrentLabPath(path);
        jovTools::programkeys::setHolder("CurrentLabPath", path);
    }
    void initProps() override
    {
        jovTools::jovXMLDocument document;
        // If the file can't be loaded its properties are skipped without a message, but the
        // overrides still apply. They come last so that they win over values from the file.
        if (document.loadDocument(baseDir + "/labs/jovProps.xml", true, jovString()))
            jovTools::jovProperty::loadProperties(document.getFirstNonCommentElement());
        for (const auto &entry : propertyOverrides)
            jovTools::jovProperty::setPropertyValue(entry.first.c_str(), entry.second.c_str());
        note("initProps");
    }
    // Splash texts go to a list of their own and not into the trace, so they don't disturb
    // comparisons of the order. Only hiding the splash screen is traced.
    void showSplashScreen(const jovString &text) override { splash.push_back(str(text)); }
    void hideSplashScreen() override { note("hideSplash"); }
    void showWaitCursor(bool wait) override { note(wait ? "waitCursor on" : "waitCursor off"); }
    vornik::StatOwner *getStatOwner() override { return this; }
    void stopModel(ZylModel::VisibleModel *model) override { note("stopModel " + str(model->getModelName())); }
    void configureTimerValues(jovTools::jovXMLElement *timer) override
    {
        note("timer " + str(timer->getChildValue("IdealStepInterval")));
    }
    bool hasSoundManager() override { return soundManager; }

    // action host
    ZylModel::VisibleModel *getModel(const jovString &id) override { return vornik::ModelManager::getModel(id); }
    void resetTimeout() override {}
    void stopSimulation(ZylModel::VisibleModel *) override {}
    bool inDevMode() const override { return jovTools::jovProperty::getPropertyValueAsBool("dev.mode"); }
    jovString getSaveDir() const override { return baseDir; }
    jovString getTempDir() const override { return baseDir; }
    void recordAction(vornik::Action *) override {}
    // Reads the same flag that adds " held" in setCurLab(), so both agree on whether a load is
    // running.
    bool isLabLoading() const override { return vornik::ExperimentLoader::sLoadInProgress; }
    bool hasMainWindow() const override { return window; }
    bool window = false;

    void note(const std::string &line)
    {
        if (mTrace)
            mTrace->push_back(line);
    }

    // Paths are built by appending "/labs/...", so this is given without a trailing slash.
    jovString baseDir;
    std::map<std::string, jovString> downloaded;
    std::map<std::string, std::string> propertyOverrides;
    std::vector<std::string> splash;
    bool soundManager = false;

private:
    Trace *mTrace;
};

// Records events as "name" or "name key=value ...".
class EventRecorder : public jovTools::Listener
{
public:
    // Unlike in TestApp the trace must not be null, since listen() writes to it without a check.
    EventRecorder(Trace *trace, std::initializer_list<const char *> names) : mTrace(trace)
    {
        for (const char *name : names)
            registerAsListener(name, "ALL_MODELS");
    }
    void listen(ListenerEvent event, void *) override
    {
        std::string line = str(event.getEventId());
        for (const auto &entry : event.getArgs()) {
            // These two arguments are left out of the line: the id already starts it. An event "x"
            // with a=1 and b=2 is recorded as "x a=1 b=2".
            if (entry.first == "eventid" || entry.first == "action")
                continue;
            line += " " + str(entry.first) + "=" + str(entry.second);
        }
        mTrace->push_back(line);
        // Runs after the line is recorded, so anything the callback adds to the trace follows its
        // event.
        if (onEvent)
            onEvent(event);
    }
    std::function<void(const ListenerEvent &)> onEvent;

private:
    Trace *mTrace;
};

// An actor that records the settings each scene gives it.
class RecordingActor : public vornik::Actor
{
public:
    RecordingActor(const char *id, Trace *trace) : mTrace(trace) { registerActor(id); }
    void configureForScene(jovTools::ActorConfig *config, jovString sceneId) override
    {
        // Copies the settings, so a test can look at them after the call whatever becomes of the
        // config object. The pointer must not be null.
        last = *config;
        lastScene = sceneId;
        ++calls;
        if (mTrace)
            mTrace->push_back("configure " + str(getActorId()));
    }
    jovTools::ActorConfig last;
    jovString lastScene;
    // Counts even without a trace. With 0 calls, last and lastScene still have their initial
    // values.
    int calls = 0;

private:
    Trace *mTrace;
};

// Writes a text file, creating its folder.
inline void writeFile(const QString &path, const std::string &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure leaves only this function. The calling test is marked as failed but goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // The file is not opened in text mode, so line ends are written exactly as given.
    file.write(text.data(), qint64(text.size()));
}

inline jovString dh(const char *id, const char *group = "scene")
{
    return jovTools::jovDataHolder::getDataHolderValue(id, group);
}

// The base folder of the repository, which holds "labs/jovProps.xml".
inline jovString sourceBaseDir()
{
    // The macro comes from the build and must be defined for every source file that includes this
    // header, because the inline body is compiled in each.
    return jovString(VORNIK_SOURCE_DIR);
}

// Resets every process-wide piece that loading and scenes touch.
inline void resetLoadingState()
{
    // The labs' model files need the engine's rule tables, as in the program.
    ZylModel::registerEngine();
    vornik::Scene::clearScenes();
    // These static maps and the loader flags below would otherwise carry sections and loading
    // state from one test into the next.
    vornik::Scene::sSectionSceneInfoVects.clear();
    vornik::Scene::sEnterSectionActionsMap.clear();
    vornik::Scene::sLeaveSectionActionsMap.clear();
    vornik::ExperimentLoader::sLoadInProgress = false;
    vornik::ExperimentLoader::sStartupLoaded = false;
    vornik::ExperimentLoader::sLoadedInterfaceFiles.clear();
    jovTools::jovComboAction::deleteComboActions(0);
    vornik::LabParts::clear();
    vornik::sceneServices() = vornik::SceneServices();
    // A host is often a local object of a test, so a pointer left here could refer to one that is
    // already destroyed.
    vornik::LabHost::install(nullptr);
    jovTools::jovDataHolder::clearAllDataHolders();
    jovGlobals::gHasGui = false;
}

} // namespace loadingtest
