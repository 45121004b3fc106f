#pragma once
// One organism of a simulation: its species, its position on a running site
// (unplaced at (1e37, 1e37) until the site files it), its slot in the site's
// action array, its genotype (one copy of each sequence, the allele or
// alleles of each locus and the copy or copies of each chromosome), one value
// per trait of its species, and the listeners told when it dies. Its species
// sets it up (new, copied, crossed or fused); the running site places, moves,
// kills and finally destroys it.
//
// Reads by Trait*, Locus* and Chromosome* are the per-step path: no type
// words, no allocation for scalar reads, the gender and tag traits cached by
// the species.

#include "model/core/Individual.h"
#include "model/organism/IndivLocus.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitValueOwnerImp.h"

#include "jovTools/spatial/jovCloneableObject.h"
#include "jovTools/spatial/jovPosition.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace ZylModel {

class ChromosomeImp;
class LocusImp;
class ModelSite;
class SequenceImp;
class SpeciesImp;

// Its trait values come last among its parts, so its own small fields fill
// the room the value holder leaves behind its slots.
class IndividualImp : public Individual, public jovTools::jovCloneableObject, public TraitValueOwnerImp
{
public:
    // The array index of an individual no site has placed.
    static constexpr uint64_t NoArrayIndex = 4294967295u;

    // Empty, unplaced and alive, with no values and no genotype yet. Made
    // in its callers: a birth sets a handful of fields.
    explicit IndividualImp(SpeciesImp *species) : TraitValueOwnerImp(species)
    {
        cloneFunction = &IndividualImp::cloneIndividualImp;
    }
    // Deletes the genotype and the values. Every holder still listing the
    // individual drops it first (an individual destroyed while alive also
    // lets go of the individuals it lists), so no list keeps a destroyed one.
    ~IndividualImp() override;
    // Deletes the individuals listed, in order. One whose destruction would
    // do nothing but free its block (dead, of this class exactly, no
    // genotype or listeners, only numbers and positions held in place) has
    // its block given straight back to the pool; the blocks go back in the
    // order the deletes would have given them.
    static void deleteDead(IndividualImp *const *dead, size_t count);

    IndividualImp(const IndividualImp &) = delete;
    IndividualImp &operator=(const IndividualImp &) = delete;

    // Individuals (and gametes, of the same size) live in the shared pool of
    // individual-sized blocks; a class derived with more fields of its own
    // goes to the general heap.
    static void *operator new(size_t size);
    static void operator delete(void *block, size_t size);

    // ---- trait values (the holder's) ----
    TraitOwnerImp *getTraitOwner() override { return TraitValueOwnerImp::getTraitOwner(); }
    jovTools::jovString getTraitValueAsString(const jovTools::jovString &traitName, int significantFigures) override;
    // The per-step reads and the store of a number (the energy among them):
    // final, so a call on an individual takes the holder's inline path.
    ZYL_TRAIT_INLINE float getQuantTraitValue(Trait *trait) final { return TraitValueOwnerImp::getQuantTraitValue(trait); }
    float getQuantTraitValue(const jovTools::jovString &traitName) override;
    jovTools::jovString getDiscreteTraitValue(Trait *trait) override;
    jovTools::jovString getDiscreteTraitValue(const jovTools::jovString &traitName) override;
    ZYL_TRAIT_INLINE const jovTools::jovString &getDiscreteTraitValueRef(Trait *trait) final
    {
        return TraitValueOwnerImp::getDiscreteTraitValueRef(trait);
    }
    using TraitValueOwnerImp::setQuantTraitValue;
    ZYL_TRAIT_INLINE bool setQuantTraitValue(Trait *trait, float value) final
    {
        return TraitValueOwnerImp::setQuantTraitValue(trait, value);
    }
    std::list<Individual *> getIndividualTraitValue(Trait *trait) override;
    std::list<Individual *> getIndividualTraitValue(const jovTools::jovString &traitName) override;
    jovTools::jovPosition getPositionTraitValue(Trait *trait) override;
    jovTools::jovPosition getPositionTraitValue(const jovTools::jovString &traitName) override;
    std::list<float> getQuantListTraitValue(Trait *trait) override;
    std::list<float> getQuantListTraitValue(const jovTools::jovString &traitName) override;

