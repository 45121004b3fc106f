/*
 * Turns typed values into bytes and reads them back from one in-memory buffer. On the way out,
 * guardedWrite passes the array to the matching encode overload and hands the result to putBytes,
 * which does nothing until a subclass overrides it. On the way in, setInputBuffer installs the
 * bytes, and the fixed-size reads all go through take, which checks the bounds before it moves the
 * shared read position. A position of -1 stands for no buffer, so an installed but empty buffer is
 * a different state.
 */
#include "jovTools/files/jovStreamable.h"

#include "jovTools/base/jovException.h"

#include <QtEndian>
#include <cstring>

namespace jovTools {

namespace {

// n values of type T as bytes: big-endian, or memory order when native.
template <class T, class Wire> QByteArray encodeValues(const T *data, int count, bool native)
{
    const int size = int(sizeof(Wire));
    // This shortcut copies nothing: the returned array points into the caller's data and is valid
    // only as long as that data is. A putBytes that keeps the bytes for later needs a deep copy.
    if (native && sizeof(T) == sizeof(Wire))
        return QByteArray::fromRawData(reinterpret_cast<const char *>(data), count * size);
    QByteArray bytes(count * size, Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(bytes.data());
    for (int i = 0; i < count; ++i) {
        Wire bits;
        // Copying the bit pattern lets floats and signed values pass through unchanged. The int
        // 258 becomes 00 00 01 02, and the short -2 becomes FF FE.
        std::memcpy(&bits, &data[i], sizeof(Wire));
        qToBigEndian(bits, out + i * size);
    }
    return bytes;
}

} // namespace

jovString jovStreamable::getName()
{
    return jovString();
}

void jovStreamable::write(char) {}
void jovStreamable::write(const char *, int) {}
void jovStreamable::write(const int *, int) {}
void jovStreamable::write(const float *, int) {}
void jovStreamable::write(const unsigned int *, int) {}
void jovStreamable::write(const short *, int) {}
void jovStreamable::write(const unsigned long *, int) {}

void jovStreamable::write(const jovString &text)
{
    // The zero byte is what readNextString looks for, so a text with a zero byte inside it comes
    // back cut at that byte.
    write(text.toCString(), text.Length());
    const char zero = 0;
    write(&zero, 1);
}

bool jovStreamable::loadInputBuffer(jovString)
{
    return false;
}

void jovStreamable::releaseInputBuffer()
{
    // Nothing is held, so there is nothing to reset. The end-met flag is left alone on either
    // path; only setInputBuffer clears it.
    if (mReadPosition < 0 && mInputBuffer.isEmpty())
        return;
    mInputBuffer = QByteArray();
    mReadPosition = -1;
    mBufferLength = 0;
}

void jovStreamable::setInputBuffer(const QByteArray &bytes)
{
    mInputBuffer = bytes;
    mBufferLength = bytes.size();
    // Position 0 marks a buffer as present even when bytes is empty; the first typed read then
    // fails as a read past the end.
    mReadPosition = 0;
    mEndMet = false;
}

bool jovStreamable::hasBytesLeft(qint64 count)
{
    // With length 10 and position 4 there are 6 bytes left, so a count of 7 sets the flag and a
    // count of 6 does not. Without a buffer nothing is left, and a count of 1 sets it too.
    const qint64 left = mReadPosition < 0 ? 0 : qint64(mBufferLength) - qint64(mReadPosition);
    if (count <= left)
        return true;
    mEndMet = true;
    return false;
}

char jovStreamable::inputByteAt(int index) const
{
    if (mReadPosition < 0 || index < 0 || index >= mBufferLength)
        return 0;
    return mInputBuffer.at(index);
}

void jovStreamable::putBytes(const QByteArray &) {}

void jovStreamable::throwWriteFailure(const char *what) const
{
    throw jovException(jovString("Unable to write ") + what + " to " + sinkWord());
}

QByteArray jovStreamable::encode(const char *data, int count) const
{
    // Single bytes have no order, so the native flag plays no part; the result shares the caller's
    // memory.
    return QByteArray::fromRawData(data, count);
}

QByteArray jovStreamable::encode(const int *data, int count) const
{
    return encodeValues<int, quint32>(data, count, mNativeOrder);
}

QByteArray jovStreamable::encode(const float *data, int count) const
{
    return encodeValues<float, quint32>(data, count, mNativeOrder);
}

QByteArray jovStreamable::encode(const unsigned int *data, int count) const
{
    return encodeValues<unsigned int, quint32>(data, count, mNativeOrder);
}

QByteArray jovStreamable::encode(const short *data, int count) const
{
    return encodeValues<short, quint16>(data, count, mNativeOrder);
}

QByteArray jovStreamable::encode(const unsigned long *data, int count) const
{
    if (mNativeOrder) {
        // Always eight bytes per value, whatever the width of long here.
        QByteArray bytes(count * 8, Qt::Uninitialized);
        for (int i = 0; i < count; ++i) {
            const quint64 wide = quint64(data[i]);
            std::memcpy(bytes.data() + i * 8, &wide, 8);
        }
        return bytes;
    }
    // The low 32 bits, most significant byte first, then four zero bytes. A
    // reader takes the first four with readNextUnsignedInt and skips what
    // follows byte by byte, so the padding must never look like a record tag.
    QByteArray bytes(count * 8, '\0');
    uchar *out = reinterpret_cast<uchar *>(bytes.data());
    for (int i = 0; i < count; ++i)
        qToBigEndian(quint32(quint64(data[i]) & 0xffffffffu), out + i * 8);
    return bytes;
}

void jovStreamable::take(void *out, int size, const char *what)
{
    // The sum is made in 64 bits so that it cannot overflow an int. Because the check comes before
    // the copy, a failed read leaves both the position and the caller's variable as they were.
    if (mReadPosition < 0 || qint64(mReadPosition) + size > qint64(mBufferLength)) {
        if (mReadPosition >= 0)
            mEndMet = true;
        throw jovException(jovString("Unable to read ") + what + " from buffer");
    }
    std::memcpy(out, mInputBuffer.constData() + mReadPosition, size_t(size));
    mReadPosition += size;
}

char jovStreamable::readNextChar()
{
    char c = 0;
    take(&c, 1, "char");
    return c;
}

unsigned int jovStreamable::readNextUnsignedInt()
{
    quint32 bits = 0;
    take(&bits, 4, "unsigned int");
    return mNativeOrder ? bits : qFromBigEndian(bits);
}

int jovStreamable::readNextInt()
{
    quint32 bits = 0;
    take(&bits, 4, "int");
    if (!mNativeOrder)
        bits = qFromBigEndian(bits);
    int value;
    // The sign travels in the bit pattern, so the bytes FF FF FF FE read big-endian give -2.
    std::memcpy(&value, &bits, 4);
    return value;
}

float jovStreamable::readNextFloat()
{
    quint32 bits = 0;
    take(&bits, 4, "float");
    if (!mNativeOrder)
        bits = qFromBigEndian(bits);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

short jovStreamable::readNextShort()
{
    quint16 bits = 0;
    take(&bits, 2, "short");
    if (!mNativeOrder)
        bits = qFromBigEndian(bits);
    short value;
    std::memcpy(&value, &bits, 2);
    return value;
}

jovString jovStreamable::readNextString()
{
    // Strings of any length are read whole; without a terminating zero byte
    // before the end of the buffer nothing is consumed.
    if (mReadPosition < 0 || mReadPosition >= mBufferLength)
        throw jovException(jovString("Unable to read char from buffer"));
    // With the bytes "ab", zero, "c" and position 0, end is 2: the text is "ab" and the position
    // moves to 3, past the zero byte.
    const int end = mInputBuffer.indexOf('\0', mReadPosition);
    if (end < 0)
        throw jovException(jovString("Unable to read char from buffer"));
    jovString text(mInputBuffer.mid(mReadPosition, end - mReadPosition));
    mReadPosition = end + 1;
    return text;
}

} // namespace jovTools
