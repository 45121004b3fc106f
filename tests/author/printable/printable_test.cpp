// The printable instructions: five java commands on the linked content map,
// each started with a list of arguments and its exit code examined; their
// batch mode; and the three printable stylesheets run by the real processor.
#include "../prepare/PrepareTestSupport.h"
#include "../tools/ToolsTestSupport.h"

#include "author/prepare/PrepareChapter.h"

#include <QDomDocument>

namespace {

using jovTools::jovString;
using preparetest::str;
using Args = std::vector<std::string>;

// The signals of one run, counted.
struct RunSignals
{
    // The lambdas hold this object's address. A copy therefore keeps the counts reached so far but
    // receives no further signals.
    explicit RunSignals(vornik::PrepareChapter &chapter)
    {
        QObject::connect(&chapter, &vornik::PrepareChapter::processingUpdate,
                         [this](const QString &message) { updates.push_back(str(message)); });
        // The two counters differ when a run stops early: runEnded is still sent then, while
        // processingFinished is not.
        QObject::connect(&chapter, &vornik::PrepareChapter::processingFinished, [this] { ++finished; });
        QObject::connect(&chapter, &vornik::PrepareChapter::runEnded, [this] { ++ended; });
    }
    std::vector<std::string> updates;
    int finished = 0;
    int ended = 0;
};

// The first eight arguments of every command, for the XSLT folder "/x" and the module "/a/b/mod".
// Tests that compare with it must build their chapter from these same two paths.
const Args kBase = {"-cp",
                    "/x/saxon9.jar:/x/resolver.jar",
                    "-Dxml.catalog.files=/x/dtd/xhtmlcatalog.xml",
                    "net.sf.saxon.Transform",
                    "-x:org.apache.xml.resolver.tools.ResolvingXMLReader",
                    "-y:org.apache.xml.resolver.tools.ResolvingXMLReader",
                    "-r:org.apache.xml.resolver.tools.CatalogResolver",
                    "-s:/a/b/mod/linked_content_map.xml"};

// Works on a copy, so the shared base stays as it is for the next expectation.
Args withBase(const Args &tail)
{
    Args all = kBase;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

// Checks one successful run from three sides: the arguments java received, the signals sent, and
// the log file.
TEST(PrintableInstrux, RunsFiveCommandsWithTheirArguments)
{
    preparetest::StandInJava java;
    QTemporaryDir logDir;
    const QString logPath = logDir.filePath("log.txt");
    // The result and the signals are declared outside the block, because the chapter has to be
    // gone before its log file is read.
    bool result = false;
    RunSignals *seen = nullptr;
    {
        vornik::PrepareChapter chapter(jovString(logPath), "/a/b/mod", "/x", jovString());
        RunSignals runSignals(chapter);
        result = chapter.makePrintableInstrux();
        // Carries the counts out of the block. The connected object is destroyed there, and this
        // copy has no connection of its own.
        seen = new RunSignals(runSignals);
    }
    // Takes ownership before the first assertion, since a failing ASSERT returns at once and would
    // otherwise leak the copy.
    std::unique_ptr<RunSignals> owned(seen);
    EXPECT_TRUE(result);

    const auto calls = java.calls();
    // Must stop the test when it fails, as the lines below index up to calls[4].
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], withBase({"-xsl:/x/printed_instructionsHTML.xsl", "-o:/a/b/mod/instructions/print_chapter.html",
                                  "modulepath=/a/b/mod"}));
    // Pairs the name used in the output file with the link type in the content map. The order is
    // that in which the commands run.
    const char *kinds[][2] = {{"glossary", "DEFINITION"}, {"extensions", "POPUP"}, {"hints", "HINT"}};
    for (int i = 0; i < 3; ++i) {
        // Call 0 is the chapter, so the kinds start at index 1. For i = 1, calls[2] writes
        // print_extensions.html and selects the links with linktype=POPUP.
        EXPECT_EQ(calls[static_cast<size_t>(i) + 1],
                  withBase({"-xsl:/x/printed_linkedcontentHTML.xsl",
                            std::string("-o:/a/b/mod/instructions/print_") + kinds[i][0] + ".html",
                            "modulepath=/a/b/mod", std::string("linktype=") + kinds[i][1]}));
    }
    // The last output goes into the module folder itself, not into instructions, and is XML rather
    // than a page.
    EXPECT_EQ(calls[4], withBase({"-xsl:/x/save_media_snapshots_script.xsl",
                                  "-o:/a/b/mod/save_media_snapshots_script.xml", "modulepath=/a/b/mod"}));

