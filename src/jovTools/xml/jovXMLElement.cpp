/*
 * Builds, searches, edits, copies and writes trees of XML elements, each with a name, a value,
 * attributes and a list of children it owns. Text and files are read through a temporary
 * jovXMLDocument, and the element found there is cloned so that it outlives that document. Values
 * given to setValue are held unescaped and are escaped again on the way out to XML or JSON. An
 * element must have a single parent, because the destructor deletes its children; one taken out of
 * a tree belongs to the caller. Deleting, gathering, copying and writing keep their own stacks, so
 * a tree's depth does not use up the call stack.
 */
#include "jovTools/xml/jovXMLElement.h"

#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovSaveFile.h"
#include "jovTools/text/jovBytes.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/files/jovTextFile.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <sstream>
#include <unordered_set>

namespace jovTools {

namespace {

// One replacer serves every element, and getValue calls it when its caller asks for tags to be
// replaced. It is built on the first call, so its use does not depend on the order in which
// statics start. No lock is taken here, so it must be set while no other thread reads values
// through it.
jovXMLElement::DataTagReplacer &dataTagReplacer()
{
    static jovXMLElement::DataTagReplacer replacer;
    return replacer;
}

const char kCDataOpen[] = "<![CDATA[";
const char kCDataClose[] = "]]>";

// Empty parts are kept and blanks are not trimmed: "a,,b" gives three words, "a, b" gives "a" and
// " b", and an empty text gives one empty word. Callers depend on this: an empty step in a path
// still counts as a step.
std::vector<jovString> splitAt(const jovString &text, char separator)
{
    std::vector<jovString> words;
    const QList<QByteArray> parts = text.toByteArray().split(separator);
    words.reserve(size_t(parts.size()));
    for (const QByteArray &part : parts)
        words.emplace_back(part);
    return words;
}

// True when the bytes at pos begin one of the five entity names (after the "&").
bool entityNameAt(const QByteArray &bytes, int pos)
{
    static const char *const names[] = {"amp;", "lt;", "gt;", "apos;", "quot;"};
    // The length is checked before the bytes are compared, so a "&" at the very end of the text,
    // where nothing is left, matches no name and nothing past the end is read.
    const int left = bytes.size() - pos;
    for (const char *name : names) {
        const int n = int(std::strlen(name));
        if (left >= n && std::memcmp(bytes.constData() + pos, name, size_t(n)) == 0)
            return true;
    }
    return false;
}

// Text of a value inside a JSON string: quotes, backslashes and control
// characters escaped, every other byte (UTF-8 included) as it stands.
void appendJsonString(QByteArray &out, const jovString &text)
{
    const QByteArray &bytes = text.toByteArray();
    out.append('"');
    for (char c : bytes) {
        // The byte is compared as unsigned: where char is signed, the bytes of a UTF-8 sequence
        // are negative and would pass for control characters in the test below.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default:
            if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out.append("\\u00");
                out.append(hex[u >> 4]);
                out.append(hex[u & 0xF]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

} // namespace

// ---------------------------------------------------------------------------
// Memory of elements

// Every element is preceded by the block it was placed in (null: an element
// of its own, from the heap). A block counts what is placed in it and still
// alive. While the arena places things in it, the count starts from a hold
// far above anything a block can take, and what is placed is not counted one
// by one: when the arena moves on it gives back its hold less what it
// placed, so the count is then exactly what is alive. Deletions before that
// cannot bring the count to zero.
struct jovXMLElementArena::Block
{
    std::atomic<std::size_t> users;
};

namespace {

constexpr std::size_t kPrefix = jovXMLElementArena::kPrefix;
static_assert(sizeof(void *) <= kPrefix, "an element's prefix holds a pointer");
constexpr std::size_t kBlockBytes = 32 * 1024;
constexpr std::size_t kArenaHold = std::size_t(1) << 40;

// Rounds up to a multiple of 16: 1 and 16 give 16, 17 gives 32. Used for the block's head, so that
// what follows it keeps the alignment malloc gave the block.
constexpr std::size_t roundUp(std::size_t size)
{
    return (size + 15) & ~std::size_t(15);
}

void releaseBlock(jovXMLElementArena::Block *block, std::size_t count = 1) noexcept
{
    // fetch_sub returns the count from before the subtraction, so equality means that this call
    // brought it to zero and must free the block. The acquire and release order makes what other
    // threads did to their elements visible before the memory goes.
    if (block->users.fetch_sub(count, std::memory_order_acq_rel) == count) {
        block->~Block();
        std::free(block);
    }
}

} // namespace

jovXMLElementArena::~jovXMLElementArena()
{
    leaveBlock();
}

// Gives up the current block without freeing the elements in it; the last of them to be deleted
// frees it. Calling it with no block is harmless, and the fields are reset so that the arena can
// start another.
void jovXMLElementArena::leaveBlock()
{
    // With 100 elements placed and 30 already deleted, the count stands at the hold less 30;
    // giving back the hold less 100 leaves 70, the elements still alive. If all 100 were deleted,
    // the count reaches zero here and the block is freed at once.
    if (mBlock)
        releaseBlock(mBlock, kArenaHold - mPlaced);
    mBlock = nullptr;
    mNext = nullptr;
    mEnd = nullptr;
    mPlaced = 0;
}

// Starts another block and places the element there. The rest of the previous block stays unused,
// since mNext and mEnd now point into the new one.
void *jovXMLElementArena::allocateInNewBlock(std::size_t need)
{
    const std::size_t head = roundUp(sizeof(Block));
    // An element too large for a usual block gets a block of just its size plus the head, so the
    // request fits in either case.
    const std::size_t bytes = std::max(kBlockBytes, head + need);
    void *memory = std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    // The old block is left only after malloc succeeded: when bad_alloc is thrown the arena still
    // has its block and its count unchanged. It must also come before mBlock is overwritten, or
    // the hold on the old block would never be given back.
    leaveBlock();
    mBlock = new (memory) Block;
    mBlock->users.store(kArenaHold, std::memory_order_relaxed);
    mNext = static_cast<char *>(memory) + head;
    mEnd = static_cast<char *>(memory) + bytes;
    // need includes the prefix, which is taken off again because allocate is asked for the
    // element's own size.
    return allocate(need - kPrefix);
}

// Kept out of line: the compiler would otherwise follow the heap element's
// malloc and free through the prefix and warn of a mismatch that is not one.
[[gnu::noinline]] void *jovXMLElementArena::heapAllocate(std::size_t size)
{
    void *memory = std::malloc(kPrefix + size);
    if (!memory)
        throw std::bad_alloc();
    *static_cast<jovXMLElementArena::Block **>(memory) = nullptr;
    // The caller gets the address after the prefix. The null just written there is what tells
    // release that this memory was malloc'ed alone and belongs to no block.
    return static_cast<char *>(memory) + kPrefix;
}

[[gnu::noinline]] void jovXMLElementArena::release(void *memory) noexcept
{
    if (!memory)
        return;
    // Steps back to the prefix written at allocation. Only memory laid out that way may be passed
    // in; the pointer found there decides between counting down a block and freeing the place
    // itself.
    char *place = static_cast<char *>(memory) - kPrefix;
    jovXMLElementArena::Block *block = *reinterpret_cast<jovXMLElementArena::Block **>(place);
    if (block)
        releaseBlock(block);
    else
        std::free(place);
}

// An element made with plain new gets its own heap memory with a null prefix, so that operator
// delete can treat it and an element placed in a block alike.
void *jovXMLElement::operator new(std::size_t size)
{
    return jovXMLElementArena::heapAllocate(size);
}

void jovXMLElement::operator delete(void *memory) noexcept
{
    jovXMLElementArena::release(memory);
}

// ---------------------------------------------------------------------------
// Construction and plain access

jovXMLElement::jovXMLElement(const jovString &tagText)
{
    readTagText(tagText);
}

// The value is stored as given and does not pass through setValue, so entities and a CDATA wrapper
// in it stay as they are.
jovXMLElement::jovXMLElement(const jovString &tagText, const jovString &value) : mValue(value)
{
    readTagText(tagText);
}

jovXMLElement::~jovXMLElement()
{
    if (mChildren.empty())
        return;
    // Iterative, so that very deep trees cannot exhaust the stack: every
    // descendant is deleted with its own list of children emptied first.
    std::vector<jovXMLElement *> pending(mChildren.begin(), mChildren.end());
    while (!pending.empty()) {
        jovXMLElement *element = pending.back();
        pending.pop_back();
        ChildList &children = element->mChildren;
        // The list is emptied before the element is deleted, so its own destructor returns at its
        // first test. Otherwise it would delete the children that are also waiting in pending, and
        // they would be deleted twice.
        if (!children.empty()) {
            pending.insert(pending.end(), children.begin(), children.end());
            children.clear();
        }
        delete element;
    }
}

// Splits a tag's inner text at its first space into name and attributes: item id="7" gives the
// name item and the attribute id with value 7. Without a space the whole text is the name.
void jovXMLElement::readTagText(const jovString &tagText)
{
    const QByteArray &text = tagText.toByteArray();
    // A comment is never split: its whole text, spaces and quotes included, becomes the name. The
    // write method relies on this when it puts only the brackets around it.
    const int blank = text.startsWith("!--") ? -1 : text.indexOf(' ');
    if (blank < 0) {
        mName = tagText;
        return;
    }
    mName = jovString(text.left(blank));

    // Attributes: name="value" pairs; blanks outside quotes are dropped, only
    // double quotes delimit values, text after the last closing quote is ignored.
    QByteArray pending;
    bool inQuotes = false;
    for (int i = blank + 1; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == ' ') {
            if (inQuotes)
                pending.append(c);
            continue;
        }
        pending.append(c);
        if (c != '"')
            continue;
        // The quote just read has been appended already, so a pair is complete when this turns
        // inQuotes off again. At an opening quote the loop goes on collecting the value.
        inQuotes = !inQuotes;
        if (inQuotes)
            continue;
        // For id="7" the "=" is at 2 and the quotes at 3 and 5, so one byte is taken from 4. The
        // first "=" ends the name, so a value may hold others. A pair with no name or no "=" is
        // dropped, and a repeated name keeps its last value.
        const int eq = pending.indexOf('=');
        if (eq > 0) {
            const int open = pending.indexOf('"', eq + 1);
            const int close = open < 0 ? -1 : pending.indexOf('"', open + 1);
            const QByteArray value = close < 0 ? QByteArray() : pending.mid(open + 1, close - open - 1);
            mAttributes[jovString(pending.left(eq))] = jovString(value);
        }
        pending.clear();
    }
}

// Returns the stored text itself when no replacer is set, even if replacement was asked for. The
// replacer works on what is returned and never changes the element.
jovString jovXMLElement::getValue(bool replaceTags) const
{
    if (replaceTags && dataTagReplacer())
        return dataTagReplacer()(mValue);
    return mValue;
}

// Takes text as it stands in a file. A CDATA wrapper is removed and remembered in mIsCData, from
// which valueText puts it back; other text has its entities decoded.
void jovXMLElement::setValue(const jovString &value)
{
    const QByteArray &bytes = value.toByteArray();
    if (bytes.startsWith(kCDataOpen) && bytes.endsWith(kCDataClose)) {
        mIsCData = true;
        // sizeof counts the closing NUL, hence the minus one: the lengths are 9 and 3. For
        // <![CDATA[a<b]]>, 15 bytes long, 3 bytes are taken from position 9, which is a<b.
        const int open = int(sizeof(kCDataOpen)) - 1;
        const int close = int(sizeof(kCDataClose)) - 1;
        mValue = jovString(bytes.mid(open, bytes.size() - open - close));
        return;
    }
    mValue = value;
    // An element already marked as character data keeps the text undecoded, since entities mean
    // nothing inside a CDATA section. The mark stays on when a later value comes without a
    // wrapper.
    if (!mIsCData)
        replaceXmlEntitiesWithChars(mValue);
}

long jovXMLElement::getIntValue(bool replaceTags) const
{
    return getValue(replaceTags).ToLong();
}

double jovXMLElement::getFloatValue(bool replaceTags) const
{
    return getValue(replaceTags).ToDouble();
}

// The two ways judge differently. With replacement the string's own ToBool decides; without it
// only the first letter counts, so "true" and "T" are true while "1" and "yes" are false.
bool jovXMLElement::getBoolValue(bool replaceTags) const
{
    if (replaceTags)
        return getValue(true).ToBool();
    const char first = mValue.GetChar(0);
    return !mValue.IsEmpty() && (first == 'T' || first == 't');
}

// Changes only how values are written and how setValue treats later text; values already stored
// are neither decoded nor encoded.
void jovXMLElement::setValueIsCData(bool isCData, bool recursive)
{
    mIsCData = isCData;
    if (!recursive)
        return;
    std::vector<jovXMLElement *> descendants;
    getAllChildrenRecursive(descendants);
    for (jovXMLElement *element : descendants)
        element->mIsCData = isCData;
}

// A missing attribute and one with an empty value both give an empty string, so this cannot tell
// whether the attribute exists.
jovString jovXMLElement::getAttributeValue(const jovString &name) const
{
    const auto it = mAttributes.find(name);
    return it == mAttributes.end() ? jovString() : it->second;
}

void jovXMLElement::setAttributeValue(const jovString &name, const jovString &value)
{
    mAttributes[name] = value;
}

void jovXMLElement::setDataTagReplacer(DataTagReplacer replacer)
{
    dataTagReplacer() = std::move(replacer);
}

// ---------------------------------------------------------------------------
// Lookups

namespace {

// The bytes of an element's name, after its namespace prefix when that is to
// be stripped: a view into the name, which the caller keeps alive.
void nameBytes(const jovString &own, bool stripNamespace, const char *&data, int &size)
{
    const QByteArray &bytes = own.toByteArray();
    data = bytes.constData();
    size = bytes.size();
    if (stripNamespace) {
        // Only the first colon ends the prefix: a:b:c becomes b:c, and a name without a colon is
        // left whole.
        const int colon = bytes.indexOf(':');
        if (colon >= 0) {
            data += colon + 1;
            size -= colon + 1;
        }
    }
}

bool sameBytes(const char *data, int size, const QByteArray &wanted)
{
    return size == wanted.size() && std::memcmp(data, wanted.constData(), size_t(size)) == 0;
}

// The name or the name with "_Mac" after it (an older spelling the files
// may still hold), without making the longer name.
bool nameOrMacMatch(const jovXMLElement *element, const jovString &name, bool stripNamespace, bool regex)
{
    if (!element)
        return false;
    if (regex)
        return jovXMLElement::nameMatch(element, name, stripNamespace, true)
               || jovXMLElement::nameMatch(element, name + "_Mac", stripNamespace, true);
    // Held in a local because data points into its bytes; it must live until the last comparison
    // below.
    const jovString own = element->getName();
    const char *data = nullptr;
    int size = 0;
    nameBytes(own, stripNamespace, data, size);
    const QByteArray &wanted = name.toByteArray();
    if (sameBytes(data, size, wanted))
        return true;
    // Width_Mac has 9 bytes, which is the 5 of Width plus 4. The size is checked first, so both
    // comparisons stay inside the name.
    return size == wanted.size() + 4 && std::memcmp(data, wanted.constData(), size_t(wanted.size())) == 0
           && std::memcmp(data + wanted.size(), "_Mac", 4) == 0;
}

} // namespace

// Compares one name exactly, without the "_Mac" spelling that getFirstChild and getLastChild also
// accept. As a regular expression the name may match any part of the element's name, so "tem"
// finds "items" unless the pattern is anchored; an invalid pattern matches nothing.
bool jovXMLElement::nameMatch(const jovXMLElement *element, const jovString &name, bool stripNamespace,
                              bool regex)
{
    if (!element)
        return false;
    const jovString own = element->getName();
    const char *data = nullptr;
    int size = 0;
    nameBytes(own, stripNamespace, data, size);
    if (regex) {
        const QRegularExpression expression(
            name.toQString(), QRegularExpression::DotMatchesEverythingOption | QRegularExpression::MultilineOption);
        return expression.isValid() && expression.match(QString::fromUtf8(data, size)).hasMatch();
    }
    return sameBytes(data, size, name.toByteArray());
}

// An empty name accepts every child, and an empty attrValue switches the attribute test off,
// whatever attrName says. With both empty the first child is returned. The child stays owned by
// this element.
jovXMLElement *jovXMLElement::getFirstChild(const jovString &name, const jovString &attrName,
                                            const jovString &attrValue, bool stripNamespace, bool regex) const
{
    for (jovXMLElement *child : mChildren) {
        if (!name.IsEmpty() && !nameOrMacMatch(child, name, stripNamespace, regex))
            continue;
        if (!attrValue.IsEmpty() && child->getAttributeValue(attrName) != attrValue)
            continue;
        return child;
    }
    return nullptr;
}

// A size of zero asks for any child and gives the first, as an empty name does in getFirstChild.
jovXMLElement *jovXMLElement::firstChildNamed(const char *name, size_t size) const
{
    if (size == 0)
        return mChildren.empty() ? nullptr : mChildren.front();
    for (jovXMLElement *child : mChildren) {
        if (child && child->namedBy(name, size))
            return child;
    }
    return nullptr;
}

// Finds the children with exactly this name without building a string for it. A list with commas,
// or a null pointer, is handed to getChildren instead.
std::vector<jovXMLElement *> jovXMLElement::childrenNamed(const char *names, size_t size) const
{
    if (!names || std::memchr(names, ',', size))
        return getChildren(jovString(QByteArray(names, int(size))));
    const auto matches = [names, size](const jovXMLElement *child) {
        const QByteArray &own = child->mName.toByteArray();
        return size_t(own.size()) == size && bytes::equal(own.constData(), names, size);
    };
    // Gathered in one walk, the list is then made once at its size; past
    // what the first gathering holds, the rest is counted before the list
    // is made.
    constexpr size_t kGathered = 32;
    jovXMLElement *gathered[kGathered];
    size_t count = 0;
    auto it = mChildren.begin();
    for (; it != mChildren.end() && count < kGathered; ++it) {
        if (matches(*it))
            gathered[count++] = *it;
    }
    // Counting goes on from where the first walk stopped. With 40 matches 32 are gathered, 8 are
    // counted here, and the result is reserved once for 40. If the walk reached the end, this is
    // zero and the last loop is skipped.
    const size_t more = size_t(std::count_if(it, mChildren.end(), matches));
    std::vector<jovXMLElement *> result;
    // A count of zero means the first walk saw every child, so nothing can be left beyond it.
    if (count == 0)
        return result;
    result.reserve(count + more);
    result.assign(gathered, gathered + count);
    for (; more && it != mChildren.end(); ++it) {
        if (matches(*it))
            result.push_back(*it);
    }
    return result;
}

jovString jovXMLElement::getChildValue(const char *name) const
{
    const jovXMLElement *child = getFirstChild(name);
    return child ? child->getValue(false) : jovString();
}

// Walks from the back, so the match nearest the end wins; "_Mac" names count here too, and an
// empty name gives the last child.
jovXMLElement *jovXMLElement::getLastChild(const jovString &name, bool stripNamespace, bool regex) const
{
    if (name.IsEmpty())
        return mChildren.empty() ? nullptr : mChildren.back();
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        if (nameOrMacMatch(*it, name, stripNamespace, regex))
            return *it;
    }
    return nullptr;
}

jovString jovXMLElement::getChildValue(const jovString &name) const
{
    const jovXMLElement *child = getFirstChild(name);
    return child ? child->getValue(false) : jovString();
}

// An empty string here asks for children whose name is empty, not for all of them; it is the
// overload taking a vector that returns every child when its list is empty.
std::vector<jovXMLElement *> jovXMLElement::getChildren(const jovString &names, bool stripNamespace,
                                                        bool regex) const
{
    if (names.toByteArray().indexOf(',') < 0) {
        // One name (the usual ask): matched as the list of it would be.
        std::vector<jovXMLElement *> result;
        for (jovXMLElement *child : mChildren) {
            if (nameMatch(child, names, stripNamespace, regex))
                result.push_back(child);
        }
        return result;
    }
    return getChildren(splitAt(names, ','), stripNamespace, regex);
}

// The result follows the order of the children, not of the names: "b,a" over the children a, b
// gives a, b. A child is added once for each entry it matches, so "a,a" lists each a twice.
std::vector<jovXMLElement *> jovXMLElement::getChildren(const std::vector<jovString> &names,
                                                        bool stripNamespace, bool regex) const
{
    if (names.empty())
        return std::vector<jovXMLElement *>(mChildren.begin(), mChildren.end());
    std::vector<jovXMLElement *> result;
    for (jovXMLElement *child : mChildren) {
        for (const jovString &name : names) {
            if (nameMatch(child, name, stripNamespace, regex))
                result.push_back(child);
        }
    }
    return result;
}

// Appends every descendant in document order, a parent before its children, and leaves out this
// element itself. What is already in out stays there.
void jovXMLElement::getAllChildrenRecursive(std::vector<jovXMLElement *> &out) const
{
    std::vector<const jovXMLElement *> stack{this};
    bool first = true;
    while (!stack.empty()) {
        const jovXMLElement *element = stack.back();
        stack.pop_back();
        if (!first)
            out.push_back(const_cast<jovXMLElement *>(element));
        first = false;
        // Children are pushed last to first, so the first is popped next and its whole subtree
        // comes out before its sibling.
        for (auto it = element->mChildren.rbegin(); it != element->mChildren.rend(); ++it)
            stack.push_back(*it);
    }
}

jovXMLElement *jovXMLElement::getFirstChildFromPath(const jovString &path) const
{
    return getFirstChildFromPath(this, path);
}

// Each step between colons goes one level down to the first child of that name, so a:b is the
// first b inside the first a. Later a elements are not tried when the first has no b. An empty
// step takes the first child, and as the colon separates steps, a name holding one cannot be
// given.
jovXMLElement *jovXMLElement::getFirstChildFromPath(const jovXMLElement *start, const jovString &path)
{
    if (!start)
        return nullptr;
    const jovXMLElement *current = start;
    for (const jovString &step : splitAt(path, ':')) {
        current = current->getFirstChild(step);
        if (!current)
            return nullptr;
    }
    return const_cast<jovXMLElement *>(current);
}

jovString jovXMLElement::getFirstChildValueFromPath(const jovXMLElement *start, const jovString &path)
{
    const jovXMLElement *element = getFirstChildFromPath(start, path);
    return element ? element->getValue(false) : jovString();
}

bool jovXMLElement::hasChild(const jovXMLElement *child) const
{
    return childIndex(child) >= 0;
}

// Compares pointers, not names or contents, and looks only at direct children. The editing methods
// build on it, so for a null or foreign element they return false and change nothing.
int jovXMLElement::childIndex(const jovXMLElement *child) const
{
    if (!child)
        return -1;
    const auto it = std::find(mChildren.begin(), mChildren.end(), child);
    return it == mChildren.end() ? -1 : int(it - mChildren.begin());
}

// ---------------------------------------------------------------------------
// Editing the tree

void jovXMLElement::addElement(jovXMLElement *child)
{
    if (child)
        mChildren.push_back(child);
}

// Takes over the elements themselves, not copies, so they must not remain children of another
// parent. An empty name lets every element through; null entries are skipped.
void jovXMLElement::addElements(const std::vector<jovXMLElement *> &elements, const jovString &name)
{
    for (jovXMLElement *element : elements) {
        if (element && (name.IsEmpty() || element->getName() == name))
            mChildren.push_back(element);
    }
}

// Only takes the child out of the list. It is not deleted, and the caller owns it from then on.
bool jovXMLElement::removeElement(jovXMLElement *child)
{
    const int index = childIndex(child);
    if (index < 0)
        return false;
    mChildren.erase(mChildren.begin() + index);
    return true;
}

bool jovXMLElement::insertElementAt(jovXMLElement *element, jovXMLElement *reference, bool before)
{
    if (!element)
        return false;
    // Without a reference the element goes to the front, whatever before says.
    if (!reference) {
        mChildren.insert(mChildren.begin(), element);
        return true;
    }
    const int index = childIndex(reference);
    if (index < 0)
        return false;
    mChildren.insert(mChildren.begin() + index + (before ? 0 : 1), element);
    return true;
}

bool jovXMLElement::replaceChildElement(jovXMLElement *oldChild, jovXMLElement *newChild)
{
    const int index = childIndex(oldChild);
    if (index < 0 || !newChild)
        return false;
    // The old child is not deleted: it leaves the tree and the caller has to take care of it.
    mChildren[size_t(index)] = newChild;
    return true;
}

// Moves the child past its nearest eligible sibling on one side, or returns false and leaves the
// list alone when there is none. With sameNameOnly, siblings of other names are jumped over: in a1
// b a2, moving a1 down gives b a2 a1.
bool jovXMLElement::moveOneStep(jovXMLElement *child, bool down, bool sameNameOnly)
{
    const int index = childIndex(child);
    if (index < 0)
        return false;
    const jovString name = child->getName();
    auto eligible = [&](const jovXMLElement *sibling) { return !sameNameOnly || sibling->getName() == name; };
    const int count = int(mChildren.size());
    int target = -1;
    if (down) {
        for (int i = index + 1; i < count && target < 0; ++i)
            if (eligible(mChildren[size_t(i)]))
                target = i;
    } else {
        for (int i = index - 1; i >= 0 && target < 0; --i)
            if (eligible(mChildren[size_t(i)]))
                target = i;
    }
    if (target < 0)
        return false;
    // With children a b c and a moving down, index is 0 and target 1: the erase leaves b c, and
    // inserting at 1 gives b a c. Moving c up has target 1: a b remains, and inserting at 1 gives
    // a c b.
    mChildren.erase(mChildren.begin() + index);
    // Down: the sibling moved one place up by the erase; insert just after it.
    // Up: the sibling kept its place; insert just before it.
    mChildren.insert(mChildren.begin() + target, child);
    return true;
}

// Positive places move down, negative ones up. The result is that of the last step: asked for 3
// places with room for 2, the child still moves 2 and false is returned.
bool jovXMLElement::moveChildElement(jovXMLElement *child, int places, bool sameNameOnly)
{
    if (places == 0)
        return false;
    const bool down = places > 0;
    const int steps = down ? places : -places;
    bool result = false;
    for (int i = 0; i < steps; ++i)
        result = moveOneStep(child, down, sameNameOnly);
    return result;
}

// Deletes the matching children with their subtrees, so pointers to them must not be used
// afterwards. The name has to match exactly; an empty one clears all.
void jovXMLElement::clearChildren(const jovString &name)
{
    ChildList kept;
    for (jovXMLElement *child : mChildren) {
        if (name.IsEmpty() || child->getName() == name)
            delete child;
        else
            kept.push_back(child);
    }
    mChildren.swap(kept);
}

// Puts the children named in order first, in that order, and the rest after them as they stood: a1
// b1 c1 a2 with "c,a" becomes c1 a1 a2 b1. A word such as item---title also sorts the item
// children by the value of their title child.
void jovXMLElement::reorderChildren(const jovString &order)
{
    ChildList reordered;
    for (const jovString &word : splitAt(order, ',')) {
        const int split = word.Find(jovString("---"));
        const jovString name = split < 0 ? word : word.Left(split);
        const jovString key = split < 0 ? jovString() : word.Sub(split + 3);
        std::vector<jovXMLElement *> taken = getChildren(std::vector<jovString>{name}, false, false);
        // Taken children leave mChildren at once, so a name that is repeated in order finds
        // nothing the second time, and what remains at the end is exactly the unnamed rest.
        for (jovXMLElement *element : taken)
            removeElement(element);
        if (key.IsEmpty()) {
            reordered.insert(reordered.end(), taken.begin(), taken.end());
        } else {
            while (jovXMLElement *first = removeFirstAlphabetical(taken, key))
                reordered.push_back(first);
        }
    }
    reordered.insert(reordered.end(), mChildren.begin(), mChildren.end());
    mChildren.swap(reordered);
}

// Takes the smallest element out of the vector, not out of the tree; null once it is empty, which
// ends the loop in reorderChildren. An element without the key child is compared by its own value.
jovXMLElement *jovXMLElement::removeFirstAlphabetical(std::vector<jovXMLElement *> &elements,
                                                      const jovString &sortKey)
{
    int best = -1;
    jovString bestText;
    for (int i = 0; i < int(elements.size()); ++i) {
        const jovXMLElement *element = elements[size_t(i)];
        const jovXMLElement *keyChild = sortKey.IsEmpty() ? nullptr : element->getFirstChild(sortKey);
        const jovString text = keyChild ? keyChild->getValue(false) : element->getValue(false);
        // The strict comparison keeps the earlier of two equal texts, so elements with the same
        // key stay in their order.
        if (best < 0 || text < bestText) {
            best = i;
            bestText = text;
        }
    }
    if (best < 0)
        return nullptr;
    jovXMLElement *element = elements[size_t(best)];
    elements.erase(elements.begin() + best);
    return element;
}

// ---------------------------------------------------------------------------
// Copying, maps and reading

jovXMLElement *jovXMLElement::cloneElement() const
{
    auto shallowCopy = [](const jovXMLElement *source) {
        auto *copy = new jovXMLElement(source->mName);
        copy->mValue = source->mValue;
        copy->mIsCData = source->mIsCData;
        for (const auto &attribute : source->mAttributes)
            copy->mAttributes[attribute.first] = attribute.second;
        return copy;
    };
    jovXMLElement *root = shallowCopy(this);
    std::vector<std::pair<const jovXMLElement *, jovXMLElement *>> stack{{this, root}};
    while (!stack.empty()) {
        // The pair is copied before the pop, which destroys the entry on the stack.
        const auto [source, copy] = stack.back();
        stack.pop_back();
        copy->mChildren.reserve(source->mChildren.size());
        for (const jovXMLElement *child : source->mChildren) {
            jovXMLElement *childCopy = shallowCopy(child);
            copy->mChildren.push_back(childCopy);
            stack.emplace_back(child, childCopy);
        }
    }
    return root;
}

jovXMLElement *jovXMLElement::clone(const jovXMLElement *element)
{
    return element ? element->cloneElement() : nullptr;
}

// The caller must delete the returned vector. The elements in it are shared with the two lists,
// not cloned, and a null list counts as empty.
std::vector<jovXMLElement *> *jovXMLElement::combineVectors(const std::vector<jovXMLElement *> *first,
                                                            const std::vector<jovXMLElement *> *second)
{
    auto *combined = new std::vector<jovXMLElement *>();
    if (first)
        combined->insert(combined->end(), first->begin(), first->end());
    if (second)
        combined->insert(combined->end(), second->begin(), second->end());
    return combined;
}

// Adds to what the map already holds. Entries lacking the key or the value child are skipped, and
// of two entries with the same key the later one wins.
void jovXMLElement::loadMap(std::map<jovString, jovString> *target, const jovString &entryName,
                            const jovString &keyName, const jovString &valueName) const
{
    if (!target)
        return;
    for (const jovXMLElement *child : mChildren) {
        if (child->getName() != entryName)
            continue;
        const jovXMLElement *key = child->getFirstChild(keyName);
        const jovXMLElement *value = child->getFirstChild(valueName);
        if (key && value)
            (*target)[key->getValue(false)] = value->getValue(false);
    }
}

jovXMLElement *jovXMLElement::readFromFile(const jovString &path)
{
    jovXMLDocument document;
    if (!document.loadDocument(path, true, jovString()))
        return nullptr;
    // The document ends with this method, so a clone is returned, which the caller owns; it is
    // null when there is no element besides comments.
    return clone(document.getFirstNonCommentElement());
}

jovXMLElement *jovXMLElement::createFromFile(const jovString &path, bool, bool)
{
    jovString filePath = path;
    jovString text;
    if (!jovTextFile::readTextFromFile(filePath, &text, jovString(), nullptr))
        return nullptr;
    return createFromString(text, false, true);
}

jovXMLElement *jovXMLElement::createFromString(const jovString &text, bool unescapeFirst, bool verbose)
{
    if (text.IsEmpty())
        return nullptr;
    jovString source = text;
    if (unescapeFirst) {
        QByteArray bytes = source.toByteArray();
        bytes.replace("&lt;", "<");
        bytes.replace("&gt;", ">");
        // "&amp;" is replaced last so that only one level of escaping goes: "&amp;lt;" becomes
        // "&lt;" here. Replaced first, it would go on to become "<".
        bytes.replace("&amp;", "&");
        source = jovString(bytes);
    }
    // Like a file, the text ends at its first NUL byte.
    const int nul = source.Find('\0');
    if (nul >= 0)
        source = source.Left(nul);
    jovXMLDocument document;
    if (!document.loadText(source, verbose))
        return nullptr;
    return clone(document.getFirstNonCommentElement());
}

// ---------------------------------------------------------------------------
// Entities

void jovXMLElement::replaceXmlEntitiesWithChars(jovString &text)
{
    // Text without a "&" can hold no entity and is left as it is, without a copy being made.
    if (text.Find('&') < 0)
        return;
    QByteArray bytes = text.toByteArray();
    bytes.replace("&amp;", "&");
    bytes.replace("&lt;", "<");
    bytes.replace("&gt;", ">");
    bytes.replace("&quot;", "\"");
    bytes.replace("&apos;", "'");
    text = jovString(bytes);
}

void jovXMLElement::replaceCharsWithXmlEntities(jovString &text)
{
    const QByteArray &bytes = text.toByteArray();
    bool needed = false;
    // Looks first whether anything needs escaping, so that the usual plain text is neither copied
    // nor rebuilt.
    for (char c : bytes) {
        if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') {
            needed = true;
            break;
        }
    }
    if (!needed)
        return;
    QByteArray out;
    out.reserve(bytes.size() + 16);
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        switch (c) {
        case '&':
            // A reference that is already an entity keeps its bare "&".
            out.append(entityNameAt(bytes, i + 1) ? "&" : "&amp;");
            break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '"': out.append("&quot;"); break;
        case '\'': out.append("&apos;"); break;
        default: out.append(c);
        }
    }
    text = jovString(out);
}

