/*
 * Slides a panel in and out of its parent by animating its geometry between a closed and an open
 * rectangle. The description supplies the slide rectangle, direction and timing;
 * calcDrawerGeometry works out both rectangles from these and the parent's current size, for
 * openDrawer and for the resize handling in listen. Each drawer enters itself in one process-wide
 * set, which hideAll walks. Covers are reached only through the hooks, and mCoverShown remembers
 * whether this drawer has one up.
 */
#include "ui/shell/Drawer.h"

#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/shell/MainFrame.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

namespace vornik {

using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;
using jovTools::elementreading::firstChild;

namespace {

// Membership is what counts here: the constructor stores true and the destructor erases the key.
// The pointers are not owned.
std::map<Drawer *, bool> &drawerSet()
{
    static std::map<Drawer *, bool> drawers;
    return drawers;
}

jovViewable *parentOrMainPanel(jovViewable *parent)
{
    if (parent)
        return parent;
    return MainFrame::getMainFrame()->getMainPanel();
}

// One side of the drawer: its extent from the slide rectangle and the parent.
int extentOf(float slideExtent, float slideStart, int parentExtent)
{
    // Truncation comes before the tests, so a fraction such as -0.5 counts as 0.
    const int extent = int(slideExtent);
    // Zero fills up to the far edge: a start of 100 in a parent of 800 gives 700.
    if (extent == 0)
        return int(float(parentExtent) - slideStart);
    // Both signs cancel: -25 in a parent of 800 gives 800 * -25 / -100 = 200.
    if (extent < 0)
        return int(float(parentExtent) * float(extent) / -100.0f);
    return extent;
}

} // namespace

// The entries are empty until someone fills them, so callers here test each one before calling it.
DrawerCoverHooks &Drawer::coverHooks()
{
    static DrawerCoverHooks hooks;
    return hooks;
}

const std::map<Drawer *, bool> &Drawer::allDrawers()
{
    return drawerSet();
}

Drawer::Drawer(jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element)
    : InterfacePanel(parentOrMainPanel(parent), tool, nullptr)
{
    addViewableType("Drawer");
    addViewableType("InfoViewParent");
    mAnimation = new QPropertyAnimation(this, "geometry", this);
    mAnimation->setEasingCurve(QEasingCurve::Linear);
    // The base constructor got a null element, so the description is read here, after the members
    // exist.
    Drawer::configureWithXML(element);
    drawerSet()[this] = true;
    hide();
}

Drawer::~Drawer()
{
    if (mAnimation)
        mAnimation->stop();
    if (mCoverShown && coverHooks().hide)
        coverHooks().hide(this);
    // Called even when no cover is up, because one made for an earlier opening may still hold a
    // pointer to this drawer.
    if (coverHooks().release)
        coverHooks().release(this);
    drawerSet().erase(this);
}

void Drawer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    InterfacePanel::configureWithXML(element);
    // The slide rectangle sizes the drawer, not its configured rectangle.
    setMinimumSize(0, 0);
    // This fixes the left and top edges; Width and Height below move only the far ones. With left
    // 100 and Width -50 the right edge becomes 50, a width of -50, which extentOf later reads as
    // half the parent.
    setSlideRect(getRect(), false);

    if (jovXMLElement *width = firstChild(element, "Width"))
        mSlideRect.maxPoint.x = mSlideRect.minPoint.x + float(width->getIntValue(false));
    if (jovXMLElement *height = firstChild(element, "Height"))
        mSlideRect.maxPoint.y = mSlideRect.minPoint.y + float(height->getIntValue(false));
    if (jovXMLElement *duration = firstChild(element, "Duration"))
        mDuration = int(duration->getIntValue(false));
    else if (jovXMLElement *slide = firstChild(element, "SlideDuration"))
        mDuration = int(slide->getIntValue(false));
    if (jovXMLElement *outside = firstChild(element, "CloseOnOutsideClick"))
        mCloseOnOutsideClick = outside->getBoolValue(false);
    switch (jovTools::elementreading::firstLetter(firstChild(element, "Direction"))) {
    case 'u':
        mDirection = Up;
        break;
    case 'd':
        mDirection = Down;
        break;
    case 'l':
        mDirection = Left;
        break;
    case 'r':
        mDirection = Right;
        break;
    // Another letter leaves mDirection alone, so a repeated configuration keeps the earlier
    // direction.
    default:
        break;
    }
    if (firstChild(element, "ExpandingChild"))
        mExpandingChild = element->getChildValue("ExpandingChild");
}

// Works from the parent's size at the time of the call; the outputs are untouched when it returns
// false. For a parent 600 high and a drawer 200 high, Up gives closed y 601 and open y 400, while
// Down gives -200 and 0. The slide rectangle supplies the coordinate across the movement; the
// parent's edge decides the one along it.
bool Drawer::calcDrawerGeometry(int &closedX, int &closedY, int &openX, int &openY, int &width, int &height) const
{
    jovViewable *parent = getViewableParent();
    QWidget *parentWidget = parent ? parent->getWidget() : nullptr;
    if (!parentWidget)
        return false;
    const int parentWidth = parentWidget->width();
    const int parentHeight = parentWidget->height();
    width = extentOf(mSlideRect.width(), mSlideRect.minPoint.x, parentWidth);
    height = extentOf(mSlideRect.height(), mSlideRect.minPoint.y, parentHeight);
    const int left = int(mSlideRect.minPoint.x);
    const int top = int(mSlideRect.minPoint.y);
    switch (mDirection) {
    case Up:
        closedX = left;
        closedY = parentHeight + 1;
        openX = left;
        openY = parentHeight - height;
        break;
    case Down:
        closedX = left;
        closedY = -height;
        openX = left;
        openY = 0;
        break;
    case Left:
        closedX = parentWidth + 1;
        closedY = top;
        openX = parentWidth - width;
        openY = top;
        break;
    case Right:
        closedX = -width;
        closedY = top;
        openX = 0;
        openY = top;
        break;
    }
    return true;
}

