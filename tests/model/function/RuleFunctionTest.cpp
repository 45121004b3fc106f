// Behaviour-rule and environment-rule functions read from their elements:
// the sub-rule chain in plain and case mode, conditions, the kind factories,
// the death and trait rules, and the patch-making environment rules on grid
// and object layers.

#include "FunctionWorld.h"

#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/function/EnvironmentRuleMF.h"
#include "model/function/FunctionSupport.h"
#include "model/organism/IndividualImp.h"
#include "model/site/EnvironmentLayer.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <set>

namespace rule_function_test {

using namespace functiontest;
using ZylModel::BehaviorRuleMF;
using ZylModel::EnvironmentRuleMF;
using ZylModel::Individual;

namespace {

// Builds one rule element. An empty type leaves the Type element out altogether, which is how a
// plain rule holding sub-rules is written; the body takes roles and nested rule() texts, and their
// order is the order of the sub-rules.
jovString rule(const jovString &type, const jovString &body = jovString())
{
    const jovString typeElement = type.IsEmpty() ? jovString() : "<Type>" + type + "</Type>";
    return "<BehaviorRuleMF>" + typeElement + body + "</BehaviorRuleMF>";
}

// Without a condition argument the role is left out, so the rule runs unconditionally. The
// condition text is a literal such as "false"; a computed one has to be written out as a nested
// function.
jovString setSize(const jovString &value, const jovString &condition = jovString())
{
    return rule("Set Quantitative Trait To", valueRole("value", value) + valueRole("trait", "Fish.Size") +
                                                  (condition.IsEmpty() ? jovString() : valueRole("condition", condition)));
}

// Fish (Size 1, Color Red/Blue) on "Pond", 100 x 100.
struct BehaviourRules : testing::Test
{
    // Each new fish starts with Size 1, which the tests use as the sign that no rule has written
    // to it, and with Color Red.
    BehaviourRules()
    {
        fish = model.addSpecies("Fish");
        size = model.addQuantTrait(fish, "Size", 1.0f);
        color = model.addDiscreteTrait(fish, "Color", {"Red", "Blue"});
        pond = model.addSite("Pond", 100, 100, 10);
    }
    Individual *add(float x, float y)
    {
        jovTools::jovPosition at(x, y);
        return pond->getSimulationSiteImp()->createIndividual(fish, at, false);
    }
    // Gives null when the root kind is unknown, so a test that expects this can compare the result
    // directly. References are finished before the focal values are connected, and without that
    // last step a role that reads the focal individual's trait would have no individual to read
    // from.
    std::unique_ptr<BehaviorRuleMF> load(const jovString &xml)
    {
        auto element = parse(xml);
        std::unique_ptr<BehaviorRuleMF> root(BehaviorRuleMF::loadBehaviorRule(element.get(), &model));
        ZylModel::ModelFunction::finishLoading(&model);
        if (root)
            root->connectFocalValues();
        return root;
    }
    // What the site step does for each individual.
    bool runFor(BehaviorRuleMF &root, Individual *individual)
    {
        return runRuleFunctionFor(root, pond, individual);
    }
    float sizeOf(Individual *individual) { return individual->getQuantTraitValue(size); }

    FunctionModel model;
    AlertRecorder alerts;
    ZylModel::SpeciesImp *fish;
    ZylModel::Trait *size;
    ZylModel::Trait *color;
    ZylModel::ModelSiteImp *pond;
};

} // namespace

// The first sub-rule raises Size to 7, which the second then meets as its threshold: it kills the
// fish and answers false. The third is loaded but never reached, so the colour stays Red, and the
// false becomes the root's own answer.
TEST_F(BehaviourRules, PlainModeRunsSubrulesUntilOneAnswersFalse)
{
    Individual *one = add(10, 10);
    auto root = load(rule("", setSize("7") +
                                  rule("Trait Threshold Death", valueRole("trait", "Fish.Size") +
                                                                    valueRole("threshold", "7")) +
                                  rule("Set Discrete Trait To", valueRole("value", "Blue") +
                                                                    valueRole("trait", "Fish.Color"))));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), jovString("Behavior Rule"));
    ASSERT_EQ(root->getSubrules().size(), 3u);
    EXPECT_FALSE(runFor(*root, one));
    EXPECT_FALSE(one->isAlive());
    EXPECT_FLOAT_EQ(sizeOf(one), 7.0f);
    EXPECT_EQ(one->getDiscreteTraitValue(color), jovString("Red"));
}

