// Eating rules loaded from their elements, with their food getters: reach,
// energy, counting and recording, browsing, several prey at once (each
// eaten once), chance, energy by prey species, and their load messages.

#include "BehaviorWorld.h"

#include "model/behavior/ConsumptionRules.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/TraitFilter.h"
#include "model/rule/InfoGetter.h"
#include "model/rule/InfoGetterAreas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace consumption_rules_test {

using namespace behtest;

namespace {

// Builds the element of a search for the nearest mice within a distance. The id is the nickname by
// which use("Food getter", id) binds the search to the rule. This distance limits what is found;
// the rule's "Maximum prey distance" then limits what is eaten, so a test has to set both to let a
// prey at a distance be taken.
std::string closestMice(const std::string &id, const std::string &distance, const std::string &count = "1")
{
    return getter("Closest Individual Search (Single Species)", id,
                  param("Species to search for", "Mouse") + param("Maximum search distance", distance) +
                      param("Number of individuals to find", count));
}

// The count is a trait of the site, not of a species, so the parameter names a site and a trait
// where traitParam names a species and a trait. The tests read the total back from the running
// site through the model site's trait "Eaten".
std::string numberEaten()
{
    return "<Parameter><ParameterName>Number eaten trait</ParameterName><SiteTraitParameterValue><SiteName>Meadow"
           "</SiteName><TraitName>Eaten</TraitName></SiteTraitParameterValue></Parameter>";
}

// Runs one rule twice for one vole, first with a mouse that is found but out of reach, then with a
// second mouse at the vole's own place. Counts and energy are checked after both, so a first run
// that wrongly counted would show in the final numbers.
TEST(ConsumptionRules, OnlyPreyWithinReachIsEatenCountedAndRecorded)
{
    World world;
    World::addDiscreteTrait(world.vole, "Last meal", {"None", "Mouse", "Vole"}, "None");
    // The search looks as far as 5, but "Maximum prey distance" is left out, so the rule keeps its
    // default reach of 0.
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
    // A new vole has energy 5. The mouse one unit away was found by the search but gave nothing,
    // and the rule still answered true.
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 5.0f);

    // This mouse lies at distance 0, so it is both the closest one and within reach.
    ZylModel::IndividualImp *under = world.add(world.mouse, 20, 20);
    EXPECT_TRUE(world.run(eat, vole));
    EXPECT_FALSE(under->isAlive());
    EXPECT_TRUE(near->isAlive());
    // 5 at the start plus one prey worth 2. The count of 1 below also shows that the first run,
    // which ate nothing, added nothing.
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 7.0f);
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(world.modelSite->getTrait("Eaten")), 1.0f);
    EXPECT_EQ(vole->getDiscreteTraitValue(world.vole.getTrait("Last meal")), jovString("Mouse"));
}

// Has the sample name one mouse twice and checks that this counts as a single meal in deaths, site
// count and energy alike.
TEST(ConsumptionRules, SeveralPreyAreEachEatenOnceEvenWhenFoundTwice)
{
    World world;
    // Two draws of three mice, with repetition.
    ZylModel::BehaviorRule *eat = world.load(rule(
        "Eat Prey", getter("Random Individual Search (Single Species)", "sample",
                           param("Species to search for", "Mouse") + param("Number of individuals", "2")) +
                        param("Maximum prey distance", "100") + param("Eat multiple prey", "true") + numberEaten() +
                        use("Food getter", "sample")));
    // A reach of 100 takes in the whole default world, so distance plays no part here and the
    // draws alone decide which mouse is eaten.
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
    // Counting the sample's entries instead of the mice eaten would give 2 here.
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(world.modelSite->getTrait("Eaten")), 1.0f);
    EXPECT_EQ(world.site->getPopSize(&world.mouse), 2);
    // No prey energy value is given, so its default of 1 applies once: 5 + 1 = 6. A mouse fed on
    // twice would give 7.
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 6.0f);
}

