/*
 * Implements eight population rules that clone, kill, move or rewrite the individuals of one
 * species at one site, and registers them with the rule factory under their display names.
 * Constructors create the parameters, destructors delete them, and doPopRule reads their current
 * values on each run. Seven rules ignore the vector they are handed and ask the site for the
 * species' list; only Kill By Discrete Trait walks the vector. Rules that create or delete
 * individuals during a walk use a copy of the list, because the live one changes under them. Trait
 * Spreader carries a reference individual and a search flag from run to run, while the selection
 * rule keeps its progress in site traits.
 */
#include "model/population/GeneticsPopulationRules.h"

#include "model/core/ConstructableModel.h"
#include "model/core/ModelSite.h"
#include "model/core/ZylModelException.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SequenceImp.h"
#include "model/organism/Trait.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/AllelePopulationRules.h"
#include "model/population/CloningPopulationRules.h"
#include "model/population/CullingPopulationRules.h"
#include "model/population/DensityCentrePopulationRules.h"
#include "model/population/EpidemicPopulationRules.h"
#include "model/population/GametePopulationRules.h"
#include "model/population/GenotypeMotionPopulationRules.h"
#include "model/population/GrowthPopulationRules.h"
#include "model/population/LifeCyclePopulationRules.h"
#include "model/population/MatingPopulationRules.h"
#include "model/population/NestCloningPopulationRules.h"
#include "model/population/PlacementPopulationRules.h"
#include "model/population/RuleSupport.h"
#include "model/population/SizingPopulationRules.h"
#include "model/population/TraitSettingPopulationRules.h"
#include "model/site/SimulationSiteImp.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;


// ---- Trait Spreader -----------------------------------------------------------------

TraitSpreaderPopRule::TraitSpreaderPopRule(const jovString &ruleName, const jovString &nickname,
                                           VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTarget = addIntParameter("Target population size", true, 0, 32767, 0);
    mDistance = addFloatParameter("Offspring distance", false, 0.0f, 0.0f, 1.0f);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
    mSearchPeriod = addIntParameter("Search period", true, 0, 1000, 1);
    mTraits = addSpeciesTraitVectorParameter("Traits to compare");
}

// The reference individual is a copy owned by this rule, so it is freed here along with the
// parameters.
TraitSpreaderPopRule::~TraitSpreaderPopRule()
{
    delete mTarget;
    delete mDistance;
    delete mCopyValues;
    delete mSearchPeriod;
    delete mTraits;
    delete mReference;
}

// Puts the rule back to its starting state: with no reference, the next doPopRule adopts the first
// individual of the list. The pointer must be nulled, since the destructor and takeReference
// delete it again.
void TraitSpreaderPopRule::resetRule()
{
    delete mReference;
    mReference = nullptr;
    mSearching = true;
}

// Copies the species' list into mPass so that callers can replace individuals while walking.
// Walking the live list would meet the new clones and lose its place when a parent is deleted.
// Without a list, mPass is left empty.
void TraitSpreaderPopRule::takeSnapshot(SimulationSiteImp *site)
{
    mPass.clear();
    if (std::list<Individual *> *all = site->getIndividuals(getSpecies()))
        mPass.assign(all->begin(), all->end());
}

// Compares an individual with the reference on the chosen traits only. Without a reference
// everything counts as matching, so no individual can be taken for a new variant.
bool TraitSpreaderPopRule::matches(Individual *individual)
{
    if (!mReference)
        return true;
    mCompared.assign(mTraits->getTraits().begin(), mTraits->getTraits().end());
    return individual->hasSameTraitValues(mReference, mCompared);
}

// Makes the copy before dropping the old reference. The reference has to be a copy, because the
// individual it comes from is soon replaced by its clones and deleted.
void TraitSpreaderPopRule::takeReference(IndividualImp *individual, SimulationSiteImp *site)
{
    Individual *copy = getSpecies()->copyIndividual(individual, false, true, site);
    delete mReference;
    mReference = static_cast<IndividualImp *>(copy);
}

