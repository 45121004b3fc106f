/*
 * Enciphers bytes under a key and reads them back, with a check that the result is intact.
 * Enciphering compresses where that saves room, puts a random byte and a checksum in front, and
 * chains the whole by XOR with the key bytes; deciphering undoes these steps in reverse order. The
 * static helpers build an object for one call and pass data through when the key is empty. The
 * layout is a storage format, so both directions must change together.
 */
#include "jovTools/files/SimpleCrypt.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtDebug>

#include <zlib.h>

namespace {

// These values are written into the stored bytes, so changing one makes earlier cipher texts
// unreadable.
constexpr char kVersion = 3;
constexpr char kFlagCompressed = 0x01;
constexpr char kFlagChecksum = 0x02;
constexpr char kFlagHash = 0x04;

// Nothing this program stores comes near this; a larger result is refused
// rather than exhausting memory.
constexpr qint64 kMaxUncompressed = qint64(1) << 30;

quint16 crc16(const QByteArray &bytes)
{
    return qChecksum(bytes.constData(), uint(bytes.size()), Qt::ChecksumIso3309);
}

} // namespace

SimpleCrypt::SimpleCrypt(const QByteArray &key)
    : mKey(createKey(key))
{
    splitKey();
}

// For "abcde" the groups are "bcde" (0x62636465) and "a" (0x61), which add up to 0x626364C6.
quint64 SimpleCrypt::createKey(const QByteArray &key)
{
    quint64 sum = 0;
    int end = key.size();
    while (end > 0) {
        const int start = qMax(0, end - 4);
        quint64 group = 0;
        for (int i = start; i < end; ++i)
            group = (group << 8) | quint8(key.at(i));
        sum += group;
        end = start;
    }
    return sum;
}

void SimpleCrypt::splitKey()
{
    mKeyParts.resize(8);
    for (int i = 0; i < 8; ++i)
        mKeyParts[i] = char((mKey >> (8 * i)) & 0xFF);
}

QByteArray SimpleCrypt::compressBytes(const QByteArray &plain)
{
    return qCompress(plain, 9);
}

bool SimpleCrypt::uncompressBytes(const QByteArray &compressed, QByteArray &out)
{
    out.clear();
    if (compressed.size() < 4)
        return false;
    const quint32 stated = (quint32(quint8(compressed.at(0))) << 24) | (quint32(quint8(compressed.at(1))) << 16)
                           | (quint32(quint8(compressed.at(2))) << 8) | quint32(quint8(compressed.at(3)));
    if (compressed.size() == 4)
        return stated == 0; // the form of an empty text carries no stream

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + 4));
    zs.avail_in = uInt(compressed.size() - 4);

    // Output gathers here and reaches the caller only after the stream has ended properly, so a
    // failure leaves nothing partial in out.
    QByteArray result;
    // The stated length is trusted only as a first guess of the size.
    result.reserve(int(qMin<qint64>(stated, qint64(compressed.size()) * 8 + 1024)));
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const int produced = int(sizeof chunk - zs.avail_out);
        // Checked before appending, in 64 bits, so the sum cannot overflow and the result never
        // grows past the limit.
        if (result.size() + qint64(produced) > kMaxUncompressed) {
            rc = Z_MEM_ERROR;
            break;
        }
        result.append(chunk, produced);
        if (rc == Z_OK && zs.avail_in == 0 && produced == 0) {
            rc = Z_BUF_ERROR; // input ended before the stream did
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return false;
    out = result;
    return true;
}

QByteArray SimpleCrypt::encryptToByteArray(const QByteArray &plain)
{
    char flags = 0;
    QByteArray payload = plain;
    const QByteArray compressed = compressBytes(plain);
    // Short or dense texts grow when compressed, because of the length field and the zlib framing;
    // they are stored as they are, without the flag.
    if (compressed.size() < plain.size()) {
        payload = compressed;
        flags |= kFlagCompressed;
    }

    // Taken over the payload as stored, so deciphering can check it before uncompressing anything.
    const quint16 checksum = crc16(payload);
    flags |= kFlagChecksum;

    QByteArray buffer;
    buffer.reserve(payload.size() + 3);
    // As the first link of the chain this byte alters all that follow, so enciphering the same
    // text twice usually gives different bytes.
    buffer.append(char(QRandomGenerator::global()->generate() & 0xFF));
    buffer.append(char(checksum >> 8));
    buffer.append(char(checksum & 0xFF));
    buffer.append(payload);

    // Each byte is mixed with the cipher byte before it. With key parts C6 and 64, the bytes 10 41
    // become D6, then 41 ^ 64 ^ D6 = F3.
    char previous = 0;
    for (int i = 0; i < buffer.size(); ++i) {
        buffer[i] = char(buffer.at(i) ^ mKeyParts.at(i % 8) ^ previous);
        previous = buffer.at(i);
    }

    QByteArray cipher;
    cipher.reserve(buffer.size() + 2);
    // Version and flags stay outside the chain, so they can be read before anything is deciphered.
    cipher.append(kVersion);
    cipher.append(flags);
    cipher.append(buffer);
    return cipher;
}

QByteArray SimpleCrypt::decryptToByteArray(const QByteArray &cipher, bool *ok)
{
    // Starts as a failure, so every early return below reports one without setting it again.
    if (ok)
        *ok = false;
    if (cipher.size() < 3)
        return QByteArray();
    if (cipher.at(0) != kVersion) {
        qWarning("Invalid version or not a cyphertext.");
        return QByteArray();
    }
    const char flags = cipher.at(1);
    QByteArray buffer = cipher.mid(2);

    char previous = 0;
    for (int i = 0; i < buffer.size(); ++i) {
        // The cipher byte is kept before it is overwritten, because the next step needs it and not
        // the plain byte.
        const char c = buffer.at(i);
        buffer[i] = char(c ^ mKeyParts.at(i % 8) ^ previous);
        previous = c;
    }
    buffer.remove(0, 1); // the random byte

    if (flags & kFlagChecksum) {
        if (buffer.size() < 2)
            return QByteArray();
        const quint16 stored = quint16((quint16(quint8(buffer.at(0))) << 8) | quint8(buffer.at(1)));
        buffer.remove(0, 2);
        if (crc16(buffer) != stored)
            return QByteArray();
    } else if (flags & kFlagHash) {
        // encryptToByteArray never sets the hash flag; this branch reads texts that carry a
        // 20-byte SHA-1 digest instead of the checksum.
        if (buffer.size() < 20)
            return QByteArray();
        const QByteArray stored = buffer.left(20);
        buffer.remove(0, 20);
        if (QCryptographicHash::hash(buffer, QCryptographicHash::Sha1) != stored)
            return QByteArray();
    }

    if (flags & kFlagCompressed) {
        QByteArray plain;
        if (!uncompressBytes(buffer, plain))
            return QByteArray();
        buffer = plain;
    }
    if (ok)
        *ok = true;
    return buffer;
}

QByteArray SimpleCrypt::encrypt(const QByteArray &plain, const QByteArray &key)
{
    if (key.isEmpty())
        return plain;
    SimpleCrypt crypt(key);
    return crypt.encryptToByteArray(plain);
}

QByteArray SimpleCrypt::decrypt(const QByteArray &cipher, const QByteArray &key, bool *ok)
{
    // Without a key nothing was enciphered, so the bytes count as read successfully, even when
    // there are none.
    if (key.isEmpty()) {
        if (ok)
            *ok = true;
        return cipher;
    }
    SimpleCrypt crypt(key);
    return crypt.decryptToByteArray(cipher, ok);
}
