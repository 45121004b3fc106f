// Allele mutation of the filtered individuals and locus definitions set by
// population rules.

#include "RuleWorld.h"

#include "model/organism/AlleleImp.h"
#include "model/organism/AlleleToQuantTraitMap.h"
#include "model/organism/DiscreteInitializer.h"
#include "model/organism/LocusImp.h"
#include "model/organism/QuantInitializer.h"
#include "model/param/StringParameters.h"
#include "model/param/DoubleVectorParameter.h"
#include "model/population/AllelePopulationRules.h"
#include "model/population/PopulationRule.h"

#include "jovTools/calc/jovDiscreteProbDist.h"
#include "jovTools/calc/jovNormalProbDist.h"

#include <gtest/gtest.h>

#include <string>

namespace allele_population_test {

namespace {

using namespace ruleworld;

// A species with two allele copies per individual and one locus with the alleles A, B and C,
// equally weighted. Tests load a rule from XML, add mice with chosen genotypes, run the rule on
// the site and compare the genotypes as text.
struct AlleleRules : testing::Test
{
    AlleleRules()
    {
        mouse = world.addSpecies("Mouse");
        mouse->setGeneticMultiplicity(2);
        std::vector<AlleleImp> made;
        for (char letter : {'A', 'B', 'C'})
            made.emplace_back(letter, jovString(), nullptr, 1.0f);
        // The addresses are taken only once the vector is full, because growing it can move its
        // elements. They are valid only inside this constructor, whose end destroys the vector.
        std::vector<AlleleImp *> pointers = {&made[0], &made[1], &made[2]};
        locus = new LocusImp("L", NoMutation, pointers, {}, nullptr, true);
        mouse->addLocus(locus);
        world.start();
    }
    // Builds the rule through its XML form, so the parameter texts are read as in a model.
    // Problems found in loading collect in the fixture's errors, which this method does not check
    // itself; the caller owns the rule.
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), mouse, &world.model, links, &errors));
        EXPECT_TRUE(rule) << name;
        return rule;
    }
    IndividualImp *add(char first, char second)
    {
        IndividualImp *one = world.add(mouse, 50.0f, 25.0f);
        // Both copies are set by hand, so the genotype does not depend on what the individual got
        // when it was made.
        one->setAllele1(locus, first);
        one->setAllele2(locus, second);
        return one;
    }
    // Gives one pair of letters per mouse, first copy then second, in list order and each followed
    // by a blank: AA and BA read "AA BA ".
    std::string genotypes()
    {
        std::string out;
        // The first letter is made a string so that + appends the second; two plain characters
        // would be added as numbers.
        for (Individual *one : *world.running->getIndividuals(mouse))
            out += std::string(1, one->getAllele1(locus)) + one->getAllele2(locus) + " ";
        return out;
    }

    World world;
    SpeciesImp *mouse = nullptr;
    LocusImp *locus = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// The number of draws is checked as well as the result, since an extra draw would shift the random
// numbers of everything after it.
TEST_F(AlleleRules, MutationIntoAChosenAlleleDrawsOnlyForCopiesHoldingIt)
{
    add('A', 'A');
    add('B', 'A');
    std::unique_ptr<PopulationRule> rule =
        load("Mutate Alleles", parameterXml("Locus", "L") + parameterXml("From allele", "A") +
                                   parameterXml("To allele", "C") + parameterXml("Mutation probability", "1"));
    {
        // Four draws are supplied and the copies are A, A, B, A. At probability 1 the three copies
        // holding A use one each and become C, so one draw is left. The scope ends this script
        // before the loop below starts its own.
        ScriptedDraws draws({0.1f, 0.1f, 0.1f, 0.1f});
        rule->doRule(world.site.get());
        EXPECT_EQ(ScriptedDraws::left(), 1u) << "three copies held A";
    }
    EXPECT_EQ(genotypes(), "CC BC ");

    // Below 1e-7, or without a from allele, nothing is drawn or changed.
    for (const char *from : {"B", ""}) {
        static_cast<StringParameter *>(rule->getParameter("From allele"))->setString(from);
        // Each round has a single reason to do nothing. With "B" the second mouse does hold that
        // allele, so only the tiny probability stops it; with "" the probability is 1, so only the
        // missing allele does.
        static_cast<FloatParameter *>(rule->getParameter("Mutation probability"))
            ->setFloat(*from ? 0.00000005f : 1.0f);
        ScriptedDraws draws({0.1f});
        rule->doRule(world.site.get());
        EXPECT_EQ(ScriptedDraws::left(), 1u) << from;
        EXPECT_EQ(genotypes(), "CC BC ") << from;
    }
}

// With no chosen target the probability is split evenly over the other alleles: 0.6 over B and C
// gives 0.3 each.
TEST_F(AlleleRules, MutationIntoARandomOtherAlleleSharesTheProbability)
{
    add('A', 'A');
    add('A', 'C');
    std::unique_ptr<PopulationRule> rule =
        load("Mutate Alleles", parameterXml("Locus", "L") + parameterXml("From allele", "A") +
                                   parameterXml("Specify to allele", "false") +
                                   parameterXml("Mutation probability", "0.6"));
    {
        // Below 0.3 gives B, from 0.3 to below 0.6 C, else it stays; a draw for every copy.
        ScriptedDraws draws({0.2f, 0.45f, 0.7f, 0.1f});
        // In order, 0.2 turns the first A into B, 0.45 the second into C, and 0.7 leaves the third
        // as A. The last copy is C: it uses up its draw of 0.1 but does not change, unlike with a
        // chosen target, where such copies draw nothing.
        rule->doRule(world.site.get());
        EXPECT_EQ(ScriptedDraws::left(), 0u);
    }
    EXPECT_EQ(genotypes(), "BC AC ");
}

TEST_F(AlleleRules, LocusDefinitionsChangeForLaterIndividuals)
{
    std::unique_ptr<PopulationRule> frequencies = load("Set Initial Allele Frequencies", parameterXml("Locus", "L"));
    static_cast<StringVectorParameter *>(frequencies->getParameter("Alleles"))->setStrings({"A", "B", ""});
    // The numbers pair with the names by position, so the last 1.0 belongs to the empty name and
    // has no effect. The sum is 1 + 0 + 1/3 = 4/3, which scales A to 0.75 and C to 0.25.
    static_cast<DoubleVectorParameter *>(frequencies->getParameter("Initial frequencies"))->setNumbers({1.0, 0.0, 1.0});
    frequencies->doRule(world.site.get());
    // A 1, B 0, C keeps its third (the empty name names no allele): scaled, A 0.75 and C 0.25.
    ScriptedDraws draws({0.3f, 0.8f, 0.74f});
    // B has no share, so A reaches up to 0.75 and C takes the rest: 0.74 and 0.8 fall on either
    // side of that limit.
    EXPECT_EQ(locus->getRandomInitialAllele(), 'A');
    EXPECT_EQ(locus->getRandomInitialAllele(), 'C');
    EXPECT_EQ(locus->getRandomInitialAllele(), 'A');

    std::unique_ptr<PopulationRule> rate = load(
        "Set Locus Mutation Probability", parameterXml("Locus", "Q") + parameterXml("Mutation probability", "0.2"));
    rate->doRule(world.site.get()); // an unknown locus is left alone
    // Only loading fills this list, so an unknown locus name is not reported there either.
    EXPECT_EQ(errors.size(), 0u);
}

} // namespace

// ---- trait initialisation set by rules ------------------------------------------------

