// Foraging rule functions: running means at the end of a trip, and choosing
// an object by distance or the nearest hiding place.

#include "FunctionWorld.h"

#include "model/core/Individual.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/organism/IndividualImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>

namespace foraging_rule_test {

using namespace functiontest;
using ZylModel::BehaviorRuleMF;
using ZylModel::Individual;
using jovTools::jovPosition;

namespace {

struct Foraging : testing::Test
{
    // Builds one bee in the corner (0, 0) of an empty meadow; distances in the tests on hiding
    // places and zones follow from that position. Tests add the flowers they need.
    Foraging()
    {
        bee = model.addSpecies("Bee");
        // All six start at 0, which the averaging test relies on: its first trip is counted from
        // no trips at all.
        for (const char *name : {"Harvest", "Walked", "Trips", "Net", "Mean", "Spread"})
            traits[name] = model.addQuantTrait(bee, name, 0.0f);
        ZylModel::TraitCreationInfo visited;
        visited.name = "Visited";
        visited.traitType = ZylModel::QuantListTraitType;
        visited.initType = ZylModel::DefaultValueInit;
        visited.listSize = 5;
        bee->addTrait(&visited, -1);
        ZylModel::TraitCreationInfo hide;
        hide.name = "Hide";
        hide.traitType = ZylModel::PositionTraitType;
        hide.initType = ZylModel::DefaultValueInit;
        bee->addTrait(&hide, -1);
        model.addDiscreteTrait(bee, "Status", {"Out", "Home"});
        flowers = model.addDiscreteEnvironment("Flowers", ZylModel::ObjectLayer, 10.0f, {"Open", "Picked"});
        meadow = model.addSite("Meadow", 100, 100, 10);
        jovPosition at(0, 0);
        individual = meadow->getSimulationSiteImp()->createIndividual(bee, at, false);
        // The same bee seen through another of its base classes. Tests set trait values through
        // this pointer and read them through individual.
        values = dynamic_cast<ZylModel::TraitValueOwnerImp *>(individual);
    }
    // The coordinates are the centre of the circle. The id is text, while the visited list holds
    // floats, so id "1" is matched by the entry 1.
    void flower(const char *id, float x, float y, float radius)
    {
        meadow->getSimulationSiteImp()->getObjEnvLayer(flowers)->addSpatialObject(new ZylModel::DiscreteSpatialObject(
            "Open", new jovTools::jovMovingCircle(jovPosition(x, y), radius, 1, false, jovTools::jovRect(0, 100, 0, 100)),
            id));
    }
    // Loads a new rule for every call, so whatever lasts from one run to the next lies in the
    // bee's traits and the flowers. The order is fixed: load, finish loading, connect the focal
    // values, set them, then evaluate.
    void run(const jovString &type, const jovString &roles)
    {
        auto element = parse("<BehaviorRuleMF><BehaviorRuleMF><Type>" + type + "</Type>" + roles +
                             "</BehaviorRuleMF></BehaviorRuleMF>");
        std::unique_ptr<BehaviorRuleMF> root(BehaviorRuleMF::loadBehaviorRule(element.get(), &model));
        ZylModel::ModelFunction::finishLoading(&model);
        root->connectFocalValues();
        // The role takes the address of a pointer. The address of the ModelSiteImp pointer would
        // not be that of a ModelSite pointer, so a local of the base type is made first.
        ZylModel::ModelSite *site = meadow;
        root->getRoleValue("focal site")->setValue(&site, "site");
        root->getRoleValue("focal individual")->setValue(&individual, "individual");
        root->evaluate();
    }
    // Works for the six number traits of the constructor. An unknown name would make operator[]
    // add a null trait to the map and pass that on.
    float value(const char *name) { return individual->getQuantTraitValue(traits[name]); }

