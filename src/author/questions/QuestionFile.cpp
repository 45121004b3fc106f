/*
 * Derives chapter, template and image paths purely from text, without looking at the disk, and
 * provides the edits on the element tree that the question editor builds on. The functions are
 * static and share only constant tables, so each works on the elements and paths it is given.
 * Edits append new elements wherever they fall; the reorder functions put the children in order
 * afterwards, so they belong after the last edit. writeWithBackup() then stores the whole tree
 * through a temporary file and renames, so a failed write does not leave a half-written chapter in
 * place.
 */
#include "author/questions/QuestionFile.h"

#include "jovTools/files/jovPageFiles.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QFile>
#include <QFileInfo>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// Drops one slash only: "/labs/ch1/" becomes "/labs/ch1", while "/labs/ch1//" keeps one.
jovString withoutTrailingSlash(const jovString &folder)
{
    jovString path = folder;
    if (path.Last() == '/')
        path.RemoveLast();
    return path;
}

} // namespace

// The order matters after an edit: a "PredictionFeedback" appended behind "SubmitText" moves in
// front of "SubmitType".
const char *const QuestionFile::kGroupOrder = "Id,Question,PredictionFeedback,SubmitType,SubmitText";
const char *const QuestionFile::kQuestionOrder =
    "Id,Text,Points,ModelId,Image,AnswerDataholder,ShowStem,Action,IfCorrectFeedback,IfIncorrectFeedback,"
    "SpecificAnswerFeedback,TrueFalse,MultipleChoice,MultipleChoiceCompound,Essay,Numerical,NumericalTable,"
    "StringTable";

jovString QuestionFile::chapterXmlPathFor(const jovString &labFolder)
{
    return withoutTrailingSlash(labFolder) + "/instructions_source/chapter.xml";
}

jovString QuestionFile::chapterNameFor(const jovString &labFolder)
{
    // With the slash left on, the text after the last "/" of "/labs/ch1/" would be empty instead
    // of "ch1".
    return withoutTrailingSlash(labFolder).AfterLast('/', false);
}

jovString QuestionFile::templatePathFor(const jovString &chapterXmlPath)
{
    jovString folder = chapterXmlPath;
    // Each pass drops one component: "/labs/ch1/instructions_source/chapter.xml" loses the file,
    // then "instructions_source", then "ch1", which leaves "/labs".
    for (int i = 0; i < 3; ++i)
        folder = folder.BeforeLast('/', true);
    return folder + "/common/templates/QuestionEditorTemplate.xml";
}

jovString QuestionFile::moduleFolderOf(const jovString &chapterXmlPath)
{
    return chapterXmlPath.BeforeLast('/', true).BeforeLast('/', true);
}

jovString QuestionFile::storedImagePath(const jovString &chosenPath, const jovString &chapterXmlPath)
{
    const jovString moduleName = moduleFolderOf(chapterXmlPath).AfterLast('/', false);
    // The slashes on both sides make the name match a whole component, so "/ch1/" is not found in
    // "/labs/ch10/a.png".
    const jovString marker = jovString("/") + moduleName + "/";
    const int at = chosenPath.FindLast(marker);
    if (at < 0)
        return chosenPath;
    // For the module "ch1", "/labs/ch1/images/a.png" becomes "../images/a.png". Skipping the
    // marker's full length also skips its closing slash, so none is doubled.
    return jovString("../") + chosenPath.Sub(at + marker.Length());
}

void QuestionFile::reorderQuestionGroup(jovXMLElement *group)
{
    if (group)
        group->reorderChildren(jovString(kGroupOrder));
}

void QuestionFile::reorderQuestion(jovXMLElement *question, bool alphabetize)
{
    if (!question)
        return;
    question->reorderChildren(jovString(kQuestionOrder));
    if (jovXMLElement *image = question->getFirstChild("Image"))
        image->reorderChildren("Filename,Width,Height");
    // A question may hold several of these, so every one is ordered, whereas the image and the
    // kind elements are taken as single children.
    for (jovXMLElement *feedback : question->getChildren(jovString("SpecificAnswerFeedback")))
        feedback->reorderChildren("Answer,Action");
    if (jovXMLElement *trueFalse = question->getFirstChild("TrueFalse"))
        trueFalse->reorderChildren("CorrectAnswer,CorrectAnswerDataholder,TrueLabel,FalseLabel");
    const char *const choices = alphabetize ? "Choice---Label" : "Choice";
    if (jovXMLElement *choice = question->getFirstChild("MultipleChoice")) {
        // Only the entry for the choices depends on alphabetize; the elements that follow them
        // keep the same order either way.
        choice->reorderChildren(jovString(choices) + ",CorrectAnswer,CorrectAnswerDataholder");
        for (jovXMLElement *entry : choice->getChildren(jovString("Choice")))
            entry->reorderChildren("Label,Text,Image");
    }
    if (jovXMLElement *compound = question->getFirstChild("MultipleChoiceCompound")) {
        compound->reorderChildren(jovString(choices) + ",Mode");
        for (jovXMLElement *entry : compound->getChildren(jovString("Choice")))
            entry->reorderChildren("Label,Text,Image,AnswerDataholder,IsCorrect");
    }
    if (jovXMLElement *essay = question->getFirstChild("Essay")) {
        essay->reorderChildren("Rows,Columns,Rubric");
        if (jovXMLElement *rubric = essay->getFirstChild("Rubric")) {
            for (jovXMLElement *category : rubric->getChildren(jovString("Category")))
                category->reorderChildren("Label,Description,Points");
        }
    }
    if (jovXMLElement *numerical = question->getFirstChild("Numerical"))
        numerical->reorderChildren(
            "Mode,AnswerRange,CorrectAnswer,CharWidth,Units,CorrectAnswerDataholder,CorrectAnswerStat");
    if (jovXMLElement *table = question->getFirstChild("NumericalTable"))
        table->reorderChildren("ShowHeadings,NumericalTableWidth,CorrectAnswer,CorrectAnswerDataholder");
    if (jovXMLElement *table = question->getFirstChild("StringTable"))
        table->reorderChildren("ShowHeadings,TableColumnWidth,CorrectAnswer,CorrectAnswerDataholder");
}

