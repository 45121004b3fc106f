#pragma once
// Installs what the headless utility library asks of the window system: the
// pointer's position for the mouse mode. Called once at start-up.

namespace jovTools {

class jovWidgetToolkit
{
public:
    jovWidgetToolkit() = delete;

    static void install();
};

} // namespace jovTools
