// The classic agent-based benchmark models (WolfSheep and Schelling, small and
// large) run headless from their model files in bench/models/, each over N
// seeds, against the plain reference in AbmReference.h measured in the same
// invocation. Per model it prints the median and least wall time (setup plus
// steps, and steps alone), the median process CPU time, the final counts
// (median, least, greatest) and whether every run passed the model's result
// check; then the ratios engine / reference and, for the large sizes, the peak
// resident memory of one run of each (bytes per individual alive at the peak).
//
//   bench_abm_models [--seeds=N] [--only=TEXT] [--no-memory] [--each-seed] [--models=DIR]
//
// --each-seed also prints the final counts of every engine run, one line per
// seed: a change meant to leave the engine's runs as they were must leave
// these lines as they were.
//
// A plain program rather than a Google Benchmark one: a run is seconds long and
// the medians are over seeds, not iterations.

#include "AbmReference.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/organism/Trait.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace {

using jovTools::jovString;

// ---- the models -------------------------------------------------------------------

struct ModelCase
{
    const char *name;
    const char *file;
    bool wolfSheep;
    bool large;
    abmreference::WolfSheepParameters wolfSheepParameters;
    abmreference::SchellingParameters schellingParameters;
    int steps() const { return wolfSheep ? wolfSheepParameters.steps : schellingParameters.steps; }
};

const ModelCase kCases[] = {
    {"wolfsheep-small", "wolfsheep_small.xml", true, false, {25, 25, 60, 40, 20, 0.2, 0.1, 5.0, 13.0, 100}, {}},
    {"wolfsheep-large", "wolfsheep_large.xml", true, true, {100, 100, 1000, 500, 10, 0.4, 0.2, 5.0, 13.0, 100}, {}},
    {"schelling-small", "schelling_small.xml", false, false, {}, {40, 1000, 1, 3, 20}},
    {"schelling-large", "schelling_large.xml", false, true, {}, {100, 8000, 2, 8, 20}},
};

// Final counts of a run: sheep and wolves, or happy agents and agents.
struct Counts
{
    long first = 0;
    long second = 0;
};

bool checkCounts(const ModelCase &c, const Counts &counts)
{
    if (c.wolfSheep)
        return counts.first > 0 && counts.second > 0;
    return counts.second > 0 && double(counts.first) >= 0.97 * double(counts.second);
}

struct RunResult
{
    double setupSeconds = 0.0;
    double stepSeconds = 0.0;
    double cpuSeconds = 0.0;
    Counts counts;
    long mostAlive = 0; // the most individuals of the declared model alive after any step
    double positionSum = 0.0;
    bool loaded = true;
};

double wallNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ---- the engine -------------------------------------------------------------------

long engineCount(ZylModel::Model &model, const char *speciesName)
{
    ZylModel::VisibleSimulationData *data = model.getVisibleSimulationData();
    ZylModel::SimulationSite *site = data ? data->getSimulationSite("Field") : nullptr;
    ZylModel::Species *species = model.getSpecies(speciesName);
    if (!site || !species)
        return 0;
    std::list<ZylModel::Individual *> *individuals = site->getIndividuals(species);
    return individuals ? long(individuals->size()) : 0;
}

long engineHappy(ZylModel::Model &model, const char *speciesName)
{
    ZylModel::VisibleSimulationData *data = model.getVisibleSimulationData();
    ZylModel::SimulationSite *site = data ? data->getSimulationSite("Field") : nullptr;
    ZylModel::Species *species = model.getSpecies(speciesName);
    ZylModel::Trait *happy = species ? species->getTrait("Happy") : nullptr;
    if (!site || !happy)
        return 0;
    long n = 0;
    for (ZylModel::Individual *individual : *site->getIndividuals(species))
        n += individual->getQuantTraitValue(happy) > 0.5f ? 1 : 0;
    return n;
}

