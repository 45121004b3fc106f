/*
 * Implements the rules that change a species' genetics. One rewrites alleles in the individuals it
 * is handed; the other four ignore both arguments and change a locus or the initializer of a
 * trait. Constructors create the parameters and destructors delete them, while doPopRule reads
 * their values afresh on each run and returns without effect when the named locus or trait does
 * not fit. The registration function at the end has to run before the factory can build these
 * rules by name.
 */
#include "model/population/AllelePopulationRules.h"

#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/organism/DiscreteInitializer.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/LocusImp.h"
#include "model/organism/QuantInitializer.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"

#include "jovTools/calc/jovDiscreteProbDist.h"

#include <algorithm>
#include <map>

namespace ZylModel {

using jovTools::jovString;

// ---- Mutate Alleles -----------------------------------------------------------------

MutateAllelesPopRule::MutateAllelesPopRule(const jovString &ruleName, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    // The rule owns these parameters through raw pointers, so one added here also needs a delete
    // in the destructor.
    mLocus = addStringParameter("Locus", "");
    mFrom = addStringParameter("From allele", "");
    mSpecify = addBoolParameter("Specify to allele", true);
    mTo = addStringParameter("To allele", "");
    mProbability = addFloatParameter("Mutation probability", true, 0.0f, 1.0f, 0.0f);
}

MutateAllelesPopRule::~MutateAllelesPopRule()
{
    delete mLocus;
    delete mFrom;
    delete mSpecify;
    delete mTo;
    delete mProbability;
}

// Works in one of two ways: with a fixed target allele, or with a target drawn evenly from the
// other alleles of the locus. Both test each allele copy on its own, so in a diploid individual
// one copy can mutate while the other stays.
void MutateAllelesPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *)
{
    Locus *locus = getSpecies()->getLocus(mLocus->getString());
    // A probability below 1e-7 counts as zero and ends the run before a random number is drawn.
    const float p = mProbability->getFloat();
    if (!locus || p < 1e-7f)
        return;
    // Alleles are single characters; an empty name names none.
    const jovString &fromText = mFrom->getString();
    if (fromText.IsEmpty())
        return;
    // Only the first character counts, so "Ab" means the same as "A".
    const char from = fromText.toCString()[0];
    // The second allele is read and written only when the species has a multiplicity above 1.
    const bool diploid = getSpecies()->getGeneticMultiplicity() > 1;
    if (mSpecify->getBool()) {
        const jovString &toText = mTo->getString();
        if (toText.IsEmpty())
            return;
        const char to = toText.toCString()[0];
        for (Individual *one : individuals) {
            auto *individual = static_cast<IndividualImp *>(one);
            // The order of the tests matters for repeatable runs: a random number is drawn only
            // when the allele matches, so swapping them would shift the random sequence.
            if (individual->getAllele1(locus) == from && p > RuleSupport::random01())
                individual->setAllele1(locus, to);
            if (diploid && individual->getAllele2(locus) == from && p > RuleSupport::random01())
                individual->setAllele2(locus, to);
        }
        return;
    }
    // The list is a member so that its storage is reused between runs; it has to be emptied first
    // or targets of the last run would remain.
    mOthers.clear();
    bool skipped = false;
    for (Allele *allele : locus->getAlleles()) {
        const char value = allele->getAlleleValue();
        // Leaves out the entry being mutated away from. If the locus does not list that allele,
        // nothing is skipped and all its alleles are targets.
        if (!skipped && value == from) {
            skipped = true;
            continue;
        }
        mOthers.push_back(value);
    }
    // Nothing to mutate into.
    if (mOthers.empty())
        return;
    // Each target gets an equal slice of p. The division is sound because the list is not empty
    // here, and share is above zero because p is at least 1e-7.
    const float share = p / float(mOthers.size());
    const size_t last = mOthers.size() - 1;
    for (Individual *one : individuals) {
        auto *individual = static_cast<IndividualImp *>(one);
        // Drawn before the allele is looked at, unlike in the fixed-target branch, so each
        // individual uses one number per allele copy whether or not it matches.
        float r = RuleSupport::random01();
        // The same draw decides whether to mutate and into what. With p = 0.3 and three targets,
        // share is 0.1: r = 0.15 gives 1.5 and so index 1, while r = 0.4 changes nothing. The cap
        // at last covers an r just under p whose quotient rounds up to the number of targets.
        if (individual->getAllele1(locus) == from && p > r)
            individual->setAllele1(locus, mOthers[std::min(last, size_t(r / share))]);
        if (diploid) {
            r = RuleSupport::random01();
            if (individual->getAllele2(locus) == from && p > r)
                individual->setAllele2(locus, mOthers[std::min(last, size_t(r / share))]);
        }
    }
}

