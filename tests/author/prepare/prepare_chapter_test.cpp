// Chapter preparation runs on a module in a temporary labs folder, with a
// stand-in "java" for the questions page: the start and the settings, the
// cleaning, the splits and the merged tag map, and the shared resources.
#include "PrepareTestSupport.h"

#include "jovTools/xml/jovXMLElement.h"

namespace {

using jovTools::jovString;
using preparetest::filesIn;
using preparetest::StandInJava;
using preparetest::str;
using preparetest::treeOf;
using vornik::PrepareChapter;

using Names = std::vector<std::string>;

// Names for putCommon to write. Each sheet that a test expects in css/shared comes from this list,
// and extra.css is expected in none, so a run that copied the whole css folder would fail.
const char *const kCommonStyleSheets[] = {
    "buttons.css",          "math.css",           "question_progress.css", "contents_menu_drawer.css",
    "annotations.css",      "definitions.css",    "hints.css",             "library.css",
    "print_annotations.css", "print.css",         "definitions_ravelund.css", "sb_base.css",
    "library_kwo.css",      "kwo_questions.css",  "utility.css",           "menu_tutorial.css",
    "tutorial_base.css",    "menu.css",           "folivant_base.css",     "extra.css"};

// What run() hands back once the PrepareChapter object is gone. The updates and the finished count
// add up over repeated processContent calls, while ok keeps only the last result.
struct RunOutcome
{
    bool ok = false;
    std::vector<std::string> updates;
    int finished = 0;
    // Whole text of DazLog.txt, read after the last call.
    std::string log;
};

// GoogleTest builds a new fixture for each test, so each one starts with an empty temporary
// folder. Within one test the module stays between runs, and several tests use that to see what a
// second run clears away.
class PrepareChapterRun : public ::testing::Test
{
protected:
    // Parent of the module. The common folders and folivant_library are put here too, as siblings
    // of mod.
    QString labs() const { return dir.path() + "/labs"; }
    QString module() const { return labs() + "/mod"; }
    QString at(const QString &relative) const { return module() + "/" + relative; }
    // The log lies inside the module, so it has to survive the cleaning that a run does there.
    QString logFile() const { return module() + "/DazLog.txt"; }

    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only put, not the
    // test that called it. Tests pass nested paths without making the folders first, so writeAll
    // has to create them.
    void put(const QString &path, const QByteArray &text) { ASSERT_TRUE(testsupport::writeAll(path, text)); }
    // The settings are raw XML placed directly under chapter, for example
    // "<feature_set>other</feature_set>". An empty string gives a valid chapter without settings.
    void putChapter(const QByteArray &settings)
    {
        put(at("instructions_source/chapter.xml"), "<chapter>\n" + settings + "\n<Questions/>\n</chapter>\n");
    }
    std::string read(const QString &relative) const { return str(testsupport::readAll(at(relative))); }

    // The shared files beside the module: every style sheet, image folders
    // whose "same.png" tells which folder it came from, frames, templates,
    // XML and scripts.
    void putCommon(const QString &name = QStringLiteral("common"))
    {
        // The name goes into both the path and the style sheet text, so two common folders can
        // stand side by side and a copied sheet tells its origin, as in "common-iOS buttons.css".
        const QString common = labs() + "/" + name;
        for (const char *sheet : kCommonStyleSheets)
            put(common + "/css/" + sheet, name.toUtf8() + " " + sheet);
        // The image named after its folder shows whether that folder was copied at all. The
        // same.png files collide in images/shared, so the text left there names the folder copied
        // last.
        for (const char *folder : {"all", "scene_based", "kwo_wb", "tut_cell", "base"}) {
            put(common + "/images/" + folder + "/" + folder + ".png", folder);
            put(common + "/images/" + folder + "/same.png", folder);
        }
        // Expected in no images list, even where all.png from the same folder is.
        put(common + "/images/all/old.svn", "excluded");
        // Each file holds its own relative path as text. The set mixes files that tests expect to
        // be copied with some they expect to be left out, such as js/app/notes.txt.
        for (const char *file : {"html/frame.html", "html/fonts/f.woff", "html/templates/t.html", "templates/a.xml",
                                 "templates/deep/b.xml", "xml/data.xml", "js/app/app.js", "js/app/notes.txt",
                                 "js/vornik/v.js", "js/vornik/deep/w.js", "js/lib/other.js",
                                 "js/lib/MathJax/MathJax.js"})
            put(common + "/" + file, file);
    }

