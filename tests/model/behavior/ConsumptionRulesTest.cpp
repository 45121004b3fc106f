// Eating rules loaded from their elements, with their food getters: reach,
// energy, counting and recording, browsing, several prey at once (each
// eaten once), chance, energy by prey species, and their load messages.

#include "BehaviorWorld.h"

#include "model/behavior/ConsumptionRules.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

using namespace behtest;

namespace {

std::string closestMice(const std::string &id, const std::string &distance, const std::string &count = "1")
{
    return getter("Closest Individual Search (Single Species)", id,
                  param("Species to search for", "Mouse") + param("Maximum search distance", distance) +
                      param("Number of individuals to find", count));
}

std::string numberEaten()
{
    return "<Parameter><ParameterName>Number eaten trait</ParameterName><SiteTraitParameterValue><SiteName>Meadow"
           "</SiteName><TraitName>Eaten</TraitName></SiteTraitParameterValue></Parameter>";
}

TEST(ConsumptionRules, OnlyPreyWithinReachIsEatenCountedAndRecorded)
{
    World world;
    World::addDiscreteTrait(world.vole, "Last meal", {"None", "Mouse", "Vole"}, "None");
    ZylModel::BehaviorRule *eat = world.load(rule(
        "Eat Prey", closestMice("food", "5") + param("Prey energy value", "2") + numberEaten() +
                        traitParam("Record prey species trait", "Vole", "Last meal") + use("Food getter", "food")));
    ASSERT_TRUE(eat);
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    ZylModel::IndividualImp *near = world.add(world.mouse, 21, 20);
    // The default distance 0 reaches only a prey at the eater's place.
    EXPECT_TRUE(world.run(eat, vole));
    EXPECT_TRUE(near->isAlive());
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 5.0f);

    ZylModel::IndividualImp *under = world.add(world.mouse, 20, 20);
    EXPECT_TRUE(world.run(eat, vole));
    EXPECT_FALSE(under->isAlive());
    EXPECT_TRUE(near->isAlive());
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 7.0f);
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(world.modelSite->getTrait("Eaten")), 1.0f);
    EXPECT_EQ(vole->getDiscreteTraitValue(world.vole.getTrait("Last meal")), jovString("Mouse"));
}

TEST(ConsumptionRules, SeveralPreyAreEachEatenOnceEvenWhenFoundTwice)
{
    World world;
    // Two draws of three mice, with repetition.
    ZylModel::BehaviorRule *eat = world.load(rule(
        "Eat Prey", getter("Random Individual Search (Single Species)", "sample",
                           param("Species to search for", "Mouse") + param("Number of individuals", "2")) +
                        param("Maximum prey distance", "100") + param("Eat multiple prey", "true") + numberEaten() +
                        use("Food getter", "sample")));
    ASSERT_TRUE(eat);
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    ZylModel::IndividualImp *first = world.add(world.mouse, 25, 20);
    ZylModel::IndividualImp *second = world.add(world.mouse, 30, 20);
    world.add(world.mouse, 35, 20);
    // Both sample draws pick the first mouse; the third draw chooses one.
    Draws draws({0.1f, 0.2f, 0.0f});
    EXPECT_TRUE(world.run(eat, vole));
    EXPECT_FALSE(first->isAlive());
    EXPECT_TRUE(second->isAlive());
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(world.modelSite->getTrait("Eaten")), 1.0f);
    EXPECT_EQ(world.site->getPopSize(&world.mouse), 2);
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 6.0f);
}

TEST(ConsumptionRules, BrowsingFeedsAndMarksButSpares)
{
    World world;
    ZylModel::BehaviorRule *browse = world.load(rule(
        "Eat Prey", closestMice("food", "3", "3") + param("Maximum prey distance", "3") +
                        param("Eat multiple prey", "true") + param("Browse only?", "true") + numberEaten() +
                        traitParam("Browse increment trait", "Mouse", "Bites") +
                        traitParam("Browsed state trait", "Mouse", "Browsed") + param("Browsed state", "Yes") +
                        use("Food getter", "food")));
    ASSERT_TRUE(browse);
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    ZylModel::IndividualImp *a = world.add(world.mouse, 21, 20);
    ZylModel::IndividualImp *b = world.add(world.mouse, 20, 22);
    ZylModel::IndividualImp *far = world.add(world.mouse, 20, 24);
    EXPECT_TRUE(world.run(browse, vole));
    for (ZylModel::IndividualImp *mouse : {a, b}) {
        EXPECT_TRUE(mouse->isAlive());
        EXPECT_FLOAT_EQ(mouse->getQuantTraitValue(world.mouse.getTrait("Bites")), 1.0f);
        EXPECT_EQ(mouse->getDiscreteTraitValue(world.mouse.getTrait("Browsed")), jovString("Yes"));
    }
    EXPECT_FLOAT_EQ(far->getQuantTraitValue(world.mouse.getTrait("Bites")), 0.0f);
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(world.modelSite->getTrait("Eaten")), 2.0f);
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 7.0f);
}

