#pragma once
// Lets test failures show jovString values as text.
#include "JovStringPrinting.h"
#include "jovTools/text/jovString.h"

#include <ostream>
