/*
 * Enters the pack's rule classes under their names in the engine's tables. Population rules go
 * through the local template into PopulationRule::factory(), behaviour rules through
 * addBehaviorKind, and immigration rules through their own registration function, which is called
 * last.
 */
#include "model/pack/cell/CellPack.h"

#include "model/behavior/BehaviorKind.h"
#include "model/pack/cell/CellImmigrationRules.h"
#include "model/pack/cell/CellRules.h"
#include "model/pack/cell/ElasticForceRules.h"
#include "model/pack/cell/FilamentRules.h"
#include "model/pack/cell/ForceMotionRules.h"
#include "model/pack/cell/MotorForceRules.h"

namespace ZylModel {

namespace {

// The stored maker returns a new Rule through a base pointer and keeps no state, so each call
// gives a separate object. Rule must derive from PopulationRule and accept these four arguments.
template <class Rule>
void addCellPopulationKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovTools::jovString &kind, const jovTools::jovString &nickname,
                                           VisibleModel *model, SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

void registerCellPack()
{
    addCellPopulationKind<CalculateElasticForcesPopRule>("Calculate Elastic Forces");
    addCellPopulationKind<CalculateMembraneElasticForcesPopRule>("Calculate Membrane Elastic Forces");
    addCellPopulationKind<CalculateMotorProteinElasticForcesPopRule>("Calculate Motor Protein Elastic Forces");
    addCellPopulationKind<CalculateMotorDimerElasticForcesPopRule>("Calculate Motor Dimer Elastic Forces");
    addCellPopulationKind<ApplyBrownianForcesPopRule>("Apply Brownian Forces");

    // The template argument alone decides which class a name creates, so a mismatched pair would
    // still compile.
    addBehaviorKind<VelocityMoveFromForceTorqueBehRule>("Velocity Move from Force and Torque");
    addBehaviorKind<HydrolyzeHeadsBehRule>("Hydrolyze Heads");
    addBehaviorKind<GrowFilamentBehRule>("Grow Filament");
    addBehaviorKind<BreakFilamentBehRule>("Break Filament");
    addBehaviorKind<CalculateCollisionsBehRule>("Calculate Collisions");
    addBehaviorKind<AddCellMutationsBehRule>("Add Cell Mutations");
    addBehaviorKind<CellSpacingBehRule>("Cell Spacing");

    registerCellImmigrationRules();
}

} // namespace ZylModel
