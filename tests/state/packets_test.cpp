// Data packets (text form, typed reads, clearing, owned objects), packet
// sources and receivers with their registries.
#include "values_test_support.h"

#include "jovTools/spatial/jovCloneableObject.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/packets/jovDataPacketReceiver.h"
#include "jovTools/packets/jovDataPacketSource.h"

#include <gtest/gtest.h>

#include <memory>

using namespace jovTools;
using valuestest::xml;

namespace {

// Items without a key of their own are stored under this name. For getDataValuesAsString it has a
// second meaning: it asks for the values of all keys.
const jovString kDefault("SDP_DEFAULT KEY");

// A cloneable object that counts its live instances.
class Counted : public jovCloneableObject
{
public:
    explicit Counted(int v) : value(v)
    {
        // Set in the constructor so that a clone carries the function too, which lets a copied
        // packet clone the clones it was given.
        cloneFunction = &cloneCounted;
        ++sLive;
    }
    ~Counted() override { --sLive; }
    // The downcast holds because only the constructor of Counted installs this function here.
    static jovCloneableObject *cloneCounted(jovCloneableObject *object)
    {
        return new Counted(static_cast<Counted *>(object)->value);
    }
    int value;
    // Raised only by Counted(int), so clones go through that constructor to stay in step with the
    // decrement in the destructor.
    static int sLive;
};
int Counted::sLive = 0;

} // namespace

