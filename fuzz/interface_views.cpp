// Building a lab's window must survive any interface file: the lab is loaded
// as in interface_files (LabInput.h), but with a window (offscreen), so that
// the main window, its panels and every kind of view the lab interface
// builds read the file too: controls, containers and windows, graphs,
// charts and tables, the landscape and the map, info windows, breeding and
// exercise tools and the views over time. Page views are left out (the web
// engine does not start offscreen), and no action is performed.
//
// Run: build-fuzz/fuzz/fuzz_interface_views -close_fd_mask=1 -dict=fuzz/interface_files.dict -max_total_time=60 \
//          <work corpus>
// (an empty work corpus is seeded with the interface files of the demo lab).
#include "LabInput.h"

#include "app/lab/DrawToolParts.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "ui/breeding/RuzoZUrizu.h"
#include "ui/charts/ChartViews.h"
#include "ui/exercise/ExerciseViews.h"
#include "ui/graph/LabGraphConnection.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/landscape/LabDrawToolConnection.h"
#include "ui/landscape/LandscapeConnection.h"
#include "ui/shell/LabWindowConnection.h"
#include "ui/shell/LabWindowsConnection.h"
#include "ui/shell/MainFrame.h"
#include "ui/timeviews/TreeNodeView.h"

#include <QApplication>
#include <QEvent>

namespace {

labinput::Host *host = nullptr;

} // namespace

// The font library keeps what it reads at start-up for the process's life.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char *appArgv[] = {(*argv)[0], nullptr};
    new QApplication(appArgc, appArgv);
    jovGlobals::gHasGui = true;
    host = &labinput::setUp(argc, argv, true);

    // As the program's entry installs the parts of the lab window.
    vornik::installViewToolkit();
    jovTools::jovGraphicsTool::setLabPathFunction([] { return vornik::LabHost::get()->getCurrentLabPath(); });
    vornik::installDrawToolParts();
    vornik::installLabDrawTool();
    vornik::installLabWindow();
    vornik::installLandscapeView();
    vornik::installInfoWindows();
    vornik::installLabWindows();
    vornik::registerChartViews();
    vornik::installLabGraphs();
    vornik::installBreedingTools();
    vornik::installExerciseViews();
    vornik::installTimeViews();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    labinput::loadInput(*host, data, size);
    // The next lab gets a window of its own; what the program lets go of
    // when it quits goes now.
    vornik::InfoWindow::deleteAllInfoWindows();
    vornik::InfoWindow::clearInfoConfigs();
    vornik::MainFrame::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
