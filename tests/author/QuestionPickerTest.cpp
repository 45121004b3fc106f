// The editor window and its picker: opening a chapter, the tree, adding,
// opening, deleting and moving questions, and saving with the backup.
#include "PageFilesLab.h"
#include "QuestionEditorTestSupport.h"

#include "FolderHost.h"
#include "action/ApplicationActions.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace questiontest;

namespace {

// The tests compare saved files and backups with these exact bytes, so a change here changes many
// expectations. A declaration and a comment stand ahead of the root, another comment stands
// between two questions, and fields follow the questions in the first group. Just the first
// question has an Id, which lets a test tell it from the second after a move. Membranes holds a
// true/false and a numerical question; Tables holds one string table.
const char kTwoGroups[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- the cell chapter -->\n"
    "<chapter kind=\"lab\"><series>s</series>\n"
    "<Questions><segment>\n"
    "<QuestionGroup><Id>Membranes</Id>\n"
    "<Question><Id>q1</Id><Text><![CDATA[First <b>stem</b>]]></Text><TrueFalse><CorrectAnswer>true</CorrectAnswer>"
    "</TrueFalse></Question>\n"
    "<!-- between -->\n"
    "<Question><Text><![CDATA[Second stem\nover two lines]]></Text><Numerical><CorrectAnswer>1</CorrectAnswer>"
    "<AnswerRange>0</AnswerRange></Numerical></Question>\n"
    "<PredictionFeedback>p</PredictionFeedback><SubmitType>Submit</SubmitType><SubmitText>go</SubmitText>"
    "</QuestionGroup>\n"
    "</segment><segment>\n"
    "<QuestionGroup><Id>Tables</Id><Question><Text>Fill the table</Text><StringTable><ShowHeadings>t</ShowHeadings>"
    "</StringTable></Question></QuestionGroup>\n"
    "</segment></Questions></chapter>\n";

// Takes column 0 of the direct children in tree order, so one comparison checks the number of
// rows, their stems and their order together.
std::vector<std::string> rowTexts(const QTreeWidgetItem *parent)
{
    std::vector<std::string> texts;
    for (int i = 0; i < parent->childCount(); ++i)
        texts.push_back(str(parent->child(i)->text(0)));
    return texts;
}

// Each half is rounded down by itself, and the order of the divisions matters for odd sizes. On a
// desktop 1080 high, a window 577 high starts at 540 - 288 = 252, while (1080 - 577) / 2 would
// give 251.
QRect centred(int width, int height)
{
    const QWidget *desktop = QApplication::desktop();
    return QRect(desktop->width() / 2 - width / 2, desktop->height() / 2 - height / 2, width, height);
}

} // namespace

TEST(QuestionPicker, OpensTheChapterAsATreeOfGroupsAndQuestions)
{
    ChapterFolder chapter(kTwoGroups);
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    EXPECT_TRUE(open.prompts.shown.empty());
    EXPECT_TRUE(open.editor.isVisible());
    EXPECT_FALSE(open.editor.isModal());
    EXPECT_EQ(open.editor.geometry(), centred(640, 450));
    EXPECT_EQ(str(open.picker<QLabel>("questionGroupsLabel")->text()), "Question Groups For Chapter: cell");
    EXPECT_EQ(str(open.editor.chapterFile()), str(chapter.file));

    QTreeWidget *tree = open.tree();
    EXPECT_EQ(str(tree->headerItem()->text(0)), "Question Groups");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(str(open.groupRow(0)->text(0)), "Membranes");
    // Stems stand in the rows as they are in the file: the markup is neither rendered nor
    // stripped, and the line break inside the CDATA text is kept.
    EXPECT_EQ(rowTexts(open.groupRow(0)),
              (std::vector<std::string>{"First <b>stem</b>", "Second stem\nover two lines"}));
    EXPECT_EQ(rowTexts(open.groupRow(1)), (std::vector<std::string>{"Fill the table"}));
    EXPECT_FALSE(open.groupRow(0)->isExpanded());

    // A folder with a trailing "/" is the same chapter; without segments the
    // groups standing in "Questions" are listed; missing ids and stems read as empty.
    ChapterFolder plain("<chapter><Questions><QuestionGroup><Id>Loose</Id><Question><TrueFalse/></Question>"
                        "</QuestionGroup><QuestionGroup><Question><Text>t</Text></Question></QuestionGroup>"
                        "</Questions></chapter>");
    // The same editor loads a second chapter, and the tree pointer taken above is used again
    // afterwards. The load therefore has to refill the existing tree, not put a new one in its
    // place.
    ASSERT_TRUE(open.editor.configurePickerForChapter(jovString(plain.module + "/")));
    EXPECT_EQ(str(open.picker<QLabel>("questionGroupsLabel")->text()), "Question Groups For Chapter: cell");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(str(open.groupRow(0)->text(0)), "Loose");
    // One empty string, not an empty list: a question without a stem still gets its row, so row
    // positions keep matching question positions.
    EXPECT_EQ(rowTexts(open.groupRow(0)), (std::vector<std::string>{""}));
    EXPECT_EQ(str(open.groupRow(1)->text(0)), "");
    EXPECT_TRUE(open.prompts.shown.empty());
}

TEST(QuestionPicker, ChaptersThatCannotBeOpenedSayWhy)
{
    // Each row is a different stage of failure: no file, XML that does not parse, XML without a
    // root element, and a root without the wanted child. The last row has "questions" in lower
    // case, so it also shows that the element name is matched with its case.
    struct Case
    {
        const char *xml; // null: no chapter.xml at all
        const char *message;
    } cases[] = {
        {nullptr, "Missing chapter.xml file / The chapter.xml file could not be located for this chapter"},
        {"<chapter><a></chapter>", "XML loading failure / Unable to load the chapter.xml file for this chapter."},
        {"<!-- only a comment -->", "XML loading failure / Unable to load the chapter.xml file for this chapter."},
        {"<chapter><questions/></chapter>", "Missing Element / Missing <Questions> element in chapter.xml."},
    };
    for (const Case &c : cases) {
        ChapterFolder chapter(c.xml ? c.xml : "");
        // The folder is first made with an empty file, because the text handed to it may not be
        // null; the file is then taken away for the row that wants none.
        if (!c.xml)
            QFile::remove(chapter.file);
        OpenEditor open(chapter);
        EXPECT_FALSE(open.opened) << c.message;
        EXPECT_FALSE(open.editor.isVisible()) << c.message;
        EXPECT_EQ(open.prompts.messages(), std::vector<std::string>{c.message});
        // This one has to stop the test on failure, since the next lines index the first message
        // and would read past the end of an empty list.
        ASSERT_EQ(open.prompts.shown.size(), 1u);
        EXPECT_EQ(open.prompts.shown[0].icon, QMessageBox::Warning);
        // The editor window is not shown at this point, so the message stands without a parent.
        // Messages that come from the open picker do have one, as the template test checks.
        EXPECT_FALSE(open.prompts.shown[0].hasParent);
    }

    // A chapter that fails to load leaves the one loaded before in place, saves included.
    ChapterFolder good(kTwoGroups);
    ChapterFolder broken("<chapter>");
    OpenEditor open(good);
    ASSERT_TRUE(open.opened);
    EXPECT_FALSE(open.editor.configurePickerForChapter(jovString(broken.module)));
    EXPECT_EQ(str(open.editor.chapterFile()), str(good.file));
    // The save must go to the chapter that is still loaded. Had the failed load switched the path,
    // this would write the good chapter's text over the broken file, which the next line compares.
    EXPECT_TRUE(open.editor.saveChapterXML());
    EXPECT_EQ(broken.text(), "<chapter>");
}

TEST(QuestionPicker, SavesDropWhatStoodOutsideTheRootAndKeepTheFileBefore)
{
    ChapterFolder chapter(kTwoGroups);
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.editor.saveChapterXML());
    const QByteArray first = chapter.text();
    // The output starts straight at the root, so the declaration and the leading comment are gone.
    // Elements are indented with tabs, but the second line of the CDATA stem gets no indent, since
    // that would change the question's text. The comment inside the group is kept.
    EXPECT_TRUE(first.startsWith("<chapter kind=\"lab\">\n\t<series>s</series>\n\t<Questions>\n")) << first.data();
    EXPECT_TRUE(first.contains("\t\t\t\t\t<Text><![CDATA[Second stem\nover two lines]]></Text>\n"));
    EXPECT_TRUE(first.contains("<!-- between -->"));
    EXPECT_EQ(chapter.backup(), QByteArray(kTwoGroups));

