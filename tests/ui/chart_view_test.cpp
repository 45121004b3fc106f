// The chart view: chart and axis configuration, series kinds, their data
// holders and export.
#include "LabWindowTestSupport.h"

#include "ui/charts/Chart.h"
#include "ui/shell/InterfacePanel.h"

#include <QDateTime>
#include <QCoreApplication>
#include <QImage>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

using namespace labwindowtest;
using namespace QtCharts;
using jovTools::jovDataHolder;
using jovTools::jovString;
using vornik::Chart;

namespace {

class ChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), nullptr);
        parent->setRect(jovTools::jovRect(0, 1000, 0, 800));
    }
    void TearDown() override { parent.reset(); }

    Chart *make(const std::string &children)
    {
        elements.push_back(xml("<Chart><ViewId>ChChart</ViewId>" + screenRect(0, 0, 400, 300) + children + "</Chart>"));
        return new Chart(parent.get(), elements.back().get());
    }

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

    LabWindowScope window;
    std::unique_ptr<vornik::InterfacePanel> parent;
    std::vector<std::unique_ptr<jovTools::jovXMLElement>> elements;
};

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
    QAbstractAxis *grid = axis(chart, "<ValueAxis>{title:G}{gridvisible:false}{gridcolor:0,0,1}</ValueAxis>");
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isGridLineVisible());
    EXPECT_EQ(grid->gridLineColor(), QColor(0, 0, 255));
    EXPECT_EQ(chart->getAxisWithTitle("G"), grid);

    QAbstractAxis *right = axis(chart, "<ValueAxis>{alignment:Right}{title:R}</ValueAxis>");
    EXPECT_EQ(right->alignment(), Qt::AlignRight);
    QAbstractAxis *bottom = axis(chart, "<ValueAxis>{alignment:x}</ValueAxis>");
    EXPECT_EQ(bottom->alignment(), Qt::AlignBottom);
    chart->configureAxis(right, "{alignment:left}");
    EXPECT_EQ(right->alignment(), Qt::AlignRight);

    auto *dates = qobject_cast<QDateTimeAxis *>(axis(chart, "<DateTimeAxis>{max:2030-01-01_00.00.00}{min:2020-03-04_05.06.07}</DateTimeAxis>"));
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->min().toMSecsSinceEpoch(),
              QDateTime::fromString("2020-03-04T05:06:07", Qt::ISODate).toMSecsSinceEpoch());

    auto *bars = qobject_cast<QBarCategoryAxis *>(axis(chart, "<BarCategoryAxis>{categories:a,b;c}</BarCategoryAxis>"));
    EXPECT_EQ(bars->categories(), (QStringList{"a,b", "c"}));
    bars = qobject_cast<QBarCategoryAxis *>(axis(chart, "<BarCategoryAxis>{categories:a,b,c}</BarCategoryAxis>"));
    EXPECT_EQ(bars->categories(), (QStringList{"a", "b", "c"}));

    auto *categories = qobject_cast<QCategoryAxis *>(axis(chart, "<CategoryAxis>{categories:Low,10;High,20}</CategoryAxis>"));
    EXPECT_EQ(categories->categoriesLabels(), (QStringList{"Low", "High"}));
    EXPECT_DOUBLE_EQ(categories->endValue("Low"), 10);
    EXPECT_DOUBLE_EQ(categories->endValue("High"), 20);

    EXPECT_NE(axis(chart, "<LogAxis>{base:2}</LogAxis>"), nullptr);
    EXPECT_EQ(axis(chart, "<Axis>{title:none}</Axis>"), nullptr);

    // A child named with both words is an axis only.
    const int seriesBefore = chart->chart()->series().size();
    Chart *both = make("<AxisSeries>{name:Both}</AxisSeries><LineSeries>{name:L}</LineSeries>");
    EXPECT_EQ(both->chart()->series().size(), 1);
    EXPECT_EQ(both->getSeriesWithName("Both"), nullptr);
    EXPECT_EQ(chart->chart()->series().size(), seriesBefore);
}

