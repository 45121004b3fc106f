// Disturbances, seasons, speed factors and target-density redistribution,
// each rule loaded from its element.

#include "../population/RuleWorld.h"

#include "model/param/ObjectParameters.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"
#include "model/siterule/SiteRule.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"

#include <gtest/gtest.h>

namespace disturbance_site_rules_test {

namespace {

using namespace ruleworld;

// Names the site trait by site and trait only. The rule gets the actual trait afterwards, when
// load() has the pointer parameters set, so both names must exist by then.
std::string disturbanceSiteTraitXml(const char *name, const char *trait)
{
    return std::string("<Parameter><ParameterName>") + name +
           "</ParameterName><SiteTraitParameterValue><SiteName>A</SiteName><TraitName>" + trait +
           "</TraitName></SiteTraitParameterValue></Parameter>";
}

// One value element for each entry, all under a single parameter name, so the order of the list is
// kept. The season order depends on that.
std::string disturbanceListXml(const char *name, const std::vector<const char *> &values)
{
    std::string xml = std::string("<Parameter><ParameterName>") + name + "</ParameterName>";
    for (const char *one : values)
        xml += std::string("<ParameterValue>") + one + "</ParameterValue>";
    return xml + "</Parameter>";
}

// All targets share one parameter name and differ only in their id. The id then serves as the name
// under which number() finds the value.
std::string targetXml(const char *id, const char *value)
{
    return std::string("<Parameter><ParameterName>Target density</ParameterName><ParameterValue>") + value +
           "</ParameterValue><ParameterID>" + id + "</ParameterID></Parameter>";
}

// A started world with the species Fish and Flag, and site traits for season, elapsed time and
// speed. Each test loads its rules from XML text, runs them on the running site and reads back
// counts, traits or parameters.
struct CommunityRules : testing::Test
{
    CommunityRules()
    {
        fish = world.addSpecies("Fish");
        flag = world.addSpecies("Flag");
        TraitCreationInfo velocity;
        velocity.name = "Velocity";
        velocity.traitType = PositionTraitType;
        velocity.initType = DefaultValueInit;
        velocity.defaultPosition = jovPosition(2.0f, -4.0f);
        velocity.range = jovTools::jovRect(-100.0f, 100.0f, -100.0f, 100.0f);
        fish->addTrait(&velocity, -1);
        TraitCreationInfo season;
        season.name = "Season";
        season.traitType = DiscreteTraitType;
        season.initType = DefaultValueInit;
        // The fifth state is a valid season that the test leaves out of the rule's order, to see
        // what happens to a season the rule does not know.
        season.states = {"Spring", "Summer", "Autumn", "Winter", "Monsoon"};
        season.defaultState = "Spring";
        world.site->addTrait(&season, -1);
        TraitCreationInfo quant;
        quant.traitType = QuantTraitType;
        quant.initType = DefaultValueInit;
        // One record serves two traits, so name and default value have to be set before each
        // addTrait call. A default not set again would carry over from the trait before.
        quant.name = "Elapsed";
        quant.defaultValue = 0.0f;
        elapsed = world.site->addTrait(&quant, -1);
        quant.name = "Speed";
        quant.defaultValue = 1.0f;
        speed = world.site->addTrait(&quant, -1);
        // Starting comes last, because the running site is built from the species and traits known
        // at that moment.
        world.start();
    }
    // Follows the two stages of loading: the element is read first, then the parameters that point
    // to other objects are set. A null rule skips the second stage and is handed to the caller.
    // Messages of both stages gather in errors.
    std::unique_ptr<SiteRule> load(const char *ruleName, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element =
            parse(std::string("<SiteRule><RuleName>") + ruleName + "</RuleName>" + parameters + "</SiteRule>");
        std::unique_ptr<SiteRule> rule(
            SiteRule::loadSiteRule(element.get(), &world.model, world.site.get(), links, &errors));
        if (rule)
            rule->setPtrParameterValues(&errors);
        return rule;
    }
    // Reads any parameter as a float, including a target density by its id.
    float number(SiteRule *rule, const char *name)
    {
        float value = 0.0f;
        rule->getParameter(name)->getValue(&value, "float", 6);
        return value;
    }
    World world;
    SpeciesImp *fish = nullptr;
    SpeciesImp *flag = nullptr;
    Trait *elapsed = nullptr;
    Trait *speed = nullptr;
    // Links and messages pile up over all loads of one test, so a check on the number of errors
    // counts those of earlier loads too.
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(CommunityRules, DisturbancesKillByTheirRateAndLeaveAnIndicator)
{
    for (int i = 0; i < 5; ++i)
        world.add(fish, 5.0f + i, 5.0f);
    // Frequency 1 makes the disturbance happen on every call, so the outcome does not depend on a
    // draw. With death rate 0 only the indicator can change.
    std::unique_ptr<SiteRule> spared =
        load("Disturbance", parameterXml("Disturbance frequency", "1") + parameterXml("Death rate", "0") +
                                disturbanceListXml("Species affected", {"Fish"}) +
                                parameterXml("Disturbance indicator species", "Flag"));
    spared->doRule(0);
    EXPECT_EQ(world.count(fish), 5);
    EXPECT_EQ(world.count(flag), 1);
    std::unique_ptr<SiteRule> deadly =
        load("Disturbance", parameterXml("Disturbance frequency", "1") + parameterXml("Death rate", "1") +
                                disturbanceListXml("Species affected", {"Fish"}));
    deadly->doRule(0);
    EXPECT_EQ(world.count(fish), 0);
    // This rule names no indicator species, so the single flag left by the first one stays alone.
    EXPECT_EQ(world.count(flag), 1);

    // Periodic: first 5, period 10 acts at 5, 15, 25; a period of 0 never.
    std::unique_ptr<SiteRule> periodic =
        load("Periodic Disturbance", parameterXml("Disturbance period", "10") +
                                         parameterXml("First disturbance timestep", "5") +
                                         parameterXml("Disturbance indicator species", "Flag"));
    // The rule does not say whether it acted, so the test watches the flags: each disturbance
    // leaves one, and a rise in the count marks the timestep.
    std::vector<int> acted;
    for (unsigned int t = 0; t < 30; ++t) {
        const int before = world.count(flag);
        periodic->doRule(t);
        if (world.count(flag) > before)
            acted.push_back(int(t));
    }
    EXPECT_EQ(acted, (std::vector<int>{5, 15, 25}));
    std::unique_ptr<SiteRule> never =
        load("Periodic Disturbance", parameterXml("Disturbance period", "0") +
                                         parameterXml("Disturbance indicator species", "Flag"));
    // Counted afresh, because the periodic rule has already left flags. Timestep 0 is among the
    // steps tried, where a rule dividing by its period would be most likely to slip.
    const int flags = world.count(flag);
    for (unsigned int t = 0; t < 5; ++t)
        never->doRule(t);
    EXPECT_EQ(world.count(flag), flags);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CommunityRules, SeasonsAdvanceThroughTheirOrder)
{
    std::unique_ptr<SiteRule> rule =
        load("Seasonal Progression", disturbanceSiteTraitXml("Season trait", "Season") +
                                         parameterXml("Timesteps per season", "3") +
                                         disturbanceSiteTraitXml("Elapsed time in season trait", "Elapsed") +
                                         disturbanceListXml("Season order", {"Spring", "Summer", "Autumn", "Winter"}));
    ASSERT_TRUE(rule);
    std::vector<std::pair<float, jovString>> seen;
    for (unsigned int t = 0; t < 5; ++t) {
        rule->doRule(t);
        seen.emplace_back(world.running->getQuantTraitValue(elapsed), world.running->getDiscreteTraitValue("Season"));
    }
    // The count goes up on each call until it reaches 3. The fourth call finds the season full,
    // moves on to Summer and starts again at 1, not 0, because that step already belongs to the
    // new season.
    EXPECT_EQ(seen, (std::vector<std::pair<float, jovString>>{
                        {1.0f, "Spring"}, {2.0f, "Spring"}, {3.0f, "Spring"}, {1.0f, "Summer"}, {2.0f, "Summer"}}));
    world.running->setDiscreteTraitValue("Season", "Winter");
    // A full count is set by hand so that the next call has to change the season. Winter is the
    // last of the order, which makes the step wrap round to Spring.
    world.running->setQuantTraitValue(elapsed, 3.0f);
    rule->doRule(5);
    EXPECT_EQ(world.running->getDiscreteTraitValue("Season"), jovString("Spring"));
    world.running->setDiscreteTraitValue("Season", "Monsoon");
    world.running->setQuantTraitValue(elapsed, 3.0f);
    rule->doRule(6);
    EXPECT_EQ(world.running->getDiscreteTraitValue("Season"), jovString("Monsoon"));
    // Monsoon has no successor in the order and therefore stays, but its count still starts again
    // at 1 instead of growing without end.
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(elapsed), 1.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CommunityRules, SpeedFactorsRescaleVelocitiesOnce)
{
    IndividualImp *swimmer = world.add(fish, 5.0f, 5.0f);
    swimmer->setPositionTraitValue(jovString("Velocity"), jovPosition(2.0f, -4.0f));
    std::unique_ptr<SiteRule> rule =
        load("Set Speed Factor", parameterXml("Speed factor", "0.5") +
                                     disturbanceSiteTraitXml("Speed factor site trait", "Speed") +
                                     disturbanceListXml("Species", {"Fish"}));
    rule->doRule(0);
    // Velocities are scaled by the new factor over the stored one. The first call gives 0.5 / 1
    // and stores 0.5, so the second gives 0.5 / 0.5 = 1 and changes nothing.
    rule->doRule(1);
    jovPosition v = swimmer->getPositionTraitValue(jovString("Velocity"));
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, -2.0f);
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(speed), 0.5f);

