/*
 * Fixes the behaviour of jovString, a byte string whose copies share their storage until one of
 * them changes. The tests go from construction, comparison and searching through cutting and
 * changing to conversions from and to numbers. Lengths and positions count bytes, and letter case
 * follows single Latin-1 bytes even when the text is UTF-8. Most tests run tables of rows under a
 * trace, while number reading is also compared with QByteArray over generated texts. The tests
 * share no objects, though the unique-string test relies on a counter that lives on between calls.
 */
#include "jovTools/text/jovString.h"
#include "UtilTestPrint.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <limits>
#include <set>

using jovTools::jovString;

namespace {

TEST(jovString, ConstructorsJoinAndDecode)
{
    EXPECT_EQ(jovString(QStringList{"a", "b", "c"}), "a,b,c");
    // A QStringList is joined with a bare comma, but a vector of jovString with a comma and a
    // blank. Callers that split the result again must know which one they have.
    EXPECT_EQ(jovString(std::vector<jovString>{"a", "b", "c"}), "a, b, c");
    EXPECT_EQ(jovString(std::vector<jovString>{}), "");
    EXPECT_EQ(jovString(std::vector<char>{'x', 'y'}), "xy");
    // Three characters give a length of 5, because each accented letter takes two bytes in UTF-8.
    EXPECT_EQ(jovString(QString::fromUtf8("\xC3\xA9t\xC3\xA9")).Length(), 5);
    EXPECT_EQ(jovString(static_cast<const char *>(nullptr)), "");
    // The QString view stops at an inner NUL byte.
    EXPECT_EQ(jovString(QByteArray("ab\0cd", 5)).toQString(), QString("ab"));
    // The explicit size keeps the bytes after the NUL, so the length is 5 although the QString
    // view shows only two characters.
    EXPECT_EQ(jovString(QByteArray("ab\0cd", 5)).Length(), 5);
}

TEST(jovString, EqualityAndOrdering)
{
    EXPECT_TRUE(jovString("abc") == "abc");
    EXPECT_TRUE("abc" == jovString("abc"));
    EXPECT_FALSE(jovString("abc") == "ab");
    // Length counts in equality: three bytes ending in NUL differ from the two-byte text "ab".
    EXPECT_FALSE(jovString(QByteArray("ab\0", 3)) == "ab");
    EXPECT_TRUE(jovString("B") < jovString("a"));
    EXPECT_TRUE(jovString("ab") < jovString("abc"));
    EXPECT_FALSE(jovString("abc") < jovString("ab"));
    // The order must be strict, with no string less than itself, or std::set below could not tell
    // equal keys apart.
    EXPECT_FALSE(jovString("ab") < jovString("ab"));
    // Bytes compare as unsigned: a Latin-1/UTF-8 lead byte sorts after ASCII.
    EXPECT_TRUE(jovString("z") < jovString("\xC3\xA9"));
    std::set<jovString> ordered{"b", "a", "B", "ab"};
    std::vector<jovString> got(ordered.begin(), ordered.end());
    EXPECT_EQ(got, (std::vector<jovString>{"B", "a", "ab", "b"}));
}

TEST(jovString, CopiesShareBytesUntilChanged)
{
    jovString a("shared text");
    jovString b = a;
    // Both sides are plain char pointers, so EXPECT_EQ compares addresses here, not text. Equal
    // addresses prove that the copy did not duplicate the bytes.
    EXPECT_EQ(a.toCString(), b.toCString());
    b.Append('!');
    EXPECT_EQ(a, "shared text");
    EXPECT_EQ(b, "shared text!");
    jovString c = a;
    // Replacing a byte must detach first, just as Append does, or the change would show up in the
    // string it was copied from.
    c.Replace('s', 'S');
    EXPECT_EQ(a, "shared text");
    EXPECT_EQ(c, "Shared text");
    // A lower-casing copy of an already lower-case string keeps sharing.
    EXPECT_EQ(a.ToLower().toCString(), a.toCString());
}

// Reading outside the text gives a back quote instead of failing. A caller cannot tell that from a
// real back quote in the text without checking the length.
TEST(jovString, GetCharOutOfRangeIsBackQuote)
{
    const jovString empty;
    EXPECT_EQ(empty.GetChar(-1), '`');
    EXPECT_EQ(empty.GetChar(0), '`');
    EXPECT_EQ(empty.Last(), '`');
    const jovString abc("abc");
    EXPECT_EQ(abc.GetChar(0), 'a');
    EXPECT_EQ(abc.GetChar(3), '`');
    EXPECT_EQ(abc.Last(), 'c');
    EXPECT_EQ(abc.toCString(), abc.toUtf8String());
    EXPECT_EQ(abc.toCString()[3], '\0');
}

TEST(jovString, Searching)
{
    // first and last are the byte positions expected from Find and FindLast, with -1 for no match.
    // An empty needle matches at 0 from the front and at the length from the back, 5 for "abxab".
    // Matches may overlap when searching from the end: "aa" is last found at 2 in "aaaa". The
    // accented rows show folding byte by byte: T matches t, but the UTF-8 trail bytes 89 and A9
    // are not Latin-1 letters and stay different.
    struct Case { const char *hay; const char *needle; bool cs; int first; int last; };
    const Case cases[] = {
        {"abxab", "ab", true, 0, 3},
        {"abxab", "AB", false, 0, 3},
        {"abxab", "AB", true, -1, -1},
        {"abxab", "", true, 0, 5},
        {"ab", "abc", true, -1, -1},
        {"ab", "abc", false, -1, -1},
        {"aaaa", "aa", true, 0, 2},
        {"\xC3\x89T\xC3\x89", "\xC3\x89t", false, 0, 0},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t", false, -1, -1},
        {"", "", true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.hay) + " / " + c.needle);
        EXPECT_EQ(jovString(c.hay).Find(jovString(c.needle), c.cs), c.first);
        EXPECT_EQ(jovString(c.hay).FindLast(jovString(c.needle), c.cs), c.last);
    }
    EXPECT_EQ(jovString("a.b.c").Find('.'), 1);
    EXPECT_EQ(jovString("a.b.c").FindLast('.'), 3);
    EXPECT_EQ(jovString("abc").Find('x'), -1);
    EXPECT_EQ(jovString("abc").FindLast('x'), -1);
}

