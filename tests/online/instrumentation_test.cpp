// The instrumentation event log and the course performer's instrumentation
// actions: events recorded per scene through the action manager, the block
// with its durations, arguments and the student's identity, writing the
// unsent events to numbered files, putting them into the cloud store through
// a worker, and the plain copies of compressed files.
#include "CloudTestSupport.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "action/ApplicationActions.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabParts.h"
#include "app/lab/SceneServices.h"
#include "app/runtime/QuitReleases.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovCrypto.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLElement.h"
#include "online/course/CourseServices.h"
#include "online/course/Student.h"
#include "online/instrumentation/EventLog.h"
#include "online/instrumentation/InstrumentationCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace onlinetest;
using jovTools::jovEventLogger;
using jovTools::jovLogEvent;
using jovTools::jovTimestamp;
using jovTools::jovXMLElement;

namespace {

using Block = std::unique_ptr<jovXMLElement>;

// Tests that change a property in mid-run set it back to "" afterwards, so that the next step
// starts without that setting.
void setProp(const char *key, const char *value)
{
    jovTools::jovProperty::setPropertyValue(key, value);
}

// A primary student with the user id (the table owns it).
vornik::Student *addPrimaryStudent(const char *name, const char *id)
{
    auto *student = new vornik::Student(name, "pw");
    student->setId(id, nullptr);
    // From here on the table holds the student, so callers must not delete the returned pointer.
    // The fixture lets go of it through Student::releaseAll().
    vornik::Student::addStudent(student);
    return student;
}

// Runs one action text and returns its result, which these tests read as 0 for done and 1 for
// failed or refused. The origin matters for file actions: the same text can succeed as Program and
// be refused as Page.
int performAs(const char *text, vornik::ActionOrigin origin = vornik::ActionOrigin::Program)
{
    return vornik::ActionManager::PerformAction(text, nullptr, false, origin);
}

// The texts "sceneId:Duration:actionId" of a block's events.
std::vector<std::string> eventSummary(const jovXMLElement *block)
{
    std::vector<std::string> summary;
    // The log hands back null when no event matches, so a null block gives an empty list and
    // callers can pass a fresh result straight in.
    if (!block)
        return summary;
    for (jovXMLElement *data : block->getChildren("EventData")) {
        const jovXMLElement *action = data->getFirstChild("Action");
        // An event without an "Action" child ends in "-", so it still counts as an entry and does
        // not crash the summary.
        summary.push_back(str(data->getAttributeValue("sceneId")) + ":" + str(data->getChildValue("Duration")) + ":"
                          + (action ? str(action->getAttributeValue("actionId")) : std::string("-")));
    }
    return summary;
}

// The same with every duration written as 0 (for events logged a moment apart).
std::vector<std::string> eventSummaryAtAnyTime(const jovXMLElement *block)
{
    std::vector<std::string> summary = eventSummary(block);
    for (std::string &entry : summary)
        entry = entry.substr(0, entry.find(':')) + ":0" + entry.substr(entry.rfind(':'));
    return summary;
}

// Gives each test a fresh application and an empty event log. The log, the student table and the
// properties are process-wide, so anything left behind would show up in the next test.
class InstrumentationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state is reset before the application is built, and the log and its commands are
        // installed only once the application exists.
        resetProcessState();
        app = std::make_unique<AppUnderTest>();
        install();
    }
    void TearDown() override
    {
        // Students and logged events are released while the application still exists; the process
        // state is reset after it has gone.
        vornik::Student::releaseAll();
        jovEventLogger::clear(jovString());
        app.reset();
        resetProcessState();
    }
    // Static and separate from SetUp because a CloudEnvironment resets the process state: tests
    // that create one must call this again before they use the log or its commands.
    static void install()
    {
        vornik::installInstrumentationLog();
        vornik::registerInstrumentationCommands();
        // Clearing with an empty scene id leaves no scene entered, so events are dropped until a
        // test enters one. Clearing with a name, as in clear("intro"), also opens that scene.
        jovEventLogger::clear(jovString());
    }
    static QString saveDir() { return vornik::VornikApp::getSaveDir().toQString(); }
    // Sorted by name so that results can be compared with a fixed list. A folder that does not
    // exist gives an empty list, which lets tests check for absent output without creating the
    // folder.
    static QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<AppUnderTest> app;
};

// ---------------------------------------------------------------------------
// the log and its block

