/*
 * Reads a rectangle from the region's XML and answers point tests and area queries by passing them
 * on to it.
 */
#include "jovTools/spatial/jovRectangularRegion.h"

#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

jovRectangularRegion::jovRectangularRegion(jovXMLElement *element) : jovRegion(element)
{
    if (element) {
        // The ordering flag lets the corners come in either order.
        if (jovXMLElement *rectElement = element->getFirstChild("Rect"))
            rect = jovRect(rectElement, true);
    }
}

jovRectangularRegion::~jovRectangularRegion() = default;

bool jovRectangularRegion::containsPoint(const jovPosition &p)
{
    return rect.contains(p);
}

float jovRectangularRegion::getArea()
{
    return rect.getArea();
}

} // namespace jovTools
