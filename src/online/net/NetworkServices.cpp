/*
 * Fills hooks of the runtime, the launcher, the data holder registry and the quit sequence with
 * lambdas that capture nothing. The two probes look the client up when they run and create it on
 * first use, so installing them creates none.
 */
#include "online/net/NetworkServices.h"

#include "online/net/jovNetworkUtils.h"
#include "app/functions/DataHolderFunction.h"
#include "app/launcher/LauncherServices.h"
#include "app/runtime/AppServices.h"
#include "app/runtime/QuitReleases.h"

namespace vornik {

namespace {

// "true" or "false": the answer of the network probe.
class NetworkProbeAnswer : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &) override
    {
        return jovTools::jovNetUtils()->isNetworkAvailable() ? "true" : "false";
    }
};

} // namespace

void installNetworkServices()
{
    // A static call: it sets the application proxy even while no client exists.
    appServices().refreshProxySettings = [] { jovTools::jovNetworkUtils::refreshProxySettings(); };
    launcherServices().isNetworkAvailable = [] { return jovTools::jovNetUtils()->isNetworkAvailable(); };
    DataHolderFunctions::add("NetworkIsAvailable", [] { return new NetworkProbeAnswer(); });
    QuitReleases::add(quitorder::NetworkUtils, "network utilities", [] { jovTools::jovNetworkUtils::release(); });
}

} // namespace vornik
