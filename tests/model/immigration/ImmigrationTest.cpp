// Immigration: the number parts, the placers, the named and the
// mix-and-match rules read from their elements, run and written back.

#include "../population/RuleWorld.h"

#include "model/core/ModelTimer.h"
#include "model/immigration/ImmRuleParts.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/population/GetterQueries.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace immigration_test {

namespace {

using namespace ruleworld;

// Counts its runs.
class ArrivalRule : public ImmigrationRule
{
public:
    using ImmigrationRule::ImmigrationRule;
    // Records the timestep instead of placing anybody, so the list shows exactly which calls of
    // doRule got past the rule's timer.
    void doImmRule(ModelSite *, unsigned int timestep) override { runs.push_back(int(timestep)); }
    std::vector<int> runs;
};

// Adds the kind to the shared table of rule kinds, so that an element whose RuleName is "Test
// Arrival" loads as an ArrivalRule. It has to run before such an element is loaded; without it the
// name would be refused as unknown.
void registerArrivalKind()
{
    ImmigrationRule::kinds().add("Test Arrival", [](const jovString &kind, const jovString &nickname,
                                                    VisibleModel *model, SpeciesImp *species) -> ImmigrationRule * {
        return new ArrivalRule(kind, nickname, model, species);
    });
}

// Keeps what a load leaves behind beside the rule itself. Both vectors outlive the call and are
// not cleared between calls, so a test reads them after loading and can hand them on to a second
// load.
struct Loading
{
    // The parsed element is freed when this returns, so the rule handed back must not depend on
    // it. The caller owns the rule, and gets null when the loader refuses the element.
    std::unique_ptr<ImmigrationRule> load(const std::string &xml, SpeciesImp *species, VisibleModel *model)
    {
        std::unique_ptr<jovXMLElement> element = parse(xml);
        EXPECT_TRUE(element) << xml;
        return std::unique_ptr<ImmigrationRule>(
            ImmigrationRule::loadImmigrationRule(element.get(), species, model, links, &errors));
    }
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// Runs one table through all the number parts it names. Each row builds its own site, sets the
// part's parameters by name, scripts the random draws and then checks two things: the number
// returned and how many draws it cost. The second matters because a part that draws once more or
// once less shifts every later draw of a run.
TEST(ImmigrantNumbers, EachPartCountsAsItsSiteAndSettingsSay)
{
    // One row: the part, its settings by parameter name, how many fish and others stand on the
    // site, the scripted draws, and the answer with its cost in draws. Fish are the immigrating
    // species; others matter just to the part that looks at another species.
    struct Case
    {
        const char *part;
        std::vector<std::pair<const char *, float>> settings;
        int fish;
        int others;
        std::vector<float> draws;
        int expected;
        int drawsTaken;
    };
    // The sums behind the rows, on area 100: 2.25 gives 3 when the draw is below 0.25, else 2, and
    // a whole 4.0 needs no draw. Uniform 2 to 5 reaches 4 at most, as 2 + 0.999 x 3 = 4.997 is
    // cut. Density dependent: 10 x (1 - 0.25 / 0.5) = 5. Constant density: 0.2 x 100 - 15 = 5.
    // Logistic: 0.5 x 40 x (1 - 0.4) = 12. Threshold: 10.7 - 4 = 6.7, cut to 6. Linear: -1 x 5 + 3
    // = -2, handed back negative.
    const std::vector<Case> cases = {
        {"Fixed Number", {{"Number of immigrants", 2.25f}}, 0, 0, {0.2f}, 3, 1},
        {"Fixed Number", {{"Number of immigrants", 2.25f}}, 0, 0, {0.3f}, 2, 1},
        {"Fixed Number", {{"Number of immigrants", 4.0f}}, 0, 0, {}, 4, 0},
        {"Random Number (Uniform)", {{"Minimum number of immigrants", 2}, {"Maximum number of immigrants", 5}}, 0, 0,
         {0.0f}, 2, 1},
        {"Random Number (Uniform)", {{"Minimum number of immigrants", 2}, {"Maximum number of immigrants", 5}}, 0, 0,
         {0.999f}, 4, 1},
        {"Random Number (Uniform)", {{"Minimum number of immigrants", 5}, {"Maximum number of immigrants", 2}}, 0, 0,
         {}, 0, 0},
        {"Density Dependent Number", {{"Maximum number of immigrants", 10}, {"Density threshold", 0.5f}}, 25, 0, {}, 5,
         0},
        {"Density Dependent Number", {{"Maximum number of immigrants", 10}, {"Density threshold", 0.0f}}, 0, 0, {}, 0,
         0},
        {"Constant Density Number", {{"Density", 0.2f}}, 15, 0, {}, 5, 0},
        {"Constant Density Number", {{"Density", 0.2f}}, 30, 0, {}, 0, 0},
        {"Logistic Number", {{"Growth rate", 0.5f}, {"Density threshold", 1.0f}}, 40, 0, {}, 12, 0},
        {"Logistic Number", {{"Growth rate", 0.5f}, {"Density threshold", 1.0f}}, 100, 0, {}, 0, 0},
        {"Logistic Number", {{"Growth rate", 0.5f}, {"Density threshold", 1.0f}}, 0, 0, {}, 0, 0},
        {"Threshold Population Number", {{"Threshold population size", 10.7f}}, 4, 0, {}, 6, 0},
        {"Linear Function of Other Species Number", {{"Slope", -1.0f}, {"Intercept", 3.0f}}, 0, 5, {}, -2, 0},
    };
    for (const Case &c : cases) {
        // A new world for each row, so that fish added for one row do not count towards the
        // density in the next.
        World world(10.0f, 10.0f); // area 100
        SpeciesImp *fish = world.addSpecies("Fish");
        SpeciesImp *other = world.addSpecies("Other");
        world.start();
        // Spreads the fish one to a unit square, row by row: number 37 stands at (7.5, 3.5). The
        // 100 fish of the fullest row just fill the site.
        for (int i = 0; i < c.fish; ++i)
            world.add(fish, float(i % 10) + 0.5f, float(i / 10 % 10) + 0.5f);
        for (int i = 0; i < c.others; ++i)
            world.add(other, 5.0f, 5.0f);
        std::unique_ptr<ImmRuleNumber> part(ImmRuleNumber::createNumber(c.part, c.part, &world.model));
        ASSERT_TRUE(part) << c.part;
        for (const auto &setting : c.settings) {
            jovTools::jovValue *parameter = part->getParameter(setting.first);
            // Stops the test here, since the casts below would go on to use a null pointer if a
            // setting's name were misspelt.
            ASSERT_NE(parameter, nullptr) << setting.first;
            // The table holds each setting as a float, whatever the parameter's own type. What is
            // not a FloatParameter is taken to be an IntParameter without a check, so a row naming
            // a third type of parameter would need a branch of its own.
            if (auto *number = dynamic_cast<FloatParameter *>(parameter))
                number->setFloat(setting.second);
            else
                static_cast<IntParameter *>(parameter)->setInt(int(setting.second));
        }
        // The dynamic_cast turns a null parameter into null, so parts that have no such parameter
        // pass by here untouched.
        if (auto *chosen = dynamic_cast<SpeciesParameter *>(part->getParameter("Other species")))
            chosen->setObject(other);
        ScriptedDraws draws(c.draws);
        // The counter is static, shared by the whole program, and so has to be set back before the
        // call that is measured.
        ScriptedDraws::taken() = 0;
        EXPECT_EQ(part->getNumImmigrants(0, world.running.get(), fish), c.expected) << c.part;
        EXPECT_EQ(ScriptedDraws::taken(), c.drawsTaken) << c.part;
    }
}

// The draw is spread over the full outline of the site, 2 x (100 + 50) = 300, and not over the
// shorter outline inside the buffer. The point found on the outline is then held 5 in from the
// sides.
TEST(ImmigrantPlacers, PerimeterWalksTheSidesInsideTheBuffer)
{
    World world(100.0f, 50.0f);
    world.addSpecies("Fish");
    world.start();
    std::unique_ptr<ImmRulePlacer> placer(
        ImmRulePlacer::createPlacer("Random Perimeter Placement", "p", &world.model));
    ASSERT_TRUE(placer);
    setFloat(placer.get(), "Buffer", 5.0f);
    // r is the distance walked along the outline; x and y are where the placer should then stand.
    struct Case
    {
        float r;
        float x;
        float y;
    };
    // The walk goes along y = 0 first: 30 gives (30, 5). 120 is 20 up the far side, (95, 20). 200
    // is 50 along the opposite side, (50, 45). 280 is 30 down the last side from y = 50, so (5,
    // 20).
    for (const Case &c : {Case{30, 30, 5}, Case{120, 95, 20}, Case{200, 50, 45}, Case{280, 5, 20}}) {
        ScriptedDraws draws({c.r / 300.0f});
        jovPosition p;
        EXPECT_TRUE(placer->getValidPosition(p, world.running.get()));
        // A tolerance is needed because a distance such as 200 / 300 has no exact float.
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.r;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.r;
    }
}

// Covers three placers in turn: the rectangle that reaches beyond the site, the grid placer that
// rounds, and one that lacks the neighbour getter it needs.
TEST(ImmigrantPlacers, RectanglesAreClampedIntoTheSiteAndGridPlacersRound)
{
    World world(100.0f, 50.0f);
    world.addSpecies("Fish");
    world.start();
    std::unique_ptr<ImmRulePlacer> rect(ImmRulePlacer::createPlacer("Random In Rect Placement", "r", &world.model));
    // The bounds are wrong on purpose in two ways: -50 and 80 lie off the 100 x 50 site, and Min Y
    // is greater than Max Y. A zero draw returns the first bound after clamping, hence 0 for x and
    // 50 for y.
    setFloat(rect.get(), "Min X", -50.0f);
    setFloat(rect.get(), "Max X", 20.0f);
    setFloat(rect.get(), "Min Y", 80.0f);
    setFloat(rect.get(), "Max Y", 20.0f);
    {
        // The inner block ends this script before the next one is set up for the grid placer.
        ScriptedDraws draws({0.0f, 0.0f});
        jovPosition p;
        rect->getValidPosition(p, world.running.get());
        EXPECT_FLOAT_EQ(p.x, 0.0f) << "-50 is held to the site's edge";
        EXPECT_FLOAT_EQ(p.y, 50.0f) << "reversed bounds still draw between them";
    }
    std::unique_ptr<ImmRulePlacer> grid(ImmRulePlacer::createPlacer("Random On Grid Placement", "g", &world.model));
    ScriptedDraws draws({0.025f, 0.05f}); // (2.5, 2.5)
    jovPosition p;
    EXPECT_TRUE(grid->getValidPosition(p, world.running.get()));
    // 2.5 has to go up to 3: rounding halves to the nearest even number would give 2 and fail
    // here.
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);

