// The question file: canonical orders, paths, the template lookup and
// writing the chapter with its backup.
#include "QuestionEditorTestSupport.h"
#include "ProgramKeysCheck.h"

using namespace questiontest;
using vornik::QuestionFile;


// The run fails when the program read a key its table does not declare.
static const bool kProgramKeysChecked = testsupport::checkProgramKeysAtEnd();
// Each row is parsed, reordered in place from its root, and then the child names of one element
// are compared with the expected list. The reordering always starts at the question, so the rows
// with a nested path also show that it reaches down into the element they name.
TEST(QuestionFile, CanonicalOrders)
{
    struct Case
    {
        // The root is a Question in every row, with its children deliberately out of order so that
        // doing nothing would not pass.
        const char *xml;
        const char *path; // the element whose children are checked, below the reordered one
        // Child names joined by commas, with "#" standing for a comment node. Repeated elements
        // appear once per occurrence, as in "Choice,Choice,CorrectAnswer".
        const char *order;
    } cases[] = {
        // A question: named children first in their order, comments and unknown ones after.
        {"<Question><Points>1</Points><Text>t</Text><!-- note --><MultipleChoice/><IfCorrectFeedback>f"
         "</IfCorrectFeedback><Id>q</Id></Question>",
         "", "Id,Text,Points,IfCorrectFeedback,MultipleChoice,#"},
        {"<Question><Numerical/><Extra/><ShowStem>true</ShowStem><Image/><AnswerDataholder>d</AnswerDataholder>"
         "<ModelId>m</ModelId><SpecificAnswerFeedback/><Action>a</Action><IfIncorrectFeedback>i</IfIncorrectFeedback>"
         "<Text>t</Text></Question>",
         "", "Text,ModelId,Image,AnswerDataholder,ShowStem,Action,IfIncorrectFeedback,SpecificAnswerFeedback,"
             "Numerical,Extra"},
        // Specific feedback: the action goes before the feedback text.
        {"<Question><SpecificAnswerFeedback><Answer>A</Answer><Feedback>f</Feedback><Action>x</Action>"
         "</SpecificAnswerFeedback></Question>",
         "SpecificAnswerFeedback", "Answer,Action,Feedback"},
        {"<Question><Image><Height>2</Height><Filename>a.png</Filename><Width>1</Width></Image></Question>",
         "Image", "Filename,Width,Height"},
        {"<Question><TrueFalse><FalseLabel>n</FalseLabel><CorrectAnswerDataholder>d</CorrectAnswerDataholder>"
         "<TrueLabel>y</TrueLabel><CorrectAnswer>true</CorrectAnswer></TrueFalse></Question>",
         "TrueFalse", "CorrectAnswer,CorrectAnswerDataholder,TrueLabel,FalseLabel"},
        {"<Question><Numerical><CorrectAnswerStat><b/><a/></CorrectAnswerStat><Units>u</Units><CharWidth>4"
         "</CharWidth><CorrectAnswer>1</CorrectAnswer><CorrectAnswerDataholder>d</CorrectAnswerDataholder>"
         "<AnswerRange>0</AnswerRange><Mode>ADD</Mode></Numerical></Question>",
         "Numerical", "Mode,AnswerRange,CorrectAnswer,CharWidth,Units,CorrectAnswerDataholder,CorrectAnswerStat"},
        // The statistic's own children are left as they stand.
        {"<Question><Numerical><CorrectAnswerStat><b/><a/></CorrectAnswerStat></Numerical></Question>",
         "Numerical:CorrectAnswerStat", "b,a"},
        {"<Question><MultipleChoice><CorrectAnswer>b</CorrectAnswer><Choice><Image/><Text>t</Text><Label>b</Label>"
         "</Choice><Choice><Label>a</Label></Choice></MultipleChoice></Question>",
         "MultipleChoice", "Choice,Choice,CorrectAnswer"},
        {"<Question><MultipleChoice><Choice><Image/><Text>t</Text><Label>b</Label></Choice></MultipleChoice>"
         "</Question>",
         "MultipleChoice:Choice", "Label,Text,Image"},
        {"<Question><MultipleChoiceCompound><Mode>EXACT</Mode><Choice><IsCorrect>true</IsCorrect>"
         "<AnswerDataholder>d</AnswerDataholder><Label>a</Label></Choice></MultipleChoiceCompound></Question>",
         "MultipleChoiceCompound:Choice", "Label,AnswerDataholder,IsCorrect"},
        {"<Question><Essay><Rubric><Category><Points>1</Points><Label>c</Label><Description>d</Description>"
         "</Category></Rubric><Columns>6</Columns><Rows>3</Rows></Essay></Question>",
         "Essay", "Rows,Columns,Rubric"},
        {"<Question><Essay><Rubric><Category><Points>1</Points><Label>c</Label><Description>d</Description>"
         "</Category></Rubric></Essay></Question>",
         "Essay:Rubric:Category", "Label,Description,Points"},
        {"<Question><StringTable><CorrectAnswer/><TableColumnWidth>9</TableColumnWidth><ShowHeadings>t"
         "</ShowHeadings></StringTable><NumericalTable><CorrectAnswerDataholder>d</CorrectAnswerDataholder>"
         "<NumericalTableWidth>3</NumericalTableWidth></NumericalTable></Question>",
         "StringTable", "ShowHeadings,TableColumnWidth,CorrectAnswer"},
    };
    for (const Case &c : cases) {
        auto question = parseXml(c.xml);
        ASSERT_TRUE(question) << c.xml;
        QuestionEditor::reorderQuestionXML(question.get(), false);
        // An empty path means the question itself. Otherwise the colons separate levels:
        // "Essay:Rubric:Category" goes from Essay to Rubric to Category, and the children of that
        // last element are checked. The pointer is into the tree that question owns, so it is
        // valid only within this pass of the loop.
        const jovXMLElement *checked =
            *c.path ? jovXMLElement::getFirstChildFromPath(question.get(), jovString(c.path)) : question.get();
        EXPECT_EQ(childNames(checked), c.order) << c.xml;
    }

    // A group: its id, the questions in their order, then the submit settings.
    auto group = parseXml("<QuestionGroup><SubmitType>Submit</SubmitType><Question><Text>1</Text></Question>"
                          "<PredictionFeedback>p</PredictionFeedback><Id>g</Id><SubmitText>s</SubmitText>"
                          "<Question><Text>2</Text></Question></QuestionGroup>");
    QuestionEditor::reorderQuestionGroupXML(group.get());
    EXPECT_EQ(childNames(group.get()), "Id,Question,Question,PredictionFeedback,SubmitType,SubmitText");
    // Both questions have the same element name, so the list of names above would look the same if
    // they had been swapped. The text of the first one shows that equal names keep their relative
    // order.
    EXPECT_EQ(str(group->getChildren(jovString("Question"))[0]->getChildValue("Text")), "1");
    // A null group has to be accepted; the check is simply that the call returns.
    QuestionEditor::reorderQuestionGroupXML(nullptr);
}

