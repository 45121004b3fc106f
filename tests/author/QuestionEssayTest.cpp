// The essay panel: the rubric's categories in their combo box with the
// commands add, delete and rename, and the points and description of the
// category shown written back into the question.
#include "QuestionEditorTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopWidget>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace questiontest;

namespace {

// Writes the children in the order Label, Description, Points, and the checks of saved files
// expect a category from here to keep that order. Label and Description go into CDATA, so
// characters such as < need no escaping, but a text holding "]]>" would end its section early.
std::string essayCategory(const char *label, const char *points, const char *description)
{
    return std::string("<Category><Label><![CDATA[") + label + "]]></Label><Description><![CDATA[" + description +
           "]]></Description><Points>" + points + "</Points></Category>";
}

// The tests spell out these labels, points and descriptions, and the order Rows, Columns, Rubric,
// in their expected strings, so a change here has to be followed there. The points 3, 2 and 1
// differ so that a value shown for the wrong category is noticed.
const std::string kThreeCategories = "<Question><Text>Explain</Text><Essay><Rows>6</Rows><Columns>60</Columns><Rubric>" +
                                     essayCategory("Content", "3", "What is said") +
                                     essayCategory("Form", "2", "How it is said") +
                                     essayCategory("Sources", "1", "Where it comes from") +
                                     "</Rubric></Essay></Question>";

// The entries of a combo box, joined by ",".
std::string essayEntries(const QComboBox *combo)
{
    // The comma goes before every entry but the first, so a category with an empty label still
    // leaves its mark: an empty one followed by "Evidence" gives ",Evidence,-------,...".
    std::string entries;
    for (int i = 0; i < combo->count(); ++i)
        entries += (i ? "," : "") + str(combo->itemText(i));
    return entries;
}

// "label:points:description" of each category of the open question's rubric.
std::string rubricOf(const QuestionEditor &editor)
{
    const jovXMLElement *rubric = jovXMLElement::getFirstChildFromPath(editor.openQuestion(), "Essay:Rubric");
    // Keeps two cases apart: "(no rubric)" means the element is missing, while an empty result
    // means a rubric without categories.
    if (!rubric)
        return "(no rubric)";
    // Each category adds at least its two colons, so the text is empty only before the first one
    // and the "|" is placed correctly even when a label is empty, as in ":3:What is
    // said|Evidence:1:Where it comes from".
    std::string text;
    for (const jovXMLElement *category : rubric->getChildren(jovString("Category")))
        text += (text.empty() ? "" : "|") + str(category->getChildValue("Label")) + ":" +
                str(category->getChildValue("Points")) + ":" + str(category->getChildValue("Description"));
    return text;
}

// The questions of the first group of the editor's chapter in memory.
std::vector<jovXMLElement *> questionsOfChapter(const QuestionEditor &editor)
{
    // Looks at the editor's own tree, not at the file. The pointers returned belong to that tree,
    // and callers pick a question by its position in the group.
    const jovXMLElement *group =
        jovXMLElement::getFirstChildFromPath(editor.chapter(), "Questions:segment:QuestionGroup");
    return group ? group->getChildren(jovString("Question")) : std::vector<jovXMLElement *>{};
}

// Chooses an entry as the author does: highlighting it in the open list, then selecting it.
void chooseEntry(QComboBox *combo, const char *text)
{
    // The first exact match wins. Categories stand before the commands, so a category that bears a
    // command's name is the one found.
    const int index = combo->findText(QString::fromUtf8(text));
    // A failed assertion leaves only this helper; the calling test goes on with the entry it had.
    ASSERT_GE(index, 0) << text;
    // Setting the index from code does not emit highlighted, so the signal is sent by hand, and
    // before the index changes, as it would be with an open list.
    Q_EMIT combo->highlighted(index);
    combo->setCurrentIndex(index);
}

// The inherited constructor opens the chapter but no question, so a test calls open() before it
// relies on what the panel shows. Each accessor looks its widget up anew; a missing one records a
// failure and gives null, so shown() needs all three to exist.
struct EssayEditor : OpenEditor
{
    using OpenEditor::OpenEditor;
    QComboBox *combo() const { return essay<QComboBox>("categoryCombo"); }
    QLineEdit *points() const { return essay<QLineEdit>("categoryPointsLineEdit"); }
    QPlainTextEdit *description() const { return essay<QPlainTextEdit>("categoryDescriptionPlainTextEdit"); }
    // Joins label, points and description as displayed, for example "Content|3|What is said". With
    // no entry selected and empty fields it gives "||".
    std::string shown() const
    {
        return str(combo()->currentText()) + "|" + str(points()->text()) + "|" + str(description()->toPlainText());
    }
};

} // namespace

