// Nest search and fire spread rules loaded from their elements: free and
// occupied nests, the fire's chance, recursion limit, fuel order and burned
// ground, the size cap, and a long fire run on a small stack.

#include "BehaviorWorld.h"

#include "model/behavior/other/NestFireRules.h"
#include "model/rule/InfoGetterAreas.h"
#include "model/rule/InfoGetterPositions.h"

#include "jovTools/calc/jovRandom.h"

#include <QThread>

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace nest_fire_rules_test {

using namespace behtest;

namespace {

// Builds the text of a fire rule whose getter lists nearby mice and whose rule burns them. The
// reach is written twice, as the getter's search distance and as the rule's own fuel distance, so
// the two limits cannot disagree in these tests. The extra parameters go last, inside the same
// rule element.
std::string fireRule(const std::string &extra, const std::string &reach = "30", const std::string &count = "10",
                     const std::string &flammability = "1")
{
    return rule("Fire Spread",
                getter("Closest Individual Search (Single Species)", "fuel",
                       param("Species to search for", "Mouse") + param("Maximum search distance", reach) +
                           param("Number of individuals to find", count) + param("Order individuals", "true")) +
                    use("Fuel getter", "fuel") + param("Maximum fuel distance", reach) +
                    "<Parameter><ParameterName>Flammabilities</ParameterName><ParameterValue><Species>Mouse</Species>"
                    "<Number>" + flammability + "</Number></ParameterValue></Parameter>" + extra);
}

// Works through a row of mice spaced 1 apart with a reach of 1.5, so a fire can reach the next
// mouse but not the one 2 away. Each generation therefore burns one mouse, and the count of mice
// left tells how many generations ran.
TEST(FireSpread, ChanceAndRecursionLimitDecideHowFarItGoes)
{
    struct Case
    {
        // Parameters added to the common rule text. The chances used are 0 or 1, so no draws need
        // to be scripted for a fixed outcome.
        std::string extra;
        int miceLeft; // of a row of four, 1 apart from the fire
    };
    // The recursion limit counts generations: with 1 the mouse at 6 burns and three are left, with
    // 2 the mouse at 7 burns as well. Without the parameter the fire runs to the end of the row.
    const std::vector<Case> cases = {
        {param("Probability of fire spreading", "0"), 4},
        {param("Probability of fire spreading", "1") + param("Maximum number of recursions", "1"), 3},
        {param("Probability of fire spreading", "1") + param("Maximum number of recursions", "2"), 2},
        {param("Probability of fire spreading", "1"), 0},
        // Capped with a co-created species already at its maximum: nothing spreads.
        {param("Probability of fire spreading", "1") + param("Cap fire size?", "true") +
             param("Co-created species", "Vole") + param("Maximum co-created species population size", "0"),
         4},
    };
    for (const Case &c : cases) {
        // A new world for each case, because the population counts below include everything placed
        // or created since the world was made.
        World world;
        ZylModel::BehaviorRule *fire = world.load(fireRule(c.extra, "1.5"));
        ASSERT_TRUE(fire);
        EXPECT_TRUE(world.errors.empty()) << c.extra;
        // The starting fire is a vole, which also makes it count towards the vole maximum of 0 in
        // the capped case.
        ZylModel::IndividualImp *flame = world.add(world.vole, 5, 5);
        for (int i = 1; i <= 4; ++i)
            world.add(world.mouse, 5.0f + i, 5);
        EXPECT_TRUE(world.run(fire, flame));
        EXPECT_EQ(world.site->getPopSize(&world.mouse), c.miceLeft) << c.extra;
        // A burned mouse is replaced by a fire of the flame's own species, so voles grow by as
        // many as mice shrink. With two mice left there are 5 - 2 = 3 voles: the flame and two new
        // fires.
        EXPECT_EQ(world.site->getPopSize(&world.vole), 5 - c.miceLeft) << c.extra;
        EXPECT_TRUE(flame->isAlive());
    }
}

// Places fuel 10, 20 and 30 from the flame, all within the reach of 30, and scripts each draw, so
// that the order in which the rule uses chance is checked along with the result. A change that
// adds, drops or reorders a draw breaks this test.
TEST(FireSpread, OneFuelBurnsPerGenerationAndMarksTheGroundItReached)
{
    World world;
    world.addTerrain({});
    // A flammability of 0.5 lets the script choose which fuel burns: a draw of 0.9 spares the
    // first mouse and 0.1 burns the second. The limit of one recursion keeps the new fire from
    // going on to the third.
    ZylModel::BehaviorRule *fire = world.load(fireRule(
        param("Probability of fire spreading", "1") + param("Maximum number of recursions", "1") +
            param("Co-created environment", "Terrain") + param("Burned environment state", "Water"),
        "30", "10", "0.5"));
    ASSERT_TRUE(fire);
    EXPECT_TRUE(world.errors.empty());
    // The distances rise from first to third and the getter orders what it finds, which fixes
    // which mouse each flammability draw belongs to.
    ZylModel::IndividualImp *flame = world.add(world.vole, 5, 5);
    ZylModel::IndividualImp *first = world.add(world.mouse, 15, 5);
    ZylModel::IndividualImp *second = world.add(world.mouse, 25, 5);
    ZylModel::IndividualImp *third = world.add(world.mouse, 35, 5);
    // The chance, the getter's choice among the three found, the first fuel
    // (does not burn), the second (burns), then the new fire's chance, which
    // the recursion limit stops.
    Draws draws({0.5f, 0.0f, 0.9f, 0.1f, 0.5f});
    EXPECT_TRUE(world.run(fire, flame));
    // Nothing left over proves that the third mouse was never tried: the generation ended once the
    // second one burned.
    EXPECT_EQ(Draws::left(), 0u);
    EXPECT_TRUE(first->isAlive());
    EXPECT_FALSE(second->isAlive());
    EXPECT_TRUE(third->isAlive());
    // Reads the terrain under a mouse's place. The ground at 15 is burned although its mouse
    // survived, since being tried is enough to mark it, while 35 keeps its state because the fire
    // stopped before reaching it.
    auto ground = [&](float x) { return world.site->getDiscreteEnvironmentValueAtPoint(&world.terrain, x, 5); };
    EXPECT_EQ(ground(15), jovString("Water"));
    EXPECT_EQ(ground(25), jovString("Water"));
    EXPECT_EQ(ground(35), jovString("Land"));
    // The flame and the one fire that took the second mouse's place.
    EXPECT_EQ(world.site->getPopSize(&world.vole), 2);
}

// A long fuse of fuel burns generation after generation; the spreading must
// not need a call stack as deep as the fire.
class FireOnSmallStack : public QThread
{
public:
    // Borrows the world, the rule and the flame; all three must outlive the thread, and the test
    // leaves them alone while it runs.
    explicit FireOnSmallStack(World &world, ZylModel::BehaviorRule *rule, ZylModel::IndividualImp *flame)
        : mWorld(world), mRule(rule), mFlame(flame)
    {
        // Must be set before start(), since Qt applies the size when it creates the thread. With
        // 256 KiB and 20000 generations there are about 13 bytes for each, far less than one call
        // frame, so a fire that nested its calls by generation would overflow.
        setStackSize(256 * 1024);
    }
    // Written by the new thread and read by the test after wait() has returned, so it needs no
    // lock. It starts as false, so a run that never got to its end cannot pass.
    bool finishedWell = false;

protected:
    // Runs on the new thread and its small stack, unlike the constructor, which runs on the thread
    // of the test.
    void run() override { finishedWell = mWorld.run(mRule, mFlame); }

private:
    World &mWorld;
    ZylModel::BehaviorRule *mRule;
    ZylModel::IndividualImp *mFlame;
};

// Burns a line of mice 1 apart with a reach of 1.5 and one fuel per search, which makes the number
// of generations equal to the number of mice, the deepest fire this much fuel can give.
TEST(FireSpread, ADeepFireRunsWithoutDeepRecursion)
{
    const int fuse = 20000;
    // Wide enough for the last mouse, which stands at 20005 on a site 20020 wide. Whole numbers of
    // this size are exact in a float, so the spacing stays 1 along the whole line.
    World world(float(fuse + 20), 10.0f);
    ZylModel::BehaviorRule *fire =
        world.load(fireRule(param("Probability of fire spreading", "1"), "1.5", "1"));
    ASSERT_TRUE(fire);
    ZylModel::IndividualImp *flame = world.add(world.vole, 5, 5);
    for (int i = 1; i <= fuse; ++i)
        world.add(world.mouse, 5.0f + i, 5);
    // Declared after the world, so it is destroyed before the world it refers to.
    FireOnSmallStack thread(world, fire, flame);
    thread.start();
    // Waits up to a minute; a false answer means that the fire was still running. The checks below
    // touch the world, so they may run only after the thread has ended.
    ASSERT_TRUE(thread.wait(60000));
    EXPECT_TRUE(thread.finishedWell);
    EXPECT_EQ(world.site->getPopSize(&world.mouse), 0);
    // Each mouse became a vole, and the flame is the extra one.
    EXPECT_EQ(world.site->getPopSize(&world.vole), fuse + 1);
}

// Builds a rule that takes a mouse as nest and checks it against nearby voles. Only the
// conspecific distance varies; both searches reach 5, so in the test below the nest and the other
// vole are found for either distance.
std::string nestRule(const std::string &distance)
{
    return rule("Find Unoccupied Nest",
                getter("Closest Individual Search (Single Species)", "nest",
                       param("Species to search for", "Mouse") + param("Maximum search distance", "5")) +
                    getter("Closest Individual Search (Single Species)", "rival",
                           param("Species to search for", "Vole") + param("Maximum search distance", "5") +
                               param("Number of individuals to find", "5")) +
                    use("Nest getter", "nest") + use("Nest occupant getter", "rival") +
                    traitParam("Nest trait", "Vole", "Nest") + param("Check for occupancy", "true") +
                    param("Maximum conspecific distance", distance));
}

// Sets the same scene twice with the limit on either side of the boundary. The other vole is
// exactly 2 from the nest: with a limit of 2 it is not closer and the nest is taken, with 2.5 it
// is closer and the nest is left.
TEST(FindUnoccupiedNest, TakesANestNoConspecificIsStrictlyCloserTo)
{
    for (const auto &c : std::vector<std::pair<std::string, bool>>{{"2", true}, {"2.5", false}}) {
        World world;
        // The rule's text refers to the trait by its name, so the species gets the trait before
        // the text is loaded. This one holds an individual, the nest itself, where the later tests
        // hold a position.
        ZylModel::TraitCreationInfo info;
        info.name = "Nest";
        info.traitType = ZylModel::IndividualTraitType;
        info.initType = ZylModel::DefaultValueInit;
        ZylModel::Trait *nestTrait = world.vole.addTrait(&info, -1);
        ZylModel::BehaviorRule *find = world.load(nestRule(c.first));
        ASSERT_TRUE(find);
        EXPECT_TRUE(world.errors.empty());
        ZylModel::IndividualImp *bird = world.add(world.vole, 50, 25);
        ZylModel::IndividualImp *nest = world.add(world.mouse, 52, 25);
        world.add(world.vole, 54, 25); // exactly 2 from the nest
        // The rule answers true whether or not a nest was taken, so the outcome has to be read
        // from the trait.
        EXPECT_TRUE(world.run(find, bird));
        const std::list<ZylModel::Individual *> held = bird->getIndividualTraitValue(nestTrait);
        EXPECT_EQ(held.size(), c.second ? 1u : 0u) << c.first;
        if (c.second) {
            EXPECT_EQ(held.front(), nest);
            // A bird with a nest keeps it.
            ZylModel::IndividualImp *closer = world.add(world.mouse, 50.5f, 25);
            EXPECT_TRUE(world.run(find, bird));
            EXPECT_EQ(bird->getIndividualTraitValue(nestTrait).front(), nest);
            (void)closer;
        }
    }
}

// The getter kinds of a random nest and its occupants under classes of their
// own: bound to the rule, they make it take its general path.
class OtherRectSearch : public ZylModel::RandomInRectPosGetter
{
public:
    using ZylModel::RandomInRectPosGetter::RandomInRectPosGetter;
};

// Inherits the constructors and overrides nothing, so it searches just as its base does and
// differs in its type alone. An override here would spoil the comparison between the two paths.
class OtherCellSearch : public ZylModel::FloatRectMultiSpecIndivGetter2
{
public:
    using ZylModel::FloatRectMultiSpecIndivGetter2::FloatRectMultiSpecIndivGetter2;
};

// Makes a getter of the given kind from the same text the rules are loaded from, so both sides of
// the comparison have equal parameters. The parameters are loaded first and the values that point
// to other objects are set after that. The caller owns the result and must keep it for as long as
// a rule is bound to it.
template <class Kind>
std::unique_ptr<Kind> twinOf(World &world, const std::string &text)
{
    auto made = std::make_unique<Kind>("twin", "twin", &world);
    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
    made->loadParameters(element->getChildren("Parameter"), world.links, &world.errors);
    made->setPtrParameterValues(&world.errors);
    return made;
}

// Finds a getter the rule owns by its id, or null when there is none. It looks at owned getters
// and not at bindings, so for a rule bound to a twin it would still give the getter from the
// rule's text.
ZylModel::InfoGetter *ownGetter(ZylModel::BehaviorRule *rule, const char *id)
{
    for (ZylModel::InfoGetter *getter : rule->getOwnInfoGetters())
        if (getter->getID() == jovString(id))
            return getter;
    return nullptr;
}

TEST(FindUnoccupiedNest, ARandomNestIsLookedAtAsTheGeneralPathLooks)
{
    // Each case runs the rule with the engine's own getter kinds and a twin
    // bound to getters of other classes (the general path) on the same
    // searcher with the same scripted draws: the same nest taken or left,
    // the same draws, and the same answers held by the getters. Cells are
    // 10 x 10 on a site of 100 x 50; the rectangle's draws give (100u, 50v).
    struct Placed
    {
        // True for a mouse, false for a vole. The occupant getter searches for both species, so
        // either can block a nest.
        bool mouse;
        float x;
        float y;
    };
    struct Case
    {
        std::string label;
        ZylModel::EdgeType edge;
        std::string rect;
        std::string check;
        std::string reach;
        // The getter's grid search distance: in these cases 1 looks at the cell of the point
        // alone, and 2 takes in neighbouring cells. The conspecific distance of the rule is the
        // separate field before it.
        std::string distance;
        jovPosition searcher;
        std::vector<Placed> placed;
        // Two draws for each point, and one more when the getter has to choose among several
        // occupants. A single occupant or an empty cell takes no such draw.
        std::vector<float> draws;
        bool taken;
    };
    const std::string whole = param("Max X", "100") + param("Max Y", "50");
    // With draws of 0.55 and 0.5 the point is (55, 25). A mouse at (52, 22) is about 4.2 away and
    // blocks the nest at a reach of 5, while a vole at (51, 21) is about 5.7 away and does not at
    // a reach of 2. The searcher itself does not block: it stands 1 from the point in its case and
    // still takes the nest. In the redraw case the first pair gives (55, 25), the searcher's own
    // place, and the second gives (55, 10), about 3.6 from the mouse.
    const std::vector<Case> cases = {
        {"empty cell", ZylModel::ReflectingEdge, whole, "true", "5", "1", jovPosition(15, 15), {{true, 45, 25}},
         {0.55f, 0.5f}, true},
        {"one occupant near", ZylModel::ReflectingEdge, whole, "true", "5", "1", jovPosition(15, 15), {{true, 52, 22}},
         {0.55f, 0.5f}, false},
        {"one occupant far", ZylModel::ReflectingEdge, whole, "true", "2", "1", jovPosition(15, 15), {{false, 51, 21}},
         {0.55f, 0.5f}, true},
        {"several of both species, all far", ZylModel::ReflectingEdge, whole, "true", "3", "1", jovPosition(15, 15),
         {{true, 51, 21}, {false, 58, 28}, {false, 50, 29}}, {0.55f, 0.5f, 0.4f}, true},
        {"several of both species, one near", ZylModel::ReflectingEdge, whole, "true", "3", "1", jovPosition(15, 15),
         {{true, 51, 21}, {false, 56, 26}, {false, 50, 29}, {true, 59, 21}}, {0.55f, 0.5f, 0.9f}, false},
        {"the searcher in the cell", ZylModel::ReflectingEdge, whole, "true", "5", "1", jovPosition(55, 26), {},
         {0.55f, 0.5f}, true},
        {"occupancy check off", ZylModel::ReflectingEdge, whole, "false", "5", "1", jovPosition(15, 15),
         {{true, 55, 25}}, {0.55f, 0.5f}, true},
        {"site's far corner", ZylModel::ReflectingEdge,
         param("Min X", "100") + param("Max X", "120") + param("Min Y", "50") + param("Max Y", "60"), "true", "10", "1",
         jovPosition(15, 15), {{true, 95, 45}}, {0.3f, 0.3f}, false},
        {"wrapping site's corner", ZylModel::WraparoundEdge,
         param("Min X", "100") + param("Max X", "120") + param("Min Y", "50") + param("Max Y", "60"), "true", "200",
         "1", jovPosition(15, 15), {{true, 5, 5}}, {0.3f, 0.3f}, true},
        {"a draw on the searcher drawn again", ZylModel::ReflectingEdge,
         param("Min X", "55") + param("Max X", "55") + param("Max Y", "50"), "true", "5", "1", jovPosition(55, 25),
         {{true, 52, 12}}, {0.5f, 0.5f, 0.1f, 0.2f}, false},
        {"a block of cells", ZylModel::WraparoundEdge, whole, "true", "200", "2", jovPosition(15, 15),
         {{true, 45, 25}}, {0.55f, 0.5f}, false},
    };
    for (const Case &c : cases) {
        // Declared before the world so that they are destroyed after it: the general rule lives in
        // the world and keeps plain pointers to these getters.
        std::unique_ptr<OtherRectSearch> otherNests;
        std::unique_ptr<OtherCellSearch> otherOccupants;
        World world(100.0f, 50.0f, c.edge);
        ZylModel::TraitCreationInfo info;
        info.name = "Nest";
        info.traitType = ZylModel::PositionTraitType;
        info.initType = ZylModel::DefaultValueInit;
        // The position (1, 1) stands for no nest in this test. No case has a point that lands
        // there, so any other value means that a nest was taken.
        info.defaultPosition = jovPosition(1, 1);
        ZylModel::Trait *nestTrait = world.vole.addTrait(&info, -1);
        const std::string nests = getter("Random in Rect Search", "nest", c.rect);
        const std::string occupants =
            getter("Floating Rectangular Individual Search 2 (Multiple Species)", "taken",
                   "<Parameter><ParameterName>Species to search for</ParameterName><ParameterValue>Mouse"
                   "</ParameterValue><ParameterValue>Vole</ParameterValue></Parameter>" +
                       param("Grid search distance", c.distance));
        const std::string text = rule("Find Unoccupied Nest",
                                      nests + occupants + use("Nest getter", "nest") +
                                          use("Nest occupant getter", "taken") +
                                          traitParam("Nest trait", "Vole", "Nest") +
                                          param("Check for occupancy", c.check) +
                                          param("Maximum conspecific distance", c.reach));
        // Loaded twice from one text, so each rule has getters of its own and the answers held by
        // one cannot reach the other.
        ZylModel::BehaviorRule *direct = world.load(text);
        ZylModel::BehaviorRule *general = world.load(text);
        ASSERT_TRUE(direct && general) << c.label;
        otherNests = twinOf<OtherRectSearch>(world, nests);
        otherOccupants = twinOf<OtherCellSearch>(world, occupants);
        // Replaces the bindings the text made. The general rule still owns its first getters, but
        // the twins are the ones it asks, so the answers are read from them later.
        general->setInfoGetter("Nest getter", otherNests.get(), &world.errors);
        general->setInfoGetter("Nest occupant getter", otherOccupants.get(), &world.errors);
        EXPECT_TRUE(world.errors.empty()) << c.label << ": " << (world.errors.empty() ? "" : world.errors.front().toCString());
        // The direct rule keeps its own getters; they are looked up here so that what they hold
        // after a run can be compared with the twins.
        auto *directNests = dynamic_cast<ZylModel::RandomInRectPosGetter *>(ownGetter(direct, "nest"));
        auto *directOccupants = dynamic_cast<ZylModel::IndividualGetter *>(ownGetter(direct, "taken"));
        ASSERT_TRUE(directNests && directOccupants) << c.label;
        ZylModel::IndividualImp *searcher = world.add(world.vole, c.searcher.x, c.searcher.y);
        for (const Placed &p : c.placed)
            world.add(p.mouse ? world.mouse : world.vole, p.x, p.y);

        // What one run leaves behind, including the answers kept in the getters, since other rules
        // may read those later.
        struct Seen
        {
            jovPosition nest;
            size_t left = 0;
            std::vector<jovPosition> point;
            bool occupantsAsked = false;
            std::vector<ZylModel::Individual *> occupants;
            ZylModel::Individual *chosen = nullptr;
        };
        const auto look = [&](ZylModel::BehaviorRule *rule, ZylModel::PositionGetter *nestGetter,
                              ZylModel::IndividualGetter *occupantGetter) {
            Seen seen;
            // Both runs use the same searcher, so the nest of the first must be cleared before the
            // second; otherwise it could be taken for the second run's own result.
            searcher->setPositionTraitValue(nestTrait, jovPosition(1, 1));
            Draws draws(c.draws);
            EXPECT_TRUE(rule->doRule(searcher, world.site.get()));
            // Counted before the getters are read, so that a draw made by the reading can be told
            // from one made by the rule.
            seen.left = Draws::left();
            seen.nest = searcher->getPositionTraitValue(nestTrait);
            // Held answers, read without a new search.
            seen.point = nestGetter->chosenPositions(world.site.get(), nullptr);
            // False when the rule never asked for occupants, as with the occupancy check off. In
            // that case the getter must not be read, because that would start a search of its own.
            seen.occupantsAsked = occupantGetter->isCached();
            if (seen.occupantsAsked) {
                seen.occupants = occupantGetter->foundIndividuals(world.site.get(), {}, nullptr);
                seen.chosen = occupantGetter->retrieveOneIndividual(world.site.get(), {}, nullptr);
            }
            EXPECT_EQ(Draws::left(), seen.left) << c.label;
            return seen;
        };
        const Seen fast = look(direct, directNests, directOccupants);
        const Seen slow = look(general, otherNests.get(), otherOccupants.get());
        // Checked for the general path alone; the next comparison carries it over to the direct
        // one.
        EXPECT_EQ(slow.left, 0u) << c.label;
        EXPECT_EQ(fast.left, slow.left) << c.label;
        EXPECT_EQ(fast.nest, slow.nest) << c.label;
        EXPECT_EQ(fast.nest != jovPosition(1, 1), c.taken) << c.label;
        EXPECT_EQ(fast.point, slow.point) << c.label;
        EXPECT_EQ(fast.occupantsAsked, slow.occupantsAsked) << c.label;
        EXPECT_EQ(fast.occupants, slow.occupants) << c.label;
        EXPECT_EQ(fast.chosen, slow.chosen) << c.label;
    }
}

// The names the rules know are "Fuel getter" and "Nest getter", so the short forms are refused.
// The errors of both loads gather in one list, in the order of loading, and the exact texts are
// fixed here.
TEST(NestAndFireRules, GetterBindingsAreChecked)
{
    World world;
    world.load(rule("Fire Spread", getter("Closest Individual Search (Single Species)", "fuel") +
                                       use("Fuel", "fuel")));
    world.load(rule("Find Unoccupied Nest", getter("Closest Individual Search (Single Species)", "nest") +
                                                use("Nest", "nest")));
    EXPECT_EQ(world.errors, (std::vector<jovString>{
                                "Unrecognized name 'Fuel' for the info getter in a behavior rule",
                                "Unrecognized name 'Nest' for the info getter in an eating behavior rule"}));
}

} // namespace


namespace nest_run_test {

// A look at a random point of the rectangle for the trait, its getters
// named by the number.
std::string look(int n, const std::string &trait, const std::string &check = "true", const std::string &reach = "8",
                 const std::string &rect = param("Max X", "100") + param("Max Y", "50"),
                 const std::string &inside = std::string())
{
    // A number used twice in one chain would give two getters the same id, so each look in a shape
    // has its own. The last argument goes inside the rule element, which is how a rule is put
    // under a look.
    const std::string id = std::to_string(n);
    return rule("Find Unoccupied Nest",
                getter("Random in Rect Search", "cell " + id, rect) +
                    getter("Floating Rectangular Individual Search 2 (Multiple Species)", "occupant " + id,
                           "<Parameter><ParameterName>Species to search for</ParameterName><ParameterValue>Mouse"
                           "</ParameterValue><ParameterValue>Vole</ParameterValue></Parameter>" +
                               param("Grid search distance", "1")) +
                    use("Nest getter", "cell " + id) + use("Nest occupant getter", "occupant " + id) +
                    traitParam("Nest trait", "Vole", trait) + param("Check for occupancy", check) +
                    param("Maximum conspecific distance", reach) + inside);
}

} // namespace nest_run_test

// Compares two ways of running the same chain: as a whole, where looks in a row may be handled
// together, and rule by rule. Results, marks, traits, asked getters and use of random numbers must
// agree, so any shortcut for a run of looks has to stay invisible.
TEST(FindUnoccupiedNest, ARunOfLooksInAChainLooksAsEachRuleInTurnDoes)
{
    using namespace nest_run_test;
    // The shapes contain mark rules, so these have to be registered before the texts are loaded.
    behtest::registerJournalRules();
    struct Shape
    {
        const char *name;
        ZylModel::EdgeType edge;
        std::string rules;
    };
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += look(i, "Nest");
    // The rectangle of the crowded cell below.
    const std::string crowded = param("Min X", "70") + param("Max X", "70.9") + param("Min Y", "10") +
                                param("Max Y", "10.9");
    const std::vector<Shape> shapes = {
        {"ten looks", ZylModel::ReflectingEdge, mark("first") + ten + mark("last")},
        {"ten looks, wrapping", ZylModel::WraparoundEdge, ten},
        {"rules between", ZylModel::ReflectingEdge,
         mark("a") + look(0, "Nest") + look(1, "Nest") + mark("b") + look(2, "Den") + look(3, "Nest") +
             look(4, "Den")},
        {"one look alone", ZylModel::ReflectingEdge, mark("a") + look(0, "Nest") + mark("b")},
        {"a look with a rule under it", ZylModel::AbsorbingEdge,
         look(0, "Nest") + look(1, "Den", "true", "8", param("Max X", "100") + param("Max Y", "50"), mark("under")) +
             look(2, "Nest") + look(3, "Den")},
        {"checks and rectangles", ZylModel::ReflectingEdge,
         look(0, "Nest") + look(1, "Den", "false") +
             look(2, "Den", "true", "3", param("Min X", "30") + param("Max X", "40") + param("Max Y", "50")) +
             look(3, "Nest", "true", "0") +
             look(4, "Nest", "true", "30", param("Min X", "100") + param("Max X", "120") + param("Max Y", "50"))},
        {"a rule that stops the chain", ZylModel::ReflectingEdge,
         look(0, "Nest") + look(1, "Den") + mark("stop", false) + look(2, "Nest") + look(3, "Den")},
        // Looks that draw another way between the points' draws: one among
        // several in a crowded cell, two points of a rectangle.
        {"other draws between looks", ZylModel::ReflectingEdge,
         look(0, "Nest") + look(1, "Den", "true", "0.1", crowded) + look(2, "Nest") +
             look(3, "Nest", "true", "8", param("Max X", "100") + param("Max Y", "50") +
                                              param("Number of positions to find", "2")) +
             look(4, "Den", "true", "0.1", crowded) + look(5, "Den", "true", "0.1", crowded) + look(6, "Nest")},
    };
    for (const Shape &shape : shapes) {
        World world(100.0f, 50.0f, shape.edge);
        ZylModel::Trait *traits[2] = {nullptr, nullptr};
        const char *names[2] = {"Nest", "Den"};
        for (int t = 0; t < 2; ++t) {
            ZylModel::TraitCreationInfo info;
            info.name = names[t];
            info.traitType = ZylModel::PositionTraitType;
            info.initType = ZylModel::DefaultValueInit;
            info.defaultPosition = jovPosition(1, 1);
            traits[t] = world.vole.addTrait(&info, -1);
        }
        const std::string text = "<BehaviorRule><Nickname>move</Nickname>" + shape.rules + "</BehaviorRule>";
        // Both copies have the same getters and parameters; what differs is how turn() runs them.
        // Separate copies keep anything one chain has stored from helping the other.
        ZylModel::BehaviorRule *direct = world.load(text);
        ZylModel::BehaviorRule *general = world.load(text);
        ASSERT_TRUE(direct && general) << shape.name;
        ASSERT_TRUE(world.errors.empty()) << shape.name << ": " << world.errors.front().toCString();

        // Voles to look for a nest, and mice and voles in the way.
        std::vector<ZylModel::IndividualImp *> subjects;
        for (const jovPosition &p : {jovPosition(0.5f, 0.5f), jovPosition(99.5f, 49.5f), jovPosition(35, 25),
                                     jovPosition(52, 22), jovPosition(15, 45)})
            subjects.push_back(world.add(world.vole, p.x, p.y));
        // Spreads 40 individuals in a fixed pattern, with a vole at every third step: i = 1 gives
        // a mouse at (37.5, 23.5). The pattern needs no random numbers, so the scene is the same
        // in each run.
        for (int i = 0; i < 40; ++i)
            world.add(i % 3 ? world.mouse : world.vole, float((i * 37) % 100) + 0.5f, float((i * 23) % 50) + 0.5f);
        for (int i = 0; i < 6; ++i)
            world.add(world.mouse, 51.0f + float(i), 23.0f);
        for (const jovPosition &p : {jovPosition(70.2f, 10.2f), jovPosition(70.4f, 10.7f), jovPosition(70.8f, 10.3f)})
            world.add(p.x > 70.5f ? world.vole : world.mouse, p.x, p.y);
        // The chain is also run without a subject, which is why the trait steps in turn() are
        // skipped for null.
        subjects.push_back(nullptr);

        struct Turn
        {
            bool result = false;
            std::vector<std::string> journal;
            jovPosition held[2];
            std::vector<bool> asked;
            // The next number after the run. From the same seed it is equal for both ways only if
            // they used the same number of draws, which catches a shortcut that draws more or less
            // than the rules would.
            float nextDraw = 0.0f;
        };
        const auto turn = [&](ZylModel::BehaviorRule *chain, bool asChain, ZylModel::IndividualImp *subject,
                              unsigned seed) {
            Turn made;
            if (subject)
                for (ZylModel::Trait *trait : traits)
                    subject->setPositionTraitValue(trait, jovPosition(1, 1));
            journal().clear();
            // Seeded just before the run, so that both ways start from the same point of the
            // sequence.
            jovRandom::initRandSeed(seed);
            if (asChain) {
                made.result = chain->doRules(subject, world.site.get());
            } else {
                // Each rule in turn through its own doRules, while each answers true.
                made.result = chain->doRule(subject, world.site.get());
                for (int i = 0; made.result && i < chain->getNumSubrules(); ++i)
                    made.result = chain->getSubrule(i)->doRules(subject, world.site.get());
            }
            made.nextDraw = jovRandom::random01();
            made.journal = journal();
            if (subject)
                for (int t = 0; t < 2; ++t)
                    made.held[t] = subject->getPositionTraitValue(traits[t]);
            // Records which occupant getters hold an answer. This has to come before the reset
            // below, which prepares the chain for the next turn.
            for (int i = 0; i < chain->getNumSubrules(); ++i)
                for (ZylModel::InfoGetter *own : chain->getSubrule(i)->getOwnInfoGetters())
                    if (auto *occupants = dynamic_cast<ZylModel::IndividualGetter *>(own))
                        made.asked.push_back(occupants->isCached());
            chain->resetGetters();
            return made;
        };
        // Between rounds: nothing, a reach changed, a look added at the end.
        for (int round = 0; round < 3; ++round) {
            // Raises each reach by 4, so 8 becomes 12 and 0 becomes 4, after the chains have
            // already run. A chain that had kept the old values would now differ from the rules
            // run in turn. Rules without the parameter, such as marks, fail the cast and are left
            // alone.
            if (round == 1) {
                for (ZylModel::BehaviorRule *chain : {direct, general})
                    for (int i = 0; i < chain->getNumSubrules(); ++i)
                        if (auto *reach = dynamic_cast<ZylModel::FloatParameter *>(
                                chain->getSubrule(i)->getParameter("Maximum conspecific distance")))
                            reach->setFloat(reach->getFloat() + 4.0f);
            }
            if (round == 2) {
                for (ZylModel::BehaviorRule *chain : {direct, general}) {
                    // The new look has the default reach of 8, as it is made after the round that
                    // raised the others. Loading also puts it in the world's list of rules, which
                    // has to let go of it before the chain takes it, or it would be deleted twice.
                    ZylModel::BehaviorRule *added = world.load(look(20, "Den"));
                    ASSERT_TRUE(added);
                    // Owned by the chain from here on.
                    for (auto &kept : world.rules)
                        if (kept.get() == added)
                            kept.release();
                    chain->addSubrule(added);
                }
            }
            for (size_t s = 0; s < subjects.size(); ++s) {
                // Six subjects, three seeds and three rounds give 54 comparisons for each shape.
                for (unsigned seed : {3u, 17u, 40u}) {
                    const std::string where = std::string(shape.name) + " round " + std::to_string(round) +
                                              " subject " + std::to_string(s) + " seed " + std::to_string(seed);
                    const Turn fast = turn(direct, true, subjects[s], seed);
                    const Turn slow = turn(general, false, subjects[s], seed);
                    EXPECT_EQ(fast.result, slow.result) << where;
                    EXPECT_EQ(fast.journal, slow.journal) << where;
                    EXPECT_EQ(fast.held[0], slow.held[0]) << where;
                    EXPECT_EQ(fast.held[1], slow.held[1]) << where;
                    EXPECT_EQ(fast.asked, slow.asked) << where;
                    EXPECT_EQ(fast.nextDraw, slow.nextDraw) << where;
                }
            }
        }
    }
}

} // namespace nest_fire_rules_test
