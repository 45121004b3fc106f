#include "model/behavior/other/OtherRules.h"

#include "model/behavior/other/EnergyTraitRules.h"

namespace ZylModel {

void registerOtherBehaviorRules()
{
    registerEnergyTraitRules();
}

} // namespace ZylModel
