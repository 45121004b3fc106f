// The group buttons of the picker: adding, editing in the group dialog,
// deleting and moving groups, each written to the chapter at once.
#include "QuestionEditorTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace questiontest;

namespace {

// Two segments: Alpha (two questions) and Beta, then Gamma and Delta.
const char kSegments[] =
    "<chapter><Questions>"
    "<segment><QuestionGroup><Id>Alpha</Id><Question><Text>a1</Text><TrueFalse/></Question>"
    "<Question><Text>a2</Text><TrueFalse/></Question><SubmitType>Submit</SubmitType></QuestionGroup>"
    "<!-- note --><QuestionGroup><Id>Beta</Id></QuestionGroup></segment>"
    "<segment><QuestionGroup><Id>Gamma</Id><Question><Text>g1</Text><TrueFalse/></Question></QuestionGroup>"
    "<QuestionGroup><Id>Delta</Id></QuestionGroup></segment>"
    "</Questions></chapter>\n";

// The ids of the groups in the file, segment by segment: "Alpha,Beta|Gamma,Delta".
std::string groupLayout(const ChapterFolder &chapter)
{
    const std::unique_ptr<jovXMLElement> root = chapter.read();
    const jovXMLElement *questions = root ? root->getFirstChild("Questions") : nullptr;
    if (!questions)
        return "(no Questions)";
    std::string layout;
    bool first = true;
    for (const jovXMLElement *segment : vornik::QuestionFile::segmentsOf(const_cast<jovXMLElement *>(questions))) {
        if (!first)
            layout += "|";
        first = false;
        std::string ids;
        for (const jovXMLElement *group : segment->getChildren(jovString("QuestionGroup")))
            ids += (ids.empty() ? "" : ",") + str(group->getChildValue("Id"));
        layout += segment == questions ? "(Questions)" + ids : ids;
    }
    return layout;
}

std::string groupRows(const QTreeWidget *tree)
{
    std::string rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows += (i ? "," : "") + str(tree->topLevelItem(i)->text(0));
    return rows;
}

// The group of the file with this Id.
const jovXMLElement *savedGroup(const std::unique_ptr<jovXMLElement> &root, const char *id)
{
    std::vector<jovXMLElement *> all;
    root->getAllChildrenRecursive(all);
    for (const jovXMLElement *element : all) {
        if (element->getName() == "QuestionGroup" && str(element->getChildValue("Id")) == id)
            return element;
    }
    return nullptr;
}

// Answers the group dialog: records what it showed, then lets the change run and clicks a button.
struct GroupDialogAnswer
{
    std::function<void(QDialog &)> change;
    bool accept = true;
    std::vector<std::string> shown; // "id|submit type index|submit text|feedback"

    void install(ScriptedPrompts &prompts)
    {
        prompts.dialogAnswer = [this](QDialog &dialog) {
            auto *id = dialog.findChild<QLineEdit *>("idLineEdit");
            auto *type = dialog.findChild<QComboBox *>("submitTypeCombo");
            auto *text = dialog.findChild<QLineEdit *>("submitTextLineEdit");
            auto *feedback = dialog.findChild<QPlainTextEdit *>("predictionFeedbackPlainTextEdit");
            shown.push_back(str(id->text()) + "|" + std::to_string(type->currentIndex()) + "|" + str(text->text()) +
                            "|" + str(feedback->toPlainText()));
            if (change)
                change(dialog);
            dialog.findChild<QPushButton *>(accept ? "okButton" : "cancelButton")->click();
            return dialog.result();
        };
    }
};

} // namespace

