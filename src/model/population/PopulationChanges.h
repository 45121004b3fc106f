#pragma once
// Steps the population rules that add and remove individuals share: random
// positions in the site, new individuals or clones of listed parents at given
// positions, and killing listed individuals at random. None of them draws
// from an empty list or indexes past its end.

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class Individual;
class RuleBaseOld;
class SimulationSiteImp;
class SpeciesImp;

namespace PopulationChanges {

// A site that keeps refusing a new individual at a place gets this many tries.
constexpr int CreateTries = 100;

// True for the "no position" mark (1e37, 1e37) a draw past an absorbing edge gives.
bool isUnplaced(const jovTools::jovPosition &position);

// n positions drawn uniformly in the site (the species' transplant
// positions) for individuals the rule is about to add; false (and none) for n
// of 0 or less or without a running site. An n past the bound every rule
// shares is refused whole (the engine's exception names the rule).
bool randomPositions(const RuleBaseOld &rule, std::vector<jovTools::jovPosition> &positions, long long n,
                     SpeciesImp *species, SimulationSiteImp *site);

// One new individual of the species per position, either gender, not a
// gamete; a refused place is tried again, CreateTries times at most.
void addNew(const std::vector<jovTools::jovPosition> &positions, SpeciesImp *species, SimulationSiteImp *site);

// One clone per position of a parent drawn (with replacement) from the
// parents; nobody is added without parents.
void addClones(const std::vector<jovTools::jovPosition> &positions, const std::vector<Individual *> &parents,
               bool copyValues, SimulationSiteImp *site);

// Draws k entries one after the other from the list, takes each off it and
// kills it; stops early when the list runs empty.
void killAtRandom(std::vector<Individual *> &list, long long k, SimulationSiteImp *site);

} // namespace PopulationChanges
} // namespace ZylModel
