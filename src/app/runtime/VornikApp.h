#pragma once
// The application object of the window program: one per process, built by the
// launcher and reached everywhere through VornikApp::app. Its constructor
// carries out the whole start-up (single-instance guard, base folder,
// properties, per-user folders, settings, proxy, certificates, splash screen,
// action manager, update check, timers, main window); initialize() then brings
// the shared assets and the start module up to date and loads the start module.
// It also runs the 1 ms step clock that hands model steps to the global thread
// pool, carries the run control of the models, records the current lab and
// answers the folder questions of the rest of the program.
//
// The toolkit's application object (VornikGuiApp) is made by the constructor
// when the process has none yet; exec() runs its event loop.

#include "app/models/ModelManager.h"
#include "data/StatOwner.h"
#include "jovTools/events/Listener.h"
#include "jovTools/text/jovString.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QApplication;
class QSplashScreen;
class QWidget;

namespace jovTools {
class jovDataHolder;
class jovSoundManager;
class jovStopwatch;
class jovTimer;
class jovXMLElement;
} // namespace jovTools

namespace vornik {

class Action;
class ActionHost;
class AppUpdater;
class SingleInstanceGuard;
struct SimulationInfo;

class VornikApp : public QObject, public ModelManager, public StatOwner, public jovTools::Listener
{
    Q_OBJECT
public:
    VornikApp(int &argc, char **argv);
    ~VornikApp() override;

    VornikApp(const VornikApp &) = delete;
    VornikApp &operator=(const VornikApp &) = delete;

    // The one application object; null before it is built and after it is gone.
    static VornikApp *app;
    // True once the base start-up has come as far as its splash screen; the
    // launcher runs the event loop only then.
    static bool sAppShouldRun;

    // The toolkit's event loop; its exit code.
    static int exec();

    // ---- start-up and directories ----
    bool initBaseApp(int argc, char **argv);
    // Whether another instance of the program is running. The first call takes
    // the guard, which this object then holds for its whole life.
    bool instanceRunning();
    bool initBaseDirectory(jovTools::jovString programPath);
    bool initProps();
    void initDataHolders();
    void initAppDirectories();
    void initNetworkProxy();
    void initSelfSignedCertificates();
    void setVornikAppName(const jovTools::jovString &appName, const jovTools::jovString &organisation);
    void addPluginPaths();
    void showSplashScreen(const jovTools::jovString &message);
    void setSplashMessage(const jovTools::jovString &message);
    void hideSplashScreen();
    QSplashScreen *getSplashScreen() const { return mSplashScreen; }
    void checkForUpdates(bool background);
    static jovTools::jovString getClientVersion();

    // The main window (made on first use); null without a window system.
    QWidget *getMainWindow();
    // Once a lab has loaded: the main window takes a usable size (when it is
    // smaller) and is shown; its title becomes the lab's title.
    void showLabWindow();
    void setMainWindowTitle(const jovTools::jovString &title);
    // A later start asked for this program: its shown main window comes to
    // the front, as far as the window system lets it.
    void bringMainWindowToFront();
    // What closing the main window does: the quit command, which listeners
    // may still cancel. True when the program is quitting.
    bool performQuitCommand();

    // ---- platform updater ----
    bool createSparkleUpdater();
    bool releaseSparkleUpdater();
    bool checkForSparkleUpdates(bool background);
    AppUpdater *getUpdater() const { return mUpdater; }

    // ---- step clock and run control ----
    virtual void doStep(bool force);
    void postModelStep(ZylModel::VisibleModel *model) override;
    void runSimulation(ZylModel::VisibleModel *model);
    void stepSimulation(ZylModel::VisibleModel *model, int steps, bool forceStop);
    void stopSimulation(ZylModel::VisibleModel *model);
    void setPauseStep(ZylModel::VisibleModel *model, int step);
    void resetSimulation(ZylModel::VisibleModel *model);
    void configureTimerValues(jovTools::jovXMLElement *element);
    void setIdealStepInterval(int milliseconds);
    int getIdealStepInterval() const { return mIdealStepInterval; }
    SimulationInfo *getSimulationInfo(ZylModel::VisibleModel *model) const;
    jovTools::jovStopwatch *getStopwatch(ZylModel::VisibleModel *model) const;
    jovTools::jovTimer *getStepTimer() const { return mStepTimer; }
    // Whether the step clock has work: a running model or an action waiting
    // in a queue. The clock sleeps otherwise and wakes when work arrives.
    bool stepClockNeeded() const;
    void wakeStepClock();

