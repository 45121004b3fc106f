#pragma once
// A geometric object that names its kind by a type code.

namespace jovTools {

class jovSpatialObject
{
public:
    enum SpatialObjectType { POSITION = 0, RECTANGLE = 1, WALL = 2, CIRCLE = 3 };

    virtual ~jovSpatialObject() = default;
    virtual int getSpatialObjectType() = 0;
};

} // namespace jovTools
