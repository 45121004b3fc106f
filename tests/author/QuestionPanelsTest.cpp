// The question panels: the common stem fields, the save prompt on leaving a
// question, choosing images, and the numerical and true/false fields.
#include "QuestionEditorTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <iterator>

using namespace questiontest;

namespace {

// A question that lacks Points and holds its true/false answer after the data holder, so a visit
// has something to put in order. The trailing XML comment shows up as "#" in childNames() and has
// to stay last through rewrites.
const char kTrueFalseOne[] =
    "<Question><Text><![CDATA[Cells divide]]></Text>"
    "<Image><Filename>../images/cell.png</Filename><Width>10</Width><Height>20</Height></Image>"
    "<AnswerDataholder>answer_dh</AnswerDataholder><ShowStem>True</ShowStem>"
    "<IfCorrectFeedback><![CDATA[Yes <i>indeed</i>]]></IfCorrectFeedback>"
    "<IfIncorrectFeedback><![CDATA[No]]></IfIncorrectFeedback>"
    "<TrueFalse><CorrectAnswerDataholder>tf_dh</CorrectAnswerDataholder><CorrectAnswer>t</CorrectAnswer>"
    "<TrueLabel><![CDATA[Yes]]></TrueLabel></TrueFalse><!-- keep --></Question>";

// Points stands before Text and is empty here. Both matter: the field must read "0" and the saved
// element must come out as Text, then Points.
const char kTrueFalseTwo[] =
    "<Question><Points></Points><Text>Second</Text><TrueFalse><CorrectAnswer>false</CorrectAnswer>"
    "<FalseLabel>No</FalseLabel></TrueFalse></Question>";

// Mode is the short form "mult" and Units stands before CorrectAnswerDataholder, so both the mode
// spelling and the child order differ from what the editor writes back.
const char kNumerical[] =
    "<Question><Text>How many?</Text><Points>2</Points><ModelId>pond</ModelId>"
    "<Numerical><Mode>mult</Mode><AnswerRange>0.1</AnswerRange><CorrectAnswer>12</CorrectAnswer>"
    "<CharWidth>4</CharWidth><Units>cells</Units><CorrectAnswerDataholder>num_dh</CorrectAnswerDataholder>"
    "</Numerical></Question>";

// The first group's questions of the editor's chapter in memory.
std::vector<jovXMLElement *> questionsInMemory(const QuestionEditor &editor)
{
    // The pointers returned here lead into the editor's own tree and are not owned by the caller.
    // The tests fetch them again after a question is left, because a discard may have put another
    // element in that place.
    const jovXMLElement *group =
        jovXMLElement::getFirstChildFromPath(editor.chapter(), "Questions:segment:QuestionGroup");
    // A chapter without that path gives an empty vector, not a null pointer to follow.
    return group ? group->getChildren(jovString("Question")) : std::vector<jovXMLElement *>{};
}

// Parses chapter.xml afresh, so what it returns is what was really written and not what the editor
// holds. The caller supplies root because it owns the tree behind the returned pointers.
std::vector<jovXMLElement *> questionsInFile(const ChapterFolder &chapter, std::unique_ptr<jovXMLElement> &root)
{
    // Assigning to root destroys the tree of the call before. Pointers from an earlier call dangle
    // from here on, which is why the tests replace their saved vector together with root.
    root = chapter.read();
    const jovXMLElement *group = jovXMLElement::getFirstChildFromPath(root.get(), "Questions:segment:QuestionGroup");
    return group ? group->getChildren(jovString("Question")) : std::vector<jovXMLElement *>{};
}

// Reads the value at a colon-separated path below the element. A missing element gives "(none)",
// so an expectation of "" proves that the element exists and is empty.
std::string valueAt(const jovXMLElement *element, const char *path)
{
    const jovXMLElement *found = jovXMLElement::getFirstChildFromPath(element, jovString(path));
    return found ? str(found->getValue(false)) : std::string("(none)");
}

// Works out the rectangle a window of this size must have when centred on the desktop.
QRect centredOnDesktop(int width, int height)
{
    // The two halves are cut to integers separately, and this can differ by a pixel from halving
    // the difference. On a desktop 1080 high, a height of 577 gives 540 - 288 = 252, while (1080 -
    // 577) / 2 would give 251.
    const QWidget *desktop = QApplication::desktop();
    return QRect(desktop->width() / 2 - width / 2, desktop->height() / 2 - height / 2, width, height);
}

} // namespace

