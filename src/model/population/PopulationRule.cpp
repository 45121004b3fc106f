#include "model/population/PopulationRule.h"

namespace ZylModel {

PopulationRule::Maker &PopulationRule::factory()
{
    static Maker table;
    return table;
}

PopulationRule *PopulationRule::makePopulationRule(const jovTools::jovString &typeName,
                                                   const jovTools::jovString &ruleName, VisibleModel *model,
                                                   SpeciesImp *species)
{
    return factory().make(typeName, typeName, ruleName, model, species);
}

} // namespace ZylModel