namespace {

// Two genetic traits that differ only in the kind of their random effect, and a table trait with
// the same name and states in each of two species. The rules under test belong to the first
// species, so the second one's trait shows what they must leave alone.
struct TraitInitRules : testing::Test
{
    TraitInitRules()
    {
        bug = world.addSpecies("Bug");
        other = world.addSpecies("Other");
        bug->setGeneticMultiplicity(2);
        std::vector<AlleleImp> made;
        made.emplace_back('A', jovString(), nullptr, 1.0f);
        made.emplace_back('a', jovString(), nullptr, 1.0f);
        std::vector<AlleleImp *> pointers = {&made[0], &made[1]};
        locus = new LocusImp("L", NoMutation, pointers, {}, nullptr, true);
        // Added before the genetic traits, because their maps name this locus and are built
        // against the species.
        bug->addLocus(locus);
        normalSize = addGenetic(bug, "Size", "normal");
        uniformSize = addGenetic(bug, "Width", "uniform");
        colour = addTable(bug);
        otherColour = addTable(other);
        world.start();
    }
    // Makes a genetic trait whose map is the same apart from the distribution type. The text
    // carries mean and variance as well as both limits, so that it serves the normal and the
    // uniform effect.
    Trait *addGenetic(SpeciesImp *species, const char *name, const char *effect)
    {
        auto element = parse(std::string("<AlleleToTraitMap><MapType>SimplePolygenicMap</MapType><LocusUsed>"
                                         "<LocusName>L</LocusName></LocusUsed><AdditiveEffect>1</AdditiveEffect>"
                                         "<MeanLocusValue>0</MeanLocusValue><BaselineValue>10</BaselineValue>"
                                         "<RandomEffect><ContinuousDistribution><DistributionType>") +
                             effect +
                             "</DistributionType><Mean>0</Mean><Variance>1</Variance><DistributionMinValue>0"
                             "</DistributionMinValue><DistributionMaxValue>1</DistributionMaxValue>"
                             "</ContinuousDistribution></RandomEffect></AlleleToTraitMap>");
        std::vector<jovString> mapErrors;
        std::unique_ptr<AlleleToQuantTraitMap> map(
            AlleleToQuantTraitMap::makeAlleleToQuantTraitMap(element.get(), species, &mapErrors));
        EXPECT_TRUE(map);
        TraitCreationInfo info;
        info.name = name;
        info.traitType = QuantTraitType;
        info.initType = GeneticInit;
        // The info only borrows the map, which is destroyed when this method returns; tests reach
        // the trait's map through mapOf.
        info.quantMap = map.get();
        Trait *trait = species->addTrait(&info, -1);
        EXPECT_TRUE(trait) << name;
        return trait;
    }
    Trait *addTable(SpeciesImp *species)
    {
        TraitCreationInfo info;
        info.name = "Colour";
        info.traitType = DiscreteTraitType;
        info.initType = DistributionInit;
        info.states = {"red", "blue", "green"};
        // Weights, not probabilities: 1, 1 and 2 sum to 4 and show up in the table as 0.25, 0.25
        // and 0.5.
        info.discreteProbs = {{"red", 1.0f}, {"blue", 1.0f}, {"green", 2.0f}};
        Trait *trait = species->addTrait(&info, -1);
        EXPECT_TRUE(trait);
        return trait;
    }
    // The casts are unchecked, so pass only traits made by addGenetic.
    static AlleleToQuantTraitMap *mapOf(Trait *trait)
    {
        auto *initializer = static_cast<QuantTraitImp *>(trait)->getInitializer();
        return static_cast<GeneticQuantInitializer *>(initializer)->getMap();
    }
    // Writes the distribution as "state probability;" for each pair in order, and as "" when it
    // has no pairs. The casts are unchecked, so pass only traits made by addTable.
    static std::string table(Trait *trait)
    {
        auto *initializer = static_cast<DiscreteTraitImp *>(trait)->getInitializer();
        std::string out;
        for (const jovTools::DiscreteProb &pair :
             static_cast<ProbabilisticDiscreteInitializer *>(initializer)->getDistribution()->getPairs())
            out += std::string(pair.value.toCString()) + " " +
                   jovString::stringFromFloat(pair.probability).toCString() + ";";
        return out;
    }
    // Made by name instead of from XML, so a test sets each parameter it relies on before running
    // the rule.
    std::unique_ptr<PopulationRule> make(const char *name)
    {
        std::unique_ptr<PopulationRule> rule(PopulationRule::makePopulationRule(name, name, &world.model, bug));
        EXPECT_TRUE(rule) << name;
        return rule;
    }

    World world;
    SpeciesImp *bug = nullptr;
    SpeciesImp *other = nullptr;
    LocusImp *locus = nullptr;
    Trait *normalSize = nullptr;
    Trait *uniformSize = nullptr;
    Trait *colour = nullptr;
    Trait *otherColour = nullptr;
};

// One set of coefficients is tried on three traits: the first two have to refuse it, and the third
// takes it. The last part then checks that a failing rule changes nothing.
TEST_F(TraitInitRules, GeneticInitializerTakesTheNewCoefficients)
{
    std::unique_ptr<PopulationRule> rule = make("Set Genetic Trait Initializer");
    setFloat(rule.get(), "Variance", 2.0f);
    setFloat(rule.get(), "Mean", 0.5f);
    setFloat(rule.get(), "Genetic multiplier", 3.0f);
    setFloat(rule.get(), "Random effect multiplier", 0.0f);
    setFloat(rule.get(), "Baseline value", 4.0f);

    // Another species' trait and a map with a uniform effect are left alone.
    setSpeciesTrait(rule.get(), "Trait", other, otherColour);
    rule->doRule(world.site.get());
    setSpeciesTrait(rule.get(), "Trait", bug, uniformSize);
    rule->doRule(world.site.get());
    // The values the map was built with; 4 and 3 here would mean the rule had written to a map
    // whose effect is not normal.
    EXPECT_EQ(mapOf(uniformSize)->getBaselineValue(), 10.0f);
    EXPECT_EQ(mapOf(uniformSize)->getGeneticMultiplier(), 1.0f);
    EXPECT_EQ(mapOf(uniformSize)->getRandomEffectType(), int(UniformDistribution));

    setSpeciesTrait(rule.get(), "Trait", bug, normalSize);
    rule->doRule(world.site.get());
    AlleleToQuantTraitMap *map = mapOf(normalSize);
    EXPECT_EQ(map->getBaselineValue(), 4.0f);
    EXPECT_EQ(map->getGeneticMultiplier(), 3.0f);
    EXPECT_EQ(map->getRandomEffectMultiplier(), 0.0f);
    auto *normal = dynamic_cast<jovTools::jovNormalProbDist *>(map->getRandomEffect());
    // The effect has to be a normal distribution still, and the pointer is used right below.
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->getMean(), 0.5f);
    // The "Variance" number arrives as the spread unchanged: 2, not its square root.
    EXPECT_EQ(normal->getSpread(), 2.0f);

