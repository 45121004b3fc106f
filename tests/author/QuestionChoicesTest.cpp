// The multiple-choice panel for both kinds: the choice list with its
// commands, the choice fields, the correct answer or match mode, sorting by
// label, and what the write-back keeps of a question.
#include "QuestionEditorTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace questiontest;

namespace {

// Builds chapters from XML strings, opens their questions in the real editor and drives its
// multiple-choice panel through the widgets, then reads the saved file back. The first helpers
// write questions; the others turn combo boxes, choices and feedback into short strings that a
// test can compare in one line. Dialogs are answered from a queue in the prompts object, so an
// answer has to be set before the step that asks for it. Questions are opened by position, and
// edits made to one carry over to later steps of the same test.
std::string mcChoice(const char *label, const char *extra = "")
{
    return std::string("<Choice><Label>") + label + "</Label><Text><![CDATA[" + label + " is the answer]]></Text>" +
           extra + "</Choice>";
}

// The extra XML goes between the stem and the choices. A correct answer that names no choice is
// allowed, and one test relies on it.
std::string mcQuestion(const std::string &choices, const char *correct, const char *more = "")
{
    return std::string("<Question><Text>Pick one</Text>") + more + "<MultipleChoice>" + choices + "<CorrectAnswer>" +
           correct + "</CorrectAnswer></MultipleChoice></Question>";
}

std::string comboEntries(const QComboBox *combo)
{
    std::string entries;
    for (int i = 0; i < combo->count(); ++i)
        entries += (i ? "," : "") + str(combo->itemText(i));
    return entries;
}

// The texts and their order must match the end of the editor's choice list exactly. The first
// entry is a separator, and it is refused as a label just as the commands are.
const char kCommands[] = "-------,Add choice,Rename choice,Move choice up,Move choice down,Delete choice";

std::string withCommands(const std::string &labels)
{
    // Without labels the leading comma is dropped too, so an empty choice list compares as the
    // commands alone.
    return labels.empty() ? std::string(kCommands) : labels + "," + kCommands;
}

// The labels of the open question's choices, in document order.
std::string choiceLabels(const QuestionEditor &editor)
{
    // Reads the question in memory, so changes show before they are saved. A multiple-choice
    // question of either kind must be open, since other kinds have neither element to take choices
    // from.
    const jovXMLElement *question = editor.openQuestion();
    const jovXMLElement *kind = question->getFirstChild("MultipleChoice");
    if (!kind)
        kind = question->getFirstChild("MultipleChoiceCompound");
    std::string labels;
    for (const jovXMLElement *choice : kind->getChildren(jovString("Choice")))
        labels += (labels.empty() ? "" : ",") + str(choice->getChildValue("Label"));
    return labels;
}

// "answer=feedback" of each specific feedback of a question.
std::string specificFeedback(const jovXMLElement *question)
{
    // Entries keep document order and are not merged, so two feedbacks for one answer both show,
    // as in "Cherr=one|B=two|Cherr=three".
    std::string text;
    for (const jovXMLElement *feedback : question->getChildren(jovString("SpecificAnswerFeedback")))
        text += (text.empty() ? "" : "|") + str(feedback->getChildValue("Answer")) + "=" +
                str(feedback->getChildValue("Feedback"));
    return text;
}

// An open editor with short names for the widgets of the multiple-choice panel. Commands and
// choices share one list, so choose() serves for both. The correct() box holds labels for a plain
// question but match modes for a compound one.
struct ChoiceEditor : OpenEditor
{
    using OpenEditor::OpenEditor;
    QComboBox *choices() const { return multipleChoice<QComboBox>("choiceCombo"); }
    QComboBox *correct() const { return multipleChoice<QComboBox>("correctComboBox"); }
    QPlainTextEdit *text() const { return multipleChoice<QPlainTextEdit>("choiceTextPlainTextEdit"); }
    QPlainTextEdit *feedback() const { return multipleChoice<QPlainTextEdit>("choiceFeedbackTextEdit"); }
    QLineEdit *image() const { return multipleChoice<QLineEdit>("choiceImageLineEdit"); }
    QCheckBox *isCorrect() const { return multipleChoice<QCheckBox>("isCorrectCheckbox"); }
    QCheckBox *alphabetize() const { return multipleChoice<QCheckBox>("alphabetizeCheckbox"); }
    // The choice list as the author uses it: each entry is highlighted in the open list, then chosen.
    void choose(const char *entry) const
    {
        // The search is exact and minds case, so "A" does not find "a". A failed assertion leaves
        // this function, not the test that called it.
        const int index = choices()->findText(QString::fromUtf8(entry));
        ASSERT_GE(index, 0) << entry;
        // Setting the index from code does not emit highlighted, so it is sent by hand to match
        // what opening the list with the mouse would do.
        Q_EMIT choices()->highlighted(index);
        choices()->setCurrentIndex(index);
    }
    // "label|text|feedback|image" of the choice shown.
    std::string shown() const
    {
        return str(choices()->currentText()) + "|" + str(text()->toPlainText()) + "|" +
               str(feedback()->toPlainText()) + "|" + str(image()->text());
    }
    void leave(QMessageBox::StandardButton answer)
    {
        // Replaces the queue rather than adding to it, so an answer left over from a leave that
        // asked nothing cannot be used for a later prompt.
        prompts.answers = {answer};
        multipleChoice<QPushButton>("backButton")->click();
    }
};

// Takes a zero-based index into the first question group. The element belongs to the root, so it
// must be fetched again after the file has been read anew.
const jovXMLElement *savedQuestion(const std::unique_ptr<jovXMLElement> &root, int index)
{
    const jovXMLElement *group = jovXMLElement::getFirstChildFromPath(root.get(), "Questions:segment:QuestionGroup");
    return group->getChildren(jovString("Question"))[size_t(index)];
}

} // namespace

