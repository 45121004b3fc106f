/*
 * Opens access menus on request and ties them into lab loading, quitting, the main window and the
 * prompt system. installAccessMenus runs first: it hands AccessMenuController a function that
 * makes its panel, and registers the action, the lab parts and the quit step. After that, control
 * arrives through those hooks. They share the state behind AccessMenuController's static
 * functions: the named menus, the active menu and the controller, which can be null in a run
 * without a GUI.
 */
#include "ui/access/AccessMenus.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "action/PageFiles.h"
#include "action/Commands.h"
#include "app/lab/LabParts.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/access/AccessMenuController.h"
#include "ui/access/AccessMenuHtmlPanel.h"
#include "ui/access/AccessMenuItem.h"
#include "ui/shell/MainFrame.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

using jovTools::jovString;

namespace vornik {

namespace {

// The sources are tried in a fixed order: an existing folder, then a definition, then a registered
// name. A "dirpath" that does not exist, or that a page may not read, does not end the search; the
// action goes on to "menudef" and then to "menu". The result is 0 even when nothing opens, so a
// caller cannot tell from it whether a menu appeared.
int accessMenu(Action *action)
{
    AccessMenuController *controller = AccessMenuController::GetAccessMenuController();
    const jovString menuName = action->getArgumentValue("menu", true);
    const jovString selected = action->getArgumentValue("selecteditem", true);
    const jovString definition = action->getArgumentValue("menudef", false);
    const jovString folder = action->getArgumentValue("dirpath", true);
    const bool foldersOnly = action->getArgumentValue("dirsonly", true).ToBool(nullptr);

    // A page lists only a folder pages read, judged on what its name opens;
    // any other is as if absent to it.
    const bool page = action->getOrigin() == ActionOrigin::Page;
    const bool listed = !folder.IsEmpty() && QFileInfo::exists(folder.toQString())
                        && (!page || jovTools::pagefiles::existsForPage(folder, appactions::pageReadFolders()));
    AccessMenuItem *menu = nullptr;
    // Menus made here are not registered under a name, so keepUnregistered takes them over and
    // gives back the plain pointer used below.
    if (listed)
        menu = AccessMenuController::keepUnregistered(
            page ? AccessMenuItem::createForPageDirectory(folder, foldersOnly, appactions::pageReadFolders())
                 : AccessMenuItem::createForDirectory(folder, foldersOnly, action->getOrigin()));
    else if (!definition.IsEmpty())
        menu = AccessMenuController::keepUnregistered(
            std::make_unique<AccessMenuItem>(definition, nullptr, action->getOrigin()));
    else
        menu = AccessMenuController::GetAccessMenu(menuName);

    if (menu) {
        AccessMenuController::SetActiveMenu(menu, selected);
    } else if (!controller || !controller->activeMenu()) {
        // Nothing opened and nothing is open: nothing may hold the queues.
        ActionManager::UnpauseAllQueues();
    }
    return 0;
}

// Widgets need a QApplication, so a run without a GUI, or with only a QCoreApplication, gets null
// here; accessibleAlert prints its message when there is no controller.
AccessMenuController *makePanel()
{
    if (!jovGlobals::gHasGui || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return new AccessMenuHtmlPanel(MainFrame::getMainFrame());
}

} // namespace

void registerAccessMenuCommands()
{
    Commands::add({{"accessmenu", accessMenu}});
}

void accessibleAlert(const jovString &message)
{
    AccessMenuController *controller = AccessMenuController::GetAccessMenuController();
    if (!controller) {
        std::printf("%s\n", message.toCString());
        std::fflush(stdout);
        return;
    }
    controller->closeMenu();
    AccessMenuController::PromptWithMessage(message);
}

void installAccessMenus()
{
    AccessMenuController::setControllerMaker(&makePanel);
    registerAccessMenuCommands();

    LabParts::add({laborder::AccessMenus, "access menus", true,
                   [](LabContext &) { AccessMenuController::ClearAccessMenus(); },
                   [](LabContext &lab) {
                       for (const auto &entry : labcontent::accessMenuItems(lab))
                           AccessMenuController::AddAccessMenu(
                               entry.first, new AccessMenuItem(entry.second, nullptr, ActionOrigin::View));
                   }});
    LabParts::add({laborder::AccessMenuController, "access menu controller", false, {},
                   [](LabContext &) { AccessMenuController::GetAccessMenuController(); }});
    QuitReleases::add(quitorder::AccessMenus, "access menus", [] { AccessMenuController::ClearAccessMenus(); });

    // A null mirror leaves an earlier "Main Menu" as it is. The mirror element is destroyed when
    // this function returns, so the new item has to take what it needs from it during
    // construction.
    MainFrame::extensions().setMainAccessMenu = [](std::unique_ptr<jovTools::jovXMLElement> mirror) {
        if (mirror)
            AccessMenuController::AddAccessMenu("Main Menu",
                                                new AccessMenuItem(mirror.get(), nullptr, ActionOrigin::View));
    };
    jovTools::jovPrompt::setAccessiblePrompt(&accessibleAlert);
}

} // namespace vornik
