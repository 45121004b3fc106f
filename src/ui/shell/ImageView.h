#pragma once
// An image view ("ImageView"): an interface panel showing one named image of
// the lab stretched over the whole view, which takes the image's own size
// where its description gives none.
//
// The description, besides the panel's:
//   ImageName   the image's name in the drawing tool's store
//   ScreenRect  as for every view; with "MinX" but neither "MaxX" nor
//               "Width" the image's width is added, likewise its height;
//               without a "ScreenRect" the view is the image at (0, 0)
// The description is completed in place before the panel reads it. When no
// image has the name the view shows none and keeps the size it is given.
// Main thread only.

#include "ui/shell/InterfacePanel.h"

class QImage;

namespace vornik {

class ImageView : public InterfacePanel
{
public:
    // Shown at once.
    ImageView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~ImageView() override;

    void configureWithXML(jovTools::jovXMLElement *element) override;

    // The image in the drawing tool's store (not owned); null when none.
    QImage *getImage() const { return mImage; }

private:
    QImage *mImage = nullptr;
};

} // namespace vornik