// Swaps one individual for the given number of clones scattered around it. The parent's position
// is read first and the parent is deleted last, since the clones are made from it. With a count of
// 0 this would simply remove the parent, so callers pass at least 1.
void TraitSpreaderPopRule::replaceByClones(IndividualImp *parent, int count, SimulationSiteImp *site)
{
    RuleSupport::checkNewIndividuals(*this, double(count));
    mPositions.clear();
    const jovPosition at = parent->getPosition();
    const float distance = mDistance->getFloat();
    // A clone whose place lies past an absorbing edge is not made (the
    // site's births leave out the no-position mark).
    for (int j = 0; j < count; ++j)
        mPositions.push_back(site->getRandomPositionAround(at, distance));
    site->createClones(parent, int(mPositions.size()), mPositions, mCopyValues->getBool());
    site->deleteIndividual(parent);
}

// Plain growth while searching: each individual is replaced by k clones. A k of 0 means the
// population has reached its target, and everyone is left in place.
void TraitSpreaderPopRule::cloneOffspring(SimulationSiteImp *site, int k)
{
    if (k == 0)
        return;
    takeSnapshot(site);
    for (Individual *one : mPass)
        replaceByClones(static_cast<IndividualImp *>(one), k, site);
}

// Grows like cloneOffspring, but also looks for the first individual that differs from the
// reference. That one becomes the new reference and ends the search, so later individuals in the
// same pass get the ordinary k.
void TraitSpreaderPopRule::cloneOffspringFindNewVariant(SimulationSiteImp *site, int k)
{
    takeSnapshot(site);
    for (Individual *one : mPass) {
        auto *individual = static_cast<IndividualImp *>(one);
        int j = k;
        if (mSearching && !matches(individual)) {
            takeReference(individual, site);
            mSearching = false;
            // The new variant gets a double share: 4 clones when k is 2, and 2 clones when k is 0.
            // In the second case the others have j = 0 and are not touched at all.
            j = k == 0 ? 2 : 2 * k;
        }
        if (j >= 1)
            replaceByClones(individual, j, site);
    }
}

// Spreads the current variant by giving matching individuals twice as many clones as the rest.
// Returns the number of clones requested for non-matching parents, which cull uses to decide
// whether the matching ones can be spared.
int TraitSpreaderPopRule::cloneCompare(SimulationSiteImp *site, int k)
{
    // At or above the target k is 0, yet the variant must still gain ground, so everyone is
    // replaced by at least one clone and matching ones by two.
    const int kc = k == 0 ? 1 : k;
    int count = 0;
    takeSnapshot(site);
    for (Individual *one : mPass) {
        auto *individual = static_cast<IndividualImp *>(one);
        if (matches(individual)) {
            replaceByClones(individual, 2 * kc, site);
        } else {
            replaceByClones(individual, kc, site);
            count += kc;
        }
    }
    // No non-matching parent was left, so the variant has taken over and the search for the next
    // one starts.
    if (count == 0)
        mSearching = true;
    return count;
}

// Deletes randomly drawn individuals until the species is back at its target size. A population at
// or below the target is left alone.
void TraitSpreaderPopRule::cull(SimulationSiteImp *site, int c)
{
    std::list<Individual *> *all = site->getIndividuals(getSpecies());
    if (!all)
        return;
    const int target = mTarget->getInt();
    const int n = int(all->size());
    if (n <= target)
        return;
    const int excess = n - target;
    // Matching individuals are spared when the non-matching clones alone can cover the excess.
    // With a target of 100 and 10 matching among 100, cloneCompare makes 20 + 90 = 110, so the
    // excess of 10 is below c = 90 and only non-matching ones die, leaving 20 to 80. With 60
    // matching it makes 120 + 40 = 160, the excess of 60 is not below 40, and all are drawn alike.
    const bool sparing = excess < c && !mSearching;
    // Matching individuals are spared only while a non-matching one is left
    // to take, so the culling always ends.
    int others = 0;
    if (sparing)
        for (Individual *one : *all)
            if (!matches(one))
                ++others;
    int killed = 0;
    while (killed < excess && !all->empty()) {
        // The size is read again for each draw because every deletion shortens the list.
        const unsigned int index = RuleSupport::randomInt(unsigned(all->size()));
        Individual *drawn = *std::next(all->begin(), long(index));
        if (sparing && others > 0) {
            // A spared draw does not count as a kill, so the loop draws again. The others counter
            // shows when no non-matching individual remains and sparing has to stop.
            if (matches(drawn))
                continue;
            --others;
        }
        site->deleteIndividual(drawn);
        ++killed;
    }
}

