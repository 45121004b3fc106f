// The application actions carried out through the application object: the
// step interval, opening files and addresses, the clipboard, and quitting
// from inside combo actions and scripts.
#include "AppTestSupport.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionPerformer.h"
#include "action/ActionQueue.h"
#include "action/Script.h"
#include "action/jovComboAction.h"
#include "app/runtime/ApplicationCommands.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

using namespace apptest;
using vornik::ActionManager;
using vornik::VornikApp;

namespace {

class AppObjectCommands : public AppFixture
{
protected:
    void startWithCommands()
    {
        start();
        vornik::registerApplicationCommands();
        if (!ActionManager::instance())
            ActionManager::Init();
        vornik::appServices().openUrl = [this](const QUrl &url) {
            opened.push_back(url.toString());
            return true;
        };
    }
    int perform(const jovString &text) { return ActionManager::PerformAction(text, nullptr, false, vornik::ActionOrigin::Program); }

    std::vector<QString> opened;
};

TEST_F(AppObjectCommands, ConfigureTimerTakesSecondsAndCutsTheFraction)
{
    startWithCommands();
    const int before = (*app)->getIdealStepInterval();
    EXPECT_EQ(perform("action=configuretimer"), 0);
    EXPECT_EQ((*app)->getIdealStepInterval(), before);
    EXPECT_EQ(perform("action=configuretimer*stepinterval=0.25"), 0);
    EXPECT_EQ((*app)->getIdealStepInterval(), 250);
    EXPECT_EQ(perform("action=configuretimer*stepinterval=0.0005"), 0);
    EXPECT_EQ((*app)->getIdealStepInterval(), 0);
}

TEST_F(AppObjectCommands, OpenFileFindsTheFirstCandidateOrOpensTheAddress)
{
    startWithCommands();
    const QString inLabs = folder->base() + "/labs/pond/page.html";
    ASSERT_TRUE(writeFile(inLabs, "<html/>"));

    EXPECT_EQ(perform("action=openfile*path=https://example.org/a"), 0);
    EXPECT_EQ(perform("action=openfile*path=pond/page.html"), 0);
    EXPECT_EQ(perform(jovString("action=openfile*path=") + jovString(inLabs)), 0);
    EXPECT_EQ(perform("action=openfile*path=pond/missing.html"), 0);
    EXPECT_EQ(perform("action=openfile*path=HTTP_not_an_address"), 0);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QString("https://example.org/a"));
    EXPECT_EQ(opened[1], QString("file://") + QDir::cleanPath(folder->base() + "/labs") + "/pond/page.html");
    EXPECT_EQ(opened[2], QString("file://") + inLabs);
}

// What a page hands to the system is held to what pages read: a web address,
// or a file of the running lab, the shared labs folder or the save folder,
// however it is named; nothing else of the user's.
TEST_F(AppObjectCommands, APageOpensOnlyAddressesAndFilesItMayRead)
{
    startWithCommands();
    const QString pond = folder->addModule("pond");
    ASSERT_TRUE(writeFile(pond + "/page.html", "<html/>"));
    (*app)->setCurrentLabPath(jovString(pond));
    const QString outside = folder->root() + "/outside/id_rsa";
    ASSERT_TRUE(writeFile(outside, "PRIVATE KEY"));
    const struct
    {
        QString path;
        bool opened;
    } cases[] = {
        {"https://example.org/a", true},
        {"pond/page.html", true},
        {"file://" + pond + "/page.html", true},
        {"file://" + outside, false},
        {outside, false},
        {"pond/../../outside/id_rsa", false},
        {"file://" + pond + "/../../outside/id_rsa", false},
        {"http/../../outside/id_rsa", false},
    };
    testing::internal::CaptureStderr();
    for (const auto &c : cases) {
        opened.clear();
        EXPECT_EQ(ActionManager::PerformAction(jovString("action=openfile*path=") + jovString(c.path), nullptr, false,
                                               vornik::ActionOrigin::Page),
                  c.opened ? 0 : 1)
            << c.path.toStdString();
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.path.toStdString();
    }
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Action refused (page): openfile: a page reads files only inside the lab's module folders, "
                         "the shared labs folder and the save folder: " + outside.toStdString()),
              std::string::npos)
        << lines;
    // The lab's own actions open what they name, as before.
    opened.clear();
    EXPECT_EQ(perform(jovString("action=openfile*path=file://") + jovString(outside)), 0);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(AppObjectCommands, ClipboardCommands)
{
    startWithCommands();
    EXPECT_EQ(perform("action=sendtoclipboard*data=copied text"), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("copied text"));
    // Nothing has the keyboard focus here.
    for (const char *name : {"copy", "cut", "paste"})
        EXPECT_EQ(perform(jovString("action=") + name), 1) << name;
}

