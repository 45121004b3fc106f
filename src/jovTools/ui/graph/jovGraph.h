#pragma once
// The toolkit's two-dimensional graph: a drawn view whose client area holds a
// plot rectangle inside four borders. The visible data range (the plot
// bounds) is held by two scrollers, one per axis; each axis maps data to
// pixels linearly or logarithmically. An ordered list of graph renderers,
// made from the graph's "...Renderer" elements by their "Type", draws into
// the plot rectangle through the graph's mapping. The graph hands each model
// step to its renderers, plays recorded data back on a timer, joins its
// data-set renderers' data into clipboard text and into its data-holder
// text, keeps the click point with the renderer that owns the nearest data
// point, and can itself be the info panel another graph's renderer shows
// beside a clicked point. Whose its data is, is kept with it (dataMark): a
// page's once a page's data lands in a data-set renderer, or when the graph
// came from outside; its clipboard text carries that mark.
//
// The lab's graph classes derive from it and supply the renderers the graph
// does not know (createRenderer), info panels (createInfoPanel) and the
// statistics loader (getStatLoader). Main thread only.

#include "jovTools/events/jovTimer.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovDataMark.h"
#include "jovTools/ui/jovScroller.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"

#include <memory>
#include <vector>

namespace jovTools {

class jovDataPacket;
class jovGraphRenderer;
class jovStatLoader;
class jovXMLElement;

enum GraphAxis { GRAPH_X_AXIS = 1, GRAPH_Y_AXIS = 2 };

// Pixels between a view's client rectangle and its plot rectangle.
struct jovBorders
{
    jovBorders() = default;
    jovBorders(float left, float right, float top, float bottom) : left(left), right(right), top(top), bottom(bottom)
    {
    }
    // With a "MinX" child the element is a rectangle: min x the left border,
    // max x ("MaxX", else "MinX" + "Width") the right, min y the top, max y
    // the bottom. Otherwise the children "Left", "Right", "Top", "Bottom"; a
    // missing one keeps the default 10.
    explicit jovBorders(jovXMLElement *element);

    float left = 10.0f;
    float right = 10.0f;
    float top = 10.0f;
    float bottom = 10.0f;
};

// The mapping from data points to client points at one moment: the plot
// bounds, the plot rectangle and the log bases, taken once for renderers
// that map many points.
struct jovGraphMapping
{
    // As jovGraph::getClientPointForGraphPoint.
    bool toClient(float x, float y, jovPosition &client, int *xFlag, int *yFlag) const;

    jovRect bounds;
    jovRect plot;
    jovPosition logBase{-1.0f, -1.0f};
};

// Something shown beside a clicked point with the data of that point.
class jovInfoPanel
{
public:
    virtual ~jovInfoPanel() = default;
    // Takes the packet's data; false when it cannot show it.
    virtual bool configureInfoPanel(jovDataPacket &packet) = 0;
    virtual void setInfoPanelVisible(bool visible) = 0;
    virtual void setInfoPanelPosition(jovPosition &point) = 0;

    // Places the panel at the point, configures it and shows it when the
    // packet was taken.
    void showInfoPanel(jovPosition point, jovDataPacket &packet);
};

class jovGraph : public jovView, public jovDataHolder, public jovScrollerDelegate, public jovInfoPanel
{
    Q_OBJECT

public:
    // A visible view in the parent, painting with the tool, configured from
    // the element (may be null: subclasses configure later). Offers the
    // context options "Copy View", "Print", "Export Data to Clipboard" and
    // "Enlarged View".
    jovGraph(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element);
    // Deletes the rescale renderer, the scrollers and the XML copy, then
    // clears the click point; the renderers go with the view's group.
    ~jovGraph() override;

    // ---- configuration and the renderers ----

    // The view's keys, then "PlotBorders", the scrollers ("ShowXScroller",
    // "ShowYScroller"), "PlotBounds", "DisplayScale", "LogScaleBase", every
    // child whose name ends in "Renderer" (by its "Type") and
    // "PlaybackStepsPerSecond". The data holder takes the ViewId in the
    // empty group. Nothing for null.
    void configureWithXML(jovXMLElement *element) override;
    // A renderer for a type the graph does not make itself ("type" is
    // lower-cased); null makes nothing. The graph makes none.
    virtual jovGraphRenderer *createRenderer(jovString type, jovXMLElement *element);
    // The info panel an "InfoPanel" element describes; null for none. The
    // graph makes none.
    virtual jovInfoPanel *createInfoPanel(jovXMLElement *element);
    // What statistic renderers load their statistics from; none here.
    virtual jovStatLoader *getStatLoader();

