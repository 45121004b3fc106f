#pragma once
// The small value types of the landscape view: one zoom level, how one state
// of an environment is drawn, and the drawn proxies of environment objects.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovXMLElement;
}
namespace ZylModel {
class Environment;
class SimulationSite;
class SpatialObject;
} // namespace ZylModel

namespace vornik {

// One zoom level, keyed by its character. The visibility is the share of the
// site's extent that fits in the view (1.1: the whole site and a margin); a
// positive scale is a requested number of model units per view pixel, turned
// into a visibility when the landscape first uses it.
struct DrawScale
{
    // Index '0', no name, visibility 1.1, scale -1.
    DrawScale() = default;
    // A "DrawScale" element: "Index" (its first character, '0' when absent),
    // "Visibility" (else "ModelVisibility", else 1.1), "Name", "Scale" (-1).
    // A null element gives the default.
    explicit DrawScale(jovTools::jovXMLElement *element);

    char index = '0';
    jovTools::jovString name;
    float visibility = 1.1f;
    float scale = -1.0f;
};

// How one state (discrete) or one value range (quantitative, both bounds
// inclusive) of an environment is drawn. With the default bounds (1 and 0)
// it matches no value.
struct EnvironmentDescription
{
    jovTools::jovString imageName;
    jovTools::jovColor color{0.0f, 0.0f, 0.0f, 1.0f};
    int thickness = 2;
    bool fill = false;
    float minValue = 1.0f;
    float maxValue = 0.0f;
};

// The drawn proxy of one object of an object environment, as the last
// refresh saw it. Positions are view coordinates unless named model ones.
struct UISpatialObject
{
    enum ShapeKind { NoShape = 0, Rectangle = 1, WallSegment = 2, Circle = 3, PlainObject = 4 };

    ZylModel::SpatialObject *object = nullptr;
    int shapeKind = NoShape;
    // Into the landscape's environment descriptions; null: not drawn.
    EnvironmentDescription *description = nullptr;
    jovTools::jovPosition modelPosition;
    jovTools::jovPosition viewPosition;
    float rotation = 0.0f; // degrees
    ZylModel::SimulationSite *site = nullptr;
    jovTools::jovString id;
    jovTools::jovPosition wallStart;
    jovTools::jovPosition wallEnd;
    jovTools::jovRect rect;
    jovTools::jovPosition circleCentre;
    float circleRadius = 0.0f; // pixels

    // The shape in model coordinates, from which the view fields follow
    // when the view moves without a refresh.
    jovTools::jovPosition modelWallStart;
    jovTools::jovPosition modelWallEnd;
    jovTools::jovRect modelRect;
    jovTools::jovPosition modelCircleCentre;
    float modelCircleRadius = 0.0f;
};

// One object environment as shown on a site.
struct UIEnvironment
{
    ZylModel::Environment *environment = nullptr;
    int variableType = 0; // 0 discrete, 1 quantitative
    jovTools::jovString name;
    std::vector<UISpatialObject> objects;
};

} // namespace vornik
