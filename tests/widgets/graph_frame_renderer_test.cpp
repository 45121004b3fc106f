// The renderers of a graph's frame and their base: the keyed setter and the
// common keys, axes, reference lines, axis labels, the title and tick marks.
#include "graph_test_support.h"

#include <gtest/gtest.h>

using namespace graphtest;
using jovTools::jovAxisLabelRenderer;
using jovTools::jovAxisRenderer;
using jovTools::jovColor;
using jovTools::jovLineRenderer;
using jovTools::jovTickMarkRenderer;
using jovTools::jovTitleRenderer;
using jovTools::TickMarkData;

namespace {

// With the default bounds of 0 to 10 a unit is 20 pixels, so a value v stands at client x 10 + 20v
// and at client y 210 - 20v, as y grows downwards. Most expected positions below follow from this.
class FrameRenderers : public ::testing::Test
{
protected:
    // A 220 x 220 graph: its plot runs from 10 to 210 on both axes.
    std::unique_ptr<TestGraph> graphWith(const std::string &renderers, float minX = 0, float maxX = 10,
                                         float minY = 0, float maxY = 10, const std::string &more = "")
    {
        return makeGraph(&tool, plotBounds(minX, maxX, minY, maxY) + more + renderers);
    }

    // The graphs are locals of the test bodies and are gone before the fixture's members, so the
    // tool they point to outlives them.
    jovTools::jovGraphicsTool tool;
};

std::string colourText(const jovColor &c)
{
    // std::to_string writes six decimals and the first three characters are kept, so 0.5 gives
    // "0.5" and 0.25 would give "0.2": digits are cut, not rounded. This suits components from 0
    // up to below 10.
    return std::to_string(c.red).substr(0, 3) + "," + std::to_string(c.green).substr(0, 3) + ","
           + std::to_string(c.blue).substr(0, 3) + "," + std::to_string(c.alpha).substr(0, 3);
}

// Ticks without a value give an empty string and keep their place, so the list also shows which
// ticks are unlabelled.
std::vector<std::string> tickTexts(const std::vector<TickMarkData> &ticks)
{
    std::vector<std::string> texts;
    for (const TickMarkData &tick : ticks)
        texts.push_back(asText(tick.text));
    return texts;
}

} // namespace

