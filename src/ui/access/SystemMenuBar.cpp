/*
 * Keeps one process-wide height, which the setter replaces and the getter returns.
 */
#include "ui/access/SystemMenuBar.h"

namespace vornik {

namespace {
int gHeight = 0;
}

int systemMenuBarHeight()
{
    return gHeight;
}

void setSystemMenuBarHeight(int height)
{
    gHeight = height;
}

} // namespace vornik
