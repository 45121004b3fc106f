// The placers' direct neighbour search must answer exactly as the getter
// does through the general query: the same individuals in the same order and
// the same draws, at every edge rule, distance and position (borders and
// points off the grid included); and it must leave every other case to the
// general path.

#include "../population/RuleWorld.h"

#include "model/site/EnvironmentImp.h"
#include "model/immigration/ImmRuleParts.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/immigration/PlacerNeighborSearch.h"
#include "model/organism/TraitBase.h"
#include "model/rule/BehaviorRule.h"
#include "model/param/ObjectParameters.h"
#include "model/population/GetterQueries.h"
#include "model/rule/InfoGetter.h"

#include "jovTools/calc/jovRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace placer_neighbor_search_test {

namespace {

using namespace ruleworld;

// A site of 5 x 3 cells of 10 from the origin given, with fish and crabs,
// several fish sharing cells, under the edge rule given.
struct EdgeWorld
{
    // Builds the grid at any origin, so that a search which forgets to take the origin off a
    // position gives itself away. The same edge rule goes to the model site and to the running
    // site made from it.
    explicit EdgeWorld(EdgeType edge, float originX = 0.0f, float originY = 0.0f, bool populated = true)
        : site(new ModelSiteImp("A", true, jovTools::jovRect(originX, originX + 50.0f, originY, originY + 30.0f), true,
                                10.0f, edge, jovTools::RungaKutta, 1.0f))
    {
        registerEngine();
        // The model holds plain pointers; the site and the species are owned by the members of
        // this struct.
        model.sites.push_back(site.get());
        owned.emplace_back(new SpeciesImp("Fish"));
        owned.emplace_back(new SpeciesImp("Crab"));
        fish = owned[0].get();
        crab = owned[1].get();
        // Colour is what the trait filter test filters on, and what the shifting rule is attached
        // to.
        addDiscreteTrait(*fish, "Colour", {"Red", "Blue"}, "Red");
        model.species = {fish, crab};
        std::list<SpeciesImp *> all(model.species.begin(), model.species.end());
        running.reset(site->makeSimulationSite(all, {}, edge));
        // Every third spot gets a crab, counting from the third, which makes 10 fish and 4 crabs.
        // The fish fill five cells, the crabs stand in four, and the two species share the cell at
        // (45, 25). Several spots lie at the very rim of the site.
        const float spots[][2] = {{5, 5},   {5, 5},   {15, 5},  {45, 25}, {45, 25}, {45, 25}, {25, 15},
                                  {0, 0},   {49, 0},  {0, 29},  {49, 29}, {35, 15}, {15, 25}, {25, 15}};
        int i = 0;
        for (const auto &spot : spots) {
            if (!populated)
                break;
            jovPosition p(originX + spot[0], originY + spot[1]);
            running->createIndividual(i++ % 3 == 2 ? crab : fish, p, false);
        }
    }
    // Members are destroyed in reverse order, so the running site goes before the model site.
    // Clearing the pointer first means the model site is not left pointing at a running site that
    // is gone.
    ~EdgeWorld() { site->setSimulationSite(nullptr); }
    // Reads a getter of the kind given. An empty species leaves the parameter out altogether,
    // which gives a getter that searches for nobody, or room for a list passed in more. The world
    // owns the getter, so the pointer returned lasts as long as the world does.
    InfoGetter *load(const std::string &kind, const std::string &species, const std::string &more)
    {
        const std::string xml = "<InfoGetter><InfoGetterName>" + kind + "</InfoGetterName>" +
                                (species.empty() ? std::string() : parameterXml("Species to search for", species.c_str())) +
                                more + "</InfoGetter>";
        std::unique_ptr<jovXMLElement> element = parse(xml);
        getters.emplace_back(InfoGetter::loadGetter(element.get(), &model, links, &errors));
        return getters.back().get();
    }

