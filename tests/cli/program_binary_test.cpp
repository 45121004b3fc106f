// The built program on a real command line.

#include "CliTestSupport.h"

#include <QCoreApplication>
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

TEST(ProgramBinary, ChapterToolsSayNotAvailableWithoutADisplay)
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
    EXPECT_TRUE(run(lines[0], environment).out.contains("is not available in this build"));
}

TEST(ProgramBinary, XsltTransformerPrintsNothingOnSuccess)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.path() + "/in.xml", "<Lab><Page name=\"a\"/><Page name=\"b\"/></Lab>"));
    ASSERT_TRUE(writeFile(dir.path() + "/t.xsl",
                          "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                          "<xsl:output method=\"text\"/>\n"
                          "<xsl:template match=\"/\"><xsl:value-of select=\"count(//Page)\"/></xsl:template>\n"
                          "</xsl:stylesheet>\n"));
    const ProgramRun result = run({"xslt_transformer", "-input", dir.path() + "/in.xml", "-xsl", dir.path() + "/t.xsl",
                                   "-o", dir.path() + "/out.txt"});
    EXPECT_EQ(result.code, 0) << result.out.constData();
    EXPECT_EQ(result.out, QByteArray());
    EXPECT_EQ(result.err, QByteArray());
    EXPECT_EQ(readFile(dir.path() + "/out.txt").trimmed(), "2");
}

} // namespace
