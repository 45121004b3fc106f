// Modules and the current lab: starting the shared assets and the start module,
// loading a module, falling back to the copy in the base folder (and refusing
// to remove anything but a module folder of its own), the current-lab data
// holders, and the version suffix of lab names.
#include "AppTestSupport.h"
#include "action/PageFiles.h"

using namespace apptest;
using vornik::VornikApp;

namespace {

// Reads the process-wide data holders, which the fixture clears before and after each test, so no
// value comes from an earlier one.
std::string holder(const char *id)
{
    return str(jovTools::jovDataHolder::getDataHolderValue(id, ""));
}

// Records what the application object asks of the module updater, the lab
// loader and the scenes; the updater answers from a table.
struct ModuleWorld
{
    // One call to the updater, with the two flags in the order the service receives them.
    struct Update
    {
        std::string module;
        bool allowBaseCopy;
        bool removeDownloadedCopy;
    };
    struct Load
    {
        std::string path;
        std::string experiment;
        bool reloadWarning;
    };

    std::vector<Update> updates;
    std::vector<Load> loads;
    std::vector<std::string> scenes;
    int manifestLoads = 0;
    // module -> (path, error) the updater reports; absent modules report the
    // base folder's copy without error.
    std::map<std::string, std::pair<QString, QString>> answers;
    // Set by startWorld() once the folder exists; the updater's standard answer is this path plus
    // the module's name.
    QString baseLabs;
    // What a load answers: whether it built the lab's window.
    bool windowBuilt = true;

    // The hooks hold a pointer to this object, so it must stay where it is while they are
    // installed. Assigning a fresh ModuleWorld to the fixture's member keeps the address, but
    // resetProcessState() drops the hooks, so each new start has to install them again.
    void install()
    {
        vornik::AppServices &services = vornik::appServices();
        services.loadUpdateInfo = [this] {
            ++manifestLoads;
            return true;
        };
        // Calls done before it returns, so a test can check the outcome as soon as loadModule() or
        // initialize() is back. The call is recorded first, whatever the answer.
        services.updateModule = [this](const jovString &module, bool allowCopy, bool removeCopy,
                                       vornik::ModuleUpdateDone done) {
            updates.push_back({str(module), allowCopy, removeCopy});
            auto it = answers.find(str(module));
            if (it == answers.end())
                done(jovString(baseLabs + "/" + module.toQString()), jovString());
            else
                done(jovString(it->second.first), jovString(it->second.second));
        };
        // windowBuilt is read at each load, so a test can change the answer between two loads of
        // the same run.
        services.loadLabAtPath = [this](const jovString &path, const jovString &experiment, bool reload) {
            loads.push_back({str(path), str(experiment), reload});
            return windowBuilt;
        };
        services.goToScene = [this](const jovString &scene) { scenes.push_back(str(scene)); };
    }
};

class AppModules : public AppFixture
{
protected:
    // The base folder's path is known only after start(). The hooks are in place before a test
    // calls initialize() or loadModule(), which are what use them.
    void startWorld(const std::map<std::string, std::string> &properties = {})
    {
        start(properties);
        world.baseLabs = folder->base() + "/labs";
        world.install();
    }

