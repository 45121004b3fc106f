#pragma once
// Start-up registration of the concrete site rules into SiteRule::kinds().
// registerSiteRules() is called once from registerEngine(); each group of
// rules adds its own rows.

namespace ZylModel {

void registerSiteRules();

// The groups, in table order.
void registerTraitValueSiteRules();
void registerSuccessionSiteRule();
void registerDisturbanceSiteRules();
void registerTraitFromFileSiteRule();
void registerEnergyBalanceSiteRules();
void registerPopulationGameSiteRules();

} // namespace ZylModel
