#pragma once
// Process-wide flags of the toolkit.

namespace jovGlobals {

// True only in the window program; the launcher sets it before the
// application object is built. The command-line tools run with it false.
extern bool gHasGui;

} // namespace jovGlobals
