// The data formatter: rows taken from sources, the row limit, writing only
// what is new, clearing, and the registry by id.
#include "formatters_test_support.h"

#include "jovTools/packets/jovDataFormatter.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovDataHolderImp.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/files/jovStringOutputStream.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace jovTools;
using formatterstest::CountingListener;
using formatterstest::FakeSource;
using formatterstest::xml;

namespace {

// Records every call of the writer; may clear the rows while writing.
class RecordingFormatter : public jovDataFormatter
{
public:
    // Both arguments may be left out. A flag that is given must outlive the formatter, since the
    // destructor writes to it.
    explicit RecordingFormatter(jovXMLElement *element = nullptr, bool *deleted = nullptr)
        : jovDataFormatter(element), mDeleted(deleted)
    {
    }
    ~RecordingFormatter() override
    {
        if (mDeleted)
            *mDeleted = true;
    }
    void getCurrentDataValues(jovDataPacket &) override {}
    void getSuggestedDataLabels(jovDataPacket &) override {}
    void configureWithXML(jovXMLElement *) override {}
    // Called once for each stream in a write. The rows to write run from firstRow to the last one.
    bool writeFormattedData(jovOutputStream *stream, int firstRow) override
    {
        calls.emplace_back(stream, firstRow);
        // The number of rows this call would have to write: with 3 rows and firstRow 1 it is 2. It
        // is taken before the clearing below, which would change it.
        rowsSeen.push_back(getDataPacketRows() - firstRow);
        // Clearing with true drops the rows but keeps the streams, so the write that is under way
        // can go on to the next one.
        if (clearWhileWriting)
            clearFormatterData(true);
        return true;
    }

