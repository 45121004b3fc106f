// The position getters, the area searches and the value getters, each
// loaded from its "InfoGetter" element: the whole name table, where each
// search draws its borders, and what a getter answers with a parameter or
// its site or individual missing.

#include "../behavior/BehaviorWorld.h"

#include "model/rule/AreaCellOccupants.h"
#include "model/rule/InfoGetter.h"
#include "model/rule/InfoGetterPositions.h"
#include "model/rule/InfoGetterValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace info_getter_kinds_test {

using namespace behtest;
using ZylModel::Individual;
using ZylModel::IndividualGetter;
using ZylModel::InfoGetter;

namespace {

// Parses the text, lets loadGetter pick the kind, then runs setPtrParameterValues as a second
// pass, so a test receives a getter with both loading steps done. Both steps report into
// world.errors, which is why tests check that list after loading. Null comes back when the text
// does not parse or no getter is made. The parsed element is freed on return, while the caller
// owns the getter and must keep the world alive as long as it uses it.
std::unique_ptr<InfoGetter> loadKind(World &world, const std::string &text)
{
    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(text.c_str()));
    if (!element)
        return nullptr;
    std::unique_ptr<InfoGetter> made(InfoGetter::loadGetter(element.get(), &world, world.links, &world.errors));
    if (made)
        made->setPtrParameterValues(&world.errors);
    return made;
}

// Builds one parameter with a ParameterValue child for each entry, in the order given; an empty
// list leaves a parameter with a name and no value. The strings are pasted in unescaped, so they
// must not hold characters that XML reserves.
std::string listParam(const std::string &name, const std::vector<std::string> &values)
{
    std::string text = "<Parameter><ParameterName>" + name + "</ParameterName>";
    for (const std::string &value : values)
        text += "<ParameterValue>" + value + "</ParameterValue>";
    return text + "</Parameter>";
}

// A trait of a site is named by two texts, so the value is a nested element with the site and the
// trait in place of a plain ParameterValue.
std::string siteTraitParam(const std::string &name, const std::string &site, const std::string &trait)
{
    return "<Parameter><ParameterName>" + name + "</ParameterName><SiteTraitParameterValue><SiteName>" + site +
           "</SiteName><TraitName>" + trait + "</TraitName></SiteTraitParameterValue></Parameter>";
}

// Runs a fresh search for one position. The result is a list so that "nothing found" can be told
// from a position: it is empty then, and also when the getter is null or of another kind. A null
// reference is passed on as it is, which several tests use on purpose.
std::vector<jovPosition> positionsOf(InfoGetter *made, World &world, jovPosition *reference)
{
    auto *positions = dynamic_cast<ZylModel::PositionGetter *>(made);
    if (!positions)
        return {};
    // A getter keeps its answer until it is reset, so without this a second call with another
    // reference could repeat the first answer.
    positions->resetGetter();
    return positions->retrieveOnePosition(world.site.get(), reference);
}

// Orders the pointers by address, so two lists with the same individuals compare equal whatever
// order the search met them in. The argument is a copy, and the caller's list stays as it was.
std::vector<Individual *> sorted(std::vector<Individual *> individuals)
{
    std::sort(individuals.begin(), individuals.end());
    return individuals;
}

// Runs a fresh area search and returns what it finds in address order, ready to compare with a
// list that went through sorted. The focal individual is the one searching; null means that nobody
// is searching.
std::vector<Individual *> foundBy(InfoGetter *made, World &world, const ZylModel::ReferencePositions &references,
                                  Individual *focal)
{
    auto *individuals = dynamic_cast<IndividualGetter *>(made);
    // A list holding one null differs from an empty list, so a getter that is null or of the wrong
    // kind cannot pass for a search that rightly found nobody.
    if (!individuals)
        return {nullptr};
    individuals->resetGetter();
    return sorted(individuals->retrieveAllIndividuals(world.site.get(), references, focal));
}

