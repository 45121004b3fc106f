#include "jovGlobals.h"

namespace jovGlobals {

bool gHasGui = false;

} // namespace jovGlobals
