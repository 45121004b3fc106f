// The data-holder registry: lookups and their fallbacks, tag expansion,
// ownership and replacement, and the XML form of groups.
#include "values_test_support.h"

#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovDataHolderImp.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/values/jovValueDataHolder.h"
#include "jovTools/xml/jovXMLDocument.h"

#include "PeakMemory.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace jovTools;
using valuestest::xml;

namespace {

using DH = jovDataHolder;

// A holder that reports its own deletion.
class TracedHolder : public jovDataHolder
{
public:
    // The constructor hands id, group and ownership straight to the base. The flag belongs to the
    // test, has to outlive the holder, and may be null when the test does not ask about deletion.
    TracedHolder(const char *id, const char *group, bool owned, bool *deleted)
        : jovDataHolder(id, group, owned), mDeleted(deleted)
    {
    }
    // Runs for a deletion by the registry as well as for one by the test, so the flag tells that
    // the object is gone, not who removed it.
    ~TracedHolder() override
    {
        if (mDeleted)
            *mDeleted = true;
    }
    jovString getData() override { return value; }
    void setData(jovString data) override { value = data; }
    // Public so that a test can put a text in place without going through setData.
    jovString value;

private:
    bool *mDeleted;
};

// Stands in for the computed data holders of the application.
class EchoEvaluator : public jovDataHolder
{
public:
    // The empty id keeps the evaluator out of the registry, so it can live on a test's stack and
    // is reached through sDataHolderFunctionEvaluator alone.
    EchoEvaluator() : jovDataHolder("", "", false) {}
    // The lookup hands the computed id over with setData and then reads the answer here, so the
    // reply shows which id arrived: "Sum{a=1}" gives "computed:Sum{a=1}".
    jovString getData() override { return "computed:" + mExpression; }
    void setData(jovString data) override { mExpression = data; }

private:
    jovString mExpression;
};

// Answers every computed id with a text of the given size.
class SizedEvaluator : public jovDataHolder
{
public:
    explicit SizedEvaluator(int size) : jovDataHolder("", "", false), mSize(size) {}
    // The size counts bytes, so a test can aim at one byte past a limit.
    jovString getData() override { return jovString(QByteArray(mSize, 'c')); }
    void setData(jovString) override {}

private:
    int mSize;
};

// One expansion run in a child process, so that the memory it takes shows in
// the child's peak alone.
struct ChildExpansion
{
    // Stays false when the pipe or the fork fails, when the child ends with another status than 0,
    // or when fewer bytes arrive than the leading number needs.
    bool exited = false;
    QByteArray text;
    // The -1 stands until a number has been read, so a run that reported nothing fails the check
    // for a growth of at least 0.
    long peakGrowthKiB = -1;
};

// Forks, expands the text in the child and sends the peak growth and the expanded text back
// through a pipe. The child starts with a copy of the registry, so it sees the holders the test
// has set, and nothing it changes there comes back.
ChildExpansion expandInChild(const jovString &text)
{
    ChildExpansion run;
    int channel[2];
    // A failure here or in the fork returns the untouched result, and the caller sees it as exited
    // being false.
    if (pipe(channel) != 0)
        return run;
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        // The child does not read, so it gives up that end of the pipe.
        close(channel[0]);
        // The measurement starts right before the expansion and is read right after it, before the
        // message is put together, so the second copy of the text made for the message does not
        // count.
        const testsupport::PeakMemory peak;
        const jovString expanded = DH::replaceDataTagsWithData(text);
        const long growth = peak.growthKiB();
        // The message is the raw bytes of the number followed by the text. Both ends are the same
        // program, so the size and byte order of a long agree.
        const QByteArray out = QByteArray(reinterpret_cast<const char *>(&growth), sizeof growth) + expanded.toByteArray();
        // A pipe takes a text of megabytes in pieces, so a write may accept less than it was
        // offered and the loop goes on from there.
        for (int at = 0; at < out.size();) {
            const ssize_t wrote = write(channel[1], out.constData() + at, out.size() - at);
            // Without the whole message the run is worthless; the status 2 makes the parent leave
            // exited false.
            if (wrote <= 0)
                _exit(2);
            at += int(wrote);
        }
        // _exit ends the child at once, without the exit handlers and without returning into the
        // test, which would otherwise go on running in two processes.
        _exit(0);
    }
    // The parent has to close its own copy of the writing end, or read would never return 0 and
    // the loop below would wait for ever.
    close(channel[1]);
    QByteArray got;
    char buffer[65536];
    // Reads until the child has closed its end. A read broken off by a signal is tried again;
    // another error ends the loop with what has come so far.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        got.append(buffer, int(n));
    }
    close(channel[0]);
    int status = 0;
    // The wait comes after the reading on purpose: a child whose text does not fit into the pipe
    // blocks in write until somebody reads, and could not exit while the parent waited for it.
    run.exited = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0
                 && got.size() >= int(sizeof(long));
    if (run.exited) {
        // Copied byte by byte because the array's data need not be aligned for a long.
        std::memcpy(&run.peakGrowthKiB, got.constData(), sizeof(long));
        run.text = got.mid(int(sizeof(long)));
    }
    return run;
}

} // namespace

// The tests count on starting with an empty registry: some compare whole lists of names and
// groups, and one leftover holder would change them.
class DataHolders : public valuestest::RegistryTest
{
};

