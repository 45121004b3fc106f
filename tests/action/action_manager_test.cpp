// The action manager: result codes, model choice, holding, checks, queues and log.
#include "ActionTestSupport.h"
#include "action/Action.h"
#include "action/ActionPerformer.h"
#include "action/jovComboAction.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/events/WaitingWork.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/values/jovProperty.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

using jovTools::jovString;
using vornik::Action;
using vornik::ActionManager;
using vornik::ActionQueue;

namespace {

// The alerts shown while it lives, each as its title and message joined.
struct Alerts : jovTools::jovPromptSink
{
    Alerts() { jovTools::jovPrompt::setSink(this); }
    ~Alerts() override { jovTools::jovPrompt::setSink(nullptr); }
    bool showAlert(const jovString &title, const jovString &message) override
    {
        shown.push_back(std::string((title + message).toCString()));
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *) override { return false; }
    std::vector<std::string> shown;
};

class ActionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ActionManager::setHost(&host);
        manager = ActionManager::Init();
        for (const char *name : {"runsimulation", "setdh", "test", "debugprint"}) {
            manager->getPerformerForName(name)->registerHandler(name, [this](Action *a) {
                performed.push_back(a->toString());
                return a->getArgumentValue("fail", true).ToBool(nullptr) ? 1 : 0;
            });
        }
        addModel(&pond);
        host.defaultModel = nullptr;
    }

    void TearDown() override
    {
        ActionManager::Release();
        ActionManager::setHost(nullptr);
        jovGlobals::gHasGui = false;
    }

    void addModel(actiontest::FakeModel *model)
    {
        host.models[model->getModelName()] = model;
        ActionManager::AddActionQueue(new ActionQueue(model, model));
    }

    int perform(const char *text, ZylModel::VisibleModel *caller = nullptr)
    {
        return ActionManager::PerformAction(text, caller, false, vornik::ActionOrigin::Program);
    }

    // Loads the combo actions of the lab's text as the pond lab's interface file.
    static void loadPondCombos(const char *lab)
    {
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(lab, false, true));
        jovTools::jovComboAction::loadComboActions(element.get(), "labs/pond/interface.xml");
    }

    actiontest::FakeHost host;
    actiontest::FakeModel pond{"pond"};
    ActionManager *manager = nullptr;
    std::vector<jovString> performed;
};

TEST(ActionManagerAbsent, PerformWithoutManagerGivesOne)
{
    EXPECT_EQ(ActionManager::PerformAction("action=test", nullptr, false, vornik::ActionOrigin::Program), 1);
    EXPECT_FALSE(ActionManager::FlushAllQueues());
    EXPECT_FALSE(ActionManager::KillActiveScript(""));
    EXPECT_EQ(ActionManager::PutActionInQueue("action=test", nullptr, false, vornik::ActionOrigin::Program), -1);
}

TEST_F(ActionManagerTest, NameTableWithoutWindowSystem)
{
    EXPECT_EQ(manager->getPerformerTableSize(), 119u);
    EXPECT_EQ(manager->getPerformers().size(), 4u);
    EXPECT_EQ(perform("action=loadhtmlpage"), 8);
    EXPECT_EQ(perform("action=showview"), 8);
    EXPECT_EQ(perform("action=nosuchname"), 8);
}

TEST(ActionManagerGui, NameTableWithWindowSystem)
{
    jovGlobals::gHasGui = true;
    ActionManager *manager = ActionManager::Init();
    EXPECT_EQ(manager->getPerformerTableSize(), 242u);
    EXPECT_EQ(manager->getPerformers().size(), 5u);
    EXPECT_NE(manager->getPerformerForName("loadhtmlpage"), nullptr);
    EXPECT_NE(manager->getPerformerForName("accessmenu"), nullptr);
    ActionManager::Release();
    jovGlobals::gHasGui = false;
}

// Development mode names an action no performer knows, once, with the combo
// action and the file it came from when known; names known to a performer that
// has no window to work in here are not unknown.
TEST_F(ActionManagerTest, DevelopmentModeNamesUnknownActions)
{
    loadPondCombos(
        "<Lab><ComboAction><Id>Grow</Id><Action>action=runsimulaton*model=pond</Action></ComboAction></Lab>");
    for (const bool devMode : {false, true}) {
        SCOPED_TRACE(devMode);
        host.devMode = devMode;
        testing::internal::CaptureStderr();
        EXPECT_EQ(perform("action=runsimulaton"), 8);
        EXPECT_EQ(perform("action=runsimulaton*model=other"), 8);
        EXPECT_EQ(perform("action=loadhtmlpage"), 8);
        EXPECT_EQ(perform("action=comboaction*id=Grow"), 0);
        const std::string lines = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines, devMode ? "Action: unknown action \"runsimulaton\"\n"
                                   "Action: unknown action \"runsimulaton\" in combo action \"Grow\" of "
                                   "labs/pond/interface.xml\n"
                                 : "");
    }
    jovTools::jovComboAction::deleteComboActions(0);
}

