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

void SlotActionLauncher::addAction(const jovTools::jovString &text, ZylModel::VisibleModel *model)
{
    if (text.IsEmpty())
        return;
    mActions.push_back(text);
    mModels.push_back(model);
}

void SlotActionLauncher::doActions()
{
    // Copied: an action may add to this launcher while the list runs.
    const std::vector<jovTools::jovString> actions = mActions;
    const std::vector<ZylModel::VisibleModel *> models = mModels;
    for (size_t i = 0; i < actions.size(); ++i)
        ActionManager::PerformAction(actions[i], models[i], false);
    Q_EMIT actionsLaunched();
    if (!parent() || mDeleteAfterUse) {
        QObject::disconnect(nullptr, nullptr, this, nullptr);
        deleteLater();
    }
}

} // namespace vornik