    // Runs one PrepareChapter object the given number of times. With altCommon left empty no
    // alternate common folder is named.
    RunOutcome run(const jovString &modulePath, const jovString &altCommon = jovString(), int times = 1)
    {
        // Declared outside the inner block because the signal handlers write to it by reference,
        // so it must outlive the chapter object.
        RunOutcome outcome;
        {
            // The inner block ends the object's life before the log is read, so nothing it may
            // still hold open or buffered can hide the end of the log.
            PrepareChapter chapter(jovString(logFile()), modulePath, jovString(xslt), altCommon);
            QObject::connect(&chapter, &PrepareChapter::processingUpdate,
                             [&](const QString &message) { outcome.updates.push_back(str(message)); });
            QObject::connect(&chapter, &PrepareChapter::processingFinished, [&] { ++outcome.finished; });
            // Repeated calls use the same object and the same connections, so a test can see
            // whether anything carries over from one run to the next.
            for (int i = 0; i < times; ++i)
                outcome.ok = chapter.processContent();
        }
        outcome.log = str(testsupport::readAll(logFile()));
        return outcome;
    }
    // Usual form: the absolute module path, one run, no alternate folder.
    RunOutcome run() { return run(jovString(module())); }

    QTemporaryDir dir;
    StandInJava java;
    // The space is deliberate test data: the recorded java arguments must keep "/opt/x slt/..." in
    // one piece. The tests compare only the text of these paths.
    QString xslt = QStringLiteral("/opt/x slt");
};

// A missing chapter.xml stops the run before anything is cleaned or java is started, so the pages
// of an earlier run survive. This differs from a malformed file, which the next test covers.
TEST_F(PrepareChapterRun, WithoutChapterXmlNothingChanges)
{
    put(at("instructions/old.html"), "old");
    const RunOutcome outcome = run();
    const std::string start =
        "Preparing content for: mod\n\t\tmodule path: " + str(module()) + "\n\t\txslt dir: /opt/x slt";
    const std::string unable = "Unable to open " + str(at("instructions_source/chapter.xml"))
                               + " for parsing.  Chapter processing aborted.\n";
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.updates, (Names{start, unable}));
    EXPECT_EQ(outcome.finished, 0);
    // Compares the whole log, so a further message or a second blank line would fail here. The
    // second message brings its own newline.
    EXPECT_EQ(outcome.log, start + "\n" + unable);
    EXPECT_TRUE(QFileInfo::exists(at("instructions/old.html")));
    EXPECT_TRUE(java.calls().empty());
}

