/*
 * Keeps the page restrictions in one table and looks action names up in it. The lookup answers
 * only from rows that refuse outright: a row with refused false gives null, just like a name
 * without a row, so a null result does not mean that paths need no check.
 */
#include "action/PageActionRules.h"

namespace vornik {

const std::vector<PageActionRule> &pageActionRules()
{
    static const std::vector<PageActionRule> rules = {
        {"runprocess", true, "a page may not start processes"},
        {"opencalculator", true, "a page may not start programs"},
        {"deletemodule", true, "a page may not delete modules"},
        {"copydir", true, "a page may not copy folder trees"},
        {"deletefile", false, "a page may delete files only inside the save folder"},
        {"createdir", false, "a page may make folders only inside the save folder"},
        {"textfile", false, "a page may write files only inside the save folder"},
        {"savemodelxml", false, "a page may write model files only inside the save folder"},
        {"savesimfile", false, "a page may write run files only inside the save folder"},
        {"copyview", false, "a page may write a view's picture only inside the save folder"},
        {"zip", false, "a page may write archives and unpack them only inside the save folder"},
        {"copyfile", false, "a page may copy one file it names, and only into the save folder"},
        {"decompressinstrumentationdata", false, "a page may write plain copies only inside the save folder"},
    };
    return rules;
}

const char *pageRefusalReason(const jovTools::jovString &action)
{
    // Only the action's name is lowered, so the table's names must be lower-case to match:
    // "RunProcess" finds "runprocess" and is refused, while "CopyFile" meets a row with refused
    // false and gives null.
    const jovTools::jovString name = action.ToLower();
    for (const PageActionRule &rule : pageActionRules()) {
        if (rule.refused && name == rule.action)
            return rule.reason;
    }
    return nullptr;
}

} // namespace vornik
