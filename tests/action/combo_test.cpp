// Combo actions and scripts: argument substitution per run, start and finish
// broadcasts, loops, lifespans, one script at a time, output logs, launchers.
#include "ActionTestSupport.h"
#include "action/Action.h"
#include "action/ActionPerformer.h"
#include "action/Script.h"
#include "action/SlotActionLauncher.h"
#include "action/jovComboAction.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using jovTools::jovComboAction;
using jovTools::jovString;
using vornik::Action;
using vornik::ActionManager;

namespace {

// Drives combo actions and scripts through action strings and compares what happened with an
// expected log. The fixture loads XML definitions, performs strings against a fake host and model,
// and collects handler calls and broadcasts in one vector, so their order relative to each other
// can be checked. An action with a timestep waits until a test raises the model's timestep and
// flushes the queues. Manager, host pointer and combo registries are static, so each fixture test
// sets them up and clears them again. The launcher test at the end does without the fixture and
// makes its own manager.
std::unique_ptr<jovTools::jovXMLElement> xml(const char *text)
{
    return std::unique_ptr<jovTools::jovXMLElement>(jovTools::jovXMLElement::createFromString(text, false, true));
}

// Writes broadcasts into the same log as the actions. One that carries a ComboId becomes, for
// example, "comboactionstarted:Grow"; one without it is logged as the bare event id.
class EventLog : public jovTools::Listener
{
public:
    EventLog() : jovTools::Listener(nullptr)
    {
        for (const char *name : {"comboactionstarted", "comboactionfinished", "ScriptStarted", "ScriptFinished"})
            registerAsListener(name, "ALL_MODELS");
    }
    void listen(ListenerEvent event, void *) override
    {
        jovString entry = event.getEventId();
        const jovString combo = event.getArgumentValueForKey("ComboId");
        if (!combo.IsEmpty())
            entry += jovString(":") + combo;
        log->push_back(entry);
    }
    // Null until SetUp fills it in, while the listener is registered from construction on. No
    // broadcast may go out in between, since listen uses the pointer unchecked.
    std::vector<jovString> *log = nullptr;
};

class ComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ActionManager::setHost(&host);
        manager = ActionManager::Init();
        for (const char *name : {"test", "debugprint"}) {
            // Both handlers log the action as it arrives, after substitution, and return 0 for
            // success. Tests that need another result register their own handler under the same
            // name.
            manager->getPerformerForName(name)->registerHandler(name, [this](Action *a) {
                log.push_back(a->toString());
                return 0;
            });
        }
        events.log = &log;
        // Lets model=pond in an action string find the fake model.
        host.models["pond"] = &pond;
        // Actions for pond that carry a later timestep wait here, which lets tests decide when
        // they run by changing pond.run.timestep.
        ActionManager::AddActionQueue(new vornik::ActionQueue(&pond, &pond));
    }
    void TearDown() override
    {
        // Combo actions and their lifespan are static and would otherwise carry over into the next
        // test. The lifespan test changes the value, so 2 is put back.
        jovComboAction::deleteComboActions(0);
        jovComboAction::sComboLifespan = 2;
        ActionManager::Release();
        // The host is a member of the fixture, so the static pointer to it must be cleared before
        // the fixture is destroyed.
        ActionManager::setHost(nullptr);
    }
    // Takes combo actions and scripts from the same element. The element is freed on return while
    // the definitions stay registered. A failed parse ends only this helper, not the calling test.
    void load(const char *text)
    {
        auto element = xml(text);
        ASSERT_NE(element, nullptr);
        jovComboAction::loadComboActions(element.get());
        vornik::Script::loadScripts(element.get());
    }
    // Runs the text with the program's origin; the page test replaces this with a version that
    // takes the origin as an argument.
    int perform(const char *text) { return ActionManager::PerformAction(text, nullptr, false, ActionOrigin::Program); }

    actiontest::FakeHost host;
    actiontest::FakeModel pond{"pond"};
    ActionManager *manager = nullptr;
    std::vector<jovString> log;
    // Holds a pointer to log and is declared after it, so it is destroyed first.
    EventLog events;
};

