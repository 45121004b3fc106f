#pragma once
// The global mouse mode: the name of the current tool ("select", "pencil",
// "tree", "trash", "copyprint", ...), optionally followed by ":" and an
// argument text ("pencil:red:2"). The part before the last ":" is the mode,
// the part after it its arguments. It starts as "select" and lives for the
// whole run; loading a lab does not reset it.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"

#include <functional>

namespace jovTools {

class jovMouse
{
public:
    jovMouse() = delete;

    // The mode with its arguments, as set.
    static jovString getFullMode();
    // The text before the last ":" of the full mode; the whole text without one.
    static jovString getMode();
    // The text after the last ":" of the full mode; empty without one.
    static jovString getModeArgs();
    // Records the replaced full mode in the data holder "previous_mousemode"
    // and the new one in "MouseMode" (both of the empty group), then makes the
    // new one current. Broadcasts nothing: the command that sets the mode tells
    // the views.
    static void setMode(const jovString &fullMode);

    // The pointer's position on the screen in whole numbers; (-1, -1) while no
    // window system has installed its source.
    static jovPosition getPosition();

    // Seam: where the pointer is. The widget toolkit installs the window
    // system's cursor position at start-up.
    using PositionSource = std::function<jovPosition()>;
    static void setPositionSource(PositionSource source);

private:
    static jovString sFullMode;
};

} // namespace jovTools
