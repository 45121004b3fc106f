// The graph view: mapping data to pixels (linear and logarithmic, with the
// tolerance at the edges), the scrollers that hold the bounds, renderers made
// by type, stepping and playback, the clipboard and data-holder texts, the
// click point and the info-panel face.
#include "graph_test_support.h"

#include "jovTools/events/Listener.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/graph/jovFunctionRenderer.h"
#include "jovTools/ui/jovClipboard.h"

#include <QApplication>
#include <QClipboard>

#include <cmath>

#include <gtest/gtest.h>

using namespace graphtest;
using jovTools::GRAPH_X_AXIS;
using jovTools::GRAPH_Y_AXIS;

namespace {

// Fixture for the graph tests. Each test gets a new fixture object, so it starts with its own
// drawing tool, and the destructor puts the view extensions back to their defaults after it.
class GraphView : public ::testing::Test
{
protected:
    // The extensions are reached through a static accessor and so outlive a test. The export test
    // stores a lambda there that captures a local vector by reference; without this reset the hook
    // would still point at that dead vector in later tests.
    ~GraphView() override { jovTools::jovView::extensions() = jovTools::jovViewExtensions(); }

    // Graphs get a pointer to this tool. They are locals of the test bodies, so they are destroyed
    // before the fixture and its tool.
    jovTools::jovGraphicsTool tool;
};

// Records the events it is given.
class EventRecorder : public jovTools::Listener
{
public:
    // The event id is lower-cased before it is kept, so the expected lists in the tests are
    // written in lower case.
    void listen(ListenerEvent event, void *) override { events.push_back(asText(event.getEventId().ToLower())); }
    std::vector<std::string> events;
};

// Maps a data point to the screen and packs the whole result into one text, so a table row can
// hold a single expected string. In a 200-pixel plot from 10 to 210 showing 0..1000, the point 0,0
// lands on pixel 10,210 and gives "100,2100 0,0 in".
std::string clientText(jovGraph &graph, float x, float y)
{
    jovPosition data(x, y);
    jovPosition client;
    // 7 is no flag value the tests expect, so a flag the call failed to write would show up in the
    // text.
    int xFlag = 7, yFlag = 7;
    const bool inside = graph.getClientPointForGraphPoint(data, client, &xFlag, &yFlag);
    // Rounding to tenths of a pixel hides float noise but keeps small overshoots visible: 210.2
    // becomes 2102 and stays distinct from the edge at 2100.
    return std::to_string(int(std::lround(client.x * 10))) + "," + std::to_string(int(std::lround(client.y * 10)))
           + " " + std::to_string(xFlag) + "," + std::to_string(yFlag) + (inside ? " in" : " out");
}

} // namespace

TEST_F(GraphView, DataMapsOntoThePlotWithLargerValuesHigher)
{
    // A 200-pixel plot from 10 to 210 on both axes showing 0..1000.
    auto graph = makeGraph(&tool, plotBounds(0, 1000, 0, 1000));
    struct Case
    {
        float x, y;
        const char *expected; // client x and y in tenths of a pixel, flags, inside
    };
    // Client x is 10 + 200 * x / 1000 and client y is 210 - 200 * y / 1000, since screen y grows
    // downwards. For 500,250 that is 110 and 160. The rows at 1001 and 1002 lie on either side of
    // the edge tolerance: 1001 is 0.2 pixels beyond the plot yet inside, 1002 is 0.4 beyond and
    // outside.
    const Case cases[] = {
        {0, 0, "100,2100 0,0 in"},
        {1000, 1000, "2100,100 0,0 in"}, // the y maximum is the plot's top edge
        {500, 250, "1100,1600 0,0 in"},
        {1001, -1, "2102,2102 0,0 in"},  // fractions 1.001 and -0.001 still count as inside
        {1002, 500, "2104,1100 1,0 out"},
        {-2, 500, "96,1100 -1,0 out"},
        {500, -2, "1100,2104 0,1 out"},  // below the range: below the plot on the screen
        {500, 1002, "1100,96 0,-1 out"}, // above the range: above the plot
    };
    for (const Case &c : cases)
        EXPECT_EQ(clientText(*graph, c.x, c.y), c.expected) << c.x << "," << c.y;

    // Back from the screen: above the plot is above the y maximum (+1 in data terms).
    struct Back
    {
        float cx, cy;
        float x, y;
        int xFlag, yFlag;
    };
    // The inverse of the same mapping: client 5 is 5 pixels before the plot, and 5 / 200 of the
    // 1000 range gives x = -25, while y = (210 - 5) / 200 * 1000 = 1025. The y flag has the
    // opposite sign to the data-to-client direction, where a point above the plot gives -1.
    const Back backs[] = {{10, 210, 0, 0, 0, 0}, {210, 10, 1000, 1000, 0, 0}, {5, 5, -25, 1025, -1, 1},
                          {215, 215, 1025, -25, 1, -1}};
    for (const Back &b : backs) {
        jovPosition client(b.cx, b.cy);
        jovPosition data;
        int xFlag = 7, yFlag = 7;
        // The return value must agree with the flags: true exactly when both are 0.
        EXPECT_EQ(graph->getGraphPointForClientPoint(client, data, &xFlag, &yFlag), b.xFlag == 0 && b.yFlag == 0);
        EXPECT_NEAR(data.x, b.x, 1e-3) << b.cx;
        EXPECT_NEAR(data.y, b.y, 1e-3) << b.cy;
        EXPECT_EQ(xFlag, b.xFlag) << b.cx;
        EXPECT_EQ(yFlag, b.yFlag) << b.cy;
    }
}