// One run grows the population and then culls it to the target. While searching, all individuals
// reproduce alike and every search period the rule looks for a new variant; once one is found,
// cloneCompare favours it until nothing else is left.
void TraitSpreaderPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        const unsigned int t = site->getTimestep();
        const int n = int(all->size());
        // On the first run after construction or a reset, the first individual in the list defines
        // what counts as the known variant.
        if (!mReference)
            takeReference(static_cast<IndividualImp *>(all->front()), site);
        // Below the target everyone doubles: with 60 of 100, k = 2 asks for 120 and the cull
        // removes the surplus 20.
        const int k = n < mTarget->getInt() ? 2 : 0;
        int c = 0;
        if (mSearching) {
            const int period = mSearchPeriod->getInt();
            // A period of 0 must be caught before the modulo, which would otherwise divide by
            // zero. It means that no new variant is looked for.
            if (period <= 0 || t % unsigned(period) != 0)
                cloneOffspring(site, k);
            else
                cloneOffspringFindNewVariant(site, k);
        } else {
            c = cloneCompare(site, k);
        }
        // The cull comes after cloning in both modes. In the search mode c is still 0, so no one
        // is spared.
        cull(site, c);
    });
}

// ---- Generation Redistribute Sequence -----------------------------------------------

GenerationRedistributeSeqRule::GenerationRedistributeSeqRule(const jovString &ruleName, const jovString &nickname,
                                                             VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mSequenceName = addStringParameter("Sequence name", "");
    mDistance = addFloatParameter("Offspring distance", false, 0.0f, 0.0f, 1.0f);
}

GenerationRedistributeSeqRule::~GenerationRedistributeSeqRule()
{
    delete mSequenceName;
    delete mDistance;
}

// Replaces a generation in place: each individual takes over the mutated sequence of a randomly
// drawn member of the old generation and moves near that member's old place. The number of
// individuals stays the same, and one member can be drawn several times or not at all.
void GenerationRedistributeSeqRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        auto *sequence = dynamic_cast<SequenceImp *>(getSpecies()->getSequence(mSequenceName->getString()));
        if (!sequence)
            return;
        // Sequences and positions of the whole generation are saved first, since the second loop
        // overwrites them one by one and later draws must still see the old ones.
        mList.assign(all->begin(), all->end());
        const size_t n = mList.size();
        mBases.clear();
        mOffsets.clear();
        mPlaces.clear();
        for (Individual *one : mList) {
            // All sequences lie end to end in mBases, and mOffsets marks where each begins.
            // Lengths 3, 0 and 4 give the offsets 0, 3, 3 and 7, so member 2 owns the bases from 3
            // up to 7. An individual without a copy gets an empty range.
            mOffsets.push_back(mBases.size());
            if (std::vector<char> *copy = static_cast<IndividualImp *>(one)->getSequence1Ptr(sequence))
                mBases.insert(mBases.end(), copy->begin(), copy->end());
            mPlaces.push_back(one->getPosition());
        }
        // The closing offset gives the last member an end, so that c + 1 is a valid index for
        // every c.
        mOffsets.push_back(mBases.size());
        const float distance = mDistance->getFloat();
        for (Individual *one : mList) {
            auto *individual = static_cast<IndividualImp *>(one);
            const size_t c = RuleSupport::randomInt(unsigned(n));
            mChild.assign(mBases.begin() + long(mOffsets[c]), mBases.begin() + long(mOffsets[c + 1]));
            // Mutations go into the scratch copy mChild, which leaves the saved bases unchanged
            // for the next individual that draws the same member.
            sequence->doMutations(mChild);
            individual->setSequence1(sequence, mChild);
            const jovPosition p = site->getRandomPositionAround(mPlaces[c], distance);
            // No place at that distance (past an absorbing edge): it stays put.
            if (!SimulationSiteImp::isNoPosition(p))
                site->moveIndividual(individual, p);
        }
    });
}

