/*
 * Reads milliseconds from a timer started at construction.
 */
#include "jovTools/events/jovStopwatch.h"

#include <limits>

namespace jovTools {

jovStopwatch::jovStopwatch()
{
    time.start();
}

jovStopwatch::~jovStopwatch() = default;

void jovStopwatch::reset()
{
    time.restart();
}

int jovStopwatch::getElapsedMillis() const
{
    const qint64 elapsed = time.elapsed();
    // Spans beyond 2147483647 ms, about 24.8 days, stay there instead of wrapping negative.
    return elapsed > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(elapsed);
}

} // namespace jovTools
