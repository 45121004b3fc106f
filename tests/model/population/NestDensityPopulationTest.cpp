// Density, centre, nest and trait-stepping cloning, genotype and velocity
// population rules; every rule of these families is made by name and
// written back as it was read.

#include "RuleWorld.h"

#include "model/organism/AlleleImp.h"
#include "model/organism/LocusImp.h"
#include "model/param/ObjectParameters.h"
#include "model/population/PopulationRule.h"
#include "model/site/EnvironmentImp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace nest_density_population_test {

namespace {

using namespace ruleworld;

// Adds a trait that holds a place. No default is given, so an individual starts with the unset
// position until a test or rule writes one.
Trait *addPositionTrait(SpeciesImp &species, const jovString &name)
{
    TraitCreationInfo info;
    info.name = name;
    info.traitType = PositionTraitType;
    info.initType = DefaultValueInit;
    return species.addTrait(&info, -1);
}

// Fixture for bees on a landscape of rock with a single cell of grass in one corner, and a second
// species whose members can serve as nests. Tests use the cell for densities and birth habitats,
// and the traits as the sources and targets the rules are told to read and write.
struct NestDensityPopRules : testing::Test
{
    NestDensityPopRules() : ground("Ground", GridLayer, 10.0f)
    {
        ground.addState("Rock");
        ground.addState("Grass");
        bee = world.addSpecies("Bee");
        TraitCreationInfo copied;
        copied.name = "Size";
        copied.traitType = QuantTraitType;
        copied.initType = DefaultValueInit;
        copied.defaultValue = 5.0f;
        // Size passes from parent to clone, so tests can tell a clone, which has its parent's
        // value, from a newcomer with the default of 5.
        copied.copyParentValue = true;
        size = bee->addTrait(&copied, -1);
        nest = addPositionTrait(*bee, "Nest");
        natal = addPositionTrait(*bee, "Natal");
        velocity = addPositionTrait(*bee, "Velocity");
        stage = addDiscreteTrait(*bee, "Stage", {"Adult", "Egg"}, "Adult");
        habitat = addDiscreteTrait(*bee, "Born on", {"Rock", "Grass"}, "Rock");
        TraitCreationInfo info;
        info.name = "Hive";
        info.traitType = IndividualTraitType;
        info.initType = DefaultValueInit;
        hive = bee->addTrait(&info, -1);
        box = world.addSpecies("Box");
        world.start();
        // Ten cells by five, each 10 wide, make a landscape of 100 by 50. Its centre, (50, 25), is
        // what the centre of mass test aims for.
        world.running->createGridEnvironmentLayer(&ground, 10.0f, 5, 10);
        // Rock is laid everywhere before the grass below; the other way round, the grass would be
        // overwritten.
        world.running->populateEnvGrid(&ground, ground.getReverseState("Rock"), true);
        // One grass cell: x and y from 0 to 10, an area of 100.
        world.running->setEnvValueForRect(&ground, jovTools::jovRect(0.0f, 10.0f, 0.0f, 10.0f),
                                          ground.getReverseState("Grass"), false);
    }
    // Makes the rule for the bees unless another species is passed, as the genotype test does with
    // its mice.
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters, SpeciesImp *species = nullptr)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(PopulationRule::makePopulationRule(
            element.get(), species ? species : bee, &world.model, links, &errors));
        EXPECT_TRUE(rule) << name;
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].toCString());
        return rule;
    }
    IndividualImp *addBee(float x, float y) { return world.add(bee, x, y); }
    // Looks up the ground under each bee's present position, so it counts where bees stand and not
    // where they were born.
    int onGrass()
    {
        int n = 0;
        for (Individual *one : *world.running->getIndividuals(bee))
            n += world.running->getDiscreteEnvironmentValueAtPoint(&ground, one->getPosition().x,
                                                                   one->getPosition().y) == "Grass";
        return n;
    }
    int count() { return world.count(bee); }

    // Declared before the world and so destroyed after it: the running world holds a layer made
    // from this object's address.
    DiscreteEnvironmentImp ground;
    World world;
    SpeciesImp *bee = nullptr;
    SpeciesImp *box = nullptr;
    Trait *size = nullptr;
    Trait *nest = nullptr;
    Trait *natal = nullptr;
    Trait *velocity = nullptr;
    Trait *stage = nullptr;
    Trait *habitat = nullptr;
    Trait *hive = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(NestDensityPopRules, EveryKindIsMadeByNameAndWrittenBackAsRead)
{
    struct Case
    {
        const char *rule;
        const char *parameter;
        const char *value;
    };
    // Each row names one parameter of the rule with a value to follow through the round trip. The
    // trait-stepping rule has two rows, one for a number and one for a flag.
    const Case cases[] = {
        {"Constant Population Density in Environment", "Population density", "0.5"},
        {"Center of Mass Adjustment", "Adjust y direction", "true"},
        {"Reproduce Sexually", "Maximum mate distance", "3.5"},
        {"Clone All and Increment/Decrement Trait", "Buffer distance", "2"},
        {"Clone All and Increment/Decrement Trait", "Random position?", "true"},
        {"Clone in Nest", "Offspring life stage", "Egg"},
        {"Population Wiggle", "Minimum population size", "4"},
        {"Population Growth Tutorial", "Initial count", "7"},
        {"Butterfly Survival", "Peak width", "2"},
        {"Add Genotype Time X", "Allele 1 name", "A"},
        {"Set Velocity From Speed", "Speed", "2"},
    };
    for (const Case &c : cases) {
        // The overload that takes only a rule name is checked first; what follows uses a second
        // rule, read from XML.
        std::unique_ptr<PopulationRule> made(PopulationRule::makePopulationRule(c.rule, "n", &world.model, bee));
        ASSERT_TRUE(made) << c.rule;
        std::unique_ptr<PopulationRule> rule = load(c.rule, parameterXml(c.parameter, c.value));
        ASSERT_TRUE(rule);
        std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
        EXPECT_EQ(written->getChildValue("RuleName"), jovString(c.rule));
        // The written form is read again and written once more, so a value lost in either
        // direction shows up in the last text.
        std::unique_ptr<PopulationRule> again(
            PopulationRule::makePopulationRule(written.get(), bee, &world.model, links, &errors));
        ASSERT_TRUE(again) << c.rule;
        std::unique_ptr<jovXMLElement> rewritten(again->makeXMLRepresentation());
        bool found = false;
        for (jovXMLElement *parameter : rewritten->getChildren("Parameter")) {
            if (parameter->getChildValue("ParameterName") != jovString(c.parameter))
                continue;
            found = true;
            const std::string kept = parameter->getChildValue("ParameterValue").toCString();
            // Text such as "true" or "Egg" must come back unchanged. A number may be written with
            // other digits, such as more decimals, so on a difference the two are compared as
            // numbers.
            if (kept != c.value) {
                EXPECT_FLOAT_EQ(std::stof(kept), std::stof(c.value)) << c.rule;
            }
        }
        // Without this check a parameter missing from the output would pass, as the loop would
        // find nothing to compare.
        EXPECT_TRUE(found) << c.rule << ": " << c.parameter;
    }
}

