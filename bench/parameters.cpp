// Parameters are read at every use by the rules and announce every set. This
// measures, in the same run, a parameter read against a plain member read and
// a parameter set with its broadcast against a plain store and callback.
//
// At the end the program prints each ratio: parameter time / reference time.

#include "model/param/ScalarParameters.h"

#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

struct PlainRule
{
    float rate = 0.25f;
};

class CountingListener : public jovTools::Listener
{
public:
    void listen(ListenerEvent, void *) override { ++heard; }
    long heard = 0;
};

void BM_PlainMemberRead(benchmark::State &state)
{
    PlainRule rule;
    PlainRule *p = &rule;
    float sum = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        sum += p->rate;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ParameterRead(benchmark::State &state)
{
    ZylModel::FloatParameter rate("Rate", 0.25f);
    ZylModel::FloatParameter *p = &rate;
    float sum = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        sum += p->getFloat();
        benchmark::DoNotOptimize(sum);
    }
}

// Through the typed-value interface with a type word, as generic code reads.
void BM_ParameterReadByTypeWord(benchmark::State &state)
{
    ZylModel::FloatParameter rate("Rate", 0.25f);
    jovTools::jovValue *p = &rate;
    const jovTools::jovString word("float");
    float sum = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        float value = 0.0f;
        p->getValue(&value, word, 4);
        sum += value;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PlainStoreAndCallback(benchmark::State &state)
{
    PlainRule rule;
    long heard = 0;
    std::function<void()> callback = [&heard] { ++heard; };
    float x = 0.0f;
    for (auto _ : state) {
        x += 1.0f;
        rule.rate = x;
        callback();
        benchmark::DoNotOptimize(rule);
    }
    benchmark::DoNotOptimize(heard);
}

void BM_ParameterSetAndBroadcast(benchmark::State &state)
{
    ZylModel::FloatParameter rate("Rate", 0.0f);
    CountingListener listener;
    rate.subscribeListener(&listener);
    float x = 0.0f;
    for (auto _ : state) {
        x += 1.0f;
        rate.setFloat(x);
    }
    benchmark::DoNotOptimize(listener.heard);
}

void BM_ParameterSetUnheard(benchmark::State &state)
{
    ZylModel::FloatParameter rate("Rate", 0.0f);
    float x = 0.0f;
    for (auto _ : state) {
        x += 1.0f;
        rate.setFloat(x);
    }
    benchmark::DoNotOptimize(rate.getFloat());
}

BENCHMARK(BM_PlainMemberRead);
BENCHMARK(BM_ParameterRead);
BENCHMARK(BM_ParameterReadByTypeWord);
BENCHMARK(BM_PlainStoreAndCallback);
BENCHMARK(BM_ParameterSetAndBroadcast);
BENCHMARK(BM_ParameterSetUnheard);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runWithRatios(
        argc, argv,
        {{"parameter read / plain member read", "BM_ParameterRead", "BM_PlainMemberRead"},
         {"parameter read by type word / plain member read", "BM_ParameterReadByTypeWord", "BM_PlainMemberRead"},
         {"parameter set with broadcast to one listener / plain store and callback",
          "BM_ParameterSetAndBroadcast", "BM_PlainStoreAndCallback"},
         {"parameter set nobody hears / plain store and callback",
          "BM_ParameterSetUnheard", "BM_PlainStoreAndCallback"}});
}
