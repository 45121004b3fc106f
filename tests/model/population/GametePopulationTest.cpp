// Gamete-stage population rules: adults to gametes (all at once and
// gradually), pairing gametes into zygotes and the fertilisation window.

#include "RuleWorld.h"

#include "model/organism/AlleleImp.h"
#include "model/organism/LocusImp.h"
#include "model/param/ObjectParameters.h"
#include "model/population/GametePopulationRules.h"
#include "model/population/PopulationRule.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace gamete_population_test {

namespace {

using namespace ruleworld;

// Gives a species a locus named L with the alleles b and B. The frog and the gamete species both
// get one, so the same "Locus name" parameter fits either species. The returned pointer is what
// the tests use to read and set alleles.
LocusImp *addTwoAlleleLocus(SpeciesImp *species)
{
    std::vector<AlleleImp> made;
    made.emplace_back('b', jovString(), nullptr, 1.0f);
    made.emplace_back('B', jovString(), nullptr, 1.0f);
    // Addresses are taken only after both emplace_back calls, since a growing vector may move its
    // elements and leave earlier pointers dangling.
    std::vector<AlleleImp *> pointers = {&made[0], &made[1]};
    auto *locus = new LocusImp("L", NoMutation, pointers, {}, nullptr, true);
    species->addLocus(locus);
    return locus;
}

// Low allele 'B', high 'b'.
struct GameteRules : testing::Test
{
    // Builds a diploid Frog with life stages and a haploid Gamete species, both with a gender
    // trait and the same two alleles. The site gets a numeric Switch starting at 0 for the gradual
    // release and an On/Off Light for the fertilisation window. Species, traits and loci are all
    // in place before world.start().
    GameteRules()
    {
        frog = world.addSpecies("Frog");
        frog->setGeneticMultiplicity(2);
        frog->addNonGeneticGenderTrait(&world.model, 1.0f);
        stage = addDiscreteTrait(*frog, "Stage", {"Zygote", "Juvenile", "Adult"}, "Zygote");
        locus = addTwoAlleleLocus(frog);
        egg = world.addSpecies("Gamete");
        egg->setGeneticMultiplicity(1);
        egg->addNonGeneticGenderTrait(&world.model, 1.0f);
        gameteLocus = addTwoAlleleLocus(egg);
        TraitCreationInfo trigger;
        trigger.name = "Switch";
        trigger.traitType = QuantTraitType;
        trigger.initType = DefaultValueInit;
        trigger.defaultValue = 0.0f;
        switchTrait = world.site->addTrait(&trigger, -1);
        TraitCreationInfo light;
        light.name = "Light";
        light.traitType = DiscreteTraitType;
        light.initType = DefaultValueInit;
        light.states = {"On", "Off"};
        light.defaultState = "On";
        lightTrait = world.site->addTrait(&light, -1);
        world.start();
    }
    // Reads a rule from XML built here, then binds by pointer what the text does not carry: the
    // stage trait and the gamete species. The rule is asked for each parameter first, so kinds
    // without them load through the same helper. EXPECT is used because an ASSERT cannot leave a
    // function that returns a value, hence the null checks after it.
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), frog, &world.model, links, &errors));
        EXPECT_TRUE(rule) << name;
        if (rule && rule->getParameter("Life stage trait"))
            setSpeciesTrait(rule.get(), "Life stage trait", frog, stage);
        if (rule && rule->getParameter("Gamete species"))
            static_cast<SpeciesParameter *>(rule->getParameter("Gamete species"))->setObject(egg);
        return rule;
    }
    // Sets one allele only, since the gamete species has a genetic multiplicity of 1. The gametes
    // all lie at one point, (50, 25).
    IndividualImp *addGamete(char allele, const char *sex)
    {
        IndividualImp *one = world.add(egg, 50.0f, 25.0f);
        one->setAllele1(gameteLocus, allele);
        one->setDiscreteTraitValue(egg->getGenderTrait(), sex);
        return one;
    }
    // Overwrites the stage, alleles and sex the new frog started with, so that these do not depend
    // on starting values. Without further arguments it is a heterozygous female.
    IndividualImp *addFrog(const char *state, char first = 'B', char second = 'b', const char *sex = "Female")
    {
        IndividualImp *one = world.add(frog, 30.0f, 20.0f);
        one->setDiscreteTraitValue(stage, state);
        one->setAllele1(locus, first);
        one->setAllele2(locus, second);
        one->setDiscreteTraitValue(frog->getGenderTrait(), sex);
        return one;
    }
    // Counts frogs of whatever stage, adults included, by first allele and then second. The order
    // matters: Bb and bB are separate keys.
    std::map<std::string, int> genotypes()
    {
        std::map<std::string, int> counts;
        for (Individual *one : *world.running->getIndividuals(frog))
            ++counts[std::string(1, one->getAllele1(locus)) + one->getAllele2(locus)];
        return counts;
    }
    // Lists the gametes in the order of the site's list, as text such as "B Female", so tests can
    // check order as well as content.
    std::vector<std::string> gametes()
    {
        std::vector<std::string> out;
        for (Individual *one : *world.running->getIndividuals(egg))
            out.push_back(std::string(1, one->getAllele1(gameteLocus)) + " " +
                          one->getDiscreteTraitValue(egg->getGenderTrait()).toCString());
        return out;
    }

    // Declared first and so destroyed last among the members. The rules are locals of the tests
    // and are gone before it.
    World world;
    SpeciesImp *frog = nullptr;
    SpeciesImp *egg = nullptr;
    Trait *stage = nullptr;
    LocusImp *locus = nullptr;
    LocusImp *gameteLocus = nullptr;
    Trait *switchTrait = nullptr;
    Trait *lightTrait = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(GameteRules, AdultsTurnIntoGametesOfTheirSexCarryingEachAllele)
{
    // An adult gives two gametes, one for each allele, the first allele's before the second's: Bb
    // gives B and b, bb gives b twice. The two adults make the four entries below.
    addFrog("Adult", 'B', 'b', "Female");
    addFrog("Adult", 'b', 'b', "Male");
    addFrog("Juvenile");
    std::unique_ptr<PopulationRule> rule =
        load("Adults To Gametes", parameterXml("Adult trait value", "Adult") + parameterXml("Locus name", "L"));
    rule->doRule(world.site.get());
    EXPECT_EQ(gametes(), (std::vector<std::string>{"B Female", "b Female", "b Male", "b Male"}));
    EXPECT_EQ(world.count(frog), 1) << "every adult dies, the juvenile stays";

    // With low-to-high mutation 1 every gamete from a low allele carries high.
    addFrog("Adult", 'B', 'B', "Male");
    static_cast<FloatParameter *>(rule->getParameter("Mutation rate (low to high)"))->setFloat(1.0f);
    rule->doRule(world.site.get());
    // Nothing has cleared the first four gametes, so the two from the BB male bring the count to
    // 6, and index 4 is the first of them.
    EXPECT_EQ(gametes().size(), 6u);
    EXPECT_EQ(gametes()[4], "b Male");

    // A diploid gamete species makes nothing and the adults live on.
    addFrog("Adult");
    static_cast<SpeciesParameter *>(rule->getParameter("Gamete species"))->setObject(frog);
    rule->doRule(world.site.get());
    // The juvenile from the start and the adult just added.
    EXPECT_EQ(world.count(frog), 2);
}

