// "configurechart", "configuretable" and "exportdata".
#include "LabWindowTestSupport.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "jovTools/base/jovGlobals.h"
#include "ui/charts/Chart.h"
#include "ui/charts/ChartViews.h"
#include "ui/charts/Table.h"
#include "ui/shell/InterfacePanel.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

using namespace labwindowtest;
using vornik::ActionManager;

namespace {

// A host whose one settable answer is the save folder: the other queries give null, false or an
// empty string, and the notifications do nothing. ActionManager gets a plain pointer to it, so the
// host has to stay alive until TearDown withdraws it.
class SaveHost : public vornik::ActionHost
{
public:
    ZylModel::VisibleModel *getModel(const jovString &) override { return nullptr; }
    void resetTimeout() override {}
    void stopSimulation(ZylModel::VisibleModel *) override {}
    bool inDevMode() const override { return false; }
    jovString getBaseDir() const override { return jovString(); }
    jovString getSaveDir() const override { return saveDir; }
    jovString getTempDir() const override { return jovString(); }
    void recordAction(vornik::Action *) override {}
    // The fixture points this at its temporary folder; the tests of a page's writes treat it as
    // the folder a page may write in.
    jovString saveDir;
};

// Stands in for the user at the program's file question. It notes what was asked, hands back the
// prepared path and reports success whatever that path is, so an empty answer plays a question
// that was confirmed without a path. The alerts the test looks at come from the AlertLog it
// extends.
class FileAnswers : public AlertLog
{
public:
    bool askForFile(bool, const jovString &title, const jovString &start, const jovString &, bool, bool,
                    jovString *path) override
    {
        // Title and start path are joined by a bar, so that one comparison checks both.
        asked.push_back(str(title) + "|" + str(start));
        *path = answer;
        // True even for an empty answer: the export itself has to notice that there is no path.
        return true;
    }
    std::vector<std::string> asked;
    // The test changes this between exports; the value held at the moment of the question is the
    // one handed out.
    jovString answer;
};

// Runs an action text as the program itself, not as a page; tests that need another origin call
// PerformAction directly. The tests below read 0 as accepted and 1 as failed, and 0 doesn't prove
// that something changed: the "Widget" and unknown series cases give 0 as well.
int perform(const std::string &text)
{
    return ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, vornik::ActionOrigin::Program);
}

// Gives each test a panel for its views, the registered chart commands, an initialised
// ActionManager and a host with a temporary save folder. The manager, its host pointer and the GUI
// flag are shared by the whole process, so whatever SetUp changes there TearDown has to undo, or
// the next test starts from this one's leavings.
class ChartActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), nullptr);
        vornik::registerChartCommands();
        // Remembered because the flag is global: TearDown puts back the value found here, not a
        // fixed one.
        hadGui = jovGlobals::gHasGui;
        jovGlobals::gHasGui = true; // the interface performer is made only with a window system
        ActionManager::Init();
        host.saveDir = jovString(dir.path());
        // The manager now points into the fixture, at a member that dies with it.
        ActionManager::setHost(&host);
    }
    void TearDown() override
    {
        // The host is withdrawn before the manager is released, and the panel goes last, so no
        // action can reach a host or a view that is being taken down.
        ActionManager::setHost(nullptr);
        ActionManager::Release();
        jovGlobals::gHasGui = hadGui;
        parent.reset();
    }
    // Builds the XML element of a view, with the id by which the action texts address it, and
    // makes the view from it. The view gets the panel as its parent and the tests don't delete it.
    // The element is moved into a list of the fixture first, so it stays alive after this call.
    template <class View> View *make(const char *name, const std::string &id, const std::string &body)
    {
        elements.push_back(xml(std::string("<") + name + "><ViewId>" + id + "</ViewId>" + screenRect(0, 0, 300, 200) +
                               body + "</" + name + ">"));
        // Takes the element back out of the list: the push above has moved it there, and a later
        // reallocation of the list moves the owning pointers, not the elements they point to.
        return new View(parent.get(), elements.back().get());
    }

    LabWindowScope window;
    bool hadGui = false;
    QTemporaryDir dir;
    SaveHost host;
    std::unique_ptr<vornik::InterfacePanel> parent;
    // Declared after the panel, so by member order alone the elements would be destroyed before
    // it. The explicit reset of the panel in TearDown turns that round, and the elements outlast
    // the panel.
    std::vector<std::unique_ptr<jovTools::jovXMLElement>> elements;
};

