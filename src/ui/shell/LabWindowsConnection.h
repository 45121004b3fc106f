#pragma once
// Connects the lab's windows and containers to the lab window, once at
// start-up:
//  - the interface loader makes "Shelf", "ScrollableShelf" (a scroll area
//    "<ViewId>-scrollparent" holding the shelf "<ViewId>"), "Drawer",
//    "FloatingWindow" (always with the main window as parent) and
//    "ImageView";
//  - views make a StatConfiguredSmartImage for each such element of theirs,
//    and "Enlarged View" opens the view in a loupe;
//  - each lab load closes the floating windows of the lab before
//    ("floating windows");
//  - a scene change shows a blink window over the main window.

namespace vornik {

// Registers the interface loader's rows for the windows and containers.
void registerContainerViews();

void installLabWindows();

} // namespace vornik
