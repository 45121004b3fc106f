// Comparisons: operators over numbers, counts, truths, texts, species and
// emptiness; loading with its messages; writing back.

#include "ConditionWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace comparison_test {

using namespace conditiontest;
using ZylModel::Comparison;

namespace {

// The answers one fake getter is set up to give. The kind decides which of the other fields a
// comparison reads, and the fields that do not matter keep their defaults, so a table row names
// only what it tests.
struct Value
{
    // The kind number handed to the getter: 0 for individuals, 2 for a truth, 3 for a number and 6
    // for a text. The species test further down uses 4 and 5.
    int kind;
    float number = 0.0f;
    bool truth = true;
    int found = 0;
    const char *text = "";
};

Value num(float value)
{
    // The braces fill fields in declaration order, so number has to stay the second field of
    // Value.
    return Value{3, value};
}
Value flag(bool value)
{
    Value v{2};
    v.truth = value;
    return v;
}
Value individuals(int count)
{
    Value v{0};
    // Only the count is given, because the operators see individuals as how many were found.
    v.found = count;
    return v;
}
Value text(const char *value)
{
    Value v{6};
    v.text = value;
    return v;
}

// One row of the table: a type word, the answers of the getters in order, and what the comparison
// should say about them.
struct Case
{
    // Written as it would stand in the XML. Upper or lower case makes no difference, as the rows
    // with AND, =i and LESS THAN OR EQUAL TO show.
    const char *type;
    std::vector<Value> values;
    bool expected;
};

// A chain holds when its neighbours hold pair by pair. 5, 3, 4 fails "more" at 3 and 4 although 5
// is above both, and true, false, false fails "or" at its last pair although one value is true.
TEST(Comparison, OperatorsHoldForEveryConsecutivePair)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A single value has no pair to fail, so "more" and even "!=" hold for it. "=I" rounds before
    // comparing: 2.4 and 1.6 both become 2, while 2.5 becomes 3 and so differs from 2.4. Against
    // NaN neither "more" nor "less" holds. A number counts as empty, whatever its value.
    const std::vector<Case> cases = {
        {"more", {num(5), num(3), num(1)}, true},
        {"more", {num(5), num(3), num(4)}, false},
        {">", {num(2), num(2)}, false},
        {"less", {num(1), num(2), num(3)}, true},
        {"<", {num(1), num(3), num(2)}, false},
        {">=", {num(2), num(2), num(1)}, true},
        {"more than or equal to", {num(2), num(3)}, false},
        {"<=", {num(2), num(2), num(3)}, true},
        {"LESS THAN OR EQUAL TO", {num(3), num(2)}, false},
        {"more", {num(nan), num(1)}, false},
        {"less", {num(1), num(nan)}, false},
        {"=", {num(2), num(2), num(2)}, true},
        {"=", {num(2), num(2), num(3)}, false},
        {"!=", {num(2), num(2)}, false},
        {"!=", {num(2), num(3)}, true},
        {"=I", {num(2.4f), num(1.6f)}, true},
        {"=i", {num(2.5f), num(2.4f)}, false},
        {"or", {flag(true), flag(false), flag(false)}, false},
        {"or", {flag(false), flag(true), flag(false)}, true},
        {"AND", {flag(true), flag(true)}, true},
        {"and", {flag(true), flag(false)}, false},
        {"=", {flag(false), flag(false)}, true},
        {"empty", {num(4)}, true},
        {"not empty", {num(4)}, false},
        {"empty", {individuals(0), text("")}, true},
        {"empty", {individuals(0), text("x")}, false},
        {"not empty", {individuals(2), text("x")}, true},
        {"not empty", {individuals(0)}, false},
        {"more", {num(7)}, true},
        {"!=", {individuals(1)}, true},
        // An individual getter is compared by how many individuals it finds.
        {"more", {individuals(3), num(2)}, true},
        {"more", {individuals(2), num(2)}, false},
        {"<", {num(1), individuals(2)}, true},
        // Individuals are never equal to anything.
        {"=", {individuals(1), individuals(1)}, false},
        {"!=", {individuals(1), individuals(1)}, true},
        {"=", {text("Red"), text("Red")}, true},
        {"=", {text("Red"), text("red")}, false},
    };
    for (const Case &c : cases) {
        // A new world per row lets the ids start again at g0 and keeps the messages of one row out
        // of the next.
        ConditionWorld world;
        std::vector<std::string> ids;
        for (const Value &value : c.values) {
            // The number of ids so far gives the next name: g0, g1, g2. The comparison lists them
            // in this same order, which decides the pairs.
            const std::string id = "g" + std::to_string(ids.size());
            FixedGetter *getter = world.add(id.c_str(), value.kind);
            getter->number = value.number;
            getter->truth = value.truth;
            getter->found = value.found;
            getter->text = value.text;
            ids.push_back(id);
        }
        const std::string xml = compare(c.type, ids);
        std::unique_ptr<Comparison> comparison = world.comparison(xml);
        ASSERT_TRUE(comparison) << xml;
        EXPECT_TRUE(world.errors.empty()) << xml;
        // A comparison reports the kind number of a truth getter, since its own answer is a truth.
        EXPECT_EQ(comparison->getInfoType(), 2);
        EXPECT_EQ(comparison->getValue(nullptr, nullptr), c.expected) << xml;
    }
}

