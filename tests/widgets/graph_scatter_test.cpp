// The scatter renderer and its info box: plotted entries with edge points,
// dots and segments on the screen, fills, the click read-out and the info
// panel, the linear fit and its data holders, playback, and the MIDI tone.
#include "graph_test_support.h"

#include "jovTools/ui/graph/jovFunctionRenderer.h"
#include "jovTools/ui/graph/jovInfoBoxRenderer.h"
#include "jovTools/ui/jovMidiPlayer.h"
#include "jovTools/values/jovDataHolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace graphtest;
using jovTools::JovGraphPointVisibility;
using jovTools::POINT_EDGE;
using jovTools::POINT_HIDDEN;
using jovTools::POINT_VISIBLE;

namespace {

using Message = std::tuple<int, int, int>;

// Keeps the MIDI player's messages in a list that outlives the sink.
class ToneSink : public jovTools::jovMidiSink
{
public:
    explicit ToneSink(std::vector<Message> *sent) : mSent(sent) {}
    void send(int status, int data1, int data2) override { mSent->emplace_back(status, data1, data2); }

private:
    std::vector<Message> *mSent;
};

// An info panel that records what it is shown with.
class PanelRecorder : public jovTools::jovInfoPanel
{
public:
    bool configureInfoPanel(jovTools::jovDataPacket &packet) override
    {
        indices.push_back(packet.getIntData("dataIndex"));
        return true;
    }
    void setInfoPanelVisible(bool visible) override { shown = visible; }
    void setInfoPanelPosition(jovPosition &point) override { positions.push_back(point); }

    std::vector<int> indices;
    std::vector<jovPosition> positions;
    bool shown = false;
};

class Scatter : public ::testing::Test
{
protected:
    Scatter()
    {
        jovTools::jovMidiPlayer::releaseMidiPlayer();
        jovTools::jovMidiPlayer::setSinkMaker([this] { return std::make_unique<ToneSink>(&sent); });
    }
    ~Scatter() override
    {
        jovTools::jovMidiPlayer::releaseMidiPlayer();
        jovTools::jovMidiPlayer::setSinkMaker(nullptr);
    }

    // A graph with one red scatter renderer configured by the keys; the plot
    // runs from 10 to 210 on both axes.
    std::unique_ptr<TestGraph> graphWith(const std::string &keys, float minX = 0, float maxX = 2, float minY = 0,
                                         float maxY = 2)
    {
        auto graph = makeGraph(&tool, plotBounds(minX, maxX, minY, maxY)
                                          + "<ScatterRenderer><Type>scatter</Type><RendererId>points</RendererId>"
                                            "<Color><R>1</R><G>0</G><B>0</B></Color>"
                                          + keys + "</ScatterRenderer>");
        scatter = first<jovScatterGraphRenderer>(*graph);
        return graph;
    }

    jovTools::jovGraphicsTool tool;
    std::vector<Message> sent;
    jovScatterGraphRenderer *scatter = nullptr;
};

void expectValues(const std::vector<float> &actual, const std::vector<float> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
}

std::string holder(const char *id)
{
    return asText(jovTools::jovDataHolder::getDataHolderValue(id));
}

} // namespace

