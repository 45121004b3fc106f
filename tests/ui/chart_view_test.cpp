// The chart view: chart and axis configuration, series kinds, their data
// holders and export.
#include "LabWindowTestSupport.h"

#include "jovTools/values/jovPageAccess.h"
#include "ui/charts/Chart.h"
#include "ui/shell/InterfacePanel.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

#include <functional>
#include <tuple>

using namespace labwindowtest;
using namespace QtCharts;
using jovTools::jovDataHolder;
using jovTools::jovString;
using vornik::Chart;

namespace {

// Data-set text of `count` sets: "s0,1; s1,1; ..." (pie slices, bar sets).
std::string sets(int count, const std::string &values = ",1")
{
    std::string text;
    // The separator goes before each set but the first, so the text doesn't end in an empty set.
    // With the default values, three sets read "s0,1; s1,1; s2,1".
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "; s" : "s") + std::to_string(i) + values;
    return text;
}

// Data-set text of a point series of `count` points.
std::string points(int count)
{
    std::string xs;
    for (int i = 0; i < count; ++i)
        xs += (i > 0 ? "," : "") + std::to_string(i);
    // The x list also serves as the y list, so the two match in length and give exactly the asked
    // number of points.
    return xs + "; " + xs;
}

jovString text(const std::string &text)
{
    return jovString(text.c_str());
}

// Writes through the data holder and not through the chart. Whether this counts as a page's write
// depends on the PageScope in force at the call.
void setHolder(const char *id, const std::string &value)
{
    jovDataHolder::setDataHolderValue(id, text(value));
}

// Null when no series has the name and also when the series is of another kind.
template <class Series> Series *seriesOf(Chart *chart, const char *name)
{
    return qobject_cast<Series *>(chart->getSeriesWithName(name));
}

// The same for an axis, looked up by its title; null for a missing axis or one of another kind.
template <class Axis> Axis *axisOf(Chart *chart, const char *title)
{
    return qobject_cast<Axis *>(chart->getAxisWithTitle(title));
}

// Holds the panel for the charts and the elements they are made from. The panel is dropped in
// TearDown, ahead of the elements, which member order alone would destroy first.
class ChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), nullptr);
        parent->setRect(jovTools::jovRect(0, 1000, 0, 800));
    }
    void TearDown() override { parent.reset(); }

    // Every chart gets the view id "ChChart", the name that appears in the messages on refused
    // writes. The element is kept in the fixture, so it outlives this call.
    Chart *make(const std::string &children)
    {
        elements.push_back(xml("<Chart><ViewId>ChChart</ViewId>" + screenRect(0, 0, 400, 300) + children + "</Chart>"));
        return new Chart(parent.get(), elements.back().get());
    }

    // Adds one axis through the same kind of element the chart reads as its child. The element
    // dies on return, so an axis must have taken what it needs by then. Null for an unknown kind.
    QAbstractAxis *axis(Chart *chart, const std::string &element)
    {
        auto e = xml(element);
        return chart->createAxis(e.get());
    }
    QAbstractSeries *series(Chart *chart, const std::string &element)
    {
        auto e = xml(element);
        return chart->createSeries(e.get());
    }
    // The chart as it is drawn at 300 by 200.
    QImage paint(Chart *chart)
    {
        // The chart is given its size and shown, and the waiting events are handled, before it is
        // drawn; without that the picture could be taken before the layout has followed the new
        // size.
        chart->resize(300, 200);
        parent->getWidget()->show();
        chart->show();
        QCoreApplication::processEvents();
        QImage image(chart->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // The qualified name picks the widget's own render, which draws into a paint device such
        // as this image.
        chart->QWidget::render(&image);
        return image;
    }

    LabWindowScope window;
    std::unique_ptr<vornik::InterfacePanel> parent;
    std::vector<std::unique_ptr<jovTools::jovXMLElement>> elements;
};

