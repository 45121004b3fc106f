#include "model/siterule/SiteRuleKinds.h"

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
}

} // namespace ZylModel
