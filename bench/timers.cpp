// Every timed rule asks its timer at every step. This measures, in the same
// run, a periodic timer asked through the timer interface against a plain
// check of two member ints, and a loosely periodic timer against the same
// reference.
//
// At the end the program prints each ratio: timer time / reference time.

#include "model/core/EngineRegistration.h"
#include "model/core/ModelTimer.h"
#include "model/param/ScalarParameters.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

struct PlainPeriod
{
    int period = 3;
    int first = 2;
    bool check(unsigned int t) const
    {
        return period >= 1 && t >= unsigned(first) && (t - unsigned(first)) % unsigned(period) == 0;
    }
};

void BM_PlainPeriodCheck(benchmark::State &state)
{
    PlainPeriod plain;
    PlainPeriod *p = &plain;
    unsigned int t = 0;
    long fired = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        fired += p->check(t++);
        benchmark::DoNotOptimize(fired);
    }
}

std::unique_ptr<ZylModel::ModelTimer> makeTimer(const char *kind)
{
    ZylModel::registerEngine();
    std::unique_ptr<ZylModel::ModelTimer> timer(ZylModel::ModelTimer::createTimer(kind, "", nullptr));
    if (auto *period = dynamic_cast<ZylModel::IntParameter *>(timer->getParameter("Timestep period")))
        period->setInt(3);
    if (auto *first = dynamic_cast<ZylModel::IntParameter *>(timer->getParameter("First timestep")))
        first->setInt(2);
    return timer;
}

void BM_PeriodicTimerCheck(benchmark::State &state)
{
    auto timer = makeTimer("Periodic");
    ZylModel::ModelTimer *p = timer.get();
    unsigned int t = 0;
    long fired = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        fired += p->checkTimer(t++);
        benchmark::DoNotOptimize(fired);
    }
}

void BM_LooseTimerCheck(benchmark::State &state)
{
    auto timer = makeTimer("Loosely Periodic");
    ZylModel::ModelTimer *p = timer.get();
    unsigned int t = 1;
    long fired = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        fired += p->checkTimer(t++);
        benchmark::DoNotOptimize(fired);
    }
}

BENCHMARK(BM_PlainPeriodCheck);
BENCHMARK(BM_PeriodicTimerCheck);
BENCHMARK(BM_LooseTimerCheck);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runWithRatios(
        argc, argv,
        {{"periodic timer / plain period check", "BM_PeriodicTimerCheck", "BM_PlainPeriodCheck"},
         {"loosely periodic timer / plain period check", "BM_LooseTimerCheck", "BM_PlainPeriodCheck"}});
}
