#include "jovTools/values/jovDataHolder.h"

#include "jovTools/values/jovDataHolderImp.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/values/jovValueHelpers.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/text/jovTimestamp.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace jovTools {

jovDataHolder *jovDataHolder::sDataHolderFunctionEvaluator = nullptr;

namespace {

// The group of the tags that carry a page's text (pageTextTag).
const char *const kPageTextsGroup = "PageTexts";

// Tag expansion may meet values that name themselves; these bound the work.
const int kMaxExpansionDepth = 16;
const int kMaxExpansionsPerText = 10000;
// An expanded text holds at most this many bytes. The texts all open
// expansions are building count together, so that the memory an expansion
// takes stays near this whatever its values hold.
const int kMaxExpandedBytes = 4 * 1024 * 1024;
thread_local int tExpansionDepth = 0;
thread_local int tExpansionBudget = 0;
thread_local int tExpansionHeld = 0;
// Set once a tag of the outermost expansion was left unexpanded for its size:
// as with the other bounds, the tags after it stay as they are too.
thread_local bool tExpansionFull = false;
// Set when an expansion left its text whole for its size: the expansion
// whose tag's value that text was keeps the tag.
thread_local bool tExpansionLeftText = false;

// Counts the reads of a text a page wrote on this thread: an expansion that
// sees it grow took in a page's data.
thread_local unsigned long tPageTextReads = 0;
thread_local const jovDataHolder::PageValueFilter *tPageValueFilter = nullptr;
// Whether the value of the last read of the registry is a page's text itself
// (not a lab's text that only took one in).
thread_local bool tReadIsPagesText = false;
// Whether what is being expanded lands in the outermost text (not in a tag's
// name, a computed holder's work, or a page's text that goes aside whole):
// only there does the page value filter apply.
thread_local bool tLandsInText = false;

class LandingScope
{
public:
    explicit LandingScope(bool lands) : mOuter(tLandsInText) { tLandsInText = lands; }
    ~LandingScope() { tLandsInText = mOuter; }
    LandingScope(const LandingScope &) = delete;
    LandingScope &operator=(const LandingScope &) = delete;

private:
    bool mOuter;
};

// Whether the text holds a "$$_", found at the speed of a search for one
// byte: every text expanded or made inert is searched for it first.
bool holdsOpener(const QByteArray &bytes)
{
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    for (const char *at = begin; end - at >= 3;) {
        at = static_cast<const char *>(std::memchr(at, '$', size_t(end - at - 2)));
        if (!at)
            return false;
        if (at[1] == '$' && at[2] == '_')
            return true;
        ++at;
    }
    return false;
}

// What comes of a page's text holds no tag for a later expansion to take up.
jovString inert(const jovString &text)
{
    if (!holdsOpener(text.toByteArray()))
        return text;
    jovString out = text;
    out.Replace(jovString("$$_"), jovString("$$\xe2\x80\x8b_"));
    return out;
}

// A page's text expanded in a page's scope, what comes of it inert. A text
// without tags is read once, not once for each step.
jovString expandInert(const jovString &text)
{
    if (!holdsOpener(text.toByteArray()))
        return text;
    const pageaccess::PageScope scope;
    return inert(jovDataHolder::replaceDataTagsWithData(text));
}

// Expands a text read from the registry; `pageReadsBefore` is the count
// before the read. Once a page's text was taken in, the expansion runs in a
// page's scope and its result is made inert.
jovString expandRead(const jovString &text, unsigned long pageReadsBefore)
{
    if (tPageTextReads != pageReadsBefore) {
        const LandingScope aside(false); // the page's text goes aside whole
        return expandInert(text);
    }
    // A tag inside may still take in a page's text.
    const jovString expanded = jovDataHolder::replaceDataTagsWithData(text);
    return tPageTextReads != pageReadsBefore ? inert(expanded) : expanded;
}

jovString heldText(jovDataHolder *holder)
{
    if (holder->writtenByPage())
        ++tPageTextReads;
    return holder->getData();
}

jovDataHolder *findHolder(const jovString &id, const jovString &group)
{
    auto &maps = jovDataHolder::sDataHolderMaps();
    auto git = maps.find(group);
    if (git == maps.end())
        return nullptr;
    auto it = git->second.find(id);
    return it == git->second.end() ? nullptr : it->second;
}

// Handed out by getDataHolder for an empty id: never registered, never leaked.
jovDataHolder *scratchHolder()
{
    static jovDataHolderImp *holder = new jovDataHolderImp(jovString(), jovString(), jovString());
    holder->setData(jovString());
    return holder;
}

jovString tagReplacement(const QByteArray &inner)
{
    const int sep = inner.indexOf("::");
    const jovString group = sep < 0 ? jovString() : jovString(inner.left(sep));
    const jovString key = sep < 0 ? jovString(inner) : jovString(inner.mid(sep + 2));
    if (group == kPageTextsGroup)
        return jovDataHolder::getDataHolderValue(key, group);
    const jovString lowered = key.ToLower();
    tReadIsPagesText = false;
    if (lowered == "timestamp")
        return jovTimestamp::currentTimestamp(true).text;
    if (lowered == "platform")
        return getPlatform();
    // A secret never becomes text through a tag, whoever expands it: a page
    // could otherwise plant the tag in a value that the lab's own actions
    // expand later, outside the page's scope. The program reads its secrets
    // by their keys, never through tags.
    if (pageaccess::isSecretKey(key)) {
        pageaccess::pageMayReadKey(key); // reports a page's asking
        return jovString();
    }
    return jovDataHolder::getDataHolderValue(key, group);
}

// The table whose tags name its texts now (PageTextsInUse), and the
// innermost table handed over with an action text (PageTextsHandover).
thread_local const PageTextTable *tPageTexts = nullptr;
thread_local jovDataHolder::PageTextsHandover *tHandover = nullptr;

// A table's tag names "t", the table's number in 16 hexadecimal digits, "x"
// and the entry's index.
const int kTableDigits = 16;

// The entry a table's tag names (see PageTextTable), or nothing: the tag
// must stand in the outermost text being expanded while the table is in use.
jovString pageTextNamed(const QByteArray &id, bool *pages)
{
    *pages = true;
    const int indexAt = 1 + kTableDigits + 1;
    if (id.size() <= indexAt || id.size() > indexAt + 9 || id[indexAt - 1] != 'x')
        return jovString();
    bool numbered = false;
    const quint64 number = id.mid(1, kTableDigits).toULongLong(&numbered, 16);
    bool indexed = false;
    const int index = id.mid(indexAt).toInt(&indexed, 10);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!numbered || !indexed || !std::all_of(id.begin() + indexAt, id.end(), digit) || tExpansionDepth != 1
        || !tPageTexts || tPageTexts->size() <= index)
        return jovString();
    return tPageTexts->named(number, index, pages);
}

