// The splitter's tag processing as the later tools see it: the file list, the
// page actions, the tag maps, page naming and counting, the section count,
// audible files and the log of a split.
#include "SplitterTestSupport.h"

#include "jovTools/values/jovDataHolder.h"

using jovTools::jovString;
using namespace splittest;

namespace {

class SplitterLists : public SplitFixture
{
};

TEST_F(SplitterLists, SectionsAndPagesGiveFileListTagMapActionsAndLog)
{
    writeSource("instructions.html", sourceWithBody("<!-- SECTION_OFFSET 10 -->\n"
                                                    "<!-- SECTION intro Getting started -->\n"
                                                    "<p>a</p>\n"
                                                    "<!-- PAGE p2 -->\n"
                                                    "<!-- ACTION action=runsimulation -->\n"
                                                    "<!-- SECTION zeta -->\n"
                                                    "<!-- PAGE alpha -->\n"
                                                    "<!-- ACTION action=broadcastmessage*eventid=Done -->\n"));
    writeSource("questions.html", "<html><body>\n</body></html>\n");
    std::vector<jovString> tagMaps{"earlier"};
    ASSERT_TRUE(split("instructions", "instructions", &tagMaps));

    EXPECT_EQ(read("file_list.xml"),
              "<File>intro.html</File> <Tag>intro</Tag> <SectionIndex>10</SectionIndex> <SectionName>intro</SectionName>\n"
              "<File>p2.html</File> <Tag>p2</Tag> <SectionIndex>10</SectionIndex> <SectionName>intro</SectionName>\n"
              "<File>zeta.html</File> <Tag>zeta</Tag> <SectionIndex>11</SectionIndex> <SectionName>zeta</SectionName>\n"
              "<File>alpha.html</File> <Tag>alpha</Tag> <SectionIndex>11</SectionIndex> <SectionName>zeta</SectionName>\n");
    // Section tags first, then page tags, each in byte order.
    EXPECT_EQ(read("tag-filename_map-instructions.xml"), "<Tag-FilenameMap>\n"
                                                         "\t<TagFile> <Tag>intro</Tag> <File>intro.html</File> </TagFile>\n"
                                                         "\t<TagFile> <Tag>zeta</Tag> <File>zeta.html</File> </TagFile>\n"
                                                         "\t<TagFile> <Tag>alpha</Tag> <File>alpha.html</File> </TagFile>\n"
                                                         "\t<TagFile> <Tag>p2</Tag> <File>p2.html</File> </TagFile>\n"
                                                         "</Tag-FilenameMap>\n");
    EXPECT_EQ(read("html_page_actions.xml"), "<PageActions>\n"
                                             "\t<HtmlPageActions>\n"
                                             "\t\t<Page>p2.html</Page>\n"
                                             "\t\t<Action>action=runsimulation</Action>\n"
                                             "\t</HtmlPageActions>\n"
                                             "\t<HtmlPageActions>\n"
                                             "\t\t<Page>alpha.html</Page>\n"
                                             "\t\t<Action>action=broadcastmessage*eventid=Done</Action>\n"
                                             "\t</HtmlPageActions>\n"
                                             "</PageActions>\n");
    const std::string m = module().toStdString();
    ASSERT_EQ(tagMaps.size(), 2u);
    EXPECT_EQ(str(tagMaps[1]), m + "/tag-filename_map-instructions.xml");
    EXPECT_EQ(log(), "Splitting content... \n"
                     "\tlab dir: " + m + "\n"
                     "\tinput dir: instructions_source\n"
                     "\tinput file base name: instructions\n"
                     "\toutput dir: instructions\n"
                     "\tinput source dir: " + m + "/instructions_source\n\n"
                     "\tloading questions.html: " + m + "/instructions_source/questions.html\n"
                     "\tscanning file: " + m + "/instructions_source/instructions.html\n"
                     "\tparsing source content...\n"
                     "\twriting page actions to file: " + m + "/html_page_actions.xml\n"
                     "\twriting tag-file map to file: " + m + "/tag-filename_map-instructions.xml\n"
                     "\tcreating individual HTML files...\n"
                     "\n\t...finished\n\n");

    // A second split on the same object starts afresh.
    const std::string fileList = read("file_list.xml");
    ASSERT_TRUE(splitter->split(moduleJ(), "instructions", "instructions", nullptr, false));
    EXPECT_EQ(read("file_list.xml"), fileList);
    EXPECT_EQ(splitter->pageFiles().size(), 4u);
}

TEST_F(SplitterLists, KindsDecideWhichListsAreWritten)
{
    // No tags at all: a tag map of its first and last lines, an empty file list.
    writeSource("instructions.html", sourceWithBody("<p>plain</p>\n<!-- a comment that is no tag -->\n"));
    ASSERT_TRUE(split("instructions"));
    EXPECT_EQ(read("tag-filename_map-instructions.xml"), "<Tag-FilenameMap>\n</Tag-FilenameMap>\n");
    EXPECT_TRUE(exists("file_list.xml"));
    EXPECT_EQ(read("file_list.xml"), "");
    EXPECT_EQ(read("html_page_actions.xml"), "<PageActions>\n</PageActions>\n");
    // No page file, but the combined file holds the whole body.
    EXPECT_EQ(QDir(module() + "/instructions").entryList(QDir::Files), QStringList{"combined_instructions.html"});
    EXPECT_NE(read("instructions/combined_instructions.html").find("<p>plain</p>\n"), std::string::npos);

    // Extensions and linked content leave the file list and page actions alone
    // and write the tag map under their own kind.
    QFile::remove(module() + "/file_list.xml");
    QFile::remove(module() + "/html_page_actions.xml");
    writeSource("extensions.html", sourceWithBody("<!-- EXTENSION ext1 -->\n<p>e</p>\n<!-- ACTION action=x -->\n"));
    writeSource("references.html", sourceWithBody("<!-- SECTION refs -->\n<p>r</p>\n"));
    ASSERT_TRUE(split("extensions"));
    ASSERT_TRUE(split("instructions_source/references", "References"));
    EXPECT_FALSE(exists("file_list.xml"));
    EXPECT_FALSE(exists("html_page_actions.xml"));
    EXPECT_EQ(read("tag-filename_map-extensions.xml"),
              "<Tag-FilenameMap>\n\t<TagFile> <Tag>ext1</Tag> <File>ext1.html</File> </TagFile>\n</Tag-FilenameMap>\n");
    EXPECT_EQ(read("tag-filename_map-references.xml"),
              "<Tag-FilenameMap>\n\t<TagFile> <Tag>refs</Tag> <File>refs.html</File> </TagFile>\n</Tag-FilenameMap>\n");
    EXPECT_EQ(read("instructions/ext1.html"), pageWithBody("ext1.html", "<p>e</p>\n<!-- ACTION action=x -->\n"));
    EXPECT_EQ(read("References/refs.html"), pageWithBody("refs.html", "<p>r</p>\n"));
    EXPECT_NE(log().find("\tinput dir: instructions_source\n\tinput file base name: references\n"), std::string::npos);
}

TEST_F(SplitterLists, PagesAreNamedAndCounted)
{
    jovTools::jovDataHolder::setDataHolderValue("SECTION_COUNT", "stale", jovString());
    writeSource("instructions.html", sourceWithBody("<!-- PAGE_PREFIX pre_ -->\n"
                                                    "<!-- PAGE CHAPTER_INTRO -->\n"
                                                    "<!-- SECTION --- untagged -->\n"
                                                    "<!-- PAGE !! -->\n"
                                                    "<!-- SECTION s1 First -->\n"
                                                    "<!-- EXTENSION ### -->\n"
                                                    "<!-- PAGE p3 -->\n"
                                                    "<!-- SECTION_OFFSET 5 -->\n"
                                                    "<!-- PAGE p4 -->\n"
                                                    "<!--PAGE x-->\n"));
    ASSERT_TRUE(split("instructions", "instructions", nullptr, true));

    // A page or extension without a tag is named "S", its section, "P" and
    // the number of its marker among the page and extension markers of the
    // split, from 0; a section without one "S", its section, "-P" and its
    // page's number in the chapter, a form no other page name has. A marker
    // complete on its line is read whatever the length of its argument:
    // "SECTION_OFFSET 5" sets the offset, "<!--PAGE x-->" opens x.html.
    EXPECT_THAT(splitter->pageFiles(),
                ::testing::ElementsAre(jovString("CHAPTER_INTRO.html"), jovString("pre_S0-P2.html"),
                                       jovString("pre_S0P1.html"), jovString("s1.html"), jovString("pre_S1P2.html"),
                                       jovString("p3.html"), jovString("p4.html"), jovString("x.html")));
    // The section without a tag is listed as its pages are, under its own
    // word, and so are the pages of that section.
    EXPECT_EQ(read("file_list.xml"),
              "<File>CHAPTER_INTRO.html</File> <Tag>CHAPTER_INTRO</Tag> <SectionIndex>-1</SectionIndex> <SectionName></SectionName>\n"
              "<File>pre_S0-P2.html</File> <Tag>---</Tag> <SectionIndex>0</SectionIndex> <SectionName>---</SectionName>\n"
              "<File>pre_S0P1.html</File> <Tag>!!</Tag> <SectionIndex>0</SectionIndex> <SectionName>---</SectionName>\n"
              "<File>s1.html</File> <Tag>s1</Tag> <SectionIndex>1</SectionIndex> <SectionName>s1</SectionName>\n"
              "<File>pre_S1P2.html</File> <Tag>###</Tag> <SectionIndex>1</SectionIndex> <SectionName>s1</SectionName>\n"
              "<File>p3.html</File> <Tag>p3</Tag> <SectionIndex>1</SectionIndex> <SectionName>s1</SectionName>\n"
              "<File>p4.html</File> <Tag>p4</Tag> <SectionIndex>6</SectionIndex> <SectionName>s1</SectionName>\n"
              "<File>x.html</File> <Tag>x</Tag> <SectionIndex>6</SectionIndex> <SectionName>s1</SectionName>\n");
    // The introduction before any section counts section -1.
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("SECTION_COUNT")), "3");
    EXPECT_EQ(splitter->getSectionCount(), 3);
    // Every listed page is written under its listed name, and the log names
    // each numbered one with its marker's line.
    for (const jovString &name : splitter->pageFiles())
        EXPECT_TRUE(exists("instructions/" + name.toQString())) << name;
    const std::string source = module().toStdString() + "/instructions_source/instructions.html";
    EXPECT_NE(log().find("\t<!-- SECTION --- untagged --> at " + source + ":8 has no tag; its page is pre_S0-P2.html\n"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("\t<!-- EXTENSION ### --> at " + source + ":11 has no tag; its page is pre_S1P2.html\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(log().find("ERROR"), log().find("ERROR: Unable to open file")) << log();
    EXPECT_EQ(read("instructions/p4.html"), pageWithBody("p4.html", "\n"));
    EXPECT_EQ(log().find("\n\t...finished\n\n") + 15, log().size());

    // Once the body holds text, the count includes the text before the first
    // page, which tag processing never saw.
    writeSource("instructions.html", sourceWithBody("<!-- SECTION aa -->\n<!-- SECTION bb -->\n"));
    ASSERT_TRUE(split("instructions", "instructions", nullptr, true));
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("SECTION_COUNT")), "2");
    EXPECT_EQ(splitter->getSectionCount(), 3);
}