TEST_F(FrameRenderers, KeyedSetterTakesFontThicknessAndThreePartColours)
{
    auto graph = graphWith("<LineRenderer><Type>line</Type><Orientation>h</Orientation><Value>5</Value>"
                           "</LineRenderer>");
    auto *line = first<jovLineRenderer>(*graph);
    ASSERT_NE(line, nullptr);
    struct Case
    {
        const char *key;
        const char *value;
        bool taken;
        const char *colour;
    };
    // The rows run in order on one line renderer, and the colour column is what stands after each
    // of them. A colour needs exactly three parts, and a refused one leaves the old colour
    // untouched. Keys are case sensitive here. In "0-0.5-x" the last part reads as 0, and alpha is
    // 1.
    const Case cases[] = {
        {"color", "1-0-0", true, "1.0,0.0,0.0,1.0"},
        {"color", "1-0", false, "1.0,0.0,0.0,1.0"},
        {"color", "0-1-0-1", false, "1.0,0.0,0.0,1.0"},
        {"Color", "0-0-1", false, "1.0,0.0,0.0,1.0"},
        {"color", "0-0.5-x", true, "0.0,0.5,0.0,1.0"},
        {"thickness", "3", true, "0.0,0.5,0.0,1.0"},
        {"thickness", "wide", true, "0.0,0.5,0.0,1.0"},
        {"font", "large", true, "0.0,0.5,0.0,1.0"},
        {"width", "3", false, "0.0,0.5,0.0,1.0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(line->setRendererValue(c.key, c.value), c.taken) << c.key << "=" << c.value;
        EXPECT_EQ(colourText(line->getColor()), c.colour) << c.key << "=" << c.value;
    }
    // The value "wide" was accepted and read as 0, replacing the 3 set just before it.
    EXPECT_EQ(line->getThickness(), 0);
    EXPECT_EQ(asText(line->getFont()), "large");

    // The line's own keys come first and recalculate it.
    EXPECT_TRUE(line->setRendererValue("Value", "2.5"));
    // The value 2.5 is 50 pixels up from the bottom of the plot at 210, so the line stands at 160.
    EXPECT_FLOAT_EQ(line->getStart().y, 210 - 50);
    // An empty orientation makes the line vertical. The value 2.5 then counts along x, 50 pixels
    // from the left edge at 10.
    EXPECT_TRUE(line->setRendererValue("Orientation", ""));
    EXPECT_FALSE(line->isHorizontal());
    EXPECT_FLOAT_EQ(line->getStart().x, 10 + 50);
    EXPECT_TRUE(line->setRendererValue("Orientation", "Horizontal"));
    EXPECT_TRUE(line->isHorizontal());
}

TEST_F(FrameRenderers, ConfiguringAgainRestoresDefaultsButKeepsTheFlags)
{
    // Both ids are given so that the check below can show RendererId winning over Id. The flags
    // are set to values other than their defaults, to see which of them outlast a second
    // configuration.
    auto graph = graphWith("<AxesRenderer><Type>axes</Type><RendererId>frame</RendererId>"
                           "<Id>other</Id><Color><R>1</R><G>0</G><B>0</B><A>0.5</A></Color>"
                           "<Thickness>4</Thickness><Font>small</Font><XMin>1</XMin><YMax>9</YMax>"
                           "<ExcludeFromRescale>true</ExcludeFromRescale><IgnoreGraphReset>yes</IgnoreGraphReset>"
                           "<Enabled>false</Enabled></AxesRenderer>");
    auto *axes = first<jovAxisRenderer>(*graph);
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(asText(axes->getRendererId()), "frame");
    EXPECT_EQ(colourText(axes->getColor()), "1.0,0.0,0.0,0.5");
    EXPECT_EQ(axes->getThickness(), 4);
    EXPECT_EQ(asText(axes->getFont()), "small");
    EXPECT_EQ(axes->getXMin(), std::optional<float>(1));
    EXPECT_EQ(axes->getYMax(), std::optional<float>(9));
    EXPECT_FALSE(axes->getXMax().has_value());
    EXPECT_TRUE(axes->getExcludeFromRescale());
    EXPECT_FALSE(axes->getIgnoreGraphReset()) << "its first letter is not T";
    EXPECT_FALSE(axes->isEnabled());

    // This element gives the thickness alone. Colour, font, bounds and the enabled state must fall
    // back to their defaults, while the rescale flag keeps the true it got from the first element.
    auto again = viewtest::xml("<AxesRenderer><Thickness>2</Thickness></AxesRenderer>");
    axes->configureWithXML(again.get());
    EXPECT_EQ(colourText(axes->getColor()), "0.0,0.0,0.0,1.0");
    EXPECT_EQ(axes->getThickness(), 2);
    EXPECT_EQ(asText(axes->getFont()), "normal");
    EXPECT_FALSE(axes->getXMin().has_value());
    EXPECT_FALSE(axes->getYMax().has_value());
    EXPECT_TRUE(axes->getExcludeFromRescale());
    EXPECT_TRUE(axes->isEnabled());
    float low = 0, high = 0;
    // Axes have no data of their own to report, so the call returns false and the two floats are
    // not looked at.
    EXPECT_FALSE(axes->getDataRange(jovTools::GRAPH_X_AXIS, &low, &high));
}

TEST_F(FrameRenderers, AxesStandAtThePlotEdgesOrAtTheirLocations)
{
    struct Case
    {
        std::string keys;
        float minX, maxX;
        float yAxisX; // client x of the y axis
        float xAxisY; // client y of the x axis
    };
    // The x location places the y axis, and the y location places the x axis. On a range of -5 to
    // 5, location 0 is halfway, at 10 + 100 = 110. Location 20 on a range of 0 to 10 gives 10 +
    // 400 = 410, beyond the view of 220.
    const Case cases[] = {
        {"", 0, 10, 10, 210},
        {"<Axes.XLocation>0</Axes.XLocation>", -5, 5, 110, 210},
        {"<Axes.YLocation>5</Axes.YLocation>", 0, 10, 10, 110},
        {"<Axes.XLocation>20</Axes.XLocation>", 0, 10, 410, 210}, // outside: not clamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        auto graph = graphWith("<AxesRenderer><Type>axes</Type><Color><R>1</R><G>0</G><B>0</B></Color>" + c.keys
                                   + "</AxesRenderer>",
                               c.minX, c.maxX);
        auto *axes = first<jovAxisRenderer>(*graph);
        EXPECT_FLOAT_EQ(axes->getYAxisStart().x, c.yAxisX);
        EXPECT_FLOAT_EQ(axes->getYAxisEnd().x, c.yAxisX);
        // The y axis runs from the bottom of the plot to its top, and the x axis from left to
        // right.
        EXPECT_FLOAT_EQ(axes->getYAxisStart().y, 210);
        EXPECT_FLOAT_EQ(axes->getYAxisEnd().y, 10);
        EXPECT_FLOAT_EQ(axes->getXAxisStart().y, c.xAxisY);
        EXPECT_FLOAT_EQ(axes->getXAxisStart().x, 10);
        EXPECT_FLOAT_EQ(axes->getXAxisEnd().x, 210);
        // The axis at 410 has no pixel in the image, so that row checks positions alone.
        if (c.yAxisX < 220) {
            const QImage image = paintGraph(*graph);
            // Row 60 is clear of both x axis positions, 110 and 210, and column 150 is clear of
            // both y axis positions, 10 and 110. The point (150, 60) therefore lies on neither
            // axis and must stay unpainted.
            EXPECT_TRUE(reddish(image, int(c.yAxisX), 60)) << "y axis drawn";
            EXPECT_TRUE(reddish(image, 150, int(c.xAxisY))) << "x axis drawn";
            EXPECT_FALSE(reddish(image, 150, 60));
        }
    }
}

