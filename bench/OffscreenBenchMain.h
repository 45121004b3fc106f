#pragma once
// The main of a benchmark of widgets or painting: the GUI application on the
// offscreen platform (unless another is chosen), no window shown, then the
// benchmarks with their ratios of the fastest repetitions.

#include "RatioReporter.h"

#include <QApplication>

namespace benchratio {

inline int runOffscreenWithFastestRatios(int argc, char **argv, std::initializer_list<Ratio> ratios,
                                         Clock clock = Clock::Cpu)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runWithFastestRatios(argc, argv, ratios, clock);
}

} // namespace benchratio
