#pragma once
// Population rules on a species' genetics: mutating alleles of the filtered
// individuals ("Mutate Alleles") and changing a locus' definition for
// individuals made later ("Set Initial Allele Frequencies", "Set Locus
// Mutation Probability", "Set Genetic Trait Initializer", "Set Initial
// Probabilities for Discrete Trait"). Registered by
// registerAllelePopulationRules().

#include "model/population/PopulationRule.h"

#include <vector>

namespace ZylModel {

class Allele;
class BoolParameter;
class DoubleVectorParameter;
class FloatParameter;
class StringParameter;
class SpeciesTraitParameter;
class StringVectorParameter;

// One allele of a locus mutates, into a chosen allele or a random other one.
// An empty allele name or a locus without other alleles changes nothing.
class MutateAllelesPopRule : public PopulationRule
{
public:
    MutateAllelesPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                         VisibleModel *model, SpeciesImp *species);
    ~MutateAllelesPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    StringParameter *mLocus;
    StringParameter *mFrom;
    BoolParameter *mSpecify;
    StringParameter *mTo;
    FloatParameter *mProbability;
    std::vector<char> mOthers;
};

class SetInitAlleleFreqsPopRule : public PopulationRule
{
public:
    SetInitAlleleFreqsPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                              VisibleModel *model, SpeciesImp *species);
    ~SetInitAlleleFreqsPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    StringParameter *mLocus;
    StringVectorParameter *mAlleles;
    DoubleVectorParameter *mFrequencies;
};

class SetLocusMutationProbPopRule : public PopulationRule
{
public:
    SetLocusMutationProbPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                VisibleModel *model, SpeciesImp *species);
    ~SetLocusMutationProbPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    StringParameter *mLocus;
    FloatParameter *mProbability;
};

// The coefficients of a genetically initialised quantitative trait whose map
// draws a normal random effect.
class SetGeneticTraitInitPopRule : public PopulationRule
{
public:
    SetGeneticTraitInitPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~SetGeneticTraitInitPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mTrait;
    FloatParameter *mVariance;
    FloatParameter *mMean;
    FloatParameter *mGeneticMultiplier;
    FloatParameter *mRandomMultiplier;
    FloatParameter *mBaseline;
};

// The probability table of a discrete trait initialised from one; states the
// trait does not have are dropped.
class SetInitProbsForDiscreteTraitPopRule : public PopulationRule
{
public:
    SetInitProbsForDiscreteTraitPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                        VisibleModel *model, SpeciesImp *species);
    ~SetInitProbsForDiscreteTraitPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mTrait;
    StringVectorParameter *mStates;
    DoubleVectorParameter *mProbabilities;
};

void registerAllelePopulationRules();

} // namespace ZylModel