TEST(QuestionFile, PathsOfTheChapterTheTemplateAndImages)
{
    // With or without a trailing slash, the module folder must give the same path, with no doubled
    // slash or empty part in the result.
    EXPECT_EQ(str(QuestionFile::chapterXmlPathFor("/labs/cell")), "/labs/cell/instructions_source/chapter.xml");
    EXPECT_EQ(str(QuestionFile::chapterXmlPathFor("/labs/cell/")), "/labs/cell/instructions_source/chapter.xml");
    EXPECT_EQ(str(QuestionFile::chapterNameFor("/labs/cell/")), "cell");
    // A bare name without any slash is its own chapter name.
    EXPECT_EQ(str(QuestionFile::chapterNameFor("cell")), "cell");
    const jovString chapter("/labs/cell/instructions_source/chapter.xml");
    // The template is shared by the modules beside each other: the path drops
    // "cell/instructions_source/chapter.xml" and continues from "/labs" into "common/templates".
    EXPECT_EQ(str(QuestionFile::templatePathFor(chapter)), "/labs/common/templates/QuestionEditorTemplate.xml");
    // Takes off the last two parts, the file name and instructions_source, which undoes
    // chapterXmlPathFor.
    EXPECT_EQ(str(QuestionFile::moduleFolderOf(chapter)), "/labs/cell");

    // Pairs of the image's path and the text to be stored. The module's folder name, here "cell",
    // is looked for as a whole path part with matching case; what follows it is stored behind
    // "../", since the chapter lies one level down in instructions_source. For
    // "/labs/cell/images/cell/d.png" only "d.png" follows the last "cell", giving "../d.png".
    // Without such a part, as with "cellar" or "Cell", the path stays as it was.
    const std::pair<const char *, const char *> images[] = {
        {"/labs/cell/images/a.png", "../images/a.png"},
        {"/labs/cell/html/img/b.jpg", "../html/img/b.jpg"},
        {"/other/pics/c.png", "/other/pics/c.png"},
        {"/backup/cell/images/a.png", "../images/a.png"}, // only the folder's name counts
        {"/labs/cell/images/cell/d.png", "../d.png"},     // after the last occurrence
        {"/labs/Cell/images/a.png", "/labs/Cell/images/a.png"},
        {"/labs/cellar/a.png", "/labs/cellar/a.png"},
    };
    for (const auto &image : images)
        EXPECT_EQ(str(QuestionFile::storedImagePath(jovString(image.first), chapter)), image.second) << image.first;
}