    // A placer that must ask a neighbour getter, and has none, refuses
    // without looping.
    std::unique_ptr<ImmRulePlacer> lonely(
        ImmRulePlacer::createPlacer("Random Not Near Neighbors Placement", "n", &world.model));
    EXPECT_FALSE(lonely->getValidPosition(p, world.running.get()));
    std::vector<jovString> errors;
    // Handing over a null getter is reported as an error line that names both the placer and the
    // tag, so a user can find the missing element.
    lonely->setInfoGetter("Friend getter", nullptr, &errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], jovString("There is no info getter used in the immigration rule Random Not Near Neighbors "
                                   "Placement with the tag Friend getter"));
}

TEST(ImmigrationRules, AnUnknownRuleNameGivesOneAlertAndOneLine)
{
    World world;
    SpeciesImp *fish = world.addSpecies("Fish");
    // Has to exist before the load, since it is what catches the alert raised during it.
    AlertLog alerts;
    Loading loading;
    // An unknown rule name gives no rule at all, unlike an unknown part of a mix-and-match rule,
    // which still gives one.
    EXPECT_FALSE(loading.load("<ImmigrationRule><RuleName>X</RuleName></ImmigrationRule>", fish, &world.model));
    EXPECT_EQ(alerts.lines(), std::vector<jovString>{"Immigration Rule 'X' for species 'Fish' is not a known rule.|"});
    EXPECT_EQ(loading.errors, std::vector<jovString>{"Immigration rule name not recognized: X"});
}