TEST_F(DataHolders, SetAndGetWithTheEmptyGroupFallingBackToOtherGroups)
{
    // Group names are matched with their case, so the value in "g" is found under "g" and through
    // the empty group, but not under "G".
    DH::setDataHolderValue("a", "1", "g");
    EXPECT_EQ(DH::getDataHolderValue("a", "g"), jovString("1"));
    EXPECT_EQ(DH::getDataHolderValue("a", ""), jovString("1"));
    EXPECT_EQ(DH::getDataHolderValue("a", "G"), jovString(""));

    // Settings and properties answer first (through the property lookup);
    // when they are empty the other groups are searched in name order, and
    // the settings and properties groups are skipped there.
    DH::setDataHolderValue("b", "", "appsettings");
    DH::setDataHolderValue("b", "from-z", "z");
    // Written after "z" yet found before it, so the order of the names decides and not the order
    // of writing.
    DH::setDataHolderValue("b", "from-m", "m");
    EXPECT_EQ(DH::getDataHolderValue("b"), jovString("from-m"));
    DH::setDataHolderValue("b", "from-settings", "appsettings");
    EXPECT_EQ(DH::getDataHolderValue("b"), jovString("from-settings"));

    // An empty value in the default group does not stop the search, a holder
    // found elsewhere wins even with an empty value.
    DH::setDataHolderValue("c", "", "");
    DH::setDataHolderValue("c", "", "k");
    // "k" comes before "q", so its empty value is the answer and "later" is not reached.
    DH::setDataHolderValue("c", "later", "q");
    EXPECT_EQ(DH::getDataHolderValue("c"), jovString(""));
    DH::setDataHolderValue("c", "own", "");
    EXPECT_EQ(DH::getDataHolderValue("c"), jovString("own"));

    // A property of that name comes before every holder.
    new jovProperty("c", "prop");
    EXPECT_EQ(DH::getDataHolderValue("c"), jovString("prop"));
    EXPECT_EQ(DH::getDataHolderValue("c", "properties"), jovString("prop"));
}

TEST_F(DataHolders, EmptyIdsAreNeverRegistered)
{
    // A write without an id is dropped in silence; it does not even leave a key in the group.
    DH::setDataHolderValue("", "x", "g");
    EXPECT_TRUE(DH::getKeysForGroup("g").empty());
    // Asked to create, the lookup returns a holder even for an empty id, so a caller can write to
    // it without a null check. What is written there is lost: the next request reads empty.
    DH *scratch = DH::getDataHolder("", "g", true);
    ASSERT_NE(scratch, nullptr);
    scratch->setData("y");
    EXPECT_TRUE(DH::getKeysForGroup("g").empty());
    EXPECT_EQ(DH::getDataHolder("", "g", true)->getData(), jovString(""));
    // Without the request to create, an unknown id gives null.
    EXPECT_EQ(DH::getDataHolder("none", "g", false), nullptr);
}

TEST_F(DataHolders, TagExpansion)
{
    DH::setDataHolderValue("a", "1", "g");
    // Serves the nested case: the inner tag gives "k7", which turns the outer one into
    // $$_lab::k7_$$, and that gives "seven".
    DH::setDataHolderValue("current", "k7", "keys");
    DH::setDataHolderValue("k7", "seven", "lab");
    // A value's own tags are expanded too, so reading the greeting also reads "name".
    DH::setDataHolderValue("greeting", "hello $$_::name_$$", "");
    DH::setDataHolderValue("name", "Ann", "");
    // An opener without its closer swallows the rest of the text, while a lone closer stays as it
    // is. In "$$$_g::a_$$$" the opener starts at the second dollar sign and the closer ends one
    // before the last, which leaves "$1$". The platform name is matched in any case and whatever
    // group stands before it.
    const struct {
        const char *text;
        const char *expanded;
    } cases[] = {
        {"Run $$_g::a_$$ now", "Run 1 now"},
        {"$$_G::a_$$", ""},
        {"x $$_g::a", "x "},
        {"y _$$ z", "y _$$ z"},
        {"$$_lab::$$_keys::current_$$_$$", "seven"},
        {"$$_x::PLATFORM_$$/$$_platform_$$", "mac/mac"},
        {"$$_a_$$", "1"},
        {"<$$_::greeting_$$>", "<hello Ann>"},
        {"$$$_g::a_$$$", "$1$"},
        {"no tags at all", "no tags at all"},
        {"", ""},
    };
    // The trace carries the input text, since the comparison alone would not tell which row
    // failed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DH::replaceDataTagsWithData(c.text), jovString(c.expanded));
    }
}

TEST_F(DataHolders, TimestampTagGivesTheCurrentUtcTime)
{
    // One second of room on either side keeps the check from failing when the clock moves on
    // between the calls.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // The tag is known by its name alone: no group "any" exists here.
    const jovString stamp = DH::replaceDataTagsWithData("$$_any::TimeStamp_$$");
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    ASSERT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d_\\d\\d\\.\\d\\d\\.\\d\\d$")
                    .match(stamp.toQString())
                    .hasMatch())
        << stamp.toCString();
    // The parsed time counts as local at first. The next line declares the same digits to be UTC,
    // without converting them, so that it can be compared with the two UTC times.
    QDateTime read = QDateTime::fromString(stamp.toQString(), "yyyy-MM-dd_hh.mm.ss");
    read.setTimeSpec(Qt::UTC);
    // The stamp has whole seconds, so the lower bound drops its milliseconds: 12:00:00.700 becomes
    // 12:00:00.000, which a stamp of 12:00:00 still meets.
    EXPECT_GE(read, before.addMSecs(-before.time().msec()));
    EXPECT_LE(read, after);
}

TEST_F(DataHolders, ValuesThatNameThemselvesStillExpandToAnEnd)
{
    // Each level puts one more x in front, so the four x looked for below show that the value was
    // followed at least four levels deep.
    DH::setDataHolderValue("loop", "x$$_::loop_$$", "");
    // Four tags of itself and no other text: the number of tags grows to 4, 16, 64 and so on, so a
    // limit on depth alone could still leave a huge amount of work.
    DH::setDataHolderValue("fan", "$$_::fan_$$$$_::fan_$$$$_::fan_$$$$_::fan_$$", "");
    const jovString loop = DH::getDataHolderValue("loop");
    EXPECT_TRUE(loop.StartsWith("xxxx"));
    const jovString fan = DH::getDataHolderValue("fan");
    EXPECT_LT(fan.Length(), 10000000);
    // Later expansions start afresh.
    DH::setDataHolderValue("plain", "$$_g::v_$$", "");
    DH::setDataHolderValue("v", "ok", "g");
    EXPECT_EQ(DH::getDataHolderValue("plain"), jovString("ok"));
}

