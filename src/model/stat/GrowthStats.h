#pragma once
// The share of individuals in one state of a discrete trait, the mean length
// of chains linked through an individual-list trait, the growth factor
// between computations (and its logarithm), one trait against another, and
// the mean of model values found by id.

#include "model/stat/ModelStat.h"

#include <vector>

namespace ZylModel {

// A single true flag as label, float results.
class FloatFlagStat : public ModelStat
{
public:
    using ModelStat::ModelStat;
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    jovTools::jovString getReturnType() override { return StatReturn::Float; }
};

// "DISCRETE_TRAIT_PROPORTION": the share in state "Value" of "Trait".
class DiscreteTraitProportionStat : public FloatFlagStat
{
public:
    explicit DiscreteTraitProportionStat(VisibleModel *model);

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringParameter *mValue = nullptr;
    SpeciesTraitParameter *mTrait = nullptr;
    IndividualVector mIndividuals;
};

// "AVG_CHAIN_LENGTH": individuals per chain end (an empty list of "Neighbor
// trait"), scaled twice.
class AvgChainLengthStat : public FloatFlagStat
{
public:
    explicit AvgChainLengthStat(VisibleModel *model);
    void loadLegacyParameters(jovTools::jovXMLElement *, std::vector<jovTools::jovString> *) override {}

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    SpeciesTraitParameter *mNeighborTrait = nullptr;
    IndividualVector mIndividuals;
};

// "LAMBDA": this computation's count over the previous one, averaged over
// the last "Number of values for average" factors taken with a positive
// previous count.
class LambdaStat : public FloatFlagStat
{
public:
    explicit LambdaStat(VisibleModel *model);
    LambdaStat(const jovTools::jovString &id, VisibleModel *model);
    // Forgets the previous count and the window too.
    void clearStoredData() override;

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;
    // The factor from the previous count p to the count n.
    virtual float factor(int n, int p) const;

private:
    IntParameter *mAverageOver = nullptr;
    int mPrevious = 0;
    std::vector<float> mWindow;
    IndividualVector mIndividuals;
};

// "GROWTH_RATE": the natural logarithm of that factor (0 for a factor of 0);
// computed once per timestep.
class GrowthRateStat : public LambdaStat
{
public:
    explicit GrowthRateStat(VisibleModel *model);

protected:
    float factor(int n, int p) const override;
};

// "TRAIT_VS_TRAIT": the values of two quantitative traits of the species,
// under the keys "x" and "y".
class TraitVsTraitStat : public ModelStat
{
public:
    explicit TraitVsTraitStat(VisibleModel *model);
    void getSuggestedDataLabels(jovTools::jovDataPacket &out) override;
    jovTools::jovString getReturnType() override { return StatReturn::KeyedFloatVectors; }

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    SpeciesTraitParameter *mTraitX = nullptr;
    SpeciesTraitParameter *mTraitY = nullptr;
    IndividualVector mIndividuals;
};

// "AVERAGE_OF_VALUES": the mean of the model values named by "Value
// identifiers" that read as floats.
class AverageValueStat : public FloatFlagStat
{
public:
    explicit AverageValueStat(VisibleModel *model);

protected:
    void calculateValue(jovTools::jovDataPacket &packet) override;

private:
    StringVectorParameter *mIdentifiers = nullptr;
};

} // namespace ZylModel
