#pragma once
// The repository's demo lab run by the real application object: its labs
// folder copied into a base folder (which a test may change first), the parts
// the program's entry installs for the lab window, and the program started on
// it. Afterwards everything installed and touched is taken away again. With
// the event loop turned until a condition holds, and the model's timestep
// read once its steps are delivered.

#include "LabWindowTestSupport.h"
#include "TestSupport.h"

#include "action/ActionManager.h"
#include "action/jovComboAction.h"
#include "app/lab/DrawToolParts.h"
#include "app/lab/ExperimentLoader.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabLoading.h"
#include "app/lab/Scene.h"
#include "app/models/ModelCommands.h"
#include "app/models/ModelState.h"
#include "app/runtime/ApplicationCommands.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "app/runtime/VornikApp.h"
#include "data/DataCommands.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "model/core/EngineRegistration.h"
#include "model/core/VisibleModel.h"
#include "ui/graph/LabGraphConnection.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/landscape/LabDrawToolConnection.h"
#include "ui/landscape/LandscapeConnection.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace labwindowtest {

using testsupport::pumpUntil;

// The model's timestep once every step handed to a worker has been delivered
// on the main thread; -1 while one is still out (the worker writes the
// timestep as it steps, so it is not read meanwhile).
inline int deliveredTimestep(vornik::VornikApp &app, ZylModel::VisibleModel *model)
{
    if (app.getModelState(model) != vornik::ModelState::Idle || model->isProcessingStep())
        return -1;
    return model->getGlobalTimestep();
}

class DemoLabRun
{
public:
    // `prepare` may change the copied labs folder before the program starts;
    // `install` installs more parts after those of the lab window. The
    // actions the load held (its load actions among them) have run once the
    // program has started, unless `runHeld` is false: then the clock's
    // first tick runs them.
    explicit DemoLabRun(const std::function<void(const QString &labs)> &prepare = {},
                        const std::function<void()> &install = {}, bool runHeld = true)
    {
        ZylModel::registerEngine();
        vornik::LabParts::clear();
        vornik::Scene::clearScenes();
        vornik::ExperimentLoader::sStartupLoaded = false;
        jovTools::jovDataHolder::clearAllDataHolders();
        vornik::appServices() = vornik::AppServices();
        jovTools::jovProperty::sPropertyExtension = "UNSET";
        EXPECT_TRUE(base.isValid());
        baseDir = jovString(base.path().toUtf8());
        EXPECT_TRUE(jovTools::jovFileUtils::copyDirectory(jovString(VORNIK_SOURCE_DIR) + "/labs", baseDir + "/labs",
                                                          true));
        QDir().mkpath(base.path() + "/bin");
        if (prepare)
            prepare(base.path() + "/labs");

        // As the program's entry installs the parts.
        vornik::registerApplicationCommands();
        vornik::registerModelCommands();
        vornik::registerDataCommands();
        vornik::installLabLoading();
        vornik::installViewToolkit();
        vornik::installDrawToolParts();
        vornik::installLabDrawTool();
        vornik::installLandscapeView();
        vornik::installInfoWindows();
        vornik::installLabGraphs();
        jovTools::jovGraphicsTool::setLabPathFunction([] { return vornik::LabHost::get()->getCurrentLabPath(); });
        mScope = std::make_unique<LabWindowScope>();
        if (install)
            install();
        mHadGui = jovGlobals::gHasGui;
        jovGlobals::gHasGui = true;

        mProgram = (base.path() + "/bin/vornik").toUtf8();
        mArgv[0] = mProgram.data();
        testing::internal::CaptureStdout();
        app = std::make_unique<vornik::VornikApp>(mArgc, mArgv);
        app->initialize();
        if (runHeld)
            vornik::ActionManager::FlushAllQueues();
        startOutput = testing::internal::GetCapturedStdout();
    }

    ~DemoLabRun()
    {
        app.reset();
        jovGlobals::gHasGui = mHadGui;
        mScope.reset();
        vornik::InfoWindow::deleteAllInfoWindows();
        vornik::uninstallInfoWindows();
        vornik::uninstallLabGraphs();
        vornik::uninstallLandscapeView();
        vornik::setLabDrawingToolSource({});
        jovTools::jovMouse::setPositionSource(nullptr);
        jovTools::jovGraphicsTool::setLabPathFunction(nullptr);
        vornik::Scene::clearScenes();
        jovTools::jovComboAction::deleteComboActions(0);
        jovTools::jovDataHolder::clearAllDataHolders();
        vornik::ExperimentLoader::sStartupLoaded = false;
    }

    DemoLabRun(const DemoLabRun &) = delete;
    DemoLabRun &operator=(const DemoLabRun &) = delete;

    QTemporaryDir base;
    jovString baseDir;
    std::unique_ptr<vornik::VornikApp> app;
    // What the program wrote on standard output while it started.
    std::string startOutput;

private:
    std::unique_ptr<LabWindowScope> mScope;
    bool mHadGui = false;
    QByteArray mProgram;
    char *mArgv[2] = {nullptr, nullptr};
    int mArgc = 1;
};

} // namespace labwindowtest
