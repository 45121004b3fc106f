/*
 * Puts buttons for targets on shelves that are found by their view id. putTargetOnShelf makes an
 * item, which builds its button from a template and joins the shelf, and arrangeItemsOnShelf then
 * lays the buttons out. A click goes to the item, which updates the button and activates the
 * target. Target, item and button end together: deleting one deletes the other two, and each
 * destructor clears the pointers on both sides before its delete so that the chain stops. Deleting
 * a shelf deletes its items and with them their targets.
 */
#include "jovTools/ui/jovShelf.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovScrollArea.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QFontMetrics>

#include <algorithm>

namespace jovTools {

using elementreading::firstChild;

// Does not own the shelves. A new shelf replaces an earlier one with the same id, so the
// destructor looks for the entry that points to itself instead of going by the id.
std::map<jovString, jovShelf *> jovShelf::sShelves;

// ---------------------------------------------------------------------------
// templates

std::unique_ptr<jovShelfItemTemplate> jovShelfItemTemplate::fromXML(const jovXMLElement *element)
{
    if (!element)
        return nullptr;
    for (const char *required : {"Id", "UpImage", "DownImage", "HotImage"}) {
        // Presence is tested, not content; the remaining children may be missing.
        if (!firstChild(element, required))
            return nullptr;
    }
    auto result = std::make_unique<jovShelfItemTemplate>();
    result->id = element->getChildValue("Id");
    result->upImage = element->getChildValue("UpImage");
    result->downImage = element->getChildValue("DownImage");
    result->hotImage = element->getChildValue("HotImage");
    result->disabledImage = element->getChildValue("DisabledImage");
    result->disabledDownImage = element->getChildValue("DisabledDownImage");
    result->labelFont = element->getChildValue("LabelFont");
    jovXMLElement *disable = firstChild(element, "DisableButtonWhenActive");
    result->disableButtonWhenActive = disable && disable->getBoolValue(false);
    return result;
}

// ---------------------------------------------------------------------------
// targets

jovShelfItemTarget::~jovShelfItemTarget()
{
    // With both pointers cleared, the item's destructor does not delete this target a second time.
    if (jovShelfItem *item = mShelfItem) {
        mShelfItem = nullptr;
        item->mTarget = nullptr;
        delete item;
    }
}

void jovShelfItemTarget::onDeactivateShelfItemTarget()
{
    // Gives back the button that onButtonClicked disabled for a template with
    // DisableButtonWhenActive.
    if (mShelfItem)
        mShelfItem->enableShelfItem(true);
}

void jovShelfItemTarget::configureForShelf(jovXMLElement *element)
{
    if (!element)
        return;
    // Without a TargetShelf the target gets no button. The named shelf must exist already, since
    // putTargetOnShelf does nothing for an unknown id.
    const jovString shelfId = element->getChildValue("TargetShelf");
    if (shelfId.IsEmpty())
        return;
    const jovString templateId = element->getChildValue("ShelfTemplate");
    const jovString label = element->getChildValue("ShelfLabel");
    // The item records itself in the target.
    jovShelf::putTargetOnShelf(shelfId, this, label, templateId);
}

jovShelfItemTargetAction::jovShelfItemTargetAction(const vornik::KeptAction &action, vornik::ActionQueueKey *model)
    : mAction(action), mModel(model)
{
}

bool jovShelfItemTargetAction::activateShelfItemTarget()
{
    jovViewable::performKept(mAction, mModel, false);
    return true;
}

// ---------------------------------------------------------------------------
// buttons

jovShelfButton::jovShelfButton(jovShelf *shelf, const jovString &label, vornik::ButtonType type, jovShelfItem *item)
    : vornik::Button(shelf, shelf->getDrawTool(), label, type, item), mItem(item)
{
}

jovShelfButton::~jovShelfButton()
{
    // A button deleted from elsewhere takes its item, and through it the target, along. When the
    // item deletes the button it has cleared mItem first, and nothing more happens here.
    if (jovShelfItem *item = mItem) {
        mItem = nullptr;
        item->mButton = nullptr;
        delete item;
    }
}

// ---------------------------------------------------------------------------
// items

jovShelfItem *jovShelfItem::createShelfItem(jovShelf *shelf, jovShelfItemTarget *target, const jovString &label,
                                            const jovString &templateId, jovRect &rect)
{
    const jovShelfItemTemplate *itemTemplate = shelf ? shelf->getTemplate(templateId) : nullptr;
    if (!itemTemplate) {
        jovPrompt::alert(jovString("No shelf item template found for ID: ") + templateId, jovString());
        return nullptr;
    }
    // The null list makes the search count the buttons now on the shelf as occupied. Without room
    // no item is made, and the target is left as it was.
    if (!shelf->findSpaceOnShelf(templateId, rect, nullptr))
        return nullptr;
    return new jovShelfItem(shelf, target, label, *itemTemplate, rect);
}

// The shelf must not be null; createShelfItem has made sure of that. The item copies the font and
// the flag and keeps no pointer to the template, so the shelf may replace a template later.
jovShelfItem::jovShelfItem(jovShelf *shelf, jovShelfItemTarget *target, const jovString &label,
                           const jovShelfItemTemplate &itemTemplate, const jovRect &rect)
    : mShelf(shelf), mTarget(target), mLabelFont(itemTemplate.labelFont),
      mDisableWhenActive(itemTemplate.disableButtonWhenActive)
{
    mButton = new jovShelfButton(shelf, label, shelf->hasRadioItems() ? vornik::ButtonToggle : vornik::ButtonPush,
                                 this);
    mButton->setImages(itemTemplate.upImage, itemTemplate.downImage, itemTemplate.disabledImage,
                       itemTemplate.disabledDownImage, itemTemplate.hotImage, false);
    mButton->setRect(rect);
    // Only the images show: no state colour behind them.
    if (jovBackgroundRenderer *background = mButton->getBackgroundRenderer())
        background->opaque = false;
    // Needs the rectangle set above, because the label is cut to the button's width.
    setLabel(label);
    if (mTarget)
        mTarget->mShelfItem = this;
    shelf->addItem(this);
}

jovShelfItem::~jovShelfItem()
{
    // Leaves the shelf first, so that the new arrangement does not meet an item whose button is
    // going. The shelf's own destructor has cleared mShelf, and this is skipped.
    if (mShelf)
        mShelf->removeFromShelf(this);
    if (jovShelfButton *button = mButton) {
        mButton = nullptr;
        button->mItem = nullptr;
        delete button;
    }
    if (jovShelfItemTarget *target = mTarget) {
        mTarget = nullptr;
        target->mShelfItem = nullptr;
        delete target;
    }
}

void jovShelfItem::setLabel(const jovString &label)
{
    mLabel = label;
    if (!mButton)
        return;
    mButton->setToolTip(label.toQString());

    QFont font;
    jovFontConfig config;
    if (jovGraphicsTool *tool = mButton->getDrawTool()) {
        if (tool->getFontConfig(mLabelFont, &config) || tool->getFontConfig("normal", &config))
            font = config.toNativeFont();
    }
    const QFontMetrics metrics(font);
    const QString whole = label.toQString();
    const jovRect client = mButton->getClientRect();
    const int w = int(client.width());
    const int h = int(client.height());
    const int textHeight = metrics.boundingRect(whole).height();
    // A strip at the bottom edge with a margin of 2: a button of 80 x 60 and a text height of 14
    // give x from 2 to 78 and y from 44 to 58.
    const jovRect box(2.0f, float(w - 2), float(h - 2 - textHeight), float(h - 2));

    QString shown = whole;
    if (metrics.boundingRect(shown).width() > box.width()) {
        // One character fewer each time, until it fits or only "..." is left.
        for (int keep = whole.size() - 1; keep >= 0; --keep) {
            // "Calendar" is tried as "Calenda...", then "Calend..." and so on. The bare "..." is
            // taken even when it is too wide.
            shown = whole.left(keep) + QStringLiteral("...");
            if (keep == 0 || metrics.boundingRect(shown).width() <= box.width())
                break;
        }
    }
    mShownLabel = jovString(shown);

    if (jovBackgroundRenderer *background = mButton->getBackgroundRenderer()) {
        background->clearTextAndImages(true, false);
        background->addText(mButton, mShownLabel, box.center(), jovColor(0.0f, 0.0f, 0.0f, 1.0f), jovAlignCenter,
                            jovAlignCenter, mLabelFont);
    }
    mButton->updateViewable();
}

void jovShelfItem::enableShelfItem(bool enabled)
{
    if (!mButton)
        return;
    mButton->setEnabled(enabled);
    // A toggle button comes up in both cases, so an item enabled again does not look selected.
    if (mButton->getButtonType() == vornik::ButtonToggle)
        mButton->setUpState(true);
    if (enabled)
        mButton->showViewable(true);
}

void jovShelfItem::onButtonClicked(vornik::Button *)
{
    if (!mButton)
        return;
    // DisableButtonWhenActive has an effect on push buttons only; a toggle button shows the
    // selection instead.
    if (mButton->getButtonType() == vornik::ButtonToggle) {
        if (mShelf)
            mShelf->selectRadioItem(this);
    } else if (mDisableWhenActive) {
        // Comes before the activation, so a target that ends at once and calls
        // onDeactivateShelfItemTarget leaves the button enabled.
        enableShelfItem(false);
    }
    if (mTarget)
        mTarget->activateShelfItemTarget();
}

// ---------------------------------------------------------------------------
// the shelf

jovShelf::jovShelf(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element) : jovView(parent, tool, true)
{
    addViewableType("jovShelf");
    jovShelf::configureWithXML(element);
    sShelves[getViewId()] = this;
}

jovShelf::~jovShelf()
{
    mDestroying = true;
    mScrollArea = nullptr;
    // The items are taken out of mItems and lose mShelf before they are deleted, so their
    // destructors neither call back into the shelf nor arrange the rest.
    const std::vector<jovShelfItem *> items = mItems;
    mItems.clear();
    for (jovShelfItem *item : items) {
        item->mShelf = nullptr;
        delete item;
    }
    mTemplates.clear();
    for (auto it = sShelves.begin(); it != sShelves.end(); ++it) {
        if (it->second == this) {
            sShelves.erase(it);
            break;
        }
    }
}

void jovShelf::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovView::configureWithXML(element);