    std::vector<std::pair<jovOutputStream *, int>> calls;
    std::vector<int> rowsSeen;
    bool clearWhileWriting = false;

private:
    bool *mDeleted;
};

// A stream that only reports its deletion.
class TracedStream : public jovStringOutputStream
{
public:
    // The flag must outlive the stream and, unlike RecordingFormatter's, may not be null.
    explicit TracedStream(bool *deleted) : jovStringOutputStream(new jovString(), true), mDeleted(deleted) {}
    ~TracedStream() override { *mDeleted = true; }

private:
    bool *mDeleted;
};

// Builds a row with a single packet whose text lies under the default key. Row and packet are
// handed over to addData, and the tests do not delete them.
jovDataFormatter::Row *messageRow(const char *text)
{
    auto *packet = new jovDataPacket();
    packet->addData(jovString(text), jovDataPacket::kDefaultKey);
    return new jovDataFormatter::Row{packet};
}

class DataFormatterTest : public ::testing::Test
{
protected:
    // The registry is shared by all tests, so whatever is still registered is deleted here.
    // Formatters on the stack are gone by then and have taken their entries with them.
    void TearDown() override { jovDataFormatter::deleteAllFormatters(); }
};

TEST_F(DataFormatterTest, RowsCopyEverySourcesPacketInSourceOrder)
{
    RecordingFormatter formatter;
    FakeSource first, second;
    int step = 0;
    // The lambdas hold step by reference, so setting it to 7 later changes what the second read
    // delivers.
    first.fill = [&](jovDataPacket &p) { p.addData(step, jovDataPacket::kDefaultKey); };
    second.fill = [&](jovDataPacket &p) {
        p.addData(jovString("s") + sfi(step), jovDataPacket::kDefaultKey);
        p.addData(1.5f, "other");
    };
    formatter.addDataSource(&first, false);
    formatter.addDataSource(&second, false);

    formatter.getDataFromSources();
    step = 7;
    formatter.getDataFromSources();

    ASSERT_EQ(formatter.getDataPacketRows(), 2);
    const auto &rows = formatter.getRows();
    // One row is the result of one read, with a packet for each source in the order the sources
    // were added.
    ASSERT_EQ(rows[0]->size(), 2u);
    // The rows are copies: the second read does not change the first row.
    EXPECT_EQ(rows[0]->at(0)->getIntData(jovDataPacket::kDefaultKey), 0);
    EXPECT_EQ(rows[0]->at(1)->getStringData(jovDataPacket::kDefaultKey), jovString("s0"));
    EXPECT_FLOAT_EQ(rows[0]->at(1)->getFloatData("other"), 1.5f);
    EXPECT_EQ(rows[1]->at(0)->getIntData(jovDataPacket::kDefaultKey), 7);
    EXPECT_EQ(rows[1]->at(1)->getStringData(jovDataPacket::kDefaultKey), jovString("s7"));

    // A read without any source still adds a row, an empty one, so the number of rows equals the
    // number of reads.
    RecordingFormatter empty;
    empty.getDataFromSources();
    ASSERT_EQ(empty.getDataPacketRows(), 1);
    EXPECT_TRUE(empty.getRows()[0]->empty());
}

TEST_F(DataFormatterTest, RowLimitDropsOldestAndKeepsTheWriteMarkOnTheSameRows)
{
    RecordingFormatter formatter;
    jovStringOutputStream stream(new jovString(), true);
    formatter.addOutputStream(&stream, false);
    formatter.setMaxStoredRows(3);

    for (int i = 0; i < 3; ++i)
        formatter.addData(messageRow("old"));
    formatter.writeFormatterData();
    // The mark is the index of the last row written, so after three rows it is 2. The next write
    // starts one above it.
    EXPECT_EQ(formatter.getLastWrittenRow(), 2);

    // Each new row pushes out the oldest, and the mark moves down with the rows: 2, 1, 0. What is
    // left is one old row at index 0, already written, and the new ones at 1 and 2.
    formatter.addData(messageRow("new1"));
    formatter.addData(messageRow("new2"));
    EXPECT_EQ(formatter.getDataPacketRows(), 3);
    EXPECT_EQ(formatter.getLastWrittenRow(), 0);
    EXPECT_EQ(formatter.getRows()[1]->at(0)->getStringData(jovDataPacket::kDefaultKey), jovString("new1"));

    formatter.writeFormatterData();
    ASSERT_EQ(formatter.calls.size(), 2u);
    // The write starts at mark plus one, which is 1. Had the mark stayed at 2, both new rows would
    // have been passed over.
    EXPECT_EQ(formatter.calls[1].second, 1);
    EXPECT_EQ(formatter.rowsSeen[1], 2); // exactly the two new rows

    // The mark never goes below -1, however many rows fall out unwritten.
    for (int i = 0; i < 10; ++i)
        formatter.addData(messageRow("more"));
    // The second write put the mark back to 2. Three of the ten rows bring it to -1, where it
    // stays, so the next write begins at row 0.
    EXPECT_EQ(formatter.getLastWrittenRow(), -1);
    EXPECT_EQ(formatter.getDataPacketRows(), 3);

    // Below 1 there is no limit.
    RecordingFormatter unlimited;
    unlimited.setMaxStoredRows(0);
    for (int i = 0; i < 50; ++i)
        unlimited.addData(messageRow("x"));
    EXPECT_EQ(unlimited.getDataPacketRows(), 50);
}

TEST_F(DataFormatterTest, WritingHandsEachStreamTheNewRowsAndAlwaysAnnounces)
{
    // The listener is tied to the kind of event and not to one formatter, so it also counts the
    // event of noStreams further down.
    CountingListener listener(jovDataFormatter::kDataFormattedEvent);
    RecordingFormatter formatter;
    jovStringOutputStream a(new jovString(), true), b(new jovString(), true);
    formatter.addOutputStream(&a, false);
    formatter.addOutputStream(&b, false);

    formatter.addData(messageRow("1"));
    formatter.addData(messageRow("2"));
    formatter.writeFormatterData();
    // The streams are called all the same, with firstRow 2 while there are just 2 rows. A writer
    // must therefore cope with a firstRow that equals the number of rows.
    formatter.writeFormatterData(); // nothing new
    formatter.addData(messageRow("3"));
    formatter.writeFormatterData();

    // Streams come in the order they were added, and both get the same firstRow in one write: the
    // mark moves only after the last stream has been served.
    const std::vector<std::pair<jovOutputStream *, int>> expected = {
        {&a, 0}, {&b, 0}, {&a, 2}, {&b, 2}, {&a, 2}, {&b, 2}};
    EXPECT_EQ(formatter.calls, expected);
    EXPECT_EQ(formatter.rowsSeen, (std::vector<int>{2, 2, 0, 0, 1, 1}));
    EXPECT_EQ(listener.count, 3);
    EXPECT_EQ(listener.lastSource, static_cast<Broadcaster *>(&formatter));

    // Without any stream the event still goes out.
    RecordingFormatter noStreams;
    noStreams.writeFormatterData();
    EXPECT_EQ(listener.count, 4);
    // No row was there to write, so the mark keeps its starting value of -1.
    EXPECT_EQ(noStreams.getLastWrittenRow(), -1);
}

TEST_F(DataFormatterTest, ClearingWhileWritingLeavesTheNextStreamTheRowsThatRemain)
{
    RecordingFormatter formatter;
    jovStringOutputStream a(new jovString(), true), b(new jovString(), true);
    formatter.addOutputStream(&a, false);
    formatter.addOutputStream(&b, false);
    // The first stream's call now empties the rows while the second stream is still waiting for
    // its turn.
    formatter.clearWhileWriting = true;
    formatter.addData(messageRow("1"));

    formatter.writeFormatterData();
    // The second stream is called too, with no rows left to write. The mark must end at -1 and not
    // at the 0 it would have had, or the next row added would count as already written.
    EXPECT_EQ(formatter.calls[1].second, 0);
    EXPECT_EQ(formatter.rowsSeen, (std::vector<int>{1, 0}));
    EXPECT_EQ(formatter.getLastWrittenRow(), -1);
}

TEST_F(DataFormatterTest, DisabledFormatterTakesAndWritesNothingButAcceptsRows)
{
    CountingListener listener(jovDataFormatter::kDataFormattedEvent);
    RecordingFormatter formatter;
    FakeSource source;
    jovStringOutputStream stream(new jovString(), true);
    formatter.addDataSource(&source, false);
    formatter.addOutputStream(&stream, false);
    formatter.setEnabled(false);

    // While disabled, the formatter does not even ask its sources, so no empty row appears either:
    // the single row counted below is the one from addData.
    formatter.getDataFromSources();
    formatter.writeFormatterData();
    formatter.addData(messageRow("message"));

    EXPECT_EQ(source.reads, 0);
    EXPECT_TRUE(formatter.calls.empty());
    EXPECT_EQ(listener.count, 0);
    EXPECT_EQ(formatter.getDataPacketRows(), 1);

    // The row accepted in the meantime was kept as unwritten, so the first write after enabling
    // delivers it.
    formatter.setEnabled(true);
    formatter.writeFormatterData();
    EXPECT_EQ(formatter.rowsSeen, (std::vector<int>{1}));
}

TEST_F(DataFormatterTest, ClearingDeletesRowsAndOnlyTheOwnedSourcesAndStreams)
{
    // The flags are declared first so that they outlive the objects on the stack, whose
    // destructors still write to them at the end of the test.
    bool ownedSourceGone = false, keptSourceGone = false, ownedStreamGone = false, keptStreamGone = false;
    auto *ownedSource = new FakeSource("", &ownedSourceGone);
    FakeSource keptSource("", &keptSourceGone);
    auto *ownedStream = new TracedStream(&ownedStreamGone);
    TracedStream keptStream(&keptStreamGone);

    RecordingFormatter formatter;
    formatter.addDataSource(ownedSource, true);
    formatter.addDataSource(&keptSource, false);
    formatter.addOutputStream(ownedStream, true);
    formatter.addOutputStream(&keptStream, false);
    formatter.getDataFromSources();
    formatter.writeFormatterData();

    // With true only the rows go and the mark returns to -1. Sources and streams stay attached,
    // the owned ones included.
    formatter.clearFormatterData(true);
    EXPECT_EQ(formatter.getDataPacketRows(), 0);
    EXPECT_EQ(formatter.getLastWrittenRow(), -1);
    EXPECT_EQ(formatter.getDataSources().size(), 2u);
    EXPECT_EQ(formatter.getOutputStreams().size(), 2u);
    EXPECT_FALSE(ownedSourceGone || ownedStreamGone);

    // With false the sources and streams are let go as well: those handed over with true are
    // deleted, the others merely forgotten.
    formatter.clearFormatterData(false);
    EXPECT_TRUE(ownedSourceGone);
    EXPECT_TRUE(ownedStreamGone);
    EXPECT_FALSE(keptSourceGone);
    EXPECT_FALSE(keptStreamGone);
    EXPECT_TRUE(formatter.getDataSources().empty());
    EXPECT_TRUE(formatter.getOutputStreams().empty());

    // New entries carry their own flags: the kept source added again as not
    // owned survives the formatter.
    bool laterGone = false;
    formatter.addDataSource(&keptSource, false);
    formatter.addDataSource(new FakeSource("", &laterGone), true);
    formatter.clearFormatterData(false);
    EXPECT_TRUE(laterGone);
    EXPECT_FALSE(keptSourceGone);

    // A source handed over twice is deleted once.
    bool twiceGone = false;
    {
        RecordingFormatter other;
        auto *twice = new FakeSource("", &twiceGone);
        // Both entries claim to own the same object. The formatter's destructor has to recognise
        // this, because deleting it twice would be undefined behaviour.
        other.addDataSource(twice, true);
        other.addDataSource(twice, true);
    }
    EXPECT_TRUE(twiceGone);
}

TEST_F(DataFormatterTest, RegistryFindsDeletesAndReplacesByIdWithoutDeletingOwnedFormatters)
{
    bool firstGone = false, secondGone = false;
    // On the heap because the registry can delete what it holds, as deleteFormatter does further
    // down.
    auto *first = new RecordingFormatter(nullptr, &firstGone);
    first->setFormatterId("log");
    first->registerFormatter();
    EXPECT_EQ(jovDataFormatter::getDataFormatter("log"), first);

    // Registering again under the same id keeps it.
    first->registerFormatter();
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(jovDataFormatter::getDataFormatter("log"), first);

    // A later formatter takes the id; the earlier one stays with its owner.
    auto *second = new RecordingFormatter(nullptr, &secondGone);
    second->setFormatterId("log");
    second->registerFormatter();
    EXPECT_EQ(jovDataFormatter::getDataFormatter("log"), second);
    EXPECT_FALSE(firstGone);

    // The owner deleting the earlier one leaves the later one registered.
    delete first;
    // A formatter's destructor may remove the entry only if it still points to that formatter.
    // Going by the id alone would throw out the second one here.
    EXPECT_EQ(jovDataFormatter::getDataFormatter("log"), second);

    // An id that nobody holds is simply ignored.
    jovDataFormatter::deleteFormatter("nobody");
    EXPECT_FALSE(secondGone);
    jovDataFormatter::deleteFormatter("log");
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(jovDataFormatter::getDataFormatter("log"), nullptr);
    EXPECT_EQ(jovDataFormatter::getDataFormatter(""), nullptr);
}

TEST_F(DataFormatterTest, MovingToAnotherIdLeavesNoEntryUnderTheOldOne)
{
    bool gone = false;
    auto *formatter = new RecordingFormatter(nullptr, &gone);
    formatter->setFormatterId("a");
    formatter->registerFormatter();
    formatter->setFormatterId("b");
    formatter->registerFormatter();
    // An entry left under "a" would still point to the formatter after it is deleted below, and a
    // later lookup would return a dead object.
    EXPECT_EQ(jovDataFormatter::getDataFormatter("a"), nullptr);
    EXPECT_EQ(jovDataFormatter::getDataFormatter("b"), formatter);
    // The destructor takes the formatter out of the registry by itself, so its owner has nothing
    // to undo first.
    delete formatter;
    EXPECT_EQ(jovDataFormatter::getDataFormatter("b"), nullptr);

    // An empty id registers nothing.
    RecordingFormatter unnamed;
    unnamed.registerFormatter();
    EXPECT_EQ(jovDataFormatter::getDataFormatter(""), nullptr);
}

TEST_F(DataFormatterTest, DeleteAllEmptiesTheRegistry)
{
    bool gone[3] = {false, false, false};
    const char *ids[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        // deleteAllFormatters deletes the objects themselves, so only formatters made with new may
        // be registered when it is called.
        auto *formatter = new RecordingFormatter(nullptr, &gone[i]);
        formatter->setFormatterId(ids[i]);
        formatter->registerFormatter();
    }
    jovDataFormatter::deleteAllFormatters();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(gone[i]) << ids[i];
        EXPECT_EQ(jovDataFormatter::getDataFormatter(ids[i]), nullptr);
    }
}