// Chart keys and theme names must match exactly. The key " title", with its leading space, is not
// taken as the title, and a theme name in lower case leaves the theme as it was.
TEST_F(ChartTest, ChartConfiguration)
{
    Chart *chart = make("<Configuration>{ShowLegend:false}{ title:X}</Configuration>");
    EXPECT_TRUE(chart->isViewableType("ChartType"));
    EXPECT_FALSE(chart->chart()->legend()->isVisible());
    EXPECT_EQ(chart->chart()->title(), "");
    const auto theme = chart->chart()->theme();
    chart->configureChart("{theme:chartthemedark}");
    EXPECT_EQ(chart->chart()->theme(), theme);
    chart->configureChart("{theme:ChartThemeDark}");
    EXPECT_EQ(chart->chart()->theme(), QChart::ChartThemeDark);

    // Three numbers are too few and change nothing; with four, one that isn't a number counts as 0
    // and the setting is still applied.
    const QMargins before = chart->chart()->margins();
    chart->configureChart("{margins:10,20,30}");
    EXPECT_EQ(chart->chart()->margins(), before);
    chart->configureChart("{margins:10,20,30,40}");
    EXPECT_EQ(chart->chart()->margins(), QMargins(10, 20, 30, 40));
    chart->configureChart("{margins:a,20,30,40}");
    EXPECT_EQ(chart->chart()->margins().left(), 0);
}

TEST_F(ChartTest, AxesOfEveryKind)
{
    Chart *chart = make("");
    // Colour parts run from 0 to 1, so 0,0,1 is the full blue that Qt writes as 0, 0, 255.
    QAbstractAxis *grid = axis(chart, "<ValueAxis>{title:G}{gridvisible:false}{gridcolor:0,0,1}</ValueAxis>");
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isGridLineVisible());
    EXPECT_EQ(grid->gridLineColor(), QColor(0, 0, 255));
    EXPECT_EQ(chart->getAxisWithTitle("G"), grid);

    QAbstractAxis *right = axis(chart, "<ValueAxis>{alignment:Right}{title:R}</ValueAxis>");
    EXPECT_EQ(right->alignment(), Qt::AlignRight);
    // An alignment that isn't recognised falls back to the bottom.
    QAbstractAxis *bottom = axis(chart, "<ValueAxis>{alignment:x}</ValueAxis>");
    EXPECT_EQ(bottom->alignment(), Qt::AlignBottom);
    // The alignment counts when the axis is created; configuring it later leaves the axis where it
    // is.
    chart->configureAxis(right, "{alignment:left}");
    EXPECT_EQ(right->alignment(), Qt::AlignRight);

    // Dates are written with dots in the time and an underscore before it, since a colon already
    // separates key and value. Both sides of the comparison below are read as local time, so the
    // test doesn't depend on the time zone.
    auto *dates = qobject_cast<QDateTimeAxis *>(axis(chart, "<DateTimeAxis>{max:2030-01-01_00.00.00}{min:2020-03-04_05.06.07}</DateTimeAxis>"));
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->min().toMSecsSinceEpoch(),
              QDateTime::fromString("2020-03-04T05:06:07", Qt::ISODate).toMSecsSinceEpoch());

    // A semicolon, where there is one, is the separator, and commas then belong to the names:
    // "a,b;c" gives two categories. Without a semicolon, commas separate.
    auto *bars = qobject_cast<QBarCategoryAxis *>(axis(chart, "<BarCategoryAxis>{categories:a,b;c}</BarCategoryAxis>"));
    EXPECT_EQ(bars->categories(), (QStringList{"a,b", "c"}));
    bars = qobject_cast<QBarCategoryAxis *>(axis(chart, "<BarCategoryAxis>{categories:a,b,c}</BarCategoryAxis>"));
    EXPECT_EQ(bars->categories(), (QStringList{"a", "b", "c"}));

    // Here each category is a label with the value at which it ends, so Low reaches up to 10 and
    // High from there to 20.
    auto *categories = qobject_cast<QCategoryAxis *>(axis(chart, "<CategoryAxis>{categories:Low,10;High,20}</CategoryAxis>"));
    EXPECT_EQ(categories->categoriesLabels(), (QStringList{"Low", "High"}));
    EXPECT_DOUBLE_EQ(categories->endValue("Low"), 10);
    EXPECT_DOUBLE_EQ(categories->endValue("High"), 20);

    EXPECT_NE(axis(chart, "<LogAxis>{base:2}</LogAxis>"), nullptr);
    // A bare "Axis" names no kind of axis, so nothing is created.
    EXPECT_EQ(axis(chart, "<Axis>{title:none}</Axis>"), nullptr);

    // A child named with both words is an axis only.
    const int seriesBefore = chart->chart()->series().size();
    // The child "AxisSeries" must not be counted twice, as an axis and as a series. One series is
    // left, the line; the second look at the first chart shows that making another one didn't
    // touch it.
    Chart *both = make("<AxisSeries>{name:Both}</AxisSeries><LineSeries>{name:L}</LineSeries>");
    EXPECT_EQ(both->chart()->series().size(), 1);
    EXPECT_EQ(both->getSeriesWithName("Both"), nullptr);
    EXPECT_EQ(chart->chart()->series().size(), seriesBefore);
}