    ASSERT_TRUE(open.editor.saveChapterXML());
    // The second save moves the first save's text into the backup, so the original is no longer
    // kept anywhere. That both files are now equal also shows that saving an unchanged chapter
    // gives the same bytes again.
    EXPECT_EQ(chapter.backup(), first);
    EXPECT_EQ(chapter.text(), first);

    // chapter.xml gone from disk: nothing is written, and the author is told.
    QFile::remove(chapter.file);
    EXPECT_FALSE(open.editor.saveChapterXML());
    EXPECT_FALSE(QFileInfo::exists(chapter.file));
    // The list of messages is not cleared in this test, so the counts add up: one after this
    // failed save, two after the next.
    ASSERT_EQ(open.prompts.shown.size(), 1u);
    EXPECT_EQ(open.prompts.shown[0].title, "Unable to Save");
    EXPECT_NE(open.prompts.shown[0].text.find(str(chapter.file)), std::string::npos);

    // The new text cannot be written: the file keeps what it had, and the author is told.
    ASSERT_TRUE(testsupport::writeAll(chapter.file, first));
    // A folder with something in it now has the name chapter.xml plus ".tmp", where the save would
    // put its new text. The save fails there without any change to permissions, and chapter.xml
    // itself must stay as it was.
    ASSERT_TRUE(QDir().mkpath(chapter.file + ".tmp/x"));
    EXPECT_FALSE(open.editor.saveChapterXML());
    EXPECT_EQ(chapter.text(), first);
    ASSERT_EQ(open.prompts.shown.size(), 2u);
    EXPECT_EQ(open.prompts.shown[1].title, "Unable to Save");
    EXPECT_EQ(open.prompts.shown[1].icon, QMessageBox::Warning);
}

