#pragma once
// The message boxes, input dialogs, file dialog and modal forms of the
// question editor go through this object. The default shows them with Qt's
// standard dialogs; a test installs its own (QuestionEditor::setPrompts) to
// answer them without a person.

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace vornik {

class QuestionEditorPrompts
{
public:
    virtual ~QuestionEditorPrompts() = default;

    // A message box with these buttons; the button chosen (NoButton or the
    // escape button when it was closed otherwise).
    virtual QMessageBox::StandardButton showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                                    const QString &text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton);
    // QInputDialog's item chooser; ok is false when cancelled.
    virtual QString chooseItem(QWidget *parent, const QString &title, const QString &label,
                               const QStringList &items, int current, bool editable, bool *ok);
    // QInputDialog's text entry; ok is false when cancelled.
    virtual QString askText(QWidget *parent, const QString &title, const QString &label, const QString &text,
                            bool *ok);
    // QFileDialog's open-file chooser; empty when cancelled.
    virtual QString chooseOpenFile(QWidget *parent, const QString &caption, const QString &folder,
                                   const QString &filter);
    // Runs a modal dialog that the editor has set up; its result code.
    virtual int runDialog(QDialog &dialog);
};

} // namespace vornik
