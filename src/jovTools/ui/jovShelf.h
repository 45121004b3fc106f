#pragma once
// Shelves: views holding one item button for each thing put on them, a window
// that can be brought back (jovWindow) or an action target that performs an
// action string. Clicking an item's button activates its target. Shelves are
// found by ViewId in one process-wide registry, so windows and actions name
// the shelf they want by id.
//
// Layout: item buttons are placed one after the other, item padding apart
// and from the shelf's edges. A horizontal shelf lays them out left to right
// along its bottom, a vertical one top to bottom along its left edge (the
// newest item takes the first place on both); a shelf without orientation
// fills rows from the bottom up (columns from the left when it is higher
// than wide), and refuses an item when no row has room. A shelf inside a
// scroll area (jovScrollArea) grows along its orientation as items arrive.
//
// An item, its button and its target are one unit: destroying any of the
// three destroys the other two, so closing a window for good removes its
// item, and destroying a shelf destroys the windows and action targets on it.
//
// The description of a shelf, besides the view's:
//   Orientation   text containing "hor" or "vert" (any case); else none
//   RadioItems    true: exactly one item button is down at a time
//   ItemTemplate  any number: "Id", "UpImage", "DownImage", "HotImage"
//                 (all required: a template lacking one is skipped),
//                 "DisabledImage", "DisabledDownImage", "LabelFont",
//                 "DisableButtonWhenActive"; a repeated id replaces
//   ItemPad       pixels between items and from the edges (10)
// A target names its shelf with "TargetShelf", "ShelfTemplate" and
// "ShelfLabel" (configureForShelf).
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovView.h"

#include <map>
#include <memory>
#include <vector>

namespace vornik {
class ActionQueueKey;
}

namespace jovTools {

class jovScrollArea;
class jovShelf;
class jovShelfButton;
class jovShelfItem;

// The looks of an item, filed under its id.
struct jovShelfItemTemplate
{
    // Null when one of "Id", "UpImage", "DownImage" and "HotImage" is missing.
    static std::unique_ptr<jovShelfItemTemplate> fromXML(const jovXMLElement *element);

    jovString id;
    jovString upImage;
    jovString downImage;
    jovString hotImage;
    jovString disabledImage;
    jovString disabledDownImage;
    jovString labelFont;
    bool disableButtonWhenActive = false;
};

// Anything that can be put on a shelf.
class jovShelfItemTarget
{
public:
    jovShelfItemTarget() = default;
    // Destroys its item (and with it the item's button).
    virtual ~jovShelfItemTarget();

    jovShelfItemTarget(const jovShelfItemTarget &) = delete;
    jovShelfItemTarget &operator=(const jovShelfItemTarget &) = delete;

    // The item's button was clicked.
    virtual bool activateShelfItemTarget() = 0;
    // The target is no longer active: its item is enabled (and shown) again.
    void onDeactivateShelfItemTarget();
    // Puts the target on the shelf its "TargetShelf" names, with the
    // "ShelfTemplate" and "ShelfLabel"; nothing without "TargetShelf".
    void configureForShelf(jovXMLElement *element);

    jovShelfItem *getShelfItem() const { return mShelfItem; }

private:
    friend class jovShelfItem;
    jovShelfItem *mShelfItem = nullptr;
};

// A target that performs an action string for a model when activated.
class jovShelfItemTargetAction : public jovShelfItemTarget
{
public:
    // An action a page put on the shelf is performed as the page's, whoever
    // activates the item.
    jovShelfItemTargetAction(const vornik::KeptAction &action, vornik::ActionQueueKey *model);
    // Performs the action (whatever its outcome) and answers true.
    bool activateShelfItemTarget() override;

    const jovString &getAction() const { return mAction.text(); }

private:
    vornik::KeptAction mAction;
    vornik::ActionQueueKey *mModel;
};

// The button of an item: a child view of the shelf.
class jovShelfButton : public vornik::Button
{
public:
    jovShelfButton(jovShelf *shelf, const jovString &label, vornik::ButtonType type, jovShelfItem *item);
    // Destroys its item (and with it the target).
    ~jovShelfButton() override;

    jovShelfItem *getShelfItem() const { return mItem; }

private:
    friend class jovShelfItem;
    jovShelfItem *mItem;
};

class jovShelfItem : public vornik::ButtonDelegate
{
public:
    // A new item of the template's looks at a free place of the shelf; null
    // (after an alert) for an unknown template, null without a message when
    // there is no room.
    static jovShelfItem *createShelfItem(jovShelf *shelf, jovShelfItemTarget *target, const jovString &label,
                                         const jovString &templateId, jovRect &rect);

