#pragma once
// A region bounded by a circle (edge included).

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRegion.h"

namespace jovTools {

class jovCircularRegion : public jovRegion
{
public:
    // The centre from "Circle" > "Center" ("X", "Y"), (-1, -1) when either is
    // missing; the radius from a "Radius" child of the element itself (beside
    // "Circle", not inside it), 0 when missing.
    explicit jovCircularRegion(jovXMLElement *element);
    ~jovCircularRegion() override;

    bool containsPoint(const jovPosition &p) override;
    float getArea() override;

    jovPosition center;
    float radius = 0.0f;
};

} // namespace jovTools