TEST(ImmigrationRules, ANamedRuleIsGatedByItsTimerAndKeepsItsPartsWhenWritten)
{
    registerArrivalKind();
    World world;
    SpeciesImp *fish = world.addSpecies("Fish");
    world.start();
    Loading loading;
    // Gives the placement attempts twice, as a Parameter with 3 and as the older element with 5,
    // so that the test can tell which of them counts.
    const std::string xml = "<ImmigrationRule><RuleName>Test Arrival</RuleName><Nickname>in</Nickname>" +
                            parameterXml("Placement attempts", "3") + "<PlacementAttempts>5</PlacementAttempts>" +
                            "<TraitFilter><TraitFilterType>DISCRETE</TraitFilterType></TraitFilter>" +
                            "<Timer><TimerName>Fixed Timestep</TimerName>" + parameterXml("Timestep", "2") +
                            "</Timer></ImmigrationRule>";
    std::unique_ptr<ImmigrationRule> rule = loading.load(xml, fish, &world.model);
    ASSERT_TRUE(rule);
    EXPECT_TRUE(loading.errors.empty());
    IntParameter *attempts = rule->getPlacementAttemptsParameter();
    EXPECT_EQ(attempts->getInt(), 5) << "the older element wins";
    // The older element moves the default too, not just the present value.
    EXPECT_EQ(attempts->getDefault(), 5);
    EXPECT_EQ(rule->getTraitFilters().size(), 1u);
    // The rule is offered timesteps 0, 1, 2 and 3, but the timer set to 2 lets it run once, at 2,
    // and not at 0.
    for (unsigned int t = 0; t < 4; ++t)
        rule->doRule(world.site.get(), t);
    EXPECT_EQ(static_cast<ArrivalRule *>(rule.get())->runs, std::vector<int>{2});

    std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
    // The order of the children is part of the check. The older PlacementAttempts element is not
    // written back; its value travels in a Parameter, which is why the reloaded rule still has 5.
    EXPECT_EQ(childNames(written.get()), (std::vector<jovString>{"MixMatch", "RuleName", "Nickname", "Parameter",
                                                                 "Parameter", "TraitFilter", "Timer"}));
    // Written even for a named rule, so that a reader can tell the two sorts apart before it looks
    // for parts.
    EXPECT_EQ(written->getFirstChild("MixMatch")->getValue(), jovString("false"));
    std::unique_ptr<ImmigrationRule> again(
        ImmigrationRule::loadImmigrationRule(written.get(), fish, &world.model, loading.links, &loading.errors));
    ASSERT_TRUE(again);
    // The name of the rule is its nickname here, not the name of its kind.
    EXPECT_EQ(again->getName(), jovString("in"));
    EXPECT_EQ(again->getPlacementAttemptsParameter()->getInt(), 5);
    EXPECT_EQ(again->getTraitFilters().size(), 1u);
    ASSERT_NE(again->getTimer(), nullptr);
    EXPECT_EQ(again->getTimer()->getTimerName(), jovString("Fixed Timestep"));
}

