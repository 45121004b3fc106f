#pragma once
// Text transforms: the storage wrappers ("<Compressed>" and
// "<CompressedEncrypted>"), the repeating-key XOR text cipher and the
// transmission encodings. Static only; keys always come from the caller and
// an empty key means nothing is enciphered.

#include "jovTools/text/jovString.h"

#include <map>

namespace jovTools {

class jovCrypto
{
public:
    // Callers pass these numbers.
    enum TransmissionEncoding {
        TE_NONE = 0,          // copy
        TE_BASE64 = 1,        // base64 both ways
        TE_URL = 2,           // percent-encoding of the UTF-8 bytes
        TE_URL_TABLE = 3,     // the fixed character table below
        TE_BASE64_OR_URL = 4  // base64; decoding picks by the first character
    };

    jovCrypto() = delete;

    // Encodes (flag true) or decodes `in` into `out`. False for an empty
    // input (`out` emptied) or an unknown kind (`out` untouched).
    static bool encode(jovString &in, jovString &out, TransmissionEncoding kind, bool encode = true);
    static bool decode(jovString &in, jovString &out, TransmissionEncoding kind);

    // XOR cipher, base64 after enciphering / before deciphering when asked.
    static jovString encrypt(jovString &text, jovString key, bool base64 = true);
    static jovString decrypt(jovString &text, jovString key, bool base64 = true);

    // Each output byte is input byte ^ key byte ^ 0x80; the input ends at its
    // first zero byte; an empty key copies. Its own inverse; always true.
    static bool XOR_encrypt(jovString &in, jovString &out, jovString key);
    static bool XOR_decrypt(jovString &in, jovString &out, jovString key);

    // Wraps the text: compressed with an empty key, enciphered otherwise.
    // False, with `out` a copy of the text, for an empty or already wrapped text.
    static bool compressText(jovString &text, jovString &out, jovString key = jovString());

    // Unwraps either form (markers may arrive percent-encoded). False, with
    // `out` empty, when the body cannot be unwrapped: not base64 of a
    // compressed form, a wrong key, a damaged checksum. The enciphered form
    // with an empty key gives its raw cipher bytes.
    static bool uncompressText(jovString &text, jovString &out, jovString key = jovString());

    // The most bytes the wrapped form of a text of `plainSize` bytes can take,
    // markers included (enciphered or only compressed), however little the
    // text compresses.
    static qint64 wrappedTextSize(qint64 plainSize, bool enciphered);
    // Whether the wrapped form of a text of `plainSize` bytes fits in one
    // text in memory; a larger text cannot be wrapped and must be refused
    // before compressText is called.
    static bool canWrapText(qint64 plainSize, bool enciphered);
    // The size limit used by canWrapText (the largest text in memory by
    // default); returns the previous limit. Tests lower it.
    static qint64 setWrappedTextLimit(qint64 bytes);

private:
    static void fillUrlTables();

    static std::map<jovString, jovString> sUrlCharCodeMap;
    static std::map<jovString, jovString> sUrlCodeCharMap;
    static qint64 sWrappedTextLimit;
};

} // namespace jovTools