TEST_F(GraphView, LogarithmicAxesFallBackToLinearWhereTheLogarithmIsUndefined)
{
    struct Case
    {
        const char *name;
        float base, minX, maxX, x;
        float clientX;
    };
    // On a logarithmic axis the fraction is log(x / min) / log(max / min): for base 10, 10 in
    // 1..1000 is a third of the way, and for base 2, 4 in 1..16 is half, pixel 110. The linear
    // rows use (x - min) / (max - min): 0 in 1..1001 gives -0.001, or 0.2 pixels left of the plot,
    // and 501 gives half.
    const Case cases[] = {
        {"log 10", 10, 1, 1000, 10, 10 + 200.0f / 3},
        {"log 2", 2, 1, 16, 4, 110},
        {"value 0 maps linearly", 10, 1, 1001, 0, 10 - 0.2f},
        {"negative value maps linearly", 10, 1, 1001, -99, 10 - 20},
        {"base 1 is linear", 1, 1, 1001, 501, 110},
        {"base 0 is linear", 0, 1, 1001, 501, 110},
        {"negative base is linear", -1, 1, 1001, 501, 110},
        {"visible minimum 0 is linear", 10, 0, 1000, 10, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The scale base is given for x alone, and y is held at 5 in a range of 0..10, so a row
        // differs from the next in its x mapping.
        auto graph = makeGraph(&tool, plotBounds(c.minX, c.maxX, 0, 10) + "<LogScaleBase><X>"
                                          + std::to_string(c.base) + "</X></LogScaleBase>");
        jovPosition data(c.x, 5);
        jovPosition client;
        // Callers that don't need the flags may pass null for both.
        graph->getClientPointForGraphPoint(data, client, nullptr, nullptr);
        EXPECT_NEAR(client.x, c.clientX, 1e-3);
        // The way back is checked for positive values alone. A zero or negative value was placed
        // linearly, and a logarithmic inverse yields positive numbers, so it could not return the
        // value that went in.
        if (c.x > 0) {
            jovPosition back;
            graph->getGraphPointForClientPoint(client, back, nullptr, nullptr);
            // The tolerance is relative because the inverse of a logarithm magnifies pixel errors
            // with the value: 0.0004 at 4, about 0.05 at 501.
            EXPECT_NEAR(back.x, c.x, c.x * 1e-4);
        }
    }
}

TEST_F(GraphView, ScrollersHoldTheBoundsAndShowOnlyAWiderXRange)
{
    auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 10) + "<ShowXScroller>true</ShowXScroller>");
    jovTools::jovScroller *x = graph->getScrollBar(GRAPH_X_AXIS);
    jovTools::jovScroller *y = graph->getScrollBar(GRAPH_Y_AXIS);
    // The configured bounds were applied by a reset: both hidden.
    EXPECT_TRUE(x->getWidget()->isHidden());
    EXPECT_TRUE(y->getWidget()->isHidden());

    // Both ranges are now narrower than the 0..10 that can be scrolled: x shows 0..5 and y shows
    // 2..4. The x scroller alone was switched on, so it alone appears.
    graph->setPlotBounds(jovRect(0, 5, 2, 4));
    EXPECT_FALSE(x->getWidget()->isHidden());
    EXPECT_TRUE(y->getWidget()->isHidden()) << "however narrow the y range";
    // Zooming in must leave the scrollable range as it was, or there would be nothing left to
    // scroll to.
    EXPECT_FLOAT_EQ(graph->getPlotBoundsLimits().maxPoint.x, 10);

    // Showing beyond the scroll range widens it to exactly the range shown.
    graph->setPlotBounds(jovRect(-5, 10, 0, 10));
    // The visible range now equals the widened scroll range of -5..10, so there is nothing to
    // scroll and the bar hides again.
    EXPECT_TRUE(x->getWidget()->isHidden());
    EXPECT_FLOAT_EQ(graph->getPlotBounds().minPoint.x, -5);
    EXPECT_FLOAT_EQ(graph->getPlotBoundsLimits().minPoint.x, -5);

    // Zooming in first gives the reset something to undo. It must restore the visible range and
    // also drop the -5 limit left by the widening above.
    graph->setPlotBounds(jovRect(0, 3, 0, 3));
    graph->resetBounds();
    const jovRect limits = graph->getPlotBoundsLimits();
    const jovRect bounds = graph->getPlotBounds();
    for (const jovRect &r : {limits, bounds}) {
        EXPECT_FLOAT_EQ(r.minPoint.x, 0);
        EXPECT_FLOAT_EQ(r.maxPoint.x, 10);
        EXPECT_FLOAT_EQ(r.minPoint.y, 0);
        EXPECT_FLOAT_EQ(r.maxPoint.y, 10);
    }
    EXPECT_TRUE(x->getWidget()->isHidden());
    EXPECT_TRUE(y->getWidget()->isHidden());
}

