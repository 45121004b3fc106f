// Genetic statistics: sequence differences, base proportions, allele and
// genotype frequencies, and their legacy loading.

#include "StatTestWorld.h"

#include "model/stat/GeneticStats.h"

#include <gtest/gtest.h>

namespace genetic_stats_test {

using namespace stattest;

namespace {

// Builds a small species with one three-genotype locus and a four-letter sequence, hands made-up
// individuals to the genetic statistics and compares the results with fractions worked out by
// hand. add() keeps each individual in two places: mOwned owns it, and pointers is the plain list
// passed to setIndividualsForCalculation, so no test here sets a site. Parameters are set by name
// together with a type word, and read() fetches a single float. The loading test builds its
// statistics from XML elements instead and follows one error list that grows from call to call.
class GeneticStats : public ::testing::Test
{
protected:
    GeneticStats()
    {
        voles = model.addSpecies("Voles");
        voles->loci = {&colour};
        voles->sequences = {&gene};
    }
    TestIndividual *add(const char *genotype, const char *letters = "ACGT")
    {
        mOwned.emplace_back(new TestIndividual(voles, 0, 0));
        TestIndividual *one = mOwned.back().get();
        one->alleles[&colour] = genotype;
        // The detour through jovString supplies the length, so the vector receives the letters
        // without the terminating zero.
        const jovString text(letters);
        one->letters[&gene] = std::vector<char>(text.toCString(), text.toCString() + text.Length());
        pointers.push_back(one);
        return one;
    }
    template <class Kind>
    void setParameter(ModelStat &stat, const char *name, Kind value, const char *word)
    {
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper;
        // the calling test carries on. The address passed is that of the local copy, so it is
        // valid only during the call.
        ASSERT_TRUE(stat.getParameter(name)->setValue(&value, word)) << name;
    }
    float read(ModelStat &stat)
    {
        // No frequency can be -1, so a getValue that reports success without writing anything
        // shows up in the caller's comparison.
        float value = -1.0f;
        EXPECT_TRUE(stat.getValue(&value, "float", 4));
        return value;
    }