// Follows one line series through its life: made from the configuration, read and written through
// its data holder, extended, reordered by a selection, restyled and deleted. Each step starts from
// the data the step before left.
TEST_F(ChartTest, LineSeriesDataHolderAndSelections)
{
    Chart *chart = make("<LineSeries>{name:Rabbits}{data:0,1,2; 5,7,9}</LineSeries>");
    auto *line = qobject_cast<QLineSeries *>(chart->getSeriesWithName("Rabbits"));
    ASSERT_NE(line, nullptr);
    // The first group holds the x values and the second the y values, paired by position.
    EXPECT_EQ(line->pointsVector(), (QVector<QPointF>{{0, 5}, {1, 7}, {2, 9}}));
    // No colour in the data: the record's dark grey, not a theme colour.
    EXPECT_EQ(line->color(), jovTools::jovColor(0.1f, 0.1f, 0.1f).toNativeColor());
    const jovString text = jovDataHolder::getDataHolderValue("Rabbits");
    EXPECT_TRUE(text.toByteArray().startsWith("(color=")) << text.toCString();
    EXPECT_TRUE(text.toByteArray().endsWith("0,1,2; 5,7,9")) << text.toCString();
    // Cuts out what stands between the first equals sign and the first closing bracket, which are
    // the colour's parts. The test wants four of them but leaves their values open.
    const jovString colourGroup = text.BeforeFirst(')').AfterFirst('=');
    EXPECT_EQ(colourGroup.toByteArray().split(',').size(), 4);

    jovDataHolder::setDataHolderValue("Rabbits", "3,4; 8,9");
    EXPECT_EQ(line->pointsVector(), (QVector<QPointF>{{3, 8}, {4, 9}}));
    // Appended data has the same two groups, so "5; 10" adds the one point (5, 10) and keeps the
    // rest.
    chart->configureSeries(line, "{appendData:5; 10}");
    EXPECT_EQ(line->pointsVector(), (QVector<QPointF>{{3, 8}, {4, 9}, {5, 10}}));

    // Goes back to three points, because the selection texts below are compared with these values.
    jovDataHolder::setDataHolderValue("Rabbits", "0,1,2; 5,7,9");
    auto *owner = vornik::ChartDataOwner::getChartDataOwner("Rabbits");
    ASSERT_NE(owner, nullptr);
    // Index 1 is the x group and index 2 the y group, and the order of the selection is kept: the
    // y values come first, and the colour now stands before the x values.
    owner->setDataSelections(jovString("INDEX:2,INDEX:1"));
    const jovString selected = jovDataHolder::getDataHolderValue("Rabbits");
    EXPECT_TRUE(selected.toByteArray().startsWith("5,7,9; (color=")) << selected.toCString();
    EXPECT_TRUE(selected.toByteArray().endsWith(") 0,1,2")) << selected.toCString();

    // The key is "lineWidth"; in lower case it is passed over without effect.
    const QPen before = line->pen();
    chart->configureSeries(line, "{linewidth:3}");
    EXPECT_EQ(line->pen().width(), before.width());
    chart->configureSeries(line, "{lineWidth:3}");
    EXPECT_EQ(line->pen().width(), 3);

    // A series without a name has no data holder.
    QAbstractSeries *unnamed = series(chart, "<ScatterSeries>{data:1;2}</ScatterSeries>");
    // The series itself is made all the same; only the registration under an empty name must not
    // happen.
    ASSERT_NE(unnamed, nullptr);
    EXPECT_FALSE(jovDataHolder::exists("", ""));

    // Deleting the series also ends its registration as data owner. Otherwise a lookup by the name
    // would lead to a series that is gone. Its export is then an empty text, not an error.
    EXPECT_TRUE(chart->deleteSeries(line));
    EXPECT_EQ(chart->getSeriesWithName("Rabbits"), nullptr);
    EXPECT_EQ(vornik::ChartDataOwner::getChartDataOwner("Rabbits"), nullptr);
    EXPECT_EQ(chart->exportSeriesData("Rabbits", ""), "");
}

