#pragma once
// A parsed XML file: its path and the top-level elements it holds (owned).
// The reader is small and forgiving about layout: tabs and line ends in text
// are dropped, the two characters backslash and "n" stand for a line break in
// a value, and the five predefined entities are decoded. A parse error leaves
// its message in the load-error sink (the data holder "XML_LOAD_ERROR" once
// the data-holder layer is up) and the load fails.

#include "jovTools/text/jovString.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace jovTools {

class jovXMLElement;

class jovXMLDocument
{
public:
    // Kinds of the tag the tokenizer returned last.
    enum TagKind {
        OpeningTag = 0,
        ClosingTag = 1,
        EmptyElementTag = 2,
        DeclarationTag = 3,
        CommentTag = 4,
        CDataTag = 5
    };

    // How deep elements may nest: an element below this many open ones
    // fails the load with "<path>, line L, column C: elements nested more
    // than 1000 levels deep" (without the path for a stream or a text).
    static constexpr int kMaxElementDepth = 1000;
    // The reader's message for input that ends with elements still open.
    static constexpr const char *kUnclosedMessage = "Malformed XML structure";
    // For a text handed to another reader (one that walks elements with a
    // call per level): "line L, column C: elements nested more than 1000
    // levels deep" where the first element past the bound starts; empty for
    // a text within it, and for one that is not well-formed (its own reader
    // says why). The text is only scanned: nothing is built.
    static QString tooDeeplyNested(const QString &text);

    jovXMLDocument();
    jovXMLDocument(const jovXMLDocument &) = delete;
    jovXMLDocument &operator=(const jovXMLDocument &) = delete;

    // Deletes the roots and leaves the registry of loaded documents.
    virtual ~jovXMLDocument();
    // Loads a file, plain or wrapped ("<Compressed>", "<CompressedEncrypted>"
    // with the key); true on success. Roots are added to those already held.
    virtual bool loadDocument(const jovString &path, bool verbose = true, const jovString &key = jovString());
    // Parses a byte stream; true on success.
    virtual bool loadDocument(std::istream &in, bool verbose = true);
    // Writes the roots to a file. An empty target writes to the document's
    // path, a target starting with "." is a backup extension for the old
    // file, any other target becomes the path. The file is replaced only when
    // it was written completely; false otherwise (old file and backup kept).
    virtual bool writeDocument(const jovString &target = jovString());

    // One tokenizer step: the next tag's text (empty when the stream ends
    // first); the text before it is added to the pending text.
    jovString getNextTag(std::istream &in);
    int getTagKind() const { return mTagKind; }
    jovString getPendingText() const;

    jovXMLElement *getFirstNonCommentElement() const;
    const std::vector<jovXMLElement *> &getRootElements() const { return mRoots; }
    // Appends a root and takes ownership; a null pointer is ignored.
    void addRootElement(jovXMLElement *root);
    void deleteRootElements();
    const jovString &getPath() const { return mPath; }

    // Takes the document out of the registry of loaded documents (which
    // clearXMLDocuments deletes), for an owner that keeps it itself.
    void leaveRegistry();
    // Deletes every registered document, each once, and empties the registry.
    static void clearXMLDocuments(const jovString &unused = jovString());
    // Number of registered documents (for diagnostics).
    static int registeredDocumentCount();

    // Where load errors go. The data-holder layer installs a sink that sets
    // "XML_LOAD_ERROR"; the last message is kept here in any case. A load
    // first reports the empty text, then the error, if any.
    using LoadErrorSink = std::function<void(const jovString &)>;
    static void setLoadErrorSink(LoadErrorSink sink);
    static jovString lastLoadError();
    // The line and column (from 1) where the reader met the error of
    // lastLoadError() in the file at the path, when that message is the
    // path's and the reader placed it (mismatched tags: the closing tag's
    // ">"); false otherwise.
    static bool lastLoadErrorPlace(const jovString &path, const jovString &message, qint64 &line, qint64 &column);

private:
    friend class jovXMLElement;
    friend class jovXMLDocumentCache;
    struct Tokenizer;

    bool parse(Tokenizer &tokenizer, bool verbose);
    // Ends a parse that met an error: the message on standard output when
    // verbose, the elements read so far deleted, the message reported; false.
    bool failParse(Tokenizer &tokenizer, const jovString &message, bool verbose);
    bool loadText(const jovString &text, bool verbose);
    bool loadBytes(const char *data, qint64 size, bool verbose);
    // Reads up to and through the next tag: its kind goes to mTagKind, its
    // text to the tokenizer's tag view; false when the bytes end first.
    bool scanTag(Tokenizer &tokenizer);
    // Gives the element the text read since its opening tag as its value.
    void setClosedValue(jovXMLElement *element, Tokenizer &tokenizer);
    // Hands every open element the children read so far (before an error
    // deletes the tree).
    void attachPendingChildren();
    static void reportLoadError(const jovString &message);
    void registerAs(const jovString &path);

    std::vector<jovXMLElement *> mRoots;
    jovString mPath;
    int mTagKind = OpeningTag;
    // Kept with its capacity between tags: most values fit in the first one.
    std::string mPendingText;
    std::vector<jovXMLElement *> mOpenElements;
    // The children of the open elements, collected while they are read and
    // handed over in one piece when their parent closes; mChildStarts holds
    // where each open element's children begin.
    std::vector<jovXMLElement *> mPendingChildren;
    std::vector<size_t> mChildStarts;
    // Read-ahead kept between calls of getNextTag on the same stream.
    std::unique_ptr<Tokenizer> mStreamTokenizer;
};

} // namespace jovTools
