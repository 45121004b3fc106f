/*
 * Implements a small view that shows one text or one picture and can be dragged, retyped or
 * deleted while unlocked. Construction and XML configuration both go through setText, which
 * measures the text with the drawing tool and derives the rectangle from it; a picture set
 * afterwards overrides that size and is painted instead of the text. A drag is split over two
 * handlers that share mGrabOffset: the press records it and each move subtracts it. Handlers that
 * broadcast or open a prompt hold a QPointer to the label, because it may be destroyed before such
 * a call returns.
 */
#include "jovTools/ui/jovLabel.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QImage>
#include <QPointer>

#include <utility>

namespace jovTools {

using namespace elementreading;

namespace {

// Only lower-case letters are matched here and in the vertical counterpart; anything else gives
// centre, so an unknown setting still yields a valid alignment.
int labelHAlignFor(char letter)
{
    if (letter == 'l')
        return jovAlignLeft;
    if (letter == 'r')
        return jovAlignRight;
    return jovAlignCenter;
}

int labelVAlignFor(char letter)
{
    if (letter == 't')
        return jovAlignTop;
    if (letter == 'b')
        return jovAlignBottom;
    return jovAlignCenter;
}

// A null viewable or one of another type gives null, so callers need to test only the result.
jovLabel *asLabel(jovViewable *viewable)
{
    return viewable && viewable->isViewableType("jovLabel") ? dynamic_cast<jovLabel *>(viewable) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// construction

jovLabel::jovLabel(jovView *parent, jovGraphicsTool *tool, jovString text, jovString fontName, jovLabelAnchor anchor)
    : jovView(parent, tool, true)
{
    // Must come before setText, which reads the anchor, the orientation and sizeToText to work out
    // the rectangle.
    initLabel(anchor);
    locked = true;
    setText(text, fontName);
    setBorder(false);
    setTransparent(true);
    // setText hides a label whose text is empty; this shows it again, so a label made without text
    // still starts out visible.
    showViewable(true);
    addContextMenuOption("Delete", this);
}

jovLabel::jovLabel(jovView *parent, jovGraphicsTool *tool, jovXMLElement *element)
    : jovView(parent, tool, true)
{
    initLabel(jovLabelAnchorCentre);
    locked = false;
    setBorder(false);
    setTransparent(true);
    showViewable(true);
    addContextMenuOption("Delete", this);
    // Comes last so that the element's own "Transparent" and "Locked" values replace the defaults
    // set above.
    configureWithXML(element);
}

void jovLabel::initLabel(jovLabelAnchor anchor)
{
    // The same type name that asLabel tests; if the two differed, labelHasPicture would answer
    // false for every label.
    addViewableType("jovLabel");
    mImage = nullptr;
    mAnchor = anchor;
    mVertical = false;
    sizeToText = true;
    hAlign = jovAlignCenter;
    mVAlign = jovAlignCenter;
}

jovLabel::~jovLabel()
{
    delete mImage;
    mImage = nullptr;
}

void jovLabel::installMakers()
{
    jovViewExtensions &extensions = jovView::extensions();
    extensions.makeLabel = [](jovView *view, const jovString &text, const jovString &fontName, QImage *picture,
                              bool isLocked) -> jovViewable * {
        // The maker takes over the picture from the caller, so it has to free it when there is no
        // view to hold a label.
        if (!view) {
            delete picture;
            return nullptr;
        }
        auto *label = new jovLabel(view, view->getDrawTool(), jovString(), jovString("normal"), jovLabelAnchorCentre);
        label->setText(text, fontName);
        // Follows setText because setImage resizes the label to the picture and shows it again if
        // an empty text has just hidden it.
        if (picture)
            label->setImage(picture);
        label->locked = isLocked;
        return label;
    };
    extensions.makeLabelFromXML = [](jovView *view, jovXMLElement *element) -> jovViewable * {
        if (!view)
            return nullptr;
        return new jovLabel(view, view->getDrawTool(), element);
    };
    extensions.labelHasPicture = [](jovViewable *viewable) {
        const jovLabel *label = asLabel(viewable);
        return label && label->hasPicture();
    };
}

// ---------------------------------------------------------------------------
// text and picture

void jovLabel::setText(jovString text, jovString fontName)
{
    mText = text;
    // Returns before the font is applied: a font name passed along with an empty text is dropped,
    // and the rectangle keeps its size.
    if (mText.IsEmpty() && !mImage) {
        showViewable(false);
        return;
    }
    if (!fontName.IsEmpty())
        setViewableFont(fontName);
    if (jovGraphicsTool *tool = getDrawTool()) {
        const jovPosition measured = tool->getTextSize(mText, getFontName());
        // A text measuring 90 by 20 gives a label of 100 by 24, or 24 by 100 when vertical,
        // because the text is then drawn rotated.
        float width = measured.x + 10.0f;
        float height = measured.y * 1.2f;
        if (mVertical)
            std::swap(width, height);
        if (sizeToText) {
            const jovRect current = getRect();
            const jovPosition centre = current.center();
            float left = current.minPoint.x;
            float right = current.maxPoint.x;
            bool known = true;
            // With a label from x 50 to 90 and a new width of 100, the left anchor gives 50 to
            // 150, the right anchor -10 to 90 and the centre anchor 20 to 120. An unknown anchor
            // leaves the rectangle alone.
            switch (mAnchor) {
            case jovLabelAnchorLeft:
                right = left + width;
                break;
            case jovLabelAnchorRight:
                left = right - width;
                break;
            case jovLabelAnchorCentre:
                left = centre.x - width / 2.0f;
                right = centre.x + width / 2.0f;
                break;
            default:
                known = false;
            }
            if (known)
                setRect(jovRect(left, right, centre.y - height / 2.0f, centre.y + height / 2.0f));
        }
    }
    showViewable(true);
    updateViewable();
}

void jovLabel::setImage(QImage *image)
{
    // Without this test, setting the picture the label already holds would delete it and then keep
    // the dangling pointer.
    if (image == mImage)
        return;
    delete mImage;
    mImage = image;
    if (!mImage) {
        // With the picture gone the label stays visible only if it has a text to show; its
        // rectangle is not resized back to that text.
        showViewable(!mText.IsEmpty());
        return;
    }
    const jovPosition centre = getRect().center();
    const float w = float(mImage->width());
    const float h = float(mImage->height());
    setRect(jovRect(centre.x - w / 2.0f, centre.x + w / 2.0f, centre.y - h / 2.0f, centre.y + h / 2.0f));
    showViewable(true);
    updateViewable();
}

// ---------------------------------------------------------------------------
// description and saving

void jovLabel::configureWithXML(jovXMLElement *element)
{
    jovView::configureWithXML(element);
    if (!element)
        return;

    // A description without "Text" is a label of no text.
    const jovString text = element->getChildValue("Text");
    // Read before setText, which swaps width and height according to it.
    mVertical = firstLetter(firstChild(element, "Orientation")) == 'v';
    setText(text, getFontName());

    if (jovXMLElement *imageElement = firstChild(element, "Image")) {
        jovGraphicsTool *tool = getDrawTool();
        const QImage *stored = tool ? tool->getImage(imageElement->getValue(false)) : nullptr;
        if (stored) {
            // A copy of the store's picture: the store may replace or clear
            // its pictures while the label lives.
            delete mImage;
            mImage = new QImage(*stored);
            float w = float(mImage->width());
            float h = float(mImage->height());
            if (mVertical)
                std::swap(w, h);
            const jovPosition centre = getRect().center();
            setRect(jovRect(centre.x - w / 2.0f, centre.x + w / 2.0f, centre.y - h / 2.0f, centre.y + h / 2.0f));
        }
    }

    // The centre in whole numbers, as saved: placing the label there again
    // keeps it where it is.
    const jovPosition centre = getRect().centerF();
    // The conversion cuts towards zero: a centre of (100.7, -3.5) becomes (100, -3). This is the
    // fallback when there is no "Position".
    jovPosition position(float(int(centre.x)), float(int(centre.y)));
    if (jovXMLElement *positionElement = firstChild(element, "Position"))
        position = jovPosition(positionElement);

    // An "Alignment" element takes precedence: when it is present, "HAlign" and "VAlign" are not
    // looked at, even if it lacks one of its two children.
    if (jovXMLElement *alignment = firstChild(element, "Alignment")) {
        hAlign = labelHAlignFor(firstLetter(firstChild(alignment, "Horizontal")));
        mVAlign = labelVAlignFor(firstLetter(firstChild(alignment, "Vertical")));
    } else {
        hAlign = labelHAlignFor(firstLetter(firstChild(element, "HAlign")));
        mVAlign = labelVAlignFor(firstLetter(firstChild(element, "VAlign")));
    }

    // Done after the text and the picture have settled the size, so that the position applies to
    // the final rectangle.
    moveToPosition(position);

    if (jovXMLElement *transparent = firstChild(element, "Transparent"))
        setTransparent(transparent->getBoolValue(false));
    if (jovXMLElement *lockedElement = firstChild(element, "Locked"))
        locked = lockedElement->getBoolValue(false);
    // Undoes the hiding that setText does for an empty text, which matters for a label with only a
    // picture.
    showViewable(true);
}

void jovLabel::saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images)
{
    jovView::saveViewableSubclassData(element, images);
    if (!element)
        return;
    addChild(element, "Text", mText);
    const jovPosition centre = getRect().centerF();
    jovXMLElement *position = addChild(element, "Position");
    addChild(position, "X", jovString::stringFromInt(int(centre.x)));
    addChild(position, "Y", jovString::stringFromInt(int(centre.y)));
    addChild(element, "Locked", jovString::stringFromBool(locked));
    if (mImage) {
        // The unique part keeps several labels saved into one map from overwriting each other's
        // pictures. Without a map the name is still written to the element.
        const jovString name = jovString("im_") + jovString::getUniqueString();
        addChild(element, "Image", name);
        if (images)
            (*images)[name] = mImage;
    }
}

jovString jovLabel::getViewableSaveType()
{
    return "FlexLabel";
}

void jovLabel::setRect(jovRect rect)
{
    jovView::setRect(rect);
}

// ---------------------------------------------------------------------------
// drawing

void jovLabel::draw()
{
    jovView::draw();
    jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    const jovRect client = getClientRect();
    if (mImage) {
        tool->drawImageInRect(mImage, client);
        return;
    }
    if (mText.IsEmpty())
        return;
    // Aligned text is anchored 2 units inside the edge: in a client area from x 0 to 100 the
    // anchor is 2 for left, 98 for right and 50 for centre.
    jovPosition at = client.center();
    if (hAlign == jovAlignLeft)
        at.x = client.minPoint.x + 2.0f;
    else if (hAlign == jovAlignRight)
        at.x = client.maxPoint.x - 2.0f;
    if (mVAlign == jovAlignTop)
        at.y = client.minPoint.y + 2.0f;
    else if (mVAlign == jovAlignBottom)
        at.y = client.maxPoint.y - 2.0f;
    // The null colour makes the tool use its own text colour.
    tool->drawText(mText, at, getFontName(), hAlign, mVAlign, mVertical, nullptr);
}

// ---------------------------------------------------------------------------
// the mouse and the menu

void jovLabel::onMouseDown(jovPosition p, bool, bool, jovView *)
{
    if (locked)
        return;
    // Listeners to the broadcast run before it returns and may delete the label, so no member may
    // be touched until alive has been checked.
    QPointer<jovLabel> alive(this);
    bringFront();
    Broadcaster::Broadcast("MouseDownOnLabel", "ALL_MODELS", ListenerEventArgs(), BROADCAST_ALL);
    if (!alive)
        return;
    bool ok = false;
    const jovPosition inParent = clientToParent(p, &ok);
    // Kept in parent coordinates, since the label itself moves during the drag. With the centre at
    // (100, 50), a press at (110, 55) stores (10, 5); dragging to (130, 65) then aims at (120,
    // 60), so the label does not jump to the pointer.
    if (ok)
        mGrabOffset = inParent - getRect().centerF();
}

// Nothing is left to finish on release, as onMouseDrag has already applied each step through
// setRect.
void jovLabel::onMouseUp(jovPosition, bool, bool, jovView *)
{
}

void jovLabel::onMouseDrag(jovPosition p, bool, bool, jovView *)
{
    if (locked)
        return;
    bool ok = false;
    const jovPosition inParent = clientToParent(p, &ok);
    if (!ok)
        return;
    jovRect rect = getRect();
    rect.moveTo(inParent - mGrabOffset, true);
    // Fitted after the move and before setRect, so the label is never placed at the unadjusted
    // position.
    if (jovViewable *parent = getViewableParent())
        rect.fitWithin(parent->getClientRect(), true, true);
    setRect(rect);
}

void jovLabel::onDoubleClick(jovPosition, bool, bool, jovView *)
{
    if (locked || mImage || mText.IsEmpty())
        return;
    QPointer<jovLabel> alive(this);
    const jovString answer = jovPrompt::askForString("Set Label", "Enter label text:", mText, nullptr);
    // An empty answer leaves the text as it was, so retyping cannot blank a label. The empty font
    // name makes setText keep the current font.
    if (alive && !answer.IsEmpty())
        setText(answer, jovString());
}

void jovLabel::onRightMouseDown(jovPosition p, bool shift, bool control, jovView *view)
{
    if (locked)
        return;
    jovView::onRightMouseDown(p, shift, control, view);
}

void jovLabel::onContextMenu(jovString option, jovViewable *)
{
    // Must match the entry that both constructors add to the context menu.
    if (option != "Delete")
        return;
    QPointer<jovLabel> alive(this);
    const bool yes = jovPrompt::askYesNoQuestion("Delete object?", "Do you want to delete this object?", true, nullptr);
    // The question ran an event loop: the label may have gone meanwhile.
    if (!yes || !alive)
        return;
    // Leaving the parent for good: the label may outlive the parent's
    // viewable part until its widget goes.
    setViewableParent(nullptr);
    // Deferred to the event loop because this handler is still running on the label itself.
    deleteLater();
}

} // namespace jovTools
