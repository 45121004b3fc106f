/*
 * Samples two functions over a grid of points in the plot and shows each pair of results as an
 * arrow. Recalculation stores the two components and the client position of each sample in four
 * parallel data sets, and also sets the arrow length and scale. arrows() combines these into line
 * ends, which draw() and traceData() both use, so neither evaluates the functions. A change
 * reported by either function samples the grid again.
 */
#include "jovTools/ui/graph/jovVectorFieldRenderer.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/calc/jovFunction.h"
#include "jovTools/events/ActionQueueKey.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovValue.h"
#include "jovTools/values/jovValueManager.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace jovTools {

using elementreading::firstChild;

namespace {

// A missing role reads as 0, which as a calc interval gives a zero step and therefore no grid.
float fieldRoleFloat(jovFunction *function, const char *role)
{
    jovValue *value = function->getRoleValue(role);
    float number = 0.0f;
    if (value)
        value->getValue(&number, "float", 4);
    return number;
}

bool fieldSetRole(jovFunction *function, const char *role, float number)
{
    jovValue *value = function->getRoleValue(role);
    if (!value)
        return false;
    value->setValue(&number, "float");
    return true;
}

// The sample point is written into the function's own x and y roles, so they keep the last point
// after the call. A role the function lacks is skipped, and evaluate() must run before the result
// is read.
float fieldEvaluate(jovFunction *function, const jovPosition &at)
{
    fieldSetRole(function, "x", at.x);
    fieldSetRole(function, "y", at.y);
    function->evaluate();
    float result = 0.0f;
    function->getValue(&result, "float", 4);
    return result;
}

} // namespace

jovVectorFieldRenderer::jovVectorFieldRenderer(jovGraph *graph, jovXMLElement *element)
    : jovDataSetRenderer(graph, nullptr)
{
    // Configuration comes first because the recalculation returns at once while either function is
    // null.
    jovVectorFieldRenderer::configureWithXML(element);
    jovVectorFieldRenderer::recalculatePlotValues();
}

jovVectorFieldRenderer::~jovVectorFieldRenderer()
{
    for (jovFunction *function : {mFunction1, mFunction2}) {
        if (function) {
            // The renderer takes itself off the responder list before the function is deleted,
            // matching the registration in configureWithXML.
            function->removeFunctionResponder(this);
            delete function;
        }
    }
}

void jovVectorFieldRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovDataSetRenderer::configureWithXML(element);
    jovValueManager *manager = getGraph() ? dynamic_cast<jovValueManager *>(getGraph()->getBoundModel()) : nullptr;
    jovFunction **slots[2] = {&mFunction1, &mFunction2};
    const char *names[2] = {"Function1", "Function2"};
    const char *missing[2] = {"1st function not specified for vector field renderer!",
                              "2nd function not specified for vector field renderer!"};
    for (int i = 0; i < 2; ++i) {
        // A reference to the member itself, so that clearing and assigning it below changes
        // mFunction1 or mFunction2. Configuring again replaces both functions, even when the new
        // element names none.
        jovFunction *&function = *slots[i];
        if (function) {
            function->removeFunctionResponder(this);
            delete function;
            function = nullptr;
        }
        jovXMLElement *functionElement = firstChild(element, names[i]);
        if (functionElement)
            function = jovFunction::createFunction(functionElement, manager);
        if (function)
            function->addFunctionResponder(this);
        else
            jovPrompt::alert(jovString(missing[i]), jovString());
    }
    // An absent child leaves the present setting alone, here and for the two grid counts.
    if (const jovXMLElement *amplitude = firstChild(element, "ArrowAmplitude"))
        mArrowAmplitude = float(amplitude->getFloatValue(false));
    if (const jovXMLElement *columns = firstChild(element, "GridXPoints"))
        mGridXPoints = int(columns->getIntValue(false));
    if (const jovXMLElement *rows = firstChild(element, "GridYPoints"))
        mGridYPoints = int(rows->getIntValue(false));
    for (jovXMLElement *region : element->getChildren(jovString("IncludeRegion")))
        mIncludeRegions.push_back(jovRect(region, true));
    for (jovXMLElement *region : element->getChildren(jovString("ExcludeRegion")))
        mExcludeRegions.push_back(jovRect(region, true));
}

