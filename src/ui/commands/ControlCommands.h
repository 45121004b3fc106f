#pragma once
// The lab window's commands for its controls: buttons, toggles, simulated
// clicks, enabling controls, choice controls, sliders, text edits, shelves,
// menu items, actions typed by the user and named messages to views.
// Registered once from installLabControls.

namespace vornik {

void registerControlCommands();

} // namespace vornik
