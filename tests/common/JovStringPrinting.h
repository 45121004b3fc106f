#pragma once
// How test failures print the utility library's strings: quoted, bytes as
// they are. One definition for every test program, so that tests can be
// compiled in unity batches.

#include "jovTools/text/jovString.h"

#include <ostream>
#include <string>

namespace jovTools {

inline void PrintTo(const jovString &text, std::ostream *os)
{
    *os << '"' << std::string(text.toCString(), static_cast<size_t>(text.Length())) << '"';
}

} // namespace jovTools