TEST(InfoGetterKinds, EveryNameOfTheTableMakesItsKindAndWritesItBack)
{
    World world;
    // Pairs each name as it stands in a model file with the type of answer its getter must report.
    // A new kind needs a row here to be covered by the loop below.
    const std::vector<std::pair<const char *, ZylModel::InfoType>> table = {
        {"Random Individual Search (Single Species)", ZylModel::IndividualInfo},
        {"Closest Individual Search NS (Single Species)", ZylModel::IndividualInfo},
        {"Circular Individual Search (Single Species)", ZylModel::IndividualInfo},
        {"Circular Individual Search (Multiple Species)", ZylModel::IndividualInfo},
        {"Fixed Rectangular Individual Search (Single Species)", ZylModel::IndividualInfo},
        {"Fixed Rectangular Individual Search (Multiple Species)", ZylModel::IndividualInfo},
        {"Floating Rectangular Individual Search 1 (Single Species)", ZylModel::IndividualInfo},
        {"Floating Rectangular Individual Search 1 (Multiple Species)", ZylModel::IndividualInfo},
        {"Floating Rectangular Individual Search 2 (Single Species)", ZylModel::IndividualInfo},
        {"Floating Rectangular Individual Search 2 (Multiple Species)", ZylModel::IndividualInfo},
        {"Closest Individual Search (Single Species)", ZylModel::IndividualInfo},
        {"Similar Trait Individual Search", ZylModel::IndividualInfo},
        {"Closest Individual Search (Multiple Species)", ZylModel::IndividualInfo},
        {"Closest Individual Search (Ordered Species)", ZylModel::IndividualInfo},
        {"Closest Preferred Individual Search", ZylModel::IndividualInfo},
        {"Pick Random From All", ZylModel::IndividualInfo},
        {"Trajectory Individual Search (Multiple Species)", ZylModel::IndividualInfo},
        {"Species Individual Trait Value", ZylModel::IndividualInfo},
        {"Closest Position in Discrete Environment Search", ZylModel::PositionInfo},
        {"Self Position", ZylModel::PositionInfo},
        {"Random in Rect Search", ZylModel::PositionInfo},
        {"Species Ahead", ZylModel::SpeciesInfo},
        {"Species Constant", ZylModel::SpeciesInfo},
        {"Site Constant", ZylModel::SiteInfo},
        {"String Constant", ZylModel::StringInfo},
        {"Number Constant", ZylModel::NumericalInfo},
        {"Current Timestep", ZylModel::NumericalInfo},
        {"Species Quant Trait Value", ZylModel::NumericalInfo},
        {"Site Quant Trait Value", ZylModel::NumericalInfo},
        {"Site Trait Value", ZylModel::NumericalInfo},
        {"Site Of Individual", ZylModel::SiteInfo},
        {"Species Discrete Trait Value", ZylModel::StringInfo},
        {"Discrete Environment State Value", ZylModel::StringInfo},
        {"Site Discrete Trait Value", ZylModel::StringInfo},
    };
    for (const auto &row : table) {
        // The getters are loaded with a name and no parameters. As the error list must still be
        // empty after the loop, a missing parameter may not be reported as a loading error for
        // these kinds.
        std::unique_ptr<InfoGetter> made = loadKind(world, getter(row.first, "g"));
        // Stops the test on null, because the following lines dereference the getter; the row's
        // name is printed to tell which one failed.
        ASSERT_TRUE(made) << row.first;
        EXPECT_EQ(made->getInfoType(), int(row.second)) << row.first;
        // Writing must give back exactly the name that was read, or a model saved and loaded again
        // would lose the getter or get another kind.
        std::unique_ptr<jovXMLElement> written(made->makeXMLRepresentation());
        EXPECT_EQ(written->getChildValue("InfoGetterName"), jovString(row.first));
    }
    EXPECT_TRUE(world.errors.empty());
}

TEST(InfoGetterKinds, NearestCellOfAStateAnswersTheReferenceOrACellCorner)
{
    World world;
    // Water in cells (row 2, column 2) and (row 2, column 4).
    world.addTerrain({jovPosition(25, 25), jovPosition(45, 25)});
    // Builds the same search for Water each time and varies the distance; further parameters are
    // appended through the second argument, which is empty by default.
    const auto search = [&](const std::string &distance, const std::string &more = std::string()) {
        return loadKind(world, getter("Closest Position in Discrete Environment Search", "cell",
                                      param("Maximum search distance", distance) + param("Environment", "Terrain") +
                                          listParam("Environment states to search for", {"Water"}) + more));
    };
    std::unique_ptr<InfoGetter> within15 = search("15");
    ASSERT_TRUE(within15);
    struct Case
    {
        jovPosition reference;
        std::vector<jovPosition> answer;
    };
    // Distances run from the reference to the low corner of a matching cell, with cells of 10 by
    // 10. From (31, 21) the corner (40, 20) is about 9.06 away and (20, 20) about 11.05, so the
    // first wins. From (20, 5) the corner (20, 20) is exactly 15 away and still counts. From (70,
    // 45) the nearer corner (40, 20) is about 39 away, far over 15.
    const std::vector<Case> cases = {
        // Its own cell matches: the reference itself.
        {jovPosition(27, 23), {jovPosition(27, 23)}},
        // A cell one ring out: its low corner (the nearer of two).
        {jovPosition(31, 21), {jovPosition(40, 20)}},
        // Two corners at distance 10: the first in ring order.
        {jovPosition(30, 20), {jovPosition(20, 20)}},
        // Exactly at the search distance.
        {jovPosition(20, 5), {jovPosition(20, 20)}},
        // Matches found by the rings but all beyond the distance.
        {jovPosition(70, 45), {}},
    };
    // Each case is copied because positionsOf takes a pointer to a position that is not const, and
    // the table is const.
    for (Case c : cases)
        EXPECT_EQ(positionsOf(within15.get(), world, &c.reference), c.answer) << c.reference.x << "," << c.reference.y;
    EXPECT_TRUE(world.errors.empty());

    // With distance 15 and all parameters set, this point answers (40, 20) in the table above. The
    // empty answers below therefore come from the parameter that is zero or missing, not from the
    // place.
    jovPosition land(31, 21);
    std::unique_ptr<InfoGetter> noDistance = search("0");
    std::unique_ptr<InfoGetter> noStates = loadKind(
        world, getter("Closest Position in Discrete Environment Search", "cell",
                      param("Maximum search distance", "15") + param("Environment", "Terrain")));
    std::unique_ptr<InfoGetter> noEnvironment =
        loadKind(world, getter("Closest Position in Discrete Environment Search", "cell",
                               param("Maximum search distance", "15") +
                                   listParam("Environment states to search for", {"Water"})));
    for (InfoGetter *empty : {noDistance.get(), noStates.get(), noEnvironment.get()})
        EXPECT_TRUE(positionsOf(empty, world, &land).empty());
    // Without a reference there is nothing to measure from, so even the fully set up search
    // answers nothing.
    EXPECT_TRUE(positionsOf(within15.get(), world, nullptr).empty());

    // Several wanted: the reference (its cell matches) and the nearest
    // other matching cells, nearest first when ordered.
    std::unique_ptr<InfoGetter> several = search("30", param("Number of positions to find", "3") +
                                                           param("Order positions", "true"));
    auto *positions = dynamic_cast<ZylModel::PositionGetter *>(several.get());
    ASSERT_TRUE(positions);
    jovPosition inWater(41, 21);
    std::vector<jovPosition> all;
    positions->getAllPositions(world.site.get(), all, &inWater);
    // Three positions are asked for, but two cells hold Water, so two come back. The first is the
    // reference and not its cell's corner (40, 20); the second lies about 21.02 away, within the
    // distance of 30.
    EXPECT_EQ(all, (std::vector<jovPosition>{jovPosition(41, 21), jovPosition(20, 20)}));

    // At the site's edge the rings list the reference cell again; it is not
    // answered a second time as a corner.
    World edge;
    // Puts Water in the two leftmost cells of the row, x 0..10 and x 10..20, so that the reference
    // cell itself touches the border of the site.
    edge.addTerrain({jovPosition(5, 25), jovPosition(15, 25)});
    std::unique_ptr<InfoGetter> atEdge = loadKind(
        edge, getter("Closest Position in Discrete Environment Search", "cell",
                     param("Maximum search distance", "30") + param("Environment", "Terrain") +
                         listParam("Environment states to search for", {"Water"}) +
                         param("Number of positions to find", "3")));
    auto *edgePositions = dynamic_cast<ZylModel::PositionGetter *>(atEdge.get());
    ASSERT_TRUE(edgePositions);
    jovPosition leftmost(5, 25);
    // The vector still holds the answer from the first world and is emptied before it is used for
    // the second.
    all.clear();
    edgePositions->getAllPositions(edge.site.get(), all, &leftmost);
    // The reference stands for its own cell, so that cell's corner (0, 20) must not appear as
    // well. The neighbour gives (10, 20), and the list stays at two although three were asked for.
    EXPECT_EQ(all, (std::vector<jovPosition>{jovPosition(5, 25), jovPosition(10, 20)}));
}