TEST_F(SplitterLists, PendingTagsCollectFollowingLines)
{
    // A comment over several lines completes on the line that closes it; a
    // marker without an argument is complete on its line and opens its page.
    writeSource("instructions.html", sourceWithBody("<!-- SECTION sec -->\n"
                                                    "<!-- PAGE -->\n"
                                                    "<p>own page</p>\n"
                                                    "<!-- PAGE bb -->\n"
                                                    "<!-- ACTION\n"
                                                    "action=runsimulation*\n"
                                                    "steps=3 -->\n"
                                                    "<!-- ACTION\n"
                                                    "action=broadcastmessage\n"
                                                    "-->\n"));
    ASSERT_TRUE(split("instructions"));
    EXPECT_THAT(splitter->pageFiles(),
                ::testing::ElementsAre(jovString("sec.html"), jovString("S0P0.html"), jovString("bb.html")));
    ASSERT_EQ(splitter->pageActions().size(), 2u);
    EXPECT_EQ(str(splitter->pageActions()[0].first), "bb.html");
    EXPECT_EQ(str(splitter->pageActions()[0].second), "\naction=runsimulation*\nsteps=3");
    // A "-->" with no letter before it closes the comment too.
    EXPECT_EQ(str(splitter->pageActions()[1].second), "\naction=broadcastmessage\n");
    EXPECT_EQ(read("instructions/sec.html"), pageWithBody("sec.html", "\n"));
    EXPECT_EQ(read("instructions/S0P0.html"), pageWithBody("S0P0.html", "<p>own page</p>\n\n"));
    EXPECT_EQ(read("instructions/bb.html"),
              pageWithBody("bb.html", "<!-- ACTION\naction=runsimulation*\nsteps=3 -->\n"
                                      "<!-- ACTION\naction=broadcastmessage\n-->\n"));
    EXPECT_EQ(log().find("\tERROR: The marker"), std::string::npos) << log();
}

