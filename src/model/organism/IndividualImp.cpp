/*
 * Gives each individual its memory, its place in a web of death notices, its genotype, its
 * comparisons and its hand-over to the species' behaviour rules. Genes and listeners sit in one
 * record behind mRare, made on first write, so an individual without either stays small and can be
 * freed in bulk. Reads go through genes(), writes that add entries through ownGenes(). Death runs
 * through setAlive, which sends the notices before the block is freed later by deleteDead or
 * delete. During set-up a chromosome has to be added before its loci. Gamete narrows all this to
 * one copy of each gene.
 */
#include "model/organism/IndividualImp.h"

#include "model/organism/GeneticSupport.h"
#include "model/organism/IndividualPool.h"
#include "model/core/ModelSite.h"
#include "model/core/Prefetch.h"
#include "model/core/ZylModelException.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitValue.h"
#include "model/rule/BehaviorRule.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovPosition;
using jovTools::jovString;

namespace {

using genetics::NullAllele;
using genetics::geneticError;

// Tests one direction only: each value of a must occur in b. Order and repeats are ignored, so a
// caller wanting equality asks both ways and compares the sizes itself.
template <class List>
bool sameElementsSomewhere(const List &a, const List &b)
{
    for (const auto &value : a) {
        if (std::find(b.begin(), b.end(), value) == b.end())
            return false;
    }
    return true;
}

// Asks for the two lines of an individual's block (a pool block of two
// whole lines starts on a line of its own); a null one asks for nothing.
inline void prefetchBlock(const IndividualImp *individual)
{
    // The two hints below cover bytes 0 to 127; a larger individual would have a tail that is
    // never asked for.
    static_assert(sizeof(IndividualImp) <= 128, "an individual spans at most two lines");
    if (!individual)
        return;
    prefetchLine(individual);
    prefetchLine(reinterpret_cast<const char *>(individual) + 64);
}

} // namespace

void *IndividualImp::operator new(size_t size)
{
    // The pool's blocks have one size. A derived class that adds members arrives here with a
    // larger size and takes its memory from the general heap.
    if (size != sizeof(IndividualImp))
        return ::operator new(size);
    // The static reference keeps the pool's address after the first call, so later allocations
    // skip the lookup.
    static IndividualPool &pool = IndividualPool::individuals();
    return pool.takeQuick();
}

void IndividualImp::operator delete(void *block, size_t size)
{
    // Has to be the same test as in operator new, so that each block goes back to where it was
    // taken from.
    if (size != sizeof(IndividualImp)) {
        ::operator delete(block);
        return;
    }
    static IndividualPool &pool = IndividualPool::individuals();
    pool.giveQuick(block);
}

IndividualImp::~IndividualImp()
{
    // Deleted while still alive: the notices and the sign-off that setAlive(false) would have made
    // happen now, before the members are destroyed.
    if (mAlive) {
        unlink();
        return;
    }
    // Dead: its own lists were let go at death (their individuals may be
    // gone by now); only holders that listed it since then are told.
    if (!mRare)
        return;
    // Moved out before the calls, so a listener that calls removeListener in reply searches an
    // empty list and not the one being walked.
    std::vector<IndividualListener *> listeners;
    listeners.swap(mRare->listeners);
    for (IndividualListener *listener : listeners)
        listener->IndividualHasDied(this);
}