// Builds a rule of 3 immigrants from the two part names given. The X and Y Position parameters go
// into whichever placer is named, though just the fixed position test looks at them. The extra
// text lands before the parts, as parameters of the rule itself.
std::string mixMatch(const char *number, const char *placer, const std::string &extra)
{
    return std::string("<ImmigrationRule><MixMatch>true</MixMatch><RuleName>Any label</RuleName>") + extra +
           "<Number><NumberName>" + number + "</NumberName>" + parameterXml("Number of immigrants", "3") +
           "</Number><Placer><PlacerName>" + placer + "</PlacerName>" + parameterXml("X Position", "10") +
           parameterXml("Y Position", "20") + "</Placer></ImmigrationRule>";
}

TEST(ImmigrationRules, MixAndMatchPlacesItsNumberWhereItsPlacerSays)
{
    World world;
    SpeciesImp *fish = world.addSpecies("Fish");
    // Age starts at 7 so that a zero further down can come just from the rule's "Immigrants have
    // age zero?" setting.
    Trait *age = addQuantTrait(*fish, "Age", 7.0f);
    world.start();
    Loading loading;
    std::unique_ptr<ImmigrationRule> rule = loading.load(
        mixMatch("Fixed Number", "Fixed Position", parameterXml("Immigrants have age zero?", "true")), fish,
        &world.model);
    ASSERT_TRUE(rule);
    EXPECT_TRUE(loading.errors.empty());
    EXPECT_EQ(rule->getRuleName(), jovString("Any label")) << "the name is only a label";
    rule->doRule(world.site.get(), 0);
    ASSERT_EQ(world.count(fish), 3);
    for (Individual *one : *world.running->getIndividuals(fish)) {
        EXPECT_FLOAT_EQ(one->getPosition().x, 10.0f);
        EXPECT_FLOAT_EQ(one->getPosition().y, 20.0f);
        EXPECT_FLOAT_EQ(one->getQuantTraitValue(age), 0.0f);
    }

    std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
    EXPECT_EQ(childNames(written.get()), (std::vector<jovString>{"MixMatch", "RuleName", "Nickname", "Parameter",
                                                                 "Parameter", "Number", "Placer"}));
    std::unique_ptr<ImmigrationRule> again(
        ImmigrationRule::loadImmigrationRule(written.get(), fish, &world.model, loading.links, &loading.errors));
    ASSERT_TRUE(again);
    // The second rule adds its own 3 to the 3 already there; reaching 6 shows that the number and
    // placer parts survived being written and read.
    again->doRule(world.site.get(), 1);
    EXPECT_EQ(world.count(fish), 6);
}

