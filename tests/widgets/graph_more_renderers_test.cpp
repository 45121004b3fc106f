// Bar graphs (and their statistic forms), function curves, the rescaling of
// visible ranges, and vector fields, on offscreen graphs.
#include "graph_test_support.h"
#include "graphics_test_support.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/graph/jovFunctionRenderer.h"
#include "jovTools/ui/graph/jovRescaleRenderer.h"
#include "jovTools/ui/graph/jovVectorFieldRenderer.h"
#include "jovTools/values/jovValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace graphtest;
using jovTools::jovBarRenderer;
using jovTools::jovFunctionRenderer;
using jovTools::jovRescaleRenderer;
using jovTools::jovVectorFieldRenderer;

namespace {

// Colour element shared by the bar, function and vector field fixtures, so that the paint checks
// can look for red pixels. A renderer that gets no colour of its own from a test would not be
// found by those checks.
const char *const kRed = "<Color><R>1</R><G>0</G><B>0</B></Color>";

// Joins count identical Bar elements, each wrapping the same inner keys, and gives an empty string
// for a count of 0. Tests that need unlike bars in one set join several calls, since one call
// cannot vary the keys from bar to bar.
std::string bars(int count, const std::string &inside = "")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<Bar>" + inside + "</Bar>";
    return text;
}

// A statistic that answers with a fixed type and values.
class FixedStat : public jovTools::jovStat
{
public:
    // The type passed here decides which branch of getCurrentDataValues runs. It is not checked
    // against the number of values, so a test can pair any type with any list.
    FixedStat(const char *type, std::vector<float> values) : mType(type), mValues(std::move(values)) {}
    jovString getReturnType() override { return mType; }
    // For the vector type the whole list goes into the packet. For every other type a single float
    // does: the first value, or 0 when the list is empty, which avoids calling front() on an empty
    // vector. Both use the default key.
    void getCurrentDataValues(jovTools::jovDataPacket &packet) override
    {
        if (mType == "SRT_FLOAT_VECTOR")
            packet.addData(mValues, jovTools::jovDataPacket::kDefaultKey);
        else
            packet.addData(mValues.empty() ? 0.0f : mValues.front(), jovTools::jovDataPacket::kDefaultKey);
    }
    jovString getData() override { return jovString(); }
    void setData(jovString) override {}

private:
    jovString mType;
    std::vector<float> mValues;
};

class Bars : public ::testing::Test
{
protected:
    // A 220 x 220 graph (plot 10..210 both ways) showing 0..3 by 0..4 with
    // one red bar renderer.
    std::unique_ptr<TestGraph> graphWith(const std::string &keys)
    {
        // The keys land inside the BarRenderer element after its colour, so callers can pass bar
        // sets, orientation or info box settings alike. A BarRenderer-level key must therefore not
        // be wrapped by the caller.
        auto graph = makeGraph(&tool, plotBounds(0, 3, 0, 4) + "<BarRenderer><Type>bar</Type><RendererId>bars</RendererId>"
                                          + kRed + keys + "</BarRenderer>");
        // Each call points renderer at the bar renderer of the graph just made. A test that builds
        // several graphs must use renderer together with the latest one and keep that graph alive
        // meanwhile.
        renderer = first<jovBarRenderer>(*graph);
        return graph;
    }

    // Every graph is built with a pointer to this tool. As a fixture member it outlives the
    // graphs, which are locals of the test bodies.
    jovTools::jovGraphicsTool tool;
    jovBarRenderer *renderer = nullptr;
};

TEST_F(Bars, TwoSetsOfThreeStandSideBySideInThreeSlots)
{
    // The x range 0..3 does not place the bars: the 200 pixel plot width is divided by the number
    // of bars in a set, and each slot is then divided by the number of sets. Three bars and two
    // sets give slots of 66.67 and bars of 33.33 pixels.
    auto graph = graphWith("<BarSet>" + bars(3) + "</BarSet><BarSet>" + bars(3) + "</BarSet>");
    ASSERT_NE(renderer, nullptr);
    renderer->setBarValues({{1, 2, 3}, {2, 2, 2}}, {});
    const float slot = 200.0f / 3.0f;
    const float width = slot / 2.0f;
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 3; ++k) {
            const jovRect &r = renderer->getBarSets()[size_t(j)].bars[size_t(k)].barRect;
            const float value = j == 0 ? float(k + 1) : 2.0f;
            SCOPED_TRACE(std::to_string(j) + "," + std::to_string(k));
            // The left edge starts one pixel inside the plot, hence 11. Bar 1 of set 1 begins at
            // 11 + 66.67 + 33.33 = 111.
            EXPECT_NEAR(r.minPoint.x, 11.0f + float(k) * slot + float(j) * width, 1e-3);
            EXPECT_NEAR(r.width(), width, 1e-3);
            EXPECT_NEAR(r.maxPoint.y, 210.0f, 1e-3);
            // Four units over 200 pixels make 50 pixels a unit, and client y grows downwards. A
            // value of 3 therefore puts the top at 210 - 150 = 60, while the foot stays at 210.
            EXPECT_NEAR(r.minPoint.y, 210.0f - 50.0f * value, 1e-3);
        }
    }
    // Set 1 (the renderer's colour) paints right of set 0 in the first slot.
    const QImage image = paintGraph(*graph);
    // In the first slot set 0 has value 1 and its top at 160, set 1 has value 2 and its top at
    // 110. Row 200 is inside set 0's bar; row 120 is inside set 1's bar but above set 0's, which
    // tells the two heights apart.
    EXPECT_TRUE(reddish(image, int(11 + width / 2), 200));
    EXPECT_TRUE(reddish(image, int(11 + width * 1.5f), 120));
    EXPECT_FALSE(reddish(image, int(11 + width / 2), 120));
}