TEST(QuestionEssay, OpensWithTheRubricsCategories)
{
    // Three shapes of essay, opened below by position: 0 has a full rubric, 1 has none, and 2 has
    // a category named like a command followed by one that holds only a label.
    ChapterFolder chapter(chapterWithQuestions(
        {kThreeCategories,
         "<Question><Text>Bare</Text><Essay><Rows>2</Rows></Essay></Question>",
         "<Question><Text>Odd</Text><Essay><Rubric>" + essayCategory("Add category", "5", "a category") +
             "<Category><Label>Half</Label></Category></Rubric></Essay></Question>"}));
    EssayEditor open(chapter);
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.open(0, 0));

    EXPECT_EQ(str(open.editor.openPanel()), "essay");
    const QWidget *desktop = QApplication::desktop();
    // The window is centred: 352 and 324 are half of 704 and 648. On a desktop of 1920 by 1080 its
    // corner is at 960 - 352 = 608 and 540 - 324 = 216.
    EXPECT_EQ(open.editor.geometry(), QRect(desktop->width() / 2 - 352, desktop->height() / 2 - 324, 704, 648));
    EXPECT_EQ(essayEntries(open.combo()),
              "Content,Form,Sources,-------,Add category,Delete category,Rename category");
    EXPECT_EQ(open.shown(), "Content|3|What is said");
    EXPECT_EQ(str(open.essay<QPlainTextEdit>("stemTextPlainTextEdit")->toPlainText()), "Explain");
    // Filling the fields while opening must not count as an edit.
    EXPECT_FALSE(open.editor.questionChanged());

    // The correct and incorrect feedback are not part of this panel: nothing of them is painted.
    QWidget *panel = open.editor.findChild<QWidget *>("QuestionEssayWidget");
    QImage image(panel->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it gets a known colour before the panel paints over
    // it.
    image.fill(Qt::black);
    panel->render(&image);
    for (const char *name : {"correctFeedbackTextEdit", "incorrectFeedbackTextEdit"}) {
        const QWidget *edit = open.essay<QWidget>(name);
        EXPECT_FALSE(edit->isVisible()) << name;
        // The pixel near the lower left corner stands for the bare background. geometry() is
        // relative to the edit's parent, so this point is right only while that parent shares the
        // panel's origin.
        EXPECT_EQ(image.pixel(edit->geometry().center()), image.pixel(QPoint(2, panel->height() - 2))) << name;
    }
    const QWidget *description = open.description();
    // The counterpart of the checks above: the description is painted and must differ from the
    // background. Without it, an image on which nothing was drawn would pass as well. mapTo gives
    // panel coordinates however deeply the widget is nested.
    EXPECT_NE(image.pixel(description->mapTo(panel, description->rect().center())),
              image.pixel(QPoint(2, panel->height() - 2)));

    // Another category is shown, and counts as a change; the separator returns to the category shown.
    chooseEntry(open.combo(), "Form");
    EXPECT_EQ(open.shown(), "Form|2|How it is said");
    EXPECT_TRUE(open.editor.questionChanged());
    chooseEntry(open.combo(), "Content");
    chooseEntry(open.combo(), "-------");
    EXPECT_EQ(open.shown(), "Content|3|What is said");
    EXPECT_EQ(open.combo()->currentIndex(), 0);
    open.prompts.answers = {QMessageBox::Discard};
    open.essay<QPushButton>("backButton")->click();

    // Without a rubric: no entry selected, empty fields, and what is typed there goes nowhere.
    ASSERT_TRUE(open.open(0, 1));
    EXPECT_EQ(essayEntries(open.combo()), "-------,Add category,Delete category,Rename category");
    EXPECT_EQ(open.combo()->currentIndex(), -1);
    EXPECT_EQ(open.shown(), "||");
    open.points()->setText("9");
    open.essay<QPushButton>("backButton")->click();
    EXPECT_EQ(childNames(questionsOfChapter(open.editor)[1]->getFirstChild("Essay")), "Rows");
    // The fixture gave this question only Text and Essay; after the visit a Points child stands
    // between them. The "9" typed into the category's points created no rubric.
    EXPECT_EQ(childNames(questionsOfChapter(open.editor)[1]), "Text,Points,Essay");

    // A category named like a command is a category; a category lacking
    // children shows them empty and gets them when written.
    open.prompts.shown.clear();
    ASSERT_TRUE(open.open(0, 2));
    EXPECT_EQ(open.shown(), "Add category|5|a category");
    EXPECT_EQ(open.combo()->currentIndex(), 0);
    chooseEntry(open.combo(), "Half");
    EXPECT_EQ(open.shown(), "Half||");
    chooseEntry(open.combo(), "Add category");
    EXPECT_EQ(open.shown(), "Add category|5|a category");
    // The add command asks for its label through askText, which records each request, so an empty
    // list shows that choosing the category did not run the command.
    EXPECT_TRUE(open.prompts.textPrompts.empty());
    chooseEntry(open.combo(), "Half");
    open.prompts.answers = {QMessageBox::Save};
    open.essay<QPushButton>("backButton")->click();
    // Parses the file again, so the check covers what was saved and not the tree in memory. The
    // root owns all elements taken from it and has to outlive their use.
    std::unique_ptr<jovXMLElement> root = chapter.read();
    const jovXMLElement *half =
        root->getFirstChildFromPath("Questions:segment:QuestionGroup")->getChildren(jovString("Question"))[2]
            ->getFirstChildFromPath("Essay:Rubric")->getChildren(jovString("Category"))[1];
    // Only Label was there before; the missing children follow it as Description, then Points. A
    // category made by the add command has Points before Description instead.
    EXPECT_EQ(childNames(half), "Label,Description,Points");
}

