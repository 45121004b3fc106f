/*
 * Draws one or more sets of bars beside each other, with optional error bars, images, values and
 * labels, and offers two variants that fill the bars from statistics. Configuration builds the
 * settings of sets and bars; updateDataSets or the setters put numbers into a float data set,
 * where vector j belongs to bar set j and value k to bar k. recalculatePlotValues then turns both
 * into pixel rectangles stored in the bar settings, and draw and traceData read just those, so a
 * new value shows after the next recalculation. The layout also finds the bar under the click
 * point, from which draw and secondDraw decide on the info box.
 */
#include "jovTools/ui/graph/jovBarRenderer.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/stat/jovStatLoader.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace jovTools {

using elementreading::firstChild;

namespace {

// A negative red marks a colour that was given nowhere. Red 0 is a real colour, so black counts as
// set.
bool barUnsetColor(const jovColor &color)
{
    return color.red < 0.0f;
}

// Takes two opposite corners in either order. A value below the axis minimum puts a bar's top
// under its bottom, and sorting the coordinates keeps width and height from going negative, which
// draw and traceData test against zero.
jovRect barOrdered(float x1, float y1, float x2, float y2)
{
    return jovRect(jovPosition(std::min(x1, x2), std::min(y1, y2)), jovPosition(std::max(x1, x2), std::max(y1, y2)));
}

// The fallback applies to a missing child alone; a child that is present supplies its own text,
// even an empty one.
jovString barText(const jovXMLElement *element, const char *name, const jovString &otherwise)
{
    const jovXMLElement *child = firstChild(element, name);
    return child ? child->getValue(false) : otherwise;
}

} // namespace

// ---------------------------------------------------------------------------
// bar and bar set settings

jovBarConfig::jovBarConfig(jovXMLElement *element)
{
    if (!element)
        return;
    // The flag records whether the read succeeded, so that colorOf can tell a bar with its own
    // colour from one that takes the set's default.
    colorUnset = !jovColor::read(firstChild(element, "Color"), &color);
    // An Image element clears the flag whatever its text is. One with empty text therefore gives
    // the bar no image, even when the set has a default image.
    if (const jovXMLElement *image = firstChild(element, "Image")) {
        imageName = image->getValue(false);
        imageUnset = false;
    }
    if (const jovXMLElement *bottom = firstChild(element, "ImageOnBottom")) {
        imageOnBottom = bottom->getBoolValue(false);
        imageOnBottomUnset = false;
    }
    // Label has no unset flag because the set offers no default for it; draw writes nothing for an
    // empty label.
    label = barText(element, "Label", jovString());
    jovColor::read(firstChild(element, "LabelColor"), &labelColor);
    if (const jovXMLElement *show = firstChild(element, "ShowLabel"))
        showLabel = show->getBoolValue(false);
    errorColorUnset = !jovColor::read(firstChild(element, "ErrorColor"), &errorColor);
    if (const jovXMLElement *thickness = firstChild(element, "ErrorThickness")) {
        errorThickness = int(thickness->getIntValue(false));
        errorThicknessUnset = false;
    }
    if (const jovXMLElement *width = firstChild(element, "ErrorWidth")) {
        errorWidth = float(width->getFloatValue(false));
        errorWidthUnset = false;
    }
    if (const jovXMLElement *show = firstChild(element, "ShowValue"))
        showValue = show->getBoolValue(false);
    if (const jovXMLElement *figures = firstChild(element, "ShowValueSigFigs"))
        valueSigFigs = int(figures->getIntValue(false));
}

jovBarSetConfig::jovBarSetConfig(jovXMLElement *element)
{
    if (!element)
        return;
    jovColor::read(firstChild(element, "DefaultColor"), &defaultColor);
    defaultImage = barText(element, "DefaultImage", jovString());
    if (const jovXMLElement *bottom = firstChild(element, "DefaultImageOnBottom"))
        defaultImageOnBottom = bottom->getBoolValue(false);
    jovColor::read(firstChild(element, "DefaultErrorColor"), &defaultErrorColor);
    if (const jovXMLElement *thickness = firstChild(element, "DefaultErrorThickness"))
        defaultErrorThickness = int(thickness->getIntValue(false));
    if (const jovXMLElement *width = firstChild(element, "DefaultErrorWidth"))
        defaultErrorWidth = float(width->getFloatValue(false));
    if (const jovXMLElement *vertical = firstChild(element, "VerticalLabel"))
        verticalLabel = vertical->getBoolValue(false);
    // The order of the Bar elements matters: the one at index k holds the settings for value k of
    // this set's vector.
    for (jovXMLElement *bar : element->getChildren(jovString("Bar")))
        bars.emplace_back(bar);
}

