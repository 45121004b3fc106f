#include "action/Commands.h"

#include <map>

namespace vornik {

namespace {

std::map<jovTools::jovString, Command> &commandTable()
{
    static std::map<jovTools::jovString, Command> table;
    return table;
}

} // namespace

void Commands::add(std::initializer_list<Command> commands)
{
    for (const Command &command : commands) {
        if (!command.name)
            continue;
        Command &row = commandTable()[jovTools::jovString(command.name)];
        // A part the new row leaves empty keeps what an earlier row gave: the
        // handler and the model choice of a name may come from different code.
        Command merged = command;
        if (!merged.handler)
            merged.handler = row.handler;
        if (!merged.modelChoice)
            merged.modelChoice = row.modelChoice;
        row = merged;
    }
}

void Commands::remove(const jovTools::jovString &name)
{
    commandTable().erase(name);
}

const Command *Commands::find(const jovTools::jovString &name)
{
    auto &table = commandTable();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace vornik
