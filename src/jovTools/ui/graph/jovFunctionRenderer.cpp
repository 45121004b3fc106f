#include "jovTools/ui/graph/jovFunctionRenderer.h"

#include "jovTools/calc/jovFunction.h"
#include "jovTools/calc/jovPolynomialFunction.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"

#include <algorithm>
#include <cmath>

namespace jovTools {

jovFunctionRenderer::jovFunctionRenderer(jovGraph *graph, jovXMLElement *element)
    : jovScatterGraphRenderer(graph, nullptr)
{
    addRendererType(RENDERER_FUNCTION);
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
    if (mFunction)
        mFunction->removeFunctionResponder(this);
    delete mFunction;
}

jovFunctionRenderer *jovFunctionRenderer::createPolyFunctionRenderer(jovGraph *graph)
{
    auto *renderer = new jovFunctionRenderer(graph, nullptr);
    // Not a responder of it: the owner recalculates after setting coefficients.
    renderer->mFunction = new jovPolynomialFunction(nullptr, nullptr);
    return renderer;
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
    set->getFloatVector(1, true);
    collection->push_back(set);
    addDataSetCollection(collection);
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
    float step = 0.0f;
    intervalRole->getValue(&step, "float", 4);
    if (step == 0.0f)
        return;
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
        while (!(x > end)) {
            xRole->setValue(&x, "float");
            mFunction->evaluate();
            float y = 0.0f;
            mFunction->getValue(&y, "float", 4);
            xs->addDataValue(x, 0.0f);
            ys->addDataValue(y, 0.0f);
            if (!(x < end))
                break;
            float next = std::min(x + step, end);
            if (!(next > x))
                next = end;
            x = next;
        }
    }
    jovScatterGraphRenderer::recalculatePlotValues();
}

} // namespace jovTools
