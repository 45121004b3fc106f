#include "jovTools/ui/jovClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace jovTools {

namespace {

enum class ClipboardCommand { Copy, Cut, Paste };

bool runInFocusWidget(ClipboardCommand command)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        command == ClipboardCommand::Copy ? line->copy() : command == ClipboardCommand::Cut ? line->cut() : line->paste();
        return true;
    }
    if (auto *text = qobject_cast<QTextEdit *>(focus)) {
        command == ClipboardCommand::Copy ? text->copy() : command == ClipboardCommand::Cut ? text->cut() : text->paste();
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        command == ClipboardCommand::Copy ? plain->copy() : command == ClipboardCommand::Cut ? plain->cut() : plain->paste();
        return true;
    }
    return false;
}

} // namespace

bool jovClipboard::copy()
{
    return runInFocusWidget(ClipboardCommand::Copy);
}

bool jovClipboard::cut()
{
    return runInFocusWidget(ClipboardCommand::Cut);
}

bool jovClipboard::paste()
{
    return runInFocusWidget(ClipboardCommand::Paste);
}

bool jovClipboard::copyText(const jovString &text)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    QGuiApplication::clipboard()->setText(text.toQString());
    return true;
}

} // namespace jovTools
