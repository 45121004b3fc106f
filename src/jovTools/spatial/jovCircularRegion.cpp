/*
 * Reads a circle from the element that the jovRegion base is also built from, then answers point
 * and area queries with it.
 */
#include "jovTools/spatial/jovCircularRegion.h"

#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

jovCircularRegion::jovCircularRegion(jovXMLElement *element) : jovRegion(element)
{
    if (!element)
        return;
    if (jovXMLElement *circle = element->getFirstChild("Circle")) {
        if (jovXMLElement *centerElement = circle->getFirstChild("Center")) {
            jovXMLElement *x = centerElement->getFirstChild("X");
            jovXMLElement *y = centerElement->getFirstChild("Y");
            // The centre changes only when both coordinates are there, so a lone X or Y does not
            // mix with the default.
            if (x && y)
                center = jovPosition(float(x->getFloatValue(false)), float(y->getFloatValue(false)));
        }
    }
    if (jovXMLElement *radiusElement = element->getFirstChild("Radius"))
        radius = float(radiusElement->getFloatValue(false));
}

jovCircularRegion::~jovCircularRegion() = default;

bool jovCircularRegion::containsPoint(const jovPosition &p)
{
    // A radius of 0 still contains the centre itself, as 0 <= 0.
    return center.getSquareDistanceTo(p) <= radius * radius;
}

float jovCircularRegion::getArea()
{
    return float(3.1415926538 * double(radius) * double(radius));
}

} // namespace jovTools
