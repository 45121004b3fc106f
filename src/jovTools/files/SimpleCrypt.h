#pragma once
// Keyed byte cipher behind the enciphered storage wrapper.
//
// Cipher text layout: byte 0 the version (3), byte 1 the flags (1 compressed
// payload, 2 CRC-16 present, 4 SHA-1 digest present), then the chained XOR of
// one random byte, the integrity field and the payload. A cipher object is
// made for one key and lives for one call of the static helpers.

#include <QByteArray>
#include <QtGlobal>

class SimpleCrypt
{
public:
    explicit SimpleCrypt(const QByteArray &key);

    // The key number of a key: the key cut from its end into 4-byte
    // big-endian groups (a shorter group left at its start), added modulo 2^64.
    static quint64 createKey(const QByteArray &key);

    // Fills the 8 key bytes from the key number, least significant first.
    void splitKey();

    quint64 keyNumber() const { return mKey; }
    const QByteArray &keyBytes() const { return mKeyParts; }

    QByteArray encryptToByteArray(const QByteArray &plain);
    // Plain bytes, or empty bytes on any failure; `ok` (when given) tells an
    // empty plain text from a failure.
    QByteArray decryptToByteArray(const QByteArray &cipher, bool *ok = nullptr);

    // An empty key hands the bytes back unchanged.
    static QByteArray encrypt(const QByteArray &plain, const QByteArray &key);
    static QByteArray decrypt(const QByteArray &cipher, const QByteArray &key, bool *ok = nullptr);

    // The compressed form: 4-byte big-endian length, then a zlib stream made
    // at level 9.
    static QByteArray compressBytes(const QByteArray &plain);
    // Undoes compressBytes; false (and `out` empty) for anything that is not
    // a complete compressed form. The stated length is only a size hint.
    static bool uncompressBytes(const QByteArray &compressed, QByteArray &out);

private:
    quint64 mKey = 0;
    QByteArray mKeyParts;
};
