/*
 * Supplies the helpers that salmon rules share and the single entry point that registers the rule
 * groups. The helpers answer an unsuitable site or trait with null, so a calling rule can test the
 * result and leave that part out. Registration runs through the groups once per process, guarded
 * by a static flag.
 */
#include "model/pack/salmon/SalmonLifeCycleRules.h"
#include "model/pack/salmon/SalmonLifeCycleSupport.h"

#include "model/core/ModelSite.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/param/TraitParameters.h"
#include "model/rule/RuleBase.h"
#include "model/site/SimulationSiteImp.h"

#include <QtGlobal>

namespace ZylModel {

namespace salmonlife {

SimulationSiteImp *runningSite(ModelSite *site)
{
    return site ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr;
}

Trait *speciesTraitOfType(SpeciesTraitParameter *parameter, SpeciesImp *species, int type)
{
    Trait *trait = parameter->getTrait();
    // A trait of another species or of the wrong type is treated like one that is not set, so the
    // caller needs only a null test.
    if (!trait || !species || parameter->getSpecies() != static_cast<Species *>(species) ||
        trait->getTraitType() != type)
        return nullptr;
    return trait;
}

void noteYearLength(const RuleBaseOld &rule, int yearLength, std::vector<jovTools::jovString> *errors)
{
    // The caller may pass no list, in which case the note is dropped.
    if (yearLength >= 1 || !errors)
        return;
    errors->push_back("\"Timesteps per year\" of " + jovTools::jovString::stringFromInt(yearLength) + " for rule " +
                      rule.getRuleName() + " (" + rule.getName() +
                      "): a year of fewer than one step never comes round, so the rule does nothing");
}

void warn(const RuleBaseOld &rule, const jovTools::jovString &text)
{
    qWarning("%s (%s): %s", rule.getRuleName().toCString(), rule.getName().toCString(), text.toCString());
}

} // namespace salmonlife

void registerSalmonLifeCycleRules()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the groups run, so a repeated call returns above and does not register the kinds
    // twice.
    registered = true;
    registerSalmonDensitySurvival();
    registerSalmonGrowthRules();
    registerSalmonConditionals();
    registerSalmonSurvivalFilters();
    registerSalmonSpawnerRules();
    registerSalmonClimateRules();
    registerSalmonRiverSiteRules();
}

} // namespace ZylModel