// Counts draws to see how many tries are made. A refused candidate has already cost its two draws,
// x and y, so 3 immigrants over 4 passes take 24.
TEST(ImmigrationRules, EveryUnplacedImmigrantGetsOneTryPerPass)
{
    World world;
    SpeciesImp *fish = world.addSpecies("Fish");
    world.start();
    Loading loading;
    // The placer has no neighbour getter: it refuses every candidate.
    std::unique_ptr<ImmigrationRule> rule =
        loading.load(mixMatch("Fixed Number", "Random Not Near Neighbors Placement",
                              parameterXml("Placement attempts", "4")),
                     fish, &world.model);
    ASSERT_TRUE(rule);
    // Draws are still counted when the script is empty; their values do not matter, as the placer
    // refuses wherever it lands.
    ScriptedDraws draws({});
    ScriptedDraws::taken() = 0;
    rule->doRule(world.site.get(), 0);
    EXPECT_EQ(world.count(fish), 0);
    EXPECT_EQ(ScriptedDraws::taken(), 3 * 4 * 2) << "3 immigrants x 4 passes x one position each";

    // With no attempts allowed the rule must not even draw a position.
    setInt(rule.get(), "Placement attempts", 0);
    ScriptedDraws::taken() = 0;
    rule->doRule(world.site.get(), 1);
    EXPECT_EQ(ScriptedDraws::taken(), 0);
}