    // From a stored factor of 0 the velocities stay; the trait follows.
    world.running->setQuantTraitValue(speed, 0.0f);
    rule->doRule(2);
    v = swimmer->getPositionTraitValue(jovString("Velocity"));
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(speed), 0.5f);

    // Without species only the trait changes.
    std::unique_ptr<SiteRule> traitOnly = load(
        "Set Speed Factor", parameterXml("Speed factor", "2") + disturbanceSiteTraitXml("Speed factor site trait", "Speed"));
    traitOnly->doRule(3);
    // Had the rule scaled the fish too, the ratio 2 / 0.5 = 4 would have taken the velocity from 1
    // to 4.
    EXPECT_FLOAT_EQ(swimmer->getPositionTraitValue(jovString("Velocity")).x, 1.0f);
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(speed), 2.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CommunityRules, StabilityDisturbanceSharesTheTotalAmongTheChosenTargets)
{
    // Two targets have a density and two have none, so choosing three of the four needs both dense
    // ones and one of the empty ones.
    const std::string targets =
        targetXml("d1", "0") + targetXml("d2", "5") + targetXml("d3", "0") + targetXml("d4", "2");
    std::unique_ptr<SiteRule> medium =
        load("Stability Disturbance", parameterXml("Total density of individuals", "100") +
                                          parameterXml("Resilience level", "MEDIUM") +
                                          parameterXml("Number of species in community", "3") + targets);
    ASSERT_TRUE(medium);
    EXPECT_TRUE(errors.empty());
    {
        // Chosen: d2, d4, d1. Draws pick index 0 each time (d2 takes 10 per
        // cent, then d4 10 per cent of the rest), and d1 takes what is left.
        ScriptedDraws draws({0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        // The draws sit in a block of their own so that they serve this call only. The shares are
        // 10 of 100, then 9 of the remaining 90, and 100 - 19 = 81 for the last.
        medium->doRule(0);
    }
    EXPECT_FLOAT_EQ(number(medium.get(), "d2"), 10.0f);
    EXPECT_FLOAT_EQ(number(medium.get(), "d4"), 9.0f);
    EXPECT_FLOAT_EQ(number(medium.get(), "d1"), 81.0f);
    EXPECT_FLOAT_EQ(number(medium.get(), "d3"), 0.0f);

    std::unique_ptr<SiteRule> high =
        load("Stability Disturbance", parameterXml("Total density of individuals", "100") +
                                          parameterXml("Resilience level", "high") +
                                          parameterXml("Number of species in community", "3") + targets);
    high->doRule(0);
    // High resilience keeps the densities as they were. The total of 100 is not shared out,
    // although it is given.
    EXPECT_FLOAT_EQ(number(high.get(), "d2"), 5.0f);
    EXPECT_FLOAT_EQ(number(high.get(), "d4"), 2.0f);

    // "Low" with one chosen target: it receives the whole total.
    std::unique_ptr<SiteRule> low =
        load("Stability Disturbance", parameterXml("Total density of individuals", "50") +
                                          parameterXml("Number of species in community", "1") + targets);
    {
        // The first draw leads to d3, a target that had no density, so at this level the choice
        // does not favour the dense ones.
        ScriptedDraws draws({0.6f, 0.0f});
        low->doRule(0);
    }
    EXPECT_FLOAT_EQ(number(low.get(), "d3"), 50.0f);
    // A target that is not chosen falls to 0 even if it had a density: d2 started at 5.
    EXPECT_FLOAT_EQ(number(low.get(), "d2"), 0.0f);

    // Written back as "Target density" elements, the targets reload.
    std::unique_ptr<jovXMLElement> written(low->makeXMLRepresentation());
    std::unique_ptr<SiteRule> again(
        SiteRule::loadSiteRule(written.get(), &world.model, world.site.get(), links, &errors));
    ASSERT_TRUE(again);
    EXPECT_TRUE(errors.empty());
    EXPECT_FLOAT_EQ(number(again.get(), "d3"), 50.0f);

    // A misspelt parameter and a target without an id are reported.
    std::unique_ptr<SiteRule> faulty =
        load("Stability Disturbance", parameterXml("Total density", "5") +
                                          "<Parameter><ParameterName>Target density</ParameterName>"
                                          "<ParameterValue>1</ParameterValue></Parameter>");
    // Faulty parameters are reported but do not prevent the rule from being made.
    ASSERT_TRUE(faulty);
    // The list was still empty after the previous load, so both messages come from this one: the
    // unknown name first, then the target without an id.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], jovString("Parameter name not recognized: Total density"));
}

TEST_F(CommunityRules, SpeciesRatesCompareSamplesOfTheObjectAreas)
{
    DiscreteEnvironmentImp plots("Plots", ObjectLayer, 10.0f);
    ASSERT_TRUE(world.running->createObjectEnvironmentLayer(&plots));
    ObjectEnvLayer *layer = world.running->getObjEnvLayer(&plots);
    const jovTools::jovRect bounds(0.0f, 100.0f, 0.0f, 50.0f);
    // The circle around 10, 10 and the rectangle from 60 to 80 by 0 to 20 do not overlap. The fish
    // at 10, 12 and the second flag at 70, 10 fall inside, the flag at 40, 40 in neither.
    layer->addSpatialObject(new DiscreteSpatialObject(
        "plot", new jovTools::jovMovingCircle(jovPosition(10.0f, 10.0f), 5.0f, 1.0f, false, bounds), "1"));
    layer->addSpatialObject(new DiscreteSpatialObject(
        "plot", new jovTools::jovMovingRect(60.0f, 80.0f, 0.0f, 20.0f, 1.0f, false, bounds), "2"));

    std::unique_ptr<SiteRule> rule =
        load("Species Rate", disturbanceSiteTraitXml("Rate trait", "Elapsed") + parameterXml("Rate type", "Turnover") +
                                 parameterXml("Time", "2") + parameterXml("Sample all species?", "false") +
                                 disturbanceListXml("Species to sample", {"Fish", "Flag"}));
    ASSERT_TRUE(rule);
    // The environment belongs to the test and not to the model, so it is handed over directly
    // instead of being named in the XML.
    static_cast<EnvironmentParameter *>(rule->getParameter("Environment"))->setObject(&plots);
    // No rate is below 0, so a value still at -1 proves that the rule has not written to the
    // trait. Elapsed serves here merely as a free number trait.
    world.running->setQuantTraitValue(elapsed, -1.0f);

    // Step 0 only records {Fish}; outside both areas nothing counts.
    world.add(fish, 10.0f, 12.0f);
    world.add(flag, 40.0f, 40.0f);
    rule->doRule(0);
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(elapsed), -1.0f);
    // {Fish} -> {Fish, Flag}: one arrival, turnover 0.5.
    IndividualImp *flagged = world.add(flag, 70.0f, 10.0f);
    // Turnover is half the sum of arrivals and losses, (1 + 0) / 2 = 0.5. With only one rate so
    // far, the mean over two steps is that rate itself.
    rule->doRule(1);
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(elapsed), 0.5f);
    // {Fish, Flag} -> {Fish}: one loss, turnover 0.5; mean of the last two 0.5.
    world.running->deleteIndividual(flagged);
    rule->doRule(2);
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(elapsed), 0.5f);
    // No change: rate 0, mean of the last two (0.5, 0) is 0.25.
    rule->doRule(3);
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(elapsed), 0.25f);

    // After a reset the first step compares with an empty sample.
    rule->resetRule();
    rule->doRule(4);
    // One arrival against the empty sample gives 0.5. The earlier rates must be forgotten as well,
    // for together with the last rate of 0 the mean would be 0.25.
    EXPECT_FLOAT_EQ(world.running->getQuantTraitValue(elapsed), 0.5f);
    EXPECT_TRUE(errors.empty());
}

} // namespace

} // namespace disturbance_site_rules_test
