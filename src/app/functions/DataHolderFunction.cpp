#include "app/functions/DataHolderFunction.h"

namespace vornik {

using jovTools::jovString;

jovString DataHolderFunction::getArgValue(const jovString &name, const ArgMap &args)
{
    jovString key = name.ToLower();
    key.TrimSurroundingWhitespace();
    auto it = args.find(key);
    if (it == args.end())
        return jovString();
    jovString value = it->second;
    value.TrimSurroundingWhitespace();
    return value;
}

int DataHolderFunction::getIntArg(const jovString &name, const ArgMap &args, int defaultValue)
{
    const jovString text = getArgValue(name, args);
    if (text.IsEmpty())
        return defaultValue;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace vornik
