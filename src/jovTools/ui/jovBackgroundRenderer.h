#pragma once
// The first renderer of every view: fills the view with a colour or a linear
// gradient unless the view is transparent, then draws a list of texts and
// images placed in the view (captions, pictures, tiled textures, pictures
// filling the view). Each item is also a data holder whose value is its text
// (or its image name), so setting the holder changes what is shown at the
// next paint. It reads its settings from the view's own description and
// writes them back when the view is saved.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovResizeChild.h"
#include "jovTools/ui/jovViewRenderer.h"
#include "jovTools/values/jovDataHolder.h"

#include <memory>
#include <vector>

class QLinearGradient;

namespace jovTools {

class jovView;
class jovXMLElement;

// A linear gradient spanning a view's client rectangle: anchors as fractions
// of its width and height, colour stops along the line between them.
class jovGradient
{
public:
    // Reads "Direction", "StartAnchor", "EndAnchor" and the "Stop" children
    // (a stop without "Position" or a readable "Color" is skipped). Not
    // computed until recalculateGradient.
    jovGradient(jovView *view, jovXMLElement *element);
    virtual ~jovGradient();

    jovGradient(const jovGradient &) = delete;
    jovGradient &operator=(const jovGradient &) = delete;

    // The gradient for the view's current client rectangle.
    void recalculateGradient();
    // Null until computed.
    const QLinearGradient *getLinearGradient() const { return mLinear.get(); }
    const jovPosition &getStartAnchor() const { return mStart; }
    const jovPosition &getEndAnchor() const { return mEnd; }
    const std::vector<float> &getStopPositions() const { return mStopPositions; }
    const std::vector<jovColor> &getStopColors() const { return mStopColors; }

private:
    std::unique_ptr<QLinearGradient> mLinear;
    jovView *mView;
    jovPosition mStart{0.5f, 0.0f};
    jovPosition mEnd{0.5f, 1.0f};
    std::vector<float> mStopPositions;
    std::vector<jovColor> mStopColors;
};

// One text or image placed in a view.
class jovTextImageInfo : public jovResizeChild, public jovDataHolder
{
public:
    // Tiling bits.
    enum { TileRight = 1, TileDown = 2 };

    // An empty text item.
    explicit jovTextImageInfo(jovView *view);
    // The item of an "Image" or "Label" element: an image item when it has
    // "ImageName", a text item otherwise.
    jovTextImageInfo(jovView *view, jovXMLElement *element);
    ~jovTextImageInfo() override;

    // The text, or the image name of an image item.
    jovString getData() override { return text; }
    void setData(jovString data) override { text = data; }

    jovView *view;
    jovString id;
    bool image = false;
    jovString text;
    jovColor color{0.0f, 0.0f, 0.0f, 1.0f};
    int hAlign = jovAlignCenter;
    int vAlign = jovAlignCenter;
    bool horizontal = true;
    jovString fontName{"normal"};
    int tiling = 0;
    bool fillsView = false;
};

class jovBackgroundRenderer : public jovViewRenderer
{
public:
    // Reads the view's element (may be null).
    jovBackgroundRenderer(jovView *view, jovXMLElement *element);
    // Deletes the items; a gradient stays its owner's.
    ~jovBackgroundRenderer() override;

    // "BackgroundColor", "TransparentBackground" (else "Transparent"),
    // "BackgroundGradient", and the "Image" and "Label" items, all children
    // of the view's element. Items read before are deleted.
    void configureWithXML(jovXMLElement *element);
    // The colour (or the transparency) and the items, into the view's saved element.
    void saveToXml(jovXMLElement *element);

    void setBackgroundColor(const jovColor &color) { backgroundColor = color; }
    // Computes the gradient at once; null removes it. The gradient is not
    // owned, and the one it replaces is not deleted.
    void setGradient(jovGradient *gradient);
    jovGradient *getGradient() const { return mGradient; }
    void setFontName(const jovString &name) { mFontName = name; }
    const jovString &getFontName() const { return mFontName; }

    // New items for the "Image" children, then the "Label" children; the
    // caller owns them.
    std::vector<jovTextImageInfo *> createTextAndImageInfoObjects(jovXMLElement *element);
    // An empty font name means the background's own.
    void addText(jovView *view, const jovString &text, const jovPosition &position, const jovColor &color,
                 int hAlign, int vAlign, const jovString &fontName);
    void addImage(jovView *view, const jovString &imageName, const jovPosition &position, int hAlign, int vAlign);
    void clearTextAndImages(bool texts, bool images);
    const std::vector<jovTextImageInfo *> &getItems() const { return mItems; }

    void draw() override;
    void drawTextAndImages();

    // Written directly by the view's transparency and by the controls.
    jovColor backgroundColor{0.9f, 0.9f, 0.9f, 1.0f};
    bool opaque = true;

private:
    // The gradients read from descriptions, which no one else owns.
    std::vector<std::unique_ptr<jovGradient>> mReadGradients;
    jovGradient *mGradient = nullptr;
    jovString mFontName;
    std::vector<jovTextImageInfo *> mItems;
};

} // namespace jovTools
