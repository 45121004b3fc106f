/*
 * Fills the rule tables by calling one registration function per group, so a kind can be made by
 * name afterwards.
 */
#include "model/siterule/SiteRuleKinds.h"

#include "model/immigration/ImmRuleParts.h"

namespace ZylModel {

void registerSiteRules()
{
    registerTraitValueSiteRules();
    registerSuccessionSiteRule();
    registerDisturbanceSiteRules();
    registerTraitFromFileSiteRule();
    registerEnergyBalanceSiteRules();
    registerPopulationGameSiteRules();
    registerGridPatchEnvRules();
    registerTransferModelRules();
    registerHIVTransmissionRules();
    registerTreeBuilderRule();
    registerChannelEnvRules();
    registerMovingObjectEnvRule();
    // Comes from the immigration header; SiteRuleKinds.h does not declare it.
    registerTraitSettingImmRules();
}

} // namespace ZylModel
