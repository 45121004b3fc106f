#pragma once
// A polyline the user draws on a canvas: points are appended while the mouse
// moves, optionally straightened into horizontal or vertical runs; the line
// can be moved, hit-tested with a tolerance and drawn. A selected line draws
// two pixels thicker.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/base/jovSelectable.h"

#include <vector>

namespace jovTools {

class jovGraphicsTool;

class jovLine : public jovSelectable
{
public:
    jovLine(const jovColor &color, int width);
    // Copies points, colour and width; the copy starts not selected.
    jovLine(const jovLine &other);
    jovLine &operator=(const jovLine &other) = default;
    virtual ~jovLine();

    int getPointCount() const { return int(points.size()); }
    // Copies point i into out; false (out untouched) when i is out of range.
    bool getPoint(int i, jovPosition *out) const;

    // Appends (x, y); with straighten set and a previous point, the new point
    // keeps the coordinate of the larger change and takes the previous
    // point's other coordinate (equal changes give a vertical run).
    void add(float x, float y, bool straighten);
    void add(const jovPosition &p, bool straighten);
    // As add, but ignores a point equal to the last point or to the one
    // before it, so a drag that wobbles between two pixels piles up nothing.
    void addNoBounce(const jovPosition &p, bool straighten);
    // Removes the last point (if any), then adds p.
    void replaceLastPoint(const jovPosition &p, bool straighten);
    void movePos(float dx, float dy);
    // Whether p lies within the tolerance of one of the segments.
    bool isPtOnLine(const jovPosition &p, float tolerance) const;

    // Draws the segments with the line's colour and width through the drawing
    // tool (setForeground, setThickness, drawLine). Any tool type offering
    // those three operations can be passed; a line of fewer than two points
    // draws nothing.
    template <class Tool = jovGraphicsTool>
    void draw(Tool *tool) const
    {
        if (!tool || points.size() < 2)
            return;
        tool->setForeground(color);
        tool->setThickness(float(getSelected() ? width + 2 : width));
        for (size_t i = 0; i + 1 < points.size(); ++i)
            tool->drawLine(points[i], points[i + 1]);
    }

    jovColor color;
    int width;
    std::vector<jovPosition> points;
};

} // namespace jovTools
