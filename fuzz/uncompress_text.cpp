// Unwrapping must survive any text: damaged wrappers, wrong lengths,
// truncated streams, cipher texts of any flags. The first input byte picks
// the key and how the rest is used:
//   bits 0-1  key: none, "key", or a multi-byte one
//   bit 5     the rest is a raw body, wrapped here as a compressed wrapper
//   bit 6     the rest is a raw cipher text, wrapped here as an enciphered wrapper
//   bit 7     the rest is also wrapped as plain text, which must round-trip
// A failure never hands back text.
#include "jovTools/files/jovCrypto.h"

#include <QtGlobal>
#include <cstddef>
#include <cstdint>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    if (size == 0)
        return 0;
    static const char *const keys[] = {"", "key", "k3y-\xce\xa9", "key"};
    const uint8_t mode = data[0];
    const char *key = keys[mode & 3];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QByteArray input = rest;
    if (mode & 0x40)
        input = "<CompressedEncrypted>" + rest.toBase64() + "</CompressedEncrypted>";
    else if (mode & 0x20)
        input = "<Compressed>" + rest.toBase64() + "</Compressed>";

    jovTools::jovString text(input), out;
    const bool ok = jovTools::jovCrypto::uncompressText(text, out, key);
    if (!ok && !out.IsEmpty())
        __builtin_trap();

    if (mode & 0x80) {
        jovTools::jovString plain(rest), wrapped, back;
        if (jovTools::jovCrypto::compressText(plain, wrapped, key)) {
            if (!jovTools::jovCrypto::uncompressText(wrapped, back, key) || back != plain)
                __builtin_trap();
        }
    }
    return 0;
}
