/*
 * Keeps the floating windows in one process-wide list, entered in the constructor and left in the
 * destructor, through which they are raised, hidden and found by screen point. Deletion goes by
 * broadcast instead: each window listens for the event and removes itself. Blink windows stay out
 * of that list and are registered under numbered ids, by which the action system is asked to
 * delete them.
 */
#include "ui/shell/FloatingWindow.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/ui/jovViewable.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/MainFrame.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace vornik {

using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace {

// Holds plain pointers and owns none of the windows.
std::vector<FloatingWindow *> &windowList()
{
    static std::vector<FloatingWindow *> windows;
    return windows;
}

} // namespace

// ---------------------------------------------------------------------------
// floating windows

FloatingWindow::FloatingWindow(jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element)
    : jovWindow(parent, tool, StyleCloseButton | StyleFloating, element), AbstractInterfacePanel(this, element)
{
    addViewableType("InfoViewParent");
    registerAsListener("DeleteFloatingWindows", "ALL_MODELS");
    windowList().push_back(this);
}

FloatingWindow::~FloatingWindow()
{
    setParent(nullptr);
    std::vector<FloatingWindow *> &windows = windowList();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void FloatingWindow::saveViewableSubclassData(jovXMLElement *element, jovTools::jovSavedImages *images)
{
    jovWindow::saveViewableSubclassData(element, images);
}

jovString FloatingWindow::getViewableSaveType()
{
    return "FloatingWindow";
}

void FloatingWindow::listen(ListenerEvent event, void *source)
{
    if (event.isEvent("DeleteFloatingWindows")) {
        hide();
        // Once detached, the window no longer depends on its parent's lifetime. deleteLater lets
        // this call and the broadcast behind it return before the object goes.
        setParent(nullptr);
        deleteLater();
        return;
    }
    jovView::listen(event, source);
}

void FloatingWindow::onShow()
{
    const QPoint at = pos();
    move(at + QPoint(1, 1));
    move(at);
    jovView::onShow();
}

void FloatingWindow::onClose()
{
    jovWindow::onClose();
    MainFrame *frame = MainFrame::existingFrame();
    // With no main frame, no loupe or a closed one, the stacking order is left alone.
    if (frame && frame->getLoupe() && frame->getLoupe()->isOpen())
        RaiseFloatingWindows();
}

const std::vector<FloatingWindow *> &FloatingWindow::floatingWindows()
{
    return windowList();
}

void FloatingWindow::RaiseFloatingWindows()
{
    MainFrame *frame = MainFrame::existingFrame();
    if (!frame)
        return;
    // A copy, so that handlers run by raise() cannot upset the loop by changing the list.
    const std::vector<FloatingWindow *> windows = windowList();
    // If the descendants come as C, A, then C is raised first and A ends on top, whatever their
    // creation order. A window that is not a descendant of the main frame is not raised.
    for (QWidget *widget : frame->findChildren<QWidget *>()) {
        for (FloatingWindow *window : windows) {
            if (window == widget)
                window->raise();
        }
    }
}

void FloatingWindow::HideFloatingWindows()
{
    // Copied for the same reason: hiding may run handlers that change the list.
    const std::vector<FloatingWindow *> windows = windowList();
    for (FloatingWindow *window : windows)
        window->hide();
}

void FloatingWindow::DeleteFloatingWindows()
{
    jovTools::Broadcaster::Broadcast("DeleteFloatingWindows", "ALL_MODELS");
}

FloatingWindow *FloatingWindow::GetFloatingWindowAt(jovTools::jovPosition point)
{
    QWidget *widget = QApplication::widgetAt(point.toQPoint());
    if (!widget)
        return nullptr;
    // Comparing top-level windows lets a hit on a nested child widget count for the floating
    // window around it.
    QWidget *top = widget->window();
    for (FloatingWindow *window : windowList()) {
        if (window->window() == top && window->isVisible())
            return window;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// blink windows

int BlinkWindow::sCounter = 1;

BlinkWindow::BlinkWindow(jovViewable *parent, jovTools::jovGraphicsTool *tool)
    : jovWindow(parent, tool, StyleFrameless | StyleFloating, nullptr)
{
    setRect(jovTools::jovRect(0.0f, 1.0f, 0.0f, 1.0f));
}

BlinkWindow::~BlinkWindow() = default;

// Only reads the counter; createBlinkWindow advances it.
int BlinkWindow::nextBlinkNumber()
{
    return sCounter;
}

BlinkWindow *BlinkWindow::createBlinkWindow(jovViewable *parent)
{
    auto *window = new BlinkWindow(parent, DrawTool::getDrawTool());
    // The id is built before the counter moves on, so the first window is "BlinkWindow=+++1" and
    // nextBlinkNumber() then returns 2.
    const jovString id = jovString("BlinkWindow=+++") + jovString::stringFromInt(sCounter);
    ++sCounter;
    // Must come before the action below, which names the window only by this id.
    jovViewable::registerViewable(id, window, false);
    window->showViewable(true);
    // When no action service is set, nothing here asks for the deletion and the window stays.
    if (jovViewable::services().performAction)
        jovViewable::services().performAction(jovString("action=deleteview*later=true*view=") + id, nullptr);
    if (MainFrame *frame = MainFrame::existingFrame())
        frame->activateWindow();
    return window;
}

} // namespace vornik
