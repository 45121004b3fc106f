#pragma once
// Cuts a module's instruction sources (long HTML files whose structure is
// marked with comment tags such as <!-- SECTION tag Title -->, <!-- PAGE tag -->
// and <!-- ACTION action=... -->) into one HTML file per page, and writes the
// lists the runtime and the later chapter tools read: "file_list.xml",
// "html_page_actions.xml", "tag-filename_map-<kind>.xml" and, when the module
// has an "audible" folder, one empty audible file per page.
//
// A split runs three passes over the sources: the comment scan collects the
// comments of the page bodies, tag processing numbers and names the pages
// (and writes the file list), and the page pass writes the page files, each
// page under the name tag processing gave its marker (found by its source
// and line). A page is named after its tag; a page or extension without one
// "<prefix>S<section>P<n>.html", n counting the page and extension markers of
// the split from 0. A section without a tag, a page without one whose
// generated name a tag of the split or an earlier page has, and a page whose
// tag names an earlier page's file or a file the chapter tools write into
// the output folder get a numbered name "<prefix>S<section>-P<n>.html"
// instead, n the page's number in the split: no generated name has that
// form, and no tag of the split is given it. A page marker after the
// closing body tag, where the page pass reads no text, opens no page.
// Every progress and error text goes to the log stream; nothing is shown and
// nothing is thrown. One object performs one split; a second call starts
// afresh.

#include "jovTools/text/jovString.h"

#include <QRegExp>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QFile;

namespace jovTools {
class jovOutputStream;
}

namespace vornik {

class InstructionsSplitter
{
public:
    // The log stream is not owned and may be null. With setSectionCountDH the
    // split keeps the data holder "SECTION_COUNT" (empty group) up to date.
    InstructionsSplitter(jovTools::jovOutputStream *logStream, bool setSectionCountDH);
    virtual ~InstructionsSplitter();

    InstructionsSplitter(const InstructionsSplitter &) = delete;
    InstructionsSplitter &operator=(const InstructionsSplitter &) = delete;

    // Splits the sources moduleDir/instructions_source/<inputBaseName>*.html
    // (a base name "folder/name" reads moduleDir/folder/name*.html) into
    // moduleDir/<outputDirName>. When tagMapFiles is given, the path of the
    // tag map written is appended to it. The scene-based flag is not read.
    // False only when no source was found (nothing is written then).
    bool split(const jovTools::jovString &moduleDir, const jovTools::jovString &inputBaseName,
               const jovTools::jovString &outputDirName, std::vector<jovTools::jovString> *tagMapFiles,
               bool sceneBased);
    // split, then notes each file it wrote as made from the files it read
    // (appactions::noteMadeFiles): every one a page's wherever it lies when a
    // page could have written one of those. Answers as split does.
    bool splitNoted(const jovTools::jovString &moduleDir, const jovTools::jovString &inputBaseName,
                    const jovTools::jovString &outputDirName, std::vector<jovTools::jovString> *tagMapFiles,
                    bool sceneBased);

    // The sources a split of inputBaseName reads from the folder: each entry
    // named <inputBaseName>*.html (folders too), by name; none when the folder
    // is missing.
    static std::vector<jovTools::jovString> sourceFiles(const jovTools::jovString &inputDirPath,
                                                        const jovTools::jovString &inputBaseName);

    // The number of sections counted, read after the split (the text before
    // the first page counts as a section of its own once the body holds text).
    int getSectionCount() const;

    // Rewrites the version-block markers of one text for the given version
    // (1 or 2): the chosen version's passages, written as one comment between
    // "<!-- vN_start" and "vN_end -->", are uncovered; the other version's,
    // written between "<!-- vM_start -->" and "<!-- vM_end -->", become one comment.
    static void substituteVersionTags(jovTools::jovString &text, int version);

    // The first complete tag comment "<!-- NAME argument -->" of one of the
    // names in the text: {name, text before it, argument, text after it}
    // (the last always empty); four empty texts when there is none.
    std::vector<jovTools::jovString> findNextTag(const jovTools::jovString &text,
                                                 const std::vector<jovTools::jovString> &names);
    // The text with its navigation, count and "$tag$" placeholders replaced
    // for the page at pageIndex (of pageFileNames), the section at
    // sectionIndex and the page number within that section; runs of "<hr>"
    // are reduced too.
    jovTools::jovString replaceTagsWithPageNames(const jovTools::jovString &text, int pageIndex, int sectionIndex,
                                                 int pageNumberInSection);
    // The text with its first "<!-- QUESTIONGROUP name -->" marker replaced
    // by a line feed, the group's HTML and a line feed; text after the marker
    // is dropped.
    jovTools::jovString insertQuestionGroups(const jovTools::jovString &text);