    // ---- identity and place ----
    jovTools::jovPosition getPosition() override { return jovTools::jovPosition(mX, mY); }
    // The position as a value (the individual keeps only its coordinates);
    // getPosition without the virtual call.
    jovTools::jovPosition position() const { return jovTools::jovPosition(mX, mY); }
    float positionX() const { return mX; }
    float positionY() const { return mY; }
    virtual void setPosition(const jovTools::jovPosition &position);
    // What setPosition does here, without the virtual call: for callers
    // that know the individual is of this class itself.
    void placeAt(float x, float y)
    {
        mX = x;
        mY = y;
    }
    Species *getSpecies() override;
    SpeciesImp *getSpeciesImp() const { return static_cast<SpeciesImp *>(traitOwner()); }
    // Final: the step asks every individual, and needs no call for it.
    bool isAlive() final { return mAlive; }
    // False: notifies every listener in order, forgets them and stops
    // listening to the individuals this one lists. True only stores it.
    virtual void setAlive(bool alive);
    // Indexes are below NoArrayIndex (the action array counts in 32 bits).
    uint64_t getIndivArrayIndex() const { return mArrayIndex; }
    void setIndivArrayIndex(uint64_t index) { mArrayIndex = uint32_t(index); }
    // Where the individual sits in its species' list on the site that filed
    // it: the site's own record, kept here so removing needs no lookup. It
    // holds while that site's acting order holds the individual (the site
    // files both together and takes both away together); the site alone
    // knows whether it does.
    using SpeciesListPlace = std::list<Individual *>::iterator;
    SpeciesListPlace speciesListPlace() const { return mListPlace; }
    void setSpeciesListPlace(SpeciesListPlace place) { mListPlace = place; }
    // Always false.
    virtual bool inArray(const std::vector<IndividualImp *> &) { return false; }
    // From the species' "Sex" trait: "Male" gives 0, any other state 1;
    // 2 when the species has no such trait.
    GenderType getGender() override;
    // The "Tag" value rounded; 0 without a tag value.
    int getTag() override;
    bool setTag(int tag) override;
    bool isGamete() override { return false; }

    // ---- genotype ----
    // The empty name and an unknown one give the first sequence held.
    std::vector<char> getSequence1(const jovTools::jovString &sequenceName) override;
    std::vector<char> getSequence1(Sequence *sequence) override;
    // The held bases themselves; null when not held.
    virtual std::vector<char> *getSequence1Ptr(Sequence *sequence);
    // Replaces the bases when the sequence is held; false otherwise.
    virtual bool setSequence1(Sequence *sequence, const std::vector<char> &bases);
    // The null letter 'N' for a locus not held.
    char getAllele1(Locus *locus) override;
    char getAllele1(const jovTools::jovString &locusName) override;
    // Allele 1 when the holder has no second allele (haploid species).
    char getAllele2(Locus *locus) override;
    char getAllele2(const jovTools::jovString &locusName) override;
    // An X-linked allele is not stored on a Y copy (false, nothing changes);
    // on a chromosome the copy only takes an allele its locus has.
    bool setAllele1(Locus *locus, char allele) override;
    bool setAllele1(const jovTools::jovString &locusName, char allele) override;
    bool setAllele2(Locus *locus, char allele) override;
    bool setAllele2(const jovTools::jovString &locusName, char allele) override;
    std::map<Locus *, char> getCopy1AllelesOnChromosome(Chromosome *chromosome) override;
    std::map<Locus *, char> getCopy1AllelesOnChromosome(const jovTools::jovString &chromosomeName) override;
    // Empty unless the species is diploid.
    std::map<Locus *, char> getCopy2AllelesOnChromosome(Chromosome *chromosome) override;
    std::map<Locus *, char> getCopy2AllelesOnChromosome(const jovTools::jovString &chromosomeName) override;
    bool getCopy1isX(Chromosome *chromosome) override;
    bool getCopy1isX(const jovTools::jovString &chromosomeName) override;
    // True for a haploid species.
    bool getCopy2isX(Chromosome *chromosome) override;
    bool getCopy2isX(const jovTools::jovString &chromosomeName) override;
    // Allele 1's letter, then allele 2's for a diploid species.
    jovTools::jovString getGenotype(Locus *locus) override;
    jovTools::jovString getGenotype(std::vector<Locus *> &loci) override;
    // Equal to the genotype or to it with the two letters swapped.
    bool isGenotype(const jovTools::jovString &genotype, Locus *locus) override;
    // The DNA of each allele held, locus by locus; empty DNA left out.
    std::vector<std::vector<char>> getDNAFromAlleles() override;
    virtual IndivLocus *getIndivLocus(Locus *locus);
    virtual DiploidIndivLocus *getDiploidLocus(Locus *locus);
    virtual IndivChromosome *getIndivChromosome(Chromosome *chromosome);
    virtual DiploidIndivChromosome *getDiploidChromosome(Chromosome *chromosome);

