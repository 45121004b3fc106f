#include "model/siterule/SiteRuleKinds.h"

namespace ZylModel {

void registerSiteRules()
{
    registerTraitValueSiteRules();
    registerSuccessionSiteRule();
    registerDisturbanceSiteRules();
    registerTraitFromFileSiteRule();
    registerEnergyBalanceSiteRules();
}

} // namespace ZylModel
