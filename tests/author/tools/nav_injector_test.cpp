// The navigation injector: headings, the template's parts, the blocks of
// the sections written at the SECTIONNAV marker, and its batch mode.
#include "ToolsTestSupport.h"

#include "author/tools/NavInjector.h"
#include "jovTools/files/jovPageFiles.h"

namespace {

using toolstest::fileText;
using toolstest::str;
using vornik::NavInjector;

// Checks how navigation gets into a module's pages: headings are read from the listed pages, the
// template is cut into parts at its marker comments, and each section's finished block takes the
// place of the SECTIONNAV markers. NavModule lays the folders and files out on disk and entry
// writes the lines of the list. The tests then call the injector directly or through runTool and
// read the pages back. The list, the template and the pages must be written before the injector
// runs, as it works from the files alone.
const QByteArray kTemplate = "<!-- the menu -->\n"
                             "ignored before the first marker\n"
                             "<!-- INJECT_START -->\n"
                             "<nav id=\"s$SECTION_INDEX$\">\n"
                             "<ul>\n"
                             "<!-- MENUENTRY_START -->\n"
                             "<li data-tag=\"$SCENE_NAME$\">\n"
                             "$HEADING_TEXT$</li>\n"
                             "<!-- MENUENTRY_END -->\n"
                             "</ul></nav>\n"
                             "<!-- INJECT_END -->\n"
                             "dropped after the end\n";

// A module folder "labs/mod" with its pages, list and the template beside it.
class NavModule
{
public:
    // Makes only the folder of the pages. The list and the template stay absent until a test
    // writes them, which is how the cases of a missing file are set up. The check is an EXPECT
    // because a fatal gtest assertion returns from its function and cannot be used in a
    // constructor.
    NavModule()
    {
        module = dir.path() + "/labs/mod";
        EXPECT_TRUE(QDir().mkpath(module + "/instructions"));
    }
    // A failed ASSERT in here leaves only this helper; the test is marked as failed but goes on
    // with its next line.
    void page(const QString &name, const QByteArray &text)
    {
        ASSERT_TRUE(testsupport::writeAll(module + "/instructions/" + name, text));
    }
    void list(const QByteArray &text) { ASSERT_TRUE(testsupport::writeAll(module + "/file_list.xml", text)); }
    // The template lies in labs/common, beside the module and not in it, where the injector looks
    // for it by going one folder up from the module.
    void templateText(const QByteArray &text)
    {
        ASSERT_TRUE(testsupport::writeAll(dir.path() + "/labs/common/templates/SectionNavMenu.html", text));
    }
    std::string pageText(const QString &name) const { return fileText(module + "/instructions/" + name); }