    // One message announces each of the five commands and a sixth closes the run, so the list also
    // fixes the order of the commands.
    EXPECT_EQ(owned->updates, (std::vector<std::string>{"Creating printable instructions in instructions folder...",
                                                        "Creating printable Glossary in instructions folder...",
                                                        "Creating printable Extensions in instructions folder...",
                                                        "Creating printable Hints in instructions folder...",
                                                        "Creating media snapshots module folder...",
                                                        "Printable instructions processing finished."}));
    EXPECT_EQ(owned->finished, 1);
    EXPECT_EQ(owned->ended, 1);

    // The log shows each command in its readable form.
    const std::string log = str(testsupport::readAll(logPath));
    // The readable form sets -x, -y, -r and -s apart from their values by blanks and puts
    // DEFINITION in quotes, whereas the argument compared above is linktype=DEFINITION without
    // them.
    EXPECT_THAT(log, ::testing::HasSubstr(
                         "\nCreating printable Glossary in instructions folder...\n\n"
                         "java -cp /x/saxon9.jar:/x/resolver.jar -Dxml.catalog.files=/x/dtd/xhtmlcatalog.xml "
                         "net.sf.saxon.Transform -x org.apache.xml.resolver.tools.ResolvingXMLReader -y "
                         "org.apache.xml.resolver.tools.ResolvingXMLReader -r "
                         "org.apache.xml.resolver.tools.CatalogResolver -s /a/b/mod/linked_content_map.xml "
                         "-xsl:/x/printed_linkedcontentHTML.xsl -o:/a/b/mod/instructions/print_glossary.html "
                         "modulepath=/a/b/mod linktype=\"DEFINITION\" ...\n"));
    EXPECT_THAT(log, ::testing::EndsWith("\n\nPrintable instructions processing finished.\n\n"));
    // A run can finish and still have logged a failed command, so the closing line alone does not
    // prove success.
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
}

// Puts a blank into both the module path and the XSLT path, since they enter the command in
// different places.
TEST(PrintableInstrux, PathsWithBlanksStayOneArgument)
{
    preparetest::StandInJava java;
    vornik::PrepareChapter chapter(jovString(), "/my labs/a mod", "/my xslt", jovString());
    ASSERT_TRUE(chapter.makePrintableInstrux());
    const Args first = java.calls().at(0);
    // Eight base arguments and three of the command itself make 11. A path cut at its blank would
    // raise the count, and the indexes below would then point at the wrong items.
    ASSERT_EQ(first.size(), 11u);
    // Two paths with blanks share this argument, which would fall into three pieces if it were
    // split.
    EXPECT_EQ(first[1], "/my xslt/saxon9.jar:/my xslt/resolver.jar");
    EXPECT_EQ(first[7], "-s:/my labs/a mod/linked_content_map.xml");
    EXPECT_EQ(first[10], "modulepath=/my labs/a mod");
}

// A command that starts but ends badly does not stop the run: the other outputs are still
// attempted and the failure shows in the result.
TEST(PrintableInstrux, AFailedCommandIsReportedAndTheRunGoesOn)
{
    preparetest::StandInJava java;
    java.write(3, 0, "failed\n");
    QTemporaryDir logDir;
    const QString logPath = logDir.filePath("log.txt");
    {
        vornik::PrepareChapter chapter(jovString(logPath), "/a/b/mod", "/x", jovString());
        RunSignals runSignals(chapter);
        EXPECT_FALSE(chapter.makePrintableInstrux());
        // The run is finished in spite of the answer false: this signal means that the run went
        // through all its commands, not that they succeeded.
        EXPECT_EQ(runSignals.finished, 1);
        EXPECT_EQ(runSignals.ended, 1);
    }
    // Shows that the first failure did not keep the other four commands from being started.
    EXPECT_EQ(java.calls().size(), 5u);
    const std::string log = str(testsupport::readAll(logPath));
    EXPECT_THAT(log, ::testing::HasSubstr("Error: process ended with exit code 3: java -cp /x/saxon9.jar:"));
    EXPECT_THAT(log, ::testing::HasSubstr("Error: process ended with exit code 3: java -cp /x/saxon9.jar:/x/resolver.jar "
                                          "-Dxml.catalog.files=/x/dtd/xhtmlcatalog.xml net.sf.saxon.Transform"));
    // The closing line comes after failed commands too, so a reader of the log has to look for
    // "Error" as well.
    EXPECT_THAT(log, ::testing::EndsWith("\n\nPrintable instructions processing finished.\n\n"));

    // The batch mode answers with its usage and code 1.
    const toolstest::ToolResult run = toolstest::runTool({"printable_instrux", "-module", "/a/b/mod", "-xslt", "/x"});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.printed, ::testing::HasSubstr("Usage: path_to_Quenlark printable_instrux -module"));
    EXPECT_THAT(run.printed, ::testing::Not(::testing::HasSubstr("not available")));
}