// A run that meets a combo action id nothing defines writes one line on
// standard error in any mode (an alert too in development mode), once, with
// the combo action, or the place the action was performed with, it stands in.
TEST_F(ActionManagerTest, AnUnknownComboActionIdARunMeetsIsOneLine)
{
    Alerts alerts;
    loadPondCombos(
        "<Lab><ComboAction><Id>Grow</Id><Action>action=comboaction*id=Missing</Action></ComboAction></Lab>");
    struct Case
    {
        bool devMode;
        const char *action;
        const char *place; // performed with
        const char *line;  // on standard error; empty: none
    };
    const Case cases[] = {
        {false, "action=comboaction*id=GrowPnd", "", "Action: unknown combo action \"GrowPnd\""},
        {false, "action=comboaction*id=GrowPnd", "", ""}, // once
        {true, "action=comboaction*id=Grwo", " in scene \"Intro\" of scenes.xml",
         "Action: unknown combo action \"Grwo\" in scene \"Intro\" of scenes.xml"},
        {true, "action=comboaction*id=Grow", " in scene \"Intro\" of scenes.xml",
         "Action: unknown combo action \"Missing\" in combo action \"Grow\" of labs/pond/interface.xml"},
        {true, "action=comboaction*id=", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        jovTools::jovProperty::setPropertyValue("dev.mode", c.devMode ? "true" : "false");
        alerts.shown.clear();
        testing::internal::CaptureStderr();
        ActionManager::PerformAction(c.action, nullptr, false, vornik::ActionOrigin::Program, c.place);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, *c.line ? std::string(c.line) + "\n" : std::string());
        EXPECT_EQ(alerts.shown, c.devMode && *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
    jovTools::jovComboAction::deleteComboActions(0);
}

// A text that gives a key twice with two values is refused as a whole, in
// whatever way it comes: a failure and one line naming where it is written.
// The same value twice is harmless, and a link the caller reads in link form
// that asks for it itself is not given a second "replacechars".
TEST_F(ActionManagerTest, ATextGivingAKeyTwiceWithTwoValuesIsRefusedWithALineNamingItsPlace)
{
    loadPondCombos(
        "<Lab><ComboAction><Id>Twice</Id><Action>action=test*n=1*n=2</Action></ComboAction>"
        "<ComboAction><Id>Odd*eventid=x</Id><Action>action=test*n=3</Action></ComboAction></Lab>");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ActionManager::PerformAction("action=test*n=1*action=setdh*dh=Injected*value=yes", nullptr, false,
                                           vornik::ActionOrigin::Program, " in scene \"Intro\" of scenes.xml"),
              ActionManager::PerformerFailed);
    EXPECT_EQ(ActionManager::PerformAction("vornik?action=test&n=1&n=2", nullptr, true, vornik::ActionOrigin::Page),
              ActionManager::PerformerFailed);
    EXPECT_EQ(ActionManager::PutActionInQueue("action=test*n=1*n=2", manager->getOwnQueue(), false, vornik::ActionOrigin::Program),
              ActionManager::PerformerFailed);
    EXPECT_EQ(perform("action=comboaction*id=Twice"), 0);
    EXPECT_EQ(manager->takeQueuedFailure().result, ActionManager::PerformerFailed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Action refused: the argument \"action\" is given twice with different values in scene \"Intro\" of "
              "scenes.xml\n"
              "Action refused: the argument \"n\" is given twice with different values from a page\n"
              "Action refused: the argument \"n\" is given twice with different values\n"
              "Action refused: the argument \"n\" is given twice with different values in combo action \"Twice\" of "
              "labs/pond/interface.xml\n");
    EXPECT_TRUE(performed.empty());
    EXPECT_TRUE(manager->getOwnQueue()->isEmpty());

    EXPECT_EQ(ActionManager::PerformAction("action=test*n=1* n =1", nullptr, false, vornik::ActionOrigin::Program), 0);
    EXPECT_EQ(ActionManager::PerformAction("action=test&n=2&replacechars=true", nullptr, true,
                                           vornik::ActionOrigin::Program),
              0);
    // a combo id that would give its run's broadcasts a key twice still runs
    EXPECT_EQ(perform("action=comboaction*id=OddASTERISK_CHAReventid=x"), 0);
    EXPECT_EQ(performed, (std::vector<jovString>{"action=test*n=1", "action=test*n=2*replacechars=true",
                                                 "action=test*n=3"}));
    jovTools::jovComboAction::deleteComboActions(0);
}

// Development mode alerts a text refused as a whole as it alerts an unknown
// action, naming where the text is written; a page's text once.
TEST_F(ActionManagerTest, DevelopmentModeAlertsARefusedText)
{
    Alerts alerts;
    struct Case
    {
        bool devMode;
        vornik::ActionOrigin origin;
        const char *place;
        const char *alert; // empty: none
    };
    const Case cases[] = {
        {false, vornik::ActionOrigin::Page, "", ""},
        {true, vornik::ActionOrigin::Page, "",
         "Action refused: the argument \"n\" is given twice with different values from a page"},
        {true, vornik::ActionOrigin::Page, "", ""}, // once
        {true, vornik::ActionOrigin::Program, " in scene \"Intro\" of scenes.xml",
         "Action refused: the argument \"n\" is given twice with different values in scene \"Intro\" of scenes.xml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alert);
        host.devMode = c.devMode;
        jovTools::jovProperty::setPropertyValue("dev.mode", c.devMode ? "true" : "false");
        alerts.shown.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ActionManager::PerformAction("action=test*n=1*n=2", nullptr, false, c.origin, c.place),
                  ActionManager::PerformerFailed);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(alerts.shown, *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
    }
    EXPECT_TRUE(performed.empty());
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
}

// A place may hold a page's words (a menu entry's label, the id of a view a
// page made): the message names them as they are, and where it is shown
// (the alert box expands the tags of what it shows) no tag of theirs is
// read, for a refused text and an unknown action alike.
TEST_F(ActionManagerTest, AMessageShowsThePlaceItNamesAsItIs)
{
    Alerts alerts;
    jovTools::jovDataHolder::setDataHolderValue("AmSecret", "secret", "");
    host.devMode = true;
    jovTools::jovProperty::setPropertyValue("dev.mode", "true");
    const char *const place = " in access menu item \"Pick $$_AmSecret_$$\"";
    const struct
    {
        vornik::ActionOrigin origin;
        const char *action;
    } cases[] = {
        {vornik::ActionOrigin::Page, "action=test*n=1*n=2"},
        {vornik::ActionOrigin::Program, "action=test*n=1*n=2"},
        {vornik::ActionOrigin::Program, "action=tset"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        alerts.shown.clear();
        testing::internal::CaptureStderr();
        ActionManager::PerformAction(c.action, nullptr, false, c.origin, place);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(alerts.shown.size(), 1u) << err;
        const jovString shown = jovTools::jovDataHolder::replaceDataTagsWithData(alerts.shown[0].c_str());
        EXPECT_FALSE(shown.Contains("secret")) << shown.toCString();
        EXPECT_TRUE(shown.Contains("Pick $$")) << shown.toCString();
        EXPECT_EQ(err.find("secret"), std::string::npos) << err;
    }
    EXPECT_TRUE(performed.empty());
    jovTools::jovProperty::setPropertyValue("dev.mode", "false");
}

// The record of those lines is bounded, as a page can meet ever new ids (a
// script following made-up links in a loop): past kMaxUnknownNamed lines one
// more says that the rest are not named, and nothing further is written or
// kept. An id of any length is shown clipped.
TEST_F(ActionManagerTest, APageMeetingEverNewUnknownIdsIsNamedABoundedNumberOfTimes)
{
    const int bound = ActionManager::kMaxUnknownNamed;
    auto perform = [](const std::string &id) {
        ActionManager::PerformAction(jovString(("action=comboaction*id=" + id).c_str()), nullptr, false,
                                     vornik::ActionOrigin::Page);
    };
    testing::internal::CaptureStderr();
    perform(std::string(100000, 'x'));
    for (int i = 2; i <= bound + 50; ++i)
        perform("Nothing" + std::to_string(i));
    perform("Nothing2");
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(err.substr(at, end - at));
    ASSERT_EQ(lines.size(), size_t(bound + 1));
    EXPECT_EQ(lines[0], "Action: unknown combo action \"" + std::string(200, 'x') + "...\"");
    EXPECT_EQ(lines[size_t(bound - 1)], "Action: unknown combo action \"Nothing" + std::to_string(bound) + "\"");
    EXPECT_EQ(lines[size_t(bound)], "Action: further unknown actions and combo actions are not named");
}

TEST_F(ActionManagerTest, ResultCodesOfImmediateExecution)
{
    EXPECT_EQ(perform("no action here"), 0);
    EXPECT_EQ(perform("action=test"), 0);
    EXPECT_EQ(perform("action=test*fail=true"), 1);
    EXPECT_EQ(perform("action=clouddata"), 1); // registered name, no handler yet
    EXPECT_EQ(performed.size(), 2u);
    EXPECT_EQ(host.timeoutResets, 3); // every executed action restarts the idle timer
}

TEST_F(ActionManagerTest, IdleModelRunsAtOnceSteppingModelQueues)
{
    EXPECT_EQ(perform("action=runsimulation*model=pond"), 0);
    ASSERT_EQ(performed.size(), 1u);

    pond.setIsProcessingStep(true);
    EXPECT_EQ(perform("action=runsimulation*model=pond"), 2);
    EXPECT_TRUE(ActionManager::FlushAllQueues()); // stepping: true, nothing runs
    EXPECT_EQ(performed.size(), 1u);
    pond.setIsProcessingStep(false);
    ActionManager::FlushAllQueues();
    EXPECT_EQ(performed.size(), 2u);
}

TEST_F(ActionManagerTest, TimestepActionsWaitForTheModel)
{
    pond.run.timestep = 5;
    EXPECT_EQ(perform("action=test*model=pond*timestep=12"), 2);
    ActionManager::FlushAllQueues();
    EXPECT_TRUE(performed.empty());
    pond.run.timestep = 12;
    EXPECT_TRUE(ActionManager::FlushAllQueues());
    EXPECT_EQ(performed.size(), 1u);
    EXPECT_FALSE(manager->isPending());
}

TEST_F(ActionManagerTest, DueActionsRunInOrderOthersWait)
{
    pond.run.timestep = 5;
    perform("action=test*model=pond*timestep=9*n=c");
    perform("action=test*model=pond*timestep=3*n=a");
    perform("action=test*model=pond*timestep=5*n=b");
    ActionManager::FlushAllQueues();
    ASSERT_EQ(performed.size(), 2u);
    EXPECT_EQ(performed[0], jovString("action=test*model=pond*n=a*timestep=3"));
    EXPECT_EQ(performed[1], jovString("action=test*model=pond*n=b*timestep=5"));
    EXPECT_TRUE(manager->isPending());
}

TEST_F(ActionManagerTest, ModelWithoutQueueDropsTheAction)
{
    actiontest::FakeModel orphan("orphan");
    host.models["orphan"] = &orphan;
    EXPECT_EQ(perform("action=test*model=orphan"), 1);
    EXPECT_TRUE(performed.empty());
}

TEST_F(ActionManagerTest, TimestepWithoutAnyModelRunsAtOnce)
{
    EXPECT_EQ(perform("action=test*timestep=40"), 0);
    EXPECT_EQ(performed.size(), 1u);
}

TEST_F(ActionManagerTest, CallerModelWithTimestepIsChosen)
{
    EXPECT_EQ(perform("action=test*timestep=40", &pond), 2);
}

TEST_F(ActionManagerTest, HoldingWhileLoadingAndPaused)
{
    host.labLoading = true;
    EXPECT_EQ(perform("action=loadexperiment"), 64);
    EXPECT_EQ(perform("action=test*n=1"), 64);
    ActionManager::FlushAllQueues();
    EXPECT_TRUE(performed.empty()); // the queued loadexperiment waits for the load and blocks the rest
    host.labLoading = false;
    ActionManager::FlushAllQueues();
    EXPECT_EQ(performed.size(), 1u);

    ActionManager::PauseAllQueues();
    EXPECT_EQ(perform("action=test*n=2"), 128);
    EXPECT_EQ(perform("action=test*n=3*nopause=true"), 0);
    EXPECT_EQ(perform("action=test*n=4*nopause=true*queue=true"), 128);
    ActionManager::FlushAllQueues();
    EXPECT_EQ(performed.size(), 2u); // nothing runs from a queue while paused
    ActionManager::UnpauseAllQueues();
    ActionManager::FlushAllQueues();
    EXPECT_EQ(performed.size(), 4u);
}

TEST_F(ActionManagerTest, QueueTrueHoldsForALaterTick)
{
    EXPECT_EQ(perform("action=test*queue=true"), 128);
    EXPECT_TRUE(performed.empty());
    EXPECT_TRUE(ActionManager::FlushAllQueues());
    EXPECT_EQ(performed.size(), 1u);
    EXPECT_FALSE(ActionManager::FlushAllQueues());
}

TEST_F(ActionManagerTest, DataHolderRequirements)
{
    struct Case {
        const char *mode;
        const char *level;
        const char *tag;
        const char *requirement;
        bool runs;
    };
    const Case cases[] = {
        {"edit", "1", "", "Mode,edit+view#Level,!0", true},
        {"view", "2", "", "Mode,edit+view#Level,!0", true},
        {"view", "0", "", "Mode,edit+view#Level,!0", false},
        {"run", "1", "", "Mode,edit+view#Level,!0", false},
        {"", "", "xabcx", "Tag,~abc", true},
        {"", "", "xabcx", "Tag,!~abc", false},
        {"", "", "xyz", "Tag,!~abc", true},
        {"", "", "", "Tag,", true}, // empty value equals the empty alternative
    };
    for (const Case &c : cases) {
        jovTools::jovDataHolder::setDataHolderValue("Mode", c.mode, "");
        jovTools::jovDataHolder::setDataHolderValue("Level", c.level, "");
        jovTools::jovDataHolder::setDataHolderValue("Tag", c.tag, "");
        const jovString text = jovString("action=test*reqdataholdervalue=") + c.requirement;
        EXPECT_EQ(perform(text.toCString()), c.runs ? 0 : 16) << c.requirement << " mode=" << c.mode;
    }
}

TEST_F(ActionManagerTest, Conditions)
{
    EXPECT_EQ(perform("action=test*conditions=1 > 2"), 16);
    EXPECT_EQ(perform("action=test*conditions=2 > 1"), 0);
    EXPECT_EQ(perform("action=test*conditions="), 0);
    EXPECT_EQ(performed.size(), 2u);
}

TEST_F(ActionManagerTest, RequiredMouseMode)
{
    EXPECT_EQ(perform("action=test*requiredmousemode=pencil"), 0); // no window system: any mode
    jovGlobals::gHasGui = true;
    jovTools::jovMouse::setMode("select");
    EXPECT_EQ(perform("action=test*requiredmousemode=Select+pencil"), 0);
    EXPECT_EQ(perform("action=test*requiredmousemode=tree,pencil"), 16);
    jovTools::jovMouse::setMode("pencil");
    EXPECT_EQ(perform("action=test*requiredmousemode=tree,pencil"), 0);
    jovTools::jovMouse::setMode("select");
}

TEST_F(ActionManagerTest, UnknownModelIdFallsBackToThePerformersChoice)
{
    // "runsimulation" is for the caller's model when "model" names nobody
    pond.setIsProcessingStep(true);
    EXPECT_EQ(perform("action=runsimulation*model=nobody", &pond), 2);
    pond.setIsProcessingStep(false);
}

TEST_F(ActionManagerTest, ModelForActionsTakesTheFirstThatNamesOne)
{
    std::unique_ptr<Action> a(Action::actionFromUrl("action=test"));
    std::unique_ptr<Action> b(Action::actionFromUrl("action=test*model=pond"));
    EXPECT_EQ(ActionManager::GetModelForActions({a.get(), b.get()}, nullptr), &pond);
    EXPECT_EQ(ActionManager::GetModelForActions({a.get()}, nullptr), nullptr);
}

TEST_F(ActionManagerTest, ClearTimestepActionsKeepsUntimedOnes)
{
    pond.setIsProcessingStep(true);
    perform("action=test*model=pond*n=u");
    perform("action=test*model=pond*timestep=4");
    perform("action=test*model=pond*timestep=7");
    ActionManager::ClearTimestepActionsInAllQueues();
    ActionQueue *queue = manager->getQueueForKey(&pond);
    ASSERT_EQ(queue->size(), 1);
    EXPECT_EQ(queue->actionAt(0)->getTimestep(), -1);
    pond.setIsProcessingStep(false);
}

// What waits in a queue takes room in what waits, given back when it has
// run or been cleared; a retired queue never runs again, so what waited in it
// is let go and its room given back too.
TEST_F(ActionManagerTest, WhatWaitsGivesItsRoomBackWhenItRunsOrCannotRun)
{
    const long long before = jovTools::waitingwork::held();
    pond.setIsProcessingStep(true);
    perform("action=test*model=pond*n=soon");
    perform("action=test*model=pond*timestep=4*n=cleared");
    perform("action=test*model=pond*timestep=900*n=never");
    const long long three = jovTools::waitingwork::held() - before;
    EXPECT_GT(three, 0);
    ActionManager::ClearTimestepActionsInAllQueues();
    const long long one = jovTools::waitingwork::held() - before;
    EXPECT_GT(one, 0);
    EXPECT_LT(one, three);
    pond.setIsProcessingStep(false);
    ActionManager::FlushAllQueues();
    EXPECT_EQ(performed, (std::vector<jovString>{"action=test*model=pond*n=soon"}));
    EXPECT_EQ(jovTools::waitingwork::held(), before);

    perform("action=test*model=pond*timestep=900*n=never");
    ActionQueue *queue = manager->getQueueForKey(&pond);
    ASSERT_EQ(queue->size(), 1);
    EXPECT_GT(jovTools::waitingwork::held(), before);
    ActionManager::RetireQueueWithKey(&pond);
    ActionManager::RetireInactiveQueues();
    EXPECT_TRUE(queue->isEmpty());
    EXPECT_EQ(jovTools::waitingwork::held(), before);
}

// The room a share has left, taken at once, as a full share would leave it;
// given back when the test ends.
class FullShare
{
public:
    explicit FullShare(jovTools::waitingwork::Share share)
        : mShare(share), mRoom(jovTools::waitingwork::kLimitBytes - jovTools::waitingwork::held(share))
    {
        mTaken = jovTools::waitingwork::take(mRoom, share);
    }
    ~FullShare() { release(); }
    void release()
    {
        if (mTaken)
            jovTools::waitingwork::giveBack(mRoom, mShare);
        mTaken = false;
    }
    bool taken() const { return mTaken; }

private:
    jovTools::waitingwork::Share mShare;
    long long mRoom;
    bool mTaken = false;
};

int performAs(const char *text, vornik::ActionOrigin origin)
{
    return ActionManager::PerformAction(text, nullptr, false, origin);
}

int countOf(const std::string &text, const std::string &part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// What pages set going waits in a share of its own: with that share full, a
// page's queued action is refused (told on standard error, naming what pages
// set going, and in no alert), while the lab's combo action, queued action
// and timed action wait and run.
TEST_F(ActionManagerTest, APageFillingItsShareOfWhatWaitsLeavesTheLabsWorkRoom)
{
    Alerts alerts;
    loadPondCombos(
        "<Lab><ComboAction><Id>Grow</Id><Action>action=test*n=grow*model=pond*timestep=2</Action>"
        "<Action>action=test*n=shown</Action></ComboAction></Lab>");
    FullShare pages(jovTools::waitingwork::Share::Page);
    ASSERT_TRUE(pages.taken());

    testing::internal::CaptureStderr();
    EXPECT_EQ(performAs("action=test*n=page*queue=true", vornik::ActionOrigin::Page), 1);
    EXPECT_EQ(performAs("action=test*n=page*model=pond*timestep=1", vornik::ActionOrigin::Page), 1);
    // Both refusals are one run: told once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Action refused (page): test: what pages set going (actions waiting in queues, events waiting for "
              "listeners) may hold at most 256 MiB together\n");

    EXPECT_EQ(performAs("action=comboaction*id=Grow", vornik::ActionOrigin::View), 0);
    EXPECT_EQ(performAs("action=test*n=queued*queue=true", vornik::ActionOrigin::View), 128);
    EXPECT_EQ(perform("action=test*n=timed*model=pond*timestep=3"), 2);
    pond.run.timestep = 3;
    ActionManager::FlushAllQueues();
    EXPECT_EQ(performed, (std::vector<jovString>{"action=test*n=shown", "action=test*model=pond*n=grow*timestep=2",
                                                 "action=test*model=pond*n=timed*timestep=3",
                                                 "action=test*n=queued*queue=true"}));
    EXPECT_TRUE(alerts.shown.empty());
    jovTools::jovComboAction::deleteComboActions(0);
}

// The lab's own work past its limit is refused and told where the student
// sees it: one alert (and one line on standard error) for a run of
// refusals, however many actions it refuses, until the lab's work has room
// again; a combo action whose steps were refused answers a failure.
TEST_F(ActionManagerTest, TheLabsOwnWorkPastItsLimitIsToldOnceAndFailsItsCombo)
{
    Alerts alerts;
    loadPondCombos(
        "<Lab><ComboAction><Id>Grow</Id><Action>action=test*n=grow*model=pond*timestep=5</Action>"
        "<Action><Loops>3</Loops><Action>action=test*n=pass</Action></Action></ComboAction></Lab>");
    {
        FullShare labs(jovTools::waitingwork::Share::Lab);
        ASSERT_TRUE(labs.taken());
        testing::internal::CaptureStderr();
        EXPECT_EQ(performAs("action=comboaction*id=Grow", vornik::ActionOrigin::View), 1);
        EXPECT_EQ(performAs("action=test*n=later*queue=true", vornik::ActionOrigin::View), 1);
        EXPECT_EQ(perform("action=test*n=timed*model=pond*timestep=9"), 1);
        const std::string told = testing::internal::GetCapturedStderr();
        // The combo's start, its step, its loop (refused whole) and its
        // finish: the step the author wrote is named.
        EXPECT_EQ(countOf(told, "\n"), 1) << told;
        EXPECT_EQ(countOf(told, "Action refused (program): test: the actions waiting in queues and the "
                                "events waiting for listeners may hold at most 256 MiB together; 3 more actions were "
                                "refused with it in combo action \"Grow\" of labs/pond/interface.xml\n"),
                  1)
            << told;
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].rfind("Too Much Work Waiting" + told.substr(0, told.size() - 1), 0), 0u)
            << alerts.shown[0];
        EXPECT_TRUE(performed.empty());
    }
    // With room again the lab's work waits and runs; a new run of refusals is told again.
    EXPECT_EQ(perform("action=test*n=fits*queue=true"), 128);
    {
        FullShare labs(jovTools::waitingwork::Share::Lab);
        testing::internal::CaptureStderr();
        EXPECT_EQ(perform("action=test*n=again*queue=true"), 1);
        EXPECT_EQ(countOf(testing::internal::GetCapturedStderr(), "Action refused (program): test: "), 1);
        EXPECT_EQ(alerts.shown.size(), 2u);
    }
    ActionManager::FlushAllQueues();
    EXPECT_EQ(performed, (std::vector<jovString>{"action=test*n=fits*queue=true"}));
    jovTools::jovComboAction::deleteComboActions(0);
}

// A combo run refused for want of room names the step the author wrote,
// and where it is written, not the broadcast the program opens the run
// with, whichever of them the limit refused first: here the run's values
// (a 3 MiB text) do not fit, so its opening broadcast, which holds them
// too, is refused before the step.
TEST_F(ActionManagerTest, ARefusedComboRunNamesTheStepTheAuthorWrote)
{
    Alerts alerts;
    loadPondCombos("<Lab><ComboAction><Id>Fill</Id><Argument>big</Argument>"
                   "<Action>action=setdh*dh=AaFilled*value=#big#*model=pond*timestep=5</Action></ComboAction></Lab>");
    jovTools::jovDataHolder::setDataHolderValue("AaBigValue", jovString(QByteArray(3 * 1024 * 1024, 'b')), "");
    const long long room = 1024 * 1024;
    const long long taken = jovTools::waitingwork::kLimitBytes - jovTools::waitingwork::held(jovTools::waitingwork::Share::Lab) - room;
    ASSERT_TRUE(jovTools::waitingwork::take(taken));
    testing::internal::CaptureStderr();
    EXPECT_EQ(performAs("action=comboaction*id=Fill*big=$$_AaBigValue_$$", vornik::ActionOrigin::View), 1);
    const std::string told = testing::internal::GetCapturedStderr();
    jovTools::jovDataHolder::setDataHolderValue("AaBigValue", "", "");
    jovTools::waitingwork::giveBack(taken);
    EXPECT_EQ(told, "Action refused (program): setdh: the actions waiting in queues and the events waiting for "
                    "listeners may hold at most 256 MiB together; 2 more actions were refused with it in combo "
                    "action \"Fill\" of labs/pond/interface.xml\n");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], "Too Much Work Waiting" + told.substr(0, told.size() - 1));
    EXPECT_TRUE(performed.empty());
    jovTools::jovComboAction::deleteComboActions(0);
}

