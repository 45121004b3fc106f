// The lab's views that refresh after every model step on the main thread.
//
// 1. The demo lab's pond model run for 5,000 steps with its population graph
//    (two statistic scatter renderers) and its statistic table (two counts)
//    taking every step, against the same seeded run without views. Target:
//    ratio 1.5 at most.
// 2. A lab graph stepped to 100,000 points against the same graph at 1,000
//    points: the time of one step (the statistic renderer's point of the
//    step taken again, which replaces its last point, so the graph stays at
//    its size). Target: ratio 2 at most.
// Both ratios are printed (fastest of the repetitions of each side).
#include "app/models/ModelManager.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/stat/jovStatLoader.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/graph/jovStatScatterGraphRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "ui/StatTable.h"
#include "ui/graph/Graph.h"

#include "PondViews.h"
#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pondviews;

constexpr int kPondSteps = 5000;
constexpr int kRepetitions = 3;

struct Pond
{
    jovTools::jovGraphicsTool tool;
    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    std::unique_ptr<vornik::Graph> graph;
    std::unique_ptr<vornik::StatTable> table;
};

Pond &pondStore()
{
    static Pond p;
    return p;
}

Pond &pond()
{
    Pond &p = pondStore();
    if (!p.model) {
        ZylModel::registerEngine();
        p.model = new ZylModel::Model();
        std::vector<jovTools::jovString> errors;
        if (!p.model->loadModel(jovTools::jovString(VORNIK_SOURCE_DIR "/labs/duckweed_pond/model.xml"), &errors))
            std::fprintf(stderr, "the pond model did not load\n");
        p.registry.addModel("pond", p.model, true);
        p.graph = populationGraph(&p.tool, {"Duckweed", "Snail"});
        p.table = populationTable(&p.tool);
    }
    return p;
}

void runPond(bool withViews)
{
    Pond &p = pond();
    jovRandom::initRandSeed(54);
    p.model->reset();
    if (withViews)
        p.graph->resetGraph();
    for (int i = 0; i < kPondSteps; ++i) {
        p.model->setIsProcessingStep(true);
        p.model->doStep();
        p.model->setIsProcessingStep(false);
        if (withViews) {
            p.graph->updateDoStepper();
            p.table->updateDoStepper();
        }
    }
    benchmark::DoNotOptimize(p.model->getGlobalTimestep());
}

void BM_PondWithViews(benchmark::State &state)
{
    for (auto _ : state)
        runPond(true);
}

void BM_PondWithoutViews(benchmark::State &state)
{
    for (auto _ : state)
        runPond(false);
}

// ---- one step of a graph of many points ----

// The step itself, as the clock statistic of a lab graph gives it.
class ClockStat : public jovTools::jovStat
{
public:
    jovTools::jovString getStatIDString() override { return "CURRENT_TIME"; }
    jovTools::jovString getReturnType() override { return "SRT_INT"; }
    void getCurrentDataValues(jovTools::jovDataPacket &packet) override
    {
        packet.addData(0, jovTools::jovDataPacket::kDefaultKey);
    }
    jovTools::jovString getData() override { return jovTools::jovString(); }
    void setData(jovTools::jovString) override {}
};

// A value that wanders with the step.
class WaveStat : public jovTools::jovStat
{
public:
    jovTools::jovString getReturnType() override { return "SRT_FLOAT"; }
    void getCurrentDataValues(jovTools::jovDataPacket &packet) override
    {
        ++mCount;
        packet.addData(float(50.0 + 40.0 * std::sin(mCount * 0.01)), jovTools::jovDataPacket::kDefaultKey);
    }
    jovTools::jovString getData() override { return jovTools::jovString(); }
    void setData(jovTools::jovString) override {}

private:
    int mCount = 0;
};

class WaveLoader : public jovTools::jovStatLoader
{
public:
    jovTools::jovStat *loadStatistic(jovTools::jovXMLElement *element, std::vector<jovTools::jovString> *) override
    {
        if (element->getChildValue("StatisticID") == "CURRENT_TIME")
            return new ClockStat();
        return new WaveStat();
    }
};

class WaveGraph : public vornik::Graph
{
public:
    WaveGraph(jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element) : Graph(nullptr, tool, nullptr)
    {
        configureWithXML(element);
    }
    jovTools::jovStatLoader *getStatLoader() override { return &mLoader; }

private:
    WaveLoader mLoader;
};

struct Wave
{
    jovTools::jovGraphicsTool tool;
    std::unique_ptr<WaveGraph> graph;
    int steps = 0;
};

std::map<int, std::unique_ptr<Wave>> &waves()
{
    static std::map<int, std::unique_ptr<Wave>> made;
    return made;
}

Wave &waveOf(int points)
{
    std::unique_ptr<Wave> &wave = waves()[points];
    if (!wave) {
        wave = std::make_unique<Wave>();
        wave->graph = std::make_unique<WaveGraph>(
            &wave->tool,
            xml("<Graph>" + kScreen + "<PlotBounds><MinX>0</MinX><MaxX>" + std::to_string(points)
                + "</MaxX><MinY>0</MinY><MaxY>100</MaxY></PlotBounds><WaveRenderer><Type>scatter-stat</Type>"
                  "<Stat><StatisticID>CURRENT_TIME</StatisticID></Stat><Stat><StatisticID>WAVE</StatisticID></Stat>"
                  "</WaveRenderer></Graph>")
                .get());
        // The points of the steps before, in one packet (stepping there one
        // by one would take long: see the ratio).
        std::vector<float> xs, ys;
        for (int step = 1; step < points; ++step) {
            xs.push_back(float(step));
            ys.push_back(float(50.0 + 40.0 * std::sin(step * 0.01)));
        }
        jovTools::jovDataPacket packet;
        packet.addData(xs, "x");
        packet.addData(ys, "y");
        auto *renderer = dynamic_cast<jovTools::jovStatScatterGraphRenderer *>(wave->graph->getGraphRenderers()[0]);
        renderer->receiveDataPacket(packet, true);
        wave->steps = points;
        wave->graph->onStep(points);
    }
    return *wave;
}

void stepAgain(benchmark::State &state, int points)
{
    Wave &wave = waveOf(points);
    for (auto _ : state)
        wave.graph->onStep(wave.steps);
}

void BM_GraphStepAt100000(benchmark::State &state)
{
    stepAgain(state, 100000);
}

void BM_GraphStepAt1000(benchmark::State &state)
{
    stepAgain(state, 1000);
}

BENCHMARK(BM_PondWithViews)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(BM_PondWithoutViews)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
BENCHMARK(BM_GraphStepAt100000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_GraphStepAt1000)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The fastest repetition of each side, then the ratios.

// The views leave the registries they joined while those still live.
void releaseViews()
{
    waves().clear();
    pondStore().table.reset();
    pondStore().graph.reset();
}

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv,
        {{"pond with views / without (target 1.5)", "BM_PondWithViews", "BM_PondWithoutViews"},
         {"graph step at 100,000 points / at 1,000 (target 2)", "BM_GraphStepAt100000", "BM_GraphStepAt1000"}},
        benchratio::Clock::Real, {nullptr, releaseViews});
}
