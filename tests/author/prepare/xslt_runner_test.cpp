// The XSLT runner's java command lines, log lines and outcomes, with a
// stand-in "java" first on the search path.
#include "PrepareTestSupport.h"

#include "FolderHost.h"
#include "action/ActionManager.h"
#include "action/ApplicationActions.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/xml/jovXMLDocument.h"

#include <QElapsedTimer>


namespace {

using jovTools::jovString;
using preparetest::CollectedLog;
using preparetest::StandInJava;
using preparetest::str;
using vornik::JavaOptions;
using vornik::PrepareChapter;
using vornik::XsltTransformer;

// The class-path options name this reader for both -x, which parses the input, and -y, which
// parses the stylesheet, so one constant serves both expectations.
const std::string kReader = "org.apache.xml.resolver.tools.ResolvingXMLReader";
const std::string kResolver = "org.apache.xml.resolver.tools.CatalogResolver";

// GoogleTest builds a new fixture for every TEST_F, so the temporary folder, the recorded java
// calls and the collected log start afresh in each test.
class XsltRunner : public ::testing::Test
{
protected:
    std::string out(const char *name) const { return str(work.path()) + "/" + name; }

    QTemporaryDir work;
    StandInJava java;
    CollectedLog log;
};

// Compares the argument list that java received, not the logged text, because a wrong split at a
// blank shows only in the list.
TEST_F(XsltRunner, JavaReceivesOneArgumentPerItem)
{
    using Args = std::vector<std::string>;
    const std::string o = out("out.xml");
    struct Case
    {
        // Streamed into the failure messages, so a failing row can be told from the others.
        const char *what;
        std::string input;
        std::string stylesheet;
        // Three cases: empty means saxon9.jar beside the stylesheet, NOJAR leaves out the -jar
        // pair, and other text is handed on as the path after -jar.
        std::string jar;
        std::vector<jovString> parameters;
        // These end up before -s:, while the parameters come after -o:. Java needs that order, as
        // its own options and the main class must precede the processor's arguments.
        std::string options;
        // Holds the arguments alone, without the program name java.
        Args expected;
    };
    // In the last row "-x X" becomes the single argument "-x:X", while "-cp c.jar" stays two,
    // since -cp belongs to java and not to the processor. The quotes around "-Done=a b" keep its
    // blank and are then dropped.
    const std::vector<Case> cases{
        {"no jar: saxon9.jar in the stylesheet's folder", "in.xml", "/a/b/sheet.xsl", "", {}, "",
         {"-jar", "/a/b/saxon9.jar", "-s:in.xml", "-xsl:/a/b/sheet.xsl", "-o:" + o}},
        {"no jar, no folder: saxon9.jar of the current folder", "in.xml", "sheet.xsl", "", {}, "",
         {"-jar", "./saxon9.jar", "-s:in.xml", "-xsl:sheet.xsl", "-o:" + o}},
        {"NOJAR without options", "in.xml", "s.xsl", "NOJAR", {}, "", {"-s:in.xml", "-xsl:s.xsl", "-o:" + o}},
        {"options are one text, split only at blanks", "in.xml", "s.xsl", "NOJAR", {}, "a,b",
         {"a,b", "-s:in.xml", "-xsl:s.xsl", "-o:" + o}},
        {"parameters follow the output in order", "in.xml", "s.xsl", "/j/saxon.jar", {"p=1", "q=2"}, "",
         {"-jar", "/j/saxon.jar", "-s:in.xml", "-xsl:s.xsl", "-o:" + o, "p=1", "q=2"}},
        {"paths and parameters with blanks stay whole", "/my mod/in.xml", "/x dir/s.xsl", "/x dir/saxon9.jar",
         {"modulepath=file:///my mod"}, "",
         {"-jar", "/x dir/saxon9.jar", "-s:/my mod/in.xml", "-xsl:/x dir/s.xsl", "-o:" + o,
          "modulepath=file:///my mod"}},
        {"value options of the processor are joined by a colon", "in.xml", "s.xsl", "NOJAR", {},
         "-cp c.jar net.sf.saxon.Transform -x X -y Y -r R \"-Done=a b\"",
         {"-cp", "c.jar", "net.sf.saxon.Transform", "-x:X", "-y:Y", "-r:R", "-Done=a b", "-s:in.xml", "-xsl:s.xsl",
          "-o:" + o}},
    };
    for (const Case &c : cases) {
        // Drops the calls of the row before, so that lastCall() cannot answer with an old call if
        // this row starts no java.
        java.forget();
        XsltTransformer transformer(log.get());
        EXPECT_TRUE(transformer.transformWithSaxonJar(jovString(c.input.c_str()), jovString(c.stylesheet.c_str()),
                                                      jovString(o.c_str()), jovString(c.jar.c_str()), c.parameters,
                                                      jovString(c.options.c_str())))
            << c.what;
        EXPECT_EQ(java.lastCall(), c.expected) << c.what;
        log.taken();
    }

    // The pipeline's class-path options keep an XSLT folder with a blank whole.
    java.forget();
    // Used here just for its class-path options, which derive from the third argument, the XSLT
    // folder. The jar is NOJAR below because those options bring their own -cp and main class, and
    // java ignores -cp when -jar is given.
    PrepareChapter chapter(jovString(), "/m", "/x dir", jovString());
    XsltTransformer transformer(log.get());
    EXPECT_TRUE(transformer.transformWithSaxonJar("in.xml", "/x dir/s.xsl", jovString(o.c_str()), "NOJAR",
                                                  {"modulepath=file:///m"}, chapter.getClassPathOptions()));
    // Both jars share one argument, joined by the colon that separates class-path entries. The
    // blank in "/x dir" must not cut it.
    EXPECT_EQ(java.lastCall(), (Args{"-cp", "/x dir/saxon9.jar:/x dir/resolver.jar",
                                     "-Dxml.catalog.files=/x dir/dtd/xhtmlcatalog.xml", "net.sf.saxon.Transform",
                                     "-x:" + kReader, "-y:" + kReader, "-r:" + kResolver, "-s:in.xml",
                                     "-xsl:/x dir/s.xsl", "-o:" + o, "modulepath=file:///m"}));
    // The logged form differs from the arguments: "-x", "-y", "-r" and "-s" stand apart from their
    // values by a blank, and "/x dir" has no quotes. Splitting this text again would break the
    // path, so it serves for reading only.
    EXPECT_THAT(log.taken(), ::testing::HasSubstr("\tjava call: java  -cp /x dir/saxon9.jar:/x dir/resolver.jar "
                                                  "-Dxml.catalog.files=/x dir/dtd/xhtmlcatalog.xml "
                                                  "net.sf.saxon.Transform -x "
                                                  + kReader + " -y " + kReader + " -r " + kResolver + " -s in.xml"));
}

TEST_F(XsltRunner, LogsTheTransformTheCallAndTheOutcome)
{
    // The path changes with every run, so the expected log below is put together around it.
    const std::string o = out("out.xml");
    XsltTransformer transformer(log.get());
    // The options "a,,b" are told apart at commas for the log alone: it lists a and b and skips
    // the empty piece between them, while the java call carries "a,,b" as it was given.
    ASSERT_TRUE(transformer.transformWithSaxonJar("in.xml", "/a/b/sheet.xsl", jovString(o.c_str()), "", {"p=1", "q=2"},
                                                  "a,,b"));
    EXPECT_EQ(log.taken(), "\nPerforming Saxon XSLT transform \n"
                           "\tinput file: in.xml\n"
                           "\toutput file: "
                               + o
                               + "\n"
                                 "\tpath to Saxon jar: \n"
                                 "\targ: p=1\n"
                                 "\targ: q=2\n"
                                 "\toption: a\n\n"
                                 "\toption: b\n\n"
                                 "\tjava call: java  -jar /a/b/saxon9.jar a,,b -s in.xml -xsl:/a/b/sheet.xsl -o:"
                               + o
                               + " p=1 q=2...\n\n"
                                 "Process started\n"
                                 "Process finished with exit code: 0 and exit status: normal\n"
                                 "Process output:\n"
                                 "\t...success\n");
    EXPECT_EQ(str(testsupport::readAll(QString::fromStdString(o))), "<html><body>\n</body></html>\n");
}

// Takes one transformer through three failures in turn: a bad exit code, a timeout and a missing
// program. It also shows that a failed run does not spoil the next one.
TEST_F(XsltRunner, FailuresAreReportedAndAnswerFalse)
{
    const std::string o = out("out.xml");
    // The java call as the error lines repeat it. With no jar and no folder in "t.xsl", the jar is
    // looked for in the current folder, hence "./saxon9.jar".
    const std::string command = "java  -jar ./saxon9.jar -s in.xml -xsl:t.xsl -o:" + o;

    // An exit code other than 0.
    java.write(3, 0, "partial");
    // Kept for all three failures below. The process limits can still be changed after this point,
    // because their setter is static.
    XsltTransformer transformer(log.get());
    EXPECT_FALSE(transformer.transformWithSaxonJar("in.xml", "t.xsl", jovString(o.c_str()), "", {}, ""));
    std::string text = log.taken();
    // The exit status is normal although the code is 3: the status tells whether the process ended
    // by itself, the code whether it was content. Both must be good for an answer of true.
    EXPECT_THAT(text, ::testing::HasSubstr("Process finished with exit code: 3 and exit status: normal\n"));
    EXPECT_THAT(text, ::testing::EndsWith("\t...ERROR: Error or timeout for process: " + command + "\n"));

    // A process that outlives the end limit is killed.
    java.write(0, 30, "");
    // The start limit keeps its usual value, since a slow start is not what is tested. Only the
    // end limit shrinks, to 300 ms, so the timeout comes quickly.
    XsltTransformer::setProcessLimits(XsltTransformer::kStartLimitMs, 300);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(transformer.transformWithSaxonJar("in.xml", "t.xsl", jovString(o.c_str()), "", {}, ""));
    EXPECT_LT(timer.elapsed(), 10000);
    text = log.taken();
    EXPECT_THAT(text, ::testing::HasSubstr("\t...ERROR: Error or timeout for process: " + command + "\n"));
    // Qt reports a killed process as crashed, so this line shows that the runner ended it and did
    // not leave it behind.
    EXPECT_THAT(text, ::testing::HasSubstr("exit status: crashed\n"));
    const qint64 pid = java.lastPid();
    // Must hold before the next check: without a real process id the /proc path would not exist
    // either, and the test would pass without having looked at anything.
    ASSERT_GT(pid, 0);
    // On Linux a running process has a folder under /proc, so its absence shows that the kill was
    // completed before the call returned.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) << "the stand-in still runs";

    // No java on the search path.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(work.path()));
    EXPECT_FALSE(transformer.transformWithSaxonJar("in.xml", "t.xsl", jovString(o.c_str()), "", {}, ""));
    // The environment belongs to the whole test process, so the old value comes back before the
    // expectations and before later tests need it.
    qputenv("PATH", path);
    text = log.taken();
    EXPECT_THAT(text, ::testing::HasSubstr("Process error: failed to start\n"));
    // A failed start ends with its own message, distinct from the "Error or timeout" of a process
    // that did run.
    EXPECT_THAT(text, ::testing::EndsWith("\t...ERROR: Unable to start process: " + command + "\n"));
}

// The processor overflows its stack on a stylesheet nested past the XML
// reader's bound: such a stylesheet is refused with its place, and java is
// not started; one at the bound is handed on, and so is a deep input, which
// the processor reads.
TEST_F(XsltRunner, FilesNestedPastTheReadersBoundAreNotHandedToJava)
{
    // The positions below follow this constant, but the expected message spells out 1000, so
    // changing the bound also means changing that text.
    const int bound = jovTools::jovXMLDocument::kMaxElementDepth;
    // The stylesheet and template elements make two levels and the loops add depth - 1 more, so
    // the text is depth + 1 levels deep. With a bound of 1000, nested(999) reaches exactly 1000
    // levels and nested(1000) reaches 1001.
    auto nested = [](int depth) {
        QByteArray text = "<?xml version=\"1.0\"?>\n<xsl:stylesheet version=\"2.0\" "
                          "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n<xsl:template match=\"/\">";
        for (int i = 1; i < depth; ++i)
            text += "<b>";
        for (int i = 1; i < depth; ++i)
            text += "</b>";
        return text + "</xsl:template></xsl:stylesheet>\n";
    };
    const QString flat = work.path() + "/flat.xml";
    ASSERT_TRUE(testsupport::writeAll(flat, "<pond/>\n"));
    // The blank in the name also checks that such a path is handed on whole.
    const QString atBound = work.path() + "/at bound.xsl";
    ASSERT_TRUE(testsupport::writeAll(atBound, nested(bound - 1)));
    const QString deep = work.path() + "/deep.xsl";
    ASSERT_TRUE(testsupport::writeAll(deep, nested(bound)));
    // Reading stops at the end of the 999th "<b>" of line 3, the first element too deep.
    const std::string place = ", line 3, column " + std::to_string(24 + 3 * (bound - 1))
                              + ": elements nested more than 1000 levels deep; the processor is not started\n";
    const std::string o = out("out.html");

    XsltTransformer transformer(log.get());
    struct Case
    {
        QString input;
        QString stylesheet;
        QString refused; // empty: java runs
    };
    // The third row uses the refused stylesheet as the input, and java runs. The bound is thus
    // applied to the stylesheet and not to the input.
    for (const Case &c : std::vector<Case>{{flat, atBound, QString()}, {flat, deep, deep}, {deep, atBound, QString()}}) {
        SCOPED_TRACE(str(c.input) + " with " + str(c.stylesheet));
        // The count of calls below is meant for this row alone.
        java.forget();
        const bool ran = transformer.transformWithSaxonJar(jovString(c.input), jovString(c.stylesheet),
                                                           jovString(o.c_str()), "NOJAR", {}, jovString());
        const std::string text = log.taken();
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(ran) << text;
            EXPECT_EQ(java.calls().size(), 1u);
            continue;
        }
        EXPECT_FALSE(ran);
        // The log could claim a refusal after java had already run; the empty list of calls shows
        // that the check comes before the start.
        EXPECT_TRUE(java.calls().empty());
        // The refusal names the stylesheet's path first and then the place, so an author can find
        // the element in the file.
        EXPECT_THAT(text, ::testing::EndsWith("\t...ERROR: " + str(c.refused) + place)) << text;
    }
}

