// Cost of one uniform draw from the program's shared, guarded generator against
// an unguarded std::minstd_rand (the same recurrence without the shuffle table
// or the lock), measured in the same run, on one thread and on two threads
// drawing at once. A mutex-guarded shared std::minstd_rand is measured too, as
// the plain alternative to the generator's own guard.
//
// At the end the program prints each ratio: generator time / reference time.

#include "jovTools/calc/jovRandom.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>

namespace {

void BM_jovRandomUniform(benchmark::State &state)
{
    if (state.thread_index() == 0)
        jovRandom::initRandSeed(12345);
    for (auto _ : state)
        benchmark::DoNotOptimize(jovRandom::random01());
}

void BM_minstdUniform(benchmark::State &state)
{
    std::minstd_rand rng(12345u + static_cast<unsigned>(state.thread_index()));
    for (auto _ : state)
        benchmark::DoNotOptimize(static_cast<float>(rng() * 4.656612875245797e-10));
}

std::mutex gSharedMutex;
std::minstd_rand gShared(12345u);

void BM_mutexMinstdUniform(benchmark::State &state)
{
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(gSharedMutex);
        benchmark::DoNotOptimize(static_cast<float>(gShared() * 4.656612875245797e-10));
    }
}

BENCHMARK(BM_jovRandomUniform)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(BM_minstdUniform)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(BM_mutexMinstdUniform)->Threads(1)->Threads(2)->UseRealTime();

// Console output plus the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *threads : {"threads:1", "threads:2"}) {
            const std::string suffix = std::string("/real_time/") + threads;
            const double ours = time("BM_jovRandomUniform" + suffix);
            const double reference = time("BM_minstdUniform" + suffix);
            const double mutexRef = time("BM_mutexMinstdUniform" + suffix);
            if (ours > 0 && reference > 0) {
                std::printf("ratio jovRandom / minstd_rand (%s): %.2f\n", threads, ours / reference);
            }
            if (ours > 0 && mutexRef > 0) {
                std::printf("ratio jovRandom / mutex-guarded minstd_rand (%s): %.2f\n", threads,
                            ours / mutexRef);
            }
        }
    }

private:
    double time(const std::string &name) const
    {
        const auto it = mTimes.find(name);
        return it == mTimes.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
