// The splitter's page files: heads, pieces, placeholders, question groups,
// version blocks, the combined file, malformed and unsafe sources, and the
// demo lab's pages.
#include "SplitterTestSupport.h"

#include "AuthoringGuide.h"

#include "jovTools/values/jovDataHolder.h"

#include <QDirIterator>
#include <QFile>

#include <thread>

using jovTools::jovString;
using namespace splittest;

namespace {

// Runs the splitter over small HTML sources written for each test and compares what it leaves on
// disk and in its log. A test usually writes files into the module's instructions_source folder,
// calls split, then reads back pages, the combined file, the lists or the log. Most pages are
// compared as whole text, so a single added or lost newline in the splitter's output fails many
// tests at once. Tests that loop over cases and must not see earlier results clear the output
// folder or the whole module between rounds. The version block test skips the files and calls the
// substitution directly.
class SplitterPages : public SplitFixture
{
};

// Spells out the whole page text, head and tail included, where later tests compare through
// pageWithBody. A change to how a page is framed should therefore be understood here first.
TEST_F(SplitterPages, SectionAndPageWritePagesWithHeadsAndPlaceholders)
{
    // $NEXT_PAGE$ stands in the head as well as in the body so that the two can be told apart:
    // only the body's is replaced. $intro$ is a section's tag between dollar signs and becomes
    // that page's file name.
    writeSource("instructions.html", "<html>\n<head>\n<title>Cells</title>\n"
                                     "<meta name=\"next\" content=\"$NEXT_PAGE$\">\n</head>\n<body>\n"
                                     "<!-- SECTION intro Welcome -->\n"
                                     "<p>one</p>\n"
                                     "<p>$NEXT_PAGE$ and $intro$</p>\n"
                                     "<!-- PAGE second -->\n"
                                     "<p>back $PREVIOUS_PAGE$, next $NEXT_PAGE$, home $intro$</p>\n"
                                     "</body>\n</html>\n");
    ASSERT_TRUE(split("instructions"));

    // Placeholders in the head stay as written; the title names the page.
    const std::string headStart = "<html>\n<head>\n<title>Cells-";
    const std::string headEnd = "</title>\n<meta name=\"next\" content=\"$NEXT_PAGE$\">\n</head>\n<body>\n";
    // The empty line after the last paragraph is what the PAGE marker's line leaves on the page it
    // ends. The next newline belongs to the closing text that each of the two pages gets, which is
    // why second.html, ended by the body tag and not by a marker, has one newline less.
    EXPECT_EQ(read("instructions/intro.html"), headStart + "intro.html" + headEnd
                                                   + "<p>one</p>\n<p>second.html and intro.html</p>\n\n"
                                                     "\n</body>\n</html>\n");
    // On the last page $NEXT_PAGE$ has nowhere to go and yields the page's own name, second.html,
    // rather than an empty string or the placeholder.
    EXPECT_EQ(read("instructions/second.html"), headStart + "second.html" + headEnd
                                                    + "<p>back intro.html, next second.html, home intro.html</p>\n"
                                                      "\n</body>\n</html>\n");
    // The combined file holds every piece, also the one before the first page.
    EXPECT_EQ(read("instructions/combined_instructions.html"),
              "<html>\n<head>\n<title>Cells</title>\n<meta name=\"next\" content=\"$NEXT_PAGE$\">\n</head>\n<body>\n"
              "\n<p>one</p>\n<p>second.html and intro.html</p>\n\n"
              "<p>back intro.html, next second.html, home intro.html</p>\n"
              "\n</body>\n</html>\n");
}

// Checks the counters that depend on the position of a page. They need totals such as 4 pages in
// the chapter already on the first page, so the splitter must know the whole source before it
// fills in any page.
TEST_F(SplitterPages, NumberingPlaceholdersFollowSectionsAndPages)
{
    // The same line is put on all four pages, so the differences in the expected text come from
    // the page's position alone.
    const std::string numbers = "<p>$SECTION_INDEX$/$SECTIONS_IN_CHAPTER$ $SECTION_SHORT_TITLE$ "
                                "$PAGE_INDEX_IN_SECTION$/$PAGES_IN_SECTION$ $PAGE_INDEX_IN_CHAPTER$/$PAGES_IN_CHAPTER$</p>\n";
    // The offset shifts both the index and the total: section a is 10 + 0 = 10 and b is 10 + 1 =
    // 11, while the total is 10 + 3 = 13, the three being a, b and the text before the first page.
    writeSource("instructions.html", sourceWithBody("<!-- SECTION_OFFSET 10 -->\n"
                                                    "<!-- SECTION a First part -->\n" + numbers +
                                                    "<!-- PAGE a2 -->\n" + numbers +
                                                    "<!-- SECTION b Second -->\n" + numbers +
                                                    "<!-- PAGE b2 -->\n" + numbers));
    ASSERT_TRUE(split("instructions"));
    // The first section's opening page is not counted, nor its later pages
    // without a chapter introduction; the text before the first page counts
    // as a section of its own.
    const struct
    {
        const char *page;
        const char *numbers;
    } cases[] = {
        {"a.html", "<p>10/13 First part 0/0 1/4</p>\n\n"},
        {"a2.html", "<p>10/13 First part 0/0 2/4</p>\n\n"},
        {"b.html", "<p>11/13 Second 1/2 3/4</p>\n\n"},
        {"b2.html", "<p>11/13 Second 2/2 4/4</p>\n"},
    };
    // The page name goes into the expected text too, because the head's title carries it. It is
    // also the failure message, since the loop goes on after a mismatch.
    for (const auto &c : cases)
        EXPECT_EQ(read(QStringLiteral("instructions/") + c.page), pageWithBody(c.page, c.numbers)) << c.page;
}

// The guide for lab authors numbers the demo's two sections in an example
// source and lists what each page then reads: split, the source gives those
// pages.
TEST_F(SplitterPages, TheGuidesPageNumbersAreThoseOfTheSplit)
{
    // Reads the example and its results out of the guide instead of repeating them here, so
    // changing the numbering or the guide alone makes this test fail.
    const QStringList guide = testsupport::authoringGuideLines();
    std::string source;
    // There is no break, so if several html blocks use the placeholder the last one is the source
    // that gets split.
    for (const std::string &block : testsupport::fencedBlocks(guide, QStringLiteral("html")))
        if (block.find("$PAGE_INDEX_IN_SECTION$") != std::string::npos)
            source = block;
    // Stops here if the guide no longer has such an example; an empty source would otherwise fail
    // further down with a less helpful message.
    ASSERT_FALSE(source.empty()) << "docs/authoring.md numbers no pages in an example";
    std::vector<std::pair<std::string, std::string>> reads;
    for (const std::string &block : testsupport::fencedBlocks(guide, QStringLiteral("text"))) {
        if (block.find(".html: ") == std::string::npos)
            continue;
        // A line is cut at its first colon and space: what stands before is the file name, and all
        // the rest is the expected text, even if it holds another colon and space. A line reading
        // "a.html: 1/2" gives the pair "a.html" and "1/2".
        for (const QString &line : QString::fromStdString(block).split('\n', Qt::SkipEmptyParts))
            reads.emplace_back(line.section(QStringLiteral(": "), 0, 0).toStdString(),
                               line.section(QStringLiteral(": "), 1).toStdString());
    }
    // Without this check an empty list would let the loop below pass without comparing a single
    // page.
    ASSERT_FALSE(reads.empty()) << "docs/authoring.md lists no numbered pages";

    writeSource("instructions.html", sourceWithBody(source));
    ASSERT_TRUE(split("instructions"));
    // Only the paragraph is searched for, not the whole page compared, because the guide lists
    // just the numbers and leaves out the other text of its example.
    for (const auto &page : reads)
        EXPECT_NE(read(QStringLiteral("instructions/") + QString::fromStdString(page.first))
                      .find("<p>" + page.second + "</p>"),
                  std::string::npos)
            << page.first << " should read " << page.second;
}

// Each case puts one line on page s1, followed by a marker that opens page tail, so both the
// rewritten line and the page after it can be checked.
TEST_F(SplitterPages, PiecesAreTransformed)
{
    const struct
    {
        // For the rules in a row the count of tags decides, and not by odd and even: runs of 1, 4
        // and 7 leave one rule, runs of 2 and 5 leave none. The version cases match what the
        // direct test expects for version 2, which is the version in force in this split.
        const char *line;
        const char *firstPageBody; // what the line leaves on the page it stands in
    } cases[] = {
        {"<p>a</p><hr><hr><p>b</p>", "<p>a</p><p>b</p>\n"},
        {"<hr>", "<hr>\n"},
        {"<hr><hr><hr><hr>", "<hr>\n"},
        {"<hr><hr><hr><hr><hr>", "\n"},
        {"<hr><hr><hr><hr><hr><hr><hr>", "<hr>\n"},
        {"f(x/) = g/(y)", "f(x) = g(y)\n"},
        {"<!-- v1_start -->text<!-- v1_end -->", "<!--v1_starttextv1_end-->\n"},
        {"<!-- v2_start", "<!--v2_start-->\n"},
        {"shown v2_end -->", "shown <!--v2_end-->\n"},
        {"$NOT_A_PLACEHOLDER$ $tail$", "$NOT_A_PLACEHOLDER$ tail.html\n"},
        // The tag comment and what follows it on its line reach no page.
        {"<p>end</p><!-- PAGE next --><p>lost</p>", "<p>end</p>\n"},
    };
    for (const auto &c : cases) {
        // The tail page is needed by the case that writes $tail$: the name resolves although its
        // marker comes later in the source. It also shows that an unclosed version comment does
        // not swallow the marker after it.
        writeSource("instructions.html",
                    sourceWithBody(std::string("<!-- SECTION s1 -->\n") + c.line + "\n<!-- PAGE tail -->\n<p>t</p>\n"));
        ASSERT_TRUE(split("instructions")) << c.line;
        const std::string page = read("instructions/s1.html");
        // The case with its own PAGE marker ends s1 itself, so the empty line left by the tail
        // marker lands on next.html instead. That is why the extra newline is expected on s1 only
        // in the other cases.
        const bool opensPage = std::string(c.line).find("PAGE next") != std::string::npos;
        EXPECT_EQ(page, pageWithBody("s1.html", std::string(c.firstPageBody) + (opensPage ? "" : "\n"))) << c.line;
        if (opensPage) {
            EXPECT_EQ(read("instructions/next.html"), pageWithBody("next.html", "\n"));
            // The combined file is checked as well, since text dropped from the pages could still
            // turn up there.
            EXPECT_EQ(read("instructions/combined_instructions.html").find("lost"), std::string::npos);
        }
        EXPECT_EQ(read("instructions/tail.html"), pageWithBody("tail.html", "<p>t</p>\n")) << c.line;
        // Clears the output so that a page from an earlier case, next.html above all, cannot stand
        // in for one this case failed to write.
        QDir(module() + "/instructions").removeRecursively();
    }
}

// A section or page marker without a tag, with a one-character argument or
// written over several lines opens its own page: its text goes to no other
// page, and the markers after it keep their own names.
TEST_F(SplitterPages, EveryMarkerFormOpensItsOwnPage)
{
    // A marker without a usable tag gets a name built from counters. For a section it is the
    // section index and the page's place in the chapter, so the second section opening the second
    // page gives S1-P2. For a page it is the section index and the number of PAGE markers before
    // it, so the first gives S0P0. A lone hyphen is no tag, but a single letter or digit is.
    const struct
    {
        const char *marker;
        const char *page;
    } cases[] = {
        {"<!-- PAGE -->", "S0P0.html"},
        {"<!-- PAGE - -->", "S0P0.html"},
        {"<!-- PAGE\t-->", "S0P0.html"},
        {"<!-- EXTENSION -->", "S0P0.html"},
        {"<!-- SECTION -->", "S1-P2.html"},
        {"<!-- PAGE x -->", "x.html"},
        {"<!--PAGE x-->", "x.html"},
        {"<!-- SECTION 7 -->", "7.html"},
        {"<!-- SECTION\n-->", "S1-P2.html"},
        {"<!-- PAGE\n  two\n-->", "two.html"},
        {"<!-- SECTION Intro\n  Growing freely -->", "Intro.html"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marker);
        // Removes the source along with the output; writeSource then has to set the module up
        // again, so each form is split on its own.
        QDir(module()).removeRecursively();
        writeSource("instructions.html", sourceWithBody(std::string("<!-- SECTION s -->\n<p>a</p>\n") + c.marker
                                                        + "\n<p>b</p>\n<!-- PAGE Two -->\n<p>c</p>\n"));
        ASSERT_TRUE(split("instructions"));
        // The list must hold exactly three pages in source order. A marker form that is not
        // recognised would drop the middle page and leave its text on s.html.
        EXPECT_THAT(splitter->pageFiles(),
                    ::testing::ElementsAre(jovString("s.html"), jovString(c.page), jovString("Two.html")));
        EXPECT_EQ(read("instructions/s.html"), pageWithBody("s.html", "<p>a</p>\n\n"));
        EXPECT_EQ(read(QStringLiteral("instructions/") + c.page), pageWithBody(c.page, "<p>b</p>\n\n"));
        EXPECT_EQ(read("instructions/Two.html"), pageWithBody("Two.html", "<p>c</p>\n"));
        // Two beginnings of an error line are ruled out, so a form that yields the right page but
        // is still complained about fails too.
        EXPECT_EQ(log().find("\tERROR: The marker"), std::string::npos) << log();
        EXPECT_EQ(log().find("\tERROR: <!--"), std::string::npos) << log();
    }

    // Bare markers make sections and pages as tagged ones do, also at the
    // end of a source; text after a marker's closing line goes to its page.
    QDir(module()).removeRecursively();
    // Mixes bare and tagged markers to show that both feed the same counters. The marker written
    // over three lines has text directly after its closing line, which must open page Third rather
    // than be dropped like text after a marker on one line.
    writeSource("instructions.html",
                sourceWithBody("<!-- SECTION -->\n<p>one $SECTION_INDEX$ $PAGE_INDEX_IN_CHAPTER$</p>\n"
                               "<!-- SECTION Second A title -->\n<p>two $SECTION_SHORT_TITLE$</p>\n"
                               "<!-- SECTION\nThird\n--><p>three $SECTION_INDEX$ $PAGE_INDEX_IN_SECTION$</p>\n"
                               "<!-- PAGE -->\n<p>four $PAGE_INDEX_IN_SECTION$/$PAGES_IN_SECTION$</p>\n"
                               "<!-- SECTION -->\n<p>five $SECTIONS_IN_CHAPTER$ $PREVIOUS_PAGE$</p>\n"
                               "<!-- PAGE -->\n"));
    ASSERT_TRUE(split("instructions"));
    // The number after P in a bare page's name does not start again with each section: the two
    // PAGE markers give S2P0 and S3P1. S3-P5 is the fourth section, opening the fifth page of the
    // chapter.
    EXPECT_THAT(splitter->pageFiles(),
                ::testing::ElementsAre(jovString("S0-P1.html"), jovString("Second.html"), jovString("Third.html"),
                                       jovString("S2P0.html"), jovString("S3-P5.html"), jovString("S3P1.html")));
    EXPECT_EQ(read("instructions/S0-P1.html"), pageWithBody("S0-P1.html", "<p>one 0 1</p>\n\n"));
    EXPECT_EQ(read("instructions/Second.html"), pageWithBody("Second.html", "<p>two A title</p>\n\n"));
    EXPECT_EQ(read("instructions/Third.html"), pageWithBody("Third.html", "<p>three 2 1</p>\n\n"));
    EXPECT_EQ(read("instructions/S2P0.html"), pageWithBody("S2P0.html", "<p>four 2/2</p>\n\n"));
    // The total is 5 for four section markers, because the part before the first marker counts as
    // well. The page before is found across the section border.
    EXPECT_EQ(read("instructions/S3-P5.html"), pageWithBody("S3-P5.html", "<p>five 5 S2P0.html</p>\n\n"));
    // A marker on the last line of the body still makes a page, one with an empty body, and the
    // page is not left out of the list.
    EXPECT_EQ(read("instructions/S3P1.html"), pageWithBody("S3P1.html", ""));
    EXPECT_EQ(log().find("\tERROR: The marker"), std::string::npos) << log();
}

// Blocks of the chosen version have their comments closed, so the text between them shows. A block
// of the other version is joined into one comment that hides it: with version 2, the closing mark
// after v1_start and the opening mark before v1_end are taken out.
TEST_F(SplitterPages, VersionBlocksAreRewrittenForTheChosenVersion)
{
    // Later rows fix the limits: several marks on one line are all rewritten, a start mark that
    // already closes its comment stays as it is, an unclosed mark of the other version is left
    // alone, capitals do not match, and version 3 changes nothing.
    const struct
    {
        int version;
        const char *text;
        const char *expected;
    } cases[] = {
        {2, "<!-- v1_start -->text<!-- v1_end -->", "<!--v1_starttextv1_end-->"},
        {2, "<!-- v2_start", "<!--v2_start-->"},
        {2, "v2_end -->", "<!--v2_end-->"},
        {2, "x <!-- v2_start y <!-- v2_start", "x <!--v2_start--> y <!--v2_start-->"},
        {2, "<!--   v2_start   --> already open", "<!--   v2_start   --> already open"},
        {2, "<!-- v1_start left for version 1", "<!-- v1_start left for version 1"},
        {2, "<!--V2_START", "<!--V2_START"},
        {1, "<!-- v1_start", "<!--v1_start-->"},
        {1, "v1_end -->", "<!--v1_end-->"},
        {1, "<!-- v2_start -->a<!-- v2_end -->", "<!--v2_startav2_end-->"},
        {3, "<!-- v2_start", "<!-- v2_start"},
    };
    for (const auto &c : cases) {
        jovString text(c.text);
        // The text is changed in place, so each case needs a fresh copy.
        vornik::InstructionsSplitter::substituteVersionTags(text, c.version);
        EXPECT_EQ(str(text), c.expected) << c.version << " " << c.text;
    }
}

// Follows the questions page from absent to complete to cut short while the instructions stay the
// same, so the differences on sec.html come from the questions alone.
TEST_F(SplitterPages, QuestionGroupsComeFromTheQuestionsPage)
{
    // The first marker has text on both sides: the part before it stays on the page, the part
    // after it is dropped. The third names a group that is never defined.
    const QByteArray body = sourceWithBody("<!-- SECTION sec -->\n"
                                           "<p>Q:</p><!-- QUESTIONGROUP g1 -->dropped\n"
                                           "<!-- QUESTIONGROUP g2 -->\n"
                                           "<!-- QUESTIONGROUP missing -->\n");
    writeSource("instructions.html", body);

    // Without a questions page every marker becomes an empty group.
    ASSERT_TRUE(split("instructions"));
    // A group leaves one newline before its text and two after it, so three empty groups give the
    // nine newlines expected here. A missing questions page does not make the split fail.
    EXPECT_EQ(read("instructions/sec.html"), pageWithBody("sec.html", "<p>Q:</p>\n\n\n\n\n\n\n\n\n"));
    EXPECT_NE(log().find("\tERROR: Unable to open file: " + module().toStdString()
                         + "/instructions_source/questions.html\n"),
              std::string::npos);

    // A group runs from the line after its marker to the next marker or the closing body tag. Text
    // before a marker on the same line still belongs to the group before, as "end of g1" does,
    // while text behind a marker and text ahead of the first one belong to none.
    writeSource("questions.html", "<html><body>\n"
                                  "<p>before the first group</p>\n"
                                  "<!-- QUESTIONGROUP g1 --> after the marker\n"
                                  "<div>q1</div>\n"
                                  "<div>q1b</div>\n"
                                  "<div>end of g1</div><!-- QUESTIONGROUP g2 -->\n"
                                  "<div>q2</div></body>\n"
                                  "</html>\n");
    ASSERT_TRUE(split("instructions"));
    // The lines of a group are joined without their newlines, so the three lines of g1 become one.
    EXPECT_EQ(read("instructions/sec.html"),
              pageWithBody("sec.html", "<p>Q:</p>\n<div>q1</div><div>q1b</div><div>end of g1</div>\n\n"
                                     "\n<div>q2</div>\n\n"
                                     "\n\n\n"));
    // The one marker naming no group of the page is noted with its source.
    const std::string missing = "\tERROR: No question group \"missing\" on the questions page for the marker "
                                "<!-- QUESTIONGROUP missing --> in " + module().toStdString()
                                + "/instructions_source/instructions.html; nothing is put in its place\n";
    EXPECT_NE(log().find(missing), std::string::npos) << log();
    // The first error in the log must be the expected one, and the next check finds no other after
    // it. Together they prove that the two groups that exist are not complained about.
    EXPECT_EQ(log().find("\tERROR"), log().find(missing)) << log();
    EXPECT_EQ(log().find("\tERROR", log().find(missing) + 1), std::string::npos) << log();

    // A questions page cut off before its closing body tag keeps its last group.
    writeSource("questions.html", "<!-- QUESTIONGROUP g2 -->\n<div>only</div>\n");
    ASSERT_TRUE(split("instructions"));
    EXPECT_NE(read("instructions/sec.html").find("\n<div>only</div>\n"), std::string::npos);
}

// A marker an author mistyped or named wrongly shows no group; the log says
// which marker of which source. Other comments are left alone.
TEST_F(SplitterPages, MistypedQuestionGroupMarkersAreNoted)
{
    writeSource("questions.html", "<html><body>\n<!-- QUESTIONGROUP free_growth -->\n<div>q</div>\n</body></html>\n");
    // An entry with an empty note has to split without any error, which keeps ordinary comments
    // that merely contain a similar word from being reported.
    struct Case
    {
        const char *line;
        const char *note; // empty: no note
    };
    // Two kinds of note are told apart. A well-formed marker whose group does not exist is
    // reported by group name, and names are case sensitive, so Free_growth is not free_growth. A
    // marker with a misspelt or miscased keyword, a hyphen in the name or two words as its name is
    // reported as not understood.
    const std::vector<Case> cases = {
        {"<!-- QUESTIONGROUP free_growth -->", ""},
        {"<!-- questions of the group follow -->", ""},
        {"<!-- QUESTION 2 -->", ""},
        {"<!-- Paging through the pond -->", ""},
        {"<!-- SECTION_SHORT_TITLE Short -->", ""},
        {"<!-- QUESTIONGROUP free_grwoth -->", "No question group \"free_grwoth\" on the questions page for the "
                                               "marker <!-- QUESTIONGROUP free_grwoth --> in "},
        {"<!-- QUESTIONGROUP Free_growth -->", "No question group \"Free_growth\""},
        {"<!-- QUESTIONGROUP free-growth -->", "marker not understood: <!-- QUESTIONGROUP free-growth --> in "},
        {"<!-- QUESTIONGROUP free growth -->", "marker not understood: <!-- QUESTIONGROUP free growth --> in "},
        {"<!-- QuestionGroup free_growth -->", "marker not understood: <!-- QuestionGroup free_growth --> in "},
        {"<p>see</p><!--QUESTIONGRUOP free_growth-->", "marker not understood: <!--QUESTIONGRUOP free_growth--> in "},
        {"<!-- QUESTION_GROUP free_growth -->", "marker not understood: <!-- QUESTION_GROUP free_growth --> in "},
        {"<!-- QUESTIONGROUPS free_growth -->", "marker not understood: <!-- QUESTIONGROUPS free_growth --> in "},
    };
    // The doubtful marker is in the second source while the page is opened in the first, so the
    // note must name the file the marker stands in and not the one that began the page.
    const std::string source = module().toStdString() + "/instructions_source/instructions_2.html";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        writeSource("instructions.html", sourceWithBody("<!-- SECTION sec -->\n<p>a</p>\n"));
        writeSource("instructions_2.html", sourceWithBody(std::string(c.line) + "\n"));
        ASSERT_TRUE(split("instructions"));
        const std::string text = log();
        if (*c.note == 0) {
            EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
            continue;
        }
        // The table leaves out the beginning the notes of one kind share: a note starting with N
        // follows the error mark directly, any other one has "Question group " put in front of it
        // here.
        const size_t at = text.find(std::string("\tERROR: ") + (c.note[0] == 'N' ? "" : "Question group ") + c.note);
        ASSERT_NE(at, std::string::npos) << text;
        // The search starts at the note, so a mention of the path earlier in the log does not
        // count. The check after it rules out a second error.
        EXPECT_NE(text.find(source, at), std::string::npos) << text;
        EXPECT_EQ(text.find("\tERROR", at + 1), std::string::npos) << text;
    }
}

