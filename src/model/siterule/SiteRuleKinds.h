#pragma once
// Start-up registration of the concrete site and environment rules.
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
// Environment rule kinds, into EnvironmentRule::kinds().
void registerGridPatchEnvRules();
// Model rule kinds that move individuals between sites, into ModelRule::kinds().
void registerTransferModelRules();
void registerHIVTransmissionRules();
void registerTreeBuilderRule();
// Channel and moving-wall environment rule kinds, into EnvironmentRule::kinds().
void registerChannelEnvRules();
void registerMovingObjectEnvRule();

} // namespace ZylModel