// Opens two questions one after the other in the same panel. The first fills nearly every common
// field and the second leaves most of them empty, so a field that is not reset on opening shows
// the first question's value.
TEST(QuestionPanels, CommonFieldsShowTheQuestion)
{
    ChapterFolder chapter(chapterWithQuestions({kTrueFalseOne, kTrueFalseTwo}));
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);

    ASSERT_TRUE(open.open(0, 0));
    EXPECT_EQ(str(open.editor.openPanel()), "truefalse");
    EXPECT_EQ(open.editor.geometry(), centredOnDesktop(710, 522));
    EXPECT_FALSE(open.picker<QTreeWidget>("questionGroupTree")->isVisible());
    // The element has no Points at all, and the field shows "0" in its place. The second question
    // reaches the same "0" from an empty Points element.
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("pointsLineEdit")->text()), "0");
    EXPECT_EQ(str(open.trueFalse<QPlainTextEdit>("stemTextPlainTextEdit")->toPlainText()), "Cells divide");
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("stemImageLineEdit")->text()), "../images/cell.png");
    // Read-only stops typing but not setText(), which is how the later tests still fill this field
    // directly.
    EXPECT_TRUE(open.trueFalse<QLineEdit>("stemImageLineEdit")->isReadOnly());
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("stemImageWidthLineEdit")->text()), "10");
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("stemImageHeightLineEdit")->text()), "20");
    // No flag in the XML drives this box: the presence of AnswerDataholder ticks it, and the
    // ticked box in turn makes the name field and "Show Stem" visible.
    EXPECT_TRUE(open.trueFalse<QCheckBox>("userAnswerDataholderCheckbox")->isChecked());
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("userAnswerDataholderLineEdit")->text()), "answer_dh");
    EXPECT_TRUE(open.trueFalse<QLineEdit>("userAnswerDataholderLineEdit")->isVisible());
    EXPECT_TRUE(open.trueFalse<QCheckBox>("showStemCheckbox")->isVisible());
    EXPECT_TRUE(open.trueFalse<QCheckBox>("showStemCheckbox")->isChecked());
    // The feedback is edited as source text, so the tags appear literally and are not rendered as
    // italics.
    EXPECT_EQ(str(open.trueFalse<QPlainTextEdit>("correctFeedbackTextEdit")->toPlainText()), "Yes <i>indeed</i>");
    EXPECT_EQ(str(open.trueFalse<QPlainTextEdit>("incorrectFeedbackTextEdit")->toPlainText()), "No");
    // Filling the fields fires the same widget signals as typing does. They must not count as a
    // change, or the click on Back below would raise the save prompt.
    EXPECT_FALSE(open.editor.questionChanged());
    open.trueFalse<QPushButton>("backButton")->click();
    EXPECT_TRUE(open.prompts.shown.empty());

    // The next question has no data holder: the fields of the one before do not linger.
    ASSERT_TRUE(open.open(0, 1));
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("pointsLineEdit")->text()), "0");
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("stemImageLineEdit")->text()), "");
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("stemImageWidthLineEdit")->text()), "");
    EXPECT_FALSE(open.trueFalse<QCheckBox>("userAnswerDataholderCheckbox")->isChecked());
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("userAnswerDataholderLineEdit")->text()), "");
    EXPECT_FALSE(open.trueFalse<QLineEdit>("userAnswerDataholderLineEdit")->isVisible());
    EXPECT_FALSE(open.trueFalse<QCheckBox>("showStemCheckbox")->isVisible());
    EXPECT_FALSE(open.trueFalse<QCheckBox>("showStemCheckbox")->isChecked());
    EXPECT_EQ(str(open.trueFalse<QPlainTextEdit>("correctFeedbackTextEdit")->toPlainText()), "");
    EXPECT_FALSE(open.editor.questionChanged());
    // "From Dataholder" shows its two fields and marks the question changed.
    open.trueFalse<QCheckBox>("userAnswerDataholderCheckbox")->setChecked(true);
    EXPECT_TRUE(open.trueFalse<QLineEdit>("userAnswerDataholderLineEdit")->isVisible());
    EXPECT_TRUE(open.trueFalse<QCheckBox>("showStemCheckbox")->isVisible());
    EXPECT_TRUE(open.editor.questionChanged());

    // "Show Stem" is on for a value beginning with "t" or "T".
    const std::pair<const char *, bool> showStems[] = {{"True", true}, {"t", true},   {"yes", false},
                                                       {"", false},    {"1", false}, {"false", false}};
    for (const auto &showStem : showStems) {
        ChapterFolder one(chapterWithQuestions({std::string("<Question><Text>s</Text><AnswerDataholder>d"
                                                            "</AnswerDataholder><ShowStem>") +
                                                showStem.first + "</ShowStem><TrueFalse/></Question>"}));
        // A fresh chapter and editor for each value keep the checkbox from inheriting its state
        // from the value before.
        OpenEditor other(one);
        ASSERT_TRUE(other.open(0, 0));
        EXPECT_EQ(other.trueFalse<QCheckBox>("showStemCheckbox")->isChecked(), showStem.second) << showStem.first;
    }
}