TEST_F(InstrumentationTest, RecordedActionsGoToTheSceneEnteredLast)
{
    // The action itself still succeeds: having no scene to record into does not change its result.
    EXPECT_EQ(0, performAs("action=setdh*id=a*value=1*record=true"));
    EXPECT_EQ(0u, jovEventLogger::eventCount()) << "nothing is recorded before a scene is entered";
    std::unique_ptr<vornik::Action> loose(vornik::Action::actionFromUrl("action=setdh*id=a*value=1"));
    EXPECT_FALSE(jovEventLogger::logEvent(loose.get()));
    // Block takes ownership of the returned element, here and in the other checks, so a block that
    // is unexpectedly made is freed as well.
    EXPECT_EQ(nullptr, Block(jovEventLogger::createEventDataBlockElement({}, {}, 0)));

    // The hook is tested before it is called, and ASSERT ends the test here if installing the log
    // left it empty.
    ASSERT_TRUE(vornik::sceneServices().enterLoggedScene);
    vornik::sceneServices().enterLoggedScene("intro");
    // Of the six actions that follow, two are recorded: "a" in "intro" and "d" in "pond". "b" says
    // false, "c" has no record argument, and "e" and "f" ask for recording while one of the two
    // switch-off properties is set. "TRUE" shows that case does not matter.
    performAs("action=setdh*id=a*value=1*record=true");
    performAs("action=setdh*id=b*value=2*record=false");
    performAs("action=setdh*id=c*value=3");
    vornik::sceneServices().enterLoggedScene("pond");
    performAs("action=setdh*id=d*value=4*record=TRUE");
    setProp("instrumentation.disabled", "true");
    performAs("action=setdh*id=e*value=5*record=true");
    setProp("instrumentation.disabled", "");
    setProp("disable.instrumentation", "true");
    performAs("action=setdh*id=f*value=6*record=true");
    setProp("disable.instrumentation", "");

    const auto &scenes = jovEventLogger::scenes();
    ASSERT_EQ(2u, scenes.size());
    ASSERT_EQ(1u, scenes[0]->events.size());
    ASSERT_EQ(1u, scenes[1]->events.size());
    // The "record" argument only steers the logging and is stripped, while "action=setdh" stays in
    // the list because the action id is later taken from it.
    EXPECT_EQ((std::vector<jovString>{"action=setdh", "id=a", "value=1"}), scenes[0]->events[0]->argumentTexts())
        << "every argument but \"record\"";
    EXPECT_EQ(jovString("ACTION"), scenes[1]->events[0]->kind);
    EXPECT_EQ((std::vector<jovString>{"action=setdh", "id=d", "value=4"}), scenes[1]->events[0]->argumentTexts());

    // A lab load and quitting clear the log.
    bool labPart = false;
    for (const vornik::LabPart &part : vornik::LabParts::list()) {
        // The part is looked up by name, order and the presence of a clear function, and only that
        // one is run, so the test shows that this entry alone empties the log.
        if (part.name == "event log" && part.order == vornik::laborder::EventLog && part.clear) {
            vornik::LabContext context;
            part.clear(context);
            labPart = true;
        }
    }
    EXPECT_TRUE(labPart);
    EXPECT_TRUE(jovEventLogger::scenes().empty());
    // Clearing removed the scenes along with their events, so a scene must be entered again before
    // the next action can be recorded.
    vornik::sceneServices().enterLoggedScene("again");
    performAs("action=setdh*id=a*value=1*record=true");
    bool release = false;
    for (const vornik::QuitRelease &entry : vornik::QuitReleases::list()) {
        if (entry.name == "event logger" && entry.order == vornik::quitorder::EventLogger) {
            // Runs just this entry's release function, not the whole quit sequence, since the
            // application is still needed for the rest of the test.
            entry.release();
            release = true;
        }
    }
    EXPECT_TRUE(release);
    EXPECT_TRUE(jovEventLogger::scenes().empty());
    // The log is already empty at this point, and clearing it once more still counts as success.
    EXPECT_EQ(0, performAs("action=clearinstrumentationdata"));
}