TEST(QuestionPicker, AddsQuestionsFromTheTemplate)
{
    ChapterFolder chapter(kTwoGroups);
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    QPushButton *add = open.picker<QPushButton>("addQuestionButton");

    // A group row selected: the new question follows the group's last question.
    open.select(open.groupRow(0));
    // The replies are set before the click, because the click runs the type chooser and the
    // message box to their end before it returns: item answers the chooser, answers the boxes.
    open.prompts.item = "True/False";
    open.prompts.answers = {QMessageBox::No};
    add->click();
    // The whole chooser is compared as one string, so adding, renaming or reordering a question
    // type needs a change here too.
    EXPECT_EQ(open.prompts.itemPrompts,
              std::vector<std::string>{"QInputDialog::getItem()|New Question Type:|True/False,Multiple Choice,"
                                       "Numerical,List,String Table,Number Table,Essay|0|fixed"});
    EXPECT_EQ(open.prompts.messages(),
              std::vector<std::string>{"Question Added / True/False question added to group Membranes.  Edit "
                                       "question now?"});
    // Adding offers Yes as the default, while deleting offers No, so pressing Enter does not
    // remove a question.
    EXPECT_EQ(open.prompts.shown[0].defaultButton, QMessageBox::Yes);
    EXPECT_EQ(rowTexts(open.groupRow(0)), (std::vector<std::string>{"First <b>stem</b>", "Second stem\nover two lines",
                                                                    "New true/false question"}));
    // The new row becomes the current one even when the author declines to edit it, and no panel
    // opens. Rows count from 0, so the group's third question is row 2.
    EXPECT_EQ(open.tree()->currentItem(), open.questionRow(0, 2));
    EXPECT_EQ(open.editor.openQuestion(), nullptr);
    auto saved = chapter.read();
    const jovXMLElement *group = jovXMLElement::getFirstChildFromPath(saved.get(), "Questions:segment:QuestionGroup");
    // Whatever is not a group's own child (the comment) follows them.
    EXPECT_EQ(childNames(group), "Id,Question,Question,Question,PredictionFeedback,SubmitType,SubmitText,#");
    EXPECT_EQ(str(group->getChildren(jovString("Question"))[2]->getChildValue("Text")), "New true/false question");
    EXPECT_TRUE(chapter.hasBackup());

    // The second question selected: the new one comes third, in the file and the tree;
    // answering Yes opens it.
    open.select(open.questionRow(0, 1));
    open.prompts.item = "Numerical";
    open.prompts.answers = {QMessageBox::Yes};
    add->click();
    // The new question is put behind the selected row 1 and gets index 2, which pushes the
    // true/false question added before to index 3.
    EXPECT_EQ(rowTexts(open.groupRow(0)), (std::vector<std::string>{"First <b>stem</b>", "Second stem\nover two lines",
                                                                    "New numerical question", "New true/false question"}));
    saved = chapter.read();
    // The group has to be looked up again: the earlier pointer led into the document that the new
    // reading has just replaced.
    group = jovXMLElement::getFirstChildFromPath(saved.get(), "Questions:segment:QuestionGroup");
    EXPECT_EQ(str(group->getChildren(jovString("Question"))[2]->getChildValue("Text")), "New numerical question");
    ASSERT_TRUE(open.editor.openQuestion());
    EXPECT_EQ(str(open.editor.openPanel()), "numerical");
    // Opening a question resizes the window from the picker's 640 by 450 to the panel's 710 by 577
    // and centres it again.
    EXPECT_EQ(open.editor.geometry(), centred(710, 577));
    EXPECT_EQ(str(open.numerical<QPlainTextEdit>("stemTextPlainTextEdit")->toPlainText()), "New numerical question");
}

