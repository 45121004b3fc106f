/*
 * Builds, reads, shifts and compares timestamps that are kept as text. Text from outside is first
 * brought to one shape and then checked by readPreparedText(), while numeric fields go through
 * composeText(), which carries overflow into larger units. Arithmetic takes the text apart again
 * with readFields(), works on the six numbers and, for a shifted timestamp, composes a new text.
 * The day counts all come from daysIn() or follow its rule for leap years.
 */
#include "jovTools/text/jovTimestamp.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>

namespace jovTools {

namespace {

const char *const kNullText = "0000-00-00_00.00.00";
// Without an AM/PM mark Qt writes hh as 00 to 23.
const char *const kFormat = "yyyy-MM-dd_hh.mm.ss";

// Division rounding down, where C++ rounds toward zero: -1 by 60 gives -1, and floorMod then gives
// 59. The carries below need this to borrow correctly.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    qint64 q = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --q;
    return q;
}

qint64 floorMod(qint64 value, qint64 divisor)
{
    return value - floorDiv(value, divisor) * divisor;
}

// Month brought into 1..12, the year adjusted by whole years.
void normaliseMonth(qint64 &month, qint64 &year)
{
    // Month 0 of 2024 becomes month 12 of 2023, and month 13 becomes month 1 of 2025. The year
    // must be adjusted first, while month still holds its old value.
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
}

// Takes months outside 1..12 and normalises its own copies. Every year divisible by 4 counts as a
// leap year; the fixed 1461-day blocks in composeText() depend on that.
int daysIn(qint64 month, qint64 year)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    normaliseMonth(month, year);
    int days = kDays[month - 1];
    if (month == 2 && floorMod(year, 4) == 0)
        ++days;
    return days;
}

jovString twoDigits(qint64 value)
{
    jovString written = jovString::stringFromLong(long(value));
    return value < 10 ? jovString("0") + written : written;
}

jovString composeText(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second)
{
    // Carries use floor division, so negative values borrow.
    minute += floorDiv(second, 60);
    // The minute takes its carry before the second is reduced, as the carry is lost afterwards.
    // Second -1 at 00:00 passes down as minute 59, hour 23 and one day less.
    second = floorMod(second, 60);
    hour += floorDiv(minute, 60);
    minute = floorMod(minute, 60);
    day += floorDiv(hour, 24);
    hour = floorMod(hour, 24);

    // Any 48 consecutive months hold exactly 1461 days, so far-off days are
    // moved in such blocks first; the loops below finish the walk.
    const qint64 kBlockDays = 1461;
    // Day -3000 moves 2 blocks: it becomes -78 and the month goes back by 96.
    if (day < -kBlockDays) {
        const qint64 blocks = (-day) / kBlockDays;
        day += blocks * kBlockDays;
        month -= blocks * 48;
    }
    // Taking 31 off before dividing leaves at least day 31, so this step cannot push the day below
    // 1. Day 3000 moves 2 blocks and becomes 78.
    if (day > kBlockDays + 31) {
        const qint64 blocks = (day - 31) / kBlockDays;
        day -= blocks * kBlockDays;
        month += blocks * 48;
    }
    // Day 0 of March 2023 becomes day 28 of February. The month may leave 1..12 during both loops,
    // since daysIn() accepts that; it is brought back only after them.
    while (day < 1) {
        --month;
        day += daysIn(month, year);
    }
    for (int dim = daysIn(month, year); day > dim; dim = daysIn(month, year)) {
        day -= dim;
        ++month;
    }
    normaliseMonth(month, year);

    return jovString::stringFromLong(long(year)) + "-" + twoDigits(month) + "-" + twoDigits(day) + "_" +
           twoDigits(hour) + "." + twoDigits(minute) + "." + twoDigits(second);
}

// The six fields of a timestamp text; parts that are not numbers read as 0.
void readFields(const jovString &text, qint64 fields[6])
{
    jovString rest = text;
    const char separators[5] = {'-', '-', '_', '.', '.'};
    for (int i = 0; i < 5; ++i) {
        // Cuts one field off the left per round, so the text has to be in the own form with its
        // separators in this order.
        fields[i] = rest.BeforeFirst(separators[i], true).ToLong();
        rest = rest.AfterFirst(separators[i], true);
    }
    fields[5] = rest.ToLong();
}

bool readTwoDigits(const QByteArray &bytes, int at, int &value)
{
    // On failure value is left as it was.
    if (at + 2 > bytes.size())
        return false;
    const char a = bytes.at(at), b = bytes.at(at + 1);
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}

