// Movement rule functions: step length, targets, environment restrictions,
// distance and heading records, and bouncing at edges.

#include "FunctionWorld.h"

#include "model/core/Individual.h"
#include "model/function/BehaviorRuleMF.h"

#include <gtest/gtest.h>

#include <cmath>

namespace move_rule_test {

using namespace functiontest;
using ZylModel::BehaviorRuleMF;
using ZylModel::Individual;
using jovTools::jovPosition;

namespace {

// Fish with Heading and Walked on "Pond" 0..100 x 0..100; a grid "Ground"
// of cells 10 with Mud in the left half and Rock in the right half.
struct Moves : testing::Test
{
    // Order matters here: the first call fills every cell with state code 0 (Mud), the second
    // writes code 1 (Rock) over x from 50 to 100. Swapped, the fill would wipe out the Rock half.
    Moves()
    {
        fish = model.addSpecies("Fish");
        heading = model.addQuantTrait(fish, "Heading", 0.0f);
        walked = model.addQuantTrait(fish, "Walked", 0.0f);
        ground = model.addDiscreteEnvironment("Ground", ZylModel::GridLayer, 10.0f, {"Mud", "Rock"});
        pond = model.addSite("Pond", 100, 100, 10);
        ZylModel::SimulationSiteImp *site = pond->getSimulationSiteImp();
        site->populateEnvGrid(ground, 0, true);
        site->setEnvValueForRect(ground, jovTools::jovRect(50, 100, 0, 100), 1, true);
    }
    Individual *add(float x, float y)
    {
        jovPosition at(x, y);
        return pond->getSimulationSiteImp()->createIndividual(fish, at, false);
    }
    // Wraps the typed rule as the only sub-rule of an untyped root, and gives every kind the same
    // two record traits, so a test can read heading and distance after any run. The references are
    // settled by finishLoading() before connectFocalValues() ties the rule to its focal
    // individual.
    std::unique_ptr<BehaviorRuleMF> load(const jovString &type, const jovString &roles)
    {
        auto element = parse("<BehaviorRuleMF><BehaviorRuleMF><Type>" + type + "</Type>" + roles +
                             valueRole("heading trait", "Fish.Heading") + valueRole("distance trait", "Fish.Walked") +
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

    // Declared first, so it outlives the alert recorder, and the rules that load() returns are
    // locals of a test body and are gone before it is destroyed.
    FunctionModel model;
    AlertRecorder alerts;
    ZylModel::SpeciesImp *fish;
    ZylModel::Trait *heading;
    ZylModel::Trait *walked;
    ZylModel::DiscreteEnvironmentImp *ground;
    ZylModel::ModelSiteImp *pond;
};

} // namespace

// No speed is given, so the step has length 0, yet the direction is still drawn and recorded. The
// draw 0.25 ends as -pi/2, a quarter of a full turn counted from -pi, while the trait started at
// 0.
TEST_F(Moves, RandomStepOfLengthZeroStaysAndRecords)
{
    Individual *one = add(20, 20);
    auto rule = load("Random Movement", jovString());
    ScriptedDraws draws({0.25f});
    EXPECT_TRUE(runFor(*rule, one));
    EXPECT_EQ(ScriptedDraws::left(), 0u);
    EXPECT_EQ(one->getPosition(), jovPosition(20, 20));
    EXPECT_FLOAT_EQ(one->getQuantTraitValue(walked), 0.0f);
    EXPECT_NEAR(one->getQuantTraitValue(heading), -1.5707963269, 1e-6);
}

// The two fish stand 3 and 4 apart along the axes, so 5 apart in all. The focal fish must not
// count as its own nearest neighbour, or it would stay where it is.
TEST_F(Moves, TowardTheNearestFishAndNoDrawWithoutSpeed)
{
    Individual *one = add(20, 20);
    Individual *other = add(23, 24);
    const jovString target = "<Role><RoleName>target</RoleName><ModelFunction><Type>find closest individuals</Type>" +
                             valueRole("species", "Fish") + valueRole("maximum individuals", "1") +
                             "</ModelFunction></Role>";
    auto still = load("Target Movement", target);
    {
        // The one scripted value must still be there after the run. The block ends the script
        // before the moving rule is loaded.
        ScriptedDraws draws({0.5f});
        EXPECT_TRUE(runFor(*still, one));
        EXPECT_EQ(ScriptedDraws::left(), 1u);
    }
    auto rule = load("Target Movement", target + valueRole("speed", "10"));
    // Speed 10 is more than the distance of 5, so the step ends on the target instead of passing
    // it, and 5 is what gets recorded.
    EXPECT_TRUE(runFor(*rule, one));
    EXPECT_EQ(one->getPosition(), other->getPosition());
    EXPECT_FLOAT_EQ(one->getQuantTraitValue(walked), 5.0f);
    EXPECT_NEAR(one->getQuantTraitValue(heading), std::atan2(4.0, 3.0), 1e-5);
}

TEST_F(Moves, GridStatesHoldAnIndividualOnItsOwnGround)
{
    Individual *one = add(45, 50);
    // Toward (60, 50): onto Rock, refused for a fish that must stay on Mud;
    // no random step instead.
    auto rule = load("Target Position Movement",
                     valueRole("speed", "10") + valueRole("has target?", "true") + valueRole("target x", "60") +
                         valueRole("target y", "50") + valueRole("move random if no target?", "false") +
                         valueRole("environment", "Ground") + valueRole("environment states", "Mud"));
    // The target is 15 away and the speed is 10, so the step would end at (55, 50), past the Mud
    // border at x = 50. The whole step is dropped rather than cut short at the border, and the
    // rule still answers true.
    EXPECT_TRUE(runFor(*rule, one));
    EXPECT_EQ(one->getPosition(), jovPosition(45, 50));
    // Rock entered with probability 0 of refusal: allowed.
    auto restricted = load("Target Position Movement",
                           valueRole("speed", "10") + valueRole("has target?", "true") + valueRole("target x", "60") +
                               valueRole("target y", "50") + valueRole("move random if no target?", "false") +
                               valueRole("environment", "Ground") + valueRole("restricted states", "Rock") +
                               valueRole("restricted probabilities", "0"));
    // The fish is still at x = 45 after the refused step, so the same 10 units now take it to 55.
    ScriptedDraws draws({0.5f});
    EXPECT_TRUE(runFor(*restricted, one));
    EXPECT_EQ(one->getPosition(), jovPosition(55, 50));
}

// Heading 0 points along x and the draw of 0.5 leaves it unturned, so the path runs from 98 to 102
// and folds back to 98. The heading flips to pi. The distance recorded is 0, not 4, because it is
// taken between start and end and not along the path.
TEST_F(Moves, APathBouncesOffAReflectingEdge)
{
    Individual *one = add(98, 50);
    ZylModel::TraitValueOwnerImp *values = dynamic_cast<ZylModel::TraitValueOwnerImp *>(one);
    values->setQuantTraitValue(heading, 0.0f);
    auto rule = load("Path Movement", valueRole("speed", "4"));
    ScriptedDraws draws({0.5f});
    EXPECT_TRUE(runFor(*rule, one));
    EXPECT_NEAR(one->getPosition().x, 98.0f, 1e-4); // 102 mirrored at 100
    EXPECT_NEAR(one->getQuantTraitValue(heading), 3.1415926538, 1e-5);
    EXPECT_FLOAT_EQ(one->getQuantTraitValue(walked), 0.0f);
}

} // namespace move_rule_test
