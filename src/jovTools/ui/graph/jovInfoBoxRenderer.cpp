/*
 * Draws a text in a box near a point of a graph, with a dot on the point and a line joining the
 * two. Configuration fills the fields that drawing reads. For each drawing the text is measured
 * first, the rectangle is derived from that size and the plot, and the parts are then painted from
 * back to front. Nothing is painted without a graph and an active drawing tool.
 */
#include "jovTools/ui/graph/jovInfoBoxRenderer.h"

#include "jovTools/ui/graph/jovGraph.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

using elementreading::firstChild;

namespace {

void infoBoxReadInt(const jovXMLElement *element, const char *name, int &value)
{
    if (const jovXMLElement *child = firstChild(element, name))
        value = int(child->getIntValue(false));
}

void infoBoxReadBool(const jovXMLElement *element, const char *name, bool &value)
{
    if (const jovXMLElement *child = firstChild(element, name))
        value = child->getBoolValue(false);
}

jovString infoBoxTextOr(const jovXMLElement *element, const char *name, const char *otherwise)
{
    const jovXMLElement *child = firstChild(element, name);
    return child ? child->getValue(false) : jovString(otherwise);
}

} // namespace

jovInfoBoxRenderer::jovInfoBoxRenderer(jovXMLElement *element)
{
    configureWithXML(element);
}

// Works in two levels: the font and visibility come from the element itself, then an "InfoBox"
// child, when present, supplies the details and may override the visibility.
void jovInfoBoxRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    const jovXMLElement *fontElement = firstChild(element, "Font");
    if (!fontElement)
        fontElement = firstChild(element, "InfoBox.Font");
    font = fontElement ? fontElement->getValue(false) : jovString("normal");
    const jovXMLElement *show = firstChild(element, "ShowInfoBox");
    if (!show)
        show = firstChild(element, "InfoBox.Show");
    // With neither key present the box is shown, even if an earlier configuration had hidden it.
    shown = !show || show->getBoolValue(false);

    const jovXMLElement *box = firstChild(element, "InfoBox");
    if (!box)
        return;
    // Absent keys are not all treated alike: the radius, line length, outline width and box flag
    // keep their current values, while the dot colour, labels and font go back to defaults.
    infoBoxReadInt(box, "DotRadius", dotRadius);
    dotColor = jovColor(0.5f, 0.0f, 0.0f, 1.0f);
    jovColor::read(firstChild(box, "DotColor"), &dotColor);
    infoBoxReadInt(box, "LineLength", lineLength);
    // "SigFigs" sets both axes and the axis keys then override it, so the order matters: "SigFigs"
    // 4 with "SigFigsY" 2 gives 4 for x and 2 for y.
    int both = xSigFigs;
    infoBoxReadInt(box, "SigFigs", both);
    xSigFigs = both;
    ySigFigs = both;
    infoBoxReadInt(box, "SigFigsX", xSigFigs);
    infoBoxReadInt(box, "SigFigsY", ySigFigs);
    infoBoxReadBool(box, "DrawBox", drawBox);
    jovColor::read(firstChild(box, "BoxBackgroundColor"), &boxBackgroundColor);
    jovColor::read(firstChild(box, "BoxOutlineColor"), &boxOutlineColor);
    infoBoxReadInt(box, "BoxOutlineWidth", boxOutlineWidth);
    xLabel = infoBoxTextOr(box, "XLabel", "");
    yLabel = infoBoxTextOr(box, "YLabel", "");
    label = infoBoxTextOr(box, "Label", "");
    font = infoBoxTextOr(box, "Font", "normal");
    infoBoxReadBool(box, "Show", shown);
}

// The box is the text size plus 5 pixels on each side, centred on the point in x and starting a
// line length below it. For a point at (100, 200), a text of 40 by 12 and a length of 20, it spans
// x 75 to 125 and y 220 to 242.
jovRect jovInfoBoxRenderer::boxFor(jovGraph *graph, jovPosition p, jovPosition size) const
{
    const float length = float(lineLength);
    jovRect box(p.x - size.x / 2.0f - 5.0f, p.x + size.x / 2.0f + 5.0f, p.y + length, p.y + size.y + 10.0f + length,
                true);
    const jovRect plot = graph->getPlotRect();
    // In the lower half of the plot the box stands above the point.
    if (p.y > plot.center().y) {
        // Twice the line length plus the box height mirrors the box to the other side. In the
        // example above it is 62, giving y 158 to 180, again 20 from the point. Dropping the
        // fraction can shorten that gap by less than a pixel.
        const float up = float(int(2.0f * length + 10.0f + size.y));
        box.minPoint.y -= up;
        box.maxPoint.y -= up;
    }
    jovView::fitRectWithinRect(&box, plot);
    return box;
}

void jovInfoBoxRenderer::renderInfoBox(jovGraph *graph, jovPosition p, jovString text)
{
    if (!shown || !graph)
        return;
    jovGraphicsTool *tool = graph->getDrawTool();
    if (!tool || !tool->isActive())
        return;
    // Measured in the font the text is later drawn in; another font would make the box the wrong
    // size.
    const jovRect box = boxFor(graph, p, tool->getTextSize(text, font));
    const jovPosition centre = box.centerF();

    tool->setForeground(dotColor);
    tool->fillCircle(p, dotRadius);
    tool->setThickness(float(boxOutlineWidth));
    // Runs to the centre of the box, so it must come before the fill, which covers the part
    // inside. An outline width of 0 removes this line as well as the outline.
    if (boxOutlineWidth > 0)
        tool->drawLine(p, centre);
    if (drawBox) {
        tool->setForeground(boxBackgroundColor);
        tool->fillRect(box, 0.0f);
        if (boxOutlineWidth > 0) {
            const jovPosition topLeft(box.minPoint.x, box.minPoint.y);
            const jovPosition topRight(box.maxPoint.x, box.minPoint.y);
            const jovPosition bottomRight(box.maxPoint.x, box.maxPoint.y);
            const jovPosition bottomLeft(box.minPoint.x, box.maxPoint.y);
            tool->setForeground(boxOutlineColor);
            tool->drawLine(topLeft, topRight);
            tool->drawLine(topRight, bottomRight);
            tool->drawLine(bottomRight, bottomLeft);
            tool->drawLine(bottomLeft, topLeft);
        }
    }
    tool->drawText(text, centre, font, jovAlignCenter, jovAlignCenter, false, nullptr);
}

} // namespace jovTools