TEST(InfoGetterKinds, SelfAndRandomPositionsStayOnTheSiteAndNeverHang)
{
    World world;
    std::unique_ptr<InfoGetter> self = loadKind(world, getter("Self Position", "me"));
    jovPosition here(12, 34);
    EXPECT_EQ(positionsOf(self.get(), world, &here), std::vector<jovPosition>{here});
    // With no reference there is no own position to answer, and the result is an empty list.
    EXPECT_TRUE(positionsOf(self.get(), world, nullptr).empty());
    // The answer is kept until a reset; after one the search runs afresh,
    // also when it then finds nothing.
    auto *selfPositions = dynamic_cast<ZylModel::PositionGetter *>(self.get());
    ASSERT_TRUE(selfPositions);
    jovPosition there(1, 2);
    selfPositions->resetGetter();
    EXPECT_EQ(selfPositions->chosenPositions(world.site.get(), &here), std::vector<jovPosition>{here});
    // Asked with another reference but without a reset, the getter repeats the first answer: what
    // it keeps is not tied to the reference. Callers must reset between individuals or steps to
    // get a new position.
    EXPECT_EQ(selfPositions->chosenPositions(world.site.get(), &there), std::vector<jovPosition>{here});
    selfPositions->resetGetter();
    EXPECT_EQ(selfPositions->chosenPositions(world.site.get(), &there), std::vector<jovPosition>{there});
    // This reset comes after a successful search, so the next line also shows that the old
    // position is dropped and not handed out when the new search finds nothing.
    selfPositions->resetGetter();
    EXPECT_TRUE(selfPositions->chosenPositions(world.site.get(), nullptr).empty());

    // Clipped to x 0..20 and y 40..50; a draw on the reference is drawn again.
    std::unique_ptr<InfoGetter> random =
        loadKind(world, getter("Random in Rect Search", "r",
                               param("Min X", "-10") + param("Max X", "20") + param("Min Y", "40") +
                                   param("Max Y", "80")));
    ASSERT_TRUE(random);
    // This is the low corner of the clipped rectangle, the point that a pair of zero draws lands
    // on.
    jovPosition corner(0, 40);
    {
        // A point takes two draws. The pair of zeros gives (0, 40), which is the reference, so a
        // second pair is taken: 0 + 0.5 * 20 = 10 and 40 + 0.5 * 10 = 45. No scripted draw may be
        // left over, which shows that the redraw took place.
        Draws draws({0.0f, 0.0f, 0.5f, 0.5f});
        EXPECT_EQ(positionsOf(random.get(), world, &corner), std::vector<jovPosition>{jovPosition(10, 45)});
        EXPECT_EQ(Draws::left(), 0u);
    }

    // A rectangle that is the reference point itself answers nothing at
    // once; draws that keep landing on it stop after a bounded number.
    std::unique_ptr<InfoGetter> point = loadKind(
        world, getter("Random in Rect Search", "p",
                      param("Min X", "5") + param("Max X", "5") + param("Min Y", "5") + param("Max Y", "5")));
    jovPosition five(5, 5);
    {
        // The script is empty because the search has to see that no other point is possible before
        // it takes any draw.
        Draws draws({});
        EXPECT_TRUE(positionsOf(point.get(), world, &five).empty());
    }
    std::unique_ptr<InfoGetter> line = loadKind(
        world, getter("Random in Rect Search", "l",
                      param("Min X", "5") + param("Max X", "5") + param("Min Y", "0") + param("Max Y", "10")));
    jovPosition low(5, 0);
    {
        // Two zeros for each permitted attempt: every pair gives (5, 0), the reference. The script
        // is sized from kMaxRedraws, so it follows a change of that limit, and the check that
        // nothing is left shows that all the attempts were made before the search gave up.
        Draws draws(std::vector<float>(2 * ZylModel::RandomInRectPosGetter::kMaxRedraws, 0.0f));
        EXPECT_TRUE(positionsOf(line.get(), world, &low).empty());
        EXPECT_EQ(Draws::left(), 0u);
    }
    // Asking for zero positions must end in an empty answer without a draw, although the rectangle
    // has room for points.
    std::unique_ptr<InfoGetter> none = loadKind(
        world, getter("Random in Rect Search", "n", param("Number of positions to find", "0") + param("Max X", "9")));
    {
        Draws draws({});
        EXPECT_TRUE(positionsOf(none.get(), world, &here).empty());
    }
}