TEST(QuestionGroups, AddsAGroupAfterTheCurrentOneAndOpensItsDialog)
{
    ChapterFolder chapter(kSegments);
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    QPushButton *add = open.picker<QPushButton>("addQuestionGroupButton");
    GroupDialogAnswer answer;
    answer.accept = false;
    answer.install(open.prompts);
    std::vector<std::string> dialogLooks;
    answer.change = [&dialogLooks, &open](QDialog &dialog) {
        auto *ok = dialog.findChild<QPushButton *>("okButton");
        auto *cancel = dialog.findChild<QPushButton *>("cancelButton");
        auto *types = dialog.findChild<QComboBox *>("submitTypeCombo");
        QStringList entries;
        for (int i = 0; i < types->count(); ++i)
            entries << types->itemText(i);
        dialogLooks.push_back(str(dialog.objectName()) + "|" + str(dialog.windowTitle()) + "|" +
                              std::to_string(dialog.width()) + "x" + std::to_string(dialog.height()) + "|" +
                              (dialog.windowModality() == Qt::WindowModal ? "window-modal" : "other") + "|" +
                              (dialog.parentWidget() == &open.editor ? "child" : "orphan") + "|" +
                              str(entries.join(",")) + "|" + (ok->isDefault() ? "ok default" : "") +
                              (ok->autoDefault() || cancel->autoDefault() ? " auto" : ""));
    };

    // The first group current: the new one comes second, in the file and the tree; Cancel keeps its defaults.
    open.select(open.groupRow(0));
    add->click();
    EXPECT_EQ(dialogLooks, std::vector<std::string>{"QuestionGroupDialog|Question Group Editor|372x336|window-modal|"
                                                    "child|Check Answer,Submit,Submit All,Record Prediction,Test "
                                                    "Yourself|ok default"});
    EXPECT_EQ(answer.shown, std::vector<std::string>{"New Question Group|0||"});
    EXPECT_EQ(groupLayout(chapter), "Alpha,New Question Group,Beta|Gamma,Delta");
    EXPECT_EQ(groupRows(open.tree()), "Alpha,New Question Group,Beta,Gamma,Delta");
    EXPECT_EQ(open.tree()->currentItem(), open.groupRow(1));
    std::unique_ptr<jovXMLElement> root = chapter.read();
    const jovXMLElement *added = savedGroup(root, "New Question Group");
    ASSERT_TRUE(added);
    EXPECT_EQ(childNames(added), "Id,SubmitType");
    EXPECT_EQ(str(added->getChildValue("SubmitType")), "Check Answer");
    EXPECT_EQ(chapter.backup(), QByteArray(kSegments));

    // A question of a group current: after that group. The last group, or no current row: at the very end.
    open.select(open.questionRow(3, 0));
    add->click();
    EXPECT_EQ(groupLayout(chapter), "Alpha,New Question Group,Beta|Gamma,New Question Group,Delta");
    open.select(open.groupRow(5));
    add->click();
    open.tree()->setCurrentItem(nullptr);
    add->click();
    EXPECT_EQ(groupLayout(chapter),
              "Alpha,New Question Group,Beta|Gamma,New Question Group,Delta,New Question Group,New Question Group");
    EXPECT_EQ(open.tree()->topLevelItemCount(), 8);
    EXPECT_EQ(open.tree()->currentItem(), open.groupRow(7));
    EXPECT_EQ(answer.shown.size(), 4u);
    EXPECT_TRUE(open.prompts.shown.empty());

    // The new group's questions land in it: the maps know the new row.
    open.prompts.item = "True/False";
    open.prompts.answers = {QMessageBox::No};
    open.select(open.groupRow(1));
    open.picker<QPushButton>("addQuestionButton")->click();
    EXPECT_EQ(open.groupRow(1)->childCount(), 1);
    root = chapter.read();
    EXPECT_EQ(childNames(savedGroup(root, "New Question Group")), "Id,Question,SubmitType");
}

