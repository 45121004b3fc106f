// "perform_actions": action lists run through the action manager.

#include "CliTestSupport.h"

#include "action/ActionManager.h"
#include "action/jovComboAction.h"
#include "jovTools/events/Listener.h"

#include <QTemporaryDir>

using clitest::launch;
using jovTools::jovString;

namespace {

// Records the argument "n" of every "clitest" event.
class Recorder : public jovTools::Listener
{
public:
    // Registration happens on construction, so a Recorder has to exist before the launch whose
    // events it is to see. The event id is the one say() writes into its actions.
    Recorder() { registerAsListener("clitest", "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override
    {
        // Values are appended as they arrive, so the vector also shows the order in which the
        // actions ran.
        seen.push_back(std::string(event.getArgumentValueForKey("n").toCString()));
    }
    std::vector<std::string> seen;
};

// Builds an action that a Recorder can see: say("1") gives
// "action=broadcastmessage*eventid=clitest*n=1". The extra text is appended as it is and has to
// bring its own "*", as in "*queue=true".
std::string say(const char *n, const char *extra = "")
{
    return std::string("action=broadcastmessage*eventid=clitest*n=") + n + extra;
}

TEST(PerformActions, RunsEachActionInOrderAndReleasesTheManager)
{
    struct Case
    {
        // The arguments after the tool name; the loop puts "perform_actions" in front of them.
        std::vector<std::string> args;
        int code;
        std::vector<std::string> seen;
    };
    // In the row with "||", a split at ";" as well would cut the first action after "n=a" and
    // leave a part "b" that is no action. The expected values "a;b" and "c" show that only the
    // given delimiter cuts.
    const std::vector<Case> cases = {
        {{"-actions", say("1") + ";" + say("2") + ";" + say("3")}, 0, {"1", "2", "3"}},
        {{"-action", say("only")}, 0, {"only"}},
        // "-actions" wins over "-action"
        {{"-action", say("no"), "-actions", say("yes")}, 0, {"yes"}},
        // a delimiter of its own leaves ";" inside the actions alone
        {{"-actiondelimiter", "||", "-actions", say("a;b") + "||" + say("c")}, 0, {"a;b", "c"}},
        // empty parts hold no action
        {{"-actions", ";" + say("x") + ";;"}, 0, {"x"}},
        // an action held for the queue still runs before the tool ends
        {{"-actions", say("held", "*queue=true") + ";" + say("now")}, 0, {"now", "held"}},
        // an action nobody performs fails the run; the others still run
        {{"-actions", say("before") + ";action=nosuchcommand*x=1;" + say("after")}, 1, {"before", "after"}},
        // so does one whose performer fails
        {{"-actions", "action=loadexperiment*lab=none;" + say("after")}, 1, {"after"}},
    };
    for (const Case &c : cases) {
        // The action list is the last argument in each row. The choice of the expected error text
        // below also searches back() for "nosuchcommand", so a new row has to keep the list last.
        SCOPED_TRACE(c.args.back());
        // A new recorder for each row keeps the values of one launch out of the next comparison.
        Recorder recorder;
        std::vector<std::string> args = {"perform_actions"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const clitest::Launch result = launch(args);
        EXPECT_EQ(result.code, c.code) << result.out;
        EXPECT_EQ(recorder.seen, c.seen);
        // Checked after good and failed runs alike, so the manager has to be gone on both ways
        // out. The rows share one process, and a manager left behind would still be there for the
        // next launch.
        EXPECT_EQ(vornik::ActionManager::instance(), nullptr);
        // a failure names its result code and says what it means
        if (c.code == 0)
            EXPECT_EQ(result.out, "");
        else if (c.args.back().find("nosuchcommand") != std::string::npos)
            EXPECT_EQ(result.out, "\tError: Action not performed (8: no performer knows the action name): "
                                  "action=nosuchcommand*x=1\n");
        else
            EXPECT_EQ(result.out, "\tError: Action not performed (1: the action failed, or its model has no "
                                  "queue): action=loadexperiment*lab=none\n");
    }
}

TEST(PerformActions, CombosAreLoadedFirstAndAFailedLoadRunsNothing)
{
    clitest::ServicesGuard guard;
    std::vector<std::string> loaded;
    bool loads = true;
    // The lambda reads loads by reference, so the test changes the loader's answer for a later
    // launch by setting the variable, without installing a new loader.
    vornik::launcherServices().loadComboFile = [&](const jovString &path) {
        loaded.push_back(std::string(path.toCString()));
        return loads;
    };

    Recorder recorder;
    // The combo list is cut at ";", the space before a path is dropped and the empty part at the
    // end is ignored: "/c/one.xml; /c/two.xml;" asks the loader for exactly two paths.
    clitest::Launch result =
        launch({"perform_actions", "-combos", "/c/one.xml; /c/two.xml;", "-actions", say("ran")});
    EXPECT_EQ(result.code, 0) << result.out;
    EXPECT_EQ(loaded, (std::vector<std::string>{"/c/one.xml", "/c/two.xml"}));
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"ran"});

    loads = false;
    loaded.clear();
    // The same recorder serves all three launches, so the value of the good run has to go before
    // an empty list can prove anything.
    recorder.seen.clear();
    result = launch({"perform_actions", "-combos", "/c/bad.xml;/c/two.xml", "-actions", say("ran")});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "\tError: Unable to load combo actions from /c/bad.xml\n");
    // Loading stops at the first file that fails: two.xml is not asked for, and no action runs
    // after it.
    EXPECT_EQ(loaded, std::vector<std::string>{"/c/bad.xml"});
    EXPECT_TRUE(recorder.seen.empty());

