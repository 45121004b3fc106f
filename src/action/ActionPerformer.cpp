#include "action/ActionPerformer.h"

#include "action/Action.h"

namespace vornik {

ActionPerformer::~ActionPerformer() = default;

int ActionPerformer::performAction(Action *action)
{
    if (!action)
        return 1;
    auto it = mHandlers.find(action->getArgumentValue("action", true));
    if (it == mHandlers.end() || !it->second)
        return 1;
    return it->second(action);
}

ZylModel::VisibleModel *ActionPerformer::getModelForAction(Action *, ZylModel::VisibleModel *)
{
    return nullptr;
}

void ActionPerformer::registerHandler(const jovTools::jovString &name, Handler handler)
{
    mHandlers[name] = std::move(handler);
}

bool ActionPerformer::hasHandler(const jovTools::jovString &name) const
{
    return mHandlers.count(name) > 0;
}

} // namespace vornik
