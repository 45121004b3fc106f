#pragma once
// The commands of the data layer: updating and redrawing the do-steppers.
// The program registers them at start-up.

namespace vornik {

void registerDataCommands();

} // namespace vornik