// The sub-rule for 2 is passed over, the one for 3 runs, and the one for 4 is left out although
// its condition holds too. In plain mode the size would end as 4.
TEST_F(BehaviourRules, CaseModeRunsOnlyTheFirstSubruleWhoseConditionHolds)
{
    Individual *one = add(10, 10);
    auto root = load(rule("", valueRole("execute subrules as case statement?", "true") + setSize("2", "false") +
                                  setSize("3", "true") + setSize("4", "true")));
    EXPECT_TRUE(runFor(*root, one));
    EXPECT_FLOAT_EQ(sizeOf(one), 3.0f);

    // With no condition holding, nothing runs and the answer is still true, so an unmatched case
    // list does not stop a chain it belongs to.
    auto none = load(rule("", valueRole("execute subrules as case statement?", "true") + setSize("5", "false")));
    EXPECT_TRUE(runFor(*none, one));
    EXPECT_FLOAT_EQ(sizeOf(one), 3.0f);
}

TEST_F(BehaviourRules, ConditionsAndMissingFocalIndividual)
{
    Individual *one = add(10, 10);
    // A condition on the root holds back all of its sub-rules. The answer is true, since a rule
    // that does not apply is not a failure.
    auto held = load(rule("", valueRole("condition", "false") + setSize("9")));
    EXPECT_TRUE(runFor(*held, one));
    EXPECT_FLOAT_EQ(sizeOf(one), 1.0f);

    auto empty = load(rule(""));
    EXPECT_TRUE(runFor(*empty, one));
    // The same empty rule that succeeds for a fish answers false without one, so the missing
    // individual alone decides the result.
    EXPECT_FALSE(runFor(*empty, nullptr));

    // A sub-rule's condition computed from the focal individual's own trait
    // (the root shares its focal values with its sub-rules and below).
    const jovString sizeIsOne = "<Role><RoleName>condition</RoleName><ModelFunction><Type>compare floats</Type>"
                                "<Role><RoleName>value 1</RoleName><ModelFunction><Type>indiv quant trait value"
                                "</Type>" +
                                valueRole("trait", "Fish.Size") + "</ModelFunction></Role>" +
                                valueRole("value 2", "1") + "</ModelFunction></Role>";
    // Both sub-rules ask whether Size is 1, and each condition is worked out when its turn comes.
    // The first sets 6, so the second finds 6 and does nothing. Were the conditions read once
    // before the chain, the size would end as 2.
    auto guarded = load(rule("", rule("Set Quantitative Trait To", valueRole("value", "6") +
                                                                       valueRole("trait", "Fish.Size") + sizeIsOne) +
                                     rule("Set Quantitative Trait To", valueRole("value", "2") +
                                                                           valueRole("trait", "Fish.Size") + sizeIsOne)));
    Individual *two = add(20, 20);
    EXPECT_TRUE(runFor(*guarded, two));
    EXPECT_FLOAT_EQ(sizeOf(two), 6.0f);
    // Running the same loaded rule for another fish shows that nothing is kept from the run
    // before: the condition must read this fish's Size of 1, not the 6 left on the last one.
    Individual *three = add(30, 30);
    EXPECT_TRUE(runFor(*guarded, three));
    EXPECT_FLOAT_EQ(sizeOf(three), 6.0f);
}

// Kinds are matched without regard to case, and the name reported is the rule's own spelling, not
// the one asked for. Spaces do count: a leading blank makes the name unknown, and the alert quotes
// it unchanged.
TEST_F(BehaviourRules, KindsByNameAndUnknownKindsSkipped)
{
    std::unique_ptr<BehaviorRuleMF> death(BehaviorRuleMF::makeBehaviorRule("PROBABILISTIC death", &model));
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->getName(), jovString("Probabilistic Death"));
    EXPECT_TRUE(death->isType("behavior rule"));
    EXPECT_TRUE(alerts.messages().empty());

    EXPECT_EQ(load(rule(" Probabilistic Death")), nullptr);
    ASSERT_EQ(alerts.messages().size(), 1u);
    EXPECT_EQ(alerts.messages()[0], jovString("Behavior Rule ' Probabilistic Death' is not a known rule."));
    alerts.messages().clear();
    // The name a plain rule reports is not accepted as a Type. Such a rule is written by leaving
    // the Type out.
    EXPECT_EQ(load(rule("Behavior Rule")), nullptr);
    EXPECT_EQ(alerts.messages().size(), 1u);

    // The unknown sub-rule is dropped and those after it move up, so setSize("3") is filed under
    // subrule2 and no gap is left in the numbering. The rest of the rule stays usable.
    auto root = load(rule("", setSize("2") + rule("Fly Away") + setSize("3")));
    ASSERT_EQ(root->getSubrules().size(), 2u);
    // The qualified call picks the base class's role lookup, so this compares the stored role with
    // the sub-rule list itself.
    EXPECT_EQ(root->jovFunction::getRoleValue("subrule2"), root->getSubrules()[1]);
    EXPECT_EQ(root->jovFunction::getRoleValue("subrule3"), nullptr);
}

