// The view host's input: Qt's events become the view's callbacks, sent to
// the smart image under the pointer before the view; the default callbacks
// perform the view's lists of action strings.
#include "jovTools/ui/jovView.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/spatial/jovRegion.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace jovTools {

namespace {

bool shiftHeld(const QInputEvent *event)
{
    return (event->modifiers() & Qt::ShiftModifier) != 0;
}

bool controlHeld(const QInputEvent *event)
{
    return (event->modifiers() & Qt::ControlModifier) != 0;
}

} // namespace

void jovView::performEventList(EventList list)
{
    // Each action can delete this view. The guard is tested before every step, since performAction
    // on a destroyed view would read freed memory.
    QPointer<jovView> alive(this);
    // A copy: an action may configure the view and add to its lists.
    const std::vector<jovString> actions = mEventActions[list];
    for (const jovString &action : actions) {
        if (!alive)
            return;
        performAction(action);
    }
}

// ---------------------------------------------------------------------------
// the pointer's data holders and the regions

void jovView::setMouseDataHolders(jovPosition p, int kind, bool shift, bool control)
{
    // The holders get a position in the view's own coordinates, starting at 0,0 wherever the view
    // lies in its parent. In a drag the pointer can leave the view, so the point is fitted into
    // the view's size first.
    const jovRect rect = getRect();
    jovPosition clamped = p;
    clamped.fitWithinRect(jovRect(0.0f, rect.width(), 0.0f, rect.height()));
    const jovString x = jovString::stringFromFloat(clamped.x);
    const jovString y = jovString::stringFromFloat(clamped.y);
    programkeys::setHolder("MouseX", x);
    programkeys::setHolder("MouseY", y);
    jovDataHolder::setDataHolderValue("ShiftMod", jovString::stringFromBool(shift));
    jovDataHolder::setDataHolderValue("ControlMod", jovString::stringFromBool(control));
    // A move or a drag leaves the down and up holders alone, so an action run while dragging can
    // still read where the press began.
    if (kind == MouseRelease) {
        jovDataHolder::setDataHolderValue("MouseUpX", x);
        jovDataHolder::setDataHolderValue("MouseUpY", y);
    } else if (kind == MousePress) {
        jovDataHolder::setDataHolderValue("MouseDownX", x);
        jovDataHolder::setDataHolderValue("MouseDownY", y);
    }
}

jovString jovView::withMousePosition(jovString action, const jovPosition &p)
{
    // The action comes in by value, so the region's stored text keeps its placeholders for the
    // next click.
    action.Replace("MOUSEPOS_X", jovSigFig(p.x, 0));
    action.Replace("MOUSEPOS_Y", jovSigFig(p.y, 0));
    return action;
}

void jovView::checkRegions(const jovPosition &p, bool shift, bool control)
{
    QPointer<jovView> alive(this);
    // The list is copied because an action may change the view's regions while the loop runs.
    // Overlapping regions that hold the point all perform their actions.
    const std::vector<jovRegion *> regions = mRegions;
    for (jovRegion *region : regions) {
        if (!alive)
            return;
        if (!region->containsPoint(p))
            continue;
        // Shift is tested first: with shift and control both held, the shift list runs. The
        // strings are copied, so they outlast a change to the region's own lists.
        const std::vector<jovString> actions =
            shift ? region->shiftClickActions : (control ? region->controlClickActions : region->clickActions);
        for (const jovString &action : actions) {
            performWithOrigin(withMousePosition(action, p), getBoundModel(), isFromOutside(), actionPlace());
            if (!alive)
                return;
        }
    }
}

bool jovView::shouldHandleMouse(jovPosition &)
{
    return true;
}

// ---------------------------------------------------------------------------
// Qt's mouse events

