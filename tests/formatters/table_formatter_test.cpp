// Table data formatters: configuration, the text and HTML layouts, the
// time-stamped log file replaced once and added to afterwards, resets, and
// the lab's list of formatters.
#include "formatters_test_support.h"
#include "model_fakes.h"

#include "data/DoStepper.h"
#include "app/models/ModelManager.h"
#include "data/TableDataFormatter.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovStringOutputStream.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovStringValue.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace jovTools;
using formatterstest::FakeModel;
using formatterstest::FakeModelData;
using formatterstest::FakeSource;
using formatterstest::xml;
using vornik::TableDataFormatter;

namespace {

// The HTML tests compare whole files, and one of them cuts exactly the foot's length off a file's
// end, so both texts must match the written ones to the byte.
const char *const kHtmlHead = "<html>\n\t<body>\n\t\t<table title=\"LOGGED DATA\">\n";
const char *const kHtmlFoot = "\t\t</table>\n\t</body>\n</html>\n";

// Builds one row with a packet for each inner list, its strings stored under the default key. For
// example {{"a"}, {"1", "2", "3"}, {"c"}} gives three packets, the middle one with three values.
// The row and its packets are made with new and given to addData; no test deletes them afterwards.
jovDataFormatter::Row *row(std::initializer_list<std::vector<jovString>> packets)
{
    auto *result = new jovDataFormatter::Row();
    for (const auto &values : packets) {
        auto *packet = new jovDataPacket();
        packet->addData(values, jovDataPacket::kDefaultKey);
        result->push_back(packet);
    }
    return result;
}

// Gives each test two registered models, a folder of its own and the fake site data. The tests
// drive formatters either through step(), which takes a row the way a run does, or by adding rows
// by hand.
class TableFormatterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        jovDataHolder::clearAllDataHolders();
        pond = new FakeModel();
        lake = new FakeModel();
        // The true makes "pond" the default model, which formatters configured without a Model
        // element then follow.
        registry.addModel("pond", pond, true);
        registry.addModel("lake", lake, false);
        // A pointer to a member is installed, so TearDown has to take it out again before the
        // fixture is destroyed.
        vornik::ModelDataAccess::install(&sites);
    }
    void TearDown() override
    {
        // Both calls are needed: a formatter whose id was taken over by a later one is no longer
        // in the registry but is still in the lab's list.
        TableDataFormatter::clearTableDataFormatters();
        jovDataFormatter::deleteAllFormatters();
        vornik::DoStepper::DisableAllDoSteppers();
        vornik::ModelDataAccess::install(nullptr);
        jovDataHolder::clearAllDataHolders();
    }

    // A formatter from the body of an "OutputLog" element, its file in the
    // test's folder.
    std::unique_ptr<TableDataFormatter> make(const std::string &body, const char *file = "log.txt")
    {
        // The path given here is not the final file name; the formatter puts a time stamp into it,
        // so tests ask the formatter for the name.
        const std::string text = "<OutputLog><Model>pond</Model><OutputFile>" + dir.path().toStdString() + "/" +
                                 file + "</OutputFile>" + body + "</OutputLog>";
        auto element = xml(text.c_str());
        return std::unique_ptr<TableDataFormatter>(new TableDataFormatter(element.get()));
    }

    static QByteArray fileText(const TableDataFormatter &formatter)
    {
        // Asks for the name on each call, because the first write may move the log to another one.
        return testsupport::readAll(formatter.getOutputFileName().toQString());
    }

    void step(int timestep)
    {
        // The timestep has to be stored before the update, during which the formatter reads it.
        // This works on the model that pond points to, so a test that replaces the model must move
        // the pointer before it calls step again.
        pond->run.step = timestep;
        vornik::DoStepper::UpdateDoSteppers(pond, nullptr);
    }

    QTemporaryDir dir;
    vornik::ModelManager registry;
    FakeModel *pond = nullptr;
    FakeModel *lake = nullptr;
    FakeModelData sites;
};

TEST_F(TableFormatterTest, TextLogHasAHeadLineAndOneLinePerRow)
{
    auto formatter = make("<DataSources><Timestep/><RunCount/></DataSources>");
    // The reset is also what makes RunCount 1 in the rows below; tests without a reset see 0.
    Broadcaster::Broadcast("SimulationReset", "pond"); // a run: the first write gives the head alone
    EXPECT_EQ(fileText(*formatter), QByteArray("Timestep\tRunCount\t\n"));
    step(0);
    step(0); // at most one row per timestep
    step(1);
    EXPECT_EQ(formatter->getDataPacketRows(), 2);
    formatter->writeFormatterData();
    // Three steps gave two rows, since the second step at timestep 0 added none; the head written
    // at the reset is not repeated.
    EXPECT_EQ(fileText(*formatter), QByteArray("Timestep\tRunCount\t\n0\t1\t\n1\t1\t\n"));
    EXPECT_EQ(formatter->getDataPacketRows(), 0); // delete data on write

    // A later write adds only the new rows and no second head.
    step(2);
    formatter->writeFormatterData();
    EXPECT_EQ(fileText(*formatter), QByteArray("Timestep\tRunCount\t\n0\t1\t\n1\t1\t\n2\t1\t\n"));
}

