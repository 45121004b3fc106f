#include "model/population/GeneticsPopulationRules.h"

#include "model/core/ModelSite.h"
#include "model/organism/GeneticInterfaces.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SequenceImp.h"
#include "model/organism/Trait.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/RuleSupport.h"
#include "model/site/SimulationSiteImp.h"

#include <iterator>
#include <string>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

bool spreaderIsUnplaced(const jovPosition &p)
{
    return p.x >= 1e37f || p.y >= 1e37f;
}

} // namespace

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

TraitSpreaderPopRule::~TraitSpreaderPopRule()
{
    delete mTarget;
    delete mDistance;
    delete mCopyValues;
    delete mSearchPeriod;
    delete mTraits;
    delete mReference;
}

void TraitSpreaderPopRule::resetRule()
{
    delete mReference;
    mReference = nullptr;
    mSearching = true;
}

void TraitSpreaderPopRule::takeSnapshot(SimulationSiteImp *site)
{
    mPass.clear();
    if (std::list<Individual *> *all = site->getIndividuals(getSpecies()))
        mPass.assign(all->begin(), all->end());
}

bool TraitSpreaderPopRule::matches(Individual *individual)
{
    if (!mReference)
        return true;
    mCompared.assign(mTraits->getTraits().begin(), mTraits->getTraits().end());
    return individual->hasSameTraitValues(mReference, mCompared);
}

void TraitSpreaderPopRule::takeReference(IndividualImp *individual, SimulationSiteImp *site)
{
    Individual *copy = getSpecies()->copyIndividual(individual, false, true, site);
    delete mReference;
    mReference = static_cast<IndividualImp *>(copy);
}

void TraitSpreaderPopRule::replaceByClones(IndividualImp *parent, int count, SimulationSiteImp *site)
{
    mPositions.clear();
    const jovPosition at = parent->getPosition();
    const float distance = mDistance->getFloat();
    for (int j = 0; j < count; ++j) {
        const jovPosition p = site->getRandomPositionAround(at, distance);
        // A clone whose place lies past an absorbing edge is not made.
        if (!spreaderIsUnplaced(p))
            mPositions.push_back(p);
    }
    site->createClones(parent, int(mPositions.size()), mPositions, mCopyValues->getBool());
    site->deleteIndividual(parent);
}

void TraitSpreaderPopRule::cloneOffspring(SimulationSiteImp *site, int k)
{
    if (k == 0)
        return;
    takeSnapshot(site);
    for (Individual *one : mPass)
        replaceByClones(static_cast<IndividualImp *>(one), k, site);
}

void TraitSpreaderPopRule::cloneOffspringFindNewVariant(SimulationSiteImp *site, int k)
{
    takeSnapshot(site);
    for (Individual *one : mPass) {
        auto *individual = static_cast<IndividualImp *>(one);
        int j = k;
        if (mSearching && !matches(individual)) {
            takeReference(individual, site);
            mSearching = false;
            j = k == 0 ? 2 : 2 * k;
        }
        if (j >= 1)
            replaceByClones(individual, j, site);
    }
}

int TraitSpreaderPopRule::cloneCompare(SimulationSiteImp *site, int k)
{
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
    if (count == 0)
        mSearching = true;
    return count;
}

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
        const unsigned int index = RuleSupport::randomInt(unsigned(all->size()));
        Individual *drawn = *std::next(all->begin(), long(index));
        if (sparing && others > 0) {
            if (matches(drawn))
                continue;
            --others;
        }
        site->deleteIndividual(drawn);
        ++killed;
    }
}

void TraitSpreaderPopRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        const unsigned int t = site->getTimestep();
        const int n = int(all->size());
        if (!mReference)
            takeReference(static_cast<IndividualImp *>(all->front()), site);
        const int k = n < mTarget->getInt() ? 2 : 0;
        int c = 0;
        if (mSearching) {
            const int period = mSearchPeriod->getInt();
            if (period <= 0 || t % unsigned(period) != 0)
                cloneOffspring(site, k);
            else
                cloneOffspringFindNewVariant(site, k);
        } else {
            c = cloneCompare(site, k);
        }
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

void GenerationRedistributeSeqRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        auto *sequence = dynamic_cast<SequenceImp *>(getSpecies()->getSequence(mSequenceName->getString()));
        if (!sequence)
            return;
        mList.assign(all->begin(), all->end());
        const size_t n = mList.size();
        mBases.clear();
        mOffsets.clear();
        mPlaces.clear();
        for (Individual *one : mList) {
            mOffsets.push_back(mBases.size());
            if (std::vector<char> *copy = static_cast<IndividualImp *>(one)->getSequence1Ptr(sequence))
                mBases.insert(mBases.end(), copy->begin(), copy->end());
            mPlaces.push_back(one->getPosition());
        }
        mOffsets.push_back(mBases.size());
        const float distance = mDistance->getFloat();
        for (Individual *one : mList) {
            auto *individual = static_cast<IndividualImp *>(one);
            const size_t c = RuleSupport::randomInt(unsigned(n));
            mChild.assign(mBases.begin() + long(mOffsets[c]), mBases.begin() + long(mOffsets[c + 1]));
            sequence->doMutations(mChild);
            individual->setSequence1(sequence, mChild);
            const jovPosition p = site->getRandomPositionAround(mPlaces[c], distance);
            // No place at that distance (past an absorbing edge): it stays put.
            if (!spreaderIsUnplaced(p))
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

float PopGenSelectBySiteRule::selectFrequency(float p, float s, long generations)
{
    for (long i = 0; i < generations; ++i) {
        if (s >= 0.0f) {
            const float q = 1.0f - p;
            p = (1.0f - s) * (p * p * (1.0f + s) + p * q) /
                (q * q * (1.0f - s) + 2.0f * p * q + p * p * (1.0f + s));
        } else {
            float q = 1.0f - p;
            q = (1.0f + s) * (q * q * (1.0f - s) + p * q) /
                (p * p * (1.0f + s) + 2.0f * p * q + q * q * (1.0f - s));
            p = 1.0f - q;
        }
    }
    return p;
}

void PopGenSelectBySiteRule::doPopRule(std::vector<Individual *> &, SimulationSiteImp *site)
{
    guardPopRule([&] {
        std::list<Individual *> *all = site->getIndividuals(getSpecies());
        if (!all || all->empty())
            return;
        Trait *trait = mTrait->getTrait();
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
        // Never more generations than steps since the start.
        long g = RuleSupport::clampToInt(double(t) - double(before));
        if (g > long(t))
            g = long(t);
        p = selectFrequency(p, s, g);
        site->setQuantTraitValue(frequency, p);
        site->setQuantTraitValue(last, float(t));
        const bool diploid = getSpecies()->getGeneticMultiplicity() == 2;
        // The smallest and largest allele of each locus, once per run.
        mLow.assign(loci.size(), 0);
        mHigh.assign(loci.size(), 0);
        mHasAlleles.assign(loci.size(), false);
        for (size_t k = 0; k < loci.size(); ++k)
            for (Allele *allele : loci[k]->getAlleles()) {
                const char value = allele->getAlleleValue();
                if (!mHasAlleles[k] || value < mLow[k])
                    mLow[k] = value;
                if (!mHasAlleles[k] || value > mHigh[k])
                    mHigh[k] = value;
                mHasAlleles[k] = true;
            }
        for (Individual *one : *all) {
            auto *individual = static_cast<IndividualImp *>(one);
            const bool second = diploid && !individual->isGamete();
            for (size_t k = 0; k < loci.size(); ++k) {
                if (!mHasAlleles[k])
                    continue;
                individual->setAllele1(loci[k], p >= RuleSupport::random01() ? mLow[k] : mHigh[k]);
                if (second)
                    individual->setAllele2(loci[k], p >= RuleSupport::random01() ? mLow[k] : mHigh[k]);
            }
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
            if (!copy || size_t(index) >= copy->size())
                continue;
            const unsigned char letter = static_cast<unsigned char>((*copy)[size_t(index)]);
            jovString &state = mLetters[letter];
            if (state.IsEmpty())
                state = jovString(std::string(1, char(letter)).c_str());
            individual->setDiscreteTraitValue(trait, state);
        }
    });
}

// ---- registration -------------------------------------------------------------------

namespace {

template <class Rule>
void addGeneticsPopKind(const char *name)
{
    PopulationRule::factory().add(name, [](const jovString &kind, const jovString &nickname, VisibleModel *model,
                                           SpeciesImp *species) -> PopulationRule * {
        return new Rule(kind, nickname, model, species);
    });
}

} // namespace

void registerGeneticsPopulationRules()
{
    addGeneticsPopKind<TraitSpreaderPopRule>("Trait Spreader");
    addGeneticsPopKind<GenerationRedistributeSeqRule>("Generation Redistribute Sequence");
    addGeneticsPopKind<PopGenSelectBySiteRule>("Population Genetics Selection by Site");
    addGeneticsPopKind<NucleotideSelectPopRule>("Nucleotide Select");
}

} // namespace ZylModel
