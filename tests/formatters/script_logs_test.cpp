// Table formatters as the output logs of scripts, and what they install in
// the application object.
#include "formatters_test_support.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionPerformer.h"
#include "action/Script.h"
#include "action/jovComboAction.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "data/TableDataFormatter.h"
#include "jovTools/packets/jovDataFormatter.h"
#include "jovTools/values/jovDataHolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace jovTools;
using formatterstest::xml;
using vornik::Action;
using vornik::ActionManager;

namespace {

class ScriptLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // What the program installs at start-up (other tests of the program may have reset it).
        vornik::TableDataFormatter::installInApplication();
        jovDataHolder::clearAllDataHolders();
        ActionManager::setHost(&host);
        manager = ActionManager::Init();
        handle("writeoutputlog", [](Action *action) {
            jovDataFormatter *formatter = jovDataFormatter::getDataFormatter(action->getArgumentValue("id", true));
            if (!formatter)
                return 1;
            formatter->writeFormatterData();
            return 0;
        });
        // action=test*do=row takes a row of the run's log, do=drop deletes it by id.
        handle("test", [](Action *action) {
            const jovString what = action->getArgumentValue("do", true);
            if (what == "row") {
                if (jovDataFormatter *formatter = jovDataFormatter::getDataFormatter("runlog"))
                    formatter->getDataFromSources();
            } else if (what == "drop") {
                jovDataFormatter::deleteFormatter("runlog");
            }
            return 0;
        });
    }
    void TearDown() override
    {
        jovComboAction::deleteComboActions(0);
        ActionManager::Release();
        ActionManager::setHost(nullptr);
        jovDataFormatter::deleteAllFormatters();
        jovDataHolder::clearAllDataHolders();
    }

    void handle(const char *name, std::function<int(Action *)> handler)
    {
        manager->getPerformerForName(name)->registerHandler(name, std::move(handler));
    }

    void loadScript(const char *actions)
    {
        const std::string text = "<Lab><Script><Id>Run</Id><OutputLog><Id>runlog</Id><OutputFile>" +
                                 dir.path().toStdString() +
                                 "/run.txt</OutputFile><DataSources><DataHolder><Id>n</Id></DataHolder>"
                                 "<Label>n</Label></DataSources></OutputLog>" +
                                 actions + "</Script></Lab>";
        auto element = xml(text.c_str());
        vornik::Script::loadScripts(element.get());
    }

    QByteArray logText()
    {
        const QStringList files = QDir(dir.path()).entryList({"run-*.txt"}, QDir::Files);
        return files.size() == 1 ? testsupport::readAll(dir.path() + "/" + files[0]) : QByteArray("no single log");
    }

    QTemporaryDir dir;
    formatterstest::FakeHost host;
    ActionManager *manager = nullptr;
};

TEST_F(ScriptLogTest, AScriptsOutputLogIsWrittenWhenItsRunEnds)
{
    loadScript("<Action>action=test*do=row</Action><Action>action=test*do=row</Action>");
    jovDataHolder::setDataHolderValue("n", "5");
    ActionManager::PerformAction("action=comboaction*id=Run", nullptr, false);
    EXPECT_EQ(logText(), QByteArray("n\t\n5\t\n5\t\n"));
    // The run's formatter is gone with its run.
    EXPECT_EQ(jovDataFormatter::getDataFormatter("runlog"), nullptr);
}

TEST_F(ScriptLogTest, AFormatterDeletedDuringTheRunIsNotDeletedAgain)
{
    loadScript("<Action>action=test*do=row</Action><Action>action=test*do=drop</Action>");
    ActionManager::PerformAction("action=comboaction*id=Run", nullptr, false);
    EXPECT_EQ(jovDataFormatter::getDataFormatter("runlog"), nullptr);
    EXPECT_EQ(logText(), QByteArray("no single log")); // nothing left to write
}

TEST(ApplicationServices, TheEvaluatorAndTheQuitReleaseAreInstalled)
{
    // What the program installs at start-up (other tests of the program may have reset it).
    vornik::DataHolderFunctionEvaluator::installInApplication();
    vornik::TableDataFormatter::installInApplication();
    auto &services = vornik::appServices();
    ASSERT_TRUE(static_cast<bool>(services.createDataHolderFunctionEvaluator));
    std::unique_ptr<jovDataHolder> evaluator(services.createDataHolderFunctionEvaluator());
    EXPECT_NE(dynamic_cast<vornik::DataHolderFunctionEvaluator *>(evaluator.get()), nullptr);

    auto element = xml("<OutputLog><Id>atquit</Id></OutputLog>");
    auto *formatter = new vornik::TableDataFormatter(element.get());
    auto alive = formatter->aliveFlag();
    bool released = false;
    for (const vornik::QuitRelease &release : vornik::QuitReleases::list()) {
        if (release.order == vornik::quitorder::DataFormatters && release.release) {
            release.release();
            released = true;
        }
    }
    ASSERT_TRUE(released);
    EXPECT_FALSE(*alive);
    EXPECT_EQ(jovDataFormatter::getDataFormatter("atquit"), nullptr);
}

} // namespace