TEST_F(NestDensityPopRules, DensityCountsAndFillsOnlyTheAllowedCells)
{
    std::unique_ptr<PopulationRule> rule = load("Constant Population Density in Environment",
                                                parameterXml("Population density", "0.5"));
    auto *states = static_cast<StringVectorParameter *>(rule->getParameter("Allowed environment states"));
    states->setStrings({"Grass"});
    static_cast<EnvironmentParameter *>(rule->getParameter("Environment"))->setObject(&ground);
    // The target would be 0.5 x 100 = 50 bees, but with none on the site the rule must add nobody.
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 0) << "a species gone from the site is never refilled";

    // The 30 bees stand at x = 1 to 8 and y = 1 to 4, all inside the grass cell.
    for (int i = 0; i < 30; ++i)
        addBee(1.0f + float(i % 8), 1.0f + float(i / 8));
    // These five stand on rock. They count towards the total but not towards the density, so the
    // rule adds 50 - 30 = 20 and not 15.
    for (int i = 0; i < 5; ++i)
        addBee(50.0f + float(i), 30.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 55) << "20 added to the 30 on grass";
    EXPECT_EQ(onGrass(), 50);

    // The target falls to 0.1 x 100 = 10, so 40 of the 50 on grass go and the 5 on rock stay.
    setFloat(rule.get(), "Population density", 0.1f);
    rule->doRule(world.site.get());
    EXPECT_EQ(onGrass(), 10);
    EXPECT_EQ(count(), 15) << "those on rock are never culled";

    // Clones of those on grass copy their values.
    for (Individual *one : *world.running->getIndividuals(bee))
        static_cast<IndividualImp *>(one)->setQuantTraitValue(size, 9.0f);
    // The target is now 20, so 10 clones join the 10 on grass and the total goes from 15 to 25.
    setFloat(rule.get(), "Population density", 0.2f);
    setBool(rule.get(), "Use cloning", true);
    setBool(rule.get(), "Copy parent trait values", true);
    rule->doRule(world.site.get());
    EXPECT_EQ(onGrass(), 20);
    for (Individual *one : *world.running->getIndividuals(bee))
        EXPECT_EQ(one->getQuantTraitValue(size), 9.0f);

    // No allowed area: nothing happens.
    states->setStrings({"Sand"});
    setFloat(rule.get(), "Population density", 5.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 25);
}

