// Death rules that decide from traits, site traits, the environment under
// the individual, the individuals nearby and a survival curve, loaded from
// their elements with their getters and functions.

#include "BehaviorWorld.h"

#include "model/behavior/TraitDeathRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trait_death_rules_test {

using namespace behtest;

namespace {

// Builds one parameter holding several values, in the order given. With an empty list the
// parameter is still written, without a value.
std::string states(const std::string &name, const std::vector<std::string> &values)
{
    std::string text = "<Parameter><ParameterName>" + name + "</ParameterName>";
    for (const std::string &value : values)
        text += "<ParameterValue>" + value + "</ParameterValue>";
    return text + "</Parameter>";
}

// Gives the first load error for a failure message, or an empty text when there is none, so it can
// be called without checking the list first.
std::string firstError(const World &world)
{
    return world.errors.empty() ? std::string() : std::string(world.errors.front().toCString());
}

// Runs the rule for a new vole with the given energy under the draws; true
// when the vole lives. No draw left over is allowed.
bool voleLives(World &world, ZylModel::BehaviorRule *rule, float energy, std::vector<float> draws,
               jovPosition at = jovPosition(10, 10))
{
    // A vole that survives stays in the world, so later calls in the same test run beside it.
    ZylModel::IndividualImp *vole = world.add(world.vole, at.x, at.y);
    vole->setQuantTraitValue(world.vole.getEnergyTrait(), energy);
    Draws scripted(std::move(draws));
    const bool answer = world.run(rule, vole);
    // The rule's answer and the vole's state must agree: true means alive, and a false answer
    // tells the caller that the individual is gone.
    EXPECT_EQ(answer, vole->isAlive());
    // Draws left over mean that the rule decided without the chance the test expected. An empty
    // list of draws therefore states that the rule should not draw at all.
    EXPECT_EQ(Draws::left(), 0u);
    return answer;
}

// Loads the rules into one world and checks each at its boundary, because they treat equality
// differently: the probabilistic threshold rule spares a vole when the draw equals the chance,
// while the rule by trait value kills it.
TEST(TraitDeathRules, ThresholdsAndTraitChancesKillWhereTheirTraitSays)
{
    World world;
    const std::string energy = traitParam("Death trait", "Vole", "Energy");
    ZylModel::BehaviorRule *above = world.load(rule("Trait Threshold Death", energy + param("Trait value", "5")));
    ZylModel::BehaviorRule *below =
        world.load(rule("Trait Threshold Death", energy + param("Trait value", "5") + param("Above Max?", "false")));
    // Has a threshold but no trait to compare with it. The vole has to live even with an energy of
    // 1e30.
    ZylModel::BehaviorRule *unset = world.load(rule("Trait Threshold Death", param("Trait value", "5")));
    ZylModel::BehaviorRule *never = world.load(rule("Trait Threshold Probabilistic Death",
                                                    energy + param("Trait value", "5") +
                                                        param("Probability of death", "0")));
    ZylModel::BehaviorRule *half = world.load(rule("Trait Threshold Probabilistic Death",
                                                   energy + param("Trait value", "5") +
                                                       param("Probability of death", "0.5")));
    ZylModel::BehaviorRule *byValue = world.load(rule(
        "Probabilistic Death by Quantitative Trait", traitParam("Trait", "Vole", "Energy") + param("Slope", "0.1")));
    ZylModel::BehaviorRule *inRange =
        world.load(rule("Probabilistic Death by Quantitative Trait",
                        traitParam("Trait", "Vole", "Energy") + param("Slope", "0.1") + param("Use range", "true") +
                            param("Min trait value", "0") + param("Max trait value", "8")));
    ASSERT_TRUE(above && below && unset && never && half && byValue && inRange);
    EXPECT_TRUE(world.errors.empty()) << firstError(world);

    struct Case
    {
        ZylModel::BehaviorRule *rule;
        float energy;
        std::vector<float> draws;
        bool lives;
    };
    // Both plain thresholds kill at exactly 5, from above and from below. The probabilistic one
    // draws only for a vole on the deadly side: 9 takes a draw, 4 takes none, and a chance of 0
    // spares even a draw of 0. In the rule with a range, a value of 10 lies outside 0 to 8, so the
    // vole lives without a draw, while 7 gives a chance of 0.7.
    const std::vector<Case> cases = {
        {above, 5.0f, {}, false},   {above, 4.9f, {}, true},    {below, 5.0f, {}, false},
        {below, 5.1f, {}, true},    {unset, 1e30f, {}, true},   {never, 9.0f, {0.0f}, true},
        {half, 9.0f, {0.49f}, false}, {half, 9.0f, {0.5f}, true}, {half, 4.0f, {}, true},
        // value x 0.1: a value of 10 kills at every draw.
        {byValue, 10.0f, {0.99f}, false}, {byValue, 5.0f, {0.51f}, true}, {byValue, 5.0f, {0.5f}, false},
        {inRange, 10.0f, {}, true}, {inRange, 7.0f, {0.7f}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(voleLives(world, cases[i].rule, cases[i].energy, cases[i].draws), cases[i].lives) << "case " << i;
}

TEST(TraitDeathRules, DiscreteTraitsAndEnvironmentStatesChooseWhoMayDie)
{
    World world;
    world.addTerrain({jovPosition(25, 25)});
    // Loaded for the mouse, since the trait it checks belongs to that species; the other rules in
    // this test are for the vole.
    ZylModel::BehaviorRule *browsed = world.load(
        rule("Probabilistic Death by Discrete Trait", param("Probability of death", "0.5") +
                                                          traitParam("Discrete trait", "Mouse", "Browsed") +
                                                          states("Allowed trait states", {"Yes"})),
        &world.mouse);
    ZylModel::BehaviorRule *drowning = world.load(rule(
        "Chance Death in Discrete Environment",
        param("Probability of death", "0.5") + param("Environment", "Terrain") + states("Death states", {"Water"})));
    ASSERT_TRUE(browsed && drowning);
    EXPECT_TRUE(world.errors.empty()) << firstError(world);

    ZylModel::IndividualImp *yes = world.add(world.mouse, 10, 10);
    yes->setDiscreteTraitValue(world.mouse.getTrait("Browsed"), "Yes");
    ZylModel::IndividualImp *no = world.add(world.mouse, 10, 10);
    {
        // One draw serves both runs. The mouse without the allowed state must not use it, so it is
        // still there for the second mouse, which dies because a draw equal to the chance kills.
        Draws draws({0.5f});
        EXPECT_TRUE(world.run(browsed, no));
        EXPECT_FALSE(world.run(browsed, yes));
    }
    // The place (15, 15) is not water, so no draw is taken. At (25, 25) a draw of 0.51 is above
    // the chance of 0.5 and spares the vole, and 0.5 kills it.
    EXPECT_TRUE(voleLives(world, drowning, 1.0f, {}, jovPosition(15, 15)));
    EXPECT_TRUE(voleLives(world, drowning, 1.0f, {0.51f}, jovPosition(25, 25)));
    EXPECT_FALSE(voleLives(world, drowning, 1.0f, {0.5f}, jovPosition(25, 25)));
}

// The chance lies on a straight line through two points, (0, 0) and (10, 1), so it is a tenth of
// the site trait's value. A draw equal to the chance spares the vole here, unlike in the
// environment rule above.
TEST(TraitDeathRules, SiteTraitChanceFollowsTheLineAndCanLeaveAReplacement)
{
    World world;
    ZylModel::Trait *deaths = world.modelSite->getTrait("Deaths");
    const std::string line = param("Trait value A", "0") + param("Value A chance death", "0") +
                             param("Trait value B", "10") + param("Value B chance death", "1");
    // The trait can be given as a parameter with site and trait name, as here, or by its name
    // alone, as in the next two rules. Only this one names a species to leave behind.
    ZylModel::BehaviorRule *byParameter = world.load(rule(
        "Site Trait Dependent Death",
        "<Parameter><ParameterName>Death trait</ParameterName><SiteTraitParameterValue><SiteName>Meadow</SiteName>"
        "<TraitName>Eaten</TraitName></SiteTraitParameterValue></Parameter>" +
            line + param("Species", "Mouse")));
    ZylModel::BehaviorRule *byName = world.load(rule("Site Trait Dependent Death", param("Death trait name", "Deaths") + line));
    // A name the site does not have causes no load error; the rule then draws nothing and the vole
    // lives.
    ZylModel::BehaviorRule *unknownName =
        world.load(rule("Site Trait Dependent Death", param("Death trait name", "Nowhere") + line));
    ASSERT_TRUE(byParameter && byName && unknownName);
    EXPECT_TRUE(world.errors.empty()) << firstError(world);

    ZylModel::Trait *eaten = world.modelSite->getTrait("Eaten");
    world.site->setQuantTraitValue(eaten, 5.0f);
    EXPECT_TRUE(voleLives(world, byParameter, 1.0f, {0.5f}));
    // A vole that survives leaves no mouse. The death on the next line leaves one, at the place
    // where the vole stood.
    EXPECT_EQ(world.site->getPopSize(&world.mouse), 0);
    EXPECT_FALSE(voleLives(world, byParameter, 1.0f, {0.49f}, jovPosition(33, 44)));
    ASSERT_EQ(world.site->getPopSize(&world.mouse), 1);
    EXPECT_EQ(world.site->getIndividuals(&world.mouse)->front()->getPosition(), jovPosition(33, 44));
    // At 12 the chance is 1.2: always.
    world.site->setQuantTraitValue(eaten, 12.0f);
    EXPECT_FALSE(voleLives(world, byParameter, 1.0f, {0.99f}));

    // "Deaths" holds 3: chance 0.3.
    EXPECT_FALSE(voleLives(world, byName, 1.0f, {0.29f}));
    EXPECT_TRUE(voleLives(world, byName, 1.0f, {0.3f}));
    EXPECT_TRUE(voleLives(world, unknownName, 1.0f, {}));
    // The rule reads the site trait without counting the deaths into it, so it is still 3.
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(deaths), 3.0f);
}

TEST(TraitDeathRules, EnvironmentDependentDeathSelectsThenCrowds)
{
    double optimum = 0.0;
    float d = 0.0f;
    // Of 2 and 8, the second is nearer to 6, at a distance of 2. The optimum and the distance are
    // both returned through the last two arguments.
    ZylModel::EnvDependTraitDeathBehRule::nearestOptimum({2.0, 8.0}, 6.0f, optimum, d);
    EXPECT_EQ(optimum, 8.0);
    EXPECT_FLOAT_EQ(d, 2.0f);
    ZylModel::EnvDependTraitDeathBehRule::nearestOptimum({5.0, 7.0}, 6.0f, optimum, d);
    EXPECT_EQ(optimum, 5.0); // ties keep the first

    World world;
    world.addTerrain({jovPosition(85, 45)});
    // The rule can kill in two steps, first by the distance from the nearest optimum and then by
    // crowding. The getter reaches 5, so it finds the three neighbours placed 2 from the focal
    // vole.
    ZylModel::BehaviorRule *selection = world.load(rule(
        "Environment Dependent Trait Death",
        getter("Circular Individual Search (Single Species)", "near",
               param("Species to search for", "Vole") + param("Search distance", "5")) +
            traitParam("Trait", "Vole", "Heading") + param("Selection strength", "0.5") +
            states("Optimal values", {"2", "8"}) + param("Environment", "Terrain") + states("Death states", {"Land"}) +
            param("Neighbor scale factor", "0.25") + use("Neighbor getter", "near")));
    ASSERT_TRUE(selection);
    EXPECT_TRUE(world.errors.empty()) << firstError(world);

    ZylModel::Trait *heading = world.vole.getTrait("Heading");
    // Two neighbours nearer to 8 than the focal individual's 6, one not.
    for (float value : {7.0f, 9.5f, 3.0f})
        world.add(world.vole, 12, 10)->setQuantTraitValue(heading, value);
    // Like voleLives(), but sets the heading instead of the energy. The order of the calls
    // matters: the first two voles die and so do not become neighbours of the next one, which
    // keeps the neighbours at three.
    const auto lives = [&](float x, jovPosition at, std::vector<float> draws) {
        ZylModel::IndividualImp *vole = world.add(world.vole, at.x, at.y);
        vole->setQuantTraitValue(heading, x);
        Draws scripted(std::move(draws));
        const bool answer = world.run(selection, vole);
        EXPECT_EQ(Draws::left(), 0u);
        return answer;
    };
    // The heading of 6 is 2 from its optimum, so the exponent is 0.5 x 2 x 2 = 2 and the chance is
    // about 0.865. A draw of exactly this chance kills, while 0.87 passes on to the crowding step,
    // whose chance is about 0.393; there 0.4 lets the vole live.
    const float selectionChance = float(1.0 - std::exp(-2.0));
    const float crowdingChance = float(1.0 - std::exp(-0.5 * 0.25 * 4.0));
    // The first draw is the getter's choice among the three neighbours.
    EXPECT_FALSE(lives(6.0f, jovPosition(10, 10), {0.0f, selectionChance}));
    EXPECT_FALSE(lives(6.0f, jovPosition(10, 10), {0.0f, 0.87f, crowdingChance}));
    EXPECT_TRUE(lives(6.0f, jovPosition(10, 10), {0.0f, 0.87f, 0.4f}));
    // On a state that is not a death state nothing is drawn.
    EXPECT_TRUE(lives(6.0f, jovPosition(85, 45), {}));
}

// The chance falls in a straight line from its maximum at the killer to 0 at the edge of the zone:
// at half the radius, 0.8 x (1 - 0.5) = 0.4. A draw equal to the chance kills.
TEST(TraitDeathRules, ProximityToAKillerAndItsTraitSetTheChance)
{
    World world;
    ZylModel::BehaviorRule *proximity = world.load(rule(
        "Proximity to Individual Death Chance",
        getter("Closest Individual Search (Single Species)", "killer",
               param("Species to search for", "Mouse") + param("Maximum search distance", "5")) +
            param("Maximum death probability", "0.8") + param("Death zone radius", "1") +
            use("Killer getter", "killer")));
    ZylModel::BehaviorRule *sized = world.load(rule(
        "Proximity to Individual Death Chance",
        getter("Closest Individual Search (Single Species)", "killer",
               param("Species to search for", "Mouse") + param("Maximum search distance", "5")) +
            param("Maximum death probability", "0.8") + param("Death zone radius", "1") +
            traitParam("Death trait", "Mouse", "Size") + param("Death trait factor", "1") +
            use("Killer getter", "killer")));
    ASSERT_TRUE(proximity && sized);
    EXPECT_TRUE(world.errors.empty()) << firstError(world);
    // Stands 0.5 from where voleLives() puts its voles by default. The second mouse is about 30
    // from there, beyond the search distance of 5, and serves the vole placed at (41, 10), exactly
    // one radius away.
    world.add(world.mouse, 10.5f, 10)->setQuantTraitValue(world.mouse.getTrait("Size"), 0.25f);
    world.add(world.mouse, 40, 10);

    // Distance 0.5 in a zone of 1: chance 0.4.
    EXPECT_FALSE(voleLives(world, proximity, 1.0f, {0.4f}));
    EXPECT_TRUE(voleLives(world, proximity, 1.0f, {0.41f}));
    // At the zone's edge or beyond: chance 0.
    EXPECT_TRUE(voleLives(world, proximity, 1.0f, {0.01f}, jovPosition(41, 10)));
    // The killer's size shrinks the zone to 0.25.
    EXPECT_TRUE(voleLives(world, sized, 1.0f, {0.01f}));
    // Nobody within reach: no draw.
    EXPECT_TRUE(voleLives(world, proximity, 1.0f, {}, jovPosition(80, 40)));
}

// A wrong binding is reported but does not stop the loading. Use names are compared with their
// case, so "Killer Getter" is refused, and the role left open then gives a second error.
TEST(TraitDeathRules, GetterAndFunctionRolesAreCheckedWhenTheRuleLoads)
{
    World world;
    struct Case
    {
        std::string element;
        std::vector<std::string> errors;
    };
    const std::string numberGetter = getter("Number Constant", "n");
    const std::string individuals = getter("Circular Individual Search (Single Species)", "c");
    const std::vector<Case> cases = {
        {rule("Proximity to Individual Death Chance", individuals + use("Killer Getter", "c")),
         {"Unrecognized name 'Killer Getter' for the info getter in a death behavior rule",
          "No info getter or function bound to Killer getter for rule Proximity to Individual Death Chance"}},
        {rule("Proximity to Individual Death Chance", numberGetter + use("Killer getter", "n")),
         {"Killer getter for a death behavior rule was not the right kind of info getter",
          "No info getter or function bound to Killer getter for rule Proximity to Individual Death Chance"}},
        {rule("Environment Dependent Trait Death", numberGetter + use("Neighbor getter", "n")),
         {"Neighbor getter for a death behavior rule was not the right kind of info getter",
          "No info getter or function bound to Neighbor getter for rule Environment Dependent Trait Death"}},
        {rule("Survival Function"),
         {"No info getter or function bound to Survival function for rule Survival Function"}},
    };
    for (const Case &c : cases) {
        // The cases share one world, so the errors of the case before must go first.
        world.errors.clear();
        // Loading still gives a rule when a role is unbound, so such a rule can be run; it has to
        // leave the vole alive.
        ZylModel::BehaviorRule *loaded = world.load(c.element);
        ASSERT_TRUE(loaded) << c.element;
        std::vector<std::string> errors;
        for (const jovString &error : world.errors)
            errors.push_back(error.toCString());
        EXPECT_EQ(errors, c.errors) << c.element;
        // Unbound, the rule does nothing and draws nothing.
        EXPECT_TRUE(voleLives(world, loaded, 1.0f, {}));
    }

    // A bound getter is written back as one binding.
    world.errors.clear();
    ZylModel::BehaviorRule *bound =
        world.load(rule("Proximity to Individual Death Chance", individuals + use("Killer getter", "c")));
    ASSERT_TRUE(bound);
    // The holder and the element written below are made for the caller, who has to delete them.
    std::unique_ptr<ZylModel::InfoGetterUseNameVecHolder> pairs(bound->getInfoGetters());
    ASSERT_EQ(pairs->pairs.size(), 1u);
    EXPECT_EQ(pairs->pairs[0]->useName, jovString("Killer getter"));
    std::unique_ptr<jovXMLElement> written(bound->makeXMLRepresentation());
    EXPECT_EQ(written->getChildren(jovString("UseInfoGetter"), false, false).size(), 1u);
}

// The curve gives the chance to live, not to die, so a low draw saves the vole here: it lives when
// the draw is at most the value of the curve.
TEST(TraitDeathRules, SurvivalFunctionSurvivesWithTheChanceOfItsCurve)
{
    World world;
    // Each rule carries a function of its own, so the id "s" can be used again. The coefficients
    // run from the highest power down: "0.1,0" is 0.1x + 0, and an energy of 5 gives 0.5.
    const auto survival = [&](const std::string &coefficients, const std::string &more) {
        return world.load(rule("Survival Function",
                               "<Function><Type>poly</Type><Id>s</Id><Poly.Coefficients>" + coefficients +
                                   "</Poly.Coefficients></Function>" + more +
                                   "<UseFunction><UseName>Survival function</UseName><FunctionID>s</FunctionID>"
                                   "</UseFunction>"));
    };
    ZylModel::BehaviorRule *always = survival("1", std::string());
    ZylModel::BehaviorRule *never = survival("0", std::string());
    ZylModel::BehaviorRule *byEnergy = survival("0.1,0", traitParam("Trait", "Vole", "Energy"));
    // Has both a site trait and an individual trait, to show which one is used: the site's 3 gives
    // a chance of 0.3, where an energy of 9 would give 0.9 and let both voles live.
    ZylModel::BehaviorRule *bySite = survival("0.1,0", param("Site trait name", "Deaths") +
                                                           traitParam("Trait", "Vole", "Energy"));
    ZylModel::BehaviorRule *byConstant = survival("0.1,0", param("Constant", "7"));
    ASSERT_TRUE(always && never && byEnergy && bySite && byConstant);
    EXPECT_TRUE(world.errors.empty()) << firstError(world);

    EXPECT_TRUE(voleLives(world, always, 1.0f, {0.99f}));
    EXPECT_FALSE(voleLives(world, never, 1.0f, {0.01f}));
    EXPECT_TRUE(voleLives(world, byEnergy, 5.0f, {0.5f}));
    EXPECT_FALSE(voleLives(world, byEnergy, 5.0f, {0.51f}));
    EXPECT_FALSE(voleLives(world, byEnergy, 2.0f, {0.21f}));
    // The site trait comes before the individual's trait: "Deaths" is 3.
    EXPECT_TRUE(voleLives(world, bySite, 9.0f, {0.3f}));
    EXPECT_FALSE(voleLives(world, bySite, 9.0f, {0.31f}));
    // With neither trait given, the constant is what goes into the curve: 7 gives a chance of 0.7,
    // whatever the vole's energy.
    EXPECT_TRUE(voleLives(world, byConstant, 1.0f, {0.7f}));
    EXPECT_FALSE(voleLives(world, byConstant, 1.0f, {0.71f}));
}

} // namespace

} // namespace trait_death_rules_test
