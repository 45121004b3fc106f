// Cost of one uniform draw from the program's shared, guarded generator against
// an unguarded std::minstd_rand (the same recurrence without the shuffle table
// or the lock), measured in the same run, on one thread and on two threads
// drawing at once. A mutex-guarded shared std::minstd_rand is measured too, as
// the plain alternative to the generator's own guard.
//
// At the end the program prints each ratio: generator time / reference time.
// Each benchmark is repeated and the repetitions of all of them are run in a
// shuffled order, so that a change in the machine's load falls on every one
// alike; each ratio compares the medians of the repetitions' wall times.

#include "jovTools/calc/jovRandom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

constexpr int kRepetitions = 9;
constexpr double kMinSeconds = 0.1;

void repeated(benchmark::internal::Benchmark *b)
{
    b->Threads(1)->Threads(2)->UseRealTime()->Repetitions(kRepetitions)->MinTime(kMinSeconds)->DisplayAggregatesOnly();
}

BENCHMARK(BM_jovRandomUniform)->Apply(repeated);
BENCHMARK(BM_minstdUniform)->Apply(repeated);
BENCHMARK(BM_mutexMinstdUniform)->Apply(repeated);

// Console output (the repetitions' statistics) plus the ratios of the medians
// at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                mTimes[run.run_name.function_name + "/" + run.run_name.threads] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *threads : {"threads:1", "threads:2"}) {
            const std::string suffix = std::string("/") + threads;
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

    // The median of each benchmark's repetitions, by function and threads.
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char **argv)
{
    // Repetitions run interleaved unless the command line says otherwise.
    std::vector<char *> args(argv, argv + argc);
    const char *interleaving = "--benchmark_enable_random_interleaving";
    if (std::none_of(args.begin() + 1, args.end(),
                     [interleaving](const char *arg) { return std::strncmp(arg, interleaving, std::strlen(interleaving)) == 0; })) {
        static char interleave[] = "--benchmark_enable_random_interleaving=true";
        args.insert(args.begin() + 1, interleave);
    }
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    // The program runs as a threaded one from the start, as the application
    // does: the C library's mutex takes a cheaper path while a process has
    // never started a thread, and the shuffled order must not decide which
    // path the one-thread mutex reference gets.
    std::thread([] {}).join();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