TEST_F(Scatter, PointsLeavingTheVisibleRangeGetEdgePointsAndOnlyVisibleOnesAreDotted)
{
    auto graph = graphWith("<Scatter.PointRadius>3</Scatter.PointRadius>");
    EXPECT_TRUE(scatter->isRendererType(jovTools::RENDERER_SCATTER | jovTools::RENDERER_DATA_SET));
    giveXY(*scatter, {0, 1, 2}, {1, 5, 1});
    const std::vector<JovGraphPointVisibility> expected{POINT_VISIBLE, POINT_EDGE, POINT_HIDDEN, POINT_EDGE,
                                                        POINT_VISIBLE};
    EXPECT_EQ(scatter->getPointVisibility(), expected);
    const std::vector<jovPosition> &points = scatter->getPlottedPoints();
    ASSERT_EQ(points.size(), 5u);
    // The line from (0, 1) to (1, 5) leaves through the top edge at x = 0.25.
    EXPECT_FLOAT_EQ(points[1].x, 10 + 25);
    EXPECT_FLOAT_EQ(points[1].y, 10);
    EXPECT_FLOAT_EQ(points[3].x, 210 - 25);
    EXPECT_FLOAT_EQ(points[3].y, 10);

    const QImage image = paintGraph(*graph);
    EXPECT_GE(redAround(image, 10 + 2, 110), 1) << "dot of the first point";
    EXPECT_GE(redAround(image, 210 - 2, 110), 1) << "dot of the last point";
    EXPECT_GE(redAround(image, 22, 60), 1) << "segment to the edge";
    EXPECT_GE(redAround(image, 198, 60), 1) << "segment from the edge";
    EXPECT_FALSE(reddish(image, 110, 12)) << "no segment between the edge points";
    EXPECT_FALSE(reddish(image, 37, 11)) << "edge points carry no dot";
    EXPECT_FALSE(reddish(image, 183, 11)) << "edge points carry no dot";

    // A point going below the range leaves through the bottom edge.
    giveXY(*scatter, {0, 1, 2}, {1, -3, 1});
    EXPECT_EQ(scatter->getPointVisibility(), expected);
    EXPECT_FLOAT_EQ(scatter->getPlottedPoints()[1].y, 210);
    EXPECT_FLOAT_EQ(scatter->getPlottedPoints()[3].y, 210);
}

TEST_F(Scatter, LimitsAndTheVisibleXRangeDropPointsAndTheLastPointHasItsColour)
{
    auto graph = graphWith("<XMax>1.5</XMax><YMin>0.2</YMin><Scatter.PointRadius>4</Scatter.PointRadius>"
                           "<Scatter.LastPointColor><R>0</R><G>0</G><B>1</B></Scatter.LastPointColor>"
                           "<Scatter.ConnectPoints>false</Scatter.ConnectPoints>");
    giveXY(*scatter, {-1, 0, 0.5f, 1, 1.8f, 3}, {1, 1, 0.1f, 1, 1, 1});
    // x -1 and 3 are outside the visible range, 0.5 under YMin and 1.8 past XMax.
    EXPECT_EQ(scatter->getPlottedPoints().size(), 2u);
    const QImage image = paintGraph(*graph);
    EXPECT_GE(redAround(image, 10, 110), 3);
    const QColor last = image.pixelColor(110, 110);
    EXPECT_GT(last.blue(), 200) << "the last plotted point";
    EXPECT_LT(last.red(), 80);
    EXPECT_FALSE(reddish(image, 60, 110)) << "not connected";

    float low = 0, high = 0;
    giveXY(*scatter, {0, 1, 2}, {3, -2, 7});
    EXPECT_TRUE(scatter->getDataRange(jovTools::GRAPH_Y_AXIS, &low, &high));
    EXPECT_FLOAT_EQ(low, -2);
    EXPECT_FLOAT_EQ(high, 7);
}

TEST_F(Scatter, FillsLieBelowAndAboveTheJoinedLine)
{
    auto graph = graphWith("<LessThanColor><R>0</R><G>0</G><B>1</B></LessThanColor>"
                           "<GreaterThanColor><R>0</R><G>1</G><B>0</B></GreaterThanColor>");
    giveXY(*scatter, {0, 2}, {1, 1});
    const QImage image = paintGraph(*graph);
    EXPECT_TRUE(bluish(image, 110, 180)) << "below the line";
    EXPECT_EQ(image.pixel(110, 40), qRgb(0, 255, 0)) << "above the line";
    EXPECT_TRUE(reddish(image, 110, 110)) << "the line over the fills";
}

