/*
 * Sorts a view's click actions by modifier key and picks the kind of region that fits an XML
 * element. The factory looks only at the shape child; the constructor it calls then runs the base
 * constructor, which collects the action strings before the derived class reads its shape.
 */
#include "jovTools/spatial/jovRegion.h"

#include "jovTools/spatial/jovCircularRegion.h"
#include "jovTools/spatial/jovRectangularRegion.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

jovRegion::jovRegion(jovXMLElement *element)
{
    if (!element)
        return;
    // Children with other names, such as the shape itself, are passed over.
    for (jovXMLElement *child : element->getAllChildren()) {
        const jovString name = child->getName();
        if (name == "Action")
            addAction(child->getValue(false), REGION_CLICK_ACTION);
        else if (name == "ShiftKeyAction")
            addAction(child->getValue(false), REGION_SHIFT_CLICK_ACTION);
        else if (name == "ControlKeyAction")
            addAction(child->getValue(false), REGION_CONTROL_CLICK_ACTION);
    }
}

jovRegion::~jovRegion() = default;

void jovRegion::addAction(const jovString &action, RegionActionType type)
{
    switch (type) {
    case REGION_SHIFT_CLICK_ACTION:
        shiftClickActions.push_back(action);
        break;
    case REGION_CONTROL_CLICK_ACTION:
        controlClickActions.push_back(action);
        break;
    default:
        clickActions.push_back(action);
        break;
    }
}

const std::vector<jovString> &jovRegion::getActions(RegionActionType type) const
{
    switch (type) {
    case REGION_SHIFT_CLICK_ACTION:
        return shiftClickActions;
    case REGION_CONTROL_CLICK_ACTION:
        return controlClickActions;
    default:
        return clickActions;
    }
}

jovRegion *jovRegion::createRegionFromXML(jovXMLElement *element)
{
    if (!element)
        return nullptr;
    // Tested before the circle, so an element holding both shapes becomes a rectangle. With
    // neither shape, nothing is allocated.
    if (element->getFirstChild("Rect"))
        return new jovRectangularRegion(element);
    if (element->getFirstChild("Circle"))
        return new jovCircularRegion(element);
    return nullptr;
}

} // namespace jovTools