// Saves through the prompt and then compares the order of the children in the file, since the
// editor has to insert new elements at fixed places and not append them. The two questions cover
// the two directions: the first gains optional elements, the second loses them.
TEST(QuestionPanels, CommonFieldsAreWrittenBackInTheirPlaces)
{
    ChapterFolder chapter(chapterWithQuestions({kTrueFalseTwo, kTrueFalseOne}));
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);

    // A question without image, data holder and feedback gets them as typed.
    ASSERT_TRUE(open.open(0, 0));
    open.trueFalse<QPlainTextEdit>("stemTextPlainTextEdit")->setPlainText("");
    open.trueFalse<QLineEdit>("stemImageLineEdit")->setText("../images/new.png");
    // Width is left untouched on purpose: once there is a file name, the Image element gets Width
    // as well, with an empty value.
    open.trueFalse<QLineEdit>("stemImageHeightLineEdit")->setText("40");
    open.trueFalse<QCheckBox>("userAnswerDataholderCheckbox")->setChecked(true);
    open.trueFalse<QLineEdit>("userAnswerDataholderLineEdit")->setText("dh");
    open.trueFalse<QPlainTextEdit>("correctFeedbackTextEdit")->setPlainText("Well done & more");
    // The answer has to be in place before the click, because the prompt is raised and answered
    // while click() is still running.
    open.prompts.answers = {QMessageBox::Save};
    open.trueFalse<QPushButton>("backButton")->click();
    EXPECT_EQ(open.prompts.messages(),
              std::vector<std::string>{"Save Changes? / Do you want to save these changes to the chapter.xml file?"});
    EXPECT_EQ(open.prompts.shown[0].defaultButton, QMessageBox::Save);
    // There is no Cancel button, so once Back is pressed the question is left either way, and the
    // choice is just between keeping and dropping the edits.
    EXPECT_EQ(open.prompts.shown[0].buttons, QMessageBox::Save | QMessageBox::Discard);

    std::unique_ptr<jovXMLElement> root;
    std::vector<jovXMLElement *> saved = questionsInFile(chapter, root);
    ASSERT_EQ(saved.size(), 2u);
    // The question started as Points, Text, TrueFalse. Text has moved to the front, and the four
    // new elements sit between Points and TrueFalse.
    EXPECT_EQ(childNames(saved[0]), "Text,Points,Image,AnswerDataholder,IfCorrectFeedback,TrueFalse");
    EXPECT_EQ(valueAt(saved[0], "Points"), "0");
    // An emptied stem keeps its Text element, unlike empty feedback, whose element is left out.
    EXPECT_EQ(valueAt(saved[0], "Text"), "");
    // valueAt() cannot tell CDATA from ordinary text, so the flag is read from the element in
    // memory.
    EXPECT_TRUE(questionsInMemory(open.editor)[0]->getFirstChild("Text")->getValueIsCData());
    EXPECT_EQ(childNames(saved[0]->getFirstChild("Image")), "Filename,Width,Height");
    EXPECT_EQ(valueAt(saved[0], "Image:Filename"), "../images/new.png");
    EXPECT_EQ(valueAt(saved[0], "Image:Width"), "");
    EXPECT_EQ(valueAt(saved[0], "Image:Height"), "40");
    EXPECT_EQ(valueAt(saved[0], "AnswerDataholder"), "dh");
    EXPECT_EQ(valueAt(saved[0], "IfCorrectFeedback"), "Well done & more");
    // The raw bytes are checked because a parsed value looks the same either way. Inside CDATA the
    // "&" stands as typed; outside it would have to be escaped.
    EXPECT_TRUE(chapter.text().contains("<IfCorrectFeedback><![CDATA[Well done & more]]></IfCorrectFeedback>"));
    EXPECT_EQ(str(open.questionRow(0, 0)->text(0)), "");

    // Clearing the file name drops the whole image; unchecking "From
    // Dataholder" drops the data holder and "Show Stem"; empty feedback drops its element.
    ASSERT_TRUE(open.open(0, 1));
    open.trueFalse<QLineEdit>("stemImageLineEdit")->clear();
    open.trueFalse<QCheckBox>("userAnswerDataholderCheckbox")->setChecked(false);
    open.trueFalse<QPlainTextEdit>("incorrectFeedbackTextEdit")->setPlainText("");
    open.prompts.answers = {QMessageBox::Save};
    open.trueFalse<QPushButton>("backButton")->click();
    saved = questionsInFile(chapter, root);
    // Image, AnswerDataholder, ShowStem and IfIncorrectFeedback are gone, Points has been added,
    // and the XML comment is still last.
    EXPECT_EQ(childNames(saved[1]), "Text,Points,IfCorrectFeedback,TrueFalse,#");

    // "Show Stem" off with the data holder on writes the data holder alone.
    ASSERT_TRUE(open.open(0, 0));
    open.trueFalse<QCheckBox>("showStemCheckbox")->setChecked(true);
    open.prompts.answers = {QMessageBox::Save};
    open.trueFalse<QPushButton>("backButton")->click();
    // The value is written in lower case, whatever spelling a chapter came with; the first fixture
    // has "True", for instance.
    EXPECT_EQ(valueAt(questionsInFile(chapter, root)[0], "ShowStem"), "true");
    ASSERT_TRUE(open.open(0, 0));
    open.trueFalse<QCheckBox>("showStemCheckbox")->setChecked(false);
    open.prompts.answers = {QMessageBox::Save};
    open.trueFalse<QPushButton>("backButton")->click();
    EXPECT_EQ(childNames(questionsInFile(chapter, root)[0]),
              "Text,Points,Image,AnswerDataholder,IfCorrectFeedback,TrueFalse");
}