// Frees a batch of individuals, null entries being skipped. One that is dead, has no mRare record,
// is exactly an IndividualImp and holds no value needing destruction leaves its destructor nothing
// to do, so its block goes straight back to the pool. The others are deleted in the normal way.
void IndividualImp::deleteDead(IndividualImp *const *dead, size_t count)
{
    // Blocks of quiet ones wait here and go back before any other is
    // deleted, so the pool's free blocks end in the same order.
    constexpr size_t kHeld = 64;
    // For 150 quiet ones in a row the blocks go back as 64, 64 and, after the loop, 22. With two
    // quiet ones, another and one more quiet one, two go back, the other is deleted, then the last
    // goes back.
    void *quiet[kHeld];
    size_t held = 0;
    IndividualPool &pool = IndividualPool::individuals();
    // The dead lie cold anywhere in the pool by now: both lines of the one
    // a few places on are asked for while this one is looked at.
    constexpr size_t kAhead = 8;
    // Starts the hints that the main loop carries on. With a count of 20 this asks for 0 to 7, and
    // the main loop asks for 8 at i = 0 up to 19 at i = 11.
    for (size_t i = 0; i < count && i < kAhead; ++i)
        prefetchBlock(dead[i]);
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
            prefetchBlock(dead[i + kAhead]);
        IndividualImp *individual = dead[i];
        if (!individual)
            continue;
        // The exact type matters: a derived class may have members to destroy and a block that is
        // not the pool's. Comparing addresses settles the usual case cheaply; the full comparison
        // covers a type whose type_info exists more than once, as can happen across shared
        // libraries.
        const std::type_info &type = typeid(*individual);
        if (!individual->mAlive && !individual->mRare &&
            (&type == &typeid(IndividualImp) || type == typeid(IndividualImp)) &&
            individual->valuesNeedNoDestruction()) {
            quiet[held++] = static_cast<void *>(individual);
            // Emptied as soon as it is full, so the next store stays inside the array.
            if (held == kHeld) {
                pool.giveAll(quiet, held);
                held = 0;
            }
            continue;
        }
        pool.giveAll(quiet, held);
        held = 0;
        delete individual;
    }
    pool.giveAll(quiet, held);
}

IndividualImp *IndividualImp::fromListener(IndividualListener *listener)
{
    // Neither cast is checked, so the listener must be known to be an individual; addListener asks
    // ListenerIsIndividual first.
    return static_cast<IndividualImp *>(static_cast<TraitValueOwnerImp *>(listener));
}

const IndividualImp::Genes &IndividualImp::genes() const
{
    // One empty set shared by all individuals without a record, so that looking up a gene never
    // allocates.
    static const Genes none;
    return mRare ? mRare->genes : none;
}

IndividualImp::Rare &IndividualImp::ownRare()
{
    // From here on the individual has a record for the rest of its life, and deleteDead will run
    // its destructor instead of handing back the bare block.
    if (!mRare)
        mRare = std::make_unique<Rare>();
    return *mRare;
}

IndividualImp::Genes &IndividualImp::ownGenes()
{
    return ownRare().genes;
}

Species *IndividualImp::getSpecies()
{
    return getSpeciesImp();
}

int IndividualImp::multiplicity() const
{
    // Without a species an individual counts as having two copies.
    return getSpeciesImp() ? getSpeciesImp()->getGeneticMultiplicity() : 2;
}

Locus *IndividualImp::locusNamed(const jovString &name) const
{
    // Null without a species. A null locus is found in no gene map, so getAllele1 then answers
    // NullAllele and setAllele answers false.
    return getSpeciesImp() ? getSpeciesImp()->getLocus(name) : nullptr;
}

Chromosome *IndividualImp::chromosomeNamed(const jovString &name) const
{
    return getSpeciesImp() ? getSpeciesImp()->getChromosome(name) : nullptr;
}

// ---- trait values ----

jovString IndividualImp::getTraitValueAsString(const jovString &traitName, int significantFigures)
{
    // Here and in the getters below, the qualified name is what reaches the inherited version; a
    // plain call would pick this same function and recurse without end.
    return TraitValueOwnerImp::getTraitValueAsString(traitName, significantFigures);
}

float IndividualImp::getQuantTraitValue(const jovString &traitName)
{
    return TraitValueOwnerImp::getQuantTraitValue(traitName);
}

jovString IndividualImp::getDiscreteTraitValue(Trait *trait)
{
    return TraitValueOwnerImp::getDiscreteTraitValue(trait);
}

jovString IndividualImp::getDiscreteTraitValue(const jovString &traitName)
{
    return TraitValueOwnerImp::getDiscreteTraitValue(traitName);
}

std::list<Individual *> IndividualImp::getIndividualTraitValue(Trait *trait)
{
    return TraitValueOwnerImp::getIndividualTraitValue(trait);
}

std::list<Individual *> IndividualImp::getIndividualTraitValue(const jovString &traitName)
{
    return TraitValueOwnerImp::getIndividualTraitValue(traitName);
}

jovPosition IndividualImp::getPositionTraitValue(Trait *trait)
{
    return TraitValueOwnerImp::getPositionTraitValue(trait);
}

jovPosition IndividualImp::getPositionTraitValue(const jovString &traitName)
{
    return TraitValueOwnerImp::getPositionTraitValue(traitName);
}

std::list<float> IndividualImp::getQuantListTraitValue(Trait *trait)
{
    return TraitValueOwnerImp::getQuantListTraitValue(trait);
}