void jovVectorFieldRenderer::onFunctionValuesChanged(jovFunction *)
{
    recalculatePlotValues();
}

void jovVectorFieldRenderer::recalculatePlotValues()
{
    jovGraph *graph = getGraph();
    if (!graph || !mFunction1 || !mFunction2)
        return;
    const jovRect plot = graph->getPlotRect();
    const jovRect bounds = graph->getPlotBounds();
    const float interval = fieldRoleFloat(mFunction1, "calc interval");
    const float intervalY = fieldRoleFloat(mFunction1, "calc interval y");
    // A count of zero or more divides the plot evenly; a negative count means the interval, given
    // in data units, is converted to client units. With an interval of 1, a plot 400 wide and
    // bounds 20 wide, the step is 1 * 400 / 20 = 20. Both intervals come from the first function.
    // A count of 0 gives a step that isn't finite, which the test below rejects.
    float stepX = mGridXPoints >= 0 ? plot.width() / float(mGridXPoints) : interval * plot.width() / bounds.width();
    float stepY = mGridYPoints >= 0 ? plot.height() / float(mGridYPoints)
                                    : intervalY * plot.height() / bounds.height();

    // The old samples go before the step is tested, so a rejected grid shows no arrows rather than
    // those of an earlier one.
    clearDataSets(true);
    // A step that cannot move along the plot (not positive, not a number,
    // or so small that the grid would be huge) leaves no grid.
    const bool usable = std::isfinite(stepX) && std::isfinite(stepY) && stepX > 0.0f && stepY > 0.0f
                        && double(plot.width() / stepX) * double(plot.height() / stepY) <= kMaxGridPoints;
    if (!usable) {
        mGridStep = jovPosition(stepX, stepY);
        graph->updateViewable();
        return;
    }
    auto *collection = new jovFloatDataSetGroup();
    addDataSetCollection(collection);
    setActiveDataSetCollectionIndex(-1);
    jovFloatDataSet *sets[4];
    for (jovFloatDataSet *&set : sets) {
        set = new jovFloatDataSet();
        collection->push_back(set);
    }

    mGridStep = jovPosition(stepX, stepY);
    // Samples sit in the middle of their cells: a plot from 0 to 400 with step 20 is sampled at
    // 10, 30 and so on up to 390, which is 20 columns.
    mGridStart = jovPosition(plot.minPoint.x + stepX / 2.0f, plot.minPoint.y + stepY / 2.0f);
    float longest = 0.0f;
    int column = 0;
    // Each position is computed from the start and the column number instead of by repeated
    // adding, so rounding errors don't build up across the grid.
    for (float x = mGridStart.x; x < plot.maxPoint.x; x = mGridStart.x + stepX * float(++column)) {
        jovFloatData *series[4];
        // The column's series are requested in all four sets before any point is tested, so a
        // column whose points are all left out still keeps the sets aligned.
        for (int k = 0; k < 4; ++k)
            series[k] = sets[k]->getFloatVector(column, true);
        int row = 0;
        for (float y = mGridStart.y; y < plot.maxPoint.y; y = mGridStart.y + stepY * float(++row)) {
            jovPosition client(x, y);
            jovPosition data;
            graph->getGraphPointForClientPoint(client, data, nullptr, nullptr);
            // Regions are tested in data coordinates. Without include regions each point starts as
            // used; otherwise it must lie in at least one. Exclusion is applied last and wins
            // where the two overlap.
            bool used = mIncludeRegions.empty();
            for (const jovRect &region : mIncludeRegions)
                used = used || region.contains(data);
            for (const jovRect &region : mExcludeRegions)
                used = used && !region.contains(data);
            if (!used)
                continue;
            const float vx = fieldEvaluate(mFunction1, data);
            const float vy = fieldEvaluate(mFunction2, data);
            // The four values are appended together, so one index finds the same sample in each
            // series. Positions are kept in client units, ready for drawing, while the functions
            // were given data units.
            series[0]->addDataValue(vx, 0.0f);
            series[1]->addDataValue(vy, 0.0f);
            series[2]->addDataValue(x, 0.0f);
            series[3]->addDataValue(y, 0.0f);
            // Squared lengths are enough for finding the longest, so the root is taken just once,
            // after the loops.
            longest = std::max(longest, vx * vx + vy * vy);
        }
    }
    // Steps of 20 and 15 with an amplitude of 0.8 give a length of 15 * 0.8 = 12. If the longest
    // vector is (3, 4), its squared length is 25 and the scale is 12 / 5 = 2.4, so that vector is
    // drawn 12 long. The tiny fallback scale avoids dividing by zero when all vectors are zero.
    mArrowLength = std::min(stepX, stepY) * std::fabs(mArrowAmplitude);
    mArrowScale = longest > 0.0f ? mArrowLength / std::sqrt(longest) : 1e-7f;
    graph->updateViewable();
}