TEST(jovString, IsSameAs)
{
    EXPECT_TRUE(jovString("ABC").IsSameAs("abc", false));
    EXPECT_FALSE(jovString("ABC").IsSameAs("abc", true));
    EXPECT_TRUE(jovString("abc").IsSameAs("abc", true));
    EXPECT_FALSE(jovString("abc").IsSameAs("abcd", false));
    // '[' is 5B and '{' is 7B, the same distance of 20 hex that separates the two cases of a
    // letter. Folding by that bit alone would wrongly make them equal.
    EXPECT_FALSE(jovString("ab[").IsSameAs("ab{", false)); // not letters: no folding
    EXPECT_TRUE(jovString("\xC0").IsSameAs("\xE0", false));
    // D7 and F7 are the multiplication and division signs, which sit among the Latin-1 letters at
    // the same distance but are not a pair of cases.
    EXPECT_FALSE(jovString("\xD7").IsSameAs("\xF7", false));

    // Texts of every length around eight bytes, alike but for one byte
    // anywhere: a letter in the other case, a Latin-1 letter in the other
    // case, or another byte; read from separate buffers and from one.
    for (int length : {1, 7, 8, 9, 15, 16, 17, 24, 33}) {
        const std::string base(size_t(length), 'q');
        EXPECT_TRUE(jovString(base.c_str()).IsSameAs(jovString(base.c_str()), true));
        for (int at = 0; at < length; ++at) {
            SCOPED_TRACE(std::to_string(length) + " @" + std::to_string(at));
            // Each row puts two different bytes at the same position, and the flag says whether
            // they count as equal once case is ignored.
            struct Change
            {
                char mine;
                char theirs;
                bool sameIgnoringCase;
            } changes[] = {{'Q', 'q', true}, {'\xC9', '\xE9', true}, {'\xD7', '\xF7', false}, {'r', 'q', false},
                           {'[', '{', false}};
            for (const Change &change : changes) {
                std::string mine = base;
                std::string theirs = base;
                mine[size_t(at)] = change.mine;
                theirs[size_t(at)] = change.theirs;
                const jovString a(mine.c_str());
                const jovString b(theirs.c_str());
                EXPECT_EQ(a.IsSameAs(b, false), change.sameIgnoringCase) << change.mine;
                // The comparison must give the same answer whichever side holds the upper-case
                // byte.
                EXPECT_EQ(b.IsSameAs(a, false), change.sameIgnoringCase) << change.mine;
                // The two bytes differ in each row, so a case-sensitive comparison has to fail for
                // all of them.
                EXPECT_FALSE(a.IsSameAs(b, true));
                EXPECT_TRUE(a.IsSameAs(a, false));
            }
        }
    }
}

