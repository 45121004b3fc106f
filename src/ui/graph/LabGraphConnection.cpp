/*
 * Connects graphs, their renderers and their data sets to the interface loader and to the action
 * commands. A handler reads its arguments as text, finds its target by id, tests the kind before
 * using it, changes it and then has it recalculated or redrawn. Nothing is remembered here between
 * two actions, so each run looks its target up afresh. Most handlers return 1 when the target is
 * not found and 0 when the work is done. installLabGraphs enters the views, the renderer factory
 * and the commands, and uninstallLabGraphs removes them by the same names, so the two lists must
 * be kept in step.
 */
#include "ui/graph/LabGraphConnection.h"

#include "action/Action.h"
#include "action/Commands.h"
#include "data/ModelUser.h"
#include "jovTools/calc/jovFunction.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/ui/graph/jovAxisRenderers.h"
#include "jovTools/ui/graph/jovDataSetRenderer.h"
#include "jovTools/ui/graph/jovFunctionRenderer.h"
#include "jovTools/ui/graph/jovScatterGraphRenderer.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/ui/jovScroller.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/RendererFactory.h"
#include "ui/StatTable.h"
#include "ui/graph/Graph.h"
#include "ui/graph/InteractiveGraph.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InterfaceLoader.h"

#include <algorithm>
#include <optional>

using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// The lab graph of exactly this view id; null for any other kind of view.
Graph *labGraphWithId(const jovString &viewId)
{
    jovViewable *viewable = jovViewable::getViewableForId(viewId);
    // The view's own type answer is asked first and the cast then confirms the class, so a view
    // that merely answers to "Graph" still gives null.
    if (!viewable || !viewable->isViewableType("Graph"))
        return nullptr;
    return dynamic_cast<Graph *>(viewable);
}

// The graph of exactly this view id; null for a view of another kind, which
// is never used as a graph.
jovTools::jovGraph *graphWithId(const jovString &viewId)
{
    // A cast of null gives null, so an unknown id and a view of another kind end the same way for
    // the callers.
    return dynamic_cast<jovTools::jovGraph *>(jovViewable::getViewableForId(viewId));
}

jovString argument(Action *action, const char *key)
{
    return action->getArgumentValue(key, true);
}

// One axis of new bounds: unchanged when both texts are equal, else each
// non-empty text replaces its end.
void applyRange(const jovString &minText, const jovString &maxText, float *minimum, float *maximum)
{
    // The comparison is between texts. It covers the axis that is not named at all, where both are
    // empty, and also a range without width such as "5" to "5", which leaves the axis as it was.
    if (minText == maxText)
        return;
    // With an axis from 0 to 10, an empty minimum and the maximum "20" give 0 to 20.
    if (!minText.IsEmpty())
        *minimum = float(minText.ToDouble());
    if (!maxText.IsEmpty())
        *maximum = float(maxText.ToDouble());
}

// Both registered names of this handler take the numbers as new ends of the axes. The present
// bounds are read first, so whatever the action leaves out keeps its value: "xmax" 20 alone turns
// 0..10 by 0..5 into 0..20 by 0..5.
int setGraphBounds(Action *action)
{
    jovTools::jovGraph *graph = graphWithId(argument(action, "graph"));
    if (!graph)
        return 1;
    const jovTools::jovRect bounds = graph->getPlotBounds();
    float xMin = bounds.minPoint.x, xMax = bounds.maxPoint.x, yMin = bounds.minPoint.y, yMax = bounds.maxPoint.y;
    applyRange(argument(action, "xmin"), argument(action, "xmax"), &xMin, &xMax);
    applyRange(argument(action, "ymin"), argument(action, "ymax"), &yMin, &yMax);
    // The rectangle takes both x ends first and then both y ends, not two corner points.
    graph->setPlotBounds(jovTools::jovRect(xMin, xMax, yMin, yMax, true));
    graph->updateViewable();
    return 0;
}

