// The behaviour-rule and environment-rule function kinds that model files name.

#include "model/function/BehaviorRuleMF.h"
#include "model/function/EnvironmentRuleMF.h"
#include "model/function/ForagingRulesMF.h"
#include "model/function/GridObjectRulesMF.h"
#include "model/function/LifeRulesMF.h"
#include "model/function/MoveRulesMF.h"
#include "model/function/PatchRulesMF.h"
#include "model/function/PlacementRulesMF.h"
#include "model/function/TraitRulesMF.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

namespace {

// Factory that the behaviour table stores as a plain function pointer, one instance per rule
// class. Kind must derive from BehaviorRuleMF and be constructible from a model pointer alone. The
// caller receives a newly allocated rule, and nothing here deletes it.
template <class Kind>
BehaviorRuleMF *makeBehaviorKind(VisibleModel *model)
{
    return new Kind(model);
}

// Environment counterpart of makeBehaviorKind that also takes an XML element, so a rule can be
// made and configured in one call. The new rule is handed to the caller as a base pointer.
template <class Kind>
EnvironmentRuleMF *makeEnvironmentKind(jovTools::jovXMLElement *element, VisibleModel *model)
{
    auto *rule = new Kind(model);
    // Configuration comes after construction because the constructor sets the rule up first. With
    // a null element the rule is returned just as its constructor left it.
    if (element)
        rule->configureWithXML(element);
    return rule;
}

} // namespace

// Fills the table behind BehaviorRuleMF::kinds(). The table is taken by reference, so the entries
// stay after this function returns. A text here is a lookup key: changing one breaks models that
// use it. The trait rules also pass the same text to their base constructor, so the two places
// must change together.
void registerBehaviorRuleFunctions()
{
    BehaviorRuleMF::KindTable &table = BehaviorRuleMF::kinds();
    table.add("Probabilistic Death", &makeBehaviorKind<ProbabilisticDeathRuleMF>);
    table.add("Trait Threshold Death", &makeBehaviorKind<TraitThresholdDeathRuleMF>);
    table.add("Random Movement", &makeBehaviorKind<RandomMoveRuleMF>);
    table.add("Target Movement", &makeBehaviorKind<TargetMoveRuleMF>);
    table.add("Target Position Movement", &makeBehaviorKind<TargetPositionMoveRuleMF>);
    table.add("Path Movement", &makeBehaviorKind<PathMoveRuleMF>);
    table.add("Clone", &makeBehaviorKind<CloneRuleMF>);
    table.add("Reproduce Sexually", &makeBehaviorKind<SexRuleMF>);
    table.add("Eat Food", &makeBehaviorKind<EatFoodRuleMF>);
    table.add("Eat Food and Store Fat", &makeBehaviorKind<EatFoodStoreFatRuleMF>);
    table.add("Set Quantitative Trait To", &makeBehaviorKind<SetQuantTraitRuleMF>);
    table.add("Set Discrete Trait To", &makeBehaviorKind<SetDiscreteTraitRuleMF>);
    table.add("Set Neighbor Trait", &makeBehaviorKind<SetNeighborTraitRuleMF>);
    table.add("Cost of Living", &makeBehaviorKind<CostOfLivingRuleMF>);
    table.add("Average Net Harvest Per Trip", &makeBehaviorKind<AverageNetHarvestPerTripRuleMF>);
    table.add("Average Distance Per Trip", &makeBehaviorKind<AverageDistancePerTripRuleMF>);
    table.add("Choose Object By Distance", &makeBehaviorKind<ChooseObjectByDistanceRuleMF>);
    table.add("Choose Hiding Place", &makeBehaviorKind<ChooseHidingPlaceRuleMF>);
}

// Works like registerBehaviorRuleFunctions, but on the separate environment table, whose factories
// have a different signature. A new rule class needs its header included above and one line here.
void registerEnvironmentRuleFunctions()
{
    EnvironmentRuleMF::KindTable &table = EnvironmentRuleMF::kinds();
    table.add("Reset to Discrete Default Value", &makeEnvironmentKind<ResetToDiscreteDefaultEnvRuleMF>);
    table.add("Clear Objects", &makeEnvironmentKind<ClearObjectsEnvRuleMF>);
    table.add("Set Initial from Current", &makeEnvironmentKind<SetInitialFromCurrentEnvRuleMF>);
    table.add("Create Round Patch", &makeEnvironmentKind<CreateRoundPatchEnvRuleMF>);
    table.add("Create Multiple Round Patches", &makeEnvironmentKind<CreateMultipleRoundPatchesEnvRuleMF>);
    table.add("Create Ring of Round Patches", &makeEnvironmentKind<CreateRingOfRoundPatchesEnvRuleMF>);
    table.add("Create Rectangle Patch", &makeEnvironmentKind<CreateRectanglePatchEnvRuleMF>);
    table.add("Set Object Value to Population Size", &makeEnvironmentKind<SetObjValPopSizeEnvRuleMF>);
    table.add("Set Object Value", &makeEnvironmentKind<SetObjValEnvRuleMF>);
    // The two non-overlap rules and Transects reach EnvironmentRuleMF through
    // PlacementEnvRuleBase, which is enough for the factory's return conversion.
    table.add("Create Random Non-overlapping Rectangles", &makeEnvironmentKind<CreateRandNonOverlapRectsEnvRuleMF>);
    table.add("Create Random Non-overlapping Circles", &makeEnvironmentKind<CreateRandNonOverlapCirclesEnvRuleMF>);
    table.add("Tides", &makeEnvironmentKind<TidesEnvRuleMF>);
    table.add("Transects", &makeEnvironmentKind<TransectsRuleMF>);
}

} // namespace ZylModel