    // Puts the renderer into the view's group (which owns it) and the
    // graph's list, then lets it compute its plot values. Null is ignored.
    void addGraphRenderer(jovGraphRenderer *renderer);
    const std::vector<jovGraphRenderer *> &getGraphRenderers() const { return mRenderers; }
    // The first renderer of the list with exactly this renderer id.
    jovGraphRenderer *getRendererById(const jovString &id) const;
    void recalculateAllGraphRenderers();
    // The renderer that rescales the bounds after steps and data changes;
    // kept apart from the list and owned (a later one replaces it).
    void setRescaleRenderer(jovGraphRenderer *renderer);
    jovGraphRenderer *getRescaleRenderer() const { return mRescaleRenderer; }

    // ---- geometry ----

    // The client rectangle shrunk by the borders.
    jovRect getPlotRect();
    jovBorders getPlotBorders() const { return mBorders; }
    virtual void setPlotBorders(jovBorders borders);
    // The borders that leave the rectangle as the plot rectangle.
    virtual void setPlotRect(jovRect rect);
    // The scrollers' visible ranges (x, then y); all 0 before configuration.
    jovRect getPlotBounds() const;
    // The scrollers' scroll ranges.
    jovRect getPlotBoundsLimits() const;
    // Shows the bounds: the x scroller shown only when its scroll range is
    // wider, the y scroller hidden; every renderer recalculates.
    virtual void setPlotBounds(jovRect bounds);
    // Back to the configured "PlotBounds", scroll ranges included, both
    // scrollers hidden.
    void resetBounds();
    jovRect getConfiguredPlotBounds() const { return mConfiguredBounds; }
    // Places the scrollers in the bottom and left borders (after configuration).
    void configureScrollerRects();
    float getDisplayScale(GraphAxis axis) const;
    jovPosition getLogScaleBase() const { return mLogBase; }
    jovScroller *getScrollBar(GraphAxis axis) const;

    // Data point to client point and back. The flags tell on which side of
    // the output range each coordinate lies (-1, 0, +1; null pointers
    // allowed); true when both are 0. The first mapping's flags count in
    // screen directions, the second's in data directions. A point up to
    // 0.001 of the range outside still counts as inside.
    bool getClientPointForGraphPoint(jovPosition &graphPoint, jovPosition &clientPoint, int *xFlag, int *yFlag);
    bool getGraphPointForClientPoint(jovPosition &clientPoint, jovPosition &graphPoint, int *xFlag, int *yFlag);
    // The mapping of data points as it stands now.
    jovGraphMapping getMapping();

    // ---- data range ----

    // The union of the enabled renderers' ranges on the axis (those not
    // excluded from rescaling); false, keeping the old range, when no
    // renderer has one.
    bool calcDataRange(GraphAxis axis);
    bool getDataRange(GraphAxis axis, float *minimum, float *maximum) const;
    // Data ranges recomputed, the rescale renderer run, a repaint scheduled.
    void onDataSetRendererDataChanged();

    // ---- steps and playback ----

    // Every renderer steps, then the rescale renderer rescales; a repaint.
    void onStep(int step);
    // Sets the step shown next; starts the timer (1000 / steps per second
    // ms) or stops it.
    void playback(int step, bool play);
    bool isPlaying() const { return mPlaying; }
    int getPlaybackStep() const { return mPlaybackStep; }
    float getPlaybackStepsPerSecond() const { return mStepsPerSecond; }
    void setPlaybackStepsPerSecond(float stepsPerSecond) { mStepsPerSecond = stepsPerSecond; }
    bool isPlaybackTimerRunning() const { return mPlaybackTimer.isRunning(); }
    // "PlaybackStepTimerExpired" plays one step; the rest goes to the view.
    void listen(ListenerEvent event, void *source) override;
    // A muted graph's renderers sound no tone: muting ends the tones that
    // play; unmuting starts those asked for meanwhile (the model still runs).
    void setToneMuted(bool muted);
    bool isToneMuted() const { return mToneMuted; }

    // ---- drawing ----