    const jovString orientation = element->getChildValue("Orientation").ToLower();
    // The text is in lower case and only a part has to match, so "Horizontal" and "hor" both
    // count. When no scroll area is known yet, setParentScrollArea turns the other scroller off
    // later.
    if (orientation.Find("hor", true) >= 0) {
        mOrientation = Horizontal;
        if (mScrollArea)
            mScrollArea->enableYScroller(false);
    } else if (orientation.Find("vert", true) >= 0) {
        mOrientation = Vertical;
        if (mScrollArea)
            mScrollArea->enableXScroller(false);
    } else {
        mOrientation = NoOrientation;
    }
    jovXMLElement *radio = firstChild(element, "RadioItems");
    mRadioItems = radio && radio->getBoolValue(false);
    for (jovXMLElement *templateElement : element->getChildren(jovString("ItemTemplate"))) {
        std::unique_ptr<jovShelfItemTemplate> itemTemplate = jovShelfItemTemplate::fromXML(templateElement);
        if (itemTemplate) {
            const jovString id = itemTemplate->id;
            mTemplates[id] = std::move(itemTemplate);
        }
    }
    if (jovXMLElement *pad = firstChild(element, "ItemPad"))
        mItemPad = int(pad->getIntValue(false));
    else
        mItemPad = 10;
}

