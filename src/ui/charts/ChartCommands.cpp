// The interface performer's chart and table actions: "configurechart",
// "configuretable" and "exportdata".
#include "ui/charts/ChartViews.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "action/PageFiles.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovDataMark.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/charts/Chart.h"
#include "ui/charts/Table.h"

#include <memory>
#include <QtCharts/QChart>

namespace vornik {

using jovTools::jovString;
using jovTools::jovViewable;

namespace {

jovString &exportFolder()
{
    static jovString folder;
    return folder;
}

bool yesFlag(const jovString &text)
{
    const char first = text.GetChar(0);
    return first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

int configureChartAction(Action *action)
{
    jovViewable *view = jovViewable::getViewableForId(action->getArgumentValue("chart"));
    auto *chart = dynamic_cast<Chart *>(view);
    if (!chart || !chart->isViewableType("ChartType"))
        return 0;
    const jovString target = action->getArgumentValue("target");
    const jovString config = action->getArgumentValue("config");
    const jovString newType = action->getArgumentValue("newtype");
    const bool remove = yesFlag(action->getArgumentValue("delete"));
    QtCharts::QAbstractAxis *axis = chart->getAxisWithTitle(target);
    QtCharts::QAbstractSeries *series = chart->getSeriesWithName(target);
    const bool replace = remove || ((axis || series) && !newType.IsEmpty());
    if (target.IsEmpty() || target == "chart" || target == chart->getViewId()) {
        chart->configureChart(config);
    } else if (axis) {
        if (replace) {
            chart->chart()->removeAxis(axis);
            delete axis;
        } else {
            chart->configureAxis(axis, config);
        }
    } else if (series) {
        if (replace)
            chart->deleteSeries(series);
        else
            chart->configureSeries(series, config);
    }
    int result = 0;
    if (!newType.IsEmpty()) {
        jovTools::jovXMLElement element(newType, config);
        const jovString lower = newType.ToLower();
        if (lower.Contains("axis") && !chart->createAxis(&element))
            result = 1;
        if (lower.Contains("series") && !chart->createSeries(&element))
            result = 1;
    }
    return result;
}

int configureTableAction(Action *action)
{
    auto *table = dynamic_cast<Table *>(jovViewable::getViewableForId(action->getArgumentValue("table")));
    if (!table || !table->isViewableType("TableType"))
        return 1;
    // A file the configuration names ("filedata") is read as the action's
    // giver reads files: a page's only where pages read.
    appactions::PageReads reads(action);
    table->configureTable(action->getArgumentValue("config"));
    return reads.passed() ? 0 : 1;
}

int exportDataAction(Action *action)
{
    jovString id = action->getArgumentValue("table");
    if (id.IsEmpty())
        id = action->getArgumentValue("chart");
    const jovString format = action->getArgumentValue("format");
    const jovString saveFile = action->getArgumentValue("savefile");
    jovViewable *view = jovViewable::getViewableForId(id);
    if (!view)
        return 1;
    jovString text;
    // Whose the text is: the mark of the view's data (a view of no known
    // mark gives a page's), and a page's in a page's action.
    const jovTools::jovDataMark *mark = nullptr;
    if (auto *table = dynamic_cast<Table *>(view); table && view->isViewableType("TableType")) {
        text = table->exportTableData(format);
        mark = &table->dataMark();
    } else if (auto *chart = dynamic_cast<Chart *>(view); chart && view->isViewableType("ChartType")) {
        text = chart->exportSeriesData(action->getArgumentValue("series"), jovString());
        mark = &chart->dataMark();
    }
    const bool pages = jovTools::jovDataMark::landing(!mark || mark->pages());
    if (exportFolder().IsEmpty() && ActionManager::host())
        exportFolder() = ActionManager::host()->getSaveDir();

    if (saveFile.IsEmpty() || saveFile == "CLIPBOARD") {
        jovTools::jovClipboard::copyText(text, pages);
        return 0;
    }
    jovString path = saveFile;
    if (saveFile == "CHOOSE_FILE")
        path = jovTools::jovPrompt::askForFile(true, "Export file", exportFolder() + "/data." + format, "*", false,
                                               false);
    // A page writes only where pages write files (appactions::pageMayWrite).
    else if (!appactions::pageMayWrite(action, path))
        path = jovString();
    if (!path.IsEmpty()) {
        jovString target = path;
        // A file the user chose is the user's; one the page named is
        // written as pages write files.
        std::unique_ptr<appactions::PageWrites> writes;
        if (!(saveFile == "CHOOSE_FILE"))
            writes = std::make_unique<appactions::PageWrites>(action);
        if (jovTools::jovTextFile::writeTextToFile(target, text) && (!writes || writes->passed())) {
            // Written from a page's data, the file holds a page's text for
            // every reader, also after a restart.
            jovTools::pagefiles::noteMadeFile(target, pages);
            exportFolder() = path.BeforeLast('/');
            return 0;
        }
    }
    jovTools::jovPrompt::alert(jovString("Unable to save file: ") + path, jovString());
    return 1;
}

} // namespace

void registerChartCommands()
{
    Commands::add({
        {"configurechart", &configureChartAction},
        {"configuretable", &configureTableAction},
        {"exportdata", &exportDataAction},
    });
}

} // namespace vornik
