#include "jovTools/ui/jovClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace jovTools {

namespace {

jovClipboard::WebViewCommand &webViewCommand()
{
    static jovClipboard::WebViewCommand handler;
    return handler;
}

bool inWebView(QWidget *widget, jovClipboard::Command command)
{
    return widget && webViewCommand() && webViewCommand()(widget, command);
}

template <class Edit>
void runIn(Edit *edit, jovClipboard::Command command)
{
    switch (command) {
    case jovClipboard::Command::Copy:
        edit->copy();
        break;
    case jovClipboard::Command::Cut:
        edit->cut();
        break;
    case jovClipboard::Command::Paste:
        edit->paste();
        break;
    }
}

bool runInFocusWidget(jovClipboard::Command command)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (inWebView(focus, command))
        return true;
    // The focus may sit in a page view's inner widget.
    if (command == jovClipboard::Command::Paste && inWebView(focus->parentWidget(), command))
        return true;
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        runIn(line, command);
    else if (auto *text = qobject_cast<QTextEdit *>(focus))
        runIn(text, command);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        runIn(plain, command);
    return true;
}

} // namespace

void jovClipboard::setWebViewCommand(WebViewCommand handler)
{
    webViewCommand() = std::move(handler);
}

bool jovClipboard::copy()
{
    return runInFocusWidget(Command::Copy);
}

bool jovClipboard::cut()
{
    return runInFocusWidget(Command::Cut);
}

bool jovClipboard::paste()
{
    return runInFocusWidget(Command::Paste);
}

bool jovClipboard::copyText(const jovString &text)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    QGuiApplication::clipboard()->setText(text.toQString(), QClipboard::Clipboard);
    return true;
}

} // namespace jovTools
