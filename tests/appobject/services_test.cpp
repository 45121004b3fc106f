// The application object's other services: quitting in its fixed order, the
// idle time-out, its reactions to events, opening files and addresses, sounds,
// the guarded event delivery, the menu-bar height and accessibility.
#include "AppTestSupport.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/jovComboAction.h"
#include "app/lab/Scene.h"
#include "app/runtime/QuitReleases.h"
#include "app/runtime/VornikGuiApp.h"
#include "jovTools/events/jovTimer.h"
#include "jovTools/files/jovPageTextFileList.h"
#include "jovTools/files/jovPageTextMemory.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace apptest;
using vornik::AppServices;
using vornik::VornikApp;

namespace {

// Adds nothing to AppFixture but a suite name. Googletest builds a new fixture object for each
// test, so members start afresh, while process-wide state such as the services, the data holders
// and the release list lives outside it.
class AppObjectServices : public AppFixture
{
};

// Each release writes down its name and which objects still exist when it runs, so one comparison
// of the list checks both the order and the moments at which the updater and the data holders go.
TEST_F(AppObjectServices, QuitReleasesInOrderAndEndsTheEventLoop)
{
    // With "folivant.build" on, quitting saves the web storage;
    // QuitSavesWebStorageOnlyInTheCourseBuild starts without it and expects no save.
    start({{"folivant.build", "true"}, {"enable.updates", "true"}});
    (*app)->setCurLab("ecology");
    // Declared before resetReleases, and so destroyed after it: the releases hold a reference to
    // this list and must be out of the registry before it goes.
    std::vector<std::string> calls;
    AppServices &services = vornik::appServices();
    services.saveStudentWebStorage = [&calls](const jovString &group) {
        calls.push_back("save " + str(group));
        return true;
    };
    namespace order = vornik::quitorder;
    // Registered out of order: the places decide.
    const std::pair<int, const char *> releases[] = {
        {order::AccessMenus, "access menus"}, {order::EventLogger, "event log"}, {order::Uploader, "uploader"},
        {order::MidiPlayer, "midi"}, {order::ComboActions, "combos"}, {order::NetworkUtils, "net"},
        {order::Speech, "speech"}, {order::DrawTool, "draw tool"}, {order::Calculators, "calculators"},
        {order::LayoutDialog, "layout dialog"}, {order::ViewRendererFactory, "renderer factory"},
        {order::InfoWindows, "info windows"}, {order::InfoConfigs, "info configs"},
        {order::BreedingTemplates, "templates"}, {order::DataFormatters, "formatters"}};
    // The destructor also runs when an ASSERT leaves the test early, so releases that refer to
    // this test's locals never stay registered for a later one.
    struct ResetReleases
    {
        ~ResetReleases() { vornik::QuitReleases::reset(); }
    } resetReleases;
    for (const auto &entry : releases) {
        const std::string name = entry.second;
        // The name is captured by value because the local string ends with each pass of the loop,
        // long before the release runs.
        vornik::QuitReleases::add(entry.first, name.c_str(), [&calls, name, this] {
            // the updater goes after speech, the data holders after the renderer factory
            const bool updater = (*app)->getUpdater() != nullptr;
            // The default is an empty string, so a non-empty answer means the data holders still
            // have their values.
            const bool holders = !str(jovTools::jovDataHolder::getDataHolderValue("BaseDir", "")).empty();
            calls.push_back(name + (updater ? " U" : "") + (holders ? " H" : ""));
        });
    }
    EventLog log({"AppQuitting"});
    // Both objects must exist before quitting, or the null checks at the end would pass without
    // showing that anything was released.
    ASSERT_NE((*app)->getUpdater(), nullptr);
    ASSERT_NE(vornik::ActionManager::instance(), nullptr);

    // A zero timer fires only once exec() is running. Calling quitApp() directly before exec()
    // would end nothing, as Qt ignores a request to leave a loop that has not started.
    QTimer quit;
    quit.setSingleShot(true);
    QObject::connect(&quit, &QTimer::timeout, [this] { (*app)->quitApp(); });
    quit.start(0);
    // If quitting fails to end the loop, this ends it after ten seconds with code 1, so the test
    // fails on loopEnded instead of hanging.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safety.start(10000);
    const bool loopEnded = QCoreApplication::exec() == 0;
    safety.stop();

    EXPECT_TRUE(loopEnded);
    EXPECT_TRUE((*app)->isQuitting());
    EXPECT_EQ(log.entries, std::vector<std::string>{"appquitting"});
    EXPECT_EQ(vornik::ActionManager::instance(), nullptr);
    EXPECT_EQ((*app)->getUpdater(), nullptr);
    // The marks show where things go: "speech U H" followed by "draw tool H" puts the updater's
    // end between those two places, and "renderer factory H" followed by a bare "info windows"
    // does the same for the data holders. "access menus" was registered first and still comes
    // last. The current lab is saved before "global", and both before any release.
    const std::vector<std::string> expected = {
        "save ecology", "save global", "formatters U H", "event log U H", "uploader U H", "midi U H",
        "combos U H", "net U H", "speech U H", "draw tool H", "calculators H", "layout dialog H",
        "renderer factory H", "info windows", "info configs", "templates", "access menus"};
    EXPECT_EQ(calls, expected);
}

TEST_F(AppObjectServices, QuittingReleasesTheLabsComboActionsAndScenes)
{
    // reset() brings back the program's own releases rather than leaving the list empty; the next
    // test finds "page clipboard texts" in it straight afterwards. Those are the releases that
    // runAll() runs here.
    vornik::QuitReleases::reset();
    std::unique_ptr<jovTools::jovXMLElement> lab(jovTools::jovXMLElement::createFromString(
        "<Interface><ComboAction><Id>Grow</Id><Action>action=setdh*dh=days*value=7</Action></ComboAction>"
        "<Scene><Id>Intro</Id></Scene><Scene><Id>Pond</Id></Scene></Interface>",
        false, false));
    jovTools::jovComboAction::loadComboActions(lab.get(), jovString());
    ASSERT_TRUE(vornik::Scene::loadScenes(lab.get()));
    // Finding the entries first proves that the null answers after runAll() come from the release
    // and not from a failed load.
    ASSERT_NE(jovTools::jovComboAction::getComboAction("Grow"), nullptr);
    ASSERT_NE(vornik::Scene::getScene("Intro"), nullptr);

    vornik::QuitReleases::runAll();
    EXPECT_EQ(jovTools::jovComboAction::getComboAction("Grow"), nullptr);
    EXPECT_EQ(vornik::Scene::getScene("Intro"), nullptr);
    EXPECT_EQ(vornik::Scene::getScene("Pond"), nullptr);
}

// A page's clipboard text the memory could not take while another program
// held it is added to it when the program quits, after the web pages have
// gone: the next start knows it.
TEST_F(AppObjectServices, QuittingAddsThePagesClipboardTextsTheMemoryCouldNotTakeYet)
{
    namespace pagefiles = jovTools::pagefiles;
    vornik::QuitReleases::reset();
    bool listed = false;
    // Name and place must match in the same entry; a release of that name at another place does
    // not count.
    for (const vornik::QuitRelease &release : vornik::QuitReleases::list())
        listed = listed || (release.name == "page clipboard texts" && release.order == vornik::quitorder::PageTextMemory);
    EXPECT_TRUE(listed);
    EXPECT_GT(vornik::quitorder::PageTextMemory, vornik::quitorder::AccessMenus + 10) << "after the web pages";

    RecordedAlerts alerts;
    start();
    jovTools::jovPromptSink *before = jovTools::jovPrompt::sink();
    jovTools::jovPrompt::setSink(&alerts);
    QTemporaryDir settings;
    const QString place = settings.path() + "/folivant.settings.pagetexts";
    pagefiles::setPageTextMemory([place] { return jovString(place); });
    pagefiles::rereadPageTextMemory();
    // The old wait is kept and put back at the end. The short one lets the attempt on the held
    // file give up quickly.
    const int wait = pagefiles::lockWait();
    pagefiles::setLockWait(50);
    // This first text also creates the file: the open() below has no O_CREAT and would fail
    // without it.
    pagefiles::rememberPageText("a page text");
    // Another program holds the memory (a lock of another opening of it).
    const int other = ::open(QFile::encodeName(place).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // flock() locks belong to an opening of the file, not to the process, so this second
    // descriptor shuts out the memory's own opening just as another program would.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    testing::internal::CaptureStderr();
    // The text cannot reach the file while the lock is held. Closing the other descriptor
    // afterwards drops the lock, so quitApp() finds the file free and can add what was left
    // waiting.
    pagefiles::rememberPageText("a page text while it is held");
    testing::internal::GetCapturedStderr();
    ::close(other);

    (*app)->quitApp();
    // Rereading makes the answers below come from the file, as they would at the next start, and
    // not from what this process still has in mind.
    pagefiles::rereadPageTextMemory();
    EXPECT_TRUE(pagefiles::rememberedPageText("a page text while it is held"));
    EXPECT_TRUE(pagefiles::rememberedPageText("a page text"));
    // A text that was never remembered must stay unknown; otherwise a check that says yes to
    // everything would pass.
    EXPECT_FALSE(pagefiles::rememberedPageText("the student's text"));
    // That it was held is told once, in an alert.
    QCoreApplication::processEvents();
    jovTools::jovPrompt::setSink(before);
    ASSERT_EQ(alerts.said.size(), 1u);
    // rfind() with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(alerts.said[0].rfind("Page texts memory held: ", 0), 0u) << alerts.said[0];
    pagefiles::setLockWait(wait);
    pagefiles::setPageTextMemory(nullptr);
    pagefiles::rereadPageTextMemory();
}

// Only the default settings are used here, so the counter must stay at zero even though a save
// function is in place.
TEST_F(AppObjectServices, QuitSavesWebStorageOnlyInTheCourseBuild)
{
    start();
    int saves = 0;
    vornik::appServices().saveStudentWebStorage = [&saves](const jovString &) {
        ++saves;
        return true;
    };
    (*app)->quitApp();
    EXPECT_EQ(saves, 0);
}

TEST_F(AppObjectServices, IdleTimeout)
{
    start();
    jovTools::jovTimer *timer = (*app)->getIdleTimer();
    struct Case
    {
        float minutes;
        bool running;
        int interval;
    };
    // Minutes become milliseconds: 0.5 gives 0.5 * 60000 = 30000. Zero is a valid time-out that
    // leaves the timer running with interval 0; only the negative value stops it. The -1 interval
    // is a filler, as a stopped timer's interval is not compared.
    const Case cases[] = {{0.5f, true, 30000}, {2.0f, true, 120000}, {0.0f, true, 0}, {-1.0f, false, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minutes);
        (*app)->setTimeout(c.minutes);
        EXPECT_EQ(timer->isRunning(), c.running);
        if (c.running) {
            EXPECT_EQ(timer->qtTimer.interval(), c.interval);
        }
    }

    (*app)->resetTimeout(); // a stopped idle timer stays stopped
    EXPECT_FALSE(timer->isRunning());

    (*app)->setTimeout(0.5f);
    // The handler is called directly, so the test need not wait half a minute. It must broadcast
    // the event once and start the timer again.
    EventLog log({"IdleTimeout"});
    (*app)->onIdleTimer();
    EXPECT_EQ(log.entries, std::vector<std::string>{"idletimeout"});
    EXPECT_TRUE(timer->isRunning());
    // Of the 30000 ms, more than 29000 must be left, which holds only just after a restart; the
    // second of slack covers the time the test itself takes.
    EXPECT_GT(timer->qtTimer.remainingTime(), 29000);
}

TEST_F(AppObjectServices, ExecutedActionsRestartTheIdleTimer)
{
    start({{"timeout.minutes", "1"}});
    QTimer &timer = (*app)->getIdleTimer()->qtTimer;
    ASSERT_TRUE(timer.isActive());
    timer.setTimerType(Qt::PreciseTimer); // whole milliseconds in remainingTime()
    (*app)->resetTimeout();
    QThread::msleep(300);
    // One minute is 60000 ms, so after a sleep of 300 at most about 59700 are left. The action
    // must lift that above 59800 again, which leaves it 200 ms to run in.
    ASSERT_LT(timer.remainingTime(), 59800);
    EXPECT_EQ(vornik::ActionManager::PerformAction("action=broadcastmessage*eventid=Ping", nullptr, false, vornik::ActionOrigin::Program), 0);
    EXPECT_GT(timer.remainingTime(), 59800);
}

TEST_F(AppObjectServices, ReactionsToEvents)
{
    start();
    int waits = 0;
    int waitedSeconds = 0;
    int refreshes = 0;
    int updates = 0;
    AppServices &services = vornik::appServices();
    // The replacement records the seconds and returns at once, so the test never really waits.
    services.waitForCloudThreads = [&](int seconds) {
        ++waits;
        waitedSeconds = seconds;
    };
    services.refreshProxySettings = [&refreshes] { ++refreshes; };
    services.updateModule = [&updates](const jovString &, bool, bool, vornik::ModuleUpdateDone) { ++updates; };

    jovTools::Broadcaster::Broadcast("AboutToQuit", "ALL_MODELS");
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(waitedSeconds, 10);

    struct Case
    {
        const char *setting;
        int refreshes;
        int updates;
    };
    // The match is case-sensitive: "proxy" refreshes the proxy settings but "Proxy.Host" does not.
    // "rest.server" asks for a module update and no refresh, and "sound.off" does neither.
    const Case cases[] = {
        {"http.proxy.host", 1, 0}, {"proxy", 1, 0}, {"Proxy.Host", 0, 0}, {"sound.off", 0, 0}, {"rest.server", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        // Cleared for each row, so the expected numbers count one broadcast and not a running
        // total.
        refreshes = 0;
        updates = 0;
        jovTools::Broadcaster::Broadcast("ApplicationSettingChanged", "ALL_MODELS", {{"Setting", c.setting}});
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(updates, c.updates);
    }
}

TEST_F(AppObjectServices, ServerChangeMovesTheUserFolderUnlessReinitialisationIsOff)
{
    start();
    int updates = 0;
    vornik::appServices().updateModule = [&updates](const jovString &, bool, bool, vornik::ModuleUpdateDone) {
        ++updates;
    };
    const char *list = "server.environment.list";
    // The server's host names the user folder, with dots turned into hyphens: next.example.org
    // becomes next-example-org.
    jovTools::jovDataHolder::setDataHolderValue(list, R"([{"id":"a","url":"https://next.example.org"}])",
                                                "properties");
    jovTools::Broadcaster::Broadcast("ApplicationSettingChanged", "ALL_MODELS", {{"Setting", "rest.server"}});
    EXPECT_EQ(str(VornikApp::getSaveDir()), (QDir::homePath() + "/Vornik/next-example-org").toStdString());
    EXPECT_EQ(updates, 1);

    // With this property set, the same broadcast changes nothing: the folder keeps the earlier
    // server's name and the count stays at the 1 from the first change.
    jovTools::jovDataHolder::setDataHolderValue("disable.runtime.reinitialization", "true", "properties");
    jovTools::jovDataHolder::setDataHolderValue(list, R"([{"id":"a","url":"https://third.example.org"}])",
                                                "properties");
    jovTools::Broadcaster::Broadcast("ApplicationSettingChanged", "ALL_MODELS", {{"Setting", "rest.server"}});
    EXPECT_EQ(str(VornikApp::getSaveDir()), (QDir::homePath() + "/Vornik/next-example-org").toStdString());
    EXPECT_EQ(updates, 1);
}

TEST_F(AppObjectServices, OpeningFilesHandsTheSystemOneFileAddress)
{
    start();
    std::vector<QUrl> opened;
    bool answer = true;
    // The answer is read through a reference at each call, so the test can change it later. The
    // address is recorded whatever the answer is.
    vornik::appServices().openUrl = [&](const QUrl &url) {
        opened.push_back(url);
        return answer;
    };
    QTemporaryDir dir;
    // Spaces, quotes and shell characters must come through unchanged as part of one file name.
    // The file is really written because a missing one is refused.
    const QString tricky = dir.path() + "/notes; rm -rf ~ & $(echo x) 'quoted'.txt";
    writeFile(tricky, "text");

    // A missing file and an empty path are turned down before the system is asked, so nothing is
    // recorded.
    EXPECT_FALSE(VornikApp::openFileWithSystem(jovString(dir.path() + "/missing.txt")));
    EXPECT_FALSE(VornikApp::openFileWithSystem(""));
    EXPECT_TRUE(opened.empty());

    EXPECT_TRUE(VornikApp::openFileWithSystem(jovString(tricky)));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(opened[0].toLocalFile(), tricky);

    // A refusal by the system is passed back to the caller. The attempt still counts as the second
    // entry, which is why the web address below is the third.
    answer = false;
    EXPECT_FALSE(VornikApp::openFileWithSystem(jovString(tricky)));

    VornikApp::openExternalBrowserToUrl("https://example.org/a page?x=1");
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].host(), "example.org");
    // path() leaves out the query, so "?x=1" is not part of it, and the space in the address
    // survives.
    EXPECT_EQ(opened[2].path(), "/a page");

    EXPECT_EQ(str(VornikApp::getFileUrlPrefix()), "file://");
    EXPECT_EQ(str(VornikApp::fixFileUrl("file:///x y")), "file:///x y");
}

TEST_F(AppObjectServices, SoundManagerOnlyWithAWindowSystemAndSoundOn)
{
    struct Case
    {
        bool gui;
        const char *soundOff;
        bool expectManager;
    };
    const Case cases[] = {{false, "false", false}, {true, "true", false}, {true, "false", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.gui ? "gui " : "no gui ") + c.soundOff);
        // The application of the previous row goes first, so each row sets up and counts its own
        // sound manager.
        app.reset();
        resetProcessState();
        int created = 0;
        int destroyed = 0;
        std::vector<std::string> played;
        // Only the address is used, as a non-null manager to hand around; the replacement
        // functions never look inside it.
        static int token;
        auto *fake = reinterpret_cast<jovTools::jovSoundManager *>(&token);
        AppServices &services = vornik::appServices();
        services.createSoundManager = [&created, fake](const jovString &) {
            ++created;
            return fake;
        };
        services.destroySoundManager = [&destroyed](jovTools::jovSoundManager *) { ++destroyed; };
        services.playSound = [&played](jovTools::jovSoundManager *, const jovString &name) {
            played.push_back(str(name));
            return true;
        };
        start({{"sound.off", c.soundOff}});
        jovGlobals::gHasGui = c.gui;
        // Asked twice on purpose: the count of 1 below then shows that the second call reuses the
        // manager instead of making another.
        EXPECT_EQ((*app)->getSoundManager() != nullptr, c.expectManager);
        EXPECT_EQ((*app)->getSoundManager() != nullptr, c.expectManager);
        EXPECT_EQ((*app)->playSound("chime"), c.expectManager);
        EXPECT_EQ(created, c.expectManager ? 1 : 0);
        jovGlobals::gHasGui = false;
        // Ending the application must give the manager back exactly once, and must not call the
        // destroy function when none was made.
        app.reset();
        EXPECT_EQ(destroyed, c.expectManager ? 1 : 0);
        EXPECT_EQ(played.size(), c.expectManager ? 1u : 0u);
    }
}

