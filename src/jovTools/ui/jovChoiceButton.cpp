/*
 * Reads a choice control's items from its description, finds them by name and runs their action
 * strings, leaving the display and the current index to the concrete control. A pick enters at
 * onChoiceChanged and goes to the delegate; when that is the control itself, it continues through
 * performActionsForItem and doActions to performChoiceButtonAction. Selecting by name goes
 * straight to updateChoiceUI and performs nothing. Since an action may delete the control, the
 * steps of a pick watch a shared life token before touching members again.
 */
#include "jovTools/ui/jovChoiceButton.h"

#include "jovTools/ui/jovElementReading.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

using elementreading::firstChild;

namespace {

// The value of the first child of the name, when there is one.
bool readChoiceText(const jovXMLElement *element, const char *name, jovString *out)
{
    // When the child is absent the output keeps its old content; the item constructor builds its
    // fallbacks on this.
    const jovXMLElement *child = firstChild(element, name);
    if (!child)
        return false;
    *out = child->getValue(false);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// items

jovChoiceButtonItem::jovChoiceButtonItem(const jovString &text, const jovString &value) : text(text), value(value) {}

jovChoiceButtonItem::jovChoiceButtonItem(const jovXMLElement *element)
{
    if (!element)
        return;
    // The order makes the fallbacks: each text is set from the one before and then replaced if its
    // own element exists. With only UpImage "go.png", text and value are both "go.png"; adding
    // Text "Go" makes both "Go". An element that is present but empty still replaces the fallback.
    readChoiceText(element, "UpImage", &upImage);
    text = upImage;
    readChoiceText(element, "Text", &text);
    value = text;
    readChoiceText(element, "Value", &value);
    readChoiceText(element, "DownImage", &downImage);
    readChoiceText(element, "HotImage", &hotImage);
    if (!readChoiceText(element, "DisabledImage", &disabledImage))
        readChoiceText(element, "DisabledUpImage", &disabledImage);
    readChoiceText(element, "DisabledDownImage", &disabledDownImage);
    readChoiceText(element, "ActiveUpImage", &activeUpImage);
    readChoiceText(element, "ActiveDownImage", &activeDownImage);
    readChoiceText(element, "ActiveHotImage", &activeHotImage);
    readChoiceText(element, "ActiveDisabledImage", &activeDisabledImage);
    readChoiceText(element, "ActiveDisabledDownImage", &activeDisabledDownImage);
    jovString flag;
    if (readChoiceText(element, "Toggle", &flag))
        toggle = flag.ToLower() == "on";
    if (readChoiceText(element, "StartItem", &flag)) {
        const char first = flag.GetChar(0);
        startItem = first == 'T' || first == 't';
    }
    for (jovXMLElement *action : element->getChildren(jovString("Action")))
        actions.push_back(action->getValue(false));
}

// ---------------------------------------------------------------------------
// the choice button

jovChoiceButton::jovChoiceButton(jovChoiceButtonDelegate *delegate, const jovString &id)
    : jovDataHolder(id, jovString(), false), mDelegate(delegate ? delegate : this)
{
}

jovChoiceButton::~jovChoiceButton() = default;

// Calls operations that the concrete control supplies, so it must not run before that control is
// fully constructed.
void jovChoiceButton::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;

    jovString startText;
    int startIndex = -1;
    jovChoiceButtonItems items;
    // A display item takes precedence: InitialChoiceIndex and InitialChoice are then not read.
    if (jovXMLElement *display = firstChild(element, "MenuDisplayItem")) {
        items.emplace_back(display);
        startText = items.back().text;
        mMenuMode = true;
    } else if (jovXMLElement *index = firstChild(element, "InitialChoiceIndex")) {
        startIndex = int(index->getValue(false).ToLong());
    } else {
        readChoiceText(element, "InitialChoice", &startText);
    }

    int position = 0;
    for (jovXMLElement *child : element->getChildren(jovString("ChoiceItem"))) {
        jovChoiceButtonItem item(child);
        // The last match wins. With InitialChoiceIndex 0 and items A, B and C, where C is marked
        // as StartItem, A is chosen first and then replaced by C. The position counts ChoiceItem
        // elements only, and a start index of -1 matches none.
        if (item.startItem || item.text == startText || position == startIndex)
            startText = item.text;
        items.push_back(item);
        ++position;
    }
    if (!items.empty())
        setChoiceItems(&items, startText);

    // Must follow setChoiceItems, because addAction looks the id up among the installed items; an
    // id that matches none is dropped.
    for (jovXMLElement *selected : element->getChildren(jovString("ItemSelectedAction"))) {
        const jovString itemId = selected->getChildValue("ItemId");
        for (jovXMLElement *action : selected->getChildren(jovString("Action")))
            addAction(action->getValue(false), itemId);
    }
    for (jovXMLElement *always : element->getChildren(jovString("AlwaysAction")))
        mAlwaysActions.push_back(always->getValue(false));

    // Taken after the actions were added, so that subsets carry them. Later calls of
    // setChoiceItems leave this copy alone, so a control narrowed to a subset can get its full
    // list back.
    mConfiguredItems = mItems;
}

jovString jovChoiceButton::getData()
{
    jovChoiceButtonItem *current = getCurrentChoice();
    if (!current)
        return jovString();
    // The value can be empty even for a configured item, through an empty Value element; an item
    // with text "Red" then reads as "Red".
    return current->value.IsEmpty() ? current->text : current->value;
}

void jovChoiceButton::setData(jovString data)
{
    setChoiceSelection(data);
}

void jovChoiceButton::setChoiceItems(const jovChoiceButtonItems *items, const jovString &selection)
{
    if (!items)
        return;
    // A copy first: the list may be the control's own.
    jovChoiceButtonItems copy = *items;
    // The old items go first, then the new ones are stored, and the selection comes last because
    // it searches the stored list.
    clearChoiceItems();
    mItems = std::move(copy);
    setChoiceSelection(selection);
}

void jovChoiceButton::onChoiceButtonAction(jovString, jovString itemText)
{
    // The pick arrives as text and is looked up again, so item texts should be distinct: if items
    // 0 and 1 are both "Go", picking item 1 performs the actions of item 0.
    performActionsForItem(itemText);
}

int jovChoiceButton::getIndexForItem(const jovString &name) const
{
    if (name.IsEmpty())
        return -1;
    // The position in the list counts before the kind of match: if item 0 has the value "B" and
    // item 1 the text "B", the name "B" finds item 0.
    for (size_t i = 0; i < mItems.size(); ++i) {
        const jovChoiceButtonItem &item = mItems[i];
        if (item.text == name || item.upImage == name || item.value == name)
            return int(i);
    }
    return -1;
}

jovChoiceButtonItem *jovChoiceButton::getChoiceButtonItem(const jovString &name)
{
    const int index = getIndexForItem(name);
    // Points into the item list, so it is valid only until the list changes.
    return index < 0 ? nullptr : &mItems[size_t(index)];
}

bool jovChoiceButton::setChoiceSelection(const jovString &name)
{
    const int index = getIndexForItem(name);
    if (index < 0)
        return false;
    updateChoiceUI(index);
    return true;
}

jovString jovChoiceButton::getTextForIndex(int index) const
{
    if (index < 0 || index >= int(mItems.size()))
        return jovString();
    return mItems[size_t(index)].text;
}

jovChoiceButtonItems jovChoiceButton::getChoiceButtonItemSubset(const std::vector<jovString> &names) const
{
    if (names.empty())
        return mConfiguredItems;
    jovChoiceButtonItems subset;
    // The result follows the order of the names, not of the items: "C", "A" gives C before A. A
    // name without a match is skipped, and a repeated name gives the item twice.
    for (const jovString &name : names) {
        for (const jovChoiceButtonItem &item : mConfiguredItems) {
            if (item.text == name || item.value == name || item.upImage == name) {
                subset.push_back(item);
                break;
            }
        }
    }
    return subset;
}

void jovChoiceButton::addAction(const jovString &action, const jovString &itemName)
{
    if (jovChoiceButtonItem *item = getChoiceButtonItem(itemName))
        item->actions.push_back(action);
}

void jovChoiceButton::onChoiceChanged(int index)
{
    if (mMenuMode && index == 0)
        return;
    // Held locally, so it can still be asked after the delegate's actions have deleted the
    // control.
    std::weak_ptr<int> alive = mLifeToken;
    mDelegate->onChoiceButtonAction(getChoiceButtonId(), getTextForIndex(index));
    if (alive.expired())
        return;
    if (mMenuMode)
        updateChoiceUI(0);
}

void jovChoiceButton::performActionsForItem(const jovString &name)
{
    std::weak_ptr<int> alive = mLifeToken;
    // An unknown name is no error: the always actions below are still performed.
    if (const jovChoiceButtonItem *item = getChoiceButtonItem(name)) {
        const std::vector<jovString> actions = item->actions;
        doActions(actions);
    }
    if (alive.expired())
        return;
    const std::vector<jovString> always = mAlwaysActions;
    doActions(always);
}

void jovChoiceButton::doActions(const std::vector<jovString> &actions)
{
    std::weak_ptr<int> alive = mLifeToken;
    // A copy: an action may change the lists, or delete the control.
    const std::vector<jovString> copy = actions;
    for (const jovString &action : copy) {
        // Asked before each action: if the second of three deletes the control, the third is not
        // performed.
        if (alive.expired())
            return;
        performChoiceButtonAction(action);
    }
}

} // namespace jovTools
