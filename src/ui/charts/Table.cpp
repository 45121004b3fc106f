/*
 * Builds a grid widget from a configuration string, fills its cells from data-set text and turns
 * them back into such text for exports. Configuration sets the size first and loads data last,
 * because loading writes only into cells that exist and never adds rows or columns. Labels and
 * sort settings are kept in members, and loadData applies them with the data. mMark holds whether
 * a page's text is in the contents; configuring, loading and cell editing update it, and
 * markHolder then passes it on to the holder's value.
 */
#include "ui/charts/Table.h"

#include "action/ApplicationActions.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/charts/PageBounds.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <cmath>

namespace vornik {

using jovTools::jovString;

namespace {

// Drops the fraction towards zero, so "3.7" gives 3 and "-3.7" gives -3; text that is not a finite
// number gives 0. Negative numbers come through, so a caller that needs a count has to clamp the
// result.
int numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? int(value) : 0;
}

// A row or column count as written, however large (0 for no number).
double countOf(const QString &text)
{
    // The count stays a double, so one far beyond the range of int can still be compared with the
    // cell limit.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 ? std::floor(value) : 0.0;
}

// Only the first letter decides: "true", "Yes" and "t" are true, and everything else, "1" and "on"
// included, is false.
bool flagOf(const QString &text)
{
    const QChar first = text.isEmpty() ? QChar() : text.at(0).toLower();
    return first == 't' || first == 'y';
}

// A cell's text has to be escaped before exportTableData joins the cells with commas and
// semicolons and parses the result again.
QString escapeCell(const QString &text)
{
    return QString::fromUtf8(ChartData::escape(text.toUtf8()));
}

// The cell editor: the student's copies and cuts from it carry the mark of
// the table's contents, and a page's text pasted or dropped into it makes
// them the page's.
class CellEditing : public QStyledItemDelegate
{
public:
    // setItemDelegate does not take ownership, so the table passed on as parent here is what frees
    // the delegate.
    explicit CellEditing(Table *table) : QStyledItemDelegate(table), mTable(table) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only line editors are watched; another kind of editor is returned as the base class made
        // it. The table's mark is read as the editor opens.
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            jovTools::jovClipboard::watchPastes(line);
            jovTools::jovClipboard::routeCopies(line, mTable->dataMark().pages());
        }
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The base class stores the text first; the editor is then asked whether a page's text
        // went into it. One such edit marks the contents as a whole, not just this cell.
        QStyledItemDelegate::setModelData(editor, model, index);
        if (jovTools::jovClipboard::tookInPageText(editor))
            mTable->tookInPageText();
    }

private:
    Table *mTable;
};

} // namespace

// Sets the defaults first and then lets the element's configuration override them. The selection
// signal is connected last, so nothing done while configuring reaches onSelectionChanged.
Table::Table(jovTools::jovViewable *parent, jovTools::jovXMLElement *element)
    : QTableWidget(parent ? parent->getWidget() : nullptr), jovViewable(parent, this, nullptr),
      jovDataHolder(jovString(), jovString(), false), ChartDataOwner(jovString())
{
    addViewableType("TableType");
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setGridStyle(Qt::NoPen);
    setShowGrid(false);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    // The prototype carries the alignment that setCell gives each cell it writes. The table owns
    // it and frees the former one when another is set.
    auto *prototype = new QTableWidgetItem;
    prototype->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setItemPrototype(prototype);
    clear();
    setItemDelegate(new CellEditing(this));
    configureWithXML(element);
    connect(this, &QTableWidget::itemSelectionChanged, this, &Table::onSelectionChanged);
}

// A null element leaves the constructor's defaults in place. The base classes read the element
// before the id is asked for, and a table without an id is not filed as a data owner.
void Table::configureWithXML(jovTools::jovXMLElement *element)
{
    if (!element)
        return;
    jovViewable::configureWithXML(element);
    jovDataHolder::configureWithXML(element);
    if (!getViewId().IsEmpty())
        fileChartDataOwner(getViewId());
    if (jovTools::jovXMLElement *config = element->getFirstChild("Configuration"))
        configureTable(config->getValue());
    // A table described by what came from outside holds a page's data.
    markHolder();
}