// The switch is both the trigger and the rate: its value scales how many adults are released in a
// run, and the rule itself moves it on or back to 0.
TEST_F(GameteRules, TheGradualReleaseFollowsTheSwitch)
{
    for (int i = 0; i < 10; ++i)
        addFrog("Adult");
    std::unique_ptr<PopulationRule> rule =
        load("Adults to Gametes Gradual", parameterXml("Site switch trait name", "Switch") +
                                              parameterXml("Adult trait value", "Adult") +
                                              parameterXml("Locus name", "L"));
    std::unique_ptr<PopulationRule> switchOn =
        load("Switch On Quantitative Site Trait", parameterXml("Site trait name", "Switch"));
    SimulationSiteImp *site = world.running.get();
    site->setQuantTraitValue(switchTrait, 0.4f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(frog), 10) << "0.4 rounds to off";
    switchOn->doRule(world.site.get());
    // Switching on adds 1 to the value instead of setting it to 1, so 0.4 becomes 1.4.
    EXPECT_FLOAT_EQ(site->getQuantTraitValue(switchTrait), 1.4f);
    site->setQuantTraitValue(switchTrait, 3.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(frog), 8) << "3 x 10 x 0.05 = 1.5 rounds to 2";
    // Two released adults with two gametes each.
    EXPECT_EQ(world.count(egg), 4);
    // A release that leaves adults behind moves the switch up by one, 3 to 4, so the released
    // share grows from run to run.
    EXPECT_EQ(site->getQuantTraitValue(switchTrait), 4.0f);
    // With 8 adults left, 30 x 8 x 0.05 = 12 is more than there are, so they are all released.
    site->setQuantTraitValue(switchTrait, 30.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(frog), 0);
    EXPECT_EQ(site->getQuantTraitValue(switchTrait), 0.0f) << "the last release switches off";
}