TEST_F(Bars, MissingBarSetsAreAddedAndTakeTheRendererColour)
{
    auto graph = graphWith("<BarSet><DefaultColor><R>0</R><G>0</G><B>1</B></DefaultColor>" + bars(2) + "</BarSet>");
    // Three value lists meet one configured set, so two sets have to be created, each with as many
    // bars as there are values. The value 4 is the top of the y range, so every bar covers row
    // 100, where the colours are sampled.
    renderer->setBarValues({{4, 4}, {4, 4}, {4, 4}}, {});
    ASSERT_EQ(renderer->getBarSets().size(), 3u);
    EXPECT_EQ(renderer->getBarSets()[2].bars.size(), 2u);
    const QImage image = paintGraph(*graph);
    const jovRect first = renderer->getBarSets()[0].bars[0].barRect;
    const jovRect third = renderer->getBarSets()[2].bars[0].barRect;
    EXPECT_TRUE(bluish(image, int(first.centerF().x), 100));
    EXPECT_TRUE(reddish(image, int(third.centerF().x), 100));
}

TEST_F(Bars, OrientationIsHorizontalOnlyForAFirstLetterH)
{
    // The flag in each pair is the expected isVertical(). Both cases of the letter are covered,
    // and "x" shows that an unknown word falls back to vertical.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"h", false}, {"Horizontal", false}, {"HORIZ", false}, {"", true}, {"vertical", true}, {"x", true}};
    for (const auto &c : cases) {
        auto graph = graphWith("<BarOrientation>" + c.first + "</BarOrientation>");
        EXPECT_EQ(renderer->isVertical(), c.second) << c.first;
    }
    auto graph = graphWith("<BarOrientation>horizontal</BarOrientation><BarSet>" + bars(2) + "</BarSet>");
    renderer->setBarValues({{1, 3}}, {{0.5f, 0.5f}});
    // Horizontal bars grow rightwards from the plot's left edge, bar 0 at
    // the bottom; they carry no error bars.
    const jovRect &bar0 = renderer->getBarSets()[0].bars[0].barRect;
    // The value axis is now x, where 3 units span 200 pixels: a value of 1 reaches 10 + 66.67 =
    // 76.67. The one pixel inset moves to the slot direction, so the lowest bar ends at 209
    // instead of 210.
    EXPECT_NEAR(bar0.minPoint.x, 10.0f, 1e-3);
    EXPECT_NEAR(bar0.maxPoint.x, 10.0f + 200.0f / 3.0f, 1e-3);
    EXPECT_NEAR(bar0.maxPoint.y, 209.0f, 1e-3);
    EXPECT_FALSE(renderer->getBarSets()[0].bars[0].errorRect.hasPositiveArea());
}

TEST_F(Bars, ErrorBarsNeedAnErrorWidth)
{
    // Two bars of the same value and error differ in ErrorWidth alone, so any difference in their
    // error rectangles comes from that key. The thickness is set on the whole set and is not
    // enough to give the first bar an error bar.
    auto graph = graphWith("<BarSet>" + bars(1) + bars(1, "<ErrorWidth>0.5</ErrorWidth>")
                           + "<DefaultErrorThickness>3</DefaultErrorThickness></BarSet>");
    renderer->setBarValues({{2, 2}}, {{1, 1}});
    const jovTools::jovBarConfig &plain = renderer->getBarSets()[0].bars[0];
    const jovTools::jovBarConfig &wide = renderer->getBarSets()[0].bars[1];
    EXPECT_FALSE(plain.errorRect.width() > 0.0f);
    ASSERT_TRUE(wide.errorRect.hasPositiveArea());
    // ErrorWidth is a fraction of the bar's width, not a pixel count. Vertically the value 2 puts
    // the bar's top at 110, and an error of 1 reaches 50 pixels to either side, from 60 to 160.
    EXPECT_NEAR(wide.errorRect.width(), wide.barRect.width() * 0.5f, 1e-3);
    EXPECT_NEAR(wide.errorRect.minPoint.y, 110.0f - 50.0f, 1e-3);
    EXPECT_NEAR(wide.errorRect.maxPoint.y, 110.0f + 50.0f, 1e-3);
    // Unset on the bar and the set, the error bar takes the renderer colour:
    // red above the bar's top, where the bar itself is not.
    const QImage image = paintGraph(*graph);
    // Row 80 lies between the error bar's upper end at 60 and the bar's top at 110, so red found
    // there can come from the error bar but not from the bar.
    EXPECT_GT(redAround(image, int(wide.barRect.centerF().x), 80, 2), 0);
    EXPECT_EQ(redAround(image, int(plain.barRect.centerF().x), 80, 2), 0);
}

TEST_F(Bars, TheHoverBoxShowsTheBarUnderTheClickPoint)
{
    struct Case
    {
        std::string label;
        std::string text;
    };
    // BAR_VALUE[2] is replaced at each place it occurs, with 3.14159 cut to two figures; BAR_LABEL
    // takes the bar's own label. A YLabel gives the label and the value to four figures instead.
    // HIDE_LABEL in either key empties the text, although the bar still counts as hovered.
    const std::vector<Case> cases = {
        {"<Label>v=BAR_VALUE[2] of BAR_LABEL, BAR_VALUE[2]</Label>", "v=3.1 of tall, 3.1"},
        {"<Label>HIDE_LABEL</Label>", ""},
        {"<YLabel>Count</YLabel>", "Count: 3.142"},
        {"<YLabel>HIDE_LABEL</YLabel>", ""},
    };
    for (const Case &c : cases) {
        auto graph = graphWith("<InfoBox>" + c.label + "</InfoBox><BarSet>" + bars(1, "<Label>tall</Label>") + bars(1)
                               + "</BarSet>");
        renderer->setBarValues({{3.14159f, 1}}, {});
        EXPECT_FALSE(renderer->isBarHovered());
        // Two bars give slots of 100 pixels, so bar 0 spans 11 to 111 and, at 50 pixels a unit,
        // rises to about row 53. The point (50, 150) is inside it. The recalculation afterwards is
        // what lets the renderer match the new click point with its bars.
        graph->setClickPoint(jovPosition(50, 150));
        graph->recalculateAllGraphRenderers();
        ASSERT_TRUE(renderer->isBarHovered());
        EXPECT_FLOAT_EQ(renderer->getHoveredValue(), 3.14159f);
        EXPECT_EQ(asText(renderer->hoverText()), c.text) << c.label;
        paintGraph(*graph);
        EXPECT_TRUE(renderer->getSecondDraw());
    }
}