// The keys present decide what "configurechart" does: target with newtype replaces a part, target
// with delete removes it, newtype alone asks for a new part, and config alone goes to the chart
// itself. The steps work on one chart, so a later step sees what the earlier ones left.
TEST_F(ChartActionsTest, ConfigureChartReplacesDeletesAndCreates)
{
    auto *chart = make<vornik::Chart>("Chart", "AcChart",
                                      "<ValueAxis>{title:Time}{alignment:bottom}</ValueAxis>"
                                      "<LineSeries>{name:Rabbits}{data:0,1; 2,3}</LineSeries>");
    // The target names the axis by its old title and the config gives the new one. Afterwards
    // "Time" must find nothing, which shows that the old axis is gone and not merely joined by a
    // second one.
    EXPECT_EQ(perform("action=configurechart*chart=AcChart*target=Time*newtype=ValueAxis*config={title:Days}{max:9}"), 0);
    EXPECT_EQ(chart->getAxisWithTitle("Time"), nullptr);
    // The cast gives null both for a missing axis and for one of another kind, so the check below
    // covers the two at once.
    auto *days = qobject_cast<QtCharts::QValueAxis *>(chart->getAxisWithTitle("Days"));
    ASSERT_NE(days, nullptr);
    EXPECT_DOUBLE_EQ(days->max(), 9);

    EXPECT_EQ(perform("action=configurechart*chart=AcChart*target=Rabbits*delete=true"), 0);
    EXPECT_EQ(chart->getSeriesWithName("Rabbits"), nullptr);
    // Axes and series are counted together because "Widget" names neither: the action is accepted
    // with 0, and no part of either sort may be added.
    const int parts = chart->chart()->axes().size() + chart->chart()->series().size();
    EXPECT_EQ(perform("action=configurechart*chart=AcChart*newtype=Widget*config={title:W}"), 0);
    EXPECT_EQ(chart->chart()->axes().size() + chart->chart()->series().size(), parts);
    EXPECT_EQ(perform("action=configurechart*chart=AcChart*config={title:Pond}"), 0);
    EXPECT_EQ(chart->chart()->title(), "Pond");
    // In contrast to "Widget", a name that speaks of a series but matches no known kind is
    // reported as a failure.
    EXPECT_EQ(perform("action=configurechart*chart=AcChart*newtype=NoSuchSeries*config={name:x}"), 1);
}

