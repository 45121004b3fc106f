#pragma once
// A circle given by its centre and radius.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovSpatialObject.h"
#include "jovTools/spatial/jovXMLSaver.h"

namespace jovTools {

class jovXMLElement;

class jovCircle : public jovXMLSaver, public jovSpatialObject
{
public:
    jovCircle(const jovPosition &center, float radius);
    jovCircle(float cx, float cy, float radius);
    ~jovCircle() override;

    int getSpatialObjectType() override { return CIRCLE; }

    // The boundary counts as inside.
    bool contains(const jovPosition &p) const;
    // Whether the circles, each widened by the margin in sum, overlap;
    // touching circles do not.
    bool overlaps(const jovCircle &other, float margin) const;
    float getArea() const;

    // "Circle" with "Center" (holding "X" and "Y") and "Radius".
    jovXMLElement *makeXMLRepresentation() override;

    jovPosition center;
    float radius;
};

} // namespace jovTools
