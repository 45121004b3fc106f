#pragma once
// One element of an XML tree: name, value text (optionally written as CDATA),
// attributes ordered by name and owned children in document order. Comments
// are elements too: their name is the whole comment text from "!--" to "--".

#include "jovTools/text/jovBytes.h"
#include "jovTools/text/jovString.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <vector>

namespace jovTools {

// Blocks of memory the reader places the elements of a document in, one
// after the other. A block is given back when the reader has moved on and
// the last element placed in it is deleted: the elements of a document go
// with few calls to the heap, and an element taken out of its document
// lives on after the document, as any other element.
class jovXMLElementArena
{
public:
    jovXMLElementArena() = default;
    jovXMLElementArena(const jovXMLElementArena &) = delete;
    jovXMLElementArena &operator=(const jovXMLElementArena &) = delete;
    ~jovXMLElementArena();

    // Room for one element (or list) of that size in the current block. The
    // block counts what it holds when the arena moves on from it; until then
    // it cannot be given back, whatever is deleted.
    void *allocate(std::size_t size)
    {
        const std::size_t need = kPrefix + ((size + 15) & ~std::size_t(15));
        if (std::size_t(mEnd - mNext) < need)
            return allocateInNewBlock(need);
        char *place = mNext;
        mNext += need;
        ++mPlaced;
        *reinterpret_cast<Block **>(place) = mBlock;
        return place + kPrefix;
    }

    // A block's use count; its elements are placed after it.
    struct Block;

    // Memory made by allocate or by heapAllocate, given back either way.
    static void *heapAllocate(std::size_t size);
    static void release(void *memory) noexcept;

    // While one is alive, lists of children made on its thread are placed
    // in the arena's blocks (the reader's lists, made as their parent closes).
    class ListPlacement
    {
    public:
        explicit ListPlacement(jovXMLElementArena &arena) : mPrevious(sListArena) { sListArena = &arena; }
        ~ListPlacement() { sListArena = mPrevious; }
        ListPlacement(const ListPlacement &) = delete;
        ListPlacement &operator=(const ListPlacement &) = delete;

    private:
        jovXMLElementArena *mPrevious;
    };
    static void *allocateList(std::size_t size)
    {
        return sListArena ? sListArena->allocate(size) : heapAllocate(size);
    }

    // Bytes before every element or list, naming its block (null: the heap).
    static constexpr std::size_t kPrefix = 16;

private:
    void *allocateInNewBlock(std::size_t need);
    // Gives up the arena's hold on the current block.
    void leaveBlock();

    static inline thread_local jovXMLElementArena *sListArena = nullptr;

    Block *mBlock = nullptr;
    char *mNext = nullptr;
    char *mEnd = nullptr;
    // What has been placed in the current block.
    std::size_t mPlaced = 0;
};

// The allocator of an element's list of children: in the reader's blocks
// while it places them, from the heap otherwise; either is given back alike.
template <class T>
struct jovXMLChildAllocator
{
    using value_type = T;
    jovXMLChildAllocator() = default;
    template <class U>
    jovXMLChildAllocator(const jovXMLChildAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n) { return static_cast<T *>(jovXMLElementArena::allocateList(n * sizeof(T))); }
    void deallocate(T *memory, std::size_t) noexcept { jovXMLElementArena::release(memory); }
    template <class U>
    bool operator==(const jovXMLChildAllocator<U> &) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const jovXMLChildAllocator<U> &) const noexcept
    {
        return false;
    }
};

class jovXMLElement
{
public:
    // Every element, from the reader's blocks or made on its own, is deleted
    // with delete; each way of making one gives back its memory its own way.
    static void *operator new(std::size_t size);
    static void operator delete(void *memory) noexcept;

    // Reads the name and the attributes from the text of a tag ("name a="1" b="2"").
    explicit jovXMLElement(const jovString &tagText);
    // As above, with a value stored as it stands (no entity decoding).
    jovXMLElement(const jovString &tagText, const jovString &value);
    jovXMLElement(const jovXMLElement &) = delete;
    jovXMLElement &operator=(const jovXMLElement &) = delete;