TEST_F(NestDensityPopRules, CentreOfMassMovesTheMeanOntoTheSiteCentre)
{
    addBee(10.0f, 10.0f);
    addBee(20.0f, 20.0f);
    addBee(30.0f, 30.0f);
    std::unique_ptr<PopulationRule> rule = load("Center of Mass Adjustment", "");
    // Both directions are off by default, so the first run moves nothing.
    rule->doRule(world.site.get());
    EXPECT_EQ(world.running->getIndividuals(bee)->front()->getPosition(), jovPosition(10.0f, 10.0f));
    // The mean x is 20 and the centre 50, so each bee moves by 30 in x. The shift is the same for
    // all of them and keeps their distances.
    setBool(rule.get(), "Adjust x direction", true);
    rule->doRule(world.site.get());
    std::vector<jovPosition> places;
    for (Individual *one : *world.running->getIndividuals(bee))
        places.push_back(one->getPosition());
    EXPECT_EQ(places, (std::vector<jovPosition>{{40.0f, 10.0f}, {50.0f, 20.0f}, {60.0f, 30.0f}}));
    // In x the mean already lies on the centre, so this run moves only y, by 25 - 20 = 5: the last
    // bee goes from 30 to 35.
    setBool(rule.get(), "Adjust y direction", true);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.running->getIndividuals(bee)->back()->getPosition(), jovPosition(60.0f, 35.0f));
}

TEST_F(NestDensityPopRules, CloningWithATraitStepMovesEachCloneByOneEitherWay)
{
    std::unique_ptr<PopulationRule> rule =
        load("Clone All and Increment/Decrement Trait",
             parameterXml("Number of offspring per parent", "2.9") + parameterXml("Copy parent trait values", "true") +
                 parameterXml("Increment/decrement trait", "true") +
                 parameterXml("Increment/decrement trait probability", "1") + parameterXml("Buffer distance", "1") +
                 parameterXml("Offspring distance", "3"));
    addBee(50.0f, 25.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 3) << "without a trait named nothing is stepped, but the clones are made";
    // The clone has the parent's size unchanged, here the default of 5, since the rule had no
    // trait to step.
    EXPECT_EQ(world.running->getIndividuals(bee)->back()->getQuantTraitValue(size), 5.0f);
    world.running->deleteAllIndividuals(bee);
    // A size other than the default shows that the step starts from the parent's value.
    addBee(50.0f, 25.0f)->setQuantTraitValue(size, 7.0f);
    setSpeciesTrait(rule.get(), "Trait to increment/decrement", bee, size);
    {
        // Two clones (2.9 is truncated): angle and distance for each place,
        // then one draw per clone: below 0.5 steps down, else up.
        ScriptedDraws draws({0.0f, 0.0f, 0.5f, 0.0f, 0.2f, 0.7f});
        rule->doRule(world.site.get());
        // Nothing left over shows that the run took at least the six draws scripted, so the two
        // step draws were reached.
        EXPECT_EQ(ScriptedDraws::left(), 0u);
    }
    ASSERT_EQ(count(), 3);
    std::vector<float> sizes;
    std::vector<jovPosition> places;
    for (Individual *one : *world.running->getIndividuals(bee)) {
        sizes.push_back(one->getQuantTraitValue(size));
        places.push_back(one->getPosition());
    }
    // The parent comes first and is not stepped itself. The clones follow in the order made: 0.2
    // steps the first from 7 to 6, and 0.7 steps the second from 7 to 8.
    EXPECT_EQ(sizes, (std::vector<float>{7.0f, 6.0f, 8.0f}));
    EXPECT_GE(places[1].getDistanceTo(places[2]), 1.0f) << "clones kept a buffer apart";
}

