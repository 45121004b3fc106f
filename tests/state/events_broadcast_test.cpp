// Delivery of named events: argument suffixes, model filtering, targets,
// subscribers and registration.
#include "events_test_support.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"

#include <gtest/gtest.h>

#include <memory>

using jovTools::BroadcastTarget;
using jovTools::Broadcaster;
using jovTools::jovString;
using jovTools::Listener;
using eventstest::RecordingListener;

namespace {

// Resets the shared default model before and after every test, so that a value set in one test
// cannot decide which listeners a later one reaches. The tests register recording listeners under
// event names, send events through the static Broadcast or through a Broadcaster object, and then
// compare what each listener recorded. Registration is shared through static functions of Listener
// and ends when a listener is destroyed, so listeners are local to a test or a loop pass and their
// scope keeps the cases apart.
class EventsTest : public ::testing::Test
{
protected:
    void SetUp() override { Broadcaster::setDefaultModel(jovString()); }
    void TearDown() override { Broadcaster::setDefaultModel(jovString()); }
};

// ---------------------------------------------------------------------------
// Argument suffixes

struct SuffixCase
{
    const char *text;
    ListenerEventArgs mapArgs;
    // The name the listener registers under: what is left of the text, in lower case, once the
    // "::" words are cut off.
    const char *registeredName;
    const char *expectedId;
    ListenerEventArgs expectedArgs; // besides "eventid"
};

TEST_F(EventsTest, SuffixArgumentsAreParsedAndLowerCased)
{
    // The text is split at "::" and each word at its first "=". So "calc::expr=a=b::::k=" gives
    // expr with "a=b", an empty word and k with an empty value. A word without "=", such as
    // "flag", does not become a key: it ends as an empty key with an empty value.
    const std::vector<SuffixCase> cases = {
        {"Timestep::Model=Alpha::Run=3", {}, "timestep", "timestep", {{"model", "alpha"}, {"run", "3"}}},
        {"done::", {}, "done", "done", {{"", ""}}},
        {"done::flag", {}, "done", "done", {{"", ""}}},
        // a value may hold "=", empty words are kept
        {"calc::expr=a=b::::k=", {}, "calc", "calc", {{"expr", "a=b"}, {"", ""}, {"k", ""}}},
        // arguments from the map keep their case; the suffix overrides them
        {"Moved::x=5", {{"Who", "Bob"}, {"x", "1"}}, "moved", "moved", {{"Who", "Bob"}, {"x", "5"}}},
        // an argument called eventid never survives
        {"Plain", {{"eventid", "forged"}}, "plain", "plain", {}},
        // a lone ":" is part of the name
        {"a:b::c=D", {}, "a:b", "a:b", {{"c", "d"}}},
    };
    for (const SuffixCase &c : cases) {
        SCOPED_TRACE(c.text);
        RecordingListener listener;
        listener.registerAsListener(c.registeredName, "ALL_MODELS");
        Broadcaster::Broadcast(c.text, "", c.mapArgs, jovTools::BROADCAST_REGISTERED);
        // Stops the test here on a wrong count, because the comparison below indexes the first
        // record.
        ASSERT_EQ(listener.received.size(), 1u);
        // Delivered events carry their own name as "eventid", so it is added to a copy of the
        // case's arguments. In the "Plain" case this also proves that "forged" was replaced by
        // "plain".
        ListenerEventArgs expected = c.expectedArgs;
        expected[jovString("eventid")] = jovString(c.expectedId);
        EXPECT_EQ(listener.received[0].event.getArgs(), expected);
    }
}

TEST_F(EventsTest, RegisteredNamesMatchIgnoringCase)
{
    RecordingListener listener;
    listener.registerAsListener("SceneEntered", "ALL_MODELS");
    Broadcaster::Broadcast("SCENEENTERED");
    Broadcaster::Broadcast("sceneentered::id=2");
    // Shares only its beginning with the registered name, so it must not be delivered: names are
    // compared whole, and the count stays at two.
    Broadcaster::Broadcast("SceneEnteredLater");
    ASSERT_EQ(listener.received.size(), 2u);
    EXPECT_TRUE(listener.received[0].event.isEvent("SceneEntered"));
    EXPECT_EQ(listener.received[1].event.getArgumentValueForKey("id"), jovString("2"));
}

TEST_F(EventsTest, ListenerEventBasics)
{
    ListenerEvent event("MixedCase");
    EXPECT_EQ(event.getEventId(), jovString("MixedCase")); // kept as given
    EXPECT_TRUE(event.isEvent("mixedcase"));
    EXPECT_TRUE(event.isEvent("MIXEDCASE"));
    EXPECT_FALSE(event.isEvent("mixed"));
    // Adding the same key again overwrites its value, so "Key" goes from "v1" to "v2". A key that
    // was never added reads as an empty string, which this getter cannot tell from an empty value.
    event.addArgs({{"Key", "v1"}});
    event.addArgs({{"Key", "v2"}, {"other", "o"}});
    EXPECT_EQ(event.getArgumentValueForKey("Key"), jovString("v2"));
    EXPECT_EQ(event.getArgumentValueForKey("key"), jovString()); // keys are exact
    EXPECT_EQ(event.getArgumentValueForKey("missing"), jovString());
}

// ---------------------------------------------------------------------------
// Model filtering

struct ModelCase
{
    const char *listenerModel;
    const char *broadcastModel;
    const char *defaultModel;
    bool received;
};

TEST_F(EventsTest, ModelFilteringOfRegisteredListeners)
{
    // An empty model means different things on the two sides. In a broadcast it reaches every
    // listener, but in a listener it stands for the default model. With that default empty as
    // well, a broadcast for "Beta" is still turned away.
    const std::vector<ModelCase> cases = {
        {"Alpha", "Alpha", "", true},
        {"Alpha", "ALL_MODELS", "", true},
        {"Alpha", "", "", true},        // an empty broadcast model is every model
        {"Alpha", "alpha", "", false},  // compared byte for byte
        {"Alpha", "Beta", "", false},
        {"ALL_MODELS", "Beta", "", true},
        {"ALL_MODELS", "", "", true},
        {"", "Alpha", "Alpha", true},   // empty listener model = the default model
        {"", "Beta", "Alpha", false},
        {"", "Beta", "", false},
        {"", "ALL_MODELS", "Alpha", true},
    };
    for (const ModelCase &c : cases) {
        SCOPED_TRACE(std::string(c.listenerModel) + " / " + c.broadcastModel + " / " + c.defaultModel);
        Broadcaster::setDefaultModel(c.defaultModel);
        // Created anew for each case, so the count starts at zero and no listener of an earlier
        // case is still registered for "ping".
        RecordingListener listener;
        listener.registerAsListener("ping", c.listenerModel);
        Broadcaster::Broadcast("ping", c.broadcastModel);
        EXPECT_EQ(listener.received.size(), c.received ? 1u : 0u);
    }
}

TEST_F(EventsTest, DefaultModelIsReadAtDeliveryTime)
{
    RecordingListener listener;
    listener.registerAsListener("ping", "");
    Broadcaster::setDefaultModel("First");
    // The listener's empty model stands for "First" at this moment, so the event is turned away.
    // After the default changes, the same broadcast gets through without a new registration, which
    // makes one event in all.
    Broadcaster::Broadcast("ping", "Second");
    Broadcaster::setDefaultModel("Second");
    Broadcaster::Broadcast("ping", "Second");
    EXPECT_EQ(listener.received.size(), 1u);
}

// ---------------------------------------------------------------------------
// Registration

TEST_F(EventsTest, RegisteringTwiceKeepsOneEntryButChangesTheModel)
{
    RecordingListener listener;
    listener.registerAsListener("Run", "Alpha");
    // Differs from the first name only in case, so it finds the entry already there. The model
    // belongs to the listener and not to the entry, so "Beta" replaces "Alpha" and the later
    // broadcast for "Alpha" is filtered out.
    listener.registerAsListener("run", "Beta");
    EXPECT_EQ(Listener::getListenersForEvent("run").size(), 1u);
    EXPECT_EQ(listener.getRegisteredEventNames(), std::vector<jovString>{jovString("run")});
    EXPECT_EQ(listener.getListenerModel(), jovString("Beta"));
    Broadcaster::Broadcast("run", "Beta");
    Broadcaster::Broadcast("run", "Alpha");
    EXPECT_EQ(listener.received.size(), 1u);
}

TEST_F(EventsTest, RegisteringAnEmptyNameOnlySetsTheModel)
{
    RecordingListener listener;
    EXPECT_EQ(listener.getListenerModel(), jovString("ALL_MODELS"));
    // The model is stored even though no entry is made, so a listener can be given a model before
    // it has any event name.
    listener.registerAsListener("", "Gamma");
    EXPECT_EQ(listener.getListenerModel(), jovString("Gamma"));
    EXPECT_TRUE(listener.getRegisteredEventNames().empty());
    EXPECT_TRUE(Listener::getListenersForEvent("").empty());
}

TEST_F(EventsTest, ListenersAreReachedInRegistrationOrder)
{
    std::vector<const char *> log;
    RecordingListener a("a"), b("b"), c("c");
    // The order b, c, a differs from both the order of construction and the alphabet, so neither
    // can produce the expected log by accident.
    for (RecordingListener *l : {&b, &c, &a}) {
        l->log = &log;
        l->registerAsListener("tick", "ALL_MODELS");
    }
    Broadcaster::Broadcast("tick");
    EXPECT_EQ(log, (std::vector<const char *>{"b", "c", "a"}));
}

TEST_F(EventsTest, UnregisteringOneNameOrAll)
{
    RecordingListener listener;
    listener.registerAsListener("one", "ALL_MODELS");
    listener.registerAsListener("two", "ALL_MODELS");
    // The name is matched without regard to case here too, so "ONE" removes the entry made as
    // "one" and leaves "two" in place.
    Listener::unregisterListener(&listener, "ONE");
    Broadcaster::Broadcast("one");
    Broadcaster::Broadcast("two");
    EXPECT_EQ(listener.names(), std::vector<jovString>{jovString("two")});
    // its own list of names is not changed by unregistering
    EXPECT_EQ(listener.getRegisteredEventNames().size(), 2u);

    // registered anew, the name is listed twice
    listener.registerAsListener("one", "ALL_MODELS");
    EXPECT_EQ(listener.getRegisteredEventNames().size(), 3u);

    // An empty name removes the listener from all its events. The count below therefore stays at
    // the single "two" received earlier, although "one" had been registered again.
    Listener::unregisterListener(&listener, "");
    Broadcaster::Broadcast("one");
    Broadcaster::Broadcast("two");
    EXPECT_EQ(listener.received.size(), 1u);
    Listener::unregisterListener(nullptr, "one"); // harmless
}

TEST_F(EventsTest, DestroyedListenerLeavesTheRegistry)
{
    {
        RecordingListener temporary;
        temporary.registerAsListener("gone", "ALL_MODELS");
        // Shows that the entry did exist, so that the empty result after the scope ends can only
        // come from the listener's destruction.
        EXPECT_EQ(Listener::getListenersForEvent("gone").size(), 1u);
    }
    EXPECT_TRUE(Listener::getListenersForEvent("gone").empty());
    Broadcaster::Broadcast("gone"); // must not reach freed memory
}

// ---------------------------------------------------------------------------
// Targets and subscribers

TEST_F(EventsTest, TargetsSelectRegisteredListenersSubscribersOrBoth)
{
    struct TargetCase
    {
        // Given to the constructor and used only when a broadcast asks for
        // BROADCAST_DEFAULT_TARGET; a broadcast that names another target overrides it.
        BroadcastTarget defaultTarget;
        BroadcastTarget target;
        bool registeredGets;
        bool subscriberGets;
    };
    const std::vector<TargetCase> cases = {
        {jovTools::BROADCAST_ALL, jovTools::BROADCAST_REGISTERED, true, false},
        {jovTools::BROADCAST_ALL, jovTools::BROADCAST_SUBSCRIBERS, false, true},
        {jovTools::BROADCAST_REGISTERED, jovTools::BROADCAST_ALL, true, true},
        {jovTools::BROADCAST_SUBSCRIBERS, jovTools::BROADCAST_DEFAULT_TARGET, false, true},
        {jovTools::BROADCAST_REGISTERED, jovTools::BROADCAST_DEFAULT_TARGET, true, false},
        {jovTools::BROADCAST_ALL, jovTools::BROADCAST_DEFAULT_TARGET, true, true},
    };
    for (const TargetCase &c : cases) {
        // Names the failing case by number: the default target's value in the tens and the
        // requested target's in the units.
        SCOPED_TRACE(int(c.defaultTarget) * 10 + int(c.target));
        RecordingListener registered, subscriber;
        registered.registerAsListener("go", "ALL_MODELS");
        // the subscriber's own model does not matter
        subscriber.registerAsListener("unrelated", "OtherModel");
        Broadcaster broadcaster(c.defaultTarget);
        broadcaster.subscribeListener(&subscriber);
        // Subscribers are filtered neither by event name nor by model: this one is registered for
        // "unrelated" and "OtherModel", yet it hears "go" for "SomeModel" whenever the target
        // includes subscribers.
        broadcaster.broadcast("go", "SomeModel", {}, c.target);
        EXPECT_EQ(registered.received.size(), c.registeredGets ? 1u : 0u);
        EXPECT_EQ(subscriber.received.size(), c.subscriberGets ? 1u : 0u);
        if (c.subscriberGets) {
            EXPECT_EQ(subscriber.received[0].source, &broadcaster);
        }
    }
}

TEST_F(EventsTest, RegisteredListenersComeBeforeSubscribersAndEachSubscriberOnce)
{
    std::vector<const char *> log;
    RecordingListener reg("reg"), sub("sub");
    reg.log = &log;
    sub.log = &log;
    reg.registerAsListener("go", "ALL_MODELS");
    Broadcaster broadcaster;
    broadcaster.subscribeListener(&sub);
    // Subscribing again and subscribing null are both ignored, so the three calls leave one
    // subscriber and the log holds "sub" once.
    broadcaster.subscribeListener(&sub);
    broadcaster.subscribeListener(nullptr);
    EXPECT_EQ(broadcaster.getSubscribers().size(), 1u);
    broadcaster.broadcast("go", "", {}, jovTools::BROADCAST_ALL);
    EXPECT_EQ(log, (std::vector<const char *>{"reg", "sub"}));
}

TEST_F(EventsTest, ListenerThatIsBothRegisteredAndSubscribedHearsTwice)
{
    RecordingListener listener;
    listener.registerAsListener("go", "ALL_MODELS");
    Broadcaster broadcaster(jovTools::BROADCAST_ALL);
    broadcaster.subscribeListener(&listener);
    broadcaster.broadcast("go");
    // Duplicates are dropped within the list of subscribers but not between it and the registered
    // listeners, so one broadcast arrives once by each route.
    EXPECT_EQ(listener.received.size(), 2u);
}

TEST_F(EventsTest, SubscriberAddedDuringDeliveryIsReachedInTheSamePass)
{
    Broadcaster broadcaster(jovTools::BROADCAST_SUBSCRIBERS);
    RecordingListener first, late;
    // Adds to the list of subscribers while that list is being delivered to. The pass must notice
    // the new entry, so a subscriber that kept adding others would keep the pass going.
    first.onListen = [&](const ListenerEvent &) { broadcaster.subscribeListener(&late); };
    broadcaster.subscribeListener(&first);
    broadcaster.broadcast("go");
    EXPECT_EQ(first.received.size(), 1u);
    EXPECT_EQ(late.received.size(), 1u);
}

TEST_F(EventsTest, RegistrationChangesDuringDeliveryWaitForTheNextPass)
{
    RecordingListener first, late, leaving;
    first.registerAsListener("go", "ALL_MODELS");
    leaving.registerAsListener("go", "ALL_MODELS");
    // Registered listeners are delivered to from a copy taken at the start, unlike subscribers. In
    // the first pass "late" is therefore missed and "leaving" is still reached; in the second it
    // is the other way round, and each ends with one event.
    first.onListen = [&](const ListenerEvent &) {
        late.registerAsListener("go", "ALL_MODELS");
        Listener::unregisterListener(&leaving, "go");
    };
    Broadcaster::Broadcast("go");
    EXPECT_EQ(late.received.size(), 0u);
    EXPECT_EQ(leaving.received.size(), 1u); // still in the copied list
    // Stops the reaction from running again, so the second pass shows only what the first one
    // changed.
    first.onListen = nullptr;
    Broadcaster::Broadcast("go");
    EXPECT_EQ(late.received.size(), 1u);
    EXPECT_EQ(leaving.received.size(), 1u);
}

TEST_F(EventsTest, ListenerDestroyedDuringDeliveryIsSkipped)
{
    // Held on the heap so that a reaction can destroy them while the pass still has them ahead of
    // it.
    auto victim = std::make_unique<RecordingListener>();
    auto subscribedVictim = std::make_unique<RecordingListener>();
    RecordingListener killer, after;
    // The order matters: the killer must come before the victim, so that the victim is still due
    // when it dies, and "after" must come last to show that the pass goes on beyond the gap.
    // Unlike an unregistered listener, a destroyed one must not be called from the copied list.
    killer.registerAsListener("go", "ALL_MODELS");
    victim->registerAsListener("go", "ALL_MODELS");
    after.registerAsListener("go", "ALL_MODELS");
    Broadcaster broadcaster(jovTools::BROADCAST_ALL);
    broadcaster.subscribeListener(subscribedVictim.get());
    killer.onListen = [&](const ListenerEvent &) {
        victim.reset();
        subscribedVictim.reset();
    };
    broadcaster.broadcast("go");
    EXPECT_EQ(killer.received.size(), 1u);
    EXPECT_EQ(after.received.size(), 1u);
}

TEST_F(EventsTest, BroadcasterDestroyedByAReactionEndsItsPass)
{
    auto broadcaster = std::make_unique<Broadcaster>(jovTools::BROADCAST_ALL);
    RecordingListener killer, laterRegistered, subscriber;
    killer.registerAsListener("go", "ALL_MODELS");
    laterRegistered.registerAsListener("go", "ALL_MODELS");
    broadcaster->subscribeListener(&subscriber);
    // Destroys the broadcaster while its own broadcast is still running. From then on the pass may
    // not touch the object, so neither the next registered listener nor the subscriber is reached.
    killer.onListen = [&](const ListenerEvent &) { broadcaster.reset(); };
    broadcaster->broadcast("go");
    EXPECT_EQ(broadcaster, nullptr);
    EXPECT_EQ(killer.received.size(), 1u);
    EXPECT_TRUE(laterRegistered.received.empty());
    EXPECT_TRUE(subscriber.received.empty());

    // the same from a subscriber, inside a nested broadcast
    auto outer = std::make_unique<Broadcaster>(jovTools::BROADCAST_SUBSCRIBERS);
    RecordingListener first, second;
    outer->subscribeListener(&first);
    outer->subscribeListener(&second);
    // The first subscriber hears "outer" and sends "inner", hears that in turn and destroys the
    // broadcaster two broadcasts deep. Both passes must then end, so the second subscriber hears
    // neither event.
    first.onListen = [&](const ListenerEvent &event) {
        if (event.isEvent("outer"))
            outer->broadcast("inner");
        else
            outer.reset();
    };
    outer->broadcast("outer");
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(first.names(), (std::vector<jovString>{"outer", "inner"}));
    EXPECT_TRUE(second.received.empty());
}

TEST_F(EventsTest, StaticBroadcastUsesATemporarySource)
{
    RecordingListener listener;
    listener.registerAsListener("go", "ALL_MODELS");
    Broadcaster::Broadcast("go");
    ASSERT_EQ(listener.received.size(), 1u);
    // The pointer is compared with null but not followed, because the caller of the static form
    // holds no broadcaster that would keep it valid after the call.
    EXPECT_NE(listener.received[0].source, nullptr);
}

TEST_F(EventsTest, BroadcastWithNobodyListeningDoesNothing)
{
    Broadcaster broadcaster;
    // There is nothing to compare here: the test passes if a name with a suffix and an empty name
    // both return normally when no listener is there.
    broadcaster.broadcast("nobody::a=1");
    Broadcaster::Broadcast("");
    SUCCEED();
}

} // namespace