TEST(jovString, Substrings)
{
    const jovString s("hello");
    // A length of -1 means up to the end. A negative start is not moved to 0 before the length is
    // applied: start -2 with length 4 covers positions -2 to 1, of which only 0 and 1 exist,
    // giving "he". Start -9 with length 3 ends before the text begins and gives nothing.
    struct Case { int start; int len; const char *want; };
    const Case subs[] = {
        {1, -1, "ello"}, {1, 2, "el"}, {3, 10, "lo"}, {5, 1, ""}, {6, 1, ""},
        {-2, 4, "he"}, {-2, -1, "hello"}, {-9, 3, ""}, {0, 0, ""},
    };
    for (const Case &c : subs) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.len));
        EXPECT_EQ(s.Sub(c.start, c.len), c.want);
    }
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(2), "he");
    EXPECT_EQ(s.Left(99), "hello");
    EXPECT_EQ(s.Right(-1), "");
    EXPECT_EQ(s.Right(2), "lo");
    EXPECT_EQ(s.Right(5), "hello");
    EXPECT_EQ(s.Right(99), "hello");
}

TEST(jovString, AfterAndBefore)
{
    const jovString p("a/b/c");
    EXPECT_EQ(p.AfterFirst('/', true), "b/c");
    EXPECT_EQ(p.AfterLast('/', false), "c");
    EXPECT_EQ(p.BeforeFirst('/', true), "a");
    EXPECT_EQ(p.BeforeLast('/', false), "a/b");
    // With a string as separator the whole separator is skipped: "/b" is found at 1, so the rest
    // starts at 3.
    EXPECT_EQ(p.AfterFirst(jovString("/b"), true), "/c");
    EXPECT_EQ(p.BeforeLast(jovString("/"), true), "a/b");
    EXPECT_EQ(p.AfterLast(jovString("b/"), true), "c");
    EXPECT_EQ(p.BeforeFirst(jovString("b/"), true), "a/");
    // missing separator: the flag chooses empty or whole
    for (bool empty : {true, false}) {
        // The flag matters only when the separator is absent: true gives the empty string, false
        // the whole text.
        const char *want = empty ? "" : "a/b/c";
        EXPECT_EQ(p.AfterFirst('x', empty), want);
        EXPECT_EQ(p.AfterLast('x', empty), want);
        EXPECT_EQ(p.BeforeFirst('x', empty), want);
        EXPECT_EQ(p.BeforeLast('x', empty), want);
        EXPECT_EQ(p.AfterFirst(jovString("xx"), empty), want);
        EXPECT_EQ(p.AfterLast(jovString("xx"), empty), want);
        EXPECT_EQ(p.BeforeFirst(jovString("xx"), empty), want);
        EXPECT_EQ(p.BeforeLast(jovString("xx"), empty), want);
    }
    // matching is always case-sensitive
    EXPECT_EQ(jovString("aXb").AfterFirst(jovString("x"), true), "");
}

TEST(jovString, ChangingInPlace)
{
    jovString s("a");
    // Append returns the string itself, which lets calls be chained.
    s.Append("b").Append('c');
    EXPECT_EQ(s, "abc");

    jovString strip("a-b--c-");
    strip.StripChar('-');
    EXPECT_EQ(strip, "abc");

    jovString trim(" \t\n\v\f\r mid dle \r\n");
    // Only the ends are trimmed, so the blank inside "mid dle" stays.
    EXPECT_EQ(trim.TrimSurroundingWhitespace(), "mid dle");
    jovString blank("   ");
    EXPECT_EQ(blank.TrimSurroundingWhitespace(), "");

    jovString banana("banana");
    EXPECT_TRUE(banana.Replace('a', 'b'));
    EXPECT_EQ(banana, "bbnbnb");
    jovString xyz("xyz");
    EXPECT_FALSE(xyz.Replace('a', 'b'));
    EXPECT_EQ(xyz, "xyz");

    struct Case { const char *text, *from, *to, *want; bool found; };
    // Replacement runs from left to right and does not look again at what it has put in. "aaa"
    // becomes "ba", since the third 'a' has no partner, and "abab" can grow to "abababab" without
    // matching its own output endlessly. An empty search text changes nothing and reports false.
    const Case reps[] = {
        {"aaaa", "aa", "b", "bb", true},
        {"aaa", "aa", "b", "ba", true},
        {"a.b.c", ".", "::", "a::b::c", true},
        {"abc", "x", "y", "abc", false},
        {"abab", "ab", "abab", "abababab", true},
        {"abc", "", "y", "abc", false},
        {"abc", "abc", "", "", true},
    };
    for (const Case &c : reps) {
        SCOPED_TRACE(c.text);
        jovString t(c.text);
        EXPECT_EQ(t.Replace(jovString(c.from), jovString(c.to)), c.found);
        EXPECT_EQ(t, c.want);
    }

    jovString last("ab");
    last.RemoveLast();
    EXPECT_EQ(last, "a");
    last.RemoveLast();
    // The third removal meets an already empty string and leaves it empty.
    last.RemoveLast();
    EXPECT_EQ(last, "");
}