// The closing chapter tag is missing. The run still succeeds, but no setting is used, not even the
// feature_set that stands complete before the error.
TEST_F(PrepareChapterRun, MalformedChapterXmlRunsWithoutSettingsAndRemovesGeneratedFolders)
{
    put(at("instructions_source/chapter.xml"), "<chapter><feature_set>scene_based</feature_set>");
    // Folders whose old contents a run must remove. The nested ones matter: images/shared goes
    // while images/own.png stays, and js/lib goes while js/app/keep.js stays.
    const char *generated[] = {"instructions", "References", "Definitions", "Hints", "shared", "images/shared",
                               "css/shared", "js/shared", "js/vornik", "js/lib"};
    for (const char *folder : generated)
        put(at(folder) + "/old.txt", "old");
    for (const char *kept : {"html/keep.html", "html/fonts/keep.woff", "js/app/keep.js", "images/own.png"})
        put(at(kept), "kept");

    // Two runs with one object: the log holds both.
    const RunOutcome outcome = run(jovString(module()), jovString(), 2);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.finished, 2);
    // Seven updates for each of the two runs: the start at index 0, the parse error at 1, and five
    // more at 2 to 6. The second run begins at index 7.
    ASSERT_EQ(outcome.updates.size(), 14u);
    EXPECT_THAT(outcome.updates[1], ::testing::StartsWith("Error: "));
    EXPECT_THAT(outcome.updates[1], ::testing::HasSubstr(str(at("instructions_source/chapter.xml"))));
    // The end iterator is exclusive, so this compares indices 2 to 6. Series and feature set are
    // reported with empty values, and the missing image suite is reported as "none".
    EXPECT_EQ(Names(outcome.updates.begin() + 2, outcome.updates.begin() + 7),
              (Names{"Determining series: ", "Feature set: ", "Image Suite: none\n",
                     "Copying common css files to module/css/shared...", "Chapter content processing finished."}));
    EXPECT_EQ(outcome.updates[7], outcome.updates[0]);
    // The image suite message already ends in a newline, so the log shows a blank line after it.
    EXPECT_THAT(outcome.log, ::testing::HasSubstr("Determining series: \nFeature set: \nImage Suite: none\n\n"));
    EXPECT_THAT(outcome.log, ::testing::EndsWith("\n\nChapter content processing finished.\n\n"));
    EXPECT_EQ(outcome.log.find("Preparing content for: mod\n"), 0u);
    // With the heading found at offset 0 above, a last match elsewhere proves that a second
    // heading follows. The second run therefore added to the log and did not overwrite it.
    EXPECT_NE(outcome.log.rfind("Preparing content for: mod\n"), 0u);

    // Looks for the old file and not for the folder, so the check holds even where a run makes the
    // folder again.
    for (const char *folder : generated)
        EXPECT_FALSE(QFileInfo::exists(at(folder) + "/old.txt")) << folder;
    for (const char *kept : {"html/keep.html", "html/fonts/keep.woff", "js/app/keep.js", "images/own.png"})
        EXPECT_EQ(read(kept), "kept") << kept;
    EXPECT_FALSE(QFileInfo::exists(at("References"))) << "feature set other splits no linked content";

    // The questions page is made from chapter.xml first, by the pipeline's runner.
    const auto calls = java.calls();
    // One java call for each run, although chapter.xml could not be parsed.
    ASSERT_EQ(calls.size(), 2u);
    // Compares the complete argument list in order. The output goes to questions.html in
    // instructions_source, beside the hand-written sources.
    EXPECT_EQ(calls[0], (Names{"-cp", "/opt/x slt/saxon9.jar:/opt/x slt/resolver.jar",
                               "-Dxml.catalog.files=/opt/x slt/dtd/xhtmlcatalog.xml", "net.sf.saxon.Transform",
                               "-x:org.apache.xml.resolver.tools.ResolvingXMLReader",
                               "-y:org.apache.xml.resolver.tools.ResolvingXMLReader",
                               "-r:org.apache.xml.resolver.tools.CatalogResolver",
                               "-s:" + str(at("instructions_source/chapter.xml")),
                               "-xsl:/opt/x slt/chapter_to_questiongroup_HTML.xsl",
                               "-o:" + str(at("instructions_source/questions.html"))}));
}

