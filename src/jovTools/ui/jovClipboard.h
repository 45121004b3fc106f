#pragma once
// The application's copy, cut and paste commands, carried to the widget that
// has the keyboard focus, and texts put on the system clipboard.

#include "jovTools/text/jovString.h"

namespace jovTools {

class jovClipboard
{
public:
    jovClipboard() = delete;

    // True when the focus widget (a line edit, a text edit or a plain text
    // edit) took the command.
    static bool copy();
    static bool cut();
    static bool paste();
    // Puts the text on the system clipboard; false without a GUI application.
    static bool copyText(const jovString &text);
};

} // namespace jovTools