// Three sources with different heads and names show which files take part, in which order, and
// whose head is used.
TEST_F(SplitterPages, SourcesAreReadInNameOrderWithTheFirstHead)
{
    writeSource("instructions.html", sourceWithBody("<!-- SECTION one -->\n<p>1</p>\n"));
    // The second source offers several things that must not reach the output: its own title, a
    // marker inside its head, Windows line ends and a paragraph after the closing body tag. Its
    // body tag carries an attribute and must still be recognised.
    writeSource("instructions_2.html", "<html><head><title>Other</title>\n"
                                       "<!-- PAGE in_head -->\n"
                                       "</head>\n"
                                       "<body class=\"b\">\r\n"
                                       "<p>2</p>\r\n"
                                       "<!-- PAGE two -->\n"
                                       "<p>3</p>\n"
                                       "</body>\n"
                                       "<p>after the body</p>\n"
                                       "</html>\n");
    writeSource("other.html", sourceWithBody("<!-- PAGE not_mine -->\n"));
    ASSERT_TRUE(split("instructions"));
    // The list has neither in_head nor not_mine: markers in a later head do not count, and a file
    // whose name does not start with the base name is not read.
    EXPECT_THAT(splitter->pageFiles(), ::testing::ElementsAre(jovString("one.html"), jovString("two.html")));
    // A page stays open from one source to the next.
    EXPECT_EQ(read("instructions/one.html"), pageWithBody("one.html", "<p>1</p>\n<p>2</p>\n\n"));
    EXPECT_EQ(read("instructions/two.html"), pageWithBody("two.html", "<p>3</p>\n"));
}

