#include "jovTools/base/jovMouse.h"

namespace jovTools {

jovString jovMouse::sMode("select");

jovString jovMouse::getMode()
{
    return sMode;
}

void jovMouse::setMode(const jovString &mode)
{
    sMode = mode;
}

} // namespace jovTools
