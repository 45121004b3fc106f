// Eating rules whose meal depends on traits, an own search, a fat store,
// nutrients and partial eating: loaded from their elements and run on a
// small site.

#include "BehaviorWorld.h"

#include "model/behavior/FeedingRules.h"
#include "model/param/ScalarParameters.h"

#include <gtest/gtest.h>

namespace feeding_rules_test {

using namespace behtest;

namespace {

// Runs eating and browsing rules on a vole and a few mice placed at known distances, and compares
// energy, nutrients, site counters and survival with numbers worked out by hand. The helpers build
// the pieces of a rule's text and add the traits it names; each test then loads the rule, places
// the animals, runs it and reads the values back. Where a meal hangs on chance, a Draws object
// supplies the random numbers, so the outcome is fixed. A search built here is tied to its rule by
// the id, which has to be repeated in use("Food getter", id).
std::string feedingMice(const std::string &id, const std::string &distance)
{
    return getter("Closest Individual Search (Single Species)", id,
                  param("Species to search for", "Mouse") + param("Maximum search distance", distance));
}

// The site name is written into the text, so the parameter only fits a world whose site is called
// Meadow. The trait must be one of that site, not of a species.
std::string feedingSiteTrait(const std::string &name, const std::string &trait)
{
    return "<Parameter><ParameterName>" + name + "</ParameterName><SiteTraitParameterValue><SiteName>Meadow"
           "</SiteName><TraitName>" + trait + "</TraitName></SiteTraitParameterValue></Parameter>";
}

// The default is the lower bound, so an individual scales to 0 until a test sets its value. The
// range is what the eat-by-trait rules divide by.
ZylModel::Trait *boundedTrait(ZylModel::SpeciesImp &species, const jovString &name, float lo, float hi)
{
    ZylModel::TraitCreationInfo info;
    info.name = name;
    info.traitType = ZylModel::QuantTraitType;
    info.initType = ZylModel::DefaultValueInit;
    info.bounded = true;
    info.minValue = lo;
    info.maxValue = hi;
    info.defaultValue = lo;
    return species.addTrait(&info, -1);
}

// Adds quantitative site traits and makes the running site afresh so it
// carries them.
void addSiteTraits(World &world, const std::vector<std::pair<jovString, float>> &traits)
{
    for (const auto &t : traits) {
        ZylModel::TraitCreationInfo info;
        info.name = t.first;
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = t.second;
        world.modelSite->addTrait(&info, -1);
    }
    // The model site lets go of the old running site before the new one is made, because reset
    // destroys the old one only after its argument has been evaluated. Callers do all this before
    // they add animals, since those placed earlier would not be on the new site.
    world.modelSite->setSimulationSite(nullptr);
    world.site.reset(world.modelSite->makeSimulationSite({&world.vole, &world.mouse}, {}, ZylModel::ReflectingEdge));
}

// Changes a rule that is already loaded, so a test can vary one number while the vole keeps its
// history. A missing name and a parameter of another type both give a null cast. The assertion
// then leaves only this helper, and the calling test goes on with the old value.
void setFloatParameter(ZylModel::BehaviorRule *rule, const char *name, float value)
{
    auto *parameter = dynamic_cast<ZylModel::FloatParameter *>(rule->getParameter(name));
    ASSERT_TRUE(parameter) << name;
    parameter->setFloat(value);
}

float energyOf(World &world, ZylModel::IndividualImp *vole)
{
    return vole->getQuantTraitValue(world.vole.getEnergyTrait());
}

// The mouse's Length runs from 0 to 10, and its place in that range sets the chance of being
// eaten. Each pass has its own world, so a mouse eaten in one pass cannot affect the next.
TEST(FeedingRules, EatByTraitChanceFollowsTheScaledTraitValue)
{
    struct Case
    {
        float value;
        bool invert;
        std::string selectivity;
        std::string minimum;
        float chance;
    };
    // Length 2 scales to 0.2, and inverted to 1 - 0.2 = 0.8. Length 1 gives 0.1, which the minimum
    // lifts to 0.3. With selectivity 0 the trait stops mattering, so length 7 gives 1.0 and not
    // 0.7.
    const std::vector<Case> cases = {
        {5.0f, false, "1", "0", 0.5f}, {5.0f, true, "1", "0", 0.5f},  {2.0f, false, "1", "0", 0.2f},
        {2.0f, true, "1", "0", 0.8f},  {1.0f, false, "1", "0.3", 0.3f}, {7.0f, false, "0", "0", 1.0f},
    };
    for (const Case &c : cases) {
        // Probes both sides of the limit: a draw equal to the chance eats, one 0.01 higher does
        // not. For a chance of 0.5 the draws are 0.5 and 0.51. The equal draw leaves no room for
        // rounding, so arithmetic that comes out slightly lower shows up as a missed meal. A
        // chance of 1.0 has no upper side and skips the second pass.
        for (const float over : {0.0f, 0.01f}) {
            if (c.chance + over > 1.0f)
                continue;
            World world;
            boundedTrait(world.mouse, "Length", 0.0f, 10.0f);
            ZylModel::BehaviorRule *eat = world.load(rule(
                "Probabilistic Eat By Trait",
                feedingMice("food", "5") + param("Maximum prey distance", "5") + param("Prey energy value", "2") +
                    traitParam("Trait for selective eating", "Mouse", "Length") +
                    param("Predator selectivity", c.selectivity) + param("Minimum eat probability", c.minimum) +
                    param("Invert", c.invert ? "true" : "false") + use("Food getter", "food")));
            ASSERT_TRUE(eat);
            EXPECT_TRUE(world.errors.empty());
            ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
            ZylModel::IndividualImp *mouse = world.add(world.mouse, 22, 20);
            mouse->setQuantTraitValue(world.mouse.getTrait("Length"), c.value);
            Draws draws({c.chance + over});
            EXPECT_TRUE(world.run(eat, vole));
            const bool eaten = over == 0.0f;
            EXPECT_EQ(mouse->isAlive(), !eaten) << c.value << " " << c.invert << " " << over;
            // The vole starts with 5 and gains the prey energy value of 2 only when it eats.
            EXPECT_FLOAT_EQ(energyOf(world, vole), eaten ? 7.0f : 5.0f);
        }
    }
}

// Weight is added without bounds, so there is nothing to scale it by. The rule still loads; the
// error comes as an exception when it runs, and before the mouse is harmed.
TEST(FeedingRules, EatByTraitNeedsATraitWithARange)
{
    World world;
    World::addQuantTrait(world.mouse, "Weight", 3.0f);
    ZylModel::BehaviorRule *eat = world.load(rule(
        "Probabilistic Eat By Trait", feedingMice("food", "5") + param("Maximum prey distance", "5") +
                                          traitParam("Trait for selective eating", "Mouse", "Weight") +
                                          use("Food getter", "food")));
    ASSERT_TRUE(eat);
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    ZylModel::IndividualImp *mouse = world.add(world.mouse, 21, 20);
    try {
        world.run(eat, vole);
        ADD_FAILURE() << "no error for a trait without a range";
    } catch (const ZylModel::ZylModelException &failure) {
        EXPECT_EQ(failure.message, jovString("Error accessing or setting a trait value"));
    }
    EXPECT_TRUE(mouse->isAlive());
}

// Here the selective trait belongs to the eater: Boldness 1 in a range of 0 to 4 gives a chance of
// 0.25, whatever the mouse is like.
TEST(FeedingRules, EatByTrait2UsesTheEatersOwnTraitOrNeverEatsForAStranger)
{
    World world;
    World::addDiscreteTrait(world.vole, "Last meal", {"None", "Mouse"}, "None");
    boundedTrait(world.vole, "Boldness", 0.0f, 4.0f);
    ZylModel::BehaviorRule *own = world.load(rule(
        "Probabilistic Eat By Trait 2", feedingMice("food", "5") + param("Maximum prey distance", "5") +
                                            traitParam("Trait for selective eating", "Vole", "Boldness") +
                                            traitParam("Record prey species trait", "Vole", "Last meal") +
                                            use("Food getter", "food")));
    ASSERT_TRUE(own);
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    vole->setQuantTraitValue(world.vole.getTrait("Boldness"), 1.0f);
    ZylModel::IndividualImp *mouse = world.add(world.mouse, 21, 20);
    {
        // The draw of 0.3 lies above 0.25 and spares the mouse, so the same animal can serve for
        // the next block. The braces end each Draws before another one is made.
        Draws draws({0.3f});
        EXPECT_TRUE(world.run(own, vole));
        EXPECT_TRUE(mouse->isAlive());
    }
    {
        Draws draws({0.25f});
        EXPECT_TRUE(world.run(own, vole));
        EXPECT_FALSE(mouse->isAlive());
        EXPECT_FLOAT_EQ(energyOf(world, vole), 6.0f);
        EXPECT_EQ(vole->getDiscreteTraitValue(world.vole.getTrait("Last meal")), jovString("Mouse"));
    }
    // A trait of neither species: no draw, no meal.
    World other;
    boundedTrait(other.vole, "Boldness", 0.0f, 4.0f);
    ZylModel::BehaviorRule *stranger = other.load(
        rule("Probabilistic Eat By Trait 2", feedingMice("food", "5") + param("Maximum prey distance", "5") +
                                                 traitParam("Trait for selective eating", "Vole", "Boldness") +
                                                 use("Food getter", "food")),
        &other.mouse);
    ASSERT_TRUE(stranger);
    // The eater is a mouse while the rule names the vole's Boldness. Having some quantitative
    // trait of its own does not help: Hunger is not the one asked for. The empty list of draws
    // fits a rule that gives up before it needs chance, and the run still returns true.
    World::addQuantTrait(other.mouse, "Hunger", 0.0f);
    ZylModel::IndividualImp *eater = other.add(other.mouse, 20, 20);
    ZylModel::IndividualImp *prey = other.add(other.mouse, 21, 20);
    Draws none({});
    EXPECT_TRUE(other.run(stranger, eater));
    EXPECT_TRUE(prey->isAlive());
}

// Intake holds the last three steps, and Fat is set to their sum after each step instead of
// growing without end.
TEST(FeedingRules, FatStoreSumsASlidingWindowOfIntake)
{
    World world;
    ZylModel::TraitCreationInfo info;
    info.name = "Intake";
    info.traitType = ZylModel::QuantListTraitType;
    info.initType = ZylModel::DefaultValueInit;
    info.listSize = 3;
    world.vole.addTrait(&info, -1);
    World::addQuantTrait(world.vole, "Fat", 0.0f);
    ZylModel::BehaviorRule *eat = world.load(rule(
        "Eat Prey and Store Fat", feedingMice("food", "5") + param("Maximum prey distance", "5") +
                                      traitParam("Fat storage trait", "Vole", "Fat") +
                                      traitParam("Recent energy intake trait", "Vole", "Intake") +
                                      use("Food getter", "food")));
    ASSERT_TRUE(eat);
    EXPECT_TRUE(world.errors.empty());
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    // The window goes 2, then 2 0, then 2 0 4, then 0 4 6. Their sums are 2, 2, 6 and 10: in the
    // fourth step the first meal of 2 drops out, so fat rises by 4 although 6 was eaten.
    const std::vector<float> intakes = {2, 0, 4, 6};
    const std::vector<float> fat = {2, 2, 6, 10};
    for (size_t i = 0; i < intakes.size(); ++i) {
        // A step without intake gets no mouse, while the parameter keeps its last value. The rule
        // must therefore record 0 for a missed meal, not the prey energy value. Each mouse is
        // eaten in the step it is added, so there is never a second one to choose from.
        if (intakes[i] > 0.0f) {
            setFloatParameter(eat, "Prey energy value", intakes[i]);
            world.add(world.mouse, 21, 20);
        }
        EXPECT_TRUE(world.run(eat, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getTrait("Fat")), fat[i]) << i;
    }
    EXPECT_EQ(world.site->getPopSize(&world.mouse), 0);
    EXPECT_EQ(vole->getQuantListTraitValue(world.vole.getTrait("Intake")), (std::list<float>{0, 4, 6}));

    // With only the fat trait set it still eats; the store stays.
    ZylModel::BehaviorRule *half = world.load(rule(
        "Eat Prey and Store Fat", feedingMice("food2", "5") + param("Maximum prey distance", "5") +
                                      traitParam("Fat storage trait", "Vole", "Fat") + use("Food getter", "food2")));
    ZylModel::IndividualImp *mouse = world.add(world.mouse, 21, 20);
    EXPECT_TRUE(world.run(half, vole));
    EXPECT_FALSE(mouse->isAlive());
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getTrait("Fat")), 10.0f);
    // A zero spending gives no ratio: the window is left alone.
    setFloatParameter(eat, "Energy spent per step", 0.0f);
    EXPECT_TRUE(world.run(eat, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getTrait("Fat")), 10.0f);
}

