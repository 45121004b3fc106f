#pragma once
// The behaviour rule kinds of this folder: death, movement and eating rules.

namespace ZylModel {

// Adds every kind to BehaviorRule::factory() (and the information getters
// they use to InfoGetter::factory()); called from registerBehaviorRules().
void registerBehaviorKinds();

} // namespace ZylModel
