#pragma once
// Connects the lab window to the runtime, once at start-up:
//  - the application's main window is the lab's MainFrame;
//  - panels (and buttons) build their children through the interface loader
//    with the lab's drawing tool;
//  - the interface loader knows the views built here: "InterfacePanel",
//    "Button" and "ActionButton", "FixedAspectView" and "TabView", and the
//    bound controls (installLabControls: sliders, choice buttons, text
//    fields, "ZylWidget" labels, the lab part "menus");
//  - lab loading hides the window ("main window hidden"), titles it and sets
//    its status bar ("window title"), empties the ViewId registry and enters
//    the window again as "MainWindow" ("view registry"), builds the lab's
//    views ("views") and shows the window ("main window shown");
//  - at quit, before the drawing tool goes, the window's views let go of it.

namespace vornik {

// Registers the interface loader's rows for the views of the window shell.
void registerInterfaceViews();

void installLabWindow();

} // namespace vornik
