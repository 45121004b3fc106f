// Species: defaults and settings, built-in traits, the per-site rule lists
// (moving, removing, adding, dropping sites, releasing each rule once) and
// positions for transplants.

#include "PopulationWorld.h"

#include "model/immigration/ImmigrationRule.h"

#include <gtest/gtest.h>

namespace species_imp_test {

using namespace poptest;

namespace {

TEST(SpeciesImp, NewSpeciesDefaultsAndSettings)
{
    SpeciesImp species("Fox");
    EXPECT_EQ(species.getName(), jovString("Fox"));
    EXPECT_EQ(species.getGeneticMultiplicity(), 2);
    EXPECT_TRUE(species.getImmigrate());
    // -1 is what both getters answer while no offspring limits are set; the table below uses it to
    // tell a refused pair from an accepted one.
    EXPECT_EQ(species.getMinOffspring(), -1);
    EXPECT_EQ(species.getMaxOffspring(), -1);
    EXPECT_EQ(species.getTimestepsPerAgeUnit(), 1.0f);
    EXPECT_EQ(species.getNumberOfTraits(), 0);
    EXPECT_FALSE(species.setName(""));
    EXPECT_EQ(species.getName(), jovString("Fox"));

    // A pair is accepted when neither number is negative and min does not exceed max, so 0,0 and
    // 2,2 pass as well as 2,5. 3,2 fails for its order, and -1 cannot be set on either side
    // through this call.
    struct Case
    {
        int min, max;
        bool accepted;
    } cases[] = {{3, 2, false}, {-1, 5, false}, {0, -1, false}, {0, 0, true}, {2, 2, true}, {2, 5, true}};
    for (const Case &c : cases) {
        // Clearing first keeps the rows apart: a refused row placed after 2,5 would otherwise read
        // 2 and 5 instead of -1.
        species.removeMinMaxOffspring();
        EXPECT_EQ(species.setMinMaxOffspring(c.min, c.max), c.accepted) << c.min << "," << c.max;
        EXPECT_EQ(species.getMinOffspring(), c.accepted ? c.min : -1);
        EXPECT_EQ(species.getMaxOffspring(), c.accepted ? c.max : -1);
    }
}

// The gender, tag and age roles go to traits by name, matched exactly as Sex, Tag and Age. Adding,
// removing and renaming each have to bring the roles up to date, so the test goes through all
// three.
TEST(SpeciesImp, BuiltInTraitsFollowTheirNames)
{
    SpeciesImp species("Fox");
    Trait *sex = addDiscrete(species, "Sex", {"Male", "Female"}, "Female");
    Trait *tag = addQuant(species, "Tag", 0.0f);
    Trait *age = addQuant(species, "age", 0.0f);
    EXPECT_EQ(species.getGenderTrait(), sex);
    EXPECT_EQ(species.getTagTrait(), tag);
    EXPECT_EQ(species.getAgeTrait(), nullptr) << "names compare with case";
    EXPECT_NE(age, nullptr);

    species.removeTrait("Sex");
    EXPECT_EQ(species.getGenderTrait(), nullptr) << "a removed trait leaves no dangling role";
    EXPECT_TRUE(species.changeTraitName("age", "Age"));
    EXPECT_EQ(species.getAgeTrait(), age);
    EXPECT_TRUE(species.changeTraitName("Tag", "Label"));
    EXPECT_EQ(species.getTagTrait(), nullptr);
}

// The species is held by a raw pointer because some tests delete it and put a new one, or null, in
// its place. A test that deletes it must reassign the pointer, or the destructor would delete it
// twice.
class SpeciesRules : public ::testing::Test
{
protected:
    SpeciesRules() : species(new SpeciesImp("Fox"))
    {
        // The kinds must be registered before a rule can be made from a kind name such as Grow.
        // The deletion count is shared by all tests in the process, so it starts from 0 here.
        registerCountedKinds();
        CountedPopulationRule::deleted() = 0;
    }
    ~SpeciesRules() override { delete species; }

    std::vector<jovString> names(ModelSite *site)
    {
        std::vector<jovString> out;
        for (ParameterOwnerImp *rule : species->getSimPopRules(site))
            out.push_back(rule->getName());
        return out;
    }
    // Rules named A, B, C (kinds Grow, Shrink, Spread) filed under site 1.
    void fileThree()
    {
        // Index -1 appends, which gives the order A, B, C both under the site and in the list of
        // all rules.
        species->addSimPopRule("Grow", nullptr, &site1, -1, "A");
        species->addSimPopRule("Shrink", nullptr, &site1, -1, "B");
        species->addSimPopRule("Spread", nullptr, &site1, -1, "C");
    }

