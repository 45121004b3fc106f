/*
 * Callers work through the abstract base; the one concrete form here stores a position when built
 * and returns it for every individual and site.
 */
#pragma once
// What gives a position trait its first value: a fixed position.

#include "model/core/ZylModelGlobals.h"

#include "jovTools/spatial/jovPosition.h"

namespace ZylModel {

class Individual;
class SimulationSite;

class PositionInitializer
{
public:
    virtual ~PositionInitializer() = default;
    virtual jovTools::jovPosition getInitialTraitValue(Individual *individual, SimulationSite *site) = 0;
    // Stays EitherGender unless a subclass overrides it.
    virtual GenderType getGenderThatExpresses() { return EitherGender; }
};

class DefaultValPositionInitializer : public PositionInitializer
{
public:
    explicit DefaultValPositionInitializer(const jovTools::jovPosition &position) : mPosition(position) {}

    // Neither argument is read, so both may be null here.
    jovTools::jovPosition getInitialTraitValue(Individual *, SimulationSite *) override { return mPosition; }

private:
    jovTools::jovPosition mPosition;
};

} // namespace ZylModel
