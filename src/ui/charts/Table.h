#pragma once
// The lab's data table: a native table widget set up by a configuration
// string ("{rows:3}{columns:2}{labels:A,B}..."), filled with data-set text,
// read back as data-set text or comma-separated values. It is a data holder
// (its value is its contents) and a chart data owner filed under its ViewId,
// so "selectdata" and the student's column selection decide what its
// exports carry. Main thread only.

#include "data/ChartData.h"
#include "data/ChartDataOwner.h"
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

    // The data holder: the contents as data-set text; setting loads text.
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

public Q_SLOTS:
    void onSelectionChanged();

private:
    void setCell(int row, int column, const QString &text);

    ChartData mData{true};
    int mSortColumn = 0;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    QStringList mLabels;
    jovTools::jovString mHeaderFontName;
};

} // namespace vornik