    virtual ~jovXMLElement();
    virtual jovString getName() const { return mName; }
    virtual void setName(const jovString &name) { mName = name; }
    // With replaceTags the data tags in the value are expanded (the stored value stays).
    virtual jovString getValue(bool replaceTags = false) const;
    // Recognises a CDATA-wrapped text; otherwise decodes the five entities
    // unless the element is CDATA-marked.
    virtual void setValue(const jovString &value);
    virtual long getIntValue(bool replaceTags = false) const;
    virtual double getFloatValue(bool replaceTags = false) const;
    virtual bool getBoolValue(bool replaceTags = false) const;
    virtual jovString getChildValue(const jovString &name) const;
    // Names separated by ","; a child is listed once for every name it matches.
    virtual std::vector<jovXMLElement *> getChildren(const jovString &names, bool stripNamespace = false,
                                                     bool regex = false) const;
    // An empty vector gives all children.
    virtual std::vector<jovXMLElement *> getChildren(const std::vector<jovString> &names,
                                                     bool stripNamespace = false, bool regex = false) const;
    virtual std::vector<jovXMLElement *> getAllChildren() const
    {
        return std::vector<jovXMLElement *>(mChildren.begin(), mChildren.end());
    }
    // Appends every descendant, an element before its own children.
    virtual void getAllChildrenRecursive(std::vector<jovXMLElement *> &out) const;
    // First child named name or name + "_Mac" (any child for an empty name),
    // and, when attrValue is not empty, whose attribute attrName equals it.
    virtual jovXMLElement *getFirstChild(const jovString &name, const jovString &attrName = jovString(),
                                         const jovString &attrValue = jovString(), bool stripNamespace = false,
                                         bool regex = false) const;
    // The same three lookups for a name written in the code (no regex, no
    // namespace stripping): they compare bytes and make no string. Inline,
    // so the length of a literal name is known where it is written.
    jovXMLElement *getFirstChild(const char *name) const
    {
        return firstChildNamed(name, name ? __builtin_strlen(name) : 0);
    }
    std::vector<jovXMLElement *> getChildren(const char *names) const
    {
        return childrenNamed(names, names ? __builtin_strlen(names) : 0);
    }
    jovString getChildValue(const char *name) const;
    // The first child named by the size bytes at name or by them and "_Mac";
    // the first child of all for size 0.
    jovXMLElement *firstChildNamed(const char *name, std::size_t size) const;
    // Whether the element is named by the size bytes at name or by them and
    // "_Mac" (as firstChildNamed tells a child of that name); for a name
    // written in the code, namedBy("Name").
    bool namedBy(const char *name, std::size_t size) const
    {
        const QByteArray &own = mName.toByteArray();
        const std::size_t ownSize = std::size_t(own.size());
        if (ownSize == size)
            return bytes::equal(own.constData(), name, size);
        return ownSize == size + 4 && bytes::equal(own.constData(), name, size) &&
               bytes::load4(own.constData() + size) == bytes::load4("_Mac");
    }
    template <std::size_t N>
    bool namedBy(const char (&name)[N]) const
    {
        return namedBy(name, N - 1);
    }
    // The children in order, without a copy of the list.
    std::size_t childCount() const { return mChildren.size(); }
    jovXMLElement *childAt(std::size_t index) const { return mChildren[index]; }
    // The children named by the size bytes at names; a name list holding ","
    // is split as getChildren(const jovString &) splits it.
    std::vector<jovXMLElement *> childrenNamed(const char *names, std::size_t size) const;
    // Last child named name or name + "_Mac"; the last child of all for an empty name.
    virtual jovXMLElement *getLastChild(const jovString &name, bool stripNamespace = false,
                                        bool regex = false) const;
    // Appends the child and takes ownership; a null pointer is ignored.
    virtual void addElement(jovXMLElement *child);
    // Takes the child out without deleting it; the caller owns it then.
    virtual bool removeElement(jovXMLElement *child);
    // Appends (and owns) the elements named name, or all of them for an empty name.
    virtual void addElements(const std::vector<jovXMLElement *> &elements, const jovString &name = jovString());
    virtual jovString getAttributeValue(const jovString &name) const;
    virtual void setAttributeValue(const jovString &name, const jovString &value);
    // Writes the element to a file (replacing it), after the header line when
    // one is given; false when the file cannot be written completely.
    virtual bool writeToFile(const jovString &path, const jovString &header = jovString());
    // Writes the element and its subtree at an indentation level to the stream
    // and/or the line list (either may be null).
    virtual bool write(std::ostream *os, int level, std::vector<jovString> *lines = nullptr,
                       bool fullTags = false) const;