// The text a page-text tag's id carries (see pageTextTag), inert: digits
// that are not pairs of hexadecimal ones carry nothing.
jovString pageTextCarried(const jovString &id)
{
    const QByteArray &digits = id.toByteArray();
    if (digits.size() % 2 != 0
        || std::any_of(digits.begin(), digits.end(), [](char c) { return !std::isxdigit(static_cast<unsigned char>(c)); }))
        return jovString();
    return inert(jovString(QByteArray::fromHex(digits)));
}

// Where the page-text tag that opens at `at` ends (past its "_$$"), or -1
// for any other tag.
int carriedTagEnd(const QByteArray &bytes, int at)
{
    static const QByteArray opener = QByteArray("$$_") + kPageTextsGroup + "::";
    if (bytes.size() - at < opener.size() || std::memcmp(bytes.constData() + at, opener.constData(), opener.size()) != 0)
        return -1;
    int end = at + opener.size();
    while (end < bytes.size() && std::isxdigit(static_cast<unsigned char>(bytes[end])))
        ++end;
    if (bytes.size() - end < 3 || bytes[end] != '_' || bytes[end + 1] != '$' || bytes[end + 2] != '$')
        return -1;
    return end + 3;
}

// Whether `more` bytes still fit beside what the open expansions hold.
bool expansionHasRoom(int more)
{
    return more <= kMaxExpandedBytes - tExpansionHeld;
}

// One line, once per outermost expansion, for a tag left unexpanded because
// its value would make the text too long.
void reportTooLong(const QByteArray &inner)
{
    if (tExpansionFull)
        return;
    tExpansionFull = true;
    const int kShown = 120;
    QByteArray name = inner.left(kShown);
    for (char &c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    if (inner.size() > kShown)
        name += "...";
    pageaccess::reportRefusal(jovString("Tag left unexpanded: its value would make the text longer than ")
                              + jovString::stringFromInt(kMaxExpandedBytes / (1024 * 1024))
                              + " MiB: $$_" + jovString(name) + "_$$");
}

} // namespace

jovDataHolder::GroupMap &jovDataHolder::sDataHolderMaps()
{
    // Never destroyed: holders that die during static destruction still
    // leave it safely.
    static GroupMap *maps = new GroupMap();
    return *maps;
}