// ---- Population Genetics Selection by Site ------------------------------------------

PopGenSelectBySiteRule::PopGenSelectBySiteRule(const jovString &ruleName, const jovString &nickname,
                                               VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Selection trait");
    mSelectionName = addStringParameter("Selection value site trait name", "");
    mFrequencyName = addStringParameter("Frequency site trait name", "");
    mLastName = addStringParameter("Last calculation site trait name", "");
}

PopGenSelectBySiteRule::~PopGenSelectBySiteRule()
{
    delete mTrait;
    delete mSelectionName;
    delete mFrequencyName;
    delete mLastName;
}

// Applies the selection recurrence once per generation and returns the new frequency. With s = 0
// the frequency stays as it is, apart from rounding, and with no generations p is returned
// unchanged.
float PopGenSelectBySiteRule::selectFrequency(float p, float s, long generations)
{
    for (long i = 0; i < generations; ++i) {
        // For p = 0.5 and s = 0.1 the numerator is 0.9 * (0.275 + 0.25) = 0.4725 and the
        // denominator is 0.225 + 0.5 + 0.275 = 1, so p becomes 0.4725.
        if (s >= 0.0f) {
            const float q = 1.0f - p;
            p = (1.0f - s) * (p * p * (1.0f + s) + p * q) /
                (q * q * (1.0f - s) + 2.0f * p * q + p * p * (1.0f + s));
        } else {
            // A negative s runs the mirrored formula on q. For p = 0.5 and s = -0.1, q becomes
            // 0.4725 and p therefore 0.5275.
            float q = 1.0f - p;
            q = (1.0f + s) * (q * q * (1.0f - s) + p * q) /
                (p * p * (1.0f + s) + 2.0f * p * q + q * q * (1.0f - s));
            p = 1.0f - q;
        }
    }
    return p;
}

