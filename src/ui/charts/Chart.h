#pragma once
// The chart element of lab interfaces: a chart view holding axes (value,
// category, bar-category, logarithmic, date-time) and series of twelve
// kinds, all set up by "{key:value}" configuration strings and fed with
// data-set text. A named series has a record, ChartSeriesInfo: a data holder
// under the series name (its value is the series' data text) and a chart
// data owner under the same name. Whose the series' data is, is kept with
// the chart (dataMark): a page's once a page's text lands in a series (its
// data, its name, a series made anew), for good; the series' holder values
// and every export of them carry that mark.
//
// The chart library draws its titles, axis labels, slice and bar-set labels
// and legend entries as rich text. A page's texts are drawn as the
// characters they hold: escaped on their way in, with the text as the page
// gave it kept beside the drawn one for everything that looks it up or
// writes it out again (series by name, axes by title, the holders and
// exports). The lab's own texts go in as they stand, markup and all. Main
// thread only.

#include "data/ChartData.h"
#include "data/ChartDataOwner.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/ui/jovDataMark.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"

#include <QtCharts/QChartView>

#include <map>

namespace QtCharts {
class QAbstractAxis;
class QAbstractSeries;
} // namespace QtCharts

namespace vornik {

class Chart;

class ChartSeriesInfo : public jovTools::jovDataHolder, public ChartDataOwner
{
public:
    ChartSeriesInfo(const jovTools::jovString &name, Chart *chart);
    ~ChartSeriesInfo() override;

    jovTools::jovString getData() override;
    void setData(jovTools::jovString data) override;

    jovTools::jovString seriesName;
    Chart *chart;
    jovTools::jovColor color{0.1f, 0.1f, 0.1f, 1.0f};
    jovTools::jovColor borderColor{0.5f, 0.5f, 0.5f, 1.0f};
    jovTools::jovString seriesLabel;
    // A page gave seriesLabel (bar sets named by it are drawn as its text).
    bool labelFromPage = false;
    ChartData seriesData{true};
};

class Chart : public QtCharts::QChartView, public jovTools::jovViewable
{
public:
    Chart(jovTools::jovViewable *parent, jovTools::jovXMLElement *element);
    ~Chart() override;

    void configureWithXML(jovTools::jovXMLElement *element) override;
    jovTools::jovString getSpeakableText(bool *ready) override;
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;
    jovTools::jovString getViewableSaveType() override;

    bool configureChart(const jovTools::jovString &configuration);
    QtCharts::QAbstractAxis *createAxis(jovTools::jovXMLElement *element);
    // The alignment (may be null) receives what the "alignment" key named.
    bool configureAxis(QtCharts::QAbstractAxis *axis, const jovTools::jovString &configuration,
                       Qt::Alignment *alignment = nullptr);
    QtCharts::QAbstractAxis *getAxisWithTitle(const jovTools::jovString &title) const;
    QtCharts::QAbstractSeries *getSeriesWithName(const jovTools::jovString &name) const;

    QtCharts::QAbstractSeries *createSeries(jovTools::jovXMLElement *element);
    // `pageText`: the caller knows the configuration is a page's text (a
    // holder a page wrote); a page's write is bounded (PageBounds.h).
    bool configureSeries(QtCharts::QAbstractSeries *series, const jovTools::jovString &configuration,
                         bool pageText = false);
    bool deleteSeries(QtCharts::QAbstractSeries *series);
    // The series' record; null for null; a series without one gets a
    // temporary record owned by the caller through *temporary.
    ChartSeriesInfo *getSeriesInfo(QtCharts::QAbstractSeries *series, std::unique_ptr<ChartSeriesInfo> *temporary);
    jovTools::jovString exportSeriesData(const jovTools::jovString &name, const jovTools::jovString &selections);

    // Whose the series' data is.
    const jovTools::jovDataMark &dataMark() const { return mMark; }
    // Series data landed (`pages`: the caller knows it is a page's text):
    // the mark takes it in, and the series' holders read with the mark.
    void noteLanding(bool pages);

private:
    using Pairs = std::map<jovTools::jovString, jovTools::jovString>;
    // Whether what is written now is a page's (see PageBounds.h).
    bool pagesWrite(bool pageText) const;
    // A page's write: the pairs that would take the chart or the axis past
    // a bound are taken out (and told).
    void keepPagesChartPairsInBounds(Pairs &pairs) const;
    void keepPagesAxisPairsInBounds(QtCharts::QAbstractAxis *axis, Pairs &pairs) const;
    // Whether the series takes the data (`replace`: in place of its own),
    // keeping count of what pages gave it; a page's past a bound is refused.
    bool takesData(QtCharts::QAbstractSeries *series, const ChartData &data, bool replace, bool page) const;

    std::map<QtCharts::QAbstractSeries *, ChartSeriesInfo *> mSeriesInfo;
    jovTools::jovDataMark mMark{this};
};

} // namespace vornik