jovDataHolder::jovDataHolder(const jovString &id, const jovString &group, bool owned)
    : mHolderId(id), mGroup(group), mOwned(owned), mWrittenByPage(pageaccess::inPageScope())
{
    setIsDataHolder(true);
    registerDataHolder(jovString(), jovString());
}

jovDataHolder::~jovDataHolder()
{
    removeDataHolderFromMap(this);
    for (const auto &name : mRegisteredNames) {
        auto &maps = sDataHolderMaps();
        auto git = maps.find(name.first);
        if (git == maps.end())
            continue;
        auto it = git->second.find(name.second);
        if (it != git->second.end() && it->second == this)
            git->second.erase(it);
    }
    if (sDataHolderFunctionEvaluator == this)
        sDataHolderFunctionEvaluator = nullptr;
}

void jovDataHolder::getCurrentDataValues(jovDataPacket &packet)
{
    packet.addData(getData(), jovDataPacket::kDefaultKey);
}

void jovDataHolder::getSuggestedDataLabels(jovDataPacket &packet)
{
    packet.addData(mHolderId, jovDataPacket::kDefaultKey);
}

void jovDataHolder::registerDataHolder(const jovString &id, const jovString &group)
{
    // A page brings no holder into being under a key it may not write (as
    // a view or a property element of something it loads would).
    const jovString asked = id.IsEmpty() ? mHolderId : id;
    if (!asked.IsEmpty() && !pageaccess::pageMayWriteKey(asked))
        return;
    if (!id.IsEmpty())
        mHolderId = id;
    if (!group.IsEmpty())
        mGroup = group;
    if (mHolderId.IsEmpty())
        return;

    auto &maps = sDataHolderMaps();
    {
        HolderMap &holders = maps[mGroup];
        auto it = holders.find(mHolderId);
        if (it != holders.end() && it->second != this) {
            jovDataHolder *earlier = it->second;
            holders.erase(it);
            if (earlier->mOwned)
                delete earlier;
        }
    }
    maps[mGroup][mHolderId] = this;
    const auto name = std::make_pair(mGroup, mHolderId);
    if (std::find(mRegisteredNames.begin(), mRegisteredNames.end(), name) == mRegisteredNames.end())
        mRegisteredNames.push_back(name);
}

void jovDataHolder::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovDataPacketSource::configureWithXML(element);
    jovXMLElement *idElement = element->getFirstChild("DataHolderId");
    if (!idElement)
        idElement = element->getFirstChild("Id");
    if (!idElement)
        idElement = element->getFirstChild("ViewId");
    mHolderId = idElement ? idElement->getValue(false) : jovString();
    jovXMLElement *groupElement = element->getFirstChild("DataHolderGroup");
    mGroup = groupElement ? groupElement->getValue(false) : jovString();
    registerDataHolder(jovString(), jovString());
}

bool jovDataHolder::removeDataHolderFromMap(jovDataHolder *holder)
{
    if (!holder)
        return false;
    auto &maps = sDataHolderMaps();
    auto git = maps.find(holder->mGroup);
    if (git == maps.end())
        return false;
    auto it = git->second.find(holder->mHolderId);
    if (it == git->second.end() || it->second != holder)
        return false;
    git->second.erase(it);
    return true;
}

jovDataHolder *jovDataHolder::getDataHolder(const jovString &id, const jovString &group, bool create)
{
    if (jovDataHolder *holder = findHolder(id, group))
        return holder;
    if (!create)
        return nullptr;
    // What a page asks to be made under a key it may not write is never
    // registered (see registerDataHolder): it gets the scratch holder.
    if (id.IsEmpty() || !pageaccess::pageMayWriteKey(id))
        return scratchHolder();
    return new jovDataHolderImp(id, group, jovString());
}

void jovDataHolder::setDataHolderValue(const jovString &id, const jovString &value, const jovString &group)
{
    setValueTakenIn(id, value, group, false);
}

void jovDataHolder::setPageTextValue(const jovString &id, const jovString &value, const jovString &group)
{
    setValueTakenIn(id, value, group, true);
}

void jovDataHolder::notePageTextRead()
{
    ++tPageTextReads;
}