TEST_F(InstrumentationTest, BlockHoldsTheSelectedEventsWithDurationsFromTheEventBefore)
{
    jovEventLogger::enterScene("intro");
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl("action=runsimulation*model=pond*record=true"));
    // logEvent records the action directly, without going through the action manager that looks at
    // the record argument.
    ASSERT_TRUE(jovEventLogger::logEvent(action.get()));

    Block block(jovEventLogger::createEventDataBlockElement({}, {}, jovTools::ELS_ALL));
    ASSERT_TRUE(block);
    // The identity attributes come from the caller. With empty collections passed in, the block
    // element has none.
    EXPECT_TRUE(block->getAttributes().empty());
    const jovXMLElement *data = block->getFirstChild("EventData");
    ASSERT_TRUE(data);
    EXPECT_EQ("intro", str(data->getAttributeValue("sceneId")));
    // Compares the child names in document order, so a changed order fails as well as a missing
    // child.
    EXPECT_EQ((std::vector<std::string>{"Time", "Duration", "Action"}), [&] {
        std::vector<std::string> names;
        for (const jovXMLElement *child : data->getAllChildren())
            names.push_back(str(child->getName()));
        return names;
    }());
    // Parsing the written time and formatting it again must give the same text; otherwise a reader
    // of the block would get a different time than was logged.
    EXPECT_EQ(jovTimestamp(data->getChildValue("Time")).text, data->getChildValue("Time"));
    const std::string text = str(block->toJovString(true));
    // The first event has none before it, so its duration is 0. The action id becomes an
    // attribute, and neither "action" nor "record" appears among the arguments.
    EXPECT_NE(std::string::npos, text.find("<Duration>0</Duration><Action actionId=\"runsimulation\">"
                                           "<Argument argumentName=\"model\"><![CDATA[pond]]></Argument></Action>"))
        << text;

    // Times set by hand: three events in "intro", one in "pond".
    jovEventLogger::logEvent(action.get());
    jovEventLogger::logEvent(action.get());
    jovEventLogger::enterScene("pond");
    jovEventLogger::logEvent(action.get());
    const auto &scenes = jovEventLogger::scenes();
    // Fixed times make the durations exact: 10:00:00 to 10:00:05 is 5 seconds, on to 10:02:00 is
    // 115, and on to 11:00:00 is 58 minutes, or 3480 seconds. The last step crosses from "intro"
    // to "pond", so durations run on across scenes.
    scenes[0]->events[0]->time = jovTimestamp(2024, 3, 1, 10, 0, 0);
    scenes[0]->events[1]->time = jovTimestamp(2024, 3, 1, 10, 0, 5);
    scenes[0]->events[2]->time = jovTimestamp(2024, 3, 1, 10, 2, 0);
    scenes[1]->events[0]->time = jovTimestamp(2024, 3, 1, 11, 0, 0);
    block.reset(jovEventLogger::createEventDataBlockElement({}, {}, jovTools::ELS_ALL));
    EXPECT_EQ((std::vector<std::string>{"intro:0:runsimulation", "intro:5:runsimulation", "intro:115:runsimulation",
                                        "pond:3480:runsimulation"}),
              eventSummary(block.get()));

    // Marked events leave the blocks of their status; durations still count
    // from the event before, selected or not.
    scenes[0]->events[0]->sentToServer = true;
    scenes[0]->events[2]->sentToServer = true;
    block.reset(jovEventLogger::createEventDataBlockElement({}, {}, jovTools::ELS_NOT_SENT));
    // "pond" keeps 3480 although the event it is measured from is marked sent and left out.
    // Measuring from the last selected event, at 10:00:05, would give 3595 instead.
    EXPECT_EQ((std::vector<std::string>{"intro:5:runsimulation", "pond:3480:runsimulation"}), eventSummary(block.get()));
    jovEventLogger::markEventsAsSentToServer(true);
    EXPECT_EQ(nullptr, Block(jovEventLogger::createEventDataBlockElement({}, {}, jovTools::ELS_NOT_SENT)));
    // Sent and written are separate marks: with all four events sent, the unwritten selection,
    // given here as the number 2, still holds all four.
    EXPECT_EQ(4u, eventSummary(Block(jovEventLogger::createEventDataBlockElement({}, {}, 2)).get()).size());
    jovEventLogger::markEventsAsWrittenToFile(true);
    EXPECT_EQ(nullptr, Block(jovEventLogger::createEventDataBlockElement({}, {}, jovTools::ELS_NOT_WRITTEN)));
    EXPECT_EQ(nullptr, Block(jovEventLogger::createEventDataBlockElement({}, {}, 3))) << "a status that selects nothing";
    // Passing false takes the mark away again, so the unsent selection, number 1, is back to four
    // events.
    jovEventLogger::markEventsAsSentToServer(false);
    EXPECT_EQ(4u, eventSummary(Block(jovEventLogger::createEventDataBlockElement({}, {}, 1)).get()).size());
}

TEST_F(InstrumentationTest, EventElementsTakeArgumentsAtBlockTime)
{
    // The holder is "green" when the event is made and "blue" when its element is built. The
    // argument must come out as "blue", so an event keeps the raw "$$_colour_$$" and replaces it
    // only when the block is made.
    jovTools::jovDataHolder::setDataHolderValue("colour", "green", "");
    const jovLogEvent event(jovTimestamp(2024, 1, 1, 0, 0, 0), "ACTION",
                            std::vector<jovString>{"action=settrait", "noequals", "value=a=b", "shade=$$_colour_$$", "end=x]]>y"});
    jovTools::jovDataHolder::setDataHolderValue("colour", "blue", "");
    Block element(event.toEventDataElement("s1", nullptr));
    const jovXMLElement *action = element->getFirstChild("Action");
    ASSERT_TRUE(action);
    EXPECT_EQ("settrait", str(action->getAttributeValue("actionId")));
    std::vector<std::string> arguments;
    for (const jovXMLElement *argument : action->getChildren("Argument"))
        arguments.push_back(str(argument->getAttributeValue("argumentName")) + "|" + str(argument->getValue()));
    // "action=settrait" has become the id, "noequals" is dropped because it has no name and value,
    // and "value=a=b" is split at its first equals sign only.
    EXPECT_EQ((std::vector<std::string>{"value|a=b", "shade|blue", "end|x]]>y"}), arguments);
    // The block reads back as XML with the same texts.
    Block reread(jovXMLElement::createFromString(element->toJovString()));
    ASSERT_TRUE(reread);
    // Index 2 is "end", the third argument left after "noequals" was dropped. Its text contains
    // "]]>", the end mark of a CDATA section, so it would be cut short if written into one section
    // unchanged.
    EXPECT_EQ("x]]>y", str(reread->getFirstChild("Action")->getChildren("Argument")[2]->getValue()));

    const jovLogEvent unnamed(jovTimestamp(2024, 1, 1, 0, 0, 7), "ACTION", std::vector<jovString>{"model=pond"});
    element.reset(unnamed.toEventDataElement("s1", &event));
    // The previous event is passed in by the caller: seven seconds after midnight less midnight
    // gives 7.
    EXPECT_EQ("7", str(element->getChildValue("Duration")));
    ASSERT_TRUE(element->getFirstChild("Action"));
    EXPECT_TRUE(element->getFirstChild("Action")->getAttributes().empty()) << "no \"actionId\" without \"action\"";

    const jovLogEvent other(jovTimestamp(2024, 1, 1, 0, 0, 9), "NOTE", std::vector<jovString>{"action=x"});
    element.reset(other.toEventDataElement("s1", &unnamed));
    // Only the kind "ACTION" produces an "Action" child. A "NOTE" has none, even with an "action="
    // argument.
    EXPECT_EQ(nullptr, element->getFirstChild("Action"));
}