TEST(QuestionFile, TemplateQuestionIsTakenFromTheLastSegmentThatHoldsTheType)
{
    // Numerical stands in the first and third segments and Essay only in the second, so neither
    // taking the first match nor looking at the last segment alone would satisfy both lookups.
    auto root = parseXml("<t><Questions>"
                         "<segment><QuestionGroup><Id>Numerical</Id><Question><Text>first</Text></Question>"
                         "</QuestionGroup><QuestionGroup><Id>Numerical</Id><Question><Text>second</Text>"
                         "</Question></QuestionGroup></segment>"
                         "<segment><QuestionGroup><Id>Essay</Id><Question><Text>e</Text></Question></QuestionGroup>"
                         "</segment>"
                         "<segment><QuestionGroup><Id>Numerical</Id><Question><Text>third</Text><Numerical/>"
                         "</Question><Question><Text>not this</Text></Question></QuestionGroup></segment>"
                         "</Questions></t>");
    std::unique_ptr<jovXMLElement> numerical(QuestionFile::templateQuestion(root.get(), "Numerical"));
    ASSERT_TRUE(numerical);
    // "third" settles two choices at once: the later segment wins over "first" and "second", and
    // within the group the first question is taken, not the one reading "not this".
    EXPECT_EQ(str(numerical->getChildValue("Text")), "third");
    // The question comes with its kind element, not just its text.
    EXPECT_EQ(childNames(numerical.get()), "Text,Numerical");
    std::unique_ptr<jovXMLElement> essay(QuestionFile::templateQuestion(root.get(), "Essay"));
    ASSERT_TRUE(essay);
    EXPECT_EQ(str(essay->getChildValue("Text")), "e");
    // The type must match the group's Id in case too; a type that no group has, or a null root,
    // likewise gives null.
    EXPECT_FALSE(QuestionFile::templateQuestion(root.get(), "essay"));
    EXPECT_FALSE(QuestionFile::templateQuestion(root.get(), "List"));
    EXPECT_FALSE(QuestionFile::templateQuestion(nullptr, "Essay"));

    // The shipped template has a model question, with its kind, for every type.
    std::unique_ptr<jovXMLElement> shipped(jovXMLElement::readFromFile(
        jovString(VORNIK_SOURCE_DIR "/labs/common/templates/QuestionEditorTemplate.xml")));
    // The lookups below would all return null without a root, so a template that cannot be read
    // stops the test here with one clear failure.
    ASSERT_TRUE(shipped);
    // The Id of the group in the template, then the element that marks the question's kind. The
    // two often differ: "List" is looked up by that name but holds a MultipleChoiceCompound.
    const std::pair<const char *, const char *> types[] = {
        {"True/False", "TrueFalse"},       {"Multiple Choice", "MultipleChoice"},
        {"Numerical", "Numerical"},        {"List", "MultipleChoiceCompound"},
        {"String Table", "StringTable"},   {"Number Table", "NumericalTable"},
        {"Essay", "Essay"}};
    for (const auto &type : types) {
        std::unique_ptr<jovXMLElement> model(QuestionFile::templateQuestion(shipped.get(), type.first));
        // Stops at the first type without a model, because the next checks dereference it.
        ASSERT_TRUE(model) << type.first;
        EXPECT_TRUE(model->getFirstChild("Text")) << type.first;
        EXPECT_TRUE(model->getFirstChild(type.second)) << type.first;
    }
}

