#include "online/cloud/CloudServices.h"

#include "online/cloud/CloudStoreWorker.h"
#include "app/runtime/AppServices.h"

namespace vornik {

void installCloudStore()
{
    appServices().waitForCloudThreads = [](int seconds) { CloudStoreWorker::waitForThreadsToFinish(seconds); };
}

} // namespace vornik
