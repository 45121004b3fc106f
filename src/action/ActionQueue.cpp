#include "action/ActionQueue.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "model/core/VisibleModel.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/events/WaitingWork.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"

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
    deleteActions(true);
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

// The first action of an insertion that found no room to wait, and how many
// did.
struct ActionQueue::Refusal
{
    int count = 0;
    jovString name;
    jovString place;
    ActionOrigin origin = ActionOrigin::Program;
};

// What one insertion may still expand, the first loop it had to cut short,
// and the actions refused for want of room.
struct ActionQueue::Expansion
{
    int budget = kMaxExpandedActions;
    bool cut = false;
    int askedPasses = 0;
    int queuedPasses = 0;
    bool atTop = true;      // the next action met is the one inserted
    bool topRefused = false; // the one inserted was refused
    Refusal refused;
};

bool ActionQueue::insertAction(Action *action, bool *refused)
{
    Expansion expansion;
    const bool placed = insertExpanded(action, expansion);
    if (refused)
        *refused = expansion.topRefused;
    if (expansion.refused.count > 0) {
        const Refusal &first = expansion.refused;
        jovString line = jovString("Action refused (") + actionOriginName(first.origin) + "): "
                         + (first.name.IsEmpty() ? jovString("(sub-actions)") : first.name)
                         + ": the actions waiting in queues and the events waiting for listeners may hold at most "
                         + jovTools::waitingwork::limitText() + " together";
        if (first.count > 1)
            line += jovString("; ") + jovString::stringFromInt(first.count - 1)
                    + " more actions of the same insertion were refused with it";
        // Shown as it is: the name and the place may hold a page's words.
        jovTools::pageaccess::reportRefusal(jovTools::jovDataHolder::inertText(line + first.place));
    }
    if (expansion.cut) {
        jovTools::jovPrompt::alert(
            "Action Loops",
            jovString("An action asks for ") + jovString::stringFromInt(expansion.askedPasses)
                + " passes of its sub-actions; only " + jovString::stringFromInt(expansion.queuedPasses)
                + " were queued, since one action queues at most "
                + jovString::stringFromInt(kMaxExpandedActions) + " actions.");
    }
    return placed;
}

bool ActionQueue::insertExpanded(Action *action, Expansion &expansion)
{
    if (!action)
        return false;
    const bool top = expansion.atTop;
    expansion.atTop = false;
    if (!action->holdWaitingRoom()) {
        Refusal &refused = expansion.refused;
        if (refused.count++ == 0) {
            refused.name = action->getName();
            refused.place = ActionManager::placeOf(action);
            refused.origin = action->getOrigin();
        }
        expansion.topRefused = expansion.topRefused || top;
        Action::dispose(action);
        return false;
    }
    if (mFlushing) {
        mHeld.push_back(action);
        return true;
    }

    bool placed = false;
    // A refused action waits too, to be answered as a failure when its turn comes.
    const jovString name = action->getArgumentValue("action", true);
    if (!name.IsEmpty() || !action->getRefusal().IsEmpty()) {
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
    // first pass, fresh copies of them in every later one. The copies come
    // from untouched originals, as expanding a sub-action takes its own
    // sub-actions. Only whole passes are queued, as many as the budget allows.
    const int passes = action->getSubActions().empty() ? 0 : action->getLoops();
    if (passes > 0) {
        std::vector<Action *> subs = action->takeSubActions();
        const int perPass = static_cast<int>(subs.size());
        std::vector<Action *> originals;
        if (passes > 1 && expansion.budget >= 2 * perPass) {
            originals.reserve(subs.size());
            for (const Action *sub : subs)
                originals.push_back(new Action(sub));
        }
        int pass = 0;
        for (; pass < passes && expansion.budget >= perPass; ++pass) {
            if (pass > 0 && originals.empty())
                break; // no budget for a second pass was foreseen
            expansion.budget -= perPass;
            for (size_t i = 0; i < subs.size(); ++i) {
                Action *item = pass == 0 ? subs[i] : new Action(originals[i]);
                item->adoptParent(action);
                insertExpanded(item, expansion);
            }
        }
        if (pass == 0) {
            for (Action *sub : subs)
                Action::dispose(sub);
        }
        for (Action *original : originals)
            Action::dispose(original);
        if (pass < passes && !expansion.cut) {
            expansion.cut = true;
            expansion.askedPasses = passes;
            expansion.queuedPasses = pass;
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

void ActionQueue::deleteActions(bool held)
{
    std::vector<Action *> actions;
    actions.swap(mActions);
    if (held) {
        actions.insert(actions.end(), mHeld.begin(), mHeld.end());
        mHeld.clear();
    }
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
