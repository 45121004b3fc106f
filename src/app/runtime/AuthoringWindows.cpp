/*
 * Keeps the shared authoring entries, both empty until something installs them.
 */
#include "app/runtime/AuthoringWindows.h"

namespace vornik {

AuthoringWindows &authoringWindows()
{
    static AuthoringWindows windows;
    return windows;
}

} // namespace vornik
