/*
 * Links a toolkit item list to two widgets and turns a user's pick into a selection and its
 * actions. The picture button keeps no index: the picture it shows tells which item is current,
 * and its pop-ups are matched to items by up-image name. A press lays a cover and the column over
 * a frame view; a release on a pop-up, or a click on one, ends in onButtonClicked, which hides the
 * column, selects and then tells the choice delegate. The drop-down keeps its entries in step with
 * the item list by position, so both must be filled and emptied together.
 */
#include "ui/controls/ChoiceButtons.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QIcon>
#include <QPixmap>

namespace vornik {

using jovTools::jovChoiceButtonItem;
using jovTools::jovChoiceButtonItems;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;
using jovTools::elementreading::firstChild;

namespace {

// Goes by the first letter alone, in either case: "Yes", "true" and "1" are true. A missing
// element is not true.
bool saysTrue(const jovXMLElement *element)
{
    const char letter = element ? element->getValue(false).ToLower().GetChar(0) : '\0';
    return letter == 't' || letter == '1' || letter == 'y';
}

// Not the plain opposite of saysTrue: a missing element is neither true nor false, so a setting
// left out keeps its default.
bool saysFalse(const jovXMLElement *element)
{
    return element && !saysTrue(element);
}

// Hands back a reference to one of its arguments, so both must outlive the use of the result.
const jovString &activeOr(const jovString &active, const jovString &plain)
{
    return active.IsEmpty() ? plain : active;
}

} // namespace

// ---------------------------------------------------------------------------
// image choice button

ImageChoiceButton::ImageChoiceButton(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                     jovTools::jovChoiceButtonDelegate *delegate, const jovString &id)
    : Button(parent, tool, id, ButtonPush, nullptr), jovChoiceButton(delegate, id), jovViewCoverResponder(nullptr)
{
    // Clicks on the button itself arrive in onButtonClicked, the same way as those of its pop-ups.
    setButtonDelegate(this);
    addViewableType("jovChoiceButton");
    addViewableType("jovImageChoiceButton");
    registerAsListener("AppDeactivated", "ALL_MODELS");
    registerAsListener("AppWindowMoved", "ALL_MODELS");
    registerAsListener("AppWindowResized", "ALL_MODELS");
}

// The pop-ups are children of the frame view, not of this button, so they would outlive it. Each
// is made its own delegate first, so that a click arriving before the deferred deletion can't
// reach the destroyed button. An entry is null when the frame has already deleted its pop-up.
ImageChoiceButton::~ImageChoiceButton()
{
    for (auto &entry : mPopups) {
        if (Button *popup = entry.second.data()) {
            popup->hide();
            popup->setButtonDelegate(popup);
            popup->deleteLater();
        }
    }
    mPopups.clear();
}

void ImageChoiceButton::configureWithXML(jovXMLElement *element)
{
    Button::configureWithXML(element);
    if (!element)
        return;
    jovChoiceButton::configureWithXML(element);
    if (saysFalse(firstChild(element, "Enabled")))
        Button::setEnabled(false);
    if (jovXMLElement *direction = firstChild(element, "PopupDirection")) {
        const char letter = jovTools::elementreading::firstLetter(direction);
        mDirection = letter == 'u' ? PopupUp : (letter == 'd' ? PopupDown : PopupAround);
    }
    // Read after the direction, on which it depends. Left out, it means false, and the column then
    // omits the current item.
    if (mDirection != PopupAround)
        mShowSelection = saysTrue(firstChild(element, "ShowSelectionInPopups"));
    registerDataHolder(getViewId(), jovString());
}

// Never null: without a main panel the walk goes up through the parents and the last one with a
// view wins; with none at all it is the button itself.
jovTools::jovView *ImageChoiceButton::popupFrame() const
{
    if (jovTools::jovViewable *panel = jovTools::jovViewable::getViewableForId("MainPanel")) {
        if (jovTools::jovView *view = panel->getHostView())
            return view;
    }
    // No main panel: the outermost view of the button's own window.
    jovTools::jovView *frame = const_cast<ImageChoiceButton *>(this);
    for (jovTools::jovViewable *up = getViewableParent(); up; up = up->getViewableParent()) {
        if (jovTools::jovView *view = up->getHostView())
            frame = view;
    }
    return frame;
}

Button *ImageChoiceButton::getPopup(const jovString &upImage) const
{
    auto it = mPopups.find(upImage);
    return it == mPopups.end() ? nullptr : it->second.data();
}

// The pop-up's ViewId is the item's up-image name, which onButtonClicked later uses as the
// selection. Items sharing an up image therefore share one pop-up, made from the last of them.
Button *ImageChoiceButton::createPopUpButtonForItem(const jovChoiceButtonItem &item)
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    QImage *picture = tool && !item.upImage.IsEmpty() ? tool->getImage(item.upImage) : nullptr;
    if (!picture)
        return nullptr;
    jovTools::jovView *frame = popupFrame();
    // A widget can't be its own child's frame here, so when the frame is this button the pop-up
    // gets no parent.
    auto *popup = new Button(frame == this ? nullptr : frame, tool, item.upImage, ButtonPush, this);
    popup->setImages(item.upImage, item.downImage, item.disabledImage, item.disabledDownImage, item.hotImage, false);
    // The position is provisional, as showPopups moves the pop-up; the size counts, because the
    // column is laid out from the pop-up's width and height.
    popup->setRect(jovRect(100.0f, 100.0f + float(picture->width()), 100.0f, 100.0f + float(picture->height())));
    popup->hide();
    // One pop-up per name: an earlier item's is dropped.
    if (Button *earlier = getPopup(item.upImage)) {
        earlier->hide();
        earlier->setButtonDelegate(earlier);
        earlier->deleteLater();
    }
    mPopups[item.upImage] = popup;
    return popup;
}

