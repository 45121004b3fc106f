/*
 * Converts the stored model point anew on each position query, so zooming or panning needs no
 * update of the image.
 */
#include "ui/landscape/LandscapeSmartImage.h"

#include "ui/landscape/Landscape.h"

namespace vornik {

LandscapeSmartImage::LandscapeSmartImage(Landscape *landscape, jovTools::jovXMLElement *element)
    : jovSmartImage(landscape, element, false), mLandscape(landscape)
{
}

LandscapeSmartImage::~LandscapeSmartImage() = default;

jovTools::jovPosition LandscapeSmartImage::getPosition()
{
    // The base call is qualified because an unqualified one would recurse.
    const jovTools::jovPosition stored = jovSmartImage::getPosition();
    return mLandscape ? mLandscape->convertToClient(stored) : stored;
}

} // namespace vornik
