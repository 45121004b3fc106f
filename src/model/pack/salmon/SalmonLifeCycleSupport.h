#pragma once
// What the salmon life-cycle rules share: the running site of a model site,
// a trait parameter checked against the species and the trait's type,
// the step within a year (a year shorter than one step never comes round),
// the load-time note about such a year, and the warnings a rule leaves in
// the log while a model steps (alerts belong to the main thread).

#include "model/core/ZylModelException.h"

#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {

class ModelSite;
class RuleBaseOld;
class SimulationSiteImp;
class SpeciesImp;
class SpeciesTraitParameter;
class Trait;

namespace salmonlife {

// Null without a site or a running site.
SimulationSiteImp *runningSite(ModelSite *site);

// The parameter's trait when it belongs to the species and is of the type
// (QuantTraitType, DiscreteTraitType, ...); null otherwise.
Trait *speciesTraitOfType(SpeciesTraitParameter *parameter, SpeciesImp *species, int type);

// The step within the year of timestep t; false when the year is shorter
// than one step (such a year never comes round).
inline bool stepOfYear(unsigned int t, int yearLength, unsigned int &step)
{
    if (yearLength < 1)
        return false;
    step = t % unsigned(yearLength);
    return true;
}

// Whether timestep t is the given step of the year (never with a year
// shorter than one step).
inline bool isStepOfYear(unsigned int t, int yearLength, unsigned int wanted)
{
    unsigned int step = 0;
    return stepOfYear(t, yearLength, step) && step == wanted;
}

// At load: a rule whose "Timesteps per year" is below 1 never acts; says so
// once in the load messages.
void noteYearLength(const RuleBaseOld &rule, int yearLength, std::vector<jovTools::jovString> *errors);

// Runs a site rule's work so that only the engine's exception leaves it:
// the engine's exception passes with its message, anything else becomes
// "Simulation error".
template <class Work>
bool guarded(Work &&work)
{
    try {
        return work();
    } catch (const ZylModelException &failure) {
        throw ZylModelException(failure.message);
    } catch (...) {
        throw ZylModelException("Simulation error");
    }
}

// A warning in the program's log, naming the rule.
void warn(const RuleBaseOld &rule, const jovTools::jovString &text);

} // namespace salmonlife
} // namespace ZylModel