// Follows one question through leaving unchanged, discarding, saving, closing the window and
// reloading. The steps build on each other: the prompt count and the saved texts carry over from
// one to the next.
TEST(QuestionPanels, LeavingAQuestionAsksToSaveOnlyAfterChanges)
{
    // The question under test sits in the middle, so a restore that put it at the front or the end
    // of the group would show up.
    ChapterFolder chapter(chapterWithQuestions({kNumerical, kTrueFalseOne, kTrueFalseTwo}));
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    const QByteArray original = chapter.text();

    // No change: no question, no write; the element in memory is still normalised.
    ASSERT_TRUE(open.open(0, 1));
    open.trueFalse<QPushButton>("backButton")->click();
    EXPECT_TRUE(open.prompts.shown.empty());
    // The file must keep its exact bytes even though the element in memory has changed by now: it
    // has gained a Points child that the file does not have.
    EXPECT_EQ(chapter.text(), original);
    EXPECT_FALSE(chapter.hasBackup());
    EXPECT_EQ(open.editor.geometry(), centredOnDesktop(640, 450));
    EXPECT_TRUE(open.picker<QTreeWidget>("questionGroupTree")->isVisible());
    EXPECT_EQ(childNames(questionsInMemory(open.editor)[1]),
              "Text,Points,Image,AnswerDataholder,ShowStem,IfCorrectFeedback,IfIncorrectFeedback,TrueFalse,#");

    // A change discarded: the question is as it was when opened, in its place.
    const jovString before = jovXMLElement::getFirstChildFromPath(open.editor.chapter(), "Questions")->toJovString();
    ASSERT_TRUE(open.open(0, 1));
    open.trueFalse<QPlainTextEdit>("stemTextPlainTextEdit")->setPlainText("Changed");
    // Index 1 is "False" and the fixture's answer is true, so this is a real change. With it, the
    // discard has to undo a field of the true/false part as well as a common one.
    open.trueFalse<QComboBox>("valueDataholderCombo")->setCurrentIndex(1);
    EXPECT_TRUE(open.editor.questionChanged());
    open.prompts.answers = {QMessageBox::Discard};
    open.trueFalse<QPushButton>("backButton")->click();
    EXPECT_EQ(open.prompts.shown.size(), 1u);
    EXPECT_EQ(str(jovXMLElement::getFirstChildFromPath(open.editor.chapter(), "Questions")->toJovString()),
              str(before));
    EXPECT_EQ(str(open.questionRow(0, 1)->text(0)), "Cells divide");
    EXPECT_EQ(chapter.text(), original);
    // The restored question is the one its row opens.
    ASSERT_TRUE(open.open(0, 1));
    // Compares addresses, not contents. If the row still led to an element taken out of the tree,
    // later edits would go to that one and be missing from the saved chapter.
    EXPECT_EQ(open.editor.openQuestion(), questionsInMemory(open.editor)[1]);
    EXPECT_EQ(str(open.trueFalse<QPlainTextEdit>("stemTextPlainTextEdit")->toPlainText()), "Cells divide");

    // Saved: the file is rewritten, the previous one kept, the row shows the new
    // stem, and a stem holding the end of a CDATA section survives a reload.
    open.trueFalse<QPlainTextEdit>("stemTextPlainTextEdit")->setPlainText("a]]>b");
    open.prompts.answers = {QMessageBox::Save};
    open.trueFalse<QPushButton>("backButton")->click();
    EXPECT_EQ(chapter.backup(), original);
    EXPECT_EQ(str(open.questionRow(0, 1)->text(0)), "a]]>b");
    // Loading the chapter again makes the row text come from the file. Without this, the stem
    // could look right merely because it was still in memory.
    ASSERT_TRUE(open.editor.configurePickerForChapter(jovString(chapter.module)));
    EXPECT_EQ(str(open.questionRow(0, 1)->text(0)), "a]]>b");
    ASSERT_TRUE(open.open(0, 1));
    EXPECT_EQ(str(open.trueFalse<QPlainTextEdit>("stemTextPlainTextEdit")->toPlainText()), "a]]>b");

    // Closing the window with a changed question open asks too.
    const QByteArray savedOnce = chapter.text();
    open.trueFalse<QLineEdit>("pointsLineEdit")->setText("5");
    open.prompts.answers = {QMessageBox::Save};
    open.editor.close();
    EXPECT_FALSE(open.editor.isVisible());
    // The three prompts so far are the discard, the save of the stem and this save on closing. The
    // unchanged visit at the start added none.
    EXPECT_EQ(open.prompts.shown.size(), 3u);
    // The backup goes back one save only: it now holds the text from just before this save, and
    // the original chapter is no longer in it.
    EXPECT_EQ(chapter.backup(), savedOnce);
    std::unique_ptr<jovXMLElement> root;
    EXPECT_EQ(valueAt(questionsInFile(chapter, root)[1], "Points"), "5");

    // Opening the chapter again while a question is open drops its unsaved edits without asking.
    ASSERT_TRUE(open.editor.configurePickerForChapter(jovString(chapter.module)));
    ASSERT_TRUE(open.open(0, 1));
    open.trueFalse<QLineEdit>("pointsLineEdit")->setText("7");
    ASSERT_TRUE(open.editor.configurePickerForChapter(jovString(chapter.module)));
    EXPECT_EQ(open.editor.openQuestion(), nullptr);
    open.editor.close();
    // The count is still 3, so neither the reload nor this second close asked about the "7". The
    // model below is back at the saved "5".
    EXPECT_EQ(open.prompts.shown.size(), 3u);
    EXPECT_EQ(valueAt(questionsInMemory(open.editor)[1], "Points"), "5");
}

