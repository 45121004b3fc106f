#pragma once
// Shared by the graph tests: a graph whose own renderer factory makes
// scatter renderers and records what it was asked for, graphs built from
// the children of a "Graph" element, data handed to renderers, and graphs
// painted into images.
#include "view_host_test_support.h"

#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/ui/graph/jovAxisRenderers.h"
#include "jovTools/ui/graph/jovDataSetRenderer.h"
#include "jovTools/ui/graph/jovGraph.h"
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace graphtest {

using jovTools::jovGraph;
using jovTools::jovGraphRenderer;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovScatterGraphRenderer;
using jovTools::jovString;
using jovTools::jovXMLElement;

inline std::string asText(const jovString &text)
{
    return viewtest::str(text);
}

// A graph as a lab graph would be: renderers of the type "scatter" come from
// its own factory, and every type it is asked for is recorded.
class TestGraph : public jovGraph
{
public:
    explicit TestGraph(jovTools::jovGraphicsTool *tool, jovTools::jovViewable *parent = nullptr)
        : jovGraph(parent, tool, nullptr)
    {
    }

    jovGraphRenderer *createRenderer(jovString type, jovXMLElement *element) override
    {
        askedTypes.push_back(asText(type));
        if (type == "scatter")
            return new jovScatterGraphRenderer(this, element);
        return nullptr;
    }
    jovTools::jovInfoPanel *createInfoPanel(jovXMLElement *element) override
    {
        infoPanelElements.push_back(element ? asText(element->getName()) : std::string());
        return infoPanel;
    }

    std::vector<std::string> askedTypes;
    std::vector<std::string> infoPanelElements;
    jovTools::jovInfoPanel *infoPanel = nullptr;
};

inline std::string screenRect(int width, int height)
{
    return "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>" + std::to_string(width) + "</Width><Height>"
           + std::to_string(height) + "</Height></ScreenRect>";
}

inline std::string plotBounds(float minX, float maxX, float minY, float maxY)
{
    return "<PlotBounds><MinX>" + std::to_string(minX) + "</MinX><MaxX>" + std::to_string(maxX)
           + "</MaxX><MinY>" + std::to_string(minY) + "</MinY><MaxY>" + std::to_string(maxY)
           + "</MaxY></PlotBounds>";
}

// A white graph of the size (borders 10 by default, so a 220 x 220 graph has
// a 200-pixel plot from 10 to 210) configured from the children.
inline std::unique_ptr<TestGraph> makeGraph(jovTools::jovGraphicsTool *tool, const std::string &children,
                                            int width = 220, int height = 220)
{
    auto graph = std::make_unique<TestGraph>(tool);
    auto element = viewtest::xml("<Graph>" + screenRect(width, height)
                                 + "<BackgroundColor><R>1</R><G>1</G><B>1</B></BackgroundColor>" + children
                                 + "</Graph>");
    graph->configureWithXML(element.get());
    return graph;
}

// The first renderer of the graph's list of that class.
template <class Renderer>
Renderer *first(jovGraph &graph)
{
    for (jovGraphRenderer *renderer : graph.getGraphRenderers()) {
        if (auto *wanted = dynamic_cast<Renderer *>(renderer))
            return wanted;
    }
    return nullptr;
}

// A packet of "x" and "y" lists.
inline jovTools::jovDataPacket xyPacket(const std::vector<float> &xs, const std::vector<float> &ys)
{
    jovTools::jovDataPacket packet;
    if (!xs.empty())
        packet.addData(xs, "x");
    if (!ys.empty())
        packet.addData(ys, "y");
    return packet;
}

inline void giveXY(jovTools::jovDataSetRenderer &renderer, const std::vector<float> &xs,
                   const std::vector<float> &ys)
{
    jovTools::jovDataPacket packet = xyPacket(xs, ys);
    renderer.receiveDataPacket(packet, true);
}

// The values of series i of data set 0 of the active collection.
inline std::vector<float> seriesValues(jovTools::jovDataSetRenderer &renderer, int series, int set = 0)
{
    jovTools::jovFloatDataSet *data = renderer.getDataSet(set, false);
    jovTools::jovFloatData *values = data ? data->getFloatVector(series, false) : nullptr;
    return values ? values->getDataValues() : std::vector<float>();
}

// The graph painted over white.
inline QImage paintGraph(jovGraph &graph)
{
    return viewhosttest::paint(&graph);
}

inline bool reddish(const QImage &image, int x, int y)
{
    if (!image.rect().contains(x, y))
        return false;
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

inline bool bluish(const QImage &image, int x, int y)
{
    if (!image.rect().contains(x, y))
        return false;
    const QColor c = image.pixelColor(x, y);
    return c.blue() > 200 && c.green() < 80 && c.red() < 80;
}

// Red pixels in a small square around the point.
inline int redAround(const QImage &image, int x, int y, int half = 1)
{
    int count = 0;
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx)
            count += reddish(image, x + dx, y + dy) ? 1 : 0;
    }
    return count;
}

} // namespace graphtest
