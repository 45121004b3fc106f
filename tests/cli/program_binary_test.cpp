// The built program on a real command line.

#include "CliTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using clitest::readFile;
using clitest::writeFile;

namespace {

// The program sits in bin/ beside the folder of the test programs.
QString programPath()
{
    return QCoreApplication::applicationDirPath() + "/../bin/vornik";
}

struct ProgramRun
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun run(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment())
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(programPath(), arguments);
    ProgramRun result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

TEST(ProgramBinary, CompressesAndUncompressesFilesAndEndsWithTheRightCodes)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QTemporaryDir dir;
    const QString plain = dir.path() + "/notes.xml";
    const QByteArray text("<Notes>\n\t<Note>first</Note>\n</Notes>\n");
    ASSERT_TRUE(writeFile(plain, text));

    ProgramRun compressed = run({"compress_file", "-input", plain, "-o", "INPUT_FILE_BASE.packed.xml", "-writecipher", "pw"});
    EXPECT_EQ(compressed.code, 0) << compressed.out.constData();
    EXPECT_FALSE(compressed.out.contains("pw\n"));
    EXPECT_TRUE(readFile(dir.path() + "/notes.packed.xml").startsWith("<CompressedEncrypted>"));

    ProgramRun uncompressed = run({"uncompress_file", "-input", dir.path() + "/notes.packed.xml", "-o",
                            dir.path() + "/notes.back.xml", "-readcipher", "pw"});
    EXPECT_EQ(uncompressed.code, 0) << uncompressed.out.constData();
    EXPECT_EQ(readFile(dir.path() + "/notes.back.xml"), text);

    ProgramRun usage = run({"uncompress_file", "-input", plain});
    EXPECT_EQ(usage.code, 1);
    EXPECT_TRUE(usage.out.startsWith("Usage: path_to_Quenlark <compress_file | uncompress_file>"));

    ProgramRun splitter = run({"splitter"});
    EXPECT_EQ(splitter.code, 1);
    EXPECT_TRUE(splitter.out.startsWith("Usage: path_to_Quenlark splitter"));
}

TEST(ProgramBinary, ChapterToolsRunWithoutADisplay)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("VORNIK_TEST_NO_DISPLAY", "1"); // keeps the environment non-empty
    QTemporaryDir dir;

    const std::vector<QStringList> lines = {
        {"prepare_chapter", "-module", dir.path() + "/Cells", "-xslt", dir.path()},
        {"prepare_content", "-module", dir.path() + "/Cells", "-xslt", dir.path()},
        {"prepare_content", "-module", dir.path() + "/Cells", "-xslt", dir.path(), "-usecombo", "true"},
    };
    for (const QStringList &line : lines) {
        SCOPED_TRACE(line.join(' ').toStdString());
        const ProgramRun result = run(line, environment);
        EXPECT_EQ(result.code, 1) << "ended by a signal or with another code: " << result.out.constData();
        EXPECT_TRUE(result.out.contains("Usage: path_to_Quenlark prepare_content")) << result.out.constData();
    }
    // The preparation runs and stops where the module has no chapter.xml.
    const ProgramRun prepared = run(lines[0], environment);
    EXPECT_TRUE(prepared.out.contains("Unable to open " + (dir.path() + "/Cells/instructions_source/chapter.xml").toUtf8()
                                      + " for parsing.  Chapter processing aborted."))
        << prepared.out.constData();
    EXPECT_FALSE(prepared.out.contains("is not available in this build"));
}

TEST(ProgramBinary, XsltTransformerRunsTheProcessorJarBesideTheStylesheet)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    // The build links the system's processor jar into the XSLT folder.
    const QString jar = QStringLiteral(VORNIK_SOURCE_DIR "/xslt/saxon9.jar");
    ASSERT_TRUE(QFileInfo(jar).isFile()) << jar.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(jar, dir.path() + "/saxon9.jar"));
    ASSERT_TRUE(writeFile(dir.path() + "/in.xml", "<Lab><Page name=\"a\"/><Page name=\"b\"/></Lab>"));
    ASSERT_TRUE(writeFile(dir.path() + "/t.xsl",
                          "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                          "<xsl:output method=\"text\"/>\n"
                          "<xsl:template match=\"/\"><xsl:value-of select=\"count(//Page)\"/></xsl:template>\n"
                          "</xsl:stylesheet>\n"));
    const ProgramRun result = run({"xslt_transformer", "-input", dir.path() + "/in.xml", "-xsl", dir.path() + "/t.xsl",
                                   "-o", dir.path() + "/out.txt"});
    EXPECT_EQ(result.code, 0) << result.out.constData();
    EXPECT_TRUE(result.out.contains("\tjava call: java  -jar " + (dir.path() + "/saxon9.jar").toUtf8()))
        << result.out.constData();
    EXPECT_TRUE(result.out.endsWith("\t...success\n")) << result.out.constData();
    EXPECT_EQ(result.err, QByteArray());
    EXPECT_EQ(readFile(dir.path() + "/out.txt").trimmed(), "2");
}

