// Alleles, loci, sequences: genotypes, frequencies, mutation matrices, draws
// (scripted) and the XML they write.
#include "OrganismFakes.h"

#include "model/core/ZylModelException.h"
#include "model/organism/ChromosomeImp.h"
#include "model/organism/SequenceImp.h"

#include "jovTools/calc/jovRandom.h"

#include <gtest/gtest.h>

namespace genetics_test {

using namespace ZylModel;
using namespace OrganismTest;

namespace {

// The alleles live in a local vector that is gone on return, so the locus must hold its own copies
// for the tests to read them later. The frequencies may be plain weights, as the locus scales them
// to sum to 1.
std::unique_ptr<LocusImp> makeLocus(std::vector<std::pair<char, float>> alleles, int type = NoMutation,
                                    std::vector<float> matrix = {})
{
    std::vector<AlleleImp> made;
    for (const auto &a : alleles)
        made.emplace_back(a.first, jovString(), nullptr, a.second);
    // The addresses are taken only once the vector is full; taken while it was still growing, they
    // could dangle after a reallocation.
    std::vector<AlleleImp *> pointers;
    for (AlleleImp &a : made)
        pointers.push_back(&a);
    return std::unique_ptr<LocusImp>(new LocusImp("L", type, pointers, matrix, nullptr, true));
}

// Makes n alleles lettered from 'A' with equal frequencies. The rate is the total chance of
// leaving an allele, shared evenly among the n - 1 others.
std::unique_ptr<LocusImp> singleRate(int n, float rate)
{
    std::vector<std::pair<char, float>> alleles;
    for (int i = 0; i < n; ++i)
        alleles.push_back({char('A' + i), 1.0f});
    return makeLocus(alleles, MatrixMutation, LocusImp::singleRateMatrix(n, rate));
}

jovString letters(const std::vector<char> &bases)
{
    jovString out;
    for (char c : bases)
        out.Append(c);
    return out;
}

} // namespace

TEST(Locus, GenotypesFrequenciesAndLetterRange)
{
    // Genotypes are unordered pairs listed in allele order, so "Aa" appears but "aA" does not. Two
    // alleles give 3 genotypes and three give 6.
    const std::pair<std::vector<char>, std::vector<jovString>> cases[] = {
        {{'A', 'a'}, {"AA", "Aa", "aa"}},
        {{'A', 'B', 'C'}, {"AA", "AB", "AC", "BB", "BC", "CC"}},
    };
    for (const auto &c : cases) {
        FakeSpecies species;
        EXPECT_EQ(species.addLocus("L", c.first)->getAllPossibleGenotypes(), c.second);
    }
    // Weights 2, 1 and 1 are divided by their sum of 4.
    auto locus = makeLocus({{'A', 2}, {'B', 1}, {'a', 1}});
    EXPECT_FLOAT_EQ(locus->getAllele(0)->getInitFrequency(), 0.5f);
    EXPECT_FLOAT_EQ(locus->getAllele(1)->getInitFrequency(), 0.25f);
    // The letter z is no allele of this locus and must not enter the sum. The sum is then 0.5 +
    // 0.5 + 0.25 = 1.25, which gives 0.5 / 1.25 = 0.4 and 0.25 / 1.25 = 0.2.
    std::map<char, float> frequencies{{'A', 1.5f}, {'B', 0.5f}, {'z', 0.3f}};
    locus->setNewFrequencies(frequencies);
    // 1.5 is ignored: 0.5, 0.5, 0.25 renormalised.
    EXPECT_FLOAT_EQ(locus->getAllele(0)->getInitFrequency(), 0.4f);
    EXPECT_FLOAT_EQ(locus->getAllele(1)->getInitFrequency(), 0.4f);
    EXPECT_FLOAT_EQ(locus->getAllele(2)->getInitFrequency(), 0.2f);
    // Smallest and largest go by character code, where capitals come before small letters, so 'a'
    // is above 'B'.
    EXPECT_EQ(locus->getMinimumAlleleValue(), 'A');
    EXPECT_EQ(locus->getMaximumAlleleValue(), 'a');
    EXPECT_EQ(locus->getAlleleIndex('B'), 1);
    EXPECT_EQ(locus->getAlleleIndex('x'), -1);
    EXPECT_FALSE(locus->isAllele('N'));
}

TEST(Locus, MutationMatrices)
{
    // The total of 0.03 is split over three other alleles, 0.01 each, and 0.97 remains for
    // staying.
    auto four = singleRate(4, 0.03f);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(four->getMutationProbability(i, j), i == j ? 0.97f : 0.01f, 1e-6) << i << "," << j;
    }
    // Here the rate is the chance for each other allele. With three alleles 0.5 is the limit: 2 x
    // 0.5 = 1 leaves nothing for staying, while 0.6 would need 1.2. A refused rate must leave the
    // old matrix as it was, with 0.1 / 2 = 0.05 off the diagonal.
    struct Case
    {
        float rate;
        bool accepted;
    } cases[] = {{0.5f, true}, {0.6f, false}, {-0.1f, false}};
    for (const Case &c : cases) {
        auto three = singleRate(3, 0.1f);
        EXPECT_EQ(three->setNewMutationRate(c.rate), c.accepted) << c.rate;
        if (c.accepted) {
            EXPECT_NEAR(three->getMutationProbability(1, 1), 0.0f, 1e-6);
            EXPECT_NEAR(three->getMutationProbability(1, 2), c.rate, 1e-6);
        } else {
            EXPECT_NEAR(three->getMutationProbability(0, 1), 0.05f, 1e-6);
        }
    }
    // A locus without mutation refuses a rate instead of turning into a mutating one.
    auto none = makeLocus({{'A', 1}, {'B', 1}});
    EXPECT_FALSE(none->setNewMutationRate(0.1f));
    EXPECT_EQ(none->getMutationRateType(), int(NoMutation));
}

