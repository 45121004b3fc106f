#pragma once
// Installs what the headless utility library asks of the window system: the
// pointer's position for the mouse mode; and what viewables ask of the
// drawing tool: images by name (image cursors) and the global tool's named
// fonts (configuration strings); and the view host's makers of labels and
// notes. Called once at start-up.

namespace jovTools {

class jovWidgetToolkit
{
public:
    jovWidgetToolkit() = delete;

    static void install();
};

} // namespace jovTools
