// Reproduction: new individuals and their sex chromosomes, gametes (random
// and chosen copies), fusion, sexual offspring, crosses and copies, each
// with a scripted draw sequence where draws decide the outcome.

#include "PopulationWorld.h"

#include <gtest/gtest.h>

namespace reproduction_test {

using namespace poptest;

namespace {

// Message the engine exception carries when genetics cannot be carried out. Tests compare it with
// what engineError returns, and as that is empty when nothing is thrown, a call that quietly
// succeeds fails the comparison too.
const jovString GeneticError = "Error implementing genetic code";

// Members are destroyed in reverse order, so the kept individuals go before the species they were
// made with. Keep the keeper last.
class Reproduction : public ::testing::Test
{
protected:
    Reproduction() : species("Fox") { parts = buildGenetics(species); }

    // Makes a kept individual from an exact list of draws. It is handed to the keeper before
    // setup, so it is still freed when the script runs out and throws. Too few draws throw and too
    // many fail the check on what is left, so the list pins the number of draws as well as their
    // values.
    IndividualImp *make(std::initializer_list<float> draws, GenderType gender)
    {
        DrawScript script(draws);
        auto *individual = new IndividualImp(&species);
        keeper.keep(individual);
        species.setupNewIndividual(individual, gender, nullptr);
        EXPECT_EQ(DrawScript::left(), 0u) << "draws left over";
        return individual;
    }
    // A: "Aa"; X copy 1: Xb B, Xr R; copy 2: Xb b, Xr r.
    IndividualImp *female() { return make({0.1f, 0.9f, 0.4f, 0.9f, 0.1f, 0.9f}, Female); }
    // A: "aA"; X copy 1: Xb B, Xr r; copy 2 (Y): Xb N, Xr R.
    IndividualImp *male() { return make({0.9f, 0.1f, 0.4f, 0.9f, 0.1f}, Male); }