    QTemporaryDir dir;
    QString module;
};

// Puts the tag in as the section's name too. Nothing is escaped, so the arguments must not hold
// characters that are special in XML.
QByteArray entry(const char *file, const char *tag, int section)
{
    return QByteArray("<File>") + file + "</File><Tag>" + tag + "</Tag><SectionIndex>" + QByteArray::number(section)
           + "</SectionIndex><SectionName>" + tag + "</SectionName>\n";
}

TEST(NavInjector, HeadingsComeFromTheFirstHeadingLine)
{
    const struct
    {
        // A plain opening tag is exactly four characters, so cutting four leaves just the text;
        // with an attribute the fourth is the space, and the rest of the tag stays. Of the two
        // images in one case only the first goes, while the span loses both its tags and keeps its
        // text.
        const char *line;
        const char *heading;
    } kCases[] = {
        {"<h1>Reeds</h1>", "Reeds"},
        {"  <h2>Birds</h2> more", "Birds"},
        {"<h1>Open heading", "Open heading"},
        // Four characters after "<h1" whatever follows: attributes leave part of the tag.
        {"<h1 class=\"t\">Title</h1>", "class=\"t\">Title"},
        // The later of the two tags counts.
        {"<h2>first</h2><h1>second</h1>", "second"},
        {"<h1>first</h1><h2>second</h2>", "second"},
        {"<h1><img src=\"i.png\"/>Marsh <img src=\"j.png\"/></h1>", "Marsh <img src=\"j.png\"/>"},
        {"<h1>The <span class=\"x\">reed</span> bed</h1>", "The reed bed"},
        {"<h1>Icon <IMG src=\"i.png\"></h1>", "Icon <IMG src=\"i.png\">"},
        {"<h1></h1>", ""},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(str(NavInjector::headingOfLine(QString::fromLatin1(c.line))), c.heading) << c.line;
}

TEST(NavInjector, WritesEachSectionsBlockAtItsMarkers)
{
    NavModule m;
    m.templateText(kTemplate);
    // Section 1 has three entries, of which Gone.html is never written; section 2 has none, and
    // section 3 has one page without a heading. So the numbers run to 3 while only the first
    // section has anything to show.
    m.list("<FileList>\n" + entry("Reeds.html", "Reeds", 1) + entry("Silent.html", "Silent", 1)
           + entry("Gone.html", "Gone", 1) + entry("Birds.html", "Birds", 3) + entry("Intro.html", "Intro", 0)
           + "</FileList>\n");
    // Bytes of another encoding pass unchanged; CR LF comes out as LF.
    m.page("Reeds.html", "<html>\r\n<h2>Reed</h2><h1>R\xc3\xa9" "eds \xe9" "</h1>\r\n  <!-- SECTIONNAV -->\r\n"
                         "before <!--SECTIONNAV here --> after");
    m.page("Silent.html", "<h1></h1>\n<!-- SECTIONNAV -->\n");
    m.page("Birds.html", "<p>no heading</p>\n<!-- SECTIONNAV -->\n");
    m.page("Intro.html", "<h1>Intro</h1>\n<!-- SECTIONNAV -->\n");
    m.page("Unlisted.html", "<h1>Other</h1>\n<!-- SECTIONNAV -->\n");

    NavInjector injector;
    toolstest::CapturedOutput output;
    // An empty result means success; on failure the same call returns the message instead.
    ASSERT_EQ(str(injector.injectNavigationForLab(m.module)), "");
    EXPECT_EQ(output.finish(), "Starting section navigation generation/insertion\n"
                               "\t... collecting data from splitter files and searching for heading tags\n"
                               "\t... parsing navigation template...\n"
                               "\t... building navigation HTML blocks...\n"
                               "\t... injecting section navigation HTML\n"
                               "done\n\n");

    // The page that cannot be opened is left out; the sections run to 3.
    EXPECT_EQ(injector.getPageFiles(), (QList<QString>{"Reeds.html", "Silent.html", "Birds.html", "Intro.html"}));
    // The parts are the text before the entries, the entry itself and the text after them, with
    // the template's line feeds dropped. value() gives an empty text for a part that is not there,
    // so the comparison fails instead of reading out of range.
    EXPECT_EQ(str(injector.getTemplateParts().value(0)), "<nav id=\"s$SECTION_INDEX$\"><ul>");
    EXPECT_EQ(str(injector.getTemplateParts().value(1)), "<li data-tag=\"$SCENE_NAME$\">$HEADING_TEXT$</li>");
    EXPECT_EQ(str(injector.getTemplateParts().value(2)), "</ul></nav>");
    // Only Reeds.html gives an entry, so the block holds one. The literal is split after the
    // escape because a hex escape takes in all hex digits that follow, and the "e" and "d" of
    // "eds" are such digits.
    const std::string block = "<nav id=\"s1\"><ul><li data-tag=\"Reeds\">R\xc3\xa9" "eds \xe9" "</li></ul></nav>";
    // Section n has its block at index n - 1, so the empty section 2 still needs its place or
    // section 3 would move. This check is fatal since at() below must not be given an index past
    // the end.
    ASSERT_EQ(injector.getSectionNavBlocks().size(), 3);
    // The block holds one character for each byte of the page, so toLatin1 gives the bytes back.
    // Going through UTF-8 would encode them twice, turning the byte C3 into C3 83.
    EXPECT_EQ(str(injector.getSectionNavBlocks().at(0).toLatin1()), block);
    EXPECT_EQ(str(injector.getSectionNavBlocks().at(1)), "");
    EXPECT_EQ(str(injector.getSectionNavBlocks().at(2)), "");

    // Only the marker comment is replaced, here also one with more words in it: the indent and the
    // text on both sides stay. The last line, which had no line feed, gets one.
    const std::string reeds = "<html>\n<h2>Reed</h2><h1>R\xc3\xa9" "eds \xe9" "</h1>\n  " + block + "\nbefore " + block
                              + " after\n";
    EXPECT_EQ(m.pageText("Reeds.html"), reeds);
    // An empty heading: no entry, but the section's block.
    EXPECT_EQ(m.pageText("Silent.html"), "<h1></h1>\n" + block + "\n");
    // A section without headings: the marker goes.
    EXPECT_EQ(m.pageText("Birds.html"), "<p>no heading</p>\n\n");
    // Section 0 and unlisted pages are left alone.
    EXPECT_EQ(m.pageText("Intro.html"), "<h1>Intro</h1>\n<!-- SECTIONNAV -->\n");
    EXPECT_EQ(m.pageText("Unlisted.html"), "<h1>Other</h1>\n<!-- SECTIONNAV -->\n");
    // Five pages were written, so a temporary file or a backup left in the folder would raise the
    // count.
    EXPECT_EQ(QDir(m.module + "/instructions").entryList(QDir::Files).size(), 5);

    // A second run changes nothing.
    ASSERT_EQ(str(injector.injectNavigationForLab(m.module)), "");
    // The first run used up the markers and already made the line ends LF, so there is nothing
    // left to replace.
    EXPECT_EQ(m.pageText("Reeds.html"), reeds);
    EXPECT_EQ(m.pageText("Birds.html"), "<p>no heading</p>\n\n");
    EXPECT_FALSE(QFileInfo::exists(m.module + "/instructions/Birds.html.tmp"));
}

// A page holds the headings of the others and the list's and template's
// text: every page rewritten is a page's file when a page could have written
// any of them (one the lab wrote from a page's text, also behind a link the
// rewriting replaces), else the lab's; a page left alone stays as it was.
TEST(NavInjector, RewrittenPagesAreThePagesWhenAPageCouldHaveWrittenWhatTheyHold)
{
    const auto pages = [](const QString &file) {
        return jovTools::pagefiles::pageCouldHaveWritten(jovTools::jovString(file), jovTools::pagefiles::WriteRoom());
    };
    const struct {
        const char *what;
        // Null means that no file is listed, which gives the row where the rewritten pages must
        // stay the lab's.
        const char *listed; // below the module, listed as written from a page's text
        bool link;          // Birds.html is a link to it, kept outside the module
        bool page;
    } rows[] = {
        {"the lab's files", nullptr, false, false},
        {"a page's page", "instructions/Birds.html", false, true},
        {"a page's list", "file_list.xml", false, true},
        {"a page that is a link to a page's file", "../birds.html", true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a new temporary folder. Files are noted by path through a free function,
        // so a path noted for one row must not turn up again in the next.
        NavModule m;
        m.templateText(kTemplate);
        // Intro.html is in section 0 and is not rewritten, which makes it the page to compare the
        // other two with.
        m.list(entry("Reeds.html", "Reeds", 1) + entry("Birds.html", "Birds", 1) + entry("Intro.html", "Intro", 0));
        m.page("Reeds.html", "<h1>Reeds</h1>\n<!-- SECTIONNAV -->\n");
        m.page("Intro.html", "<h1>Intro</h1>\n<!-- SECTIONNAV -->\n");
        const QByteArray birds = "<h1>Birds</h1>\n<!-- SECTIONNAV -->\n";
        if (row.link) {
            ASSERT_TRUE(testsupport::writeAll(m.module + "/" + row.listed, birds));
            ASSERT_TRUE(QFile::link(m.module + "/" + row.listed, m.module + "/instructions/Birds.html"));
        } else {
            m.page("Birds.html", birds);
        }
        // The note has to come before the run, which decides whose the rewritten pages are. In the
        // link row it names the link's target, so the injector has to look behind the link to find
        // it.
        if (row.listed)
            jovTools::pagefiles::notePageTextFile(jovTools::jovString(m.module + "/" + row.listed));

        NavInjector injector;
        toolstest::CapturedOutput output;
        ASSERT_EQ(str(injector.injectNavigationForLab(m.module)), "");
        output.finish();
        // Both pages are checked although at most one file was noted: the block in Reeds.html
        // holds the heading of Birds.html, so it takes over where that text came from.
        for (const char *name : {"Reeds.html", "Birds.html"}) {
            SCOPED_TRACE(name);
            EXPECT_THAT(m.pageText(name), ::testing::HasSubstr("<li data-tag=\"Birds\">Birds</li>"));
            EXPECT_EQ(pages(m.module + "/instructions/" + name), row.page);
        }
        EXPECT_FALSE(pages(m.module + "/instructions/Intro.html"));
    }
}

// Takes the run one step further each time: first without the list, then with the list but no
// template. The template is needed before any page is rewritten, so the page must still have its
// marker at the end.
TEST(NavInjector, MissingListOrTemplateEndsTheRunWithItsMessage)
{
    NavModule m;
    m.page("Reeds.html", "<h1>Reeds</h1>\n<!-- SECTIONNAV -->\n");
    NavInjector injector;
    const QString listPath = m.module + "/file_list.xml";
    {
        toolstest::CapturedOutput output;
        EXPECT_EQ(str(injector.injectNavigationForLab(m.module)), "Unable to open file: " + str(listPath));
        EXPECT_THAT(output.finish(), ::testing::HasSubstr("Unable to open file: " + str(listPath) + "\n"));
    }

    m.list(entry("Reeds.html", "Reeds", 1));
    // The path keeps its ".." because the message shows it as the injector puts it together; a
    // cleaned path would not match.
    const QString templatePath = m.module + "/../common/templates/SectionNavMenu.html";
    {
        // Nothing calls finish here, so the destructor gives standard output back at the end of
        // the block, before runTool starts a capture of its own.
        toolstest::CapturedOutput output;
        EXPECT_EQ(str(injector.injectNavigationForLab(m.module)),
                  "Unable able to open navigation template: " + str(templatePath));
    }
    // The maps were filled, no page was touched.
    EXPECT_EQ(str(injector.getPageHeadings().value("Reeds.html")), "Reeds");
    EXPECT_EQ(m.pageText("Reeds.html"), "<h1>Reeds</h1>\n<!-- SECTIONNAV -->\n");

    const toolstest::ToolResult missing = toolstest::runTool({"nav_injector", "-module", m.dir.path() + "/labs/none"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.printed, ::testing::HasSubstr("Unable to open file: " + str(m.dir.path()) + "/labs/none/file_list.xml"));
    EXPECT_THAT(missing.printed, ::testing::Not(::testing::HasSubstr("not available")));
}

TEST(NavInjector, BatchModeUsesTheShippedTemplate)
{
    NavModule m;
    // Copies the template from the source tree, so a change to the shipped file that breaks the
    // blocks shows up here.
    ASSERT_TRUE(testsupport::writeAll(
        m.dir.path() + "/labs/common/templates/SectionNavMenu.html",
        testsupport::readAll(QStringLiteral(VORNIK_SOURCE_DIR "/labs/common/templates/SectionNavMenu.html"))));
    m.list(entry("Reeds.html", "Reeds", 1) + entry("Birds.html", "Birds", 1));
    m.page("Reeds.html", "<body>\n<h1>Reeds</h1>\n<!-- SECTIONNAV -->\n</body>\n");
    m.page("Birds.html", "<body>\n<h1>Birds &amp; nests</h1>\n<!-- SECTIONNAV -->\n</body>\n");

    const toolstest::ToolResult done = toolstest::runTool({"nav_injector", "-module", m.module});
    EXPECT_EQ(done.code, 0) << done.printed;
    const std::string birds = m.pageText("Birds.html");
    EXPECT_THAT(birds, ::testing::Not(::testing::HasSubstr("SECTIONNAV")));
    EXPECT_THAT(birds, ::testing::HasSubstr("data-section=\"1\""));
    EXPECT_THAT(birds, ::testing::HasSubstr("<a href=\"Reeds.html\" data-scene=\"Reeds\">Reeds</a>"));
    // The heading goes in as the HTML it already is; escaping it again would turn the entity's
    // ampersand into a second entity.
    EXPECT_THAT(birds, ::testing::HasSubstr("<a href=\"Birds.html\" data-scene=\"Birds\">Birds &amp; nests</a>"));
    // The pages hold no dollar sign of their own, so one found here would be a placeholder of the
    // template that was not filled in.
    EXPECT_THAT(birds, ::testing::Not(::testing::HasSubstr("$")));
    // Position 0 means that the page starts with exactly this text, so the block begins right
    // where the marker's line began.
    EXPECT_EQ(m.pageText("Reeds.html").find("<body>\n<h1>Reeds</h1>\n<nav "), 0u);
}

} // namespace
