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
    // The one named is a step the lab's author wrote, not one the program
    // adds of its own (a combo run's opening and closing broadcasts).
    bool written = false;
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
    bool programsOwn = false; // the one inserted is the program's own (insertAction)
    Refusal refused;
};

namespace {

// The run of refusals of a share being told: its first refusal, named when
// the actions that are running have ended, with how many were refused with it.
struct RunTelling
{
    long run = 0;  // the latest run it holds refusals of
    long told = 0; // the run told last
    bool scheduled = false;
    int count = 0;
    jovString name;
    jovString place;
    ActionOrigin origin = ActionOrigin::Program;
    bool written = false;
};

RunTelling &tellingOf(jovTools::waitingwork::Share share)
{
    static RunTelling tellings[2];
    return tellings[share == jovTools::waitingwork::Share::Page ? 1 : 0];
}

void tellRun(jovTools::waitingwork::Share share)
{
    RunTelling &telling = tellingOf(share);
    telling.scheduled = false;
    if (telling.count == 0 || telling.told == telling.run)
        return;
    jovString line = jovString("Action refused (") + actionOriginName(telling.origin)
                     + "): " + (telling.name.IsEmpty() ? jovString("(sub-actions)") : telling.name) + ": "
                     + jovTools::waitingwork::boundText(share);
    if (telling.count > 1)
        line += jovString("; ") + jovString::stringFromInt(telling.count - 1)
                + " more actions were refused with it";
    // Shown as it is: the name and the place may hold a page's words.
    line = jovTools::jovDataHolder::inertText(line + telling.place);
    telling.told = telling.run;
    telling.count = 0;
    jovTools::pageaccess::reportRefusal(line);
    // The lab's own work refused is what the student did not get: told where
    // the student sees it. A page's is not: a page could fill the screen so.
    if (share == jovTools::waitingwork::Share::Lab)
        jovTools::jovPrompt::alert("Too Much Work Waiting", line);
}

} // namespace

void ActionQueue::tellRefused(const Refusal &refused)
{
    namespace waiting = jovTools::waitingwork;
    const waiting::Share share = waiting::shareOf(refused.origin);
    RunTelling &telling = tellingOf(share);
    // A run of refusals is told once, not refusal by refusal.
    const long run = waiting::refusalRun(share);
    if (run == telling.told)
        return;
    // Refusals of runs that end and begin again before it is told are told
    // together, from the first the author wrote (else the first).
    if (telling.count == 0 || (!telling.written && refused.written)) {
        telling.name = refused.name;
        telling.place = refused.place;
        telling.origin = refused.origin;
        telling.written = refused.written;
    }
    telling.run = run;
    telling.count += refused.count;
    if (!telling.scheduled) {
        telling.scheduled = true;
        ActionManager::AfterRunningActions([share] { tellRun(share); });
    }
}

bool ActionQueue::insertAction(Action *action, bool *refused, bool programsOwn)
{
    Expansion expansion;
    expansion.programsOwn = programsOwn;
    const bool placed = insertExpanded(action, expansion);
    if (refused)
        *refused = expansion.topRefused;
    if (expansion.refused.count > 0)
        tellRefused(expansion.refused);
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
        ++mRefusedCount;
        Refusal &refused = expansion.refused;
        const bool written = !expansion.programsOwn;
        if (refused.count++ == 0 || (!refused.written && written)) {
            refused.name = action->getName();
            refused.place = ActionManager::placeOf(action);
            refused.origin = action->getOrigin();
            refused.written = written;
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