TEST_F(BehaviourRules, DeathDrawsOncePerRun)
{
    // Each row pairs a probability and its meaning with one draw. Death comes when the draw is at
    // most the probability of dying. For survival 0.3 that is 1 - 0.3 = 0.7, so a draw of 0.7
    // kills and 0.71 does not.
    struct Case
    {
        const char *probability;
        const char *forSurvival;
        float draw;
        bool dies;
    } cases[] = {
        {"1", "false", 0.999f, true},      {"0", "false", 0.0f, true}, // a draw of 0 is at most 0
        {"0.3", "true", 0.7f, true},       {"0.3", "true", 0.71f, false},
        {"0.3", "false", 0.31f, false},
    };
    for (const Case &c : cases) {
        // A new fish for each row, since an earlier row may have killed the last one.
        Individual *one = add(30, 30);
        auto root = load(rule("Probabilistic Death", valueRole("probability of death", c.probability) +
                                                         valueRole("use probability for survival?", c.forSurvival)));
        // Scripted only once the fish and the rule exist, so the single value measures what the
        // run itself draws.
        ScriptedDraws draws({c.draw});
        EXPECT_EQ(runFor(*root, one), !c.dies) << c.probability << " " << c.draw;
        EXPECT_EQ(one->isAlive(), !c.dies);
        EXPECT_EQ(ScriptedDraws::left(), 0u);
    }
}

// The list of neighbours holds both fish, the focal one included, and a frog, which has no
// Fish.Size to set. With probability 0.5, fish a draws 0.6 and is left alone, then fish b draws
// 0.4 and gets 8.
TEST_F(BehaviourRules, NeighboursOfTheTraitsSpeciesAreSetWithTheProbability)
{
    ZylModel::SpeciesImp *frog = model.addSpecies("Frog");
    // The pond was made before this species was, so the running site has to be told of it before a
    // frog can be placed there.
    pond->getSimulationSiteImp()->addSpecies(frog);
    Individual *a = add(10, 10);
    Individual *b = add(20, 20);
    jovTools::jovPosition at(30, 30);
    pond->getSimulationSiteImp()->createIndividual(frog, at, false);
    auto root = load(rule("Set Neighbor Trait",
                          valueRole("trait", "Fish.Size") + valueRole("quantitative value", "8") +
                              valueRole("probability", "0.5") +
                              "<Role><RoleName>neighbors</RoleName><ModelFunction><Type>find all individuals</Type>" +
                              valueRole("species", "Frog,Fish") + "</ModelFunction></Role>"));
    ScriptedDraws draws({0.6f, 0.4f});
    EXPECT_TRUE(runFor(*root, a));
    EXPECT_EQ(ScriptedDraws::left(), 0u); // the frog took no draw
    EXPECT_FLOAT_EQ(sizeOf(a), 1.0f);
    EXPECT_FLOAT_EQ(sizeOf(b), 8.0f);
}

// ---- environment rules ----