    // A new individual homozygous for the larger letter: 4 + 3 x 2.
    IndividualImp *one = world.add(bug, 10.0f, 10.0f);
    one->setAllele1(locus, 'a');
    one->setAllele2(locus, 'a');
    // The random effect multiplier is 0, so no random part enters and the sum is exactly 10.
    EXPECT_FLOAT_EQ(static_cast<QuantTraitImp *>(normalSize)->getInitialTraitValue(one, world.running.get()), 10.0f);

    // A spread the distribution refuses leaves the whole map as it was.
    setFloat(rule.get(), "Variance", -1.0f);
    // Valid in itself and different from the 4 in the map, so a rule that wrote the baseline
    // before the distribution refused the spread would be caught.
    setFloat(rule.get(), "Baseline value", 7.0f);
    EXPECT_ANY_THROW(rule->doRule(world.site.get()));
    EXPECT_EQ(map->getBaselineValue(), 4.0f);
    EXPECT_EQ(static_cast<jovTools::jovNormalProbDist *>(map->getRandomEffect())->getSpread(), 2.0f);
}

// The steps build on each other: each expected table is the one left by the last run that took
// effect.
TEST_F(TraitInitRules, DiscreteTableIsReplacedByTheTraitsOwnStates)
{
    std::unique_ptr<PopulationRule> rule = make("Set Initial Probabilities for Discrete Trait");
    setSpeciesTrait(rule.get(), "Trait", bug, colour);
    auto *states = static_cast<StringVectorParameter *>(rule->getParameter("States"));
    auto *probabilities = static_cast<DoubleVectorParameter *>(rule->getParameter("Probabilities"));

    // Lists of different lengths change nothing.
    states->setStrings({"red", "blue", "pink"});
    // Three states against two probabilities.
    probabilities->setNumbers({0.2, 0.2});
    rule->doRule(world.site.get());
    EXPECT_EQ(table(colour), "red 0.25;blue 0.25;green 0.5;");

    // A state the trait does not have is dropped; the rest is scaled.
    probabilities->setNumbers({0.2, 0.2, 0.6});
    rule->doRule(world.site.get());
    // Pink goes together with its 0.6, and the remaining 0.2 and 0.2 are divided by 0.4. Green was
    // not listed and so is gone: the lists replace the table rather than update it.
    EXPECT_EQ(table(colour), "red 0.5;blue 0.5;");

    // Another species' trait is left alone; an empty table is taken as given.
    setSpeciesTrait(rule.get(), "Trait", other, otherColour);
    rule->doRule(world.site.get());
    // The lists still fit this trait as they fitted the other, so it is only the species that
    // keeps it unchanged.
    EXPECT_EQ(table(otherColour), "red 0.25;blue 0.25;green 0.5;");
    setSpeciesTrait(rule.get(), "Trait", bug, colour);
    // The only state given is unknown to the trait, so nothing remains after dropping it. That is
    // accepted and empties the table.
    states->setStrings({"pink"});
    probabilities->setNumbers({1.0});
    rule->doRule(world.site.get());
    EXPECT_EQ(table(colour), "");

    // Probabilities summing to 0 are refused and the table stays.
    states->setStrings({"red"});
    // Red is a known state, so here an entry does remain, but a sum of 0 cannot be scaled to 1.
    // Unlike the empty table this throws, and the table left by the step before stays.
    probabilities->setNumbers({0.0});
    EXPECT_ANY_THROW(rule->doRule(world.site.get()));
    EXPECT_EQ(table(colour), "");
}

} // namespace

} // namespace allele_population_test
