// The acting order of a site: indexes, holes, shuffles with scripted draws.

#include "SiteTestWorld.h"

#include "model/site/ActionArray.h"

#include "jovTools/calc/jovRandom.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace action_array_test {

namespace {

struct FakeIndividual
{
    uint32_t index = 4294967295u;
    uint32_t getIndivArrayIndex() const { return index; }
    void setIndivArrayIndex(uint32_t i) { index = i; }
};

using Array = ZylModel::ActionArrayOf<FakeIndividual>;

std::vector<FakeIndividual *> order(const Array &array, uint64_t count)
{
    std::vector<FakeIndividual *> out;
    for (uint64_t i = 0; i < count; ++i)
        out.push_back(array.getIndividual(i));
    return out;
}

} // namespace

TEST(ActionArray, AddsInOrderAndLeavesHolesOnRemoval)
{
    FakeIndividual a, b, c;
    Array array;
    EXPECT_EQ(array.addIndividual(&a), 0u);
    EXPECT_EQ(array.addIndividual(&b), 1u);
    EXPECT_EQ(array.addIndividual(&c), 2u);
    EXPECT_EQ(array.getCount(), 3u);
    array.removeIndividual(&b);
    EXPECT_EQ(array.getIndividual(1), nullptr);
    EXPECT_EQ(array.getIndividual(7), nullptr);
    EXPECT_EQ(b.index, 1u);
    // One who never was placed, or is placed elsewhere, changes nothing.
    FakeIndividual stranger;
    array.removeIndividual(&stranger);
    stranger.index = 0;
    array.removeIndividual(&stranger);
    EXPECT_EQ(array.getIndividual(0), &a);

    // The hole is filled from the end, then entries are swapped by the draws:
    // k = 0 swaps with 0 + floor(0.6 x 2) = 1.
    sitetest::ScriptedDraws draws({0.6f, 0.0f});
    EXPECT_EQ(array.randomize(), 2u);
    EXPECT_EQ(order(array, 2), (std::vector<FakeIndividual *>{&c, &a}));
    EXPECT_EQ(c.index, 0u);
    EXPECT_EQ(a.index, 1u);
}

TEST(ActionArray, OrderStaysUntilSomethingChanges)
{
    std::vector<FakeIndividual> people(5);
    Array array;
    for (auto &p : people)
        array.addIndividual(&p);
    sitetest::ScriptedDraws draws({0.9f, 0.5f, 0.1f, 0.7f, 0.3f, 0.2f, 0.4f, 0.8f});
    const uint64_t n = array.randomize();
    const auto first = order(array, n);
    const size_t drawsLeft = sitetest::ScriptedDraws::left();
    EXPECT_EQ(array.randomize(), n);
    EXPECT_EQ(order(array, n), first);
    EXPECT_EQ(sitetest::ScriptedDraws::left(), drawsLeft);

    // A newcomer goes behind the visited entries and is not among them.
    FakeIndividual late;
    EXPECT_EQ(array.addIndividual(&late), n);
    EXPECT_FALSE(array.isCleanAndRandom());
    EXPECT_EQ(array.randomize(), n + 1);
}

TEST(ActionArray, AllHolesGiveNothingToVisit)
{
    FakeIndividual a, b;
    Array array;
    array.addIndividual(&a);
    array.addIndividual(&b);
    array.removeIndividual(&a);
    array.removeIndividual(&b);
    EXPECT_EQ(array.randomize(), 0u);
    // The next individual is placed at the start again.
    FakeIndividual c;
    EXPECT_EQ(array.addIndividual(&c), 0u);
    array.reset();
    EXPECT_EQ(array.getCount(), 0u);
    EXPECT_EQ(array.getIndividual(0), nullptr);
}

namespace {

// The shuffle as it was written first, one draw of the program's generator
// at a time: the order and the number of draws the array must keep.
std::vector<FakeIndividual *> referenceShuffle(std::vector<FakeIndividual *> entries)
{
    uint64_t j = entries.size();
    while (j > 0 && !entries[j - 1])
        --j;
    uint64_t k = 0;
    while (k < j) {
        if (!entries[k]) {
            entries[k] = entries[j - 1];
            entries[j - 1] = nullptr;
            while (j > 0 && !entries[j - 1])
                --j;
            if (k >= j)
                break;
        }
        const uint64_t r = ZylModel::Draws::randomInt(unsigned(j - k));
        std::swap(entries[k], entries[k + r]);
        if (entries[k])
            ++k;
    }
    entries.resize(j);
    return entries;
}

// Files the people in the array, takes out the removed ones (leaving holes)
// and answers the entries as they then stand.
std::vector<FakeIndividual *> fillWithHoles(Array &array, std::vector<FakeIndividual> &people,
                                            const std::vector<int> &removed)
{
    for (auto &p : people)
        array.addIndividual(&p);
    for (int i : removed)
        array.removeIndividual(&people[size_t(i)]);
    std::vector<FakeIndividual *> entries;
    for (uint64_t i = 0; i < array.getEntryCount(); ++i)
        entries.push_back(array.getIndividual(i));
    return entries;
}

} // namespace

