#include "jovTools/xml/jovXMLDocument.h"

#include "jovTools/files/jovPageFiles.h"

#include "jovTools/files/jovSaveFile.h"
#include "jovTools/text/jovBytes.h"
#include "jovTools/text/jovTextTable.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/files/jovTextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QRecursiveMutex>
#include <QXmlStreamReader>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <map>
#include <sstream>

namespace jovTools {

namespace {

// Documents loaded from a path on the main thread, by path. Loads on worker
// threads (model rules) stay out of it, so that clearing the registry at a
// lab load can never delete a document a worker still uses.
QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

std::map<jovString, jovXMLDocument *> &registry()
{
    static std::map<jovString, jovXMLDocument *> documents;
    return documents;
}

// Load errors: the installed sink and the last message, shared by all threads.
QRecursiveMutex &errorMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

jovXMLDocument::LoadErrorSink &errorSink()
{
    static jovXMLDocument::LoadErrorSink sink;
    return sink;
}

jovString &lastError()
{
    static jovString message;
    return message;
}

// Where the reader met the last message's error in the file it read, when it
// tells (line 0: it does not); any new message clears it.
struct ErrorPlace
{
    jovString path;
    qint64 line = 0;
    qint64 column = 0;
};

ErrorPlace &lastErrorPlace()
{
    static ErrorPlace place;
    return place;
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

constexpr qint64 kReadChunk = 256 * 1024;
constexpr qint64 kSmallChunk = 4096;
// Values up to this many bytes are shared with equal ones of the document.
constexpr size_t kSharedValueSize = 64;

// Bytes of the text between tags that need a second look: tabs and line
// ends are dropped, a backslash or an "&" makes the value need decoding,
// "<" ends the text.
enum : unsigned char { kDroppedByte = 1, kSpecialByte = 2, kTagByte = 3 };

struct TextClasses
{
    unsigned char of[256] = {};
    constexpr TextClasses()
    {
        of[int('\t')] = kDroppedByte;
        of[int('\n')] = kDroppedByte;
        of[int('\r')] = kDroppedByte;
        of[int('\\')] = kSpecialByte;
        of[int('&')] = kSpecialByte;
        of[int('<')] = kTagByte;
    }
};
constexpr TextClasses kTextClasses;

inline unsigned textClass(char c)
{
    return kTextClasses.of[static_cast<unsigned char>(c)];
}

// The first byte at or after p (before end) that has a text class, or end.
// Words are read whole while eight bytes are left; bytes below 14 other than
// tabs and line ends stop the word scan too and are passed over by the caller.
inline const char *nextTextByte(const char *p, const char *end)
{
    if (bytes::kWordScan) {
        while (end - p >= 8) {
            const uint64_t word = bytes::load8(p);
            const uint64_t marks = bytes::marksEqual(word, '<') | bytes::marksBelow(word, 14)
                                   | bytes::marksEqual(word, '\\') | bytes::marksEqual(word, '&');
            if (marks)
                return p + bytes::firstMarked(marks);
            p += 8;
        }
    }
    while (p < end && !textClass(*p))
        ++p;
    return p;
}

// The first ">" or blank at or after p (before end), or end.
inline const char *nextTagStop(const char *p, const char *end)
{
    if (bytes::kWordScan) {
        while (end - p >= 8) {
            const uint64_t word = bytes::load8(p);
            const uint64_t marks = bytes::marksEqual(word, '>') | bytes::marksEqual(word, ' ');
            if (marks)
                return p + bytes::firstMarked(marks);
            p += 8;
        }
    }
    while (p < end && *p != '>' && *p != ' ')
        ++p;
    return p;
}

// Line ends among the bytes [p, end), eight at a time while they last.
qint64 countLineEnds(const char *p, const char *end)
{
    qint64 count = 0;
    if (bytes::kWordScan) {
        constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
        while (end - p >= 8) {
            // Exact marks: a byte is marked only when it is a line end.
            const uint64_t x = bytes::load8(p) ^ (bytes::kOnes * uint64_t('\n'));
            const uint64_t marks = ~(((x & kLows) + kLows) | x | kLows);
            count += __builtin_popcountll(marks);
            p += 8;
        }
    }
    for (; p < end; ++p)
        count += *p == '\n';
    return count;
}

// Characters among the bytes [p, end) of UTF-8 text: every byte but the
// continuation bytes of a longer character.
qint64 countCharacters(const char *p, const char *end)
{
    qint64 count = 0;
    for (; p < end; ++p)
        count += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    return count;
}

} // namespace

// Bytes come from memory, a byte stream or a device, read ahead in large
// chunks so that scanning works on contiguous runs of bytes.
struct jovXMLDocument::Tokenizer
{
    const char *cur = nullptr;
    const char *end = nullptr;
    std::istream *stream = nullptr;
    QIODevice *device = nullptr;
    bool startGood = false;
    bool exhausted = true;
    QByteArray buffer;
    QByteArray spare;
    QByteArray tag;
    qint64 unknownChunk = kSmallChunk;
    // Element names and short values met so far, each made once: the
    // elements of a name, and equal values, share its bytes.
    jovTools::jovTextTable texts{512};
    // Where the elements read are placed.
    jovXMLElementArena arena;