// These rules carry the species and the distance themselves and use no getter. The first run finds
// nobody and the second finds the newcomer, so the result of a search must not be kept from one
// run to the next.
TEST(FeedingRules, OwnSearchesFindTheClosestOfTheirSpeciesAfreshEachTime)
{
    World world;
    World::addDiscreteTrait(world.vole, "Last meal", {"None", "Mouse"}, "None");
    World::addQuantTrait(world.vole, "Greens", 0.0f);
    ZylModel::BehaviorRule *eat = world.load(rule(
        "Eat Prey No IG", param("Species to search for", "Mouse") + param("Maximum prey distance", "3") +
                              feedingSiteTrait("Number eaten trait", "Eaten") + traitParam("Record prey species trait", "Vole", "Last meal")));
    ZylModel::BehaviorRule *browse =
        world.load(rule("Browse Prey No IG", param("Species to search for", "Mouse") + param("Uptake rate", "2") +
                                                 traitParam("Individual Nutrient Trait", "Vole", "Greens")));
    ASSERT_TRUE(eat);
    ASSERT_TRUE(browse);
    // The message is only built when the check fails, that is when there is a first error to show,
    // so calling front() on an empty list does not happen here.
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    ZylModel::IndividualImp *far = world.add(world.mouse, 24, 20);
    EXPECT_TRUE(world.run(eat, vole));
    EXPECT_TRUE(far->isAlive());
    // Distance 2 is within the limit of 3, while the first mouse stands at 4 and must survive both
    // runs.
    ZylModel::IndividualImp *near = world.add(world.mouse, 22, 20);
    EXPECT_TRUE(world.run(eat, vole));
    EXPECT_FALSE(near->isAlive());
    EXPECT_TRUE(far->isAlive());
    EXPECT_FLOAT_EQ(energyOf(world, vole), 6.0f);
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(world.modelSite->getTrait("Eaten")), 1.0f);
    EXPECT_EQ(vole->getDiscreteTraitValue(world.vole.getTrait("Last meal")), jovString("Mouse"));

    // Browsing with distance 0 reaches only a mouse at the same place.
    EXPECT_TRUE(world.run(browse, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getTrait("Greens")), 0.0f);
    // Two runs at an uptake of 2 give 4 from one mouse that stays alive, since browsing neither
    // kills the prey nor uses it up.
    ZylModel::IndividualImp *under = world.add(world.mouse, 20, 20);
    EXPECT_TRUE(world.run(browse, vole));
    EXPECT_TRUE(world.run(browse, vole));
    EXPECT_TRUE(under->isAlive());
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getTrait("Greens")), 4.0f);
}