// Speed, play state and step each start from the graph's present value and change only where an
// argument is given. All three are settled before playback is called, so one action can change
// them together.
int playbackGraph(Action *action)
{
    jovTools::jovGraph *graph = graphWithId(argument(action, "graph"));
    if (!graph)
        return 1;
    const int oldStep = graph->getPlaybackStep();
    const float oldSpeed = graph->getPlaybackStepsPerSecond();
    float speed = oldSpeed;
    const jovString speedText = argument(action, "speed");
    if (!speedText.IsEmpty())
        speed = float(speedText.ToLong());
    // The factor applies to the speed the graph had before this action, and it wins over "speed".
    // With an old speed of 4, "speed" 10 and "relspeed" 2 together give 8, not 20.
    const jovString relSpeed = argument(action, "relspeed");
    if (!relSpeed.IsEmpty())
        speed = float(oldSpeed * relSpeed.ToDouble());
    graph->setPlaybackStepsPerSecond(speed);

    bool play = graph->isPlaying();
    const jovString playText = argument(action, "play");
    // "toggle" reverses the state read from the graph; other texts are read as a yes or no.
    if (!playText.IsEmpty())
        play = playText.ToLower() == jovString("toggle") ? !play : playText.ToBool();
    // A speed of 0 or less has no timer period: playback stops.
    if (speed <= 0.0f)
        play = false;

    int step = oldStep;
    // An absolute step wins over a relative one. Only the relative step is held at 0 or above
    // here: from step 3, a "relstep" of -5 gives 0.
    const jovString stepText = argument(action, "step");
    const jovString relStep = argument(action, "relstep");
    if (!stepText.IsEmpty())
        step = int(stepText.ToLong());
    else if (!relStep.IsEmpty())
        step = std::max(0, oldStep + int(relStep.ToLong()));
    graph->playback(step, play);
    // The chosen step is shown at once, as if the timer had fired.
    graph->listen(ListenerEvent("PlaybackStepTimerExpired"), nullptr);
    return 0;
}

// The result is 1 when the graph is found, whether or not it has a scroller on that axis, and 0
// when it is not found.
int showGraphScroller(Action *action)
{
    // Any text other than "x" or "X", the empty one included, selects the y axis.
    const bool xAxis = argument(action, "axis").ToLower() == jovString("x");
    const bool visible = argument(action, "visible").ToBool();
    jovTools::jovGraph *graph = graphWithId(argument(action, "graph"));
    if (!graph)
        return 0;
    if (jovTools::jovScroller *scroller = graph->getScrollBar(xAxis ? jovTools::GRAPH_X_AXIS : jovTools::GRAPH_Y_AXIS)) {
        // The scroller rectangles are laid out before the scroller is shown, so that it does not
        // appear with an outdated rectangle. Hiding needs no layout.
        if (visible)
            graph->configureScrollerRects();
        scroller->showViewable(visible);
    }
    return 1;
}

// The scatter renderers of the graph with this id (every one for an empty id).
std::vector<jovTools::jovScatterGraphRenderer *> scatterRenderers(jovTools::jovGraph *graph, const jovString &id)
{
    // The matches are gathered first and handed back as a separate list, so the callers do not
    // walk the graph's own renderer list while they make or clear fits.
    std::vector<jovTools::jovScatterGraphRenderer *> found;
    for (jovTools::jovGraphRenderer *renderer : graph->getGraphRenderers()) {
        if (!renderer->isRendererType(jovTools::RENDERER_SCATTER))
            continue;
        // An empty id lets every scatter renderer through; otherwise only those with an equal id
        // pass.
        if (!id.IsEmpty() && !(renderer->getRendererId() == id))
            continue;
        if (auto *scatter = dynamic_cast<jovTools::jovScatterGraphRenderer *>(renderer))
            found.push_back(scatter);
    }
    return found;
}

int makeLinearFit(Action *action)
{
    jovTools::jovGraph *graph = graphWithId(argument(action, "graph"));
    if (!graph)
        return 1;
    const jovString showStats = argument(action, "showstats");
    // Statistics are shown unless the action says no, so leaving "showstats" out is the same as
    // asking for them.
    const bool statistics = showStats.IsEmpty() || showStats.ToBool();
    for (jovTools::jovScatterGraphRenderer *scatter : scatterRenderers(graph, argument(action, "renderer")))
        scatter->makeLinearFit(statistics);
    return 0;
}

// A missing graph has no fit to clear and counts as done, so this returns 0 either way, unlike
// makeLinearFit.
int clearLinearFit(Action *action)
{
    if (jovTools::jovGraph *graph = graphWithId(argument(action, "graph"))) {
        for (jovTools::jovScatterGraphRenderer *scatter : scatterRenderers(graph, argument(action, "renderer")))
            scatter->clearLinearFit();
    }
    return 0;
}

// The search goes by renderer id alone and no graph is named, while scatterWithId asks one
// particular graph.
jovTools::jovViewRenderer *rendererWithId(Action *action)
{
    return jovTools::jovViewRenderer::getRendererWithId(argument(action, "renderer"));
}