std::list<float> IndividualImp::getQuantListTraitValue(const jovString &traitName)
{
    return TraitValueOwnerImp::getQuantListTraitValue(traitName);
}

// ---- identity ----

void IndividualImp::setPosition(const jovPosition &position)
{
    // Only the coordinates change. A grid works out an individual's old cell from its position,
    // and it is not told of this change.
    mX = position.x;
    mY = position.y;
}

void IndividualImp::unlink()
{
    // Runs on the change from alive to dead, or from the destructor of one still alive. Those that
    // listed this individual are told first; then it takes itself off the lists it had joined.
    if (mRare && !mRare->listeners.empty())
        tellListenersOfDeath();
    removeAsListener();
}

void IndividualImp::tellListenersOfDeath()
{
    // The list is taken first: a listener may add or remove listeners while
    // it is told, and no allocation is needed.
    std::vector<IndividualListener *> listeners;
    // Needs an existing record; unlink tests for one before calling.
    listeners.swap(mRare->listeners);
    for (IndividualListener *listener : listeners)
        listener->IndividualHasDied(this);
}

void IndividualImp::setAlive(bool alive)
{
    const bool wasAlive = mAlive;
    // Set before the notices go out, so a listener that looks at the individual already finds it
    // dead.
    mAlive = alive;
    // Only the step from alive to dead unlinks. Calling this again with false sends no second
    // round of notices.
    if (alive || !wasAlive)
        return;
    unlink();
}

GenderType IndividualImp::getGender()
{
    Trait *gender = getSpeciesImp() ? getSpeciesImp()->getGenderTrait() : nullptr;
    // EitherGender means the species has no gender trait at all. Once it has one, everything but
    // the discrete state "Male" gives Female, a missing value included.
    if (!gender)
        return EitherGender;
    const TraitValue *value = find(gender);
    if (value && value->kind() == DiscreteTraitType && value->state() == "Male")
        return Male;
    return Female;
}

int IndividualImp::getTag()
{
    Trait *tag = getSpeciesImp() ? getSpeciesImp()->getTagTrait() : nullptr;
    const float value = tag ? TraitValueOwnerImp::getQuantTraitValue(tag) : NoTraitValue;
    // A missing, non-finite or huge value reads as tag 0. The limit of 2.0e9 lies below the
    // largest int, 2147483647, so the rounded result fits.
    if (value == NoTraitValue || !std::isfinite(value) || std::fabs(value) > 2.0e9f)
        return 0;
    return ZylModelGlobals::roundNumber(value);
}

bool IndividualImp::setTag(int tag)
{
    Trait *trait = getSpeciesImp() ? getSpeciesImp()->getTagTrait() : nullptr;
    // The tag is handed on as a float, which holds every whole number exactly up to 16777216 (2 to
    // the power 24). Without a tag trait the answer is false.
    return trait ? setQuantTraitValue(trait, float(tag)) : false;
}

// ---- genotype ----

std::vector<char> IndividualImp::getSequence1(const jovString &sequenceName)
{
    // The name is a preference, not a condition: if it is empty, unknown or names a sequence not
    // held here, the first sequence held is returned, and an empty vector only if there is none.
    Sequence *sequence = nullptr;
    if (!sequenceName.IsEmpty() && getSpeciesImp())
        sequence = getSpeciesImp()->getSequence(sequenceName);
    if (sequence && genes().sequences.count(sequence))
        return getSequence1(sequence);
    return genes().sequences.empty() ? std::vector<char>() : genes().sequences.begin()->second->getSequence1();
}

std::vector<char> IndividualImp::getSequence1(Sequence *sequence)
{
    // Unlike the search by name, this one has no fallback: a sequence not held gives an empty
    // vector.
    const auto it = genes().sequences.find(sequence);
    return it == genes().sequences.end() ? std::vector<char>() : it->second->getSequence1();
}

std::vector<char> *IndividualImp::getSequence1Ptr(Sequence *sequence)
{
    const auto it = genes().sequences.find(sequence);
    // Points into this individual's own store, so writing through it changes the sequence. It is
    // valid until addHaploidSequence replaces the entry or the record goes. The const of genes()
    // covers the map, not what its pointers lead to.
    return it == genes().sequences.end() ? nullptr : &it->second->bases();
}

bool IndividualImp::setSequence1(Sequence *sequence, const std::vector<char> &bases)
{
    // Changes only a sequence already held; a new one has to come from addHaploidSequence.
    std::vector<char> *held = getSequence1Ptr(sequence);
    if (!held)
        return false;
    *held = bases;
    return true;
}

