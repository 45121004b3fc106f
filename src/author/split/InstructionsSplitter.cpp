#include "author/split/InstructionsSplitter.h"

#include "action/ApplicationActions.h"
#include "author/split/ChapterToolFiles.h"

#include "jovTools/files/jovOutputStream.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/values/jovDataHolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

using jovTools::jovString;

namespace vornik {

namespace splitterText {
namespace {

// Every pattern below either begins with ".*" or can only match where the
// text's leading blanks or non-word characters end, so its leftmost match, when
// there is one, starts at position 0. Anchoring it there gives the same match
// and keeps a failed search linear in the length of the line instead of
// retrying from every position.
QRegExp anchoredPattern(const QString &pattern, bool minimal, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    QRegExp rx(QStringLiteral("^") + pattern, cs);
    rx.setMinimal(minimal);
    return rx;
}

QString toQ(const jovString &text)
{
    return QString::fromUtf8(text.toByteArray());
}

jovString fromQ(const QString &text)
{
    return jovString(text.toUtf8());
}

// A source file read line by line; "\n" and "\r\n" end a line and are removed.
// While a page reads (jovTools::pagefiles::readScope), it is opened as pages
// read files.
class SourceLines
{
public:
    explicit SourceLines(const jovString &path) : mPath(toQ(path)) { }
    bool open()
    {
        // A folder is no source, whatever its name.
        return !QFileInfo(mPath).isDir() && jovTools::pagefiles::openForReading(&mFile, mPath);
    }
    bool next(jovString &line)
    {
        if (mFile.atEnd())
            return false;
        QByteArray bytes = mFile.readLine();
        if (bytes.isEmpty() && mFile.atEnd())
            return false;
        ++mLineNumber;
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        line = jovString(bytes);
        return true;
    }