TEST(Locus, DrawsFollowTheScriptedSequence)
{
    auto locus = makeLocus({{'A', 1}, {'B', 1}, {'C', 2}});
    {
        // Running sums 0.25, 0.5, 1.0: first entry whose sum reaches the draw.
        ScriptedDraws draws{0.1f, 0.25f, 0.26f, 0.9f};
        // The draw 0.25 equals the running sum of A and still gives A; 0.26 is just past it and
        // gives B.
        EXPECT_EQ(locus->getRandomInitialAllele(), 'A');
        EXPECT_EQ(locus->getRandomInitialAllele(), 'A');
        EXPECT_EQ(locus->getRandomInitialAllele(), 'B');
        EXPECT_EQ(locus->getRandomInitialAllele(), 'C');
    }
    {
        // A draw just past a sum that misses 1 by rounding falls back to the
        // last entry with weight; frequencies summing to zero still fail.
        auto thirds = makeLocus({{'A', 1}, {'B', 1}, {'C', 1}, {'D', 0}});
        // Whether three float thirds add up to 1 depends on rounding, so the test adds them itself
        // and picks the draw to suit. If the sum falls short, the largest float below 1 lies past
        // it and must give C, never D with its zero weight. Otherwise 0.5 falls in the second
        // third, B.
        float sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += thirds->getAllele(i)->getInitFrequency();
        ScriptedDraws draws{sum < 1.0f ? 0.99999994f : 0.5f};
        const char drawn = thirds->getRandomInitialAllele();
        EXPECT_EQ(drawn, sum < 1.0f ? 'C' : 'B');
        auto zero = makeLocus({{'A', 0}, {'B', 0}});
        ScriptedDraws more{0.5f};
        EXPECT_THROW(zero->getRandomInitialAllele(), ZylModelException);
    }
    {
        auto mutating = singleRate(3, 0.3f); // rows: 0.7 stay, 0.15 to each other
        ScriptedDraws draws{0.1f, 0.8f, 0.9f};
        char letter = 'B';
        mutating->doMutations(letter); // row B: A 0.15 -> 0.1 reaches A
        EXPECT_EQ(letter, 'A');
        mutating->doMutations(letter); // row A: A 0.7, B 0.85 -> 0.8 gives B
        EXPECT_EQ(letter, 'B');
        mutating->doMutations(letter); // row B: 0.15, 0.85, 1.0 -> C
        EXPECT_EQ(letter, 'C');
        // The null allele N and a letter the locus doesn't know have no row in the matrix, so they
        // pass through unchanged.
        char null = 'N';
        char foreign = 'x';
        mutating->doMutations(null);
        mutating->doMutations(foreign);
        EXPECT_EQ(null, 'N');
        EXPECT_EQ(foreign, 'x');
        EXPECT_EQ(ScriptedDraws::left(), 0u); // no draw for either
        auto still = makeLocus({{'A', 1}, {'B', 1}});
        char kept = 'A';
        still->doMutations(kept);
        EXPECT_EQ(kept, 'A');
    }
}