TEST(jovString, ArgFillsPlaceholdersInOrder)
{
    jovString s("%arg + %arg");
    s.arg(jovString("x"));
    EXPECT_EQ(s, "x + %arg");
    s.arg(42);
    EXPECT_EQ(s, "x + 42");
    // No placeholder is left, so the value is dropped and the text stays as it was.
    s.arg(jovString("y"));
    EXPECT_EQ(s, "x + 42");
    jovString chain("%arg%arg");
    // Each call fills one placeholder only. The second call puts in the text "%arg" itself, which
    // stays in the result, though a further call would take it for a placeholder.
    EXPECT_EQ(chain.arg(-1).arg(jovString("%arg")), "-1%arg");
}

TEST(jovString, CaseConversionLatin1Bytes)
{
    EXPECT_EQ(jovString("AbC-z9").ToLower(), "abc-z9");
    EXPECT_EQ(jovString("AbC-z9").ToUpper(), "ABC-Z9");
    // é is C3 A9 in UTF-8: the lead byte C3 lies in C0-DE and is changed.
    EXPECT_EQ(jovString("\xC3\xA9").ToLower(), "\xE3\xA9");
    EXPECT_EQ(jovString("\xE3\xA9").ToUpper(), "\xC3\xA9");
    // multiplication and division signs, and bytes outside the table, stay
    EXPECT_EQ(jovString("\xD7\xF7\xDF\xFF").ToLower(), "\xD7\xF7\xDF\xFF");
    // DE is the last upper-case byte that has a partner, at DE + 20 = FE in hex. DF and FF have no
    // other case within Latin-1, which is why the rows around this one leave them alone.
    EXPECT_EQ(jovString("\xDE\xFE").ToLower(), "\xFE\xFE");
    EXPECT_EQ(jovString("\xDE\xFE").ToUpper(), "\xDE\xDE");
    EXPECT_EQ(jovString("\xD7\xF7\xDF\xFF").ToUpper(), "\xD7\xF7\xDF\xFF");
    jovString original("MiXeD");
    jovString lowered = original.ToLower();
    EXPECT_EQ(original, "MiXeD");
    EXPECT_EQ(lowered, "mixed");
}

// Blanks, tabs and line ends are dropped outside double quotes, while vertical tabs and form feeds
// are kept. A backslash carries the next byte over unchanged, so an escaped quote does not open a
// protected stretch: in the fifth row the blank before b goes, and the later bare quote protects
// the one before c. An unclosed quote protects to the end.
TEST(jovString, RemoveWhiteSpace)
{
    struct Case { const char *in; const char *want; };
    const Case cases[] = {
        {"a b\tc\nd\re", "abcde"},
        {"x = \"a b\" ;", "x=\"a b\";"},
        {"a\\ b", "a\\ b"},
        {"a\\", "a\\`"},
        {"\\\"a b\" c", "\\\"ab\" c"},
        {"a\vb\fc", "a\vb\fc"},
        {"\"unclosed  ", "\"unclosed  "},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        const jovString s(c.in);
        EXPECT_EQ(s.RemoveWhiteSpace(), c.want);
        EXPECT_EQ(s, c.in);
    }
}

