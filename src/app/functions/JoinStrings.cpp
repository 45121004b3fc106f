/*
 * Joins the pieces of a semicolon-separated text, so "a;b;c" gives "abc"; a missing or empty
 * argument gives empty text.
 */
#include "app/functions/JoinStrings.h"

#include "jovTools/text/jovStringParser.h"

namespace vornik {

using jovTools::jovString;

jovString JoinStrings::evaluate(ArgMap &args)
{
    const jovString strings = getArgValue("strings", args);
    if (strings.IsEmpty())
        return jovString();
    jovString joined;
    for (const jovString &piece : jovTools::jovStringParser(strings, ';').toStringVector())
        joined += piece;
    return joined;
}

} // namespace vornik
