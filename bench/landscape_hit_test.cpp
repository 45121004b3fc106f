// Finding individuals under the pointer in a landscape of 10,000 drawn
// individuals of two species (round pictures with transparent corners, so
// the picture test matters) in a view of 1000 x 1000 pixels, against plain
// loops in the same run over the same positions in the same drawing order:
//  - the top-only search at 1,000 points (getTopIndividualAtPoint), against
//    a loop from the last-drawn individual down that applies the same box
//    test (the largest picture's box) and the same picture alpha test;
//  - the rubber-band candidates of a 200 x 200 rectangle
//    (calculateSelCandidates), against a loop that applies the same test of
//    each picture's box against the rectangle and marks the candidates.
// Target: within 2x of the plain loop. Prints each ratio (landscape / plain,
// the fastest of ten runs of each).
#include "app/models/ModelManager.h"
#include "jovTools/base/jovMouse.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/UIIndividual.h"

#include "FieldModel.h"
#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

constexpr int kSize = 1000;
constexpr int kPoints = 1000;
const jovPosition kBandStart(400.0f, 300.0f);
const jovPosition kBandEnd(600.0f, 500.0f);

// A disc on a transparent square.
QImage disc(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, width, height));
    return image;
}

struct World
{
    vornik::ModelManager registry;
    ZylModel::Model *model = nullptr;
    std::unique_ptr<vornik::Landscape> landscape;
    QImage pictures[2];
    std::vector<jovPosition> places; // in drawing order
    std::vector<int> kinds;          // 0 Grass, 1 Rabbit
    std::vector<jovPosition> points;
    jovPosition box;                 // the largest picture
};

World &world()
{
    static World w;
    static bool made = false;
    if (made)
        return w;
    made = true;
    w.model = benchfield::loadFieldModel(w.registry);

    w.pictures[0] = disc(12, 12, QColor(40, 160, 40));
    w.pictures[1] = disc(16, 14, QColor(150, 120, 90));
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
    // One painting: the drawing tool learns the largest picture from it.
    QImage target(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    tool->startDrawingToImage(&target);
    w.landscape->draw();
    tool->endDrawingToImage(&target);
    w.box = tool->getLargestIndividualImage();
    for (const auto &group : w.landscape->getIndividualsByDrawGroup()) {
        for (vornik::UIIndividual *individual : group) {
            w.places.push_back(individual->mViewPosition);
            w.kinds.push_back(individual->mSpeciesName == "Grass" ? 0 : 1);
        }
    }
    std::mt19937 random(56);
    std::uniform_real_distribution<float> coordinate(0.0f, float(kSize));
    for (int i = 0; i < kPoints; ++i)
        w.points.emplace_back(coordinate(random), coordinate(random));

    // The rubber band of the trash tool (which marks candidates like the
    // select tool but never starts a drag), pressed and dragged once.
    jovTools::jovMouse::setMode("trash");
    w.landscape->onMouseDown(kBandStart, false, false, w.landscape.get());
    w.landscape->onMouseDrag(kBandEnd, false, false, w.landscape.get());

    int hits = 0;
    for (const jovPosition &p : w.points)
        hits += w.landscape->getTopIndividualAtPoint(p) ? 1 : 0;
    std::printf("individuals drawn: %zu, largest picture %gx%g, points with a hit: %d of %d\n", w.places.size(),
                double(w.box.x), double(w.box.y), hits, kPoints);
    return w;
}

void BM_LandscapeTopHits(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        int hits = 0;
        for (const jovPosition &p : w.points)
            hits += w.landscape->getTopIndividualAtPoint(p) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}

// The same tests written out: the box of the largest picture, then the
// alpha of the individual's picture under the point.
void BM_PlainTopHits(benchmark::State &state)
{
    World &w = world();
    const float halfW = w.box.x / 2.0f;
    const float halfH = w.box.y / 2.0f;
    for (auto _ : state) {
        int hits = 0;
        for (const jovPosition &p : w.points) {
            for (size_t i = w.places.size(); i-- > 0;) {
                const jovPosition &c = w.places[i];
                if (std::fabs(p.x - c.x) > halfW || std::fabs(p.y - c.y) > halfH)
                    continue;
                const QImage &picture = w.pictures[w.kinds[i]];
                const float dx = p.x - (c.x - float(picture.width()) / 2.0f);
                const float dy = p.y - (c.y - float(picture.height()) / 2.0f);
                if (dx < 0.0f || dy < 0.0f || int(dx) >= picture.width() || int(dy) >= picture.height())
                    continue;
                if (qAlpha(picture.pixel(int(dx), int(dy))) > 0) {
                    ++hits;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(hits);
    }
}

void BM_LandscapeRubberBand(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        w.landscape->calculateSelCandidates();
        benchmark::ClobberMemory();
    }
}

void BM_PlainRubberBand(benchmark::State &state)
{
    World &w = world();
    std::vector<char> candidates(w.places.size());
    const float rw = std::fabs(kBandEnd.x - kBandStart.x);
    const float rh = std::fabs(kBandEnd.y - kBandStart.y);
    const float cx = (kBandEnd.x + kBandStart.x) / 2.0f;
    const float cy = (kBandEnd.y + kBandStart.y) / 2.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < w.places.size(); ++i) {
            const QImage &picture = w.pictures[w.kinds[i]];
            candidates[i] = std::fabs(w.places[i].x - cx) < rw / 2.0f + float(picture.width()) / 2.0f
                            && std::fabs(w.places[i].y - cy) < rh / 2.0f + float(picture.height()) / 2.0f;
        }
        benchmark::DoNotOptimize(candidates.data());
        benchmark::ClobberMemory();
    }
}

constexpr int kRepetitions = 10;

BENCHMARK(BM_LandscapeTopHits)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainTopHits)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_LandscapeRubberBand)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainRubberBand)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv,
        {{"top-only hit test at 1,000 points among 10,000 individuals (target 2)", "BM_LandscapeTopHits",
          "BM_PlainTopHits"},
         {"rubber-band candidates of a 200 x 200 rectangle among 10,000 individuals (target 2)",
          "BM_LandscapeRubberBand", "BM_PlainRubberBand"}},
        benchratio::Clock::Cpu,
        {[] { world(); },
         [] {
             world().landscape.reset();
             vornik::DrawTool::release();
         }});
}