// A page's value in an action that waits is held, and counted, once: the
// action lets go of the text it was read from, its arguments hold the value.
TEST_F(ActionManagerTest, APagesQueuedValueCountsOnce)
{
    const int size = 1 << 20;
    const long long before = jovTools::waitingwork::held(jovTools::waitingwork::Share::Page);
    const jovString text = jovString("action=test*n=once*queue=true*value=") + jovString(QByteArray(size, 'v'));
    EXPECT_EQ(ActionManager::PerformAction(text, nullptr, false, vornik::ActionOrigin::Page), 128);
    const long long taken = jovTools::waitingwork::held(jovTools::waitingwork::Share::Page) - before;
    EXPECT_GE(taken, size);
    EXPECT_LT(taken, size + 4096);
    ActionManager::FlushAllQueues();
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0].Length(), text.Length());
    EXPECT_EQ(jovTools::waitingwork::held(jovTools::waitingwork::Share::Page), before);
}

TEST_F(ActionManagerTest, ActionPutIntoAFlushingQueueRunsInTheSameTick)
{
    auto *queue = new ActionQueue(nullptr, nullptr);
    ActionManager::AddActionQueue(queue);
    manager->getPerformerForName("debugprint")->registerHandler("debugprint", [queue, this](Action *) {
        ActionManager::PutActionInQueue("action=test*n=second", queue, false, vornik::ActionOrigin::Program);
        performed.push_back("first");
        return 0;
    });
    ActionManager::PutActionInQueue("action=debugprint", queue, false, vornik::ActionOrigin::Program);
    EXPECT_TRUE(ActionManager::FlushAllQueues());
    ASSERT_EQ(performed.size(), 2u);
    EXPECT_EQ(performed[0], jovString("first"));
    // a queue without key that ran empty is retired in the same tick
    EXPECT_FALSE(queue->isActive());
    EXPECT_EQ(manager->getRetiredQueues().size(), 1u);
}