// Empty or "none": no explicit bound.
std::optional<float> boundOf(const jovString &text)
{
    // The result is optional because 0 is a real bound: "0" fixes the end at 0, while "None" in
    // any case leaves it without a value.
    if (text.IsEmpty() || text.ToLower() == jovString("none"))
        return std::nullopt;
    return float(text.ToDouble());
}

// Colour, thickness, font and the enabled state stay as they are when not given, but the four
// bounds do not. An action that only changes the colour must therefore repeat the bounds it wants
// to keep.
int configureGraphRenderer(Action *action)
{
    jovTools::jovViewRenderer *found = rendererWithId(action);
    // The null test comes first in the condition, so an unknown id never reaches the type query.
    auto *renderer = found && found->isRendererType(jovTools::RENDERER_GRAPH)
                         ? dynamic_cast<jovTools::jovGraphRenderer *>(found)
                         : nullptr;
    if (!renderer)
        return 1;
    // The colour changes only when all three parts are given; one or two of them are passed over.
    // The fourth component is set to 1 each time.
    const jovString r = argument(action, "r"), g = argument(action, "g"), b = argument(action, "b");
    if (!r.IsEmpty() && !g.IsEmpty() && !b.IsEmpty())
        renderer->setColor(jovTools::jovColor(float(r.ToDouble()), float(g.ToDouble()), float(b.ToDouble()), 1.0f));
    const jovString thickness = argument(action, "thickness");
    if (!thickness.IsEmpty())
        renderer->setThickness(int(thickness.ToLong()));
    const jovString font = argument(action, "font");
    if (!font.IsEmpty())
        renderer->setFont(font);
    const jovString enabled = argument(action, "enabled");
    if (!enabled.IsEmpty())
        renderer->setEnabled(enabled.ToBool());
    // Every bound is applied: one not named becomes automatic.
    renderer->setXMin(boundOf(argument(action, "xmin")));
    renderer->setXMax(boundOf(argument(action, "xmax")));
    renderer->setYMin(boundOf(argument(action, "ymin")));
    renderer->setYMax(boundOf(argument(action, "ymax")));
    // The value and the orientation exist only on line renderers; for other kinds these two
    // arguments are not read.
    if (renderer->isRendererType(jovTools::RENDERER_LINE)) {
        if (auto *line = dynamic_cast<jovTools::jovLineRenderer *>(renderer)) {
            const jovString value = argument(action, "linevalue");
            if (!value.IsEmpty())
                line->setValue(float(value.ToDouble()));
            // Only the first letter counts, in either case: "h" and "Horizontal" give true and any
            // other text gives false. The test for empty text comes first, so there is a first
            // character to look at.
            const jovString orientation = argument(action, "lineorientation");
            if (!orientation.IsEmpty())
                line->setOrientation(orientation.ToLower().GetChar(0) == 'h');
        }
    }
    // This comes last, so that the plot values are worked out with the bounds and the line value
    // set above.
    renderer->recalculatePlotValues();
    return 0;
}

int enableRenderer(Action *action)
{
    jovTools::jovViewRenderer *renderer = rendererWithId(action);
    if (!renderer)
        return 1;
    // Only a text that begins with "f" or "F" switches the renderer off; "0" and "no" switch it
    // on.
    const bool enable = argument(action, "enabled").ToLower().GetChar(0) != 'f';
    renderer->setEnabled(enable);
    // Plot values are recalculated only when switching on, but the owner view is redrawn both
    // ways, so that a renderer just switched off disappears from it. Renderers that are not graph
    // renderers only have their flag set here.
    if (renderer->isRendererType(jovTools::RENDERER_GRAPH)) {
        auto *graphRenderer = dynamic_cast<jovTools::jovGraphRenderer *>(renderer);
        if (graphRenderer && enable)
            graphRenderer->recalculatePlotValues();
        if (jovTools::jovView *view = renderer->getOwnerView())
            view->updateViewable();
    }
    return 0;
}

