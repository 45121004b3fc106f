#pragma once
// Draws one float data set of a graph as points (x values in series 0, y
// values in series 1), optionally joined by segments with fills above and
// below the joined line, the last point in a colour of its own, a vertical
// playback line, a read-out of the point nearest the user's click (through
// the info box, or the renderer's info panel), a least-squares line published
// through the five "linear_fit_" data holders, and a MIDI tone whose pitch
// follows the plotted value.
//
// Its data arrive as data packets, as data-holder text, through direct calls
// or from a subclass; a step adds nothing by itself.

#include "jovTools/events/Listener.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/ui/graph/jovDataSetRenderer.h"
#include "jovTools/ui/graph/jovInfoBoxRenderer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace jovTools {

class jovFunctionRenderer;
class jovGraphicsTool;

// What a plotted entry is: a point inside the visible y range, a point above
// or below it, or the place where the joined line crosses the plot's top or
// bottom edge.
enum JovGraphPointVisibility { POINT_VISIBLE = 0, POINT_HIDDEN = 1, POINT_EDGE = 2 };

class jovScatterGraphRenderer : public jovDataSetRenderer, public jovInfoBoxRenderer, public Listener
{
public:
    // Configured from the element (may be null), with its first collection,
    // listening to "SimulationStarted", "SimulationStopped", "StartMidi" and
    // "StopMidi" of every model.
    jovScatterGraphRenderer(jovGraph *graph, jovXMLElement *element);
    // The fit renderer stays with the graph's view.
    ~jovScatterGraphRenderer() override;

    // The data set renderer's keys, the info box's, then "Scatter.*",
    // "LinearFit.*", "GreaterThanColor", "LessThanColor", "MidiChannel",
    // "MidiInstrument" (sending its program change), "MidiNote" and
    // "PlaybackColor".
    void configureWithXML(jovXMLElement *element) override;
    // Rebuilds the plotted entries from the active data set (nothing while
    // switched off), finds the point nearest the click, follows the tone and
    // refreshes a shown fit. While the mapping, the renderer's limits and the
    // data already plotted stay as they were, and no click point is set,
    // only the points appended since (and the last point before them, which
    // may have been replaced) are mapped.
    void recalculatePlotValues() override;
    void draw() override;
    // The click read-out.
    void secondDraw() override;
    // The joined lines, the dots, the fills and the fit line.
    void traceData(QPainter &painter) override;
    // Switching off ends the tone; the fit line follows whether it is shown.
    void setEnabled(bool enabled) override;
    // Series 0 (x) or 1 (y) of the active data set; false without a data set.
    bool getDataRange(GraphAxis axis, float *minimum, float *maximum) override;
    void updateDataSets(int step) override;
    // One collection of one data set with two empty series, made active.
    void initDataSets() override;
    // The output labels, then one "x TAB y" line per point.
    std::vector<jovString> getClipboardData() override;
    // Shows the point before the step (the first for steps 0 and 1) with the
    // playback line; stops the graph's playback past the end.
    bool doPlayback(int step) override;
    int getPointRadius() override { return mPointRadius; }
    void setPointRadius(int radius) override { mPointRadius = radius; }
    // "SimulationStarted" and "StartMidi" start the tone, "SimulationStopped"
    // and "StopMidi" end it, "SimulationLoaded" deletes every collection.
    void listen(ListenerEvent event, void *source) override;

    // Hides the fit line; the data holders stay.
    virtual void clearLinearFit();
    // The least-squares line of data set 0 (at least two points): the five
    // data holders, the label only when asked, and the fit line drawn. Equal
    // x or y values hide the line and leave the holders.
    virtual void makeLinearFit(bool showStatistics);

    // The tone (nothing without an instrument): note on at the configured
    // note, note off, and a pitch bend for the value's place in the visible
    // y range (the centre, 64, when the range has no height).
    // While the graph is muted a start is only remembered, and sounds when
    // the graph is unmuted before a stop.
    virtual void startMidi();
    virtual void stopMidi();
    virtual void adjustMidiTone(float y);
    // The graph was muted or unmuted: ends the tone, or sounds it when a
    // start is remembered.
    void followToneMute();
    virtual void setMidiChannel(int channel) { mMidiChannel = channel; }
    virtual void setMidiInstrument(int instrument) { mMidiInstrument = instrument; }