void jovShelf::setRect(jovRect rect)
{
    jovView::setRect(rect);
}

jovShelf *jovShelf::getShelfWithId(const jovString &id)
{
    auto it = sShelves.find(id);
    return it == sShelves.end() ? nullptr : it->second;
}

const jovShelfItemTemplate *jovShelf::getTemplate(const jovString &id) const
{
    auto it = mTemplates.find(id);
    return it == mTemplates.end() ? nullptr : it->second.get();
}

jovShelfItem *jovShelf::putTargetOnShelf(const jovString &shelfId, jovShelfItemTarget *target, const jovString &label,
                                         const jovString &templateId)
{
    jovShelf *shelf = getShelfWithId(shelfId);
    if (!shelf || !target)
        return nullptr;
    // A target has one item at most: a second call only enables its button again, and the label,
    // template and place stay.
    if (jovShelfItem *item = target->getShelfItem()) {
        item->enableShelfItem(true);
        return item;
    }
    jovRect rect;
    jovShelfItem *item = jovShelfItem::createShelfItem(shelf, target, label, templateId, rect);
    shelf->arrangeItemsOnShelf(true);
    return item;
}

void jovShelf::setParentScrollArea(jovScrollArea *area)
{
    if (!area)
        return;
    mScrollArea = area;
    if (mOrientation == Horizontal)
        area->enableYScroller(false);
    else if (mOrientation == Vertical)
        area->enableXScroller(false);
}