TEST(QuestionGroups, AddingMakesWhatTheChapterLacks)
{
    struct Case
    {
        const char *xml;
        const char *layout;    // after adding, as groupLayout shows it
        const char *questions; // the children of "Questions"
    } cases[] = {
        {"<chapter><Questions/></chapter>", "New Question Group", "segment"},
        {"<chapter><series>s</series></chapter>", "New Question Group", "segment"},
        {"<chapter><Questions><segment/><segment/></Questions></chapter>", "|New Question Group", "segment,segment"},
        // Groups standing in "Questions" itself: it stays their one segment.
        {"<chapter><Questions><QuestionGroup><Id>Loose</Id></QuestionGroup></Questions></chapter>",
         "(Questions)Loose,New Question Group", "QuestionGroup,QuestionGroup"},
    };
    for (const Case &c : cases) {
        ChapterFolder chapter(c.xml);
        OpenEditor open(chapter);
        if (!open.opened) {
            // A chapter without "Questions" does not open; the editor still holds it.
            ASSERT_EQ(open.prompts.messages(),
                      std::vector<std::string>{"Missing Element / Missing <Questions> element in chapter.xml."});
            open.prompts.shown.clear();
        }
        open.prompts.dialogAnswer = [](QDialog &) { return int(QDialog::Rejected); };
        open.picker<QPushButton>("addQuestionGroupButton")->click();
        EXPECT_EQ(groupLayout(chapter), c.layout) << c.xml;
        std::unique_ptr<jovXMLElement> root = chapter.read();
        EXPECT_EQ(childNames(root->getFirstChild("Questions")), c.questions) << c.xml;
        EXPECT_EQ(str(open.tree()->topLevelItem(open.tree()->topLevelItemCount() - 1)->text(0)),
                  "New Question Group");
        EXPECT_TRUE(open.prompts.shown.empty()) << c.xml;

        // What the picker lists after reading the file again is what it listed before.
        const std::string rows = groupRows(open.tree());
        ASSERT_TRUE(open.editor.configurePickerForChapter(jovString(chapter.module)));
        EXPECT_EQ(groupRows(open.tree()), rows) << c.xml;
    }
}