// Also called directly by clearInteractiveGraph with an action made for the purpose, so it must go
// on taking everything it needs from the "renderer" argument.
int clearGraphRendererData(Action *action)
{
    jovTools::jovViewRenderer *found = rendererWithId(action);
    auto *renderer = found && found->isRendererType(jovTools::RENDERER_DATA_SET)
                         ? dynamic_cast<jovTools::jovDataSetRenderer *>(found)
                         : nullptr;
    if (!renderer)
        return 1;
    // Only the active collection is emptied. Its sets are cleared one by one and stay in the
    // collection, so they can still be found and filled again. Both the collection and a single
    // entry may be null.
    if (jovTools::jovFloatDataSetGroup *collection = renderer->getActiveDataSetCollection()) {
        for (size_t i = 0; i < collection->size(); ++i) {
            if (jovTools::jovFloatDataSet *set = (*collection)[i])
                set->clearFloatVectorSet();
        }
    }
    // A fit describes the points that have just gone, so it is removed before the plot values are
    // worked out again and the view is redrawn.
    if (renderer->isRendererType(jovTools::RENDERER_SCATTER)) {
        if (auto *scatter = dynamic_cast<jovTools::jovScatterGraphRenderer *>(renderer))
            scatter->clearLinearFit();
    }
    renderer->recalculatePlotValues();
    if (jovTools::jovView *view = renderer->getOwnerView())
        view->updateViewable();
    return 0;
}

// The function renderer named by "renderer"; null for a renderer of another kind.
jovTools::jovFunctionRenderer *functionRendererOf(Action *action)
{
    jovTools::jovViewRenderer *found = rendererWithId(action);
    if (!found || !found->isRendererType(jovTools::RENDERER_FUNCTION))
        return nullptr;
    return dynamic_cast<jovTools::jovFunctionRenderer *>(found);
}

// The function "function" names, else the one the function renderer
// "renderer" draws; the whole action, data tags replaced, sets its values.
int setGraphFunctionValues(Action *action)
{
    jovTools::jovFunction *function = nullptr;
    // The function id is tried first. If it is missing or names no known function, the search goes
    // on through the renderer, and only when both fail is 1 returned.
    const jovString functionId = argument(action, "function");
    if (!functionId.IsEmpty())
        function = jovTools::jovFunction::getFunction(functionId);
    if (!function) {
        if (jovTools::jovFunctionRenderer *renderer = functionRendererOf(action))
            function = renderer->getFunction();
    }
    if (!function)
        return 1;
    // The data tags are replaced when the action runs, so the function receives the values of that
    // moment.
    function->setFunctionValues(jovTools::jovDataHolder::replaceDataTagsWithData(action->toString()));
    return 0;
}

// "setgraphfunctionvalues" waits for the model of the graph that draws the
// function.
ZylModel::VisibleModel *functionRendererModel(Action *action, ZylModel::VisibleModel *)
{
    // Only the "renderer" argument is looked at; "function" plays no part in choosing the model.
    // The result is null when there is no such renderer or when its graph is not a ModelUser.
    jovTools::jovFunctionRenderer *renderer = functionRendererOf(action);
    auto *user = renderer ? dynamic_cast<ModelUser *>(renderer->getGraph()) : nullptr;
    return user ? user->getModel() : nullptr;
}

// A scatter renderer of the graph, by its id.
jovTools::jovDataSetRenderer *scatterWithId(jovTools::jovGraph *graph, const jovString &id)
{
    // A null graph is accepted and gives null, which lets editDataSet chain its lookups and test
    // only the last result.
    jovTools::jovGraphRenderer *renderer = graph ? graph->getRendererById(id) : nullptr;
    if (!renderer || !renderer->isRendererType(jovTools::RENDERER_SCATTER))
        return nullptr;
    return dynamic_cast<jovTools::jovDataSetRenderer *>(renderer);
}

void makeActive(jovTools::jovDataSetRenderer *renderer, jovTools::jovFloatDataSet *set)
{
    // A renderer without an active collection is left as it is.
    if (jovTools::jovFloatDataSetGroup *collection = renderer->getActiveDataSetCollection())
        collection->setActiveDataSet(set);
}

// The renderer plots again, the graph takes its new data ranges (and
// rescales when asked) and redraws.
void refreshAfterEdit(jovTools::jovGraph *graph, jovTools::jovDataSetRenderer *renderer, bool rescale)
{
    renderer->recalculatePlotValues();
    graph->calcDataRange(jovTools::GRAPH_X_AXIS);
    graph->calcDataRange(jovTools::GRAPH_Y_AXIS);
    // Rescaling needs both the request and a rescale renderer on the graph; without either, the
    // data ranges are still taken anew and the graph is redrawn.
    if (rescale && graph->getRescaleRenderer())
        graph->getRescaleRenderer()->draw();
    graph->updateViewable();
}

