/*
 * Turns XML elements and configuration strings into Qt charts, and turns the drawn series back
 * into data text. A chart element configures the chart first and then its children in document
 * order, so an axis must stand before the series that attach to it by title. Later data arrives
 * through a series record and goes through the same series configuration as the first. Each write
 * is judged as the lab's or a page's: a page's texts are escaped and bounded. Where an escaped
 * text differs from the one given, the given one is kept in a Qt property, and lookups and export
 * work with that.
 */
#include "ui/charts/Chart.h"

#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/charts/PageBounds.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <QDateTime>
#include <QGraphicsLayout>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace vornik {

using jovTools::jovString;
using Pairs = std::map<jovString, jovString>;

namespace {

// The chart a chart view shows from its start, handed to the view as it is
// built: a view made without one makes a chart of its own, which a later
// setChart would drop without deleting.
QChart *newChart()
{
    // No parent is given here because the QChartView takes ownership of the chart it is
    // constructed with.
    auto *chart = new QChart;
    chart->setBackgroundRoundness(0);
    // These are the margins of the graphics layout around the whole chart; the "margins" key sets
    // the separate margins that QChart keeps around its plot.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    return chart;
}

// Whatever is not a finite number counts as 0, so callers never hand Qt a NaN or an infinity: "
// 2.5 " gives 2.5, while "12px", "inf" and an empty text give 0.
double numberOf(const jovString &text)
{
    bool ok = false;
    const double value = text.toByteArray().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Cuts towards zero, so "2.9" gives 2 and "-2.9" gives -2.
int intOf(const jovString &text)
{
    return int(numberOf(text));
}

// Only the first character decides: "true", "Yes" and "t" are on, while "1" and "on" are off.
bool flagOf(const jovString &text)
{
    const char first = text.GetChar(0);
    return first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

QColor colourOf(const jovString &text)
{
    return jovTools::jovColor(text).toNativeColor();
}

QString qs(const jovString &text)
{
    return text.toQString();
}

// False without a draw tool; callers then leave the font and its colour as they were.
bool namedFont(jovTools::jovViewable *view, const jovString &name, jovTools::jovFontConfig *config)
{
    return view->getDrawTool() && view->getDrawTool()->getFontConfig(name, config);
}

// Series keys are exact; values are trimmed.
bool seriesValue(const Pairs &pairs, const char *key, jovString &value)
{
    // When the key is absent, value stays untouched. The callers rely on this to chain lookups
    // with || on one variable: the first key found supplies the value.
    auto it = pairs.find(jovString(key));
    if (it == pairs.end())
        return false;
    value = jovString(it->second.toByteArray().trimmed());
    return true;
}

// Takes dates written without 'T' and colons: 2020-01-31_12.30 is read as 2020-01-31T12:30. A text
// that is still not an ISO date gives an invalid QDateTime.
QDateTime dateTimeOf(jovString text)
{
    text.Replace('_', 'T');
    text.Replace('.', ':');
    return QDateTime::fromString(qs(text).trimmed(), Qt::ISODate);
}

// Goes through float, so an exported number carries about seven significant digits.
jovString numberText(double value)
{
    return jovString::stringFromFloat(float(value));
}

// ---- texts the chart draws ----

// Where a part of the chart (a series, an axis, a slice, a bar set) keeps
// its text as given, when what the chart draws is another (a page's,
// escaped); and where a bar-category axis keeps its categories so (drawn
// category to category as given).
constexpr const char *kGivenText = "vornikGivenText";
// Holds a QVariantMap from drawn to given text, with entries only for categories whose two forms
// differ.
constexpr const char *kGivenCategories = "vornikGivenCategories";

// What the chart library is given to draw for a text: a page's text escaped,
// so that it shows as the characters it holds (no markup, no image), the
// lab's as it stands.
QString shownText(const QString &text, bool page)
{
    // For a page "a<b" becomes "a&lt;b". The result is no longer the given text, so a part that is
    // looked up or exported by its text needs keepGiven as well.
    return page ? text.toHtmlEscaped() : text;
}

// The part was given `given` and draws `shown`: the given text is kept
// beside it while the two differ.
void keepGiven(QObject *part, const QString &given, const QString &shown)
{
    // The property must be cleared when the two agree again. Otherwise a part once named "a<b" and
    // later renamed "c" would still be found and exported as "a<b".
    if (given != shown)
        part->setProperty(kGivenText, given);
    else if (part->property(kGivenText).isValid())
        part->setProperty(kGivenText, QVariant());
}

// The text the part was given, whose drawn form is `shown`.
QString givenText(const QObject *part, const QString &shown)
{
    // No property means that the part draws its text as given, so the drawn form is the answer.
    const QVariant given = part->property(kGivenText);
    return given.isValid() ? given.toString() : shown;
}

// Compare series by this and not by series->name(), which holds the escaped form when a page gave
// the name.
QString nameOf(const QAbstractSeries *series)
{
    return givenText(series, series->name());
}

// The same rule for axes: series refer to an axis by the title it was given, not by the one it
// draws.
QString titleOf(const QAbstractAxis *axis)
{
    return givenText(axis, axis->titleText());
}

// A date format is no text to escape (its letters are the date's fields):
// one a page gives that the chart would draw as markup is not applied.
bool drawnAsMarkup(const QByteArray &dateFormat)
{
    // The ampersand counts too, because an entity such as "&lt;" is also read as markup.
    return dateFormat.contains('<') || dateFormat.contains('&');
}

// Appends categories to a bar-category axis, in one call (the axis lays its
// labels out once, not once for every category).
void appendCategories(QBarCategoryAxis *axis, const QStringList &given, bool page)
{
    // Runs parallel to given, index by index; the loop below relies on that to pair the two forms.
    QStringList shown;
    shown.reserve(given.size());
    for (const QString &category : given)
        shown.append(shownText(category, page));
    // The lab's texts are drawn as they stand, so only a page's categories can need an entry in
    // the map.
    if (page) {
        // The axis takes each drawn category once: the first giver keeps it.
        const QStringList categories = axis->categories();
        // Categories on the axis before this call. If "a&lt;b" already stands there and a page now
        // gives "a<b", both draw alike and the axis keeps the earlier one, so no entry may claim
        // that drawn text for the newcomer.
        const QSet<QString> before(categories.begin(), categories.end());
        // Starts from the entries of earlier calls, since categories add up over several writes.
        QVariantMap kept = axis->property(kGivenCategories).toMap();
        for (int i = 0; i < given.size(); ++i)
            if (shown[i] != given[i] && !kept.contains(shown[i]) && !before.contains(shown[i]))
                kept.insert(shown[i], given[i]);
        axis->setProperty(kGivenCategories, kept);
    }
    axis->append(shown);
}

// The drawn category that was given as `given` (the text itself when none
// was).
QString drawnCategory(QBarCategoryAxis *axis, const QString &given)
{
    // An empty map means that each category is drawn as given, so the search can be skipped.
    const QVariantMap kept = axis->property(kGivenCategories).toMap();
    if (kept.isEmpty())
        return given;
    // A category without an entry falls back to its own drawn text, so escaped and plain
    // categories are compared alike. With "a&lt;b" kept for "a<b", asking for "a<b" returns
    // "a&lt;b".
    for (const QString &shown : axis->categories())
        if (kept.value(shown, shown).toString() == given)
            return shown;
    return given;
}

// ---- what pages gave ----

// The counts of what pages' writes gave a series (beyond the lab's own data)
// or an axis, kept on the series or axis itself.
constexpr const char *kPageItems = "vornikPageItems";
// On a series this counts slices or bar sets, on an axis its categories. A tick count is checked
// against the same bound but not stored here.
constexpr const char *kPageLabelled = "vornikPageLabelled";

// A part that no page has written to has no such property and counts as 0.
long long pageCount(const QObject *part, const char *which)
{
    return part->property(which).toLongLong();
}

// The byte length is the cheap first test: a text within the bound in bytes is within it in
// characters, so only longer ones are converted. For those the exact count is in QString's UTF-16
// units.
int charsOf(const jovString &text)
{
    // Never more characters than bytes.
    return text.Length() <= pagebounds::kTextChars ? text.Length() : text.toQString().size();
}

// The sentence that goes with each refusal of a too long text, so the limit it names follows the
// constant.
jovString textBound()
{
    return jovString("a page gives a chart no title, name, label, category or label format longer than ")
           + pagebounds::figure(pagebounds::kTextChars) + " characters";
}

// What a data text gives a series of the kind: drawn items, items with a
// legend entry of their own (slices, bar sets), and its longest label.
struct DataCounts
{
    long long items = 0;
    long long labelled = 0;
    int longestLabel = 0;
};

// Must count just what configureSeries would build from the same data; a change to how a kind
// reads its sets has to be made in both places. Three bar sets of four values give 12 items and 3
// labelled.
DataCounts countsOf(const QAbstractSeries *series, const ChartData &data)
{
    DataCounts counts;
    auto label = [&counts](const jovString &text) {
        counts.longestLabel = std::max(counts.longestLabel, charsOf(text));
    };
    const int sets = data.getDataSetCount();
    // The kinds differ in what one data set means: a whole slice, a whole box, a row of bars, or
    // one coordinate of the points. An area series matches no branch and counts nothing.
    if (qobject_cast<const QPieSeries *>(series)) {
        counts.items = counts.labelled = sets;
        for (int set = 0; set < sets; ++set)
            label(data.getDataSetValue(set, 0));
    } else if (qobject_cast<const QBoxPlotSeries *>(series)) {
        // Sets without exactly five values are skipped when the boxes are built, so they are not
        // counted either.
        for (int set = 0; set < sets; ++set)
            counts.items += data.getDataSetValuesCount(set) == 5 ? 1 : 0;
    } else if (qobject_cast<const QAbstractBarSeries *>(series)) {
        counts.labelled = sets;
        for (int set = 0; set < sets; ++set) {
            counts.items += (long long)data.getDataSetValues(set).size();
            label(data.getDataProperty("label", set));
        }
    } else if (qobject_cast<const QXYSeries *>(series)) {
        // One point is made for each x value, so the first set alone gives the count. With fewer
        // than two sets no point is made.
        counts.items = sets >= 2 ? (long long)data.getDataSetValues(0).size() : 0;
    }
    return counts;
}

// The words of a category list as an axis of the kind splits them.
QList<QByteArray> categoryWords(const QAbstractAxis *axis, const QByteArray &text)
{
    // Splits at the last comma, so a label may hold commas itself: "low, cold,10" gives the label
    // "low, cold". An entry without a comma gives an empty word, which still counts as a category.
    if (qobject_cast<const QCategoryAxis *>(axis)) {
        QList<QByteArray> labels;
        for (const QByteArray &entry : text.split(';')) {
            const int comma = entry.lastIndexOf(',');
            labels.append(comma < 0 ? QByteArray() : entry.left(comma).trimmed());
        }
        return labels;
    }
    // One semicolon anywhere makes it the separator, and commas then belong to the labels: "a,b;c"
    // gives "a,b" and "c", while "a,b,c" gives three words.
    return text.split(text.contains(';') ? ';' : ',');
}

// The largest number written in a label format (its widths and precisions).
long long largestNumberIn(const QByteArray &format)
{
    // Reads each run of digits as one number: "%8.3f" gives 8.
    long long largest = 0, number = 0;
    // The added space ends a run of digits that reaches to the end of the format; without it that
    // last number would not be compared.
    for (const char c : format + ' ') {
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing: ten times 2^40 plus a digit
            // still fits in 64 bits.
            number = std::min<long long>(number * 10 + (c - '0'), 1LL << 40);
        } else {
            largest = std::max(largest, number);
            number = 0;
        }
    }
    return largest;
}

} // namespace

// ---- the series record ----

ChartSeriesInfo::ChartSeriesInfo(const jovString &name, Chart *owner)
    : jovDataHolder(name, jovString(), false), ChartDataOwner(name), seriesName(name), chart(owner)
{
}

// The record is taken out of the holders' map here, so whoever deletes a record need not do it.
ChartSeriesInfo::~ChartSeriesInfo()
{
    jovDataHolder::removeDataHolderFromMap(this);
}

// Exports what the chart now draws, not the text last set. The selections travel as one
// comma-separated text, and with none the whole data is returned.
jovString ChartSeriesInfo::getData()
{
    if (!chart)
        return jovString();
    QByteArray selections;
    for (const jovString &selection : getDataSelections()) {
        // The second test is for an empty first selection: the text is then still empty at the
        // second one, yet a comma is due. Selections "" and "b" give ",b".
        if (!selections.isEmpty() || &selection != &getDataSelections().front())
            selections += ',';
        selections += selection.toByteArray();
    }
    return chart->exportSeriesData(seriesName, jovString(selections));
}

// Wrapping the text as a "data" pair makes this a replacement of the series' data, never an
// addition, and sends it through the same bounds as any other configuration.
void ChartSeriesInfo::setData(jovString data)
{
    if (!chart)
        return;
    // The writer marked the holder before the text came in (the chart marks
    // it again with whose all its data is).
    const bool pages = writtenByPage();
    // The writer has to be read before this call, which puts the whole chart's mark on each
    // record, this one included.
    chart->noteLanding(pages);
    // Found by name at each write, so no pointer to the series is held. When no series has the
    // name, the data is dropped.
    if (QAbstractSeries *series = chart->getSeriesWithName(seriesName))
        chart->configureSeries(series, jovString("{data:") + data + "}", pages);
}

// ---- the chart ----

Chart::Chart(jovTools::jovViewable *parent, jovTools::jovXMLElement *element)
    : QChartView(newChart(), parent ? parent->getWidget() : nullptr), jovViewable(parent, this, nullptr)
{
    addViewableType("ChartType");
    setTransparent(true);
    // Called from the constructor, this runs Chart's own version even for a derived object. A null
    // element leaves an empty chart.
    configureWithXML(element);
}

// Only the records are deleted here; the series and axes belong to the QChart.
Chart::~Chart()
{
    for (auto &entry : mSeriesInfo)
        delete entry.second;
}

void Chart::configureWithXML(jovTools::jovXMLElement *element)
{
    if (!element)
        return;
    jovViewable::configureWithXML(element);
    // The chart's own settings come before its axes and series, so a theme named here is already
    // set when those are added.
    if (jovTools::jovXMLElement *config = element->getFirstChild("Configuration"))
        configureChart(config->getValue());
    // "Contains" only sorts the children into two groups; the exact element name is checked by the
    // creating method, which ignores names it does not know.
    for (jovTools::jovXMLElement *child : element->getAllChildren()) {
        const jovString name = child->getName();
        if (name.Contains("Axis"))
            createAxis(child);
        else if (name.Contains("Series"))
            createSeries(child);
    }
    // A chart described by what came from outside holds a page's data.
    noteLanding(false);
}

// The data of all series share one mark: what lands in one series is passed on to each record, so
// a holder read later tells of page data anywhere in the chart. Records added to mSeriesInfo
// afterwards need another call.
void Chart::noteLanding(bool pages)
{
    mMark.tookIn(pages);
    for (auto &entry : mSeriesInfo)
        entry.second->markWriter(mMark.pages());
}

// The result is true whatever the pairs held: unknown keys are passed over and refused ones have
// been taken out. Keys are compared in lower case, and the pairs run in the map's key order, not
// in the order they were written.
bool Chart::configureChart(const jovString &configuration)
{
    Pairs pairs = jovViewable::configureWidget(this, configuration);
    const bool page = pagesWrite(false);
    if (page)
        keepPagesChartPairsInBounds(pairs);
    QChart *c = chart();
    for (const auto &pair : pairs) {
        const QByteArray key = pair.first.toByteArray().toLower();
        const jovString &value = pair.second;
        if (key == "cornerroundness") {
            c->setBackgroundRoundness(numberOf(value));
        } else if (key == "backgroundvisible") {
            c->setBackgroundVisible(flagOf(value));
        } else if (key == "showlegend") {
            c->legend()->setVisible(flagOf(value));
        } else if (key == "backgroundcolor") {
            c->setBackgroundBrush(colourOf(value));
        } else if (key == "dropshadowenabled") {
            c->setDropShadowEnabled(flagOf(value));
        } else if (key == "margins") {
            const QList<QByteArray> parts = value.toByteArray().split(',');
            // All four numbers or nothing, in the order left, top, right, bottom; "5,10,5,0"
            // leaves no margin below.
            if (parts.size() == 4)
                c->setMargins(QMargins(intOf(parts[0]), intOf(parts[1]), intOf(parts[2]), intOf(parts[3])));
        } else if (key == "plotareabackgroundvisible") {
            c->setPlotAreaBackgroundVisible(flagOf(value));
        } else if (key == "theme") {
            static const std::map<QByteArray, QChart::ChartTheme> themes = {
                {"ChartThemeLight", QChart::ChartThemeLight},
                {"ChartThemeBlueCerulean", QChart::ChartThemeBlueCerulean},
                {"ChartThemeDark", QChart::ChartThemeDark},
                {"ChartThemeBrownSand", QChart::ChartThemeBrownSand},
                {"ChartThemeBlueNcs", QChart::ChartThemeBlueNcs},
                {"ChartThemeHighContrast", QChart::ChartThemeHighContrast},
                {"ChartThemeBlueIcy", QChart::ChartThemeBlueIcy},
            };
            // Unlike the keys, the theme's name must match exactly, letter case included; an
            // unknown name leaves the theme as it was.
            auto it = themes.find(value.toByteArray());
            if (it != themes.end())
                c->setTheme(it->second);
        } else if (key == "title") {
            // No given text is kept for the chart title, as it is neither looked up nor exported
            // here.
            c->setTitle(shownText(qs(value), page));
        } else if (key == "titlefont") {
            jovTools::jovFontConfig font;
            if (namedFont(this, value, &font)) {
                // A named font carries a colour as well, so it sets the title's brush too.
                c->setTitleFont(font.toNativeFont());
                c->setTitleBrush(font.color.toNativeColor());
            }
        }
    }
    return true;
}

// Makes the axis, lets its configuration choose the side, and hands it over to the chart, which
// owns it from then on. Null for an element name not in the list.
QAbstractAxis *Chart::createAxis(jovTools::jovXMLElement *element)
{
    const jovString name = element->getName();
    QAbstractAxis *axis = nullptr;
    if (name == "ValueAxis")
        axis = new QValueAxis;
    else if (name == "CategoryAxis")
        axis = new QCategoryAxis;
    else if (name == "BarCategoryAxis")
        axis = new QBarCategoryAxis;
    else if (name == "LogAxis")
        axis = new QLogValueAxis;
    else if (name == "DateTimeAxis")
        axis = new QDateTimeAxis;
    else
        return nullptr;
    // The chart library takes no axis without a side: one named by no
    // "alignment" goes to the bottom, as an unknown side does.
    Qt::Alignment alignment = Qt::AlignBottom;
    // Configured before it is added, because addAxis needs the side that the "alignment" pair may
    // name. An empty configuration leaves it at the bottom.
    configureAxis(axis, element->getValue(), &alignment);
    chart()->addAxis(axis, alignment);
    return axis;
}

// Handles the keys common to all axes first and then those of the axis' own kind; a key that fits
// neither is ignored. False for a null axis or for an empty or unreadable configuration. The
// alignment is only reported through the pointer, which may be null; the axis itself is not moved.
bool Chart::configureAxis(QAbstractAxis *axis, const jovString &configuration, Qt::Alignment *alignment)
{
    Pairs pairs;
    if (!axis || configuration.IsEmpty() || !jovViewable::parseConfigString(configuration, pairs))
        return false;
    const bool page = pagesWrite(false);
    // Has to run before the loop, since the loop applies each pair that is left without further
    // checks.
    if (page)
        keepPagesAxisPairsInBounds(axis, pairs);
    for (const auto &pair : pairs) {
        const QByteArray key = pair.first.toByteArray().toLower();
        const jovString &value = pair.second;
        // Keys of every axis.
        if (key == "alignment") {
            // The first letter decides, in either case: "Top" and "t" are the top, and any other
            // letter than t, r or l means the bottom.
            const char first = char(std::tolower(static_cast<unsigned char>(value.GetChar(0))));
            if (alignment)
                *alignment = first == 't' ? Qt::AlignTop : first == 'r' ? Qt::AlignRight
                           : first == 'l' ? Qt::AlignLeft : Qt::AlignBottom;
        } else if (key == "color") {
            axis->setLinePenColor(colourOf(value));
        } else if (key == "gridcolor") {
            // A colour or width for the grid would not show on an axis whose grid is hidden, so
            // giving one also shows the grid.
            axis->setGridLineColor(colourOf(value));
            axis->setGridLineVisible(true);
        } else if (key == "gridthickness" || key == "gridwidth") {
            // The pen is fetched, changed and set back so that its colour and style survive a new
            // width.
            QPen pen = axis->gridLinePen();
            pen.setWidth(intOf(value));
            axis->setGridLinePen(pen);
            axis->setGridLineVisible(true);
        } else if (key == "gridvisible") {
            axis->setGridLineVisible(flagOf(value));
        } else if (key == "labelsangle") {
            axis->setLabelsAngle(intOf(value));
        } else if (key == "labelscolor") {
            axis->setLabelsColor(colourOf(value));
        } else if (key == "labelsfont") {
            jovTools::jovFontConfig font;
            if (namedFont(this, value, &font))
                axis->setLabelsFont(font.toNativeFont());
        } else if (key == "labelsvisible") {
            axis->setLabelsVisible(flagOf(value));
        } else if (key == "thickness") {
            QPen pen = axis->linePen();
            pen.setWidth(intOf(value));
            axis->setLinePen(pen);
            axis->setVisible(true);
        } else if (key == "visible") {
            axis->setVisible(flagOf(value));
        } else if (key == "titletext" || key == "title" || key == "name" || key == "id" || key == "label") {
            // All five keys set the title, which is also the name by which series find the axis.
            // That is why the given text is kept beside an escaped one.
            const QString title = shownText(qs(value), page);
            axis->setTitleText(title);
            keepGiven(axis, qs(value), title);
            axis->setTitleVisible(true);
        } else if (key == "titlefont") {
            jovTools::jovFontConfig font;
            if (namedFont(this, value, &font)) {
                axis->setTitleFont(font.toNativeFont());
                axis->setTitleBrush(font.color.toNativeColor());
            }
        } else if (key == "titlevisible") {
            axis->setTitleVisible(flagOf(value));
        } else if (auto *category = qobject_cast<QCategoryAxis *>(axis)) {
            // Before the value axis: a category axis is one.
            if (key == "startvalue") {
                category->setStartValue(numberOf(value));
            } else if (key == "categories") {
                // Each entry is a label and the value where its range ends: "low,10;high,20" lets
                // low run up to 10 and high from there to 20. The labels must differ and the end
                // values must rise, or Qt leaves the category out.
                for (const QByteArray &entry : value.toByteArray().split(';')) {
                    const int comma = entry.lastIndexOf(',');
                    if (comma < 0)
                        category->append(QString(), 0);
                    else
                        category->append(shownText(QString::fromUtf8(entry.left(comma).trimmed()), page),
                                         numberOf(jovString(entry.mid(comma + 1))));
                }
            } else if (key == "labelformat") {
                category->setLabelFormat(shownText(qs(value), page));
            } else if (key == "min") {
                category->setMin(numberOf(value));
            } else if (key == "max") {
                category->setMax(numberOf(value));
            } else if (key == "tickcount") {
                category->setTickCount(intOf(value));
            }
        } else if (auto *values = qobject_cast<QValueAxis *>(axis)) {
            if (key == "labelformat")
                values->setLabelFormat(shownText(qs(value), page));
            else if (key == "min")
                values->setMin(numberOf(value));
            else if (key == "max")
                values->setMax(numberOf(value));
            else if (key == "tickcount")
                values->setTickCount(intOf(value));
        } else if (auto *bars = qobject_cast<QBarCategoryAxis *>(axis)) {
            if (key == "categories") {
                // Split by the same helper that counts a page's categories, so what is counted and
                // what is appended agree.
                QStringList categories;
                for (const QByteArray &part : categoryWords(bars, value.toByteArray()))
                    categories.append(QString::fromUtf8(part.trimmed()));
                appendCategories(bars, categories, page);
            } else if (key == "min") {
                // The axis knows its categories only by their drawn text, so the given one is
                // translated first. The category must already be on the axis to be found.
                bars->setMin(drawnCategory(bars, qs(value)));
            } else if (key == "max") {
                bars->setMax(drawnCategory(bars, qs(value)));
            }
        } else if (auto *log = qobject_cast<QLogValueAxis *>(axis)) {
            if (key == "labelformat")
                log->setLabelFormat(shownText(qs(value), page));
            else if (key == "min")
                log->setMin(numberOf(value));
            else if (key == "max")
                log->setMax(numberOf(value));
            else if (key == "base")
                log->setBase(numberOf(value));
        } else if (auto *dates = qobject_cast<QDateTimeAxis *>(axis)) {
            // Applied unescaped even for a page, because escaping would change the date's fields;
            // a page's format that holds markup was removed before the loop.
            if (key == "labelformat")
                dates->setFormat(qs(value));
            else if (key == "min")
                dates->setMin(dateTimeOf(value));
            else if (key == "max")
                dates->setMax(dateTimeOf(value));
            else if (key == "tickcount")
                dates->setTickCount(intOf(value));
        }
    }
    return true;
}

// Searches the axes of both directions and returns the first with the given title, so a title
// shared by two axes reaches only one of them. Null when none has it.
QAbstractAxis *Chart::getAxisWithTitle(const jovString &title) const
{
    const QString text = qs(title);
    for (QAbstractAxis *axis : chart()->axes(Qt::Horizontal | Qt::Vertical))
        if (titleOf(axis) == text)
            return axis;
    return nullptr;
}

// The name is the only link between a record and the series it writes to. When two series share a
// name, the first in the chart's order is taken.
QAbstractSeries *Chart::getSeriesWithName(const jovString &name) const
{
    const QString text = qs(name);
    for (QAbstractSeries *series : chart()->series())
        if (nameOf(series) == text)
            return series;
    return nullptr;
}

// Makes the series, configures it from the element's text and leaves a record for it when it has a
// name. The chart owns the series; the returned pointer is null for an element name not in the
// list.
QAbstractSeries *Chart::createSeries(jovTools::jovXMLElement *element)
{
    const jovString name = element->getName();
    QAbstractSeries *series = nullptr;
    if (name == "AreaSeries")
        series = new QAreaSeries;
    else if (name == "BoxPlotSeries")
        series = new QBoxPlotSeries;
    else if (name == "PieSeries")
        series = new QPieSeries;
    else if (name == "LineSeries")
        series = new QLineSeries;
    else if (name == "ScatterSeries")
        series = new QScatterSeries;
    else if (name == "SplineSeries")
        series = new QSplineSeries;
    else if (name == "BarSeries")
        series = new QBarSeries;
    else if (name == "PercentBarSeries")
        series = new QPercentBarSeries;
    else if (name == "StackedBarSeries")
        series = new QStackedBarSeries;
    else if (name == "HorizontalBarSeries")
        series = new QHorizontalBarSeries;
    else if (name == "HorizontalPercentBarSeries")
        series = new QHorizontalPercentBarSeries;
    else if (name == "HorizontalStackedBarSeries")
        series = new QHorizontalStackedBarSeries;
    else
        return nullptr;
    // Added before it is configured: Qt attaches an axis only to a series that is already in the
    // same chart as the axis.
    chart()->addSeries(series);
    // The first configuration works on a record that is kept when the
    // series ends up with a name.
    auto *record = new ChartSeriesInfo(jovString(), this);
    // Must be in the map during the configuration, or getSeriesInfo would work on a temporary
    // record, and the colours, label and data set there would be lost.
    mSeriesInfo[series] = record;
    configureSeries(series, element->getValue());
    // Taken out before the record is deleted, so the map never holds a pointer to a deleted
    // record.
    mSeriesInfo.erase(series);
    const jovString seriesName(nameOf(series));
    // An unnamed series stays in the chart but gets no record, as its data could not be reached by
    // name.
    if (seriesName.IsEmpty()) {
        delete record;
        return series;
    }
    // A new record is made because the name is handed to the base classes at construction. The
    // fields are copied one by one, so a field added to ChartSeriesInfo and set during
    // configuration must be copied here too.
    auto *kept = new ChartSeriesInfo(seriesName, this);
    kept->color = record->color;
    kept->borderColor = record->borderColor;
    kept->seriesLabel = record->seriesLabel;
    kept->labelFromPage = record->labelFromPage;
    kept->seriesData = record->seriesData;
    delete record;
    mSeriesInfo[series] = kept;
    // The new record has not been marked yet; this passes the chart's mark on to it.
    noteLanding(false);
    return series;
}

// A record from the map stays owned by the chart. For a series without one, the caller's
// unique_ptr owns a stand-alone record, so the returned pointer lives only as long as that, and
// what is stored in it does not reach the next call.
ChartSeriesInfo *Chart::getSeriesInfo(QAbstractSeries *series, std::unique_ptr<ChartSeriesInfo> *temporary)
{
    if (!series)
        return nullptr;
    auto it = mSeriesInfo.find(series);
    if (it != mSeriesInfo.end())
        return it->second;
    temporary->reset(new ChartSeriesInfo(jovString(), this));
    (*temporary)->seriesName = jovString(nameOf(series));
    return temporary->get();
}

// The record goes first, so no holder is left that writes to a series already gone.
bool Chart::deleteSeries(QAbstractSeries *series)
{
    if (!series)
        return false;
    auto it = mSeriesInfo.find(series);
    if (it != mSeriesInfo.end()) {
        delete it->second;
        mSeriesInfo.erase(it);
    }
    // removeSeries gives ownership back to the caller, so the series has to be deleted here;
    // deleteLater waits for the event loop, in case the series is still in use further up the call
    // stack.
    chart()->removeSeries(series);
    series->deleteLater();
    return true;
}

// Settles the data and the name first, then the settings of all series, then those of the series'
// kind. Keys must be spelled exactly, unlike those of charts and axes. True means that the text
// was readable: a refused name or refused data does not make it false.
bool Chart::configureSeries(QAbstractSeries *series, const jovString &configuration, bool pageText)
{
    Pairs pairs;
    if (!series || !jovViewable::parseConfigString(configuration, pairs))
        return false;
    std::unique_ptr<ChartSeriesInfo> temporary;
    ChartSeriesInfo *record = getSeriesInfo(series, &temporary);
    jovString v;
    const bool page = pagesWrite(pageText);

    bool replaceData = false;
    bool haveData = false;
    // "data" replaces and "appendData" adds; when both are given, only "data" is used.
    if (seriesValue(pairs, "data", v)) {
        haveData = replaceData = true;
    } else if (seriesValue(pairs, "appendData", v)) {
        haveData = true;
    }
    ChartData data(true);
    if (haveData) {
        data.setData(v);
        // Asked before anything is drawn or stored. Refused data leaves the record and the drawn
        // items as they were, and clearing both flags keeps the branches below from emptying the
        // series; the other pairs still apply.
        if (takesData(series, data, replaceData, page))
            record->seriesData = data;
        else
            haveData = replaceData = false;
    }
    if (page && (seriesValue(pairs, "name", v) || seriesValue(pairs, "label", v))
        && charsOf(v) > pagebounds::kTextChars) {
        pagebounds::tellRefused(jovString("chart ") + getViewId() + ", series " + jovString(nameOf(series)) + ", name",
                                textBound(), charsOf(v), "characters");
        // Both keys go, so that a refused "name" does not let "label" take its place; the series
        // keeps the name it had.
        pairs.erase(jovString("name"));
        pairs.erase(jovString("label"));
    }
    if (seriesValue(pairs, "name", v) || seriesValue(pairs, "label", v)) {
        // The text and its writer are stored together, because bar sets without a label of their
        // own borrow this one, perhaps in a later write by someone else.
        record->seriesLabel = v;
        record->labelFromPage = page;
        const QString name = shownText(qs(v), page);
        series->setName(name);
        keepGiven(series, qs(v), name);
    }
    jovString colourText;
    const bool haveColour = seriesValue(pairs, "color", colourText);
    // Remembered so that data arriving later without a colour is drawn in the same one.
    if (haveColour)
        record->color = jovTools::jovColor(colourText);
    if (seriesValue(pairs, "opacity", v))
        series->setOpacity(numberOf(v));
    if (seriesValue(pairs, "visible", v))
        series->setVisible(flagOf(v));
    // "axis" and "axisX" mean the same; the side on which the axis was added decides its
    // direction. A title that no axis has is ignored.
    if (seriesValue(pairs, "axis", v) || seriesValue(pairs, "axisX", v))
        if (QAbstractAxis *axis = getAxisWithTitle(v))
            series->attachAxis(axis);
    if (seriesValue(pairs, "axisY", v))
        if (QAbstractAxis *axis = getAxisWithTitle(v))
            series->attachAxis(axis);

    if (auto *area = qobject_cast<QAreaSeries *>(series)) {
        if (haveColour)
            area->setColor(colourOf(colourText));
        if (seriesValue(pairs, "borderColor", v))
            area->setBorderColor(colourOf(v));
        const bool lower = seriesValue(pairs, "lowerSeries", v);
        if (lower || seriesValue(pairs, "upperSeries", v)) {
            for (QAbstractSeries *other : chart()->series()) {
                // A spline series passes this cast as well, since QSplineSeries derives from
                // QLineSeries. The line must have been created before the area that names it.
                auto *line = qobject_cast<QLineSeries *>(other);
                if (!line || nameOf(line) != qs(v))
                    continue;
                if (lower)
                    area->setLowerSeries(line);
                else
                    area->setUpperSeries(line);
            }
        }
    } else if (auto *box = qobject_cast<QBoxPlotSeries *>(series)) {
        if (seriesValue(pairs, "boxOutlineVisible", v))
            box->setBoxOutlineVisible(flagOf(v));
        if (seriesValue(pairs, "boxWidth", v))
            box->setBoxWidth(numberOf(v));
        if (seriesValue(pairs, "boxFillColor", v))
            box->setBrush(colourOf(v));
        if (seriesValue(pairs, "boxLineWidth", v)) {
            // pen() returns a copy, so it is changed and set back; this keeps the colour when only
            // the width is given, and the width when only the colour is.
            QPen pen = box->pen();
            pen.setWidth(intOf(v));
            box->setPen(pen);
        }
        if (seriesValue(pairs, "boxLineColor", v)) {
            QPen pen = box->pen();
            pen.setColor(colourOf(v));
            box->setPen(pen);
        }
        if (haveData) {
            if (replaceData)
                box->clear();
            QList<QBoxSet *> boxes;
            for (int set = 0; set < data.getDataSetCount(); ++set) {
                // Qt reads the five as lower extreme, lower quartile, median, upper quartile and
                // upper extreme, for example "1,2,3,4,9". A set of any other size gives no box.
                if (data.getDataSetValuesCount(set) != 5)
                    continue;
                auto *boxSet = new QBoxSet;
                for (int i = 0; i < 5; ++i)
                    boxSet->append(numberOf(data.getDataSetValue(set, i)));
                boxes.append(boxSet);
            }
            // All boxes in one call: the chart lays the series out once.
            if (!boxes.isEmpty())
                box->append(boxes);
        }
    } else if (auto *pie = qobject_cast<QPieSeries *>(series)) {
        if (seriesValue(pairs, "endAngle", v))
            pie->setPieEndAngle(numberOf(v));
        if (seriesValue(pairs, "startAngle", v))
            pie->setPieStartAngle(numberOf(v));
        if (seriesValue(pairs, "horizontalPosition", v))
            pie->setHorizontalPosition(numberOf(v));
        if (seriesValue(pairs, "verticalPosition", v))
            pie->setVerticalPosition(numberOf(v));
        if (seriesValue(pairs, "size", v))
            pie->setPieSize(numberOf(v));
        if (seriesValue(pairs, "holeSize", v))
            pie->setHoleSize(numberOf(v));
        if (haveData) {
            if (replaceData)
                pie->clear();
            QList<QPieSlice *> slices;
            slices.reserve(data.getDataSetCount());
            for (int set = 0; set < data.getDataSetCount(); ++set) {
                // The first value of a set is the label and the second the size, shown as a share
                // of the sum: "Peas,30; Beans,10" gives Peas three quarters of the pie.
                const QString label = qs(data.getDataSetValue(set, 0));
                auto *slice = new QPieSlice(shownText(label, page), numberOf(data.getDataSetValue(set, 1)));
                keepGiven(slice, label, slice->label());
                slices.append(slice);
            }
            // All slices in one call: the legend makes its markers once,
            // not once for every slice added (which grows with the square,
            // and more, of the slices).
            if (!slices.isEmpty())
                pie->append(slices);
        }
    } else if (auto *points = qobject_cast<QXYSeries *>(series)) {
        if (haveColour)
            points->setColor(colourOf(colourText));
        if (seriesValue(pairs, "pointsVisible", v))
            points->setPointsVisible(flagOf(v));
        auto *scatter = qobject_cast<QScatterSeries *>(series);
        if (haveData) {
            // The series' stored colour comes first and a "color" property of the first data set
            // replaces it, so data without a colour is drawn in the one set earlier.
            points->setColor(record->color.toNativeColor());
            const jovString setColour = data.getDataProperty("color", 0);
            if (!setColour.IsEmpty())
                points->setColor(colourOf(setColour));
            QVector<QPointF> list;
            // When adding, the points already drawn go in front, because replace() below sets the
            // whole list.
            if (!replaceData)
                list = points->pointsVector();
            // The first set holds the x values and the second the y values; a missing y counts as
            // 0. "1,2,3; 4,5" gives (1,4), (2,5) and (3,0). With fewer than two sets a replacement
            // leaves the series empty.
            if (data.getDataSetCount() >= 2) {
                const auto &xs = data.getDataSetValues(0);
                const auto &ys = data.getDataSetValues(1);
                list.reserve(list.size() + int(xs.size()));
                for (size_t i = 0; i < xs.size(); ++i)
                    list.append(QPointF(numberOf(xs[i]), i < ys.size() ? numberOf(ys[i]) : 0.0));
            }
            // One replace of all points: far quicker than one append each.
            points->replace(list);
            if (scatter) {
                const jovString shape = data.getDataProperty("markerShape", 0);
                // The first four letters, in either case, are enough for a circle; any other shape
                // text gives a rectangle, and none keeps the shape.
                if (!shape.IsEmpty())
                    scatter->setMarkerShape(shape.toByteArray().left(4).toLower() == "circ"
                                                ? QScatterSeries::MarkerShapeCircle
                                                : QScatterSeries::MarkerShapeRectangle);
                const jovString size = data.getDataProperty("markerSize", 0);
                if (!size.IsEmpty())
                    scatter->setMarkerSize(intOf(size));
            }
        }
        // Comes after the data, so for a scatter series the configuration's own pairs win over the
        // properties written in the data.
        if (scatter) {
            if (haveColour)
                scatter->setColor(colourOf(colourText));
            if (seriesValue(pairs, "borderColor", v))
                scatter->setBorderColor(colourOf(v));
            if (seriesValue(pairs, "markerSize", v))
                scatter->setMarkerSize(numberOf(v));
            if (seriesValue(pairs, "markerShape", v))
                scatter->setMarkerShape(v.Contains("circle", false) ? QScatterSeries::MarkerShapeCircle
                                                                    : QScatterSeries::MarkerShapeRectangle);
        } else if (seriesValue(pairs, "lineWidth", v)) {
            QPen pen = points->pen();
            pen.setWidth(intOf(v));
            points->setPen(pen);
        }
    } else if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
        if (seriesValue(pairs, "barWidth", v))
            bars->setBarWidth(numberOf(v));
        if (seriesValue(pairs, "labelsVisible", v))
            bars->setLabelsVisible(flagOf(v));
        // Only remembered here: it takes effect on bar sets built from data in this or a later
        // write, not on those already drawn.
        if (seriesValue(pairs, "borderColor", v))
            record->borderColor = jovTools::jovColor(v);
        if (haveData) {
            if (replaceData)
                bars->clear();
            QList<QBarSet *> barSets;
            for (int set = 0; set < data.getDataSetCount(); ++set) {
                jovString label = data.getDataProperty("label", set);
                bool pageLabel = page;
                if (label.IsEmpty()) {
                    // The borrowed label brings its own writer along: when the lab sends bars to a
                    // series that a page named "a<b", the label is still escaped, and it stays
                    // plain when the lab gave the name.
                    label = record->seriesLabel;
                    pageLabel = record->labelFromPage;
                }
                auto *barSet = new QBarSet(shownText(qs(label), pageLabel));
                keepGiven(barSet, qs(label), barSet->label());
                const jovString colour = data.getDataProperty("color", set);
                // A colour of the set's own comes first, then the series' stored one; the border
                // below follows the same rule.
                barSet->setColor(colour.IsEmpty() ? record->color.toNativeColor() : colourOf(colour));
                const jovString border = data.getDataProperty("borderColor", set);
                barSet->setBorderColor(border.IsEmpty() ? record->borderColor.toNativeColor() : colourOf(border));
                for (const jovString &value : data.getDataSetValues(set))
                    barSet->append(numberOf(value));
                barSets.append(barSet);
            }
            // All bar sets in one call, as the slices of a pie.
            if (!barSets.isEmpty())
                bars->append(barSets);
        }
    }
    // Its data and name are the series' text: a page's makes the chart's
    // data the page's.
    noteLanding(false);
    return true;
}