TEST_F(DataFormatterTest, AFormatterWithAnIdIsAlsoADataSource)
{
    auto element = xml("<Log><Id>tableSource</Id><Label>Table</Label></Log>");
    {
        // Given an element, the constructor takes over id and label and makes the formatter known
        // as a data source under that id.
        RecordingFormatter formatter(element.get());
        EXPECT_EQ(jovDataPacketSource::getDataPacketSource("tableSource"), &formatter);
        EXPECT_EQ(formatter.getLabel(), jovString("Table"));
        // The formatter registry is filled by the subclass's configuration only.
        EXPECT_EQ(jovDataFormatter::getDataFormatter("tableSource"), nullptr);
    }
    // The lookup must not return the dead formatter. The name is free again, so it yields a data
    // holder in its place.
    EXPECT_NE(jovDataPacketSource::getDataPacketSource("tableSource"), nullptr); // a data holder now
    EXPECT_TRUE(jovDataPacketSource::getDataPacketSource("tableSource")->isDataHolder());
}

TEST_F(DataFormatterTest, AFollowedDataHolderIsReadUnderItsNameAfterTheRegistryReplacesIt)
{
    // Data holders are shared by the whole process. Without this, a "Score" left by another test
    // could be read here.
    jovDataHolder::clearAllDataHolders();
    // The order of arguments is name, value, group, while the constructor of jovDataHolderImp
    // below takes name, group, value.
    jovDataHolder::setDataHolderValue("Score", "1", "lab");
    jovDataHolder *first = jovDataHolder::getDataHolder("Score", "lab", false);
    RecordingFormatter formatter;
    formatter.addDataSource(first, false);
    formatter.getDataFromSources();

    // A new owned holder under the same name deletes the first one.
    new jovDataHolderImp("Score", "lab", "2");
    formatter.getDataFromSources();
    // Deleted without a replacement: a fresh empty holder is made.
    jovDataHolder::clearDataHolderGroup("lab");
    formatter.getDataFromSources();

    // Three reads give three rows, "1", "2" and "", although the formatter was told about a source
    // only once. It has to look the holder up by name on each read, because the pointer it was
    // given is dead after the first.
    ASSERT_EQ(formatter.getDataPacketRows(), 3);
    EXPECT_EQ(formatter.getRows()[0]->at(0)->getStringData(jovDataPacket::kDefaultKey), jovString("1"));
    EXPECT_EQ(formatter.getRows()[1]->at(0)->getStringData(jovDataPacket::kDefaultKey), jovString("2"));
    EXPECT_EQ(formatter.getRows()[2]->at(0)->getStringData(jovDataPacket::kDefaultKey), jovString(""));
    // Compared with the current holder, not with first, which was deleted when the second holder
    // took its name. An index past the last source gives null.
    EXPECT_EQ(formatter.getDataSource(0), jovDataHolder::getDataHolder("Score", "lab", false));
    EXPECT_EQ(formatter.getDataSource(1), nullptr);
    // TearDown clears only the formatters, so the holders are removed here.
    jovDataHolder::clearAllDataHolders();
}

TEST_F(DataFormatterTest, AReactionThatDeletesTheFormatterEndsTheWriteSafely)
{
    bool gone = false;
    auto *formatter = new RecordingFormatter(nullptr, &gone);
    formatter->setFormatterId("doomed");
    formatter->registerFormatter();
    formatter->addData(messageRow("1"));
    CountingListener listener(jovDataFormatter::kDataFormattedEvent);
    // The event is sent from within writeFormatterData, so the formatter is deleted while that
    // method is still running. After the event the method may not touch any member.
    listener.onListen = [](const ListenerEvent &) { jovDataFormatter::deleteFormatter("doomed"); };

    formatter->writeFormatterData();
    // The flag lives in the test and can still be read, while formatter points to a deleted object
    // from here on.
    EXPECT_TRUE(gone);
    EXPECT_EQ(listener.count, 1);
}

} // namespace