// Drives the Browse button with prepared file choices, then with a cancelled one, and last saves
// an image that started as an empty element.
TEST(QuestionPanels, ImagesAreChosenInTheModulesImageFolder)
{
    ChapterFolder chapter(chapterWithQuestions({kTrueFalseTwo}));
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.open(0, 0));
    // These pointers are used again after the question has been left and reopened, so the panel
    // has to keep its widgets from one question to the next.
    QLineEdit *file = open.trueFalse<QLineEdit>("stemImageLineEdit");
    QLineEdit *width = open.trueFalse<QLineEdit>("stemImageWidthLineEdit");
    QLineEdit *height = open.trueFalse<QLineEdit>("stemImageHeightLineEdit");
    QPushButton *browse = open.trueFalse<QPushButton>("browseStemImageButton");

    // Sizes are filled in first to show that choosing another file leaves them as they are.
    width->setText("10");
    height->setText("20");
    // A file below the module's folder is stored with ".." in place of that folder's path, at
    // whatever depth it lies; other paths stay whole. A null second entry means the expected text
    // is the chosen path itself.
    const std::pair<QString, const char *> choices[] = {
        {chapter.module + "/images/a.png", "../images/a.png"},
        {chapter.module + "/html/img/b.jpg", "../html/img/b.jpg"},
        {chapter.labs + "/Cell/images/a.png", nullptr}, // stays as chosen
        {QStringLiteral("/other/pics/c.png"), "/other/pics/c.png"},
    };
    for (const auto &choice : choices) {
        open.prompts.file = choice.first;
        browse->click();
        EXPECT_EQ(str(file->text()), choice.second ? std::string(choice.second) : str(choice.first));
        EXPECT_EQ(str(width->text()), "10");
        EXPECT_EQ(str(height->text()), "20");
    }
    ASSERT_EQ(open.prompts.filePrompts.size(), 4u);
    // The recorded prompt joins title, start folder and filter with "|". The dialog starts in the
    // module's own images folder.
    EXPECT_EQ(open.prompts.filePrompts[0],
              "Select Image|" + str(chapter.module) + "/images|Image Files (*.png *.jpg *.tif *.tiff)");

    // Cancelling empties the image and still counts as a change.
    open.prompts.answers = {QMessageBox::Save};
    open.trueFalse<QPushButton>("backButton")->click();
    ASSERT_TRUE(open.open(0, 0));
    EXPECT_EQ(str(file->text()), "/other/pics/c.png");
    // The question must be unchanged at this point, or the check after the cancelled dialog would
    // prove nothing.
    EXPECT_FALSE(open.editor.questionChanged());
    // An empty file name is what a cancelled file dialog returns. Unlike a new choice, it clears
    // the width and height along with the name.
    open.prompts.file.clear();
    browse->click();
    EXPECT_TRUE(open.editor.questionChanged());
    EXPECT_EQ(str(file->text()), "");
    EXPECT_EQ(str(width->text()), "");
    EXPECT_EQ(str(height->text()), "");
    open.prompts.answers = {QMessageBox::Save};
    open.trueFalse<QPushButton>("backButton")->click();
    std::unique_ptr<jovXMLElement> root;
    // With the name empty, the whole element is gone from the file, not merely emptied.
    EXPECT_FALSE(questionsInFile(chapter, root)[0]->getFirstChild("Image"));

    // An image without its children opens with empty fields and gets them on the way back.
    ChapterFolder bare(chapterWithQuestions({"<Question><Image/><TrueFalse/></Question>"}));
    OpenEditor other(bare);
    ASSERT_TRUE(other.open(0, 0));
    EXPECT_EQ(str(other.trueFalse<QLineEdit>("stemImageLineEdit")->text()), "");
    other.trueFalse<QLineEdit>("stemImageLineEdit")->setText("x.png");
    other.prompts.answers = {QMessageBox::Save};
    other.trueFalse<QPushButton>("backButton")->click();
    // The vector is a temporary, but the element stays valid because root owns the tree.
    const jovXMLElement *saved = questionsInFile(bare, root)[0];
    EXPECT_EQ(childNames(saved), "Text,Points,Image,TrueFalse");
    EXPECT_EQ(childNames(saved->getFirstChild("Image")), "Filename,Width,Height");
    // An empty TrueFalse element counts as false, and that answer is written out explicitly on the
    // way back.
    EXPECT_EQ(valueAt(saved, "TrueFalse:CorrectAnswer"), "false");
}