    jovShelfItem(jovShelf *shelf, jovShelfItemTarget *target, const jovString &label,
                 const jovShelfItemTemplate &itemTemplate, const jovRect &rect);
    // Leaves the shelf (which closes up), destroys the button and the target.
    virtual ~jovShelfItem();

    jovShelfItem(const jovShelfItem &) = delete;
    jovShelfItem &operator=(const jovShelfItem &) = delete;

    // The whole label as tool tip; on the button, the label shortened with
    // "..." until it fits the strip along the button's bottom.
    void setLabel(const jovString &label);
    // Enables or disables the button; a toggle button goes up; an enabled
    // button is shown.
    void enableShelfItem(bool enabled);
    // Radio shelves select the item; a push button whose template says so is
    // disabled; then the target is activated.
    void onButtonClicked(vornik::Button *button) override;

    jovShelfButton *getButton() const { return mButton; }
    jovShelf *getShelf() const { return mShelf; }
    jovShelfItemTarget *getTarget() const { return mTarget; }
    const jovString &getLabel() const { return mLabel; }
    // The text the button shows.
    const jovString &getShownLabel() const { return mShownLabel; }

private:
    friend class jovShelfButton;
    friend class jovShelfItemTarget;
    friend class jovShelf;

    jovShelfButton *mButton = nullptr;
    jovShelf *mShelf;
    jovShelfItemTarget *mTarget;
    jovString mLabel;
    jovString mShownLabel;
    jovString mLabelFont;
    bool mDisableWhenActive = false;
};

class jovShelf : public jovView
{
public:
    enum Orientation { NoOrientation = 0, Horizontal = 1, Vertical = 2 };

    // A visible view under the parent, configured from the element, then
    // registered under its ViewId (replacing a shelf of the same id).
    jovShelf(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element);
    // Destroys every item with its button and target; leaves the registry.
    ~jovShelf() override;

    void configureWithXML(jovXMLElement *element) override;
    // The view's rectangle; the items stay where they are.
    void setRect(jovRect rect) override;

    static jovShelf *getShelfWithId(const jovString &id);
    // Puts the target on the shelf of that id: null for an unknown shelf, an
    // unknown template or no room; a target already on a shelf has its item
    // enabled again and returned. The shelf is rearranged.
    static jovShelfItem *putTargetOnShelf(const jovString &shelfId, jovShelfItemTarget *target,
                                          const jovString &label, const jovString &templateId);

    // Remembers the area; a horizontal shelf turns its vertical scroller
    // off, a vertical one its horizontal scroller.
    void setParentScrollArea(jovScrollArea *area);
    jovScrollArea *getParentScrollArea() const { return mScrollArea; }
    // Places every item again, in item order; with resize, a shelf in a
    // scroll area takes the extent of its items (at least the viewport).
    void arrangeItemsOnShelf(bool resize);
    // A free place for an item of the template's up image size, or of the
    // size; against the rectangles given, else against the item buttons.
    bool findSpaceOnShelf(const jovString &templateId, jovRect &rect, const std::vector<jovRect> *placed);
    bool findSpaceOnShelf(const jovPosition &size, jovRect &rect, const std::vector<jovRect> *placed);
    // The view's rectangle, then the scroll area's scrollers.
    void changeShelfSize(jovRect rect);
    // On a radio shelf, that item's button is the only one down.
    void selectRadioItem(jovShelfItem *item);
    // Takes the item out and rearranges; false when it is not on the shelf.
    bool removeFromShelf(jovShelfItem *item);
    // Puts the item into the item list (first on an oriented shelf).
    void addItem(jovShelfItem *item);

    Orientation getOrientation() const { return mOrientation; }
    bool hasRadioItems() const { return mRadioItems; }
    int getItemPadding() const { return mItemPad; }
    const std::vector<jovShelfItem *> &getItems() const { return mItems; }
    const jovShelfItemTemplate *getTemplate(const jovString &id) const;

    // ViewId -> shelf, not owning.
    static std::map<jovString, jovShelf *> sShelves;

private:
    Orientation mOrientation = NoOrientation;
    bool mRadioItems = false;
    jovScrollArea *mScrollArea = nullptr;
    std::map<jovString, std::unique_ptr<jovShelfItemTemplate>> mTemplates;
    std::vector<jovShelfItem *> mItems;
    int mItemPad = 10;
    bool mDestroying = false;
};

} // namespace jovTools
