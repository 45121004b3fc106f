// The application object: construction, the base start-up, the folders it
// finds or makes, the splash screen, the platform updater and destruction.
#include "app/runtime/VornikApp.h"

#include "app/runtime/AppServices.h"
#include "app/lab/ExperimentLoader.h"
#include "app/runtime/AppUpdater.h"
#include "app/lab/ExperimentLoader.h"
#include "app/models/SimulationInfo.h"
#include "app/runtime/SingleInstanceGuard.h"
#include "app/runtime/VornikGuiApp.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "app/models/ModelSlotProxy.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/events/jovStopwatch.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/events/jovTimer.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/xml/jovXMLFileError.h"
#include "model/core/StepStop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

#include <cstdio>

using jovTools::jovDataHolder;
using jovTools::jovFileUtils;
using jovTools::jovProperty;
using jovTools::jovString;

namespace vornik {

// Set by the constructor and cleared by the destructor. Functions outside the class test it first,
// as they can be called while no application object exists.
VornikApp *VornikApp::app = nullptr;
// Turns true only when the base start-up has found the base folder and loaded the settings; a
// second start or an early stop leaves it false.
bool VornikApp::sAppShouldRun = false;

namespace {

const char *const kClientVersion = "2.7.2";
const char *const kServerVersion = "0.5.5";
const char *const kCacheVersion = "1.6";
const char *const kOrganisation = "Vornik";
const char *const kOrganisationDomain = "vornik.example.org";
// The leading slash lets it be appended to a folder path. It is also the marker initBaseDirectory
// searches for: the folder under which it exists becomes the base folder.
const char *const kPropsFile = "/labs/jovProps.xml";

// Qt allows one application object per process, so an existing one is used and null is returned;
// otherwise the caller owns the new object.
QApplication *makeToolkitAppIfNone(int &argc, char **argv)
{
    if (QCoreApplication::instance())
        return nullptr;
    return new VornikGuiApp(argc, argv);
}

// A plain QCoreApplication cannot carry widgets, so the windows and the splash screen are made
// only when this is true.
bool hasWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// Called before each prompt, which the splash screen might otherwise cover. It reads the
// application pointer at call time, so it does nothing when there is none.
void hideSplashBeforePrompt()
{
    if (VornikApp::app)
        VornikApp::app->hideSplashScreen();
}

// Where and why the properties file cannot be read: the file, the line and
// column of its first error and the error.
jovString xmlFileError(const jovString &path, const jovString &readerMessage)
{
    return jovString("XML error in ") + jovTools::describeXMLFileError(path, readerMessage);
}

// The folder of the application settings file: beside the per-user data.
jovString settingsFolder()
{
    return getFolivantDirPath();
}

// What the action system asks of the application object.
class AppActionHost : public ActionHost
{
public:
    // Holds a plain pointer: the application object owns this host and takes it out of the action
    // manager in its destructor.
    explicit AppActionHost(VornikApp *app) : mApp(app) {}

