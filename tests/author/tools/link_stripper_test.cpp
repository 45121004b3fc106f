// The link stripper: anchors replaced by their text in place, the backup
// beside the file, bytes kept, and its batch mode.
#include "ToolsTestSupport.h"

#include "author/tools/HtmlLinkStripper.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovStringOutputStream.h"

namespace {

using toolstest::fileText;
using toolstest::str;
using vornik::HtmlLinkStripper;

TEST(HtmlLinkStripper, LinesLoseTheirAnchorsAndKeepTheirText)
{
    const struct
    {
        const char *line;
        const char *stripped;
    } kCases[] = {
        {"x <a href=\"u\">A</a> y <a href=\"v\">B</a>", "x A y B"},
        {"<a href=\"u\">A</a> and <a href=\"u\">A</a>", "A and A"},
        {"see <a href=\"u\"><b>bold</b> text</a>.", "see <b>bold</b> text."},
        {"<a href=u>bare</a>", "bare"},
        // Capitals and another attribute first are not the anchors it knows.
        {"<A HREF=\"u\">A</A>", "<A HREF=\"u\">A</A>"},
        {"<a class=\"c\" href=\"u\">A</a>", "<a class=\"c\" href=\"u\">A</a>"},
        // An end tag on a later line: the line stays as it is.
        {"start <a href=\"u\">A", "start <a href=\"u\">A"},
        {"text that says <a href= only", "text that says <a href= only"},
        {"no links at all", "no links at all"},
        {"", ""},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(str(HtmlLinkStripper::stripLine(QString::fromLatin1(c.line))), c.stripped) << c.line;
}

TEST(HtmlLinkStripper, RewritesTheFileKeepingItsBytesAndABackup)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("page.html");
    // Line ends of both kinds, no line feed at the end, UTF-8 and a lone Latin-1 byte.
    const QByteArray original = "<p>Caf\xc3\xa9 <a href=\"cafe.html\">na\xc3\xafve</a></p>\r\n"
                                "<p>\xe9t\xe9 <a href=\"x\">x</a><a href=\"y\">y</a></p>\n"
                                "<p>open <a href=\"later.html\">link\n"
                                "ends here</a></p>";
    ASSERT_TRUE(testsupport::writeAll(page, original));

    jovTools::jovString logText;
    jovTools::jovStringOutputStream log(&logText, false);
    log.openStream(jovTools::jovOutputStream::APPEND_MODE);
    ASSERT_TRUE(HtmlLinkStripper().stripHtmlLinks(jovTools::jovString(page), &log));

    const std::string stripped = "<p>Caf\xc3\xa9 na\xc3\xafve</p>\n"
                                 "<p>\xe9t\xe9 xy</p>\n"
                                 "<p>open <a href=\"later.html\">link\n"
                                 "ends here</a></p>\n";
    EXPECT_EQ(fileText(page), stripped);
    EXPECT_EQ(fileText(page + ".bak"), str(original));
    EXPECT_FALSE(QFileInfo::exists(page + ".tmp"));
    EXPECT_EQ(str(logText.toByteArray()), "\nRemoving html links from " + str(page) + "...\n\t...done\n\n");

    // A second run changes only the backup, which now holds the stripped text.
    ASSERT_TRUE(HtmlLinkStripper().stripHtmlLinks(jovTools::jovString(page), &log));
    EXPECT_EQ(fileText(page), stripped);
    EXPECT_EQ(fileText(page + ".bak"), stripped);

    // The backup of a page's file (one the lab wrote from a page's text) is
    // the page's, as the file stays, also a link to a page's file that the
    // stripped text replaces; of the lab's own file, the lab's, also in place
    // of a page's backup.
    const auto pages = [](const QString &file) {
        return jovTools::pagefiles::pageCouldHaveWritten(jovTools::jovString(file), jovTools::pagefiles::WriteRoom());
    };
    const struct {
        const char *what;
        const char *name;
        const char *listed; // the file listed as written from a page's text
        bool link;          // the name is a link to the listed file
        bool page;
    } rows[] = {
        {"a page's file", "notes.html", "notes.html", false, true},
        {"a link to a page's file", "linked.html", "elsewhere.html", true, true},
        {"the lab's file", "page.html", "page.html.bak", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = dir.filePath(row.name);
        ASSERT_TRUE(testsupport::writeAll(row.link ? dir.filePath(row.listed) : file, original));
        if (row.link) {
            ASSERT_TRUE(QFile::link(dir.filePath(row.listed), file));
        }
        jovTools::pagefiles::notePageTextFile(jovTools::jovString(dir.filePath(row.listed)));
        ASSERT_TRUE(HtmlLinkStripper().stripHtmlLinks(jovTools::jovString(file), &log));
        EXPECT_EQ(fileText(file), stripped);
        EXPECT_EQ(pages(file), row.page);
        EXPECT_EQ(pages(file + ".bak"), row.page);
    }
}

TEST(HtmlLinkStripper, AFileThatCannotBeReadOrReplacedStaysAsItWas)
{
    QTemporaryDir dir;
    jovTools::jovString logText;
    jovTools::jovStringOutputStream log(&logText, false);
    log.openStream(jovTools::jovOutputStream::APPEND_MODE);

    const QString missing = dir.filePath("missing.html");
    EXPECT_FALSE(HtmlLinkStripper().stripHtmlLinks(jovTools::jovString(missing), &log));
    EXPECT_THAT(str(logText.toByteArray()),
                ::testing::HasSubstr("\tERROR: Unable to open input file: " + str(missing) + "\n"));
    EXPECT_FALSE(QFileInfo::exists(missing + ".tmp"));

    // A folder in the way of the temporary file.
    const QString page = dir.filePath("page.html");
    ASSERT_TRUE(testsupport::writeAll(page, "<a href=\"u\">A</a>\n"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("page.html.tmp"));
    EXPECT_FALSE(HtmlLinkStripper().stripHtmlLinks(jovTools::jovString(page), &log));
    EXPECT_THAT(str(logText.toByteArray()),
                ::testing::HasSubstr("\tERROR: Unable to open output file: " + str(page) + ".tmp\n"));
    EXPECT_EQ(fileText(page), "<a href=\"u\">A</a>\n");

    // A folder in the way of the backup: the page keeps its text, no temporary file stays.
    ASSERT_TRUE(QDir(dir.path()).rmdir("page.html.tmp"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("page.html.bak/inner"));
    EXPECT_FALSE(HtmlLinkStripper().stripHtmlLinks(jovTools::jovString(page), &log));
    EXPECT_EQ(fileText(page), "<a href=\"u\">A</a>\n");
    EXPECT_FALSE(QFileInfo::exists(page + ".tmp"));
}

TEST(HtmlLinkStripper, BatchModeStripsTheFileNamedByModule)
{
    QTemporaryDir dir;
    const QString page = dir.filePath("my page.html");
    ASSERT_TRUE(testsupport::writeAll(page, "<li><a href=\"a.html\">A</a></li>\n"));

    const toolstest::ToolResult done = toolstest::runTool({"html_link_stripper", "-module", page});
    EXPECT_EQ(done.code, 0) << done.printed;
    EXPECT_EQ(fileText(page), "<li>A</li>\n");
    EXPECT_THAT(done.printed, ::testing::HasSubstr("Removing html links from " + str(page) + "..."));
    EXPECT_THAT(done.printed, ::testing::Not(::testing::HasSubstr("not available")));

    const QString missing = dir.filePath("none.html");
    const toolstest::ToolResult failed = toolstest::runTool({"html_link_stripper", "-module", missing});
    EXPECT_EQ(failed.code, 1);
    EXPECT_THAT(failed.printed, ::testing::HasSubstr("\tERROR: Unable to open input file: " + str(missing) + "\n"));
    EXPECT_THAT(failed.printed, ::testing::HasSubstr("Usage: path_to_Quenlark html_link_stripper -module"));
}

} // namespace