TEST_F(ChartTest, LineSeriesDataHolderAndSelections)
{
    Chart *chart = make("<LineSeries>{name:Rabbits}{data:0,1,2; 5,7,9}</LineSeries>");
    auto *line = qobject_cast<QLineSeries *>(chart->getSeriesWithName("Rabbits"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pointsVector(), (QVector<QPointF>{{0, 5}, {1, 7}, {2, 9}}));
    // No colour in the data: the record's dark grey, not a theme colour.
    EXPECT_EQ(line->color(), jovTools::jovColor(0.1f, 0.1f, 0.1f).toNativeColor());
    const jovString text = jovDataHolder::getDataHolderValue("Rabbits");
    EXPECT_TRUE(text.toByteArray().startsWith("(color=")) << text.toCString();
    EXPECT_TRUE(text.toByteArray().endsWith("0,1,2; 5,7,9")) << text.toCString();
    const jovString colourGroup = text.BeforeFirst(')').AfterFirst('=');
    EXPECT_EQ(colourGroup.toByteArray().split(',').size(), 4);

    jovDataHolder::setDataHolderValue("Rabbits", "3,4; 8,9");
    EXPECT_EQ(line->pointsVector(), (QVector<QPointF>{{3, 8}, {4, 9}}));
    chart->configureSeries(line, "{appendData:5; 10}");
    EXPECT_EQ(line->pointsVector(), (QVector<QPointF>{{3, 8}, {4, 9}, {5, 10}}));

    jovDataHolder::setDataHolderValue("Rabbits", "0,1,2; 5,7,9");
    auto *owner = vornik::ChartDataOwner::getChartDataOwner("Rabbits");
    ASSERT_NE(owner, nullptr);
    owner->setDataSelections(jovString("INDEX:2,INDEX:1"));
    const jovString selected = jovDataHolder::getDataHolderValue("Rabbits");
    EXPECT_TRUE(selected.toByteArray().startsWith("5,7,9; (color=")) << selected.toCString();
    EXPECT_TRUE(selected.toByteArray().endsWith(") 0,1,2")) << selected.toCString();

    const QPen before = line->pen();
    chart->configureSeries(line, "{linewidth:3}");
    EXPECT_EQ(line->pen().width(), before.width());
    chart->configureSeries(line, "{lineWidth:3}");
    EXPECT_EQ(line->pen().width(), 3);

    // A series without a name has no data holder.
    QAbstractSeries *unnamed = series(chart, "<ScatterSeries>{data:1;2}</ScatterSeries>");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_FALSE(jovDataHolder::exists("", ""));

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
    jovDataHolder::setDataHolderValue("Pop", "4,5,6");
    ASSERT_EQ(bars->barSets().size(), 1);
    EXPECT_EQ(bars->barSets()[0]->color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(bars->barSets()[0]->at(2), 6);
    jovDataHolder::setDataHolderValue("Pop", "(label=A)1,2; 3,4");
    ASSERT_EQ(bars->barSets().size(), 2);
    EXPECT_EQ(bars->barSets()[0]->label(), "A");
    EXPECT_EQ(bars->barSets()[1]->label(), "A");

    auto *box = qobject_cast<QBoxPlotSeries *>(series(chart, "<BoxPlotSeries>{name:Box}{data:1,2,3,4; 1,2,3,4,5}</BoxPlotSeries>"));
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(chart->exportSeriesData("Box", ""), "1,2,3,4,5");

    auto *pie = qobject_cast<QPieSeries *>(series(chart, "<PieSeries>{name:Pie}{data:A,10; B,20}</PieSeries>"));
    ASSERT_EQ(pie->count(), 2);
    EXPECT_EQ(pie->slices()[1]->label(), "B");
    EXPECT_DOUBLE_EQ(pie->slices()[1]->value(), 20);
    EXPECT_EQ(chart->exportSeriesData("Pie", ""), "A,10; B,20");
}

TEST_F(ChartTest, PaintsItsSeries)
{
    Chart *chart = make("<Configuration>{ShowLegend:false}</Configuration>"
                        "<ValueAxis>{title:V}{alignment:left}{min:0}{max:10}</ValueAxis>"
                        "<BarCategoryAxis>{title:C}{categories:a,b,c}</BarCategoryAxis>"
                        "<BarSeries>{name:Red}{color:1,0,0}{data:5,5,5}{axisX:C}{axisY:V}</BarSeries>");
    chart->resize(300, 200);
    parent->getWidget()->show();
    chart->show();
    QCoreApplication::processEvents();
    QImage image(chart->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    chart->QWidget::render(&image);
    const int red =
        countPixels(image, [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; });
    EXPECT_GT(red, 500) << chart->chart()->size().width() << " " << chart->chart()->plotArea().width() << " "
                        << chart->isVisible() << " " << chart->geometry().x() << "," << chart->geometry().y();
}

} // namespace