TEST(PacketText, ParsesItemsKeysTagsAndValues)
{
    struct Case {
        const char *text;
        const char *key;
        std::vector<jovString> strings;
        std::vector<int> ints;
        std::vector<float> floats;
        std::vector<bool> bools;
    };
    // Type words may be shortened and ignore case, and '::' separates items, with a repeated key
    // adding to its list. Ints are truncated, so 3.9 gives 3 and -2.5 gives -2, and an unreadable
    // number becomes 0. Texts split at double commas when there are some, so "a, b,,c" gives "a,
    // b" and "c"; otherwise they split at single ones, and their spaces are kept. Text without
    // parentheses yields one empty string under the default key.
    const Case cases[] = {
        {"", "SDP_DEFAULT KEY", {""}, {}, {}, {}},
        {"no parentheses", "SDP_DEFAULT KEY", {""}, {}, {}, {}},
        {"x(int)3.9,abc, 7", "x", {}, {3, 0, 7}, {}, {}},
        {"x(INTEGER)-2.5", "x", {}, {-2}, {}, {}},
        {"x(boo)True,yes, t", "x", {}, {}, {}, {true, false, true}},
        {"(str)a, b,,c", "SDP_DEFAULT KEY", {"a, b", "c"}, {}, {}, {}},
        {"(s)a,b", "SDP_DEFAULT KEY", {"a", "b"}, {}, {}, {}},
        {"(string) a ", "SDP_DEFAULT KEY", {" a "}, {}, {}, {}},
        {"x(int)1::x(int)2", "x", {}, {1, 2}, {}, {}},
        {"y(float) 5.5 ,nope", "y", {}, {}, {5.5f, 0.0f}, {}},
        {"z()", "z", {""}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        jovDataPacket packet{jovString(c.text)};
        EXPECT_EQ(packet.getStringVector(c.key), c.strings);
        // Passing false turns off conversion from texts, so an empty list shows that nothing was
        // stored under that type.
        EXPECT_EQ(packet.getIntVector(c.key, false), c.ints);
        EXPECT_EQ(packet.getFloatVector(c.key, false), c.floats);
        EXPECT_EQ(packet.getBoolVector(c.key, false), c.bools);
    }
}

TEST(PacketText, SeveralKeysKeepTheirOwnLists)
{
    jovDataPacket packet(jovString("x(flo)1,2,3::y(flo)4,5.5,6::::label(str)a"));
    EXPECT_EQ(packet.getFloatVector("x", false), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(packet.getFloatVector("y", false), (std::vector<float>{4, 5.5f, 6}));
    // The four colons enclose an empty item, which is kept as one empty text under the default key
    // instead of being skipped.
    EXPECT_EQ(packet.getStringVector(kDefault), (std::vector<jovString>{""}));
    EXPECT_EQ(packet.getStringData("label"), jovString("a"));
}

TEST(PacketRead, SingleValuesFallBackToConvertedTextsAndThenToMarkers)
{
    jovDataPacket packet;
    packet.addData(jovString("12"), "n");
    packet.addData(jovString("twelve"), "w");
    packet.addData(jovString("2.5"), "f");
    // One key can hold values of several types at once. Each typed read prefers its own list, so
    // the int read gives 7 and the float read 1.25, and the text 99 is not converted for either.
    packet.addData(7, "both");
    packet.addData(jovString("99"), "both");
    packet.addData(1.25f, "both");

    const struct {
        const char *key;
        int expectInt;
        bool intOk;
        float expectFloat;
        bool floatOk;
    } cases[] = {
        {"n", 12, true, 12.0f, true},
        {"w", -999999, false, -9999.99f, false},
        {"f", 2, true, 2.5f, true},
        {"both", 7, true, 1.25f, true},
        {"missing", -999999, false, -9999.99f, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Seeded with the opposite of the expected result, so a read that leaves the flag
        // unwritten fails the test.
        bool ok = !c.intOk;
        EXPECT_EQ(packet.getIntData(c.key, &ok), c.expectInt);
        EXPECT_EQ(ok, c.intOk);
        ok = !c.floatOk;
        EXPECT_FLOAT_EQ(packet.getFloatData(c.key, &ok), c.expectFloat);
        EXPECT_EQ(ok, c.floatOk);
    }
    EXPECT_EQ(packet.getIntData("missing"), -999999); // no flag given
    EXPECT_EQ(packet.getStringData("missing"), jovString("XXbad_string_dataXX"));
    EXPECT_EQ(packet.getStringData("both"), jovString("99"));
    EXPECT_EQ(packet.getObjectData("both"), nullptr);
}

TEST(PacketRead, ListsConvertTextsOnlyWhenAskedAndOnlyForAbsentKeys)
{
    jovDataPacket packet;
    packet.addData(std::vector<jovString>{"1.9", "x", "Yes"}, "k");
    EXPECT_TRUE(packet.getIntVector("k", false).empty());
    // List reads put 0 in place of an unreadable text, where single reads return a marker, so
    // positions still line up with the texts.
    EXPECT_EQ(packet.getIntVector("k", true), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(packet.getFloatVector("k", true), (std::vector<float>{1.9f, 0, 0}));
    // "Yes" converts to true here, whereas a "yes" inside a typed (boo) item parses as false in
    // the table above.
    EXPECT_EQ(packet.getBoolVector("k", true), (std::vector<bool>{false, false, true}));

    // A key emptied by clearData stays in its map, hiding the texts.
    jovDataPacket cleared;
    cleared.addData(std::vector<int>{1, 2}, "k");
    cleared.clearData("k");
    cleared.addData(jovString("5"), "k");
    EXPECT_TRUE(cleared.getIntVector("k", true).empty());
    // The float map never held k, so its read falls through to the text and converts it; only the
    // int map carries the emptied entry.
    EXPECT_EQ(cleared.getFloatVector("k", true), (std::vector<float>{5}));
}

TEST(PacketClear, AKeyEmptiesOnlyTheFirstMapHoldingIt)
{
    jovDataPacket packet;
    packet.addData(jovString("s"), "k");
    packet.addData(3, "k");
    packet.clearData("k");
    // Strings are searched before ints, so the first clear empties the text list and stops there.
    EXPECT_TRUE(packet.getStringVector("k").empty());
    EXPECT_EQ(packet.getIntVector("k", false), (std::vector<int>{3}));
    packet.clearData("k"); // strings first again: the ints stay
    EXPECT_EQ(packet.getIntVector("k", false), (std::vector<int>{3}));
    packet.clearData("nobody");
    // The empty key stands for the whole packet: the ints that survived two clears of k are gone
    // afterwards.
    packet.clearData("");
    EXPECT_TRUE(packet.getIntVector("k", false).empty());
    EXPECT_EQ(packet.getDataValuesAsString(4, kDefault), jovString(""));
}

TEST(PacketText, ValuesAsCommaText)
{
    jovDataPacket packet;
    // Added in reverse of the expected output, to show that insertion order does not decide the
    // result.
    packet.addData(true, "z");
    packet.addData(2, "b");
    packet.addData(1, "a");
    packet.addData(2, "a");
    packet.addData(jovString("s"), "a");
    packet.addData(0.123456f, "f");
    Counted object(1);
    packet.addData(std::vector<jovCloneableObject *>{&object}, "o");

    // Values are grouped by type, in the order strings, ints, floats, bools, and sorted by key
    // within a type, so a's 1,2 comes before b's 2. The number is a count of significant figures:
    // 0.123456 becomes 0.1235 at 4 and 0.12 at 2.
    EXPECT_EQ(packet.getDataValuesAsString(4, kDefault), jovString("s,1,2,2,0.1235,true"));
    EXPECT_EQ(packet.getDataValuesAsString(2, "f"), jovString("0.12"));
    EXPECT_EQ(packet.getDataValuesAsString(4, "a"), jovString("s,1,2"));
    // Objects have no text form and add nothing, not even a separator.
    EXPECT_EQ(packet.getDataValuesAsString(4, "o"), jovString(""));
    EXPECT_EQ(packet.getDataValuesAsString(4, "missing"), jovString(""));

    // Only the first comma goes: a leading empty text leaves its separator.
    jovDataPacket leadingEmpty;
    // Each value is written with a comma before it, giving ",,1" here; dropping the first comma
    // leaves ",1".
    leadingEmpty.addData(jovString(""), "a");
    leadingEmpty.addData(1, "a");
    EXPECT_EQ(leadingEmpty.getDataValuesAsString(4, kDefault), jovString(",1"));
}

TEST(PacketObjects, PacketsOwnClonesAndReleaseThem)
{
    // The counts below are absolute, so they hold only if no instance is left over from elsewhere.
    ASSERT_EQ(Counted::sLive, 0);
    {
        Counted mine(5);
        jovDataPacket packet;
        // The null entry produces no clone, so the live objects are mine and one copy of it.
        packet.addData(std::vector<jovCloneableObject *>{&mine, nullptr}, "o");
        EXPECT_EQ(Counted::sLive, 2);
        // Borrowed from the packet, which deletes it; the test must not.
        auto *held = static_cast<Counted *>(packet.getObjectData("o"));
        ASSERT_NE(held, nullptr);
        EXPECT_NE(held, &mine);
        EXPECT_EQ(held->value, 5);

        jovDataPacket copy(packet);
        EXPECT_EQ(Counted::sLive, 3);
        EXPECT_NE(copy.getObjectData("o"), held);

        // Given a clone of its own first, so that the assignment has something to release. That
        // clone raises the count to 4; assigning frees it and clones the one in copy, leaving 4
        // again.
        jovDataPacket assigned;
        assigned.addData(std::vector<jovCloneableObject *>{&mine}, "gone");
        assigned = copy;
        EXPECT_EQ(Counted::sLive, 4);
        EXPECT_EQ(assigned.getObjectData("gone"), nullptr);

        copy.copyValuesFrom(&copy); // copying into itself keeps everything
        EXPECT_EQ(static_cast<Counted *>(copy.getObjectData("o"))->value, 5);

        copy.clearData("o");
        EXPECT_EQ(Counted::sLive, 3);
        EXPECT_EQ(copy.getObjectData("o"), nullptr);
    }
    // Leaving the scope destroys three packets and mine. A leaked clone would leave the count
    // above zero, a double delete below it.
    EXPECT_EQ(Counted::sLive, 0);
}

TEST(PacketObjects, PositionsTravelAsClones)
{
    jovPosition p(1.5f, -2.0f);
    jovDataPacket packet;
    packet.addData(std::vector<jovCloneableObject *>{&p}, "pos");
    jovDataPacket copy(packet);
    // The dynamic cast succeeds only if the clone kept its full type through two rounds of
    // cloning, one on adding and one on copying the packet.
    auto *held = dynamic_cast<jovPosition *>(copy.getObjectData("pos"));
    ASSERT_NE(held, nullptr);
    EXPECT_FLOAT_EQ(held->x, 1.5f);
    EXPECT_FLOAT_EQ(held->y, -2.0f);
}

namespace {

class FixedSource : public jovDataPacketSource
{
public:
    explicit FixedSource(jovXMLElement *element = nullptr) : jovDataPacketSource(element) {}
    void getCurrentDataValues(jovDataPacket &packet) override
    {
        // Added before the text on purpose of no order: getData still renders "on" first, because
        // texts precede floats.
        packet.addData(1.23456f, "v");
        packet.addData(jovString("on"), "state");
    }
    void getSuggestedDataLabels(jovDataPacket &packet) override { packet.addData(jovString("V"), "v"); }
};

} // namespace

class PacketSources : public valuestest::RegistryTest
{
};

TEST_F(PacketSources, ConfigurationRegistersByIdAndRendersValues)
{
    auto element = xml("<Source><Id>src1</Id><Label>Speed</Label></Source>");
    FixedSource source(element.get());
    EXPECT_EQ(source.getId(), jovString("src1"));
    EXPECT_EQ(source.getLabel(), jovString("Speed"));
    EXPECT_FALSE(source.isDataHolder());
    EXPECT_EQ(jovDataPacketSource::getDataPacketSource("src1"), &source);
    EXPECT_EQ(source.getData(), jovString("on,1.235"));
    source.setSigFigs(2);
    EXPECT_EQ(source.getData(), jovString("on,1.2"));

    jovDataPacket given(jovString("a(int)4"));
    // A packet passed in is rendered in place of the source's own values, so "on" does not appear.
    EXPECT_EQ(source.getDataValuesAsString(3, &given), jovString("4"));
    // This source ignores setData; its text keeps coming from getCurrentDataValues.
    source.setData("ignored");
    EXPECT_EQ(source.getData(), jovString("on,1.2"));
}

TEST_F(PacketSources, UnknownIdsNameADataHolderOfTheEmptyGroup)
{
    // An empty id gives null and does not fall back to a data holder.
    EXPECT_EQ(jovDataPacketSource::getDataPacketSource(""), nullptr);
    jovDataHolder::setDataHolderValue("temperature", "21");
    jovDataPacketSource *source = jovDataPacketSource::getDataPacketSource("temperature");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isDataHolder());
    EXPECT_EQ(source->getData(), jovString("21"));

    // Looking up an unknown id has a side effect: it creates an empty holder under that name, so a
    // mistyped id gives a usable source, not null.
    jovDataPacketSource *made = jovDataPacketSource::getDataPacketSource("fresh");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(jovDataHolder::exists("fresh", ""));
    EXPECT_EQ(made->getData(), jovString(""));
}

TEST_F(PacketSources, ReplacedAndDestroyedSourcesLeaveNoStaleEntry)
{
    auto first = xml("<S><Id>dup</Id></S>");
    auto second = xml("<S><Id>dup</Id></S>");
    // Allocated on the heap so that it can be destroyed while the source that replaced it is still
    // alive.
    auto *earlier = new FixedSource(first.get());
    FixedSource later(second.get());
    EXPECT_EQ(jovDataPacketSource::getDataPacketSource("dup"), &later);
    // Removal has to compare the registered pointer as well as the id; erasing by id alone would
    // drop the entry that now belongs to later.
    delete earlier; // the newer source keeps the id
    EXPECT_EQ(jovDataPacketSource::getDataPacketSource("dup"), &later);
    EXPECT_EQ(jovDataPacketSource::sourceMap().count("dup"), 1u);

    // A source configured again under another id is dropped from both.
    auto renamedA = xml("<S><Id>oldName</Id></S>");
    auto renamedB = xml("<S><Id>newName</Id></S>");
    {
        FixedSource renamed(renamedA.get());
        // Configuring again adds the new id without removing the old one, so the destructor has to
        // clear every entry that points to this source, not just its current id.
        renamed.configureWithXML(renamedB.get());
        EXPECT_EQ(jovDataPacketSource::sourceMap().count("oldName"), 1u);
    }
    EXPECT_EQ(jovDataPacketSource::sourceMap().count("oldName"), 0u);
    EXPECT_EQ(jovDataPacketSource::sourceMap().count("newName"), 0u);
}

namespace {

class RecordingReceiver : public jovDataPacketReceiver
{
public:
    void receiveDataPacket(jovDataPacket &packet, bool clearFirst) override
    {
        if (clearFirst)
            received.clear();
        // Stores the rendered text, not the packet, so the record does not depend on how long the
        // caller's packet lives.
        received.push_back(packet.getDataValuesAsString(4, "SDP_DEFAULT KEY"));
    }
    std::vector<jovString> received;
};

} // namespace

TEST(PacketReceivers, RegistryByNameWithReplacementAndCleanUp)
{
    EXPECT_EQ(jovDataPacketReceiver::getDataPacketReceiver(""), nullptr);
    EXPECT_EQ(jovDataPacketReceiver::getDataPacketReceiver("graph"), nullptr);
    RecordingReceiver first;
    // An empty name is ignored, and the receiver remains without a name.
    first.registerDataPacketReceiver("");
    EXPECT_EQ(first.getReceiverName(), jovString(""));
    first.registerDataPacketReceiver("graph");
    EXPECT_EQ(jovDataPacketReceiver::getDataPacketReceiver("graph"), &first);

    jovDataPacket packet(jovString("(int)1,2"));
    jovDataPacketReceiver::getDataPacketReceiver("graph")->receiveDataPacket(packet, false);
    // With clearFirst set, the text from the previous call is dropped before the new one is
    // stored, so one entry remains after two deliveries.
    jovDataPacketReceiver::getDataPacketReceiver("graph")->receiveDataPacket(packet, true);
    EXPECT_EQ(first.received, (std::vector<jovString>{"1,2"}));

    {
        // Scoped so that it dies while first is still alive. The name graph then has no receiver:
        // the one it displaced is not put back.
        RecordingReceiver second;
        second.registerDataPacketReceiver("graph");
        EXPECT_EQ(jovDataPacketReceiver::getDataPacketReceiver("graph"), &second);
        // A second name does not release the first, so this receiver now holds two entries.
        second.registerDataPacketReceiver("table");
    }
    // The later receiver took the name; its death removes both its entries.
    EXPECT_EQ(jovDataPacketReceiver::getDataPacketReceiver("graph"), nullptr);
    EXPECT_EQ(jovDataPacketReceiver::getDataPacketReceiver("table"), nullptr);
}