void jovView::mousePressEvent(QMouseEvent *event)
{
    // Slots, region actions, questions and menus started below can all destroy the view, which is
    // why this guard is tested again after them.
    QPointer<jovView> alive(this);
    const bool shift = shiftHeld(event);
    const bool control = controlHeld(event);
    jovPosition p(event->pos());
    // Lets mouseReleaseEvent tell a release that belongs to a press on this view from one that
    // does not.
    mPressSeen = true;
    hideContextButtons();
    Q_EMIT mousePressed(event->pos(), shift, control);
    if (!alive)
        return;
    // The holders are filled before the regions and callbacks run, so their action strings read
    // this press and not the one before.
    setMouseDataHolders(p, MousePress, shift, control);
    registerMousePosition(true);
    checkRegions(p, shift, control);
    if (!alive)
        return;

    mSavedMouseMode = jovString();
    mPressedSmartImage = sortSmartImagesByLayer(&p);
    // With shift the press goes to the root of the image that was hit, not to the part under the
    // pointer.
    if (shift && mPressedSmartImage)
        mPressedSmartImage = mPressedSmartImage->getRootSmartImage();
    // Read before the automatic change to "select" below, so the trash test further down still
    // sees the mode the user had chosen.
    const jovString mode = jovMouse::getMode();
    if (mAllowAutoSelectMode && mPressedSmartImage && mode != "trash" && mode != "tree") {
        // The full mode is kept, so that the release can restore it whole. An empty string means
        // that nothing has to be restored.
        mSavedMouseMode = jovMouse::getFullMode();
        jovMouse::setMode("select");
    }

    if (event->button() == Qt::LeftButton) {
        mLeftButtonDown = true;
        // After 1000 ms without a move, a release or a double click, onPressAndHoldTimeout reports
        // the hold at the position saved in the next line.
        mPressAndHoldTimer.start(1000);
        mPressPosition = p;
        if (mode == "trash" && mPressedSmartImage && mPressedSmartImage->deletable) {
            // An image that asks for confirmation stays when the answer is no. The press ends
            // there, without reaching the image or the view's callback.
            if (mPressedSmartImage->confirmDeletion
                && !jovPrompt::askYesNoQuestion("Delete Smart Image", "Do you really want to delete this?", true,
                                                nullptr))
                return;
            if (!alive)
                return;
            // The question ran an event loop: the image may have gone meanwhile.
            if (jovSmartImage *doomed = mPressedSmartImage) {
                // The member is cleared before the delete, so neither the image's destructor nor a
                // later move or release finds a pointer to it.
                mPressedSmartImage = nullptr;
                delete doomed;
            }
            updateViewable();
            return;
        }
        hideContextButtons();
        if (mPressedSmartImage)
            mPressedSmartImage->onMouseDown(p, shift, control, this);
        else
            onMouseDown(p, shift, control, this);
        return;
    }

    // From here on the button is not the left one. Shift goes straight to the enlarged view when
    // the menu offers it, and no menu opens.
    if (shift && hasContextMenuOption("Enlarged View")) {
        onContextMenu("Enlarged View", this);
        return;
    }
    // An element without entries has no menu to show.
    if (!getContextMenuOptions().empty())
        doContextMenuAtPoint(event->pos(), getContextMenuOptions());
    // The menu runs its own event loop and the chosen option may remove the view. If the view
    // survives, the right press is still reported after the menu closes.
    if (!alive)
        return;
    if (mPressedSmartImage)
        mPressedSmartImage->onRightMouseDown(p, shift, control, this);
    else
        onRightMouseDown(p, shift, control, this);
}

void jovView::mouseReleaseEvent(QMouseEvent *event)
{
    // A release can arrive without a press counted here, such as the one that ends a double click.
    // It is dropped, so that onMouseUp has its matching press.
    if (!mPressSeen)
        return;
    mPressSeen = false;
    QPointer<jovView> alive(this);
    const bool shift = shiftHeld(event);
    const bool control = controlHeld(event);
    const jovPosition p(event->pos());
    mPressAndHoldTimer.stop();
    setMouseDataHolders(p, MouseRelease, shift, control);
    registerMousePosition(false);
    if (event->button() == Qt::LeftButton) {
        if (mPressedSmartImage)
            mPressedSmartImage->onMouseUp(p, shift, control, this);
        else
            onMouseUp(p, shift, control, this);
        if (!alive)
            return;
    }
    mLeftButtonDown = false;
    // The mode is restored after the callbacks, which therefore still run in "select". An image
    // handler that looks at the mode depends on this order.
    if (mAllowAutoSelectMode && !mSavedMouseMode.IsEmpty())
        jovMouse::setMode(mSavedMouseMode);
    mSavedMouseMode = jovString();
}

