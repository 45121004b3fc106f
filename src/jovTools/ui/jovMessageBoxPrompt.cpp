/*
 * Answers the prompt service with modal Qt dialogs. The asking methods return false when no box
 * can be shown, so true says that the question was put, not that it was accepted; the answer
 * travels through the output pointer. Each dialog is run by runDialog or runFileDialog, which set
 * the page scope for the nested event loop and hand over to a replacement runner when one is set.
 * The two runners and the alert parent are process-wide state, held in function statics.
 */
#include "jovTools/ui/jovMessageBoxPrompt.h"

#include "jovTools/base/jovGlobals.h"
#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace jovTools {

namespace {

// Widgets need a QApplication. The cast gives null for a plain QCoreApplication and when no
// application object exists, so both count as unable to show boxes.
bool canShowBoxes()
{
    return jovGlobals::gHasGui && qobject_cast<QApplication *>(QCoreApplication::instance());
}

// The runner is built on first use and starts empty, which runDialog takes to mean a plain exec.
jovMessageBoxPrompt::DialogRunner &dialogRunner()
{
    static jovMessageBoxPrompt::DialogRunner runner;
    return runner;
}

jovMessageBoxPrompt::FileDialogRunner &fileDialogRunner()
{
    static jovMessageBoxPrompt::FileDialogRunner runner;
    return runner;
}

// A dialog's event loop runs the program's own work (its clock, its replies)
// while a page's action may wait on the answer: what runs there is judged by
// its own origin, as it would be outside the dialog, never as the page's.
void runDialog(QDialog &dialog)
{
    // The scope is a local, so it covers a replacement runner as well as exec and ends when this
    // function returns.
    const pageaccess::PageScope programScope(false);
    if (dialogRunner())
        dialogRunner()(dialog);
    else
        dialog.exec();
}

QStringList runFileDialog(jovMessageBoxPrompt::FileDialog kind, const QString &caption, const QString &folder,
                          const QString &filter, QFileDialog::Options options)
{
    const pageaccess::PageScope programScope(false); // as for runDialog
    if (fileDialogRunner())
        return fileDialogRunner()(kind, caption, folder, filter, options);
    // Each case turns Qt's result into a list of paths. Qt reports a cancelled single-path dialog
    // as an empty string, which becomes an empty list here rather than a list holding one empty
    // path.
    switch (kind) {
    case jovMessageBoxPrompt::FileDialog::SaveFile: {
        const QString path = QFileDialog::getSaveFileName(nullptr, caption, folder, filter, nullptr, options);
        return path.isEmpty() ? QStringList() : QStringList(path);
    }
    case jovMessageBoxPrompt::FileDialog::OpenFiles:
        return QFileDialog::getOpenFileNames(nullptr, caption, folder, filter, nullptr, options);
    case jovMessageBoxPrompt::FileDialog::ExistingFolder: {
        const QString path = QFileDialog::getExistingDirectory(nullptr, caption, folder, options);
        return path.isEmpty() ? QStringList() : QStringList(path);
    }
    case jovMessageBoxPrompt::FileDialog::OpenFile: {
        const QString path = QFileDialog::getOpenFileName(nullptr, caption, folder, filter, nullptr, options);
        return path.isEmpty() ? QStringList() : QStringList(path);
    }
    }
    // Reached only by a kind that matches none of the cases above.
    return QStringList();
}

// A text-input dialog; the typed text when accepted, else empty.
// `pageText`: the text the line starts from is a page's.
jovString askText(QWidget *parent, const jovString &title, const jovString &label, const jovString &start,
                  bool pageText)
{
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title.toQString());
    dialog.setLabelText(label.toQString());
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(start.toQString());
    dialog.setFocus(Qt::OtherFocusReason);
    // A page's text pasted or dropped into the line makes the answer the
    // page's: reported as a read of a page's text.
    QLineEdit *line = dialog.findChild<QLineEdit *>();
    // Both clipboard hooks must be in place before the dialog runs, because pasting and copying
    // happen while it is open.
    jovClipboard::watchPastes(line);
    // What the student copies or cuts of the line keeps the mark of its text.
    jovClipboard::routeCopies(line, pageText);
    runDialog(dialog);
    // A cancelled line gives its text to nobody, so no page read is noted for it. To the caller, a
    // cancel looks the same as an accepted empty line.
    if (dialog.result() != QDialog::Accepted)
        return jovString();
    // Asked only once the dialog has closed, when whatever was pasted or dropped into the line is
    // known.
    if (jovClipboard::tookInPageText(line))
        jovDataHolder::notePageTextRead();
    return jovString(dialog.textValue());
}

// A QPointer turns null when its widget is deleted, so a window that has gone leaves alerts
// without a parent instead of with a dangling pointer.
QPointer<QWidget> &alertParent()
{
    static QPointer<QWidget> parent;
    return parent;
}

} // namespace

