#pragma once
// A loupe: a picture of a view, enlarged in a floating window of its own.
// "Enlarged View" in the context menu of a view whose description sets
// "CanEnlarge" renders the view and shows the picture scaled to the screen
// less 20 pixels on every side, proportions kept, in a window exactly as
// large as the scaled picture, centred on the screen. Each loupe is an
// independent floating window (deleted with the others at the next lab
// load); it paints with a drawing tool of its own, which is not the shared
// one: the lab's tool stays the toolkit's global tool.
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "ui/shell/FloatingWindow.h"

#include <memory>

class QImage;

namespace jovTools {
class jovLoupeView;
class jovView;
} // namespace jovTools

namespace vornik {

class DrawTool;

class FloatingLoupe : public FloatingWindow
{
public:
    // Style 72 (close button, tool), no description; the loupe view fills
    // it. The window owns the tool given (may be null).
    FloatingLoupe(jovTools::jovViewable *parent, std::unique_ptr<DrawTool> tool);
    ~FloatingLoupe() override;

    // The window's rectangle (normalised); the loupe view takes the whole
    // client rectangle and fits the picture again.
    void setRect(jovTools::jovRect rect) override;

    jovTools::jovLoupeView *getLoupeView() const { return mLoupeView; }

    // A new loupe window of the image fitted into the rectangle, centred on
    // the screen and shown.
    static FloatingLoupe *showImageInLoupe(const QImage &image, const jovTools::jovRect &rect);
    // The view's picture in a loupe within the screen of that size less 20
    // pixels on every side.
    static FloatingLoupe *showEnlargedView(jovTools::jovView *view, const jovTools::jovPosition &screenSize);
    // The same on the primary screen; true.
    static bool showEnlargedView(jovTools::jovView *view);

private:
    std::unique_ptr<DrawTool> mTool;
    jovTools::jovLoupeView *mLoupeView = nullptr;
};

} // namespace vornik
