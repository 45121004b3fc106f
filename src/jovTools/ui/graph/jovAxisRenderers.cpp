/*
 * Draws the fixed furniture of a graph: axis lines, a straight marker line, axis titles, the graph
 * title and tick marks with values. The renderers work in three stages: configureWithXML() reads
 * settings, recalculatePlotValues() turns them into client points, and draw() paints what was
 * stored. A changed setting or plot area therefore shows only after a recalculation. The axis
 * title is the exception, as it settles its final place while drawing, from the marks that the
 * tick renderers of the same axis hold at that moment.
 */
#include "jovTools/ui/graph/jovAxisRenderers.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include <algorithm>
#include <cmath>

namespace jovTools {

using elementreading::firstChild;
using elementreading::firstLetter;

namespace {

// Sets the location when the element has the key; keeps it otherwise.
void axisReadLocation(const jovXMLElement *element, const char *name, std::optional<float> &location)
{
    if (const jovXMLElement *child = firstChild(element, name))
        location = float(child->getFloatValue(false));
}

// A missing key yields the caller's default, so configuring again resets such a setting, unlike a
// location read by axisReadLocation().
int axisChildInt(const jovXMLElement *element, const char *name, int otherwise)
{
    const jovXMLElement *child = firstChild(element, name);
    return child ? int(child->getIntValue(false)) : otherwise;
}

bool axisChildBool(const jovXMLElement *element, const char *name, bool otherwise)
{
    const jovXMLElement *child = firstChild(element, name);
    return child ? child->getBoolValue(false) : otherwise;
}

// The box a text of that size takes when drawn unrotated at the point with
// the drawing tool's alignments.
jovRect textBox(const jovPosition &size, const jovPosition &point, int hAlign, int vAlign)
{
    // Client y grows downwards, so a bottom-aligned text lies at smaller y than its point. A 30 by
    // 10 text at (100, 50), aligned right and centred vertically, covers x 70 to 100 and y 45 to
    // 55.
    const float left = hAlign == jovAlignLeft ? point.x : hAlign == jovAlignRight ? point.x - size.x
                                                                                    : point.x - size.x / 2.0f;
    const float top = vAlign == jovAlignTop ? point.y : vAlign == jovAlignBottom ? point.y - size.y
                                                                                 : point.y - size.y / 2.0f;
    return jovRect(left, left + size.x, top, top + size.y);
}

// The client point of a data point, flags not used.
jovPosition axisToClient(jovGraph *graph, float x, float y)
{
    jovPosition data(x, y);
    jovPosition client;
    graph->getClientPointForGraphPoint(data, client, nullptr, nullptr);
    return client;
}

} // namespace

// ---------------------------------------------------------------------------
// axes

jovAxisRenderer::jovAxisRenderer(jovGraph *graph, jovXMLElement *element) : jovGraphRenderer(graph, nullptr)
{
    // The base is given no element, because configureWithXML() passes it on to the base itself.
    // The class name is written out since a virtual call in a constructor would not reach a
    // subclass anyway.
    jovAxisRenderer::configureWithXML(element);
}

void jovAxisRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovGraphRenderer::configureWithXML(element);
    // XLocation is the data x where the y axis stands, and YLocation the data y where the x axis
    // stands. Without the key an earlier location stays in force.
    axisReadLocation(element, "Axes.XLocation", mXLocation);
    axisReadLocation(element, "Axes.YLocation", mYLocation);
}

void jovAxisRenderer::recalculatePlotValues()
{
    jovGraph *graph = getGraph();
    const jovRect plot = graph->getPlotRect();
    // Default places: the y axis on the left edge of the plot and the x axis on the bottom edge,
    // which is the larger client y.
    mYAxisStart = jovPosition(plot.minPoint.x, plot.maxPoint.y);
    mYAxisEnd = jovPosition(plot.minPoint.x, plot.minPoint.y);
    if (mXLocation) {
        // Only the x of the converted point is used, so the 0 passed for y is a filler. Nothing
        // here clamps the result: a location outside the plotted range gives a line outside the
        // plot.
        const float x = axisToClient(graph, *mXLocation, 0.0f).x;
        mYAxisStart.x = x;
        mYAxisEnd.x = x;
    }
    mXAxisStart = jovPosition(plot.minPoint.x, plot.maxPoint.y);
    mXAxisEnd = jovPosition(plot.maxPoint.x, plot.maxPoint.y);
    if (mYLocation) {
        const float y = axisToClient(graph, 0.0f, *mYLocation).y;
        mXAxisStart.y = y;
        mXAxisEnd.y = y;
    }
}

