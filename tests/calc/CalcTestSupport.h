#pragma once
// Helpers shared by the calc tests.

#include "jovTools/text/jovString.h"

#include <ostream>

namespace jovTools {
// Lets failing expectations show the text of a jovString.
inline void PrintTo(const jovString &text, std::ostream *out)
{
    *out << '"' << text.toCString() << '"';
}
} // namespace jovTools
