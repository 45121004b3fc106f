/*
 * Collects stream output in one byte array in memory and offers it again as input. The typed write
 * overloads pass their data, with a label for the element type, to the inherited guardedWrite;
 * putBytes appends to mWritten and loadInputBuffer hands that array to setInputBuffer. Nothing
 * here clears mFailed, so after one failure no more bytes are added and loading is refused.
 */
#include "jovTools/files/jovBinaryObject.h"

#include <climits>

namespace jovTools {

jovBinaryObject::jovBinaryObject(jovString name)
    : mName(name)
{
}

jovString jovBinaryObject::getName()
{
    return mName;
}

void jovBinaryObject::putBytes(const QByteArray &bytes)
{
    if (mFailed)
        return;
    // Past what one byte array can hold the stream fails instead of growing.
    if (qint64(mWritten.size()) + bytes.size() > qint64(INT_MAX) - 1024) {
        mFailed = true;
        return;
    }
    try {
        mWritten.append(bytes);
    } catch (...) {
        // An append that runs out of memory marks the stream as failed before the exception goes
        // on, so a caller that catches it cannot load the incomplete data.
        mFailed = true;
        throw;
    }
}

void jovBinaryObject::write(char c) { guardedWrite(&c, 1, "char"); }
void jovBinaryObject::write(const char *data, int count) { guardedWrite(data, count, "char data"); }
void jovBinaryObject::write(const int *data, int count) { guardedWrite(data, count, "int data"); }
void jovBinaryObject::write(const float *data, int count) { guardedWrite(data, count, "float data"); }
void jovBinaryObject::write(const unsigned int *data, int count) { guardedWrite(data, count, "unsigned int data"); }
void jovBinaryObject::write(const short *data, int count) { guardedWrite(data, count, "short data"); }
void jovBinaryObject::write(const unsigned long *data, int count) { guardedWrite(data, count, "long data"); }

bool jovBinaryObject::loadInputBuffer(jovString)
{
    if (mFailed)
        return false;
    setInputBuffer(mWritten);
    return true;
}

} // namespace jovTools
