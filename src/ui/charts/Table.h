#pragma once
// The lab's data table: a native table widget set up by a configuration
// string ("{rows:3}{columns:2}{labels:A,B}..."), filled with data-set text,
// read back as data-set text or comma-separated values. It is a data holder
// (its value is its contents) and a chart data owner filed under its ViewId,
// so "selectdata" and the student's column selection decide what its
// exports carry. Whose its contents are is kept with them (dataMark): a
// page's once a page's text lands in its cells or headers, until the lab's
// own data replaces them whole; its holder's value, its exports and the
// student's copies from it (Ctrl+C, the cell editor) carry that mark. Main
// thread only.

#include "data/ChartData.h"
#include "data/ChartDataOwner.h"
#include "jovTools/ui/jovDataMark.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"

#include <QTableWidget>

namespace vornik {

class Table : public QTableWidget,
              public jovTools::jovViewable,
              public jovTools::jovDataHolder,
              public ChartDataOwner
{
    Q_OBJECT
public:
    Table(jovTools::jovViewable *parent, jovTools::jovXMLElement *element);

    // The data holder: the contents as data-set text; setting loads text,
    // marked as its writer marked the holder.
    jovTools::jovString getData() override;
    void setData(jovTools::jovString data) override;

    void configureWithXML(jovTools::jovXMLElement *element) override;
    jovTools::jovString getSpeakableText(bool *ready) override;
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;
    jovTools::jovString getViewableSaveType() override;

    bool configureTable(const jovTools::jovString &config);
    void setFont(const jovTools::jovString &name);
    void setHeaderFont(const jovTools::jovString &name);
    void setHeaderLabels(const QStringList &labels);
    // The contents (through the data selections) as data-set text, or as
    // comma-separated values for the format "csv".
    jovTools::jovString exportTableData(const jovTools::jovString &format);

    int sortColumn() const { return mSortColumn; }
    Qt::SortOrder sortOrder() const { return mSortOrder; }

    // Whose the contents are.
    const jovTools::jovDataMark &dataMark() const { return mMark; }
    // A page's text went into a cell (the student pasted or dropped one into
    // the cell editor).
    void tookInPageText();

public Q_SLOTS:
    void onSelectionChanged();

protected:
    // The student's copy (the copy key) takes the current cell's text with
    // the contents' mark.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setCell(int row, int column, const QString &text);
    // Loads data-set text; `pages`: it is a page's text.
    void loadData(const jovTools::jovString &text, bool pages);
    // The holder's value reads with the contents' mark.
    void markHolder();

    ChartData mData{true};
    int mSortColumn = 0;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    QStringList mLabels;
    // The configured labels came from a page.
    bool mLabelsFromPage = false;
    // A page's headers may still stand in the header's items.
    bool mHeaderFromPage = false;
    jovTools::jovString mHeaderFontName;
    jovTools::jovDataMark mMark{this};
};

} // namespace vornik
