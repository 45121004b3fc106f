/*
 * Fits the visible range of each linear axis to the data by comparing the data's ends with
 * thresholds given as fractions of the current range. When a threshold is crossed, a stepwise
 * search looks for a new end rounded to a few figures. A run treats x and then y; each reads the
 * data range, the bounds and their limits from the graph, works on a copy and writes it back once
 * if an end moved. The maximum is settled before the minimum, because the minimum's search, or a
 * fixed size, builds on it.
 */
#include "jovTools/ui/graph/jovRescaleRenderer.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/graph/jovAxisRenderers.h"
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

// Whether the graph's ticks of the axis would show every value where its
// tick stands in their configured figures, were the axis to run from lo to hi.
bool rescaleTicksReadTheirValues(jovGraph *graph, bool isX, float lo, float hi)
{
    // One tick renderer of this axis with unreadable labels is enough to reject the range. A graph
    // without ticks on the axis accepts any range, so the search then stops at its first covering
    // candidate.
    for (jovGraphRenderer *renderer : graph->getGraphRenderers()) {
        const auto *ticks = dynamic_cast<const jovTickMarkRenderer *>(renderer);
        if (ticks && ticks->isXAxis() == isX && !ticks->figuresShowValues(lo, hi))
            return false;
    }
    return true;
}

// The search for a grown end: the candidates candidate(s) for s = stretch,
// stretch + 0.01, ... The first that covers the data is the end, unless one
// of the next kTidyTries candidates (all further out) also covers them and
// lets the tick labels read their values; the first such is the end then.
// False, and no end, when no candidate covers the data.
template <class Candidate, class Covers, class Tidy>
bool rescaleGrowSearch(float stretch, Candidate candidate, Covers covers, Tidy tidy, float *end)
{
    bool found = false;
    int tidyTriesLeft = 0;
    float s = stretch;
    for (int tries = 0; tries < jovRescaleRenderer::kMaxTries; ++tries, s += 0.01f) {
        const float c = candidate(s);
        // Counts down before the test, so exactly kTidyTries candidates after the first covering
        // one are looked at. A candidate that rounding makes fail the cover test uses up a try as
        // well.
        if (found && --tidyTriesLeft < 0)
            break;
        if (!covers(c))
            continue;
        if (!found) {
            found = true;
            *end = c;
            tidyTriesLeft = jovRescaleRenderer::kTidyTries;
        }
        // The first covering candidate gets this test too and ends the search at once when its
        // labels already read well.
        if (tidy(c)) {
            *end = c;
            break;
        }
    }
    return found;
}

} // namespace

jovRescaleRenderer::jovRescaleRenderer(jovGraph *graph, jovXMLElement *element) : jovGraphRenderer(graph, nullptr)
{
    // The base was built with a null element, so the keys are read here, once this class's fields
    // hold their defaults.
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
    // The thresholds and stretches are linear fractions of the range, which do not fit an axis
    // with a log base.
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
    // References into the copied bounds: writing lo or hi changes the rectangle handed back at the
    // end, while the other axis keeps its values. lo0, hi0 and range keep the starting state for
    // the threshold tests.
    float &lo = isX ? bounds.minPoint.x : bounds.minPoint.y;
    float &hi = isX ? bounds.maxPoint.x : bounds.maxPoint.y;
    const float lo0 = lo;
    const float hi0 = hi;
    const float range = hi - lo;
    const float limitMin = isX ? limits.minPoint.x : limits.minPoint.y;
    const float limitMax = isX ? limits.maxPoint.x : limits.maxPoint.y;
    // Thresholds whose maximum is not above their minimum switch shrinking off for both ends.
    const bool shrinking = shrinkMax > shrinkMin;

    bool changed = false;
    bool maxMoved = false;
    // Written as a negation so that a NaN range takes this branch too.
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
                // The graph's limit is taken without a search when it lies beyond both the current
                // end and the data.
                if (limitMax > hi && limitMax > dmax) {
                    hi = limitMax;
                    maxMoved = true;
                } else {
                    // With a fixed size the minimum follows the maximum.
                    auto tidy = [&](float c) {
                        return rescaleTicksReadTheirValues(graph, isX, fixed > 0.0f ? c - fixed : lo, c);
                    };
                    // With range 0 to 10, growMax 1, stretch 0.2, two figures and a data maximum
                    // of 12.4, the first candidate is 12, which is too small; later steps round to
                    // 13, the first that covers. The cover test applies growMax to the new range,
                    // so the same data do not trigger growth again next time.
                    maxMoved = rescaleGrowSearch(
                        stretchMax, [&](float s) { return rescaleRounded(hi0 + range * s, figures); },
                        [&](float c) { return lo + (c - lo) * growMax >= dmax; }, tidy, &hi);
                }
            } else if (shrinking && lo0 + range * shrinkMax > dmax) {
                // Takes the first candidate that brings the data up to the threshold. For range 0
                // to 10, shrinkMax 0.5 and a data maximum of 3, 8 fails as 3 is below 4, and 6 is
                // the first to pass.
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
        // A fixed size overrides rescaleMin: the minimum is only carried along with a moved
        // maximum and never fitted to the data.
        if (fixed > 0.0f) {
            if (maxMoved)
                lo = hi - fixed;
        } else if (rescaleMin) {
            // The threshold is measured on the starting range, but the search below uses hi, which
            // may already have moved.
            if (lo0 + range * growMin > dmin) {
                if (lo > limitMin && dmin > limitMin) {
                    lo = limitMin;
                    changed = true;
                } else if (rescaleGrowSearch(
                               stretchMin, [&](float s) { return rescaleRounded(lo0 - range * s, figures); },
                               [&](float c) { return dmin >= c + (hi - c) * growMin; },
                               [&](float c) { return rescaleTicksReadTheirValues(graph, isX, c, hi); }, &lo)) {
                    changed = true;
                }
            } else if (shrinking && dmin > lo0 + range * shrinkMin) {
                // Mirrors the maximum's shrinking: the minimum rises until the data's minimum lies
                // within the first shrinkMin share of the new range.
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
    // Leaves the graph's bounds untouched when neither end moved, also when a search ran out of
    // candidates.
    if (!changed)
        return false;
    graph->setPlotBounds(jovRect(bounds, true));
    return true;
}

} // namespace jovTools
