/*
 * Dispatches an action by its "action" argument: handlers registered on this performer are looked
 * up first, then the shared Commands table, which alone supplies the model choice.
 */
#include "action/ActionPerformer.h"

#include "action/Action.h"
#include "action/Commands.h"

#include <cstring>

namespace vornik {

ActionPerformer::~ActionPerformer() = default;

int ActionPerformer::performAction(Action *action)
{
    if (!action)
        return 1;
    const jovTools::jovString name = action->getArgumentValue("action", true);
    auto it = mHandlers.find(name);
    // An entry here hides the Commands row even when its handler is empty: the action then fails
    // with 1 instead of falling back.
    if (it != mHandlers.end())
        return it->second ? it->second(action) : 1;
    const Command *command = Commands::find(name);
    if (!command || !command->handler)
        return 1;
    return command->handler(action);
}

ZylModel::VisibleModel *ActionPerformer::getModelForAction(Action *action, ZylModel::VisibleModel *callerModel)
{
    if (!action)
        return nullptr;
    const Command *command = Commands::find(action->getArgumentValue("action", true));
    if (!command || !command->modelChoice)
        return nullptr;
    return command->modelChoice(action, callerModel);
}

// Registering a name again replaces its earlier handler.
void ActionPerformer::registerHandler(const jovTools::jovString &name, Handler handler)
{
    mHandlers[name] = std::move(handler);
}

bool ActionPerformer::hasHandler(const jovTools::jovString &name) const
{
    if (mHandlers.count(name) > 0)
        return true;
    const Command *command = Commands::find(name);
    if (!command || !command->handler)
        return false;
    // A Commands row counts only if this performer lists the name; performAction runs the row
    // without that check.
    for (const char *own : getActionNames()) {
        if (name == own)
            return true;
    }
    return false;
}

} // namespace vornik