namespace {

struct EnvironmentRules : testing::Test
{
    // Soil is a grid of 10 x 10 cells, all filled with code 0 (Sand), so any cell with code 1
    // (Grass) was written by a rule. The two object layers are left empty, so object counts in the
    // tests start from 0.
    EnvironmentRules()
    {
        soil = model.addDiscreteEnvironment("Soil", ZylModel::GridLayer, 1.0f, {"Sand", "Grass"});
        food = model.addQuantEnvironment("Food", ZylModel::ObjectLayer, 1.0f);
        rocks = model.addDiscreteEnvironment("Rocks", ZylModel::ObjectLayer, 1.0f, {"Rock"});
        field = model.addSite("Field", 10, 10, 1);
        field->getSimulationSiteImp()->populateEnvGrid(soil, 0, true);
    }
    // Gives null for an unknown Type. No focal values are connected here, because these rules run
    // on a site and an environment and not on an individual.
    std::unique_ptr<EnvironmentRuleMF> load(const jovString &body)
    {
        auto element = parse("<SimulationRuleMF>" + body + "</SimulationRuleMF>");
        std::unique_ptr<EnvironmentRuleMF> made(EnvironmentRuleMF::loadEnvironmentRule(element.get(), &model));
        ZylModel::ModelFunction::finishLoading(&model);
        return made;
    }
    // Collects the Soil cells holding a state code, the code being the state's place in the list
    // given to the model. Pairs are column first, so they read as (x, y), and the set makes
    // comparisons independent of scan order.
    std::set<std::pair<int, int>> cellsOf(short code)
    {
        auto *layer =
            dynamic_cast<ZylModel::DiscreteGridEnvLayer *>(field->getSimulationSiteImp()->getGridEnvLayer(soil));
        std::set<std::pair<int, int>> cells;
        for (int row = 0; row < layer->getGridRowCount(); ++row)
            for (int col = 0; col < layer->getGridColCount(); ++col)
                if (layer->getValueAtRowCol(row, col) == code)
                    cells.emplace(col, row);
        return cells;
    }
    // The vector is a copy, so it does not follow later changes to the layer; fetch it again after
    // a rule has run.
    std::vector<ZylModel::SpatialObject *> objectsOf(ZylModel::Environment *environment)
    {
        return field->getSimulationSiteImp()->getObjEnvLayer(environment)->getSpatialObjects();
    }

    FunctionModel model;
    AlertRecorder alerts;
    ZylModel::DiscreteEnvironmentImp *soil;
    ZylModel::QuantEnvironmentImp *food;
    ZylModel::DiscreteEnvironmentImp *rocks;
    ZylModel::ModelSiteImp *field;
};

} // namespace

// An area of pi gives radius 1 around (5, 5), the middle of the 10 x 10 field. Counted from that
// cell, its four direct neighbours are at distance 1 and belong to the patch, while the diagonal
// ones, at about 1.41, do not. That leaves a plus of five cells.
TEST_F(EnvironmentRules, RoundPatchOfUnitRadiusAtTheCentre)
{
    auto patch = load("<Type>create round patch</Type>" + valueRole("discrete patch value", "Grass") +
                      valueRole("patch area", "3.1415926538") + valueRole("center horizontally", "true") +
                      valueRole("center vertically", "true"));
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->getName(), jovString("Create Round Patch"));
    EXPECT_TRUE(patch->run(field, soil));
    EXPECT_EQ(cellsOf(1), (std::set<std::pair<int, int>>{{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}}));

    // A state the environment does not have: nothing written, false.
    auto wrong = load("<Type>Create Round Patch</Type>" + valueRole("discrete patch value", "Water") +
                      valueRole("patch area", "100"));
    EXPECT_FALSE(wrong->run(field, soil));
    // A patch of area 100 has a radius of about 5.64 and would cover far more than five cells, so
    // an unchanged count shows that nothing was written.
    EXPECT_EQ(cellsOf(1).size(), 5u);
    // A condition that does not hold: nothing written, true.
    auto held = load("<Type>Create Round Patch</Type>" + valueRole("discrete patch value", "Grass") +
                     valueRole("patch area", "100") + valueRole("condition", "false"));
    EXPECT_TRUE(held->run(field, soil));
    EXPECT_EQ(cellsOf(1).size(), 5u);
}

