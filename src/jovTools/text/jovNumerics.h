#pragma once
// Rounding, powers and number formatting shared by the whole program.

#include "jovTools/text/jovString.h"

// Nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
long jovRound(float value);
// Smallest whole number not below the value.
long jovCeil(float value);
// base to the power; exactly 1 when the power is 0, whatever the base.
float jovPow(float base, float power);
// Fixed notation with the given count of decimals (rounding as the C library does).
jovTools::jovString jovDecPlaces(float value, int decimals);
// The value with the given count of significant figures; a count below zero
// means that many decimals, zero means the nearest whole number.
jovTools::jovString jovSigFig(float value, int figures);
// The same for a double, written as jovSigFig writes, rounded (halves away
// from zero) from the value's decimal digits, 15 of them significant: a
// whole number below 10^15 keeps every digit, and a value such as
// 0.30000000000000004 (0.1 taken three times) rounds as 0.3 does. A count
// beyond 350 figures (or decimals) counts as 350: no double holds more.
jovTools::jovString jovSigFigPrecise(double value, int figures);
// Waits the given milliseconds while the event loop keeps delivering events.
// Main thread only.
void jovSleep(int milliseconds);
// The platform word used in property keys, data-holder tags and file names.
jovTools::jovString getPlatform();
// Diagnostic hook; the messages are dropped.
void jovDebugPrint(const jovTools::jovString &message);
