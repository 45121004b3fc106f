#pragma once
// The lab window's commands for tab views, notes and info views: activating,
// adding and removing pages, saving the pages to ".jovnote" files and loading
// them back, sticky notes and pop-up info views. Registered once from
// installLabControls.

#include "jovTools/text/jovString.h"

#include <functional>

namespace vornik {

void registerTabCommands();

// The per-user save folder the note folders lie in; the application's save
// folder unless replaced (tests give a folder of their own).
std::function<jovTools::jovString()> &tabSaveFolder();

} // namespace vornik
