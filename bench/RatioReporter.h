#pragma once
// Shared by the benchmark programs: prints the usual console table, then each
// named ratio (our time / reference time, CPU time per iteration) measured in
// the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

struct Ratio
{
    const char *label;
    const char *ours;
    const char *reference;
};

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(std::initializer_list<Ratio> ratios) : mRatios(ratios) { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                mTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Ratio &ratio : mRatios) {
            const auto a = mTimes.find(ratio.ours);
            const auto b = mTimes.find(ratio.reference);
            if (a != mTimes.end() && b != mTimes.end() && b->second > 0)
                std::printf("ratio %s: %.2f\n", ratio.label, a->second / b->second);
        }
    }

private:
    std::vector<Ratio> mRatios;
    std::map<std::string, double> mTimes;
};

// The whole main of a benchmark program that reports these ratios.
inline int runWithRatios(int argc, char **argv, std::initializer_list<Ratio> ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Which time a ratio compares: CPU time of this thread, or wall time (for
// work that other threads do, such as model steps).
enum class Clock { Cpu, Real };

// Like RatioReporter, but keeps the fastest of each benchmark's repetitions
// (by function name): the ratio stays steady while other work shares the
// machine.
class FastestRatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit FastestRatioReporter(std::initializer_list<Ratio> ratios, Clock clock = Clock::Cpu)
        : mRatios(ratios), mClock(clock) { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const double time = mClock == Clock::Real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            const auto it = mFastest.find(name);
            if (it == mFastest.end() || time < it->second)
                mFastest[name] = time;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Ratio &ratio : mRatios) {
            const auto a = mFastest.find(ratio.ours);
            const auto b = mFastest.find(ratio.reference);
            if (a != mFastest.end() && b != mFastest.end() && b->second > 0)
                std::printf("ratio %s: %.2f\n", ratio.label, a->second / b->second);
        }
    }

private:
    std::vector<Ratio> mRatios;
    Clock mClock;
    std::map<std::string, double> mFastest;
};

// The benchmark part of a main whose ratios compare the fastest repetitions.
inline int runWithFastestRatios(int argc, char **argv, std::initializer_list<Ratio> ratios,
                                Clock clock = Clock::Cpu)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FastestRatioReporter reporter(ratios, clock);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchratio
