#pragma once
// Shared by the view host, background and smart image tests: action strings
// recorded instead of performed, mouse events sent as the window system
// would, views rendered into images, and a temporary lab of pictures.
#include "graphics_test_support.h"
#include "viewable_test_support.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace viewhosttest {

using jovTools::jovGraphicsTool;
using jovTools::jovPosition;
using jovTools::jovSmartImage;
using jovTools::jovString;
using jovTools::jovView;
using jovTools::jovViewable;

inline std::string holder(const char *id)
{
    return viewtest::str(jovTools::jovDataHolder::getDataHolderValue(id));
}

// Records every action string performed through the viewables' service, and
// optionally reacts to it, while it lives; the view extensions and the mouse
// mode are put back afterwards.
class ActionLog
{
public:
    ActionLog()
    {
        jovViewable::services().performAction = [this](const jovString &action, vornik::ActionQueueKey *) {
            actions.push_back(viewtest::str(action));
            if (onAction)
                onAction(viewtest::str(action));
            return 0;
        };
        jovTools::jovMouse::setMode("select");
    }
    ~ActionLog()
    {
        jovViewable::services() = jovTools::jovViewableServices();
        jovView::extensions() = jovTools::jovViewExtensions();
        jovViewable::clearViewables();
        jovTools::jovMouse::setMode("select");
    }
    ActionLog(const ActionLog &) = delete;
    ActionLog &operator=(const ActionLog &) = delete;

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(actions);
        return taken;
    }

    std::vector<std::string> actions;
    std::function<void(const std::string &)> onAction;
};

// Mouse events as the window system sends them to a widget.
inline void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget *w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonPress, at, button, button, modifiers);
}

inline void release(QWidget *w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

inline void drag(QWidget *w, QPoint at)
{
    sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}

inline void click(QWidget *w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(w, at, modifiers);
    release(w, at, modifiers);
}

// Runs the event loop for the time.
inline void spin(int millis)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < millis)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The view painted over white.
inline QImage paint(QWidget *view)
{
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A view of the size, top-level, painting with the tool.
inline std::unique_ptr<jovView> makeView(jovGraphicsTool *tool, int width, int height)
{
    auto view = std::make_unique<jovView>(nullptr, tool, true);
    view->setRect(jovTools::jovRect(0.0f, float(width), 0.0f, float(height)));
    return view;
}

// Configures a view from the children of a "View" element; without a
// "ScreenRect" among them the view keeps its place and size.
inline void configure(jovView *view, const std::string &children)
{
    std::string all = children;
    if (all.find("<ScreenRect>") == std::string::npos) {
        const QRect g = view->geometry();
        all += "<ScreenRect><MinX>" + std::to_string(g.x()) + "</MinX><MinY>" + std::to_string(g.y())
               + "</MinY><Width>" + std::to_string(g.width()) + "</Width><Height>" + std::to_string(g.height())
               + "</Height></ScreenRect>";
    }
    auto element = viewtest::xml("<View>" + all + "</View>");
    view->configureWithXML(element.get());
}

// A temporary folder of pictures, installed as the current lab.
class PictureLab
{
public:
    PictureLab() : mLab(mDir.path() + "/lab") {}

    // A solid picture with one marker pixel of another colour.
    jovString add(const char *name, int width, int height, QColor colour, QPoint marker = QPoint(-1, -1),
                  QColor markerColour = Qt::red)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        if (image.rect().contains(marker))
            image.setPixelColor(marker, markerColour);
        return graphicstest::writeImage(mDir.path() + "/lab/images/" + name, image);
    }
    QString path(const char *name) const { return mDir.path() + "/lab/images/" + name; }

private:
    QTemporaryDir mDir;
    graphicstest::LabFolder mLab;
};

} // namespace viewhosttest