    // The view's drawing, then the second drawing of each renderer that asks,
    // then the plot note.
    void draw() override;
    // A short note drawn small and grey inside the plot where it meets no
    // data the renderers draw (traceData), a few pixels clear of them: the
    // plot's top left corner when that is clear, else another corner, else
    // the first clear place from the top; broken into lines at its blanks,
    // as few as a clear place allows. Where the data leave no clear place,
    // above the plot on a pale ground. Empty: none. A repaint is scheduled.
    void setPlotNote(const jovString &note);
    jovString getPlotNote() const { return mPlotNote; }
    // The note's lines and where they are drawn as the data lie now: the
    // painting draws them there (no lines and an empty rectangle without a
    // note or a drawing tool; clearOfData false when above the plot).
    struct PlotNotePlace
    {
        std::vector<jovString> lines;
        jovRect rect;
        bool clearOfData = true;
    };
    PlotNotePlace placePlotNote();

    // ---- the click point and the mouse ----

    void setClickPoint(jovPosition point);
    // Forgets the point and tells the subscribers "clickpointcleared".
    void clearClickPoint();
    // Null when there is none.
    const jovPosition *getClickPoint() const { return mClickPoint.get(); }
    jovGraphRenderer *getClickOwner() const { return mClickOwner; }
    void setClickOwner(jovGraphRenderer *owner) { mClickOwner = owner; }
    float getNearestClickDistance() const { return mNearestClickDistance; }
    void setNearestClickDistance(float distance) { mNearestClickDistance = distance; }
    bool shouldHandleMouse(jovPosition &p) override;
    // Sets the click point inside the plot (clears it outside), searches the
    // nearest point again and repaints at once.
    void onMouseDrag(jovPosition p, bool shift, bool control, jovView *view) override;
    void onMouseUp(jovPosition p, bool shift, bool control, jovView *view) override;
    // Scatter renderers drop their fit lines; the five "linear_fit_" data
    // holders become empty.
    void clearLinearFit();

    // ---- resizing, context menu, text exports ----

    void onResize() override;
    // "Export Data to Clipboard" copies the clipboard text with the data's
    // mark and plays "Copy"; other options go to the view.
    void onContextMenu(jovString option, jovViewable *source) override;
    // Whose the data is; the data-set renderers tell it what lands in them.
    jovDataMark &dataMark() { return mMark; }
    // The data-set renderers' lines side by side: cells ended by TAB (" ",
    // TAB, " ", TAB for a renderer without that line), rows by CR.
    jovString getClipboardText();
    // Every series of every data set of the renderers' active collections,
    // one per line ("\n"), values with 6 significant figures joined by ",".
    jovString getData() override;
    // Nothing here.
    void setData(jovString data) override;
    // The texts of the x and y axis labels, for exports.
    jovString getXOutputLabel() const { return mXOutputLabel; }
    jovString getYOutputLabel() const { return mYOutputLabel; }

    // ---- the scroller delegate ----

    void onScrollerMoved(jovScroller *scroller) override;
    void onScrollerPressed(jovScroller *scroller) override;
    void onScrollerReleased(jovScroller *scroller) override;

    // ---- the info panel ----

    // "dataIndex" selects that collection in every data-set renderer; false
    // without one.
    bool configureInfoPanel(jovDataPacket &packet) override;
    void setInfoPanelVisible(bool visible) override;
    // Beside the point: right, left, top or bottom, within the parent.
    void setInfoPanelPosition(jovPosition &point) override;

private:
    // The renderer of a known type; null for the types left to subclasses.
    jovGraphRenderer *makeRendererForType(const jovString &type, jovXMLElement *element);
    void drawPlotNote();
    std::unique_ptr<jovXMLElement> mXmlCopy;
    jovBorders mBorders;
    jovPosition mDisplayScale{-1.0f, -1.0f};
    jovRect mDataRange;
    bool mXRangeValid = false;
    bool mYRangeValid = false;
    jovPosition mLogBase{-1.0f, -1.0f};
    jovScroller *mXScroller = nullptr;
    jovScroller *mYScroller = nullptr;
    jovRect mXScrollerRect;
    jovRect mYScrollerRect;
    jovString mXOutputLabel;
    jovString mYOutputLabel;
    int mPlaybackStep = 1;
    jovTimer mPlaybackTimer;
    float mStepsPerSecond = 10.0f;
    bool mPlaying = false;
    bool mToneMuted = false;
    std::vector<jovGraphRenderer *> mRenderers;
    jovGraphRenderer *mRescaleRenderer = nullptr;
    jovGraphRenderer *mClickOwner = nullptr;
    float mNearestClickDistance = 10000000.0f;
    jovRect mConfiguredBounds;
    std::unique_ptr<jovPosition> mClickPoint;
    jovDataMark mMark{this};
    jovString mPlotNote;
};

} // namespace jovTools
