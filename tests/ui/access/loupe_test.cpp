// The magnifier: its window and source geometry, the enlarged picture,
// opening and closing with their spoken notes, and how input reaches the
// widgets underneath.
#include "AccessTestSupport.h"

#include "ui/access/Loupe.h"
#include "ui/access/SystemMenuBar.h"

#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace loupetest {

using namespace accesstest;
using vornik::Loupe;

namespace {

// A lab window stand-in: red left of x 400, blue right of it, with a child
// that records the mouse and key events it receives.
class Target : public QWidget
{
public:
    // The recorder covers x 420 to 519 and y 250 to 349, so the target point (470, 300) used in
    // the input test is (50, 50) in its own coordinates.
    Target()
    {
        setGeometry(0, 0, 800, 600);
        child = new Recorder(this);
        child->setGeometry(420, 250, 100, 100);
        child->setFocusPolicy(Qt::StrongFocus);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, 400, 600, Qt::red);
        // The first blue column is x 400 and the last red one x 399, which the pixel checks on the
        // enlarged picture rely on.
        painter.fillRect(400, 0, 400, 600, Qt::blue);
    }

    class Recorder : public QWidget
    {
    public:
        using QWidget::QWidget;
        // Overriding event() records the input before QWidget sorts it into separate handlers.
        // Returning true marks it as handled; other events, such as painting and focus changes,
        // take the normal path.
        bool event(QEvent *event) override
        {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                auto *mouse = static_cast<QMouseEvent *>(event);
                // An entry holds the event type, the button, the held buttons and the local
                // position. A left press in the middle reads "2 b1 bs1 at 50,50".
                seen.push_back(std::to_string(int(event->type())) + " b" + std::to_string(int(mouse->button()))
                               + " bs" + std::to_string(int(mouse->buttons())) + " at "
                               + std::to_string(mouse->pos().x()) + "," + std::to_string(mouse->pos().y()));
                return true;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                seen.push_back(std::to_string(int(event->type())) + " key "
                               + std::to_string(static_cast<QKeyEvent *>(event)->key()));
                return true;
            default:
                return QWidget::event(event);
            }
        }
        std::vector<std::string> seen;
    };

    Recorder *child;
};

} // namespace

TEST(Loupe, WindowAndSourceGeometry)
{
    struct Case
    {
        QPoint cursor;
        int width, height, menuBar;
        QRect expected;
    };
    // The window is centred on the cursor, so 500 with width 200 gives 400 to 599, and an odd 201
    // puts the extra pixel on the right. A menu bar cuts the top without moving the bottom: at y
    // 40 the window would span -60 to 139 and becomes 22 to 139.
    const Case cases[] = {
        {{500, 300}, 200, 200, 0, QRect(QPoint(400, 200), QPoint(599, 399))},
        {{500, 40}, 200, 200, 22, QRect(QPoint(400, 22), QPoint(599, 139))},
        {{500, 300}, 201, 200, 0, QRect(QPoint(400, 200), QPoint(600, 399))},
        {{500, 300}, 200, 200, 250, QRect(QPoint(400, 250), QPoint(599, 399))},
    };
    for (const Case &c : cases) {
        const QRect window = Loupe::windowRect(c.cursor, c.width, c.height, c.menuBar);
        EXPECT_EQ(window, c.expected) << c.cursor.y() << " " << c.width << " " << c.menuBar;
    }
    EXPECT_EQ(Loupe::windowRect({500, 40}, 200, 200, 22).height(), 118);

    // Twofold: a 100 x 100 area centred on the cursor (300, 200 in the target).
    const QRect window = Loupe::windowRect({500, 300}, 200, 200, 0);
    // The 200 x 200 window shows 200 / 2 = 100 pixels each way, so the corner lies 50 before the
    // cursor: 300 - 50 and 200 - 50.
    EXPECT_EQ(Loupe::sourceRect({500, 300}, {300, 200}, window, 2.0f), QRect(250, 150, 100, 100));
    // Threefold over a shortened window: the cursor stays under the cursor.
    const QRect cut = Loupe::windowRect({500, 40}, 200, 200, 22);
    // The size is 200 / 3 and 118 / 3, cut to 66 and 39. The cursor lies 100 and 18 pixels inside
    // the window, which is about 33 and exactly 6 in the source, so the corner is 467, 34.
    EXPECT_EQ(Loupe::sourceRect({500, 40}, {500, 40}, cut, 3.0f), QRect(467, 34, 66, 39));
}

