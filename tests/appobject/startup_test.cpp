// Start-up of the application object: the base-folder search, the data
// holders, the per-user folders, the single-instance guard, the proxy and
// certificate set-up, the splash screen and what runs even when start-up
// stops early.
#include "AppTestSupport.h"

#include "action/ActionManager.h"
#include "app/runtime/SingleInstanceGuard.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/events/jovTimer.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QtConcurrent/QtConcurrentRun>
#include <QSplashScreen>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QImage>
#include <QWidget>

using namespace apptest;
using vornik::SingleInstanceGuard;
using vornik::VornikApp;

namespace {

// Passes an empty string as the fallback, so a test can check with empty() that start-up never set
// a holder.
std::string startupHolder(const char *id)
{
    return str(jovTools::jovDataHolder::getDataHolderValue(id, ""));
}

// Tests in this file both compare against folders under this path and create or remove them there,
// so whatever one test leaves behind is met by the next.
QString home()
{
    return QDir::homePath();
}

// Adds nothing to the shared fixture and only gives these tests their own suite name. A test calls
// start() with properties when that is enough. It fills folder and app by hand when files must
// exist before the application object is built, because the constructor does the start-up work.
class AppStartup : public AppFixture
{
};

// Each row builds a folder tree, starts the program from a path inside it and checks both places
// the result is kept: the static getter and the BaseDir holder. The program file itself is not
// created by the row; only its path matters.
TEST_F(AppStartup, FindsBaseFolderFromProgramPath)
{
    struct Case
    {
        const char *what;
        QString markerUnder; // folder (under the temporary root) that gets labs/jovProps.xml
        QString program;     // program path under the root
        QString expectedBase;
    };
    // The search climbs from the program's folder. In the bundle row it must look into the
    // Resources folder beside MacOS before it climbs on, because the root carries a marker too. In
    // the last row /inner/bin/vornik meets /inner first and must not go on to the root.
    const Case cases[] = {
        {"program two levels below", "", "/bin/vornik", ""},
        {"program deep below", "", "/a/b/c/vornik", ""},
        {"bundle keeps it in Resources", "/Vornik.app/Contents/Resources", "/Vornik.app/Contents/MacOS/vornik",
         "/Vornik.app/Contents/Resources"},
        {"nearest folder wins", "/inner", "/inner/bin/vornik", "/inner"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The found base folder and the data holders belong to the process, not to the handle, so
        // a row would otherwise start with what the row before it found.
        resetProcessState();
        QTemporaryDir root;
        // The root gets a marker in every row, including those with a nearer one, so the last two
        // rows can tell a nearest match from a search that simply ends at the top.
        writeFile(root.path() + "/labs/jovProps.xml", propertiesXml({}));
        if (!c.markerUnder.isEmpty())
            writeFile(root.path() + c.markerUnder + "/labs/jovProps.xml", propertiesXml({}));
        // Declared after the temporary root, so it is destroyed first and the folders still exist
        // while the application object is taken down.
        AppHandle handle(root.path() + c.program);
        EXPECT_TRUE(VornikApp::sAppShouldRun);
        EXPECT_EQ(str(VornikApp::getBaseDir()), (root.path() + c.expectedBase).toStdString());
        EXPECT_EQ(startupHolder("BaseDir"), (root.path() + c.expectedBase).toStdString());
    }
}

TEST_F(AppStartup, BackslashesAndRelativeProgramPaths)
{
    QTemporaryDir root;
    writeFile(root.path() + "/labs/jovProps.xml", propertiesXml({}));
    QDir().mkpath(root.path() + "/bin");
    {
        // Every slash becomes a backslash, then the first character is put back as a slash:
        // /tmp/x/bin/vornik turns into /tmp\x\bin\vornik. The path stays absolute, while all later
        // separators need converting before the search can climb.
        AppHandle handle(QString(root.path() + "/bin/vornik").replace('/', '\\').replace(0, 1, "/"));
        EXPECT_EQ(str(VornikApp::getBaseDir()), root.path().toStdString());
    }
    resetProcessState();
    // A relative program path resolves against the current folder, which the whole process shares.
    // It is remembered here and restored at the end so that later tests do not run from a deleted
    // temporary folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    {
        AppHandle handle("bin/vornik");
        // One level up from bin is the current folder itself, and it is reported as a dot rather
        // than as an absolute path. The executable folder is then given relative to that dot.
        EXPECT_EQ(str(VornikApp::getBaseDir()), ".");
        EXPECT_EQ(str(handle->getExecutableDir()), "./bin");
    }
    QDir::setCurrent(previous);
}

TEST_F(AppStartup, CompleteStartUpSetsDataHoldersNamesAndClock)
{
    // Built by hand instead of through start(), because labs/common has to be on disk before the
    // constructor looks for it and fills LabsCommonPath.
    folder = std::make_unique<BaseFolder>(std::map<std::string, std::string>{{"app.name", "Lab Runner"}});
    writeFile(folder->base() + "/labs/common/readme.txt", "x");
    app = std::make_unique<AppHandle>(folder->programPath());

    EXPECT_TRUE(VornikApp::sAppShouldRun);
    EXPECT_EQ(VornikApp::app, app->get());
    EXPECT_EQ(startupHolder("LabsCommonPath"), (folder->base() + "/labs/common").toStdString());
    EXPECT_EQ(startupHolder("client.version"), "2.7.2");
    EXPECT_EQ(startupHolder("server.version"), "0.5.5");
    EXPECT_EQ(startupHolder("cache.version"), "1.6");
    EXPECT_EQ(startupHolder("FileUrlPrefix"), "file://");
    EXPECT_EQ(startupHolder("VideoExtension"), "mp4");
    EXPECT_EQ(startupHolder("DownloadDir"), str(VornikApp::getSaveDir()));
    EXPECT_EQ(str(jovTools::jovProperty::sPropertyExtension), "mac");
    EXPECT_EQ(QCoreApplication::applicationName(), "Lab Runner");
    EXPECT_EQ(QCoreApplication::organizationName(), "Vornik");
    EXPECT_EQ(QCoreApplication::instance()->thread()->objectName(), "Main Vornik Thread");
    EXPECT_NE(vornik::ActionManager::instance(), nullptr);
    EXPECT_TRUE((*app)->getStepTimer()->isRunning());
    EXPECT_EQ((*app)->getStepTimer()->qtTimer.interval(), 1);
    // Two checks are needed because qgetenv() gives an empty result both for an unset variable and
    // for one set to nothing. Outside development mode the variable must be present and empty.
    EXPECT_TRUE(qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING"));
    EXPECT_TRUE(qgetenv("QTWEBENGINE_REMOTE_DEBUGGING").isEmpty());
    QWidget *window = (*app)->getMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
}

// The page inspector listens only in development mode and only on the
// loopback address, whatever the environment the program was started with
// asked for.
TEST_F(AppStartup, DevelopmentModeOpensRemoteDebugging)
{
    const char *const name = "QTWEBENGINE_REMOTE_DEBUGGING";
    struct Case
    {
        const char *what;
        const char *devMode;
        const char *inherited; // null: not set
        QByteArray expected;
    };
    const Case cases[] = {
        {"development mode", "true", nullptr, "127.0.0.1:9797"},
        {"development mode, every address asked for", "true", "0.0.0.0:9797", "127.0.0.1:9797"},
        {"development mode, a bare port asked for", "true", "9222", "127.0.0.1:9797"},
        {"not in development mode, a port asked for", "false", "0.0.0.0:9797", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        resetProcessState();
        // The environment outlives each application object, so the value left by the previous row
        // must be overwritten or removed before the next start. A null entry means the variable is
        // really absent, which is not the same as empty.
        if (c.inherited)
            qputenv(name, c.inherited);
        else
            qunsetenv(name);
        start({{"dev.mode", c.devMode}});
        // The value the program was started with never shows through: with development mode on it
        // is replaced by the loopback address and port, and with it off it is emptied.
        EXPECT_EQ(qgetenv(name), c.expected);
    }
    // The variable is removed at the end so that tests running later in this process do not
    // inherit the last row's value.
    app.reset();
    qunsetenv(name);
}

// A failed base-folder search ends start-up before the action manager is created, yet the step
// timer, the main window and the inspector variable are still set up. This differs from a second
// instance, which leaves its window hidden and its timer stopped.
TEST_F(AppStartup, MissingBaseFolderStopsStartUpButStillShowsWindow)
{
    // The false argument asks for a folder in which the search finds no base, so the warning below
    // is the expected outcome.
    folder = std::make_unique<BaseFolder>(std::map<std::string, std::string>{}, false);
    testing::internal::CaptureStdout();
    app = std::make_unique<AppHandle>(folder->programPath());
    // The output is taken back before the first check, so a failing check prints normally and can
    // show the captured text.
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_NE(out.find("Warning: Unable to locate KWO base directory."), std::string::npos) << out;
    EXPECT_FALSE(VornikApp::sAppShouldRun);
    EXPECT_TRUE(startupHolder("BaseDir").empty());
    EXPECT_EQ(vornik::ActionManager::instance(), nullptr);
    EXPECT_TRUE((*app)->getStepTimer()->isRunning());
    ASSERT_NE((*app)->getMainWindow(), nullptr);
    EXPECT_TRUE((*app)->getMainWindow()->isVisible());
    EXPECT_TRUE(qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING"));
}

TEST_F(AppStartup, PerUserFolders)
{
    struct Case
    {
        const char *what;
        std::map<std::string, std::string> properties;
        QString expectedSave; // "~" stands for the home folder, "@" for the base folder
    };
    // The save folder is a program folder followed by one folder per server. The host
    // api.labs.example.org becomes api-labs-example-org, and without a server the name is default.
    // In the year ../../x the slashes become hyphens, giving ..-..-x, which is one folder name and
    // cannot lead upwards.
    const Case cases[] = {
        {"defaults", {}, "~/Vornik/default"},
        {"academic year", {{"academic.year", "2024-25"}}, "~/Vornik 2024-25/default"},
        {"server host",
         {{"server.environment.list", R"([{"id":"live","url":"https://api.labs.example.org"}])"}},
         "~/Vornik/api-labs-example-org"},
        {"course build", {{"folivant.build", "true"}}, "~/Folivant/default"},
        {"into the program folder", {{"folivant.downloadtoappdir", "true"}}, "@/Vornik/default"},
        {"a year cannot climb out", {{"academic.year", "../../x"}}, "~/Vornik ..-..-x/default"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetProcessState();
        // Both objects live for one row only. The handle is destroyed before the base folder it
        // was started from, since locals go in reverse order.
        BaseFolder base(c.properties);
        AppHandle handle(base.programPath());
        QString expected = c.expectedSave;
        expected.replace("~", home()).replace("@", base.base());
        EXPECT_EQ(str(VornikApp::getSaveDir()), expected.toStdString());
        // Nothing in the row creates this folder, so its presence shows that start-up makes it and
        // does not merely work out the path.
        EXPECT_TRUE(QFileInfo(expected).isDir());
        EXPECT_EQ(startupHolder("DownloadDir"), expected.toStdString());
        // This function gives the folder one level above the save folder: for ~/Vornik/default it
        // is ~/Vornik, and in the row with the year it is the folder whose name carries the year.
        EXPECT_EQ(str(vornik::getFolivantDirPath()), QFileInfo(expected).path().toStdString());
        EXPECT_EQ(str(vornik::getSaveDirPath()), expected.toStdString());
    }
}

TEST_F(AppStartup, CourseBuildGetsItsOwnTemporaryFolder)
{
    start({{"folivant.build", "true"}, {"academic.year", "2031"}});
    const QString own = QDir::tempPath() + "/Folivant 2031";
    EXPECT_EQ(str(VornikApp::getTempDir()), own.toStdString());
    EXPECT_TRUE(QFileInfo(own).isDir());
    // The user's alone: the temporary folder is every user's.
    const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // QFile::permissions() also reports the current user's rights through separate User flags.
    // Masking those out leaves the owner, group and other bits, so the equality asks for full
    // owner rights and nothing for anyone else.
    EXPECT_EQ(QFile::permissions(own) & ~user, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The folder lies in the real temporary folder, outside any QTemporaryDir, so nothing else
    // would remove it after the test.
    QDir(own).removeRecursively();
    resetProcessState();
    app.reset();
    start();
    EXPECT_EQ(str(VornikApp::getTempDir()), QDir::tempPath().toStdString());

    // A folder of that name that is a link (another user may have made it)
    // is not taken: the system's temporary folder is used.
    QTemporaryDir elsewhere;
    const QString planted = QDir::tempPath() + "/Folivant 2032";
    // A link left by an interrupted run would make QFile::link() fail, because it does not
    // overwrite an existing name.
    QFile::remove(planted);
    ASSERT_TRUE(QFile::link(elsewhere.path(), planted));
    resetProcessState();
    app.reset();
    // The year 2032 makes start-up ask for exactly the name that is already taken by the link.
    start({{"folivant.build", "true"}, {"academic.year", "2032"}});
    EXPECT_EQ(str(VornikApp::getTempDir()), QDir::tempPath().toStdString());
    // Removing a symbolic link leaves its target alone; the target folder is deleted by its own
    // QTemporaryDir.
    QFile::remove(planted);
}

TEST_F(AppStartup, FolderQuestionsReportWritability)
{
    start();
    // The flag starts with the opposite of the expected answer, so the check fails if the call
    // does not write to it.
    bool writable = false;
    EXPECT_EQ(str(VornikApp::getBaseDir(&writable)), folder->base().toStdString());
    EXPECT_TRUE(writable);
    writable = true;
    EXPECT_EQ(str(VornikApp::getSaveDir(&writable)), (home() + "/Vornik/default").toStdString());
    EXPECT_TRUE(writable);

    const QString downloads = home() + "/Vornik/default/labs";
    QDir(downloads).removeRecursively(); // left by an earlier test of the same run
    // With false the call only answers with the path and must leave the disk as it is; with true
    // it also creates the folder. Both give the same path, which is why the folder's existence is
    // checked after each call.
    EXPECT_EQ(str(VornikApp::getDownloadModuleDir(false)), downloads.toStdString());
    EXPECT_FALSE(QFileInfo::exists(downloads));
    EXPECT_EQ(str(VornikApp::getDownloadModuleDir(true)), downloads.toStdString());
    EXPECT_TRUE(QFileInfo(downloads).isDir());
}

// With this server the save folder would be named after the host, as in PerUserFolders. The
// settings file sits one level higher, so its path does not change with the server.
TEST_F(AppStartup, SettingsFileLivesBesideTheUserData)
{
    start({{"server.environment.list", R"([{"id":"live","url":"https://a.example.org"}])"}});
    EXPECT_EQ(str(jovTools::ApplicationSettings::getApplicationSettingsFilePath()),
              (home() + "/Vornik/folivant.settings").toStdString());
}

TEST_F(AppStartup, UnreadableSettingsFileIsKeptAsideAndStartUpGoesOn)
{
    const QString settings = home() + "/Vornik/folivant.settings";
    // The file has to be in place before start(), since start-up reads the settings.
    ASSERT_TRUE(writeFile(settings, "<CompressedEncrypted>damaged</CompressedEncrypted>"));
    testing::internal::CaptureStdout();
    start();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(VornikApp::sAppShouldRun) << out;
    EXPECT_NE(vornik::ActionManager::instance(), nullptr);
    EXPECT_NE(out.find("The program starts with default settings."), std::string::npos) << out;
    // The damaged file is moved away under a name with a varying ending, which frees the original
    // path. The pattern below matches whatever ending was chosen.
    EXPECT_FALSE(QFileInfo::exists(settings));
    const QStringList aside = QDir(home() + "/Vornik").entryList({"folivant.settings.unreadable-*"});
    EXPECT_EQ(aside.size(), 1);
    // The copy must go, because the count of one above would fail on a later run that found this
    // one still in the same home folder.
    for (const QString &name : aside)
        QFile::remove(home() + "/Vornik/" + name);
}

// ---- single instance ----

TEST(AppSingleInstance, SecondGuardSeesTheFirstUntilItIsReleased)
{
    // Two guards compete when both key and folder agree, even inside one process, so a single test
    // can play both programs. A different key in the same folder gives an independent lock.
    QTemporaryDir dir;
    SingleInstanceGuard first("guard-key", dir.path());
    SingleInstanceGuard second("guard-key", dir.path());
    SingleInstanceGuard unrelated("other-key", dir.path());
    EXPECT_EQ(first.acquire(), SingleInstanceGuard::Acquired);
    EXPECT_EQ(first.acquire(), SingleInstanceGuard::Acquired); // still held, asked again
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::HeldElsewhere);
    EXPECT_EQ(unrelated.acquire(), SingleInstanceGuard::Acquired);
    first.release();
    // A guard that was refused is not spoiled: the same object can ask again and gets the lock
    // once the holder has released it.
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Acquired);
}

// The mere existence of a lock file must not block a start; otherwise a crash would keep the
// program from ever starting again. The file is written before acquire(), which has to take the
// lock over.
TEST(AppSingleInstance, LockLeftByAGoneProcessDoesNotCount)
{
    QTemporaryDir dir;
    SingleInstanceGuard guard("guard-key", dir.path());
    // A lock file naming a process number that cannot exist.
    writeFile(guard.lockPath(), "4194305\nvornik\n\n");
    EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Acquired);
}

// GoogleTest does not allow TEST and TEST_F in one suite. The tests that build a whole application
// therefore need a name different from the guard-only suite above.
class AppSingleInstanceApp : public AppFixture
{
};

TEST_F(AppSingleInstanceApp, RunningProgramHoldsTheGuardForItsLife)
{
    start();
    ASSERT_TRUE(VornikApp::sAppShouldRun);
    // Built from the application's own key and the default folder, so it competes for the very
    // lock the running object holds. Destroying that object must release it, after which the same
    // probe succeeds.
    SingleInstanceGuard probe(SingleInstanceGuard::applicationKey());
    EXPECT_EQ(probe.acquire(), SingleInstanceGuard::HeldElsewhere);
    app.reset();
    EXPECT_EQ(probe.acquire(), SingleInstanceGuard::Acquired);
}

TEST_F(AppSingleInstanceApp, SecondStartStopsEarlySayingWhyInOneLine)
{
    SingleInstanceGuard other(SingleInstanceGuard::applicationKey());
    // The lock is taken before the application object exists, so this guard plays the part of the
    // program that is already running.
    ASSERT_EQ(other.acquire(), SingleInstanceGuard::Acquired);
    folder = std::make_unique<BaseFolder>();
    testing::internal::CaptureStdout();
    // The two streams are captured separately: the reason for stopping must be the entire error
    // output, while the base-folder warning would appear on standard output.
    testing::internal::CaptureStderr();
    app = std::make_unique<AppHandle>(folder->programPath());
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(VornikApp::sAppShouldRun);
    // The base folder is a valid one here, so an empty holder together with the missing warning
    // shows that start-up stopped before the search, not that the search failed.
    EXPECT_TRUE(startupHolder("BaseDir").empty());
    EXPECT_EQ(out.find("Unable to locate"), std::string::npos);
    // The other holder does not listen, so nothing is brought to the front.
    EXPECT_EQ(err, "Vornik is already running.\n");
    // It ends without showing a window or starting its clock.
    EXPECT_FALSE((*app)->getStepTimer()->isRunning());
    ASSERT_NE((*app)->getMainWindow(), nullptr);
    EXPECT_FALSE((*app)->getMainWindow()->isVisible());
}

// The holder hears a later start on its socket and answers it; bytes that
// are not the request are not taken for one, and a released guard no longer
// listens.
TEST(AppSingleInstance, LaterStartAsksTheHolderToShowItself)
{
    QTemporaryDir dir;
    SingleInstanceGuard holder("guard-key", dir.path());
    SingleInstanceGuard later("guard-key", dir.path());
    EXPECT_FALSE(holder.listenForLaterStarts({})) << "only the holder of the lock listens";
    ASSERT_EQ(holder.acquire(), SingleInstanceGuard::Acquired);
    EXPECT_FALSE(later.askHolderToShowItself(200)) << "the holder does not listen yet";
    int asked = 0;
    ASSERT_TRUE(holder.listenForLaterStarts([&asked] { ++asked; }));
    ASSERT_EQ(later.acquire(), SingleInstanceGuard::HeldElsewhere);

    // The holder answers from its event loop, so the later start asks from a thread.
    auto ask = [&later] {
        // The request waits for an answer that the holder can give only while this thread
        // processes events. Calling result() straight away would block the thread, and the request
        // would run into its 10 second limit.
        QFuture<bool> answer = QtConcurrent::run([&later] { return later.askHolderToShowItself(10000); });
        while (!answer.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return answer.result();
    };
    EXPECT_TRUE(ask());
    EXPECT_EQ(asked, 1);

    QLocalSocket stranger;
    stranger.connectToServer(holder.socketPath());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write("open the door\n");
    stranger.flush();
    QDeadlineTimer deadline(10000);
    // Both ends of this connection live on the test's thread. Short waits on the socket alternate
    // with event processing so that the holder gets its turn to read, and the deadline keeps a
    // silent holder from hanging the test.
    while (stranger.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Event processing may already have closed the socket, and waitForDisconnected() must not
        // be called on an unconnected one.
        if (stranger.state() != QLocalSocket::UnconnectedState)
            stranger.waitForDisconnected(20);
    }
    EXPECT_EQ(stranger.state(), QLocalSocket::UnconnectedState) << "the holder ends the talk";
    // The holder closes without sending a single byte back and without calling the callback, so a
    // program that speaks out of turn learns nothing and raises no window.
    EXPECT_EQ(stranger.readAll(), QByteArray());
    EXPECT_EQ(asked, 1);

    // A rejected connection must not end the listening: the next proper request is answered and
    // counted as the second.
    EXPECT_TRUE(ask());
    EXPECT_EQ(asked, 2);
    holder.release();
    EXPECT_FALSE(later.askHolderToShowItself(200));
    EXPECT_EQ(asked, 2);
}

// ---- proxy, certificates, splash ----

TEST_F(AppStartup, ProxyConfigurationJoinsThePropertiesWhenEnabled)
{
    struct Case
    {
        const char *what;
        bool enabled;
        bool writeFile;
        // The refresh follows the property and not the file: it runs once when the proxy is
        // enabled, even if there is no configuration file to read.
        int expectedRefreshes;
        const char *expectedHost;
    };
    const Case cases[] = {
        {"enabled with file", true, true, 1, "proxy.example.org"},
        {"enabled without file", true, false, 1, ""},
        {"disabled", false, true, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        resetProcessState();
        int refreshes = 0;
        // Start-up calls this hook from the constructor, so it has to be installed before the
        // application object is created.
        vornik::appServices().refreshProxySettings = [&refreshes] { ++refreshes; };
        folder = std::make_unique<BaseFolder>(
            std::map<std::string, std::string>{{"proxy.enabled", c.enabled ? "true" : "false"}});
        if (c.writeFile)
            writeFile(folder->base() + "/labs/proxy_config.xml",
                      propertiesXml({{"proxy.host", "proxy.example.org"}}));
        app = std::make_unique<AppHandle>(folder->programPath());
        EXPECT_EQ(refreshes, c.expectedRefreshes);
        // In the disabled row the file exists and names a host, yet the property stays empty,
        // which shows that the file is not merged at all.
        EXPECT_EQ(str(jovTools::jovProperty::getPropertyValue("proxy.host")), c.expectedHost);
    }
}

TEST_F(AppStartup, CertificatesBesideTheProgramAreTrusted)
{
    folder = std::make_unique<BaseFolder>();
    const QString bin = folder->root() + "/bin";
    QFile::copy(QStringLiteral(VORNIK_TEST_FIXTURES "/appobject/trusted.crt"), bin + "/trusted.crt");
    // Four files cover the outcomes: a readable certificate is added, one with proper frame lines
    // but an unreadable body is reported, an empty file is passed over silently, and a file
    // without the crt ending is not looked at.
    writeFile(bin + "/broken.crt", "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n");
    writeFile(bin + "/empty.crt", "");
    writeFile(bin + "/notes.txt", "-----BEGIN CERTIFICATE-----\n");

    testing::internal::CaptureStdout();
    app = std::make_unique<AppHandle>(folder->programPath());
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_NE(out.find("Added SSL certificate from: " + (bin + "/trusted.crt").toStdString()), std::string::npos)
        << out;
    EXPECT_NE(out.find("Error adding SSL certificate from " + (bin + "/broken.crt").toStdString()),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("empty.crt"), std::string::npos) << out;
    EXPECT_EQ(out.find("notes.txt"), std::string::npos) << out;

    // The certificate is read again from the fixture and looked up in the process-wide default
    // configuration, which shows that it was really added and not just reported in the output.
    const QList<QSslCertificate> loaded =
        QSslCertificate::fromPath(QStringLiteral(VORNIK_TEST_FIXTURES "/appobject/trusted.crt"));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_TRUE(QSslConfiguration::defaultConfiguration().caCertificates().contains(loaded.first()));
}

TEST_F(AppStartup, SplashScreenFromThePropertyAndHiddenByAlerts)
{
    QTemporaryDir images;
    const QString picture = images.path() + "/splash.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    // The picture must be on disk before start(), because the splash screen is built during
    // start-up.
    ASSERT_TRUE(image.save(picture));

    start({{"splash.image", picture.toStdString()}});
    ASSERT_NE((*app)->getSplashScreen(), nullptr);
    EXPECT_TRUE((*app)->getSplashScreen()->isVisible());
    (*app)->setSplashMessage("Loading Lab");
    // The message is put together from the client version, a blank line, the given text and three
    // line breaks.
    EXPECT_EQ((*app)->getSplashScreen()->message(), "Application Version: 2.7.2\n\nLoading Lab\n\n\n");

    testing::internal::CaptureStdout();
    jovTools::jovPrompt::alert("Heads up", "");
    testing::internal::GetCapturedStdout();
    // An alert does not only hide the splash screen but drops it, so the getter gives null, and a
    // later message has to cope with that.
    EXPECT_EQ((*app)->getSplashScreen(), nullptr);
    (*app)->setSplashMessage("ignored without a splash screen");
}

TEST_F(AppStartup, SplashImageFallsBackToTheStartModule)
{
    // The property names a file that does not exist, so the search moves on to images/splash.jpg
    // inside the module named by startup.lab, here labs/intro.
    folder = std::make_unique<BaseFolder>(
        std::map<std::string, std::string>{{"splash.image", "/no/such/image.png"}, {"startup.lab", "intro"}});
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QDir().mkpath(folder->base() + "/labs/intro/images");
    ASSERT_TRUE(image.save(folder->base() + "/labs/intro/images/splash.jpg", "JPG"));
    app = std::make_unique<AppHandle>(folder->programPath());
    EXPECT_NE((*app)->getSplashScreen(), nullptr);
    (*app)->hideSplashScreen();
    EXPECT_EQ((*app)->getSplashScreen(), nullptr);
}

TEST_F(AppStartup, NoSplashImageMeansNoSplashScreen)
{
    start();
    EXPECT_EQ((*app)->getSplashScreen(), nullptr);
    (*app)->showSplashScreen("still nothing");
    // Asking for a splash screen explicitly must not create an empty one when no picture can be
    // found.
    EXPECT_EQ((*app)->getSplashScreen(), nullptr);
}

TEST_F(AppStartup, IdleTimeoutFromTheProperties)
{
    struct Case
    {
        const char *what;
        std::map<std::string, std::string> properties;
        bool running;
        int interval;
    };
    // Minutes become milliseconds: 0.5 gives 30000. A property that is present but empty counts as
    // zero and still starts the timer, whereas an absent or negative value leaves it stopped. In
    // those rows the interval of -1 is not compared.
    const Case cases[] = {
        {"half a minute", {{"timeout.minutes", "0.5"}}, true, 30000},
        {"present but empty", {{"timeout.minutes", ""}}, true, 0},
        {"negative", {{"timeout.minutes", "-1"}}, false, -1},
        {"absent", {}, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        resetProcessState();
        start(c.properties);
        EXPECT_EQ((*app)->getIdleTimer()->isRunning(), c.running);
        if (c.running) {
            EXPECT_EQ((*app)->getIdleTimer()->qtTimer.interval(), c.interval);
        }
    }
}

TEST_F(AppStartup, StartUpPiecesOfOtherSubsystemsAreCalled)
{
    int factories = 0;
    int webSettings = 0;
    QObject *handler = nullptr;
    vornik::appServices().createRendererFactory = [&factories] { ++factories; };
    vornik::appServices().configureWebSettings = [&webSettings] { ++webSettings; };
    // The hook receives the application object as parent. Through Qt's parent rule the handler is
    // then deleted together with the application, so the test must not delete it.
    vornik::appServices().createKeystrokeHandler = [&handler](QObject *parent) {
        handler = new QObject(parent);
        return handler;
    };
    start();
    EXPECT_EQ(factories, 1);
    EXPECT_EQ(webSettings, 1);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->parent(), static_cast<QObject *>(app->get()));
}

} // namespace
