#pragma once
// A view that draws one image scaled to its own size, keeping the image's
// proportions: the picture of a loupe (an enlarged view in a window of its
// own). The shown image is the source scaled, smoothly, to the largest size
// with the source's proportions that fits the view.
// Main thread only.

#include "jovTools/ui/jovView.h"

#include <QImage>

namespace jovTools {

class jovLoupeView : public jovView
{
public:
    // Shown at once; the source is a copy of the image when one is given.
    // Nothing is shown until fitImageToView.
    jovLoupeView(jovViewable *parent, jovGraphicsTool *tool, const QImage *image);
    ~jovLoupeView() override;

    // The view's drawing, then the shown image at (0, 0), unscaled.
    void draw() override;
    // The view's rectangle (normalised), then fitImageToView.
    void setRect(jovRect rect) override;

    void setSourceImage(const QImage &image) { mSource = image; }
    const QImage &getSourceImage() const { return mSource; }
    const QImage &getShownImage() const { return mShown; }
    // The source scaled to the view's client size, aspect kept.
    void fitImageToView();
    // At (0, 0) in the parent, no larger than the shown image.
    void shrinkViewToImage();

private:
    QImage mShown;
    QImage mSource;
};

} // namespace jovTools