TEST(QuestionEssay, AddsDeletesAndRenamesCategories)
{
    ChapterFolder chapter(chapterWithQuestions({kThreeCategories}));
    EssayEditor open(chapter);
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.open(0, 0));

    // Cancelled or empty: nothing is added and the current category is shown again.
    open.prompts.texts = {{"Lost", false}, {"", true}};
    // Each choice takes one scripted answer from the front: first the cancelled "Lost", then the
    // confirmed empty text.
    chooseEntry(open.combo(), "Add category");
    chooseEntry(open.combo(), "Add category");
    // Both requests offer "New Choice" as the text to start from. A request without a parent would
    // end in "|no parent".
    EXPECT_EQ(open.prompts.textPrompts,
              std::vector<std::string>(2, "Add New Category|Category Label:|New Choice"));
    EXPECT_EQ(open.shown(), "Content|3|What is said");
    EXPECT_EQ(rubricOf(open.editor), "Content:3:What is said|Form:2:How it is said|Sources:1:Where it comes from");

    // Added: the last category, shown, before the separator.
    open.prompts.texts = {{"Style", true}};
    chooseEntry(open.combo(), "Add category");
    EXPECT_EQ(essayEntries(open.combo()),
              "Content,Form,Sources,Style,-------,Add category,Delete category,Rename category");
    // A new category starts with 0 points and a description made from its label.
    EXPECT_EQ(open.shown(), "Style|0|Style category description");
    EXPECT_TRUE(open.editor.questionChanged());
    const jovXMLElement *added =
        jovXMLElement::getFirstChildFromPath(open.editor.openQuestion(), "Essay:Rubric")->getChildren(
            jovString("Category"))[3];
    EXPECT_EQ(childNames(added), "Label,Points,Description");
    EXPECT_TRUE(added->getFirstChild("Label")->getValueIsCData());
    EXPECT_TRUE(added->getFirstChild("Description")->getValueIsCData());

    // Deleting: No keeps it; the middle one gives way to the next, the last to the one before, the only one to none.
    open.prompts.answers = {QMessageBox::No};
    chooseEntry(open.combo(), "Form");
    chooseEntry(open.combo(), "Delete category");
    EXPECT_EQ(open.prompts.messages(),
              std::vector<std::string>{"Remove Category? / Are you sure you want to remove category 'Form'?"});
    EXPECT_FALSE(open.prompts.shown[0].hasParent);
    EXPECT_EQ(open.prompts.shown[0].defaultButton, QMessageBox::NoButton);
    EXPECT_EQ(open.shown(), "Form|2|How it is said");
    open.prompts.answers = {QMessageBox::Yes};
    // After No the combo box is back on "Form", so the command can be chosen again at once.
    // Removing index 1 of Content, Form, Sources, Style moves Sources to index 1, and it is shown.
    chooseEntry(open.combo(), "Delete category");
    EXPECT_EQ(open.shown(), "Sources|1|Where it comes from");
    EXPECT_EQ(rubricOf(open.editor),
              "Content:3:What is said|Sources:1:Where it comes from|Style:0:Style category description");
    chooseEntry(open.combo(), "Style");
    open.prompts.answers = {QMessageBox::Yes};
    // Style is last, at index 2, so nothing follows it and Sources at index 1 is shown.
    chooseEntry(open.combo(), "Delete category");
    EXPECT_EQ(open.shown(), "Sources|1|Where it comes from");
    EXPECT_EQ(essayEntries(open.combo()),
              "Content,Sources,-------,Add category,Delete category,Rename category");

    // Renaming: the label follows, an empty one too; cancelled, nothing changes.
    open.prompts.texts = {{"Evidence", true}};
    chooseEntry(open.combo(), "Rename category");
    EXPECT_EQ(open.prompts.textPrompts.back(),
              "Rename Category|Please enter the new name for category 'Sources'?|Sources");
    EXPECT_EQ(open.shown(), "Evidence|1|Where it comes from");
    open.prompts.texts = {{"Ignored", false}};
    chooseEntry(open.combo(), "Rename category");
    EXPECT_EQ(open.shown(), "Evidence|1|Where it comes from");
    chooseEntry(open.combo(), "Content");
    open.prompts.texts = {{"", true}};
    chooseEntry(open.combo(), "Rename category");
    EXPECT_EQ(essayEntries(open.combo()), ",Evidence,-------,Add category,Delete category,Rename category");
    EXPECT_EQ(open.combo()->currentIndex(), 0);
    EXPECT_EQ(rubricOf(open.editor), ":3:What is said|Evidence:1:Where it comes from");

    // Each round needs its own Yes, as an answer is used up by its box. The first round removes
    // the category with the empty label, which is still current, and the second removes Evidence.
    for (int i = 0; i < 2; ++i) {
        open.prompts.answers = {QMessageBox::Yes};
        chooseEntry(open.combo(), "Delete category");
    }
    EXPECT_EQ(essayEntries(open.combo()), "-------,Add category,Delete category,Rename category");
    EXPECT_EQ(open.combo()->currentIndex(), -1);
    EXPECT_EQ(open.shown(), "||");
    // Empty and not "(no rubric)": the Rubric element stays after its last category is gone.
    EXPECT_EQ(rubricOf(open.editor), "");
    // With nothing left, deleting and renaming act on nothing.
    open.prompts.answers = {QMessageBox::Yes};
    chooseEntry(open.combo(), "Delete category");
    open.prompts.texts = {{"Ghost", true}};
    chooseEntry(open.combo(), "Rename category");
    EXPECT_EQ(open.combo()->currentIndex(), -1);
    EXPECT_EQ(rubricOf(open.editor), "");

    // Discarding on the way back restores the rubric as it was.
    open.prompts.answers = {QMessageBox::Discard};
    // The assignment above replaces the whole queue, so a Yes left over from the delete command
    // cannot answer this box.
    open.essay<QPushButton>("backButton")->click();
    ASSERT_TRUE(open.open(0, 0));
    EXPECT_EQ(rubricOf(open.editor), "Content:3:What is said|Form:2:How it is said|Sources:1:Where it comes from");
}