// Four patches on a ring of radius 3 around (5, 5) stand a quarter turn apart, starting on the x
// axis: (8, 5), (5, 8), (2, 5), (5, 2). The order matters, because it also fixes the ids.
TEST_F(EnvironmentRules, RingAndRectangleObjects)
{
    auto ring = load("<Type>Create Ring of Round Patches</Type>" + valueRole("quantitative patch value", "2.5") +
                     valueRole("patch area", "1") + valueRole("number of patches", "4") +
                     valueRole("ring radius", "3") + valueRole("ring x", "5") + valueRole("ring y", "5"));
    EXPECT_TRUE(ring->run(field, food));
    std::vector<ZylModel::SpatialObject *> objects = objectsOf(food);
    ASSERT_EQ(objects.size(), 4u);
    const jovTools::jovPosition expected[] = {{8, 5}, {5, 8}, {2, 5}, {5, 2}};
    for (int i = 0; i < 4; ++i) {
        // Ids are the numbers from 1 in order of creation, hence i + 1.
        auto *object = dynamic_cast<ZylModel::QuantSpatialObject *>(
            field->getSimulationSiteImp()->getEnvSpatialObject(food, jovString::stringFromInt(i + 1)));
        ASSERT_NE(object, nullptr) << i;
        EXPECT_FLOAT_EQ(object->getValue(), 2.5f);
        auto *circle = dynamic_cast<jovTools::jovMovingCircle *>(object->getShape());
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->center.x, expected[i].x, 1e-5);
        EXPECT_NEAR(circle->center.y, expected[i].y, 1e-5);
    }

    // Asking for 0 patches counts as done, not as a failure, and adds nothing to the four already
    // there.
    auto none = load("<Type>Create Ring of Round Patches</Type>" + valueRole("number of patches", "0"));
    EXPECT_TRUE(none->run(field, food));
    EXPECT_EQ(objectsOf(food).size(), 4u);

    // The x limits are given the wrong way round, 8 before 2. The rule puts them in order, so the
    // shape still runs from 2 to 8.
    auto rect = load("<Type>Create Rectangle Patch</Type>" + valueRole("discrete patch value", "Rock") +
                     valueRole("min x", "8") + valueRole("max x", "2") + valueRole("min y", "1") +
                     valueRole("max y", "3"));
    EXPECT_TRUE(rect->run(field, rocks));
    ASSERT_EQ(objectsOf(rocks).size(), 1u);
    auto *rock = dynamic_cast<ZylModel::DiscreteSpatialObject *>(objectsOf(rocks)[0]);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getValue(), jovString("Rock"));
    auto *shape = dynamic_cast<jovTools::jovMovingRect *>(rock->getShape());
    ASSERT_NE(shape, nullptr);
    EXPECT_FLOAT_EQ(shape->minPoint.x, 2.0f);
    EXPECT_FLOAT_EQ(shape->maxPoint.x, 8.0f);
}

// A misspelt Type yields no rule and one alert. A rule made by name alone has no element to take
// an id from, so its id is empty.
TEST_F(EnvironmentRules, KindsByTypeAndWrittenBackAsRead)
{
    EXPECT_EQ(load("<Type>Create Round Patchs</Type>"), nullptr);
    ASSERT_EQ(alerts.messages().size(), 1u);
    EXPECT_EQ(alerts.messages()[0], jovString("Environment Rule 'Create Round Patchs' is not a known rule."));

    std::unique_ptr<EnvironmentRuleMF> bare(EnvironmentRuleMF::makeEnvironmentRule("create rectangle patch", &model));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getName(), jovString("Create Rectangle Patch"));
    EXPECT_TRUE(bare->getId().IsEmpty());

    auto patch = load("<Type>Create Rectangle Patch</Type><SiteName>Field</SiteName>" + valueRole("min x", "1"));
    std::unique_ptr<jovXMLElement> written(patch->makeXMLRepresentation());
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getFirstChild("Type")->getValue(false), jovString("Create Rectangle Patch"));
    EXPECT_EQ(written->getFirstChild("SiteName")->getValue(false), jovString("Field"));
    // Only the role that was read is written back. The limits left at their defaults do not turn
    // into roles, so saving a rule does not make its defaults explicit.
    EXPECT_EQ(written->getChildren(jovString("Role"), false, false).size(), 1u);
}