void jovAxisRenderer::draw()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    if (!tool)
        return;
    tool->setForeground(getColor());
    tool->setThickness(float(getThickness()));
    tool->drawLine(mXAxisStart, mXAxisEnd);
    tool->drawLine(mYAxisStart, mYAxisEnd);
}

// ---------------------------------------------------------------------------
// line

jovLineRenderer::jovLineRenderer(jovGraph *graph, jovXMLElement *element) : jovGraphRenderer(graph, nullptr)
{
    addRendererType(RENDERER_LINE);
    jovLineRenderer::configureWithXML(element);
}

void jovLineRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovGraphRenderer::configureWithXML(element);
    const jovXMLElement *orientation = firstChild(element, "Orientation");
    // Both flags are set anew on every configuration; draw() paints nothing until a value and an
    // orientation have been given, by XML or by the setters.
    mHasOrientation = orientation != nullptr;
    mHorizontal = firstLetter(orientation) == 'h';
    const jovXMLElement *value = firstChild(element, "Value");
    mHasValue = value != nullptr;
    mValue = value ? float(value->getFloatValue(false)) : 0.0f;
}

void jovLineRenderer::recalculatePlotValues()
{
    jovGraph *graph = getGraph();
    const jovRect bounds = graph->getPlotBounds();
    // A horizontal line runs along x at the height mValue, so the x limits shorten it; a vertical
    // one uses the y limits. The limits can only narrow the plotted range: with bounds 0 to 10,
    // XMin 2 and XMax 15, the line runs from 2 to 10.
    if (mHorizontal) {
        const float from = getXMin() ? std::max(bounds.minPoint.x, *getXMin()) : bounds.minPoint.x;
        const float to = getXMax() ? std::min(bounds.maxPoint.x, *getXMax()) : bounds.maxPoint.x;
        mStart = axisToClient(graph, from, mValue);
        mEnd = axisToClient(graph, to, mValue);
    } else {
        const float from = getYMin() ? std::max(bounds.minPoint.y, *getYMin()) : bounds.minPoint.y;
        const float to = getYMax() ? std::min(bounds.maxPoint.y, *getYMax()) : bounds.maxPoint.y;
        mStart = axisToClient(graph, mValue, from);
        mEnd = axisToClient(graph, mValue, to);
    }
}

void jovLineRenderer::draw()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    if (!tool || !mHasValue || !mHasOrientation)
        return;
    tool->setForeground(getColor());
    tool->setThickness(float(getThickness()));
    tool->drawLine(mStart, mEnd);
}

void jovLineRenderer::setValue(float value)
{
    mValue = value;
    mHasValue = true;
    // The end points must be computed before the view is updated, or the repaint would use the old
    // ones.
    recalculatePlotValues();
    getGraph()->updateViewable();
}

void jovLineRenderer::setOrientation(bool horizontal)
{
    mHorizontal = horizontal;
    mHasOrientation = true;
    recalculatePlotValues();
    getGraph()->updateViewable();
}

bool jovLineRenderer::setRendererValue(jovString key, jovString value)
{
    // Live changes arrive here as text. The two keys of this class go through the setters, which
    // recalculate and repaint; other keys are left to the base.
    if (key == "Value") {
        setValue(float(value.ToDouble()));
        return true;
    }
    if (key == "Orientation") {
        // The empty check comes first so that no character is taken from an empty text. Whatever
        // does not begin with h means vertical.
        setOrientation(!value.IsEmpty() && value.ToLower().GetChar(0) == 'h');
        return true;
    }
    return jovGraphRenderer::setRendererValue(key, value);
}

