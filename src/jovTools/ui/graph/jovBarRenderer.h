#pragma once
// Bar graphs. Series j of the renderer's data set is bar set j and value k
// of that series is bar k of the set; bars of the same index from every set
// stand side by side in one slot, and the slots follow each other along the
// category axis. A bar carries a colour, an image, a label, a value text and
// an error bar, each from the bar or else its set's default. With an info
// box, a bar under the graph's click point shows its value.
//
// The statistic histogram (a whole series from each statistic) and the
// statistic bar graph (one statistic per bar) fill the values every step.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/graph/jovDataSetRenderer.h"
#include "jovTools/ui/graph/jovInfoBoxRenderer.h"

#include <vector>

namespace jovTools {

class jovStat;
class jovStatLoader;

// The settings of one bar ("Bar") and its geometry of the last layout. An
// unset flag leaves that setting to the bar set's default.
struct jovBarConfig
{
    jovBarConfig() = default;
    // An absent child leaves the setting unset (or at its default).
    explicit jovBarConfig(jovXMLElement *element);

    jovColor color{-1.0f, -1.0f, -1.0f, 1.0f};
    jovString imageName;
    bool imageOnBottom = false;
    jovString label;
    jovColor labelColor{-1.0f, -1.0f, -1.0f, 1.0f};
    bool showLabel = true;
    jovColor errorColor{-1.0f, -1.0f, -1.0f, 1.0f};
    int errorThickness = 0;
    float errorWidth = 0.0f;
    bool showValue = false;
    int valueSigFigs = 3;
    float shownValue = 0.0f;
    jovRect barRect{0.0f, 0.0f, 0.0f, 0.0f};
    jovRect errorRect{0.0f, 0.0f, 0.0f, 0.0f};
    bool colorUnset = true;
    bool imageUnset = true;
    bool imageOnBottomUnset = true;
    bool errorColorUnset = true;
    bool errorThicknessUnset = true;
    bool errorWidthUnset = true;
};

// The defaults of one bar set ("BarSet") and its bars in order.
struct jovBarSetConfig
{
    jovBarSetConfig() = default;
    explicit jovBarSetConfig(jovXMLElement *element);

    // The bar's setting, else this set's default.
    jovColor colorOf(const jovBarConfig &bar) const;
    jovString imageOf(const jovBarConfig &bar) const;
    bool imageOnBottomOf(const jovBarConfig &bar) const;
    jovColor errorColorOf(const jovBarConfig &bar) const;
    int errorThicknessOf(const jovBarConfig &bar) const;
    float errorWidthOf(const jovBarConfig &bar) const;

    jovColor defaultColor{-1.0f, -1.0f, -1.0f, 1.0f};
    jovString defaultImage;
    bool defaultImageOnBottom = false;
    jovColor defaultErrorColor{-1.0f, -1.0f, -1.0f, 1.0f};
    int defaultErrorThickness = 0;
    float defaultErrorWidth = 0.0f;
    // Kept; nothing draws labels upright.
    bool verticalLabel = false;
    std::vector<jovBarConfig> bars;
};

class jovBarRenderer : public jovDataSetRenderer, public jovInfoBoxRenderer
{
public:
    // Configured from the element (may be null), with its first collection
    // of one empty data set.
    jovBarRenderer(jovGraph *graph, jovXMLElement *element);
    ~jovBarRenderer() override;

    // The data set renderer's keys, the info box's, then "BarOrientation"
    // (a first letter h or H: horizontal), "BarSpacing" and every "BarSet".
    // Nothing for null.
    void configureWithXML(jovXMLElement *element) override;
    // Lays out every bar from the active data set (bar sets and bars are
    // filled up to the data) and finds the bar under the click point.
    void recalculatePlotValues() override;
    void draw() override;
    // The hover box of the bar under the click point.
    void secondDraw() override;
    // The bars and their error bars.
    void traceData(QPainter &painter) override;
    // The y range of data set 0's series; none for x.
    bool getDataRange(GraphAxis axis, float *minimum, float *maximum) override;
    void updateDataSets(int step) override;
    // One collection with one empty data set, when there is none.
    void initDataSets() override;
    // The output labels, then "label TAB value" for every bar of every set.
    std::vector<jovString> getClipboardData() override;
    bool doPlayback(int) override { return true; }

    // Bars of the first bar set; 0 without bar sets.
    int getStackCount() const;
    // Sets one configured bar's value (error 0) without recalculating;
    // false, changing nothing, for a bar or set that is not there.
    bool setBarValue(float value, int bar, int barSet);
    // Replaces the values of every set (one vector per set) and recalculates.
    void setBarValues(const std::vector<std::vector<float>> &values, const std::vector<std::vector<float>> &errors);

    // The hover box's text for the hovered bar; empty when it is hidden.
    jovString hoverText() const;

    bool isVertical() const { return mVertical; }
    int getBarSpacing() const { return mBarSpacing; }
    bool isBarHovered() const { return mBarHovered; }
    float getHoveredValue() const { return mHoveredValue; }
    jovString getHoveredLabel() const { return mHoveredLabel; }
    const std::vector<jovBarSetConfig> &getBarSets() const { return mBarSets; }
    std::vector<jovBarSetConfig> &barSets() { return mBarSets; }

private:
    int mBarSpacing = 0;
    bool mVertical = true;
    bool mBarHovered = false;
    float mHoveredValue = 0.0f;
    jovString mHoveredLabel;
    std::vector<jovBarSetConfig> mBarSets;
};

// Each value statistic (of return type "SRT_FLOAT_VECTOR") gives a whole
// series every step: a histogram. A subclass fills the statistics.
class jovStatHistogramRenderer : public jovBarRenderer
{
public:
    jovStatHistogramRenderer(jovGraph *graph, jovXMLElement *element);
    // Deletes the value statistics.
    ~jovStatHistogramRenderer() override;

    void onStep(int step) override;
    void updateDataSets(int step) override;

    // Owned from then on.
    void addStatistic(jovStat *stat);
    // Not owned; partner of the value statistic of the same position.
    void addErrorStatistic(jovStat *stat);

protected:
    std::vector<jovStat *> mStats;
    std::vector<jovStat *> mErrorStats;
};

// One statistic ("Stat", else "SimStat", of a "Bar") per bar, each of
// return type "SRT_FLOAT" or "SRT_INT", read every step.
class jovStatBarGraphRenderer : public jovBarRenderer
{
public:
    // Statistics are loaded only with a loader.
    jovStatBarGraphRenderer(jovGraph *graph, jovXMLElement *element, jovStatLoader *loader);
    ~jovStatBarGraphRenderer() override;

    void configureWithXML(jovXMLElement *element) override;
    void onStep(int step) override;
    void updateDataSets(int step) override;

    const std::vector<std::vector<jovStat *>> &getStatistics() const { return mStats; }

private:
    jovStatLoader *mLoader;
    std::vector<std::vector<jovStat *>> mStats;
    std::vector<std::vector<jovStat *>> mErrorStats;
};

} // namespace jovTools