TEST(RuleFiles, NamesStayInsideTheExperimentOrLabFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath("lab/exp");
    // The assertion returns from the lambda only, which is why the lambda returns nothing. Each
    // file is closed when the lambda ends, so it is complete on disk before any lookup.
    auto write = [&](const QString &path) {
        QFile file(root.path() + "/" + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Centres><PatchCenter><X>2</X><Y>3</Y></PatchCenter></Centres>");
    };
    write("lab/exp/here.xml");
    write("lab/shared.xml");
    write("outside.xml");
    ZylModel::Model model;
    model.setExpDir(jovString(root.path() + "/lab/exp"));
    using ZylModel::functionsupport::findModelFile;
    EXPECT_EQ(findModelFile(&model, "here.xml"), jovString(root.path() + "/lab/exp/here.xml"));
    EXPECT_EQ(findModelFile(&model, "shared.xml"), jovString(root.path() + "/lab/shared.xml"));
    EXPECT_TRUE(findModelFile(&model, "../../outside.xml").IsEmpty());
    EXPECT_TRUE(findModelFile(&model, "../shared.xml").IsEmpty());
    EXPECT_TRUE(findModelFile(&model, jovString(root.path() + "/outside.xml")).IsEmpty());
    EXPECT_TRUE(findModelFile(&model, "missing.xml").IsEmpty());
}

// The level is 5 + 2 = 7 at high tide and 5 - 2 = 3 at low tide, and the four states follow the
// timestep in turn: step 0 is High1 at 7, step 1 is Low1 at 3, and so on.
TEST_F(EnvironmentRules, TidesRiseAndFallWithTheSiteTimestep)
{
    ZylModel::SimulationSiteImp *running = field->getSimulationSiteImp();
    ZylModel::TraitCreationInfo tide;
    tide.name = "Tide";
    tide.traitType = ZylModel::DiscreteTraitType;
    tide.initType = ZylModel::DefaultValueInit;
    // The order of the states is the order of the tides through the cycle, so it must agree with
    // the words compared in the loop.
    tide.states = {"High1", "Low1", "High2", "Low2"};
    tide.defaultState = "High1";
    ZylModel::Trait *tideTrait = field->addTrait(&tide, -1);
    // The field is already running, so declaring the trait on it is not enough: the running site
    // needs its own value before the rule can write one.
    running->addTraitValue(tideTrait);
    ZylModel::TraitCreationInfo height;
    height.name = "Height";
    height.traitType = ZylModel::QuantTraitType;
    height.initType = ZylModel::DefaultValueInit;
    ZylModel::Trait *heightTrait = field->addTrait(&height, -1);
    running->addTraitValue(heightTrait);
    auto tides = load("<Type>Tides</Type>" + valueRole("discrete tidal value", "Grass") +
                      valueRole("midline y value", "5") + valueRole("tidal displacement", "2") +
                      valueRole("tide site trait", "Field.Tide") + valueRole("tide height trait", "Field.Height"));
    const char *words[] = {"High1", "Low1", "High2", "Low2"};
    for (unsigned t = 0; t < 4; ++t) {
        running->setTimestep(t);
        EXPECT_TRUE(tides->run(field, soil));
        EXPECT_EQ(running->getDiscreteTraitValue(tideTrait), jovString(words[t])) << t;
        EXPECT_FLOAT_EQ(running->getQuantTraitValue(heightTrait), t % 2 == 0 ? 7.0f : 3.0f);
    }
    // Cells up to the high level hold the state; nothing above it.
    for (const auto &cell : cellsOf(1))
        EXPECT_LE(cell.second, 7);
    // Ten columns by seven rows. The last step run was a low tide, so the cells reached at high
    // tide keep the state when the level drops to 3.
    EXPECT_EQ(cellsOf(1).size(), 70u);
    EXPECT_FALSE(load("<Type>Tides</Type>" + valueRole("discrete tidal value", "Water"))->run(field, soil));
}

// The ring of radius 2 puts patches 1 to 4 at (7, 5), (5, 7), (3, 5) and (5, 3). No value is
// given, so they start at 0.
TEST_F(EnvironmentRules, ObjectValuesNearestCentreOrAllAndClearing)
{
    auto ring = load("<Type>Create Ring of Round Patches</Type>" + valueRole("patch area", "1") +
                     valueRole("number of patches", "4") + valueRole("ring radius", "2") + valueRole("ring x", "5") +
                     valueRole("ring y", "5"));
    ring->run(field, food);
    // The point (5, 8) is 1 away from the centre of patch 2 and about 3.6 from that of patch 1.
    // With area 1 a patch has a radius of about 0.56, so the point lies inside none of them:
    // nearness of the centre decides, not being covered.
    auto nearest = load("<Type>Set Object Value</Type>" + valueRole("quantitative value", "9") +
                        valueRole("object select mode", "Nearest Center") + valueRole("object x", "5") +
                        valueRole("object y", "8"));
    EXPECT_TRUE(nearest->run(field, food));
    // Works only for ids that exist in the Food layer, since the object found is used directly.
    auto valueOf = [&](const char *id) {
        return dynamic_cast<ZylModel::QuantSpatialObject *>(
                   field->getSimulationSiteImp()->getEnvSpatialObject(food, id))
            ->getValue();
    };
    EXPECT_FLOAT_EQ(valueOf("2"), 9.0f); // the patch at (5, 7)
    EXPECT_FLOAT_EQ(valueOf("1"), 0.0f);
    auto all = load("<Type>Set Object Value</Type>" + valueRole("quantitative value", "4") +
                    valueRole("object select mode", "all"));
    EXPECT_TRUE(all->run(field, food));
    for (const char *id : {"1", "2", "3", "4"})
        EXPECT_FLOAT_EQ(valueOf(id), 4.0f);

    auto clear = load("<Type>Clear Objects</Type>");
    EXPECT_TRUE(clear->run(field, food));
    EXPECT_TRUE(objectsOf(food).empty());
    // Clearing an empty layer still succeeds, whereas setting values needs at least one object to
    // act on.
    EXPECT_TRUE(clear->run(field, food));
    EXPECT_FALSE(all->run(field, food)); // no objects left
    EXPECT_TRUE(load("<Type>Set Initial from Current</Type>")->run(field, food));
}

namespace {

// "Plot", 100 x 50, with the object environments "Quadrats" and "Walls".
struct Placement : testing::Test
{
    Placement()
    {
        quadrats = model.addDiscreteEnvironment("Quadrats", ZylModel::ObjectLayer, 10.0f, {"Sample"});
        plot = model.addSite("Plot", 100, 50, 10);
    }
    // Adds the state Sample to every rule loaded here, so the bodies leave it out. Rules without
    // such a role, like the clearing one, still load with it.
    std::unique_ptr<EnvironmentRuleMF> load(const jovString &body)
    {
        auto element = parse("<SimulationRuleMF>" + body + valueRole("discrete patch value", "Sample") +
                             "</SimulationRuleMF>");
        std::unique_ptr<EnvironmentRuleMF> made(EnvironmentRuleMF::loadEnvironmentRule(element.get(), &model));
        ZylModel::ModelFunction::finishLoading(&model);
        return made;
    }
    // Takes only the rectangles and passes over circles, which one test relies on. The pointers
    // lead to shapes held by the layer, so ask again after clearing.
    std::vector<jovTools::jovMovingRect *> rectangles()
    {
        std::vector<jovTools::jovMovingRect *> out;
        for (ZylModel::SpatialObject *object : plot->getSimulationSiteImp()->getObjEnvLayer(quadrats)->getSpatialObjects())
            if (auto *rect = dynamic_cast<jovTools::jovMovingRect *>(object->getShape()))
                out.push_back(rect);
        return out;
    }

    FunctionModel model;
    AlertRecorder alerts;
    ZylModel::DiscreteEnvironmentImp *quadrats;
    ZylModel::ModelSiteImp *plot;
};

} // namespace

// The plot covers 100 x 50 = 5000, of which 0.08 is 400. Shared among 4 rectangles that makes 100
// each, a square of side 10. The positions are random and not scripted, so only sizes and overlaps
// are checked.
TEST_F(Placement, QuadratsFromTheFractionToSampleNeverOverlap)
{
    auto rule = load("<Type>Create Random Non-overlapping Rectangles</Type>" +
                     valueRole("fraction of area to sample", "0.08") + valueRole("number of rectangles", "4") +
                     valueRole("placement attempts", "200"));
    EXPECT_TRUE(rule->run(plot, quadrats));
    std::vector<jovTools::jovMovingRect *> placed = rectangles();
    ASSERT_EQ(placed.size(), 4u);
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_NEAR(placed[i]->width(), 10.0f, 1e-4);
        EXPECT_NEAR(placed[i]->height(), 10.0f, 1e-4);
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i]->overlaps(*placed[j]));
    }
    // A circle in the layer ends every rectangle's placement.
    auto circles = load("<Type>Create Clear Objects</Type>");
    EXPECT_EQ(circles, nullptr);
    // The earlier squares have to go first, or the last check would find them instead of showing
    // that no new ones were placed.
    load("<Type>Clear Objects</Type>")->run(plot, quadrats);
    load("<Type>Create Random Non-overlapping Circles</Type>")->run(plot, quadrats);
    // Finding no room is not an error: the rule gives up on its rectangles and still answers true.
    EXPECT_TRUE(rule->run(plot, quadrats));
    EXPECT_TRUE(rectangles().empty());
}

