#pragma once
// What the action system needs of the application object. The application
// object installs itself with ActionManager::setHost(); without a host the
// action system behaves as when no application object exists.

#include "jovTools/text/jovString.h"

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class Action;

class ActionHost
{
public:
    virtual ~ActionHost() = default;

    // The model registered under the id; the default model for the empty id;
    // null when the registry does not hold it.
    virtual ZylModel::VisibleModel *getModel(const jovTools::jovString &id) = 0;
    // Restarts the idle timer when it runs.
    virtual void resetTimeout() = 0;
    virtual void stopSimulation(ZylModel::VisibleModel *model) = 0;
    virtual bool inDevMode() const = 0;
    virtual jovTools::jovString getBaseDir() const = 0;
    virtual jovTools::jovString getSaveDir() const = 0;
    virtual jovTools::jovString getTempDir() const = 0;
    // Records an executed action for instrumentation.
    virtual void recordAction(Action *action) = 0;
    // An action now waits in a queue: whatever flushes the queues must run.
    virtual void actionsWaiting() {}
    // True while a lab loads: the manager then holds every action for a later tick.
    virtual bool isLabLoading() const { return false; }
};

} // namespace vornik
