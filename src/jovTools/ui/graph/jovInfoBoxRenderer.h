#pragma once
// The small read-out that labels one point of a graph: a dot on the point, a
// connector line and a box with a text just below the point (just above it in
// the lower half of the plot), kept inside the plot rectangle. Renderers that
// show read-outs carry it as a second base, configure it from their own
// element and hand it the point and the text they composed.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"

namespace jovTools {

class jovGraph;
class jovXMLElement;

class jovInfoBoxRenderer
{
public:
    explicit jovInfoBoxRenderer(jovXMLElement *element = nullptr);

    // "Font" (else "InfoBox.Font") and "ShowInfoBox" (else "InfoBox.Show")
    // of the renderer's element, then the children of its "InfoBox" element.
    // Nothing for null.
    void configureWithXML(jovXMLElement *element);
    // Draws the read-out of the text for the client point with the graph's
    // drawing tool; nothing while not shown.
    void renderInfoBox(jovGraph *graph, jovPosition point, jovString text);
    // Where the box of a text of that size goes for the point.
    jovRect boxFor(jovGraph *graph, jovPosition point, jovPosition textSize) const;

    int dotRadius = 5;
    jovColor dotColor{0.5f, 0.0f, 0.0f, 1.0f};
    int lineLength = 10;
    bool drawBox = true;
    jovColor boxBackgroundColor{0.9f, 0.9f, 0.9f, 1.0f};
    int boxOutlineWidth = 1;
    jovColor boxOutlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    // "HIDE_LABEL" hides that part of a read-out.
    jovString xLabel{"x"};
    jovString yLabel{"y"};
    // A whole read-out template replacing the x and y parts when not empty.
    jovString label;
    bool shown = true;
    int xSigFigs = 4;
    int ySigFigs = 4;
    jovString font{"normal"};
};

} // namespace jovTools
