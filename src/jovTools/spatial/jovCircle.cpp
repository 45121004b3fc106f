/*
 * Tests points and other circles by comparing squared distances, which needs no square root, and
 * writes the circle out as a small tree of XML elements.
 */
#include "jovTools/spatial/jovCircle.h"

#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

jovCircle::jovCircle(const jovPosition &center, float radius) : center(center.x, center.y), radius(radius)
{
}

jovCircle::jovCircle(float cx, float cy, float radius) : center(cx, cy), radius(radius)
{
}

jovCircle::~jovCircle() = default;

bool jovCircle::contains(const jovPosition &p) const
{
    const float dx = p.x - center.x;
    const float dy = p.y - center.y;
    // With radius 5 and a point 3 and 4 away from the centre, 25 >= 25 holds, so the edge is
    // inside.
    return radius * radius >= dx * dx + dy * dy;
}

bool jovCircle::overlaps(const jovCircle &other, float margin) const
{
    const float reach = radius + other.radius + margin;
    // Radii 2 and 3 with centres 5 apart give 25 > 25, no overlap; a margin of 1 makes it 36 > 25.
    return reach * reach > center.getSquareDistanceTo(other.center);
}

float jovCircle::getArea() const
{
    // Multiplies in double and rounds to float once, at the end.
    return float(3.1415926538 * double(radius) * double(radius));
}

jovXMLElement *jovCircle::makeXMLRepresentation()
{
    jovXMLElement *element = new jovXMLElement(jovString("Circle"));
    jovXMLElement *centerElement = new jovXMLElement(jovString("Center"));
    centerElement->addElement(new jovXMLElement(jovString("X"), jovString::stringFromFloat(center.x)));
    centerElement->addElement(new jovXMLElement(jovString("Y"), jovString::stringFromFloat(center.y)));
    element->addElement(centerElement);
    element->addElement(new jovXMLElement(jovString("Radius"), jovString::stringFromFloat(radius)));
    return element;
}

} // namespace jovTools