TEST_F(SplitterPages, CombinedFileUsesThePrintStyleSheet)
{
    // The two style sheet links differ in the case of the tag and the file ending, and only the
    // first has a rel attribute. The icon link is there to show that other links survive.
    writeSource("instructions.html", "<head>\n"
                                     "<link rel=\"stylesheet\" href=\"a.css\" />\n"
                                     "<title>T</title>\n"
                                     "<LINK href=\"b.CSS\"/>\n"
                                     "<link rel=\"icon\" href=\"i.png\">\n"
                                     "</head>\n<body>\n"
                                     "<!-- SECTION sec -->\n<p>x</p>\n</body>\n");
    ASSERT_TRUE(split("instructions"));
    // The first style sheet link is replaced by the print one and the second leaves just its empty
    // line. The title has no page name added, and the closing html tag is written although the
    // source has none.
    EXPECT_EQ(read("instructions/combined_instructions.html"),
              "<head>\n"
              "<link type=\"text/css\" rel=\"stylesheet\" href=\"../print.css\" />\n"
              "<title>T</title>\n"
              "\n"
              "<link rel=\"icon\" href=\"i.png\">\n"
              "</head>\n<body>\n"
              "\n<p>x</p>\n"
              "\n</body>\n</html>\n");
    // The pages keep the head's own style sheets.
    EXPECT_NE(read("instructions/sec.html").find("<link rel=\"stylesheet\" href=\"a.css\" />\n<title>T-sec.html</title>"),
              std::string::npos);
}