TEST_F(Bars, SetBarValueStaysWithinTheConfiguredBars)
{
    auto graph = graphWith("<BarSet>" + bars(2) + "</BarSet>");
    renderer->setBarValues({{1, 2}}, {});
    EXPECT_EQ(renderer->getStackCount(), 2);
    // The arguments are value, bar index and set index. Bar 2 of a two-bar set and set 1 of a
    // one-set renderer are both refused and leave the data alone, unlike setBarValues, which adds
    // missing sets.
    EXPECT_FALSE(renderer->setBarValue(9, 2, 0));
    EXPECT_FALSE(renderer->setBarValue(9, 0, 1));
    EXPECT_EQ(seriesValues(*renderer, 0), (std::vector<float>{1, 2}));
    EXPECT_TRUE(renderer->setBarValue(9, 1, 0));
    EXPECT_EQ(seriesValues(*renderer, 0), (std::vector<float>{1, 9}));
}

TEST_F(Bars, AnImageOnTheBottomHidesTheLabel)
{
    auto *green = new QImage(6, 6, QImage::Format_ARGB32);
    green->fill(Qt::green);
    // The image is registered once under the name that the Image key uses, and both passes of the
    // loop share it through the fixture's tool.
    tool.addImage("dot", green);
    // The label is blue so that its pixels can be told from the green image and the red bar.
    const std::string blueLabel = "<Label>WWWW</Label><LabelColor><R>0</R><G>0</G><B>1</B></LabelColor>";
    for (bool onBottom : {false, true}) {
        auto graph = graphWith("<BarSet>" + bars(1, blueLabel + "<Image>dot</Image><ImageOnBottom>"
                                                        + (onBottom ? "true" : "false") + "</ImageOnBottom>")
                               + "</BarSet>");
        renderer->setBarValues({{2}}, {});
        const QImage image = paintGraph(*graph);
        int blue = 0;
        // Rows 211 to 219 are the margin under the plot, where the label is drawn. Blue pixels are
        // counted across the middle of it because the exact shape of the letters depends on the
        // font.
        for (int y = 211; y < 220; ++y) {
            for (int x = 60; x < 160; ++x)
                blue += bluish(image, x, y) ? 1 : 0;
        }
        // The single bar is centred near x = 111 with its top at 110. The 6 pixel image thus
        // covers row 105 when it sits on top of the bar, and row 215 when it sits below the axis.
        const QColor below = image.pixelColor(110, 215);
        const QColor above = image.pixelColor(110, 105);
        if (onBottom) {
            EXPECT_EQ(blue, 0);
            EXPECT_EQ(below.green(), 255);
        } else {
            EXPECT_GT(blue, 0);
            EXPECT_EQ(above.green(), 255);
        }
    }
}

TEST_F(Bars, StatisticBarsWithoutALoaderShowNothing)
{
    // The bar names a statistic, but nothing here can load it. The list stays empty, and the steps
    // and the paint that follow must get by without any statistic or value.
    auto graph = makeGraph(&tool, plotBounds(0, 3, 0, 4)
                                      + "<BarRenderer><Type>bar-stat</Type><BarSet><Bar><Stat>POP_SIZE</Stat></Bar>"
                                        "</BarSet></BarRenderer>");
    auto *stat = first<jovTools::jovStatBarGraphRenderer>(*graph);
    ASSERT_NE(stat, nullptr);
    EXPECT_TRUE(stat->getStatistics().empty());
    graph->onStep(1);
    graph->onStep(2);
    EXPECT_TRUE(seriesValues(*stat, 0).empty());
    paintGraph(*graph);
}