TEST_F(FrameRenderers, LinesRunAcrossTheVisibleRangeWithinTheirLimits)
{
    struct Case
    {
        std::string keys;
        float startX, startY, endX, endY;
    };
    // A limit inside the visible range shortens the line: XMax 3 ends it at 10 + 60 = 70. A limit
    // outside is cut to the plot, so XMax 20 ends at 210. Where XMin is given twice the first
    // counts: -4 starts the line at the edge, while 6 would start it at 130. An orientation of "x"
    // gives a vertical line.
    const Case cases[] = {
        {"<Orientation>horizontal</Orientation><Value>5</Value><XMax>3</XMax>", 10, 110, 70, 110},
        {"<Orientation>h</Orientation><Value>5</Value><XMax>20</XMax>", 10, 110, 210, 110},
        {"<Orientation>H</Orientation><Value>2</Value><XMin>-4</XMin><XMin>6</XMin>", 10, 170, 210, 170},
        {"<Orientation>vertical</Orientation><Value>5</Value><YMin>2</YMin><YMax>8</YMax>", 110, 170, 110, 50},
        {"<Orientation>x</Orientation><Value>1</Value>", 30, 210, 30, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        auto graph = graphWith("<LineRenderer><Type>line</Type>" + c.keys + "</LineRenderer>");
        auto *line = first<jovLineRenderer>(*graph);
        EXPECT_TRUE(line->isRendererType(jovTools::RENDERER_LINE));
        EXPECT_FLOAT_EQ(line->getStart().x, c.startX);
        EXPECT_FLOAT_EQ(line->getStart().y, c.startY);
        EXPECT_FLOAT_EQ(line->getEnd().x, c.endX);
        EXPECT_FLOAT_EQ(line->getEnd().y, c.endY);
    }

    // A line without its orientation or value draws nothing.
    for (const char *keys : {"<Orientation>h</Orientation>", "<Value>5</Value>"}) {
        // The red colour would show on the image if the line were drawn, so an empty ink area
        // means that nothing was painted.
        auto graph = graphWith(std::string("<LineRenderer><Type>line</Type><Color><R>1</R><G>0</G><B>0</B></Color>")
                               + keys + "</LineRenderer>");
        EXPECT_TRUE(graphicstest::inkBounds(paintGraph(*graph)).isEmpty()) << keys;
    }
    auto drawn = graphWith("<LineRenderer><Type>line</Type><Color><R>1</R><G>0</G><B>0</B></Color>"
                           "<Orientation>h</Orientation><Value>5</Value><XMax>3</XMax></LineRenderer>");
    const QImage image = paintGraph(*drawn);
    // The line ends at 70, so column 40 lies on it and column 100 beyond its end.
    EXPECT_TRUE(reddish(image, 40, 110));
    EXPECT_FALSE(reddish(image, 100, 110));
}

TEST_F(FrameRenderers, AxisLabelsAndTitleSitInTheBorders)
{
    // The plot is 170 pixels each way, so a unit is 17 pixels and the middle of the plot is at
    // (125, 115).
    const std::string borders =
        "<PlotBorders><Left>40</Left><Right>10</Right><Top>30</Top><Bottom>20</Bottom></PlotBorders>";
    // The plot then runs from (40, 30) to (210, 200).
    struct Case
    {
        std::string keys;
        bool xAxis;
        float x, y;
    };
    // By default a label stands in the middle of its border: 210 between 200 and 220, or 20
    // between 0 and 40. Position 1 moves it to the outer edge, 220. A location shifts the line it
    // is measured from: YLocation 5 is at 200 - 85 = 115, and x location 10 is at 210, less half
    // the left border, 190. The last row shows that a y axis label ignores YLocation.
    const Case cases[] = {
        {"<AxisLabel.Text>Days</AxisLabel.Text>", true, 125, 210},
        {"<AxisLabel.Axis>Horizontal</AxisLabel.Axis><AxisLabel.Position>1</AxisLabel.Position>", true, 125, 220},
        {"<AxisLabel.RelativePosition>0</AxisLabel.RelativePosition><AxisLabel.YLocation>5</AxisLabel.YLocation>",
         true, 125, 115},
        {"<AxisLabel.Axis>y</AxisLabel.Axis>", false, 20, 115},
        {"<AxisLabel.Axis>Y</AxisLabel.Axis><AxisLabel.Location>10</AxisLabel.Location>", false, 190, 115},
        {"<AxisLabel.Axis>yes</AxisLabel.Axis><AxisLabel.YLocation>5</AxisLabel.YLocation>", false, 20, 115},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        auto graph = graphWith("<LabelRenderer><Type>axislabel</Type>" + c.keys + "</LabelRenderer>", 0, 10, 0, 10,
                               borders);
        auto *label = first<jovAxisLabelRenderer>(*graph);
        EXPECT_EQ(label->isXAxis(), c.xAxis);
        EXPECT_FLOAT_EQ(label->getTextPosition().x, c.x);
        EXPECT_FLOAT_EQ(label->getTextPosition().y, c.y);
    }

    auto graph = graphWith("<TitleRenderer><Type>title</Type><Title>Pond</Title></TitleRenderer>"
                           "<LabelRenderer><Type>axislabel</Type><AxisLabel.Axis>y</AxisLabel.Axis>"
                           "<AxisLabel.Text>Fronds</AxisLabel.Text></LabelRenderer>",
                           0, 10, 0, 10, borders);
    auto *title = first<jovTitleRenderer>(*graph);
    EXPECT_FLOAT_EQ(title->getTextPosition().x, 125);
    // Half of the top border of 30, centred over the plot.
    EXPECT_FLOAT_EQ(title->getTextPosition().y, 15);
    const QRect ink = graphicstest::inkBounds(paintGraph(*graph));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.top(), 30) << "the title stands above the plot";
    EXPECT_LT(ink.left(), 40) << "the y label stands left of it";
    // The y label reads upwards: taller than wide.
    QImage image = paintGraph(*graph);
    // The cut starts at row 30, below the top border, so the title's ink cannot enter the
    // measurement of the y label.
    const QRect yLabel = graphicstest::inkBounds(image.copy(0, 30, 40, 170));
    EXPECT_GT(yLabel.height(), yLabel.width());
}