void Drawer::openDrawer(bool open)
{
    if (mOpen == open || !parentWidget())
        return;
    // The cover has to go up before raise() below, or it would lie over the drawer.
    if (open && mCloseOnOutsideClick && coverHooks().show) {
        coverHooks().show(this);
        mCoverShown = true;
    }
    int closedX = 0, closedY = 0, openX = 0, openY = 0, w = 0, h = 0;
    const bool placed = calcDrawerGeometry(closedX, closedY, openX, openY, w, h);

    // A slide still running must not go on writing geometry while its end points are replaced.
    mAnimation->stop();
    if (open) {
        if (placed) {
            setGeometry(closedX, closedY, w, h);
            mAnimation->setStartValue(QRect(closedX, closedY, w, h));
            mAnimation->setEndValue(QRect(openX, openY, w, h));
            mAnimation->setDuration(mDuration);
        }
        // Above the cover.
        raise();
        // An opening that was cut short leaves its connection in place; UniqueConnection keeps a
        // reopening from adding a second.
        connect(mAnimation, &QPropertyAnimation::finished, this, &Drawer::onOpenFinished, Qt::UniqueConnection);
    } else {
        if (placed) {
            mAnimation->setStartValue(QRect(openX, openY, w, h));
            // With open y 400 and closed y 601 the end is 400 + 4 * 201 = 1204. At the default 250
            // ms the slide takes 1000 ms, and the linear curve brings the drawer to y 601 after
            // the first 250.
            mAnimation->setEndValue(
                QRect(openX + 4 * (closedX - openX), openY + 4 * (closedY - openY), w, h));
            mAnimation->setDuration(4 * mDuration);
        }
        if (mCoverShown && coverHooks().hide)
            coverHooks().hide(this);
        mCoverShown = false;
    }
    // Needed for the first opening, since the constructor hides the widget. Closing does not hide
    // it again: it comes to rest outside the parent.
    show();
    if (placed)
        mAnimation->start();
    // Set when the slide starts, not when it ends, so isOpen() tells the state the drawer is
    // heading for.
    mOpen = open;
}

void Drawer::closeDrawer()
{
    openDrawer(false);
}

void Drawer::hideAll()
{
    // Closing runs hooks that may change the set, so the loop walks a copy and looks each pointer
    // up in the live set before using it.
    const std::map<Drawer *, bool> drawers = drawerSet();
    for (const auto &entry : drawers) {
        if (drawerSet().count(entry.first))
            entry.first->closeDrawer();
    }
}

void Drawer::onOpenFinished()
{
    // Otherwise the next closing slide would run this slot too.
    disconnect(mAnimation, &QPropertyAnimation::finished, this, &Drawer::onOpenFinished);
    // The window system repaints what slid in.
    QWidget *top = window();
    if (!top || top == this)
        return;
    const QPoint at = top->pos();
    top->move(at + QPoint(1, 1));
    top->move(at);
}

void Drawer::setSlideRect(jovRect rect, bool closeFirst)
{
    if (mOpen) {
        // Must precede the assignment of mSlideRect, because the closing slide takes its size from
        // the old rectangle.
        if (closeFirst)
            closeDrawer();
        else
            setRect(rect);
    }
    mSlideRect = rect;
    if (jovViewable *child = getExpandingChild())
        child->setRect(jovRect(0.0f, rect.width(), 0.0f, rect.height()));
}

jovViewable *Drawer::getExpandingChild() const
{
    if (mExpandingChild.IsEmpty())
        return nullptr;
    jovViewable *child = jovViewable::getViewableForId(mExpandingChild);
    QWidget *widget = child ? child->getWidget() : nullptr;
    // Ids are looked up beyond this drawer, so a view that is not inside it is refused rather than
    // resized.
    if (!widget || widget == this || !isAncestorOf(widget))
        return nullptr;
    return child;
}

void Drawer::listen(ListenerEvent event, void *source)
{
    jovView::listen(event, source);
    // A closed drawer can ignore the resize: openDrawer computes its place afresh.
    if (!event.isEvent("ParentResized") || !mOpen)
        return;
    int closedX = 0, closedY = 0, openX = 0, openY = 0, w = 0, h = 0;
    if (!calcDrawerGeometry(closedX, closedY, openX, openY, w, h))
        return;
    mAnimation->stop();
    setGeometry(openX, openY, w, h);
}

void Drawer::onViewCoverClicked()
{
    // Clearing the flag first keeps openDrawer from calling the hide hook for this cover.
    mCoverShown = false;
    openDrawer(false);
}

} // namespace vornik