TEST_F(ComboTest, ArgumentsAreSubstitutedBetweenStartAndFinish)
{
    // Only rate is declared as an argument. #rate# therefore becomes 0.3, while #unknown# has no
    // value to take and must stay as written.
    load("<Lab><ComboAction><Id>Grow</Id><Argument>rate</Argument>"
         "<Action>action=test*speed=#rate#*other=#unknown#</Action></ComboAction></Lab>");
    EXPECT_EQ(perform("action=comboaction*id=Grow*rate=0.3"), 0);
    // The logged text lists the arguments in alphabetical order, not as written: "other" comes
    // before "speed". Expected strings in this file must follow that order.
    const std::vector<jovString> expected = {"comboactionstarted:Grow", "action=test*other=#unknown#*speed=0.3",
                                             "comboactionfinished:Grow"};
    EXPECT_EQ(log, expected);
    // An id that no combo has makes the action itself fail.
    EXPECT_EQ(perform("action=comboaction*id=NoSuch"), 1);
}

TEST_F(ComboTest, EachRunKeepsItsOwnArgumentValues)
{
    load("<Lab><ComboAction><Id>Grow</Id><Argument>rate</Argument>"
         "<Action>action=test*model=pond*timestep=5*speed=#rate#</Action></ComboAction></Lab>");
    // At timestep 1 neither action is due at 5, so both runs are waiting at the same time. If a
    // run wrote its value into the shared definition, both entries would end up showing the same
    // speed.
    pond.run.timestep = 1;
    perform("action=comboaction*id=Grow*rate=0.3");
    perform("action=comboaction*id=Grow*rate=0.5");
    pond.run.timestep = 5;
    ActionManager::FlushAllQueues();
    std::vector<jovString> runs;
    // Leaves out the start and finish broadcasts, whose order is not the subject here.
    for (const jovString &entry : log) {
        if (entry.StartsWith("action=test"))
            runs.push_back(entry);
    }
    const std::vector<jovString> expected = {"action=test*model=pond*speed=0.3*timestep=5",
                                             "action=test*model=pond*speed=0.5*timestep=5"};
    EXPECT_EQ(runs, expected);
}

TEST_F(ComboTest, LoopsExpandInGeneratedOrderAndEscapesDecode)
{
    // Two loops over a and b*c give a, b*c, a, b*c: the group is repeated as a whole, not each
    // action twice. The escape word is needed because a plain asterisk would start a new argument.
    load("<Lab><ComboAction><Id>Twice</Id>"
         "<Action><Loops>2</Loops><Action>action=test*n=a</Action><Action>action=test*n=bASTERISK_CHARc</Action></Action>"
         "</ComboAction></Lab>");
    perform("action=comboaction*id=Twice");
    const std::vector<jovString> expected = {"comboactionstarted:Twice", "action=test*n=a", "action=test*n=b*c",
                                             "action=test*n=a", "action=test*n=b*c", "comboactionfinished:Twice"};
    EXPECT_EQ(log, expected);
}

TEST_F(ComboTest, LifespanAndReplacement)
{
    load("<Lab><ComboAction><Id>Shared</Id><Action>action=test*lab=1</Action></ComboAction></Lab>");
    jovComboAction *first = jovComboAction::getComboAction("Shared");
    // next lab load
    jovComboAction::ageCombos();
    // With a lifespan of 2 the first combo has aged once and survives this delete, so its pointer
    // may still be used below.
    jovComboAction::deleteComboActions(-1);
    load("<Lab><ComboAction><Id>Shared</Id><Action>action=test*lab=2</Action></ComboAction></Lab>");
    jovComboAction *second = jovComboAction::getComboAction("Shared");
    // Loading the same id again makes a new object and takes the id away from the old one, which
    // lives on but is no longer current.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isCurrent());
    // the load after: the first lab's combo goes, the id still finds the second
    jovComboAction::ageCombos();
    // The first combo has now aged twice and goes; the second has aged once and stays. The pointer
    // first must not be used after this.
    jovComboAction::deleteComboActions(-1);
    EXPECT_EQ(jovComboAction::getComboAction("Shared"), second);
    EXPECT_EQ(jovComboAction::sAllComboActions.size(), 1u);

    // Lowering the limit affects combos that are already loaded: the second is aged once more and
    // then removed under the new value.
    perform("action=setcombolifespan*lifespan=1");
    EXPECT_EQ(jovComboAction::sComboLifespan, 1);
    jovComboAction::ageCombos();
    jovComboAction::deleteComboActions(-1);
    EXPECT_EQ(jovComboAction::getComboAction("Shared"), nullptr);
    EXPECT_TRUE(jovComboAction::sAllComboActions.empty());
}

