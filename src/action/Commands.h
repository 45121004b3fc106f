#pragma once
// The code that carries out each action name. Every command is registered
// once, by the code that implements it, as a row of name, handler and model
// choice; the action manager keeps the table of names and performers and
// asks a performer, which finds the row here. A performer may still hold a
// handler of its own for a name, which then takes precedence.

#include "jovTools/text/jovString.h"

#include <functional>
#include <initializer_list>
#include <utility>

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class Action;

struct Command
{
    // 0 when the action was carried out, non-zero otherwise.
    using Handler = std::function<int(Action *)>;
    // The model the action is for, given the caller's model; null for none.
    using ModelChoice = std::function<ZylModel::VisibleModel *(Action *, ZylModel::VisibleModel *callerModel)>;

    Command() = default;
    Command(const char *name, Handler handler = Handler(), ModelChoice modelChoice = ModelChoice())
        : name(name), handler(std::move(handler)), modelChoice(std::move(modelChoice))
    {
    }

    const char *name = nullptr;
    // Empty: the command is not carried out yet (the action is not performed).
    Handler handler;
    // Empty: the command makes no model choice.
    ModelChoice modelChoice;
};

class Commands
{
public:
    // Registers the rows; a row replaces an earlier one of the same name,
    // except for a handler or model choice it leaves empty, which is kept.
    static void add(std::initializer_list<Command> commands);
    static void remove(const jovTools::jovString &name);
    // The row of the name, null when none is registered.
    static const Command *find(const jovTools::jovString &name);
};

// The action system's own commands: broadcasts, combo actions, scripts,
// output logs. The action manager registers them when it is built.
void registerActionCommands();

} // namespace vornik