void ImageChoiceButton::setChoiceItems(const jovChoiceButtonItems *items, const jovString &selection)
{
    if (!items)
        return;
    jovChoiceButton::setChoiceItems(items, selection);
    // A copy, so the loop stays valid even if the item list changes while an alert is up.
    const jovChoiceButtonItems kept = getChoiceItems();
    for (const jovChoiceButtonItem &item : kept) {
        if (!createPopUpButtonForItem(item))
            jovTools::jovPrompt::alert(jovString("Missing image for image choice button: ") + item.upImage,
                                       jovString());
    }
}

void ImageChoiceButton::clearChoiceItems()
{
    hidePopups();
    for (auto &entry : mPopups) {
        if (Button *popup = entry.second.data()) {
            popup->hide();
            popup->setButtonDelegate(popup);
            // Later: the pop-up may be the one whose click got us here.
            popup->deleteLater();
        }
    }
    mPopups.clear();
    // Deletion is deferred, so the guarded pointer would still be set; clearing it by hand keeps a
    // following release from picking a dropped pop-up.
    mHotPopup = nullptr;
    clearItemList();
}

// Finds the item by the up picture now shown, with the same fallback as updateChoiceUI: an item
// with active picture "a_on" matches "a_on", one without matches its plain "a". The first match
// wins, and -1 means that the picture belongs to no item.
int ImageChoiceButton::getCurrentIndex()
{
    const jovChoiceButtonItems &items = getChoiceItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (activeOr(items[i].activeUpImage, items[i].upImage) == getUpImage())
            return int(i);
    }
    return -1;
}

jovChoiceButtonItem *ImageChoiceButton::getCurrentChoice()
{
    return itemAt(getCurrentIndex());
}

void ImageChoiceButton::updateChoiceUI(int index)
{
    const jovChoiceButtonItem *item = itemAt(index);
    if (!item)
        return;
    // Each of the five pictures falls back on its own to the plain one. Setting the up picture is
    // also what makes getCurrentIndex answer this item.
    setImages(activeOr(item->activeUpImage, item->upImage), activeOr(item->activeDownImage, item->downImage),
              activeOr(item->activeDisabledImage, item->disabledImage),
              activeOr(item->activeDisabledDownImage, item->disabledDownImage),
              activeOr(item->activeHotImage, item->hotImage), false);
    updateViewable();
}

jovString ImageChoiceButton::getChoiceButtonId()
{
    return getViewId();
}

void ImageChoiceButton::performChoiceButtonAction(jovString action)
{
    performAction(action);
}

void ImageChoiceButton::onViewCoverClicked()
{
    hidePopups();
}

void ImageChoiceButton::listen(ListenerEvent event, void *source)
{
    Button::listen(event, source);
    // The column is placed once, when it opens, so it is closed rather than moved along when the
    // window changes.
    if (event.isEvent("AppDeactivated") || event.isEvent("AppWindowMoved") || event.isEvent("AppWindowResized"))
        hidePopups();
}