// Resolved at each call, not stored in the bar. The result can still be an unset colour when
// neither bar nor set gives one, so callers have to test it, as draw does.
jovColor jovBarSetConfig::colorOf(const jovBarConfig &bar) const
{
    return bar.colorUnset ? defaultColor : bar.color;
}

jovString jovBarSetConfig::imageOf(const jovBarConfig &bar) const
{
    return bar.imageUnset ? defaultImage : bar.imageName;
}

bool jovBarSetConfig::imageOnBottomOf(const jovBarConfig &bar) const
{
    return bar.imageOnBottomUnset ? defaultImageOnBottom : bar.imageOnBottom;
}

jovColor jovBarSetConfig::errorColorOf(const jovBarConfig &bar) const
{
    return bar.errorColorUnset ? defaultErrorColor : bar.errorColor;
}

int jovBarSetConfig::errorThicknessOf(const jovBarConfig &bar) const
{
    return bar.errorThicknessUnset ? defaultErrorThickness : bar.errorThickness;
}

float jovBarSetConfig::errorWidthOf(const jovBarConfig &bar) const
{
    return bar.errorWidthUnset ? defaultErrorWidth : bar.errorWidth;
}

// ---------------------------------------------------------------------------
// the bar renderer

jovBarRenderer::jovBarRenderer(jovGraph *graph, jovXMLElement *element)
    : jovDataSetRenderer(graph, nullptr), jovInfoBoxRenderer(nullptr)
{
    // The bases are built with a null element and configured from here. Derived classes pass null
    // to this constructor too, which makes this call do nothing, and configure once their own
    // members exist. The qualified name shows that no override of a derived class can run during
    // construction.
    jovBarRenderer::configureWithXML(element);
    jovBarRenderer::initDataSets();
}

jovBarRenderer::~jovBarRenderer() = default;

void jovBarRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    addRendererType(RENDERER_BAR);
    jovDataSetRenderer::configureWithXML(element);
    jovInfoBoxRenderer::configureWithXML(element);
    // The first letter decides, in either case: "Horizontal" and "h" lay the bars on their side,
    // and other words give upright bars.
    if (const jovXMLElement *orientation = firstChild(element, "BarOrientation"))
        mVertical = orientation->getValue(false).ToLower().GetChar(0) != 'h';
    if (const jovXMLElement *spacing = firstChild(element, "BarSpacing"))
        mBarSpacing = int(spacing->getIntValue(false));
    // Sets are appended to those already there, so configuring twice with the same element doubles
    // them.
    for (jovXMLElement *set : element->getChildren(jovString("BarSet")))
        mBarSets.emplace_back(set);
    // A renderer that is not shown leaves the graph's click owner as it is.
    if (shown && getGraph())
        getGraph()->setClickOwner(this);
}

// Returns at once when a collection exists, so it can be called before each fill without losing
// data.
void jovBarRenderer::initDataSets()
{
    if (!getDataSetCollections().empty())
        return;
    auto *collection = new jovFloatDataSetGroup();
    addDataSetCollection(collection);
    // The group may already have an active set once it has been added. Otherwise one is offered to
    // it, and if addDataSet refuses, ownership stays here and the set is deleted.
    if (!collection->getActiveDataSet()) {
        auto *set = new jovFloatDataSet();
        if (!addDataSet(set, jovString()))
            delete set;
    }
}

// Makes sure there is a data set to fill; the numbers of a plain bar renderer come from
// setBarValue and setBarValues. The statistic variants override this to fetch theirs.
void jovBarRenderer::updateDataSets(int)
{
    initDataSets();
}

// Counts the bars of the first set, which the layout extends when the first data vector is longer.
// The result can thus grow after a recalculation.
int jovBarRenderer::getStackCount() const
{
    return mBarSets.empty() ? 0 : int(mBarSets.front().bars.size());
}

