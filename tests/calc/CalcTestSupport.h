#pragma once
// Helpers shared by the calc tests.

#include "JovStringPrinting.h"
#include "jovTools/text/jovString.h"

#include <ostream>

namespace jovTools {
// Lets failing expectations show the text of a jovString.
} // namespace jovTools