// No two page-opening markers of one split write one file, and no page
// takes the name of a file the chapter tools write beside it: a tag that
// names an earlier page's file or a tool's file, and a page without a tag
// whose generated name a tag or an earlier page has, get a numbered name
// and an error naming the markers; a numbered name steers clear of every tag
// of the split.
TEST_F(SplitterLists, NoTwoMarkersWriteOnePageFile)
{
    struct Page
    {
        const char *file;
        const char *text;
    };
    struct Case
    {
        const char *name;
        const char *source;
        const char *second; // a second source, or null
        std::vector<Page> pages;
        const char *note;   // a line the log holds ("@" stands for the path of the first source)
        bool error;         // whether the log holds an ERROR line
    };
    const std::vector<Case> cases = {
        {"an untagged section after the section tagged like its number",
         "<!-- SECTION S1 First -->\n<p>first</p>\n<!-- SECTION --- second -->\n<p>second</p>\n", nullptr,
         {{"S1.html", "<p>first</p>"}, {"S1-P2.html", "<p>second</p>"}},
         "\t<!-- SECTION --- second --> at @:8 has no tag; its page is S1-P2.html\n", false},
        {"a page tagged like its section",
         "<!-- SECTION intro Welcome -->\n<p>a</p>\n<!-- PAGE intro -->\n<p>b</p>\n", nullptr,
         {{"intro.html", "<p>a</p>"}, {"S0-P2.html", "<p>b</p>"}},
         "\tERROR: <!-- PAGE intro --> at @:8 names the page intro.html, which <!-- SECTION intro Welcome --> at @:6 "
         "already names; its page is S0-P2.html\n",
         true},
        {"one tag in two sources", "<!-- SECTION s -->\n<!-- PAGE p -->\n<p>one</p>\n",
         "<!-- PAGE p -->\n<p>two</p>\n",
         {{"s.html", ""}, {"p.html", "<p>one</p>"}, {"S0-P3.html", "<p>two</p>"}},
         "at @:7 already names; its page is S0-P3.html\n", true},
        {"two names of one file", "<!-- PAGE a -->\n<p>one</p>\n<!-- PAGE sub/../a -->\n<p>two</p>\n", nullptr,
         {{"a.html", "<p>one</p>"}, {"S-1-P2.html", "<p>two</p>"}},
         "\tERROR: <!-- PAGE sub/../a --> at @:8 names the page sub/../a.html, which <!-- PAGE a --> at @:6", true},
        {"a tag written like a numbered name, after the page that would have it",
         "<!-- SECTION s -->\n<p>a</p>\n<!-- SECTION -->\n<p>b</p>\n<!-- PAGE S1-P2 -->\n<p>c</p>\n", nullptr,
         {{"s.html", "<p>a</p>"}, {"S1-P2-2.html", "<p>b</p>"}, {"S1-P2.html", "<p>c</p>"}},
         "\t<!-- SECTION --> at @:8 has no tag; its page is S1-P2-2.html\n", false},
        {"a tag written like a generated name, after the page that would have it",
         "<!-- SECTION s -->\n<p>a</p>\n<!-- PAGE -->\n<p>b</p>\n<!-- PAGE S0P0 -->\n<p>c</p>\n", nullptr,
         {{"s.html", "<p>a</p>"}, {"S0-P2.html", "<p>b</p>"}, {"S0P0.html", "<p>c</p>"}},
         "\tERROR: <!-- PAGE --> at @:8 has no tag; its page would be S0P0.html, which <!-- PAGE S0P0 --> at @:10 "
         "names; its page is S0-P2.html\n",
         true},
        {"a generated name a section has already",
         "<!-- SECTION S0P1 -->\n<p>a</p>\n<!-- PAGE x -->\n<!-- EXTENSION -->\n<p>b</p>\n", nullptr,
         {{"S0P1.html", "<p>a</p>"}, {"x.html", ""}, {"S0-P3.html", "<p>b</p>"}},
         "\tERROR: <!-- EXTENSION --> at @:9 has no tag; its page would be S0P1.html, which <!-- SECTION S0P1 --> at "
         "@:6 already names; its page is S0-P3.html\n",
         true},
        {"a page tagged like the combined page",
         "<!-- SECTION s -->\n<p>a</p>\n<!-- PAGE combined_instructions -->\n<p>b</p>\n", nullptr,
         {{"s.html", "<p>a</p>"}, {"S0-P2.html", "<title>Cells-S0-P2.html</title>\n</head>\n<body>\n<p>b</p>"}},
         "\tERROR: <!-- PAGE combined_instructions --> at @:8 names the page combined_instructions.html, which the "
         "chapter tools write into instructions as their own file; the tag combined_instructions names its page "
         "S0-P2.html\n",
         true},
        {"a section tagged like the printed chapter",
         "<!-- SECTION s -->\n<p>a</p>\n<!-- SECTION print_chapter Printing -->\n<p>b</p>\n", nullptr,
         {{"s.html", "<p>a</p>"}, {"S1-P2.html", "<p>b</p>"}},
         "\tERROR: <!-- SECTION print_chapter Printing --> at @:8 names the page print_chapter.html, which the "
         "chapter tools write into instructions as their own file; the tag print_chapter names its page "
         "S1-P2.html\n",
         true},
        {"an offset that numbers two sections alike",
         "<!-- SECTION -->\n<p>a</p>\n<!-- SECTION_OFFSET -1 -->\n<!-- SECTION -->\n<p>b</p>\n", nullptr,
         {{"S0-P1.html", "<p>a</p>"}, {"S0-P2.html", "<p>b</p>"}}, "its page is S0-P2.html\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(module()).removeRecursively();
        writeSource("instructions.html", sourceWithBody(c.source));
        if (c.second)
            writeSource("instructions_2.html", sourceWithBody(c.second));
        ASSERT_TRUE(split("instructions"));

        std::vector<jovString> names;
        for (const Page &page : c.pages) {
            names.emplace_back(page.file);
            EXPECT_NE(read(QStringLiteral("instructions/") + page.file).find(page.text), std::string::npos)
                << page.file;
        }
        EXPECT_EQ(splitter->pageFiles(), names);
        EXPECT_EQ(QDir(module() + "/instructions").entryList(QDir::Files).size(), c.pages.size() + 1);
        // The combined page keeps its name and its own head.
        EXPECT_EQ(read("instructions/combined_instructions.html").rfind("<html>\n<head>\n<title>Cells</title>\n", 0),
                  0u);

        QString note = QString::fromUtf8(c.note);
        note.replace(QLatin1Char('@'), module() + "/instructions_source/instructions.html");
        EXPECT_NE(log().find(note.toStdString()), std::string::npos) << log();
        EXPECT_EQ(log().find("\tERROR: <!--") != std::string::npos, c.error) << log();
    }

    // A tag keeps its one entry in the tag map, for the page it named first;
    // the renamed page is listed under its own name.
    QDir(module()).removeRecursively();
    writeSource("instructions.html", sourceWithBody("<!-- SECTION intro Welcome -->\n<!-- PAGE intro -->\n"));
    ASSERT_TRUE(split("instructions"));
    EXPECT_EQ(read("tag-filename_map-instructions.xml"),
              "<Tag-FilenameMap>\n\t<TagFile> <Tag>intro</Tag> <File>intro.html</File> </TagFile>\n</Tag-FilenameMap>\n");
    EXPECT_EQ(read("file_list.xml"),
              "<File>intro.html</File> <Tag>intro</Tag> <SectionIndex>0</SectionIndex> <SectionName>intro</SectionName>\n"
              "<File>S0-P2.html</File> <Tag>intro</Tag> <SectionIndex>0</SectionIndex> <SectionName>intro</SectionName>\n");

    // A tag that names a tool's file names its page under the other name.
    // Only the files the tools write into the split's own folder are kept
    // from its pages: the unsplit references page, not the printed chapter.
    QDir(module()).removeRecursively();
    writeSource("references.html",
                sourceWithBody("<!-- SECTION references -->\n<p>r</p>\n<!-- PAGE print_chapter -->\n<p>p</p>\n"));
    ASSERT_TRUE(split("instructions_source/references", "References"));
    EXPECT_EQ(read("tag-filename_map-references.xml"),
              "<Tag-FilenameMap>\n\t<TagFile> <Tag>references</Tag> <File>S0-P1.html</File> </TagFile>\n"
              "\t<TagFile> <Tag>print_chapter</Tag> <File>print_chapter.html</File> </TagFile>\n</Tag-FilenameMap>\n");
    EXPECT_NE(read("References/S0-P1.html").find("<p>r</p>"), std::string::npos);
    EXPECT_NE(read("References/print_chapter.html").find("<p>p</p>"), std::string::npos);
    EXPECT_FALSE(exists("References/references.html"));
}

// A marker that cannot be read as written is named in an error with its file
// and line, and no other marker is blamed; a comment that looks like a
// mistyped marker is named in a warning with its file and line, and its text
// stays on its page.
TEST_F(SplitterLists, MarkersThatAreNotReadAreNamedWithTheirLines)
{
    struct Case
    {
        const char *body;
        const char *error; // "@" stands for the path of the source
        std::vector<const char *> pages;
        const char *kept = nullptr; // of a warning: text that stays on the first page
    };
    const std::vector<Case> cases = {
        {"<!-- SECTION s -->\n<!-- SECTION lost\n<p>x</p>\n<!-- PAGE q -->\n<p>q</p>\n",
         "\tERROR: The marker <!-- SECTION lost at @:7 is not closed with --> before the comment at @:9; it is not read\n",
         {"s.html", "q.html"}},
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- PAGE\n<p>y</p>\n",
         "\tERROR: The marker <!-- PAGE at @:8 is not closed with --> before the end of the file; it is not "
         "read\n",
         {"s.html"}},
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- note --> <!-- PAGE q -->\n<p>q</p>\n",
         "\tERROR: The marker <!-- PAGE q --> at @:8 is not read (it follows another comment on its line); it opens "
         "no page\n",
         {"s.html"}},
        {"<!-- SECTION s -->\n<p>x</p>\n</body>\n<!-- PAGE after -->\n",
         "\tERROR: The marker <!-- PAGE after --> at @:9 stands where no page text is read (after the closing body "
         "tag); it opens no page\n",
         {"s.html"}},
        {"<!-- SECTION s -->\n<p>x</p>\n</body><!-- PAGE After -->\n",
         "\tERROR: The marker <!-- PAGE After --> at @:8 stands where no page text is read (after the closing body "
         "tag); it opens no page\n",
         {"s.html"}},
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- PAEG Four -->\n<p>four</p>\n",
         "\tWARNING: The comment <!-- PAEG Four --> at @:8 looks like a mistyped PAGE marker (a marker is written "
         "<!-- PAGE tag -->, the word in capitals); it opens no page and stays in the page's text\n",
         {"s.html"}, "<!-- PAEG Four -->\n<p>four</p>"},
        {"<!-- SECTION s -->\n<p>x</p><!-- Page Five -->\n<p>five</p>\n<!-- PAGE q -->\n",
         "\tWARNING: The comment <!-- Page Five --> at @:7 looks like a mistyped PAGE marker",
         {"s.html", "q.html"}, "<p>x</p><!-- Page Five -->\n<p>five</p>"},
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- SECTOIN two Second -->\n", "\tWARNING: The comment <!-- SECTOIN two "
         "Second --> at @:8 looks like a mistyped SECTION marker (a marker is written <!-- SECTION tag -->",
         {"s.html"}, "<!-- SECTOIN two Second -->"},
        {"<!-- SECTION s -->\n<p>x</p>\n<!--Extensions\nmore -->\n",
         "\tWARNING: The comment <!--Extensions at @:8 looks like a mistyped EXTENSION marker", {"s.html"},
         "<!--Extensions\nmore -->"},
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- PAGEE six -->\n",
         "\tWARNING: The comment <!-- PAGEE six --> at @:8 looks like a mistyped PAGE marker", {"s.html"},
         "<!-- PAGEE six -->"},
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- PGE seven -->\n",
         "\tWARNING: The comment <!-- PGE seven --> at @:8 looks like a mistyped PAGE marker", {"s.html"},
         "<!-- PGE seven -->"},
        // Comments an author writes in plain English are near a marker word
        // all the same: a warning, never an error.
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- Page layout: keep the picture left -->\n<p>l</p>\n",
         "\tWARNING: The comment <!-- Page layout: keep the picture left --> at @:8 looks like a mistyped PAGE marker",
         {"s.html"}, "<!-- Page layout: keep the picture left -->\n<p>l</p>"},
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- Sections two and three share pictures -->\n",
         "\tWARNING: The comment <!-- Sections two and three share pictures --> at @:8 looks like a mistyped SECTION "
         "marker",
         {"s.html"}, "<!-- Sections two and three share pictures -->"},
        {"<!-- SECTION s -->\n<p>x</p>\n<p>y</p>\n<!-- PAGES -->\n",
         "\tWARNING: The comment <!-- PAGES --> at @:9 looks like a mistyped PAGE marker", {"s.html"},
         "<p>y</p>\n<!-- PAGES -->"},
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- pages for the teacher -->\n<!-- PAGE q -->\n",
         "\tWARNING: The comment <!-- pages for the teacher --> at @:8 looks like a mistyped PAGE marker",
         {"s.html", "q.html"}, "<p>x</p>\n<!-- pages for the teacher -->"},
        {"<!-- SECTION s -->\n<p>x</p>\n<!-- PAGE q -->\n<p>q</p>\n</body>\n<!-- SECTION after Later -->\n",
         "\tERROR: The marker <!-- SECTION after Later --> at @:11 stands where no page text is read (after the "
         "closing body tag); it opens no page\n",
         {"s.html", "q.html"}},
    };
    const QString path = module() + "/instructions_source/instructions.html";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        QDir(module()).removeRecursively();
        writeSource("instructions.html", QByteArray(defaultHead()) + "\n" + c.body);
        writeSource("questions.html", "<html><body>\n</body></html>\n");
        ASSERT_TRUE(split("instructions"));
        const std::vector<jovString> pages(c.pages.begin(), c.pages.end());
        EXPECT_EQ(splitter->pageFiles(), pages);
        // The file list and the tag map name the pages written, and no other.
        std::vector<jovString> listed;
        std::vector<jovString> mapped;
        const QString fileList = QString::fromStdString(read("file_list.xml"));
        const QString tagMap = QString::fromStdString(read("tag-filename_map-instructions.xml"));
        QRegExp file(QStringLiteral("<File>(.*)</File>"));
        file.setMinimal(true);
        for (int at = file.indexIn(fileList); at >= 0; at = file.indexIn(fileList, at + 1))
            listed.emplace_back(file.cap(1));
        for (int at = file.indexIn(tagMap); at >= 0; at = file.indexIn(tagMap, at + 1))
            mapped.emplace_back(file.cap(1));
        EXPECT_EQ(listed, pages);
        EXPECT_EQ(mapped.size(), pages.size());
        for (const jovString &page : mapped)
            EXPECT_TRUE(exists("instructions/" + page.toQString())) << page;
        QString error = QString::fromUtf8(c.error);
        error.replace(QLatin1Char('@'), path);
        const std::string text = log();
        const size_t at = text.find(error.toStdString());
        EXPECT_NE(at, std::string::npos) << text;
        // An error for what cannot be honoured; a warning, and no error at
        // all, for a comment that only looks like a marker.
        const char *kind = c.kept ? "WARNING" : "ERROR";
        EXPECT_EQ(text.find(kind), at + 1) << text;
        EXPECT_EQ(text.find(kind, at + 2), std::string::npos) << text;
        if (c.kept) {
            EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
        }
        EXPECT_NE(read("instructions/s.html").find(c.kept ? c.kept : "<p>x</p>"), std::string::npos)
            << read("instructions/s.html");
    }
}

TEST_F(SplitterLists, AudibleFilesOnlyWithAnAudibleFolder)
{
    writeSource("instructions.html", sourceWithBody("<!-- SECTION intro -->\n<p>x</p>\n<!-- PAGE p2.v2 -->\n"));
    ASSERT_TRUE(split("instructions"));
    EXPECT_FALSE(exists("audible"));

    ASSERT_TRUE(QDir().mkpath(module() + "/audible"));
    ASSERT_TRUE(split("instructions"));
    EXPECT_TRUE(exists("audible/intro.xml"));
    EXPECT_TRUE(exists("audible/p2.v2.xml"));
    EXPECT_EQ(read("audible/intro.xml"), "");
    EXPECT_EQ(QDir(module() + "/audible").entryList(QDir::Files).size(), 2);
}

} // namespace
