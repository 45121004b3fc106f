#pragma once
// One entry of a keyboard-and-speech access menu, and also the top of a menu
// (the top item's label is the menu's title). Menus are built from an
// "AccessMenuItem" element of a lab's description, from a definition text
// ("title##label::action##label##action=..." with "++" standing for "*"), or
// for a folder of the file system (choosing files and folders).
// An item owns its entries, and keeps its actions with the origin of whoever
// gave the menu (a lab's description, the program, a page): they are
// performed with it whenever the entry is chosen. Main thread only.

#include "jovTools/events/KeptAction.h"
#include "jovTools/text/jovString.h"

#include <memory>
#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class AccessMenuItem
{
public:
    explicit AccessMenuItem(AccessMenuItem *parent = nullptr);
    // From the element: the first "Text" is the label; every "Action" and
    // "CloseAction" in order; every "AccessMenuItem" child becomes an entry.
    // The actions are the giver's.
    AccessMenuItem(const jovTools::jovXMLElement *element, AccessMenuItem *parent, ActionOrigin giver);
    // From a definition text: words separated by "##"; the first is the
    // title; a word with "::" is an entry (its label, then its actions); a
    // word with "action=" is a close action; any other word an entry
    // without actions. "++" in actions stands for "*". The actions are the
    // giver's.
    AccessMenuItem(const jovTools::jovString &definition, AccessMenuItem *parent, ActionOrigin giver);
    virtual ~AccessMenuItem();

    AccessMenuItem(const AccessMenuItem &) = delete;
    AccessMenuItem &operator=(const AccessMenuItem &) = delete;

    // A menu for the folder: its sub-folders (and files unless foldersOnly),
    // by name ignoring case; each entry holds its full path as its value.
    // Null when the path is no folder. Owned by the caller. Its actions, and
    // those of the folder menus it opens, are the giver's (who asked for it).
    static std::unique_ptr<AccessMenuItem> createForDirectory(const jovTools::jovString &path, bool foldersOnly,
                                                              ActionOrigin giver);
    // The same for a page's folder menu: the folder is listed only where
    // pages read (`readFolders`), from the folder that was opened and judged
    // (jovTools::pagefiles::listFolder). Null when the path is no folder or
    // lies elsewhere. The actions are the page's.
    static std::unique_ptr<AccessMenuItem> createForPageDirectory(const jovTools::jovString &path, bool foldersOnly,
                                                                  const std::vector<jovTools::jovString> &readFolders);

    // The label starts with "(" and ends with ")": the entry takes typed text.
    bool isEditable() const;
    bool hasEntries() const { return !entries.empty(); }
    AccessMenuItem *entry(int index) const
    {
        return index >= 0 && index < int(entries.size()) ? entries[size_t(index)].get() : nullptr;
    }
    int entryCount() const { return int(entries.size()); }
    // Adds an entry (taking it) and makes this item its parent.
    AccessMenuItem *addEntry(std::unique_ptr<AccessMenuItem> item);
    // The top of the tree this item belongs to.
    const AccessMenuItem *top() const;

    jovTools::jovString label;
    jovTools::jovString value;
    bool folderMenu = false;
    bool foldersOnly = false;
    bool folder = false;
    // Who gave the menu: a folder menu opens the folder menus beside it as theirs.
    ActionOrigin giver = ActionOrigin::View;
    std::vector<KeptAction> actions;
    std::vector<KeptAction> closeActions;
    std::vector<std::unique_ptr<AccessMenuItem>> entries;
    AccessMenuItem *parent = nullptr;
};

} // namespace vornik
