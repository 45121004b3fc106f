#pragma once
// Shared reading and reporting of the model commands: arguments by key with
// evaluation, numbers in the C locale (not a number reads as 0), the model the
// action names, the events the commands send and their failure events.

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "jovTools/text/jovString.h"

#include <limits>
#include <map>
#include <vector>

namespace jovTools {
class Broadcaster;
}
namespace ZylModel {
class ConstructableModel;
class VisibleModel;
} // namespace ZylModel

namespace vornik {
namespace modelcommands {

using jovTools::jovString;

inline jovString arg(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

// The whole number of the text, the fraction cut off; 0 when it is none.
inline int toInt(const jovString &text)
{
    const long value = text.ToLong(nullptr);
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

inline float toFloat(const jovString &text)
{
    return float(text.ToDouble(nullptr));
}

// An insertion index: -1 (append) when not given.
inline int indexOrAppend(const jovString &text)
{
    return text.IsEmpty() ? -1 : toInt(text);
}

// Yes for a first letter T, t, Y or y.
inline bool yes(const jovString &text)
{
    return text.ToBool(nullptr);
}

// Yes only for a first letter t in any case.
inline bool startsWithT(const jovString &text)
{
    const char c = text.GetChar(0);
    return c == 't' || c == 'T';
}

inline ZylModel::VisibleModel *modelFor(Action *action)
{
    ActionHost *host = ActionManager::host();
    return host ? host->getModel(arg(action, "model")) : nullptr;
}

// The model as its editing interface; null for a model that has none.
ZylModel::ConstructableModel *editable(ZylModel::VisibleModel *model);

// The source of the commands' events: registered listeners and subscribers.
jovTools::Broadcaster &broadcaster();
// Sends "name" with the arguments to the action's model (its "model" text).
void send(Action *action, const jovString &name, const std::map<jovString, jovString> &args = {});
// Sends "kind" to every model with the argument "message": the message,
// lower-cased as an argument of the event's name would be.
void sendFailure(const char *kind, const jovString &message);
// Brings the views of the model up to date at once.
void updateDoSteppers(ZylModel::VisibleModel *model);

// Registration of each group of commands.
void registerPopulationCommands();
void registerValueCommands();
void registerFileCommands();
void registerStructureCommands();
void registerRunCommands();

} // namespace modelcommands
} // namespace vornik
