#pragma once
// A 2-D point of single-precision floats. The default position is (-1, -1).

#include "jovTools/spatial/jovCloneableObject.h"
#include "jovTools/spatial/jovSpatialObject.h"
#include "jovTools/spatial/jovXMLSaver.h"
#include "jovTools/text/jovString.h"

class QPoint;

namespace jovTools {

class jovRect;
class jovXMLElement;

class jovPosition : public jovXMLSaver, public jovSpatialObject, public jovCloneableObject
{
public:
    jovPosition();
    jovPosition(float x, float y) : x(x), y(y) { cloneFunction = &jovPosition::cloneJovPosition; }
    jovPosition(const jovPosition &other) : jovPosition(other.x, other.y) {}
    // x from the first child "X", y from the first child "Y"; a missing child
    // leaves that coordinate at -1.
    explicit jovPosition(jovXMLElement *element);
    // "x,y"; parts that are not numbers read as 0.
    explicit jovPosition(const jovString &text);
    explicit jovPosition(const QPoint &point);
    ~jovPosition() override = default;

    static jovCloneableObject *cloneJovPosition(jovCloneableObject *object);

    int getSpatialObjectType() override { return POSITION; }

    float getDistanceTo(const jovPosition &p) const;
    float getSquareDistanceTo(const jovPosition &p) const;
    double getPreciseSquareDistanceTo(double px, double py) const;

    jovPosition &operator=(const jovPosition &other);
    bool operator==(const jovPosition &other) const { return x == other.x && y == other.y; }
    bool operator!=(const jovPosition &other) const { return !(*this == other); }
    jovPosition operator*(float k) const;
    jovPosition operator+(const jovPosition &p) const;
    jovPosition operator-(const jovPosition &p) const;

    jovPosition getMidpointBetween(const jovPosition &p) const;
    // The line through this point and p: y = slope * x + intercept (double).
    void getLineThrough(const jovPosition &p, double &slope, double &intercept) const;
    float getSquareDistanceToLineSegment(const jovPosition &a, const jovPosition &b) const;
    // For the line y = m*x + b: the perpendicular through this point (pm, pb),
    // its foot (ix, iy) and the squared distance to the foot.
    void getPerpLineInterPtAndDist(double m, double b, double &pm, double &pb, double &ix, double &iy,
                                   double &d2) const;
    // In radians, in (-pi, pi]; see the .cpp for the axes.
    double getAngleWithXAxis() const;
    // Scales to length 1; false (and unchanged) for the zero vector.
    bool normalize();
    // Moves each coordinate to the nearer grid line of its step (a step of 0
    // or less leaves that axis alone); halfway goes away from zero.
    void snap(float stepX, float stepY);
    void fitWithinRect(const jovRect &r);

    // "x,y": truncated integers when asInts is set, else six significant digits.
    jovString toString(bool asInts) const;
    QPoint toNativePoint() const;
    QPoint toQPoint() const;

    // "Position" with children "X" and "Y".
    jovXMLElement *makeXMLRepresentation() override;

    float x;
    float y;
};

} // namespace jovTools
