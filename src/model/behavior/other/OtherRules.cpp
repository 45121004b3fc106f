/*
 * Fills BehaviorRule::factory() with this folder's rule kinds by calling the registration function
 * of each rule group in turn. The groups' own functions do the adding, and no call here passes a
 * result to the next.
 */
#include "model/behavior/other/OtherRules.h"

#include "model/behavior/other/ClickSpeciesRules.h"
#include "model/behavior/other/DerivedTraitRules.h"
#include "model/behavior/other/DiseaseRules.h"
#include "model/behavior/other/EnergyTraitRules.h"
#include "model/behavior/other/NestFireRules.h"
#include "model/behavior/other/NutrientRules.h"
#include "model/behavior/other/ParasiteStageRules.h"
#include "model/behavior/other/TraitSetterRules.h"

namespace ZylModel {

void registerOtherBehaviorRules()
{
    registerEnergyTraitRules();
    registerDerivedTraitRules();
    registerNutrientRules();
    registerDiseaseRules();
    registerTraitSetterRules();
    registerNestFireRules();
    registerParasiteStageRules();
    registerClickSpeciesRules();
}

} // namespace ZylModel
