// Trait filters on lists known to be of one species, and single-species
// area searches running their trait filters: a list of one species is
// filtered without asking each member its species, and a search copies its
// list only between filters. The answers, and their order, must be those of
// the plain filters.

#include "../behavior/BehaviorWorld.h"

#include "model/param/ObjectParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/population/TraitFilter.h"
#include "model/rule/InfoGetter.h"
#include "model/rule/AreaSearchAround.h"
#include "model/rule/AreaWalkAround.h"
#include "model/rule/InfoGetterAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace filtered_search_test {

using namespace behtest;
using ZylModel::Individual;
using ZylModel::IndividualImp;

namespace {

// Writes one parameter that holds a value element per state, in the order given. The states go in
// as raw XML text, so a state containing a markup character would break the parse.
std::string statesParam(const std::vector<std::string> &states)
{
    std::string text = "<Parameter><ParameterName>Filter trait states</ParameterName>";
    for (const std::string &state : states)
        text += "<ParameterValue>" + state + "</ParameterValue>";
    return text + "</Parameter>";
}

// The text is a complete filter element, so several of them can be joined with + behind a getter's
// parameters to make a chain of filters in that order.
std::string discreteFilter(const std::string &species, const std::string &trait, const std::vector<std::string> &states)
{
    return "<TraitFilter><TraitFilterType>discrete</TraitFilterType>" + traitParam("Trait to filter", species, trait) +
           statesParam(states) + "</TraitFilter>";
}

// The threshold is text as well, and it is written even for tests that compare the individuals or
// ignore the value, such as "highest value"; those callers pass "0".
std::string quantFilter(const std::string &species, const std::string &trait, const std::string &test,
                        const std::string &threshold)
{
    return "<TraitFilter><TraitFilterType>quantitative</TraitFilterType>" +
           traitParam("Trait to filter", species, trait) + param("Trait filter type", test) +
           param("Filter trait threshold", threshold) + "</TraitFilter>";
}

// Loads in two steps, first the filter from its XML and then the values of its pointer parameters.
// The parsed element is freed on return while the filter lives on. Failure shows as a null
// pointer, which the callers assert on; the loaded flag is only there because fromXML asks for it.
std::unique_ptr<ZylModel::TraitFilter> loadFilter(World &world, const std::string &text)
{
    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
    bool loaded = false;
    std::unique_ptr<ZylModel::TraitFilter> filter(
        ZylModel::TraitFilter::fromXML(element.get(), &world, world.links, &world.errors, loaded));
    if (filter)
        filter->setPtrParameterValues(&world.errors);
    return filter;
}

// The getter a text describes, its pointer values set; null when it does not load.
std::unique_ptr<ZylModel::InfoGetter> loadSearch(World &world, const std::string &text)
{
    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
    std::unique_ptr<ZylModel::InfoGetter> made(
        ZylModel::InfoGetter::loadGetter(element.get(), &world, world.links, &world.errors));
    if (made)
        made->setPtrParameterValues(&world.errors);
    return made;
}

// Mice and voles in one cell; Browsed and Size set per mouse, Coat per vole.
struct Herd
{
    // Fills one point of the world with five mice and five voles. The expected lists in the tests
    // are written by hand from the values set here, so changing a state, a size or the order of
    // the mice means working those lists out again.
    explicit Herd(World &world)
    {
        // Voles are not given a Coat state below. Tests that filter on Coat "Yes" expect every
        // vole to pass, which rests on the last argument here, the default state.
        World::addDiscreteTrait(world.vole, "Coat", {"Grey", "Yes"}, "Yes");
        ZylModel::Trait *browsed = world.mouse.getTrait("Browsed");
        ZylModel::Trait *size = world.mouse.getTrait("Size");
        // Mice 0, 2 and 3 are "Yes", mice 1 and 4 are "No". The sizes all differ, so "highest
        // value" has one answer, mouse 3 with 7, and "lowest value" has one, mouse 2 with 1,
        // without a tie to settle.
        const struct
        {
            const char *state;
            float size;
        } mice[] = {{"Yes", 3.0f}, {"No", 5.0f}, {"Yes", 1.0f}, {"Yes", 7.0f}, {"No", 2.0f}};
        // Each mouse is followed by a vole at the same point, so the cell holds the two species in
        // turn and a search for one species has to skip every second entry.
        for (const auto &one : mice) {
            IndividualImp *mouse = world.add(world.mouse, 15.0f, 15.0f);
            mouse->setDiscreteTraitValue(browsed, one.state);
            mouse->setQuantTraitValue(size, one.size);
            // The table above hides the member of the same name, so the member needs this-> here
            // and in the loop below.
            this->mice.push_back(mouse);
            voles.push_back(world.add(world.vole, 15.0f, 15.0f));
        }
        // Gives mouse 0, vole 0, mouse 1, vole 1 and so on, ten entries in the order in which they
        // were added to the world.
        for (size_t i = 0; i < this->mice.size(); ++i) {
            mixed.push_back(this->mice[i]);
            mixed.push_back(voles[i]);
        }
    }
    // Plain pointers to the individuals that world.add returned. The herd frees none of them, so
    // it must be used only while its world is alive.
    std::vector<Individual *> mice;
    std::vector<Individual *> voles;
    std::vector<Individual *> mixed;
};

TEST(FilteredSearch, AFilterAnswersAListOfOneSpeciesAsItsPlainRun)
{
    World world;
    Herd herd(world);
    // The third filter holds near misses of a real state, a shortened "Ye" and a lower-case "yes",
    // so a species run that matched states more loosely than the plain run would show. Others name
    // a vole trait and are run over mice too, and the other way round.
    const std::vector<std::string> filters = {
        discreteFilter("Mouse", "Browsed", {"Yes"}),
        discreteFilter("Mouse", "Browsed", {"No", "Yes"}),
        discreteFilter("Mouse", "Browsed", {"Maybe", "Ye", "yes", ""}),
        discreteFilter("Vole", "Coat", {"Yes"}),
        quantFilter("Mouse", "Size", "greater than", "2.5"),
        quantFilter("Mouse", "Size", "less than threshold", "3"),
        quantFilter("Mouse", "Size", "highest value", "0"),
        quantFilter("Mouse", "Size", "lowest value", "0"),
        quantFilter("Mouse", "Size", "always true", "0"),
        quantFilter("Mouse", "Size", "always false", "0"),
        quantFilter("Vole", "Age", "always true", "0"),
        quantFilter("Vole", "Age", "greater than", "-1"),
    };
    // The species beside each list must be that of all its members, because
    // filterIndividualsOfSpecies is told it and does not ask. An empty list and a list of one are
    // the edge cases; with one member, the highest and the lowest are the same individual.
    const std::vector<std::pair<std::vector<Individual *>, ZylModel::Species *>> lists = {
        {{}, &world.mouse},
        {herd.mice, &world.mouse},
        {herd.voles, &world.vole},
        {{herd.mice[1]}, &world.mouse},
    };
    for (const std::string &text : filters) {
        std::unique_ptr<ZylModel::TraitFilter> filter = loadFilter(world, text);
        ASSERT_TRUE(filter) << text;
        for (const auto &list : lists) {
            // Both results start with a vole already in them. If one run kept earlier entries and
            // the other dropped or moved them, the comparison would fail; two empty lists would
            // hide that.
            std::vector<Individual *> plain = {herd.voles[0]};
            std::vector<Individual *> known = {herd.voles[0]};
            filter->filterIndividuals(list.first, plain);
            filter->filterIndividualsOfSpecies(list.first, list.second, known);
            // Comparing the vectors checks the same pointers in the same order, not just the same
            // set.
            EXPECT_EQ(known, plain) << text << " over " << list.first.size() << " individuals";
        }
    }
    // Each load was handed world.errors, so an empty list also shows that no filter text in the
    // table raised a complaint, which a non-null filter alone would not prove.
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

TEST(FilteredSearch, DiscreteAndQuantitativeFiltersKeepTheirMembersInOrder)
{
    World world;
    Herd herd(world);
    const std::vector<Individual *> &m = herd.mice;
    // The expected members are written out here, since the test above only shows that two runs
    // agree and would pass if both were wrong in the same way.
    struct Case
    {
        std::string filter;
        std::vector<Individual *> mixedPasses;
    };
    // With the sizes 3, 5, 1, 7 and 2, a threshold of 2.5 keeps mice 0, 1 and 3. A threshold or
    // state filter on a mouse trait drops the voles of the mixed list, but "always true" keeps all
    // ten entries, voles included, although it names a mouse trait too.
    const std::vector<Case> cases = {
        {discreteFilter("Mouse", "Browsed", {"Yes"}), {m[0], m[2], m[3]}},
        {discreteFilter("Mouse", "Browsed", {"No", "Maybe"}), {m[1], m[4]}},
        {discreteFilter("Mouse", "Browsed", {"Maybe"}), {}},
        {discreteFilter("Vole", "Coat", {"Yes"}), herd.voles},
        {quantFilter("Mouse", "Size", "greater than threshold", "2.5"), {m[0], m[1], m[3]}},
        {quantFilter("Mouse", "Size", "lowest value", "0"), {m[2]}},
        {quantFilter("Mouse", "Size", "always true", "0"), herd.mixed},
    };
    for (const Case &c : cases) {
        std::unique_ptr<ZylModel::TraitFilter> filter = loadFilter(world, c.filter);
        ASSERT_TRUE(filter) << c.filter;
        std::vector<Individual *> passed;
        filter->filterIndividuals(herd.mixed, passed);
        EXPECT_EQ(passed, c.mixedPasses) << c.filter;
    }
}

TEST(FilteredSearch, AChangedTestWordIsReadAtTheNextRun)
{
    World world;
    Herd herd(world);
    std::unique_ptr<ZylModel::TraitFilter> filter =
        loadFilter(world, quantFilter("Mouse", "Size", "greater than", "2.5"));
    ASSERT_TRUE(filter);
    // The parameter is edited in place inside the loaded filter, with no reload and no second
    // setting of pointer values, so the filter has to look at the word again on each run and not
    // keep what it read at loading.
    auto *word = dynamic_cast<ZylModel::StringParameter *>(filter->getParameter("Trait filter type"));
    ASSERT_TRUE(word);
    std::vector<Individual *> passed;
    filter->filterIndividuals(herd.mice, passed);
    EXPECT_EQ(passed, (std::vector<Individual *>{herd.mice[0], herd.mice[1], herd.mice[3]}));
    // The threshold stays at 2.5, so the sizes below it are 1 and 2, which are mice 2 and 4.
    word->setString("less than");
    // Emptied before each run so that the comparison sees this run's answers alone.
    passed.clear();
    filter->filterIndividuals(herd.mice, passed);
    EXPECT_EQ(passed, (std::vector<Individual *>{herd.mice[2], herd.mice[4]}));
    // This word compares the individuals with each other and leaves the threshold of 2.5 out of
    // it: only mouse 3, with size 7, remains.
    word->setString("highest value");
    passed.clear();
    filter->filterIndividuals(herd.mice, passed);
    EXPECT_EQ(passed, (std::vector<Individual *>{herd.mice[3]}));
}

TEST(FilteredSearch, AnAreaSearchRunsItsFiltersInOrderAndLeavesTheFocalOut)
{
    // Comes before any getter with filters is loaded. The tests that build a filter directly
    // through TraitFilter::fromXML do without it. Other tests call it again, even within a loop,
    // so it must bear being repeated.
    ZylModel::registerTraitFilters();
    World world;
    Herd herd(world);
    const std::vector<Individual *> &m = herd.mice;
    const std::string mice =
        "<Parameter><ParameterName>Species to search for</ParameterName><ParameterValue>Mouse</ParameterValue>"
        "</Parameter>" +
        param("Grid search distance", "1");
    struct Case
    {
        std::string filters;
        Individual *focal;
        std::vector<Individual *> found;
    };
    // In the three-filter cases, size above 1.5 drops mouse 2 and leaves 3, 5, 7 and 2. With both
    // states allowed the lowest is mouse 4. With "Yes" alone mice 0 and 3 remain and the lowest is
    // mouse 0, which is the focal, so nothing is found; leaving the focal out before the filters
    // would wrongly give mouse 3. A vole state filter removes every mouse, while "always true" on
    // a vole trait lets them all pass.
    const std::vector<Case> cases = {
        {"", nullptr, m},
        {"", m[2], {m[0], m[1], m[3], m[4]}},
        {discreteFilter("Mouse", "Browsed", {"Yes"}), m[3], {m[0], m[2]}},
        {discreteFilter("Mouse", "Browsed", {"Maybe"}), nullptr, {}},
        {discreteFilter("Vole", "Coat", {"Yes"}), nullptr, {}},
        {quantFilter("Vole", "Age", "always true", "0"), m[0], {m[1], m[2], m[3], m[4]}},
        // Two and three filters run one after the other; the focal individual
        // is left out after them.
        {discreteFilter("Mouse", "Browsed", {"Yes"}) + quantFilter("Mouse", "Size", "greater than", "2"), nullptr,
         {m[0], m[3]}},
        {quantFilter("Mouse", "Size", "greater than", "1.5") + discreteFilter("Mouse", "Browsed", {"No", "Yes"}) +
             quantFilter("Mouse", "Size", "lowest value", "0"),
         nullptr,
         {m[4]}},
        {quantFilter("Mouse", "Size", "greater than", "1.5") + discreteFilter("Mouse", "Browsed", {"Yes"}) +
             quantFilter("Mouse", "Size", "lowest value", "0"),
         m[0],
         {}},
    };
    for (const Case &c : cases) {
        const std::string text = getter("Floating Rectangular Individual Search 2 (Single Species)", "g",
                                        mice + c.filters);
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
        std::unique_ptr<ZylModel::InfoGetter> made(
            ZylModel::InfoGetter::loadGetter(element.get(), &world, world.links, &world.errors));
        ASSERT_TRUE(made) << text;
        // Has to follow the load and come before the search, as in loadSearch.
        made->setPtrParameterValues(&world.errors);
        auto *search = dynamic_cast<ZylModel::IndividualGetter *>(made.get());
        ASSERT_TRUE(search);
        jovPosition centre(15.0f, 15.0f);
        // The list holds the address of the centre, so the position must stay alive until the
        // search has returned.
        ZylModel::ReferencePositions references = {&centre};
        EXPECT_EQ(search->retrieveAllIndividuals(world.site.get(), references, c.focal), c.found) << text;
    }
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

// The one-cell search of one species through the area query and the filter
// chain, as every other block size runs: the reference the one-pass walk of
// the cell must agree with.
class ChainedOneCellSearch : public ZylModel::FloatRectSingleSpecIndivGetter2
{
public:
    // Made directly and not through loadGetter, so whoever uses it must load its filters and
    // parameters and set its pointer values before the first search.
    explicit ChainedOneCellSearch(ZylModel::VisibleModel *model)
        : FloatRectSingleSpecIndivGetter2("Floating Rectangular Individual Search 2 (Single Species)", "chained",
                                          model)
    {
        // Done in the body, after the base constructor has run, so that nothing it stored here
        // remains. With the block cells in place this search could take the one-pass walk itself,
        // and the test would compare that walk with itself.
        mBlockCells = nullptr;
    }
};

TEST(FilteredSearch, TheOnePassCellSearchFindsWhatTheChainedSearchFinds)
{
    ZylModel::registerTraitFilters();
    World world;
    Herd herd(world);
    world.addTerrain({jovPosition(35.0f, 25.0f)});
    // A thinner cell beside the crowded one, a cell on water, and a vole
    // alone in its cell.
    std::vector<Individual *> others;
    // With cells of 10 the first two spots share a cell, the next two share the cell given to
    // addTerrain, and the last stands alone.
    const float spots[][2] = {{25.0f, 15.0f}, {22.0f, 18.0f}, {35.0f, 25.0f}, {31.0f, 22.0f}, {55.0f, 5.0f}};
    for (const auto &spot : spots) {
        IndividualImp *mouse = world.add(world.mouse, spot[0], spot[1]);
        // The list grows as the loop runs, so its size is the index of the current mouse: states
        // go No, Yes, No, Yes, No and sizes 0 to 4.
        mouse->setDiscreteTraitValue(world.mouse.getTrait("Browsed"), others.size() % 2 ? "Yes" : "No");
        mouse->setQuantTraitValue(world.mouse.getTrait("Size"), float(others.size()));
        others.push_back(mouse);
    }
    others.push_back(world.add(world.vole, 75.0f, 45.0f));
    const std::string mice = "<Parameter><ParameterName>Species to search for</ParameterName>"
                             "<ParameterValue>Mouse</ParameterValue></Parameter>" +
                             param("Grid search distance", "1");
    const std::string onLand = param("Environment", "Terrain") + param("Allowed environment states", "Land");
    // Two cases traced over the herd: sizes below 3 are mice 2 and 4, and the "Yes" filter then
    // leaves mouse 2. The chain of five filters keeps sizes above 1 and below 8, mice 0, 1, 3 and
    // 4. The last setup searches for voles, so the mice are the entries to skip.
    const std::vector<std::string> setups = {
        mice,
        mice + discreteFilter("Mouse", "Browsed", {"Yes"}),
        mice + discreteFilter("Mouse", "Browsed", {"No", "Yes"}),
        mice + discreteFilter("Vole", "Coat", {"Yes"}),
        mice + quantFilter("Mouse", "Size", "greater than", "2.5"),
        mice + quantFilter("Mouse", "Size", "less than", "3") + discreteFilter("Mouse", "Browsed", {"Yes"}),
        mice + quantFilter("Mouse", "Size", "always false", "0"),
        mice + quantFilter("Vole", "Age", "greater than", "-1"),
        // Kinds the one pass leaves to the chain: a filter comparing the
        // individuals, more filters than it holds, an environment.
        mice + quantFilter("Mouse", "Size", "highest value", "0"),
        mice + quantFilter("Mouse", "Size", "greater than", "0") + quantFilter("Mouse", "Size", "greater than", "1") +
            quantFilter("Mouse", "Size", "less than", "9") + quantFilter("Mouse", "Size", "less than", "8") +
            discreteFilter("Mouse", "Browsed", {"Yes", "No"}),
        mice + onLand,
        mice + onLand + discreteFilter("Mouse", "Browsed", {"Yes"}),
        "<Parameter><ParameterName>Species to search for</ParameterName><ParameterValue>Vole</ParameterValue>"
        "</Parameter>" + param("Grid search distance", "1") + discreteFilter("Vole", "Coat", {"Yes"}),
    };
    // The points reach the herd, the thin cell, the water, the lone mouse, the lone vole, an empty
    // cell and places outside the grid. With cells of 10, the two negative points differ in kind:
    // -0.5 cut to an integer becomes cell 0, whereas -1.5 becomes cell -1, so cutting and rounding
    // down give different answers.
    const jovPosition places[] = {{15.0f, 15.0f}, {25.0f, 15.0f}, {35.0f, 25.0f}, {55.0f, 5.0f},
                                  {75.0f, 45.0f}, {-5.0f, 15.0f}, {-15.0f, 15.0f}, {250.0f, 99.0f},
                                  {45.0f, 45.0f}};
    // No focal, two mice of the crowded cell, one mouse of the thin cell, and a vole. A focal that
    // is absent from the searched cell, or of another species, must leave the answer as it is.
    std::vector<Individual *> focals = {nullptr, herd.mice[0], herd.mice[3], others[1], herd.voles[2]};
    for (const std::string &setup : setups) {
        const std::string text = getter("Floating Rectangular Individual Search 2 (Single Species)", "g", setup);
        std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
        std::unique_ptr<ZylModel::InfoGetter> made(
            ZylModel::InfoGetter::loadGetter(element.get(), &world, world.links, &world.errors));
        ASSERT_TRUE(made) << text;
        made->setPtrParameterValues(&world.errors);
        auto *onePass = dynamic_cast<ZylModel::IndividualGetter *>(made.get());
        ASSERT_TRUE(onePass);
        ChainedOneCellSearch chained(&world);
        // Reads the same element as the other getter, so both have the same filters and
        // parameters. The pointer values are set last, as they are after loadGetter.
        chained.configureTraitFiltersWithXML(element.get(), &world, world.links, &world.errors);
        chained.loadParameters(element->getChildren(jovString("Parameter"), false, false), world.links,
                               &world.errors);
        chained.setPtrParameterValues(&world.errors);
        for (const jovPosition &place : places) {
            for (Individual *focal : focals) {
                // A copy is needed because the reference list takes the address of a position that
                // is not const. Both searches below read the same one.
                jovPosition at = place;
                ZylModel::ReferencePositions references = {&at};
                // A getter keeps its answer until it is reset. Without this the second place would
                // be answered with what was found at the first, and likewise for the next focal.
                onePass->resetGetter();
                chained.resetGetter();
                const std::vector<Individual *> expected =
                    chained.retrieveAllIndividuals(world.site.get(), references, focal);
                EXPECT_EQ(onePass->retrieveAllIndividuals(world.site.get(), references, focal), expected)
                    << text << " at " << place.x << ", " << place.y;
            }
        }
    }
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

// A search around a point (the eater's position, without a position list)
// must choose what the general search chooses from the same cell: the same
// individual, found list and draws, for every setup the one-pass walk takes
// and every one it hands back to the general search.
TEST(FilteredSearch, TheSearchAroundAPointChoosesAsTheGeneralSearch)
{
    // Cells of 8 are looked up by the grid at once (an exact inverse).
    for (const float cellSize : {10.0f, 8.0f}) {
        // Adds the cell size to each failure message, which otherwise would not tell the two
        // rounds apart. One eighth is exact in a float, one tenth is not, so the rounds cover both
        // ways of finding a cell.
        SCOPED_TRACE(cellSize);
        ZylModel::registerTraitFilters();
        World world(100.0f, 50.0f, ZylModel::ReflectingEdge, cellSize);
        Herd herd(world);
        world.addTerrain({jovPosition(35.0f, 25.0f)});
        for (const float spot : {25.0f, 21.0f, 29.0f})
            world.add(world.mouse, spot, 15.0f);
        world.add(world.mouse, 35.0f, 25.0f);
        // A crowded cell: more entries than the short walk's room.
        ZylModel::Trait *browsed = world.mouse.getTrait("Browsed");
        // The mice stand at x 81 to 86 and y 41 to 43, which is one cell for both sizes: 80 to 90
        // by 40 to 50, and 80 to 88 by 40 to 48. Six of the 18 are "No" and twelve "Yes".
        for (int k = 0; k < 18; ++k) {
            IndividualImp *mouse = world.add(world.mouse, 81.0f + float(k % 6), 41.0f + float(k / 6));
            mouse->setDiscreteTraitValue(browsed, k % 3 == 0 ? "No" : "Yes");
            // True for k of 0 and 9, so two voles lie among the mice of that cell, early and in
            // the middle, and bring it to 20 entries.
            if (k % 9 == 0)
                world.add(world.vole, 85.0f, 45.0f);
        }
        const std::string mice = "<Parameter><ParameterName>Species to search for</ParameterName>"
                                 "<ParameterValue>Mouse</ParameterValue></Parameter>";
        const std::vector<std::string> setups = {
            mice + param("Grid search distance", "1"),
            mice + param("Grid search distance", "1") + discreteFilter("Mouse", "Browsed", {"Yes"}),
            mice + param("Grid search distance", "1") + discreteFilter("Mouse", "Browsed", {"No"}),
            mice + param("Grid search distance", "1") + quantFilter("Mouse", "Size", "always false", "0"),
            // Handed to the general search: a filter comparing the individuals,
            // an environment, a block of more than one cell.
            mice + param("Grid search distance", "1") + quantFilter("Mouse", "Size", "highest value", "0"),
            mice + param("Grid search distance", "1") + param("Environment", "Terrain") +
                param("Allowed environment states", "Land"),
            mice + param("Grid search distance", "2"),
            mice + param("Grid search distance", "0"),
        };
        // The last point lies just inside the far corner of the 100 by 50 world, the point (85,
        // 45) in the crowded cell.
        const jovPosition places[] = {{15.0f, 15.0f}, {25.0f, 15.0f}, {35.0f, 25.0f}, {-5.0f, 15.0f},
                                      {-15.0f, 15.0f}, {250.0f, 99.0f}, {45.0f, 45.0f}, {85.0f, 45.0f},
                                      {99.99f, 49.99f}};
        const std::vector<Individual *> focals = {nullptr, herd.mice[0], herd.mice[3], herd.voles[1]};
        const auto load = [&](const std::string &text) { return loadSearch(world, text); };
        for (const std::string &setup : setups) {
            const std::string text = getter("Floating Rectangular Individual Search 2 (Single Species)", "g", setup);
            // Two getters from the same text, because each keeps its own answer. With a single
            // getter the second question would be answered by the first.
            std::unique_ptr<ZylModel::InfoGetter> fast = load(text);
            std::unique_ptr<ZylModel::InfoGetter> general = load(text);
            ASSERT_TRUE(fast && general) << text;
            auto *around = dynamic_cast<ZylModel::AreaSingleSpecIndivGetter *>(fast.get());
            auto *listed = dynamic_cast<ZylModel::IndividualGetter *>(general.get());
            ASSERT_TRUE(around && listed);
            // Asked as retrieveOneAround and as the in-place walk of the eating
            // rules (retrieveOneAroundHere).
            for (const bool here : {false, true}) {
                for (const jovPosition &place : places) {
                    for (Individual *focal : focals) {
                        // Low, middle and high draws, so that a choice which differs only for some
                        // entries of the found list still has a chance to show.
                        for (const float draw : {0.0f, 0.5f, 0.99f}) {
                            jovPosition at = place;
                            ZylModel::ReferencePositions references = {&at};
                            around->resetGetter();
                            listed->resetGetter();
                            Individual *expected = nullptr;
                            size_t expectedLeft = 0;
                            {
                                // The scripted draws last as long as this object, so the number
                                // left is read before the block closes. The block also ends this
                                // script before an equal one starts below, which gives both
                                // searches the same draws. The second value is a spare: a search
                                // that draws once too often uses it up and shows in the count.
                                Draws draws({draw, 0.25f});
                                expected = listed->retrieveOneIndividual(world.site.get(), references, focal);
                                expectedLeft = Draws::left();
                            }
                            Draws draws({draw, 0.25f});
                            const std::string where = text + " at " + std::to_string(place.x) + ", " +
                                                      std::to_string(place.y) + " draw " + std::to_string(draw) +
                                                      (here ? " in place" : "");
                            EXPECT_EQ(here ? around->retrieveOneAroundHere(world.site.get(), place.x, place.y, focal)
                                           : around->retrieveOneAround(world.site.get(), place.x, place.y, focal),
                                      expected)
                                << where;
                            // The number of draws matters as much as the choice. One draw more or
                            // less would shift the random numbers of everything that follows in a
                            // model run.
                            EXPECT_EQ(Draws::left(), expectedLeft) << where;
                            // Asked without a reset, after the choice has been made, so it also
                            // shows that choosing one individual leaves behind the full list that
                            // the general search has.
                            EXPECT_EQ(around->foundIndividuals(world.site.get(), references, focal),
                                      listed->foundIndividuals(world.site.get(), references, focal))
                                << where;
                            // Asked again, the answer comes from the cache: no draw,
                            // the same choice wherever it is asked.
                            EXPECT_EQ(here ? around->retrieveOneAroundHere(world.site.get(), 75.0f, 45.0f, nullptr)
                                           : around->retrieveOneAround(world.site.get(), 75.0f, 45.0f, nullptr),
                                      expected)
                                << where;
                            // Still the count from the first answer: the repeated question must
                            // not have touched the spare draw.
                            EXPECT_EQ(Draws::left(), expectedLeft) << where;
                        }
                    }
                }
            }
        }
        EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
    }
}

// The one-cell search keeps the tests of its filters between searches: a
// filter's trait, its states or the searched species changed between two
// searches must show in the next answer.
TEST(FilteredSearch, TheOneCellSearchFollowsFilterSettingsChangedBetweenSearches)
{
    ZylModel::registerTraitFilters();
    World world;
    Herd herd(world);
    const std::vector<Individual *> &m = herd.mice;
    const std::string text = getter("Floating Rectangular Individual Search 2 (Single Species)", "g",
                                    "<Parameter><ParameterName>Species to search for</ParameterName>"
                                    "<ParameterValue>Mouse</ParameterValue></Parameter>" +
                                        param("Grid search distance", "1") +
                                        discreteFilter("Mouse", "Browsed", {"Yes"}));
    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
    std::unique_ptr<ZylModel::InfoGetter> made(
        ZylModel::InfoGetter::loadGetter(element.get(), &world, world.links, &world.errors));
    ASSERT_TRUE(made);
    made->setPtrParameterValues(&world.errors);
    auto *search = dynamic_cast<ZylModel::IndividualGetter *>(made.get());
    // The getter hands out its filter's parameters by name as well as its own. There is one filter
    // here, so the names are unambiguous. All three pointers lead into the live getter, and the
    // steps below change it through them.
    auto *trait = dynamic_cast<ZylModel::SpeciesTraitParameter *>(made->getParameter("Trait to filter"));
    auto *states = dynamic_cast<ZylModel::StringVectorParameter *>(made->getParameter("Filter trait states"));
    auto *species = dynamic_cast<ZylModel::SpeciesParameter *>(made->getParameter("Species to search for"));
    ASSERT_TRUE(search && trait && states && species);
    // Resets the answer before each search but does not reload the getter, so any test kept from
    // an earlier setting would still be in use and show up in the result.
    const auto found = [&]() {
        jovPosition centre(15.0f, 15.0f);
        ZylModel::ReferencePositions references = {&centre};
        search->resetGetter();
        return search->retrieveAllIndividuals(world.site.get(), references, nullptr);
    };
    ZylModel::Trait *browsed = world.mouse.getTrait("Browsed");
    using List = std::vector<Individual *>;
    EXPECT_EQ(found(), (List{m[0], m[2], m[3]}));
    // The same question again with nothing changed, which is the case where the kept tests are
    // meant to serve.
    EXPECT_EQ(found(), (List{m[0], m[2], m[3]}));
    states->setStrings({"No"});
    EXPECT_EQ(found(), (List{m[1], m[4]}));
    // The states are still {"No"}, but the mice are not of the species this trait belongs to, so
    // none can pass.
    trait->setPair({&world.vole, world.vole.getTrait("Coat")});
    EXPECT_EQ(found(), List{});
    // A quantitative trait makes the discrete filter let everybody pass.
    trait->setPair({&world.mouse, world.mouse.getTrait("Size")});
    EXPECT_EQ(found(), m);
    // Back to the first trait: the states set before must apply again, giving the two "No" mice.
    trait->setPair({&world.mouse, browsed});
    EXPECT_EQ(found(), (List{m[1], m[4]}));
    // A pair without a trait has the same effect as a quantitative one, and every mouse passes.
    trait->setPair({&world.mouse, nullptr});
    EXPECT_EQ(found(), m);
    trait->setPair({&world.mouse, browsed});
    // Here the individual changes and not the filter. Mouse 1 becomes "Yes" while the filter wants
    // "No", so mouse 4 alone is left. The cast is valid because the herd's mice were made by
    // world.add as IndividualImp.
    static_cast<IndividualImp *>(herd.mice[1])->setDiscreteTraitValue(browsed, "Yes");
    EXPECT_EQ(found(), (List{m[4]}));
    // The filter still names a mouse trait, so the voles now searched for all fail it. They are
    // found only once the trait and the states below fit them too.
    species->setObject(&world.vole);
    EXPECT_EQ(found(), List{});
    trait->setPair({&world.vole, world.vole.getTrait("Coat")});
    states->setStrings({"Yes"});
    EXPECT_EQ(found(), herd.voles);
    // The reverse mismatch: mice are searched for while the filter stays on the vole trait.
    species->setObject(&world.mouse);
    EXPECT_EQ(found(), List{});
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

// The one-cell search finds the cell of a point as the general search
// does, whether it multiplies by the inverse of a cell size that is a
// power of two or divides by one that is not: points on cell edges, just
// off them, before the origin and beyond the far edges.
TEST(FilteredSearch, TheSearchAroundAPointFindsTheCellOfTheGeneralSearchOnEveryGrid)
{
    struct Grid
    {
        float width, height; // cells of the smaller of 10, width and height
    };
    // The cell sizes come out as 10, 8, 0.5, 3 and 0.75. Of these, 8 and 0.5 are powers of two
    // with the exact inverses 0.125 and 2; the other three have inverses that a float can only
    // round.
    const Grid grids[] = {{100.0f, 50.0f}, {64.0f, 8.0f}, {20.0f, 0.5f}, {30.0f, 3.0f}, {12.0f, 0.75f}};
    for (const Grid &grid : grids) {
        World world(grid.width, grid.height);
        // Must agree with the cell size the world picks for itself. If the two drifted apart, the
        // points below would no longer lie on cell edges and the test would lose its hardest
        // cases.
        const float cell = std::min(10.0f, std::min(grid.width, grid.height));
        // Mice on every cell edge and in every cell's middle.
        for (int k = 0; float(k) * cell * 0.5f <= grid.width; ++k)
            world.add(world.mouse, float(k) * cell * 0.5f, grid.height * 0.5f);
        const std::string text = getter("Floating Rectangular Individual Search 2 (Single Species)", "g",
                                        param("Species to search for", "Mouse") + param("Grid search distance", "1"));
        std::unique_ptr<ZylModel::InfoGetter> fast = loadSearch(world, text);
        std::unique_ptr<ZylModel::InfoGetter> general = loadSearch(world, text);
        auto *around = dynamic_cast<ZylModel::AreaSingleSpecIndivGetter *>(fast.get());
        auto *listed = dynamic_cast<ZylModel::IndividualGetter *>(general.get());
        // Stands in for a check of the loads as well, since a dynamic_cast of a null pointer gives
        // null.
        ASSERT_TRUE(around && listed);
        std::vector<float> xs;
        // Runs from one and a half cells before the origin to two cells past the far edge in steps
        // of half a cell. For a width of 100 and cells of 10 that is -15 to 120.
        for (int k = -3; float(k) * cell * 0.5f <= grid.width + 2.0f * cell; ++k) {
            const float x = float(k) * cell * 0.5f;
            // Adds the nearest float on either side of each point. At a cell edge these differ in
            // the last bit only, which is where rounding in a product or a quotient can decide the
            // cell.
            xs.insert(xs.end(), {x, std::nextafter(x, -1e9f), std::nextafter(x, 1e9f)});
        }
        // Two rows before the origin, the edge at 0, the row where the mice stand, the far edge,
        // and one cell beyond it.
        const float ys[] = {-1.5f * cell, -0.5f * cell, 0.0f, grid.height * 0.5f, grid.height, grid.height + cell};
        for (const float x : xs) {
            for (const float y : ys) {
                jovPosition at(x, y);
                ZylModel::ReferencePositions references = {&at};
                around->resetGetter();
                listed->resetGetter();
                Draws draws({0.5f, 0.5f});
                // The chosen individual is not looked at. The call is made so that the walk around
                // the point does the search, and the found list compared next is the one it left.
                around->retrieveOneAround(world.site.get(), x, y, nullptr);
                EXPECT_EQ(around->foundIndividuals(world.site.get(), references, nullptr),
                          listed->foundIndividuals(world.site.get(), references, nullptr))
                    << "cell " << cell << " at " << x << ", " << y;
            }
        }
        EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
    }
}

// The one-cell search around a point answers its state filter from the
// state texts it met before: states changed between searches, held in
// texts of their own or shared, and the filter's states changed, answer
// as the general search does.
TEST(FilteredSearch, TheSearchAroundAPointFollowsStatesAsTheyChange)
{
    // Cells of 8 are looked up by the grid at once (an exact inverse).
    for (const float cellSize : {10.0f, 8.0f}) {
        SCOPED_TRACE(cellSize);
        ZylModel::registerTraitFilters();
        World world(100.0f, 50.0f, ZylModel::ReflectingEdge, cellSize);
        Herd herd(world);
        const std::string text =
            getter("Floating Rectangular Individual Search 2 (Single Species)", "g",
                   param("Species to search for", "Mouse") + param("Grid search distance", "1") +
                       discreteFilter("Mouse", "Browsed", {"Yes"}));
        std::unique_ptr<ZylModel::InfoGetter> fast = loadSearch(world, text);
        std::unique_ptr<ZylModel::InfoGetter> general = loadSearch(world, text);
        auto *around = dynamic_cast<ZylModel::AreaSingleSpecIndivGetter *>(fast.get());
        auto *listed = dynamic_cast<ZylModel::IndividualGetter *>(general.get());
        ASSERT_TRUE(around && listed);
        // Each getter has a states parameter of its own, so a step that changes the filter must
        // set it in both, or the comparison would be between two different questions.
        const auto statesOf = [](ZylModel::InfoGetter *getter) {
            return dynamic_cast<ZylModel::StringVectorParameter *>(getter->getParameter("Filter trait states"));
        };
        ASSERT_TRUE(statesOf(fast.get()) && statesOf(general.get()));
        ZylModel::Trait *browsed = world.mouse.getTrait("Browsed");
        const auto mouse = [&](size_t i) { return static_cast<IndividualImp *>(herd.mice[i]); };
        // Handing one of these to several mice gives them a common text, while a literal makes a
        // new one. The answer has to depend on the word alone, whichever text holds it.
        const jovString sharedYes("Yes");
        const jovString sharedNo("No");
        struct Step
        {
            const char *change;
            std::function<void()> apply;
            size_t found; // how many the search finds after it
        };
        // The steps build on each other and cannot be reordered. From Yes, No, Yes, Yes, No the
        // count falls to 2 when mouse 0 turns "No", and rises to 3 and 4 as mice 1 and 4 turn
        // "Yes". By the time the filter wants "No", mouse 2 is the only one left with it.
        const std::vector<Step> steps = {
            {"as made", [] {}, 3},
            {"again", [] {}, 3},
            {"one to a new No", [&] { mouse(0)->setDiscreteTraitValue(browsed, "No"); }, 2},
            {"one to a shared Yes", [&] { mouse(1)->setDiscreteTraitValue(browsed, sharedYes); }, 3},
            {"another to the shared Yes", [&] { mouse(4)->setDiscreteTraitValue(browsed, sharedYes); }, 4},
            {"one to the shared No", [&] { mouse(2)->setDiscreteTraitValue(browsed, sharedNo); }, 3},
            {"one to a new Yes", [&] { mouse(0)->setDiscreteTraitValue(browsed, "Yes"); }, 4},
            {"a third Yes text and a new No",
             [&] {
                 // One mouse joins and another leaves, so the count stays at 4. A stale answer
                 // would have the right size, and only the comparison of the lists can tell.
                 mouse(2)->setDiscreteTraitValue(browsed, jovString("Yes"));
                 mouse(3)->setDiscreteTraitValue(browsed, jovString("No"));
             },
             4},
            {"back to the shared No and Yes",
             [&] {
                 mouse(3)->setDiscreteTraitValue(browsed, sharedYes);
                 mouse(2)->setDiscreteTraitValue(browsed, sharedNo);
             },
             4},
            {"the filter wants No",
             [&] {
                 statesOf(fast.get())->setStrings({"No"});
                 statesOf(general.get())->setStrings({"No"});
             },
             1},
            {"one more No", [&] { mouse(3)->setDiscreteTraitValue(browsed, sharedNo); }, 2},
            {"the filter wants both",
             [&] {
                 statesOf(fast.get())->setStrings({"No", "Yes"});
                 statesOf(general.get())->setStrings({"No", "Yes"});
             },
             5},
            {"the filter wants Yes again",
             [&] {
                 // Mice 2 and 3 are "No" by now, which leaves mice 0, 1 and 4.
                 statesOf(fast.get())->setStrings({"Yes"});
                 statesOf(general.get())->setStrings({"Yes"});
             },
             3},
        };
        for (const Step &step : steps) {
            // Applied once per step, ahead of the three searches, so the first of them meets the
            // change fresh and the others meet it again.
            step.apply();
            // The cast gives the null pointer the type of the other entries; a bare nullptr in the
            // braced list would leave its type undeducible.
            for (Individual *focal : {static_cast<Individual *>(nullptr), herd.mice[0], herd.mice[4]}) {
                jovPosition at(15.0f, 15.0f);
                ZylModel::ReferencePositions references = {&at};
                around->resetGetter();
                listed->resetGetter();
                Draws draws({0.3f, 0.3f});
                // The in-place walk of the eating rules, first after each change.
                if (focal != herd.mice[4])
                    around->retrieveOneAroundHere(world.site.get(), at.x, at.y, focal);
                else
                    around->retrieveOneAround(world.site.get(), at.x, at.y, focal);
                const std::vector<Individual *> expected =
                    listed->foundIndividuals(world.site.get(), references, focal);
                EXPECT_EQ(around->foundIndividuals(world.site.get(), references, focal), expected) << step.change;
                // The counts in the table hold without a focal, since a focal that passes the
                // filter is left out and lowers the number. Checking against a written count also
                // catches the case where both searches are wrong alike.
                if (!focal) {
                    EXPECT_EQ(expected.size(), step.found) << step.change;
                }
            }
        }
    }
}

} // namespace

} // namespace filtered_search_test
