#pragma once
// The course performer's actions on the course user's local data:
//
//   "restlogs"            collects, deciphers or clears REST logs: of a chosen
//                         logs folder, or the primary student's
//   "deletelocaluserdata" deletes the stored credentials ("*.cred") and the
//                         per-user data folders (named by a user id) of the
//                         save folder, after an optional question
//   "cancelrestcalls"     cancels the primary student's running REST calls, of
//                         every page or of one HTML view's page (not routed by
//                         the action manager; the course performer answers it
//                         when handed the action directly)
//
// Registered as command rows from main.

#include "jovTools/text/jovString.h"

#include <functional>

namespace vornik {

class CoursePage;

void registerCourseCommands();

// The live page of the HTML view with the id, null when there is none. Filled
// by the HTML panes; empty: no view has a page.
std::function<CoursePage *(const jovTools::jovString &viewId)> &coursePageOfView();

} // namespace vornik