    // The last tag scanned: its text, a view of the bytes at hand or of `tag`,
    // valid until the next scan.
    const char *tagFirst = nullptr;
    size_t tagSize = 0;
    // Whether that text has no blank (a bare name, no attributes).
    bool tagPlain = false;

    // The text read since it was last cleared, tabs and line ends dropped:
    // while it is one run of the bytes at hand it is only a view of them,
    // otherwise it is kept in `owned` (the document's pending text). Views
    // are copied out before the bytes at hand are replaced.
    std::string *owned = nullptr;
    const char *viewFirst = nullptr;
    size_t viewSize = 0;
    // Whether the text holds a backslash or an "&" (the value then needs decoding).
    bool special = false;

    // Where the reader is, for messages. The bytes at hand begin at
    // chunkStart, chunkOffset bytes into the input, after linesBefore line
    // ends and, on their line, columnBefore characters; they are counted only
    // when they are let go. tagOffset is where the last tag's "<" is; when its
    // bytes are let go before the tag ends, its line and column are kept.
    const char *chunkStart = nullptr;
    qint64 chunkOffset = 0;
    qint64 linesBefore = 0;
    qint64 columnBefore = 0;
    qint64 tagOffset = 0;
    qint64 tagLine = 1;
    qint64 tagColumn = 1;

    // The column (from 1) of a byte at hand: characters since the line end
    // before it, which may lie in bytes already let go.
    qint64 columnAt(const char *at) const
    {
        const char *lineStart = at;
        while (lineStart > chunkStart && lineStart[-1] != '\n')
            --lineStart;
        return (lineStart == chunkStart ? columnBefore : 0) + countCharacters(lineStart, at) + 1;
    }
    // Line and column (from 1) of a byte at hand.
    void positionOf(const char *at, qint64 &line, qint64 &column) const
    {
        line = linesBefore + 1 + countLineEnds(chunkStart, at);
        column = columnAt(at);
    }
    // Line and column (from 1) of the last tag's "<".
    void tagPosition(qint64 &line, qint64 &column) const
    {
        if (chunkStart && tagOffset >= chunkOffset) {
            positionOf(chunkStart + (tagOffset - chunkOffset), line, column);
        } else {
            line = tagLine;
            column = tagColumn;
        }
    }
    // Counts the bytes at hand before they are let go; the last tag's place
    // is kept when it is among them.
    void passChunk()
    {
        if (!chunkStart)
            return;
        const bool tagHere = tagOffset >= chunkOffset;
        const char *tagAt = tagHere ? chunkStart + (tagOffset - chunkOffset) : chunkStart;
        const qint64 linesToTag = countLineEnds(chunkStart, tagAt);
        if (tagHere) {
            tagLine = linesBefore + 1 + linesToTag;
            tagColumn = columnAt(tagAt);
        }
        linesBefore += linesToTag + countLineEnds(tagAt, end);
        columnBefore = columnAt(end) - 1;
        chunkOffset += qint64(end - chunkStart);
        chunkStart = nullptr;
    }