TEST_F(InstrumentationTest, BlockCarriesTheIdentityOfThePrimaryStudentOnly)
{
    jovEventLogger::enterScene("intro");
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl("action=runsimulation*model=pond"));
    jovEventLogger::logEvent(action.get());
    // The course and assignment names are read from data holders in the group "ContextMacroGroup",
    // the lab and experiment names from the LabHost.
    jovTools::jovDataHolder::setDataHolderValue("CURRENT_COURSE", "BIO-101", "ContextMacroGroup");
    vornik::LabHost::get()->setCurLab("pond_lab");
    vornik::LabHost::get()->setCurExp("");

    // This is the vornik logger, which adds the student's identity; the jovTools one used in the
    // tests above adds only what it is given.
    Block block(vornik::EventLogger::createEventDataBlockElement(0));
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->getAttributes().empty()) << "no attributes at all without a primary student";

    addPrimaryStudent("bob", "42");
    block.reset(vornik::EventLogger::createEventDataBlockElement(0));
    // The experiment name and the assignment are unset and left out altogether, not written as
    // empty attributes. The user name is missing because its property has not been turned on.
    EXPECT_EQ((std::map<jovString, jovString>{{"courseID", "BIO-101"},
                                              {"folivantVersion", "2"},
                                              {"labName", "pond_lab"},
                                              {"userId", "42"}}),
              block->getAttributes());

    setProp("instrumentation.recordusername", "true");
    jovTools::jovDataHolder::setDataHolderValue("CURRENT_ASSIGNMENT", "week 3", "ContextMacroGroup");
    vornik::LabHost::get()->setCurExp("Section_1");
    block.reset(vornik::EventLogger::createEventDataBlockElement(0));
    EXPECT_EQ((std::map<jovString, jovString>{{"assignment", "week 3"},
                                              {"courseID", "BIO-101"},
                                              {"experimentName", "Section_1"},
                                              {"folivantVersion", "2"},
                                              {"labName", "pond_lab"},
                                              {"userId", "42"},
                                              {"userName", "bob"}}),
              block->getAttributes());
    // Attributes are written in the order of the map's keys, so "assignment" comes before
    // "courseID" in the text.
    EXPECT_NE(std::string::npos, str(block->toJovString()).find("<EventDataBlock assignment=\"week 3\" courseID="));
    vornik::LabHost::get()->setCurLab("");
    vornik::LabHost::get()->setCurExp("");
}

// ---------------------------------------------------------------------------
// sendinstrumentationdata: files

