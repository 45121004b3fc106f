/*
 * Pins down how jovStringParser cuts text into words and hands them back as text, numbers, truth
 * values or the value belonging to a key. Each test builds its own parser, or calls the static
 * lookup, so no state passes between tests. The splitting, reading and key tests walk tables of
 * rows, and a trace names the row that failed. The splitting rows also tie the word count to the
 * word list, and the last test covers only the exception type.
 */
#include "jovTools/text/jovStringParseException.h"
#include "jovTools/text/jovStringParser.h"
#include "UtilTestPrint.h"

#include <gtest/gtest.h>

#include <limits>

using jovTools::jovString;
using jovTools::jovStringParser;

namespace {

using Words = std::vector<jovString>;

// A quote mark only switches protection on or off and is itself dropped: "x'y'z,w" gives "xyz" and
// "w". Matching runs from the left, so "a:::b" cut at "::" leaves ":b" as the second word.
TEST(jovStringParser, Splitting)
{
    struct Case { const char *text; const char *sep; const char *quote; Words want; };
    const Case cases[] = {
        {"", ",", "", {""}},
        {"a", ",", "", {"a"}},
        {"a,b,c", ",", "", {"a", "b", "c"}},
        {"a,b,", ",", "", {"a", "b", ""}},
        {",a", ",", "", {"", "a"}},
        {"a,,b", ",", "", {"a", "", "b"}},
        {",", ",", "", {"", ""}},
        {"a,'b,c',d", ",", "'", {"a", "b,c", "d"}},
        {"a,'',d", ",", "'", {"a", "", "d"}},
        {"x'y'z,w", ",", "'", {"xyz", "w"}},
        {"a,'b,c", ",", "'", {"a", "b,c"}},   // unclosed quote protects to the end
        {"a,b", ",", ",", {"a", "b"}},         // quote equal to separator is ignored
        {"x::y::z", "::", "", {"x", "y", "z"}},
        {"a:b::c", "::", "", {"a:b", "c"}},
        {"a:::b", "::", "", {"a", ":b"}},
        {"A,a", "a", "", {"A,", ""}},          // case-sensitive
        {"key=\"1 2\" k2=3", " ", "\"", {"key=1 2", "k2=3"}},
        {"a<<x>>b<<", "<<", ">>", {"a", "xb<<"}}, // the quote toggles
        {"abc", "", "", {"abc"}},              // empty separator: one word
        {"a'b'c", "", "'", {"abc"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.sep + " | " + c.quote);
        jovStringParser parser(c.text, jovString(c.sep), jovString(c.quote));
        EXPECT_EQ(parser.toStringVector(), c.want);
        // Empty text still counts as one empty word, so the count for the first row is 1, not 0.
        EXPECT_EQ(parser.getWordCount(), static_cast<int>(c.want.size()));
    }
}

TEST(jovStringParser, ByteSeparatorAndReparse)
{
    jovStringParser parser("a*b", '*', jovString());
    EXPECT_EQ(parser.toStringVector(), (Words{"a", "b"}));
    // Parsing again replaces the earlier words instead of adding to them.
    parser.parse("1;2;3", ';');
    EXPECT_EQ(parser.toStringVector(), (Words{"1", "2", "3"}));
    parser.parse("p q", jovString(" "), jovString());
    EXPECT_EQ(parser.toStringVector(), (Words{"p", "q"}));
    jovStringParser quoted("a,'b,c'", ',', "'");
    EXPECT_EQ(quoted.getWord(1), "b,c");
}

TEST(jovStringParser, ReadingWords)
{
    // The text holds eleven words, numbered 0 to 10, with word 7 empty. Index 11 in the table
    // below is therefore the first one past the end.
    jovStringParser parser(" 12.9 ,-3.7,1e3,word, True ,yes,tomato,,0.1, 1 ,T", ',');
    EXPECT_EQ(parser.getWord(0), " 12.9 ");
    EXPECT_EQ(parser.getWord(-1), "");
    EXPECT_EQ(parser.getWord(parser.getWordCount()), "");

    // getBoolean is narrower than jovString::ToBool: "yes" reads as false here, while " True " is
    // true despite its blanks.
    struct Case { int index; long l; float d; bool b; };
    const Case cases[] = {
        {0, 12, 12.9f, false}, {1, -3, -3.7f, false}, {2, 1000, 1000.0f, false},
        {3, 0, 0.0f, false}, {4, 0, 0.0f, true}, {5, 0, 0.0f, false},
        {6, 0, 0.0f, true}, {7, 0, 0.0f, false}, {8, 0, 0.1f, false},
        {9, 1, 1.0f, false}, {10, 0, 0.0f, true}, {11, 0, 0.0f, false},
        {-1, 0, 0.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(parser.getLong(c.index), c.l);
        EXPECT_EQ(parser.getDouble(c.index), c.d); // the float itself, not a double
        EXPECT_EQ(parser.getBoolean(c.index), c.b);
    }
    EXPECT_EQ(parser.getDouble(8), 0.1f);
    // Widening 0.1f to double gives a value other than 0.1, which shows that the getter returns a
    // float.
    EXPECT_NE(static_cast<double>(parser.getDouble(8)), 0.1);

    EXPECT_TRUE(parser.hasWord("word"));
    // The empty word between the two commas after "tomato" is what matches here.
    EXPECT_TRUE(parser.hasWord(""));
    EXPECT_FALSE(parser.hasWord("Word"));
    EXPECT_FALSE(parser.hasWord("True"));   // the word holds blanks
    EXPECT_FALSE(parser.hasWord("wor"));
}

TEST(jovStringParser, ValueForKey)
{
    // The first piece whose key matches wins, and the piece is cut at its first '=', so "c=x=y"
    // gives "x=y". A piece without '=' serves as both key and value, as "flag" shows. Blanks
    // belong to the key.
    struct Case { const char *text; const char *key; char sep; const char *want; };
    const Case cases[] = {
        {"a=1*b=2*c=x=y", "c", '*', "x=y"},
        {"a=1*b=2*c=x=y", "a", '*', "1"},
        {"a=1*b=2*c=x=y", "d", '*', ""},
        {"a=1*flag*b=2", "flag", '*', "flag"},
        {"a=1,a=2", "a", ',', "1"},
        {"A=1,a=2", "a", ',', "2"},
        {"a=,b=2", "a", ',', ""},
        {"=v,b=2", "", ',', "v"},
        {"", "", ',', ""},
        {" a=1", "a", ',', ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.key);
        EXPECT_EQ(jovStringParser::getValueForKey(c.text, c.key, c.sep), c.want);
    }
}

TEST(jovStringParser, ParseExceptionCarriesMessage)
{
    try {
        throw jovTools::jovStringParseException("Unable to convert string to long:abc");
    } catch (const jovTools::jovStringParseException &e) {
        EXPECT_EQ(e.getMessage(), "Unable to convert string to long:abc");
    }
}

} // namespace
