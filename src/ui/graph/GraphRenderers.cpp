#include "ui/graph/GraphRenderers.h"

#include "action/ActionManager.h"
#include "jovTools/ui/graph/jovGraph.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/graph/Graph.h"

namespace jovTools {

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
    for (jovXMLElement *entry : element->getChildren(jovString("StepAction"))) {
        jovXMLElement *step = entry->getFirstChild("Step");
        jovXMLElement *action = entry->getFirstChild("Action");
        if (!step || !action)
            continue;
        mStepActions[int(step->getIntValue(false))] = action->getValue(false);
    }
}

void ActionRenderer::onStep(int step)
{
    if (!isEnabled())
        return;
    const auto it = mStepActions.find(step);
    if (it == mStepActions.end())
        return;
    auto *labGraph = dynamic_cast<vornik::Graph *>(getGraph());
    vornik::ActionManager::PerformAction(it->second, labGraph ? labGraph->getModel() : nullptr, false);
}

} // namespace jovTools
