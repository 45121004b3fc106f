#pragma once
// The value a holder keeps for one trait, one class per trait kind. A value
// knows its kind (the trait's kind when the slot was made), so a holder can
// check it with one integer compare.

#include "model/organism/Trait.h"

#include "jovTools/spatial/jovPosition.h"

#include <list>

namespace ZylModel {

class Individual;

class TraitValue
{
public:
    explicit TraitValue(int kind) : mKind(kind) {}
    virtual ~TraitValue() = default;

    TraitValue(const TraitValue &) = delete;
    TraitValue &operator=(const TraitValue &) = delete;

    int kind() const { return mKind; }

private:
    int mKind;
};

// Holds one state; "MODEL ERROR" until set.
class DiscreteTraitValue : public TraitValue
{
public:
    DiscreteTraitValue() : TraitValue(DiscreteTraitType), mValue(noStateText()) {}
    jovTools::jovString getValue() const { return mValue; }
    const jovTools::jovString &value() const { return mValue; }
    void setValue(const jovTools::jovString &value) { mValue = value; }

private:
    jovTools::jovString mValue;
};

// Holds one float; 1e37 until set.
class QuantTraitValue : public TraitValue
{
public:
    QuantTraitValue() : TraitValue(QuantTraitType) {}
    float getValue() const { return mValue; }
    void setValue(float value) { mValue = value; }

private:
    float mValue = NoTraitValue;
};

// Holds one position; (1e37, 1e37) until set.
class PositionTraitValue : public TraitValue
{
public:
    PositionTraitValue() : TraitValue(PositionTraitType), mValue(NoTraitValue, NoTraitValue) {}
    jovTools::jovPosition getValue() const { return mValue; }
    void setValue(const jovTools::jovPosition &value) { mValue = value; }

private:
    jovTools::jovPosition mValue;
};

// Holds a list of individuals (not owned); empty until set.
class IndividualTraitValue : public TraitValue
{
public:
    IndividualTraitValue() : TraitValue(IndividualTraitType) {}
    std::list<Individual *> getValue() const { return mValue; }
    const std::list<Individual *> &value() const { return mValue; }
    std::list<Individual *> &value() { return mValue; }
    void setValue(const std::list<Individual *> &value) { mValue = value; }

private:
    std::list<Individual *> mValue;
};

// Holds a list of floats; empty until set.
class QuantListTraitValue : public TraitValue
{
public:
    QuantListTraitValue() : TraitValue(QuantListTraitType) {}
    std::list<float> getValue() const { return mValue; }
    const std::list<float> &value() const { return mValue; }
    void setValue(const std::list<float> &value) { mValue = value; }

private:
    std::list<float> mValue;
};

} // namespace ZylModel