// Changes a value in place and does not extend anything: both the data and the bar settings must
// already have this position, or it returns false. Indexes start at 0. The bar's rectangle stays
// as it was until the next recalculatePlotValues.
bool jovBarRenderer::setBarValue(float value, int bar, int barSet)
{
    jovFloatDataSet *set = getDataSet(-1, false);
    if (!set || barSet < 0 || bar < 0)
        return false;
    if (barSet >= set->getFloatVectorCount() || barSet >= int(mBarSets.size()))
        return false;
    if (bar >= int(mBarSets[size_t(barSet)].bars.size()))
        return false;
    set->getFloatVector(barSet, false)->setValue(value, bar, 0.0f);
    return true;
}

void jovBarRenderer::setBarValues(const std::vector<std::vector<float>> &values,
                                  const std::vector<std::vector<float>> &errors)
{
    initDataSets();
    addValues(values, errors, true);
}

void jovBarRenderer::recalculatePlotValues()
{
    // Cleared before the early returns, so that a layout that stops short leaves no bar marked as
    // hovered.
    mBarHovered = false;
    jovGraph *graph = getGraph();
    if (!graph || getDataSetCollections().empty())
        return;
    jovFloatDataSet *data = getDataSet(-1, false);
    if (!data)
        return;
    // Data and settings may differ in number, and the larger one wins. Three vectors with two
    // configured sets add a third set with default settings; a set without a vector gets bars of
    // no length.
    const int setCount = std::max(data->getFloatVectorCount(), int(mBarSets.size()));
    if (setCount == 0)
        return;
    while (int(mBarSets.size()) < setCount)
        mBarSets.emplace_back();
    // The first set and the first vector fix the number of bars for all sets. Shorter sets are
    // then padded, so that the layout loop can index bars up to barCount in every set.
    const int barCount =
        std::max(int(mBarSets.front().bars.size()), data->getFloatVector(0, true)->getCount());
    for (jovBarSetConfig &set : mBarSets) {
        while (int(set.bars.size()) < barCount)
            set.bars.emplace_back();
    }
    // Also keeps the slot computation below from dividing by zero.
    if (barCount == 0)
        return;

    const jovRect plot = graph->getPlotRect();
    const jovRect bounds = graph->getPlotBounds();
    const float spacing = float(mBarSpacing);
    // A slot holds bar k of all sets side by side, with spacing between slots and at both ends. A
    // plot 340 wide with 3 bars and spacing 10 leaves (340 - 40) / 3 = 100 per slot; two sets make
    // each bar 50 thick. Bar 1 of set 1 then starts 1 + 10 + 110 + 50 = 171 pixels from the left
    // edge.
    const float slot = ((mVertical ? plot.width() : plot.height()) - spacing * float(barCount + 1)) / float(barCount);
    const float valueRange = mVertical ? bounds.height() : bounds.width();
    // Pixels per unit of value. A plot 200 high showing 10 to 60 gives 4, so a value of 30 makes a
    // bar 4 * (30 - 10) = 80 pixels high.
    const float scale = (mVertical ? plot.height() : plot.width()) / valueRange;
    const float thickness = slot / float(setCount);
    const float axisMin = mVertical ? bounds.minPoint.y : bounds.minPoint.x;
    const jovPosition *click = graph->getClickPoint();

    for (int j = 0; j < setCount; ++j) {
        jovBarSetConfig &set = mBarSets[size_t(j)];
        jovFloatData *series = data->getFloatVector(j, false);
        for (int k = 0; k < barCount; ++k) {
            jovBarConfig &bar = set.bars[size_t(k)];
            const bool has = series && k < series->getCount();
            const float v = has ? series->getValue(k) : 0.0f;
            const float e = has ? series->getErrorValue(k) : 0.0f;
            const float t = set.errorWidthOf(bar);
            if (mVertical) {
                const float left = plot.minPoint.x + 1.0f + spacing + float(k) * (slot + spacing) + float(j) * thickness;
                const float bottom = plot.maxPoint.y;
                // Pixel y grows downwards, hence the subtraction. Without a value the top equals
                // the bottom, and the bar keeps its place and width with no height.
                const float top = has ? plot.maxPoint.y - scale * (v - axisMin) : bottom;
                bar.barRect = barOrdered(left, top, left + thickness, bottom);
                // The tolerance treats a tiny error as none; the empty rectangle then makes draw
                // skip the error bar.
                if (std::fabs(e) > 1e-5f) {
                    // The error width is a fraction of the bar's thickness, centred on the bar.
                    // With thickness 50 and fraction 0.4 the error bar is 20 wide and starts 15
                    // pixels in. It reaches scale * e above and below the bar's top.
                    const float errorLeft = left + (1.0f - t) * thickness / 2.0f;
                    bar.errorRect =
                        barOrdered(errorLeft, top - scale * e, errorLeft + t * thickness, top + scale * e);
                } else {
                    bar.errorRect = jovRect(0.0f, 0.0f, 0.0f, 0.0f);
                }
            } else {
                // Sideways bars are stacked from the bottom of the plot upwards, so bar 0 of set 0
                // is the lowest. They get an empty error rectangle, so no error bar is drawn for
                // them.
                const float bottom =
                    plot.maxPoint.y - 1.0f - spacing - float(k) * (slot + spacing) - float(j) * thickness;
                const float top = bottom - thickness;
                const float left = plot.minPoint.x;
                const float right = has ? plot.minPoint.x + scale * (v - axisMin) : left;
                bar.barRect = barOrdered(left, top, right, bottom);
                bar.errorRect = jovRect(0.0f, 0.0f, 0.0f, 0.0f);
            }
            if (bar.showValue)
                bar.shownValue = v;
            // The hovered value and label are copied here, during layout, so a moved click point
            // takes effect at the next recalculation. If several bars contain the point, the last
            // one tested wins.
            if (click && bar.barRect.contains(*click)) {
                mBarHovered = true;
                mHoveredValue = v;
                mHoveredLabel = bar.label;
            }
        }
    }
}

