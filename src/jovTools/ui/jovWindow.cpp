/*
 * Gives a view a top-level window of its own, whose frame, buttons and modality come from style
 * bits. The constructor and the XML configuration gather the bits in mStyle, setWindowStyle turns
 * them into Qt flags, and saving writes them back as elements. Qt's show, hide and close events
 * pass through event(), which keeps mOpen and runs onClose once for each time the window was open.
 * An optional pane covers the client area, follows setRect and draws through the window's
 * drawWindowPane.
 */
#include "jovTools/ui/jovWindow.h"

#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QCloseEvent>
#include <QEvent>

namespace jovTools {

using elementreading::addChild;
using elementreading::firstChild;

namespace {

// Present, with an empty text or one beginning with T or t.
bool flagOf(const jovXMLElement *element, const char *name)
{
    const jovXMLElement *child = firstChild(element, name);
    return child && (child->getValue(false).IsEmpty() || child->getBoolValue(false));
}

// Present and beginning with T or t.
bool booleanOf(const jovXMLElement *element, const char *name)
{
    const jovXMLElement *child = firstChild(element, name);
    return child && child->getBoolValue(false);
}

} // namespace

jovWindow::jovWindow(jovViewable *parent, jovGraphicsTool *tool, int style, jovXMLElement *element)
    : jovView(parent, tool, false), mStyle(style)
{
    addViewableType("jovWindow");
    // A window from the start: it never joins its parent's layout.
    setWindowStyle(mStyle);
    jovWindow::configureWithXML(element);
    setTitle(jovString());
}

jovWindow::~jovWindow() = default;

void jovWindow::configureWithXML(jovXMLElement *element)
{
    if (element) {
        // Read before the base configuration, which takes the rectangle: setRect looks at
        // mExpanding to choose how the size is limited.
        mExpanding =
            jovXMLElement::getFirstChildValueFromPath(element, "Layout:SizePolicy").ToLower().Find("expand", true) >= 0;
        jovView::configureWithXML(element);
        configureForShelf(element);

        // Elements only add bits: a false Modal does not clear one given to the constructor.
        if (flagOf(element, "Modal"))
            mStyle |= StyleModal;
        if (flagOf(element, "Frameless"))
            mStyle |= StyleFrameless;
        if (flagOf(element, "CloseButton"))
            mStyle |= StyleCloseButton;
        if (flagOf(element, "MinimizeButton"))
            mStyle |= StyleMinimizeButton;
        if (flagOf(element, "MaximizeButton"))
            mStyle |= StyleMaximizeButton;
        // When present, MainWindowSibling decides alone: with the value false, an
        // IndependentWindow element beside it is not looked at.
        if (firstChild(element, "MainWindowSibling")) {
            if (booleanOf(element, "MainWindowSibling"))
                mStyle |= StyleIndependentWindow;
        } else if (booleanOf(element, "IndependentWindow")) {
            mStyle |= StyleIndependentWindow;
        }
        if (flagOf(element, "Tool"))
            mStyle |= StyleTool;
        else if (flagOf(element, "Floating"))
            mStyle |= StyleFloating;
        mHideOnDeactivate = booleanOf(element, "HideOnDeactivate");
    }
    setWindowStyle(mStyle);
}

void jovWindow::setWindowStyle(int style)
{
    mStyle = style;
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint;
    // Frameless wins over the buttons, and minimize and maximize count only together with close.
    // The independent, tool and floating bits choose no flags here; they stay in mStyle and are
    // saved from it.
    if (style & StyleFrameless) {
        flags |= Qt::FramelessWindowHint;
    } else if (style & StyleCloseButton) {
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & StyleMinimizeButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & StyleMaximizeButton)
            flags |= Qt::WindowMaximizeButtonHint;
    } else {
        flags |= Qt::WindowTitleHint;
    }
    const Qt::WindowModality modality = (style & StyleModal) ? Qt::WindowModal : Qt::NonModal;
    if (windowFlags() == flags && windowModality() == modality)
        return;

    // Changing the flags hides the window; it is shown again, without
    // counting as a close.
    const bool shown = isVisible();
    const QRect geometry = this->geometry();
    // While this is set, event() does not take the Hide event for a close, so onClose does not run
    // and mOpen stays true.
    mRestyling = true;
    setWindowFlags(flags);
    setWindowModality(modality);
    setGeometry(geometry);
    if (shown)
        show();
    mRestyling = false;
}

void jovWindow::setTitle(const jovString &title)
{
    setWindowTitle(title.toQString());
}

