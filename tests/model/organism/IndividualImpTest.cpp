// Individuals: a new one's state, gender and tag from traits, genotype text
// and allele setting, gametes, comparison of trait values, death notices and
// behaviour.

#include "PopulationWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace individual_imp_test {

using namespace poptest;

namespace {

// Diploid species "Fox" with the standard genetics; individuals made by hand.
class IndividualTest : public ::testing::Test
{
protected:
    // The species must exist before buildGenetics adds traits, loci and chromosomes to it; parts
    // keeps the pointers that the tests pass to individuals.
    IndividualTest() : species("Fox") { parts = buildGenetics(species); }

    // Draws are used up in the order setup asks for them, so their number and order depend on the
    // gender and the loci. The script lives only until make returns, and the individual is handed
    // to the keeper, so a test must not delete it.
    IndividualImp *make(std::initializer_list<float> draws, GenderType gender = EitherGender)
    {
        DrawScript script(draws);
        auto *individual = new IndividualImp(&species);
        keeper.keep(individual);
        species.setupNewIndividual(individual, gender, nullptr);
        return individual;
    }
    // A female: A draws 2, X copy-2 is X (gender 1, no draw), Xb 2, Xr 2.
    IndividualImp *female(float a1 = 0.1f, float a2 = 0.9f)
    {
        // With the defaults, draw 0.1 gives 'A' and 0.9 gives 'a', so locus A reads "Aa"; swapping
        // the two gives "aA".
        return make({a1, a2, 0.4f, 0.9f, 0.1f, 0.9f}, Female);
    }