// With browsing on, a prey takes the marks of a meal and the eater its energy, but the prey lives.
// Three mice at distances 1, 2 and 4 against a search of 3 give two browsed and one untouched.
TEST(ConsumptionRules, BrowsingFeedsAndMarksButSpares)
{
    World world;
    ZylModel::BehaviorRule *browse = world.load(rule(
        "Eat Prey", closestMice("food", "3", "3") + param("Maximum prey distance", "3") +
                        param("Eat multiple prey", "true") + param("Browse only?", "true") + numberEaten() +
                        traitParam("Browse increment trait", "Mouse", "Bites") +
                        traitParam("Browsed state trait", "Mouse", "Browsed") + param("Browsed state", "Yes") +
                        use("Food getter", "food")));
    // The search asks for up to 3 mice, more than lie within its distance, so the count does not
    // cut the list short; the distance does.
    ASSERT_TRUE(browse);
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    ZylModel::IndividualImp *a = world.add(world.mouse, 21, 20);
    ZylModel::IndividualImp *b = world.add(world.mouse, 20, 22);
    // At distance 4 this mouse is past both the search's and the rule's limit of 3, and serves as
    // the untouched one to compare with.
    ZylModel::IndividualImp *far = world.add(world.mouse, 20, 24);
    EXPECT_TRUE(world.run(browse, vole));
    for (ZylModel::IndividualImp *mouse : {a, b}) {
        EXPECT_TRUE(mouse->isAlive());
        EXPECT_FLOAT_EQ(mouse->getQuantTraitValue(world.mouse.getTrait("Bites")), 1.0f);
        EXPECT_EQ(mouse->getDiscreteTraitValue(world.mouse.getTrait("Browsed")), jovString("Yes"));
    }
    EXPECT_FLOAT_EQ(far->getQuantTraitValue(world.mouse.getTrait("Bites")), 0.0f);
    // Browsed prey count as eaten although they live: two mice add 2 to the site's count, and at
    // the default value of 1 the vole goes from 5 to 7.
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(world.modelSite->getTrait("Eaten")), 2.0f);
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 7.0f);
}

// Two other eating rules take turns with the same vole, so its energy adds up through the test: 5
// at the start, 6 after the chance meal, 10 after the meal valued by species.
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
        // 0.6 is above the probability of 0.5, so the mouse is spared. The rule still answers
        // true: a missed chance does not stop a chain.
        Draws draws({0.6f});
        EXPECT_TRUE(world.run(maybe, vole));
        EXPECT_TRUE(mouse->isAlive());
    }
    {
        // A draw equal to the probability counts as a success. This pins the edge of the
        // comparison: with a strict "less than", the mouse would live.
        Draws draws({0.5f});
        EXPECT_TRUE(world.run(maybe, vole));
        EXPECT_FALSE(mouse->isAlive());
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 6.0f);
    }
    // The earlier mouse is dead, so this one is the only prey left, and the population of 0 below
    // shows that it was taken.
    world.add(world.mouse, 21, 20);
    EXPECT_TRUE(world.run(byValue, vole));
    EXPECT_EQ(world.site->getPopSize(&world.mouse), 0);
    EXPECT_TRUE(world.errors.empty());
    // The mouse is worth the 4 listed for its species, not the default of 1: 6 + 4 = 10.
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.vole.getEnergyTrait()), 10.0f);
}

// The one-cell block search of one species as a kind of its own: the rule
// asks it through its position list, as it asks any getter.
class ListedCellSearch : public ZylModel::FloatRectSingleSpecIndivGetter2
{
public:
    using FloatRectSingleSpecIndivGetter2::FloatRectSingleSpecIndivGetter2;
};

// What a meal left behind: who is alive, the mice's states, the eater's
// energy and the draws not taken.
struct Meal
{
    // In the order in which the mice were placed, as are the states, so an index means the same
    // mouse in two meals under comparison.
    std::vector<bool> alive;
    std::vector<std::string> states;
    float energy = 0.0f;
    // Two searches can eat the same mice and yet take a different number of random numbers, which
    // would shift whatever is drawn after them. Comparing what is left catches that.
    size_t drawsLeft = 0;
    // Energy is compared exactly, without a tolerance: both ways must do the same sums, not merely
    // come close.
    bool operator==(const Meal &other) const
    {
        return alive == other.alive && states == other.states && energy == other.energy &&
               drawsLeft == other.drawsLeft;
    }
};