TEST(QuestionChoices, TheFirstQuestionOpenedIsSortedByLabel)
{
    ChapterFolder chapter(chapterWithQuestions(
        {mcQuestion(mcChoice("b") + mcChoice("A", "<Image><Filename>a.png</Filename><Width>5</Width>"
                                                  "<Height>6</Height></Image>") +
                        mcChoice("a"),
                    "a", "<SpecificAnswerFeedback><Answer>A</Answer><Feedback>So A</Feedback></SpecificAnswerFeedback>"),
         mcQuestion(mcChoice("z") + mcChoice("y"), "none")}));
    ChoiceEditor open(chapter);
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.open(0, 0));

    EXPECT_EQ(str(open.editor.openPanel()), "multiplechoice");
    const QWidget *desktop = QApplication::desktop();
    // The window is 704 by 700 and centred, so half of each, 352 and 350, is taken off the middle
    // of the desktop.
    EXPECT_EQ(open.editor.geometry(), QRect(desktop->width() / 2 - 352, desktop->height() / 2 - 350, 704, 700));
    EXPECT_EQ(choiceLabels(open.editor), "A,a,b");
    EXPECT_EQ(comboEntries(open.choices()), withCommands("A,a,b"));
    EXPECT_EQ(comboEntries(open.correct()), "A,a,b");
    // The answer is followed by label, not by position: "a" was third in the file and is second
    // after sorting.
    EXPECT_EQ(str(open.correct()->currentText()), "a");
    EXPECT_EQ(open.shown(), "A|A is the answer|So A|a.png");
    EXPECT_EQ(str(open.multipleChoice<QLineEdit>("choiceImageWidthLineEdit")->text()), "5");
    EXPECT_EQ(str(open.multipleChoice<QLabel>("matchModeChoiceLabel")->text()), "Choice:");
    EXPECT_FALSE(open.isCorrect()->isVisible());
    EXPECT_TRUE(open.alphabetize()->isChecked());
    // The sorting done on opening does not count as a change of the question.
    EXPECT_FALSE(open.editor.questionChanged());

    // Showing another choice is no change.
    open.choose("b");
    EXPECT_EQ(open.shown(), "b|b is the answer||");
    EXPECT_FALSE(open.editor.questionChanged());
    open.leave(QMessageBox::Save);
    // With no change there is nothing to ask, so the Save queued by leave() went unused. The
    // sorted order waits in memory for a later save.
    EXPECT_TRUE(open.prompts.shown.empty());

    // The next question is not sorted while the box stays on; a correct answer
    // that names no choice becomes the first choice.
    ASSERT_TRUE(open.open(0, 1));
    EXPECT_EQ(comboEntries(open.choices()), withCommands("z,y"));
    EXPECT_EQ(str(open.correct()->currentText()), "z");
    // An edit to the second question, so that leaving it has something to save.
    open.text()->setPlainText("zed");
    open.leave(QMessageBox::Save);
    std::unique_ptr<jovXMLElement> root = chapter.read();
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(savedQuestion(root, 1), "MultipleChoice:CorrectAnswer")),
              "z");
    // The first question reached the file sorted with the save.
    const std::vector<jovXMLElement *> saved =
        savedQuestion(root, 0)->getFirstChild("MultipleChoice")->getChildren(jovString("Choice"));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(str(saved[0]->getChildValue("Label")) + str(saved[1]->getChildValue("Label")) +
                  str(saved[2]->getChildValue("Label")),
              "Aab");

    // Switched off by the author, the box sorts the next question opened.
    ASSERT_TRUE(open.open(0, 1));
    // Unchecking does not rearrange the open question, and Discard drops nothing that matters
    // here. The effect shows when the question is opened again: y now comes before z, while z
    // stays the correct answer.
    open.alphabetize()->setChecked(false);
    open.leave(QMessageBox::Discard);
    ASSERT_TRUE(open.open(0, 1));
    EXPECT_EQ(comboEntries(open.choices()), withCommands("y,z"));
    EXPECT_EQ(str(open.correct()->currentText()), "z");
    EXPECT_EQ(open.shown(), "y|y is the answer||");
}

