#pragma once
// The renderers that draw the frame of a plot rather than data: the two axis
// lines, a horizontal or vertical reference line, the label of one axis, the
// title, and the tick marks of one axis with their values and grid lines.
// Lines take the renderer's colour and thickness; texts are drawn in the
// renderer's font and the drawing tool's text colour. None of them holds
// data: steps and resets change nothing.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/graph/jovGraphRenderer.h"

#include <optional>
#include <vector>

namespace jovTools {

// The x axis along the bottom of the plot (or at "Axes.YLocation") and the
// y axis along its left side (or at "Axes.XLocation"). A location outside
// the bounds puts the axis outside the plot.
class jovAxisRenderer : public jovGraphRenderer
{
public:
    jovAxisRenderer(jovGraph *graph, jovXMLElement *element);

    void configureWithXML(jovXMLElement *element) override;
    void recalculatePlotValues() override;
    void draw() override;
    void onStep(int) override {}
    void onReset() override {}

    jovPosition getXAxisStart() const { return mXAxisStart; }
    jovPosition getXAxisEnd() const { return mXAxisEnd; }
    jovPosition getYAxisStart() const { return mYAxisStart; }
    jovPosition getYAxisEnd() const { return mYAxisEnd; }

private:
    jovPosition mXAxisStart;
    jovPosition mYAxisStart;
    jovPosition mXAxisEnd;
    jovPosition mYAxisEnd;
    std::optional<float> mXLocation;
    std::optional<float> mYLocation;
};

// A horizontal line at y = value or a vertical one at x = value, across the
// visible range narrowed by the renderer's explicit limits. Without
// "Orientation" or "Value" it draws nothing.
class jovLineRenderer : public jovGraphRenderer
{
public:
    jovLineRenderer(jovGraph *graph, jovXMLElement *element);

    void configureWithXML(jovXMLElement *element) override;
    void recalculatePlotValues() override;
    void draw() override;
    void onStep(int) override {}
    void onReset() override {}
    // "Value" and "Orientation" (empty: vertical), then the base keys.
    bool setRendererValue(jovString key, jovString value) override;

    // Each recalculates and schedules a repaint.
    void setValue(float value);
    void setOrientation(bool horizontal);
    float getValue() const { return mValue; }
    bool isHorizontal() const { return mHorizontal; }
    jovPosition getStart() const { return mStart; }
    jovPosition getEnd() const { return mEnd; }

private:
    float mValue = 0.0f;
    bool mHorizontal = true;
    bool mHasValue = false;
    bool mHasOrientation = false;
    jovPosition mStart;
    jovPosition mEnd;
};

// The title text of one axis, centred beside it in the bottom border (x
// axis) or the left border (y axis, turned to read upwards). It is drawn
// clear of the values of its axis's tick marks: where it would meet them
// ("1000" beside a y title), it moves away from the plot, as far as the view
// lets it.
class jovAxisLabelRenderer : public jovGraphRenderer
{
public:
    jovAxisLabelRenderer(jovGraph *graph, jovXMLElement *element);

    void configureWithXML(jovXMLElement *element) override;
    void recalculatePlotValues() override;
    void draw() override;
    void onStep(int) override {}
    void onReset() override {}

    jovString getText() const { return mText; }
    bool isXAxis() const { return mXAxis; }
    jovPosition getTextPosition() const { return mTextPosition; }
    // Where the text is drawn: the text position, moved away from the plot
    // until the text's box keeps a gap to every tick value of its axis that
    // it would meet, but never beyond the view's edge.
    jovPosition getDrawnTextPosition() const;

private:
    jovString mText;
    float mRelativePosition = 0.5f;
    std::optional<float> mLocation;
    bool mXAxis = true;
    jovPosition mTextPosition{0.0f, 0.0f};
};

// The title centred in the top border.
class jovTitleRenderer : public jovGraphRenderer
{
public:
    jovTitleRenderer(jovGraph *graph, jovXMLElement *element);

    void configureWithXML(jovXMLElement *element) override;
    void recalculatePlotValues() override;
    void draw() override;
    void onStep(int) override {}
    void onReset() override {}

    jovString getText() const { return mText; }
    jovPosition getTextPosition() const { return mTextPosition; }

private:
    jovString mText;
    jovPosition mTextPosition{0.0f, 0.0f};
};

// One tick ready to draw: its line, its value text (empty for none) and
// where and how the text is aligned (the drawing tool's codes).
struct TickMarkData
{
    TickMarkData(jovPosition start, jovPosition end, jovString text, jovPosition textPosition, int hAlign,
                 int vAlign)
        : start(start), end(end), text(text), textPosition(textPosition), hAlign(hAlign), vAlign(vAlign)
    {
    }

    jovPosition start;
    jovPosition end;
    jovString text;
    jovPosition textPosition;
    int hAlign;
    int vAlign;
};

// Major ticks evenly spaced in pixels (the ends included), minor ticks
// between them, values with a number of significant figures.
class jovTickMarkRenderer : public jovGraphRenderer
{
public:
    jovTickMarkRenderer(jovGraph *graph, jovXMLElement *element);

    void configureWithXML(jovXMLElement *element) override;
    void recalculatePlotValues() override;
    void draw() override;
    void onStep(int) override {}
    void onReset() override {}

    const std::vector<TickMarkData> &getTickMarks() const { return mTickMarks; }
    // Whether the configured significant figures would write every value
    // these ticks show as the value where its tick stands (to a thousandth
    // of a major step) if the axis, a linear one, ran from lo to hi: 0..170
    // split into five steps puts ticks at 102 and 136, which two figures
    // write "100" and "140".
    bool figuresShowValues(float lo, float hi) const;
    bool isXAxis() const { return mXAxis; }
    int getMajorNumber() const { return mMajorNumber; }
    int getMinorNumber() const { return mMinorNumber; }

private:
    // The value as shown, scaled by the axis's display scale.
    float shownValue(float value) const;
    // The shown value in the configured significant figures.
    jovString valueText(float value) const;

    bool mXAxis = true;
    bool mMinorGridLines = false;
    bool mMajorGridLines = false;
    int mMajorNumber = 2;
    int mMinorNumber = 0;
    int mMajorLength = 10;
    int mMinorLength = 5;
    bool mShowMajorValues = true;
    bool mShowMinorValues = false;
    int mSigFigs = 2;
    std::optional<float> mLocation;
    std::vector<TickMarkData> mTickMarks;
};

} // namespace jovTools