IndivLocus *IndividualImp::getIndivLocus(Locus *locus)
{
    const auto it = genes().loci.find(locus);
    return it == genes().loci.end() ? nullptr : it->second.get();
}

DiploidIndivLocus *IndividualImp::getDiploidLocus(Locus *locus)
{
    IndivLocus *held = getIndivLocus(locus);
    // The static cast is valid only after isDiploid has said yes; the same holds for the
    // chromosomes below.
    return held && held->isDiploid() ? static_cast<DiploidIndivLocus *>(held) : nullptr;
}

IndivChromosome *IndividualImp::getIndivChromosome(Chromosome *chromosome)
{
    const auto it = genes().chromosomes.find(chromosome);
    return it == genes().chromosomes.end() ? nullptr : it->second.get();
}

DiploidIndivChromosome *IndividualImp::getDiploidChromosome(Chromosome *chromosome)
{
    IndivChromosome *held = getIndivChromosome(chromosome);
    return held && held->isDiploid() ? static_cast<DiploidIndivChromosome *>(held) : nullptr;
}

char IndividualImp::getAllele1(Locus *locus)
{
    IndivLocus *held = getIndivLocus(locus);
    return held ? held->getAllele1() : NullAllele;
}

char IndividualImp::getAllele1(const jovString &locusName)
{
    return getAllele1(locusNamed(locusName));
}

char IndividualImp::getAllele2(Locus *locus)
{
    IndivLocus *held = getIndivLocus(locus);
    if (!held)
        return NullAllele;
    // A locus with a single copy answers with that copy for the second allele too.
    return held->isDiploid() ? static_cast<DiploidIndivLocus *>(held)->getAllele2() : held->getAllele1();
}

char IndividualImp::getAllele2(const jovString &locusName)
{
    return getAllele2(locusNamed(locusName));
}

// An allele is kept twice, in the locus entry and in the chromosome's own map of copies, and both
// have to change together. Every refusal comes before the first write, so false means that neither
// has changed.
bool IndividualImp::setAllele(Locus *locus, char allele, bool second)
{
    IndivLocus *held = getIndivLocus(locus);
    // Also stops a null locus, which is never a key, before it is dereferenced below.
    if (!held)
        return false;
    if (second && !held->isDiploid())
        return false;
    if (Chromosome *chromosome = locus->getChromosome()) {
        IndivChromosome *copies = getIndivChromosome(chromosome);
        // If the chromosome is not held, only the locus entry is written.
        if (copies) {
            if (!second) {
                // A locus not on the Y has no place on a copy that is not an X. If copy 1 is an X
                // and copy 2 is not, such a locus accepts a first allele and refuses a second.
                if (chromosome->isSexChromosome() && !locus->getOnY() && !copies->getCopy1isX())
                    return false;
                copies->setCopy1Allele(locus, allele);
            } else {
                // The locus may hold two alleles while its chromosome holds one copy; a second
                // allele is then refused.
                if (!copies->isDiploid())
                    return false;
                auto *diploid = static_cast<DiploidIndivChromosome *>(copies);
                if (chromosome->isSexChromosome() && !locus->getOnY() && !diploid->getCopy2isX())
                    return false;
                diploid->setCopy2Allele(locus, allele);
            }
        }
    }
    if (second)
        static_cast<DiploidIndivLocus *>(held)->setAllele2(allele);
    else
        held->setAllele1(allele);
    return true;
}

bool IndividualImp::setAllele1(Locus *locus, char allele)
{
    return setAllele(locus, allele, false);
}

bool IndividualImp::setAllele1(const jovString &locusName, char allele)
{
    return setAllele(locusNamed(locusName), allele, false);
}

bool IndividualImp::setAllele2(Locus *locus, char allele)
{
    return setAllele(locus, allele, true);
}

bool IndividualImp::setAllele2(const jovString &locusName, char allele)
{
    return setAllele(locusNamed(locusName), allele, true);
}

std::map<Locus *, char> IndividualImp::getCopy1AllelesOnChromosome(Chromosome *chromosome)
{
    IndivChromosome *held = getIndivChromosome(chromosome);
    // Returned by value: changing the map does not change the individual. Alleles are changed
    // through setAllele1 and setAllele2.
    return held ? held->copy1() : std::map<Locus *, char>();
}