void jovShelf::addItem(jovShelfItem *item)
{
    // With an orientation the newest item goes in front, so arrangeItemsOnShelf places it first.
    // Without one it goes last, and the earlier items are placed before it.
    if (mOrientation != NoOrientation)
        mItems.insert(mItems.begin(), item);
    else
        mItems.push_back(item);
}

bool jovShelf::findSpaceOnShelf(const jovString &templateId, jovRect &rect, const std::vector<jovRect> *placed)
{
    const jovShelfItemTemplate *itemTemplate = getTemplate(templateId);
    jovGraphicsTool *tool = getDrawTool();
    if (!itemTemplate || !tool)
        return false;
    const jovPosition size = tool->getImageSize(itemTemplate->upImage);
    if (size.x < 1.0f || size.y < 1.0f)
        return false;
    return findSpaceOnShelf(size, rect, placed);
}

bool jovShelf::findSpaceOnShelf(const jovPosition &size, jovRect &rect, const std::vector<jovRect> *placed)
{
    const float w = size.x;
    const float h = size.y;
    const int pad = mItemPad;
    const jovRect client = getClientRect();
    // Without an orientation the longer side decides: lines run across a wide shelf and down a
    // tall one.
    const bool horizontal =
        mOrientation == Horizontal || (mOrientation == NoOrientation && client.width() >= client.height());

    std::vector<jovRect> occupied;
    // A list that is given counts even when it is empty; the buttons' present places are then
    // ignored.
    if (placed) {
        occupied = *placed;
    } else {
        for (jovShelfItem *item : mItems) {
            if (item->getButton())
                occupied.push_back(item->getButton()->getRect());
        }
    }

    const int step = horizontal ? int(float(pad) + h) : int(float(pad) + w);
    int lines = 1;
    if (mOrientation == NoOrientation) {
        // Without a step the shelf cannot be divided into lines.
        if (step <= 0)
            return false;
        // A shelf of 200 x 100 with pad 10 and items 35 high has a step of 45 and (100 - 10) / 45
        // = 2 lines.
        lines = horizontal ? int(client.height() - float(pad)) / step : int(client.width() - float(pad)) / step;
    }
    if (lines <= 0)
        return false;

    auto isFree = [&](const jovRect &candidate) {
        // With an orientation a place may lie beyond the shelf's edge; without one it must lie
        // inside.
        if (mOrientation == NoOrientation && !client.contains(candidate))
            return false;
        return std::none_of(occupied.begin(), occupied.end(),
                            [&](const jovRect &o) { return candidate.overlaps(o); });
    };

    for (int i = 0; i < lines; ++i) {
        std::vector<jovRect> candidates;
        if (horizontal) {
            // Lines are counted from the bottom: a shelf 100 high with pad 10 and step 45 has them
            // at 90 and 45. The candidates are the start of the line, then the place right of each
            // occupied rectangle on that one's bottom edge, and the first free one wins. With 10
            // to 50 taken, an item 40 wide goes to 60 to 100.
            const float bottom = float(int(client.maxPoint.y) - pad - i * step);
            candidates.emplace_back(float(pad), float(pad) + w, bottom - float(int(h)), bottom);
            for (const jovRect &o : occupied)
                candidates.emplace_back(o.maxPoint.x + float(pad), o.maxPoint.x + float(pad) + w,
                                        o.maxPoint.y - float(int(h)), o.maxPoint.y);
        } else {
            // The same for columns, counted from the left: the top of the column, then the place
            // below each occupied rectangle on its left edge.
            const float left = float(pad + i * step);
            candidates.emplace_back(left, left + w, float(pad), float(pad) + h);
            for (const jovRect &o : occupied)
                candidates.emplace_back(o.minPoint.x, o.minPoint.x + w, o.maxPoint.y + float(pad),
                                        o.maxPoint.y + float(pad) + h);
        }
        for (const jovRect &candidate : candidates) {
            if (!isFree(candidate))
                continue;
            rect = candidate;
            if (!client.contains(candidate) && mScrollArea) {
                // The search itself resizes the shelf: a place ending at x 260 with pad 10 moves a
                // horizontal shelf's right edge to 270. Without a scroll area the place is still
                // returned, though it lies outside.
                jovRect grown = client;
                if (horizontal)
                    grown.maxPoint.x = candidate.maxPoint.x + float(pad);
                else
                    grown.maxPoint.y = candidate.maxPoint.y + float(pad);
                changeShelfSize(grown);
            }
            return true;
        }
    }
    return false;
}

