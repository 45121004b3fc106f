#pragma once
// The base of every renderer that draws into a graph. It keeps the graph,
// the drawing colour, line thickness and font, optional explicit data limits,
// the flags the graph reads (excluded from rescaling, second drawing,
// ignoring graph resets), an optional info panel, and a keyed setter for
// changes at run time.
//
// A renderer computes its client-space geometry in recalculatePlotValues
// through the graph's plot rectangle and mapping; draw paints only that
// stored geometry. The graph recalculates every renderer whenever its plot
// rectangle, borders or bounds change.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/graph/jovGraph.h"
#include "jovTools/ui/jovViewRenderer.h"

#include <optional>

class QPainter;

namespace jovTools {

class jovInfoPanel;
class jovXMLElement;

class jovGraphRenderer : public jovViewRenderer
{
public:
    // Owned by the graph's view once added; configured from the element
    // (may be null).
    jovGraphRenderer(jovGraph *graph, jovXMLElement *element);
    ~jovGraphRenderer() override;

    void draw() override = 0;
    // "RendererId" (else "Id"), "Enabled", then "Color", "Thickness",
    // "Font" and the limits "XMin", "XMax", "YMin", "YMax" (each restored to
    // its default when absent), "ExcludeFromRescale" and "IgnoreGraphReset"
    // (kept when absent). Nothing for null.
    virtual void configureWithXML(jovXMLElement *element);
    // Drawn after every renderer of the graph, while the flag asks for it.
    virtual void secondDraw();
    // Traces the data the renderer draws (points, lines, fills, bars,
    // arrows) in client pixels, with the painter's pen and brush at its own
    // line widths, for what is to keep clear of the data. Nothing here.
    virtual void traceData(QPainter &painter);
    virtual void recalculatePlotValues() = 0;
    virtual void onStep(int step) = 0;
    virtual void onReset() = 0;
    // The renderer's data extent on the axis; false (nothing written) without data.
    virtual bool getDataRange(GraphAxis axis, float *minimum, float *maximum);
    // "font", "thickness" and "color" ("r-g-b", opaque); false for any other
    // key (compared exactly) and for a colour not of three parts.
    virtual bool setRendererValue(jovString key, jovString value);

    jovGraph *getGraph() const { return mGraph; }

    jovColor getColor() const { return mColor; }
    void setColor(jovColor color) { mColor = color; }
    int getThickness() const { return mThickness; }
    void setThickness(int thickness) { mThickness = thickness; }
    jovString getFont() const { return mFont; }
    void setFont(jovString font) { mFont = font; }

    // Explicit data limits; an empty value removes one. Nothing is
    // recalculated.
    std::optional<float> getXMin() const { return mXMin; }
    std::optional<float> getXMax() const { return mXMax; }
    std::optional<float> getYMin() const { return mYMin; }
    std::optional<float> getYMax() const { return mYMax; }
    void setXMin(std::optional<float> value) { mXMin = value; }
    void setXMax(std::optional<float> value) { mXMax = value; }
    void setYMin(std::optional<float> value) { mYMin = value; }
    void setYMax(std::optional<float> value) { mYMax = value; }

    bool getExcludeFromRescale() const { return mExcludeFromRescale; }
    void setExcludeFromRescale(bool exclude) { mExcludeFromRescale = exclude; }
    bool getSecondDraw() const { return mSecondDraw; }
    void setSecondDraw(bool secondDraw) { mSecondDraw = secondDraw; }
    bool getIgnoreGraphReset() const { return mIgnoreGraphReset; }
    void setIgnoreGraphReset(bool ignore) { mIgnoreGraphReset = ignore; }

    // Not owned; the scatter renderer shows it at the click point.
    jovInfoPanel *getInfoPanel() const { return mInfoPanel; }
    void setInfoPanel(jovInfoPanel *panel) { mInfoPanel = panel; }

private:
    jovGraph *mGraph;
    jovColor mColor{0.0f, 0.0f, 0.0f, 1.0f};
    int mThickness = 1;
    jovString mFont{"normal"};
    std::optional<float> mXMin;
    std::optional<float> mXMax;
    std::optional<float> mYMin;
    std::optional<float> mYMax;
    bool mExcludeFromRescale = false;
    bool mSecondDraw = false;
    bool mIgnoreGraphReset = false;
    jovInfoPanel *mInfoPanel = nullptr;
};

} // namespace jovTools