TEST_F(Bars, HistogramsSkipStatisticsOfTheWrongTypeEveryStep)
{
    // The recorder has to exist before the steps run, because the alerts it collects are raised
    // during onStep.
    graphicstest::AlertRecorder alerts;
    auto graph = makeGraph(&tool, plotBounds(0, 3, 0, 4));
    auto *histogram = new jovTools::jovStatHistogramRenderer(graph.get(), nullptr);
    graph->addGraphRenderer(histogram);
    // The unsuitable statistic is added first, so the test also shows that it takes up no place:
    // the vector one still fills series 0, and there is one data collection and one bar set.
    histogram->addStatistic(new FixedStat("SRT_FLOAT", {5}));
    histogram->addStatistic(new FixedStat("SRT_FLOAT_VECTOR", {1, 2, 3}));
    // The same step number is sent twice. The type is checked again on each call, which gives two
    // alerts, while the values are replaced and not appended.
    graph->onStep(1);
    graph->onStep(1);
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(alerts.alerts.front(), "|stat histograms must uses stats of type: SRT_FLOAT_VECTOR");
    EXPECT_EQ(seriesValues(*histogram, 0), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(histogram->getDataSetCollections().size(), 1u);
    EXPECT_EQ(histogram->getBarSets().size(), 1u);
}

// ---------------------------------------------------------------------------
// function curves

class FunctionCurve : public ::testing::Test
{
protected:
    // A graph over 0..10 by 0..20 with one function renderer drawing y = 2x.
    std::unique_ptr<TestGraph> graphWith(const std::string &interval, const std::string &keys = "",
                                         const std::string &bounds = plotBounds(0, 10, 0, 20))
    {
        // Coefficients run from the highest power down, so "2,0" is 2x + 0. The interval text goes
        // inside the Function element and the keys go beside it, in the renderer element.
        auto graph = makeGraph(&tool, bounds + "<FunctionRenderer><Type>function</Type>" + kRed
                                          + "<Function><Type>poly</Type><Poly.Coefficients>2,0</Poly.Coefficients>"
                                          + interval + "</Function>" + keys + "</FunctionRenderer>");
        curve = first<jovFunctionRenderer>(*graph);
        return graph;
    }

    jovTools::jovGraphicsTool tool;
    jovFunctionRenderer *curve = nullptr;
};

TEST_F(FunctionCurve, TheCalcIntervalChoosesTheSamples)
{
    struct Case
    {
        std::string interval;
        float min;
        float max;
        std::vector<float> xs;
    };
    // A positive interval is a step, and the maximum is added when the steps miss it: 3 over 0..10
    // gives 0, 3, 6, 9 and then 10. A negative one is a number of equal parts: -4 over 0..1 steps
    // by 0.25. Equal ends give one sample, and a minimum above the maximum gives none.
    const std::vector<Case> cases = {
        {"2", 0, 10, {0, 2, 4, 6, 8, 10}},
        {"3", 0, 10, {0, 3, 6, 9, 10}},
        {"-4", 0, 1, {0, 0.25f, 0.5f, 0.75f, 1}},
        {"1", 3, 3, {3}},
        {"1", 4, 3, {}},
    };
    for (const Case &c : cases) {
        // Both ends are given explicitly, so the samples do not depend on the plot bounds of
        // 0..10.
        auto graph = graphWith("<Interval>" + c.interval + "</Interval>",
                               "<Function.Interval.Min>" + std::to_string(c.min) + "</Function.Interval.Min>"
                                   + "<Function.Interval.Max>" + std::to_string(c.max) + "</Function.Interval.Max>");
        ASSERT_NE(curve, nullptr);
        const std::vector<float> xs = seriesValues(*curve, 0);
        ASSERT_EQ(xs.size(), c.xs.size()) << c.interval;
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.xs[i], 1e-5) << c.interval;
        const std::vector<float> ys = seriesValues(*curve, 1);
        for (size_t i = 0; i < ys.size(); ++i)
            EXPECT_NEAR(ys[i], 2 * c.xs[i], 1e-4);
    }
}

TEST_F(FunctionCurve, ACalcIntervalOfZeroKeepsThePreviousCurve)
{
    auto graph = graphWith("<Interval>5</Interval>");
    ASSERT_EQ(seriesValues(*curve, 0), (std::vector<float>{0, 5, 10}));
    float zero = 0.0f;
    // The interval is changed through the function's role value after a good curve exists. A step
    // of 0 would never reach the maximum, so the recalculation that the new bounds set off must
    // leave the old samples, even though they run past the new end at 4.
    curve->getFunction()->getRoleValue("calc interval")->setValue(&zero, "float");
    graph->setPlotBounds(jovRect(0, 4, 0, 20));
    EXPECT_EQ(seriesValues(*curve, 0), (std::vector<float>{0, 5, 10}));
}

TEST_F(FunctionCurve, WithoutAnIntervalTheCurveFollowsThePlotBounds)
{
    auto graph = graphWith("<Interval>1</Interval>");
    EXPECT_EQ(seriesValues(*curve, 0).size(), 11u);
    // Neither Function.Interval.Min nor Max is set, so the samples span what is visible: 0..10 by
    // 1 gave 11 of them, and 2..5 gives 4. The comparisons use the bounds read back from the
    // graph, since those may differ slightly from the ones requested.
    graph->setPlotBounds(jovRect(2, 5, 0, 20));
    // From the visible minimum by whole steps to the visible maximum.
    const jovRect visible = graph->getPlotBounds();
    std::vector<float> xs = seriesValues(*curve, 0);
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_NEAR(xs.front(), 2, 0.01);
    EXPECT_FLOAT_EQ(xs.front(), visible.minPoint.x);
    EXPECT_FLOAT_EQ(xs[1], visible.minPoint.x + 1);
    EXPECT_FLOAT_EQ(xs.back(), visible.maxPoint.x);
    // The function's parameters redraw the curve.
    curve->getFunction()->setFunctionValues("coefficients=1,1");
    const std::vector<float> ys = seriesValues(*curve, 1);
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_FLOAT_EQ(ys[i], xs[i] + 1);
    // A curve does not widen the data range unless asked.
    EXPECT_FALSE(graph->calcDataRange(jovTools::GRAPH_Y_AXIS));
}

TEST_F(FunctionCurve, ArchivedCurvesStayBesideTheCurrentOne)
{
    auto graph = graphWith("<Interval>1</Interval>", "<ArchivedDataSetLimit>2</ArchivedDataSetLimit>");
    // The curve made with the graph and three more would be four, but the limit of 2 counts
    // archived curves alone. The oldest is dropped, leaving two archived and one current.
    for (int i = 0; i < 3; ++i)
        curve->recalculatePlotValues();
    EXPECT_EQ(curve->getDataSetCollections().size(), 3u);
    graph->setPlotBounds(jovRect(0, 2, 0, 20));
    // The active curve is the newest one.
    EXPECT_EQ(seriesValues(*curve, 0), (std::vector<float>{0, 1, 2}));
}