// Goes through three failures in turn: no source folder, a folder without a matching file, and a
// matching name that cannot be read. The first two make split return false, the last does not.
TEST_F(SplitterPages, MissingOrUnreadableSourcesAreReported)
{
    // Plants a leftover count of 7, so that the 0 expected after the failed split can only come
    // from the split resetting it.
    jovTools::jovDataHolder::setDataHolderValue("SECTION_COUNT", "7", jovString());
    const std::string m = module().toStdString();
    const std::string start = "Splitting content... \n"
                              "\tlab dir: " + m + "\n"
                              "\tinput dir: instructions_source\n"
                              "\tinput file base name: instructions\n"
                              "\toutput dir: instructions\n"
                              "\tinput source dir: " + m + "/instructions_source\n\n";

    EXPECT_FALSE(split("instructions", "instructions", nullptr, true));
    EXPECT_EQ(log(), start + "\tERROR: Unable to locate input dir: " + m + "/instructions_source\n"
                                                                           "ERROR: Unable to find input file\n");
    // A split that fails this early must not create the output folder's files or the lists.
    EXPECT_TRUE(allFiles().empty());
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("SECTION_COUNT")), "0");

    writeSource("notes.html", sourceWithBody("<!-- SECTION sec -->\n"));
    EXPECT_FALSE(split("instructions"));
    EXPECT_EQ(log(), start + "\tERROR: Unable to open file: " + m + "/instructions_source/instructions*.html\n"
                                                                    "ERROR: Unable to find input file\n");
    EXPECT_EQ(allFiles(), std::vector<std::string>{"mod/instructions_source/notes.html"});

    // A source that cannot be read stops the page pass where it stands.
    writeSource("instructions.html", sourceWithBody("<!-- SECTION sec -->\n<p>x</p>\n"));
    // A folder named like a source matches the name pattern but cannot be opened as a file. It
    // sorts after instructions.html because a dot comes before an underscore, so the first source
    // has been read by then.
    ASSERT_TRUE(QDir().mkpath(module() + "/instructions_source/instructions_b.html"));
    // The return value alone does not show this failure; the log has the error and lacks the
    // finished line, while the page begun before it is still written.
    EXPECT_TRUE(split("instructions"));
    EXPECT_NE(log().find("Unable to open file: " + m + "/instructions_source/instructions_b.html\n"),
              std::string::npos);
    EXPECT_EQ(log().find("...finished"), std::string::npos);
    EXPECT_TRUE(exists("instructions/sec.html"));
}