const std::vector<jovString> &QuestionFile::editableKinds()
{
    // configureQuestion() takes the first name it finds in the question. "NumericalTable" and
    // "StringTable" are not listed, so a question of those kinds gets the unsupported message,
    // though reorderQuestion() still orders them.
    static const std::vector<jovString> kinds{"MultipleChoice", "MultipleChoiceCompound", "Numerical", "TrueFalse",
                                              "Essay"};
    return kinds;
}

std::vector<jovXMLElement *> QuestionFile::segmentsOf(jovXMLElement *questions)
{
    if (!questions)
        return {};
    std::vector<jovXMLElement *> segments = questions->getChildren(jovString("segment"));
    // Handing back the element itself lets callers loop over segments without a special case for
    // groups that stand directly in "Questions".
    if (segments.empty())
        segments.push_back(questions);
    return segments;
}

jovXMLElement *QuestionFile::templateQuestion(const jovXMLElement *templateRoot, const jovString &label)
{
    const jovXMLElement *questions = templateRoot ? templateRoot->getFirstChild("Questions") : nullptr;
    if (!questions)
        return nullptr;
    const jovXMLElement *found = nullptr;
    for (const jovXMLElement *segment : questions->getChildren(jovString("segment"))) {
        for (const jovXMLElement *group : segment->getChildren(jovString("QuestionGroup"))) {
            const jovXMLElement *id = group->getFirstChild("Id");
            if (id && id->getValue(false) == label) {
                found = group;
                // Leaves only the loop over this segment's groups. The search goes on with the
                // next segment, so a match there replaces this one.
                break;
            }
        }
    }
    return found ? jovXMLElement::clone(found->getFirstChild("Question")) : nullptr;
}

jovString QuestionFile::childText(const jovXMLElement *parent, const char *name)
{
    const jovXMLElement *child = parent ? parent->getFirstChild(name) : nullptr;
    return child ? child->getValue(false) : jovString();
}

jovXMLElement *QuestionFile::childOrNew(jovXMLElement *parent, const char *name, bool cdata)
{
    // Unlike childText(), this needs a parent that is not null. An existing child is returned as
    // it is, with the cdata argument ignored.
    if (jovXMLElement *child = parent->getFirstChild(name))
        return child;
    auto *child = new jovXMLElement(jovString(name));
    child->setValueIsCData(cdata);
    parent->addElement(child);
    return child;
}

void QuestionFile::removeChild(jovXMLElement *parent, const char *name)
{
    jovXMLElement *child = parent->getFirstChild(name);
    // Deleted only once the parent has let go of it; removeElement() detaches without freeing, so
    // freeing is left to the caller.
    if (child && parent->removeElement(child))
        delete child;
}

void QuestionFile::setOrRemoveCData(jovXMLElement *parent, const char *name, const jovString &text)
{
    if (text.IsEmpty()) {
        removeChild(parent, name);
        return;
    }
    jovXMLElement *child = childOrNew(parent, name, true);
    // Needed for a child that already existed, which childOrNew() returns without marking it.
    child->setValueIsCData(true);
    child->setValue(text);
}

bool QuestionFile::writeWithBackup(jovXMLElement &root, const jovString &path, bool madeFromPage, jovString *error)
{
    // Gives every failure one form: the message is stored if the caller wants it, and false is
    // returned.
    auto fail = [error](const jovString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QString file = path.toQString();
    const QString temporary = file + ".tmp";
    const QString backup = file + ".bak";

    // Clears away a temporary file left by an earlier run.
    QFile::remove(temporary);
    if (!root.writeToFile(jovString(temporary), jovString())) {
        QFile::remove(temporary);
        return fail(jovString("Unable to write ") + jovString(temporary));
    }
    // The new file keeps the permissions of the one it replaces.
    if (QFileInfo::exists(file))
        QFile::setPermissions(temporary, QFileInfo(file).permissions());
    // QFile::rename() does not overwrite an existing file, so the old backup has to go before the
    // current file can take its name. If it cannot be removed, the chapter has not been touched
    // yet.
    if (QFileInfo::exists(backup) && !QFile::remove(backup)) {
        QFile::remove(temporary);
        return fail(jovString("Unable to remove the old backup ") + jovString(backup));
    }
    if (QFileInfo::exists(file)) {
        // The backup is whose the file was.
        const jovTools::pagefiles::MovedFiles kept(path);
        // From here until the second rename no file stands under the chapter's own name, so a
        // failure of that rename has to bring the backup back.
        if (!QFile::rename(file, backup)) {
            QFile::remove(temporary);
            return fail(jovString("Unable to rename ") + path + " to " + jovString(backup));
        }
        kept.arrivedAt(jovString(backup));
    }
    if (!QFile::rename(temporary, file)) {
        // Put the previous file back where it was.
        QFile::rename(backup, file);
        QFile::remove(temporary);
        return fail(jovString("Unable to move ") + jovString(temporary) + " to " + path);
    }
    jovTools::pagefiles::noteMadeFile(path, madeFromPage);
    return true;
}

} // namespace vornik