// Advances a frequency stored at the site by the generations since the last calculation, then
// redraws the alleles of every individual from it. The site traits hold all that has to survive
// between runs.
void PopGenSelectBySiteRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        Trait *trait = mTrait->getTrait();
        // The trait must be a quantitative one initialised from genes, because its value is
        // rebuilt from the redrawn alleles at the end.
        if (!trait || trait->getTraitType() != QuantTraitType || trait->getInitType() != GeneticInit)
            return;
        const std::vector<Locus *> loci = trait->getLoci();
        if (loci.empty())
            return;
        ModelSite *modelSite = site->getModelSite();
        if (!modelSite)
            return;
        Trait *selection = modelSite->getTrait(mSelectionName->getString());
        Trait *frequency = modelSite->getTrait(mFrequencyName->getString());
        Trait *last = modelSite->getTrait(mLastName->getString());
        if (!selection || !frequency || !last)
            return;
        const float s = site->getQuantTraitValue(selection);
        float p = site->getQuantTraitValue(frequency);
        const float before = site->getQuantTraitValue(last);
        // Unset values would make the frequency meaningless.
        if (s >= NoTraitValue || p >= NoTraitValue || before >= NoTraitValue)
            return;
        const unsigned int t = site->getTimestep();
        // One generation per step since the last calculation, whatever the
        // last-calculation trait says (a time before the start counts its
        // steps too). Only a count no run reaches is refused, said aloud, so
        // a stray value cannot keep the step busy for ever.
        const double since = std::trunc(double(t) - double(before));
        // None when the last calculation lies ahead (or is no number).
        const double generations = since > 0.0 ? since : 0.0;
        // This check comes before anything is written, so a refused run leaves the frequency, the
        // time and the alleles untouched. The cap at 1e18 in the message keeps the number within a
        // 64-bit long for the cast.
        if (generations > double(kMaxSelectionGenerations))
            throw ZylModelException("The rule '" + RuleSupport::literal(getName()) + "' (" +
                                    RuleSupport::literal(getRuleName()) + ") would run " +
                                    jovString::stringFromLong(long(std::min(generations, 1e18))) +
                                    " generations of selection in one step; more than " +
                                    jovString::stringFromLong(kMaxSelectionGenerations) + " are not run.");
        // With t = 12 and a last calculation at 7, five generations are applied and 12 is stored,
        // so the next run at step 13 applies one. With none due, the frequency stays the same but
        // the alleles below are still redrawn.
        p = selectFrequency(p, s, long(generations));
        site->setQuantTraitValue(frequency, p);
        site->setQuantTraitValue(last, float(t));
        const bool diploid = getSpecies()->getGeneticMultiplicity() == 2;
        // The smallest and largest allele of each locus, once per run.
        mLow.assign(loci.size(), 0);
        mHigh.assign(loci.size(), 0);
        mHasAlleles.assign(loci.size(), false);
        for (size_t k = 0; k < loci.size(); ++k)
            for (Allele *allele : loci[k]->getAlleles()) {
                // The first allele sets both bounds whatever its value, because the initial 0 is
                // only a filler. At a locus with more than two alleles, those between the bounds
                // are never handed out.
                const char value = allele->getAlleleValue();
                if (!mHasAlleles[k] || value < mLow[k])
                    mLow[k] = value;
                if (!mHasAlleles[k] || value > mHigh[k])
                    mHigh[k] = value;
                mHasAlleles[k] = true;
            }
        for (Individual *one : *all) {
            auto *individual = static_cast<IndividualImp *>(one);
            // Only a non-gamete of a diploid species has a second allele to set.
            const bool second = diploid && !individual->isGamete();
            for (size_t k = 0; k < loci.size(); ++k) {
                // A locus without alleles is skipped; its filler 0 must not be written as an
                // allele.
                if (!mHasAlleles[k])
                    continue;
                // Here p is the chance of the smallest allele. Each allele of each locus is drawn
                // on its own, so the two copies of an individual are independent.
                individual->setAllele1(loci[k], p >= RuleSupport::random01() ? mLow[k] : mHigh[k]);
                if (second)
                    individual->setAllele2(loci[k], p >= RuleSupport::random01() ? mLow[k] : mHigh[k]);
            }
            // Must follow the allele loop, so that the trait value reflects the new alleles.
            individual->initializeTraitValue(trait, individual, site);
        }
    });
}

// ---- Nucleotide Select --------------------------------------------------------------

NucleotideSelectPopRule::NucleotideSelectPopRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species), mLetters(256)
{
    mTrait = addSpeciesTraitParameter("Nucleotide trait");
    mIndex = addIntParameter("Nucleotide index", false, 0, 0, 0);
    mSequenceName = addStringParameter("Sequence name", "");
}

NucleotideSelectPopRule::~NucleotideSelectPopRule()
{
    delete mTrait;
    delete mIndex;
    delete mSequenceName;
}