// A sum over the positions of the declared model's individuals: runs that
// took the same course give the same sum.
double enginePositionSum(ZylModel::Model &model, const ModelCase &c)
{
    ZylModel::VisibleSimulationData *data = model.getVisibleSimulationData();
    ZylModel::SimulationSite *site = data ? data->getSimulationSite("Field") : nullptr;
    double sum = 0.0;
    for (const char *name : c.wolfSheep ? std::vector<const char *>{"Sheep", "Wolf"}
                                        : std::vector<const char *>{"Red", "Blue"}) {
        ZylModel::Species *species = model.getSpecies(name);
        std::list<ZylModel::Individual *> *individuals = site && species ? site->getIndividuals(species) : nullptr;
        if (!individuals)
            continue;
        for (ZylModel::Individual *individual : *individuals)
            sum += double(individual->getPosition().x) + 7.0 * double(individual->getPosition().y);
    }
    return sum;
}

Counts engineCounts(ZylModel::Model &model, const ModelCase &c)
{
    Counts counts;
    if (c.wolfSheep) {
        counts.first = engineCount(model, "Sheep");
        counts.second = engineCount(model, "Wolf");
    } else {
        counts.first = engineHappy(model, "Red") + engineHappy(model, "Blue");
        counts.second = engineCount(model, "Red") + engineCount(model, "Blue");
    }
    return counts;
}

RunResult runEngine(const ModelCase &c, const std::string &folder, long seed)
{
    RunResult result;
    const double wall0 = wallNow();
    const double cpu0 = cpuNow();
    {
        ZylModel::Model model;
        // Building the model seeds from the clock; the run's seed goes in
        // before the file loads and sets up the run.
        jovRandom::initRandSeed(seed);
        std::vector<jovString> errors;
        if (!model.loadModel(jovString((folder + "/" + c.file).c_str()), &errors) || !errors.empty()) {
            for (const jovString &error : errors)
                std::fprintf(stderr, "%s: %s\n", c.file, error.toCString());
            result.loaded = false;
            return result;
        }
        const double wall1 = wallNow();
        for (int step = 0; step < c.steps(); ++step) {
            model.setIsProcessingStep(true);
            model.doStep();
            model.setIsProcessingStep(false);
        }
        const double wall2 = wallNow();
        result.setupSeconds = wall1 - wall0;
        result.stepSeconds = wall2 - wall1;
        result.counts = engineCounts(model, c);
        result.positionSum = enginePositionSum(model, c);
    }
    result.cpuSeconds = cpuNow() - cpu0;
    return result;
}

// The same run, counting the individuals of the declared model after every
// step (for the memory measurement).
long engineMostAlive(const ModelCase &c, const std::string &folder, long seed, int steps = -1)
{
    ZylModel::Model model;
    jovRandom::initRandSeed(seed);
    std::vector<jovString> errors;
    if (!model.loadModel(jovString((folder + "/" + c.file).c_str()), &errors))
        return 0;
    auto alive = [&] {
        const Counts counts = engineCounts(model, c);
        return c.wolfSheep ? counts.first + counts.second : counts.second;
    };
    long most = alive();
    for (int step = 0; step < (steps < 0 ? c.steps() : steps); ++step) {
        model.setIsProcessingStep(true);
        model.doStep();
        model.setIsProcessingStep(false);
        most = std::max(most, alive());
    }
    return most;
}

// ---- the reference ----------------------------------------------------------------

RunResult runReference(const ModelCase &c, long seed, bool countEveryStep = false, int steps = -1)
{
    const int stepCount = steps < 0 ? c.steps() : steps;
    RunResult result;
    const double wall0 = wallNow();
    const double cpu0 = cpuNow();
    if (c.wolfSheep) {
        abmreference::WolfSheep world(c.wolfSheepParameters, uint64_t(seed));
        const double wall1 = wallNow();
        result.mostAlive = long(world.sheepCount() + world.wolfCount());
        for (int step = 0; step < stepCount; ++step) {
            world.step();
            if (countEveryStep)
                result.mostAlive = std::max(result.mostAlive, long(world.sheepCount() + world.wolfCount()));
        }
        result.setupSeconds = wall1 - wall0;
        result.stepSeconds = wallNow() - wall1;
        result.counts.first = long(world.sheepCount());
        result.counts.second = long(world.wolfCount());
    } else {
        abmreference::Schelling world(c.schellingParameters, uint64_t(seed));
        const double wall1 = wallNow();
        for (int step = 0; step < stepCount; ++step)
            world.step();
        result.setupSeconds = wall1 - wall0;
        result.stepSeconds = wallNow() - wall1;
        result.counts.first = long(world.happyCount());
        result.counts.second = long(world.agentCount());
        result.mostAlive = long(world.agentCount());
    }
    result.cpuSeconds = cpuNow() - cpu0;
    return result;
}

