/*
 * Shows one of a list of named frames, each a picture with an optional caption, at a position in a
 * view, and runs action strings on mouse events and frame changes. Frames hold only names; the
 * pictures are fetched from the view's graphics tool. A frame change goes through advanceImage,
 * which wraps the index, measures the frame, refreshes the box used for hit tests and dragging,
 * then runs the sequence actions. A timer takes the same path one step at a time. Images are also
 * found by id in a process-wide map. An action may destroy the image that runs it, so code after
 * an action checks for that first.
 */
#include "jovTools/ui/jovSmartImage.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovNode.h"
#include "jovTools/values/jovNodeListener.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace jovTools {

using namespace elementreading;

namespace {

const jovString kAllFrames("ALL");

// Replaces "#" by the number in its own copy of the text: "walk#" with 3 gives "walk3", and a text
// without "#" comes back unchanged.
jovString numbered(jovString text, int number)
{
    text.Replace("#", jovString::stringFromInt(number));
    return text;
}

} // namespace

int jovSmartImage::sIdCounter = 0;

// The map is built at the first call, so it exists even for an image created while other static
// objects are still being initialized.
std::map<jovString, jovSmartImage *> &jovSmartImage::sSmartImageIdMap()
{
    static std::map<jovString, jovSmartImage *> map;
    return map;
}

// ---------------------------------------------------------------------------
// construction and the registry

jovSmartImage::jovSmartImage(jovView *view, jovXMLElement *element, bool isTemplate)
    : QObject(nullptr), jovNodeSkin(nullptr), jovViewRenderer(view, nullptr), jovResizeChild(view)
{
    init(view, isTemplate);
    // This id is set before configuration and is not filed in the map; only an id read from the
    // element is.
    mId = getUniqueId();
    configureWithXML(element);
    // The view gets the image after configuration, when its layer and frames have been read. A
    // template joins neither the view nor the map.
    if (!mTemplate && mView)
        mView->addSmartImage(this);
}

jovSmartImage::jovSmartImage(jovView *view, jovString id, bool isTemplate)
    : QObject(nullptr), jovNodeSkin(nullptr), jovViewRenderer(view, nullptr), jovResizeChild(view)
{
    init(view, isTemplate);
    // Only an id given by the caller is filed. A generated one names the image but
    // getSmartImageWithId does not find it.
    if (!id.IsEmpty() && !mTemplate)
        fileUnderId(id);
    mId = id.IsEmpty() ? getUniqueId() : id;
    if (!mTemplate && mView)
        mView->addSmartImage(this);
}

void jovSmartImage::init(jovView *view, bool isTemplate)
{
    mView = view;
    mTemplate = isTemplate;
    // Without a view there is no tool yet, and loadImage fails until setParentView supplies one.
    mImageTool = view ? view->getDrawTool() : nullptr;
    moveFlags = 1;
    // The timer is a QObject child of the image, so it is deleted with it and cannot fire
    // afterwards.
    mTimer = new QTimer(this);
    connect(mTimer, &QTimer::timeout, this, &jovSmartImage::onTimerExpired);
}

jovSmartImage::~jovSmartImage()
{
    // Every entry naming this image goes, so no entry outlives it (an image
    // configured twice under two ids has two).
    if (!mTemplate) {
        while (removeSmartImageFromStaticMap(this)) {
        }
    }
    if (mView)
        mView->removeSmartImage(this);
}

jovString jovSmartImage::getUniqueId()
{
    // The counter makes generated ids differ from each other ("SmartImage-0", "SmartImage-1");
    // they are not compared with the ids in the map.
    return jovString("SmartImage-") + jovString::stringFromInt(sIdCounter++);
}

jovSmartImage *jovSmartImage::getSmartImageWithId(jovString id)
{
    auto &map = sSmartImageIdMap();
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

// Searches by pointer, not by id, so an image whose id was taken over by another one leaves the
// newer entry alone. One call removes at most one entry and answers whether it did; the destructor
// relies on this to end its loop.
bool jovSmartImage::removeSmartImageFromStaticMap(jovSmartImage *image)
{
    auto &map = sSmartImageIdMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second == image) {
            map.erase(it);
            return true;
        }
    }
    return false;
}

