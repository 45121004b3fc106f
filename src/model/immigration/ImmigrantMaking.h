#pragma once
// What the batch immigration rules share: the running site of a model site,
// making one immigrant at a point, the guard that lets only the engine's
// exception leave a rule, and the bounds that keep one run finite whatever a
// model file or a control asks for.

#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/core/ZylModelGlobals.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"

#include <exception>

namespace ZylModel {
namespace ImmigrantMaking {

// At most this many immigrants in one run of a rule (the bound every rule
// that makes individuals shares).
constexpr int kMaxPerRun = RuleSupport::kMaxNewIndividuals;
// Draws for a point inside a circle stop after this many misses.
constexpr int kMaxCircleDraws = 10000;

// The number of immigrants a count asks the rule for (none below 1). A count
// above the shared bound cannot be carried out: it is refused whole, the
// engine's exception naming the rule, before anything is made or placed.
inline int checkedCount(const ImmigrationRule *rule, double n)
{
    RuleSupport::checkNewIndividuals(*rule, n);
    return n < 1.0 ? 0 : RuleSupport::clampToInt(n);
}

inline SimulationSiteImp *runningSite(ModelSite *site)
{
    return site ? dynamic_cast<SimulationSiteImp *>(site->getSimulationSite()) : nullptr;
}

// A new individual of the species at the point (either gender, not a gamete),
// given its immigrant age; null for a point the site has no cell for.
inline IndividualImp *makeAt(ImmigrationRule *rule, SimulationSiteImp *site, Species *species,
                             jovTools::jovPosition position)
{
    if (!species || !site->grid().hasCell(position))
        return nullptr;
    auto *made = static_cast<IndividualImp *>(site->createIndividual(species, position, EitherGender, false));
    if (made)
        rule->setImmigrantAge(made);
    return made;
}

// The engine's exception passes; any other failure becomes "Simulation error".
template <class Work>
void guarded(Work &&work)
{
    try {
        work();
    } catch (const ZylModelException &) {
        throw;
    } catch (...) {
        throw ZylModelException("Simulation error");
    }
}

inline bool insideCircle(const jovTools::jovPosition &center, float radius, const jovTools::jovPosition &p)
{
    const float dx = p.x - center.x;
    const float dy = p.y - center.y;
    return dx * dx + dy * dy <= radius * radius;
}

} // namespace ImmigrantMaking
} // namespace ZylModel