// ---------------------------------------------------------------------------
// Output: XML text

jovString jovXMLElement::getIndentString(int level)
{
    return level > 0 ? jovString(QByteArray(level, '\t')) : jovString();
}

// Sends the text to the stream, to the list of lines, or to both; either may be null. The result
// is true even when the stream fails, so callers must look at the stream's state, as writeToFile
// does.
bool jovXMLElement::writeStringToOutstream(std::ostream *os, const jovString &text, std::vector<jovString> *lines)
{
    if (os && os->good()) {
        const QByteArray &bytes = text.toByteArray();
        const int chunk = 1024;
        for (int offset = 0; offset < bytes.size(); offset += chunk) {
            os->write(bytes.constData() + offset, std::min(chunk, bytes.size() - offset));
            os->flush();
        }
    }
    if (lines)
        lines->push_back(text);
    return true;
}

// The text between the tags of a leaf. A line feed in a plain value is
// written as backslash and "n": the reader drops raw line feeds and turns
// that pair back into one, so the value survives a save and a load.
// A character-data value is written as one CDATA section; a "]]>" inside it
// would end the section early, so the section is closed between its "]]" and
// its ">" and a new one opened (the reader joins adjacent sections again).
// A value that is itself one complete CDATA section is written as it stands.
jovString jovXMLElement::valueText() const
{
    if (mIsCData) {
        const QByteArray &bytes = mValue.toByteArray();
        const int open = int(sizeof(kCDataOpen)) - 1;
        const int close = int(sizeof(kCDataClose)) - 1;
        // The first "]]>" after the opening must also be the last thing in the value; with an
        // earlier one the value is more than a single section and is wrapped and split below.
        if (bytes.startsWith(kCDataOpen) && bytes.endsWith(kCDataClose) && bytes.size() >= open + close
            && bytes.indexOf(kCDataClose, open) == bytes.size() - close)
            return mValue;
        QByteArray text(kCDataOpen);
        if (bytes.contains(kCDataClose)) {
            QByteArray split = bytes;
            // The value a]]>b is written as <![CDATA[a]]]]><![CDATA[>b]]>: the first section holds
            // a]] and the second holds >b.
            split.replace(kCDataClose, "]]]]><![CDATA[>");
            text.append(split);
        } else {
            text.append(bytes);
        }
        text.append(kCDataClose);
        return jovString(text);
    }
    jovString text = mValue;
    replaceCharsWithXmlEntities(text);
    if (text.Find('\n') >= 0) {
        QByteArray bytes = text.toByteArray();
        bytes.replace("\n", "\\n");
        text = jovString(bytes);
    }
    return text;
}