TEST_F(NestDensityPopRules, ClonesAreBornInTheNestAndInheritItsPlace)
{
    std::unique_ptr<PopulationRule> rule =
        load("Clone in Nest", parameterXml("Number of offspring per parent", "2") +
                                  parameterXml("Parent dies?", "true") +
                                  parameterXml("Offspring life stage", "Egg"));
    IndividualImp *home = addBee(50.0f, 25.0f);
    // This nest lies in the grass cell while the parent stands on rock, so the checks below can
    // tell the nest's place from the parent's.
    home->setPositionTraitValue(nest, jovPosition(5.0f, 5.0f));
    addBee(70.0f, 25.0f); // no nest: (-1, -1) lies outside the landscape
    // Although the parents are set to die, an unnamed nest trait stops the rule before it removes
    // anyone.
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 2) << "no nest trait named: nothing at all";

    setSpeciesTrait(rule.get(), "Nest trait", bee, nest);
    setSpeciesTrait(rule.get(), "Natal nest trait", bee, natal);
    setSpeciesTrait(rule.get(), "Life stage trait", bee, stage);
    setSpeciesTrait(rule.get(), "Natal habitat trait", bee, habitat);
    static_cast<EnvironmentParameter *>(rule->getParameter("Natal habitat environment"))->setObject(&ground);
    // From 2 bees: 2 clones are made by the one with a nest and both parents go, so 2 are left and
    // both are newborn.
    rule->doRule(world.site.get());
    ASSERT_EQ(count(), 2) << "both parents died; only the one with a nest had clones";
    for (Individual *one : *world.running->getIndividuals(bee)) {
        EXPECT_EQ(one->getPosition(), jovPosition(5.0f, 5.0f));
        EXPECT_EQ(one->getPositionTraitValue(natal), jovPosition(5.0f, 5.0f));
        EXPECT_EQ(one->getDiscreteTraitValue(stage), jovString("Egg"));
        // The birth habitat is read from the ground at the nest, (5, 5), which is grass; the
        // parent's own cell is rock.
        EXPECT_EQ(one->getDiscreteTraitValue(habitat), jovString("Grass"));
    }

    // A nest that is another individual: the clones start on it.
    world.running->deleteAllIndividuals(bee);
    IndividualImp *boxAt = world.add(box, 80.0f, 40.0f);
    IndividualImp *parent = addBee(20.0f, 20.0f);
    // An individual trait holds a list, so the single box is wrapped in one. The same list serves
    // for the comparison below.
    std::list<Individual *> boxes{boxAt};
    parent->setIndividualTraitValue(hive, boxes);
    setSpeciesTrait(rule.get(), "Nest trait", bee, hive);
    // The trait read for the nest is also the one written as the natal nest, so each clone must
    // point to the same box as its parent did.
    setSpeciesTrait(rule.get(), "Natal nest trait", bee, hive);
    rule->doRule(world.site.get());
    ASSERT_EQ(count(), 2);
    for (Individual *one : *world.running->getIndividuals(bee)) {
        // The clones start at the box's position, not at the parent's (20, 20), and the ground
        // there is rock.
        EXPECT_EQ(one->getPosition(), jovPosition(80.0f, 40.0f));
        EXPECT_EQ(one->getIndividualTraitValue(hive), boxes);
        EXPECT_EQ(one->getDiscreteTraitValue(habitat), jovString("Rock"));
    }
}

