// The picker: the tree of a chapter's groups and questions, and the
// question operations (add from the template, open, delete, move), each
// written to the chapter at once.
#include "author/questions/QuestionEditor.h"

#include "action/ApplicationActions.h"
#include "author/questions/QuestionFile.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <ui_QuestionPickerWidget.h>

#include <QFileInfo>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLDocument;
using jovTools::jovXMLElement;

namespace {

// The single selected row of the tree; null when none or several are selected.
QTreeWidgetItem *singleSelectedRow(const QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> rows = tree->selectedItems();
    return rows.size() == 1 ? rows.first() : nullptr;
}

} // namespace

// The chapter is loaded first, so a failed load returns before the tree or the maps are touched.
// The picker panel is shown only when the chapter has a Questions element; without one the editor
// hides itself and the tree stays empty.
bool QuestionEditor::configurePickerForChapter(const jovString &labFolder)
{
    if (!loadChapterXML(labFolder))
        return false;
    QTreeWidget *tree = pickerForm->questionGroupTree;
    // Clearing the tree destroys its rows, and the maps and currentQuestionItem hold plain
    // pointers to them. All of them are emptied together so that no lookup can meet a row of the
    // chapter shown before.
    tree->clear();
    questionItems.clear();
    groupItems.clear();
    questionGroups.clear();
    currentQuestionItem = nullptr;

    jovXMLElement *questions = chapterRoot->getFirstChild("Questions");
    if (!questions) {
        message(nullptr, QMessageBox::Warning, tr("Missing Element"), tr("Missing <Questions> element in chapter.xml."));
        hide();
        return false;
    }
    // Groups become top-level rows and questions their children, in document order. Segments get
    // no row, so groups of different segments stand side by side. Adding and moving rely on this:
    // a question's parent row is its group, and its row index follows the order of the elements.
    for (jovXMLElement *segment : QuestionFile::segmentsOf(questions)) {
        for (jovXMLElement *group : segment->getChildren(jovString("QuestionGroup"))) {
            auto *groupRow = new QTreeWidgetItem(tree);
            groupRow->setText(0, QuestionFile::childText(group, "Id").toQString());
            groupItems[groupRow] = group;
            for (jovXMLElement *question : group->getChildren(jovString("Question"))) {
                auto *questionRow = new QTreeWidgetItem(groupRow);
                questionRow->setText(0, QuestionFile::childText(question, "Text").toQString());
                questionItems[questionRow] = question;
                questionGroups[question] = group;
            }
        }
    }
    showPanel("picker", true);
    return true;
}

// Gives the element behind the single selected row, or null when there is no such row. isQuestion
// is written only when an element is found, so callers set it beforehand. Finding a question also
// makes its row currentQuestionItem; finding a group leaves that pointer as it was.
jovXMLElement *QuestionEditor::getSelectedTreeElement(bool &isQuestion)
{
    QTreeWidgetItem *row = singleSelectedRow(pickerForm->questionGroupTree);
    if (!row)
        return nullptr;
    const auto question = questionItems.find(row);
    if (question != questionItems.end()) {
        isQuestion = true;
        currentQuestionItem = row;
        return question->second;
    }
    const auto group = groupItems.find(row);
    if (group != groupItems.end()) {
        isQuestion = false;
        return group->second;
    }
    return nullptr;
}

