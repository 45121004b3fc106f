#pragma once
// Typed binary streams: typed writes into a sink chosen by the subclass, and
// typed reads from an input buffer owned by the stream. Numbers travel
// big-endian (most significant byte first) unless the native-order flag is set.

#include "jovTools/text/jovString.h"

#include <QByteArray>

namespace jovTools {

class jovStreamable
{
public:
    jovStreamable() = default;
    virtual ~jovStreamable() = default;
    jovStreamable(const jovStreamable &) = delete;
    jovStreamable &operator=(const jovStreamable &) = delete;

    virtual jovString getName();

    // Typed writes; in this class they do nothing.
    virtual void write(char c);
    virtual void write(const char *data, int count);
    virtual void write(const int *data, int count);
    virtual void write(const float *data, int count);
    virtual void write(const unsigned int *data, int count);
    virtual void write(const short *data, int count);
    virtual void write(const unsigned long *data, int count);
    // The string's bytes and one zero byte, through the byte writer above.
    virtual void write(const jovString &text);

    // Fills the input buffer; false in this class.
    virtual bool loadInputBuffer(jovString source);
    void releaseInputBuffer();

    // Typed reads from the input buffer. A read that would pass the end, or any
    // read without a buffer, throws jovException and leaves the position as it
    // was; one that would pass the end also counts as the end met (endMet).
    char readNextChar();
    unsigned int readNextUnsignedInt();
    int readNextInt();
    float readNextFloat();
    short readNextShort();
    jovString readNextString();

    void setNativeOrder(bool native) { mNativeOrder = native; }
    bool isNativeOrder() const { return mNativeOrder; }
    int getReadPosition() const { return mReadPosition; }
    int getBufferLength() const { return mBufferLength; }
    bool hasInputBuffer() const { return mReadPosition >= 0; }
    // The byte at that index of the input buffer, whatever the read
    // position; 0 outside the buffer or without one.
    char inputByteAt(int index) const;
    // Whether that many bytes are left after the read position; a count
    // beyond them (a record that claims more than the buffer holds) counts
    // as the end met.
    bool hasBytesLeft(qint64 count);
    // Whether, since the buffer was installed, a read or a count asked for
    // more bytes than were left: the buffer ends before what it holds does.
    bool endMet() const { return mEndMet; }

protected:
    // Installs a new input buffer, read from its first byte.
    void setInputBuffer(const QByteArray &bytes);

    // Subclasses that write somewhere hand the encoded bytes of each typed
    // write to putBytes in one piece. Any exception raised on the way becomes
    // jovException("Unable to write <what> to <sinkWord()>").
    virtual void putBytes(const QByteArray &bytes);
    virtual jovString sinkWord() const { return "stream"; }
    template <class T> void guardedWrite(const T *data, int count, const char *what)
    {
        if (data == nullptr || count <= 0)
            return;
        try {
            putBytes(encode(data, count));
        } catch (...) {
            throwWriteFailure(what);
        }
    }
    [[noreturn]] void throwWriteFailure(const char *what) const;

    // The bytes of n values as they go on the stream: most significant byte
    // first, or memory order with the native flag.
    QByteArray encode(const char *data, int count) const;
    QByteArray encode(const int *data, int count) const;
    QByteArray encode(const float *data, int count) const;
    QByteArray encode(const unsigned int *data, int count) const;
    QByteArray encode(const short *data, int count) const;
    QByteArray encode(const unsigned long *data, int count) const;

private:
    // Copies `size` bytes at the read position into `out` and advances, or throws.
    void take(void *out, int size, const char *what);

    bool mNativeOrder = false;
    QByteArray mInputBuffer;
    int mReadPosition = -1;
    int mBufferLength = 0;
    bool mEndMet = false;
};

} // namespace jovTools
