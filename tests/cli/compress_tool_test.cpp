// "compress_file" and "uncompress_file" on real files.

#include "CliTestSupport.h"

#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/files/jovCrypto.h"

#include <QRandomGenerator>

#include <QTemporaryDir>

using clitest::launch;
using clitest::readFile;
using clitest::str;
using clitest::writeFile;
using jovTools::jovString;
using jovTools::jovTextFile;

namespace {

// Holds tabs, line ends, a two-byte UTF-8 letter and a bare "&", so a round trip that normalises
// or escapes anything shows up. The blank after \xA9 also ends the hex escape; a digit directly
// behind it would be read as part of it.
const QByteArray kText("<Lab>\n\t<Name>Genetics \xC3\xA9 1</Name>\n\t<Value>3*4&x?y</Value>\n</Lab>\n");

// gtest builds a new fixture for each test, so every test starts with an empty folder of its own,
// which QTemporaryDir removes at the end.
class CompressTool : public testing::Test
{
protected:
    QString path(const QString &name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

TEST_F(CompressTool, RoundTripsThroughEveryStorageForm)
{
    ASSERT_TRUE(writeFile(path("plain.xml"), kText));
    struct Step
    {
        const char *mode;
        const char *in;
        const char *out;
        const char *readCipher;
        const char *writeCipher;
        const char *startsWith; // what the written file begins with
    };
    // The order matters, as each step reads a file that an earlier one wrote: plain, c, u, e, e2,
    // back. The fourth step needs both keys, one to open e.xml and another to close e2.xml.
    const std::vector<Step> steps = {
        {"compress_file", "plain.xml", "c.xml", "", "", "<Compressed>"},
        {"uncompress_file", "c.xml", "u.xml", "", "", "<Lab>"},
        {"compress_file", "u.xml", "e.xml", "", "k3y", "<CompressedEncrypted>"},
        // re-enciphered under another key straight from the enciphered form
        {"compress_file", "e.xml", "e2.xml", "k3y", "other", "<CompressedEncrypted>"},
        {"uncompress_file", "e2.xml", "back.xml", "other", "", "<Lab>"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.mode) + " " + s.in + " -> " + s.out);
        std::vector<std::string> args = {s.mode, "-input", str(path(s.in)), "-o", str(path(s.out))};
        // An empty cipher in the table means that the option is left off the command line, not
        // that it is passed with an empty value.
        if (*s.readCipher)
            args.insert(args.end(), {"-readcipher", s.readCipher});
        if (*s.writeCipher)
            args.insert(args.end(), {"-writecipher", s.writeCipher});
        const clitest::Launch result = launch(args);
        EXPECT_EQ(result.code, 0) << result.out;
        EXPECT_TRUE(readFile(path(s.out)).startsWith(s.startsWith)) << readFile(path(s.out)).left(40).constData();
    }
    // back.xml has been through compression and two different keys, u.xml through compression
    // alone; both must equal the first text byte for byte.
    EXPECT_EQ(readFile(path("back.xml")), kText);
    EXPECT_EQ(readFile(path("u.xml")), kText);

    // what the program itself reads from the enciphered file is the text
    jovString enciphered(path("e.xml"));
    jovString read;
    // The reader is given the key and undoes both the enciphering and the compression by itself,
    // with no uncompress_file run before it.
    ASSERT_TRUE(jovTextFile::readTextFromFile(enciphered, &read, jovString("k3y")));
    EXPECT_EQ(read.toByteArray(), kText);
}

// What the tools make of a file a page could have written is a page's file
// wherever it is written; of the lab's own file, the lab's.
TEST_F(CompressTool, WhatIsMadeOfAPagesFileIsThePages)
{
    const auto listed = [this](const char *name) {
        return jovTools::pagefiles::pageCouldHaveWritten(jovString(path(name)), jovTools::pagefiles::WriteRoom());
    };
    ASSERT_TRUE(writeFile(path("page.xml"), kText));
    ASSERT_TRUE(writeFile(path("lab.xml"), kText));
    // Only page.xml is noted as a page's file. lab.xml has the same bytes, so a difference in the
    // result can come only from where the file came from.
    jovTools::pagefiles::notePageTextFile(jovString(path("page.xml")));
    // Both rounds write the same c.xml and u.xml, and "page" goes first. The lab round therefore
    // also shows that the mark left by the page round is gone once the file is made anew from the
    // lab's own.
    for (const auto &source : {std::make_pair("page", true), std::make_pair("lab", false)}) {
        SCOPED_TRACE(source.first);
        const std::string name = source.first;
        EXPECT_EQ(launch({"compress_file", "-input", str(path(QString::fromStdString(name + ".xml"))), "-o",
                          str(path("c.xml"))})
                      .code,
                  0);
        EXPECT_EQ(listed("c.xml"), source.second);
        EXPECT_EQ(launch({"uncompress_file", "-input", str(path("c.xml")), "-o", str(path("u.xml"))}).code, 0);
        // u.xml is made from c.xml and not from the source, so the mark has to be handed on at
        // each of the two steps.
        EXPECT_EQ(listed("u.xml"), source.second);
    }
}

TEST_F(CompressTool, ReportsTheRunButNeverTheKeys)
{
    ASSERT_TRUE(writeFile(path("a.xml"), kText));
    const std::string in = str(path("a.xml"));
    const std::string out = str(path("b.xml"));
    // The read key is given although a.xml is plain text; the run still succeeds and the key is
    // reported merely as "given".
    const clitest::Launch result = launch(
        {"compress_file", "-input", in, "-o", out, "-writecipher", "SecretWriteKey", "-readcipher", "SecretReadKey"});
    EXPECT_EQ(result.code, 0) << result.out;
    const std::string expectedHead = "Operation: compress_file\n\tInput file: " + in + "\n\tOutput file: " + out
        + "\n\tRead cipher: given\n\tWrite cipher: given\n";
    // Compares only the head, leaving free whatever the tool prints after it. The searches for the
    // keys below cover the whole output.
    EXPECT_EQ(result.out.substr(0, expectedHead.size()), expectedHead);
    EXPECT_EQ(result.out.find("SecretWriteKey"), std::string::npos);
    EXPECT_EQ(result.out.find("SecretReadKey"), std::string::npos);
}

TEST_F(CompressTool, OutputPlaceholdersNameTheInput)
{
    struct Case
    {
        QString input;   // relative to the folder
        QString output;  // with placeholders, relative to the folder
        QString written; // relative to the folder
    };
    // INPUT_FILE stands for the full input path, INPUT_FILE_BASE for the path without its last
    // extension only: "multi.tar.xml" with "INPUT_FILE_BASE.c" gives "multi.tar.c".
    const std::vector<Case> cases = {
        {"data.xml", "INPUT_FILE_BASE_small.xml", "data_small.xml"},
        {"data.xml", "INPUT_FILE.z", "data.xml.z"},
        {"noext", "INPUT_FILE_BASE.c", "noext.c"},
        {"multi.tar.xml", "INPUT_FILE_BASE.c", "multi.tar.c"},
        // a dot in a folder name or at the start of a file name is no extension
        {"v1.2/noext", "INPUT_FILE_BASE.c", "v1.2/noext.c"},
        {"sub/.hidden", "INPUT_FILE_BASE.c", "sub/.hidden.c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.input + " -> " + c.output));
        // writeFile also makes the folders in the name, which the "v1.2" and "sub" rows need.
        ASSERT_TRUE(writeFile(path(c.input), kText));
        // the placeholder stands for the whole input path, so the output
        // template is given without the folder
        const clitest::Launch result =
            launch({"compress_file", "-input", str(path(c.input)), "-o", str(c.output)});
        EXPECT_EQ(result.code, 0) << result.out;
        // readFile returns empty bytes for a file that is not there, so an output written under a
        // wrong name fails here too.
        EXPECT_TRUE(readFile(path(c.written)).startsWith("<Compressed>"));
    }
}

TEST_F(CompressTool, FailuresPrintTheErrorAndTheUsageAndExitNonZero)
{
    ASSERT_TRUE(writeFile(path("plain.xml"), kText));
    // Makes the enciphered input with the tool itself. The rows with a wrong key, no key or only a
    // new key depend on it, hence the ASSERT.
    ASSERT_EQ(launch({"compress_file", "-input", str(path("plain.xml")), "-o", str(path("enc.xml")),
                      "-writecipher", "right"})
                  .code,
              0);
    ASSERT_TRUE(writeFile(path("empty.xml"), QByteArray()));
    // A plain file in the place of a folder makes "blocker/x.xml" impossible to create, whatever
    // rights the user running the test has.
    ASSERT_TRUE(writeFile(path("blocker"), "a file where a folder is needed"));

    const std::string usage =
        "Usage: path_to_Quenlark <compress_file | uncompress_file> -input <input_file> -o <output_file> "
        "[-readcipher <incipher>] [-writecipher <outcipher>]\n\n";
    struct Case
    {
        std::vector<std::string> args;
        const char *error;
    };
    const std::vector<Case> cases = {
        {{"compress_file", "-input", str(path("missing.xml")), "-o", str(path("x.xml"))},
         "\tError: Unable to read input file\n"},
        {{"compress_file", "-input", str(path("empty.xml")), "-o", str(path("x.xml"))},
         "\tError: Unable to read input file\n"},
        {{"uncompress_file", "-input", str(path("enc.xml")), "-o", str(path("x.xml")), "-readcipher", "wrong"},
         "\tError: Unable to read input file\n"},
        // without its key an enciphered file cannot be uncompressed
        {{"uncompress_file", "-input", str(path("enc.xml")), "-o", str(path("x.xml"))},
         "\tError: Unable to read input file\n"},
        {{"compress_file", "-input", str(path("plain.xml")), "-o", str(path("blocker/x.xml"))},
         "\tError: Unable to write output file\n"},
        // nor can it be re-enciphered under another key
        {{"compress_file", "-input", str(path("enc.xml")), "-o", str(path("x.xml")), "-writecipher", "new"},
         "\tError: Unable to read input file\n"},
    };
    for (const Case &c : cases) {
        // Indexes 2 and 4 are the input and output paths, so each row must start with the tool,
        // -input, path, -o, path.
        SCOPED_TRACE(c.args[2] + " -> " + c.args[4]);
        const clitest::Launch result = launch(c.args);
        EXPECT_EQ(result.code, 1);
        const std::string tail = std::string(c.error) + usage;
        // Guards the subtraction in the next check: the sizes are unsigned, so a shorter output
        // would wrap round to a huge offset and substr would throw.
        ASSERT_GE(result.out.size(), tail.size()) << result.out;
        EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
        // The rows share x.xml as their target, so a file left behind by one failed run is noticed
        // at once.
        EXPECT_FALSE(QFile::exists(path("x.xml")));
    }
}

// Bytes that do not compress: the wrapped form is larger than the text.
// Carriage returns are left out, as a text read drops them.
QByteArray incompressible(int size)
{
    // The bytes may start uninitialized because the loop below sets each of them.
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed yields the same bytes on every run, which keeps the sizes measured from them
    // repeatable.
    QRandomGenerator generator(42);
    for (char &c : bytes) {
        c = char(generator.bounded(256));
        // Replaces the byte instead of skipping it, so the result keeps exactly the size asked
        // for.
        if (c == '\r')
            c = 'r';
    }
    return bytes;
}

// Restores the wrapped-text limit when the test ends.
class WrapLimit
{
public:
    // The setter hands back the limit it replaces, which the destructor restores. Use a named
    // local: a temporary would put the old limit back at the end of its own statement.
    explicit WrapLimit(qint64 bytes) : mPrevious(jovTools::jovCrypto::setWrappedTextLimit(bytes)) {}
    ~WrapLimit() { jovTools::jovCrypto::setWrappedTextLimit(mPrevious); }

private:
    qint64 mPrevious;
};

TEST(WrappedTextSize, BoundsEveryWrappedFormAndRefusesWhatCannotBeHeld)
{
    // The smallest sizes are those where the fixed text around the data outweighs the data; the
    // largest shows the growth of the encoding.
    for (const int size : {1, 2, 3, 100, 4096, 100000}) {
        for (const bool enciphered : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (enciphered ? " enciphered" : " compressed"));
            jovString text(incompressible(size));
            jovString wrapped;
            ASSERT_TRUE(jovTools::jovCrypto::compressText(text, wrapped, enciphered ? "key" : ""));
            // The predicted size must never fall below the real one, or a text judged to fit could
            // turn out too large.
            EXPECT_GE(jovTools::jovCrypto::wrappedTextSize(size, enciphered), wrapped.toByteArray().size());
            // Keeps the prediction from being uselessly high. Base64 turns 3 bytes into 4, so
            // 100000 bytes become 133336 characters, and the bound of 150100 leaves room for the
            // wrapping.
            EXPECT_LE(jovTools::jovCrypto::wrappedTextSize(size, enciphered), qint64(size) * 3 / 2 + 100);
        }
    }
    // The base64 text of 1.7 GB that does not compress is beyond any text in memory.
    EXPECT_FALSE(jovTools::jovCrypto::canWrapText(qint64(1700) * 1000 * 1000, false));
    EXPECT_FALSE(jovTools::jovCrypto::canWrapText(qint64(1700) * 1000 * 1000, true));
    // Four times this size no longer fits in 64 bits, so a calculation that overflowed could come
    // out small and be accepted.
    EXPECT_FALSE(jovTools::jovCrypto::canWrapText(qint64(1) << 62, false));
    EXPECT_TRUE(jovTools::jovCrypto::canWrapText(qint64(100) * 1000 * 1000, true));
}

TEST_F(CompressTool, TextTooLargeToWrapFailsAsAWriteFailureWithoutWriting)
{
    const QByteArray big = incompressible(4000);
    ASSERT_TRUE(writeFile(path("big.bin"), big));
    ASSERT_TRUE(writeFile(path("old.xml"), kText));
    const std::string usage =
        "Usage: path_to_Quenlark <compress_file | uncompress_file> -input <input_file> -o <output_file> "
        "[-readcipher <incipher>] [-writecipher <outcipher>]\n\n";
    const std::string tail = "\tError: Unable to write output file\n" + usage;

    // Taking the limit from the size function avoids a fixed number: 1000 bytes wrap to at most
    // 1600 by the bound tested above, while 4000 bytes that do not compress need over 5300 in
    // base64. So big.bin is refused and the 500 bytes used later fit.
    WrapLimit limit(jovTools::jovCrypto::wrappedTextSize(1000, true));
    const std::vector<std::vector<std::string>> lines = {
        {"compress_file", "-input", str(path("big.bin")), "-o", str(path("out.xml"))},
        {"compress_file", "-input", str(path("big.bin")), "-o", str(path("out.xml")), "-writecipher", "k"},
        // an existing output stays as it was
        {"compress_file", "-input", str(path("big.bin")), "-o", str(path("old.xml"))},
    };
    for (const auto &line : lines) {
        SCOPED_TRACE(line.back());
        const clitest::Launch result = launch(line);
        EXPECT_EQ(result.code, 1);
        ASSERT_GE(result.out.size(), tail.size()) << result.out;
        EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
    }
    EXPECT_FALSE(QFile::exists(path("out.xml")));
    // The size has to be checked before the output is opened, because opening it for writing would
    // already have emptied old.xml.
    EXPECT_EQ(readFile(path("old.xml")), kText);

    // Under the limit the same tool works; uncompressing needs no wrapping.
    ASSERT_TRUE(writeFile(path("small.bin"), big.left(500)));
    EXPECT_EQ(launch({"compress_file", "-input", str(path("small.bin")), "-o", str(path("small.xml"))}).code, 0);
    // big.bin is not wrapped, so its bytes pass through unchanged, and the limit, still in force,
    // does not apply to plain output.
    EXPECT_EQ(launch({"uncompress_file", "-input", str(path("big.bin")), "-o", str(path("copy.bin"))}).code, 0);
    EXPECT_EQ(readFile(path("copy.bin")), big);
}

} // namespace