// An action whose run takes away what runs it, as a lab load does: it
// retires the queues of the models it deletes and clears the timed actions of
// every queue, the running one among them; an alert it shows turns a local
// event loop, whose tick flushes the queues again. The flush touches neither
// the action nor its queue afterwards, a retired queue runs nothing more, and
// a queue is not deleted while it is being flushed.
TEST_F(ActionManagerTest, AnActionThatTakesAwayWhatRunsItIsNotTouchedAfterItRan)
{
    struct Case
    {
        const char *what;
        bool clearTimed;
        bool retire;
        bool innerTick;
        std::vector<jovString> performed;
    };
    const Case cases[] = {
        {"clears the timed actions", true, false, false, {"replaced", "action=test*n=after"}},
        {"retires its queue", false, true, false, {"replaced"}},
        {"both, as a lab load does", true, true, false, {"replaced"}},
        {"retires its queue, and a tick inside", false, true, true, {"replaced"}},
    };
    // Retired queues are deleted (at a tick with nothing waiting).
    jovTools::jovProperty::setPropertyValue("disable.queue.deletion", "true");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ActionManager::Release();
        manager = ActionManager::Init();
        ActionManager::AddActionQueue(new ActionQueue(&pond, &pond));
        performed.clear();
        for (const char *name : {"test", "debugprint"}) {
            manager->getPerformerForName(name)->registerHandler(name, [this, &c](Action *a) {
                if (a->getArgumentValue("action", true) == "test") {
                    performed.push_back(a->toString());
                    return 0;
                }
                if (c.retire)
                    ActionManager::RetireQueueWithKey(&pond);
                if (c.clearTimed)
                    ActionManager::ClearTimestepActionsInAllQueues();
                if (c.retire)
                    ActionManager::RetireInactiveQueues();
                if (c.innerTick)
                    ActionManager::FlushAllQueues();
                performed.push_back("replaced");
                return 0;
            });
        }
        ActionQueue *queue = manager->getQueueForKey(&pond);
        ASSERT_NE(queue, nullptr);
        pond.run.timestep = 1;
        queue->actions().push_back(Action::actionFromUrl("action=debugprint*model=pond*timestep=1"));
        queue->actions().push_back(Action::actionFromUrl("action=test*n=after"));
        manager->setPending(true);
        ActionManager::FlushAllQueues();
        ActionManager::FlushAllQueues();
        EXPECT_EQ(performed, c.performed);
    }
    jovTools::jovProperty::setPropertyValue("disable.queue.deletion", "false");
}

