/*
 * Builds and queries a polyline held as a plain vector of points. The add variants funnel into
 * add(float, float, bool), the single place where a point is appended and straightened, so a
 * change there reaches addNoBounce and replaceLastPoint too. Hit testing walks the consecutive
 * pairs of points, so a line needs two points before it can be hit.
 */
#include "jovTools/spatial/jovLine.h"

#include <cmath>

namespace jovTools {

jovLine::jovLine(const jovColor &color, int width) : color(color), width(width)
{
}

jovLine::jovLine(const jovLine &other) : jovSelectable(), color(other.color), width(other.width), points(other.points)
{
}

jovLine::~jovLine() = default;

bool jovLine::getPoint(int i, jovPosition *out) const
{
    if (i < 0 || i >= int(points.size()))
        return false;
    if (out)
        *out = points[size_t(i)];
    return true;
}

void jovLine::add(float x, float y, bool straighten)
{
    if (points.empty() || !straighten) {
        points.emplace_back(x, y);
        return;
    }
    // Straightening is measured from the stored last point, which may itself have been
    // straightened: after (10, 10), adding (14, 12) changes x by 4 and y by 2, so (14, 10) is
    // stored.
    const jovPosition &last = points.back();
    if (std::fabs(x - last.x) > std::fabs(y - last.y))
        points.emplace_back(x, last.y);
    else
        points.emplace_back(last.x, y);
}

void jovLine::add(const jovPosition &p, bool straighten)
{
    add(p.x, p.y, straighten);
}

void jovLine::addNoBounce(const jovPosition &p, bool straighten)
{
    if (!points.empty() && p == points.back())
        return;
    if (points.size() >= 2 && p == points[points.size() - 2])
        return;
    add(p, straighten);
}

void jovLine::replaceLastPoint(const jovPosition &p, bool straighten)
{
    // The old last point goes first so that straightening is measured from the point before it.
    if (!points.empty())
        points.pop_back();
    add(p, straighten);
}

void jovLine::movePos(float dx, float dy)
{
    for (jovPosition &p : points) {
        p.x += dx;
        p.y += dy;
    }
}

bool jovLine::isPtOnLine(const jovPosition &p, float tolerance) const
{
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const jovPosition &a = points[i];
        const jovPosition &b = points[i + 1];
        // Far beyond the segment's box, widened by the tolerance.
        if ((p.x < a.x - tolerance && p.x < b.x - tolerance) || (p.x > a.x + tolerance && p.x > b.x + tolerance) ||
            (p.y < a.y - tolerance && p.y < b.y - tolerance) || (p.y > a.y + tolerance && p.y > b.y + tolerance))
            continue;
        // Perpendicular distance to the line through a and b; a segment of
        // no length gives NaN and never matches.
        const float cross = (a.y - p.y) * (b.x - a.x) - (a.x - p.x) * (b.y - a.y);
        const float dx = b.x - a.x, dy = b.y - a.y;
        // The cross product divided by the segment's length is the signed distance: for a = (0,
        // 0), b = (10, 0) and p = (5, 2) it is -20 / 10 = -2, a hit with tolerance 3 but not with
        // 2.
        const float d = float(double(cross) / std::sqrt(double(dy * dy) + double(dx * dx)));
        if (std::fabs(d) < tolerance)
            return true;
    }
    return false;
}

} // namespace jovTools
