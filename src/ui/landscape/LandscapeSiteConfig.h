#pragma once
// A landscape's settings for one site of its model: which draw scales it
// allows and which it shows, the focus (the model point at the centre of the
// view), the background, the units of measurements, the pictures and labels
// placed on the site in model coordinates, and the object environments drawn
// there. Each configuration keeps its own focus and draw scale, so a site
// shown again looks as it was left. Owned by its landscape; main thread only.
//
// Description ("SiteData" element of a "Landscape"):
//   "Name"              the site (required)
//   "BackgroundColor"   colour (opaque black)
//   "BackgroundGradient" gradient (none)
//   "Units"             the unit word of measurements
//   "DrawModelBounds"   accepted; no effect
//   "DrawScaleIndex"    any number: the allowed draw-scale characters (first
//                       character each), in order; none: every character of
//                       the landscape's draw-scale table, ascending
//   "StartScaleIndex"   the character shown first (else the first allowed,
//                       else '0')
//   "Image", "Label", "ExpChoiceLabel"  pictures and labels at model positions

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "ui/landscape/LandscapeTypes.h"

#include <memory>
#include <vector>

namespace jovTools {
class jovGradient;
class jovTextImageInfo;
class jovXMLElement;
} // namespace jovTools
namespace ZylModel {
class ModelSite;
}

namespace vornik {

class Landscape;

class LandscapeSiteConfig
{
public:
    // Reads the element for the landscape. When the landscape's model has no
    // site of that name, alerts "Site not defined" and leaves the model site
    // null.
    LandscapeSiteConfig(Landscape *landscape, jovTools::jovXMLElement *element);
    // Deletes the items and the gradient.
    ~LandscapeSiteConfig();

    LandscapeSiteConfig(const LandscapeSiteConfig &) = delete;
    LandscapeSiteConfig &operator=(const LandscapeSiteConfig &) = delete;

    // Deletes every text and image item.
    void clearTextAndImageInfo();
    bool allowsDrawScale(char index) const;

    char currentScaleIndex = '0';
    // Model units per view pixel; 0 until worked out.
    float currentDrawScale = 0.0f;
    jovTools::jovPosition focus;
    std::vector<char> allowedScales;
    jovTools::jovString siteName;
    ZylModel::ModelSite *modelSite = nullptr;
    jovTools::jovColor backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::unique_ptr<jovTools::jovGradient> backgroundGradient;
    jovTools::jovString units;
    // Owned; positions in model coordinates.
    std::vector<jovTools::jovTextImageInfo *> textAndImageItems;
    std::vector<UIEnvironment> objectEnvironments;
};

} // namespace vornik
