/*
 * Builds a graph view from XML and keeps it in step with a simulation model. Configuration creates
 * renderers by element name or type and registers for the model's events; listen then passes
 * events to the base graph and adds resets, stepping updates or hiding of the info panel. Stepping
 * ends in updateDoStepper, which hands the model's day to onStep. Two flags link the parts:
 * createRenderer notes that a scatter renderer follows loads, listen turns that into a pending
 * note, and the next update shows it or a reset drops it.
 */
#include "ui/graph/Graph.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/graph/jovAxisRenderers.h"
#include "jovTools/ui/graph/jovBarRenderer.h"
#include "jovTools/ui/graph/jovFunctionRenderer.h"
#include "jovTools/ui/graph/jovGraphRenderer.h"
#include "jovTools/ui/graph/jovRescaleRenderer.h"
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"
#include "jovTools/ui/graph/jovStatScatterGraphRenderer.h"
#include "jovTools/ui/graph/jovVectorFieldRenderer.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"
#include "ui/graph/GraphRenderers.h"

using jovTools::jovGraphRenderer;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// Registered per model id in configureWithXML. The listen method also handles SiteSelected and
// clickpointcleared, which are not in this list.
const char *const kGraphEvents[] = {"IndividualEvent", "ModelEvent", "SimulationReset", "SimulationStarted",
                                    "SimulationStopped", "SimulationLoaded"};
const char *const kScatterEvents[] = {"SimulationLoaded", "SimulationStarted", "SimulationStopped"};

} // namespace

// The bases get null elements, so the settings are applied in the body, once every base exists and
// virtual calls such as createRenderer reach this class.
Graph::Graph(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element)
    : jovGraph(parent, tool, nullptr), AbstractInterfacePanel(this, nullptr), ModelUser(nullptr), DoStepper(this)
{
    addViewableType("Graph");
    addViewableType("InfoViewParent");
    Graph::configureWithXML(element);
}

Graph::~Graph() = default;

void Graph::configureWithXML(jovXMLElement *element)
{
    // ModelUser takes its settings first because createRenderer reads the model id and the model.
    // With a null element the stepper setup and the event registration below still run.
    if (element) {
        ModelUser::configureWithXML(element);
        jovGraph::configureWithXML(element);
        AbstractInterfacePanel::configureWithXML(element);
    }
    DoStepper::configureWithXML(getViewId(), element);
    const jovString modelId = getModelId();
    for (const char *event : kGraphEvents)
        Listener::registerListener(event, this, modelId);
}

void Graph::saveViewableSubclassData(jovXMLElement *, jovTools::jovSavedImages *) {}

jovString Graph::getViewableSaveType()
{
    return "View";
}

// Every branch lets the base graph handle the event; what differs is the work done around it.
void Graph::listen(ListenerEvent event, void *source)
{
    if (event.isEvent("SimulationReset")) {
        jovGraph::listen(event, source);
        // The reset goes out as action text carrying this graph's view id, not as a direct call to
        // resetGraph.
        performAction(ActionText("resetgraph").arg("graph", getViewId()));
        return;
    }
    if (event.isEvent("SimulationLoaded")) {
        // The curves start again from the opened run's day (their renderers
        // cleared them): a run file holds the run's state, not its earlier
        // days. The note is made with the first point after the opening.
        mRunOpened = mCurvesClearOnLoad;
        jovGraph::listen(event, source);
        return;
    }
    if (event.isEvent("clickpointcleared")) {
        jovGraph::listen(event, source);
        setInfoPanelVisible(false);
        return;
    }
    if (event.isEvent("SiteSelected") || event.isEvent("IndividualEvent")) {
        jovGraph::listen(event, source);
        // Uses the same view id under which configureWithXML set up the stepper.
        DoStepper::UpdateDoStepperWithId(getViewId(), nullptr);
        return;
    }
    jovGraph::listen(event, source);
}

void Graph::onMouseDown(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (jovTools::jovMouse::getMode() == "copyprint") {
        jovTools::jovView::onMouseDown(p, shift, control, view);
        return;
    }
    // Outside copyprint mode a press counts as a drag at that point, so it takes effect before the
    // mouse moves.
    onMouseDrag(p, shift, control, view);
}