    StatModel model;
    TestSpecies *voles = nullptr;
    // The order of the genotypes matters: GenotypeFrequenciesStat is expected to report its
    // numbers and names in this order.
    TestLocus colour{"Colour", {"AA", "Aa", "aa"}};
    TestSequence gene{"Gene", 4};
    std::vector<Individual *> pointers;
    std::vector<std::unique_ptr<TestIndividual>> mOwned;
};

TEST_F(GeneticStats, AlleleFrequencyCountsCopiesExactly)
{
    add("AA");
    add("Aa");
    add("aa");
    AlleleFrequencyStat stat(&model);
    EXPECT_FLOAT_EQ(read(stat), 0.0f); // no species
    stat.setSpecies(voles);
    stat.setIndividualsForCalculation(pointers);
    setParameter(stat, "Locus", jovString("Colour"), "string");
    setParameter(stat, "Allele", jovString("A"), "string");
    // Two copies are counted per individual: "AA" gives 2, "Aa" gives 1 and "aa" gives 0, so 3 of
    // 6 copies are A.
    EXPECT_FLOAT_EQ(read(stat), 0.5f);
    setParameter(stat, "Allele", jovString("a"), "string");
    EXPECT_FLOAT_EQ(read(stat), 0.5f);

    // A gamete counts its first copy only; a haploid species one copy each.
    static_cast<TestIndividual *>(pointers[1])->gamete = true; // "Aa" reads A
    setParameter(stat, "Allele", jovString("A"), "string");
    // The gamete now adds one copy instead of two, which lowers the total as well: (2 + 1 + 0) of
    // (2 + 1 + 2) copies.
    EXPECT_FLOAT_EQ(read(stat), 3.0f / 5.0f);
    voles->multiplicity = 1;
    // With one copy each the three read A, A and a, hence 2 of 3.
    EXPECT_FLOAT_EQ(read(stat), 2.0f / 3.0f);
}

TEST_F(GeneticStats, GenotypeFrequenciesReadEitherLetterOrder)
{
    add("AA");
    add("aA");
    add("Aa");
    add("aa");
    GenotypeFrequencyStat one(&model);
    one.setSpecies(voles);
    one.setIndividualsForCalculation(pointers);
    setParameter(one, "Locus", jovString("Colour"), "string");
    setParameter(one, "Genotype", jovString("Aa"), "string");
    // Both "aA" and "Aa" match the parameter "Aa", so 2 of the 4 individuals count.
    EXPECT_FLOAT_EQ(read(one), 0.5f);

    GenotypeFrequenciesStat all(&model);
    all.setSpecies(voles);
    all.setIndividualsForCalculation(pointers);
    setParameter(all, "Locus", jovString("Colour"), "string");
    jovTools::jovDataPacket packet;
    all.getCurrentDataValues(packet);
    const jovString key(jovTools::jovDataPacket::kDefaultKey);
    // Numbers and genotype names are stored in the packet under the same key and are read back by
    // type. The two spellings of the heterozygote are merged into the middle entry, 2 of 4.
    EXPECT_EQ(packet.getFloatVector(key, false), (std::vector<float>{0.25f, 0.5f, 0.25f}));
    EXPECT_EQ(packet.getStringVector(key), (std::vector<jovString>{"AA", "Aa", "aa"}));
}

TEST_F(GeneticStats, BaseProportionsAndSequenceDifferences)
{
    TestIndividual *first = add("AA", "ACGT");
    TestIndividual *second = add("AA", "AGGA");
    add("AA", "AcGU");
    BaseProportionsStat bases(&model);
    bases.setSpecies(voles);
    bases.setIndividualsForCalculation(pointers);
    setParameter(bases, "Sequence", jovString("Gene"), "string");
    // Positions count from zero: position 1 holds C, G and c in the three individuals. The
    // lower-case letter gets no share but stays in the divisor, so the shares are thirds and add
    // up to only 2/3.
    setParameter(bases, "Base position", 1, "int");
    std::vector<float> shares;
    ASSERT_TRUE(bases.getValue(&shares, "float vector", 4));
    EXPECT_EQ(shares, (std::vector<float>{0.0f, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f})); // 'c' counts for nothing
    // The sequence has positions 0 to 3, so 4 lies just past its end; the read still succeeds and
    // gives four zeros.
    setParameter(bases, "Base position", 4, "int");
    ASSERT_TRUE(bases.getValue(&shares, "float vector", 4));
    EXPECT_EQ(shares, std::vector<float>(4, 0.0f));

    GeneticDistanceStat distance(&model);
    distance.setSpecies(voles);
    setParameter(distance, "Sequence", jovString("Gene"), "string");
    // The 7 is there to be removed: with no individuals set, the statistic must empty the caller's
    // vector and not just leave it alone.
    std::vector<int> positions{7};
    ASSERT_TRUE(distance.getValue(&positions, "int vector", 4));
    EXPECT_TRUE(positions.empty());
    distance.setIndividuals(first, second);
    ASSERT_TRUE(distance.getValue(&positions, "int vector", 4));
    // ACGT against AGGA differs at index 1 (C and G) and index 3 (T and A), counted from zero.
    EXPECT_EQ(positions, (std::vector<int>{1, 3}));
    // A compared individual that dies is let go of.
    ASSERT_EQ(second->listeners.size(), 1u);
    // The death notice is sent by hand. It reaches the statistic because setIndividuals registered
    // exactly one listener on the second individual; after it the pair is incomplete and no
    // differences are reported.
    second->listeners[0]->IndividualHasDied(second);
    ASSERT_TRUE(distance.getValue(&positions, "int vector", 4));
    EXPECT_TRUE(positions.empty());
}

TEST_F(GeneticStats, LegacyNamesAreCheckedAgainstTheSpecies)
{
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    auto element = statElement("ALLELE_FREQUENCY");
    child(element.get(), "SpeciesName", "Voles");
    child(element.get(), "AlleleValue", "A");
    child(element.get(), "LocusName", "B");
    // A name that cannot be resolved adds a message but does not stop loading: the statistic is
    // still returned, so a caller has to look at the errors as well as the pointer.
    std::unique_ptr<ModelStat> stat(ModelStat::loadStatistic(element.get(), &model, links, &errors));
    ASSERT_NE(stat, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], jovString("Locus 'B' was not found when trying to make the 'ALLELE_FREQUENCY' statistic."));

    auto orphan = statElement("BASE_PROPORTION");
    child(orphan.get(), "SequenceName", "Gene");
    std::unique_ptr<ModelStat> bases(ModelStat::loadStatistic(orphan.get(), &model, links, &errors));
    // Without a species only the species message is added, and none about the sequence. The count
    // is 2 because the same vector still holds the locus error.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], jovString("Species was not found when trying to make the 'BASE_PROPORTION' statistic."));

    auto good = statElement("GENOTYPE_FREQUENCY");
    child(good.get(), "SpeciesName", "Voles");
    child(good.get(), "GenotypeValue", "Aa");
    child(good.get(), "LocusName", "Colour");
    std::unique_ptr<ModelStat> genotype(ModelStat::loadStatistic(good.get(), &model, links, &errors));
    EXPECT_EQ(errors.size(), 2u);
    add("aA");
    add("AA");
    // The species, locus and genotype all come from the element; the test supplies only the
    // individuals. "aA" matches the loaded "Aa", giving 1 of 2.
    genotype->setIndividualsForCalculation(pointers);
    EXPECT_FLOAT_EQ(read(*genotype), 0.5f);
}

} // namespace

} // namespace genetic_stats_test
