/*
 * Shows each prompt of the editor with a modal Qt dialog and hands the answer straight back. The
 * calls block until the user has answered and keep no state between them, so a subclass can
 * override one of them and leave the others as they are.
 */
#include "author/questions/QuestionEditorPrompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace vornik {

QMessageBox::StandardButton QuestionEditorPrompts::showMessage(QWidget *parent, QMessageBox::Icon icon,
                                                               const QString &title, const QString &text,
                                                               QMessageBox::StandardButtons buttons,
                                                               QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // Without a named default the call is skipped, and Qt picks the default button itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // With standard buttons exec() returns the value of the button pressed as an int, so the cast
    // gives back the same enumerator.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString QuestionEditorPrompts::chooseItem(QWidget *parent, const QString &title, const QString &label,
                                          const QStringList &items, int current, bool editable, bool *ok)
{
    return QInputDialog::getItem(parent, title, label, items, current, editable, ok);
}

QString QuestionEditorPrompts::askText(QWidget *parent, const QString &title, const QString &label,
                                       const QString &text, bool *ok)
{
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

QString QuestionEditorPrompts::chooseOpenFile(QWidget *parent, const QString &caption, const QString &folder,
                                              const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

int QuestionEditorPrompts::runDialog(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace vornik
