#pragma once
// Immigration rules that bring a batch of the rule's species at random places
// at one timestep and give each immigrant a genotype at one locus, so that
// the batch has chosen allele or genotype frequencies: Hardy-Weinberg
// proportions for a given, random or drawn allele frequency, genotype counts
// given directly, or genotype counts weighted by survival. Each immigrant's
// traits are then made again from its genotype, and with a sex trait the
// first half of each genotype group (rounded down) is male, the rest female.
// Registered by registerGeneticImmRules().

#include "model/immigration/ImmigrationRule.h"

#include "jovTools/spatial/jovPosition.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class DoubleVectorParameter;
class FloatParameter;
class IntParameter;
class IndividualImp;
class Locus;
class SimulationSiteImp;
class SpeciesTraitParameter;
class StringParameter;
class StringVectorParameter;

// The shared rule of the two allele-frequency kinds: "Number of immigrants"
// (its whole part) at p from getAlleleFrequency() for the allele "Allele".
class AlleleFreqBaseImmRule : public ImmigrationRule
{
public:
    AlleleFreqBaseImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    ~AlleleFreqBaseImmRule() override;

    void doImmRule(ModelSite *site, unsigned int timestep) override;
    // The frequency of "Allele" in the batch; 0.5 here.
    virtual double getAlleleFrequency();

protected:
    // "Timestep", "Number of immigrants", "Locus name", "Allele".
    void initParameters();

private:
    IntParameter *mTimestep = nullptr;
    FloatParameter *mNumber = nullptr;
    StringParameter *mLocus = nullptr;
    StringParameter *mAllele = nullptr;
    std::vector<jovTools::jovPosition> mPositions;
};

class AlleleFreqImmRule : public AlleleFreqBaseImmRule
{
public:
    AlleleFreqImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                      SpeciesImp *species);
    ~AlleleFreqImmRule() override;
    // "Allele frequency".
    double getAlleleFrequency() override;

private:
    FloatParameter *mFrequency = nullptr;
};

class AlleleRandFreqImmRule : public AlleleFreqBaseImmRule
{
public:
    AlleleRandFreqImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    // One of 0.1, 0.2, ..., 0.8 with equal chance (one draw).
    double getAlleleFrequency() override;
};

// Each immigrant's alleles drawn from a frequency table over several alleles.
class AlleleFreqImmRule2 : public ImmigrationRule
{
public:
    AlleleFreqImmRule2(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                       SpeciesImp *species);
    ~AlleleFreqImmRule2() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    char drawAllele(const std::vector<double> &frequencies, const std::vector<char> &alleles) const;

    IntParameter *mTimestep;
    FloatParameter *mNumber;
    StringParameter *mLocus;
    StringVectorParameter *mAlleles;
    DoubleVectorParameter *mFrequencies;
    std::vector<jovTools::jovPosition> mPositions;
};

// Given numbers of each genotype of a two-allele locus, optionally in a life stage.
class LifeStageGenotypeFreqImmRule : public ImmigrationRule
{
public:
    LifeStageGenotypeFreqImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                 VisibleModel *model, SpeciesImp *species);
    ~LifeStageGenotypeFreqImmRule() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;

private:
    IntParameter *mTimestep;
    SpeciesTraitParameter *mStageTrait;
    StringParameter *mStage;
    StringParameter *mLocus;
    IntParameter *mLow;
    IntParameter *mHet;
    IntParameter *mHigh;
    std::vector<jovTools::jovPosition> mPositions;
};

// Genotype numbers after selection: Hardy-Weinberg at a drawn p of the low
// allele, weighted by each genotype's survival rate.
class Kuru7ImmRule : public ImmigrationRule
{
public:
    Kuru7ImmRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname, VisibleModel *model,
                 SpeciesImp *species);
    ~Kuru7ImmRule() override;
    void doImmRule(ModelSite *site, unsigned int timestep) override;
    // One draw between "Minimum p" and "Maximum p", to tenths when asked.
    float getp();

private:
    IntParameter *mTimestep;
    IntParameter *mNumber;
    StringParameter *mLocus;
    FloatParameter *mMinP;
    FloatParameter *mMaxP;
    BoolParameter *mRound;
    FloatParameter *mLowSurvival;
    FloatParameter *mHetSurvival;
    FloatParameter *mHighSurvival;
    std::vector<jovTools::jovPosition> mPositions;
};

void registerGeneticImmRules();

} // namespace ZylModel
