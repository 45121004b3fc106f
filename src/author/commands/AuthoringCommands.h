#pragma once
// The course performer's chapter steps, each an action of its own:
//
//   "splitcontent"         splits one instruction source into pages
//   "copyfile", "copydir"  copy a file into a folder, or a folder tree
//   "mergetagfilenamemaps" merges the tag-to-file maps listed in a data holder
//   "buildscenelist"       builds a module's scene list
//   "preparechapter"       opens the chapter preparation dialog
//   "editquestions"        opens the question editor on the current lab
//
// The tool log of a step goes whole into the data holder named by "outputdh".
// Actions from pages write only where pages write files (inside the save
// folder, never in a lab module folder) and copy one file they name (never
// one of the program's secret files), no folder tree. Registered as command
// rows from main.

#include "jovTools/text/jovString.h"

namespace vornik {

void registerAuthoringCommands();

// Opens the program's one question editor on the chapter of the lab folder.
void openQuestionEditor(const jovTools::jovString &labFolder);

} // namespace vornik