    WorldModel model;
    std::unique_ptr<ModelSiteImp> site;
    std::vector<std::unique_ptr<SpeciesImp>> owned;
    SpeciesImp *fish = nullptr;
    SpeciesImp *crab = nullptr;
    // Declared after the site and the species because it is built from them, and so has to be
    // destroyed before them.
    std::unique_ptr<SimulationSiteImp> running;
    std::vector<std::unique_ptr<InfoGetter>> getters;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// The two getter kinds that the direct search takes on in these tests. The strings are looked up
// as they stand, so they have to match the registered names letter for letter.
const char *const kBlock = "Floating Rectangular Individual Search 2 (Single Species)";
const char *const kBlockOfSeveral = "Floating Rectangular Individual Search 2 (Multiple Species)";

// "Species to search for" listing the species named.
std::string speciesList(const std::vector<const char *> &names)
{
    // One parameter with a value for each name, in the order given and with repeats kept, since
    // both can change the order of the answer.
    std::string xml = "<Parameter><ParameterName>Species to search for</ParameterName>";
    for (const char *name : names)
        xml += std::string("<ParameterValue>") + name + "</ParameterValue>";
    return xml + "</Parameter>";
}

// The distance counts cells, not units of length. The cell counts tested at the end of the file
// are had with distance 1.
std::string distance(int cells)
{
    return parameterXml("Grid search distance", std::to_string(cells).c_str());
}

} // namespace

// Asks the getter and the direct search the same question and compares the individuals, their
// order and the draws used. An equal set in another order would fail as well, since the vectors
// are compared element by element.
TEST(PlacerNeighborSearch, AnswersAsTheGetterAtEveryEdgeDistanceAndPosition)
{
    const EdgeType edges[] = {ReflectingEdge, AbsorbingEdge, WraparoundEdge, StickyEdge};
    // Offsets from the origin, chosen for the hard places: on cell borders such as (10, 10), on
    // the far corner (50, 30), just inside it, and well off the grid on either side.
    const float points[][2] = {{0, 0},    {5, 5},     {10, 10},  {49.9f, 29.9f}, {50, 30}, {75, 45},
                               {-5, -5},  {-10.5f, 3}, {3, -12},  {25, 15},       {45, 0},  {0, 25},
                               {19.99f, 20}, {35, 29.5f}};
    const float origins[][2] = {{0, 0}, {-20, 7.5f}};
    // Eight runs are the four edge rules at the first origin, then the same four at the second:
    // run 5 is AbsorbingEdge at (-20, 7.5).
    for (int run = 0; run < 8; ++run) {
        const EdgeType edge = edges[run % 4];
        const float ox = origins[run / 4][0];
        const float oy = origins[run / 4][1];
        EdgeWorld world(edge, ox, oy);
        // Distance 7 reaches past the whole grid of 5 x 3 cells from wherever it starts, so
        // clipping or wrapping is put to work on both sides at once.
        for (int cells : {0, 1, 2, 3, 7}) {
            for (const char *species : {"Fish", "Crab"}) {
                InfoGetter *getter = world.load(kBlock, species, distance(cells));
                ASSERT_NE(getter, nullptr);
                PlacerNeighborSearch direct;
                ASSERT_TRUE(direct.prepare(getter));
                for (const auto &point : points) {
                    const jovPosition p(ox + point[0], oy + point[1]);
                    const std::string where = "edge " + std::to_string(int(edge)) + " distance " +
                                              std::to_string(cells) + " " + species + " at " +
                                              std::to_string(p.x) + "," + std::to_string(p.y);
                    // The null entry is there to be thrown away: an answer must replace what the
                    // vector held, not be added to it.
                    std::vector<Individual *> general = {nullptr};
                    std::vector<Individual *> fast = {nullptr};
                    int generalDraws = 0;
                    int fastDraws = 0;
                    {
                        ScriptedDraws draws({});
                        ScriptedDraws::taken() = 0;
                        // Without this the getter could answer from what it cached for the point
                        // before.
                        getter->resetGetter();
                        GetterQueries::allIndividuals(getter, world.running.get(), p, nullptr, general);
                        generalDraws = ScriptedDraws::taken();
                        // The general query leaves its answer cached in the getter, and the direct
                        // search refuses a getter with a cached answer, so it has to be reset
                        // again before find.
                        getter->resetGetter();
                        ScriptedDraws::taken() = 0;
                        ASSERT_TRUE(direct.find(p, world.running.get(), fast)) << where;
                        fastDraws = ScriptedDraws::taken();
                        ScriptedDraws::taken() = 0;
                        // The flag reports emptiness: it becomes true when nobody is found, the
                        // reverse of what the method's name suggests.
                        bool nobody = false;
                        ASSERT_TRUE(direct.findAnybody(p, world.running.get(), nobody)) << where;
                        EXPECT_EQ(nobody, general.empty()) << where;
                        // Knowing whether somebody is there could be settled at the first
                        // individual met, yet the draws must still be as many as for the full
                        // search, or the rest of the run would part from the general path.
                        EXPECT_EQ(ScriptedDraws::taken(), generalDraws) << where;
                    }
                    EXPECT_EQ(fast, general) << where;
                    EXPECT_EQ(fastDraws, generalDraws) << where;
                    // The direct search must not mark the getter as cached: the next call would
                    // then be turned away.
                    EXPECT_FALSE(getter->isCached()) << where;
                }
            }
        }
    }
}

// The same comparison for a getter that lists several species, where the order of the list and
// repeats in it come into play as well.
TEST(PlacerNeighborSearch, AnswersAsAGetterOfSeveralSpeciesAtEveryEdgeDistanceAndPosition)
{
    const EdgeType edges[] = {ReflectingEdge, WraparoundEdge};
    const float points[][2] = {{0, 0},   {5, 5},       {10, 10}, {49.9f, 29.9f}, {50, 30}, {75, 45}, {-5, -5},
                               {3, -12}, {25, 15},     {45, 25}, {15, 5},        {0, 25},  {35, 29.5f}};
    // The lists cover two species, a single one, a repeat with another species in between, and a
    // plain repeat. Whatever the general query makes of a repeated species, the direct search must
    // do too.
    const std::vector<std::vector<const char *>> lists = {
        {"Fish", "Crab"}, {"Crab"}, {"Crab", "Fish", "Crab"}, {"Fish", "Fish"}};
    for (const EdgeType edge : edges) {
        EdgeWorld world(edge);
        for (int cells : {0, 1, 2}) {
            for (const auto &list : lists) {
                InfoGetter *getter = world.load(kBlockOfSeveral, "", speciesList(list) + distance(cells));
                ASSERT_NE(getter, nullptr);
                PlacerNeighborSearch direct;
                ASSERT_TRUE(direct.prepare(getter));
                for (const auto &point : points) {
                    const jovPosition p(point[0], point[1]);
                    const std::string where = "edge " + std::to_string(int(edge)) + " distance " +
                                              std::to_string(cells) + " " + std::to_string(list.size()) +
                                              " listed, first " + list[0] + " at " + std::to_string(p.x) + "," +
                                              std::to_string(p.y);
                    // Left empty here while fast holds a null entry, so the two agree just when
                    // find clears its vector first.
                    std::vector<Individual *> general;
                    std::vector<Individual *> fast = {nullptr};
                    ScriptedDraws draws({});
                    ScriptedDraws::taken() = 0;
                    getter->resetGetter();
                    GetterQueries::allIndividuals(getter, world.running.get(), p, nullptr, general);
                    const int generalDraws = ScriptedDraws::taken();
                    getter->resetGetter();
                    ScriptedDraws::taken() = 0;
                    ASSERT_TRUE(direct.find(p, world.running.get(), fast)) << where;
                    EXPECT_EQ(ScriptedDraws::taken(), generalDraws) << where;
                    EXPECT_EQ(fast, general) << where;
                    ScriptedDraws::taken() = 0;
                    bool nobody = false;
                    ASSERT_TRUE(direct.findAnybody(p, world.running.get(), nobody)) << where;
                    EXPECT_EQ(nobody, general.empty()) << where;
                    EXPECT_EQ(ScriptedDraws::taken(), generalDraws) << where;
                    EXPECT_FALSE(getter->isCached()) << where;
                }
            }
        }
    }
    // A list with no species, or an empty entry, is left to the general path.
    EdgeWorld world(ReflectingEdge);
    PlacerNeighborSearch direct;
    // prepare looks at the kind of getter and accepts this one; it is find that sees there is no
    // species to search for and declines.
    ASSERT_TRUE(direct.prepare(world.load(kBlockOfSeveral, "", distance(1))));
    std::vector<Individual *> found;
    EXPECT_FALSE(direct.find(jovPosition(5, 5), world.running.get(), found));
}

// Goes through the cases in which the direct search has to return false, so that the caller asks
// the getter instead. prepare settles the kind once, while find looks at the getter's settings and
// state anew on each call.
TEST(PlacerNeighborSearch, LeavesEveryOtherCaseToTheGeneralPath)
{
    EdgeWorld world(ReflectingEdge);
    const jovPosition p(5, 5);
    std::vector<Individual *> found = {nullptr};
    PlacerNeighborSearch direct;

    // Other kinds, even of the same family, are not answered here.
    EXPECT_FALSE(direct.prepare(nullptr));
    EXPECT_FALSE(direct.prepare(world.load("Floating Rectangular Individual Search 1 (Single Species)", "Fish",
                                           parameterXml("Search distance", "5"))));
    EXPECT_FALSE(direct.prepare(world.load("Circular Individual Search (Single Species)", "Fish",
                                           parameterXml("Search distance", "5"))));
    // A refused getter is not remembered, so find has nothing to work with and declines too.
    EXPECT_EQ(direct.getter(), nullptr);
    EXPECT_FALSE(direct.find(p, world.running.get(), found));

    ScriptedDraws draws({});
    ScriptedDraws::taken() = 0;
    // A getter with a trait filter.
    InfoGetter *filtered = world.load(
        kBlock, "Fish",
        distance(1) + "<TraitFilter><TraitFilterType>discrete</TraitFilterType><Parameter><ParameterName>Trait to "
                      "filter</ParameterName><SpeciesTraitParameterValue><SpeciesName>Fish</SpeciesName><TraitName>"
                      "Colour</TraitName></SpeciesTraitParameterValue></Parameter>" +
            parameterXml("Filter trait states", "Red") + "</TraitFilter>");
    ASSERT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    // Accepted by kind; the trait filter is noticed at the search itself.
    ASSERT_TRUE(direct.prepare(filtered));
    EXPECT_FALSE(direct.find(p, world.running.get(), found));

    // A getter asked to keep to an environment.
    InfoGetter *placed = world.load(kBlock, "Fish", distance(1));
    ASSERT_TRUE(direct.prepare(placed));
    // First shows that the plain getter is answered, so that the refusal below can be put down to
    // the environment alone.
    ASSERT_TRUE(direct.find(p, world.running.get(), found));
    DiscreteEnvironmentImp terrain("Terrain", GridLayer, 1.0f);
    auto *environment = dynamic_cast<EnvironmentParameter *>(placed->getParameter("Environment"));
    ASSERT_NE(environment, nullptr);
    environment->setObject(&terrain);
    EXPECT_FALSE(direct.find(p, world.running.get(), found));
    // The terrain is a local declared after the world and is destroyed before it, so the getter
    // must not go on pointing at it.
    environment->setObject(nullptr);

    // A getter whose answer is cached answers from its cache.
    InfoGetter *cached = world.load(kBlock, "Fish", distance(1));
    ASSERT_TRUE(direct.prepare(cached));
    std::vector<Individual *> first;
    // Asked at (45, 25), while p is (5, 5): a cached getter repeats its earlier answer whatever
    // the position, and a direct search at p would give a different one.
    GetterQueries::allIndividuals(cached, world.running.get(), jovPosition(45, 25), nullptr, first);
    ASSERT_TRUE(cached->isCached());
    EXPECT_FALSE(direct.find(p, world.running.get(), found));

    // A getter searching no species.
    ASSERT_TRUE(direct.prepare(world.load(kBlock, "", distance(1))));
    // Set back to the null entry so that the last check can tell whether a declined search wrote
    // to it.
    found = {nullptr};
    const int before = ScriptedDraws::taken();
    EXPECT_FALSE(direct.find(p, world.running.get(), found));
    bool nobody = true;
    EXPECT_FALSE(direct.findAnybody(p, world.running.get(), nobody));
    // Declining has to be free of draws, since the general path that follows takes its own.
    EXPECT_EQ(ScriptedDraws::taken(), before);
    EXPECT_EQ(found, std::vector<Individual *>({nullptr})) << "nothing written when the general path answers";
}

namespace {

// Answers as the engine's getters do, but installed as a stand-in: the
// placers then take the general path.
void generalAll(InfoGetter *getter, SimulationSiteImp *site, const jovPosition &position, Individual *focal,
                std::vector<Individual *> &found)
{
    // The reference positions are pointers to positions that may be changed, so the const argument
    // has to be copied first.
    jovPosition reference = position;
    const ReferencePositions positions = {&reference};
    // The cast takes it that the getter is one that searches for individuals, as the kinds loaded
    // in this file's placer runs are.
    const std::vector<Individual *> &answer =
        static_cast<IndividualGetter *>(getter)->foundIndividuals(site, positions, focal);
    found.insert(found.end(), answer.begin(), answer.end());
}

// What two runs are compared by: where the fish stand, in the order of the site's list and with
// those from the start included, and how far the random stream has moved.
struct PlacedRun
{
    std::vector<std::pair<float, float>> fish;
    // The number of draws taken in a scripted run; in a seeded run, the value that the generator
    // gives next.
    int draws = 0;
};

// How a run of the rule is set up beyond the placer: the attempts and the
// number asked for, more getters declared on the rule, and whether the
// program's generator (seeded) draws instead of a script.
struct RunSetup
{
    int attempts = 40;
    int immigrants = 12;
    std::string moreGetters;
    long seed = 0; // 0: scripted draws
    bool shiftFirst = false; // an initialising rule moves the first fish one cell on at each fish made
    const char *getterKind = kBlock;
    std::string searched = parameterXml("Species to search for", "Fish");
    bool emptySite = false; // the site starts without fish and crabs
};

// Moves the first individual of the species of the one it runs on one cell
// (10) to the right, round the site of 50: while a rule places, a cell it
// may have read before empties and another fills.
class ShiftFirstRule : public BehaviorRule
{
public:
    // Moves the front fish of the site's list, not the one just made. It is attached to a trait
    // after the site has been filled, so it runs for the fish that the rule makes and not for
    // those there at the start.
    bool doRule(Individual *individual, SimulationSite *site) override
    {
        auto *running = static_cast<SimulationSiteImp *>(site);
        auto *first = static_cast<IndividualImp *>(running->getIndividuals(individual->getSpecies())->front());
        // A copy, because the move that follows changes the individual's own position.
        const jovPosition p = first->getPosition();
        // The remainder brings a fish in the last column back to the first: 45 + 10 = 55 becomes
        // 5.
        running->moveIndividual(first, jovPosition(std::fmod(p.x + 10.0f, 50.0f), p.y));
        return true;
    }
};

// Builds a new world, runs the rule once and reports the outcome. With general set, the installed
// query sends the placers along the general path; otherwise they are free to search directly. Two
// calls that differ just in that flag must return the same result.
PlacedRun placeFish(const std::string &placer, const std::string &placerParts, const std::string &getterCells,
                    bool general, const RunSetup &setup = RunSetup())
{
    EdgeWorld world(WraparoundEdge, 0.0f, 0.0f, !setup.emptySite);
    if (general)
        GetterQueries::install(&generalAll, nullptr, nullptr);
    // The placer refers to its getter by the ID "taken". Further getters are declared on the rule
    // after it, so the rule has more to reset than the placer uses.
    const std::string xml =
        "<ImmigrationRule><MixMatch>true</MixMatch><RuleName>Shoal</RuleName><InfoGetter><InfoGetterName>" +
        std::string(setup.getterKind) + "</InfoGetterName><InfoGetterID>taken</InfoGetterID>" + setup.searched +
        getterCells + "</InfoGetter>" + setup.moreGetters +
        parameterXml("Placement attempts", std::to_string(setup.attempts).c_str()) +
        "<Number><NumberName>Fixed Number</NumberName>" +
        parameterXml("Number of immigrants", std::to_string(setup.immigrants).c_str()) +
        "</Number><Placer><PlacerName>" + placer +
        "</PlacerName>" + placerParts + "<UseInfoGetter><UseName>Neighbor getter</UseName><InfoGetterID>taken</InfoGetterID>"
        "</UseInfoGetter></Placer></ImmigrationRule>";
    std::unique_ptr<jovXMLElement> element = parse(xml);
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    std::unique_ptr<ImmigrationRule> rule(
        ImmigrationRule::loadImmigrationRule(element.get(), world.fish, &world.model, links, &errors));
    if (setup.shiftFirst)
        dynamic_cast<TraitCommon &>(*world.fish->getTrait("Colour")).setInitializingRule(new ShiftFirstRule);
    PlacedRun run;
    if (!rule) {
        ADD_FAILURE() << "no rule";
        // This early way out has to take the query away as well, since it is global and would
        // change the tests that run next.
        GetterQueries::install(nullptr, nullptr, nullptr);
        return run;
    }
    EXPECT_TRUE(errors.empty()) << errors.front().toCString();
    if (setup.seed != 0) {
        // The program's generator: the draws of the run are told by the
        // value drawn after it.
        jovRandom::initRandSeed(setup.seed);
        rule->doRule(world.site.get(), 0);
        // Two runs that started from the same seed and used the same number of draws get the same
        // next value, so one more or one less shows up here without counting.
        run.draws = int(jovRandom::randomInt(1000000));
    } else {
        // A fixed stream of draws spread over the site.
        std::vector<float> script;
        // The steps give 0, 0.919, 0.838, 0.757 and so on. 7919 shares no factor with 1000, so a
        // thousand different values pass before the stream repeats.
        for (int i = 0; i < 2000; ++i)
            script.push_back(float((i * 7919) % 1000) / 1000.0f);
        ScriptedDraws draws(script);
        ScriptedDraws::taken() = 0;
        rule->doRule(world.site.get(), 0);
        run.draws = ScriptedDraws::taken();
    }
    GetterQueries::install(nullptr, nullptr, nullptr);
    // Read after the run and in list order, so fish placed at the same spots in a different order
    // count as a difference.
    for (Individual *one : *world.running->getIndividuals(world.fish))
        run.fish.emplace_back(one->getPosition().x, one->getPosition().y);
    return run;
}

} // namespace

// Runs the placers listed here down both paths, on equal worlds with equal draws. A single
// decision taken differently would shift the draws after it and so show in the positions.
TEST(PlacerNeighborSearch, APlacerRunPlacesAsTheGeneralPathDoes)
{
    const std::string rect = parameterXml("Min X", "0") + parameterXml("Max X", "50") + parameterXml("Min Y", "0") +
                             parameterXml("Max Y", "30");
    const std::string inner = parameterXml("Min X", "10") + parameterXml("Max X", "20") +
                              parameterXml("Min Y", "0") + parameterXml("Max Y", "30");
    // The first placer appears twice, with and without a rectangle, because the rectangle changes
    // which candidates it takes.
    const std::vector<std::pair<const char *, std::string>> placers = {
        {"Random Not Near Neighbors Placement", ""},
        {"Random Not Near Neighbors Placement", inner},
        {"Random Not Near Mulitple Species Placement", ""},
        {"Random Not Near Neighbors In Rect Placement", rect},
        {"Displacement Placement", rect},
        {"Clumped Placement", parameterXml("Maximum distance between individuals", "20")},
    };
    for (const auto &placer : placers) {
        for (int cells : {1, 2}) {
            const PlacedRun general = placeFish(placer.first, placer.second, distance(cells), true);
            const PlacedRun fast = placeFish(placer.first, placer.second, distance(cells), false);
            EXPECT_EQ(fast.fish, general.fish) << placer.first << " distance " << cells;
            EXPECT_EQ(fast.draws, general.draws) << placer.first << " distance " << cells;
            // Guards against a run that proves little: 12 immigrants use 24 draws for one position
            // each, so more than that means that something beyond a first try took place.
            EXPECT_GT(general.draws, 24) << placer.first;
        }
    }
}

// Takes the one placer through many settings, because tries run on across passes: what is known
// about the cells from one try has to be right still after a fish is placed, after another is
// moved, and after other getters are reset.
TEST(PlacerNeighborSearch, RunsOfTriesAcrossPassesPlaceAsTheGeneralPathDoes)
{
    // The site has 15 cells, 8 of them holding fish already: asking for more
    // immigrants than free cells, or for few attempts, ends the rule with
    // passes left unused or immigrants unplaced.
    const std::string other = std::string("<InfoGetter><InfoGetterName>") + kBlock +
                              "</InfoGetterName><InfoGetterID>unused</InfoGetterID>" +
                              parameterXml("Species to search for", "Crab") + distance(1) + "</InfoGetter>";
    const std::string inner = parameterXml("Min X", "10") + parameterXml("Max X", "20") +
                              parameterXml("Min Y", "0") + parameterXml("Max Y", "30");
    struct Case
    {
        const char *what;
        std::string placerParts;
        RunSetup setup;
    };
    // The numbers are attempts, immigrants, more getters and seed, in that order: {200, 6, "", 11}
    // makes 200 attempts for 6 immigrants with seed 11. A seed of 0 means scripted draws. A true
    // after the seed moves a fish at each one made, and a true at the very end empties the site.
    const std::vector<Case> cases = {
        {"seeded, enough attempts", "", {200, 6, "", 11}},
        {"seeded, more immigrants than free cells", "", {300, 12, "", 12}},
        {"seeded, one attempt", "", {1, 7, "", 13}},
        {"seeded, three attempts", "", {3, 9, "", 14}},
        {"seeded, excluded rectangle", inner, {60, 5, "", 15}},
        {"scripted, one immigrant", "", {40, 1, "", 0}},
        {"scripted, many immigrants", "", {25, 40, "", 0}},
        {"seeded, the rule resets another getter", "", {200, 6, other, 16}},
        {"scripted, the rule resets another getter", "", {40, 12, other, 0}},
        {"seeded, each fish made moves another on", "", {200, 6, "", 17, true}},
        {"seeded, each fish made moves another on, many asked", "", {300, 12, "", 18, true}},
        {"scripted, each fish made moves another on", "", {40, 12, "", 0, true}},
        {"seeded, searching fish and crabs", "", {300, 12, "", 21, false, kBlockOfSeveral, speciesList({"Fish", "Crab"})}},
        {"seeded, searching crabs and fish", "", {40, 12, "", 24, false, kBlockOfSeveral, speciesList({"Crab", "Fish"})}},
        {"seeded, searching crabs only", "", {300, 12, "", 22, false, kBlockOfSeveral, speciesList({"Crab"})}},
        {"seeded, searching fish and crabs, each fish made moves another on", "",
         {300, 12, "", 23, true, kBlockOfSeveral, speciesList({"Fish", "Crab"})}},
        {"seeded, an empty site", "", {300, 12, "", 25, false, kBlock, speciesList({"Fish"}), true}},
        {"seeded, an empty site, more immigrants than cells", "", {300, 20, "", 26, false, kBlock, speciesList({"Fish"}), true}},
        {"scripted, an empty site searching fish and crabs", "",
         {40, 12, "", 0, false, kBlockOfSeveral, speciesList({"Fish", "Crab"}), true}},
    };
    for (const Case &one : cases) {
        const PlacedRun general =
            placeFish("Random Not Near Neighbors Placement", one.placerParts, distance(1), true, one.setup);
        const PlacedRun fast =
            placeFish("Random Not Near Neighbors Placement", one.placerParts, distance(1), false, one.setup);
        EXPECT_EQ(fast.fish, general.fish) << one.what;
        EXPECT_EQ(fast.draws, general.draws) << one.what;
        // The filled site starts with 10 fish, so more than 10 shows that the rule placed at least
        // one; from an empty site more than 5 are asked for.
        EXPECT_GT(general.fish.size(), size_t(one.setup.emptySite ? 5 : 10))
            << one.what << ": the site's fish, if any, and some placed";
    }
}

// Compares counts kept in a cache with counts read straight from the cells, through three ways of
// bringing the cache up to date: the first read, rereading one cell, and being told of one
// individual filed.
TEST(PlacerNeighborSearch, KeptCellCountsAnswerAsTheCellsThemselvesAcrossBlocksAndAfterFiling)
{
    // Sites of 1 to 37 columns of 3 rows (cells of 10): the counts kept are
    // read a block of cells at a time, so the grids end inside the first
    // block, on its edge and beyond it. Fish gather in some cells, crabs in
    // others; each fish filed later has its cell read again at once. The
    // search looks for one species or several, among them one never filed
    // (eels).
    struct Search
    {
        const char *kind;
        std::string species;
    } searches[] = {{kBlock, parameterXml("Species to search for", "Fish")},
                    {kBlock, parameterXml("Species to search for", "Crab")},
                    {kBlockOfSeveral, speciesList({"Fish", "Crab"})},
                    {kBlockOfSeveral, speciesList({"Eel", "Crab"})},
                    {kBlockOfSeveral, speciesList({"Eel"})}};
    for (const Search &search : searches) {
        // With 3 rows these make 3, 15, 63, 66 and 111 cells.
        for (int columns : {1, 5, 21, 22, 37}) {
            const float width = 10.0f * float(columns);
            std::unique_ptr<ModelSiteImp> site(new ModelSiteImp("K", true,
                                                                jovTools::jovRect(0.0f, width, 0.0f, 30.0f), true,
                                                                10.0f, ReflectingEdge, jovTools::RungaKutta, 1.0f));
            registerEngine();
            WorldModel model;
            model.sites.push_back(site.get());
            std::unique_ptr<SpeciesImp> fish(new SpeciesImp("Fish"));
            std::unique_ptr<SpeciesImp> crab(new SpeciesImp("Crab"));
            // Known to the site but with no individual in it, so a search for eels has to count
            // zero, before and after the filing of other species.
            std::unique_ptr<SpeciesImp> eel(new SpeciesImp("Eel"));
            model.species = {fish.get(), crab.get(), eel.get()};
            std::list<SpeciesImp *> all(model.species.begin(), model.species.end());
            std::unique_ptr<SimulationSiteImp> running(site->makeSimulationSite(all, {}, ReflectingEdge));
            // Fills every second cell, leaving the others empty. Cells whose number divides by 4
            // get fish, the rest crabs, from one to three of them: cell 2 holds 3 crabs, cell 4
            // holds 2 fish.
            for (int i = 0; i < 3 * columns; i += 2) {
                jovPosition p(10.0f * float(i % columns) + 5.0f, 10.0f * float(i / columns) + 5.0f);
                for (int k = 0; k <= i % 3; ++k)
                    running->createIndividual(i % 4 == 0 ? fish.get() : crab.get(), p, false);
            }
            std::vector<TempLinkedParamValue> links;
            std::vector<jovString> errors;
            std::unique_ptr<jovXMLElement> element =
                parse(std::string("<InfoGetter><InfoGetterName>") + search.kind + "</InfoGetterName>" +
                      search.species + distance(1) + "</InfoGetter>");
            std::unique_ptr<InfoGetter> getter(InfoGetter::loadGetter(element.get(), &model, links, &errors));
            ASSERT_NE(getter, nullptr);
            PlacerNeighborSearch direct;
            ASSERT_TRUE(direct.prepare(getter.get()));
            OneCellCount probe;
            // The probe reads the cell itself on each call and so is the measure that the cache is
            // held to.
            ASSERT_TRUE(direct.oneCell(running.get(), probe));
            CellCountCache kept;
            kept.use(probe);
            auto compareAll = [&](const std::string &when) {
                // Each cell asked in a scattered order, and points off the site.
                for (int n = 0; n < 3 * columns; ++n) {
                    // Jumps about rather than going cell by cell: with 15 cells the order begins
                    // 0, 7, 14, 6, 13. The cache must not rely on neighbouring cells being asked
                    // one after the other.
                    const int cell = (n * 7) % (3 * columns);
                    // A point away from where the individuals stand, since the count goes by cell
                    // and not by distance.
                    const float x = 10.0f * float(cell % columns) + 2.5f;
                    const float y = 10.0f * float(cell / columns) + 7.5f;
                    EXPECT_EQ(kept.count(x, y), probe.count(x, y))
                        << search.species << ", " << columns << " columns, cell " << cell << " " << when;
                }
                // Points off the site go through the edge rule, and the cache has to settle them
                // as the probe does.
                EXPECT_EQ(kept.count(-5.0f, 5.0f), probe.count(-5.0f, 5.0f)) << when;
                EXPECT_EQ(kept.count(width + 20.0f, 45.0f), probe.count(width + 20.0f, 45.0f)) << when;
            };
            compareAll("at first");
            for (int i = 1; i < 3 * columns; i += 3) {
                jovPosition p(10.0f * float(i % columns) + 1.0f, 10.0f * float(i / columns) + 1.0f);
                running->createIndividual(fish.get(), p, false);
                // The row comes first, then the column. Without this call the cache would go on
                // giving the count from before the fish was filed.
                kept.reread(i / columns, i % columns);
            }
            compareAll("after filing");
            // Filing told as one individual of its species: fish (searched) and
            // crabs (not) in cells read before and not read yet (a fresh cache),
            // and enough fish in one cell to pass what a count can hold.
            CellCountCache told;
            told.use(probe);
            // Reads near the first cell alone, so that much of a larger grid has not been read
            // when the filing below is told.
            told.count(5.0f, 5.0f);
            // Files one individual and tells both caches of it. The species goes along because the
            // cache has to leave its count alone when that species is not searched for.
            auto fileOne = [&](SpeciesImp *species, int cell) {
                jovPosition p(10.0f * float(cell % columns) + 3.0f, 10.0f * float(cell / columns) + 6.0f);
                running->createIndividual(species, p, false);
                kept.filedOne(cell / columns, cell % columns, species);
                told.filedOne(cell / columns, cell % columns, species);
            };
            // Fish go to the even cells and a crab to the cell after each, wrapping round to cell
            // 0 at the end, so filled and empty cells both get newcomers.
            for (int i = 0; i < 3 * columns; i += 2) {
                fileOne(fish.get(), i);
                fileOne(crab.get(), (i + 1) % (3 * columns));
            }
            compareAll("after filing told as one");
            // Puts 208 fish and 52 crabs into cell 0, so searches for one species and for both
            // reach different totals there.
            for (int k = 0; k < 260; ++k)
                fileOne(k % 5 == 0 ? crab.get() : fish.get(), 0);
            compareAll("after filing many in one cell");
            for (int n = 0; n < 3 * columns; ++n) {
                const float x = 10.0f * float(n % columns) + 2.5f;
                const float y = 10.0f * float(n / columns) + 7.5f;
                // A cell first read after the filing already holds the newcomers, so having been
                // told of them as well must not count them twice.
                EXPECT_EQ(told.count(x, y), probe.count(x, y)) << columns << " columns, cell " << n << " fresh cache";
            }
            // The running site is destroyed before the model site at the end of the loop body, so
            // the model site has to let go of it first.
            site->setSimulationSite(nullptr);
        }
    }
}

} // namespace placer_neighbor_search_test