// No time limit is set here, so a search that never moves forward shows as a test that does not
// end.
TEST_F(SplitterPages, MalformedSourcesNeitherCrashNorHang)
{
    // Long lines full of comment fragments that never form a tag.
    QByteArray fragments;
    // Thousands of near matches on one line make a scan that starts over at each of them, or that
    // does not advance, noticeable.
    for (int i = 0; i < 5000; ++i)
        fragments += "<!-- - --> <body x ";
    QByteArray openers;
    for (int i = 0; i < 5000; ++i)
        openers += "<!-- QUESTIONGROUP <!-- PAGE";
    // The length 62 is given for the row with raw bytes because a string made from the plain
    // literal would end at its null byte, after the first 23 characters.
    const QByteArray cases[] = {
        "",
        "no markup at all\n",
        "<html><head><title>never a body</title>\n<!-- SECTION sec -->\n",
        "<body\n<body\n" + fragments + "\n",
        sourceWithBody("<!-- SECTION sec -->\n" + fragments.toStdString() + "\n" + openers.toStdString() + "\n"),
        sourceWithBody("<!-- SECTION sec -->\n<!-- PAGE\n<!-- \n-->\n<!--\n"),
        sourceWithBody(std::string("<!-- SECTION sec\xff\xfe -->\n\x00\x01 bytes\n<!-- PAGE <title> -->\n<title>\n", 62)),
        // A tag after the closing body tag opens no page: the page pass has
        // stopped reading by then.
        "<title>unclosed\n<body>\n<!-- SECTION sec -->\n</body></body>\n<!-- PAGE after_body -->\n",
    };
    int index = 0;
    for (const QByteArray &source : cases) {
        writeSource("instructions.html", source);
        // The same text serves as the questions page, so the reader of question groups meets the
        // malformed input as well.
        writeSource("questions.html", source);
        ASSERT_TRUE(split("instructions")) << index;
        // Since split also returns true when it stopped at an unreadable source, the finished line
        // is what proves that the run came to its end.
        EXPECT_NE(log().find("\n\t...finished\n\n"), std::string::npos) << index;
        // Whatever names the malformed markers led to, each page in the list must exist on disk.
        for (const jovString &name : splitter->pageFiles())
            EXPECT_TRUE(exists("instructions/" + name.toQString())) << index << " " << name;
        QDir(module()).removeRecursively();
        ++index;
    }
}