// An axis title is drawn clear of its axis's tick values, which grow wider as
// the axis grows ("3000" beside "Individuals"); it keeps to the view.
TEST_F(FrameRenderers, AxisTitlesKeepClearOfTheTickValues)
{
    struct Case
    {
        const char *what;
        std::string borders;
        float maxY;
        std::string label;
    };
    // Compared as text further down to tell the roomy cases from the cramped one. A case with any
    // other borders is treated as having no room to move.
    const std::string wide = "<PlotBorders><Left>65</Left><Right>15</Right><Top>30</Top><Bottom>50</Bottom>"
                             "</PlotBorders>";
    const Case cases[] = {
        {"a y title beside values of four figures", wide, 3000,
         "<AxisLabel.Axis>y</AxisLabel.Axis><AxisLabel.Text>Individuals</AxisLabel.Text>"
         "<AxisLabel.Position>0.8</AxisLabel.Position>"},
        {"a y title with no room to move", "<PlotBorders><Left>40</Left><Bottom>50</Bottom></PlotBorders>", 30000,
         "<AxisLabel.Axis>y</AxisLabel.Axis><AxisLabel.Text>Individuals</AxisLabel.Text>"},
        {"an x title close under the values", wide, 300,
         "<AxisLabel.Text>Day</AxisLabel.Text><AxisLabel.Position>0.4</AxisLabel.Position>"},
    };
    // "50" stands right under the middle of the x axis.
    const std::string ticks = "<XTicksRenderer><Type>tickmarks</Type><Ticks.Axis>x</Ticks.Axis><Ticks.MajorNumber>5"
                              "</Ticks.MajorNumber></XTicksRenderer>"
                              "<YTicksRenderer><Type>tickmarks</Type><Ticks.Axis>y</Ticks.Axis><Ticks.MajorNumber>4"
                              "</Ticks.MajorNumber></YTicksRenderer>";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both graphs are built from the same keys and size, so the two images differ by the title
        // alone.
        const std::string graphKeys = plotBounds(0, 100, 0, c.maxY) + c.borders;
        auto withTitle = makeGraph(&tool, graphKeys + ticks + "<LabelRenderer><Type>axislabel</Type>" + c.label + "</LabelRenderer>",
                                   360, 255);
        auto without = makeGraph(&tool, graphKeys + ticks, 360, 255);
        const QImage drawn = paintGraph(*withTitle);
        const QImage values = paintGraph(*without);
        // The title's ink is what the title adds; none of it lies within two
        // pixels of a tick value or a tick.
        QRect title;
        int touching = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                // Equal pixels are not the title's. What differs is gathered into the title's
                // rectangle and tested against the image without the title, where any ink belongs
                // to ticks and values.
                if (drawn.pixel(x, y) == values.pixel(x, y))
                    continue;
                title |= QRect(x, y, 1, 1);
                // Looks at the 5 by 5 pixels around the title's pixel, which makes a gap of two
                // pixels the least that passes. One pair can be counted several times, so the sum
                // matters just for being zero or not.
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        touching += graphicstest::inked(values, x + dx, y + dy) ? 1 : 0;
            }
        }
        // Without this an undrawn title would pass, since it touches nothing.
        ASSERT_FALSE(title.isEmpty());
        const bool roomy = c.borders == wide;
        if (roomy) {
            EXPECT_EQ(touching, 0) << "title ink " << title.x() << "," << title.y() << " " << title.width() << "x"
                                   << title.height();
        }
        // Whole in the view, and where there is no room, at its edge.
        EXPECT_GE(title.left(), 0);
        EXPECT_LT(title.bottom(), 255);
        // With a left border of 40 and values up to 30000 the title cannot get clear, so touching
        // is tolerated and the title must end up within five pixels of the left edge.
        if (!roomy) {
            EXPECT_LE(title.left(), 5);
        }
        auto *label = first<jovAxisLabelRenderer>(*withTitle);
        // The text position is where the keys put the title, and the drawn position is where it
        // ends up after making way. An x title may move down and a y title to the left, and either
        // may also stay put.
        const jovPosition drawnAt = label->getDrawnTextPosition();
        if (label->isXAxis()) {
            EXPECT_GE(drawnAt.y, label->getTextPosition().y) << "it moves away from the plot";
        } else {
            EXPECT_LE(drawnAt.x, label->getTextPosition().x) << "it moves away from the plot";
        }
    }

    // With nothing in its way it stands where its position puts it.
    auto alone = graphWith("<LabelRenderer><Type>axislabel</Type><AxisLabel.Axis>y</AxisLabel.Axis>"
                           "<AxisLabel.Text>Fronds</AxisLabel.Text></LabelRenderer>"
                           "<YTicksRenderer><Type>tickmarks</Type><Ticks.Axis>y</Ticks.Axis></YTicksRenderer>",
                           0, 10, 0, 10, "<PlotBorders><Left>60</Left></PlotBorders>");
    // The left border of 60 leaves enough room beside short values such as "10". The drawn
    // position is asked for here without painting the graph first.
    auto *label = first<jovAxisLabelRenderer>(*alone);
    EXPECT_FLOAT_EQ(label->getDrawnTextPosition().x, label->getTextPosition().x);
    EXPECT_FLOAT_EQ(label->getDrawnTextPosition().y, label->getTextPosition().y);
}

