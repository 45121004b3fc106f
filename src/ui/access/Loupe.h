#pragma once
// The screen magnifier: a small frameless tool window that follows the mouse
// cursor and shows the part of its target (the main window) under the cursor
// enlarged. It is transparent to input: presses, releases, double-clicks and
// moves made on it go to the widget underneath (of a floating window there,
// else of the target), and keys pressed while it has the input go to the
// target's focus widget, so the lab stays usable through it. While open it
// refreshes its picture every 100 ms, after relayed input, and 100 ms after
// model steps, scene entries and lab loads; it closes when the program quits.
//
// Geometry of one refresh, with W x H the magnifier's size, m the
// magnification and (gx, gy) the cursor on the screen: the window covers
// gx - W/2 .. +W-1 and gy - H/2 .. +H-1, its top kept below the system menu
// bar (the window gets shorter); the source area of the target is w/m by h/m
// (truncated) placed so that the point under the cursor stays under it.
// Main thread only.

#include "jovTools/events/Listener.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace vornik {

class Loupe : public QWidget, public jovTools::Listener
{
    Q_OBJECT

public:
    // Hidden and closed, the target as its Qt parent.
    Loupe(QWidget *target, int width, int height, float magnification);
    ~Loupe() override;

    // Already open: true at once. No target: false. Otherwise refreshes,
    // shows, raises the floating windows, speaks "magnifier on" and starts
    // the timer; true.
    bool openLoupe();
    // Hides, stops the timer, releases the mouse, speaks "magnifier off".
    void closeLoupe();
    bool isOpen() const { return mOpen; }

    int loupeWidth() const { return mWidth; }
    int loupeHeight() const { return mHeight; }
    float magnification() const { return mMagnification; }
    const QImage &picture() const { return mPicture; }
    // The source area of the target taken by the last refresh.
    QRect lastSourceRect() const { return mSourceRect; }
    bool timerActive() const { return mTimer.isActive(); }

    // "AppQuitting" closes; steps, scene entries and lab loads refresh once
    // 100 ms later while open.
    void listen(ListenerEvent event, void *source) override;

    // The deepest descendant of the widget at the point (its coordinates);
    // the widget itself when no child is there; null for null.
    static QWidget *topChildAtPoint(QWidget *widget, QPoint point);
    // The window's screen rectangle for the cursor, size and menu-bar height.
    static QRect windowRect(QPoint cursor, int width, int height, int menuBarHeight);
    // The target's source area: the cursor in screen and in target
    // coordinates, the window rectangle and the magnification.
    static QRect sourceRect(QPoint cursor, QPoint cursorInTarget, const QRect &window, float magnification);

public Q_SLOTS:
    // Takes the picture again and moves the window (open with a target only).
    void updateLoupe();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void relayMouseEvent(QMouseEvent *event);
    void relayKeyEvent(QKeyEvent *event);
    void scheduleUpdate(int milliseconds);

    QWidget *mTarget;
    int mWidth;
    int mHeight;
    float mMagnification;
    bool mOpen = false;
    QImage mPicture;
    QRect mSourceRect;
    QTimer mTimer;
};

} // namespace vornik