TEST_F(SplitterPages, PageNamesFromTheSourcesStayInTheOutputFolder)
{
    // Three ways out of the folder are tried: a section tag, a page tag that first goes down into
    // sub, and a prefix set separately and joined to a generated name. From mod/instructions, two
    // steps up end beside the module, where allFiles would find the result.
    writeSource("instructions.html", sourceWithBody("<!-- SECTION ../../outside Escape -->\n"
                                                    "<p>s</p>\n"
                                                    "<!-- PAGE sub/../../../x -->\n"
                                                    "<p>x</p>\n"
                                                    "<!-- PAGE ok -->\n"
                                                    "<p>ok</p>\n"
                                                    "<!-- PAGE_PREFIX ../../ -->\n"
                                                    "<!-- PAGE ### -->\n"
                                                    "<p>prefixed</p>\n"));
    // With this folder present the split also writes a file for a page there, so the names have to
    // be kept in for this second output as well; ok.xml must be the only one.
    ASSERT_TRUE(QDir().mkpath(module() + "/audible"));
    ASSERT_TRUE(split("instructions"));
    EXPECT_EQ(read("instructions/ok.html"), pageWithBody("ok.html", "<p>ok</p>\n<!-- PAGE_PREFIX ../../ -->\n\n"));
    for (const std::string &file : allFiles()) {
        EXPECT_EQ(file.rfind("mod/", 0), 0u) << file;
        EXPECT_EQ(file.find("outside"), std::string::npos) << file;
    }
    EXPECT_THAT(allFiles(), ::testing::Contains("mod/audible/ok.xml"));
    EXPECT_EQ(QDir(module() + "/audible").entryList(QDir::Files).size(), 1);
    // The last name is the prefix plus S0P2: the tag ### is not usable, and two PAGE markers came
    // before it.
    for (const char *name : {"../../outside.html", "sub/../../../x.html", "../../S0P2.html"})
        EXPECT_NE(log().find(std::string("\tERROR: Page file name leaves the output folder, page not written: ") + name
                             + "\n"),
                  std::string::npos)
            << name;
    // A page that is not written is named in no list: the later tools would
    // read its name as a file of the module.
    EXPECT_EQ(read("file_list.xml"), "<File>ok.html</File> <Tag>ok</Tag> <SectionIndex>0</SectionIndex> "
                                     "<SectionName></SectionName>\n");
    EXPECT_EQ(read("tag-filename_map-instructions.xml"),
              "<Tag-FilenameMap>\n\t<TagFile> <Tag>ok</Tag> <File>ok.html</File> </TagFile>\n</Tag-FilenameMap>\n");
}

