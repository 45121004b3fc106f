/*
 * Setting up reads the element, takes over the function and samples it once; afterwards each
 * announced change of the function's values and each recalculation asked for by the graph goes
 * through recalculatePlotValues again. That method drives the function through its x role,
 * collects the pairs in a fresh data set and leaves the plotting to the scatter base. A function
 * given through setFunction reports its changes here, while the polynomial made by
 * createPolyFunctionRenderer does not.
 */
#include "jovTools/ui/graph/jovFunctionRenderer.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/events/ActionQueueKey.h"
#include "jovTools/calc/jovPolynomialFunction.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/values/jovValueManager.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <cmath>

namespace jovTools {

using elementreading::firstChild;

namespace {

// Null when there is no graph, or when the bound model is not a jovValueManager; the functions are
// then made with a null manager.
jovValueManager *functionModelManager(jovGraph *graph)
{
    return graph ? dynamic_cast<jovValueManager *>(graph->getBoundModel()) : nullptr;
}

} // namespace

jovFunctionRenderer::jovFunctionRenderer(jovGraph *graph, jovXMLElement *element)
    : jovScatterGraphRenderer(graph, nullptr)
{
    addRendererType(RENDERER_FUNCTION);
    // These defaults come before the element is read, because configureWithXML may replace them.
    setExcludeFromRescale(true);
    setTakesClickPoint(false);
    initializeFunctionDataSet();
    if (element) {
        configureWithXML(element);
        recalculatePlotValues();
    }
}

jovFunctionRenderer::~jovFunctionRenderer()
{
    // Unregistering comes first, so the function does not hold a pointer to this renderer while it
    // is being deleted.
    if (mFunction)
        mFunction->removeFunctionResponder(this);
    delete mFunction;
}

jovFunctionRenderer *jovFunctionRenderer::createPolyFunctionRenderer(jovGraph *graph)
{
    auto *renderer = new jovFunctionRenderer(graph, nullptr);
    // Not a responder of it: the owner recalculates after setting coefficients.
    renderer->mFunction = new jovPolynomialFunction(functionModelManager(graph), nullptr);
    return renderer;
}

void jovFunctionRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovScatterGraphRenderer::configureWithXML(element);
    const jovXMLElement *connect = firstChild(element, "Function.ConnectPoints");
    setConnectPoints(!connect || connect->getBoolValue(false));
    const jovXMLElement *image = firstChild(element, "Function.PointImage");
    setPointImage(image ? image->getValue(false) : jovString());
    const jovXMLElement *radius = firstChild(element, "Function.PointRadius");
    setPointRadius(radius ? int(radius->getIntValue(false)) : 1);
    if (jovXMLElement *functionElement = firstChild(element, "Function")) {
        // setFunction still has to unregister from the old function, so that one is deleted only
        // after the switch. An element without "Function" keeps the function already held.
        jovFunction *previous = mFunction;
        setFunction(jovFunction::createFunction(functionElement, functionModelManager(getGraph())));
        delete previous;
    }
    const jovXMLElement *min = firstChild(element, "Function.Interval.Min");
    mIntervalMin = min ? std::optional<float>(float(min->getFloatValue(false))) : std::nullopt;
    const jovXMLElement *max = firstChild(element, "Function.Interval.Max");
    mIntervalMax = max ? std::optional<float>(float(max->getFloatValue(false))) : std::nullopt;
}

void jovFunctionRenderer::setFunction(jovFunction *function)
{
    if (mFunction)
        mFunction->removeFunctionResponder(this);
    mFunction = function;
    if (mFunction)
        mFunction->addFunctionResponder(this);
}

void jovFunctionRenderer::initializeFunctionDataSet()
{
    auto *collection = new jovFloatDataSetGroup();
    auto *set = new jovFloatDataSet();
    // Asking for series 1 with creation on yields both series: 0 takes the x values and 1 the y
    // values.
    set->getFloatVector(1, true);
    collection->push_back(set);
    addDataSetCollection(collection);
    // The curve just made is the one shown.
    setActiveDataSetCollectionIndex(-1);
}

void jovFunctionRenderer::updateDataSets(int) {}

void jovFunctionRenderer::listen(ListenerEvent event, void *source)
{
    jovScatterGraphRenderer::listen(event, source);
}

void jovFunctionRenderer::onFunctionValuesChanged(jovFunction *)
{
    recalculatePlotValues();
}

void jovFunctionRenderer::recalculatePlotValues()
{
    // Without a function, or one that cannot be sampled, nothing is evaluated.
    jovValue *xRole = mFunction ? mFunction->getRoleValue("x") : nullptr;
    jovValue *intervalRole = mFunction ? mFunction->getRoleValue("calc interval") : nullptr;
    if (!xRole || !intervalRole)
        return;
    const jovRect bounds = getGraph()->getPlotBounds();
    const float start = mIntervalMin ? *mIntervalMin : bounds.minPoint.x;
    const float end = mIntervalMax ? *mIntervalMax : bounds.maxPoint.x;
    static const jovString floatType("float");
    float step = 0.0f;
    intervalRole->getValue(&step, floatType, 4);
    if (step == 0.0f)
        return;
    // A step of -100 over 0 to 10 becomes 10 / 100 = 0.1.
    if (step < 0.0f)
        step = (end - start) / std::fabs(step);

    initializeFunctionDataSet();
    jovFloatDataSet *set = getDataSet(0, true);
    if (set) {
        jovFloatData *xs = set->getFloatVector(0, true);
        jovFloatData *ys = set->getFloatVector(1, true);
        xs->clearData();
        ys->clearData();
        // From the start by the step; the last sample lies exactly on the
        // end (a step too small to move x goes there at once).
        float x = start;
        // With start 0, end 1 and step 0.4 the samples are 0, 0.4, 0.8 and 1. A start beyond the
        // end gives no samples, and equal ends give one. The negated comparisons also make a NaN
        // position stop after a single pass.
        while (!(x > end)) {
            xRole->setValue(&x, floatType);
            mFunction->evaluate();
            float y = 0.0f;
            mFunction->getValue(&y, floatType, 4);
            xs->addDataValue(x, 0.0f);
            ys->addDataValue(y, 0.0f);
            if (!(x < end))
                break;
            float next = std::min(x + step, end);
            // For a large x the sum can round back to x itself; without this jump the loop would
            // not finish.
            if (!(next > x))
                next = end;
            x = next;
        }
    }
    // The base plots what the active collection now holds, so it runs after the sampling.
    jovScatterGraphRenderer::recalculatePlotValues();
}

} // namespace jovTools