TEST_F(FrameRenderers, TickMarksAreEvenlySpacedWithTheirValues)
{
    // Defaults: two major ticks at the ends, two significant figures.
    auto plain = graphWith("<TicksRenderer><Type>tickmarks</Type></TicksRenderer>");
    auto *ticks = first<jovTickMarkRenderer>(*plain);
    ASSERT_EQ(ticks->getTickMarks().size(), 2u);
    EXPECT_EQ(tickTexts(ticks->getTickMarks()), (std::vector<std::string>{"0.0", "10"}));
    // The tick crosses the bottom edge at 210, five pixels to each side, and its text starts two
    // pixels below its end, at 217.
    const TickMarkData &left = ticks->getTickMarks()[0];
    EXPECT_FLOAT_EQ(left.start.x, 10);
    EXPECT_FLOAT_EQ(left.start.y, 205);
    EXPECT_FLOAT_EQ(left.end.y, 215);
    EXPECT_FLOAT_EQ(left.textPosition.y, 217);
    EXPECT_EQ(left.hAlign, jovTools::jovAlignCenter);
    EXPECT_EQ(left.vAlign, jovTools::jovAlignTop);
    EXPECT_FLOAT_EQ(ticks->getTickMarks()[1].start.x, 210);

    // Six major ticks with one minor tick in each interval, none after the last.
    auto dense = graphWith("<TicksRenderer><Type>tickmarks</Type><Ticks.MajorNumber>6</Ticks.MajorNumber>"
                           "<Ticks.MinorNumber>1</Ticks.MinorNumber><Ticks.ShowMajorGridLines>true"
                           "</Ticks.ShowMajorGridLines></TicksRenderer>");
    // A reference into the renderer, valid as long as the graph it belongs to lives.
    const std::vector<TickMarkData> &all = first<jovTickMarkRenderer>(*dense)->getTickMarks();
    // Six major ticks leave five intervals with one minor tick each, which makes eleven.
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(tickTexts(all), (std::vector<std::string>{"0.0", "", "2.0", "", "4.0", "", "6.0", "", "8.0", "", "10"}));
    // Major ticks are 2 units or 40 pixels apart, so the minor tick between them is 20 pixels on
    // from 10. It is shorter than a major one, reaching two pixels above the edge and three below.
    EXPECT_FLOAT_EQ(all[1].start.x, 30);
    EXPECT_FLOAT_EQ(all[1].start.y, 208);
    EXPECT_FLOAT_EQ(all[1].end.y, 213);
    EXPECT_FLOAT_EQ(all[2].start.y, 10) << "a major grid line starts at the top of the plot";
    EXPECT_FLOAT_EQ(all[2].end.y, 215);

    // Minor values without major ones: the major value plus the minor steps.
    auto minor = graphWith("<TicksRenderer><Type>tickmarks</Type><Ticks.Axis>Horizontal</Ticks.Axis>"
                           "<Ticks.MajorNumber>1</Ticks.MajorNumber><Ticks.MinorNumber>3</Ticks.MinorNumber>"
                           "<Ticks.ShowMajorValues>false</Ticks.ShowMajorValues><Ticks.ShowMinorValues>true"
                           "</Ticks.ShowMinorValues><Ticks.SigFigs>3</Ticks.SigFigs></TicksRenderer>",
                           0, 10, 0, 100);
    // One major tick was asked for, but two are made, at the ends of the axis. The three minor
    // ticks divide 0 to 100 into quarters, and their values show three figures, as in "25.0".
    auto *yTicks = first<jovTickMarkRenderer>(*minor);
    EXPECT_FALSE(yTicks->isXAxis()) << "any axis word but x means the y axis";
    EXPECT_EQ(tickTexts(yTicks->getTickMarks()), (std::vector<std::string>{"", "25.0", "50.0", "75.0", ""}));
    const TickMarkData &bottom = yTicks->getTickMarks()[0];
    // For the y axis the lengths run sideways: the tick starts five pixels left of the edge at 10,
    // and its text ends two pixels further left, aligned right.
    EXPECT_FLOAT_EQ(bottom.start.x, 5);
    EXPECT_FLOAT_EQ(bottom.start.y, 210);
    EXPECT_FLOAT_EQ(bottom.textPosition.x, 3);
    EXPECT_EQ(bottom.hAlign, jovTools::jovAlignRight);
    // The value 25 of 100 is a quarter of 200 pixels, so the tick is 50 above the bottom.
    EXPECT_FLOAT_EQ(yTicks->getTickMarks()[1].start.y, 160) << "minor ticks climb from the bottom";
}