TEST(QuestionEssay, EditsReachTheCategoryBeforeAnotherIsShown)
{
    ChapterFolder chapter(chapterWithQuestions({kThreeCategories}));
    EssayEditor open(chapter);
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.open(0, 0));

    // Points are kept as typed, with no check that they are a number: "four" is expected in the
    // rubric, in the field and in the saved file.
    open.points()->setText("four");
    open.description()->setPlainText("What is said, <and> meant");
    chooseEntry(open.combo(), "Sources");
    EXPECT_EQ(open.shown(), "Sources|1|Where it comes from");
    EXPECT_EQ(rubricOf(open.editor),
              "Content:four:What is said, <and> meant|Form:2:How it is said|Sources:1:Where it comes from");
    chooseEntry(open.combo(), "Content");
    EXPECT_EQ(open.shown(), "Content|four|What is said, <and> meant");
    open.description()->setPlainText("Last words");

    // An essay that lacks its rubric gets one from its first category.
    open.prompts.answers = {QMessageBox::Save};
    open.essay<QPushButton>("backButton")->click();
    // "Last words" was typed without choosing another entry afterwards, so this shows that going
    // back also writes the fields on display. The raw text is searched because the CDATA form
    // matters here.
    EXPECT_TRUE(chapter.text().contains("<Description><![CDATA[Last words]]></Description>"));
    std::unique_ptr<jovXMLElement> root = chapter.read();
    const jovXMLElement *essay = jovXMLElement::getFirstChildFromPath(root.get(), "Questions:segment:QuestionGroup:"
                                                                                  "Question:Essay");
    EXPECT_EQ(childNames(essay), "Rows,Columns,Rubric");
    EXPECT_EQ(str(essay->getChildValue("Rows")), "6");
    const std::vector<jovXMLElement *> categories =
        essay->getFirstChild("Rubric")->getChildren(jovString("Category"));
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(str(categories[0]->getChildValue("Points")), "four");
    // Writing into existing children keeps the fixture's order.
    EXPECT_EQ(childNames(categories[0]), "Label,Description,Points");

    ChapterFolder bare(chapterWithQuestions({"<Question><Text>t</Text><Essay><Columns>4</Columns></Essay></Question>"}));
    EssayEditor other(bare);
    ASSERT_TRUE(other.open(0, 0));
    other.prompts.texts = {{"Ideas", true}};
    chooseEntry(other.combo(), "Add category");
    other.points()->setText("2");
    other.prompts.answers = {QMessageBox::Save};
    other.essay<QPushButton>("backButton")->click();
    // Replacing root frees the first chapter's tree, and with it everything in categories; essay
    // is therefore looked up again before its next use.
    root = bare.read();
    essay = jovXMLElement::getFirstChildFromPath(root.get(), "Questions:segment:QuestionGroup:Question:Essay");
    // The new Rubric comes after the Columns that were already there. Of the added category only
    // the points were edited, so its description is still the one it started with.
    EXPECT_EQ(childNames(essay), "Columns,Rubric");
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(essay, "Rubric:Category:Points")), "2");
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(essay, "Rubric:Category:Description")),
              "Ideas category description");
}