    // ---- modules and the current lab ----
    void initialize(bool unused = false);
    void reinitialize();
    bool fallbackToBaseModule();
    void setCurrentLabPath(const jovTools::jovString &path);
    void setCurLab(const jovTools::jovString &lab);
    void setCurExp(const jovTools::jovString &experiment);
    static bool isVersionString(const jovTools::jovString &text);
    jovTools::jovString getCurrentLabPath() const override { return mCurrentLabPath; }
    const jovTools::jovString &getCurrentLab() const { return mCurrentLab; }
    const jovTools::jovString &getCurrentExperiment() const { return mCurrentExperiment; }
    const jovTools::jovString &getModulePath() const { return mModulePath; }
    const jovTools::jovString &getRequestedExperiment() const { return mRequestedExperiment; }
    const jovTools::jovString &getRequestedScene() const { return mRequestedScene; }
    bool getReloadWarning() const { return mReloadWarning; }
    // The module folders of the running lab: the current lab's folder, every
    // module loaded since the start, the shared assets taken at the start and
    // the shared assets beside the current lab (whose pages name them so).
    std::vector<jovTools::jovString> getRunningModuleFolders() const;

    // ---- folders (of the one application object; empty without it) ----
    static jovTools::jovString getBaseDir(bool *writable = nullptr);
    static jovTools::jovString getTempDir(bool *writable = nullptr);
    static jovTools::jovString getSaveDir(bool *writable = nullptr);
    static jovTools::jovString getDownloadModuleDir(bool create);
    const jovTools::jovString &getExecutableDir() const { return mExecutableDir; }
    // The data holders that name the program's folders ("BaseDir",
    // "DownloadDir", "CurrentLabPath" and the like) are read-only to pages
    // (jovProgramKeys.h) and set by the application object alone, also while
    // a page's action has it load a lab.
    static void setFolderHolder(const char *id, const jovTools::jovString &path);

    // ---- files and addresses ----
    static jovTools::jovString getFileUrlPrefix();
    static jovTools::jovString fixFileUrl(const jovTools::jovString &url);
    static void openExternalBrowserToUrl(const jovTools::jovString &url);
    static bool openFileWithSystem(const jovTools::jovString &path);
    static void showWaitCursor(bool wait);

    // ---- modes and sound ----
    static bool inDevMode();
    static bool isFolivant();
    static bool inDefaultUserMode();
    jovTools::jovSoundManager *getSoundManager();
    bool playSound(const jovTools::jovString &name);