TEST(ConsumptionRules, ChanceAndPreySpeciesDecideTheMeal)
{
    World world;
    ZylModel::BehaviorRule *maybe = world.load(rule(
        "Probabilistic Eat Prey", closestMice("food", "5") + param("Maximum prey distance", "5") +
                                      param("Eat probability", "0.5") + use("Food getter", "food")));
    ZylModel::BehaviorRule *byValue = world.load(rule(
        "Eat Different Value Prey",
        closestMice("food", "5") + param("Maximum prey distance", "5") +
            "<Parameter><ParameterName>Prey species energy value</ParameterName><ParameterValue>"
            "<Species>Mouse</Species><Number>4</Number></ParameterValue></Parameter>" +
            use("Food getter", "food")));
    ASSERT_TRUE(maybe);
    ASSERT_TRUE(byValue);
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    ZylModel::IndividualImp *mouse = world.add(world.mouse, 22, 20);
    {
        Draws draws({0.6f});
        EXPECT_TRUE(world.run(maybe, vole));
        EXPECT_TRUE(mouse->isAlive());
    }
    {
        Draws draws({0.5f});
        EXPECT_TRUE(world.run(maybe, vole));
        EXPECT_FALSE(mouse->isAlive());
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 6.0f);
    }
    world.add(world.mouse, 21, 20);
    EXPECT_TRUE(world.run(byValue, vole));
    EXPECT_EQ(world.site->getPopSize(&world.mouse), 0);
    EXPECT_TRUE(world.errors.empty());
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 10.0f);
}

TEST(ConsumptionRules, FoodGetterBindingsAreCheckedWhenLoading)
{
    World world;
    ZylModel::InfoGetter::factory().add("Test Number", [](const jovString &name, const jovString &nickname,
                                                         ZylModel::VisibleModel *model) {
        return new ZylModel::NumericalGetter(name, nickname, model);
    });
    struct Case
    {
        std::string bindings;
        std::vector<jovString> errors;
    };
    const std::vector<Case> cases = {
        {use("Food getter", "number"),
         {"Food getter for an Eat Prey behavior rule was not the right kind of info getter",
          "No info getter or function bound to Food getter for rule Eat Prey"}},
        {use("Food", "food"),
         {"Unrecognized name 'Food' for the info getter in an eating behavior rule",
          "No info getter or function bound to Food getter for rule Eat Prey"}},
        {use("Food getter", "food"), {}},
    };
    float x = 5.0f;
    for (const Case &c : cases) {
        x += 20.0f;
        world.errors.clear();
        ZylModel::BehaviorRule *eat = world.load(rule(
            "Eat Prey", closestMice("food", "5") + getter("Test Number", "number") + c.bindings));
        ASSERT_TRUE(eat) << c.bindings;
        EXPECT_EQ(world.errors, c.errors) << c.bindings;
        // Unbound, it eats nothing and lets the chain go on.
        ZylModel::IndividualImp *vole = world.add(world.vole, x, 40);
        ZylModel::IndividualImp *mouse = world.add(world.mouse, x, 40);
        EXPECT_TRUE(world.run(eat, vole)) << c.bindings;
        EXPECT_EQ(mouse->isAlive(), !c.errors.empty()) << c.bindings;

        // The binding is written back as it was read.
        std::unique_ptr<jovXMLElement> written(eat->makeXMLRepresentation());
        EXPECT_EQ(written->getChildren(jovString("UseInfoGetter")).size(), c.errors.empty() ? 1u : 0u);
    }
}

} // namespace