// Texts are compared word by word: every length up to a few words, with
// one differing byte at each place (first, inside each word, last), a
// shorter text with the same start, and the same text in its own buffer.
TEST(Comparison, TextsAreEqualExactlyWhenEveryByteIs)
{
    ConditionWorld world;
    FixedGetter *left = world.add("left", 6);
    FixedGetter *right = world.add("right", 6);
    // Both comparisons are built once, before any text is set. They have to ask the getters again
    // on every call, or the texts assigned in the loop would go unnoticed.
    std::unique_ptr<Comparison> equal = world.comparison(compare("=", {"left", "right"}));
    std::unique_ptr<Comparison> unequal = world.comparison(compare("!=", {"left", "right"}));
    ASSERT_TRUE(equal && unequal);
    int asked = 0;
    // With eight-byte words, 19 bytes make two full words and a rest of three, so the loop passes
    // through empty, partial and full words and the step from one to the next.
    for (int length = 0; length <= 19; ++length) {
        std::string base;
        // Steps of 7 through 26 letters repeat no letter within 19 places (a, h, o, v, c and so
        // on), so a comparison reading the wrong place does not find the same letter by luck.
        for (int i = 0; i < length; ++i)
            base += char('a' + (i * 7) % 26);
        // An equal copy, and a text that is the same up to the end of base and one byte longer.
        std::vector<std::string> others = {base, base + "x"};
        if (length > 0)
            others.push_back(base.substr(0, size_t(length - 1)));
        for (int at = 0; at < length; ++at) {
            std::string changed = base;
            // Flipping this bit turns a lowercase letter into its capital, 'a' (0x61) into 'A'
            // (0x41). The length stays the same and one bit differs, the smallest change a
            // comparison has to notice.
            changed[size_t(at)] = char(changed[size_t(at)] ^ 0x20);
            others.push_back(changed);
        }
        // Left and right are built from separate std::string buffers, so equality has to come from
        // the bytes.
        left->text = jovString(base.c_str());
        for (const std::string &other : others) {
            right->text = jovString(other.c_str());
            // The answer of std::string is the yardstick for both operators, which must be exact
            // opposites here.
            const bool same = base == other;
            EXPECT_EQ(equal->getValue(nullptr, nullptr), same) << "'" << base << "' '" << other << "'";
            EXPECT_EQ(unequal->getValue(nullptr, nullptr), !same) << "'" << base << "' '" << other << "'";
            ++asked;
        }
        // The same shared text on both sides.
        right->text = left->text;
        EXPECT_TRUE(equal->getValue(nullptr, nullptr)) << base;
    }
    // Each length adds two texts, one per place and, above zero, a shorter one: 40 + 190 + 19 =
    // 249 in all. The check fails if the loops are ever cut down to almost nothing.
    EXPECT_GT(asked, 200);
}