// ---------------------------------------------------------------------------
// axis label

jovAxisLabelRenderer::jovAxisLabelRenderer(jovGraph *graph, jovXMLElement *element)
    : jovGraphRenderer(graph, nullptr)
{
    jovAxisLabelRenderer::configureWithXML(element);
}

void jovAxisLabelRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovGraphRenderer::configureWithXML(element);
    const jovXMLElement *text = firstChild(element, "AxisLabel.Text");
    mText = text ? text->getValue(false) : jovString();
    // An axis that is missing or does not begin with y means the x axis.
    mXAxis = firstLetter(firstChild(element, "AxisLabel.Axis")) != 'y';
    const jovXMLElement *position = firstChild(element, "AxisLabel.Position");
    // RelativePosition is a second name, looked up only when Position is absent. Without either,
    // the title sits halfway into the border.
    if (!position)
        position = firstChild(element, "AxisLabel.RelativePosition");
    mRelativePosition = position ? float(position->getFloatValue(false)) : 0.5f;
    // The title of the x axis is moved by a data y and that of the y axis by a data x, so the key
    // names the opposite axis. The plain Location serves as a fallback for both.
    const char *ownLocation = mXAxis ? "AxisLabel.YLocation" : "AxisLabel.XLocation";
    if (firstChild(element, ownLocation))
        axisReadLocation(element, ownLocation, mLocation);
    else
        axisReadLocation(element, "AxisLabel.Location", mLocation);
}

void jovAxisLabelRenderer::recalculatePlotValues()
{
    jovGraph *graph = getGraph();
    const jovRect plot = graph->getPlotRect();
    const jovBorders borders = graph->getPlotBorders();
    // The title goes outwards from the axis line by a share of the border. With the plot bottom at
    // 300, a bottom border of 40 and 0.5, the x title is centred at y 320. A location replaces
    // only the starting line; the offset is still taken from the border.
    if (mXAxis) {
        mTextPosition = jovPosition(plot.centerF().x, plot.maxPoint.y);
        if (mLocation)
            mTextPosition.y = axisToClient(graph, 0.0f, *mLocation).y;
        mTextPosition.y += borders.bottom * mRelativePosition;
    } else {
        mTextPosition = jovPosition(plot.minPoint.x, plot.centerF().y);
        if (mLocation)
            mTextPosition.x = axisToClient(graph, *mLocation, 0.0f).x;
        mTextPosition.x -= borders.left * mRelativePosition;
    }
}

