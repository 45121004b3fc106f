/*
 * Keeps one process-wide pointer to the installed host and answers with a built-in default while
 * that pointer is null.
 */
#include "app/lab/LabHost.h"

#include "jovTools/base/jovGlobals.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"

namespace vornik {

namespace {

LabHost *gInstalled = nullptr;

} // namespace

LabHost::~LabHost()
{
    // A host destroyed while installed withdraws itself, so get() falls back to the default host
    // instead of a dead object.
    if (gInstalled == this)
        gInstalled = nullptr;
}

bool LabHost::hasMainWindow() const
{
    return jovGlobals::gHasGui;
}

jovTools::jovString LabHost::getBaseDir() const
{
    return jovTools::programkeys::holder("BaseDir");
}

jovTools::jovString LabHost::getDownloadedModulePath(const jovTools::jovString &) const
{
    return jovTools::jovString();
}

LabHost *LabHost::get()
{
    static LabHost defaultHost;
    return gInstalled ? gInstalled : &defaultHost;
}

void LabHost::install(LabHost *host)
{
    gInstalled = host;
}

} // namespace vornik
