// The main window's menus: the lab's custom menus, the default ones, the
// development menu, and the "Main Menu" mirror for the access menus.
#include "ui/shell/MainFrame.h"

#include "action/ActionManager.h"
#include "jovTools/calc/jovStringLogic.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <cstdlib>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// A "conditions" attribute: only an expression that evaluates to "false"
// leaves the menu or item out.
bool conditionsExclude(const jovXMLElement *element)
{
    // The attribute's text is wrapped before it is evaluated: "2 > 3" becomes "BOOL[2 > 3]". An
    // empty attribute is not evaluated at all.
    const jovString conditions = element->getAttributeValue("conditions");
    if (conditions.IsEmpty())
        return false;
    return jovTools::jovStringLogic::evaluate(jovString("BOOL[") + conditions + "]") == "false";
}

// A bool child with its data tags replaced first; the default when absent.
bool childBool(const jovXMLElement *element, const char *name, bool byDefault)
{
    // The default stands only for an absent child; one that is present but empty is still
    // converted. Case and outer spaces do not matter, so " True " reads as "true".
    jovXMLElement *child = element->getFirstChild(name);
    if (!child)
        return byDefault;
    return jovString(child->getValue(true)).ToLower().TrimSurroundingWhitespace().ToBool();
}

jovXMLElement *mirrorEntry(jovXMLElement *parent, const jovString &text)
{
    // The caller gets the entry only to add children to it; it belongs to the parent's tree and
    // must not be deleted separately.
    auto *entry = new jovXMLElement(jovString("AccessMenuItem"));
    entry->addElement(new jovXMLElement(jovString("Text"), text));
    parent->addElement(entry);
    return entry;
}

// The title a menu or an item shows for its name: the toolkit reads a
// single "&" as the mark of the shortcut letter, so every "&" of the name is
// doubled to show as written. The title stops at a zero byte.
QString shownTitle(const jovString &name)
{
    return QString::fromUtf8(name.toCString()).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The name a menu or an item was made with (its title reads "&&" for each "&").
jovString nameOf(const QAction *action)
{
    // The raw name is the key of the action lists, so it is read from the data and not from the
    // title: "R&D" is found, "R&&D" would not be. Actions without data fall back to their text.
    const QVariant name = action->data();
    return jovString(name.isValid() ? name.toString() : action->text());
}

// Chosen when the program is built. Every platform other than macOS, Linux included, reads the
// "WinMenuItem" elements.
const char *platformMenuItem()
{
#ifdef Q_OS_MACOS
    return "MacMenuItem";
#else
    return "WinMenuItem";
#endif
}

} // namespace

void MainFrame::clearMenus()
{
    // The menu leaves the bar at once but is deleted later, because this can be reached from one
    // of its own items being chosen. The stored pointer is null when the menu was already
    // destroyed.
    for (auto &entry : mMenus) {
        QMenu *menu = entry.second.data();
        if (!menu)
            continue;
        menuBar()->removeAction(menu->menuAction());
        menu->deleteLater();
    }
    // Emptied while the menus still await deletion: an item chosen in one of them in the meantime
    // finds no actions, and onCustomMenuItem returns.
    mMenus.clear();
    mMenuBarEntries.clear();
    mItemActions.clear();
    mItemPlaces.clear();
}

QMenu *MainFrame::getMenu(const jovString &name) const
{
    // Null has two causes: no menu of the name was added, or the menu was destroyed and its
    // guarded pointer cleared itself.
    auto it = mMenus.find(name);
    return it == mMenus.end() ? nullptr : it->second.data();
}

QMenu *MainFrame::addMenu(const jovString &name, bool)
{
    QMenu *menu = getMenu(name);
    // Only a new menu is connected. Connecting again on a later call with the same name would
    // perform each item's actions twice.
    if (!menu) {
        menu = new QMenu(shownTitle(name), menuBar());
        menu->menuAction()->setData(name.toQString());
        connect(menu, &QMenu::triggered, this, &MainFrame::onMenuTriggered);
    }
    // Done for an existing menu as well, so one that was taken off the bar comes back.
    menuBar()->addAction(menu->menuAction());
    mMenus[name] = menu;
    mMenuBarEntries[name] = menu->menuAction();
    return menu;
}