void jovDataHolder::setValueTakenIn(const jovString &id, const jovString &value, const jovString &group,
                                    bool pageText)
{
    // Whichever action or service a page goes through, it never sets what
    // the program keeps from pages (the program sets those in its own scope).
    if (id.IsEmpty() || !pageaccess::pageMayWriteKey(id))
        return;
    jovDataHolder *holder = getDataHolder(id, group, true);
    // Marked first: a holder that acts on being written (a text field's
    // actions) takes the value in as whose it is.
    holder->markWriter(pageText);
    holder->setData(value);
}

jovString jovDataHolder::pageTextTag(const jovString &text)
{
    return jovString("$$_") + kPageTextsGroup + "::" + jovString(inert(text).toByteArray().toHex()) + "_$$";
}

int jovDataHolder::maxExpandedBytes()
{
    return kMaxExpandedBytes;
}

jovString PageTextTable::named(quint64 number, int index, bool *pages) const
{
    if (mNumber != number || index < 0 || index >= size())
        return jovString();
    *pages = !mWritten[size_t(index)];
    return mTexts[size_t(index)];
}

PageTextTable::PageTextTable() : mNumber(QRandomGenerator::system()->generate64()) {}

jovString PageTextTable::tagOf(int index) const
{
    return jovString("$$_") + kPageTextsGroup + "::t"
           + jovString(QByteArray::number(mNumber, 16).rightJustified(kTableDigits, '0')) + "x"
           + jovString::stringFromInt(index) + "_$$";
}

jovString PageTextTable::keep(const jovString &text)
{
    mTexts.push_back(inert(text));
    mWritten.push_back(false);
    mBytes += mTexts.back().Length();
    return tagOf(size() - 1);
}

jovString PageTextTable::keepWritten(const jovString &written)
{
    mTexts.push_back(written);
    mWritten.push_back(true);
    mBytes += written.Length();
    return tagOf(size() - 1);
}

jovString PageTextTable::spelt(const jovString &text, const Speller &spell) const
{
    if (mTexts.empty())
        return text;
    const QByteArray &bytes = text.toByteArray();
    const QByteArray head = tagOf(0).toByteArray().chopped(4); // up to the index: "...x"
    int at = bytes.indexOf(head);
    if (at < 0)
        return text;
    QByteArray out;
    int from = 0;
    for (; at >= 0; at = bytes.indexOf(head, from)) {
        int end = at + head.size();
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;
        bool indexed = false;
        const int index = bytes.mid(at + head.size(), end - at - head.size()).toInt(&indexed, 10);
        if (!indexed || index >= size() || bytes.mid(end, 3) != "_$$") {
            out.append(bytes.constData() + from, at + head.size() - from);
            from = at + head.size();
            continue;
        }
        out.append(bytes.constData() + from, at - from);
        out.append(spell(index, mTexts[size_t(index)], !mWritten[size_t(index)]).toByteArray());
        from = end + 3;
    }
    out.append(bytes.constData() + from, bytes.size() - from);
    return jovString(out);
}

std::shared_ptr<PageTextTable> PageTextTable::copy() const
{
    return std::make_shared<PageTextTable>(*this);
}

jovDataHolder::PageTextsInUse::PageTextsInUse(const PageTextTable *table) : mOuter(tPageTexts)
{
    tPageTexts = table;
}

jovDataHolder::PageTextsInUse::~PageTextsInUse()
{
    tPageTexts = mOuter;
}

jovDataHolder::PageTextsHandover::PageTextsHandover(const jovString &text, SharedPageTexts table)
    : mText(text), mTable(std::move(table)), mOuter(tHandover)
{
    tHandover = this;
}

jovDataHolder::PageTextsHandover::~PageTextsHandover()
{
    tHandover = mOuter;
}

SharedPageTexts jovDataHolder::PageTextsHandover::take(const jovString &text)
{
    if (!tHandover || !tHandover->mTable)
        return nullptr;
    // The text, or one made of it by adding words to its end (as a view holds
    // a lab's load for later); its tags hold the table's number, which no
    // other text spells.
    if (!text.toByteArray().startsWith(tHandover->mText.toByteArray()))
        return nullptr;
    return std::move(tHandover->mTable);
}

jovDataHolder::PageTextWatch::PageTextWatch() : mReadsAtStart(tPageTextReads) {}

bool jovDataHolder::PageTextWatch::tookIn() const
{
    return tPageTextReads != mReadsAtStart;
}

namespace {

thread_local const jovDataHolder::ActionReads *tActionReads = nullptr;

std::set<jovString> &heldAsPageText()
{
    static std::set<jovString> *ids = new std::set<jovString>();
    return *ids;
}

} // namespace

jovDataHolder::ActionReads::ActionReads() : ActionReads(true) {}

