// "xslt_transformer" and "copy_dir" with their built-in implementations, and
// external programs started without a shell.

#include "CliTestSupport.h"

#include "app/launcher/LauncherFileTools.h"
#include "jovTools/files/jovPageFiles.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>

using clitest::launch;
using clitest::readFile;
using clitest::str;
using clitest::writeFile;

namespace {

// Checks the file tools of the launcher by running them on small trees in a temporary folder and
// comparing exit codes, messages and the files left behind. FileTools holds that folder. FakeJava
// builds on it and points JAVA_HOME at a recording script, so that runs with a processor jar need
// no real Java. CopyDir builds on it with a fixed source tree, and treeOf turns a folder into a
// sorted list that one comparison can check. The stylesheet below prints the name of each page
// followed by a semicolon.
const QByteArray kStylesheet(
    "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/>"
    "<xsl:template match=\"/\">"
    "<xsl:for-each select=\"/Lab/Page\"><xsl:value-of select=\"@name\"/>;</xsl:for-each>"
    "</xsl:template></xsl:stylesheet>");

// Base of the fixtures in this file. The folder belongs to the fixture object, which gtest makes
// anew for each test, so nothing written by one test is seen by the next.
class FileTools : public testing::Test
{
protected:
    QString path(const QString &name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

TEST_F(FileTools, XsltTransformerWritesTheTransformedFile)
{
    ASSERT_TRUE(writeFile(path("in.xml"), "<Lab><Page name=\"intro\"/><Page name=\"methods\"/></Lab>"));
    ASSERT_TRUE(writeFile(path("t.xsl"), kStylesheet));
    ASSERT_TRUE(writeFile(path("bad.xsl"), "<xsl:stylesheet version=\"2.0\" unclosed"));

    // The folder "out" does not exist yet, so the run also shows that the tool makes the folder of
    // its output file.
    clitest::Launch result = launch({"xslt_transformer", "-input", str(path("in.xml")), "-xsl", str(path("t.xsl")),
                                     "-o", str(path("out/result.txt"))});
    EXPECT_EQ(result.code, 0) << result.out;
    // Two pages named intro and methods give "intro;methods;"; trimmed() lets the processor add
    // white space at either end.
    EXPECT_EQ(readFile(path("out/result.txt")).trimmed(), "intro;methods;");

    const std::string usage = "Usage: path_to_Quenlark xslt_transformer -input <input_file_path> -xsl <xsl_path> "
                              "-o <output_path> [-saxon <path_to_saxon_jar>]\n";
    for (const QString &xsl : {QString("bad.xsl"), QString("missing.xsl")}) {
        SCOPED_TRACE(str(xsl));
        result = launch({"xslt_transformer", "-input", str(path("in.xml")), "-xsl", str(path(xsl)), "-o",
                         str(path("never.txt"))});
        EXPECT_EQ(result.code, 1);
        // Has to stop the test when the output is too short: the sizes are unsigned, so the
        // subtraction on the next line would wrap round to a huge start position and substr would
        // throw.
        ASSERT_GE(result.out.size(), usage.size());
        // Compares the end of the output, because a reason may be printed before the usage text.
        EXPECT_EQ(result.out.substr(result.out.size() - usage.size()), usage);
        EXPECT_FALSE(QFile::exists(path("never.txt")));
    }
}

TEST_F(FileTools, XsltTransformerIsQuietOnSuccessAndGivesTheProcessorsReasonOnFailure)
{
    ASSERT_TRUE(writeFile(path("in.xml"), "<Lab><Page name=\"intro\"/></Lab>"));
    ASSERT_TRUE(writeFile(path("broken.xml"), "<Lab>\n<Page name=\"intro\">\n</Lab>\n"));
    ASSERT_TRUE(writeFile(path("t.xsl"), kStylesheet));
    // The unfinished expression "1 +" stands on the third line of the sheet, after the root
    // element and the template, which is the line the message must name.
    ASSERT_TRUE(writeFile(path("expr.xsl"),
                          "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                          "<xsl:template match=\"/\">\n"
                          "<xsl:value-of select=\"1 +\"/>\n"
                          "</xsl:template></xsl:stylesheet>\n"));
    ASSERT_TRUE(writeFile(path("unclosed.xsl"), "<xsl:stylesheet version=\"2.0\"\n unclosed"));

    // gtest allows one stderr capture at a time, so each CaptureStderr must be closed by
    // GetCapturedStderr before the next one starts.
    testing::internal::CaptureStderr();
    const clitest::Launch ok = launch({"xslt_transformer", "-input", str(path("in.xml")), "-xsl", str(path("t.xsl")),
                                       "-o", str(path("ok.txt"))});
    const std::string noise = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok.code, 0) << ok.out;
    EXPECT_EQ(ok.out, "");
    // Standard error is checked apart from the tool's own output, so chatter from the processor
    // would fail the test even though result.out is empty.
    EXPECT_EQ(noise, "");

    struct Case
    {
        const char *input;
        const char *stylesheet;
        std::string place; // the file and line the reason starts with
    };
    const std::vector<Case> cases = {
        {"in.xml", "expr.xsl", str(path("expr.xsl")) + ", line 3"},
        {"in.xml", "unclosed.xsl", str(path("unclosed.xsl")) + ", line 2"},
        {"broken.xml", "t.xsl", str(path("broken.xml")) + ", line 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stylesheet);
        testing::internal::CaptureStderr();
        const clitest::Launch failed = launch({"xslt_transformer", "-input", str(path(c.input)), "-xsl",
                                               str(path(c.stylesheet)), "-o", str(path("never.txt"))});
        // Ends the capture and drops the text; what a failed run writes to standard error is not
        // checked here.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(failed.code, 1);
        const std::string head = "The transformation of " + str(path(c.input)) + " with " + str(path(c.stylesheet))
                                 + " failed: " + c.place;
        // Compares the beginning only, up to the line number, since the words after it are the
        // processor's own.
        EXPECT_EQ(failed.out.substr(0, head.size()), head) << failed.out;
        EXPECT_FALSE(QFile::exists(path("never.txt")));
    }
}

// Instructions the built-in processor would pass over while reporting success
// are refused before it runs, naming the file and line, also in a stylesheet
// taken in through xsl:include; the parts it does not know fail with its own
// reason. Either way the message tells how to run the full processor.
TEST_F(FileTools, XsltTransformerRefusesWhatTheBuiltInProcessorWouldPassOver)
{
    ASSERT_TRUE(writeFile(path("in.xml"), "<Lab><Page name=\"a1\"/><Page name=\"b2\"/></Lab>"));
    auto stylesheet = [](const char *body) {
        return QByteArray("<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                          "<xsl:output method=\"text\"/>\n")
            + body + "\n</xsl:stylesheet>\n";
    };
    ASSERT_TRUE(writeFile(path("analyze.xsl"),
                          stylesheet("<xsl:template match=\"/\">\n<xsl:analyze-string select=\"'a1'\" regex=\"[0-9]\">"
                                     "<xsl:matching-substring>digit</xsl:matching-substring></xsl:analyze-string>"
                                     "</xsl:template>")));
    ASSERT_TRUE(writeFile(path("result.xsl"),
                          stylesheet("<xsl:template match=\"/\">x\n\n<xsl:result-document href=\"other.txt\">y"
                                     "</xsl:result-document></xsl:template>")));
    // The spaces in " yes " are deliberate: the value must count as yes even with white space
    // around it, and the message shows it without the spaces.
    ASSERT_TRUE(writeFile(path("stop.xsl"), stylesheet("<xsl:template match=\"/\"><xsl:if test=\"true()\">\n"
                                                       "<xsl:message terminate=\" yes \">bad input</xsl:message>"
                                                       "</xsl:if>done</xsl:template>")));
    ASSERT_TRUE(writeFile(path("parts/inner.xsl"), stylesheet("<xsl:template match=\"Page\">\n\n\n"
                                                              "<xsl:result-document href=\"p.txt\"/>"
                                                              "</xsl:template>")));
    ASSERT_TRUE(writeFile(path("outer.xsl"), stylesheet("<xsl:include href=\"parts/inner.xsl\"/>\n"
                                                        "<xsl:template match=\"/\"><xsl:apply-templates/>"
                                                        "</xsl:template>")));
    ASSERT_TRUE(writeFile(path("group.xsl"),
                          stylesheet("<xsl:template match=\"/\"><xsl:for-each-group select=\"//Page\" "
                                     "group-by=\"@name\">g</xsl:for-each-group></xsl:template>")));
    // The counterpart to stop.xsl: a message that does not terminate must pass the check, so the
    // refusal depends on the value of the attribute and not on the element alone.
    ASSERT_TRUE(writeFile(path("fine.xsl"), stylesheet("<xsl:template match=\"/\"><xsl:message terminate=\"no\">"
                                                       "note</xsl:message><xsl:value-of select=\"count(//Page)\"/>"
                                                       "</xsl:template>")));

    const std::string hint = "-saxon <path to the processor jar> runs the full one.";
    struct Case
    {
        const char *stylesheet;
        std::string reason; // what follows "failed: "
    };
    // The first four reasons are given in full, as they come from the check made before the run.
    // For group.xsl just the file and line are expected, because the text after them belongs to
    // the processor.
    const std::vector<Case> cases = {
        {"analyze.xsl", str(path("analyze.xsl")) + ", line 4: xsl:analyze-string is not supported"},
        {"result.xsl", str(path("result.xsl")) + ", line 5: xsl:result-document is not supported"},
        {"stop.xsl", str(path("stop.xsl")) + ", line 4: xsl:message with terminate=\"yes\" is not supported"},
        {"outer.xsl", str(path("parts/inner.xsl")) + ", line 6: xsl:result-document is not supported"},
        {"group.xsl", str(path("group.xsl")) + ", line 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stylesheet);
        testing::internal::CaptureStderr();
        const clitest::Launch failed = launch({"xslt_transformer", "-input", str(path("in.xml")), "-xsl",
                                               str(path(c.stylesheet)), "-o", str(path("never.txt"))});
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(failed.code, 1);
        const std::string head = "The transformation of " + str(path("in.xml")) + " with " + str(path(c.stylesheet))
                                 + " failed: " + c.reason;
        EXPECT_EQ(failed.out.substr(0, head.size()), head) << failed.out;
        // The hint is searched for anywhere in the output, as its place depends on how long the
        // reason before it is.
        EXPECT_NE(failed.out.find(hint), std::string::npos) << failed.out;
        EXPECT_FALSE(QFile::exists(path("never.txt")));
    }

    testing::internal::CaptureStderr();
    const clitest::Launch fine = launch({"xslt_transformer", "-input", str(path("in.xml")), "-xsl",
                                         str(path("fine.xsl")), "-o", str(path("fine.txt"))});
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fine.code, 0) << fine.out;
    // The input has two Page elements, so count(//Page) gives 2, which shows that the sheet really
    // ran.
    EXPECT_EQ(readFile(path("fine.txt")).trimmed(), "2");
}

// A stand-in for the Java runtime that records its arguments one per line
// and creates the file named by "-o:".
class FakeJava : public FileTools
{
protected:
    // Builds jdk/bin/java as a shell script and points JAVA_HOME at jdk. The script appends each
    // argument as a line to java.args beside itself, then creates an empty file for an argument
    // starting with "-o:", and ends with the code in FAKE_JAVA_EXIT, or 0 when that is not set.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("JAVA_HOME");
        const QByteArray script = "#!/bin/sh\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; done\n"
                                  "for a in \"$@\"; do case \"$a\" in -o:*) : > \"${a#-o:}\";; esac; done\n"
                                  "exit \"${FAKE_JAVA_EXIT:-0}\"\n";
        ASSERT_TRUE(writeFile(path("jdk/bin/java"), script));
        // The script is started directly as a program, so it needs the execute right, and the read
        // right too because sh has to read it.
        QFile::setPermissions(path("jdk/bin/java"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("JAVA_HOME", path("jdk").toUtf8());
    }
    void TearDown() override
    {
        // A null value means that JAVA_HOME was not set before the test; it is then removed again
        // instead of being left behind as an empty variable.
        if (saved.isNull())
            qunsetenv("JAVA_HOME");
        else
            qputenv("JAVA_HOME", saved);
        // Cleared for the tests that follow in the same process, whose fake runs would otherwise
        // fail with the code set here.
        qunsetenv("FAKE_JAVA_EXIT");
    }
    QStringList recordedArguments() const
    {
        // One entry per line, so "a b" passed as one argument stays one entry, while a split one
        // would show as two. Dropping empty parts removes the piece after the last line break, but
        // would also hide an empty argument. The file grows with each run, so it should be read
        // before a second launch in the same test.
        return QString::fromUtf8(readFile(path("jdk/bin/java.args"))).split('\n', Qt::SkipEmptyParts);
    }
    // JAVA_HOME as it was before the test, for TearDown.
    QByteArray saved;
};

TEST_F(FakeJava, ProcessorJarRunsWithEachPathAsOneArgumentAndNoShell)
{
    // names a shell would split, expand or run
    const QString input = path("my input;$(touch PWNED).xml");
    const QString stylesheet = path("style `touch PWNED2`.xsl");
    const QString output = path("out 'quoted' & more.txt");
    const QString jar = path("lib dir/proc.jar");
    const clitest::Launch result = launch({"xslt_transformer", "-input", str(input), "-xsl", str(stylesheet), "-o",
                                           str(output), "-saxon", str(jar)});
    EXPECT_EQ(result.code, 0) << result.out;
    // Comparing the whole list proves order and number at once: the paths hold spaces, quotes,
    // ";", "&" and "$(", yet five arguments arrive, with each path joined to its prefix unchanged.
    EXPECT_EQ(recordedArguments(),
              (QStringList{"-jar", jar, "-s:" + input, "-xsl:" + stylesheet, "-o:" + output}));
    // The script made this file from the "-o:" argument, so the path reached the program intact.
    EXPECT_TRUE(QFileInfo::exists(output));
    EXPECT_FALSE(QFileInfo::exists(path("PWNED")));
    EXPECT_FALSE(QFileInfo::exists(path("PWNED2")));
    EXPECT_FALSE(QDir(dir.path()).entryList().contains("PWNED"));

    // a processor that fails makes the tool fail
    qputenv("FAKE_JAVA_EXIT", "3");
    const clitest::Launch failed = launch({"xslt_transformer", "-input", str(input), "-xsl", str(stylesheet), "-o",
                                           str(path("other.txt")), "-saxon", str(jar)});
    // The processor's own code 3 is not passed on; the tool reports its failure as 1.
    EXPECT_EQ(failed.code, 1);
}

// What a transformation makes is a page's file when it read a file a page
// could have written: the built-in processor says what its stylesheet read;
// of the processor jar run in java, which does not, the folders it reads in
// are judged. From the lab's own files the output is the lab's again.
TEST_F(FakeJava, WhatATransformationReadsOfAPagesFileMakesItsOutputThePages)
{
    // Asks whether the named file now counts as one that a page could have written, which is the
    // mark that the tool should set or clear on its output.
    const auto listed = [this](const QString &name) {
        return jovTools::pagefiles::pageCouldHaveWritten(jovTools::jovString(path(name)),
                                                         jovTools::pagefiles::WriteRoom());
    };
    // Makes a sheet that reads one further file with doc(); the relative name is resolved against
    // the place of the sheet, so the file has to lie beside it.
    const auto readingSheet = [](const char *file) {
        return QByteArray("<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of select=\"doc('")
               + file + "')\"/></xsl:template></xsl:stylesheet>";
    };
    ASSERT_TRUE(writeFile(path("in.xml"), "<Lab/>"));
    ASSERT_TRUE(writeFile(path("page.xml"), "<p>page</p>"));
    ASSERT_TRUE(writeFile(path("lab.xml"), "<p>lab</p>"));
    ASSERT_TRUE(writeFile(path("reads-page.xsl"), readingSheet("page.xml")));
    ASSERT_TRUE(writeFile(path("reads-lab.xsl"), readingSheet("lab.xml")));
    ASSERT_TRUE(writeFile(path("apart/in.xml"), "<Lab/>"));
    ASSERT_TRUE(writeFile(path("apart/t.xsl"), kStylesheet));
    // Of the files written here, just page.xml is noted as a page's. It lies in the same folder as
    // in.xml and lab.xml, while the folder "apart" holds none.
    jovTools::pagefiles::notePageTextFile(jovTools::jovString(path("page.xml")));
    struct Case
    {
        const char *stylesheet;
        const char *input;
        bool jar;
        bool page;
    };
    // The second and third rows differ only in the processor: built in, the sheet is known to have
    // read lab.xml, while in java the folder with page.xml counts as a whole. All rows write the
    // same out.txt, so the rows expecting false also show that a mark left by the row before is
    // taken away.
    const std::vector<Case> cases = {
        {"reads-page.xsl", "in.xml", false, true},
        {"reads-lab.xsl", "in.xml", false, false},
        // java may have read the page's file beside the input
        {"reads-lab.xsl", "in.xml", true, true},
        {"apart/t.xsl", "apart/in.xml", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stylesheet) + (c.jar ? ", in java" : ", built in"));
        std::vector<std::string> args = {"xslt_transformer", "-input", str(path(c.input)), "-xsl",
                                         str(path(c.stylesheet)), "-o", str(path("out.txt"))};
        // No proc.jar is ever created; the fake java records the name and makes an empty output,
        // which is enough because just the mark on that output is checked.
        if (c.jar)
            args.insert(args.end(), {"-saxon", str(path("proc.jar"))});
        const clitest::Launch result = launch(args);
        ASSERT_EQ(result.code, 0) << result.out;
        EXPECT_EQ(listed("out.txt"), c.page);
    }
}

TEST_F(FakeJava, ExternalProgramThatCannotStartIsAFailure)
{
    // A program that is not there must give false, while a started one that ends with 0 gives
    // true.
    EXPECT_FALSE(vornik::runExternalProgram(path("no/such/program"), {"x"}, nullptr));
    EXPECT_TRUE(vornik::runExternalProgram(path("jdk/bin/java"), {"a b", "c"}, nullptr));
    EXPECT_EQ(recordedArguments(), (QStringList{"a b", "c"}));
}

// ---------------------------------------------------------------------------
// copy_dir

std::vector<std::string> treeOf(const QString &root)
{
    std::vector<std::string> files;
    QDir base(root);
    // Held in a std::function captured by reference so that the lambda can call itself. A file
    // becomes "path=content", such as "sub/c.html=C", with the path relative to the root. Empty
    // folders leave no entry, and hidden files are included so that a wrongly copied .svn would
    // show.
    std::function<void(const QString &)> walk = [&](const QString &folder) {
        for (const QFileInfo &entry :
             QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.isDir())
                walk(entry.filePath());
            else
                files.push_back(str(base.relativeFilePath(entry.filePath()) + "=" + readFile(entry.filePath())));
        }
    };
    walk(root);
    // Folder listings have no order to rely on here, so the list is sorted; expected lists must be
    // in the same byte order, with "skipme/" before "sub/".
    std::sort(files.begin(), files.end());
    return files;
}

class CopyDir : public FileTools
{
protected:
    // Six files: two at the top, three in visible folders and one in the hidden .svn, which no
    // expected copy contains. A test that adds files to src changes the count that the last test
    // relies on.
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(path("src/a.html"), "A"));
        ASSERT_TRUE(writeFile(path("src/b.xml"), "B"));
        ASSERT_TRUE(writeFile(path("src/sub/c.html"), "C"));
        ASSERT_TRUE(writeFile(path("src/sub/deep/d.html"), "D"));
        ASSERT_TRUE(writeFile(path("src/.svn/entries"), "hidden"));
        ASSERT_TRUE(writeFile(path("src/skipme/e.html"), "E"));
    }
    // Copies src to dst with the given options added at the end, and without them copies the top
    // level alone.
    clitest::Launch copy(const std::vector<std::string> &extra)
    {
        std::vector<std::string> args = {"copy_dir", "-src", str(path("src")), "-dest", str(path("dst"))};
        args.insert(args.end(), extra.begin(), extra.end());
        return launch(args);
    }
};

