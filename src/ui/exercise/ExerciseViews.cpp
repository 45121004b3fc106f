/*
 * Makes the box-and-arrow diagram and the sequence comparator available to the interface loader,
 * and answers the data-holder question for a diagram's connections as text. Installing registers a
 * factory for both view types, the lab tool commands and one services object. Uninstalling takes
 * back the factories and the services object, but not the commands.
 */
#include "ui/exercise/ExerciseViews.h"

#include "app/functions/DataHolderFunctionServices.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/ui/jovViewable.h"
#include "ui/exercise/BoxArrowDiagram.h"
#include "ui/exercise/SequenceComparator.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"

using jovTools::jovString;
using jovTools::jovViewable;

namespace vornik {

namespace {

// Answers for the exercise views; every other question goes on to the
// services installed before.
class ExerciseFunctionServices : public DataHolderFunctionServices
{
public:
    // Fills the text only when the id names a box-and-arrow diagram; an empty id, an unknown one
    // or another kind of view goes to the base class, whose result is returned unchanged.
    bool boxArrowDiagramConnections(const jovString &viewId, bool json, jovString *text) override
    {
        jovViewable *view = viewId.IsEmpty() ? nullptr : jovViewable::getViewableForId(viewId);
        auto *diagram = view && view->isViewableType("BoxArrowDiagram") ? dynamic_cast<BoxArrowDiagram *>(view)
                                                                          : nullptr;
        if (!diagram)
            return DataHolderFunctionServices::boxArrowDiagramConnections(viewId, json, text);
        *text = diagram->toString(json ? "json" : "xml", true);
        // The ids of boxes from outside are a page's text, whoever reads them.
        if (diagram->holdsBoxFromOutside())
            jovTools::jovDataHolder::notePageTextRead();
        return true;
    }
};

// Null while nothing is installed; install and uninstall test it, so repeating either call neither
// adds a second object nor deletes one twice.
ExerciseFunctionServices *sExerciseFunctionServices = nullptr;

} // namespace

void installExerciseViews()
{
    InterfaceLoader::registerView("BoxArrowDiagram", [](InterfaceLoader &loader, jovTools::jovXMLElement *element) {
        return static_cast<jovViewable *>(new BoxArrowDiagram(
            loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });
    InterfaceLoader::registerView("SequenceComparator", [](InterfaceLoader &loader, jovTools::jovXMLElement *element) {
        return static_cast<jovViewable *>(new SequenceComparator(
            loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });
    registerLabToolCommands();
    if (!sExerciseFunctionServices) {
        sExerciseFunctionServices = new ExerciseFunctionServices();
        DataHolderFunctionServices::install(sExerciseFunctionServices);
    }
}

void uninstallExerciseViews()
{
    InterfaceLoader::unregisterView("BoxArrowDiagram");
    InterfaceLoader::unregisterView("SequenceComparator");
    // The object leaves the services before it is deleted, so that no question can reach freed
    // memory.
    if (sExerciseFunctionServices) {
        DataHolderFunctionServices::uninstall(sExerciseFunctionServices);
        delete sExerciseFunctionServices;
        sExerciseFunctionServices = nullptr;
    }
}

} // namespace vornik