// ---- Set Initial Allele Frequencies -------------------------------------------------

SetInitAlleleFreqsPopRule::SetInitAlleleFreqsPopRule(const jovString &ruleName, const jovString &nickname,
                                                     VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mLocus = addStringParameter("Locus", "");
    mAlleles = addStringVectorParameter("Alleles");
    mFrequencies = addDoubleVectorParameter("Initial frequencies", true, 0.0, 1.0, 0);
}

SetInitAlleleFreqsPopRule::~SetInitAlleleFreqsPopRule()
{
    delete mLocus;
    delete mAlleles;
    delete mFrequencies;
}

// Builds a table from allele character to frequency out of two parallel lists and hands it to the
// locus in one call.
void SetInitAlleleFreqsPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *)
{
    // The cast yields null both for an unknown locus name and for a locus of another class, so one
    // test covers both.
    auto *locus = dynamic_cast<LocusImp *>(getSpecies()->getLocus(mLocus->getString()));
    if (!locus)
        return;
    const std::vector<jovString> &alleles = mAlleles->getStrings();
    const std::vector<double> &frequencies = mFrequencies->getNumbers();
    std::map<char, float> table;
    // Entries pair up by index as far as the shorter list goes: with three alleles and two
    // frequencies the third allele is ignored.
    for (size_t j = 0; j < std::min(alleles.size(), frequencies.size()); ++j) {
        // An empty allele name names no allele.
        if (alleles[j].IsEmpty())
            continue;
        // Keyed by the first character, so a later entry replaces an earlier one with the same
        // initial: "A" at 0.2 and then "Ab" at 0.5 leaves A at 0.5. The values are not rescaled to
        // a sum of 1 here.
        table[alleles[j].toCString()[0]] = float(frequencies[j]);
    }
    // With no usable pair the locus keeps the frequencies it has.
    if (!table.empty())
        locus->setNewFrequencies(table);
}

// ---- Set Locus Mutation Probability -------------------------------------------------

SetLocusMutationProbPopRule::SetLocusMutationProbPopRule(const jovString &ruleName, const jovString &nickname,
                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mLocus = addStringParameter("Locus", "");
    mProbability = addFloatParameter("Mutation probability", true, 0.0f, 1.0f, 0.0f);
}

SetLocusMutationProbPopRule::~SetLocusMutationProbPopRule()
{
    delete mLocus;
    delete mProbability;
}

void SetLocusMutationProbPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *)
{
    // An empty name ends the run before the species is asked for a locus.
    if (mLocus->getString().IsEmpty())
        return;
    // No small-value cutoff applies here, unlike in Mutate Alleles: a probability of 0 is passed
    // on and so can replace an earlier rate.
    if (auto *locus = dynamic_cast<LocusImp *>(getSpecies()->getLocus(mLocus->getString())))
        locus->setNewMutationRate(mProbability->getFloat());
}

// ---- Set Genetic Trait Initializer --------------------------------------------------

SetGeneticTraitInitPopRule::SetGeneticTraitInitPopRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mVariance = addFloatParameter("Variance", false, 1.0f, 0.0f, 10.0f);
    mMean = addFloatParameter("Mean", false, 1.0f, 0.0f, 0.0f);
    mGeneticMultiplier = addFloatParameter("Genetic multiplier", false, 1.0f, 0.0f, 1.0f);
    mRandomMultiplier = addFloatParameter("Random effect multiplier", false, 1.0f, 0.0f, 1.0f);
    mBaseline = addFloatParameter("Baseline value", false, 1.0f, 0.0f, 0.0f);
}

SetGeneticTraitInitPopRule::~SetGeneticTraitInitPopRule()
{
    delete mTrait;
    delete mVariance;
    delete mMean;
    delete mGeneticMultiplier;
    delete mRandomMultiplier;
    delete mBaseline;
}