TEST(QuestionPicker, AddingStopsAtAMissingTemplateOrTypeAndWritesNothing)
{
    struct Case
    {
        const char *templateText; // null: no template file
        const char *type;         // empty: the chooser is cancelled
        bool selectRow;
        const char *message; // "{template}" stands for the template's path
    } cases[] = {
        {"", "True/False", false, ""},
        {nullptr, "True/False", true,
         "Missing Template File / Unable to locate the template file: {template}.  Cannot create new question."},
        {"<t><Questions/></t>", "", true, ""},
        {"<t><Questions>", "Essay", true,
         "Error Loading Template / Unable to load template file {template}.  Cannot create question."},
        {"<t><Questions><segment><QuestionGroup><Id>list</Id><Question><Text>x</Text></Question></QuestionGroup>"
         "</segment></Questions></t>",
         "List", true, "Unable to Find Question Template / Unable to find template question type: List.  Cannot "
                       "create question."},
    };
    for (const Case &c : cases) {
        ChapterFolder chapter(kTwoGroups);
        // Null and "" differ here: "" writes an empty template, null removes the one the folder
        // came with. In the first row no question or group is selected, and the empty template
        // brings no loading message, so the missing selection ends the action quietly.
        if (c.templateText)
            ASSERT_TRUE(testsupport::writeAll(chapter.templateFile(), c.templateText));
        else
            QFile::remove(chapter.templateFile());
        OpenEditor open(chapter);
        ASSERT_TRUE(open.opened);
        if (c.selectRow)
            open.select(open.groupRow(0));
        open.prompts.item = c.type;
        open.picker<QPushButton>("addQuestionButton")->click();

        std::string expected = c.message;
        const size_t at = expected.find("{template}");
        // The placeholder is 10 characters long, counting its braces. Rows without it must skip
        // the replacement, as replacing at npos would throw.
        if (at != std::string::npos)
            expected.replace(at, 10, str(chapter.templateFile()));
        // An empty message means that no box may appear at all, not that a box with empty text
        // may.
        EXPECT_EQ(open.prompts.messages(), expected.empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{expected});
        if (!expected.empty()) {
            EXPECT_EQ(open.prompts.shown[0].icon, QMessageBox::Critical);
            EXPECT_TRUE(open.prompts.shown[0].hasParent);
        }
        EXPECT_EQ(open.groupRow(0)->childCount(), 2) << c.message;
        // The bytes still have the leading comment, which a save would drop. So this catches a
        // save even if no question was added to it.
        EXPECT_EQ(chapter.text(), QByteArray(kTwoGroups)) << c.message;
        EXPECT_FALSE(chapter.hasBackup()) << c.message;
    }
}

