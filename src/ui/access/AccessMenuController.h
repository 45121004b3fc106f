#pragma once
// The one access-menu controller: holds the open access menu (or none),
// moves through it with the arrow keys, speaks every move through the speech
// object, and performs the chosen entry's actions. While a menu is open the
// action queues are paused (actions carrying "nopause=true" still run).
//
// Records the value of the last choice in the data holder "AccessMenuResult"
// (empty group); Escape also empties "PROMPT_USER_RESPONSE". Closing
// broadcasts "AccessMenuClosed" to all models.
//
// Also the registry of named menus (those of the lab's description, the
// "Main Menu" mirror of the lab's menus) and the four modal spoken prompts,
// which open a menu and wait in a nested event loop until it closes.
//
// The controller is abstract: what shows the menu and takes the keyboard is
// its concrete form (the access-menu panel over the main window). Main
// thread only.

#include "jovTools/events/KeptAction.h"
#include "jovTools/text/jovString.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QObject;
class QWidget;

namespace vornik {

class AccessMenuItem;

class AccessMenuController
{
public:
    virtual ~AccessMenuController();

    AccessMenuController(const AccessMenuController &) = delete;
    AccessMenuController &operator=(const AccessMenuController &) = delete;

    // ---- the one controller ----

    // The controller, made on the first call by the installed maker (the
    // panel over the main window); null when there is no maker.
    static AccessMenuController *GetAccessMenuController();
    // The controller when it has been made; null otherwise.
    static AccessMenuController *existingController() { return sAccessMenuController; }
    using ControllerMaker = std::function<AccessMenuController *()>;
    static void setControllerMaker(ControllerMaker maker);

    // ---- named menus ----

    // Registers the menu under the name (a null item is ignored); one
    // registered under that name before is destroyed.
    static void AddAccessMenu(const jovTools::jovString &name, AccessMenuItem *item);
    static AccessMenuItem *GetAccessMenu(const jovTools::jovString &name);
    static void ClearAccessMenus();
    // setActiveMenu on the controller (made when needed).
    static void SetActiveMenu(AccessMenuItem *item, const jovTools::jovString &entryName);
    // Keeps a menu no registry owns (built from a definition, for a folder,
    // for a prompt) until no menu is open any more; returns it.
    static AccessMenuItem *keepUnregistered(std::unique_ptr<AccessMenuItem> item);

    // ---- the modal spoken prompts (each waits until the menu closes) ----
    // Their texts are labels only, never read as a menu definition: no text
    // a prompt shows adds an entry or an action.

    // A menu titled by the message with the one entry "OK": "OK", or empty on Escape.
    static jovTools::jovString PromptWithMessage(const jovTools::jovString &message);
    // One entry per comma-separated option, the default selected: the
    // chosen option, or empty on Escape. The menu is registered under the title.
    static jovTools::jovString PromptWithOptions(const jovTools::jovString &title, const jovTools::jovString &options,
                                                 const jovTools::jovString &defaultOption);
    // One editable entry showing the default in parentheses: the text the
    // page reported, or empty.
    static jovTools::jovString PromptForString(const jovTools::jovString &title,
                                               const jovTools::jovString &defaultText);
    // Folder menus from the start folder: a full path, or empty. Saving
    // asks for the file name first and then for the folder. A start folder
    // that is no folder answers empty at once.
    static jovTools::jovString PromptForFile(const jovTools::jovString &title, bool save,
                                             const jovTools::jovString &startFolder, bool foldersOnly,
                                             const jovTools::jovString &defaultName);

    // ---- the open menu ----

    // Opens the menu (null: hides the widget) with the entry of that label
    // selected; the action queues are paused in both cases.
    virtual void setActiveMenu(AccessMenuItem *item, const jovTools::jovString &entryName);
    // Speaks the entry (null: the menu's title).
    virtual void onItemSelected(AccessMenuItem *item);
    // Shows the menu.
    virtual void configureForMenu(AccessMenuItem *item) = 0;
    // What shows the menu and takes the keyboard (may be null).
    virtual QWidget *getWidget() = 0;

    void selectItem(const jovTools::jovString &name);
    void selectItem(int index);
    void selectPreviousItem();
    void selectNextItem();
    void goToParent();
    void goInto();
    void doSelection();
    void closeMenu();
    // The arrow keys, Return, Enter and Escape; whether the key was used.
    bool handleKeyPress(QKeyEvent *event);
    // The page reports the text typed into the editable entry: the first
    // entry is selected and holds the text. Ignored while no menu with
    // entries is open.
    void userTextUpdated(const jovTools::jovString &text);

    AccessMenuItem *activeMenu() const { return mActiveMenu; }
    int selectedIndex() const { return mSelectedIndex; }
    // The entry at the selected index, null when the index is no entry.
    AccessMenuItem *selectedEntry() const;
    const std::vector<KeptAction> &pendingCloseActions() const { return mPendingCloseActions; }
    // Exists exactly while a menu is open.
    QObject *openMarker() const { return mOpenMarker.data(); }

protected:
    AccessMenuController();

private:
    static void waitUntilClosed();
    static jovTools::jovString menuResult();
    static void speak(const jovTools::jovString &text);
    static void stopSpeaking();
    void releaseUnregistered();

    AccessMenuItem *mActiveMenu = nullptr;
    int mSelectedIndex = 0;
    std::vector<KeptAction> mPendingCloseActions;
    QPointer<QObject> mOpenMarker;

    static AccessMenuController *sAccessMenuController;
};

} // namespace vornik
