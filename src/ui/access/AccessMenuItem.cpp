/*
 * Builds the item trees that access menus are made of, from XML elements, definition texts or
 * folder listings. Whatever the source, children go in through addEntry, which hands ownership to
 * the parent and sets the link back that top() follows. The giver travels down with the tree, so
 * each stored action keeps the origin it is to be performed with. Both folder factories only
 * gather names and leave the building of the menu to folderMenuFor.
 */
#include "ui/access/AccessMenuItem.h"

#include "action/Action.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using jovTools::jovString;
using jovTools::jovXMLElement;
using jovTools::pagefiles::FolderEntry;

namespace vornik {

namespace {

jovString starsFor(const jovString &text)
{
    jovString action = text;
    action.Replace(jovString("++"), jovString("*"));
    return action;
}

jovString trimmed(const QString &text)
{
    return jovString(text.trimmed());
}

} // namespace

// Setting the parent does not add this item to the parent's entries; addEntry must still be
// called.
AccessMenuItem::AccessMenuItem(AccessMenuItem *parentItem)
    : giver(parentItem ? parentItem->giver : ActionOrigin::View), parent(parentItem)
{
}

// A null element gives an empty item that still carries the giver. Child elements recurse with the
// same giver, so one origin covers the whole tree.
AccessMenuItem::AccessMenuItem(const jovXMLElement *element, AccessMenuItem *parentItem, ActionOrigin giverOrigin)
    : giver(giverOrigin), parent(parentItem)
{
    if (!element)
        return;
    if (jovXMLElement *text = element->getFirstChild("Text"))
        label = text->getValue(false);
    for (jovXMLElement *action : element->getChildren(jovString("Action")))
        actions.emplace_back(action->getValue(false), giver);
    for (jovXMLElement *action : element->getChildren(jovString("CloseAction")))
        closeActions.emplace_back(action->getValue(false), giver);
    for (jovXMLElement *child : element->getChildren(jovString("AccessMenuItem")))
        addEntry(std::make_unique<AccessMenuItem>(child, this, giver));
}

// For example, "Menu##Go::a++b=1##action=x" gives the title "Menu", an entry "Go" with the action
// "a*b=1", and the close action "action=x".
AccessMenuItem::AccessMenuItem(const jovString &definition, AccessMenuItem *parentItem, ActionOrigin giverOrigin)
    : giver(giverOrigin), parent(parentItem)
{
    const QStringList words = definition.toQString().split(QStringLiteral("##"));
    label = trimmed(words.value(0));
    for (int i = 1; i < words.size(); ++i) {
        const QString word = words[i].trimmed();
        // This test must come before the one for "action=": an entry's own actions may hold that
        // text, and the word would otherwise be taken for a close action.
        if (word.contains(QStringLiteral("::"))) {
            const QStringList parts = word.split(QStringLiteral("::"));
            auto item = std::make_unique<AccessMenuItem>(this);
            item->label = trimmed(parts[0]);
            for (int p = 1; p < parts.size(); ++p)
                item->actions.emplace_back(starsFor(trimmed(parts[p])), giver);
            addEntry(std::move(item));
        } else if (word.contains(QStringLiteral("action="))) {
            closeActions.emplace_back(starsFor(jovString(word)), giver);
        } else {
            auto item = std::make_unique<AccessMenuItem>(this);
            item->label = jovString(word);
            addEntry(std::move(item));
        }
    }
}

AccessMenuItem::~AccessMenuItem() = default;

namespace {

// A folder menu for the path from the names listed in it.
std::unique_ptr<AccessMenuItem> folderMenuFor(const jovString &path, const std::vector<FolderEntry> &names,
                                              bool dirsOnly, ActionOrigin giver)
{
    auto top = std::make_unique<AccessMenuItem>();
    top->giver = giver;
    top->label = path;
    top->folderMenu = true;
    top->foldersOnly = dirsOnly;
    top->folder = true;

    for (const FolderEntry &name : names) {
        const bool isFolder = name.folder;
        if (dirsOnly && !isFolder)
            continue;
        const jovString fullPath = path + "/" + jovString(name.name);
        auto item = std::make_unique<AccessMenuItem>();
        // The item is made without a parent, so its giver would stay View if it were not set here;
        // addEntry sets only the parent link.
        item->giver = giver;
        item->label = jovString(name.name);
        item->value = fullPath;
        item->foldersOnly = dirsOnly;
        item->folder = isFolder;
        // The path goes into the action string with escape words, so that a
        // name holding "*", "&" or "?" cannot add arguments of its own.
        const jovString action =
            isFolder && !dirsOnly
                ? ActionText("accessmenu").arg("dirpath", fullPath).words("*dirsonly=false*nopause=true")
                : ActionText("setdh").words("*nopause=true*dh=AccessMenuResult").arg("value", fullPath);
        // With files listed, a sub-folder's action asks for that folder's menu, while a file's
        // stores its full path as the result. With folders only, each entry stores its path. Both
        // forms carry "nopause=true" because the action queues are paused while a menu is open.
        item->actions.emplace_back(action, giver);
        top->addEntry(std::move(item));
    }
    return top;
}

} // namespace

std::unique_ptr<AccessMenuItem> AccessMenuItem::createForDirectory(const jovString &path, bool dirsOnly,
                                                                   ActionOrigin giver)
{
    const QString folderPath = path.toQString();
    if (folderPath.isEmpty() || !QFileInfo(folderPath).isDir())
        return nullptr;
    // Without NoDotAndDotDot the menu would also offer the folder itself and its parent as
    // entries.
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (!dirsOnly)
        filters |= QDir::Files;
    std::vector<FolderEntry> names;
    // entryList gives bare names, so each is looked up again by its full path to tell folders from
    // files. The two kinds stay mixed in one order by name.
    for (const QString &name : QDir(folderPath).entryList(filters, QDir::Name | QDir::IgnoreCase))
        names.push_back({name, QFileInfo((path + "/" + jovString(name)).toQString()).isDir()});
    return folderMenuFor(path, names, dirsOnly, giver);
}

std::unique_ptr<AccessMenuItem> AccessMenuItem::createForPageDirectory(const jovString &path, bool dirsOnly,
                                                                       const std::vector<jovString> &readFolders)
{
    std::vector<FolderEntry> names;
    if (path.IsEmpty() || !jovTools::pagefiles::listFolder(path, readFolders, &names))
        return nullptr;
    // The origin is fixed to Page here, not taken from the caller.
    return folderMenuFor(path, names, dirsOnly, ActionOrigin::Page);
}

bool AccessMenuItem::isEditable() const
{
    // The length test comes first so that no character of an empty label is read. "()" counts as
    // editable, a lone "(" does not.
    return label.Length() > 0 && label.GetChar(0) == '(' && label.Last() == ')';
}

// The item must not be null. The returned pointer stays valid as more entries are added, since the
// vector moves the owning pointers and not the items.
AccessMenuItem *AccessMenuItem::addEntry(std::unique_ptr<AccessMenuItem> item)
{
    item->parent = this;
    entries.push_back(std::move(item));
    return entries.back().get();
}

const AccessMenuItem *AccessMenuItem::top() const
{
    const AccessMenuItem *item = this;
    while (item->parent)
        item = item->parent;
    return item;
}

} // namespace vornik
