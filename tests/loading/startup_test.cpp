// The window program's start-up with the lab loader installed: the
// application object brings up the start module named in labs/jovProps.xml
// (the duckweed pond module under labs/) and enters its first scene.
#include "LoadingTestSupport.h"
#include "app/runtime/AppServices.h"
#include "app/lab/LabLoading.h"
#include "app/runtime/VornikApp.h"
#include "app/runtime/ApplicationCommands.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/files/jovFileUtils.h"

#include <gmock/gmock.h>

#include <QScreen>
#include <QWidget>

#include <algorithm>

using jovTools::jovString;
using loadingtest::dh;
using loadingtest::str;
using testing::ElementsAre;

namespace {

// Checks the whole path from constructing the application to the first scene. Events sent during
// initialize() land in the trace directly, while PondReady stays queued until the queues are
// flushed by hand.
TEST(LabStartup, StartModuleLoadsAndItsFirstSceneIsEntered)
{
    loadingtest::resetLoadingState();
    vornik::appServices() = vornik::AppServices();
    // This is a static value, so whatever an earlier test left in it would otherwise carry over
    // into this start-up.
    jovTools::jovProperty::sPropertyExtension = "UNSET";
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const jovString baseDir(base.path().toUtf8());
    ASSERT_TRUE(jovTools::jovFileUtils::copyDirectory(loadingtest::sourceBaseDir() + "/labs", baseDir + "/labs", true));
    // Only the folder is made and no program file is put in it. The path in argv[0] points here,
    // and the lab path expected below lies in the labs folder beside bin.
    QDir().mkpath(base.path() + "/bin");

    loadingtest::Trace trace;
    // The recorder has to exist before initialize(), since the lab and scene events are sent
    // during that call and would otherwise be missed.
    loadingtest::EventRecorder events(&trace, {"ExperimentLoaded", "SceneEntered", "PondReady", "SceneAnnounced"});
    vornik::installLabLoading();
    // argv points into this array's buffer, so it is declared outside the inner block and outlives
    // the application object.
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
        // PondReady is recorded too, so its absence here shows that it has not been delivered yet.
        EXPECT_THAT(trace, ElementsAre("experimentloaded Experiment=Section_0 Lab=duckweed_pond Module=duckweed_pond",
                                       "sceneannounced scene=Intro", "sceneentered Scene=Intro"));
        // Clearing first leaves only what the flush itself delivers for the next check.
        trace.clear();
        vornik::ActionManager::FlushAllQueues();
        EXPECT_THAT(trace, ElementsAre("pondready section=Section_0"));
    }
    vornik::appServices() = vornik::AppServices();
    loadingtest::resetLoadingState();
}

// Quits are cancelled while this listens: it answers "AboutToQuit" so.
class QuitCanceller : public jovTools::Listener
{
public:
    QuitCanceller() : jovTools::Listener(nullptr) { registerAsListener("AboutToQuit", "ALL_MODELS"); }
    void listen(ListenerEvent, void *) override
    {
        // The answer goes back through a global data holder rather than a return value. The test
        // never clears it, yet expects the second close to succeed.
        jovTools::jovDataHolder::setDataHolderValue("CancelQuitEvent", "true", "");
    }
};

TEST(LabStartup, LoadedLabShowsAUsableTitledWindowWhoseClosingQuits)
{
    loadingtest::resetLoadingState();
    vornik::appServices() = vornik::AppServices();
    jovTools::jovProperty::sPropertyExtension = "UNSET";
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const jovString baseDir(base.path().toUtf8());
    ASSERT_TRUE(jovTools::jovFileUtils::copyDirectory(loadingtest::sourceBaseDir() + "/labs", baseDir + "/labs", true));
    QDir().mkpath(base.path() + "/bin");

    vornik::installLabLoading();
    // Closing the window performs the program's quit command.
    vornik::registerApplicationCommands();
    // The window program has a window; prompts still print instead of waiting.
    const bool hadGui = jovGlobals::gHasGui;
    // Set before the application is constructed, because the main window is checked straight after
    // construction. The old value is put back at the end for later tests.
    jovGlobals::gHasGui = true;
    QByteArray program = (base.path() + "/bin/vornik").toUtf8();
    char *argv[] = {program.data(), nullptr};
    int argc = 1;
    testing::internal::CaptureStdout();
    {
        vornik::VornikApp app(argc, argv);
        QWidget *window = app.getMainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->size(), QSize(1, 1)) << "start-up shows the 1 by 1 rectangle";

        app.initialize();
        const QRect screen = window->screen()->availableGeometry();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "Duckweed Pond");
        // The lower bound shrinks with the screen: 1920 pixels wide gives min(640, 1728) = 640,
        // while 600 wide gives min(640, 540) = 540.
        EXPECT_GE(window->width(), std::min(640, screen.width() * 9 / 10));
        EXPECT_GE(window->height(), std::min(480, screen.height() * 9 / 10));
        // geometry() leaves out the window frame, so this covers the client area only.
        EXPECT_TRUE(screen.contains(window->geometry())) << "the window fits on the screen";

        // Closing the window is the quit command, which a listener may cancel.
        {
            // The block limits the canceller's life to the first close; the second close runs
            // after its destruction and must go through.
            QuitCanceller canceller;
            EXPECT_FALSE(window->close());
            EXPECT_FALSE(app.isQuitting());
            EXPECT_TRUE(window->isVisible());
        }
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(app.isQuitting());
        // Checked while the application object is still alive, so the null instance comes from the
        // quit and not from the application's destruction.
        EXPECT_EQ(vornik::ActionManager::instance(), nullptr) << "the quit command ran";
    }
    // The capture ends only after the application is destroyed, so output from quitting and
    // teardown is swallowed as well.
    testing::internal::GetCapturedStdout();
    jovGlobals::gHasGui = hadGui;
    vornik::appServices() = vornik::AppServices();
    loadingtest::resetLoadingState();
}

} // namespace
