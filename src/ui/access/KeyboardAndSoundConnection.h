#pragma once
// Connects the keyboard and ear aids to the runtime, once at start-up:
//  - the application's key filter is the lab's KeystrokeHandler;
//  - lab loading empties the audible-graph registry ("audio graphs"),
//    replaces the key bindings by the new lab's ("keystrokes") and updates
//    the Audible menu after the views are built ("audible menu");
//  - the interface loader makes "AudioGraph" and "NavigationMenuWindow"
//    (the latter always under the main window);
//  - the main window adds the Audible menu to its default menus and makes
//    its magnifier (Loupe) on first use;
//  - the actions "speaktext", "speakviewtext", "pausespeaking",
//    "playsound", "videoplayback", "toggleloupe" and
//    "selectactiveaudiograph".

namespace vornik {

void installKeyboardAndSound();
// Undoes the registrations (tests).
void uninstallKeyboardAndSound();

} // namespace vornik
