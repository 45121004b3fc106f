/*
 * Sets the runtime's cloud wait hook, which passes its limit in seconds to RackspaceWorker.
 */
#include "online/cloud/CloudServices.h"

#include "online/cloud/RackspaceWorker.h"
#include "app/runtime/AppServices.h"

namespace vornik {

void installCloudStore()
{
    appServices().waitForCloudThreads = [](int seconds) { RackspaceWorker::waitForThreadsToFinish(seconds); };
}

} // namespace vornik
