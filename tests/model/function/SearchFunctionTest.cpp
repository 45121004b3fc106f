// Functions that read individuals and sites: trait look-ups, counts,
// distances, and the searches for individuals (all of some species, the
// closest, those in an object) with the trait filters.

#include "FunctionWorld.h"

#include "model/organism/IndividualImp.h"
#include "model/param/ObjectParameters.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingRect.h"

#include <gtest/gtest.h>

namespace search_function_test {

using namespace functiontest;
using ZylModel::Individual;
using ZylModel::ModelFunction;

namespace {

// Unchecked downcast that gives the tests the trait setters. It is only right for objects that
// really are IndividualImp; a null pointer passes through as null.
ZylModel::IndividualImp *imp(Individual *individual)
{
    return static_cast<ZylModel::IndividualImp *>(individual);
}

// Nests one function inside another: inner is a complete function element, so a filter or a
// distance can be fed by a search. The text is joined without escaping, so both arguments must
// already be valid XML.
jovString role(const jovString &name, const jovString &inner)
{
    return "<Role><RoleName>" + name + "</RoleName>" + inner + "</Role>";
}

// Leaving out the body gives a function with no roles at all, which is how the tests reach the
// behaviour for missing inputs.
jovString function(const jovString &type, const jovString &body = jovString())
{
    return "<ModelFunction><Type>" + type + "</Type>" + body + "</ModelFunction>";
}

// Fish (Size 2, Color Red/Blue) and Frog on "Pond", 100 x 100 with cells of 10.
struct Searches : testing::Test
{
    Searches()
    {
        fish = model.addSpecies("Fish");
        size = model.addQuantTrait(fish, "Size", 2.0f);
        color = model.addDiscreteTrait(fish, "Color", {"Red", "Blue"});
        frog = model.addSpecies("Frog");
        water = model.addDiscreteEnvironment("Water", ZylModel::GridLayer, 10.0f, {"Shallow", "Deep"});
        rocks = model.addDiscreteEnvironment("Rocks", ZylModel::ObjectLayer, 10.0f, {"Rock"});
        pond = model.addSite("Pond", 100, 100, 10);
        // The look-up test rests on this fill: the cell under the fish at (10, 10) has to read
        // Shallow, the first state in the list.
        pond->getSimulationSiteImp()->populateEnvGrid(water, 0, true);
        focalIndividual.reset(ModelFunction::makeModelValue("individual", "focal individual", "", &model));
        focalSite.reset(ModelFunction::makeModelValue("site", "focal site", "", &model));
        // setValue gets the address of a pointer, so the pointer needs the base type ModelSite.
        // The address of pond itself would point to a ModelSiteImp pointer, which is a different
        // type.
        ZylModel::ModelSite *site = pond;
        focalSite->setValue(&site, "site");
    }
    // Creates through the simulation site, so that searches of the pond can find the individual.
    // The tests keep the raw pointer and never delete it.
    Individual *add(ZylModel::SpeciesImp *species, float x, float y)
    {
        jovTools::jovPosition at(x, y);
        return pond->getSimulationSiteImp()->createIndividual(species, at, false);
    }
    // The function of the text, resolved and bound to the focal values.
    std::unique_ptr<ModelFunction> make(const jovString &xml)
    {
        auto made = makeFunction(model, xml);
        // Works on the whole model rather than on the one function, so it has to come after
        // makeFunction for the new function to be included.
        ModelFunction::finishLoading(&model);
        // Binds to the fixture's value object, not to the individual it holds at the moment. A
        // later focusOn therefore changes what an already made function sees, and several tests
        // aim one function at a second individual this way.
        made->connectValues("model function", "focal individual", focalIndividual.get());
        made->connectValues("model function", "focal site", focalSite.get());
        return made;
    }
    // Null is allowed and leaves the bound functions without a focal individual.
    void focusOn(Individual *individual) { focalIndividual->setValue(&individual, "individual"); }
    // The type name tells getValue what the out pointer refers to, so the name and the variable's
    // type must change together. Each call asks the function again, so a change of focus shows in
    // the next result.
    static std::vector<Individual *> individualsOf(jovTools::jovValue *value)
    {
        std::vector<Individual *> out;
        value->getValue(&out, "individual vector", 4);
        return out;
    }
    static jovString textOf(jovTools::jovValue *value)
    {
        jovString out;
        value->getValue(&out, "string", 4);
        return out;
    }