TEST_F(Scatter, IntersectionsWithAnEdge)
{
    struct Case
    {
        jovPosition p1, p2;
        float edge;
        float x, y;
    };
    const Case cases[] = {
        {{5, 0}, {5, 100}, 10, 5, 10},      // vertical
        {{0, 50}, {10, 50}, 10, 5, 50},     // horizontal: the midpoint, at its own height
        {{0, 0}, {10, 100}, 10, 1, 10},
        {{0, 100}, {10, 0}, 90, 1, 90},
    };
    for (const Case &c : cases) {
        const jovPosition hit = jovScatterGraphRenderer::getYBoundsIntercept(c.p1, c.p2, c.edge);
        EXPECT_FLOAT_EQ(hit.x, c.x);
        EXPECT_FLOAT_EQ(hit.y, c.y);
    }
}

TEST_F(Scatter, LinearFitPublishesItsStatisticsAndDrawsTheLine)
{
    auto graph = graphWith("<LinearFit.Color><R>0</R><G>0</G><B>1</B></LinearFit.Color>"
                           "<LinearFit.Thickness>3</LinearFit.Thickness>",
                           0, 2, 0, 6);
    giveXY(*scatter, {0, 1, 2}, {1, 3, 5});
    scatter->makeLinearFit(true);
    EXPECT_EQ(holder("linear_fit_slope"), "2.00");
    EXPECT_EQ(holder("linear_fit_intercept"), "1.00");
    EXPECT_EQ(holder("linear_fit_rval"), "1.00");
    EXPECT_EQ(holder("linear_fit_samplesize"), "3");
    EXPECT_EQ(holder("linear_fit_label"), "R2: 1.00  s: 2.00  y0: 1.00");
    jovTools::jovFunctionRenderer *fit = scatter->getFitRenderer();
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(asText(fit->getRendererId()), "points_linearfit");
    EXPECT_EQ(jovTools::jovViewRenderer::getRendererWithId("points_linearfit"), nullptr);
    EXPECT_EQ(graph->getGraphRenderers().size(), 1u) << "the fit line is drawn but not exported";
    // Sampled every fifth of the visible x range along y = 2x + 1.
    expectValues(seriesValues(*fit, 0), {0, 0.4f, 0.8f, 1.2f, 1.6f, 2});
    EXPECT_FLOAT_EQ(seriesValues(*fit, 1)[2], 2.6f);
    QImage image = paintGraph(*graph);
    EXPECT_TRUE(bluish(image, 60, 210 - 200 * 2 / 6)) << "fit line at x = 0.5, y = 2";

    scatter->makeLinearFit(false);
    EXPECT_EQ(holder("linear_fit_label"), "");
    EXPECT_EQ(holder("linear_fit_slope"), "2.00");

    // Equal x values: the line is hidden and the holders keep their values.
    giveXY(*scatter, {1, 1, 1}, {1, 2, 3});
    EXPECT_FALSE(scatter->isFitShown());
    EXPECT_FALSE(fit->isEnabled());
    EXPECT_EQ(holder("linear_fit_slope"), "2.00");
    EXPECT_EQ(holder("linear_fit_intercept"), "1.00");
    EXPECT_EQ(holder("linear_fit_rval"), "1.00");
    EXPECT_EQ(holder("linear_fit_samplesize"), "3");
    EXPECT_EQ(holder("linear_fit_label"), "");
    image = paintGraph(*graph);
    EXPECT_FALSE(bluish(image, 60, 143));

    // A shown fit follows the data; the graph's clearing empties the holders.
    giveXY(*scatter, {0, 1, 2, 3}, {0, 1, 2, 3});
    scatter->makeLinearFit(true);
    giveXY(*scatter, {0, 1}, {0, 3});
    EXPECT_EQ(holder("linear_fit_slope"), "3.00");
    graph->clearLinearFit();
    EXPECT_FALSE(fit->isEnabled());
    for (const char *id :
         {"linear_fit_rval", "linear_fit_slope", "linear_fit_intercept", "linear_fit_samplesize", "linear_fit_label"})
        EXPECT_EQ(holder(id), "") << id;
    giveXY(*scatter, {0, 1}, {0, 5});
    EXPECT_EQ(holder("linear_fit_slope"), "") << "a cleared fit is not refreshed";

    // One point makes no fit at all.
    auto single = graphWith("");
    giveXY(*scatter, {1}, {1});
    scatter->makeLinearFit(true);
    EXPECT_EQ(scatter->getFitRenderer(), nullptr);
}