TEST_F(ComboTest, DeleteComboActionRemovesItFromBothRegistries)
{
    // The lookup by id and the list of all combo actions are separate, so both are checked after
    // the delete.
    load("<Lab><ComboAction><Id>Gone</Id><Action>action=test</Action></ComboAction></Lab>");
    perform("action=deletecomboaction*id=Gone");
    EXPECT_EQ(jovComboAction::getComboAction("Gone"), nullptr);
    EXPECT_TRUE(jovComboAction::sAllComboActions.empty());
}

TEST_F(ComboTest, CancelledThroughItsKillDataHolder)
{
    // Gives the combo a way to set a data holder from inside its own run.
    manager->getPerformerForName("setdh")->registerHandler("setdh", [](Action *a) {
        jovTools::jovDataHolder::setDataHolderValue(a->getArgumentValue("id", true), a->getArgumentValue("value", true), "");
        return 0;
    });
    // The combo watches the holder named after its id with "-Kill" appended. The second action
    // sets it to true, so the third is never performed.
    load("<Lab><ComboAction><Id>Stop</Id><Action>action=test*n=1</Action>"
         "<Action>action=setdh*id=Stop-Kill*value=true</Action><Action>action=test*n=2</Action></ComboAction></Lab>");
    perform("action=comboaction*id=Stop");
    // A cancelled run also sends no finishing broadcast, so code that waits for one gets none in
    // this case.
    const std::vector<jovString> expected = {"comboactionstarted:Stop", "action=test*n=1"};
    EXPECT_EQ(log, expected);
}

TEST_F(ComboTest, ScriptsRunOneAtATimeAndFinishWithTheirLogs)
{
    std::vector<jovString> written;
    // The maker is called for the script's OutputLog element and returns the log's id with a
    // callback that releases it. Here the callback only notes that it was called.
    vornik::Script::setOutputLogMaker([&written](jovTools::jovXMLElement *element, const auto *) {
        vornik::Script::OutputLog log;
        log.id = element->getChildValue("Id");
        // The id is copied into the callback, because the local log is gone by the time the script
        // ends. The vector is held by reference and must outlive the script.
        log.release = [&written, id = log.id]() { written.push_back(jovString("released ") + id); };
        return log;
    });
    manager->getPerformerForName("writeoutputlog")->registerHandler("writeoutputlog", [&written](Action *a) {
        written.push_back(jovString("write ") + a->getArgumentValue("id", true));
        return 0;
    });
    // The first action has no timestep and runs at once. The second waits for timestep 4 and so
    // keeps the script active between the two calls below.
    load("<Lab><Script><Id>Run</Id><Model>pond</Model><OutputLog><Id>runlog</Id></OutputLog>"
         "<Action>action=test*n=1</Action><Action>action=test*n=2*timestep=4</Action></Script></Lab>");
    pond.run.timestep = 0;
    host.defaultModel = &pond; // the run's queue waits on the default model
    perform("action=comboaction*id=Run");
    // The id of the running script can be read from this data holder, here while the script is
    // still waiting.
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("LastActiveScript", ""), jovString("Run"));
    ASSERT_NE(manager->getActiveScriptQueue(), nullptr);
    EXPECT_TRUE(ActionManager::sComboRunning);

    // a second script is refused while the first waits for timestep 4
    perform("action=comboaction*id=Run");
    // The refusal shows only in the log: one "scriptstarted" and one n=1 although the script was
    // asked for twice.
    pond.run.timestep = 4;
    ActionManager::FlushAllQueues();

    const std::vector<jovString> expectedLog = {"scriptstarted",
                                                "comboactionstarted:Run",
                                                "action=test*n=1",
                                                "action=test*n=2*timestep=4",
                                                "comboactionfinished:Run",
                                                "scriptfinished"};
    EXPECT_EQ(log, expectedLog);
    // The order matters: the log is written first and released afterwards, each exactly once.
    EXPECT_EQ(written, (std::vector<jovString>{"write runlog", "released runlog"}));
    // The script's model is stopped once, when the script finishes.
    ASSERT_EQ(host.stopped.size(), 1u);
    EXPECT_EQ(host.stopped[0], &pond);
    // The active queue and the running flag must both be cleared, otherwise the manager would
    // still look busy after the script's end.
    EXPECT_EQ(manager->getActiveScriptQueue(), nullptr);
    EXPECT_FALSE(ActionManager::sComboRunning);
    // The maker is static and refers to a vector local to this test, so it must be removed before
    // the test returns.
    vornik::Script::setOutputLogMaker(nullptr);
}