TEST_F(PrepareChapterRun, AChapterNestedPastTheReadersBoundIsNamedAndNotBuilt)
{
    // One level past what the XML reader takes: named with its place, and the
    // run goes on without settings, as for a malformed file.
    QByteArray text = "<chapter><feature_set>scene_based</feature_set>";
    // Writes 1000 nested d elements. With chapter as level 1 the innermost one is at level 1001,
    // the first level that is refused.
    for (int level = 1; level < 1001; ++level)
        text += "<d>";
    for (int level = 1; level < 1001; ++level)
        text += "</d>";
    text += "</chapter>";
    put(at("instructions_source/chapter.xml"), text);

    const RunOutcome outcome = run(jovString(module()), jovString(), 1);
    EXPECT_TRUE(outcome.ok);
    ASSERT_GE(outcome.updates.size(), 3u);
    // Only the length counts here, so spaces replace the 999 accepted d tags. The prefix has 47
    // characters and 999 * 3 adds 2997, which makes 3044. The refused tag fills columns 3045 to
    // 3047, and the message gives 3047, the column of its closing bracket.
    const std::string opening = "<chapter><feature_set>scene_based</feature_set>" + std::string(999 * 3, ' ');
    EXPECT_EQ(outcome.updates[1], "Error: " + str(at("instructions_source/chapter.xml")) + ", line 1, column "
                                      + std::to_string(opening.size() + 3)
                                      + ": elements nested more than 1000 levels deep\n");
    EXPECT_EQ(outcome.updates[3], "Feature set: ") << "no setting is read from the refused file";
}

// Follows the markers through the split: SECTION, PAGE and EXTENSION each name the page that
// starts there, and QUESTIONGROUP pulls in a group from the questions page.
TEST_F(PrepareChapterRun, SplitsTheSourcesAndMergesTheirTagMaps)
{
    putChapter("<feature_set>other</feature_set>");
    // Text for the questions page that the java step would make. The group name growth has to
    // match the marker in instructions.html, or the question would not reach Intro.html.
    java.write(0, 0, "<html><body>\n<!-- QUESTIONGROUP growth -->\n<p>How fast?</p>\n</body></html>\n");
    // The QUESTIONGROUP marker stands before PAGE Second, so the question belongs to Intro.html.
    put(at("instructions_source/instructions.html"),
        "<html>\n<head>\n<title>Pond</title>\n</head>\n<body>\n<!-- SECTION Intro Start -->\n<p>intro</p>\n"
        "<!-- QUESTIONGROUP growth -->\n<!-- PAGE Second -->\n<p>second</p>\n</body>\n</html>\n");
    put(at("instructions_source/wrappers.html"),
        "<html>\n<head>\n<title>Pond</title>\n</head>\n<body>\n<!-- PAGE Wrap -->\n<p>wrap</p>\n</body>\n</html>\n");
    put(at("instructions_source/extensions.html"),
        "<html>\n<head>\n<title>Pond</title>\n</head>\n<body>\n<!-- EXTENSION More -->\n<p>more</p>\n</body>\n"
        "</html>\n");
    ASSERT_TRUE(run().ok);

    for (const char *page : {"Intro.html", "Second.html", "Wrap.html", "More.html"})
        EXPECT_TRUE(QFileInfo::exists(at("instructions/") + page)) << page;
    EXPECT_THAT(read("instructions/Intro.html"), ::testing::HasSubstr("<p>How fast?</p>"));
    EXPECT_THAT(read("file_list.xml"), ::testing::HasSubstr("<File>Intro.html</File>"));

    // The unique_ptr deletes the tree that readFromFile returns. The entries are used only while
    // it lives.
    std::unique_ptr<jovTools::jovXMLElement> merged(
        jovTools::jovXMLElement::readFromFile(jovString(at("tag-filename_map.xml"))));
    ASSERT_TRUE(merged);
    Names tags;
    for (const jovTools::jovXMLElement *entry : merged->getChildren(jovString("TagFile")))
        tags.push_back(str(entry->getChildValue("Tag")));
    ASSERT_EQ(tags.size(), 3u) << "the wrappers add no entry";
    // The two instructions pages may come in either order, but the extension entry must follow
    // them, so the merge keeps the order of the maps.
    EXPECT_THAT(Names(tags.begin(), tags.begin() + 2), ::testing::UnorderedElementsAre("Intro", "Second"));
    EXPECT_EQ(tags[2], "More");
}

