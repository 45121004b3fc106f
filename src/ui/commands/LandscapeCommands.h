#pragma once
// The lab window's commands for landscapes: spawning into a rectangle,
// deleting, moving and transplanting the selected individuals, the custom
// model events, the spawn species, area and edge measurements, zooming to a
// draw scale, pictures and labels on a site, and a site's trait values.
// Registered once from installLabControls.

namespace vornik {

void registerLandscapeCommands();

} // namespace vornik