TEST(Sequence, ConstructionFrequenciesAndInitialSequence)
{
    {
        // With no frequencies given each base has 0.25, in the order A, T, C, G. The running sums
        // 0.25, 0.5, 0.75 and 1 turn the four draws into one of each.
        ScriptedDraws draws{0.1f, 0.3f, 0.6f, 0.9f};
        SequenceImp plain("S", SingleRateMutation, 0.1f, 4, nullptr, nullptr, false);
        EXPECT_EQ(letters(plain.getInitialSequence()), jovString("ATCG"));
        EXPECT_FALSE(plain.hasFixedInitialSequence());
    }
    {
        // The single draw is for the x, which is no base and has to be replaced. The weights 1, 1,
        // 2, 0 become 0.25, 0.25, 0.5, 0, so 0.3 lands on T. The other letters are kept and put in
        // capitals.
        ScriptedDraws draws{0.3f};
        std::vector<NucleotideFrequency> given{{'A', 1}, {'T', 1}, {'C', 2}, {'G', 0}};
        std::vector<char> initial{'a', 'c', 'g', 'x'};
        SequenceImp fixed("S", NoMutationAlias, 0.5f, 4, &given, &initial, false);
        // The alias is stored as NoMutation, and the rate of 0.5 passed with it is dropped to 0.
        EXPECT_EQ(fixed.getMutationRateType(), int(NoMutation));
        EXPECT_EQ(fixed.getMutationRate(), 0.0f);
        EXPECT_EQ(letters(fixed.getInitialSequence()), jovString("ACGT"));
        EXPECT_FLOAT_EQ(fixed.getInitialNucleotideFrequencies()[2].frequency, 0.5f);
        std::unique_ptr<jovTools::jovXMLElement> xml(fixed.makeXMLRepresentation());
        EXPECT_EQ(xml->getChildValue("InitialSequence"), jovString("ACGT"));
        EXPECT_EQ(xml->getFirstChild("MutationType"), nullptr);
        auto *freq = xml->getFirstChild("InitNucleotideFrequencies");
        ASSERT_NE(freq, nullptr);
        EXPECT_EQ(freq->getChildValue("FrequencyC"), jovString("0.5"));
    }
    {
        // Wrong length: ignored, a sequence is drawn instead.
        ScriptedDraws draws{0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
        std::vector<char> initial{'a', 'c', 'g', 'x'};
        SequenceImp rna("R", SingleRateMutation, 0.2f, 5, nullptr, &initial, true);
        EXPECT_EQ(letters(rna.getInitialSequence()), jovString("AAAAA"));
        std::unique_ptr<jovTools::jovXMLElement> xml(rna.makeXMLRepresentation());
        // Default frequencies and a drawn sequence are not written; only what was given and
        // accepted goes into the XML.
        EXPECT_EQ(xml->getFirstChild("InitNucleotideFrequencies"), nullptr);
        EXPECT_EQ(xml->getFirstChild("InitialSequence"), nullptr);
        EXPECT_EQ(xml->getChildValue("IsRNA"), jovString("true"));
        EXPECT_EQ(xml->getChildValue("MutationRate"), jovString("0.2"));
        // RNA has U in the place where DNA has T.
        EXPECT_EQ(rna.getInitialNucleotideFrequencies()[1].nucleotide, 'U');
    }
}

TEST(Sequence, MutationByKindAndRate)
{
    std::vector<char> start{'A', 'C', 'G', 'T'};
    {
        ScriptedDraws draws{0.0f};
        SequenceImp never("S", SingleRateMutation, 0.0f, 4, nullptr, &start, false);
        ScriptedDraws each{0.0f, 0.5f, 0.7f, 0.99f};
        std::vector<char> bases = start;
        // One of the draws is exactly 0, and even that must not mutate a base at rate 0.
        never.doMutations(bases);
        EXPECT_EQ(bases, start);
    }
    SequenceImp always("S", SingleRateMutation, 1.0f, 4, nullptr, &start, false);
    {
        // Kind by third of [0, rate): 0.1 -> 0, 0.5 -> 1, 0.9 -> 2, 0.2 -> 0.
        ScriptedDraws draws{0.1f, 0.5f, 0.9f, 0.2f};
        std::vector<char> bases = start;
        // One draw per base settles both whether it mutates and how. Kind 0 swaps A and T, kind 1
        // turns C into T, and kind 2 turns G into C, so ACGT becomes TTCA.
        always.doMutations(bases);
        EXPECT_EQ(letters(bases), jovString("TTCA"));
    }
    SequenceImp rna("R", SingleRateMutation, 1.0f, 4, nullptr, &start, true);
    std::vector<char> one{'A'};
    // The same kind 0 that gives T in DNA gives U here.
    rna.mutateBase(one, 0, 0);
    EXPECT_EQ(one[0], 'U');
    {
        ScriptedDraws draws{0.5f}; // kind out of range: drawn (0.5 x 3 -> 1)
        std::vector<char> c{'C'};
        // Kind 7 is outside 0 to 2, so the scripted draw chooses kind 1, which takes C to U.
        rna.mutateBase(c, 0, 7);
        EXPECT_EQ(c[0], 'U');
    }
}

TEST(Allele, DnaKeepsBaseLettersOnlyAndChromosomeKeepsItsValues)
{
    // The gap sign is dropped and the rest put in capitals, so five characters leave four bases.
    std::vector<char> dna{'a', 'c', '-', 'g', 't'};
    AlleleImp allele('A', "first", &dna, 0.5f);
    EXPECT_EQ(letters(allele.getDNASequence()), jovString("ACGT"));
    // A frequency outside 0 to 1 is refused and the old one stays.
    EXPECT_FALSE(allele.setInitFrequency(1.5f));
    EXPECT_FALSE(allele.setInitFrequency(-0.1f));
    EXPECT_EQ(allele.getInitFrequency(), 0.5f);
    AlleleImp copy(allele);
    EXPECT_EQ(letters(copy.getDNASequence()), jovString("ACGT"));

    FakeSpecies species;
    LocusImp *locus = species.addLocus("L", {'A', 'a'});
    ChromosomeImp chromosome("X", 10, 4, {{locus, 2.5f}}, true, 6);
    // The link from the locus back to its chromosome is made by this separate call.
    locus->setChromosome(&chromosome);
    EXPECT_EQ(locus->getChromosome(), &chromosome);
    EXPECT_EQ(chromosome.getLoci().size(), 1u);
    EXPECT_TRUE(chromosome.isSexChromosome());
    EXPECT_EQ(chromosome.getYLength(), 6);
}

// A run of draws gives what single draws would have given: from the
// program's generator (held once for the run) and from a scripted source.
TEST(Draws, ARunDrawsAsSingleDrawsWould)
{
    // Both passes start from the same seed and ask for the same draws in the same order; only then
    // can the results be compared value by value.
    jovRandom::initRandSeed(31);
    std::vector<float> single;
    std::vector<unsigned int> singleInts;
    for (int i = 0; i < 20; ++i)
        single.push_back(Draws::random01());
    for (unsigned int n : {1u, 2u, 7u, 1000u, 0u})
        singleInts.push_back(Draws::randomInt(n));
    // One draw beyond the sequence. Its match after the run shows that the run left the generator
    // at the same position, with nothing drawn extra or lost.
    const float next = Draws::random01();

    jovRandom::initRandSeed(31);
    std::vector<float> inRun;
    std::vector<unsigned int> runInts;
    {
        // The block ends the run before the next single draw is made from the generator.
        Draws::DrawRun run;
        for (int i = 0; i < 20; ++i)
            inRun.push_back(run.random01());
        for (unsigned int n : {1u, 2u, 7u, 1000u, 0u})
            runInts.push_back(run.randomInt(n));
    }
    EXPECT_EQ(inRun, single);
    EXPECT_EQ(runInts, singleInts);
    EXPECT_EQ(Draws::random01(), next);

    ScriptedDraws draws{0.5f, 0.99999994f, 0.25f};
    Draws::DrawRun run;
    EXPECT_EQ(run.random01(), 0.5f);
    // The largest draw below 1 must stay under the bound: 0.99999994 x 3 truncates to 2, not 3.
    // The next draw gives 0.25 x 4 = 1.
    EXPECT_EQ(run.randomInt(3), 2u);
    EXPECT_EQ(run.randomInt(4), 1u);
    EXPECT_EQ(ScriptedDraws::left(), 0u);
}

TEST(Draws, CumulativePickFallsBackOnlyForRoundingMisses)
{
    const float thirds[] = {1.0f / 3, 1.0f / 3, 1.0f / 3, 0.0f};
    const float zeros[] = {0.0f, 0.0f};
    const float half[] = {0.25f, 0.25f};
    // Sums to the float just below 0.99999994, the largest draw below 1.
    const float shortOfOne[] = {0.5f, 0.49999988f, 0.0f};
    // The fallback goes to the last entry with weight, so thirds end at index 2 and shortOfOne at
    // 1, past neither's trailing zero. It applies only when the weights nearly reach 1 and the
    // draw is below 1. A draw of 1.5, weights summing to 0 or 0.5, and an empty list all give -1.
    struct Case
    {
        const float *weights;
        int count;
        float r;
        int expected;
    } cases[] = {
        {thirds, 4, 0.2f, 0},        {thirds, 4, 0.5f, 1},  {thirds, 4, 0.99999994f, 2},
        {shortOfOne, 3, 0.99999994f, 1}, {shortOfOne, 3, 1.5f, -1},
        {zeros, 2, 0.5f, -1},        {half, 2, 0.9f, -1},   {thirds, 0, 0.1f, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Draws::cumulativePick(c.weights, c.count, c.r), c.expected) << c.r;
}

TEST(Locus, WrittenRateFollowsAChangedMatrix)
{
    // setNewMutationRate sets the rate to each other allele; the file's rate
    // is the total, so 0.1 on three alleles is written as 0.2.
    auto three = singleRate(3, 0.3f);
    ASSERT_TRUE(three->setNewMutationRate(0.1f));
    std::unique_ptr<jovTools::jovXMLElement> xml(three->makeXMLRepresentation());
    EXPECT_EQ(xml->getChildValue("MutationType"), jovString("singlerate"));
    EXPECT_EQ(xml->getChildValue("MutationRate"), jovString("0.2"));
    // A locus without mutation writes no mutation type at all.
    auto fixed = makeLocus({{'A', 1}, {'B', 1}});
    xml.reset(fixed->makeXMLRepresentation());
    EXPECT_EQ(xml->getFirstChild("MutationType"), nullptr);
}

} // namespace genetics_test
