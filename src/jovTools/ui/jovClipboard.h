#pragma once
// The application's copy, cut and paste commands, carried to the widget that
// has the keyboard focus, and texts put on the system clipboard.

#include "jovTools/text/jovString.h"

#include <functional>

class QWidget;

namespace jovTools {

class jovClipboard
{
public:
    jovClipboard() = delete;

    enum class Command { Copy, Cut, Paste };

    // False when no widget has the focus; otherwise true, whatever the focus
    // widget is: a web page view, a line edit or a text edit takes the
    // command, any other widget ignores it. Paste also reaches the web page
    // view that holds the focus widget.
    static bool copy();
    static bool cut();
    static bool paste();
    // Puts the text on the system clipboard; false without a GUI application.
    static bool copyText(const jovString &text);

    // Seam: web page views. Given a widget, the handler answers whether it is
    // a web page view and, when it is, triggers the command in its page. The
    // HTML panes install it; without it no widget counts as a web page view.
    using WebViewCommand = std::function<bool(QWidget *widget, Command command)>;
    static void setWebViewCommand(WebViewCommand handler);
};

} // namespace jovTools