TEST_F(InstrumentationTest, SendWritesTheUnwrittenEventsToNumberedCompressedFiles)
{
    addPrimaryStudent("bob", "42");
    setProp("instrumentation.filename", "X_instr.xml");
    // The user id names the subfolder, so each student's events are kept apart.
    const QString folder = saveDir() + "/instrumentation/42";
    // The plain name is taken beforehand, which forces the writer to look for a numbered one.
    ASSERT_TRUE(writeFile(folder + "/X_instr.xml", "earlier"));
    vornik::sceneServices().enterLoggedScene("intro");
    performAs("action=runsimulation*model=pond*record=true");

    EXPECT_EQ(0, performAs("action=sendinstrumentationdata"));
    // "X_instr.xml" exists, so the first compressed file gets ".1.comp" before its extension and
    // the earlier file stays in place.
    EXPECT_EQ((QStringList{"X_instr.1.comp.xml", "X_instr.xml"}), filesIn(folder));
    jovString stored(readFile(folder + "/X_instr.1.comp.xml"));
    EXPECT_TRUE(stored.StartsWith("<Compressed>")) << "the identity is not written in plain text";
    jovString plain;
    ASSERT_TRUE(jovTools::jovCrypto::uncompressText(stored, plain));
    Block block(jovXMLElement::createFromString(plain));
    ASSERT_TRUE(block);
    EXPECT_EQ("42", str(block->getAttributeValue("userId")));
    EXPECT_EQ((std::vector<std::string>{"intro:0:runsimulation"}), eventSummary(block.get()));

    // The first send marked the event as written, so no event is selected now. That counts as
    // success, and no empty file appears.
    EXPECT_EQ(0, performAs("action=sendinstrumentationdata")) << "nothing new: nothing to write";
    EXPECT_EQ(2, filesIn(folder).size());

    performAs("action=setdh*id=x*value=1*record=true");
    EXPECT_EQ(0, performAs("action=sendinstrumentationdata"));
    // The next number is added to the last name tried, not to the original: "X_instr.xml" and
    // "X_instr.1.comp.xml" are both taken, which leads to "X_instr.1.comp.2.comp.xml".
    EXPECT_EQ((QStringList{"X_instr.1.comp.2.comp.xml", "X_instr.1.comp.xml", "X_instr.xml"}), filesIn(folder));
    stored = jovString(readFile(folder + "/X_instr.1.comp.2.comp.xml"));
    ASSERT_TRUE(jovTools::jovCrypto::uncompressText(stored, plain));
    block.reset(jovXMLElement::createFromString(plain));
    // The file holds just the event logged since the last write. Its duration counts from the
    // earlier event in real time, so it is compared with the duration blanked out.
    EXPECT_EQ((std::vector<std::string>{"intro:0:setdh"}), eventSummaryAtAnyTime(block.get()));

    // Development mode writes plain XML, numbered with ".xml".
    setProp("dev.mode", "true");
    performAs("action=setdh*id=y*value=1*record=true");
    EXPECT_EQ(0, performAs("action=sendinstrumentationdata"));
    // Number 1 is free again here, because the compressed files carry ".comp" in their names and
    // do not clash with the plain ones.
    ASSERT_TRUE(QFileInfo::exists(folder + "/X_instr.1.xml"));
    EXPECT_TRUE(readFile(folder + "/X_instr.1.xml").startsWith("<EventDataBlock"));
}

TEST_F(InstrumentationTest, SendWritesNothingWhenSwitchedOffOrLedOutOfItsFolder)
{
    struct Case
    {
        const char *property;
        const char *value;
        const char *userId;
    };
    // The first two cases switch the log off through either property, the second with "yes" in
    // place of "true". The last two would leave the student's folder, one through the file name
    // and one through a user id of "..".
    const Case cases[] = {
        {"instrumentation.disabled", "true", "42"},
        {"disable.instrumentation", "yes", "42"},
        {"instrumentation.filename", "../../escaped.xml", "42"},
        {"instrumentation.filename", "x_instr.xml", ".."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.value + " " + c.userId);
        vornik::Student::releaseAll();
        // Empties the save folder so that a file from one case cannot affect the next; the folder
        // itself is removed too and has to be made again.
        QDir(saveDir()).removeRecursively();
        QDir().mkpath(saveDir());
        addPrimaryStudent("bob", c.userId);
        // Clears the log and enters "intro" in one step, which is why no separate call to enter a
        // scene follows.
        jovEventLogger::clear("intro");
        performAs("action=runsimulation*model=pond*record=true");
        // Set only after the event has been recorded. With the log switched off earlier there
        // would be no event, and the check that it stays unwritten would prove nothing.
        setProp(c.property, c.value);
        EXPECT_EQ(1, performAs("action=sendinstrumentationdata"));
        // From "instrumentation/42", the name "../../escaped.xml" leads to the save folder itself,
        // and so does the user id ".." from "instrumentation". Both would show up in this listing;
        // the check below looks one level higher.
        EXPECT_TRUE(filesIn(saveDir()).isEmpty());
        EXPECT_TRUE(filesIn(saveDir() + "/instrumentation").isEmpty());
        EXPECT_TRUE(filesIn(saveDir() + "/instrumentation/42").isEmpty());
        EXPECT_FALSE(QFileInfo::exists(saveDir() + "/../escaped.xml"));
        EXPECT_EQ(1u, eventSummary(Block(jovEventLogger::createEventDataBlockElement({}, {}, 2)).get()).size())
            << "the events stay unwritten";
        setProp(c.property, "");
    }
}

// ---------------------------------------------------------------------------
// sendinstrumentationdata: the cloud store