bool MainFrame::addMenuItem(QMenu *menu, const jovString &text, const jovString &shortcut,
                            const std::vector<jovString> &actions, bool disabled, bool checkable, bool checked)
{
    if (!menu)
        return false;
    QAction *item = menu->addAction(shownTitle(text));
    // Keeps the undoubled text for nameOf, which onMenuTriggered and enableMenuItem rely on to
    // recognise the item.
    item->setData(text.toQString());
    if (!shortcut.IsEmpty()) {
        item->setShortcut(QKeySequence::fromString(shortcut.toQString(), QKeySequence::NativeText));
        // By default a shortcut works only while its own window is active; this one also works
        // from the program's other windows.
        item->setShortcutContext(Qt::ApplicationShortcut);
    }
    item->setEnabled(!disabled);
    item->setCheckable(checkable);
    if (checkable)
        item->setChecked(checked);
    // The lab's description gave them, or the program.
    std::vector<KeptAction> &kept = mItemActions[text];
    // The list is shared by all items with this text, whatever their menu. If "Lab" and then
    // "View" each add "Reset", choosing either one performs the list given for "View".
    kept.clear();
    for (const jovString &action : actions)
        kept.emplace_back(action, descriptionGiver());
    mItemPlaces[text] = jovString(" in menu item \"") + nameOf(menu->menuAction()) + " > " + text + "\"";
    return true;
}

void MainFrame::onMenuTriggered(QAction *action)
{
    if (action)
        onCustomMenuItem(nameOf(action));
}

void MainFrame::onCustomMenuItem(const jovString &itemText)
{
    // An unknown text returns before the field being typed in is touched.
    auto it = mItemActions.find(itemText);
    if (it == mItemActions.end())
        return;
    // A copy: an action may rebuild the menus.
    const std::vector<KeptAction> actions = it->second;
    // Written together with the action list, so a text found above has its place too. It is copied
    // for the same reason: an action may clear the map.
    const jovString place = mItemPlaces[itemText];
    // The item starts its actions as a button's click does: the field being
    // typed in is left first (a shortcut leaves the focus where it was).
    QPointer<MainFrame> alive(this);
    jovTools::jovTextEdit::leaveFieldBeingTypedIn(this);
    for (const KeptAction &action : actions) {
        // Leaving the field or performing an action may delete the window; the loop then stops
        // before it uses a member again.
        if (!alive)
            return;
        performAction(action, place);
    }
}

void MainFrame::initDefaultMenus()
{
    // Only loadCustomMenus sets this to true, so menusAdded() tells custom menus from the default
    // ones.
    mMenusAdded = false;
    const std::vector<jovString> none;
    QMenu *file = addMenu("File");
    addMenuItem(file, "Load Simulation Data...", jovString(), none, false, false, false);
    addMenuItem(file, "Save Simulation Data...", jovString(), none, false, false, false);
    addMenuItem(file, "Close Window", "Ctrl+w", none, false, false, false);
    QMenu *edit = addMenu("Edit");
    addMenuItem(edit, "Copy", "Ctrl+c", none, false, false, false);
    addMenuItem(edit, "Cut", "Ctrl+x", none, false, false, false);
    addMenuItem(edit, "Paste", "Ctrl+v", none, false, false, false);
    QMenu *tools = addMenu("Tools");
    addMenuItem(tools, "Chi-square Calculator", jovString(), none, false, false, false);
    addMenuItem(tools, "Run Script from File...", jovString(), none, false, false, false);
    // Menus stand on the bar in the order they are added, so the development and audible menus
    // come between "Tools" and "Help".
    addDevMenu();
    if (extensions().configureAudibleMenu)
        extensions().configureAudibleMenu(this);
    QMenu *help = addMenu("Help");
    addMenuItem(help, "Version Info", jovString(), none, false, false, false);
    addMenuItem(help, "Technical Support", jovString(), none, false, false, false);
    if (jovTools::programkeys::flag("dev.mode")) {
        // The variable may be unset, which gives null; the line below then shows an empty text
        // instead.
        const char *debugging = std::getenv("QTWEBENGINE_REMOTE_DEBUGGING");
        addMenuItem(help, jovString("Web Engine Remote Debugging: ") + (debugging ? debugging : ""), jovString(),
                    none, false, false, false);
    }
    if (jovTools::programkeys::flag("folivant.build")) {
        addMenuItem(help, "Delete Lab/Chapter...", jovString(), none, false, false, false);
        addMenuItem(help, "Delete Local User Data...", jovString(), none, false, false, false);
    }
    if (jovTools::programkeys::flag("enable.updates"))
        addMenuItem(help, "Check For Updates...", jovString(), none, false, false, false);
    redrawMenus();
}