// gtest prints a Meal through this operator when a comparison fails; without it the message would
// show raw bytes. It stands in Meal's own namespace so that gtest finds it by argument lookup.
std::ostream &operator<<(std::ostream &out, const Meal &meal)
{
    out << "alive";
    for (bool one : meal.alive)
        out << ' ' << one;
    out << " states";
    for (const std::string &one : meal.states)
        out << ' ' << one;
    return out << " energy " << meal.energy << " draws left " << meal.drawsLeft;
}

// An eater walking the cells of one-cell searches finds, draws and eats as
// the same search asked through its position list.
TEST(ConsumptionRules, EatingFromTheEatersCellAnswersAsTheListedSearch)
{
    ZylModel::registerTraitFilters();
    // The derived class adds no behavior, so a difference between this kind and the engine's own
    // can come only from how the rule treats the getter's class.
    ZylModel::InfoGetter::factory().add("Listed Cell Search", [](const jovString &name, const jovString &nickname,
                                                                ZylModel::VisibleModel *model) {
        return new ListedCellSearch(name, nickname, model);
    });
    const std::string mice = param("Species to search for", "Mouse");
    // Goes together with the filter below: a mouse browsed in one turn gets the state "Yes" and
    // drops out of the next turn's search, so the candidates change although none of them dies.
    const std::string browseYes = param("Browse only?", "true") +
                                  traitParam("Browsed state trait", "Mouse", "Browsed") + param("Browsed state", "Yes");
    const std::string notBrowsed =
        "<TraitFilter><TraitFilterType>discrete</TraitFilterType>" + traitParam("Trait to filter", "Mouse", "Browsed") +
        "<Parameter><ParameterName>Filter trait states</ParameterName><ParameterValue>No</ParameterValue>"
        "</Parameter></TraitFilter>";
    struct Case
    {
        std::string search;   // the getter's settings
        std::string eating;   // the rule's own
        float x, y;           // the eater's place
        std::vector<float> draws;
    };
    // The places cover, in order: a cell of four mice; the same cell with a reach of 1, where the
    // nearest mouse is 4 away; a cell with one mouse, at the eater's place; left of the world; its
    // far corner; an empty cell at the origin; and a point just below a cell edge in both sizes
    // used, as 40 is a multiple of 10 and 8, and 47.9 lies just under 48. Two filtered cases
    // follow, then two that are not plain one-cell searches.
    const std::vector<Case> cases = {
        {mice + param("Grid search distance", "1"), param("Maximum prey distance", "20"), 15, 15, {0.6f, 0.1f, 0.9f}},
        {mice + param("Grid search distance", "1"), param("Maximum prey distance", "1"), 15, 15, {0.0f, 0.99f, 0.5f}},
        {mice + param("Grid search distance", "1"), param("Maximum prey distance", "20"), 45, 35, {0.3f, 0.3f, 0.3f}},
        {mice + param("Grid search distance", "1"), param("Maximum prey distance", "20"), -5, 15, {0.3f, 0.3f, 0.3f}},
        {mice + param("Grid search distance", "1"), param("Maximum prey distance", "20"), 100, 50, {0.3f, 0.3f, 0.3f}},
        {mice + param("Grid search distance", "1"), param("Maximum prey distance", "60"), 0, 0, {0.3f, 0.8f, 0.3f}},
        {mice + param("Grid search distance", "1"), param("Maximum prey distance", "20"), 47.9f, 39.99f,
         {0.3f, 0.3f, 0.3f}},
        {mice + param("Grid search distance", "1") + notBrowsed, param("Maximum prey distance", "20") + browseYes, 15,
         15, {0.7f, 0.2f, 0.4f}},
        {mice + param("Grid search distance", "1") + notBrowsed, param("Maximum prey distance", "20") + browseYes, 25,
         5, {0.7f, 0.2f, 0.4f}},
        // Left to the general search by the one-cell walk.
        {mice + param("Grid search distance", "1") + param("Environment", "Terrain") +
             param("Allowed environment states", "Land"),
         param("Maximum prey distance", "20"), 15, 15, {0.6f, 0.1f, 0.9f}},
        {mice + param("Grid search distance", "2"), param("Maximum prey distance", "20"), 15, 15, {0.6f, 0.1f, 0.9f}},
    };
    // ownClass: the eater is of a class derived from the engine's, which
    // the rule takes on its general path.
    const auto meal = [](const std::string &kind, const Case &c, bool ownClass = false, float cellSize = 10.0f) {
        // Meals kill and mark mice, so each call builds a world of its own; otherwise the second
        // of two compared meals would start from what the first left over.
        World world(100.0f, 50.0f, ZylModel::ReflectingEdge, cellSize);
        world.addTerrain({jovPosition(35.0f, 25.0f)});
        ZylModel::BehaviorRule *eat = world.load(
            rule("Eat Prey", getter(kind, "food", c.search) + param("Prey energy value", "2") + c.eating +
                                 use("Food getter", "food")));
        // A lambda that returns a value cannot use ASSERT, which returns nothing. The failure is
        // recorded here, and the empty Meal returned below keeps a null rule from being run.
        EXPECT_TRUE(eat && world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
        Meal result;
        if (!eat)
            return result;
        // Mice in the eater's cell and the cells around, one of them browsed
        // already; a second vole shares the cell.
        const float spots[][2] = {{12, 12}, {18, 11}, {15, 19}, {25, 5}, {21, 8}, {45, 35}, {11, 17}};
        std::vector<ZylModel::IndividualImp *> mice;
        for (const auto &spot : spots)
            mice.push_back(world.add(world.mouse, spot[0], spot[1]));
        // The mouse at (15, 19) is marked beforehand, so the filtered cases at (15, 15) begin with
        // three candidates in the cell, not four.
        mice[2]->setDiscreteTraitValue(world.mouse.getTrait("Browsed"), "Yes");
        world.add(world.vole, 14, 16);
        // Of a derived class, an eating rule reaches it through the general cast.
        ZylModel::IndividualImp *vole = world.add(world.vole, c.x < 0 ? 0.0f : c.x, c.y, ownClass);
        // The place outside is reached in two steps: the vole is added at the edge, x = 0, and
        // then put at -5.
        if (c.x < 0)
            vole->placeAt(c.x, c.y);
        // Scripted after the animals are placed, so the numbers are there for the three turns and
        // not for the set-up. The object must live until drawsLeft has been read.
        Draws draws(c.draws);
        for (int turn = 0; turn < 3; ++turn)
            world.run(eat, vole);
        for (ZylModel::IndividualImp *mouse : mice) {
            result.alive.push_back(mouse->isAlive());
            result.states.push_back(mouse->getDiscreteTraitValue(world.mouse.getTrait("Browsed")).toCString());
        }
        result.energy = vole->getQuantTraitValue(world.vole.getEnergyTrait());
        result.drawsLeft = Draws::left();
        return result;
    };
    for (const Case &c : cases) {
        // The listed search is the reference for both kinds of eater. It is run anew for the other
        // cell size, because that changes which mice share the eater's cell.
        const Meal listed = meal("Listed Cell Search", c);
        EXPECT_EQ(meal("Floating Rectangular Individual Search 2 (Single Species)", c), listed)
            << c.search << c.eating << " at " << c.x << ", " << c.y;
        EXPECT_EQ(meal("Floating Rectangular Individual Search 2 (Single Species)", c, true), listed)
            << "derived class eater: " << c.search << c.eating << " at " << c.x << ", " << c.y;
        // Cells of a size whose inverse is exact, which the grid looks up by
        // multiplying.
        const Meal listedBy8 = meal("Listed Cell Search", c, false, 8.0f);
        // With cells of 8, the eater at (15, 15) stands in column 15 / 8 = 1 and row 1 and shares
        // them with the mouse at (12, 12) alone, so the same cases also test other sets of
        // candidates.
        EXPECT_EQ(meal("Floating Rectangular Individual Search 2 (Single Species)", c, false, 8.0f), listedBy8)
            << "cells of 8: " << c.search << c.eating << " at " << c.x << ", " << c.y;
        EXPECT_EQ(meal("Floating Rectangular Individual Search 2 (Single Species)", c, true, 8.0f), listedBy8)
            << "cells of 8, derived class eater: " << c.search << c.eating << " at " << c.x << ", " << c.y;
    }
    // The first case eats in its cell: three draws among the mice there.
    const Meal first = meal("Listed Cell Search", cases.front());
    // The cell holds mice 0, 1, 2 and 6. Draw 0.6 of four gives place 2, mouse 2; 0.1 of the three
    // left gives place 0, mouse 0; 0.9 of the last two gives place 1, mouse 6. Mouse 1 survives.
    // This fixed result also keeps the comparisons above from passing on meals where nothing
    // happens.
    EXPECT_EQ(first.alive, (std::vector<bool>{false, true, false, true, true, true, false}));
    // Three mice worth 2 each on top of the starting 5.
    EXPECT_FLOAT_EQ(first.energy, 11.0f);
}

// Browsing sets the state the rule names now, whatever it named before; a
// state the trait does not have changes nothing.
TEST(ConsumptionRules, BrowsingFollowsTheBrowsedStateAsItChanges)
{
    World world;
    // A second trait whose states share no name with those of "Browsed", so a state can be valid
    // for one trait and unknown to the other.
    World::addDiscreteTrait(world.mouse, "Coat", {"Grey", "Brown"}, "Grey");
    ZylModel::BehaviorRule *browse = world.load(rule(
        "Eat Prey", closestMice("food", "3") + param("Maximum prey distance", "3") + param("Browse only?", "true") +
                        traitParam("Browsed state trait", "Mouse", "Browsed") + param("Browsed state", "Yes") +
                        use("Food getter", "food")));
    ASSERT_TRUE(browse);
    auto *state = dynamic_cast<ZylModel::StringParameter *>(browse->getParameter("Browsed state"));
    auto *trait = dynamic_cast<ZylModel::SpeciesTraitParameter *>(browse->getParameter("Browsed state trait"));
    ASSERT_TRUE(state && trait);
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    ZylModel::IndividualImp *mouse = world.add(world.mouse, 21, 20);
    struct Step
    {
        const char *trait;
        const char *state;
        const char *browsed; // the mouse's "Browsed" after the step
        const char *coat;    // and its "Coat"
    };
    // One mouse goes through all the steps, so each row builds on the one before. "yes" differs
    // from "Yes" in case and is no state of the trait, so "No" stays. "Yes" for "Coat" and "Brown"
    // for "Browsed" are unknown in the same way, even though the state was valid for the trait
    // named a step earlier or later.
    const Step steps[] = {
        {"Browsed", "Yes", "Yes", "Grey"}, {"Browsed", "No", "No", "Grey"},     {"Browsed", "yes", "No", "Grey"},
        {"Browsed", "Yes", "Yes", "Grey"}, {"Browsed", "Yes", "Yes", "Grey"},   {"Coat", "Yes", "Yes", "Grey"},
        {"Coat", "Brown", "Yes", "Brown"}, {"Browsed", "Brown", "Yes", "Brown"}, {"Browsed", "No", "No", "Brown"},
        {"Coat", "Grey", "No", "Grey"},
    };
    for (const Step &step : steps) {
        // Trait and state are both set before the run, so a pair that does not match in between is
        // never browsed with.
        trait->setPair({&world.mouse, world.mouse.getTrait(step.trait)});
        state->setString(step.state);
        EXPECT_TRUE(world.run(browse, vole));
        EXPECT_EQ(mouse->getDiscreteTraitValue(world.mouse.getTrait("Browsed")), jovString(step.browsed))
            << step.trait << " " << step.state;
        EXPECT_EQ(mouse->getDiscreteTraitValue(world.mouse.getTrait("Coat")), jovString(step.coat))
            << step.trait << " " << step.state;
    }
}

// The rule and its one-cell search read their settings once and keep them
// while nothing changes: every setting changed between two runs shows in
// the next run, the rule's own and its search's alike.
TEST(ConsumptionRules, SettingsChangedBetweenRunsShowInTheNextRun)
{
    ZylModel::registerTraitFilters();
    World world;
    world.addTerrain({jovPosition(35.0f, 25.0f)});
    // Starts at "None", so the step that first records a prey is seen as a change to "Mouse".
    World::addDiscreteTrait(world.vole, "Last meal", {"None", "Mouse"}, "None");
    const std::string notBrowsed =
        "<TraitFilter><TraitFilterType>discrete</TraitFilterType>" + traitParam("Trait to filter", "Mouse", "Browsed") +
        "<Parameter><ParameterName>Filter trait states</ParameterName><ParameterValue>No</ParameterValue>"
        "</Parameter></TraitFilter>";
    // The starting point of the steps: browsing, unbrowsed mice only, one cell, reach 5 and energy
    // 2, with no trait to record prey or count bites.
    ZylModel::BehaviorRule *eat = world.load(rule(
        "Eat Prey", getter("Floating Rectangular Individual Search 2 (Single Species)", "food",
                           param("Species to search for", "Mouse") + param("Grid search distance", "1") + notBrowsed) +
                        param("Maximum prey distance", "5") + param("Prey energy value", "2") +
                        param("Browse only?", "true") + traitParam("Browsed state trait", "Mouse", "Browsed") +
                        param("Browsed state", "Yes") + use("Food getter", "food")));
    ASSERT_TRUE(eat);
    ASSERT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::InfoGetter *food = static_cast<ZylModel::EatPreyBehRule *>(eat)->getFoodGetter();
    // Names a missing parameter in the failure message. The joint assertion below then stops the
    // test before a null result of these casts is used.
    const auto parameter = [](ZylModel::ParameterOwnerImp *owner, const char *name) {
        jovTools::jovValue *found = owner->getParameter(name);
        EXPECT_TRUE(found) << name;
        return found;
    };
    auto *browseOnly = dynamic_cast<ZylModel::BoolParameter *>(parameter(eat, "Browse only?"));
    auto *energy = dynamic_cast<ZylModel::FloatParameter *>(parameter(eat, "Prey energy value"));
    auto *distance = dynamic_cast<ZylModel::FloatParameter *>(parameter(eat, "Maximum prey distance"));
    auto *record = dynamic_cast<ZylModel::SpeciesTraitParameter *>(parameter(eat, "Record prey species trait"));
    auto *increment = dynamic_cast<ZylModel::SpeciesTraitParameter *>(parameter(eat, "Browse increment trait"));
    auto *stateTrait = dynamic_cast<ZylModel::SpeciesTraitParameter *>(parameter(eat, "Browsed state trait"));
    auto *states = dynamic_cast<ZylModel::StringVectorParameter *>(parameter(food, "Filter trait states"));
    auto *block = dynamic_cast<ZylModel::IntParameter *>(parameter(food, "Grid search distance"));
    auto *environment = dynamic_cast<ZylModel::EnvironmentParameter *>(parameter(food, "Environment"));
    auto *allowed = dynamic_cast<ZylModel::StringVectorParameter *>(parameter(food, "Allowed environment states"));
    auto *species = dynamic_cast<ZylModel::SpeciesParameter *>(parameter(food, "Species to search for"));
    ASSERT_TRUE(browseOnly && energy && distance && record && increment && stateTrait && states && block &&
                environment && allowed && species);
    // A second one-cell search, of voles, bound in place of the first.
    std::unique_ptr<ZylModel::InfoGetter> voleSearch(ZylModel::InfoGetter::makeInfoGetter(
        "Floating Rectangular Individual Search 2 (Single Species)", "voles", &world));
    ASSERT_TRUE(voleSearch);
    dynamic_cast<ZylModel::SpeciesParameter *>(parameter(voleSearch.get(), "Species to search for"))
        ->setObject(&world.vole);
    dynamic_cast<ZylModel::IntParameter *>(parameter(voleSearch.get(), "Grid search distance"))->setInt(1);
    // The eater stays here while each step's mouse is put at (16, 16), in the same cell of 10 and
    // about 1.41 away: out of a reach of 1, within a reach of 5.
    ZylModel::IndividualImp *vole = world.add(world.vole, 15, 15);
    ZylModel::Trait *energyTrait = world.vole.getEnergyTrait();
    struct Step
    {
        const char *change;
        std::function<void()> apply;
        bool alive;          // the mouse put next to the vole, after the run
        const char *browsed; // its "Browsed"
        float bites;         // its "Bites"
        float gain;          // the vole's energy gained
        const char *lastMeal;
    };
    // The changes add up, so the order of the rows matters: a row states what differs from the row
    // before, and later rows undo earlier ones. Energy value 5, for example, holds from its row to
    // the end.
    const std::vector<Step> steps = {
        {"nothing", [] {}, true, "Yes", 0, 2, "None"},
        {"nothing again", [] {}, true, "Yes", 0, 2, "None"},
        {"eat, not browse", [&] { browseOnly->setBool(false); }, false, "No", 0, 2, "None"},
        {"energy value", [&] { energy->setFloat(5); }, false, "No", 0, 5, "None"},
        {"distance too short", [&] { distance->setFloat(1); }, true, "No", 0, 0, "None"},
        {"distance long again", [&] { distance->setFloat(5); }, false, "No", 0, 5, "None"},
        {"record the prey", [&] { record->setPair({&world.vole, world.vole.getTrait("Last meal")}); }, false, "No", 0,
         5, "Mouse"},
        {"browse, counting bites",
         [&] {
             // With the recording trait taken away, nothing writes "Last meal" any more, so
             // "Mouse" stays in all later rows, also those in which nothing is eaten.
             record->setPair({&world.vole, nullptr});
             browseOnly->setBool(true);
             increment->setPair({&world.mouse, world.mouse.getTrait("Bites")});
         },
         true, "Yes", 1, 5, "Mouse"},
        {"no bites, no state", [&] {
             // Without either trait the browsing still feeds the vole, which gains 5, but leaves
             // no mark on the mouse.
             increment->setPair({&world.mouse, nullptr});
             stateTrait->setPair({&world.mouse, nullptr});
         },
         true, "No", 0, 5, "Mouse"},
        {"the state again", [&] { stateTrait->setPair({&world.mouse, world.mouse.getTrait("Browsed")}); }, true, "Yes",
         0, 5, "Mouse"},
        {"filter wants browsed mice", [&] { states->setStrings({"Yes"}); }, true, "No", 0, 0, "Mouse"},
        {"filter wants unbrowsed mice", [&] { states->setStrings({"No"}); }, true, "Yes", 0, 5, "Mouse"},
        {"search voles", [&] { species->setObject(&world.vole); }, true, "No", 0, 0, "Mouse"},
        {"search mice", [&] { species->setObject(&world.mouse); }, true, "Yes", 0, 5, "Mouse"},
        {"only on water", [&] {
             // The mouse's place is not water, so the search must now find nothing. The next row
             // allows land and finds the mouse at once, without the environment being set again.
             environment->setObject(&world.terrain);
             allowed->setStrings({"Water"});
         },
         true, "No", 0, 0, "Mouse"},
        {"on land", [&] { allowed->setStrings({"Land"}); }, true, "Yes", 0, 5, "Mouse"},
        {"no environment, larger block", [&] {
             // The allowed states stay set to "Land" but no longer matter without an environment.
             // A block of 2 takes the search off the one-cell walk, and the same mouse must still
             // be found.
             environment->setObject(nullptr);
             block->setInt(2);
         },
         true, "Yes", 0, 5, "Mouse"},
        {"one cell again, eating", [&] {
             // Back to one cell after the larger block: the values kept for the one-cell walk must
             // be those of now, not those from before it was left.
             block->setInt(1);
             browseOnly->setBool(false);
         },
         false, "No", 0, 5, "Mouse"},
        {"another getter, searching voles",
         [&] { static_cast<ZylModel::EatPreyBehRule *>(eat)->setInfoGetter("Food getter", voleSearch.get(), nullptr); },
         true, "No", 0, 0, "Mouse"},
        {"the first getter again",
         [&] { static_cast<ZylModel::EatPreyBehRule *>(eat)->setInfoGetter("Food getter", food, nullptr); }, false,
         "No", 0, 5, "Mouse"},
    };
    for (const Step &step : steps) {
        // The change comes before the new mouse, which therefore starts unbrowsed and without
        // bites in every step, whatever happened to the last one.
        step.apply();
        ZylModel::IndividualImp *mouse = world.add(world.mouse, 16, 16);
        // The vole's energy grows from step to step, so the gain is taken as a difference.
        const float before = vole->getQuantTraitValue(energyTrait);
        EXPECT_TRUE(world.run(eat, vole));
        EXPECT_EQ(mouse->isAlive(), step.alive) << step.change;
        EXPECT_EQ(mouse->getDiscreteTraitValue(world.mouse.getTrait("Browsed")), jovString(step.browsed))
            << step.change;
        EXPECT_FLOAT_EQ(mouse->getQuantTraitValue(world.mouse.getTrait("Bites")), step.bites) << step.change;
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(energyTrait) - before, step.gain) << step.change;
        EXPECT_EQ(vole->getDiscreteTraitValue(world.vole.getTrait("Last meal")), jovString(step.lastMeal))
            << step.change;
        // One mouse at a time: no draws among several.
        if (mouse->isAlive())
            world.site->deleteIndividual(mouse);
    }
}