    SpeciesImp species;
    SpeciesParts parts;
    Keeper keeper;
};

// The number of draws is part of what is tested: a female takes six and a male five, because Xb is
// not on Y and its second copy needs no draw. An open gender adds one.
TEST_F(Reproduction, NewIndividualsGetSexChromosomesByGender)
{
    struct Case
    {
        const char *name;
        GenderType gender;
        // Used in this order: both alleles of A, the X or Y choice if the gender is open, then Xb
        // and Xr, each with copy 1 before copy 2. With three equally frequent Xb alleles, 0.4
        // falls in the second third and gives B.
        std::vector<float> draws;
        bool copy2isX;
        const char *sexState;
    } cases[] = {
        {"female", Female, {0.1f, 0.1f, 0.4f, 0.4f, 0.1f, 0.1f}, true, "Female"},
        {"male", Male, {0.1f, 0.1f, 0.4f, 0.1f, 0.1f}, false, "Male"},
        // Gender 2: one draw decides X (below 0.5) or Y; the trait keeps its
        // initial value.
        {"either, X", EitherGender, {0.1f, 0.1f, 0.49f, 0.4f, 0.4f, 0.1f, 0.1f}, true, "Female"},
        {"either, Y", EitherGender, {0.1f, 0.1f, 0.5f, 0.4f, 0.1f, 0.1f}, false, "Female"},
    };
    for (const Case &c : cases) {
        auto *individual = new IndividualImp(&species);
        keeper.keep(individual);
        {
            // All scripts share one static queue and one draw source, so each needs a scope of its
            // own. A second script made while this one lives would replace its values, and the
            // first to end would switch scripting off for both.
            DrawScript script(c.draws);
            species.setupNewIndividual(individual, c.gender, nullptr);
            EXPECT_EQ(DrawScript::left(), 0u) << c.name;
        }
        EXPECT_TRUE(individual->getCopy1isX(parts.sexChromosome)) << c.name;
        EXPECT_EQ(individual->getCopy2isX(parts.sexChromosome), c.copy2isX) << c.name;
        // The scripted draws give B for every drawn Xb allele, so an N here can only come from the
        // copy being a Y, not from a chance pick of the N allele.
        const char copy2Xb = individual->getCopy2AllelesOnChromosome(parts.sexChromosome)[parts.xOnly];
        if (c.copy2isX)
            EXPECT_NE(copy2Xb, 'N') << c.name;
        else
            EXPECT_EQ(copy2Xb, 'N') << c.name << ": a Y copy has no X-only allele";
        EXPECT_EQ(individual->getDiscreteTraitValue(parts.sex), jovString(c.sexState)) << c.name;
    }
}

// Parents, gametes and the fused individual are followed through one chain, so later checks rest
// on the alleles chosen earlier. The mother is "Aa" and the father "aA", each with known X or Y
// copies.
TEST_F(Reproduction, GametesCarryOneParentalCopyAndTheParentsSex)
{
    IndividualImp *mother = female();
    IndividualImp *father = male();
    std::unique_ptr<Individual> egg;
    std::unique_ptr<Individual> sperm;
    {
        DrawScript script({0.5f, 0.2f}); // A: allele 1 (r <= 0.5); X: copy 1
        egg.reset(species.makeGamete(mother, false));
    }
    {
        DrawScript script({0.51f, 0.7f}); // A: allele 2; X: copy 2 (the Y)
        sperm.reset(species.makeGamete(father, false));
    }
    ASSERT_TRUE(egg && sperm);
    EXPECT_TRUE(egg->isGamete());
    EXPECT_EQ(egg->getAllele1(parts.unlinked), 'A');
    EXPECT_TRUE(egg->getCopy1isX(parts.sexChromosome));
    EXPECT_EQ(egg->getDiscreteTraitValue(parts.sex), jovString("Female"));
    // The father is "aA", so his second allele is A. Both gametes carry A, though one took copy 1
    // and the other copy 2.
    EXPECT_EQ(sperm->getAllele1(parts.unlinked), 'A');
    EXPECT_FALSE(sperm->getCopy1isX(parts.sexChromosome));
    EXPECT_EQ(sperm->getAllele1(parts.xOnly), 'N');
    // Sex defaults to Female and is not set to copy the parent's value, so Male here shows that
    // making a gamete passes on the father's sex explicitly.
    EXPECT_EQ(sperm->getDiscreteTraitValue(parts.sex), jovString("Male"));

    // Chosen copies need no draws.
    std::map<Locus *, int> loci = {{parts.unlinked, 1}};
    // Copies are numbered from 1: locus A takes the mother's allele 1, which is A, and the X
    // chromosome her copy 2, which holds b and r.
    std::map<Chromosome *, int> chromosomes = {{parts.sexChromosome, 2}};
    std::unique_ptr<Individual> chosen;
    {
        // With an empty script the first draw throws, which proves that the chosen copies leave
        // nothing to chance.
        DrawScript script({});
        chosen.reset(species.makeSpecificGamete(mother, loci, chromosomes, false));
    }
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->getCopy1AllelesOnChromosome(parts.sexChromosome),
              mother->getCopy2AllelesOnChromosome(parts.sexChromosome));
    EXPECT_EQ(chosen->getAllele1(parts.unlinked), 'A');
    EXPECT_EQ(species.makeSpecificGamete(egg.get(), loci, chromosomes, false), nullptr) << "not from a gamete";