void MainFrame::addDevMenu()
{
    // loadCustomMenus calls this after the lab's own menus are in place, so a custom menu named
    // "Dev" is kept and gets none of these items.
    if (!jovTools::programkeys::flag("dev.mode") || getMenu("Dev"))
        return;
    const std::vector<jovString> none;
    QMenu *dev = addMenu("Dev");
    const std::pair<const char *, const char *> items[] = {
        {"Prepare chapter contents...", "Ctrl+Shift+p"},
        {"Question Editor...", "Ctrl+Shift+e"},
        {"Perform Action...", "Ctrl+Shift+a"},
        {"Detect Overlapping Views", "Ctrl+Shift+v"},
        {"Decompress Instrumentation Files...", "Ctrl+Shift+f"},
        {"Decompress Instrumentation Files in Directory...", "Ctrl+Shift+d"},
    };
    for (const auto &item : items)
        addMenuItem(dev, item.first, item.second, none, false, false, false);
}

void MainFrame::redrawMenus()
{
    QMenu *scratch = addMenu("Dum");
    addMenuItem(scratch, "Dumb", jovString(), {}, false, false, false);
    // Only the bar entry goes. The menu stays recorded under "Dum", where getMenu still finds it,
    // until clearMenus deletes it.
    menuBar()->removeAction(scratch->menuAction());
}

jovString MainFrame::shortcutText(const jovXMLElement *shortcut)
{
    if (!shortcut)
        return jovString();
    // The prefixes are put in front one after the other, so "Ctrl+" ends up first: "p" becomes
    // "Shift+p" and then "Ctrl+Shift+p". An empty key without modifiers gives an empty text, for
    // which addMenuItem sets no shortcut.
    jovString text = shortcut->getChildValue("Key");
    if (childBool(shortcut, "Shift", false))
        text = jovString("Shift+") + text;
    if (childBool(shortcut, "Control", false))
        text = jovString("Ctrl+") + text;
    return text;
}