TEST_F(Scatter, LinearFitSpansItsOwnInterval)
{
    auto graph = graphWith("<LinearFit.MinX>0.5</LinearFit.MinX><LinearFit.MaxX>1.5</LinearFit.MaxX>");
    giveXY(*scatter, {0, 1, 2}, {0, 1, 2});
    scatter->makeLinearFit(true);
    expectValues(seriesValues(*scatter->getFitRenderer(), 0), {0.5f, 0.7f, 0.9f, 1.1f, 1.3f, 1.5f});
    // Switching the renderer off and on keeps the fit line with the fit.
    scatter->setEnabled(false);
    EXPECT_TRUE(scatter->getFitRenderer()->isEnabled());
    scatter->clearLinearFit();
    scatter->setEnabled(true);
    EXPECT_FALSE(scatter->getFitRenderer()->isEnabled());
}

TEST_F(Scatter, ReadOutShowsTheClickedPointNotTheEdgeBeforeIt)
{
    auto graph = graphWith("<InfoBox><SigFigs>3</SigFigs><XLabel>day</XLabel><YLabel>fronds</YLabel>"
                           "<BoxBackgroundColor><R>1</R><G>1</G><B>0</B></BoxBackgroundColor></InfoBox>");
    giveXY(*scatter, {0, 1, 2}, {1, 5, 1});
    // Nearest to the last point, which follows a hidden one and its edge point.
    graph->onMouseDrag(jovPosition(205, 112), false, false, nullptr);
    EXPECT_EQ(graph->getClickOwner(), scatter);
    EXPECT_EQ(scatter->getNearestIndex(), 4);
    EXPECT_EQ(scatter->getNearestDataIndex(), 2);
    const QImage image = paintGraph(*graph);
    EXPECT_TRUE(scatter->getSecondDraw());
    // The box hangs below the point, pushed left inside the plot.
    int boxPixels = 0;
    for (int x = 100; x < 220; ++x)
        boxPixels += image.pixel(x, 125) == qRgb(255, 255, 0) ? 1 : 0;
    EXPECT_GT(boxPixels, 20);
    EXPECT_EQ(image.pixel(209, 125), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(210, 125), qRgb(0, 0, 0)) << "the outline at the plot's edge";
    EXPECT_EQ(image.pixel(212, 125), qRgb(255, 255, 255));

    // With an info panel the panel shows the point's index in its series.
    PanelRecorder panel;
    scatter->setInfoPanel(&panel);
    graph->onMouseDrag(jovPosition(205, 112), false, false, nullptr);
    paintGraph(*graph);
    EXPECT_EQ(panel.indices, std::vector<int>{2});
    EXPECT_TRUE(panel.shown);
    ASSERT_EQ(panel.positions.size(), 1u);
    EXPECT_FLOAT_EQ(panel.positions[0].x, 210);
    scatter->setInfoPanel(nullptr);

    // After the release nothing is read out.
    graph->onMouseUp(jovPosition(205, 112), false, false, nullptr);
    paintGraph(*graph);
    EXPECT_FALSE(scatter->getSecondDraw());
}

