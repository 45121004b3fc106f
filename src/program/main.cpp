// Entry point of the lab program and of the command-line tools.
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "app/lab/DrawToolParts.h"
#include "app/lab/LabHost.h"
#include "app/lab/LabLoading.h"
#include "app/launcher/AppLauncher.h"
#include "app/models/ModelCommands.h"
#include "app/runtime/ApplicationCommands.h"
#include "app/runtime/AudioConnection.h"
#include "app/runtime/VornikApp.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "author/prepare/ChapterPreparationTools.h"
#include "data/DataCommands.h"
#include "data/TableDataFormatter.h"
#include "jovTools/calc/jovFunction.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/ui/jovMessageBoxPrompt.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/base/jovPrompt.h"
#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"
#include "online/net/NetworkServices.h"
#include "online/update/ModuleUpdateServices.h"
#include "ui/landscape/LabDrawToolConnection.h"
#include "online/cloud/CloudServices.h"
#include "online/course/CourseServices.h"
#include "ui/html/HtmlPanes.h"
#include "online/course/CourseCommands.h"
#include "online/instrumentation/EventLog.h"
#include "online/instrumentation/InstrumentationCommands.h"
#include "author/commands/AuthoringCommands.h"
#include "ui/shell/AuthoringWindowsConnection.h"
#include "online/commands/OnlineCommands.h"
#include "ui/shell/LabWindowConnection.h"
#include "author/dialog/PrepareChapterContentDialog.h"
#include "ui/shell/ChapterDialogConnection.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/shell/LabWindowsConnection.h"
#include "ui/charts/ChartViews.h"
#include "ui/graph/LabGraphConnection.h"
#include "ui/access/KeyboardAndSoundConnection.h"
#include "ui/breeding/RuzoZUrizu.h"
#include "ui/exercise/ExerciseViews.h"
#include "ui/access/AccessMenus.h"
#include "ui/timeviews/TreeNodeView.h"
#include "ui/shell/DownloadProgressDialog.h"

#include <cstdio>

int main(int argc, char **argv)
{
    // The composition root: the libraries are static, so every part that plugs
    // into a seam is installed here explicitly, before anything is built.
    jovTools::jovMessageBoxPrompt::install();
    jovTools::jovFunction::installFunctionMaker();
    // The settings file is one of the program's secret files, which pages never reach.
    jovTools::ApplicationSettings::installSecretFiles();
    ZylModel::registerEngine();
    // The engine's alerts (a model file's errors among them) are written to
    // standard error too, as its notes are.
    ZylModel::setEngineAlertHandler([](const jovTools::jovString &title, const jovTools::jovString &message) {
        std::fprintf(stderr, "%s: %s\n", title.toCString(), message.toCString());
        std::fflush(stderr);
        jovTools::jovPrompt::alert(title, message);
    });
    vornik::registerDataCommands();
    vornik::registerApplicationCommands();
    vornik::registerModelCommands();
    vornik::DataHolderFunctionEvaluator::installInApplication();
    vornik::TableDataFormatter::installInApplication();
    vornik::installLabLoading();
    vornik::installNetworkServices();
    vornik::installModuleUpdater();
    vornik::installViewToolkit();
    // The drawing tool finds lab images in the current lab's folders.
    jovTools::jovGraphicsTool::setLabPathFunction([] { return vornik::LabHost::get()->getCurrentLabPath(); });
    vornik::installDrawToolParts();
    // The lab drawing tool is the lab interface's, with its species draw orders.
    vornik::installLabDrawTool();
    vornik::installCloudStore();
    vornik::installCourseServices();
    vornik::registerOnlineCommands();
    vornik::installChapterPreparationTools();
    vornik::installSoundAndSpeech();
    vornik::installMidiPlayer();
    // The HTML panes: page views, HTML windows and their commands.
    vornik::installHtmlPanes();
    // The instrumentation log and the course performer's actions.
    vornik::installInstrumentationLog();
    vornik::registerInstrumentationCommands();
    vornik::registerCourseCommands();
    vornik::registerAuthoringCommands();
    // The main window opens the question editor of the authoring tools.
    vornik::installMainWindowAuthoring(&vornik::openQuestionEditor);
    // The lab window: the main window, its panels and views, built at each lab load.
    vornik::installLabWindow();
    // The main window's prepare-chapter command opens the authoring tools' dialog.
    vornik::installChapterDialog(&vornik::makeChapterPreparationDialog);
    // The landscape: its loader row, its lab parts and its side of the model commands and data holders.
    vornik::installLandscapeView();
    vornik::installInfoWindows();
    // Its windows and containers: shelves, drawers, floating and blink windows, loupes.
    vornik::installLabWindows();
    // Charts and data tables: their loader rows.
    vornik::registerChartViews();
    // The lab graphs: the "Graph" views, the renderer factory and their actions.
    vornik::installLabGraphs();
    // Key bindings, navigation menu windows, audible graphs, the magnifier, speech and sound actions.
    vornik::installKeyboardAndSound();
    // The breeding tools: their loader rows, the lab part of their templates and its quit release.
    vornik::installBreedingTools();
    // The exercise views: box-and-arrow diagrams, their data-holder answers and the lab tool commands.
    vornik::installExerciseViews();
    // The access menus: the panel over the window, spoken prompts, "accessmenu".
    vornik::installAccessMenus();
    // Views over time: the lineage tree view's loader row.
    vornik::installTimeViews();
    // The progress dialog of a download that has an owner view.
    vornik::installDownloadProgressDialog();
    return vornik::AppLauncher::launchApp(argc, argv);
}
