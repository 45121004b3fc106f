#include "jovTools/base/jovGlobals.h"

namespace jovGlobals {

bool gHasGui = false;

} // namespace jovGlobals