namespace {

// Lines are indented by one tab per level down to this depth and no further:
// far deeper than any real file, and a line's indentation never grows with
// the depth of a deep tree, so neither does the cost of writing it.
constexpr int kDeepestIndent = 64;

QByteArray indentFor(int level)
{
    return jovXMLElement::getIndentString(std::min(level, kDeepestIndent)).toByteArray();
}

} // namespace

// Writes each line to the stream, the list, or both. An element with children gets its tags on
// lines of their own and its own value is not written; a leaf takes one line, as <a/> when empty
// unless fullTags asks for <a></a>.
bool jovXMLElement::write(std::ostream *os, int level, std::vector<jovString> *lines, bool fullTags) const
{
    // Iterative walk; a frame is an element whose children are being written.
    struct Frame
    {
        const jovXMLElement *element;
        int level;
        size_t next;
    };
    auto openTag = [](const jovXMLElement *element, int indent) {
        QByteArray line = indentFor(indent);
        line.append('<');
        line.append(element->mName.toByteArray());
        for (const auto &attribute : element->mAttributes) {
            jovString name = attribute.first;
            jovString value = attribute.second;
            replaceCharsWithXmlEntities(name);
            replaceCharsWithXmlEntities(value);
            line.append(' ');
            line.append(name.toByteArray());
            line.append("=\"");
            line.append(value.toByteArray());
            line.append('"');
        }
        return line;
    };
    auto writeLeaf = [&](const jovXMLElement *element, int indent) {
        QByteArray line = openTag(element, indent);
        // A comment's name holds all its text, so it needs neither a value nor a closing tag.
        const bool isComment = element->mName.StartsWith(jovString("!--"));
        if (isComment) {
            line.append(">\n");
        } else if (element->mValue.IsEmpty() && !fullTags) {
            line.append("/>\n");
        } else {
            line.append('>');
            line.append(element->valueText().toByteArray());
            line.append("</");
            line.append(element->mName.toByteArray());
            line.append(">\n");
        }
        writeStringToOutstream(os, jovString(line), lines);
    };

    if (mChildren.empty()) {
        writeLeaf(this, level);
        return true;
    }
    std::vector<Frame> stack;
    writeStringToOutstream(os, jovString(openTag(this, level).append(">\n")), lines);
    stack.push_back({this, level, 0});
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.element->mChildren.size()) {
            QByteArray line = indentFor(frame.level);
            line.append("</");
            line.append(frame.element->mName.toByteArray());
            line.append(">\n");
            writeStringToOutstream(os, jovString(line), lines);
            stack.pop_back();
            continue;
        }
        // The index is advanced before the child is handled, so the frame resumes at the next
        // sibling. The frame is a reference into the stack and must not be used after the
        // push_back below, which may move the entries.
        const jovXMLElement *child = frame.element->mChildren[frame.next++];
        const int childLevel = frame.level + 1;
        if (child->mChildren.empty()) {
            writeLeaf(child, childLevel);
        } else {
            writeStringToOutstream(os, jovString(openTag(child, childLevel).append(">\n")), lines);
            stack.push_back({child, childLevel, 0});
        }
    }
    return true;
}