TEST_F(AppObjectServices, AccessibilityFromActionOrProperty)
{
    struct Case
    {
        const char *actionText; // null: no action
        const char *property;
        bool expected;
    };
    // Either source is enough: "accessible=yes" switches it on although the property is false, and
    // "accessible=no" does not switch off a property that is true.
    const Case cases[] = {
        {nullptr, "false", false}, {nullptr, "true", true},
        {"action=speak*accessible=yes", "false", true}, {"action=speak*accessible=no", "true", true},
        {"action=speak*accessible=no", "false", false}, {"action=speak", "false", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.actionText ? c.actionText : "(none)");
        app.reset();
        resetProcessState();
        start({{"accessible.enabled", c.property}});
        std::unique_ptr<vornik::Action> action(c.actionText ? vornik::Action::actionFromUrl(c.actionText) : nullptr);
        if (c.actionText) {
            // An action text that could not be read would give null and silently test the case
            // without an action.
            ASSERT_NE(action, nullptr);
        }
        EXPECT_EQ(vornik::accessibilityEnabled(action.get()), c.expected);
    }
}

TEST_F(AppObjectServices, MenuBarHeightOfTheMainWindow)
{
    start();
    EXPECT_EQ(vornik::getSystemMenubarHeight(), 0);
    auto *standIn = qobject_cast<QMainWindow *>((*app)->getMainWindow());
    ASSERT_NE(standIn, nullptr);
    // menuWidget() only looks, whereas QMainWindow::menuBar() creates a bar when there is none, so
    // it cannot be used for this check.
    EXPECT_EQ(standIn->menuWidget(), nullptr); // asking made no menu bar

    QMainWindow window;
    window.menuBar()->addMenu("File");
    // A fixed height gives a known number without showing the window or depending on the
    // platform's style.
    window.menuBar()->setFixedHeight(23);
    vornik::appServices().mainWindow = [&window]() -> QWidget * { return &window; };
    EXPECT_EQ(vornik::getSystemMenubarHeight(), 23);
}

// deliverGuarded() is static and the lambda takes the place of the real delivery, so no fixture is
// needed. Trying both results rules out a constant answer.
TEST(AppGuardedDelivery, ResultPassesThrough)
{
    QObject receiver;
    QEvent event(QEvent::User);
    EXPECT_TRUE(vornik::VornikGuiApp::deliverGuarded(&receiver, &event, [] { return true; }));
    EXPECT_FALSE(vornik::VornikGuiApp::deliverGuarded(&receiver, &event, [] { return false; }));
}

// EXPECT_DEATH runs the call in a child process and passes if that ends with a failure and its
// error output matches the text. The "threadsafe" style starts the test program anew for the child
// instead of going on from a bare fork, which matters once other threads exist.
TEST(AppGuardedDeliveryDeathTest, ExceptionEndsTheProgram)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    QObject receiver;
    receiver.setObjectName("speciesTable");
    QEvent event(QEvent::MouseButtonPress);
    EXPECT_DEATH(vornik::VornikGuiApp::deliverGuarded(&receiver, &event,
                                                      []() -> bool { throw std::runtime_error("bad data"); }),
                 "Exiting due to exception caught");
}

} // namespace