jovString ImageChoiceButton::getSpeakableText(bool *)
{
    return jovChoiceButton::getData();
}

jovString ImageChoiceButton::getViewableSaveType()
{
    return "TextChoiceButton";
}

void ImageChoiceButton::saveViewableSubclassData(jovXMLElement *, jovTools::jovSavedImages *) {}

// Height 0 for an unknown picture, so such an item adds just the 1 pixel gap to the sums in
// checkPopUpPositions.
int ImageChoiceButton::pictureHeight(const jovString &name)
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    QImage *picture = tool && !name.IsEmpty() ? tool->getImage(name) : nullptr;
    return picture ? picture->height() : 0;
}

// Measures the split column in frame coordinates: items up to the current one above the button,
// the rest below. With the button's top at 50, the second item current and pictures 30 high, the
// top is 50 - 31 - 31 = -12, so everything goes below. Lack of room above outranks even the
// direction up. A picture matching no item counts as item 0.
ImageChoiceButton::PopupLayout ImageChoiceButton::checkPopUpPositions()
{
    jovTools::jovView *frame = popupFrame();
    const jovChoiceButtonItems items = getChoiceItems();
    const int n = int(items.size());
    const int c = std::max(getCurrentIndex(), 0);
    const jovRect client = getClientRect();
    const int T = int(clientToView(jovPosition(0.0f, 0.0f), frame).y);
    const int B = int(clientToView(jovPosition(client.width(), client.height()), frame).y);
    int top = T;
    // The lower bound n - 1 keeps the loop from running on an empty list, where c is still 0.
    for (int i = std::min(c, n - 1); i >= 0; --i)
        top -= pictureHeight(items[size_t(i)].upImage) + 1;
    int bottom = B;
    for (int i = c + 1; i < n; ++i)
        bottom += pictureHeight(items[size_t(i)].upImage) + 1;
    const int H = int(frame->getClientRect().height());
    if (top < 0 || mDirection == PopupDown)
        return AllBelow;
    if (mDirection == PopupUp || bottom > H)
        return AllAbove;
    return Split;
}

void ImageChoiceButton::showPopups()
{
    jovTools::jovView *frame = popupFrame();
    const PopupLayout layout = checkPopUpPositions();
    if (frame != getCoveredView())
        setCoveredView(frame);
    // The cover goes up before the pop-ups are raised, so that they lie above it and get their
    // clicks.
    showViewCover();

    const jovChoiceButtonItems items = getChoiceItems();
    const int n = int(items.size());
    const int c = std::max(getCurrentIndex(), 0);
    const jovRect client = getClientRect();
    const jovPosition topLeft = clientToView(jovPosition(0.0f, 0.0f), frame);
    const jovPosition bottomRight = clientToView(jovPosition(client.width(), client.height()), frame);
    const jovPosition centre = clientToView(jovPosition(client.width() / 2.0f, client.height() / 2.0f), frame);
    const int X = int(centre.x);
    const int T = int(topLeft.y);
    const int B = int(bottomRight.y);
    // Null for an item to be left out: the current one unless the selection is shown, or one
    // without a pop-up. The loops skip it without leaving a gap.
    auto placeable = [&](int i) -> Button * {
        if (i == c && !mShowSelection)
            return nullptr;
        return getPopup(items[size_t(i)].upImage);
    };
    std::vector<Button *> placed;
    // Builds upwards from the button, highest index first, so the column reads in item order from
    // top to bottom. With T = 200 and pictures 30 high, the nearest pop-up spans 169 to 199 and
    // the next 140 to 170.
    if (layout != AllBelow) {
        int y = T - 1;
        for (int i = layout == AllAbove ? n - 1 : c - 1; i >= 0; --i) {
            Button *popup = placeable(i);
            if (!popup)
                continue;
            const int w = popup->width();
            const int h = popup->height();
            const int left = X - w / 2;
            popup->setRect(jovRect(float(left), float(left + w), float(y - h), float(y)));
            y = (y - h) + 1;
            placed.push_back(popup);
        }
    }
    // Builds downwards in item order. With B = 240 and pictures 30 high, the pop-ups span 241 to
    // 271, then 271 to 301.
    if (layout != AllAbove) {
        int y = B + 1;
        for (int i = layout == AllBelow ? 0 : c + 1; i < n; ++i) {
            Button *popup = placeable(i);
            if (!popup)
                continue;
            const int w = popup->width();
            const int h = popup->height();
            const int left = X - w / 2;
            popup->setRect(jovRect(float(left), float(left + w), float(y), float(y + h)));
            y += h;
            placed.push_back(popup);
        }
    }
    for (Button *popup : placed) {
        popup->show();
        popup->raise();
    }
    setFocus();
    mPopupsShown = true;
}