TEST_F(PrepareChapterRun, OptionalPartsThatAreMissingGetANoteOnALineOfItsOwn)
{
    // Only instructions, and a common folder with templates alone.
    putChapter("<feature_set>other</feature_set>");
    put(at("instructions_source/instructions.html"),
        "<html>\n<head>\n<title>Pond</title>\n</head>\n<body>\n<!-- SECTION Intro Start -->\n<p>intro</p>\n"
        "</body>\n</html>\n");
    put(labs() + "/common/templates/a.xml", "a");
    const RunOutcome outcome = run();
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(read("shared/templates/a.xml"), "a");

    // Missing optional parts must be logged as notes, not as errors.
    EXPECT_EQ(outcome.log.find("ERROR"), std::string::npos) << outcome.log;
    const std::string source = str(at("instructions_source"));
    for (const std::string &note :
         {"NOTE: No optional source " + source + "/wrappers*.html, nothing to split\n",
          "NOTE: No optional source " + source + "/extensions*.html, nothing to split\n"})
        EXPECT_THAT(outcome.log, ::testing::HasSubstr(note));
    // The leading newline in the expected text makes sure that the note begins its line and is not
    // joined to the message before it.
    for (const char *folder : {"css", "xml", "js/app", "js/vornik", "js/lib"})
        EXPECT_THAT(outcome.log, ::testing::HasSubstr("\nNOTE: Optional source directory not present, nothing copied: "
                                                      + str(labs()) + "/common/" + folder + "\n"));
    // Every message starts a line of its own.
    for (const char *start : {"NOTE:", "Copying files/directories:", "Splitting content"}) {
        // In this loop at is an offset into the log and hides the path helper of the same name.
        // Reading at - 1 relies on the log opening with "Preparing content for", so that none of
        // these starts is found at offset 0.
        for (size_t at = outcome.log.find(start); at != std::string::npos; at = outcome.log.find(start, at + 1))
            EXPECT_EQ(outcome.log[at - 1], '\n') << start << " at " << at << " in " << outcome.log;
    }
}

TEST_F(PrepareChapterRun, LinkedContentOnlyForSceneBasedChapters)
{
    // Only the first of these three library files should arrive: pages directly in the Definitions
    // folder of the series count, other file types and subfolders do not.
    put(labs() + "/folivant_library/ponds/Definitions/lib.html", "library definition");
    put(labs() + "/folivant_library/ponds/Definitions/lib.txt", "not a page");
    put(labs() + "/folivant_library/ponds/Definitions/deep/sub.html", "not below");
    put(at("instructions_source/references.html"),
        "<html>\n<head>\n<title>Refs</title>\n</head>\n<body>\n<!-- PAGE Ref1 -->\n<p>r</p>\n</body>\n</html>\n");
    put(at("instructions_source/hints.html"),
        "<html>\n<head>\n<title>Hints</title>\n</head>\n<body>\n<!-- PAGE Hint1 -->\n<p>h</p>\n</body>\n</html>\n");
    struct Case
    {
        const char *featureSet;
        bool linked;
    };
    // The order matters. The scene_based case runs first and fills the three folders, so the later
    // cases also show that a run removes them again. "Scene_based" shows that the comparison is
    // case-sensitive.
    for (const Case &c : {Case{"scene_based", true}, Case{"Scene_based", false}, Case{"kwo_wb", false}}) {
        // The series value ponds selects the library folder of the same name written above.
        putChapter(QByteArray("<series>ponds</series><feature_set>") + c.featureSet + "</feature_set>");
        ASSERT_TRUE(run().ok) << c.featureSet;
        if (!c.linked) {
            for (const char *folder : {"References", "Definitions", "Hints"})
                EXPECT_FALSE(QFileInfo::exists(at(folder))) << c.featureSet << " " << folder;
            continue;
        }
        // References holds a references.html beside the split page, while Hints holds the split
        // page alone.
        EXPECT_EQ(filesIn(at("References")), (Names{"Ref1.html", "references.html"})) << c.featureSet;
        EXPECT_EQ(treeOf(at("Definitions")), (Names{"lib.html"})) << c.featureSet;
        EXPECT_EQ(filesIn(at("Hints")), (Names{"Hint1.html"})) << c.featureSet;
    }
}