// A log's file is one no file and no other log has: logs of one name made
// within a second are numbered after the stamp, and a file made at the log's
// name before its first write (the user's own) is left as it is.
TEST_F(TableFormatterTest, TheFirstWriteNeverReplacesAFileThatIsThere)
{
    // Both logs ask for the same path and neither has written yet, so the second must avoid a name
    // that exists only as the first log's choice.
    auto first = make("<DataSources><Timestep/></DataSources>");
    auto second = make("<DataSources><Timestep/></DataSources>");
    const QString firstName = first->getOutputFileName().toQString();
    const QString secondName = second->getOutputFileName().toQString();
    ASSERT_NE(firstName, secondName);
    // Numbered unless a new second began between the two.
    const QString numbered = firstName.left(firstName.size() - 4) + "-2.txt";
    EXPECT_TRUE(secondName == numbered || !secondName.startsWith(firstName.left(firstName.size() - 4)))
        << secondName.toStdString();

    // The file appears after the log chose its name but before it wrote, so the choice has to be
    // checked again at the first write.
    ASSERT_TRUE(testsupport::writeAll(firstName, "old content\n"));
    step(3);
    first->writeFormatterData();
    EXPECT_EQ(testsupport::readAll(firstName), QByteArray("old content\n"));
    EXPECT_NE(first->getOutputFileName().toQString(), firstName);
    // The new name must not be the one the second log holds either, although no file exists there
    // yet.
    EXPECT_NE(first->getOutputFileName().toQString(), secondName);
    EXPECT_EQ(fileText(*first), QByteArray("Timestep\t\n3\t\n"));
    second->writeFormatterData();
    EXPECT_EQ(fileText(*second), QByteArray("Timestep\t\n3\t\n"));

    // The number 1 leaves the stamp alone; a higher one goes before the closing dot, which later
    // joins the stamp to the file's ending.
    EXPECT_EQ(TableDataFormatter::numberedStamp("-S.", 1), jovString("-S."));
    EXPECT_EQ(TableDataFormatter::numberedStamp("-S.", 12), jovString("-S-12."));
}

// The log's model replaced under its id (a model file loaded into it): the
// columns that read the model read the new one, from its first day; a row
// is taken again at the day the old model was last logged at.
TEST_F(TableFormatterTest, ALogReadsTheModelPutInPlaceOfItsModel)
{
    pond->values["Rate"].reset(new jovTools::jovStringValue("Rate", "old"));
    auto formatter = make("<DataSources><Timestep/><Parameter><Id>Rate</Id></Parameter>"
                          "<Stat><StatisticID>Count</StatisticID></Stat><RunCount/></DataSources>");
    // Taken from the old model, this row must stay in the log with "old" and 42 after the model is
    // replaced.
    step(0);
    auto *replacement = new FakeModel();
    replacement->values["Rate"].reset(new jovTools::jovStringValue("Rate", "new"));
    replacement->run.step = 0;
    // Registering a second model under an id that is in use puts it in the first one's place. The
    // fixture's pond still points to the old model, so the steppers are updated with the
    // replacement directly instead of through step().
    registry.addModel("pond", replacement, true);
    EXPECT_EQ(formatter->getModel(), replacement);
    EXPECT_EQ(formatter->getDoStepperModel(), replacement);
    // The replacement alone loads nothing; its statistic is made when the first row is taken from
    // it.
    ASSERT_EQ(replacement->stats.size(), 0u);
    // The log already has a row for timestep 0, but the limit of one row per timestep starts
    // afresh with the new model.
    vornik::DoStepper::UpdateDoSteppers(replacement, nullptr);
    ASSERT_EQ(replacement->stats.size(), 1u) << "the statistic is the new model's";
    // Changed only on the new model's statistic, so the 7 in the last row cannot come from the old
    // one, whose value is still 42.
    replacement->stats.front()->value = "7";
    replacement->run.step = 1;
    vornik::DoStepper::UpdateDoSteppers(replacement, nullptr);
    formatter->writeFormatterData();
    EXPECT_EQ(fileText(*formatter),
              QByteArray("Timestep\tParameter:Rate\tStat:Count\tRunCount\t\n0\told\t42\t0\t\n0\tnew\t42\t0\t\n"
                         "1\tnew\t7\t0\t\n"));
    pond = replacement;

    // A model given to a user as it is stays its model.
    vornik::ModelUser given;
    // Set by pointer, not by an id in a configuration, and so not moved along when the id gets
    // another model.
    given.setModel(lake);
    registry.addModel("lake", new FakeModel(), false);
    EXPECT_EQ(given.getModel(), lake);
}

