#pragma once
// Trait definitions as the rest of the engine sees them: a named property for
// which every holder of its owner keeps one value. Five kinds, told apart by
// getTraitType(); callers switch on that number to reach a kind's own
// operations. The interfaces are never deleted through: a trait list destroys
// each definition through its concrete kind.

#include "model/core/ZylModelGlobals.h"

#include "jovTools/text/jovString.h"

#include <atomic>
#include <cstdint>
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

    // Where the last value holder that looked this trait up kept its value:
    // the index of the slot it found. Holders of one trait list carry the
    // same slots in the same order, so the next holder most often has it at
    // the same place; a holder takes it only as a guess it checks against the
    // slot itself (any number is safe). Relaxed: a guess needs no ordering.
    uint32_t slotHint() const { return mSlotHint.load(std::memory_order_relaxed); }
    void setSlotHint(uint32_t index) const { mSlotHint.store(index, std::memory_order_relaxed); }

protected:
    Trait() = default;
    ~Trait() = default;

private:
    mutable std::atomic<uint32_t> mSlotHint{0};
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