TEST_F(CopyDir, IncludeExcludeAndRecurseSelectWhatIsCopied)
{
    struct Case
    {
        std::vector<std::string> options;
        std::vector<std::string> tree;
    };
    // Include patterns select files by name and do not stop the descent: "*.html" still reaches
    // sub/c.html. An exclude pattern can shut out a whole folder, but "skipme" without a star
    // matches no full path, so skipme/e.html is copied, while "*skipme" keeps it out.
    const std::vector<Case> cases = {
        {{}, {"a.html=A", "b.xml=B"}},
        {{"-recurse"},
         {"a.html=A", "b.xml=B", "skipme/e.html=E", "sub/c.html=C", "sub/deep/d.html=D"}},
        // exclude patterns are matched against the whole path
        {{"-recurse", "-include", "*.html", "-exclude", "*skipme,*deep"}, {"a.html=A", "sub/c.html=C"}},
        {{"-recurse", "-include", "*.html", "-exclude", "skipme"}, {"a.html=A", "skipme/e.html=E", "sub/c.html=C",
                                                                   "sub/deep/d.html=D"}},
        {{"-include", "b.*, *.none"}, {"b.xml=B"}},
        {{"-recurse", "-exclude", "*.html"}, {"b.xml=B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        // Files already there are kept by default, so without this a file from the case before,
        // such as skipme/e.html, would stay and appear in the next tree.
        QDir(path("dst")).removeRecursively();
        const clitest::Launch result = copy(c.options);
        EXPECT_EQ(result.code, 0) << result.out;
        EXPECT_EQ(treeOf(path("dst")), c.tree);
    }
}

TEST_F(CopyDir, ExistingFilesAndFoldersAreKeptUnlessOverwriteIsAsked)
{
    ASSERT_TRUE(writeFile(path("dst/a.html"), "old A"));
    ASSERT_TRUE(writeFile(path("dst/extra.txt"), "extra"));

    // Without options the old a.html stays and just the missing b.xml is added.
    EXPECT_EQ(copy({}).code, 0);
    EXPECT_EQ(treeOf(path("dst")), (std::vector<std::string>{"a.html=old A", "b.xml=B", "extra.txt=extra"}));

    // Replaces files of the same name, but extra.txt, which has no counterpart in the source,
    // stays.
    EXPECT_EQ(copy({"-overwritefiles"}).code, 0);
    EXPECT_EQ(treeOf(path("dst")), (std::vector<std::string>{"a.html=A", "b.xml=B", "extra.txt=extra"}));

    // Made old again so that the next run has something to replace; -overwritedirs clears the
    // destination folder first, which is why extra.txt is gone afterwards.
    ASSERT_TRUE(writeFile(path("dst/a.html"), "old A"));
    EXPECT_EQ(copy({"-overwritedirs"}).code, 0);
    EXPECT_EQ(treeOf(path("dst")), (std::vector<std::string>{"a.html=A", "b.xml=B"}));

    // a file that cannot be copied is reported on a line of its own and fails the tool; the rest is copied
    ASSERT_TRUE(QFile::remove(path("dst/b.xml")));
    // Turns dst/b.xml into a folder with something in it, so the file src/b.xml cannot take its
    // place.
    ASSERT_TRUE(writeFile(path("dst/b.xml/inside.txt"), "in the way"));
    // Set back to the old text, so that finding "A" at the end proves that this failing run still
    // copied the file.
    ASSERT_TRUE(writeFile(path("dst/a.html"), "old A"));
    const clitest::Launch failed = copy({"-overwritefiles"});
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.out.find("Copying files/directories:\n\tsource path: " + str(path("src")) + "\n"),
              std::string::npos)
        << failed.out;
    EXPECT_NE(failed.out.find("\tERROR: Unable to copy file " + str(path("src/b.xml")) + " to "
                              + str(path("dst/b.xml")) + "\n"),
              std::string::npos)
        << failed.out;
    EXPECT_EQ(readFile(path("dst/a.html")), "A");
}

TEST_F(CopyDir, LinksAreNeitherFollowedNorCopiedAsContent)
{
    ASSERT_TRUE(writeFile(path("outside/secret.txt"), "secret"));
    ASSERT_TRUE(QFile::link(path("outside/secret.txt"), path("src/linked.html")));
    ASSERT_TRUE(QFile::link(path("outside"), path("src/linkeddir")));

    // links in the source are skipped, and the output says so
    clitest::Launch result = copy({"-recurse"});
    EXPECT_EQ(result.code, 0) << result.out;
    EXPECT_NE(result.out.find("Skipped " + str(path("src/linked.html")) + ": links are not copied"),
              std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Skipped " + str(path("src/linkeddir"))), std::string::npos) << result.out;
    // Both questions are needed: exists() follows a link and says no when the target is missing,
    // while isSymLink() still finds the link itself.
    EXPECT_FALSE(QFileInfo(path("dst/linked.html")).exists() || QFileInfo(path("dst/linked.html")).isSymLink());
    EXPECT_FALSE(QFileInfo(path("dst/linkeddir")).exists() || QFileInfo(path("dst/linkeddir")).isSymLink());

    // a link inside the destination where a folder goes is not followed
    QDir(path("dst")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(path("dst")));
    // Set up before the copy so that both kinds are met in one run: a link where the folder sub
    // should go and a link where the file a.html should go.
    ASSERT_TRUE(QFile::link(path("outside"), path("dst/sub")));
    ASSERT_TRUE(QFile::link(path("outside/secret.txt"), path("dst/a.html")));
    result = copy({"-recurse", "-overwritefiles"});
    // Unlike links in the source, which are skipped with code 0, a link in place of a destination
    // folder leaves files uncopied and so counts as a failure.
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.out.find("ERROR: Destination directory is a link, nothing is written through it: "
                              + str(path("dst/sub")) + "\n"),
              std::string::npos)
        << result.out;
    // Covers both links: c.html must not appear in the folder behind sub, and secret.txt must not
    // be overwritten through a.html.
    EXPECT_EQ(treeOf(path("outside")), (std::vector<std::string>{"secret.txt=secret"})) << "nothing lands outside";
    // where a file goes, the link itself is replaced
    EXPECT_FALSE(QFileInfo(path("dst/a.html")).isSymLink());
    EXPECT_EQ(readFile(path("dst/a.html")), "A");
    EXPECT_EQ(readFile(path("dst/skipme/e.html")), "E") << "the rest is still copied";

    // with folders overwritten only the link is replaced, by a folder of its own
    result = copy({"-recurse", "-overwritedirs"});
    EXPECT_EQ(result.code, 0) << result.out;
    EXPECT_FALSE(QFileInfo(path("dst/sub")).isSymLink());
    EXPECT_EQ(readFile(path("dst/sub/c.html")), "C");
    // Checked again because replacing the link must remove the link alone and not the content of
    // the folder it points to.
    EXPECT_EQ(treeOf(path("outside")), (std::vector<std::string>{"secret.txt=secret"}));
}

TEST_F(CopyDir, RefusesCopiesThatWouldLoopOrDestroyTheSource)
{
    const std::string usage =
        "Usage: path_to_Quenlark copy_dir -src <src_dir> -dest <dest_dir> -include <include_list> "
        "-exlude exclude_list [-overwritedirs] [-overwritefiles] [-recurse]\n";
    ASSERT_TRUE(writeFile(path("plainfile"), "x"));
    struct Case
    {
        QString source;
        QString destination;
    };
    // The first would copy into the tree being read; the second and third would clear the source
    // along with the destination, as src is the destination itself or holds src/sub. The others
    // name a missing source, a file as source and a file as destination.
    const std::vector<Case> cases = {
        {path("src"), path("src/sub/copy")},
        {path("src"), path("src")},
        {path("src/sub"), path("src")},
        {path("missing"), path("dst")},
        {path("plainfile"), path("dst")},
        {path("src"), path("plainfile")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.source + " -> " + c.destination));
        // -overwritedirs is given on purpose: it is the option that removes folders, so a refusal
        // that came too late would show as lost files.
        const clitest::Launch result = launch(
            {"copy_dir", "-src", str(c.source), "-dest", str(c.destination), "-recurse", "-overwritedirs"});
        EXPECT_EQ(result.code, 1);
        ASSERT_GE(result.out.size(), usage.size());
        EXPECT_EQ(result.out.substr(result.out.size() - usage.size()), usage);
    }
    // The six files of SetUp, with .svn/entries among them; the count would also rise if the first
    // case had left copies in src/sub/copy.
    EXPECT_EQ(treeOf(path("src")).size(), 6u) << "the source stays whole";
    EXPECT_EQ(readFile(path("plainfile")), "x");
}

} // namespace
