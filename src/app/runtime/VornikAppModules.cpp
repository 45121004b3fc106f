// The application object's modules (updating and loading the shared assets,
// the start module and any module an action asks for), the current lab, the
// folder and file services, sounds, the idle time-out, its events and quitting.
#include "app/runtime/VornikApp.h"

#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "action/Action.h"
#include "action/ActionManager.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/events/jovTimer.h"
#include "jovTools/values/jovProgramKeys.h"
#include "model/core/StepStop.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <limits>

using jovTools::jovDataHolder;
using jovTools::jovFileUtils;
using jovTools::jovProperty;
using jovTools::jovPrompt;
using jovTools::jovString;

namespace vornik {

namespace {

// The same word names the module given to the updater and the folder looked for beside the current
// lab, so both uses must keep matching.
const char *const kSharedAssets = "sharedassets";

// Feeds both module updates of the start. In development mode it also decides whether the
// downloaded copy is removed, so setting the property switches off copying and removal together.
bool allowStartupCopy()
{
    return !jovTools::programkeys::flag("disable.startup.runtime.copy");
}

// A service hook, when set, takes the place of the desktop's own opener. Web addresses and local
// files both pass through here, so the hook sees either kind.
bool openWithSystem(const QUrl &url)
{
    if (appServices().openUrl)
        return appServices().openUrl(url);
    return QDesktopServices::openUrl(url);
}

// The folder with "." and ".." resolved, without following links.
QString cleanAbsolute(const QString &path)
{
    // Only the text of the path is worked on, so this also serves a target that does not exist
    // yet, for which a canonical path would come back empty. A relative path is completed from the
    // working directory.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Expects both paths already cleaned, since it compares plain text.
bool isSameOrInsideFolder(const QString &inner, const QString &outer)
{
    // The slash is added before comparing so that a mere name prefix does not count: "/a/labs2" is
    // not inside "/a/labs", while "/a/labs/optics" is. The root already ends in a slash and gets
    // no second one.
    return inner == outer || inner.startsWith(outer.endsWith('/') ? outer : outer + "/");
}

} // namespace

// ---------------------------------------------------------------------------
// starting and loading modules

void VornikApp::initialize(bool)
{
    // Called for its effect: the window is made on first use, here before any module is looked up
    // or loaded.
    getMainWindow();

    // In default-user mode neither the updater nor the update manifest is used. The local copies
    // are looked up and the next stage is called directly, so the whole start runs inside this
    // call.
    if (inDefaultUserMode()) {
        jovString path;
        const bool found = labAvailableLocally(kSharedAssets, false, &path);
        onSharedAssetsUpdated(path, found ? jovString() : path + " not available");
        return;
    }

    showSplashScreen("Loading Module Update Manifest");
    if (appServices().loadUpdateInfo)
        appServices().loadUpdateInfo();
    const bool copy = allowStartupCopy();
    // The start goes on in onSharedAssetsUpdated, which then asks for the start module. Without an
    // update service that happens before this call returns, so nothing that must precede the load
    // may be placed after it.
    startModuleUpdate(kSharedAssets, copy, inDevMode() && copy, &VornikApp::onSharedAssetsUpdated);
}

// Repeats the start sequence in a running program, for instance after the server setting changed.
// The folders are worked out first because the module lookups build their paths from them. A start
// module that fails to load this time does not end the program if a lab window has been shown
// before.
void VornikApp::reinitialize()
{
    if (jovTools::programkeys::flag("disable.runtime.reinitialization"))
        return;
    initAppDirectories();
    initialize(false);
}

jovString VornikApp::startModuleName()
{
    return jovTools::programkeys::text("startup.lab");
}

// Second stage of the start: it settles the shared assets, by fallback if need be, and then asks
// for the start module. The path is noted first, so the shared assets lead the list of loaded
// modules.
void VornikApp::onSharedAssetsUpdated(const jovString &modulePath, const jovString &error)
{
    const jovString startModule = startModuleName();
    noteLoadedModule(modulePath);

    // The error is not looked at in this mode; the start module is looked up locally whatever
    // became of the shared assets.
    if (inDefaultUserMode()) {
        jovString path;
        const bool found = labAvailableLocally(startModule, false, &path);
        onStartModuleUpdated(path, found ? jovString() : startModule + " unavailable");
        return;
    }

    if (!error.IsEmpty()) {
        hideSplashScreen();
        jovString fallback;
        // Without a local copy the start cannot go on, so the program ends with exit code 1 after
        // the alert and the start module is never requested.
        if (!labAvailableLocally(kSharedAssets, false, &fallback)) {
            jovPrompt::alert(jovString("Unable to update sharedassets module. No fallback found.  Quitting.")
                                 + " Error: " + error,
                             jovString());
            endFailedStart();
            return;
        }
        jovPrompt::alert(jovString("Unable to update sharedassets module. Using sharedassets fallback.") + " Error: "
                             + error,
                         jovString());
        replaceWithFallback(fallback, modulePath);
    }

    const bool copy = allowStartupCopy();
    startModuleUpdate(startModule, copy, inDevMode() && copy, &VornikApp::onStartModuleUpdated);
}

// The request is kept in members because the update callback carries only a path and an error;
// loadUpdatedModule reads the experiment, scene and reload warning from them later. They must
// therefore be set before either branch below.
void VornikApp::loadModule(const jovString &module, const jovString &experiment, const jovString &scene,
                           bool reloadWarning)
{
    mRequestedExperiment = experiment;
    mRequestedScene = scene;
    mReloadWarning = reloadWarning;

    // The lab already running is loaded again from its own folder, without an update. The test for
    // an empty name matters before the first lab is set: mCurrentLab is empty then too, and a
    // request naming no module would match it instead of reaching the alert below.
    if (module == mCurrentLab && !module.IsEmpty()) {
        onLoadModuleUpdated(mCurrentLabPath, jovString());
        return;
    }
    if (module.IsEmpty()) {
        jovPrompt::alert(jovString("Module Update Error: no module named"), jovString());
        return;
    }
    // Unlike at the start, neither a copy from the base folder nor removal of the downloaded copy
    // is asked for.
    startModuleUpdate(module, false, false, &VornikApp::onLoadModuleUpdated);
}

void VornikApp::loadModule(const jovString &module, const jovString &experiment, const jovString &scene)
{
    loadModule(module, experiment, scene, false);
}

// The empty scene is later replaced by "FIRST_SCENE_IN_SECTION"; a caller that wants no scene
// change has to pass "NO_SCENE" through a longer overload.
void VornikApp::loadModule(const jovString &module, const jovString &experiment)
{
    loadModule(module, experiment, jovString(), false);
}

void VornikApp::onStartModuleUpdated(const jovString &modulePath, const jovString &error)
{
    // The load comes before the tests because its alerts and actions may themselves quit the
    // program, and mQuitting must show that.
    const bool built = loadUpdatedModule(modulePath, error);
    // Without a lab loader nothing is judged; nor is a program that has
    // shown a lab window before (the start module loaded again).
    if (mQuitting || !appServices().loadLabAtPath || mHadLabWindow)
        return;
    // Once true this stays true, since the return above is taken on later calls. Only the first
    // start can therefore end the program for want of a window.
    mHadLabWindow = built;
    if (!built) {
        const jovString line =
            jovString("No lab window could be built from the start lab \"") + startModuleName() + "\": the program ends.\n";
        std::fputs(line.toCString(), stderr);
        std::fflush(stderr);
        endFailedStart();
    }
}

void VornikApp::endFailedStart()
{
    // The code is set first because quitApp() hands it to the event loop when it carries out the
    // quit.
    mExitCode = 1;
    quitApp();
}

// A failed load asked for by an action leaves the program running; only the start module's load is
// judged.
void VornikApp::onLoadModuleUpdated(const jovString &modulePath, const jovString &error)
{
    loadUpdatedModule(modulePath, error);
}

// Loads from the given folder if it exists, even when the update reported an error, which is then
// only shown. If the folder is missing, a local copy of the same name is put in its place or
// loaded where it stands. Only when there is no such copy does the method give up before calling
// the loader.
bool VornikApp::loadUpdatedModule(const jovString &modulePath, const jovString &error)
{
    mModulePath = modulePath;
    // The folder on disk decides, not the error: a failed update may still leave an older usable
    // copy, and an update without error may name a folder that is not there.
    const bool missing = mModulePath.IsEmpty() || !jovFileUtils::fileExists(mModulePath);
    // The update's error joins the one alert that a missing module gives.
    const jovString updateError = error.IsEmpty() ? jovString() : jovString(" Error: ") + error;
    if (!error.IsEmpty() && !missing) {
        hideSplashScreen();
        jovPrompt::alert(jovString("Module Update Error: ") + error + "  Module=" + modulePath.AfterLast('/'),
                         jovString());
    }

    if (missing) {
        hideSplashScreen();
        const jovString module = mModulePath.AfterLast('/');
        jovString fallback;
        // An empty name must not reach labAvailableLocally, which takes it to mean the current lab
        // and could offer the wrong module as the fallback. "." and ".." would name the labs
        // folder itself or its parent.
        const bool named = !module.IsEmpty() && !(module == ".") && !(module == "..");
        if (!named || !labAvailableLocally(module, false, &fallback)) {
            jovString text("Unable to update  module.  No fallback found - aborting module load...");
            text += jovString(" Module: ") + (mModulePath.IsEmpty() ? jovString("(none)") : mModulePath);
            text += updateError;
            if (!mPropsLoadError.IsEmpty())
                text += jovString(" ") + mPropsLoadError;
            jovPrompt::alert(text, jovString());
            return false;
        }
        jovPrompt::alert(jovString("Unable to update module - using fallback.") + updateError, jovString());
        // Where the copy cannot be put, the module loads from the fallback itself.
        if (!replaceWithFallback(fallback, mModulePath))
            mModulePath = fallback;
    }

    // Noted only now, when the fallback has been decided, so the list holds the folder that is
    // really loaded.
    noteLoadedModule(mModulePath);
    bool built = false;
    if (appServices().loadLabAtPath)
        built = appServices().loadLabAtPath(mModulePath, mRequestedExperiment, mReloadWarning);

    // "NO_SCENE" leaves the scene alone. An empty request is replaced in the member itself, so
    // getRequestedScene() reports the replacement afterwards.
    if (!(mRequestedScene == "NO_SCENE")) {
        if (mRequestedScene.IsEmpty())
            mRequestedScene = "FIRST_SCENE_IN_SECTION";
        if (appServices().goToScene)
            appServices().goToScene(mRequestedScene);
    }
    return built;
}

// Only points mModulePath at the local copy of the start module; loading it is left to the caller.
// The path is changed even when the answer is false, which is how the alert can name the folder
// that was looked for.
bool VornikApp::fallbackToBaseModule()
{
    const jovString startModule = jovTools::programkeys::text("startup.lab");
    if (labAvailableLocally(startModule, false, &mModulePath))
        return true;
    jovPrompt::alert(jovString("Startup module not available: ") + mModulePath, jovString());
    return false;
}

// The callback may run before this method returns or long after, depending on the update service,
// so callers do nothing after it that the callback relies on.
void VornikApp::startModuleUpdate(const jovString &module, bool allowBaseCopy, bool removeDownloadedCopy,
                                  void (VornikApp::*onDone)(const jovString &, const jovString &))
{
    // An update can finish after the application object is gone; the guarded pointer turns the
    // callback into nothing then, instead of a call on a deleted object.
    QPointer<VornikApp> self(this);
    ModuleUpdateDone done = [self, onDone](const jovString &path, const jovString &error) {
        if (self)
            (self.data()->*onDone)(path, error);
    };
    // Without an update service the module is taken to stand in the base folder, unchecked and
    // without error. A missing start module is noticed later, in loadUpdatedModule.
    if (appServices().updateModule)
        appServices().updateModule(module, allowBaseCopy, removeDownloadedCopy, done);
    else
        done(mBaseDir + "/labs/" + module, jovString());
}

bool VornikApp::labAvailableLocally(const jovString &module, bool downloaded, jovString *path)
{
    if (appServices().labAvailableLocally)
        return appServices().labAvailableLocally(module, downloaded, path, nullptr);
    // An empty module name stands for the current lab; if that is empty too, the answer is false.
    const jovString name = module.IsEmpty() ? mCurrentLab : module;
    // With the base folder "/opt/app" and the module "optics" this gives "/opt/app/labs/optics";
    // for the downloaded copy it is "labs/optics" under the per-user folder, which is not created
    // by asking.
    const jovString folder = (downloaded ? getDownloadModuleDir(false) : mBaseDir + "/labs") + "/" + name;
    // Written before the folder is tested, so a caller told false still has the path for its
    // message.
    if (path)
        *path = folder;
    return !name.IsEmpty() && jovFileUtils::isDir(folder);
}

// True when the fallback copy now stands at the target.
bool VornikApp::replaceWithFallback(const jovString &fallback, const jovString &target)
{
    // The folder that is removed here must be an absolute path to a folder
    // of its own: never an empty or relative path, never the fallback copy
    // itself, and never a folder that holds the fallback.
    const QString targetPath = target.toQString();
    // Tested on the path as given, because cleanAbsolute would quietly turn a relative path into
    // an absolute one under the working directory and the removal below would then hit whatever
    // stands there.
    if (target.IsEmpty() || QDir::isRelativePath(targetPath)) {
        jovPrompt::alert(jovString("Refusing to replace the module folder \"") + target
                             + "\": not an absolute path",
                         jovString());
        return false;
    }
    const QString cleanTarget = cleanAbsolute(targetPath);
    const QString cleanFallback = cleanAbsolute(fallback.toQString());
    // No alert here: loadUpdatedModule answers false by loading from the fallback, which is this
    // very folder.
    if (cleanTarget == cleanFallback)
        return false; // the copy is already there: load it where it is
    // Overlap is refused both ways. With the fallback "/opt/labs/optics", the target "/opt/labs"
    // would delete the source before it is copied, and "/opt/labs/optics/old" would delete part of
    // it and copy the folder into itself. The target "/opt/labs2/optics" passes.
    if (cleanTarget == "/" || isSameOrInsideFolder(cleanFallback, cleanTarget) || isSameOrInsideFolder(cleanTarget, cleanFallback)) {
        jovPrompt::alert(jovString("Refusing to replace the module folder \"") + target
                             + "\": it overlaps the fallback copy",
                         jovString());
        return false;
    }
    // The old folder goes first so that files the fallback lacks do not linger among the copied
    // ones. If the copy then fails, the target's earlier content is already gone and the fallback
    // remains the copy to load from.
    jovFileUtils::removeDirectory(jovString(cleanTarget));
    return jovFileUtils::copyDirectory(fallback, jovString(cleanTarget), true);
}

// ---------------------------------------------------------------------------
// the current lab and experiment

void VornikApp::setCurrentLabPath(const jovString &path)
{
    // Sets the folder only; the lab's name is set apart from it by setCurLab. For
    // "/opt/app/labs/optics" the two directory holders below get "/opt/app/labs".
    mCurrentLabPath = path;
    setFolderHolder("CurrentLabPath", path);
    setFolderHolder("CurrentModulePath", path);
    const jovString folder = path.BeforeLast('/');
    setFolderHolder("CurrentLabsDirPath", folder);
    setFolderHolder("CurrentModulesDirPath", folder);
}

void VornikApp::noteLoadedModule(const jovString &path)
{
    // Paths are compared as text, and a module loaded again keeps its first position.
    if (!path.IsEmpty() && std::find(mLoadedModules.begin(), mLoadedModules.end(), path) == mLoadedModules.end())
        mLoadedModules.push_back(path);
}

std::vector<jovString> VornikApp::getRunningModuleFolders() const
{
    // Works on a copy, so the folders added below are not recorded as loaded. The current lab is
    // often in the list already, so callers must expect repeated entries.
    std::vector<jovString> folders = mLoadedModules;
    if (!mCurrentLabPath.IsEmpty()) {
        folders.push_back(mCurrentLabPath);
        // For the lab "/data/labs/optics" this adds "/data/labs/sharedassets". A path without a
        // slash has no parent folder to look beside.
        if (mCurrentLabPath.Find('/') >= 0)
            folders.push_back(mCurrentLabPath.BeforeLast('/') + "/" + kSharedAssets);
    }
    return folders;
}

void VornikApp::setCurLab(const jovString &lab)
{
    // Read before "CurrentLab" is overwritten below; with the order reversed, the previous lab
    // would be the new one.
    const jovString previous = jovTools::programkeys::holder("CurrentLab");
    jovDataHolder::setDataHolderValue("PreviousLab", previous, "");
    jovDataHolder::setDataHolderValue("PreviousModule", previous, "");
    mCurrentLab = lab;
    jovTools::programkeys::setHolder("CurrentLab", lab);
    jovTools::programkeys::setHolder("CurrentModule", lab);
    // A trailing version after the last underscore is cut off: "optics_1.2" becomes "optics",
    // while "heat_flow" stays whole because "flow" is no version.
    jovString unversioned = lab;
    if (isVersionString(lab.AfterLast('_')))
        unversioned = lab.BeforeLast('_');
    jovDataHolder::setDataHolderValue("CurrentLabUnversioned", unversioned, "");
    jovDataHolder::setDataHolderValue("CurrentModuleUnversioned", unversioned, "");
}

void VornikApp::setCurExp(const jovString &experiment)
{
    // As with the lab, the old value has to be fetched before the holder is set.
    const jovString previous = jovTools::programkeys::holder("CurrentExperiment");
    jovDataHolder::setDataHolderValue("PreviousExperiment", previous, "");
    mCurrentExperiment = experiment;
    jovDataHolder::setDataHolderValue("CurrentExp", experiment, "");
    jovTools::programkeys::setHolder("CurrentExperiment", experiment);
}

bool VornikApp::isVersionString(const jovString &text)
{
    if (text.IsNumber())
        return true;
    static const QRegularExpression version(QRegularExpression::anchoredPattern("\\d+\\.\\d+\\.?\\d*"));
    return version.match(text.toQString()).hasMatch();
}

// ---------------------------------------------------------------------------
// folders

namespace {

// The write test is made only when the caller passes a place for its answer.
jovString folderAnswer(const jovString &folder, bool *writable)
{
    if (writable)
        *writable = jovFileUtils::canWriteToDir(folder);
    return folder;
}

} // namespace

jovString VornikApp::getBaseDir(bool *writable)
{
    return folderAnswer(app ? app->mBaseDir : jovString(), writable);
}

jovString VornikApp::getTempDir(bool *writable)
{
    return folderAnswer(app ? app->mTempDir : jovString(), writable);
}

jovString VornikApp::getSaveDir(bool *writable)
{
    return folderAnswer(app ? app->mSaveDir : jovString(), writable);
}

jovString VornikApp::getDownloadModuleDir(bool create)
{
    // An empty save folder must be caught here, or the result would be "/labs" at the root of the
    // file system.
    if (!app || app->mSaveDir.IsEmpty())
        return jovString();
    const jovString folder = app->mSaveDir + "/labs";
    // The path is returned whether or not the folder could be created, so a caller about to write
    // must still check.
    if (create)
        jovFileUtils::createDir(folder);
    return folder;
}

jovString getCurrentLab()
{
    return VornikApp::app ? VornikApp::app->getCurrentLab() : jovString();
}

jovString getCurrentLabPath()
{
    return VornikApp::app ? VornikApp::app->getCurrentLabPath() : jovString();
}

jovString getSaveDirPath()
{
    return VornikApp::getSaveDir();
}

jovString getFolivantDirPath()
{
    return VornikApp::getSaveDir().BeforeLast('/');
}

// ---------------------------------------------------------------------------
// files and addresses

jovString VornikApp::getFileUrlPrefix()
{
    return jovTools::programkeys::holder("FileUrlPrefix");
}

jovString VornikApp::fixFileUrl(const jovString &url)
{
    return url;
}

void VornikApp::openExternalBrowserToUrl(const jovString &url)
{
    // Tolerant parsing lets Qt mend common slips in a typed address, such as unescaped spaces.
    openWithSystem(QUrl(url.toQString(), QUrl::TolerantMode));
}

bool VornikApp::openFileWithSystem(const jovString &path)
{
    if (path.IsEmpty() || !jovFileUtils::fileExists(path))
        return false;
    // The path goes to the system as one file address, never through a shell.
    return openWithSystem(QUrl::fromLocalFile(QFileInfo(path.toQString()).absoluteFilePath()));
}

void VornikApp::showWaitCursor(bool wait)
{
    // Override cursors need a GUI application; with none, or with a plain core application, the
    // call does nothing.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Qt keeps override cursors on a stack, so each call with true needs its own call with false
    // before the normal cursor returns.
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------
// modes and sound

bool VornikApp::inDevMode()
{
    return jovTools::programkeys::flag("dev.mode");
}

bool VornikApp::isFolivant()
{
    return jovTools::programkeys::flag("folivant.build");
}

bool VornikApp::inDefaultUserMode()
{
    return jovTools::programkeys::flag("default.user");
}

jovTools::jovSoundManager *VornikApp::getSoundManager()
{
    if (!jovGlobals::gHasGui)
        return nullptr;
    // Made on first use. While there is no manager the property and the service are asked again on
    // each call; once one exists, "sound.off" is no longer consulted here.
    if (!mSoundManager && !jovTools::programkeys::flag("sound.off") && appServices().createSoundManager)
        mSoundManager = appServices().createSoundManager(mBaseDir);
    return mSoundManager;
}

bool VornikApp::playSound(const jovString &name)
{
    jovTools::jovSoundManager *manager = getSoundManager();
    if (!manager || !appServices().playSound)
        return false;
    return appServices().playSound(manager, name);
}

bool accessibilityEnabled(Action *action)
{
    // The action can only switch accessible behaviour on. An argument that reads false falls
    // through to the property, which may still answer true.
    if (action && action->getArgumentValue("accessible", true).ToBool())
        return true;
    return jovTools::programkeys::flag("accessible.enabled");
}

// ---------------------------------------------------------------------------
// idle time-out

void VornikApp::setTimeout(float minutes)
{
    // A negative time switches the time-out off. The idle timer must exist by now, as it is used
    // without a test.
    if (minutes < 0) {
        mIdleTimer->stop();
        return;
    }
    // Worked out in double and capped, because an int of milliseconds ends at 2147483647, about
    // 35791 minutes. Half a minute gives 30000; 40000 minutes would overflow and is held at the
    // maximum.
    const double milliseconds = double(minutes) * 60000.0;
    const int interval = milliseconds >= double(std::numeric_limits<int>::max())
                             ? std::numeric_limits<int>::max()
                             : int(milliseconds);
    mIdleTimer->setInterval(interval);
    mIdleTimer->start(interval, false);
}

void VornikApp::resetTimeout()
{
    // Only a running timer starts its count afresh, so user activity does not revive a time-out
    // that setTimeout switched off.
    if (mIdleTimer && mIdleTimer->isRunning())
        mIdleTimer->qtTimer.start();
}

// The count starts again after the listeners have run, so a listener that stops the time-out in
// answer to the event keeps it stopped.
void VornikApp::onIdleTimer()
{
    jovTools::Broadcaster broadcaster(jovTools::BROADCAST_ALL);
    broadcaster.broadcast("IdleTimeout", "ALL_MODELS", ListenerEventArgs(), jovTools::BROADCAST_DEFAULT_TARGET);
    resetTimeout();
}

// ---------------------------------------------------------------------------
// events and quitting

void VornikApp::listen(ListenerEvent event, void *)
{
    if (event.isEvent("AboutToQuit")) {
        if (appServices().waitForCloudThreads)
            appServices().waitForCloudThreads(10);
        return;
    }
    if (event.isEvent("ApplicationSettingChanged")) {
        jovString setting = event.getArgumentValueForKey("Setting");
        // The setting's name is accepted under either spelling of the key.
        if (setting.IsEmpty())
            setting = event.getArgumentValueForKey("setting");
        // A new server calls for the start sequence again, with fresh folders and modules; a proxy
        // change needs only its settings read anew.
        if (setting == "rest.server")
            reinitialize();
        else if (setting.Contains("proxy", true) && appServices().refreshProxySettings)
            appServices().refreshProxySettings();
    }
}

// May be called repeatedly and from within actions. A call from an action marks the program as
// quitting, registers one follow-up and returns; the follow-up calls this again once the actions
// are done, and that call makes the releases. Later calls get no further than the mQuitCarriedOut
// test.
void VornikApp::quitApp()
{
    mQuitting = true;
    // A step running on a worker stops at its next individual: the program
    // waits for it before it ends.
    ZylModel::stopRunningSteps(true);
    if (mQuitCarriedOut)
        return;
    if (ActionManager::RunningActions()) {
        // An action quits (a combo action's, a script's): the manager and
        // what its running flush uses are released once that has returned.
        if (!mQuitWaits) {
            // Further quit requests while actions still run must not register a second follow-up.
            mQuitWaits = true;
            ActionManager::AfterRunningActions([self = QPointer<VornikApp>(this)] {
                if (self)
                    self->quitApp();
            });
        }
        return;
    }
    // Set before the work below, because a listener of "AppQuitting" or a flushed action may call
    // quitApp() again and would otherwise start the releases a second time.
    mQuitCarriedOut = true;
    AppServices &services = appServices();

    // The windows go at once, not when the step being stopped has ended.
    bool stepping = false;
    for (const auto &entry : getModelMap())
        stepping = stepping || getModelState(entry.second) == ModelState::Stepping;
    // Top-level widgets exist only under a QApplication, hence the cast; without a running step
    // the windows are left as they are.
    if (stepping && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->hide();
    }
    showSplashScreen(jovString());

    // Saved before anything is released, once for the current lab and once for the storage shared
    // under "global".
    if (isFolivant() && services.saveStudentWebStorage) {
        services.saveStudentWebStorage(mCurrentLab);
        services.saveStudentWebStorage("global");
    }

    jovTools::Broadcaster broadcaster(jovTools::BROADCAST_ALL);
    // Listeners hear of the quit while the action manager and the data holders still exist, so
    // they can use both.
    broadcaster.broadcast("AppQuitting", "ALL_MODELS", ListenerEventArgs(), jovTools::BROADCAST_DEFAULT_TARGET);

    // The queues are flushed before the manager that owns them is released, and both come before
    // the data holders are cleared, since actions may still read those.
    ActionManager::FlushAllQueues();
    ActionManager::Release();

    QuitReleases::runAll({{quitorder::AppUpdater, "application updater", [this] { releaseSparkleUpdater(); }},
                          {quitorder::DataHolders, "data holders", [] { jovDataHolder::clearAllDataHolders(); }}});

    hideSplashScreen();
    // Before the event loop runs this ends nothing: the launcher asks
    // isQuitting() before it starts the loop.
    QCoreApplication::exit(mExitCode);
}

} // namespace vornik
