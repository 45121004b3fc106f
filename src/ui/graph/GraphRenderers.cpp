/*
 * Ties renderers to the graph's model in two directions. The action renderer fills a table from
 * timestep to action when configured; on each step it looks the step up and performs the action
 * found for the graph's model, together with the origin of the graph's description. The histogram
 * has the model load its statistics, then listens for site selections and points those statistics
 * at the new site. It fetches the model through the graph at each use and keeps no pointer to it,
 * so the graph needs its model before the histogram is configured.
 */
#include "ui/graph/GraphRenderers.h"

#include "action/ActionManager.h"
#include "jovTools/base/jovContentProblem.h"
#include "jovTools/ui/graph/jovGraph.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"
#include "model/stat/ModelStat.h"
#include "ui/graph/Graph.h"

namespace jovTools {

// The base gets a null element and the body calls this class's own version by name, so the
// configuration runs here, once the step table exists.
ActionRenderer::ActionRenderer(jovGraph *graph, jovXMLElement *element) : jovGraphRenderer(graph, nullptr)
{
    addRendererType(RENDERER_ACTION);
    ActionRenderer::configureWithXML(element);
}

void ActionRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovGraphRenderer::configureWithXML(element);
    // The graph's description gave them: a page's when the graph came from outside.
    const vornik::ActionOrigin giver = getGraph() ? getGraph()->descriptionGiver() : vornik::ActionOrigin::View;
    for (jovXMLElement *entry : element->getChildren(jovString("StepAction"))) {
        jovXMLElement *step = entry->getFirstChild("Step");
        jovXMLElement *action = entry->getFirstChild("Action");
        if (!step || !action)
            continue;
        mStepActions.insert_or_assign(int(step->getIntValue(false)),
                                      vornik::KeptAction(action->getValue(false), giver));
    }
}

void ActionRenderer::onStep(int step)
{
    if (!isEnabled())
        return;
    const auto it = mStepActions.find(step);
    if (it == mStepActions.end())
        return;
    // In a graph that is not a lab graph the cast gives null, and the action is then performed
    // with a null model.
    auto *labGraph = dynamic_cast<vornik::Graph *>(getGraph());
    ZylModel::VisibleModel *model = labGraph ? labGraph->getModel() : nullptr;
    // A graph that came from outside performs as a page's.
    if (getGraph() && getGraph()->isFromOutside()) {
        jovViewable::performKept(it->second, model, true);
        return;
    }
    vornik::ActionManager::PerformKept(it->second, model);
}

} // namespace jovTools

namespace vornik {

TraitHistogramRenderer::TraitHistogramRenderer(Graph *graph, jovTools::jovXMLElement *element)
    : jovTools::jovStatHistogramRenderer(graph, nullptr), jovTools::Listener(nullptr), mLabGraph(graph)
{
    TraitHistogramRenderer::configureWithXML(element);
}

TraitHistogramRenderer::~TraitHistogramRenderer() = default;

void TraitHistogramRenderer::configureWithXML(jovTools::jovXMLElement *element)
{
    if (!element)
        return;
    jovTools::jovBarRenderer::configureWithXML(element);
    ZylModel::VisibleModel *model = mLabGraph ? mLabGraph->getModel() : nullptr;
    // Without a model there is nothing to load the statistics from.
    if (!model)
        return;
    std::vector<jovTools::jovXMLElement *> statElements = element->getChildren(jovTools::jovString("Stat"));
    if (statElements.empty())
        statElements = element->getChildren(jovTools::jovString("SimStat"));
    for (jovTools::jovXMLElement *statElement : statElements) {
        std::vector<jovTools::jovString> messages;
        addStatistic(model->loadStatistic(statElement, &messages));
        jovTools::reportContentProblems(jovTools::contentPlace("Graph", mLabGraph->getViewId()), messages);
    }
    // Reached only with a model, because the registration is bound to the model's id; the early
    // returns above leave the histogram without statistics and without this registration.
    registerAsListener("SiteSelected", mLabGraph->getModelId());
}

// The order matters: the statistics get their site first, so that the graph, when the event is
// passed on, works with the new site's values.
void TraitHistogramRenderer::listen(ListenerEvent event, void *)
{
    if (event.isEvent("SiteSelected")) {
        ZylModel::VisibleModel *model = mLabGraph ? mLabGraph->getModel() : nullptr;
        ZylModel::ModelSite *site = model ? model->getModelSite(event.getArgumentValueForKey("Site")) : nullptr;
        for (jovTools::jovStat *stat : mStats) {
            if (auto *modelStat = dynamic_cast<ZylModel::ModelStat *>(stat))
                modelStat->setSite(site);
        }
    }
    if (mLabGraph)
        mLabGraph->listen(event, this);
}

} // namespace vornik