TEST_F(DataHolders, ExpansionsStayWithinTheirSizeLimit)
{
    // 4 MiB, or 4194304 bytes; the sizes below are chosen around this number.
    const int kLimit = 4 * 1024 * 1024;
    // A value that holds two tags of itself doubles at every level.
    const QByteArray filler(10 * 1024, 'x');
    // With 10 KiB of filler the text grows to 10, 30, 70 KiB and so on, and at the ninth level its
    // 5110 KiB would pass the limit.
    DH::setDataHolderValue("twice", jovString(filler + "$$_g::twice_$$$$_g::twice_$$"), "g");
    // 3 MiB fits once but not twice, so "pair" takes in the first copy and keeps its second tag.
    const QByteArray big(3 * 1024 * 1024, 'b');
    DH::setDataHolderValue("big", jovString(big), "g");
    DH::setDataHolderValue("wrapped", "<$$_g::big_$$>", "g");
    DH::setDataHolderValue("name", "big", "g");
    // The two brackets around the tag bring this to exactly the limit, which still has to expand.
    const QByteArray edge(kLimit - 2, 'e');
    DH::setDataHolderValue("edge", jovString(edge), "g");
    DH::setDataHolderValue("over", jovString(QByteArray(kLimit + 1, 'o')), "g");
    DH::setDataHolderValue("pair", "$$_g::big_$$$$_g::big_$$", "g");
    // A value whose own text passes the limit once its tag is expanded.
    DH::setDataHolderValue("inner", jovString(QByteArray(2500 * 1000, 'i')), "g");
    // Each part fits alone, but 2500000 and 2000000 bytes together make 4500000, more than the
    // limit. The whole value is then given up and its tag kept, rather than a part of it being
    // shown.
    DH::setDataHolderValue("outer", jovString("$$_g::inner_$$" + QByteArray(2000 * 1000, 'o')), "g");
    // One byte too long, to show that a computed answer is held to the same limit as a stored one.
    SizedEvaluator computed(kLimit + 1);
    DH::sDataHolderFunctionEvaluator = &computed;
    const QByteArray longText(kLimit, 't');
    // A text that reached the limit keeps the tags left unexpanded, with
    // their openers broken as in a page's text.
    const QByteArray kept("$$\xe2\x80\x8b_");

    const struct {
        const char *name;
        QByteArray text;
        QByteArray expanded; // empty: checked below by the kept tag
        const char *keptTag; // the tag left unexpanded and named, or null
    } cases[] = {
        {"doubling", "$$_g::twice_$$", QByteArray(), "$$_g::twice_$$"},
        {"nested", "[$$_g::wrapped_$$]", "[<" + big + ">]", nullptr},
        {"named by a tag", "[$$_g::$$_g::name_$$_$$]", "[" + big + "]", nullptr},
        {"just fits", "[$$_g::edge_$$]", "[" + edge + "]", nullptr},
        {"one byte over", "[$$_g::over_$$]", "[" + kept + "g::over_$$]", "$$_g::over_$$"},
        {"twice in one value", "[$$_g::pair_$$]", "[" + big + kept + "g::big_$$]", "$$_g::big_$$"},
        {"in a tag's name", "($$_x::$$_g::over_$$_$$)", "(" + kept + "x::" + kept + "g::over_" + kept + "$$)",
         "$$_g::over_$$"},
        {"computed", "a$$_Big{}_$$b", "a" + kept + "Big{}_$$b", "$$_Big{}_$$"},
        {"the text itself", longText + "$$_g::name_$$", longText + kept + "g::name_$$", "$$_g::name_$$"},
        {"a value's own text", "x $$_g::outer_$$ y", "x " + kept + "g::outer_$$ y", "$$_g::outer_$$"},
        {"a value's own text in a tag's name", "x $$_Big{v=$$_g::outer_$$}_$$ y",
         "x " + kept + "Big{v=" + kept + "g::outer_$$}_$$ y", "$$_g::outer_$$"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The capture has to start before the fork: the child inherits the redirected error
        // output, and so its messages end up in the text read back here.
        testing::internal::CaptureStderr();
        const ChildExpansion run = expandInChild(jovString(c.text));
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(run.exited);
        // The broken openers add three bytes each.
        EXPECT_LE(run.text.size(), kLimit + 4096);
        // The limit and some megabytes more (a value on its way into the
        // text, what the allocator keeps), never hundreds of them.
        EXPECT_GE(run.peakGrowthKiB, 0);
        // Five times the limit, 20480 KiB. Without a limit the doubling value would go far beyond
        // that.
        EXPECT_LT(run.peakGrowthKiB, 5 * kLimit / 1024) << testsupport::PeakMemory::what();
        // The doubling case gives no exact text, so the checks on the kept tag below have to do
        // for it.
        if (!c.expanded.isEmpty()) {
            EXPECT_TRUE(run.text == c.expanded) << run.text.left(80).toStdString();
        }
        // Where the message starts, or npos without one. A case with no kept tag must have none.
        const size_t line = told.find("Tag left unexpanded");
        if (!c.keptTag) {
            EXPECT_EQ(line, std::string::npos) << told;
            continue;
        }
        // mid(3) cuts off the intact "$$_" and the broken opener takes its place: for
        // $$_g::over_$$ the text must hold the broken form of "g::over_$$".
        EXPECT_TRUE(run.text.contains(kept + QByteArray(c.keptTag).mid(3)));
        // Not one intact opener may remain, even where several tags were left.
        EXPECT_FALSE(run.text.contains("$$_"));
        EXPECT_NE(line, std::string::npos) << told;
        if (line != std::string::npos) {
            // One message for a whole expansion, however many tags it kept; a line for each would
            // flood the log in the doubling case.
            EXPECT_EQ(told.find("Tag left unexpanded", line + 1), std::string::npos) << "one line: " << told;
        }
        // The message ends with the tag in its intact form, so a maintainer can search for it.
        // Where a tag stands in another's name, the inner one is reported.
        EXPECT_NE(told.find(std::string(": ") + c.keptTag + "\n"), std::string::npos) << told;
    }
    // Here too; what is left unexpanded is not tried again by a later
    // expansion of the text, and later expansions start afresh.
    testing::internal::CaptureStderr();
    // This expansion runs in the test's own process, so that its result can be expanded a second
    // time.
    const jovString once = DH::replaceDataTagsWithData("$$_g::twice_$$");
    EXPECT_TRUE(once.StartsWith(jovString(filler + filler)));
    EXPECT_TRUE(DH::replaceDataTagsWithData(once) == once);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("$$_g::twice_$$"), std::string::npos);
    // The search starts at the tag named by the first message, behind that message's own opening
    // words, so a hit would be a second message from expanding the kept text again.
    EXPECT_EQ(told.find("Tag left unexpanded", told.find("$$_g::twice_$$")), std::string::npos) << told;
    EXPECT_EQ(DH::replaceDataTagsWithData("[$$_g::wrapped_$$]"), jovString("[<" + big + ">]"));
}