// ---- summaries --------------------------------------------------------------------

template <class T>
T median(std::vector<T> values)
{
    if (values.empty())
        return T();
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class T>
T least(const std::vector<T> &values)
{
    return values.empty() ? T() : *std::min_element(values.begin(), values.end());
}

template <class T>
T greatest(const std::vector<T> &values)
{
    return values.empty() ? T() : *std::max_element(values.begin(), values.end());
}

struct Summary
{
    double totalMedian = 0.0;
    double totalMin = 0.0;
    double stepMedian = 0.0;
    double stepMin = 0.0;
    double cpuMedian = 0.0;
    bool allChecked = true;
    bool allLoaded = true;
};

Summary summarise(const char *label, const ModelCase &c, const std::vector<RunResult> &runs)
{
    std::vector<double> total;
    std::vector<double> steps;
    std::vector<double> cpu;
    std::vector<long> first;
    std::vector<long> second;
    Summary s;
    for (const RunResult &run : runs) {
        s.allLoaded = s.allLoaded && run.loaded;
        s.allChecked = s.allChecked && run.loaded && checkCounts(c, run.counts);
        total.push_back(run.setupSeconds + run.stepSeconds);
        steps.push_back(run.stepSeconds);
        cpu.push_back(run.cpuSeconds);
        first.push_back(run.counts.first);
        second.push_back(run.counts.second);
    }
    s.totalMedian = median(total);
    s.totalMin = least(total);
    s.stepMedian = median(steps);
    s.stepMin = least(steps);
    s.cpuMedian = median(cpu);
    const char *firstName = c.wolfSheep ? "sheep" : "happy";
    const char *secondName = c.wolfSheep ? "wolves" : "agents";
    std::printf("%-16s %-9s setup+steps median %8.4f s min %8.4f s | steps median %8.4f s min %8.4f s | "
                "cpu median %8.4f s | %s %ld [%ld..%ld] %s %ld [%ld..%ld] | check %s\n",
                c.name, label, s.totalMedian, s.totalMin, s.stepMedian, s.stepMin, s.cpuMedian, firstName,
                median(first), least(first), greatest(first), secondName, median(second), least(second),
                greatest(second), s.allChecked ? "ok" : "FAILED");
    std::fflush(stdout);
    return s;
}

// ---- memory -----------------------------------------------------------------------

// The peak resident set since the last reset, in bytes (0 when unknown).
long peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atol(line.c_str() + 6) * 1024;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return long(usage.ru_maxrss) * 1024;
}

long residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atol(line.c_str() + 6) * 1024;
    }
    return 0;
}

struct MemoryResult
{
    long grownBytes = 0; // peak resident set during the run less the resident set before it
    long mostAlive = 0;
};