// The first letter alone decides, in either case: t and y mean true, f and n mean false, so
// "Tomato" is true. Other first bytes, a blank or a digit among them, give false and clear the
// flag.
TEST(jovString, ToBool)
{
    struct Case { const char *text; bool value; bool ok; };
    const Case cases[] = {
        {"True", true, true}, {"t", true, true}, {"yes", true, true}, {"Y", true, true},
        {"Tomato", true, true}, {"false", false, true}, {"No", false, true},
        {"n", false, true}, {"F", false, true}, {"1", false, false}, {"0", false, false},
        {" true", false, false}, {"?", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from the opposite of the expected flag makes the test fail if ToBool does not
        // write it.
        bool ok = !c.ok;
        EXPECT_EQ(jovString(c.text).ToBool(&ok), c.value);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(jovString(c.text).ToBool(nullptr), c.value);
    }
    // Both starting values are needed: with one alone, setting the flag to that value would look
    // the same as leaving it untouched.
    for (bool start : {true, false}) {
        bool ok = start;
        EXPECT_FALSE(jovString().ToBool(&ok));
        EXPECT_EQ(ok, start); // the empty string leaves the flag alone
    }
}

TEST(jovString, ToDoubleAndToLong)
{
    // The long is the double cut towards zero, so 7.99 gives 7 and -7.99 gives -7, and exponent
    // forms work for it too: "1e3" is 1000. Text that is refused gives 0 with the flag cleared,
    // including "1e999", which is too large for a double.
    struct Case { const char *text; double d; long l; bool ok; };
    const Case cases[] = {
        {"12.9", 12.9, 12, true},
        {"-3.7", -3.7, -3, true},
        {"7.99", 7.99, 7, true},
        {"-7.99", -7.99, -7, true},
        {"1e3", 1000.0, 1000, true},
        {"  42  ", 42.0, 42, true},
        {".5", 0.5, 0, true},
        {"+2", 2.0, 2, true},
        {"word", 0.0, 0, false},
        {"12abc", 0.0, 0, false},
        {"1,5", 0.0, 0, false},
        {"", 0.0, 0, false},
        {"   ", 0.0, 0, true}, // blanks around nothing read as 0, as the byte array reads them
        {"1e999", 0.0, 0, false},
        {"0x10", 0.0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(jovString(c.text).ToDouble(&ok), c.d);
        EXPECT_EQ(ok, c.ok);
        ok = !c.ok;
        EXPECT_EQ(jovString(c.text).ToLong(&ok), c.l);
        EXPECT_EQ(ok, c.ok);
        // IsNumber agrees with the flag in each row, so a text of blanks counts as a number while
        // the empty string does not.
        EXPECT_EQ(jovString(c.text).IsNumber(), c.ok);
        EXPECT_EQ(jovString(c.text).ToDouble(nullptr), jovString(c.text).ToDouble());
    }
    // Values beyond the range of long stay at its ends instead of wrapping.
    EXPECT_EQ(jovString("1e30").ToLong(), std::numeric_limits<long>::max());
    // C++ leaves the cast of a double beyond the range of long undefined, so the limit has to be
    // applied before converting.
    EXPECT_EQ(jovString("-1e30").ToLong(), std::numeric_limits<long>::min());
}

// Numbers written plainly take a short way to their value: it must give the
// very bits (and the sign of zero) the byte array's own reading gives, for
// those texts and for the ones just past what the short way takes.
TEST(jovString, PlainNumbersReadToTheSameBitsAsTheGeneralReading)
{
    std::vector<std::string> texts = {
        "0", "-0", "0.0", "-0.0", "5", "40", "32767", "-1", "0.5", "0.1", "0.3", "-2.75", "1.0000000000001",
        "123456789012345", "-123456789012345", "1234567890123456", "12345678901234567890", "0.123456789012345",
        "0.1234567890123456", "0.0000000000000000000001", "0.00000000000000000000001", "9007199254740993",
        "99999999999999.9", "007", "00", "-00.5", "0.", "1.", ".5", "-", "-.5", "--1", "+5", " 5", "5 ", "1e+37",
        "1E5", "1,5", "1.2.3", "", "1e-5", "0x1F", "inf", "nan", "4.35", "2.675", "1.005", "0.07", "8.2",
    };
    // The fixed seed makes each run produce the same texts, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 4000; ++i) {
        const int digits = 1 + int(random() % 16);
        // The point may fall on 0 or on the digit count. The loop then writes no dot, which mixes
        // whole numbers in with the fractions.
        const int point = int(random() % size_t(digits + 1));
        std::string text = (random() % 3 == 0) ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += '.';
            // A leading zero is allowed only for a single digit or directly before the dot. With 3
            // digits and point 1 the text may be "0.47", but with point 2 it starts with 1 to 9.
            text += char('0' + (d == 0 && digits > 1 && point != 1 ? 1 + random() % 9 : random() % 10));
        }
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        bool wantOk = false;
        // QByteArray's own reading is the reference for both the value and the flag.
        const double want = QByteArray(text.c_str()).toDouble(&wantOk);
        bool ok = !wantOk;
        const double got = jovString(text.c_str()).ToDouble(&ok);
        EXPECT_EQ(ok, wantOk);
        if (wantOk) {
            // Comparing bytes is stricter than ==, which takes 0 and -0 as equal and would fail
            // for a NaN even against itself.
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " " << want;
        } else {
            EXPECT_EQ(got, 0.0);
        }
    }
}