bool MainFrame::loadCustomMenus(const std::vector<jovXMLElement *> &roots)
{
    mMenusAdded = false;
    // Grows alongside the real menus: one entry for each menu made here, with its items and copies
    // of their actions below it.
    auto mirror = std::make_unique<jovXMLElement>(jovString("AccessMenuItem"));
    mirror->addElement(new jovXMLElement(jovString("Text"), jovString("Main Menu")));
    const bool updates = jovTools::programkeys::flag("enable.updates");
    const bool devMode = jovTools::programkeys::flag("dev.mode");

    for (jovXMLElement *root : roots) {
        if (!root)
            continue;
        for (jovXMLElement *menuElement : root->getChildren(jovString("CustomMenu"))) {
            if (conditionsExclude(menuElement))
                continue;
            const jovString name = menuElement->getChildValue("Name");
            // A menu marked for development is passed over before anything is made, so it appears
            // neither on the bar nor in the mirror.
            if (childBool(menuElement, "Dev", false) && !devMode)
                continue;
            jovXMLElement *menuMirror = nullptr;
            QMenu *menu = getMenu(name);
            // A second "CustomMenu" of the same name, perhaps from another root, adds its items to
            // the menu that is there. `menuMirror` then stays null, so those items get no mirror
            // entries, and the menu does not count as added.
            if (!menu) {
                menu = addMenu(name);
                menuMirror = mirrorEntry(mirror.get(), name);
                mMenusAdded = true;
            }
            // Two steps: the entry on the bar is disabled at once, and the queued command disables
            // the items themselves.
            if (!childBool(menuElement, "Enabled", true)) {
                enableMenu(name, false);
                // Run once the load is over, when the items exist.
                ActionManager::PerformAction(
                    ActionText("enablemenuitem").words("*item=all*enabled=false").arg("menu", name), nullptr, false,
                    ActionOrigin::Program);
            }
            // Asks for the common items and this platform's own in one call; on macOS the list is
            // "MenuItem,MacMenuItem".
            const jovString itemNames = jovString("MenuItem,") + platformMenuItem();
            for (jovXMLElement *itemElement : menuElement->getChildren(itemNames)) {
                if (conditionsExclude(itemElement))
                    continue;
                const jovString itemName = itemElement->getChildValue("Name");
                // Looks for the words anywhere in the name and in any case, so "Check For
                // Updates..." matches when updates are off.
                const bool leftOut = !updates && itemName.ToLower().Contains("check for updates");
                // An item left out of the menu is left out of the mirror too.
                jovXMLElement *itemMirror = menuMirror && !leftOut ? mirrorEntry(menuMirror, itemName) : nullptr;
                std::vector<jovString> actions;
                for (jovXMLElement *action : itemElement->getChildren(jovString("Action"))) {
                    // Read with false, unlike the values in childBool, so data tags stay in the
                    // recorded text instead of being replaced while the lab loads.
                    actions.push_back(action->getValue(false));
                    if (itemMirror)
                        itemMirror->addElement(action->cloneElement());
                }
                const bool disabled = childBool(itemElement, "Disabled", false);
                const bool checkable = childBool(itemElement, "Checkable", false);
                const bool checked = childBool(itemElement, "Checked", false);
                if (leftOut)
                    continue;
                addMenuItem(menu, itemName, shortcutText(itemElement->getFirstChild("Shortcut")), actions, disabled,
                            checkable, checked);
            }
        }
    }
    // Without a new menu the bar is left untouched, and the false result tells the caller so.
    if (mMenusAdded) {
        addDevMenu();
        redrawMenus();
    }
    // Handed over even when no menu was made; the mirror then holds only its "Main Menu" title, so
    // entries of the previous lab do not linger. When nothing takes it, it is freed on return.
    if (extensions().setMainAccessMenu)
        extensions().setMainAccessMenu(std::move(mirror));
    return mMenusAdded;
}

bool MainFrame::enableMenu(const jovString &name, bool enabled)
{
    // The answer tells whether the name is known, not whether anything changed: it is true even if
    // the entry itself has since been destroyed.
    auto it = mMenuBarEntries.find(name);
    if (it == mMenuBarEntries.end())
        return false;
    if (QAction *entry = it->second.data())
        entry->setEnabled(enabled);
    return true;
}

bool MainFrame::enableMenuItem(const jovString &menuName, const jovString &item, bool enabled)
{
    QMenu *menu = getMenu(menuName);
    if (!menu)
        return false;
    // Case is ignored for the word "all" only: "ALL" reaches every item, but "copy" does not match
    // "Copy". The result is true even when no item matched.
    const bool all = item.ToLower() == "all";
    for (QAction *action : menu->actions()) {
        if (all || nameOf(action) == item)
            action->setEnabled(enabled);
    }
    return true;
}

} // namespace vornik
