/*
 * Registers the chart actions, then one factory for each element name; a factory builds its view
 * under the loader's current parent and returns its jovViewable base, as a Table has several
 * bases.
 */
#include "ui/charts/ChartViews.h"

#include "ui/charts/Chart.h"
#include "ui/charts/Table.h"
#include "ui/shell/InterfaceLoader.h"

namespace vornik {

void registerChartViews()
{
    registerChartCommands();
    InterfaceLoader::registerView("Chart", [](InterfaceLoader &loader, jovTools::jovXMLElement *element) {
        return static_cast<jovTools::jovViewable *>(new Chart(loader.getParent(), element));
    });
    InterfaceLoader::registerView("Table", [](InterfaceLoader &loader, jovTools::jovXMLElement *element) {
        return static_cast<jovTools::jovViewable *>(new Table(loader.getParent(), element));
    });
}

} // namespace vornik