TEST_F(ChartTest, BarBoxAndPieSeries)
{
    Chart *chart = make("");
    auto *bars = qobject_cast<QBarSeries *>(series(chart, "<BarSeries>{name:Pop}{color:1,0,0}{data:1,2,3}</BarSeries>"));
    ASSERT_NE(bars, nullptr);
    // The new data names no colour, so the red given in the configuration has to survive the
    // write.
    jovDataHolder::setDataHolderValue("Pop", "4,5,6");
    ASSERT_EQ(bars->barSets().size(), 1);
    EXPECT_EQ(bars->barSets()[0]->color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(bars->barSets()[0]->at(2), 6);
    // The second set has no label of its own and takes over the one before it, so both are called
    // A.
    jovDataHolder::setDataHolderValue("Pop", "(label=A)1,2; 3,4");
    ASSERT_EQ(bars->barSets().size(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), "A");
    EXPECT_EQ(bars->barSets()[1]->label(), "A");

    // A box needs five values. The group of four is left out of the series, and so the export
    // holds the second group alone.
    auto *box = qobject_cast<QBoxPlotSeries *>(series(chart, "<BoxPlotSeries>{name:Box}{data:1,2,3,4; 1,2,3,4,5}</BoxPlotSeries>"));
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(chart->exportSeriesData("Box", ""), "1,2,3,4,5");

    auto *pie = qobject_cast<QPieSeries *>(series(chart, "<PieSeries>{name:Pie}{data:A,10; B,20}</PieSeries>"));
    ASSERT_EQ(pie->count(), 2);
    EXPECT_EQ(pie->slices()[1]->label(), "B");
    // A slice is a label and a value, unlike the point series, where a group holds the values of
    // one coordinate.
    EXPECT_DOUBLE_EQ(pie->slices()[1]->value(), 20);
    EXPECT_EQ(chart->exportSeriesData("Pie", ""), "A,10; B,20");
}

TEST_F(ChartTest, PaintsItsSeries)
{
    // The bars are tied to the two axes by title. Three bars of 5 on a scale from 0 to 10 fill
    // half the height, enough for a clear count of red pixels.
    Chart *chart = make("<Configuration>{ShowLegend:false}</Configuration>"
                        "<ValueAxis>{title:V}{alignment:left}{min:0}{max:10}</ValueAxis>"
                        "<BarCategoryAxis>{title:C}{categories:a,b,c}</BarCategoryAxis>"
                        "<BarSeries>{name:Red}{color:1,0,0}{data:5,5,5}{axisX:C}{axisY:V}</BarSeries>");
    const QImage image = paint(chart);
    // The limits ask for strong red with little green and blue, so that white ground, black text
    // and grid lines don't count.
    const int red =
        countPixels(image, [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; });
    EXPECT_GT(red, 500) << chart->chart()->size().width() << " " << chart->chart()->plotArea().width() << " "
                        << chart->isVisible() << " " << chart->geometry().x() << "," << chart->geometry().y();
}

// A page's slices, bar sets and boxes go into their series in one call: the
// legend makes its markers once, and a key the window was given while a page
// wrote 2,000 slices into the lab's pie is answered as soon as the write
// returns (added one at a time, the slices took minutes).
TEST_F(ChartTest, APagesEntriesGoIntoTheSeriesInOneCall)
{
    Chart *chart = make("<PieSeries>{name:PgPie}{data:a,1; b,2}</PieSeries>"
                        "<BarSeries>{name:PgBars}{data:1}</BarSeries>"
                        "<BoxPlotSeries>{name:PgBoxes}{data:1,2,3,4,5}</BoxPlotSeries>");
    auto *pie = qobject_cast<QPieSeries *>(chart->getSeriesWithName("PgPie"));
    auto *bars = qobject_cast<QBarSeries *>(chart->getSeriesWithName("PgBars"));
    auto *boxes = qobject_cast<QBoxPlotSeries *>(chart->getSeriesWithName("PgBoxes"));
    ASSERT_TRUE(pie && bars && boxes);
    // Each signal carries the list of what was added, so the number of signals is the number of
    // calls that added entries, not the number of entries.
    int pieAdds = 0, barAdds = 0, boxAdds = 0;
    QObject::connect(pie, &QPieSeries::added, [&pieAdds](const QList<QPieSlice *> &) { ++pieAdds; });
    QObject::connect(bars, &QAbstractBarSeries::barsetsAdded, [&barAdds](const QList<QBarSet *> &) { ++barAdds; });
    QObject::connect(boxes, &QBoxPlotSeries::boxsetsAdded, [&boxAdds](const QList<QBoxSet *> &) { ++boxAdds; });
    // A text field on the same panel, so its key waits in the queue of the thread that the writes
    // keep busy.
    auto *field = new QLineEdit(parent->getWidget());
    parent->getWidget()->show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    // Posted and not sent: the key stays in the queue during the writes below and is delivered
    // when events are next handled. The queue takes ownership of the event.
    QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    {
        // Marks the three writes as a page's; the inner block ends the scope before events are
        // handled and the results are read.
        const jovTools::pageaccess::PageScope page;
        setHolder("PgPie", sets(2000));
        setHolder("PgBars", sets(300));
        // Each group is a name followed by 2,3,4,5, which makes the five values a box needs.
        setHolder("PgBoxes", sets(300, ",2,3,4,5"));
    }
    // Delivers the waiting key, and with it whatever the writes left to be done later, so that
    // work counts towards the measured time as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), "a") << "the key waited " << clock.elapsed() << " ms";
    // A generous bound: the time itself is measured in bench/chart_series_data.cpp.
    EXPECT_LT(clock.elapsed(), 30000);

    EXPECT_EQ(pie->count(), 2000);
    EXPECT_EQ(bars->count(), 300);
    EXPECT_EQ(boxes->count(), 300);
    // One signal per series, though 2,000 slices, 300 bar sets and 300 boxes went in.
    EXPECT_EQ(std::make_tuple(pieAdds, barAdds, boxAdds), std::make_tuple(1, 1, 1));
    // One marker per slice: adding in one call must not cost the legend its entries.
    EXPECT_EQ(chart->chart()->legend()->markers(pie).size(), 2000);
    EXPECT_EQ(chart->chart()->legend()->markers(bars).size(), 300);
    EXPECT_EQ(chart->exportSeriesData("PgPie", "").toByteArray().left(17), "s0,1; s1,1; s2,1;");
}

// The lab's pie is drawn, legend and all, as a pie whose slices were added
// one at a time.
TEST_F(ChartTest, TheLabsPieDrawsAsBefore)
{
    Chart *lab = make("<PieSeries>{name:LabPie}{data:Ducks,1; Snails,3; Reeds,2}</PieSeries>");
    Chart *reference = make("<PieSeries>{name:ReferencePie}</PieSeries>");
    // Filled through the library itself, past the program's own data code, so that it can serve as
    // the measure for the lab's pie.
    auto *slices = qobject_cast<QPieSeries *>(reference->getSeriesWithName("ReferencePie"));
    ASSERT_NE(slices, nullptr);
    slices->append("Ducks", 1);
    slices->append("Snails", 3);
    slices->append("Reeds", 2);
    const QImage drawn = paint(lab);
    // Two blank images would be equal as well, so the comparison below counts only once something
    // is known to be drawn.
    EXPECT_GT(countPixels(drawn, [](QRgb pixel) { return qGray(pixel) < 200; }), 5000) << "a pie is drawn";
    EXPECT_TRUE(drawn == paint(reference));
}

// The chart library draws titles, axis labels and legend entries as rich
// text. A page's text is drawn as the characters it holds, as the lab's own
// escaped text is: its markup is not applied and its image tag loads no
// file. The lab's own markup is drawn as markup, as before.
TEST_F(ChartTest, APagesTextsAreDrawnAsTheirCharacters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The square has 256 red pixels, which is what the limit of 200 further down is measured
    // against.
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::red);
    ASSERT_TRUE(square.save(dir.filePath("red.png")));
    const std::string image = "<img src=\"" + dir.filePath("red.png").toStdString() + "\">";
    auto red = [](const QImage &drawn) {
        return countPixels(drawn, [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; });
    };
    // Each chart in the table that needs this has a single axis, so the first one is the one
    // meant.
    auto axisOfChart = [](Chart *c) { return c->chart()->axes().front(); };
    // Writes the text as the chart's axis' value of `key`, followed by `after`.
    auto axisWrite = [&](const std::string &key, const std::string &after) {
        // Captures by copy: the key and the suffix are parameters of the outer function, and the
        // returned function is called long after they are gone.
        return [=](Chart *c, const std::string &t) {
            c->configureAxis(axisOfChart(c), text("{" + key + ":" + t + after + "}"));
        };
    };
    // Each entry is one way a text can reach the drawing. "write" takes it through the program,
    // where a page's text gets escaped; "draw" hands it to the library directly and gives the
    // picture to compare with.
    const struct
    {
        const char *road;
        const char *children;
        // The text through the program's road, and straight into the chart
        // library (what the road wrote first is replaced).
        std::function<void(Chart *, const std::string &)> write;
        // Expects that "write" has run on the chart before, as it replaces an existing title,
        // category, slice or label and creates none.
        std::function<void(Chart *, const QString &)> draw;
        // A label format counts the numbers of an image's path as widths.
        bool image;
    } roads[] = {
        {"chart title", "", [](Chart *c, const std::string &t) { c->configureChart(text("{title:" + t + "}")); },
         [](Chart *c, const QString &t) { c->chart()->setTitle(t); }, true},
        {"axis title", "<ValueAxis>{title:Axis}{min:0}{max:10}</ValueAxis>",
         axisWrite("title", ""),
         [&](Chart *c, const QString &t) { axisOfChart(c)->setTitleText(t); }, true},
        {"bar categories", "<BarCategoryAxis>{title:Cats}</BarCategoryAxis>",
         axisWrite("categories", ""),
         [&](Chart *c, const QString &t) {
             auto *axis = qobject_cast<QBarCategoryAxis *>(axisOfChart(c));
             axis->replace(axis->categories().front(), t);
         },
         true},
        {"category axis labels", "<CategoryAxis>{title:Bands}{min:0}{max:10}</CategoryAxis>",
         axisWrite("categories", ",5"),
         [&](Chart *c, const QString &t) {
             auto *axis = qobject_cast<QCategoryAxis *>(axisOfChart(c));
             axis->replaceLabel(axis->categoriesLabels().front(), t);
         },
         true},
        {"value axis label format", "<ValueAxis>{title:Values}{min:0}{max:10}</ValueAxis>",
         axisWrite("labelformat", "%.0f"),
         [&](Chart *c, const QString &t) { qobject_cast<QValueAxis *>(axisOfChart(c))->setLabelFormat(t + "%.0f"); },
         false},
        {"slice label by the series' holder", "<PieSeries>{name:TxPie}</PieSeries>",
         [](Chart *, const std::string &t) { setHolder("TxPie", t + ",1"); },
         [](Chart *c, const QString &t) { seriesOf<QPieSeries>(c, "TxPie")->slices().front()->setLabel(t); }, true},
        {"slice label appended", "<PieSeries>{name:TxPie}{data:a,1}</PieSeries>",
         [](Chart *c, const std::string &t) {
             // The chart already has the slice "a", so the appended one is last; the matching
             // "draw" therefore changes the last slice and not the first.
             c->configureSeries(c->getSeriesWithName("TxPie"), text("{appendData:" + t + ",1}"));
         },
         [](Chart *c, const QString &t) { seriesOf<QPieSeries>(c, "TxPie")->slices().back()->setLabel(t); }, true},
        {"bar set label by the series' holder", "<BarSeries>{name:TxBars}</BarSeries>",
         [](Chart *, const std::string &t) { setHolder("TxBars", "(label=" + t + ")1"); },
         [](Chart *c, const QString &t) { seriesOf<QBarSeries>(c, "TxBars")->barSets().front()->setLabel(t); }, true},
        {"series name", "<LineSeries>{name:TxLine}{data:0,1; 0,1}</LineSeries>",
         [](Chart *c, const std::string &t) {
             // Takes the series by position and not by name, since the write changes the name.
             c->configureSeries(c->chart()->series().front(), text("{name:" + t + "}"));
         },
         [](Chart *c, const QString &t) { c->chart()->series().front()->setName(t); }, true},
    };
    for (const auto &road : roads) {
        for (const std::string &markup : {std::string("<b>Bold</b> & <i>it</i>"), image}) {
            // The value axis' label format is tried with the plain markup only.
            if (markup == image && !road.image)
                continue;
            SCOPED_TRACE(std::string(road.road) + ": " + markup);
            const QString given = QString::fromStdString(markup);
            // Makes a new chart for each picture, so nothing an earlier write left behind can show
            // in a later one.
            auto drawn = [&](const std::function<void(Chart *)> &write) {
                Chart *chart = make(road.children);
                write(chart);
                return paint(chart);
            };
            // First sends "T" through the program, so the slice, category or label exists and
            // everything else is set as in the other picture; then swaps in the wanted text. The
            // two pictures can then differ in nothing but the text.
            auto drawnStraight = [&](const QString &text) {
                return drawn([&](Chart *c) {
                    road.write(c, "T");
                    road.draw(c, text);
                });
            };
            QImage page;
            {
                // The scope covers the making of the chart, the write and the painting, so all
                // three happen as a page's.
                const jovTools::pageaccess::PageScope scope;
                page = drawn([&](Chart *c) { road.write(c, markup); });
            }
            const QImage lab = drawn([&](Chart *c) { road.write(c, markup); });
            // The escaped text handed straight to the library is the measure for a page, the
            // unescaped text the measure for the lab.
            EXPECT_TRUE(page == drawnStraight(given.toHtmlEscaped())) << "a page's text is drawn as its characters";
            EXPECT_TRUE(lab == drawnStraight(given)) << "the lab's text is drawn as it stands";
            // Guards the two comparisons above: if markup made no difference in the picture, they
            // could hold without any escaping.
            EXPECT_FALSE(page == lab) << "the markup shows";
            if (markup == image) {
                // No red pixel may appear for a page, so its image tag has loaded nothing; the
                // lab's picture shows most of the 256, which proves that the tag does work.
                EXPECT_EQ(red(page), 0);
                EXPECT_GT(red(lab), 200);
            }
        }
    }
}