std::map<Locus *, char> IndividualImp::getCopy1AllelesOnChromosome(const jovString &chromosomeName)
{
    return getCopy1AllelesOnChromosome(chromosomeNamed(chromosomeName));
}

std::map<Locus *, char> IndividualImp::getCopy2AllelesOnChromosome(Chromosome *chromosome)
{
    // The species decides first: unless it has two copies the answer is empty, whatever the
    // individual holds.
    if (multiplicity() != 2)
        return {};
    DiploidIndivChromosome *held = getDiploidChromosome(chromosome);
    return held ? held->copy2() : std::map<Locus *, char>();
}

std::map<Locus *, char> IndividualImp::getCopy2AllelesOnChromosome(const jovString &chromosomeName)
{
    return getCopy2AllelesOnChromosome(chromosomeNamed(chromosomeName));
}

bool IndividualImp::getCopy1isX(Chromosome *chromosome)
{
    IndivChromosome *held = getIndivChromosome(chromosome);
    // A chromosome not held counts as an X.
    return held ? held->getCopy1isX() : true;
}

bool IndividualImp::getCopy1isX(const jovString &chromosomeName)
{
    return getCopy1isX(chromosomeNamed(chromosomeName));
}

bool IndividualImp::getCopy2isX(Chromosome *chromosome)
{
    if (multiplicity() == 1)
        return true;
    DiploidIndivChromosome *held = getDiploidChromosome(chromosome);
    return held ? held->getCopy2isX() : true;
}

bool IndividualImp::getCopy2isX(const jovString &chromosomeName)
{
    return getCopy2isX(chromosomeNamed(chromosomeName));
}

jovString IndividualImp::getGenotype(Locus *locus)
{
    // The zeros end the string after one or two letters: A and a give "Aa" in a species with two
    // copies, and just "A" otherwise.
    char letters[3] = {getAllele1(locus), 0, 0};
    if (multiplicity() == 2)
        letters[1] = getAllele2(locus);
    return jovString(letters);
}

jovString IndividualImp::getGenotype(std::vector<Locus *> &loci)
{
    jovString text;
    // Joined in the order given and without separators, so "Aa" and "Bb" give "AaBb".
    for (Locus *locus : loci)
        text += getGenotype(locus);
    return text;
}

bool IndividualImp::isGenotype(const jovString &genotype, Locus *locus)
{
    const jovString own = getGenotype(locus);
    // Tried as it is and then as switchAlleles returns it, so a match in either form counts.
    return own == genotype || ZylModelGlobals::switchAlleles(own) == genotype;
}

std::vector<std::vector<char>> IndividualImp::getDNAFromAlleles()
{
    std::vector<std::vector<char>> dna;
    const int copies = multiplicity();
    if (copies != 1 && copies != 2)
        return dna;
    // Alleles without DNA are left out, so a position in the result does not tell which locus or
    // copy it belongs to. With two copies, a locus holding a single allele adds its DNA twice,
    // because getAllele2 falls back to the first.
    for (auto &entry : genes().loci) {
        std::vector<char> first = entry.first->getAlleleDNA(entry.second->getAllele1());
        if (!first.empty())
            dna.push_back(std::move(first));
        if (copies == 2) {
            std::vector<char> second = entry.first->getAlleleDNA(getAllele2(entry.first));
            if (!second.empty())
                dna.push_back(std::move(second));
        }
    }
    return dna;
}

// ---- set-up ----

void IndividualImp::addHaploidSequence(Sequence *sequence, const std::vector<char> &bases)
{
    // Refusing null here and in the functions below keeps null keys out of the maps, which the
    // lookups rely on.
    if (!sequence)
        geneticError();
    ownGenes().sequences[sequence] = std::make_unique<IndivSeq>(bases);
}

void IndividualImp::addHaploidLocus(Locus *locus, char allele)
{
    if (!locus)
        geneticError();
    ownGenes().loci[locus] = std::make_unique<IndivLocus>(allele);
    if (Chromosome *chromosome = locus->getChromosome()) {
        // The allele reaches the chromosome's map only if the chromosome is already held; nothing
        // fills it in later. Chromosomes therefore come before their loci.
        if (IndivChromosome *copies = getIndivChromosome(chromosome))
            copies->setCopy1Allele(locus, allele);
    }
}

