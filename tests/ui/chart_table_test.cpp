// The lab's data table: configuration, column and cell data, sorting,
// column selection and export.
#include "LabWindowTestSupport.h"

#include "data/ChartDataOwner.h"
#include "ui/charts/ChartViews.h"
#include "ui/charts/Table.h"
#include "ui/shell/InterfacePanel.h"

#include <QHeaderView>
#include <QImage>

using namespace labwindowtest;
using vornik::Table;

namespace {

// Gives each test a panel on the scope's tool window to hold its tables. The XML elements are kept
// in the fixture until after TearDown has dropped the panel.
class TableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), nullptr);
        parent->setRect(jovTools::jovRect(0, 1000, 0, 800));
    }
    void TearDown() override { parent.reset(); }

    // Makes a table from its configuration text. Tables are known to the rest of the program by
    // their view id, so a test that makes several passes a different id for each.
    Table *make(const std::string &config, const std::string &id = "TbTable")
    {
        auto element = xml("<Table><ViewId>" + id + "</ViewId>" + screenRect(0, 0, 300, 200) + "<Configuration>" +
                           config + "</Configuration></Table>");
        elements.push_back(std::move(element));
        return new Table(parent.get(), elements.back().get());
    }

    // A missing item is told apart from an item with empty text, which an empty string alone would
    // hide.
    static std::string cell(Table *table, int row, int column)
    {
        QTableWidgetItem *item = table->item(row, column);
        return item ? item->text().toStdString() : std::string("<none>");
    }
    static std::string header(Table *table, int column)
    {
        QTableWidgetItem *item = table->horizontalHeaderItem(column);
        return item ? item->text().toStdString() : std::string("<none>");
    }

    LabWindowScope window;
    std::unique_ptr<vornik::InterfacePanel> parent;
    std::vector<std::unique_ptr<jovTools::jovXMLElement>> elements;
};

// Plain column data hides the header even where the configuration named headers; names given as
// "labels" keep it visible.
TEST_F(TableTest, ColumnDataFillsColumnsAndDecidesTheHeader)
{
    Table *table = make("{rows:3}{columns:2}");
    EXPECT_TRUE(table->isViewableType("TableType"));
    EXPECT_EQ(table->getViewableSaveType(), "Table");
    // Each group is a column: 1,2,3 run down the first and 4,5,6 down the second.
    table->setData("1,2,3; 4,5,6");
    EXPECT_EQ(cell(table, 2, 0), "3");
    EXPECT_EQ(cell(table, 0, 1), "4");
    EXPECT_TRUE(table->horizontalHeader()->isHidden());
    // The table is a data holder under its view id.
    EXPECT_EQ(jovTools::jovDataHolder::getDataHolderValue("TbTable"), "1,2,3; 4,5,6");

    Table *headed = make("{rows:2}{columns:2}{headers:A,B}", "TbHeaded");
    EXPECT_FALSE(headed->horizontalHeader()->isHidden());
    // The header was visible until here; data without labels takes it away.
    headed->setData("1,2; 3,4");
    EXPECT_TRUE(headed->horizontalHeader()->isHidden());

    Table *labelled = make("{rows:2}{columns:2}{labels:A,B}", "TbLabelled");
    labelled->setData("1,2; 3,4");
    EXPECT_FALSE(labelled->horizontalHeader()->isHidden());
    EXPECT_EQ(header(labelled, 0), "A");
    EXPECT_EQ(header(labelled, 1), "B");

    // Extra values are dropped; shorter data leaves the older cells below.
    table->setData("7,8,9,10");
    EXPECT_EQ(cell(table, 2, 0), "9");
    EXPECT_EQ(table->rowCount(), 3);
    // One value replaces row 0 only, so the 8 of the longer data before stays in row 1.
    table->setData("1");
    EXPECT_EQ(cell(table, 0, 0), "1");
    EXPECT_EQ(cell(table, 1, 0), "8");
    table->setData(""); // changes nothing
    EXPECT_EQ(cell(table, 0, 0), "1");
}

TEST_F(TableTest, CellFormNamesCellsAndHeaders)
{
    Table *table = make("{rows:2}{columns:2}");
    // Each entry is column, row, text, counted from 1, with row 0 for the header. "2,2,y" thus
    // lands in cell (1, 1), and column 5 lies outside the two-column table and is dropped.
    table->setData("(format=cell)1,0,Name; 1,1,x; 2,2,y; 5,1,outside");
    EXPECT_FALSE(table->horizontalHeader()->isHidden());
    EXPECT_EQ(header(table, 0), "Name");
    // An empty text and not the missing-item mark: the unnamed column has a header item too.
    EXPECT_EQ(header(table, 1), "");
    EXPECT_EQ(cell(table, 0, 0), "x");
    EXPECT_EQ(cell(table, 1, 1), "y");
    EXPECT_EQ(table->columnCount(), 2);
    // Exported in column form, without "format".
    EXPECT_EQ(table->exportTableData(""), "(label=Name) x,; ,y");
}

