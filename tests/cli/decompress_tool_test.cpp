// "decompress_instrumentation_files": compressed XML logs written out plain.

#include "CliTestSupport.h"

#include "jovTools/files/jovTextFile.h"

#include <QTemporaryDir>

using clitest::launch;
using clitest::readFile;
using clitest::str;
using clitest::writeFile;
using jovTools::jovString;

namespace {

// Runs the decompress_instrumentation_files tool through launch and judges it by its exit code,
// its printed text and the files it leaves. The fixture gives each test a temporary folder;
// writeLog puts compressed logs there, and writeFile adds plain, broken or altered ones. Without
// -o a log a.xml comes out beside itself as a.decomp.xml, while with -o it keeps its name in the
// given folder. The working folder is shared by the whole process, so SetUp remembers it and
// TearDown puts it back.
class DecompressTool : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes to paths
        // built on an invalid folder.
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    QString path(const QString &name) const { return dir.path() + "/" + name; }

    // A log as the program stores it: compressed.
    void writeLog(const QString &name, const QByteArray &text)
    {
        // section('/', 0, -2) drops the last part of the path, so ".../logs/a.xml" gives
        // ".../logs"; that folder has to exist before the log is written.
        QDir().mkpath(path(name).section('/', 0, -2));
        jovString file(path(name));
        jovString body(text);
        ASSERT_TRUE(jovTools::jovTextFile::writeTextToFile(file, body, true));
        // Confirms that the stored file really is compressed; a log written plain would be skipped
        // by the tool, and the tests would then prove nothing about decompression.
        ASSERT_TRUE(readFile(path(name)).startsWith("<Compressed>"));
    }

    QTemporaryDir dir;
    QString savedCwd;
};

TEST_F(DecompressTool, WritesEachLogOfAFolderBesideItWithoutAnOutputFolder)
{
    writeLog("logs/a.xml", "<Events>a</Events>");
    writeLog("logs/b.xml", "<Events>b</Events>");
    // Compressed like the logs but named .txt: when a folder is given, the ending decides what is
    // taken, not the content.
    writeLog("logs/skip.txt", "not a log");

    const clitest::Launch result = launch({"decompress_instrumentation_files", "-input", str(path("logs"))});
    EXPECT_EQ(result.code, 0) << result.out;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(path("logs/a.decomp.xml")), "<Events>a</Events>");
    EXPECT_EQ(readFile(path("logs/b.decomp.xml")), "<Events>b</Events>");
    EXPECT_FALSE(QFile::exists(path("logs/skip.decomp.txt")));
    EXPECT_TRUE(readFile(path("logs/skip.txt")).startsWith("<Compressed>"));
}

TEST_F(DecompressTool, OutputFolderIsCreatedAndRelativeInputsFollowTheWorkingFolder)
{
    writeLog("one.xml", "<E>1</E>");
    writeLog("sub/two.xml", "<E>2</E>");
    // The relative names in -input are looked up from the working folder, so it has to be set
    // before the launch.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    const clitest::Launch result = launch({"decompress_instrumentation_files", "-input", "one.xml,sub/two.xml",
                                           "-o", str(path("out/deep"))});
    EXPECT_EQ(result.code, 0) << result.out;
    // Both results land directly in out/deep: the "sub/" of the second input is not carried over,
    // and the names get no ".decomp" part.
    EXPECT_EQ(readFile(path("out/deep/one.xml")), "<E>1</E>");
    EXPECT_EQ(readFile(path("out/deep/two.xml")), "<E>2</E>");
}

