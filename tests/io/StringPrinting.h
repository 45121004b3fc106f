#pragma once
// Lets test failures show jovString values as text.
#include "jovTools/text/jovString.h"

#include <ostream>

namespace jovTools {
inline void PrintTo(const jovString &text, std::ostream *os)
{
    *os << '"' << text.toCString() << '"';
}
} // namespace jovTools