TEST_F(TableTest, SortSettings)
{
    // A column without a direction sorts descending, a bare "true" sorts column 0 ascending, and a
    // word other than "true" leaves sorting off.
    struct Case { const char *sort; bool enabled; int column; Qt::SortOrder order; };
    const Case cases[] = {
        {"true,1", true, 1, Qt::DescendingOrder},
        {"true,1,asc", true, 1, Qt::AscendingOrder},
        {"true", true, 0, Qt::AscendingOrder},
        {"yes", false, 0, Qt::AscendingOrder},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sort);
        Table *table = make(std::string("{rows:3}{columns:2}{sort:") + c.sort + "}", "TbSort" + std::to_string(n++));
        EXPECT_EQ(table->isSortingEnabled(), c.enabled);
        EXPECT_EQ(table->sortColumn(), c.column);
        EXPECT_EQ(table->sortOrder(), c.order);
    }
    Table *sorted = make("{rows:3}{columns:2}{sort:true,1}", "TbSorted");
    // Sorted descending by the second column, the rows come as 3, 2, 1, which puts b first and a
    // last.
    sorted->setData("a,b,c; 1,3,2");
    EXPECT_EQ(cell(sorted, 0, 0), "b");
    EXPECT_EQ(cell(sorted, 2, 0), "a");
}

TEST_F(TableTest, ExportEscapesAndFollowsSelections)
{
    Table *table = make("{rows:2}{columns:4}{selectMode:multi,columns}");
    // A comma would end the value, so it is written as _COMMA_ and becomes a real comma in the
    // cell.
    table->setData("(label=A)1,3; (label=B)2,4; (label=C)x_COMMA_y; (label=D)9");
    EXPECT_EQ(cell(table, 0, 2), "x,y");
    // Columns shorter than the table are filled up with empty values, which leaves the comma at
    // the end of C and D.
    EXPECT_EQ(table->exportTableData(""), "(label=A) 1,3; (label=B) 2,4; (label=C) x_COMMA_y,; (label=D) 9,");
    EXPECT_EQ(table->exportTableData("CSV"), "A,B,C,D\n1,2,x,y,9\n3,4,,\n");

    // Selecting one cell selects its whole column. The fourth is picked before the second, yet the
    // selections come back in column order, counted from 1.
    table->item(0, 3)->setSelected(true);
    table->item(0, 1)->setSelected(true);
    EXPECT_EQ(table->getDataSelections(), (std::vector<jovTools::jovString>{"INDEX:2", "INDEX:4"}));
    EXPECT_EQ(table->getData(), "(label=B) 2,4; (label=D) 9,");
    table->clearSelection();
    EXPECT_TRUE(table->getDataSelections().empty());

    // "selectdata" finds the table under its view id.
    EXPECT_EQ(vornik::ChartDataOwner::getChartDataOwner("TbTable"), table);
    // A column may be named by its label or by its index, and the export is then limited to the
    // chosen ones.
    table->setDataSelections(jovTools::jovString("A,INDEX:2"));
    EXPECT_EQ(table->exportTableData("csv"), "A,B\n1,2\n3,4\n");
}

TEST_F(TableTest, LoaderMakesTablesThatPaintTheirCells)
{
    vornik::registerChartViews();
    vornik::InterfaceLoader loader(parent.get(), window.tool());
    auto element = xml("<Table><ViewId>TbLoaded</ViewId>" + screenRect(0, 0, 200, 100) +
                       "<Configuration>{rows:2}{columns:1}{columnWidth:150}{data:MMMMMMMM,MMMMMMMM}</Configuration></Table>");
    auto *table = dynamic_cast<Table *>(loader.loadViewable(element.get()));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cell(table, 1, 0), "MMMMMMMM");
    table->resize(200, 100);
    QImage image(table->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    table->render(&image);
    // Counts dark pixels on the white image; the wide letters make sure that drawn text gives well
    // over 20.
    EXPECT_GT(countPixels(image, [](QRgb pixel) { return qGray(pixel) < 100; }), 20);
    // The loader's registrations are static and would outlast this test.
    vornik::InterfaceLoader::unregisterView("Table");
}

} // namespace