TEST_F(ComboTest, OnlyTheCurrentScriptOfAnIdReacts)
{
    int finished = 0;
    manager->getPerformerForName("writeoutputlog")->registerHandler("writeoutputlog", [&finished](Action *) {
        ++finished;
        return 0;
    });
    // Makes a log with an id and an empty release callback, so finishing a script must cope with
    // having no callback to call.
    vornik::Script::setOutputLogMaker(
        [](jovTools::jovXMLElement *, const auto *) { return vornik::Script::OutputLog{"log", {}}; });
    load("<Lab><Script><Id>S</Id><OutputLog/><Action>action=test</Action></Script></Lab>");
    // The second load takes over the id while the first script still exists. If both reacted to
    // the run, the log would be written twice and the count would be 2.
    load("<Lab><Script><Id>S</Id><OutputLog/><Action>action=test</Action></Script></Lab>");
    perform("action=comboaction*id=S");
    EXPECT_EQ(finished, 1);
    vornik::Script::setOutputLogMaker(nullptr);
}

TEST_F(ComboTest, RunScriptFromFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/script.xml";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Here the script sits inside a Scripts element; other tests in this file use Script itself as
    // the root. Both forms are accepted.
    file.write("<Scripts>\n\t<Script>\n\t\t<Id>FromFile</Id>\n\t\t<Action>action=test*n=file</Action>\n\t</Script>\n</Scripts>\n");
    // Closing flushes the buffered text to disk before the action opens the file by its path.
    file.close();
    EXPECT_EQ(perform((jovString("action=runscriptfromfile*noalerts=true*file=") + jovString(path)).toCString()), 0);
    EXPECT_NE(std::find(log.begin(), log.end(), jovString("action=test*n=file")), log.end());
    // A file that cannot be found makes the action return 1.
    EXPECT_EQ(perform("action=runscriptfromfile*noalerts=true*file=/nonexistent/script.xml"), 1);
}

