// Discrete and quantitative genotype-to-phenotype maps: states and values by
// genotype, the states and ranges they report, their checks, and the random
// effect.
#include "OrganismFakes.h"

#include "model/core/EngineRegistration.h"
#include "model/core/ZylModelException.h"
#include "model/organism/ChromosomeImp.h"

#include "jovTools/calc/jovUniformProbDist.h"

#include <gtest/gtest.h>

namespace genotype_map_test {

using namespace ZylModel;
using namespace OrganismTest;

namespace {

// The species lives in the fixture because the maps built from it look up their loci there. The
// locus pointer is what stateOf works on, so a test must set it before calling that.
struct Maps : ::testing::Test
{
    FakeSpecies species;
    LocusImp *locus = nullptr;
    std::vector<jovString> errors;

    void SetUp() override { registerEngine(); }

    // Wraps the body in the root element and hands it to the factory. An unknown map type gives
    // null and a message in errors, whereas a known type with bad contents still gives a map,
    // which verifyMap then rejects.
    std::unique_ptr<AlleleToDiscTraitMap> disc(const std::string &body)
    {
        auto element = parse(("<AlleleToTraitMap>" + body + "</AlleleToTraitMap>").c_str());
        return std::unique_ptr<AlleleToDiscTraitMap>(
            AlleleToDiscTraitMap::makeAlleleToDiscTraitMap(element.get(), &species, &errors));
    }
    std::unique_ptr<AlleleToQuantTraitMap> quant(const std::string &body)
    {
        auto element = parse(("<AlleleToTraitMap>" + body + "</AlleleToTraitMap>").c_str());
        return std::unique_ptr<AlleleToQuantTraitMap>(
            AlleleToQuantTraitMap::makeAlleleToQuantTraitMap(element.get(), &species, &errors));
    }
    // Uses a fresh individual each time, with alleles at this one locus only. The order of a1 and
    // a2 is kept, since the haploid map depends on it.
    jovString stateOf(AlleleToDiscTraitMap &map, char a1, char a2)
    {
        FakeIndividual individual;
        individual.setAlleles(locus, a1, a2);
        return map.getTraitValue(&individual, nullptr);
    }
};

} // namespace

TEST_F(Maps, DiscreteKindsGiveStatesByGenotype)
{
    locus = species.addLocus("L", {'A', 'B', 'a', 'b'});
    // A is listed twice on purpose: the first entry, red, must win over pink. Only the first copy
    // of the gene counts, so A with a is red and a with A is white.
    auto haploid = disc("<MapType>SimpleHaploidDiscMap</MapType><LocusName>L</LocusName>"
                        "<AlleleAndTrait><AlleleValue>A</AlleleValue><TraitState>red</TraitState></AlleleAndTrait>"
                        "<AlleleAndTrait><AlleleValue>a</AlleleValue><TraitState>white</TraitState></AlleleAndTrait>"
                        "<AlleleAndTrait><AlleleValue>A</AlleleValue><TraitState>pink</TraitState></AlleleAndTrait>");
    // One copy of B is enough for tall, whichever of the two copies it is.
    auto dominance = disc("<MapType>SimpleDominanceMap</MapType><LocusName>L</LocusName>"
                          "<DominantAlleleValue>B</DominantAlleleValue><DominantTraitState>tall</DominantTraitState>"
                          "<RecessiveTraitState>short</RecessiveTraitState>");
    // Both orders of the heterozygote must give the third state, pink.
    auto incomplete = disc("<MapType>IncompleteDominanceMap</MapType><LocusName>L</LocusName>"
                           "<DominantAlleleValue>A</DominantAlleleValue><DominantTraitState>red</DominantTraitState>"
                           "<RecessiveTraitState>white</RecessiveTraitState>"
                           "<HeterozygousTraitState>pink</HeterozygousTraitState>");
    // Genotypes match in either order, so the entry bA also serves an individual with A and b.
    // Genotypes not listed, such as bb, get the default state c.
    auto table = disc("<MapType>MultipleAlleleMap</MapType><LocusName>L</LocusName>"
                      "<DefaultTraitState>c</DefaultTraitState>"
                      "<GenotypeAndTrait><Genotype>Aa</Genotype><TraitState>b</TraitState></GenotypeAndTrait>"
                      "<GenotypeAndTrait><Genotype>BB</Genotype><TraitState>a</TraitState></GenotypeAndTrait>"
                      "<GenotypeAndTrait><Genotype>bA</Genotype><TraitState>b</TraitState></GenotypeAndTrait>");
    ASSERT_TRUE(haploid && dominance && incomplete && table);
    struct Case
    {
        AlleleToDiscTraitMap *map;
        char a1, a2;
        const char *state;
    } cases[] = {
        {haploid.get(), 'A', 'a', "red"},      {haploid.get(), 'a', 'A', "white"},
        {dominance.get(), 'B', 'B', "tall"},   {dominance.get(), 'B', 'b', "tall"},
        {dominance.get(), 'b', 'B', "tall"},   {dominance.get(), 'b', 'b', "short"},
        {incomplete.get(), 'A', 'A', "red"},   {incomplete.get(), 'A', 'a', "pink"},
        {incomplete.get(), 'a', 'A', "pink"},  {incomplete.get(), 'a', 'a', "white"},
        {table.get(), 'A', 'a', "b"},          {table.get(), 'a', 'A', "b"},
        {table.get(), 'A', 'b', "b"},          {table.get(), 'b', 'b', "c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stateOf(*c.map, c.a1, c.a2), jovString(c.state)) << c.map->getMapType() << " " << c.a1 << c.a2;
    // A try block is used because the message is checked as well as the type of the exception.
    try {
        stateOf(*haploid, 'N', 'A');
        ADD_FAILURE() << "no state for the null allele";
    } catch (const ZylModelException &e) {
        EXPECT_EQ(e.message, jovString("Error accessing or setting a trait value"));
    }
    // The dropped second entry for A must not leave pink among the reported states.
    EXPECT_EQ(haploid->getTraitStates(), (std::vector<jovString>{"red", "white"}));
    EXPECT_EQ(incomplete->getTraitStates(), (std::vector<jovString>{"red", "white", "pink"}));
    // The states come out sorted and once each, although the element gives them as c, b, a, b.
    EXPECT_EQ(table->getTraitStates(), (std::vector<jovString>{"a", "b", "c"}));
    EXPECT_EQ(table->getLociUsedInMap(), std::vector<LocusImp *>{locus});
}

TEST_F(Maps, DiscreteChecksAndTheSexMap)
{
    locus = species.addLocus("L", {'A', 'a'});
    // Type names are matched with their case, so the small letters make this an unknown type: no
    // map and exactly one message.
    auto misspelt = disc("<MapType>simpledominancemap</MapType><LocusName>L</LocusName>");
    EXPECT_EQ(misspelt, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], jovString("Allele to trait map not recognized"));
    // An unknown locus and an empty genotype table do not stop the map from being built. The fault
    // only shows in verifyMap, so a caller that skips that check gets an unusable map.
    auto unknownLocus = disc("<MapType>SimpleDominanceMap</MapType><LocusName>Q</LocusName>");
    auto emptyTable = disc("<MapType>MultipleAlleleMap</MapType><LocusName>L</LocusName>");
    ASSERT_TRUE(unknownLocus && emptyTable);
    EXPECT_FALSE(unknownLocus->verifyMap());
    EXPECT_FALSE(emptyTable->verifyMap());

    ChromosomeImp sex("X", 10, 5, {}, true, 8);
    ChromosomeImp plain("C", 10, 5, {}, false, 10);
    XYGenderMap map(&sex);
    EXPECT_TRUE(map.verifyMap());
    // The map needs a sex chromosome; the same class on an ordinary one fails its check.
    EXPECT_FALSE(XYGenderMap(&plain).verifyMap());
    // Two X copies give Female. A single X gives Male, whichever copy it is.
    const std::tuple<bool, bool, const char *> cases[] = {
        {true, true, "Female"}, {true, false, "Male"}, {false, true, "Male"}};
    for (const auto &c : cases) {
        FakeIndividual individual;
        individual.copy1X = std::get<0>(c);
        individual.copy2X = std::get<1>(c);
        EXPECT_EQ(map.getTraitValue(&individual, nullptr), jovString(std::get<2>(c)));
    }
    // Sex comes from the chromosome copies and not from alleles, so there is no locus to report.
    EXPECT_TRUE(map.getLociUsedInMap().empty());
}

TEST_F(Maps, PolygenicValuesAndRanges)
{
    LocusImp *l1 = species.addLocus("L1", {'A', 'a'});
    LocusImp *l2 = species.addLocus("L2", {'B', 'b'});
    LocusImp *l3 = species.addLocus("L3", {'C', 'c'});
    const std::string loci = "<LocusUsed><LocusName>L1</LocusName></LocusUsed>"
                             "<LocusUsed><LocusName>L2</LocusName></LocusUsed>"
                             "<LocusUsed><LocusName>L3</LocusName></LocusUsed>";
    // Each positive letter adds the additive effect to the locus mean and each negative one
    // subtracts it. A locus is thus worth 1 + 2 x 0.5 = 2, 1 or 0, and three loci on the baseline
    // of 10 give 16, 13 or 10.
    auto simple = quant("<MapType>SimplePolygenicMap</MapType>" + loci +
                        "<AdditiveEffect>0.5</AdditiveEffect><MeanLocusValue>1</MeanLocusValue>"
                        "<BaselineValue>10</BaselineValue>");
    // The multiplier scales the sum over the loci but not the baseline: 10 + 2 x 6 = 22, and 10 +
    // 2 x 3 = 16 for the heterozygote.
    auto doubled = quant("<MapType>SimplePolygenicMap</MapType>" + loci +
                         "<AdditiveEffect>0.5</AdditiveEffect><MeanLocusValue>1</MeanLocusValue>"
                         "<BaselineValue>10</BaselineValue><GeneticMultiplier>2</GeneticMultiplier>");
    ASSERT_TRUE(simple && doubled);
    EXPECT_TRUE(simple->verifyMap());
    // Default letters: negative = smallest code (A, B, C), positive = largest.
    struct Case
    {
        char a1, a2;
        float simpleValue, doubledValue;
    } cases[] = {{'a', 'a', 16, 22}, {'A', 'a', 13, 16}, {'A', 'A', 10, 10}};
    for (const Case &c : cases) {
        FakeIndividual individual;
        for (LocusImp *l : {l1, l2, l3}) {
            // The cases are written with a and A only. Each locus has letters of its own, so they
            // are translated here: a stands for the letter with the largest code, A for the one
            // with the smallest.
            const char lower = l->getMaximumAlleleValue(), upper = l->getMinimumAlleleValue();
            individual.setAlleles(l, c.a1 == 'a' ? lower : upper, c.a2 == 'a' ? lower : upper);
        }
        EXPECT_FLOAT_EQ(simple->getTraitValue(&individual, nullptr), c.simpleValue) << c.a1 << c.a2;
        EXPECT_FLOAT_EQ(doubled->getTraitValue(&individual, nullptr), c.doubledValue) << c.a1 << c.a2;
    }
    // The range runs from all negative letters, 10 + 3 x 0, to all positive ones, 10 + 3 x 2.
    EXPECT_FLOAT_EQ(simple->getMinPossibleValue(), 10);
    EXPECT_FLOAT_EQ(simple->getMaxPossibleValue(), 16);
    EXPECT_FLOAT_EQ(doubled->getMaxPossibleValue(), 16);

    // The two dominance effects lie on either side of the point where the heterozygote overtakes
    // both homozygotes. With mean 2 and additive effect 1 the homozygotes are worth 0 and 4, and
    // the heterozygote 2.5 or 5.
    for (float dominance : {0.5f, 3.0f}) {
        auto general = quant("<MapType>GeneralPolygenicMap</MapType><LocusUsed><LocusName>L1</LocusName>"
                             "<MeanLocusValue>2</MeanLocusValue><AdditiveEffect>1</AdditiveEffect>"
                             "<DominanceEffect>" + std::to_string(dominance) + "</DominanceEffect></LocusUsed>"
                             "<BaselineValue>0</BaselineValue>");
        ASSERT_TRUE(general);
        const std::pair<char, char> genotypes[] = {{'A', 'A'}, {'A', 'a'}, {'a', 'a'}};
        const float expected[] = {0, 2 + dominance, 4};
        for (int i = 0; i < 3; ++i) {
            FakeIndividual individual;
            individual.setAlleles(l1, genotypes[i].first, genotypes[i].second);
            EXPECT_FLOAT_EQ(general->getTraitValue(&individual, nullptr), expected[i]);
        }
        // The largest value can belong to the heterozygote, so looking at the homozygotes alone
        // would miss the 5.
        EXPECT_FLOAT_EQ(general->getMaxPossibleValue(), std::max(4.0f, 2 + dominance));
        EXPECT_FLOAT_EQ(general->getMinPossibleValue(), 0);
    }
}

TEST_F(Maps, PolygenicChecksAndRandomEffect)
{
    species.addLocus("L1", {'A', 'a'});
    species.addLocus("Tri", {'A', 'B', 'C'});
    // The first case is valid and the others each break one rule: a negative additive effect, in
    // either kind of map; a locus with three alleles, where a positive and a negative letter are
    // needed; the same letter in both roles; and no locus at all.
    const std::pair<std::string, bool> cases[] = {
        {"<MapType>SimplePolygenicMap</MapType><LocusUsed><LocusName>L1</LocusName></LocusUsed>"
         "<AdditiveEffect>1</AdditiveEffect><MeanLocusValue>0</MeanLocusValue><BaselineValue>0</BaselineValue>",
         true},
        {"<MapType>SimplePolygenicMap</MapType><LocusUsed><LocusName>L1</LocusName></LocusUsed>"
         "<AdditiveEffect>-1</AdditiveEffect><MeanLocusValue>0</MeanLocusValue><BaselineValue>0</BaselineValue>",
         false},
        {"<MapType>SimplePolygenicMap</MapType><LocusUsed><LocusName>Tri</LocusName></LocusUsed>"
         "<AdditiveEffect>1</AdditiveEffect><MeanLocusValue>0</MeanLocusValue><BaselineValue>0</BaselineValue>",
         false},
        {"<MapType>GeneralPolygenicMap</MapType><LocusUsed><LocusName>L1</LocusName>"
         "<NegativeAllele>a</NegativeAllele><PositiveAllele>a</PositiveAllele></LocusUsed>"
         "<BaselineValue>0</BaselineValue>",
         false},
        {"<MapType>GeneralPolygenicMap</MapType><LocusUsed><LocusName>L1</LocusName>"
         "<AdditiveEffect>-0.5</AdditiveEffect></LocusUsed><BaselineValue>0</BaselineValue>",
         false},
        {"<MapType>GeneralPolygenicMap</MapType><BaselineValue>0</BaselineValue>", false},
    };
    for (const auto &c : cases) {
        auto map = quant(c.first);
        // Every one of these maps must be built, even the invalid ones, since the test is about
        // verifyMap and not about loading.
        ASSERT_TRUE(map) << c.first;
        EXPECT_EQ(map->verifyMap(), c.second) << c.first;
    }

    auto map = quant("<MapType>GeneralPolygenicMap</MapType><LocusUsed><LocusName>L1</LocusName></LocusUsed>"
                     "<BaselineValue>0</BaselineValue><RandomEffect><ContinuousDistribution>"
                     "<DistributionType>NORMAL</DistributionType><Mean>0</Mean><Variance>1</Variance>"
                     "</ContinuousDistribution></RandomEffect>");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getRandomEffectType(), int(NormalDistribution));
    // The uniform distribution takes its bounds from the last two arguments, here 2 and 4, and
    // replaces the normal one read from the element.
    map->setRandomEffect(UniformDistribution, 1e37f, 1e37f, 2, 4);
    ASSERT_EQ(map->getRandomEffectType(), int(UniformDistribution));
    // A distribution that cannot be built leaves the previous one in place.
    EXPECT_ANY_THROW(map->setRandomEffect(UniformDistribution, 1e37f, 1e37f, 3, 3));
    // A normal distribution with a spread of -1 cannot exist, just as the uniform one above cannot
    // with equal bounds.
    EXPECT_ANY_THROW(map->setRandomEffect(NormalDistribution, 0, -1, 1e37f, 1e37f));
    ASSERT_EQ(map->getRandomEffectType(), int(UniformDistribution));
    // Looks at the object itself, not only at the stored type: an upper bound of 4 shows that the
    // earlier distribution survived both failed calls.
    auto *uniform = dynamic_cast<jovTools::jovUniformProbDist *>(map->getRandomEffect());
    ASSERT_NE(uniform, nullptr);
    EXPECT_EQ(uniform->getUpperBound(), 4);
    // Setting no distribution removes the object, and the written map then has no RandomEffect
    // element either.
    map->setRandomEffect(NoDistribution, 0, 0, 0, 0);
    EXPECT_EQ(map->getRandomEffect(), nullptr);
    std::unique_ptr<jovTools::jovXMLElement> written(new jovTools::jovXMLElement("AlleleToTraitMap"));
    map->addMapXMLElements(written.get());
    EXPECT_EQ(written->getFirstChild("RandomEffect"), nullptr);
}

} // namespace genotype_map_test