// Goes through PrepareChapter instead of the transformer, so it covers the options that the
// chapter adds by itself and the log file that it writes.
TEST_F(XsltRunner, PipelineRunsWithTheXsltFoldersJarsAndCatalog)
{
    const std::string o = out("module.json");
    const QString logFile = work.path() + "/log.txt";
    {
        // The inner block destroys the chapter before its log file is read further down, so the
        // file is no longer in use by then.
        PrepareChapter chapter(jovString(logFile), "/a/b/mod", "/x s", jovString());
        std::vector<QString> updates;
        // Collects messages meant for the user. The list must stay empty, because the transform
        // reports to the log file alone.
        QObject::connect(&chapter, &PrepareChapter::processingUpdate, [&](const QString &m) { updates.push_back(m); });

        // Here the parameters are one text: it is cut at the blank between the two, and the quotes
        // around each value are removed, so keep-json-in-elements="true" arrives as
        // keep-json-in-elements=true.
        EXPECT_TRUE(chapter.folivant2Transform("/a/b/mod/in put.xml", "/x s/json.xsl", jovString(o.c_str()),
                                               "keep-json-in-elements=\"true\" skip-root=\"true\""));
        EXPECT_EQ(java.lastCall(),
                  (std::vector<std::string>{"-cp", "/x s/saxon9.jar:/x s/resolver.jar",
                                            "-Dxml.catalog.files=/x s/dtd/xhtmlcatalog.xml", "net.sf.saxon.Transform",
                                            "-x:" + kReader, "-y:" + kReader, "-r:" + kResolver,
                                            "-s:/a/b/mod/in put.xml", "-xsl:/x s/json.xsl", "-o:" + o,
                                            "keep-json-in-elements=true", "skip-root=true"}));
        EXPECT_TRUE(updates.empty()) << "the runner only logs";

        // Parameters given as arguments stay whole.
        JavaOptions parameter{"modulepath=file:///a b/mod", {"modulepath=file:///a b/mod"}};
        // JavaOptions pairs a readable text with a ready list of arguments. The list is what java
        // gets: cutting the text at its blank would have left "b/mod" as the last argument.
        EXPECT_TRUE(chapter.folivant2Transform("c.xml", "/x s/q.xsl", jovString(o.c_str()), parameter));
        EXPECT_EQ(java.lastCall().back(), "modulepath=file:///a b/mod");
    }
    // Paths stand in quotes here, unlike in the transformer's own log text, and no heading
    // precedes the call. Only the beginning is compared, because the second transform is logged
    // after it.
    EXPECT_THAT(str(testsupport::readAll(logFile)),
                ::testing::StartsWith("\tjava call: java -cp \"/x s/saxon9.jar:/x s/resolver.jar\" "
                                      "-Dxml.catalog.files=\"/x s/dtd/xhtmlcatalog.xml\" net.sf.saxon.Transform -x \""
                                      + kReader + "\" -y \"" + kReader + "\" -r \"" + kResolver
                                      + "\" -s \"/a/b/mod/in put.xml\" -xsl:\"/x s/json.xsl\" -o:\"" + o
                                      + "\" keep-json-in-elements=\"true\" skip-root=\"true\"...\n\n"
                                        "Process started\n"));

    // The printable instructions' base command and its arguments.
    PrepareChapter printable(jovString(), "/a/b/mod", "/x", jovString());
    // The base stops at the input file. The stylesheet, the output and the parameters differ from
    // one printable command to the next and are added behind it.
    EXPECT_EQ(printable.getMakePrintableBaseString(),
              jovString(("java -cp /x/saxon9.jar:/x/resolver.jar -Dxml.catalog.files=/x/dtd/xhtmlcatalog.xml "
                         "net.sf.saxon.Transform -x "
                         + kReader + " -y " + kReader + " -r " + kResolver + " -s /a/b/mod/linked_content_map.xml")
                            .c_str()));
    QStringList expected{"-cp",
                         "/x/saxon9.jar:/x/resolver.jar",
                         "-Dxml.catalog.files=/x/dtd/xhtmlcatalog.xml",
                         "net.sf.saxon.Transform",
                         QString::fromStdString("-x:" + kReader),
                         QString::fromStdString("-y:" + kReader),
                         QString::fromStdString("-r:" + kResolver),
                         "-s:/a/b/mod/linked_content_map.xml"};
    // The list must match the text above item by item, with the processor's values joined by a
    // colon. One is for the log, the other for starting java.
    EXPECT_EQ(printable.getMakePrintableBaseArguments(), expected);
}