    // With no loader set the tool gives a message of its own and ends with 1 before it runs an
    // action.
    vornik::launcherServices().loadComboFile = nullptr;
    result = launch({"perform_actions", "-combos", "/c/one.xml", "-actions", say("ran")});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "\tError: Loading combo actions is not available in this build\n");
    EXPECT_TRUE(recorder.seen.empty());
}

TEST(PerformActions, ContentPreparationWithTheComboRunsThroughTheManagerAndFailsWhenNothingPerformsIt)
{
    clitest::ServicesGuard guard;
    std::vector<std::string> loaded;
    // The loader notes the path and reports success, so the failure expected below comes from
    // running the combo and not from loading it.
    vornik::launcherServices().loadComboFile = [&](const jovString &path) {
        loaded.push_back(std::string(path.toCString()));
        return true;
    };
    const clitest::Launch result =
        launch({"prepare_content", "-module", "/labs/Cells", "-xslt", "/x", "-usecombo", "true"});
    // The combo file is taken from the folder "common" beside the module's folder: /labs/Cells
    // leads to /labs/common/DazCombo.xml.
    EXPECT_EQ(loaded, std::vector<std::string>{"/labs/common/DazCombo.xml"});
    // no combo "daz" is registered by the stand-in loader, so nothing runs it
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.out.find("Unable to run the preparation combo action \"daz\""), std::string::npos)
        << result.out;
    // Preparation through a combo uses the same manager, which has to be released after a failed
    // run too.
    EXPECT_EQ(vornik::ActionManager::instance(), nullptr);

    loaded.clear();
    // "yes" turns the combo on just as "true" does, and -altcommon takes the place of the common
    // folder beside the module. Only the path asked for is checked here, not the outcome of the
    // run.
    launch({"prepare_content", "-module", "/labs/Cells", "-xslt", "/x", "-usecombo", "yes", "-altcommon", "/alt"});
    EXPECT_EQ(loaded, std::vector<std::string>{"/alt/DazCombo.xml"});
}

