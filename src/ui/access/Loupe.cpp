/*
 * Shows a frameless window around the cursor with an enlarged picture of the target widget, and
 * passes mouse and key input on to the widgets beneath. The timer, model events, mouse moves and
 * relayed input all lead to updateLoupe, which computes the window's place, grabs the matching
 * part of the target and moves the window. It does nothing unless mOpen is set, so updates still
 * pending after closeLoupe have no effect. Input goes the other way through relayMouseEvent and
 * relayKeyEvent, which post copies of the events and then ask for a fresh picture.
 */
#include "ui/access/Loupe.h"

#include "jovTools/events/ListenerEvent.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/ui/jovSpeech.h"
#include "ui/access/SystemMenuBar.h"
#include "ui/shell/FloatingWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace vornik {

Loupe::Loupe(QWidget *target, int width, int height, float magnification)
    : QWidget(target, Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint), mTarget(target), mWidth(width),
      mHeight(height), mMagnification(magnification)
{
    // Taking no focus by click or Tab, the magnifier leaves the target's focus widget in place,
    // where relayKeyEvent looks for it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_MouseTracking, true);
    // Tracking also delivers moves with no button held, which relayMouseEvent needs to keep the
    // window with the cursor.
    setMouseTracking(true);
    hide();
    connect(&mTimer, &QTimer::timeout, this, &Loupe::updateLoupe);
    for (const char *name : {"ModelStepFinished", "SceneEntered", "ExperimentLoaded", "AppQuitting"})
        registerAsListener(name, "ALL_MODELS");
}

Loupe::~Loupe() = default;

bool Loupe::openLoupe()
{
    if (mOpen)
        return true;
    if (!mTarget)
        return false;
    // mOpen has to be set first, since updateLoupe returns at once without it. Updating before
    // show gives the window its place and picture by the time it appears.
    mOpen = true;
    updateLoupe();
    show();
    FloatingWindow::RaiseFloatingWindows();
    jovTools::jovSpeech::init()->speakText("magnifier on");
    mTimer.start(100);
    return true;
}

void Loupe::closeLoupe()
{
    mOpen = false;
    hide();
    mTimer.stop();
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    jovTools::jovSpeech::init()->speakText("magnifier off");
}

void Loupe::listen(ListenerEvent event, void *)
{
    if (event.isEvent("AppQuitting")) {
        closeLoupe();
        return;
    }
    if (mOpen
        && (event.isEvent("ModelStepFinished") || event.isEvent("ExperimentLoaded") || event.isEvent("SceneEntered")))
        scheduleUpdate(100);
}

// When no child lies at the point, even because the point is outside the widget, the widget itself
// is returned; null comes back only for a null widget.
QWidget *Loupe::topChildAtPoint(QWidget *widget, QPoint point)
{
    if (!widget)
        return nullptr;
    QWidget *current = widget;
    while (QWidget *child = current->childAt(point)) {
        // childAt already answers the deepest visible child.
        point = child->mapFrom(current, point);
        current = child;
    }
    return current;
}

