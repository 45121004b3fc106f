#pragma once
// The global mouse mode: the name of the current tool ("select", "pencil",
// "tree", ...), lower case, without its arguments.

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovMouse
{
public:
    static jovString getMode();
    static void setMode(const jovString &mode);

private:
    static jovString sMode;
};

} // namespace jovTools
