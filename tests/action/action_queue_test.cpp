// Queue ordering, expansion of sub-actions, holding while flushing, model deletion.
#include "ActionTestSupport.h"
#include "action/Action.h"
#include "jovTools/events/Broadcaster.h"

#include <gtest/gtest.h>

using jovTools::jovString;
using vornik::Action;
using vornik::ActionQueue;

namespace {

// Builds an action from text in the lab's own form: timed("a5", 5) reads "action=a5*timestep=5". A
// negative step leaves the timestep argument out, which is how the tests make an untimed action.
Action *timed(const char *name, int step)
{
    jovString text = jovString("action=") + name;
    if (step >= 0)
        text += jovString("*timestep=") + jovTools::sfi(step);
    return Action::actionFromUrl(text);
}

// Lists the "action" argument of each queued action in queue order, so one comparison checks order
// and count together.
std::vector<jovString> names(const ActionQueue &queue)
{
    std::vector<jovString> out;
    for (Action *a : queue.actions())
        out.push_back(a->getArgumentValue("action", false));
    return out;
}

TEST(ActionQueueKey, SerialsIncrease)
{
    vornik::ActionQueueKey a;
    vornik::ActionQueueKey b;
    // Only the sign is checked, as keys made earlier in the same process may already have used up
    // serials. The next check needs the two keys made back to back: a key made between them would
    // widen the gap to 2.
    EXPECT_GT(a.getKeySerial(), 0);
    EXPECT_EQ(b.getKeySerial(), a.getKeySerial() + 1);
}

TEST(ActionQueue, KeepsTimestepOrderWithArrivalOrderForTies)
{
    ActionQueue queue(nullptr, nullptr);
    queue.insertAction(timed("u1", -1));
    queue.insertAction(timed("a5", 5));
    queue.insertAction(timed("b5", 5));
    queue.insertAction(timed("c9", 9));
    queue.insertAction(timed("d5", 5));  // after the second 5, before 9
    queue.insertAction(timed("u2", -1)); // right after the first untimed one
    queue.insertAction(timed("e12", 12));
    // Untimed actions go ahead of the timed ones, so u2 passes a5, b5, c9 and d5 although it
    // arrives after them.
    const std::vector<jovString> expected = {"u1", "u2", "a5", "b5", "d5", "c9", "e12"};
    EXPECT_EQ(names(queue), expected);
}

TEST(ActionQueue, ContainerExpandsPassByPassAndIsNotPlaced)
{
    ActionQueue queue(nullptr, nullptr);
    auto *container = new Action();
    container->setLoops(3);
    container->addSubAction(Action::actionFromUrl("action=s1"));
    container->addSubAction(Action::actionFromUrl("action=s2"));
    // False says only that the container itself, which has no action name, took no place. Its
    // sub-actions are queued all the same: 3 passes of 2 give 6.
    EXPECT_FALSE(queue.insertAction(container));
    const std::vector<jovString> expected = {"s1", "s2", "s1", "s2", "s1", "s2"};
    EXPECT_EQ(names(queue), expected);
    // the first pass uses the container's own objects, later passes copies; all know their parent
    for (Action *a : queue.actions())
        EXPECT_NE(a->getParent(), nullptr);
}

TEST(ActionQueue, RelativeTimestepsFollowTheContainerAfterItRan)
{
    ActionQueue queue(nullptr, nullptr);
    auto *container = Action::actionFromUrl("action=start*timestep=10");
    container->addSubAction(Action::actionFromUrl("action=later*timestep=+3"));
    // This container has a name, so it is placed as well as expanded, and the queue holds two
    // actions.
    EXPECT_TRUE(queue.insertAction(container));
    ASSERT_EQ(queue.size(), 2);
    // run (and release) the container first, as the manager does
    Action *first = queue.takeActionAt(0);
    EXPECT_EQ(first, container);
    // The queued child still refers to this action as its parent. Its "+3" counts from the
    // parent's 10, so the release must leave that timestep readable for the check below.
    Action::dispose(first);
    EXPECT_EQ(queue.actionAt(0)->getTimestep(), 13); // the parent is still readable
}

TEST(ActionQueue, ZeroLoopsQueueNothingOfTheContainer)
{
    ActionQueue queue(nullptr, nullptr);
    auto *container = new Action();
    // With no passes, not even the container's own sub-action objects are queued.
    container->setLoops(0);
    container->addSubAction(Action::actionFromUrl("action=s1"));
    EXPECT_FALSE(queue.insertAction(container));
    EXPECT_TRUE(queue.isEmpty());
}

TEST(ActionQueue, LoopsInsideLoopsRepeatInEveryPass)
{
    ActionQueue queue(nullptr, nullptr);
    auto *outer = new Action();
    outer->setLoops(2);
    auto *inner = new Action();
    inner->setLoops(3);
    inner->addSubAction(Action::actionFromUrl("action=s1"));
    outer->addSubAction(inner);
    outer->addSubAction(Action::actionFromUrl("action=s2"));
    EXPECT_FALSE(queue.insertAction(outer));
    // The inner container is expanded in full at its own place before s2 follows: 3 + 1 actions in
    // each outer pass, 8 in two.
    const std::vector<jovString> expected = {"s1", "s1", "s1", "s2", "s1", "s1", "s1", "s2"};
    EXPECT_EQ(names(queue), expected);
}

TEST(ActionQueue, HugeLoopCountsQueueABoundedNumberOfActionsWithAnAlert)
{
    const int most = ActionQueue::kMaxExpandedActions;
    {
        ActionQueue queue(nullptr, nullptr);
        auto *container = new Action();
        container->setLoops(2000000000);
        container->addSubAction(Action::actionFromUrl("action=s1"));
        testing::internal::CaptureStdout();
        queue.insertAction(container);
        const std::string printed = testing::internal::GetCapturedStdout();
        // Each pass adds one action, so the bound is reached exactly.
        EXPECT_EQ(queue.size(), most);
        EXPECT_NE(printed.find("asks for 2000000000 passes"), std::string::npos) << printed;
    }
    {
        // loops inside loops share one budget; only whole passes are queued
        ActionQueue queue(nullptr, nullptr);
        auto *outer = new Action();
        // Asks for 100000 x 100000 x 2 actions, or 20,000,000,000, more than a 32-bit int can
        // count.
        outer->setLoops(100000);
        auto *inner = new Action();
        inner->setLoops(100000);
        inner->addSubAction(Action::actionFromUrl("action=s1"));
        inner->addSubAction(Action::actionFromUrl("action=s2"));
        outer->addSubAction(inner);
        testing::internal::CaptureStdout();
        queue.insertAction(outer);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_GT(queue.size(), 0);
        EXPECT_LE(queue.size(), most);
        // Each inner pass adds s1 and s2, so an odd size would mean a pass was cut in half.
        EXPECT_EQ(queue.size() % 2, 0);
        EXPECT_NE(printed.find("passes"), std::string::npos) << printed;
    }
    {
        // counts within the bound are queued in full, without an alert
        ActionQueue queue(nullptr, nullptr);
        auto *container = new Action();
        // Two actions a pass reach the bound exactly only while kMaxExpandedActions is even; an
        // odd bound would end one short and fail the size check.
        container->setLoops(most / 2);
        container->addSubAction(Action::actionFromUrl("action=s1"));
        container->addSubAction(Action::actionFromUrl("action=s2"));
        testing::internal::CaptureStdout();
        queue.insertAction(container);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(queue.size(), most);
    }
}

TEST(ActionQueue, InsertWhileFlushingIsHeldUntilDrained)
{
    ActionQueue queue(nullptr, nullptr);
    queue.setFlushing(true);
    // True here means accepted: the action waits in the hold queue while the queue itself stays
    // empty.
    EXPECT_TRUE(queue.insertAction(timed("held", -1)));
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.heldActions().size(), 1u);
    EXPECT_FALSE(queue.drainHoldQueue()); // still flushing
    queue.setFlushing(false);
    EXPECT_TRUE(queue.drainHoldQueue());
    EXPECT_EQ(names(queue), std::vector<jovString>{"held"});
    // The result tells whether anything was moved, so a second drain with nothing held gives
    // false.
    EXPECT_FALSE(queue.drainHoldQueue());
}

TEST(ActionQueue, ActionWithoutNameIsNotPlaced)
{
    ActionQueue queue(nullptr, nullptr);
    EXPECT_FALSE(queue.insertAction(new Action()));
    EXPECT_TRUE(queue.isEmpty());
}

TEST(ActionQueue, ForgetsItsModelWhenThatModelIsDeleted)
{
    // Declared before the queue, so it is destroyed after it. The test only broadcasts the
    // deletion; the object itself stays alive.
    actiontest::FakeModel model("Pond");
    ActionQueue queue(&model, &model);
    jovTools::Broadcaster::Broadcast("ModelDeleted", "ALL_MODELS", {{"model", "pond"}}, jovTools::BroadcastTarget(1));
    EXPECT_EQ(queue.getModel(), &model); // names compare byte for byte
    jovTools::Broadcaster::Broadcast("ModelDeleted", "ALL_MODELS", {{"model", "Pond"}}, jovTools::BroadcastTarget(1));
    // Checked straight after the broadcast, so the queue must drop its pointer before Broadcast
    // returns.
    EXPECT_EQ(queue.getModel(), nullptr);
}

} // namespace
