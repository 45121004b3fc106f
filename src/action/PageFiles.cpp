/*
 * Opens a read or write scope around file work done for a page and reports what that scope
 * refused. PageReads and PageWrites open one only for an action of page origin; the caller works
 * while the object lives and then asks passed(), which is true when there is no scope.
 * PageFileReads goes by a flag instead of an action and reports only as it ends.
 */
#include "action/PageFiles.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ApplicationActions.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/values/jovPageAccess.h"

namespace vornik {
namespace appactions {

using jovTools::jovString;

std::vector<jovString> pageReadFolders()
{
    std::vector<jovString> folders;
    ActionHost *host = ActionManager::host();
    if (!host)
        return folders;
    for (const jovString &folder : host->getRunningModuleFolders()) {
        if (!folder.IsEmpty())
            folders.push_back(folder);
    }
    // Without this test an empty base folder would grant "/labs/common" at the root of the file
    // system.
    if (!host->getBaseDir().IsEmpty())
        folders.push_back(host->getBaseDir() + "/labs/common");
    if (!host->getSaveDir().IsEmpty())
        folders.push_back(host->getSaveDir());
    return folders;
}

namespace {

// Logs the refusals a scope added since the last call; true when it has none.
bool logNewRefusals(Action *action, const std::vector<std::pair<jovString, jovString>> &refusals, size_t &logged)
{
    // With three refusals and logged at 1, entries 1 and 2 are logged and logged becomes 3. The
    // result looks at the whole list, so one refusal keeps it false on later calls too.
    for (; logged < refusals.size(); ++logged)
        logRefusal(action, refusals[logged].second + ": " + refusals[logged].first);
    return refusals.empty();
}

} // namespace

PageReads::PageReads(Action *action) : mAction(action)
{
    if (action && action->getOrigin() == ActionOrigin::Page)
        mScope = std::make_unique<jovTools::pagefiles::ReadScope>(pageReadFolders());
}

PageReads::~PageReads() = default;

bool PageReads::passed()
{
    if (!mScope)
        return true;
    return logNewRefusals(mAction, mScope->refusals(), mLogged);
}

PageWrites::PageWrites(Action *action) : mAction(action)
{
    if (action && action->getOrigin() == ActionOrigin::Page)
        mScope = std::make_unique<jovTools::pagefiles::WriteScope>(pageWriteRoom());
}

PageWrites::~PageWrites()
{
    // Logs refusals that came after the last call of passed(), or all of them if it was never
    // called.
    passed();
}

bool PageWrites::passed()
{
    if (!mScope)
        return true;
    return logNewRefusals(mAction, mScope->refusals(), mLogged);
}

PageFileReads::PageFileReads(bool page)
{
    // When a scope is already in force none is added, and the destructor then has nothing to
    // report.
    if (page && !jovTools::pagefiles::readScope())
        mScope = std::make_unique<jovTools::pagefiles::ReadScope>(pageReadFolders());
}

PageFileReads::~PageFileReads()
{
    if (!mScope)
        return;
    for (const auto &refusal : mScope->refusals())
        jovTools::pageaccess::reportRefusal(jovString("Read refused (page): ") + refusal.second + ": "
                                            + refusal.first);
}

} // namespace appactions
} // namespace vornik
