/*
 * Arranges a container's children as its XML element describes and has them built.
 * configureWithXML() sets up the box or the stack first and then hands the element to the child
 * builder, which one setChildBuilder() call installs for all panels. The panel itself holds only a
 * pointer to the viewable it serves.
 */
#include "jovTools/ui/AbstractInterfacePanel.h"

#include "jovTools/ui/jovViewable.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QBoxLayout>
#include <QWidget>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

AbstractInterfacePanel::ChildBuilder &panelChildBuilder()
{
    // A local static exists from its first use, so a builder can be installed even while other
    // statics are being set up.
    static AbstractInterfacePanel::ChildBuilder builder;
    return builder;
}

QBoxLayout::Direction panelBoxDirection(char letter)
{
    switch (letter) {
    case 'd':
        return QBoxLayout::TopToBottom;
    case 'l':
        return QBoxLayout::RightToLeft;
    case 'u':
        return QBoxLayout::BottomToTop;
    default:
        return QBoxLayout::LeftToRight;
    }
}

} // namespace

AbstractInterfacePanel::AbstractInterfacePanel(jovTools::jovViewable *viewable, jovXMLElement *element)
    : mPanelViewable(viewable)
{
    if (element)
        configureWithXML(element);
}

void AbstractInterfacePanel::setChildBuilder(ChildBuilder builder)
{
    panelChildBuilder() = std::move(builder);
}

void AbstractInterfacePanel::applyChildLayout(jovXMLElement *childLayout)
{
    QWidget *widget = mPanelViewable->getWidget();
    if (!childLayout || !widget)
        return;
    const char letter = childLayout->getChildValue("Direction").ToLower().GetChar(0);
    // A stack takes no box, so Spacing and Margin are not read for it.
    if (letter == 's') {
        mPanelViewable->setStacked(true);
        return;
    }
    // A widget keeps the first layout it is given.
    if (widget->layout())
        return;
    auto *box = new QBoxLayout(panelBoxDirection(letter));
    const int spacing = int(childLayout->getChildValue("Spacing").ToLong());
    const int margin = int(childLayout->getChildValue("Margin").ToLong());
    box->setSpacing(spacing);
    box->setContentsMargins(margin, margin, margin, margin);
    // The widget owns the box from here on and deletes it.
    widget->setLayout(box);
}

int AbstractInterfacePanel::configureWithXML(jovXMLElement *element)
{
    // applyChildLayout() uses the viewable unchecked, so a null one has to stop here.
    if (!element || !mPanelViewable)
        return 0;
    applyChildLayout(jovXMLElement::getFirstChildFromPath(element, "Layout:ChildLayout"));
    // Each child places itself in the box as it configures itself, so the
    // children appear in document order.
    return panelChildBuilder() ? panelChildBuilder()(mPanelViewable, element) : 0;
}

} // namespace vornik