std::vector<jovVectorFieldRenderer::Arrow> jovVectorFieldRenderer::arrows()
{
    std::vector<Arrow> result;
    if (getDataSetCollections().empty())
        return result;
    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    if (!collection || collection->size() < 4)
        return result;
    jovFloatDataSet *sets[4] = {(*collection)[0], (*collection)[1], (*collection)[2], (*collection)[3]};
    const int columns = sets[0]->getFloatVectorCount();
    for (int c = 0; c < columns; ++c) {
        jovFloatData *series[4];
        // A column is used only if all four sets have it, as the arrays are read in parallel
        // below.
        bool complete = true;
        for (int k = 0; k < 4; ++k) {
            series[k] = sets[k]->getFloatVector(c, false);
            complete = complete && series[k];
        }
        if (!complete)
            continue;
        const std::vector<float> &vx = series[0]->getDataValues();
        const std::vector<float> &vy = series[1]->getDataValues();
        const std::vector<float> &bx = series[2]->getDataValues();
        const std::vector<float> &by = series[3]->getDataValues();
        // The shortest series sets the limit, which keeps each index valid in all four.
        const size_t count = std::min({vx.size(), vy.size(), bx.size(), by.size()});
        for (size_t i = 0; i < count; ++i) {
            // The y component is negated because client y runs downwards, so a positive value
            // points up.
            jovPosition vector(vx[i], -vy[i]);
            // A positive amplitude keeps the vectors' relative lengths. Zero or a negative one
            // shows direction only: with -0.8 and steps of 20 and 15, vectors are normalized and
            // then stretched to 12, whatever their strength.
            if (mArrowAmplitude > 0.0f) {
                vector.x *= mArrowScale;
                vector.y *= mArrowScale;
            } else {
                vector.normalize();
                vector.x *= mArrowLength;
                vector.y *= mArrowLength;
            }
            const jovPosition base(bx[i], by[i]);
            result.push_back({base, jovPosition(base.x + vector.x, base.y + vector.y)});
        }
    }
    return result;
}

void jovVectorFieldRenderer::traceData(QPainter &painter)
{
    QPen pen = painter.pen();
    // The pen is at least 1 wide, even for a thickness of 0. Only shafts are traced here; heads
    // are drawn in draw() alone.
    pen.setWidthF(std::max(1.0, qreal(getThickness())));
    painter.setPen(pen);
    for (const Arrow &arrow : arrows())
        painter.drawLine(QPointF(arrow.base.x, arrow.base.y), QPointF(arrow.tip.x, arrow.tip.y));
}

void jovVectorFieldRenderer::draw()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    if (!tool)
        return;
    const std::vector<Arrow> field = arrows();
    if (field.empty())
        return;
    tool->setForeground(getColor());
    // The tool's former thickness is kept and put back after the loop, so this renderer's setting
    // doesn't carry over to later drawing with the same tool. The foreground colour isn't
    // restored.
    const int previous = tool->setThickness(float(getThickness()));
    for (const Arrow &arrow : field)
        tool->drawArrow(arrow.base, arrow.tip, 0.3f, false);
    tool->setThickness(float(previous));
}

} // namespace jovTools
