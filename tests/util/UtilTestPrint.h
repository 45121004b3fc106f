#pragma once
// Readable test failure messages for the string type.
#include "JovStringPrinting.h"
#include "jovTools/text/jovString.h"

#include <ostream>
