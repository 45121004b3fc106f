#pragma once
// Reading and writing the data holders of the calculators. Every calculator
// works in the empty group; numbers are written with significant figures.

#include "jovTools/text/jovString.h"

namespace jovTools {
namespace calcsupport {

// The text of the holder with that id in the empty group ("" when none).
jovString holderText(const char *id);
// The holder's text read as a double; 0 when it is not a number.
double holderDouble(const char *id);
// The holder's text read as a double and truncated; 0 when it is not a number.
long holderLong(const char *id);
// A significant-figures input: 3 when empty, else read as a whole number.
int holderSigFigs(const char *id);
// Writes the value, narrowed to float, with the given significant figures.
void writeNumber(const char *id, double value, int sigFigs);
// Writes a text.
void writeText(const char *id, const jovString &text);

} // namespace calcsupport
} // namespace jovTools