TEST(Comparison, SpeciesAndSitesAreEqualWhenTheyAreTheSameObject)
{
    ConditionWorld world;
    // These addresses point to no object. Equality therefore has to go by the pointers themselves,
    // as reading through them would be invalid.
    auto *a = reinterpret_cast<ZylModel::Species *>(0x10);
    auto *b = reinterpret_cast<ZylModel::Species *>(0x20);
    world.add("s1", 4)->species = a;
    world.add("s2", 4)->species = a;
    world.add("s3", 4)->species = b;
    // Neither this species getter nor the site getter is given an object, so both count as empty.
    world.add("none", 4);
    world.add("site", 5);
    EXPECT_TRUE(world.comparison(compare("=", {"s1", "s2"}))->getValue(nullptr, nullptr));
    EXPECT_FALSE(world.comparison(compare("=", {"s1", "s3"}))->getValue(nullptr, nullptr));
    EXPECT_TRUE(world.comparison(compare("!=", {"s2", "s3"}))->getValue(nullptr, nullptr));
    // Emptiness is judged value by value, so a species and a site may stand side by side here,
    // unlike under "=".
    EXPECT_TRUE(world.comparison(compare("empty", {"none", "site"}))->getValue(nullptr, nullptr));
    EXPECT_FALSE(world.comparison(compare("empty", {"s1"}))->getValue(nullptr, nullptr));
    // A species is not a site: "=" wants one kind throughout.
    EXPECT_FALSE(world.comparison(compare("=", {"s1", "site"})));
}

TEST(Comparison, AndOrAskBothGettersOfEveryPair)
{
    ConditionWorld world;
    FixedGetter *first = world.add("a", 2);
    FixedGetter *second = world.add("b", 2);
    // With the first truth false the result of "and" is already settled, so a short-circuit would
    // never reach the second getter.
    first->truth = false;
    std::unique_ptr<Comparison> comparison = world.comparison(compare("and", {"a", "b"}));
    EXPECT_FALSE(comparison->getValue(nullptr, nullptr));
    // Exactly one call each: asking both does not mean asking twice.
    EXPECT_EQ(first->asked, 1);
    EXPECT_EQ(second->asked, 1);
}

TEST(Comparison, LoadingReportsWhatItCannotUse)
{
    struct LoadCase
    {
        std::string xml;
        // Whether a comparison comes out at all. A message alone does not decide this: a missing
        // or unknown type word is reported and falls back to equality, while an unknown getter, an
        // empty list or unmatched kinds leave nothing.
        bool made;
        std::vector<jovString> errors;
        // Checked only when a comparison was made; in the other rows it merely records the word
        // used.
        Comparison::Type type;
    };
    // Kinds must match for "and", "=" and "more", but "not empty" takes a number, a truth and a
    // text together without a message.
    const std::vector<LoadCase> cases = {
        {compare("more", {"n1", "missing"}),
         false,
         {"Could not find the info getter missing needed for one of the comparisons"},
         Comparison::More},
        {"<Comparison><InfoGetter>n1</InfoGetter><InfoGetter>n2</InfoGetter></Comparison>",
         true,
         {"No comparison type given for one of the comparisons. Using ="},
         Comparison::Equal},
        {compare("bigger", {"n1", "n2"}),
         true,
         {"Comparison type bigger not recognized in one of the comparisons"},
         Comparison::Equal},
        {compare("more", {}), false, {"One of the comparisons does not contain any values to compare"}, Comparison::More},
        {compare("and", {"n1", "t1"}),
         false,
         {"The types of the info getters used in one of the comparisons do not all match each other"},
         Comparison::And},
        {compare("=", {"n1", "t1", "n2"}),
         false,
         {"The types of the info getters used in one of the comparisons do not all match each other"},
         Comparison::Equal},
        {compare("more", {"n1", "text"}),
         false,
         {"The types of the info getters used in one of the comparisons do not all match each other"},
         Comparison::More},
        {compare("not empty", {"n1", "t1", "text"}), true, {}, Comparison::NotEmpty},
    };
    for (const LoadCase &c : cases) {
        ConditionWorld world;
        world.number("n1", 1);
        world.number("n2", 1);
        world.add("t1", 2);
        world.add("text", 6);
        std::unique_ptr<Comparison> comparison = world.comparison(c.xml);
        EXPECT_EQ(bool(comparison), c.made) << c.xml;
        // The whole list is compared, so an additional message or a different order fails as well.
        EXPECT_EQ(world.errors, c.errors) << c.xml;
        if (comparison) {
            EXPECT_EQ(comparison->getType(), c.type) << c.xml;
        }
    }
}

