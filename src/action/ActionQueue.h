#pragma once
// Actions waiting for a model to become idle or for a given timestep, in order
// of execution. One per model, one for the action manager, one per combo run.

#include "jovTools/events/Listener.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class Action;
class ActionQueueKey;

class ActionQueue : public jovTools::Listener
{
public:
    ActionQueue(ZylModel::VisibleModel *model, ActionQueueKey *key);
    ~ActionQueue() override;

    ActionQueue(const ActionQueue &) = delete;
    ActionQueue &operator=(const ActionQueue &) = delete;

    // Takes ownership and places the action in timestep order (or holds it while
    // the queue is flushing); returns whether the action itself was placed.
    // Sub-actions are expanded pass by pass as their loop counts say, but one
    // action never queues more than kMaxExpandedActions of them: the passes
    // beyond are dropped with an alert. An action waits only while what waits
    // has room for it (Action::holdWaitingRoom): one that has not is
    // destroyed, and the refusal is told on standard error and in the action
    // log, and for the lab's own work in an alert, naming the action, its
    // place and the limit. A run of refusals (until its share has room
    // again) is told once, when the actions running have ended, with how
    // many were refused, naming the first step the author wrote among them
    // (else the first); `refused` says whether the action itself was, and
    // `programsOwn` that the program adds it of its own (a combo run's
    // opening and closing broadcasts).
    bool insertAction(Action *action, bool *refused = nullptr, bool programsOwn = false);
    static constexpr int kMaxExpandedActions = 100000;
    // How many actions were refused on their way into this queue.
    int refusedCount() const { return mRefusedCount; }
    void addToHoldQueue(Action *action);
    // Moves the held actions into the list; true when it moved any.
    bool drainHoldQueue();
    // Destroys every waiting action, and with `held` the held ones too
    // (otherwise they stay).
    void deleteActions(bool held = false);

    void listen(ListenerEvent event, void *source) override;

    // the waiting actions
    std::vector<Action *> &actions() { return mActions; }
    const std::vector<Action *> &actions() const { return mActions; }
    int size() const { return static_cast<int>(mActions.size()); }
    bool isEmpty() const { return mActions.empty(); }
    Action *actionAt(int index) const;
    // Takes the action at the index out of the list without destroying it.
    Action *takeActionAt(int index);
    const std::vector<Action *> &heldActions() const { return mHeld; }

    ZylModel::VisibleModel *getModel() const { return mModel; }
    ActionQueueKey *getKey() const { return mKey; }
    bool isActive() const { return mActive; }
    // An inactive (retired) queue never runs again: it also lets go of its
    // model and stops listening, so a model destroyed later is never touched.
    void setActive(bool active);
    bool isFlushing() const { return mFlushing; }
    void setFlushing(bool flushing) { mFlushing = flushing; }
    bool stopsAtUnreachedStep() const { return mStopAtUnreachedStep; }
    void setStopAtUnreachedStep(bool stop) { mStopAtUnreachedStep = stop; }
    const jovTools::jovString &getCancelDataHolder() const { return mCancelDataHolder; }
    void setCancelDataHolder(const jovTools::jovString &id) { mCancelDataHolder = id; }

private:
    struct Expansion;
    struct Refusal;
    // Places the action and expands its sub-actions while the budget lasts.
    bool insertExpanded(Action *action, Expansion &expansion);
    static void tellRefused(const Refusal &refused);

    std::vector<Action *> mActions;
    ZylModel::VisibleModel *mModel;
    ActionQueueKey *mKey;
    bool mActive = true;
    bool mFlushing = false;
    bool mStopAtUnreachedStep = false;
    jovTools::jovString mCancelDataHolder;
    std::vector<Action *> mHeld;
    int mRefusedCount = 0;
};

} // namespace vornik
