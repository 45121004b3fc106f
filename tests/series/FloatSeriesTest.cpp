// Float data series, sets of series and groups of sets.
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/values/jovFloatValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace jovTools;

namespace {

using Floats = std::vector<float>;

// Feeds the pairs through addDataValue, the same path the running minimum, maximum and sum are
// tested on. An error list shorter than the values is filled up with zeros, and surplus errors are
// ignored.
std::unique_ptr<jovFloatData> seriesOf(const Floats &values, const Floats &errors = {})
{
    auto series = std::make_unique<jovFloatData>();
    for (size_t i = 0; i < values.size(); ++i)
        series->addDataValue(values[i], i < errors.size() ? errors[i] : 0.0f);
    return series;
}

// A set owning series with the given values and errors.
std::unique_ptr<jovFloatDataSet> setOf(const std::vector<Floats> &values, const std::vector<Floats> &errors = {})
{
    auto set = std::make_unique<jovFloatDataSet>();
    // release() gives up the pointer because the set takes over ownership of each series. A series
    // without an error list of its own gets zero errors.
    for (size_t j = 0; j < values.size(); ++j)
        set->addFloatVector(seriesOf(values[j], j < errors.size() ? errors[j] : Floats()).release());
    return set;
}

// Passing false keeps a lookup from creating the series, so these checks cannot change the set.
// The index must exist: a missing series comes back as null and would be dereferenced here.
Floats valuesOf(jovFloatDataSet &set, int j)
{
    return set.getFloatVector(j, false)->getDataValues();
}

Floats errorsOf(jovFloatDataSet &set, int j)
{
    return set.getFloatVector(j, false)->getErrorValues();
}

// Stores every notification in order, with the action as a plain int so that a whole history can
// be compared in one expectation. In the tests below 0 stands for an added series and 3 for a
// cleared set.
struct RecordingListener : jovFloatDataSetListener
{
    void onFloatDataSetChanged(jovFloatDataSetAction action, jovFloatDataSet *set) override
    {
        actions.push_back(int(action));
        sets.push_back(set);
        // The hook is optional, and calling an empty std::function would throw. It runs after the
        // recording, so the notification is already in the log when the hook changes the set.
        if (onCall)
            onCall();
    }
    std::vector<int> actions;
    std::vector<jovFloatDataSet *> sets;
    std::function<void()> onCall;
};

} // namespace

// ---------------------------------------------------------------------------
// One series.

TEST(FloatData, RunningMinimumMaximumAndSum)
{
    jovFloatData series;
    series.replaceLastDataValue(3, 0.5f); // on an empty series the same as adding
    series.addDataValue(1, 0);
    series.addDataValue(2, 0);
    EXPECT_EQ(series.getMinValue(), 1);
    EXPECT_EQ(series.getMaxValue(), 3);
    EXPECT_EQ(series.getSum(), 6);

    // The steps build on each other, each one replacing the last value left by the step before.
    // The sum therefore runs 6 - 2 + 5 = 9, then 9 - 5 + 0 = 4, then 4 - 0 + 2 = 6.
    struct Step
    {
        float replacement;
        Floats values;
        float min, max, sum;
    };
    const std::vector<Step> steps = {
        {5, {3, 1, 5}, 1, 5, 9},
        {0, {3, 1, 0}, 0, 3, 4}, // the removed 5 was the maximum: recomputed
        {2, {3, 1, 2}, 1, 3, 6}, // the removed 0 was the minimum: recomputed
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.replacement);
        series.replaceLastDataValue(s.replacement, 0.25f);
        EXPECT_EQ(series.getDataValues(), s.values);
        EXPECT_EQ(series.getMinValue(), s.min);
        EXPECT_EQ(series.getMaxValue(), s.max);
        EXPECT_EQ(series.getSum(), s.sum);
        // Only the last error is overwritten; the 0.5 given with the very first value stays in
        // place through all steps.
        EXPECT_EQ(series.getErrorValues(), Floats({0.5f, 0, 0.25f}));
    }

    series.clearData();
    EXPECT_EQ(series.getCount(), 0);
    EXPECT_EQ(series.getMinValue(), 0);
    EXPECT_EQ(series.getMaxValue(), 0);
    EXPECT_EQ(series.getSum(), 0);
    // The first value after clearing has to set both limits. If it were merely compared with the
    // zeros reported by the empty series, the maximum would stay 0 instead of becoming -4.
    series.addDataValue(-4, 0);
    EXPECT_EQ(series.getMinValue(), -4);
    EXPECT_EQ(series.getMaxValue(), -4);
}