void jovBarRenderer::traceData(QPainter &painter)
{
    for (const jovBarSetConfig &set : mBarSets) {
        for (const jovBarConfig &bar : set.bars) {
            for (const jovRect &rect : {bar.barRect, bar.errorRect}) {
                // Either dimension is enough, so a bar of no height is still traced as a flat
                // line, while the empty error rectangles are left out.
                if (rect.width() > 0.0f || rect.height() > 0.0f)
                    painter.drawRect(QRectF(rect.minPoint.x, rect.minPoint.y, rect.width(), rect.height()));
            }
        }
    }
}

void jovBarRenderer::draw()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    jovGraph *graph = getGraph();
    if (!tool || !graph)
        return;
    // The tool is shared, so its former thickness is kept and put back after the last bar.
    const int previous = tool->setThickness(1.0f);
    for (jovBarSetConfig &set : mBarSets) {
        for (jovBarConfig &bar : set.bars) {
            jovColor color = set.colorOf(bar);
            // The last step of the fallback from bar to set to renderer colour.
            if (barUnsetColor(color))
                color = getColor();
            tool->setForeground(color);
            tool->fillRect(bar.barRect);

            if (bar.errorRect.width() > 0.0f && bar.errorRect.height() > 0.0f) {
                jovColor errorColor = set.errorColorOf(bar);
                // An error colour given nowhere is the renderer's.
                if (barUnsetColor(errorColor))
                    errorColor = getColor();
                drawErrorBar(tool, bar.errorRect, errorColor, float(set.errorThicknessOf(bar)), mVertical);
                // The error bar is drawn with its own thickness, which must not carry over to the
                // following bars.
                tool->setThickness(1.0f);
            }

            // An image at the bottom takes the label's place, so the label is left out, but just
            // when the image really was drawn. If the image is missing or drawImage fails, the
            // label still appears.
            bool imageOnBottomDrawn = false;
            const jovString image = set.imageOf(bar);
            if (!image.IsEmpty() && tool->getImage(image)) {
                const jovPosition size = tool->getImageSize(image);
                const jovPosition centre = bar.barRect.centerF();
                // The bottom is the axis end of the bar, which is its left end when bars lie
                // sideways. The position lies half the image size plus 2 pixels off the bar: an
                // image 20 high under a bar ending at y 300 goes to y 312.
                const bool onBottom = set.imageOnBottomOf(bar);
                jovPosition at;
                if (onBottom)
                    at = mVertical ? jovPosition(centre.x, bar.barRect.maxPoint.y + size.y / 2.0f + 2.0f)
                                   : jovPosition(bar.barRect.minPoint.x - size.x / 2.0f - 2.0f, centre.y);
                else
                    at = mVertical ? jovPosition(centre.x, bar.barRect.minPoint.y - size.y / 2.0f - 2.0f)
                                   : jovPosition(bar.barRect.maxPoint.x + size.x / 2.0f + 2.0f, centre.y);
                if (tool->drawImage(at, image, graph))
                    imageOnBottomDrawn = onBottom;
            }

            const jovColor *textColor = barUnsetColor(bar.labelColor) ? nullptr : &bar.labelColor;
            const jovPosition centre = bar.barRect.centerF();
            // The value is written 2 pixels beyond the top or right end of the bar, and the label
            // 2 pixels beyond the opposite end, so the two texts do not compete for one spot.
            if (bar.showValue) {
                const jovString value = jovSigFig(bar.shownValue, bar.valueSigFigs);
                if (mVertical)
                    tool->drawText(value, jovPosition(centre.x, bar.barRect.minPoint.y - 2.0f), getFont(),
                                   jovAlignCenter, 4, false, textColor);
                else
                    tool->drawText(value, jovPosition(bar.barRect.maxPoint.x + 2.0f, centre.y), getFont(), 1,
                                   jovAlignCenter, false, textColor);
            }
            if (!bar.label.IsEmpty() && bar.showLabel && !imageOnBottomDrawn) {
                if (mVertical)
                    tool->drawText(bar.label, jovPosition(centre.x, bar.barRect.maxPoint.y + 2.0f), getFont(),
                                   jovAlignCenter, 3, false, textColor);
                else
                    tool->drawText(bar.label, jovPosition(bar.barRect.minPoint.x - 2.0f, centre.y), getFont(), 2,
                                   jovAlignCenter, false, textColor);
            }
        }
    }
    tool->setThickness(float(previous));
    // Asks for the second pass only while a bar is hovered; the info box is drawn there and not
    // among the bars.
    setSecondDraw(graph->getClickPoint() && mBarHovered);
}