TEST_F(TableFormatterTest, KeptRowsAreHandedOverOnlyOnce)
{
    // With the rows kept, the formatter must remember how far it has written; otherwise the second
    // write would repeat the row of timestep 1.
    auto formatter = make("<DeleteDataOnWrite>false</DeleteDataOnWrite><DataSources><Timestep/></DataSources>");
    step(1);
    formatter->writeFormatterData();
    step(2);
    formatter->writeFormatterData();
    EXPECT_EQ(formatter->getDataPacketRows(), 2);
    EXPECT_EQ(fileText(*formatter), QByteArray("Timestep\t\n1\t\n2\t\n"));
}

TEST_F(TableFormatterTest, ResetsOfItsModelWriteAndClearAsConfigured)
{
    struct Case {
        const char *flags;
        bool written;
        int rowsLeft;
    };
    // For a row to be left after a written reset, both ClearOnReset and DeleteDataOnWrite must be
    // off, since either would remove it. In the second case the row is cleared without having been
    // written, so it is lost.
    const Case cases[] = {
        {"", true, 0},
        {"<WriteOnReset>false</WriteOnReset>", false, 0},
        {"<ClearOnReset>no</ClearOnReset><DeleteDataOnWrite>F</DeleteDataOnWrite>", true, 1},
        {"<WriteOnReset>false</WriteOnReset><ClearOnReset>false</ClearOnReset>", false, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string file = "reset" + std::to_string(n++) + ".txt";
        auto formatter = make(std::string(c.flags) + "<DataSources><Timestep/></DataSources>", file.c_str());
        // n has already been raised for the file name, so the four cases step at 6, 7, 8 and 9.
        step(5 + n);
        Broadcaster::Broadcast("SimulationReset", "lake"); // another model: nothing
        EXPECT_EQ(formatter->getDataPacketRows(), 1) << c.flags;
        // Choosing a name creates no file; it appears with the first write.
        EXPECT_FALSE(QFile::exists(formatter->getOutputFileName().toQString())) << c.flags;

        Broadcaster::Broadcast("SimulationReset", "pond");
        EXPECT_EQ(QFile::exists(formatter->getOutputFileName().toQString()), c.written) << c.flags;
        EXPECT_EQ(formatter->getDataPacketRows(), c.rowsLeft) << c.flags;
    }
}

TEST_F(TableFormatterTest, LayoutsOfMultiValuedPacketsAndOneValuePerRow)
{
    struct Case {
        const char *flags;
        const char *expected;
    };
    // Side by side, B's three values push "c" into the fifth cell, past its label. As vertical
    // arrays they take three lines, the later ones starting with an empty cell, and "c" stands on
    // the last. With one value per row there is no head line, as each line begins with its label.
    const Case cases[] = {
        {"", "A\tB\tC\t\na\t1\t2\t3\tc\t\n"},
        {"<VerticalArrays>True</VerticalArrays>", "A\tB\tC\t\na\t1\t\n\t2\t\n\t3\tc\t\n"},
        {"<OneValuePerRow>t</OneValuePerRow>", "A\ta\t\nB\t1\t2\t3\t\nC\tc\t\n"},
        {"<OneValuePerRow>yes</OneValuePerRow>", "A\tB\tC\t\na\t1\t2\t3\tc\t\n"}, // only T or t counts
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string file = "layout" + std::to_string(n++) + ".txt";
        auto formatter =
            make(std::string(c.flags) + "<DataSources><Label>A</Label><Label>B</Label><Label>C</Label></DataSources>",
                 file.c_str());
        formatter->addData(row({{"a"}, {"1", "2", "3"}, {"c"}}));
        formatter->writeFormatterData();
        EXPECT_EQ(fileText(*formatter), QByteArray(c.expected)) << c.flags;
    }
}

TEST_F(TableFormatterTest, ValuesAreWrittenStringsFloatsIntsBoolsWithTheirSourcesFigures)
{
    // The model has no value of this id, and the source leaves no cell: the row below begins with
    // the "s" of the first fake source.
    auto formatter = make("<DataSources><Parameter><Id>missing</Id></Parameter></DataSources>");
    FakeSource first("First"), second("Second");
    // The same float is given to both sources: two figures make it 1.2 here, while the first
    // source's default makes it 1.235.
    second.setSigFigs(2);
    // The false leaves ownership with the test, as the sources are local objects that must not be
    // deleted.
    formatter->addDataSource(&first, false);
    formatter->addDataSource(&second, false);
    // Added as bool, int, float and string but written as string, float, int and bool: the order
    // goes by type, not by time of adding. The text under another key is not written at all.
    first.fill = [](jovDataPacket &p) {
        p.addData(true, jovDataPacket::kDefaultKey);
        p.addData(7, jovDataPacket::kDefaultKey);
        p.addData(1.23456f, jovDataPacket::kDefaultKey);
        p.addData(jovString("s"), jovDataPacket::kDefaultKey);
        p.addData(jovString("elsewhere"), "other key");
    };
    second.fill = [](jovDataPacket &p) { p.addData(1.23456f, jovDataPacket::kDefaultKey); };
    // Takes a row at once, without a step of the model.
    formatter->getDataFromSources();
    formatter->addData(row({{"m"}, {"n"}, {"beyond the sources"}}));
    formatter->writeFormatterData();
    // No labels were given for these sources: the head holds none.
    EXPECT_EQ(fileText(*formatter), QByteArray("\ns\t1.235\t7\ttrue\t1.2\t\nm\tn\tbeyond the sources\t\n"));
}

TEST_F(TableFormatterTest, HtmlLogStaysOneWellFormedTable)
{
    auto formatter = make("<Format>HTML</Format><DataSources><Timestep/><DataHolder><Id>note</Id></DataHolder>"
                          "</DataSources>",
                          "log.html");
    // Markup in a value must come out as entities, or it would become part of the table.
    jovDataHolder::setDataHolderValue("note", "<b>&</b>");
    step(1);
    formatter->writeFormatterData();
    const QByteArray row1 = "\t\t<tr>\n\t\t\t\t<td>1</td>\n\t\t\t\t<td>&lt;b&gt;&amp;&lt;/b&gt;</td>\n\t\t</tr>\n";
    EXPECT_EQ(fileText(*formatter), kHtmlHead + row1 + kHtmlFoot);

    jovDataHolder::setDataHolderValue("note", "plain");
    step(2);
    // The new row goes in before the closing tags written last time, so the file still has one
    // head and one foot.
    formatter->writeFormatterData();
    formatter->writeFormatterData(); // nothing new
    const QByteArray row2 = "\t\t<tr>\n\t\t\t\t<td>2</td>\n\t\t\t\t<td>plain</td>\n\t\t</tr>\n";
    EXPECT_EQ(fileText(*formatter), kHtmlHead + row1 + row2 + kHtmlFoot);

    // A log removed meanwhile starts again as a whole table.
    ASSERT_TRUE(QFile::remove(formatter->getOutputFileName().toQString()));
    step(3);
    formatter->writeFormatterData();
    const QByteArray row3 = "\t\t<tr>\n\t\t\t\t<td>3</td>\n\t\t\t\t<td>plain</td>\n\t\t</tr>\n";
    EXPECT_EQ(fileText(*formatter), kHtmlHead + row3 + kHtmlFoot);
}

// An HTML log on a disk that fills up: a write that finds no room leaves the
// table as it was, closing tags included, and its rows follow later.
TEST_F(TableFormatterTest, AnHtmlLogThatCannotGrowStaysWellFormed)
{
    auto formatter = make("<Format>html</Format><DataSources><DataHolder><Id>note</Id></DataHolder></DataSources>",
                          "full.html");
    jovDataHolder::setDataHolderValue("note", "first");
    step(1);
    ASSERT_TRUE(formatter->writeFormatterData());
    const QByteArray first = fileText(*formatter);
    jovDataHolder::setDataHolderValue("note", std::string(400, 'x').c_str());
    // A value of 400 characters makes the row larger than the 100 bytes of growth allowed below,
    // while the first table already fits.
    step(2);
    {
        // The block ends the limit before the file is read and the write is tried again.
        FileSizeLimit full(first.size() + 100);
        if (!full.active())
            GTEST_SKIP() << "the size of written files cannot be limited here";
        // The failed write must keep its row, because no further step is made before the retry.
        EXPECT_FALSE(formatter->writeFormatterData());
    }
    EXPECT_EQ(fileText(*formatter), first);
    // Succeeds with the stored row alone, which shows that the failure neither lost it nor marked
    // it as written.
    EXPECT_TRUE(formatter->writeFormatterData());
    const QByteArray second = "\t\t<tr>\n\t\t\t\t<td>" + QByteArray(400, 'x') + "</td>\n\t\t</tr>\n";
    // The expected file is the first one without its foot, then the late row, then the foot again.
    EXPECT_EQ(fileText(*formatter), first.left(first.size() - int(strlen(kHtmlFoot))) + second + kHtmlFoot);
}

TEST_F(TableFormatterTest, HtmlToAStreamThatCannotBeCutGetsTheWholeTable)
{
    // There is no OutputFile, so the stream added below is the only target.
    auto element = xml("<OutputLog><Format>html</Format><OneValuePerRow>T</OneValuePerRow>"
                       "<DataSources><Label>L</Label></DataSources></OutputLog>");
    TableDataFormatter formatter(element.get());
    jovString target;
    jovStringOutputStream stream(&target, false);
    formatter.addOutputStream(&stream, false);

    formatter.addData(row({{"x"}}));
    formatter.writeFormatterData();
    formatter.addData(row({{"y"}}));
    // The first row was deleted after the first write, yet the target must end up with both rows
    // between one head and one foot.
    formatter.writeFormatterData();
    // With one value per row, the label takes the first cell of each HTML row in place of a head
    // line.
    const jovString rowX = "\t\t<tr>\n\t\t\t\t<td>L</td>\n\t\t\t\t<td>x</td>\n\t\t</tr>\n";
    const jovString rowY = "\t\t<tr>\n\t\t\t\t<td>L</td>\n\t\t\t\t<td>y</td>\n\t\t</tr>\n";
    EXPECT_EQ(target, jovString(kHtmlHead) + rowX + rowY + kHtmlFoot);
}

TEST_F(TableFormatterTest, AStreamThatDoesNotOpenLosesNothing)
{
    const std::string body = "<DataSources><Timestep/></DataSources>";
    const std::string text = "<OutputLog><OutputFile>" + dir.path().toStdString() +
                             "/missing-folder/log.txt</OutputFile>" + body + "</OutputLog>";
    // The folder is missing, so the log's file cannot be opened until the test creates it further
    // down. No Model is named, so the log follows the default model, which step() drives.
    auto element = xml(text.c_str());
    TableDataFormatter formatter(element.get());
    step(4);
    EXPECT_FALSE(formatter.writeFormattedData(formatter.getOutputStreams()[0].first, 0));
    EXPECT_EQ(formatter.getDataPacketRows(), 1);
    // A failed attempt must not use up the first write, or the file would later lack its head
    // line.
    EXPECT_TRUE(formatter.isFirstWritePending());
    // Nor does the write that a reset asks for, which then clears nothing.
    EXPECT_FALSE(formatter.writeFormatterData());
    // A reset normally writes and then clears; clearing after a failed write would lose the only
    // copy of the row.
    Broadcaster::Broadcast("SimulationReset", "pond");
    EXPECT_EQ(formatter.getDataPacketRows(), 1);
    // The value -1 says that no stored row has been written yet.
    EXPECT_EQ(formatter.getLastWrittenRow(), -1);

    ASSERT_TRUE(QDir().mkpath(dir.path() + "/missing-folder"));
    // The same formatter opens the file now, without being configured again, and delivers the head
    // and the row held since timestep 4.
    EXPECT_TRUE(formatter.writeFormatterData());
    EXPECT_EQ(fileText(formatter), QByteArray("Timestep\t\n4\t\n"));
}

TEST_F(TableFormatterTest, EveryStreamGetsTheRowsBeforeTheyAreDeleted)
{
    auto formatter = make("<DataSources><Label>v</Label></DataSources>");
    jovString copy;
    jovStringOutputStream second(&copy, false);
    // Added after the file's own stream, so it is served second; deleting the rows after the first
    // stream would leave it empty.
    formatter->addOutputStream(&second, false);
    formatter->addData(row({{"1"}}));
    formatter->writeFormatterData();
    EXPECT_EQ(fileText(*formatter), QByteArray("v\t\n1\t\n"));
    // The head line goes to the log's file but not to this stream, which receives the row alone.
    EXPECT_EQ(copy, jovString("1\t\n"));
    EXPECT_EQ(formatter->getDataPacketRows(), 0);
}

TEST_F(TableFormatterTest, LogFilesAreNamedWithTheStampBeforeTheirEnding)
{
    const struct {
        const char *path;
        const char *expected;
    } cases[] = {
        {"out.csv", "out-S.csv"},
        {"data.txt", "data-S.txt"},
        {"results", "results-S.log"},
        {"archive.tar.gz", "archive.tar-S.gz"},
        {"notes.markdown", "notes.markdown-S.log"}, // no dot in the last five characters
        {"a.b/c", "a.b/c-S.log"},                   // a folder's dot is no ending
        {"logs/x.y/ab", "logs/x.y/ab-S.log"},
        {"", "-S.log"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TableDataFormatter::stampedFileName(c.path, "-S."), jovString(c.expected)) << c.path;

    // The leading dash and the final dot belong to the stamp, as stampedFileName relies on them to
    // join the parts of the name.
    const QRegularExpression stamp("^-\\d{4}-\\d{2}-\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}\\.$");
    EXPECT_TRUE(stamp.match(TableDataFormatter::currentFileStamp().toQString()).hasMatch());

    auto formatter = make("", "run.csv");
    const QString name = formatter->getOutputFileName().toQString();
    // The pattern leaves no place for a number after the seconds, which holds because this is the
    // only log named "run" here.
    EXPECT_TRUE(QRegularExpression("/run-\\d{4}-\\d{2}-\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}\\.csv$").match(name).hasMatch())
        << name.toStdString();
}

TEST_F(TableFormatterTest, ConfigurationReadsItsElements)
{
    auto defaults = xml("<DataFormatter/>");
    // An element without children gives the defaults, under which clearing, writing on reset and
    // deleting on write are all on.
    TableDataFormatter plain(defaults.get());
    EXPECT_EQ(plain.getFormat(), TableDataFormatter::kTextFormat);
    EXPECT_TRUE(plain.getClearOnReset() && plain.getWriteOnReset() && plain.getDeleteDataOnWrite());
    EXPECT_FALSE(plain.getVerticalArrays() || plain.getOneValuePerRow());
    // Zero sets no limit on the stored rows.
    EXPECT_EQ(plain.getMaxStoredRows(), 0);
    EXPECT_TRUE(plain.getOutputStreams().empty());
    EXPECT_TRUE(plain.getDataSources().empty());
    EXPECT_TRUE(plain.getColumnLabels().empty());
    EXPECT_TRUE(plain.updatesOncePerTimestep());
    EXPECT_EQ(plain.getDoStepperModel(), pond); // the default model

    // The flags are spelled in different ways on purpose: "true" and "TRUE" switch on, "False" and
    // "nope" switch off. A flag that is absent keeps its default instead, which for three of them
    // is true.
    auto element = xml("<DataFormatter><Model>lake</Model><Format>Html</Format><MaxStoredRows>5</MaxStoredRows>"
                       "<VerticalArrays>true</VerticalArrays><ClearOnReset>False</ClearOnReset>"
                       "<WriteOnReset>TRUE</WriteOnReset><DeleteDataOnWrite>nope</DeleteDataOnWrite>"
                       "<DataSources><Timestep/><RunCount/><DataHolder><Id>h</Id></DataHolder>"
                       "<Label>first</Label><Label>second</Label></DataSources></DataFormatter>");
    TableDataFormatter configured(element.get());
    EXPECT_EQ(configured.getFormat(), TableDataFormatter::kHtmlFormat);
    EXPECT_EQ(configured.getMaxStoredRows(), 5);
    EXPECT_TRUE(configured.getVerticalArrays());
    EXPECT_FALSE(configured.getClearOnReset());
    EXPECT_TRUE(configured.getWriteOnReset());
    EXPECT_FALSE(configured.getDeleteDataOnWrite());
    EXPECT_EQ(configured.getModel(), lake);
    // Labels are counted apart from the data sources: two labels stand beside three sources.
    EXPECT_EQ(configured.getColumnLabels(), (std::vector<jovString>{"first", "second"}));
    // Owned exactly when not a data holder.
    ASSERT_EQ(configured.getDataSources().size(), 3u);
    EXPECT_TRUE(configured.getDataSources()[0].second);
    EXPECT_TRUE(configured.getDataSources()[1].second);
    EXPECT_FALSE(configured.getDataSources()[2].second);

    // A third packet has no label: an empty cell and an empty key.
    configured.addData(row({{"a"}, {"b"}, {"c"}}));
    jovDataPacket labels;
    configured.getSuggestedDataLabels(labels);
    EXPECT_EQ(labels.getStringVector(jovDataPacket::kDefaultKey), (std::vector<jovString>{"first", "second"}));
    jovDataPacket table;
    configured.getCurrentDataValues(table);
    // The packet is keyed by column label, so the column without one is found under the empty key.
    EXPECT_EQ(table.getStringVector(""), std::vector<jovString>{"c"});
}

TEST_F(TableFormatterTest, TheWholeTableAsOnePacket)
{
    auto formatter = make("<DataSources><Label>A</Label><Label>B</Label></DataSources>");
    formatter->addData(row({{"1"}, {"x"}}));
    formatter->addData(row({{"2"}, {"y"}}));
    jovDataPacket table;
    // Each label becomes a key that holds its column from top to bottom, so A collects "1" and "2"
    // from two different rows.
    formatter->getCurrentDataValues(table);
    EXPECT_EQ(table.getStringVector("A"), (std::vector<jovString>{"1", "2"}));
    EXPECT_EQ(table.getStringVector("B"), (std::vector<jovString>{"x", "y"}));
    // Strings also count, converted, as floats, ints and bools.
    EXPECT_EQ(table.getFloatVector("A", false), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(table.getIntVector("A", false), (std::vector<int>{1, 2}));
    // As a bool "y" converts to true and "x" to false, which is a wider rule than the one for the
    // configuration's flags, where "yes" does not count.
    EXPECT_EQ(table.getBoolVector("B", false), (std::vector<bool>{false, true}));
    EXPECT_EQ(formatter->getDataPacketRows(), 0); // taken, as by a write
}

TEST_F(TableFormatterTest, AnIndividualTraitWithoutIndividualsLeavesNoCell)
{
    auto formatter = make("<DataSources><Timestep/><IndividualTrait><Site>Meadow</Site><Species>Rabbit</Species>"
                          "<Trait>Size</Trait></IndividualTrait><RunCount/></DataSources>");
    // No sizes are set yet, so the fake returns an empty list and the column adds nothing, not
    // even an empty cell.
    step(5);
    sites.individualValues["Size"] = {"1", "2"};
    step(6);
    formatter->writeFormatterData();
    // In the first row the run count 0 therefore moves under "Size"; in the second, two sizes push
    // it one cell past its own label.
    EXPECT_EQ(fileText(*formatter), QByteArray("Timestep\tSize\tRunCount\t\n5\t0\t\n6\t1\t2\t0\t\n"));
}

TEST_F(TableFormatterTest, IdsNameTheFormatterAndTheLabsListForgetsDeletedOnes)
{
    auto log = xml("<Lab><DataFormatter><Id>second</Id></DataFormatter><OutputLog><Id>first</Id></OutputLog>"
                   "<OutputLog><Id>shared</Id></OutputLog><DataFormatter><Id>shared</Id></DataFormatter></Lab>");
    // The order is not that of the document: indexes 0 and 1 are the output logs "first" and
    // "shared", 2 and 3 the data formatters "second" and "shared".
    auto loaded = TableDataFormatter::loadTableDataFormatters(log.get());
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[0]->getFormatterId(), jovString("first")); // "OutputLog" children first
    EXPECT_EQ(loaded[2]->getFormatterId(), jovString("second"));
    EXPECT_EQ(TableDataFormatter::getTableDataFormatters().size(), 4u);
    EXPECT_EQ(jovDataFormatter::getDataFormatter("first"), loaded[0]);
    // One id serves both lookups, since a formatter is itself a source of data packets.
    EXPECT_EQ(jovDataPacketSource::getDataPacketSource("first"), loaded[0]);

    // The later formatter under "shared" replaces the earlier in the registry;
    // both stay in the lab's list.
    EXPECT_EQ(jovDataFormatter::getDataFormatter("shared"), loaded[3]);
    // The flag is fetched before the deletion, so it can be read when the formatter no longer
    // exists.
    auto firstAlive = loaded[0]->aliveFlag();
    jovDataFormatter::deleteFormatter("first");
    EXPECT_FALSE(*firstAlive);
    EXPECT_EQ(TableDataFormatter::getTableDataFormatters().size(), 3u);
    // The registry holds "second" and the later "shared" at this point; the earlier "shared" was
    // displaced from it and so survives in the list.
    jovDataFormatter::deleteAllFormatters();
    EXPECT_EQ(TableDataFormatter::getTableDataFormatters().size(), 1u); // the one no longer registered
    TableDataFormatter::clearTableDataFormatters();
    EXPECT_TRUE(TableDataFormatter::getTableDataFormatters().empty());

    // Null is accepted and loads nothing.
    EXPECT_TRUE(TableDataFormatter::loadTableDataFormatters(nullptr).empty());
}

TEST_F(TableFormatterTest, RowLimitAndDisabledFormatter)
{
    auto formatter = make("<MaxStoredRows>2</MaxStoredRows><DataSources><Timestep/></DataSources>");
    for (int t = 1; t <= 4; ++t)
        step(t);
    // Steps 1 to 4 with room for two rows leave 3 and 4, because the oldest row makes way for the
    // newest.
    EXPECT_EQ(formatter->getDataPacketRows(), 2);
    formatter->setEnabled(false);
    // A disabled formatter takes no row but keeps those it has; otherwise 5 would push out 3 in
    // the file below.
    step(5);
    EXPECT_EQ(formatter->getDataPacketRows(), 2);
    formatter->setEnabled(true);
    formatter->writeFormatterData();
    EXPECT_EQ(fileText(*formatter), QByteArray("Timestep\t\n3\t\n4\t\n"));
}

// A row is the page's when its data is: a holder a page wrote, any value of
// a page's model or of a model a page's text was written into, a row added
// with no mark. The file such a row is written to is listed as a page's
// file, and the formatter's packet is a page's text to whoever reads it; a
// file written anew from the lab's own rows is the lab's again (a model
// keeps the page's text it took in). The marks leave with the rows the limit
// drops.
TEST_F(TableFormatterTest, RowsAndWhatIsMadeOfThemAreThePagesWhenTheirDataIs)
{
    // Asks by file name whether the file counts as one a page could have written; the name must be
    // the formatter's present one.
    const auto listed = [](const TableDataFormatter &formatter) {
        return pagefiles::pageCouldHaveWritten(formatter.getOutputFileName(), pagefiles::WriteRoom());
    };
    const struct {
        const char *what;
        const char *sources;
        bool pageModel;
        bool pageHolder;
        bool unmarked; // the row is added with no mark, not taken
        bool page;
        bool pageText = false; // a page's text was written into the model's text parameter
    } cases[] = {
        {"a holder the page wrote", "<DataHolder><Id>TfNote</Id></DataHolder>", false, true, false, true},
        {"a holder the lab wrote", "<DataHolder><Id>TfNote</Id></DataHolder>", false, false, false, false},
        {"the lab's model", "<Timestep/><Stat><StatisticID>Count</StatisticID></Stat>", false, false, false, false},
        {"a page's model", "<Timestep/><Stat><StatisticID>Count</StatisticID></Stat>", true, false, false, true},
        {"a page's model, the lab's holder", "<DataHolder><Id>TfNote</Id></DataHolder>", true, false, false, true},
        {"a row of no mark", "<Timestep/>", false, false, true, true},
        {"the lab's model holding a page's text", "<Parameter><Id>TfLabel</Id></Parameter><Timestep/>", false, false,
         false, true, true},
        {"the lab's model, its own text", "<Parameter><Id>TfLabel</Id></Parameter><Timestep/>", false, false, false,
         false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set in both directions, so that a page's model in one case does not carry over to the
        // next.
        pond->setFromPage(c.pageModel);
        // The raw pointer is kept for the note below, while the model's map takes ownership and
        // destroys the previous case's value.
        auto *label = new jovTools::jovStringValue("TfLabel", "a b");
        pond->values["TfLabel"].reset(label);
        pond->noteTextWritten(label, c.pageText);
        if (c.pageHolder) {
            // The holder's write counts as the page's only while this scope exists, so it must
            // stand before the write and end with the block.
            const pageaccess::PageScope page;
            jovDataHolder::setDataHolderValue("TfNote", "a b", "");
        } else {
            // Writing the same text outside a scope makes the holder the lab's again, which the
            // second case needs after the first.
            jovDataHolder::setDataHolderValue("TfNote", "a b", "");
        }
        auto formatter = make(std::string("<DataSources>") + c.sources + "</DataSources>",
                              ("marks" + std::to_string(n++) + ".txt").c_str());
        // Takes one row in the way the case asks for. By hand, addData is called without its
        // second argument, and such a row counts as a page's.
        const auto take = [&](int timestep) {
            if (c.unmarked)
                formatter->addData(row({{"a b"}}));
            else
                step(timestep);
        };
        take(1);
        ASSERT_EQ(formatter->getDataPacketRows(), 1);
        EXPECT_EQ(formatter->isPageRow(0), c.page);
        {
            // The watch must exist before the packet is read, as it reports what was taken in
            // during its lifetime.
            const jovDataHolder::PageTextWatch watch;
            jovDataPacket packet;
            formatter->getCurrentDataValues(packet);
            EXPECT_EQ(watch.tookIn(), c.page);
        }
        // Reading the packet took the first row away, so a second one is needed for the write to
        // have content.
        take(2);
        formatter->writeFormatterData();
        EXPECT_EQ(listed(*formatter), c.page);
        // Made anew from the lab's own rows, the file is the lab's.
        pond->setFromPage(false);
        // Written outside any page scope, so the holder's new text is the lab's.
        jovDataHolder::setDataHolderValue("TfNote", "c", "");
        // Without the removal, the next write would add to a file that may already hold a page's
        // rows.
        QFile::remove(formatter->getOutputFileName().toQString());
        // A row added by hand would be a page's again, so that case ends here.
        if (!c.unmarked) {
            step(3);
            formatter->writeFormatterData();
            // Only the model that took in a page's text still marks its rows; a page's model stops
            // doing so once setFromPage is false.
            EXPECT_EQ(listed(*formatter), c.pageText);
        }
        if (c.pageText) {
            // The next case's model took in nothing.
            formatter.reset();
            // The formatter was destroyed first, so it does not follow the replacement; pond is
            // moved because step() and the next case work through it.
            pond = new FakeModel();
            registry.addModel("pond", pond, true);
        }
    }

    // The limit drops the oldest rows with their marks.
    auto limited = make("<MaxStoredRows>1</MaxStoredRows>", "limited.txt");
    limited->addData(row({{"page"}}));
    // The false marks this row as the lab's. With room for one row it pushes out the page's row,
    // and no mark may stay behind.
    limited->addData(row({{"lab"}}), false);
    EXPECT_FALSE(limited->holdsPageRows());
    // The other way round, the page's row replaces the lab's and brings its mark with it.
    limited->addData(row({{"page"}}));
    EXPECT_TRUE(limited->holdsPageRows());
}

} // namespace
