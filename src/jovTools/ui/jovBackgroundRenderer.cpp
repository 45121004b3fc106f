/*
 * Paints a view's backdrop: a solid colour or linear gradient, unless the view is transparent,
 * then a list of placed texts and pictures in list order. The settings come from an XML element at
 * construction or a later configure, and the colour and items can be written back to one. Items
 * are owned raw pointers, so the destructor, a new configure and the clear method each delete what
 * they drop. A gradient is held by a plain pointer and has to be computed for the view's current
 * size before painting uses it; until then the solid colour is painted.
 */
#include "jovTools/ui/jovBackgroundRenderer.h"

#include "jovTools/ui/jovView.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QBrush>
#include <QLinearGradient>

#include <algorithm>

namespace jovTools {

using namespace elementreading;

namespace {

// "R", "G" and "B" with alpha 1; false when one is missing.
bool readRgb(const jovXMLElement *element, jovColor *color)
{
    // All three components are checked before the colour is written, so a caller's colour is never
    // left half changed.
    if (!firstChild(element, "R") || !firstChild(element, "G") || !firstChild(element, "B"))
        return false;
    *color = jovColor(float(element->getChildValue("R").ToDouble()), float(element->getChildValue("G").ToDouble()),
                      float(element->getChildValue("B").ToDouble()), 1.0f);
    return true;
}

// Writes the three children that readRgb requires, so a saved colour can be read again. Alpha is
// not stored, and readRgb gives 1.
void writeRgb(jovXMLElement *element, const jovColor &color)
{
    addChild(element, "R", jovString::stringFromFloat(color.red));
    addChild(element, "G", jovString::stringFromFloat(color.green));
    addChild(element, "B", jovString::stringFromFloat(color.blue));
}

const char *alignmentName(int alignment)
{
    // Values outside the four sides, the centre value included, come out as "center".
    switch (alignment) {
    case jovAlignLeft:
        return "left";
    case jovAlignRight:
        return "right";
    case jovAlignTop:
        return "top";
    case jovAlignBottom:
        return "bottom";
    default:
        return "center";
    }
}

} // namespace

// ---------------------------------------------------------------------------
// jovGradient

jovGradient::jovGradient(jovView *view, jovXMLElement *element) : mView(view)
{
    if (!element)
        return;
    // The letter picks the line the colours run along: 'h' or 'r' left to right, 'l' right to
    // left, 'u' bottom to top. Other letters keep the default anchors, which run top to bottom.
    if (jovXMLElement *direction = firstChild(element, "Direction")) {
        switch (firstLetter(direction)) {
        case 'h':
        case 'r':
            mStart = jovPosition(0.0f, 0.5f);
            mEnd = jovPosition(1.0f, 0.5f);
            break;
        case 'l':
            mStart = jovPosition(1.0f, 0.5f);
            mEnd = jovPosition(0.0f, 0.5f);
            break;
        case 'u':
            mStart = jovPosition(0.5f, 1.0f);
            mEnd = jovPosition(0.5f, 0.0f);
            break;
        default:
            break;
        }
    }
    // Read after "Direction", so an explicit anchor overrides the one the direction chose. With
    // direction 'r' and only an "EndAnchor", the start stays at (0, 0.5).
    if (jovXMLElement *start = firstChild(element, "StartAnchor"))
        mStart = jovPosition(start);
    if (jovXMLElement *end = firstChild(element, "EndAnchor"))
        mEnd = jovPosition(end);
    for (jovXMLElement *stop : element->getChildren(jovString("Stop"))) {
        jovXMLElement *position = firstChild(stop, "Position");
        jovColor color;
        if (!position || !jovColor::read(firstChild(stop, "Color"), &color))
            continue;
        // Both lists grow together, so one index gives a stop's position and its colour.
        // recalculateGradient relies on their equal length.
        mStopPositions.push_back(float(position->getValue(false).ToDouble()));
        mStopColors.push_back(color);
    }
}

jovGradient::~jovGradient() = default;

// Turns the fractional anchors into client coordinates and builds a new gradient from the stored
// stops. The result holds for the client rectangle of this moment, so it has to be called again
// after the view changes size.
void jovGradient::recalculateGradient()
{
    // Dropped first, so that without a view getLinearGradient returns null rather than an old
    // result. Pointers obtained from it earlier are invalid from here on.
    mLinear.reset();
    if (!mView)
        return;
    const jovRect client = mView->getClientRect();
    const float l = client.minPoint.x, t = client.minPoint.y;
    const float w = client.maxPoint.x - l, h = client.maxPoint.y - t;
    // For a client area from x = 10 to 210, an anchor x of 0.25 gives 10 + 200 * 0.25 = 60.
    const jovPosition start(l + w * mStart.x, t + h * mStart.y);
    const jovPosition end(l + w * mEnd.x, t + h * mEnd.y);
    mLinear = std::make_unique<QLinearGradient>(start.toQPoint(), end.toQPoint());
    // Qt ignores a stop whose position lies outside 0 to 1, and a second stop at the same position
    // replaces the first.
    for (size_t i = 0; i < mStopPositions.size(); ++i)
        mLinear->setColorAt(qreal(mStopPositions[i]), mStopColors[i].toNativeColor());
}

// ---------------------------------------------------------------------------
// jovTextImageInfo

jovTextImageInfo::jovTextImageInfo(jovView *view)
    : jovResizeChild(view), jovDataHolder(jovString(), jovString(), false), view(view)
{
}

jovTextImageInfo::jovTextImageInfo(jovView *view, jovXMLElement *element) : jovTextImageInfo(view)
{
    if (!element)
        return;
    // Both bases have a method of this name, so each is called by its qualified name. Text and
    // font are read afterwards and have the last word on those fields.
    jovDataHolder::configureWithXML(element);
    jovResizeChild::configureWithXML(element);
    id = element->getChildValue("Id");
    // The presence of "ImageName" decides the kind of item, not the element's own name, so an
    // "Image" element without it becomes a text item.
    if (jovXMLElement *name = firstChild(element, "ImageName")) {
        image = true;
        text = name->getValue(false);
        // "x" sets the right bit, "y" the down bit, and "xy", "true" or "both" set the two
        // together. With neither bit the picture is drawn once.
        const jovString tile = element->getChildValue("Tile").ToLower();
        if (tile.Find('x') >= 0 || tile.Contains("true") || tile.Contains("both"))
            tiling |= TileRight;
        if (tile.Find('y') >= 0 || tile.Contains("true") || tile.Find('h') >= 0)
            tiling |= TileDown;
        if (jovXMLElement *fills = firstChild(element, "ImageFillsView"))
            fillsView = fills->getBoolValue(false);
    } else {
        image = false;
        text = element->getChildValue("Text");
        if (jovXMLElement *font = firstChild(element, "Font"))
            fontName = font->getValue(false);
        jovColor read;
        if (jovColor::read(firstChild(element, "Color"), &read))
            color = read;
    }
    const char h = firstLetter(firstChild(element, "HAlign"));
    // Anything but 'r' or 'l' means centred, and likewise below for anything but 'b' or 't'.
    hAlign = h == 'r' ? jovAlignRight : (h == 'l' ? jovAlignLeft : jovAlignCenter);
    const char v = firstLetter(firstChild(element, "VAlign"));
    vAlign = v == 'b' ? jovAlignBottom : (v == 't' ? jovAlignTop : jovAlignCenter);
    horizontal = firstLetter(firstChild(element, "Orientation")) != 'v';
}

jovTextImageInfo::~jovTextImageInfo() = default;

// ---------------------------------------------------------------------------
// jovBackgroundRenderer

jovBackgroundRenderer::jovBackgroundRenderer(jovView *view, jovXMLElement *element) : jovViewRenderer(view, nullptr)
{
    addRendererType(RENDERER_BACKGROUND);
    configureWithXML(element);
}

jovBackgroundRenderer::~jovBackgroundRenderer()
{
    // Gradients read from a description are freed by mReadGradients; one passed to setGradient is
    // left alone.
    for (jovTextImageInfo *item : mItems)
        delete item;
}

// Applies a description on top of the present state: a missing colour, transparency or gradient
// key keeps the current value, while the item list is replaced as a whole. A null element changes
// nothing, items included.
void jovBackgroundRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovXMLElement *color = firstChild(element, "BackgroundColor");
    jovXMLElement *transparent = firstChild(element, "TransparentBackground");
    if (!transparent)
        transparent = firstChild(element, "Transparent");
    // This can only switch opaque off. A later description that says "false", or lacks the key,
    // does not make the background opaque again.
    if (transparent && transparent->getBoolValue(false))
        opaque = false;
    if (color) {
        jovColor read;
        if (readRgb(color, &read))
            backgroundColor = read;
    }
    if (jovXMLElement *gradient = firstChild(element, "BackgroundGradient")) {
        // Earlier gradients stay in mReadGradients until the renderer is destroyed, so a pointer
        // handed out by getGradient remains valid after another configure. The new one is not
        // computed here.
        mReadGradients.push_back(std::make_unique<jovGradient>(getOwnerView(), gradient));
        mGradient = mReadGradients.back().get();
    }
    // Items of an earlier description are replaced, not kept beside the new ones.
    for (jovTextImageInfo *item : mItems)
        delete item;
    // The old pointers in mItems are already deleted at this point. The call builds a separate
    // list and does not look at mItems.
    mItems = createTextAndImageInfoObjects(element);
}