// Covers the mode spellings first, without changing a field, and then the remaining fields with a
// save after each edit. The second part keeps working on the same two questions, so each step
// starts from what the step before saved.
TEST(QuestionPanels, NumericalFieldsAndTheirWriteBack)
{
    // The range mode: "m..." in any case is MULTIPLY, everything else ADD.
    const std::pair<const char *, const char *> modes[] = {
        {"<Mode>Multiply</Mode>", "MULTIPLY"}, {"<Mode>M</Mode>", "MULTIPLY"}, {"<Mode>mult</Mode>", "MULTIPLY"},
        {"<Mode>add</Mode>", "ADD"},           {"<Mode></Mode>", "ADD"},       {"", "ADD"},
        {"<Mode>sum</Mode>", "ADD"}};
    std::vector<std::string> questions;
    for (const auto &mode : modes)
        questions.push_back(std::string("<Question><Text>q</Text><Numerical>") + mode.first +
                            "<CorrectAnswer>1</CorrectAnswer><AnswerRange>0</AnswerRange><CharWidth>3</CharWidth>"
                            "<CorrectAnswerDataholder>c</CorrectAnswerDataholder></Numerical></Question>");
    ChapterFolder chapter(chapterWithQuestions(questions));
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    // The first round reads the spellings as given, the second the ones the editor wrote itself.
    // "Multiply" becomes "MULTIPLY", and that must read back as the same mode and leave the
    // element unchanged.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(modes); ++i) {
            ASSERT_TRUE(open.open(0, int(i)));
            EXPECT_EQ(str(open.numerical<QComboBox>("modeCombo")->currentText()), modes[i].second) << modes[i].first;
            open.numerical<QPushButton>("backButton")->click();
            const jovXMLElement *numerical = questionsInMemory(open.editor)[i]->getFirstChild("Numerical");
            EXPECT_EQ(valueAt(numerical, "Mode"), modes[i].second) << modes[i].first;
            // The source has CorrectAnswer before AnswerRange and in one case no Mode at all, yet
            // the result is the same list for every entry.
            EXPECT_EQ(childNames(numerical), "Mode,AnswerRange,CorrectAnswer,CharWidth,CorrectAnswerDataholder");
            EXPECT_EQ(valueAt(numerical, "CharWidth"), "3");
            EXPECT_EQ(valueAt(numerical, "CorrectAnswerDataholder"), "c");
        }
    }
    // Fourteen visits, two for each of the seven modes, and no prompt: putting an element in order
    // does not count as the user's change.
    EXPECT_TRUE(open.prompts.shown.empty());

    // The other fields: shown, changed, emptied.
    ChapterFolder one(chapterWithQuestions({kNumerical, "<Question><Text>bare</Text><Numerical/></Question>"}));
    OpenEditor edit(one);
    ASSERT_TRUE(edit.open(0, 0));
    EXPECT_EQ(edit.editor.geometry(), centredOnDesktop(710, 577));
    EXPECT_EQ(str(edit.numerical<QLineEdit>("pointsLineEdit")->text()), "2");
    // Despite its name, this field holds the CorrectAnswer value, 12, and not the data holder
    // "num_dh".
    EXPECT_EQ(str(edit.numerical<QLineEdit>("valueDataholderLineEdit")->text()), "12");
    EXPECT_EQ(str(edit.numerical<QLineEdit>("rangeLineEdit")->text()), "0.1");
    EXPECT_EQ(str(edit.numerical<QLineEdit>("modelLineEdit")->text()), "pond");
    EXPECT_EQ(str(edit.numerical<QLineEdit>("unitsLineEdit")->text()), "cells");
    EXPECT_FALSE(edit.numerical<QCheckBox>("useStatCheckBox")->isChecked());
    EXPECT_FALSE(edit.numerical<QPushButton>("configureStatButton")->isVisible());
    edit.numerical<QLineEdit>("valueDataholderLineEdit")->clear();
    edit.numerical<QLineEdit>("unitsLineEdit")->clear();
    edit.numerical<QLineEdit>("modelLineEdit")->clear();
    // Index 0 is ADD, so the question's "mult" is changed here too.
    edit.numerical<QComboBox>("modeCombo")->setCurrentIndex(0);
    edit.prompts.answers = {QMessageBox::Save};
    edit.numerical<QPushButton>("backButton")->click();
    std::unique_ptr<jovXMLElement> root;
    std::vector<jovXMLElement *> saved = questionsInFile(one, root);
    // Emptying does not mean the same for each field: ModelId and Units lose their elements, while
    // CorrectAnswer stays as an empty one.
    EXPECT_EQ(childNames(saved[0]), "Text,Points,Numerical");
    EXPECT_EQ(childNames(saved[0]->getFirstChild("Numerical")),
              "Mode,AnswerRange,CorrectAnswer,CharWidth,CorrectAnswerDataholder");
    EXPECT_EQ(valueAt(saved[0], "Numerical:CorrectAnswer"), "");
    EXPECT_EQ(valueAt(saved[0], "Numerical:Mode"), "ADD");

    // With "Use Stat" on, an empty model id is written, and the statistic
    // comes from the default text when the dialog was not used.
    ASSERT_TRUE(edit.open(0, 0));
    edit.numerical<QCheckBox>("useStatCheckBox")->setChecked(true);
    EXPECT_TRUE(edit.numerical<QPushButton>("configureStatButton")->isVisible());
    edit.prompts.answers = {QMessageBox::Save};
    edit.numerical<QPushButton>("backButton")->click();
    saved = questionsInFile(one, root);
    // ModelId was dropped by the save before and returns, empty, just because a statistic is in
    // use.
    EXPECT_EQ(childNames(saved[0]), "Text,Points,ModelId,Numerical");
    EXPECT_EQ(valueAt(saved[0], "ModelId"), "");
    EXPECT_EQ(childNames(saved[0]->getFirstChild("Numerical")),
              "Mode,AnswerRange,CorrectAnswer,CharWidth,CorrectAnswerDataholder,CorrectAnswerStat");
    EXPECT_TRUE(one.text().contains("<CorrectAnswerStat> </CorrectAnswerStat>"));
    // Off again: the statistic and the empty model id go.
    ASSERT_TRUE(edit.open(0, 0));
    // The box is ticked from the CorrectAnswerStat element itself, even though that holds no more
    // than a space.
    EXPECT_TRUE(edit.numerical<QCheckBox>("useStatCheckBox")->isChecked());
    edit.numerical<QCheckBox>("useStatCheckBox")->setChecked(false);
    edit.prompts.answers = {QMessageBox::Save};
    edit.numerical<QPushButton>("backButton")->click();
    saved = questionsInFile(one, root);
    EXPECT_EQ(childNames(saved[0]), "Text,Points,Numerical");
    EXPECT_EQ(valueAt(saved[0], "Numerical:CharWidth"), "4");

    // A numerical element without its required children gets them.
    ASSERT_TRUE(edit.open(0, 1));
    edit.numerical<QLineEdit>("unitsLineEdit")->setText("mm");
    edit.prompts.answers = {QMessageBox::Save};
    edit.numerical<QPushButton>("backButton")->click();
    saved = questionsInFile(one, root);
    // Mode, AnswerRange and CorrectAnswer are added whether filled or not. Units is here because
    // it was typed; CharWidth and CorrectAnswerDataholder are not made up for a question that had
    // none.
    EXPECT_EQ(childNames(saved[1]->getFirstChild("Numerical")), "Mode,AnswerRange,CorrectAnswer,Units");
}