// A page's write that would take a chart past a bound is refused, told on
// standard error (not on the screen), and leaves the rest as it was; the
// lab's own write of the same is taken, and so is a page's at the bound.
TEST_F(ChartTest, APagesWritesAreBoundedAndTold)
{
    // One character past the bound for a text, with the string of 200 below as the longest a page
    // may give.
    const std::string tooLong(201, 'x');
    const std::string longest(200, 'x');
    // Most cases come one step past a bound, and some sit exactly on it to show that the bound
    // itself is allowed. The ticks of the logarithmic axis follow from its range: the logarithm of
    // 1,000,000,000 to base 1.01 is about 2,082.7, hence the 2,083 of the label.
    const struct
    {
        const char *label;
        std::function<void(Chart *)> write;
        // Looks at the chart and says whether the write took effect; it is asked after the page's
        // write and after the lab's.
        std::function<bool(Chart *)> taken;
        bool pageTaken;
        // The part of the message that belongs to this case, or null where no side may be refused.
        const char *told;
    } cases[] = {
        {"2,001 slices", [](Chart *) { setHolder("BdPie", sets(2001)); },
         [](Chart *c) { return seriesOf<QPieSeries>(c, "BdPie")->count() == 2001; }, false,
         "series BdPie: a page gives a chart series at most 2,000 slices or bar sets; the write would give 2,001"},
        {"2,001 bar sets", [](Chart *) { setHolder("BdBars", sets(2001)); },
         [](Chart *c) { return seriesOf<QBarSeries>(c, "BdBars")->count() == 2001; }, false,
         "2,000 slices or bar sets"},
        {"20,001 points", [](Chart *) { setHolder("BdLine", points(20001)); },
         [](Chart *c) { return seriesOf<QLineSeries>(c, "BdLine")->count() == 20001; }, false,
         "at most 20,000 points, bars, boxes or slices; the write would give 20,001"},
        {"20,000 points", [](Chart *) { setHolder("BdLine", points(20000)); },
         [](Chart *c) { return seriesOf<QLineSeries>(c, "BdLine")->count() == 20000; }, true, nullptr},
        {"a slice appended to 2,000",
         [](Chart *c) {
             // This first write is exactly at the bound and goes through; the one slice appended
             // to it makes 2,001. The bound therefore counts what the series already holds, not
             // just what is added.
             setHolder("BdPie", sets(2000));
             c->configureSeries(c->getSeriesWithName("BdPie"), "{appendData:more,1}");
         },
         [](Chart *c) { return seriesOf<QPieSeries>(c, "BdPie")->count() == 2001; }, false,
         "2,000 slices or bar sets; the write would give 2,001"},
        {"a slice label of 201 characters", [&tooLong](Chart *) { setHolder("BdPie", tooLong + ",1"); },
         [](Chart *c) { return seriesOf<QPieSeries>(c, "BdPie")->count() == 1; }, false,
         "longer than 200 characters; the write would give 201 characters"},
        {"a title of 201 characters", [&tooLong](Chart *c) { c->configureChart(text("{title:" + tooLong + "}")); },
         [&tooLong](Chart *c) { return c->chart()->title() == QString::fromStdString(tooLong); }, false,
         "chart ChChart, title: a page gives a chart no title"},
        {"a title of 200 characters", [&longest](Chart *c) { c->configureChart(text("{title:" + longest + "}")); },
         [&longest](Chart *c) { return c->chart()->title() == QString::fromStdString(longest); }, true, nullptr},
        {"a series name of 201 characters",
         [&tooLong](Chart *c) { c->configureSeries(c->getSeriesWithName("BdLine"), text("{name:" + tooLong + "}")); },
         [](Chart *c) { return c->getSeriesWithName("BdLine") == nullptr; }, false, "series BdLine, name"},
        {"2,001 ticks", [](Chart *c) { c->configureAxis(c->getAxisWithTitle("BdValues"), "{tickcount:2001}"); },
         [](Chart *c) { return axisOf<QValueAxis>(c, "BdValues")->tickCount() == 2001; }, false,
         "axis BdValues, tickcount: a page gives a chart axis at most 2,000 categories or ticks"},
        {"2,001 categories",
         [](Chart *c) {
             // Sets without values give bare names separated by semicolons, which is the separator
             // a category list looks for first.
             c->configureAxis(c->getAxisWithTitle("BdCategories"), text("{categories:" + sets(2001, "") + "}"));
         },
         [](Chart *c) { return axisOf<QBarCategoryAxis>(c, "BdCategories")->count() == 2001; }, false,
         "axis BdCategories, categories"},
        {"a logarithmic axis of 2,083 ticks",
         [](Chart *c) { c->configureAxis(c->getAxisWithTitle("BdLog"), "{base:1.01}{min:1}{max:1000000000}"); },
         [](Chart *c) { return axisOf<QLogValueAxis>(c, "BdLog")->base() < 2; }, false,
         "axis BdLog, base, min and max"},
        {"a label format of 500 places",
         [](Chart *c) { c->configureAxis(c->getAxisWithTitle("BdValues"), "{labelformat:%.500f}"); },
         [](Chart *c) { return axisOf<QValueAxis>(c, "BdValues")->labelFormat() == "%.500f"; }, false,
         "axis BdValues, labelformat"},
        // A date format is no text to escape: one the chart would draw as
        // markup is refused.
        {"a date format holding markup",
         [](Chart *c) { c->configureAxis(c->getAxisWithTitle("BdDates"), "{labelformat:<b>yyyy</b>}"); },
         [](Chart *c) { return axisOf<QDateTimeAxis>(c, "BdDates")->format() == "<b>yyyy</b>"; }, false,
         "axis BdDates, labelformat: a page gives a chart no date format holding '<' or '&'"},
        {"a date format holding an entity",
         [](Chart *c) { c->configureAxis(c->getAxisWithTitle("BdDates"), "{labelformat:yyyy&lt;MM}"); },
         [](Chart *c) { return axisOf<QDateTimeAxis>(c, "BdDates")->format() == "yyyy&lt;MM"; }, false,
         "axis BdDates, labelformat: a page gives a chart no date format"},
        {"a date format",
         [](Chart *c) { c->configureAxis(c->getAxisWithTitle("BdDates"), "{labelformat:yyyy > MM}"); },
         [](Chart *c) { return axisOf<QDateTimeAxis>(c, "BdDates")->format() == "yyyy > MM"; }, true, nullptr},
    };
    for (const auto &c : cases) {
        // The same write is done from both sides, each on a new chart, so the lab's result can't
        // rest on anything the page's write left.
        for (const bool page : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (page ? " from a page" : " from the lab"));
            // Made before the scope below, so the chart's own configuration is the lab's and only
            // the tested write is a page's. It holds one part for each kind of write in the table.
            Chart *chart = make("<ValueAxis>{title:BdValues}</ValueAxis><BarCategoryAxis>{title:BdCategories}"
                                "</BarCategoryAxis><LogAxis>{title:BdLog}{base:10}{min:1}{max:1000}</LogAxis>"
                                "<DateTimeAxis>{title:BdDates}</DateTimeAxis>"
                                "<PieSeries>{name:BdPie}</PieSeries><BarSeries>{name:BdBars}</BarSeries>"
                                "<LineSeries>{name:BdLine}</LineSeries>");
            // Starts after the chart is made, so that the captured text comes from the write
            // alone.
            testing::internal::CaptureStderr();
            {
                // With false the scope marks no page, which lets both sides run through the same
                // lines.
                const jovTools::pageaccess::PageScope scope(page);
                c.write(chart);
            }
            const std::string told = testing::internal::GetCapturedStderr();
            // The lab's write must take effect in every case, a page's only where the case allows
            // it.
            EXPECT_EQ(c.taken(chart), !page || c.pageTaken);
            if (c.told) {
                // Compared with the side, not just with true: the message must appear for the page
                // and must be absent for the lab.
                EXPECT_EQ(told.find(std::string("Refused (page): chart ChChart, ")) != std::string::npos, page)
                    << told;
                EXPECT_EQ(told.find(c.told) != std::string::npos, page) << told;
            } else {
                // Cases within the bounds are silent for both sides.
                EXPECT_EQ(told.find("Refused"), std::string::npos) << told;
            }
        }
    }
}

} // namespace
