#pragma once
// What the action system needs of the application object. The application
// object installs itself with ActionManager::setHost(); without a host the
// action system behaves as when no application object exists.

#include "jovTools/text/jovString.h"

#include <vector>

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
    // The module folders of the running lab as the program itself knows
    // them (never from a value a page can set): the current lab's folder,
    // every module loaded since the start and the shared assets the pages
    // use. None by default.
    virtual std::vector<jovTools::jovString> getRunningModuleFolders() const { return {}; }
    // Records an executed action for instrumentation.
    virtual void recordAction(Action *action) = 0;
    // An action now waits in a queue: whatever flushes the queues must run.
    virtual void actionsWaiting() {}
    // True while a lab loads: the manager then holds every action for a later tick.
    virtual bool isLabLoading() const { return false; }
};

} // namespace vornik
