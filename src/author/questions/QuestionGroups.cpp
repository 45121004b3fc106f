// The group buttons of the picker: adding a group after the current one,
// editing a group's own fields in the group dialog, deleting a group with its
// questions, and moving a group up or down, into the neighbouring segment at
// a segment's edge. Each change is written to the chapter at once.
//
// A chapter whose "Questions" holds its groups directly (no "segment") is
// treated as one segment throughout, as the picker lists it.
#include "author/questions/QuestionEditor.h"

#include "author/questions/QuestionFile.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/xml/jovXMLElement.h"

#include <ui_QuestionGroupDialog.h>
#include <ui_QuestionPickerWidget.h>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

const char kNewGroupId[] = "New Question Group";
const char kNewGroupSubmitType[] = "Check Answer";

// Finds direct children only, in document order. Taken segment by segment, these lists give the
// order of the picker's top-level rows, which onAddQuestionGroupButton() relies on.
std::vector<jovXMLElement *> groupsOf(const jovXMLElement *segment)
{
    return segment->getChildren(jovString("QuestionGroup"));
}

// The segment of the list that holds the group as a direct child; -1 when none does.
int segmentHolding(const std::vector<jovXMLElement *> &segments, const jovXMLElement *group)
{
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i]->hasChild(group))
            return int(i);
    }
    return -1;
}

} // namespace

// With create false the result may be null. QuestionFile::segmentsOf() turns that into an empty
// list, so deleting and moving need no check of their own.
jovXMLElement *QuestionEditor::questionsElement(bool create)
{
    if (!chapterRoot)
        return nullptr;
    jovXMLElement *questions = chapterRoot->getFirstChild("Questions");
    if (!questions && create) {
        questions = new jovXMLElement(jovString("Questions"));
        chapterRoot->addElement(questions);
    }
    return questions;
}

void QuestionEditor::onAddQuestionGroupButton()
{
    if (!chapterRoot)
        return;
    QTreeWidget *tree = pickerForm->questionGroupTree;
    QTreeWidgetItem *currentRow = tree->currentItem();
    // A question row stands for its group, so the new group goes after the group that holds the
    // selected question.
    if (currentRow && currentRow->parent())
        currentRow = currentRow->parent();
    // Stays -1 when nothing is current, which sends the new group to the end.
    const int row = currentRow ? tree->indexOfTopLevelItem(currentRow) : -1;

    auto *group = new jovXMLElement(jovString("QuestionGroup"));
    group->addElement(new jovXMLElement(jovString("Id"), jovString(kNewGroupId)));
    group->addElement(new jovXMLElement(jovString("SubmitType"), jovString(kNewGroupSubmitType)));

    jovXMLElement *questions = questionsElement(true);
    std::vector<jovXMLElement *> segments = questions->getChildren(jovString("segment"));
    if (segments.empty()) {
        // Adding a "segment" here would hide the existing groups, because segmentsOf() returns
        // "Questions" itself only while it has no segment.
        if (questions->getFirstChild("QuestionGroup")) {
            // The groups stand in "Questions" itself: it is their one segment.
            segments.push_back(questions);
        } else {
            auto *segment = new jovXMLElement(jovString("segment"));
            questions->addElement(segment);
            segments.push_back(segment);
        }
    }
    // Rows are numbered through all segments, so the total is needed to tell whether the current
    // group is the last one.
    int total = 0;
    for (const jovXMLElement *segment : segments)
        total += int(groupsOf(segment).size());

    auto *groupRow = new QTreeWidgetItem();
    groupRow->setText(0, QString::fromUtf8(kNewGroupId));
    bool placed = false;
    // A current group that is the last one needs no search, as the appending below serves it too.
    if (row >= 0 && total >= 1 && row != total - 1) {
        int count = 0;
        for (jovXMLElement *segment : segments) {
            for (jovXMLElement *sibling : groupsOf(segment)) {
                // The count runs on across segments. With segments of two and three groups, row 2
                // passes counts 0 and 1 in the first segment and matches the first group of the
                // second, so the new group becomes that segment's second group and row 3 of the
                // tree.
                if (count++ == row) {
                    segment->insertElementAt(group, sibling, false);
                    tree->insertTopLevelItem(row + 1, groupRow);
                    placed = true;
                    break;
                }
            }
            if (placed)
                break;
        }
    }
    // Reached with no current row, no groups yet, or the last group current. The element goes to
    // the end of the last segment and the row to the end of the tree, so both orders still agree.
    if (!placed) {
        segments.back()->addElement(group);
        tree->addTopLevelItem(groupRow);
    }
    // Editing, deleting and moving connect rows and elements through this map, so it is filled
    // before the row is made current.
    groupItems[groupRow] = group;
    // Saved before the dialog opens, so cancelling the dialog keeps the new group with its default
    // Id and submit type.
    saveChapterXML();

    tree->setCurrentItem(groupRow);
    editQuestionGroup(group, groupRow);
}

