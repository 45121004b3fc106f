/*
 * Provides the point arithmetic, line geometry, grid snapping and conversions used by the spatial
 * types. The operators and the midpoint return new points, while normalize, snap and fitWithinRect
 * change the point in place. Distances between points are computed in float, whereas the
 * line-equation methods widen to double before subtracting.
 */
#include "jovTools/spatial/jovPosition.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/spatial/jovSpatialMath.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QPoint>

#include <algorithm>
#include <cmath>

namespace jovTools {

namespace {
const double kPi = 3.1415926538;
const double kHalfPi = 1.5707963269;
} // namespace

jovPosition::jovPosition(jovXMLElement *element) : jovPosition()
{
    if (!element)
        return;
    if (jovXMLElement *child = element->getFirstChild("X", "", "", false, false))
        x = float(child->getFloatValue(false));
    if (jovXMLElement *child = element->getFirstChild("Y", "", "", false, false))
        y = float(child->getFloatValue(false));
}

jovPosition::jovPosition(const jovString &text)
    : jovPosition(float(text.BeforeFirst(',', true).ToDouble()), float(text.AfterFirst(',', true).ToDouble()))
{
}

jovPosition::jovPosition(const QPoint &point) : jovPosition(float(point.x()), float(point.y()))
{
}

// The constructors install this as cloneFunction. The cast is unchecked, so object must really be
// a jovPosition; the result is a newly allocated copy that the caller has to release.
jovCloneableObject *jovPosition::cloneJovPosition(jovCloneableObject *object)
{
    const jovPosition *position = static_cast<jovPosition *>(object);
    return new jovPosition(position->x, position->y);
}

float jovPosition::getDistanceTo(const jovPosition &p) const
{
    return std::sqrt(getSquareDistanceTo(p));
}

float jovPosition::getSquareDistanceTo(const jovPosition &p) const
{
    const float dx = x - p.x;
    const float dy = y - p.y;
    return dx * dx + dy * dy;
}

double jovPosition::getPreciseSquareDistanceTo(double px, double py) const
{
    const double dx = double(x) - px;
    const double dy = double(y) - py;
    return dx * dx + dy * dy;
}

jovPosition jovPosition::operator*(float k) const
{
    return jovPosition(x * k, y * k);
}

jovPosition jovPosition::operator+(const jovPosition &p) const
{
    return jovPosition(x + p.x, y + p.y);
}

jovPosition jovPosition::operator-(const jovPosition &p) const
{
    return jovPosition(x - p.x, y - p.y);
}

jovPosition jovPosition::getMidpointBetween(const jovPosition &p) const
{
    return jovPosition((x + p.x) * 0.5f, (y + p.y) * 0.5f);
}

void jovPosition::getLineThrough(const jovPosition &p, double &slope, double &intercept) const
{
    slope = (double(p.y) - double(y)) / (double(p.x) - double(x));
    intercept = double(y) - slope * double(x);
}

float jovPosition::getSquareDistanceToLineSegment(const jovPosition &a, const jovPosition &b) const
{
    const float abx = b.x - a.x;
    const float aby = b.y - a.y;
    const float lengthSquared = abx * abx + aby * aby;
    // A segment of no length is its end point (rather than a NaN distance).
    if (lengthSquared == 0.0f)
        return getSquareDistanceTo(a);
    // t is the projection of this point onto the segment as a fraction of its length. For a = (0,
    // 0) and b = (10, 0), the point (3, 4) gives t = 0.3 and a squared distance of 16; the point
    // (13, 4) gives t = 1.3, past the end, so the nearer end point decides with 9 + 16 = 25.
    const float t = ((x - a.x) * abx + (y - a.y) * aby) / lengthSquared;
    if (t < 0.0f || t > 1.0f)
        return std::min(getSquareDistanceTo(a), getSquareDistanceTo(b));
    return getSquareDistanceTo(jovPosition(a.x + abx * t, a.y + aby * t));
}

void jovPosition::getPerpLineInterPtAndDist(double m, double b, double &pm, double &pb, double &ix, double &iy,
                                            double &d2) const
{
    // Perpendicular slopes multiply to -1, so m must not be 0. For the line y = x and the point
    // (0, 2) this gives pm = -1 and pb = 2, the foot (1, 1) and a squared distance of 2.
    pm = -1.0 / m;
    pb = double(x) / m + double(y);
    ix = (pb - b) / (m - pm);
    iy = ix * pm + pb;
    d2 = (double(x) - ix) * (double(x) - ix) + (double(y) - iy) * (double(y) - iy);
}

double jovPosition::getAngleWithXAxis() const
{
    // An x this close to 0 is handled apart so that the quotient below is not taken over a
    // vanishing divisor.
    if (std::fabs(double(x)) < 1e-7)
        return y > 0.0f ? kHalfPi : -kHalfPi;
    // The arctangent alone cannot tell opposite quadrants apart, so for negative x half a turn is
    // added or taken away: (-1, 1) goes from -pi/4 to 3pi/4, and (-1, -1) from pi/4 to -3pi/4.
    const double a = std::atan(double(y) / double(x));
    if (x < 0.0f && a < 0.0)
        return a + kPi;
    if (x < 0.0f && a > 0.0)
        return a - kPi;
    return a;
}

bool jovPosition::normalize()
{
    const float length = std::sqrt(y * y + x * x);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length > 0.0f))
        return false;
    x /= length;
    y /= length;
    return true;
}

namespace {
float snapValue(float v, float step)
{
    const float steps = v / step;
    // Beyond the int range (or NaN) there is no grid line to count.
    if (!(std::fabs(steps) < 2147483520.0f))
        return v;
    // The conversion drops the fraction towards zero, so sign points to the next grid line away
    // from zero. With step 5, the value 7 lies between 5 and 10 and snaps to 5; -7.5 is equally
    // far from -5 and -10, fails the strict comparison and snaps to -10.
    const int k = int(steps);
    const int sign = v < 0.0f ? -1 : 1;
    const float nearLine = float(k) * step;
    const float farLine = float(k + sign) * step;
    return (v - nearLine) * float(sign) < (farLine - v) * float(sign) ? nearLine : farLine;
}
} // namespace

void jovPosition::snap(float stepX, float stepY)
{
    if (stepX > 0.0f)
        x = snapValue(x, stepX);
    if (stepY > 0.0f)
        y = snapValue(y, stepY);
}

void jovPosition::fitWithinRect(const jovRect &r)
{
    // The lower bound is applied last, so it wins if the rectangle's corners are not ordered.
    x = std::max(r.minPoint.x, std::min(r.maxPoint.x, x));
    y = std::max(r.minPoint.y, std::min(r.maxPoint.y, y));
}

jovString jovPosition::toString(bool asInts) const
{
    if (asInts)
        return jovString::stringFromInt(truncToInt(x)) + "," + jovString::stringFromInt(truncToInt(y));
    return jovString::stringFromFloat(x) + "," + jovString::stringFromFloat(y);
}

QPoint jovPosition::toNativePoint() const
{
    return QPoint(truncToInt(x), truncToInt(y));
}

QPoint jovPosition::toQPoint() const
{
    return toNativePoint();
}

// The child names match those read by the constructor that takes an element, so they must change
// together.
jovXMLElement *jovPosition::makeXMLRepresentation()
{
    jovXMLElement *element = new jovXMLElement(jovString("Position"));
    element->addElement(new jovXMLElement(jovString("X"), jovString::stringFromFloat(x)));
    element->addElement(new jovXMLElement(jovString("Y"), jovString::stringFromFloat(y)));
    return element;
}

} // namespace jovTools
