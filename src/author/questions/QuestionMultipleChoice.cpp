// The multiple-choice panel, for the single-answer kind ("MultipleChoice":
// one correct choice named by its label) and the compound kind
// ("MultipleChoiceCompound": each choice says whether it is correct, and the
// question has a match mode). One combo box lists the choices by label, then
// a separator and the commands add, rename, move up, move down and delete;
// the fields below it edit the choice shown. A choice's specific feedback is
// kept in a "SpecificAnswerFeedback" of the question whose "Answer" is the
// choice's label.
#include "author/questions/QuestionEditor.h"

#include "author/questions/QuestionFile.h"
#include "jovTools/xml/jovXMLElement.h"

#include <ui_QuestionMultipleChoiceWidget.h>

#include <QSignalBlocker>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Item data tells a choice from the separator and the commands, which share the one combo box.
// mcChoiceEntry and mcChoiceEntryChosen test it, so an entry is taken for a choice by its data and
// not by how its label reads.
const char kChoiceData[] = "choice";
// The choices stand before the separator, so findData with this value gives the number of choices,
// which is also the position where a new choice goes.
const char kChoiceSeparatorData[] = "-";
const char kChoiceSeparator[] = "-------";
const char kAddChoice[] = "Add choice";
const char kRenameChoice[] = "Rename choice";
const char kMoveChoiceUp[] = "Move choice up";
const char kMoveChoiceDown[] = "Move choice down";
const char kDeleteChoice[] = "Delete choice";
// These texts are shown untranslated because updateQuestionXmlFromUi_MC writes the entry's text
// straight into the "Mode" element.
const char *const kMatchModes[] = {"EXACT", "PARTIAL", "UNORDERED"};
// The longest label, in bytes of its UTF-8 text.
constexpr int kLabelBytes = 5;

// The label made of an entered text: its first five bytes, cut before a
// character that would not fit whole.
jovString choiceLabelOf(const QString &text)
{
    // The limit counts bytes, not characters, so a label of accented letters may hold fewer than
    // five of them.
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= kLabelBytes)
        return jovString(bytes);
    // bytes[end] is the first byte left out. If it continues a character, the cut moves back to
    // that character's start: "abcdé" has six bytes, the byte at 5 is the second of "é", so end
    // drops to 4 and the label is "abcd". "ABCDEF" is cut at 5 to "ABCDE".
    int end = kLabelBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return jovString(bytes.left(end));
}

// Reads an "IsCorrect" value by its first letter, so "true", "True" and "T" count as correct,
// while "yes" or "1" do not.
bool startsWithT(const jovString &value)
{
    return value.GetChar(0) == 'T' || value.GetChar(0) == 't';
}

// The feedback elements of the question whose "Answer" is the label.
std::vector<jovXMLElement *> feedbackFor(const jovXMLElement *question, const jovString &label)
{
    // More than one element may bear the same label. showMcChoice and updateQuestionXmlFromUi_MC
    // use the last one found, while renaming and removing a choice treat the whole list. The
    // elements still belong to the question, so one must be taken out of it before it is deleted.
    std::vector<jovXMLElement *> found;
    for (jovXMLElement *feedback : question->getChildren(jovString("SpecificAnswerFeedback"))) {
        if (QuestionFile::childText(feedback, "Answer") == label)
            found.push_back(feedback);
    }
    return found;
}

// CDATA lets the author's text hold characters such as "&" without escaping. The new element has
// no parent yet; the caller adds it to one.
jovXMLElement *cdataElement(const char *name, const jovString &value)
{
    auto *element = new jovXMLElement(jovString(name), value);
    element->setValueIsCData(true);
    return element;
}

} // namespace

// ---------------------------------------------------------------------------
// The choices and their list

jovXMLElement *QuestionEditor::mcKindElement() const
{
    // Null means that no question is open or that the question lacks the element of the current
    // kind, so callers test the result before changing anything.
    if (!currentQuestion)
        return nullptr;
    return currentQuestion->getFirstChild(compoundChoice ? "MultipleChoiceCompound" : "MultipleChoice");
}

