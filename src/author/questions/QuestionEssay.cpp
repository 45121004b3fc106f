// The essay panel: the stem fields and the rubric. One combo box lists the
// rubric's categories by label, then a separator and the commands to add,
// delete and rename a category; the points and description of the category
// shown are edited below it. Missing rubric elements read as empty and are
// made when something is written into them.
#include "author/questions/QuestionEditor.h"

#include "author/questions/QuestionFile.h"
#include "jovTools/xml/jovXMLElement.h"

#include <ui_QuestionEssayWidget.h>

#include <QSignalBlocker>

#include <algorithm>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Item data tells the kinds of entry apart: categories and the separator carry a tag, the commands
// carry none. A category labelled "Add category" is therefore still handled as a category.
const char kCategoryData[] = "category";
const char kEssaySeparatorData[] = "-";
const char kEssaySeparator[] = "-------";
const char kAddCategory[] = "Add category";
const char kDeleteCategory[] = "Delete category";
const char kRenameCategory[] = "Rename category";
// The longest answer data holder name typed in this panel.
constexpr int kDataholderNameLength = 12;

// Gives null when the question, its Essay or its Rubric is missing, so callers can treat an
// incomplete question as one without categories. Nothing is created here.
jovXMLElement *rubricOf(const jovXMLElement *question)
{
    const jovXMLElement *essay = question ? question->getFirstChild("Essay") : nullptr;
    return essay ? essay->getFirstChild("Rubric") : nullptr;
}

// Keeps the order of the elements in the rubric. The combo is filled from this list before its
// other entries are added, so a category's combo index is also its index here; deleting and
// renaming rely on that.
std::vector<jovXMLElement *> categoriesOf(const jovXMLElement *question)
{
    const jovXMLElement *rubric = rubricOf(question);
    return rubric ? rubric->getChildren(jovString("Category")) : std::vector<jovXMLElement *>{};
}

} // namespace

// Checks the tag as well as the text, so a label that equals a command's text cannot lead to the
// command's entry. With equal labels the first entry wins, as in getEssayCategoryElement.
int QuestionEditor::essayCategoryEntry(const jovString &label) const
{
    const QComboBox *combo = essayForm->categoryCombo;
    const QString text = label.toQString();
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toString() == QLatin1String(kCategoryData) && combo->itemText(i) == text)
            return i;
    }
    return -1;
}

jovXMLElement *QuestionEditor::getEssayCategoryElement(const jovString &label) const
{
    for (jovXMLElement *category : categoriesOf(currentQuestion)) {
        if (QuestionFile::childText(category, "Label") == label)
            return category;
    }
    return nullptr;
}

void QuestionEditor::configureEssayQuestion()
{
    Ui_QuestionEssayWidget &form = *essayForm;
    current.pointAt(form);
    // CommonWidgets::pointAt needs both feedback boxes to exist in every panel's form, so this
    // panel hides them instead of lacking them.
    form.correctFeedbackTextEdit->hide();
    form.incorrectFeedbackTextEdit->hide();
    // Names are typed up to the form's limit; a longer one from the file is shown whole, never cut.
    const int storedName = QuestionFile::childText(currentQuestion, "AnswerDataholder").toQString().size();
    // A stored name of 5 characters leaves the limit at 12; one of 20 raises it to 20. QLineEdit
    // cuts text that exceeds its limit.
    form.userAnswerDataholderLineEdit->setMaxLength(std::max(kDataholderNameLength, storedName));
    // Clearing and refilling the combo moves its current index, which must not run the slot while
    // the list is half built.
    disconnectComponents();

    // Nothing of an essay opened before stays bound to the rubric fields.
    currentCategoryLabel = jovString();
    form.categoryPointsLineEdit->clear();
    form.categoryDescriptionPlainTextEdit->clear();

    QComboBox *combo = form.categoryCombo;
    combo->clear();
    for (const jovXMLElement *category : categoriesOf(currentQuestion))
        combo->addItem(QuestionFile::childText(category, "Label").toQString(), QLatin1String(kCategoryData));
    combo->addItem(QString::fromUtf8(kEssaySeparator), QLatin1String(kEssaySeparatorData));
    combo->addItem(tr(kAddCategory));
    combo->addItem(tr(kDeleteCategory));
    combo->addItem(tr(kRenameCategory));
    combo->setCurrentIndex(0);
    // Called directly because the components are disconnected and the first entry added is already
    // current. With no category, entry 0 is the separator: the slot then leaves the combo without
    // a selection and the fields empty.
    onEssayCategoryComboChanged(0);
    connectComponents();
}

