#pragma once
// A table over time built from data packet sources. Each row taken holds a
// copy of every source's current packet; writing hands the rows not yet
// written to each output stream through the subclass, which chooses the
// layout, and then announces "SDF_DATA_FORMATTED_EVENT". Formatters are
// found by id in a process-wide registry.
//
// Each row knows whether it is a page's: a row that took in a page's text
// (a data holder a page wrote, a value read from where pages write files) is
// the page's, and so is a row added with no known mark. Whatever is made of
// the rows (the files a subclass writes, the formatter's own packet) carries
// that mark.

#include "jovTools/events/Broadcaster.h"
#include "jovTools/packets/jovDataPacketSource.h"
#include "jovTools/text/jovString.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace jovTools {

class jovDataPacket;
class jovOutputStream;
class jovXMLElement;

class jovDataFormatter : public jovDataPacketSource, public Broadcaster
{
public:
    // One row: normally one packet per source, in source order.
    using Row = std::vector<jovDataPacket *>;

    static const char *const kDataFormattedEvent; // "SDF_DATA_FORMATTED_EVENT"

    // Reads "Id" and "Label" as a data packet source. The subclass runs its
    // own configuration from its constructor.
    explicit jovDataFormatter(jovXMLElement *element);
    ~jovDataFormatter() override;

    virtual void configureWithXML(jovXMLElement *element) = 0;
    // Writes the rows from firstRow on to one stream; false when the stream
    // could not be written, which then took none of them. A subclass that
    // tells of the failure may be deleted by a reaction to that.
    virtual bool writeFormattedData(jovOutputStream *stream, int firstRow) = 0;

    // Owned sources and streams are deleted with the formatter (or by
    // clearFormatterData(false)); the others are left alone. A registered
    // data holder that is not owned is followed by its group and id: when
    // the registry replaces or deletes it, the holder now under that name
    // takes its place.
    void addDataSource(jovDataPacketSource *source, bool owned);
    // The source at the index (see addDataSource); null out of range.
    jovDataPacketSource *getDataSource(size_t index);
    size_t getDataSourceCount() const { return mSources.size(); }
    // Puts the source in place of the one at the index (deleted when owned);
    // null leaves the column without values. Nothing out of range.
    void replaceDataSource(size_t index, jovDataPacketSource *source, bool owned);
    void addOutputStream(jovOutputStream *stream, bool owned);

    // Takes one row from the sources (nothing when disabled); it is the
    // page's when any source's packet is (sourceIsPages).
    void getDataFromSources();
    // Appends a row, taking it and its packets over; the oldest rows fall
    // out beyond the maximum. Disabled formatters still accept rows.
    // `pageText`: the row holds a page's text; a row whose adder does not
    // say is counted as a page's.
    void addData(Row *row, bool pageText = true);
    int getDataPacketRows() const { return static_cast<int>(mRows.size()); }
    const std::vector<Row *> &getRows() const { return mRows; }
    // Whether the row at the index is a page's (false out of range).
    bool isPageRow(size_t index) const { return index < mPageRows.size() && mPageRows[index]; }
    // Whether any row from firstRow on is a page's.
    bool holdsPageRows(int firstRow = 0) const;

    // Hands the rows not yet written to every stream, then broadcasts
    // "SDF_DATA_FORMATTED_EVENT" (nothing at all when disabled). False when a
    // stream could not take them: they stay the rows not yet written, for
    // the next write.
    bool writeFormatterData();
    // Deletes the rows; without dataOnly also the owned sources and streams,
    // and both lists are emptied.
    void clearFormatterData(bool dataOnly);

    // Enters this formatter under its formatter id. A formatter registered
    // there before only drops out of the registry: it stays alive with
    // whoever owns it.
    void registerFormatter();
    // Removes the registry entries that name this formatter.
    void unregisterFormatter();

    static jovDataFormatter *getDataFormatter(const jovString &id);
    // Deletes the formatter registered under the id, if any.
    static void deleteFormatter(const jovString &id);
    // Deletes every registered formatter (at quit).
    static void deleteAllFormatters();

    const jovString &getFormatterId() const { return mFormatterId; }
    void setFormatterId(const jovString &id) { mFormatterId = id; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    int getMaxStoredRows() const { return mMaxStoredRows; }
    // Below 1: no limit.
    void setMaxStoredRows(int rows) { mMaxStoredRows = rows; }
    int getLastWrittenRow() const { return mLastWrittenRow; }

    // False once this formatter is destroyed, for holders of a pointer that
    // someone else may delete (by id, at quit, in a reaction to an alert).
    std::shared_ptr<const bool> aliveFlag() const { return mAlive; }

    const std::vector<std::pair<jovDataPacketSource *, bool>> &getDataSources() const { return mSources; }
    const std::vector<std::pair<jovOutputStream *, bool>> &getOutputStreams() const { return mStreams; }

protected:
    // Whether the packet the source just gave (`tookIn`: reading it took in
    // a page's text) is a page's. Here: a data holder is asked whether a
    // page wrote it; of any other source nothing is known, so it is the
    // page's. A subclass that knows its sources answers for them.
    virtual bool sourceIsPages(jovDataPacketSource *source, bool tookIn);

private:
    static std::map<jovString, jovDataFormatter *> &formatterMap();

    std::vector<std::pair<jovDataPacketSource *, bool>> mSources;
    // Per source: the group and id of a followed data holder, else empty.
    std::vector<std::pair<jovString, jovString>> mHolderNames;
    std::vector<std::pair<jovOutputStream *, bool>> mStreams;
    std::vector<Row *> mRows;
    // Per row: whether it is a page's.
    std::vector<bool> mPageRows;
    int mMaxStoredRows = -1;
    int mLastWrittenRow = -1;
    jovString mFormatterId;
    bool mEnabled = true;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace jovTools
