// The storage wrappers must stay readable by any reader of the format, and
// must read what other writers produced. The reference readers here (zlib,
// base64, a bit-by-bit CRC) are independent of the code under test; the
// fixtures were made by tests/fixtures/files/make_vectors.py.
#include "jovTools/files/jovCrypto.h"
#include "jovTools/files/SimpleCrypt.h"

#include "TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>
#include <zlib.h>

using jovTools::jovCrypto;
using jovTools::jovString;

namespace {

// The omega takes two bytes in UTF-8, so this key has six bytes. Cut into fours from the end it
// gives one full group and a short leading one, "k3".
const QByteArray kVectorKey = QString::fromUtf8("k3y-\u03a9").toUtf8();

QByteArray fixture(const char *name)
{
    const QByteArray bytes = testsupport::readAll(testsupport::fixturePath(QString("files/") + name));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. A missing fixture is reported by name and the caller goes on with empty
    // bytes.
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return bytes;
}

// Reference writer of the compressed form: length, big-endian, then zlib level 9.
QByteArray referenceZForm(const QByteArray &plain)
{
    // compressBound gives the largest size the result can have, and compress2 then puts the real
    // size into len. Without the resize below, the unused zero bytes would stay at the end of the
    // stream.
    uLongf len = compressBound(uLong(plain.size()));
    QByteArray z(int(len), '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &len, reinterpret_cast<const Bytef *>(plain.constData()),
              uLong(plain.size()), 9);
    z.resize(int(len));
    const quint32 n = quint32(plain.size());
    QByteArray head;
    head.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return head + z;
}

// Reference reader of the compressed form; false when zlib refuses it.
bool referenceUnZ(const QByteArray &z, QByteArray &plain)
{
    if (z.size() < 4)
        return false;
    // Each byte goes through quint8 first: char may be signed, and a byte of 0x80 or more would
    // otherwise spread its sign bit over the higher bytes of the length.
    const quint32 n = (quint32(quint8(z[0])) << 24) | (quint32(quint8(z[1])) << 16) | (quint32(quint8(z[2])) << 8)
                      | quint32(quint8(z[3]));
    plain.resize(int(n));
    uLongf len = n;
    const int rc = uncompress(reinterpret_cast<Bytef *>(plain.data()), &len,
                              reinterpret_cast<const Bytef *>(z.constData() + 4), uLong(z.size() - 4));
    // Stricter than zlib alone: the stream must fill exactly the stated length. If it is longer,
    // uncompress runs out of room and fails; if it is shorter, len ends below n.
    return rc == Z_OK && len == n;
}

// Works bit by bit, lowest bit first: a 1 shifted out folds 0x8408 into the remainder, a 0 only
// shifts. The start value and the final inversion cancel for empty data, whose checksum is 0.
quint16 referenceCrc(const QByteArray &data)
{
    quint16 crc = 0xFFFF;
    for (char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return crc ^ 0xFFFF;
}

// Reference reader of a cipher text with flags 2 or 3.
bool referenceDecipher(const QByteArray &cipher, const QByteArray &key, QByteArray &plain, int *flags)
{
    // Five bytes are the least a cipher text can have here: version 3, flags, one lead byte and
    // two checksum bytes. The payload after them may be empty.
    if (cipher.size() < 5 || cipher[0] != 3)
        return false;
    quint64 number = 0;
    // The key number is the sum of the key's groups of four bytes, read big-endian and cut from
    // the end, so the first group may be short. The bytes 01 02 03 04 05 give 0x02030405 + 0x01 =
    // 0x02030406.
    for (int end = key.size(); end > 0; end -= 4) {
        quint64 group = 0;
        for (int i = qMax(0, end - 4); i < end; ++i)
            group = group * 256 + quint8(key[i]);
        number += group;
    }
    QByteArray b = cipher.mid(2);
    quint8 prev = 0;
    for (int i = 0; i < b.size(); ++i) {
        // The cipher byte is saved before its place is overwritten, because the next step needs it
        // and not the deciphered one. Each byte is undone with one of the eight key bytes, lowest
        // first, and with the cipher byte before it; the first has 0 before it.
        const quint8 c = quint8(b[i]);
        b[i] = char(c ^ quint8(number >> (8 * (i % 8))) ^ prev);
        prev = c;
    }
    *flags = cipher[1];
    // b[0], the lead byte, is dropped unread. Its cipher byte still takes part in the chain, so
    // another lead byte changes every cipher byte after it for the same text and key.
    const quint16 stored = quint16(quint8(b[1]) << 8 | quint8(b[2]));
    const QByteArray payload = b.mid(3);
    // Flag 2 says that a checksum is present and is required here. The checksum covers the payload
    // as stored, so for a compressed payload (flag 1) it is checked before unpacking.
    if (!(*flags & 2) || referenceCrc(payload) != stored)
        return false;
    if (*flags & 1)
        return referenceUnZ(payload, plain);
    plain = payload;
    return true;
}

// The tags must be the very first and last characters. An empty result stands both for a missing
// tag and for an empty body.
QByteArray bodyOf(const QByteArray &wrapped, const char *tag)
{
    const QByteArray open = QByteArray("<") + tag + ">";
    const QByteArray close = QByteArray("</") + tag + ">";
    if (!wrapped.startsWith(open) || !wrapped.endsWith(close))
        return QByteArray();
    return wrapped.mid(open.size(), wrapped.size() - open.size() - close.size());
}

QByteArray sampleTexts(int i)
{
    switch (i) {
    case 0: return "abc";
    case 1: return QString::fromUtf8("Zeile \u00e4\u00f6\u00fc\n\u20ac \u2713\r\n\ttab").toUtf8();
    // 40 bytes repeated 200 times, 8000 in all: the sample that is certain to shrink, which the
    // test of the flags relies on.
    case 2: return QByteArray("<Row>repeated row of a data table</Row>\n").repeated(200);
    // The length is given because a plain literal would end at the zero byte. It counts 4 + 1 + 11
    // = 16 bytes.
    case 3: return QByteArray("zero\0byte inside", 16);
    default: return QByteArray(1, 'x');
    }
}
// Must agree with the switch above: four numbered cases and the default. A new case that is not
// counted here would not be run by the loops over all samples.
constexpr int kSampleCount = 5;

} // namespace

TEST(CryptoWrapper, CompressedFormIsBigEndianLengthAndZlibLevel9)
{
    jovString text("abc"), out;
    ASSERT_TRUE(jovCrypto::compressText(text, out, ""));
    const QByteArray body = bodyOf(out.toByteArray(), "Compressed");
    ASSERT_FALSE(body.isEmpty()) << out.toCString();
    // QByteArray::fromBase64 skips characters outside the alphabet, so decoding alone would not
    // notice line breaks or other strays in the body. The pattern does.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9+/]+={0,2}$").match(QString::fromLatin1(body)).hasMatch())
        << "the body must be plain base64 without line breaks";
    const QByteArray z = QByteArray::fromBase64(body);
    // Fatal, since the checks below read bytes 4 and 5, the first two after the length.
    ASSERT_GE(z.size(), 6);
    EXPECT_EQ(z.left(4), QByteArray("\0\0\0\3", 4));
    EXPECT_EQ(quint8(z[4]), 0x78);
    EXPECT_EQ(quint8(z[5]), 0xDA) << "zlib header of compression level 9";
    QByteArray plain;
    ASSERT_TRUE(referenceUnZ(z, plain));
    EXPECT_EQ(plain, QByteArray("abc"));
}

TEST(CryptoWrapper, RoundTripsEveryTextUnderEveryKey)
{
    const QByteArray keys[] = {"", "k", "a much longer key of many groups", kVectorKey};
    for (int i = 0; i < kSampleCount; ++i) {
        for (const QByteArray &key : keys) {
            jovString text(sampleTexts(i)), wrapped, back;
            ASSERT_TRUE(jovCrypto::compressText(text, wrapped, jovString(key))) << i;
            // The closing bracket matters: both tags begin with "<Compressed", so only the bracket
            // tells the unkeyed wrapper from the keyed one.
            EXPECT_TRUE(wrapped.StartsWith(key.isEmpty() ? "<Compressed>" : "<CompressedEncrypted>"));
            EXPECT_TRUE(jovCrypto::uncompressText(wrapped, back, jovString(key))) << i << key.constData();
            // Compared as bytes against a freshly made sample, so sample 3 passes only if its zero
            // byte and the eleven bytes behind it survive.
            EXPECT_EQ(back.toByteArray(), sampleTexts(i)) << i << key.constData();
        }
    }
}

TEST(CryptoWrapper, OutputReadsWithAnIndependentReader)
{
    // Small texts do not shrink and are stored as they are (flags 2); larger
    // repetitive ones are stored compressed (flags 3).
    const struct { int sample; int flags; } cases[] = {{0, 2}, {4, 2}, {1, 2}, {2, 3}};
    for (const auto &c : cases) {
        jovString text(sampleTexts(c.sample)), wrapped;
        ASSERT_TRUE(jovCrypto::compressText(text, wrapped, jovString(kVectorKey)));
        const QByteArray cipher = QByteArray::fromBase64(bodyOf(wrapped.toByteArray(), "CompressedEncrypted"));
        QByteArray plain;
        int flags = 0;
        ASSERT_TRUE(referenceDecipher(cipher, kVectorKey, plain, &flags)) << c.sample;
        // The flags are compared apart from the text because the reference reader accepts both
        // storage forms. A small text stored compressed would still read back correctly and fail
        // only here.
        EXPECT_EQ(flags, c.flags) << c.sample;
        EXPECT_EQ(plain, sampleTexts(c.sample));
    }
    // And the compressed form of every sample.
    for (int i = 0; i < kSampleCount; ++i) {
        jovString text(sampleTexts(i)), wrapped;
        ASSERT_TRUE(jovCrypto::compressText(text, wrapped, ""));
        QByteArray plain;
        ASSERT_TRUE(referenceUnZ(QByteArray::fromBase64(bodyOf(wrapped.toByteArray(), "Compressed")), plain));
        EXPECT_EQ(plain, sampleTexts(i));
    }
}

TEST(CryptoWrapper, ReadsWrappersBuiltElsewhere)
{
    const QByteArray plain = fixture("plain.txt");
    // Built with zlib and Qt alone, so this row does not depend on the writer under test or on the
    // fixture files.
    const QByteArray handBuilt = "<Compressed>" + referenceZForm(plain).toBase64() + "</Compressed>";
    // Each row has a wrapper, a key, the expected result and the expected text. Rows that must
    // succeed cover foreign writers, stray text around the wrapper and a wrong length; the others
    // must fail and leave an empty output. The truncated row keeps 30 bytes: the 4 of the length
    // and 26 of the stream. The row that states 0x7ffffff0 bytes for "abc" would be refused by
    // referenceUnZ, which wants an exact length, but has to be read here.
    const struct {
        const char *what;
        QByteArray wrapped;
        QByteArray key;
        bool ok;
        QByteArray expected;
    } cases[] = {
        {"zlib and base64 here", handBuilt, "", true, plain},
        {"compressed", fixture("compressed.txt"), "", true, plain},
        {"compressed, key ignored", fixture("compressed.txt"), "any", true, plain},
        {"percent-encoded markers", fixture("compressed_percent.txt"), "", true, plain},
        {"empty text", fixture("compressed_empty.txt"), "", true, ""},
        {"enciphered, compressed payload", fixture("enciphered_compressed.txt"), kVectorKey, true, plain},
        {"enciphered, plain payload", fixture("enciphered_plain.txt"), "pass", true, "Hi"},
        {"enciphered with SHA-1 digest", fixture("enciphered_sha1.txt"), kVectorKey, true, plain},
        {"wrapper inside other text", "junk " + handBuilt + " junk", "", true, plain},
        {"wrong key", fixture("enciphered_compressed.txt"), "wrong", false, ""},
        {"wrong key, plain payload", fixture("enciphered_plain.txt"), "Pass", false, ""},
        {"damaged checksum", fixture("enciphered_bad_checksum.txt"), kVectorKey, false, ""},
        {"plain text, no wrapper", "hello world", "", false, ""},
        {"empty input", "", "", false, ""},
        {"not base64 of a compressed form", "<Compressed>!!!!</Compressed>", "", false, ""},
        {"truncated stream",
         "<Compressed>" + referenceZForm(plain).left(30).toBase64() + "</Compressed>", "", false, ""},
        {"stated length far too large (only a size hint)",
         "<Compressed>" + (QByteArray("\x7f\xff\xff\xf0", 4) + referenceZForm("abc").mid(4)).toBase64()
             + "</Compressed>",
         "", true, "abc"},
        {"length only, not zero", "<Compressed>" + QByteArray("\0\0\0\7", 4).toBase64() + "</Compressed>", "",
         false, ""},
    };
    for (const auto &c : cases) {
        // The output starts with old content, so a failing row passes only if the call empties it.
        jovString in(c.wrapped), out("stale");
        EXPECT_EQ(jovCrypto::uncompressText(in, out, jovString(c.key)), c.ok) << c.what;
        EXPECT_EQ(out.toByteArray(), c.expected) << c.what;
    }
}

TEST(CryptoWrapper, EncipheredFormWithoutKeyGivesRawCipherBytes)
{
    const QByteArray wrapped = fixture("enciphered_plain.txt");
    jovString in(wrapped), out;
    // A missing key is no failure for an enciphered wrapper: the call returns true and hands back
    // the bytes after base64, version and flags included. A caller cannot tell from the result
    // that the text is still enciphered.
    EXPECT_TRUE(jovCrypto::uncompressText(in, out, ""));
    EXPECT_EQ(out.toByteArray(), QByteArray::fromBase64(bodyOf(wrapped, "CompressedEncrypted")));
}

TEST(CryptoWrapper, SameTextTwiceGivesDifferentCipherTexts)
{
    QSet<QByteArray> seen;
    for (int i = 0; i < 12; ++i) {
        jovString text("the same text"), wrapped, back;
        ASSERT_TRUE(jovCrypto::compressText(text, wrapped, "key"));
        seen.insert(wrapped.toByteArray());
        ASSERT_TRUE(jovCrypto::uncompressText(wrapped, back, "key"));
        EXPECT_EQ(back, jovString("the same text"));
    }
    // Two different outputs among the twelve are enough, so a repeat by chance does not fail the
    // test. Each output must still read back to the same text.
    EXPECT_GT(seen.size(), 1);
}

TEST(CryptoWrapper, NeverWrapsTwiceNorWrapsNothing)
{
    // The third text shows that the unfinished opening "<Compressed" is already enough for a
    // refusal; a whole tag is not needed.
    const char *texts[] = {"<Compressed>abc</Compressed>", "<CompressedEncrypted>x</CompressedEncrypted>",
                           "<Compressed", ""};
    for (const char *t : texts) {
        for (const char *key : {"", "key"}) {
            jovString text(t), out("stale");
            EXPECT_FALSE(jovCrypto::compressText(text, out, key)) << t;
            // On refusal the output becomes a copy of the input in place of its old content, so it
            // holds usable text although the call returned false.
            EXPECT_EQ(out, jovString(t));
        }
    }
}

TEST(SimpleCryptKey, KeyNumberAndKeyBytes)
{
    // The last row shows that the sum is not cut to 32 bits: nine 0xff bytes make two full groups
    // and a single byte, 0x1fffffffe + 0xff = 0x2000000fd.
    const struct { QByteArray key; quint64 number; } cases[] = {
        {"", 0},
        {"A", 0x41},
        {QByteArray("\x01\x02\x03\x04\x05", 5), 0x01 + 0x02030405ull},
        {"ABCDEFGH", 0x41424344ull + 0x45464748ull},
        {QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff", 9), 0xff + 2 * 0xffffffffull},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SimpleCrypt::createKey(c.key), c.number) << c.key.toHex().constData();
        SimpleCrypt crypt(c.key);
        ASSERT_EQ(crypt.keyBytes().size(), 8);
        // keyBytes holds the number lowest byte first, whatever the byte order of the machine.
        // 0x2000000fd becomes fd 00 00 00 02 00 00 00.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(quint8(crypt.keyBytes()[i]), quint8(c.number >> (8 * i))) << i;
    }
    SimpleCrypt one("A");
    EXPECT_EQ(one.keyBytes(), QByteArray("A\0\0\0\0\0\0\0", 8));
}

namespace {
// A Qt message handler is a plain function without a context argument, so what it collects has to
// live outside the test.
QStringList gWarnings;
void collectWarnings(QtMsgType, const QMessageLogContext &, const QString &msg) { gWarnings << msg; }
} // namespace

TEST(SimpleCryptDecrypt, RejectsWhatIsNoCipherText)
{
    // A warning is expected only when there are enough bytes to judge and the first is not 3.
    // Input that is too short fails silently, even with the right version.
    const struct { QByteArray cipher; bool warns; } cases[] = {
        {"", false},
        {QByteArray("\x03\x02", 2), false},
        {QByteArray("\x02\x02\x10\x20\x30", 5), true},
        {"plain text", true},
        {QByteArray("\x03\x02\x10", 3), false},  // too short for the checksum
        {QByteArray("\x03\x04\x10\x20\x30", 5), false}, // too short for a digest
    };
    for (const auto &c : cases) {
        gWarnings.clear();
        // The old handler goes back right after the call and before any check, so the collector
        // stays in place for the decrypt call alone.
        const QtMessageHandler old = qInstallMessageHandler(collectWarnings);
        // Starts as true, so the test sees whether decrypt really reports the failure.
        bool ok = true;
        const QByteArray plain = SimpleCrypt::decrypt(c.cipher, "key", &ok);
        qInstallMessageHandler(old);
        EXPECT_FALSE(ok) << c.cipher.toHex().constData();
        EXPECT_TRUE(plain.isEmpty());
        EXPECT_EQ(gWarnings.contains("Invalid version or not a cyphertext."), c.warns) << c.cipher.toHex().constData();
    }
}

TEST(SimpleCryptDecrypt, EmptyKeyPassesBytesThrough)
{
    EXPECT_EQ(SimpleCrypt::encrypt("bytes", ""), QByteArray("bytes"));
    // With no key, neither version nor checksum is looked at: "bytes" does not begin with 3 and is
    // still returned as it is.
    EXPECT_EQ(SimpleCrypt::decrypt("bytes", ""), QByteArray("bytes"));
}

TEST(SimpleCryptDecrypt, EveryFlippedByteIsDetected)
{
    // A change anywhere in the chain must fail the checksum (or the version),
    // never give a wrong text.
    const QByteArray plain = "a text that is just long enough";
    const QByteArray cipher = SimpleCrypt::encrypt(plain, "key");
    for (int i = 0; i < cipher.size(); ++i) {
        if (i == 1)
            continue; // the flags byte: clearing the checksum flag is not a change of data
        QByteArray damaged = cipher;
        // 0x5A is not zero, so the byte does change. Apart from the last one, a damaged byte
        // behind the flags spoils two deciphered bytes, its own and the next, because each is
        // chained to the cipher byte before it.
        damaged[i] = char(damaged[i] ^ 0x5A);
        bool ok = true;
        QtMessageHandler old = qInstallMessageHandler(collectWarnings);
        const QByteArray out = SimpleCrypt::decrypt(damaged, "key", &ok);
        qInstallMessageHandler(old);
        // Fails only when a wrong text is reported as good. A refusal passes, and so would a
        // result equal to the original text.
        EXPECT_FALSE(ok && out != plain) << "byte " << i;
    }
}

TEST(CryptoXor, KnownVectorsAndInverse)
{
    // In these rows each byte is combined with the key, repeated as needed, and with 0x80. "Hi"
    // under "k": 0x48 ^ 0x6B = 0x23 gives 0xA3, and 0x69 ^ 0x6B = 0x02 gives 0x82. An empty key
    // leaves the text unchanged.
    const struct { QByteArray text; QByteArray key; QByteArray cipher; } cases[] = {
        {"Hi", "k", "\xA3\x82"},
        {"abc", "xy", QByteArray("\x99\x9b\x9b")},
        {"abc", "", "abc"},
        {QByteArray("ab\0cd", 5), "k", QByteArray("\x8a\x89")}, // input ends at the zero byte
    };
    for (const auto &c : cases) {
        jovString in(c.text), out;
        EXPECT_TRUE(jovCrypto::XOR_encrypt(in, out, jovString(c.key)));
        EXPECT_EQ(out.toByteArray(), c.cipher) << c.text.constData();
        jovString back;
        EXPECT_TRUE(jovCrypto::XOR_decrypt(out, back, jovString(c.key)));
        // The expected text is cut at its first zero byte: of "ab\0cd" only "ab" comes back.
        EXPECT_EQ(back.toByteArray(), c.text.left(c.text.indexOf('\0') < 0 ? c.text.size() : c.text.indexOf('\0')));
    }
    // The literal is split because "c" is a hex digit: written in one piece, it would be read as
    // part of the escape \xa9.
    jovString text("S\xc3\xa9" "cret");
    jovString raw = jovCrypto::encrypt(text, "pw", false);
    jovString cipher = jovCrypto::encrypt(text, "pw", true);
    EXPECT_EQ(cipher.toByteArray(), raw.toByteArray().toBase64());
    EXPECT_EQ(jovCrypto::decrypt(cipher, "pw", true), text);
    EXPECT_EQ(jovCrypto::decrypt(raw, "pw", false), text);
}

TEST(CryptoEncode, KindsBothWays)
{
    const QByteArray eacute = QString::fromUtf8("\u00e9").toUtf8();
    const struct {
        int kind;
        bool encode;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {0, true, "as is %41", "as is %41"},
        {0, false, "as is %41", "as is %41"},
        {1, true, "Hi", "SGk="},
        {1, false, "SGk=", "Hi"},
        {1, false, "S G\nk=", "Hi"}, // characters outside the alphabet are skipped
        {3, true, "a,b\n", "a%2Cb%0A"},
        {3, true, "\"|\t\r\b", "%22%7C%09%0D%08"},
        {3, true, QString::fromUtf8("\u20ac").toUtf8(), "???"},
        {3, true, "100% plain text", "100% plain text"},
        {3, true, eacute, "%C3%A9"},
        {3, true, QString::fromUtf8("\u00d7\u00d8\u00fe\u00ff").toUtf8(), "??%C3%98%C3%BE??"},
        {3, true, QByteArray("a\x01\x7f", 3), "a??"},
        {3, false, "%c3%a9", "%c3%a9"},
        {3, false, "%C3%A9 %2C%0A %20", eacute + " ,\n %20"},
        {4, true, "Hi", "SGk="},
        {4, false, "SGk=", "Hi"},
        {4, false, "%48i", "Hi"},
        {2, false, "%48i%2", "Hi%2"},
        {2, false, "%zz", "%zz"},
    };
    for (const auto &c : cases) {
        jovString in(c.in), out;
        // True is expected even for rows whose characters turn into "?", so the result does not
        // tell a caller that text was lost.
        EXPECT_TRUE(jovCrypto::encode(in, out, jovCrypto::TransmissionEncoding(c.kind), c.encode))
            << c.kind << c.in.constData();
        EXPECT_EQ(out.toByteArray(), c.out) << "kind " << c.kind << " " << c.in.constData();
    }
}

TEST(CryptoEncode, UrlKindsReverseThemselves)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    // The 255 byte values behind the readable part are not valid UTF-8 as a whole, so the round
    // trip must work on bytes and not on characters.
    const QByteArray text = QString::fromUtf8("a b/\u00fc?&=+%~\u2713").toUtf8() + all;
    for (int kind : {2, 4}) {
        jovString in(text), encoded, back;
        ASSERT_TRUE(jovCrypto::encode(in, encoded, jovCrypto::TransmissionEncoding(kind), true));
        ASSERT_TRUE(jovCrypto::decode(encoded, back, jovCrypto::TransmissionEncoding(kind)));
        EXPECT_EQ(back.toByteArray(), text) << kind;
    }
}

TEST(CryptoEncode, TableHoldsItsEightyFourCharacters)
{
    // Every character of the table comes back; of the Latin-1 range only the
    // table's characters survive encoding.
    int kept = 0;
    for (uint cp = 0x01; cp <= 0xFF; ++cp) {
        // Braces are needed: with round brackets the line could be read as the declaration of a
        // function.
        jovString in{QString(QChar(cp))}, encoded, back;
        ASSERT_TRUE(jovCrypto::encode(in, encoded, jovCrypto::TE_URL_TABLE, true));
        // A "?" marks a character the table cannot carry. The question mark itself is skipped here
        // too, since its encoded form cannot be told from a loss.
        if (encoded.Contains("?"))
            continue;
        ASSERT_TRUE(jovCrypto::decode(encoded, back, jovCrypto::TE_URL_TABLE));
        EXPECT_EQ(back, in) << cp;
        // Only characters that encoding changes are counted. A comma becomes "%2C" and counts; the
        // letter "a" passes as it is and does not.
        if (encoded != in)
            ++kept;
    }
    EXPECT_EQ(kept, 84);
}

TEST(CryptoEncode, EmptyInputAndUnknownKind)
{
    // Empty input fails for each of these kinds in both directions, and the old output is cleared.
    for (int kind = 0; kind <= 5; ++kind) {
        for (bool enc : {true, false}) {
            jovString in, out("stale");
            EXPECT_FALSE(jovCrypto::encode(in, out, jovCrypto::TransmissionEncoding(kind), enc));
            EXPECT_TRUE(out.IsEmpty());
        }
    }
    // With text present, an unknown kind fails as well but leaves the output as it was, unlike the
    // empty input above.
    jovString in("text"), out("untouched");
    EXPECT_FALSE(jovCrypto::encode(in, out, jovCrypto::TransmissionEncoding(7), true));
    EXPECT_FALSE(jovCrypto::decode(in, out, jovCrypto::TransmissionEncoding(-1)));
    EXPECT_EQ(out, jovString("untouched"));
}

TEST(CryptoEncode, TableFirstUsedFromManyThreads)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never moves and each thread writes only its
    // own element. No lock is needed, and the results are read only after all threads are joined.
    std::vector<QByteArray> results(8);
    for (int t = 0; t < 8; ++t) {
        // The index is captured by value because the loop changes t while earlier threads may
        // still be running.
        threads.emplace_back([t, &results] {
            jovString in(QString::fromUtf8("\u00c0,\u00fe\n")), out;
            jovCrypto::encode(in, out, jovCrypto::TE_URL_TABLE, true);
            results[t] = out.toByteArray();
        });
    }
    for (auto &th : threads)
        th.join();
    for (const QByteArray &r : results)
        EXPECT_EQ(r, QByteArray("%C3%80%2C%C3%BE%0A"));
}