// Decides for each write whether texts are escaped and bounded. A chart that itself came from
// outside counts as a page's for each write, whatever the caller passes.
bool Chart::pagesWrite(bool pageText) const
{
    return jovTools::jovDataMark::landing(pageText) || isFromOutside();
}

void Chart::keepPagesChartPairsInBounds(Pairs &pairs) const
{
    for (auto it = pairs.begin(); it != pairs.end();) {
        // The title is the only text among the chart's own keys that is drawn, so the other pairs
        // count as 0 characters and stay.
        const int chars = it->first.ToLower() == jovString("title") ? charsOf(it->second) : 0;
        if (chars > pagebounds::kTextChars) {
            pagebounds::tellRefused(jovString("chart ") + getViewId() + ", title", textBound(), chars, "characters");
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
}

// Measures each pair as a text length, a number of labels or a markup test, and removes those over
// a bound. The remaining pairs still apply, so one refused key does not undo the others.
void Chart::keepPagesAxisPairsInBounds(QAbstractAxis *axis, Pairs &pairs) const
{
    // Names the axis by the title it has before this configuration; for an axis just being made
    // that is empty.
    const jovString where = jovString("chart ") + getViewId() + ", axis " + jovString(titleOf(axis));
    const jovString labelledBound = jovString("a page gives a chart axis at most ")
                                    + pagebounds::figure(pagebounds::kLabelled) + " categories or ticks";
    auto *log = qobject_cast<QLogValueAxis *>(axis);
    // Starts from the axis' present values, so that a write of "max" alone is measured together
    // with the base and minimum already set.
    double base = log ? log->base() : 0, min = log ? log->min() : 0, max = log ? log->max() : 0;
    bool range = false;
    for (auto it = pairs.begin(); it != pairs.end();) {
        const QByteArray key = it->first.toByteArray().toLower();
        const QByteArray value = it->second.toByteArray();
        long long text = 0, labelled = 0;
        bool markup = false;
        if (key == "titletext" || key == "title" || key == "name" || key == "id" || key == "label") {
            text = charsOf(it->second);
        } else if (key == "labelformat") {
            // A width or a precision makes every label that long.
            text = std::max<long long>(charsOf(it->second), largestNumberIn(value));
            markup = qobject_cast<QDateTimeAxis *>(axis) && drawnAsMarkup(value);
        } else if (key == "tickcount") {
            const double ticks = numberOf(it->second);
            // Limited before the cast, because converting a double beyond the range of long long
            // is undefined; zero and negative counts give 0.
            labelled = ticks > 0 ? (long long)std::min(ticks, 1e18) : 0;
        } else if (key == "categories"
                   && (qobject_cast<QCategoryAxis *>(axis) || qobject_cast<QBarCategoryAxis *>(axis))) {
            const QList<QByteArray> words = categoryWords(axis, value);
            for (const QByteArray &word : words)
                text = std::max<long long>(text, charsOf(jovString(word)));
            // Adds the categories of earlier page writes, so the bound holds for the axis as a
            // whole and not for each write.
            labelled = pageCount(axis, kPageLabelled) + words.size();
            // The total is stored only when the pair will be kept. The test has to agree with the
            // refusals below, or the count would drift from what the axis holds.
            if (text <= pagebounds::kTextChars && labelled <= pagebounds::kLabelled)
                axis->setProperty(kPageLabelled, labelled);
        } else if (log && (key == "base" || key == "min" || key == "max")) {
            (key == "base" ? base : key == "min" ? min : max) = numberOf(it->second);
            range = true;
        }
        if (markup) {
            pagebounds::tellRefusal(where + ", " + it->first,
                                    "a page gives a chart no date format holding '<' or '&' (the chart would draw "
                                    "the labels as markup)");
            it = pairs.erase(it);
        } else if (text > pagebounds::kTextChars) {
            pagebounds::tellRefused(where + ", " + it->first, textBound(), text, "characters");
            it = pairs.erase(it);
        } else if (labelled > pagebounds::kLabelled) {
            pagebounds::tellRefused(where + ", " + it->first, labelledBound, labelled, "categories or ticks");
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    // A logarithmic axis has a tick for every power of its base between its
    // ends.
    if (range && base > 0 && base != 1 && min > 0 && max > 0) {
        const double ticks = std::fabs(std::log(max) - std::log(min)) / std::fabs(std::log(base));
        // Written as a negation so that a NaN, which compares false with everything, is refused
        // too.
        if (!(ticks <= pagebounds::kLabelled)) {
            pagebounds::tellRefused(where + ", base, min and max", labelledBound,
                                    ticks < 1e18 ? (long long)std::ceil(ticks) : (long long)1e18, "ticks");
            // The three are dropped together, because the number of ticks comes from their
            // combination; the axis keeps the base and ends it had.
            for (auto it = pairs.begin(); it != pairs.end();) {
                const QByteArray key = it->first.toByteArray().toLower();
                it = key == "base" || key == "min" || key == "max" ? pairs.erase(it) : std::next(it);
            }
        }
    }
}

// Tests a write and, when it is accepted, also updates the counts kept on the series. Call it once
// for each write: a second call for the same added data would count it twice.
bool Chart::takesData(QAbstractSeries *series, const ChartData &data, bool replace, bool page) const
{
    // Only a page's write adds to the counts: the lab's own data is not
    // counted (nor bounded).
    const DataCounts counts = page ? countsOf(series, data) : DataCounts();
    // A replacement starts from 0 and an addition from the page items so far: 300 points and 200
    // added make 500. An addition by the lab leaves the total unchanged.
    const long long items = (replace ? 0 : pageCount(series, kPageItems)) + counts.items;
    const long long labelled = (replace ? 0 : pageCount(series, kPageLabelled)) + counts.labelled;
    if (page) {
        const jovString where = jovString("chart ") + getViewId() + ", series " + jovString(nameOf(series));
        if (counts.longestLabel > pagebounds::kTextChars) {
            pagebounds::tellRefused(where, textBound(), counts.longestLabel, "characters");
            return false;
        }
        if (labelled > pagebounds::kLabelled) {
            pagebounds::tellRefused(where, jovString("a page gives a chart series at most ")
                                               + pagebounds::figure(pagebounds::kLabelled) + " slices or bar sets",
                                    labelled, "slices or bar sets");
            return false;
        }
        if (items > pagebounds::kSeriesItems) {
            pagebounds::tellRefused(where, jovString("a page gives a chart series at most ")
                                               + pagebounds::figure(pagebounds::kSeriesItems)
                                               + " points, bars, boxes or slices",
                                    items, "points, bars, boxes or slices");
            return false;
        }
    }
    // Reached only on acceptance, so after a refusal the counts still match what is drawn.
    series->setProperty(kPageItems, items);
    series->setProperty(kPageLabelled, labelled);
    return true;
}

// Writes the series in the form that "data" reads. Values, labels and colours come from what is
// drawn, other properties from the data text last stored in the record. Empty for an unknown name;
// an area series has no branch and gives no text of its own.
jovString Chart::exportSeriesData(const jovString &name, const jovString &selections)
{
    QAbstractSeries *series = getSeriesWithName(name);
    if (!series)
        return jovString();
    std::unique_ptr<ChartSeriesInfo> temporary;
    ChartSeriesInfo *record = getSeriesInfo(series, &temporary);
    const ChartData &data = record->seriesData;
    auto colourText = [](const QColor &colour) { return jovTools::jovColor(colour).toRgbaString(); };
    jovString text;
    if (auto *pie = qobject_cast<QPieSeries *>(series)) {
        const QList<QPieSlice *> slices = pie->slices();
        for (int j = 0; j < slices.size(); ++j) {
            if (j > 0)
                text += "; ";
            // The given label is written, not the drawn one, so a text that is exported and set
            // again is not escaped twice.
            text += data.getDataProperties(j) + jovString(givenText(slices[j], slices[j]->label())) + "," + numberText(slices[j]->value());
        }
    } else if (auto *box = qobject_cast<QBoxPlotSeries *>(series)) {
        const QList<QBoxSet *> boxes = box->boxSets();
        for (int j = 0; j < boxes.size(); ++j) {
            if (j > 0)
                text += "; ";
            text += data.getDataProperties(j);
            for (int i = 0; i < 5; ++i) {
                if (i > 0)
                    text += ",";
                text += numberText(boxes[j]->at(i));
            }
        }
    } else if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
        const QList<QBarSet *> sets = bars->barSets();
        for (int j = 0; j < sets.size(); ++j) {
            if (j > 0)
                text += "; ";
            text += data.getDataProperties(j, "label,color,borderColor");
            // Read from the drawn bar set, so a label or colour borrowed from the series is
            // written out as well.
            text += jovString("(label=") + jovString(givenText(sets[j], sets[j]->label())) + ") ";
            text += jovString("(color=") + colourText(sets[j]->color()) + ") ";
            for (int i = 0; i < sets[j]->count(); ++i) {
                if (i > 0)
                    text += ",";
                text += numberText(sets[j]->at(i));
            }
        }
    } else if (auto *points = qobject_cast<QXYSeries *>(series)) {
        text += data.getDataProperties(0, "color");
        text += jovString("(color=") + colourText(points->color()) + ") ";
        if (auto *scatter = qobject_cast<QScatterSeries *>(series)) {
            text += jovString("(markerShape=") +
                    (scatter->markerShape() == QScatterSeries::MarkerShapeCircle ? "circle" : "rectangle") + ") ";
            text += jovString("(markerSize=") + jovString::stringFromInt(int(scatter->markerSize())) + ") ";
        }
        text += data.getDataProperties(0, "color,markerShape,markerSize");
        const QVector<QPointF> list = points->pointsVector();
        // The coordinates are gathered apart because the text holds all x values first and then
        // all y values: (1,4) and (2,5) become "1,2; 4,5".
        QByteArray xs, ys;
        for (int i = 0; i < list.size(); ++i) {
            if (i > 0) {
                xs += ',';
                ys += ',';
            }
            xs += numberText(list[i].x()).toByteArray();
            ys += numberText(list[i].y()).toByteArray();
        }
        text += jovString(xs) + "; " + data.getDataProperties(1, "markerShape,markerSize") + jovString(ys);
    }
    // With selections the finished text is read in again as chart data and reduced, so they work
    // on the exported form and not on the series.
    if (selections.IsEmpty())
        return text;
    std::vector<jovString> chosen;
    for (const QByteArray &word : selections.toByteArray().split(','))
        chosen.emplace_back(word);
    return ChartData(text, true).applySelections(chosen).toString(true);
}

// A chart has nothing to read aloud; the flag passed in is left untouched.
jovString Chart::getSpeakableText(bool *)
{
    return jovString();
}

// Adds nothing of the chart's own to the saved element.
void Chart::saveViewableSubclassData(jovTools::jovXMLElement *, jovTools::jovSavedImages *) {}

jovString Chart::getViewableSaveType()
{
    return "Chart";
}

} // namespace vornik