void jovBackgroundRenderer::saveToXml(jovXMLElement *element)
{
    if (!element)
        return;
    // A transparent background saves no colour, just the flag.
    if (opaque)
        writeRgb(addChild(element, "BackgroundColor"), backgroundColor);
    else
        addChild(element, "TransparentBackground", "true");
    for (jovTextImageInfo *item : mItems) {
        jovXMLElement *saved = addChild(element, item->image ? "Image" : "Label");
        if (item->image) {
            addChild(saved, "ImageName", item->text);
        } else {
            addChild(saved, "Text", item->text);
            addChild(saved, "Font", item->fontName);
            writeRgb(addChild(saved, "Color"), item->color);
        }
        const jovPosition position = item->getScreenPosition();
        jovXMLElement *place = addChild(saved, "Position");
        // The cast drops the fraction, so an x of 12.7 is saved as 12.
        addChild(place, "X", jovString::stringFromInt(int(position.x)));
        addChild(place, "Y", jovString::stringFromInt(int(position.y)));
        // An alignment that does not belong to this axis, such as top for the horizontal one, is
        // saved as "center".
        addChild(saved, "HAlign", alignmentName(item->hAlign == jovAlignLeft || item->hAlign == jovAlignRight
                                                    ? item->hAlign
                                                    : jovAlignCenter));
        addChild(saved, "VAlign", alignmentName(item->vAlign == jovAlignTop || item->vAlign == jovAlignBottom
                                                    ? item->vAlign
                                                    : jovAlignCenter));
        addChild(saved, "Orientation", item->horizontal ? "horizontal" : "vertical");
    }
}