jovDataHolder::ActionReads::ActionReads(bool own)
    : mReadsAtStart(tPageTextReads), mOuter(tActionReads), mOwn(own)
{
    tActionReads = this;
}

jovDataHolder::ActionReads::~ActionReads()
{
    tActionReads = mOuter;
    if (!mOuter)
        return;
    // An action's reads are its own; the program's own work inside an action
    // reads for the action it serves, but not what actions performed within
    // that work read.
    mOuter->mNestedReads += mOwn ? tPageTextReads - mReadsAtStart : mNestedReads;
}

bool jovDataHolder::ActionReads::tookIn() const
{
    return mOwn && tPageTextReads - mReadsAtStart != mNestedReads;
}

jovDataHolder::OwnWrites::OwnWrites() : mNone(false) {}

bool jovDataHolder::actionTookInPageText()
{
    return tActionReads && tActionReads->tookIn();
}

bool jovDataHolder::landsAsPageText()
{
    return pageaccess::inPageScope() || actionTookInPageText();
}

void jovDataHolder::holdAsPageText(const jovString &id)
{
    if (!id.IsEmpty())
        heldAsPageText().insert(id);
}

void jovDataHolder::markWriter(bool pageText)
{
    mWrittenByPage =
        pageText || landsAsPageText() || (mGroup.IsEmpty() && heldAsPageText().count(mHolderId) != 0);
}

jovString jovDataHolder::expandedData(jovDataHolder *holder)
{
    tReadIsPagesText = false;
    if (!holder)
        return jovString();
    const unsigned long before = tPageTextReads;
    const jovString text = heldText(holder);
    const bool pages = tPageTextReads != before;
    const jovString expanded = expandRead(text, before);
    tReadIsPagesText = pages;
    return expanded;
}

jovString jovDataHolder::getDataHolderValue(const jovString &id, const jovString &group)
{
    const unsigned long before = tPageTextReads;
    jovString value;
    // Whether the value read is a page's text itself.
    bool pages = false;
    const auto held = [&pages](jovDataHolder *holder) {
        const unsigned long at = tPageTextReads;
        const jovString text = heldText(holder);
        pages = tPageTextReads != at;
        return text;
    };
    if (group == kPageTextsGroup) {
        // The page's text the tag names or carries, whatever it spells: never
        // a holder, so nothing another tag wrote is read in its place. It is
        // inert already: nothing in it to expand. Words of the action's own
        // text kept in its table read as the text they stand in.
        bool pages = true;
        const jovString named = id.GetChar(0) == 't' ? pageTextNamed(id.toByteArray(), &pages) : pageTextCarried(id);
        if (pages)
            ++tPageTextReads;
        tReadIsPagesText = pages;
        return named;
    }
    if (group == kPropertiesGroup) {
        tReadIsPagesText = false;
        value = jovProperty::getPropertyValue(id);
        pages = tReadIsPagesText;
    } else if (!group.IsEmpty()) {
        if (jovDataHolder *holder = findHolder(id, group))
            value = held(holder);
    } else if (sDataHolderFunctionEvaluator && id.Contains("{") && id.Last() == '}') {
        // What the function reads and expands for its work lands nowhere.
        const LandingScope work(false);
        sDataHolderFunctionEvaluator->setData(id);
        value = sDataHolderFunctionEvaluator->getData();
        pages = tPageTextReads != before;
    } else {
        tReadIsPagesText = false;
        value = jovProperty::getPropertyValue(id);
        pages = tReadIsPagesText;
        if (value.IsEmpty()) {
            jovDataHolder *holder = findHolder(id, jovString());
            if (holder)
                value = held(holder);
            if (!holder || value.IsEmpty()) {
                for (auto &group : sDataHolderMaps()) {
                    if (group.first.IsEmpty() || group.first == kSettingsGroup
                        || group.first == kPropertiesGroup)
                        continue;
                    auto it = group.second.find(id);
                    if (it != group.second.end()) {
                        value = held(it->second);
                        break;
                    }
                }
            }
        }
    }
    const jovString expanded = expandRead(value, before);
    tReadIsPagesText = pages;
    return expanded;
}

bool jovDataHolder::exists(const jovString &id, const jovString &group)
{
    if (findHolder(id, group))
        return true;
    return group == kSettingsGroup && findHolder(id, kPropertiesGroup);
}

std::vector<jovString> jovDataHolder::getGroups(const jovString &prefix)
{
    std::vector<jovString> names;
    for (const auto &group : sDataHolderMaps()) {
        if (prefix.IsEmpty() || group.first.StartsWith(prefix))
            names.push_back(group.first);
    }
    return names;
}

