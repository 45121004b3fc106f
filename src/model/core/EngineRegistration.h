#pragma once
// The engine's one start-up entry point. It fills every factory table of the
// engine by explicit calls (each family adds its own register function to the
// list in EngineRegistration.cpp) and installs the engine's hooks in the
// utility library. Call it once at start-up, before any model is made; later
// calls do nothing.

namespace ZylModel {

void registerEngine();

// Whether registerEngine() has run.
bool engineRegistered();

} // namespace ZylModel
