#pragma once
// Installs the access menus into the program: the maker of the controller
// (the access-menu panel over the main window), the lab-load parts "access
// menus" (the lab's "AccessMenuItem" elements, registered by their text) and
// "access menu controller" (made at the end of every load), the release of
// the named menus at quit, the "Main Menu" mirror of the lab's menus, the
// spoken alert of accessible mode, and the action "accessmenu". Called once
// from main.

#include "jovTools/text/jovString.h"

namespace vornik {

void installAccessMenus();
// The action "accessmenu" alone ("menu", "selecteditem", "menudef",
// "dirpath", "dirsonly"): opens a folder menu, a menu from its definition,
// or a named menu. Result 0.
void registerAccessMenuCommands();
// Accessible mode's spoken alert: closes the open menu, then a spoken
// message with the one entry "OK". Without a controller it prints.
void accessibleAlert(const jovTools::jovString &message);

} // namespace vornik
