#pragma once
// The question part of a chapter's "chapter.xml": where the file and the
// question template lie, the canonical order of the children of groups and
// questions, the small element edits the question panels share, and writing
// the chapter back with its ".bak" copy of the previous file.
//
// The tree: the root element holds "Questions", which holds "segment"
// elements (or, in older chapters, the groups directly); each "QuestionGroup"
// holds its "Id", its "Question" elements and its submit settings; each
// "Question" holds its stem fields and exactly one kind element
// ("TrueFalse", "MultipleChoice", "MultipleChoiceCompound", "Essay",
// "Numerical", "NumericalTable", "StringTable").

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class QuestionFile
{
public:
    // The chapter file of a lab (chapter) folder: folder + "/instructions_source/chapter.xml",
    // one trailing "/" of the folder dropped first.
    static jovTools::jovString chapterXmlPathFor(const jovTools::jovString &labFolder);
    // The folder's last path component (the whole text when it has no "/"),
    // one trailing "/" dropped first.
    static jovTools::jovString chapterNameFor(const jovTools::jovString &labFolder);
    // "common/templates/QuestionEditorTemplate.xml" in the folder that holds
    // the chapter folder: the chapter file's path without its last three
    // components, followed by that path.
    static jovTools::jovString templatePathFor(const jovTools::jovString &chapterXmlPath);
    // The module (chapter) folder of a chapter file: its path without the last two components.
    static jovTools::jovString moduleFolderOf(const jovTools::jovString &chapterXmlPath);
    // How a chosen image file is stored: "../" and the path inside the module
    // when the path holds "/" + module name + "/" (the text after the last
    // such occurrence), otherwise the path as chosen.
    static jovTools::jovString storedImagePath(const jovTools::jovString &chosenPath,
                                               const jovTools::jovString &chapterXmlPath);

    // Canonical orders of the children, as comma-separated names.
    static const char *const kGroupOrder;
    static const char *const kQuestionOrder;

    // Puts the children of a "QuestionGroup" into the canonical group order;
    // nothing for null.
    static void reorderQuestionGroup(jovTools::jovXMLElement *group);
    // Puts the children of a "Question", and of its image, specific feedback
    // and kind elements, into their canonical orders. With alphabetize the
    // choices of the multiple-choice kinds are also sorted by their labels.
    static void reorderQuestion(jovTools::jovXMLElement *question, bool alphabetize);

    // The kind elements the editor recognises, in the order it looks for them.
    static const std::vector<jovTools::jovString> &editableKinds();

    // The segments of a "Questions" element: its "segment" children, or the
    // element itself when it has none.
    static std::vector<jovTools::jovXMLElement *> segmentsOf(jovTools::jovXMLElement *questions);

    // A deep copy of the model question for a type label in a template's root
    // element (owned by the caller): in each segment the first group whose
    // "Id" equals the label exactly; a later segment's match wins. Null when
    // no segment holds one or the group has no question.
    static jovTools::jovXMLElement *templateQuestion(const jovTools::jovXMLElement *templateRoot,
                                                     const jovTools::jovString &label);

    // Element edits. The value of the first child of that name, empty when there is none.
    static jovTools::jovString childText(const jovTools::jovXMLElement *parent, const char *name);
    // The first child of that name, appended empty (optionally marked as
    // character data) when there is none.
    static jovTools::jovXMLElement *childOrNew(jovTools::jovXMLElement *parent, const char *name,
                                               bool cdata = false);
    // Removes and deletes the first child of that name, when there is one.
    static void removeChild(jovTools::jovXMLElement *parent, const char *name);
    // Sets the first child of that name to the text, marked as character data,
    // when the text is not empty (creating it); removes it when the text is empty.
    static void setOrRemoveCData(jovTools::jovXMLElement *parent, const char *name, const jovTools::jovString &text);

    // Writes the chapter's root element to its file without a header, keeping
    // the file it replaces as path + ".bak". The new text is written beside the
    // file first (path + ".tmp"); only once it is complete is the old backup
    // removed, the file renamed to the backup and the new text moved into
    // place. On failure the file is as it was and error says what failed.
    // The backup is whose the file was (a page's file stays the page's); the
    // new file is a page's file when `madeFromPage` (the tree took in what a
    // page could have written), else the program's own
    // (jovTools::pagefiles::noteMadeFile).
    static bool writeWithBackup(jovTools::jovXMLElement &root, const jovTools::jovString &path, bool madeFromPage,
                                jovTools::jovString *error);
};

} // namespace vornik