void jovWindow::saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images)
{
    jovView::saveViewableSubclassData(element, images);
    if (!element)
        return;
    // The names match those configureWithXML reads, and "true" passes both its flag and its
    // boolean test, so the bits come back on loading.
    const std::pair<int, const char *> bits[] = {
        {StyleModal, "Modal"},
        {StyleFrameless, "Frameless"},
        {StyleCloseButton, "CloseButton"},
        {StyleMinimizeButton, "MinimizeButton"},
        {StyleMaximizeButton, "MaximizeButton"},
        {StyleIndependentWindow, "IndependentWindow"},
    };
    for (const auto &bit : bits) {
        if (mStyle & bit.first)
            addChild(element, bit.second, "true");
    }
    if (mStyle & StyleTool)
        addChild(element, "Tool", "true");
    else if (mStyle & StyleFloating)
        addChild(element, "Floating", "true");
}

jovString jovWindow::getViewableSaveType()
{
    return "jovWindow";
}

jovWindowPane *jovWindow::addWindowPane()
{
    // At most one pane exists: the previous one is destroyed first, so a pointer from an earlier
    // call becomes invalid.
    delete mPane.data();
    mPane = new jovWindowPane(this);
    mPane->setRect(getClientRect());
    return mPane.data();
}

void jovWindow::setRect(jovRect rect)
{
    const int w = width();
    const int h = height();
    if (mExpanding)
        setMinimumSize(w, h);
    else
        setFixedSize(w, h);
    setMinimumSize(int(rect.width()), int(rect.height()));
    jovView::setRect(rect);
    if (mPane)
        mPane->setRect(getClientRect());
}

void jovWindow::moveToPosition(jovPosition centre)
{
    const int w = width();
    const int h = height();
    // The half is a whole number and the right edge is left plus width, so the size is kept: 401
    // wide around x 500 gives 300 to 701.
    const int left = int(centre.x - float(w / 2));
    const int top = int(centre.y - float(h / 2));
    setRect(jovRect(float(left), float(left + w), float(top), float(top + h)));
}

void jovWindow::centerWindowOnScreen()
{
    moveToPosition(jovGraphicsTool::getScreenCenter());
}

void jovWindow::centerWindowOnParent()
{
    QWidget *parent = parentWidget();
    if (!parent) {
        centerWindowOnScreen();
        return;
    }
    // QRect's right is left plus width minus one: a parent at 100 and 800 wide ends at 899, so its
    // centre is (100 + 899) / 2 = 499.
    const QRect g = parent->geometry();
    moveToPosition(jovPosition(float((g.left() + g.right()) / 2), float((g.top() + g.bottom()) / 2)));
}

void jovWindow::activateWindow()
{
    QWidget::activateWindow();
}

void jovWindow::updateWindow()
{
    update();
}

void jovWindow::updateViewableNow()
{
    // Paints a visible window before returning, whereas updateWindow only schedules a paint.
    repaint();
}

void jovWindow::bringFront()
{
    raise();
}

void jovWindow::drawWindowPane() {}

bool jovWindow::activateShelfItemTarget()
{
    showViewable(true);
    raise();
    activateWindow();
    return true;
}

void jovWindow::onClose()
{
    onDeactivateShelfItemTarget();
    jovView::onClose();
}

bool jovWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        mOpen = true;
        break;
    case QEvent::Hide:
    case QEvent::Close:
        // Closing a visible window brings a Close event and then a Hide event; clearing mOpen at
        // the first keeps onClose from running twice. A plain hide() counts as a close too.
        if (mOpen && !mRestyling) {
            mOpen = false;
            onClose();
        }
        break;
    case QEvent::WindowActivate:
        onFocusIn();
        break;
    case QEvent::WindowDeactivate:
        onFocusOut();
        // hide() delivers its Hide event before returning, so onClose runs inside this call, after
        // onFocusOut.
        if (mHideOnDeactivate)
            hide();
        break;
    default:
        break;
    }
    return jovView::event(event);
}

void jovWindow::closeEvent(QCloseEvent *event)
{
    // By now event() has dealt with onClose; this only lets QWidget accept the close.
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------
// the pane

jovWindowPane::jovWindowPane(jovWindow *window) : jovView(window, window->getDrawTool(), true), mWindow(window)
{
    addViewableType("jovWindowPane");
}

jovWindowPane::~jovWindowPane() = default;

void jovWindowPane::draw()
{
    if (mWindow)
        mWindow->drawWindowPane();
}

} // namespace jovTools