// With the program's generator the shuffle holds it once for the whole run:
// for every pattern of holes the order, the indexes and the draws taken are
// those of drawing one value at a time.
TEST(ActionArray, ShuffleWithTheProgramsGeneratorDrawsAsOneAtATime)
{
    struct Case
    {
        int size;
        std::vector<int> removed;
    } cases[] = {
        {1, {}},           {2, {0}},          {7, {}},          {40, {0, 1, 2, 39}},
        {40, {5, 6, 7, 8, 9, 20, 38}},        {300, {}},        {300, {0, 17, 150, 151, 298, 299}},
        {64, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 63}},
        {5, {0, 1, 2, 3, 4}},
    };
    long seed = 11;
    for (const Case &c : cases) {
        std::vector<FakeIndividual> people(size_t(c.size));
        Array array;
        const std::vector<FakeIndividual *> before = fillWithHoles(array, people, c.removed);

        jovRandom::initRandSeed(seed);
        const std::vector<FakeIndividual *> expected = referenceShuffle(before);
        const float nextExpected = jovRandom::random01();

        jovRandom::initRandSeed(seed);
        const uint64_t n = array.randomize();
        EXPECT_EQ(order(array, n), expected) << c.size;
        EXPECT_EQ(jovRandom::random01(), nextExpected) << c.size;
        for (uint64_t i = 0; i < n; ++i)
            EXPECT_EQ(array.getIndividual(i)->index, uint32_t(i));
        ++seed;
    }
}

namespace {

// Scripted draws for the shuffle below, taken in turn.
std::vector<float> sScript;
size_t sScriptAt = 0;
float scripted()
{
    const float value = sScript[sScriptAt % sScript.size()];
    ++sScriptAt;
    return value;
}

} // namespace

// A draw whose product with the count left reaches that count (a draw of 1,
// which a scripted source may give) picks the entry itself, as randomInt
// does; draws of 0, just below 1 and just below a whole index pick as it does
// too. Each pattern is checked against one draw at a time.
TEST(ActionArray, ShuffleOfDrawsNearTheEndsPicksAsRandomIntDoes)
{
    const float belowOne = 0.99999988079071044921875f;
    struct Case
    {
        int size;
        std::vector<int> removed;
        std::vector<float> draws;
    } cases[] = {
        {3, {}, {1.0f}},
        {300, {}, {belowOne}},
        {300, {0, 150, 299}, {1.0f, 0.0f}},
        {41, {2, 3, 40}, {0.0f, 0.5f, belowOne, 1.0f, 0.9999f}},
        {1000, {7}, {0.999999f, 0.33333334f, 1.0f}},
        {70001, {0, 70000}, {1.0f, belowOne, 0.25f}},
    };
    for (const Case &c : cases) {
        std::vector<FakeIndividual> people(size_t(c.size));
        Array array;
        const std::vector<FakeIndividual *> before = fillWithHoles(array, people, c.removed);

        sScript = c.draws;
        ZylModel::Draws::setUniformSource(&scripted);
        sScriptAt = 0;
        const std::vector<FakeIndividual *> expected = referenceShuffle(before);
        const size_t drawsExpected = sScriptAt;
        sScriptAt = 0;
        const uint64_t n = array.randomize();
        const size_t drawsTaken = sScriptAt;
        ZylModel::Draws::setUniformSource(nullptr);

        EXPECT_EQ(order(array, n), expected) << c.size;
        EXPECT_EQ(drawsTaken, drawsExpected) << c.size;
        for (uint64_t i = 0; i < n; ++i)
            ASSERT_EQ(array.getIndividual(i)->index, uint32_t(i)) << c.size;
    }
}