TEST(InfoGetterKinds, AreaSearchesDrawTheirBordersAsTheirShapeSays)
{
    World world;
    // The mice around (50, 25) lie at distances picked to tell the shapes apart: 5 for onCircle, 3
    // for inCircle and 4 for above. The vole is nearest, at distance 1, so a search for mice that
    // ignores the species would show it at once.
    ZylModel::IndividualImp *focal = world.add(world.mouse, 50, 25);
    ZylModel::IndividualImp *onCircle = world.add(world.mouse, 55, 25);
    ZylModel::IndividualImp *inCircle = world.add(world.mouse, 53, 25);
    ZylModel::IndividualImp *above = world.add(world.mouse, 50, 29);
    ZylModel::IndividualImp *vole = world.add(world.vole, 51, 25);
    ZylModel::IndividualImp *onEdge = world.add(world.mouse, 10, 10);
    ZylModel::IndividualImp *onPath = world.add(world.mouse, 10.5f, 5);
    ZylModel::IndividualImp *nextCell = world.add(world.mouse, 61, 31);
    ZylModel::IndividualImp *nearPath = world.add(world.mouse, 30, 5.5f);
    // Lies 2 away from the path y = 5, outside the search distance of 1. It gets no name because
    // no case expects it.
    world.add(world.mouse, 30, 7);
    // The references are pointers, so the position is held in a local variable that lives as long
    // as the cases pointing to it. The same goes for pathStart and pathEnd below.
    jovPosition centre = focal->getPosition();
    const ZylModel::ReferencePositions fromCentre = {&centre};
    const std::string mice = param("Species to search for", "Mouse");

    struct Case
    {
        std::string element;
        ZylModel::ReferencePositions references;
        std::vector<Individual *> found;
    };
    jovPosition pathStart(0, 5);
    jovPosition pathEnd(100, 5);
    // Borders differ between shapes. With distance 5 the circle leaves out onCircle at exactly 5,
    // while the floating rectangle with distance 4 takes in above at exactly 4. The fixed
    // rectangle spans 0..10 once its corners are put in order, so onEdge at (10, 10) is in and
    // onPath at x 10.5 is out. Grid distance 1 reads the cell x 50..60, y 20..30; 2 widens it to x
    // 40..70, y 10..40 and reaches nextCell. A trajectory needs both its ends.
    const std::vector<Case> cases = {
        // Strictly closer than the distance; the focal individual and other
        // species left out.
        {getter("Circular Individual Search (Single Species)", "c", mice + param("Search distance", "5")),
         fromCentre,
         sorted({inCircle, above})},
        {getter("Circular Individual Search (Single Species)", "c", mice), fromCentre, {}},
        // Corners in the wrong order; an individual on the edge is inside.
        {getter("Fixed Rectangular Individual Search (Single Species)", "f",
                mice + param("Lower left x value", "10") + param("Lower left y value", "10") +
                    param("Upper right x value", "0") + param("Upper right y value", "0")),
         {},
         {onEdge}},
        {getter("Fixed Rectangular Individual Search (Single Species)", "f", mice), fromCentre, {}},
        {getter("Floating Rectangular Individual Search 1 (Single Species)", "s",
                mice + param("Search distance", "4")),
         fromCentre,
         sorted({inCircle, above})},
        // One grid cell, then the block of three by three cells.
        {getter("Floating Rectangular Individual Search 2 (Single Species)", "g",
                mice + param("Grid search distance", "1")),
         fromCentre,
         sorted({onCircle, inCircle, above})},
        {getter("Floating Rectangular Individual Search 2 (Single Species)", "g",
                mice + param("Grid search distance", "2")),
         fromCentre,
         sorted({onCircle, inCircle, above, nextCell})},
        {getter("Floating Rectangular Individual Search 2 (Single Species)", "g", mice), fromCentre, {}},
        {getter("Trajectory Individual Search (Multiple Species)", "t", mice + param("Search distance", "1")),
         {&pathStart, &pathEnd},
         sorted({nearPath, onPath})},
        {getter("Trajectory Individual Search (Multiple Species)", "t", mice + param("Search distance", "1")),
         {&pathStart},
         {}},
        {getter("Circular Individual Search (Multiple Species)", "cm",
                listParam("Species to search for", {"Mouse", "Vole"}) + param("Search distance", "5")),
         fromCentre,
         sorted({inCircle, above, vole})},
        {getter("Circular Individual Search (Single Species)", "c", param("Search distance", "5")), fromCentre, {}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<InfoGetter> search = loadKind(world, c.element);
        ASSERT_TRUE(search) << c.element;
        // The same focal individual is passed for each case and stands at the centre, so it would
        // turn up in the circle and the floating shapes if it were not left out.
        EXPECT_EQ(foundBy(search.get(), world, c.references, focal), c.found) << c.element;
    }
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

TEST(InfoGetterKinds, OnlyTheMultiSpeciesCircleFiltersByEnvironment)
{
    World world;
    // Water in the cell x 50..60, y 20..30.
    world.addTerrain({jovPosition(55, 25)});
    // Both animals are 3 away from the centre, on opposite sides: this one in the Water cell, the
    // other at x 47 in a cell that is still Land. Distance and species therefore accept both, and
    // just the environment can separate them.
    ZylModel::IndividualImp *wet = world.add(world.mouse, 53, 25);
    ZylModel::IndividualImp *dry = world.add(world.vole, 47, 25);
    jovPosition centre(50, 25);
    const std::string onLand = listParam("Species to search for", {"Mouse", "Vole"}) +
                               param("Environment", "Terrain") + listParam("Allowed environment states", {"Land"});
    std::unique_ptr<InfoGetter> circle = loadKind(
        world, getter("Circular Individual Search (Multiple Species)", "c", onLand + param("Search distance", "5")));
    // The lower left corner is not given and the upper right one is the far corner of the site, so
    // the rectangle covers both animals. It carries the same Land restriction as the circle.
    std::unique_ptr<InfoGetter> rect = loadKind(
        world, getter("Fixed Rectangular Individual Search (Multiple Species)", "r",
                      onLand + param("Upper right x value", "100") + param("Upper right y value", "50")));
    EXPECT_EQ(foundBy(circle.get(), world, {&centre}, nullptr), std::vector<Individual *>{dry});
    // The wet mouse is in the list although the parameters allow Land alone: this search takes the
    // environment parameters without acting on them, and the test holds it to that.
    EXPECT_EQ(foundBy(rect.get(), world, {&centre}, nullptr), sorted({wet, dry}));
}

TEST(InfoGetterKinds, ValueGettersAnswerTheirValueOrTheEmptyOne)
{
    World world;
    world.addTerrain({jovPosition(55, 25)});
    // The mouse stands inside the Water cell x 50..60, y 20..30, which is what the environment
    // state getter is expected to report for it further down.
    ZylModel::IndividualImp *mouse = world.add(world.mouse, 53, 25);
    mouse->setQuantTraitValue(world.mouse.getTrait("Size"), 7.5f);
    mouse->setDiscreteTraitValue(world.mouse.getTrait("Browsed"), "Yes");
    world.site->setTimestep(23);
    ZylModel::SimulationSiteImp *site = world.site.get();

    struct NumberCase
    {
        std::string element;
        float value;
        // The answer expected when both the individual and the site are null; it equals the normal
        // value for a constant, which needs neither.
        float withoutSiteOrIndividual;
    };
    // Timestep 23 with a cycle of 10 gives 23 - 2 * 10 = 3, and without a cycle it is given as it
    // is. The rows without a parameter must answer 0 even though an individual and a site are
    // there. The 3 for Deaths is not set in this test but comes with the World.
    const std::vector<NumberCase> numbers = {
        {getter("Current Timestep", "t"), 23.0f, 0.0f},
        {getter("Current Timestep", "t", param("Timesteps per cycle", "10")), 3.0f, 0.0f},
        {getter("Number Constant", "n", param("Constant", "2.5")), 2.5f, 2.5f},
        {getter("Species Quant Trait Value", "q", traitParam("Trait", "Mouse", "Size")), 7.5f, 0.0f},
        {getter("Species Quant Trait Value", "q"), 0.0f, 0.0f},
        {getter("Site Trait Value", "s", siteTraitParam("Trait", "Meadow", "Deaths")), 3.0f, 0.0f},
        {getter("Site Trait Value", "s"), 0.0f, 0.0f},
        {getter("Site Quant Trait Value", "s", param("Trait", "Deaths")), 3.0f, 0.0f},
        {getter("Site Quant Trait Value", "s"), 0.0f, 0.0f},
    };
    for (const NumberCase &c : numbers) {
        std::unique_ptr<InfoGetter> made = loadKind(world, c.element);
        auto *number = dynamic_cast<ZylModel::NumericalGetter *>(made.get());
        ASSERT_TRUE(number) << c.element;
        EXPECT_FLOAT_EQ(number->getValue(mouse, site), c.value) << c.element;
        // Getters that read a trait or the timestep must check for null before they use the
        // pointers and fall back to 0.
        EXPECT_FLOAT_EQ(number->getValue(nullptr, nullptr), c.withoutSiteOrIndividual) << c.element;
    }

    struct TextCase
    {
        std::string element;
        jovString value;
    };
    const std::vector<TextCase> texts = {
        {getter("String Constant", "s", param("Constant", "Hello")), "Hello"},
        {getter("String Constant", "s"), ""},
        {getter("Species Discrete Trait Value", "d", traitParam("Trait", "Mouse", "Browsed")), "Yes"},
        {getter("Species Discrete Trait Value", "d"), ""},
        {getter("Discrete Environment State Value", "e", param("Environment", "Terrain")), "Water"},
        {getter("Discrete Environment State Value", "e"), ""},
        {getter("Site Discrete Trait Value", "t"), ""},
    };
    for (const TextCase &c : texts) {
        std::unique_ptr<InfoGetter> made = loadKind(world, c.element);
        auto *text = dynamic_cast<ZylModel::StringGetter *>(made.get());
        ASSERT_TRUE(text) << c.element;
        EXPECT_EQ(text->getValue(mouse, site), c.value) << c.element;
        // A string constant gives its text with or without an individual, so the check for an
        // empty answer does not apply to it. The search runs over the whole element text, where
        // the getter's own name already contains the word, so the row with no parameter is skipped
        // too.
        if (c.element.find("Constant") == std::string::npos) {
            EXPECT_EQ(text->getValue(nullptr, nullptr), jovString()) << c.element;
        }
    }

    std::unique_ptr<InfoGetter> siteConstant = loadKind(world, getter("Site Constant", "c", param("Site", "Meadow")));
    std::unique_ptr<InfoGetter> unsetSite = loadKind(world, getter("Site Constant", "c"));
    std::unique_ptr<InfoGetter> siteOf = loadKind(world, getter("Site Of Individual", "o"));
    auto *constant = dynamic_cast<ZylModel::SiteGetter *>(siteConstant.get());
    auto *unset = dynamic_cast<ZylModel::SiteGetter *>(unsetSite.get());
    auto *of = dynamic_cast<ZylModel::SiteGetter *>(siteOf.get());
    // One null here would crash the calls below, so the test ends if any of the three casts fails.
    ASSERT_TRUE(constant && unset && of);
    EXPECT_EQ(constant->getValue(nullptr, nullptr), world.modelSite.get());
    EXPECT_EQ(unset->getValue(mouse, site), nullptr);
    // The answer is taken from the site argument and not from the individual: a site without an
    // individual is enough, and an individual without a site gives null.
    EXPECT_EQ(of->getValue(nullptr, site), world.modelSite.get());
    EXPECT_EQ(of->getValue(mouse, nullptr), nullptr);

    std::unique_ptr<InfoGetter> speciesConstant =
        loadKind(world, getter("Species Constant", "c", param("Species", "Vole")));
    std::unique_ptr<InfoGetter> ahead =
        loadKind(world, getter("Species Ahead", "a", traitParam("Heading trait", "Mouse", "Size") +
                                                       param("Speed", "2")));
    auto *species = dynamic_cast<ZylModel::SpeciesGetter *>(speciesConstant.get());
    auto *aheadGetter = dynamic_cast<ZylModel::SpeciesAheadGetter *>(ahead.get());
    ASSERT_TRUE(species && aheadGetter);
    EXPECT_EQ(species->getValue(nullptr, nullptr), &world.vole);
    // The call has to come before pointAhead is read, as it works out the point for this mouse.
    // Null is expected because nobody was placed at that point; the mouse is the one individual
    // this test adds.
    EXPECT_EQ(aheadGetter->getValue(mouse, site), nullptr);
    // The heading trait is read in radians and the speed is the length of the step: 53 + 2 *
    // cos(7.5) is about 53.69.
    EXPECT_FLOAT_EQ(aheadGetter->pointAhead().x, 53.0f + 2.0f * std::cos(7.5f));
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
}

} // namespace

TEST(InfoGetterKinds, OnePointOfARandomRectIsDrawnAsTheGeneralSearchDrawsIt)
{
    // Each case asks one getter through chosenPositions and a twin through
    // chosenPoint, call after call with a reset between: the same answers
    // from the same draws, the answer kept until the reset.
    struct Call
    {
        bool hasReference;
        jovPosition reference;
        // The scripted random numbers for this call; the general and the direct search each get
        // them from the start.
        std::vector<float> draws;
    };
    struct Case
    {
        std::string params;
        std::vector<Call> calls;
    };
    // Enough zeros to use up all the permitted attempts, two for each, when the reference is the
    // rectangle's low corner.
    const std::vector<float> onCorner(2 * ZylModel::RandomInRectPosGetter::kMaxRedraws, 0.0f);
    // The order of calls within a case matters, as the getters live on from one call to the next.
    // In the second case the failed search sits between two that succeed, so a point left over
    // from the first call would show up in the second. In the third case the reference (4, 5) no
    // longer equals the rectangle, so a pair is drawn, and with zero width and height it gives (5,
    // 5). With two points, four draws place them and the fifth picks one.
    const std::vector<Case> cases = {
        // Clipped; a draw on the reference is drawn again; no reference.
        {param("Min X", "-10") + param("Max X", "20") + param("Min Y", "40") + param("Max Y", "80"),
         {{true, jovPosition(0, 40), {0.0f, 0.0f, 0.5f, 0.5f}},
          {true, jovPosition(3, 41), {0.25f, 0.75f}},
          {false, jovPosition(), {0.9f, 0.1f}}}},
        // Every draw on the reference (nothing found) between two found points.
        {param("Min X", "5") + param("Max X", "5") + param("Min Y", "0") + param("Max Y", "10"),
         {{true, jovPosition(5, 3), {0.0f, 0.2f}}, {true, jovPosition(5, 0), onCorner}, {true, jovPosition(5, 3), {0.0f, 0.6f}}}},
        // The rectangle is the reference point: no draw at all.
        {param("Min X", "5") + param("Max X", "5") + param("Min Y", "5") + param("Max Y", "5"),
         {{true, jovPosition(5, 5), {}}, {true, jovPosition(4, 5), {0.3f, 0.3f}}}},
        // Other numbers of points go the general way (two drawn, one chosen).
        {param("Number of positions to find", "2") + param("Max X", "10") + param("Max Y", "10"),
         {{true, jovPosition(1, 1), {0.1f, 0.2f, 0.3f, 0.4f, 0.75f}}}},
        {param("Number of positions to find", "0") + param("Max X", "10") + param("Max Y", "10"),
         {{true, jovPosition(1, 1), {}}}},
    };
    for (const Case &c : cases) {
        // Each case has its own world, so errors and getters of one case cannot affect the next.
        World world;
        std::unique_ptr<InfoGetter> general = loadKind(world, getter("Random in Rect Search", "g", c.params));
        std::unique_ptr<InfoGetter> direct = loadKind(world, getter("Random in Rect Search", "d", c.params));
        auto *generalRect = dynamic_cast<ZylModel::RandomInRectPosGetter *>(general.get());
        auto *directRect = dynamic_cast<ZylModel::RandomInRectPosGetter *>(direct.get());
        ASSERT_TRUE(generalRect && directRect) << c.params;
        EXPECT_TRUE(world.errors.empty()) << c.params;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            const Call &call = c.calls[i];
            jovPosition reference = call.reference;
            // Null stands for a call without a reference, where no draw can hit the reference and
            // the first pair is used.
            jovPosition *at = call.hasReference ? &reference : nullptr;
            std::vector<jovPosition> expected;
            size_t expectedLeft = 0;
            // Both twins are reset before each call; otherwise they would repeat the previous
            // call's answer and take no draws.
            generalRect->resetGetter();
            directRect->resetGetter();
            {
                // The script ends with this block, so its remaining count has to be read inside
                // it. The twin below then starts on a full copy of the same draws.
                Draws draws(call.draws);
                expected = generalRect->chosenPositions(world.site.get(), at);
                expectedLeft = Draws::left();
            }
            {
                Draws draws(call.draws);
                EXPECT_EQ(directRect->chosenPoint(world.site.get(), at), expected) << c.params << " call " << i;
                // The same answer is not enough: taking more or fewer draws would shift each later
                // random choice in a simulation.
                EXPECT_EQ(Draws::left(), expectedLeft) << c.params << " call " << i;
                // Kept until the reset: asked again, no draw and the same answer.
                jovPosition elsewhere(2, 44);
                // Asked from another place, the getter must still give the earlier answer. This
                // holds for an empty answer as well, so a search that found nothing is not run
                // again before the reset.
                EXPECT_EQ(directRect->chosenPoint(world.site.get(), &elsewhere), expected) << c.params;
                EXPECT_EQ(Draws::left(), expectedLeft) << c.params;
            }
        }
    }
}