void ImageChoiceButton::hidePopups()
{
    // Done before the test, so the cover goes away even when no column is marked as shown.
    hideViewCover();
    if (!mPopupsShown)
        return;
    for (auto &entry : mPopups) {
        if (Button *popup = entry.second.data()) {
            // Without this a pop-up highlighted by a drag would still be highlighted when the
            // column opens again.
            popup->setHot(false);
            popup->hide();
        }
    }
    mPopupsShown = false;
}

void ImageChoiceButton::onMouseDown(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (!isButtonEnabled())
        return;
    // Read before the base handles the press, which may change the state.
    const bool wasUp = isUp();
    // Guards against the button being deleted during the base call.
    QPointer<ImageChoiceButton> alive(this);
    Button::onMouseDown(p, shift, control, view);
    if (!alive)
        return;
    mOpenedByPress = false;
    // A press while the column is open closes it instead of opening it anew.
    if (mPopupsShown) {
        mHotPopup = this;
        hidePopups();
        return;
    }
    mHotPopup = nullptr;
    // In a radio group, a press on a button that was up just selects it; the column opens on a
    // press when it is already down.
    if (getButtonType() == ButtonRadio && !getRadioGroup().IsEmpty() && wasUp) {
        hidePopups();
        return;
    }
    showPopups();
    // Tells onButtonClicked that the click ending this very press must not close the column it has
    // just opened.
    mOpenedByPress = true;
}

// The pressed button gets the drag moves, so it tests the pop-ups itself, in frame coordinates,
// and highlights the one under the mouse. The hot pop-up is found anew on each move, so a release
// off the column picks nothing.
void ImageChoiceButton::onMouseDrag(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (!isButtonEnabled())
        return;
    Button::onMouseDrag(p, shift, control, view);
    mHotPopup = nullptr;
    const jovPosition inFrame = clientToView(p, popupFrame());
    for (auto &entry : mPopups) {
        Button *popup = entry.second.data();
        if (!popup)
            continue;
        const QRect area = popup->geometry();
        // Items left out of the column still have a hidden pop-up with an old position, hence the
        // visibility test.
        const bool over = popup->isVisible() && area.contains(int(inFrame.x), int(inFrame.y));
        if (over)
            mHotPopup = popup;
        popup->setHot(over);
        popup->repaint();
    }
}

void ImageChoiceButton::onMouseUp(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    if (!isButtonEnabled())
        return;
    QPointer<ImageChoiceButton> alive(this);
    // Press, drag and release in one stroke: the release over a pop-up counts as a click on it.
    // The pick's actions may delete this button, so the base is called only if it still exists.
    if (mPopupsShown && mHotPopup)
        onButtonClicked(mHotPopup.data());
    if (alive)
        Button::onMouseUp(p, shift, control, view);
}

void ImageChoiceButton::onButtonClicked(Button *button)
{
    QPointer<ImageChoiceButton> alive(this);
    if (!(button == this && mOpenedByPress))
        hidePopups();
    if (button && button != this && !button->getViewId().IsEmpty()) {
        // Copied first, because the selection or its actions may replace the items and with them
        // the pop-up.
        const jovString popupId = button->getViewId();
        // In menu mode the button goes back to its first item, while the delegate is still told
        // which pop-up was picked.
        setChoiceSelection(isMenuMode() ? getTextForIndex(0) : popupId);
        getChoiceDelegate()->onChoiceButtonAction(getViewId(), popupId);
        if (!alive)
            return;
    }
    // The base gets this button even for a pop-up's click, so a pick also counts as a click on the
    // button itself.
    Button::onButtonClicked(this);
}

// ---------------------------------------------------------------------------
// text choice button

TextChoiceButton::TextChoiceButton(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *,
                                   jovTools::jovChoiceButtonDelegate *delegate, const jovString &id)
    : QComboBox(parent ? parent->getWidget() : nullptr), jovViewable(parent, this, nullptr),
      jovChoiceButton(delegate, id)
{
    addViewableType("jovChoiceButton");
    addViewableType("TextChoiceButton");
    setViewIdUnregistered(id);
    setTransparent(true);
    setFocusPolicy(Qt::NoFocus);
    // Qt sends activated for a user's choice, not for setCurrentIndex, so updateChoiceUI can't set
    // off the actions again through here.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { onTextChoiceChanged(index); });
}

