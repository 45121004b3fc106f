#pragma once
// The salmon life-cycle rules: density-dependent survival, growth,
// migration conditionals, survival filters, spawner death and return to the
// river, the base-plus-trait getter, and the river site rules (climate,
// trait schedules, density, egg development, spawning Ne). Each group adds
// its kinds by exact name to the engine's factory tables.

namespace ZylModel {

// Called once from registerEngine().
void registerSalmonLifeCycleRules();

// The groups, in the order registerSalmonLifeCycleRules() calls them.
void registerSalmonDensitySurvival();
void registerSalmonGrowthRules();
void registerSalmonConditionals();
void registerSalmonSurvivalFilters();
void registerSalmonSpawnerRules();
void registerSalmonClimateRules();
void registerSalmonRiverSiteRules();

} // namespace ZylModel