// Applies the keys in the order of this code, not in that of the string. Size comes first because
// headers, row heights, column widths and data are all cut to the present rows and columns; data
// comes last so that it meets the new labels, alignment and sort settings. A key left out leaves
// its setting as it was. The result is true even when a page's size was refused.
bool Table::configureTable(const jovString &config)
{
    // What lands here is a page's text when a page configures the table,
    // the action doing it took in a page's text, or a tag or file read here
    // gives one.
    const jovDataHolder::PageTextWatch watch;
    // The watch has to exist before this call, as reading the configuration may already take in a
    // page's text.
    const std::map<jovString, jovString> pairs = jovViewable::configureWidget(this, config);
    // Tells a key given with an empty value from a missing one; for a missing key `out` stays
    // untouched.
    auto value = [&pairs](const char *key, QString &out) {
        auto it = pairs.find(jovString(key));
        if (it == pairs.end())
            return false;
        out = it->second.toQString().trimmed();
        return true;
    };
    QString v;
    QString rows, columns;
    bool hasRows = value("rows", rows);
    bool hasColumns = value("columns", columns);
    // A page's size is bounded: every cell costs room whether written or not,
    // and so does every row and column of an empty table.
    if ((hasRows || hasColumns) && (jovTools::jovDataMark::landing(watch.tookIn()) || isFromOutside())) {
        // A side that is not given counts with its present size, and a side of 0 counts as 1. So
        // 2,000,000 rows by 0 columns make 2,000,000 cells and are refused, while 1,000 by 1,000
        // is just the limit and passes.
        const double cells = std::max(1.0, hasRows ? countOf(rows) : rowCount())
                             * std::max(1.0, hasColumns ? countOf(columns) : columnCount());
        if (cells > double(pagebounds::kTableCells)) {
            // The reported figure stops at 1e18, because a double beyond the range of long long
            // cannot be converted.
            pagebounds::tellRefused(jovString("table ") + getViewId() + ", rows and columns",
                                    jovString("a page gives a table at most ")
                                        + pagebounds::figure(pagebounds::kTableCells) + " cells",
                                    cells < 1e18 ? (long long)cells : (long long)1e18, "cells");
            // Both sides are dropped even if only one was too large: the table keeps its size, and
            // the other keys still apply.
            hasRows = hasColumns = false;
        }
    }
    if (hasRows)
        setRowCount(std::max(0, numberOf(rows)));
    if (hasColumns)
        setColumnCount(std::max(0, numberOf(columns)));
    if (value("alignment", v)) {
        // Only the prototype changes, so cells already filled keep their alignment until setCell
        // writes them again. Data in the same configuration is loaded further down and gets the
        // new one. Any letter but "l" and "r" centres.
        const QChar first = v.isEmpty() ? QChar() : v.at(0).toLower();
        auto *prototype = new QTableWidgetItem;
        prototype->setTextAlignment(first == 'l' ? Qt::AlignLeft : first == 'r' ? Qt::AlignRight : Qt::AlignHCenter);
        setItemPrototype(prototype);
    }
    if (value("labels", v)) {
        // The labels are only stored here; they reach the header when loadData next runs with a
        // text that is not empty.
        mLabels = v.split(',');
        mLabelsFromPage = jovTools::jovDataMark::landing(watch.tookIn());
        mMark.tookIn(mLabelsFromPage);
    }
    if (value("editMode", v)) {
        // The first three letters decide, so "dou" and "doubleClicked" mean the same. An unknown
        // word leaves the present mode.
        const QString mode = v.left(3).toLower();
        static const std::map<QString, QAbstractItemView::EditTriggers> modes = {
            {"non", QAbstractItemView::NoEditTriggers},     {"cur", QAbstractItemView::CurrentChanged},
            {"dou", QAbstractItemView::DoubleClicked},      {"sel", QAbstractItemView::SelectedClicked},
            {"edi", QAbstractItemView::EditKeyPressed},     {"any", QAbstractItemView::AnyKeyPressed},
            {"all", QAbstractItemView::AllEditTriggers},
        };
        auto it = modes.find(mode);
        if (it != modes.end())
            setEditTriggers(it->second);
    }
    // "columnHeaders" is looked up only when "headers" is missing.
    if (value("headers", v) || value("columnHeaders", v)) {
        const QStringList words = v.split(',');
        // A header item past the last column would not be taken (nor freed).
        for (int i = 0; i < words.size() && i < columnCount(); ++i)
            setHorizontalHeaderItem(i, new QTableWidgetItem(words.at(i)));
        horizontalHeader()->show();
        const bool pageWords = jovTools::jovDataMark::landing(watch.tookIn());
        // Too few words leave older headers standing, and with them their page mark. With three
        // columns, "A,B" keeps the mark, while "A,B,C" clears it unless the new words are a page's
        // too.
        mHeaderFromPage = pageWords || (mHeaderFromPage && words.size() < columnCount());
        mMark.tookIn(pageWords);
    }
    if (value("verticalHeaders", v)) {
        setVerticalHeaderLabels(v.split(','));
        verticalHeader()->show();
    }
    if (value("gridStyle", v)) {
        // The whole word has to match here; any other word leaves the pen as it was.
        const QString style = v.toLower();
        if (style == "none")
            setGridStyle(Qt::NoPen);
        else if (style == "solid")
            setGridStyle(Qt::SolidLine);
        else if (style == "dot")
            setGridStyle(Qt::DotLine);
        else if (style == "dash")
            setGridStyle(Qt::DashLine);
    }
    if (value("showGrid", v))
        setShowGrid(flagOf(v));
    if (value("sort", v)) {
        // The column counts from 0: "true,2,asc" sorts by the third column ascending, "true,2" by
        // the same column descending, and "true" by the first column ascending. loadData sorts by
        // these two members after it has written the cells.
        const QStringList words = v.toLower().split(',');
        setSortingEnabled(words.at(0).startsWith('t'));
        if (words.size() >= 2) {
            mSortColumn = numberOf(words.at(1));
            mSortOrder = words.size() >= 3 && words.at(2).startsWith('a') ? Qt::AscendingOrder : Qt::DescendingOrder;
        } else {
            mSortColumn = 0;
            mSortOrder = Qt::AscendingOrder;
        }
    }
    if (value("selectMode", v)) {
        // The part after the comma says what a click selects: "single,rows" takes one whole row,
        // and "single" alone one item. An unknown mode turns selection off. Only the column
        // behaviour lets onSelectionChanged limit the exports.
        const int comma = v.indexOf(',');
        const QString mode = (comma < 0 ? v : v.left(comma)).toLower();
        const QString behaviour = (comma < 0 ? QString("items") : v.mid(comma + 1)).trimmed().toLower();
        const QChar m = mode.isEmpty() ? QChar() : mode.at(0);
        setSelectionMode(m == 's'   ? QAbstractItemView::SingleSelection
                         : m == 'c' ? QAbstractItemView::ContiguousSelection
                         : m == 'e' ? QAbstractItemView::ExtendedSelection
                         : m == 'm' ? QAbstractItemView::MultiSelection
                                    : QAbstractItemView::NoSelection);
        const QChar b = behaviour.isEmpty() ? QChar() : behaviour.at(0);
        setSelectionBehavior(b == 'r'   ? QAbstractItemView::SelectRows
                             : b == 'c' ? QAbstractItemView::SelectColumns
                                        : QAbstractItemView::SelectItems);
    }
    if (value("wordWrap", v))
        setWordWrap(flagOf(v));
    if (value("rowHeight", v)) {
        // Entries apply from left to right, so "20;0,40" makes every row 20 high and then the
        // first row 40. Rows count from 0, and an entry for a row outside the table is skipped.
        for (const QString &entry : v.split(';')) {
            const QStringList parts = entry.split(',');
            if (parts.size() >= 2) {
                const int row = numberOf(parts.at(0));
                if (row >= 0 && row < rowCount())
                    setRowHeight(row, numberOf(parts.at(1)));
            } else {
                const int height = numberOf(parts.at(0));
                for (int row = 0; row < rowCount(); ++row)
                    setRowHeight(row, height);
            }
        }
    }
    if (value("columnWidth", v)) {
        // A single number goes to every column. A list is dealt out from the left, so "50,80" in a
        // table of three columns leaves the third as it was.
        const QStringList words = v.split(',');
        if (words.size() == 1) {
            for (int column = 0; column < columnCount(); ++column)
                setColumnWidth(column, numberOf(words.at(0)));
        } else {
            for (int column = 0; column < columnCount() && column < words.size(); ++column)
                setColumnWidth(column, numberOf(words.at(column)));
        }
    }
    if (value("font", v))
        setFont(jovString(v));
    if (value("headerFont", v))
        setHeaderFont(jovString(v));
    // When both keys are given, "data" wins and the file is not read.
    const bool fromFile = pairs.count(jovString("filedata")) > 0;
    if (value("data", v) || value("filedata", v)) {
        jovString text = jovDataHolder::replaceDataTagsWithData(jovString(v));
        if (fromFile && !pairs.count(jovString("data"))) {
            jovString path = text;
            jovString contents;
            // A file that cannot be read gives an empty text, which loadData ignores, so the table
            // keeps its cells.
            if (!jovTools::jovTextFile::readTextFromFile(path, &contents))
                contents = jovString();
            // A file a page could have written holds a page's text.
            else if (appactions::pageCouldHaveWritten(text))
                jovDataHolder::notePageTextRead();
            contents.StripChar('\n');
            text = contents;
        }
        // The watch is asked only now, since both the data tags and the file may have brought in a
        // page's text.
        loadData(text, watch.tookIn());
    }
    markHolder();
    return true;
}