// A chapter that is a page's file (written from a page's text) stays the
// page's when it is saved, and so does its backup; a chapter that took in a
// question of a page's template is saved as the page's. The lab reads them
// back as the page's, also after a restart: their planted tag moves no
// folder, their spaced value stays one argument. The lab's own chapter and
// template give the lab's files, also over a page's earlier backup.
TEST(QuestionPicker, SavesOfAPagesChapterOrTemplateAreThePagesAndSoIsTheBackup)
{
    QTemporaryDir root;
    const pagefilestest::LabWithPageFiles lab(root.path());
    testsupport::FolderHost host;
    host.saveDir = jovString(root.path() + "/save");
    vornik::ActionManager::setHost(&host);
    // The first four flags set up a case; the last two say whose the chapter and its backup must
    // be after the save.
    struct Row
    {
        const char *what;
        bool pageChapter;  // the chapter was written from a page's text
        bool pageTemplate; // so was the question template
        bool pageBackup;   // and the backup left by an earlier save
        bool add;          // a question is added from the template (which saves), else the chapter is saved
        bool pageSaved;    // the chapter saved is a page's
        bool pageKept;     // the backup is a page's
    };
    // The backup holds the chapter as it was before the save, so it follows the old chapter and
    // not the new one. In the second row the page's template makes the saved chapter a page's,
    // while its backup is still the lab's.
    const std::vector<Row> rows = {
        {"a page's chapter, saved", true, false, false, false, true, true},
        {"the lab's chapter, a page's template question added", false, true, false, true, true, false},
        {"the lab's chapter, the lab's template question added", false, false, false, true, false, false},
        {"the lab's chapter saved over a page's backup", false, false, true, false, false, false},
    };
    for (const Row &row : rows) {
        for (const QString &value : {lab.plantedTag(), lab.spacedValue()}) {
            SCOPED_TRACE(std::string(row.what) + ", " + str(value));
            std::string text = kTwoGroups;
            // 14 is the length of "Fill the table". The value goes into the second group, so a
            // question added to the first one leaves it alone.
            text.replace(text.find("Fill the table"), 14, value.toStdString());
            ChapterFolder chapter(text);
            // A backup is there beforehand, so the last row can mark it as a page's and check that
            // the save's new backup does not inherit the mark.
            ASSERT_TRUE(testsupport::writeAll(chapter.file + ".bak", "<chapter/>"));
            const auto list = [](const QString &file, bool page) {
                if (page)
                    jovTools::pagefiles::notePageTextFile(jovString(file));
            };
            list(chapter.file, row.pageChapter);
            list(chapter.templateFile(), row.pageTemplate);
            list(chapter.file + ".bak", row.pageBackup);
            // The files are marked before the editor opens, so their origin is known both when the
            // chapter is loaded and when it is saved.
            OpenEditor open(chapter);
            ASSERT_TRUE(open.opened);
            if (row.add) {
                open.select(open.groupRow(0));
                open.prompts.item = "True/False";
                open.prompts.answers = {QMessageBox::No};
                open.picker<QPushButton>("addQuestionButton")->click();
            } else {
                ASSERT_TRUE(open.editor.saveChapterXML());
            }
            // Without the value in the saved file, the readings below would find no effect for a
            // plain lack of text and would prove nothing.
            ASSERT_TRUE(chapter.text().contains(value.toUtf8()));
            for (const bool restart : {false, true}) {
                SCOPED_TRACE(restart ? "after a restart" : "");
                if (restart)
                    jovTools::pagefiles::rereadPageTextFileList();
                for (const auto &made : {std::make_pair(chapter.file, row.pageSaved),
                                         std::make_pair(chapter.file + ".bak", row.pageKept)}) {
                    SCOPED_TRACE(str(made.first));
                    EXPECT_EQ(vornik::appactions::pageCouldHaveWritten(jovString(made.first)), made.second);
                    // The backup of the lab's chapter holds its value only when it is the first save's.
                    if (!made.first.endsWith(".bak") || !row.add) {
                        const pagefilestest::LabWithPageFiles::Read read = lab.labReads(made.first);
                        // A page's file must show neither effect, whichever value it holds. For
                        // the lab's files each value has its own proof: the planted tag moves the
                        // folder, the spaced value falls apart into arguments.
                        if (made.second) {
                            EXPECT_FALSE(read.moved);
                            EXPECT_FALSE(read.apart);
                        } else if (value == lab.plantedTag()) {
                            EXPECT_TRUE(read.moved);
                        } else {
                            EXPECT_TRUE(read.apart);
                        }
                    }
                }
            }
        }
    }
    // The host is a local of this test, and the manager holds its address, so it must be let go
    // before the test returns.
    vornik::ActionManager::setHost(nullptr);
}