TEST_F(DecompressTool, AnyFailureEndsNonZeroButTheOtherFilesAreStillWritten)
{
    writeLog("logs/good.xml", "<E>good</E>");
    ASSERT_TRUE(writeFile(path("logs/plain.xml"), "<E>never compressed</E>"));
    // Has the tag of a compressed log, but '@' is no base64 character, so the content cannot be
    // decoded.
    ASSERT_TRUE(writeFile(path("logs/broken.xml"), "<Compressed>@@@not base64@@@</Compressed>"));
    // A regular file under the name that the last case passes to -o, so no folder can be made
    // there.
    ASSERT_TRUE(writeFile(path("blocker"), "a file, not a folder"));
    ASSERT_TRUE(writeFile(path("text/notes.txt"), "no logs here"));

    struct Case
    {
        std::vector<std::string> args;
        const char *why;
    };
    // The order matters little to the results, but good.decomp.xml, checked after the loop, comes
    // from the first case, where broken.xml fails in the same run.
    const std::vector<Case> cases = {
        {{"-input", str(path("logs"))}, "one of three files cannot be decompressed, one is plain already"},
        {{"-input", str(path("missing.xml"))}, "the named file does not exist"},
        {{"-input", str(path("text"))}, "nothing to decompress"},
        {{"-input", str(path("logs/good.xml")), "-o", str(path("blocker"))}, "the output folder cannot be made"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args = {"decompress_instrumentation_files"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const clitest::Launch result = launch(args);
        EXPECT_NE(result.code, 0);
        EXPECT_NE(result.out.find("\tError: "), std::string::npos) << result.out;
    }
    EXPECT_EQ(readFile(path("logs/good.decomp.xml")), "<E>good</E>");
    EXPECT_FALSE(QFile::exists(path("logs/plain.decomp.xml")));
    EXPECT_FALSE(QFile::exists(path("logs/broken.decomp.xml")));
}

TEST_F(DecompressTool, PlainFilesAreSkippedSoASecondRunSucceeds)
{
    writeLog("logs/a.xml", "<Events>a</Events>");
    writeLog("logs/b.xml", "<Events>b</Events>");
    // The three bytes of the UTF-8 mark, a line break and two spaces stand before the first tag;
    // the file must still be recognised as plain and not reported as an error.
    ASSERT_TRUE(writeFile(path("logs/bom.xml"), "\xEF\xBB\xBF\n  <E>plain with a byte-order mark</E>"));
    const std::vector<std::string> line = {"decompress_instrumentation_files", "-input", str(path("logs"))};

    const clitest::Launch first = launch(line);
    EXPECT_EQ(first.code, 0) << first.out;
    EXPECT_EQ(first.out, "Skipped " + str(path("logs/bom.xml")) + ": not compressed\n");

    // the second run meets its own plain outputs beside the logs
    const clitest::Launch second = launch(line);
    EXPECT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(second.out.find("\tError: "), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("Skipped " + str(path("logs/a.decomp.xml")) + ": not compressed\n"), std::string::npos)
        << second.out;
    EXPECT_EQ(readFile(path("logs/a.decomp.xml")), "<Events>a</Events>");
    EXPECT_EQ(readFile(path("logs/b.decomp.xml")), "<Events>b</Events>");
    // The first run's a.decomp.xml also ends in .xml and is therefore picked up by the second run;
    // without the skip, outputs would pile up under ever longer names.
    EXPECT_FALSE(QFile::exists(path("logs/a.decomp.decomp.xml")));

    // a plain file named on its own is skipped too
    const clitest::Launch single =
        launch({"decompress_instrumentation_files", "-input", str(path("logs/a.decomp.xml"))});
    EXPECT_EQ(single.code, 0) << single.out;
}

// The logs are stored without a key; an enciphered file among them is
// reported as not decompressed, nothing is written for it, and the run ends
// with 1 while the other files are still written.
TEST_F(DecompressTool, EncipheredFilesAreReportedAndNotCopied)
{
    jovString enciphered(path("logs/secret.xml"));
    jovString body("<Events>hidden</Events>");
    ASSERT_TRUE(jovTools::jovTextFile::writeTextToFile(enciphered, body, true, "a key"));
    const QByteArray stored = readFile(path("logs/secret.xml"));
    ASSERT_TRUE(stored.startsWith("<CompressedEncrypted>"));
    QByteArray percent = stored;
    // Makes a second form of the same file in which the angle brackets of both tags are
    // percent-encoded, "<" as %3C and ">" as %3E; it must be reported just like the first.
    percent.replace("<CompressedEncrypted>", "%3CCompressedEncrypted%3E");
    percent.replace("</CompressedEncrypted>", "%3C/CompressedEncrypted%3E");
    ASSERT_TRUE(writeFile(path("logs/secret2.xml"), percent));
    writeLog("logs/open.xml", "<Events>open</Events>");

    const clitest::Launch result = launch({"decompress_instrumentation_files", "-input", str(path("logs"))});
    EXPECT_EQ(result.code, 1);
    for (const char *name : {"secret", "secret2"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(result.out.find("\tError: Not decompressed: " + str(path("logs/")) + name
                                  + ".xml is enciphered and no key is known for it"),
                  std::string::npos)
            << result.out;
        EXPECT_FALSE(QFile::exists(path(QString("logs/%1.decomp.xml").arg(name))));
    }
    EXPECT_EQ(readFile(path("logs/open.decomp.xml")), "<Events>open</Events>");

    // to an output folder as well
    const clitest::Launch toFolder = launch(
        {"decompress_instrumentation_files", "-input", str(path("logs/secret.xml")), "-o", str(path("out"))});
    EXPECT_EQ(toFolder.code, 1);
    // With an output folder the result would be named secret.xml, without ".decomp", so that is
    // the name that must be absent.
    EXPECT_FALSE(QFile::exists(path("out/secret.xml")));
}

} // namespace
