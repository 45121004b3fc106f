/*
 * Collects rows of packet copies from a list of sources and hands the rows not yet written to a
 * list of output streams through the subclass's writeFormattedData. Data runs from
 * getDataFromSources through addData into the stored rows, and writeFormatterData passes them on
 * from there. Rows and page marks are parallel vectors, as are sources and holder names, so each
 * pair must change together. One index, the last written row, ties storing to writing and has to
 * follow every removal from the front.
 */
#include "jovTools/packets/jovDataFormatter.h"

#include "jovTools/values/jovDataHolder.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/files/jovOutputStream.h"

#include <algorithm>
#include <set>

namespace jovTools {

const char *const jovDataFormatter::kDataFormattedEvent = "SDF_DATA_FORMATTED_EVENT";

namespace {

// Frees a row with the packets it owns; null packets are harmless here because delete ignores
// them.
void deleteRow(jovDataFormatter::Row *row)
{
    if (!row)
        return;
    for (jovDataPacket *packet : *row)
        delete packet;
    delete row;
}

} // namespace

std::map<jovString, jovDataFormatter *> &jovDataFormatter::formatterMap()
{
    // Never destroyed, so formatters that die during static destruction can
    // still leave it.
    static auto *map = new std::map<jovString, jovDataFormatter *>();
    return *map;
}

// The subclass configures itself because a virtual call made from this constructor would not reach
// its override.
jovDataFormatter::jovDataFormatter(jovXMLElement *element)
    : jovDataPacketSource(element), Broadcaster(BROADCAST_ALL)
{
}

// The alive flag drops first, so whoever holds it already reads false while the owned sources and
// streams are being deleted.
jovDataFormatter::~jovDataFormatter()
{
    *mAlive = false;
    clearFormatterData(false);
    unregisterFormatter();
}

namespace {

// The group and id under which a source that is a registered holder not
// owned by the formatter is followed; empty for any other source.
std::pair<jovString, jovString> followedHolderName(jovDataPacketSource *source, bool owned)
{
    if (source && !owned && source->isDataHolder()) {
        auto *holder = dynamic_cast<jovDataHolder *>(source);
        // The registry has to return this very object: a holder that merely shares the id of a
        // registered one is kept by plain pointer instead.
        if (holder && !holder->getDataHolderId().IsEmpty() &&
            jovDataHolder::getDataHolder(holder->getDataHolderId(), holder->getDataHolderGroup(), false) == holder)
            return {holder->getDataHolderGroup(), holder->getDataHolderId()};
    }
    return {};
}

} // namespace

void jovDataFormatter::addDataSource(jovDataPacketSource *source, bool owned)
{
    mSources.emplace_back(source, owned);
    mHolderNames.push_back(followedHolderName(source, owned));
}

void jovDataFormatter::replaceDataSource(size_t index, jovDataPacketSource *source, bool owned)
{
    if (index >= mSources.size())
        return;
    const std::pair<jovDataPacketSource *, bool> old = mSources[index];
    // The new entry goes in before the old source is looked for, so the search below sees the list
    // as it will stay.
    mSources[index] = {source, owned};
    mHolderNames[index] = followedHolderName(source, owned);
    if (old.second && old.first && old.first != source) {
        // Owned twice is deleted once.
        const bool stillHeld = std::any_of(mSources.begin(), mSources.end(),
                                           [&](const std::pair<jovDataPacketSource *, bool> &entry) {
                                               return entry.first == old.first;
                                           });
        if (!stillHeld)
            delete old.first;
    }
}

jovDataPacketSource *jovDataFormatter::getDataSource(size_t index)
{
    if (index >= mSources.size())
        return nullptr;
    const auto &name = mHolderNames[index];
    if (!name.second.IsEmpty()) {
        // Registered holders are alive; the pointer kept here may not be.
        jovDataHolder *live = jovDataHolder::getDataHolder(name.second, name.first, false);
        if (!live)
            live = jovDataHolder::getDataHolder(name.second, name.first, true);
        // The stored pointer is refreshed too, so getDataSources shows the holder found by the
        // latest lookup.
        mSources[index].first = live;
    }
    return mSources[index].first;
}

void jovDataFormatter::addOutputStream(jovOutputStream *stream, bool owned)
{
    mStreams.emplace_back(stream, owned);
}

void jovDataFormatter::getDataFromSources()
{
    if (!mEnabled)
        return;
    auto *row = new Row();
    row->reserve(mSources.size());
    bool pageText = false;
    for (size_t i = 0; i < mSources.size(); ++i) {
        jovDataPacket packet;
        if (jovDataPacketSource *source = getDataSource(i)) {
            // The watch is created anew for each source and before the read, so what it reports
            // belongs to this source alone.
            const jovDataHolder::PageTextWatch watch;
            source->getCurrentDataValues(packet);
            // sourceIsPages stands left of the || so that it is asked for every source, even once
            // the row is already marked.
            pageText = sourceIsPages(source, watch.tookIn()) || pageText;
        }
        // A packet is added even when the source is null, which keeps column i of the row matched
        // to source i.
        row->push_back(new jovDataPacket(packet));
    }
    addData(row, pageText);
}

bool jovDataFormatter::sourceIsPages(jovDataPacketSource *source, bool tookIn)
{
    if (tookIn)
        return true;
    auto *holder = source->isDataHolder() ? dynamic_cast<jovDataHolder *>(source) : nullptr;
    // A source that is no data holder, or fails the cast, counts as a page's.
    return !holder || holder->writtenByPage();
}

void jovDataFormatter::addData(Row *row, bool pageText)
{
    if (!row)
        return;
    mRows.push_back(row);
    mPageRows.push_back(pageText);
    if (mMaxStoredRows < 1)
        return;
    // A loop, since lowering the maximum can leave several rows too many. With a maximum of 3 and
    // rows 0 to 2 written, a fourth row drops the front one and the last written index goes from 2
    // to 1, so the next write starts at 2, the new row. At -1 nothing is written yet and the index
    // stays.
    while (static_cast<int>(mRows.size()) > mMaxStoredRows) {
        deleteRow(mRows.front());
        mRows.erase(mRows.begin());
        mPageRows.erase(mPageRows.begin());
        if (mLastWrittenRow >= 0)
            --mLastWrittenRow;
    }
}

bool jovDataFormatter::holdsPageRows(int firstRow) const
{
    // A negative start is raised to 0 before the cast, which would otherwise turn it into a huge
    // index and skip every row.
    for (size_t r = static_cast<size_t>(std::max(firstRow, 0)); r < mPageRows.size(); ++r) {
        if (mPageRows[r])
            return true;
    }
    return false;
}

bool jovDataFormatter::writeFormatterData()
{
    if (!mEnabled)
        return true;
    const std::shared_ptr<const bool> alive = mAlive;
    bool written = true;
    for (size_t i = 0; i < mStreams.size(); ++i) {
        // With 5 rows and a last written index of 2, each stream is given rows from 3 on; success
        // then sets the index to 4.
        if (!writeFormattedData(mStreams[i].first, mLastWrittenRow + 1))
            written = false;
        // Told of a failure, someone may have deleted this formatter.
        if (!*alive)
            return written;
    }
    // Rows a stream could not take are still to be written.
    if (written)
        mLastWrittenRow = static_cast<int>(mRows.size()) - 1;
    // Last: a reaction may delete this formatter.
    broadcast(kDataFormattedEvent, "ALL_MODELS");
    return written;
}

void jovDataFormatter::clearFormatterData(bool dataOnly)
{
    for (Row *row : mRows)
        deleteRow(row);
    mRows.clear();
    mPageRows.clear();
    mLastWrittenRow = -1;
    if (dataOnly)
        return;

    // A source or stream added twice as owned is deleted once.
    std::set<const void *> deleted;
    const auto sources = std::move(mSources);
    // The member lists are emptied before anything is deleted, so a destructor that reaches back
    // into this formatter finds no dying entries.
    mSources.clear();
    mHolderNames.clear();
    for (const auto &entry : sources) {
        if (entry.second && entry.first && deleted.insert(entry.first).second)
            delete entry.first;
    }
    const auto streams = std::move(mStreams);
    mStreams.clear();
    for (const auto &entry : streams) {
        if (entry.second && entry.first && deleted.insert(entry.first).second)
            delete entry.first;
    }
}

void jovDataFormatter::registerFormatter()
{
    if (mFormatterId.IsEmpty())
        return;
    auto &map = formatterMap();
    // Entries under an id this formatter held before go.
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == this && it->first != mFormatterId)
            it = map.erase(it);
        else
            ++it;
    }
    // An earlier formatter under the id only drops out of the registry: its
    // owner (a lab's list, a script) still holds it and deletes it later.
    map[mFormatterId] = this;
}

void jovDataFormatter::unregisterFormatter()
{
    auto &map = formatterMap();
    // Searches by pointer rather than by id, because setFormatterId may have changed the id since
    // registration.
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == this)
            it = map.erase(it);
        else
            ++it;
    }
}

jovDataFormatter *jovDataFormatter::getDataFormatter(const jovString &id)
{
    auto &map = formatterMap();
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

void jovDataFormatter::deleteFormatter(const jovString &id)
{
    auto &map = formatterMap();
    auto it = map.find(id);
    if (it == map.end())
        return;
    jovDataFormatter *formatter = it->second;
    // The entry goes before the delete, since the destructor erases this formatter's entries
    // itself and would leave the iterator dangling.
    map.erase(it);
    delete formatter;
}

void jovDataFormatter::deleteAllFormatters()
{
    auto &map = formatterMap();
    // Starts again from begin() each time, because a destructor may remove further entries from
    // the map.
    while (!map.empty()) {
        jovDataFormatter *formatter = map.begin()->second;
        map.erase(map.begin());
        delete formatter;
    }
}

} // namespace jovTools