// Writes the letter at one position of each individual's first sequence copy into a discrete
// trait. The index counts from 0, so index 2 in ACGT gives the state G.
void NucleotideSelectPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        Trait *trait = mTrait->getTrait();
        Sequence *sequence = getSpecies()->getSequence(mSequenceName->getString());
        const int index = mIndex->getInt();
        if (!trait || !sequence || trait->getTraitType() != DiscreteTraitType || index < 0 ||
            index >= sequence->getLength())
            return;
        for (Individual *one : *all) {
            auto *individual = static_cast<IndividualImp *>(one);
            std::vector<char> *copy = individual->getSequence1Ptr(sequence);
            // The earlier check covers only the length of the species' sequence; an individual's
            // own copy may be missing or shorter, and its trait then keeps its value.
            if (!copy || size_t(index) >= copy->size())
                continue;
            // A plain char can be negative, so it is made unsigned before it indexes the 256
            // entries of mLetters.
            const unsigned char letter = static_cast<unsigned char>((*copy)[size_t(index)]);
            jovString &state = mLetters[letter];
            // Each one-letter string is built the first time its letter turns up and reused for
            // later individuals and runs.
            if (state.IsEmpty())
                state = jovString(std::string(1, char(letter)).c_str());
            individual->setDiscreteTraitValue(trait, state);
        }
    });
}

// ---- Clone By Fitness ---------------------------------------------------------------

CloneByFitnessPopRule::CloneByFitnessPopRule(const jovString &ruleName, const jovString &nickname,
                                             VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mFitness = addSpeciesTraitParameter("Fitness trait");
    mDistance = addFloatParameter("Offspring distance", false, 0.0f, 0.0f, 1.0f);
    mCopyValues = addBoolParameter("Copy parent trait values", false);
}

CloneByFitnessPopRule::~CloneByFitnessPopRule()
{
    delete mFitness;
    delete mDistance;
    delete mCopyValues;
}

// Replaces the generation by as many draws as it had members, each draw picking a parent with a
// chance proportional to its fitness. Parents are drawn with replacement, so a fit one can leave
// several clones and a poor one none.
void CloneByFitnessPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        const float distance = mDistance->getFloat();
        const bool copy = mCopyValues->getBool();
        Trait *fitness = mFitness->getTrait();
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        // Without a fitness trait no parent can be chosen; the generation stays.
        if (!all || !fitness)
            return;
        // Clones join the end of the list, so the walks below see only the old generation.
        mOld.assign(all->begin(), all->end());
        const size_t n = mOld.size();
        float total = 0.0f;
        for (Individual *one : mOld)
            total += one->getQuantTraitValue(fitness);
        if (n < 1)
            return;
        for (size_t draw = 0; draw < n; ++draw) {
            const float u = RuleSupport::random01();
            float cumulative = 0.0f;
            for (Individual *one : mOld) {
                const float f = one->getQuantTraitValue(fitness);
                // The running sum divides the range from 0 to 1 into one slice per parent. With
                // fitnesses 1 and 3 the slices end at 0.25 and 1, so u = 0.5 passes the first
                // parent and picks the second.
                if ((cumulative + f) / total >= u) {
                    auto *parent = static_cast<IndividualImp *>(one);
                    mPosition.assign(1, site->getRandomPositionAround(parent->getPosition(), distance));
                    site->createClones(parent, 1, mPosition, copy);
                    break;
                }
                cumulative += f;
            }
        }
        // The old generation goes only after the last draw, because any member may be chosen as a
        // parent again until then.
        for (Individual *one : mOld)
            site->deleteIndividual(one);
    });
}

// ---- Kill By Discrete Trait ---------------------------------------------------------

KillByDiscreteTraitPopRule::KillByDiscreteTraitPopRule(const jovString &ruleName, const jovString &nickname,
                                                       VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Fitness trait");
    mValue = addStringParameter("Trait value", "");
    mProbability = addFloatParameter("Probability of death", true, 0.0f, 1.0f, 1.0f);
    mRecord = addSiteTraitParameter("Record deaths trait");
}

KillByDiscreteTraitPopRule::~KillByDiscreteTraitPopRule()
{
    delete mTrait;
    delete mValue;
    delete mProbability;
    delete mRecord;
}

