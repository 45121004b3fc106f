/*
 * Fills the function slots of the shared modelFileFamilies() table, so that code holding the table
 * can make model rules, events and succession tables without knowing their classes. The slots
 * mostly forward to static loaders, constructors or members. Registration has to run before a slot
 * is used.
 */
#include "model/siterule/SiteRuleRegistration.h"

#include "model/core/ModelEvent.h"
#include "model/core/ModelFileFamilies.h"
#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRule.h"
#include "model/siterule/Succession.h"

#include "jovTools/xml/jovXMLElement.h"

namespace ZylModel {

using jovTools::jovString;
using jovTools::jovXMLElement;

void registerSiteRuleFamilies()
{
    // Must stay a reference: slots set on a copy would be lost on return.
    ModelFileFamilies &families = modelFileFamilies();

    families.loadModelRule = [](jovXMLElement *element, VisibleModel *model, std::vector<TempLinkedParamValue> &links,
                                std::vector<jovString> *errors) -> ModelRule * {
        return ModelRule::loadModelRule(element, model, links, errors);
    };
    families.makeModelRule = [](const jovString &kind, const jovString &name, VisibleModel *model,
                                std::vector<jovString> *errors) -> ModelRule * {
        return ModelRule::makeModelRule(kind, name, model, errors);
    };

    // The two event slots differ only in the rule type they wrap and return the new event as a
    // plain ModelEvent.
    families.makeSiteEvent = [](const jovString &name, const jovString &nickname, SiteRule *rule,
                                VisibleModel *model) -> ModelEvent * {
        return new ModelSiteEvent(name, nickname, rule, model);
    };
    families.makeEnvironmentEvent = [](const jovString &name, const jovString &nickname, EnvironmentRule *rule,
                                       VisibleModel *model) -> ModelEvent * {
        return new ModelEnvironmentEvent(name, nickname, rule, model);
    };

    families.makeSuccession = [](int maxGridSquareDensity, int maxSettlers,
                                 const std::vector<Species *> &densitySpecies) -> Succession * {
        return new Succession(maxGridSquareDensity, maxSettlers, densitySpecies);
    };
    // False means either no succession or a table that was refused for being empty or summing to
    // 0. The vector is not const because its rows are rescaled in place.
    families.setSettlementProbabilities = [](Succession *succession, std::vector<SpeciesProb> &probabilities) {
        return succession && succession->setSettlementProbabilityVector(probabilities);
    };
    families.setSuccessionProbabilities = [](Succession *succession, Species *species,
                                             std::vector<SpeciesProb> &probabilities) {
        return succession && succession->setSuccessionProbabilityVector(species, probabilities);
    };
    // Without a succession the caller gets an empty vector, the same answer as for a species that
    // has no table.
    families.getSuccessionProbabilities = [](Succession *succession, Species *species) {
        return succession ? succession->getSuccessionProbabilityVector(species) : std::vector<SpeciesProb>();
    };
    // Null without a succession, so the caller must test the result before adding it to a
    // document.
    families.writeSuccession = [](Succession *succession) -> jovXMLElement * {
        return succession ? succession->makeXMLRepresentation() : nullptr;
    };
}

} // namespace ZylModel
