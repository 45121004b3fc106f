#pragma once
// The "other" behaviour rules: those that neither move, feed, kill nor
// reproduce an individual in the usual way (energy costs and boosts, trait
// changes, limits and derivations, site traits). Their kinds are made by
// exact, case-sensitive name from BehaviorRule::factory().

namespace ZylModel {

// Adds every kind of this folder to BehaviorRule::factory(); called from
// registerBehaviorRules(). Calling it again changes nothing.
void registerOtherBehaviorRules();

} // namespace ZylModel
