#pragma once
// Population rules on a species' genetics: mutating alleles of the filtered
// individuals ("Mutate Alleles") and changing a locus' definition for
// individuals made later ("Set Initial Allele Frequencies", "Set Locus
// Mutation Probability"). Registered by registerAllelePopulationRules().

#include "model/population/PopulationRule.h"

#include <vector>

namespace ZylModel {

class Allele;
class BoolParameter;
class DoubleVectorParameter;
class FloatParameter;
class StringParameter;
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

void registerAllelePopulationRules();

} // namespace ZylModel