// Narrows down step by step from the chosen trait to the map behind its initializer. Each cast or
// type test must succeed before the next step may use its result, and the map is untouched if one
// fails.
void SetGeneticTraitInitPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *)
{
    // The parameter carries its own species, so a trait of another species is turned away. The
    // cast compares both pointers as the same base type.
    if (mTrait->getSpecies() != static_cast<Species *>(getSpecies()))
        return;
    auto *trait = dynamic_cast<QuantTraitImp *>(mTrait->getTrait());
    if (!trait || trait->getInitType() != GeneticInit)
        return;
    auto *initializer = dynamic_cast<GeneticQuantInitializer *>(trait->getInitializer());
    AlleleToQuantTraitMap *map = initializer ? initializer->getMap() : nullptr;
    // A map with another kind of random effect is left alone rather than switched to a normal one.
    if (!map || map->getRandomEffectType() != NormalDistribution)
        return;
    // The spread is the standard deviation of the draws. The distribution is
    // made first: one it refuses leaves the map as it was.
    map->setRandomEffect(NormalDistribution, mMean->getFloat(), mVariance->getFloat(), NoTraitValue, NoTraitValue);
    // Reached only once setRandomEffect has returned normally, so the coefficients follow the new
    // distribution.
    map->setBaselineValue(mBaseline->getFloat());
    map->setGeneticMultiplier(mGeneticMultiplier->getFloat());
    map->setRandomEffectMultiplier(mRandomMultiplier->getFloat());
}

// ---- Set Initial Probabilities for Discrete Trait -----------------------------------

SetInitProbsForDiscreteTraitPopRule::SetInitProbsForDiscreteTraitPopRule(const jovString &ruleName,
                                                                         const jovString &nickname,
                                                                         VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mStates = addStringVectorParameter("States");
    mProbabilities = addDoubleVectorParameter("Probabilities", true, 0.0, 1.0, 0);
}

SetInitProbsForDiscreteTraitPopRule::~SetInitProbsForDiscreteTraitPopRule()
{
    delete mTrait;
    delete mStates;
    delete mProbabilities;
}

// Accepts only a discrete trait of this species that is initialised from a distribution, then
// replaces the table of its initializer with the pairs that pass the checks below.
void SetInitProbsForDiscreteTraitPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *)
{
    if (mTrait->getSpecies() != static_cast<Species *>(getSpecies()))
        return;
    auto *trait = dynamic_cast<DiscreteTraitImp *>(mTrait->getTrait());
    if (!trait || trait->getInitType() != DistributionInit)
        return;
    auto *initializer = dynamic_cast<ProbabilisticDiscreteInitializer *>(trait->getInitializer());
    if (!initializer)
        return;
    const std::vector<jovString> &states = mStates->getStrings();
    const std::vector<double> &probabilities = mProbabilities->getNumbers();
    // Lists of unequal length reject the whole change, where Set Initial Allele Frequencies would
    // use the common part.
    if (states.size() != probabilities.size())
        return;
    std::vector<jovTools::DiscreteProb> pairs;
    for (size_t j = 0; j < states.size(); ++j) {
        // A dropped state takes its probability with it, and the rest is not rescaled here: a, b
        // and x at 0.5, 0.3 and 0.2, with x unknown to the trait, pass on 0.5 and 0.3.
        if (!trait->valueAllowed(states[j]))
            continue;
        jovTools::DiscreteProb pair;
        pair.value = states[j];
        pair.probability = float(probabilities[j]);
        pairs.push_back(pair);
    }
    initializer->setProbabilities(pairs);
}

// ---- registration -------------------------------------------------------------------

namespace {

// Makes one factory entry per rule class. The lambda captures nothing; the class is fixed by the
// template argument, and the kind it is called with becomes the rule's name.
template <class Rule>
void addAllelePopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// The strings are the keys under which the factory knows each class, so changing one changes the
// name a rule must be requested by. A new rule class needs its own line here.
void registerAllelePopulationRules()
{
    addAllelePopKind<MutateAllelesPopRule>("Mutate Alleles");
    addAllelePopKind<SetInitAlleleFreqsPopRule>("Set Initial Allele Frequencies");
    addAllelePopKind<SetLocusMutationProbPopRule>("Set Locus Mutation Probability");
    addAllelePopKind<SetGeneticTraitInitPopRule>("Set Genetic Trait Initializer");
    addAllelePopKind<SetInitProbsForDiscreteTraitPopRule>("Set Initial Probabilities for Discrete Trait");
}

} // namespace ZylModel
