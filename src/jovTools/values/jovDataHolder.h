#pragma once
// A named text value that any part of the program reads or writes by group
// and id, kept in one process-wide registry. Texts name a holder by a tag
// "$$_group::id_$$"; expanding a text replaces each tag by the value.
//
// A text a page wrote (in a page's scope, see jovPageAccess.h) stays the
// page's data whoever reads it: the tags in it are expanded in a page's
// scope, as is a tag whose name takes in such a text, and what comes of
// either holds no tag that a later expansion would take up (its "$$_" is
// broken by a zero-width space). What is made from a page's text (a value
// set from an expansion that took one in, see PageTextWatch) is the page's
// text in turn, and keeps its mark in the XML form. The lab's own texts
// expand as they always did, in the scope of whoever reads them.

#include "jovTools/packets/jovDataPacketSource.h"
#include "jovTools/text/jovString.h"

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace jovTools {

class jovXMLElement;

// The page's texts put into one action's text (a loop's value, an event's
// value, a combo action's argument, a field's text), each kept here once:
// the action's text holds only a short tag naming the entry, and the action
// and the copies made of it (a loop's passes, a queue's expansions) share the
// table, which goes when the last of them does. A tag names an entry only
// while the action whose table it is reads its own text (see
// jovDataHolder::PageTextsInUse): the table's number, drawn at random, is part
// of it, and the same words anywhere else (a text a page wrote, another
// action) give nothing. What a tag gives reads as a page's text, as the text
// a page-text tag carries does.
class PageTextTable
{
public:
    PageTextTable();
    // Keeps the text (with no tag left in it, as a page's text reads) and
    // gives the tag that names it.
    jovString keep(const jovString &text);
    // Keeps words of the action's own text, written as the program writes a
    // value into an action text (vornik::ActionText), and gives the tag that
    // names them: they read as the text they stand in, decoded with it, not
    // as a page's text. For a long text that many actions share (a loop's
    // passes), kept once.
    jovString keepWritten(const jovString &written);
    int size() const { return static_cast<int>(mTexts.size()); }
    // The bytes its texts hold.
    long long bytes() const { return mBytes; }
    // A table naming what this one names, to which more can be added without
    // changing what this one names (the texts themselves are shared).
    std::shared_ptr<PageTextTable> copy() const;
    // The text the tag of this number and index names: empty unless it is
    // one of this table's. `pages` tells whether it is a page's text.
    jovString named(quint64 number, int index, bool *pages) const;
    // The text with each of this table's tags in it spelt out as `spell`
    // spells the text the tag names, given its index in the table, the text
    // as kept and whether it is a page's text (a page's text is to be
    // written so that it reads back as that one value and runs nothing; the
    // action's own words are kept as written).
    using Speller = std::function<jovString(int index, const jovString &kept, bool pages)>;
    jovString spelt(const jovString &text, const Speller &spell) const;
    // The number its tags carry, which its copies share.
    quint64 number() const { return mNumber; }

private:
    jovString tagOf(int index) const;

    quint64 mNumber;
    std::vector<jovString> mTexts;
    // Which of the texts are words of the action's own text (keepWritten).
    std::vector<bool> mWritten;
    long long mBytes = 0;
};
using SharedPageTexts = std::shared_ptr<const PageTextTable>;

class jovDataHolder : public jovDataPacketSource
{
public:
    using HolderMap = std::map<jovString, jovDataHolder *>;
    using GroupMap = std::map<jovString, HolderMap>;

    // The groups of the application settings and of the properties.
    static constexpr const char *kSettingsGroup = "appsettings";
    static constexpr const char *kPropertiesGroup = "properties";

    jovDataHolder(const jovString &id, const jovString &group, bool owned);
    ~jovDataHolder() override;

    void getCurrentDataValues(jovDataPacket &packet) override;
    void getSuggestedDataLabels(jovDataPacket &packet) override;
    jovString getData() override = 0;
    void setData(jovString data) override = 0;

    // A non-empty id or group replaces the holder's own; then, with an id,
    // the holder takes that name in the registry (an owned holder there is
    // deleted, one that is not owned only drops out).
    void registerDataHolder(const jovString &id, const jovString &group);
    // Reads the packet-source settings, then the id ("DataHolderId", else
    // "Id", else "ViewId") and the group ("DataHolderGroup"), and registers.
    void configureWithXML(jovXMLElement *element);

    // Whether the text was last written in a page's scope (or, until
    // written, whether the holder was made in one); the registry's setters
    // record it, and so does markWriter after a direct setData.
    bool writtenByPage() const { return mWrittenByPage; }
    // `pageText`: the text took in a page's text (see PageTextWatch), so it
    // is the page's whoever wrote it. So is a text written while the action
    // being performed took in a page's text (ActionReads), and any text of
    // a holder the program holds as a page's (holdAsPageText).
    void markWriter(bool pageText = false);

    jovString getDataHolderId() const { return mHolderId; }
    jovString getDataHolderGroup() const { return mGroup; }
    bool isOwned() const { return mOwned; }

    // --- the registry ---
    static bool removeDataHolderFromMap(jovDataHolder *holder);
    static jovDataHolder *getDataHolder(const jovString &id, const jovString &group, bool create);
    // Refused, with a report, for a key pages may not write while a page's
    // scope is open (see jovPageAccess.h).
    static void setDataHolderValue(const jovString &id, const jovString &value,
                                   const jovString &group = jovString());
    // The same for a text read from where pages write files, whoever read
    // it: it is the page's data from then on, as if a page had written it.
    static void setPageTextValue(const jovString &id, const jovString &value,
                                 const jovString &group = jovString());
    // Called by a computed holder whose value it read from where pages write
    // files: the tag's value counts as a page's text.
    static void notePageTextRead();
    // setPageTextValue when `pageText`, else setDataHolderValue: for a value
    // made from an expansion that may have taken in a page's text.
    static void setValueTakenIn(const jovString &id, const jovString &value, const jovString &group,
                                bool pageText);
    // A tag that reads the text back as a page's text, for a page's text that
    // is put into an action's text (a combo's argument, a text field's
    // value): whatever the action makes of it stays the page's. The tag
    // carries the text itself, written in hexadecimal digits under the group
    // "PageTexts": it holds nothing an action's text would split or decode,
    // and it reads the same however long the action waits to be performed
    // (nothing is kept anywhere else, so no later tag can take its place).
    // The actions the program builds keep a page's text in a table of their
    // own (PageTextTable); a text holding this tag reads as it did.
    static jovString pageTextTag(const jovString &text);
    // The most bytes an expanded text holds: a tag whose value would take the
    // text further stays as it is.
    static int maxExpandedBytes();

    // While one is alive on this thread, the tags of the table name its texts
    // where the outermost text being expanded holds them (an action's own
    // argument, not a value it reads). The innermost one counts; one without
    // a table lets no tag name anything. The action manager opens one with
    // the action's table around reading its arguments and performing it.
    class PageTextsInUse
    {
    public:
        explicit PageTextsInUse(const PageTextTable *table);
        ~PageTextsInUse();
        PageTextsInUse(const PageTextsInUse &) = delete;
        PageTextsInUse &operator=(const PageTextsInUse &) = delete;

    private:
        const PageTextTable *mOuter;
    };
    // Hands the table over with one action text on its way through the seams
    // between the part that built the text (a listener, a field) and the
    // action manager, while it is alive on this thread: the manager takes it
    // for the action it reads from that text, or from one made of it by
    // adding words to its end (as a view holds a lab's load for later), once.
    class PageTextsHandover
    {
    public:
        PageTextsHandover(const jovString &text, SharedPageTexts table);
        ~PageTextsHandover();
        PageTextsHandover(const PageTextsHandover &) = delete;
        PageTextsHandover &operator=(const PageTextsHandover &) = delete;
        // The table handed over with the text, if the innermost handover holds
        // it; null otherwise.
        static SharedPageTexts take(const jovString &text);

    private:
        jovString mText;
        SharedPageTexts mTable;
        PageTextsHandover *mOuter;
    };

    // Tells whether this thread read a page's text (a holder a page wrote, a
    // file where pages write) since the watch was made: what was made in
    // between is the page's text.
    class PageTextWatch
    {
    public:
        PageTextWatch();
        bool tookIn() const;

    private:
        unsigned long mReadsAtStart;
    };

    // Opened by the action manager around the work of each action it
    // performs: whatever the registry's setters write meanwhile (a holder, a
    // setting, a property, a field marked with markWriter) is the page's
    // text once the action took in a page's text, whichever performer
    // writes it and whatever it made of the text. The innermost one counts;
    // an action performed inside another has its own, and what that one
    // read counts for it alone, not for the action it was performed in.
    class OwnWrites;
    class ActionReads
    {
    public:
        ActionReads();
        ~ActionReads();
        ActionReads(const ActionReads &) = delete;
        ActionReads &operator=(const ActionReads &) = delete;
        bool tookIn() const;

    private:
        explicit ActionReads(bool own);
        unsigned long mReadsAtStart;
        // The reads of a page's text made by the actions performed inside
        // this one, while they were.
        mutable unsigned long mNestedReads = 0;
        const ActionReads *mOuter;
        bool mOwn;
        friend class OwnWrites;
    };
    // Held around the program's own work inside an action (the lab it
    // loads): what is written meanwhile is marked as if no action ran.
    class OwnWrites
    {
    public:
        OwnWrites();
        OwnWrites(const OwnWrites &) = delete;
        OwnWrites &operator=(const OwnWrites &) = delete;

    private:
        ActionReads mNone;
    };
    // Whether the action being performed on this thread took in a page's
    // text so far (false outside an action).
    static bool actionTookInPageText();
    // Whether what is written now lands as a page's text: a page's scope is
    // open on this thread, or the action being performed took in a page's
    // text. The one question of every writer that keeps whose its text is.
    static bool landsAsPageText();
    // A holder of the program's own (group "") whose text may be a name a
    // page chose: whatever is written to it is the page's text, whoever
    // writes it.
    static void holdAsPageText(const jovString &id);

    static jovString getDataHolderValue(const jovString &id, const jovString &group = jovString());
    static bool exists(const jovString &id, const jovString &group);
    static std::vector<jovString> getGroups(const jovString &prefix);
    static std::vector<jovString> getDataHolderNames(const jovString &group);
    static std::vector<jovString> getKeysForGroup(const jovString &group);
    static void clearDataHolderGroup(const jovString &group);
    static void clearAllDataHolders();
    // The holder's text with its tags expanded, as a read of the registry
    // gives it (see above for a text a page wrote).
    static jovString expandedData(jovDataHolder *holder);
    static jovString replaceDataTagsWithData(const jovString &text);
    // The text's tags expanded as a page's text is (with a page's limits,
    // what comes of it inert): for a text made from a page's text.
    static jovString expandAsPageText(const jovString &text);
    // The text with every "$$_" broken as a page's text has it: it holds no
    // tag that a later expansion would take up, and reads the same.
    static jovString inertText(const jovString &text);
    // The text put through a decoding step (escape words, quotes, blanks
    // removed) that forms no tag: a "$$_" the step forms is broken, while the
    // tags the text held before are left as they were.
    static jovString decodeFormingNoTag(const jovString &text,
                                        const std::function<jovString(const jovString &)> &decode);
    // As above; each value put into the text (not a value that only forms
    // the name of an outer tag) goes through the filter first.
    static jovString replaceDataTagsWithData(const jovString &text,
                                             const std::function<jovString(const jovString &)> &valueFilter);

    // While one is alive on this thread, each page's text that a tag puts
    // into the outermost text being expanded goes through the filter (after
    // any value filter of the call): the value of a holder a page wrote, or
    // of a tag whose name took in a page's text, also where it lands through
    // the lab's own holders, whose text around it is left as it is.
    class PageValueFilter
    {
    public:
        explicit PageValueFilter(std::function<jovString(const jovString &)> filter);
        ~PageValueFilter();
        PageValueFilter(const PageValueFilter &) = delete;
        PageValueFilter &operator=(const PageValueFilter &) = delete;

    private:
        std::function<jovString(const jovString &)> mFilter;
        const PageValueFilter *mOuter;
        friend class jovDataHolder;
    };

    // --- the XML form ---
    // Whether the XML form (the settings file, web storage) carries the text
    // as it is: any text but one holding a NUL, where a file's text ends.
    static bool isStorable(const jovString &text);
    // groups: names separated by "," or "ALL_GROUPS". A holder whose id or
    // value is not storable is left out, so that the text always reads back.
    // A page's text is stored with the attribute page="yes", and loaded back
    // as a page's text; an entry without it loads as its reader's.
    static jovString toXmlString(const jovString &groups, const jovString &idPrefix);
    static bool writeToXmlFile(const jovString &groups, jovString path, const jovString &key,
                               const jovString &idPrefix);
    static bool loadFromXml(jovXMLElement *element, bool onlyExisting);
    static bool loadFromXmlFile(jovString path, const jovString &key, bool onlyExisting);
    // "+", "," and ":" become "_PLUS_CHAR_", "_COMMA_CHAR_" and "_COLON_CHAR_".
    static void replaceSaveChars(jovString &text);

    // The registry: group name to (id to holder).
    static GroupMap &sDataHolderMaps();
    // Computed data holders (ids such as Name{arg=value}); installed by the
    // application object, null until then.
    static jovDataHolder *sDataHolderFunctionEvaluator;

    // Hands the XML reader its seams: parse errors go to the holder
    // "XML_LOAD_ERROR", and element values can have their tags expanded.
    // Runs by itself before main; calling it again does no harm.
    static void installXmlHooks();

private:
    jovString mHolderId;
    jovString mGroup;
    bool mOwned;
    bool mWrittenByPage;
    // Every (group, id) this holder was registered under; entries that still
    // name it are dropped when it dies.
    std::vector<std::pair<jovString, jovString>> mRegisteredNames;
};

} // namespace jovTools