// Kills those of the given individuals whose discrete trait has the chosen value, each with the
// set probability, and reports the number of deaths to a site trait.
void KillByDiscreteTraitPopRule::doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *site)
{
    int count = 0;
    if (Trait *trait = mTrait->getTrait()) {
        for (Individual *one : individuals) {
            if (!(one->getDiscreteTraitValue(trait) == mValue->getString()))
                continue;
            // The draw is made anew for each matching individual. The strict comparison means that
            // a probability of 0 kills no one.
            if (mProbability->getFloat() > RuleSupport::random01()) {
                site->deleteIndividual(one);
                ++count;
            }
        }
    }
    // Written on every run, so the record holds the deaths of this run and not a total, and goes
    // to 0 when no trait is chosen or nobody died.
    if (Trait *record = mRecord->getTrait())
        site->setQuantTraitValue(record, float(count));
}

// ---- Sequence Mutation --------------------------------------------------------------

namespace {

// The constructor passes the address of this list to the parameter, so it is static and outlives
// every rule. Each entry needs a matching row in the table of getFitnessMultiplier.
const std::vector<jovString> &fitnessChoices()
{
    static const std::vector<jovString> choices = {"+20%", "+10%", "+5%", "+1%", "0%",
                                                   "-1%",  "-5%",  "-10%", "-20%"};
    return choices;
}

} // namespace

SequenceMutationPopRule::SequenceMutationPopRule(const jovString &ruleName, const jovString &nickname,
                                                 VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mSequenceName = addStringParameter("Sequence name", "");
    mProbability = addFloatParameter("Mutant probability", true, 0.0f, 1.0f, 0.0f);
    mMultiplier = addStringParameter("Fitness multiplier choice", true, &fitnessChoices(), "0%");
    mFitness = addSpeciesTraitParameter("Fitness trait");
}

SequenceMutationPopRule::~SequenceMutationPopRule()
{
    delete mSequenceName;
    delete mProbability;
    delete mMultiplier;
    delete mFitness;
}

// Turns a choice into the fraction to add to the fitness. A text that is not in the table gives 0,
// which doPopRule treats as no change.
float SequenceMutationPopRule::getFitnessMultiplier(const jovString &choice)
{
    static const struct
    {
        const char *text;
        float fraction;
    } table[] = {{"0%", 0.0f},     {"+20%", 0.2f},  {"+10%", 0.1f},  {"+5%", 0.05f}, {"+1%", 0.01f},
                 {"-1%", -0.01f}, {"-5%", -0.05f}, {"-10%", -0.1f}, {"-20%", -0.2f}};
    for (const auto &entry : table)
        if (choice == jovString(entry.text))
            return entry.fraction;
    return 0.0f;
}

// Gives each individual, with the set probability, one mutated base at a random position, and
// scales its fitness by the chosen percentage.
void SequenceMutationPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        const float m = mProbability->getFloat();
        auto *sequence = dynamic_cast<SequenceImp *>(getSpecies()->getSequence(mSequenceName->getString()));
        if (!sequence)
            return;
        auto *model = dynamic_cast<ConstructableModel *>(getModel());
        for (Individual *one : *all) {
            if (!(m >= RuleSupport::random01()))
                continue;
            auto *individual = static_cast<IndividualImp *>(one);
            std::vector<char> *copy = individual->getSequence1Ptr(sequence);
            // Nothing to mutate in an empty copy.
            if (!copy || copy->empty())
                continue;
            // The mutation is made in a scratch copy and handed back through setSequence1, so the
            // individual's own bases are not edited through the pointer.
            mBases.assign(copy->begin(), copy->end());
            const int k = int(RuleSupport::randomInt(unsigned(mBases.size())));
            sequence->mutateBase(mBases, k, -1);
            individual->setSequence1(sequence, mBases);
            // A constructable model is told of the new sequence as well; for other kinds of model
            // the cast gives null and this step is left out.
            if (model)
                model->setIndivSequence1(individual, sequence, mBases);
            const float f = getFitnessMultiplier(mMultiplier->getString());
            Trait *fitness = mFitness->getTrait();
            // The choice 0% leaves the fitness untouched. Otherwise the change is relative and
            // compounds over repeated mutations: +20% turns 1 into 1.2 and then into 1.44.
            if (fitness && std::fabs(f) > 1e-7f) {
                const float v = individual->getQuantTraitValue(fitness);
                individual->setQuantTraitValue(fitness, v * f + v);
            }
        }
    });
}

