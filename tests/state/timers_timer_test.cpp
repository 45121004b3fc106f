// Timers turn expiries into named events; stopwatches measure elapsed time.
#include "events_test_support.h"

#include "jovTools/events/jovStopwatch.h"
#include "jovTools/events/jovTimer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

using jovTools::jovString;
using jovTools::jovTimer;
using eventstest::RecordingListener;

namespace {

// Runs the event loop until the predicate holds or the time is up.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    // Testing the condition before the clock lets one that already holds return without running an
    // event loop. Each pass otherwise runs a fresh loop for about 2 ms, so timers can fire between
    // checks.
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asks once more instead of returning false, so a condition met during the last pass still
    // counts after the time has run out.
    return done();
}

void spinFor(int ms)
{
    // Events keep being delivered during the wait, which a plain sleep would prevent, so an
    // unwanted extra expiry has time to show up.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class CountingTimer : public jovTimer
{
public:
    using jovTimer::jovTimer;
    void onTimerExpired() override { ++expired; }
    int expired = 0;
};

TEST(TimerTest, ExpiryReachesTheListenerUnderTheLowerCasedName)
{
    RecordingListener listener;
    listener.registerAsListener("unrelated", "SomeModel"); // its model does not matter
    jovTimer timer(&listener, "Tick");
    EXPECT_FALSE(timer.isRunning());
    timer.start(5, true);
    EXPECT_TRUE(timer.isRunning());
    // Fatal on failure, because the checks below index received[0].
    ASSERT_TRUE(spinUntil([&] { return !listener.received.empty(); }));
    spinFor(30);
    ASSERT_EQ(listener.received.size(), 1u); // single shot
    EXPECT_EQ(listener.received[0].event.getEventId(), jovString("tick"));
    EXPECT_EQ(listener.received[0].event.getArgs().size(), 1u); // only the name
    // The cast gives both sides the same pointer type, so the check is about the identity of the
    // timer's own broadcaster.
    EXPECT_EQ(listener.received[0].source, static_cast<jovTools::Broadcaster *>(&timer.eventBroadcaster));
    EXPECT_FALSE(timer.isRunning());
}

TEST(TimerTest, ExpiryIsNotDeliveredToListenersRegisteredForTheName)
{
    RecordingListener registered;
    registered.registerAsListener("tick", "ALL_MODELS");
    RecordingListener subscribed;
    jovTimer timer(&subscribed, "tick");
    timer.start(5, true);
    ASSERT_TRUE(spinUntil([&] { return !subscribed.received.empty(); }));
    EXPECT_TRUE(registered.received.empty());
}

TEST(TimerTest, OwnHookRunsOnlyWhenTheNameIsTimeout)
{
    RecordingListener listener;
    CountingTimer named(&listener, "tick");
    CountingTimer timeout(&listener, "TimeOut");
    named.start(5, true);
    timeout.start(5, true);
    // Both timers are single shot and share this listener, so two events mean that each has
    // expired before the counters are read.
    ASSERT_TRUE(spinUntil([&] { return listener.received.size() >= 2; }));
    EXPECT_EQ(named.expired, 0);
    EXPECT_EQ(timeout.expired, 1);
}

TEST(TimerTest, RepeatingTimerStopsOnRequest)
{
    RecordingListener listener;
    jovTimer timer(&listener, "beat");
    timer.start(3, false);
    ASSERT_TRUE(spinUntil([&] { return listener.received.size() >= 3; }));
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    // Taken after stop() instead of assuming 3, since more than three expiries may have arrived by
    // then.
    const size_t count = listener.received.size();
    spinFor(30);
    EXPECT_EQ(listener.received.size(), count);
}

TEST(TimerTest, EachConnectionAddsASubscriberNotASecondSignalConnection)
{
    RecordingListener first, second;
    jovTimer timer;
    timer.connectToListener(&first, "one");
    timer.connectToListener(&second, "Two");
    timer.connectToListener(&second, "two"); // already subscribed
    timer.start(5, true);
    ASSERT_TRUE(spinUntil([&] { return !second.received.empty(); }));
    spinFor(30);
    // one event each per expiry, under the name given last
    ASSERT_EQ(first.received.size(), 1u);
    ASSERT_EQ(second.received.size(), 1u);
    // This listener connected under "one" yet receives "two": the name belongs to the timer, not
    // to the subscription.
    EXPECT_EQ(first.received[0].event.getEventId(), jovString("two"));
}

TEST(TimerTest, StartWithoutAnIntervalKeepsThePreviousOne)
{
    jovTimer timer;
    timer.setInterval(250);
    timer.start(0, false);
    EXPECT_EQ(timer.qtTimer.interval(), 250);
    EXPECT_FALSE(timer.qtTimer.isSingleShot());
    // A negative interval is ignored like zero, but the single-shot flag is still applied.
    timer.start(-5, true);
    EXPECT_EQ(timer.qtTimer.interval(), 250);
    EXPECT_TRUE(timer.qtTimer.isSingleShot());
    timer.start(40, false);
    EXPECT_EQ(timer.qtTimer.interval(), 40);
    timer.stop();
}

TEST(TimerTest, DestroyingARunningTimerIsSafe)
{
    RecordingListener listener;
    {
        jovTimer timer(&listener, "tick");
        timer.start(1, false);
    }
    // No event loop runs inside the block above, so the first chance for the 1 ms expiry to be
    // delivered comes after the timer is gone.
    spinFor(20);
    EXPECT_TRUE(listener.received.empty());
}

TEST(StopwatchTest, MeasuresFromConstructionAndReset)
{
    jovTools::jovStopwatch watch;
    QThread::msleep(30);
    EXPECT_GE(watch.getElapsedMillis(), 30);
    watch.reset();
    // The limit lies below the 30 ms slept earlier, so a reset that did nothing would fail here.
    EXPECT_LT(watch.getElapsedMillis(), 25);
    QThread::msleep(20);
    EXPECT_GE(watch.getElapsedMillis(), 20);
}

} // namespace