// Cells outside the present size are dropped without a message, which is why data cannot grow the
// table. The table owns an item once it is set, and the alignment is taken from the prototype at
// every write.
void Table::setCell(int row, int column, const QString &text)
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return;
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(text);
    cell->setTextAlignment(itemPrototype()->textAlignment());
}

void Table::setData(jovString text)
{
    // The writer marked the holder before the text came in.
    loadData(text, writtenByPage());
    markHolder();
}

// Has to follow every change of mMark, or the holder's value would go on being read with the
// former mark.
void Table::markHolder()
{
    markWriter(mMark.pages());
}

void Table::tookInPageText()
{
    mMark.tookIn(true);
    markHolder();
}

// Parses the text into mData, writes the cells, then settles mark, header and sorting. In the cell
// form each data set is one column, row and text; otherwise each data set is one column whose
// values run down the rows. Cells the data does not reach keep their former text.
void Table::loadData(const jovString &text, bool pages)
{
    // An empty text does not clear the table: cells, header and mark all stay.
    if (text.IsEmpty())
        return;
    // Cells move while they are written when sorting is on.
    const bool sorting = isSortingEnabled();
    setSortingEnabled(false);
    mData = ChartData(text, true);
    const bool cellForm = mData.getDataProperty("format", 0).toByteArray().left(4).toLower() == "cell";
    QStringList labels = mLabels;
    bool showHeader = !mLabels.isEmpty();
    if (cellForm) {
        for (int set = 0; set < mData.getDataSetCount(); ++set) {
            // Columns and rows count from 1 in the text, and row 0 is the header: "2,0,Total"
            // names the second column, and "1,3,x" puts x into the third row of the first.
            const int column = mData.getDataSetValue(set, 0).toInt() - 1;
            const int row = mData.getDataSetValue(set, 1).toInt();
            const QString cellText = mData.getDataSetValue(set, 2).toQString();
            if (row == 0) {
                // setCell checks its own range, but `labels` is indexed directly, so the column is
                // checked here and the list is padded before the write.
                if (column < 0 || column >= columnCount())
                    continue;
                while (labels.size() < columnCount())
                    labels.append(QString());
                labels[column] = cellText;
                showHeader = true;
            } else {
                setCell(row - 1, column, cellText);
            }
        }
    } else {
        for (int set = 0; set < mData.getDataSetCount(); ++set) {
            const QString label = mData.getDataProperty("label", set).toQString();
            // Configured labels stand first in the list and so win. With labels A,B in a table of
            // two columns, the sets' own labels come third and fourth, past the last column, and
            // are not shown.
            labels.append(label);
            if (!label.isEmpty())
                showHeader = true;
            const auto &values = mData.getDataSetValues(set);
            const int rows = std::min<int>(int(values.size()), rowCount());
            for (int row = 0; row < rows; ++row)
                setCell(row, set, values[size_t(row)].toQString());
        }
    }
    // The contents are the new data's alone when it wrote every cell and
    // no page's labels stand in the header it shows, nor a page's headers
    // past its labels (kept while hidden, they show again).
    const bool headerReplaced = showHeader && labels.size() >= columnCount();
    // In a table of three rows and two columns, two sets of three values replace everything; if
    // one set had only two values, an old cell would still stand and the former mark has to go on
    // counting. The cell form never passes as whole.
    bool whole = !cellForm && mData.getDataSetCount() >= columnCount() && !(showHeader && mLabelsFromPage)
                 && (headerReplaced || !mHeaderFromPage);
    for (int set = 0; whole && set < columnCount(); ++set)
        whole = int(mData.getDataSetValues(set).size()) >= rowCount();
    if (whole)
        mMark.replacedWhole(pages);
    else
        mMark.tookIn(pages);
    if (showHeader) {
        setHeaderLabels(labels);
        horizontalHeader()->show();
        mHeaderFromPage = mHeaderFromPage && !headerReplaced;
    } else {
        horizontalHeader()->hide();
    }
    // Turning sorting on orders the rows by the header's own sort indicator, so the configured
    // column and order are applied after it.
    setSortingEnabled(sorting);
    if (sorting)
        sortItems(mSortColumn, mSortOrder);
}