TEST(InfoGetterKinds, OneCellOfSeveralSpeciesIsReadAsTheGeneralSearchReadsIt)
{
    // Each case asks one getter through foundIndividuals and a twin through
    // foundInCellAt with the same scripted draws: the same list in the same
    // order, the same chosen individual and draws, the answer kept until the
    // reset. Cells are 10 x 10 on a site of 100 x 50.
    struct Placed
    {
        bool mouse;
        float x;
        float y;
    };
    struct Case
    {
        std::string label;
        ZylModel::EdgeType edge;
        std::vector<Placed> placed;
        // An index is used because the individuals are created afresh for each case, after the
        // table has been built.
        int focal; // index into placed, or -1
        jovPosition point;
        std::string species;
        std::string distance;
        std::vector<float> draws;
    };
    const std::string both = listParam("Species to search for", {"Mouse", "Vole"});
    // A script holds one draw where several individuals are to be found and none where there is at
    // most one, since a single candidate needs no choice. For the points before the origin, -5 /
    // 10 = -0.5 cuts to cell 0 but rounds down to -1, while -15 / 10 = -1.5 is negative either
    // way; both readers must treat them alike. On the wrapping site, grid distance 2 around (99.5,
    // 0) reaches over both borders, to (5, 5) and (85, 45).
    const std::vector<Case> cases = {
        {"empty cell", ZylModel::ReflectingEdge, {{true, 45, 25}, {false, 61, 25}}, -1, jovPosition(55, 25), both, "1", {}},
        {"one occupant", ZylModel::ReflectingEdge, {{true, 52, 22}, {false, 45, 25}}, -1, jovPosition(55, 25), both, "1",
         {}},
        {"several of both species", ZylModel::ReflectingEdge, {{true, 51, 21}, {false, 58, 28}, {true, 45, 25}, {false, 50, 20}},
         -1, jovPosition(55, 25), both, "1", {0.7f}},
        {"a spilled cell", ZylModel::ReflectingEdge,
         {{true, 51, 21}, {false, 58, 28}, {true, 55, 29}, {false, 50, 20}, {true, 59, 21}}, -1, jovPosition(55, 25),
         both, "1", {0.3f}},
        {"the searcher left out", ZylModel::ReflectingEdge, {{true, 52, 22}, {false, 53, 23}}, 0, jovPosition(55, 25), both,
         "1", {}},
        {"only the searcher", ZylModel::ReflectingEdge, {{false, 53, 23}}, 0, jovPosition(55, 25), both, "1", {}},
        {"one species asked", ZylModel::ReflectingEdge, {{true, 52, 22}, {false, 53, 23}, {true, 54, 24}}, -1,
         jovPosition(55, 25), param("Species to search for", "Mouse"), "1", {0.5f}},
        {"far corner", ZylModel::ReflectingEdge, {{true, 95, 45}, {false, 99, 49}}, -1, jovPosition(100, 50), both, "1",
         {0.9f}},
        {"less than a cell before the origin", ZylModel::ReflectingEdge, {{true, 1, 1}}, -1, jovPosition(-5, -5), both,
         "1", {}},
        {"a cell or more before the origin", ZylModel::ReflectingEdge, {{true, 1, 1}}, -1, jovPosition(-15, 5), both, "1",
         {}},
        {"wrapping site, edge cell", ZylModel::WraparoundEdge, {{true, 95, 5}, {false, 5, 5}}, -1, jovPosition(99.5f, 0),
         both, "1", {}},
        {"wrapping site, block of cells", ZylModel::WraparoundEdge, {{true, 95, 5}, {false, 5, 5}, {true, 85, 45}}, -1,
         jovPosition(99.5f, 0), both, "2", {0.1f}},
        {"no species", ZylModel::ReflectingEdge, {{true, 52, 22}}, -1, jovPosition(55, 25), "", "1", {}},
    };
    for (const Case &c : cases) {
        World world(100.0f, 50.0f, c.edge);
        // Keeps the individuals in the order of the table, so the focal index of the case can be
        // looked up here.
        std::vector<ZylModel::IndividualImp *> placed;
        for (const Placed &p : c.placed)
            placed.push_back(world.add(p.mouse ? world.mouse : world.vole, p.x, p.y));
        Individual *focal = c.focal >= 0 ? placed[size_t(c.focal)] : nullptr;
        const std::string element = getter("Floating Rectangular Individual Search 2 (Multiple Species)", "o",
                                           c.species + param("Grid search distance", c.distance));
        std::unique_ptr<InfoGetter> general = loadKind(world, element);
        std::unique_ptr<InfoGetter> direct = loadKind(world, element);
        ASSERT_TRUE(general && direct) << c.label;
        EXPECT_TRUE(world.errors.empty()) << c.label;
        auto *generalSearch = dynamic_cast<IndividualGetter *>(general.get());
        // Gives the getter as the type that can read a cell directly, or null when its kind
        // cannot. Callers have to test the result before using it, as the end of this test shows.
        ZylModel::AreaMultiSpecIndivGetter *directSearch = ZylModel::AreaMultiSpecIndivGetter::cellReader(direct.get());
        ASSERT_TRUE(generalSearch && directSearch) << c.label;
        jovPosition point = c.point;
        std::vector<Individual *> expected;
        Individual *expectedChosen = nullptr;
        size_t expectedLeft = 0;
        {
            Draws draws(c.draws);
            // The list is compared unsorted further down, so the order in which the general search
            // reports individuals is part of what the direct one must match.
            expected = generalSearch->foundIndividuals(world.site.get(), {&point}, focal);
            // Gives the individual chosen from the list just found, as the getter still holds that
            // search.
            expectedChosen = generalSearch->retrieveOneIndividual(world.site.get(), {&point}, focal);
            expectedLeft = Draws::left();
        }
        // Guards the table itself: a draw left over would mean that the case found fewer
        // individuals than it was written for.
        EXPECT_EQ(expectedLeft, 0u) << c.label;
        {
            Draws draws(c.draws);
            EXPECT_EQ(directSearch->foundInCellAt(world.site.get(), point.x, point.y, focal), expected) << c.label;
            // Checked before an individual is asked for, so the draw for the choice must already
            // be spent by the cell read itself. The next line then picks up the choice that was
            // made and kept.
            EXPECT_EQ(Draws::left(), expectedLeft) << c.label;
            EXPECT_EQ(directSearch->retrieveOneIndividual(world.site.get(), {&point}, focal), expectedChosen) << c.label;
            // Kept until the reset: asked elsewhere, no draw and the same answer.
            EXPECT_EQ(directSearch->foundInCellAt(world.site.get(), 5, 5, nullptr), expected) << c.label;
            // In the wrapping edge case a vole stands at (5, 5), so a search run again there would
            // have given another list. The unchanged count shows that no new choice was drawn
            // either.
            EXPECT_EQ(Draws::left(), expectedLeft) << c.label;
        }
        // The answer counts as held: the reset that skips getters holding
        // nothing clears it.
        directSearch->resetIfHolding();
        // This is checked for the cases with an empty list too, so finding nobody must not leave
        // the getter marked as cached after the reset.
        EXPECT_FALSE(directSearch->isCached()) << c.label;
    }
    // Other kinds read no cell in place.
    World world;
    std::unique_ptr<InfoGetter> circle = loadKind(
        world, getter("Circular Individual Search (Multiple Species)", "c", param("Search distance", "5")));
    // The circle also searches several species, but by distance and not by grid cell, so it gets
    // null. A null getter gives null as well, which lets callers pass an unset one without a check
    // of their own.
    EXPECT_EQ(ZylModel::AreaMultiSpecIndivGetter::cellReader(circle.get()), nullptr);
    EXPECT_EQ(ZylModel::AreaMultiSpecIndivGetter::cellReader(nullptr), nullptr);
}

} // namespace info_getter_kinds_test