TEST(FloatData, IndexedAccessAndOverwrite)
{
    jovFloatData series;
    // Writing at index 4 of an empty series grows it to five entries and fills the gap with zeros,
    // in values and errors alike.
    series.setValue(7, 4, 1);
    EXPECT_EQ(series.getDataValues(), Floats({0, 0, 0, 0, 7}));
    EXPECT_EQ(series.getErrorValues(), Floats({0, 0, 0, 0, 1}));
    // An indexed write does not feed the running statistics: the sum is still 0 although a 7 is
    // stored. Only the stored vectors reflect such a write.
    EXPECT_EQ(series.getMinValue(), 0);
    EXPECT_EQ(series.getMaxValue(), 0);
    EXPECT_EQ(series.getSum(), 0);

    series.setValue(9, -1, 9); // ignored
    EXPECT_EQ(series.getCount(), 5);
    // Covers a negative index, the first index past the end and one far beyond it. Reads out of
    // range answer 0 and do not grow the series, unlike writes.
    for (int index : {-1, 5, 100}) {
        EXPECT_EQ(series.getValue(index), 0) << index;
        EXPECT_EQ(series.getErrorValue(index), 0) << index;
    }
    EXPECT_EQ(series.getValue(4), 7);
    EXPECT_EQ(series.getErrorValue(4), 1);
}