TEST(QuestionGroups, TheDialogEditsTheGroupsFields)
{
    ChapterFolder chapter(
        "<chapter><Questions><segment>"
        "<QuestionGroup><SubmitText>Go</SubmitText><Id>One</Id><Question><Text>q</Text><TrueFalse/></Question>"
        "<PredictionFeedback>Think again</PredictionFeedback><SubmitType>Record Prediction</SubmitType>"
        "</QuestionGroup>"
        "<QuestionGroup><Id>Two</Id><SubmitType>check answer</SubmitType></QuestionGroup>"
        "</segment></Questions></chapter>");
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    QPushButton *edit = open.picker<QPushButton>("editQuestionGroupButton");
    GroupDialogAnswer answer;
    answer.install(open.prompts);

    // Nothing or a question selected: the dialog does not open.
    open.tree()->clearSelection();
    edit->click();
    open.select(open.questionRow(0, 0));
    edit->click();
    EXPECT_EQ(open.prompts.messages(),
              std::vector<std::string>(2, "No Question Group Selected / Please select a question group first."));
    EXPECT_EQ(open.prompts.shown[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(open.prompts.shown[0].hasParent);
    EXPECT_EQ(open.prompts.dialogsRun, 0);

    // Cancel changes nothing and writes nothing.
    const QByteArray original = chapter.text();
    answer.accept = false;
    answer.change = [](QDialog &dialog) { dialog.findChild<QLineEdit *>("idLineEdit")->setText("Lost"); };
    open.select(open.groupRow(0));
    edit->click();
    EXPECT_EQ(answer.shown.back(), "One|3|Go|Think again");
    EXPECT_EQ(chapter.text(), original);
    EXPECT_FALSE(chapter.hasBackup());
    EXPECT_EQ(str(open.groupRow(0)->text(0)), "One");

    // OK: emptied texts remove their elements, the Id may be empty, the children come in their order.
    answer.accept = true;
    answer.change = [](QDialog &dialog) {
        dialog.findChild<QLineEdit *>("idLineEdit")->clear();
        dialog.findChild<QComboBox *>("submitTypeCombo")->setCurrentIndex(4);
        dialog.findChild<QLineEdit *>("submitTextLineEdit")->clear();
        dialog.findChild<QPlainTextEdit *>("predictionFeedbackPlainTextEdit")->clear();
    };
    edit->click();
    EXPECT_EQ(str(open.groupRow(0)->text(0)), "");
    std::unique_ptr<jovXMLElement> root = chapter.read();
    const jovXMLElement *first = savedGroup(root, "");
    ASSERT_TRUE(first);
    EXPECT_EQ(childNames(first), "Id,Question,SubmitType");
    EXPECT_EQ(str(first->getChildValue("SubmitType")), "Test Yourself");
    EXPECT_EQ(chapter.backup(), original);

    // Texts entered create their elements. A submit type that is no entry opens
    // with none selected, and OK stores it empty.
    answer.change = [](QDialog &dialog) {
        dialog.findChild<QLineEdit *>("submitTextLineEdit")->setText(" Send ");
        dialog.findChild<QPlainTextEdit *>("predictionFeedbackPlainTextEdit")->setPlainText("a < b");
    };
    open.select(open.groupRow(1));
    edit->click();
    EXPECT_EQ(answer.shown.back(), "Two|-1||");
    root = chapter.read();
    const jovXMLElement *second = savedGroup(root, "Two");
    ASSERT_TRUE(second);
    EXPECT_EQ(childNames(second), "Id,PredictionFeedback,SubmitType,SubmitText");
    EXPECT_EQ(str(second->getChildValue("SubmitType")), "");
    EXPECT_EQ(str(second->getChildValue("SubmitText")), " Send ");
    EXPECT_EQ(str(second->getChildValue("PredictionFeedback")), "a < b");

    // An Id equal to another group's is taken as it is.
    answer.change = [](QDialog &dialog) { dialog.findChild<QLineEdit *>("idLineEdit")->setText("Two"); };
    open.select(open.groupRow(0));
    edit->click();
    EXPECT_EQ(groupRows(open.tree()), "Two,Two");
    EXPECT_EQ(open.prompts.shown.size(), 2u);
}

TEST(QuestionGroups, MovesGroupsWithinAndAcrossSegments)
{
    ChapterFolder chapter(kSegments);
    OpenEditor open(chapter);
    AlertRecorder alerts;
    ASSERT_TRUE(open.opened);
    QPushButton *up = open.picker<QPushButton>("moveQuestionGroupUpButton");
    QPushButton *down = open.picker<QPushButton>("moveQuestionGroupDownButton");

    // The very first up and the very last down: nothing changes, nothing is written.
    open.select(open.groupRow(0));
    EXPECT_FALSE(open.editor.moveQuestionGroup(-1));
    open.select(open.groupRow(3));
    down->click();
    EXPECT_EQ(chapter.text(), QByteArray(kSegments));
    EXPECT_FALSE(chapter.hasBackup());

    // The first group of segment 2 up: the end of segment 1; the tree stays.
    open.select(open.groupRow(2));
    EXPECT_TRUE(open.editor.moveQuestionGroup(-1));
    EXPECT_EQ(alerts.alerts, std::vector<std::string>{" / QuestionGroup moved to previous segment"});
    EXPECT_EQ(groupLayout(chapter), "Alpha,Beta,Gamma|Delta");
    EXPECT_EQ(groupRows(open.tree()), "Alpha,Beta,Gamma,Delta");
    EXPECT_EQ(open.tree()->currentItem(), open.groupRow(2));
    EXPECT_EQ(chapter.backup(), QByteArray(kSegments));

    // The last group of segment 1 down: the first child of segment 2.
    down->click();
    EXPECT_EQ(alerts.alerts.back(), " / QuestionGroup moved to next segment");
    EXPECT_EQ(groupLayout(chapter), "Alpha,Beta|Gamma,Delta");
    std::unique_ptr<jovXMLElement> root = chapter.read();
    EXPECT_EQ(childNames(root->getFirstChildFromPath("Questions")->getChildren(jovString("segment"))[1]),
              "QuestionGroup,QuestionGroup");

    // Within a segment: past the neighbouring group (stepping over the comment), tree and file alike.
    open.select(open.groupRow(1));
    up->click();
    EXPECT_EQ(groupLayout(chapter), "Beta,Alpha|Gamma,Delta");
    EXPECT_EQ(groupRows(open.tree()), "Beta,Alpha,Gamma,Delta");
    EXPECT_EQ(open.tree()->currentItem(), open.groupRow(0));
    root = chapter.read();
    EXPECT_EQ(childNames(root->getFirstChildFromPath("Questions:segment")), "QuestionGroup,QuestionGroup,#");
    EXPECT_EQ(open.groupRow(1)->childCount(), 2);
    EXPECT_EQ(alerts.alerts.size(), 2u);

    // A question selected: a warning, no move.
    const QByteArray before = chapter.text();
    open.select(open.questionRow(1, 0));
    up->click();
    EXPECT_EQ(open.prompts.messages(),
              std::vector<std::string>{"No Question Group Selected / Please select a question group first."});
    EXPECT_EQ(chapter.text(), before);

    // Groups standing in "Questions" itself move among themselves.
    ChapterFolder loose("<chapter><Questions><QuestionGroup><Id>L1</Id></QuestionGroup>"
                        "<QuestionGroup><Id>L2</Id></QuestionGroup></Questions></chapter>");
    OpenEditor other(loose);
    other.select(other.groupRow(0));
    other.picker<QPushButton>("moveQuestionGroupDownButton")->click();
    EXPECT_EQ(groupLayout(loose), "(Questions)L2,L1");
    EXPECT_EQ(groupRows(other.tree()), "L2,L1");
    EXPECT_EQ(alerts.alerts.size(), 2u);
}

TEST(QuestionGroups, DeletesAGroupWithItsQuestions)
{
    ChapterFolder chapter(kSegments);
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    QPushButton *remove = open.picker<QPushButton>("deleteQuestionGroupButton");

    open.select(open.questionRow(0, 1));
    remove->click();
    EXPECT_EQ(open.prompts.messages(),
              std::vector<std::string>{"No Item Selected / Please select a question group first."});

    // No keeps everything.
    open.prompts.shown.clear();
    open.select(open.groupRow(0));
    open.prompts.answers = {QMessageBox::No};
    remove->click();
    ASSERT_EQ(open.prompts.messages(),
              std::vector<std::string>{"Delete Question Group? / Are you sure you want to delete the question group "
                                       "'Alpha' and all it's questions?"});
    EXPECT_EQ(open.prompts.shown[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(open.prompts.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(chapter.text(), QByteArray(kSegments));
    EXPECT_EQ(groupRows(open.tree()), "Alpha,Beta,Gamma,Delta");

    // Yes: gone from the file and the tree, questions and all.
    open.prompts.shown.clear();
    open.prompts.answers = {QMessageBox::Yes, QMessageBox::Ok};
    remove->click();
    EXPECT_EQ(open.prompts.messages(),
              (std::vector<std::string>{"Delete Question Group? / Are you sure you want to delete the question group "
                                        "'Alpha' and all it's questions?",
                                        "Question Group Deleted / Question group Alpha deleted from " +
                                            str(chapter.file) + ".  Backup file chapter.xml.bak created."}));
    EXPECT_EQ(open.prompts.shown[1].icon, QMessageBox::Information);
    EXPECT_EQ(groupLayout(chapter), "Beta|Gamma,Delta");
    EXPECT_FALSE(chapter.text().contains("a1"));
    EXPECT_EQ(groupRows(open.tree()), "Beta,Gamma,Delta");
    EXPECT_EQ(chapter.backup(), QByteArray(kSegments));

    // The other groups' questions still open from their rows.
    ASSERT_TRUE(open.open(1, 0));
    EXPECT_EQ(str(open.trueFalse<QPlainTextEdit>("stemTextPlainTextEdit")->toPlainText()), "g1");
    open.trueFalse<QPushButton>("backButton")->click();

    // Groups standing in "Questions" itself leave the file too.
    ChapterFolder loose("<chapter><Questions><QuestionGroup><Id>L1</Id><Question><Text>q</Text><TrueFalse/>"
                        "</Question></QuestionGroup><QuestionGroup><Id>L2</Id></QuestionGroup></Questions></chapter>");
    OpenEditor other(loose);
    other.select(other.groupRow(0));
    other.prompts.answers = {QMessageBox::Yes};
    other.picker<QPushButton>("deleteQuestionGroupButton")->click();
    EXPECT_EQ(groupLayout(loose), "(Questions)L2");
    EXPECT_EQ(groupRows(other.tree()), "L2");

    // A save that fails keeps the change in the editor and says nothing of a backup.
    other.prompts.shown.clear();
    QFile::remove(loose.file);
    other.select(other.groupRow(0));
    other.prompts.answers = {QMessageBox::Yes};
    other.picker<QPushButton>("deleteQuestionGroupButton")->click();
    ASSERT_EQ(other.prompts.shown.size(), 2u);
    EXPECT_EQ(other.prompts.shown[1].title, "Unable to Save");
    EXPECT_EQ(other.tree()->topLevelItemCount(), 0);
}
