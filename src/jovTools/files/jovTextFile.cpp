/*
 * Reads and writes text files in two ways. An instance is a stream over one QFile, where openFile
 * replaces whatever was open and writeString undoes a partial write. The static functions handle
 * whole files: readTextFromFile unwraps what it reads, and both whole-file writers meet in
 * writeWholeText, which settles the stored form before pagefiles puts it on disk. Failures come
 * back as false or an empty text, with the stream's reason kept in mLastError.
 */
#include "jovTools/files/jovTextFile.h"

#include "jovTools/files/jovCrypto.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace jovTools {

namespace {

jovTextFile::DataTagReplacer &dataTagReplacer()
{
    // Built on first use, so a replacer can be installed even while other static objects are still
    // being set up.
    static jovTextFile::DataTagReplacer replacer;
    return replacer;
}

const char kFilePrefix[] = "file://";

void dropFilePrefix(jovString &path)
{
    if (path.StartsWith(kFilePrefix))
        path = path.Sub(int(sizeof kFilePrefix) - 1);
}

QString toPath(const jovString &path)
{
    return QString::fromUtf8(path.toCString()); // ends at the first zero byte
}

// A wrapper counts only when it stands at the very first character.
bool startsWrapped(const jovString &text)
{
    // 25 is the length of the longest marker tested in these two helpers,
    // "%3CCompressedEncrypted%3E"; a smaller cut would make that test fail.
    const jovString head = text.Left(25);
    return head.StartsWith("<Compressed") || head.StartsWith("%3CCompressed");
}

bool startsEnciphered(const jovString &text)
{
    const jovString head = text.Left(25);
    return head.StartsWith("<CompressedEncrypted>") || head.StartsWith("%3CCompressedEncrypted%3E");
}

} // namespace

void jovTextFile::setDataTagReplacer(DataTagReplacer replacer)
{
    dataTagReplacer() = std::move(replacer);
}

jovString jovTextFile::replaceDataTags(const jovString &text)
{
    const DataTagReplacer &replacer = dataTagReplacer();
    return replacer ? replacer(text) : text;
}

jovTextFile::jovTextFile(jovString path, ReadWriteMode mode)
    : mPath(path.Contains("$$_") ? replaceDataTags(path) : path)
{
    // READ_MODE leaves the file closed until openStream is called; every other mode opens it at
    // once, and the outcome shows in isOpen.
    if (mode != READ_MODE)
        openStream(mode);
}

jovTextFile::~jovTextFile()
{
    closeStream();
}