// Exports one table and one pie to the clipboard, to files picked at the question, to a path
// written in the action and finally for a page. The order matters: the start folder checked at the
// second question comes from the file chosen at the first.
TEST_F(ChartActionsTest, ExportDataToClipboardAndFiles)
{
    FileAnswers answers;
    auto *table = make<vornik::Table>("Table", "AcTable", "<Configuration>{rows:2}{columns:2}</Configuration>");
    make<vornik::Chart>("Chart", "AcChart2", "<PieSeries>{name:Pie}{data:A,10; B,20}</PieSeries>");
    // Data is given column by column: A holds 1,3 and B holds 2,4. The CSV is written row by row,
    // which gives 1,2 and then 3,4 under the header A,B.
    EXPECT_EQ(perform("action=configuretable*table=AcTable*config={data:(label=A)1,3; (label=B)2,4}"), 0);
    EXPECT_EQ(perform("action=configuretable*table=Nothing*config={rows:1}"), 1);
    EXPECT_EQ(table->exportTableData("csv"), "A,B\n1,2\n3,4\n");

    // The table wins over the chart.
    EXPECT_EQ(perform("action=exportdata*table=AcTable*chart=AcChart2*format=csv"), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A,B\n1,2\n3,4\n");
    // Without a format the pie comes out in the same text form in which its data was configured.
    EXPECT_EQ(perform("action=exportdata*chart=AcChart2*series=Pie"), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A,10; B,20");
    // An unknown series is no failure: the action gives 0 and empties the clipboard. That the
    // pie's text from the step before is gone shows that the export did run.
    EXPECT_EQ(perform("action=exportdata*chart=AcChart2*series=Nothing"), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");

    // Nothing has made this folder yet, so the export has to create it on the way to first.csv.
    const QString sub = dir.path() + "/sub";
    answers.answer = jovString(sub + "/first.csv");
    EXPECT_EQ(perform("action=exportdata*table=AcTable*format=csv*savefile=CHOOSE_FILE"), 0);
    // The second question is expected to start in "sub", where the first file went, although its
    // own answer leads back to the save folder.
    answers.answer = jovString(dir.path() + "/second.csv");
    EXPECT_EQ(perform("action=exportdata*table=AcTable*format=csv*savefile=CHOOSE_FILE"), 0);
    // Stops the test here if a question is missing, since the second entry is read next.
    ASSERT_EQ(answers.asked.size(), 2u);
    // The save folder only before any export of the run.
    EXPECT_TRUE(answers.asked[1] == "Export file|" + sub.toStdString() + "/data.csv") << answers.asked[1];
    QFile first(sub + "/first.csv");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "A,B\n1,2\n3,4\n");

    // A path in savefile, in place of CHOOSE_FILE, is itself the target.
    const QString direct = dir.path() + "/direct.txt";
    EXPECT_EQ(perform("action=exportdata*table=AcTable*savefile=" + direct.toStdString()), 0);
    EXPECT_TRUE(QFile::exists(direct));

    // The question is answered with success but no path. The export must fail with 1 and raise an
    // alert, whose text ends after the colon because there is no path to name.
    answers.answer = jovString();
    EXPECT_EQ(perform("action=exportdata*table=AcTable*savefile=CHOOSE_FILE"), 1);
    ASSERT_FALSE(answers.alerts.empty());
    EXPECT_EQ(answers.alerts.back(), "|Unable to save file: "); // an empty message shows the title as the message
    // A missing table fails the action, unlike the missing series above.
    EXPECT_EQ(perform("action=exportdata*table=Nothing"), 1);

    // A page writes only inside the save folder.
    QTemporaryDir outside;
    // A second temporary folder, beside the save folder and not below it.
    const std::string elsewhere = (outside.path() + "/page.txt").toStdString();
    EXPECT_EQ(ActionManager::PerformAction(jovString(("action=exportdata*table=AcTable*savefile=" + elsewhere).c_str()),
                                           nullptr, false, vornik::ActionOrigin::Page),
              1);
    // The result alone wouldn't do: a refusal that came after the file was opened would still
    // leave an empty file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(elsewhere)));
    // The same action with a path inside the save folder succeeds, so the refusal above was due to
    // the place and not to the page as such.
    const std::string inside = (dir.path() + "/page.txt").toStdString();
    EXPECT_EQ(ActionManager::PerformAction(jovString(("action=exportdata*table=AcTable*savefile=" + inside).c_str()),
                                           nullptr, false, vornik::ActionOrigin::Page),
              0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(inside)));
    // Nor through a link: the page's path is taken as written, and no link
    // below the save folder is followed.
    ASSERT_TRUE(QFile::link(outside.path(), dir.path() + "/out-link"));
    // The two links fail for opposite reasons. "out-link" is written as a path inside the save
    // folder but leads out of it; "in-link" leads into the save folder but is written as a path
    // outside it.
    ASSERT_TRUE(QFile::link(dir.path(), outside.path() + "/in-link"));
    for (const QString &target : {dir.path() + "/out-link/linked.txt", outside.path() + "/in-link/linked.txt"}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(ActionManager::PerformAction(jovString("action=exportdata*table=AcTable*savefile=") + jovString(target),
                                               nullptr, false, vornik::ActionOrigin::Page),
                  1);
    }
    // Looks at the real folders behind the links: a write through "out-link" would land in the
    // outside folder, one through "in-link" in the save folder.
    EXPECT_FALSE(QFile::exists(outside.path() + "/linked.txt"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/linked.txt"));
}

// A page's "configurechart" is bounded as its writes into a series' holder:
// 20,001 points are refused and told, the lab's own are taken.
TEST_F(ChartActionsTest, APagesConfigureChartIsBounded)
{
    // Starts with two points, so that a refused write can be told from one that emptied the
    // series.
    auto *chart =
        make<vornik::Chart>("Chart", "AcBoundChart", "<LineSeries>{name:Bounded}{data:0,1; 2,3}</LineSeries>");
    std::string xs;
    // The upper bound is included: the values run from 0 to 20000, which makes 20,001, one more
    // than a page may give.
    for (int i = 0; i <= 20000; ++i)
        xs += (i > 0 ? "," : "") + std::to_string(i);
    // The same list serves as x and y values, so the two lists have equal length and make 20,001
    // points.
    const std::string action =
        "action=configurechart*chart=AcBoundChart*target=Bounded*config={data:" + xs + "; " + xs + "}";
    // The page has to come first. Its refused write leaves the two points, and the lab's write
    // then puts in 20,001; the other way round the series would already be full and the count
    // would say nothing about the refusal.
    for (const vornik::ActionOrigin origin : {vornik::ActionOrigin::Page, vornik::ActionOrigin::View}) {
        SCOPED_TRACE(vornik::actionOriginName(origin));
        const bool page = origin == vornik::ActionOrigin::Page;
        testing::internal::CaptureStderr();
        // A refused write still gives 0, so the refusal shows only in the series and on standard
        // error.
        EXPECT_EQ(ActionManager::PerformAction(jovString(action.c_str()), nullptr, false, origin), 0);
        const std::string told = testing::internal::GetCapturedStderr();
        auto *line = qobject_cast<QtCharts::QLineSeries *>(chart->getSeriesWithName("Bounded"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->count(), page ? 2 : 20001);
        // The search result is compared with the origin, which checks both directions: the page's
        // write is told, and the lab's write of the same data is not.
        EXPECT_EQ(told.find("Refused (page): chart AcBoundChart, series Bounded: a page gives a chart series at most "
                            "20,000 points")
                      != std::string::npos,
                  page)
            << told;
    }
}

// A page's texts are drawn as their characters (escaped for the chart
// library) and read back as the page gave them wherever the program looks
// them up or writes them out: a series by its name, an axis by its title, a
// bar category by its name, the series' holder and its export. The lab's
// own texts go in as they stand.
TEST_F(ChartActionsTest, APagesTextsReadBackAsGiven)
{
    // The lab's bar series gets its markup through XML entities, so the name that reaches the
    // chart is the plain markup text. It has no data yet; its bar set is made further down by the
    // lab's own write.
    auto *chart = make<vornik::Chart>("Chart", "AcTextChart",
                                      "<ValueAxis>{title:Time}</ValueAxis><BarCategoryAxis>{title:Kinds}"
                                      "</BarCategoryAxis><BarSeries>{name:&lt;u&gt;Lab&lt;/u&gt;}</BarSeries>");
    // Targets, configurations and series names hold signs such as ampersands and quotes, so they
    // are encoded before they join an action text.
    auto encoded = [](const std::string &text) { return vornik::Action::encodeLiteralText(jovString(text.c_str())); };
    // An empty target with a newtype among the extra keys creates a series. The extra keys are
    // appended without encoding, because they are part of the action's own syntax.
    auto configure = [&](vornik::ActionOrigin origin, const std::string &target, const std::string &config,
                         const char *more = "") {
        const jovString action = jovString("action=configurechart*chart=AcTextChart*target=") + encoded(target)
                                 + "*config=" + encoded(config) + more;
        return ActionManager::PerformAction(action, nullptr, false, origin);
    };
    auto page = [&](const std::string &target, const std::string &config, const char *more = "") {
        return configure(vornik::ActionOrigin::Page, target, config, more);
    };
    // Reads the export back from the clipboard, so each call replaces what the clipboard held. It
    // runs as the program, whichever side made the series.
    auto exported = [&](const std::string &series) {
        const jovString action = jovString("action=exportdata*chart=AcTextChart*series=") + encoded(series);
        EXPECT_EQ(ActionManager::PerformAction(action, nullptr, false, vornik::ActionOrigin::Program), 0);
        return QGuiApplication::clipboard()->text().toStdString();
    };
    const std::string name = "a<b & \"c\"";
    // The form the chart library is expected to hold. Lookups go on using the plain name, so the
    // program has to translate between the two in both directions.
    const QString drawnName = QString::fromStdString(name).toHtmlEscaped();

    // A series the page makes under its name, with its slices.
    EXPECT_EQ(page("", "{name:" + name + "}{data:x<y & z,1; <i>w</i>,2}", "*newtype=PieSeries"), 0);
    // Found by the plain name, though the series itself carries the escaped one.
    auto *pie = qobject_cast<QtCharts::QPieSeries *>(chart->getSeriesWithName(jovString(name.c_str())));
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->name(), drawnName);
    ASSERT_EQ(pie->count(), 2);
    EXPECT_EQ(pie->slices()[0]->label(), "x&lt;y &amp; z");
    // The holder is registered under the plain name too, and gives the slices' labels back
    // unescaped.
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue(jovString(name.c_str()))), "x<y & z,1; <i>w</i>,2");
    EXPECT_EQ(exported(name), "x<y & z,1; <i>w</i>,2");

    // An axis the page titles, found by that title by the action and by a
    // series' axis key.
    EXPECT_EQ(page("Time", "{title:t<1 & 2}"), 0);
    // This pointer is kept, so the next step can show that the new title leads to the very same
    // axis and not to a fresh one.
    auto *time = qobject_cast<QtCharts::QValueAxis *>(chart->getAxisWithTitle("t<1 & 2"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->titleText(), "t&lt;1 &amp; 2");
    EXPECT_EQ(page("t<1 & 2", "{max:7}"), 0);
    EXPECT_DOUBLE_EQ(time->max(), 7);
    EXPECT_EQ(page("", "{name:L<1}{data:0,1; 0,1}{axisX:t<1 & 2}", "*newtype=LineSeries"), 0);
    QtCharts::QAbstractSeries *line = chart->getSeriesWithName("L<1");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->attachedAxes().contains(time));

    // Bar sets: the page's label, and the page's series name they fall back
    // on; the lab's series name, markup and all.
    EXPECT_EQ(page("", "{name:<u>B</u>}{data:1,2}", "*newtype=BarSeries"), 0);
    auto *bars = qobject_cast<QtCharts::QBarSeries *>(chart->getSeriesWithName("<u>B</u>"));
    ASSERT_NE(bars, nullptr);
    // The data carried no label, so the set shows the series' name, escaped once and not twice.
    EXPECT_EQ(bars->barSets()[0]->label(), "&lt;u&gt;B&lt;/u&gt;");
    // Compares only the first 20 characters: after the label a colour group begins, whose values
    // are not this test's concern.
    EXPECT_EQ(exported("<u>B</u>").substr(0, 20), "(label=<u>B</u>) (co");
    EXPECT_EQ(page("<u>B</u>", "{data:(label=q&r)3}"), 0);
    EXPECT_EQ(bars->barSets()[0]->label(), "q&amp;r");
    EXPECT_EQ(exported("<u>B</u>").substr(0, 16), "(label=q&r) (col");
    // The lab's write gives the series its first bar set, whose label falls back on the series'
    // name with the markup left as it is.
    EXPECT_EQ(configure(vornik::ActionOrigin::View, "<u>Lab</u>", "{data:1}"), 0);
    auto *lab = qobject_cast<QtCharts::QBarSeries *>(chart->getSeriesWithName("<u>Lab</u>"));
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->name(), "<u>Lab</u>");
    EXPECT_EQ(lab->barSets()[0]->label(), "<u>Lab</u>");

    // Bar categories, one named by the page's text.
    EXPECT_EQ(page("Kinds", "{categories:p<q,r&s,t}"), 0);
    auto *kinds = qobject_cast<QtCharts::QBarCategoryAxis *>(chart->getAxisWithTitle("Kinds"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->categories(), (QStringList{"p&lt;q", "r&amp;s", "t"}));
    // The minimum is named by the page's plain text and must still be matched to the category
    // stored in its escaped form.
    EXPECT_EQ(page("Kinds", "{min:r&s}"), 0);
    EXPECT_EQ(kinds->min(), "r&amp;s");

    // Deleted by its name.
    EXPECT_EQ(page(name, "", "*delete=true"), 0);
    EXPECT_EQ(chart->getSeriesWithName(jovString(name.c_str())), nullptr);
}

// A page's "configuretable" gives a table at most a million cells: a larger
// size is refused and told on standard error, the rest of the configuration
// applies; the lab's own size is taken, and so is a page's within the bound.
TEST_F(ChartActionsTest, APagesTableSizeIsBoundedAndTold)
{
    auto *table = make<vornik::Table>("Table", "AcSizedTable", "<Configuration>{rows:2}{columns:2}</Configuration>");
    // The cases run in order on one table, so the expected size is also the starting point of the
    // next case. That is why "columns:1001" alone is refused: with the 1000 rows left by the case
    // before it would make 1,001,000 cells.
    const struct
    {
        const char *config;
        vornik::ActionOrigin origin;
        // The size after the action, not the size asked for. A product alone would not do as the
        // bound: a hundred million rows with no columns has no cells and is refused all the same.
        int rows, columns;
        bool told;
    } cases[] = {
        {"{rows:1000}{columns:1001}{showGrid:true}", vornik::ActionOrigin::Page, 2, 2, true},
        {"{rows:100000000000}", vornik::ActionOrigin::Page, 2, 2, true},
        {"{rows:100000000}{columns:0}", vornik::ActionOrigin::Page, 2, 2, true},
        {"{rows:1000}{columns:1000}", vornik::ActionOrigin::Page, 1000, 1000, false},
        {"{columns:1001}", vornik::ActionOrigin::Page, 1000, 1000, true},
        {"{rows:1000}{columns:1001}", vornik::ActionOrigin::View, 1000, 1001, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.config) + " " + vornik::actionOriginName(c.origin));
        // Switched off before each case, so that a grid seen afterwards was switched on by this
        // case's configuration.
        table->setShowGrid(false);
        testing::internal::CaptureStderr();
        // Refused or taken, the action gives 0; the table's size and the message tell the two
        // apart.
        EXPECT_EQ(ActionManager::PerformAction(jovString("action=configuretable*table=AcSizedTable*config=") + c.config,
                                               nullptr, false, c.origin),
                  0);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::make_pair(table->rowCount(), table->columnCount()), std::make_pair(c.rows, c.columns));
        EXPECT_EQ(told.find("Refused (page): table AcSizedTable, rows and columns: a page gives a table at most "
                            "1,000,000 cells")
                      != std::string::npos,
                  c.told)
            << told;
        // Applies to the first case, whose size is refused while its grid setting must still take
        // effect.
        if (std::string(c.config).find("showGrid") != std::string::npos) {
            EXPECT_TRUE(table->showGrid()) << "the rest applies";
        }
    }
}

} // namespace