void QuestionEditor::onEditQuestionGroupButton()
{
    bool isQuestion = false;
    jovXMLElement *group = getSelectedTreeElement(isQuestion);
    if (!group || isQuestion) {
        message(this, QMessageBox::Warning, tr("No Question Group Selected"),
                tr("Please select a question group first."));
        return;
    }
    // The row whose text follows the Id: the current one, which is the selected one.
    QTreeWidgetItem *row = pickerForm->questionGroupTree->currentItem();
    // If the current row does not belong to the selected group, the row is looked up by its
    // element instead. With none found it stays null, and only the element is edited.
    const auto current = groupItems.find(row);
    if (current == groupItems.end() || current->second != group) {
        row = nullptr;
        for (const auto &entry : groupItems) {
            if (entry.second == group)
                row = entry.first;
        }
    }
    editQuestionGroup(group, row);
}

// Fills the dialog from the group and writes back only when it is accepted; cancelling changes
// neither the element nor the file. The row may be null, in which case no row text is updated.
void QuestionEditor::editQuestionGroup(jovXMLElement *group, QTreeWidgetItem *row)
{
    QDialog dialog(this);
    Ui_QuestionGroupDialog form;
    form.setupUi(&dialog);
    dialog.setWindowModality(Qt::WindowModal);
    connect(form.okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(form.cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);

    if (const jovXMLElement *id = group->getFirstChild("Id"))
        form.idLineEdit->setText(id->getValue(false).toQString());
    if (const jovXMLElement *submitType = group->getFirstChild("SubmitType")) {
        // The match is exact and case sensitive, so a stored type selects only the entry spelled
        // the same way.
        form.submitTypeCombo->setCurrentIndex(form.submitTypeCombo->findText(
            submitType->getValue(false).toQString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    if (const jovXMLElement *submitText = group->getFirstChild("SubmitText"))
        form.submitTextLineEdit->setText(submitText->getValue(false).toQString());
    if (const jovXMLElement *feedback = group->getFirstChild("PredictionFeedback"))
        form.predictionFeedbackPlainTextEdit->setPlainText(feedback->getValue(false).toQString());

    if (prompts().runDialog(dialog) != QDialog::Accepted)
        return;

    const jovString id(form.idLineEdit->text());
    // "Id" and "SubmitType" are written in every case, while the submit text and the prediction
    // feedback exist only while they have text.
    QuestionFile::childOrNew(group, "Id")->setValue(id);
    if (row)
        row->setText(0, id.toQString());
    QuestionFile::childOrNew(group, "SubmitType")->setValue(jovString(form.submitTypeCombo->currentText()));
    const jovString submitText(form.submitTextLineEdit->text());
    if (submitText.IsEmpty())
        QuestionFile::removeChild(group, "SubmitText");
    else
        QuestionFile::childOrNew(group, "SubmitText")->setValue(submitText);
    const jovString feedback(form.predictionFeedbackPlainTextEdit->toPlainText());
    if (feedback.IsEmpty())
        QuestionFile::removeChild(group, "PredictionFeedback");
    else
        QuestionFile::childOrNew(group, "PredictionFeedback")->setValue(feedback);
    // Fields that were missing have just been appended at the end, so the order is restored before
    // saving.
    reorderQuestionGroupXML(group);
    saveChapterXML();
}

void QuestionEditor::onDeleteQuestionGroupButton()
{
    QTreeWidget *tree = pickerForm->questionGroupTree;
    // Copied now because the row is deleted before the closing message uses its text.
    const QString name = tree->currentItem() ? tree->currentItem()->text(0) : QString();
    bool isQuestion = false;
    jovXMLElement *group = getSelectedTreeElement(isQuestion);
    if (!group || isQuestion) {
        message(this, QMessageBox::Warning, tr("No Item Selected"), tr("Please select a question group first."));
        return;
    }
    const QMessageBox::StandardButton answer =
        message(this, QMessageBox::Question, tr("Delete Question Group?"),
                tr("Are you sure you want to delete the question group '%1' and all it's questions?").arg(name),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    QTreeWidgetItem *groupRow = nullptr;
    for (auto it = groupItems.begin(); it != groupItems.end();) {
        if (it->second == group) {
            groupRow = it->first;
            // erase() returns the next valid entry; stepping on from the erased one would be
            // undefined.
            it = groupItems.erase(it);
        } else {
            ++it;
        }
    }
    if (groupRow) {
        // takeChild() shortens the list each time, so index 0 is the next question until none is
        // left.
        while (groupRow->childCount() > 0) {
            QTreeWidgetItem *questionRow = groupRow->takeChild(0);
            const auto question = questionItems.find(questionRow);
            if (question != questionItems.end()) {
                // The element is the key in questionGroups, so this entry goes first, while the
                // iterator that supplies the key is still valid.
                questionGroups.erase(question->second);
                questionItems.erase(question);
            }
            // Cleared so that it does not point to the row deleted just below.
            if (currentQuestionItem == questionRow)
                currentQuestionItem = nullptr;
            delete questionRow;
        }
        // Deleting a QTreeWidgetItem also takes it out of its tree.
        delete groupRow;
    }
    // Whatever still names one of the group's questions goes too.
    for (auto it = questionGroups.begin(); it != questionGroups.end();)
        it = it->second == group ? questionGroups.erase(it) : std::next(it);

    const std::vector<jovXMLElement *> segments = QuestionFile::segmentsOf(questionsElement(false));
    for (jovXMLElement *segment : segments) {
        // Succeeds only for the segment that holds the group. The loop must stop there, as the
        // pointer is no longer valid once the group is deleted. A segment left empty stays in the
        // chapter.
        if (segment->removeElement(group)) {
            delete group;
            break;
        }
    }
    if (saveChapterXML()) {
        message(this, QMessageBox::Information, tr("Question Group Deleted"),
                tr("Question group %1 deleted from %2.  Backup file chapter.xml.bak created.")
                    .arg(name, chapterXmlPath.toQString()));
    }
}

void QuestionEditor::onMoveQuestionGroupUpButton()
{
    moveQuestionGroup(-1);
}

void QuestionEditor::onMoveQuestionGroupDownButton()
{
    moveQuestionGroup(1);
}

// Tries a step within the group's own segment first and crosses into the neighbouring segment only
// when that fails. Returns false when nothing is selected or there is nowhere to go; otherwise the
// result is that of the save.
bool QuestionEditor::moveQuestionGroup(int delta)
{
    bool isQuestion = false;
    jovXMLElement *group = getSelectedTreeElement(isQuestion);
    if (!group || isQuestion) {
        message(this, QMessageBox::Warning, tr("No Question Group Selected"),
                tr("Please select a question group first."));
        return false;
    }
    if (delta == 0)
        return false;
    QTreeWidget *tree = pickerForm->questionGroupTree;
    QTreeWidgetItem *row = tree->currentItem();
    const std::vector<jovXMLElement *> segments = QuestionFile::segmentsOf(questionsElement(false));
    const int j = segmentHolding(segments, group);
    if (j < 0)
        return false;
    jovXMLElement *segment = segments[size_t(j)];
    const int last = int(segments.size()) - 1;

    if (segment->moveChildElement(group, delta, true)) {
        const int from = row ? tree->indexOfTopLevelItem(row) : -1;
        // With rows A, B, C and B moved down, from is 1 and to is 2: taking B leaves A, C, and
        // inserting at 2 gives A, C, B. The same index is right for moving up.
        const int to = from + delta;
        if (from >= 0 && to >= 0 && to < tree->topLevelItemCount()) {
            // Taking an item out of the tree loses its expanded state, so it is remembered and set
            // again after the insertion.
            const bool expanded = row->isExpanded();
            tree->takeTopLevelItem(from);
            tree->insertTopLevelItem(to, row);
            row->setExpanded(expanded);
            tree->setCurrentItem(row);
        }
    } else if (delta < 0 && j > 0) {
        // The tree needs no change here. With segments A, B and C, D, moving C up gives A, B, C
        // and D: the group changes segment, but the rows still read A, B, C, D.
        segments[size_t(j) - 1]->addElement(group);
        segment->removeElement(group);
        jovTools::jovPrompt::alert("QuestionGroup moved to previous segment", "");
    } else if (delta > 0 && j < last) {
        segment->removeElement(group);
        // The group becomes the next segment's first, so the order of the rows stays as it was
        // here too.
        segments[size_t(j) + 1]->insertElementAt(group, nullptr, true);
        jovTools::jovPrompt::alert("QuestionGroup moved to next segment", "");
    } else {
        // The first group of the first segment cannot go up, nor the last of the last segment
        // down; the chapter is then not saved.
        return false;
    }
    return saveChapterXML();
}

} // namespace vornik