// Runs five settings against one full common folder and compares the complete folder listings, so
// an extra file fails as surely as a missing one.
TEST_F(PrepareChapterRun, SharedResourcesFollowTheFeatureSetAndImageSuite)
{
    putCommon();
    struct Case
    {
        const char *settings;
        Names images;
        // Folder whose same.png must win the name collision. Empty means that no image is expected
        // and the check is skipped.
        std::string sameImageFrom;
        Names styleSheets;
        bool htmlFolders;
    };
    // With tut_cell the images of all come first and the suite replaces same.png. "Scene_based" is
    // handled like other. The exact scene_based ignores its suite, so base.png is absent. kwo_wb
    // takes its own images without those of all. An unknown suite copies no images, not even
    // all.png, and only the four basic style sheets.
    const std::vector<Case> cases{
        {"<feature_set>other</feature_set><image_suite>tut_cell</image_suite>",
         {"all.png", "same.png", "tut_cell.png"},
         "tut_cell",
         {"buttons.css", "contents_menu_drawer.css", "math.css", "menu_tutorial.css", "question_progress.css",
          "tutorial_base.css"},
         false},
        {"<feature_set>Scene_based</feature_set><image_suite>tut_cell</image_suite>",
         {"all.png", "same.png", "tut_cell.png"},
         "tut_cell",
         {"buttons.css", "contents_menu_drawer.css", "math.css", "menu_tutorial.css", "question_progress.css",
          "tutorial_base.css"},
         false},
        {"<feature_set>scene_based</feature_set><image_suite>base</image_suite>",
         {"all.png", "same.png", "scene_based.png"},
         "scene_based",
         {"annotations.css", "buttons.css", "contents_menu_drawer.css", "definitions.css", "definitions_ravelund.css",
          "hints.css", "library.css", "math.css", "print.css", "print_annotations.css", "question_progress.css",
          "sb_base.css"},
         true},
        {"<feature_set>kwo_wb</feature_set>",
         {"kwo_wb.png", "same.png"},
         "kwo_wb",
         {"buttons.css", "contents_menu_drawer.css", "kwo_questions.css", "library_kwo.css", "math.css",
          "question_progress.css", "utility.css"},
         true},
        {"<feature_set>other</feature_set><image_suite>no_such_suite</image_suite>", {}, "",
         {"buttons.css", "contents_menu_drawer.css", "math.css", "question_progress.css"},
         false},
    };
    for (const Case &c : cases) {
        // A run leaves existing files in html alone, so without this the last case would still
        // find the folder made by the kwo_wb case before it.
        QDir(at("html")).removeRecursively();
        putChapter(c.settings);
        ASSERT_TRUE(run().ok) << c.settings;
        EXPECT_EQ(filesIn(at("images/shared")), c.images) << c.settings;
        if (!c.sameImageFrom.empty()) {
            EXPECT_EQ(read("images/shared/same.png"), c.sameImageFrom) << c.settings;
        }
        EXPECT_EQ(filesIn(at("css/shared")), c.styleSheets) << c.settings;
        EXPECT_EQ(QFileInfo::exists(at("html")), c.htmlFolders) << c.settings;
        if (c.htmlFolders) {
            // Beside the copies, a scene-based chapter's menus and link lists.
            Names html{"fonts/", "fonts/f.woff", "frame.html", "templates/", "templates/t.html"};
            // The winning image folder serves here as the mark of the scene_based case, the only
            // one that expects these seven further pages.
            if (c.sameImageFrom == "scene_based") {
                html.insert(html.end(), {"Annotations.html", "chapterMenu.html", "definitionLinks.html",
                                         "extensionLinks.html", "hintLinks.html", "sbContents.html", "tocMenu.html"});
                // treeOf's list is compared in order. Sorting by character code puts
                // "Annotations.html" before the lower-case names.
                std::sort(html.begin(), html.end());
            }
            EXPECT_EQ(treeOf(at("html")), html) << c.settings;
        }
    }

    // Templates, XML and scripts, whatever the feature set.
    EXPECT_EQ(treeOf(at("shared")), (Names{"data.xml", "templates/", "templates/a.xml", "templates/deep/",
                                           "templates/deep/b.xml"}));
    // The notes.txt beside app.js in the common folder is not copied.
    EXPECT_EQ(treeOf(at("js/app")), (Names{"app.js"}));
    EXPECT_EQ(treeOf(at("js/vornik")), (Names{"deep/", "deep/w.js", "v.js"}));
}