void jovMessageBoxPrompt::setDefaultParent(QWidget *parent)
{
    alertParent() = parent;
}

QWidget *jovMessageBoxPrompt::defaultParent()
{
    return alertParent();
}

void jovMessageBoxPrompt::setDialogRunner(DialogRunner runner)
{
    // Passing an empty runner brings back the normal exec.
    dialogRunner() = std::move(runner);
}

void jovMessageBoxPrompt::setFileDialogRunner(FileDialogRunner runner)
{
    fileDialogRunner() = std::move(runner);
}

bool jovMessageBoxPrompt::showAlert(const jovString &titleIn, const jovString &messageIn)
{
    // Returns before any data tag is replaced, so an alert that cannot be shown reads no data.
    if (!canShowBoxes())
        return false;
    const jovString title = jovDataHolder::replaceDataTagsWithData(titleIn);
    const jovString message = jovDataHolder::replaceDataTagsWithData(messageIn);
    QWidget *parent = defaultParent();
    // A hidden or minimised window cannot serve as the place to open over, so the box then gets no
    // parent at all.
    if (parent && (!parent->isVisible() || parent->isMinimized()))
        parent = nullptr;
    // Not moved here: the box is placed when it shows, after its text has
    // wrapped, centred over its parent (or the screen) and kept on the screen.
    // On the heap: the window may go, and the box with it, while it is open.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, title.toQString(), message.toQString(),
                                                QMessageBox::Ok, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    runDialog(*box);
    // If the parent was deleted while the box was open, it took the box along and the pointer is
    // null by now; deleting null does nothing.
    delete box.data();
    return true;
}

bool jovMessageBoxPrompt::askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes)
{
    return askYesNoFor(title, text, noIsDefault, nullptr, yes);
}

// When false is returned, yes is left as it was, so the caller must not read it then.
bool jovMessageBoxPrompt::askYesNoFor(const jovString &title, const jovString &text, bool noIsDefault,
                                      jovViewable *parent, bool *yes)
{
    if (!canShowBoxes())
        return false;
    QMessageBox box(QMessageBox::Question, title.toQString(), text.toQString(), QMessageBox::Yes | QMessageBox::No,
                    parent ? parent->getWidget() : nullptr);
    box.setDefaultButton(noIsDefault ? QMessageBox::No : QMessageBox::Yes);
    runDialog(box);
    // Closing the box any other way counts as no.
    *yes = box.clickedButton() && box.standardButton(box.clickedButton()) == QMessageBox::Yes;
    return true;
}

// The choices Yes, No, Cancel with the default Yes give the buttons Cancel, No, Yes: Cancel
// rejects and is the escape button, Yes accepts and is the default. With an empty default, Cancel
// stays at index 0, so it is both the default and the escape button, and no button has the accept
// role.
std::vector<jovMessageBoxPrompt::ChoiceButton> jovMessageBoxPrompt::choiceButtons(const std::vector<jovString> &choices,
                                                                                 const jovString &defaultChoice)
{
    std::vector<ChoiceButton> buttons;
    for (auto it = choices.rbegin(); it != choices.rend(); ++it)
        buttons.push_back(ChoiceButton{*it});
    if (buttons.empty())
        return buttons;
    // The first button made (the last choice) is the default at once.
    size_t defaultIndex = 0;
    // An index equal to the size means that no escape button has been found.
    size_t escapeIndex = buttons.size();
    for (size_t i = 0; i < buttons.size(); ++i) {
        ChoiceButton &button = buttons[i];
        // This test comes before the comparison with the default, so a default choice that
        // contains "cancel" still rejects and does not move the default index. If several choices
        // match, the last one met here, which is the earliest in the choices, becomes the escape
        // button.
        if (button.text.Contains("cancel", false)) {
            button.role = QMessageBox::RejectRole;
            escapeIndex = i;
        } else if (button.text == defaultChoice) {
            button.role = QMessageBox::AcceptRole;
            // When equal choices match the default, each one accepts, but the last one met keeps
            // the default mark.
            defaultIndex = i;
        } else if (i == 0 && defaultChoice.IsEmpty()) {
            button.role = QMessageBox::AcceptRole;
        }
    }
    // Marked after the loop so that exactly one button is the default. The index is valid because
    // an empty list has already returned.
    buttons[defaultIndex].isDefault = true;
    if (escapeIndex < buttons.size())
        buttons[escapeIndex].isEscape = true;
    return buttons;
}