// The eater keeps carbon times the efficiency. Each nutrient is then capped by its ratio to that
// carbon, and what the eater cannot keep goes to the site, divided by its volume. Nutrients are
// matched by name, so N and P exist on both species and on the site.
TEST(FeedingRules, MultiNutrientMealCapsNutrientsAndReleasesTheRest)
{
    struct Case
    {
        float carbon, n1, n2, ratio1, ratio2, efficiency, volume;
        float eaterC, eater1, eater2, site1, site2;
    };
    // First case: carbon 10 * 0.5 = 5, so N is capped at 5 / 5 = 1 and 4 - 1 = 3 is released; P is
    // capped at 5 / 20 = 0.25 and 0.75 is released. Second: the cap is 10 / 5 = 2, but the prey
    // holds only 1, so nothing is left over. Third: a ratio of 0 means no cap and the efficiency
    // applies instead, giving N 4 * 0.5 = 2, with the other 2 spread over volume 2 as 1.
    const std::vector<Case> cases = {
        {10, 4, 1, 5, 20, 0.5f, 1, 5, 1, 0.25f, 3, 0.75f},
        {10, 1, 0, 5, 0, 1, 1, 10, 1, 0, 0, 0},
        {10, 4, 1, 0, 0, 0.5f, 2, 5, 2, 0.5f, 1, 0.25f},
    };
    for (const Case &c : cases) {
        World world;
        for (ZylModel::SpeciesImp *species : {&world.vole, &world.mouse})
            for (const char *name : {"C", "N", "P"})
                World::addQuantTrait(*species, name, 0.0f);
        addSiteTraits(world, {{"N", 0.0f}, {"P", 0.0f}, {"Volume", c.volume}});
        // to_string writes six decimals, so a case with finer numbers would reach the rule
        // rounded.
        ZylModel::BehaviorRule *eat = world.load(rule(
            "Eat Multi Nutrient Prey",
            feedingMice("food", "5") + param("Maximum prey distance", "5") +
                param("Nutrient incorporation efficiency", std::to_string(c.efficiency)) + param("Carbon name", "C") +
                param("Nutrient 1 name", "N") + param("Nutrient 2 name", "P") +
                param("Nutrient 1 ratio", std::to_string(c.ratio1)) +
                param("Nutrient 2 ratio", std::to_string(c.ratio2)) + feedingSiteTrait("Site volume trait", "Volume") +
                use("Food getter", "food")));
        ASSERT_TRUE(eat);
        EXPECT_TRUE(world.errors.empty());
        ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
        ZylModel::IndividualImp *mouse = world.add(world.mouse, 21, 20);
        mouse->setQuantTraitValue(jovString("C"), c.carbon);
        mouse->setQuantTraitValue(jovString("N"), c.n1);
        mouse->setQuantTraitValue(jovString("P"), c.n2);
        EXPECT_TRUE(world.run(eat, vole));
        EXPECT_FALSE(mouse->isAlive());
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(jovString("C")), c.eaterC);
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(jovString("N")), c.eater1);
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(jovString("P")), c.eater2);
        EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(jovString("N")), c.site1);
        EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(jovString("P")), c.site2);
    }
    World world;
    // The parameter is called Food getter, so plain Food matches nothing. The mistake is recorded
    // in the world's error list during loading and not thrown.
    world.load(rule("Eat Multi Nutrient Prey", feedingMice("food", "5") + use("Food", "food")));
    EXPECT_EQ(world.errors.front(),
              jovString("Unrecognized name 'Food' for the info getter in Eat Multi Nutrient Prey behavior rule"));
}