void jovView::mouseMoveEvent(QMouseEvent *event)
{
    // Not accepted: the parent widgets see the move too.
    QWidget::mouseMoveEvent(event);
    const bool shift = shiftHeld(event);
    const bool control = controlHeld(event);
    const jovPosition p(event->pos());
    // Even the smallest move cancels the press and hold.
    mPressAndHoldTimer.stop();
    registerMousePosition(false);
    // While the left button is down, moves go out as drags to whatever took the press, even when
    // the pointer has left that image.
    if (mLeftButtonDown) {
        setMouseDataHolders(p, MouseDrag, shift, control);
        if (mPressedSmartImage)
            mPressedSmartImage->onMouseDrag(p, shift, control, this);
        else
            onMouseDrag(p, shift, control, this);
        return;
    }
    setMouseDataHolders(p, MouseMove, shift, control);
    // The image picked by the last press or double click keeps getting the moves after the
    // release, until the next press picks anew.
    if (mPressedSmartImage)
        mPressedSmartImage->onMouseMove(p, shift, control, this);
    else
        onMouseMove(p, shift, control, this);
}

void jovView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPointer<jovView> alive(this);
    const bool shift = shiftHeld(event);
    const bool control = controlHeld(event);
    jovPosition p(event->pos());
    // Qt sends press, release, double click, release. The double click stands in for the second
    // press, so mPressSeen stays false and mouseReleaseEvent drops the last release. The release
    // holders are therefore set here.
    mPressAndHoldTimer.stop();
    setMouseDataHolders(p, MouseRelease, shift, control);
    registerMousePosition(false);
    mPressedSmartImage = sortSmartImagesByLayer(&p);
    if (mPressedSmartImage)
        mPressedSmartImage->onDoubleClick(p, shift, control, this);
    else
        onDoubleClick(p, shift, control, this);
    if (!alive)
        return;
    if (mAllowAutoSelectMode && !mSavedMouseMode.IsEmpty())
        jovMouse::setMode(mSavedMouseMode);
}

void jovView::onPressAndHoldTimeout()
{
    // The timer carries no position, so the one saved at the press is handed on.
    onPressAndHold(mPressPosition, this);
}

// ---------------------------------------------------------------------------
// keys, focus, entering, showing, hiding, closing, drops

void jovView::keyPressEvent(QKeyEvent *event)
{
    // The low byte of Qt's key code is passed on. Letter keys give capitals with or without shift,
    // so A gives 'A', and a special key such as Return (0x01000004) is cut down to 4.
    const char key = char(event->key() & 0xff);
    // A key the view has no use for goes to QWidget, which leaves the event unaccepted, so that
    // the parent widget gets it.
    if (!onKeyDown(key))
        QWidget::keyPressEvent(event);
}

void jovView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    onFocusIn();
}

void jovView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    onFocusOut();
}

void jovView::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    onMouseEnter();
}

void jovView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    onMouseLeave();
}

void jovView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    onShow();
}

void jovView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    onHide();
}

void jovView::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    onClose();
}

void jovView::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends the moves and the drop only after an accepted enter. The default callbacks refuse,
    // so a subclass has to accept in onDragEnter before its onDrop can run.
    if (onDragEnter())
        event->acceptProposedAction();
}

void jovView::dragMoveEvent(QDragMoveEvent *event)
{
    jovPosition p(event->pos());
    if (onDragMove(p))
        event->acceptProposedAction();
}

void jovView::dropEvent(QDropEvent *event)
{
    jovPosition p(event->pos());
    if (onDrop(p))
        event->acceptProposedAction();
}

// ---------------------------------------------------------------------------
// the default callbacks