    // The number of the line last read, from 1.
    int lineNumber() const { return mLineNumber; }

private:
    QString mPath;
    QFile mFile;
    int mLineNumber = 0;
};

bool writeBytes(QFile *file, const jovString &text)
{
    if (!file || !file->isOpen())
        return false;
    return file->write(text.toByteArray()) == text.Length();
}

// Opens a file for writing, replacing an earlier one; null when that fails.
// In a page's write scope it is opened without following a link
// (jovTools::pagefiles).
std::unique_ptr<QFile> openForWriting(const jovString &path)
{
    auto file = std::make_unique<QFile>();
    if (!jovTools::pagefiles::openForWriting(file.get(), toQ(path), QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    return file;
}

const char *const kPrintLink = "<link type=\"text/css\" rel=\"stylesheet\" href=\"../print.css\" />";
const char *const kPageEnd = "\n</body>\n</html>\n";

// True when the first word of a comment's text is "QUESTIONGROUP" in any
// letter case, with other characters among its letters or with at most two
// letters wrong, missing or added: a question group marker as an author may
// mistype it.
bool looksLikeQuestionGroupMarker(const QStringRef &commentText)
{
    static const QString kWord = QStringLiteral("questiongroup");
    const QStringRef trimmed = commentText.trimmed();
    QString letters;
    for (const QChar c : trimmed) {
        if (c.isSpace())
            break;
        if (c.isLetter())
            letters += c.toLower();
        // Past any length two steps from the word, no match is possible.
        if (letters.size() > kWord.size() + 2)
            return false;
    }
    // The edit distance of the two words, one row at a time.
    std::vector<int> row(static_cast<size_t>(kWord.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int>(j);
    for (int i = 1; i <= letters.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= kWord.size(); ++j) {
            const int above = row[static_cast<size_t>(j)];
            const int substitute = diagonal + (letters.at(i - 1) == kWord.at(j - 1) ? 0 : 1);
            row[static_cast<size_t>(j)] = std::min({substitute, above + 1, row[static_cast<size_t>(j) - 1] + 1});
            diagonal = above;
        }
    }
    return row.back() <= 2;
}

// True when two words are one letter apart: one letter wrong, missing,
// added, or swapped with its neighbour.
bool oneLetterApart(const QString &a, const QString &b)
{
    if (a.size() == b.size()) {
        int first = -1;
        int wrong = 0;
        for (int i = 0; i < a.size(); ++i) {
            if (a.at(i) == b.at(i))
                continue;
            if (++wrong == 1)
                first = i;
        }
        if (wrong == 1)
            return true;
        return wrong == 2 && first + 1 < a.size() && a.at(first) == b.at(first + 1)
               && a.at(first + 1) == b.at(first);
    }
    const QString &longer = a.size() > b.size() ? a : b;
    const QString &shorter = a.size() > b.size() ? b : a;
    if (longer.size() != shorter.size() + 1)
        return false;
    int i = 0;
    while (i < shorter.size() && shorter.at(i) == longer.at(i))
        ++i;
    return QStringRef(&shorter, i, shorter.size() - i) == QStringRef(&longer, i + 1, longer.size() - i - 1);
}

// The section, page or extension marker word that the first word of a
// comment's text looks mistyped from: it differs from the word only in
// letter case or by one letter. Empty for the marker words as written and
// for every other word.
QString mistypedPageMarkerWord(const QStringRef &commentText)
{
    static const QString kWords[] = {QStringLiteral("SECTION"), QStringLiteral("PAGE"), QStringLiteral("EXTENSION")};
    const QStringRef trimmed = commentText.trimmed();
    int end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace())
        ++end;
    // Longer than the longest marker word and one letter more: no match.
    if (end == 0 || end > 10)
        return QString();
    const QString word = trimmed.left(end).toString();
    const QString upper = word.toUpper();
    for (const QString &marker : kWords) {
        if (word == marker)
            return QString();
    }
    for (const QString &marker : kWords) {
        if (upper == marker || oneLetterApart(upper, marker))
            return marker;
    }
    return QString();
}

// The comment tags that open a page.
bool opensPage(const jovString &name)
{
    return name == "SECTION" || name == "PAGE" || name == "EXTENSION";
}

// The comment tags whose loss changes what a split writes.
bool isEffectiveTag(const jovString &name)
{
    return opensPage(name) || name == "ACTION" || name == "SECTION_OFFSET" || name == "PAGE_PREFIX";
}

// A comment tag as an author wrote it, for messages; white space of an
// argument written over several lines shown as single blanks.
jovString markerText(const jovString &name, const jovString &argument)
{
    const QString shown = toQ(argument).simplified();
    return "<!-- " + name + (shown.isEmpty() ? jovString() : " " + fromQ(shown)) + " -->";
}

// The key under which two page names are the same file.
QString fileKey(const jovString &pageFileName)
{
    return QDir::cleanPath(toQ(pageFileName));
}

// The offset is added to section indexes; kept where sums cannot overflow.
int boundedOffset(long value)
{
    const long limit = INT_MAX / 4;
    return static_cast<int>(std::max(-limit, std::min(limit, value)));
}

} // namespace
} // namespace splitterText

using namespace splitterText;

InstructionsSplitter::InstructionsSplitter(jovTools::jovOutputStream *logStream, bool setSectionCountDH)
    : logStream(logStream),
      setSectionCountDH(setSectionCountDH),
      elementSeparator("-!!!-"),
      questionGroupPattern(anchoredPattern(QStringLiteral("(.*)<!--\\s*QUESTIONGROUP\\s*(\\w*)\\s*-->(.*)"), true)),
      headBodyPattern(anchoredPattern(QStringLiteral("(.*<body.*)>(.*)"), false)),
      closingPattern(anchoredPattern(QStringLiteral("(.*\\w)\\W*-->(.*)"), false)),
      openingPattern(anchoredPattern(QStringLiteral(".*<!--\\s*(\\S+)(.*)"), false)),
      argumentPattern(anchoredPattern(QStringLiteral("\\s*(\\S.*\\S)\\s*-->.*"), false)),
      elementPattern(anchoredPattern(QStringLiteral("(.*)%1(.*)").arg(QRegExp::escape(toQ(elementSeparator))), false)),
      wordPattern(anchoredPattern(QStringLiteral("\\W*(\\w+)\\W*"), true)),
      pageBodyPattern(anchoredPattern(QStringLiteral(".*(<body.*>)(.*)"), false, Qt::CaseInsensitive)),
      pageBodyEndPattern(anchoredPattern(QStringLiteral("(.*)</body>.*"), false, Qt::CaseInsensitive)),
      pageMarkerPattern(QStringLiteral("<!--\\s*(SECTION|PAGE|EXTENSION)(\\s|$)")),
      styleLinkPattern(QStringLiteral("<link\\s+.*\\.css.*\\/>"), Qt::CaseInsensitive)
{
    styleLinkPattern.setMinimal(true);
}

InstructionsSplitter::~InstructionsSplitter() = default;

void InstructionsSplitter::log(const jovString &text) const
{
    jovTools::jovOutputStream::write(logStream, text);
}

std::unique_ptr<QFile> InstructionsSplitter::openOutput(const jovString &path)
{
    std::unique_ptr<QFile> file = openForWriting(path);
    if (file)
        writtenPaths.push_back(path);
    return file;
}

void InstructionsSplitter::resetForSplit()
{
    // A splitter may be asked to split again: nothing of an earlier split
    // carries over.
    pagePrefix = jovString();
    currentPageFile = jovString();
    headHtml = jovString();
    currentSectionTag = jovString();
    outputDirPath = jovString();
    inputDirPath = jovString();
    inputFiles.clear();
    readPaths.clear();
    writtenPaths.clear();
    pageFileNames.clear();
    pageActionRecords.clear();
    commentElements.clear();
    commentPlaces.clear();
    pageMarkers.clear();
    unreadMarkers.clear();
    sectionPageCounts.clear();
    totalPageCount = 0;
    sectionTagFiles.clear();
    pageTagFiles.clear();
    questionGroupHtml.clear();
    sectionTitles.clear();
    sectionOffset = 0;
    sectionIndex = -1;
    pageIndex = -1;
    chapterIntroSeen = false;
    currentPage.reset();
    currentPagePath = jovString();
    combinedFile.reset();
    pageNumberInSection = 0;
    markerEndLine = 0;
}

bool InstructionsSplitter::splitNoted(const jovString &moduleDir, const jovString &inputBaseName,
                                      const jovString &outputDirName, std::vector<jovString> *tagMapFiles,
                                      bool sceneBased)
{
    const bool found = split(moduleDir, inputBaseName, outputDirName, tagMapFiles, sceneBased);
    appactions::noteMadeFiles(writtenPaths, readPaths);
    return found;
}

bool InstructionsSplitter::split(const jovString &moduleDirArg, const jovString &inputBaseNameArg,
                                 const jovString &outputDirNameArg, std::vector<jovString> *tagMapFiles,
                                 bool sceneBased)
{
    (void)sceneBased;
    log("Splitting content... \n");
    resetForSplit();
    moduleDir = moduleDirArg;
    inputBaseName = inputBaseNameArg;
    inputDirName = "instructions_source";
    outputDirName = outputDirNameArg;

    if (setSectionCountDH)
        jovTools::jovDataHolder::setDataHolderValue("SECTION_COUNT", "0", jovString());

    if (inputBaseName.Find('/') >= 0) {
        inputDirName = inputBaseName.BeforeLast('/');
        inputBaseName = inputBaseName.AfterLast('/');
    }

    log("\tlab dir: " + moduleDir + "\n");
    log("\tinput dir: " + inputDirName + "\n");
    log("\tinput file base name: " + inputBaseName + "\n");
    log("\toutput dir: " + outputDirName + "\n");

    if (!findDirsAndInputFiles()) {
        log("ERROR: Unable to find input file\n");
        return false;
    }

    if (inputBaseName == "instructions" || inputBaseName == "extensions" || inputBaseName == "wrappers")
        loadQuestionHtml();

    scanCommentElements();
    processCommentData();

    if (inputBaseName == "instructions")
        createPageActionsFile();

    const jovString tagMapPath =
        createTagPageMapFile(moduleDir + "/tag-filename_map-" + inputBaseName + ".xml");
    if (tagMapFiles)
        tagMapFiles->push_back(tagMapPath);

    if (createHtmlFiles())
        log("\n\t...finished\n\n");
    return true;
}

int InstructionsSplitter::getSectionCount() const
{
    return static_cast<int>(sectionPageCounts.size());
}

// ---------------------------------------------------------------------------
// sources and question groups

std::vector<jovString> InstructionsSplitter::sourceFiles(const jovString &inputDirPath, const jovString &inputBaseName)
{
    const QDir dir(toQ(inputDirPath));
    std::vector<jovString> files;
    for (const QString &name :
         dir.entryList(QStringList{QStringLiteral("%1*.html").arg(toQ(inputBaseName))}, dir.filter(), QDir::Name))
        files.push_back(inputDirPath + "/" + fromQ(name));
    return files;
}

bool InstructionsSplitter::findDirsAndInputFiles()
{
    outputDirPath = moduleDir + "/" + outputDirName;
    inputDirPath = moduleDir + "/" + inputDirName;
    log("\tinput source dir: " + inputDirPath + "\n\n");

    const QDir dir(toQ(inputDirPath));
    if (!dir.exists()) {
        log("\tERROR: Unable to locate input dir: " + inputDirPath + "\n");
        return false;
    }
    inputFiles = sourceFiles(inputDirPath, inputBaseName);
    if (inputFiles.empty()) {
        log("\tERROR: Unable to open file: " + inputDirPath + "/" + inputBaseName + "*.html" + "\n");
        return false;
    }
    readPaths = inputFiles;
    return true;
}

bool InstructionsSplitter::loadQuestionHtml()
{
    const jovString path = inputDirPath + "/questions.html";
    log("\tloading questions.html: " + path + "\n");

    SourceLines lines(path);
    if (!lines.open()) {
        log("\tERROR: Unable to open file: " + path + "\n");
        return false;
    }
    readPaths.push_back(path);

    jovString groupName;
    jovString collected;
    bool stored = false;
    jovString line;
    while (lines.next(line)) {
        if (line.Contains("QUESTIONGROUP") && questionGroupPattern.indexIn(toQ(line)) >= 0) {
            collected += fromQ(questionGroupPattern.cap(1));
            if (!groupName.IsEmpty())
                questionGroupHtml[groupName] = collected;
            groupName = fromQ(questionGroupPattern.cap(2));
            collected = fromQ(questionGroupPattern.cap(3));
        } else if (line.Contains("</body>")) {
            // The group's HTML ends with the body; what stands before the
            // closing tag on its line still belongs to it.
            collected += line.Left(line.Find("</body>"));
            questionGroupHtml[groupName] = collected;
            stored = true;
            break;
        } else {
            collected += line;
        }
    }
    // A page cut off before its closing body tag keeps its last group.
    if (!stored)
        questionGroupHtml[groupName] = collected;
    return true;
}

// ---------------------------------------------------------------------------
// the comment scan

jovString InstructionsSplitter::placeText(const CommentPlace &place) const
{
    const jovString path = place.source >= 0 && place.source < static_cast<int>(inputFiles.size())
                               ? inputFiles[static_cast<size_t>(place.source)]
                               : jovString();
    return path + ":" + jovTools::sfi(place.line);
}

void InstructionsSplitter::dropPendingComment(const jovString &name, const jovString &argument,
                                              const CommentPlace &place, const jovString &where)
{
    if (!isEffectiveTag(name))
        return;
    unreadMarkers.insert({place.source, place.line});
    // As written on its line; the lines it took in after that are no part of it.
    const QString shown = toQ(argument).section(QLatin1Char('\n'), 0, 0).simplified();
    log("\tERROR: The marker <!-- " + name + (shown.isEmpty() ? jovString() : " " + fromQ(shown)) + " at "
        + placeText(place) + " is not closed with --> before " + where + "; it is not read\n");
}

void InstructionsSplitter::scanCommentElements()
{
    bool collectHead = true;
    for (size_t source = 0; source < inputFiles.size(); ++source) {
        const jovString &path = inputFiles[source];
        log("\tscanning file: " + path + "\n");
        // The source is read in place: no copy of it is made anywhere.
        SourceLines lines(path);
        if (!lines.open())
            continue;

        bool inHead = true;
        // The line on which the page pass stops reading the source's body,
        // and where on that line (in the text after the body tag when both
        // stand on it) the closing body tag it stops at begins.
        int bodyEndLine = INT_MAX;
        int bodyEndColumn = 0;
        jovString pendingName;
        jovString pendingArgument;
        CommentPlace pendingPlace;
        pendingPlace.source = static_cast<int>(source);
        auto addElement = [&](const jovString &name, const jovString &argument, int endLine) {
            commentElements.push_back(name + elementSeparator + argument);
            CommentPlace place = pendingPlace;
            place.endLine = endLine;
            commentPlaces.push_back(place);
        };
        jovString line;
        while (lines.next(line)) {
            const int lineNumber = lines.lineNumber();
            substituteVersionTags(line, 2);
            jovString rest = line + "\n";

            if (inHead) {
                if (rest.Contains("<body") && headBodyPattern.indexIn(toQ(rest)) >= 0) {
                    if (collectHead) {
                        headHtml += fromQ(headBodyPattern.cap(1)) + ">";
                        collectHead = false;
                    }
                    rest = fromQ(headBodyPattern.cap(2));
                    inHead = false;
                } else {
                    if (collectHead)
                        headHtml += rest;
                    continue;
                }
            }

            // On the line of the closing body tag, what is cut from the front
            // of the line below is counted off, so that a comment's column is
            // taken on the whole line; no other line needs a column.
            int lineLength = 0;
            if (bodyEndLine == INT_MAX && rest.Contains("</body>") && pageBodyEndPattern.indexIn(toQ(rest)) >= 0) {
                bodyEndLine = lineNumber;
                bodyEndColumn = pageBodyEndPattern.cap(1).size();
                lineLength = toQ(rest).size();
            }

            // A comment begun on an earlier line closes here.
            bool closed = false;
            if (rest.Contains("-->") && closingPattern.indexIn(toQ(rest)) >= 0) {
                const jovString text = fromQ(closingPattern.cap(1));
                if (!text.Contains("<!--")) {
                    pendingArgument += text;
                    if (!pendingName.IsEmpty())
                        addElement(pendingName, pendingArgument, lineNumber);
                    pendingName = jovString();
                    pendingArgument = jovString();
                    rest = fromQ(closingPattern.cap(2));
                    closed = true;
                }
            }
            // An open comment ends at its first "-->", also where no letter,
            // digit or underscore stands before it.
            if (!closed && !pendingName.IsEmpty()) {
                const int end = rest.Find("-->");
                if (end >= 0 && !rest.Left(end).Contains("<!--")) {
                    pendingArgument += rest.Left(end);
                    addElement(pendingName, pendingArgument, lineNumber);
                    pendingName = jovString();
                    pendingArgument = jovString();
                    rest = rest.Sub(end + 3);
                }
            }

            const QString restText = rest.Contains("<!--") ? toQ(rest) : QString();
            if (!restText.isEmpty() && openingPattern.indexIn(restText) >= 0) {
                if (!pendingName.IsEmpty())
                    dropPendingComment(pendingName, pendingArgument, pendingPlace,
                                       "the comment at " + placeText({static_cast<int>(source), lineNumber, 0}));
                pendingName = fromQ(openingPattern.cap(1));
                pendingPlace.line = lineNumber;
                // A comment that opens after the closing body tag, also on
                // the tag's own line, stands where the page pass reads no text.
                const int column =
                    lineLength - restText.size() + restText.lastIndexOf(QLatin1String("<!--"), openingPattern.pos(1));
                pendingPlace.afterBody =
                    lineNumber > bodyEndLine || (lineNumber == bodyEndLine && column >= bodyEndColumn);
                const QString remainder = openingPattern.cap(2);
                const int end = remainder.indexOf(QLatin1String("-->"));
                if (end >= 0) {
                    // Complete on its line; an argument of fewer than two
                    // characters, or none, is an argument all the same.
                    const jovString argument = argumentPattern.indexIn(remainder) >= 0
                                                   ? fromQ(argumentPattern.cap(1))
                                                   : fromQ(remainder.left(end).trimmed());
                    addElement(pendingName, argument, lineNumber);
                    pendingName = jovString();
                    pendingArgument = jovString();
                } else {
                    pendingArgument = fromQ(remainder);
                }
            } else if (!pendingName.IsEmpty()) {
                pendingArgument += rest;
            }
        }
        if (!pendingName.IsEmpty())
            dropPendingComment(pendingName, pendingArgument, pendingPlace, "the end of the file");
    }
}

// ---------------------------------------------------------------------------
// tag processing

bool InstructionsSplitter::wordTest(const jovString &text)
{
    return wordPattern.indexIn(toQ(text)) >= 0;
}

void InstructionsSplitter::updateSectionCountHolder() const
{
    if (setSectionCountDH)
        jovTools::jovDataHolder::setDataHolderValue("SECTION_COUNT", jovTools::sfi(getSectionCount()), jovString());
}

void InstructionsSplitter::writeFileListLine(QFile *fileList, const jovString &file, const jovString &tag) const
{
    writeBytes(fileList, "<File>" + file + "</File> <Tag>" + tag + "</Tag> <SectionIndex>"
                             + jovTools::sfi(sectionOffset + sectionIndex) + "</SectionIndex> <SectionName>"
                             + currentSectionTag + "</SectionName>\n");
}

void InstructionsSplitter::processCommentData()
{
    log("\tparsing source content...\n");
    const bool listFiles = inputBaseName == "instructions";
    std::unique_ptr<QFile> fileList;
    if (listFiles)
        fileList = openOutput(moduleDir + "/file_list.xml");

    sectionIndex = -1;
    totalPageCount = 0;
    chapterIntroSeen = false;

    // The tag and argument of each comment element; the argument of a page
    // marker written over several lines is read with its white space as
    // single blanks. A page marker after the closing body tag opens no page:
    // the page pass reads no text there.
    struct Element
    {
        jovString name;
        jovString argument;
        jovString word; // of a page marker: a section's first word, a page's argument
        jovString tag;  // of a page marker, its word when that is a tag
        CommentPlace place;
    };
    std::vector<Element> elements;
    elements.reserve(commentElements.size());
    for (size_t i = 0; i < commentElements.size(); ++i) {
        if (elementPattern.indexIn(toQ(commentElements[i])) < 0)
            continue;
        Element element;
        element.name = fromQ(elementPattern.cap(1));
        element.argument = fromQ(elementPattern.cap(2));
        element.place = i < commentPlaces.size() ? commentPlaces[i] : CommentPlace();
        if (opensPage(element.name)) {
            if (element.place.endLine > element.place.line)
                element.argument = fromQ(toQ(element.argument).simplified());
            if (element.place.afterBody) {
                log("\tERROR: The marker " + markerText(element.name, element.argument) + " at "
                    + placeText(element.place)
                    + " stands where no page text is read (after the closing body tag); it opens no page\n");
                continue;
            }
            element.word = element.argument;
            if (element.name == "SECTION") {
                element.word.TrimSurroundingWhitespace();
                element.word = element.word.BeforeFirst(' ', false);
            }
            if (wordTest(element.word))
                element.tag = element.word;
        }
        elements.push_back(element);
    }

    // A page name is given to one page of the split only, and never the
    // name of a file the chapter tools write into the output folder. Every
    // name a tag gives is kept from the generated names of untagged pages,
    // whichever comes first; a page whose name is taken gets a numbered name
    // instead.
    std::set<QString> toolFiles;
    const QString outputFolder = QDir::cleanPath(toQ(outputDirName));
    for (const chapterfiles::ToolFile &file : chapterfiles::kToolFiles)
        if (outputFolder == QLatin1String(file.folder))
            toolFiles.insert(fileKey(jovString(file.name)));
    std::map<QString, size_t> pageOfFile; // file key -> index in pageMarkers
    std::map<QString, size_t> tagOfFile;  // file key -> index in elements of its first tag
    for (size_t i = 0; i < elements.size(); ++i)
        if (!elements[i].tag.IsEmpty())
            tagOfFile.emplace(fileKey(elements[i].tag + ".html"), i);
    auto taken = [&](const jovString &file) {
        const QString key = fileKey(file);
        return tagOfFile.count(key) > 0 || pageOfFile.count(key) > 0 || toolFiles.count(key) > 0;
    };
    auto numberedName = [&]() {
        // "S", the section, "-P" and the page's number in the split: no
        // generated page name has this form, and no two pages of one split
        // get the same number.
        const jovString stem = pagePrefix + "S" + jovTools::sfi(sectionOffset + sectionIndex) + "-P"
                               + jovTools::sfi(static_cast<int>(pageFileNames.size()) + 1);
        jovString name = stem + ".html";
        for (int n = 2; taken(name); ++n)
            name = stem + "-" + jovTools::sfi(n) + ".html";
        return name;
    };
    // Who already has a page name, for messages; empty when nobody has.
    auto holderOf = [&](const jovString &file) -> jovString {
        const QString key = fileKey(file);
        const auto page = pageOfFile.find(key);
        if (page != pageOfFile.end()) {
            const PageMarker &first = pageMarkers[page->second];
            return first.text + " at " + placeText(first.place) + " already names";
        }
        const auto tagged = tagOfFile.find(key);
        if (tagged != tagOfFile.end()) {
            const Element &owner = elements[tagged->second];
            return markerText(owner.name, owner.argument) + " at " + placeText(owner.place) + " names";
        }
        if (toolFiles.count(key))
            return "the chapter tools write into " + outputDirName + " as their own file";
        return jovString();
    };
    // The page file of a page marker; false when the marker's tag stays
    // with the page an earlier marker opened.
    auto pageFileOf = [&](const Element &element, jovString &file) {
        const jovString marker = markerText(element.name, element.argument) + " at " + placeText(element.place);
        if (element.tag.IsEmpty()) {
            if (element.name == "SECTION") {
                file = numberedName();
                log("\t" + marker + " has no tag; its page is " + file + "\n");
                return true;
            }
            const jovString generated = pagePrefix + "S" + jovTools::sfi(sectionIndex + sectionOffset) + "P"
                                        + jovTools::sfi(pageIndex) + ".html";
            const jovString holder = holderOf(generated);
            if (holder.IsEmpty()) {
                file = generated;
                log("\t" + marker + " has no tag; its page is " + file + "\n");
                return true;
            }
            file = numberedName();
            log("\tERROR: " + marker + " has no tag; its page would be " + generated + ", which " + holder
                + "; its page is " + file + "\n");
            return true;
        }
        file = element.tag + ".html";
        const QString key = fileKey(file);
        if (pageOfFile.count(key)) {
            const jovString holder = holderOf(file);
            file = numberedName();
            log("\tERROR: " + marker + " names the page " + element.tag + ".html, which " + holder
                + "; its page is " + file + "\n");
            return false;
        }
        if (toolFiles.count(key)) {
            // The tag names the page under its other name.
            file = numberedName();
            log("\tERROR: " + marker + " names the page " + element.tag + ".html, which the chapter tools write into "
                + outputDirName + " as their own file; the tag " + element.tag + " names its page " + file + "\n");
        }
        return true;
    };
    auto addPage = [&](const Element &element, const jovString &file) {
        pageOfFile[fileKey(file)] = pageMarkers.size();
        PageMarker marker;
        marker.kind = element.name;
        marker.text = markerText(element.name, element.argument);
        marker.place = element.place;
        marker.chapterIntro = element.argument == "CHAPTER_INTRO";
        pageMarkers.push_back(marker);
        pageFileNames.push_back(file);
    };

    for (const Element &element : elements) {
        const jovString &name = element.name;
        const jovString &argument = element.argument;

        if (name == "SECTION_OFFSET") {
            sectionOffset = boundedOffset(argument.ToLong());
        } else if (name == "PAGE_PREFIX") {
            pagePrefix = argument;
        } else if (name == "SECTION") {
            sectionIndex += 1;
            jovString trimmed = argument;
            trimmed.TrimSurroundingWhitespace();
            const jovString title = trimmed.AfterFirst(' ', true);
            if (!title.IsEmpty())
                sectionTitles[sectionIndex] = title;
            const bool ownName = pageFileOf(element, currentPageFile);
            // A page that will not be written (its name leaves the output
            // folder) is named in no map and no list. Every other section
            // has its line, one without a tag too, and its pages are listed
            // under its own word.
            const bool stays = pagePathStaysInOutput(currentPageFile);
            currentSectionTag = stays ? element.word : jovString();
            if (stays) {
                if (!element.tag.IsEmpty() && ownName)
                    sectionTagFiles[element.tag] = currentPageFile;
                if (listFiles)
                    writeFileListLine(fileList.get(), currentPageFile, element.word);
            }
            addPage(element, currentPageFile);
            sectionPageCounts[sectionIndex] = sectionIndex >= 1 ? 1 : 0;
            totalPageCount += 1;
            updateSectionCountHolder();
        } else if (name == "PAGE" || name == "EXTENSION") {
            if (argument == "CHAPTER_INTRO")
                chapterIntroSeen = true;
            pageIndex += 1;
            if (name == "PAGE") {
                totalPageCount += 1;
                if (sectionIndex > 0 || chapterIntroSeen) {
                    sectionPageCounts[sectionIndex] += 1;
                    updateSectionCountHolder();
                }
            }
            const bool ownName = pageFileOf(element, currentPageFile);
            addPage(element, currentPageFile);
            if (pagePathStaysInOutput(currentPageFile)) {
                if (!element.tag.IsEmpty() && ownName)
                    pageTagFiles[element.tag] = currentPageFile;
                if (listFiles)
                    writeFileListLine(fileList.get(), currentPageFile, argument);
            }
        } else if (name == "ACTION") {
            pageActionRecords.emplace_back(currentPageFile, argument);
        }
        // SECTION_SHORT_TITLE, CHAPTER and any other name change nothing here.
    }
}

// ---------------------------------------------------------------------------
// map and list files

void InstructionsSplitter::createPageActionsFile()
{
    const jovString path = moduleDir + "/html_page_actions.xml";
    log("\twriting page actions to file: " + path + "\n");
    std::unique_ptr<QFile> file = openOutput(path);
    if (!file)
        return;
    jovString text("<PageActions>\n");
    for (const auto &record : pageActionRecords) {
        text += "\t<HtmlPageActions>\n";
        text += "\t\t<Page>" + record.first + "</Page>\n";
        text += "\t\t<Action>" + record.second + "</Action>\n";
        text += "\t</HtmlPageActions>\n";
    }
    text += "</PageActions>\n";
    writeBytes(file.get(), text);
}

jovString InstructionsSplitter::createTagPageMapFile(const jovString &pathArg)
{
    const jovString path = pathArg.IsEmpty() ? moduleDir + "/tag-filename_map.xml" : pathArg;
    log("\twriting tag-file map to file: " + path + "\n");
    std::unique_ptr<QFile> file = openOutput(path);
    if (!file)
        return path;
    jovString text("<Tag-FilenameMap>\n");
    for (const auto *map : {&sectionTagFiles, &pageTagFiles}) {
        for (const auto &entry : *map) {
            if (entry.first.IsEmpty())
                continue;
            text += "\t<TagFile> <Tag>" + entry.first + "</Tag> <File>" + entry.second + "</File> </TagFile>\n";
        }
    }
    text += "</Tag-FilenameMap>\n";
    writeBytes(file.get(), text);
    return path;
}

bool InstructionsSplitter::createAudibleFile(const jovString &pagePath)
{
    const jovString audibleDir = moduleDir + "/audible";
    if (!QFile::exists(toQ(audibleDir)))
        return false;
    jovString readPath = pagePath;
    jovString pageText;
    if (!jovTools::jovTextFile::readTextFromFile(readPath, &pageText))
        return false;
    const jovString name = pagePath.BeforeLast('.', false).AfterLast('/', false);
    jovString audiblePath = audibleDir + "/" + name + ".xml";
    jovString empty;
    if (!jovTools::jovTextFile::writeTextToFile(audiblePath, empty, false))
        return false;
    writtenPaths.push_back(audiblePath);
    return true;
}

// ---------------------------------------------------------------------------
// the page pass

std::vector<jovString> InstructionsSplitter::findNextTag(const jovString &text, const std::vector<jovString> &names)
{
    std::vector<jovString> best(4);
    if (!text.Contains("<!--"))
        return best;
    const QString qtext = toQ(text);
    int bestLength = -1;
    for (const jovString &name : names) {
        auto found = tagPatterns.find(name);
        if (found == tagPatterns.end()) {
            const QString pattern =
                QStringLiteral("(.*)<!--\\s*%1\\s+(.*)\\s*-->(.*)").arg(QRegExp::escape(toQ(name)));
            found = tagPatterns.emplace(name, anchoredPattern(pattern, true)).first;
        }
        QRegExp &rx = found->second;
        if (rx.indexIn(qtext) < 0)
            continue;
        const int length = rx.cap(1).size();
        if (bestLength < 0 || length < bestLength) {
            bestLength = length;
            best = {name, fromQ(rx.cap(1)), fromQ(rx.cap(2)), fromQ(rx.cap(3))};
        }
    }
    return best;
}

jovString InstructionsSplitter::replaceTagsWithPageNames(const jovString &textArg, int p, int s, int n)
{
    // The count of the section is looked up for every piece, and the lookup
    // registers a section not counted yet.
    const int pagesInSection = sectionPageCounts[s];
    jovString text = textArg;

    if (text.Find('$') >= 0) {
        const int count = static_cast<int>(pageFileNames.size());
        const int previous = std::max(p - 1, 0);
        if (previous < count)
            text.Replace("$PREVIOUS_PAGE$", pageFileNames[previous]);
        if (count > 0)
            text.Replace("$NEXT_PAGE$", p + 1 >= 0 && p + 1 < count ? pageFileNames[p + 1] : pageFileNames.back());
        text.Replace("$PAGE_INDEX_IN_SECTION$", jovTools::sfi(n));
        text.Replace("$PAGE_INDEX_IN_CHAPTER$", jovTools::sfi(p + 1));
        text.Replace("$PAGES_IN_SECTION$", jovTools::sfi(pagesInSection));
        text.Replace("$PAGES_IN_CHAPTER$", jovTools::sfi(totalPageCount));
        text.Replace("$SECTION_INDEX$", jovTools::sfi(s + sectionOffset));
        text.Replace("$SECTIONS_IN_CHAPTER$", jovTools::sfi(sectionOffset + getSectionCount()));
        const auto title = sectionTitles.find(s);
        text.Replace("$SECTION_SHORT_TITLE$", title != sectionTitles.end() ? title->second : jovString());
        // Links to tagged sections and pages: "$tag$" becomes the page's file.
        for (const auto *map : {&sectionTagFiles, &pageTagFiles}) {
            for (const auto &entry : *map) {
                // Without a "$" left no further tag can match.
                if (text.Find('$') < 0)
                    break;
                text.Replace("$" + entry.first + "$", entry.second);
            }
        }
    }
    if (text.Contains("<hr><hr>")) {
        text.Replace("<hr><hr><hr>", "");
        text.Replace("<hr><hr>", "");
    }
    return text;
}

jovString InstructionsSplitter::insertQuestionGroups(const jovString &text)
{
    if (!text.Contains("QUESTIONGROUP") || questionGroupPattern.indexIn(toQ(text)) < 0)
        return text;
    const jovString before = fromQ(questionGroupPattern.cap(1));
    const jovString name = fromQ(questionGroupPattern.cap(2));
    const jovString after = fromQ(questionGroupPattern.cap(3));
    // An unknown group is registered empty.
    const jovString &group = questionGroupHtml[name];
    return before + "\n" + group + "\n" + after;
}

void InstructionsSplitter::noteMistypedMarkers(const jovString &text, int source, int lineNumber)
{
    if (!text.Contains("<!--"))
        return;
    const jovString &sourcePath = inputFiles[static_cast<size_t>(source)];
    const QString qtext = toQ(text);
    // The marker insertQuestionGroups replaces; what follows it on the line
    // is not looked at.
    int markerStart = -1;
    int markerEnd = qtext.size();
    if (text.Contains("QUESTIONGROUP") && questionGroupPattern.indexIn(qtext) >= 0) {
        markerStart = questionGroupPattern.cap(1).size();
        markerEnd = questionGroupPattern.matchedLength();
        const QString marker = qtext.mid(markerStart, markerEnd - markerStart);
        const QString name = questionGroupPattern.cap(2);
        if (questionGroupHtml.find(fromQ(name)) == questionGroupHtml.end())
            log("\tERROR: No question group \"" + fromQ(name) + "\" on the questions page for the marker "
                + fromQ(marker) + " in " + sourcePath + "; nothing is put in its place\n");
    }
    // Each comment once, from its opening to its closing (or the end of the
    // text); an opening inside a comment opens nothing.
    int open = qtext.indexOf(QLatin1String("<!--"));
    while (open >= 0 && open < markerEnd) {
        const int close = qtext.indexOf(QLatin1String("-->"), open + 4);
        const int end = close < 0 ? qtext.size() : close + 3;
        const QStringRef inner = qtext.midRef(open + 4, (close < 0 ? end : close) - open - 4);
        const jovString comment = fromQ(qtext.mid(open, end - open).trimmed());
        if (open != markerStart && looksLikeQuestionGroupMarker(qtext.midRef(open + 4, end - open - 4)))
            log("\tERROR: Question group marker not understood: " + comment + " in " + sourcePath
                + " (a marker is <!-- QUESTIONGROUP name -->, the name of letters, digits and _); no group is "
                  "put in its place\n");
        const QString word = mistypedPageMarkerWord(inner);
        if (!word.isEmpty())
            log("\tWARNING: The comment " + comment + " at " + placeText({source, lineNumber, lineNumber})
                + " looks like a mistyped " + fromQ(word) + " marker (a marker is written <!-- " + fromQ(word)
                + " tag -->, the word in capitals); it opens no page and stays in the page's text\n");
        open = close < 0 ? -1 : qtext.indexOf(QLatin1String("<!--"), end);
    }
}

jovString InstructionsSplitter::pageHead(const jovString &pageFileName) const
{
    const int open = headHtml.Find("<title>");
    if (open < 0)
        return headHtml;
    const int textStart = open + 7;
    const int close = headHtml.Sub(textStart).Find("</title");
    if (close < 0)
        return headHtml;
    return headHtml.Left(open) + "<title>" + headHtml.Sub(textStart, close) + "-" + pageFileName
           + headHtml.Sub(textStart + close);
}

jovString InstructionsSplitter::printHead()
{
    QString head = toQ(headHtml);
    const QString printLink = QString::fromLatin1(kPrintLink);
    int from = 0;
    bool first = true;
    while (from <= head.size()) {
        // The first possible start of a style sheet link: "<link" and a
        // blank. When no ".css" and "/>" follow it, no later one can match.
        int start = from;
        while ((start = head.indexOf(QLatin1String("<link"), start, Qt::CaseInsensitive)) >= 0) {
            if (start + 5 < head.size() && head.at(start + 5).isSpace())
                break;
            ++start;
        }
        if (start < 0)
            break;
        const int css = head.indexOf(QLatin1String(".css"), start + 6, Qt::CaseInsensitive);
        if (css < 0 || head.indexOf(QLatin1String("/>"), css + 4) < 0)
            break;
        const int position = styleLinkPattern.indexIn(head, start);
        if (position < 0)
            break;
        const QString matched = styleLinkPattern.cap(0);
        const QString replacement = first ? printLink : QString();
        head.replace(matched, replacement);
        from = position + replacement.size();
        first = false;
    }
    return fromQ(head);
}

bool InstructionsSplitter::pagePathStaysInOutput(const jovString &pageFileName) const
{
    const QString base = QDir::cleanPath(QDir(toQ(outputDirPath)).absolutePath());
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    const QString target = QDir::cleanPath(prefix + toQ(pageFileName));
    return target.startsWith(prefix) && target.size() > prefix.size();
}

void InstructionsSplitter::finishPage()
{
    if (!currentPage)
        return;
    writeBytes(currentPage.get(), kPageEnd);
    currentPage->close();
    currentPage.reset();
    createAudibleFile(currentPagePath);
}

void InstructionsSplitter::countPage(int markerIndex)
{
    pageIndex = markerIndex;
    const PageMarker &marker = pageMarkers[static_cast<size_t>(pageIndex)];
    if (marker.kind == "SECTION") {
        pageNumberInSection = sectionIndex == -1 ? 0 : 1;
        sectionIndex += 1;
    } else if (marker.chapterIntro) {
        chapterIntroSeen = true;
        pageNumberInSection += 1;
    } else if (chapterIntroSeen || sectionIndex > 0) {
        pageNumberInSection += 1;
    }
}

void InstructionsSplitter::openNextPage(int markerIndex)
{
    finishPage();
    countPage(markerIndex);
    const jovString name = pageFileNames[static_cast<size_t>(pageIndex)];

    if (!pagePathStaysInOutput(name)) {
        // A name from the sources may not place a file outside the output
        // folder; the page's text is not written anywhere.
        log("\tERROR: Page file name leaves the output folder, page not written: " + name + "\n");
        return;
    }
    currentPagePath = outputDirPath + "/" + name;
    currentPage = openOutput(currentPagePath);
    writeBytes(currentPage.get(), pageHead(name) + "\n");
}

void InstructionsSplitter::passUnmetMarkers(int source, int lineNumber)
{
    while (pageIndex + 1 < static_cast<int>(pageMarkers.size())) {
        const int next = pageIndex + 1;
        const PageMarker &marker = pageMarkers[static_cast<size_t>(next)];
        if (marker.place.source > source || (marker.place.source == source && marker.place.line >= lineNumber))
            return;
        log("\tERROR: The marker " + marker.text + " at " + placeText(marker.place)
            + " stands where no page text is read (after the closing body tag); its page "
            + pageFileNames[static_cast<size_t>(next)] + " is not written\n");
        // The pages after it keep the numbers tag processing gave them.
        countPage(next);
    }
}

void InstructionsSplitter::handlePiece(const jovString &line, int source, int lineNumber)
{
    static const std::vector<jovString> kPageTags{"SECTION", "PAGE", "EXTENSION"};
    const CommentPlace here{source, lineNumber, lineNumber};

    jovString text = line;
    if (markerEndLine > 0) {
        // The lines of a marker written over several lines reach no page;
        // on the line that closes it, what follows its "-->" is read on,
        // from where the comment scan found the end.
        if (lineNumber < markerEndLine)
            return;
        const bool closing = lineNumber == markerEndLine;
        markerEndLine = 0;
        if (closing) {
            const QString qtext = toQ(text);
            if (closingPattern.indexIn(qtext) >= 0 && !closingPattern.cap(1).contains(QLatin1String("<!--"))) {
                text = fromQ(closingPattern.cap(2));
            } else {
                const int end = text.Find("-->");
                text = end < 0 ? jovString() : text.Sub(end + 3);
            }
            if (text.IsEmpty())
                return;
        }
    }

    passUnmetMarkers(source, lineNumber);
    const int next = pageIndex + 1;
    const bool opensPageHere = next < static_cast<int>(pageMarkers.size())
                               && pageMarkers[static_cast<size_t>(next)].place.source == source
                               && pageMarkers[static_cast<size_t>(next)].place.line == lineNumber;
    const std::vector<jovString> tag = findNextTag(text, kPageTags);

    jovString piece = text;
    if (opensPageHere) {
        const PageMarker &marker = pageMarkers[static_cast<size_t>(next)];
        const QString qtext = toQ(text);
        int markers = 0;
        for (int at = pageMarkerPattern.indexIn(qtext); at >= 0;
             at = pageMarkerPattern.indexIn(qtext, at + pageMarkerPattern.matchedLength()))
            ++markers;
        if (markers > 1)
            log("\tERROR: " + placeText(here) + " holds more than one page marker; one page is opened, read as "
                + marker.text + "\n");
        if (marker.place.endLine > marker.place.line) {
            // Written over several lines: the marker begins at the comment
            // the comment scan read.
            int open = -1;
            if (openingPattern.indexIn(qtext) >= 0)
                open = qtext.lastIndexOf(QLatin1String("<!--"), openingPattern.pos(1));
            piece = open < 0 ? text : fromQ(qtext.left(open));
            markerEndLine = marker.place.endLine;
        } else {
            piece = !tag[0].IsEmpty() ? tag[1] : text;
        }
    } else if (text.Contains("<!--") && pageMarkerPattern.indexIn(toQ(text)) >= 0
               && !unreadMarkers.count({source, lineNumber})) {
        // A marker the comment scan did not read (it follows another
        // comment on its line): it opens no page, and the line stays as text.
        jovString shown;
        if (!tag[0].IsEmpty()) {
            jovString argument = tag[2];
            argument.TrimSurroundingWhitespace();
            shown = markerText(tag[0], argument);
        } else {
            shown = fromQ(toQ(text).mid(pageMarkerPattern.pos(0)).trimmed());
        }
        log("\tERROR: The marker " + shown + " at " + placeText(here)
            + " is not read (it follows another comment on its line); it opens no page\n");
    }

    piece = replaceTagsWithPageNames(piece, pageIndex, sectionIndex, pageNumberInSection);
    noteMistypedMarkers(piece, source, lineNumber);
    piece = insertQuestionGroups(piece);
    piece.Replace("/)", ")");
    piece.Replace("/(", "(");
    substituteVersionTags(piece, 2);

    const jovString out = piece + "\n";
    if (currentPage)
        writeBytes(currentPage.get(), out);
    if (combinedFile)
        writeBytes(combinedFile.get(), out);

    if (opensPageHere)
        openNextPage(next);
}

bool InstructionsSplitter::createHtmlFiles()
{
    log("\tcreating individual HTML files...\n");
    if (outputDirPath != "." && !QFileInfo::exists(toQ(outputDirPath)))
        jovTools::pagefiles::makeFolders(toQ(outputDirPath));

    sectionIndex = -1;
    pageIndex = -1;
    pageNumberInSection = 0;
    markerEndLine = 0;
    currentPage.reset();
    combinedFile.reset();

    if (inputBaseName == "instructions") {
        combinedFile = openOutput(outputDirPath + "/" + chapterfiles::kCombinedInstructions);
        writeBytes(combinedFile.get(), printHead() + "\n");
    }

    for (size_t source = 0; source < inputFiles.size(); ++source) {
        const jovString &path = inputFiles[source];
        SourceLines lines(path);
        if (!lines.open()) {
            log(fromQ(QStringLiteral("Unable to open file: %1").arg(toQ(path))) + "\n");
            currentPage.reset();
            combinedFile.reset();
            return false;
        }
        chapterIntroSeen = false;
        markerEndLine = 0;
        bool inBody = false;
        bool bodyEnded = false;
        jovString line;
        while (lines.next(line)) {
            if (!inBody) {
                if (line.Contains("<body") && pageBodyPattern.indexIn(toQ(line)) >= 0) {
                    line = fromQ(pageBodyPattern.cap(2));
                    inBody = true;
                } else {
                    line = jovString();
                }
            }
            if (bodyEnded) {
                line = jovString();
            } else if (line.Contains("</body>") && pageBodyEndPattern.indexIn(toQ(line)) >= 0) {
                line = fromQ(pageBodyEndPattern.cap(1));
                bodyEnded = true;
            }
            if (!line.IsEmpty())
                handlePiece(line, static_cast<int>(source), lines.lineNumber());
        }
        passUnmetMarkers(static_cast<int>(source), INT_MAX);
    }

    finishPage();
    if (combinedFile) {
        writeBytes(combinedFile.get(), kPageEnd);
        combinedFile->close();
        combinedFile.reset();
    }
    return true;
}

// ---------------------------------------------------------------------------
// version blocks

void InstructionsSplitter::substituteVersionTags(jovString &text, int version)
{
    if (version != 1 && version != 2)
        return;
    struct Marker
    {
        const char *word;
        int version;  // the version whose passages the marker encloses
        bool isStart;
    };
    static const Marker kMarkers[] = {
        {"v1_start", 1, true}, {"v1_end", 1, false}, {"v2_start", 2, true}, {"v2_end", 2, false}};

    for (const Marker &marker : kMarkers) {
        if (!text.Contains(marker.word))
            continue;
        const QString word = QString::fromLatin1(marker.word);
        const QRegularExpression full(QStringLiteral("<!-- *%1 *-->").arg(word));
        const QRegularExpression partial(marker.isStart ? QStringLiteral("<!-- *%1").arg(word)
                                                        : QStringLiteral("%1 *-->").arg(word));
        QString qtext = toQ(text);
        const QRegularExpressionMatch fullMatch = full.match(qtext);
        if (marker.version == version) {
            // The chosen version: a marker left open is closed into an empty
            // comment, uncovering the passage.
            if (fullMatch.hasMatch())
                continue;
            const QRegularExpressionMatch partialMatch = partial.match(qtext);
            if (!partialMatch.hasMatch())
                continue;
            qtext.replace(partialMatch.captured(0), QStringLiteral("<!--%1-->").arg(word));
        } else {
            // The other version: the whole-comment markers become the opening
            // and the closing of one comment, hiding the passage.
            if (!fullMatch.hasMatch())
                continue;
            qtext.replace(fullMatch.captured(0),
                          marker.isStart ? QStringLiteral("<!--%1").arg(word) : QStringLiteral("%1-->").arg(word));
        }
        text = fromQ(qtext);
    }
}

} // namespace vornik
