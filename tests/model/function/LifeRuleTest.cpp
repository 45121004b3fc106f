// Reproduction and energy rule functions: offspring numbers and shares of
// trait amounts, eating the first listed food within reach, storing fat over
// a window of meals, and the cost of living.

#include "FunctionWorld.h"

#include "model/core/Individual.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/organism/IndividualImp.h"

#include <gtest/gtest.h>

#include <list>

namespace life_rule_test {

using namespace functiontest;
using ZylModel::BehaviorRuleMF;
using ZylModel::Individual;
using jovTools::jovPosition;

namespace {

// Fish (Energy 10, Fat 10, Meals a list of 3) and Fly on "Pond".
struct LifeRules : testing::Test
{
    // The site comes last because it is given the species that exist at that moment. Fly gets no
    // traits at all, which the cost of living test depends on.
    LifeRules()
    {
        fish = model.addSpecies("Fish");
        energy = model.addQuantTrait(fish, "Energy", 10.0f);
        fat = model.addQuantTrait(fish, "Fat", 10.0f);
        ZylModel::TraitCreationInfo meals;
        meals.name = "Meals";
        meals.traitType = ZylModel::QuantListTraitType;
        meals.initType = ZylModel::DefaultValueInit;
        meals.listSize = 3;
        fish->addTrait(&meals, -1);
        mealsTrait = fish->getTrait("Meals");
        fly = model.addSpecies("Fly");
        pond = model.addSite("Pond", 100, 100, 10);
    }
    Individual *add(ZylModel::SpeciesImp *species, float x, float y)
    {
        jovPosition at(x, y);
        return pond->getSimulationSiteImp()->createIndividual(species, at, false);
    }
    // Goes through the whole loading order: make the tree from the element, finish the functions
    // still in the loading list, then connect the focal values. The element is freed on return,
    // while the tree goes to the caller, who must let go of it before the fixture's model is
    // destroyed.
    std::unique_ptr<BehaviorRuleMF> load(const jovString &type, const jovString &roles)
    {
        auto element = parse("<BehaviorRuleMF><BehaviorRuleMF><Type>" + type + "</Type>" + roles +
                             "</BehaviorRuleMF></BehaviorRuleMF>");
        std::unique_ptr<BehaviorRuleMF> root(BehaviorRuleMF::loadBehaviorRule(element.get(), &model));
        ZylModel::ModelFunction::finishLoading(&model);
        root->connectFocalValues();
        return root;
    }
    bool runFor(BehaviorRuleMF &root, Individual *individual)
    {
        return runRuleFunctionFor(root, pond, individual);
    }
    int count(ZylModel::SpeciesImp *species) { return pond->getSimulationSiteImp()->getPopSize(species); }

