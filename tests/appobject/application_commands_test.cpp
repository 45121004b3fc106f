// The application actions carried out through the application object: the
// step interval, opening files and addresses, and the clipboard.
#include "AppTestSupport.h"

#include "action/ActionManager.h"
#include "app/runtime/ApplicationCommands.h"

#include <QClipboard>
#include <QGuiApplication>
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
    int perform(const jovString &text) { return ActionManager::PerformAction(text, nullptr, false); }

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

TEST_F(AppObjectCommands, ClipboardCommands)
{
    startWithCommands();
    EXPECT_EQ(perform("action=sendtoclipboard*data=copied text"), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("copied text"));
    // Nothing has the keyboard focus here.
    for (const char *name : {"copy", "cut", "paste"})
        EXPECT_EQ(perform(jovString("action=") + name), 1) << name;
}

} // namespace
