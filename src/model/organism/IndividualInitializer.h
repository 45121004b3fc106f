#pragma once
// What gives an individual-list trait its first value: a fixed list of
// individuals (not owned; the same individuals on every call).

#include "model/core/ZylModelGlobals.h"

#include <list>

namespace ZylModel {

class Individual;
class SimulationSite;

class IndividualInitializer
{
public:
    virtual ~IndividualInitializer() = default;
    virtual std::list<Individual *> getInitialTraitValue(Individual *individual, SimulationSite *site) = 0;
    virtual GenderType getGenderThatExpresses() { return EitherGender; }
};

class DefaultValIndividualInitializer : public IndividualInitializer
{
public:
    explicit DefaultValIndividualInitializer(const std::list<Individual *> &individuals) : mIndividuals(individuals)
    {
    }

    // A copy of the list.
    std::list<Individual *> getInitialTraitValue(Individual *, SimulationSite *) override { return mIndividuals; }

private:
    std::list<Individual *> mIndividuals;
};

} // namespace ZylModel