// ---- Trait Mutation -----------------------------------------------------------------

TraitMutationPopRule::TraitMutationPopRule(const jovString &ruleName, const jovString &nickname,
                                           VisibleModel *model, SpeciesImp *species)
    : PopulationRule(ruleName, nickname, model, species)
{
    mTrait = addSpeciesTraitParameter("Trait");
    mProbability = addFloatParameter("Mutant probability", true, 0.0f, 1.0f, 0.0f);
    mMinimum = addFloatParameter("Minimum value", true, 0.0f, NoTraitValue, 0.0f);
    mMaximum = addFloatParameter("Maximum value", true, 0.0f, NoTraitValue, 0.0f);
}

TraitMutationPopRule::~TraitMutationPopRule()
{
    delete mTrait;
    delete mProbability;
    delete mMinimum;
    delete mMaximum;
}

// Gives each individual, with the set probability, a new trait value drawn evenly between minimum
// and maximum, whatever its old value was.
void TraitMutationPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    std::list<Individual *> *all = site->getIndividuals(getSpecies());
    if (!all || all->empty())
        return;
    Trait *trait = mTrait->getTrait();
    // Only a quantitative trait takes a drawn number.
    const bool writable = trait && trait->getTraitType() == QuantTraitType;
    for (Individual *one : *all) {
        if (!(mProbability->getFloat() >= RuleSupport::random01()))
            continue;
        // Drawn even when the trait cannot be written, so a run uses up the same random numbers in
        // both cases.
        const float r = RuleSupport::random01();
        const float low = mMinimum->getFloat();
        // With a minimum of 2, a maximum of 6 and r = 0.25 the value is 4 * 0.25 + 2 = 3. A
        // maximum below the minimum only reverses the interval.
        const float value = (mMaximum->getFloat() - low) * r + low;
        if (writable)
            static_cast<IndividualImp *>(one)->setQuantTraitValue(trait, value);
    }
}

// ---- registration -------------------------------------------------------------------

namespace {

// Adds a creator for one rule class to the factory. The class needs a constructor taking rule
// name, nickname, model and species, and each call of the creator returns a new object.
template <class Rule>
void addGeneticsPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

// Registers the rules defined here and then calls the registration functions of the related rule
// families, so one call makes them all available to the factory. A new rule class here needs its
// own line with a distinct name.
void registerGeneticsPopulationRules()
{
    addGeneticsPopKind<TraitSpreaderPopRule>("Trait Spreader");
    addGeneticsPopKind<GenerationRedistributeSeqRule>("Generation Redistribute Sequence");
    addGeneticsPopKind<PopGenSelectBySiteRule>("Population Genetics Selection by Site");
    addGeneticsPopKind<NucleotideSelectPopRule>("Nucleotide Select");
    addGeneticsPopKind<CloneByFitnessPopRule>("Clone By Fitness");
    addGeneticsPopKind<KillByDiscreteTraitPopRule>("Kill By Discrete Trait");
    addGeneticsPopKind<SequenceMutationPopRule>("Sequence Mutation");
    addGeneticsPopKind<TraitMutationPopRule>("Trait Mutation");
    registerLifeCyclePopulationRules();
    registerGametePopulationRules();
    registerTraitSettingPopulationRules();
    registerAllelePopulationRules();
    registerEpidemicPopulationRules();
    registerCullingPopulationRules();
    registerSizingPopulationRules();
    registerCloningPopulationRules();
    registerPlacementPopulationRules();
    registerDensityCentrePopulationRules();
    registerMatingPopulationRules();
    registerNestCloningPopulationRules();
    registerGrowthPopulationRules();
    registerGenotypeMotionPopulationRules();
}

} // namespace ZylModel
