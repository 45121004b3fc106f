#pragma once
// The main of a benchmark of widgets or painting: the GUI application on the
// offscreen platform (unless another is chosen), no window shown, then the
// benchmarks with their ratios of the fastest repetitions.

#include "RatioReporter.h"

#include <QApplication>

#include <functional>

namespace benchratio {

// What a benchmark does while the application object is there, around the
// timing: prepare builds (and warms) what it measures, outside the timing;
// release deletes the widgets it keeps in statics, and what they draw with,
// before the application goes (statics would outlive it).
struct AppScope
{
    std::function<void()> prepare;
    std::function<void()> release;
};

inline int runOffscreenWithFastestRatios(int argc, char **argv, std::initializer_list<Ratio> ratios,
                                         Clock clock = Clock::Cpu, const AppScope &scope = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (scope.prepare)
        scope.prepare();
    const int result = runWithFastestRatios(argc, argv, ratios, clock);
    if (scope.release)
        scope.release();
    return result;
}

} // namespace benchratio