void jovSmartImage::fileUnderId(const jovString &id)
{
    // A later image with the same id takes over the entry; the earlier one lives on but is no
    // longer found by id.
    sSmartImageIdMap()[id] = this;
}

void jovSmartImage::setParentView(jovView *view)
{
    mView = view;
    // A tool the image already has is kept, so the frames it loaded there can still be looked up
    // after a change of view.
    if (!mImageTool && view)
        mImageTool = view->getDrawTool();
}

// ---------------------------------------------------------------------------
// configuration

void jovSmartImage::readActions(jovXMLElement *element, const char *name, ActionMap &actions)
{
    // Files the actions of each such element under the frame named by its "ImageName", else its
    // "Image", else under "ALL". Several elements for one frame add to the same list in document
    // order, and so does a second configuration.
    for (jovXMLElement *child : element->getChildren(jovString(name))) {
        jovString key = kAllFrames;
        if (jovXMLElement *frame = firstChild(child, "ImageName"))
            key = frame->getValue(false);
        else if (jovXMLElement *frame = firstChild(child, "Image"))
            key = frame->getValue(false);
        std::vector<jovString> &list = actions[key];
        for (jovXMLElement *action : child->getChildren(jovString("Action")))
            list.push_back(action->getValue(false));
    }
}

void jovSmartImage::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovViewRenderer::configureWithXML(element);
    jovResizeChild::configureWithXML(element);
    mId = element->getChildValue("Id");
    if (jovXMLElement *font = firstChild(element, "Font"))
        fontName = font->getValue(false);
    if (jovXMLElement *placement = firstChild(element, "TextPlacement")) {
        switch (firstLetter(placement)) {
        case 'l':
            textPlacement = TextLeft;
            break;
        case 'r':
            textPlacement = TextRight;
            break;
        case 't':
            textPlacement = TextAbove;
            break;
        case 'b':
            textPlacement = TextBelow;
            break;
        default:
            break;
        }
    }
    // Only a true value has an effect; a false one leaves the present thickness as it is.
    if (jovXMLElement *outline = firstChild(element, "DrawBoundingRect")) {
        if (outline->getBoolValue(false))
            outlineThickness = 1;
    }
    if (!mId.IsEmpty() && !mTemplate)
        fileUnderId(mId);
    if (jovXMLElement *drag = firstChild(element, "UserCanDrag"))
        dragMode = drag->getBoolValue(false) ? DragFree : DragNone;
    if (jovXMLElement *canDelete = firstChild(element, "UserCanDelete")) {
        // Three answers are told apart by the first letter: 'f' forbids deletion, 'c' allows it
        // with confirmation, anything else allows it without.
        const char letter = firstLetter(canDelete);
        deletable = letter != 'f';
        confirmDeletion = letter == 'c';
    }
    if (jovXMLElement *timer = firstChild(element, "Timer")) {
        // The interval is set before the start, so the first timeout already uses it.
        if (jovXMLElement *interval = firstChild(timer, "IntervalMillis"))
            mTimer->setInterval(int(interval->getValue(false).ToLong()));
        jovXMLElement *start = firstChild(timer, "StartRunning");
        if (start && start->getBoolValue(false))
            mTimer->start();
    }
    if (jovXMLElement *align = firstChild(element, "HAlign")) {
        const char letter = firstLetter(align);
        // Any letter other than 'r' and 'l' centres the image; VAlign does the same for letters
        // other than 'b' and 't'.
        hAlign = letter == 'r' ? jovAlignRight : (letter == 'l' ? jovAlignLeft : jovAlignCenter);
    }
    if (jovXMLElement *align = firstChild(element, "VAlign")) {
        const char letter = firstLetter(align);
        vAlign = letter == 'b' ? jovAlignBottom : (letter == 't' ? jovAlignTop : jovAlignCenter);
    }
    if (jovXMLElement *layer = firstChild(element, "Layer"))
        mLayer = int(layer->getValue(false).ToLong());
    // Frames are loaded after the font, text placement and alignment, because the first frame is
    // measured and boxed as soon as it is added.
    for (jovXMLElement *image : element->getChildren(jovString("Image"))) {
        // A frame needs a name.
        if (!firstChild(image, "Name"))
            continue;
        loadImage(image->getChildValue("File"), image->getChildValue("Name"), image->getChildValue("Text"));
    }
    readActions(element, "MouseDownAction", mouseDownActions);
    readActions(element, "MouseUpAction", mouseUpActions);
    readActions(element, "DoubleClickAction", doubleClickActions);
    readActions(element, "SequenceAction", sequenceActions);
}

