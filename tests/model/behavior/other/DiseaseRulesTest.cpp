// Disease and trait spread rules loaded from their elements: the state
// transitions and their draws, infection of neighbours found by the getter,
// the getter binding, and spreading along neighbour links.

#include "../../ScriptedUniformDraws.h"
#include "PlanktonWorld.h"

#include "model/organism/Draws.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace disease_rules_test {

using namespace othertest;
using ZylModel::BehaviorRule;

namespace {

// While alive, uniform draws come from the values in order; running out
// throws.
using ScriptedDiseaseDraws = scripteddraws::ScriptedUniformDraws<true>;

// The first element defines a getter with the ID "near" and the second binds it to the rule's
// "Neighbor getter" role by that same ID, so the two IDs must stay equal. The rates are parameter
// elements already joined into one string.
std::string diseaseRule(const std::string &rates, const std::string &species = "Vole",
                        const std::string &trait = "Disease")
{
    return ruleOf("Disease Spread", speciesTrait("Disease state trait", species, trait) + rates +
                                        "<InfoGetter><InfoGetterName>Listed Neighbors</InfoGetterName>"
                                        "<InfoGetterID>near</InfoGetterID></InfoGetter>"
                                        "<UseInfoGetter><UseName>Neighbor getter</UseName>"
                                        "<InfoGetterID>near</InfoGetterID></UseInfoGetter>");
}

// Each list of draws must fit exactly: one too few throws, and one too many is caught by the check
// that none are left. This pins down which rolls take place as well as their results.
TEST(DiseaseSpread, StateTransitionsFollowTheirRatesAndDraws)
{
    struct Case
    {
        const char *state;
        std::string rates;
        std::vector<float> draws;
        bool alive;
        const char *after;
    };
    // Only an infected individual rolls for death, so the single 0.5 in the next two rows is used
    // by another roll. The recovery row uses three draws for death, recovery and immunity loss,
    // and stops at Susceptible without rolling for a new infection. A draw must be below the rate:
    // 0.2 against 0.3 infects, 0.3 does not.
    const std::vector<Case> cases = {
        // Death comes first and ends the chain.
        {"Infected", param("Death rate", "1"), {0.99f}, false, "Infected"},
        {"Susceptible", param("Death rate", "1"), {0.5f}, true, "Susceptible"},
        {"Recovered", param("Death rate", "1"), {0.5f}, true, "Recovered"},
        // Recovery and loss of immunity in one call.
        {"Infected", param("Recovery rate", "1") + param("Immunity loss rate", "1"), {0.5f, 0.5f, 0.5f}, true,
         "Susceptible"},
        {"Infected", param("Recovery rate", "0.5"), {0.9f, 0.6f}, true, "Infected"},
        {"Susceptible", param("Spontaneous infection rate", "0.3"), {0.2f}, true, "Infected"},
        {"Susceptible", param("Spontaneous infection rate", "0.3"), {0.3f}, true, "Susceptible"},
        {"Recovered", param("Immunity loss rate", "0.3"), {0.5f}, true, "Recovered"},
    };
    for (const Case &c : cases) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(diseaseRule(c.rates));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        ZylModel::IndividualImp *vole = world.add(world.vole);
        vole->setDiscreteTraitValue(world.disease, c.state);
        // Created after loading and setup, so that the listed values are there for the run alone.
        ScriptedDiseaseDraws draws(c.draws);
        EXPECT_EQ(world.run(rule, vole), c.alive) << c.state << c.rates;
        EXPECT_EQ(vole->isAlive(), c.alive);
        // The state is compared only for a survivor; for a death the "after" entry plays no part.
        if (c.alive) {
            EXPECT_EQ(vole->getDiscreteTraitValue(world.disease), jovString(c.after)) << c.state << c.rates;
        }
        EXPECT_EQ(ScriptedDiseaseDraws::left(), 0u) << c.state << c.rates;
    }
}

TEST(DiseaseSpread, InfectsSusceptibleNeighboursWithTwoDrawsEach)
{
    PlanktonWorld world;
    BehaviorRule *rule = world.load(diseaseRule(param("Infection rate", "0.5")));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errors.empty());
    ZylModel::IndividualImp *sick = world.add(world.vole);
    sick->setDiscreteTraitValue(world.disease, "Infected");
    std::vector<ZylModel::IndividualImp *> others;
    for (const char *state : {"Susceptible", "Susceptible", "Susceptible", "Recovered"}) {
        others.push_back(world.add(world.vole));
        others.back()->setDiscreteTraitValue(world.disease, state);
    }
    // The getter reads this shared list, so it must be filled before the run, and its order
    // decides which neighbour gets which draws.
    ListedNeighbors::listed().assign(others.begin(), others.end());
    // Death, recovery, the getter's choice among those found, then per
    // neighbour: a look and, for a susceptible one looked at, the infection
    // draw.
    ScriptedDiseaseDraws draws({0.9f, 0.9f, 0.0f, 0.1f, 0.2f, 0.1f, 0.7f, 0.7f, 0.1f});
    EXPECT_TRUE(world.run(rule, sick));
    EXPECT_EQ(ScriptedDiseaseDraws::left(), 0u);
    const std::vector<jovString> expected = {"Infected", "Susceptible", "Susceptible", "Recovered"};
    for (size_t i = 0; i < others.size(); ++i)
        EXPECT_EQ(others[i]->getDiscreteTraitValue(world.disease), expected[i]) << i;
    EXPECT_EQ(sick->getDiscreteTraitValue(world.disease), jovString("Infected"));
}