void jovBackgroundRenderer::setGradient(jovGradient *gradient)
{
    // The caller has to keep the gradient alive until it is replaced or removed, because draw
    // reads it through this pointer.
    mGradient = gradient;
    if (gradient)
        gradient->recalculateGradient();
}

std::vector<jovTextImageInfo *> jovBackgroundRenderer::createTextAndImageInfoObjects(jovXMLElement *element)
{
    std::vector<jovTextImageInfo *> items;
    if (!element)
        return items;
    // Images come first in the list, so labels are painted over them whatever their order in the
    // element.
    for (jovXMLElement *child : element->getChildren(jovString("Image")))
        items.push_back(new jovTextImageInfo(getOwnerView(), child));
    for (jovXMLElement *child : element->getChildren(jovString("Label")))
        items.push_back(new jovTextImageInfo(getOwnerView(), child));
    return items;
}

void jovBackgroundRenderer::addText(jovView *view, const jovString &text, const jovPosition &position,
                                    const jovColor &color, int hAlign, int vAlign, const jovString &fontName)
{
    auto *item = new jovTextImageInfo(view);
    item->text = text;
    item->color = color;
    item->hAlign = hAlign;
    item->vAlign = vAlign;
    // The fallback font is fixed when the item is added; a later setFontName does not change
    // existing items.
    item->fontName = fontName.IsEmpty() ? mFontName : fontName;
    item->setScreenPosition(position);
    mItems.push_back(item);
}

