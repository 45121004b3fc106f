#pragma once
// A performer carries out the actions of the names it is registered for. The
// code that implements a command registers its row (handler and model choice)
// in Commands; a handler given to one performer with registerHandler() takes
// precedence there.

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
    // without a handler.
    virtual int performAction(Action *action);
    // The model the action is for, given the caller's model: the command's
    // model choice; null when it makes none.
    virtual ZylModel::VisibleModel *getModelForAction(Action *action, ZylModel::VisibleModel *callerModel);

    // The action names this performer is registered for, in table order.
    virtual const std::vector<const char *> &getActionNames() const = 0;

    void registerHandler(const jovTools::jovString &name, Handler handler);
    // Whether a name of this performer has a handler here or in Commands.
    bool hasHandler(const jovTools::jovString &name) const;

private:
    std::map<jovTools::jovString, Handler> mHandlers;
};

} // namespace vornik
