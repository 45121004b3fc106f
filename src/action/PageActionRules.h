#pragma once
// What an action from a page (ActionOrigin::Page: links and the page bridge)
// may not do, in one table, consulted by the action manager for every
// page-origin action before its performer runs:
// - actions a page may never perform (starting processes, deleting modules);
// - files a page may write or delete only inside the save folder, never in a
//   lab module folder nor one of the program's secret files: the file actions
//   check their paths themselves (appactions::pageMayWrite), listed here so
//   the table is complete.
// Apart from the table, a page reads files only where pages read them (the
// running lab's module folders, the shared labs folder, the save folder) and
// never one of the program's secret files: "textfile", "xmlvalue", "xslt",
// "zip", "copyfile", "senddata", "decompressinstrumentationdata" and the
// model and run loads check what they read (appactions::pageMayReadFile) and
// read it as pages read files (appactions::PageReads).

#include "jovTools/text/jovString.h"

#include <vector>

namespace vornik {

struct PageActionRule
{
    const char *action;  // the action name, lower-case
    bool refused;        // true: never from a page; false: its paths are checked
    const char *reason;  // the refusal's log text
};

const std::vector<PageActionRule> &pageActionRules();
// The reason an action of this name is refused to pages; null when pages
// may perform it (path checks aside).
const char *pageRefusalReason(const jovTools::jovString &action);

} // namespace vornik