TEST_F(Placement, TransectsEvenlySpacedOrFromTheFraction)
{
    auto vertical = load("<Type>Transects</Type>" + valueRole("horizontal?", "false") +
                         valueRole("number of transects", "4") + valueRole("height or width", "1"));
    EXPECT_TRUE(vertical->run(plot, quadrats));
    std::vector<float> middles;
    for (jovTools::jovMovingRect *strip : rectangles()) {
        middles.push_back((strip->minPoint.x + strip->maxPoint.x) / 2.0f);
        EXPECT_FLOAT_EQ(strip->width(), 1.0f);
        EXPECT_FLOAT_EQ(strip->height(), 50.0f);
    }
    // Sorted so that the check does not depend on the order in which the layer returns its
    // objects. The middles can be compared exactly because halves have exact float values.
    std::sort(middles.begin(), middles.end());
    EXPECT_EQ(middles, (std::vector<float>{12.5f, 37.5f, 62.5f, 87.5f}));

    load("<Type>Clear Objects</Type>")->run(plot, quadrats);
    // Strips are horizontal unless told otherwise. A tenth of the height of 50 is 5, and shared
    // among four strips that gives 1.25 each.
    auto horizontal = load("<Type>Transects</Type>" + valueRole("fraction of area to sample", "0.1") +
                           valueRole("number of transects", "4"));
    EXPECT_TRUE(horizontal->run(plot, quadrats));
    ASSERT_EQ(rectangles().size(), 4u);
    EXPECT_FLOAT_EQ(rectangles()[0]->height(), 1.25f);

    // With neither a thickness nor a fraction there is no strip to build, and the answer is false.
    // The next call pairs a huge count with a thickness of 0 and must be refused as well, not
    // looped over.
    EXPECT_FALSE(load("<Type>Transects</Type>")->run(plot, quadrats));
    EXPECT_FALSE(load("<Type>Transects</Type>" + valueRole("number of transects", "1e30") +
                      valueRole("height or width", "0"))
                     ->run(plot, quadrats));
}

