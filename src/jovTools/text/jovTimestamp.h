#pragma once
// A calendar date and time held as text in the form "yyyy-MM-dd_hh.mm.ss".
// "0000-00-00_00.00.00" is the null timestamp (no date); the empty text is
// what an unreadable date becomes. Timestamps compare as text, which is time
// order for years 1000 to 9999.

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovTimestamp
{
public:
    // Out-of-range values are carried into the next larger unit (negative
    // values borrow).
    jovTimestamp(int year, int month, int day, int hour, int minute, int second);
    // Reads the own form or an ISO 8601 date and time; see the .cpp.
    explicit jovTimestamp(const jovString &dateTimeText);
    virtual ~jovTimestamp();

    static jovTimestamp nullTimestamp();
    static jovTimestamp currentTimestamp(bool utc);
    static int daysInMonth(int month, int year);

    bool operator<(const jovTimestamp &other) const;
    bool operator==(const jovTimestamp &other) const { return text == other.text; }
    bool operator!=(const jovTimestamp &other) const { return text != other.text; }

    bool isNull() const;

    // The later of two timestamps, ignoring a null one; null when both are.
    static jovTimestamp newest(jovTimestamp &a, jovTimestamp &b);

    // Offsets in seconds, minutes, hours, days, months and years (smallest
    // unit first), added to this timestamp's fields and normalised.
    jovTimestamp createRelativeTimestamp(int seconds, int minutes, int hours, int days, int months,
                                         int years) const;

    // A seconds count meant for differences between timestamps only: it wraps
    // in 32 bits, and across a year end its day count follows year / 4.
    int toSecs() const;

    jovString text;
};

} // namespace jovTools
