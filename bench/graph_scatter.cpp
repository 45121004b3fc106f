// A scatter plot of 100,000 points through the graph engine against a plain
// loop, both painting into a 1000 x 600 offscreen image in the same run. The
// graph's side hands its scatter renderer the points in one data packet
// (which recalculates the plotted points once) and paints the graph: the
// joined line with a dot at each point, the renderer's defaults. The plain
// side appends the same points to vectors, maps them with the same formula
// and draws them as one polyline. Prints the ratio (graph / plain loop, the
// fastest of five runs of each); the target is 2 at most.
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/graph/jovGraph.h"
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 600;
constexpr int kPoints = 100000;
constexpr int kBorder = 10;
constexpr float kMaxX = float(kPoints);
constexpr float kMaxY = 100.0f;

struct Scene
{
    std::unique_ptr<jovTools::jovGraphicsTool> tool;
    std::unique_ptr<jovTools::jovGraph> graph;
    jovTools::jovScatterGraphRenderer *scatter = nullptr;
    std::vector<float> xs;
    std::vector<float> ys;
    jovTools::jovDataPacket packet;
};

Scene &scene()
{
    static Scene s = [] {
        Scene made;
        std::mt19937 random(49);
        std::uniform_real_distribution<float> value(0.0f, kMaxY);
        for (int i = 0; i < kPoints; ++i) {
            made.xs.push_back(float(i));
            made.ys.push_back(value(random));
        }
        made.packet.addData(made.xs, "x");
        made.packet.addData(made.ys, "y");

        made.tool = std::make_unique<jovTools::jovGraphicsTool>();
        made.graph = std::make_unique<jovTools::jovGraph>(nullptr, made.tool.get(), nullptr);
        const std::string size = "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>" + std::to_string(kWidth)
                                 + "</Width><Height>" + std::to_string(kHeight) + "</Height></ScreenRect>";
        const std::string bounds = "<PlotBounds><MinX>0</MinX><MaxX>" + std::to_string(kPoints)
                                   + "</MaxX><MinY>0</MinY><MaxY>100</MaxY></PlotBounds>";
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
            jovTools::jovString(("<Graph>" + size + bounds
                                 + "<BackgroundColor><R>1</R><G>1</G><B>1</B></BackgroundColor></Graph>")
                                    .c_str())));
        made.graph->configureWithXML(element.get());
        std::unique_ptr<jovTools::jovXMLElement> points(jovTools::jovXMLElement::createFromString(
            "<ScatterRenderer/>"));
        made.scatter = new jovTools::jovScatterGraphRenderer(made.graph.get(), points.get());
        made.graph->addGraphRenderer(made.scatter);
        return made;
    }();
    return s;
}

QImage &target()
{
    static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void plotThroughGraph(Scene &s)
{
    s.scatter->receiveDataPacket(s.packet, true);
    s.graph->render(&target(), QPoint(), QRegion(), QWidget::DrawChildren);
}

void plotPlain(Scene &s)
{
    std::vector<float> xs;
    std::vector<float> ys;
    for (int i = 0; i < kPoints; ++i) {
        xs.push_back(s.xs[size_t(i)]);
        ys.push_back(s.ys[size_t(i)]);
    }
    // The graph's linear mapping: the fraction of the visible range across
    // the plot, larger values higher.
    const float left = float(kBorder), right = float(kWidth - kBorder);
    const float top = float(kBorder), bottom = float(kHeight - kBorder);
    QPolygon line;
    line.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const float fx = (xs[size_t(i)] - 0.0f) / (kMaxX - 0.0f);
        const float fy = (ys[size_t(i)] - 0.0f) / (kMaxY - 0.0f);
        line << QPoint(int(left + fx * (right - left)), int(top + (bottom - top) * (1.0f - fy)));
    }
    QPainter painter(&target());
    painter.fillRect(QRect(0, 0, kWidth, kHeight), Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPolyline(line);
}

void BM_GraphScatter(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        plotThroughGraph(s);
        benchmark::DoNotOptimize(target().constBits());
    }
}

void BM_PlainPolyline(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        plotPlain(s);
        benchmark::DoNotOptimize(target().constBits());
    }
}

// Each is run five times; the fastest run of each is compared, which keeps
// the ratio steady while other work shares the machine.
constexpr int kRepetitions = 5;

BENCHMARK(BM_GraphScatter)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainPolyline)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv, {{"scatter graph of 100,000 points (target 2)", "BM_GraphScatter", "BM_PlainPolyline"}},
        benchratio::Clock::Cpu,
        {[] {
             // Once each before timing.
             plotThroughGraph(scene());
             plotPlain(scene());
         },
         [] {
             // The graph goes before the tool it draws with.
             scene().scatter = nullptr;
             scene().graph.reset();
             scene().tool.reset();
         }});
}