    // Declared first and so destroyed last. The pointers below refer to objects that this model
    // owns.
    FunctionModel model;
    AlertRecorder alerts;
    ZylModel::SpeciesImp *fish;
    ZylModel::SpeciesImp *fly;
    ZylModel::Trait *energy;
    ZylModel::Trait *fat;
    ZylModel::Trait *mealsTrait;
    ZylModel::ModelSiteImp *pond;
};

} // namespace

TEST_F(LifeRules, ClonesShareTheParentsAmount)
{
    // The number 2.5 means two offspring plus a third with a chance of 0.5. Half of the parent's
    // fat of 10 is given away, so the parent keeps 5 and the three offspring get 5 / 3 each, about
    // 1.67; the total is still 10.
    Individual *parent = add(fish, 50, 50);
    auto rule = load("Clone", valueRole("number of offspring", "2.5") + valueRole("offspring distance", "1") +
                                  valueRole("share traits", "Fish.Fat") + valueRole("share fractions", "0.5"));
    ScriptedDraws draws({0.4f}); // below the fraction: three offspring
    EXPECT_TRUE(runFor(*rule, parent));
    ASSERT_EQ(count(fish), 4);
    EXPECT_FLOAT_EQ(parent->getQuantTraitValue(fat), 5.0f);
    for (Individual *one : *pond->getSimulationSiteImp()->getIndividuals(fish)) {
        if (one != parent) {
            EXPECT_NEAR(one->getQuantTraitValue(fat), 5.0f / 3.0f, 1e-5);
        }
    }

    // Too little energy: nothing happens, not even the parent's death.
    auto blocked = load("Clone", valueRole("number of offspring", "1") + valueRole("minimum energy", "11") +
                                     valueRole("parent dies?", "true"));
    // The parent's energy is 10 and the minimum is 11. The run still answers true, because the
    // answer tells whether the focal individual lives on, not whether it reproduced.
    EXPECT_TRUE(runFor(*blocked, parent));
    EXPECT_TRUE(parent->isAlive());
    EXPECT_EQ(count(fish), 4);

    // No offspring, yet the parent dies.
    auto last = load("Clone", valueRole("parent dies?", "true"));
    EXPECT_FALSE(runFor(*last, parent));
    EXPECT_FALSE(parent->isAlive());
}

TEST_F(LifeRules, EatsOnlyTheFirstListedFoodWithinReach)
{
    Individual *eater = add(fish, 50, 50);
    // The three flies are 5, 1 and 1 away from the eater and are listed in the order of creation.
    // The maximum distance of 2 rules out the first.
    add(fly, 55, 50);
    add(fly, 51, 50);
    add(fly, 50, 51);
    const jovString food = "<Role><RoleName>food</RoleName><ModelFunction><Type>find all individuals</Type>" +
                           valueRole("species", "Fly") + "</ModelFunction></Role>";
    auto rule = load("Eat Food", food + valueRole("maximum number to eat", "2") +
                                     valueRole("maximum food distance", "2") + valueRole("food energy value", "Fly=3"));
    EXPECT_TRUE(runFor(*rule, eater));
    // One fly is eaten although two are allowed and two are within reach. Its energy value of 3
    // raises the eater from 10 to 13.
    EXPECT_EQ(count(fly), 2);
    EXPECT_FLOAT_EQ(eater->getQuantTraitValue(energy), 13.0f);
    const std::list<Individual *> *left = pond->getSimulationSiteImp()->getIndividuals(fly);
    // The fly at (51, 50) is the one missing: the earlier of the two within reach was taken.
    EXPECT_EQ(left->front()->getPosition(), jovPosition(55, 50));
    EXPECT_EQ(left->back()->getPosition(), jovPosition(50, 51));
}

TEST_F(LifeRules, FatIsTheSumOfAWindowOfMeals)
{
    // Each meal stores 4 * 0.5 = 2 in the list, and a run without food stores 0. Fat is set to the
    // sum of the list and not added to, so its starting value of 10 disappears.
    Individual *eater = add(fish, 50, 50);
    auto rule = load("Eat Food and Store Fat",
                     "<Role><RoleName>food</RoleName><ModelFunction><Type>find closest individuals</Type>" +
                         valueRole("species", "Fly") + valueRole("maximum individuals", "1") +
                         "</ModelFunction></Role>" + valueRole("food energy value", "Fly=4") +
                         valueRole("conversion factor", "0.5") + valueRole("fat storage trait", "Fish.Fat") +
                         valueRole("recent intake trait", "Fish.Meals"));
    // A fly is used up by the meal, so a new one is placed at the eater's own position each time
    // food is wanted.
    auto meal = [&](bool withFood) {
        if (withFood)
            add(fly, 50, 50);
        runFor(*rule, eater);
    };
    meal(true);
    meal(false);
    meal(true);
    EXPECT_EQ(eater->getQuantListTraitValue(mealsTrait), (std::list<float>{2, 0, 2}));
    EXPECT_FLOAT_EQ(eater->getQuantTraitValue(fat), 4.0f);
    // The fourth meal pushes out the oldest entry: 2, 0, 2 becomes 0, 2, 2, and the sum remains 4.
    meal(true);
    EXPECT_EQ(eater->getQuantListTraitValue(mealsTrait), (std::list<float>{0, 2, 2}));
    EXPECT_FLOAT_EQ(eater->getQuantTraitValue(fat), 4.0f);
}

TEST_F(LifeRules, CostOfLivingTakesEnergyAndMayKill)
{
    // Energy goes from 10 to 6 to 2. The third run cannot take another 4 from the remaining 2, so
    // the fish dies and the run answers false.
    Individual *one = add(fish, 50, 50);
    auto rule = load("Cost of Living", valueRole("energy cost", "4") + valueRole("dies if no energy?", "true"));
    EXPECT_TRUE(runFor(*rule, one));
    EXPECT_FLOAT_EQ(one->getQuantTraitValue(energy), 6.0f);
    EXPECT_TRUE(runFor(*rule, one));
    EXPECT_FALSE(runFor(*rule, one));
    EXPECT_FALSE(one->isAlive());

    // A fly has no Energy trait. The same rule then has nothing to take from, answers true and
    // leaves it alive even though dying is switched on.
    Individual *buzz = add(fly, 10, 10);
    EXPECT_TRUE(runFor(*rule, buzz));
    EXPECT_TRUE(buzz->isAlive());
}

} // namespace life_rule_test
