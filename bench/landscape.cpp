// The landscape on a site of 10,000 individuals of two species (one picture
// each), in a view of 1000 x 1000 pixels, against plain references in the
// same run:
//  - painting through the landscape's layers into an offscreen image, against
//    a painter loop that fills the background and draws the same pictures
//    centred at the same points (target within 1.5x);
//  - refreshFromModel, against a loop that reads the same individuals in
//    random order, converts their positions to view coordinates and builds
//    their picture names as std::string into a reused vector (target within 3x).
// Prints each ratio (landscape / plain, the fastest of ten runs of each).
#include "app/models/ModelManager.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/UIIndividual.h"

#include "FieldModel.h"
#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

constexpr int kSize = 1000;

struct World
{
    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    std::unique_ptr<vornik::Landscape> landscape;
    QImage pictures[2];
    std::vector<jovPosition> places;
    std::vector<int> kinds; // 0 Grass, 1 Rabbit, in drawing order
    QImage target{kSize, kSize, QImage::Format_ARGB32_Premultiplied};
};

World &world()
{
    static World w;
    static bool made = false;
    if (made)
        return w;
    made = true;
    w.model = benchfield::loadFieldModel(w.registry);

    w.pictures[0] = QImage(12, 12, QImage::Format_ARGB32_Premultiplied);
    w.pictures[0].fill(QColor(40, 160, 40, 255));
    w.pictures[1] = QImage(16, 14, QImage::Format_ARGB32_Premultiplied);
    w.pictures[1].fill(QColor(150, 120, 90, 255));
    vornik::DrawTool *tool = vornik::DrawTool::getDrawTool();
    tool->addImage("Grass_0", new QImage(w.pictures[0]));
    tool->addImage("Rabbit_0", new QImage(w.pictures[1]));

    std::unique_ptr<jovXMLElement> element(jovXMLElement::createFromString(
        "<Landscape><ViewId>Field</ViewId><ModelId>field</ModelId><SpeciesDrawOrder>Grass, Rabbit</SpeciesDrawOrder>"
        "<SiteData><Name>Field</Name><BackgroundColor><R>0.4</R><G>0.6</G><B>0.8</B></BackgroundColor></SiteData>"
        "<StartSite>Field</StartSite></Landscape>",
        false, false));
    w.landscape = std::make_unique<vornik::Landscape>(nullptr, tool, element.get());
    w.landscape->resize(kSize, kSize);
    QApplication::processEvents();
    w.landscape->refreshFromModel();
    for (const auto &group : w.landscape->getIndividualsByDrawGroup()) {
        for (vornik::UIIndividual *individual : group) {
            w.places.push_back(individual->mViewPosition);
            w.kinds.push_back(individual->mSpeciesName == "Grass" ? 0 : 1);
        }
    }
    std::printf("individuals drawn: %zu\n", w.places.size());
    return w;
}

void BM_LandscapePaint(benchmark::State &state)
{
    World &w = world();
    vornik::DrawTool *tool = vornik::DrawTool::getDrawTool();
    for (auto _ : state) {
        tool->startDrawingToImage(&w.target);
        w.landscape->draw();
        tool->endDrawingToImage(&w.target);
    }
}

void BM_PlainPaint(benchmark::State &state)
{
    World &w = world();
    const QColor background(102, 153, 204);
    for (auto _ : state) {
        QPainter painter(&w.target);
        painter.fillRect(QRect(0, 0, kSize, kSize), background);
        for (size_t i = 0; i < w.places.size(); ++i) {
            const QImage &picture = w.pictures[w.kinds[i]];
            painter.drawImage(QPointF(w.places[i].x - picture.width() / 2.0, w.places[i].y - picture.height() / 2.0),
                              picture);
        }
    }
}

void BM_LandscapeRefresh(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state)
        w.landscape->refreshFromModel();
}

void BM_PlainRefresh(benchmark::State &state)
{
    World &w = world();
    ZylModel::SimulationSite *site = w.model->getModelSite("Field")->getSimulationSite();
    const jovTools::jovRect view = w.landscape->getViewRect();
    std::vector<std::pair<jovPosition, std::string>> proxies;
    for (auto _ : state) {
        std::list<ZylModel::Individual *> individuals;
        site->getAllIndividualsRandomOrder(individuals);
        proxies.clear();
        for (ZylModel::Individual *individual : individuals) {
            if (!individual->isAlive())
                continue;
            const jovPosition p = individual->getPosition();
            const jovPosition at(kSize * (p.x - view.minPoint.x) / (view.maxPoint.x - view.minPoint.x),
                                 kSize * (1.0f - (p.y - view.minPoint.y) / (view.maxPoint.y - view.minPoint.y)));
            const jovString &name = individual->getSpecies()->getName();
            proxies.emplace_back(at, std::string(name.toCString(), size_t(name.Length())) + "_0");
        }
        benchmark::DoNotOptimize(proxies.data());
    }
}

constexpr int kRepetitions = 10;

BENCHMARK(BM_LandscapePaint)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainPaint)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_LandscapeRefresh)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainRefresh)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Prints the usual table, then for each pair the ratio of the fastest CPU
// time per iteration of the landscape to that of the plain loop.

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv,
        {{"painting 10,000 individuals (target 1.5)", "BM_LandscapePaint", "BM_PlainPaint"},
         {"refreshFromModel of 10,000 individuals (target 3)", "BM_LandscapeRefresh", "BM_PlainRefresh"}},
        benchratio::Clock::Cpu,
        {[] { world(); },
         [] {
             world().landscape.reset();
             vornik::DrawTool::release();
         }});
}