void jovShelf::arrangeItemsOnShelf(bool resize)
{
    // Starts empty, so the buttons are placed anew in the order of mItems, and gaps left by
    // removed items close.
    std::vector<jovRect> placed;
    jovRect extent(0.0f, 0.0f, 0.0f, 0.0f);
    const std::vector<jovShelfItem *> items = mItems;
    for (jovShelfItem *item : items) {
        jovShelfButton *button = item->getButton();
        if (!button)
            continue;
        const jovRect client = button->getClientRect();
        jovRect rect;
        if (!findSpaceOnShelf(jovPosition(client.width(), client.height()), rect, &placed))
            continue;
        placed.push_back(rect);
        button->setRect(rect);
        // The first button's extent starts at 0, which counts the pad before it: 10 to 50 and then
        // 60 to 100 give a width of 100.
        extent = placed.size() == 1 ? jovRect(0.0f, rect.maxPoint.x, 0.0f, rect.maxPoint.y) : extent.getUnion(rect);
    }
    if (!resize || !mScrollArea)
        return;
    const jovRect viewport = mScrollArea->getViewport()->getClientRect();
    const jovRect current = getClientRect();
    float w = current.width();
    float h = current.height();
    // Along its orientation the shelf is as long as its items but at least fills the viewport, so
    // it can also shrink when items go.
    if (mOrientation == Horizontal)
        w = std::max(extent.width(), viewport.width());
    else if (mOrientation == Vertical)
        h = std::max(extent.height(), viewport.height());
    // A shelf without orientation keeps its size.
    setRect(jovRect(0.0f, w, 0.0f, h));
    mScrollArea->updateScrollers();
}

void jovShelf::changeShelfSize(jovRect rect)
{
    jovView::setRect(rect);
    if (mScrollArea)
        mScrollArea->updateScrollers();
}

void jovShelf::selectRadioItem(jovShelfItem *item)
{
    if (!mRadioItems)
        return;
    for (jovShelfItem *each : mItems) {
        // False means pressed: the chosen item's button goes down and the others come up.
        if (jovShelfButton *button = each->getButton())
            button->setUpState(each != item);
    }
}

bool jovShelf::removeFromShelf(jovShelfItem *item)
{
    auto it = std::find(mItems.begin(), mItems.end(), item);
    if (it == mItems.end())
        return false;
    // Erased before the arrangement, so the other buttons can take its place.
    mItems.erase(it);
    if (!mDestroying)
        arrangeItemsOnShelf(true);
    return true;
}

} // namespace jovTools