TEST(QuestionChoices, AddingAndRenamingChoices)
{
    // Answer A has two feedbacks, which shows which of them is displayed and that a rename reaches
    // both. The second question has no choices and an empty correct answer.
    ChapterFolder chapter(chapterWithQuestions(
        {mcQuestion(mcChoice("A") + mcChoice("Apple") + mcChoice("B"), "A",
                    "<SpecificAnswerFeedback><Answer>A</Answer><Feedback>one</Feedback></SpecificAnswerFeedback>"
                    "<SpecificAnswerFeedback><Answer>B</Answer><Feedback>two</Feedback></SpecificAnswerFeedback>"
                    "<SpecificAnswerFeedback><Answer>A</Answer><Feedback>three</Feedback></SpecificAnswerFeedback>"),
         "<Question><Text>Empty</Text><MultipleChoice><CorrectAnswer/></MultipleChoice></Question>"}));
    ChoiceEditor open(chapter);
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.open(0, 0));
    open.choose("Apple");

    // Refused: cancelled, empty, a label taken (also once cut to five bytes), a list entry.
    const std::pair<const char *, bool> refused[] = {
        {"X", false}, {"", true}, {"Apples", true}, {"Apple", true}, {"Add choice", true}, {"-------", true}};
    for (const auto &answer : refused) {
        open.prompts.texts = {{QString::fromUtf8(answer.first), answer.second}};
        open.choose("Add choice");
        // After a refusal the list returns from the command to the choice shown before, and its
        // fields are unchanged.
        EXPECT_EQ(open.shown(), "Apple|Apple is the answer||") << answer.first;
        EXPECT_EQ(choiceLabels(open.editor), "A,Apple,B") << answer.first;
    }
    EXPECT_EQ(open.prompts.textPrompts.front(), "Add New Choice|Choice Label:|");
    EXPECT_FALSE(open.editor.questionChanged());

    // Added: cut to five bytes, never inside a character, then sorted in.
    const std::pair<const char *, const char *> added[] = {
        {"Choice", "Choic"}, {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}, {"0", "0"}};
    for (const auto &label : added) {
        open.prompts.texts = {{QString::fromUtf8(label.first), true}};
        open.choose("Add choice");
        EXPECT_EQ(str(open.choices()->currentText()), label.second);
        // A new choice starts with a text made from its shortened label.
        EXPECT_EQ(str(open.text()->toPlainText()), std::string(label.second) + " text");
    }
    EXPECT_TRUE(open.editor.questionChanged());
    EXPECT_EQ(choiceLabels(open.editor), "0,A,Apple,B,Choic,\xC3\xA9\xC3\xA9");
    EXPECT_EQ(comboEntries(open.correct()), "0,A,Apple,B,Choic,\xC3\xA9\xC3\xA9");
    EXPECT_EQ(str(open.correct()->currentText()), "A");
    // Index 4 is the fifth label in the sorted order, the shortened "Choic".
    const jovXMLElement *choic =
        open.editor.openQuestion()->getFirstChild("MultipleChoice")->getChildren(jovString("Choice"))[4];
    // A choice of a plain question gets no IsCorrect element, unlike one added to a compound
    // question.
    EXPECT_EQ(childNames(choic), "Label,Text");
    EXPECT_TRUE(choic->getFirstChild("Text")->getValueIsCData());

    // Renamed: the feedback and the correct answer follow; the list keeps its order.
    open.choose("A");
    // When two feedbacks name the same answer, the field shows the later one.
    EXPECT_EQ(open.shown(), "A|A is the answer|three|");
    open.prompts.texts = {{"Cherry", true}};
    open.choose("Rename choice");
    EXPECT_EQ(open.prompts.textPrompts.back(), "Rename Choice|Choice Label:|");
    EXPECT_EQ(open.shown(), "Cherr|A is the answer|three|");
    // Renaming does not sort, although the box is on: the new label stays where A was, ahead of
    // Apple.
    EXPECT_EQ(choiceLabels(open.editor), "0,Cherr,Apple,B,Choic,\xC3\xA9\xC3\xA9");
    EXPECT_EQ(str(open.correct()->currentText()), "Cherr");
    EXPECT_EQ(specificFeedback(open.editor.openQuestion()), "Cherr=one|B=two|Cherr=three");
    // The label B is already taken, so this rename is refused and the old label stays.
    open.prompts.texts = {{"B", true}};
    open.choose("Rename choice");
    EXPECT_EQ(str(open.choices()->currentText()), "Cherr");

    open.leave(QMessageBox::Save);
    std::unique_ptr<jovXMLElement> root = chapter.read();
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(savedQuestion(root, 0), "MultipleChoice:CorrectAnswer")),
              "Cherr");

    // Into an empty list of correct answers: the new choice becomes the answer.
    ASSERT_TRUE(open.open(0, 1));
    EXPECT_EQ(comboEntries(open.choices()), withCommands(""));
    // The commands are in the list, but none of them counts as the current choice.
    EXPECT_EQ(open.choices()->currentIndex(), -1);
    open.prompts.texts = {{"Yes", true}};
    open.choose("Add choice");
    EXPECT_EQ(str(open.correct()->currentText()), "Yes");
    open.leave(QMessageBox::Save);
    root = chapter.read();
    // The new choice is placed ahead of the existing CorrectAnswer element, not after it.
    EXPECT_EQ(childNames(savedQuestion(root, 1)->getFirstChild("MultipleChoice")), "Choice,CorrectAnswer");
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(savedQuestion(root, 1), "MultipleChoice:CorrectAnswer")),
              "Yes");
}

