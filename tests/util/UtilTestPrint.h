#pragma once
// Readable test failure messages for the string type.
#include "jovTools/text/jovString.h"

#include <ostream>

namespace jovTools {
inline void PrintTo(const jovString &s, std::ostream *os)
{
    *os << '"' << std::string(s.toCString(), static_cast<size_t>(s.Length())) << '"';
}
} // namespace jovTools