TEST_F(GameteRules, IdealPairingMakesTheEquilibriumGenotypes)
{
    // An adult that the pairing must leave alone. It is Bb and is taken out of the count again
    // below.
    addFrog("Adult");
    // 30 B and 70 b gametes, each letter split evenly between the sexes, so the frequency of B is
    // 0.3 among females and among males alike.
    for (int i = 0; i < 30; ++i)
        addGamete('B', i % 2 ? "Male" : "Female");
    for (int i = 0; i < 70; ++i)
        addGamete('b', i % 2 ? "Male" : "Female");
    std::unique_ptr<PopulationRule> rule =
        load("Gametes To Zygotes (Ideal)", parameterXml("Zygote trait value", "Zygote") +
                                               parameterXml("Locus name", "L") +
                                               parameterXml("Number of zygotes", "100"));
    rule->doRule(world.site.get());
    std::map<std::string, int> made = genotypes();
    --made["Bb"]; // the adult
    // 100 zygotes at frequencies 0.3 and 0.7: 0.3 x 0.3 gives 9 BB, 0.7 x 0.7 gives 49 bb, and the
    // 42 mixed ones are halved into Bb and bB.
    EXPECT_EQ(made, (std::map<std::string, int>{{"BB", 9}, {"bb", 49}, {"Bb", 21}, {"bB", 21}}));
    EXPECT_EQ(world.count(egg), 0) << "every gamete is killed";
}

TEST_F(GameteRules, RandomPairingIsLimitedByTheScarcerSexAndClearsTheGametes)
{
    // Females carry only B and males only b, so a pair reads Bb whichever gametes are drawn. The 5
    // females cap the zygotes at 5 in both modes, even when a gamete may be drawn again.
    for (bool replacement : {true, false}) {
        // Walks a copy, because deleting an individual changes the live list. The second pass has
        // to remove the 5 zygotes left by the first, or it would count 10.
        for (Individual *one : std::vector<Individual *>(world.running->getIndividuals(frog)->begin(),
                                                          world.running->getIndividuals(frog)->end()))
            world.running->deleteIndividual(one);
        for (int i = 0; i < 5; ++i)
            addGamete('B', "Female");
        for (int i = 0; i < 80; ++i)
            addGamete('b', "Male");
        std::unique_ptr<PopulationRule> rule =
            load("Gametes To Zygotes (Random)",
                 parameterXml("Zygote trait value", "Zygote") + parameterXml("Locus name", "L") +
                     parameterXml("Sample with replacement", replacement ? "true" : "false"));
        rule->doRule(world.site.get());
        EXPECT_EQ(genotypes(), (std::map<std::string, int>{{"Bb", 5}})) << replacement;
        EXPECT_EQ(world.count(egg), 0) << replacement;
    }
}

// The window is first tried with too few zygotes and both sexes present, then with one sex
// missing, and last with more zygotes than asked for.
TEST_F(GameteRules, TheWindowClosesOnEnoughZygotesOrOneSexUsedUp)
{
    std::unique_ptr<PopulationRule> on =
        load("Green Light On", parameterXml("Green light site trait", "Light") + parameterXml("On trait value", ""));
    std::unique_ptr<PopulationRule> off =
        load("Gamete Green Light Off", parameterXml("Green light site trait", "Light") +
                                           parameterXml("Off trait value", "Off") +
                                           parameterXml("Zygote trait value", "Zygote") +
                                           parameterXml("Number of zygotes", "100"));
    SimulationSiteImp *site = world.running.get();
    for (int i = 0; i < 60; ++i)
        addFrog("Zygote");
    addGamete('B', "Female");
    addGamete('b', "Male");
    off->doRule(world.site.get());
    EXPECT_EQ(site->getDiscreteTraitValue(lightTrait), jovString("On")) << "both sexes left: stays open";
    EXPECT_EQ(world.count(egg), 2);

    // The male was added last, so back() removes it and only the female remains.
    world.running->deleteIndividual(world.running->getIndividuals(egg)->back());
    off->doRule(world.site.get());
    EXPECT_EQ(site->getDiscreteTraitValue(lightTrait), jovString("Off"));
    EXPECT_EQ(world.count(frog), 60);
    // Closing also clears the gamete left without a partner. The 60 zygotes are below the limit of
    // 100 and stay.
    EXPECT_EQ(world.count(egg), 0);

    on->doRule(world.site.get());
    EXPECT_EQ(site->getDiscreteTraitValue(lightTrait), jovString("Off")) << "an empty on text changes nothing";
    // A parameter changed on a loaded rule counts from its next run, so the rule need not be
    // loaded again.
    static_cast<StringParameter *>(on->getParameter("On trait value"))->setString("On");
    on->doRule(world.site.get());
    EXPECT_EQ(site->getDiscreteTraitValue(lightTrait), jovString("On"));
    // These join the 60 from before, which makes 130.
    for (int i = 0; i < 70; ++i)
        addFrog("Zygote");
    off->doRule(world.site.get());
    EXPECT_EQ(world.count(frog), 100) << "130 zygotes are culled to 100";
    EXPECT_EQ(site->getDiscreteTraitValue(lightTrait), jovString("Off"));
}

} // namespace

} // namespace gamete_population_test
