// The window program's start-up with the lab loader installed: the
// application object brings up the start module named in labs/jovProps.xml
// (the duckweed pond module under labs/) and enters its first scene.
#include "LoadingTestSupport.h"
#include "app/runtime/AppServices.h"
#include "app/lab/LabLoading.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/files/jovFileUtils.h"

#include <gmock/gmock.h>

using jovTools::jovString;
using loadingtest::dh;
using loadingtest::str;
using testing::ElementsAre;

namespace {

TEST(LabStartup, StartModuleLoadsAndItsFirstSceneIsEntered)
{
    loadingtest::resetLoadingState();
    vornik::appServices() = vornik::AppServices();
    jovTools::jovProperty::sPropertyExtension = "UNSET";
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const jovString baseDir(base.path().toUtf8());
    ASSERT_TRUE(jovTools::jovFileUtils::copyDirectory(loadingtest::sourceBaseDir() + "/labs", baseDir + "/labs", true));
    QDir().mkpath(base.path() + "/bin");

    loadingtest::Trace trace;
    loadingtest::EventRecorder events(&trace, {"ExperimentLoaded", "SceneEntered", "PondReady", "SceneAnnounced"});
    vornik::installLabLoading();
    QByteArray program = (base.path() + "/bin/vornik").toUtf8();
    char *argv[] = {program.data(), nullptr};
    int argc = 1;
    testing::internal::CaptureStdout();
    {
        vornik::VornikApp app(argc, argv);
        app.initialize();
        testing::internal::GetCapturedStdout();

        EXPECT_TRUE(vornik::ExperimentLoader::sStartupLoaded);
        EXPECT_EQ(str(app.getCurrentLab()), "duckweed_pond");
        EXPECT_EQ(str(app.getCurrentExperiment()), "Section_0");
        EXPECT_EQ(app.getCurrentLabPath(), baseDir + "/labs/duckweed_pond");
        EXPECT_EQ(str(dh("CurrentLab", "")), "duckweed_pond");
        EXPECT_EQ(str(dh("CurrentScene")), "Intro");
        EXPECT_EQ(str(dh("NextScene")), "Sprouting");
        ASSERT_NE(app.getModel("pond"), nullptr);
        EXPECT_EQ(app.getIdealStepInterval(), 50);
        EXPECT_THAT(trace, ElementsAre("experimentloaded Experiment=Section_0 Lab=duckweed_pond Module=duckweed_pond",
                                       "sceneannounced scene=Intro", "sceneentered Scene=Intro"));
        trace.clear();
        vornik::ActionManager::FlushAllQueues();
        EXPECT_THAT(trace, ElementsAre("pondready section=Section_0"));
    }
    vornik::appServices() = vornik::AppServices();
    loadingtest::resetLoadingState();
}

} // namespace