    // Declared before the focal values and so destroyed after them, since they were made with a
    // pointer to this model.
    FunctionModel model;
    AlertRecorder alerts;
    ZylModel::SpeciesImp *fish;
    ZylModel::SpeciesImp *frog;
    ZylModel::Trait *size;
    ZylModel::Trait *color;
    ZylModel::DiscreteEnvironmentImp *water;
    ZylModel::DiscreteEnvironmentImp *rocks;
    ZylModel::ModelSiteImp *pond;
    // Functions made by a test are bound to these two objects. They are locals of the test body,
    // so they are gone before the fixture releases the values.
    std::unique_ptr<jovTools::jovValue> focalIndividual;
    std::unique_ptr<jovTools::jovValue> focalSite;
};

} // namespace

// All the roles are tried from one focal fish: the limit, the order flag and the search distance.
// The focal fish lies at distance 0 and would win each search if it were not left out.
TEST_F(Searches, ClosestKeepsTheNearestAndNeverTheFocalIndividual)
{
    Individual *focal = add(fish, 55, 55);
    Individual *a = add(fish, 56, 55);     // squared distance 1
    Individual *b = add(fish, 57, 56);     // 5
    Individual *c = add(fish, 55, 56.7321f); // 3
    // Nearer than any other fish, at 0.5, so a search that ignored the species would return the
    // frog first.
    add(frog, 55.5f, 55);
    // 20 away and two cells of 10 further on, so a search without a limit has to look beyond the
    // cell that holds the others.
    Individual *far = add(fish, 75, 55);
    focusOn(focal);
    const jovString species = valueRole("species", "Fish");
    // b is added before c but lies further away, so a limit of 2 giving a and c shows that
    // distance decides and not age. The search distance is a plain distance: 2 squares to 4, which
    // keeps c at 3 and drops b at 5. A limit of 0 finds nobody, whereas no limit finds everybody.
    struct Case
    {
        jovString roles;
        std::vector<Individual *> expected;
    } cases[] = {
        {valueRole("maximum individuals", "2") + valueRole("order individuals?", "true"), {a, c}},
        {valueRole("maximum individuals", "2"), {a, c}},
        {valueRole("maximum individuals", "1"), {a}},
        {valueRole("maximum individuals", "0"), {}},
        // No limit: every fish of the site, nearest first.
        {valueRole("order individuals?", "true"), {a, c, b, far}},
        {valueRole("search distance", "2") + valueRole("order individuals?", "true"), {a, c}},
    };
    for (const Case &one : cases) {
        auto search = make(function("find closest individuals", species + one.roles));
        EXPECT_EQ(individualsOf(search.get()), one.expected) << one.roles.toCString();
    }
}

TEST_F(Searches, ClosestNearTheGridEdgesAndWithoutInputs)
{
    // x = 5 lies in the first column, so there are no cells to the left of this fish to search.
    Individual *edge = add(fish, 5, 55);
    Individual *above = add(fish, 5, 65);
    Individual *outside = add(fish, 99, 99);
    auto search = make(function("find closest individuals", valueRole("species", "Fish") +
                                                                 valueRole("maximum individuals", "1")));
    focusOn(edge);
    // The answer is 10 away in the next cell up; the focal fish's own cell holds no other fish.
    EXPECT_EQ(individualsOf(search.get()), std::vector<Individual *>{above});

    // A focal individual off the grid (left of and below the origin) is
    // searched from the nearest cell, never from row or column -1.
    std::unique_ptr<ZylModel::IndividualImp> stray(new ZylModel::IndividualImp(fish));
    // The stray is not created through the site, so it is only a point to search from. From (-25,
    // -25) the squared distance is 900 + 6400 = 7300 to edge and 900 + 8100 = 9000 to above, so
    // edge wins.
    stray->setPosition(jovTools::jovPosition(-25, -25));
    focusOn(stray.get());
    EXPECT_EQ(individualsOf(search.get()), std::vector<Individual *>{edge});

    // Without a focal individual the search keeps its last result.
    focusOn(nullptr);
    // The first search gave above and the second gave edge, so it is the latest result that is
    // kept.
    EXPECT_EQ(individualsOf(search.get()), std::vector<Individual *>{edge});
    (void)outside;
}

TEST_F(Searches, AllIndividualsAndTheTraitFilters)
{
    // Left at the initial values, Red and Size 2, which the filters below compare with the changed
    // values of the other fish.
    Individual *red = add(fish, 10, 10);
    Individual *toad = add(frog, 20, 20);
    Individual *blue = add(fish, 30, 30);
    imp(blue)->setDiscreteTraitValue(color, "Blue");
    imp(blue)->setQuantTraitValue(size, 5.0f);
    const jovString all = function("find all individuals", valueRole("species", "Fish,Frog"));
    // The frog was added second but comes last: the list is grouped by species, Fish before Frog,
    // and not by order of creation.
    EXPECT_EQ(individualsOf(make(all).get()), (std::vector<Individual *>{red, blue, toad}));

    // The frog has no Fish.Color or Fish.Size, and the state and threshold filters let it through.
    // With no allowed states no fish passes, so it is left alone. At threshold 5 the fish of Size
    // 5 stays and that of Size 2 goes. Only the lowest comparison drops the frog, keeping the one
    // fish with the smallest value.
    struct Case
    {
        jovString filter;
        std::vector<Individual *> expected;
    } cases[] = {
        {function("filter individuals by discrete trait", role("unfiltered individuals", all) +
                                                                   valueRole("trait", "Fish.Color") +
                                                                   valueRole("allowed trait states", "Blue")),
         {blue, toad}},
        {function("filter individuals by discrete trait", role("unfiltered individuals", all) +
                                                                   valueRole("trait", "Fish.Color")),
         {toad}},
        // A trait of the other kind passes the list through.
        {function("filter individuals by discrete trait", role("unfiltered individuals", all) +
                                                                   valueRole("trait", "Fish.Size")),
         {red, blue, toad}},
        {function("filter individuals by quantitative trait",
                  role("unfiltered individuals", all) + valueRole("trait", "Fish.Size") +
                      valueRole("threshold", "5") + valueRole("comparison type", "greater than or equal to")),
         {blue, toad}},
        {function("filter individuals by quantitative trait", role("unfiltered individuals", all) +
                                                                       valueRole("trait", "Fish.Size") +
                                                                       valueRole("comparison type", "lowest")),
         {red}},
    };
    for (const Case &one : cases)
        EXPECT_EQ(individualsOf(make(one.filter).get()), one.expected) << one.filter.toCString();
}

TEST_F(Searches, IndividualsSharingAnObjectWithTheFocalIndividual)
{
    Individual *focal = add(fish, 15, 15);
    Individual *mate = add(fish, 18, 18);
    add(fish, 50, 50);
    ZylModel::ObjectEnvLayer *layer = pond->getSimulationSiteImp()->getObjEnvLayer(rocks);
    // An assertion that stops the test, because the next statement dereferences the layer.
    ASSERT_NE(layer, nullptr);
    // The rock covers 10 to 20 on both axes, so it holds the fish at (15, 15) and (18, 18) but not
    // the one at (50, 50). The object and its rectangle are handed over as raw pointers, and the
    // test does not delete them.
    layer->addSpatialObject(new ZylModel::DiscreteSpatialObject(
        "Rock", new jovTools::jovMovingRect(10, 20, 10, 20, 1, false, jovTools::jovRect(0, 100, 0, 100)), "1"));
    focusOn(focal);
    auto search = make(function("find individuals in object",
                                valueRole("species", "Fish") + valueRole("environment", "Rocks")));
    // Unlike the closest search, this one includes the focal individual in its own result.
    EXPECT_EQ(individualsOf(search.get()), (std::vector<Individual *>{focal, mate}));
    auto inside = make(function("individual inside object", valueRole("environment", "Rocks")));
    EXPECT_TRUE(boolOf(inside.get()));
    // The position is 0.005 away from the focal fish, so this passes only if nearness allows a
    // tolerance and does not ask for equal coordinates.
    auto near = make(function("individual near position", valueRole("x position", "15") +
                                                               valueRole("y position", "15.005")));
    EXPECT_TRUE(boolOf(near.get()));
}

TEST_F(Searches, LookUpsOfTheFocalIndividualAndSite)
{
    Individual *focal = add(fish, 10, 10);
    // Offset by 3 and 4 from the focal fish, so the distance between the two is exactly 5.
    Individual *other = add(fish, 13, 14);
    add(frog, 50, 50);
    focusOn(focal);
    // The temporary function lives until the end of the whole statement, long enough for its raw
    // pointer to be read. The other look-ups here depend on the same rule.
    EXPECT_FLOAT_EQ(floatOf(make(function("indiv quant trait value", valueRole("trait", "Fish.Size"))).get()), 2.0f);
    EXPECT_EQ(textOf(make(function("indiv discrete trait value", valueRole("trait", "Fish.Color"))).get()),
              jovString("Red"));
    EXPECT_EQ(textOf(make(function("individual's species")).get()), jovString("Fish"));
    EXPECT_EQ(textOf(make(function("discrete environment at individual's location",
                                   valueRole("environment", "Water")))
                         .get()),
              jovString("Shallow"));
    // Counts the focal fish as well as the other one, and leaves out the frog.
    EXPECT_FLOAT_EQ(floatOf(make(function("pop size in site", valueRole("focal species", "Fish"))).get()), 2.0f);
    EXPECT_FLOAT_EQ(floatOf(make(function("site timestep")).get()), 0.0f);

    // Distance to the first individual a search finds; the fallback when it
    // finds nobody.
    const jovString nearest = function("find closest individuals", valueRole("species", "Fish") +
                                                                       valueRole("maximum individuals", "1"));
    EXPECT_FLOAT_EQ(floatOf(make(function("distance between individuals", role("other individual", nearest))).get()),
                    5.0f);
    const jovString nobody = function("find closest individuals", valueRole("species", "Fish") +
                                                                      valueRole("search distance", "1"));
    // The nearest fish is 5 away and the search stops at 1. The fallback of 1e37 is far larger
    // than any distance on this site, so finding nobody cannot be mistaken for being close.
    EXPECT_FLOAT_EQ(floatOf(make(function("distance between individuals", role("other individual", nobody))).get()),
                    1e37f);
    EXPECT_FLOAT_EQ(floatOf(make(function("number of individuals", role("individuals", nearest))).get()), 1.0f);
    // With no list of individuals connected the count is 0, not an error.
    EXPECT_FLOAT_EQ(floatOf(make(function("number of individuals")).get()), 0.0f);

    // A trait of another species keeps the value of the last individual read.
    auto frogSize = make(function("indiv quant trait value", valueRole("trait", "Fish.Size")));
    // This read matters for the end of the test: it is the one that leaves 2 behind as the last
    // value.
    EXPECT_FLOAT_EQ(floatOf(frogSize.get()), 2.0f);
    Individual *toad = add(frog, 60, 60);
    focusOn(toad);
    // Gives the remaining fish another size, so that a function which turned to some other fish
    // when faced with the frog would show 9 instead of 2.
    imp(other)->setQuantTraitValue(size, 9.0f);
    EXPECT_FLOAT_EQ(floatOf(frogSize.get()), 2.0f);
}

} // namespace search_function_test