TextChoiceButton::~TextChoiceButton() = default;

void TextChoiceButton::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovViewable::configureWithXML(element);
    jovChoiceButton::configureWithXML(element);
    jovString css;
    // An element, even an empty one, takes precedence over the data holder; an empty result leaves
    // the style sheet alone.
    if (jovXMLElement *cssElement = firstChild(element, "Css"))
        css = jovTools::jovDataHolder::replaceDataTagsWithData(cssElement->getValue(false));
    else
        css = jovTools::programkeys::holder("ComboBoxCss");
    if (!css.IsEmpty())
        setStyleSheet(css.toQString());
    if (saysFalse(firstChild(element, "Enabled")))
        setEnabled(false);
    registerDataHolder(getViewId(), jovString());
}

jovString TextChoiceButton::getViewableSaveType()
{
    return "TextChoiceButton";
}

void TextChoiceButton::saveViewableSubclassData(jovXMLElement *, jovTools::jovSavedImages *) {}

jovString TextChoiceButton::getSpeakableText(bool *)
{
    return jovChoiceButton::getData();
}

int TextChoiceButton::getCurrentIndex()
{
    return currentIndex();
}

void TextChoiceButton::updateChoiceUI(int index)
{
    // An index out of range keeps the entry shown; passing -1 on to Qt would blank the list.
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

void TextChoiceButton::clearChoiceItems()
{
    QComboBox::clear();
    clearItemList();
}

jovString TextChoiceButton::getChoiceButtonId()
{
    return getViewId();
}

void TextChoiceButton::performChoiceButtonAction(jovString action)
{
    performAction(action);
}

jovChoiceButtonItem *TextChoiceButton::getCurrentChoice()
{
    return itemAt(currentIndex());
}

void TextChoiceButton::setChoiceItems(const jovChoiceButtonItems *items, const jovString &selection)
{
    if (!items)
        return;
    // Without a selection at first: updateChoiceUI ignores an index that has no entry yet, so the
    // real selection waits until the entries are in.
    jovChoiceButton::setChoiceItems(items, jovString());
    for (const jovChoiceButtonItem &item : getChoiceItems())
        QComboBox::addItem(item.text.toQString(), item.value.toQString());
    setChoiceSelection(selection);
}

void TextChoiceButton::setFont(const jovString &fontName)
{
    QFont font;
    const auto &find = jovTools::jovViewable::services().findFont;
    // A font that isn't found, or a missing lookup service, leaves the present font.
    if (find && find(fontName, &font))
        QComboBox::setFont(font);
}

void TextChoiceButton::onTextChoiceChanged(int index)
{
    onChoiceChanged(index);
}

void TextChoiceButton::setEnabled(bool enabled)
{
    QComboBox::setEnabled(enabled);
}

// The entry gets the picture without text when the up image is found. The down and disabled
// pictures are optional, and the value goes along as the entry's data.
void TextChoiceButton::addItem(const jovChoiceButtonItem &item)
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    QImage *up = tool && !item.upImage.IsEmpty() ? tool->getImage(item.upImage) : nullptr;
    if (up) {
        QIcon icon(QPixmap::fromImage(*up));
        if (QImage *down = item.downImage.IsEmpty() ? nullptr : tool->getImage(item.downImage)) {
            icon.addPixmap(QPixmap::fromImage(*down), QIcon::Active);
            icon.addPixmap(QPixmap::fromImage(*down), QIcon::Selected);
        }
        if (QImage *disabled = item.disabledImage.IsEmpty() ? nullptr : tool->getImage(item.disabledImage))
            icon.addPixmap(QPixmap::fromImage(*disabled), QIcon::Disabled);
        QComboBox::addItem(icon, QString(), item.value.toQString());
        // Grows to fit the largest picture and never shrinks: 16 x 16 with a 40 x 12 picture
        // becomes 40 x 16.
        setIconSize(iconSize().expandedTo(up->size()));
    } else {
        QComboBox::addItem(item.text.toQString(), item.value.toQString());
    }
    // Keeps the item list level with the entries, as getCurrentChoice looks up the item by the
    // entry's index.
    appendItem(item);
}

QSize TextChoiceButton::getIdealSize() const
{
    return sizeHint();
}

} // namespace vornik