TEST_F(NestDensityPopRules, GenotypeArrivesOnlyAtItsTimestepHalfOfItMale)
{
    SpeciesImp *mouse = world.addSpecies("Mouse");
    mouse->setGeneticMultiplicity(2);
    std::vector<AlleleImp> made;
    for (char letter : {'A', 'B'})
        made.emplace_back(letter, jovString(), nullptr, 1.0f);
    std::vector<AlleleImp *> pointers = {&made[0], &made[1]};
    LocusImp *locus = new LocusImp("L", NoMutation, pointers, {}, nullptr, true);
    mouse->addLocus(locus);
    mouse->addNonGeneticGenderTrait(&world.model, 1.0f);
    // The world is already running when the mouse is made, so the species must be added to it too.
    // Its locus and gender trait are set up before that.
    world.running->addSpecies(mouse);

    // "Ba" is longer than an allele's one letter; the checks below expect its first letter, 'B',
    // to be used.
    std::unique_ptr<PopulationRule> rule =
        load("Add Genotype Time X",
             parameterXml("Timestep", "3") + parameterXml("Number of immigrants", "5") +
                 parameterXml("Locus name", "L") + parameterXml("Allele 1 name", "Ba") +
                 parameterXml("Allele 2 name", "B"),
             mouse);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(mouse), 0) << "timestep 0";
    world.running->setTimestep(3);
    rule->doRule(world.site.get());
    ASSERT_EQ(world.count(mouse), 5);
    int males = 0;
    for (Individual *one : *world.running->getIndividuals(mouse)) {
        EXPECT_EQ(one->getAllele1(locus), 'B');
        EXPECT_EQ(one->getAllele2(locus), 'B');
        males += one->getGender() == Male;
    }
    // Half of 5 is cut to 2, so the odd immigrant is not male.
    EXPECT_EQ(males, 2);

    // The timestep is still 3, at which the rule did act, so it is the locus name that now stops
    // it.
    static_cast<StringParameter *>(rule->getParameter("Locus name"))->setString("Q");
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(mouse), 5) << "an unknown locus adds nobody";
    // The known locus is restored first, which leaves the empty allele name as the only reason for
    // adding nobody.
    static_cast<StringParameter *>(rule->getParameter("Locus name"))->setString("L");
    static_cast<StringParameter *>(rule->getParameter("Allele 2 name"))->setString("");
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(mouse), 5) << "an empty allele name adds nobody";
}

TEST_F(NestDensityPopRules, VelocityHasTheSpeedInARandomDirection)
{
    addBee(10.0f, 10.0f);
    addBee(20.0f, 20.0f);
    std::unique_ptr<PopulationRule> rule = load("Set Velocity From Speed", parameterXml("Speed", "2"));
    rule->doRule(world.site.get());
    EXPECT_EQ(world.running->getIndividuals(bee)->front()->getPositionTraitValue(velocity), jovPosition())
        << "no trait named";
    // Size holds a number and not a position, so the rule has nowhere to store a velocity. This
    // run is only required to return.
    setSpeciesTrait(rule.get(), "Velocity trait", bee, size);
    rule->doRule(world.site.get());
    setSpeciesTrait(rule.get(), "Velocity trait", bee, velocity);
    {
        // One draw per bee gives the direction as a share of a full turn. 0.25 is a quarter turn,
        // so the speed of 2 lies wholly in y, (0, 2); 0.5 is half a turn, (-2, 0).
        ScriptedDraws draws({0.25f, 0.5f});
        rule->doRule(world.site.get());
    }
    const jovPosition first = world.running->getIndividuals(bee)->front()->getPositionTraitValue(velocity);
    const jovPosition second = world.running->getIndividuals(bee)->back()->getPositionTraitValue(velocity);
    // The zero parts come from a sine or cosine in floating point and need not be exactly 0, hence
    // the tolerance.
    EXPECT_NEAR(first.x, 0.0f, 1e-5f);
    EXPECT_NEAR(first.y, 2.0f, 1e-5f);
    EXPECT_NEAR(second.x, -2.0f, 1e-5f);
    EXPECT_NEAR(second.y, 0.0f, 1e-5f);
}

} // namespace

} // namespace nest_density_population_test