TEST(FloatData, SetDataMayReadItsOwnErrors)
{
    auto series = seriesOf({1, 2, 3}, {0.1f, 0.2f, 0.3f});
    // The errors passed in belong to the series being overwritten, so setData must not lose them
    // while it replaces the contents.
    series->setData(Floats({4, 5, 6}), series->getErrorValues());
    EXPECT_EQ(series->getDataValues(), Floats({4, 5, 6}));
    EXPECT_EQ(series->getErrorValues(), Floats({0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(series->getSum(), 15);

    // The same overlap with the series' own values, this time with too few errors: {1} is filled
    // up to {1, 0, 0} to match the three values.
    series->setData(series->getDataValues(), Floats({1}));
    EXPECT_EQ(series->getDataValues(), Floats({4, 5, 6}));
    EXPECT_EQ(series->getErrorValues(), Floats({1, 0, 0}));
    EXPECT_EQ(series->getMinValue(), 4);
    EXPECT_EQ(series->getMaxValue(), 6);
}

TEST(FloatData, TypedValueAccess)
{
    auto series = seriesOf({1, 2}, {0.5f, 0.5f});
    // A series answers to two type names, and the name passed along must match what the pointer
    // refers to: "floatdata" goes with a jovFloatData, "float vector" with a std::vector<float>.
    EXPECT_TRUE(series->isType(jovString("floatdata")));
    EXPECT_TRUE(series->isType(jovString("float vector")));

    Floats out;
    EXPECT_TRUE(series->getValue(&out, jovString("float vector"), 4));
    EXPECT_EQ(out, Floats({1, 2}));

    // Reading into another series copies the values only.
    auto target = seriesOf({9}, {3});
    EXPECT_TRUE(series->getValue(target.get(), jovString("floatdata"), 4));
    EXPECT_EQ(target->getDataValues(), Floats({1, 2}));
    // The target's error list is neither replaced nor resized, so two values now stand beside a
    // single error.
    EXPECT_EQ(target->getErrorValues(), Floats({3}));

    // Writing a float vector replaces the series with zero errors.
    Floats given = {5, -1, 3};
    EXPECT_TRUE(series->setValue(&given, jovString("float vector")));
    EXPECT_EQ(series->getErrorValues(), Floats({0, 0, 0}));
    EXPECT_EQ(series->getMinValue(), -1);
    EXPECT_EQ(series->getSum(), 7);

    // Writing another series copies both vectors.
    auto source = seriesOf({8, 9}, {0.1f, 0.2f});
    EXPECT_TRUE(series->setValue(source.get(), jovString("floatdata")));
    EXPECT_EQ(series->getDataValues(), Floats({8, 9}));
    EXPECT_EQ(series->getErrorValues(), Floats({0.1f, 0.2f}));

    float number = 0;
    // An unsupported type name is refused with false in both directions, and the refused write
    // leaves the series as it was.
    EXPECT_FALSE(series->getValue(&number, jovString("float"), 4));
    EXPECT_FALSE(series->setValue(&number, jovString("float")));
    EXPECT_EQ(series->getDataValues(), Floats({8, 9}));
}

TEST(FloatData, Comparison)
{
    struct Case
    {
        // The results read from the side of "mine": 1 is equal, 2 is smaller, 4 is greater, and 16
        // further down means not comparable. Values are compared in order and the first difference
        // decides; if one series is the beginning of the other, the shorter one is smaller.
        // Equality has a tolerance: 2 against 2.000001 is equal, 2 against 2.0001 is not.
        Floats mine, theirs;
        int expected;
    };
    const std::vector<Case> cases = {
        {{1, 2}, {1, 2.000001f}, 1},
        {{1, 2}, {1, 2}, 1},
        {{1, 2}, {1, 3}, 2},
        {{1, 2}, {1, 1}, 4},
        {{1, 2}, {1, 2, 3}, 2},
        {{1, 2, 3}, {1, 2}, 4},
        {{}, {}, 1},
        {{1, 2}, {1, 2.0001f}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.mine) + " vs " + ::testing::PrintToString(c.theirs));
        auto mine = seriesOf(c.mine);
        auto theirs = seriesOf(c.theirs);
        EXPECT_EQ(mine->compareTo(theirs.get()), c.expected);
    }
    auto series = seriesOf({1});
    EXPECT_EQ(series->compareTo(series.get()), 1);
    jovFloatValue plain(1.0f);
    EXPECT_EQ(series->compareTo(&plain), 16);
    auto set = setOf({{1}});
    EXPECT_EQ(series->compareTo(set.get()), 16); // a set answers "floatdata" but is no vector
    EXPECT_EQ(series->compareTo(nullptr), 16);
}

// ---------------------------------------------------------------------------
// Editing a set.

TEST(FloatDataSet, EditingOperations)
{
    struct Case
    {
        const char *name;
        // For these edits a series index of zero or below means every series, and a positive index
        // picks one, so index 0 does not single out the first. An index past the end changes
        // nothing but still returns true.
        std::function<bool(jovFloatDataSet &)> edit;
        // Scaling multiplies the errors too, while adding a constant leaves them alone.
        // Normalising divides them by the series' own range: for {2, 4, 6} that is 6 - 2 = 4, so
        // an error of 1 becomes 0.25 for both target ranges used here.
        std::vector<Floats> values, errors;
    };
    // Every case starts from series {1, 2} (errors 0.5, 0.5) and {2, 4, 6} (errors 1, 1, 1).
    const std::vector<Case> cases = {
        {"scale every series", [](jovFloatDataSet &s) { return s.scale(2, 0); },
         {{2, 4}, {4, 8, 12}}, {{1, 1}, {2, 2, 2}}},
        {"scale with a negative index", [](jovFloatDataSet &s) { return s.scale(2, -3); },
         {{2, 4}, {4, 8, 12}}, {{1, 1}, {2, 2, 2}}},
        {"scale the second series", [](jovFloatDataSet &s) { return s.scale(2, 1); },
         {{1, 2}, {4, 8, 12}}, {{0.5f, 0.5f}, {2, 2, 2}}},
        {"scale past the end", [](jovFloatDataSet &s) { return s.scale(2, 7); },
         {{1, 2}, {2, 4, 6}}, {{0.5f, 0.5f}, {1, 1, 1}}},
        {"add a constant", [](jovFloatDataSet &s) { return s.addConstant(10, 0); },
         {{11, 12}, {12, 14, 16}}, {{0.5f, 0.5f}, {1, 1, 1}}},
        {"normalise", [](jovFloatDataSet &s) { return s.normalize(0, 0, 1); },
         {{0, 1}, {0, 0.5f, 1}}, {{0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}}},
        {"normalise the second onto -1..1", [](jovFloatDataSet &s) { return s.normalize(1, -1, 1); },
         {{1, 2}, {-1, 0, 1}}, {{0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set for each case keeps the edits from adding up. The numbers are halves,
        // quarters and whole numbers, which floats hold exactly, so the results can be compared
        // without a tolerance.
        auto set = setOf({{1, 2}, {2, 4, 6}}, {{0.5f, 0.5f}, {1, 1, 1}});
        EXPECT_TRUE(c.edit(*set));
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(valuesOf(*set, j), c.values[size_t(j)]) << "series " << j;
            EXPECT_EQ(errorsOf(*set, j), c.errors[size_t(j)]) << "series " << j;
        }
    }
}

TEST(FloatDataSet, NormaliseFlatSeriesGivesMiddleAndFiniteErrors)
{
    // Maximum minus minimum is 0 here, and dividing by it would give infinities or NaN. Values
    // land in the middle of the target range, (0 + 1) / 2 = 0.5, and errors become 0.
    auto set = setOf({{3, 3}}, {{1, 2}});
    EXPECT_TRUE(set->normalize(0, 0, 1));
    EXPECT_EQ(valuesOf(*set, 0), Floats({0.5f, 0.5f}));
    EXPECT_EQ(errorsOf(*set, 0), Floats({0, 0}));
}

TEST(FloatDataSet, EmptySetRefusesEveryEdit)
{
    jovFloatDataSet empty;
    jovFloatDataSet other;
    EXPECT_FALSE(empty.scale(2, 0));
    EXPECT_FALSE(empty.addConstant(1, 0));
    EXPECT_FALSE(empty.normalize(0, 0, 1));
    EXPECT_FALSE(empty.add(-1, &other, -1, 1));
    // The refusal comes before any missing series is created in the other set.
    EXPECT_EQ(other.getFloatVectorCount(), 0);
}

TEST(FloatDataSet, AddingAnotherSet)
{
    // Series by series; missing series of the other set are created there.
    auto set = setOf({{1, 2}, {5, 6}}, {{0.1f, 0.1f}, {0, 0}});
    auto other = setOf({{10, 20, 30}}, {{1, 1, 1}});
    RecordingListener otherListener;
    other->listeners.push_back(&otherListener);
    // The arguments are the own index, the other set, its index and a factor, with -1 meaning all
    // series. The first series gives 1 + 2 * 10 = 21 and 2 + 2 * 20 = 42, with errors 0.1 + 2 * 1
    // = 2.1; the surplus 30 is dropped because the own length decides. The second has no partner,
    // so one is created in the other set, which its listener hears, and {5, 6} stays unchanged.
    EXPECT_TRUE(set->add(-1, other.get(), -1, 2));
    EXPECT_EQ(valuesOf(*set, 0), Floats({21, 42}));
    EXPECT_EQ(errorsOf(*set, 0), Floats({2.1f, 2.1f}));
    EXPECT_EQ(valuesOf(*set, 1), Floats({5, 6}));
    EXPECT_EQ(other->getFloatVectorCount(), 2);
    EXPECT_EQ(otherListener.actions, std::vector<int>({FLOAT_VECTOR_ADDED}));

    // One chosen series, against one chosen series of the other set.
    auto single = setOf({{1, 1}, {1, 1}});
    auto source = setOf({{1, 1}, {3, 4}});
    // Unlike in scale, index 0 here means the first series alone. With factor -1 this subtracts: 1
    // - 3 = -2 and 1 - 4 = -3.
    EXPECT_TRUE(single->add(0, source.get(), 1, -1));
    EXPECT_EQ(valuesOf(*single, 0), Floats({-2, -3}));
    EXPECT_EQ(valuesOf(*single, 1), Floats({1, 1}));

    // A set added to itself doubles.
    auto self = setOf({{1, 2}, {3}});
    // Source and destination are the same series, so each value must be read before it is
    // overwritten. No partner is missing, and the count stays at 2.
    EXPECT_TRUE(self->add(-1, self.get(), -1, 1));
    EXPECT_EQ(valuesOf(*self, 0), Floats({2, 4}));
    EXPECT_EQ(valuesOf(*self, 1), Floats({6}));
    EXPECT_EQ(self->getFloatVectorCount(), 2);

    EXPECT_FALSE(set->add(-1, nullptr, -1, 1));
}

// ---------------------------------------------------------------------------
// Listeners, registry and typed access of sets.

TEST(FloatDataSet, ListenersHearAdditionsAndClearing)
{
    jovFloatDataSet set;
    RecordingListener first;
    RecordingListener late;
    set.listeners.push_back(&first);
    // A listener appended during a broadcast is reached in the same pass.
    first.onCall = [&]() {
        // Without the size check every later notification would append the listener again. The
        // append happens while the set is walking this very list, so the walk must survive the
        // vector growing and must notice the new entry.
        if (set.listeners.size() == 1)
            set.listeners.push_back(&late);
    };
    set.addFloatVector(new jovFloatData());
    EXPECT_EQ(first.actions, std::vector<int>({0}));
    EXPECT_EQ(late.actions, std::vector<int>({0}));
    EXPECT_EQ(first.sets, std::vector<jovFloatDataSet *>({&set}));

    EXPECT_NE(set.getFloatVector(2, true), nullptr); // creates two, each announced
    EXPECT_EQ(set.getFloatVectorCount(), 3);
    set.getFloatVector(0, false)->addDataValue(4, 1);
    // Clearing empties the series but keeps all three in the set, and it is announced once as
    // action 3, not once per series.
    set.clearFloatVectorSet();
    EXPECT_EQ(set.getFloatVectorCount(), 3);
    EXPECT_EQ(set.getFloatVector(0, false)->getCount(), 0);
    EXPECT_EQ(first.actions, std::vector<int>({0, 0, 0, 3}));

    // Deleting removes the series themselves and sends no notification, so the log stays at four
    // entries.
    set.deleteFloatVector();
    EXPECT_EQ(set.getFloatVectorCount(), 0);
    EXPECT_EQ(first.actions.size(), 4u);

    // A negative index gives null and creates nothing, even with creation allowed.
    EXPECT_EQ(set.getFloatVector(-1, true), nullptr);
    EXPECT_EQ(set.getFloatVector(0, false), nullptr);
    EXPECT_EQ(set.getFloatVectorCount(), 0);
}

TEST(FloatDataSet, RegistryFollowsTheLatestSetOfAnId)
{
    // Uses count, since operator[] on a map would insert an empty entry for a missing id and spoil
    // the later checks.
    EXPECT_EQ(jovFloatDataSet::sDataSetMap.count(jovString("registry-test")), 0u);
    auto first = std::make_unique<jovFloatDataSet>(jovString("registry-test"));
    EXPECT_EQ(jovFloatDataSet::sDataSetMap[jovString("registry-test")], first.get());
    auto second = std::make_unique<jovFloatDataSet>(jovString("registry-test"));
    EXPECT_EQ(jovFloatDataSet::sDataSetMap[jovString("registry-test")], second.get());
    // A set being destroyed may remove the entry only if it still points to itself; otherwise the
    // second set would become unreachable by its id.
    first.reset(); // replaced earlier: leaves the entry alone
    EXPECT_EQ(jovFloatDataSet::sDataSetMap[jovString("registry-test")], second.get());
    second.reset();
    EXPECT_EQ(jovFloatDataSet::sDataSetMap.count(jovString("registry-test")), 0u);

    // The map is static and shared by all sets in the process, so the check compares sizes instead
    // of expecting an empty map. A set without an id is not entered.
    const size_t before = jovFloatDataSet::sDataSetMap.size();
    jovFloatDataSet anonymous;
    EXPECT_EQ(jovFloatDataSet::sDataSetMap.size(), before);
}

TEST(FloatDataSet, CopiesThroughTypedAccessAndClone)
{
    auto set = setOf({{1, 2}, {3}}, {{0.5f, 0.5f}, {1}});

    // Reading into another set empties its series (they stay) and appends copies.
    auto target = setOf({{9, 9}});
    RecordingListener listener;
    target->listeners.push_back(&listener);
    EXPECT_TRUE(set->getValue(target.get(), jovString("floatdata"), 4));
    // Has to be an ASSERT: with fewer series the lookups below would dereference null.
    ASSERT_EQ(target->getFloatVectorCount(), 3);
    EXPECT_EQ(valuesOf(*target, 0), Floats());
    EXPECT_EQ(valuesOf(*target, 1), Floats({1, 2}));
    EXPECT_EQ(valuesOf(*target, 2), Floats({3}));
    EXPECT_EQ(listener.actions, std::vector<int>({3, 0, 0}));

    // Writing replaces this set's series by copies.
    auto written = setOf({{7}, {7}, {7}});
    EXPECT_TRUE(written->setValue(set.get(), jovString("floatdata")));
    ASSERT_EQ(written->getFloatVectorCount(), 2);
    EXPECT_EQ(valuesOf(*written, 0), Floats({1, 2}));
    // Different pointers prove that the series were copied. Sharing them would leave two sets
    // owning the same object.
    EXPECT_NE(written->getFloatVector(0, false), set->getFloatVector(0, false));

    // A set copied onto itself keeps its data.
    EXPECT_TRUE(set->setValue(set.get(), jovString("floatdata")));
    // Taken literally, reading into itself would clear the series first and then append copies of
    // nothing. The values and the count of 2 show that neither happens.
    EXPECT_TRUE(set->getValue(set.get(), jovString("floatdata"), 4));
    EXPECT_EQ(valuesOf(*set, 0), Floats({1, 2}));
    EXPECT_EQ(set->getFloatVectorCount(), 2);

    Floats vector;
    EXPECT_FALSE(set->getValue(&vector, jovString("float vector"), 4));
    EXPECT_FALSE(set->setValue(&vector, jovString("float vector")));

    // The caller owns the clone, which registers itself under the new id like any other set with
    // one.
    std::unique_ptr<jovFloatDataSet> copy(set->clone(jovString("clone-test")));
    EXPECT_EQ(copy->getId(), jovString("clone-test"));
    EXPECT_EQ(jovFloatDataSet::sDataSetMap[jovString("clone-test")], copy.get());
    EXPECT_EQ(valuesOf(*copy, 0), Floats({1, 2}));
    // The clone carries the values but zero errors, although the source has 0.5. The comparison on
    // the next line still reports equality, so errors play no part in it.
    EXPECT_EQ(errorsOf(*copy, 0), Floats({0, 0}));
    EXPECT_EQ(copy->compareTo(set.get()), 1);
}

TEST(FloatDataSet, Comparison)
{
    // Series are compared by index up to the count of "mine", and the first result other than 1 is
    // returned. This makes the comparison one-sided: {1} against {1}, {5} is equal, while a set
    // whose partner runs out of series gets 2.
    struct Case
    {
        const char *name;
        std::vector<Floats> mine, theirs;
        int expected;
    };
    const std::vector<Case> cases = {
        {"equal", {{1, 2}, {3}}, {{1, 2}, {3}}, 1},
        {"other has fewer series", {{1}, {2}}, {{1}}, 2},
        {"this has none", {}, {{1}}, 1},
        {"extra series of the other are not looked at", {{1}}, {{1}, {5}}, 1},
        {"first differing series decides", {{1}, {2}}, {{1}, {3}}, 2},
        {"later series", {{1}, {4}}, {{1}, {3}}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto mine = setOf(c.mine);
        auto theirs = setOf(c.theirs);
        EXPECT_EQ(mine->compareTo(theirs.get()), c.expected);
    }
    auto set = setOf({{1}});
    auto series = seriesOf({1});
    jovFloatValue plain(1.0f);
    EXPECT_EQ(set->compareTo(set.get()), 1);
    EXPECT_EQ(set->compareTo(series.get()), 16);
    EXPECT_EQ(set->compareTo(&plain), 16);
    EXPECT_TRUE(set->updateFloatVectorSet(3));
    EXPECT_FALSE(set->replaceDataDuringUpdate());
}

// ---------------------------------------------------------------------------
// Groups of sets.

TEST(FloatDataSetGroup, ActiveSetAndOwnership)
{
    {
        jovFloatDataSetGroup group;
        EXPECT_EQ(group.getActiveDataSet(), nullptr);

        // The group takes ownership of the sets added to it, hence the plain new. The ids make
        // their deletion visible through the registry once the enclosing block ends and the group
        // is destroyed.
        auto *a = new jovFloatDataSet(jovString("group-test-a"));
        auto *b = new jovFloatDataSet(jovString("group-test-b"));
        // The index is put out of range on purpose: adding the first set resets it to 0, while
        // adding the second further down leaves it alone.
        group.activeIndex = 5;
        group.addDataSet(a);
        EXPECT_EQ(group.activeIndex, 0);
        group.activeIndex = 5;
        EXPECT_EQ(group.getActiveDataSet(), a); // the only set, whatever the index
        group.addDataSet(b);
        // A repeated set must not be listed twice, or the group would delete it twice. Null is
        // skipped as well, so the size stays at 2.
        group.addDataSet(a); // already there
        group.addDataSet(nullptr);
        EXPECT_EQ(group.size(), 2u);
        // With two sets the index counts again, and 5 is out of range, so no set is active.
        EXPECT_EQ(group.getActiveDataSet(), nullptr);

        group.setActiveDataSet(b);
        EXPECT_EQ(group.activeIndex, 1);
        EXPECT_EQ(group.getActiveDataSet(), b);
        // A set that is not in the group cannot become active; the request is ignored and the
        // previous choice stays. It also remains outside the group's ownership, which matters
        // because it lives on the stack.
        jovFloatDataSet outsider;
        group.setActiveDataSet(&outsider);
        EXPECT_EQ(group.getActiveDataSet(), b);
        group.setActiveDataSet(a);
        EXPECT_EQ(group.getActiveDataSet(), a);
    }
    // The group deleted its sets, which left the registry.
    EXPECT_EQ(jovFloatDataSet::sDataSetMap.count(jovString("group-test-a")), 0u);
    EXPECT_EQ(jovFloatDataSet::sDataSetMap.count(jovString("group-test-b")), 0u);
}
