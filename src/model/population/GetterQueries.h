#pragma once
// How the population, reproduction and immigration rules ask their
// information getters: by default the engine's individual and position
// getters; tests install stand-ins (install; a null entry puts the getters
// back). A getter of another class finds nobody and no position.
// Answers follow the getters' own caching: the first question after a reset
// fixes the answer until the next reset.

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class Individual;
class InfoGetter;
class SimulationSiteImp;

namespace GetterQueries {

// Information types of getters.
enum : int { IndividualInfo = 0, PositionInfo = 1 };

// Every individual the getter finds with the position as the only
// reference position and focal excluded (found is cleared first).
using AllIndividuals = void (*)(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                                Individual *focal, std::vector<Individual *> &found);
// The one individual the getter chooses, or null.
using OneIndividual = Individual *(*)(InfoGetter *getter, SimulationSiteImp *site,
                                      const jovTools::jovPosition &position, Individual *focal);
// The first position the getter finds; false when it finds none.
using OnePosition = bool (*)(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                             jovTools::jovPosition &out);

// Null entries put the engine's getters back for that query.
void install(AllIndividuals all, OneIndividual one, OnePosition position);

void allIndividuals(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                    Individual *focal, std::vector<Individual *> &found);
Individual *oneIndividual(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                          Individual *focal);
bool onePosition(InfoGetter *getter, SimulationSiteImp *site, const jovTools::jovPosition &position,
                 jovTools::jovPosition &out);

// True while the engine's getters answer allIndividuals (no stand-in
// installed for it).
bool allIndividualsByGetters();

// The getter's information type, or -1 when it has none (or no getter).
int infoTypeOf(InfoGetter *getter);

} // namespace GetterQueries
} // namespace ZylModel