    SpeciesImp *species;
    FakeModelSite site1;
    FakeModelSite site2;
};

TEST_F(SpeciesRules, MovingASimulationPopulationRule)
{
    // The target is the index the rule has after the move: 0 to 2 turns A, B, C into B, C, A.
    // False means nothing changed, either because both indexes are equal or because one is outside
    // 0 to 2.
    struct Case
    {
        int from, to;
        bool moved;
        std::vector<jovString> order;
    } cases[] = {
        {0, 2, true, {"B", "C", "A"}}, {2, 0, true, {"C", "A", "B"}}, {1, 1, false, {"A", "B", "C"}},
        {0, 3, false, {"A", "B", "C"}}, {-1, 0, false, {"A", "B", "C"}},
    };
    for (const Case &c : cases) {
        // Each row needs the order A, B, C to start from, so the species and its rules are built
        // anew.
        delete species;
        species = new SpeciesImp("Fox");
        fileThree();
        EXPECT_EQ(species->changeSimPopRuleIndex(&site1, c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(names(&site1), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(species->getAllSimPopRules()[0]->getName(), jovString("A")) << "the list of all keeps its order";
    }
    EXPECT_FALSE(species->changeSimPopRuleIndex(&site2, 0, 1)) << "a site without rules";
}

TEST_F(SpeciesRules, AddingPlacesByIndexAndUnknownKindsGiveNull)
{
    fileThree();
    EXPECT_NE(species->addSimPopRule("Grow", nullptr, &site1, 1, "D"), nullptr);
    EXPECT_EQ(names(&site1), std::vector<jovString>({"A", "D", "B", "C"}));
    // The index would be valid here; the unknown kind alone makes the call give null. The count of
    // four below is A, B, C and D, so nothing was filed for E.
    EXPECT_EQ(species->addSimPopRule("NoSuchKind", nullptr, &site1, 0, "E"), nullptr);
    EXPECT_EQ(species->getAllSimPopRules().size(), 4u);
    EXPECT_EQ(species->getNumberOfSimPopRules(&site2), 0);
}

TEST_F(SpeciesRules, ARemovedRuleLeavesEveryListAndIsDeletedOnce)
{
    fileThree();
    // The list of all rules follows the order of adding, so index 1 is B. The other overload then
    // files this same object under a second site instead of making a new rule.
    auto *shared = static_cast<PopulationRule *>(species->getAllSimPopRules()[1]); // B, kind Shrink
    species->addSimPopRule(shared, {&site2});
    ASSERT_EQ(species->getSitesForPopRule(shared).size(), 2u);

    // Removal by text matches the kind, not the given name: the rule called B is found as Shrink.
    // The explicit jovString picks this overload over the one that takes an index.
    species->removeSimPopRule(&site1, jovString("shrink"));
    EXPECT_EQ(CountedPopulationRule::deleted(), 0) << "names compare with case";
    species->removeSimPopRule(&site1, jovString("Shrink"));
    EXPECT_EQ(CountedPopulationRule::deleted(), 1);
    EXPECT_EQ(names(&site1), std::vector<jovString>({"A", "C"}));
    EXPECT_EQ(species->getNumberOfSimPopRules(&site2), 0) << "gone from the other site too";
    EXPECT_EQ(species->getAllSimPopRules().size(), 2u) << "gone from the list of all";

    // Two rules are left, so 5 and -1 are both out of range and must do nothing.
    species->removeSimPopRule(&site1, 5);
    species->removeSimPopRule(&site1, -1);
    EXPECT_EQ(CountedPopulationRule::deleted(), 1);
    species->removeSimPopRule(&site1, 0);
    EXPECT_EQ(names(&site1), std::vector<jovString>({"C"}));

    // The species deletes the rules it still has. Shrink and A went by removal and C goes here,
    // which makes three. The null pointer keeps the fixture from deleting the species again.
    delete species;
    species = nullptr;
    EXPECT_EQ(CountedPopulationRule::deleted(), 3) << "each rule deleted exactly once";
}

TEST_F(SpeciesRules, OtherKindsAreNotEditedAndSiteRemovalKeepsRules)
{
    auto *immigration = new ImmigrationRule("Drift", "drift", nullptr);
    species->addSimImmRule(immigration, {&site1});
    species->addInitImmRule(new ImmigrationRule("Seed", "seed", nullptr), {&site1});
    // A counted rule is used so that an unwanted deletion would show in the count at the end of
    // the test.
    auto *initPop = new CountedPopulationRule("Grow", "init");
    species->addInitPopRule(initPop, {&site1});

    // Index 5 is outside these one-rule lists and the answer is still true, unlike with
    // changeSimPopRuleIndex. For these three kinds true does not mean that a rule moved, and the
    // removals that follow leave each list with its one rule.
    EXPECT_TRUE(species->changeSimImmRuleIndex(&site1, 0, 5));
    EXPECT_TRUE(species->changeInitImmRuleIndex(&site1, 0, 5));
    EXPECT_TRUE(species->changeInitPopRuleIndex(&site1, 0, 5));
    species->removeSimImmRule(&site1, 0);
    species->removeSimImmRule(&site1, jovString("Drift"));
    species->removeInitImmRule(&site1, 0);
    species->removeInitPopRule(&site1, 0);
    EXPECT_EQ(species->getNumberOfSimImmRules(&site1), 1);
    EXPECT_EQ(species->getNumberOfInitImmRules(&site1), 1);
    EXPECT_EQ(species->getNumberOfInitPopRules(&site1), 1);

    // Filed as both a simulation and an init immigration rule: listed twice.
    species->addInitImmRule(immigration, {&site1});
    EXPECT_EQ(species->getSitesForImmRule(immigration), std::vector<ModelSite *>({&site1, &site1}));

    // Only the filing under the site goes. The rules stay in the lists of all rules, so their
    // count is still 1 and none is deleted.
    species->cleanUpSiteRemoval(&site1);
    EXPECT_EQ(species->getNumberOfSimImmRules(&site1), 0);
    EXPECT_EQ(species->getNumberOfInitPopRules(&site1), 0);
    EXPECT_EQ(species->getAllSimImmRules().size(), 1u);
    EXPECT_EQ(species->getAllInitPopRules().size(), 1u);
    EXPECT_EQ(CountedPopulationRule::deleted(), 0);
}

TEST_F(SpeciesRules, RemovingTheStepBehaviourRule)
{
    species->removeBehaviorRule(true);
    EXPECT_EQ(species->getSimBehaviorRule(), nullptr);
    auto *init = new CountingRule();
    // This rule lives on the stack, so the species must never delete it. Removing it with false
    // takes the pointer out before the fixture deletes the species. The earlier call with true
    // shows that removal is harmless when no rule is set.
    CountingRule kept;
    species->setBehaviorRules(&kept, init);
    species->removeBehaviorRule(false);
    EXPECT_EQ(species->getSimBehaviorRule(), nullptr);
    EXPECT_EQ(species->getInitBehaviorRule(), init) << "the init rule stays";
}

TEST(SpeciesImp, PositionsForTransplantsInAllowedStates)
{
    SpeciesImp species("Fox");
    FakeRunningSite running(jovTools::jovRect(0, 100, 0, 50));
    FakeModelSite site(&running);
    // Water covers x below 20, a fifth of the width of 100. Points spread over the whole site
    // would mostly fall on land, so 25 positions that all lie under 20 show that the state was
    // checked for each.
    running.state = [](float x, float) { return jovString(x < 20 ? "water" : "land"); };

    std::vector<jovPosition> positions;
    EXPECT_TRUE(species.getPositionsForTransplants(positions, 25, &site, nullptr, {"water"}));
    ASSERT_EQ(positions.size(), 25u);
    for (const jovPosition &p : positions) {
        EXPECT_LT(p.x, 20.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 50.0f);
    }

    running.lookups = 0;
    EXPECT_TRUE(species.getPositionsForTransplants(positions, 10, &site, nullptr, {"water"}));
    EXPECT_EQ(running.lookups, 0) << "a vector already holding n draws nothing";
    EXPECT_EQ(positions.size(), 25u);

    // No allowed state anywhere: the draws stop and the shortfall is reported.
    std::vector<jovPosition> none;
    EXPECT_FALSE(species.getPositionsForTransplants(none, 3, &site, nullptr, {"lava"}));
    EXPECT_TRUE(none.empty());
    EXPECT_GT(running.lookups, 0);

    std::vector<jovPosition> uniform = {jovPosition(1, 1)};
    EXPECT_TRUE(species.getPositionsForTransplants(uniform, 4, &site));
    EXPECT_EQ(uniform.size(), 4u) << "replaced, not appended";
    // This site has no running site behind it, so there is no area to draw from. The call fails
    // although the vector already holds the four positions asked for.
    FakeModelSite idle;
    EXPECT_FALSE(species.getPositionsForTransplants(uniform, 4, &idle));
}

} // namespace

} // namespace species_imp_test
