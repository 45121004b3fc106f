#pragma once
// The salmon life-cycle pack's share of the engine: the salmon parameter set
// of a species ("SalmonTraitParameters"), "Salmon Immigration", "Salmon
// Reproduction", "Calc Realized Trait Vals", "Migrate At Time" and "Change
// Stage At Time", registered into the generic tables at start-up.

namespace ZylModel {

// Called once from registerEngine().
void registerSalmonPack();

} // namespace ZylModel
