#pragma once
// A straight wall between two points.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovSpatialObject.h"
#include "jovTools/spatial/jovXMLSaver.h"

namespace jovTools {

class jovXMLElement;

class jovWall : public jovXMLSaver, public jovSpatialObject
{
public:
    enum Orientation { HORIZONTAL = 0, VERTICAL = 1, RISING = 2, FALLING = 3, UNDEFINED = 4 };

    jovWall(const jovPosition &start, const jovPosition &end);
    ~jovWall() override;

    int getSpatialObjectType() override { return WALL; }

    // 0 horizontal, 1 vertical (also for a wall of zero length), 2 when both
    // coordinates change in the same direction, 3 in opposite directions,
    // 4 otherwise (NaN coordinates).
    int getLineOrientation() const;
    // Along the axis for horizontal and vertical walls, else Euclidean.
    float getLength() const;

    // "Line" with two children "EndPoint" (start, then end), each with "X" and "Y".
    jovXMLElement *makeXMLRepresentation() override;

    jovPosition startPoint;
    jovPosition endPoint;
};

} // namespace jovTools