// Centres the window on the cursor, then cuts it off below the menu bar. Right and bottom are
// fixed before the cut, so the window shrinks instead of sliding down. With the cursor at (400,
// 60), a size of 200 by 200 and a bar of 22, the top moves from -40 to 22 while the bottom stays
// at 159, leaving a height of 138.
QRect Loupe::windowRect(QPoint cursor, int width, int height, int menuBarHeight)
{
    int left = cursor.x() - width / 2;
    int top = cursor.y() - height / 2;
    const int right = left + width - 1;
    const int bottom = top + height - 1;
    if (top < menuBarHeight)
        top = menuBarHeight;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Picks the source so that the point under the cursor keeps its place in the enlarged picture,
// even in a window cut off at the top. For a window at (300, 22) of 200 by 138, cursor (400, 60),
// cursorInTarget (350, 30) and magnification 2, the offsets 100 and 38 halve to 50 and 19. The
// source starts at (300, 11) and measures 100 by 69.
QRect Loupe::sourceRect(QPoint cursor, QPoint cursorInTarget, const QRect &window, float magnification)
{
    const double m = magnification;
    const int x = cursorInTarget.x() - qRound((cursor.x() - window.left()) / m);
    const int y = cursorInTarget.y() - qRound((cursor.y() - window.top()) / m);
    const int width = int(std::trunc(window.width() / m));
    const int height = int(std::trunc(window.height() / m));
    return QRect(x, y, width, height);
}

void Loupe::updateLoupe()
{
    if (!mOpen || !mTarget)
        return;
    const QPoint cursor = QCursor::pos();
    const QRect window = windowRect(cursor, mWidth, mHeight, systemMenuBarHeight());
    mSourceRect = sourceRect(cursor, mTarget->mapFromGlobal(cursor), window, mMagnification);
    // Close to the top of the screen the cut can leave the window no height, and the division can
    // truncate a small source to zero. Such cases get an empty picture instead of a grab.
    if (window.width() > 0 && window.height() > 0 && mSourceRect.width() > 0 && mSourceRect.height() > 0) {
        // grab renders the target and its child widgets rather than reading the screen, so the
        // magnifier lying above does not appear in its own picture.
        mPicture = mTarget->grab(mSourceRect)
                       .toImage()
                       .scaled(window.width(), window.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        mPicture = QImage();
    }
    // The new picture is in place before the move because moveEvent repaints at once.
    setGeometry(window);
    update();
    // Starting a running timer restarts its interval, so the next timed update is counted from the
    // latest one, whatever caused it.
    mTimer.start(100);
}

void Loupe::scheduleUpdate(int milliseconds)
{
    // Each call makes its own one-shot timer. With the Loupe as receiver, Qt drops the call if the
    // Loupe is destroyed first.
    QTimer::singleShot(milliseconds, this, &Loupe::updateLoupe);
}

void Loupe::mousePressEvent(QMouseEvent *event)
{
    relayMouseEvent(event);
    FloatingWindow::RaiseFloatingWindows();
}

void Loupe::mouseReleaseEvent(QMouseEvent *event)
{
    relayMouseEvent(event);
}

void Loupe::mouseDoubleClickEvent(QMouseEvent *event)
{
    relayMouseEvent(event);
}

void Loupe::mouseMoveEvent(QMouseEvent *event)
{
    relayMouseEvent(event);
}

void Loupe::keyPressEvent(QKeyEvent *event)
{
    relayKeyEvent(event);
}

void Loupe::keyReleaseEvent(QKeyEvent *event)
{
    relayKeyEvent(event);
}

// The position goes through global coordinates to find the receiver: a floating window at that
// point comes before the target. Left and right presses and releases are passed on, and moves only
// while one of those buttons is held; a plain move just updates the picture. The copies carry no
// keyboard modifiers.
void Loupe::relayMouseEvent(QMouseEvent *event)
{
    event->accept();
    if (!mTarget)
        return;
    const QPoint global = mapToGlobal(event->localPos().toPoint());
    QWidget *receiver = nullptr;
    if (FloatingWindow *floating = FloatingWindow::GetFloatingWindowAt(jovTools::jovPosition(global.x(), global.y())))
        receiver = topChildAtPoint(floating, floating->mapFromGlobal(global));
    else
        receiver = topChildAtPoint(mTarget, mTarget->mapFromGlobal(global));
    if (!receiver)
        return;
    const QPointF local = receiver->mapFromGlobal(global);
    QMouseEvent *made = nullptr;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::RightButton)
            made = new QMouseEvent(event->type(), local, QPointF(global), Qt::RightButton, Qt::RightButton,
                                   Qt::NoModifier);
        else if (event->button() == Qt::LeftButton)
            made = new QMouseEvent(event->type(), local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                                   Qt::NoModifier);
        break;
    case QEvent::MouseButtonDblClick:
        made = new QMouseEvent(QEvent::MouseButtonDblClick, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
        break;
    case QEvent::MouseMove:
        if (event->buttons() & Qt::LeftButton)
            made = new QMouseEvent(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, Qt::LeftButton,
                                   Qt::NoModifier);
        else if (event->buttons() & Qt::RightButton)
            made = new QMouseEvent(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, Qt::RightButton,
                                   Qt::NoModifier);
        updateLoupe();
        break;
    default:
        break;
    }
    if (!made)
        return;
    // postEvent takes ownership, so the event has to come from the heap. It is delivered later,
    // and the refresh is queued too, since an immediate grab would show the receiver before it had
    // reacted.
    QCoreApplication::postEvent(receiver, made);
    scheduleUpdate(0);
}

void Loupe::relayKeyEvent(QKeyEvent *event)
{
    if (mTarget) {
        // Without a focus widget in the target the key is dropped, as the event is accepted either
        // way.
        if (QWidget *focus = mTarget->focusWidget()) {
            QCoreApplication::postEvent(focus, new QKeyEvent(event->type(), event->key(), event->modifiers(),
                                                             event->text(), event->isAutoRepeat(),
                                                             ushort(event->count())));
            scheduleUpdate(0);
        }
    }
    event->accept();
}

void Loupe::paintEvent(QPaintEvent *)
{
    if (!mOpen)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect(), mPicture, mPicture.rect());
}

void Loupe::moveEvent(QMoveEvent *)
{
    repaint();
}

} // namespace vornik
