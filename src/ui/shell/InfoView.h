#pragma once
// A pop-up info view: a small HTML bubble (a web-engine page view) laid over
// a parent view beside a point, made from a template by InfoViewParent.
// As its description says, a press on its parent, a click on itself or on
// the cover over the main panel closes it, and it may be dragged inside its
// parent. Closing hides it; a hidden info view deletes itself on the event
// loop.
//
// Its keys, before the page view's ("ScreenRect", "HtmlSrc", ...):
//   "DeleteOnClickParent"  boolean (true): a press in the parent (a drawn
//                          view) hides it
//   "DeleteOnClickSelf"    boolean (false): a click on it without moving
//                          hides it; the cover over the main panel is shown
//                          at once and a click on it hides the view too
//   "DragOnClickSelf"      boolean (false): it can be dragged in its parent
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/jovViewCover.h"
#include "ui/html/HtmlViewWebEngine.h"

namespace vornik {

class InfoView : public HtmlViewWebEngine, public jovTools::jovViewCoverResponder
{
    Q_OBJECT

public:
    // The page view on the parent with the tool (the cover responder covers
    // the main panel), configured from the element when there is one.
    InfoView(jovTools::jovViewable *parent, DrawTool *tool, jovTools::jovXMLElement *element);
    ~InfoView() override;

    // The three flags, then the page view's keys.
    void configureWithXML(jovTools::jovXMLElement *element) override;

    // Places the view beside the point (parent client coordinates): centred
    // above it at the gap, else below, kept inside the parent; false when it
    // had to be forced against an edge.
    bool placeWithinParent(const jovTools::jovPosition &point, int gap);
    // The same rule on a size: the rectangle of a view w x h beside the point,
    // inside the client rectangle when there is one.
    static bool placeRect(int width, int height, const jovTools::jovPosition &point, int gap,
                          const jovTools::jovRect *client, jovTools::jovRect *result);

    // Hides every info view among the view's children (each then deletes
    // itself).
    static void clearInfoViews(jovTools::jovViewable *view);

    // Hides the cover when it is shown and deletes the view on the event loop.
    void onHide() override;
    void onViewCoverClicked() override;
    void onMouseDown(jovTools::jovPosition point, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseDrag(jovTools::jovPosition point, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseUp(jovTools::jovPosition point, bool shift, bool control, jovTools::jovView *view) override;

    bool getDeleteOnClickParent() const { return mDeleteOnClickParent; }
    bool getDeleteOnClickSelf() const { return mDeleteOnClickSelf; }
    bool getDragOnClickSelf() const { return mDragOnClickSelf; }
    bool isDragging() const { return mDragging; }

public Q_SLOTS:
    // A press in the parent: hides the view when it deletes on parent clicks.
    void onParentClicked();

protected:
    void hideEvent(QHideEvent *event) override;
    // Presses in the engine's widget reach onMouseDown too.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mDeleteOnClickParent = true;
    bool mDeleteOnClickSelf = false;
    bool mDragOnClickSelf = false;
    jovTools::jovPosition mPressPoint;
    jovTools::jovRect mDragStartRect;
    bool mDragging = false;
    bool mHidden = false;
};

} // namespace vornik