TEST(jovString, StringFromFloatSixSignificantDigits)
{
    // Exponent form starts at a million and below 0.0001: 999999 is written out, 1e6 becomes
    // "1e+06", and 0.00001 becomes "1e-05". Trailing zeros are dropped and negative zero keeps its
    // sign.
    struct Case { float v; const char *want; };
    const Case cases[] = {
        {0.1f, "0.1"}, {1.5f, "1.5"}, {100.0f, "100"}, {1e6f, "1e+06"},
        {123456789.0f, "1.23457e+08"}, {0.00001f, "1e-05"}, {1234567.0f, "1.23457e+06"},
        {-0.0f, "-0"}, {0.0f, "0"}, {999999.0f, "999999"}, {0.0001f, "0.0001"},
        {-2.5f, "-2.5"}, {1.0f / 3.0f, "0.333333"}, {1e-20f, "1e-20"}, {3e38f, "3e+38"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(jovString::stringFromFloat(c.v), c.want);
        EXPECT_EQ(jovTools::sff(c.v), c.want);
    }
}

TEST(jovString, OtherMakers)
{
    EXPECT_EQ(jovString::stringFromInt(-42), "-42");
    EXPECT_EQ(jovTools::sfi(0), "0");
    EXPECT_EQ(jovString::stringFromLong(-9000000000L), "-9000000000");
    // This row and the one before it expect a long of 64 bits.
    EXPECT_EQ(jovTools::sfl(std::numeric_limits<long>::min()), "-9223372036854775808");
    EXPECT_EQ(jovTools::sfb(true), "true");
    EXPECT_EQ(jovString::stringFromBool(false), "false");
    EXPECT_EQ(jovString::stringFromChar('q'), "q");
    // A NUL byte makes a string of length 1, not an empty one.
    EXPECT_EQ(jovString::stringFromChar('\0').Length(), 1);
    EXPECT_EQ(jovString::fromStringVect({"a", "b", "c"}, ';'), "a;b;c");
    EXPECT_EQ(jovString::fromStringVect({}, ';'), "");
    // Separators stand only between words, so two empty words leave a single ';'.
    EXPECT_EQ(jovString::fromStringVect({"", ""}, ';'), ";");
    EXPECT_EQ(jovTools::ss("lit") + "eral", "literal");
}

TEST(jovString, UniqueStringsDifferAndCarryTheTime)
{
    const jovString a = jovString::getUniqueString();
    const jovString b = jovString::getUniqueString();
    EXPECT_NE(a, b);
    // Seventeen digits of time and at least one of the counter make 18. The test stops here if
    // there are fewer, because the lines below cut the string at fixed places.
    ASSERT_GE(a.Length(), 18);
    for (int i = 0; i < a.Length(); ++i)
        EXPECT_TRUE(a.GetChar(i) >= '0' && a.GetChar(i) <= '9');
    // yyyyMMddhhmmsszzz, then the counter, which grows by one per call
    const jovString yearNow = jovString(QDateTime::currentDateTimeUtc().toString("yyyy"));
    EXPECT_EQ(a.Left(4), yearNow);
    // Position 17 is where the counter starts. The difference is 1 only because a and b come from
    // two calls in a row, so another call between them would break this.
    EXPECT_EQ(b.Sub(17, -1).ToLong(), a.Sub(17, -1).ToLong() + 1);
}

} // namespace