// The tag that carries a page's text into an action's text reads back that
// text, inert and as a page's, however many such tags were made since and
// however long the text: nothing is kept for it anywhere else.
TEST_F(DataHolders, APageTextTagCarriesItsOwnText)
{
    // Should the tag inside a page's text be expanded after all, "lab" would show up in the
    // result.
    DH::setDataHolderValue("v", "lab", "g");
    QByteArray everyByte;
    // Rising order puts no "$$_" together, so this text has to come back unchanged.
    for (int c = 1; c < 256; ++c)
        everyByte.append(char(c));
    const QByteArray kept("$$\xe2\x80\x8b_");
    const struct {
        const char *what;
        QByteArray text;
        QByteArray reads; // empty: the text itself
    } cases[] = {
        {"a word", "v0", QByteArray()},
        {"blanks and marks", "a *b=c \"d\" 'e' ASTERISK_CHAR HEX41_CHAR", QByteArray()},
        {"a tag", "x$$_g::v_$$y", "x" + kept + "g::v_$$y"},
        {"every byte", everyByte, QByteArray()},
        {"longer than half the size limit", QByteArray(3 * 1024 * 1024, 'p'), QByteArray()},
    };
    // Kept beyond the loop, because the first tag is read once more after hundreds of others were
    // made.
    std::vector<jovString> tags;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // With two hexadecimal digits for a byte, the tag of the 3 MiB text is longer than 6 MiB.
        // That is more than an expansion's limit, yet the text has to come back whole.
        const jovString tag = DH::pageTextTag(jovString(c.text));
        tags.push_back(tag);
        // Nothing an action's text splits, quotes or decodes.
        const QByteArray spelled = tag.toByteArray();
        // The cast matters: isalnum is undefined for a negative char.
        EXPECT_TRUE(std::all_of(spelled.begin(), spelled.end(),
                                [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '$'
                                                     || ch == '_' || ch == ':'; }));
        // Set up before the expansion, so that tookIn can tell whether a page's text went into it.
        const DH::PageTextWatch watch;
        const jovString expanded = DH::replaceDataTagsWithData(jovString("[") + tag + "]");
        EXPECT_TRUE(watch.tookIn());
        EXPECT_TRUE(expanded.toByteArray() == "[" + (c.reads.isEmpty() ? c.text : c.reads) + "]")
            << expanded.toByteArray().left(60).toStdString();
    }
    // Many later tags leave the first its text; nothing was stored for them.
    for (int i = 0; i < 300; ++i)
        DH::pageTextTag(jovString("w") + jovString::stringFromInt(i));
    EXPECT_EQ(DH::replaceDataTagsWithData(tags.front()), jovString("v0"));
    // The text travels in the tag itself, so the group named in the tag holds no keys.
    EXPECT_TRUE(DH::getKeysForGroup("PageTexts").empty());
    // Digits that are not pairs of hexadecimal ones carry nothing.
    EXPECT_EQ(DH::replaceDataTagsWithData("[$$_PageTexts::763_$$][$$_PageTexts::7g_$$]"), jovString("[][]"));
}

