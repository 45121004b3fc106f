// Listener actions (performed through the installed action performer) and the
// collector that holds events raised during a model step.
#include "events_test_support.h"

#include "jovTools/events/BroadcastCollector.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/WaitingWork.h"
#include "jovTools/text/jovActionWords.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using jovTools::BroadcastCollector;
using jovTools::Broadcaster;
using jovTools::jovString;
using jovTools::Listener;
using eventstest::RecordingListener;

namespace {

// A listener with action strings for an event name, as its XML would give.
class ActingListener : public RecordingListener
{
public:
    void setActions(const char *name, std::vector<jovString> actions, const char *model = "ALL_MODELS")
    {
        registerAsListener(name, model);
        mListenerActions[jovString(name).ToLower()] = actions;
    }
};

// A model's collector, a broadcaster whose events it keeps, and a listener of
// all models for the event names given.
struct CollectedEvents
{
    explicit CollectedEvents(std::initializer_list<const char *> names)
    {
        stepping.collector = &model;
        for (const char *name : names)
            everyone.registerAsListener(name, "ALL_MODELS");
    }
    BroadcastCollector model;
    Broadcaster stepping;
    RecordingListener everyone;
};

class EventsWithActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Broadcaster::setDefaultModel(jovString());
        Listener::setActionPerformer([this](const jovString &text) {
            performed.push_back(text);
            pageTexts.push_back(jovTools::jovDataHolder::PageTextsHandover::take(text));
            if (onPerform)
                onPerform();
        });
    }
    void TearDown() override { Listener::setActionPerformer(nullptr); }

    std::vector<jovString> performed;
    // The page's texts handed over with each text performed.
    std::vector<jovTools::SharedPageTexts> pageTexts;
    std::function<void()> onPerform;
};

} // namespace

// ---------------------------------------------------------------------------
// Listener actions

TEST_F(EventsWithActionsTest, PlaceholdersAreReplacedByArgumentValues)
{
    struct Case
    {
        const char *action;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"action=setvalue*value=ValueForKey(count)", "action=setvalue*value=7*listenerevent=counted"},
        {"action=setvalue*value=VALUE_FOR_KEY(count)", "action=setvalue*value=7*listenerevent=counted"},
        {"action=setvalue*value=ARG_VALUE[count]", "action=setvalue*value=7*listenerevent=counted"},
        // keys are matched exactly; unknown placeholders stay as written
        {"action=x*v=ValueForKey(Count)", "action=x*v=ValueForKey(Count)*listenerevent=counted"},
        {"action=x*v=ValueForKey(missing)", "action=x*v=ValueForKey(missing)*listenerevent=counted"},
        // every occurrence, several keys
        {"a=ValueForKey(count)ARG_VALUE[who]ValueForKey(count)", "a=7ann7*listenerevent=counted"},
        {"action=plain", "action=plain*listenerevent=counted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        performed.clear();
        ActingListener listener;
        listener.setActions("Counted", {c.action});
        Broadcaster::Broadcast("Counted::count=7::who=Ann");
        ASSERT_EQ(performed.size(), 1u);
        EXPECT_EQ(performed[0], jovString(c.expected));
        EXPECT_EQ(listener.received.size(), 1u);
    }
}

TEST_F(EventsWithActionsTest, ArgumentValuesCannotAddArguments)
{
    ActingListener listener;
    listener.setActions("said", {"action=show*text=ValueForKey(text)"});
    Broadcaster::Broadcast("said", "", {{"text", "a*action=quit&b?c"}});
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0], jovString("action=show*text=aASTERISK_CHARactionEQUALS_CHARquitAMP_CHARbQUESTION_CHARc"
                                       "*listenerevent=said"));
}

// The performed text read as the action manager reads it: key=value, in order.
std::vector<std::string> argumentsOf(const jovString &text)
{
    const jovTools::actionwords::Reading reading = jovTools::actionwords::read(text, true);
    std::vector<std::string> out;
    if (!reading.refusal.IsEmpty())
        out.push_back(std::string("refused: ") + reading.refusal.toCString());
    for (const auto &argument : reading.arguments) {
        if (!argument.key.IsEmpty() && !(argument.key == "quotestring") && !(argument.key == "usequotes"))
            out.push_back(std::string(argument.key.toCString()) + "=" + argument.value.toCString());
    }
    return out;
}