    // Draws the read-out of the point nearest the click.
    void renderClickPoint(jovGraphicsTool *tool);
    // Where the line through the two points crosses y = edgeY.
    static jovPosition getYBoundsIntercept(jovPosition p1, jovPosition p2, float edgeY);

    // ---- what the last recalculation and settings hold ----

    const std::vector<jovPosition> &getPlottedPoints() const { return mPlottedPoints; }
    const std::vector<JovGraphPointVisibility> &getPointVisibility() const { return mPointVisibility; }
    // The plotted entry of the point nearest the click, -1 for none.
    int getNearestIndex() const { return mNearestIndex; }
    // That point's index in its data series, -1 for none.
    int getNearestDataIndex() const { return mNearestDataIndex; }
    bool getConnectPoints() const { return mConnectPoints; }
    void setConnectPoints(bool connect) { mConnectPoints = connect; }
    jovString getPointImage() const { return mPointImage; }
    void setPointImage(const jovString &image) { mPointImage = image; }
    jovColor getLastPointColor() const { return mLastPointColor; }
    jovColor getFitColor() const { return mFitColor; }
    int getFitThickness() const { return mFitThickness; }
    jovFunctionRenderer *getFitRenderer() const { return mFitRenderer; }
    bool isFitShown() const { return mFitShown; }
    int getMidiInstrument() const { return mMidiInstrument; }
    int getMidiNote() const { return mMidiNote; }
    int getMidiChannel() const { return mMidiChannel; }
    bool isMidiPlaying() const { return mMidiPlaying; }
    jovColor getPlaybackColor() const { return mPlaybackColor; }
    jovPosition getPlaybackLineStart() const { return mPlaybackLineStart; }
    jovPosition getPlaybackLineEnd() const { return mPlaybackLineEnd; }

protected:
    // Whether the renderer takes part in the search for the point nearest
    // the click (a fit line does not).
    void setTakesClickPoint(bool takes) { mTakesClickPoint = takes; }

private:
    // Drawing one entry at a time, fills included.
    void drawEntryByEntry(jovGraphicsTool *tool);
    // Drawing runs of joined segments as polylines and the dots together.
    void drawJoined(jovGraphicsTool *tool);
    void drawDot(jovGraphicsTool *tool, const jovPosition &point);
    // Maps the data points from index `first` on, after the entries of the
    // points before it.
    void plotPointsFrom(int first, const std::vector<float> &xs, const std::vector<float> &ys);
    void sendMidi(int type, int data1, int data2);

    bool mConnectPoints = true;
    jovString mPointImage;
    int mPointRadius = 1;
    jovColor mLastPointColor{0.0f, 0.0f, 0.0f, 1.0f};
    jovColor mFitColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::optional<float> mFitMinX;
    std::optional<float> mFitMaxX;
    int mFitThickness = 1;
    jovFunctionRenderer *mFitRenderer = nullptr;
    bool mFitShown = true;
    std::vector<jovPosition> mPlottedPoints;
    std::vector<JovGraphPointVisibility> mPointVisibility;
    int mNearestIndex = -1;
    int mNearestDataIndex = -1;
    int mMidiInstrument = -1;
    int mMidiNote = 64;
    int mMidiChannel = 1;
    bool mMidiPlaying = false;
    // Started and not stopped since (the tone plays unless the graph is muted).
    bool mMidiStarted = false;
    std::optional<jovColor> mGreaterThanColor;
    std::optional<jovColor> mLessThanColor;
    jovColor mPlaybackColor{0.0f, 0.0f, 0.0f, 1.0f};
    jovPosition mPlaybackLineStart;
    jovPosition mPlaybackLineEnd;
    bool mTakesClickPoint = true;

    // What the plotted entries were computed from, to map only new points.
    struct PlotCache
    {
        bool valid = false;
        jovRect bounds;
        jovRect plot;
        jovPosition logBase;
        std::optional<float> xMin, xMax, yMin, yMax;
        std::uint64_t xStamp = 0;
        std::uint64_t yStamp = 0;
        int xCount = 0;
        int yCount = 0;
    };
    PlotCache mPlotCache;
    // Per data point mapped, the index of its first plotted entry.
    std::vector<int> mFirstEntryOfPoint;
};

} // namespace jovTools
