#include "ui/graph/LabGraphConnection.h"

#include "action/Action.h"
#include "action/Commands.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/RendererFactory.h"
#include "ui/StatTable.h"
#include "ui/graph/Graph.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"

using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// The lab graph of exactly this view id; null for any other kind of view.
Graph *labGraphWithId(const jovString &viewId)
{
    jovViewable *viewable = jovViewable::getViewableForId(viewId);
    if (!viewable || !viewable->isViewableType("Graph"))
        return nullptr;
    return dynamic_cast<Graph *>(viewable);
}

} // namespace

void installLabGraphs()
{
    InterfaceLoader::registerView("Graph", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(
            new Graph(loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()),
                      element));
    });
    InterfaceLoader::registerView("StatTable", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(
            new StatTable(loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()),
                          element));
    });
    if (!jovTools::jovViewRendererFactory::installedFactory())
        new RendererFactory();

    Commands::add({
        // Clears the lab graph "graph" (its view id), once its model is idle.
        {"resetgraph",
         [](Action *action) {
             Graph *graph = labGraphWithId(action->getArgumentValue("graph", true));
             if (!graph)
                 return 1;
             graph->resetGraph();
             return 0;
         },
         [](Action *action, ZylModel::VisibleModel *) -> ZylModel::VisibleModel * {
             Graph *graph = labGraphWithId(action->getArgumentValue("graph", true));
             return graph ? graph->getModel() : nullptr;
         }},
    });
}

void uninstallLabGraphs()
{
    InterfaceLoader::unregisterView("Graph");
    InterfaceLoader::unregisterView("StatTable");
    if (dynamic_cast<RendererFactory *>(jovTools::jovViewRendererFactory::installedFactory()))
        jovTools::jovViewRendererFactory::deleteFactory();
    Commands::remove("resetgraph");
}

} // namespace vornik