// Runs the work in a child process, so earlier runs leave nothing behind,
// and answers how far its resident set grew. The warm-up runs first (a short
// run of the small size): it brings in the code and the one-time tables a
// run needs, which are the program's and not the run's; the freed heap then
// goes back to the system, so what is measured is the data of the run.
MemoryResult measureInChild(const std::function<void()> &warmUp, const std::function<long()> &work)
{
    MemoryResult result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        warmUp();
        malloc_trim(0);
        // Resets the peak to the present resident set (Linux).
        if (FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        const long before = residentBytes();
        MemoryResult measured;
        measured.mostAlive = work();
        measured.grownBytes = peakResidentBytes() - before;
        const ssize_t written = write(fds[1], &measured, sizeof measured);
        close(fds[1]);
        _exit(written == ssize_t(sizeof measured) ? 0 : 1);
    }
    close(fds[1]);
    if (child > 0) {
        const ssize_t got = read(fds[0], &result, sizeof result);
        if (got != ssize_t(sizeof result))
            result = MemoryResult();
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(fds[0]);
    return result;
}

// The growth is counted in whole pages and moves by some tens of pages from
// one child to the next (allocator and kernel bookkeeping), which for the
// reference's small growth is a tenth of it: the median of a few children
// is what is printed.
MemoryResult medianInChildren(const std::function<void()> &warmUp, const std::function<long()> &work)
{
    constexpr int kChildren = 5;
    std::vector<MemoryResult> results;
    for (int i = 0; i < kChildren; ++i)
        results.push_back(measureInChild(warmUp, work));
    std::sort(results.begin(), results.end(),
              [](const MemoryResult &a, const MemoryResult &b) { return a.grownBytes < b.grownBytes; });
    return results[results.size() / 2];
}

void measureMemory(const ModelCase &c, const ModelCase &small, const std::string &folder, long seed)
{
    const MemoryResult engine = medianInChildren([&] { engineMostAlive(small, folder, seed, 2); },
                                                 [&] { return engineMostAlive(c, folder, seed); });
    const MemoryResult reference = medianInChildren([&] { runReference(small, seed, true, 2); },
                                                    [&] { return runReference(c, seed, true).mostAlive; });
    const double enginePer = engine.mostAlive > 0 ? double(engine.grownBytes) / double(engine.mostAlive) : 0.0;
    const double referencePer =
        reference.mostAlive > 0 ? double(reference.grownBytes) / double(reference.mostAlive) : 0.0;
    std::printf("%-16s memory    engine peak +%ld bytes, %ld alive at most, %.0f bytes per individual | "
                "reference peak +%ld bytes, %ld alive at most, %.0f bytes per individual | ratio %.2f\n",
                c.name, engine.grownBytes, engine.mostAlive, enginePer, reference.grownBytes, reference.mostAlive,
                referencePer, reference.grownBytes > 0 ? double(engine.grownBytes) / double(reference.grownBytes) : 0.0);
    std::fflush(stdout);
}

std::string defaultModelFolder()
{
#ifdef ABM_MODEL_FOLDER
    return ABM_MODEL_FOLDER;
#else
    std::string here = __FILE__;
    const size_t slash = here.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : here.substr(0, slash)) + "/models";
#endif
}

} // namespace

int main(int argc, char **argv)
{
    int seeds = 10;
    std::string only;
    std::string folder = defaultModelFolder();
    bool memory = true;
    bool eachSeed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.compare(0, 8, "--seeds=") == 0)
            seeds = std::max(1, std::atoi(arg.c_str() + 8));
        else if (arg.compare(0, 7, "--only=") == 0)
            only = arg.substr(7);
        else if (arg.compare(0, 9, "--models=") == 0)
            folder = arg.substr(9);
        else if (arg == "--no-memory")
            memory = false;
        else if (arg == "--each-seed")
            eachSeed = true;
        else {
            std::fprintf(stderr, "usage: %s [--seeds=N] [--only=TEXT] [--no-memory] [--each-seed] [--models=DIR]\n", argv[0]);
            return 2;
        }
    }

    ZylModel::registerEngine();
    std::printf("%d seeds per model; times in seconds; model files from %s\n", seeds, folder.c_str());

    // Memory first, while this process has run nothing big.
    if (memory)
        for (const ModelCase &c : kCases)
            if (c.large && (only.empty() || std::string(c.name).find(only) != std::string::npos))
                measureMemory(c, *(&c - 1), folder, 1); // the small size is listed just before

    bool failed = false;
    for (const ModelCase &c : kCases) {
        if (!only.empty() && std::string(c.name).find(only) == std::string::npos)
            continue;
        std::vector<RunResult> engine;
        std::vector<RunResult> reference;
        for (int seed = 1; seed <= seeds; ++seed) {
            engine.push_back(runEngine(c, folder, seed));
            if (eachSeed)
                std::printf("%-16s seed %-4d %ld %ld positions %.4f\n", c.name, seed, engine.back().counts.first,
                            engine.back().counts.second, engine.back().positionSum);
            reference.push_back(runReference(c, seed));
        }
        const Summary e = summarise("engine", c, engine);
        const Summary r = summarise("reference", c, reference);
        std::printf("%-16s ratio     engine/reference: setup+steps %.2f, steps %.2f, cpu %.2f\n", c.name,
                    r.totalMedian > 0 ? e.totalMedian / r.totalMedian : 0.0,
                    r.stepMedian > 0 ? e.stepMedian / r.stepMedian : 0.0,
                    r.cpuMedian > 0 ? e.cpuMedian / r.cpuMedian : 0.0);
        std::fflush(stdout);
        failed = failed || !e.allLoaded;
    }
    return failed ? 1 : 0;
}