// A configured label takes precedence over the axis label. An empty result means no box, which is
// how "HIDE_LABEL" works in either of them.
jovString jovBarRenderer::hoverText() const
{
    if (!label.IsEmpty()) {
        if (label == "HIDE_LABEL")
            return jovString();
        jovString text = label;
        const jovString tag("BAR_VALUE[");
        const int at = text.Find(tag);
        if (at >= 0) {
            // Reads the number of figures from the tag itself: "BAR_VALUE[3]" yields "3", and the
            // whole tag, bracket included, gives way to the hovered value in three figures. Text
            // that is not a number counts as 0.
            const jovString figures = text.Sub(at + tag.Length()).BeforeFirst(']');
            const int n = figures.IsNumber() ? int(figures.ToLong()) : 0;
            text.Replace(tag + figures + "]", jovSigFig(mHoveredValue, n));
        }
        // Comes after the value tag and before the data tags, so data tags inside a bar's own
        // label are expanded as well, while a value tag in it is not.
        text.Replace(jovString("BAR_LABEL"), mHoveredLabel);
        return jovDataHolder::replaceDataTagsWithData(text);
    }
    // The label of the axis along which the values run. An empty one leaves the bare number,
    // without a colon.
    const jovString axisLabel = mVertical ? yLabel : xLabel;
    if (axisLabel == "HIDE_LABEL")
        return jovString();
    jovString text = axisLabel.IsEmpty() ? jovString() : axisLabel + ": ";
    return text + jovSigFig(mHoveredValue, ySigFigs);
}

void jovBarRenderer::secondDraw()
{
    jovGraph *graph = getGraph();
    if (!graph || !graph->getClickPoint() || !mBarHovered)
        return;
    const jovString text = hoverText();
    if (text.IsEmpty())
        return;
    renderInfoBox(graph, *graph->getClickPoint(), text);
}