TEST(Comparison, TheFirstGetterInScopeWithTheIdIsCompared)
{
    // Both getters answer to "x". Only the first one gives true, as 5 > 3 holds and 1 > 3 does
    // not.
    ConditionWorld world;
    world.number("x", 5);
    world.number("x", 1);
    world.number("y", 3);
    EXPECT_TRUE(world.comparison(compare("more", {"x", "y"}))->getValue(nullptr, nullptr));
}

TEST(Comparison, WritesItsTypeWordAndTheIdsOfReferencedGetters)
{
    ConditionWorld world;
    world.number("left", 1);
    world.number("right", 2);
    // Loaded from the sign but written as words: the type is kept, not the spelling it was read
    // from.
    std::unique_ptr<Comparison> comparison = world.comparison(compare(">=", {"left", "right"}));
    ASSERT_TRUE(comparison);
    // The caller owns the element that is returned, hence the unique_ptr.
    std::unique_ptr<jovXMLElement> element(comparison->makeXMLRepresentation());
    std::unique_ptr<jovXMLElement> expected(jovXMLElement::createFromString(
        "<Comparison><ComparisonType>more than or equal to</ComparisonType><InfoGetter>left</InfoGetter>"
        "<InfoGetter>right</InfoGetter></Comparison>"));
    EXPECT_EQ(element->toJovString(true), expected->toJovString(true));

    // Read back, it compares the same.
    std::unique_ptr<Comparison> again = world.comparison(element->toJovString().toCString());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getType(), Comparison::MoreOrEqual);
    // Left is 1 and right is 2, so "more or equal" is false. The references were found again by
    // their ids.
    EXPECT_FALSE(again->getValue(nullptr, nullptr));

    // For these types the exact word written is left open; what counts is that reading it gives
    // the same type.
    for (const char *word : {"<", "<=", "=I", "!="}) {
        std::unique_ptr<Comparison> c = world.comparison(compare(word, {"left", "right"}));
        ASSERT_TRUE(c) << word;
        std::unique_ptr<jovXMLElement> written(c->makeXMLRepresentation());
        Comparison::Type type;
        // Asserted because type has no value until the word is recognized, and the next line reads
        // it.
        ASSERT_TRUE(Comparison::typeFromWord(written->getFirstChild("ComparisonType")->getValue(), type));
        EXPECT_EQ(type, c->getType()) << word;
    }
}

TEST(Comparison, OwnsTheGettersDefinedInsideAndResetsOnlyThose)
{
    ConditionWorld world;
    FixedGetter *referenced = world.number("three", 3);
    // Held while the inline getter is loaded and dropped straight afterwards, so that everything
    // below works without it.
    std::unique_ptr<NumberGetterElements> elements(new NumberGetterElements);
    std::unique_ptr<Comparison> comparison = world.comparison(
        "<Comparison><ComparisonType>less</ComparisonType>"
        "<InfoGetter><InfoGetterName>Fixed</InfoGetterName><InfoGetterID>two</InfoGetterID><Number>2</Number>"
        "</InfoGetter><InfoGetter>three</InfoGetter></Comparison>");
    elements.reset();
    ASSERT_TRUE(comparison);
    EXPECT_TRUE(world.errors.empty());
    EXPECT_TRUE(comparison->getValue(nullptr, nullptr));
    // Only the getter defined inside counts as a sub-owner. The one named by id belongs to the
    // world.
    ASSERT_EQ(comparison->getNumSubParameterOwners(), 1);
    auto *owned = static_cast<FixedGetter *>(comparison->getSubParameterOwner(0));
    comparison->resetGetter();
    EXPECT_EQ(owned->resets, 1);
    // Resetting a getter that is merely referenced would be its owner's job, so its counter must
    // stay at zero.
    EXPECT_EQ(referenced->resets, 0);

    // Written back: the whole element of the owned getter, the id of the other.
    std::unique_ptr<jovXMLElement> element(comparison->makeXMLRepresentation());
    // The order of the document is kept: the owned getter first, the reference second.
    const std::vector<jovXMLElement *> getters = element->getChildren(jovString("InfoGetter"));
    ASSERT_EQ(getters.size(), 2u);
    EXPECT_TRUE(getters[0]->getFirstChild("InfoGetterName"));
    EXPECT_EQ(getters[1]->getValue(), jovString("three"));
    EXPECT_TRUE(getters[1]->getAllChildren().empty());
}

} // namespace

} // namespace comparison_test
