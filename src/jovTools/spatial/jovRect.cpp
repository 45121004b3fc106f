/*
 * Stores a rectangle as two corner points and offers tests, moves and conversions on it. Ordered
 * corners are optional: constructors call checkBounds only on request, yet the containment,
 * overlap and clamping tests assume that minPoint does not exceed maxPoint. Edge rules differ
 * between methods: contains includes the edges, while overlaps ignores rectangles that merely
 * touch. Moving methods keep the size, and addPad, getUnion and operator+ return new rectangles.
 */
#include "jovTools/spatial/jovRect.h"

#include "jovTools/spatial/jovSpatialMath.h"
#include "jovTools/text/jovStringParser.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QRect>

#include <algorithm>
#include <limits>
#include <utility>

namespace jovTools {

namespace {

// Integer centre of one axis: the width truncated, made even when odd and
// positive, halved and added to the lower bound, truncated again.
float centerOf(float lo, float hi)
{
    // For 0 to 5 the width 5 becomes 6 and the centre is 3; for 10 to 14 it is 12. The comparison
    // with the largest int keeps the increment from overflowing.
    int w = truncToInt(hi - lo);
    if (w % 2 == 1 && w < std::numeric_limits<int>::max())
        w += 1;
    return float(truncToInt(float(w / 2) + lo));
}

float readCoordinate(const jovString &text)
{
    return text.IsEmpty() ? 0.0f : float(text.ToDouble());
}

} // namespace

jovRect::jovRect() : minPoint(0.0f, 0.0f), maxPoint(0.0f, 0.0f)
{
}

jovRect::jovRect(const jovString &text, bool orderCorners) : jovRect()
{
    // The text lists min x, min y, max x, max y as whole numbers, unlike the float constructor,
    // which takes both x values first. Any other count of words leaves all coordinates at 0.
    const jovStringParser parser(text, ',');
    if (parser.getWordCount() == 4) {
        minPoint.x = float(parser.getLong(0));
        minPoint.y = float(parser.getLong(1));
        maxPoint.x = float(parser.getLong(2));
        maxPoint.y = float(parser.getLong(3));
    }
    if (orderCorners)
        checkBounds();
}

jovRect::jovRect(const jovPosition &minCorner, const jovPosition &maxCorner, bool orderCorners)
    : minPoint(minCorner.x, minCorner.y), maxPoint(maxCorner.x, maxCorner.y)
{
    if (orderCorners)
        checkBounds();
}

jovRect::jovRect(float minX, float maxX, float minY, float maxY, bool orderCorners)
    : minPoint(minX, minY), maxPoint(maxX, maxY)
{
    if (orderCorners)
        checkBounds();
}

jovRect::jovRect(const jovRect &other, bool orderCorners)
    : jovXMLSaver(), jovSpatialObject(), minPoint(other.minPoint.x, other.minPoint.y),
      maxPoint(other.maxPoint.x, other.maxPoint.y)
{
    if (orderCorners)
        checkBounds();
}

jovRect::jovRect(jovXMLElement *element, bool orderCorners) : jovRect()
{
    if (element) {
        minPoint.x = readCoordinate(element->getChildValue("MinX"));
        minPoint.y = readCoordinate(element->getChildValue("MinY"));
        // A width takes precedence over MaxX: MinX 10 with Width 30 gives a right edge of 40
        // whatever MaxX says. Height and MaxY work the same way.
        const jovString width = element->getChildValue("Width");
        maxPoint.x = width.IsEmpty() ? readCoordinate(element->getChildValue("MaxX"))
                                     : minPoint.x + readCoordinate(width);
        const jovString height = element->getChildValue("Height");
        maxPoint.y = height.IsEmpty() ? readCoordinate(element->getChildValue("MaxY"))
                                      : minPoint.y + readCoordinate(height);
    }
    if (orderCorners)
        checkBounds();
}

// QRect's right and bottom name the last pixel inside, so 1 is added to get the outer edge: a
// QRect at 0 with width 10 has right 9 and gives max x 10. toNativeRect takes the 1 off again.
jovRect::jovRect(const QRect &rect)
    : minPoint(float(rect.left()), float(rect.top())), maxPoint(float(rect.right() + 1), float(rect.bottom() + 1))
{
}

jovRect::~jovRect() = default;

void jovRect::checkBounds()
{
    // Each axis is ordered by itself, so the result may mix coordinates of both corners: (5, 0)
    // and (1, 9) become (1, 0) and (5, 9).
    if (minPoint.x > maxPoint.x)
        std::swap(minPoint.x, maxPoint.x);
    if (minPoint.y > maxPoint.y)
        std::swap(minPoint.y, maxPoint.y);
}

// Gives p as fractions of the size, 0 at minPoint and 1 at maxPoint, without clamping points
// outside. The width and height must not be 0.
jovPosition jovRect::getRelativePosition(jovPosition p) const
{
    return jovPosition((p.x - minPoint.x) / width(), (p.y - minPoint.y) / height());
}

bool jovRect::contains(const jovPosition &p) const
{
    return minPoint.x <= p.x && p.x <= maxPoint.x && minPoint.y <= p.y && p.y <= maxPoint.y;
}

bool jovRect::contains(const jovRect &r, bool *fitsX, bool *fitsY) const
{
    const bool inX = r.minPoint.x >= minPoint.x && maxPoint.x >= r.maxPoint.x;
    const bool inY = r.minPoint.y >= minPoint.y && maxPoint.y >= r.maxPoint.y;
    if (fitsX)
        *fitsX = inX;
    if (fitsY)
        *fitsY = inY;
    return inX && inY;
}

// Tests the whole line through p, so reversing dir changes nothing. For the rectangle (0, 0) to
// (10, 10), p = (20, 5) and dir = (-4, 1), the slope is -0.25 and the intercept 10, so the line
// meets the edge x = 10 at y = 7.5.
bool jovRect::intersectsLine(jovPosition p, jovPosition dir, jovPosition *hit) const
{
    if (dir.x == 0.0f && dir.y == 0.0f)
        return false;
    // The scratch point stands in for a null hit, so the code below can write without checking.
    jovPosition scratch;
    if (!hit)
        hit = &scratch;

    const jovPosition c = center();
    // Only the horizontal and the vertical edge on p's side of the centre are candidates, which
    // makes the reported point lie on the side facing p.
    const float yS = c.y < p.y ? maxPoint.y : minPoint.y;
    const float xS = c.x < p.x ? maxPoint.x : minPoint.x;

    // A vertical line has no finite slope and is handled apart; here hit is written even when the
    // result is false.
    if (dir.x == 0.0f) {
        hit->x = p.x;
        hit->y = yS;
        return minPoint.x <= p.x && p.x <= maxPoint.x;
    }

    const float slope = dir.y / dir.x;
    const float intercept = p.y - p.x * slope;
    const float yV = slope * xS + intercept;
    if (minPoint.y <= yV && yV <= maxPoint.y) {
        hit->x = xS;
        hit->y = yV;
        return true;
    }
    // For a horizontal line that missed above, the division by a zero slope gives an infinity,
    // which fails the range test that follows.
    const float xH = (yS - intercept) / slope;
    if (minPoint.x <= xH && xH <= maxPoint.x) {
        hit->x = xH;
        hit->y = yS;
        return true;
    }
    return false;
}

jovPosition jovRect::center() const
{
    return jovPosition(centerOf(minPoint.x, maxPoint.x), centerOf(minPoint.y, maxPoint.y));
}

jovPosition jovRect::centerF() const
{
    return jovPosition((maxPoint.x + minPoint.x) * 0.5f, (maxPoint.y + minPoint.y) * 0.5f);
}

jovRect jovRect::addPad(int n) const
{
    const float pad = float(n);
    // Each side moves by n, so the size grows by 2n. A negative n shrinks the rectangle, and if
    // the sides cross they are put back in order: 0 to 4 with n = -3 becomes 3 to 1, then 1 to 3.
    return jovRect(minPoint.x - pad, maxPoint.x + pad, minPoint.y - pad, maxPoint.y + pad, true);
}

jovRect jovRect::operator+(const jovPosition &p) const
{
    return jovRect(minPoint.x + p.x, maxPoint.x + p.x, minPoint.y + p.y, maxPoint.y + p.y, true);
}

jovRect &jovRect::operator=(const jovRect &other)
{
    minPoint = other.minPoint;
    maxPoint = other.maxPoint;
    return *this;
}

jovRect jovRect::getUnion(jovRect r) const
{
    // Rectangles without area count as well: joining a default one with (5, 5) to (8, 8) gives (0,
    // 0) to (8, 8).
    return jovRect(std::min(minPoint.x, r.minPoint.x), std::max(maxPoint.x, r.maxPoint.x),
                   std::min(minPoint.y, r.minPoint.y), std::max(maxPoint.y, r.maxPoint.y), false);
}

bool jovRect::overlaps(const jovRect &r) const
{
    // Two rectangles are apart when one ends at or before the start of the other on some axis, so
    // x ranges 0 to 5 and 5 to 9 do not overlap.
    return !(r.minPoint.y >= maxPoint.y || minPoint.y >= r.maxPoint.y || r.minPoint.x >= maxPoint.x ||
             minPoint.x >= r.maxPoint.x);
}

void jovRect::moveTo(const jovPosition &p, bool asCenter)
{
    // The size is read before minPoint changes, because maxPoint is rebuilt from it.
    const float w = width();
    const float h = height();
    minPoint.x = asCenter ? p.x - w * 0.5f : p.x;
    minPoint.y = asCenter ? p.y - h * 0.5f : p.y;
    maxPoint.x = minPoint.x + w;
    maxPoint.y = minPoint.y + h;
}

namespace {
// The whole-unit shift that brings [lo, hi] inside [outerLo, outerHi]; the
// lower side wins when the range is larger than the outer one.
int fitShift(float lo, float hi, float outerLo, float outerHi)
{
    // For 12 to 18 inside 0 to 15, dLow is -12 and dHigh is -3, so the shift is -3 and the range
    // becomes 9 to 15.
    const int dLow = truncToInt(outerLo - lo);
    const int dHigh = truncToInt(outerHi - hi);
    if (dLow > 0)
        return dLow;
    if (dHigh < 0)
        return dHigh;
    return 0;
}
} // namespace

void jovRect::fitWithin(const jovRect &outer, bool fitX, bool fitY)
{
    if (fitX) {
        // Both edges get the same shift, so the rectangle is moved and not cut; an axis whose flag
        // is off stays put.
        const float shift = float(fitShift(minPoint.x, maxPoint.x, outer.minPoint.x, outer.maxPoint.x));
        minPoint.x += shift;
        maxPoint.x += shift;
    }
    if (fitY) {
        const float shift = float(fitShift(minPoint.y, maxPoint.y, outer.minPoint.y, outer.maxPoint.y));
        minPoint.y += shift;
        maxPoint.y += shift;
    }
}

bool jovRect::hasPositiveArea() const
{
    return maxPoint.x > minPoint.x && maxPoint.y > minPoint.y;
}

float jovRect::getArea() const
{
    return width() * height();
}

QRect jovRect::toNativeRect() const
{
    // This QRect constructor takes inclusive corners, hence the 1 subtracted; equal x edges give a
    // right one below left, which Qt treats as width 0.
    return QRect(QPoint(truncToInt(minPoint.x), truncToInt(minPoint.y)),
                 QPoint(truncToInt(maxPoint.x) - 1, truncToInt(maxPoint.y) - 1));
}

namespace {
jovXMLElement *pointElement(const char *name, const jovPosition &p)
{
    jovXMLElement *element = new jovXMLElement(jovString(name));
    element->addElement(new jovXMLElement(jovString("X"), jovString::stringFromFloat(p.x)));
    element->addElement(new jovXMLElement(jovString("Y"), jovString::stringFromFloat(p.y)));
    return element;
}
} // namespace

// Nests each corner as an element with its own X and Y children, and hands the caller a newly
// allocated tree.
jovXMLElement *jovRect::makeXMLRepresentation()
{
    jovXMLElement *element = new jovXMLElement(jovString("Rectangle"));
    element->addElement(pointElement("MinPoint", minPoint));
    element->addElement(pointElement("MaxPoint", maxPoint));
    return element;
}

} // namespace jovTools
