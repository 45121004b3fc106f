/*
 * Runs spoken, keyboard-driven menus and the blocking prompts built on them. setActiveMenu opens,
 * switches and hides menus; keys move the selection, and doSelection stores the choice in a data
 * holder, performs the entry's actions and normally closes the menu. A prompt opens a menu, waits
 * in a nested event loop until mOpenMarker is destroyed, then reads the answer from that holder.
 * Named menus belong to a static table, others to a static list that is emptied only while no menu
 * is open. setActiveMenu leaves the action queues paused, so closing goes through closeMenu, which
 * resumes them.
 */
#include "ui/access/AccessMenuController.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/ui/jovSpeech.h"
#include "jovTools/values/jovDataHolder.h"
#include "ui/access/AccessMenuItem.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <map>

using jovTools::jovDataHolder;
using jovTools::jovString;

namespace vornik {

namespace {

const char *const kResultHolder = "AccessMenuResult";
const char *const kAnswerHolder = "PROMPT_USER_RESPONSE";

// Owns the named menus. The static local is built on first use, so it does not depend on the
// initialization order of other files.
std::map<jovString, std::unique_ptr<AccessMenuItem>> &namedMenus()
{
    static std::map<jovString, std::unique_ptr<AccessMenuItem>> menus;
    return menus;
}

// Owns menus that have no name, and replaced or cleared ones that were still shown; they stay
// until no menu is open.
std::vector<std::unique_ptr<AccessMenuItem>> &unregisteredMenus()
{
    static std::vector<std::unique_ptr<AccessMenuItem>> menus;
    return menus;
}

AccessMenuController::ControllerMaker &controllerMaker()
{
    static AccessMenuController::ControllerMaker maker;
    return maker;
}

// A menu's entries may be names a page chose (a file it wrote, a menu it
// gave): the choice is held as a page's text, however it is set.
const bool kResultIsPageText = (jovDataHolder::holdAsPageText(kResultHolder), true);

void setHolder(const char *name, const jovString &value)
{
    jovDataHolder::setDataHolderValue(name, value, "");
}

// With the origin of whoever gave the menu; place: the entry chosen, for
// messages naming it.
void perform(const KeptAction &action, const jovString &place = jovString())
{
    ActionManager::PerformKept(action, nullptr, place);
}

// A menu that is still shown (it, or a menu inside it, is open) is kept
// until no menu is open; any other is destroyed.
void retire(std::unique_ptr<AccessMenuItem> item)
{
    AccessMenuController *controller = AccessMenuController::existingController();
    // Comparing the top of the active menu's tree also catches the case where a submenu of this
    // item is the one open.
    if (item && controller && controller->activeMenu() && controller->activeMenu()->top() == item.get()) {
        AccessMenuController::keepUnregistered(std::move(item));
        return;
    }
    item.reset();
}

bool holdsSubfolders(const jovString &path)
{
    return !QDir(path.toQString()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

jovString accessMenuAction(const jovString &path, bool foldersOnly)
{
    return ActionText("accessmenu").arg("dirpath", path).words(foldersOnly ? "*nopause=true*dirsonly=true"
                                                                          : "*nopause=true*dirsonly=false");
}

} // namespace

AccessMenuController *AccessMenuController::sAccessMenuController = nullptr;

AccessMenuController::AccessMenuController()
{
    sAccessMenuController = this;
}

AccessMenuController::~AccessMenuController()
{
    // Destroying the marker also ends the wait of any prompt still running.
    delete mOpenMarker.data();
    if (sAccessMenuController == this)
        sAccessMenuController = nullptr;
}

// The maker's result is not used here: the controller's constructor records itself in
// sAccessMenuController. Without a maker this stays null, so callers must check.
AccessMenuController *AccessMenuController::GetAccessMenuController()
{
    if (!sAccessMenuController && controllerMaker())
        controllerMaker()();
    return sAccessMenuController;
}

void AccessMenuController::setControllerMaker(ControllerMaker maker)
{
    controllerMaker() = std::move(maker);
}

// ---------------------------------------------------------------------------
// named menus

void AccessMenuController::AddAccessMenu(const jovString &name, AccessMenuItem *item)
{
    if (!item)
        return;
    // Takes ownership of the item. The old menu is moved out before the slot is filled, so retire
    // can still keep it if it is on screen.
    std::unique_ptr<AccessMenuItem> &slot = namedMenus()[name];
    std::unique_ptr<AccessMenuItem> previous = std::move(slot);
    slot.reset(item);
    if (previous.get() != item)
        retire(std::move(previous));
    else
        previous.release();
}

AccessMenuItem *AccessMenuController::GetAccessMenu(const jovString &name)
{
    auto it = namedMenus().find(name);
    return it == namedMenus().end() ? nullptr : it->second.get();
}

void AccessMenuController::ClearAccessMenus()
{
    // Swapped out first, so the table is already empty while the old menus are being retired.
    std::map<jovString, std::unique_ptr<AccessMenuItem>> menus;
    menus.swap(namedMenus());
    for (auto &entry : menus)
        retire(std::move(entry.second));
    if (!sAccessMenuController || !sAccessMenuController->activeMenu())
        unregisteredMenus().clear();
}

void AccessMenuController::SetActiveMenu(AccessMenuItem *item, const jovString &entryName)
{
    if (AccessMenuController *controller = GetAccessMenuController())
        controller->setActiveMenu(item, entryName);
}

// Takes ownership and returns the plain pointer for opening the menu; that pointer is valid only
// until the list is next emptied.
AccessMenuItem *AccessMenuController::keepUnregistered(std::unique_ptr<AccessMenuItem> item)
{
    AccessMenuItem *kept = item.get();
    if (item)
        unregisteredMenus().push_back(std::move(item));
    return kept;
}

void AccessMenuController::releaseUnregistered()
{
    // Menus are released only once nothing is open, so no entry whose
    // actions are still being performed goes away under them.
    if (mActiveMenu)
        return;
    // The list is emptied by the swap before the menus are destroyed at the end of the scope.
    std::vector<std::unique_ptr<AccessMenuItem>> menus;
    menus.swap(unregisteredMenus());
}

// ---------------------------------------------------------------------------
// speech and results

void AccessMenuController::speak(const jovString &text)
{
    // With speech off nothing is said: no engine is started for nothing.
    if (!text.IsEmpty() && jovTools::jovSpeech::speechEnabled())
        jovTools::jovSpeech::init()->speakText(text);
}

void AccessMenuController::stopSpeaking()
{
    if (jovTools::jovSpeech *speech = jovTools::jovSpeech::instance())
        speech->stopSpeaking();
}

jovString AccessMenuController::menuResult()
{
    return jovTools::programkeys::holder(kResultHolder);
}

// ---------------------------------------------------------------------------
// opening and selecting

void AccessMenuController::setActiveMenu(AccessMenuItem *item, const jovString &entryName)
{
    // Tells a fresh opening from a move between menus; the steps below that belong to opening
    // alone depend on it.
    AccessMenuItem *previous = mActiveMenu;
    mActiveMenu = item;
    QWidget *widget = getWidget();
    if (item) {
        configureForMenu(item);
        selectItem(entryName);
        if (!previous) {
            // Taken only from the first menu opened. Moving into a submenu or back keeps these
            // actions, and also keeps the result that doSelection may just have stored.
            mPendingCloseActions = item->closeActions;
            setHolder(kResultHolder, jovString());
        }
        if (widget) {
            widget->show();
            widget->raise();
            widget->grabKeyboard();
        }
        // One marker lasts from opening to closing, so moving between menus does not end a
        // prompt's wait.
        if (!mOpenMarker)
            mOpenMarker = new QObject();
    } else {
        if (widget) {
            widget->releaseKeyboard();
            widget->hide();
        }
        // Ends every prompt that waits for it.
        delete mOpenMarker.data();
    }
    // This runs on closing too, which is why closeMenu resumes the queues straight after its call.
    ActionManager::PauseAllQueues();
}

void AccessMenuController::onItemSelected(AccessMenuItem *item)
{
    jovString text;
    if (item) {
        text = item->label;
        if (item->hasEntries())
            text += " menu";
        else if (item->folder)
            text += " directory";
    } else if (mActiveMenu) {
        text = mActiveMenu->label;
    }
    // A path is spoken by its last part: with nothing selected in a menu labelled "/home/labs",
    // "labs directory" is said.
    const int slash = text.FindLast('/');
    if (slash >= 0)
        text = text.Sub(slash + 1) + " directory";
    speak(text);
}

AccessMenuItem *AccessMenuController::selectedEntry() const
{
    return mActiveMenu ? mActiveMenu->entry(mSelectedIndex) : nullptr;
}

// Selects the first entry whose label equals the name exactly. Without a match the index becomes
// -1, no entry is selected and the menu's own label is spoken.
void AccessMenuController::selectItem(const jovString &name)
{
    if (!mActiveMenu || !mActiveMenu->hasEntries())
        return;
    for (int i = 0; i < mActiveMenu->entryCount(); ++i) {
        if (mActiveMenu->entry(i)->label == name) {
            selectItem(i);
            return;
        }
    }
    mSelectedIndex = -1;
    onItemSelected(nullptr);
}

void AccessMenuController::selectItem(int index)
{
    if (!mActiveMenu)
        return;
    mSelectedIndex = index;
    onItemSelected(mActiveMenu->entry(index));
}

// Wraps at the top: with 3 entries, index 0 or -1 goes to 2. With a single entry already selected
// nothing changes, and it is not spoken again.
void AccessMenuController::selectPreviousItem()
{
    if (!mActiveMenu)
        return;
    const int count = mActiveMenu->entryCount();
    if (mSelectedIndex > 0)
        selectItem(mSelectedIndex - 1);
    else if (mSelectedIndex != count - 1)
        selectItem(count - 1);
}

void AccessMenuController::selectNextItem()
{
    if (!mActiveMenu)
        return;
    const int count = mActiveMenu->entryCount();
    // With 3 entries, index 1 goes to 2 and index 2 wraps to 0; from -1 the first entry is
    // selected.
    if (mSelectedIndex < count - 1) {
        selectItem(mSelectedIndex + 1);
    } else if (mSelectedIndex != 0) {
        mSelectedIndex = 0;
        onItemSelected(mActiveMenu->entry(0));
    }
}

// ---------------------------------------------------------------------------
// moving in the tree

void AccessMenuController::goToParent()
{
    if (!mActiveMenu)
        return;
    if (mActiveMenu->folderMenu) {
        // A folder menu's label is its path: "/labs/cells" leads to "/labs", while "/labs" leaves
        // an empty parent and nothing happens.
        const int slash = mActiveMenu->label.FindLast('/');
        const jovString parentFolder = slash < 0 ? jovString() : mActiveMenu->label.Left(slash);
        // Folder menus have no parent item to return to here, so the parent folder's menu is
        // requested through an action, with the origin of whoever gave this one.
        if (!parentFolder.IsEmpty())
            perform(KeptAction(accessMenuAction(parentFolder, mActiveMenu->foldersOnly), mActiveMenu->giver));
        return;
    }
    if (AccessMenuItem *parent = mActiveMenu->parent) {
        // Kept so that the entry just left is selected again in the parent, instead of starting
        // without a selection.
        const jovString left = mActiveMenu->label;
        setActiveMenu(parent, jovString());
        selectItem(left);
    }
}

void AccessMenuController::goInto()
{
    AccessMenuItem *entry = selectedEntry();
    if (!entry)
        return;
    if (mActiveMenu->folderMenu) {
        if (!entry->folder)
            return;
        // When only folders are listed, one without subfolders would open an empty menu, so it is
        // not entered.
        if (holdsSubfolders(entry->value) || !entry->foldersOnly)
            perform(KeptAction(accessMenuAction(entry->value, entry->foldersOnly), entry->giver));
        return;
    }
    // An ordinary submenu opens with its first entry selected.
    if (entry->hasEntries())
        setActiveMenu(entry, entry->entry(0)->label);
}

// ---------------------------------------------------------------------------
// choosing and closing

void AccessMenuController::doSelection()
{
    stopSpeaking();
    AccessMenuItem *entry = selectedEntry();
    if (!entry)
        return;
    // An editable entry gives its value even when that is empty, so a cleared text is not replaced
    // by the label.
    const jovString chosen = entry->isEditable() || !entry->value.IsEmpty() ? entry->value : entry->label;
    setHolder(kResultHolder, chosen);
    // An entry with a submenu only leads into it; neither its own actions nor the closing actions
    // run at this point.
    if (entry->hasEntries()) {
        goInto();
        return;
    }
    // Opening the menu paused the queues; they are resumed before the entry's actions are
    // performed.
    ActionManager::UnpauseAllQueues();
    // Copies: an action may open another menu or close this one.
    const std::vector<KeptAction> actions = entry->actions;
    // Built before the actions run, as the entry itself may be gone once one of them has replaced
    // the menu.
    const jovString place = jovString(" in access menu item \"") + entry->label + "\"";
    bool opensMenu = false;
    for (const KeptAction &action : actions) {
        perform(action, place);
        if (action.text().Contains("action=accessmenu"))
            opensMenu = true;
    }
    // The menu the action asked for takes over, so the closing actions stay pending and nothing is
    // closed here.
    if (opensMenu)
        return;
    // Copied because a closing action could itself end in closeMenu, which clears the member list.
    const std::vector<KeptAction> closeActions = mPendingCloseActions;
    for (const KeptAction &action : closeActions)
        perform(action);
    closeMenu();
}

// Closes without performing the pending closing actions, which are simply dropped; only
// doSelection performs them, before it calls this.
void AccessMenuController::closeMenu()
{
    setActiveMenu(nullptr, jovString());
    ActionManager::UnpauseAllQueues();
    stopSpeaking();
    mPendingCloseActions.clear();
    jovTools::Broadcaster::Broadcast("AccessMenuClosed", "ALL_MODELS");
    // Comes last: a listener of the broadcast may have opened another menu, and in that case the
    // unnamed menus are kept.
    releaseUnregistered();
}

bool AccessMenuController::handleKeyPress(QKeyEvent *event)
{
    AccessMenuItem *entry = selectedEntry();
    switch (event->key()) {
    case Qt::Key_Escape:
        // Cancelling leaves both holders empty before the menu closes, so a waiting prompt returns
        // an empty answer.
        setHolder(kResultHolder, jovString());
        setHolder(kAnswerHolder, jovString());
        closeMenu();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        doSelection();
        return true;
    case Qt::Key_Left:
        // In an editable entry Left and Right are reported as unhandled, leaving them to the text
        // being edited.
        if (entry && entry->isEditable())
            return false;
        goToParent();
        return true;
    case Qt::Key_Right:
        if (entry && entry->isEditable())
            return false;
        goInto();
        return true;
    case Qt::Key_Up:
        selectPreviousItem();
        return true;
    case Qt::Key_Down:
        selectNextItem();
        return true;
    default:
        return false;
    }
}

// Typed text always goes to the menu's first entry, which becomes the selected one without being
// spoken at each change.
void AccessMenuController::userTextUpdated(const jovString &text)
{
    if (!mActiveMenu || !mActiveMenu->hasEntries())
        return;
    mSelectedIndex = 0;
    mActiveMenu->entry(0)->value = text;
}

// ---------------------------------------------------------------------------
// prompts

void AccessMenuController::waitUntilClosed()
{
    // Returns at once when no menu is open, since there would be no marker whose destruction could
    // end the loop.
    AccessMenuController *controller = sAccessMenuController;
    QPointer<QObject> marker = controller ? controller->mOpenMarker : QPointer<QObject>();
    if (!marker)
        return;
    // Events, key presses among them, are still handled inside this loop, so other code can run
    // before the prompt returns.
    QEventLoop loop;
    QObject::connect(marker.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {

// A prompt's menu: its title and one entry per label, each taken as it is
// (never read as a menu definition), without actions.
std::unique_ptr<AccessMenuItem> promptMenu(const jovString &title, const std::vector<jovString> &labels)
{
    auto menu = std::make_unique<AccessMenuItem>();
    menu->label = jovString(title.toQString().trimmed());
    for (const jovString &label : labels) {
        auto entry = std::make_unique<AccessMenuItem>();
        entry->label = label;
        menu->addEntry(std::move(entry));
    }
    return menu;
}

} // namespace

jovString AccessMenuController::PromptWithMessage(const jovString &message)
{
    AccessMenuItem *menu = keepUnregistered(promptMenu(message, {jovString("OK")}));
    SetActiveMenu(menu, "OK");
    speak(message);
    // closeMenu may already have released the menu when this returns, so the pointer must not be
    // used afterwards.
    waitUntilClosed();
    const jovString answer = menuResult();
    setHolder(kAnswerHolder, answer);
    return answer;
}

jovString AccessMenuController::PromptWithOptions(const jovString &title, const jovString &options,
                                                  const jovString &defaultOption)
{
    std::vector<jovString> labels;
    // Spaces around the commas are dropped: "Yes, No" gives "Yes" and "No". The default option
    // must match a trimmed label to be selected.
    for (const QString &option : options.toQString().split(QLatin1Char(',')))
        labels.push_back(jovString(option.trimmed()));
    // Ownership passes to the table under the title, so a later prompt with the same title
    // replaces this menu.
    AccessMenuItem *menu = promptMenu(title, labels).release();
    AddAccessMenu(title, menu);
    SetActiveMenu(menu, defaultOption);
    speak(title);
    waitUntilClosed();
    const jovString answer = menuResult();
    setHolder(kAnswerHolder, answer);
    return answer;
}

jovString AccessMenuController::PromptForString(const jovString &title, const jovString &defaultText)
{
    AccessMenuItem *menu = keepUnregistered(promptMenu(title, {jovString("(") + defaultText + ")"}));
    SetActiveMenu(menu, jovString());
    waitUntilClosed();
    const jovString answer = menuResult();
    setHolder(kAnswerHolder, answer);
    return answer;
}

jovString AccessMenuController::PromptForFile(const jovString &, bool save, const jovString &startFolder,
                                              bool foldersOnly, const jovString &defaultName)
{
    // Saving takes two prompts, first the file name and then its folder; choosing a folder alone
    // never asks for a name.
    const bool saving = save && !foldersOnly;
    jovString fileName;
    if (saving) {
        fileName = PromptForString("Choose File Name", defaultName);
        if (fileName.IsEmpty())
            return jovString();
        // The name is already known, so the second menu needs to list only folders.
        foldersOnly = true;
    }
    std::unique_ptr<AccessMenuItem> folderMenu =
        AccessMenuItem::createForDirectory(startFolder, foldersOnly, ActionOrigin::Program);
    // No folder, no menu: nothing would end the wait.
    if (!folderMenu)
        return jovString();
    AccessMenuItem *menu = keepUnregistered(std::move(folderMenu));
    SetActiveMenu(menu, jovString());
    speak(jovString("choose ") + (foldersOnly ? "directory" : "file") + ".  current directory is " + startFolder);
    waitUntilClosed();
    jovString answer = menuResult();
    // A cancelled choice returns here, before a file name could be joined to an empty folder.
    if (answer.IsEmpty())
        return answer;
    // Choosing "/labs" for the name "peas.txt" gives "/labs/peas.txt".
    if (saving)
        answer += jovString("/") + fileName;
    // Both holders are written again because the menu stored only the chosen folder, without the
    // file name.
    setHolder(kResultHolder, answer);
    setHolder(kAnswerHolder, answer);
    return answer;
}

} // namespace vornik