QStringList jovMessageBoxPrompt::choiceListItems(const std::vector<jovString> &choices, bool sorted)
{
    QStringList items;
    for (auto it = choices.rbegin(); it != choices.rend(); ++it)
        items.append(it->toQString());
    // Sorting replaces the reversed order altogether. QString compares by character code, so "Zoo"
    // comes before "apple".
    if (sorted)
        std::sort(items.begin(), items.end());
    return items;
}

int jovMessageBoxPrompt::choiceListCurrent(const QStringList &items, const jovString &defaultChoice)
{
    // indexOf gives -1 for a missing default, which max raises to 0, the first item.
    return std::max(0, items.indexOf(defaultChoice.toQString()));
}

bool jovMessageBoxPrompt::askDiscrete(const jovString &question, const std::vector<jovString> &choices,
                                      const jovString &defaultChoice, bool asList, bool sorted, jovString *answer)
{
    return askDiscreteGiven(question, choices, defaultChoice, asList, sorted, false, answer);
}

bool jovMessageBoxPrompt::askDiscreteGiven(const jovString &question, const std::vector<jovString> &choices,
                                           const jovString &defaultChoice, bool asList, bool sorted,
                                           bool givenByPage, jovString *answer)
{
    if (!canShowBoxes())
        return false;
    // With no choices the question becomes a free-text line, and asList and sorted play no part.
    // This is the one form that uses givenByPage, since the other two offer fixed choices with no
    // line to edit.
    if (choices.empty()) {
        *answer = askText(nullptr, jovString(), question, defaultChoice, givenByPage);
        return true;
    }
    if (asList) {
        const QStringList items = choiceListItems(choices, sorted);
        QInputDialog dialog;
        dialog.setWindowTitle(QString());
        dialog.setLabelText(question.toQString());
        dialog.setComboBoxItems(items);
        // Without editing, the answer can only be one of the items.
        dialog.setComboBoxEditable(false);
        dialog.setTextValue(items.value(choiceListCurrent(items, defaultChoice)));
        // A cancelled list gives an empty answer, yet the method still returns true because the
        // question was shown.
        runDialog(dialog);
        *answer = dialog.result() == QDialog::Accepted ? jovString(dialog.textValue()) : jovString();
        return true;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), question.toQString(), QMessageBox::NoButton);
    for (const ChoiceButton &plan : choiceButtons(choices, defaultChoice)) {
        auto *button = new QPushButton(plan.text.toQString());
        // The box takes ownership of the button, so nothing here deletes it.
        box.addButton(button, plan.role);
        if (plan.isDefault)
            box.setDefaultButton(button);
        // Qt treats the Escape key or closing the box as a click on this button, so the answer is
        // then the text of the cancel choice.
        if (plan.isEscape)
            box.setEscapeButton(button);
    }
    runDialog(box);
    // The answer is read back from the clicked button's text, and is empty when no button was
    // clicked.
    QAbstractButton *clicked = box.clickedButton();
    *answer = clicked ? jovString(clicked->text()) : jovString();
    return true;
}

bool jovMessageBoxPrompt::askForString(const jovString &title, const jovString &label, const jovString &defaultText,
                                       QWidget *parent, jovString *answer)
{
    return askForStringGiven(title, label, defaultText, parent, false, answer);
}

bool jovMessageBoxPrompt::askForStringGiven(const jovString &title, const jovString &label,
                                            const jovString &defaultText, QWidget *parent, bool givenByPage,
                                            jovString *answer)
{
    if (!canShowBoxes())
        return false;
    *answer = askText(parent, title, label, defaultText, givenByPage);
    return true;
}

bool jovMessageBoxPrompt::askForFile(bool save, const jovString &title, const jovString &startFolder,
                                     const jovString &filter, bool foldersOnly, bool several, jovString *path)
{
    if (!canShowBoxes())
        return false;
    const QFileDialog::Options options = foldersOnly ? QFileDialog::ShowDirsOnly : QFileDialog::Options();
    // The order of the tests settles mixed requests: save wins over several, and several over
    // foldersOnly. Saving with foldersOnly therefore still opens a save dialog, with the
    // ShowDirsOnly option set.
    FileDialog kind = FileDialog::OpenFile;
    if (save)
        kind = FileDialog::SaveFile;
    else if (several)
        kind = FileDialog::OpenFiles;
    else if (foldersOnly)
        kind = FileDialog::ExistingFolder;
    // The folder dialog takes no name filter, so a replacement runner is given an empty one too.
    const QString filters = kind == FileDialog::ExistingFolder ? QString() : filter.toQString();
    *path = jovString(runFileDialog(kind, title.toQString(), startFolder.toQString(), filters, options));
    return true;
}

void jovMessageBoxPrompt::install()
{
    // The static presenter lives until the program ends, so the sink pointer stays valid; calling
    // this again installs the same object.
    static jovMessageBoxPrompt presenter;
    jovPrompt::setSink(&presenter);
}

} // namespace jovTools
