/*
 * Builds each view by joining XML text, parsing it and passing the root element to the view's
 * constructor. The small text helpers nest: a curve wraps a statistic, and a graph wraps its
 * curves. The caller owns the view it gets back.
 */
#pragma once
// The demo pond's population graph and statistic table as the benchmarks
// bind them to the pond model registered as "pond": a statistic scatter
// curve of the population of each named species over time, and a table of
// the duckweed and snail counts.

#include "jovTools/text/jovString.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/StatTable.h"
#include "ui/graph/Graph.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace pondviews {

inline std::unique_ptr<jovTools::jovXMLElement> xml(const std::string &text)
{
    return std::unique_ptr<jovTools::jovXMLElement>(
        jovTools::jovXMLElement::createFromString(jovTools::jovString(text.c_str()), false, false));
}

// The name goes into the markup as it is, so it must not be null or hold characters such as & or
// <.
inline std::string popStat(const char *species)
{
    return std::string("<Stat><StatisticID>POP_SIZE</StatisticID>"
                       "<Parameter><ParameterName>Site</ParameterName><ParameterValue>Pond</ParameterValue>"
                       "</Parameter><Parameter><ParameterName>Species</ParameterName><ParameterValue>")
           + species + "</ParameterValue></Parameter></Stat>";
}

inline std::string scatterOf(const char *species)
{
    return "<ScatterStatGraphRenderer><Type>scatter-stat</Type><Stat><StatisticID>CURRENT_TIME</StatisticID></Stat>"
           + popStat(species) + "</ScatterStatGraphRenderer>";
}

// Being const at namespace scope, this is a separate copy in each source file that includes the
// header, built during static initialisation; the builders below must not run before that.
const std::string kScreen = "<ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>360</Width><Height>255</Height>"
                            "</ScreenRect>";

// Curves follow the order of the names, and an empty list gives a graph description without
// curves. The parsed tree is a temporary that lives to the end of the return statement, so it is
// there for the whole constructor call and freed right after.
inline std::unique_ptr<vornik::Graph> populationGraph(jovTools::jovGraphicsTool *tool,
                                                      std::initializer_list<const char *> species)
{
    std::string renderers;
    for (const char *name : species)
        renderers += scatterOf(name);
    return std::make_unique<vornik::Graph>(
        nullptr, tool,
        xml("<Graph><ViewId>PopulationGraph</ViewId><ModelId>pond</ModelId>" + kScreen
            + "<PlotBounds><MinX>0</MinX><MaxX>100</MaxX><MinY>0</MinY><MaxY>300</MaxY></PlotBounds>" + renderers
            + "</Graph>")
            .get());
}

// The label is separate from the species looked up: the row reads "Snails" while its statistic
// asks for "Snail".
inline std::unique_ptr<vornik::StatTable> populationTable(jovTools::jovGraphicsTool *tool)
{
    return std::make_unique<vornik::StatTable>(
        nullptr, tool,
        xml("<StatTable><ViewId>PopulationTable</ViewId><ModelId>pond</ModelId>" + kScreen
            + "<LabelWidth>180</LabelWidth><StatTableEntry><Label>Duckweed</Label>" + popStat("Duckweed")
            + "</StatTableEntry><StatTableEntry><Label>Snails</Label>" + popStat("Snail")
            + "</StatTableEntry></StatTable>")
            .get());
}

} // namespace pondviews