TEST_F(FrameRenderers, TickValuesFollowTheDisplayScaleAndTheLocation)
{
    struct Case
    {
        std::string graphKeys;
        std::string tickKeys;
        std::vector<std::string> texts;
    };
    // The scale multiplies the values in the texts: with 100, the middle of 0 to 1 reads "50". A
    // scale of 0 leaves the values as they are. The last row shows that a negative x scale has no
    // effect on the y axis, which uses its own 10. Two figures do not shorten "100".
    const Case cases[] = {
        {"<DisplayScale><X>100</X></DisplayScale>", "<Ticks.MajorNumber>3</Ticks.MajorNumber>", {"0.0", "50", "100"}},
        {"<DisplayScale><X>0</X></DisplayScale>", "<Ticks.MajorNumber>3</Ticks.MajorNumber>", {"0.0", "0.50", "1.0"}},
        {"<DisplayScale><X>-1</X><Y>10</Y></DisplayScale>", "<Ticks.Axis>y</Ticks.Axis>", {"0.0", "10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.graphKeys + c.tickKeys);
        auto graph = graphWith("<TicksRenderer><Type>tickmarks</Type>" + c.tickKeys + "</TicksRenderer>", 0, 1, 0, 1,
                               c.graphKeys);
        EXPECT_EQ(tickTexts(first<jovTickMarkRenderer>(*graph)->getTickMarks()), c.texts);
    }

    // Ticks stand along their location's line.
    auto located = graphWith("<TicksRenderer><Type>tickmarks</Type><Ticks.YLocation>5</Ticks.YLocation>"
                             "</TicksRenderer>");
    const TickMarkData &tick = first<jovTickMarkRenderer>(*located)->getTickMarks()[0];
    // The location 5 is at client y 110, and the tick reaches five pixels to each side of it.
    EXPECT_FLOAT_EQ(tick.start.y, 105);
    EXPECT_FLOAT_EQ(tick.end.y, 115);

    // The ticks and their texts are drawn.
    auto painted = graphWith("<TicksRenderer><Type>tickmarks</Type><Color><R>1</R><G>0</G><B>0</B></Color>"
                             "</TicksRenderer>",
                             0, 10, 0, 10, "<PlotBorders><Bottom>40</Bottom></PlotBorders>");
    // A bottom border of 40 puts the plot's edge at 180, so the ticks run from 175 to 185 and the
    // last one stands at x 210. Row 178 is on that tick, row 186 is just past it, and the texts
    // start at 187.
    const QImage image = paintGraph(*painted);
    EXPECT_TRUE(reddish(image, 210, 178));
    EXPECT_FALSE(reddish(image, 210, 186));
    EXPECT_FALSE(graphicstest::inkBounds(image.copy(0, 187, 220, 33)).isEmpty()) << "values below the ticks";
}