// A failed start, unlike a bad exit code, ends the run at once, and the commands after it are not
// tried.
TEST(PrintableInstrux, ACommandThatDoesNotStartStopsTheRun)
{
    preparetest::StandInJava java;
    QTemporaryDir moduleDir;
    const QString module = moduleDir.path();
    ASSERT_TRUE(QDir(module).mkdir("instructions"));
    // The stand-in writes its output, then takes away its own right to run:
    // the second command cannot start. Only the stand-in's folder is searched.
    const QByteArray folder = QFile::encodeName(java.dir.path());
    // Each argument goes on a line of its own and a line "--" closes the call, which is the form
    // calls() reads back. ${a#-o:} strips the prefix to get the output path. The script names
    // /bin/chmod in full because the search path will hold no other folder.
    const QByteArray script = "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + folder + "/args.txt'; done\n"
                              "printf -- '--\\n' >> '" + folder + "/args.txt'\n"
                              "for a in \"$@\"; do case \"$a\" in -o:*) printf 'page\\n' > \"${a#-o:}\";; esac; done\n"
                              "/bin/chmod a-x \"$0\"\n"
                              "exit 0\n";
    ASSERT_TRUE(testsupport::writeAll(java.dir.path() + "/java", script));
    // The first command needs the right to execute. The script then removes it for everyone, so
    // starting the second command fails even for a privileged user.
    QFile::setPermissions(java.dir.path() + "/java", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", folder);

    const QString logPath = moduleDir.filePath("log.txt");
    {
        vornik::PrepareChapter chapter(jovString(logPath), jovString(module), "/x", jovString());
        RunSignals runSignals(chapter);
        EXPECT_FALSE(chapter.makePrintableInstrux());
        // No finished signal, because the run broke off, but exactly one ended signal, so whoever
        // waits for the end is still released.
        EXPECT_EQ(runSignals.finished, 0);
        EXPECT_EQ(runSignals.ended, 1);
        // The chapter and the glossary: a command is announced before it is started, so the one
        // that failed to start has its message too.
        EXPECT_EQ(runSignals.updates.size(), 2u);
    }
    EXPECT_EQ(java.calls().size(), 1u);
    // The output of the command that succeeded stays in place when the run stops later.
    EXPECT_EQ(str(testsupport::readAll(module + "/instructions/print_chapter.html")), "page\n");
    EXPECT_FALSE(QFileInfo::exists(module + "/instructions/print_glossary.html"));
    const std::string log = str(testsupport::readAll(logPath));
    // Compared to the very end, so nothing may follow this error, not even a line break. It quotes
    // the second command, the one that could not start.
    EXPECT_THAT(log, ::testing::EndsWith("Error: Unable to start process: java -cp /x/saxon9.jar:/x/resolver.jar "
                                         "-Dxml.catalog.files=/x/dtd/xhtmlcatalog.xml net.sf.saxon.Transform -x "
                                         "org.apache.xml.resolver.tools.ResolvingXMLReader -y "
                                         "org.apache.xml.resolver.tools.ResolvingXMLReader -r "
                                         "org.apache.xml.resolver.tools.CatalogResolver -s "
                                         + str(module) + "/linked_content_map.xml -xsl:/x/printed_linkedcontentHTML.xsl -o:"
                                         + str(module) + "/instructions/print_glossary.html modulepath=" + str(module)
                                         + " linktype=\"DEFINITION\""));
    EXPECT_EQ(log.find("processing finished"), std::string::npos);
}

// A prepared module: its linked content map and the pages it names.
void writePreparedModule(const QString &module)
{
    // A failed write leaves only the lambda. The function then goes on with the next file, and the
    // failure is still recorded.
    const auto write = [&module](const char *name, const QByteArray &text) {
        ASSERT_TRUE(testsupport::writeAll(module + "/" + name, text));
    };
    // Wetland stands before Rhizome on purpose, so that an alphabetical glossary can be told from
    // one in map order. The ampersand in the section title checks that the text is escaped again
    // on output.
    write("linked_content_map.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<LinkedContentMap module=\"marsh\">\n"
          "  <Section index=\"1\" tag=\"Reeds\" file=\"Reeds.html\" title=\"Reeds &amp; rhizomes\">\n"
          "    <Page index=\"0\" tag=\"Reeds\" file=\"Reeds.html\" folder=\"instructions\" title=\"At the edge\"/>\n"
          "    <Page index=\"1\" tag=\"Spread\" file=\"Spread.html\" folder=\"instructions\" title=\"Spreading\"/>\n"
          "  </Section>\n"
          "  <Link type=\"POPUP\" tag=\"Thatch\" file=\"Thatch.html\" folder=\"instructions\" title=\"Thatching\"/>\n"
          "  <Link type=\"DEFINITION\" tag=\"Wetland\" file=\"Wetland.html\" folder=\"Definitions\" title=\"Wetland\"/>\n"
          "  <Link type=\"DEFINITION\" tag=\"Rhizome\" file=\"Rhizome.html\" folder=\"Definitions\" title=\"Rhizome\"/>\n"
          "  <Link type=\"HINT\" tag=\"Growth\" file=\"Growth.html\" folder=\"Hints\" title=\"Yearly growth\"/>\n"
          "</LinkedContentMap>\n");
    // Has a script in the head and another in the body, to see that neither is printed, and one
    // image for the snapshot script. The escapes c3 a9 are the UTF-8 bytes of an accented e.
    write("instructions/Reeds.html",
          "<html><head><title>x</title><script>setUp();</script></head>\n<body class=\"page\">\n"
          "<h1>At the edge</h1>\n<p>Reeds grow in caf\xc3\xa9 water.<img src=\"../images/reed.png\"/></p>\n"
          "<script type=\"text/javascript\">track();</script>\n</body></html>\n");
    // The video supplies the second medium, of another kind and on another page than the image.
    write("instructions/Spread.html",
          "<html><body><h1>Spreading</h1><p>Rhizomes spread.</p><video src=\"clip.mp4\"></video></body></html>\n");
    write("instructions/Thatch.html", "<html><body><h2>Thatching</h2><p>Roofs of reed.</p></body></html>\n");
    write("Definitions/Wetland.html", "<html><body><h1>Wetland</h1><p>Land under water.</p></body></html>\n");
    write("Definitions/Rhizome.html", "<html><body><h1>Rhizome</h1><p>A root stem.</p></body></html>\n");
    write("Hints/Growth.html", "<html><body><h1>Yearly growth</h1><p>Count the rings.</p></body></html>\n");
}

TEST(PrintableInstrux, TheRealProcessorWritesTheFiveOutputs)
{
    QTemporaryDir dir;
    // The blank in the folder name takes the path through the real java command line and through
    // the stylesheets' own file lookups.
    const QString module = dir.path() + "/my labs/marsh";
    writePreparedModule(module);

    const toolstest::ToolResult run = toolstest::runTool(
        {"printable_instrux", "-module", module, "-xslt", QStringLiteral(VORNIK_SOURCE_DIR "/xslt")});
    // Stops here on failure and shows the program's output, since the files examined below may not
    // exist then.
    ASSERT_EQ(run.code, 0) << run.printed;
    EXPECT_THAT(run.printed, ::testing::HasSubstr("Printable instructions processing finished."));
    EXPECT_EQ(run.printed.find("Error"), std::string::npos) << run.printed;

    const std::string chapter = toolstest::fileText(module + "/instructions/print_chapter.html");
    EXPECT_THAT(chapter, ::testing::HasSubstr("Reeds &amp; rhizomes"));
    // The markup inside the paragraph comes through unchanged, the relative image path included.
    // The accented letter is still the same two UTF-8 bytes.
    EXPECT_THAT(chapter, ::testing::HasSubstr("<p>Reeds grow in caf\xc3\xa9 water.<img src=\"../images/reed.png\"/></p>"));
    // The pages follow each other in the order of the map.
    EXPECT_LT(chapter.find("Reeds grow"), chapter.find("Rhizomes spread."));
    EXPECT_EQ(chapter.find("track()"), std::string::npos);
    EXPECT_EQ(chapter.find("setUp()"), std::string::npos);
    // Thatch is a POPUP link, so its text belongs to the extensions and must stay out of the
    // chapter.
    EXPECT_EQ(chapter.find("Roofs of reed"), std::string::npos);

    const std::string glossary = toolstest::fileText(module + "/instructions/print_glossary.html");
    EXPECT_THAT(glossary, ::testing::HasSubstr("Glossary"));
    // Rhizome comes before Wetland although the map lists them the other way round, so the
    // glossary is sorted.
    EXPECT_LT(glossary.find("A root stem."), glossary.find("Land under water."));
    // The same stylesheet makes the glossary, the extensions and the hints; a hint appearing here
    // would mean that the linktype parameter had no effect.
    EXPECT_EQ(glossary.find("Count the rings"), std::string::npos);
    EXPECT_THAT(toolstest::fileText(module + "/instructions/print_extensions.html"),
                ::testing::HasSubstr("<p>Roofs of reed.</p>"));
    EXPECT_THAT(toolstest::fileText(module + "/instructions/print_hints.html"),
                ::testing::HasSubstr("<p>Count the rings.</p>"));

    QDomDocument script;
    QFile file(module + "/save_media_snapshots_script.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Parsed rather than searched as text, so it must be well-formed XML and the order of
    // attributes does not matter.
    ASSERT_TRUE(script.setContent(&file));
    const QDomNodeList media = script.elementsByTagName("Media");
    // The image in Reeds.html and the video in Spread.html. The exact number matters for the item
    // access below.
    ASSERT_EQ(media.size(), 2);
    EXPECT_EQ(str(media.at(0).toElement().attribute("src")), "../images/reed.png");
    // The snapshot is named after the page, with a number behind it.
    EXPECT_EQ(str(media.at(0).toElement().attribute("snapshot")), "Reeds_1.png");
    EXPECT_EQ(str(media.at(1).toElement().attribute("kind")), "video");
    // The page is given on the element around the medium, which ties each source path to the file
    // it was found in.
    EXPECT_EQ(str(media.at(1).parentNode().toElement().attribute("file")), "Spread.html");
}

// The print pages link the module's shared style sheet only when preparation
// gave the module one (a chapter whose common folder has none gets none).
// The stylesheets run from a copy of the XSLT folder elsewhere find what
// they share beside themselves.
TEST(PrintableInstrux, PrintPagesLinkOnlyAStyleSheetTheModuleHas)
{
    QTemporaryDir dir;
    const QString module = dir.path() + "/labs/marsh";
    writePreparedModule(module);
    const QString xslt = dir.path() + "/my tools/xslt";
    const QDir source(QStringLiteral(VORNIK_SOURCE_DIR "/xslt"));
    // Made before the copying starts, because QFile::copy does not create missing folders. This
    // also creates the xslt folder above it.
    ASSERT_TRUE(QDir().mkpath(xslt + "/dtd"));
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files)) {
        // A link is made anew with the absolute target that Qt reports, so it still leads to the
        // right file from the new place, where a relative target would not.
        if (entry.isSymLink())
            ASSERT_TRUE(QFile::link(entry.symLinkTarget(), xslt + "/" + entry.fileName()));
        else
            ASSERT_TRUE(QFile::copy(entry.filePath(), xslt + "/" + entry.fileName()));
    }
    // The commands point java to dtd/xhtmlcatalog.xml below the XSLT folder, so the copy needs
    // this folder too.
    for (const QFileInfo &entry : QDir(source.filePath("dtd")).entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(entry.filePath(), xslt + "/dtd/" + entry.fileName()));

    // Written without a closing slash, as HTML output leaves the link element open. The path leads
    // from the instructions folder up to the module.
    const std::string link = "<link rel=\"stylesheet\" type=\"text/css\" href=\"../css/shared/library.css\">";
    const char *const pages[] = {"print_chapter.html", "print_glossary.html", "print_extensions.html",
                                 "print_hints.html"};
    // The order matters: the second round creates the style sheet and nothing removes it, so a
    // round without it cannot come after.
    for (const bool hasStyleSheet : {false, true}) {
        SCOPED_TRACE(hasStyleSheet ? "with css/shared/library.css" : "without it");
        if (hasStyleSheet) {
            ASSERT_TRUE(testsupport::writeAll(module + "/css/shared/library.css", "body { margin: 0; }\n"));
        }
        // Both rounds use the same module, so the second one replaces the pages of the first.
        const toolstest::ToolResult run = toolstest::runTool({"printable_instrux", "-module", module, "-xslt", xslt});
        ASSERT_EQ(run.code, 0) << run.printed;
        for (const char *page : pages) {
            const std::string text = toolstest::fileText(module + "/instructions/" + page);
            // Shows that the page was written to its end; in an empty file the link would be
            // missing as well, and the first round would prove nothing.
            EXPECT_THAT(text, ::testing::HasSubstr("</html>")) << page;
            EXPECT_EQ(text.find(link) != std::string::npos, hasStyleSheet) << page << ": " << text;
            // Looks for the bare tag, so a link to some other style sheet, or one written
            // differently, is noticed in the round without the file.
            EXPECT_EQ(text.find("<link") != std::string::npos, hasStyleSheet) << page;
        }
    }
}

