#pragma once
// Reading the arguments of the lab window's actions, shared by the command
// files: a value by key (evaluated), the first non-empty of several keys, and
// the yes/no forms the actions accept.

#include "action/Action.h"
#include "jovTools/text/jovString.h"

#include <initializer_list>

namespace vornik {
namespace commandarguments {

inline jovTools::jovString arg(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

// The first non-empty of the keys.
inline jovTools::jovString firstArg(Action *action, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const jovTools::jovString value = arg(action, key);
        if (!value.IsEmpty())
            return value;
    }
    return jovTools::jovString();
}

// True when the first letter, lower-cased, is "t"; the default when empty.
inline bool trueArg(Action *action, const char *key, bool whenEmpty)
{
    const jovTools::jovString value = arg(action, key);
    return value.IsEmpty() ? whenEmpty : value.ToLower().StartsWith("t");
}

// Not false: true unless the first letter, lower-cased, is "f"; the default when empty.
inline bool notFalseArg(Action *action, const char *key, bool whenEmpty)
{
    const jovTools::jovString value = arg(action, key);
    return value.IsEmpty() ? whenEmpty : !value.ToLower().StartsWith("f");
}

} // namespace commandarguments
} // namespace vornik
