#pragma once
// Plugs the network client into the runtime: the proxy refresh of the
// application object, the development-mode probe of the launcher, the
// computed data holder "NetworkIsAvailable" and the release of the client
// when the program quits.

namespace vornik {

void installNetworkServices();

} // namespace vornik