// Runs the statistic dialog with refused, cancelled and accepted texts and checks after each what
// reached the model, the changed flag and the file. The three questions have a statistic with
// children, one with a plain value, and none.
TEST(QuestionPanels, TheStatisticIsEditedAsXmlText)
{
    ChapterFolder chapter(chapterWithQuestions(
        {"<Question><Text>s</Text><Numerical><CorrectAnswerStat><StatId>s1</StatId><Kind>mean</Kind>"
         "</CorrectAnswerStat></Numerical></Question>",
         "<Question><Text>p</Text><Numerical><CorrectAnswerStat>plain</CorrectAnswerStat></Numerical></Question>",
         "<Question><Text>n</Text><Numerical/></Question>"}));
    OpenEditor open(chapter);
    AlertRecorder alerts;
    ASSERT_TRUE(open.opened);
    ASSERT_TRUE(open.open(0, 0));
    EXPECT_TRUE(open.numerical<QCheckBox>("useStatCheckBox")->isChecked());
    EXPECT_TRUE(open.numerical<QPushButton>("configureStatButton")->isVisible());

    // Each run of the dialog shows the statistic and answers with a text (or cancels).
    std::vector<std::string> shownTexts;
    auto answerWith = [&](const char *text, bool accept) {
        open.prompts.dialogAnswer = [&shownTexts, text, accept](QDialog &dialog) {
            auto *edit = dialog.findChild<QTextEdit *>("textEdit");
            EXPECT_EQ(str(dialog.windowTitle()), "Dialog");
            EXPECT_EQ(dialog.size(), QSize(402, 373));
            EXPECT_EQ(str(dialog.findChild<QLabel *>("label")->text()), "Correct Answer Stat XML:");
            EXPECT_TRUE(dialog.findChild<QDialogButtonBox *>("buttonBox"));
            // Reads the text before it is overwritten, since what the dialog offered is half of
            // what is being tested.
            shownTexts.push_back(str(edit->toPlainText()));
            // The text is put in even when the dialog is then rejected, so a cancel has real input
            // to ignore.
            edit->setPlainText(text);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        };
        open.numerical<QPushButton>("configureStatButton")->click();
    };
    const QByteArray original = chapter.text();
    // In turn: another top element, an unclosed tag, nothing at all, and a bare word without
    // markup.
    const char *refused[] = {"<Other><StatId>x</StatId></Other>", "<CorrectAnswerStat>", "", "correctanswerstat"};
    for (const char *text : refused) {
        answerWith(text, true);
        EXPECT_FALSE(open.editor.questionChanged()) << text;
    }
    EXPECT_EQ(alerts.alerts, std::vector<std::string>(4, " / Top level element must be <CorrectAnswerStat>.  "
                                                          "Changes discarded."));
    answerWith("<CorrectAnswerStat><StatId>cancelled</StatId></CorrectAnswerStat>", false);
    EXPECT_FALSE(open.editor.questionChanged());
    // The statistic is laid out with line breaks and tabs for editing, although the chapter holds
    // it on one line.
    EXPECT_EQ(shownTexts.front(), "<CorrectAnswerStat>\n\t<StatId>s1</StatId>\n\t<Kind>mean</Kind>\n</CorrectAnswerStat>");
    // The fifth run offers the same text as the first, so none of the four refused texts was kept
    // as a draft.
    EXPECT_EQ(shownTexts.back(), shownTexts.front());
    EXPECT_EQ(valueAt(questionsInMemory(open.editor)[0], "Numerical:CorrectAnswerStat:StatId"), "s1");

    // Accepted: stored trimmed, put in place of the statistic at once, and the question is changed.
    answerWith("\n\n  <CorrectAnswerStat><StatId>s2</StatId></CorrectAnswerStat>  \n\n", true);
    EXPECT_TRUE(open.editor.questionChanged());
    // The accepted text is kept on the button, without the surrounding blank space.
    EXPECT_EQ(open.numerical<QPushButton>("configureStatButton")->property("statXml").toByteArray(),
              "<CorrectAnswerStat><StatId>s2</StatId></CorrectAnswerStat>");
    // The model has the new statistic before the question is left, while the file check below
    // shows that nothing is written until Save.
    EXPECT_EQ(valueAt(questionsInMemory(open.editor)[0], "Numerical:CorrectAnswerStat:StatId"), "s2");
    EXPECT_EQ(chapter.text(), original);
    open.prompts.answers = {QMessageBox::Save};
    open.numerical<QPushButton>("backButton")->click();
    // The saved statistic is indented for its depth: six elements enclose it, from the root down
    // to Numerical, which gives six tabs, and its child gets seven.
    EXPECT_TRUE(chapter.text().contains("\t\t\t\t\t\t<CorrectAnswerStat>\n\t\t\t\t\t\t\t<StatId>s2</StatId>\n"));

    // A statistic with a plain value keeps its markup when the dialog is not used.
    ASSERT_TRUE(open.open(0, 1));
    // A change elsewhere forces a write, so the statistic goes through a save without having been
    // through the dialog.
    open.numerical<QLineEdit>("unitsLineEdit")->setText("u");
    open.prompts.answers = {QMessageBox::Save};
    open.numerical<QPushButton>("backButton")->click();
    EXPECT_TRUE(chapter.text().contains("<CorrectAnswerStat>plain</CorrectAnswerStat>"));

    // Without a statistic the dialog starts from the default text.
    shownTexts.clear();
    // This question has no statistic, so "Use Stat" is off and the button is hidden; click() works
    // on a hidden button as long as it is enabled.
    ASSERT_TRUE(open.open(0, 2));
    answerWith("", false);
    EXPECT_EQ(shownTexts, std::vector<std::string>{"<CorrectAnswerStat> </CorrectAnswerStat>"});
    open.numerical<QPushButton>("backButton")->click();
}