// Step after step of removals and additions (holes at the start, the end,
// the middle, everywhere, each removed twice, a stranger removed, a reset),
// every shuffle gives the order, the indexes and the draws of one draw at a
// time: the array's count of live entries, which tells the shuffle when no
// hole is left, follows every change.
TEST(ActionArray, ShufflesOverStepsOfChangesDrawAsOneAtATime)
{
    struct Step
    {
        std::vector<int> removedAt; // places in the order of the last shuffle
        int added;
        bool reset;
    };
    struct Case
    {
        int size;
        std::vector<Step> steps;
    } cases[] = {
        // Holes at both ends, then only at the start, then only at the end.
        {50, {{{0, 49}, 0, false}, {{0}, 2, false}, {{47}, 0, false}, {{}, 3, false}}},
        // Every entry removed, then filled again from the start.
        {6, {{{0, 1, 2, 3, 4, 5}, 0, false}, {{}, 4, false}, {{0, 1, 2}, 1, false}}},
        // All but one; a place emptied twice; newcomers fill the trailing holes.
        {30, {{{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
               0,
               false},
              {{0, 0}, 5, false},
              {{4}, 0, false}}},
        // The last hole met first or last, near the split into the loop
        // without holes; a hole next to a newcomer.
        {300, {{{1}, 0, false}, {{298}, 0, false}, {{150, 151, 152}, 1, false}, {{299}, 2, false}}},
        // A reset in between starts the count anew.
        {20, {{{3, 7}, 0, false}, {{}, 0, true}, {{}, 12, false}, {{0, 11}, 0, false}}},
    };
    long seed = 101;
    for (const Case &c : cases) {
        std::deque<FakeIndividual> people(size_t(c.size));
        Array array;
        for (auto &p : people)
            array.addIndividual(&p);
        FakeIndividual stranger;
        stranger.index = 2;
        int stepNumber = 0;
        for (const Step &step : c.steps) {
            ++stepNumber;
            if (step.reset)
                array.reset();
            for (int at : step.removedAt)
                if (FakeIndividual *one = array.getIndividual(uint64_t(at))) {
                    array.removeIndividual(one);
                    array.removeIndividual(one); // already gone: no change
                }
            array.removeIndividual(&stranger);
            for (int i = 0; i < step.added; ++i) {
                people.emplace_back();
                array.addIndividual(&people.back());
            }
            std::vector<FakeIndividual *> before;
            for (uint64_t i = 0; i < array.getEntryCount(); ++i)
                before.push_back(array.getIndividual(i));

            jovRandom::initRandSeed(seed);
            const std::vector<FakeIndividual *> expected = referenceShuffle(before);
            const float nextExpected = jovRandom::random01();

            jovRandom::initRandSeed(seed);
            const uint64_t n = array.randomize();
            ASSERT_EQ(order(array, n), expected) << c.size << " step " << stepNumber;
            EXPECT_EQ(jovRandom::random01(), nextExpected) << c.size << " step " << stepNumber;
            for (uint64_t i = 0; i < n; ++i)
                ASSERT_EQ(array.getIndividual(i)->index, uint32_t(i)) << c.size << " step " << stepNumber;
            ++seed;
        }
    }
}

TEST(ActionArray, LayoutVersionChangesOnlyWhenTheEntriesMayMoveOrChangeInNumber)
{
    std::vector<FakeIndividual> people(4);
    Array array;
    array.addIndividual(&people[0]);
    array.addIndividual(&people[1]);
    sitetest::ScriptedDraws draws({0.5f, 0.5f, 0.5f, 0.5f});

    struct Case
    {
        const char *what;
        std::function<void()> change;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"a removal leaves a hole in place", [&] { array.removeIndividual(&people[1]); }, false},
        {"the shuffle works in place", [&] { array.randomize(); }, false},
        {"an addition into a slot left behind the visited ones", [&] { array.addIndividual(&people[1]); }, false},
        {"an addition past the entries", [&] { array.addIndividual(&people[2]); }, true},
        {"a reset", [&] { array.reset(); }, true},
    };
    for (const Case &c : cases) {
        const uint64_t before = array.layoutVersion();
        const size_t entriesBefore = array.getEntryCount();
        c.change();
        EXPECT_EQ(array.layoutVersion() != before, c.moves) << c.what;
        // Whenever the number of entries changes, so does the version.
        if (array.getEntryCount() != entriesBefore) {
            EXPECT_NE(array.layoutVersion(), before) << c.what;
        }
    }
}

} // namespace action_array_test