bool jovTextFile::openStream(ReadWriteMode mode)
{
    // Unbuffered, a write that fails is known at once and has left nothing
    // in a buffer for a later flush to add.
    if (mode == WRITE_MODE)
        return openFile(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    if (mode == APPEND_MODE)
        return openFile(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    return openFile(QIODevice::ReadOnly);
}

bool jovTextFile::createStream()
{
    return openFile(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
}

bool jovTextFile::openFile(QIODevice::OpenMode how)
{
    // An earlier stream is closed first, even if the new open then fails. After a failure mFile
    // still exists but is not open, which is why isOpen tests both.
    closeStream();
    mFile = new QFile(toPath(mPath));
    if (how == QIODevice::ReadOnly)
        mFile->open(how);
    else
        pagefiles::openForWriting(mFile, toPath(mPath), how);
    if (!isOpen())
        mLastError = jovString(mFile->errorString().toUtf8());
    return isOpen();
}

bool jovTextFile::closeStream()
{
    if (mFile) {
        mFile->close();
        delete mFile;
        mFile = nullptr;
    }
    return true;
}

bool jovTextFile::isOpen()
{
    return mFile && mFile->isOpen();
}

bool jovTextFile::writeString(const jovString &text)
{
    if (!isOpen() || !mFile->isWritable())
        return false;
    const QByteArray &bytes = text.toByteArray();
    // The size before the write is the point to return to: if 30 of 50 bytes reach a 100-byte
    // file, resize brings it back to 100.
    const qint64 before = mFile->size();
    // Cleared so that an older error is not taken for this one. The value is saved right after the
    // failure, before resize can change it.
    errno = 0;
    if (mFile->write(bytes) == bytes.size() && mFile->flush())
        return true;
    const int error = errno;
    mLastError = error != 0 ? jovString(std::strerror(error)) : jovString(mFile->errorString().toUtf8());
    // No part of the text stays: the next text must not be joined onto a
    // piece of this one.
    mFile->resize(before);
    return false;
}

bool jovTextFile::readString(jovString *out, int count, bool line)
{
    if (!isOpen())
        return false;
    QByteArray bytes;
    if (line)
        bytes = mFile->readLine();
    else if (count < 0)
        bytes = mFile->readAll();
    else
        bytes = mFile->read(count);
    if (out)
        *out = jovString(bytes);
    // An empty line still brings its "\n" and gives true, so reading line by line until false does
    // not stop at blank lines. At the end of the file, out is set to an empty text.
    return !bytes.isEmpty();
}

bool jovTextFile::readTextFromFile(jovString &path, jovString *text, jovString key, TextState *state)
{
    TextState found = TS_PLAIN;
    jovString local;
    // result is the caller's own string when one is given, so it may be written only once the file
    // is open; that keeps the text untouched when opening fails.
    jovString &result = text ? *text : local;
    dropFilePrefix(path);

    bool ok = false;
    {
        QFile file;
        // Text mode turns "\r\n" into "\n", so the text can be shorter than the file.
        if (!pagefiles::openForReading(&file, toPath(path), QIODevice::ReadOnly | QIODevice::Text)) {
            found = TS_ERROR;
        } else {
            result = jovString(file.readAll());
            file.close();
            ok = !result.IsEmpty();
            if (!ok)
                found = TS_ERROR;
        }
    }

    if (ok && startsWrapped(result)) {
        found = TS_COMPRESSED;
        const bool enciphered = startsEnciphered(result);
        // An enciphered text without a key is no failure: it is returned as stored, with
        // TS_COMPRESSED. A key given for a text that is only compressed leaves the state at
        // TS_COMPRESSED as well.
        if (!(enciphered && key.IsEmpty())) {
            if (enciphered)
                found = TS_ENCRYPTED;
            jovString plain;
            if (jovCrypto::uncompressText(result, plain, key)) {
                result = plain;
            } else {
                // Without this the caller would be left holding the wrapped text as if it were the
                // content.
                result = jovString();
                found = TS_ERROR;
                ok = false;
            }
        }
    }
    if (state)
        *state = found;
    return ok;
}

bool jovTextFile::writeTextToFile(jovString &path, jovString &text, bool compress, jovString key, jovString oldKey)
{
    return writeWholeText(path, text, compress, key, oldKey, false);
}

bool jovTextFile::writePrivateTextToFile(jovString &path, jovString &text, bool compress, jovString key)
{
    return writeWholeText(path, text, compress, key, jovString(), true);
}

bool jovTextFile::writeWholeText(jovString &path, jovString &text, bool compress, const jovString &key,
                                 const jovString &oldKey, bool ownerOnly)
{
    // Enciphering happens inside the wrapper, so a key forces one even when the caller asked for
    // no compression.
    if (!key.IsEmpty())
        compress = true;
    dropFilePrefix(path);

    // "a/b/c.txt" makes the folder "a/b"; a file directly under the root has its slash at 0 and
    // needs none.
    const int slash = path.FindLast('/');
    if (slash > 0)
        jovFileUtils::createDir(path.Left(slash));

    // Wrapping an already wrapped text would nest the wrappers. A text under key "a" that is to be
    // stored under "b" is therefore undone with "a" first and wrapped again below. When neither
    // wrapping nor a key is asked for, a wrapped text is written as it is.
    if (compress && startsWrapped(text)) {
        if (key == oldKey) {
            compress = false; // already in its form
        } else {
            jovString plain;
            if (!jovCrypto::uncompressText(text, plain, oldKey))
                return false; // writing would replace the stored text by nothing
            text = plain;
        }
    }
    if (compress) {
        jovString wrapped;
        jovCrypto::compressText(text, wrapped, key);
        // text belongs to the caller, who sees the stored form afterwards, even if the write below
        // fails.
        text = wrapped;
    }

    const QString target = toPath(path);
    const QByteArray &bytes = text.toByteArray();
    if (!pagefiles::writeScope()) {
        const QFileInfo info(target);
        if (info.exists() && !info.isFile()) {
            // A device or pipe is written in place, never replaced by a file.
            QFile device(target);
            if (!device.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            return device.write(bytes) == bytes.size() && device.flush();
        }
    }
    // A regular file is only ever replaced whole (a private copy whatever
    // mode the old file had): when no temporary file can be made beside it,
    // the write fails and the old file stays as it was. A page's write is made
    // without following links.
    return pagefiles::writeFile(target, bytes, ownerOnly);
}

bool jovTextFile::appendTextToFile(jovString &path, jovString text)
{
    path = replaceDataTags(path);
    text = replaceDataTags(text);
    return pagefiles::appendFile(toPath(path), text.toByteArray());
}

jovString jovTextFile::peekFile(jovString path, int count, bool skipWhitespace)
{
    QFile file(toPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return jovString();
    QByteArray taken;
    char c = 0;
    // count limits the bytes kept, not the bytes read: from " a b c" a count of 3 gives "abc" when
    // whitespace is skipped and " a " when it is not.
    while (taken.size() < count && file.getChar(&c)) {
        if (skipWhitespace && (c == '\t' || c == '\n' || c == '\r' || c == ' '))
            continue;
        taken.append(c);
    }
    return jovString(taken);
}

bool jovTextFile::fileContainsText(jovString path, jovString text, jovString beforeText)
{
    dropFilePrefix(path);
    QFile file(toPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray &what = text.toByteArray();
    const QByteArray &stop = beforeText.toByteArray();
    for (;;) {
        const QByteArray line = file.readLine();
        // A blank line still holds its line end, so an empty result means the end of the file or a
        // failed read.
        if (line.isEmpty())
            return false;
        const int t = line.indexOf(what);
        const int b = line.indexOf(stop);
        // The first place of each on the line decides. With text "x" and beforeText "#", the line
        // "a x # y" matches (2 before 4), while "# x" does not.
        if (t >= 0 && (b < 0 || b > t))
            return true;
    }
}

bool jovTextFile::filesContainText(jovString folder, jovString endings, jovString text, jovString beforeText)
{
    dropFilePrefix(folder);
    for (const jovString &name : jovFileUtils::getDirContents(folder, false, true, endings)) {
        if (fileContainsText(folder + "/" + name, text, beforeText))
            return true;
    }
    return false;
}

bool jovTextFile::decompressTextFromFile(jovString path, jovString *text)
{
    jovString local;
    jovString &result = text ? *text : local;
    TextState state = TS_PLAIN;
    if (!readTextFromFile(path, &result, jovString(), &state))
        return false;
    // TS_PLAIN says only that no wrapper stands at the start, so the whole text is tried here. The
    // result is replaced even when that fails.
    if (state == TS_PLAIN) {
        jovString plain;
        const bool ok = jovCrypto::uncompressText(result, plain, jovString());
        result = plain;
        return ok;
    }
    return true;
}

} // namespace jovTools
