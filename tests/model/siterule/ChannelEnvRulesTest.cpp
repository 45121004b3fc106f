// Channels laid in walls: evenly spaced by permeability and width, or at given
// offsets; ids unique across walls; rebuilt at every step or, as listeners,
// when their parameters change; slanted walls and other species left alone.

#include "../population/RuleWorld.h"

#include "model/param/DoubleVectorParameter.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"
#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "jovTools/events/Listener.h"
#include "jovTools/spatial/jovMovingLine.h"
#include "jovTools/spatial/jovProjectile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace channel_env_rules_test {

namespace {

using namespace ruleworld;

// Gives the rules a way from the model to its sites, which a listening rule needs when a parameter
// changes outside a step. The caller gets its own copy of the list, not the model's.
class ChannelModel : public WorldModel
{
public:
    std::vector<ModelSite *> getAllModelSites() override { return std::vector<ModelSite *>(sites.begin(), sites.end()); }
};

// Counts the deletions announced.
class DeletionCounter : public jovTools::Listener
{
public:
    // Registers as soon as it is built and for all models, so the place where a test creates the
    // counter decides which announcements it hears.
    DeletionCounter() { registerAsListener("SpatialObjectDeleted", "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override
    {
        ids.push_back(std::string(event.getArgumentValueForKey("ObjectId").toCString()));
    }
    std::vector<std::string> ids;
};

// A 40 by 40 site with species Na and K and two object layers, one for the walls and one for the
// channels. The tests add walls, run a rule on the running site and compare the resulting channels
// as text.
struct ChannelRules : testing::Test
{
    ChannelRules()
        : site(new ModelSiteImp("A", true, jovTools::jovRect(0.0f, 40.0f, 0.0f, 40.0f), true, 10.0f, ReflectingEdge,
                                jovTools::RungaKutta, 1.0f)),
          walls("Walls", ObjectLayer, 1.0f), channels("Channels", ObjectLayer, 1.0f)
    {
        registerEngine();
        model.setModelName("Lab");
        model.sites.push_back(site.get());
        na = addSpecies("Na");
        k = addSpecies("K");
        std::list<SpeciesImp *> all{na, k};
        // The fixture owns the running site, but the model site keeps a pointer to it as well,
        // which is why the destructor has to clear that pointer.
        running.reset(site->makeSimulationSite(all, {}, ReflectingEdge));
        // Each wall is added in this state, so the environment has to know it before the first
        // call to wall().
        walls.addState("Membrane");
        running->createObjectEnvironmentLayer(&walls);
        running->createObjectEnvironmentLayer(&channels);
    }
    // The body runs before any member is destroyed. Since running goes before site, the model site
    // would otherwise be left for a while with a pointer to a deleted object.
    ~ChannelRules() override { site->setSimulationSite(nullptr); }
    SpeciesImp *addSpecies(const char *name)
    {
        // The fixture owns the species and the model receives only the bare pointer, which stays
        // valid when the vector grows because the objects themselves do not move.
        owned.emplace_back(new SpeciesImp(name));
        model.species.push_back(owned.back().get());
        return owned.back().get();
    }
    void wall(const char *id, float x1, float y1, float x2, float y2)
    {
        running->addEnvWall(&walls, id, "Membrane", jovPosition(x1, y1), jovPosition(x2, y2), 1.0f, true, false,
                            running->getLandscapeBounds());
    }
    // The rule belongs to the walls' environment and gets the channels' environment as a
    // parameter. An unknown kind gives null, so the parameter is set only after a check, and
    // callers should test the result.
    std::unique_ptr<EnvironmentRule> make(const char *kind)
    {
        std::unique_ptr<EnvironmentRule> rule(EnvironmentRule::makeEnvironmentRule(kind, kind, &model, &walls));
        if (rule)
            static_cast<EnvironmentParameter *>(rule->getParameter("Channel environment"))->setObject(&channels);
        return rule;
    }
    // Replaces the whole map, so a species left out loses its former number. The cast is
    // unchecked: the name must be that of a map from species to numbers.
    static void setMap(EnvironmentRule *rule, const char *name, std::map<Species *, float> map)
    {
        static_cast<SpeciesNumberMapParameter *>(rule->getParameter(name))->setMap(map);
    }
    // "id@x,y" for every channel, in id order.
    std::vector<std::string> channelList()
    {
        std::vector<std::string> out;
        for (SpatialObject *object : running->getObjEnvLayer(&channels)->getSpatialObjects()) {
            const jovPosition at = object->getShape()->getLocation();
            // Positions are written in tenths and cut to whole numbers, so 5, 15 becomes "50,150".
            // This avoids comparing floats but still shows a shift of a tenth.
            out.push_back(std::string(object->getId().toCString()) + "@" + std::to_string(int(at.x * 10)) + "," +
                          std::to_string(int(at.y * 10)));
        }
        return out;
    }
    // Lists the channels a wall holds, in the order they were attached. The id must name a wall on
    // the layer, because the result of the cast is used without a test.
    std::vector<std::string> attached(const char *id)
    {
        std::vector<std::string> out;
        auto *held = dynamic_cast<DiscreteSpatialObject *>(running->getObjEnvLayer(&walls)->getSpatialObject(id));
        for (DiscreteSpatialObject *channel : held->relatedObjects())
            out.push_back(std::string(channel->getId().toCString()));
        return out;
    }

    ChannelModel model;
    std::unique_ptr<ModelSiteImp> site;
    std::vector<std::unique_ptr<SpeciesImp>> owned;
    std::unique_ptr<SimulationSiteImp> running;
    DiscreteEnvironmentImp walls;
    DiscreteEnvironmentImp channels;
    SpeciesImp *na = nullptr;
    SpeciesImp *k = nullptr;
};

} // namespace

TEST_F(ChannelRules, ChannelsAreSpacedByPermeabilityWithIdsUniqueAcrossWalls)
{
    // w1 and w2 are both 20 long, one upright and one level, while w3 is slanted and should
    // receive nothing. Two straight walls are needed to see the numbering run on from one to the
    // next.
    wall("w1", 5.0f, 0.0f, 5.0f, 20.0f);
    wall("w2", 10.0f, 30.0f, 30.0f, 30.0f);
    wall("w3", 0.0f, 0.0f, 10.0f, 10.0f);
    // A channel some other rule attached to the slanted wall.
    auto *kept = new DiscreteSpatialObject("Na", new jovTools::jovProjectile(jovPosition(1.0f, 1.0f), 0.0f, false), "x");
    // The object goes into the channel layer and into the wall's list, as a laid channel does, so
    // the rule has the chance to remove it from either and must do neither.
    running->getObjEnvLayer(&channels)->addSpatialObject(kept);
    dynamic_cast<DiscreteSpatialObject *>(running->getObjEnvLayer(&walls)->getSpatialObject("w3"))
        ->relatedObjects()
        .push_back(kept);

    std::unique_ptr<EnvironmentRule> rule = make("Calculate Channel Positions");
    ASSERT_TRUE(rule);
    // 0.24 x 20 / 2 = 2.4 gives two channels as well.
    setMap(rule.get(), "Permeabilities", {{na, 0.25f}, {k, 0.24f}});
    setMap(rule.get(), "Channel widths", {{na, 2.0f}, {k, 2.0f}});
    rule->doRule(running.get(), 7u);
    // For Na 0.25 x 20 / 2 = 2.5 gives two channels, each in the middle of its half of the wall: 5
    // and 15 along w1, 15 and 25 along w2. The numbers in the ids continue on w2 instead of
    // starting at 0 again.
    const std::vector<std::string> expected{"K0@50,50",    "K1@50,150",   "K2@150,300", "K3@250,300",
                                            "Na0@50,50",   "Na1@50,150",  "Na2@150,300", "Na3@250,300",
                                            "x@10,10"};
    EXPECT_EQ(channelList(), expected);
    EXPECT_EQ(attached("w1"), (std::vector<std::string>{"K0", "K1", "Na0", "Na1"}));
    EXPECT_EQ(attached("w3"), (std::vector<std::string>{"x"}));

    // Every step lays them again without piling up; the old ones are
    // announced (the model holds the announcements until it hands them out).
    model.broadcastCollectedEvents();
    // Created only after the first announcements are handed out, so it hears just the deletions of
    // the second pass.
    DeletionCounter deletions;
    rule->doRule(running.get(), 8u);
    EXPECT_EQ(channelList(), expected);
    model.broadcastCollectedEvents();
    // The old channels go wall by wall, in the order in which each wall held them. The foreign "x"
    // is missing from the list because it is never deleted.
    EXPECT_EQ(deletions.ids, (std::vector<std::string>{"K0", "K1", "Na0", "Na1", "K2", "K3", "Na2", "Na3"}));

    // No width, or no permeability: none for that species.
    setMap(rule.get(), "Channel widths", {{na, 2.0f}});
    setMap(rule.get(), "Permeabilities", {{na, 0.0f}, {k, 0.24f}});
    rule->doRule(running.get(), 9u);
    EXPECT_EQ(channelList(), std::vector<std::string>{"x@10,10"});
}

TEST_F(ChannelRules, ListenersRebuildOnParameterChangesOnly)
{
    wall("w1", 5.0f, 0.0f, 5.0f, 20.0f);
    std::unique_ptr<EnvironmentRule> rule = make("Calculate Channel Positions");
    ASSERT_TRUE(rule);
    setBool(rule.get(), "Listener only?", true);
    setMap(rule.get(), "Channel widths", {{na, 2.0f}});
    // In listener mode a step lays nothing. The missing permeabilities would give no channels
    // either, so the doRule call further down, with channels present, is the stronger check.
    rule->doRule(running.get(), 0u);
    EXPECT_TRUE(channelList().empty());
    // Not while the model steps; once idle, the change rebuilds every site
    // of the model at once.
    model.setIsProcessingStep(true);
    setMap(rule.get(), "Permeabilities", {{na, 0.5f}});
    EXPECT_TRUE(channelList().empty());
    model.setIsProcessingStep(false);
    // The map already holds 0.5 from the change made during the step, so going through 0.25 first
    // makes the next call a real change of value.
    setMap(rule.get(), "Permeabilities", {{na, 0.25f}});
    setMap(rule.get(), "Permeabilities", {{na, 0.5f}});
    // 0.5 x 20 / 2 = 5 channels. The two laid for 0.25 must have been removed first, or there
    // would be seven.
    EXPECT_EQ(channelList().size(), 5u);
    rule->doRule(running.get(), 1u);
    EXPECT_EQ(channelList().size(), 5u);

    // A channel environment that is not a discrete object environment lays nothing.
    DiscreteEnvironmentImp grid("Grid", GridLayer, 1.0f);
    static_cast<EnvironmentParameter *>(rule->getParameter("Channel environment"))->setObject(&grid);
    // A rebuild with 0.1 would give 0.1 x 20 / 2 = 1 channel. The count staying at five shows that
    // nothing was laid and that the channels already there were not cleared.
    setMap(rule.get(), "Permeabilities", {{na, 0.1f}});
    EXPECT_EQ(channelList().size(), 5u);
}

TEST_F(ChannelRules, GivenOffsetsLayOneSpeciesAndLeaveTheOthers)
{
    // The end points are given from right to left on purpose: offsets count from the lower
    // coordinate, 2, and not from the point named first.
    wall("h", 10.0f, 3.0f, 2.0f, 3.0f);
    wall("v", 20.0f, 10.0f, 20.0f, 30.0f);
    std::unique_ptr<EnvironmentRule> calc = make("Calculate Channel Positions");
    setMap(calc.get(), "Permeabilities", {{k, 0.25f}});
    setMap(calc.get(), "Channel widths", {{k, 2.0f}});
    // K is laid first by the other rule, to have channels of another species in place: 0.25 x 8 /
    // 2 = 1 in the middle of the short wall, and two on the long one.
    calc->doRule(running.get());

    std::unique_ptr<EnvironmentRule> rule = make("Specify Channel Positions");
    ASSERT_TRUE(rule);
    static_cast<SpeciesParameter *>(rule->getParameter("Species"))->setObject(na);
    static_cast<DoubleVectorParameter *>(rule->getParameter("Channel positions"))->setNumbers({1.0, 4.0});
    rule->doRule(running.get(), 3u);
    // Offsets 1 and 4 give x 3 and 6 on the level wall and y 11 and 14 on the upright one. Na1 may
    // share its place with K0, since species do not keep clear of each other.
    EXPECT_EQ(channelList(), (std::vector<std::string>{"K0@60,30", "K1@200,150", "K2@200,250", "Na0@30,30",
                                                        "Na1@60,30", "Na2@200,110", "Na3@200,140"}));
    EXPECT_EQ(attached("h"), (std::vector<std::string>{"K0", "Na0", "Na1"}));

    // Any parameter change of the model lays this species' channels again.
    setBool(rule.get(), "Listener only?", true);
    static_cast<DoubleVectorParameter *>(rule->getParameter("Channel positions"))->setNumbers({2.0});
    // Offset 2 replaces both earlier ones, giving 2 + 2 = 4 and 10 + 2 = 12. The numbering starts
    // again at 0 because the old Na channels are gone before the new ones are named.
    EXPECT_EQ(channelList(), (std::vector<std::string>{"K0@60,30", "K1@200,150", "K2@200,250", "Na0@40,30",
                                                        "Na1@200,120"}));
    rule->doRule(running.get(), 4u);
    EXPECT_EQ(channelList().size(), 5u);

    // A channel deleted elsewhere is forgotten by its wall, not touched.
    running->getObjEnvLayer(&channels)->removeAllObjects();
    static_cast<DoubleVectorParameter *>(rule->getParameter("Channel positions"))->setNumbers({5.0});
    EXPECT_EQ(channelList(), (std::vector<std::string>{"Na0@70,30", "Na1@200,150"}));
    EXPECT_EQ(attached("h"), (std::vector<std::string>{"Na0"}));

    // Without a species nothing is laid or removed.
    static_cast<SpeciesParameter *>(rule->getParameter("Species"))->setObject(nullptr);
    // The two Na channels of the last change have to remain: without a species the rule cannot
    // know whose channels to clear.
    rule->doRule(running.get());
    EXPECT_EQ(channelList().size(), 2u);
}

TEST_F(ChannelRules, EveryWallRuleIsMadeLoadedAndWrittenBack)
{
    registerSiteRules();
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    const std::vector<std::pair<const char *, std::string>> kinds{
        {"Calculate Channel Positions", parameterXml("Listener only?", "true")},
        {"Specify Channel Positions", parameterXml("Timestep", "4")},
        {"Move Colliding Object", parameterXml("Radius buffer", "1.5") + parameterXml("Find channels?", "true")},
    };
    for (const auto &kind : kinds) {
        // Made directly instead of through make(), so no channel environment is set and the doRule
        // call below meets that case too.
        std::unique_ptr<EnvironmentRule> rule(EnvironmentRule::makeEnvironmentRule(kind.first, "n", &model, &walls));
        ASSERT_TRUE(rule) << kind.first;
        std::unique_ptr<jovXMLElement> element = parse("<E>" + kind.second + "</E>");
        EXPECT_TRUE(rule->loadParameters(element->getChildren(jovString("Parameter")), links, &errors)) << kind.first;
        rule->doRule(running.get(), 0u);
        std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
        EXPECT_EQ(written->getName(), jovString("EnvironmentRule"));
        EXPECT_EQ(written->getFirstChild("RuleName")->getValue(), jovString(kind.first));
        std::unique_ptr<EnvironmentRule> again(EnvironmentRule::makeEnvironmentRule(kind.first, "n", &model, &walls));
        EXPECT_TRUE(again->loadParameters(written->getChildren(jovString("Parameter")), links, &errors));
        std::unique_ptr<jovXMLElement> rewritten(again->makeXMLRepresentation());
        // Writing, reading and writing again must give the same child elements. This catches a
        // parameter that is written but not taken in again, or the reverse.
        EXPECT_EQ(childNames(rewritten.get()), childNames(written.get()));
        for (jovXMLElement *parameter : element->getChildren(jovString("Parameter"))) {
            const jovString name = parameter->getFirstChild("ParameterName")->getValue();
            jovTools::jovString first, second;
            // Values are compared as text, which lets one loop serve the bool, integer and float
            // parameters. Only parameters named in the source element are compared.
            rule->getParameter(name)->getValue(&first, "string", 6);
            again->getParameter(name)->getValue(&second, "string", 6);
            EXPECT_EQ(first, second) << kind.first;
        }
    }
    EXPECT_TRUE(errors.empty());
    AlertLog alerts;
    // Rule names are matched with their case, so the small letters make this an unknown kind,
    // answered with null and one alert.
    EXPECT_EQ(EnvironmentRule::makeEnvironmentRule("move colliding object", "n", &model, &walls), nullptr);
    EXPECT_EQ(alerts.lines().size(), 1u);
}

TEST_F(ChannelRules, AnEnvironmentOfTheModelFileMakesOneRuleOfEachKindPerSite)
{
    registerSiteRules();
    // This environment is never given a layer on the running site, unlike walls, so its rules can
    // be loaded and run without anything to act on.
    DiscreteEnvironmentImp membranes("Membranes", ObjectLayer, 1.0f);
    membranes.addState("Membrane");
    std::unique_ptr<jovXMLElement> element = parse(
        "<Environment><DefaultState>Membrane</DefaultState>"
        "<InitializationRule><RuleName>Calculate Channel Positions</RuleName><SiteName>A</SiteName>"
        "<SiteName>Nowhere</SiteName>" + parameterXml("Listener only?", "true") + "</InitializationRule>"
        "<SimulationRule><RuleName>Specify Channel Positions</RuleName><SiteName>A</SiteName></SimulationRule>"
        "<SimulationRule><RuleName>Move Colliding Object</RuleName><Nickname>Piston</Nickname><SiteName>A</SiteName>" +
        parameterXml("Radius buffer", "2") + "</SimulationRule></Environment>");
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    membranes.loadDiscreteEnvironment(element.get(), &model, links, &errors);
    // An unknown site costs one message and nothing more: the same element names site A as well,
    // and A still receives its rule.
    EXPECT_EQ(errors, std::vector<jovString>{"Site name not recognized: Nowhere"});
    ASSERT_TRUE(membranes.initRulesFor(site.get()) && membranes.simRulesFor(site.get()));
    ASSERT_EQ(membranes.initRulesFor(site.get())->size(), 1u);
    ASSERT_EQ(membranes.simRulesFor(site.get())->size(), 2u);
    // The rules keep the order of their elements, so the last simulation rule is the one with the
    // nickname.
    EnvironmentRule *piston = membranes.simRulesFor(site.get())->back();
    EXPECT_EQ(piston->getNickname(), jovString("Piston"));
    EXPECT_FLOAT_EQ(static_cast<FloatParameter *>(piston->getParameter("Radius buffer"))->getFloat(), 2.0f);
    // Without an object layer of their own environment on the site the rules
    // change nothing.
    for (EnvironmentRule *rule : *membranes.simRulesFor(site.get()))
        EXPECT_TRUE(rule->doRule(running.get(), 0u));
    membranes.initRulesFor(site.get())->front()->doRule(running.get());
    EXPECT_TRUE(channelList().empty());
}

} // namespace channel_env_rules_test