std::vector<jovXMLElement *> QuestionEditor::mcChoices() const
{
    // Position n in this list is meant to match entry n of the choice combo, and the commands
    // index one with the other. The list is built anew on each call, so one fetched before an add,
    // a removal or a reordering no longer shows the current order.
    const jovXMLElement *kind = mcKindElement();
    return kind ? kind->getChildren(jovString("Choice")) : std::vector<jovXMLElement *>{};
}

int QuestionEditor::mcChoiceEntry(const jovString &label) const
{
    const QComboBox *combo = multipleChoiceForm->choiceCombo;
    const QString text = label.toQString();
    // The test of the item data keeps a command out of the search even if its text equals the
    // label. With repeated labels the first entry wins, and -1 means that none bears the label.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString() == QLatin1String(kChoiceData) && combo->itemText(i) == text)
            return i;
    }
    return -1;
}

void QuestionEditor::restoreMcChoiceSelection()
{
    QComboBox *combo = multipleChoiceForm->choiceCombo;
    // The blocked signal means the shown choice is not loaded again, so text typed in its fields
    // survives a cancelled or refused command.
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(choiceShown ? mcChoiceEntry(currentChoiceLabel) : -1);
}

void QuestionEditor::clearMcChoiceFields()
{
    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    // The flag is put back at the end, so emptying the widgets does not count as an edit by the
    // author.
    const bool changed = changesMade;
    currentChoiceLabel = jovString();
    // With choiceShown false, updateQuestionXmlFromUi_MC skips the choice fields, so their emptied
    // contents are not written over a choice.
    choiceShown = false;
    form.choiceTextPlainTextEdit->clear();
    form.choiceFeedbackTextEdit->clear();
    form.choiceImageLineEdit->clear();
    form.choiceImageWidthLineEdit->clear();
    form.choiceImageHeightLineEdit->clear();
    form.isCorrectCheckbox->setChecked(false);
    changesMade = changed;
}