// Moss Size belongs to another species and Vole Size is numeric, not a state. With a death rate of
// 1 and an infected vole, the rule must still return before its first roll.
TEST(DiseaseSpread, ATraitOfAnotherSpeciesOrKindDoesNothing)
{
    for (const auto &target : std::vector<std::pair<std::string, std::string>>{{"Moss", "Size"}, {"Vole", "Size"}}) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(diseaseRule(param("Death rate", "1"), target.first, target.second));
        ASSERT_TRUE(rule);
        ZylModel::IndividualImp *vole = world.add(world.vole);
        vole->setDiscreteTraitValue(world.disease, "Infected");
        // With an empty script a single draw throws, so this also proves that no roll is made.
        ScriptedDiseaseDraws draws({});
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_TRUE(vole->isAlive());
    }
}

// A binding has to pass two checks: the role name must be one the rule knows, and the getter must
// find individuals. A refused binding gives one error, but the rule itself is still made.
TEST(SpreadRules, NeighborGetterBindingIsCheckedAndWrittenBack)
{
    // The kind has to be registered before the loads below can make it by name. It yields a
    // number, which makes it the wrong type for a neighbour role.
    ZylModel::InfoGetter::factory().add("Disease Test Number", [](const jovString &name, const jovString &nickname,
                                                                  ZylModel::VisibleModel *model) {
        return new ZylModel::NumericalGetter(name, nickname, model);
    });
    struct Case
    {
        const char *rule;
        std::string use;
        std::vector<jovString> errors;
    };
    const std::string number =
        "<InfoGetter><InfoGetterName>Disease Test Number</InfoGetterName><InfoGetterID>n</InfoGetterID></InfoGetter>";
    const std::string near =
        "<InfoGetter><InfoGetterName>Listed Neighbors</InfoGetterName><InfoGetterID>near</InfoGetterID></InfoGetter>";
    auto use = [](const char *role, const char *id) {
        return std::string("<UseInfoGetter><UseName>") + role + "</UseName><InfoGetterID>" + id +
               "</InfoGetterID></UseInfoGetter>";
    };
    const std::vector<Case> cases = {
        {"Disease Spread", number + use("Neighbor getter", "n"),
         {"The info getter with ID 'n' is the wrong type for the Disease Spread rule. Must be an Individual getter"}},
        {"Disease Spread", near + use("Neighbours", "near"),
         {"There is no info getter with a Use Name of 'Neighbours' for the Disease Spread rule. The getter with ID "
          "'near' was not used."}},
        {"Disease Spread", near + use("Neighbor getter", "near"), {}},
        {"Trait Spread to Neighbors", number + use("Neighbor getter", "n"),
         {"The info getter with ID 'n' is the wrong type for the Trait Spread to Neighbors rule. Must be an "
          "Individual getter"}},
        {"Trait Spread to Neighbors", near + use("Neighbor getter", "near"), {}},
    };
    for (const Case &c : cases) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(ruleOf(c.rule, c.use));
        ASSERT_TRUE(rule) << c.use;
        EXPECT_EQ(world.errors, c.errors) << c.use;
        std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
        // Only an accepted binding is written back, so saving a rule whose binding was refused
        // drops the element.
        EXPECT_EQ(written->getChildren(jovString("UseInfoGetter")).size(), c.errors.empty() ? 1u : 0u) << c.use;
    }
}

// Rates of 1 and 0 settle the outcome whatever is drawn, so no scripted draws are needed. The
// neighbours come from the individual's own links, and no getter is bound.
TEST(TraitSpread, GivesTheStateToTheFirstNeighbourOnEachSide)
{
    PlanktonWorld world;
    BehaviorRule *always = world.load(
        ruleOf("Trait Spread to Neighbors", speciesTrait("Trait", "Vole", "Colour") + param("Spread rate", "1")));
    BehaviorRule *never = world.load(
        ruleOf("Trait Spread to Neighbors", speciesTrait("Trait", "Vole", "Colour") + param("Spread rate", "0")));
    ASSERT_TRUE(always && never);
    EXPECT_TRUE(world.errors.empty());
    // A row: far - left - centre - right; the moss cannot take the state.
    ZylModel::IndividualImp *far = world.add(world.vole);
    ZylModel::IndividualImp *left = world.add(world.vole);
    ZylModel::IndividualImp *centre = world.add(world.vole);
    ZylModel::IndividualImp *right = world.add(world.vole);
    // Links run one way: these give centre and left their neighbours but give right none, which
    // the last step relies on.
    world.link(centre, "Minus Neighbor", left);
    world.link(left, "Minus Neighbor", far);
    world.link(centre, "Plus Neighbor", right);
    centre->setDiscreteTraitValue(world.colour, "Grey");
    // The zero rate has to run first, while left is still Brown; after a spread this check could
    // no longer tell the two rules apart.
    EXPECT_TRUE(world.run(never, centre));
    EXPECT_EQ(left->getDiscreteTraitValue(world.colour), jovString("Brown"));
    EXPECT_TRUE(world.run(always, centre));
    EXPECT_EQ(left->getDiscreteTraitValue(world.colour), jovString("Grey"));
    EXPECT_EQ(right->getDiscreteTraitValue(world.colour), jovString("Grey"));
    // One run reaches only the direct neighbours. Left is Grey by now, but far would change only
    // when the rule runs on left itself.
    EXPECT_EQ(far->getDiscreteTraitValue(world.colour), jovString("Brown"));
    // Without links nothing spreads.
    far->setDiscreteTraitValue(world.colour, "Grey");
    EXPECT_TRUE(world.run(always, right));
}

} // namespace

} // namespace disease_rules_test
