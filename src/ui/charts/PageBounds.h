#pragma once
// What a page's writes may put into a chart or a table. The chart library
// keeps a legend entry, a label and a drawn item for every slice, bar set,
// category and tick, and lays its texts out again whenever one changes, in
// time and memory that grow faster than what it is given; a page's text, or
// one number of it, would freeze the window so. A page's write (in a page's
// scope, by an action that took in a page's text, a holder a page wrote, or
// into a view that came from outside) that would pass a bound is refused,
// the rest of its configuration applies, and the refusal is told on standard
// error and in the action log only (a page could fill the screen with
// alerts). The lab's own writes are not bounded.

#include "jovTools/text/jovString.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"

#include <QLocale>

namespace vornik {
namespace pagebounds {

// The points, bars, boxes or slices a page's writes give one chart series
// (beyond what the lab's own data put there).
constexpr int kSeriesItems = 20000;
// The slices or bar sets (each with its legend entry) a page's writes give
// one series, and the categories or ticks they give one axis.
constexpr int kLabelled = 2000;
// The characters of one title, name, label, category or label format a
// page's write gives a chart.
constexpr int kTextChars = 200;
// The cells (rows times columns) a page's configuration gives a table.
constexpr long long kTableCells = 1000000;

// A count as the messages write it ("20,000").
inline jovTools::jovString figure(long long count)
{
    return jovTools::jovString(QLocale(QLocale::English).toString(count));
}

// Tells one refused write: `view` names the view and the part written
// ("chart C, series S"), `why` the rule the write would break.
inline void tellRefusal(const jovTools::jovString &view, const jovTools::jovString &why)
{
    const jovTools::jovString line = jovTools::jovString("Refused (page): ") + view + ": " + why;
    // Shown as it is: the names may hold a page's words.
    jovTools::pageaccess::reportRefusal(jovTools::jovDataHolder::inertText(line));
}

// Tells one write refused for a bound: `bound` what is bounded with its
// figure, `gave` what the write would have given, in `units`.
inline void tellRefused(const jovTools::jovString &view, const jovTools::jovString &bound, long long gave,
                        const char *units)
{
    tellRefusal(view, bound + "; the write would give " + figure(gave) + " " + units);
}

} // namespace pagebounds
} // namespace vornik