    void keepText()
    {
        if (viewSize) {
            owned->append(viewFirst, viewSize);
            viewSize = 0;
        }
    }
    void addText(const char *first, size_t size)
    {
        if (viewSize == 0 && owned->empty()) {
            viewFirst = first;
            viewSize = size;
            return;
        }
        keepText();
        owned->append(first, size);
    }
    void clearText()
    {
        owned->clear();
        viewSize = 0;
        special = false;
    }
    const char *textData() const { return viewSize ? viewFirst : owned->data(); }
    size_t textSize() const { return viewSize ? viewSize : owned->size(); }
    // Adds the bytes from p up to the first "<" or the end of the bytes at
    // hand to the text, without tabs and line ends; returns where it stopped.
    [[gnu::always_inline]] const char *scanText(const char *p)
    {
        const char *run = p;
        for (;;) {
            p = nextTextByte(p, end);
            if (p == end)
                break;
            const unsigned kind = textClass(*p);
            if (kind == kTagByte)
                break;
            if (kind == kDroppedByte) {
                if (p > run)
                    addText(run, size_t(p - run));
                run = p + 1;
            } else if (kind == kSpecialByte) {
                special = true;
            }
            ++p;
        }
        if (p > run)
            addText(run, size_t(p - run));
        return p;
    }

    static std::unique_ptr<Tokenizer> forMemory(const char *data, qint64 size)
    {
        auto t = std::make_unique<Tokenizer>();
        t->cur = data;
        t->end = data + size;
        t->chunkStart = data;
        t->startGood = true;
        return t;
    }

    static std::unique_ptr<Tokenizer> forStream(std::istream &in)
    {
        auto t = std::make_unique<Tokenizer>();
        t->stream = &in;
        t->startGood = in.good() && in.rdbuf();
        t->exhausted = !t->startGood;
        return t;
    }

    static std::unique_ptr<Tokenizer> forDevice(QIODevice *device)
    {
        auto t = std::make_unique<Tokenizer>();
        t->device = device;
        t->startGood = device && device->isOpen() && device->isReadable();
        t->exhausted = !t->startGood;
        return t;
    }

    // True when bytes are available at cur.
    bool more() { return cur < end || refill(); }