    ZylModel::VisibleModel *getModel(const jovString &id) override { return mApp->getModel(id); }
    void resetTimeout() override { mApp->resetTimeout(); }
    void stopSimulation(ZylModel::VisibleModel *model) override { mApp->stopSimulation(model); }
    bool inDevMode() const override { return VornikApp::inDevMode(); }
    jovString getBaseDir() const override { return VornikApp::getBaseDir(); }
    jovString getSaveDir() const override { return VornikApp::getSaveDir(); }
    jovString getTempDir() const override { return VornikApp::getTempDir(); }
    std::vector<jovString> getRunningModuleFolders() const override { return mApp->getRunningModuleFolders(); }
    void recordAction(Action *action) override
    {
        // Logging is optional; without the service the action is simply not recorded.
        if (appServices().logActionEvent)
            appServices().logActionEvent(action);
    }
    void actionsWaiting() override { mApp->wakeStepClock(); }
    bool isLabLoading() const override { return ExperimentLoader::sLoadInProgress; }

private:
    VornikApp *mApp;
};

// The main window until the lab window shell exists: closing it is the
// quit command.
class StandInMainWindow : public QMainWindow
{
protected:
    // performQuitCommand tells whether quitting has begun. If not, the event is ignored and the
    // window stays open; a close that arrives during quitting is accepted at once.
    void closeEvent(QCloseEvent *event) override
    {
        if (VornikApp::app && VornikApp::app->performQuitCommand())
            event->accept();
        else
            event->ignore();
    }
};

// The size a lab window opens with: a common desktop size, or most of a
// smaller screen.
QSize usableWindowSize(const QRect &screen)
{
    // The smaller value is taken for each side on its own. A 1920x1080 screen allows 1728x972, so
    // 1024x768 is kept; a 1280x800 screen allows 1152x720, which gives 1024x720.
    const QSize preferred(1024, 768);
    if (screen.isEmpty())
        return preferred;
    return preferred.boundedTo(QSize(screen.width() * 9 / 10, screen.height() * 9 / 10));
}

} // namespace

// ---------------------------------------------------------------------------
// construction and destruction

VornikApp::VornikApp(int &argc, char **argv)
    : QObject(nullptr),
      ModelManager(),
      StatOwner(nullptr),
      jovTools::Listener(nullptr),
      mOwnedToolkitApp(makeToolkitAppIfNone(argc, argv))
{
    sAppShouldRun = false;
    app = this;
    // Steps run until the program quits.
    ZylModel::stopRunningSteps(false);

    QCoreApplication::setOrganizationName(kOrganisation);
    QCoreApplication::setOrganizationDomain(kOrganisationDomain);
    // A first name only: setVornikAppName replaces it further down, when the program keys can
    // supply "app.name".
    QCoreApplication::setApplicationName("Folivant");
    // By default Qt ends the event loop when the last window closes. Here the program ends through
    // the quit command, so closing a window, or having none for a moment, must not stop it.
    if (hasWidgets())
        QApplication::setQuitOnLastWindowClosed(false);

    // Both timers must exist before initBaseApp, which connects their timeout signals.
    mStepTimer = new jovTools::jovTimer();
    mIdleTimer = new jovTools::jovTimer();

    if (appServices().createDataHolderFunctionEvaluator) {
        mDataHolderFunctionEvaluator = appServices().createDataHolderFunctionEvaluator();
        jovDataHolder::sDataHolderFunctionEvaluator = mDataHolderFunctionEvaluator;
    }

    // The host is set before initBaseApp calls ActionManager::Init, and the prompt hook before the
    // base folder search, which can already show an alert.
    mActionHost = std::make_unique<AppActionHost>(this);
    ActionManager::setHost(mActionHost.get());
    jovTools::jovPrompt::setBeforePromptHook(&hideSplashBeforePrompt);

    initBaseApp(argc, argv);
    // A second start ends here: it starts no page engine and shows no window.
    if (mOtherInstanceRuns)
        return;

    // These run also when the base start-up stopped early for want of a base folder.
    // The page inspector's port listens on the loopback address only.
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", inDevMode() ? QByteArray("127.0.0.1:9797") : QByteArray());
    const jovString appName = jovTools::programkeys::text("app.name");
    setVornikAppName(appName.IsEmpty() ? jovString("Vornik") : appName, kOrganisation);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->thread()->setObjectName("Main Vornik Thread");
    addPluginPaths();
    if (appServices().createRendererFactory)
        appServices().createRendererFactory();
    if (appServices().configureWebSettings)
        appServices().configureWebSettings();
    if (appServices().createKeystrokeHandler) {
        mKeystrokeHandler = appServices().createKeystrokeHandler(this);
        if (mKeystrokeHandler && QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(mKeystrokeHandler);
    }
    mStepTimer->start(1, false);
    registerAsListener("AboutToQuit", "ALL_MODELS");
    registerAsListener("ApplicationSettingChanged", "ALL_MODELS");
    showMainWindow();
}

VornikApp::~VornikApp()
{
    // No step may still run on a worker once the application object goes.
    for (const auto &entry : getModelMap()) {
        if (ModelSlotProxy *proxy = getSlotProxy(entry.second))
            proxy->watcher()->waitForFinished();
    }

    // Cleared only if it is still ours: an evaluator that something else has put there since is
    // left in place. The pointer must be cleared before the object it names is deleted.
    if (jovDataHolder::sDataHolderFunctionEvaluator == mDataHolderFunctionEvaluator)
        jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
    delete mDataHolderFunctionEvaluator;
    mDataHolderFunctionEvaluator = nullptr;

    if (mSoundManager && appServices().destroySoundManager)
        appServices().destroySoundManager(mSoundManager);
    mSoundManager = nullptr;

    for (auto &entry : mSimulationInfo)
        delete entry.second;
    mSimulationInfo.clear();
    for (auto &entry : mStopwatches)
        delete entry.second;
    mStopwatches.clear();

    delete mStepTimer;
    mStepTimer = nullptr;
    delete mIdleTimer;
    mIdleTimer = nullptr;

    // Taken off the event filter list first, so that no further event reaches a handler that is
    // about to go.
    if (mKeystrokeHandler) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(mKeystrokeHandler);
        mKeystrokeHandler->deleteLater();
        mKeystrokeHandler = nullptr;
    }

    // The action manager was built here; it must not outlive its host.
    ActionManager::Release();
    if (ActionManager::host() == mActionHost.get())
        ActionManager::setHost(nullptr);
    jovTools::jovPrompt::setBeforePromptHook(nullptr);
    jovTools::ApplicationSettings::setFolderFunction(nullptr);

    delete mUpdater;
    mUpdater = nullptr;
    delete mSplashScreen;
    mSplashScreen = nullptr;
    delete mStandInMainWindow.data();

    // Only the object that app points to may clear it, so another instance made since keeps its
    // place.
    if (app == this)
        app = nullptr;
    sAppShouldRun = false;
    ZylModel::stopRunningSteps(false);
}

// Without a toolkit application there is no event loop to run, and the answer is 0 at once.
int VornikApp::exec()
{
    return QCoreApplication::instance() ? QCoreApplication::exec() : 0;
}

// ---------------------------------------------------------------------------
// the base start-up

bool VornikApp::initBaseApp(int argc, char **argv)
{
    const jovString programPath = (argc > 0 && argv && argv[0]) ? jovString(argv[0]) : jovString();

    // Comes before everything else, so that a second start touches no folder, property or setting
    // that the running instance uses.
    mOtherInstanceRuns = instanceRunning();
    if (mOtherInstanceRuns) {
        // The running one comes to the front; this start says why it ends.
        const bool shown = mInstanceGuard->askHolderToShowItself();
        std::fputs(shown ? "Vornik is already running: its window is brought to the front.\n"
                         : "Vornik is already running.\n",
                   stderr);
        std::fflush(stderr);
        return false;
    }
    // The result is not needed: when the lock could not be made or the socket not opened, the
    // program runs on without being reachable by later starts.
    mInstanceGuard->listenForLaterStarts([this] { bringMainWindowToFront(); });
    if (!initBaseDirectory(programPath))
        return false;
    // These steps build on each other. initProps reads from the base folder just found, and
    // initAppDirectories takes the year and the server from the program keys, so it follows the
    // loading of the properties.
    initProps();
    initDataHolders();
    initAppDirectories();
    jovTools::ApplicationSettings::setFolderFunction(&settingsFolder);
    // A failure ends the base start-up here, before the action manager and the timer connections.
    // The constructor still carries on, with sAppShouldRun left false.
    if (!jovTools::ApplicationSettings::loadApplicationSettings())
        return false;
    initNetworkProxy();
    initSelfSignedCertificates();
    showSplashScreen("Loading Application Resources");
    sAppShouldRun = true;
    ActionManager::Init();
    if (jovTools::programkeys::flag("enable.updates")) {
        // Placed after the proxy and certificate steps, because those change defaults that apply
        // only to connections made afterwards.
        createSparkleUpdater();
        checkForUpdates(true);
    }
    connect(&mStepTimer->qtTimer, &QTimer::timeout, this, &VornikApp::onStepTimer);
    connect(&mIdleTimer->qtTimer, &QTimer::timeout, this, &VornikApp::onIdleTimer);
    return true;
}

bool VornikApp::instanceRunning()
{
    if (!mInstanceGuard)
        mInstanceGuard = std::make_unique<SingleInstanceGuard>(SingleInstanceGuard::applicationKey());
    // Only a lock held elsewhere counts as a running instance. Unavailable is treated as none, so
    // a data folder that cannot be written does not keep the program from starting. Asking again
    // is harmless, since acquire keeps a lock it already has.
    return mInstanceGuard->acquire() == SingleInstanceGuard::HeldElsewhere;
}

void VornikApp::setFolderHolder(const char *id, const jovString &path)
{
    jovTools::programkeys::setHolder(id, path);
}

// Walks up from the program file until a folder holds the properties file, directly or under
// Resources. For "/A/V.app/Contents/MacOS/V" the file
// "/A/V.app/Contents/Resources/labs/jovProps.xml" is met when the candidate is
// "/A/V.app/Contents", and the base folder becomes "/A/V.app/Contents/Resources".
bool VornikApp::initBaseDirectory(jovString path)
{
    path.Replace('\\', '/');
    // A bare "vornik" becomes "./vornik", so that cutting at the last slash leaves "." as its
    // folder. Absolute paths, dotted paths and drive paths such as "C:/x" stay as they are.
    if (!path.StartsWith("/") && !path.StartsWith(".") && path.GetChar(1) != ':')
        path = jovString("./") + path;
    mExecutableDir = path.BeforeLast('/');

    const jovString marker(kPropsFile);
    jovString candidate = path;
    while (!candidate.IsEmpty()) {
        for (const jovString &file : {candidate + marker, candidate + "/Resources" + marker}) {
            if (!jovFileUtils::fileExists(file))
                continue;
            // Cutting off the marker keeps a "/Resources" part, so both places give a base folder
            // to which "/labs" can be appended.
            mBaseDir = file.Left(file.Length() - marker.Length());
            setFolderHolder("BaseDir", mBaseDir);
            const jovString common = mBaseDir + "/labs/common";
            if (jovFileUtils::fileExists(common))
                setFolderHolder("LabsCommonPath", common);
            return true;
        }
        candidate = candidate.BeforeLast('/');
    }
    jovTools::jovPrompt::alert("Warning", "Unable to locate KWO base directory.");
    return false;
}

// A properties file that cannot be read does not stop the start-up: the answer is still true, and
// the reason is kept in mPropsLoadError.
bool VornikApp::initProps()
{
    const jovString path = mBaseDir + kPropsFile;
    if (jovTools::programkeys::flag("dev.mode")) {
        std::printf("Loading propeties from: %s\n", path.toCString());
        std::fflush(stdout);
    }
    mPropsLoadError = jovString();
    {
        jovTools::jovXMLDocument document;
        if (document.loadDocument(path, true, jovString()))
            jovProperty::loadProperties(document.getFirstNonCommentElement());
        else
            mPropsLoadError = xmlFileError(path, jovTools::jovXMLDocument::lastLoadError());
    }
    // Without the key the time-out stays as it was, instead of being set from an empty text.
    bool found = false;
    const jovString minutes = jovTools::programkeys::text("timeout.minutes", &found);
    if (found)
        setTimeout(float(minutes.ToDouble()));
    jovProperty::sPropertyExtension = "mac";
    return true;
}

void VornikApp::initDataHolders()
{
    jovDataHolder::setDataHolderValue("client.version", kClientVersion, "");
    jovDataHolder::setDataHolderValue("server.version", kServerVersion, "");
    jovDataHolder::setDataHolderValue("cache.version", kCacheVersion, "");
    setFolderHolder("FileUrlPrefix", "file://");
    jovDataHolder::setDataHolderValue("VideoExtension", "mp4", "");
}

void VornikApp::initAppDirectories()
{
    const bool folivant = isFolivant();
    jovString folderName = folivant ? "Folivant" : "Vornik";
    jovString year = jovTools::programkeys::text("academic.year");
    if (!year.IsEmpty()) {
        // The year names a folder level, never a path of its own.
        year.Replace('/', '-');
        year.Replace('\\', '-');
        folderName += jovString(" ") + year;
    }

    mTempDir = jovFileUtils::tempDirectory();
    // When the private folder cannot be made, mTempDir stays the system's temporary folder itself.
    if (folivant && jovFileUtils::canWriteToDir(mTempDir)) {
        // Every user shares the system's temporary folder: a folder of that
        // name that another user made, or a link, is never taken as ours.
        const jovString own = mTempDir + "/" + folderName;
        if (jovFileUtils::createOwnPrivateFolder(own))
            mTempDir = own;
    }

    const jovString root = jovTools::programkeys::flag("folivant.downloadtoappdir")
                               ? mBaseDir
                               : jovFileUtils::homeDirectory();
    mSaveDir = root + "/" + folderName;

    const jovString server = jovTools::programkeys::text("rest.server");
    jovString serverPart = server.IsEmpty() ? jovString("default") : server.AfterFirst("://");
    serverPart.Replace('.', '-');
    mSaveDir = mSaveDir + "/" + serverPart;
    jovFileUtils::createDir(mSaveDir);

    setFolderHolder("DownloadDir", mSaveDir);
    // File dialogs start where the student's files are, not in the base folder.
    jovTools::jovPrompt::setFileDialogFolder(mSaveDir);
}

void VornikApp::initNetworkProxy()
{
    if (!jovTools::programkeys::flag("proxy.enabled"))
        return;
    // The file may be missing or unreadable; the refresh below then works with the properties
    // already loaded. The element belongs to this function, which deletes it after use.
    if (jovTools::jovXMLElement *config =
            jovTools::jovXMLElement::createFromFile(mBaseDir + "/labs/proxy_config.xml", false, true)) {
        jovProperty::loadProperties(config);
        delete config;
    }
    if (appServices().refreshProxySettings)
        appServices().refreshProxySettings();
}

void VornikApp::initSelfSignedCertificates()
{
    // The folder that holds the application bundle; a program outside a
    // bundle keeps its certificates beside itself.
    jovString folder = mExecutableDir;
    const jovString bundleTail("/Contents/MacOS");
    // For "/Apps/V.app/Contents/MacOS" the first cut gives "/Apps/V.app" and the second "/Apps",
    // the folder the bundle lies in.
    if (mExecutableDir.Contains(bundleTail))
        folder = mExecutableDir.BeforeLast(bundleTail).BeforeLast('/');
    if (folder.IsEmpty())
        return;

    const std::vector<jovString> names = jovFileUtils::getDirContents(folder, false, true, ".crt");
    for (const jovString &name : names) {
        jovString path = folder + "/" + name;
        jovString text;
        if (!jovTools::jovTextFile::readTextFromFile(path, &text, jovString()))
            continue;
        const QSslCertificate certificate(text.toByteArray(), QSsl::Pem);
        // A file that holds no readable certificate is reported and passed over, so the others are
        // still added.
        if (certificate.isNull()) {
            jovTools::jovPrompt::alert(jovString("Error adding SSL certificate from ") + path + "\n", jovString());
            continue;
        }
        // The default configuration is copied, extended and set again, so the authorities already
        // in it, and those from earlier files, are kept. Connections made before this do not
        // change.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
        std::printf("Added SSL certificate from: %s\n", path.toCString());
        std::fflush(stdout);
    }
}

// Qt builds its application-specific folders and default settings names from these two, so a
// location asked for before this call can differ from one asked for after it.
void VornikApp::setVornikAppName(const jovString &appName, const jovString &organisation)
{
    // Each name counts up to its first zero byte.
    QCoreApplication::setApplicationName(QString::fromLatin1(appName.toCString()));
    QCoreApplication::setOrganizationName(QString::fromLatin1(organisation.toCString()));
}

void VornikApp::addPluginPaths()
{
    if (!QCoreApplication::instance())
        return;
    // Two levels above the program file: the parent of its folder.
    QDir dir(mExecutableDir.IsEmpty() ? QCoreApplication::applicationDirPath() : mExecutableDir.toQString());
    // With the program in "/A/V.app/Contents/MacOS" the plugin folder is
    // "/A/V.app/Contents/plugins". A relative program folder is resolved against the current
    // folder by absolutePath.
    if (!dir.cdUp())
        return;
    QCoreApplication::addLibraryPath(dir.absolutePath() + "/plugins");
}

jovString VornikApp::getClientVersion()
{
    return kClientVersion;
}

// ---------------------------------------------------------------------------
// splash screen

void VornikApp::showSplashScreen(const jovString &message)
{
    jovString image = jovTools::programkeys::text("splash.image");
    const bool startupLoaded = appServices().startupModuleLoaded && appServices().startupModuleLoaded();
    // Until the start-up module is loaded its own picture, if one is named, takes precedence. If
    // the chosen file does not exist, the start-up lab's splash.jpg is used instead.
    if (!startupLoaded) {
        const jovString startupImage = jovTools::programkeys::text("splash.image.startup");
        if (!startupImage.IsEmpty())
            image = startupImage;
    }
    if (!jovFileUtils::fileExists(image))
        image = mBaseDir + "/labs/" + jovTools::programkeys::text("startup.lab") + "/images/splash.jpg";

    // An existing splash screen keeps its picture and only gets the new message. If no picture can
    // be loaded, there is no splash screen and the start-up goes on without one.
    if (!mSplashScreen && hasWidgets()) {
        QPixmap picture;
        if (picture.load(image.toQString()))
            mSplashScreen = new QSplashScreen(picture);
    }
    if (!mSplashScreen)
        return;
    setSplashMessage(message);
    mSplashScreen->show();
    jovSleep(20);
}

void VornikApp::setSplashMessage(const jovString &message)
{
    if (!mSplashScreen)
        return;
    // The text is aligned to the bottom, so the empty lines at its end lift it off the picture's
    // edge.
    const jovString text = jovString("Application Version: ") + kClientVersion + "\n\n" + message + "\n\n\n";
    mSplashScreen->showMessage(text.toQString(), Qt::AlignHCenter | Qt::AlignBottom, Qt::white);
}

void VornikApp::hideSplashScreen()
{
    if (!mSplashScreen)
        return;
    // The member is cleared before anything else, so a further call finds no splash screen and the
    // destructor does not delete it a second time.
    QSplashScreen *splash = mSplashScreen;
    mSplashScreen = nullptr;
    splash->hide();
    splash->deleteLater();
    jovSleep(20);
}

// ---------------------------------------------------------------------------
// main window

QWidget *VornikApp::getMainWindow()
{
    if (appServices().mainWindow)
        return appServices().mainWindow();
    if (!hasWidgets())
        return nullptr;
    if (!mStandInMainWindow) {
        auto *window = new StandInMainWindow();
        window->setObjectName("VornikMainWindow");
        mStandInMainWindow = window;
    }
    return mStandInMainWindow.data();
}

void VornikApp::showMainWindow()
{
    QWidget *window = getMainWindow();
    if (!window)
        return;
    // The window first appears as a single point in the middle of the screen; showLabWindow gives
    // it its working size later.
    window->setGeometry(0, 0, 1, 1);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center());
    window->show();
}