TEST_F(GraphView, ScrollersSitInTheBordersAtTheirOffsets)
{
    // Borders of 40 at the left and bottom; the scrollers are as thick as the
    // x scroller's rectangle.
    const std::string borders = "<PlotBorders><Left>40</Left><Right>10</Right><Top>10</Top><Bottom>40</Bottom>"
                                "</PlotBorders>";
    struct Case
    {
        std::string offsets;
        // -1 in either column stands for "touching the plot"; other values are pixel positions in
        // the 300 x 300 view.
        int xBottom; // of the x scroller
        int yLeft;   // of the y scroller
    };
    const Case cases[] = {
        {"", 300 - 4, 4},
        {"<XScrollerRelativeOffset>0</XScrollerRelativeOffset><YScrollerRelativeOffset>0</YScrollerRelativeOffset>",
         -1, -1}, // right beside the plot
        {"<XScrollerRelativeOffset>3</XScrollerRelativeOffset><YScrollerRelativeOffset>1</YScrollerRelativeOffset>",
         300, 0}, // on the view's edges (clamped to 1)
        {"<XScrollerPixelOffset>0</XScrollerPixelOffset><YScrollerPixelOffset>0</YScrollerPixelOffset>", -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offsets);
        auto graph = makeGraph(&tool, borders + c.offsets, 300, 300);
        const jovRect plot = graph->getPlotRect();
        const jovRect x = graph->getScrollBar(GRAPH_X_AXIS)->getRect();
        const jovRect y = graph->getScrollBar(GRAPH_Y_AXIS)->getRect();
        // The thickness is read from the widget instead of being written down, and the y
        // scroller's width is then held against it.
        const float thickness = x.height();
        EXPECT_GT(thickness, 0);
        EXPECT_FLOAT_EQ(x.minPoint.x, plot.minPoint.x);
        EXPECT_FLOAT_EQ(x.maxPoint.x, plot.maxPoint.x);
        EXPECT_FLOAT_EQ(y.minPoint.y, plot.minPoint.y);
        EXPECT_FLOAT_EQ(y.maxPoint.y, plot.maxPoint.y);
        EXPECT_FLOAT_EQ(y.width(), thickness);
        // Touching the plot means that the x scroller's top is the plot's bottom edge, which is
        // maxPoint.y as y grows downwards, and that the y scroller's right side is the plot's left
        // edge.
        if (c.xBottom < 0) {
            EXPECT_FLOAT_EQ(x.minPoint.y, plot.maxPoint.y);
            EXPECT_FLOAT_EQ(y.maxPoint.x, plot.minPoint.x);
        } else {
            // Here the outer edges are compared: the bottom of the x scroller and the left of the
            // y scroller. With an offset clamped to 1 they reach 300 and 0, the limits of the
            // view.
            EXPECT_FLOAT_EQ(x.maxPoint.y, float(c.xBottom));
            EXPECT_FLOAT_EQ(y.minPoint.x, float(c.yLeft));
        }
    }
}