TEST_F(SplitterPages, SplitsShareNoTemporaryFile)
{
    // Another user's file at the old fixed temporary name is neither read nor
    // replaced.
    QTemporaryDir temp;
    const QByteArray planted = "<body>\n<!-- SECTION planted -->\n";
    ASSERT_TRUE(testsupport::writeAll(temp.path() + "/splitter.temp", planted));
    const QByteArray savedTemp = qgetenv("TMPDIR");
    // The variable is set before any thread is started, because changing the environment while
    // other threads read it is not defined behaviour.
    qputenv("TMPDIR", temp.path().toUtf8());
    writeSource("instructions.html", sourceWithBody("<!-- SECTION mine -->\n"));
    const bool ok = split("instructions");
    // Put back before the assertion, which would leave the test early and keep later tests
    // pointing at a folder that is deleted with temp. A null value means the variable was unset,
    // which is not the same as empty.
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
    ASSERT_TRUE(ok);
    EXPECT_THAT(splitter->pageFiles(), ::testing::ElementsAre(jovString("mine.html")));
    EXPECT_EQ(testsupport::readAll(temp.path() + "/splitter.temp"), planted);
    // Any temporary file the split made here must be gone again, leaving only the planted one.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{"splitter.temp"});

    // Two splits at once, each of its own module, each get their own pages.
    auto run = [this](const QString &name, std::vector<jovString> *pages) {
        const QString mod = dir.path() + "/" + name;
        testsupport::writeAll(mod + "/instructions_source/instructions.html",
                              sourceWithBody("<!-- SECTION " + name.toStdString() + " -->\n<p>" + name.toStdString()
                                             + "</p>\n<!-- PAGE " + name.toStdString() + "_2 -->\n"));
        // Repeating the split makes it likely that the two threads overlap; the pages of the last
        // round are the ones kept.
        for (int i = 0; i < 20; ++i) {
            vornik::InstructionsSplitter splitter(nullptr, false);
            splitter.split(jovString(mod), "instructions", "instructions", nullptr, false);
            *pages = splitter.pageFiles();
        }
    };
    std::vector<jovString> pagesA;
    std::vector<jovString> pagesB;
    std::thread a(run, QStringLiteral("left"), &pagesA);
    std::thread b(run, QStringLiteral("right"), &pagesB);
    // Both joins must come before the vectors are read, since the threads write to them until
    // then.
    a.join();
    b.join();
    EXPECT_THAT(pagesA, ::testing::ElementsAre(jovString("left.html"), jovString("left_2.html")));
    EXPECT_THAT(pagesB, ::testing::ElementsAre(jovString("right.html"), jovString("right_2.html")));
    EXPECT_EQ(str(testsupport::readAll(dir.path() + "/right/instructions/right.html")),
              pageWithBody("right.html", "<p>right</p>\n\n"));
}

