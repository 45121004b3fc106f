#include "jovTools/xml/jovXMLDocument.h"

#include "jovTools/files/jovSaveFile.h"
#include "jovTools/text/jovTextTable.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/files/jovTextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QRecursiveMutex>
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

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

constexpr qint64 kReadChunk = 256 * 1024;
constexpr qint64 kSmallChunk = 4096;
// Values up to this many bytes are shared with equal ones of the document.
constexpr size_t kSharedValueSize = 64;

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
    QByteArray tag;
    qint64 unknownChunk = kSmallChunk;
    // Element names and short values met so far, each made once: the
    // elements of a name, and equal values, share its bytes.
    jovTools::jovTextTable texts{512};
    // Whether the last tag returned is a bare name (no attributes), as kept in texts.
    bool plainName = false;
    // Where the elements read are placed.
    jovXMLElementArena arena;

    // The text of the bytes, made once per document; not empty.
    const jovString &shared(const char *first, size_t size) { return texts.shared(first, size); }

    jovString nameOf(const char *first, const char *last)
    {
        const size_t size = size_t(last - first);
        if (size == 0 || std::memchr(first, ' ', size)) {
            plainName = false;
            return jovString(QByteArray(first, int(size)));
        }
        plainName = true;
        return shared(first, size);
    }

    static std::unique_ptr<Tokenizer> forMemory(const char *data, qint64 size)
    {
        auto t = std::make_unique<Tokenizer>();
        t->cur = data;
        t->end = data + size;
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
            // Every byte of the buffer has been used: a larger one need not keep them.
            if (buffer.size() < want)
                buffer = QByteArray(int(want), Qt::Uninitialized);
            qint64 got = 0;
            if (stream) {
                got = qint64(stream->rdbuf()->sgetn(buffer.data(), std::streamsize(want)));
                if (got <= 0)
                    stream->setstate(std::ios::eofbit);
                else if (got == want && want == unknownChunk)
                    unknownChunk = qMin(kReadChunk, unknownChunk * 2);
            } else if (device) {
                got = device->read(buffer.data(), want);
            }
            if (got <= 0) {
                exhausted = true;
                buffer.clear();
                break;
            }
            cur = buffer.constData();
            end = cur + got;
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

void jovXMLDocument::reportLoadError(const jovString &message)
{
    QMutexLocker lock(&errorMutex());
    lastError() = message;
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

jovString jovXMLDocument::getNextTag(std::istream &in)
{
    if (!mStreamTokenizer || mStreamTokenizer->stream != &in)
        mStreamTokenizer = Tokenizer::forStream(in);
    return nextTag(*mStreamTokenizer);
}

jovString jovXMLDocument::nextTag(Tokenizer &t)
{
    if (!t.more())
        return jovString();

    t.plainName = false;
    // Text up to "<": tabs, line feeds and carriage returns are dropped.
    std::string &pending = mPendingText;
    // One walk finds the "<" and the dropped bytes: the text between tags is
    // mostly short or empty.
    for (;;) {
        if (!t.more())
            return jovString();
        const char *p = t.cur;
        const char *run = p;
        while (p < t.end && *p != '<') {
            if (*p == '\t' || *p == '\n' || *p == '\r') {
                if (p > run)
                    pending.append(run, size_t(p - run));
                run = p + 1;
            }
            ++p;
        }
        if (p > run)
            pending.append(run, size_t(p - run));
        t.cur = p;
        if (p < t.end) {
            ++t.cur;
            break;
        }
    }

    // A tag that is neither a comment nor a CDATA section nor empty, whole in
    // the bytes at hand (the common case): its kind is told from its ends and
    // its text made once, as the general way below would make it.
    if (t.more() && *t.cur != '!') {
        if (const char *gt = static_cast<const char *>(std::memchr(t.cur, '>', size_t(t.end - t.cur)));
            gt && gt > t.cur) {
            const char *first = t.cur;
            const char *last = gt;
            t.cur = gt + 1;
            if (last[-1] == '/') {
                mTagKind = EmptyElementTag;
                --last;
            } else if (*first == '/') {
                mTagKind = ClosingTag;
                ++first;
                // A closing tag that matches the open element (as in every
                // well-formed file) shares that element's name.
                if (!mOpenElements.empty()) {
                    const jovString &open = mOpenElements.back()->mName;
                    const QByteArray &bytes = open.toByteArray();
                    if (bytes.size() == int(last - first)
                        && std::memcmp(bytes.constData(), first, size_t(last - first)) == 0)
                        return open;
                }
            } else if (*first == '?') {
                mTagKind = DeclarationTag;
                return jovString(QByteArray(first, int(last - first)));
            } else {
                mTagKind = OpeningTag;
            }
            return t.nameOf(first, last);
        }
    }

    // The tag, every byte kept. Comments end only at "-->", CDATA sections
    // only at "]]>"; other tags at their first ">".
    QByteArray &tag = t.tag;
    tag.clear();
    for (;;) {
        if (!t.more())
            return jovString(); // the stream ended inside the tag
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
                return jovString(tag);
            }
        } else if (tag.startsWith("!--")) {
            if (tag.endsWith("--")) {
                mTagKind = CommentTag;
                return jovString(tag);
            }
        } else {
            break;
        }
        tag.append('>');
    }

    if (tag.endsWith('/')) {
        mTagKind = EmptyElementTag;
        tag.chop(1);
    } else if (tag.startsWith('/')) {
        mTagKind = ClosingTag;
        tag.remove(0, 1);
    } else if (tag.startsWith('!') || tag.startsWith('?')) {
        mTagKind = DeclarationTag;
    } else {
        mTagKind = OpeningTag;
    }
    return jovString(tag);
}