TEST_F(GraphView, RenderersAreMadeByTheirLowerCasedTypeAndTheRestGoToTheSubclass)
{
    auto graph = makeGraph(&tool, "<AxesRenderer><Type>Axes</Type><RendererId>frame</RendererId></AxesRenderer>"
                                  "<SomeRenderer><Id>untyped</Id></SomeRenderer>"
                                  "<Renderer><Type>SCATTER</Type><RendererId>points</RendererId>"
                                  "<InfoPanel><Graph/></InfoPanel></Renderer>"
                                  "<FunctionRenderer><Type>function</Type></FunctionRenderer>"
                                  "<BarRenderer><Type>bar-stat</Type></BarRenderer>"
                                  "<OddRenderer><Type>Mystery</Type></OddRenderer>"
                                  "<Rendering><Type>axes</Type></Rendering>"
                                  "<AxisLabelRenderer><Type>AxisLabel</Type><AxisLabel.Text>Days</AxisLabel.Text>"
                                  "</AxisLabelRenderer>"
                                  "<AxisLabelRenderer><Type>axislabel</Type><AxisLabel.Axis>y</AxisLabel.Axis>"
                                  "<AxisLabel.Text>Fronds</AxisLabel.Text></AxisLabelRenderer>");
    const std::vector<jovGraphRenderer *> &renderers = graph->getGraphRenderers();
    // Nine children give six renderers. The untyped one and "Mystery" get null from the factory
    // and are left out, and "Rendering" is passed over although its type is a known one. The list
    // keeps document order, which the indexes below rely on.
    ASSERT_EQ(renderers.size(), 6u);
    EXPECT_NE(dynamic_cast<jovTools::jovAxisRenderer *>(renderers[0]), nullptr);
    EXPECT_NE(dynamic_cast<jovScatterGraphRenderer *>(renderers[1]), nullptr);
    EXPECT_NE(dynamic_cast<jovTools::jovFunctionRenderer *>(renderers[2]), nullptr);
    EXPECT_NE(dynamic_cast<jovTools::jovStatBarGraphRenderer *>(renderers[3]), nullptr);
    EXPECT_EQ(graph->getRendererById("points"), renderers[1]);
    EXPECT_EQ(graph->getRendererById("frame"), renderers[0]);
    // Ids are matched with their case, unlike types.
    EXPECT_EQ(graph->getRendererById("Points"), nullptr);
    // Types the toolkit makes are not handed on; every other type is,
    // lower-cased, the missing one as "".
    EXPECT_EQ(graph->askedTypes, (std::vector<std::string>{"", "scatter", "mystery"}));
    // The scatter renderer's InfoPanel child reaches the graph's own createInfoPanel, which
    // records the element's name and here returns null.
    EXPECT_EQ(graph->infoPanelElements, (std::vector<std::string>{"InfoPanel"}));
    // The output labels come from the axis label renderers; the one that names no axis serves x.
    EXPECT_EQ(asText(graph->getXOutputLabel()), "Days");
    EXPECT_EQ(asText(graph->getYOutputLabel()), "Fronds");
    // Each renderer is also in the view's group, after the background.
    EXPECT_EQ(graph->getRenderers().size(), 7u);
}

