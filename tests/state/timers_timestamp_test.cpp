// Timestamps: normalisation, reading texts, arithmetic and ordering.
#include "jovTools/text/jovTimestamp.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <string>

using jovTools::jovString;
using jovTools::jovTimestamp;

namespace {

std::string str(const jovTimestamp &t)
{
    // Reads the text field itself, so the tests compare what the timestamp stores. The result is
    // an owned string and outlives a temporary passed in.
    return t.text.toCString();
}

TEST(TimestampTest, NumericConstructorNormalisesEveryField)
{
    struct Case
    {
        // Fields stand in constructor order, largest unit first, and may be zero, negative or too
        // large.
        int y, mo, d, h, mi, s;
        const char *expected;
    };
    // Carries run from the seconds upwards. In the second row second 60 becomes 0 and adds a
    // minute, minute 60 adds an hour, hour 24 adds a day, and day 30 of a 29-day February ends as
    // 1 March.
    const std::vector<Case> cases = {
        {2017, 3, 4, 5, 6, 7, "2017-03-04_05.06.07"},
        {2016, 2, 29, 23, 59, 60, "2016-03-01_00.00.00"},  // leap day carries into March
        {2017, 1, 0, 0, 0, 0, "2016-12-31_00.00.00"},      // day 0 borrows from the year before
        {2017, 13, 1, 0, 0, -1, "2017-12-31_23.59.59"},    // month 13 and a negative second
        {2017, 3, 4, 5, 75, 7, "2017-03-04_06.15.07"},
        {999, 1, 1, 1, 2, 3, "999-01-01_01.02.03"},        // the year has no leading zeros
        {2017, 2, 29, 0, 0, 0, "2017-03-01_00.00.00"},     // no 29 February in 2017
        {2016, 3, 0, 0, 0, 0, "2016-02-29_00.00.00"},
        {2017, 0, 15, 0, 0, 0, "2016-12-15_00.00.00"},
        {2017, 1, 1, 0, 0, -3601, "2016-12-31_22.59.59"},
        {2017, 1, 1, -25, 0, 0, "2016-12-30_23.00.00"},
        {2017, 1, 1, 0, -1, 0, "2016-12-31_23.59.00"},
        {2017, 1, 32, 0, 0, 0, "2017-02-01_00.00.00"},
        {2017, 1, 366, 0, 0, 0, "2018-01-01_00.00.00"},    // 2017 has 365 days
        {2016, 1, 366, 0, 0, 0, "2016-12-31_00.00.00"},
        {2017, 1, 1, 0, 0, 86400 * 10, "2017-01-11_00.00.00"},
        {2017, 1, 1 + 3652, 0, 0, 0, "2027-01-01_00.00.00"}, // ten years, two 29 Februaries
        {2017, 1, 1 - 3653, 0, 0, 0, "2007-01-01_00.00.00"}, // ten years, three 29 Februaries
        {2000, 2, 29, 0, 0, 0, "2000-02-29_00.00.00"},
        {1900, 2, 29, 0, 0, 0, "1900-02-29_00.00.00"},     // every fourth year is a leap year
        {2017, -11, 1, 0, 0, 0, "2016-01-01_00.00.00"},
    };
    for (const Case &c : cases) {
        // All rows share one check, so the trace is what tells which row failed.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(str(jovTimestamp(c.y, c.mo, c.d, c.h, c.mi, c.s)), c.expected);
    }
}

TEST(TimestampTest, DaysInMonthResolvesMonthsOutsideTheYear)
{
    struct Case
    {
        int month, year, days;
    };
    // Months count on from the given year in both directions: 14 in 2015 is 12 + 2, so February
    // 2016, while 0 in 2017 is December 2016 and -10 lies ten months before that. The leap rule
    // then applies to the resolved year, not the one passed in.
    const std::vector<Case> cases = {
        {1, 2017, 31}, {2, 2017, 28}, {2, 2016, 29}, {4, 2017, 30}, {12, 2017, 31},
        {2, 1900, 29},  // no century rule
        {0, 2017, 31},  // December 2016
        {14, 2015, 29}, // February 2016
        {-10, 2017, 29}, // February 2016
        {26, 2014, 29}, // February 2016
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        EXPECT_EQ(jovTimestamp::daysInMonth(c.month, c.year), c.days);
    }
}

TEST(TimestampTest, ReadingTextGivesTheOwnFormOrASpecialText)
{
    struct Case
    {
        const char *input;
        const char *expected;
    };
    // There are two special results: an empty input gives the null text, and an unreadable one
    // gives an empty text. Field widths are strict, so "999-01-01_01.02.03" is refused here
    // although the numeric constructor writes exactly that text for the year 999.
    const std::vector<Case> cases = {
        {"2017-03-04_10.20.30", "2017-03-04_10.20.30"},
        {"2017-03-04T10:20:30Z", "2017-03-04_10.20.30"},
        {"2017-03-04T10:20:30+00:00", "2017-03-04_10.20.30"},
        {"2017-03-04T10:20:30.123Z", "2017-03-04_10.20.30"},
        {"2017-03-04T10:20:30", "2017-03-04_10.20.30"},
        {"2017-03-04T10:20:30.123", "2017-03-04_10.20.30"},
        {"2017-03-04 10:20:30", "2017-03-04_10.20.30"},
        {"2017-03-04 10:20:30.123", "2017-03-04_10.20.30"}, // fraction dropped without a T too
        {"", "0000-00-00_00.00.00"},
        {"0000-00-00_00.00.00", "0000-00-00_00.00.00"},
        {"yesterday", ""},
        {"2017-02-30_10.20.30", ""},  // no such day
        {"2017-03-04_25.20.30", ""},  // no such hour
        {"2017-03-04_10.20", ""},
        {"2017-03-04_10.20.30 and more", ""},
        {"2017-03-04T10:20:30+02:00", ""}, // only UTC offsets written as Z are read
        {"17-03-04_10.20.30", ""},
        {"999-01-01_01.02.03", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(str(jovTimestamp(jovString(c.input))), c.expected);
    }
}

TEST(TimestampTest, NullAndCurrentTimestamps)
{
    EXPECT_EQ(str(jovTimestamp::nullTimestamp()), "0000-00-00_00.00.00");
    EXPECT_TRUE(jovTimestamp::nullTimestamp().isNull());
    // A text that could not be read is not null, so isNull() alone does not detect a failed read.
    EXPECT_FALSE(jovTimestamp(jovString("yesterday")).isNull());

    // The anchors and fixed digit counts reject a missing leading zero or trailing characters; the
    // time itself cannot be checked against a constant.
    const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}$"));
    for (bool utc : {true, false}) {
        const jovTimestamp now = jovTimestamp::currentTimestamp(utc);
        EXPECT_TRUE(form.match(now.text.toQString()).hasMatch()) << str(now);
        EXPECT_EQ(jovTimestamp(now.text), now); // reads back unchanged
    }
}

TEST(TimestampTest, RelativeTimestampsAddOffsetsSmallestUnitFirst)
{
    struct Case
    {
        const char *base;
        // The offsets start with seconds and end with years, the reverse of the constructor's
        // order.
        int s, mi, h, d, mo, y;
        const char *expected;
    };
    // A month is added to the month number and the day is then normalised: 31 January 2017 plus
    // one month is day 31 of a 28-day February, and 31 - 28 gives 3 March.
    const std::vector<Case> cases = {
        {"2017-03-04_10.20.45", 30, 0, 0, 0, 0, 0, "2017-03-04_10.21.15"},
        {"2017-02-28_12.00.00", 0, 0, 0, 1, 0, 0, "2017-03-01_12.00.00"},
        {"2016-02-28_12.00.00", 0, 0, 0, 1, 0, 0, "2016-02-29_12.00.00"},
        {"2017-01-31_00.00.00", 0, 0, 0, 0, 1, 0, "2017-03-03_00.00.00"}, // 31 February overflows
        {"2017-03-04_00.00.00", 0, 0, 0, 0, 0, -1, "2016-03-04_00.00.00"},
        {"2017-03-04_00.00.00", 0, 0, -1, 0, 0, 0, "2017-03-03_23.00.00"},
        {"2017-03-04_00.00.00", 0, -90, 0, 0, 0, 0, "2017-03-03_22.30.00"},
        {"2017-12-31_23.59.59", 1, 0, 0, 0, 0, 0, "2018-01-01_00.00.00"},
        {"2017-03-04_10.20.30", 0, 0, 0, 0, 0, 0, "2017-03-04_10.20.30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const jovTimestamp base{jovString(c.base)};
        EXPECT_EQ(str(base.createRelativeTimestamp(c.s, c.mi, c.h, c.d, c.mo, c.y)), c.expected);
    }
}

TEST(TimestampTest, NewestIgnoresNullTimestamps)
{
    jovTimestamp null = jovTimestamp::nullTimestamp();
    // A second null object, so the check with two nulls compares two separate timestamps by value.
    jovTimestamp null2 = jovTimestamp::nullTimestamp();
    jovTimestamp early{jovString("2017-01-01_00.00.00")};
    jovTimestamp late{jovString("2017-06-01_00.00.00")};
    jovTimestamp empty{jovString("nonsense")};

    EXPECT_EQ(jovTimestamp::newest(null, early), early);
    EXPECT_EQ(jovTimestamp::newest(early, null), early);
    EXPECT_EQ(jovTimestamp::newest(null, null2), null);
    EXPECT_EQ(jovTimestamp::newest(early, late), late);
    EXPECT_EQ(jovTimestamp::newest(late, early), late);
    // the empty text is not null and is earlier than any date
    EXPECT_EQ(jovTimestamp::newest(empty, early), early);
    // By text alone the empty one would sort before the zeros, but a null loses to anything that
    // is not null.
    EXPECT_EQ(jovTimestamp::newest(empty, null), empty);
}

TEST(TimestampTest, ComparisonFollowsTheText)
{
    // The fields have fixed widths and run from year to second, so for four-digit years the order
    // of the texts is the order of the times.
    const jovTimestamp a{jovString("2017-01-01_00.00.00")};
    const jovTimestamp b{jovString("2017-01-01_00.00.01")};
    const jovTimestamp c{jovString("2016-12-31_23.59.59")};
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(c < a);
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(jovTimestamp(jovString("x")) < c); // empty text sorts first
    // Equality does not depend on how a timestamp was made, since the numeric constructor produces
    // the same text.
    EXPECT_TRUE(a == jovTimestamp(2017, 1, 1, 0, 0, 0));
    EXPECT_TRUE(a != b);
}

TEST(TimestampTest, SecondsDifferences)
{
    struct Case
    {
        const char *later, *earlier;
        int difference;
    };
    // The third row is one day plus 1 h 1 min 1 s: 86400 + 3600 + 60 + 1. The fourth spans 29
    // February 2016 and so counts two days.
    const std::vector<Case> cases = {
        {"2017-03-01_00.00.00", "2017-02-28_23.59.59", 1},
        {"2017-01-01_00.00.10", "2017-01-01_00.00.00", 10},
        {"2017-01-02_01.01.01", "2017-01-01_00.00.00", 86400 + 3661},
        {"2016-03-01_00.00.00", "2016-02-28_00.00.00", 2 * 86400},
        {"2017-12-31_00.00.00", "2017-01-01_00.00.00", 364 * 86400},
        // across a year end the day count follows year / 4
        {"2017-01-01_00.00.00", "2016-12-31_00.00.00", 0},
        {"2016-01-01_00.00.00", "2015-12-31_00.00.00", 2 * 86400},
        {"2018-01-01_00.00.00", "2017-12-31_00.00.00", 86400},
        // decades apart the 32-bit difference is still exact
        {"2040-01-01_00.00.00", "2000-01-01_00.00.00", 14610 * 86400 + 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.later) + " - " + c.earlier);
        const jovTimestamp later{jovString(c.later)}, earlier{jovString(c.earlier)};
        // Unsigned subtraction wraps modulo 2^32 with a defined result, where signed overflow
        // would be undefined. The largest row, 14610 * 86400 = 1262304000, is below 2^31 and so
        // fits the int it is compared as.
        const quint32 diff = quint32(later.toSecs()) - quint32(earlier.toSecs());
        EXPECT_EQ(int(diff), c.difference);
    }
}

TEST(TimestampTest, SecondsOfMalformedFieldsReadAsZero)
{
    jovTimestamp t = jovTimestamp::nullTimestamp();
    EXPECT_EQ(t.toSecs(), 0);
    // Assigning the text directly bypasses the reading constructor, which would have turned this
    // into an empty text.
    t.text = "2017-xx-01_00.00.05";
    jovTimestamp reference = jovTimestamp::nullTimestamp();
    // Has month 00 where the other text has "xx". Equal results show that only the bad field
    // becomes zero while year, day and seconds still count.
    reference.text = "2017-00-01_00.00.05";
    EXPECT_EQ(t.toSecs(), reference.toSecs());
    t.text = "garbage";
    EXPECT_EQ(t.toSecs(), 0);
    // a huge month in a hand-written text does not hang the count
    t.text = "2017-999999999-01_00.00.00";
    (void)t.toSecs();
}

} // namespace