jovString jovXMLDocument::getPendingText() const
{
    return mPendingText.empty() ? jovString() : jovString(QByteArray(mPendingText.data(), int(mPendingText.size())));
}

// ---------------------------------------------------------------------------
// Parser

void jovXMLDocument::setClosedValue(jovXMLElement *element, Tokenizer &t)
{
    const char *data = mPendingText.data();
    const size_t size = mPendingText.size();
    // Text with neither an escaped line break nor an entity, on an element
    // without a value yet (the common case), is the value as it stands;
    // short ones are shared with the equal values read before.
    if (!std::memchr(data, '\\', size) && !std::memchr(data, '&', size) && element->mValue.IsEmpty()) {
        if (size == 0)
            element->mValue = jovString();
        else if (size <= kSharedValueSize)
            element->mValue = t.shared(data, size);
        else
            element->mValue = jovString(QByteArray(data, int(size)));
        mPendingText.clear();
        return;
    }
    QByteArray bytes = size ? QByteArray(data, int(size)) : QByteArray();
    mPendingText.clear();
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

bool jovXMLDocument::parse(Tokenizer &t, bool verbose)
{
    reportLoadError(jovString());
    mOpenElements.clear();
    mPendingChildren.clear();
    mChildStarts.clear();
    mPendingText.clear();
    if (!t.startGood) {
        reportLoadError(jovString("Bad data stream"));
        return false;
    }

    // The element whose value the last tag read was a CDATA section of: a
    // section that follows it directly continues the same value.
    jovXMLElement *cdataParent = nullptr;
    while (t.more()) {
        const jovString tag = nextTag(t);
        if (tag.IsEmpty())
            continue;
        jovXMLElement *parent = mOpenElements.empty() ? nullptr : mOpenElements.back();
        jovXMLElement *const previousCDataParent = cdataParent;
        cdataParent = nullptr;
        switch (mTagKind) {
        case ClosingTag: {
            if (!parent || parent->getName() != tag) {
                jovString message("Mismatched XML tags '");
                if (parent)
                    message += parent->getName();
                message += "' and '";
                message += tag;
                message += "'";
                if (verbose) {
                    std::fputs(message.toCString(), stdout);
                    std::fputc('\n', stdout);
                    std::fflush(stdout);
                }
                attachPendingChildren();
                mPendingText.clear();
                deleteRootElements();
                reportLoadError(message);
                return false;
            }
            setClosedValue(parent, t);
            // The children read since the opening tag, in one piece of their size.
            const size_t start = mChildStarts.back();
            if (start < mPendingChildren.size()) {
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
            auto *element = t.plainName ? new (t.arena) jovXMLElement(tag, jovXMLElement::PlainName{})
                                        : new (t.arena) jovXMLElement(tag);
            if (mTagKind == CommentTag)
                element->setName(tag);
            mPendingText.clear();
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

    mPendingText.clear();
    if (mOpenElements.empty())
        return true;
    attachPendingChildren();
    deleteRootElements();
    reportLoadError(jovString("Malformed XML structure"));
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
    bool ok = false;
    if (jovTextFile::peekFile(path, 13, false).Contains(jovString("Compressed"))) {
        jovString filePath = path;
        jovString text;
        if (!jovTextFile::readTextFromFile(filePath, &text, key, nullptr))
            return false;
        const QByteArray &bytes = text.toByteArray();
        const char *nul = static_cast<const char *>(std::memchr(bytes.constData(), '\0', size_t(bytes.size())));
        ok = loadBytes(bytes.constData(), nul ? qint64(nul - bytes.constData()) : bytes.size(), verbose);
    } else {
        QFile file(path.toQString());
        file.open(QIODevice::ReadOnly);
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

} // namespace jovTools
