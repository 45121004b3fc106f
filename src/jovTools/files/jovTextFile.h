#pragma once
// Whole text files, read and written through the storage wrappers, and a
// text file as an output stream.
//
// Whole-file operations: a file whose text begins with "<Compressed" (or its
// percent-encoded form) is unwrapped on reading; a text is wrapped on writing
// when compression or a key is asked for. Whole-file writes go to a temporary
// file of the program's own that replaces the target only once complete; the
// temporaries an earlier write of the file left behind when it was killed go
// at the next write (SaveFile). Nothing here throws.

#include "jovTools/files/jovOutputStream.h"

#include <QIODevice>

#include <functional>

class QFile;

namespace jovTools {

class jovTextFile : public jovOutputStream
{
    Q_OBJECT
public:
    // What readTextFromFile found.
    enum TextState {
        TS_PLAIN = 1,      // no wrapper at the start
        TS_COMPRESSED = 2, // compressed wrapper, or an enciphered one read without key (kept as stored)
        TS_ENCRYPTED = 3,  // enciphered wrapper, deciphered with the key
        TS_ERROR = 4       // cannot be opened, empty, or its wrapper cannot be undone
    };

    // Replaces the "$$_group::id_$$" data tags of a text by their values. The
    // data holders install theirs at start-up; until then tags stay as they are.
    using DataTagReplacer = std::function<jovString(const jovString &)>;
    static void setDataTagReplacer(DataTagReplacer replacer);
    static jovString replaceDataTags(const jovString &text);

    // Mode 1 opens for writing now, 2 for appending, 3 does not open yet,
    // anything else opens for reading.
    jovTextFile(jovString path, ReadWriteMode mode);
    ~jovTextFile() override;

    // Closes any open stream and opens the file again: 1 write (truncate),
    // 2 append (created when missing), anything else read. Binary; writes
    // go to the file at once, unbuffered.
    bool openStream(ReadWriteMode mode) override;
    // Closes any open stream and opens the file for writing only when there
    // is nothing of that name yet, which it then makes: false when there is.
    bool createStream();
    bool closeStream() override;
    bool isOpen() override;
    // The whole text or nothing: a write that fails part way (a full disk)
    // takes back what it wrote, so the file ends where it ended before.
    bool writeString(const jovString &text) override;
    // One line (with its line end) when `line`, else the rest when `count`
    // is negative, else up to `count` bytes; true when a byte was read.
    bool readString(jovString *out, int count = -1, bool line = false);

    const jovString &getPath() const { return mPath; }
    // The file the next open opens; an open stream stays on its file.
    void setPath(const jovString &path) { mPath = path; }
    // Why the last open or write failed, as the system says it.
    const jovString &lastError() const { return mLastError; }

    // True when a non-empty file was read and, when wrapped, unwrapped. A
    // wrapper that cannot be undone (damage, wrong key) is a failure with an
    // empty text and TS_ERROR: callers must not mistake it for an empty file.
    // A file that cannot be opened leaves `text` untouched. A leading
    // "file://" is dropped from `path`.
    static bool readTextFromFile(jovString &path, jovString *text, jovString key = jovString(),
                                 TextState *state = nullptr);
    // Writes the whole text, creating the folder. A key turns compression on
    // and enciphers; an already wrapped text under `oldKey` is re-wrapped
    // under `key` (kept as it is when the keys match). `text` receives the
    // form written. False, with the file untouched, when anything fails,
    // including a wrapped text that `oldKey` cannot undo.
    static bool writeTextToFile(jovString &path, jovString &text, bool compress = false, jovString key = jovString(),
                                jovString oldKey = jovString());
    // writeTextToFile for a file only its owner may read and write (mode
    // 0600), also when it replaces a file of another mode.
    static bool writePrivateTextToFile(jovString &path, jovString &text, bool compress = false,
                                       jovString key = jovString());
    // Data tags in path (changed for the caller) and text are replaced first.
    // The text is added whole or not at all (pagefiles::appendFile).
    static bool appendTextToFile(jovString &path, jovString text);
    // The first `count` bytes, tabs, line ends and blanks left out when asked.
    static jovString peekFile(jovString path, int count, bool skipWhitespace = false);
    // True when some line holds `text` with no `beforeText` ahead of it on
    // that line.
    static bool fileContainsText(jovString path, jovString text, jovString beforeText);
    // fileContainsText over the folder's files with one of the endings.
    static bool filesContainText(jovString folder, jovString endings, jovString text, jovString beforeText);
    // Reads the file and unwraps a wrapper wherever it stands in the text.
    // False when the file cannot be read or holds no wrapper that unwraps.
    static bool decompressTextFromFile(jovString path, jovString *text);

private:
    static bool writeWholeText(jovString &path, jovString &text, bool compress, const jovString &key,
                               const jovString &oldKey, bool ownerOnly);

    bool openFile(QIODevice::OpenMode how);

    QFile *mFile = nullptr;
    jovString mPath;
    jovString mLastError;
};

} // namespace jovTools
