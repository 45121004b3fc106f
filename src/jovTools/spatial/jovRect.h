#pragma once
// An axis-aligned rectangle of single-precision floats, from minPoint to
// maxPoint. It is ordered when minPoint has the smaller coordinates; only
// checkBounds and the constructors' ordering flag enforce that. The max edges
// count as inside, so a rectangle from a native rectangle of width w spans
// exactly w units.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovSpatialObject.h"
#include "jovTools/spatial/jovXMLSaver.h"
#include "jovTools/text/jovString.h"

class QRect;

namespace jovTools {

class jovXMLElement;

class jovRect : public jovXMLSaver, public jovSpatialObject
{
public:
    // All four coordinates 0.
    jovRect();
    // "minX,minY,maxX,maxY"; each word read as an integer (truncated). Any
    // other number of words leaves the rectangle all 0.
    explicit jovRect(const jovString &text, bool orderCorners = false);
    jovRect(const jovPosition &minCorner, const jovPosition &maxCorner, bool orderCorners = false);
    // Note the order: both x bounds first.
    jovRect(float minX, float maxX, float minY, float maxY, bool orderCorners = false);
    jovRect(const jovRect &other, bool orderCorners = false);
    // "MinX", "MinY", and "Width" (else "MaxX"), "Height" (else "MaxY");
    // missing or empty values read as 0; a null element leaves all 0.
    explicit jovRect(jovXMLElement *element, bool orderCorners = false);
    // Min corner (left, top), max corner (right + 1, bottom + 1).
    explicit jovRect(const QRect &rect);
    ~jovRect() override;

    int getSpatialObjectType() override { return RECTANGLE; }

    float width() const { return maxPoint.x - minPoint.x; }
    float height() const { return maxPoint.y - minPoint.y; }

    // Swaps min and max on each axis where they are out of order.
    void checkBounds();
    jovPosition getRelativePosition(jovPosition p) const;
    bool contains(const jovPosition &p) const;
    // Whether r fits on each axis; each flag is written when its pointer is set.
    bool contains(const jovRect &r, bool *fitsX = nullptr, bool *fitsY = nullptr) const;
    // Where the line through p with direction dir meets the side nearest to p.
    bool intersectsLine(jovPosition p, jovPosition dir, jovPosition *hit) const;
    // The centre rounded to whole units (see the .cpp).
    jovPosition center() const;
    jovPosition centerF() const;
    jovRect addPad(int n) const;
    jovRect operator+(const jovPosition &p) const;
    jovRect &operator=(const jovRect &other);
    jovRect getUnion(jovRect r) const;
    // Rectangles that only touch do not overlap.
    bool overlaps(const jovRect &r) const;
    // Keeps the size; p is the new min corner, or the new centre when asCenter is set.
    void moveTo(const jovPosition &p, bool asCenter);
    // Shifts the rectangle by whole units into outer on the enabled axes.
    void fitWithin(const jovRect &outer, bool fitX, bool fitY);
    bool hasPositiveArea() const;
    float getArea() const;
    QRect toNativeRect() const;

    // "Rectangle" with "MinPoint" and "MaxPoint", each holding "X" and "Y".
    // (This is not the form the XML constructor reads.)
    jovXMLElement *makeXMLRepresentation() override;

    jovPosition minPoint;
    jovPosition maxPoint;
};

} // namespace jovTools