// Uses a Model of its own instead of a fixture, so the engine and the rule functions have to be
// registered before the model is built and the rule is loaded.
TEST(RuleFiles, PatchCentresFromAFileOfTheExperiment)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath("lab/exp");
    QFile file(root.path() + "/lab/exp/centres.xml");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Centres><PatchCenter><X>2</X><Y>3</Y></PatchCenter><PatchCenter><X>5</X></PatchCenter>"
               "<PatchCenter><X>6</X><Y>6</Y></PatchCenter><PatchCenter><X>8</X><Y>2</Y></PatchCenter></Centres>");
    // The QFile lives until the end of the test, so it is closed by hand here; otherwise the rule
    // could read a file whose text is still in the buffer.
    file.close();
    ZylModel::registerEngine();
    ZylModel::registerModelFunctions();
    ZylModel::Model model;
    model.setExpDir(jovString(root.path() + "/lab/exp"));
    ZylModel::ModelSite *site = model.addSite("Field", false, jovTools::jovRect(0, 10, 0, 10), -1, true, 1.0f, true);
    ZylModel::Environment *food =
        model.addEnvironment("Food", ZylModel::QuantitativeVariable, ZylModel::ObjectLayer, 1.0f, -1);
    ASSERT_NE(site, nullptr);
    ASSERT_NE(food, nullptr);
    // Called once the site and the environment are both in the model, and before the rule runs,
    // since the patches go into the running site.
    model.createSimulationData(true);
    auto element = parse("<SimulationRuleMF><Type>Create Multiple Round Patches</Type>" +
                         valueRole("quantitative patch value", "3") + valueRole("patch area", "1") +
                         valueRole("file name for patch positions", "centres.xml") + "</SimulationRuleMF>");
    std::unique_ptr<EnvironmentRuleMF> rule(EnvironmentRuleMF::loadEnvironmentRule(element.get(), &model));
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->run(site, food));
    auto *running = static_cast<ZylModel::ModelSiteImp *>(site)->getSimulationSiteImp();
    ASSERT_NE(running, nullptr);
    // The centre without a "Y" is passed over.
    EXPECT_EQ(running->getEnvSpatialObjects(food).size(), 3u);
    // The ids run on without a gap: the skipped centre uses up no number, so the fourth centre in
    // the file gets id 3.
    for (const char *id : {"1", "2", "3"})
        EXPECT_NE(running->getEnvSpatialObject(food, id), nullptr) << id;

    // A name leading out of the folders finds no file: no patches, still true.
    auto outside = parse("<SimulationRuleMF><Type>Create Multiple Round Patches</Type>" +
                         valueRole("file name for patch positions", "../../lab/exp/centres.xml") +
                         "</SimulationRuleMF>");
    std::unique_ptr<EnvironmentRuleMF> escaping(EnvironmentRuleMF::loadEnvironmentRule(outside.get(), &model));
    EXPECT_TRUE(escaping->run(site, food));
    EXPECT_EQ(running->getEnvSpatialObjects(food).size(), 3u);
}

} // namespace rule_function_test
