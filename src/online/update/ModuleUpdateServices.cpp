/*
 * Fills three function slots of the application services object with calls into ModuleUpdater, so
 * that code using those slots does not depend on that class.
 */
#include "online/update/ModuleUpdateServices.h"

#include "online/update/ModuleUpdater.h"
#include "app/runtime/AppServices.h"
#include "jovTools/files/jovFileUtils.h"

namespace vornik {

void installModuleUpdater()
{
    AppServices &services = appServices();
    services.loadUpdateInfo = [] { return ModuleUpdater::LoadUpdateInfo(); };
    services.labAvailableLocally = [](const jovTools::jovString &module, bool downloaded, jovTools::jovString *path,
                                      jovTools::jovString *version) {
        return ModuleUpdater::labAvailableLocally(module, downloaded, path, version);
    };
    services.updateModule = [](const jovTools::jovString &module, bool allowBaseCopy, bool removeDownloadedCopy,
                               ModuleUpdateDone done) {
        auto *updater = new ModuleUpdater(module);
        // The constructor has already set the path. Outside default user mode, update() then finds
        // no downloaded copy and must seed one from the base copy or end with an error.
        if (removeDownloadedCopy && !updater->getDownloadedPath().IsEmpty())
            jovTools::jovFileUtils::removeDirectory(updater->getDownloadedPath());
        // Connected before update(), which may finish before it returns. The callback is captured
        // by value because a download outlives this call.
        QObject::connect(updater, &ModuleUpdater::updateFinished,
                         [done](const jovTools::jovString &path, const jovTools::jovString &error) {
                             if (done)
                                 done(path, error);
                         });
        updater->update(true, allowBaseCopy);
    };
}

} // namespace vornik