TEST(QuestionPicker, MovesAndDeletesQuestionsWithinTheirGroup)
{
    ChapterFolder chapter(kTwoGroups);
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    QPushButton *up = open.picker<QPushButton>("moveQuestionUpButton");
    QPushButton *down = open.picker<QPushButton>("moveQuestionDownButton");
    QPushButton *remove = open.picker<QPushButton>("deleteQuestionButton");

    // Past the start of the group: nothing moves and nothing is written.
    open.select(open.questionRow(0, 0));
    up->click();
    EXPECT_EQ(rowTexts(open.groupRow(0)), (std::vector<std::string>{"First <b>stem</b>", "Second stem\nover two lines"}));
    EXPECT_EQ(chapter.text(), QByteArray(kTwoGroups));
    EXPECT_FALSE(chapter.hasBackup());

    // Down: swapped with the second question, across the comment between them.
    down->click();
    EXPECT_EQ(rowTexts(open.groupRow(0)), (std::vector<std::string>{"Second stem\nover two lines", "First <b>stem</b>"}));
    EXPECT_EQ(open.tree()->currentItem(), open.questionRow(0, 1));
    auto saved = chapter.read();
    const jovXMLElement *group = jovXMLElement::getFirstChildFromPath(saved.get(), "Questions:segment:QuestionGroup");
    // The first question is taken out and put behind the second. The comment stays in its place
    // and so ends up ahead of both: "Id, question, comment, question" becomes "Id, comment,
    // question, question".
    EXPECT_EQ(childNames(group), "Id,#,Question,Question,PredictionFeedback,SubmitType,SubmitText");
    EXPECT_EQ(str(group->getChildren(jovString("Question"))[1]->getChildValue("Id")), "q1");
    EXPECT_EQ(chapter.backup(), QByteArray(kTwoGroups));
    // Past the end: nothing.
    const QByteArray afterMove = chapter.text();
    down->click();
    // A save here would have put the moved text into the backup. That the backup still holds the
    // original shows that the click past the end wrote nothing, not even the same text again.
    EXPECT_EQ(chapter.backup(), QByteArray(kTwoGroups));
    EXPECT_EQ(chapter.text(), afterMove);

    // With a group selected the question buttons only say so.
    open.select(open.groupRow(0));
    up->click();
    down->click();
    remove->click();
    open.picker<QPushButton>("editQuestionButton")->click();
    // The comparison is exact: four clicks leave three messages, in the order of the clicks, and
    // the double space in two of them is part of the text.
    EXPECT_EQ(open.prompts.messages(),
              (std::vector<std::string>{"No Question Selected / Please select a question  first.",
                                        "No Question Selected / Please select a question  first.",
                                        "No Question Selected / Please select a question first."}));
    EXPECT_EQ(open.editor.openQuestion(), nullptr);
    EXPECT_EQ(chapter.text(), afterMove);

    // Deleting asks first; No keeps the question.
    open.prompts.shown.clear();
    open.select(open.questionRow(0, 0));
    open.prompts.answers = {QMessageBox::No};
    remove->click();
    ASSERT_EQ(open.prompts.messages(),
              std::vector<std::string>{"Delete Question? / Are you sure you want to delete this question?"});
    EXPECT_EQ(open.prompts.shown[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(open.groupRow(0)->childCount(), 2);
    EXPECT_EQ(chapter.text(), afterMove);
    open.prompts.answers = {QMessageBox::Yes};
    remove->click();
    // The row was not selected again after the No, so the selection has to outlast the declined
    // question. Row 0 was the second stem since the move, which leaves the first stem.
    EXPECT_EQ(rowTexts(open.groupRow(0)), (std::vector<std::string>{"First <b>stem</b>"}));
    saved = chapter.read();
    group = jovXMLElement::getFirstChildFromPath(saved.get(), "Questions:segment:QuestionGroup");
    EXPECT_EQ(childNames(group), "Id,#,Question,PredictionFeedback,SubmitType,SubmitText");
    // The backup is the text from just before the deletion, so the deletion saved exactly once; a
    // second save would have replaced it with the new text.
    EXPECT_EQ(chapter.backup(), afterMove);
}

TEST(QuestionPicker, KindsWithoutAPanelOpenNothing)
{
    ChapterFolder chapter(kTwoGroups);
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    open.select(open.questionRow(1, 0));
    // A double click opens like "Edit".
    Q_EMIT open.tree()->itemDoubleClicked(open.questionRow(1, 0), 0);
    EXPECT_EQ(open.prompts.messages(),
              std::vector<std::string>{"Unsupported Question Type / This question type is not supported.  Please "
                                       "edit this question manually"});
    EXPECT_EQ(open.prompts.shown[0].icon, QMessageBox::Information);
    EXPECT_EQ(open.editor.openQuestion(), nullptr);
    EXPECT_TRUE(open.picker<QTreeWidget>("questionGroupTree")->isVisible());
    // The window keeps the picker's size and place, which shows that the change to a panel was not
    // begun before the question was turned down.
    EXPECT_EQ(open.editor.geometry(), centred(640, 450));
    EXPECT_FALSE(open.editor.questionChanged());
    EXPECT_EQ(chapter.text(), QByteArray(kTwoGroups));

    // Closing the window with the picker shown asks nothing.
    open.editor.close();
    EXPECT_FALSE(open.editor.isVisible());
    EXPECT_EQ(open.prompts.shown.size(), 1u);
}

TEST(QuestionPicker, TheProgramsOneEditorOpensOnAChapter)
{
    ChapterFolder chapter(kTwoGroups);
    QuestionEditor *editor = QuestionEditor::openForChapter(jovString(chapter.module));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), nullptr);
    EXPECT_EQ(editor->questionTree()->topLevelItemCount(), 2);
    // The same pointer must come back, since the program shares one editor window. The trailing
    // "/" must not make it count as another chapter or need another window.
    EXPECT_EQ(QuestionEditor::openForChapter(jovString(chapter.module + "/")), editor);
    // The editor belongs to the program and not to this test, so it is hidden and not deleted.
    editor->hide();
}

TEST(QuestionPicker, TheDemoLabsChapterOpensWithoutAMessage)
{
    const QString lab = QStringLiteral(VORNIK_SOURCE_DIR "/labs/duckweed_pond");
    if (!QFileInfo::exists(lab + "/instructions_source/chapter.xml"))
        GTEST_SKIP() << "the demo lab has no chapter.xml";
    // Declared before the editor, which is given its address, so the prompts are destroyed after
    // the editor.
    ScriptedPrompts prompts;
    QuestionEditor editor;
    editor.setPrompts(&prompts);
    EXPECT_TRUE(editor.configurePickerForChapter(jovString(lab)));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_GT(editor.questionTree()->topLevelItemCount(), 0);
    editor.setPrompts(nullptr);
}
