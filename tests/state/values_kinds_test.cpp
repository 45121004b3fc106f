// Typed values: making by type name, reading and writing by type word,
// comparing, linking and configuring from XML.
#include "values_test_support.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/values/jovBoolValue.h"
#include "jovTools/values/jovBoolVectorValue.h"
#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovFloatVectorValue.h"
#include "jovTools/values/jovIntValue.h"
#include "jovTools/values/jovIntVectorValue.h"
#include "jovTools/values/jovPositionValue.h"
#include "jovTools/values/jovStringValue.h"
#include "jovTools/values/jovStringVectorValue.h"
#include "jovTools/values/jovValueManager.h"
#include "jovTools/values/jovValueOwner.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>

using namespace jovTools;
using valuestest::xml;

namespace {

std::unique_ptr<jovValue> makeValue(const char *type, const char *text)
{
    // The type name picks the kind and the text fills it, so one table row can describe a value of
    // any kind. An unknown type name gives a null pointer, which the caller has to expect.
    std::unique_ptr<jovValue> value(jovValue::makeValue(type));
    if (value) {
        // setValue takes the address of the data and a word saying what that address points to, so
        // the text needs a named jovString, not the char pointer.
        jovString t(text);
        value->setValue(&t, "string");
    }
    return value;
}

jovString asText(jovValue &value, int precision = 4)
{
    // Starts with a text that no value here holds, so a read that reports success without writing
    // is noticed.
    jovString out("untouched");
    EXPECT_TRUE(value.getValue(&out, "string", precision));
    return out;
}

} // namespace

TEST(ValueMaking, TypeNamesAnyCaseMakeTheirKindAndOthersNothing)
{
    // The name is matched in any case but must otherwise be exact: "floatvector" without the blank
    // makes nothing. Whatever case was asked for, the native type comes back in lower case.
    const struct {
        const char *name;
        const char *native; // null: nothing is made
    } cases[] = {
        {"float", "float"},
        {"INT", "int"},
        {"String", "string"},
        {"bool", "bool"},
        {"Float Vector", "float vector"},
        {"int vector", "int vector"},
        {"STRING VECTOR", "string vector"},
        {"bool vector", "bool vector"},
        {"Position", "position"},
        {"double", nullptr},
        {"", nullptr},
        {"floatvector", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<jovValue> value(jovValue::makeValue(c.name));
        if (!c.native) {
            EXPECT_EQ(value, nullptr);
            // Skips the checks below, which would dereference the null pointer.
            continue;
        }
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getNativeType(), jovString(c.native));
        EXPECT_TRUE(value->isType(c.native));
    }
}

