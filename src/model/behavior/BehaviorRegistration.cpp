#include "model/behavior/BehaviorRegistration.h"

#include "model/behavior/ConsumptionRules.h"
#include "model/behavior/DeathRules.h"
#include "model/behavior/MovementRules.h"
#include "model/behavior/TraitDeathRules.h"
#include "model/rule/InfoGetter.h"

namespace ZylModel {

void registerBehaviorKinds()
{
    registerInfoGetters();
    registerMovementRules();
    registerDeathRules();
    registerTraitDeathRules();
    registerConsumptionRules();
}

} // namespace ZylModel