    FunctionModel model;
    AlertRecorder alerts;
    ZylModel::SpeciesImp *bee;
    std::map<jovString, ZylModel::Trait *> traits;
    ZylModel::DiscreteEnvironmentImp *flowers;
    ZylModel::ModelSiteImp *meadow;
    Individual *individual;
    ZylModel::TraitValueOwnerImp *values;
};

} // namespace

TEST_F(Foraging, NetHarvestIsAveragedOverTrips)
{
    values->setQuantTraitValue(traits["Harvest"], 8);
    values->setQuantTraitValue(traits["Walked"], 3);
    const jovString roles = valueRole("harvest trait", "Bee.Harvest") + valueRole("distance trait", "Bee.Walked") +
                            valueRole("trips trait", "Bee.Trips") + valueRole("average net harvest trait", "Bee.Net");
    run("Average Net Harvest Per Trip", roles);
    // Harvest 8 less distance 3 is 5, and as the first trip it is the whole average. The trait for
    // the harvest is then emptied.
    EXPECT_FLOAT_EQ(value("Net"), 5.0f);
    EXPECT_FLOAT_EQ(value("Trips"), 1.0f);
    EXPECT_FLOAT_EQ(value("Harvest"), 0.0f);
    values->setQuantTraitValue(traits["Harvest"], 4);
    run("Average Net Harvest Per Trip", roles + valueRole("clear traits?", "false"));
    // The second trip brings 4, so the average is (5 * 1 + 4) / 2 = 4.5. That also shows that the
    // first run cleared Walked: with 3 left in it the result would be 3.
    EXPECT_FLOAT_EQ(value("Net"), 4.5f);
    EXPECT_FLOAT_EQ(value("Harvest"), 4.0f);
}

TEST_F(Foraging, DistanceOfVisitedObjectsFromHome)
{
    flower("1", 4, 1, 1); // 3 from home (1, 1)
    flower("2", 1, 6, 1); // 5
    // There is no flower 7; an entry without an object is skipped and does not count towards the
    // average.
    std::list<float> visited{1, 2, 7};
    values->setQuantListTraitValue(bee->getTrait("Visited"), visited);
    const jovString roles = valueRole("average distance trait", "Bee.Mean") +
                            valueRole("standard deviation of distance trait", "Bee.Spread") +
                            valueRole("trips trait", "Bee.Trips") +
                            valueRole("recently visited objects trait", "Bee.Visited") +
                            valueRole("object environment", "Flowers");
    run("Average Distance Per Trip", roles);
    EXPECT_FLOAT_EQ(value("Mean"), 4.0f);
    // Distances 3 and 5 lie 1 from their mean of 4, so the spread is sqrt((1 + 1) / 2) = 1: the
    // sum is divided by the number of objects, not by one less.
    EXPECT_FLOAT_EQ(value("Spread"), 1.0f);

    // Equal distances: a spread of 0, never a NaN from rounding.
    flower("3", 1.1f, 1.3f, 1);
    // One flower visited three times. Its distance, about 0.316, has no exact float value, so a
    // variance taken as a difference of sums could fall just below 0, and its root would be NaN.
    std::list<float> same{3, 3, 3};
    values->setQuantListTraitValue(bee->getTrait("Visited"), same);
    run("Average Distance Per Trip", roles);
    EXPECT_FALSE(std::isnan(value("Spread")));
    EXPECT_NEAR(value("Spread"), 0.0f, 1e-3);
}

TEST_F(Foraging, HidingPlaceByCentreOrEdge)
{
    // Seen from the bee at (0, 0), the centres are 5 and 3 away, but the edges are 5 - 4 = 1 and 3
    // - 0.5 = 2.5. The nearest flower thus changes with the way of measuring.
    flower("1", 5, 0, 4);
    flower("2", 0, 3, 0.5f);
    const jovString roles = valueRole("hiding position trait", "Bee.Hide") + valueRole("status trait", "Bee.Status") +
                            valueRole("home status", "Home") + valueRole("other status", "Out") +
                            valueRole("home base x", "5") + valueRole("home base y", "1") +
                            valueRole("object environment", "Flowers");
    run("Choose Hiding Place", roles);
    EXPECT_EQ(individual->getPositionTraitValue(bee->getTrait("Hide")), jovPosition(0, 3));
    // The home base (5, 1) lies outside the small circle around (0, 3), so the status is Out.
    EXPECT_EQ(individual->getDiscreteTraitValue(bee->getTrait("Status")), jovString("Out"));
    run("Choose Hiding Place", roles + valueRole("use edge?", "true"));
    // Measuring to the edge changes which flower is chosen, but the position stored is still its
    // centre. The home base is 1 from that centre, well inside the radius of 4, and the status
    // becomes Home.
    EXPECT_EQ(individual->getPositionTraitValue(bee->getTrait("Hide")), jovPosition(5, 0));
    EXPECT_EQ(individual->getDiscreteTraitValue(bee->getTrait("Status")), jovString("Home"));
}

TEST_F(Foraging, ObjectsChosenByDistanceZones)
{
    flower("1", 13, 0, 1);   // never
    flower("2", 11.5f, 0, 1); // zone 2
    const jovString roles = valueRole("object environment", "Flowers") + valueRole("object value", "Picked") +
                            valueRole("zone 2 probability", "0.5");
    // Looks the flower up again on each call, so it gives the value after the latest run. The id
    // must belong to an existing flower, as the result is not checked.
    auto state = [&](const char *id) {
        auto *object = dynamic_cast<ZylModel::DiscreteSpatialObject *>(
            meadow->getSimulationSiteImp()->getEnvSpatialObject(flowers, id));
        return object->getValue();
    };
    {
        // First pick object 1 (too far), then object 2 with a draw above 0.5.
        ScriptedDraws draws({0.0f, 0.0f, 0.7f});
        run("Choose Object By Distance", roles);
        EXPECT_EQ(state("1"), jovString("Open"));
        EXPECT_EQ(state("2"), jovString("Open"));
    }
    {
        // A draw of 0.9 takes the second of the two flowers, and 0.3 is below the zone's
        // probability of 0.5, so it is picked. The rule then stops, which is why two numbers are
        // enough.
        ScriptedDraws draws({0.9f, 0.3f});
        run("Choose Object By Distance", roles);
        EXPECT_EQ(state("2"), jovString("Picked"));
        EXPECT_EQ(state("1"), jovString("Open"));
    }
}

} // namespace foraging_rule_test