// The selection decides the place: after a selected question, or at the end of a selected group.
// Every check that can fail or be cancelled comes before the first change, so leaving early alters
// neither the chapter nor the tree.
void QuestionEditor::onAddQuestionButton()
{
    bool isQuestion = false;
    jovXMLElement *selected = getSelectedTreeElement(isQuestion);
    if (!selected)
        return;
    // The element comes from the selection; so does the place in the tree.
    QTreeWidget *tree = pickerForm->questionGroupTree;
    QTreeWidgetItem *selectedRow = singleSelectedRow(tree);
    jovXMLElement *group = selected;
    QTreeWidgetItem *parentRow = selectedRow;
    if (isQuestion) {
        const auto found = questionGroups.find(selected);
        if (found == questionGroups.end())
            return;
        group = found->second;
        parentRow = selectedRow->parent();
    }
    if (!parentRow)
        return;

    const jovString templatePath = QuestionFile::templatePathFor(chapterXmlPath);
    if (!QFileInfo::exists(templatePath.toQString())) {
        message(this, QMessageBox::Critical, tr("Missing Template File"),
                tr("Unable to locate the template file: %1.  Cannot create new question.")
                    .arg(templatePath.toQString()));
        return;
    }
    const QStringList types{tr("True/False"),   tr("Multiple Choice"), tr("Numerical"), tr("List"),
                            tr("String Table"), tr("Number Table"),    tr("Essay")};
    bool chosen = false;
    const QString type =
        prompts().chooseItem(this, tr("QInputDialog::getItem()"), tr("New Question Type:"), types, 0, false, &chosen);
    if (!chosen || type.isEmpty())
        return;

    // Determined before the template is loaded, but merged into madeFromPage only once a question
    // has been obtained; a failed load or an unknown type leaves that flag alone.
    const bool pageTemplate = appactions::pageCouldHaveWritten(templatePath);
    jovXMLDocument templateDocument;
    if (!templateDocument.loadDocument(templatePath, true, jovString())) {
        message(this, QMessageBox::Critical, tr("Error Loading Template"),
                tr("Unable to load template file %1.  Cannot create question.").arg(templatePath.toQString()));
        return;
    }
    jovXMLElement *question =
        QuestionFile::templateQuestion(templateDocument.getFirstNonCommentElement(), jovString(type));
    if (!question) {
        message(this, QMessageBox::Critical, tr("Unable to Find Question Template"),
                tr("Unable to find template question type: %1.  Cannot create question.").arg(type));
        return;
    }

    // The chapter now holds the template's text.
    madeFromPage = madeFromPage || pageTemplate;
    if (isQuestion)
        group->insertElementAt(question, selected, false);
    else
        group->addElement(question);
    reorderQuestionGroupXML(group);

    auto *row = new QTreeWidgetItem();
    row->setText(0, QuestionFile::childText(question, "Text").toQString());
    // The row must land where the element went. With the selected question at index 2, the new row
    // is inserted at 3; with a group selected it is appended.
    if (isQuestion)
        parentRow->insertChild(parentRow->indexOfChild(selectedRow) + 1, row);
    else
        parentRow->addChild(row);
    // Both maps need the new entries before the row is selected below, because editing finds the
    // element through questionItems, and a later add, move or delete finds its group through
    // questionGroups.
    questionGroups[question] = group;
    questionItems[row] = question;

    // When saving fails, the offer to edit is skipped; the new row and element stay in the tree
    // and in memory.
    if (!saveChapterXML())
        return;
    const QMessageBox::StandardButton answer =
        message(this, QMessageBox::Information, tr("Question Added"),
                tr("%1 question added to group %2.  Edit question now?").arg(type, parentRow->text(0)),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The row is selected whatever the answer, and before the edit call, since
    // onEditQuestionButton takes its question from the selection.
    tree->setCurrentItem(row);
    if (answer == QMessageBox::Yes)
        onEditQuestionButton();
}

// Does nothing, without a message, when a group or no single row is selected. Double clicks come
// through here too, so a double click on a group opens no question.
void QuestionEditor::onEditQuestionButton()
{
    bool isQuestion = false;
    jovXMLElement *selected = getSelectedTreeElement(isQuestion);
    if (selected && isQuestion)
        configureQuestion(selected);
}

void QuestionEditor::onQuestionItemDoubleClicked(QTreeWidgetItem *, int)
{
    onEditQuestionButton();
}

void QuestionEditor::onDeleteQuestionButton()
{
    bool isQuestion = false;
    jovXMLElement *selected = getSelectedTreeElement(isQuestion);
    if (!selected || !isQuestion) {
        message(this, QMessageBox::Warning, tr("No Question Selected"), tr("Please select a question first."));
        return;
    }
    const QMessageBox::StandardButton answer =
        message(this, QMessageBox::Question, tr("Delete Question?"),
                tr("Are you sure you want to delete this question?"), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    QTreeWidgetItem *row = singleSelectedRow(pickerForm->questionGroupTree);
    // The group is looked up while the map entry still exists; the entries are erased further
    // down.
    const auto group = questionGroups.find(selected);
    if (group != questionGroups.end())
        group->second->removeElement(selected);
    if (QTreeWidgetItem *parentRow = row->parent())
        parentRow->removeChild(row);
    // The maps are keyed by raw pointers, so the entries go before the objects are freed; a stale
    // key could otherwise match a new row or element at the same address.
    questionItems.erase(row);
    questionGroups.erase(selected);
    if (currentQuestionItem == row)
        currentQuestionItem = nullptr;
    // removeChild hands the row back without deleting it, so it is freed here.
    delete row;
    delete selected;
    saveChapterXML();
}

void QuestionEditor::onMoveQuestionUpButton()
{
    moveQuestion(-1);
}

void QuestionEditor::onMoveQuestionDownButton()
{
    moveQuestion(1);
}

void QuestionEditor::moveQuestion(int places)
{
    bool isQuestion = false;
    jovXMLElement *selected = getSelectedTreeElement(isQuestion);
    if (!selected || !isQuestion) {
        message(this, QMessageBox::Warning, tr("No Question Selected"), tr("Please select a question  first."));
        return;
    }
    QTreeWidget *tree = pickerForm->questionGroupTree;
    // Not null here: getSelectedTreeElement has just found an element through this same single
    // selection.
    QTreeWidgetItem *row = singleSelectedRow(tree);
    QTreeWidgetItem *parentRow = row->parent();
    const auto group = questionGroups.find(selected);
    if (!parentRow || group == questionGroups.end())
        return;
    const int from = parentRow->indexOfChild(row);
    const int to = from + places;
    // A question stays within its group. Among three questions, moving the first up gives -1 and
    // moving the last down gives 3, and both return without saving.
    if (to < 0 || to >= parentRow->childCount())
        return;
    // The target index holds for both directions although the row is taken out first. In A, B, C,
    // moving B down takes it from 1, leaving A, C, and inserting at 2 gives A, C, B; moving it up
    // inserts at 0.
    parentRow->takeChild(from);
    parentRow->insertChild(to, row);
    // Taking the row out drops its selection; selecting it again lets repeated presses move the
    // same question.
    tree->setCurrentItem(row);
    // The element is shifted by the same number of places as the row, which keeps the chapter's
    // order equal to the tree's.
    group->second->moveChildElement(selected, places, true);
    saveChapterXML();
}

} // namespace vornik