// A page's text kept in an action's table reads back through its tag, inert
// and as a page's text, only while that table is in use and only where the
// text being expanded holds the tag itself: the same words in a value that
// text reads (a holder a page or the lab wrote), under another table or none,
// or with another number or index give nothing. A copy of the table names
// what it named and takes more; the table goes over with the text it was
// handed over with (or one made of it by adding words to its end), once.
TEST_F(DataHolders, ATableTagNamesItsTextOnlyInItsOwnActionsText)
{
    DH::setDataHolderValue("v", "lab", "g");
    const QByteArray kept("$$\xe2\x80\x8b_");
    const QByteArray big(3 * 1024 * 1024, 'p');
    // Shared, because a handover further down takes the table and gives the same one back.
    const auto table = std::make_shared<PageTextTable>();
    // keep stores the text and returns the tag that stands for it.
    const jovString first = table->keep("x$$_g::v_$$y");
    const jovString second = table->keep(jovString(big));
    PageTextTable other;
    // This table has a first entry too, so a lookup by index alone would wrongly give "other's"
    // for the first tag.
    other.keep("other's");
    // The tag with one digit of its number changed, and with an index past the end.
    QByteArray renumbered = first.toByteArray();
    // The table's number starts right behind "::t". Its first digit becomes 1 if it was 0 and 0
    // otherwise, so it differs in each case.
    const int digit = renumbered.indexOf("::t") + 3;
    renumbered[digit] = renumbered[digit] == '0' ? '1' : '0';
    QByteArray pastEnd = first.toByteArray();
    // The index follows the last x. The table holds two texts, with the indexes 0 and 1, so 2 is
    // the first that names nothing.
    pastEnd.replace(pastEnd.lastIndexOf('x') + 1, 1, "2");
    {
        // Within this scope the write counts as the page's; the scope ends before the same tag is
        // written as the lab's below.
        const pageaccess::PageScope page;
        DH::setDataHolderValue("planted", first, "g");
    }
    DH::setDataHolderValue("written", first, "g");
    const struct {
        const char *what;
        const PageTextTable *inUse;
        jovString text;
        QByteArray reads;
    } cases[] = {
        {"its tag", table.get(), jovString("[") + first + "]", "[x" + kept + "g::v_$$y]"},
        {"a long text", table.get(), second, big},
        {"no table in use", nullptr, first, ""},
        {"another table in use", &other, first, ""},
        {"another number", table.get(), jovString(renumbered), ""},
        {"an index past the end", table.get(), jovString(pastEnd), ""},
        {"in a holder a page wrote", table.get(), "[$$_g::planted_$$]", "[]"},
        {"in a holder the lab wrote", table.get(), "[$$_g::written_$$]", "[]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The table is in use as long as this object lives, so each case starts without the one
        // before it. Null stands for no table.
        const DH::PageTextsInUse inUse(c.inUse);
        const DH::PageTextWatch watch;
        const jovString expanded = DH::replaceDataTagsWithData(c.text);
        EXPECT_TRUE(expanded.toByteArray() == c.reads) << expanded.toByteArray().left(60).toStdString();
        // A tag that gives nothing still marks the result as holding a page's text, so this holds
        // for the empty rows as well.
        EXPECT_TRUE(watch.tookIn());
    }
    // Read by its name, outside any text, it gives nothing either.
    {
        const QByteArray &tag = first.toByteArray();
        // Cuts the bare name out of the tag, from behind "::" to before the three characters of
        // the closer.
        const int name = tag.indexOf("::") + 2;
        const DH::PageTextsInUse inUse(table.get());
        EXPECT_EQ(DH::getDataHolderValue(jovString(tag.mid(name, tag.size() - 3 - name)), "PageTexts"), jovString());
    }
    EXPECT_TRUE(DH::getKeysForGroup("PageTexts").empty());

    // A copy names what the table named, and what is added to it is its own.
    const std::shared_ptr<PageTextTable> copy = table->copy();
    // Added to the copy alone: with the copy in use both tags read, with the original in use the
    // third gives nothing.
    const jovString third = copy->keep("third");
    {
        const DH::PageTextsInUse inUse(copy.get());
        EXPECT_EQ(DH::replaceDataTagsWithData(first + third), jovString(QByteArray("x" + kept + "g::v_$$ythird")));
    }
    {
        const DH::PageTextsInUse inUse(table.get());
        EXPECT_EQ(DH::replaceDataTagsWithData(first + third), jovString(QByteArray("x" + kept + "g::v_$$y")));
    }

    // Handed over with a text: taken with that text, or one made of it by
    // adding words to its end, not with another, and once.
    const jovString text = jovString("action=x*v=") + first;
    // Each form of the text needs a handover of its own, since a table can be taken once.
    for (const jovString &taken : {text, text + "*queue=true"}) {
        const DH::PageTextsHandover handover(text, table);
        // A text cut short or with another beginning gets null, and such a failed try does not use
        // up the handover: the right text still takes the table afterwards.
        EXPECT_EQ(DH::PageTextsHandover::take(jovString("action=x*v=")), nullptr);
        EXPECT_EQ(DH::PageTextsHandover::take(jovString("action=y*v=") + first), nullptr);
        EXPECT_EQ(DH::PageTextsHandover::take(taken), table);
        EXPECT_EQ(DH::PageTextsHandover::take(taken), nullptr);
    }
    {
        // Ends without being taken, and the table must not stay behind for a later action that
        // happens to have the same text.
        const DH::PageTextsHandover handover(text, table);
    }
    EXPECT_EQ(DH::PageTextsHandover::take(text), nullptr);
}

TEST_F(DataHolders, FunctionEvaluatorAnswersComputedIds)
{
    EchoEvaluator evaluator;
    DH::sDataHolderFunctionEvaluator = &evaluator;
    // Stored under the very id the evaluator answers, to show that the evaluator comes first.
    DH::setDataHolderValue("Sum{a=1}", "stored", "");
    EXPECT_EQ(DH::getDataHolderValue("Sum{a=1}"), jovString("computed:Sum{a=1}"));
    // With a group named, the evaluator is not asked, and "g" holds nothing under this id.
    EXPECT_EQ(DH::getDataHolderValue("Sum{a=1}", "g"), jovString(""));
    // Text behind the closing brace makes it an ordinary id again.
    DH::setDataHolderValue("Sum{a=1}x", "plain", "");
    EXPECT_EQ(DH::getDataHolderValue("Sum{a=1}x"), jovString("plain"));
    // Without an evaluator the stored value shows again. Clearing the pointer also keeps it from
    // outliving the object on this stack.
    DH::sDataHolderFunctionEvaluator = nullptr;
    EXPECT_EQ(DH::getDataHolderValue("Sum{a=1}"), jovString("stored"));
}

TEST_F(DataHolders, ReplacementDeletesOwnedHoldersAndDropsOthers)
{
    bool ownedDeleted = false;
    // Constructing a holder with an id registers it, which is why the pointer need not be kept.
    new TracedHolder("id", "g", true, &ownedDeleted);
    DH::setDataHolderValue("id", "v", "g"); // updates the traced holder itself
    EXPECT_FALSE(ownedDeleted);
    // A new holder under the same id and group takes the place, whereas the write above went into
    // the holder already there.
    new jovDataHolderImp("id", "g", "new");
    EXPECT_TRUE(ownedDeleted);
    EXPECT_EQ(DH::getDataHolderValue("id", "g"), jovString("new"));

    bool notOwnedDeleted = false;
    auto *kept = new TracedHolder("shared", "g", false, &notOwnedDeleted);
    new jovDataHolderImp("shared", "g", "replacement");
    EXPECT_FALSE(notOwnedDeleted);
    EXPECT_EQ(DH::getDataHolder("shared", "g", false)->getData(), jovString("replacement"));
    // The holder has lost its place, so the test has to delete it. Its destructor must leave the
    // entry alone that now belongs to the replacement.
    delete kept;
    EXPECT_TRUE(notOwnedDeleted);
    EXPECT_EQ(DH::getDataHolderValue("shared", "g"), jovString("replacement"));
}

TEST_F(DataHolders, HoldersConfiguredUnderANewNameLeaveNoStaleEntryWhenDeleted)
{
    // Three different names in one element: the registry goes by DataHolderId, while getId answers
    // with Id.
    auto element = xml("<View><Id>src</Id><ViewId>view</ViewId><DataHolderId>renamed</DataHolderId>"
                       "<DataHolderGroup>ui</DataHolderGroup></View>");
    {
        // Not owned, because it lives on the stack; its end at the closing brace is what the test
        // is after.
        TracedHolder holder("before", "old", false, nullptr);
        holder.value = "v";
        holder.configureWithXML(element.get());
        EXPECT_EQ(holder.getDataHolderId(), jovString("renamed"));
        EXPECT_EQ(holder.getDataHolderGroup(), jovString("ui"));
        EXPECT_EQ(holder.getId(), jovString("src"));
        EXPECT_EQ(DH::getDataHolder("renamed", "ui", false), &holder);
        EXPECT_EQ(DH::getDataHolder("before", "old", false), &holder); // the old name stays
    }
    // The destructor has to clear both names, or a lookup would return a pointer to a dead object.
    EXPECT_EQ(DH::getDataHolder("renamed", "ui", false), nullptr);
    EXPECT_EQ(DH::getDataHolder("before", "old", false), nullptr);

    // The id falls back from "DataHolderId" to "Id" to "ViewId".
    auto byView = xml("<View><ViewId>v2</ViewId></View>");
    // Unregistered at first for want of an id; configuring it from the element is what registers
    // it.
    TracedHolder viewHolder("", "", false, nullptr);
    viewHolder.configureWithXML(byView.get());
    EXPECT_EQ(DH::getDataHolder("v2", "", false), &viewHolder);
}

TEST_F(DataHolders, ExistenceNamesAndGroups)
{
    // Written as b before a, so that the sorted lists below do not merely repeat the order of
    // writing.
    DH::setDataHolderValue("b", "1", "g1");
    DH::setDataHolderValue("a", "1", "g1");
    DH::setDataHolderValue("c", "1", "g2");
    DH::setDataHolderValue("d", "1", "");
    new jovProperty("p", "1");

    EXPECT_TRUE(DH::exists("a", "g1"));
    EXPECT_FALSE(DH::exists("a", "g2"));
    EXPECT_TRUE(DH::exists("p", "appsettings")); // a property counts for settings
    EXPECT_FALSE(DH::exists("a", "appsettings"));

    // Sorted by group first and then by id, which is why "d" from the unnamed group leads and "p"
    // from the properties ends the list.
    EXPECT_EQ(DH::getDataHolderNames(""), (std::vector<jovString>{"d", "a", "b", "c", "p"}));
    EXPECT_EQ(DH::getDataHolderNames("g1"), (std::vector<jovString>{"a", "b"}));
    // Here the empty name means the unnamed group itself and not all groups, unlike in
    // getDataHolderNames.
    EXPECT_EQ(DH::getKeysForGroup(""), (std::vector<jovString>{"d"}));
    // The argument is a prefix, matched with its case: "" fits all groups, "g" fits g1 and g2, and
    // "G" none.
    EXPECT_EQ(DH::getGroups(""), (std::vector<jovString>{"", "g1", "g2", "properties"}));
    EXPECT_EQ(DH::getGroups("g"), (std::vector<jovString>{"g1", "g2"}));
    EXPECT_TRUE(DH::getGroups("G").empty());
}

TEST_F(DataHolders, ClearingAGroupDeletesOwnedHoldersAndKeepsTheGroup)
{
    bool ownedDeleted = false, otherDeleted = false;
    new TracedHolder("o", "g", true, &ownedDeleted);
    // On the stack and not owned, so clearing may take it out of the registry but must not delete
    // it.
    TracedHolder other("n", "g", false, &otherDeleted);
    // One owned holder under two ids of the group is deleted once.
    auto *twice = new TracedHolder("x", "g", true, nullptr);
    twice->registerDataHolder("y", "");
    DH::setDataHolderValue("keep", "1", "h");

    DH::clearDataHolderGroup("g");
    EXPECT_TRUE(ownedDeleted);
    EXPECT_FALSE(otherDeleted);
    EXPECT_TRUE(DH::getKeysForGroup("g").empty());
    // The emptied group is still listed; clearing all holders below removes the group names as
    // well.
    EXPECT_EQ(DH::getGroups("g"), (std::vector<jovString>{"g"}));
    EXPECT_EQ(DH::getDataHolderValue("keep", "h"), jovString("1"));

    DH::clearAllDataHolders();
    EXPECT_TRUE(DH::getGroups("").empty());
    EXPECT_FALSE(otherDeleted);
}

TEST_F(DataHolders, HolderAsPacketSource)
{
    DH::setDataHolderValue("speed", "12", "g");
    DH *holder = DH::getDataHolder("speed", "g", false);
    jovDataPacket values, labels;
    // The holder fills both packets under the same key, one with its data and the other with its
    // id, so that a label can be matched to its value.
    holder->getCurrentDataValues(values);
    holder->getSuggestedDataLabels(labels);
    EXPECT_EQ(values.getStringData("SDP_DEFAULT KEY"), jovString("12"));
    EXPECT_EQ(labels.getStringData("SDP_DEFAULT KEY"), jovString("speed"));
    EXPECT_TRUE(holder->isDataHolder());
}

TEST_F(DataHolders, ValueHolderPublishesATypedValueAsText)
{
    // The holder works on this object and not on a copy: the write through the registry below
    // shows up here.
    jovFloatValue value(1.23456f);
    auto *holder = new jovValueDataHolder("rate", "model", &value);
    // The text is rounded to three decimals, 1.23456 to 1.235, so reading a value as text loses
    // digits.
    EXPECT_EQ(DH::getDataHolderValue("rate", "model"), jovString("1.235"));
    DH::setDataHolderValue("rate", "2.5", "model");
    float got = 0;
    value.getValue(&got, "float", 4);
    EXPECT_FLOAT_EQ(got, 2.5f);
    // The constructor is given no ownership, yet the holder counts as owned.
    EXPECT_TRUE(holder->isOwned());

    // A value that does not answer to "string" reads empty and ignores writes.
    class Opaque : public jovValue
    {
    public:
        bool getValue(void *, jovString, int) override { return false; }
        bool setValue(void *, jovString) override { return false; }
        int compareTo(jovValue *) override { return kNotComparable; }
    } opaque;
    // The empty id keeps this one out of the registry, so it can live on the stack.
    jovValueDataHolder opaqueHolder("", "", &opaque);
    opaqueHolder.setData("x");
    EXPECT_EQ(opaqueHolder.getData(), jovString(""));
}

// ---------------------------------------------------------------------------
// The XML form

TEST_F(DataHolders, XmlTextOfSelectedGroups)
{
    // Written before "a" but saved after it, since the ids come out sorted.
    DH::setDataHolderValue("b", "2 < 3 & more", "x+y");
    DH::setDataHolderValue("a", "one", "x+y");
    DH::setDataHolderValue("q1", "in", "g");
    DH::setDataHolderValue("r1", "out", "g");
    DH::setDataHolderValue("k", "v", "other");

    // The second argument picks ids by their beginning; empty takes them all.
    const jovString text = DH::toXmlString("x+y", "");
    EXPECT_EQ(text, jovString("<DataHolders>\n"
                              "\t<Group name=\"x_PLUS_CHAR_y\">\n"
                              "\t\t<DataHolder>\n"
                              "\t\t\t<Key><![CDATA[a]]></Key>\n"
                              "\t\t\t<Value><![CDATA[one]]></Value>\n"
                              "\t\t</DataHolder>\n"
                              "\t\t<DataHolder>\n"
                              "\t\t\t<Key><![CDATA[b]]></Key>\n"
                              "\t\t\t<Value><![CDATA[2 < 3 & more]]></Value>\n"
                              "\t\t</DataHolder>\n"
                              "\t</Group>\n"
                              "</DataHolders>\n"));

    // "q" matches q1 alone. A group without a matching id still gets an empty element, as "other"
    // does.
    const jovString prefixed = DH::toXmlString("ALL_GROUPS", "q");
    EXPECT_TRUE(prefixed.Contains("<Group name=\"other\"/>"));
    EXPECT_TRUE(prefixed.Contains("<![CDATA[q1]]>"));
    EXPECT_FALSE(prefixed.Contains("r1"));
    EXPECT_FALSE(prefixed.Contains("<![CDATA[a]]>"));

    // A named group that holds nothing still gets its element.
    EXPECT_EQ(DH::toXmlString("a:b,c,d", ""),
              jovString("<DataHolders>\n"
                        "\t<Group name=\"a_COLON_CHAR_b\"/>\n"
                        "\t<Group name=\"c\"/>\n"
                        "\t<Group name=\"d\"/>\n"
                        "</DataHolders>\n"));
    // The comma is replaced too, because toXmlString splits its list of groups at commas and a
    // name holding one would fall apart.
    jovString names("a+b,c:d");
    DH::replaceSaveChars(names);
    EXPECT_EQ(names, jovString("a_PLUS_CHAR_b_COMMA_CHAR_c_COLON_CHAR_d"));
}

TEST_F(DataHolders, XmlRoundTripKeepsValuesAndTheSavedGroupName)
{
    DH::setDataHolderValue("text", "2 < 3 & \"quoted\" 'x'", "x+y");
    // An empty value is saved like others, so the id still exists after loading.
    DH::setDataHolderValue("empty", "", "x+y");
    const jovString text = DH::toXmlString("x+y", "");
    DH::clearAllDataHolders();

    auto root = xml(text.toCString());
    ASSERT_TRUE(root);
    EXPECT_TRUE(DH::loadFromXml(root.get(), false));
    // Loading does not turn the replaced characters back: what was saved as "x+y" returns as
    // "x_PLUS_CHAR_y", and readers have to ask for that name.
    EXPECT_EQ(DH::getDataHolderValue("text", "x_PLUS_CHAR_y"), jovString("2 < 3 & \"quoted\" 'x'"));
    EXPECT_TRUE(DH::exists("empty", "x_PLUS_CHAR_y"));
    EXPECT_FALSE(DH::exists("text", "x+y"));
    // A null root is turned down with false instead of being read.
    EXPECT_FALSE(DH::loadFromXml(nullptr, false));
}

TEST_F(DataHolders, LoadingSkipsIncompleteEntriesAndHonoursOnlyExisting)
{
    // A property counts as an existing setting, so this id is accepted below although no holder in
    // appsettings has it.
    new jovProperty("fromProps", "p");
    DH::setDataHolderValue("known", "old", "appsettings");
    auto root = xml("<DataHolders><Group name=\"appsettings\">"
                    "<DataHolder><Key>known</Key><Value>new</Value></DataHolder>"
                    "<DataHolder><Key>fromProps</Key><Value>s</Value></DataHolder>"
                    "<DataHolder><Key>stranger</Key><Value>x</Value></DataHolder>"
                    "</Group><Group name=\"g\">"
                    "<DataHolder><Key>noValue</Key></DataHolder>"
                    "<DataHolder><Value>noKey</Value></DataHolder>"
                    "<Other><Key>k</Key><Value>v</Value></Other>"
                    "</Group><Misc/></DataHolders>");
    ASSERT_TRUE(root);
    // True takes over values for known ids alone. The entry for "stranger" is passed over, and the
    // load still counts as a success.
    EXPECT_TRUE(DH::loadFromXml(root.get(), true));
    EXPECT_EQ(DH::getDataHolderValue("known", "appsettings"), jovString("new"));
    EXPECT_EQ(DH::getDataHolderValue("fromProps", "appsettings"), jovString("s"));
    EXPECT_FALSE(DH::exists("stranger", "appsettings"));
    // The three entries of "g" lack a value, lack a key or have another element name, so none of
    // them registers anything, in the second load either.
    EXPECT_TRUE(DH::getKeysForGroup("g").empty());

    EXPECT_TRUE(DH::loadFromXml(root.get(), false));
    EXPECT_TRUE(DH::exists("stranger", "appsettings"));
    EXPECT_TRUE(DH::getKeysForGroup("g").empty());
}

TEST_F(DataHolders, FilesPlainAndEnciphered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "sub" does not exist yet, so writing has to create it.
    const jovString plainPath = jovString(dir.path()) + "/sub/plain.xml";
    const jovString cipherPath = jovString(dir.path()) + "/cipher.xml";
    // A backslash and an n, two characters: they must not come back as a line break.
    DH::setDataHolderValue("line", "first\\nsecond", "g");
    DH::setDataHolderValue("unicode", "\xC3\xA9t\xC3\xA9", "g");

    ASSERT_TRUE(DH::writeToXmlFile("g", plainPath, "", ""));
    EXPECT_TRUE(testsupport::readAll(plainPath.toQString()).startsWith("<DataHolders>"));
    ASSERT_TRUE(DH::writeToXmlFile("g", cipherPath, "secret", ""));
    const QByteArray stored = testsupport::readAll(cipherPath.toQString());
    EXPECT_TRUE(stored.startsWith("<CompressedEncrypted>"));
    // Not even the ids can be read in the enciphered file.
    EXPECT_FALSE(stored.contains("unicode"));

    // Emptied before each load, so that the values checked can come from the file alone.
    DH::clearAllDataHolders();
    EXPECT_TRUE(DH::loadFromXmlFile(plainPath, "", false));
    EXPECT_EQ(DH::getDataHolderValue("unicode", "g"), jovString("\xC3\xA9t\xC3\xA9"));
    DH::clearAllDataHolders();
    EXPECT_TRUE(DH::loadFromXmlFile(cipherPath, "secret", false));
    EXPECT_EQ(DH::getDataHolderValue("line", "g"), jovString("first\\nsecond"));
}

TEST_F(DataHolders, UnreadableFilesLeaveTheRegistryAlone)
{
    QTemporaryDir dir;
    const jovString cipherPath = jovString(dir.path()) + "/cipher.xml";
    const jovString brokenPath = jovString(dir.path()) + "/broken.xml";
    DH::setDataHolderValue("k", "v", "g");
    ASSERT_TRUE(DH::writeToXmlFile("g", cipherPath, "right", ""));
    // The closing tag does not match, so the file can be read but not parsed.
    ASSERT_TRUE(testsupport::writeAll(brokenPath.toQString(), "<DataHolders><Group name=\"g\"></Oops>"));
    DH::clearAllDataHolders();
    // The same id as in the enciphered file but another value, so a load that got through would
    // show.
    DH::setDataHolderValue("k", "kept", "g");

    const struct {
        jovString path;
        const char *key;
    } cases[] = {
        {jovString(dir.path()) + "/missing.xml", ""},
        {cipherPath, "wrong"},
        {brokenPath, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toCString());
        EXPECT_FALSE(DH::loadFromXmlFile(c.path, c.key, false));
        EXPECT_EQ(DH::getDataHolderValue("k", "g"), jovString("kept"));
        // The whole list of keys is compared, so an entry added by a load given up halfway would
        // be noticed too.
        EXPECT_EQ(DH::getKeysForGroup("g"), (std::vector<jovString>{"k"}));
    }
    // broken.xml is a file and cannot serve as a folder, so the path cannot be created and the
    // write reports false.
    EXPECT_FALSE(DH::writeToXmlFile("g", jovString(dir.path()) + "/broken.xml/inside", "", ""));
}

TEST_F(DataHolders, XmlReaderLeavesItsErrorsInAHolderAndExpandsTagsThroughIt)
{
    std::unique_ptr<jovXMLElement> bad(jovXMLElement::createFromString("<a><b></a>", false, false));
    EXPECT_EQ(bad, nullptr);
    // The parser returns null and leaves its reason in this holder, where a caller finds it.
    EXPECT_EQ(DH::getDataHolderValue("XML_LOAD_ERROR"), jovString("Mismatched XML tags 'b' and 'a'"));
    auto good = xml("<a>$$_g::k_$$</a>");
    // The next parse that succeeds empties the holder, so an error has to be read before anything
    // else is parsed.
    EXPECT_EQ(DH::getDataHolderValue("XML_LOAD_ERROR"), jovString(""));

    // Set after the parsing: the element keeps the tag as written and expands it at each
    // getValue(true), so it follows later changes of the holder.
    DH::setDataHolderValue("k", "expanded", "g");
    EXPECT_EQ(good->getValue(true), jovString("expanded"));
    EXPECT_EQ(good->getValue(false), jovString("$$_g::k_$$"));
}