bool jovXMLElement::writeToFile(const jovString &path, const jovString &header)
{
    // The whole text is built in memory first, so a failure while writing the tree leaves the file
    // at path untouched.
    std::ostringstream os;
    if (!header.IsEmpty())
        writeStringToOutstream(&os, header + "\n", nullptr);
    const bool written = write(&os, 0, nullptr, false);
    if (!os)
        return false;
    const std::string bytes = os.str();

    // A page's file is written without following links (pagefiles).
    if (pagefiles::writeScope())
        return pagefiles::writeFile(path.toQString(), QByteArray(bytes.data(), int(bytes.size()))) && written;
    // The file is replaced only once the whole text is on disk.
    QSaveFile file(path.toQString());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        // After a short write the temporary file is dropped, and the file that was at path stays
        // as it was.
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file) && written;
}

// The lines already carry their line feeds, so they are simply joined. strip removes tabs, line
// feeds and carriage returns from the whole text, including those inside values.
jovString jovXMLElement::toJovString(bool strip, bool fullTags) const
{
    std::vector<jovString> lines;
    write(nullptr, 0, &lines, fullTags);
    QByteArray text;
    for (const jovString &line : lines)
        text.append(line.toByteArray());
    if (strip) {
        text.replace('\t', QByteArray());
        text.replace('\n', QByteArray());
        text.replace('\r', QByteArray());
    }
    return jovString(text);
}

