// The commands that drive the lab's exercise tools: the sequence
// comparator, the nucleotide drawing of the landscapes, the info windows,
// the breeding tool windows, the box-and-arrow diagrams and the calculators.

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "action/PageFiles.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/jovViewable.h"
#include "ui/breeding/RuzoZUrizu.h"
#include "ui/commands/CommandArguments.h"
#include "ui/exercise/BoxArrowDiagram.h"
#include "ui/exercise/ExerciseViews.h"
#include "ui/exercise/SequenceComparator.h"
#include "ui/infowindow/InfoWindow.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

using jovTools::jovString;
using jovTools::jovViewable;

namespace vornik {

namespace labtoolcommands {

using commandarguments::arg;

bool yesArg(Action *action, const char *key)
{
    return arg(action, key).ToBool(nullptr);
}

// The model named by "model", else the caller's.
ZylModel::VisibleModel *namedOrCallerModel(Action *action, ZylModel::VisibleModel *callerModel)
{
    const jovString id = action->getArgumentValue("model", true);
    if (!id.IsEmpty() && ActionManager::host()) {
        if (ZylModel::VisibleModel *model = ActionManager::host()->getModel(id))
            return model;
    }
    return callerModel;
}

BoxArrowDiagram *diagramFor(Action *action)
{
    const jovString id = arg(action, "diagram");
    jovViewable *view = id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
    return view && view->isViewableType("BoxArrowDiagram") ? dynamic_cast<BoxArrowDiagram *>(view) : nullptr;
}

SequenceComparator *comparatorFor(Action *action)
{
    const jovString id = arg(action, "sequencecomparator");
    jovViewable *view = id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
    return view && view->isViewableType("SequenceComparator") ? dynamic_cast<SequenceComparator *>(view) : nullptr;
}

int clearSequenceComparator(Action *action)
{
    const jovString id = arg(action, "sequencecomparator");
    jovViewable *view = id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
    if (!view || !view->isViewableType("jovView"))
        return 1;
    auto *comparator = dynamic_cast<SequenceComparator *>(view);
    if (!comparator)
        return 1;
    comparator->clearSequences(arg(action, "prompt"));
    return 0;
}

// The row goes to the comparator as given: negative deletes every row and
// the reference, 0 the first row below the reference.
int deleteSequenceComparatorRow(Action *action)
{
    const int row = int(arg(action, "row").ToLong(nullptr));
    const jovString message = arg(action, "message");
    if (SequenceComparator *comparator = comparatorFor(action)) {
        comparator->deleteIndividual(row, message);
        jovTools::Broadcaster::Broadcast("IndividualListChanged", arg(action, "model"));
    }
    return 0;
}

// Relative: the index is the fraction of each strip's sequence.
int setSequenceIndex(Action *action)
{
    if (SequenceComparator *comparator = comparatorFor(action)) {
        const jovString index = arg(action, "index");
        if (yesArg(action, "relative"))
            comparator->setSequenceIndexRelative(index.ToDouble(nullptr));
        else
            comparator->setSequenceIndex(int(index.ToLong(nullptr)));
    }
    return 0;
}

int sendSeqCompData(Action *action)
{
    if (SequenceComparator *comparator = comparatorFor(action))
        comparator->sendDataToDataReceiver(arg(action, "receiver"));
    return 0;
}

int configureNucleotides(Action *action)
{
    jovString species = arg(action, "species");
    jovString sequenceName = arg(action, "sequencename");
    jovString index = arg(action, "index");
    // A comparator fills what was not given.
    if (SequenceComparator *comparator = comparatorFor(action)) {
        if (species.IsEmpty())
            species = comparator->getSpeciesName();
        if (index.IsEmpty())
            index = jovString::stringFromInt(comparator->getCurrentIndex());
        if (sequenceName.IsEmpty())
            sequenceName = comparator->getSequenceName();
    }
    const jovString drawNucleotides = arg(action, "drawnucleotides");
    jovString landscape = arg(action, "landscape");
    if (landscape.IsEmpty())
        landscape = "ALL";
    jovTools::Broadcaster::Broadcast("ConfigureNucleotideDrawing", arg(action, "model"),
                                     {{"Species", species},
                                      {"Index", index},
                                      {"SequenceName", sequenceName},
                                      {"NucleotidesOn", drawNucleotides},
                                      {"Landscape", landscape}});
    return 0;
}

int deleteInfoWindow(Action *action)
{
    const jovString id = arg(action, "id");
    if (id.ToLower() == "all") {
        InfoWindow::deleteAllInfoWindows();
        return 0;
    }
    const long number = id.ToLong(nullptr);
    if (number < 0) {
        InfoWindow::deleteAllInfoWindows();
        return 0;
    }
    return InfoWindow::deleteInfoWindow(int(number)) ? 0 : 1;
}

// The program is the property "CalculatorProgram" (a calculator of this
// platform by default), which pages may not set; it is started on its own
// and not waited for.
int openCalculator(Action *)
{
    const jovString program = jovTools::programkeys::text("CalculatorProgram");
    return QProcess::startDetached(program.toQString(), QStringList()) ? 0 : 1;
}

} // namespace labtoolcommands

void registerLabToolCommands()
{
    using namespace labtoolcommands;
    Commands::add({
        {"clearsequencecomparator", clearSequenceComparator},
        {"deleteseqcomprow", deleteSequenceComparatorRow, namedOrCallerModel},
        {"setsequenceindex", setSequenceIndex},
        {"sendseqcompdata", sendSeqCompData},
        {"configurenucleotides", configureNucleotides, namedOrCallerModel},
        {"createruzozurizu",
         [](Action *action) {
             return RuzoZUrizu::createRuzoZUrizuWindow(arg(action, "name"), arg(action, "species"),
                                                       arg(action, "trait"), arg(action, "model"))
                        ? 0
                        : 1;
         },
         namedOrCallerModel},
        {"deleteinfowindow", deleteInfoWindow},
        {"setinfowindowconfig", [](Action *action) {
             InfoWindow::sCurrentConfig = arg(action, "config");
             return 0;
         }},
        {"loadboxarrow", [](Action *action) {
             BoxArrowDiagram *diagram = diagramFor(action);
             if (!diagram)
                 return 1;
             // What a page loads is the page's: its boxes' actions too. So is
             // a file a page could have written, whoever loads it (the
             // diagram judges the file it reads). A page reads the file, and
             // the pictures its boxes name, only where pages read files.
             const jovString file = arg(action, "file");
             const bool page = action->getOrigin() == ActionOrigin::Page;
             if (page && QFileInfo(file.toQString()).isFile() && !appactions::pageMayReadFile(action, file))
                 return 1;
             appactions::PageReads reads(action);
             const bool loaded = diagram->loadBoxArrowDiagram(file, yesArg(action, "clearboxes"),
                                                              yesArg(action, "clearconnections"), page);
             return reads.passed() && loaded ? 0 : 1;
         }},
        {"evaluateboxarrow", [](Action *action) {
             BoxArrowDiagram *diagram = diagramFor(action);
             if (!diagram)
                 return 1;
             diagram->evaluateConnections(arg(action, "solution"), arg(action, "dhbase"));
             return 0;
         }},
        {"opencalculator", openCalculator},
        {"openchisquare", [](Action *action) {
             action->setArgumentValue("winid", "ChiSquareCalc");
             const Command *window = Commands::find("openwindowatcenter");
             return window && window->handler ? window->handler(action) : 1;
         }},
    });
}

} // namespace vornik
