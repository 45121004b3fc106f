// The built program on a real command line.

#include "CliTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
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
};

ProgramRun run(const QStringList &arguments)
{
    QProcess process;
    process.start(programPath(), arguments);
    ProgramRun result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.code = process.exitCode();
    result.out = process.readAllStandardOutput();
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

} // namespace
