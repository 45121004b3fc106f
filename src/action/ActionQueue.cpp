#include "action/ActionQueue.h"

#include "action/Action.h"
#include "VisibleModel.h"
#include "jovTools/events/ListenerEvent.h"

using jovTools::jovString;

namespace vornik {

ActionQueue::ActionQueue(ZylModel::VisibleModel *model, ActionQueueKey *key)
    : jovTools::Listener(nullptr), mModel(model), mKey(key)
{
    if (mModel)
        registerAsListener("ModelDeleted", "ALL_MODELS");
}

ActionQueue::~ActionQueue()
{
    deleteActions();
    for (Action *held : mHeld)
        Action::dispose(held);
    mHeld.clear();
}

void ActionQueue::setActive(bool active)
{
    mActive = active;
    if (!active) {
        mModel = nullptr;
        jovTools::Listener::unregisterListener(this, "");
    }
}

Action *ActionQueue::actionAt(int index) const
{
    if (index < 0 || index >= size())
        return nullptr;
    return mActions[static_cast<size_t>(index)];
}

Action *ActionQueue::takeActionAt(int index)
{
    if (index < 0 || index >= size())
        return nullptr;
    Action *action = mActions[static_cast<size_t>(index)];
    mActions.erase(mActions.begin() + index);
    return action;
}

bool ActionQueue::insertAction(Action *action)
{
    if (!action)
        return false;
    if (mFlushing) {
        mHeld.push_back(action);
        return true;
    }

    bool placed = false;
    const jovString name = action->getArgumentValue("action", true);
    if (!name.IsEmpty()) {
        if (mActions.empty() || action->getComboAction()) {
            mActions.push_back(action);
        } else {
            const int step = action->getTimestep();
            if (step >= mActions.back()->getTimestep()) {
                mActions.push_back(action);
            } else {
                auto it = mActions.begin();
                while (it != mActions.end() && (*it)->getTimestep() <= step)
                    ++it;
                mActions.insert(it, action);
            }
        }
        placed = true;
    }

    // Expand the sub-actions pass by pass: the action's own sub-actions in the
    // first pass, fresh copies of them in every later one.
    const int passes = action->getSubActions().empty() ? 0 : action->getLoops();
    if (passes > 0) {
        std::vector<Action *> subs = action->takeSubActions();
        for (int pass = 0; pass < passes; ++pass) {
            for (Action *sub : subs) {
                Action *item = pass == 0 ? sub : new Action(sub);
                item->adoptParent(action);
                insertAction(item);
            }
        }
    }

    // A container that is not placed itself lives on only as long as its
    // expanded sub-actions need it.
    if (!placed)
        Action::dispose(action);
    return placed;
}

void ActionQueue::addToHoldQueue(Action *action)
{
    if (action)
        mHeld.push_back(action);
}

bool ActionQueue::drainHoldQueue()
{
    if (mFlushing || mHeld.empty())
        return false;
    std::vector<Action *> held;
    held.swap(mHeld);
    for (Action *action : held)
        insertAction(action);
    return true;
}

void ActionQueue::deleteActions()
{
    std::vector<Action *> actions;
    actions.swap(mActions);
    for (Action *action : actions)
        Action::dispose(action);
}

void ActionQueue::listen(ListenerEvent event, void *)
{
    if (!mModel || !event.isEvent("modeldeleted"))
        return;
    if (event.getArgumentValueForKey("model") == mModel->getModelName())
        mModel = nullptr;
}

} // namespace vornik