    // ---- set-up by the species (chromosomes before the loci on them) ----
    virtual void addHaploidSequence(Sequence *sequence, const std::vector<char> &bases);
    virtual void addHaploidLocus(Locus *locus, char allele);
    virtual void addDiploidLocus(Locus *locus, char allele1, char allele2);
    virtual void addHaploidChromosome(Chromosome *chromosome);
    virtual void addDiploidChromosome(Chromosome *chromosome);

    // ---- comparison ----
    bool hasSameTraitValues(Individual *other) override;
    bool hasSameTraitValues(Individual *other, std::vector<Trait *> &traits) override;
    bool hasSameTraitValues(Individual *other, std::vector<jovTools::jovString> &traitNames) override;

    // ---- listeners ----
    void addListener(IndividualListener *listener) override;
    void removeListener(IndividualListener *listener) override;
    void IndividualHasDied(Individual *individual) override;
    bool ListenerIsIndividual() override { return true; }
    size_t listenerCount() const { return mRare ? mRare->listeners.size() : 0; }
    bool hasListener(IndividualListener *listener) const;

    // ---- behaviour ----
    // Runs the species' init or step behaviour rule chain here; true
    // without a rule. A site's step does the same with the rule and the
    // running site looked up once per species (BehaviorRule::behaveFor), so
    // this is no place to change what an individual does.
    bool behave(ModelSite *site, bool init);

    // The clone function: the individual as it stands, copied by its
    // species (same genotype, every trait value it holds), or null.
    static jovTools::jovCloneableObject *cloneIndividualImp(jovTools::jovCloneableObject *object);

    // The individual behind a listener that answers ListenerIsIndividual
    // with true.
    static IndividualImp *fromListener(IndividualListener *listener);

protected:
    int multiplicity() const;
    Locus *locusNamed(const jovTools::jovString &name) const;
    Chromosome *chromosomeNamed(const jovTools::jovString &name) const;
    bool sameValue(Trait *trait, Individual *other);
    // Copy 1 or 2 of a chromosome; every failure as "Error implementing
    // genetic code".
    bool setAllele(Locus *locus, char allele, bool second);
    void unlink();
    // The listeners' part of unlink, for the few individuals that have any.
    [[gnu::noinline]] void tellListenersOfDeath();

    // First, right behind the trait value holder's fields.
    bool mAlive = true;
    uint32_t mArrayIndex = uint32_t(NoArrayIndex);
    float mX = NoTraitValue;
    float mY = NoTraitValue;
    // The genotype's parts. Made with the first part added: individuals of
    // a species without genetics carry no empty tables.
    struct Genes
    {
        std::map<Sequence *, std::unique_ptr<IndivSeq>> sequences;
        std::map<Locus *, std::unique_ptr<IndivLocus>> loci;
        std::map<Chromosome *, std::unique_ptr<IndivChromosome>> chromosomes;
    };
    // What few individuals have: a genotype and listeners, made with the
    // first part or listener added.
    struct Rare
    {
        Genes genes;
        std::vector<IndividualListener *> listeners;
    };
    // Empty tables while nothing was added.
    const Genes &genes() const;
    Genes &ownGenes();
    Rare &ownRare();
    std::unique_ptr<Rare> mRare;
    SpeciesListPlace mListPlace;
};

// A haploid individual made by meiosis and fused in sexual reproduction: one
// allele per locus and one copy per chromosome. Its second-allele and diploid
// operations throw "Error implementing genetic code".
class Gamete : public IndividualImp
{
public:
    explicit Gamete(SpeciesImp *species);
    ~Gamete() override;

    bool isGamete() override { return true; }
    char getAllele2(Locus *locus) override;
    char getAllele2(const jovTools::jovString &locusName) override;
    bool setAllele2(Locus *locus, char allele) override;
    bool setAllele2(const jovTools::jovString &locusName, char allele) override;
    jovTools::jovString getGenotype(Locus *locus) override;
    using IndividualImp::getGenotype;
    std::map<Locus *, char> getCopy2AllelesOnChromosome(Chromosome *chromosome) override;
    std::map<Locus *, char> getCopy2AllelesOnChromosome(const jovTools::jovString &chromosomeName) override;
    bool getCopy2isX(Chromosome *chromosome) override;
    bool getCopy2isX(const jovTools::jovString &chromosomeName) override;
    std::vector<std::vector<char>> getDNAFromAlleles() override;
    DiploidIndivLocus *getDiploidLocus(Locus *locus) override;
    DiploidIndivChromosome *getDiploidChromosome(Chromosome *chromosome) override;
    void addDiploidLocus(Locus *locus, char allele1, char allele2) override;
    void addDiploidChromosome(Chromosome *chromosome) override;
};

} // namespace ZylModel