std::vector<jovString> jovDataHolder::getDataHolderNames(const jovString &group)
{
    if (!group.IsEmpty())
        return getKeysForGroup(group);
    std::vector<jovString> names;
    for (const auto &entry : sDataHolderMaps()) {
        for (const auto &holder : entry.second)
            names.push_back(holder.first);
    }
    return names;
}

std::vector<jovString> jovDataHolder::getKeysForGroup(const jovString &group)
{
    std::vector<jovString> names;
    auto &maps = sDataHolderMaps();
    auto git = maps.find(group);
    if (git != maps.end()) {
        for (const auto &holder : git->second)
            names.push_back(holder.first);
    }
    return names;
}

void jovDataHolder::clearDataHolderGroup(const jovString &group)
{
    HolderMap taken;
    taken.swap(sDataHolderMaps()[group]);
    // A holder may stand under several ids of the group; delete it once.
    std::set<jovDataHolder *> owned;
    for (const auto &entry : taken) {
        if (entry.second->mOwned)
            owned.insert(entry.second);
    }
    for (jovDataHolder *holder : owned)
        delete holder;
}

void jovDataHolder::clearAllDataHolders()
{
    for (const jovString &group : getGroups(jovString()))
        clearDataHolderGroup(group);
    sDataHolderMaps().clear();
}

jovString jovDataHolder::inertText(const jovString &text)
{
    return inert(text);
}

jovString jovDataHolder::decodeFormingNoTag(const jovString &text,
                                            const std::function<jovString(const jovString &)> &decode)
{
    const jovString opener("$$_");
    if (!text.Contains(opener))
        return inert(decode(text));
    if (!text.Contains("\x01")) {
        // The tags already there stand aside as a character no step touches.
        jovString held = text;
        held.Replace(opener, jovString("\x01"));
        jovString out = inert(decode(held));
        out.Replace(jovString("\x01"), opener);
        return out;
    }
    // Piece by piece between the tags already there.
    const QByteArray &bytes = text.toByteArray();
    jovString out;
    int from = 0;
    while (true) {
        const int at = bytes.indexOf("$$_", from);
        out += inert(decode(text.Sub(from, at < 0 ? -1 : at - from)));
        if (at < 0)
            break;
        out += opener;
        from = at + opener.Length();
    }
    return out;
}

jovString jovDataHolder::expandAsPageText(const jovString &text)
{
    return expandInert(text);
}

jovString jovDataHolder::replaceDataTagsWithData(const jovString &text)
{
    return replaceDataTagsWithData(text, nullptr);
}

