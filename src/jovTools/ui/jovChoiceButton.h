#pragma once
// The model of every choice control of a lab: an ordered list of items, one
// of which the control shows as its current choice; action strings per item
// and action strings performed after every pick; a start choice; and a menu
// mode in which the control always shows one fixed display item (item 0) and
// acts as a menu. It draws nothing: the drop-down list and the picture button
// with its pop-up column supply the look through the pure operations below.
//
// A choice button is a data holder registered under its id in the empty
// group: reading it gives the current choice's value (its text when the value
// is empty, empty when nothing is current); writing a name selects the item
// whose text, up image or value equals it, without performing anything.
//
// Description (the control's element):
//   MenuDisplayItem        an item shown first; turns menu mode on
//   InitialChoiceIndex     index among the ChoiceItem elements of the start
//                          choice, else InitialChoice: its text
//   ChoiceItem             the items (see jovChoiceButtonItem)
//   ItemSelectedAction     ItemId names an item; its Action texts are added
//   AlwaysAction           performed after the actions of every pick
// Texts are taken as written. Main thread only.

#include "jovTools/text/jovString.h"
#include "jovTools/values/jovDataHolder.h"

#include <memory>
#include <vector>

namespace jovTools {

class jovXMLElement;

// One item of a choice control.
class jovChoiceButtonItem
{
public:
    jovChoiceButtonItem() = default;
    // No pictures, both flags false, no actions.
    jovChoiceButtonItem(const jovString &text, const jovString &value);
    // From a "ChoiceItem" (or "MenuDisplayItem") element, each child read as
    // the first of its name: "UpImage" (also the text for now), "Text",
    // "Value" (the text when absent), "DownImage", "HotImage",
    // "DisabledImage" (else "DisabledUpImage"), "DisabledDownImage", the five
    // "Active..." pictures, "Toggle" (true only for "on" in any case),
    // "StartItem" (true when it begins with T or t) and every "Action".
    explicit jovChoiceButtonItem(const jovXMLElement *element);

    jovString upImage;
    jovString downImage;
    jovString hotImage;
    jovString disabledImage;
    jovString disabledDownImage;
    // The same looks while the item is the current choice.
    jovString activeUpImage;
    jovString activeDownImage;
    jovString activeHotImage;
    jovString activeDisabledImage;
    jovString activeDisabledDownImage;
    jovString text;
    jovString value;
    bool toggle = false;
    bool startItem = false;
    std::vector<jovString> actions;
};

using jovChoiceButtonItems = std::vector<jovChoiceButtonItem>;

// Told of every pick of a choice control.
class jovChoiceButtonDelegate
{
public:
    // The control's id and the picked item's text.
    virtual void onChoiceButtonAction(jovString buttonId, jovString itemText) = 0;

protected:
    ~jovChoiceButtonDelegate() = default;
};

class jovChoiceButton : public jovDataHolder, public jovChoiceButtonDelegate
{
public:
    // Tells the delegate of picks (itself when null); registered as a data
    // holder under the id in the empty group unless the id is empty.
    jovChoiceButton(jovChoiceButtonDelegate *delegate, const jovString &id);
    ~jovChoiceButton() override;

    jovChoiceButton(const jovChoiceButton &) = delete;
    jovChoiceButton &operator=(const jovChoiceButton &) = delete;

    // Builds the items and selects the start choice (through setChoiceItems,
    // so the control builds its entries), then adds the "ItemSelectedAction"
    // actions and the "AlwaysAction" list; keeps a copy of the items as
    // configured. Nothing is performed. Null does nothing.
    void configureWithXML(jovXMLElement *element);

    // ---- the data holder ----

    // The current choice's value, its text when the value is empty; empty
    // when nothing is current.
    jovString getData() override;
    // Selects the item named so (see setChoiceSelection).
    void setData(jovString data) override;

    // ---- what the concrete control supplies ----

    // The index of the current choice; -1 for none.
    virtual int getCurrentIndex() = 0;
    // Shows the item as the current choice; reports no pick.
    virtual void updateChoiceUI(int index) = 0;
    // Removes every item and entry.
    virtual void clearChoiceItems() = 0;
    // The id reported with picks.
    virtual jovString getChoiceButtonId() = 0;
    // Performs one action string.
    virtual void performChoiceButtonAction(jovString action) = 0;
    // The current item; null when none.
    virtual jovChoiceButtonItem *getCurrentChoice() = 0;

    // Empties the control, takes a copy of the items and selects the named
    // one. A null list does nothing. Controls extend it to build entries.
    virtual void setChoiceItems(const jovChoiceButtonItems *items, const jovString &selection);
    // The default delegate: the item's actions, then the always actions.
    void onChoiceButtonAction(jovString buttonId, jovString itemText) override;

    // ---- lookups and selection ----

    // The first item whose text, else up image, else value equals the name
    // (tested in that order for each item); -1 for an empty name or none.
    int getIndexForItem(const jovString &name) const;
    jovChoiceButtonItem *getChoiceButtonItem(const jovString &name);
    // Shows the item found by name; false (the choice unchanged) when none.
    bool setChoiceSelection(const jovString &name);
    // The text of the item at the index; empty out of range.
    jovString getTextForIndex(int index) const;
    // Copies of the configured items: all for an empty list, otherwise for
    // each name the first whose text, else value, else up image equals it.
    jovChoiceButtonItems getChoiceButtonItemSubset(const std::vector<jovString> &names) const;
    // Appends the action to the item found by name; nothing when none.
    void addAction(const jovString &action, const jovString &itemName);

    // ---- picks ----

    // The control's report of a user's pick of the index: ignored for the
    // display item in menu mode; otherwise the delegate is told the id and
    // the item's text; in menu mode the display item is shown again.
    void onChoiceChanged(int index);
    // The actions of the item found by name (when any), then the always actions.
    void performActionsForItem(const jovString &name);
    // Each string through performChoiceButtonAction, in order.
    void doActions(const std::vector<jovString> &actions);

    bool isMenuMode() const { return mMenuMode; }
    const jovChoiceButtonItems &getChoiceItems() const { return mItems; }
    const jovChoiceButtonItems &getConfiguredItems() const { return mConfiguredItems; }
    const std::vector<jovString> &getAlwaysActions() const { return mAlwaysActions; }
    jovChoiceButtonDelegate *getChoiceDelegate() const { return mDelegate; }

protected:
    // For the controls' clearChoiceItems.
    void clearItemList() { mItems.clear(); }
    // For controls that add entries one by one.
    void appendItem(const jovChoiceButtonItem &item) { mItems.push_back(item); }
    // The item at the index; null out of range.
    jovChoiceButtonItem *itemAt(int index)
    {
        return index >= 0 && index < int(mItems.size()) ? &mItems[size_t(index)] : nullptr;
    }
    // Expires when the choice button is destroyed: code that performs actions
    // (which may delete the control) checks it afterwards.
    std::weak_ptr<int> lifeToken() const { return mLifeToken; }

private:
    jovChoiceButtonDelegate *mDelegate;
    bool mMenuMode = false;
    jovChoiceButtonItems mItems;
    jovChoiceButtonItems mConfiguredItems;
    std::vector<jovString> mAlwaysActions;
    std::shared_ptr<int> mLifeToken = std::make_shared<int>(0);
};

} // namespace jovTools
