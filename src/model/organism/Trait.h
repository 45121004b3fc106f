#pragma once
// Trait definitions as the rest of the engine sees them: a named property for
// which every holder of its owner keeps one value. Five kinds, told apart by
// getTraitType(); callers switch on that number to reach a kind's own
// operations. The interfaces are never deleted through: a trait list destroys
// each definition through its concrete kind.

#include "model/core/ZylModelGlobals.h"

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovRect;
}

namespace ZylModel {

class Locus;

// The number every trait definition reports.
enum TraitType {
    DiscreteTraitType = 0,
    QuantTraitType = 1,
    PositionTraitType = 2,
    IndividualTraitType = 3,
    QuantListTraitType = 4,
    UnsetTraitType = 5
};

// Where a new value comes from.
enum InitType { DefaultValueInit = 0, DistributionInit = 1, GeneticInit = 2, UnsetInit = 3 };

// The continuous distributions of quantitative initializers and random effects.
enum ContinuousDistributionType { UniformDistribution = 0, NormalDistribution = 1, CustomDistribution = 2,
                                  NoDistribution = 3, UnsetDistribution = 4 };

// The engine's marker for a quantitative value that does not exist.
constexpr float NoTraitValue = 1e37f;
// The engine's marker for a discrete state that is not set.
inline const char *noStateText() { return "MODEL ERROR"; }

class Trait
{
public:
    virtual jovTools::jovString getName() = 0;
    virtual int getTraitType() = 0;
    virtual int getInitType() = 0;
    virtual GenderType getGenderExpression() = 0;
    virtual bool getCopyParentValue() = 0;
    // The loci a genetic trait's map reads; empty otherwise.
    virtual std::vector<Locus *> getLoci() = 0;

protected:
    ~Trait() = default;
};

class DiscreteTrait : public Trait
{
public:
    virtual std::vector<jovTools::jovString> getStates() = 0;

protected:
    ~DiscreteTrait() = default;
};

class QuantTrait : public Trait
{
public:
    virtual bool getBounded() = 0;
    virtual float getMinValue() = 0;
    virtual float getMaxValue() = 0;

protected:
    ~QuantTrait() = default;
};

class IndividualTrait : public Trait
{
public:
    virtual jovTools::jovString getDescription() = 0;

protected:
    ~IndividualTrait() = default;
};

class PositionTrait : public Trait
{
public:
    virtual bool getBounded() = 0;
    virtual jovTools::jovRect getRange() = 0;

protected:
    ~PositionTrait() = default;
};

class QuantListTrait : public Trait
{
public:
    virtual int getListSize() = 0;

protected:
    ~QuantListTrait() = default;
};

} // namespace ZylModel