// A combo action that notes when it is destroyed.
class WatchedCombo : public jovTools::jovComboAction
{
public:
    explicit WatchedCombo(jovTools::jovXMLElement *element, bool *destroyed)
        : jovTools::jovComboAction(element), mDestroyed(destroyed)
    {
    }
    ~WatchedCombo() override { *mDestroyed = true; }

private:
    bool *mDestroyed;
};

// Notes, when quitting begins its releases ("AppQuitting"), whether a queue
// of the action manager is still being flushed.
class ReleaseWatch : public jovTools::Listener
{
public:
    ReleaseWatch() : jovTools::Listener(nullptr) { registerAsListener("AppQuitting", "ALL_MODELS"); }
    void listen(ListenerEvent, void *) override
    {
        ++releases;
        if (ActionManager *manager = ActionManager::instance()) {
            for (const auto &entry : manager->getQueues())
                flushing = flushing || entry.second->isFlushing();
        }
    }
    int releases = 0;
    bool flushing = false;
};

// An action of a combo action or script that quits ends the program with 0,
// once the flush that ran it has returned: the actions after it run on a live
// manager, the releases never begin under a running flush. A combo action
// that deletes itself finishes its run on a live object, and is gone after.
TEST_F(AppObjectCommands, QuittingAndSelfDeletingCombosEndTheirRunsOnLiveObjects)
{
    struct Case
    {
        const char *what;
        const char *combo; // the "ComboAction" element loaded as a watched combo action, if any
        const char *script; // a script file written into the base folder, if any
        const char *perform;
        bool quits;
        std::vector<std::string> ran; // the "test" actions, as the handler saw them
    };
    const Case cases[] = {
        {"quit alone", "<ComboAction><Id>Bye</Id><Action>action=quit</Action></ComboAction>", nullptr,
         "action=comboaction*id=Bye", true, {}},
        {"quit, then another action",
         "<ComboAction><Id>Bye</Id><Action>action=quit</Action><Action>action=test*n=after</Action></ComboAction>",
         nullptr, "action=comboaction*id=Bye", true, {"action=test*n=after"}},
        {"a script quitting when done", nullptr,
         "<Script><Id>Batch</Id><Action>action=test*n=1</Action><Action>action=test*n=2</Action></Script>",
         "action=runscriptfromfile*noalerts=true*quitwhendone=true*file=", true,
         {"action=test*n=1", "action=test*n=2"}},
        {"a combo action deleting itself",
         "<ComboAction><Id>Once</Id><Argument>word</Argument><Action>action=deletecomboaction*id=Once</Action>"
         "<Action>action=test*said=#word#</Action></ComboAction>",
         nullptr, "action=comboaction*id=Once*word=hello", false, {"action=test*said=hello"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        resetProcessState();
        startWithCommands();
        ActionManager *manager = ActionManager::instance();
        ASSERT_NE(manager, nullptr);

        bool comboDestroyed = false;
        if (c.combo) {
            std::unique_ptr<jovTools::jovXMLElement> element(
                jovTools::jovXMLElement::createFromString(c.combo, false, false));
            ASSERT_NE(element, nullptr);
            new WatchedCombo(element.get(), &comboDestroyed);
        }
        jovString perform(c.perform);
        if (c.script) {
            const QString file = folder->base() + "/batch.xml";
            ASSERT_TRUE(writeFile(file, c.script));
            perform += jovString(file);
        }
        std::vector<std::string> ran;
        manager->getPerformerForName("test")->registerHandler("test", [&](vornik::Action *action) {
            std::string seen = str(action->toString());
            if (!ActionManager::instance())
                seen += " (no manager)";
            if (comboDestroyed)
                seen += " (combo destroyed)";
            ran.push_back(seen);
            return 0;
        });
        ReleaseWatch watch;

        // Performed from the event loop, as a menu item's or a scene's action is.
        QTimer::singleShot(0, [&] {
            ActionManager::PerformAction(perform, nullptr, false, vornik::ActionOrigin::Program);
            if (!(*app)->isQuitting())
                QCoreApplication::exit(5);
        });
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        safety.start(10000);
        const int ended = QCoreApplication::exec();
        safety.stop();

        EXPECT_EQ(ran, c.ran);
        EXPECT_FALSE(watch.flushing) << "released under a running flush";
        if (c.quits) {
            EXPECT_EQ(ended, 0);
            EXPECT_TRUE((*app)->isQuitting());
            EXPECT_EQ((*app)->exitCode(), 0);
            EXPECT_EQ(watch.releases, 1);
            EXPECT_EQ(ActionManager::instance(), nullptr);
        } else {
            EXPECT_EQ(ended, 5);
            EXPECT_EQ(ActionManager::instance(), manager);
            EXPECT_EQ(watch.releases, 0);
        }
        if (c.combo) {
            EXPECT_TRUE(comboDestroyed) << "the combo action outlived its run";
            EXPECT_EQ(jovTools::jovComboAction::getComboAction("Once"), nullptr);
        }
    }
}

} // namespace
