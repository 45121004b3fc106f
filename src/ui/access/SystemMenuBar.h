#pragma once
// The height of the system menu bar at the top of the screen, which the
// magnifier keeps clear of. This platform has none: the answer is 0 unless
// something (a test) sets another height. Main thread only.

namespace vornik {

int systemMenuBarHeight();
// Sets the height answered from now on (0 again restores the platform's).
void setSystemMenuBarHeight(int height);

} // namespace vornik
