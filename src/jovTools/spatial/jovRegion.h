#pragma once
// A clickable area read from a view's XML: a rectangle or a circle with three
// lists of action strings, for a plain click, a click with shift held and a
// click with control held. The owning view performs the list that matches the
// modifier keys when the pointer is pressed inside the region.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {

class jovPosition;
class jovXMLElement;

// Which click a region action answers.
enum RegionActionType {
    REGION_CLICK_ACTION = 0,
    REGION_SHIFT_CLICK_ACTION = 1,
    REGION_CONTROL_CLICK_ACTION = 2
};

class jovRegion
{
public:
    // Reads the "Action", "ShiftKeyAction" and "ControlKeyAction" children
    // (in document order); a null element gives empty lists.
    explicit jovRegion(jovXMLElement *element);
    virtual bool containsPoint(const jovPosition &p) = 0;
    virtual float getArea() = 0;
    virtual ~jovRegion();

    // Appends to the list of the type; any other value than shift or
    // control goes to the plain-click list.
    void addAction(const jovString &action, RegionActionType type);
    const std::vector<jovString> &getActions(RegionActionType type) const;

    // A rectangular region when the element has a "Rect" child, else a
    // circular one when it has a "Circle" child, else null. The caller owns it.
    static jovRegion *createRegionFromXML(jovXMLElement *element);

    std::vector<jovString> clickActions;
    std::vector<jovString> shiftClickActions;
    std::vector<jovString> controlClickActions;
};

} // namespace jovTools