// Reads "yyyy-MM-dd", one separator of any kind, then "hh", "mm" and "ss"
// with one separator each between them, and an optional trailing "Z".
// Returns the own form, or the empty text when the text is no valid date and
// time of day.
jovString readPreparedText(const jovString &prepared)
{
    QByteArray bytes = prepared.toByteArray();
    if (bytes.size() == 20 && bytes.endsWith('Z'))
        bytes.chop(1);
    // The fixed length is what makes the positions 11, 14 and 17 below point at hour, minute and
    // second.
    if (bytes.size() != 19)
        return jovString();
    const QDate date = QDate::fromString(QString::fromLatin1(bytes.left(10)), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return jovString();
    int hour = 0, minute = 0, second = 0;
    if (!readTwoDigits(bytes, 11, hour) || !readTwoDigits(bytes, 14, minute) || !readTwoDigits(bytes, 17, second))
        return jovString();
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return jovString();
    return jovString(QDateTime(date, time).toString(QString::fromLatin1(kFormat)));
}

} // namespace

jovTimestamp::jovTimestamp(int year, int month, int day, int hour, int minute, int second)
    : text(composeText(year, month, day, hour, minute, second))
{
}

jovTimestamp::jovTimestamp(const jovString &dateTimeText)
{
    // Handled before the parsing, which would reject month 0 and day 0 and leave an empty text
    // instead of the null one.
    if (dateTimeText.IsEmpty() || dateTimeText == kNullText) {
        text = jovString(kNullText);
        return;
    }
    jovString prepared = dateTimeText;
    // The ISO form: 2024-03-05T10:20:30.123+00:00 becomes 2024-03-05T10:20:30Z. The fraction is
    // taken to be a dot and three digits. Another offset such as +02:00 stays in, makes the text
    // too long and so ends as the empty text.
    if (prepared.Contains(jovString("T"), true)) {
        prepared.Replace(jovString("+00:00"), jovString("Z"));
        const int dot = prepared.Find('.');
        if (dot >= 0)
            prepared = prepared.Left(dot) + prepared.Sub(dot + 4);
    }
    // Drops milliseconds at the end of a text without a zone, as in 2024-03-05_10.20.30.123. This
    // must come before the colons turn into dots.
    if (prepared.GetChar(prepared.Length() - 4) == '.')
        prepared = prepared.Left(prepared.Length() - 4);
    prepared.Replace(':', '.');
    text = readPreparedText(prepared);
}

jovTimestamp::~jovTimestamp() = default;

jovTimestamp jovTimestamp::nullTimestamp()
{
    return jovTimestamp(jovString(kNullText));
}

jovTimestamp jovTimestamp::currentTimestamp(bool utc)
{
    const QDateTime now = utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
    return jovTimestamp(jovString(now.toString(QString::fromLatin1(kFormat))));
}

int jovTimestamp::daysInMonth(int month, int year)
{
    return daysIn(month, year);
}

bool jovTimestamp::operator<(const jovTimestamp &other) const
{
    // The empty text sorts before all others, and the null timestamp before years from 1000 on.
    return std::strcmp(text.toCString(), other.text.toCString()) < 0;
}

bool jovTimestamp::isNull() const
{
    return text == kNullText;
}

jovTimestamp jovTimestamp::newest(jovTimestamp &a, jovTimestamp &b)
{
    const bool aNull = a.isNull(), bNull = b.isNull();
    if (aNull && bNull)
        return nullTimestamp();
    if (bNull)
        return a;
    if (aNull)
        return b;
    // On a tie a is returned. An empty text does not count as null, so it is compared and loses to
    // a real date.
    return a < b ? b : a;
}

jovTimestamp jovTimestamp::createRelativeTimestamp(int seconds, int minutes, int hours, int days, int months,
                                                   int years) const
{
    qint64 fields[6];
    readFields(text, fields);
    jovTimestamp result(0, 1, 1, 0, 0, 0);
    // Days that do not exist run on into the next month: 2023-01-31 plus one month is February 31,
    // which becomes 2023-03-03.
    result.text = composeText(fields[0] + years, fields[1] + months, fields[2] + days, fields[3] + hours,
                              fields[4] + minutes, fields[5] + seconds);
    return result;
}

int jovTimestamp::toSecs() const
{
    qint64 fields[6];
    readFields(text, fields);
    const qint64 year = fields[0], month = fields[1];
    // Every step wraps in 32 bits, so differences stay exact.
    quint32 days = quint32(365) * quint32(year) + quint32(year / 4) + quint32(fields[2]);
    if (month > 1) {
        const qint64 count = month - 1;
        // Above 0 only when the text holds a month over 12, which can happen because text is a
        // public member.
        const qint64 wholeYears = count / 12;
        if (wholeYears > 0) {
            // 12 months from January of year y hold 365 days, plus one when y
            // is divisible by 4.
            const qint64 leaps = floorDiv(year + wholeYears - 1, 4) - floorDiv(year - 1, 4);
            days += quint32(wholeYears) * 365u + quint32(leaps);
        }
        for (qint64 m = 1; m <= count % 12; ++m)
            days += quint32(daysIn(m, year + wholeYears));
    }
    // Year 2000 alone is about 730500 days or 63 billion seconds, far beyond 32 bits; unsigned
    // arithmetic makes that wrap well defined.
    const quint32 secs = days * 86400u + quint32(fields[3]) * 3600u + quint32(fields[4]) * 60u + quint32(fields[5]);
    return int(secs);
}

} // namespace jovTools