// What a page brings into being is the page's for good: a script it runs
// from a file runs as the page's whoever starts it later, and it never takes
// the place of, nor removes, a combo action the lab defines. The lab itself
// still redefines its own, also from a file.
TEST_F(ComboTest, APageNeitherReplacesNorRemovesTheLabsComboActions)
{
    using vornik::ActionOrigin;
    std::vector<std::pair<std::string, ActionOrigin>> ran;
    // Replaces the fixture's handler, so each run is recorded with its origin instead of going to
    // log.
    manager->getPerformerForName("test")->registerHandler("test", [&ran](Action *a) {
        ran.emplace_back(a->getArgumentValue("who", true).toCString(), a->getOrigin());
        return 0;
    });
    // Hides the fixture's perform, because each call here must state who is asking.
    const auto perform = [](const jovString &text, ActionOrigin origin) {
        return ActionManager::PerformAction(text, nullptr, false, origin);
    };
    QTemporaryDir dir;
    // A page's scripts lie in the save folder, where pages read and write;
    // the lab's lie in a folder of its own.
    QDir().mkpath(dir.path() + "/save");
    host.saveDir = jovString(dir.path() + "/save");
    // Numbers the files so that each script gets a path of its own, starting with script1.xml.
    int files = 0;
    // Writes a script file; the action that runs it.
    const auto script = [&dir, &files](const char *id, const char *who) {
        // A name that starts with "page" puts the file in the save folder, so "page-again" lands
        // there too, while "lab3" goes to the folder above it.
        const QString folder = std::string(who).rfind("page", 0) == 0 ? dir.path() + "/save" : dir.path();
        const QString path = folder + QString("/script%1.xml").arg(++files);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<Script><Id>") + id + "</Id><Action>action=test*who=" + who + "</Action></Script>");
        return jovString("action=runscriptfromfile*noalerts=true*file=") + jovString(path);
    };
    load("<Lab><ComboAction><Id>GrowPond</Id><Action>action=test*who=lab</Action></ComboAction>"
         "<Script><Id>AnnounceScene</Id><Action>action=test*who=lab</Action></Script></Lab>");
    jovComboAction *grow = jovComboAction::getComboAction("GrowPond");
    jovComboAction *announce = jovComboAction::getComboAction("AnnounceScene");

    // Refusals are reported on stderr; the alerts checked further down in this file are read from
    // stdout.
    testing::internal::CaptureStderr();
    // Tries a plain combo action and a script, since both are found under their ids in the same
    // registry.
    for (const char *id : {"GrowPond", "AnnounceScene"}) {
        EXPECT_EQ(perform(script(id, "page"), ActionOrigin::Page), 1) << id;
        EXPECT_EQ(perform(jovString("action=deletecomboaction*id=") + id, ActionOrigin::Page), 1) << id;
    }
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Action refused (page): runscriptfromfile: a page may not replace the lab's combo action "
                         "GrowPond"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Action refused (page): deletecomboaction: a page may not delete the lab's combo action "
                         "AnnounceScene"),
              std::string::npos)
        << lines;
    // The same pointers as before show that the definitions were neither replaced nor loaded anew.
    EXPECT_EQ(jovComboAction::getComboAction("GrowPond"), grow);
    EXPECT_EQ(jovComboAction::getComboAction("AnnounceScene"), announce);
    EXPECT_TRUE(grow->isCurrent() && announce->isCurrent());
    EXPECT_TRUE(ran.empty());

    // A button of the lab and a scene's entry run what the lab wrote.
    EXPECT_EQ(perform("action=comboaction*id=GrowPond", ActionOrigin::View), 0);
    EXPECT_EQ(perform("action=comboaction*id=AnnounceScene", ActionOrigin::Program), 0);
    // The first run was asked for by a View, yet its action carries the Program origin. The origin
    // comes from who defined the combo, not from who started it.
    const std::vector<std::pair<std::string, ActionOrigin>> lab = {{"lab", ActionOrigin::Program},
                                                                   {"lab", ActionOrigin::Program}};
    EXPECT_EQ(ran, lab);

    // A script of the page's own is registered, and is the page's whoever
    // runs it; the page may replace and delete it.
    ran.clear();
    EXPECT_EQ(perform(script("PageGrow", "page"), ActionOrigin::Page), 0);
    EXPECT_EQ(perform("action=comboaction*id=PageGrow", ActionOrigin::View), 0);
    EXPECT_EQ(perform(script("PageGrow", "page-again"), ActionOrigin::Page), 0);
    // Running a script from a file both registers and performs it. The three entries are the first
    // file run, the run asked for by the View, which keeps the Page origin, and the run of the
    // replacing file.
    const std::vector<std::pair<std::string, ActionOrigin>> page = {
        {"page", ActionOrigin::Page}, {"page", ActionOrigin::Page}, {"page-again", ActionOrigin::Page}};
    EXPECT_EQ(ran, page);
    EXPECT_EQ(perform("action=deletecomboaction*id=PageGrow", ActionOrigin::Page), 0);
    EXPECT_EQ(jovComboAction::getComboAction("PageGrow"), nullptr);

    // The lab replaces its own combo actions, and the page's.
    load("<Lab><ComboAction><Id>GrowPond</Id><Action>action=test*who=lab2</Action></ComboAction></Lab>");
    // The replaced combo is still in memory after one load, so the old pointer can be asked.
    EXPECT_FALSE(grow->isCurrent());
    EXPECT_EQ(perform(script("PageGrow", "page"), ActionOrigin::Page), 0);
    EXPECT_EQ(perform(script("PageGrow", "lab3"), ActionOrigin::View), 0);
    // The two file runs above were recorded as well; only the runs by id matter for the
    // comparison.
    ran.clear();
    EXPECT_EQ(perform("action=comboaction*id=GrowPond", ActionOrigin::View), 0);
    EXPECT_EQ(perform("action=comboaction*id=PageGrow", ActionOrigin::View), 0);
    // PageGrow was the page's until the View loaded it from the lab's folder. From then on its
    // action runs with the Program origin.
    const std::vector<std::pair<std::string, ActionOrigin>> replaced = {{"lab2", ActionOrigin::Program},
                                                                        {"lab3", ActionOrigin::Program}};
    EXPECT_EQ(ran, replaced);
}