TEST(QuestionChoices, MovingAndRemovingChoices)
{
    ChapterFolder chapter(chapterWithQuestions(
        {mcQuestion(mcChoice("A") + "<!-- c -->" + mcChoice("B") + mcChoice("C"), "A",
                    "<SpecificAnswerFeedback><Answer>B</Answer><Feedback>bee</Feedback></SpecificAnswerFeedback>"),
         mcQuestion(mcChoice("Solo"), "Solo",
                    "<SpecificAnswerFeedback><Answer>Solo</Answer><Feedback>only</Feedback></SpecificAnswerFeedback>")}));
    ChoiceEditor open(chapter);
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.open(0, 0));

    // Down and up; the ends refuse; the correct answer stays the same label.
    open.choose("B");
    open.choose("Move choice down");
    EXPECT_EQ(choiceLabels(open.editor), "A,C,B");
    EXPECT_EQ(comboEntries(open.choices()), withCommands("A,C,B"));
    EXPECT_EQ(comboEntries(open.correct()), "A,C,B");
    EXPECT_EQ(open.shown(), "B|B is the answer|bee|");
    // B is already the last choice, so the move is refused; it must not slip in among the commands
    // that follow.
    open.choose("Move choice down");
    EXPECT_EQ(choiceLabels(open.editor), "A,C,B");
    EXPECT_EQ(str(open.choices()->currentText()), "B");
    open.choose("Move choice up");
    // Two steps up take the order from A,C,B through A,B,C to B,A,C.
    open.choose("Move choice up");
    EXPECT_EQ(choiceLabels(open.editor), "B,A,C");
    EXPECT_EQ(comboEntries(open.correct()), "B,A,C");
    // A moved from the first place to the second, and the selection moved with it.
    EXPECT_EQ(str(open.correct()->currentText()), "A");
    // The XML comment, shown as "#", is kept but now stands behind the correct answer.
    EXPECT_EQ(childNames(open.editor.openQuestion()->getFirstChild("MultipleChoice")),
              "Choice,Choice,Choice,CorrectAnswer,#");

    // Sorting again keeps the selected answer with its label.
    open.alphabetize()->setChecked(false);
    open.alphabetize()->setChecked(true);
    EXPECT_EQ(comboEntries(open.choices()), withCommands("A,B,C"));
    EXPECT_EQ(comboEntries(open.correct()), "A,B,C");
    EXPECT_EQ(str(open.correct()->currentText()), "A");
    EXPECT_EQ(str(open.choices()->currentText()), "B");

    // Removing: No keeps it; the middle gives way to the former third, which becomes the answer.
    open.prompts.answers = {QMessageBox::No};
    open.choose("Delete choice");
    ASSERT_EQ(open.prompts.messages(),
              std::vector<std::string>{"Remove Choice? / Are you sure you want to remove answer choice 'B'?"});
    EXPECT_FALSE(open.prompts.shown[0].hasParent);
    EXPECT_EQ(open.prompts.shown[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(choiceLabels(open.editor), "A,B,C");
    // The same command is asked for again, this time with a Yes in the queue.
    open.prompts.answers = {QMessageBox::Yes};
    open.choose("Delete choice");
    EXPECT_EQ(choiceLabels(open.editor), "A,C");
    EXPECT_EQ(open.shown(), "C|C is the answer||");
    EXPECT_EQ(str(open.correct()->currentText()), "C");
    // The feedback for B goes with its choice, so no entry is left that names a missing label.
    EXPECT_EQ(specificFeedback(open.editor.openQuestion()), "");
    // The last one removed: the one before is shown.
    open.prompts.answers = {QMessageBox::Yes};
    open.choose("Delete choice");
    EXPECT_EQ(open.shown(), "A|A is the answer||");
    EXPECT_EQ(comboEntries(open.correct()), "A");
    open.leave(QMessageBox::Save);

    // The only choice removed: nothing is shown, and nothing of it comes back on writing.
    ASSERT_TRUE(open.open(0, 1));
    open.prompts.answers = {QMessageBox::Yes};
    open.choose("Delete choice");
    // Removing the sole choice leaves only commands in the list, so nothing is selected and the
    // fields are emptied.
    EXPECT_EQ(open.choices()->currentIndex(), -1);
    EXPECT_EQ(str(open.text()->toPlainText()), "");
    EXPECT_EQ(str(open.feedback()->toPlainText()), "");
    open.leave(QMessageBox::Save);
    std::unique_ptr<jovXMLElement> root = chapter.read();
    // The feedback of the removed choice is gone from the file. Points was not in the question's
    // text and has been added by the time it is saved.
    EXPECT_EQ(childNames(savedQuestion(root, 1)), "Text,Points,MultipleChoice");
    // The correct answer element stays in place without a value, as there is no label left for it
    // to name.
    EXPECT_EQ(childNames(savedQuestion(root, 1)->getFirstChild("MultipleChoice")), "CorrectAnswer");
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(savedQuestion(root, 1), "MultipleChoice:CorrectAnswer")),
              "");
}