TEST_F(GraphView, DataTextJoinsEverySeriesOfTheActiveCollections)
{
    auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 10) + "<ViewId>pondGraph</ViewId>"
                                      "<ScatterRenderer><Type>scatter</Type></ScatterRenderer>");
    auto *scatter = first<jovScatterGraphRenderer>(*graph);
    ASSERT_NE(scatter, nullptr);
    EXPECT_EQ(asText(graph->getData()), "");
    // The lists differ in length on purpose: each series is written as its own line, so x gives
    // two values and y one.
    giveXY(*scatter, {1, 2}, {3});
    EXPECT_EQ(asText(graph->getData()), "1.00000,2.00000\n3.00000");
    // The graph's data holder is its ViewId in the empty group.
    EXPECT_EQ(asText(jovTools::jovDataHolder::getDataHolderValue("pondGraph")), "1.00000,2.00000\n3.00000");
    // Setting the text has no effect on a graph: the series stay as the renderer received them.
    graph->setData("5,6");
    EXPECT_EQ(asText(graph->getData()), "1.00000,2.00000\n3.00000");
}

TEST_F(GraphView, ClipboardTextPutsTheRenderersSideBySide)
{
    auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 10)
                                      + "<XLabelRenderer><Type>axislabel</Type><AxisLabel.Text>Day</AxisLabel.Text>"
                                        "</XLabelRenderer>"
                                        "<YLabelRenderer><Type>axislabel</Type><AxisLabel.Axis>y</AxisLabel.Axis>"
                                        "<AxisLabel.Text>Count</AxisLabel.Text></YLabelRenderer>"
                                        "<ARenderer><Type>scatter</Type><YOutputSigFigs>2</YOutputSigFigs>"
                                        "</ARenderer>"
                                        "<BRenderer><Type>scatter</Type><XOutputLabel>t</XOutputLabel></BRenderer>");
    // Each scatter renderer contributes an x and a y column. A label the renderer lacks falls back
    // to the axis label: the first takes "Day" and "Count", the second has its own "t" but takes
    // "Count". Every cell ends in a tab and every row in a carriage return.
    EXPECT_EQ(asText(graph->getClipboardText()), "Day\tCount\tt\tCount\t\r");
    auto *a = first<jovScatterGraphRenderer>(*graph);
    giveXY(*a, {1, 2}, {3.25f, 4});
    // The second renderer has no data and fills its cells with a blank, which keeps the columns
    // aligned. Two significant figures turn 3.25 into 3.3 and 4 into 4.0 in the y column, while x
    // keeps three, as in 1.00.
    EXPECT_EQ(asText(graph->getClipboardText()), "Day\tCount\tt\tCount\t\r"
                                              "1.00\t3.3\t \t \t\r"
                                              "2.00\t4.0\t \t \t\r");
}

TEST_F(GraphView, ExportToTheClipboardPlaysCopyEvenWithoutData)
{
    std::vector<std::string> sounds;
    jovTools::jovView::extensions().playSound = [&sounds](const jovString &name) { sounds.push_back(asText(name)); };
    auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 10) + "<AxesRenderer><Type>axes</Type></AxesRenderer>");
    // A known text goes in first, so that finding it gone shows the export did write to the
    // clipboard.
    QApplication::clipboard()->setText("before");
    EXPECT_TRUE(graph->hasContextMenuOption("Export Data to Clipboard"));
    graph->chooseContextMenuOption("Export Data to Clipboard");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "");
    EXPECT_EQ(sounds, (std::vector<std::string>{"Copy"}));
}