// Loads the rule with a getter of the wrong kind, with an unknown binding name and with a proper
// binding, and checks for each the messages, the behavior and what is written back.
TEST(ConsumptionRules, FoodGetterBindingsAreCheckedWhenLoading)
{
    World world;
    // A getter that yields a number and not individuals, so that the first case has something of
    // the wrong kind to bind.
    ZylModel::InfoGetter::factory().add("Test Number", [](const jovString &name, const jovString &nickname,
                                                         ZylModel::VisibleModel *model) {
        return new ZylModel::NumericalGetter(name, nickname, model);
    });
    struct Case
    {
        std::string bindings;
        std::vector<jovString> errors;
    };
    // A refused binding gives two messages, the reason first and then that the rule has no food
    // getter. The lists are compared whole, so a missing, extra or reordered message fails.
    const std::vector<Case> cases = {
        {use("Food getter", "number"),
         {"Food getter for an Eat Prey behavior rule was not the right kind of info getter",
          "No info getter or function bound to Food getter for rule Eat Prey"}},
        {use("Food", "food"),
         {"Unrecognized name 'Food' for the info getter in an eating behavior rule",
          "No info getter or function bound to Food getter for rule Eat Prey"}},
        {use("Food getter", "food"), {}},
    };
    // The cases share one world and the refused ones leave their mouse alive. At x = 25, 45 and 65
    // the pairs stand 20 apart, beyond the search distance of 5, so no vole finds a mouse of an
    // earlier case.
    float x = 5.0f;
    for (const Case &c : cases) {
        x += 20.0f;
        // The world gathers messages over all loads, so those of the case before have to go first.
        world.errors.clear();
        ZylModel::BehaviorRule *eat = world.load(rule(
            "Eat Prey", closestMice("food", "5") + getter("Test Number", "number") + c.bindings));
        ASSERT_TRUE(eat) << c.bindings;
        EXPECT_EQ(world.errors, c.errors) << c.bindings;
        // Unbound, it eats nothing and lets the chain go on.
        ZylModel::IndividualImp *vole = world.add(world.vole, x, 40);
        // Put at the vole's own place because the rule keeps its default reach of 0.
        ZylModel::IndividualImp *mouse = world.add(world.mouse, x, 40);
        EXPECT_TRUE(world.run(eat, vole)) << c.bindings;
        // The mouse dies exactly in the case that loaded without messages.
        EXPECT_EQ(mouse->isAlive(), !c.errors.empty()) << c.bindings;

        // The binding is written back as it was read.
        std::unique_ptr<jovXMLElement> written(eat->makeXMLRepresentation());
        // A refused binding leaves no element behind, so saving does not carry it on.
        EXPECT_EQ(written->getChildren(jovString("UseInfoGetter")).size(), c.errors.empty() ? 1u : 0u);
    }
}

} // namespace

} // namespace consumption_rules_test