void IndividualImp::addDiploidLocus(Locus *locus, char allele1, char allele2)
{
    if (!locus)
        geneticError();
    ownGenes().loci[locus] = std::make_unique<DiploidIndivLocus>(allele1, allele2);
    if (Chromosome *chromosome = locus->getChromosome()) {
        if (IndivChromosome *copies = getIndivChromosome(chromosome)) {
            copies->setCopy1Allele(locus, allele1);
            // On a chromosome with one copy only the first allele is entered, while the locus
            // entry keeps both.
            if (copies->isDiploid())
                static_cast<DiploidIndivChromosome *>(copies)->setCopy2Allele(locus, allele2);
        }
    }
}

void IndividualImp::addHaploidChromosome(Chromosome *chromosome)
{
    if (!chromosome)
        geneticError();
    // Adding a chromosome again replaces it with a fresh one, and alleles of loci added before are
    // not carried over.
    ownGenes().chromosomes[chromosome] = std::make_unique<IndivChromosome>();
}

void IndividualImp::addDiploidChromosome(Chromosome *chromosome)
{
    if (!chromosome)
        geneticError();
    ownGenes().chromosomes[chromosome] = std::make_unique<DiploidIndivChromosome>();
}

// ---- comparison ----

bool IndividualImp::sameValue(Trait *trait, Individual *other)
{
    // Reads both sides through the getters and expects a non-null trait, which the callers see to.
    switch (trait->getTraitType()) {
    case DiscreteTraitType:
        return getDiscreteTraitValue(trait) == other->getDiscreteTraitValue(trait);
    case QuantTraitType:
        // From 1 upwards neighbouring floats are at least about 1.19e-7 apart, so there only
        // identical values pass; just below 1 the gap is about 6e-8 and direct neighbours count as
        // equal. NaN equals nothing, and two infinities do not match either, since their
        // difference is NaN.
        return std::fabs(double(getQuantTraitValue(trait)) - double(other->getQuantTraitValue(trait))) <= 1e-7;
    case PositionTraitType: {
        const jovPosition a = getPositionTraitValue(trait);
        const jovPosition b = other->getPositionTraitValue(trait);
        return a.x == b.x && a.y == b.y;
    }
    case IndividualTraitType:
        // Compares the pointers in list order, so the same individuals in another order count as
        // different.
        return getIndividualTraitValue(trait) == other->getIndividualTraitValue(trait);
    case QuantListTraitType: {
        const std::list<float> a = getQuantListTraitValue(trait);
        const std::list<float> b = other->getQuantListTraitValue(trait);
        // Order does not matter, and repeats count only through the size: {1, 2, 3} equals {3, 1,
        // 2}, and {1, 1, 2} also equals {1, 2, 2}.
        return a.size() == b.size() && sameElementsSomewhere(a, b) && sameElementsSomewhere(b, a);
    }
    default:
        // A trait of another type never makes two individuals differ.
        return true;
    }
}

bool IndividualImp::hasSameTraitValues(Individual *other)
{
    if (!other || other->getTraitOwner() != getTraitOwner() || !getSpeciesImp())
        return false;
    for (Trait *trait : getSpeciesImp()->getAllTraits()) {
        // Traits this individual has no value for are skipped, so the result can depend on which
        // of the two is asked.
        if (hasTraitValue(trait) && !sameValue(trait, other))
            return false;
    }
    return true;
}

bool IndividualImp::hasSameTraitValues(Individual *other, std::vector<Trait *> &traits)
{
    if (!other || other->getTraitOwner() != getTraitOwner())
        return false;
    for (Trait *trait : traits) {
        // Here each listed trait is compared, with or without a value. A null entry means not the
        // same; an empty list means the same.
        if (!trait || !sameValue(trait, other))
            return false;
    }
    return true;
}

bool IndividualImp::hasSameTraitValues(Individual *other, std::vector<jovString> &traitNames)
{
    if (!other || other->getTraitOwner() != getTraitOwner() || !getSpeciesImp())
        return false;
    for (const jovString &name : traitNames) {
        Trait *trait = getSpeciesImp()->getTrait(name);
        // A name the species does not know makes the answer false.
        if (!trait || !sameValue(trait, other))
            return false;
    }
    return true;
}

// ---- listeners ----

bool IndividualImp::hasListener(IndividualListener *listener) const
{
    return mRare && std::find(mRare->listeners.begin(), mRare->listeners.end(), listener) != mRare->listeners.end();
}

