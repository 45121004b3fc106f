/*
 * Description-built panels that settle their children's rectangles again when they are resized.
 * Configuration runs from the base class outwards: the view's settings and the children first,
 * then what depends on them, such as the least size, the full-screen size or the ratio to keep.
 * The constructors configure at once, so a panel's children exist before the constructor of a
 * class derived from it goes on. The fixed-aspect view relies on this: it picks its child and sets
 * its ratio there, and each later resize places the child by them.
 */
#include "ui/shell/InterfacePanel.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QGuiApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

namespace vornik {

using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

// ---------------------------------------------------------------------------
// the generic panel

InterfacePanel::InterfacePanel(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                               jovXMLElement *element)
    : jovView(parent, tool, true), AbstractInterfacePanel(this, nullptr)
{
    addViewableType("InterfacePanel");
    addViewableType("InfoViewParent");
    addContextMenuOption("Copy View", this);
    addContextMenuOption("Print", this);
    // Inside this constructor the call reaches this class's version, even when a derived panel is
    // being made. The two view types are added before it because it also builds the children.
    configureWithXML(element);
}

InterfacePanel::~InterfacePanel() = default;

void InterfacePanel::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovView::configureWithXML(element);
    AbstractInterfacePanel::configureWithXML(element);
    // A laid-out panel never shrinks below its configured rectangle, nor
    // below what its children need side by side (their own least sizes, the
    // spacing and the margins), so that they never lie over one another.
    // Children are built first, so nested panels have raised theirs already.
    QSize least = size();
    // The larger value counts in each direction: a panel of 200 by 100 whose layout needs 260 by
    // 80 gets a least size of 260 by 100. Without a layout the panel's own size stands.
    if (QLayout *box = layout())
        least = least.expandedTo(box->minimumSize());
    setMinimumSize(least);
    if (jovXMLElement *group = element->getFirstChild("RadioPanelGroup")) {
        if (!getViewId().IsEmpty())
            mRadioPanelGroup = group->getValue(false);
    }
}

void InterfacePanel::saveViewableSubclassData(jovXMLElement *element, jovTools::jovSavedImages *)
{
    if (element && !mRadioPanelGroup.IsEmpty())
        element->addElement(new jovXMLElement(jovString("RadioPanelGroup"), mRadioPanelGroup));
}

jovString InterfacePanel::getViewableSaveType()
{
    return "InterfacePanel";
}

void InterfacePanel::onResize()
{
    if (isStacked()) {
        const jovRect client = getClientRect();
        for (jovTools::jovViewable *child : getViewableChildren())
            child->setRect(client);
    }
    jovView::onResize();
}

// ---------------------------------------------------------------------------
// the main panel

MainInterfacePanel::MainInterfacePanel(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                       jovXMLElement *element)
    : InterfacePanel(parent, tool, nullptr)
{
    // The base constructor was given a null element and so configured nothing. Handing it the
    // element would run the base version, without the full-screen step, and this call would then
    // configure a second time.
    MainInterfacePanel::configureWithXML(element);
}

void MainInterfacePanel::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    InterfacePanel::configureWithXML(element);
    // This step must follow the panel's configuration, which sets a minimum size of its own and
    // would replace the one set below. Equal minimum and maximum sizes then hold the panel at the
    // screen's size.
    if (!jovTools::programkeys::flag("fullscreen"))
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = screen->size();
    setMinimumSize(size);
    setMaximumSize(size);
    // The rectangle takes both x values before both y values: a screen of 1920 by 1080 gives 0,
    // 1920, 0, 1080.
    setRect(jovRect(0.0f, float(size.width()), 0.0f, float(size.height())));
}

void MainInterfacePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The qualified call passes over InterfacePanel::onResize, so the step that sizes the pages of
    // a stack does not run from here.
    jovView::onResize();
    updateViewable();
}

// ---------------------------------------------------------------------------
// the fixed-aspect view

FixedAspectView::FixedAspectView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                 jovXMLElement *element)
    : InterfacePanel(parent, tool, element)
{
    addViewableType("FixedAspectView");
    // The base constructor has already built the children. If there are none, mChild stays null
    // and placeChild does nothing.
    const std::vector<jovTools::jovViewable *> children = getViewableChildren();
    mChild = children.empty() ? nullptr : children.front();
    setTransparent(true);
    // The ratio of the configured rectangle; none for a rectangle without height.
    setAspectRatio(height() > 0 ? float(width()) / float(height()) : -1.0f);
    // A resize during the base constructor could not reach this class's onResize, so the first
    // placing is done here, once child and ratio are set.
    placeChild();
}

FixedAspectView::~FixedAspectView() = default;

void FixedAspectView::adoptElement(std::unique_ptr<jovXMLElement> element)
{
    mOwnedElement = std::move(element);
}

void FixedAspectView::onResize()
{
    placeChild();
    InterfacePanel::onResize();
}

void FixedAspectView::placeChild()
{
    const std::vector<jovTools::jovViewable *> children = getViewableChildren();
    // The view does not own mChild, which may have gone since. The pointer is only compared with
    // the present children until it is found among them.
    const bool childAlive = mChild && std::find(children.begin(), children.end(), mChild) != children.end();
    const float ratio = getAspectRatio();
    if (childAlive) {
        const jovRect client = getClientRect();
        const float w = client.width();
        const float h = client.height();
        // Testing the height here also keeps the division in the next condition from dividing by
        // zero.
        if (ratio <= 0.0f || h <= 0.0f) {
            mChild->setRect(client);
        } else if (w / h > ratio) {
            // Too wide, so the height is filled: at ratio 2 a client of 500 by 200 gives left 50
            // and a child from x 50 to 450.
            const float left = (w - ratio * h) / 2.0f;
            mChild->setRect(jovRect(left, left + ratio * h, client.minPoint.y, client.maxPoint.y));
        } else {
            // Too tall or just right, so the width is filled: at ratio 2 a client of 400 by 300
            // gives top 50 and a child from y 50 to 250.
            const float top = (h - w / ratio) / 2.0f;
            mChild->setRect(jovRect(client.minPoint.x, client.maxPoint.x, top, top + w / ratio));
        }
    }
}

} // namespace vornik