TEST(Loupe, OpensOnceShowsTheEnlargedPictureAndCloses)
{
    SpeechScope speech;
    Target target;
    target.show();
    // The menu bar height is shared state that limits the top of the window, so the test sets it
    // before it relies on a full square.
    vornik::setSystemMenuBarHeight(0);
    // The screen point of (400, 300) in the target: the colour boundary.
    const QPoint boundary = target.mapToGlobal(QPoint(400, 300));
    // The cursor has to be in place before opening, because openLoupe() positions the window
    // around it.
    QCursor::setPos(boundary);
    Loupe *loupe = new Loupe(&target, 200, 200, 2.0f);
    EXPECT_FALSE(loupe->isVisible());
    EXPECT_TRUE(loupe->openLoupe());
    EXPECT_TRUE(loupe->isVisible());
    EXPECT_TRUE(loupe->timerActive());
    EXPECT_EQ(speech.take(), (Strings{"magnifier on"}));
    EXPECT_EQ(loupe->geometry(), QRect(boundary - QPoint(100, 100), QSize(200, 200)));
    // 100 x 100 pixels around (400, 300) in the target's own coordinates, wherever the target lies
    // on the screen.
    EXPECT_EQ(loupe->lastSourceRect(), QRect(350, 250, 100, 100));
    const QImage &picture = loupe->picture();
    ASSERT_EQ(picture.size(), QSize(200, 200));
    // Picture column 99 comes from source column 350 + 49 = 399, the last red one, and column 100
    // from 350 + 50 = 400, the first blue one.
    EXPECT_EQ(QColor(picture.pixel(99, 100)), QColor(Qt::red));
    EXPECT_EQ(QColor(picture.pixel(100, 100)), QColor(Qt::blue));
    QImage painted(200, 200, QImage::Format_ARGB32);
    // White occurs in neither half of the target, so red and blue found here must have been
    // painted by the magnifier.
    painted.fill(Qt::white);
    loupe->render(&painted);
    EXPECT_EQ(QColor(painted.pixel(20, 20)), QColor(Qt::red));
    EXPECT_EQ(QColor(painted.pixel(180, 180)), QColor(Qt::blue));

    // A second opening neither speaks nor restarts anything.
    QCursor::setPos(600, 300);
    // Opening an open magnifier still reports success, but the window stays where it was although
    // the cursor has moved.
    EXPECT_TRUE(loupe->openLoupe());
    EXPECT_TRUE(speech.take().empty());
    EXPECT_EQ(loupe->geometry(), QRect(boundary - QPoint(100, 100), QSize(200, 200)));

    // The refresh follows the cursor and keeps clear of the menu bar.
    vornik::setSystemMenuBarHeight(250);
    loupe->updateLoupe();
    // Around the cursor at (600, 300) the window would begin at y 200; the bar of 250 moves the
    // top down while the bottom stays at 399.
    EXPECT_EQ(loupe->geometry(), QRect(QPoint(500, 250), QPoint(699, 399)));
    vornik::setSystemMenuBarHeight(0);

    loupe->closeLoupe();
    EXPECT_FALSE(loupe->isVisible());
    EXPECT_FALSE(loupe->timerActive());
    EXPECT_EQ(speech.take(), (Strings{"magnifier off"}));
    // Closed: refreshing does nothing; quitting closes an open one.
    QCursor::setPos(100, 100);
    loupe->updateLoupe();
    // The corner is still that of the last refresh while open, not one around the cursor at (100,
    // 100).
    EXPECT_EQ(loupe->geometry().topLeft(), QPoint(500, 250));
    loupe->openLoupe();
    // The quit notice reaches the magnifier as a listener event and must close it without a call
    // to closeLoupe() from outside.
    loupe->listen(ListenerEvent("AppQuitting"), nullptr);
    EXPECT_FALSE(loupe->isOpen());

    // Without a target it never opens.
    Loupe orphan(nullptr, 100, 100, 2.0f);
    // Discards the notes of the reopening and the quit, so that the emptiness check below concerns
    // the orphan alone.
    speech.take();
    EXPECT_FALSE(orphan.openLoupe());
    EXPECT_TRUE(speech.take().empty());
}

TEST(Loupe, InputReachesTheWidgetUnderneath)
{
    SpeechScope speech;
    Target target;
    target.show();
    const QPoint cursor = target.mapToGlobal(QPoint(470, 300));
    QCursor::setPos(cursor);
    Loupe *loupe = new Loupe(&target, 200, 200, 2.0f);
    loupe->openLoupe();
    // The positions expected from here on are worked out from this window, so a different
    // placement must stop the test.
    ASSERT_EQ(loupe->geometry(), QRect(cursor - QPoint(100, 100), QSize(200, 200)));
    // (100, 100) in the magnifier is (470, 300) on the screen: (50, 50) in the child.
    const QPointF at(100, 100);
    // The event goes to the magnifier, not to the child. Events posted to the child are flushed
    // straight away, so that the record is complete when it is compared.
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, loupe->mapToGlobal(at.toPoint()), button, buttons, Qt::ShiftModifier);
        QCoreApplication::sendEvent(loupe, &event);
        QCoreApplication::sendPostedEvents(target.child);
    };
    // The middle button is not passed on, neither its press nor its release.
    send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton);
    send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton);
    EXPECT_TRUE(target.child->seen.empty());

    send(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton);
    // A right double click arrives as a left one. A move with both buttons held arrives as a left
    // drag (bs1), and one with the right button alone keeps it (bs2).
    EXPECT_EQ(target.child->seen, (Strings{"4 b1 bs1 at 50,50", "2 b2 bs2 at 50,50", "2 b1 bs1 at 50,50",
                                           "5 b0 bs1 at 50,50", "5 b0 bs2 at 50,50"}));
    target.child->seen.clear();

    // A move without buttons reaches no widget but refreshes the picture.
    QCursor::setPos(cursor + QPoint(10, 0));
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(target.child->seen.empty());
    // The cursor moved 10 to the right, so the left edge is 10 - 100 = -90 from the old position
    // while the top stays at -100.
    EXPECT_EQ(loupe->geometry(), QRect(cursor + QPoint(-90, -100), QSize(200, 200)));

    // Keys go to the target's focus widget.
    target.child->setFocus();
    // The focus widget is where the magnifier looks for the receiver of keys, so the focus must
    // have settled before any key is sent.
    ASSERT_EQ(target.focusWidget(), target.child);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(loupe, &press);
    QCoreApplication::sendEvent(loupe, &release);
    QCoreApplication::sendPostedEvents(target.child);
    EXPECT_EQ(target.child->seen, (Strings{"6 key 65", "7 key 65"}));
    // An unaccepted key event would travel on to a parent widget, so the magnifier has to accept
    // what it has passed on.
    EXPECT_TRUE(press.isAccepted());
    loupe->closeLoupe();
}

} // namespace loupetest