TEST(ImmigrationRules, AMixAndMatchRuleWithAnUnknownPartIsKeptAndDoesNothing)
{
    World world;
    SpeciesImp *fish = world.addSpecies("Fish");
    world.start();
    AlertLog alerts;
    Loading loading;
    std::unique_ptr<ImmigrationRule> rule = loading.load(mixMatch("Fixed Number", "Teleport", ""), fish, &world.model);
    // The rule is kept although its placer is unknown, so running it has to cope with the absent
    // part: no fish is placed and nothing fails.
    ASSERT_TRUE(rule);
    EXPECT_EQ(alerts.lines(), std::vector<jovString>{"Immigration Placer Rule 'Teleport' is not a known rule.|"});
    EXPECT_EQ(loading.errors, std::vector<jovString>{"Immigration rule placer name not recognized: Teleport"});
    rule->doRule(world.site.get(), 0);
    EXPECT_EQ(world.count(fish), 0);
}

} // namespace

namespace {

using namespace ruleworld;

// A neighbour getter of the rule element: counts its resets; the installed
// query finds the individuals within 5 of the candidate.
class NearGetter : public InfoGetter
{
public:
    NearGetter() : InfoGetter("Near", "Near", nullptr) {}
    int getInfoType() override { return 0; }
    // Counts and then passes the call on, so the getter still resets as the base class would have
    // it.
    void resetGetter() override
    {
        ++resets;
        InfoGetter::resetGetter();
    }
    int resets = 0;
};

// findNear is installed as a plain function pointer and can capture nothing, so the species to
// look for reach it through this static. The fixture fills it anew for each test, since the
// species belong to that test's world.
std::vector<Species *> &searched()
{
    static std::vector<Species *> species;
    return species;
}

// Adds to found without clearing it, and leaves out the focal individual. Both tests run with it
// in place of the getters' own search.
void findNear(InfoGetter *, SimulationSiteImp *site, const jovPosition &position, Individual *focal,
              std::vector<Individual *> &found)
{
    std::vector<Individual *> all;
    site->getIndividualsInCircle(position, 5.0f, all, searched());
    for (Individual *one : all)
        if (one != focal)
            found.push_back(one);
}

// A site holding one crab at its middle, (50, 25), where draws of 0.5 and 0.5 land. The installed
// query is global, so the constructor sets it and the destructor takes it away for the tests that
// follow.
struct NeighbourPlacement : testing::Test
{
    NeighbourPlacement()
    {
        // "Near" elements make the stand-in (the kind stays in the table).
        InfoGetter::factory().add("Near", [](const jovString &, const jovString &, VisibleModel *) -> InfoGetter * {
            return new NearGetter;
        });
        GetterQueries::install(&findNear, nullptr, nullptr);
        fish = world.addSpecies("Fish");
        crab = world.addSpecies("Crab");
        searched() = {fish, crab};
        world.start();
        world.add(crab, 50.0f, 25.0f);
    }
    ~NeighbourPlacement() override
    {
        GetterQueries::install(nullptr, nullptr, nullptr);
    }
    // The getter is declared on the rule with the ID "near", and the placer refers to it by that
    // ID under the use name "Neighbor getter". The two IDs must match, or the placer would be left
    // without a getter. One immigrant gets up to 3 attempts.
    std::unique_ptr<ImmigrationRule> load(const char *placer, const std::string &placerParts)
    {
        const std::string xml = std::string("<ImmigrationRule><MixMatch>true</MixMatch><RuleName>Near</RuleName>") +
                                "<InfoGetter><InfoGetterName>Near</InfoGetterName><InfoGetterID>near</InfoGetterID></InfoGetter>" +
                                parameterXml("Placement attempts", "3") + "<Number><NumberName>Fixed Number</NumberName>" +
                                parameterXml("Number of immigrants", "1") + "</Number><Placer><PlacerName>" + placer +
                                "</PlacerName>" + placerParts +
                                "<UseInfoGetter><UseName>Neighbor getter</UseName><InfoGetterID>near</InfoGetterID>"
                                "</UseInfoGetter></Placer></ImmigrationRule>";
        return loading.load(xml, fish, &world.model);
    }
    // The cast holds because the rule declares a single getter, of the kind that the constructor
    // registers; at() throws if the rule has none.
    NearGetter *getter(ImmigrationRule *rule) { return static_cast<NearGetter *>(rule->getOwnInfoGetters().at(0)); }

