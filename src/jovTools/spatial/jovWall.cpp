/*
 * Classifies a wall by the differences between its end points, and uses that class to choose how
 * the length is measured. It also writes the wall as XML.
 */
#include "jovTools/spatial/jovWall.h"

#include "jovTools/xml/jovXMLElement.h"

#include <cmath>

namespace jovTools {

namespace {
const double kWallTolerance = 1e-7;

jovXMLElement *endPointElement(const jovPosition &p)
{
    jovXMLElement *element = new jovXMLElement(jovString("EndPoint"));
    element->addElement(new jovXMLElement(jovString("X"), jovString::stringFromFloat(p.x)));
    element->addElement(new jovXMLElement(jovString("Y"), jovString::stringFromFloat(p.y)));
    return element;
}
} // namespace

jovWall::jovWall(const jovPosition &start, const jovPosition &end)
    : startPoint(start.x, start.y), endPoint(end.x, end.y)
{
}

jovWall::~jovWall() = default;

int jovWall::getLineOrientation() const
{
    const float dx = startPoint.x - endPoint.x;
    const float dy = startPoint.y - endPoint.y;
    // Tested first, so a wall of zero length counts as vertical.
    if (std::fabs(double(dx)) < kWallTolerance)
        return VERTICAL;
    if (std::fabs(double(dy)) < kWallTolerance)
        return HORIZONTAL;
    // From (0,0) to (2,3) the differences are -2 and -3, the product is 6 and the wall is rising.
    // Swapping the ends flips both signs and gives the same answer.
    const double product = double(dx) * double(dy);
    if (product > 0.0)
        return RISING;
    if (product < 0.0)
        return FALLING;
    return UNDEFINED;
}

float jovWall::getLength() const
{
    switch (getLineOrientation()) {
    case HORIZONTAL:
        return std::fabs(startPoint.x - endPoint.x);
    case VERTICAL:
        return std::fabs(startPoint.y - endPoint.y);
    default:
        return startPoint.getDistanceTo(endPoint);
    }
}

jovXMLElement *jovWall::makeXMLRepresentation()
{
    jovXMLElement *element = new jovXMLElement(jovString("Line"));
    // Both children share one name, so their order alone tells start from end.
    element->addElement(endPointElement(startPoint));
    element->addElement(endPointElement(endPoint));
    return element;
}

} // namespace jovTools
