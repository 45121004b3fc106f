#pragma once
// Connects lab loading and scenes to the application object: installs the
// lab host that forwards to VornikApp::app, and the application services
// through which the application object loads a lab, enters a scene and asks
// whether the start module has loaded, and the lab services that show the
// application object's stand-in main window under the lab's title, and the
// lab part that clears the previous lab's output logs and makes the new
// lab's ("table formatters"). The program's entry calls it once, before the
// application object is built.

namespace vornik {

void installLabLoading();

} // namespace vornik
