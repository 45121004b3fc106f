// The command-line tools with the real Java runtime and XSLT processor,
// through the jars that the build links into xslt/: one transform, a
// preparation of a copy of the demo lab, and one of a scene-based module
// through every stylesheet of the XSLT folder.
#include "PrepareTestSupport.h"

#include "app/launcher/AppLauncher.h"
#include "author/prepare/ChapterPreparationTools.h"
#include "jovTools/base/jovGlobals.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using preparetest::str;

// Root of the source tree, set by the build. The tests read the stylesheets and labs below it and
// write their results into temporary folders.
const QString kSourceDir = QStringLiteral(VORNIK_SOURCE_DIR);

// Runs one tool of the command line as the program does, with what it
// prints to standard output collected.
class ToolRun
{
public:
    // Takes the arguments that follow the program's name; run() puts "vornik" in front of them.
    explicit ToolRun(QStringList arguments) : words(std::move(arguments)) {}

    // Points descriptor 1 at a file, calls launchApp in this process, then puts the descriptor
    // back and reads the file into printed. The result is the tool's exit code; nothing is checked
    // here, so each test judges the code and the text itself.
    int run()
    {
        vornik::installChapterPreparationTools();
        // These arrays own the text that argv only points into, so they must stay alive and
        // unchanged until launchApp returns.
        std::vector<QByteArray> bytes;
        for (const QString &word : QStringList{"vornik"} + words)
            bytes.push_back(word.toUtf8());
        // Filled in a second loop, once bytes has its final size; data() on a non-const array
        // gives the writable char pointer that an argv needs.
        std::vector<char *> argv;
        for (QByteArray &word : bytes)
            argv.push_back(word.data());
        // A C argument list ends with a null pointer that argc does not count: the seven words of
        // the first transform below give an argc of 8 and nine entries here.
        argv.push_back(nullptr);
        int argc = static_cast<int>(bytes.size());

        // The flag is global to the process, so it is saved here and put back after the launch;
        // otherwise one tool run could change what later tests see.
        const bool hadGui = jovGlobals::gHasGui;
        // Text printed earlier may still wait in the stdio buffer; unless it is flushed now, it
        // would land in the file and count as the tool's output.
        std::fflush(stdout);
        // A second descriptor for the real standard output, needed to undo the redirection.
        const int saved = dup(1);
        // O_TRUNC makes a repeated run start with an empty file, so printed holds the last run
        // alone.
        const int file = ::open(QFile::encodeName(output.filePath("stdout.txt")).constData(),
                                O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // From here on whatever is written to descriptor 1 goes to the file. The extra descriptor
        // can be closed at once, because descriptor 1 keeps the file open.
        dup2(file, 1);
        ::close(file);
        const int code = vornik::AppLauncher::launchApp(argc, argv.data());
        // Must come before the descriptor is restored: what the tool left in the stdio buffer
        // would otherwise appear on the real output and be missing from printed.
        std::fflush(stdout);
        // Restores the real output and closes the copy, so repeated runs do not use up
        // descriptors.
        dup2(saved, 1);
        ::close(saved);
        jovGlobals::gHasGui = hadGui;
        printed = str(testsupport::readAll(output.filePath("stdout.txt")));
        return code;
    }

    QStringList words;
    // Each ToolRun has its own folder for stdout.txt, so several runs within one test do not
    // overwrite each other's text.
    QTemporaryDir output;
    // Empty until run() has returned.
    std::string printed;
};

// Sets the current folder while it lives.
class CurrentFolder
{
public:
    // The initialiser stores the old folder before the body changes it; with the order reversed
    // there would be nothing to go back to.
    explicit CurrentFolder(const QString &path) : saved(QDir::currentPath()) { QDir::setCurrent(path); }
    // An object declared after a QTemporaryDir is destroyed before it, so the process has left the
    // folder by the time the folder is removed.
    ~CurrentFolder() { QDir::setCurrent(saved); }

private:
    QString saved;
};

// Copies file by file, so an empty folder has no counterpart in the copy. The function returns
// void because ASSERT_TRUE needs that; a failed write ends the copying and marks the test failed,
// but the calling test goes on.
void copyTree(const QString &from, const QString &to)
{
    // Hidden adds the dot files, which a plain Files filter would leave out.
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path relative to the source root is appended to the target: copying /a to /b turns
        // /a/x/y.html into /b/x/y.html.
        ASSERT_TRUE(testsupport::writeAll(to + "/" + QDir(from).relativeFilePath(path), testsupport::readAll(path)));
    }
}