TEST_F(ActionManagerTest, ScriptQueueStopsAtTheFirstUnreachedStep)
{
    // Both queues hold, in generated order, an action due at 9 ahead of an untimed one.
    pond.run.timestep = 2;
    auto *script = new ActionQueue(&pond, nullptr);
    script->setStopAtUnreachedStep(true);
    auto *plain = new ActionQueue(&pond, nullptr);
    for (ActionQueue *queue : {script, plain}) {
        ActionManager::AddActionQueue(queue);
        queue->actions().push_back(Action::actionFromUrl("action=test*timestep=9*n=late"));
        queue->actions().push_back(Action::actionFromUrl(queue == script ? "action=test*n=s" : "action=test*n=p"));
    }
    manager->setPending(true);

    ActionManager::FlushAllQueues();
    ASSERT_EQ(performed.size(), 1u); // only the plain combo queue runs its untimed action
    EXPECT_EQ(performed[0], jovString("action=test*n=p"));
    pond.run.timestep = 9;
    ActionManager::FlushAllQueues();
    EXPECT_EQ(performed.size(), 4u);
}

TEST_F(ActionManagerTest, CancelDataHolderEmptiesTheQueue)
{
    auto *queue = new ActionQueue(nullptr, nullptr);
    queue->setCancelDataHolder("combo1-Kill");
    ActionManager::AddActionQueue(queue);
    manager->getPerformerForName("debugprint")->registerHandler("debugprint", [this](Action *) {
        jovTools::jovDataHolder::setDataHolderValue("combo1-Kill", "True", "");
        performed.push_back("kill");
        return 0;
    });
    // set between ticks: no effect, the flush empties the holder first
    jovTools::jovDataHolder::setDataHolderValue("combo1-Kill", "true", "");
    ActionManager::PutActionInQueue("action=test*n=1", queue, false, vornik::ActionOrigin::Program);
    ActionManager::PutActionInQueue("action=debugprint", queue, false, vornik::ActionOrigin::Program);
    ActionManager::PutActionInQueue("action=test*n=2", queue, false, vornik::ActionOrigin::Program);
    ActionManager::FlushAllQueues();
    ASSERT_EQ(performed.size(), 2u);
    EXPECT_EQ(performed[1], jovString("kill"));
    EXPECT_TRUE(queue->isEmpty());
}