// Puts the combo back on the bound category after a cancelled command or a click on the separator.
// Disconnecting keeps this from running the slot again; a label without an entry gives -1, which
// selects nothing.
void QuestionEditor::restoreEssayCategorySelection()
{
    disconnectComponents();
    essayForm->categoryCombo->setCurrentIndex(essayCategoryEntry(currentCategoryLabel));
    connectComponents();
}

void QuestionEditor::onEssayCategoryComboChanged(int index)
{
    if (index < 0)
        return;
    QComboBox *combo = essayForm->categoryCombo;
    // When called for an entry that is not the current one, only moves the combo there; the
    // resulting change signal brings control back here with the two in agreement.
    if (combo->currentText() != combo->itemText(index)) {
        combo->setCurrentIndex(index);
        return;
    }
    const QString text = combo->itemText(index);
    if (combo->itemData(index).toString() == QLatin1String(kCategoryData)) {
        currentCategoryLabel = jovString(text);
    } else {
        // Stays false for the separator too, since its text matches no command, so choosing it
        // just restores the selection.
        bool done = false;
        if (text == tr(kAddCategory))
            done = addEssayCategory();
        else if (text == tr(kDeleteCategory))
            done = removeEssayCategory();
        else if (text == tr(kRenameCategory))
            done = renameEssayCategory();
        if (!done)
            restoreEssayCategorySelection();
    }

    Ui_QuestionEssayWidget &form = *essayForm;
    // Looked up by label only now, because a command may have changed the bound category: adding
    // and deleting select an entry, which runs this slot inside itself, and renaming sets the
    // label directly.
    if (const jovXMLElement *category = getEssayCategoryElement(currentCategoryLabel)) {
        form.categoryPointsLineEdit->setText(QuestionFile::childText(category, "Points").toQString());
        form.categoryDescriptionPlainTextEdit->setPlainText(
            QuestionFile::childText(category, "Description").toQString());
    } else {
        // No category is bound: the fields show nothing that could be taken for one.
        const QSignalBlocker pointsBlocker(form.categoryPointsLineEdit);
        const QSignalBlocker descriptionBlocker(form.categoryDescriptionPlainTextEdit);
        form.categoryPointsLineEdit->clear();
        form.categoryDescriptionPlainTextEdit->clear();
    }
}

void QuestionEditor::onEssayCategoryComboHighlighted(int)
{
    // While the author moves through the list the label still names the category shown, so its
    // edits are written before a choice replaces the fields.
    updateQuestionXmlFromUi();
}

bool QuestionEditor::addEssayCategory()
{
    bool ok = false;
    const QString text = prompts().askText(this, tr("Add New Category"), tr("Category Label:"),
                                           tr("New Choice"), &ok);
    if (!ok || text.isEmpty())
        return false;
    jovXMLElement *essay = currentQuestion ? currentQuestion->getFirstChild("Essay") : nullptr;
    // A missing Essay element ends the add, whereas a missing Rubric is made below. The new
    // elements are allocated only after the last early return, so a cancelled add leaves nothing
    // behind.
    if (!essay)
        return false;
    const jovString label(text);
    auto *category = new jovXMLElement(jovString("Category"));
    auto *labelElement = new jovXMLElement(jovString("Label"), label);
    labelElement->setValueIsCData(true);
    category->addElement(labelElement);
    category->addElement(new jovXMLElement(jovString("Points"), jovString("0")));
    auto *description = new jovXMLElement(jovString("Description"),
                                          jovString(tr("%1 category description").arg(text)));
    description->setValueIsCData(true);
    category->addElement(description);
    QuestionFile::childOrNew(essay, "Rubric")->addElement(category);
    changesMade = true;

    QComboBox *combo = essayForm->categoryCombo;
    const int separator = combo->findData(QLatin1String(kEssaySeparatorData));
    // Inserting above the current command entry shifts the current index, and that signal would
    // start the add command again.
    disconnectComponents();
    combo->insertItem(separator, text, QLatin1String(kCategoryData));
    connectComponents();
    // With two categories the separator is at 2: the new entry takes 2, the separator moves to 3
    // and the current command to 4. Selecting 2 is thus a real change, and the slot binds the new
    // label.
    combo->setCurrentIndex(separator);
    return true;
}