TEST_F(FunctionCurve, PointSettingsComeFromTheFunctionKeys)
{
    auto graph = graphWith("<Interval>1</Interval>",
                           "<Scatter.ConnectPoints>false</Scatter.ConnectPoints><Scatter.PointRadius>4</Scatter.PointRadius>"
                           "<Scatter.PointImage>dot</Scatter.PointImage>");
    // The Scatter keys stand in the renderer element and have no effect here: the points stay
    // connected, with a radius of 1 and no image.
    EXPECT_TRUE(curve->getConnectPoints());
    EXPECT_EQ(curve->getPointRadius(), 1);
    EXPECT_TRUE(curve->getPointImage().IsEmpty());
    // The curve is drawn: red on the line y = 2x (x = 5 at the plot's middle).
    const QImage image = paintGraph(*graph);
    // At x = 5 the function gives 10, half of both ranges, so the curve passes through pixel (110,
    // 110), with 100 of the 200 plot pixels on either side.
    EXPECT_GT(redAround(image, 110, 110, 2), 0);
}

TEST_F(FunctionCurve, NothingIsSampledWithoutAFunction)
{
    // The function type is one that cannot be created, so getFunction() is null. Building the
    // graph, reading the series and painting must all cope with that.
    auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 10) + "<FunctionRenderer><Type>function</Type>"
                                                               "<Function><Type>nosuchkind</Type></Function>"
                                                               "</FunctionRenderer>");
    curve = first<jovFunctionRenderer>(*graph);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->getFunction(), nullptr);
    EXPECT_TRUE(seriesValues(*curve, 0).empty());
    paintGraph(*graph);
}

// ---------------------------------------------------------------------------
// rescaling

class Rescale : public ::testing::Test
{
protected:
    // A graph whose visible and scroll ranges are the bounds, a scatter of
    // the x values and a rescale renderer with the keys.
    std::unique_ptr<TestGraph> graphWith(const std::string &bounds, const std::string &keys,
                                         const std::vector<float> &xs)
    {
        auto graph = makeGraph(&tool, bounds + "<ScatterRenderer><Type>scatter</Type></ScatterRenderer>"
                                               "<RescaleRenderer><Type>rescale</Type>"
                                          + keys + "</RescaleRenderer>");
        // The rescale renderer is fetched through its own accessor because it is not in the list
        // of drawing renderers. It must be present before the data arrive, as giveXY below already
        // triggers a rescale.
        rescaler = dynamic_cast<jovRescaleRenderer *>(graph->getRescaleRenderer());
        // All y values are 0, which lies within the y bounds used by these tests, so the cases
        // concern the x axis.
        giveXY(*first<jovScatterGraphRenderer>(*graph), xs, std::vector<float>(xs.size(), 0.0f));
        return graph;
    }

    jovTools::jovGraphicsTool tool;
    jovRescaleRenderer *rescaler = nullptr;
};

TEST_F(Rescale, EndsGrowShrinkAndFollowFixedSizes)
{
    struct Case
    {
        float lo, hi;
        std::vector<float> data;
        std::string keys;
        bool changed;
        float newLo, newHi;
    };
    // Without keys an end grows to take in the data, 12.5 giving 13, but does not shrink. A MaxX
    // shrink threshold of 0.5 lets the end fall until the data fill half the range: 30 of 60. A
    // fixed size of 50 keeps the width and moves the range to end at the data's 60. RescaleMax
    // false pins the upper end at 10 while the lower one follows to -3.
    const std::vector<Case> cases = {
        {0, 10, {0, 12}, "", true, 0, 12},
        {0, 10, {0, 12.5f}, "", true, 0, 13},
        {0, 10, {2, 8}, "", false, 0, 10},
        {0, 100, {0, 30}, "<Rescale.ShrinkThresholds><MinX>0</MinX><MaxX>0.5</MaxX></Rescale.ShrinkThresholds>", true,
         0, 60},
        {0, 50, {20, 60}, "<Rescale.FixedSizes><X>50</X></Rescale.FixedSizes>", true, 10, 60},
        {0, 10, {-3, 12}, "<Rescale.RescaleMax>false</Rescale.RescaleMax>", true, -3, 10},
    };
    for (const Case &c : cases) {
        auto graph = graphWith(plotBounds(c.lo, c.hi, 0, 10), c.keys, c.data);
        ASSERT_NE(rescaler, nullptr);
        // The data change already rescaled once: start again from the bounds.
        graph->setPlotBounds(jovRect(c.lo, c.hi, 0, 10));
        SCOPED_TRACE(c.keys + " " + std::to_string(c.data.back()));
        EXPECT_EQ(rescaler->rescale(jovTools::GRAPH_X_AXIS), c.changed);
        // The scrollers hold the bounds to about a thousandth of their range.
        EXPECT_NEAR(graph->getPlotBounds().minPoint.x, c.newLo, 0.01);
        EXPECT_NEAR(graph->getPlotBounds().maxPoint.x, c.newHi, 0.01);
    }
}