// A content map may name files by relative paths. This test sees to it that pages reached outside
// the module folder are left out of every output.
TEST(PrintableInstrux, TheStylesheetsReadNoPageOutsideTheModule)
{
    QTemporaryDir dir;
    const QString module = dir.path() + "/labs/marsh";
    writePreparedModule(module);
    // Lies beside the module folder, one step above it. Its sentence and its image name occur
    // nowhere else, so finding either one shows that the page was read.
    ASSERT_TRUE(testsupport::writeAll(dir.path() + "/labs/outside.html",
                                      "<html><body><h1>Outside</h1><p>Not of this module.<img src=\"o.png\"/></p>"
                                      "</body></html>\n"));
    // A map that names the outside page through ".." steps, in a file name
    // and in a folder, as a page and as each kind of link.
    QByteArray map = testsupport::readAll(module + "/linked_content_map.xml");
    // Both entries lead to labs/outside.html: instructions/../../outside.html has the steps in the
    // file name, and ../outside.html has them in the folder.
    map.replace("  </Section>\n",
                "    <Page index=\"2\" tag=\"Out\" file=\"../../outside.html\" folder=\"instructions\" title=\"O\"/>\n"
                "    <Page index=\"3\" tag=\"Up\" file=\"outside.html\" folder=\"..\" title=\"U\"/>\n"
                "  </Section>\n");
    // The hint divides the steps between both attributes: Hints/.. is the module itself, and
    // ../outside.html then leaves it. A check of one attribute alone would not see the whole path.
    map.replace("</LinkedContentMap>",
                "  <Link type=\"POPUP\" tag=\"Out\" file=\"../../outside.html\" folder=\"instructions\" title=\"O\"/>\n"
                "  <Link type=\"DEFINITION\" tag=\"Up\" file=\"outside.html\" folder=\"..\" title=\"U\"/>\n"
                "  <Link type=\"HINT\" tag=\"Out\" file=\"../outside.html\" folder=\"Hints/..\" title=\"O\"/>\n"
                "</LinkedContentMap>");
    ASSERT_TRUE(testsupport::writeAll(module + "/linked_content_map.xml", map));

    const toolstest::ToolResult run = toolstest::runTool(
        {"printable_instrux", "-module", module, "-xslt", QStringLiteral(VORNIK_SOURCE_DIR "/xslt")});
    // The run still succeeds, so an outside page is passed over and is not treated as an error.
    ASSERT_EQ(run.code, 0) << run.printed;
    // Pairs every output with something from the module's own pages. This proves that the output
    // was written and that the proper entries were kept.
    const std::vector<std::pair<const char *, const char *>> outputs = {
        {"instructions/print_chapter.html", "Rhizomes spread."},
        {"instructions/print_extensions.html", "Roofs of reed."},
        {"instructions/print_glossary.html", "A root stem."},
        {"instructions/print_hints.html", "Count the rings."},
        {"save_media_snapshots_script.xml", "clip.mp4"},
    };
    for (const auto &output : outputs) {
        const std::string text = toolstest::fileText(module + "/" + output.first);
        EXPECT_THAT(text, ::testing::HasSubstr(output.second)) << output.first;
        EXPECT_EQ(text.find("Not of this module"), std::string::npos) << output.first;
        // The snapshot script lists media sources and not the pages' sentences, so the image name
        // is what would give the outside page away there.
        EXPECT_EQ(text.find("o.png"), std::string::npos) << output.first;
    }
}

} // namespace