    // CDATA mark, for this element and, when asked, every descendant.
    void setValueIsCData(bool isCData, bool recursive = false);
    bool getValueIsCData() const { return mIsCData; }
    const std::map<jovString, jovString> &getAttributes() const { return mAttributes; }

    // Lookups.
    static bool nameMatch(const jovXMLElement *element, const jovString &name, bool stripNamespace, bool regex);
    jovXMLElement *getFirstChildFromPath(const jovString &path) const;
    static jovXMLElement *getFirstChildFromPath(const jovXMLElement *start, const jovString &path);
    static jovString getFirstChildValueFromPath(const jovXMLElement *start, const jovString &path);
    bool hasChild(const jovXMLElement *child) const;

    // Editing the tree.
    bool insertElementAt(jovXMLElement *element, jovXMLElement *reference, bool before);
    bool replaceChildElement(jovXMLElement *oldChild, jovXMLElement *newChild);
    bool moveChildElement(jovXMLElement *child, int places, bool sameNameOnly);
    void clearChildren(const jovString &name = jovString());
    void reorderChildren(const jovString &order);
    static jovXMLElement *removeFirstAlphabetical(std::vector<jovXMLElement *> &elements, const jovString &sortKey);

    // Copies, maps and reading.
    jovXMLElement *cloneElement() const;
    static jovXMLElement *clone(const jovXMLElement *element);
    static std::vector<jovXMLElement *> *combineVectors(const std::vector<jovXMLElement *> *first,
                                                         const std::vector<jovXMLElement *> *second);
    void loadMap(std::map<jovString, jovString> *target, const jovString &entryName, const jovString &keyName,
                 const jovString &valueName) const;
    static jovXMLElement *readFromFile(const jovString &path);
    static jovXMLElement *createFromFile(const jovString &path, bool unused1 = false, bool unused2 = false);
    static jovXMLElement *createFromString(const jovString &text, bool unescapeFirst = false, bool verbose = true);

    // Entities: "&amp;" "&lt;" "&gt;" "&quot;" "&apos;".
    static void replaceXmlEntitiesWithChars(jovString &text);
    static void replaceCharsWithXmlEntities(jovString &text);

    // Output (text and JSON).
    static bool writeStringToOutstream(std::ostream *os, const jovString &text, std::vector<jovString> *lines);
    jovString toJovString(bool strip = false, bool fullTags = false) const;
    jovString toJson(bool omitAttributes = false) const;
    static jovString getIndentString(int level);

    // Expands data tags in values read with replaceTags. The data-holder layer
    // installs it at start-up; without it values are returned unchanged.
    using DataTagReplacer = std::function<jovString(const jovString &)>;
    static void setDataTagReplacer(DataTagReplacer replacer);

private:
    friend class jovXMLDocument;
    // The reader's way in: a name read as it stands, no attributes to split.
    struct PlainName
    {
    };
    jovXMLElement(const jovString &name, PlainName) : mName(name) {}
    // The reader's placement in its blocks.
    static void *operator new(std::size_t size, jovXMLElementArena &arena) { return arena.allocate(size); }
    static void operator delete(void *memory, jovXMLElementArena &) noexcept { operator delete(memory); }

    void readTagText(const jovString &tagText);
    int childIndex(const jovXMLElement *child) const;
    bool moveOneStep(jovXMLElement *child, bool down, bool sameNameOnly);
    jovString valueText() const;

    jovString mName;
    jovString mValue;
    bool mIsCData = false;
    using ChildList = std::vector<jovXMLElement *, jovXMLChildAllocator<jovXMLElement *>>;
    ChildList mChildren;
    std::map<jovString, jovString> mAttributes;
};

} // namespace jovTools
