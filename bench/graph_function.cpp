// A function renderer sampling a curve function at 100,000 points (a "calc
// interval" of one 100,000th of the range) and recalculating its plot
// values, against a plain loop in the same run that evaluates the same kind
// of curve function at the same x values into a std::vector and maps them
// with the graph's linear formula. Prints the ratio (renderer / plain loop,
// the fastest of five runs of each); the target is 1.5 at most.
#include "jovTools/calc/jovFunction.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/graph/jovFunctionRenderer.h"
#include "jovTools/ui/graph/jovGraph.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/xml/jovXMLElement.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>


#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The plot maxima and the interval count are repeated as text in the XML below. Both places must
// change together, or the two sides would sample different ranges.
constexpr int kWidth = 1000;
constexpr int kHeight = 600;
constexpr int kBorder = 10;
constexpr float kMaxX = 100.0f;
constexpr float kMaxY = 100.0f;
constexpr int kIntervals = 100000;

const char *const kFunction = "<Function><Type>poly</Type><Poly.Coefficients>-0.01,1,0</Poly.Coefficients>"
                              "<Interval>-100000</Interval></Function>";

// The graph holds a plain pointer to the tool, so the tool is declared first and destroyed after
// it. The curve is not owned here: it points at a renderer of the graph.
struct Scene
{
    std::unique_ptr<jovTools::jovGraphicsTool> tool;
    std::unique_ptr<jovTools::jovGraph> graph;
    jovTools::jovFunctionRenderer *curve = nullptr;
    std::unique_ptr<jovTools::jovFunction> plainFunction;
};

// Built on the first call and kept. Returning the scene by value leaves the pointers valid,
// because the objects themselves are on the heap.
Scene &scene()
{
    static Scene s = [] {
        Scene made;
        made.tool = std::make_unique<jovTools::jovGraphicsTool>();
        made.graph = std::make_unique<jovTools::jovGraph>(nullptr, made.tool.get(), nullptr);
        const std::string size = "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>" + std::to_string(kWidth)
                                 + "</Width><Height>" + std::to_string(kHeight) + "</Height></ScreenRect>";
        const std::string bounds = "<PlotBounds><MinX>0</MinX><MaxX>100</MaxX><MinY>0</MinY><MaxY>100</MaxY>"
                                   "</PlotBounds>";
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(
            jovTools::jovString(("<Graph>" + size + bounds + "<FunctionRenderer><Type>function</Type>" + kFunction
                                 + "</FunctionRenderer></Graph>")
                                    .c_str())));
        // The renderers are there to be fetched only after the graph has read its XML. The cast
        // gives null if the first one is of another type.
        made.graph->configureWithXML(element.get());
        made.curve = dynamic_cast<jovTools::jovFunctionRenderer *>(made.graph->getGraphRenderers().front());
        std::unique_ptr<jovTools::jovXMLElement> function(
            jovTools::jovXMLElement::createFromString(jovTools::jovString(kFunction)));
        // A second function made from the same XML, so the plain loop sets and evaluates its own
        // object and leaves the renderer's alone.
        made.plainFunction.reset(jovTools::jovFunction::createFunction(function.get(), nullptr));
        return made;
    }();
    return s;
}

void sampleThroughRenderer(Scene &s)
{
    s.curve->recalculatePlotValues();
}

// The buffer is shared with the benchmark and the sample count in main. Clearing it keeps its
// capacity, so later iterations do not allocate it again.
std::vector<jovTools::jovPosition> &plainPoints()
{
    static std::vector<jovTools::jovPosition> points;
    return points;
}

void samplePlain(Scene &s)
{
    static const jovTools::jovString floatType("float");
    jovTools::jovFunction &f = *s.plainFunction;
    // Looked up once. Each step then writes x through this pointer, evaluates and reads the
    // result, in that order.
    jovTools::jovValue *xRole = f.getRoleValue("x");
    const float step = kMaxX / float(kIntervals);
    std::vector<float> xs;
    std::vector<float> ys;
    float x = 0.0f;
    // The step is 100 / 100,000 = 0.001. Rounding builds up as it is added, so x is capped at
    // kMaxX, which puts the last sample exactly on the end of the range. The break inside is what
    // ends the loop, since the capped x never exceeds the maximum.
    while (!(x > kMaxX)) {
        xRole->setValue(&x, floatType);
        f.evaluate();
        float y = 0.0f;
        f.getValue(&y, floatType, 4);
        xs.push_back(x);
        ys.push_back(y);
        if (!(x < kMaxX))
            break;
        x = std::min(x + step, kMaxX);
    }
    // The graph's linear mapping: the fraction of the visible range across
    // the plot, larger values higher.
    const float left = float(kBorder), right = float(kWidth - kBorder);
    // The plot spans 10 to 990 across and 10 to 590 down. A sample at x = 50, y = 25 lands at 10 +
    // 0.5 * 980 = 500 and 10 + 580 * 0.75 = 445; 1 - fy turns the axis, as pixel rows grow
    // downwards.
    const float top = float(kBorder), bottom = float(kHeight - kBorder);
    std::vector<jovTools::jovPosition> &points = plainPoints();
    points.clear();
    for (size_t i = 0; i < xs.size(); ++i) {
        const float fx = xs[i] / kMaxX;
        const float fy = ys[i] / kMaxY;
        points.emplace_back(left + fx * (right - left), top + (bottom - top) * (1.0f - fy));
    }
}

void BM_FunctionRenderer(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        sampleThroughRenderer(s);
        // Handing the points to the library keeps the compiler from dropping the sampling as
        // unused work.
        benchmark::DoNotOptimize(s.curve->getPlottedPoints().data());
    }
}

void BM_PlainSampling(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        samplePlain(s);
        benchmark::DoNotOptimize(plainPoints().data());
    }
}

constexpr int kRepetitions = 5;

BENCHMARK(BM_FunctionRenderer)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainSampling)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv,
        {{"function curve of 100,000 intervals (target 1.5)", "BM_FunctionRenderer", "BM_PlainSampling"}},
        benchratio::Clock::Cpu,
        {[] {
             // Both sides sample once before their sizes are printed, which shows whether they did
             // a like number of points. The first call of scene() also builds it.
             sampleThroughRenderer(scene());
             samplePlain(scene());
             std::printf("samples: renderer %zu, plain %zu\n", scene().curve->getPlottedPoints().size(),
                         plainPoints().size());
         },
         [] {
             // The graph goes before the tool it draws with.
             scene().curve = nullptr;
             // The scene is static and would otherwise be destroyed only after main returns. The
             // curve pointer is cleared first because the renderer goes with its graph.
             scene().graph.reset();
             scene().tool.reset();
         }});
}
