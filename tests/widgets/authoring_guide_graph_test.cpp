// The graph example of the guide for lab authors (docs/authoring.md) holds to
// what the graph reads: its tick, axis label and rescaling settings configure
// the renderers the guide says they do, and its ranges grow as the text says.
#include "graph_test_support.h"

#include "AuthoringGuide.h"

#include "jovTools/ui/graph/jovRescaleRenderer.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

using namespace graphtest;

namespace {

// The guide's example graph: the XML block whose root is a Graph with a
// rescaling renderer.
std::unique_ptr<jovXMLElement> guideGraphExample()
{
    for (const std::string &block : testsupport::fencedBlocks(testsupport::authoringGuideLines(), "xml")) {
        std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(jovString(block.c_str()), false, false));
        if (root && root->getName() == "Graph" && root->getFirstChild("RescaleRenderer"))
            return root;
    }
    return nullptr;
}

} // namespace

TEST(AuthoringGuideGraph, TheExampleSetsTheTicksLabelAndRescalingItDescribes)
{
    std::unique_ptr<jovXMLElement> example = guideGraphExample();
    ASSERT_TRUE(example) << "docs/authoring.md shows no graph with rescaling";
    // Data of its own, in place of the model statistic the example plots.
    std::unique_ptr<jovXMLElement> scatter(
        jovXMLElement::createFromString(jovString("<ScatterRenderer><Type>scatter</Type></ScatterRenderer>"), false,
                                        false));
    example->addElement(scatter.release());

    jovTools::jovGraphicsTool tool;
    TestGraph graph(&tool);
    graph.configureWithXML(example.get());

    std::vector<int> majorTicks;
    std::vector<bool> tickOnX;
    const jovTools::jovAxisLabelRenderer *label = nullptr;
    for (jovGraphRenderer *renderer : graph.getGraphRenderers()) {
        if (auto *ticks = dynamic_cast<jovTools::jovTickMarkRenderer *>(renderer)) {
            majorTicks.push_back(ticks->getMajorNumber());
            tickOnX.push_back(ticks->isXAxis());
        }
        if (auto *found = dynamic_cast<jovTools::jovAxisLabelRenderer *>(renderer))
            label = found;
    }
    EXPECT_EQ(majorTicks, (std::vector<int>{3, 5}));
    EXPECT_EQ(tickOnX, (std::vector<bool>{true, false}));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isXAxis());
    EXPECT_EQ(asText(label->getText()), "Snails");

    auto *rescaler = dynamic_cast<jovTools::jovRescaleRenderer *>(graph.getRescaleRenderer());
    ASSERT_NE(rescaler, nullptr);
    EXPECT_FALSE(rescaler->rescaleMin);
    auto *data = first<jovScatterGraphRenderer>(graph);
    ASSERT_NE(data, nullptr);

    // Below nine tenths of the y range (0 to 50) nothing moves ...
    giveXY(*data, {0, 40}, {0, 44});
    EXPECT_NEAR(graph.getPlotBounds().maxPoint.y, 50, 0.1);
    // ... past it the upper end grows, the lower end stays at 0, and x
    // grows only once the days pass its end.
    giveXY(*data, {0, 40}, {3, 46});
    EXPECT_GT(graph.getPlotBounds().maxPoint.y, 46 / 0.9f);
    EXPECT_NEAR(graph.getPlotBounds().minPoint.y, 0, 0.1);
    EXPECT_NEAR(graph.getPlotBounds().maxPoint.x, 100, 0.1);
    giveXY(*data, {0, 120}, {3, 46});
    EXPECT_GE(graph.getPlotBounds().maxPoint.x, 120);
    EXPECT_NEAR(graph.getPlotBounds().minPoint.x, 0, 0.1);
}
