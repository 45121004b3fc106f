// Number maps (per species, per site) and double vectors: correction by
// bounds or a fixed total, the text form, comparison, the "Parameter"
// element, and letting go of deleted sites.
#include "ParamTestWorld.h"

#include "model/param/DoubleVectorParameter.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ParameterOwnerImp.h"

#include <gtest/gtest.h>

namespace number_parameter_test {

using namespace ZylModel;
using namespace paramtest;

namespace {

// The number maps use these pointers as keys, so the tests look entries up by identity and not by
// name. The world is declared before the maps that refer to it and so is destroyed after them.
struct Species3
{
    Species3()
    {
        a = model.addSpecies("A");
        b = model.addSpecies("B");
        c = model.addSpecies("C");
    }
    TestModel model;
    Species *a;
    Species *b;
    Species *c;
};

TEST(NumberMaps, SetsAreCorrectedByBoundsOrScaledToTheTotal)
{
    struct Case
    {
        bool bounded;
        float min;
        float max;
        bool hasSum;
        float sum;
        std::vector<float> given; // for A, B, C (a negative count of entries is not used)
        // The expected values stand in the order A, B, C, like the given ones.
        std::vector<float> stored;
    };
    // In the first row the given values add up to 4 and are scaled to 1: 2 / 4 = 0.5. In the
    // third, 1.5 and -0.2 are cut to the bounds 0 and 1. In the fourth, the bounds 1 and 0 are
    // swapped to 0 and 1, and the total of 7 is ignored. The last row has neither bounds nor a
    // total and keeps even a negative number.
    const Case cases[] = {
        {false, 0, 0, true, 1.0f, {1, 1, 2}, {0.25f, 0.25f, 0.5f}},
        {false, 0, 0, true, 100.0f, {0, 0}, {0.5f, 0.5f}}, // a zero total shares 1, not the total
        {true, 0, 1, false, 0, {1.5f, -0.2f, 0.5f}, {1.0f, 0.0f, 0.5f}},
        {true, 1, 0, true, 7.0f, {1.5f, -0.2f}, {1.0f, 0.0f}}, // bounds win, reversed bounds are ordered
        {false, 0, 0, false, 0, {3, -4}, {3, -4}},
    };
    for (const Case &c : cases) {
        Species3 world;
        CountingListener listener;
        SpeciesNumberMapParameter map("Shares", &world.model);
        map.subscribeListener(&listener);
        map.setBounds(c.bounded, c.min, c.max, c.hasSum, c.sum);
        EXPECT_EQ(map.isBounded(), c.bounded);
        // Bounds and a total exclude each other. When both are passed, the map reports no total.
        EXPECT_EQ(map.hasSum(), c.hasSum && !c.bounded);
        const Species *order[] = {world.a, world.b, world.c};
        std::map<Species *, float> given;
        for (size_t i = 0; i < c.given.size(); ++i)
            given[const_cast<Species *>(order[i])] = c.given[i];
        // The count is reset after the bounds are set, so the check below sees only what setValue
        // sends.
        listener.heard = 0;
        // The set answers true even when the numbers had to be corrected, and listeners hear it
        // once. A double vector answers false in that case.
        EXPECT_TRUE(map.setValue(&given, "species number map"));
        EXPECT_EQ(listener.heard, 1);
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_FLOAT_EQ(map.getNumber(const_cast<Species *>(order[i]), -1.0f), c.stored[i]) << i;
    }

    // Bounds act on the next set; a total scales the stored map at once.
    Species3 world;
    CountingListener listener;
    SpeciesNumberMapParameter map("Shares", &world.model);
    map.subscribeListener(&listener);
    std::map<Species *, float> given{{world.a, 3.0f}, {world.b, 1.0f}};
    map.setValue(&given, "species number map");
    listener.heard = 0;
    // The stored 3 lies outside the new bounds of 0 to 1 but stays until the next set, and with no
    // change of value no listener is told.
    map.setBounds(true, 0.0f, 1.0f, false, 0.0f);
    EXPECT_FLOAT_EQ(map.getNumber(world.a), 3.0f);
    EXPECT_EQ(listener.heard, 0);
    // The stored 3 and 1 add up to 4, so a total of 2 halves both to 1.5 and 0.5. This changes the
    // value, so listeners are told.
    map.setBounds(false, 0.0f, 0.0f, true, 2.0f);
    EXPECT_FLOAT_EQ(map.getNumber(world.a), 1.5f);
    EXPECT_FLOAT_EQ(map.getNumber(world.b), 0.5f);
    EXPECT_EQ(listener.heard, 1);
}

TEST(NumberMaps, TextFormComparisonAndPendingEntries)
{
    Species3 world;
    SpeciesNumberMapParameter map("Shares", &world.model);
    jovString text = "A=0.33333,B=2";
    EXPECT_TRUE(map.setValue(&text, "string"));
    jovString shown;
    // The last argument limits the digits shown: 0.33333 comes out as 0.333, while 2 gets no added
    // zeros.
    ASSERT_TRUE(map.getValue(&shown, "string", 3));
    // Entries come in key order (object identity), so check each entry.
    EXPECT_NE(shown.toByteArray().indexOf("A=0.333"), -1) << shown;
    EXPECT_NE(shown.toByteArray().indexOf("B=2"), -1) << shown;

    text = "";
    // Empty text is refused, yet it leaves one pending entry with an empty name. Resolving the
    // pending entries then finds no species for it and leaves the map empty, without the earlier A
    // and B.
    EXPECT_FALSE(map.setValue(&text, "string"));
    ASSERT_EQ(map.getTempValueStrings().size(), 1u);
    EXPECT_EQ(map.getTempValueStrings().begin()->first, "");
    map.setValueFromTemp(&world.model);
    EXPECT_TRUE(map.getMap().empty());

    text = "A=1,Z=2";
    // One unknown name makes the whole set answer false, and both entries are held as pending,
    // also the valid A.
    EXPECT_FALSE(map.setValue(&text, "string"));
    EXPECT_EQ(map.getTempValueStrings().size(), 2u);
    // Resolving against the model keeps A and drops Z, which names no species there.
    map.setValueFromTemp(&world.model);
    EXPECT_EQ(map.getMap().size(), 1u);

    struct Case
    {
        std::map<int, float> mine;
        std::map<int, float> theirs;
        // In these rows 1 means equal, 2 that the other map differs or has more, and 4 that this
        // map has more entries.
        int code;
    };
    // A difference of 0.00005 still counts as equal and one of 0.001 does not. In the last row
    // both maps have one entry but for different species, which gives 2 and not 4. The integer
    // keys are indexes into the species list below.
    const Case cases[] = {
        {{{0, 1.0f}}, {{0, 1.00005f}}, 1},
        {{{0, 1.0f}}, {{0, 1.001f}}, 2},
        {{{0, 1.0f}}, {{0, 1.0f}, {1, 1.0f}}, 2},
        {{{0, 1.0f}, {1, 1.0f}}, {{0, 1.0f}}, 4},
        {{{0, 1.0f}}, {{1, 1.0f}}, 2},
    };
    Species *order[] = {world.a, world.b};
    for (const Case &c : cases) {
        SpeciesNumberMapParameter mine("Mine", &world.model);
        SpeciesNumberMapParameter theirs("Theirs", &world.model);
        std::map<Species *, float> m;
        std::map<Species *, float> t;
        for (const auto &e : c.mine)
            m[order[e.first]] = e.second;
        for (const auto &e : c.theirs)
            t[order[e.first]] = e.second;
        mine.setValue(&m, "species number map");
        theirs.setValue(&t, "species number map");
        EXPECT_EQ(mine.compareTo(&theirs), c.code);
    }
    DoubleVectorParameter other("Other");
    // A parameter of another type gives 16, a code apart from those for differing values.
    EXPECT_EQ(map.compareTo(&other), 16);
}

TEST(NumberMaps, ElementsReadBoundsTotalsAndEntriesAndWriteThemBack)
{
    struct Case
    {
        std::vector<std::pair<const char *, const char *>> bounds;
        bool bounded;
        bool hasSum;
        float numberOfA; // after reading A=3, B=1
    };
    // Bounds need both ends. In the second row the minimum alone sets no bounds, and it also keeps
    // the total from being used, so A stays 3. In the third row the total applies: 3 / (3 + 1) =
    // 0.75.
    const Case cases[] = {
        {{{"ParameterMinValue", "0"}, {"ParameterMaxValue", "10"}}, true, false, 3.0f},
        {{{"ParameterMinValue", "0"}, {"ParameterSumValue", "1"}}, false, false, 3.0f},
        {{{"ParameterSumValue", "1"}}, false, true, 0.75f},
        {{}, false, false, 3.0f},
    };
    for (const Case &c : cases) {
        Species3 world;
        ParameterOwnerImp owner("Rule", &world.model);
        // The map starts with neither bounds nor a total, so whatever it reports after loading was
        // read from the element.
        SpeciesNumberMapParameter *map = owner.addSpeciesNumberMapParameter("Shares", false, 0, 0, false, 0);
        EXPECT_FALSE(map->isBounded());
        EXPECT_FALSE(map->hasSum());
        std::unique_ptr<jovXMLElement> element = parameterElement({{"ParameterName", "Shares"}});
        element->addElement(group("ParameterValue", {{"Species", "A"}, {"Number", "3"}}));
        element->addElement(group("ParameterValue", {{"Species", "B"}, {"Number", "1"}}));
        element->addElement(group("ParameterValue", {{"Number", "5"}})); // names nothing: skipped
        // The limits follow the values in the element and still have to apply to them, as the 0.75
        // of the third row shows.
        for (const auto &b : c.bounds)
            element->addElement(new jovXMLElement(b.first, b.second));
        std::vector<TempLinkedParamValue> links;
        std::vector<jovString> errors;
        EXPECT_TRUE(owner.loadParameters({element.get()}, links, &errors));
        EXPECT_EQ(map->isBounded(), c.bounded);
        EXPECT_EQ(map->hasSum(), c.hasSum);
        EXPECT_FLOAT_EQ(map->getNumber(world.a), c.numberOfA);
        // Loading fills the default as well as the value. The entry without a species is in
        // neither, so two remain.
        EXPECT_EQ(map->getDefault().size(), 2u);

        jovXMLElement saved("Rule");
        owner.addParameterXMLElements(&saved);
        // The second owner declares its map without limits, so it depends on the saved element for
        // bounds and total. A result of 1 means that it read back the same value.
        ParameterOwnerImp reread("Rule", &world.model);
        SpeciesNumberMapParameter *copy = reread.addSpeciesNumberMapParameter("Shares", false, 0, 0, false, 0);
        EXPECT_TRUE(reread.loadParameters(saved.getChildren("Parameter"), links, &errors));
        EXPECT_EQ(copy->compareTo(map), 1);
        // The test frees both parameters itself, once the owners have been used for the last time.
        delete map;
        delete copy;
    }
}

TEST(NumberMaps, DeletedSitesAndSpeciesLeaveValueAndDefault)
{
    TestModel model;
    ModelSite *north = model.addSite("North");
    ModelSite *south = model.addSite("South");
    ParameterOwnerImp owner("Rule", &model);
    // The total of 1 is in force from the start, so the weights 1 and 3 are stored as 0.25 and
    // 0.75.
    SiteNumberMapParameter *sites = owner.addSiteNumberMapParameter("Weights", false, 0, 0, true, 1.0f);
    std::map<ModelSite *, float> weights{{north, 1.0f}, {south, 3.0f}};
    sites->setValue(&weights, "site number map");
    sites->setDefault(weights);
    CountingListener listener;
    sites->subscribeListener(&listener);
    // The owner passes the removal on to its parameters. Without south only 0.25 is left, which is
    // scaled back to the total of 1, and listeners are told once for the whole change.
    owner.removeSite(south);
    EXPECT_EQ(sites->getMap().count(south), 0u);
    EXPECT_FLOAT_EQ(sites->getNumber(north), 1.0f); // scaled to the total again
    EXPECT_EQ(sites->getDefault().count(south), 0u);
    EXPECT_EQ(listener.heard, 1);
    // Restoring copies the default into the value. If south were still in the default, a site
    // already removed would come back here.
    sites->restoreToDefaultValue();
    EXPECT_EQ(sites->getMap().size(), 1u);
    delete sites;
}

TEST(DoubleVectors, NumbersAreClampedToCommonBounds)
{
    // The vector starts with the requested number of zeros, as value and as default.
    DoubleVectorParameter start("Rates", 3, true, 0.0, 1.0);
    EXPECT_EQ(start.getNumbers(), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(start.getDefault(), (std::vector<double>{0, 0, 0}));

    struct Case
    {
        double lower;
        double upper;
        const char *text;
        std::vector<double> stored;
        // The answer tells whether the numbers were taken as given, and false means that at least
        // one was clamped.
        bool answer;
    };
    // In the first row 2 becomes 1 and -1 becomes 0, so the answer is false. In the second, 1 lies
    // on the upper bound and counts as inside.
    const Case cases[] = {
        {0, 1, "0.5,2,-1", {0.5, 1, 0}, false},
        {0, 1, "0.25,1", {0.25, 1}, true},
        {2, 1, "0.5,2,-1", {0.5, 2, -1}, true}, // reversed bounds: unbounded
        {0, 1, "x", {0}, true},                  // not a number reads 0
    };
    for (const Case &c : cases) {
        CountingListener listener;
        DoubleVectorParameter vector("Rates");
        vector.setBounds(true, &c.lower, &c.upper);
        // Reversed bounds switch the limits off here, whereas a number map puts them in order.
        // Code that handles both types can't treat them alike.
        EXPECT_EQ(vector.isBounded(), c.lower <= c.upper);
        vector.subscribeListener(&listener);
        jovString text = c.text;
        EXPECT_EQ(vector.setValue(&text, "string"), c.answer) << c.text;
        EXPECT_EQ(vector.getNumbers(), c.stored) << c.text;
        // Listeners hear one change per set, also when several numbers were clamped.
        EXPECT_EQ(listener.heard, 1) << c.text;
    }

    DoubleVectorParameter vector("Rates", 0, true, 0.0, 1.0);
    // A number that misses a bound by a tiny amount is accepted and kept as it is, not moved to 0.
    // The 5.0 below is well outside, so it is clamped to 1 and the call answers false.
    EXPECT_TRUE(vector.setDefault({-0.00000005, 0.5}));
    EXPECT_DOUBLE_EQ(vector.getDefault()[0], -0.00000005);
    EXPECT_FALSE(vector.setDefault({5.0}));
    EXPECT_EQ(vector.getDefault(), (std::vector<double>{1.0}));
    std::vector<float> floats{0.5f, 3.0f};
    // Floats pass through the same bounds as doubles: 3 becomes 1 and the set answers false.
    EXPECT_FALSE(vector.setValue(&floats, "float vector"));
    std::vector<float> out;
    ASSERT_TRUE(vector.getValue(&out, "float vector", 4));
    EXPECT_EQ(out, (std::vector<float>{0.5f, 1.0f}));
    DoubleVectorParameter longer("Longer", 3, false, 0.0, 0.0);
    // The vector holds 2 numbers and the other 3. The code depends on the side: 2 when the other
    // is longer, 4 when this one is.
    EXPECT_EQ(vector.compareTo(&longer), 2);
    EXPECT_EQ(longer.compareTo(&vector), 4);
}

TEST(DoubleVectors, ElementsReadSkipEmptyNumbersAndEmptyListsAreNotWritten)
{
    ParameterOwnerImp owner("Rule", nullptr);
    // The five initial numbers are only a starting size. Loading replaces the whole vector, so two
    // numbers remain afterwards.
    DoubleVectorParameter *vector = owner.addDoubleVectorParameter("Rates", true, 0.0, 10.0, 5);
    ASSERT_TRUE(vector);
    EXPECT_EQ(vector->size(), 5);
    EXPECT_TRUE(vector->isBounded());
    // The empty value is left out and doesn't become 0, so the 3 moves up to second place.
    std::unique_ptr<jovXMLElement> element = parameterElement(
        {{"ParameterName", "Rates"}, {"ParameterValue", "1"}, {"ParameterValue", ""}, {"ParameterValue", "3"}});
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    EXPECT_TRUE(owner.loadParameters({element.get()}, links, &errors));
    EXPECT_EQ(vector->getNumbers(), (std::vector<double>{1, 3}));
    // As with the number maps, loading sets the default together with the value.
    EXPECT_EQ(vector->getDefault(), (std::vector<double>{1, 3}));

    jovXMLElement saved("Rule");
    owner.addParameterXMLElements(&saved);
    ASSERT_EQ(saved.getChildren("Parameter").size(), 1u);
    EXPECT_EQ(saved.getChildren("Parameter")[0]->getChildren("ParameterValue").size(), 2u);

    std::vector<double> empty;
    // An empty vector leaves out its whole element, name included, so a saved rule holds no trace
    // of it.
    vector->setValue(&empty, "double vector");
    jovXMLElement none("Rule");
    owner.addParameterXMLElements(&none);
    EXPECT_TRUE(none.getChildren("Parameter").empty());
    delete vector;
}

} // namespace

} // namespace number_parameter_test
