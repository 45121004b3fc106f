#pragma once
// The lab window's commands for views and windows: moving, sizing, raising,
// showing, hiding, closing and deleting them; windows at the centre; drawers;
// the overlap report for lab authors; background colours and images, text
// labels, smart-image frames and timers, the mouse mode, the pen colour, and
// copying and printing views. Registered once from installLabControls.

namespace vornik {

void registerViewCommands();

} // namespace vornik
