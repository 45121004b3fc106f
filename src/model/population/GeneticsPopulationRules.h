#pragma once
// Population rules of genetics and life cycles: a variant spreading through
// an asexual population ("Trait Spreader"), sequence and selection rules
// ("Generation Redistribute Sequence", "Population Genetics Selection by
// Site", "Nucleotide Select"). Registered into PopulationRule::factory() by
// registerGeneticsPopulationRules().

#include "model/population/PopulationRule.h"

#include <vector>

namespace ZylModel {

class BoolParameter;
class FloatParameter;
class IndividualImp;
class IntParameter;
class SiteTraitParameter;
class SpeciesTraitParameter;
class SpeciesTraitVectorParameter;
class StringParameter;
class Trait;

// Keeps a reference individual (the current variant). While searching it
// looks every "Search period" steps for an individual differing from it in
// the compared traits; once found, matching individuals get twice the clones
// and are spared when culling back to the target, until all match again.
// A "Search period" of 0 never searches.
class TraitSpreaderPopRule : public PopulationRule
{
public:
    TraitSpreaderPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                         VisibleModel *model, SpeciesImp *species);
    ~TraitSpreaderPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;
    void resetRule() override;

    // The current variant (owned, on no site); null before the first run.
    IndividualImp *getReference() const { return mReference; }
    bool isSearching() const { return mSearching; }

private:
    void takeSnapshot(SimulationSiteImp *site);
    bool matches(Individual *individual);
    void replaceByClones(IndividualImp *parent, int count, SimulationSiteImp *site);
    void cloneOffspring(SimulationSiteImp *site, int k);
    void cloneOffspringFindNewVariant(SimulationSiteImp *site, int k);
    int cloneCompare(SimulationSiteImp *site, int k);
    void cull(SimulationSiteImp *site, int excessLimitCount);
    void takeReference(IndividualImp *individual, SimulationSiteImp *site);

    IntParameter *mTarget;
    FloatParameter *mDistance;
    BoolParameter *mCopyValues;
    IntParameter *mSearchPeriod;
    SpeciesTraitVectorParameter *mTraits;

    IndividualImp *mReference = nullptr;
    bool mSearching = true;
    std::vector<Individual *> mPass;
    std::vector<Trait *> mCompared;
    std::vector<jovTools::jovPosition> mPositions;
};

// Every individual gets a mutated copy of the sequence of a member of the old
// generation drawn with replacement and moves near that member's old place.
class GenerationRedistributeSeqRule : public PopulationRule
{
public:
    GenerationRedistributeSeqRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                                  VisibleModel *model, SpeciesImp *species);
    ~GenerationRedistributeSeqRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    StringParameter *mSequenceName;
    FloatParameter *mDistance;
    std::vector<Individual *> mList;
    // The old generation's copies end to end, each starting at its offset.
    std::vector<char> mBases;
    std::vector<size_t> mOffsets;
    std::vector<jovTools::jovPosition> mPlaces;
    std::vector<char> mChild;
};

// The frequency of the low allele of a two-allele quantitative trait follows
// the selection recursion once per generation since the last calculation
// (state in three site traits); then every genotype is redrawn from it.
class PopGenSelectBySiteRule : public PopulationRule
{
public:
    PopGenSelectBySiteRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                           VisibleModel *model, SpeciesImp *species);
    ~PopGenSelectBySiteRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;
    // p after g generations of selection s (single precision, as the rule runs).
    static float selectFrequency(float p, float s, long generations);
    // More generations than this in one run (far beyond the steps of any
    // run) are refused with the engine's exception naming the rule.
    static constexpr long kMaxSelectionGenerations = 10000000;

private:
    SpeciesTraitParameter *mTrait;
    StringParameter *mSelectionName;
    StringParameter *mFrequencyName;
    StringParameter *mLastName;
    std::vector<char> mLow;
    std::vector<char> mHigh;
    std::vector<bool> mHasAlleles;
};

// Copies one nucleotide of each individual's sequence into a discrete trait.
class NucleotideSelectPopRule : public PopulationRule
{
public:
    NucleotideSelectPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~NucleotideSelectPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mTrait;
    IntParameter *mIndex;
    StringParameter *mSequenceName;
    // One-letter states by character, made when first needed.
    std::vector<jovTools::jovString> mLetters;
};

// A new generation of clones whose parents are drawn in proportion to a
// quantitative fitness trait; the old generation dies.
class CloneByFitnessPopRule : public PopulationRule
{
public:
    CloneByFitnessPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                          VisibleModel *model, SpeciesImp *species);
    ~CloneByFitnessPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mFitness;
    FloatParameter *mDistance;
    BoolParameter *mCopyValues;
    std::vector<Individual *> mOld;
    std::vector<jovTools::jovPosition> mPosition;
};

// Kills, with a probability, the filtered individuals showing one state of a
// discrete trait; the deaths of the run go into a site trait.
class KillByDiscreteTraitPopRule : public PopulationRule
{
public:
    KillByDiscreteTraitPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                               VisibleModel *model, SpeciesImp *species);
    ~KillByDiscreteTraitPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mTrait;
    StringParameter *mValue;
    FloatParameter *mProbability;
    SiteTraitParameter *mRecord;
};

// A point mutation in a sequence for each individual chosen with a
// probability; a mutant's fitness trait may be scaled by a chosen percentage.
class SequenceMutationPopRule : public PopulationRule
{
public:
    SequenceMutationPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                            VisibleModel *model, SpeciesImp *species);
    ~SequenceMutationPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;
    // The fraction a choice stands for ("+10%" 0.1); 0 for any other text.
    static float getFitnessMultiplier(const jovTools::jovString &choice);

private:
    StringParameter *mSequenceName;
    FloatParameter *mProbability;
    StringParameter *mMultiplier;
    SpeciesTraitParameter *mFitness;
    std::vector<char> mBases;
};

// A new value of a quantitative trait, drawn uniformly from a range, for each
// individual chosen with a probability.
class TraitMutationPopRule : public PopulationRule
{
public:
    TraitMutationPopRule(const jovTools::jovString &ruleName, const jovTools::jovString &nickname,
                         VisibleModel *model, SpeciesImp *species);
    ~TraitMutationPopRule() override;
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site) override;

private:
    SpeciesTraitParameter *mTrait;
    FloatParameter *mProbability;
    FloatParameter *mMinimum;
    FloatParameter *mMaximum;
};

void registerGeneticsPopulationRules();

} // namespace ZylModel
