// The acting order of a site: indexes, holes, shuffles with scripted draws.

#include "SiteTestWorld.h"

#include "model/site/ActionArray.h"

#include <gtest/gtest.h>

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