    // Members are destroyed in reverse order, so the keeper goes first, while the species its
    // individuals point to still exists. Keep the species declared before it.
    SpeciesImp species;
    SpeciesParts parts;
    Keeper keeper;
};

TEST_F(IndividualTest, NewIndividualIsUnplacedAliveAndUnindexed)
{
    IndividualImp fresh(&species);
    // 1e37 in both coordinates marks an individual that has not been placed yet.
    EXPECT_EQ(fresh.getPosition().x, 1e37f);
    EXPECT_EQ(fresh.getPosition().y, 1e37f);
    EXPECT_TRUE(fresh.isAlive());
    // This is the largest 32-bit unsigned value, standing for "in no array", since 0 would be a
    // real index.
    EXPECT_EQ(fresh.getIndivArrayIndex(), 4294967295u);
    EXPECT_EQ(fresh.listenerCount(), 0u);
    EXPECT_EQ(fresh.getSpecies(), static_cast<Species *>(&species));
    EXPECT_FALSE(fresh.isGamete());
}

TEST_F(IndividualTest, GenderComesOnlyFromTheSexTrait)
{
    // This species never goes through buildGenetics, so the individual has no sex trait to read
    // and the gender stays open.
    SpeciesImp plain("Moss");
    IndividualImp sexless(&plain);
    EXPECT_EQ(sexless.getGender(), EitherGender);

    // Here the trait value is present but no state was chosen, which reads differently from having
    // no sex trait at all.
    IndividualImp unset(&species);
    unset.addTraitValue(parts.sex);
    EXPECT_EQ(unset.getGender(), Female) << "MODEL ERROR reads as female";

    struct Case
    {
        const char *state;
        GenderType gender;
    } cases[] = {{"Male", Male}, {"Female", Female}};
    for (const Case &c : cases) {
        IndividualImp individual(&species);
        individual.addTraitValue(parts.sex);
        // A refused state would leave the unset reading, which is Female, and the second case
        // would then pass for the wrong reason.
        ASSERT_TRUE(individual.setDiscreteTraitValue(parts.sex, c.state));
        EXPECT_EQ(individual.getGender(), c.gender) << c.state;
    }
}

TEST_F(IndividualTest, TagIsTheRoundedTagValue)
{
    IndividualImp individual(&species);
    EXPECT_EQ(individual.getTag(), 0) << "no tag value reads as 0, not an overflow";
    individual.addTraitValue(parts.tag);
    struct Case
    {
        // 2.5 separates the rounding rules: halves go up to 3, where truncation or rounding to
        // even would give 2. The -1 shows that negative tags survive.
        float value;
        int tag;
    } cases[] = {{2.4f, 2}, {2.5f, 3}, {-1.0f, -1}, {7.0f, 7}};
    for (const Case &c : cases) {
        individual.setQuantTraitValue(parts.tag, c.value);
        EXPECT_EQ(individual.getTag(), c.tag) << c.value;
    }
    // The other direction: setTag writes through to the quantitative trait, so both views agree.
    EXPECT_TRUE(individual.setTag(12));
    EXPECT_EQ(individual.getQuantTraitValue(parts.tag), 12.0f);
}

TEST_F(IndividualTest, GenotypeTextMatchesEitherLetterOrder)
{
    IndividualImp *fox = female(0.1f, 0.9f); // A = "Aa"
    EXPECT_EQ(fox->getGenotype(parts.unlinked), jovString("Aa"));
    struct Case
    {
        // Both alleles have to match, in either order; a single letter or empty text is no match
        // even though 'A' is present.
        const char *text;
        bool matches;
    } cases[] = {{"Aa", true}, {"aA", true}, {"AA", false}, {"aa", false}, {"A", false}, {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(fox->isGenotype(c.text, parts.unlinked), c.matches) << c.text;

    // For several loci the texts are joined in list order with no separator.
    std::vector<Locus *> loci = {parts.unlinked, parts.xy};
    EXPECT_EQ(fox->getGenotype(loci), jovString("Aa") + fox->getGenotype(parts.xy));
}

TEST_F(IndividualTest, AllelesStayInStepWithChromosomeCopies)
{
    IndividualImp *fox = female();
    // An allele is held twice, by the locus holder and by the chromosome copy. Setting it, whether
    // by locus pointer or by name, has to update both.
    EXPECT_TRUE(fox->setAllele1(parts.xy, 'r'));
    EXPECT_TRUE(fox->setAllele2("Xr", 'R'));
    EXPECT_EQ(fox->getAllele1(parts.xy), 'r');
    EXPECT_EQ(fox->getAllele2(parts.xy), 'R');
    EXPECT_EQ(fox->getCopy1AllelesOnChromosome(parts.sexChromosome)[parts.xy], 'r');
    EXPECT_EQ(fox->getCopy2AllelesOnChromosome("X")[parts.xy], 'R');

    // A letter the locus does not have reaches the locus holder only.
    EXPECT_TRUE(fox->setAllele1(parts.xy, 'Q'));
    EXPECT_EQ(fox->getAllele1(parts.xy), 'Q');
    EXPECT_EQ(fox->getCopy1AllelesOnChromosome(parts.sexChromosome)[parts.xy], 'r');

    // An X-linked allele has no place on a Y copy: nothing changes.
    IndividualImp *male = make({0.1f, 0.1f, 0.4f, 0.1f, 0.1f}, Male);
    // The checks below mean something only if the second copy is a Y, so stop here otherwise.
    ASSERT_FALSE(male->getCopy2isX(parts.sexChromosome));
    const char before = male->getAllele2(parts.xOnly);
    EXPECT_FALSE(male->setAllele2(parts.xOnly, 'b'));
    EXPECT_EQ(male->getAllele2(parts.xOnly), before);
    // 'N' is what the Y copy shows at a locus that exists only on the X; the refused call must not
    // overwrite it.
    EXPECT_EQ(male->getCopy2AllelesOnChromosome(parts.sexChromosome)[parts.xOnly], 'N');
}

TEST_F(IndividualTest, GametesAndHaploidsHaveOneCopy)
{
    Gamete gamete(&species);
    gamete.addHaploidChromosome(parts.sexChromosome);
    gamete.addHaploidLocus(parts.unlinked, 'a');
    EXPECT_TRUE(gamete.isGamete());
    EXPECT_EQ(gamete.getGenotype(parts.unlinked), jovString("a"));
    // For a gamete, reading or writing a second allele raises an engine error, which engineError
    // hands back as text. A haploid individual behaves differently, as shown further down.
    EXPECT_EQ(engineError([&] { gamete.getAllele2(parts.unlinked); }), jovString("Error implementing genetic code"));
    EXPECT_EQ(engineError([&] { gamete.getAllele2("A"); }), jovString("Error implementing genetic code"));
    EXPECT_EQ(engineError([&] { gamete.setAllele2(parts.unlinked, 'A'); }),
              jovString("Error implementing genetic code"));
    EXPECT_EQ(engineError([&] { gamete.addDiploidLocus(parts.unlinked, 'A', 'a'); }),
              jovString("Error implementing genetic code"));
    // The refused diploid locus left nothing behind.
    EXPECT_EQ(gamete.getDiploidLocus(parts.unlinked), nullptr);
    // True here does not mean a second copy exists: its allele map is empty.
    EXPECT_TRUE(gamete.getCopy2isX(parts.sexChromosome));
    EXPECT_TRUE(gamete.getCopy2AllelesOnChromosome(parts.sexChromosome).empty());

    SpeciesImp haploid("Yeast");
    SpeciesParts hp = buildGenetics(haploid);
    // Multiplicity is set before the individual is set up, because setup decides how many alleles
    // to draw.
    haploid.setGeneticMultiplicity(1);
    IndividualImp *cell = new IndividualImp(&haploid);
    {
        // One draw per locus instead of two; the first, 0.9, gives 'a'.
        DrawScript script({0.9f, 0.4f, 0.1f});
        haploid.setupNewIndividual(cell, EitherGender, nullptr);
    }
    EXPECT_EQ(cell->getGenotype(hp.unlinked), jovString("a"));
    EXPECT_TRUE(cell->getCopy2isX(hp.sexChromosome));
    EXPECT_TRUE(cell->getCopy2AllelesOnChromosome(hp.sexChromosome).empty());
    EXPECT_EQ(cell->getAllele2(hp.unlinked), 'a') << "a haploid's second allele reads as its first";
    // Deleted by hand because the local species ends with this test body, before the fixture's
    // keeper is destroyed.
    delete cell;
}

TEST_F(IndividualTest, SequencesAndDna)
{
    IndividualImp *fox = female();
    const std::vector<char> acgt = {'A', 'C', 'G', 'T'};
    EXPECT_EQ(fox->getSequence1(""), acgt) << "the empty name gives the first sequence";
    // An unknown name is not an error and does not give an empty result; it falls back to the same
    // sequence.
    EXPECT_EQ(fox->getSequence1("nope"), acgt);
    EXPECT_TRUE(fox->setSequence1(parts.sequence, {'G', 'G'}));
    EXPECT_EQ(fox->getSequence1("S"), std::vector<char>({'G', 'G'}));
    EXPECT_TRUE(fox->getDNAFromAlleles().empty()) << "alleles without DNA are left out";
}

TEST_F(IndividualTest, TraitValueComparisonByKind)
{
    // The traits are added before the individuals are made, so that setup gives each individual
    // values for them.
    Trait *weight = addQuant(species, "Weight", 0.0f);
    Trait *list = addKind(species, "Scores", QuantListTraitType);
    Trait *friends = addKind(species, "Friends", IndividualTraitType);
    IndividualImp *a = female();
    IndividualImp *b = female();
    IndividualImp *x = female();
    IndividualImp *y = female();
    ASSERT_TRUE(a->hasSameTraitValues(b));

    // Numbers compare with a small tolerance: a difference of 0.00000005 counts as equal,
    // 0.0000002 does not.
    b->setQuantTraitValue(weight, 0.00000005f);
    EXPECT_TRUE(a->hasSameTraitValues(b));
    b->setQuantTraitValue(weight, 0.0000002f);
    EXPECT_FALSE(a->hasSameTraitValues(b));
    // Back to equal, so that the list checks below depend on the lists alone.
    b->setQuantTraitValue(weight, 0.0f);

    std::list<float> oneTwo = {1, 2}, twoOne = {2, 1}, oneOne = {1, 1};
    a->setQuantListTraitValue(list, oneTwo);
    b->setQuantListTraitValue(list, twoOne);
    EXPECT_TRUE(a->hasSameTraitValues(b)) << "list order does not matter";
    // Each element of {1, 1} is found in {1, 2}, but 2 is missing the other way round, so a
    // one-sided check would wrongly call them equal.
    b->setQuantListTraitValue(list, oneOne);
    EXPECT_FALSE(a->hasSameTraitValues(b)) << "every element of each list must be in the other";
    b->setQuantListTraitValue(list, oneTwo);

    std::list<Individual *> xy = {x, y}, yx = {y, x};
    a->setIndividualTraitValue(friends, xy);
    b->setIndividualTraitValue(friends, yx);
    EXPECT_FALSE(a->hasSameTraitValues(b)) << "individual lists compare place by place";
    // The friends lists still differ here; naming only the weight keeps them out of the
    // comparison.
    std::vector<Trait *> onlyWeight = {weight};
    EXPECT_TRUE(a->hasSameTraitValues(b, onlyWeight));

    // With no names there is nothing to differ, so the answer is true, but an unknown name makes
    // it false. A different species or a null individual gives false before any trait matters.
    std::vector<jovString> none;
    std::vector<jovString> unknown = {"Nope"};
    EXPECT_TRUE(a->hasSameTraitValues(b, none));
    EXPECT_FALSE(a->hasSameTraitValues(b, unknown));
    SpeciesImp other("Owl");
    IndividualImp stranger(&other);
    EXPECT_FALSE(a->hasSameTraitValues(&stranger, none));
    EXPECT_FALSE(a->hasSameTraitValues(nullptr));
}

TEST_F(IndividualTest, DeathTellsListenersAndUnlinks)
{
    Trait *friends = addKind(species, "Friends", IndividualTraitType);
    IndividualImp *a = female();
    IndividualImp *b = female();
    IndividualImp *c = female();

    std::list<Individual *> bc = {b, c};
    // Putting individuals in a list also registers the list's owner as a listener on each of them;
    // that link carries the death notice.
    a->setIndividualTraitValue(friends, bc);
    EXPECT_TRUE(b->hasListener(a));
    b->setAlive(false);
    EXPECT_EQ(a->getIndividualTraitValue(friends), std::list<Individual *>({c})) << "B leaves A's list at once";
    EXPECT_EQ(b->listenerCount(), 0u);

    // A still lists C at this point, so its own death has to remove it from C's listeners.
    a->setAlive(false);
    EXPECT_FALSE(c->hasListener(a)) << "a dead individual listens to nobody";

    // A dead lister is not taken on; listing oneself stores the value only.
    std::list<Individual *> self = {c};
    c->setIndividualTraitValue(friends, self);
    EXPECT_EQ(c->getIndividualTraitValue(friends).size(), 1u);
    EXPECT_FALSE(c->hasListener(c));
    c->addListener(a);
    EXPECT_FALSE(c->hasListener(a));
}

TEST_F(IndividualTest, DestroyingALivingIndividualLeavesNoListPointingAtIt)
{
    Trait *friends = addKind(species, "Friends", IndividualTraitType);
    IndividualImp *a = female();
    // Not built with make, because the keeper would hold on to a pointer that this test deletes
    // itself.
    IndividualImp *watched = new IndividualImp(&species);
    {
        DrawScript script({0.1f, 0.9f, 0.4f, 0.9f, 0.1f, 0.9f});
        species.setupNewIndividual(watched, Female, nullptr);
    }
    std::list<Individual *> list = {watched};
    a->setIndividualTraitValue(friends, list);
    // No setAlive(false) comes first, so the destructor itself has to clear A's list.
    delete watched;
    EXPECT_TRUE(a->getIndividualTraitValue(friends).empty());

    // Listed after its death, then destroyed from the dead pool.
    auto *late = new IndividualImp(&species);
    // Already dead when listed, so no death notice can follow; only destruction can remove it from
    // the list.
    late->setAlive(false);
    std::list<Individual *> lateList = {late};
    a->setIndividualTraitValue(friends, lateList);
    delete late;
    EXPECT_TRUE(a->getIndividualTraitValue(friends).empty());
}

TEST_F(IndividualTest, BehaviourRunsTheSpeciesRule)
{
    IndividualImp *fox = female();
    FakeModelSite site;
    EXPECT_TRUE(fox->behave(&site, false)) << "no rule: nothing to do";

    auto *step = new CountingRule();
    auto *init = new CountingRule();
    species.setBehaviorRules(step, init);
    // The rule's answer becomes the result of behave, so false must come back out.
    step->answer = false;
    EXPECT_FALSE(fox->behave(&site, false));
    EXPECT_EQ(step->runs, 1);
    EXPECT_EQ(step->resets, 1);
    // The second argument selects the initial rule; the step rule's false answer has no effect on
    // this call.
    EXPECT_TRUE(fox->behave(&site, true));
    EXPECT_EQ(init->runs, 1);
    EXPECT_EQ(init->resets, 0) << "getters are reset after the step rule only";
}

TEST_F(IndividualTest, CloneCopiesGenotypeAndParentValues)
{
    // Drawn as "aA" rather than "Aa", so a clone that swapped the two copies would be noticed.
    IndividualImp *fox = female(0.9f, 0.1f);
    fox->setTag(5);
    fox->setPosition(jovPosition(3, 4));
    // The clone belongs to the unique_ptr, not to the keeper, and is destroyed at the end of the
    // body while the species is still there.
    std::unique_ptr<jovTools::jovCloneableObject> clone(fox->cloneFunction(fox));
    auto *copy = dynamic_cast<IndividualImp *>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getGenotype(parts.unlinked), jovString("aA"));
    EXPECT_EQ(copy->getTag(), 5) << "Tag copies its parent's value";
    EXPECT_EQ(copy->getPosition().x, 3.0f);
}

} // namespace

} // namespace individual_imp_test