    // Fusing: gamete 1 gives allele 1 and copy 1, gamete 2 allele 2 and copy 2.
    std::unique_ptr<Individual> zygote;
    {
        DrawScript script({0.7f}); // the sequence from gamete 2
        // The result is a new individual for the caller to own. The two gametes are not consumed
        // and stay with their own pointers.
        zygote.reset(species.fuseGametes(chosen.get(), sperm.get()));
    }
    ASSERT_TRUE(zygote);
    EXPECT_FALSE(zygote->isGamete());
    EXPECT_EQ(zygote->getGenotype(parts.unlinked), jovString("AA"));
    EXPECT_TRUE(zygote->getCopy1isX(parts.sexChromosome));
    EXPECT_FALSE(zygote->getCopy2isX(parts.sexChromosome));
    // The b comes from the mother's copy 2 through the chosen gamete, and the N below from the
    // father's Y through the sperm.
    EXPECT_EQ(zygote->getAllele1(parts.xOnly), 'b');
    EXPECT_EQ(zygote->getAllele2(parts.xOnly), 'N');
    EXPECT_EQ(species.fuseGametes(mother, sperm.get()), nullptr) << "only gametes fuse";
}

// Unsupported genetics is reported in two ways: making gametes answers null, while setting up
// offspring or an individual throws the engine exception.
TEST_F(Reproduction, HaploidSpeciesMakeNoGametes)
{
    SpeciesImp haploid("Yeast");
    buildGenetics(haploid);
    haploid.setGeneticMultiplicity(1);
    std::unique_ptr<IndividualImp> cell(new IndividualImp(&haploid));
    IndividualImp *filled = cell.get();
    // No script is active, so the alleles are drawn from the usual source. The checks below hold
    // whichever are drawn.
    haploid.setupNewIndividual(filled, EitherGender, nullptr);
    EXPECT_EQ(haploid.makeGamete(cell.get(), false), nullptr);
    const std::vector<Individual *> gametes = haploid.makeGametes(cell.get(), 3);
    // One null for each gamete asked for, so callers must check the entries and not just the size.
    // A parent that is itself a gamete gives an empty list instead, as the cross count test shows.
    EXPECT_EQ(gametes, std::vector<Individual *>(3, nullptr));
    EXPECT_EQ(engineError([&] {
                  IndividualImp *child = nullptr;
                  haploid.setupSexualOffspring(cell.get(), cell.get(), child, nullptr);
              }),
              GeneticError);

    // A multiplicity of 3 is accepted by the setter and only refused when an individual is set up.
    SpeciesImp odd("Odd");
    odd.setGeneticMultiplicity(3);
    IndividualImp strange(&odd);
    IndividualImp *target = &strange;
    EXPECT_EQ(engineError([&] { odd.setupNewIndividual(target, Male, nullptr); }), GeneticError);
}

// The first parent given supplies copy 1 of the child and the second parent copy 2, whatever their
// sex.
TEST_F(Reproduction, OffspringTakeOneWholeCopyFromEachParent)
{
    IndividualImp *mother = female();
    IndividualImp *father = male();
    std::vector<Individual *> brood;
    {
        // Sequence from the father; A: father's allele 1, mother's allele 2;
        // X: the father's copy 2 (Y), the mother's copy 1.
        DrawScript script({0.3f, 0.3f, 0.7f, 0.7f, 0.2f});
        // The count is given, so no draw is spent on the brood size and the five values all go to
        // inheritance.
        brood = species.crossIndividuals(father, mother, 1);
    }
    keeper.keepAll(brood);
    ASSERT_EQ(brood.size(), 1u);
    Individual *child = brood[0];
    EXPECT_EQ(child->getGenotype(parts.unlinked), jovString("aa"));
    // The father is the first parent and gave his Y, so here copy 1 is the Y. In individuals set
    // up from scratch copy 1 is an X, so code must not rely on the Y being copy 2.
    EXPECT_FALSE(child->getCopy1isX(parts.sexChromosome));
    EXPECT_TRUE(child->getCopy2isX(parts.sexChromosome));
    EXPECT_EQ(child->getAllele1(parts.xOnly), 'N');
    EXPECT_EQ(child->getAllele2(parts.xOnly), 'B');
    EXPECT_EQ(child->getPosition().x, 1e37f) << "offspring are not placed";

    std::unique_ptr<Individual> egg(species.makeGamete(mother, false));
    IndividualImp *none = nullptr;
    // A gamete cannot be a parent: the call throws the same error as a species that is not
    // diploid.
    EXPECT_EQ(engineError([&] {
                  species.setupSexualOffspring(mother, static_cast<IndividualImp *>(egg.get()), none, nullptr);
              }),
              GeneticError);
}

TEST_F(Reproduction, CrossCountsFollowTheOffspringRange)
{
    IndividualImp *mother = female();
    IndividualImp *father = male();
    struct Case
    {
        // A min of -1 leaves the range unset, which gives broods of 10. The max is exclusive
        // unless it equals the min: 2 and 5 give 2 to 4, while 3 and 3 give exactly 3.
        int min, max;
        size_t low, high;
    } cases[] = {{-1, -1, 10, 10}, {3, 3, 3, 3}, {2, 5, 2, 4}};
    for (const Case &c : cases) {
        // Clears the range of the case before, which would otherwise still apply when this case
        // sets none.
        species.removeMinMaxOffspring();
        if (c.min >= 0)
            species.setMinMaxOffspring(c.min, c.max);
        // These crosses use unscripted draws, so only the bounds are checked. The exact mapping
        // from draw to count is checked with scripts further down.
        for (int round = 0; round < 10; ++round) {
            const std::vector<Individual *> brood = species.crossIndividuals(mother, father);
            keeper.keepAll(brood);
            EXPECT_GE(brood.size(), c.low) << c.min << "," << c.max;
            EXPECT_LE(brood.size(), c.high) << c.min << "," << c.max;
        }
    }
    species.setMinMaxOffspring(2, 5);
    // The count is the min plus the whole part of the draw times the width, here 3: 0.5 gives 2 +
    // 1 = 3, and 0.99 gives 2 + 2 = 4, so 5 is not reached.
    for (auto draw : {std::make_pair(0.0f, 2), std::make_pair(0.5f, 3), std::make_pair(0.99f, 4)}) {
        DrawScript script({draw.first});
        EXPECT_EQ(species.drawOffspringCount(), draw.second) << draw.first;
    }
    // A max below the min is refused and the range set before stays in force.
    EXPECT_FALSE(species.setMinMaxOffspring(3, 2));
    EXPECT_EQ(species.getMinOffspring(), 2);

    SpeciesImp other("Owl");
    buildGenetics(other);
    // Never set up, as differing species are enough for the cross to give nothing. It is declared
    // after its species so that it is destroyed first.
    IndividualImp stranger(&other);
    EXPECT_TRUE(species.crossIndividuals(mother, &stranger).empty()) << "different species";
    EXPECT_TRUE(species.crossIndividuals(mother, father, 0).empty());
    std::unique_ptr<Individual> egg(species.makeGamete(mother, false));
    EXPECT_TRUE(species.crossIndividuals(mother, egg.get(), 2).empty()) << "a gamete is not crossed";
    EXPECT_TRUE(species.makeGametes(egg.get(), 2).empty());
    const std::vector<Individual *> pair = species.makeGametes(mother, 2);
    keeper.keepAll(pair);
    EXPECT_EQ(pair.size(), 2u);
    // Returned gametes belong to the caller, so whatever comes back from a request for none is
    // deleted.
    for (Individual *gamete : species.makeGametes(mother, 0))
        delete gamete;
}

TEST_F(Reproduction, CopiesReproduceGenotypeAndParentValues)
{
    IndividualImp *father = male();
    father->setTag(9);
    father->setPosition(jovPosition(5, 6));
    std::unique_ptr<Individual> copy;
    {
        // The empty script shows that copying draws nothing, not even for Sex, which is
        // initialised afresh from its default.
        DrawScript script({});
        copy.reset(species.copyIndividual(father, false, true, nullptr));
    }
    ASSERT_TRUE(copy);
    for (Locus *locus : species.getAllLoci())
        EXPECT_EQ(copy->getGenotype(locus), father->getGenotype(locus)) << locus->getName();
    EXPECT_EQ(copy->getCopy2AllelesOnChromosome(parts.sexChromosome),
              father->getCopy2AllelesOnChromosome(parts.sexChromosome));
    EXPECT_FALSE(copy->getCopy2isX(parts.sexChromosome));
    EXPECT_EQ(copy->getTag(), 9);
    EXPECT_EQ(copy->getDiscreteTraitValue(parts.sex), jovString("Female"))
        << "Sex does not copy its parent's value here: it is initialised";
    EXPECT_EQ(copy->getPosition().x, 5.0f);
    // Only Tag is compared because Sex differs by design: Male in the father, Female in the copy.
    std::vector<Trait *> tagOnly = {parts.tag};
    EXPECT_TRUE(father->hasSameTraitValues(copy.get(), tagOnly));
}

// The clone function (samples, records, notebooks) copies the individual as
// it stands: every value it holds, also of traits whose children do not take
// their parent's value, with nothing drawn - with genetics and without.
TEST(IndividualClone, CarriesEveryTraitValueAsSet)
{
    for (const bool genetics : {true, false}) {
        SCOPED_TRACE(genetics ? "with genetics" : "without genetics");
        SpeciesImp species("Newt");
        // Stays all null without genetics, so its members may only be used where genetics is true.
        SpeciesParts parts;
        if (genetics)
            parts = buildGenetics(species);
        // Mass, like Colour, does not take the parent's value, while Age does. A clone has to
        // carry both sorts.
        Trait *mass = addQuant(species, "Mass", 1.0f);
        Trait *age = addQuant(species, "Age", 0.0f, true);
        Trait *colour = addDiscrete(species, "Colour", {"Green", "Brown"}, "Green");
        Trait *home = addKind(species, "Home", PositionTraitType);
        Trait *spots = addKind(species, "Spots", QuantListTraitType);
        Keeper keeper;
        IndividualImp *newt = keeper.keep(new IndividualImp(&species));
        {
            // More draws than setup needs, since the number depends on whether there are genetics.
            // What is left over is not checked and goes unused.
            DrawScript script(std::vector<float>(16, 0.3f));
            species.setupNewIndividual(newt, Female, nullptr);
        }
        newt->setPosition(jovPosition(3, 4));
        // The values differ from the defaults of 1, 0 and Green, so a clone that initialised its
        // traits instead of copying them would be noticed.
        ASSERT_TRUE(newt->setQuantTraitValue(mass, 7.5f));
        ASSERT_TRUE(newt->setQuantTraitValue(age, 12.0f));
        ASSERT_TRUE(newt->setDiscreteTraitValue(colour, "Brown"));
        newt->setPositionTraitValue(home, jovPosition(8, 9));
        std::list<float> pattern = {1.0f, 2.5f};
        newt->setQuantListTraitValue(spots, pattern);

        std::unique_ptr<IndividualImp> copy;
        {
            // Nothing may be drawn from here on: a clone that drew a value would throw.
            DrawScript script({});
            copy.reset(static_cast<IndividualImp *>(IndividualImp::cloneIndividualImp(newt)));
        }
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), newt);
        EXPECT_EQ(copy->getQuantTraitValue(mass), 7.5f) << "set, not the default";
        EXPECT_EQ(copy->getQuantTraitValue(age), 12.0f);
        EXPECT_EQ(copy->getDiscreteTraitValue(colour), jovString("Brown"));
        EXPECT_EQ(copy->getPositionTraitValue(home).x, 8.0f);
        EXPECT_EQ(copy->getPositionTraitValue(home).y, 9.0f);
        EXPECT_EQ(copy->getQuantListTraitValue(spots), pattern);
        EXPECT_EQ(copy->getPosition().x, 3.0f);
        if (genetics) {
            EXPECT_EQ(copy->getDiscreteTraitValue(parts.sex), newt->getDiscreteTraitValue(parts.sex));
            for (Locus *locus : species.getAllLoci())
                EXPECT_EQ(copy->getGenotype(locus), newt->getGenotype(locus)) << locus->getName();
        }
        // Compares all five traits added here through the engine's own comparison, after the
        // single checks have shown the values themselves.
        std::vector<Trait *> all = {mass, age, colour, home, spots};
        EXPECT_TRUE(newt->hasSameTraitValues(copy.get(), all));
    }
}

} // namespace

} // namespace reproduction_test