void jovView::onMouseDown(jovPosition, bool, bool control, jovView *)
{
    // Runs when the press hit no smart image. Edited notes are finished first, then the mouse mode
    // acts, and the view's own actions come last if the view still exists.
    QPointer<jovView> alive(this);
    if (const auto &finish = extensions().finishNoteEditing) {
        for (jovViewable *note : getViewableChildren("NoteType"))
            finish(note);
    }
    const jovString mode = jovMouse::getMode();
    if (mode == "select") {
        // Selecting null drops the selection, as the press landed beside every image.
        selectSmartImage(nullptr);
    } else if (mode == "copyprint") {
        // In this mode a plain press copies the view and a press with control prints it.
        if (control)
            printViewable();
        else
            copyView();
    }
    if (alive)
        performEventList(MouseDownList);
}

void jovView::onMouseUp(jovPosition, bool, bool, jovView *)
{
    performEventList(MouseUpList);
}

void jovView::onMouseDrag(jovPosition, bool, bool, jovView *)
{
    performEventList(MouseDragList);
}

void jovView::onMouseMove(jovPosition, bool, bool, jovView *)
{
    performEventList(MouseMoveList);
}

void jovView::onDoubleClick(jovPosition, bool, bool, jovView *)
{
    performEventList(DoubleClickList);
}

void jovView::onRightMouseDown(jovPosition, bool, bool, jovView *)
{
    performEventList(RightMouseDownList);
}

void jovView::onPressAndHold(jovPosition, jovView *)
{
    performEventList(PressAndHoldList);
}

bool jovView::onKeyDown(char key)
{
    jovDataHolder::setDataHolderValue("KeyPressed", jovString::stringFromChar(key));
    // Read before the actions run, as they may change the list or destroy the view. The answer
    // tells keyPressEvent whether to pass the key on.
    const bool used = !mEventActions[KeyPressList].empty();
    performEventList(KeyPressList);
    return used;
}

void jovView::onShow()
{
    performEventList(ShowList);
}

void jovView::onClose()
{
    performEventList(CloseList);
}

void jovView::onHide()
{
    performEventList(HideList);
}

void jovView::onFocusIn()
{
    performEventList(FocusInList);
}

void jovView::onFocusOut()
{
    performEventList(FocusOutList);
}

void jovView::onMouseEnter()
{
    performEventList(MouseEnterList);
}

void jovView::onMouseLeave()
{
    performEventList(MouseLeaveList);
}

bool jovView::onDragEnter()
{
    return false;
}

bool jovView::onDragMove(jovPosition &)
{
    return false;
}

bool jovView::onDrop(jovPosition &)
{
    return false;
}

// ---------------------------------------------------------------------------
// the context menu

void jovView::onContextMenu(jovString option, jovViewable *source)
{
    QPointer<jovView> alive(this);
    // "Copy View" and "Print" are matched as part of the option, so longer wordings work too. The
    // options tested with == need the exact text.
    if (option.Contains("Copy View")) {
        copyView();
        if (extensions().playSound)
            extensions().playSound("Copy");
    } else if (option.Contains("Print")) {
        printViewable();
    } else if (option == "Paste") {
        doPaste();
    } else if (option == "Delete") {
        // Deletion is put off because this handler, and perhaps the menu that called it, is still
        // running on the view.
        deleteLater();
    } else if (option == "Enlarged View") {
        if (extensions().showEnlargedView)
            extensions().showEnlargedView(this);
    } else if (option == "Create Text Label") {
        // The label uses the view's own label font when one is set, else "WidgetDark".
        createTextLabel("PROMPT", getClickDragPosition(),
                        getLabelFontName().IsEmpty() ? jovString("WidgetDark") : getLabelFontName(), true, false);
    } else if (option == "Create Note") {
        if (extensions().createNote) {
            // A note is made only when the view has a default note to serve as its prototype.
            if (jovViewable *prototype = getDefaultNote())
                extensions().createNote(this, prototype, publishedMousePosition());
        }
    }
    if (alive)
        jovViewable::onContextMenu(option, source);
}

} // namespace jovTools
