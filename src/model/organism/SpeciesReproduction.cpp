// How a species gives individuals their genotype and trait values: new
// individuals and gametes with random initial genetics, copies, gametes by
// meiosis (whole chromosome copies, no crossing-over), zygotes of two gametes
// and the offspring of two parents. Architecture walks run sequences in name
// order, then unlinked loci in the order they were added, then chromosomes
// in name order; that order is the order of the random draws.

#include "model/core/ZylModelException.h"
#include "model/organism/GeneticSupport.h"
#include "model/organism/ChromosomeImp.h"
#include "model/organism/Draws.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/LocusImp.h"
#include "model/organism/SequenceImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/param/ChangeGeneration.h"

#include <functional>
#include <memory>
#include <typeinfo>

namespace ZylModel {

using jovTools::jovString;

namespace {

using genetics::NullAllele;
using genetics::geneticError;

// Engine exceptions pass on with their own text; anything else becomes
// "Simulation error".
template <class Work>
auto guarded(Work work) -> decltype(work())
{
    try {
        // The return type is taken from the work itself, so the same wrapper serves the void setup
        // bodies and those that return a pointer or a bool.
        return work();
    } catch (const ZylModelException &error) {
        // A fresh exception is built from the message alone, so the text gets through unchanged
        // but a more derived exception type does not.
        throw ZylModelException(error.message);
    } catch (...) {
        throw ZylModelException("Simulation error");
    }
}

LocusImp *locusImp(Locus *locus)
{
    // The cast is unchecked: it relies on the loci of a species being LocusImp objects, the type
    // its own addLocus takes.
    return static_cast<LocusImp *>(locus);
}

char mutated(Locus *locus, char allele, bool mutate = true)
{
    // The allele is a by-value copy that doMutations changes in place, so the holder's own allele
    // is untouched and the result has to be taken from the return value.
    if (mutate)
        locusImp(locus)->doMutations(allele);
    return allele;
}

char alleleIn(const ChromosomeCopy &copy, Locus *locus)
{
    const auto it = copy.find(locus);
    // A locus the copy does not list reads as NullAllele, which lets callers pair two copies
    // without testing each locus first.
    return it == copy.end() ? NullAllele : it->second;
}

IndividualImp *asImp(Individual *individual)
{
    // Null comes back for a null argument as well as for an individual of another class, so one
    // test of the result covers both.
    return dynamic_cast<IndividualImp *>(individual);
}

} // namespace

bool SpeciesImp::ownsIndividual(Individual *individual)
{
    // The null test comes first because the rest dereferences the pointer. This species has two
    // bases, so it is converted to its Species part before the comparison. Once this returns true,
    // asImp on the same pointer is not null.
    return individual && individual->getSpecies() == static_cast<Species *>(this) && asImp(individual);
}

void SpeciesImp::setGenderValue(IndividualImp *individual, bool female)
{
    // The gender trait must exist; each caller tests mGenderTrait before coming here. The value is
    // set by the state's name, so these two strings have to match the trait's states.
    individual->setDiscreteTraitValue(mGenderTrait, female ? jovString("Female") : jovString("Male"));
}

// ---- new individuals ----

inline const TraitValueOwnerImp::NewValuesPlan *SpeciesImp::newPlan()
{
    // The plan is keyed on the engine's change count. A plan not yet worked out has generation 0
    // and plain false, so even a count of 0 gives null rather than an empty plan.
    const unsigned generation = modelChangeGeneration();
    if (__builtin_expect(mNewPlan.generation != generation, 0)) {
        // The rebuild is kept out of line because it runs once per change count, while the test
        // around it runs for each new individual.
        [this, generation]() __attribute__((noinline, cold)) {
            mNewPlan.plain = TraitValueOwnerImp::planPlainNewTraitValues(mTraits, mNewPlan.values);
            // The generation is stored last: if the planning throws, the old count stays and the
            // next call works the plan out again.
            mNewPlan.generation = generation;
        }();
    }
    // A refusal is remembered too, so a trait list that does not qualify is not examined again
    // until the count moves. The pointer refers to the species' own plan, which the next rebuild
    // overwrites.
    return mNewPlan.plain ? &mNewPlan.values : nullptr;
}

void SpeciesImp::setupNewIndividual(IndividualImp *&individual, GenderType gender, SimulationSite *site)
{
    // The engine's own individual of a species without genetics or gender
    // takes its values by the species' plan when it has one: what the
    // one-pass fill below does, without working the traits out again.
    if ((mGeneticMultiplicity == 1 || mGeneticMultiplicity == 2) && !mGenderTrait && mSequences.empty() &&
        mUnlinkedLoci.empty() && mChromosomes.empty() && &typeid(*individual) == &typeid(IndividualImp) &&
        individual->traitOwner() == this) {
        // The condition above compares the exact class, so a subclass such as Gamete goes the
        // general way. A multiplicity other than 1 or 2 also goes there, to be refused. The
        // requested gender plays no part here: there is neither a gender trait nor a sex
        // chromosome to apply it to.
        if (const TraitValueOwnerImp::NewValuesPlan *plan = newPlan()) {
            // When the fill answers false, control drops to the general path below, which sets up
            // the values from the trait list instead.
            if (guarded([&] {
                    individual->reserveTraitValues(mTraits.size());
                    return individual->fillPlannedNewTraitValues(*plan);
                }))
                return;
        }
    }
    // Everything else out of line, so the planned fill above keeps a small
    // frame.
    [&]() __attribute__((noinline)) {
        guarded([&] {
            const int copies = mGeneticMultiplicity;
            // Refused before anything is added, so the caller's individual is still empty when the
            // exception leaves.
            if (copies != 1 && copies != 2)
                geneticError();
            // A sequence is held once per individual even in a diploid species, so this step does
            // not depend on the number of copies.
            for (auto &entry : mSequences)
                individual->addHaploidSequence(entry.second, entry.second->getInitialSequence());
            for (LocusImp *locus : mUnlinkedLoci) {
                if (copies == 2) {
                    // The two draws are separate statements on purpose: as arguments of one call
                    // their order would be unspecified, and the same random stream could give
                    // different genotypes.
                    const char first = locus->getRandomInitialAllele();
                    const char second = locus->getRandomInitialAllele();
                    individual->addDiploidLocus(locus, first, second);
                } else {
                    individual->addHaploidLocus(locus, locus->getRandomInitialAllele());
                }
            }
            for (auto &entry : mChromosomes) {
                ChromosomeImp *chromosome = entry.second;
                const bool sex = chromosome->isSexChromosome();
                if (copies == 2) {
                    individual->addDiploidChromosome(chromosome);
                    // Copy 1 of a sex chromosome is X in either gender; copy 2 decides. Female
                    // gives X and X, Male gives X and Y, and EitherGender draws: 0.3 gives a
                    // second X, 0.7 a Y. For other chromosomes the flag stays true and has no
                    // effect.
                    bool copy2isX = true;
                    if (sex) {
                        if (gender == Female)
                            copy2isX = true;
                        else if (gender == EitherGender)
                            copy2isX = Draws::random01() < 0.5f;
                        else
                            copy2isX = false;
                        // The held chromosome can be looked up only after addDiploidChromosome has
                        // put it into the individual, so the sex flags are set here and not
                        // earlier.
                        DiploidIndivChromosome *held = individual->getDiploidChromosome(chromosome);
                        if (held) {
                            held->setCopy1Sex(true);
                            held->setCopy2Sex(copy2isX);
                        }
                    }
                    for (const LocusLocation &place : chromosome->getLoci()) {
                        LocusImp *locus = locusImp(place.locus);
                        const char first = locus->getRandomInitialAllele();
                        // A locus that is not on the Y gets no second allele when copy 2 is a Y,
                        // and no draw is spent on it. So in a male such a locus takes one draw,
                        // and a locus on the Y takes two.
                        const char second = (sex && !copy2isX && !locus->getOnY()) ? NullAllele
                                                                                   : locus->getRandomInitialAllele();
                        individual->addDiploidLocus(locus, first, second);
                    }
                } else {
                    individual->addHaploidChromosome(chromosome);
                    for (const LocusLocation &place : chromosome->getLoci())
                        individual->addHaploidLocus(place.locus, locusImp(place.locus)->getRandomInitialAllele());
                }
            }
            // Trait values come after the whole genotype, so that an initial value depending on
            // alleles finds them in place.
            individual->reserveTraitValues(mTraits.size());
            // The engine's own individual of this species takes its slots and
            // initial values straight from the trait list; any other class through
            // its own overrides. Without a gender trait, plain traits get their
            // slots and values in one pass.
            if (typeid(*individual) == typeid(IndividualImp) && individual->traitOwner() == this) {
                // With a gender trait the one-pass fill is not even tried, because the gender slot
                // has to come last. Without one, a false answer from the fill leads to the
                // slot-by-slot way.
                if (mGenderTrait || !individual->fillPlainNewTraitValues(mTraits)) {
                    // All slots are added before the first value is initialised, the gender slot
                    // last wherever it stands in the list: Age, Sex, Mass gives slots in the order
                    // Age, Mass, Sex.
                    for (Trait *trait : mTraits) {
                        if (trait != mGenderTrait)
                            individual->addNewTraitValue(trait);
                    }
                    if (mGenderTrait)
                        individual->addNewTraitValue(mGenderTrait);
                    individual->initializeNewTraitValues(mTraits, individual, site);
                }
            } else {
                // The same order as above, but through the virtual methods, so that a class with
                // its own handling of trait values sees each step.
                for (Trait *trait : mTraits) {
                    if (trait != mGenderTrait)
                        individual->addTraitValue(trait);
                }
                if (mGenderTrait)
                    individual->addTraitValue(mGenderTrait);
                individual->initializeTraitValues(individual, site);
            }
            // The requested gender is written after initialisation, or the trait's own initial
            // value would replace it. EitherGender keeps the initial value. A genetic gender trait
            // is left alone, since the sex chromosomes were already chosen above to suit the
            // request.
            if (mGenderTrait && gender != EitherGender && mGenderTrait->getInitType() != GeneticInit)
                setGenderValue(individual, gender == Female);
        });
    }();
}

void SpeciesImp::setupNewGamete(IndividualImp *&gamete, GenderType gender, SimulationSite *site)
{
    guarded([&] {
        // A gamete gets one copy of everything, so there is a single allele draw per locus here
        // where a diploid individual takes two.
        for (auto &entry : mSequences)
            gamete->addHaploidSequence(entry.second, entry.second->getInitialSequence());
        for (LocusImp *locus : mUnlinkedLoci)
            gamete->addHaploidLocus(locus, locus->getRandomInitialAllele());
        // EitherGender is settled once, before the chromosomes, so that the sex chromosome and the
        // gender value set further down rest on the same choice. Without a gender trait it stays
        // unsettled and no draw is made here.
        if (gender == EitherGender && mGenderTrait)
            gender = Draws::random01() < 0.5f ? Female : Male;
        for (auto &entry : mChromosomes) {
            ChromosomeImp *chromosome = entry.second;
            gamete->addHaploidChromosome(chromosome);
            bool isX = true;
            if (chromosome->isSexChromosome()) {
                // Female gives an X without a draw. Any other gender draws, so a male gamete
                // carries X for 0.3 and Y for 0.7.
                isX = gender == Female ? true : Draws::random01() < 0.5f;
                if (IndivChromosome *held = gamete->getIndivChromosome(chromosome))
                    held->setCopy1Sex(isX);
            }
            for (const LocusLocation &place : chromosome->getLoci()) {
                LocusImp *locus = locusImp(place.locus);
                // As in a new individual, a Y copy holds NullAllele at a locus that is not on the
                // Y, and that locus uses up no draw.
                const char allele = (!isX && !locus->getOnY()) ? NullAllele : locus->getRandomInitialAllele();
                gamete->addHaploidLocus(locus, allele);
            }
        }
        if (mGenderTrait) {
            // Gender gets its slot and value first here, so it is already set when the other
            // traits are initialised below. By now gender is no longer EitherGender, because the
            // draw above settles it whenever this trait exists.
            gamete->addTraitValue(mGenderTrait);
            setGenderValue(gamete, gender == Female);
        }
        for (Trait *trait : mTraits) {
            // Genetic traits get no slot in a gamete. The others are added and initialised one at
            // a time, so a trait is given its value before the slots of later traits exist.
            if (trait == mGenderTrait || trait->getInitType() == GeneticInit)
                continue;
            gamete->addTraitValue(trait);
            gamete->initializeTraitValue(trait, gamete, site);
        }
    });
}

// ---- copies ----

// Taken in copyIndividual (its only caller): the plan is made again, out of
// the way, only when the change count or the copy choice moved.
inline const SpeciesImp::CopyPlan *SpeciesImp::copyPlan(bool copyValues)
{
    // The plan depends on two things, the change count and whether parent values are copied.
    // Callers that alternate between the two copy choices make it rebuild at each switch.
    const unsigned generation = modelChangeGeneration();
    if (__builtin_expect(mCopyPlan.generation != generation || mCopyPlan.copyValues != copyValues, 0)) {
        [this, generation, copyValues]() __attribute__((noinline, cold)) {
            // Every trait (few enough to stay in a holder's own room) with its
            // plain default number; else no plan. Working out such a number reads
            // the trait only, so the plan lists the traits in rising address
            // order, as fillNewTraitValues places their slots, whatever their
            // order in the species' list (a trait listed twice: no plan).
            CopyPlan plan;
            // The new plan is built in a local and assigned whole at the end, so an exception on
            // the way leaves the old plan with its old key.
            plan.copyValues = copyValues;
            // More traits than the arrays hold switches the plan off here, and the loop below does
            // not run. An empty trait list does qualify, with a count of 0.
            plan.plain = mTraits.size() <= CopyPlan::kMostTraits;
            // std::less gives a total order over unrelated pointers, which the built-in < does not
            // guarantee.
            const std::less<Trait *> below;
            for (size_t i = 0; plan.plain && i < mTraits.size(); ++i) {
                Trait *trait = mTraits[i];
                float value = 0.0f;
                // One trait without a plain default number ends the loop after this pass. The
                // entries filled so far do no harm, because the count then becomes 0.
                plan.plain = TraitValueOwnerImp::plainDefaultQuant(trait, copyValues, value);
                // An insertion sort that moves traits and values together. With addresses 30, 10,
                // 20 the array goes from 30 to 10, 30; then 20 moves past 30, stops at 10 and
                // gives 10, 20, 30.
                size_t at = i;
                while (at > 0 && below(trait, plan.traits[at - 1])) {
                    plan.traits[at] = plan.traits[at - 1];
                    plan.values[at] = plan.values[at - 1];
                    --at;
                }
                // The shift stops at the first entry not above the new trait, so an equal one is
                // directly to the left and this single comparison finds a repeat.
                if (at > 0 && plan.traits[at - 1] == trait)
                    plan.plain = false;
                plan.traits[at] = trait;
                plan.values[at] = value;
            }
            plan.count = plan.plain ? uint8_t(mTraits.size()) : 0;
            plan.generation = generation;
            mCopyPlan = plan;
        }();
    }
    // Null means that the values must be filled one by one. That answer is cached like a usable
    // plan, until the change count or the copy choice moves.
    return mCopyPlan.plain ? &mCopyPlan : nullptr;
}

void SpeciesImp::copyIndividual(IndividualImp *source, IndividualImp *target, bool mutate, bool copyTraitValues,
                                SimulationSite *site)
{
    // A missing source or target is passed over silently, with no exception.
    if (!source || !target)
        return;
    // The usual birth, the engine's own individual of a species without
    // genetics whose plan of plain default numbers is current: placed and
    // filled as below, in a short frame.
    if (&typeid(*target) == &typeid(IndividualImp) && mSequences.empty() && mUnlinkedLoci.empty() &&
        mChromosomes.empty() && mCopyPlan.generation == modelChangeGeneration() &&
        mCopyPlan.copyValues == copyTraitValues && mCopyPlan.plain) [[likely]] {
        // This path uses a plan but does not make one. After a change the first copy goes through
        // the general path below, where copyPlan renews the plan, and later copies come here
        // again. With no genotype to copy, mutate is not needed.
        target->placeAt(source->positionX(), source->positionY());
        // If the target does not accept the planned numbers, its position is already set and only
        // the values remain to be filled one by one.
        if (target->fillPlainDefaults(mCopyPlan.traits, mCopyPlan.values, mCopyPlan.count))
            return;
        target->fillNewTraitValues(mTraits, source, copyTraitValues, target, site);
        return;
    }
    [&]() __attribute__((noinline)) {
        // The engine's own individual takes the position without a call.
        if (&typeid(*target) == &typeid(IndividualImp))
            target->placeAt(source->positionX(), source->positionY());
        else
            target->setPosition(source->position());
        // A species without genetics copies the trait values only: plain
        // default numbers as planned, others one by one.
        if (mSequences.empty() && mUnlinkedLoci.empty() && mChromosomes.empty()) {
            // copyPlan returns null for a list that does not qualify, and the fill itself may
            // refuse; both cases end in the same general fill.
            if (const CopyPlan *plan = copyPlan(copyTraitValues))
                if (target->fillPlainDefaults(plan->traits, plan->values, plan->count))
                    return;
            target->fillNewTraitValues(mTraits, source, copyTraitValues, target, site);
            return;
        }
        // The genotype goes in before the trait values, the same order as in a new individual.
        copyGenotype(source, target, mutate);
        target->fillNewTraitValues(mTraits, source, copyTraitValues, target, site);
    }();
}

void SpeciesImp::copyGenotype(IndividualImp *source, IndividualImp *target, bool mutate)
{
    for (auto &entry : mSequences) {
        // The bases are a copy, so mutating them leaves the source's sequence as it was.
        std::vector<char> bases = source->getSequence1(entry.second);
        if (mutate)
            entry.second->doMutations(bases);
        target->addHaploidSequence(entry.second, bases);
    }
    // A gamete has one copy of each locus even in a diploid species, so its copy is built the
    // haploid way too; asking it for a second allele would make no sense.
    const bool haploid = mGeneticMultiplicity == 1 || source->isGamete();
    for (LocusImp *locus : mUnlinkedLoci) {
        if (haploid) {
            target->addHaploidLocus(locus, mutated(locus, source->getAllele1(locus), mutate));
        } else {
            // Allele 1 is mutated before allele 2, in separate statements, which keeps the order
            // of the mutation draws fixed.
            const char first = mutated(locus, source->getAllele1(locus), mutate);
            const char second = mutated(locus, source->getAllele2(locus), mutate);
            target->addDiploidLocus(locus, first, second);
        }
    }
    for (auto &entry : mChromosomes) {
        ChromosomeImp *chromosome = entry.second;
        const bool sex = chromosome->isSexChromosome();
        if (haploid) {
            target->addHaploidChromosome(chromosome);
            if (sex) {
                if (IndivChromosome *held = target->getIndivChromosome(chromosome))
                    held->setCopy1Sex(source->getCopy1isX(chromosome));
            }
            for (const LocusLocation &place : chromosome->getLoci())
                target->addHaploidLocus(place.locus, mutated(place.locus, source->getAllele1(place.locus), mutate));
        } else {
            target->addDiploidChromosome(chromosome);
            if (sex) {
                // Both X or Y flags come from the source, so a copy keeps the source's sex
                // chromosomes with no draw.
                if (DiploidIndivChromosome *held = target->getDiploidChromosome(chromosome)) {
                    held->setCopy1Sex(source->getCopy1isX(chromosome));
                    held->setCopy2Sex(source->getCopy2isX(chromosome));
                }
            }
            for (const LocusLocation &place : chromosome->getLoci()) {
                const char first = mutated(place.locus, source->getAllele1(place.locus), mutate);
                const char second = mutated(place.locus, source->getAllele2(place.locus), mutate);
                target->addDiploidLocus(place.locus, first, second);
            }
        }
    }
}

Individual *SpeciesImp::copyIndividual(Individual *source, bool mutate, bool copyTraitValues, SimulationSite *site)
{
    // This also turns away null and individuals of a foreign class, so the asImp below gives a
    // usable pointer.
    if (!ownsIndividual(source))
        return nullptr;
    // The unique_ptr deletes the half-filled copy if the copying throws; release hands the
    // finished one to the caller, who then owns it.
    std::unique_ptr<IndividualImp> copy(new IndividualImp(this));
    IndividualImp *target = copy.get();
    copyIndividual(asImp(source), target, mutate, copyTraitValues, site);
    return copy.release();
}

IndividualImp *SpeciesImp::duplicateIndividual(IndividualImp *source)
{
    if (!ownsIndividual(source))
        return nullptr;
    std::unique_ptr<IndividualImp> copy(new IndividualImp(this));
    IndividualImp *target = copy.get();
    target->setPosition(source->position());
    // Passing false skips the mutation step, so the genotype is taken over unchanged and uses no
    // random draws for mutation.
    copyGenotype(source, target, false);
    // Every value the source holds, whatever its trait's choice of what a
    // child takes from its parent: nothing is drawn or initialised anew.
    target->copyAllTraitValues(source);
    return copy.release();
}

// ---- gametes ----

IndividualImp *SpeciesImp::gameteFrom(IndividualImp *parent, const std::map<Locus *, int> *lociCopies,
                                      const std::map<Chromosome *, int> *chromosomeCopies, bool copyTraitValues)
{
    // makeGamete takes allele 1 on r <= 0.5; a specific gamete draws its
    // unlisted loci with r < 0.5.
    const bool specific = lociCopies != nullptr;
    std::unique_ptr<IndividualImp> made(new Gamete(this));
    IndividualImp *gamete = made.get();
    for (auto &entry : mSequences) {
        std::vector<char> bases = parent->getSequence1(entry.second);
        // Mutation happens while the gamete is made. fuseGametes therefore passes the alleles and
        // sequences on as they are; mutating there as well would apply the rates twice.
        entry.second->doMutations(bases);
        gamete->addHaploidSequence(entry.second, bases);
    }
    for (LocusImp *locus : mUnlinkedLoci) {
        bool first = false;
        // For an ordinary gamete the iterator is only a placeholder; the test on specific below
        // keeps it from being compared or read.
        const auto listed = specific ? lociCopies->find(locus) : std::map<Locus *, int>::const_iterator();
        if (specific && listed != lociCopies->end()) {
            // A listed locus takes no draw, so listing one also shifts which random numbers the
            // later loci receive.
            first = listed->second == 1;
        } else {
            const float r = Draws::random01();
            first = specific ? r < 0.5f : r <= 0.5f;
        }
        const char allele = first ? parent->getAllele1(locus) : parent->getAllele2(locus);
        gamete->addHaploidLocus(locus, mutated(locus, allele));
    }
    for (auto &entry : mChromosomes) {
        ChromosomeImp *chromosome = entry.second;
        gamete->addHaploidChromosome(chromosome);
        bool first = false;
        // One choice is made for the whole chromosome. The single draw comes before any mutation
        // of its alleles, and a listed chromosome skips it.
        if (chromosomeCopies) {
            const auto listed = chromosomeCopies->find(chromosome);
            first = listed != chromosomeCopies->end() ? listed->second == 1 : Draws::random01() < 0.5f;
        } else {
            first = Draws::random01() < 0.5f;
        }
        if (chromosome->isSexChromosome()) {
            // The flag follows the chosen copy. With a parent whose copy 1 is X and copy 2 is Y,
            // first gives an X gamete and otherwise a Y gamete.
            if (IndivChromosome *held = gamete->getIndivChromosome(chromosome))
                held->setCopy1Sex(first ? parent->getCopy1isX(chromosome) : parent->getCopy2isX(chromosome));
        }
        // All loci come from the same copy as the flag above, so linked alleles stay together and
        // agree with the X or Y mark.
        const ChromosomeCopy copy = first ? parent->getCopy1AllelesOnChromosome(chromosome)
                                          : parent->getCopy2AllelesOnChromosome(chromosome);
        for (const auto &allele : copy)
            gamete->addHaploidLocus(allele.first, mutated(allele.first, allele.second));
    }
    for (Trait *trait : mTraits) {
        if (trait == mGenderTrait || trait->getInitType() == GeneticInit)
            continue;
        // A value not copied from the parent stays as addTraitValue left it: unlike
        // setupNewGamete, nothing is initialised here.
        gamete->addTraitValue(trait);
        if (copyTraitValues && trait->getCopyParentValue())
            gamete->copyTraitValue(trait, parent);
    }
    if (mGenderTrait) {
        gamete->addTraitValue(mGenderTrait);
        // The gamete records the gender of the parent that made it, not the sex chromosome it
        // carries: a male's gamete reads Male whether it got the X or the Y.
        setGenderValue(gamete, parent->getGender() == Female);
    }
    return made.release();
}

Individual *SpeciesImp::makeGamete(Individual *parent, bool copyTraitValues)
{
    return guarded([&]() -> Individual * {
        // Null answers a haploid species, a null parent or one of another class. makeGametes
        // checks species and gamete state itself before it calls this.
        IndividualImp *source = asImp(parent);
        if (mGeneticMultiplicity == 1 || !source)
            return nullptr;
        return gameteFrom(source, nullptr, nullptr, copyTraitValues);
    });
}

Individual *SpeciesImp::makeSpecificGamete(Individual *parent, const std::map<Locus *, int> &lociCopies,
                                           const std::map<Chromosome *, int> &chromosomeCopies,
                                           bool copyTraitValues)
{
    return guarded([&]() -> Individual * {
        IndividualImp *source = asImp(parent);
        // A parent that is itself a gamete has a single copy, so there would be no second one to
        // choose.
        if (mGeneticMultiplicity == 1 || !source || source->isGamete())
            return nullptr;
        return gameteFrom(source, &lociCopies, &chromosomeCopies, copyTraitValues);
    });
}

std::vector<Individual *> SpeciesImp::makeGametes(Individual *parent, int count)
{
    std::vector<Individual *> gametes;
    if (!ownsIndividual(parent) || parent->isGamete())
        return gametes;
    try {
        // A count of zero or less leaves the list empty. Trait values are not copied from the
        // parent in this form.
        for (int i = 0; i < count; ++i)
            gametes.push_back(makeGamete(parent, false));
    } catch (...) {
        // The gametes made so far belong to this call until it returns, so they are deleted before
        // the exception goes on unchanged. Deleting a null entry does nothing.
        for (Individual *gamete : gametes)
            delete gamete;
        throw;
    }
    return gametes;
}

IndividualImp *SpeciesImp::fuseGametes(Individual *first, Individual *second, bool copyTraitValues,
                                       SimulationSite *site)
{
    return guarded([&]() -> IndividualImp * {
        IndividualImp *one = asImp(first);
        IndividualImp *two = asImp(second);
        if (!one || !two || !one->isGamete() || !two->isGamete() || mGeneticMultiplicity != 2)
            return nullptr;
        std::unique_ptr<IndividualImp> made(new IndividualImp(this));
        IndividualImp *zygote = made.get();
        for (auto &entry : mSequences) {
            // The zygote holds a sequence once, so one gamete, drawn for each sequence, supplies
            // it whole.
            IndividualImp *from = Draws::random01() < 0.5f ? one : two;
            zygote->addHaploidSequence(entry.second, from->getSequence1(entry.second));
        }
        // The first gamete gives copy 1 and the second copy 2, with no draw: the choice among a
        // parent's alleles was made when the gametes were.
        for (LocusImp *locus : mUnlinkedLoci)
            zygote->addDiploidLocus(locus, one->getAllele1(locus), two->getAllele1(locus));
        for (auto &entry : mChromosomes) {
            ChromosomeImp *chromosome = entry.second;
            zygote->addDiploidChromosome(chromosome);
            if (chromosome->isSexChromosome()) {
                if (DiploidIndivChromosome *held = zygote->getDiploidChromosome(chromosome)) {
                    // A gamete has only a copy 1, so each one's flag is read from there. An X
                    // gamete first and a Y gamete second give a zygote with X and Y.
                    held->setCopy1Sex(one->getCopy1isX(chromosome));
                    held->setCopy2Sex(two->getCopy1isX(chromosome));
                }
            }
            const ChromosomeCopy copy1 = one->getCopy1AllelesOnChromosome(chromosome);
            const ChromosomeCopy copy2 = two->getCopy1AllelesOnChromosome(chromosome);
            // The second allele is looked up by locus rather than by position; where the second
            // copy lacks the locus it becomes NullAllele.
            for (const auto &allele : copy1)
                zygote->addDiploidLocus(allele.first, allele.second, alleleIn(copy2, allele.first));
        }
        for (Trait *trait : mTraits) {
            zygote->addTraitValue(trait);
            const int init = trait->getInitType();
            // Only default and distribution traits can take a gamete's value; the others, genetic
            // ones among them, are initialised from the zygote. The draw is made for each copied
            // trait, so one value may come from the first gamete and the next from the second.
            if (copyTraitValues && trait->getCopyParentValue() && (init == DefaultValueInit || init == DistributionInit))
                zygote->copyTraitValue(trait, Draws::random01() < 0.5f ? one : two);
            else
                zygote->initializeTraitValue(trait, zygote, site);
        }
        return made.release();
    });
}

Individual *SpeciesImp::fuseGametes(Individual *first, Individual *second)
{
    // isGamete is called only after ownsIndividual has ruled out null.
    if (!ownsIndividual(first) || !ownsIndividual(second) || !first->isGamete() || !second->isGamete())
        return nullptr;
    return fuseGametes(first, second, false, nullptr);
}

// ---- sexual offspring and crosses ----

void SpeciesImp::setupSexualOffspring(IndividualImp *first, IndividualImp *second, IndividualImp *&offspring,
                                      SimulationSite *site)
{
    guarded([&] {
        // This does in one pass what making two gametes and fusing them would do, without creating
        // the gametes. It needs two full diploid parents and throws where the gamete methods
        // return null.
        if (mGeneticMultiplicity != 2 || !first || !second || first->isGamete() || second->isGamete())
            geneticError();
        for (auto &entry : mSequences) {
            // The parent is drawn first and the mutation draws follow, on a copy of the bases, so
            // the parent's sequence does not change.
            std::vector<char> bases = (Draws::random01() <= 0.5f ? first : second)->getSequence1(entry.second);
            entry.second->doMutations(bases);
            offspring->addHaploidSequence(entry.second, bases);
        }
        for (LocusImp *locus : mUnlinkedLoci) {
            // For each locus the order is: pick from the first parent, mutate, pick from the
            // second, mutate. Two statements keep it so.
            const char a = mutated(locus, Draws::random01() <= 0.5f ? first->getAllele1(locus)
                                                                    : first->getAllele2(locus));
            const char b = mutated(locus, Draws::random01() <= 0.5f ? second->getAllele1(locus)
                                                                    : second->getAllele2(locus));
            offspring->addDiploidLocus(locus, a, b);
        }
        for (auto &entry : mChromosomes) {
            ChromosomeImp *chromosome = entry.second;
            offspring->addDiploidChromosome(chromosome);
            // Both picks are drawn together, before any mutation on this chromosome, and each
            // holds for the entire chromosome.
            const bool fromCopy1 = Draws::random01() < 0.5f;
            const bool fromCopy1Second = Draws::random01() < 0.5f;
            if (chromosome->isSexChromosome()) {
                if (DiploidIndivChromosome *held = offspring->getDiploidChromosome(chromosome)) {
                    // The flags use the same picks as the alleles below; different picks could
                    // mark a copy as Y while it carries the alleles of an X. With a second parent
                    // of X and Y, not taking its copy 1 passes on the Y.
                    held->setCopy1Sex(fromCopy1 ? first->getCopy1isX(chromosome) : first->getCopy2isX(chromosome));
                    held->setCopy2Sex(fromCopy1Second ? second->getCopy1isX(chromosome)
                                                      : second->getCopy2isX(chromosome));
                }
            }
            const ChromosomeCopy copyA = fromCopy1 ? first->getCopy1AllelesOnChromosome(chromosome)
                                                   : first->getCopy2AllelesOnChromosome(chromosome);
            const ChromosomeCopy copyB = fromCopy1Second ? second->getCopy1AllelesOnChromosome(chromosome)
                                                         : second->getCopy2AllelesOnChromosome(chromosome);
            for (const auto &allele : copyA) {
                const char a = mutated(allele.first, allele.second);
                const char b = mutated(allele.first, alleleIn(copyB, allele.first));
                offspring->addDiploidLocus(allele.first, a, b);
            }
        }
        // All slots exist before any value is worked out. The parents' trait values are not passed
        // on here; only the genotype carries over.
        for (Trait *trait : mTraits)
            offspring->addTraitValue(trait);
        offspring->initializeTraitValues(offspring, site);
    });
}

int SpeciesImp::drawOffspringCount()
{
    // The unset range, -1 and -1, fails this test and gives 10. Passing it makes the difference
    // zero or more, which the cast to unsigned needs. For 2 to 5 the result is 2 + randomInt(3).
    if (mMinOffspring >= 0 && mMinOffspring <= mMaxOffspring)
        return mMinOffspring + int(Draws::randomInt(unsigned(mMaxOffspring - mMinOffspring)));
    return 10;
}

std::vector<Individual *> SpeciesImp::crossIndividuals(Individual *first, Individual *second, int count)
{
    std::vector<Individual *> offspring;
    // A drawn count of 0 ends here with an empty list, before the parents are looked at.
    if (count <= 0 || !ownsIndividual(first) || !ownsIndividual(second) || first->isGamete() || second->isGamete())
        return offspring;
    IndividualImp *one = asImp(first);
    IndividualImp *two = asImp(second);
    try {
        for (int i = 0; i < count; ++i) {
            // While it is being filled the child belongs to the unique_ptr, which deletes it on an
            // exception; the children already in the list are deleted by the handler below.
            std::unique_ptr<IndividualImp> child(new IndividualImp(this));
            IndividualImp *filled = child.get();
            // The named local is needed because setupSexualOffspring takes the pointer by
            // reference. The null site goes with offspring that are not yet placed anywhere.
            setupSexualOffspring(one, two, filled, nullptr);
            offspring.push_back(child.release());
        }
    } catch (...) {
        for (Individual *made : offspring)
            delete made;
        throw;
    }
    return offspring;
}

std::vector<Individual *> SpeciesImp::crossIndividuals(Individual *first, Individual *second)
{
    // The count is drawn before the parents are checked, so with a range set even a refused cross
    // uses a random number.
    return crossIndividuals(first, second, drawOffspringCount());
}

} // namespace ZylModel
