#pragma once
// The rules of animal groups: bird movement and flocks, firefly and fish
// scattering, neighbour-state matching and synchronised blinking.

namespace ZylModel {

// Adds "Bird Movement", "Bird Flock", "Firefly Scatter", "Fish Scatter",
// "QiX Flock", "Match Neighbor State" and "Blink With Neighbors" to
// BehaviorRule::factory(); called once from registerEngine().
void registerCollectivePack();

} // namespace ZylModel
