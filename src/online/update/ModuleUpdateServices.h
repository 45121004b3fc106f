#pragma once
// Plugs the module updater into the application object: the update
// manifest, locating modules and bringing a module up to date.

namespace vornik {

void installModuleUpdater();

} // namespace vornik
