#pragma once
// Shared by the label, note, canvas and node view tests: white pages to draw
// on, mouse events with a chosen screen position, and deferred deletions run
// at once.
#include "view_host_test_support.h"

#include "jovTools/ui/jovBackgroundRenderer.h"

#include <QCoreApplication>

namespace markstest {

// A top-level view of the size painting opaque white, so that anything
// drawn on it shows as ink.
inline std::unique_ptr<jovTools::jovView> whiteView(jovTools::jovGraphicsTool *tool, int width, int height)
{
    auto view = viewhosttest::makeView(tool, width, height);
    view->getBackgroundRenderer()->setBackgroundColor(jovTools::jovColor(1.0f, 1.0f, 1.0f, 1.0f));
    return view;
}

// Runs the deletions that deleteLater scheduled.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A mouse event at the point of the widget with the pointer at the screen
// position, as the window system sends it while the widget moves under it.
inline void sendMouseAt(QWidget *widget, QEvent::Type type, QPoint at, QPoint global, Qt::MouseButton button,
                        Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), QPointF(global), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

} // namespace markstest
