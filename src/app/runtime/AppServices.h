#pragma once
// The services the application object calls in subsystems that are built on
// top of it or beside it: the main window, the view toolkit's start-up pieces,
// the module updater, the lab loader, scenes, sounds and the online services.
// The releases made while quitting are registered in QuitReleases.
//
// Each entry is installed once by the subsystem that provides it, before the
// application object needs it (the launcher installs them before it builds the
// application object, or the subsystem when its code is first linked in). An
// empty entry stands for a subsystem that is not there and does the harmless
// thing written beside it.

#include "jovTools/text/jovString.h"

#include <functional>

class QObject;
class QUrl;
class QWidget;

namespace jovTools {
class jovDataHolder;
class jovSoundManager;
} // namespace jovTools

namespace vornik {

class Action;

// Reported once by a module update: the module's folder and an error text
// (empty on success).
using ModuleUpdateDone = std::function<void(const jovTools::jovString &modulePath, const jovTools::jovString &error)>;

struct AppServices
{
    // ---- start-up ----

    // Computed data holders (ids of the form Name{argument=value}). Empty: none.
    std::function<jovTools::jovDataHolder *()> createDataHolderFunctionEvaluator;
    // Builds the view toolkit's renderer factory, which installs itself. Empty: nothing.
    std::function<void()> createRendererFactory;
    // Enables local storage in the web panes and lets local pages reach remote
    // addresses. Empty: nothing (no web panes).
    std::function<void()> configureWebSettings;
    // The application-wide key filter, made with the given parent. Empty or
    // null: no key filter.
    std::function<QObject *(QObject *parent)> createKeystrokeHandler;
    // The one main window, created on its first call. Empty: a plain window
    // without menus stands in.
    std::function<QWidget *()> mainWindow;
    // Shows a message in the main window's status bar, and on the status
    // labels that show the latest one, for that many milliseconds (0: until
    // the next). False without a main window. Empty: no message is shown.
    std::function<bool(const jovTools::jovString &message, int milliseconds)> showStatusMessage;
    // Re-reads the proxy properties and applies them. Empty: nothing.
    std::function<void()> refreshProxySettings;
    // True once the start module has been loaded. Empty: false.
    std::function<bool()> startupModuleLoaded;

    // ---- modules ----

    // Fetches the module update manifest. Empty: false (no manifest).
    std::function<bool()> loadUpdateInfo;
    // Whether the module is installed in the download folder (downloaded true)
    // or under the base folder's "labs"; fills the path and version when given.
    // Empty: the folder's existence decides, the version stays untouched.
    std::function<bool(const jovTools::jovString &module, bool downloaded, jovTools::jovString *path,
                       jovTools::jovString *version)>
        labAvailableLocally;
    // Brings a module up to date and reports through `done`, once, on the main
    // thread. allowBaseCopy lets the updater install the copy from the base
    // folder when no valid downloaded copy exists; removeDownloadedCopy asks it
    // to remove its downloaded copy first. Empty: reports at once with the
    // module's folder under the base folder's "labs" and no error.
    std::function<void(const jovTools::jovString &module, bool allowBaseCopy, bool removeDownloadedCopy,
                       ModuleUpdateDone done)>
        updateModule;
    // Loads the lab at the folder with the experiment and the ask-before-reload
    // flag; whether the load built the lab's window. Empty: nothing is loaded.
    std::function<bool(const jovTools::jovString &modulePath, const jovTools::jovString &experiment,
                       bool reloadWarning)>
        loadLabAtPath;
    // Enters the scene (also "FIRST_SCENE_IN_SECTION"). Empty: nothing.
    std::function<void(const jovTools::jovString &scene)> goToScene;

    // ---- run control ----

    // Tells the graphs that a model reset is being announced. Empty: nothing.
    std::function<void(bool inProgress)> setGraphResetInProgress;

    // ---- files and addresses ----

    // Hands a URL to the system's handler for it; true when the handler took
    // it. Empty: the toolkit's desktop services.
    std::function<bool(const QUrl &url)> openUrl;

    // ---- instrumentation ----

    // Records an executed action in the current logged scene. Empty: nothing.
    std::function<void(Action *action)> logActionEvent;

    // ---- sounds ----

    // A sound manager for the base folder. Empty: no sounds.
    std::function<jovTools::jovSoundManager *(const jovTools::jovString &baseDir)> createSoundManager;
    std::function<void(jovTools::jovSoundManager *manager)> destroySoundManager;
    std::function<bool(jovTools::jovSoundManager *manager, const jovTools::jovString &name)> playSound;

    // ---- quitting ----

    // Blocks until the cloud worker threads have ended or the seconds have
    // passed. Empty: returns at once.
    std::function<void(int seconds)> waitForCloudThreads;
    // Saves one group of the primary student's web storage; false when there
    // is no such student or storage. Empty: false.
    std::function<bool(const jovTools::jovString &group)> saveStudentWebStorage;
};

// The process-wide services; they may be installed before the application
// object exists.
AppServices &appServices();

} // namespace vornik