// As a run's data outgrow the axes, the grown ends are ones at which every
// tick's label reads the value where the tick stands (evenly split, 0..170
// would put ticks at 102 and 136 labelled "100" and "140"), and the axes
// still take every point in without growing far beyond it.
TEST_F(Rescale, AGrownAxisLabelsEachTickWithTheValueWhereItStands)
{
    // Six majors divide x into five parts and four divide y into three. A range of 0..150 would
    // put the x majors at 0, 30, 60 and so on, all exact with two figures.
    const std::string labTicks = "<TickMarkRenderer><Type>tickmarks</Type><Ticks.Axis>x</Ticks.Axis>"
                                 "<Ticks.MajorNumber>6</Ticks.MajorNumber><Ticks.MinorNumber>1</Ticks.MinorNumber>"
                                 "</TickMarkRenderer>"
                                 "<TickMarkRenderer><Type>tickmarks</Type><Ticks.Axis>y</Ticks.Axis>"
                                 "<Ticks.MajorNumber>4</Ticks.MajorNumber></TickMarkRenderer>";
    struct Case
    {
        const char *name;
        // Tick renderers, optionally followed by a Rescale key. The loop splits them, because the
        // key belongs inside the RescaleRenderer element.
        std::string children;
        jovRect start;
        // The data after step n: points (0, 0) to (x, y).
        float (*x)(int);
        float (*y)(int);
    };
    // By step 400 each case is far outside its start: x = 400 and y = 4000, then -400 and -2800,
    // then x = 148 on an axis that began at 8. The fixed width case first passes its end of 50
    // after step 200 and then slides.
    const std::vector<Case> cases = {
        {"the lab's population graph", labTicks, jovRect(0, 100, 0, 300), [](int n) { return float(n); },
         [](int n) { return float(n * n) / 40.0f; }},
        {"minimum ends growing", labTicks, jovRect(0, 100, 0, 300), [](int n) { return -float(n); },
         [](int n) { return -7.0f * float(n); }},
        {"minor values shown, five majors",
         "<TickMarkRenderer><Type>tickmarks</Type><Ticks.Axis>x</Ticks.Axis><Ticks.MajorNumber>5</Ticks.MajorNumber>"
         "<Ticks.MinorNumber>1</Ticks.MinorNumber><Ticks.ShowMinorValues>true</Ticks.ShowMinorValues>"
         "</TickMarkRenderer>",
         jovRect(0, 8, 0, 10), [](int n) { return 0.37f * float(n); }, [](int) { return 1.0f; }},
        {"a fixed width following the data", labTicks + "<Rescale.FixedSizes><X>50</X></Rescale.FixedSizes>",
         jovRect(0, 50, 0, 300), [](int n) { return float(n) / 4.0f; }, [](int) { return 1.0f; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // When no Rescale key is found the position is npos. The first substr then takes the whole
        // string, and the keys stay empty.
        const size_t fixedAt = c.children.find("<Rescale.");
        const std::string ticks = c.children.substr(0, fixedAt);
        const std::string keys = fixedAt == std::string::npos ? "" : c.children.substr(fixedAt);
        auto graph = makeGraph(&tool, plotBounds(c.start.minPoint.x, c.start.maxPoint.x, c.start.minPoint.y,
                                                 c.start.maxPoint.y)
                                          + ticks + "<ScatterRenderer><Type>scatter</Type></ScatterRenderer>"
                                          + "<RescaleRenderer><Type>rescale</Type>" + keys + "</RescaleRenderer>",
                               420, 220);
        auto *points = first<jovScatterGraphRenderer>(*graph);
        ASSERT_NE(points, nullptr);
        int grown = 0;
        jovRect before = graph->getPlotBounds();
        // The data grow in small steps because every new point may rescale the axes, and the
        // labels must be right at each range on the way, not just the last.
        for (int n = 1; n <= 400; ++n) {
            giveXY(*points, {0.0f, c.x(n)}, {0.0f, c.y(n)});
            const jovRect bounds = graph->getPlotBounds();
            if (bounds.minPoint.x != before.minPoint.x || bounds.maxPoint.x != before.maxPoint.x
                || bounds.minPoint.y != before.minPoint.y || bounds.maxPoint.y != before.maxPoint.y)
                ++grown;
            before = bounds;
            // A fixed width keeps only the newest x in sight.
            const float firstX = keys.empty() ? std::min(0.0f, c.x(n)) : c.x(n);
            // ASSERT is used inside the loops so that a failure stops the test at once instead of
            // repeating itself for hundreds of steps.
            ASSERT_TRUE(bounds.minPoint.x <= firstX && bounds.maxPoint.x >= std::max(0.0f, c.x(n))) << n;
            ASSERT_TRUE(bounds.minPoint.y <= std::min(0.0f, c.y(n)) && bounds.maxPoint.y >= std::max(0.0f, c.y(n)))
                << n;
            for (jovGraphRenderer *renderer : graph->getGraphRenderers()) {
                auto *marks = dynamic_cast<jovTools::jovTickMarkRenderer *>(renderer);
                if (!marks)
                    continue;
                // The scrollers round a visible range they scroll to about a
                // thousandth of their whole range.
                const float step = (marks->isXAxis() ? bounds.width() : bounds.height())
                                   / float(marks->getMajorNumber() - 1);
                for (const jovTools::TickMarkData &tick : marks->getTickMarks()) {
                    if (tick.text.IsEmpty())
                        continue;
                    jovPosition at = tick.textPosition;
                    jovPosition value;
                    // The drawn position is converted back into a graph value, so the label is
                    // compared with where the tick really stands and not with the number it was
                    // made from.
                    graph->getGraphPointForClientPoint(at, value, nullptr, nullptr);
                    const float stands = marks->isXAxis() ? value.x : value.y;
                    ASSERT_NEAR(tick.text.ToDouble(), stands, step * 0.01)
                        << "step " << n << ": the tick at " << stands << " reads " << asText(tick.text);
                    // A grown axis lands where two figures are all its labels need.
                    const bool axisGrew = marks->isXAxis() ? bounds.width() != c.start.width()
                                                                  || bounds.minPoint.x != c.start.minPoint.x
                                                           : bounds.height() != c.start.height()
                                                                  || bounds.minPoint.y != c.start.minPoint.y;
                    if (axisGrew) {
                        ASSERT_EQ(asText(tick.text), asText(jovSigFig(stands, 2))) << "step " << n;
                    }
                }
            }
        }
        // Guards against an empty success: if the axes hardly moved, the checks above would have
        // said nothing about grown ends.
        EXPECT_GT(grown, 3);
        // Grown as far as the data and a tidy end need, not without end.
        const jovRect last = graph->getPlotBounds();
        // The bound is half as much again as the farthest x, so 400 allows an end up to 600 and
        // 148 up to 222. The floor of 50 keeps the bound from falling below a small starting
        // range.
        const float far = std::max(std::fabs(c.x(400)), 50.0f);
        EXPECT_LE(std::max(std::fabs(last.minPoint.x), std::fabs(last.maxPoint.x)), 1.5f * far);
    }
}

TEST_F(Rescale, RunsAfterStepsAndDataChangesButNotOnLogAxes)
{
    // rescale is not called here: the new data alone take the end from 10 to 12.
    auto graph = graphWith(plotBounds(0, 10, 0, 10), "", {0, 12});
    // Not one of the drawing renderers.
    EXPECT_EQ(graph->getGraphRenderers().size(), 1u);
    EXPECT_FLOAT_EQ(graph->getPlotBounds().maxPoint.x, 12);

    // This call points rescaler at the log graph. The data reach 500, far past the end at 10, yet
    // on a log axis the rescale reports no change and the end stays.
    auto logGraph = graphWith(plotBounds(1, 10, 1, 10) + "<LogScaleBase><X>10</X><Y>10</Y></LogScaleBase>", "",
                              {1, 500});
    EXPECT_FALSE(rescaler->rescale(jovTools::GRAPH_X_AXIS));
    EXPECT_FLOAT_EQ(logGraph->getPlotBounds().maxPoint.x, 10);
}

TEST_F(Rescale, SearchesThatCannotEndReturnWithinTheirBound)
{
    // No width (the bounds of a graph without "PlotBounds" reset): the data
    // give the range.
    auto flat = graphWith("", "", {2, 12});
    // The reset has to follow graphWith, because handing over the data there may already have
    // rescaled the axis and given it a width.
    flat->resetBounds();
    ASSERT_FLOAT_EQ(flat->getPlotBounds().width(), 0);
    EXPECT_TRUE(rescaler->rescale(jovTools::GRAPH_X_AXIS));
    EXPECT_NEAR(flat->getPlotBounds().minPoint.x, 2, 0.01);
    EXPECT_NEAR(flat->getPlotBounds().maxPoint.x, 12, 0.01);

    // A grow threshold of 0 can never be met: the end stays.
    auto graph = graphWith(plotBounds(0, 10, 0, 10),
                           "<Rescale.GrowThresholds><MinX>0</MinX><MaxX>0</MaxX><MinY>0</MinY><MaxY>1</MaxY>"
                           "</Rescale.GrowThresholds>",
                           {0, 12});
    // The steady clock does not jump when the system time is set. The generous limit separates a
    // bounded search from a runaway one without depending on the machine's speed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rescaler->rescale(jovTools::GRAPH_X_AXIS));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FLOAT_EQ(graph->getPlotBounds().maxPoint.x, 10);
}

// ---------------------------------------------------------------------------
// vector fields

class Field : public ::testing::Test
{
protected:
    // A 220 x 120 graph (plot 10..210 by 10..110) over 0..10 by 0..5. The
    // field is (1 + x, y).
    std::unique_ptr<TestGraph> graphWith(const std::string &keys, const std::string &interval = "",
                                         bool second = true)
    {
        // The coefficients begin with the constant, then y, then x: 1,0,1,0 is 1 + x, and 0,1,0,0
        // in the second function is y. The interval goes into the first function alone and carries
        // the steps for both axes.
        const std::string f1 = "<Function1><Type>polyxy</Type><PolyXY.Order.X>1</PolyXY.Order.X>"
                               "<PolyXY.Order.Y>1</PolyXY.Order.Y><PolyXY.Coefficients>1,0,1,0</PolyXY.Coefficients>"
                               + interval + "</Function1>";
        const std::string f2 = "<Function2><Type>polyxy</Type><PolyXY.Order.X>1</PolyXY.Order.X>"
                               "<PolyXY.Order.Y>1</PolyXY.Order.Y><PolyXY.Coefficients>0,1,0,0</PolyXY.Coefficients>"
                               "</Function2>";
        auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 5) + "<VectorFieldRenderer><Type>vectorfield</Type>" + kRed
                                          + f1 + (second ? f2 : "") + keys + "</VectorFieldRenderer>",
                               220, 120);
        field = first<jovVectorFieldRenderer>(*graph);
        return graph;
    }

    // Arrow length in pixels, as base and tip are both client positions.
    static float length(const jovVectorFieldRenderer::Arrow &a)
    {
        return std::hypot(a.tip.x - a.base.x, a.tip.y - a.base.y);
    }

    jovTools::jovGraphicsTool tool;
    jovVectorFieldRenderer *field = nullptr;
};