int indexOr(const jovString &text, int otherwise)
{
    // Only an empty text brings in the fallback; "0" is an index like any other and is kept.
    return text.IsEmpty() ? otherwise : int(text.ToLong());
}

float numberOr(const jovString &text, float otherwise)
{
    return text.IsEmpty() ? otherwise : float(text.ToDouble());
}

// Arithmetic on a data set of a scatter renderer of a graph, or a copy of it
// into another renderer ("clone"), or adding another set to it ("add").
int editDataSet(Action *action)
{
    jovTools::jovGraph *graph = graphWithId(argument(action, "graph"));
    jovTools::jovDataSetRenderer *renderer = scatterWithId(graph, argument(action, "renderer"));
    // A failed lookup of the graph, the renderer or the set ends in null here, so the one test
    // below covers all three before anything is changed.
    jovTools::jovFloatDataSet *set = renderer ? renderer->getDataSet(argument(action, "dataset")) : nullptr;
    if (!set)
        return 1;
    const int dataIndex = indexOr(argument(action, "dataindex"), 0);
    const jovString edit = argument(action, "edit").ToLower();
    const bool rescale = argument(action, "rescale").ToBool();

    // An unknown "edit" text matches no branch: the data stay as they are, yet "makeactive" and
    // the refresh at the end still take place and 0 is returned.
    if (edit == jovString("scale")) {
        set->scale(numberOr(argument(action, "scale"), 0.0f), dataIndex);
    } else if (edit == jovString("addconstant")) {
        set->addConstant(numberOr(argument(action, "constant"), 0.0f), dataIndex);
    } else if (edit == jovString("normalize")) {
        // Without limits the target range is 0 to 1.
        set->normalize(dataIndex, numberOr(argument(action, "lower"), 0.0f), numberOr(argument(action, "upper"), 1.0f));
    } else if (edit == jovString("add") || edit == jovString("clone")) {
        // Graph and renderer of the second side fall back to those of the first, also when the
        // given id is not found. A clone that names only "datasetB" therefore puts the copy into
        // the same renderer.
        jovTools::jovGraph *graphB = graphWithId(argument(action, "graphB"));
        if (!graphB)
            graphB = graph;
        jovTools::jovDataSetRenderer *rendererB = scatterWithId(graphB, argument(action, "rendererB"));
        if (!rendererB)
            rendererB = renderer;
        const jovString nameB = argument(action, "datasetB");
        // The second index follows the first when it is not given: with "dataindex" 1 alone, both
        // sides use 1.
        const int dataIndexB = indexOr(argument(action, "dataindexB"), dataIndex);
        if (edit == jovString("add")) {
            jovTools::jovFloatDataSet *setB = rendererB->getDataSet(nameB);
            if (!setB)
                return 1;
            // The second set enters with the factor "mult2", which is 1 when left out. Only the
            // first renderer is refreshed afterwards.
            set->add(dataIndex, setB, dataIndexB, numberOr(argument(action, "mult2"), 1.0f));
        } else {
            jovTools::jovFloatDataSet *replaced = nullptr;
            // Overwriting needs a set of that name to replace. Its absence ends the action here,
            // before a copy is made or a set is removed.
            if (argument(action, "overwrite").ToBool()) {
                replaced = rendererB->getDataSet(nameB);
                if (!replaced)
                    return 1;
            }
            // Copied before the set it replaces goes, which may be the set itself.
            jovTools::jovFloatDataSet *copy = set->clone(nameB);
            if (replaced)
                rendererB->removeDataSet(replaced, true);
            // When a set is cloned over itself, the original has just been removed. Setting the
            // pointer to null keeps the "makeactive" step below from using it.
            if (replaced == set)
                set = nullptr;
            if (!rendererB->addDataSet(copy, nameB)) {
                // A copy the renderer did not accept still belongs to this function and is deleted
                // here; an accepted one is left to the renderer.
                delete copy;
                return 1;
            }
            if (argument(action, "makeactiveB").ToBool())
                makeActive(rendererB, copy);
            // The renderer that received the copy is refreshed here, since it may belong to
            // another graph; the source is refreshed at the end in any case.
            refreshAfterEdit(graphB, rendererB, rescale);
        }
    }
    if (set && argument(action, "makeactive").ToBool())
        makeActive(renderer, set);
    refreshAfterEdit(graph, renderer, rescale);
    return 0;
}