// No loader is set here, so the combo file on disk is read and its text is what runs. The value of
// an argument replaces its name between "#" signs: who=world turns "hello #who#" into "hello
// world".
TEST(PerformActions, CombosFromFilesRunWithTheirArguments)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/combos.xml";
    ASSERT_TRUE(clitest::writeFile(
        file, "<Combos>\n\t<ComboAction>\n\t\t<Id>CliGreet</Id>\n\t\t<Argument>who</Argument>\n"
              "\t\t<Action>action=broadcastmessage*eventid=clitest*n=hello #who#</Action>\n"
              "\t\t<Action>action=broadcastmessage*eventid=clitest*n=bye #who#</Action>\n"
              "\t</ComboAction>\n</Combos>\n"));

    Recorder recorder;
    const clitest::Launch result = launch({"perform_actions", "-combos", clitest::str(file), "-actions",
                                           "action=comboaction*id=CliGreet*who=world;" + say("after")});
    EXPECT_EQ(result.code, 0) << result.out;
    // Both actions of the combo come before "after", so a combo runs to its end before the next
    // action of the list starts.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"hello world", "bye world", "after"}));
    // The definition is removed by its id, so that later tests in this process do not find it.
    jovTools::jovComboAction::deleteComboAction("CliGreet");

    const clitest::Launch missing =
        launch({"perform_actions", "-combos", clitest::str(dir.path() + "/none.xml"), "-actions", say("x")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "\tError: Unable to load combo actions from " + clitest::str(dir.path()) + "/none.xml\n");
}

TEST(PerformActions, ContentPreparationRunsTheComboOfTheCommonFolder)
{
    QTemporaryDir dir;
    // The combo joins its three arguments with "|" so that one event shows them all. The launch
    // gives no -altcommon, and the expected text ends right after the second "|", so an argument
    // without a value becomes empty text.
    ASSERT_TRUE(clitest::writeFile(
        dir.path() + "/labs/common/DazCombo.xml",
        "<Combos><ComboAction><Id>daz</Id><Argument>module</Argument><Argument>xslt</Argument>"
        "<Argument>altcommon</Argument>"
        "<Action>action=broadcastmessage*eventid=clitest*n=#module#|#xslt#|#altcommon#</Action>"
        "</ComboAction></Combos>"));
    // An empty module folder is enough, because this combo only sends a message and reads nothing
    // from the module.
    QDir().mkpath(dir.path() + "/labs/Cells");

    Recorder recorder;
    const std::string module = clitest::str(dir.path() + "/labs/Cells");
    // "*" separates the parts of an action text, so a stylesheet path with a "*" in it shows that
    // the value reaches the combo whole and is not cut there. "True" with a capital turns the
    // combo on as well.
    const clitest::Launch result =
        launch({"prepare_chapter", "-module", module, "-xslt", "/x*y", "-usecombo", "True"});
    EXPECT_EQ(result.code, 0) << result.out;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(recorder.seen, std::vector<std::string>{module + "|/x*y|"});
    jovTools::jovComboAction::deleteComboAction("daz");
}