TEST_F(GraphView, PlaybackTicksPlayDataAndStopWithoutIt)
{
    auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 10) + "<AxesRenderer><Type>axes</Type></AxesRenderer>"
                                                             "<PlaybackStepsPerSecond>200</PlaybackStepsPerSecond>");
    graph->playback(3, true);
    EXPECT_TRUE(graph->isPlaybackTimerRunning());
    // The timer's event is handed over directly, so this half doesn't depend on the event loop or
    // on timing.
    graph->listen(ListenerEvent("PlaybackStepTimerExpired"), nullptr);
    EXPECT_FALSE(graph->isPlaybackTimerRunning()) << "no data-set or action renderer";
    EXPECT_EQ(graph->getPlaybackStep(), 3);
    EXPECT_TRUE(graph->isPlaying()) << "only playback(step, false) clears the flag";

    // With data the timer advances the step until the data run out, then
    // stops the playback at the last step.
    auto played = makeGraph(&tool, plotBounds(0, 10, 0, 10) + "<ARenderer><Type>scatter</Type></ARenderer>"
                                                              "<PlaybackStepsPerSecond>200</PlaybackStepsPerSecond>");
    auto *scatter = first<jovScatterGraphRenderer>(*played);
    giveXY(*scatter, {1, 2, 3}, {1, 2, 3});
    played->playback(1, true);
    viewhosttest::spin(0);
    ASSERT_TRUE(played->isPlaybackTimerRunning());
    QElapsedTimer clock;
    clock.start();
    // Timers fire only while events are processed, hence the loop. The limit of 3 seconds turns a
    // playback that never stops into a failed test instead of a hang.
    while (played->isPlaybackTimerRunning() && clock.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(played->isPlaybackTimerRunning());
    // Unlike the tick without data above, running out of data ends the playback fully and clears
    // the flag too.
    EXPECT_FALSE(played->isPlaying());
    // The line stands at the point before the last.
    EXPECT_FLOAT_EQ(scatter->getPlaybackLineStart().x, 10 + 200 * 0.2f);

    // Switched off, the flag goes and the step is kept.
    played->playback(2, true);
    played->playback(5, false);
    EXPECT_FALSE(played->isPlaying());
    EXPECT_EQ(played->getPlaybackStep(), 5);
}

// A plot note is drawn in the plot's top left corner and keeps within the
// plot: a long one is broken into lines at its blanks.
TEST_F(GraphView, APlotNoteKeepsWithinThePlot)
{
    auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 10), 160, 160);
    // Painted before the note is set, as the baseline: whatever differs later is the note's ink.
    const QImage blank = paintGraph(*graph);
    graph->setPlotNote("Run opened at day 35: a run file keeps no earlier days");
    const QImage noted = paintGraph(*graph);
    QRect ink;
    for (int y = 0; y < noted.height(); ++y)
        for (int x = 0; x < noted.width(); ++x)
            if (noted.pixel(x, y) != blank.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    // The plot runs from 10 to 150 on both axes.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    // QRect::right() is the last column inside the rectangle, so ink that fills the plot up to 150
    // ends at 149.
    EXPECT_LT(ink.right(), 150) << "within the plot's width";
    EXPECT_GE(ink.top(), 10);
    EXPECT_GT(ink.height(), 20) << "in more than one line";
    graph->setPlotNote("");
    // Clearing the note must bring back the first painting pixel for pixel.
    EXPECT_EQ(paintGraph(*graph), blank);
}

