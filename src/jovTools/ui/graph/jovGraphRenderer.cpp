/*
 * Holds the settings shared by the renderers of a graph and reads them from XML. Construction and
 * later reconfiguration take the same path, and a few settings can also be changed one at a time
 * by key. The drawing hooks are empty and no data range is reported, so a subclass overrides only
 * what it supports.
 */
#include "jovTools/ui/graph/jovGraphRenderer.h"

#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

using elementreading::firstChild;

namespace {

// An empty result keeps an absent limit apart from one configured as 0.
std::optional<float> rendererOptionalFloat(const jovXMLElement *element, const char *name)
{
    if (const jovXMLElement *child = firstChild(element, name))
        return float(child->getFloatValue(false));
    return std::nullopt;
}

} // namespace

jovGraphRenderer::jovGraphRenderer(jovGraph *graph, jovXMLElement *element)
    : jovViewRenderer(graph, nullptr), mGraph(graph)
{
    addRendererType(RENDERER_GRAPH);
    // A subclass's override cannot run during base construction, so the subclass has to read its
    // own keys in its own constructor.
    jovGraphRenderer::configureWithXML(element);
}

jovGraphRenderer::~jovGraphRenderer() = default;

void jovGraphRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovViewRenderer::configureWithXML(element);
    // Set before reading, so that a second configuration without the element does not keep the
    // earlier colour.
    mColor = jovColor(0.0f, 0.0f, 0.0f, 1.0f);
    jovColor::read(firstChild(element, "Color"), &mColor);
    const jovXMLElement *thickness = firstChild(element, "Thickness");
    mThickness = thickness ? int(thickness->getIntValue(false)) : 1;
    const jovXMLElement *font = firstChild(element, "Font");
    mFont = font ? font->getValue(false) : jovString("normal");
    mXMin = rendererOptionalFloat(element, "XMin");
    mXMax = rendererOptionalFloat(element, "XMax");
    mYMin = rendererOptionalFloat(element, "YMin");
    mYMax = rendererOptionalFloat(element, "YMax");
    if (const jovXMLElement *exclude = firstChild(element, "ExcludeFromRescale"))
        mExcludeFromRescale = exclude->getBoolValue(false);
    if (const jovXMLElement *ignore = firstChild(element, "IgnoreGraphReset"))
        mIgnoreGraphReset = ignore->getBoolValue(false);
}

void jovGraphRenderer::secondDraw() {}

void jovGraphRenderer::traceData(QPainter &) {}

bool jovGraphRenderer::getDataRange(GraphAxis, float *, float *)
{
    return false;
}

bool jovGraphRenderer::setRendererValue(jovString key, jovString value)
{
    if (key == "font") {
        mFont = value;
        return true;
    }
    if (key == "thickness") {
        mThickness = int(value.ToLong());
        return true;
    }
    if (key == "color") {
        // "0.5-0-0" gives three parts and a dark red. A minus sign also splits, so "-1-0-0" gives
        // four parts and is refused with the colour unchanged.
        const QList<QByteArray> parts = value.toByteArray().split('-');
        if (parts.size() != 3)
            return false;
        mColor = jovColor(float(jovString(parts[0]).ToDouble()), float(jovString(parts[1]).ToDouble()),
                          float(jovString(parts[2]).ToDouble()), 1.0f);
        return true;
    }
    return false;
}

} // namespace jovTools