void Table::setHeaderLabels(const QStringList &labels)
{
    if (!horizontalHeader())
        setHorizontalHeader(new QHeaderView(Qt::Horizontal, this));
    setHorizontalHeaderLabels(labels);
    // A header view made just above has no font of ours yet, so the remembered one is applied; an
    // empty name changes nothing.
    setHeaderFont(mHeaderFontName);
}

jovString Table::getData()
{
    return exportTableData(jovString());
}

// Builds data-set text from the cells as they stand, edits and sort order included, and parses it
// again so that ChartData can apply the selections and the format. Semicolons part the columns and
// commas the rows: a,b in the first column and c,d in the second give "a,b;c,d", apart from the
// properties.
jovString Table::exportTableData(const jovString &format)
{
    const bool headerShown = !horizontalHeader()->isHidden();
    QString text;
    for (int column = 0; column < columnCount(); ++column) {
        if (column > 0)
            text += ';';
        // The cell texts come from the widget, but these properties are known only from the data
        // loaded last.
        if (mData.getDataSetCount() > 0)
            text += mData.getDataProperties(column, "label,format").toQString();
        QTableWidgetItem *header = horizontalHeaderItem(column);
        if (headerShown && header && !header->text().isEmpty())
            text += "(label=" + header->text() + ")";
        for (int row = 0; row < rowCount(); ++row) {
            if (row > 0)
                text += ',';
            QTableWidgetItem *cell = item(row, column);
            // A cell without an item still gives an empty value, which keeps the rows below it in
            // their places.
            text += escapeCell(cell ? cell->text() : QString());
        }
    }
    ChartData data(jovString(text), true);
    // Without a selection the whole table is exported.
    if (!getDataSelections().empty())
        data = data.applySelections(getDataSelections());
    return data.toString(true, format);
}