TEST(ValueMaking, StartingDataOfEachKind)
{
    // The number vectors start with no items and read as an empty text. That differs from writing
    // an empty text to them, which stores a single zero.
    const struct {
        const char *type;
        const char *text;
    } cases[] = {
        {"float", "0.000"}, {"int", "0"},          {"string", ""},      {"bool", "false"},
        {"position", "0,0"}, {"float vector", ""}, {"int vector", ""}, {"string vector", ""},
        {"bool vector", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<jovValue> value(jovValue::makeValue(c.type));
        EXPECT_EQ(asText(*value), jovString(c.text));
    }
}

TEST(ValueMaking, OnlyNamedValuesAcceptWritesFromLinks)
{
    std::unique_ptr<jovValue> made(jovValue::makeValue("float"));
    jovFloatValue named("speed", 1.0f);
    float data = 3.5f;
    // The word "native-no-link" is the one used when a linked value passes its data on. A value
    // from makeValue has no name and refuses it, while the same data under "native" is accepted.
    EXPECT_FALSE(made->setValue(&data, "native-no-link"));
    EXPECT_TRUE(made->setValue(&data, "native"));
    EXPECT_TRUE(named.setValue(&data, "native-no-link"));
    EXPECT_EQ(named.getName(), jovString("speed"));
    float back = 0;
    // Type words match in any case, and "native" stands for the value's own type, so the target
    // must be a float here.
    ASSERT_TRUE(named.getValue(&back, "NATIVE", 4));
    EXPECT_FLOAT_EQ(back, 3.5f);
}

TEST(ValueAccess, ScalarConversionsByTypeWord)
{
    jovFloatValue f(2.75f);
    jovFloatValue negative(-2.75f);
    jovIntValue i(7);
    int asInt = 0;
    float asFloat = 0;

    // Reading a float as an int cuts towards zero, 2.75 to 2 and -2.75 to -2, while text output
    // rounds. Precision 2 leaves one decimal, giving "2.8", and precision 4 leaves three, as in
    // "0.000".
    ASSERT_TRUE(f.getValue(&asInt, "int", 4));
    EXPECT_EQ(asInt, 2);
    ASSERT_TRUE(negative.getValue(&asInt, "int", 4));
    EXPECT_EQ(asInt, -2);
    EXPECT_EQ(asText(f, 2), jovString("2.8"));
    ASSERT_TRUE(i.getValue(&asFloat, "float", 4));
    EXPECT_FLOAT_EQ(asFloat, 7.0f);
    EXPECT_EQ(asText(i), jovString("7"));

    // Whole numbers are written exactly, also where a nudged float would round.
    jovIntValue big(5000000);
    EXPECT_EQ(asText(big), jovString("5000000"));
    // The magnitude is 2^24 + 1, the first whole number a 32-bit float cannot hold, so a detour
    // through float would change the last digit.
    jovIntValue negativeBig(-16777217);
    EXPECT_EQ(asText(negativeBig), jovString("-16777217"));

    // Writing cuts towards zero just as reading does, so -3.9 is stored as -3 and not -4.
    float in = -3.9f;
    ASSERT_TRUE(i.setValue(&in, "float"));
    ASSERT_TRUE(i.getValue(&asInt, "int", 4));
    EXPECT_EQ(asInt, -3);

    // The text is read as a decimal number and then cut, so "12.9" becomes 12 instead of being
    // refused.
    jovString text("12.9");
    ASSERT_TRUE(i.setValue(&text, "string"));
    ASSERT_TRUE(i.getValue(&asInt, "int", 4));
    EXPECT_EQ(asInt, 12);
    // A text that is no number is still accepted and stores zero. The true result says that the
    // type word was understood, not that the text could be read.
    text = "not a number";
    ASSERT_TRUE(f.setValue(&text, "string"));
    EXPECT_EQ(asText(f), jovString("0.000"));
}

TEST(ValueAccess, OutOfRangeFloatsReadAsIntsStayInRange)
{
    // Far above the int range, where a plain C++ cast would be undefined; the read gives the
    // largest int instead.
    jovFloatValue huge(1e20f);
    jovFloatValue nan(std::numeric_limits<float>::quiet_NaN());
    // Starts at 1 so that the zero expected for NaN has to come from the read, given that the
    // first read leaves the maximum here.
    int out = 1;
    ASSERT_TRUE(huge.getValue(&out, "int", 4));
    EXPECT_EQ(out, std::numeric_limits<int>::max());
    ASSERT_TRUE(nan.getValue(&out, "int", 4));
    EXPECT_EQ(out, 0);
}

TEST(ValueAccess, TextsAndBooleansAndPositions)
{
    // For a bool the words "yes" and "true" count, in any case, but the digit "1" reads as false.
    // A position takes two comma-separated numbers, and a missing or unreadable one becomes 0, so
    // "7" turns into 7,0.
    const struct {
        const char *type;
        const char *written;
        const char *readBack;
    } cases[] = {
        {"bool", "Yes", "true"},
        {"bool", "true", "true"},
        {"bool", "1", "false"},
        {"bool", "", "false"},
        {"string", " keep  blanks ", " keep  blanks "},
        {"position", "3,4", "3,4"},
        {"position", "7", "7,0"},
        {"position", ",2.5", "0,2.5"},
        {"position", "1.25,x", "1.25,0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " <- " + c.written);
        auto value = makeValue(c.type, c.written);
        EXPECT_EQ(asText(*value), jovString(c.readBack));
    }

    auto position = makeValue("position", "3,4");
    jovPosition p(0, 0);
    // Reads the same data as an object instead of text, which needs the word "position" and a
    // jovPosition as the target.
    ASSERT_TRUE(position->getValue(&p, "position", 4));
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
}

TEST(ValueAccess, UnansweredTypeWordsChangeNothing)
{
    // Conversions exist only between certain kinds. A float does not answer to "bool" or to its
    // own vector type, and an unnamed one does not answer to "native-no-link" for reading either.
    const struct {
        const char *type;
        const char *word;
    } cases[] = {
        {"float", "bool"},          {"float", "float vector"}, {"int", "position"},
        {"string", "float"},        {"bool", "int"},           {"position", "float"},
        {"float vector", "float"},  {"int vector", "bool vector"}, {"string vector", "float vector"},
        {"bool vector", "string vector"}, {"float", "native-no-link"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " as " + c.word);
        auto value = makeValue(c.type, "1");
        // The text before the calls is the reference, since what "1" turns into differs by kind:
        // "1.000" for a float, "false" for a bool.
        const jovString before = asText(*value);
        // An unanswered word must leave the pointer unused, so its real type does not matter to
        // the call.
        char scratch[64] = {};
        EXPECT_FALSE(value->getValue(scratch, c.word, 4));
        EXPECT_FALSE(value->setValue(scratch, c.word));
        EXPECT_EQ(asText(*value), before);
    }
}

// Values of a kind share their list of type words: a word added to one
// value, in any case, reaches that value only; words already held or given
// in another order leave each value answering exactly to its own words.
TEST(ValueAccess, TypeWordsAddedToOneValueStayWithIt)
{
    // Made without a name, so unlike the other two it does not answer to "native-no-link", and
    // words added later do not change that.
    jovFloatValue plain(1.0f);
    jovFloatValue first(jovString("a"), 1.0f);
    jovFloatValue second(jovString("b"), 2.0f);
    // The steps mix repeats, words already built in, and the same two words in opposite order:
    // second gets "shade" then "colour", plain gets "colour" then "shade". Each value must end
    // with its own set, whatever order the additions came in.
    const struct {
        jovValue *value;
        std::vector<const char *> added;
    } steps[] = {
        {&first, {"Colour", "float", "FLOAT", "colour"}},
        {&second, {"shade"}},
        {&plain, {"colour", "Shade"}},
        {&second, {"colour"}},
    };
    for (const auto &step : steps) {
        for (const char *word : step.added)
            step.value->addValueType(word);
    }
    // A word has to match as a whole apart from case, so neither "colours" nor the empty word is
    // answered by plain, which holds "colour".
    const struct {
        jovValue *value;
        const char *word;
        bool answers;
    } cases[] = {
        {&first, "colour", true},   {&first, "COLOUR", true},   {&first, "shade", false},
        {&first, "native-no-link", true}, {&first, "float", true}, {&first, "int", true},
        {&second, "shade", true},   {&second, "Colour", true},  {&second, "string", true},
        {&plain, "colour", true},   {&plain, "shade", true},    {&plain, "native-no-link", false},
        {&plain, "native", true},   {&plain, "colours", false}, {&plain, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(c.value->isType(c.word), c.answers);
    }
    // A fresh value of the kind answers to its own words only.
    jovFloatValue fresh(jovString("c"), 3.0f);
    // This value was made after all the additions, so a word written into the list shared by the
    // kind would show up here.
    EXPECT_FALSE(fresh.isType("colour"));
    EXPECT_FALSE(fresh.isType("shade"));
    EXPECT_TRUE(fresh.isType("Float"));
}

// One word text added to values again and again, then changed in place or
// reused for other bytes: each value answers to the words it was given as
// they read when given.
TEST(ValueAccess, TypeWordsGivenAgainAnswerAsTheyReadWhenGiven)
{
    jovString word("hue");
    std::vector<std::unique_ptr<jovFloatValue>> values;
    // Three values take the same word object, so later additions may share work done for the
    // first. All of them must still hold "hue" after the object changes.
    for (int i = 0; i < 3; ++i) {
        values.emplace_back(new jovFloatValue(jovString("v"), 1.0f));
        values.back()->addValueType(word);
    }
    // Changes the object in place, so the next value gets "tint" from the same variable while the
    // first three must keep the text they were given.
    word.Replace(jovString("hue"), jovString("tint"));
    values.emplace_back(new jovFloatValue(jovString("w"), 1.0f));
    values.back()->addValueType(word);
    char bytes[] = "glow";
    // fromRawData wraps the array without copying it, so whatever is later written to bytes
    // changes what this text reads as.
    const jovString outside(QByteArray::fromRawData(bytes, 4));
    values.emplace_back(new jovFloatValue(jovString("x"), 1.0f));
    values.back()->addValueType(outside);
    // Turns "glow" into "slow" behind the text's back. The text object and the address of its
    // bytes stay the same, so recognising a repeated word by address alone would give the next
    // value the wrong word.
    bytes[0] = 's';
    values.emplace_back(new jovFloatValue(jovString("y"), 1.0f));
    values.back()->addValueType(outside);
    // Values 0 to 2 were given "hue", 3 "tint", 4 "glow" and 5 "slow". Each is asked for its own
    // word and for the one its neighbour got through the same text object.
    const struct {
        size_t value;
        const char *word;
        bool answers;
    } cases[] = {
        {0, "hue", true},  {2, "hue", true},  {2, "tint", false}, {3, "tint", true},  {3, "hue", false},
        {4, "glow", true}, {4, "slow", false}, {5, "slow", true}, {5, "glow", false}, {5, "float", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(values[c.value]->isType(c.word), c.answers) << c.value << " " << c.word;
}

TEST(ValueAccess, VectorsFromAndToText)
{
    // Number vectors drop blanks and read an empty or unreadable item as zero, so "1,,2" has three
    // items and an empty text has one. String vectors split at the commas only and keep the
    // blanks.
    const struct {
        const char *type;
        const char *written;
        const char *readBack;
    } cases[] = {
        {"float vector", "1, 2 ,3", "1.000,2.000,3.000"},
        {"float vector", "", "0.000"},
        {"float vector", "1,,2", "1.000,0.000,2.000"},
        {"int vector", "1,x", "1,0"},
        {"int vector", "-2.9,4.9", "-2,4"},
        {"int vector", "", "0"},
        {"string vector", "a, b,,c", "a, b,,c"},
        {"string vector", "", ""},
        {"bool vector", "t,no,Yes", "true,false,true"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " <- " + c.written);
        auto value = makeValue(c.type, c.written);
        EXPECT_EQ(asText(*value), jovString(c.readBack));
    }

    // The joined text cannot show where the items begin and end, so the list itself is compared:
    // the blank before b and the empty third item both survive.
    auto strings = makeValue("string vector", "a, b,,c");
    std::vector<jovString> words;
    ASSERT_TRUE(strings->getValue(&words, "string vector", 4));
    EXPECT_EQ(words, (std::vector<jovString>{"a", " b", "", "c"}));

    // With no items the text is empty, not "0.000", so writing this text back would not restore
    // the same vector.
    jovFloatVectorValue empty({});
    EXPECT_EQ(asText(empty), jovString(""));
}

TEST(ValueAccess, FloatVectorTextLosesItsBlanksForTheCaller)
{
    jovFloatVectorValue v({});
    jovString text("1, 2 ,3");
    ASSERT_TRUE(v.setValue(&text, "string"));
    // The setter strips the blanks from the caller's own string, not from a copy. A caller that
    // still needs the original spacing has to pass a copy.
    EXPECT_EQ(text, jovString("1,2,3"));
    std::vector<float> items;
    ASSERT_TRUE(v.getValue(&items, "float vector", 4));
    EXPECT_EQ(items, (std::vector<float>{1, 2, 3}));
}

TEST(ValueAccess, VectorsBetweenFloatAndIntItems)
{
    // Each item is cut towards zero by itself, as with single values, so 1.9 and -1.9 become 1 and
    // -1.
    jovFloatVectorValue floats({1.9f, -1.9f});
    std::vector<int> ints;
    ASSERT_TRUE(floats.getValue(&ints, "int vector", 4));
    EXPECT_EQ(ints, (std::vector<int>{1, -1}));

    jovIntVectorValue fromFloats({});
    std::vector<float> in{2.7f, -2.7f};
    ASSERT_TRUE(fromFloats.setValue(&in, "float vector"));
    ASSERT_TRUE(fromFloats.getValue(&ints, "int vector", 4));
    EXPECT_EQ(ints, (std::vector<int>{2, -2}));

    std::vector<float> out;
    ASSERT_TRUE(fromFloats.getValue(&out, "float vector", 4));
    // The fractions were lost when the items were stored as ints, so reading as floats gives whole
    // numbers and not 2.7 and -2.7.
    EXPECT_EQ(out, (std::vector<float>{2, -2}));
}

TEST(ValueCompare, CodesForEveryKind)
{
    // The codes are 1 for equal, 2 when the first value is smaller, 4 when it is larger and 16
    // when the kinds cannot be compared. Floats count as equal within a small tolerance: 0 and
    // 0.00000005 give 1.
    const struct {
        const char *typeA;
        const char *a;
        const char *typeB;
        const char *b;
        int code;
    } cases[] = {
        {"float", "0", "float", "0.00000005", 1},
        {"float", "1", "float", "2", 2},
        {"float", "2", "float", "1", 4},
        {"float", "1", "string", "1", 16},
        {"int", "3", "float", "3.9", 1},
        {"int", "3", "int", "4", 2},
        {"float", "3.9", "int", "3", 4},
        {"bool", "false", "bool", "true", 2},
        {"bool", "true", "bool", "true", 1},
        {"bool", "true", "int", "1", 16},
        {"string", "B", "string", "a", 2},
        {"string", "ab", "string", "abc", 2},
        {"string", "abc", "float", "1", 4}, // the float reads as "1.000"
        {"position", "1,5", "position", "2,0", 2},
        {"position", "1,5", "position", "1,4", 4},
        {"position", "1,5", "position", "1,5", 1},
        {"float vector", "1,2", "float vector", "1,2.000001", 1},
        {"float vector", "1,2", "float vector", "1,3", 2},
        {"float vector", "1,2", "float vector", "1,2,0", 2},
        {"float vector", "1,2,0", "float vector", "1,2", 4},
        {"int vector", "1,2", "float vector", "1.9,2.9", 1},
        {"string vector", "a,b", "string vector", "a,c", 2},
        {"bool vector", "t,t", "bool vector", "t,f", 4},
        {"bool vector", "t", "string vector", "t", 16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typeA) + " " + c.a + " vs " + c.typeB + " " + c.b);
        auto a = makeValue(c.typeA, c.a);
        auto b = makeValue(c.typeB, c.b);
        // The value being asked decides how the other one is read, so swapping the sides is not
        // always a mirror. An int 3 reads 3.9 as 3 and reports equal, while a float 3.9 reads the
        // int as 3.0 and reports larger. Vectors compare item by item, and when one is the
        // beginning of the other the shorter is smaller. Positions compare x first and y only on a
        // tie. Strings respect case, so "B" comes before "a".
        EXPECT_EQ(a->compareTo(b.get()), c.code);
    }
}

TEST(ValueLinks, TypeMismatchIsRefusedWithAMessage)
{
    jovFloatValue f(1);
    jovIntValue i(1);
    std::vector<jovString> errors;
    // Float and int convert into each other on reads and writes, but a link demands matching
    // types.
    EXPECT_FALSE(f.linkValue(&i, errors, false));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], jovString("Model error: Link type mismatch"));
    EXPECT_TRUE(f.getLinkedValues().empty());
}

TEST(ValueLinks, LinkAllJoinsTheNewValueWithEveryLinkedOne)
{
    // All three have names, which matters for the push below: unnamed values refuse the word it
    // arrives under.
    jovFloatValue a("a", 1), b("b", 2), c("c", 3);
    std::vector<jovString> errors;
    ASSERT_TRUE(a.linkValue(&b, errors, false));
    // With the last argument true, c is also joined in both directions with b, which a already
    // lists. Neither b nor c gets a link back to a, because a link runs one way unless the other
    // side links too.
    ASSERT_TRUE(a.linkValue(&c, errors, true));
    EXPECT_EQ(a.getLinkedValues(), (std::vector<jovValue *>{&b, &c}));
    EXPECT_EQ(b.getLinkedValues(), (std::vector<jovValue *>{&c}));
    EXPECT_EQ(c.getLinkedValues(), (std::vector<jovValue *>{&b}));
    // Linking the same value twice is refused without a message, unlike a type mismatch, so an
    // empty error list does not mean that a link was made.
    EXPECT_FALSE(a.linkValue(&c, errors, true));
    EXPECT_TRUE(errors.empty());

    // Pushing a's data reaches the linked values as "native-no-link".
    float data = 9;
    a.setLinkedValues(&data);
    float got = 0;
    b.getValue(&got, "float", 4);
    EXPECT_FLOAT_EQ(got, 9);
    c.getValue(&got, "float", 4);
    EXPECT_FLOAT_EQ(got, 9);
}

TEST(ValueLinks, ADestroyedValueLeavesNoLinkBehindInEitherDirection)
{
    jovFloatValue a("a", 1), b("b", 2);
    std::vector<jovString> errors;
    {
        jovFloatValue oneWay("x", 0);
        // The short-lived value has no links of its own, so its list cannot tell its destructor
        // that a still points at it.
        a.linkValue(&oneWay, errors, false); // only a lists it
        jovFloatValue bothWays("y", 0);
        b.linkValue(&bothWays, errors, false);
        // Here each side lists the other, so destroying one has to clear the entry held by the
        // survivor as well.
        bothWays.linkValue(&b, errors, false);
    }
    EXPECT_TRUE(a.getLinkedValues().empty());
    EXPECT_TRUE(b.getLinkedValues().empty());
    float data = 5;
    a.setLinkedValues(&data); // reaches nothing, touches nothing freed
}

namespace {

class RecordingManager : public jovValueManager
{
public:
    jovValue *getValueForId(jovString id) override
    {
        // Uses find because the map's index operator would insert a null entry for every unknown
        // id that is asked for.
        auto it = values.find(id);
        return it == values.end() ? nullptr : it->second;
    }
    bool addValueForId(jovString id, jovValue *value) override
    {
        // Every report is logged before the map is changed, so a second one under the same id
        // stays visible even though it replaces the pointer.
        calls.push_back(id);
        values[id] = value;
        return true;
    }
    // Holds plain pointers and deletes nothing; the tests keep ownership of the values.
    std::map<jovString, jovValue *> values;
    std::vector<jovString> calls;
};

} // namespace

TEST(ValueXml, ConfigureReadsNameIdAndValue)
{
    RecordingManager manager;
    auto element = xml("<P><Name>Growth</Name><Id>g1</Id><Value>1.5</Value></P>");
    ASSERT_TRUE(element);
    jovFloatValue value(0);
    value.configureWithXML(element.get(), &manager);
    EXPECT_EQ(value.getName(), jovString("Growth"));
    EXPECT_EQ(value.getId(), jovString("g1"));
    // Compares addresses: the manager must know this very object, not a copy with equal data.
    EXPECT_EQ(manager.getValueForId("g1"), &value);
    EXPECT_EQ(asText(value, 2), jovString("1.5"));
}

TEST(ValueXml, AKeptIdStillReportsTheValueUnderTheNewId)
{
    RecordingManager manager;
    jovIntValue value(3);
    // An id can be set once. The second attempt returns false and leaves the first in place.
    ASSERT_TRUE(value.setId("first"));
    EXPECT_FALSE(value.setId("second"));
    auto element = xml("<P><Id>other</Id></P>");
    value.configureWithXML(element.get(), &manager);
    EXPECT_EQ(value.getId(), jovString("first"));
    // The manager is told the id from the XML, "other", although the value keeps "first". A lookup
    // by the XML's id can therefore return a value whose getId() differs.
    EXPECT_EQ(manager.calls, (std::vector<jovString>{"other"}));
    EXPECT_EQ(asText(value), jovString("3")); // no "Value": unchanged
}

TEST(ValueXml, EmptyIdAndMissingManagerAreHarmless)
{
    auto element = xml("<P><Id></Id><Value>t</Value></P>");
    jovBoolValue value(false);
    // An empty Id neither sets an id nor calls the manager, so a null manager is acceptable, and
    // the Value child is still applied.
    value.configureWithXML(element.get(), nullptr);
    // A null element leaves the value as it was; the "true" checked below comes from the call
    // before.
    value.configureWithXML(nullptr, nullptr);
    EXPECT_EQ(value.getId(), jovString(""));
    EXPECT_EQ(asText(value), jovString("true"));
}

namespace {

int sMakerCalls = 0;
jovValue *makeMarkerFunction(jovXMLElement *element, jovValueManager *)
{
    ++sMakerCalls;
    // Returns the Type text as its data, so the test can see which element was handed over. The
    // caller has to delete the result.
    return new jovStringValue(element->getChildValue("Type"));
}

} // namespace

TEST(ValueXml, ManagerMakesTypedValuesAndLetsFunctionsWin)
{
    RecordingManager manager;
    // The creator is given the enclosing element and looks for a child named "jovValue" inside it,
    // so passing that child directly would be a different case.
    auto typed = xml("<Param><jovValue><Type>Int Vector</Type><Id>v</Id><Value>4,5</Value></jovValue></Param>");
    std::unique_ptr<jovValue> value(manager.createValueFromXML(typed.get()));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getNativeType(), jovString("int vector"));
    EXPECT_EQ(asText(*value), jovString("4,5"));
    // Creation also configures the value, so its id has already been reported by the time the
    // pointer is returned.
    EXPECT_EQ(manager.getValueForId("v"), value.get());

    auto unknown = xml("<Param><jovValue><Type>matrix</Type></jovValue></Param>");
    EXPECT_EQ(manager.createValueFromXML(unknown.get()), nullptr);
    auto noType = xml("<Param><jovValue><Value>1</Value></jovValue></Param>");
    EXPECT_EQ(manager.createValueFromXML(noType.get()), nullptr);
    EXPECT_EQ(manager.createValueFromXML(nullptr), nullptr);

    // With a "Function" child the curve function is the result; the typed
    // value beside it is not made, so nothing stale reaches the manager.
    auto both = xml("<Param><jovValue><Type>float</Type><Id>f</Id></jovValue>"
                    "<Function><Type>Linear</Type></Function></Param>");
    // Drops the report of "v" made above, so that the final check covers only the element with a
    // Function child.
    manager.calls.clear();
    // The program's own maker (curve functions), when linked in, is put back at the end.
    const jovValueManager::FunctionMaker installed = jovValueManager::getFunctionMaker();
    // The maker is a setting shared by the whole program, so the previous one was saved first;
    // tests that run later may depend on it.
    jovValueManager::setFunctionMaker(nullptr);
    // Without a maker the Function child still takes precedence, and the result is null instead of
    // the float beside it.
    EXPECT_EQ(manager.createValueFromXML(both.get()), nullptr); // no maker installed
    jovValueManager::setFunctionMaker(&makeMarkerFunction);
    std::unique_ptr<jovValue> function(manager.createValueFromXML(both.get()));
    // Put back before the assertion below, which leaves the test at once on failure and would
    // otherwise keep the marker function installed.
    jovValueManager::setFunctionMaker(installed);
    ASSERT_TRUE(function);
    EXPECT_EQ(sMakerCalls, 1);
    // "Linear" is the Type inside the Function element, which shows that the maker receives that
    // child and not the enclosing Param.
    EXPECT_EQ(asText(*function), jovString("Linear"));
    EXPECT_TRUE(manager.calls.empty());
}

namespace {

class CountedValue : public jovStringValue
{
public:
    CountedValue(std::vector<int> *log, int tag) : jovStringValue(jovString()), mLog(log), mTag(tag) {}
    // Logs the tag on destruction, so the order of the log is the order of deletion. The log must
    // outlive every value that points to it.
    ~CountedValue() override { mLog->push_back(mTag); }

private:
    std::vector<int> *mLog;
    int mTag;
};

} // namespace

TEST(ValueOwner, KeepsOrderOwnershipAndDeletesOnlyWhatItOwns)
{
    std::vector<int> deleted;
    auto *notOwned = new CountedValue(&deleted, 2);
    {
        // The inner block ends the owner's life before the log is checked, so its destructor has
        // already run by then.
        jovValueOwner owner;
        EXPECT_TRUE(owner.addValue(new CountedValue(&deleted, 1), true));
        EXPECT_TRUE(owner.addValue(notOwned, false));
        EXPECT_TRUE(owner.addValue(new CountedValue(&deleted, 3), true));
        // A value already held is refused, and the ownership flag of the refused call has no
        // effect: the check below still finds it not owned.
        EXPECT_FALSE(owner.addValue(notOwned, true));
        EXPECT_FALSE(owner.addValue(nullptr, true));
        EXPECT_TRUE(owner.isOwned(owner.getValueByIndex(0)));
        EXPECT_FALSE(owner.isOwned(notOwned));
        EXPECT_EQ(owner.getValueByIndex(1), notOwned);
        // Three values were accepted, so the valid indexes are 0 to 2. One past the end and a
        // negative index both give null instead of reading outside the list.
        EXPECT_EQ(owner.getValueByIndex(3), nullptr);
        EXPECT_EQ(owner.getValueByIndex(-1), nullptr);
    }
    // The owned values go in the order they were added, and tag 2 is missing because it was added
    // as not owned.
    EXPECT_EQ(deleted, (std::vector<int>{1, 3}));
    // Still the test's to delete, since the owner only borrowed it.
    delete notOwned;
    EXPECT_EQ(jovValueOwner::getValueOwner("any"), nullptr);
}

TEST(ValueOwner, RemoveWithDeleteFlagDeletesEvenANotOwnedValue)
{
    std::vector<int> deleted;
    jovValueOwner owner;
    auto *kept = new CountedValue(&deleted, 1);
    auto *dropped = new CountedValue(&deleted, 2);
    owner.addValue(kept, true);
    owner.addValue(dropped, false);
    // With the flag false even an owned value is only taken out of the list, and responsibility
    // for it passes to the caller.
    EXPECT_TRUE(owner.removeValue(kept, false));
    EXPECT_TRUE(owner.removeValue(dropped, true));
    // The pointer refers to a deleted object by now, so it may only be looked up by address and
    // never dereferenced. It is no longer in the list, so the call returns false and nothing is
    // deleted twice.
    EXPECT_FALSE(owner.removeValue(dropped, true));
    EXPECT_EQ(deleted, (std::vector<int>{2}));
    EXPECT_EQ(owner.getValueCount(), 0);
    // It was owned until its removal without deletion, so without this line it would leak.
    delete kept;
}
