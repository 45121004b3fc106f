/*
 * Reads an environment variable for a text, but only one whose name is in a process-wide set that
 * the program extends through allowVariable().
 */
#include "app/functions/EnvVarValue.h"

#include <QByteArray>

#include <set>

namespace vornik {

using jovTools::jovString;

namespace {

std::set<jovString> &allowedVariables()
{
    static std::set<jovString> names{"QTWEBENGINE_REMOTE_DEBUGGING"};
    return names;
}

} // namespace

void EnvVarValue::allowVariable(const jovString &name)
{
    if (!name.IsEmpty())
        allowedVariables().insert(name);
}

bool EnvVarValue::isVariableAllowed(const jovString &name)
{
    return allowedVariables().count(name) > 0;
}

jovString EnvVarValue::evaluate(ArgMap &args)
{
    const jovString name = getArgValue("var", args);
    // A refused name and an unset variable look alike to the caller: both give empty text.
    if (name.IsEmpty() || !isVariableAllowed(name))
        return jovString();
    return jovString(qgetenv(name.toCString()));
}

} // namespace vornik