// Starts at the position from recalculatePlotValues() and pushes the title outwards, down for x
// and left for y, until it is clear of the tick values on its axis. The stored position is not
// changed, so repeated drawing does not make the title drift. Without a tool or text there is
// nothing to measure and the stored position is returned.
jovPosition jovAxisLabelRenderer::getDrawnTextPosition() const
{
    jovGraphicsTool *tool = getRenderDrawTool();
    if (!tool || mText.IsEmpty())
        return mTextPosition;
    // Pixels kept free between the title and a tick value.
    const float gap = 3.0f;
    const jovPosition size = tool->getTextSize(mText, getFont());
    // A y title reads upwards: its box is as wide as the text is high.
    const float across = mXAxis ? size.x : size.y;
    const float along = mXAxis ? size.y : size.x;
    jovPosition at = mTextPosition;
    // Captures at by reference, so the box follows the title after every move.
    const auto titleBox = [&]() {
        return jovRect(at.x - across / 2.0f, at.x + across / 2.0f, at.y - along / 2.0f, at.y + along / 2.0f);
    };
    std::vector<jovRect> values;
    for (jovGraphRenderer *renderer : getGraph()->getGraphRenderers()) {
        auto *ticks = dynamic_cast<jovTickMarkRenderer *>(renderer);
        // Only enabled tick renderers of the same axis count. Their marks are read as they stand,
        // so they must have been recalculated for the current plot.
        if (!ticks || !ticks->isEnabled() || ticks->isXAxis() != mXAxis)
            continue;
        for (const TickMarkData &tick : ticks->getTickMarks()) {
            if (!tick.text.IsEmpty())
                values.push_back(textBox(tool->getTextSize(tick.text, ticks->getFont()), tick.textPosition,
                                         tick.hAlign, tick.vAlign));
        }
    }
    // Each value the title meets (gap included) pushes it beyond that value;
    // a value it meets only after a move is taken in the next round.
    for (size_t round = 0; round <= values.size(); ++round) {
        // Moves go in one direction only, so a value once passed is not met again and one round
        // more than there are values is enough. The limit also ends the loop should rounding make
        // a passed value seem to touch.
        bool moved = false;
        for (const jovRect &value : values) {
            const jovRect title = titleBox();
            const bool meets = title.minPoint.x < value.maxPoint.x + gap && value.minPoint.x < title.maxPoint.x + gap
                               && title.minPoint.y < value.maxPoint.y + gap
                               && value.minPoint.y < title.maxPoint.y + gap;
            if (!meets)
                continue;
            // Puts the near edge of the title exactly one gap beyond the value. With a value box
            // ending at y 318 and a title 12 high, the centre goes to 318 + 3 + 6 = 327.
            if (mXAxis)
                at.y = value.maxPoint.y + gap + along / 2.0f;
            else
                at.x = value.minPoint.x - gap - across / 2.0f;
            moved = true;
        }
        if (!moved)
            break;
    }
    // Never out of the view: a title cut off reads worse than one that
    // comes close to a value.
    const jovRect client = getGraph()->getClientRect();
    // The outer limit is applied first and the stored position last, so the stored one wins if
    // they conflict and the title is not pulled inwards past it. With the view ending at 330 and a
    // title 12 high, 327 is pulled back to 324.
    if (mXAxis)
        at.y = std::max(std::min(at.y, client.maxPoint.y - along / 2.0f), mTextPosition.y);
    else
        at.x = std::min(std::max(at.x, client.minPoint.x + across / 2.0f), mTextPosition.x);
    return at;
}

void jovAxisLabelRenderer::draw()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    if (!tool)
        return;
    // Centred both ways to match the box used in getDrawnTextPosition(); the text is rotated for
    // the y axis.
    tool->drawText(mText, getDrawnTextPosition(), getFont(), jovAlignCenter, jovAlignCenter, !mXAxis, nullptr);
}

// ---------------------------------------------------------------------------
// title

jovTitleRenderer::jovTitleRenderer(jovGraph *graph, jovXMLElement *element) : jovGraphRenderer(graph, nullptr)
{
    jovTitleRenderer::configureWithXML(element);
}

void jovTitleRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovGraphRenderer::configureWithXML(element);
    const jovXMLElement *title = firstChild(element, "Title");
    mText = title ? title->getValue(false) : jovString();
}

void jovTitleRenderer::recalculatePlotValues()
{
    const jovRect plot = getGraph()->getPlotRect();
    // Centred over the plot and halfway between client y 0 and the plot's top edge: a plot
    // starting at y 40 puts the title at y 20.
    mTextPosition = jovPosition(plot.centerF().x, plot.minPoint.y * 0.5f);
}

void jovTitleRenderer::draw()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    if (!tool)
        return;
    tool->drawText(mText, mTextPosition, getFont(), jovAlignCenter, jovAlignCenter, false, nullptr);
}

// ---------------------------------------------------------------------------
// tick marks

jovTickMarkRenderer::jovTickMarkRenderer(jovGraph *graph, jovXMLElement *element)
    : jovGraphRenderer(graph, nullptr)
{
    jovTickMarkRenderer::configureWithXML(element);
}

void jovTickMarkRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovGraphRenderer::configureWithXML(element);
    // A missing key means the x axis, but a key that is present has to begin with x; any other
    // letter selects the y axis.
    mXAxis = firstLetter(firstChild(element, "Ticks.Axis")) == 'x' || !firstChild(element, "Ticks.Axis");
    axisReadLocation(element, mXAxis ? "Ticks.YLocation" : "Ticks.XLocation", mLocation);
    // At least two major ticks, one at each end of the plot, because later code divides by this
    // number minus one.
    mMajorNumber = std::max(2, axisChildInt(element, "Ticks.MajorNumber", 2));
    // A negative count is raised to 0, so that dividing by the count plus one works.
    mMinorNumber = std::max(0, axisChildInt(element, "Ticks.MinorNumber", 0));
    mMajorLength = axisChildInt(element, "Ticks.MajorLength", 10);
    mMinorLength = axisChildInt(element, "Ticks.MinorLength", 5);
    mShowMajorValues = axisChildBool(element, "Ticks.ShowMajorValues", true);
    mShowMinorValues = axisChildBool(element, "Ticks.ShowMinorValues", false);
    mMajorGridLines = axisChildBool(element, "Ticks.ShowMajorGridLines", false);
    mMinorGridLines = axisChildBool(element, "Ticks.ShowMinorGridLines", false);
    mSigFigs = axisChildInt(element, "Ticks.SigFigs", 2);
}

float jovTickMarkRenderer::shownValue(float value) const
{
    const float scale = getGraph()->getDisplayScale(mXAxis ? GRAPH_X_AXIS : GRAPH_Y_AXIS);
    // A display scale of zero or less counts as no scaling. It changes only the figures written,
    // not where the ticks stand.
    return scale > 0.0f ? scale * value : value;
}

jovString jovTickMarkRenderer::valueText(float value) const
{
    return jovSigFig(shownValue(value), mSigFigs);
}

// Tells whether the texts written with mSigFigs figures still stand for their tick values over lo
// to hi. Each text that would be shown is read back as a number and compared with the scaled
// value; kinds of ticks whose values are hidden are not checked.
bool jovTickMarkRenderer::figuresShowValues(float lo, float hi) const
{
    const int intervals = mMajorNumber - 1;
    const double majorStep = (double(hi) - double(lo)) / double(intervals);
    const double minorStep = majorStep / double(mMinorNumber + 1);
    // The error allowed is a thousandth of a major step. With a step of 0.25 that is 0.00025, so a
    // text of 0.3 for the value 0.25 fails.
    const double tolerance = std::fabs(double(shownValue(float(majorStep)))) * 1e-3;
    auto reads = [&](double value) {
        return std::fabs(valueText(float(value)).ToDouble() - double(shownValue(float(value)))) <= tolerance;
    };
    for (int i = 0; i <= intervals; ++i) {
        const double major = double(lo) + double(i) * majorStep;
        if (mShowMajorValues && !reads(major))
            return false;
        // Minor ticks lie between two major ones, so none follow the last major tick.
        if (mShowMinorValues && i < intervals)
            for (int j = 1; j <= mMinorNumber; ++j)
                if (!reads(major + double(j) * minorStep))
                    return false;
    }
    return true;
}

