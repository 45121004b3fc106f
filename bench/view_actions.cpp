// Moving the selected individuals of a landscape with the action
// "moveselectedindividuals".
//
// 1. 1,000 selected snails of the demo lab's pond moved by the action, against
//    relocating the same snails by the same offsets with the site's own
//    relocation in a plain loop. Target: ratio 3 at most.
// 2. The same move with the pond's population graph and statistic table bound
//    to the model: the action updates the model's other do-steppers once per
//    moved individual, so this ratio shows what that refresh costs (no target).
// Both ratios are printed (fastest of the repetitions of each side).
#include "action/Action.h"
#include "action/Commands.h"
#include "app/models/ModelManager.h"
#include "jovTools/calc/jovRandom.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "ui/StatTable.h"
#include "ui/commands/LandscapeCommands.h"
#include "ui/graph/Graph.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/landscape/UIIndividual.h"

#include "PondViews.h"
#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>


#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pondviews;

constexpr int kSnails = 1000;
constexpr int kRepetitions = 5;

struct Pond
{
    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    std::unique_ptr<vornik::Landscape> landscape;
    std::unique_ptr<vornik::Graph> graph;
    std::unique_ptr<vornik::StatTable> table;
    std::vector<vornik::UIIndividual *> snails;
    std::unique_ptr<vornik::Action> right;
    std::unique_ptr<vornik::Action> left;
    bool toRight = true;
};

Pond &pondStorage()
{
    static Pond p;
    return p;
}

Pond &pond()
{
    Pond &p = pondStorage();
    if (p.model)
        return p;
    ZylModel::registerEngine();
    vornik::installLandscapeView();
    vornik::registerLandscapeCommands();
    p.model = new ZylModel::Model();
    std::vector<jovTools::jovString> errors;
    if (!p.model->loadModel(jovTools::jovString(VORNIK_SOURCE_DIR "/labs/duckweed_pond/model.xml"), &errors))
        std::fprintf(stderr, "the pond model did not load\n");
    p.registry.addModel("pond", p.model, true);
    jovRandom::initRandSeed(7);
    ZylModel::SimulationSite *site = p.model->getModelSite("Pond")->getSimulationSite();
    const jovTools::jovRect bounds = site->getLandscapeBounds();
    ZylModel::Species *snail = p.model->getSpecies("Snail");
    for (int i = 0; i < kSnails; ++i) {
        // Away from the border, so that the moves back and forth stay inside.
        jovTools::jovPosition at(bounds.minPoint.x + 2.0f + jovRandom::random01() * (bounds.width() - 4.0f),
                                 bounds.minPoint.y + 2.0f + jovRandom::random01() * (bounds.height() - 4.0f));
        site->createIndividual(snail, at, false);
    }
    p.landscape = std::make_unique<vornik::Landscape>(
        nullptr, vornik::DrawTool::getDrawTool(),
        xml("<Landscape><ViewId>PondView</ViewId><ModelId>pond</ModelId>" + kScreen
            + "<SiteData><Name>Pond</Name></SiteData><StartSite>Pond</StartSite></Landscape>")
            .get());
    p.landscape->resize(360, 255);
    p.landscape->refreshFromModel();
    for (vornik::UIIndividual *individual : p.landscape->getDrawnIndividuals()) {
        if (individual->mSpecies == snail)
            p.snails.push_back(individual);
    }
    if (p.snails.size() < size_t(kSnails))
        std::fprintf(stderr, "only %zu snails drawn\n", p.snails.size());
    p.right.reset(vornik::Action::actionFromUrl("action=moveselectedindividuals*landscape=PondView*deltax=0.5*deltay=0.25"));
    p.left.reset(vornik::Action::actionFromUrl("action=moveselectedindividuals*landscape=PondView*deltax=-0.5*deltay=-0.25"));
    return p;
}

void bindViews(Pond &p)
{
    if (p.graph)
        return;
    p.graph = populationGraph(vornik::DrawTool::getDrawTool(), {"Snail"});
    p.table = populationTable(vornik::DrawTool::getDrawTool());
}

// Every snail selected, then one move, alternately right and back.
void moveByAction(Pond &p)
{
    for (vornik::UIIndividual *snail : p.snails)
        snail->mSelected = true;
    vornik::Action *action = p.toRight ? p.right.get() : p.left.get();
    p.toRight = !p.toRight;
    benchmark::DoNotOptimize(vornik::Commands::find("moveselectedindividuals")->handler(action));
}

void BM_MoveSelectedByAction(benchmark::State &state)
{
    Pond &p = pond();
    for (auto _ : state)
        moveByAction(p);
}

// The same individuals and offsets with the site's relocation alone.
void BM_RelocateInPlainLoop(benchmark::State &state)
{
    Pond &p = pond();
    ZylModel::SimulationSite *site = p.model->getModelSite("Pond")->getSimulationSite();
    for (auto _ : state) {
        for (vornik::UIIndividual *snail : p.snails)
            snail->mSelected = true;
        const float dx = p.toRight ? 0.5f : -0.5f;
        const float dy = p.toRight ? 0.25f : -0.25f;
        p.toRight = !p.toRight;
        for (vornik::UIIndividual *snail : p.snails) {
            if (!snail->mSelected)
                continue;
            jovTools::jovPosition target(snail->mModelPosition.x + dx, snail->mModelPosition.y + dy);
            benchmark::DoNotOptimize(site->relocateIndividual(snail->mIndividual, target));
        }
    }
}

void BM_MoveSelectedWithBoundViews(benchmark::State &state)
{
    Pond &p = pond();
    bindViews(p);
    for (auto _ : state)
        moveByAction(p);
}

BENCHMARK(BM_MoveSelectedByAction)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_RelocateInPlainLoop)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_MoveSelectedWithBoundViews)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The pond's views and model go while the application object and the
// registries they leave (made after the static pond) are still there.
void releasePond()
{
    Pond &p = pondStorage();
    p.table.reset();
    p.graph.reset();
    p.landscape.reset();
    p.snails.clear();
    if (p.model) {
        p.registry.deleteModel("pond");
        p.registry.releaseDeletedModels();
        p.model = nullptr;
    }
}

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv,
        {{"move 1,000 selected by the action / relocation loop (target 3)", "BM_MoveSelectedByAction",
          "BM_RelocateInPlainLoop"},
         {"move 1,000 selected with a bound graph and table / relocation loop (no target)",
          "BM_MoveSelectedWithBoundViews", "BM_RelocateInPlainLoop"}},
        benchratio::Clock::Real, {nullptr, releasePond});
}