void Table::keyPressEvent(QKeyEvent *event)
{
    // As the widget's own copy: the current cell's text, here with the mark
    // of the contents.
    if (event->matches(QKeySequence::Copy)) {
        const QVariant shown = model()->data(currentIndex(), Qt::DisplayRole);
        if (shown.canConvert<QString>())
            mMark.copy(jovString(shown.toString()));
        // The key must not reach the base class, whose own copy would put the text on the
        // clipboard without the mark.
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// Turns selected columns into the data selections that exportTableData applies. Whole columns are
// selected together, so looking at the top cell is enough. Columns are written counting from 1, so
// the second gives "INDEX:2"; with nothing selected the list is empty and exports carry every
// column again.
void Table::onSelectionChanged()
{
    if (selectionBehavior() != QAbstractItemView::SelectColumns)
        return;
    std::vector<jovString> selections;
    for (int column = 0; column < columnCount(); ++column) {
        QTableWidgetItem *cell = item(0, column);
        if (cell && cell->isSelected())
            selections.emplace_back(jovString("INDEX:") + jovString::stringFromInt(column + 1));
    }
    setDataSelections(selections);
}

// The name is handed on even if no font is found for it; the widget then keeps its present font
// and colour.
void Table::setFont(const jovString &name)
{
    setViewableFont(name);
    jovTools::jovFontConfig config;
    if (!getDrawTool() || !getDrawTool()->getFontConfig(name, &config))
        return;
    // Qualified because Table's own setFont, which takes a font name, hides the widget's.
    QTableWidget::setFont(config.toNativeFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, config.color.toNativeColor());
    setPalette(palette);
}

void Table::setHeaderFont(const jovString &name)
{
    // Stored before the checks below, since setHeaderLabels applies it again later.
    mHeaderFontName = name;
    jovTools::jovFontConfig config;
    if (name.IsEmpty() || !getDrawTool() || !getDrawTool()->getFontConfig(name, &config))
        return;
    QHeaderView *header = horizontalHeader();
    header->setFont(config.toNativeFont());
    QPalette palette = header->palette();
    palette.setColor(QPalette::Text, config.color.toNativeColor());
    header->setPalette(palette);
}

// A table has nothing to speak, and the caller's flag is left untouched.
jovString Table::getSpeakableText(bool *)
{
    return jovString();
}

void Table::saveViewableSubclassData(jovTools::jovXMLElement *, jovTools::jovSavedImages *) {}

jovString Table::getViewableSaveType()
{
    // The same name under which registerChartViews registers this class; keep the two alike.
    return "Table";
}

} // namespace vornik