TEST_F(Scatter, ReadOutTextFollowsLabelsAndTemplates)
{
    struct Case
    {
        std::string infoBox;
        std::string text; // empty: nothing drawn
    };
    jovTools::jovDataHolder::setDataHolderValue("pondName", "Mill");
    const Case cases[] = {
        {"", "x: 1.000, y: 1.000"},
        {"<InfoBox><XLabel>HIDE_LABEL</XLabel><YLabel>n</YLabel></InfoBox>", "n: 1.000"},
        {"<InfoBox><XLabel>t</XLabel><YLabel>HIDE_LABEL</YLabel><SigFigsX>2</SigFigsX></InfoBox>", "t: 1.0"},
        {"<InfoBox><XLabel>HIDE_LABEL</XLabel><YLabel>HIDE_LABEL</YLabel></InfoBox>", ""},
        {"<InfoBox><Label>X_VALUE[2] d, Y_VAL $$_::pondName_$$</Label></InfoBox>", "1.0 d, 1.000 Mill"},
        {"<InfoBox><Label>HIDE_LABEL</Label></InfoBox>", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.infoBox);
        auto graph = graphWith(c.infoBox);
        giveXY(*scatter, {1}, {1});
        graph->onMouseDrag(jovPosition(110, 110), false, false, nullptr);
        const QImage image = paintGraph(*graph);
        // The point lies at the plot's centre: its box hangs below it.
        const QRect ink = graphicstest::inkBounds(image.copy(0, 115, 220, 95));
        const QRect above = graphicstest::inkBounds(image.copy(0, 10, 220, 95));
        const bool drawn = !ink.isEmpty() || !above.isEmpty();
        EXPECT_EQ(drawn, !c.text.empty());
        if (!c.text.empty()) {
            // The box is as wide as the text and 5 pixels on either side.
            const jovPosition size = tool.getTextSize(jovString(c.text.c_str()), "normal");
            const QRect box = ink.isEmpty() ? above : ink;
            EXPECT_NEAR(box.width(), size.x + 10, 2.5) << c.text;
        }
    }
}

TEST_F(Scatter, InfoBoxStaysBesideThePointAndInsideThePlot)
{
    auto graph = graphWith("");
    jovTools::jovInfoBoxRenderer box;
    const jovPosition text(40, 12);
    struct Case
    {
        jovPosition point;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {{100, 50}, 75, 60, 125, 82},    // upper half: the top 10 pixels below the point
        {{100, 150}, 75, 118, 125, 140}, // lower half: the bottom 10 pixels above it
        {{200, 50}, 160, 60, 210, 82},   // near the right edge: shifted left into the plot
        {{20, 205}, 10, 173, 60, 195},
    };
    for (const Case &c : cases) {
        const jovRect r = box.boxFor(graph.get(), c.point, text);
        EXPECT_FLOAT_EQ(r.minPoint.x, c.left) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(r.minPoint.y, c.top) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(r.maxPoint.x, c.right) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(r.maxPoint.y, c.bottom) << c.point.x << "," << c.point.y;
    }

    // Keys of the renderer element and of its "InfoBox" child.
    auto element = viewtest::xml("<R><Font>large</Font><ShowInfoBox>false</ShowInfoBox><InfoBox><SigFigsY>2</SigFigsY>"
                                 "</InfoBox></R>");
    jovTools::jovInfoBoxRenderer configured(element.get());
    EXPECT_EQ(configured.xSigFigs, 4);
    EXPECT_EQ(configured.ySigFigs, 2);
    EXPECT_EQ(asText(configured.xLabel), "");
    EXPECT_EQ(asText(configured.yLabel), "");
    EXPECT_EQ(asText(configured.font), "normal") << "the InfoBox element without a font resets it";
    EXPECT_FALSE(configured.shown);
    auto both = viewtest::xml("<R><InfoBox.Show>true</InfoBox.Show><InfoBox><SigFigs>3</SigFigs>"
                              "<SigFigsX>5</SigFigsX><DotRadius>2</DotRadius><DrawBox>false</DrawBox>"
                              "<BoxOutlineWidth>0</BoxOutlineWidth></InfoBox></R>");
    configured.configureWithXML(both.get());
    EXPECT_TRUE(configured.shown);
    EXPECT_EQ(configured.xSigFigs, 5);
    EXPECT_EQ(configured.ySigFigs, 3);
    EXPECT_EQ(configured.dotRadius, 2);
    EXPECT_FALSE(configured.drawBox);
}

