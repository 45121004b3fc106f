#pragma once
// Plugs the cloud store workers into the runtime: the application waits for
// running workers when it quits.

namespace vornik {

void installCloudStore();

} // namespace vornik