TEST_F(Field, GridCountsOrCalcIntervalsGiveTheSteps)
{
    // Two routes to the same grid. Ten by five points over 200 by 100 pixels make steps of 20, and
    // the IntervalX of 3 beside them is overruled. With no counts, an interval of 1 unit is also
    // 20 pixels.
    for (const auto &keys : {std::pair<std::string, std::string>{"<GridXPoints>10</GridXPoints><GridYPoints>5</GridYPoints>",
                                                                "<IntervalX>3</IntervalX>"},
                             std::pair<std::string, std::string>{"", "<IntervalX>1</IntervalX><IntervalY>1</IntervalY>"}}) {
        auto graph = graphWith(keys.first, keys.second);
        ASSERT_NE(field, nullptr);
        EXPECT_FLOAT_EQ(field->getGridStep().x, 20);
        EXPECT_FLOAT_EQ(field->getGridStep().y, 20);
        const auto arrows = field->arrows();
        ASSERT_EQ(arrows.size(), 50u);
        for (int c = 0; c < 10; ++c) {
            for (int r = 0; r < 5; ++r) {
                // Arrows are stored column by column, and each base is the centre of its cell.
                // Column 2, row 3 is arrow 13, with its base at (60, 80).
                const jovPosition base = arrows[size_t(c * 5 + r)].base;
                EXPECT_FLOAT_EQ(base.x, 10.0f + 10.0f + 20.0f * float(c));
                EXPECT_FLOAT_EQ(base.y, 10.0f + 10.0f + 20.0f * float(r));
            }
        }
    }
}