void QuestionEditor::configureMcQuestion()
{
    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    current.pointAt(form);
    // Nothing of a question opened before stays bound to the choice fields.
    {
        // Both lists are emptied silently, because a change signal here would be handled while the
        // fields still belong to the former question.
        const QSignalBlocker choiceBlocker(form.choiceCombo);
        const QSignalBlocker correctBlocker(form.correctComboBox);
        form.choiceCombo->clear();
        form.correctComboBox->clear();
    }
    clearMcChoiceFields();
    connectComponents();

    form.isCorrectCheckbox->setVisible(compoundChoice);
    form.matchModeChoiceLabel->setText(compoundChoice ? tr("Match Mode:") : tr("Choice:"));
    // Turning the box on sorts the choices (the first multiple-choice question
    // of an editor, or after the author turned it off).
    form.alphabetizeCheckbox->setChecked(true);
    // The lists are filled only after the box is set. A sort started by the box finds them empty
    // and reorders just the XML, and the filling then reads the choices in their sorted order.
    configureMcChoiceComponents();
    form.choiceCombo->setCurrentIndex(0);

    const jovXMLElement *kind = mcKindElement();
    jovString answer;
    // The second combo box serves both kinds: it holds match modes for a compound question and
    // labels for a single-answer one. A compound question without a "Mode" element is shown as
    // "EXACT".
    if (compoundChoice) {
        const jovXMLElement *mode = kind ? kind->getFirstChild("Mode") : nullptr;
        answer = mode ? mode->getValue(false) : jovString("EXACT");
    } else {
        answer = QuestionFile::childText(kind, "CorrectAnswer");
    }
    // An answer that matches no entry falls back to the first one: with the labels A to D, a
    // stored "E" shows A.
    const int found = form.correctComboBox->findText(answer.toQString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    form.correctComboBox->setCurrentIndex(found >= 0 ? found : 0);
}

void QuestionEditor::configureMcChoiceComponents()
{
    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    form.choiceCombo->clear();
    form.correctComboBox->clear();
    // The labels go in by the order of the XML, which makes an entry's position usable as an index
    // into mcChoices.
    for (const jovXMLElement *choice : mcChoices()) {
        const QString label = QuestionFile::childText(choice, "Label").toQString();
        form.choiceCombo->addItem(label, QLatin1String(kChoiceData));
        if (!compoundChoice)
            form.correctComboBox->addItem(label, QLatin1String(kChoiceData));
    }
    // With three choices, they are entries 0 to 2, the separator is entry 3 and the commands are
    // entries 4 to 8.
    form.choiceCombo->addItem(QString::fromUtf8(kChoiceSeparator), QLatin1String(kChoiceSeparatorData));
    // mcChoiceEntryChosen recognises a command by its translated text, so the texts here and there
    // must come from the same constants through tr.
    form.choiceCombo->addItem(tr(kAddChoice), QStringLiteral("add"));
    form.choiceCombo->addItem(tr(kRenameChoice), QStringLiteral("rename"));
    form.choiceCombo->addItem(tr(kMoveChoiceUp), QStringLiteral("up"));
    form.choiceCombo->addItem(tr(kMoveChoiceDown), QStringLiteral("down"));
    form.choiceCombo->addItem(tr(kDeleteChoice), QStringLiteral("delete"));
    if (compoundChoice) {
        for (const char *mode : kMatchModes)
            form.correctComboBox->addItem(QString::fromLatin1(mode));
    }
}

void QuestionEditor::onMcChoiceComboChanged(const QString &text)
{
    // The handler gets only a text, while the work below needs a position. A text found nowhere
    // gives -1, which mcChoiceEntryChosen ignores.
    QComboBox *combo = multipleChoiceForm->choiceCombo;
    // The entry current now when it bears the text (labels may repeat), else the first that does.
    const int index = combo->currentIndex() >= 0 && combo->currentText() == text
                          ? combo->currentIndex()
                          : combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    mcChoiceEntryChosen(index);
}

void QuestionEditor::mcChoiceEntryChosen(int index)
{
    QComboBox *combo = multipleChoiceForm->choiceCombo;
    if (index < 0 || index >= combo->count())
        return;
    // Making the entry current is enough here: the combo's change signal brings control back with
    // the index already current, and the work is then done once.
    if (combo->currentIndex() != index) {
        combo->setCurrentIndex(index);
        return;
    }
    const QString text = combo->itemText(index);
    if (combo->itemData(index).toString() == QLatin1String(kChoiceData)) {
        showMcChoice(index);
        return;
    }
    // Stays false for the separator and for a command that was cancelled or could not be carried
    // out.
    bool done = false;
    if (text == tr(kAddChoice))
        done = addMcChoice();
    else if (text == tr(kRenameChoice))
        done = renameMcChoice();
    else if (text == tr(kDeleteChoice))
        done = removeMcChoice();
    else if (text == tr(kMoveChoiceUp))
        done = moveMcChoice(-1);
    else if (text == tr(kMoveChoiceDown))
        done = moveMcChoice(1);
    // The combo now stands on a command or the separator, so it must go back to the shown choice.
    // A command that succeeds selects the right choice itself. Some commands have already restored
    // the selection when they fail, and doing it twice changes nothing.
    if (!done)
        restoreMcChoiceSelection();
}

void QuestionEditor::showMcChoice(int index)
{
    // The entry's position serves as the index into the XML choices. The check covers a list that
    // holds fewer choices than the combo.
    const std::vector<jovXMLElement *> choices = mcChoices();
    if (index < 0 || index >= int(choices.size()))
        return;
    const bool changed = changesMade;
    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    const jovXMLElement *choice = choices[size_t(index)];
    // From here on the fields stand for this choice. The label must be set before the feedback is
    // looked up, and updateQuestionXmlFromUi_MC later finds the choice to write by it.
    currentChoiceLabel = jovString(form.choiceCombo->itemText(index));
    choiceShown = true;
    form.choiceTextPlainTextEdit->setPlainText(QuestionFile::childText(choice, "Text").toQString());

    // The loop leaves the last matching feedback, the same one the write-back changes. Without a
    // match the text stays empty and clears what the former choice had left in the field.
    jovString feedback;
    for (const jovXMLElement *element : feedbackFor(currentQuestion, currentChoiceLabel))
        feedback = QuestionFile::childText(element, "Feedback");
    form.choiceFeedbackTextEdit->setPlainText(feedback.toQString());

    const jovXMLElement *image = choice->getFirstChild("Image");
    form.choiceImageLineEdit->setText(QuestionFile::childText(image, "Filename").toQString());
    form.choiceImageWidthLineEdit->setText(QuestionFile::childText(image, "Width").toQString());
    form.choiceImageHeightLineEdit->setText(QuestionFile::childText(image, "Height").toQString());
    if (compoundChoice)
        form.isCorrectCheckbox->setChecked(startsWithT(QuestionFile::childText(choice, "IsCorrect")));
    // Showing a choice is no change.
    changesMade = changed;
}

void QuestionEditor::onMcChoiceComboHighlighted(int)
{
    // An entry is highlighted before it is chosen, so the fields still belong to the shown choice.
    // Saving them now keeps the edits, since choosing an entry reloads the fields from the XML.
    updateQuestionXmlFromUi();
}

void QuestionEditor::onMcCorrectComboChanged(const QString &text)
{
    // A text that is no entry, such as the empty text of a cleared list, is not an answer picked
    // by the author and does not mark a change.
    if (multipleChoiceForm->correctComboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        changesMade = true;
}

void QuestionEditor::onMcAlphabetizeCheckbox(int state)
{
    // Turning the box off leaves the order as it stands; the earlier order is not kept anywhere.
    if (state == Qt::Checked)
        alphabetizeChoices();
}

void QuestionEditor::onBrowseMcChoiceImageButton()
{
    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    const jovString path = browseImageFile();
    form.choiceImageLineEdit->setText(path.toQString());
    // Cancelling clears the image; a chosen file keeps the size typed before.
    if (path.IsEmpty()) {
        form.choiceImageWidthLineEdit->clear();
        form.choiceImageHeightLineEdit->clear();
    }
    changesMade = true;
}

// ---------------------------------------------------------------------------
// Commands

void QuestionEditor::alphabetizeChoices()
{
    jovXMLElement *kind = mcKindElement();
    if (!kind)
        return;
    // The XML is sorted first, and the lists are then relabelled from it, so both end in the same
    // order.
    kind->reorderChildren("Choice---Label");

    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    QComboBox *choiceList = form.choiceCombo;
    QComboBox *correctList = form.correctComboBox;
    // The correct answer is remembered by its text because its position may change. With the
    // choices B, A and B correct, the lists become A, B and the selection moves from entry 0 to
    // entry 1.
    const QString correct = correctList->currentText();
    const std::vector<jovXMLElement *> choices = mcChoices();
    {
        // The same choice stays shown, with whatever its fields hold now.
        const QSignalBlocker choiceBlocker(choiceList);
        const QSignalBlocker correctBlocker(correctList);
        // The entries are relabelled in place, so the separator and the commands stay put. The
        // bounds matter when the question is being set up: the lists are still empty then and the
        // loop changes nothing in them.
        for (size_t j = 0; j < choices.size(); ++j) {
            const QString label = QuestionFile::childText(choices[j], "Label").toQString();
            if (int(j) < choiceList->count() && choiceList->itemData(int(j)).toString() == QLatin1String(kChoiceData))
                choiceList->setItemText(int(j), label);
            if (!compoundChoice && int(j) < correctList->count())
                correctList->setItemText(int(j), label);
        }
        if (choiceShown)
            choiceList->setCurrentIndex(mcChoiceEntry(currentChoiceLabel));
        if (!compoundChoice && correctList->count() > 0)
            correctList->setCurrentIndex(correctList->findText(correct, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    changesMade = true;
}

// Gives false when the author cancels, enters nothing or picks a text already in the combo. Labels
// must differ because the feedback and the correct answer refer to a choice by its label alone.
bool QuestionEditor::askMcChoiceLabel(const QString &title, jovString &label)
{
    bool ok = false;
    const QString text = prompts().askText(this, title, tr("Choice Label:"), QString(), &ok);
    if (!ok || text.isEmpty())
        return false;
    label = choiceLabelOf(text);
    const QComboBox *combo = multipleChoiceForm->choiceCombo;
    const Qt::MatchFlags exact = Qt::MatchExactly | Qt::MatchCaseSensitive;
    // Both the typed text and its shortened form must be free. With "ABCDE" present, "ABCDEFG" is
    // refused because it is cut to "ABCDE". Commands are searched too, so "Add choice" is refused
    // although its cut form "Add c" may be free. Case counts, so "a" and "A" can stand side by
    // side.
    return combo->findText(text, exact) < 0 && combo->findText(label.toQString(), exact) < 0;
}

bool QuestionEditor::addMcChoice()
{
    jovString label;
    jovXMLElement *kind = mcKindElement();
    if (!askMcChoiceLabel(tr("Add New Choice"), label) || !kind) {
        restoreMcChoiceSelection();
        return false;
    }
    auto *choice = new jovXMLElement(jovString("Choice"));
    choice->addElement(new jovXMLElement(jovString("Label"), label));
    // The starting text is built from the label, so choice "E" begins as "E text".
    choice->addElement(cdataElement("Text", label + " text"));
    if (compoundChoice)
        choice->addElement(new jovXMLElement(jovString("IsCorrect"), jovString("false")));
    kind->addElement(choice);
    changesMade = true;

    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    // The new choice takes the separator's position: with three choices it becomes entry 3 and the
    // separator moves to 4.
    const int separator = form.choiceCombo->findData(QLatin1String(kChoiceSeparatorData));
    {
        const QSignalBlocker blocker(form.choiceCombo);
        form.choiceCombo->insertItem(separator, label.toQString(), QLatin1String(kChoiceData));
    }
    // This runs with signals on, so the new choice is shown. Its XML element must already be in
    // place, because showMcChoice looks it up by this position.
    form.choiceCombo->setCurrentIndex(separator);
    if (!compoundChoice)
        form.correctComboBox->addItem(label.toQString(), QLatin1String(kChoiceData));
    // Sorting comes last, when both lists have an entry for the new choice. It is already the
    // shown choice, so it stays selected wherever the sort puts it.
    if (form.alphabetizeCheckbox->isChecked())
        alphabetizeChoices();
    return true;
}

bool QuestionEditor::renameMcChoice()
{
    jovString label;
    // A rename needs a shown choice; without one the position is -1 and the command ends without a
    // change, whatever is entered.
    const int position = choiceShown ? mcChoiceEntry(currentChoiceLabel) : -1;
    const std::vector<jovXMLElement *> choices = mcChoices();
    if (!askMcChoiceLabel(tr("Rename Choice"), label) || position < 0 || position >= int(choices.size())) {
        restoreMcChoiceSelection();
        return false;
    }
    const jovString oldLabel = currentChoiceLabel;
    QuestionFile::childOrNew(choices[size_t(position)], "Label")->setValue(label);
    changesMade = true;
    // Feedback hangs on the label, so its "Answer" must follow the rename. This comes before the
    // choice is selected below, because showing it looks the feedback up by the new label.
    for (jovXMLElement *feedback : feedbackFor(currentQuestion, oldLabel))
        QuestionFile::childOrNew(feedback, "Answer", true)->setValue(label);

    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    form.choiceCombo->setItemText(position, label.toQString());
    // The combo stood on the rename command, so this is a real change of entry: it reloads the
    // fields and sets currentChoiceLabel to the new label.
    form.choiceCombo->setCurrentIndex(position);
    // The entry for the correct answer is renamed in place, so a correct choice stays selected and
    // is written back under its new label.
    if (!compoundChoice && position < form.correctComboBox->count())
        form.correctComboBox->setItemText(position, label.toQString());
    return true;
}

bool QuestionEditor::removeMcChoice()
{
    // "No" is the default button, so pressing Enter at once removes nothing.
    const QMessageBox::StandardButton answer =
        message(nullptr, QMessageBox::Question, tr("Remove Choice?"),
                tr("Are you sure you want to remove answer choice '%1'?").arg(currentChoiceLabel.toQString()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    int position = choiceShown ? mcChoiceEntry(currentChoiceLabel) : -1;
    const std::vector<jovXMLElement *> choices = mcChoices();
    jovXMLElement *kind = mcKindElement();
    if (answer != QMessageBox::Yes || position < 0 || position >= int(choices.size()) || !kind) {
        restoreMcChoiceSelection();
        return false;
    }
    // The element leaves its parent before it is deleted; otherwise the tree would keep a pointer
    // to freed memory.
    if (kind->removeElement(choices[size_t(position)]))
        delete choices[size_t(position)];
    changesMade = true;
    // Feedback left behind would attach itself to a later choice given the same label.
    for (jovXMLElement *feedback : feedbackFor(currentQuestion, currentChoiceLabel)) {
        if (currentQuestion->removeElement(feedback))
            delete feedback;
    }

    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    {
        const QSignalBlocker choiceBlocker(form.choiceCombo);
        const QSignalBlocker correctBlocker(form.correctComboBox);
        form.choiceCombo->removeItem(position);
        // No entry stays current, so choosing the next one below always shows it.
        form.choiceCombo->setCurrentIndex(-1);
        if (!compoundChoice && position < form.correctComboBox->count())
            form.correctComboBox->removeItem(position);
    }
    const int remaining = form.choiceCombo->findData(QLatin1String(kChoiceSeparatorData));
    // The next choice is shown, or the one before it if the last was removed. Of three choices,
    // removing entry 0 leaves position 0; removing entry 2 leaves two choices, so position 2
    // becomes 1.
    if (position >= remaining)
        position = remaining > 0 ? remaining - 1 : 0;
    if (remaining == 0) {
        // The last choice went: nothing is left for the choice fields to stand for.
        clearMcChoiceFields();
    }
    // When no choice is left, entry 0 is the separator, and choosing it ends with nothing selected
    // because choiceShown is now false.
    form.choiceCombo->setCurrentIndex(position);
    if (!compoundChoice)
        form.correctComboBox->setCurrentIndex(remaining > 0 ? position : -1);
    setFocus();
    return true;
}

bool QuestionEditor::moveMcChoice(int delta)
{
    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;
    const int from = choiceShown ? mcChoiceEntry(currentChoiceLabel) : -1;
    const int separator = form.choiceCombo->findData(QLatin1String(kChoiceSeparatorData));
    const int to = from + delta;
    std::vector<jovXMLElement *> choices = mcChoices();
    jovXMLElement *kind = mcKindElement();
    // A choice cannot pass either end: from entry 0 up gives -1, and from the last entry down
    // gives the separator's position. Both return false, and the caller puts the selection back.
    if (delta == 0 || from < 0 || to < 0 || to >= separator || from >= int(choices.size()) || !kind)
        return false;

    jovXMLElement *choice = choices[size_t(from)];
    kind->removeElement(choice);
    // With the moved choice out of the list, choices[to] is the one it must stand before. In A, B,
    // C, moving A down gives from 0 and to 1; the rest is B, C, so A goes before C and the order
    // is B, A, C. Moving B down gives to 2, past the end of A, C, so B goes after C.
    choices.erase(choices.begin() + from);
    if (to < int(choices.size()))
        kind->insertElementAt(choice, choices[size_t(to)], true);
    else
        kind->insertElementAt(choice, choices.back(), false);

    const QString label = form.choiceCombo->itemText(from);
    // Taking the entry out and putting it back can shift the selection, so the correct answer is
    // kept by text and selected again afterwards.
    const QString correct = form.correctComboBox->currentText();
    {
        const QSignalBlocker choiceBlocker(form.choiceCombo);
        const QSignalBlocker correctBlocker(form.correctComboBox);
        form.choiceCombo->removeItem(from);
        form.choiceCombo->insertItem(to, label, QLatin1String(kChoiceData));
        // For a compound question the second combo box lists match modes, whose order has nothing
        // to do with the choices.
        if (!compoundChoice && from < form.correctComboBox->count()) {
            const QString correctLabel = form.correctComboBox->itemText(from);
            form.correctComboBox->removeItem(from);
            form.correctComboBox->insertItem(to, correctLabel, QLatin1String(kChoiceData));
        }
    }
    if (!compoundChoice)
        form.correctComboBox->setCurrentIndex(
            form.correctComboBox->findText(correct, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The combo stood on the move command, so this selects the choice and shows it from the XML,
    // which already has the new order.
    form.choiceCombo->setCurrentIndex(to);
    changesMade = true;
    return true;
}

// ---------------------------------------------------------------------------
// Writing the panel back

void QuestionEditor::updateQuestionXmlFromUi_MC()
{
    jovXMLElement *kind = mcKindElement();
    if (!kind)
        return;
    Ui_QuestionMultipleChoiceWidget &form = *multipleChoiceForm;

    // The fields are written only while they stand for a choice; the match mode or correct answer
    // at the end is written either way.
    if (choiceShown) {
        jovXMLElement *choice = nullptr;
        for (jovXMLElement *candidate : mcChoices()) {
            if (QuestionFile::childText(candidate, "Label") == currentChoiceLabel)
                choice = candidate;
        }
        if (choice) {
            jovXMLElement *text = QuestionFile::childOrNew(choice, "Text", true);
            text->setValueIsCData(true);
            text->setValue(jovString(form.choiceTextPlainTextEdit->toPlainText()));

            // The file name decides whether there is an image: without one the whole "Image"
            // element goes, along with any width and height.
            const jovString file(form.choiceImageLineEdit->text());
            if (file.IsEmpty()) {
                QuestionFile::removeChild(choice, "Image");
            } else {
                jovXMLElement *image = QuestionFile::childOrNew(choice, "Image");
                QuestionFile::childOrNew(image, "Filename")->setValue(file);
                QuestionFile::childOrNew(image, "Width")->setValue(jovString(form.choiceImageWidthLineEdit->text()));
                QuestionFile::childOrNew(image, "Height")->setValue(jovString(form.choiceImageHeightLineEdit->text()));
            }
            if (compoundChoice)
                QuestionFile::childOrNew(choice, "IsCorrect")
                    ->setValue(form.isCorrectCheckbox->isChecked() ? "true" : "false");
        }

        // Existing feedback is updated when there is text and removed when there is none. Missing
        // feedback is created only when there is text, so the question gathers no empty elements.
        const jovString feedbackText(form.choiceFeedbackTextEdit->toPlainText());
        const std::vector<jovXMLElement *> feedbacks = feedbackFor(currentQuestion, currentChoiceLabel);
        jovXMLElement *feedback = feedbacks.empty() ? nullptr : feedbacks.back();
        if (feedback && !feedbackText.IsEmpty()) {
            jovXMLElement *element = QuestionFile::childOrNew(feedback, "Feedback", true);
            element->setValueIsCData(true);
            element->setValue(feedbackText);
        } else if (feedback) {
            if (currentQuestion->removeElement(feedback))
                delete feedback;
        } else if (!feedbackText.IsEmpty()) {
            // The label goes into "Answer" because feedbackFor finds the element by it when the
            // choice is shown again.
            auto *added = new jovXMLElement(jovString("SpecificAnswerFeedback"));
            added->addElement(cdataElement("Answer", currentChoiceLabel));
            added->addElement(cdataElement("Feedback", feedbackText));
            currentQuestion->addElement(added);
        }
    }

    QuestionFile::childOrNew(kind, compoundChoice ? "Mode" : "CorrectAnswer")
        ->setValue(jovString(form.correctComboBox->currentText()));
}

} // namespace vornik
