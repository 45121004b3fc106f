#include "jovTools/ui/graph/jovRescaleRenderer.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>

namespace jovTools {

using elementreading::firstChild;

namespace {

float rescaleRounded(float value, int figures)
{
    return float(jovSigFig(value, figures).ToDouble());
}

// The per-axis values of a rectangle of end fractions: the minimum end's
// and the maximum end's.
void rescaleEnds(const jovRect &rect, GraphAxis axis, float *atMin, float *atMax)
{
    const bool x = axis == GRAPH_X_AXIS;
    *atMin = x ? rect.minPoint.x : rect.minPoint.y;
    *atMax = x ? rect.maxPoint.x : rect.maxPoint.y;
}

} // namespace

jovRescaleRenderer::jovRescaleRenderer(jovGraph *graph, jovXMLElement *element) : jovGraphRenderer(graph, nullptr)
{
    jovRescaleRenderer::configureWithXML(element);
}

jovRescaleRenderer::~jovRescaleRenderer() = default;

void jovRescaleRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovGraphRenderer::configureWithXML(element);
    if (jovXMLElement *grow = firstChild(element, "Rescale.GrowThresholds"))
        growThresholds = jovRect(grow, false);
    if (jovXMLElement *shrink = firstChild(element, "Rescale.ShrinkThresholds"))
        shrinkThresholds = jovRect(shrink, false);
    if (jovXMLElement *stretch = firstChild(element, "Rescale.StretchValues"))
        stretchValues = jovRect(stretch, false);
    if (jovXMLElement *fixed = firstChild(element, "Rescale.FixedSizes"))
        fixedSizes = jovPosition(fixed);
    if (jovXMLElement *figures = firstChild(element, "Rescale.SigFigs"))
        sigFigs = jovPosition(figures);
    if (const jovXMLElement *min = firstChild(element, "Rescale.RescaleMin"))
        rescaleMin = min->getBoolValue(false);
    if (const jovXMLElement *max = firstChild(element, "Rescale.RescaleMax"))
        rescaleMax = max->getBoolValue(false);
}

void jovRescaleRenderer::draw()
{
    rescale(GRAPH_X_AXIS);
    rescale(GRAPH_Y_AXIS);
}

bool jovRescaleRenderer::rescale(GraphAxis axis)
{
    jovGraph *graph = getGraph();
    if (!graph)
        return false;
    const bool isX = axis == GRAPH_X_AXIS;
    const jovPosition logBase = graph->getLogScaleBase();
    if ((isX ? logBase.x : logBase.y) > 0.0f)
        return false;
    float dmin = 0.0f;
    float dmax = 0.0f;
    if (!graph->getDataRange(axis, &dmin, &dmax))
        return false;

    float growMin, growMax, shrinkMin, shrinkMax, stretchMin, stretchMax;
    rescaleEnds(growThresholds, axis, &growMin, &growMax);
    rescaleEnds(shrinkThresholds, axis, &shrinkMin, &shrinkMax);
    rescaleEnds(stretchValues, axis, &stretchMin, &stretchMax);
    const float fixed = isX ? fixedSizes.x : fixedSizes.y;
    const int figures = int(isX ? sigFigs.x : sigFigs.y);

    jovRect bounds = graph->getPlotBounds();
    const jovRect limits = graph->getPlotBoundsLimits();
    float &lo = isX ? bounds.minPoint.x : bounds.minPoint.y;
    float &hi = isX ? bounds.maxPoint.x : bounds.maxPoint.y;
    const float lo0 = lo;
    const float hi0 = hi;
    const float range = hi - lo;
    const float limitMin = isX ? limits.minPoint.x : limits.minPoint.y;
    const float limitMax = isX ? limits.maxPoint.x : limits.maxPoint.y;
    const bool shrinking = shrinkMax > shrinkMin;

    bool changed = false;
    bool maxMoved = false;
    if (!(range > 0.0f)) {
        // No width to measure thresholds against: the data give the range.
        if (rescaleMax && hi != dmax) {
            hi = dmax;
            maxMoved = true;
        }
        if (fixed > 0.0f) {
            if (maxMoved)
                lo = hi - fixed;
        } else if (rescaleMin && lo != dmin) {
            lo = dmin;
        }
        changed = lo != lo0 || hi != hi0;
    } else {
        if (rescaleMax) {
            if (dmax > lo0 + range * growMax) {
                if (limitMax > hi && limitMax > dmax) {
                    hi = limitMax;
                    maxMoved = true;
                } else {
                    float s = stretchMax;
                    for (int tries = 0; tries < kMaxTries; ++tries, s += 0.01f) {
                        const float c = rescaleRounded(hi + range * s, figures);
                        if (lo + (c - lo) * growMax >= dmax) {
                            hi = c;
                            maxMoved = true;
                            break;
                        }
                    }
                }
            } else if (shrinking && lo0 + range * shrinkMax > dmax) {
                float s = stretchMax;
                for (int tries = 0; tries < kMaxTries; ++tries, s += 0.01f) {
                    const float c = rescaleRounded(hi - range * s, figures);
                    if (dmax >= lo + (c - lo) * shrinkMax) {
                        hi = c;
                        maxMoved = true;
                        break;
                    }
                }
            }
        }
        changed = maxMoved;
        if (fixed > 0.0f) {
            if (maxMoved)
                lo = hi - fixed;
        } else if (rescaleMin) {
            if (lo0 + range * growMin > dmin) {
                if (lo > limitMin && dmin > limitMin) {
                    lo = limitMin;
                    changed = true;
                } else {
                    float s = stretchMin;
                    for (int tries = 0; tries < kMaxTries; ++tries, s += 0.01f) {
                        const float c = rescaleRounded(lo - range * s, figures);
                        if (dmin >= c + (hi - c) * growMin) {
                            lo = c;
                            changed = true;
                            break;
                        }
                    }
                }
            } else if (shrinking && dmin > lo0 + range * shrinkMin) {
                float s = stretchMin;
                for (int tries = 0; tries < kMaxTries; ++tries, s += 0.01f) {
                    const float c = rescaleRounded(lo + range * s, figures);
                    if (c + (hi - c) * shrinkMin >= dmin) {
                        lo = c;
                        changed = true;
                        break;
                    }
                }
            }
        }
    }
    if (!changed)
        return false;
    graph->setPlotBounds(jovRect(bounds, true));
    return true;
}

} // namespace jovTools