TEST_F(Field, RegionsLimitTheArrows)
{
    // Bases stand at half units such as 0.5 and 1.5, so none falls on a region's border. The
    // exclusion from 1 to 3 removes those at 1.5 and 2.5 on both axes, four in all.
    auto graph = graphWith("<IncludeRegion><MinX>0</MinX><MaxX>5</MaxX><MinY>0</MinY><MaxY>5</MaxY></IncludeRegion>"
                           "<ExcludeRegion><MinX>1</MinX><MaxX>3</MaxX><MinY>1</MinY><MaxY>3</MaxY></ExcludeRegion>",
                           "<IntervalX>1</IntervalX><IntervalY>1</IntervalY>");
    const auto arrows = field->arrows();
    ASSERT_FALSE(arrows.empty());
    int excludedArea = 0;
    for (const auto &arrow : arrows) {
        jovPosition base = arrow.base;
        jovPosition data;
        graph->getGraphPointForClientPoint(base, data, nullptr, nullptr);
        EXPECT_LT(data.x, 5.0f);
        excludedArea += data.x > 1 && data.x < 3 && data.y > 1 && data.y < 3 ? 1 : 0;
    }
    EXPECT_EQ(excludedArea, 0);
    // 5 columns of 5 less the 2 x 2 inside the exclusion; the right half
    // keeps its empty columns.
    EXPECT_EQ(arrows.size(), 21u);
    // One vector per grid column, so all ten columns remain although five of them hold no arrow.
    EXPECT_EQ(field->getDataSet(0, false)->getFloatVectorCount(), 10);
}

TEST_F(Field, TheAmplitudeScalesTheArrows)
{
    // A positive amplitude is the longest arrow's length in grid steps: 0.5 of 20 pixels is 10. A
    // negative one gives every arrow the same length. Otherwise lengths follow the field, which
    // runs from about 1.6 at (0.5, 0.5) to 11.4 at (9.5, 4.5).
    for (const auto &c : {std::pair<float, float>{1, 20}, {0.5f, 10}, {-1, 20}}) {
        auto graph = graphWith("<GridXPoints>10</GridXPoints><GridYPoints>5</GridYPoints><ArrowAmplitude>"
                               + std::to_string(c.first) + "</ArrowAmplitude>");
        // These starting values give way to the first arrow. With no arrows at all, longest would
        // stay 0 and the check below would fail.
        float longest = 0;
        float shortest = 1e9f;
        for (const auto &arrow : field->arrows()) {
            longest = std::max(longest, length(arrow));
            shortest = std::min(shortest, length(arrow));
        }
        EXPECT_NEAR(longest, c.second, 1e-3) << c.first;
        if (c.first < 0)
            EXPECT_NEAR(shortest, c.second, 1e-3);
        else
            EXPECT_LT(shortest, longest * 0.5f);
    }
    // Drawn in the renderer's colour from each base.
    auto graph = graphWith("<GridXPoints>10</GridXPoints><GridYPoints>5</GridYPoints>");
    const QImage image = paintGraph(*graph);
    // The base in the last column and lowest row is at (200, 100).
    EXPECT_GT(redAround(image, 200, 100, 2), 0);
}

TEST_F(Field, ParameterChangesRecomputeEveryArrow)
{
    // Equal arrow lengths leave direction as the one thing to compare. Negating the second
    // component keeps each vector's size, so the vertical part of every arrow must come back with
    // its sign reversed.
    auto graph = graphWith("<GridXPoints>2</GridXPoints><GridYPoints>2</GridYPoints><ArrowAmplitude>-1</ArrowAmplitude>");
    const auto before = field->arrows();
    field->getFunction2()->setFunctionValues("coefficients=0,-1,0,0");
    const auto after = field->arrows();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i].tip.y - after[i].base.y, -(before[i].tip.y - before[i].base.y), 1e-3);
    // The first component becomes -1 - x, which is negative all over 0..10, so every arrow has to
    // point left.
    field->getFunction1()->setFunctionValues("coefficients=-1,0,-1,0");
    for (const auto &arrow : field->arrows())
        EXPECT_LT(arrow.tip.x, arrow.base.x);
}

TEST_F(Field, AMissingFunctionOrAZeroStepDrawsNothing)
{
    {
        // The missing function is reported while the graph is built, so the recorder must come
        // first. The block ends its life before the second case.
        graphicstest::AlertRecorder alerts;
        auto graph = graphWith("", "", false);
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0], "|2nd function not specified for vector field renderer!");
        EXPECT_TRUE(field->arrows().empty());
        const QImage image = paintGraph(*graph);
        EXPECT_EQ(redAround(image, 110, 60, 40), 0);
    }
    // The y step is valid here; a zero step on x alone is enough to leave the field without
    // arrows.
    auto graph = graphWith("", "<IntervalX>0</IntervalX><IntervalY>1</IntervalY>");
    EXPECT_TRUE(field->arrows().empty());
    paintGraph(*graph);
}

} // namespace