// Whatever quote mark the lab's text names, a value put into it stays in the
// one argument value its placeholder stands in: the lab's own quoted words
// stay its words, and the program's "listenerevent" is the program's.
TEST_F(EventsWithActionsTest, ValuesNeverEndTheQuotesTheTextNames)
{
    struct Case
    {
        const char *what;
        const char *action;
        const char *value;
        std::vector<std::string> read;
    };
    const std::vector<Case> cases = {
        {"a named mark", "action=showmessage*quotestring=~*message=~Value: VALUE_FOR_KEY(x) * 2 = more~", "a~b",
         {"action=showmessage", "message=Value: a~b * 2 = more", "listenerevent=said"}},
        {"the mark ends the text", "action=showmessage*quotestring=~*message=~Value: VALUE_FOR_KEY(x)~", "b~",
         {"action=showmessage", "message=Value: b~", "listenerevent=said"}},
        {"the lab's own quoted words", "action=setsimvalue*quotestring='*value='ARG_VALUE[x]* appetite=1.5'", "a'b",
         {"action=setsimvalue", "value=a'b* appetite=1.5", "listenerevent=said"}},
        {"a value that would repeat a key", "action=setdh*quotestring='*dh=AaX*value='ARG_VALUE[x] * dh=AaY'",
         "'", {"action=setdh", "dh=AaX", "value=' * dh=AaY", "listenerevent=said"}},
        {"a mark of two characters", "action=setdh*quotestring=##*dh=AaX*value=##ValueForKey(x)#* b=1##", "a#",
         {"action=setdh", "dh=AaX", "value=a##* b=1", "listenerevent=said"}},
        {"double quotes", "action=setdh*usequotes=true*dh=AaX*value=\"ARG_VALUE[x] * b\"", "a\"b",
         {"action=setdh", "dh=AaX", "value=aDQUOTE_CHARb * b", "listenerevent=said"}},
        {"no mark", "action=setdh*dh=AaX*value=ARG_VALUE[x]", "a~b", {"action=setdh", "dh=AaX", "value=a~b",
                                                                      "listenerevent=said"}},
        // A value never forms a placeholder of another argument.
        {"a placeholder in a value", "action=setdh*dh=AaX*value=ARG_VALUE[x]+ARG_VALUE[y]", "ValueForKey(y)",
         {"action=setdh", "dh=AaX", "value=ValueForKey(y)+Y", "listenerevent=said"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        performed.clear();
        ActingListener listener;
        listener.setActions("said", {c.action});
        Broadcaster::Broadcast("said", "", {{"x", c.value}, {"y", "Y"}});
        ASSERT_EQ(performed.size(), 1u);
        EXPECT_EQ(argumentsOf(performed[0]), c.read) << performed[0].toCString();
    }
}

// Placeholders in keys are replaced as those in values are. Whatever the
// value holds, it gives that one key: never another argument, a value of its
// own or a second "action"; the lab's own words around it stay as written.
// A page's value gives the key as it is, and the action is the page's.
TEST_F(EventsWithActionsTest, PlaceholdersInKeysGiveOneKeyEach)
{
    struct Case
    {
        const char *what;
        const char *action;
        const char *value; // of the argument "x"
        std::vector<std::string> read;
    };
    const std::vector<Case> cases = {
        {"ValueForKey", "action=setparameter*ValueForKey(param)=5*model=pond", "",
         {"action=setparameter", "growth=5", "model=pond", "listenerevent=said"}},
        {"VALUE_FOR_KEY", "action=setparameter*VALUE_FOR_KEY(param)=5", "",
         {"action=setparameter", "growth=5", "listenerevent=said"}},
        {"ARG_VALUE, in the key and the value", "action=setdh*ARG_VALUE[param]=ARG_VALUE[param]-ARG_VALUE[x]", "v",
         {"action=setdh", "growth=growth-v", "listenerevent=said"}},
        {"inside a key", "action=setdh*dh_ARG_VALUE[x]=1", "Pond", {"action=setdh", "dh_Pond=1", "listenerevent=said"}},
        {"underscores stay", "action=setparameter*ARG_VALUE[x]=5", "Growth_Coef_STR",
         {"action=setparameter", "Growth_Coef_STR=5", "listenerevent=said"}},
        {"separators and =", "action=setparameter*ARG_VALUE[x]=5", "a*b=c&d?e",
         {"action=setparameter", "aASTERISK_CHARbEQUALS_CHARcAMP_CHARdQUESTION_CHARe=5", "listenerevent=said"}},
        {"blanks and a quote mark", "action=setdh*quotestring=~*ARG_VALUE[x]=~a * b~", " p~q ",
         {"action=setdh", "p~q=a * b", "listenerevent=said"}},
        {"a placeholder in the value", "action=setdh*ARG_VALUE[x]=1", "ARG_VALUE[param]",
         {"action=setdh", "ARG_VALUE[param]=1", "listenerevent=said"}},
        {"a second action", "action=setparameter*ARG_VALUE[x]=quit", "action",
         {"refused: the argument \"action\" is given twice with different values"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        performed.clear();
        ActingListener listener;
        listener.setActions("said", {c.action});
        Broadcaster::Broadcast("said", "", {{"param", "growth"}, {"x", c.value}});
        ASSERT_EQ(performed.size(), 1u);
        EXPECT_EQ(argumentsOf(performed[0]), c.read) << performed[0].toCString();
    }
    // The lab's text keeps its form where the key needs nothing more.
    performed.clear();
    ActingListener listener;
    listener.setActions("said", {"action=setparameter*ValueForKey(param)=5*model=pond"});
    Broadcaster::Broadcast("said::param=growth");
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0], jovString("action=setparameter*growth=5*model=pond*listenerevent=said"));

    // A page's value: the key is the value itself, and the action the page's.
    std::vector<bool> asThePages;
    onPerform = [&asThePages] { asThePages.push_back(jovTools::pageaccess::inPageScope()); };
    ActingListener paged;
    paged.setActions("paged", {"action=setdh*ARG_VALUE[note]=1*value=ARG_VALUE[lab]", "action=setdh*value=ARG_VALUE[note]"});
    Broadcaster::Broadcast("paged", "", {{"note", "a b=c"}, {"lab", "l"}}, jovTools::BROADCAST_DEFAULT_TARGET, {"note"});
    ASSERT_EQ(performed.size(), 3u);
    EXPECT_EQ(argumentsOf(performed[1]),
              (std::vector<std::string>{"action=setdh", "a bEQUALS_CHARc=1", "value=l", "listenerevent=paged"}));
    // (a page's value in a value goes in as a tag, and the action stays the lab's)
    EXPECT_EQ(asThePages, (std::vector<bool>{true, false}));
}

// A value that holds a page's text goes into the listener's action as a tag
// that reads it back as the page's text, also after the collector kept it.
TEST_F(EventsWithActionsTest, APagesValueGoesInAsThePages)
{
    ActingListener listener;
    listener.setActions("noted", {"action=setdh*dh=AaX*value=saved-ARG_VALUE[note]*other=ARG_VALUE[lab]"});
    const auto valueOf = [this](const char *key) {
        const std::vector<std::string> read = argumentsOf(performed.back());
        for (const std::string &word : read) {
            if (word.rfind(std::string(key) + "=", 0) == 0)
                return word.substr(std::string(key).size() + 1);
        }
        return std::string("(missing)");
    };
    const auto readsAsThePages = [this](const std::string &written, const char *value) {
        // The tag alone, after the lab's words, read with the page's texts
        // handed over with the action's text.
        const jovString tag(written.substr(written.find("$$_")).c_str());
        const jovTools::jovDataHolder::PageTextsInUse texts(pageTexts.back().get());
        jovTools::jovDataHolder::PageTextWatch watch;
        EXPECT_EQ(jovTools::jovDataHolder::replaceDataTagsWithData(tag), jovString(value));
        EXPECT_TRUE(watch.tookIn());
    };

    Broadcaster::Broadcast("noted", "", {{"note", "a b"}, {"lab", "c d"}}, jovTools::BROADCAST_DEFAULT_TARGET,
                           {"note"});
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(valueOf("value").rfind("saved-$$_", 0), 0u) << valueOf("value");
    readsAsThePages(valueOf("value"), "a b");
    EXPECT_EQ(valueOf("other"), "c d");

    BroadcastCollector model;
    Broadcaster stepping;
    stepping.collector = &model;
    stepping.broadcast("noted", "", {{"note", "e"}, {"lab", "f"}}, jovTools::BROADCAST_DEFAULT_TARGET, {"note"});
    model.broadcastCollectedEvents();
    ASSERT_EQ(performed.size(), 2u);
    readsAsThePages(valueOf("value"), "e");
    EXPECT_EQ(valueOf("other"), "f");
    ASSERT_EQ(listener.received.size(), 2u);
    EXPECT_TRUE(listener.received[1].event.isPageText("note"));
    EXPECT_FALSE(listener.received[1].event.isPageText("lab"));

    // Double quotes keep tags as written: a page's value goes in as a value,
    // and the action is performed as the page's, as every action is in a
    // page's scope.
    std::vector<bool> asThePages;
    onPerform = [&asThePages] { asThePages.push_back(jovTools::pageaccess::inPageScope()); };
    {
        const jovTools::pageaccess::PageScope page;
        Broadcaster::Broadcast("noted", "", {{"note", "g"}, {"lab", "h"}});
    }
    ASSERT_EQ(performed.size(), 3u);
    EXPECT_EQ(valueOf("value"), "saved-g");
    EXPECT_EQ(asThePages, std::vector<bool>{true});
    asThePages.clear();

    ActingListener quoted;
    quoted.setActions("quoted", {"action=setdh*dh=AaX*value=\"ARG_VALUE[note]\"", "action=setdh*value=ARG_VALUE[lab]"});
    Broadcaster::Broadcast("quoted", "", {{"note", "a\"b"}, {"lab", "c"}}, jovTools::BROADCAST_DEFAULT_TARGET, {"note"});
    ASSERT_EQ(performed.size(), 5u);
    EXPECT_EQ(performed[3], jovString("action=setdh*dh=AaX*value=\"aDQUOTE_CHARb\"*listenerevent=quoted"));
    EXPECT_EQ(asThePages, (std::vector<bool>{true, false}));
}

TEST_F(EventsWithActionsTest, ActionsRunInOrderBeforeTheListenReaction)
{
    ActingListener listener;
    listener.setActions("go", {"first", "second"});
    size_t performedWhenListening = 99;
    listener.onListen = [&](const ListenerEvent &) { performedWhenListening = performed.size(); };
    Broadcaster::Broadcast("go");
    EXPECT_EQ(performed, (std::vector<jovString>{"first*listenerevent=go", "second*listenerevent=go"}));
    EXPECT_EQ(performedWhenListening, 2u);
}

TEST_F(EventsWithActionsTest, ActionsFollowTheModelFilter)
{
    ActingListener listener;
    listener.setActions("go", {"act"}, "Alpha");
    Broadcaster::Broadcast("go", "Beta");
    EXPECT_TRUE(performed.empty());
    Broadcaster::Broadcast("go", "Alpha");
    EXPECT_EQ(performed.size(), 1u);
}

TEST_F(EventsWithActionsTest, WithoutAPerformerActionsAreDropped)
{
    Listener::setActionPerformer(nullptr);
    ActingListener listener;
    listener.setActions("go", {"act"});
    Broadcaster::Broadcast("go");
    EXPECT_EQ(listener.received.size(), 1u);
}

// ---------------------------------------------------------------------------
// Collecting during a step and replaying afterwards

TEST_F(EventsWithActionsTest, CollectedEventsWaitAndReplayInOrderWithTheirModels)
{
    BroadcastCollector model;
    Broadcaster stepping;
    stepping.collector = &model;

    RecordingListener alpha, everyone;
    alpha.registerAsListener("step", "Alpha");
    alpha.registerAsListener("died", "Alpha");
    everyone.registerAsListener("step", "ALL_MODELS");
    everyone.registerAsListener("died", "ALL_MODELS");

    stepping.broadcast("Step::N=1", "Alpha");
    stepping.broadcast("Died", "Beta", {{"Who", "Fish"}});
    stepping.broadcast("step::n=2", "Alpha");
    EXPECT_TRUE(alpha.received.empty());
    EXPECT_TRUE(everyone.received.empty());
    EXPECT_EQ(model.getCollectedEventCount(), 3);

    EXPECT_EQ(model.broadcastCollectedEvents(), 3);
    EXPECT_EQ(model.getCollectedEventCount(), 0);

    ASSERT_EQ(everyone.received.size(), 3u);
    EXPECT_EQ(everyone.names(), (std::vector<jovString>{"step", "died", "step"}));
    EXPECT_EQ(everyone.received[0].event.getArgumentValueForKey("n"), jovString("1"));
    EXPECT_EQ(everyone.received[1].event.getArgumentValueForKey("Who"), jovString("Fish"));
    EXPECT_EQ(everyone.received[2].event.getArgumentValueForKey("n"), jovString("2"));
    EXPECT_FALSE(everyone.received[0].event.hasArgument("_broadcast_model_"));
    // the replay comes from the collector
    EXPECT_EQ(everyone.received[0].source, &model);
    // the Beta event did not reach the Alpha listener
    EXPECT_EQ(alpha.names(), (std::vector<jovString>{"step", "step"}));

    EXPECT_EQ(model.broadcastCollectedEvents(), 0);
    EXPECT_EQ(everyone.received.size(), 3u);
}

// The events a collector keeps take room in what waits: past its limit an
// event is refused, told once for all refused since (naming the first and the
// limit) when the queue is replayed. The events kept are delivered in order,
// their room goes back with them, and a later event is kept and delivered.
TEST_F(EventsWithActionsTest, CollectedEventsPastTheLimitOfWhatWaitsAreRefusedAndTold)
{
    CollectedEvents events({"big", "small"});
    const long long before = jovTools::waitingwork::held();
    // One text for every event: each event counts what it holds.
    const int valueBytes = 4 * 1024 * 1024;
    const jovString value(QByteArray(valueBytes, 'v'));
    const int sent = int(jovTools::waitingwork::kLimitBytes / valueBytes) + 10;
    for (int i = 0; i < sent; ++i)
        events.stepping.broadcast("Big", "", {{"n", jovString::stringFromInt(i)}, {"v", value}});
    const int kept = events.model.getCollectedEventCount();
    EXPECT_GT(kept, sent - 20);
    ASSERT_LT(kept, sent);

    testing::internal::CaptureStderr();
    EXPECT_EQ(events.model.broadcastCollectedEvents(), kept);
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string line = "Event refused: big: the actions waiting in queues and the events waiting for listeners "
                             "may hold at most 256 MiB together; "
                             + std::to_string(sent - kept - 1) + " more events were refused after it\n";
    EXPECT_EQ(told, line);
    ASSERT_EQ(events.everyone.received.size(), size_t(kept));
    for (int i = 0; i < kept; ++i)
        EXPECT_EQ(events.everyone.received[size_t(i)].event.getArgumentValueForKey("n"), jovString::stringFromInt(i));
    EXPECT_EQ(jovTools::waitingwork::held(), before);

    events.stepping.broadcast("Small", "");
    EXPECT_EQ(events.model.getCollectedEventCount(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(events.model.broadcastCollectedEvents(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(events.everyone.names().back(), jovString("small"));
    EXPECT_EQ(jovTools::waitingwork::held(), before);
}

// The events a page's action sends while a model steps are counted in the
// share of what pages set going: with that share full they are refused, told
// as such, while the lab's events are kept and delivered.
TEST_F(EventsWithActionsTest, APagesEventsWaitInTheShareOfPages)
{
    namespace waiting = jovTools::waitingwork;
    CollectedEvents events({"fromlab", "frompage"});
    const long long room = waiting::kLimitBytes - waiting::held(waiting::Share::Page);
    ASSERT_TRUE(waiting::take(room, waiting::Share::Page));
    {
        const jovTools::pageaccess::PageScope page;
        events.stepping.broadcast("FromPage", "");
    }
    events.stepping.broadcast("FromLab", "");
    waiting::giveBack(room, waiting::Share::Page);
    EXPECT_EQ(events.model.getCollectedEventCount(), 1);

    testing::internal::CaptureStderr();
    EXPECT_EQ(events.model.broadcastCollectedEvents(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Event refused: frompage: what pages set going (actions waiting in queues, events waiting for "
              "listeners) may hold at most 256 MiB together\n");
    EXPECT_EQ(events.everyone.names(), (std::vector<jovString>{"fromlab"}));
}

TEST_F(EventsWithActionsTest, CollectedEventKeepsItsUnparsedLowerCasedName)
{
    BroadcastCollector model;
    Broadcaster stepping;
    stepping.collector = &model;
    stepping.broadcast("Grown::Size=Big", "Alpha", {{"Extra", "E"}});
    // peek at the stored form by replaying into an action listener
    ActingListener listener;
    listener.setActions("grown", {"act=ValueForKey(eventid)|ValueForKey(size)|ValueForKey(Extra)"});
    model.broadcastCollectedEvents();
    ASSERT_EQ(performed.size(), 1u);
    // (its "=" written as the escape word an argument value decodes)
    EXPECT_EQ(performed[0], jovString("act=grown::sizeEQUALS_CHARbig|big|E*listenerevent=grown"));
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0].event.getEventId(), jovString("grown"));
}

// A name given whole gives no arguments, delivered at once or kept by the
// collector and replayed; the arguments given with it arrive as they are.
TEST_F(EventsWithActionsTest, AWholeNameGivesNoArgumentsAlsoWhenCollected)
{
    RecordingListener whole, part;
    whole.registerAsListener("done::site=a", "ALL_MODELS");
    part.registerAsListener("done", "ALL_MODELS");
    BroadcastCollector model;
    Broadcaster stepping;
    for (const bool collected : {false, true}) {
        SCOPED_TRACE(collected ? "collected" : "at once");
        whole.received.clear();
        part.received.clear();
        stepping.collector = collected ? &model : nullptr;
        stepping.broadcastWholeName("Done::Site=A", "Alpha", {{"Other", "O"}});
        if (collected)
            model.broadcastCollectedEvents();
        EXPECT_TRUE(part.received.empty());
        ASSERT_EQ(whole.received.size(), 1u);
        const ListenerEvent &event = whole.received[0].event;
        EXPECT_EQ(event.getEventId(), jovString("done::site=a"));
        EXPECT_FALSE(event.hasArgument("site"));
        EXPECT_EQ(event.getArgumentValueForKey("Other"), jovString("O"));
    }
    // The same name broadcast as it always was gives its argument.
    stepping.collector = &model;
    stepping.broadcast("Done::Site=A");
    model.broadcastCollectedEvents();
    ASSERT_EQ(part.received.size(), 1u);
    EXPECT_EQ(part.received[0].event.getArgumentValueForKey("site"), jovString("a"));
}

TEST_F(EventsWithActionsTest, ReplayReachesTheCollectorsSubscribersNotTheSenders)
{
    BroadcastCollector model;
    RecordingListener modelSubscriber, senderSubscriber;
    model.subscribeListener(&modelSubscriber);
    Broadcaster stepping(jovTools::BROADCAST_SUBSCRIBERS);
    stepping.subscribeListener(&senderSubscriber);
    stepping.collector = &model;
    stepping.broadcast("moved", "Alpha");
    model.broadcastCollectedEvents();
    EXPECT_EQ(modelSubscriber.received.size(), 1u);
    EXPECT_TRUE(senderSubscriber.received.empty());
}

TEST_F(EventsWithActionsTest, EventsCollectedDuringReplayAreReplayedInTheSamePass)
{
    BroadcastCollector model;
    Broadcaster stepping;
    stepping.collector = &model;
    RecordingListener listener;
    listener.registerAsListener("first", "ALL_MODELS");
    listener.registerAsListener("second", "ALL_MODELS");
    listener.registerAsListener("third", "ALL_MODELS");
    listener.onListen = [&](const ListenerEvent &event) {
        if (event.isEvent("first"))
            stepping.broadcast("third");
    };
    stepping.broadcast("first");
    stepping.broadcast("second");
    EXPECT_EQ(model.broadcastCollectedEvents(), 2); // the count taken at the start
    EXPECT_EQ(listener.names(), (std::vector<jovString>{"first", "second", "third"}));
    EXPECT_EQ(model.getCollectedEventCount(), 0);
}

TEST_F(EventsWithActionsTest, CollectorThatCollectsItselfStillDelivers)
{
    BroadcastCollector model;
    model.collector = &model;
    RecordingListener listener;
    listener.registerAsListener("own", "ALL_MODELS");
    model.broadcast("own");
    EXPECT_TRUE(listener.received.empty());
    EXPECT_EQ(model.broadcastCollectedEvents(), 1);
    EXPECT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(model.collector, &model); // left as the owner set it
}

TEST_F(EventsWithActionsTest, CollectorDestroyedDuringReplayStopsTheReplay)
{
    auto model = std::make_unique<BroadcastCollector>();
    Broadcaster stepping;
    stepping.collector = model.get();
    stepping.broadcast("first");
    stepping.broadcast("second");
    RecordingListener listener;
    listener.registerAsListener("first", "ALL_MODELS");
    listener.registerAsListener("second", "ALL_MODELS");
    listener.onListen = [&](const ListenerEvent &) { model.reset(); };
    model->broadcastCollectedEvents();
    EXPECT_EQ(listener.names(), std::vector<jovString>{"first"});
}

TEST_F(EventsWithActionsTest, ClearingTheCollectorDeliversDirectlyAgain)
{
    BroadcastCollector model;
    Broadcaster stepping;
    RecordingListener listener;
    listener.registerAsListener("go", "ALL_MODELS");
    stepping.collector = &model;
    stepping.broadcast("go");
    stepping.collector = nullptr;
    stepping.broadcast("go");
    EXPECT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(model.getCollectedEventCount(), 1);
}