TEST_F(Scatter, PlaybackShowsThePointBeforeTheStep)
{
    auto graph = graphWith("<PlaybackColor><R>0</R><G>0</G><B>1</B></PlaybackColor>", 0, 4, 0, 4);
    EXPECT_FALSE(scatter->doPlayback(1)) << "no data";
    EXPECT_LT(scatter->getPlaybackLineStart().x, 0);
    giveXY(*scatter, {1, 2, 3}, {1, 2, 3});
    struct Case
    {
        int step;
        float x;
    };
    for (const Case &c : {Case{0, 60}, Case{1, 60}, Case{2, 110}, Case{3, 110}}) {
        EXPECT_TRUE(scatter->doPlayback(c.step));
        EXPECT_FLOAT_EQ(scatter->getPlaybackLineStart().x, c.x) << c.step;
        EXPECT_FLOAT_EQ(scatter->getPlaybackLineStart().y, 10);
        EXPECT_FLOAT_EQ(scatter->getPlaybackLineEnd().y, 210);
    }
    graph->playback(1, true);
    EXPECT_TRUE(scatter->doPlayback(8));
    EXPECT_EQ(graph->getPlaybackStep(), 2) << "stopped at the last step";
    EXPECT_FALSE(graph->isPlaybackTimerRunning());
    EXPECT_FLOAT_EQ(scatter->getPlaybackLineStart().x, 110) << "the point before the last";
    const QImage image = paintGraph(*graph);
    EXPECT_TRUE(bluish(image, 110, 30));

    // Clipboard lines of the same data.
    EXPECT_EQ(scatter->getClipboardData().size(), 4u);
    EXPECT_EQ(asText(scatter->getClipboardData()[3]), "3.00\t3.00");
}

TEST_F(Scatter, TheToneStartsOnceStopsOnceAndBendsWithTheValue)
{
    auto graph = graphWith("<MidiChannel>2</MidiChannel><MidiInstrument>0</MidiInstrument><MidiNote>60</MidiNote>", 0,
                           2, 0, 10);
    EXPECT_EQ(sent, (std::vector<Message>{{0xC1, 0, 0}})) << "the program change on its channel";
    sent.clear();
    scatter->setMidiChannel(1);
    jovTools::Broadcaster::Broadcast("StartMidi", "ALL_MODELS");
    jovTools::Broadcaster::Broadcast("StartMidi", "ALL_MODELS");
    jovTools::Broadcaster::Broadcast("StopMidi", "ALL_MODELS");
    jovTools::Broadcaster::Broadcast("StopMidi", "ALL_MODELS");
    EXPECT_EQ(sent, (std::vector<Message>{{144, 60, 127}, {128, 60, 127}}));

    sent.clear();
    for (float y : {5.0f, 10.0f, -100.0f, 0.0f, 7.5f})
        scatter->adjustMidiTone(y);
    EXPECT_EQ(sent, (std::vector<Message>{{224, 0, 64}, {224, 0, 127}, {224, 0, 0}, {224, 0, 0}, {224, 0, 96}}));

    // A flat visible range bends to the centre; switching off ends the note;
    // a switched-off renderer starts nothing.
    sent.clear();
    graph->setPlotBounds(jovRect(0, 2, 3, 3));
    scatter->adjustMidiTone(3);
    jovTools::Broadcaster::Broadcast("SimulationStarted", "ALL_MODELS");
    scatter->setEnabled(false);
    scatter->startMidi();
    EXPECT_EQ(sent, (std::vector<Message>{{224, 0, 64}, {144, 60, 127}, {128, 60, 127}}));

    // Without an instrument nothing is ever sent.
    sent.clear();
    auto silent = graphWith("<MidiNote>60</MidiNote>");
    scatter->startMidi();
    scatter->adjustMidiTone(1);
    scatter->stopMidi();
    EXPECT_TRUE(sent.empty());
}

TEST_F(Scatter, PlaybackAndStepsPlayTheTone)
{
    auto graph = graphWith("<MidiInstrument>5</MidiInstrument><MidiNote>62</MidiNote>", 0, 4, 0, 4);
    giveXY(*scatter, {1, 2, 3}, {0, 2, 4});
    sent.clear();
    graph->playback(1, true);
    scatter->doPlayback(1);
    scatter->doPlayback(2);
    graph->playback(3, false);
    scatter->doPlayback(3);
    EXPECT_EQ(sent, (std::vector<Message>{{144, 62, 127}, {224, 0, 0}, {224, 0, 64}, {128, 62, 127}, {224, 0, 64}}));

    // While the tone plays, a recalculation bends it to the value of the last step.
    sent.clear();
    scatter->startMidi();
    graph->onStep(2);
    scatter->recalculatePlotValues();
    EXPECT_EQ(sent.back(), (Message{224, 0, 127}));
}