void IndividualImp::addListener(IndividualListener *listener)
{
    if (!listener)
        return;
    if (listener->ListenerIsIndividual()) {
        IndividualImp *individual = fromListener(listener);
        // A dead individual has already signed off in unlink and its destructor does not do so
        // again, so listing it could leave a pointer to freed memory here.
        if (individual == this || !individual->isAlive())
            return;
    }
    // Listed once at most, so each listener gets one notice of a death.
    if (!hasListener(listener))
        ownRare().listeners.push_back(listener);
}

void IndividualImp::removeListener(IndividualListener *listener)
{
    if (!mRare)
        return;
    std::vector<IndividualListener *> &listeners = mRare->listeners;
    const auto it = std::find(listeners.begin(), listeners.end(), listener);
    // Removing a listener that is not listed does nothing.
    if (it != listeners.end())
        listeners.erase(it);
}

void IndividualImp::IndividualHasDied(Individual *individual)
{
    TraitValueOwnerImp::IndividualHasDied(individual);
}

// ---- behaviour and cloning ----

bool IndividualImp::behave(ModelSite *site, bool init)
{
    // Having no species or no rule counts as success: there is nothing to do.
    if (!getSpeciesImp())
        return true;
    BehaviorRule *rule = init ? getSpeciesImp()->getInitBehaviorRule() : getSpeciesImp()->getSimBehaviorRule();
    if (!rule)
        return true;
    // A null site is allowed here and reaches the rule as a null simulation site.
    return rule->behaveFor(this, site ? site->getSimulationSite() : nullptr, init);
}

jovTools::jovCloneableObject *IndividualImp::cloneIndividualImp(jovTools::jovCloneableObject *object)
{
    // The object must be an IndividualImp, as the cast is not checked. Null stays null and gives
    // null back.
    auto *source = static_cast<IndividualImp *>(object);
    if (!source || !source->getSpeciesImp())
        return nullptr;
    // The species makes the copy; without one there is no clone.
    return source->getSpeciesImp()->duplicateIndividual(source);
}

// ---- gamete ----

Gamete::Gamete(SpeciesImp *species) : IndividualImp(species) {}

Gamete::~Gamete() = default;

// Asking a gamete for a second allele, or setting one, is an error, whereas the wider questions
// about a second copy further down get an empty or default answer.
char Gamete::getAllele2(Locus *)
{
    geneticError();
}

char Gamete::getAllele2(const jovString &)
{
    geneticError();
}

bool Gamete::setAllele2(Locus *, char)
{
    geneticError();
}

bool Gamete::setAllele2(const jovString &, char)
{
    geneticError();
}

jovString Gamete::getGenotype(Locus *locus)
{
    // The species of a gamete may well have two copies, and the inherited version would then ask
    // for the second allele and end in the error above. One letter is built here whatever the
    // species says.
    const char letters[2] = {getAllele1(locus), 0};
    return jovString(letters);
}

std::map<Locus *, char> Gamete::getCopy2AllelesOnChromosome(Chromosome *)
{
    return {};
}

std::map<Locus *, char> Gamete::getCopy2AllelesOnChromosome(const jovString &)
{
    return {};
}

bool Gamete::getCopy2isX(Chromosome *)
{
    // The same answer the inherited version gives when there is no second copy.
    return true;
}

bool Gamete::getCopy2isX(const jovString &)
{
    return true;
}

std::vector<std::vector<char>> Gamete::getDNAFromAlleles()
{
    std::vector<std::vector<char>> dna;
    // Reads the first allele alone, without asking for the multiplicity: with two copies the
    // inherited loop would call getAllele2, which is an error here.
    for (auto &entry : genes().loci) {
        std::vector<char> first = entry.first->getAlleleDNA(entry.second->getAllele1());
        if (!first.empty())
            dna.push_back(std::move(first));
    }
    return dna;
}

DiploidIndivLocus *Gamete::getDiploidLocus(Locus *)
{
    // Null tells callers that there is no second copy, the answer they also get for a haploid
    // locus of a normal individual.
    return nullptr;
}

DiploidIndivChromosome *Gamete::getDiploidChromosome(Chromosome *)
{
    return nullptr;
}

void Gamete::addDiploidLocus(Locus *, char, char)
{
    // Set-up of a gamete goes through the haploid functions, so that no entry with two copies gets
    // into its genes.
    geneticError();
}

void Gamete::addDiploidChromosome(Chromosome *)
{
    geneticError();
}

} // namespace ZylModel
