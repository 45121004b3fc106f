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
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace jovTools;
using formatterstest::xml;
using vornik::Action;
using vornik::ActionManager;

namespace {

// Runs scripts with an output log through the action manager. The log is reached by its id alone,
// since the tests hold no pointer to a formatter that a run makes.
class ScriptLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        // What the program installs at start-up (other tests of the program may have reset it).
        vornik::TableDataFormatter::installInApplication();
        jovDataHolder::clearAllDataHolders();
        ActionManager::setHost(&host);
        manager = ActionManager::Init();
        // The formatter is looked up when the action is performed, not when it is registered, so
        // one deleted during the run gives result 1 instead of a stale pointer.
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
                // The lookup gives null once the log has been dropped, and the action then does
                // nothing.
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
        // Taken down in the reverse order: the scripts go while the manager still exists, and the
        // host is cleared only after the manager is released.
        jovComboAction::deleteComboActions(0);
        ActionManager::Release();
        ActionManager::setHost(nullptr);
        jovDataFormatter::deleteAllFormatters();
        jovDataHolder::clearAllDataHolders();
    }

    void handle(const char *name, std::function<int(Action *)> handler)
    {
        // The page script test registers "test" a second time and counts on its own handler being
        // the one that is performed.
        manager->getPerformerForName(name)->registerHandler(name, std::move(handler));
    }

    void loadScript(const char *actions)
    {
        // The id "runlog" must agree with the one the "test" handler looks up, and the label "n"
        // becomes the head of the log's only column.
        const std::string text = "<Lab><Script><Id>Run</Id><OutputLog><Id>runlog</Id><OutputFile>" +
                                 dir.path().toStdString() +
                                 "/run.txt</OutputFile><DataSources><DataHolder><Id>n</Id></DataHolder>"
                                 "<Label>n</Label></DataSources></OutputLog>" +
                                 actions + "</Script></Lab>";
        // The parsed element is destroyed on return, before the script is performed, so the run
        // cannot lean on it.
        auto element = xml(text.c_str());
        vornik::Script::loadScripts(element.get());
    }

    QByteArray logText()
    {
        // The stamp in the file name is not known to the test, hence the pattern. No match and
        // several matches both give "no single log", a text that no log here contains.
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
    // Set after loading, so the 5 in the log shows that the holder is read when a row is taken.
    jovDataHolder::setDataHolderValue("n", "5");
    ActionManager::PerformAction("action=comboaction*id=Run", nullptr, false);
    // One head line with the label, then one line for each of the two row actions; each cell ends
    // with a tab, the last one too.
    EXPECT_EQ(logText(), QByteArray("n\t\n5\t\n5\t\n"));
    // The run's formatter is gone with its run.
    EXPECT_EQ(jovDataFormatter::getDataFormatter("runlog"), nullptr);
}

TEST_F(ScriptLogTest, AFormatterDeletedDuringTheRunIsNotDeletedAgain)
{
    // The first action takes a row, so there would be something to write if the second did not
    // delete the formatter with it.
    loadScript("<Action>action=test*do=row</Action><Action>action=test*do=drop</Action>");
    ActionManager::PerformAction("action=comboaction*id=Run", nullptr, false);
    EXPECT_EQ(jovDataFormatter::getDataFormatter("runlog"), nullptr);
    EXPECT_EQ(logText(), QByteArray("no single log")); // nothing left to write
}

TEST_F(ScriptLogTest, APagesScriptWritesItsLogNoFurtherThanTheSaveFolderWhenItsRunEnds)
{
    // The log's folder below the save folder turns into a link that leads
    // out while the run goes on: a page's log writes nothing outside, the
    // program's own log writes as ever.
    const QString save = dir.path() + "/save";
    host.saveDir = jovString(save);
    struct Case
    {
        const char *name;
        vornik::ActionOrigin origin;
        bool flip;
        bool landsInside;
        bool landsOutside;
    };
    // The flipped cases differ only in the script's origin: the page's log lands in neither
    // folder, the program's goes through the link to the outside one.
    const Case cases[] = {
        {"page", vornik::ActionOrigin::Page, false, true, false},
        {"pageflipped", vornik::ActionOrigin::Page, true, false, false},
        {"programflipped", vornik::ActionOrigin::Program, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString logs = save + "/" + c.name;
        const QString outside = dir.path() + "/outside-" + c.name;
        ASSERT_TRUE(QDir().mkpath(logs) && QDir().mkpath(outside));
        // The handler refers to locals of this pass of the loop, so it must not be performed after
        // the pass; the next pass registers its own.
        handle("test", [&](Action *action) {
            const jovString what = action->getArgumentValue("do", true);
            if (what == "row") {
                if (jovDataFormatter *formatter = jovDataFormatter::getDataFormatter("pagelog"))
                    formatter->getDataFromSources();
            } else if (what == "flip" && c.flip) {
                // The link can only be made once the real folder is gone from that path. The row
                // has been taken by then, but the file is written at the end of the run, through
                // the unchanged path.
                QDir(logs).removeRecursively();
                QFile::link(outside, logs);
            }
            return 0;
        });
        const std::string text = std::string("<Script><Id>PageRun</Id><OutputLog><Id>pagelog</Id><OutputFile>")
                                 + logs.toStdString()
                                 + "/run.txt</OutputFile><DataSources><DataHolder><Id>n</Id></DataHolder>"
                                   "<Label>n</Label></DataSources></OutputLog>"
                                   "<Action>action=test*do=row</Action><Action>action=test*do=flip</Action>"
                                   "</Script>";
        auto element = xml(text.c_str());
        // Made directly rather than by loadScripts, because the origin is given to the
        // constructor. The test keeps no pointer; the run finds the script by its id.
        new vornik::Script(element.get(), c.origin);
        jovDataHolder::setDataHolderValue("n", "7");
        ActionManager::PerformAction("action=comboaction*id=PageRun", nullptr, false);
        const QStringList outsideFiles = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(c.landsOutside, outsideFiles.size() == 1) << outsideFiles.join(",").toStdString();
        // The comparison above would also pass with two files outside, so emptiness is checked
        // separately.
        if (!c.landsOutside) {
            EXPECT_TRUE(outsideFiles.isEmpty()) << outsideFiles.join(",").toStdString();
        }
        if (c.landsInside) {
            const QStringList files = QDir(logs).entryList({"run-*.txt"}, QDir::Files);
            ASSERT_EQ(1, files.size());
            EXPECT_EQ(testsupport::readAll(logs + "/" + files[0]), QByteArray("n\t\n7\t\n"));
        }
        // The next pass makes a script with the same id, so this one has to go first.
        jovComboAction::deleteComboActions(0);
    }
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
    // Not held by a smart pointer, because the release at quit is expected to delete it; an owner
    // here would delete it twice.
    auto *formatter = new vornik::TableDataFormatter(element.get());
    // Taken beforehand, as the formatter itself cannot be asked once it is deleted.
    auto alive = formatter->aliveFlag();
    bool released = false;
    for (const vornik::QuitRelease &release : vornik::QuitReleases::list()) {
        if (release.order == vornik::quitorder::DataFormatters && release.release) {
            release.release();
            released = true;
        }
    }
    // Without a release that ran, the checks below would say nothing about quitting.
    ASSERT_TRUE(released);
    EXPECT_FALSE(*alive);
    EXPECT_EQ(jovDataFormatter::getDataFormatter("atquit"), nullptr);
}

} // namespace