TEST_F(InstrumentationTest, SendPutsOneObjectIntoTheContainerWhenTheNetworkIsUp)
{
    CloudEnvironment env; // resets the process state
    ASSERT_TRUE(env.ready());
    // The environment has wiped what SetUp installed, so the log and its commands are put back
    // before the student and the properties are set.
    install();
    addPrimaryStudent("bob", "42");
    // With a container named, the action sends to the cloud store instead of writing files.
    setProp("instrumentation.container", "instr");
    setProp("instrumentation.filename", "run_instr.xml");
    ASSERT_TRUE(env.addObjects("instr", QJsonObject{}));
    jovEventLogger::enterScene("intro");
    performAs("action=runsimulation*model=pond*record=true");

    env.setNetworkUp(false);
    // Without a network the action fails at once, and the event keeps its unsent mark so that a
    // later send can pick it up.
    EXPECT_EQ(1, performAs("action=sendinstrumentationdata"));
    EXPECT_TRUE(env.objects()["instr"].toObject().isEmpty());
    EXPECT_TRUE(Block(jovEventLogger::createEventDataBlockElement({}, {}, 1))) << "still unsent";

    env.setNetworkUp(true);
    // The 0 means the upload was started, not that it has finished. The events are marked when the
    // worker reports back, which needs the event loop pumped below.
    EXPECT_EQ(0, performAs("action=sendinstrumentationdata"));
    EXPECT_TRUE(pumpWithDeletionsUntil(
        [] { return !Block(jovEventLogger::createEventDataBlockElement({}, {}, 1)); }, 10000))
        << "the events are marked sent once the store has them";
    const QJsonObject stored = env.objects()["instr"].toObject();
    // The object takes the configured file name without a number, unlike the files on disk.
    ASSERT_EQ((QStringList{"run_instr.xml"}), stored.keys());
    jovString text(stored["run_instr.xml"].toString());
    EXPECT_TRUE(text.StartsWith("<Compressed>"));
    jovString plain;
    ASSERT_TRUE(jovTools::jovCrypto::uncompressText(text, plain));
    EXPECT_EQ("42", str(Block(jovXMLElement::createFromString(plain))->getAttributeValue("userId")));
    EXPECT_TRUE(Block(jovEventLogger::createEventDataBlockElement({}, {}, 2))) << "sending is not writing";
    EXPECT_EQ(0, performAs("action=sendinstrumentationdata")) << "nothing left to send";
    // One PUT in total: neither the attempt without a network nor the last send with nothing left
    // reached the container.
    EXPECT_EQ(1, env.requests("PUT", "^/v1/AUTH_test/instr/").size());
}

TEST_F(InstrumentationTest, AnUploadMarksOnlyTheEventsOfItsBlock)
{
    CloudEnvironment env;
    ASSERT_TRUE(env.ready());
    install();
    setProp("instrumentation.container", "instr");
    ASSERT_TRUE(env.addObjects("instr", QJsonObject{}));
    jovEventLogger::enterScene("intro");
    performAs("action=runsimulation*model=pond*record=true");
    // The block is put together during this call. The event loop is not pumped until the next
    // action has been logged, so the upload cannot report in between.
    EXPECT_EQ(0, performAs("action=sendinstrumentationdata"));
    // Logged before the upload has reported: not in its block, so not sent.
    performAs("action=setdh*id=late*value=1*record=true");
    // Two events are unsent until the upload reports, then one. Marking every event on completion
    // would bring the count to 0 and this wait would run out.
    EXPECT_TRUE(pumpWithDeletionsUntil(
        [] { return eventSummary(Block(jovEventLogger::createEventDataBlockElement({}, {}, 1)).get()).size() == 1; },
        10000));
    // Waits for the worker to be gone before looking at the log, so that no late report can change
    // the marks during the check.
    EXPECT_TRUE(pumpWithDeletionsUntil([] { return vornik::RackspaceWorker::existingWorkers() == 0; }));
    Block unsent(jovEventLogger::createEventDataBlockElement({}, {}, 1));
    // The count alone could not tell which event was left; this shows that it is the late one.
    EXPECT_EQ((std::vector<std::string>{"intro:0:setdh"}), eventSummaryAtAnyTime(unsent.get()));
}

// ---------------------------------------------------------------------------
// decompressinstrumentationdata

