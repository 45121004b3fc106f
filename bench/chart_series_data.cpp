// Writing a data text of 2 x 100,000 numbers into a line series through its
// data holder, against the plain way: splitting the same text with
// QByteArray::split, reading the numbers and one QLineSeries::replace. Prints
// the ratio (data holder / plain, the fastest of five runs of each); the
// target is 3 at most.
//
// Also a page writing 2,000 slices into a pie series of two through its data
// holder, against the same page writing 200: the slices are added in one
// call and the legend makes its markers once, so the ratio stays near 10
// (target 20 at most; added one at a time it grew with the cube).
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/charts/Chart.h"

#include "OffscreenBenchMain.h"

#include <benchmark/benchmark.h>

#include <QtCharts/QLineSeries>

#include <memory>

namespace {

constexpr int kPoints = 100000;

struct Scene
{
    std::unique_ptr<vornik::Chart> chart;
    QtCharts::QLineSeries *plain = nullptr;
    QByteArray text;
    jovTools::jovString slices200;
    jovTools::jovString slices2000;
};

jovTools::jovString sliceText(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "; s" : "s") + QByteArray::number(i) + ",1";
    return jovTools::jovString(text);
}

Scene &scene()
{
    static Scene s = [] {
        Scene made;
        QByteArray xs, ys;
        for (int i = 0; i < kPoints; ++i) {
            if (i > 0) {
                xs += ',';
                ys += ',';
            }
            xs += QByteArray::number(i);
            ys += QByteArray::number((i * 37) % 1000 / 10.0);
        }
        made.text = xs + "; " + ys;
        jovTools::jovXMLElement element(jovTools::jovString("Chart"));
        element.addElement(new jovTools::jovXMLElement(jovTools::jovString("LineSeries"), "{name:BenchSeries}"));
        element.addElement(
            new jovTools::jovXMLElement(jovTools::jovString("PieSeries"), "{name:BenchPie}{data:a,1; b,2}"));
        made.chart = std::make_unique<vornik::Chart>(nullptr, &element);
        made.slices200 = sliceText(200);
        made.slices2000 = sliceText(2000);
        made.plain = new QtCharts::QLineSeries;
        made.chart->chart()->addSeries(made.plain);
        return made;
    }();
    return s;
}

void BM_SeriesDataHolder(benchmark::State &state)
{
    Scene &s = scene();
    const jovTools::jovString text(s.text);
    for (auto _ : state)
        jovTools::jovDataHolder::setDataHolderValue("BenchSeries", text);
}

void BM_PlainSplitReplace(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        const QList<QByteArray> sets = s.text.split(';');
        const QList<QByteArray> xs = sets.at(0).trimmed().split(',');
        const QList<QByteArray> ys = sets.at(1).trimmed().split(',');
        QVector<QPointF> points;
        points.reserve(xs.size());
        for (int i = 0; i < xs.size(); ++i)
            points.append(QPointF(xs.at(i).toDouble(), ys.at(i).toDouble()));
        s.plain->replace(points);
    }
}

// A page's write of the slices into the pie, which holds two slices of the
// lab's before each write.
void pagesSlices(benchmark::State &state, const jovTools::jovString &slices)
{
    for (auto _ : state) {
        state.PauseTiming();
        jovTools::jovDataHolder::setDataHolderValue("BenchPie", "a,1; b,2");
        state.ResumeTiming();
        const jovTools::pageaccess::PageScope page;
        jovTools::jovDataHolder::setDataHolderValue("BenchPie", slices);
    }
}

void BM_PagePie2000(benchmark::State &state)
{
    pagesSlices(state, scene().slices2000);
}

void BM_PagePie200(benchmark::State &state)
{
    pagesSlices(state, scene().slices200);
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_SeriesDataHolder)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PlainSplitReplace)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PagePie2000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_PagePie200)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runOffscreenWithFastestRatios(
        argc, argv,
        {{"line series data of 2 x 100,000 numbers (target 3)", "BM_SeriesDataHolder", "BM_PlainSplitReplace"},
         {"a page's 2,000 pie slices against 200 (target 20)", "BM_PagePie2000", "BM_PagePie200"}},
        benchratio::Clock::Cpu,
        {[] { scene(); },
         [] {
             // The chart goes with the series it holds.
             scene().plain = nullptr;
             scene().chart.reset();
         }});
}