// The element's name is tested before the type, so a BarGraphRenderer element of type "scatter"
// still gives a bar renderer. Null means no element, no match, or a rescale renderer that was
// stored instead.
jovGraphRenderer *Graph::createRenderer(jovString type, jovXMLElement *element)
{
    if (!element)
        return nullptr;
    const jovString name = element->getName();
    jovGraphRenderer *renderer = nullptr;
    if (name == "ActionRenderer") {
        renderer = new jovTools::ActionRenderer(this, element);
    } else if (name == "RescaleRenderer") {
        // The graph keeps its rescaling renderer apart from the drawing ones
        // and owns it.
        setRescaleRenderer(new jovTools::jovRescaleRenderer(this, element));
        return nullptr;
    } else if (name == "AxisRenderer")
        renderer = new jovTools::jovAxisRenderer(this, element);
    else if (name == "AxisLabelRenderer")
        renderer = new jovTools::jovAxisLabelRenderer(this, element);
    else if (name == "LineRenderer")
        renderer = new jovTools::jovLineRenderer(this, element);
    else if (name == "TitleRenderer")
        renderer = new jovTools::jovTitleRenderer(this, element);
    else if (name == "TickMarkRenderer")
        renderer = new jovTools::jovTickMarkRenderer(this, element);
    else if (name == "BarGraphRenderer")
        renderer = new jovTools::jovBarRenderer(this, element);
    else if (name == "TraitHistogramRenderer")
        renderer = new TraitHistogramRenderer(this, element);
    else if (name == "ScatterGraphRenderer")
        renderer = new jovTools::jovScatterGraphRenderer(this, element);
    else if (name == "ScatterStatGraphRenderer")
        renderer = new jovTools::jovStatScatterGraphRenderer(this, element, getStatLoader());
    else if (name == "FunctionGraphRenderer")
        renderer = new jovTools::jovFunctionRenderer(this, element);
    else if (name == "VectorFieldRenderer")
        renderer = new jovTools::jovVectorFieldRenderer(this, element);
    else if (type == "action")
        renderer = new jovTools::ActionRenderer(this, element);
    else if (type == "histogram-trait")
        renderer = new TraitHistogramRenderer(this, element);
    else if (type == "scatter")
        renderer = new jovTools::jovScatterGraphRenderer(this, element);
    else if (type == "scatter-stat")
        renderer = new jovTools::jovStatScatterGraphRenderer(this, element, getStatLoader());

    // Scatter renderers asked for by type follow their model's runs.
    if (renderer && (type == "scatter" || type == "scatter-stat")) {
        // The type alone does not prove the class, since the name may have chosen another
        // renderer; the cast keeps those from being registered.
        if (auto *listener = dynamic_cast<jovTools::jovScatterGraphRenderer *>(renderer)) {
            const jovString modelId = getModelId();
            for (const char *event : kScatterEvents)
                Listener::registerListener(event, listener, modelId);
            mCurvesClearOnLoad = true;
        }
    }
    return renderer;
}

jovTools::jovStatLoader *Graph::getStatLoader()
{
    return getModel();
}

// The info panel is itself a Graph, built from the element's "Graph" child; without that child
// there is none. It starts hidden.
jovTools::jovInfoPanel *Graph::createInfoPanel(jovXMLElement *element)
{
    jovXMLElement *graphElement = element ? element->getFirstChild("Graph") : nullptr;
    if (!graphElement)
        return nullptr;
    auto *panel = new Graph(this, nullptr, graphElement);
    // It draws inside this graph and hears what this graph broadcasts.
    addRenderer(panel);
    subscribeListener(panel);
    panel->showViewable(false);
    return panel;
}

bool Graph::modelIsStepping() const
{
    // No model counts as not stepping, so resetGraph goes on without one, while updateDoStepper
    // returns early.
    ZylModel::VisibleModel *model = getDoStepperModel();
    return model && model->isProcessingStep();
}

// A reset during a model step is dropped, not postponed.
void Graph::resetGraph()
{
    if (modelIsStepping())
        return;
    resetBounds();
    // Cleared before updateDoStepper runs below, or that call would put the opening note back.
    mRunOpened = false;
    setPlotNote(jovString());
    // Loops over a copy of the list, so an onReset that adds or removes renderers cannot
    // invalidate the iteration.
    for (jovGraphRenderer *renderer : std::vector<jovGraphRenderer *>(getGraphRenderers())) {
        if (!renderer->getIgnoreGraphReset())
            renderer->onReset();
    }
    clearLinearFit();
    if (isValidTimestep(0))
        updateDoStepper();
    // The ranges are computed after the update above, so they can take in what that step added.
    calcDataRange(jovTools::GRAPH_X_AXIS);
    calcDataRange(jovTools::GRAPH_Y_AXIS);
    setPlotBounds(getPlotBounds());
    updateViewable();
}

void Graph::updateDoStepper()
{
    ZylModel::VisibleModel *model = getDoStepperModel();
    if (!model || model->isProcessingStep())
        return;
    const int day = model->getGlobalTimestep();
    onStep(day);
    // If the model was stepping, the early return leaves the flag set for a later call. Opening at
    // day 12 gives "Run opened at day 12: a run file keeps no earlier days"; day 0 gives an empty
    // note.
    if (mRunOpened) {
        mRunOpened = false;
        setPlotNote(day > 0 ? jovString("Run opened at day ") + jovString::stringFromInt(day)
                                  + ": a run file keeps no earlier days"
                            : jovString());
    }
}

// Redraws only; onStep is not called, so the day is not handed on again.
void Graph::redrawDoStepper()
{
    updateViewable();
}

} // namespace vornik