    // What the last split found: the page file names in the order of their
    // tags, and the page actions as (page file name, action text).
    const std::vector<jovTools::jovString> &pageFiles() const { return pageFileNames; }
    const std::vector<std::pair<jovTools::jovString, jovTools::jovString>> &pageActions() const
    {
        return pageActionRecords;
    }
    // The files the last split read its text from (the sources and the
    // questions page), in the order met.
    const std::vector<jovTools::jovString> &filesRead() const { return readPaths; }

protected:
    // The steps of split, in their order.
    bool findDirsAndInputFiles();
    bool loadQuestionHtml();
    void scanCommentElements();
    void processCommentData();
    void createPageActionsFile();
    // Writes the tag map to path (moduleDir/tag-filename_map.xml when empty)
    // and answers the path written.
    jovTools::jovString createTagPageMapFile(const jovTools::jovString &path);
    // Writes the empty audible file of a finished page when the module has an
    // "audible" folder.
    bool createAudibleFile(const jovTools::jovString &pagePath);
    bool createHtmlFiles();

private:
    void log(const jovTools::jovString &text) const;
    // Opens an output for writing, replacing an earlier file (null when that
    // fails), and keeps its path among the files written.
    std::unique_ptr<QFile> openOutput(const jovTools::jovString &path);
    void resetForSplit();
    void updateSectionCountHolder() const;
    void writeFileListLine(QFile *fileList, const jovTools::jovString &file, const jovTools::jovString &tag) const;
    bool wordTest(const jovTools::jovString &text);
    jovTools::jovString pageHead(const jovTools::jovString &pageFileName) const;
    jovTools::jovString printHead();
    bool pagePathStaysInOutput(const jovTools::jovString &pageFileName) const;
    // Where a comment of the sources stands: the source (index in
    // inputFiles), the line that opens it and the line that closes it
    // (counted from 1, head lines included), and whether it opens after the
    // closing body tag (on a later line or on the tag's own), where the page
    // pass reads no text.
    struct CommentPlace
    {
        int source = 0;
        int line = 0;
        int endLine = 0;
        bool afterBody = false;
    };
    // A page-opening marker as tag processing took it, in the order of
    // pageFileNames: its kind, its text for messages, its place, and whether
    // it is the chapter introduction.
    struct PageMarker
    {
        jovTools::jovString kind;
        jovTools::jovString text;
        CommentPlace place;
        bool chapterIntro = false;
    };
    jovTools::jovString placeText(const CommentPlace &place) const;
    // The comment scan's end of a comment that stays open: a marker of the
    // tag vocabulary that never closes is named with its line.
    void dropPendingComment(const jovTools::jovString &name, const jovTools::jovString &argument,
                            const CommentPlace &place, const jovTools::jovString &where);
    // The page pass, one line and one page at a time.
    void handlePiece(const jovTools::jovString &line, int source, int lineNumber);
    // Names, and steps past, the markers tag processing took that the page
    // pass has gone by without meeting (after a closing body tag).
    void passUnmetMarkers(int source, int lineNumber);
    // Logs, with the source's path, a question group marker of the text that
    // names no group of the questions page and a comment that looks like a
    // mistyped question group marker, and, as a warning with the source's
    // path and line, a comment that looks like a mistyped section, page or
    // extension marker (its text stays in the page).
    void noteMistypedMarkers(const jovTools::jovString &text, int source, int lineNumber);
    // Steps the page and section counts to the page of the marker at
    // markerIndex (of pageMarkers).
    void countPage(int markerIndex);
    void openNextPage(int markerIndex);
    void finishPage();

    jovTools::jovOutputStream *logStream;
    bool setSectionCountDH;
    jovTools::jovString moduleDir;
    jovTools::jovString inputBaseName;
    jovTools::jovString inputDirName;
    jovTools::jovString outputDirName;
    jovTools::jovString pagePrefix;
    jovTools::jovString elementSeparator;
    jovTools::jovString currentPageFile;
    jovTools::jovString headHtml;
    jovTools::jovString outputDirPath;
    jovTools::jovString inputDirPath;
    jovTools::jovString currentSectionTag;
    std::vector<jovTools::jovString> inputFiles;
    std::vector<jovTools::jovString> readPaths;
    std::vector<jovTools::jovString> writtenPaths;
    std::vector<jovTools::jovString> pageFileNames;
    std::vector<std::pair<jovTools::jovString, jovTools::jovString>> pageActionRecords;
    std::vector<jovTools::jovString> commentElements;
    std::vector<CommentPlace> commentPlaces;  // one per comment element
    std::vector<PageMarker> pageMarkers;      // one per entry of pageFileNames
    // (source, line) of the markers the comment scan named as not read.
    std::set<std::pair<int, int>> unreadMarkers;
    std::map<int, int> sectionPageCounts;
    int totalPageCount = 0;
    std::map<jovTools::jovString, jovTools::jovString> sectionTagFiles;
    std::map<jovTools::jovString, jovTools::jovString> pageTagFiles;
    std::map<jovTools::jovString, jovTools::jovString> questionGroupHtml;
    std::map<int, jovTools::jovString> sectionTitles;
    int sectionOffset = 0;
    int sectionIndex = -1;
    int pageIndex = -1;
    bool chapterIntroSeen = false;

    // State of the page pass.
    std::unique_ptr<QFile> currentPage;
    jovTools::jovString currentPagePath;
    std::unique_ptr<QFile> combinedFile;
    int pageNumberInSection = 0;
    // A marker over several lines being passed: the line that closes it.
    int markerEndLine = 0;

    // The patterns, made once per splitter (a pattern object keeps the
    // captures of its last match, so splitters never share them).
    QRegExp questionGroupPattern;
    QRegExp headBodyPattern;
    QRegExp closingPattern;
    QRegExp openingPattern;
    QRegExp argumentPattern;
    QRegExp elementPattern;
    QRegExp wordPattern;
    QRegExp pageBodyPattern;
    QRegExp pageBodyEndPattern;
    QRegExp pageMarkerPattern;
    QRegExp styleLinkPattern;
    std::map<jovTools::jovString, QRegExp> tagPatterns;
};

} // namespace vornik