TEST(QuestionChoices, CompoundQuestionsAndTheChoiceWriteBack)
{
    // The first question has no Mode, a capitalised "True" and a choice with nothing but a label,
    // so the save has gaps to fill. The others bring a stored mode, an empty image element, and a
    // question without choices.
    ChapterFolder chapter(chapterWithQuestions(
        {"<Question><Text>All that apply</Text><MultipleChoiceCompound>" +
             mcChoice("A", "<AnswerDataholder>dh</AnswerDataholder><IsCorrect>True</IsCorrect>") +
             mcChoice("B", "<IsCorrect>false</IsCorrect>") +
             "<Choice><Label>C</Label></Choice></MultipleChoiceCompound>"
             "<SpecificAnswerFeedback><Answer>B</Answer></SpecificAnswerFeedback></Question>",
         "<Question><Text>Modes</Text><MultipleChoiceCompound>" + mcChoice("X") +
             "<Mode>PARTIAL</Mode></MultipleChoiceCompound></Question>",
         mcQuestion(mcChoice("P", "<Image/>"), "P",
                    "<SpecificAnswerFeedback><Answer>P</Answer><Feedback>pea</Feedback><Action>a</Action>"
                    "</SpecificAnswerFeedback>"),
         mcQuestion("", "")}));
    ChoiceEditor open(chapter);
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.open(0, 0));

    EXPECT_EQ(str(open.editor.openPanel()), "multiplechoicecompound");
    EXPECT_EQ(str(open.multipleChoice<QLabel>("matchModeChoiceLabel")->text()), "Match Mode:");
    EXPECT_TRUE(open.isCorrect()->isVisible());
    // "True" is read without regard to case; the save writes it back as "true".
    EXPECT_TRUE(open.isCorrect()->isChecked());
    EXPECT_EQ(comboEntries(open.correct()), "EXACT,PARTIAL,UNORDERED");
    // Without a stored mode EXACT is selected, and the save then writes it out.
    EXPECT_EQ(str(open.correct()->currentText()), "EXACT");
    open.choose("B");
    EXPECT_FALSE(open.isCorrect()->isChecked());
    EXPECT_EQ(open.shown(), "B|B is the answer||");
    // Feedback typed where the element lacks it; a choice missing its text and correctness.
    open.feedback()->setPlainText("bee");
    open.isCorrect()->click();
    // The fields show one choice at a time, so going to C must first store what was typed and
    // clicked for B.
    open.choose("C");
    EXPECT_EQ(open.shown(), "C|||");
    open.feedback()->setPlainText("sea <&>");
    open.prompts.texts = {{"Dee", true}};
    open.choose("Add choice");
    EXPECT_EQ(open.shown(), "Dee|Dee text||");
    EXPECT_FALSE(open.isCorrect()->isChecked());
    open.leave(QMessageBox::Save);

    std::unique_ptr<jovXMLElement> root = chapter.read();
    const jovXMLElement *question = savedQuestion(root, 0);
    // B's existing feedback element is filled and C gets a new one. Both end up ahead of the
    // choices, although the chapter had the feedback after them.
    EXPECT_EQ(childNames(question), "Text,Points,SpecificAnswerFeedback,SpecificAnswerFeedback,MultipleChoiceCompound");
    EXPECT_EQ(specificFeedback(question), "B=bee|C=sea <&>");
    // Labels and feedback are written as CDATA, so "sea <&>" stands in the file without escapes.
    EXPECT_TRUE(chapter.text().contains("<Answer><![CDATA[C]]></Answer>"));
    EXPECT_TRUE(chapter.text().contains("<Feedback><![CDATA[sea <&>]]></Feedback>"));
    const jovXMLElement *compound = question->getFirstChild("MultipleChoiceCompound");
    EXPECT_EQ(childNames(compound), "Choice,Choice,Choice,Choice,Mode");
    EXPECT_EQ(str(compound->getChildValue("Mode")), "EXACT");
    const std::vector<jovXMLElement *> choices = compound->getChildren(jovString("Choice"));
    EXPECT_EQ(childNames(choices[0]), "Label,Text,AnswerDataholder,IsCorrect");
    EXPECT_EQ(str(choices[0]->getChildValue("IsCorrect")), "true");
    EXPECT_EQ(str(choices[1]->getChildValue("IsCorrect")), "true");
    // C had neither a text nor a correctness; both elements are added, the latter as false.
    EXPECT_EQ(childNames(choices[2]), "Label,Text,IsCorrect");
    EXPECT_EQ(str(choices[2]->getChildValue("IsCorrect")), "false");
    EXPECT_EQ(childNames(choices[3]), "Label,Text,IsCorrect");
    EXPECT_EQ(str(choices[3]->getChildValue("IsCorrect")), "false");

    // A stored mode is selected; choosing another counts as a change.
    ASSERT_TRUE(open.open(0, 1));
    EXPECT_EQ(str(open.correct()->currentText()), "PARTIAL");
    EXPECT_FALSE(open.editor.questionChanged());
    // Index 2 is UNORDERED, after EXACT at 0 and PARTIAL at 1.
    open.correct()->setCurrentIndex(2);
    EXPECT_TRUE(open.editor.questionChanged());
    open.leave(QMessageBox::Save);
    root = chapter.read();
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(savedQuestion(root, 1), "MultipleChoiceCompound:Mode")),
              "UNORDERED");

    // A choice image: chosen, then cancelled; feedback emptied removes its element with its action.
    ASSERT_TRUE(open.open(0, 2));
    EXPECT_EQ(open.shown(), "P|P is the answer|pea|");
    // The correctness box was shown for the compound questions and must be hidden again for a
    // plain one.
    EXPECT_FALSE(open.isCorrect()->isVisible());
    open.prompts.file = chapter.module + "/images/p.png";
    // The width is typed before the file is chosen, which shows that choosing an image keeps it.
    open.multipleChoice<QLineEdit>("choiceImageWidthLineEdit")->setText("30");
    open.multipleChoice<QPushButton>("browseChoiceImageButton")->click();
    // The chosen file is stored as a path relative to the chapter, not as the full path the dialog
    // gave.
    EXPECT_EQ(str(open.image()->text()), "../images/p.png");
    open.leave(QMessageBox::Save);
    root = chapter.read();
    question = savedQuestion(root, 2);
    // The empty Image element is filled with all three children, even though no height was typed.
    EXPECT_EQ(childNames(question->getFirstChildFromPath("MultipleChoice:Choice:Image")), "Filename,Width,Height");
    EXPECT_EQ(str(jovXMLElement::getFirstChildValueFromPath(question, "MultipleChoice:Choice:Image:Width")), "30");
    ASSERT_TRUE(open.open(0, 2));
    EXPECT_EQ(open.shown(), "P|P is the answer|pea|../images/p.png");
    // An empty file name stands for a cancelled dialog. Cancelling clears the image's fields, and
    // the save then drops the whole Image element.
    open.prompts.file.clear();
    open.multipleChoice<QPushButton>("browseChoiceImageButton")->click();
    EXPECT_EQ(str(open.multipleChoice<QLineEdit>("choiceImageWidthLineEdit")->text()), "");
    open.feedback()->clear();
    open.leave(QMessageBox::Save);
    root = chapter.read();
    question = savedQuestion(root, 2);
    EXPECT_EQ(childNames(question->getFirstChildFromPath("MultipleChoice:Choice")), "Label,Text");
    EXPECT_EQ(specificFeedback(question), "");

    // A question without choices, opened after one with a choice: no field of
    // that choice stays, and no feedback is written for it.
    ASSERT_TRUE(open.open(0, 2));
    EXPECT_EQ(open.shown(), "P|P is the answer||");
    // Discarded on leaving, yet still in the field at that moment, so the next question shows
    // whether the panel is cleared.
    open.feedback()->setPlainText("stray");
    open.leave(QMessageBox::Discard);
    ASSERT_TRUE(open.open(0, 3));
    EXPECT_EQ(open.choices()->currentIndex(), -1);
    EXPECT_EQ(open.shown(), "|||");
    // With no choice selected there is no label for this feedback to belong to, so it must not
    // reach the file. The new stem gives the save a real change to write.
    open.feedback()->setPlainText("typed");
    open.multipleChoice<QPlainTextEdit>("stemTextPlainTextEdit")->setPlainText("No choices yet");
    open.leave(QMessageBox::Save);
    root = chapter.read();
    EXPECT_EQ(childNames(savedQuestion(root, 3)), "Text,Points,MultipleChoice");
}

