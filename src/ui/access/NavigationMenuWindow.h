#pragma once
// Navigation menu windows: a small floating window that shows one level of a
// menu tree as a column of rows and is driven by the arrow keys, with spoken
// feedback when the data holder "audible.enabled" is true.
//
// A node (NavigationMenu) is an action (its actions run when it is chosen),
// a toggle (on or off, with actions for each change) or a radio choice (one
// of its siblings is on). Its state and its disabled mark may follow
// conditions (the toolkit's string logic), evaluated whenever its parent is
// entered and after every leaf is chosen. A node owns its submenus.
//
// Keys: Return, Enter and Right choose the selected row (not when disabled);
// Left goes up a level, or hides the window at the top; Escape hides it; Up
// and Down move the selection over the enabled rows, wrapping, and choose
// the current node again (its own actions run again). Every showing starts
// at the top node; indices and states persist while the window lives. Only
// one navigation window is shown at a time.
//
// Description ("NavigationMenuWindow", after the window settings):
// "SelectedColor" (R, G, B, A; default 0.5, 0, 0, 1), "DisabledFont",
// "NavigationMenu" trees filed under their labels (a later tree of the same
// label replaces the earlier), "DefaultMenu" (the top tree's label; default
// the first tree's). A node: "Label" ("Missing Label"), "Type" (r radio,
// t toggle, else action), "SelectedAudibleText", "UnselectedAudibleText",
// "Action", "ToggleOnAction", "ToggleOffAction", "NavigationMenu"
// (submenus), "ToggleOn" and "Disabled" ("true"/"false", else a condition).
// Main thread only.

#include "jovTools/events/KeptAction.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "ui/shell/FloatingWindow.h"

#include <map>
#include <memory>
#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class NavigationMenu
{
public:
    enum Type { ActionType = 0, ToggleType = 1, RadioType = 2 };

    // A node under the parent (none for a top node), read from the element
    // when one is given. Its actions, and those of the nodes under it, are
    // the giver's (who described the window: the lab, or a page).
    NavigationMenu(NavigationMenu *parent, jovTools::jovXMLElement *element, ActionOrigin giver);
    virtual ~NavigationMenu();

    NavigationMenu(const NavigationMenu &) = delete;
    NavigationMenu &operator=(const NavigationMenu &) = delete;

    void configureWithXML(jovTools::jovXMLElement *element);

    // Radio: only turning an off node on: the siblings go off without their
    // actions, then the toggle-on actions. Toggle: a change performs the
    // toggle-on or toggle-off actions. Action: nothing.
    void setToggle(bool on);
    // Nothing unless "audible.enabled" reads true. A toggle speaks its
    // selected text when on, else its unselected text; other nodes their
    // selected text when `selected`, else their label.
    void sayLabel(bool selected);
    // The submenus' conditions evaluated into their states and marks.
    void updateSubmenuStates();
    // The next enabled row up (negative) or down from the selected index,
    // wrapping; the selected index when there is none.
    int findNextEnabledSubmenu(int direction) const;

    // Takes the node as the last submenu (made with this node as parent).
    NavigationMenu *addSubmenu(std::unique_ptr<NavigationMenu> node);
    // Each with the origin of whoever gave it.
    static void performActions(const std::vector<KeptAction> &actions);

    const jovTools::jovString &getLabel() const { return mLabel; }
    void setLabel(const jovTools::jovString &label) { mLabel = label; }
    const jovTools::jovString &getSelectedText() const { return mSelectedText; }
    const jovTools::jovString &getUnselectedText() const { return mUnselectedText; }
    int getSelectedIndex() const { return mSelectedIndex; }
    void setSelectedIndex(int index) { mSelectedIndex = index; }
    int getType() const { return mType; }
    void setType(int type) { mType = type; }
    bool getToggleState() const { return mToggleState; }
    void setToggleState(bool on) { mToggleState = on; }
    const jovTools::jovString &getToggleCondition() const { return mToggleCondition; }
    bool isDisabled() const { return mDisabled; }
    void setDisabled(bool disabled) { mDisabled = disabled; }
    NavigationMenu *getParent() const { return mParent; }
    int submenuCount() const { return int(mSubmenus.size()); }
    NavigationMenu *getSubmenu(int index) const;
    ActionOrigin getGiver() const { return mGiver; }
    std::vector<KeptAction> &actions() { return mActions; }
    std::vector<KeptAction> &toggleOnActions() { return mToggleOnActions; }
    std::vector<KeptAction> &toggleOffActions() { return mToggleOffActions; }

private:
    jovTools::jovString mLabel;
    jovTools::jovString mSelectedText;
    jovTools::jovString mUnselectedText;
    int mSelectedIndex = 0;
    int mType = ActionType;
    bool mToggleState = false;
    jovTools::jovString mToggleCondition;
    bool mDisabled = false;
    jovTools::jovString mDisabledCondition;
    NavigationMenu *mParent;
    ActionOrigin mGiver;
    std::vector<std::unique_ptr<NavigationMenu>> mSubmenus;
    std::vector<KeptAction> mActions;
    std::vector<KeptAction> mToggleOnActions;
    std::vector<KeptAction> mToggleOffActions;
};

class NavigationMenuWindow : public FloatingWindow
{
public:
    // A floating window (the panel layout of the description is not read)
    // with one content pane, configured from the element (may be null).
    NavigationMenuWindow(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                         jovTools::jovXMLElement *element);
    ~NavigationMenuWindow() override;

    // The window settings, then the window's own elements (see above).
    void configureWithXML(jovTools::jovXMLElement *element) override;

    // The filed tree of the label becomes the top node; false when none.
    bool setTopNavigationMenu(const jovTools::jovString &label);
    // Files the node under its label (destroying a tree filed there before)
    // and makes it the top node.
    void setTopNavigationMenu(std::unique_ptr<NavigationMenu> node);
    // Chooses the node (none: nothing); see the class comment.
    void selectNavigationMenu(NavigationMenu *node);

    // Key presses of a watched object go to keyPressEvent.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void drawWindowPane() override;

    NavigationMenu *getTopNavigationMenu() const { return mTopNode; }
    NavigationMenu *getCurrentNavigationMenu() const { return mCurrentNode; }
    const std::vector<jovTools::jovRect> &rowRects() const { return mRowRects; }
    const std::vector<jovTools::jovString> &rowLabels() const { return mRowLabels; }
    const jovTools::jovColor &getSelectedColor() const { return mSelectedColor; }
    // The marker radius of the current rows.
    int markerRadius() const;

    // The navigation window shown last; none once it was closed.
    static NavigationMenuWindow *sActiveNavigationMenuWindow;

    void keyPressEvent(QKeyEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutRows();

    NavigationMenu *mTopNode = nullptr;
    NavigationMenu *mCurrentNode = nullptr;
    jovTools::jovColor mSelectedColor{0.5f, 0.0f, 0.0f, 1.0f};
    jovTools::jovString mDisabledFont;
    std::vector<jovTools::jovRect> mRowRects;
    std::vector<jovTools::jovString> mRowLabels;
    std::map<jovTools::jovString, std::unique_ptr<NavigationMenu>> mTrees;
};

} // namespace vornik