// Takes over the looks and behaviour of another image, but not its id, frames, layer, position or
// timer. Settings are overwritten, while actions are appended to those already here, so copying
// from the same source twice makes its actions run twice.
bool jovSmartImage::copyAttributesFrom(jovSmartImage *source)
{
    if (!source)
        return false;
    dragMode = source->dragMode;
    deletable = source->deletable;
    confirmDeletion = source->confirmDeletion;
    fontName = source->fontName;
    textPlacement = source->textPlacement;
    fillColor = source->fillColor;
    outlineColor = source->outlineColor;
    outlineThickness = source->outlineThickness;
    margin = source->margin;
    cornerRadius = source->cornerRadius;
    hAlign = source->hAlign;
    vAlign = source->vAlign;
    const std::pair<const ActionMap *, ActionMap *> maps[] = {
        {&source->mouseDownActions, &mouseDownActions},
        {&source->mouseUpActions, &mouseUpActions},
        {&source->doubleClickActions, &doubleClickActions},
        {&source->sequenceActions, &sequenceActions},
    };
    for (const auto &pair : maps) {
        for (const auto &entry : *pair.first) {
            std::vector<jovString> &list = (*pair.second)[entry.first];
            list.insert(list.end(), entry.second.begin(), entry.second.end());
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// frames

bool jovSmartImage::loadImage(jovString file, jovString name, jovString text)
{
    // Loads one picture, or a numbered series when the texts contain "#". File "walk#.png" with
    // name "walk#" tries walk0.png, walk1.png and so on, and ends at the first number above 0 that
    // is missing. Data tags are replaced once, before the numbering. Answers true when at least
    // one frame was added.
    file = jovDataHolder::replaceDataTagsWithData(file);
    name = jovDataHolder::replaceDataTagsWithData(name);
    text = jovDataHolder::replaceDataTagsWithData(text);
    // The file then serves as the name, so a numbered file still gives each frame a name of its
    // own.
    if (name.IsEmpty())
        name = file;
    if (!mImageTool)
        return false;

    bool added = false;
    int framesAdded = 0;
    jovString previousName;
    for (int i = 0;; ++i) {
        const jovString fileI = numbered(file, i);
        const jovString nameI = numbered(name, i);
        const jovString textI = numbered(text, i);
        // A name without "#" would name every numbered file alike: the store
        // would answer each pass with the same image, without end.
        if (i > 0 && nameI == previousName)
            break;
        // A picture the tool already holds under this name is used as it is; the file is loaded
        // only when there is none.
        QImage *image = mImageTool->getImage(nameI);
        if (!image)
            image = mImageTool->loadImage(fileI, nameI);
        if (image) {
            mFrameNames.push_back(nameI);
            mFrameTexts.push_back(textI);
            added = true;
            // The very first frame becomes the current one. Zero steps only measure it and refresh
            // the view; no sequence action runs.
            if (mFrameNames.size() == 1) {
                mCurrent = 0;
                advanceImage(0, false);
            }
            // Counts the frames added by this call alone, so a long series in one element is cut
            // off without limiting other elements.
            if (++framesAdded >= kMaxFramesPerElement)
                break;
        } else if (i > 0) {
            // Number 0 may be missing, so a series can start at 1; a gap after that ends it.
            break;
        }
        // The file has no "#", so there is only this one to load.
        if (fileI == file)
            break;
        previousName = nameI;
    }
    return added;
}

// Adds a frame for a picture handed in, or, with a null image, for a name alone, which may belong
// to a picture the tool already has or to none. The caller gives up the picture: without a tool it
// is deleted here.
void jovSmartImage::addImage(jovString name, jovString text, QImage *image)
{
    // An unnamed picture is called after the image and the frame's index: the third frame of
    // "door" becomes "door-2".
    if (image && name.IsEmpty())
        name = mId + "-" + jovString::stringFromInt(int(mFrameNames.size()));
    if (image) {
        if (mImageTool)
            mImageTool->addImage(name, image);
        else
            delete image;
    }
    mFrameNames.push_back(name);
    mFrameTexts.push_back(text);
    if (mFrameNames.size() == 1) {
        mCurrent = 0;
        advanceImage(0, false);
    }
}

bool jovSmartImage::setImageText(int index, jovString text)
{
    if (index < 0 || index >= int(mFrameTexts.size()))
        return false;
    mFrameTexts[size_t(index)] = text;
    return true;
}

int jovSmartImage::getCurrentImageIndex()
{
    // A negative index means no frame was chosen yet. From -1 one step leads to frame 0, without
    // running actions for a mere query.
    if (mCurrent < 0 && !mFrameNames.empty())
        advanceImage(1, false);
    return mCurrent;
}

jovString jovSmartImage::getCurrentImageName()
{
    const int index = getCurrentImageIndex();
    return index >= 0 && index < int(mFrameNames.size()) ? mFrameNames[size_t(index)] : jovString();
}

jovString jovSmartImage::getCurrentText()
{
    const int index = getCurrentImageIndex();
    return index >= 0 && index < int(mFrameTexts.size()) ? mFrameTexts[size_t(index)] : jovString();
}

QImage *jovSmartImage::getCurrentImage()
{
    if (!mImageTool)
        return nullptr;
    const int index = getCurrentImageIndex();
    if (index < 0 || index >= int(mFrameNames.size()))
        return nullptr;
    return mImageTool->getImage(mFrameNames[size_t(index)]);
}

jovPosition jovSmartImage::getImageSize()
{
    const QImage *image = getCurrentImage();
    return image ? jovPosition(float(image->width()), float(image->height())) : jovPosition(0.0f, 0.0f);
}

jovPosition jovSmartImage::getTextSize()
{
    jovGraphicsTool *tool = mView ? mView->getDrawTool() : nullptr;
    const jovString text = getCurrentText();
    if (!tool || text.IsEmpty())
        return jovPosition(0.0f, 0.0f);
    return tool->getTextSize(mView, text, fontName);
}

// ---------------------------------------------------------------------------
// advancing and the timer

void jovSmartImage::advanceImage(int steps, bool performActions)
{
    // The step is added before the check for an empty list, so the index can move while there are
    // no frames; adding the first frame sets it to 0 again.
    mCurrent += steps;
    const int n = int(mFrameNames.size());
    if (n == 0)
        return;
    // The remainder keeps the sign in C++, hence the correction: with 3 frames, one step back from
    // 0 gives -1, then 2, and one step on from 2 gives 0.
    mCurrent %= n;
    if (mCurrent < 0)
        mCurrent += n;
    if (mView) {
        // The size must come first, because the box is built from mSize.
        recomputeSize();
        // The box too, so that the image is found under the pointer before
        // the view paints it again.
        calcBoundRect();
    }
    // A sequence action may destroy this image; the guarded pointer then turns null and mView must
    // not be touched.
    QPointer<jovSmartImage> alive(this);
    // Choosing the frame already shown is zero steps, so it runs no sequence action.
    if (steps != 0 && performActions) {
        performFrameActions(sequenceActions);
        if (!alive)
            return;
    }
    if (mView)
        mView->updateViewable();
}

void jovSmartImage::advanceImageToIndex(int index, bool performActions)
{
    // An index outside the list is ignored instead of being wrapped.
    if (index >= 0 && index < int(mFrameNames.size()))
        advanceImage(index - mCurrent, performActions);
}

void jovSmartImage::advanceImage(jovString name, bool performActions)
{
    // The first frame of that name wins; an unknown name changes nothing.
    for (size_t i = 0; i < mFrameNames.size(); ++i) {
        if (mFrameNames[i] == name) {
            advanceImage(int(i) - mCurrent, performActions);
            return;
        }
    }
}

void jovSmartImage::startTimer(int millis)
{
    // Zero or a negative value keeps the interval already set. Starting a running timer begins its
    // interval anew.
    if (millis > 0)
        mTimer->setInterval(millis);
    mTimer->start();
}

void jovSmartImage::stopTimer()
{
    mTimer->stop();
}

bool jovSmartImage::isTimerRunning() const
{
    return mTimer->isActive();
}

int jovSmartImage::getTimerInterval() const
{
    return mTimer->interval();
}

void jovSmartImage::onTimerExpired()
{
    // The index wraps, so a running timer goes round the frames until something stops it.
    advanceImage(1, true);
}

void jovSmartImage::setDrawLayer(int layer)
{
    mLayer = layer;
    if (mView)
        mView->sortSmartImagesByLayer(nullptr);
}

bool jovSmartImage::isFromOutside() const
{
    return mFromOutside || (mView && mView->isFromOutside());
}

void jovSmartImage::performFrameActions(const ActionMap &actions)
{
    // Taken once, before the first action, so the whole run acts on the same model even if an
    // action changes the view's binding.
    vornik::ActionQueueKey *model = mView ? mView->getBoundModel() : nullptr;
    QPointer<jovSmartImage> alive(this);
    // Each list is copied first: an action may change the lists or the frame.
    // The origin is asked for each action: an image that came from outside,
    // or one in a view that came from outside, acts as a page's, from a
    // click or from the frame timer alike.
    auto run = [&](const jovString &key) {
        const auto it = actions.find(key);
        if (it == actions.end())
            return;
        const std::vector<jovString> list = it->second;
        for (const jovString &action : list) {
            // Checked before each action, since the one before may have destroyed the image; the
            // list and the model are local, but isFromOutside needs the object.
            if (!alive)
                return;
            jovViewable::performWithOrigin(action, model, isFromOutside());
        }
    };
    run(kAllFrames);
    if (!alive)
        return;
    // The frame as it is after the "ALL" actions ran.
    run(getCurrentImageName());
}

// ---------------------------------------------------------------------------
// node skin

void jovSmartImage::enableNodeSkin(bool enable)
{
    setEnabled(enable);
}

// Climbs from this image's node to the top of its tree. Without a node, or when the top node's
// skin is not a smart image, the image itself is the answer.
jovSmartImage *jovSmartImage::getRootSmartImage()
{
    if (!node)
        return this;
    jovNode *root = node;
    while (root->parentNode)
        root = root->parentNode;
    auto *skin = dynamic_cast<jovSmartImage *>(root->nodeSkin);
    return skin ? skin : this;
}

// ---------------------------------------------------------------------------
// layout

void jovSmartImage::recomputeSize()
{
    // Sets the size that boundsFor uses, with 2 pixels to spare each way. A 32x32 picture with a
    // 40x12 caption gives 74x34 with the text at a side, 42x46 with it above or below, and 42x34
    // with it over the picture.
    const jovPosition image = getImageSize();
    const jovPosition text = getTextSize();
    switch (textPlacement) {
    case TextLeft:
    case TextRight:
        mSize = jovPosition(image.x + text.x + 2.0f, std::max(image.y, text.y) + 2.0f);
        break;
    case TextAbove:
    case TextBelow:
        mSize = jovPosition(std::max(image.x, text.x) + 2.0f, image.y + text.y + 2.0f);
        break;
    default:
        mSize = jovPosition(std::max(image.x, text.x) + 2.0f, std::max(image.y, text.y) + 2.0f);
        break;
    }
}

jovPosition jovSmartImage::getPosition()
{
    return getScreenPosition();
}

jovRect jovSmartImage::calcBoundRect(jovPosition *imageSizeOut, jovPosition *textSizeOut)
{
    const jovPosition image = getImageSize();
    const jovPosition text = getTextSize();
    if (imageSizeOut)
        *imageSizeOut = image;
    if (textSizeOut)
        *textSizeOut = text;
    return boundsFor(image, text);
}

jovRect jovSmartImage::boundsFor(const jovPosition &image, const jovPosition &text)
{
    // Builds the box around the position from mSize; the two sizes passed in only decide the
    // special cases. Aligned left, the position is the box's left edge. A frame without a picture
    // whose text goes to the right is placed that way too, whatever its alignment, so its text
    // begins at the position.
    const jovPosition p = getPosition();
    const float w = mSize.x;
    const float h = mSize.y;
    float left, right, top, bottom;
    if (hAlign == jovAlignLeft || (image.x < 1.0f && textPlacement == TextRight)) {
        left = p.x;
        right = p.x + w;
    } else if (hAlign == jovAlignRight || (image.x < 1.0f && textPlacement == TextLeft)) {
        left = p.x - w;
        right = p.x;
    } else {
        left = p.x - w / 2.0f;
        right = left + w;
    }
    if (vAlign == jovAlignTop || (image.y < 1.0f && textPlacement == TextBelow)) {
        top = p.y;
        bottom = p.y + h;
    } else if (vAlign == jovAlignBottom || (image.y < 1.0f && textPlacement == TextAbove)) {
        top = p.y - h;
        bottom = p.y;
    } else {
        // With the text above, the box is raised by the text's height. For position y 100, height
        // 46 and text height 12 that gives 88, so the box runs from 64 to 110.
        const float y = textPlacement == TextAbove ? p.y - text.y : p.y;
        top = y - h / 2.0f - 1.0f;
        bottom = top + h;
    }
    mBounds = jovRect(left, right, top, bottom, true);
    // The picture is drawn around this point and hit tests use it, so both follow the box and not
    // the bare position.
    mImageCenter = mBounds.center();
    return mBounds;
}

void jovSmartImage::draw()
{
    if (!isEnabled() || !mView)
        return;
    jovGraphicsTool *tool = mView->getDrawTool();
    if (!tool)
        return;
    // The frame's picture and caption are looked up once for the whole paint.
    const QImage *image = getCurrentImage();
    const jovString caption = getCurrentText();
    const jovPosition imageSize = image ? jovPosition(float(image->width()), float(image->height()))
                                        : jovPosition(0.0f, 0.0f);
    const jovPosition textSize = caption.IsEmpty() ? jovPosition(0.0f, 0.0f)
                                                   : tool->getTextSize(mView, caption, fontName);
    const jovRect box = boundsFor(imageSize, textSize);
    const jovPosition centre = mImageCenter;
    // The margin widens only the painted background and outline; mBounds, used for hit tests and
    // dragging, stays without it.
    const jovRect padded(box.addPad(margin), true);

    // Painting goes from back to front: background, picture, caption, outline.
    if (fillColor.alpha > 0.0f) {
        tool->setForeground(fillColor);
        tool->fillRect(padded, cornerRadius);
    }
    if (image)
        tool->drawImage(centre, image, jovString(), true, 0.0f);

    if (!caption.IsEmpty()) {
        jovPosition at = centre;
        int align = jovAlignCenter;
        switch (textPlacement) {
        case TextLeft:
            at.x -= imageSize.x / 2.0f + 2.0f;
            align = jovAlignRight;
            break;
        case TextRight:
            at.x += imageSize.x / 2.0f + 2.0f;
            align = jovAlignLeft;
            break;
        case TextAbove:
            at.y -= imageSize.y / 2.0f + 2.0f;
            align = jovAlignRight;
            break;
        case TextBelow:
            at.y += imageSize.y / 2.0f + 2.0f;
            align = jovAlignTop;
            break;
        default:
            break;
        }
        at.y += 1.0f;
        tool->drawText(caption, at, fontName.IsEmpty() ? mView->getFontName() : fontName, align, jovAlignCenter,
                       false, nullptr);
    }
    if (outlineThickness > 0) {
        tool->setForeground(outlineColor);
        tool->setThickness(float(outlineThickness));
        tool->drawRect(padded, cornerRadius);
    }
}

// A frame without a picture is never hit, even if it has a caption. With a caption the whole box
// counts; without one the picture itself is tested.
bool jovSmartImage::containsPoint(jovPosition point)
{
    const QImage *image = getCurrentImage();
    if (!image)
        return false;
    if (!getCurrentText().IsEmpty())
        return mBounds.contains(point);
    return jovGraphicsTool::hitTest(point, image, mImageCenter);
}

void jovSmartImage::setPosition(jovPosition position, bool moveChildren, bool moveSiblings, bool keepAboveJunction)
{
    const jovPosition offset = position - getPosition();
    // A freely dragged image under a junction node must stay at least 15 pixels above it. Since y
    // grows downwards, a junction at 200 limits y to 185.
    if (keepAboveJunction && dragMode == DragFree && node && node->parentNode && node->parentNode->isJunctionNode()
        && node->parentNode->nodeSkin) {
        const int junctionY = int(node->parentNode->nodeSkin->getPosition().y);
        position.y = std::min(position.y, float(junctionY - 15));
    }
    setScreenPosition(position);
    calcBoundRect();
    if (!node)
        return;
    if (moveChildren)
        moveChildNodes(offset);
    if (moveSiblings)
        moveSiblingNodes(offset);
    if (keepAboveJunction)
        alignMarkerNodes();
    if (!node)
        return;
    jovNode *moved = node;
    for (size_t i = 0;; ++i) {
        // The list is read again on each pass and checked against its present length, so a
        // listener may change it from onNodeMoved.
        const std::vector<jovNodeListener *> listeners = moved->nodeListeners;
        if (i >= listeners.size())
            break;
        if (jovNodeListener::isActive(listeners[i]))
            listeners[i]->onNodeMoved(moved);
    }
}

void jovSmartImage::startUserDrag(jovPosition pointer)
{
    // Both starting points are kept, so userDrag works from the whole distance since the press and
    // rounding or limits do not add up from one event to the next.
    mDragStartPointer = pointer;
    mDragStartImage = getPosition();
    calcBoundRect();
}

void jovSmartImage::userDrag(jovPosition pointer)
{
    // With the image at (100,50) and the pointer moved by (5,20), a free drag gives (105,70), a
    // horizontal one (105,50) and a vertical one (100,70). Without a drag mode the starting
    // position remains.
    const jovPosition delta = pointer - mDragStartPointer;
    jovPosition next = mDragStartImage;
    switch (dragMode) {
    case DragFree:
        next = next + delta;
        break;
    case DragHorizontal:
        next.x += delta.x;
        break;
    case DragVertical:
        next.y += delta.y;
        break;
    default:
        break;
    }
    if (mView) {
        const jovPosition q = getPosition();
        const jovRect client = mView->getClientRect();
        const float cw = client.width();
        const float ch = client.height();
        // Keeps the whole box inside the view, allowing for how far it reaches from the position.
        // With a width of 400 and a reach of 37 to both sides, x stays between 38 and 361. The
        // lower limit is applied last, so it wins when the view is too small for the box.
        next.x = std::max(std::min(next.x, cw - (mBounds.maxPoint.x - q.x) - 2.0f), q.x - mBounds.minPoint.x + 1.0f);
        next.y = std::max(std::min(next.y, ch - (mBounds.maxPoint.y - q.y) - 2.0f), q.y - mBounds.minPoint.y + 1.0f);
    }
    setPosition(next, true, true, true);
    if (mView)
        mView->updateViewable();
}

// ---------------------------------------------------------------------------
// the mouse

void jovSmartImage::onMouseDown(jovPosition p, bool shift, bool control, jovView *view)
{
    if (!mView)
        return;
    mView->setSmartImageIndex(this, -1);
    const jovString mode = jovMouse::getMode();
    if (mode == "select")
        mView->selectSmartImage(this);
    // In "tree" mode the view handles the mouse itself: no drag starts and no action of the image
    // runs. The other mouse methods ask for the mode again at each event.
    if (mode == "tree") {
        mView->onMouseDown(p, shift, control, view);
        return;
    }
    // The drag is prepared before the actions, which come last because one of them may destroy the
    // image.
    startUserDrag(p);
    performFrameActions(mouseDownActions);
}

void jovSmartImage::onMouseDrag(jovPosition p, bool shift, bool control, jovView *view)
{
    if (jovMouse::getMode() == "tree") {
        if (mView)
            mView->onMouseDrag(p, shift, control, view);
        return;
    }
    userDrag(p);
}

void jovSmartImage::onMouseUp(jovPosition p, bool shift, bool control, jovView *view)
{
    if (jovMouse::getMode() == "tree") {
        if (mView)
            mView->onMouseUp(p, shift, control, view);
        return;
    }
    performFrameActions(mouseUpActions);
}

void jovSmartImage::onDoubleClick(jovPosition p, bool shift, bool control, jovView *view)
{
    if (jovMouse::getMode() == "tree") {
        if (mView)
            mView->onDoubleClick(p, shift, control, view);
        return;
    }
    performFrameActions(doubleClickActions);
}

// Pointer moves and right clicks on the image are ignored and not passed on to the view.
void jovSmartImage::onMouseMove(jovPosition, bool, bool, jovView *)
{
}

void jovSmartImage::onRightMouseDown(jovPosition, bool, bool, jovView *)
{
}

// ---------------------------------------------------------------------------
// showing a picture for a while

bool jovSmartImage::showImageForTime(jovString imageName, jovString viewId, jovPosition position, int millis)
{
    // Fails unless the view exists, has a tool, and that tool already holds the picture; nothing
    // is loaded here.
    jovViewable *viewable = jovViewable::getViewableForId(viewId);
    jovView *view = viewable ? viewable->getHostView() : nullptr;
    if (!view || !view->getDrawTool() || !view->getDrawTool()->getImage(imageName))
        return false;
    // One helper image is kept for each pair of picture and view, such as "star_main_TEMP", and
    // used again by later calls.
    const jovString tempId = imageName + "_" + viewId + "_TEMP";
    jovSmartImage *image = getSmartImageWithId(tempId);
    if (!image) {
        image = new jovSmartImage(view, tempId, false);
        image->deletable = false;
        image->dragMode = DragNone;
        // This name must belong to no stored picture: the frame then paints nothing and cannot be
        // hit, so the helper seems to be gone while it waits.
        const jovString blank("NON_EXISTENT_IMAGE_NAME_737");
        // The helper hides its picture through its own sequence actions. Stepping to the picture's
        // frame runs the action that starts the timer; the timeout steps from frame 0 to the blank
        // frame 1, whose action stops the timer.
        image->sequenceActions[imageName].push_back(vornik::ActionText("runsmartimagetimer")
                                                        .arg("id", tempId)
                                                        .words("*mode=start")
                                                        .arg("millis", jovString::stringFromInt(millis)));
        image->sequenceActions[blank].push_back(
            vornik::ActionText("runsmartimagetimer").arg("id", tempId).words("*mode=stop"));
        image->addImage(imageName, jovString(), nullptr);
        image->addImage(blank, jovString(), nullptr);
        // A new image starts on the empty frame, so that showing the picture
        // is a step that performs its action and starts the timer.
        image->advanceImage(blank, false);
    }
    // The helper is moved while it is still blank, so the picture first appears at the new place.
    image->setPosition(position, false, false, true);
    image->advanceImage(imageName, true);
    return true;
}

} // namespace jovTools
