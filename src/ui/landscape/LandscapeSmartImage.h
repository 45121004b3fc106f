#pragma once
// A smart image of a landscape placed in model coordinates: its position is
// kept as a model point and reported in view coordinates, so it stays on its
// spot of the site when the landscape zooms or pans. Drawn and handled like
// any smart image of the view (above every layer).

#include "jovTools/ui/jovSmartImage.h"

namespace vornik {

class Landscape;

class LandscapeSmartImage : public jovTools::jovSmartImage
{
    Q_OBJECT

public:
    // A smart image of the landscape's view from a "LandscapeSmartImage"
    // element; it joins the view's smart images.
    LandscapeSmartImage(Landscape *landscape, jovTools::jovXMLElement *element);
    ~LandscapeSmartImage() override;

    // The stored position converted to view coordinates (unconverted
    // without a landscape).
    jovTools::jovPosition getPosition() override;

    void setLandscape(Landscape *landscape) { mLandscape = landscape; }
    Landscape *getLandscape() const { return mLandscape; }

private:
    Landscape *mLandscape;
};

} // namespace vornik
