/*
 * Keeps actions and their models in two parallel lists and performs them in order on doActions().
 * Only addAction fills the lists, always both together, so one index fits both.
 */
#include "action/SlotActionLauncher.h"

#include "action/ActionManager.h"

namespace vornik {

SlotActionLauncher::SlotActionLauncher(QObject *parent, bool deleteAfterUse)
    : QObject(parent), mDeleteAfterUse(deleteAfterUse)
{
}

SlotActionLauncher::~SlotActionLauncher()
{
    disconnect();
}

void SlotActionLauncher::addAction(const KeptAction &action, ZylModel::VisibleModel *model)
{
    if (action.text().IsEmpty())
        return;
    mActions.push_back(action);
    mModels.push_back(model);
}

void SlotActionLauncher::doActions()
{
    // Copied: an action may add to this launcher while the list runs.
    const std::vector<KeptAction> actions = mActions;
    const std::vector<ZylModel::VisibleModel *> models = mModels;
    for (size_t i = 0; i < actions.size(); ++i)
        ActionManager::PerformKept(actions[i], models[i]);
    Q_EMIT actionsLaunched();
    // With a parent and mDeleteAfterUse false the launcher stays, and the next signal performs the
    // list again.
    if (!parent() || mDeleteAfterUse) {
        QObject::disconnect(nullptr, nullptr, this, nullptr);
        // Deferred, because this slot is still running.
        deleteLater();
    }
}

} // namespace vornik
