// A model step on a worker thread raises events through broadcasters that carry
// the model as collector, while the main thread keeps delivering its own events.
// Nothing the worker raises may reach a listener before the replay, and the
// replay delivers everything in the order it was raised.
#include "jovTools/events/BroadcastCollector.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using jovTools::jovString;

namespace {

class CountingListener : public jovTools::Listener
{
public:
    explicit CountingListener(const char *name) : jovTools::Listener(nullptr) { registerAsListener(name, "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override { steps.push_back(event.getArgumentValueForKey("n").ToLong(nullptr)); }
    std::vector<long> steps;
};

TEST(EventsAcrossThreads, StepEventsWaitForTheReplayWhileTheMainThreadDelivers)
{
    CountingListener fromStep("stepevent");
    CountingListener fromMain("mainevent");
    jovTools::BroadcastCollector model;
    constexpr int kEvents = 2000;

    std::atomic<bool> done{false};
    std::thread worker([&]() {
        jovTools::Broadcaster rule; // a model object raising events during the step
        rule.collector = &model;
        for (int i = 0; i < kEvents; ++i)
            rule.broadcast(jovString("StepEvent::n=") + jovTools::sfi(i), "pond");
        done = true;
    });
    int delivered = 0;
    while (!done.load()) {
        jovTools::Broadcaster::Broadcast(jovString("MainEvent::n=") + jovTools::sfi(delivered), "ALL_MODELS");
        ++delivered;
    }
    worker.join();

    EXPECT_TRUE(fromStep.steps.empty()); // nothing reached a listener from the worker
    EXPECT_EQ(static_cast<int>(fromMain.steps.size()), delivered);
    EXPECT_EQ(model.broadcastCollectedEvents(), kEvents);
    ASSERT_EQ(static_cast<int>(fromStep.steps.size()), kEvents);
    for (int i = 0; i < kEvents; ++i)
        ASSERT_EQ(fromStep.steps[static_cast<size_t>(i)], i);
    EXPECT_EQ(model.broadcastCollectedEvents(), 0);
}

} // namespace
