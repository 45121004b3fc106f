#pragma once
// The presenter of the prompt service for the window program: message boxes,
// input and file dialogs, shown only when the program runs with a window and
// a widget application. Each dialog runs modally, its own event loop nested
// while it is open.

#include "jovTools/base/jovPrompt.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include <functional>
#include <vector>

class QDialog;

namespace jovTools {

class jovMessageBoxPrompt : public jovPromptSink
{
public:
    bool showAlert(const jovString &title, const jovString &message) override;
    bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) override;
    bool askYesNoFor(const jovString &title, const jovString &text, bool noIsDefault, jovViewable *parent,
                     bool *yes) override;
    bool askDiscrete(const jovString &question, const std::vector<jovString> &choices,
                     const jovString &defaultChoice, bool asList, bool sorted, jovString *answer) override;
    bool askForString(const jovString &title, const jovString &label, const jovString &defaultText,
                      QWidget *parent, jovString *answer) override;
    // The line of a free-text answer started from a page's text puts what
    // the student copies or cuts of it on the clipboard as a page's text, as
    // it does once a page's text is pasted or dropped into it; otherwise as
    // the lab's.
    bool askDiscreteGiven(const jovString &question, const std::vector<jovString> &choices,
                          const jovString &defaultChoice, bool asList, bool sorted, bool givenByPage,
                          jovString *answer) override;
    bool askForStringGiven(const jovString &title, const jovString &label, const jovString &defaultText,
                           QWidget *parent, bool givenByPage, jovString *answer) override;
    bool askForFile(bool save, const jovString &title, const jovString &startFolder, const jovString &filter,
                    bool foldersOnly, bool several, jovString *path) override;

    // Installs the one presenter into the prompt service.
    static void install();

    // The window alerts belong to (the lab window): while it is shown an
    // alert opens over it; otherwise, and without one, over the middle of
    // the screen. Either way Qt places the box once it has its size (its text
    // wrapped) and keeps it on the screen. Not owned; forgotten when deleted.
    static void setDefaultParent(QWidget *parent);
    static QWidget *defaultParent();

    // One button of the button form of a discrete question, in the order the
    // buttons are made (the last choice first).
    struct ChoiceButton
    {
        jovString text;
        QMessageBox::ButtonRole role = QMessageBox::NoRole;
        bool isDefault = false;
        bool isEscape = false;
    };
    // The buttons for the choices: a choice containing "cancel" (any case)
    // rejects and is the escape button; else the choice equal to the default
    // accepts and is the default button; else, with no default, the last
    // choice accepts. The last choice is the default button unless another
    // choice took that place.
    static std::vector<ChoiceButton> choiceButtons(const std::vector<jovString> &choices,
                                                   const jovString &defaultChoice);
    // The items of the list form: the choices from the last to the first,
    // sorted (case-sensitively) when asked.
    static QStringList choiceListItems(const std::vector<jovString> &choices, bool sorted);
    // The index of the default choice among the items; 0 when absent.
    static int choiceListCurrent(const QStringList &items, const jovString &defaultChoice);

    // How a built dialog is run: modally (exec) unless replaced. Tests put in
    // a runner that answers the dialog without a nested event loop.
    using DialogRunner = std::function<void(QDialog &dialog)>;
    static void setDialogRunner(DialogRunner runner);

    // The file dialogs: a save dialog, an open dialog for several files, for
    // an existing folder, or for one file. Run through the platform's file
    // dialogs unless replaced; the chosen paths, none when cancelled.
    enum class FileDialog { SaveFile, OpenFiles, ExistingFolder, OpenFile };
    using FileDialogRunner = std::function<QStringList(FileDialog kind, const QString &caption, const QString &folder,
                                                       const QString &filter, QFileDialog::Options options)>;
    static void setFileDialogRunner(FileDialogRunner runner);
};

} // namespace jovTools