bool QuestionEditor::removeEssayCategory()
{
    const QMessageBox::StandardButton answer =
        message(nullptr, QMessageBox::Question, tr("Remove Category?"),
                tr("Are you sure you want to remove category '%1'?").arg(currentCategoryLabel.toQString()),
                QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    int entry = essayCategoryEntry(currentCategoryLabel);
    const std::vector<jovXMLElement *> categories = categoriesOf(currentQuestion);
    if (entry < 0 || entry >= int(categories.size()))
        return false;
    jovXMLElement *rubric = rubricOf(currentQuestion);
    // The element is deleted only once the rubric reports that it has let go of it.
    if (rubric->removeElement(categories[size_t(entry)]))
        delete categories[size_t(entry)];
    changesMade = true;

    QComboBox *combo = essayForm->categoryCombo;
    disconnectComponents();
    combo->removeItem(entry);
    // No entry stays current, so choosing the next one below always reaches the slot.
    combo->setCurrentIndex(-1);
    connectComponents();
    const int remaining = combo->findData(QLatin1String(kEssaySeparatorData));
    // The entry that moved up into the gap is chosen, or the new last category if the last was
    // deleted: deleting entry 2 of three puts the separator at 2, so entry becomes 1. With none
    // left, 0 is the separator, and the slot clears the selection.
    if (entry >= remaining)
        entry = remaining > 0 ? remaining - 1 : 0;
    combo->setCurrentIndex(entry);
    return true;
}

bool QuestionEditor::renameEssayCategory()
{
    bool ok = false;
    const QString text =
        prompts().askText(this, tr("Rename Category"),
                          tr("Please enter the new name for category '%1'?").arg(currentCategoryLabel.toQString()),
                          currentCategoryLabel.toQString(), &ok);
    const int entry = essayCategoryEntry(currentCategoryLabel);
    const std::vector<jovXMLElement *> categories = categoriesOf(currentQuestion);
    if (ok && entry >= 0 && entry < int(categories.size())) {
        const jovString label(text);
        QuestionFile::childOrNew(categories[size_t(entry)], "Label", true)->setValue(label);
        essayForm->categoryCombo->setItemText(entry, text);
        // Must follow the element's new label, because the slot finds the category by this label
        // when it refills the fields.
        currentCategoryLabel = label;
        changesMade = true;
    }
    disconnectComponents();
    // The combo still stands on the rename command here, so it is moved back to the category
    // without running the slot.
    essayForm->categoryCombo->setCurrentIndex(entry);
    connectComponents();
    return ok;
}

void QuestionEditor::updateQuestionXmlFromUi_Essay()
{
    jovXMLElement *category = getEssayCategoryElement(currentCategoryLabel);
    // With no category bound, the empty fields belong to nothing, and no rubric element is made
    // for them.
    if (!category)
        return;
    Ui_QuestionEssayWidget &form = *essayForm;
    QuestionFile::childOrNew(category, "Points")->setValue(jovString(form.categoryPointsLineEdit->text()));
    jovXMLElement *description = QuestionFile::childOrNew(category, "Description", true);
    // Set on each write, so a description element that already existed is marked as CDATA too.
    description->setValueIsCData(true);
    description->setValue(jovString(form.categoryDescriptionPlainTextEdit->toPlainText()));
}

} // namespace vornik