void jovTickMarkRenderer::recalculatePlotValues()
{
    // The marks are built from scratch on each call; without this they would pile up.
    mTickMarks.clear();
    jovGraph *graph = getGraph();
    const jovRect plot = graph->getPlotRect();
    const jovRect bounds = graph->getPlotBounds();
    const float pixelSpan = mXAxis ? plot.maxPoint.x - plot.minPoint.x : plot.maxPoint.y - plot.minPoint.y;
    const float dataSpan = mXAxis ? bounds.maxPoint.x - bounds.minPoint.x : bounds.maxPoint.y - bounds.minPoint.y;

    // The line the ticks stand on: a client y for x-axis ticks, a client x otherwise.
    int line = 0;
    if (mXAxis)
        line = int(mLocation ? axisToClient(graph, 0.0f, *mLocation).y : plot.maxPoint.y);
    else
        line = int(mLocation ? axisToClient(graph, *mLocation, 0.0f).x : plot.minPoint.x);

    // Five major ticks make 4 intervals. Over 400 pixels and a data span of 20, with 4 minor ticks
    // per interval, the major step is 100 pixels, the minor step 20 pixels and the minor data step
    // 20 / 4 / 5 = 1.
    const int intervals = mMajorNumber - 1;
    const float majorStep = pixelSpan / float(intervals);
    const float minorStep = majorStep / float(mMinorNumber + 1);
    const float minorDataStep = dataSpan / float(intervals) / float(mMinorNumber + 1);
    // Whole-number halves: a length of 10 reaches 5 pixels to either side of the line, while a
    // length of 5 reaches 2 before it and 3 after, since the end is start plus full length.
    const int majorHalf = mMajorLength / 2;
    const int minorHalf = mMinorLength / 2;
    // Values sit two pixels beyond the major tick's extent.
    const float valueOffset = mXAxis ? float(line - majorHalf + mMajorLength + 2) : float(line - majorHalf - 2);
    // The alignments make values grow away from the axis: x values hang centred below their tick,
    // and y values end just left of theirs.
    const int hAlign = mXAxis ? jovAlignCenter : jovAlignRight;
    const int vAlign = mXAxis ? jovAlignTop : jovAlignCenter;

    for (int i = 0; i <= intervals; ++i) {
        jovPosition start, end, textPosition;
        float along = 0.0f;
        if (mXAxis) {
            along = plot.minPoint.x + float(i) * majorStep;
            start = jovPosition(along, float(line - majorHalf));
            end = jovPosition(along, float(line - majorHalf + mMajorLength));
            // A grid line is the tick itself made longer: its inner end moves to the far edge of
            // the plot, the top here and the right edge for y ticks.
            if (mMajorGridLines)
                start = jovPosition(along, plot.minPoint.y);
            textPosition = jovPosition(along, valueOffset);
        } else {
            // Counts upwards from the plot's bottom edge, so that tick 0 is at the low end of the
            // y range although client y grows downwards.
            along = plot.maxPoint.y - float(i) * majorStep;
            start = jovPosition(float(line - majorHalf), along);
            end = jovPosition(float(line - majorHalf + mMajorLength), along);
            if (mMajorGridLines)
                end = jovPosition(plot.maxPoint.x, along);
            textPosition = jovPosition(valueOffset, along);
        }
        jovPosition data;
        // The value is read back from the text's own position. That point lies off the axis line,
        // but only the coordinate along the axis is used.
        graph->getGraphPointForClientPoint(textPosition, data, nullptr, nullptr);
        const float majorValue = mXAxis ? data.x : data.y;
        // Hidden values are stored as an empty text, which draw() and the axis title's placement
        // both skip.
        mTickMarks.emplace_back(start, end, mShowMajorValues ? valueText(majorValue) : jovString(), textPosition,
                                hAlign, vAlign);

        if (mMinorNumber <= 0 || i >= intervals)
            continue;
        for (int j = 1; j <= mMinorNumber; ++j) {
            jovPosition minorStart, minorEnd, minorText;
            if (mXAxis) {
                const float x = along + float(j) * minorStep;
                minorStart = jovPosition(x, float(line - minorHalf));
                minorEnd = jovPosition(x, float(line - minorHalf + mMinorLength));
                minorText = jovPosition(x, valueOffset);
            } else {
                const float y = along - float(j) * minorStep;
                minorStart = jovPosition(float(line - minorHalf), y);
                minorEnd = jovPosition(float(line - minorHalf + mMinorLength), y);
                minorText = jovPosition(valueOffset, y);
            }
            // Minor values are counted on from the major one in equal data steps, not read back
            // from the graph: after a major value of 5 with a data step of 1 come 6, 7 and so on.
            const jovString text =
                mShowMinorValues ? valueText(majorValue + float(j) * minorDataStep) : jovString();
            mTickMarks.emplace_back(minorStart, minorEnd, text, minorText, hAlign, vAlign);
        }
    }
}

void jovTickMarkRenderer::draw()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    if (!tool)
        return;
    tool->setThickness(float(getThickness()));
    for (const TickMarkData &tick : mTickMarks) {
        tool->setForeground(getColor());
        tool->drawLine(tick.start, tick.end);
        // Ticks and grid lines are drawn even where no value is shown.
        if (!tick.text.IsEmpty())
            tool->drawText(tick.text, tick.textPosition, getFont(), tick.hAlign, tick.vAlign, false, nullptr);
    }
}

} // namespace jovTools
