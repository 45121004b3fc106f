// Costs of the string type's hot operations, each against a plain byte-array
// reference measured in the same run. The program fails when an operation
// costs more than its allowed multiple of the reference.
#include "jovTools/text/jovString.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using jovTools::jovString;

namespace {

// Compares four string operations with byte-array code that does the same job, and turns the
// outcome into an exit status. The operands come from one shared text of about 64 KiB and are
// built before the timed loops. Each benchmark has a partner whose name ends in "_Reference"; the
// reporter stores the CPU times under these names and main pairs them by that suffix, so renaming
// only one of a pair silently drops its check.
QByteArray makeText(int size)
{
    QByteArray text;
    text.reserve(size);
    const char *words[] = {"Alpha ", "beta ", "GAMMA ", "delta ", "Epsilon "};
    // Whole words are appended until the size is reached, and the excess is cut off below. The
    // five words take 31 bytes, so for 65536 bytes 2114 rounds give 65534, one more "Alpha " gives
    // 65540, and the cut leaves "Al" at the end.
    for (int i = 0; text.size() < size; ++i)
        text.append(words[i % 5]);
    text.truncate(size);
    return text;
}

// The filler holds no match, so a forward search has to pass all 65536 bytes before it finds the
// needle, and it succeeds only when case is ignored.
const QByteArray kText = makeText(64 * 1024) + "Needle-In-The-Haystack";
const QByteArray kNeedle = "needle-in-the-HAYSTACK";

void BM_FindNoCase(benchmark::State &state)
{
    const jovString hay(kText);
    const jovString needle(kNeedle);
    for (auto _ : state)
        benchmark::DoNotOptimize(hay.Find(needle, false));
}

// One lowered copy of each operand per call.
void BM_FindNoCase_Reference(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kText.toLower().indexOf(kNeedle.toLower()));
}

void BM_FindLastNoCase(benchmark::State &state)
{
    const jovString hay(kNeedle + kText);
    const jovString needle(kNeedle);
    for (auto _ : state)
        benchmark::DoNotOptimize(hay.FindLast(needle, false));
}

void BM_FindLastNoCase_Reference(benchmark::State &state)
{
    const QByteArray hay = kNeedle + kText;
    for (auto _ : state)
        benchmark::DoNotOptimize(hay.toLower().lastIndexOf(kNeedle.toLower()));
}

void BM_IsSameAsNoCase(benchmark::State &state)
{
    const jovString a(kText);
    // The two texts are equal except for case, so no early difference can end the comparison
    // before the last byte.
    const jovString b(kText.toUpper());
    for (auto _ : state)
        benchmark::DoNotOptimize(a.IsSameAs(b, false));
}

void BM_IsSameAsNoCase_Reference(benchmark::State &state)
{
    const QByteArray upper = kText.toUpper();
    for (auto _ : state)
        benchmark::DoNotOptimize(kText.toLower() == upper.toLower());
}

void BM_Copy(benchmark::State &state)
{
    const jovString text(kText);
    for (auto _ : state) {
        jovString copy(text);
        benchmark::DoNotOptimize(copy.toCString());
    }
}

void BM_Copy_Reference(benchmark::State &state)
{
    for (auto _ : state) {
        // QByteArray shares its data on copying, so the reference is the cost of a reference count
        // and not of moving 64 KiB.
        QByteArray copy(kText);
        benchmark::DoNotOptimize(copy.constData());
    }
}

BENCHMARK(BM_FindNoCase);
BENCHMARK(BM_FindNoCase_Reference);
BENCHMARK(BM_FindLastNoCase);
BENCHMARK(BM_FindLastNoCase_Reference);
BENCHMARK(BM_IsSameAsNoCase);
BENCHMARK(BM_IsSameAsNoCase_Reference);
BENCHMARK(BM_Copy);
BENCHMARK(BM_Copy_Reference);

// Collects the CPU time per iteration of every run besides printing it.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> cpuTimes;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const std::pair<const char *, double> limits[] = {
        {"BM_FindNoCase", 3.0},
        {"BM_FindLastNoCase", 3.0},
        {"BM_IsSameAsNoCase", 2.0},
        {"BM_Copy", 3.0},
    };
    int failures = 0;
    for (const auto &limit : limits) {
        const std::string name = limit.first;
        const auto own = reporter.cpuTimes.find(name);
        const auto ref = reporter.cpuTimes.find(name + "_Reference");
        // The check for zero also guards the division below.
        if (own == reporter.cpuTimes.end() || ref == reporter.cpuTimes.end() || ref->second <= 0.0)
            continue; // filtered out
        // With 90 ns against 40 ns the ratio is 2.25, which passes a limit of 3.0 and fails one of
        // 2.0.
        const double ratio = own->second / ref->second;
        const bool ok = ratio <= limit.second;
        std::printf("%-20s %.2fx reference (limit %.1fx) %s\n", name.c_str(), ratio, limit.second,
                    ok ? "ok" : "TOO SLOW");
        if (!ok)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