jovString jovDataHolder::replaceDataTagsWithData(const jovString &text,
                                                 const std::function<jovString(const jovString &)> &valueFilter)
{
    const QByteArray &bytes = text.toByteArray();
    if (!holdsOpener(bytes))
        return text;
    // The outermost expansion's own values land in its text.
    const LandingScope landing(tExpansionDepth == 0 ? true : tLandsInText);
    if (tExpansionDepth == 0) {
        tExpansionBudget = kMaxExpansionsPerText;
        tExpansionHeld = 0;
        tExpansionFull = false;
        tExpansionLeftText = false;
    }
    if (tExpansionDepth >= kMaxExpansionDepth || tExpansionBudget <= 0)
        return text;
    --tExpansionBudget;
    ++tExpansionDepth;
    const int heldBefore = tExpansionHeld;

    // The text of each open tag (the first: the text itself).
    struct Level
    {
        QByteArray text;
        // The count of reads of a page's text when the tag began.
        unsigned long pageReadsAtOpen;
        // Whether a tag inside it was left unexpanded.
        bool keptTagIn;
    };
    std::vector<Level> levels{{QByteArray(), tPageTextReads, false}};
    const int n = bytes.size();
    int i = 0;
    bool tooLong = false;
    // A tag left as it is (see below): added to the text it stands in.
    const auto keepTag = [&](const QByteArray &inner) {
        levels.back().text.append("$$_").append(inner).append("_$$");
        tExpansionHeld += inner.size() + 6;
        levels.back().keptTagIn = true;
    };
    // The value of the tag just closed, put into the text it stands in; false
    // when it does not fit there (the tag is then left to the caller).
    const auto putValue = [&](const QByteArray &inner, unsigned long atOpen) {
        jovString value;
        bool pagesText = false;
        // Whether an expansion made for the value left a text of its own
        // whole for its size: the value is then not what the tag names.
        const bool leftBefore = tExpansionLeftText;
        tExpansionLeftText = false;
        if (tPageTextReads != atOpen) {
            // A page's text went into the tag's name (a function's
            // arguments, a holder named indirectly): the page's tag.
            const pageaccess::PageScope scope;
            const LandingScope aside(false);
            value = inert(tagReplacement(inner));
            pagesText = true;
        } else {
            // A value that forms an outer tag's name lands nowhere.
            const LandingScope landing(levels.size() == 1 && tLandsInText);
            value = tagReplacement(inner);
            pagesText = tReadIsPagesText;
        }
        const bool leftInside = tExpansionLeftText;
        tExpansionLeftText = leftBefore;
        if (leftInside)
            return false;
        // Only a value that lands in the text itself is filtered.
        if (levels.size() == 1) {
            if (valueFilter)
                value = valueFilter(value);
            if (tPageValueFilter && tLandsInText && pagesText)
                value = tPageValueFilter->mFilter(value);
        }
        const QByteArray &valueBytes = value.toByteArray();
        if (!expansionHasRoom(valueBytes.size()))
            return false;
        levels.back().text.append(valueBytes);
        tExpansionHeld += valueBytes.size();
        return true;
    };
    while (i < n) {
        const bool threeLeft = i + 3 <= n;
        if (threeLeft && bytes[i] == '$' && bytes[i + 1] == '$' && bytes[i + 2] == '_') {
            // A tag that carries a page's text is read at once: its digits,
            // twice the length of the text, are never held as a name.
            const int carriedEnd = carriedTagEnd(bytes, i);
            if (carriedEnd > 0) {
                const QByteArray inner = bytes.mid(i + 3, carriedEnd - i - 6);
                if (tExpansionFull || !putValue(inner, tPageTextReads)) {
                    reportTooLong(inner);
                    // Kept as it stands only where it fits itself.
                    if (!expansionHasRoom(inner.size() + 6)) {
                        tooLong = true;
                        break;
                    }
                    keepTag(inner);
                }
                i = carriedEnd;
                continue;
            }
            levels.push_back({QByteArray(), tPageTextReads, false});
            i += 3;
        } else if (threeLeft && levels.size() > 1 && bytes[i] == '_' && bytes[i + 1] == '$'
                   && bytes[i + 2] == '$') {
            const QByteArray inner = std::move(levels.back().text);
            const unsigned long atOpen = levels.back().pageReadsAtOpen;
            const bool keptInside = levels.back().keptTagIn;
            levels.pop_back();
            tExpansionHeld -= inner.size();
            i += 3;
            // A tag whose value would not fit stays as it is, and so does a
            // tag whose name holds such a tag (it names nothing to look up)
            // and every tag after it.
            if (keptInside || tExpansionFull) {
                keepTag(inner);
                continue;
            }
            if (!putValue(inner, atOpen)) {
                reportTooLong(inner);
                keepTag(inner);
            }
        } else {
            // Plain text up to where a tag could open or close, at once.
            int end = i + 1;
            while (end < n && bytes[end] != '$' && bytes[end] != '_')
                ++end;
            // A text that does not fit itself is left whole to the caller,
            // which keeps the tag it was the value of.
            if (!expansionHasRoom(end - i)) {
                tooLong = true;
                break;
            }
            levels.back().text.append(bytes.constData() + i, end - i);
            tExpansionHeld += end - i;
            i = end;
        }
    }

    tExpansionHeld = heldBefore;
    --tExpansionDepth;
    // The tag whose value this text is, if any, is kept by the expansion
    // it stands in.
    if (tooLong)
        tExpansionLeftText = true;
    if (tooLong && tExpansionDepth == 0) {
        // The outermost text keeps all its tags: the first one is named.
        const int open = bytes.indexOf("$$_");
        const int close = bytes.indexOf("_$$", open + 3);
        reportTooLong(bytes.mid(open + 3, close < 0 ? -1 : close - open - 3));
    }
    const jovString expanded = tooLong ? text : jovString(levels.front().text);
    // A text that reached the limit holds no tag for a later expansion to
    // try again: its tags are broken as a page's are.
    return tExpansionDepth == 0 && tExpansionFull ? inert(expanded) : expanded;
}

jovDataHolder::PageValueFilter::PageValueFilter(std::function<jovString(const jovString &)> filter)
    : mFilter(std::move(filter)), mOuter(tPageValueFilter)
{
    tPageValueFilter = this;
}

jovDataHolder::PageValueFilter::~PageValueFilter()
{
    tPageValueFilter = mOuter;
}