TEST_F(ActionManagerTest, KillActiveScriptStopsTheModelAndBroadcasts)
{
    EXPECT_FALSE(ActionManager::KillActiveScript("pond"));
    auto *script = new ActionQueue(nullptr, nullptr);
    ActionManager::AddActionQueue(script);
    manager->setActiveScriptQueue(script);
    ActionManager::sComboRunning = true;
    EXPECT_TRUE(ActionManager::KillActiveScript("pond"));
    EXPECT_FALSE(script->isActive());
    EXPECT_EQ(manager->getActiveScriptQueue(), nullptr);
    EXPECT_FALSE(ActionManager::sComboRunning);
    ASSERT_EQ(host.stopped.size(), 1u);
    EXPECT_EQ(host.stopped[0], &pond);
}

TEST_F(ActionManagerTest, ComboFlagFollowsTheBroadcasts)
{
    jovTools::Broadcaster::Broadcast("ComboActionStarted", "ALL_MODELS", {}, jovTools::BroadcastTarget(1));
    EXPECT_TRUE(ActionManager::sComboRunning);
    jovTools::Broadcaster::Broadcast("comboactionfinished", "", {}, jovTools::BroadcastTarget(1));
    EXPECT_FALSE(ActionManager::sComboRunning);
}

TEST_F(ActionManagerTest, OriginIsRecordedOnTheAction)
{
    vornik::ActionOrigin seen = vornik::ActionOrigin::Program;
    manager->getPerformerForName("test")->registerHandler("test", [&seen](Action *a) {
        seen = a->getOrigin();
        return 0;
    });
    ActionManager::PerformAction("action=test", nullptr, true, vornik::ActionOrigin::Page);
    EXPECT_EQ(seen, vornik::ActionOrigin::Page);
}

