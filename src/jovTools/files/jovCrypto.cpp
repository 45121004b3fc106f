/*
 * Turns text into forms for storage or transmission and back. compressText puts the base64 of a
 * compressed or enciphered body between markers, and uncompressText looks for those markers to
 * choose between SimpleCrypt's uncompression and its decryption. encode and decode share one
 * switch over the transmission encodings, of which the table variant uses two static maps filled
 * on first use. The XOR functions stand apart from the wrappers. compressText does not check sizes
 * itself, so canWrapText has to be asked before it.
 */
#include "jovTools/files/jovCrypto.h"

#include "jovTools/files/SimpleCrypt.h"

#include <QString>
#include <limits>
#include <mutex>

namespace jovTools {

std::map<jovString, jovString> jovCrypto::sUrlCharCodeMap;
std::map<jovString, jovString> jovCrypto::sUrlCodeCharMap;
// The largest byte array the toolkit can hold, with room for its header.
qint64 jovCrypto::sWrappedTextLimit = qint64(std::numeric_limits<int>::max()) - 64;

namespace {

const char kCompressedOpen[] = "<Compressed>";
const char kCompressedClose[] = "</Compressed>";
const char kEncryptedOpen[] = "<CompressedEncrypted>";
const char kEncryptedClose[] = "</CompressedEncrypted>";

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit, which percentDecode uses to
// leave a malformed sequence as it is.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Every "%" followed by two hexadecimal digits (either case) becomes that
// byte; anything else stays as it is.
QByteArray percentDecode(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    const int n = in.size();
    for (int i = 0; i < n; ++i) {
        const char c = in.at(i);
        // Both digits must lie inside the input, so a "%" or "%4" at the very end is copied
        // unchanged. "%41" gives 4 * 16 + 1 = 65, the letter A, and the loop then skips the two
        // digits.
        if (c == '%' && i + 2 < n) {
            const int hi = hexValue(in.at(i + 1));
            const int lo = hexValue(in.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

// The part after the first `open` (all when absent), of that the part before
// the last `close` (all when absent).
QByteArray between(const QByteArray &text, const char *open, const char *close)
{
    QByteArray body = text;
    const int start = body.indexOf(open);
    if (start >= 0)
        body = body.mid(start + int(qstrlen(open)));
    // Searched in what is left after the opening marker was cut off, so a closing marker that
    // stands before it plays no part.
    const int end = body.lastIndexOf(close);
    if (end >= 0)
        body = body.left(end);
    return body;
}

// Tests for the base64 alphabet with its padding character. A percent-encoded text is therefore
// recognised only when its first character lies outside that set, as "%" or "<" does.
bool startsBase64(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '+' || c == '/'
           || c == '=';
}

QByteArray replaceAll(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    return text.replace(from, to);
}

} // namespace

void jovCrypto::fillUrlTables()
{
    // Concurrent first calls wait here until both maps are complete. Nothing changes the maps
    // afterwards, so encode can read them without a lock.
    static std::once_flag filled;
    std::call_once(filled, [] {
        std::vector<uint> codePoints = {'\n', '\r', 8, '\t', '"', '|', ','};
        for (uint cp : {0xA2u, 0xA3u, 0xA5u, 0xA7u, 0xABu, 0xACu, 0xAFu, 0xBAu, 0xB1u, 0xAAu, 0xB5u, 0xBBu,
                        0xBCu, 0xBDu, 0xBFu})
            codePoints.push_back(cp);
        for (uint cp = 0xC0; cp <= 0xD6; ++cp)
            codePoints.push_back(cp);
        for (uint cp = 0xD8; cp <= 0xFE; ++cp)
            codePoints.push_back(cp);
        for (uint cp : codePoints) {
            const QByteArray utf8 = QString(QChar(cp)).toUtf8();
            QByteArray code;
            // Each UTF-8 byte gives "%" and two upper-case digits, padded with a zero: a line feed
            // becomes "%0A", and U+00E9, stored as C3 A9, becomes "%C3%A9".
            for (char b : utf8)
                code += '%' + QByteArray::number(quint8(b), 16).toUpper().rightJustified(2, '0');
            sUrlCharCodeMap[jovString(utf8)] = jovString(code);
            sUrlCodeCharMap[jovString(code)] = jovString(utf8);
        }
    });
}

bool jovCrypto::encode(jovString &in, jovString &out, TransmissionEncoding kind, bool encode)
{
    if (in.IsEmpty()) {
        out = jovString();
        return false;
    }
    const QByteArray &bytes = in.toByteArray();
    switch (kind) {
    case TE_NONE:
        out = in;
        return true;
    case TE_BASE64:
        out = jovString(encode ? bytes.toBase64() : QByteArray::fromBase64(bytes));
        return true;
    case TE_URL:
        out = jovString(encode ? bytes.toPercentEncoding() : percentDecode(bytes));
        return true;
    case TE_URL_TABLE: {
        fillUrlTables();
        QByteArray result = bytes;
        if (encode) {
            // The order of replacements does not matter: the codes consist of "%", digits and the
            // letters A to F, and none of these is itself a key of the map.
            for (const auto &pair : sUrlCharCodeMap)
                result = replaceAll(result, pair.first.toByteArray(), pair.second.toByteArray());
            for (int i = 0; i < result.size(); ++i) {
                const quint8 b = quint8(result.at(i));
                if (b < 0x20 || b >= 0x7F)
                    result[i] = '?';
            }
        } else {
            // The match is exact, so only the upper-case codes are turned back; "%0a" stays as it
            // is.
            for (const auto &pair : sUrlCodeCharMap)
                result = replaceAll(result, pair.first.toByteArray(), pair.second.toByteArray());
        }
        out = jovString(result);
        return true;
    }
    case TE_BASE64_OR_URL:
        if (encode)
            out = jovString(bytes.toBase64());
        else if (startsBase64(bytes.at(0)))
            out = jovString(QByteArray::fromBase64(bytes));
        else
            out = jovString(percentDecode(bytes));
        return true;
    }
    return false;
}

bool jovCrypto::decode(jovString &in, jovString &out, TransmissionEncoding kind)
{
    return encode(in, out, kind, false);
}

jovString jovCrypto::encrypt(jovString &text, jovString key, bool base64)
{
    jovString out;
    // With an empty key this only copies, and the base64 step still follows when asked for.
    XOR_encrypt(text, out, key);
    if (base64)
        out = jovString(out.toByteArray().toBase64());
    return out;
}

jovString jovCrypto::decrypt(jovString &text, jovString key, bool base64)
{
    jovString cipher = base64 ? jovString(QByteArray::fromBase64(text.toByteArray())) : text;
    jovString out;
    XOR_decrypt(cipher, out, key);
    return out;
}

bool jovCrypto::XOR_encrypt(jovString &in, jovString &out, jovString key)
{
    if (key.IsEmpty()) {
        out = in;
        return true;
    }
    const QByteArray &text = in.toByteArray();
    const QByteArray &k = key.toByteArray();
    int end = text.indexOf('\0');
    if (end < 0)
        end = text.size();
    QByteArray result;
    result.reserve(end);
    for (int i = 0, ki = 0; i < end; ++i) {
        // For the letter A (0x41) and key byte 0x6B this gives 0x2A, then 0xAA with the top bit
        // flipped; the same step on 0xAA gives 0x41 again. ASCII text under an ASCII key always
        // yields bytes from 0x80 up, so the result holds no zero byte that would end deciphering
        // early.
        result.append(char(text.at(i) ^ k.at(ki) ^ char(0x80)));
        if (++ki == k.size())
            ki = 0;
    }
    out = jovString(result);
    return true;
}

bool jovCrypto::XOR_decrypt(jovString &in, jovString &out, jovString key)
{
    return XOR_encrypt(in, out, key);
}

bool jovCrypto::compressText(jovString &text, jovString &out, jovString key)
{
    // The prefix has no closing bracket so that it matches both kinds of opening marker. This
    // keeps a text from being wrapped twice.
    if (text.StartsWith("<Compressed")) {
        out = text;
        return false;
    }
    if (text.IsEmpty()) {
        out = jovString();
        return false;
    }
    if (key.IsEmpty()) {
        const QByteArray body = SimpleCrypt::compressBytes(text.toByteArray()).toBase64();
        out = jovString(kCompressedOpen + body + kCompressedClose);
    } else {
        const QByteArray body = SimpleCrypt::encrypt(text.toByteArray(), key.toByteArray()).toBase64();
        out = jovString(kEncryptedOpen + body + kEncryptedClose);
    }
    return true;
}

qint64 jovCrypto::wrappedTextSize(qint64 plainSize, bool enciphered)
{
    if (plainSize < 0)
        plainSize = 0;
    // Beyond this no text is held in memory; the sum below cannot overflow.
    const qint64 ceiling = qint64(1) << 60;
    if (plainSize > ceiling / 2)
        return ceiling;
    // The compressor's working buffer (a stored copy plus its overhead and the
    // four length bytes); the cipher adds its version, flags, random byte and
    // checksum to the smaller of text and compressed form.
    qint64 binary = plainSize + plainSize / 100 + 13 + 4;
    if (enciphered)
        binary += 8;
    // Base64 turns each started group of three bytes into four characters. A plain size of 1000,
    // only compressed, gives 1000 + 10 + 13 + 4 = 1027 bytes, so 343 groups and 1372 characters;
    // the markers add 27, in all 1399.
    const qint64 base64 = (binary + 2) / 3 * 4;
    // sizeof counts the terminating zero of each marker, so the result lies two bytes above the
    // real marker length, on the side of caution.
    const qint64 markers = enciphered ? qint64(sizeof kEncryptedOpen + sizeof kEncryptedClose)
                                      : qint64(sizeof kCompressedOpen + sizeof kCompressedClose);
    return base64 + markers;
}

bool jovCrypto::canWrapText(qint64 plainSize, bool enciphered)
{
    return wrappedTextSize(plainSize, enciphered) <= sWrappedTextLimit;
}

qint64 jovCrypto::setWrappedTextLimit(qint64 bytes)
{
    const qint64 previous = sWrappedTextLimit;
    sWrappedTextLimit = bytes;
    return previous;
}

bool jovCrypto::uncompressText(jovString &text, jovString &out, jovString key)
{
    // Malformed UTF-8 becomes the replacement character, as for any text read.
    const QByteArray decoded = QString::fromUtf8(percentDecode(text.toByteArray())).toUtf8();
    const int n = decoded.size();

    bool enciphered = false;
    QByteArray body = between(decoded, kCompressedOpen, kCompressedClose);
    // An unchanged size means that neither marker was found, since cutting at one always shortens
    // the text. The two kinds cannot be confused, because the bracket follows "Compressed"
    // directly in only one of them. Text without markers is treated as a bare compressed body.
    if (body.size() == n) {
        const QByteArray encBody = between(decoded, kEncryptedOpen, kEncryptedClose);
        if (encBody.size() != n) {
            enciphered = true;
            body = encBody;
        }
    }
    const QByteArray bytes = QByteArray::fromBase64(body);

    QByteArray plain;
    bool ok = false;
    if (enciphered)
        plain = SimpleCrypt::decrypt(bytes, key.toByteArray(), &ok);
    else
        ok = SimpleCrypt::uncompressBytes(bytes, plain);
    out = ok ? jovString(plain) : jovString();
    return ok;
}

} // namespace jovTools
