#pragma once
// Puts the landscape into the program, once at start-up:
//  - the interface loader makes a vornik::Landscape of each "Landscape"
//    element;
//  - the lab parts "landscape selection" (no landscape is the selected one),
//    "transplant default" (the lab's "AllowTransplantLastIndiv") and "draw
//    scales" (the lab's default "DrawScales" of every root);
//  - the model commands find landscapes by view id and clear the selection of
//    every landscape (ModelCommandViews), and the computed data holders read
//    a landscape's selection and the clicked individual of the last pressed
//    landscape (DataHolderFunctionServices). Whatever else those two seams
//    answer is left to what was installed before.

namespace vornik {

void installLandscapeView();
// Takes the seams back to what they were before installLandscapeView (tests).
void uninstallLandscapeView();

} // namespace vornik