TEST_F(ActionManagerTest, RecordingFollowsTheArgument)
{
    perform("action=test*record=true");
    perform("action=test");
    EXPECT_EQ(host.recorded, 1);
}

// Performs the actions in development mode, with "test" doing nothing, and
// gives the action log's text; `folder` is where it was written.
QString actionLogOf(const QTemporaryDir &folder, const std::vector<jovString> &texts)
{
    actiontest::FakeHost host;
    host.devMode = true;
    host.baseDir = folder.path();
    ActionManager::setHost(&host);
    ActionManager *manager = ActionManager::Init();
    manager->getPerformerForName("test")->registerHandler("test", [](Action *) { return 0; });
    for (const jovString &text : texts) {
        ActionManager::PerformAction(text, nullptr, false, vornik::ActionOrigin::Program);
        ActionManager::FlushAllQueues();
    }
    ActionManager::Release();
    ActionManager::setHost(nullptr);
    QFile file(folder.path() + "/actions.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

TEST(ActionManagerLog, DevelopmentModeWritesOneLinePerPassedAction)
{
    QTemporaryDir dir;
    const QStringList lines = actionLogOf(dir, {"model=m2*action=test",
                                                "action=test*conditions=1 > 2", // failed: not logged
                                                "action=unknownname"})          // logged, then 8
                                  .split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "Action Log");
    EXPECT_EQ(lines[1], "");
    QRegularExpression stamp("^\\[\\d{4}-\\d\\d-\\d\\d_\\d\\d\\.\\d\\d\\.\\d\\d\\] ");
    EXPECT_TRUE(stamp.match(lines[2]).hasMatch()) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith("] action=test*model=m2"));
    EXPECT_TRUE(lines[3].endsWith("] action=unknownname"));
    EXPECT_EQ(lines[4], "");
    // The texts of a page's actions are logged with the rest: the log is a
    // page's file.
    EXPECT_TRUE(jovTools::pagefiles::pageCouldHaveWritten(jovString(dir.path() + "/actions.log"),
                                                          jovTools::pagefiles::WriteRoom()));
}

