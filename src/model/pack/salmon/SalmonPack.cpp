/*
 * Plugs the salmon code into the engine's generic tables, so that generic code can build salmon
 * objects without naming their classes. One hook makes a species' parameter set, one table entry
 * makes immigration rules, and two further calls let other modules add their own rules.
 */
#include "model/pack/salmon/SalmonPack.h"

#include "model/core/ModelFileFamilies.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/pack/salmon/SalmonCalendarRules.h"
#include "model/pack/salmon/SalmonImmRule.h"
#include "model/pack/salmon/SalmonMetaParameter.h"
#include "model/pack/salmon/SalmonReproduction.h"

namespace ZylModel {

using jovTools::jovString;

namespace {

ParameterOwnerImp *makeSalmonMetaParameter(jovTools::jovXMLElement *element, SpeciesImp *species,
                                           VisibleModel *model, std::vector<jovString> *errors)
{
    return new SalmonMetaParameter("SMP", model, element, species, errors);
}

} // namespace

void registerSalmonPack()
{
    // This is a single slot, not a table entry: a later assignment would replace this factory.
    modelFileFamilies().makeSalmonParameters = &makeSalmonMetaParameter;
    ImmigrationRule::kinds().add("Salmon Immigration", [](const jovString &kind, const jovString &nickname,
                                                          VisibleModel *model, SpeciesImp *species)
                                                           -> ImmigrationRule * {
        return new SalmonImmRule(kind, nickname, model, species);
    });
    registerSalmonReproduction();
    registerSalmonCalendarRules();
}

} // namespace ZylModel