// Combo actions that run each other without end: once the runs inside one
// another are kMaxComboNesting deep, the whole outer run ends with one alert,
// whatever the fan-out; only the finishing broadcasts of the runs still go out.
TEST_F(ComboTest, RunawayCombosEndTheWholeOuterRunWithOneAlert)
{
    // Self logs "in" before calling itself and "out" after, so an "out" in the log would mean that
    // a run went on after the stop.
    load("<Lab><ComboAction><Id>Self</Id><Action>action=test*n=in</Action>"
         "<Action>action=comboaction*id=Self</Action><Action>action=test*n=out</Action></ComboAction>"
         "<ComboAction><Id>Ping</Id><Action>action=comboaction*id=Pong</Action></ComboAction>"
         "<ComboAction><Id>Pong</Id><Action>action=test*n=pong</Action><Action>action=comboaction*id=Ping</Action>"
         "</ComboAction>"
         // a runaway reached through the first of two runs: the second never starts
         "<ComboAction><Id>Twice</Id><Action>action=comboaction*id=Self</Action>"
         "<Action>action=comboaction*id=Self</Action><Action>action=test*n=after</Action></ComboAction>"
         // fan-out two at every level: without the end it would make 2^25 chains
         "<ComboAction><Id>FanA</Id><Action>action=comboaction*id=FanB</Action></ComboAction>"
         "<ComboAction><Id>FanB</Id><Action>action=comboaction*id=FanA</Action>"
         "<Action>action=comboaction*id=FanA</Action></ComboAction></Lab>");
    auto count = [this](const char *entry) { return std::count(log.begin(), log.end(), jovString(entry)); };
    auto countPrefix = [this](const char *prefix) {
        return std::count_if(log.begin(), log.end(), [prefix](const jovString &e) { return e.StartsWith(prefix); });
    };
    auto occurrences = [](const std::string &text, const std::string &part) {
        size_t n = 0;
        // Moves on by one character after each match, so overlapping matches would be counted too.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    const int most = ActionManager::kMaxComboNesting;

    struct Case
    {
        // The combo to run and a piece of the nesting chain that the alert must contain, followed
        // by how often each marked action should appear.
        const char *id;
        const char *chain;
        long in, out, pong, after;
    };
    // Self logs "in" at each of the nested levels. Ping and Pong take turns, so Pong gets half of
    // them. Twice uses up one level itself, which leaves one fewer for Self. The FanA pair
    // contains no test actions.
    const std::vector<Case> cases = {
        {"Self", "Self > Self > Self", most, 0, 0, 0},
        {"Ping", "Ping > Pong > Ping", 0, 0, most / 2, 0},
        {"Twice", "Self > Self > Self", most - 1, 0, 0, 0},
        {"FanA", "FanA > FanB > FanA", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        testing::internal::CaptureStdout();
        // Reaching the limit makes the outer action fail, unlike an ordinary failing action inside
        // a combo, for which comboaction still returns 0.
        EXPECT_EQ(perform((std::string("action=comboaction*id=") + c.id).c_str()), 1);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(occurrences(printed, "Combo Action Error"), 1u) << printed;
        // The alert names the outermost combo, even where the chain is made up of another: Twice
        // is reported as stopped, with a chain of Self.
        EXPECT_NE(printed.find(std::string("Combo action \"") + c.id + "\" was stopped"), std::string::npos)
            << printed;
        EXPECT_NE(printed.find(c.chain), std::string::npos) << printed;
        EXPECT_EQ(count("action=test*n=in"), c.in);
        EXPECT_EQ(count("action=test*n=out"), c.out);
        EXPECT_EQ(count("action=test*n=pong"), c.pong);
        EXPECT_EQ(count("action=test*n=after"), c.after);
        // the runs inside one another, and nothing after them; each one ends
        EXPECT_EQ(countPrefix("comboactionstarted:"), most);
        // Each run that started also sends its finishing broadcast, including those cut short, so
        // listeners that pair the two stay in balance.
        EXPECT_EQ(countPrefix("comboactionfinished:"), most);
        EXPECT_FALSE(ActionManager::sComboRunning);
    }

    // nothing is left over from the ended runs: a plain run works as before
    log.clear();
    // Loaded and run in the same manager right after the stopped runs, so a leftover nesting count
    // or stop flag would make this fail.
    load("<Lab><ComboAction><Id>Plain</Id><Action>action=test*n=plain</Action></ComboAction></Lab>");
    EXPECT_EQ(perform("action=comboaction*id=Plain"), 0);
    EXPECT_EQ(count("action=test*n=plain"), 1);
}

// "comboaction" answers whether its combo ran; the first action inside that
// failed is kept for whoever must tell (the command-line tools), with the
// combo it ran in, and is handed out once.
TEST_F(ComboTest, TheFirstFailureInsideACombosRunIsKeptWithItsCombo)
{
    // Adds a way to fail on request: with fail=yes the handler returns 1, but the action is logged
    // first either way.
    manager->getPerformerForName("test")->registerHandler("test", [this](Action *a) {
        log.push_back(a->toString());
        return a->getArgumentValue("fail", true) == "yes" ? 1 : 0;
    });
    // In Mixed the second action has no performer and the third fails in its handler. Only the
    // first of these failures is kept, and n=3 must still run.
    load("<Lab><ComboAction><Id>Mixed</Id><Argument>what</Argument><Action>action=test*n=1</Action>"
         "<Action>action=nosuchcommand*x=#what#</Action><Action>action=test*n=2*fail=yes</Action>"
         "<Action>action=test*n=3</Action></ComboAction>"
         "<ComboAction><Id>Outer</Id><Action>action=test*n=outer</Action>"
         "<Action>action=comboaction*id=Inner</Action></ComboAction>"
         "<ComboAction><Id>Inner</Id><Action>action=test*n=inner*fail=yes</Action></ComboAction>"
         "<ComboAction><Id>Later</Id><Action>action=test*model=pond*timestep=3*fail=yes</Action></ComboAction>"
         "<ComboAction><Id>Fine</Id><Action>action=test*n=fine</Action></ComboAction></Lab>");
    // Takes away any failure left from before, so that the first case starts with none.
    manager->takeQueuedFailure();

    struct Case
    {
        const char *run;
        int result;
        const char *action;
        const char *combo;
    };
    const std::vector<Case> cases = {
        // the first of two failures, with the combo's argument put in; the rest still runs
        {"action=comboaction*id=Mixed*what=v", ActionManager::NoPerformer, "action=nosuchcommand*x=v", "Mixed"},
        // a failure in a combo run by another is that inner combo's
        {"action=comboaction*id=Outer", ActionManager::PerformerFailed, "action=test*fail=yes*n=inner", "Inner"},
        {"action=comboaction*id=Fine", ActionManager::Performed, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.run);
        // The result is 0 even where an action inside failed, because it tells only whether the
        // combo ran. Failures have to be asked for separately.
        EXPECT_EQ(perform(c.run), 0);
        const ActionManager::QueuedFailure failure = manager->takeQueuedFailure();
        EXPECT_EQ(failure.result, c.result);
        // The action text and combo id are compared only when a failure is expected.
        if (c.result != ActionManager::Performed) {
            EXPECT_EQ(failure.action, jovString(c.action));
            EXPECT_EQ(failure.comboId, jovString(c.combo));
        }
        // Taking the failure clears it, so a second call reports none and the next case starts
        // fresh.
        EXPECT_FALSE(manager->takeQueuedFailure().failed());
    }
    // Shows that Mixed carried on to its last action after two failures.
    EXPECT_EQ(std::count(log.begin(), log.end(), jovString("action=test*n=3")), 1);

    // an action that waits for its timestep fails when it runs, at a later flush
    EXPECT_EQ(perform("action=comboaction*id=Later"), 0);
    // The action of Later is due at timestep 3 and has not run yet, so there is no failure to
    // report.
    EXPECT_FALSE(manager->takeQueuedFailure().failed());
    pond.run.timestep = 3;
    ActionManager::FlushAllQueues();
    const ActionManager::QueuedFailure later = manager->takeQueuedFailure();
    EXPECT_EQ(later.result, ActionManager::PerformerFailed);
    // The combo id stays attached to a waiting action, so a failure at a later flush can still be
    // traced to its combo.
    EXPECT_EQ(later.comboId, jovString("Later"));
}

// One action holding `levels` levels of actions inside one another.
std::string nestedActions(int levels)
{
    std::string text;
    // Opens levels - 1 wrappers around the leaf action. With 3 levels that is two wrappers and the
    // leaf; with 1 it is the leaf alone.
    for (int i = 1; i < levels; ++i)
        text += "<Action>";
    text += "<Action>action=test*n=leaf</Action>";
    for (int i = 1; i < levels; ++i)
        text += "</Action>";
    return text;
}

std::string nestedCombo(const char *id, int levels)
{
    return std::string("<ComboAction><Id>") + id + "</Id>" + nestedActions(levels) + "</ComboAction>";
}

TEST_F(ComboTest, ActionsNestedTooDeeplyAreRefusedNamingTheFile)
{
    // As deep as the XML reader lets a file through, far past the actions' own bound.
    const int deep = 900;
    // Puts a combo exactly at the limit between one far beyond it and one a single level over, so
    // the boundary is tested from both sides.
    const std::string text = "<Lab>" + nestedCombo("Deep", deep) + nestedCombo("Limit", Action::kMaxNesting)
                             + nestedCombo("Over", Action::kMaxNesting + 1) + "</Lab>";
    auto element = xml(text.c_str());
    ASSERT_NE(element, nullptr);
    testing::internal::CaptureStdout();
    // Called directly instead of through load, because the name given here must show up in the
    // message.
    jovComboAction::loadComboActions(element.get(), "labs/deep/interface.xml");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("nested more than 100 levels deep in ComboAction \"Deep\" of labs/deep/interface.xml"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("ComboAction \"Over\""), std::string::npos) << printed;
    EXPECT_EQ(jovComboAction::getComboAction("Deep"), nullptr);
    EXPECT_EQ(jovComboAction::getComboAction("Over"), nullptr);
    // Refusing Deep does not stop the rest of the file from being loaded.
    ASSERT_NE(jovComboAction::getComboAction("Limit"), nullptr);
    EXPECT_EQ(perform("action=comboaction*id=Limit"), 0);
    // The leaf under the deepest permitted nesting is performed exactly once.
    EXPECT_EQ(std::count(log.begin(), log.end(), jovString("action=test*n=leaf")), 1);

    // a script file is refused the same way
    QTemporaryDir dir;
    const QString path = dir.path() + "/deep.xml";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<Script><Id>DeepScript</Id>" + nestedActions(deep) + "</Script>").c_str());
    file.close();
    testing::internal::CaptureStdout();
    // For a script file the refusal also makes the action return 1, and the path from the action
    // string stands in the message.
    EXPECT_EQ(perform((jovString("action=runscriptfromfile*file=") + jovString(path)).toCString()), 1);
    const std::string printedScript = testing::internal::GetCapturedStdout();
    EXPECT_NE(printedScript.find("Script \"DeepScript\" of " + path.toStdString()), std::string::npos)
        << printedScript;
    EXPECT_EQ(jovComboAction::getComboAction("DeepScript"), nullptr);
}

TEST(SlotActionLauncher, PerformsOnEverySignalOrOnceWithoutParent)
{
    // This test has no fixture, so it creates the manager itself and must release it at the end.
    ActionManager *manager = ActionManager::Init();
    int count = 0;
    manager->getPerformerForName("test")->registerHandler("test", [&count](Action *) {
        ++count;
        return 0;
    });
    QObject parent;
    // A launcher with a parent stays after performing and can be triggered again; its parent
    // deletes it.
    auto *staying = new vornik::SlotActionLauncher(&parent, false);
    staying->addAction({"action=test", vornik::ActionOrigin::View}, nullptr);
    staying->addAction({"", vornik::ActionOrigin::View}, nullptr); // ignored
    staying->doActions();
    staying->doActions();
    // Two calls with one usable action each give 2. The entry with empty text adds nothing.
    EXPECT_EQ(count, 2);

    // QPointer becomes null when the object is deleted, which is how the launcher's end is
    // observed without touching freed memory.
    QPointer<vornik::SlotActionLauncher> once = new vornik::SlotActionLauncher(nullptr, false);
    once->addAction({"action=test", vornik::ActionOrigin::View}, nullptr);
    once->doActions();
    EXPECT_EQ(count, 3);
    // The launcher without a parent deletes itself through a deferred delete. No event loop is
    // running here, so the pending event has to be delivered by hand before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(once.isNull());
    ActionManager::Release();
}

} // namespace
