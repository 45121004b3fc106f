/*
 * Sends the stream's output to a file on disk and fills its input buffer from a whole file at
 * once. Output needs openForOutput first, while loading uses a file object of its own and so
 * leaves an open output file alone. Both directions open their files through the page file
 * helpers.
 */
#include "jovTools/files/jovBinaryFile.h"

#include "jovTools/files/jovPageFiles.h"

#include <climits>

namespace jovTools {

jovBinaryFile::~jovBinaryFile()
{
    if (mOutput.isOpen())
        mOutput.close();
}

jovString jovBinaryFile::getName()
{
    return mName;
}

bool jovBinaryFile::openForOutput(jovString path)
{
    // One object writes to one file at a time: QFile refuses to open while it is already open, so
    // the earlier file is closed first.
    if (mOutput.isOpen())
        mOutput.close();
    mName = path;
    if (!pagefiles::openForWriting(&mOutput, path.toQString(), QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    mOutput.seek(0);
    return true;
}

void jovBinaryFile::closeOutputFile()
{
    if (mOutput.isOpen())
        mOutput.close();
    mName = jovString();
}

void jovBinaryFile::putBytes(const QByteArray &bytes)
{
    // A write without an open file, or one the file refuses, is not reported
    // here; the file keeps its error state.
    if (mOutput.isOpen())
        mOutput.write(bytes);
}

void jovBinaryFile::write(char c) { guardedWrite(&c, 1, "char"); }
void jovBinaryFile::write(const char *data, int count) { guardedWrite(data, count, "char data"); }
void jovBinaryFile::write(const int *data, int count) { guardedWrite(data, count, "int data"); }
void jovBinaryFile::write(const float *data, int count) { guardedWrite(data, count, "float data"); }
void jovBinaryFile::write(const unsigned int *data, int count) { guardedWrite(data, count, "unsigned int data"); }
void jovBinaryFile::write(const short *data, int count) { guardedWrite(data, count, "short data"); }
void jovBinaryFile::write(const unsigned long *data, int count) { guardedWrite(data, count, "long data"); }

bool jovBinaryFile::loadInputBuffer(jovString path)
{
    QFile file;
    // A pipe or a device is turned away without waiting on it.
    if (!pagefiles::openPlainFileForReading(&file, path.toQString()))
        return false;
    const qint64 size = file.size();
    // The size is narrowed to int below, so a file over 2147483647 bytes is refused before any of
    // it is read.
    if (size < 0 || size > qint64(INT_MAX))
        return false;
    const QByteArray bytes = file.read(size);
    // A short read, as when the file shrinks meanwhile or a read error occurs, fails the load as a
    // whole. The input buffer is replaced only after this check, so a failed load leaves the
    // earlier one in place.
    if (bytes.size() != int(size))
        return false;
    setInputBuffer(bytes);
    return true;
}

} // namespace jovTools
