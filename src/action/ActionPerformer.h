#pragma once
// A performer carries out the actions of the names it is registered for.
// Each performer keeps a table of handlers by action name; the code that
// implements a command installs its handler with registerHandler().

#include "jovTools/text/jovString.h"

#include <functional>
#include <map>
#include <vector>

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class Action;

class ActionPerformer
{
public:
    using Handler = std::function<int(Action *)>;

    virtual ~ActionPerformer();

    // 0 when the action was carried out; non-zero otherwise, also for a name
    // this performer does not handle.
    virtual int performAction(Action *action);
    // The model the action is for, given the caller's model; null when the
    // performer has no choice to make.
    virtual ZylModel::VisibleModel *getModelForAction(Action *action, ZylModel::VisibleModel *callerModel);

    // The action names this performer is registered for, in table order.
    virtual const std::vector<const char *> &getActionNames() const = 0;

    void registerHandler(const jovTools::jovString &name, Handler handler);
    bool hasHandler(const jovTools::jovString &name) const;

private:
    std::map<jovTools::jovString, Handler> mHandlers;
};

} // namespace vornik