// Three rules share one vole and one set of counters, so the expected values build on each other
// and the order of the runs matters.
TEST(FeedingRules, PartialEatingTakesAtMostWhatThePreyHoldsAndCountsByPlace)
{
    World world;
    World::addQuantTrait(world.vole, "Seeds", 0.0f);
    World::addQuantTrait(world.mouse, "Cache", 0.0f);
    addSiteTraits(world, {{"On land", 0.0f}, {"On water", 0.0f}});
    world.addTerrain({jovPosition(35, 25)});
    const std::string common = feedingMice("food", "5") + param("Maximum prey distance", "5") +
                               traitParam("Prey nutrient trait", "Mouse", "Cache") +
                               traitParam("Individual Nutrient Trait", "Vole", "Seeds") +
                               param("Nutrient incorporation efficiency", "0.5") + use("Food getter", "food");
    // Eaten is the counter of this rule and of Browse Prey, while the jay has its own two. The
    // later checks rely on that split.
    ZylModel::BehaviorRule *partly = world.load(rule("Partially Eat Prey", common + feedingSiteTrait("Number eaten trait", "Eaten")));
    ZylModel::BehaviorRule *jay = world.load(rule(
        "Blue Jay Eat", common + feedingSiteTrait("Number eaten trait 1", "On land") +
                            feedingSiteTrait("Number eaten trait 2", "On water") + param("Environment", "Terrain") +
                            "<Parameter><ParameterName>Environment states for placement</ParameterName>"
                            "<ParameterValue>Land</ParameterValue><ParameterValue>Water</ParameterValue>"
                            "<ParameterValue>Rock</ParameterValue></Parameter>"));
    ZylModel::BehaviorRule *browse = world.load(rule(
        "Browse Prey", feedingMice("food", "5") + param("Maximum prey distance", "5") + param("Uptake rate", "2") +
                           traitParam("Individual Nutrient Trait", "Vole", "Seeds") + feedingSiteTrait("Number eaten trait", "Eaten") +
                           use("Food getter", "food")));
    ASSERT_TRUE(partly && jay && browse);
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::Trait *seeds = world.vole.getTrait("Seeds");
    ZylModel::Trait *cache = world.mouse.getTrait("Cache");
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    ZylModel::IndividualImp *mouse = world.add(world.mouse, 21, 20);
    mouse->setQuantTraitValue(cache, 0.4f);
    // The mouse holds 0.4, less than a full bite, so 0.4 is taken and it is left with 0, alive.
    // The vole gains 0.4 * 0.5 = 0.2, but the site counts the 0.4 taken, before the efficiency.
    EXPECT_TRUE(world.run(partly, vole));
    EXPECT_TRUE(mouse->isAlive());
    EXPECT_FLOAT_EQ(mouse->getQuantTraitValue(cache), 0.0f);
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(seeds), 0.2f);
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(jovString("Eaten")), 0.4f);

    // The cache is empty by now, yet browsing adds the full uptake of 2 to both sums: 0.2 + 2 =
    // 2.2 and 0.4 + 2 = 2.4. It does not draw on what the prey holds.
    EXPECT_TRUE(world.run(browse, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(seeds), 2.2f);
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(jovString("Eaten")), 2.4f);
    EXPECT_FLOAT_EQ(mouse->getQuantTraitValue(cache), 0.0f);

    // The jay counts by the state under the prey.
    ZylModel::IndividualImp *jayBird = world.add(world.vole, 34, 25);
    // This mouse is 1 away from the jay, and the earlier one, about 14 away, is outside the search
    // distance of 5, so the choice of prey is certain.
    ZylModel::IndividualImp *wet = world.add(world.mouse, 35, 25);
    wet->setQuantTraitValue(cache, 3.0f);
    EXPECT_TRUE(world.run(jay, jayBird));
    // A full bite of 1 leaves 3 - 1 = 2 and gives the jay 1 * 0.5 = 0.5. The bite counts under the
    // second trait because Water is second in the list of states, and the shared Eaten stays at
    // 2.4.
    EXPECT_FLOAT_EQ(wet->getQuantTraitValue(cache), 2.0f);
    EXPECT_FLOAT_EQ(jayBird->getQuantTraitValue(seeds), 0.5f);
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(jovString("On water")), 1.0f);
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(jovString("On land")), 0.0f);
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(jovString("Eaten")), 2.4f);
}

} // namespace

} // namespace feeding_rules_test