// A table's data read from a file ("filedata") is read, for a page's
// configuration, only where pages read files: a file elsewhere, also one a
// link in the save folder leads to, leaves the table empty; the same file
// in the save folder, and the lab's own configuration, fill it.
TEST_F(ChartActionsTest, APagesTableReadsItsFileDataOnlyWherePagesRead)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QByteArray data = "(label=A)1,3; (label=B)2,4";
    // The same data goes into both places, so a difference in the result can come only from where
    // the file lies.
    for (const QString &path : {elsewhere.filePath("private.txt"), dir.filePath("notes.txt")}) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file is closed when it leaves the loop's scope, so the data is written out before
        // the table reads it.
        out.write(data);
    }
    // The link lies in the save folder, but the file it leads to does not.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("private.txt"), dir.filePath("link.txt")));
    auto *table = make<vornik::Table>("Table", "AcFileTable", "<Configuration>{rows:2}{columns:2}</Configuration>");
    const struct
    {
        QString file;
        vornik::ActionOrigin origin;
        bool filled;
    } cases[] = {
        {elsewhere.filePath("private.txt"), vornik::ActionOrigin::Page, false},
        {dir.filePath("link.txt"), vornik::ActionOrigin::Page, false},
        {dir.filePath("notes.txt"), vornik::ActionOrigin::Page, true},
        {elsewhere.filePath("private.txt"), vornik::ActionOrigin::View, true},
    };
    // The capture keeps the messages of the refused reads out of the test's output; its text is
    // fetched at the end and dropped, since this test judges by the table alone.
    testing::internal::CaptureStderr();
    for (const auto &c : cases) {
        const std::string label = c.file.toStdString() + " " + vornik::actionOriginName(c.origin);
        // Puts other data in first. Otherwise the last case would find the table already filled by
        // the case before and pass without reading its file.
        table->setData(jovString("(label=X)0"));
        ActionManager::PerformAction(
            jovString("action=configuretable*table=AcFileTable*config={filedata:") + jovString(c.file) + "}", nullptr,
            false, c.origin);
        // For a refused file it is enough that the table doesn't show the file's data; what it
        // shows instead is not pinned down.
        EXPECT_EQ(table->exportTableData("csv") == "A,B\n1,2\n3,4\n", c.filled)
            << label << ": " << str(table->exportTableData("csv"));
    }
    testing::internal::GetCapturedStderr();
}
