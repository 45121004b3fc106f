#pragma once
// The commands of the model performer: population events and region fills,
// parameters and model values, model and run files, and the structure edits
// of rules, traits, sites, species and environments; with them the run
// control of "runsimulation". Registered once at start-up, with the folder
// that trait exports of population rules write into (the user's save folder,
// only where pages write files).

namespace vornik {

void registerModelCommands();

} // namespace vornik
