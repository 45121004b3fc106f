#include "online/cloud/CloudServices.h"

#include "online/cloud/RackspaceWorker.h"
#include "app/runtime/AppServices.h"
#include "jovTools/values/jovPageAccess.h"

namespace vornik {

void installCloudStore()
{
    // Where and as whom the store is signed in to: pages may read the
    // identity host and user, never the key, and set none of them.
    jovTools::pageaccess::addPageKeys(jovTools::pageaccess::PageKey::ReadOnly,
                                      {"cloud.identity.host", "cloud.identity.user"});
    jovTools::pageaccess::addPageKeys(jovTools::pageaccess::PageKey::Secret, {"cloud.identity.key"});
    appServices().waitForCloudThreads = [](int seconds) { RackspaceWorker::waitForThreadsToFinish(seconds); };
}

} // namespace vornik