std::vector<jovString> jovBarRenderer::getClipboardData()
{
    std::vector<jovString> rows;
    if (getDataSetCollections().empty())
        return rows;
    jovFloatDataSet *data = getDataSet(0, false);
    if (!data || data->getFloatVectorCount() == 0)
        return rows;
    // The first vector sets the number of rows for every vector: shorter ones are filled up with 0
    // and longer ones cut. Vectors of 3 and 2 values give the heading and 6 rows.
    const int n = data->getFloatVector(0, false)->getCount();
    rows.push_back(getXOutputLabel() + "\t" + getYOutputLabel());
    for (int j = 0; j < data->getFloatVectorCount(); ++j) {
        jovFloatData *series = data->getFloatVector(j, false);
        for (int k = 0; k < n; ++k) {
            // Bars the last layout did not reach have no label and 3 figures.
            const jovBarConfig *bar = j < int(mBarSets.size()) && k < int(mBarSets[size_t(j)].bars.size())
                                          ? &mBarSets[size_t(j)].bars[size_t(k)]
                                          : nullptr;
            const float value = series && k < series->getCount() ? series->getValue(k) : 0.0f;
            rows.push_back((bar ? bar->label : jovString()) + "\t" + jovSigFig(value, bar ? bar->valueSigFigs : 3));
        }
    }
    return rows;
}

// Answers for the y axis alone; in the other cases it returns false and leaves the outputs
// untouched. Either pointer may be null.
bool jovBarRenderer::getDataRange(GraphAxis axis, float *minimum, float *maximum)
{
    if (axis != GRAPH_Y_AXIS || getDataSetCollections().empty())
        return false;
    jovFloatDataSet *data = getDataSet(0, false);
    if (!data || data->getFloatVectorCount() == 0)
        return false;
    float low = 0.0f;
    float high = 0.0f;
    for (int j = 0; j < data->getFloatVectorCount(); ++j) {
        float seriesLow = 0.0f;
        float seriesHigh = 0.0f;
        if (jovFloatData *series = data->getFloatVector(j, false)) {
            const std::vector<float> &values = series->getDataValues();
            if (!values.empty()) {
                const auto range = std::minmax_element(values.begin(), values.end());
                seriesLow = *range.first;
                seriesHigh = *range.second;
            }
        }
        // The first vector replaces the initial zeros instead of being compared with them, so 5..9
        // and 7..12 give 5..12 and not 0..12. An empty vector does count as 0.
        low = j == 0 ? seriesLow : std::min(low, seriesLow);
        high = j == 0 ? seriesHigh : std::max(high, seriesHigh);
    }
    if (minimum)
        *minimum = low;
    if (maximum)
        *maximum = high;
    return true;
}

// ---------------------------------------------------------------------------
// the statistic histogram

jovStatHistogramRenderer::jovStatHistogramRenderer(jovGraph *graph, jovXMLElement *element)
    : jovBarRenderer(graph, nullptr)
{
    // The base constructor received a null element and so configured nothing; this is the one call
    // that reads the bar sets.
    jovBarRenderer::configureWithXML(element);
}

jovStatHistogramRenderer::~jovStatHistogramRenderer()
{
    for (jovStat *stat : mStats)
        delete stat;
}

// The renderer takes ownership and deletes the statistic in its destructor. A null is ignored and
// takes up no index.
void jovStatHistogramRenderer::addStatistic(jovStat *stat)
{
    if (stat)
        mStats.push_back(stat);
}

// Paired by index with the statistics, so a null is kept: it holds the place of a statistic
// without errors.
void jovStatHistogramRenderer::addErrorStatistic(jovStat *stat)
{
    mErrorStats.push_back(stat);
}

void jovStatHistogramRenderer::onStep(int step)
{
    jovBarRenderer::onStep(step);
    // The rectangles have to follow the values of the new step, so the layout is redone after the
    // base class has handled it.
    recalculatePlotValues();
}

void jovStatHistogramRenderer::updateDataSets(int step)
{
    std::vector<std::vector<float>> values;
    std::vector<std::vector<float>> errors;
    for (size_t j = 0; j < mStats.size(); ++j) {
        jovStat *stat = mStats[j];
        if (stat->getReturnType() != "SRT_FLOAT_VECTOR") {
            jovPrompt::alert(jovString("stat histograms must uses stats of type: SRT_FLOAT_VECTOR"), jovString());
            continue;
        }
        jovDataPacket packet;
        stat->getCurrentDataValues(packet);
        values.push_back(packet.getFloatVector(jovDataPacket::kDefaultKey, true));
        std::vector<float> error;
        // j counts skipped statistics too, so a statistic keeps its own error partner. Without a
        // partner an empty vector is pushed, which keeps errors parallel to values.
        if (j < mErrorStats.size() && mErrorStats[j]) {
            jovDataPacket errorPacket;
            mErrorStats[j]->getCurrentDataValues(errorPacket);
            error = errorPacket.getFloatVector(jovDataPacket::kDefaultKey, true);
        }
        errors.push_back(std::move(error));
    }
    // When the update repeats the last step, the existing data is cleared first. initDataSets
    // follows the clearing so that there is a collection to fill whatever the clearing left.
    if (step == getLastStep())
        clearDataSets(false);
    initDataSets();
    addValues(values, errors, true);
}