// An opened run's note keeps clear of a full pond's curves: the duckweed
// runs along the top from the opened day on, the snails below it. The note
// lies inside the plot where no point and no line is, and what it paints
// meets no pixel of the curves. Where the data leave no clear place, it
// goes above the plot.
TEST_F(GraphView, APlotNoteLiesClearOfTheData)
{
    const std::string curve = "<Type>scatter</Type><Thickness>2</Thickness>";
    // The plot runs from 10 to 310 across and from 40 to 230 down. The top border of 40 leaves the
    // room above the plot that the last part of the test needs.
    auto graph = makeGraph(&tool,
                           plotBounds(35, 100, 0, 300)
                               + "<PlotBorders><Left>10</Left><Right>10</Right><Top>40</Top><Bottom>10</Bottom>"
                                 "</PlotBorders><ARenderer>"
                               + curve + "</ARenderer><BRenderer>" + curve + "</BRenderer>",
                           320, 240);
    std::vector<jovScatterGraphRenderer *> curves;
    for (jovTools::jovGraphRenderer *renderer : graph->getGraphRenderers())
        if (auto *scatter = dynamic_cast<jovScatterGraphRenderer *>(renderer))
            curves.push_back(scatter);
    ASSERT_EQ(curves.size(), 2u);
    std::vector<float> days, duckweed, snails;
    for (int day = 35; day <= 100; ++day) {
        days.push_back(float(day));
        // Duckweed rises from 288 to almost 300 and so hugs the top edge, while the snails swing
        // between 110 and 190. That leaves clear bands between the curves and below them.
        duckweed.push_back(300.0f - 12.0f * std::exp(-float(day - 35) / 10.0f));
        snails.push_back(150.0f + 40.0f * std::sin(float(day) / 5.0f));
    }
    giveXY(*curves[0], days, duckweed);
    giveXY(*curves[1], days, snails);
    const char *note = "Run opened at day 35: a run file keeps no earlier days";

    // The pixels that differ between two paintings.
    const auto differing = [](const QImage &a, const QImage &b) {
        std::vector<QPoint> points;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    points.emplace_back(x, y);
        return points;
    };
    // Switches both curves on or off, sets the note and paints. The state stays on the graph
    // afterwards, so the order of the calls matters.
    const auto paintedWithout = [&](bool curvesOn, const char *text) {
        for (auto *c : curves)
            c->setEnabled(curvesOn);
        graph->setPlotNote(text);
        return paintGraph(*graph);
    };
    const QImage bare = paintedWithout(false, "");
    const QImage drawn = paintedWithout(true, "");
    // This must be the last of the three: it leaves the curves enabled and the note set, which the
    // placement checks below rely on.
    const QImage noted = paintedWithout(true, note);
    // Each pair of paintings differs in one thing, so the first difference is the ink of the
    // curves and the second that of the note.
    const std::vector<QPoint> curveInk = differing(bare, drawn);
    const std::vector<QPoint> noteInk = differing(drawn, noted);
    ASSERT_FALSE(curveInk.empty());
    ASSERT_FALSE(noteInk.empty());
    // A one-bit mask whose pixel index is 0 or 1, so adding up the indexes at the note's pixels
    // counts the ones shared with a curve.
    QImage curveMask(drawn.size(), QImage::Format_Mono);
    curveMask.fill(0);
    for (const QPoint &p : curveInk)
        curveMask.setPixel(p, 1);
    int covered = 0;
    for (const QPoint &p : noteInk)
        covered += curveMask.pixelIndex(p);
    EXPECT_EQ(covered, 0) << "note pixels over the curves";

    // Its rectangle holds what it paints, lies in the plot, and no plotted
    // point or line between two lies in it.
    const jovTools::jovRect rect = graph->placePlotNote().rect;
    const jovTools::jovRect plot = graph->getPlotRect();
    QRect inked;
    for (const QPoint &p : noteInk)
        inked |= QRect(p, QSize(1, 1));
    // One pixel of slack on each side allows for glyph edges that spill over the computed
    // rectangle.
    EXPECT_TRUE(QRectF(rect.minPoint.x - 1, rect.minPoint.y - 1, rect.width() + 2, rect.height() + 2)
                    .contains(QRectF(inked)));
    EXPECT_TRUE(plot.contains(rect)) << "inside the plot";
    // Two pixels wider on each side than the note, so a curve that merely grazes it is counted as
    // well.
    const QRectF clear(rect.minPoint.x - 2, rect.minPoint.y - 2, rect.width() + 4, rect.height() + 4);
    int within = 0;
    for (auto *c : curves) {
        const std::vector<jovTools::jovPosition> &points = c->getPlottedPoints();
        ASSERT_EQ(points.size(), days.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const jovTools::jovPosition &p = points[i];
            // The last point is paired with itself, which keeps the index in range.
            const jovTools::jovPosition &q = points[std::min(i + 1, points.size() - 1)];
            // Neighbouring days are about 4.6 pixels apart across, so steps of a twentieth leave
            // no gap through which a line could cross the rectangle unseen.
            for (float t = 0.0f; t <= 1.0f; t += 0.05f)
                within += clear.contains(QPointF(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y))) ? 1 : 0;
        }
    }
    EXPECT_EQ(within, 0) << "points of the curves in the note";

    // Data everywhere: above the plot.
    std::vector<float> across, zigzag;
    // Half days are exact in binary, so the loop does reach 100.
    for (float day = 35.0f; day <= 100.0f; day += 0.5f) {
        across.push_back(day);
        // The size before the push picks the value, giving 0, 300, 0 and so on. The line crosses
        // the full height about every 2.3 pixels, which leaves no room for the note.
        zigzag.push_back(zigzag.size() % 2 ? 300.0f : 0.0f);
    }
    giveXY(*curves[0], across, zigzag);
    const jovTools::jovRect above = graph->placePlotNote().rect;
    EXPECT_LE(above.maxPoint.y, plot.minPoint.y);
    // Above the plot but still within the view, that is, in the top border.
    EXPECT_GE(above.minPoint.y, 0.0f);
}