    World world;
    SpeciesImp *fish = nullptr;
    SpeciesImp *crab = nullptr;
    Loading loading;
};

} // namespace

TEST_F(NeighbourPlacement, ACrowdedCandidateIsRefusedAndTheNextPassTriesAgain)
{
    std::unique_ptr<ImmigrationRule> rule = load("Random Not Near Neighbors Placement", "");
    ASSERT_TRUE(rule);
    // The streamed message is evaluated just on failure, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(loading.errors.empty()) << loading.errors.front().toCString();
    // First try beside the crab, second far away.
    ScriptedDraws draws({0.5f, 0.5f, 0.1f, 0.2f});
    // The first pass lands on the crab at (50, 25) and is refused. The second lands at (10, 10),
    // some 43 away and well beyond the radius of 5, and is accepted.
    rule->doRule(world.site.get(), 0);
    ASSERT_EQ(world.count(fish), 1);
    EXPECT_FLOAT_EQ(world.running->getIndividuals(fish)->front()->getPosition().x, 10.0f);
    EXPECT_EQ(getter(rule.get())->resets, 2) << "the rule's getters start afresh after every try";

    // Written back, the getter stays on the rule while the placer keeps just the reference to it,
    // by use name and ID.
    std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
    EXPECT_NE(written->getFirstChild("InfoGetter"), nullptr);
    jovXMLElement *use = written->getFirstChild("Placer")->getFirstChild("UseInfoGetter");
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->getFirstChild("UseName")->getValue(), jovString("Neighbor getter"));
    EXPECT_EQ(use->getFirstChild("InfoGetterID")->getValue(), jovString("near"));
}

TEST_F(NeighbourPlacement, DisplacementRemovesNeighboursOnlyWhenEveryDrawAllows)
{
    const std::string rect =
        parameterXml("Min X", "0") + parameterXml("Max X", "100") + parameterXml("Min Y", "0") + parameterXml("Max Y", "50");
    std::unique_ptr<ImmigrationRule> rule = load("Displacement Placement", rect);
    ASSERT_TRUE(rule);
    // The probabilities are keyed by species pointer, so they are set on the loaded placer
    // directly instead of through the XML.
    auto *odds = static_cast<SpeciesNumberMapParameter *>(
        static_cast<MixMatchImmigrationRule *>(rule.get())->getPlacer()->getParameter("Displacement probabilities"));
    ASSERT_NE(odds, nullptr);
    {
        // No entry for crabs: every try beside the crab fails.
        ScriptedDraws draws({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
        rule->doRule(world.site.get(), 0);
        EXPECT_EQ(world.count(fish), 0);
        EXPECT_EQ(world.count(crab), 1);
    }
    NumberMapParameter<Species>::ObjectMap map;
    map[crab] = 1.0f;
    // Set on a rule that has run already: the new map has to count from the next run on.
    odds->setMap(map);
    // The first two draws put the candidate on the crab. The third, 0.3, is below the crab's
    // probability of 1, so the crab is removed and the fish takes its place.
    ScriptedDraws draws({0.5f, 0.5f, 0.3f});
    rule->doRule(world.site.get(), 1);
    EXPECT_EQ(world.count(fish), 1);
    EXPECT_EQ(world.count(crab), 0) << "the crab made room";
}

} // namespace immigration_test