// Checks how answers are read and normalised without a save, then edits the labels of the first
// question and follows them through two saves.
TEST(QuestionPanels, TrueFalseAnswerAndLabels)
{
    const std::pair<const char *, const char *> answers[] = {
        {"<CorrectAnswer>true</CorrectAnswer>", "True"}, {"<CorrectAnswer>True</CorrectAnswer>", "True"},
        {"<CorrectAnswer>TRUE</CorrectAnswer>", "True"}, {"<CorrectAnswer>t</CorrectAnswer>", "True"},
        {"<CorrectAnswer></CorrectAnswer>", "False"},    {"<CorrectAnswer>false</CorrectAnswer>", "False"},
        {"<CorrectAnswer>1</CorrectAnswer>", "False"},   {"<CorrectAnswer>yes</CorrectAnswer>", "False"},
        {"", "False"}};
    std::vector<std::string> questions;
    for (const auto &answer : answers)
        questions.push_back(std::string("<Question><Text>q</Text><TrueFalse>") + answer.first +
                            "<CorrectAnswerDataholder>d</CorrectAnswerDataholder></TrueFalse></Question>");
    ChapterFolder chapter(chapterWithQuestions(questions));
    OpenEditor open(chapter);
    ASSERT_TRUE(open.opened);
    for (size_t i = 0; i < std::size(answers); ++i) {
        ASSERT_TRUE(open.open(0, int(i)));
        EXPECT_EQ(str(open.trueFalse<QComboBox>("valueDataholderCombo")->currentText()), answers[i].second)
            << answers[i].first;
        open.trueFalse<QPushButton>("backButton")->click();
        const jovXMLElement *trueFalse = questionsInMemory(open.editor)[i]->getFirstChild("TrueFalse");
        // The list shows "True" or "False", but the element gets the lower-case word. So "TRUE"
        // and "t" both become "true", and "yes", "1" and a missing element become "false".
        EXPECT_EQ(valueAt(trueFalse, "CorrectAnswer"), answers[i].second == std::string("True") ? "true" : "false");
        EXPECT_EQ(childNames(trueFalse), "CorrectAnswer,CorrectAnswerDataholder");
    }

    // Labels are kept verbatim as character data; an emptied label goes.
    ASSERT_TRUE(open.open(0, 0));
    // The first question's answer is true, so index 1, "False", changes it.
    open.trueFalse<QComboBox>("valueDataholderCombo")->setCurrentIndex(1);
    open.trueFalse<QLineEdit>("trueLabelLineEdit")->setText("a<b&c");
    // Two spaces are not an empty label: the test for emptiness does not trim, and the element is
    // written with both spaces.
    open.trueFalse<QLineEdit>("falseLabelLineEdit")->setText("  ");
    open.prompts.answers = {QMessageBox::Save};
    open.trueFalse<QPushButton>("backButton")->click();
    EXPECT_TRUE(chapter.text().contains("<TrueLabel><![CDATA[a<b&c]]></TrueLabel>"));
    EXPECT_TRUE(chapter.text().contains("<FalseLabel><![CDATA[  ]]></FalseLabel>"));
    std::unique_ptr<jovXMLElement> root;
    const jovXMLElement *trueFalse = questionsInFile(chapter, root)[0]->getFirstChild("TrueFalse");
    EXPECT_EQ(childNames(trueFalse), "CorrectAnswer,CorrectAnswerDataholder,TrueLabel,FalseLabel");
    EXPECT_EQ(valueAt(trueFalse, "CorrectAnswer"), "false");
    EXPECT_EQ(valueAt(trueFalse, "TrueLabel"), "a<b&c");

    ASSERT_TRUE(open.open(0, 0));
    EXPECT_EQ(str(open.trueFalse<QComboBox>("valueDataholderCombo")->currentText()), "False");
    EXPECT_EQ(str(open.trueFalse<QLineEdit>("trueLabelLineEdit")->text()), "a<b&c");
    open.trueFalse<QLineEdit>("trueLabelLineEdit")->clear();
    open.prompts.answers = {QMessageBox::Save};
    open.trueFalse<QPushButton>("backButton")->click();
    // The element has to be looked up again, since reading the file replaced root and destroyed
    // the tree that trueFalse pointed into.
    trueFalse = questionsInFile(chapter, root)[0]->getFirstChild("TrueFalse");
    // TrueLabel alone is gone. The label of two spaces has come through being shown in its field
    // and saved a second time.
    EXPECT_EQ(childNames(trueFalse), "CorrectAnswer,CorrectAnswerDataholder,FalseLabel");
}
