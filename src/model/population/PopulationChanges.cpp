/*
 * Finds places for newcomers, fills them with new individuals or clones, and kills listed
 * individuals at random. The list randomPositions fills can be handed on to addNew or addClones,
 * which take one newcomer per entry. killAtRandom stands apart and shortens the caller's own list
 * as it deletes. Nothing is kept between calls.
 */
#include "model/population/PopulationChanges.h"

#include "model/core/ZylModelGlobals.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

namespace ZylModel {
namespace PopulationChanges {

using jovTools::jovPosition;

bool isUnplaced(const jovPosition &position)
{
    return SimulationSiteImp::isNoPosition(position);
}

bool randomPositions(const RuleBaseOld &rule, std::vector<jovPosition> &positions, long long n, SpeciesImp *species,
                     SimulationSiteImp *site)
{
    positions.clear();
    if (n <= 0 || !species || !site)
        return false;
    RuleSupport::checkNewIndividuals(rule, double(n));
    return species->getPositionsForTransplants(positions, RuleSupport::clampToInt(double(n)), site->getModelSite());
}

void addNew(const std::vector<jovPosition> &positions, SpeciesImp *species, SimulationSiteImp *site)
{
    for (const jovPosition &place : positions) {
        for (int attempt = 0; attempt < CreateTries; ++attempt) {
            // A fresh copy for each try, so a retry starts from the listed place whatever the call
            // did to its argument.
            jovPosition at = place;
            if (site->createIndividual(species, at, EitherGender, false))
                break;
        }
    }
}

void addClones(const std::vector<jovPosition> &positions, const std::vector<Individual *> &parents, bool copyValues,
               SimulationSiteImp *site)
{
    const unsigned int parentCount = static_cast<unsigned int>(parents.size());
    if (parentCount == 0)
        return;
    // createClones takes a list of positions, so one single-entry list is refilled for each place.
    std::vector<jovPosition> one(1);
    for (const jovPosition &place : positions) {
        Individual *parent = parents[RuleSupport::randomInt(parentCount)];
        one[0] = place;
        site->createClones(static_cast<IndividualImp *>(parent), 1, one, copyValues);
    }
}

void killAtRandom(std::vector<Individual *> &list, long long k, SimulationSiteImp *site)
{
    while (k > 0 && !list.empty()) {
        const unsigned int i = RuleSupport::randomInt(static_cast<unsigned int>(list.size()));
        Individual *victim = list[i];
        // Taken off before the kill, so the caller's list never holds a deleted individual and
        // nobody is drawn twice. With 3 listed and k = 5, three die and the loop ends.
        list.erase(list.begin() + i);
        site->deleteIndividual(victim);
        --k;
    }
}

} // namespace PopulationChanges
} // namespace ZylModel