// Without a display the window program says so in one line and ends with 1,
// whether no display is named or the named one cannot be opened; the log tool
// under the name its usage gives runs as a tool, without any display.
TEST(ProgramBinary, WithoutAUsableDisplayTheWindowProgramEndsWithOneLine)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(name);
    bare.insert("VORNIK_TEST_NO_DISPLAY", "1"); // keeps the environment non-empty
    QProcessEnvironment unreachable = bare;
    unreachable.insert("DISPLAY", ":9999"); // no X server listens there
    QProcessEnvironment unreachableXcb = unreachable;
    unreachableXcb.insert("QT_QPA_PLATFORM", "xcb");

    struct Case
    {
        const char *why;
        QStringList arguments;
        QProcessEnvironment environment;
        const char *reason;
    };
    const std::vector<Case> cases = {
        {"no display named", {}, bare, "(DISPLAY is not set)"},
        {"no display named, a lab given", {"lab.xml"}, bare, "(DISPLAY is not set)"},
        {"a display that cannot be opened", {}, unreachable, "could not connect to display :9999"},
        {"the same with the platform named", {"gui"}, unreachableXcb, "could not connect to display :9999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ProgramRun result = run(c.arguments, c.environment);
        EXPECT_EQ(result.code, 1) << "ended by a signal or with another code: " << result.err.constData();
        EXPECT_EQ(result.out, QByteArray());
        EXPECT_TRUE(result.err.startsWith("Unable to start the window program: no usable display"))
            << result.err.constData();
        EXPECT_TRUE(result.err.contains(c.reason)) << result.err.constData();
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.constData();
        EXPECT_TRUE(result.err.endsWith('\n'));
    }

    const ProgramRun restLog = run({"rest_log"}, bare);
    EXPECT_EQ(restLog.code, 1);
    EXPECT_TRUE(restLog.out.startsWith("Usage: path_to_Quenlark rest_log -logpath")) << restLog.out.constData();
    EXPECT_EQ(restLog.err, QByteArray());
}

} // namespace

namespace {

TEST(ProgramBinary, CourseBuildActionsRunFromTheCommandLine)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("VORNIK_TEST_NO_DISPLAY", "1");
    QTemporaryDir dir;
    const QString logs = dir.path() + "/logs";
    const QString session = QString::number(QDateTime::currentMSecsSinceEpoch() - 1000);
    ASSERT_TRUE(writeFile(logs + "/" + session + "/" + session + "-0__PT__", "one entry"));

    ProgramRun collected = run({"rest_logs", "-logspath", logs, "-mode", "collect"}, environment);
    EXPECT_EQ(collected.code, 0) << collected.out.constData();
    EXPECT_TRUE(collected.out.endsWith("Logs collected to: " + (logs + "/_REST_LOG").toUtf8() + "\n"))
        << collected.out.constData();
    ProgramRun decrypted = run({"rest_logs", "-logspath", logs, "-mode", "decrypt"}, environment);
    EXPECT_EQ(decrypted.code, 0) << decrypted.out.constData();
    EXPECT_TRUE(decrypted.out.endsWith("Decrypted log written to: " + (logs + "/_REST_LOG.xml").toUtf8() + "\n"))
        << decrypted.out.constData();
    EXPECT_TRUE(readFile(logs + "/_REST_LOG.xml").contains("one entry"));

    ASSERT_TRUE(writeFile(dir.path() + "/src/a.txt", "a"));
    ProgramRun copied = run({"perform_actions", "-actions",
                             "action=copyfile*src=" + dir.path() + "/src/a.txt*dest=" + dir.path()
                                 + ";action=restlogs*logspath=" + logs + "*mode=clear"},
                            environment);
    EXPECT_EQ(copied.code, 0) << copied.out.constData();
    EXPECT_EQ("a", readFile(dir.path() + "/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(logs + "/" + session)) << "the old session is cleared";

    ProgramRun editor = run({"perform_actions", "-actions", "action=editquestions"}, environment);
    EXPECT_EQ(editor.code, 1);
    EXPECT_TRUE(editor.out.contains("The question editor needs the window program")) << editor.out.constData();
}

} // namespace
