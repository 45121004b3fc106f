#pragma once
// The commands of the model performer: population events and region fills,
// parameters and model values, model and run files, and the structure edits
// of rules, traits, sites, species and environments; with them the run
// control of "runsimulation". Registered once at start-up.

namespace vornik {

void registerModelCommands();

} // namespace vornik