// A page's value in an action's own table of texts is logged as the value
// it is, written so that the line read back gives that one value and runs
// nothing; no tag of the table shows.
TEST(ActionManagerLog, APagesValueIsLoggedAsWrittenAndInert)
{
    const jovString written("a*action=setdh*dh=AaLogHijacked*value=1 &z=y?q [b] \"c\" $$");
    {
        const jovTools::pageaccess::PageScope page;
        jovTools::jovDataHolder::setDataHolderValue("AaLogPage", written, "");
    }
    QTemporaryDir dir;
    const QString log = actionLogOf(dir, {"action=loop*loopvals=1*loopaction=test*note=$$_AaLogPage_$$"});
    EXPECT_FALSE(log.contains("PageTexts")) << log.toStdString();
    const QStringList lines = log.split('\n').filter("] action=test");
    ASSERT_EQ(lines.size(), 1) << log.toStdString();
    const QString text = lines[0].mid(lines[0].indexOf("] ") + 2);
    std::unique_ptr<Action> read(Action::actionFromUrl(jovString(text)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getArguments().size(), 2u);
    EXPECT_EQ(read->getArgumentValue("note", true), written);
}

// A loop over a long value, a page's or the lab's own, plain or queued,
// writes the value whole into the action log once, in the first pass's
// line; the other passes' lines give its length: 100 passes over a 4 MiB
// value add little more than 4 MiB.
TEST(ActionManagerLog, ALoopWritesALongValueWholeOnce)
{
    const QByteArray value = QByteArray(4 * 1024 * 1024 - 16, 'v') + "*x";
    {
        const jovTools::pageaccess::PageScope page;
        jovTools::jovDataHolder::setDataHolderValue("AaLogPageBig", jovString(value), "");
    }
    jovTools::jovDataHolder::setDataHolderValue("AaLogLabBig", jovString(value), "");
    for (const char *holder : {"AaLogPageBig", "AaLogLabBig"}) {
        for (const char *queued : {"", "*queue=true"}) {
            SCOPED_TRACE(std::string(holder) + queued);
            QTemporaryDir dir;
            const QString log = actionLogOf(
                dir, {jovString("action=loop*loopmin=1*loopmax=100*loopaction=test*note=$$_") + holder + "_$$" + queued});
            EXPECT_LT(log.size(), value.size() + 64 * 1024);
            const QStringList lines = log.split('\n').filter("] action=test");
            ASSERT_EQ(lines.size(), 100);
            std::unique_ptr<Action> first(Action::actionFromUrl(jovString(lines[0].mid(lines[0].indexOf("] ") + 2))));
            ASSERT_NE(first, nullptr);
            EXPECT_TRUE(first->getArgumentValue("note", true).toByteArray() == value);
            for (int pass = 1; pass < lines.size(); ++pass) {
                EXPECT_TRUE(lines[pass].contains(" bytes, written whole above)")) << pass;
                EXPECT_LT(lines[pass].size(), 400) << pass;
            }
        }
    }
}

TEST(ActionManagerLog, NoLogOutsideDevelopmentMode)
{
    QTemporaryDir dir;
    actiontest::FakeHost host;
    host.baseDir = dir.path();
    ActionManager::setHost(&host);
    ActionManager::Init();
    ActionManager::PerformAction("action=test", nullptr, false, vornik::ActionOrigin::Program);
    ActionManager::Release();
    ActionManager::setHost(nullptr);
    EXPECT_FALSE(QFile::exists(dir.path() + "/actions.log"));
}

} // namespace