    // Catches standard output only; a test that needs standard error captures that itself. Google
    // Test allows one capture per stream at a time, so calls must not be nested.
    std::string output(const std::function<void()> &action)
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    ModuleWorld world;
};

TEST_F(AppModules, LoadingAnotherModuleUpdatesItThenLoadsAndEntersFirstScene)
{
    startWorld();
    const QString lab = folder->addModule("genetics");
    (*app)->loadModule("genetics", "exp2", "", true);

    ASSERT_EQ(world.updates.size(), 1u);
    EXPECT_EQ(world.updates[0].module, "genetics");
    // A module asked for by the running program gets neither flag, unlike the modules of the
    // start, whose flags follow the properties.
    EXPECT_FALSE(world.updates[0].allowBaseCopy);
    EXPECT_FALSE(world.updates[0].removeDownloadedCopy);
    ASSERT_EQ(world.loads.size(), 1u);
    // The table has no entry for this module, so the updater named the base folder's copy, and
    // that path is what gets loaded.
    EXPECT_EQ(world.loads[0].path, lab.toStdString());
    EXPECT_EQ(world.loads[0].experiment, "exp2");
    EXPECT_TRUE(world.loads[0].reloadWarning);
    // The empty scene argument was turned into this name. "NO_SCENE" would enter none, and another
    // name is passed on as it is.
    EXPECT_EQ(world.scenes, std::vector<std::string>{"FIRST_SCENE_IN_SECTION"});
    EXPECT_EQ(str((*app)->getRequestedScene()), "FIRST_SCENE_IN_SECTION");
    EXPECT_EQ(str((*app)->getModulePath()), lab.toStdString());
}

TEST_F(AppModules, ReloadingTheCurrentModuleSkipsTheUpdater)
{
    startWorld();
    const QString lab = folder->addModule("ecology_2.1");
    (*app)->setCurLab("ecology_2.1");
    (*app)->setCurrentLabPath(jovString(lab));

    (*app)->loadModule("ecology_2.1", "exp1", "NO_SCENE", false);
    // Both the name and the path of the current lab were set above, so the load goes straight to
    // that path without asking the updater.
    EXPECT_TRUE(world.updates.empty());
    ASSERT_EQ(world.loads.size(), 1u);
    EXPECT_EQ(world.loads[0].path, lab.toStdString());
    EXPECT_TRUE(world.scenes.empty());

    (*app)->loadModule("ecology_2.1", "exp1", "scene3");
    EXPECT_EQ(world.scenes, std::vector<std::string>{"scene3"});
    // The second load left out the last argument, and no warning is asked for after it.
    EXPECT_FALSE((*app)->getReloadWarning());
}

TEST_F(AppModules, UpdateErrorIsReportedAndLoadingGoesOn)
{
    startWorld();
    const QString lab = folder->addModule("cells");
    // The error comes with a folder that exists, so it is only reported and the load uses that
    // folder.
    world.answers["cells"] = {lab, "server unreachable"};
    const std::string out = output([&] { (*app)->loadModule("cells", "", "NO_SCENE"); });
    EXPECT_NE(out.find("Module Update Error: server unreachable  Module=cells"), std::string::npos) << out;
    ASSERT_EQ(world.loads.size(), 1u);
    EXPECT_EQ(world.loads[0].path, lab.toStdString());
}

TEST_F(AppModules, MissingModuleFolderTakesTheBaseCopy)
{
    startWorld();
    const QString base = folder->addModule("cells");
    const QString downloaded = QDir::homePath() + "/Vornik/default/labs/cells";
    // No error this time, but a path with no folder behind it: the missing folder alone is what
    // sets off the fallback.
    world.answers["cells"] = {downloaded, ""};
    const std::string out = output([&] { (*app)->loadModule("cells", "e", "NO_SCENE"); });
    EXPECT_NE(out.find("Unable to update module - using fallback."), std::string::npos) << out;
    // The base folder's files are copied, not moved: they are found in both places, and the lab is
    // loaded from the new copy.
    EXPECT_TRUE(QFileInfo(downloaded + "/exps.xml").isFile());
    EXPECT_TRUE(QFileInfo(base + "/exps.xml").isFile());
    ASSERT_EQ(world.loads.size(), 1u);
    EXPECT_EQ(world.loads[0].path, downloaded.toStdString());
}

// A module folder that is missing is said in one alert, which carries the
// updater's error too when it reported one.
TEST_F(AppModules, MissingModuleWithoutBaseCopyIsNotLoaded)
{
    const QString ghost = QDir::homePath() + "/Vornik/default/labs/ghost";
    for (const char *error : {"", "server unreachable"}) {
        SCOPED_TRACE(error);
        app.reset();
        resetProcessState();
        // Empties the records and answers of the pass before, so the checks for no load and no
        // scene count this pass alone.
        world = ModuleWorld();
        startWorld();
        world.answers["ghost"] = {ghost, error};
        const std::string out = output([&] { (*app)->loadModule("ghost", "e", ""); });
        std::string alert = ": Unable to update  module.  No fallback found - aborting module load... Module: "
                            + ghost.toStdString();
        if (*error)
            alert += std::string(" Error: ") + error;
        // The whole output is compared, not searched, so a second alert for the updater's error
        // would fail here. The text starts with the colon that follows an empty title.
        EXPECT_EQ(out, alert + "\n");
        EXPECT_TRUE(world.loads.empty());
        EXPECT_TRUE(world.scenes.empty());
    }
}

TEST_F(AppModules, StartModuleThatCannotLoadIsNamedWithTheErrorOfThePropertiesFile)
{
    struct Case
    {
        const char *what;
        int keepBytes; // of the properties file; -1 keeps it whole
        const char *module;
        const char *xmlError; // expected after the module path; empty: none
    };
    // The sizes fall in the third line of the file, which starts after 25 bytes: 13 for the first
    // line and 12 for the second. Keeping 40 leaves 15 characters of it, two tabs and
    // "<name>startup", hence column 15; keeping 30 leaves two tabs and "<na", hence column 5.
    // Either cut loses the startup.lab value, so the default start module is asked for.
    const Case cases[] = {
        {"start lab missing", -1, "ghost", ""},
        {"properties file cut short", 40, "folivant_startup", ", line 3, column 15: Premature end of document."},
        {"properties file cut inside a tag", 30, "folivant_startup", ", line 3, column 5: Premature end of document."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        resetProcessState();
        // Built by hand instead of through start(), because the properties file has to be cut
        // before the application object is created.
        folder = std::make_unique<BaseFolder>(std::map<std::string, std::string>{{"startup.lab", "ghost"}});
        const QString props = folder->base() + "/labs/jovProps.xml";
        if (c.keepBytes >= 0) {
            QFile file(props);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray whole = file.readAll();
            file.close();
            ASSERT_TRUE(writeFile(props, whole.left(c.keepBytes)));
        }
        // With the shared assets present, the start gets past them and fails at the start module,
        // which is the alert wanted here.
        folder->addModule("sharedassets");
        testing::internal::CaptureStdout();
        app = std::make_unique<AppHandle>(folder->programPath());
        (*app)->initialize();
        const std::string out = testing::internal::GetCapturedStdout();

        std::string expected = "Unable to update  module.  No fallback found - aborting module load... Module: "
                               + (folder->base() + "/labs/" + c.module).toStdString();
        if (*c.xmlError)
            expected += " XML error in " + props.toStdString() + c.xmlError;
        EXPECT_NE(out.find(expected), std::string::npos) << out;
        // A whole properties file must add no XML error to the alert, even though the module is
        // missing just the same.
        if (!*c.xmlError) {
            EXPECT_EQ(out.find("XML error"), std::string::npos) << out;
        }
    }
}

TEST_F(AppModules, FallbackNeverRemovesAnythingButAModuleFolderOfItsOwn)
{
    // The updater reports a module folder that does not exist; the base copy
    // is then installed there, which first removes that folder. Each case
    // names a folder that must not be removed: the module then loads from the
    // base copy itself (or not at all) and everything stays where it was.
    struct Case
    {
        const char *what;
        QString reported; // "@" stands for the base folder
        bool loadsBaseCopy;
    };
    // Cleaned up, the fourth path is the base copy "labs/cells" and the fifth is "labs" itself. As
    // spelled, both pass through a folder that does not exist, so a plain lookup finds nothing
    // there although removing the cleaned path would delete the base copy.
    const Case cases[] = {
        {"empty path", "", false},
        {"relative path", "labs/cells", true},
        {"relative path climbing up", "../cells", true},
        {"the base copy itself, spelled another way", "@/labs/./cells/../missing/../cells", true},
        {"a folder that holds the base copy", "@/labs/gone/..", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        resetProcessState();
        world = ModuleWorld();
        startWorld();
        const QString base = folder->addModule("cells");
        writeFile(folder->base() + "/labs/keep.txt", "keep");
        // Relative paths are resolved against this folder: "labs/cells" would lie inside it and
        // "../cells" beside it. The sentinel shows whether anything here was removed.
        QTemporaryDir cwd;
        writeFile(cwd.path() + "/sentinel.txt", "keep");
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(cwd.path()));

        QString reported = c.reported;
        reported.replace("@", folder->base());
        world.answers["cells"] = {reported, ""};
        output([&] { (*app)->loadModule("cells", "e", "NO_SCENE"); });
        // Goes back before the checks and before the temporary folder is deleted at the end of the
        // pass; the checks use absolute paths and don't depend on it.
        QDir::setCurrent(previous);

        EXPECT_TRUE(QFileInfo(cwd.path() + "/sentinel.txt").isFile());
        EXPECT_TRUE(QFileInfo(base + "/exps.xml").isFile());
        EXPECT_TRUE(QFileInfo(folder->base() + "/labs/keep.txt").isFile());
        EXPECT_TRUE(QFileInfo(folder->base() + "/labs/jovProps.xml").isFile());
        // A relative path must not be installed into either, so no "labs" folder may have appeared
        // in the working folder.
        EXPECT_FALSE(QFileInfo::exists(cwd.path() + "/labs"));
        if (c.loadsBaseCopy) {
            ASSERT_EQ(world.loads.size(), 1u);
            // Cleaned before comparing, since the loaded path may be a different spelling of the
            // base copy.
            EXPECT_EQ(QDir::cleanPath(QString::fromStdString(world.loads[0].path)), base);
        } else {
            EXPECT_TRUE(world.loads.empty());
        }
    }
}

TEST_F(AppModules, SharedAssetsFallbackRefusesAnEmptyModulePath)
{
    startWorld({{"startup.lab", "intro"}});
    folder->addModule("sharedassets");
    folder->addModule("intro");
    QTemporaryDir cwd;
    writeFile(cwd.path() + "/sentinel.txt", "keep");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    // An error together with an empty path, while the base folder does have a copy to fall back
    // on.
    world.answers["sharedassets"] = {"", "manifest unreadable"};
    const std::string out = output([&] { (*app)->initialize(); });
    QDir::setCurrent(previous);

    EXPECT_NE(out.find("Unable to update sharedassets module. Using sharedassets fallback. Error: manifest unreadable"),
              std::string::npos)
        << out;
    // Qt takes an empty folder path as the current folder, so removing the reported path would
    // have cost this file.
    EXPECT_TRUE(QFileInfo(cwd.path() + "/sentinel.txt").isFile());
    EXPECT_TRUE(QFileInfo(folder->base() + "/labs/sharedassets/exps.xml").isFile());
    // The second request shows that the start went on to its own module after the fallback.
    ASSERT_EQ(world.updates.size(), 2u);
    EXPECT_EQ(world.updates[1].module, "intro");
}

TEST_F(AppModules, SharedAssetsErrorWithBaseCopyReplacesTheDownloadedFolder)
{
    startWorld({{"startup.lab", "intro"}});
    folder->addModule("sharedassets");
    folder->addModule("intro");
    const QString downloaded = QDir::homePath() + "/Vornik/default/labs/sharedassets";
    writeFile(downloaded + "/stale.txt", "old");
    // Here the reported folder exists, but the error means its contents can't be kept. For an
    // ordinary module the same situation loads the folder as it is.
    world.answers["sharedassets"] = {downloaded, "checksum mismatch"};
    output([&] { (*app)->initialize(); });
    // The old folder is removed before the base copy goes in; copying over it would have left this
    // file behind.
    EXPECT_FALSE(QFileInfo::exists(downloaded + "/stale.txt"));
    EXPECT_TRUE(QFileInfo(downloaded + "/exps.xml").isFile());
    // The shared assets are only put in place, never loaded as a lab, so the start module is the
    // single load.
    ASSERT_EQ(world.loads.size(), 1u);
    EXPECT_EQ(world.loads[0].path, (folder->base() + "/labs/intro").toStdString());
}

TEST_F(AppModules, SharedAssetsErrorWithoutBaseCopyQuits)
{
    startWorld();
    EventLog log({"AppQuitting"});
    // No shared assets were added to the base folder, so neither the updater nor the fallback can
    // supply them.
    world.answers["sharedassets"] = {"", "offline"};
    const std::string out = output([&] { (*app)->initialize(); });
    EXPECT_NE(out.find("Unable to update sharedassets module. No fallback found.  Quitting. Error: offline"),
              std::string::npos)
        << out;
    EXPECT_TRUE((*app)->isQuitting());
    EXPECT_EQ((*app)->exitCode(), 1);
    // The listener asked for "AppQuitting", but the event reports its id in lower case.
    EXPECT_EQ(log.entries, std::vector<std::string>{"appquitting"});
    // The start stops at the shared assets: the start module is not even asked for.
    EXPECT_EQ(world.updates.size(), 1u);
    EXPECT_TRUE(world.loads.empty());
}

TEST_F(AppModules, StartingTheModulesFollowsTheProperties)
{
    struct Case
    {
        const char *what;
        std::map<std::string, std::string> properties;
        bool copy;
        bool removeCopy;
        const char *startModule;
    };
    // The last case sets both switches: disabling the copy wins over development mode, so the
    // downloaded copies are not removed either, as nothing would replace them.
    const Case cases[] = {
        {"defaults", {}, true, false, "folivant_startup"},
        {"development mode drops the downloaded copies", {{"dev.mode", "true"}, {"startup.lab", "intro"}}, true,
         true, "intro"},
        {"no copies at all",
         {{"dev.mode", "true"}, {"disable.startup.runtime.copy", "true"}, {"startup.lab", "intro"}},
         false,
         false,
         "intro"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        resetProcessState();
        world = ModuleWorld();
        startWorld(c.properties);
        // Only the start module gets a folder. The updater reports no error for the shared assets,
        // and the start goes on without theirs.
        folder->addModule(c.startModule);
        (*app)->initialize();
        // One manifest serves both module requests.
        EXPECT_EQ(world.manifestLoads, 1);
        ASSERT_EQ(world.updates.size(), 2u);
        EXPECT_EQ(world.updates[0].module, "sharedassets");
        EXPECT_EQ(world.updates[1].module, c.startModule);
        for (const auto &update : world.updates) {
            EXPECT_EQ(update.allowBaseCopy, c.copy);
            EXPECT_EQ(update.removeDownloadedCopy, c.removeCopy);
        }
        ASSERT_EQ(world.loads.size(), 1u);
        EXPECT_EQ(world.scenes, std::vector<std::string>{"FIRST_SCENE_IN_SECTION"});
    }
}

// The start ends (exit 1) once its alerts are answered when the start module
// brought up no lab window: the module missing, or a load whose window found
// nothing to show. A module loaded later that fails leaves the program running.
TEST_F(AppModules, AStartWithoutALabWindowEndsWithOne)
{
    struct Case
    {
        const char *what;
        bool moduleThere;
        bool windowBuilt;
        bool ends;
    };
    // The third case leaves windowBuilt true to show that a missing module is enough to end the
    // start, whatever a load would have answered.
    const Case cases[] = {
        {"lab window built", true, true, false},
        {"the window has nothing to show", true, false, true},
        {"start module missing", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        resetProcessState();
        world = ModuleWorld();
        startWorld({{"startup.lab", "intro"}});
        folder->addModule("sharedassets");
        if (c.moduleThere)
            folder->addModule("intro");
        else
            world.answers["intro"] = {QDir::homePath() + "/Vornik/default/labs/intro", ""};
        world.windowBuilt = c.windowBuilt;
        EventLog log({"AppQuitting"});
        // The closing message goes to standard error while the alerts go to standard output, so
        // the two streams are captured separately, one inside the other.
        testing::internal::CaptureStderr();
        output([&] { (*app)->initialize(); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ((*app)->isQuitting(), c.ends);
        EXPECT_EQ((*app)->exitCode(), c.ends ? 1 : 0);
        EXPECT_EQ(log.entries.size(), c.ends ? 1u : 0u) << "an orderly quit";
        EXPECT_EQ(err.find("No lab window could be built from the start lab \"intro\": the program ends.\n")
                      != std::string::npos,
                  c.ends)
            << err;
        // A start that succeeded once changes the rule: from here on neither a missing module nor
        // a load without a window may end the program.
        if (!c.ends) {
            world.answers["ghost"] = {QDir::homePath() + "/Vornik/default/labs/ghost", ""};
            output([&] { (*app)->loadModule("ghost", "e", ""); });
            EXPECT_FALSE((*app)->isQuitting());
            // Nor does the start module loaded again by the running program.
            world.windowBuilt = false;
            output([&] { (*app)->initialize(); });
            EXPECT_FALSE((*app)->isQuitting());
        }
    }
}

TEST_F(AppModules, DefaultUserModeUsesTheBaseFolderOnly)
{
    startWorld({{"default.user", "true"}, {"startup.lab", "intro"}});
    folder->addModule("sharedassets");
    const QString intro = folder->addModule("intro");
    (*app)->initialize();
    // The hooks are installed, so empty records mean that this mode passed over the updater and
    // the manifest, not that they were unavailable.
    EXPECT_TRUE(world.updates.empty());
    EXPECT_EQ(world.manifestLoads, 0);
    ASSERT_EQ(world.loads.size(), 1u);
    EXPECT_EQ(world.loads[0].path, intro.toStdString());
}

// Pages read files in the module folders of the running lab as the program
// knows them (the shared assets and every module loaded since the start, the
// current lab's folder with the shared assets beside it), the shared labs
// folder and the save folder; a data holder names none of them.
TEST_F(AppModules, PagesReadInTheModulesThisStartLoaded)
{
    // In this mode the modules come straight from the base folder, so each expected path is known
    // beforehand.
    startWorld({{"default.user", "true"}, {"startup.lab", "intro"}});
    const QString shared = folder->addModule("sharedassets");
    const QString intro = folder->addModule("intro");
    const QString genetics = folder->addModule("genetics");
    (*app)->initialize();
    const jovString save = VornikApp::getSaveDir();
    const jovString common = jovString(folder->base() + "/labs/common");
    EXPECT_EQ(vornik::appactions::pageReadFolders(),
              (std::vector<jovString>{jovString(shared), jovString(intro), common, save}));
    // The lab loader names the lab it loaded.
    (*app)->setCurrentLabPath(jovString(intro));
    // A false path in the data holder; it must not turn up in the list below.
    jovTools::jovDataHolder::setDataHolderValue("CurrentLabPath", "/elsewhere", "");
    (*app)->loadModule("genetics", "exp1", "NO_SCENE");
    // The modules come first in the order they were loaded, then the current lab's folder with the
    // shared assets beside it, then the fixed folders. The intro and shared folders are listed
    // twice because repeats are kept. The current lab is still intro, since the loader hook
    // doesn't change it.
    EXPECT_EQ(vornik::appactions::pageReadFolders(),
              (std::vector<jovString>{jovString(shared), jovString(intro), jovString(genetics), jovString(intro),
                                      jovString(shared), common, save}));
}

TEST_F(AppModules, WithoutAnUpdaterTheBaseCopiesAreUsed)
{
    start({{"startup.lab", "intro"}});
    folder->addModule("sharedassets");
    const QString intro = folder->addModule("intro");
    std::vector<std::string> loads;
    // The loader is the only hook set; with no updater to ask, the path must come from the base
    // folder.
    vornik::appServices().loadLabAtPath = [&loads](const jovString &path, const jovString &, bool) {
        loads.push_back(str(path));
        return true;
    };
    (*app)->initialize();
    EXPECT_EQ(loads, std::vector<std::string>{intro.toStdString()});
}

TEST_F(AppModules, FallbackToBaseModule)
{
    startWorld({{"startup.lab", "intro"}});
    // The start lab has no folder yet, so the call fails and names the path it looked for.
    std::string out = output([&] { EXPECT_FALSE((*app)->fallbackToBaseModule()); });
    EXPECT_NE(out.find("Startup module not available: " + (folder->base() + "/labs/intro").toStdString()),
              std::string::npos)
        << out;
    folder->addModule("intro");
    // The folder is looked up anew at each call, so the same application object succeeds once it
    // exists, and the module path follows.
    EXPECT_TRUE((*app)->fallbackToBaseModule());
    EXPECT_EQ(str((*app)->getModulePath()), (folder->base() + "/labs/intro").toStdString());
}

TEST_F(AppModules, CurrentLabDataHolders)
{
    start();
    (*app)->setCurrentLabPath("/data/labs/genetics_3.0.1");
    // Each value is kept under a lab name and a module name, and both must change together.
    EXPECT_EQ(holder("CurrentLabPath"), "/data/labs/genetics_3.0.1");
    EXPECT_EQ(holder("CurrentModulePath"), "/data/labs/genetics_3.0.1");
    EXPECT_EQ(holder("CurrentLabsDirPath"), "/data/labs");
    EXPECT_EQ(holder("CurrentModulesDirPath"), "/data/labs");
    EXPECT_EQ(str(vornik::getCurrentLabPath()), "/data/labs/genetics_3.0.1");
    (*app)->setCurrentLabPath("nofolder");
    // A path without a slash has no parent folder, so the holder is emptied instead of keeping
    // "/data/labs" from the call before.
    EXPECT_EQ(holder("CurrentLabsDirPath"), "");

    (*app)->setCurLab("genetics_3.0.1");
    (*app)->setCurLab("ecology");
    EXPECT_EQ(holder("CurrentLab"), "ecology");
    EXPECT_EQ(holder("CurrentModule"), "ecology");
    // Setting the second lab moves the first one, version suffix included, into the holders for
    // the previous lab.
    EXPECT_EQ(holder("PreviousLab"), "genetics_3.0.1");
    EXPECT_EQ(holder("PreviousModule"), "genetics_3.0.1");
    EXPECT_EQ(str(vornik::getCurrentLab()), "ecology");

    (*app)->setCurExp("exp1");
    (*app)->setCurExp("exp2");
    EXPECT_EQ(holder("CurrentExp"), "exp2");
    EXPECT_EQ(holder("CurrentExperiment"), "exp2");
    EXPECT_EQ(holder("PreviousExperiment"), "exp1");
}

TEST_F(AppModules, VersionSuffixOfLabNames)
{
    struct Case
    {
        const char *lab;
        const char *unversioned;
    };
    // A suffix is cut when the last underscore is followed by one to three numbers parted by dots,
    // with a closing dot allowed. So "cell_bio_1.2." loses only "_1.2.", while four numbers, a
    // letter or nothing after the underscore leave the name whole.
    const Case cases[] = {
        {"genetics_2.1", "genetics"},   {"genetics_3.0.1", "genetics"}, {"genetics_3", "genetics"},
        {"genetics_3.", "genetics"}, {"genetics_a", "genetics_a"},   {"genetics", "genetics"},
        {"cell_bio_1.2.", "cell_bio"},  {"lab_1.2.3.4", "lab_1.2.3.4"}, {"lab_", "lab_"},
    };
    start();
    // One application object serves all the cases, because each call overwrites both holders.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lab);
        (*app)->setCurLab(c.lab);
        EXPECT_EQ(holder("CurrentLabUnversioned"), c.unversioned);
        EXPECT_EQ(holder("CurrentModuleUnversioned"), c.unversioned);
    }
}

} // namespace
