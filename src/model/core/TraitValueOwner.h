#pragma once
// One value per trait of a trait list (an individual, a running site and the
// run data each hold one). Missing values read as markers: 1e37, "MODEL ERROR",
// an empty list or the position (1e37, 1e37).

#include "jovTools/text/jovString.h"

#include <list>

namespace jovTools {
class jovPosition;
}

namespace ZylModel {

class Individual;
class Trait;
class TraitOwnerImp;

class TraitValueOwner
{
public:
    virtual ~TraitValueOwner();

    // The trait list whose traits this object holds values for.
    virtual TraitOwnerImp *getTraitOwner();
    // Empty for a trait that is not found.
    virtual jovTools::jovString getTraitValueAsString(const jovTools::jovString &traitName, int significantFigures);
    virtual float getQuantTraitValue(Trait *trait);
    virtual float getQuantTraitValue(const jovTools::jovString &traitName);
    virtual jovTools::jovString getDiscreteTraitValue(Trait *trait);
    virtual jovTools::jovString getDiscreteTraitValue(const jovTools::jovString &traitName);
    // The same state read in place, for per-step reads: valid until the value
    // changes or the next read. This default keeps a copy (per thread) of
    // getDiscreteTraitValue; holders that store the state answer it directly.
    virtual const jovTools::jovString &getDiscreteTraitValueRef(Trait *trait);
    virtual std::list<Individual *> getIndividualTraitValue(Trait *trait);
    virtual std::list<Individual *> getIndividualTraitValue(const jovTools::jovString &traitName);
    virtual jovTools::jovPosition getPositionTraitValue(Trait *trait);
    virtual jovTools::jovPosition getPositionTraitValue(const jovTools::jovString &traitName);
    virtual std::list<float> getQuantListTraitValue(Trait *trait);
    virtual std::list<float> getQuantListTraitValue(const jovTools::jovString &traitName);
};

} // namespace ZylModel