// Three runs share one temporary folder: a stylesheet that works, one that is not well-formed and
// one nested too deeply. They show the three ways the tool can end: success, a failing java
// process and a refusal before java starts.
TEST(RealJava, XsltTransformerToolRunsTheProcessorJarBesideTheStylesheet)
{
    const QString jar = kSourceDir + "/xslt/saxon9.jar";
    // isFile() follows links, so a link whose target is gone fails here with a clear message and
    // not later as a puzzling java error.
    ASSERT_TRUE(QFileInfo(jar).isFile()) << "the build links " << str(jar) << " to the system's processor jar";
    QTemporaryDir dir;
    // The processor is linked in next to the stylesheet, so the "./saxon9.jar" expected below can
    // only be this one.
    ASSERT_TRUE(QFile::link(jar, dir.path() + "/saxon9.jar"));
    ASSERT_TRUE(testsupport::writeAll(dir.path() + "/in.xml", "<pond><plants>12</plants></pond>\n"));
    // Output method "text" leaves out the XML declaration, so the result can be compared whole: 12
    // plants times 2 gives "plants: 24".
    ASSERT_TRUE(testsupport::writeAll(
        dir.path() + "/t.xsl",
        "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"text\"/><xsl:template match=\"/\">plants: <xsl:value-of select=\"pond/plants * 2\"/>"
        "</xsl:template></xsl:stylesheet>\n"));
    // The start tag is never closed, so the processor itself has to fail on it.
    ASSERT_TRUE(testsupport::writeAll(dir.path() + "/bad.xsl", "<xsl:stylesheet version=\"2.0\"\n"));
    // The tools are given bare file names, which resolve against the current folder.
    CurrentFolder here(dir.path());

    ToolRun good({"xslt_transformer", "-input", "in.xml", "-xsl", "t.xsl", "-o", "out.txt"});
    EXPECT_EQ(good.run(), 0) << good.printed;
    EXPECT_EQ(str(testsupport::readAll(dir.path() + "/out.txt")), "plants: 24");
    // The stylesheet is named without a folder, so the jar's path is written with "./". The text
    // is compared exactly, including the two blanks after "java".
    EXPECT_THAT(good.printed, ::testing::HasSubstr("\tjava call: java  -jar ./saxon9.jar -s in.xml -xsl:t.xsl"));
    EXPECT_THAT(good.printed, ::testing::HasSubstr("\t...success\n"));

    ToolRun bad({"xslt_transformer", "-input", "in.xml", "-xsl", "bad.xsl", "-o", "bad.txt"});
    // A failed transform shows in three places: exit code 1, the error line followed by the usage
    // text, and no output file.
    EXPECT_EQ(bad.run(), 1);
    EXPECT_THAT(bad.printed, ::testing::HasSubstr("\t...ERROR: Error or timeout for process: "));
    EXPECT_THAT(bad.printed, ::testing::HasSubstr("Usage: path_to_Quenlark xslt_transformer"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/bad.txt"));

    // A stylesheet nested past the XML reader's bound would end java with a
    // stack overflow: it is refused, naming its place, before java starts.
    QByteArray deep = "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                      "<xsl:template match=\"/\">";
    // With the stylesheet and template elements outside them, 1100 nested elements reach 1102
    // levels, past the limit of 1000.
    for (int i = 0; i < 1100; ++i)
        deep += "<b>";
    for (int i = 0; i < 1100; ++i)
        deep += "</b>";
    // The closing tags make the text well-formed, which leaves the depth as the only reason to
    // refuse it.
    ASSERT_TRUE(testsupport::writeAll(dir.path() + "/deep.xsl", deep + "</xsl:template></xsl:stylesheet>\n"));
    ToolRun nested({"xslt_transformer", "-input", "in.xml", "-xsl", "deep.xsl", "-o", "deep.txt"});
    EXPECT_EQ(nested.run(), 1);
    EXPECT_THAT(nested.printed, ::testing::HasSubstr("\t...ERROR: deep.xsl, line 2, column " + std::to_string(24 + 3 * 999)
                                                     + ": elements nested more than 1000 levels deep; the processor "
                                                       "is not started\n"));
    // The "java call" line is printed when a transform is launched, as in the first run, so its
    // absence shows that the refusal came earlier.
    EXPECT_EQ(nested.printed.find("java call"), std::string::npos) << nested.printed;
    EXPECT_EQ(nested.printed.find("StackOverflow"), std::string::npos);
    EXPECT_THAT(nested.printed, ::testing::HasSubstr("Usage: path_to_Quenlark xslt_transformer"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/deep.txt"));
}

// Works on a copy from which the generated files were deleted, then compares what the tool makes
// with the files kept in the source tree. A deliberate change to the stylesheets or the splitter
// therefore needs the lab's generated files renewed too.
TEST(RealJava, PreparingACopyOfTheDemoLabRebuildsItsCommittedPages)
{
    const QString lab = kSourceDir + "/labs/duckweed_pond";
    QTemporaryDir dir;
    const QString module = dir.path() + "/labs/duckweed_pond";
    copyTree(lab, module);
    // The shared folder keeps its place beside the module, as in the source tree.
    copyTree(kSourceDir + "/labs/common", dir.path() + "/labs/common");
    // Without this step the copied results would still be there, and the comparisons below could
    // pass though the run wrote nothing.
    for (const char *generated : {"instructions", "file_list.xml", "tag-filename_map.xml",
                                  "tag-filename_map-instructions.xml", "instructions_source/questions.html"}) {
        // The list mixes a folder with plain files, and QFile::remove does not delete folders. An
        // entry that does not exist is passed over silently.
        if (QFileInfo(module + "/" + generated).isDir())
            QDir(module + "/" + generated).removeRecursively();
        else
            QFile::remove(module + "/" + generated);
    }

    ToolRun prepare({"prepare_chapter", "-module", module, "-xslt", kSourceDir + "/xslt"});
    ASSERT_EQ(prepare.run(), 0) << prepare.printed;
    EXPECT_THAT(prepare.printed, ::testing::HasSubstr("Chapter content processing finished."));
    // EndsWith also proves that nothing is logged after the closing message.
    EXPECT_THAT(str(testsupport::readAll(module + "/DazLog.txt")),
                ::testing::EndsWith("\n\nChapter content processing finished.\n\n"));

    // The names come from the committed lab and not from the copy, so a page that the run failed
    // to write is still compared and reported.
    const QStringList pages = QDir(lab + "/instructions").entryList({"*.html"}, QDir::Files, QDir::Name);
    // Guards the loop below, which would pass without comparing anything if the list were empty.
    EXPECT_EQ(pages.size(), 5);
    for (const QString &page : pages) {
        EXPECT_EQ(str(testsupport::readAll(module + "/instructions/" + page)),
                  str(testsupport::readAll(lab + "/instructions/" + page)))
            << str(page);
    }
    for (const char *list : {"file_list.xml", "tag-filename_map-instructions.xml", "tag-filename_map.xml"}) {
        // Two files that are both missing could compare as equal, so the committed one must exist
        // first.
        ASSERT_TRUE(QFileInfo::exists(lab + "/" + list)) << list;
        EXPECT_EQ(str(testsupport::readAll(module + "/" + list)), str(testsupport::readAll(lab + "/" + list)))
            << list;
    }

    // One group marker on the questions page for each question group, in order.
    QDomDocument chapter;
    QFile chapterFile(lab + "/instructions_source/chapter.xml");
    ASSERT_TRUE(chapterFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(chapter.setContent(&chapterFile));
    std::vector<std::string> groups;
    // Finds the groups at any depth in document order; the name is then read from the direct child
    // "Id" of each.
    const QDomNodeList ids = chapter.documentElement().elementsByTagName("QuestionGroup");
    for (int i = 0; i < ids.size(); ++i)
        groups.push_back(str(ids.at(i).firstChildElement("Id").text()));
    // With fewer than two groups the comparison could not show that the order is kept.
    ASSERT_GE(groups.size(), 2u);
    std::vector<std::string> markers;
    const QString questions = QString::fromUtf8(testsupport::readAll(module + "/instructions_source/questions.html"));
    // The blanks inside the comment are optional and the captured name may be empty: "<!--
    // QUESTIONGROUP pond -->" yields "pond".
    QRegExp marker(QStringLiteral("<!--\\s*QUESTIONGROUP\\s*(\\w*)\\s*-->"));
    // Searching again one character past the last start cannot find the same marker twice, and
    // indexIn returns -1 when none is left.
    for (int at = marker.indexIn(questions); at >= 0; at = marker.indexIn(questions, at + 1))
        markers.push_back(str(marker.cap(1)));
    // Comparing whole lists checks number, names and order at once.
    EXPECT_EQ(markers, groups);
    EXPECT_THAT(str(questions), ::testing::HasSubstr("</body>"));
}

// The document of an XML (or XHTML) file; a failure names the file, the
// line and the parser's message.
QDomDocument parsedXml(const QString &path)
{
    // Uses EXPECT and not ASSERT, because a function that returns a value cannot contain ASSERT. A
    // file that does not parse fails the test, yet the caller goes on with whatever document it
    // gets.
    QDomDocument document;
    QString message;
    int line = 0;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << str(path);
    // Namespace processing is off, so elements are found by their names as written, even in pages
    // that declare the XHTML namespace.
    EXPECT_TRUE(document.setContent(&file, false, &message, &line)) << str(path) << ":" << line << " " << str(message);
    return document;
}

// After a parse error object() gives an empty object, so the caller's comparisons fail in the
// ordinary way and do not crash.
QJsonObject parsedJson(const QString &path)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(testsupport::readAll(path), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << str(path) << ": " << str(error.errorString());
    EXPECT_TRUE(document.isObject()) << str(path);
    return document.object();
}

// The values of an attribute of every element of a name, in document order.
std::vector<std::string> attributes(const QDomDocument &document, const char *element, const char *attribute)
{
    // An element without the attribute adds an empty string, so positions still match the
    // elements.
    std::vector<std::string> values;
    const QDomNodeList nodes = document.elementsByTagName(QString::fromLatin1(element));
    for (int i = 0; i < nodes.size(); ++i)
        values.push_back(str(nodes.at(i).toElement().attribute(QString::fromLatin1(attribute))));
    return values;
}

// Reads one member from each object of an array as text. Going through QVariant turns booleans and
// numbers into strings, so true becomes "true"; an item without the member gives an empty string.
// Where the JSON type itself matters, the test compares QJsonValue.
std::vector<std::string> strings(const QJsonArray &array, const char *member)
{
    std::vector<std::string> values;
    for (const QJsonValue &item : array)
        values.push_back(str(item.toObject().value(QString::fromLatin1(member)).toVariant().toString()));
    return values;
}

// The pages of a module's file list, in order.
std::vector<std::string> fileListPages(const QString &module)
{
    std::vector<std::string> pages;
    const QString fileList = QString::fromUtf8(testsupport::readAll(module + "/file_list.xml"));
    QRegExp file(QStringLiteral("<File>(.*)</File>"));
    // A dot in QRegExp also matches line ends, so a greedy match would run from the first <File>
    // to the last </File> and give one entry for the whole list.
    file.setMinimal(true);
    for (int at = file.indexIn(fileList); at >= 0; at = file.indexIn(fileList, at + 1))
        pages.push_back(str(file.cap(1)));
    return pages;
}

// Calls PrepareChapter directly, then checks each output against the fixture's content and the
// outputs against one another; the page order of file_list.xml is the reference for the JSON, the
// headings and the menus.
TEST(RealJava, PreparingASceneBasedModuleMakesEveryOutput)
{
    using Names = std::vector<std::string>;
    QTemporaryDir dir;
    // The blank in "my labs" checks that paths survive the command lines and the file URLs passed
    // to the stylesheets.
    const QString module = dir.path() + "/my labs/reed_marsh";
    copyTree(QStringLiteral(VORNIK_TEST_FIXTURES "/author/reed_marsh"), module);
    {
        // The inner block destroys the object before its log is read.
        vornik::PrepareChapter chapter(jovTools::jovString(module + "/DazLog.txt"), jovTools::jovString(module),
                                       jovTools::jovString(kSourceDir + "/xslt"), jovTools::jovString());
        ASSERT_TRUE(chapter.processContent());
    }
    const std::string log = str(testsupport::readAll(module + "/DazLog.txt"));
    // processContent returns true even when transforms fail, so the log has to show that each of
    // them succeeded.
    size_t successes = 0;
    for (size_t at = log.find("\t...success\n"); at != std::string::npos; at = log.find("\t...success\n", at + 1))
        ++successes;
    EXPECT_EQ(successes, 15u) << "the questions page and fourteen transforms: " << log;
    EXPECT_EQ(log.find("\t...ERROR"), std::string::npos) << log;

    // The pages of the file list, in order.
    const Names pages = fileListPages(module);
    // ASSERT, because later checks take this list as their reference.
    ASSERT_EQ(pages, (Names{"Reeds.html", "Spreading.html", "Birds.html", "Nests.html"}));

    // The module JSON: the sections and every page of the file list, with
    // their titles and actions.
    const QJsonObject moduleJson = parsedJson(module + "/json/modules-reed_marsh.json");
    EXPECT_EQ(str(moduleJson.value("name").toString()), "reed_marsh");
    const QJsonArray sections = moduleJson.value("sections").toArray();
    EXPECT_EQ(strings(sections, "title"), (Names{"Reeds & rhizomes", "Birds of the marsh"}));
    // The pages are collected across the sections into one flat list, so a page in the wrong
    // section order shows up as a difference from the file list.
    Names jsonPages;
    Names titles;
    for (const QJsonValue &section : sections) {
        for (const QJsonValue &page : section.toObject().value("pages").toArray()) {
            jsonPages.push_back(str(page.toObject().value("file").toString()));
            titles.push_back(str(page.toObject().value("title").toString()));
        }
    }
    EXPECT_EQ(jsonPages, pages);
    EXPECT_EQ(titles, (Names{"At the edge of the water", "How a reed stand spreads", "Who lives in the reeds?",
                             "Nests among the stems"}));
    // QJsonArray::at gives an undefined value for an index out of range, so this chain ends in an
    // empty array and a failed comparison, not a crash, if a level is missing.
    EXPECT_EQ(sections.at(0).toObject().value("pages").toArray().at(0).toObject().value("actions").toArray(),
              QJsonArray({"action=setscene*id=Shore"}));
    EXPECT_EQ(strings(moduleJson.value("linkedContent").toArray(), "file"),
              (Names{"Thatching.html", "Rhizome.html", "Wetland.html", "YearlyGrowth.html", "FieldGuide.html",
                     "references.html"}));

    // The questions JSON: the groups with their questions and answers.
    const QJsonObject questionsJson = parsedJson(module + "/json/modules-reed_marsh-questions.json");
    const QJsonArray groups = questionsJson.value("groups").toArray();
    EXPECT_EQ(strings(groups, "name"), (Names{"reed_growth", "Marsh_birds_"}));
    EXPECT_EQ(strings(groups, "segment"), (Names{"1", "2"}));
    const QJsonArray growth = groups.at(0).toObject().value("questions").toArray();
    EXPECT_EQ(strings(growth, "kind"), (Names{"TrueFalse", "Numerical"}));
    // Compared as JSON values, because strings() would not tell the boolean true from the text
    // "true".
    EXPECT_EQ(growth.at(0).toObject().value("correctAnswer"), QJsonValue(true));
    EXPECT_EQ(growth.at(1).toObject().value("correctAnswer"), QJsonValue(12));
    const QJsonArray birds = groups.at(1).toObject().value("questions").toArray();
    // A field is the group's name, an underscore and the question's number; "Marsh_birds_" already
    // ends in an underscore, hence the double one in "Marsh_birds__1".
    EXPECT_EQ(strings(birds, "field"), (Names{"Marsh_birds__1", "Marsh_birds__2"}));
    // The first and third choices are right, which the answer key below shows as "A, C".
    EXPECT_EQ(strings(birds.at(0).toObject().value("choices").toArray(), "correct"), (Names{"true", "false", "true"}));

    // The answer key names each question's answer.
    const QDomDocument key = parsedXml(module + "/instructions_source/questions_key.html");
    Names answers;
    const QDomNodeList strong = key.elementsByTagName("strong");
    // simplified() removes the line breaks and indentation that the page's layout puts into the
    // text.
    for (int i = 0; i < strong.size(); ++i)
        answers.push_back(str(strong.at(i).toElement().text().simplified()));
    EXPECT_EQ(answers, (Names{"Yes", "12 m", "A, C"}));

    // The heading map: one entry per section with its pages.
    const QDomDocument headings = parsedXml(module + "/chapter_headings.xml");
    EXPECT_EQ(attributes(headings, "Section", "tag"), (Names{"Reeds", "Birds"}));
    EXPECT_EQ(attributes(headings, "Page", "file"), pages);

    // The menus link to every page; the link lists to their kind of page.
    Names pageLinks;
    for (const std::string &page : pages)
        pageLinks.push_back("../instructions/" + page);
    for (const char *menu : {"html/Annotations.html", "html/chapterMenu.html", "html/tocMenu.html",
                             "html/sbContents.html"}) {
        // A menu may link to one page several times in a row. std::unique merges only neighbours,
        // so A, A, B becomes A, B, while A, B, A stays as it is and fails the comparison.
        Names links = attributes(parsedXml(module + "/" + menu), "a", "href");
        links.erase(std::unique(links.begin(), links.end()), links.end());
        EXPECT_EQ(links, pageLinks) << menu;
    }
    EXPECT_EQ(attributes(parsedXml(module + "/html/tocMenu.html"), "body", "data-module"), (Names{"reed_marsh"}));
    // The three link lists split linkedContent by kind, each with its own target folder;
    // FieldGuide.html and references.html belong to none of them.
    EXPECT_EQ(attributes(parsedXml(module + "/html/definitionLinks.html"), "a", "href"),
              (Names{"../Definitions/Rhizome.html", "../Definitions/Wetland.html"}));
    EXPECT_EQ(attributes(parsedXml(module + "/html/hintLinks.html"), "a", "href"),
              (Names{"../Hints/YearlyGrowth.html"}));
    EXPECT_EQ(attributes(parsedXml(module + "/html/extensionLinks.html"), "a", "href"),
              (Names{"../instructions/Thatching.html"}));

    // The other XML outputs parse, and the scene list holds both sections' scenes.
    for (const char *xml : {"linked_content_map.xml", "instructions_source/module.xml",
                            "instructions_source/question_definitions.xml"})
        EXPECT_FALSE(parsedXml(module + "/" + xml).documentElement().isNull()) << xml;
    const QDomDocument scenes = parsedXml(module + "/scene_list.xml");
    Names sceneIds;
    // Pairs each Id with the Experiment element that follows it inside the same scene, giving
    // texts such as "Shore@Section_1".
    const QDomNodeList ids = scenes.elementsByTagName("Id");
    for (int i = 0; i < ids.size(); ++i)
        sceneIds.push_back(str(ids.at(i).toElement().text()) + "@"
                           + str(ids.at(i).nextSiblingElement("Experiment").text()));
    EXPECT_EQ(sceneIds, (Names{"Shore@Section_1", "Spreading@Section_1", "Nests@Section_2"}));
}

// Adds a page whose name climbs out of the module and checks that it reaches neither the lists nor
// the printable chapter.
TEST(RealJava, APageNamedOutsideTheModuleIsNeitherListedNorPrinted)
{
    QTemporaryDir dir;
    const QString module = dir.path() + "/labs/reed_marsh";
    copyTree(QStringLiteral(VORNIK_TEST_FIXTURES "/author/reed_marsh"), module);
    const QString sourcePath = module + "/instructions_source/instructions.html";
    QByteArray source = testsupport::readAll(sourcePath);
    // Seen from the module's instructions folder, three steps up lead through reed_marsh and labs
    // to the temporary folder. The edit relies on the fixture containing "</body>"; without it the
    // replacement would silently change nothing.
    source.replace("</body>", "<!-- PAGE ../../../outsidepage -->\n<p>Not a page of the chapter.</p>\n</body>");
    ASSERT_TRUE(testsupport::writeAll(sourcePath, source));
    // The file named by the marker really exists, so its text is missing from the print because
    // the name was turned down, not because there was nothing to read.
    ASSERT_TRUE(testsupport::writeAll(dir.path() + "/outsidepage.html",
                                      "<html><body><h1>Outside</h1><p>Text of another folder.</p></body></html>\n"));
    {
        vornik::PrepareChapter chapter(jovTools::jovString(module + "/DazLog.txt"), jovTools::jovString(module),
                                       jovTools::jovString(kSourceDir + "/xslt"), jovTools::jovString());
        ASSERT_TRUE(chapter.processContent());
        EXPECT_TRUE(chapter.makePrintableInstrux());
    }
    for (const char *list : {"file_list.xml", "tag-filename_map.xml", "linked_content_map.xml"})
        EXPECT_EQ(str(testsupport::readAll(module + "/" + list)).find("outsidepage"), std::string::npos) << list;
    const std::string printed = str(testsupport::readAll(module + "/instructions/print_chapter.html"));
    // Shows that real pages were printed; an empty print would also pass the check after it.
    EXPECT_THAT(printed, ::testing::HasSubstr("Nests among the stems"));
    EXPECT_EQ(printed.find("Text of another folder"), std::string::npos);
}

// A section without a tag, a section whose tag an earlier one has and a
// marker after the closing body tag: every page written is listed, titled
// by its own section and printed once, and the page counts agree.
TEST(RealJava, ASectionWithoutATagKeepsTheNextSectionsTitle)
{
    using Names = std::vector<std::string>;
    // Works on a fresh copy of the fixture, so the two edits below start from its unchanged
    // source.
    QTemporaryDir dir;
    const QString module = dir.path() + "/labs/reed_marsh";
    copyTree(QStringLiteral(VORNIK_TEST_FIXTURES "/author/reed_marsh"), module);
    const QString sourcePath = module + "/instructions_source/instructions.html";
    QByteArray source = testsupport::readAll(sourcePath);
    // The replacement ends with the text it replaces, so the Birds section stays and the untagged
    // one goes in before it.
    source.replace("<!-- SECTION Birds", "<!-- SECTION -->\n\t<h1>Between the two</h1>\n\t<p>Open water between the stands.</p>\n"
                                         "<!-- SECTION Birds");
    // Adds a fourth section that reuses the tag Reeds, and behind the closing body tag a PAGE
    // marker that must be ignored.
    source.replace("</body>", "<!-- SECTION Reeds Reeds again -->\n\t<h1>Back at the shore</h1>\n\t<p>The stand in autumn.</p>\n"
                              "</body>\n<!-- PAGE After -->\n<p>Not a page.</p>\n");
    ASSERT_TRUE(testsupport::writeAll(sourcePath, source));
    {
        vornik::PrepareChapter chapter(jovTools::jovString(module + "/DazLog.txt"), jovTools::jovString(module),
                                       jovTools::jovString(kSourceDir + "/xslt"), jovTools::jovString());
        ASSERT_TRUE(chapter.processContent());
        EXPECT_TRUE(chapter.makePrintableInstrux());
    }
    const QJsonArray sections = parsedJson(module + "/json/modules-reed_marsh.json").value("sections").toArray();
    // Each section is titled by its own comment, or without one by its page.
    EXPECT_EQ(strings(sections, "title"),
              (Names{"Reeds & rhizomes", "Between the two", "Birds of the marsh", "Reeds again"}));

    // The pages written are those of the file list, the headings and the
    // contents menu.
    const Names written{"Reeds.html", "Spreading.html", "S1-P3.html", "Birds.html", "Nests.html", "S3-P6.html"};
    Names pages = fileListPages(module);
    // The two generated names fit the section counted from 0 and the page counted from 1 through
    // the whole chapter: S1-P3 is the third page, in the second section, and S3-P6 is the sixth
    // page, in the fourth.
    EXPECT_EQ(pages, written);
    Names onDisk;
    // Leaves out the printable and combined files and Thatching.html, an extension page that is
    // linked to but not part of the page sequence.
    for (const QString &name : QDir(module + "/instructions").entryList({"*.html"}, QDir::Files, QDir::Name))
        if (!name.startsWith("print_") && name != "combined_instructions.html" && name != "Thatching.html")
            onDisk.push_back(str(name));
    // The folder listing is sorted by name, so the list is sorted as well; its reading order was
    // already checked above.
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(onDisk, pages);
    const QDomDocument headings = parsedXml(module + "/chapter_headings.xml");
    EXPECT_EQ(attributes(headings, "Page", "file"), written);
    EXPECT_EQ(attributes(headings, "ChapterHeadings", "pageCount"), Names{"6"});
    Names menuLinks = attributes(parsedXml(module + "/html/tocMenu.html"), "a", "href");
    menuLinks.erase(std::unique(menuLinks.begin(), menuLinks.end()), menuLinks.end());
    Names pageLinks;
    for (const std::string &page : written)
        pageLinks.push_back("../instructions/" + page);
    EXPECT_EQ(menuLinks, pageLinks);
    for (const char *list : {"file_list.xml", "tag-filename_map.xml", "linked_content_map.xml"})
        EXPECT_EQ(str(testsupport::readAll(module + "/" + list)).find("After"), std::string::npos) << list;

    // Each page's text is printed once.
    const std::string printed = str(testsupport::readAll(module + "/instructions/print_chapter.html"));
    // One phrase from each of the six pages, so a page that is dropped or printed twice is
    // noticed.
    for (const char *text : {"Reed grows where the land meets", "Underground stems", "Open water between the stands.",
                             "Dense reed gives cover", "Nests among the stems", "The stand in autumn."}) {
        const size_t first = printed.find(text);
        EXPECT_NE(first, std::string::npos) << text;
        // When the text is missing, first + 1 wraps round to 0 and this search finds nothing
        // either, so only the check above fails.
        EXPECT_EQ(printed.find(text, first + 1), std::string::npos) << text;
    }
    EXPECT_EQ(printed.find("Not a page"), std::string::npos);
}

} // namespace