void jovBackgroundRenderer::addImage(jovView *view, const jovString &imageName, const jovPosition &position,
                                     int hAlign, int vAlign)
{
    // Neither tiling nor filling is set, so the picture is drawn once at its own size.
    auto *item = new jovTextImageInfo(view);
    item->image = true;
    item->text = imageName;
    item->hAlign = hAlign;
    item->vAlign = vAlign;
    item->setScreenPosition(position);
    mItems.push_back(item);
}

void jovBackgroundRenderer::clearTextAndImages(bool texts, bool images)
{
    // Survivors keep their order, and with it which item covers which. Pointers to removed items
    // taken from getItems are invalid afterwards.
    std::vector<jovTextImageInfo *> kept;
    for (jovTextImageInfo *item : mItems) {
        if ((item->image && images) || (!item->image && texts))
            delete item;
        else
            kept.push_back(item);
    }
    mItems.swap(kept);
}

void jovBackgroundRenderer::draw()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    jovView *view = getOwnerView();
    if (!tool || !view)
        return;
    // A transparent view skips the fill but still gets its texts and images.
    if (opaque) {
        // Null both without a gradient and with one not yet computed; either way the solid colour
        // is used.
        const QLinearGradient *linear = mGradient ? mGradient->getLinearGradient() : nullptr;
        if (linear) {
            tool->setOpacity(1.0f);
            tool->setForeground(QBrush(*linear));
        } else {
            tool->setForeground(backgroundColor);
        }
        tool->fillRect(view->getClientRect(), 0.0f);
    }
    tool->setFontByName(mFontName);
    drawTextAndImages();
}

// Separate from draw so that a view which fills its own background, as Button does, can add the
// items on top.
void jovBackgroundRenderer::drawTextAndImages()
{
    jovGraphicsTool *tool = getRenderDrawTool();
    jovView *view = getOwnerView();
    if (!tool || !view)
        return;
    const jovRect client = view->getClientRect();
    for (size_t i = 0; i < mItems.size(); ++i) {
        jovTextImageInfo *item = mItems[i];
        const jovPosition position = item->getScreenPosition();
        if (!item->image) {
            const jovColor color = item->color;
            tool->drawText(item->text, position, item->fontName, item->hAlign, item->vAlign, !item->horizontal,
                           &color);
            continue;
        }
        const QImage *picture = tool->getImage(item->text);
        if (!picture)
            continue;
        // Filling wins over position, alignment and tiling, none of which is looked at here.
        if (item->fillsView) {
            tool->drawImageInRect(picture, jovRect(client, true));
            continue;
        }
        const float w = float(picture->width());
        const float h = float(picture->height());
        float x = position.x;
        float y = position.y;
        // The position is the point the picture is aligned to, and x, y become its top left
        // corner. For x = 100 and a width of 64, centre gives 68, right gives 36 and left stays
        // 100.
        if (item->hAlign == jovAlignCenter)
            x -= w / 2.0f;
        else if (item->hAlign == jovAlignRight)
            x -= w;
        if (item->vAlign == jovAlignCenter)
            y -= h / 2.0f;
        else if (item->vAlign == jovAlignBottom)
            y -= h;
        // Without tiling the limit lies one pixel past the start, so a step of at least one pixel
        // ends the loop after one pass. With tiling from x = 10, a width of 30 and a right edge of
        // 100, copies start at 10, 40 and 70.
        const float rightLimit = (item->tiling & jovTextImageInfo::TileRight) ? client.maxPoint.x : x + 1.0f;
        const float bottomLimit = (item->tiling & jovTextImageInfo::TileDown) ? client.maxPoint.y : y + 1.0f;
        // The loops advance by w and h, so a picture with a zero side would keep them from ending.
        if (w < 1.0f || h < 1.0f)
            continue;
        for (float cy = y; cy < bottomLimit; cy += h) {
            for (float cx = x; cx < rightLimit; cx += w)
                tool->drawImage(jovPosition(cx, cy), picture, item->text, false);
        }
    }
}

} // namespace jovTools
