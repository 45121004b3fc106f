#pragma once
// Connects the lab's bound controls to the window shell, once at start-up
// (from installLabWindow):
//  - the interface loader makes sliders ("ActionSlider", "Slider"), choice
//    buttons ("ActionChoiceButton", "ChoiceButton", "TextChoiceButton",
//    "ActionImageChoiceButton", "ImageChoiceButton"), text fields
//    ("ActionTextEdit", "TextEdit", "ParameterTextEdit") and the timestep and
//    status-message labels ("ZylWidget");
//  - the lab-load part "menus" rebuilds the main window's menus: the lab's
//    custom menus, else the default ones;
//  - the model commands find trait text edits by ViewId (the other questions
//    of ModelCommandViews go on to whatever was installed before).

namespace vornik {

void registerControlViews();
void installLabControls();

} // namespace vornik