TEST(QuestionChoices, EveryKindKeepsWhatItDoesNotEdit)
{
    // One case for each kind of question: its XML, the panel that must open, and pieces of text
    // the save has to preserve. The inputs carry elements, attributes and XML comments the editor
    // has no field for.
    struct Case
    {
        std::string question;
        const char *panel;
        std::vector<const char *> kept; // texts the saved file must still hold
    } cases[] = {
        {"<Question><Id>q7</Id><Text>Stem</Text><Action>play:1</Action><Extra a=\"1\">x</Extra><!-- mine -->"
         "<SpecificAnswerFeedback><Answer>A</Answer><Feedback>f</Feedback><Action>go</Action></SpecificAnswerFeedback>"
         "<MultipleChoice><Choice><Label>A</Label><Text>t</Text></Choice><CorrectAnswer>A</CorrectAnswer>"
         "<CorrectAnswerDataholder>cdh</CorrectAnswerDataholder></MultipleChoice></Question>",
         "multiplechoice",
         {"<Id>q7</Id>", "<Action>play:1</Action>", "<Extra a=\"1\">x</Extra>", "<!-- mine -->", "<Action>go</Action>",
          "<CorrectAnswerDataholder>cdh</CorrectAnswerDataholder>", "<Feedback><![CDATA[f]]></Feedback>"}},
        {"<Question><Text>Stem</Text><MultipleChoiceCompound><Choice><Label>A</Label><Text>t</Text>"
         "<AnswerDataholder>adh</AnswerDataholder><IsCorrect>true</IsCorrect><Note>n</Note></Choice>"
         "<Choice><Text>no label</Text></Choice><Mode>UNORDERED"
         "</Mode></MultipleChoiceCompound></Question>",
         "multiplechoicecompound",
         {"<AnswerDataholder>adh</AnswerDataholder>", "<Note>n</Note>", "<Mode>UNORDERED</Mode>",
          "<Text><![CDATA[no label]]></Text>"}},
        {"<Question><Text>Stem</Text><Essay><Rows>6</Rows><Columns>60</Columns><Rubric><!-- r --><Category><Label>"
         "L</Label><Description>d</Description><Points>1</Points><Weight>2</Weight></Category></Rubric></Essay>"
         "<Unknown/><AnswerDataholder>essay_answer_holder</AnswerDataholder></Question>",
         "essay",
         {"<Rows>6</Rows>", "<Columns>60</Columns>", "<!-- r -->", "<Weight>2</Weight>", "<Unknown",
          "<AnswerDataholder>essay_answer_holder</AnswerDataholder>"}},
        {"<Question><Text>Stem</Text><TrueFalse><CorrectAnswer>true</CorrectAnswer><CorrectAnswerDataholder>tdh"
         "</CorrectAnswerDataholder></TrueFalse><Action>x</Action></Question>",
         "truefalse",
         {"<CorrectAnswerDataholder>tdh</CorrectAnswerDataholder>", "<Action>x</Action>"}},
        {"<Question><Text>Stem</Text><Numerical><CorrectAnswer>1</CorrectAnswer><AnswerRange>0</AnswerRange>"
         "<CharWidth>4</CharWidth><CorrectAnswerDataholder>ndh</CorrectAnswerDataholder></Numerical></Question>",
         "numerical",
         {"<CharWidth>4</CharWidth>", "<CorrectAnswerDataholder>ndh</CorrectAnswerDataholder>"}},
    };
    // Each case gets a chapter and an editor of its own, so a failure in one leaves nothing behind
    // for the next.
    for (const Case &c : cases) {
        ChapterFolder chapter(chapterWithQuestions({c.question}));
        OpenEditor open(chapter);
        ASSERT_TRUE(open.open(0, 0)) << c.panel;
        EXPECT_EQ(str(open.editor.openPanel()), c.panel);
        // Several panels can have a stem field of this name, so the visible one is changed.
        // Without that change, closing would not write the question, and the check would merely
        // read back the input.
        for (QPlainTextEdit *stem : open.editor.findChildren<QPlainTextEdit *>("stemTextPlainTextEdit")) {
            if (stem->isVisible())
                stem->setPlainText("Changed stem");
        }
        open.prompts.answers = {QMessageBox::Save};
        // Closing the window asks about the change, and the Save queued above answers it.
        open.editor.close();
        const QByteArray saved = chapter.text();
        EXPECT_TRUE(saved.contains("<Text><![CDATA[Changed stem]]></Text>")) << c.panel;
        // Some pieces differ from the input on purpose: feedback and choice texts come back as
        // CDATA, and "<Unknown" is left open so that either way of closing an empty element
        // matches.
        for (const char *kept : c.kept)
            EXPECT_TRUE(saved.contains(kept)) << c.panel << ": " << kept << "\n" << saved.data();
    }
}