TEST_F(SplitterPages, DemoLabPagesAreWhatItsSourceSplitsInto)
{
    // Reads the lab from the source tree but splits a copy in the test's module, so a run never
    // changes the committed files.
    const QString lab = QStringLiteral(VORNIK_SOURCE_DIR "/labs/duckweed_pond");
    QDirIterator it(lab, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ASSERT_TRUE(testsupport::writeAll(module() + "/" + QDir(lab).relativeFilePath(path), testsupport::readAll(path)));
    }
    // The copy brings the committed results along. They are removed before the split, or the
    // comparison below could be made against the copies instead of newly written files.
    QDir(module() + "/instructions").removeRecursively();
    QFile::remove(module() + "/file_list.xml");
    QFile::remove(module() + "/tag-filename_map-instructions.xml");
    ASSERT_TRUE(split("instructions"));

    const QStringList pages{"Intro.html", "Sprouting.html", "Counting.html", "Crowding.html", "Compare.html"};
    EXPECT_EQ(splitter->pageFiles().size(), 5u);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(splitter->pageFiles()[static_cast<size_t>(i)].toQString(), pages[i]);
    // Takes every html file in the committed folder, so a page left there after its marker was
    // removed from the source fails the count. A change to the demo's source or to the splitter's
    // output needs the committed pages and both lists to be made again.
    const QStringList committedPages = QDir(lab + "/instructions").entryList({"*.html"}, QDir::Files, QDir::Name);
    EXPECT_EQ(committedPages.size(), pages.size());
    for (const QString &page : committedPages)
        EXPECT_EQ(read("instructions/" + page), str(testsupport::readAll(lab + "/instructions/" + page))) << page.toStdString();
    for (const char *list : {"file_list.xml", "tag-filename_map-instructions.xml"})
        EXPECT_EQ(read(list), str(testsupport::readAll(lab + "/" + list))) << list;
}

} // namespace