// Java does not tell what a stylesheet read besides its input: what it made
// is a page's file when a page could have written the input, the stylesheet
// or anything in the folders it reads in by the names it was given (the
// input's, the stylesheet's, and one a parameter names), as it is met there;
// else the lab's, also when the output was a page's before. A page's file
// that is gone, or that the transformation's run writes anew later, is
// nothing it read.
TEST_F(XsltRunner, WhatJavaMadeIsThePagesWhenItMayHaveReadAPagesFile)
{
    const QString root = work.path();
    // Supplies the base and save folders by which files are judged to be a page's. The action
    // manager receives its address, so it must stay alive until the host is cleared at the end.
    testsupport::FolderHost host;
    host.baseDir = jovString(root + "/base");
    host.saveDir = jovString(root + "/save");
    vornik::ActionManager::setHost(&host);
    // As the program installs it.
    jovTools::pagefiles::setPageChosenFiles(&vornik::appactions::isLabQuestionFile);
    // Writes a small file without noting it as a page's. A failed assertion leaves just this
    // lambda, not the test.
    const auto put = [&root](const QString &name) {
        ASSERT_TRUE(testsupport::writeAll(root + "/" + name, "<x/>"));
    };
    // A file the lab wrote from a page's text.
    const auto pages = [&root, &put](const QString &name) {
        put(name);
        jovTools::pagefiles::notePageTextFile(jovString(root + "/" + name));
    };
    // Not noted as page text: it counts as a page's because it lies in the save folder. The row
    // with the link relies on that.
    put("save/page.xml");
    put("base/labs/pond/json/modules-pond-questions.json");
    struct Row
    {
        const char *what;
        QString folder; // of the input, the stylesheet and the output, each made here
        // Runs after in.xml and s.xsl have been written, so it may replace either of them with a
        // page's file.
        std::function<void(const QString &folder)> plant;
        // The expected answer for the output: true when a page could have written something that
        // the transformation may have read.
        bool page;
        std::vector<jovString> parameters = {};
        bool holdsSaveFolder = false; // the folder holds the save folder
        QStringList unwritten = {};   // below the folder: what the run writes anew later
    };
    // The first row is the counterpart to the "named" row: "p=abc" names no folder, and its
    // modulepath leads to the lab's own files, so parameters alone do not make the output a
    // page's.
    const std::vector<Row> rows = {
        {"the lab's files", "lab", [](const QString &) {}, false,
         {"p=abc", "modulepath=file://" + jovString(root + "/lab")}},
        {"a page's input", "input", [&](const QString &f) { pages(f + "/in.xml"); }, true},
        {"a page's stylesheet", "sheet", [&](const QString &f) { pages(f + "/s.xsl"); }, true},
        {"a page's file beside them", "beside", [&](const QString &f) { pages(f + "/other.xml"); }, true},
        {"a page's file deeper below", "deep", [&](const QString &f) { pages(f + "/a/b/c.xml"); }, true},
        {"a page's file in a folder a parameter names", "named", [&](const QString &) { pages("mod/sub/x.xml"); },
         true, {"modulepath=file://" + jovString(root + "/mod")}},
        {"a link to a page's file", "linked",
         [&](const QString &f) { QFile::link(root + "/save/page.xml", root + "/" + f + "/link.xml"); }, true},
        {"the lab's question file a page writes", "base/labs/pond/json", [](const QString &) {}, true},
        {"the save folder below", "holds", [](const QString &) {}, true, {}, true},
        {"an output that was a page's, from the lab's files", "again", [&](const QString &f) { pages(f + "/out.xml"); },
         false},
        {"a page's file beside them, gone since", "gone",
         [&](const QString &f) {
             // The path is noted and the file then removed. The note outlives the file, so the
             // answer must also depend on whether the file still exists.
             pages(f + "/other.xml");
             QFile::remove(root + "/" + f + "/other.xml");
         },
         false},
        {"a page's file beside them the run writes anew later", "later",
         [&](const QString &f) { pages(f + "/later.xml"); }, false, {}, false, {"later.xml"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = root + "/" + row.folder;
        put(row.folder + "/in.xml");
        put(row.folder + "/s.xsl");
        row.plant(row.folder);
        // The "holds" row moves the save folder below the folder being read. It is empty there,
        // yet the answer is true, since a page could write into it.
        host.saveDir = jovString(row.holdsSaveFolder ? folder + "/save" : root + "/save");
        QDir().mkpath(host.saveDir.toQString());
        const jovString output(folder + "/out.xml");
        XsltTransformer transformer(log.get());
        // Lists what the run is still going to write. Such a file may lie on disk from an earlier
        // run, but the transformation's result is not to be judged by it.
        std::vector<jovString> unwritten;
        for (const QString &name : row.unwritten)
            unwritten.emplace_back(folder + "/" + name);
        // The output belongs to the list until it has been tried. This is why the "again" row
        // answers false although its old out.xml was a page's.
        unwritten.push_back(output);
        // Passed as a pointer and changed by the transformer, so the vector must outlive the call
        // below.
        transformer.setUnwritten(&unwritten);
        ASSERT_TRUE(transformer.transformWithSaxonJar(jovString(folder + "/in.xml"), jovString(folder + "/s.xsl"),
                                                      output, XsltTransformer::kNoJar, row.parameters, jovString()));
        EXPECT_EQ(vornik::appactions::pageCouldHaveWritten(output), row.page);
        // Tried, the output counts for the rest of the run.
        EXPECT_EQ(unwritten.size(), size_t(row.unwritten.size()));
        // The mark on the output is kept outside the transformer, so it is cleared here and cannot
        // reach into later rows or tests.
        jovTools::pagefiles::forgetPageTextFile(output);
    }
    // The host is a local object, so the manager must not keep its address once the test returns.
    vornik::ActionManager::setHost(nullptr);
}

} // namespace