// A combo action counts as run when its id is known; when actions inside it
// fail, the tool names the first of them, its code and its combo, and ends
// with 1. Combo actions that run each other without end stop at once with one
// error.
TEST(PerformActions, FailuresInsideCombosAreReportedAndRunawaysEndAtOnce)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/combos.xml";
    // CliGrow has two failing actions between two messages, which shows that a combo goes on after
    // a failure. CliB starts CliA twice, so the starts could double at every second level:
    // stopping only the deepest one at depth 50 would still allow about 2 to the power of 25 runs,
    // some 33 million. The whole run has to stop at the first hit on the limit.
    ASSERT_TRUE(clitest::writeFile(
        file, "<Combos>\n"
              "<ComboAction><Id>CliGrow</Id><Argument>days</Argument>\n"
              "\t<Action>action=broadcastmessage*eventid=clitest*n=growing #days#</Action>\n"
              "\t<Action>action=runsimulation*model=pond*mode=step*stepcount=#days#</Action>\n"
              "\t<Action>action=nosuchcommand</Action>\n"
              "\t<Action>action=broadcastmessage*eventid=clitest*n=grown</Action>\n</ComboAction>\n"
              "<ComboAction><Id>CliUnknown</Id><Action>action=nosuchcommand*x=1</Action></ComboAction>\n"
              "<ComboAction><Id>CliOuter</Id><Action>action=comboaction*id=CliUnknown</Action></ComboAction>\n"
              "<ComboAction><Id>CliFine</Id><Action>action=broadcastmessage*eventid=clitest*n=fine</Action>"
              "</ComboAction>\n"
              "<ComboAction><Id>CliA</Id><Action>action=comboaction*id=CliB</Action></ComboAction>\n"
              "<ComboAction><Id>CliB</Id><Action>action=comboaction*id=CliA</Action>"
              "<Action>action=comboaction*id=CliA</Action></ComboAction>\n</Combos>\n"));
    // The two openings differ in the result code: 1 for an action that was known but failed, 8 for
    // a name that no performer knows.
    const std::string failed = "\tError: Action not performed (1: the action failed, or its model has no queue): ";
    const std::string unknown = "\tError: Action not performed (8: no performer knows the action name): ";

    struct Case
    {
        std::string actions;
        int code;
        std::string out;
        std::vector<std::string> seen;
    };
    // CliGrow fails first with code 1 at runsimulation and then with code 8 at nosuchcommand, and
    // only the first is expected in the output. The message shows the action after days=7 was
    // filled in, with its arguments in the order mode, model, stepcount, although the combo file
    // writes model first. For CliOuter the combo named is CliUnknown, the inner one that holds the
    // failing action.
    const std::vector<Case> cases = {
        {"action=comboaction*id=CliGrow*days=7;" + say("after"), 1,
         failed + "action=runsimulation*mode=step*model=pond*stepcount=7, in combo action \"CliGrow\" of "
                  "action=comboaction*id=CliGrow*days=7\n",
         {"growing 7", "grown", "after"}},
        {"action=comboaction*id=CliOuter", 1,
         unknown + "action=nosuchcommand*x=1, in combo action \"CliUnknown\" of action=comboaction*id=CliOuter\n",
         {}},
        {"action=comboaction*id=CliFine", 0, "", {"fine"}},
        // an action held for the queue that fails when it runs
        {say("now") + ";action=nosuchcommand*queue=true", 1, unknown + "action=nosuchcommand*queue=true\n", {"now"}},
        {"action=comboaction*id=CliA;" + say("after"), 1,
         "Combo Action Error: Combo action \"CliA\" was stopped: combo actions started inside one another 50 deep "
         "(... > CliB > CliA > CliB > CliA > CliB > CliA). A combo action probably runs itself without a condition "
         "that ends it.\n"
             + failed + "action=comboaction*id=CliA\n",
         {"after"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.actions);
        Recorder recorder;
        // The combo file is loaded again for each row, because the end of the loop removes its
        // definitions.
        const clitest::Launch result =
            launch({"perform_actions", "-combos", clitest::str(file), "-actions", c.actions});
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(recorder.seen, c.seen);
        // A launch loads the whole file, so all six ids are removed even though a row runs only
        // one or two of them.
        for (const char *id : {"CliGrow", "CliUnknown", "CliOuter", "CliFine", "CliA", "CliB"})
            jovTools::jovComboAction::deleteComboAction(id);
    }

    // the preparation combo is reported the same way
    ASSERT_TRUE(clitest::writeFile(dir.path() + "/labs/common/DazCombo.xml",
                                   "<Combos><ComboAction><Id>daz</Id><Action>action=nosuchcommand</Action>"
                                   "</ComboAction></Combos>"));
    QDir().mkpath(dir.path() + "/labs/Cells");
    const clitest::Launch prepared = launch(
        {"prepare_content", "-module", clitest::str(dir.path() + "/labs/Cells"), "-xslt", "/x", "-usecombo", "true"});
    EXPECT_EQ(prepared.code, 1);
    // A search with rfind from position 0 can match only at the very start, so this checks that
    // the output begins with the text. What follows it is left open.
    EXPECT_EQ(prepared.out.rfind(unknown + "action=nosuchcommand, in combo action \"daz\" of action=comboaction*id=daz",
                                 0),
              0u)
        << prepared.out;
    jovTools::jovComboAction::deleteComboAction("daz");
}

} // namespace
