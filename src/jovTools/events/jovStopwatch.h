#pragma once
// Measures elapsed milliseconds since construction or the last reset, on a
// monotonic clock (changes of the system clock and midnight do not affect it).

#include <QElapsedTimer>

namespace jovTools {

class jovStopwatch
{
public:
    jovStopwatch();
    virtual ~jovStopwatch();

    void reset();
    int getElapsedMillis() const;

private:
    QElapsedTimer time;
};

} // namespace jovTools
