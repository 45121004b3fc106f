#pragma once
// A region bounded by a rectangle (edges included).

#include "jovTools/spatial/jovRect.h"
#include "jovTools/spatial/jovRegion.h"

namespace jovTools {

class jovRectangularRegion : public jovRegion
{
public:
    // The rectangle comes from the "Rect" child ("MinX", "MinY", "MaxX" or
    // "Width", "MaxY" or "Height"), ordered; all 0 without it.
    explicit jovRectangularRegion(jovXMLElement *element);
    ~jovRectangularRegion() override;

    bool containsPoint(const jovPosition &p) override;
    float getArea() override;

    jovRect rect;
};

} // namespace jovTools
