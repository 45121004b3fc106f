// The bridge from toolkit signals to named events, and the selected flag.
#include "../state/events_test_support.h"

#include "jovTools/ui/jovQtEventBroadcaster.h"
#include "jovTools/base/jovSelectable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>

using jovTools::jovQtEventBroadcaster;
using jovTools::jovString;
using eventstest::RecordingListener;

namespace {

// Drives the onQtEvent overloads of a jovQtEventBroadcaster, directly or through a real QAction
// signal, and looks at both ends: the value the bridge stores and the event a connected listener
// receives. A listener joins through connectQtEventToListener, which also sets the name that later
// events carry, so connecting has to come before firing. The argument travels as text under a key
// such as "Int" or "Bool", next to "eventid"; objects and widgets add no key and are only stored.
// The last test checks the separate selected flag, which shares nothing with the bridge.
TEST(QtEventBridgeTest, EachSlotStoresItsArgumentAndBroadcasts)
{
    QAction action(QStringLiteral("Open File"), nullptr);
    QWidget oldWidget, newWidget;
    QObject object;

    struct Case
    {
        const char *label;
        std::function<void(jovQtEventBroadcaster &)> fire;
        ListenerEventArgs args; // besides "eventid"
        std::function<bool(const jovQtEventBroadcaster &)> stored;
    };
    // The "bool false" row first sets lastBool to true, because a false that was there from the
    // start would satisfy the check even if the slot stored nothing.
    const std::vector<Case> cases = {
        {"none", [](jovQtEventBroadcaster &b) { b.onQtEvent(); }, {}, [](const jovQtEventBroadcaster &) { return true; }},
        {"int", [](jovQtEventBroadcaster &b) { b.onQtEvent(42); }, {{"Int", "42"}},
         [](const jovQtEventBroadcaster &b) { return b.lastInt == 42; }},
        {"negative int", [](jovQtEventBroadcaster &b) { b.onQtEvent(-7); }, {{"Int", "-7"}},
         [](const jovQtEventBroadcaster &b) { return b.lastInt == -7; }},
        {"bool false", [](jovQtEventBroadcaster &b) { b.lastBool = true; b.onQtEvent(false); }, {{"Bool", "false"}},
         [](const jovQtEventBroadcaster &b) { return !b.lastBool; }},
        {"bool true", [](jovQtEventBroadcaster &b) { b.onQtEvent(true); }, {{"Bool", "true"}},
         [](const jovQtEventBroadcaster &b) { return b.lastBool; }},
        {"object", [&](jovQtEventBroadcaster &b) { b.onQtEvent(&object); }, {},
         [&](const jovQtEventBroadcaster &b) { return b.lastObject == &object; }},
        {"widgets", [&](jovQtEventBroadcaster &b) { b.onQtEvent(&oldWidget, &newWidget); }, {},
         [&](const jovQtEventBroadcaster &b) { return b.lastOldWidget == &oldWidget && b.lastNewWidget == &newWidget; }},
        {"action", [&](jovQtEventBroadcaster &b) { b.onQtEvent(&action); }, {{"Action", "Open File"}},
         [&](const jovQtEventBroadcaster &b) { return b.lastAction == &action && b.lastActionText == "Open File"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new bridge and listener for each row, so neither a value stored by an earlier row nor
        // an event it sent can satisfy this one.
        jovQtEventBroadcaster bridge;
        RecordingListener listener;
        listener.registerAsListener("other", "SomeModel"); // its model does not matter
        bridge.connectQtEventToListener(&listener, "Pressed");
        c.fire(bridge);
        // Must stop the test on failure, since received[0] is read below.
        ASSERT_EQ(listener.received.size(), 1u);
        ListenerEventArgs expected = c.args;
        // The name was given as "Pressed" and arrives as "pressed": the bridge lowers its case.
        expected[jovString("eventid")] = jovString("pressed");
        EXPECT_EQ(listener.received[0].event.getArgs(), expected);
        // The bridge is a QObject as well as a Broadcaster, so the address of its Broadcaster part
        // may differ from that of the whole object; the cast compares the right one.
        EXPECT_EQ(listener.received[0].source, static_cast<jovTools::Broadcaster *>(&bridge));
        EXPECT_TRUE(c.stored(bridge));
    }
}

TEST(QtEventBridgeTest, ReachesOnlySubscribers)
{
    jovQtEventBroadcaster bridge;
    RecordingListener registered;
    // Registering for "moved" under ALL_MODELS is not enough to hear the bridge; a listener has to
    // be connected to it.
    registered.registerAsListener("moved", "ALL_MODELS");
    bridge.onQtEvent(3); // nobody subscribed: empty name, nobody reached
    bridge.connectQtEventToListener(nullptr, "moved");
    bridge.onQtEvent(3);
    EXPECT_TRUE(registered.received.empty());
    // The value is stored even when the event reaches nobody.
    EXPECT_EQ(bridge.lastInt, 3);
}

TEST(QtEventBridgeTest, TheNameGivenLastIsTheOneEverySubscriberHears)
{
    jovQtEventBroadcaster bridge;
    RecordingListener first, second;
    bridge.connectQtEventToListener(&first, "pressed");
    bridge.connectQtEventToListener(&second, "Moved");
    // The bridge holds one name, not one per listener, so connecting second as "Moved" also
    // renames what first hears.
    EXPECT_EQ(bridge.eventName, jovString("moved"));
    bridge.onQtEvent(1);
    ASSERT_EQ(first.received.size(), 1u);
    ASSERT_EQ(second.received.size(), 1u);
    EXPECT_EQ(first.received[0].event.getEventId(), jovString("moved"));
    EXPECT_EQ(second.received[0].event.getEventId(), jovString("moved"));
}

TEST(QtEventBridgeTest, ToolkitSignalDrivesTheBridge)
{
    jovQtEventBroadcaster bridge;
    RecordingListener listener;
    bridge.connectQtEventToListener(&listener, "toggled");
    QAction action(QStringLiteral("Grid"), nullptr);
    action.setCheckable(true);
    // onQtEvent has several overloads, so QOverload has to name the bool one for connect to
    // compile.
    QObject::connect(&action, &QAction::toggled, &bridge, QOverload<bool>::of(&jovQtEventBroadcaster::onQtEvent));
    // A checkable action starts unchecked, so both calls change its state and emit toggled: two
    // events, true and then false.
    action.setChecked(true);
    action.setChecked(false);
    ASSERT_EQ(listener.received.size(), 2u);
    EXPECT_EQ(listener.received[0].event.getArgumentValueForKey("Bool"), jovString("true"));
    EXPECT_EQ(listener.received[1].event.getArgumentValueForKey("Bool"), jovString("false"));
}

TEST(SelectableTest, StartsUnselected)
{
    jovTools::jovSelectable selectable;
    EXPECT_FALSE(selectable.getSelected());
    selectable.setSelected(true);
    EXPECT_TRUE(selectable.getSelected());
}

} // namespace