// ---------------------------------------------------------------------------
// Output: JSON

jovString jovXMLElement::toJson(bool omitAttributes) const
{
    struct Frame
    {
        const jovXMLElement *element;
        size_t next;
        bool wroteSomething;
    };
    QByteArray out;
    std::vector<Frame> stack;

    // Writes the element's head; returns true when it continues in array form
    // (its children still to be written), false when it is complete.
    auto begin = [&out](const jovXMLElement *element, bool omit, bool &wroteSomething) {
        out.append("{ ");
        appendJsonString(out, element->mName);
        out.append(": ");
        static const std::map<jovString, jovString> none;
        const std::map<jovString, jovString> &attributes = omit ? none : element->mAttributes;
        const ChildList &children = element->mChildren;
        // An element with neither children nor attributes to write is complete here, as in { "b":
        // "1" }.
        if (children.empty() && attributes.empty()) {
            appendJsonString(out, element->mValue);
            out.append(" }");
            return false;
        }
        bool objectForm = true;
        std::unordered_set<jovString> names;
        for (const jovXMLElement *child : children) {
            // The object form needs children that are leaves with names all different, since a
            // repeated key would be ambiguous in a JSON object. insert reports false in second for
            // a name already seen, and one such child switches to the array form.
            if (!child->mChildren.empty() || !names.insert(child->mName).second) {
                objectForm = false;
                break;
            }
        }
        out.append(objectForm ? "{" : "[");
        wroteSomething = false;
        for (const auto &attribute : attributes) {
            if (wroteSomething)
                out.append(", ");
            if (!objectForm)
                out.append('{');
            appendJsonString(out, jovString("attr_") + attribute.first);
            out.append(" : ");
            appendJsonString(out, attribute.second);
            if (!objectForm)
                out.append('}');
            wroteSomething = true;
        }
        // The array stays open, with its attributes already in it as objects of their own. The
        // loop below adds the children and closes it.
        if (!objectForm)
            return true;
        for (const jovXMLElement *child : children) {
            if (wroteSomething)
                out.append(", ");
            appendJsonString(out, child->mName);
            out.append(" : ");
            appendJsonString(out, child->mValue);
            wroteSomething = true;
        }
        out.append("} }");
        return false;
    };

    bool wrote = false;
    // A leaf or an object is finished by begin alone, so the stack stays empty and the loop is
    // skipped. wrote carries over whether attributes came first, which decides on the comma before
    // the first child.
    if (begin(this, omitAttributes, wrote))
        stack.push_back({this, 0, wrote});
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.element->mChildren.size()) {
            out.append("] }");
            stack.pop_back();
            continue;
        }
        const jovXMLElement *child = frame.element->mChildren[frame.next++];
        if (frame.wroteSomething)
            out.append(", ");
        frame.wroteSomething = true;
        bool childWrote = false;
        // omitAttributes concerns only the element asked for; its descendants are begun with
        // false. The frame reference is not used after the push, which may move the stack's
        // entries.
        if (begin(child, false, childWrote))
            stack.push_back({child, 0, childWrote});
    }
    return jovString(out);
}

} // namespace jovTools
