#pragma once
// The application actions that need nothing above the action system: data
// holders, properties, settings and values; loops and events; data packets and
// output logs; files, modules and processes. Registered as command rows by
// registerActionCommands().

#include "jovTools/text/jovString.h"

#include <vector>

namespace vornik {

class Action;

void registerApplicationActions();

namespace appactions {

// The folders an action from a page may write into or delete from: the
// per-user save folder and the lab module folders (the program's own, the
// downloaded ones and the temporary ones).
std::vector<jovTools::jovString> pageWritableFolders();
// The lab module folders of those (all but the save folder).
std::vector<jovTools::jovString> moduleFolders();
// Whether the path lies strictly inside one of the folders once links and
// "." and ".." steps are resolved (a path that does not exist yet is judged by
// its deepest existing folder).
bool pathInsideFolders(const jovTools::jovString &path, const std::vector<jovTools::jovString> &folders);
// True when the action may touch the path: always, unless it came from a page
// and the path lies outside the page-writable folders; a refusal is logged.
bool pageMayWrite(Action *action, const jovTools::jovString &path);
// True when the action may read the file (with `wholeTree`, everything below
// the path, as a packed folder is read): always, unless it came from a page
// and a private file would be read; a refusal is logged. A single file is
// only looked at, never a folder's tree.
bool pageMayRead(Action *action, const jovTools::jovString &path, bool wholeTree = false);
void logPrivateReadRefusal(Action *action, const jovTools::jovString &path);
// Writes a refusal to standard error and to the action log.
void logRefusal(Action *action, const jovTools::jovString &reason);

// The text with the characters that escape words stand for turned back into
// those words, so that the text can be spliced into an action string without
// becoming extra arguments.
jovTools::jovString encodeEscapeWords(const jovTools::jovString &text);

// The values of a "loop": the parts of the list, or the range from min to max.
// A range whose step is zero or less gives no values.
std::vector<jovTools::jovString> loopValues(Action *action);

} // namespace appactions

} // namespace vornik