TEST_F(InstrumentationTest, DecompressWritesPlainCopiesBesideTheFiles)
{
    QTemporaryDir dir;
    const QString xml = "<EventDataBlock userId=\"42\"/>\n";
    jovString text(xml), wrapped;
    ASSERT_TRUE(jovTools::jovCrypto::compressText(text, wrapped));
    ASSERT_TRUE(writeFile(dir.path() + "/a.xml", wrapped.toByteArray()));
    ASSERT_TRUE(writeFile(dir.path() + "/plain.xml", xml.toUtf8()));
    // The wrapper is there, but its content cannot be decoded, so the file must be reported and
    // not copied as if it were plain text.
    ASSERT_TRUE(writeFile(dir.path() + "/broken.xml", "<Compressed>@@not base64@@</Compressed>"));
    jovString enciphered;
    // Compressed with a key. The action is given none, so this file has to fail like a damaged
    // one.
    ASSERT_TRUE(jovTools::jovCrypto::compressText(text, enciphered, "key"));
    ASSERT_TRUE(writeFile(dir.path() + "/keyed.xml", enciphered.toByteArray()));

    // One run of the action: the file argument, the expected result, a piece of the expected
    // output, and the name of the copy, or an empty name when none may appear.
    struct Case
    {
        QString file;
        int result;
        std::string line;
        QString written;
    };
    const QString d = dir.path();
    // A file that is not compressed is copied unchanged and counts as success. In the last case
    // two names are joined by a comma: the first fails and is reported, the second is still
    // copied, and one success is enough for the result 0.
    const std::vector<Case> cases = {
        {d + "/a.xml", 0, "File decompressed: " + str(d + "/a.xml") + "\n\t-> " + str(d + "/a.decomp.xml"), "a.decomp.xml"},
        {d + "/plain.xml", 0, "File decompressed: ", "plain.decomp.xml"},
        {d + "/broken.xml", 1, "Unable to uncompress text from file: " + str(d + "/broken.xml"), ""},
        {d + "/keyed.xml", 1, "Unable to uncompress text from file: " + str(d + "/keyed.xml"), ""},
        {d + "/missing.xml", 1, "Unable to read text file: " + str(d + "/missing.xml"), ""},
        {d + "/broken.xml," + d + "/a.xml", 0, "Unable to uncompress", "a.decomp.xml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Removes the copies made by the case before, so that the listing below shows what this
        // case alone wrote.
        for (const QString &name : QDir(d).entryList({"*.decomp.xml"}, QDir::Files))
            QFile::remove(d + "/" + name);
        OutputCapture capture;
        const int result = performAs(("action=decompressinstrumentationdata*file=" + c.file).toUtf8().constData());
        // The capture ends before the checks, so their own messages do not land in the text being
        // searched.
        const std::string out = capture.finish().toStdString();
        EXPECT_EQ(c.result, result);
        EXPECT_NE(std::string::npos, out.find(c.line)) << out;
        EXPECT_EQ(c.written.isEmpty() ? QStringList() : QStringList{c.written},
                  QDir(d).entryList({"*.decomp.xml"}, QDir::Files));
        if (!c.written.isEmpty()) {
            EXPECT_EQ(xml.toUtf8(), readFile(d + "/" + c.written));
        }
    }

    // With an output folder; from a page only what pages read (here the save
    // folder: the running lab's folders are the program's), and only into the
    // page's folders. A file elsewhere is none of its, whatever its mode.
    ASSERT_TRUE(writeFile(saveDir() + "/logs/a.xml", wrapped.toByteArray()));
    EXPECT_EQ(0, performAs(("action=decompressinstrumentationdata*file=" + saveDir() + "/logs/a.xml*outputdir="
                            + saveDir())
                               .toUtf8()
                               .constData(),
                           vornik::ActionOrigin::Page));
    EXPECT_EQ(xml.toUtf8(), readFile(saveDir() + "/a.decomp.xml"));
    // Leaves this file readable by its owner only, while the other keeps its default mode. Both
    // must be refused with the same message.
    ASSERT_TRUE(QFile::setPermissions(d + "/plain.xml", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    for (const QString &outside : {d + "/a.xml", d + "/plain.xml"}) {
        OutputCapture capture;
        EXPECT_EQ(1, performAs(("action=decompressinstrumentationdata*file=" + outside + "*outputdir=" + saveDir())
                                   .toUtf8()
                                   .constData(),
                               vornik::ActionOrigin::Page));
        const std::string refusal = "Action refused (page): decompressinstrumentationdata: a page reads files only "
                                    "inside the lab's module folders, the shared labs folder and the save folder: "
                                    + str(outside);
        EXPECT_NE(std::string::npos, capture.finish().toStdString().find(refusal));
    }
    EXPECT_FALSE(QFileInfo::exists(saveDir() + "/plain.decomp.xml"));
    // Without an output folder the copy goes beside its source, here into "logs", which a page may
    // also write to.
    EXPECT_EQ(0, performAs(("action=decompressinstrumentationdata*file=" + saveDir() + "/logs/a.xml")
                               .toUtf8()
                               .constData(),
                           vornik::ActionOrigin::Page));
    EXPECT_EQ(xml.toUtf8(), readFile(saveDir() + "/logs/a.decomp.xml"));

    // A saved course call is one of the program's secret files: no page makes
    // a plain copy of it, whatever its mode; the program may.
    vornik::installCourseServices();
    const QString saved = saveDir() + "/42/rest/call.xml";
    ASSERT_TRUE(writeFile(saved, wrapped.toByteArray()));
    // Adds read permission for others, so a refusal cannot be put down to the file's mode.
    ASSERT_TRUE(QFile::setPermissions(saved, QFile::permissions(saved) | QFileDevice::ReadOther));
    const QString copyFolder = saveDir() + "/copies";
    QDir().mkpath(copyFolder);
    const std::string decompressSaved = ("action=decompressinstrumentationdata*file=" + saved + "*outputdir="
                                         + copyFolder).toStdString();
    OutputCapture refused;
    EXPECT_EQ(1, performAs(decompressSaved.c_str(), vornik::ActionOrigin::Page));
    EXPECT_NE(std::string::npos,
              refused.finish().toStdString().find("a page may not read the program's secret files: " + str(saved)));
    EXPECT_FALSE(QFileInfo::exists(copyFolder + "/call.decomp.xml"));
    // The same text runs again with the default Program origin and succeeds, so the refusal above
    // came from the origin and not from the file or the folder.
    EXPECT_EQ(0, performAs(decompressSaved.c_str()));
    EXPECT_EQ(xml.toUtf8(), readFile(copyFolder + "/call.decomp.xml"));

    // The lab's plain copy of a file in the save folder is the page's
    // wherever it lands; of a file of the lab's own, the lab's again.
    for (const auto &source : {std::make_pair(saveDir() + "/logs/a.xml", true), std::make_pair(d + "/a.xml", false)}) {
        SCOPED_TRACE(source.first.toStdString());
        OutputCapture capture;
        EXPECT_EQ(0, performAs(("action=decompressinstrumentationdata*file=" + source.first + "*outputdir=" + d)
                                   .toUtf8()
                                   .constData()));
        capture.finish();
        EXPECT_EQ(vornik::appactions::pageCouldHaveWritten(jovString(d + "/a.decomp.xml")), source.second);
    }
}

} // namespace

namespace {

// Answers the file dialogs of the actions from a list, and notes each question.
class FileDialogAnswers : public jovTools::jovPromptSink
{
public:
    bool showAlert(const jovString &, const jovString &) override { return true; }
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = false;
        return true;
    }
    bool askForFile(bool save, const jovString &title, const jovString &startFolder, const jovString &filter,
                    bool foldersOnly, bool several, jovString *path) override
    {
        // Notes the title, start folder and filter, followed by a word for each flag that is set,
        // for example "Select compressed file|<folder>|*.xml|several".
        asked.push_back(str(title) + "|" + str(startFolder) + "|" + str(filter) + (save ? "|save" : "")
                        + (foldersOnly ? "|folders" : "") + (several ? "|several" : ""));
        *path = answers.empty() ? jovString() : jovString(answers.front());
        if (!answers.empty())
            answers.erase(answers.begin());
        return true;
    }
    std::vector<QString> answers;
    // Grows over the whole life of the object and is not emptied between actions, so a comparison
    // covers each question asked so far.
    std::vector<std::string> asked;
};

TEST_F(InstrumentationTest, DecompressAsksForTheFilesOrTheFolderWhenNoneIsNamed)
{
    FileDialogAnswers dialogs;
    // Puts the test's dialogs in place and restores the previous sink on leaving, even when an
    // ASSERT returns early. It is declared after the dialogs and so destroyed before them, which
    // means the prompt is not left pointing at a dead object.
    struct SinkScope
    {
        explicit SinkScope(jovTools::jovPromptSink *sink) : previous(jovTools::jovPrompt::sink())
        {
            jovTools::jovPrompt::setSink(sink);
        }
        ~SinkScope() { jovTools::jovPrompt::setSink(previous); }
        jovTools::jovPromptSink *previous;
    } scope(&dialogs);
    QTemporaryDir dir;
    const QString in = dir.path() + "/in";
    const QString out = dir.path() + "/out";
    QDir().mkpath(out);
    jovString plain("<EventDataBlock/>"), wrapped;
    ASSERT_TRUE(jovTools::jovCrypto::compressText(plain, wrapped));
    ASSERT_TRUE(writeFile(in + "/a.xml", wrapped.toByteArray()));
    ASSERT_TRUE(writeFile(in + "/b.xml", wrapped.toByteArray()));
    const std::string save = str(saveDir());

    // Nothing chosen: nothing written.
    EXPECT_EQ(1, performAs("action=decompressinstrumentationdata"));
    EXPECT_EQ(1, performAs("action=decompressinstrumentationdata*file=choosedir"));
    // One answer for two questions: the source folder is chosen, and the output folder gets the
    // empty answer.
    dialogs.answers = {in};
    EXPECT_EQ(1, performAs("action=decompressinstrumentationdata*file=choosedir")) << "no output folder chosen";
    // Three runs ask four questions. Without a file argument several files may be picked, while
    // "choosedir" asks for a folder. Only the third run gets as far as the output folder, and that
    // dialog starts in the source folder just chosen.
    EXPECT_EQ((std::vector<std::string>{
                  "Select compressed file|" + save + "|*.xml|several",
                  "Select compressed file|" + save + "|*.xml|folders",
                  "Select compressed file|" + save + "|*.xml|folders",
                  "Selected Output Directory|" + str(in) + "|*|folders",
              }),
              dialogs.asked);
    EXPECT_TRUE(filesIn(out).isEmpty());
    // The failed runs have not left copies beside the sources either.
    EXPECT_EQ((QStringList{"a.xml", "b.xml"}), filesIn(in));

    // A folder gives every file in it, copied into the chosen output folder.
    dialogs.answers = {in, out};
    OutputCapture capture;
    EXPECT_EQ(0, performAs("action=decompressinstrumentationdata*file=choosedir"));
    capture.finish();
    // Both files of the folder are copied, although neither was named.
    EXPECT_EQ((QStringList{"a.decomp.xml", "b.decomp.xml"}), filesIn(out));
    EXPECT_EQ("<EventDataBlock/>", readFile(out + "/b.decomp.xml"));

    // Several files chosen at once, copied beside themselves.
    dialogs.answers = {in + "/a.xml," + in + "/b.xml"};
    EXPECT_EQ(0, performAs("action=decompressinstrumentationdata"));
    EXPECT_EQ((QStringList{"a.decomp.xml", "a.xml", "b.decomp.xml", "b.xml"}), filesIn(in));
}

} // namespace