// ---------------------------------------------------------------------------
// the statistic bar graph

jovStatBarGraphRenderer::jovStatBarGraphRenderer(jovGraph *graph, jovXMLElement *element, jovStatLoader *loader)
    : jovBarRenderer(graph, nullptr), mLoader(loader)
{
    // Runs after mLoader has been set, which the configuration needs in order to create
    // statistics.
    jovStatBarGraphRenderer::configureWithXML(element);
}

jovStatBarGraphRenderer::~jovStatBarGraphRenderer()
{
    for (std::vector<jovStat *> &list : mStats) {
        for (jovStat *stat : list)
            delete stat;
    }
}

void jovStatBarGraphRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    // The base reads the same BarSet elements for their looks; the loop below goes through them
    // again for their statistics.
    jovBarRenderer::configureWithXML(element);
    // Without a loader there is nothing to read statistics with: the bars
    // show whatever values they are given.
    if (!mLoader)
        return;
    for (jovXMLElement *set : element->getChildren(jovString("BarSet"))) {
        std::vector<jovStat *> list;
        for (jovXMLElement *bar : set->getChildren(jovString("Bar"))) {
            // "SimStat" is looked for only when the bar has no "Stat".
            jovXMLElement *statElement = firstChild(bar, "Stat");
            if (!statElement)
                statElement = firstChild(bar, "SimStat");
            if (!statElement)
                continue;
            std::vector<jovString> messages;
            // A statistic the loader cannot make leaves no entry.
            if (jovStat *stat = mLoader->loadStatistic(statElement, &messages))
                list.push_back(stat);
        }
        // Added even when empty, so that list j stays with bar set j.
        mStats.push_back(std::move(list));
    }
}

void jovStatBarGraphRenderer::onStep(int step)
{
    jovBarRenderer::onStep(step);
    recalculatePlotValues();
}

void jovStatBarGraphRenderer::updateDataSets(int)
{
    // With no lists at all, as when there is no loader, the data is left alone and values set from
    // outside survive.
    if (mStats.empty())
        return;
    std::vector<std::vector<float>> values;
    std::vector<std::vector<float>> errors;
    for (size_t j = 0; j < mStats.size(); ++j) {
        std::vector<float> setValues;
        std::vector<float> setErrors;
        for (size_t k = 0; k < mStats[j].size(); ++k) {
            jovStat *stat = mStats[j][k];
            jovStat *partner =
                j < mErrorStats.size() && k < mErrorStats[j].size() ? mErrorStats[j][k] : nullptr;
            const jovString type = stat->getReturnType();
            float value = 0.0f;
            float error = 0.0f;
            if (type == "SRT_FLOAT" || type == "SRT_INT") {
                // The partner is read with the type of the main statistic, so an integer statistic
                // needs an integer error statistic. Any other type raises an alert and contributes
                // 0 for value and error, which keeps the later values at their index.
                const bool isInt = type == "SRT_INT";
                jovDataPacket packet;
                stat->getCurrentDataValues(packet);
                value = isInt ? float(packet.getIntData(jovDataPacket::kDefaultKey))
                              : packet.getFloatData(jovDataPacket::kDefaultKey);
                if (partner) {
                    jovDataPacket errorPacket;
                    partner->getCurrentDataValues(errorPacket);
                    error = isInt ? float(errorPacket.getIntData(jovDataPacket::kDefaultKey))
                                  : errorPacket.getFloatData(jovDataPacket::kDefaultKey);
                }
            } else {
                jovPrompt::alert(jovString("stat bar graphs must uses stats of type: SRT_FLOAT or SRT_INT"),
                                 jovString());
            }
            setValues.push_back(value);
            setErrors.push_back(error);
        }
        values.push_back(std::move(setValues));
        errors.push_back(std::move(setErrors));
    }
    initDataSets();
    addValues(values, errors, true);
}

} // namespace jovTools