    // ---- idle time-out, events, quitting ----
    void setTimeout(float minutes);
    void resetTimeout();
    jovTools::jovTimer *getIdleTimer() const { return mIdleTimer; }
    void listen(ListenerEvent event, void *source) override;
    // Quits the program. Asked for while actions run (an action of a combo
    // action or script quits), the program is quitting at once, and the
    // releases follow when the outermost running action has returned.
    void quitApp();
    bool isQuitting() const { return mQuitting; }
    // What the program ends with: 1 once the start has failed (no lab window
    // could be built), else 0.
    int exitCode() const { return mExitCode; }

public Q_SLOTS:
    void onStepTimer();
    void onIdleTimer();
    void loadModule(const jovTools::jovString &module, const jovTools::jovString &experiment,
                    const jovTools::jovString &scene, bool reloadWarning);
    void loadModule(const jovTools::jovString &module, const jovTools::jovString &experiment,
                    const jovTools::jovString &scene);
    void loadModule(const jovTools::jovString &module, const jovTools::jovString &experiment);
    void onSharedAssetsUpdated(const jovTools::jovString &modulePath, const jovTools::jovString &error);
    void onLoadModuleUpdated(const jovTools::jovString &modulePath, const jovTools::jovString &error);
    // The start module's load: when it built no lab window, the program ends
    // (with 1) once its alerts have been answered.
    void onStartModuleUpdated(const jovTools::jovString &modulePath, const jovTools::jovString &error);

protected:
    void addSupportForModel(ZylModel::VisibleModel *model) override;
    void removeSupportForModel(ZylModel::VisibleModel *model) override;

private:
    void startModuleUpdate(const jovTools::jovString &module, bool allowBaseCopy, bool removeDownloadedCopy,
                           void (VornikApp::*onDone)(const jovTools::jovString &, const jovTools::jovString &));
    bool labAvailableLocally(const jovTools::jovString &module, bool downloaded, jovTools::jovString *path);
    bool replaceWithFallback(const jovTools::jovString &fallback, const jovTools::jovString &target);
    void broadcastModelEvent(const jovTools::jovString &event, ZylModel::VisibleModel *model, int target);
    void waitForRunningStep(ZylModel::VisibleModel *model);
    void showMainWindow();
    // The start could not bring up a lab: quits with exit code 1.
    void endFailedStart();
    // The module named by the property startup.lab.
    static jovTools::jovString startModuleName();
    // Loads the module whose update finished (onLoadModuleUpdated); whether
    // the load built a lab window (false when no load ran).
    bool loadUpdatedModule(const jovTools::jovString &modulePath, const jovTools::jovString &error);

    // made when the process has no toolkit application yet
    std::unique_ptr<QApplication> mOwnedToolkitApp;

    jovTools::jovString mBaseDir;
    jovTools::jovString mExecutableDir;
    jovTools::jovString mSaveDir;
    jovTools::jovString mTempDir;

    // Why the properties file could not be read (file, line, column), if so.
    jovTools::jovString mPropsLoadError;

    jovTools::jovString mRequestedExperiment;
    jovTools::jovString mRequestedScene;
    bool mReloadWarning = false;
    bool mQuitting = false;
    // A quit waits for the running actions to return.
    bool mQuitWaits = false;
    // The releases of quitting have begun.
    bool mQuitCarriedOut = false;
    // Another instance held the lock when this one started.
    bool mOtherInstanceRuns = false;
    int mExitCode = 0;
    // Set once the start module has brought up a lab window.
    bool mHadLabWindow = false;

    std::map<ZylModel::VisibleModel *, SimulationInfo *> mSimulationInfo;
    std::map<ZylModel::VisibleModel *, jovTools::jovStopwatch *> mStopwatches;
    jovTools::jovTimer *mStepTimer = nullptr;
    jovTools::jovTimer *mIdleTimer = nullptr;
    int mIdealStepInterval = 1;
    QSplashScreen *mSplashScreen = nullptr;

    jovTools::jovString mCurrentLab;
    jovTools::jovString mCurrentLabPath;
    jovTools::jovString mCurrentExperiment;
    jovTools::jovString mModulePath;
    // The modules loaded since the start, the shared assets first.
    std::vector<jovTools::jovString> mLoadedModules;
    // Adds a module folder to mLoadedModules once.
    void noteLoadedModule(const jovTools::jovString &path);

    QObject *mKeystrokeHandler = nullptr;
    jovTools::jovSoundManager *mSoundManager = nullptr;
    jovTools::jovDataHolder *mDataHolderFunctionEvaluator = nullptr;
    AppUpdater *mUpdater = nullptr;

    std::unique_ptr<SingleInstanceGuard> mInstanceGuard;
    std::unique_ptr<ActionHost> mActionHost;
    QPointer<QWidget> mStandInMainWindow;
};

// The current lab's name and folder, the per-user data folder and its parent
// (where the e-text data and the application settings file live).
jovTools::jovString getCurrentLab();
jovTools::jovString getCurrentLabPath();
jovTools::jovString getSaveDirPath();
jovTools::jovString getFolivantDirPath();

// Whether the action asks for accessible behaviour ("accessible" reads true);
// otherwise the property accessible.enabled.
bool accessibilityEnabled(Action *action);

// The height of the main window's menu bar; 0 when it has none.
int getSystemMenubarHeight();

} // namespace vornik
