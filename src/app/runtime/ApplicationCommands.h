#pragma once
// The commands the application object carries out: quitting, loading an
// experiment, moving between scenes and the status bar message. The program
// registers them at start-up.

namespace vornik {

void registerApplicationCommands();

} // namespace vornik
