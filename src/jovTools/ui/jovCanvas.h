#pragma once
// A view on which the student draws with a pen. In the mouse mode "pencil" a
// press starts a stroke and dragging extends it (with Shift held at the
// press, one straight segment that follows the pointer); in "select" a stroke
// is picked and dragged; in "trash" a click deletes a stroke. Every other
// press, and any press on a smart image, goes to the view's own handling.
// The pen colour follows the event "PenColorChanged" (arguments "Red",
// "Green", "Blue"). Strokes are not saved and cannot be undone; the pen is.
//
// Made as the base of derived views (the node view and those built on it),
// which configure it with their own description. Saved under "Canvas".
// Main thread only.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/ui/jovView.h"

#include <vector>

namespace jovTools {

class jovLine;

class jovCanvas : public jovView
{
    Q_OBJECT

public:
    jovCanvas(jovViewable *parent, jovGraphicsTool *tool);
    // Deletes the strokes.
    ~jovCanvas() override;

    // With an element: the view's settings, then "PenSize" (2 when absent)
    // and "PenColor" (opaque black when absent). Null changes nothing.
    void configureWithXML(jovXMLElement *element) override;
    // The view's data, then "PenSize" and "PenColor" ("R", "G", "B").
    void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) override;
    jovString getViewableSaveType() override;
    // The view, then every stroke, oldest first.
    void draw() override;
    void listen(ListenerEvent event, void *source) override;

    void onMouseDown(jovPosition p, bool shift, bool control, jovView *view) override;
    void onMouseUp(jovPosition p, bool shift, bool control, jovView *view) override;
    void onMouseDrag(jovPosition p, bool shift, bool control, jovView *view) override;

    // Deletes every stroke.
    void clearLines();
    // Deletes the stroke when it is one of the canvas's.
    void deleteLine(jovLine *line);
    // The oldest stroke within 4 pixels of the point; null when none.
    jovLine *clickedLine(jovPosition p);

    const std::vector<jovLine *> &getLines() const { return mLines; }
    const jovColor &getPenColor() const { return mPenColor; }
    void setPenColor(const jovColor &color) { mPenColor = color; }
    int getPenSize() const { return mPenSize; }
    void setPenSize(int size) { mPenSize = size; }

private:
    std::vector<jovLine *> mLines;
    jovPosition mLastPoint;
    bool mStraightStroke = false;
    bool mPassToView = false;
    jovLine *mCurrentLine = nullptr;
    jovColor mPenColor{0.0f, 0.0f, 0.0f, 1.0f};
    int mPenSize = 2;
};

} // namespace jovTools
