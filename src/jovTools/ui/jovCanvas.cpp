/*
 * Keeps a list of pen strokes that the canvas owns and turns a press, its drags and its release
 * into drawing, moving or deleting one of them, by the current mouse mode. The press makes the
 * decisions: it sets the current stroke, the last point, the straight flag and whether the gesture
 * belongs to the base view. Drag and release rely on that state, so they need a press before them.
 * Drawing paints the view first and the strokes over it.
 */
#include "jovTools/ui/jovCanvas.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/spatial/jovLine.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QPointer>

#include <algorithm>

namespace jovTools {

using namespace elementreading;

namespace {

// How near a press must come to a stroke to pick it, in pixels.
constexpr float kStrokePickTolerance = 4.0f;

} // namespace

jovCanvas::jovCanvas(jovViewable *parent, jovGraphicsTool *tool) : jovView(parent, tool, true)
{
    addContextMenuOption("Copy View", this);
    addContextMenuOption("Print", this);
    registerAsListener("PenColorChanged", "ALL_MODELS");
}

jovCanvas::~jovCanvas()
{
    clearLines();
}

// ---------------------------------------------------------------------------
// description and saving

void jovCanvas::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovView::configureWithXML(element);
    jovXMLElement *size = firstChild(element, "PenSize");
    // The number is cut, not rounded: a text of 2.9 gives a pen size of 2.
    mPenSize = size ? int(size->getValue(false).ToDouble()) : 2;
    // Reset first, so that a description without a colour does not keep the pen of an earlier
    // configuration.
    mPenColor = jovColor(0.0f, 0.0f, 0.0f, 1.0f);
    jovColor::read(firstChild(element, "PenColor"), &mPenColor);
}

void jovCanvas::saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images)
{
    jovView::saveViewableSubclassData(element, images);
    if (!element)
        return;
    addChild(element, "PenSize", jovString::stringFromInt(mPenSize));
    jovXMLElement *colour = addChild(element, "PenColor");
    addChild(colour, "R", jovString::stringFromFloat(mPenColor.red));
    addChild(colour, "G", jovString::stringFromFloat(mPenColor.green));
    addChild(colour, "B", jovString::stringFromFloat(mPenColor.blue));
}

jovString jovCanvas::getViewableSaveType()
{
    return "Canvas";
}

// ---------------------------------------------------------------------------
// strokes

void jovCanvas::clearLines()
{
    // The members are emptied before the first delete, so neither the list nor the current stroke
    // points at freed memory meanwhile.
    std::vector<jovLine *> lines;
    lines.swap(mLines);
    mCurrentLine = nullptr;
    for (jovLine *line : lines)
        delete line;
}

void jovCanvas::deleteLine(jovLine *line)
{
    // Only the pointer is compared, so null or a stroke of another canvas is turned away without
    // being dereferenced.
    auto it = std::find(mLines.begin(), mLines.end(), line);
    if (it == mLines.end())
        return;
    mLines.erase(it);
    if (mCurrentLine == line)
        mCurrentLine = nullptr;
    delete line;
}

jovLine *jovCanvas::clickedLine(jovPosition p)
{
    for (jovLine *line : mLines) {
        if (line->isPtOnLine(p, kStrokePickTolerance))
            return line;
    }
    return nullptr;
}

void jovCanvas::draw()
{
    jovView::draw();
    jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    for (const jovLine *line : mLines)
        line->draw(tool);
}

void jovCanvas::listen(ListenerEvent event, void *source)
{
    jovView::listen(event, source);
    if (!event.isEvent("pencolorchanged"))
        return;
    mPenColor = jovColor(float(event.getArgumentValueForKey("Red").ToDouble()),
                         float(event.getArgumentValueForKey("Green").ToDouble()),
                         float(event.getArgumentValueForKey("Blue").ToDouble()), 1.0f);
}

// ---------------------------------------------------------------------------
// the mouse

void jovCanvas::onMouseDown(jovPosition p, bool shift, bool control, jovView *view)
{
    // A smart image wins over the mouse mode, even over the pencil. The flag sends the drags and
    // the release of this gesture to the view as well.
    if (getTopSmartImageAtPoint(p)) {
        mPassToView = true;
        jovView::onMouseDown(p, shift, control, view);
        return;
    }
    mPassToView = false;
    mLastPoint = p;
    mStraightStroke = shift;
    const jovString mode = jovMouse::getMode();
    mCurrentLine = clickedLine(p);

    // The view's press handling below may destroy the canvas; the pointer then turns null and the
    // final update is skipped.
    QPointer<jovCanvas> alive(this);
    if (mode == "select" && mCurrentLine) {
        // Picked: the drags move it.
    } else if (mode == "pencil") {
        // A straight stroke gets its press point twice: a press at (10, 10) stores (10, 10) and
        // (10, 10). Drags replace the second, while the first stays as the fixed end.
        auto *line = new jovLine(mPenColor, mPenSize);
        line->add(p, false);
        if (mStraightStroke)
            line->add(p, false);
        mLines.push_back(line);
        mCurrentLine = line;
    } else if (mode == "trash" && mCurrentLine) {
        deleteLine(mCurrentLine);
        mCurrentLine = nullptr;
    } else {
        // Also reached by "select" and "trash" when no stroke was hit. The flag is set before the
        // call because the canvas may be gone after it.
        mPassToView = true;
        jovView::onMouseDown(p, shift, control, view);
    }
    if (alive)
        updateViewable();
}

void jovCanvas::onMouseDrag(jovPosition p, bool shift, bool control, jovView *view)
{
    if (mPassToView) {
        jovView::onMouseDrag(p, shift, control, view);
        return;
    }
    if (p == mLastPoint)
        return;
    const jovString mode = jovMouse::getMode();
    if (mode == "pencil") {
        if (mCurrentLine) {
            // The flag from the press decides, so letting go of Shift during the drag does not
            // turn the segment into a freehand stroke.
            if (mStraightStroke)
                mCurrentLine->replaceLastPoint(p, shift);
            else
                mCurrentLine->addNoBounce(p, false);
        }
    } else if (mode == "select" && mCurrentLine) {
        // The pointer is held inside the client area, and the held point is what becomes the last
        // point. With a width of 200 and a last x of 190, a pointer at 230 moves the stroke by 10;
        // going on to 240 moves it by 0.
        const jovRect client = getClientRect();
        p.x = std::min(std::max(p.x, 0.0f), client.width());
        p.y = std::min(std::max(p.y, 0.0f), client.height());
        mCurrentLine->movePos(p.x - mLastPoint.x, p.y - mLastPoint.y);
    }
    mLastPoint = p;
    updateViewable();
}

void jovCanvas::onMouseUp(jovPosition p, bool shift, bool control, jovView *view)
{
    // Ends only the hold on the stroke; the stroke itself stays in the list.
    mCurrentLine = nullptr;
    if (mPassToView)
        jovView::onMouseUp(p, shift, control, view);
    else
        updateViewable();
}

} // namespace jovTools