    // Reads the next bytes once those at hand are used; false at the end.
    [[gnu::noinline]] bool refill()
    {
        keepText();
        while (!exhausted) {
            // Small inputs get a buffer of their size, large ones a fixed chunk.
            qint64 want = kReadChunk;
            if (device) {
                const qint64 left = device->bytesAvailable();
                if (left > 0)
                    want = qMin(want, left + 1);
            } else if (stream) {
                const std::streamsize left = stream->rdbuf()->in_avail();
                if (left > 0) {
                    want = qMin(want, qint64(left) + 1);
                } else {
                    want = unknownChunk; // size unknown: grows while reads fill it
                }
            }
            // The bytes come into the spare buffer: those at hand are counted
            // only once more have come (an input read in one piece never is).
            if (spare.size() < want)
                spare = QByteArray(int(want), Qt::Uninitialized);
            qint64 got = 0;
            if (stream) {
                got = qint64(stream->rdbuf()->sgetn(spare.data(), std::streamsize(want)));
                if (got <= 0)
                    stream->setstate(std::ios::eofbit);
                else if (got == want && want == unknownChunk)
                    unknownChunk = qMin(kReadChunk, unknownChunk * 2);
            } else if (device) {
                got = device->read(spare.data(), want);
            }
            if (got <= 0) {
                exhausted = true;
                spare.clear();
                break;
            }
            passChunk();
            buffer.swap(spare);
            cur = buffer.constData();
            end = cur + got;
            chunkStart = cur;
            return true;
        }
        return false;
    }
};

// ---------------------------------------------------------------------------

jovXMLDocument::jovXMLDocument() = default;

jovXMLDocument::~jovXMLDocument()
{
    deleteRootElements();
    leaveRegistry();
}

void jovXMLDocument::leaveRegistry()
{
    QMutexLocker lock(&registryMutex());
    auto &documents = registry();
    for (auto it = documents.begin(); it != documents.end();) {
        if (it->second == this)
            it = documents.erase(it);
        else
            ++it;
    }
}

void jovXMLDocument::registerAs(const jovString &path)
{
    if (!onMainThread())
        return;
    QMutexLocker lock(&registryMutex());
    registry()[path] = this;
}

void jovXMLDocument::clearXMLDocuments(const jovString &)
{
    std::map<jovString, jovXMLDocument *> documents;
    {
        QMutexLocker lock(&registryMutex());
        documents.swap(registry());
    }
    std::vector<jovXMLDocument *> unique;
    for (const auto &entry : documents) {
        if (std::find(unique.begin(), unique.end(), entry.second) == unique.end())
            unique.push_back(entry.second);
    }
    for (jovXMLDocument *document : unique)
        delete document;
}

int jovXMLDocument::registeredDocumentCount()
{
    QMutexLocker lock(&registryMutex());
    return int(registry().size());
}

void jovXMLDocument::setLoadErrorSink(LoadErrorSink sink)
{
    QMutexLocker lock(&errorMutex());
    errorSink() = std::move(sink);
}

jovString jovXMLDocument::lastLoadError()
{
    QMutexLocker lock(&errorMutex());
    return lastError();
}

bool jovXMLDocument::lastLoadErrorPlace(const jovString &path, const jovString &message, qint64 &line, qint64 &column)
{
    QMutexLocker lock(&errorMutex());
    const ErrorPlace &place = lastErrorPlace();
    if (place.line <= 0 || place.path != path || lastError() != message)
        return false;
    line = place.line;
    column = place.column;
    return true;
}

void jovXMLDocument::reportLoadError(const jovString &message)
{
    QMutexLocker lock(&errorMutex());
    lastError() = message;
    lastErrorPlace() = ErrorPlace();
    if (!errorSink())
        return;
    // The sink writes shared state that lives on the main thread; a load on a
    // worker thread hands its message over to be delivered there, in order.
    QCoreApplication *app = QCoreApplication::instance();
    if (onMainThread() || !app) {
        errorSink()(message);
        return;
    }
    QMetaObject::invokeMethod(
        app, [sink = errorSink(), message] { sink(message); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Roots

jovXMLElement *jovXMLDocument::getFirstNonCommentElement() const
{
    for (jovXMLElement *root : mRoots) {
        if (!root->getName().StartsWith(jovString("!--")))
            return root;
    }
    return nullptr;
}

void jovXMLDocument::addRootElement(jovXMLElement *root)
{
    if (root)
        mRoots.push_back(root);
}

void jovXMLDocument::deleteRootElements()
{
    std::vector<jovXMLElement *> roots;
    roots.swap(mRoots);
    for (jovXMLElement *root : roots)
        delete root;
}

// ---------------------------------------------------------------------------
// Tokenizer

[[gnu::always_inline]] inline bool jovXMLDocument::scanTag(Tokenizer &t)
{
    // Text up to "<": tabs, line feeds and carriage returns are dropped.
    for (;;) {
        if (!t.more())
            return false;
        const char *p = t.cur;
        if (*p != '<')
            p = t.scanText(p);
        if (p < t.end) {
            t.tagOffset = t.chunkOffset + qint64(p - t.chunkStart);
            t.cur = p + 1;
            break;
        }
        t.cur = p;
    }

    // A tag that is neither a comment nor a CDATA section nor empty, whole in
    // the bytes at hand (the common case): its kind is told from its ends.
    if (t.more() && *t.cur != '!') {
        const char *first = t.cur;
        const char *gt = nextTagStop(first, t.end);
        bool plain = true;
        if (gt < t.end && *gt == ' ') {
            plain = false;
            gt = static_cast<const char *>(std::memchr(gt, '>', size_t(t.end - gt)));
        } else if (gt == t.end) {
            gt = nullptr;
        }
        if (gt && gt > first) {
            const char *last = gt;
            t.cur = gt + 1;
            if (last[-1] == '/') {
                mTagKind = EmptyElementTag;
                --last;
            } else if (*first == '/') {
                mTagKind = ClosingTag;
                ++first;
            } else if (*first == '?') {
                mTagKind = DeclarationTag;
            } else {
                mTagKind = OpeningTag;
            }
            t.tagFirst = first;
            t.tagSize = size_t(last - first);
            t.tagPlain = plain;
            return true;
        }
    }

    // The tag, every byte kept. Comments end only at "-->", CDATA sections
    // only at "]]>"; other tags at their first ">".
    QByteArray &tag = t.tag;
    tag.clear();
    for (;;) {
        if (!t.more())
            return false; // the stream ended inside the tag
        const char *gt = static_cast<const char *>(std::memchr(t.cur, '>', size_t(t.end - t.cur)));
        const char *stop = gt ? gt : t.end;
        tag.append(t.cur, int(stop - t.cur));
        t.cur = stop;
        if (!gt)
            continue;
        ++t.cur;
        if (tag.startsWith("![CDATA[")) {
            if (tag.endsWith("]]")) {
                mTagKind = CDataTag;
                t.tagFirst = tag.constData();
                t.tagSize = size_t(tag.size());
                return true;
            }
        } else if (tag.startsWith("!--")) {
            if (tag.endsWith("--")) {
                mTagKind = CommentTag;
                t.tagFirst = tag.constData();
                t.tagSize = size_t(tag.size());
                return true;
            }
        } else {
            break;
        }
        tag.append('>');
    }

    t.tagFirst = tag.constData();
    t.tagSize = size_t(tag.size());
    t.tagPlain = !tag.contains(' ');
    if (tag.endsWith('/')) {
        mTagKind = EmptyElementTag;
        --t.tagSize;
    } else if (tag.startsWith('/')) {
        mTagKind = ClosingTag;
        ++t.tagFirst;
        --t.tagSize;
    } else if (tag.startsWith('!') || tag.startsWith('?')) {
        mTagKind = DeclarationTag;
    } else {
        mTagKind = OpeningTag;
    }
    return true;
}

jovString jovXMLDocument::getNextTag(std::istream &in)
{
    if (!mStreamTokenizer || mStreamTokenizer->stream != &in)
        mStreamTokenizer = Tokenizer::forStream(in);
    Tokenizer &t = *mStreamTokenizer;
    t.owned = &mPendingText;
    const bool found = scanTag(t);
    t.keepText();
    if (!found || t.tagSize == 0)
        return jovString();
    return jovString(QByteArray(t.tagFirst, int(t.tagSize)));
}

jovString jovXMLDocument::getPendingText() const
{
    return mPendingText.empty() ? jovString() : jovString(QByteArray(mPendingText.data(), int(mPendingText.size())));
}

// ---------------------------------------------------------------------------
// Parser

void jovXMLDocument::setClosedValue(jovXMLElement *element, Tokenizer &t)
{
    const char *data = t.textData();
    const size_t size = t.textSize();
    // Text with neither an escaped line break nor an entity, on an element
    // without a value yet (the common case), is the value as it stands;
    // short ones are shared with the equal values read before.
    if (!t.special && element->mValue.IsEmpty()) {
        if (size == 0) {
            element->mValue = jovString();
        } else {
            jovString value = size <= kSharedValueSize ? t.texts.shared(data, size)
                                                       : jovString(QByteArray(data, int(size)));
            element->mValue.swap(value);
        }
        t.clearText();
        return;
    }
    QByteArray bytes = size ? QByteArray(data, int(size)) : QByteArray();
    t.clearText();
    bytes.replace("\\n", "\n");
    jovString text(bytes);
    jovXMLElement::replaceXmlEntitiesWithChars(text);
    // Text after a CDATA section is added to its value as it stands;
    // the wrapping keeps a value that itself looks like a section whole.
    const jovString current = element->getValue(false);
    if (current.IsEmpty())
        element->setValue(text);
    else if (!text.IsEmpty())
        element->setValue(element->getValueIsCData() ? jovString("<![CDATA[") + current + text + "]]>"
                                                     : current + text);
}

void jovXMLDocument::attachPendingChildren()
{
    // From the innermost element out: each takes the children after its start.
    while (!mOpenElements.empty()) {
        jovXMLElement *open = mOpenElements.back();
        const size_t start = mChildStarts.back();
        open->mChildren.insert(open->mChildren.end(), mPendingChildren.begin() + std::ptrdiff_t(start),
                               mPendingChildren.end());
        mPendingChildren.resize(start);
        mChildStarts.pop_back();
        mOpenElements.pop_back();
    }
    mPendingChildren.clear();
}

namespace {

bool sameBytes(const jovString &text, const char *first, size_t size)
{
    const QByteArray &bytes = text.toByteArray();
    return size_t(bytes.size()) == size && bytes::equal(bytes.constData(), first, size);
}

} // namespace

bool jovXMLDocument::failParse(Tokenizer &t, const jovString &message, bool verbose)
{
    if (verbose) {
        std::fputs(message.toCString(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    attachPendingChildren();
    t.clearText();
    deleteRootElements();
    reportLoadError(message);
    return false;
}

bool jovXMLDocument::parse(Tokenizer &t, bool verbose)
{
    reportLoadError(jovString());
    mOpenElements.clear();
    mPendingChildren.clear();
    mChildStarts.clear();
    t.owned = &mPendingText;
    t.clearText();
    if (!t.startGood) {
        reportLoadError(jovString("Bad data stream"));
        return false;
    }

    // The element whose value the last tag read was a CDATA section of: a
    // section that follows it directly continues the same value.
    jovXMLElement *cdataParent = nullptr;
    while (t.more()) {
        if (!scanTag(t) || t.tagSize == 0)
            continue;
        const char *const first = t.tagFirst;
        const size_t size = t.tagSize;
        jovXMLElement *parent = mOpenElements.empty() ? nullptr : mOpenElements.back();
        jovXMLElement *const previousCDataParent = cdataParent;
        cdataParent = nullptr;
        switch (mTagKind) {
        case ClosingTag: {
            // The reader's elements are plain elements: their names are read directly.
            if (!parent || !sameBytes(parent->mName, first, size)) {
                jovString message("Mismatched XML tags '");
                if (parent)
                    message += parent->mName;
                message += "' and '";
                message += jovString(QByteArray(first, int(size)));
                message += "'";
                // The place of the closing tag's ">", for messages naming the file.
                qint64 line = 0;
                qint64 column = 0;
                t.positionOf(t.cur - 1, line, column);
                failParse(t, message, verbose);
                if (!mPath.IsEmpty()) {
                    QMutexLocker lock(&errorMutex());
                    lastErrorPlace() = ErrorPlace{mPath, line, column};
                }
                return false;
            }
            setClosedValue(parent, t);
            // The children read since the opening tag, in one piece of their size.
            const size_t start = mChildStarts.back();
            if (start < mPendingChildren.size()) {
                const jovXMLElementArena::ListPlacement placement(t.arena);
                parent->mChildren.assign(mPendingChildren.begin() + std::ptrdiff_t(start), mPendingChildren.end());
                mPendingChildren.resize(start);
            }
            mChildStarts.pop_back();
            mOpenElements.pop_back();
            break;
        }
        case DeclarationTag:
            break;
        case CDataTag:
            if (parent) {
                const jovString tag(QByteArray(first, int(size)));
                if (parent == previousCDataParent) {
                    // The tag is "![CDATA[" + content + "]]".
                    const jovString content = tag.Sub(8, tag.Length() - 10);
                    parent->setValue(jovString("<![CDATA[") + parent->getValue(false) + content + "]]>");
                } else {
                    parent->setValue(jovString("<") + tag + ">");
                }
                cdataParent = parent;
            }
            break;
        default: { // opening, empty-element and comment tags
            // Elements deeper than any real file are refused, so that no
            // walk of the tree met later has to go that deep.
            if (mOpenElements.size() >= size_t(kMaxElementDepth)) {
                qint64 line = 0;
                qint64 column = 0;
                t.tagPosition(line, column);
                jovString message = mPath.IsEmpty() ? jovString() : mPath + ", ";
                message += "line " + jovString::stringFromInt(int(line)) + ", column " +
                           jovString::stringFromInt(int(column)) + ": elements nested more than " +
                           jovString::stringFromInt(kMaxElementDepth) + " levels deep";
                return failParse(t, message, verbose);
            }
            // A bare name (no blank, so no attributes) is kept once per
            // document; a comment's name is its whole text.
            jovXMLElement *element;
            if (mTagKind == CommentTag)
                element = new (t.arena) jovXMLElement(jovString(QByteArray(first, int(size))), jovXMLElement::PlainName{});
            else if (t.tagPlain)
                element = new (t.arena) jovXMLElement(t.texts.shared(first, size), jovXMLElement::PlainName{});
            else
                element = new (t.arena) jovXMLElement(jovString(QByteArray(first, int(size))));
            t.clearText();
            if (parent)
                mPendingChildren.push_back(element);
            else
                mRoots.push_back(element);
            if (mTagKind == OpeningTag) {
                mOpenElements.push_back(element);
                mChildStarts.push_back(mPendingChildren.size());
            }
            break;
        }
        }
    }

    t.clearText();
    if (mOpenElements.empty())
        return true;
    attachPendingChildren();
    deleteRootElements();
    reportLoadError(jovString(kUnclosedMessage));
    return false;
}

bool jovXMLDocument::loadDocument(std::istream &in, bool verbose)
{
    mStreamTokenizer = Tokenizer::forStream(in);
    const bool ok = parse(*mStreamTokenizer, verbose);
    mStreamTokenizer.reset();
    return ok;
}

bool jovXMLDocument::loadBytes(const char *data, qint64 size, bool verbose)
{
    auto tokenizer = Tokenizer::forMemory(data, size);
    return parse(*tokenizer, verbose);
}

bool jovXMLDocument::loadText(const jovString &text, bool verbose)
{
    const QByteArray &bytes = text.toByteArray();
    return loadBytes(bytes.constData(), bytes.size(), verbose);
}

bool jovXMLDocument::loadDocument(const jovString &path, bool verbose, const jovString &key)
{
    mPath = path;
    // The file is opened once: its first 13 bytes tell a wrapped file, and
    // a plain one is read on from there. A device read as a stream (a pipe)
    // cannot be looked into without taking bytes, so it is looked at as
    // before, opened on its own.
    QFile file;
    bool wrapped = false;
    const bool opened =
        pagefiles::openForReading(&file, path.toQString(), QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!opened && pagefiles::readScope()) {
        // Refused to the page that reads (or not there): nothing is looked at by its name.
        reportLoadError(jovString("Unable to open file: ") + path);
        return false;
    }
    if (opened && !file.isSequential()) {
        wrapped = file.peek(13).contains("Compressed");
    } else {
        file.close();
        wrapped = jovTextFile::peekFile(path, 13, false).Contains(jovString("Compressed"));
        if (!wrapped)
            file.open(QIODevice::ReadOnly);
    }
    bool ok = false;
    if (wrapped) {
        file.close();
        jovString filePath = path;
        jovString text;
        if (!jovTextFile::readTextFromFile(filePath, &text, key, nullptr))
            return false;
        const QByteArray &bytes = text.toByteArray();
        const char *nul = static_cast<const char *>(std::memchr(bytes.constData(), '\0', size_t(bytes.size())));
        ok = loadBytes(bytes.constData(), nul ? qint64(nul - bytes.constData()) : bytes.size(), verbose);
    } else {
        auto tokenizer = Tokenizer::forDevice(&file);
        ok = parse(*tokenizer, verbose);
    }
    if (ok)
        registerAs(path);
    return ok;
}

// ---------------------------------------------------------------------------
// Writer

namespace {

// Replaces `to` by a copy of `from` in one step; false, with `to` as it was,
// when the copy cannot be completed.
bool copyWholeFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(64 * 1024);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    return commitSaveFile(target);
}

} // namespace

bool jovXMLDocument::writeDocument(const jovString &target)
{
    jovString backupExtension;
    if (target.GetChar(0) == '.')
        backupExtension = target;
    else if (!target.IsEmpty())
        mPath = target;

    std::ostringstream os;
    jovXMLElement::writeStringToOutstream(&os, jovString("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"), nullptr);
    for (const jovXMLElement *root : mRoots)
        root->write(&os, 0, nullptr, false);
    if (!os)
        return false;
    const std::string bytes = os.str();

    // The new text goes to a temporary file beside the target first; only when
    // all of it is written does it take the target's place, in one step. The
    // backup is a copy of the old file, made the same way once the new text is
    // complete, so the target name holds a whole document at every moment.
    // When the new text or the backup cannot be written, nothing changes.
    const QString path = mPath.toQString();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    if (!backupExtension.IsEmpty() && QFile::exists(path)
        && !copyWholeFile(path, path + backupExtension.toQString())) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

QString jovXMLDocument::tooDeeplyNested(const QString &text)
{
    // Every element on a way down starts at a "<" of its own (in the text or
    // in an entity's declaration; entities may not hold themselves), so a
    // text with no more of them than the bound allows cannot pass it, and
    // the common text is not read twice.
    if (text.count(QLatin1Char('<')) <= kMaxElementDepth)
        return QString();
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > kMaxElementDepth)
                return QStringLiteral("line %1, column %2: elements nested more than %3 levels deep")
                    .arg(reader.lineNumber())
                    .arg(reader.columnNumber())
                    .arg(kMaxElementDepth);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return QString();
}

} // namespace jovTools