TEST(QuestionFile, WritingKeepsThePreviousFileAsBackupAndNeverLosesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chapter.xml");
    // The declaration and the comment are not in the tree written below, so finding them in the
    // backup later shows that it holds the old file's own bytes and not a fresh rendering.
    ASSERT_TRUE(testsupport::writeAll(path, "<?xml version=\"1.0\"?>\n<!-- c -->\n<chapter><a>0</a></chapter>\n"));
    auto root = parseXml("<chapter><a>1</a></chapter>");
    jovString error;

    ASSERT_TRUE(QuestionFile::writeWithBackup(*root, jovString(path), false, &error));
    // The written form is part of the check: no declaration, one tab per level and a newline at
    // the end.
    EXPECT_EQ(testsupport::readAll(path), "<chapter>\n\t<a>1</a>\n</chapter>\n");
    EXPECT_EQ(testsupport::readAll(path + ".bak"), "<?xml version=\"1.0\"?>\n<!-- c -->\n<chapter><a>0</a></chapter>\n");
    root->getFirstChild("a")->setValue("2");
    ASSERT_TRUE(QuestionFile::writeWithBackup(*root, jovString(path), false, &error));
    EXPECT_EQ(testsupport::readAll(path), "<chapter>\n\t<a>2</a>\n</chapter>\n");
    // Only one earlier state is kept: the second write replaces the backup, so it now holds value
    // 1 and the original text is gone.
    EXPECT_EQ(testsupport::readAll(path + ".bak"), "<chapter>\n\t<a>1</a>\n</chapter>\n");
    // The new text passes through a file with this suffix, which must not remain after a
    // successful write.
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));

    // The new text cannot be written beside the file: file and backup stay as they were.
    ASSERT_TRUE(QDir().mkpath(path + ".tmp/blocked"));
    // The directory now standing under the temporary name, with another inside it, keeps a file of
    // that name from being created. The value 3 makes a write that went through after all visible
    // in the file.
    root->getFirstChild("a")->setValue("3");
    EXPECT_FALSE(QuestionFile::writeWithBackup(*root, jovString(path), false, &error));
    // The message must name the temporary file that could not be written, not just the chapter.
    EXPECT_NE(str(error).find("chapter.xml.tmp"), std::string::npos) << str(error);
    EXPECT_EQ(testsupport::readAll(path), "<chapter>\n\t<a>2</a>\n</chapter>\n");
    // The backup still holds 1 and not 2, so the temporary file has to be written before the
    // backup is touched. With the steps the other way round, a failed write would already have
    // cost the older state.
    EXPECT_EQ(testsupport::readAll(path + ".bak"), "<chapter>\n\t<a>1</a>\n</chapter>\n");
}