// Points appended one at a time (and last points replaced, and x given a step
// before y) are plotted exactly as a renderer that gets the whole data at once
// plots them, with limits, hidden points, edge points and points past the
// x range among them; new bounds and a click point plot everything again.
TEST_F(Scatter, AppendedPointsArePlottedAsAFullRecalculationPlotsThem)
{
    auto graph = makeGraph(&tool, plotBounds(0, 10, 0, 2)
                                      + "<StepRenderer><Type>scatter</Type><YMin>-0.5</YMin></StepRenderer>"
                                        "<WholeRenderer><Type>scatter</Type><YMin>-0.5</YMin></WholeRenderer>");
    ASSERT_EQ(graph->getGraphRenderers().size(), 2u);
    auto *stepped = dynamic_cast<jovScatterGraphRenderer *>(graph->getGraphRenderers()[0]);
    auto *whole = dynamic_cast<jovScatterGraphRenderer *>(graph->getGraphRenderers()[1]);
    ASSERT_NE(stepped, nullptr);
    ASSERT_NE(whole, nullptr);
    jovTools::jovFloatDataSet *set = stepped->getDataSet(-1, false);
    ASSERT_NE(set, nullptr);
    jovTools::jovFloatData *xSeries = set->getFloatVector(0, true);
    jovTools::jovFloatData *ySeries = set->getFloatVector(1, true);

    std::vector<float> xs, ys;
    auto expectSame = [&](const char *when, int i) {
        giveXY(*whole, xs, ys);
        EXPECT_EQ(stepped->getPointVisibility(), whole->getPointVisibility()) << when << " " << i;
        ASSERT_EQ(stepped->getPlottedPoints().size(), whole->getPlottedPoints().size()) << when << " " << i;
        for (size_t k = 0; k < whole->getPlottedPoints().size(); ++k) {
            EXPECT_FLOAT_EQ(stepped->getPlottedPoints()[k].x, whole->getPlottedPoints()[k].x) << when << " " << k;
            EXPECT_FLOAT_EQ(stepped->getPlottedPoints()[k].y, whole->getPlottedPoints()[k].y) << when << " " << k;
        }
    };
    for (int i = 0; i < 48; ++i) {
        const float x = 0.25f * float(i);
        const float y = 1.0f + 2.2f * std::sin(0.7f * float(i));
        if (i % 5 == 3 && !xs.empty()) {
            // The same step again: the last point is replaced.
            xSeries->replaceLastDataValue(x, 0.0f);
            ySeries->replaceLastDataValue(y, 0.0f);
            xs.back() = x;
            ys.back() = y;
            stepped->recalculatePlotValues();
        } else {
            xSeries->addDataValue(x, 0.0f);
            xs.push_back(x);
            if (i % 4 == 1) {
                // Plotted while its y is still missing (read as 0).
                stepped->recalculatePlotValues();
                std::vector<float> partial = ys;
                partial.push_back(0.0f);
                std::swap(partial, ys);
                expectSame("x before y", i);
                std::swap(partial, ys);
            }
            ySeries->addDataValue(y, 0.0f);
            ys.push_back(y);
            stepped->recalculatePlotValues();
        }
        expectSame("step", i);
    }
    graph->setPlotBounds(jovTools::jovRect(1, 8, -1, 1.5f, true));
    stepped->recalculatePlotValues();
    expectSame("new bounds", 0);
    graph->setClickPoint(jovPosition(60, 100));
    stepped->recalculatePlotValues();
    expectSame("click point", 0);
    // Values edited in place are seen too.
    set->scale(0.5f, 1);
    ys = ySeries->getDataValues();
    stepped->recalculatePlotValues();
    expectSame("scaled", 0);
}