void VornikApp::showLabWindow()
{
    QWidget *window = getMainWindow();
    if (!window)
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QSize usable = usableWindowSize(available);
    // Only ever enlarges, each side on its own: with 1024x720 usable, 1100x600 becomes 1100x720. A
    // window large enough both ways keeps its size and place.
    if (window->width() < usable.width() || window->height() < usable.height()) {
        window->resize(window->size().expandedTo(usable));
        if (!available.isEmpty())
            window->move(available.center() - window->rect().center());
    }
    window->show();
    window->raise();
}

void VornikApp::bringMainWindowToFront()
{
    QWidget *window = appServices().mainWindow ? appServices().mainWindow() : mStandInMainWindow.data();
    if (!window || !window->isVisible())
        return;
    // Raising alone does not bring back a minimised window, so it is restored first.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void VornikApp::setMainWindowTitle(const jovString &title)
{
    if (QWidget *window = getMainWindow())
        window->setWindowTitle(title.toQString());
}

// Answers whether quitting has begun when the call returns. Without an action manager, as after a
// base start-up that stopped early, it calls quitApp directly.
bool VornikApp::performQuitCommand()
{
    if (mQuitting)
        return true;
    if (ActionManager::instance())
        ActionManager::PerformAction("action=quit", nullptr, false, ActionOrigin::Program);
    else
        quitApp();
    return mQuitting;
}

int getSystemMenubarHeight()
{
    if (!VornikApp::app)
        return 0;
    auto *window = qobject_cast<QMainWindow *>(VornikApp::app->getMainWindow());
    if (!window)
        return 0;
    // menuWidget() does not make a menu bar where there is none.
    QWidget *bar = window->menuWidget();
    return bar ? bar->height() : 0;
}

// ---------------------------------------------------------------------------
// platform updater

void VornikApp::checkForUpdates(bool background)
{
    if (jovTools::programkeys::flag("enable.updates"))
        checkForSparkleUpdates(background);
}

bool VornikApp::createSparkleUpdater()
{
    // An existing updater is kept and the answer is false; true means that a new one was made.
    if (mUpdater)
        return false;
    const jovString feed = jovTools::programkeys::text("SUFeedURL");
    // StrictMode makes a malformed feed address an invalid URL instead of letting Qt repair it
    // into some other one.
    mUpdater = new AppUpdater(QUrl(feed.toQString(), QUrl::StrictMode), this);
    mUpdater->setCurrentVersion(kClientVersion);
    return true;
}

bool VornikApp::releaseSparkleUpdater()
{
    // False when there is nothing to release, so a repeated call does no harm. The pointer is
    // cleared because checkForSparkleUpdates and the destructor rely on it.
    if (!mUpdater)
        return false;
    delete mUpdater;
    mUpdater = nullptr;
    return true;
}

bool VornikApp::checkForSparkleUpdates(bool background)
{
    if (!mUpdater)
        return false;
    return mUpdater->check(background);
}

} // namespace vornik
