/*
 * Joins a native widget and a viewable in one object.
 */
#include "jovTools/ui/jovViewableWidget.h"

namespace jovTools {

// QWidget is constructed first, so the viewable base receives a widget that already exists.
jovViewableWidget::jovViewableWidget(jovViewable *parent)
    : QWidget(parent ? parent->getWidget() : nullptr), jovViewable(parent, this, nullptr)
{
    addViewableType("NativeView");
}

jovViewableWidget::~jovViewableWidget() = default;

void jovViewableWidget::saveViewableSubclassData(jovXMLElement *, jovSavedImages *) {}

jovString jovViewableWidget::getViewableSaveType()
{
    return "View";
}

jovString jovViewableWidget::getSpeakableText(bool *)
{
    return jovString();
}

} // namespace jovTools
