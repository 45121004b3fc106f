#include "model/behavior/BehaviorRegistration.h"

#include "model/behavior/ConsumptionRules.h"
#include "model/behavior/DeathRules.h"
#include "model/behavior/DirectedMovementRules.h"
#include "model/behavior/FeedingRules.h"
#include "model/behavior/HomeAndVelocityRules.h"
#include "model/behavior/MovementRules.h"
#include "model/behavior/TraitDeathRules.h"
#include "model/rule/InfoGetter.h"

namespace ZylModel {

void registerBehaviorKinds()
{
    registerInfoGetters();
    registerMovementRules();
    registerDirectedMovementRules();
    registerHomeAndVelocityRules();
    registerDeathRules();
    registerTraitDeathRules();
    registerConsumptionRules();
    registerFeedingRules();
}

} // namespace ZylModel