TEST_F(PrepareChapterRun, AlternateCommonFolderWinsAndRelativeModulePathsWork)
{
    putCommon();
    putCommon(QStringLiteral("common-iOS"));
    // Takes one sheet out of the alternate folder, so that math.css has to come from the plain
    // common folder while the others still come from common-iOS.
    QFile::remove(labs() + "/common-iOS/css/math.css");
    // The suite jov_oqa adds menu.css and folivant_base.css to the four basic sheets, which gives
    // two more names to follow into the alternate folder.
    putChapter("<feature_set>other</feature_set><image_suite>jov_oqa</image_suite>");

    // The module named relative to the current folder.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const RunOutcome outcome = run(jovString("labs/mod"), "common-iOS");
    // The current folder belongs to the whole process, so it is put back before the assertion
    // below can leave the test.
    QDir::setCurrent(current);
    ASSERT_TRUE(outcome.ok);
    // The path is reported as it was given, still relative, and the module name is its last part.
    EXPECT_EQ(outcome.updates[0], "Preparing content for: mod\n\t\tmodule path: labs/mod\n\t\txslt dir: /opt/x slt");
    EXPECT_EQ(read("css/shared/buttons.css"), "common-iOS buttons.css");
    EXPECT_EQ(read("css/shared/math.css"), "common math.css");
    EXPECT_EQ(read("css/shared/menu.css"), "common-iOS menu.css");
    EXPECT_EQ(read("css/shared/folivant_base.css"), "common-iOS folivant_base.css");
}

// The rest of js/lib is copied in each case. MathJax depends on whether an HTML source has a
// script element for it in a place that counts.
TEST_F(PrepareChapterRun, ScriptLibraryKeepsMathJaxOnlyWhenASourceLoadsIt)
{
    putCommon();
    putChapter("<feature_set>other</feature_set>");
    struct Case
    {
        const char *source;
        bool mathJax;
    };
    // A script inside head or body counts, with the full path or the bare file name. In the third
    // case it stands between the closing head tag and the opening body tag, and MathJax is left
    // out.
    const std::vector<Case> cases{
        {"<html><head><title>t</title></head><body><p>no formulas</p></body></html>\n", false},
        {"<html><head><script src=\"js/lib/MathJax/MathJax.js\"></script>\n</head><body></body></html>\n", true},
        {"<html><head></head><script src=\"MathJax.js\"></script><body></body></html>\n", false},
        {"<html><head>\n</head><body>\n<script src=\"MathJax.js\"></script></body></html>\n", true},
    };
    // The expected results alternate, so the third case also shows that the MathJax copied for the
    // second one is removed again.
    for (const Case &c : cases) {
        // Overwrites the same file each time, so only one page source exists in each run. Its name
        // is none of those the other tests split, yet it is still searched.
        put(at("instructions_source/page.html"), c.source);
        ASSERT_TRUE(run().ok) << c.source;
        EXPECT_TRUE(QFileInfo::exists(at("js/lib/other.js"))) << c.source;
        EXPECT_EQ(QFileInfo::exists(at("js/lib/MathJax/MathJax.js")), c.mathJax) << c.source;
    }
}

} // namespace