TEST_F(GraphView, DraggingSetsTheClickPointInsideThePlotAndClearingTellsSubscribers)
{
    auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 10) + "<ARenderer><Type>scatter</Type></ARenderer>");
    auto *scatter = first<jovScatterGraphRenderer>(*graph);
    // The points land on pixels 50,170 and 170,50, so the drag to 52,172 below is nearest to index
    // 0.
    giveXY(*scatter, {2, 8}, {2, 8});
    EventRecorder subscriber;
    EventRecorder bystander;
    graph->subscribeListener(&subscriber);
    // Registered for the same event by name but not subscribed to this graph, to show that the
    // event isn't broadcast.
    bystander.registerAsListener("clickpointcleared", "ALL_MODELS");

    viewhosttest::press(graph.get(), QPoint(60, 150));
    viewhosttest::drag(graph.get(), QPoint(52, 172));
    ASSERT_NE(graph->getClickPoint(), nullptr);
    // The click point is kept in the view's pixels, not in data units.
    EXPECT_FLOAT_EQ(graph->getClickPoint()->x, 52);
    EXPECT_EQ(graph->getClickOwner(), scatter);
    EXPECT_EQ(scatter->getNearestIndex(), 0);

    // 2,2 lies in the border, outside the plot that starts at 10, so the drag drops the click
    // point and its owner and tells the subscriber once.
    graph->onMouseDrag(jovPosition(2, 2), false, false, nullptr);
    EXPECT_EQ(graph->getClickPoint(), nullptr);
    EXPECT_EQ(graph->getClickOwner(), nullptr);
    EXPECT_EQ(subscriber.events, (std::vector<std::string>{"clickpointcleared"}));

    graph->onMouseDrag(jovPosition(100, 100), false, false, nullptr);
    viewhosttest::release(graph.get(), QPoint(100, 100));
    EXPECT_EQ(graph->getClickPoint(), nullptr);
    // One event came from the drag out of the plot and one more by the time the button is
    // released.
    EXPECT_EQ(subscriber.events.size(), 2u);
    EXPECT_TRUE(bystander.events.empty()) << "the graph's events reach only its subscribers";
}

TEST_F(GraphView, AsAnInfoPanelItSelectsTheCollectionOfTheIndexAndPlacesItselfBeside)
{
    auto host = makeGraph(&tool, "", 400, 300);
    // Declared after its host, so it is destroyed before it.
    auto panel = std::make_unique<TestGraph>(&tool, host.get());
    auto element = viewtest::xml("<Graph>" + screenRect(100, 50) + plotBounds(0, 10, 0, 10)
                                 + "<ARenderer><Type>scatter</Type><ArchivedDataSetLimit>-1</ArchivedDataSetLimit>"
                                   "</ARenderer></Graph>");
    panel->configureWithXML(element.get());
    auto *scatter = first<jovScatterGraphRenderer>(*panel);
    scatter->addDataSetCollection(new jovTools::jovFloatDataSetGroup());
    // The added collection follows the one the renderer began with and becomes the active one, so
    // index 1 is a state the packet below has to change.
    EXPECT_EQ(scatter->getActiveDataSetCollectionIndex(), 1);

    jovTools::jovDataPacket withoutIndex;
    // Without a "dataIndex" the panel reports failure and leaves the active collection alone.
    EXPECT_FALSE(panel->configureInfoPanel(withoutIndex));
    EXPECT_EQ(scatter->getActiveDataSetCollectionIndex(), 1);

    jovTools::jovDataPacket packet;
    packet.addData(0, "dataIndex");
    // Hidden first, so that finding it shown afterwards is the work of showInfoPanel.
    panel->setInfoPanelVisible(false);
    panel->showInfoPanel(jovPosition(50, 60), packet);
    EXPECT_EQ(scatter->getActiveDataSetCollectionIndex(), 0);
    EXPECT_FALSE(panel->isHidden());
    // Right of the point, the first side that fits.
    EXPECT_EQ(panel->geometry(), QRect(51, 60 - 25, 100, 50));
    // To the right it would reach from 351 to beyond 450 in a host 400 wide, so it goes to the
    // left and its last column is 349, just before the point.
    panel->showInfoPanel(jovPosition(350, 60), packet);
    EXPECT_EQ(panel->geometry().right(), 349) << "left of a point near the right edge";
}