// The points of the set "dataset" go and the interactive renderer of that id
// is emptied (every interactive renderer is visited for an empty name).
int clearInteractiveGraph(Action *action)
{
    auto *graph = dynamic_cast<InteractiveGraph *>(graphWithId(argument(action, "graph")));
    if (!graph)
        return 1;
    const jovString dataSet = argument(action, "dataset");
    // The loop runs over a copy of the renderer list, so clearing points cannot upset the walk if
    // the graph's own list changes meanwhile.
    for (jovTools::jovGraphRenderer *renderer : std::vector<jovTools::jovGraphRenderer *>(graph->getGraphRenderers())) {
        if (!renderer->isRendererType(jovTools::RENDERER_INTERACTIVE))
            continue;
        if (!dataSet.IsEmpty() && !(renderer->getRendererId() == dataSet))
            continue;
        graph->clearDataPointSet(dataSet.ToLower());
        // The clearing handler takes its target from an action, so one is built to carry the
        // renderer id. The handler is called directly rather than as a command, so it has finished
        // before the action is disposed of.
        Action *clear = Action::actionFromUrl(ActionText("cleargraphrendererdata").arg("renderer", dataSet));
        if (clear) {
            clearGraphRendererData(clear);
            Action::dispose(clear);
        }
    }
    return 0;
}

} // namespace

void installLabGraphs()
{
    // The draw tool is cast without a test, here and in the two makers below, so the loader must
    // hold a jovGraphicsTool whenever it meets one of these elements. The new view goes back to
    // the loader as a plain jovViewable.
    InterfaceLoader::registerView("Graph", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(
            new Graph(loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()),
                      element));
    });
    InterfaceLoader::registerView("InteractiveGraph", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(new InteractiveGraph(
            loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()), element));
    });
    InterfaceLoader::registerView("StatTable", [](InterfaceLoader &loader, jovXMLElement *element) {
        return static_cast<jovViewable *>(
            new StatTable(loader.getParent(), static_cast<jovTools::jovGraphicsTool *>(loader.getDrawTool()),
                          element));
    });
    // A factory that is already installed is kept. The new one is not stored here; it is reached
    // later through installedFactory, as uninstallLabGraphs does.
    if (!jovTools::jovViewRendererFactory::installedFactory())
        new RendererFactory();

    // Each entry holds a name and a handler; a third member, where present, names the model the
    // command waits for. Two names with the same handler behave alike, apart from that wait.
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
             // The graph is looked up here and again in the handler, because no pointer is carried
             // from one to the other; a graph that has gone in between simply makes the handler
             // return 1.
             Graph *graph = labGraphWithId(action->getArgumentValue("graph", true));
             return graph ? graph->getModel() : nullptr;
         }},
        {"setgraphbounds", &setGraphBounds},
        {"shiftgraphbounds", &setGraphBounds},
        {"playbackgraph", &playbackGraph},
        {"showgraphscroller", &showGraphScroller},
        {"makelinearfit", &makeLinearFit},
        {"clearlinearfit", &clearLinearFit},
        {"configuregraphrenderer", &configureGraphRenderer},
        {"enablerenderer", &enableRenderer},
        {"enablegraphrenderer", &enableRenderer},
        {"cleargraphrendererdata", &clearGraphRendererData},
        {"setfunctionvalues", &setGraphFunctionValues},
        {"setgraphfunctionvalues", &setGraphFunctionValues, &functionRendererModel},
        {"editdataset", &editDataSet},
        {"clearinteractivegraph", &clearInteractiveGraph},
    });
}

void uninstallLabGraphs()
{
    InterfaceLoader::unregisterView("Graph");
    InterfaceLoader::unregisterView("StatTable");
    InterfaceLoader::unregisterView("InteractiveGraph");
    // The cast leaves a factory of another kind in place, in keeping with installLabGraphs, which
    // adds its own only when there is none.
    if (dynamic_cast<RendererFactory *>(jovTools::jovViewRendererFactory::installedFactory()))
        jovTools::jovViewRendererFactory::deleteFactory();
    // A command added in installLabGraphs needs its name here too, or it stays registered after
    // the rest has been taken back.
    for (const char *name : {"resetgraph", "setgraphbounds", "shiftgraphbounds", "playbackgraph", "showgraphscroller",
                             "makelinearfit", "clearlinearfit", "configuregraphrenderer", "enablerenderer",
                             "enablegraphrenderer", "cleargraphrendererdata", "setfunctionvalues",
                             "setgraphfunctionvalues", "editdataset", "clearinteractivegraph"})
        Commands::remove(name);
}

} // namespace vornik