void jovDataHolder::replaceSaveChars(jovString &text)
{
    text.Replace(jovString("+"), jovString("_PLUS_CHAR_"));
    text.Replace(jovString(","), jovString("_COMMA_CHAR_"));
    text.Replace(jovString(":"), jovString("_COLON_CHAR_"));
}

bool jovDataHolder::isStorable(const jovString &text)
{
    return !text.toByteArray().contains('\0');
}

jovString jovDataHolder::toXmlString(const jovString &groups, const jovString &idPrefix)
{
    std::set<jovString> selected;
    if (groups == "ALL_GROUPS") {
        for (const jovString &group : getGroups(jovString()))
            selected.insert(group);
    } else {
        for (const jovString &group : valuehelpers::splitAtCommas(groups))
            selected.insert(group);
    }

    std::unique_ptr<jovXMLElement> root(new jovXMLElement("DataHolders"));
    for (const jovString &group : selected) {
        auto *groupElement = new jovXMLElement("Group");
        jovString saveName = group;
        replaceSaveChars(saveName);
        groupElement->setAttributeValue("name", saveName);
        root->addElement(groupElement);
        for (const jovString &id : getKeysForGroup(group)) {
            if (!idPrefix.IsEmpty() && !id.StartsWith(idPrefix))
                continue;
            jovDataHolder *holder = findHolder(id, group);
            if (!isStorable(id) || (holder && !isStorable(holder->getData())))
                continue;
            auto *holderElement = new jovXMLElement("DataHolder");
            // A page's text stays the page's when it is read back.
            if (holder && holder->writtenByPage())
                holderElement->setAttributeValue("page", "yes");
            auto *keyElement = new jovXMLElement("Key", id);
            auto *valueElement = new jovXMLElement("Value", holder ? holder->getData() : jovString());
            keyElement->setValueIsCData(true, false);
            valueElement->setValueIsCData(true, false);
            holderElement->addElement(keyElement);
            holderElement->addElement(valueElement);
            groupElement->addElement(holderElement);
        }
    }
    return root->toJovString(false, false);
}

bool jovDataHolder::writeToXmlFile(const jovString &groups, jovString path, const jovString &key,
                                   const jovString &idPrefix)
{
    jovString text = toXmlString(groups, idPrefix);
    return jovTextFile::writeTextToFile(path, text, false, key, jovString());
}

bool jovDataHolder::loadFromXml(jovXMLElement *element, bool onlyExisting)
{
    if (!element)
        return false;
    for (jovXMLElement *group : element->getAllChildren()) {
        if (group->getName() != "Group")
            continue;
        const jovString groupName = group->getAttributeValue("name");
        for (jovXMLElement *entry : group->getAllChildren()) {
            if (entry->getName() != "DataHolder")
                continue;
            jovXMLElement *keyElement = entry->getFirstChild("Key");
            jovXMLElement *valueElement = entry->getFirstChild("Value");
            if (!keyElement || !valueElement)
                continue; // an entry without both parts carries nothing to store
            const jovString id = keyElement->getValue(false);
            if (onlyExisting && !exists(id, groupName))
                continue;
            setValueTakenIn(id, valueElement->getValue(false), groupName,
                            entry->getAttributeValue("page") == "yes");
        }
    }
    return true;
}

bool jovDataHolder::loadFromXmlFile(jovString path, const jovString &key, bool onlyExisting)
{
    jovString text;
    if (!jovTextFile::readTextFromFile(path, &text, key, nullptr))
        return false;
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(text, false, true));
    if (!root)
        return false;
    loadFromXml(root.get(), onlyExisting);
    return true;
}

void jovDataHolder::installXmlHooks()
{
    static const std::thread::id registryThread = std::this_thread::get_id();
    jovXMLDocument::setLoadErrorSink([](const jovString &message) {
        // The registry belongs to the main thread; loads made by model rules
        // on worker threads keep their message in the reader only.
        if (std::this_thread::get_id() == registryThread)
            setDataHolderValue("XML_LOAD_ERROR", message, jovString());
    });
    jovXMLElement::setDataTagReplacer(
        [](const jovString &text) { return replaceDataTagsWithData(text); });
    jovTextFile::setDataTagReplacer([](const jovString &text) { return replaceDataTagsWithData(text); });
}

namespace {
// The hooks are in place before main, whenever the registry is linked in.
const bool sXmlHooksInstalled = (jovDataHolder::installXmlHooks(), true);
} // namespace

} // namespace jovTools
